// The Compact Font Format data of OpenType fonts with PostScript outlines
// (the "CFF " table).
//
// TCFFFont reads the header, the four INDEXes that follow it and the Top and
// Private DICTs of each font, tells whether a font of a name is present and
// whether it is CID-keyed, and rewrites a name-keyed font as a CID-keyed one
// whose CIDs are its glyph ids (Adobe-Identity-0, one font dictionary), as
// a CIDFontType0 font in PDF needs it. Glyph programs, subroutines and
// strings are copied as byte ranges; only the DICTs are decoded.
//
// The data is untrusted: every INDEX is checked (offSize 1 to 4, offsets
// rising from 1 and inside the data, counts no larger than the bytes left)
// and so is every DICT and range that the rewrite copies. Malformed data
// raises format_error.
#ifndef OVL_FONTS_CFF_H
#define OVL_FONTS_CFF_H

#include <cstdint>
#include <string>
#include <vector>

class TFontStream;

class TCFFFont {
public:
    // Reads the CFF data that starts at baseOffset in the stream (which the
    // font does not own and must outlive it).
    TCFFFont(TFontStream& stream, uint64_t baseOffset);
    virtual ~TCFFFont() = default;

    // A font of that name is present (letter case ignored).
    bool HasFont(const std::string& name) const;
    // The named font has a ROS operator with a non-zero first operand; false
    // when there is no such font.
    bool IsCIDKeyed(const std::string& name) const;
    // The CID-keyed CFF data of the named font; empty when no font has the
    // name.
    std::string ConvertToCID(const std::string& name);

    // One DICT entry: its operator (one byte, or 1200 + the second byte of
    // an escaped operator), its integer operands (reals count as 0) and its
    // bytes in the data.
    struct TDictEntry {
        int op = 0;
        std::vector<int64_t> operands;
        uint64_t begin = 0;
        uint64_t end = 0;
    };
    // The entries of a DICT of the CFF data (positions relative to its start).
    std::vector<TDictEntry> ReadDict(uint64_t position, uint64_t length);

    // The operator numbers this reader looks at.
    enum : int {
        opPrivate = 18,
        opSubrs = 19,
        opCharset = 15,
        opEncoding = 16,
        opCharStrings = 17,
        opROS = 1230,
        opCIDCount = 1234,
        opFDArray = 1236,
        opFDSelect = 1237,
    };

private:
    struct TIndex {
        uint64_t start = 0;  // where its count is
        uint32_t count = 0;
        uint8_t offSize = 0;
        uint64_t dataBase = 0;          // the byte before the first element
        std::vector<uint32_t> offsets;  // count + 1 offsets, each from 1
        uint64_t end = 0;               // the first byte after it
        std::string Element(const std::string& data, uint32_t index) const;
    };

    struct TFontEntry {
        std::string name;
        bool cidKeyed = false;
        int64_t privateOffset = -1;
        int64_t privateLength = -1;
        int64_t subrsOffset = -1;  // relative to the Private DICT
        int64_t charStringsOffset = -1;
        uint32_t topDictIndex = 0;
    };

    TIndex ReadIndex(uint64_t position) const;
    const TFontEntry* Find(const std::string& name) const;
    std::string Range(uint64_t position, uint64_t length) const;

    std::string m_data;  // the CFF data (from the stream, to its end)
    uint8_t m_headerSize = 0;
    TIndex m_names, m_topDicts, m_strings, m_globalSubrs;
    std::vector<TFontEntry> m_fonts;
};

#endif
