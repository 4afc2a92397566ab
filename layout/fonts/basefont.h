// The abstract font of the layout library: what every font kind (built-in,
// Type 1, TrueType, two-byte TrueType, CJK) offers to the layout and to the
// output drivers. It holds the names and metric settings, the 256-entry code
// tables of an 8-bit font, the fallback fonts and one per-document font for
// every output document that used it.
//
// Units: widths and metrics inside a font are thousandths of an em; a size is
// in points; a width times a size is in thousandths of a point. Rounding is
// half away from zero.
#ifndef OVL_FONTS_BASEFONT_H
#define OVL_FONTS_BASEFONT_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/containers.h"
#include "core/uwstring.h"
#include "fonts/drvfont.h"
#include "fonts/rounding.h"

class TPRT_BaseFont;
class TPDFDocumentBase;
class TPDFFont;
class TPSDocumentBase;
class TPSFont;

// How a font is written into a PDF or PostScript document belongs to the
// object model of that format (drivers/pdf, drivers/ps): each installs its
// writer when its first document is made. Until then the fonts write nothing.
using TPdfFontWriter = void (*)(TPRT_BaseFont& font, TPDFDocumentBase* document, TPDFFont* pdfFont);
using TPSFontWriter = void (*)(TPRT_BaseFont& font, TPSDocumentBase* document, TPSFont* psFont);
void set_pdf_font_writer(TPdfFontWriter writer);
void set_ps_font_writer(TPSFontWriter writer);

// A piece of text set in one font, made by TPRT_BaseFont::SplitTextByFont.
// The line layout adds its own fields here; they start empty or 0.
struct TTextFragment {
    uwstring text;
    int width = 0;       // thousandths of a point
    int lineHeight = 0;  // metric kind 0 at the size
    int ascender = 0;    // metric kind 1 at the size
    TPRT_BaseFont* font = nullptr;
    double size = 0.0;

    // Width of a text in the fragment's font and size (thousandths of a
    // point); 0 without a font.
    int MeasureText(const uwstring& text) const;
};

using TTextFragmentList = std::vector<std::unique_ptr<TTextFragment>>;

// True for tab, line feed, carriage return and space (where the line layout
// may break an overflowing line); false for every other unit.
inline bool is_space16(char16_t unit) { return unit == 0x09 || unit == 0x0A || unit == 0x0D || unit == 0x20; }

// Random numbers 0..32767 for the tags of subset fonts. The default draws
// from the C library's generator; tests install a fixed sequence. Null
// restores the default.
using TSubsetRandomSource = int (*)();
void set_subset_random_source(TSubsetRandomSource source);

// The font that shows a symbol (general punctuation, arrows, geometric
// shapes, dingbats: U+2000 to U+2BFF) which no font of a fallback list has,
// before the symbol would become "?"; null when there is none. The font
// registry installs it.
using TSymbolFallbackSource = TPRT_BaseFont* (*)(int character);
void set_symbol_fallback_source(TSymbolFallbackSource source);

class TPRT_BaseFont {
public:
    enum FontKind { kind8Bit = 0, kindTrueType8Bit = 1, kindCJK = 2, kindTrueTypeUnicode = 3 };

    TPRT_BaseFont();
    TPRT_BaseFont(const TPRT_BaseFont&) = delete;
    TPRT_BaseFont& operator=(const TPRT_BaseFont&) = delete;

    // --- The font operations, in the order of the font kinds' contract. ---

    // Width of one character, looked up by 8-bit code, Unicode value or
    // glyph name as the font kind does it; 0 when missing.
    virtual int GetCharMetrics(int code, int character, const std::string& glyphName) = 0;
    // Destroys the per-document fonts that are still alive.
    virtual ~TPRT_BaseFont();
    virtual bool HasCode(uint16_t code) { return true; }
    virtual bool IsEmbedded() { return m_embedded; }
    // The font's resources in a PostScript document and its dictionary in a
    // PDF document, through the installed writers.
    virtual void WritePostScriptFont(TPSDocumentBase* document, TPSFont* font);
    virtual void WritePdfFont(TPDFDocumentBase* document, TPDFFont* font);
    // One metric (kinds 0-14) at a size, rounded; kind 4 (italic angle) unscaled.
    virtual int GetMetric(int kind, double size) = 0;
    virtual int GetWeight() = 0;
    virtual bool IsItalic() = 0;
    // The name of the 8-bit encoding for TPDFEncodings.
    virtual std::string GetEncodingName() = 0;
    virtual bool HasChar(int character);
    // Width of the longest prefix the font can show; firstMissing is the index
    // of the first character it cannot show (-1 when none), count the number
    // of characters of the prefix.
    virtual int MeasureSupportedPrefix(const uwstring& text, int& firstMissing, int& count);
    virtual int GetTextWidth(const uwstring& text);
    // Appends the width of each character of the supported prefix; returns
    // the prefix width.
    virtual int GetCharWidths(const uwstring& text, int& firstMissing, int& count, TList<int>& widths);
    // The bytes of an sfnt table; empty when the font has none.
    virtual std::string_view GetFontTable(uint32_t tag) { return std::string_view(); }
    virtual int GetUnitsPerEm() { return 0; }

