// Fonts from TrueType files (".ttf"), OpenType files (".otf", TrueType or CFF
// outlines) and TrueType collections (".ttc", one font chosen by ",n" behind
// the file name).
//
// TPRT_TTFFont shows text through an 8-bit encoding; TPRT_TTFFontUnicode
// (encodings Identity-H and Identity-V) shows it by glyph id and is the main
// font of PDF output. Both read the font file once when they are built: the
// table directory, the names, the metrics, the advance widths and the
// character maps. The whole file is read again, and kept, only when somebody
// asks for a raw table (shaping, embedding).
//
// Font files are untrusted input: everything is read through TFontStream,
// whose reads stop at the end of the file; a malformed file makes the font
// "failed" (the factory then discards it) instead of raising.
#ifndef OVL_FONTS_TRUETYPE_H
#define OVL_FONTS_TRUETYPE_H

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/containers.h"
#include "fonts/basefont.h"

class TFontStream;

// Where one table of an sfnt file lies; offsets count from the start of the
// file, also inside a collection.
struct TTableLocation {
    uint32_t checksum = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
    bool operator==(const TTableLocation&) const = default;
};

// Table tags as 32-bit numbers (most significant byte first).
constexpr uint32_t sfnt_tag(const char (&tag)[5])
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(tag[0])) << 24) |
        (static_cast<uint32_t>(static_cast<unsigned char>(tag[1])) << 16) |
        (static_cast<uint32_t>(static_cast<unsigned char>(tag[2])) << 8) |
        static_cast<uint32_t>(static_cast<unsigned char>(tag[3]));
}

class TPRT_TTFFont : public TPRT_BaseFont {
public:
    // The file name may end in ",n" to pick font n of a collection. A file
    // that is missing or malformed leaves the font failed (IsFailed).
    TPRT_TTFFont(const std::string& fileName, const std::string& encoding, bool embedded, bool subset);
    // The same over a file already read (tests, fuzzing): the bytes are kept
    // as the whole-file buffer.
    TPRT_TTFFont(TFontStream& file, const std::string& fileName, const std::string& encoding, bool embedded,
                 bool subset);
    ~TPRT_TTFFont() override;

    // Width of the character (by its Unicode value); 0 when unmapped.
    int GetCharMetrics(int code, int character, const std::string& glyphName) override;
    bool HasCode(uint16_t code) override { return FindGlyph(code) != nullptr; }
    bool IsEmbedded() override { return true; }
    int GetMetric(int kind, double size) override;
    int GetWeight() override { return m_weight; }
    bool IsItalic() override { return m_italicAngle != 0.0; }
    std::string GetEncodingName() override { return m_encoding; }
    bool HasChar(int character) override { return FindGlyph(character) != nullptr; }
    int MeasureSupportedPrefix(const uwstring& text, int& firstMissing, int& count) override;
    int GetCharWidths(const uwstring& text, int& firstMissing, int& count, TList<int>& widths) override;
    // The bytes of a table of this font (within the whole-file buffer, read
    // on the first call); empty when the font has no such table or the file
    // cannot be read (tried again on the next call).
    std::string_view GetFontTable(uint32_t tag) override;
    int GetUnitsPerEm() override { return m_unitsPerEm; }

    bool FindGlyph(int character, int& glyphId, int& width) override;
    int GlyphAdvance(int glyphId) override;

    // The glyph of a character code in the character map that the font uses
    // (see SelectMap); null when it has none.
    const TGlyph* FindGlyph(int code) const;

    // --- What subsetting and embedding read ---

    // Why the file could not be read (the message of the failure); empty
    // while the font has not failed.

    const std::string& GetFileName() const { return m_fileName; }
    // Opens the font's file again for embedding: the bytes already in memory
    // when the font has them, else the file, when it is still the one that
    // was measured. False when neither is there.
    bool OpenProgram(TFontStream& file) const;
    const std::string& GetCollectionIndexText() const { return m_collectionIndex; }
    uint32_t GetCollectionOffset() const { return m_collectionOffset; }
    const TCHashMap<TTableLocation>& GetTableDirectory() const { return m_tables; }
    // False when the font has no such table.
    bool FindTable(std::string_view tag, TTableLocation& location) const;
    bool IsCFF() const { return m_cff; }
    uint32_t GetCFFOffset() const { return m_cffOffset; }
    uint32_t GetCFFLength() const { return m_cffLength; }
    bool IsFixedPitch() const { return m_fixedPitch; }
    double GetItalicAngle() const { return m_italicAngle; }
    int GetTypoAscender() const { return m_typoAscender; }
    int GetTypoDescender() const { return m_typoDescender; }
    int GetCapHeight() const { return m_capHeight; }
    int GetXMin() const { return m_xMin; }
    int GetYMin() const { return m_yMin; }
    int GetXMax() const { return m_xMax; }
    int GetYMax() const { return m_yMax; }
    // Advance widths in thousandths of an em, one per long horizontal metric.
    const std::vector<int32_t>& GetAdvanceWidths() const { return m_advanceWidths; }
    // The first and last code an 8-bit font writes (0 and 255 until the PDF
    // writer narrows them to the used codes).
    int GetLowestUsedCode() const { return m_lowestUsedCode; }
    int GetHighestUsedCode() const { return m_highestUsedCode; }
    void SetUsedCodeRange(int lowest, int highest)
    {
        m_lowestUsedCode = static_cast<uint16_t>(lowest);
        m_highestUsedCode = static_cast<uint16_t>(highest);
    }

protected:
    // One character map: code -> glyph. The glyph records live in `glyphs`
    // (stable addresses); a code mapped twice keeps its later glyph.
    struct TCharMap {
        TCharMap() : map(500, 75) {}
        TInt32HashTable<TGlyph*> map;
        std::deque<TGlyph> glyphs;
        bool loaded = false;
        void Clear();
        void Put(int key, int glyphId, int character, int width);
    };

