// Chinese, Japanese and Korean fonts that the PDF viewer supplies.
//
// Nothing of such a font is embedded: what the library knows of it comes
// from properties files (the per-font file the configuration names, and the
// shared "cjkfonts.properties" and "cjkencodings.properties" beside it) and
// from code maps (".cmap" files of 65,536 big-endian 16-bit CIDs, one per
// UTF-16 code). Text is measured in CIDs and written into PDF as a Type0
// font over a CIDFontType0 descendant that names the character collection;
// PostScript documents get nothing.
//
// The files are data from outside the program: their numbers are parsed and
// checked (a bad number refuses the font), and the code-map names they give
// are plain file names looked up in the folder of the per-font file only.
#ifndef OVL_FONTS_CJKFONT_H
#define OVL_FONTS_CJKFONT_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/containers.h"
#include "fonts/basefont.h"

// Reads properties text into the table: "key = value" lines, "#" and "!"
// comments, backslash continuations and escapes; a key already present (in
// any letter case) gets the new value.
void load_properties_text(TProperties& table, std::string_view text);
// The same from a file opened exactly as named; a missing file leaves the
// table as it is.
void load_properties_file(TProperties& table, const std::string& fileName);

// A code map: the CID of each 16-bit code, 0 for none.
using TCJKCodeMap = std::vector<uint16_t>;
// The code maps the fonts share, by name.
using TCJKCodeMaps = THashMap<std::unique_ptr<TCJKCodeMap>>;
// Reads the code map of a name; null when there is none.
using TCJKCodeMapReader = std::function<std::unique_ptr<TCJKCodeMap>(const std::string& name)>;

// The code map of a font (fontName, the key of the fonts table) in the CMap
// cmapName. An "Identity-" CMap takes the map the fonts table names first
// for the font (identity is then set); any other CMap the map known under
// its name, else the maps the encodings table names for it: the first, or
// the second filled in from the first where it has no CID. Maps are read
// through read and kept in maps. Raises format_error when the encodings
// table does not know the CMap, when its value names no map, or when no
// named map can be read.
const TCJKCodeMap* choose_cjk_code_map(const std::string& cmapName, const std::string& fontName,
                                       const TProperties& fonts, const TProperties& encodings, TCJKCodeMaps& maps,
                                       const TCJKCodeMapReader& read, bool& identity);
// CID to width in thousandths of an em.
using TCJKWidths = TInt32HashTable<int>;

class TPRT_CJKFont : public TPRT_BaseFont {
public:
    // The embedded and subset flags are ignored: nothing is embedded. A file
    // that is not a known font leaves the font failed (GetLoadError says
    // why).
    TPRT_CJKFont(const std::string& fileName, const std::string& cmapName, bool embedded, bool subset);

    int GetCharMetrics(int, int, const std::string&) override { return 0; }
    bool IsEmbedded() override { return false; }
    int GetMetric(int kind, double size) override;
    int GetWeight() override { return 400; }
    bool IsItalic() override { return m_italicAngle != 0; }
    std::string GetEncodingName() override { return "UnicodeBig"; }
    bool HasChar(int character) override;
    int MeasureSupportedPrefix(const uwstring& text, int& firstMissing, int& count) override;
    int GetTextWidth(const uwstring& text) override;
    int GetCharWidths(const uwstring& text, int& firstMissing, int& count, TList<int>& widths) override;
    // The CID of the unit: what the font records as used, and what an
    // identity CMap is written with.
    int UsedCodeOf(char16_t unit) override { return CidOf(unit); }
    int TextCodeOf(char16_t unit) override { return m_identity ? CidOf(unit) : unit; }

    const std::string& GetCMapName() const { return m_cmapName; }
    bool IsVertical() const { return m_vertical; }
    bool IsIdentity() const { return m_identity; }
    // A text property of the per-font file; empty when absent.
    std::string GetFontProperty(const std::string& name) const;
    int GetAscent() const { return m_ascent; }
    int GetDescent() const { return m_descent; }
    int GetCapHeight() const { return m_capHeight; }
    int GetItalicAngle() const { return m_italicAngle; }
    int GetStemV() const { return m_stemV; }
    int GetFlags() const { return m_flags; }
    int GetSupplement() const { return m_supplement; }
    const int* GetFontBBox() const { return m_bbox; }
    int CidOf(char16_t unit) const { return m_codeMap ? (*m_codeMap)[unit] : 0; }

    // The /W array text of the used CIDs (ascending), empty when no CID has
    // a width.
    static std::string BuildWidthArray(const std::vector<int>& cids, const TCJKWidths& widths);
    // The /W2 array text of the used CIDs.
    static std::string BuildVerticalWidthArray(const std::vector<int>& cids, const TCJKWidths& vertical,
                                               const TCJKWidths& horizontal);
    const TCJKWidths& HorizontalWidths() const;
    const TCJKWidths& VerticalWidths() const;

    // The per-font file's text entries and width tables, shared by the fonts
    // of one name.
    struct TProps;

private:
    void LoadFontData(const std::string& path);
    void ChooseCodeMap(const std::string& folder);
    int CidWidth(char16_t unit) const;
    int Measure(const uwstring& text, int& firstMissing, int& count, TList<int>* widths);

    std::string m_cmapName;
    bool m_vertical = false;
    bool m_identity = false;
    const TCJKCodeMap* m_codeMap = nullptr;
    const TProps* m_props = nullptr;
    int m_ascent = 0, m_descent = 0, m_capHeight = 0, m_italicAngle = 0, m_stemV = 0, m_flags = 0;
    int m_supplement = 0;
    int m_bbox[4] = {};
};

#endif