    // --- What the two-byte and CJK font kinds supply to the text encoding. ---

    // Glyph id and width (thousandths of an em) of a character or code.
    virtual bool FindGlyph(int character, int& glyphId, int& width) { return false; }
    // Advance width of a glyph id (the last width for an id beyond them).
    virtual int GlyphAdvance(int glyphId) { return 0; }
    // The code a CJK font records as used for a UTF-16 unit.
    virtual int UsedCodeOf(char16_t unit) { return unit; }
    // The code a CJK font writes for a UTF-16 unit.
    virtual int TextCodeOf(char16_t unit) { return unit; }

    // --- Names and settings ---

    // The registry key, built on first use from the configured name (else the
    // family name), weight and italic flag, then kept.
    const std::string& GetKey();
    // The subset name when asked for and present, else the PostScript name;
    // then the suffix that tells the font from another of the same name.
    std::string GetResourceName(bool preferSubset) const;
    // Whether GetResourceName(false) is the name, without building it.
    bool HasResourceName(std::string_view name) const;
    const std::string& GetResourceSuffix() const { return m_resourceSuffix; }
    void SetResourceSuffix(std::string suffix) { m_resourceSuffix = std::move(suffix); }
    // The configured PostScript name when set, else the resource name.
    std::string GetPostScriptFontName(bool preferSubset) const;
    // The Windows name when set, else the configured name.
    std::string GetWindowsName() const;
    int GetFontKind() const { return m_fontKind; }
    bool IsSubset() const { return m_subset; }
    // Whether the configuration asks for the font program in the output
    // (IsEmbedded tells whether the font kind can carry one at all).
    bool IsEmbeddingConfigured() const { return m_embedded; }
    bool IsFailed() const { return m_failed; }
    // Why a failed font failed.
    const std::string& GetLoadError() const { return m_loadError; }
    bool IsSymbolic() const { return m_symbol; }
    bool IsWinAnsiMode() const { return m_winAnsi; }

    const std::string& GetPostScriptName() const { return m_postScriptName; }
    const std::string& GetFamilyName() const { return m_familyName; }
    const std::string& GetFullName() const { return m_fullName; }
    const std::string& GetBaseFontName() const { return m_baseFontName; }
    const std::string& GetSubsetName() const { return m_subsetName; }
    const std::string& GetConfiguredName() const { return m_configuredName; }
    const std::string& GetConfiguredPostScriptName() const { return m_configuredPostScriptName; }

    void SetConfiguredName(std::string name) { m_configuredName = std::move(name); }
    void SetConfiguredWeight(int weight) { m_configuredWeight = weight; }
    void SetConfiguredItalic(int italic) { m_configuredItalic = italic; }
    void SetPostScriptName(std::string name) { m_configuredPostScriptName = std::move(name); }
    void SetWindowsName(std::string name) { m_windowsName = std::move(name); }
    double GetLineHeightFactor() const { return m_lineHeightFactor; }
    void SetLineHeightFactor(double factor) { m_lineHeightFactor = factor; }
    int GetUnderlineOffset() const { return m_underlineOffset; }
    void SetUnderlineOffset(int offset) { m_underlineOffset = offset; }
    int GetUnderlineThickness() const { return m_underlineThickness; }
    void SetUnderlineThickness(int thickness) { m_underlineThickness = thickness; }

    // "WinAnsiEncoding", "WinAnsi" and "" give "Cp1252"; "MacRomanEncoding"
    // and "MacRoman" give "MacRoman"; others stay (case ignored).
    static std::string NormalizeEncodingName(std::string_view name);
    // "Cp1252" and "" give "WinAnsiEncoding", "MacRoman" "MacRomanEncoding".
    static std::string GetPdfEncodingName(std::string_view name);
    // Six random capital letters, "+" and the name.
    static std::string MakeSubsetTag(std::string_view name);
    // A PostScript name as a font file gives it, made fit for the names of
    // PDF and PostScript files: blanks become "-", and every byte outside
    // printable ASCII or among the delimiters ()<>[]{}/% is left out; at most
    // 127 bytes remain. Empty when nothing is left.
    static std::string CleanPostScriptName(std::string_view name);

