// Glyph names of Unicode characters: the pairs of the Adobe Glyph List with
// one name per Unicode value. The base fonts name the codes of their 8-bit
// encoding with it, and the PostScript encoding vectors are built from it.
#ifndef OVL_FONTS_GLYPHLIST_H
#define OVL_FONTS_GLYPHLIST_H

#include "core/containers.h"

class TGlyphList {
public:
    TGlyphList();
    TGlyphList(const TGlyphList&) = delete;
    TGlyphList& operator=(const TGlyphList&) = delete;

    // The glyph name of a Unicode value, or null when the list has none.
    const char* GlyphName(int unicode) const { return m_names.Get(unicode, nullptr); }
    int Count() const { return m_names.Count(); }

private:
    TInt32HashTable<const char*> m_names;
};

// The library's one glyph list.
const TGlyphList& glyph_list();

#endif