    // The members before the file is read; each public constructor then
    // runs Construct over the file.
    TPRT_TTFFont(int fontKind, const std::string& fileName, const std::string& encoding, bool embedded, bool subset);
    // Reads the file (null: it could not be opened) and, when that worked,
    // sets the names and the 8-bit tables as the font kind needs them.
    void Construct(TFontStream* file);
    void LoadFontFile(TFontStream& file);

    // The map every lookup uses: the full-repertoire map when loaded, else,
    // in a symbol font the 8-bit map before the BMP map, otherwise the BMP
    // map before the 8-bit map.
    const TCharMap* SelectMap() const;
    int WidthOfGlyph(int glyphId) const;

    std::string m_fileName;
    std::string m_collectionIndex;
    std::string m_encoding;
    bool m_vertical = false;  // TPRT_TTFFontUnicode with IDENTITY-V

private:
    void ReadTableDirectory(TFontStream& file);
    // Raises format_error "table '<tag>' does not exist" when it is missing.
    TTableLocation RequireTable(const char* tag) const;
    void ReadPostScriptName(TFontStream& file);
    void ReadNameRecords(TFontStream& file, int nameId, std::string& target);
    // A name record's text: platforms 0 and 3 as UTF-16 converted to Cp1252,
    // others as their bytes.
    std::string ReadNameText(TFontStream& file, int platformId, uint64_t position, int length);
    void ReadMetrics(TFontStream& file);
    void ReadAdvanceWidths(TFontStream& file);
    void ReadCharacterMaps(TFontStream& file);
    void ReadCmapFormat0(TFontStream& file, TCharMap& map);
    void ReadCmapFormat4(TFontStream& file, TCharMap& map);
    void ReadCmapFormat6(TFontStream& file, TCharMap& map);
    void ReadCmapFormat12(TFontStream& file, TCharMap& map);
    // Walks the text as the 8-bit font measures it: the units it finds or
    // that are control characters; returns the prefix width and appends the
    // widths when asked.
    int Measure8Bit(const uwstring& text, int& firstMissing, int& count, TList<int>* widths);

    TCHashMap<TTableLocation> m_tables;
    uint32_t m_collectionOffset = 0;
    bool m_cff = false;
    uint32_t m_cffOffset = 0;
    uint32_t m_cffLength = 0;
    uint64_t m_fileSize = 0;

    uint16_t m_unitsPerEm = 0;
    int16_t m_xMin = 0, m_yMin = 0, m_xMax = 0, m_yMax = 0;
    int16_t m_ascender = 0, m_descender = 0, m_lineGap = 0, m_advanceWidthMax = 0;
    int16_t m_caretSlopeRise = 0, m_caretSlopeRun = 0;
    uint16_t m_numberOfHMetrics = 0;
    int m_weight = 0;
    int16_t m_typoAscender = 0, m_typoDescender = 0;
    int m_capHeight = 0;
    double m_italicAngle = 0.0;
    bool m_fixedPitch = false;
    std::vector<int32_t> m_advanceWidths;

    TCharMap m_map8Bit;
    TCharMap m_mapBmp;
    TCharMap m_mapUcs4;
    uint16_t m_lowestUsedCode = 0;
    uint16_t m_highestUsedCode = 255;
};

// A TrueType font shown by glyph id (encodings Identity-H and Identity-V);
// always subsetted.
class TPRT_TTFFontUnicode : public TPRT_TTFFont {
public:
    TPRT_TTFFontUnicode(const std::string& fileName, const std::string& encoding, bool embedded);
    TPRT_TTFFontUnicode(TFontStream& file, const std::string& fileName, const std::string& encoding, bool embedded);

    int MeasureSupportedPrefix(const uwstring& text, int& firstMissing, int& count) override;
    int GetTextWidth(const uwstring& text) override;
    int GetCharWidths(const uwstring& text, int& firstMissing, int& count, TList<int>& widths) override;

    bool IsVertical() const { return m_vertical; }

private:
    // Walks characters (a surrogate pair as one code point) up to the first
    // one the font lacks; control characters count as shown.
    int MeasureUnicode(const uwstring& text, int& firstMissing, int& count, TList<int>* widths);
};

#endif