    // --- The 8-bit code tables ---

    // Fills widths, glyph names and Unicode values of the codes 0-255.
    void BuildWidthTable();
    int CodeWidth(int code) const { return m_widths[code & 0xFF]; }
    const std::string& CodeGlyphName(int code) const { return m_glyphNames[code & 0xFF]; }
    uint16_t CodeUnicode(int code) const { return m_unicodeValues[code & 0xFF]; }
    // Width of one character.
    int CharWidth(int character);

    // --- Text for the drivers ---

    // The encoded text for a text-showing operator in the document; makes the
    // font's per-document font on first use in a PDF or PostScript document.
    std::string EncodeText(TDRV_Document* document, const uwstring& text);
    // The same appended to out.
    void AppendEncodedText(TDRV_Document* document, const uwstring& text, std::string& out);
    // The encoded glyph codes of a shaped run (two-byte TrueType fonts in PDF
    // and PostScript documents only; empty otherwise).
    std::string EncodeTextRange(TDRV_Document* document, const uwstring& glyphs, const uwstring& shapedText,
                                const TList<int>& charIndices, int first, int end);

    // --- Fallback ---

    const TList<TPRT_BaseFont*>& GetFallbackFonts() const { return m_fallbacks; }
    void AddFallbackFont(TPRT_BaseFont* font);
    // Fragments of the text, each in one font of the fallback list, in text
    // order; characters no font shows become "?". Returns the total width.
    int SplitTextByFont(const uwstring& text, double size, TTextFragmentList& fragments);
    // The one fragment SplitTextByFont makes of a text this font shows
    // whole, without a list; false when the text is empty or needs another font.
    bool MeasureWhole(const uwstring& text, double size, TTextFragment& fragment);
    // One width per shown character, each from the font that shows it.
    void GetFallbackCharWidths(const uwstring& text, TList<int>& widths);
    // One font per UTF-16 unit of first..end-1; true when the font itself has
    // every unit.
    bool AssignFallbackFonts(const uwstring& text, int first, int end, TList<TPRT_BaseFont*>& fonts);

    // --- Per-document fonts ---

    TDRV_Font* FindDocumentFont(const TDRV_Document* document) const;
    // Finds or makes the document's per-document font (TDRV_Document::MakeFont);
    // null for documents that keep none.
    TDRV_Font* GetDocumentFont(TDRV_Document* document, bool subset);

protected:
    // The code of a character in WinAnsi mode; false when Cp1252 has none.
    static bool WinAnsiCodeOf(int character, int& code);
    // GetCharWidths of a font in Windows-1252 mode; the widths only when
    // asked for.
    int MeasureWinAnsi(const uwstring& text, int& firstMissing, int& count, TList<int>* widths) const;

    bool m_failed = false;
    std::string m_loadError;
    std::string m_key;
    int16_t m_fontKind = kind8Bit;
    std::string m_resourceName;
    std::string m_resourceSuffix;
    std::string m_baseFontName;
    std::string m_subsetName;
    std::string m_postScriptName;
    std::string m_fullName;
    std::string m_familyName;
    std::string m_configuredPostScriptName;
    std::string m_windowsName;
    std::string m_configuredName;
    int m_configuredWeight = -1;
    int m_configuredItalic = -1;
    double m_lineHeightFactor = 1.2;
    int m_underlineOffset = -100;
    int m_underlineThickness = 50;
    bool m_symbol = true;
    bool m_winAnsi = false;
    bool m_embedded = false;
    bool m_subset = false;
    int32_t m_widths[256] = {};
    std::string m_glyphNames[256];
    uint16_t m_unicodeValues[256] = {};
    std::string m_fileBuffer;
    TList<TPRT_BaseFont*> m_fallbacks;

private:
    friend class TDRV_Font;

    // The walk of SplitTextByFont and GetFallbackCharWidths; `replacing`
    // marks the split of the "?" that stands for a character no font shows.
    int SplitWalk(const uwstring& text, double size, TTextFragmentList* fragments, TList<int>* widths, bool replacing);

    TIntHashTable<TDRV_Font*> m_documentFonts;
    // Whether EncodeText is the Windows-1252 text of an 8-bit font
    // (AppendEncodedText's short way); -1 until first asked.
    int8_t m_cp1252Text = -1;
};

#endif
