/*
 * Ties each per-document font to the output document that uses it and to the registry font it
 * comes from, and records the glyphs shown. The constructor enters the font with whichever of the
 * two it was given, keyed in the registry font by the document's serial number, and the destructor
 * takes it out again. A font can therefore be deleted from either side without leaving its pointer
 * in the other.
 */
#include "fonts/drvfont.h"

#include <cstring>
#include <vector>

#include "core/errorreport.h"
#include "fonts/basefont.h"

namespace {

// Serial numbers of output documents; 0 is never used.
int g_lastDocumentId = 0;

int next_document_id()
{
    if (++g_lastDocumentId <= 0)
        g_lastDocumentId = 1;
    return g_lastDocumentId;
}

}  // namespace

TDRV_Document::TDRV_Document() : m_id(next_document_id()) {}

void report_font_not_embedded(const TDRV_Document& document, const std::string& fontName, const std::string& reason)
{
    report_document_error(document.ErrorOwner(), kErrorFontRefused,
                          "Font program of '" + fontName + "' not embedded: " + reason);
}

TDRV_Document::~TDRV_Document() { DestroyFonts(); }

void TDRV_Document::DestroyFonts()
{
    // Each font detaches itself from m_fonts while it is destroyed.
    std::vector<TDRV_Font*> fonts(m_fonts.begin(), m_fonts.end());
    for (TDRV_Font* font : fonts)
        delete font;
}

void TDRV_Document::AdoptFont(TDRV_Font* font)
{
    // Null, a font of another document and a repeated hand-over are ignored, so m_adopted holds a
    // font at most once.
    if (font && font->m_document == this && !HasAdopted(font))
        m_adopted.Add(font);
}

bool TDRV_Document::HasAdopted(const TDRV_Font* font) const
{
    for (const TDRV_Font* f : m_adopted)
        if (f == font)
            return true;
    return false;
}

void TDRV_Document::Detach(TDRV_Font* font)
{
    m_fonts.Remove(font);
    m_adopted.Remove(font);
}

TDRV_Font::TDRV_Font(TDRV_Document* document, TPRT_BaseFont* font, bool subset)
    : m_document(document), m_documentId(document ? document->GetDocumentId() : 0), m_font(font), m_usedCodes(500, 75),
      m_usedGlyphs(500, 75)
{
    std::memset(m_usedCodeFlags, subset ? 0 : 1, sizeof m_usedCodeFlags);
    if (m_document)
        m_document->Attach(this);
    if (m_font && m_document) {
        // A stale entry under this identity cannot exist (identities are
        // serial numbers), but never leave one behind unowned.
        TDRV_Font* old = m_font->m_documentFonts.Put(m_documentId, this, nullptr);
        // The table entry now belongs to the new font. With m_font cleared, the old font's
        // destructor leaves the table alone and only detaches from its document.
        if (old && old != this) {
            old->m_font = nullptr;
            delete old;
        }
    }
}

TDRV_Font::~TDRV_Font()
{
    // The entry goes only while it still names this font, because a successor may have taken it
    // over.
    if (m_font && m_font->m_documentFonts.Find(m_documentId, nullptr) == this)
        m_font->m_documentFonts.Remove(m_documentId, nullptr);
    if (m_document)
        m_document->Detach(this);
}

void TDRV_Font::AddGlyph(int glyphId, int width, int character)
{
    m_usedGlyphs.Put(glyphId, std::make_unique<TGlyph>(TGlyph{glyphId, width, character, nullptr, {}}));
    // Ids from 0xFFFE up are stored but not counted: adding 5, 0xFFFF and 12 leaves 12.
    if (glyphId < 0xFFFE && glyphId > m_highestGlyphId)
        m_highestGlyphId = glyphId;
}

void TDRV_Font::AddGlyph(int glyphId, int width, const std::u32string& characters)
{
    // For the ligature "fi" the record first gets 'f' as its character, then the whole string.
    AddGlyph(glyphId, width, characters.empty() ? 0 : static_cast<int>(characters[0]));
    if (characters.size() > 1)
        if (TGlyph* glyph = m_usedGlyphs.Get(glyphId))
            glyph->characters = characters;
}

void TDRV_Font::AddGlyphIfAbsent(int glyphId, int width, int character)
{
    if (!m_usedGlyphs.Contains(glyphId))
        AddGlyph(glyphId, width, character);
}
