// A font as one output document uses it, and the base of the output documents
// as far as fonts are concerned.
//
// Each registry font keeps one per-document font (TDRV_Font) for every output
// document that showed text in it: the used codes of an 8-bit font, the used
// glyphs of a two-byte TrueType font, the used codes of a CJK font. The PDF
// and PostScript object models derive their font objects from it (TPDFFont,
// TPSFont).
//
// The output documents make and write their own per-document fonts (MakeFont,
// WriteFont): the PDF and PostScript object models derive from these classes,
// the fonts never need to know them.
//
// Ownership: a per-document font is listed with its document and with its
// registry font from construction on. Whichever of the two goes first destroys
// it, and its destructor unlinks it from the other, so it dies exactly once.
#ifndef OVL_FONTS_DRVFONT_H
#define OVL_FONTS_DRVFONT_H

#include <cstdint>
#include <memory>
#include <string>

#include "core/containers.h"

class TPRT_BaseFont;
class TDRV_Font;
class TPRTDocument;

// One glyph of a two-byte TrueType font used in a document.
struct TGlyph {
    int glyphId = 0;
    int width = 0;      // thousandths of an em
    int character = 0;  // the Unicode character it shows (a code point)
    TGlyph* link = nullptr;
    // Every character the glyph stands for when that is more than one (a
    // ligature); empty otherwise.
    std::u32string characters;
};

// Base of the output documents (PDF, PostScript, PGX).
class TDRV_Document {
public:
    enum Kind { kindPdf = 1, kindPostScript = 2, kindPgx = 3 };

    TDRV_Document();
    TDRV_Document(const TDRV_Document&) = delete;
    TDRV_Document& operator=(const TDRV_Document&) = delete;
    // Destroys every per-document font made for this document.
    virtual ~TDRV_Document();
    virtual int GetDocumentKind() const = 0;

    // A new per-document font of the registry font for this document; null
    // for documents that keep no fonts (PGX).
    virtual TDRV_Font* MakeFont(TPRT_BaseFont* font, bool subset) { return nullptr; }
    // At the end of the document: the font, used in it, writes itself into
    // it (PDF and PostScript documents; nothing for others).
    virtual void WriteFont(TPRT_BaseFont& font, TDRV_Font& documentFont) {}

    // The document's identity for the fonts' per-document tables: a serial
    // number, so that a later document at the same address never finds the
    // per-document fonts of an earlier one.
    int GetDocumentId() const { return m_id; }

    // Hands a per-document font over at the end of the document (the font
    // registry does this before the fonts write themselves).
    void AdoptFont(TDRV_Font* font);
    bool HasAdopted(const TDRV_Font* font) const;
    int FontCount() const { return m_fonts.Count(); }

    // The document whose error list hears of a font that could not be
    // written into this one (null: the library's own list).
    TPRTDocument* ErrorOwner() const { return m_errorOwner; }
    void SetErrorOwner(TPRTDocument* owner) { m_errorOwner = owner; }

protected:
    // Destroys every per-document font now. A document whose fonts hold
    // objects of its own (a PDF document's object list) calls it before
    // those go away.
    void DestroyFonts();

private:
    friend class TDRV_Font;
    void Attach(TDRV_Font* font) { m_fonts.Add(font); }
    void Detach(TDRV_Font* font);

    int m_id;
    TPRTDocument* m_errorOwner = nullptr;
    TList<TDRV_Font*> m_fonts;    // every live per-document font of this document
    TList<TDRV_Font*> m_adopted;  // the ones handed over at the end
};

// Enters in the document's error list that the font's program could not be
// written into it, and why (the font is then left to the reader).
void report_font_not_embedded(const TDRV_Document& document, const std::string& fontName, const std::string& reason);

class TDRV_Font {
public:
    // Registers itself with the document and under the document's identity
    // with the registry font. All used-code flags are set when subset is
    // false, all clear when it is true.
    TDRV_Font(TDRV_Document* document, TPRT_BaseFont* font, bool subset);
    TDRV_Font(const TDRV_Font&) = delete;
    TDRV_Font& operator=(const TDRV_Font&) = delete;
    virtual ~TDRV_Font();
    // 1 for a PDF font, 2 for a PostScript font.
    virtual int GetDocumentKind() const = 0;

    TDRV_Document* GetDocument() const { return m_document; }
    int GetDocumentId() const { return m_documentId; }
    TPRT_BaseFont* GetFont() const { return m_font; }

    bool IsCodeUsed(int code) const { return code >= 0 && code < 256 && m_usedCodeFlags[code] != 0; }
    void SetCodeUsed(int code)
    {
        if (code >= 0 && code < 256)
            m_usedCodeFlags[code] = 1;
    }

    // CJK fonts: the codes shown (keys only).
    void AddUsedCode(int code) { m_usedCodes.Put(code, nullptr); }
    const TInt32HashTable<void*>& UsedCodes() const { return m_usedCodes; }

    // Two-byte TrueType fonts: the glyphs shown, by glyph id.
    void AddGlyph(int glyphId, int width, int character);
    // A glyph that stands for several characters (a ligature).
    void AddGlyph(int glyphId, int width, const std::u32string& characters);
    void AddGlyphIfAbsent(int glyphId, int width, int character);
    bool HasGlyph(int glyphId) const { return m_usedGlyphs.Contains(glyphId); }
    const TInt32HashTable<std::unique_ptr<TGlyph>>& UsedGlyphs() const { return m_usedGlyphs; }
    // The largest glyph id added that is below 0xFFFE; 0 at first.
    int GetHighestGlyphId() const { return m_highestGlyphId; }

private:
    friend class TPRT_BaseFont;
    friend class TDRV_Document;

    TDRV_Document* m_document;
    int m_documentId;
    TPRT_BaseFont* m_font;
    uint8_t m_usedCodeFlags[256];
    TInt32HashTable<void*> m_usedCodes;
    TInt32HashTable<std::unique_ptr<TGlyph>> m_usedGlyphs;
    int m_highestGlyphId = 0;
};

#endif
