/*
 * Fills one hash table from two parallel arrays on the first call of glyph_list().
 */
#include "fonts/glyphlist.h"

#include "fonts/fontdata.h"

TGlyphList::TGlyphList() : m_names(2000, 75)
{
    for (int i = 0; i < g_glyph_list_count; ++i)
        m_names.Put(g_glyph_list_unicode[i], g_glyph_list_names[i]);
}

const TGlyphList& glyph_list()
{
    static const TGlyphList instance;
    return instance;
}
