// Builds small sfnt font files for the tests: every field that the TrueType
// reader takes can be set, tables can be replaced or left out.
#ifndef TESTS_LAYOUT_TRUETYPE_SFNT_BUILDER_H
#define TESTS_LAYOUT_TRUETYPE_SFNT_BUILDER_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sfnt {

inline void u8(std::string& out, int v) { out += static_cast<char>(v & 0xFF); }
// Big-endian, as sfnt files are. Negative values come out in two's complement: -200 becomes FF 38.
inline void u16(std::string& out, int v)
{
    u8(out, v >> 8);
    u8(out, v);
}
inline void u32(std::string& out, uint32_t v)
{
    u16(out, static_cast<int>(v >> 16));
    u16(out, static_cast<int>(v & 0xFFFF));
}
// Fills with zeros up to a total size, not by a number of bytes. A string that is already longer
// would be cut.
inline void pad(std::string& out, size_t size) { out.resize(size, '\0'); }

// One run of codes, both ends included. With glyph ids given, there must be one for each code from
// start to end, and idDelta is stored next to them for the reader to add.
struct Segment {
    int start;
    int end;
    int idDelta;
    std::vector<uint16_t> glyphIds;  // empty: glyph = code + idDelta
};

// A format 4 subtable; the closing 0xFFFF segment is added.
inline std::string cmap_format4(std::vector<Segment> segments)
{
    segments.push_back({0xFFFF, 0xFFFF, 1, {}});
    const int segCount = static_cast<int>(segments.size());
    std::vector<int> rangeOffset(segments.size(), 0);
    std::vector<uint16_t> array;
    for (int i = 0; i < segCount; ++i) {
        if (segments[i].glyphIds.empty())
            continue;
        // The offset counts bytes from its own slot in the offset array: first over the slots left
        // there, segCount - i, then over the ids already placed. With 3 segments, i = 0 and an
        // empty array it is 2 * 3 = 6, the first word after the offsets.
        rangeOffset[i] = 2 * (segCount - i + static_cast<int>(array.size()));
        array.insert(array.end(), segments[i].glyphIds.begin(), segments[i].glyphIds.end());
    }
    std::string out;
    u16(out, 4);
    // 16 bytes are the seven header words and the padding word; each segment adds four words. Two
    // given segments and the closing one make 16 + 24 = 40.
    u16(out, 16 + segCount * 8 + static_cast<int>(array.size()) * 2);
    u16(out, 0);
    u16(out, segCount * 2);
    // The three search fields stay zero, so the reader under test has to manage without them.
    u16(out, 0);
    u16(out, 0);
    u16(out, 0);
    for (const Segment& s : segments)
        u16(out, s.end);
    u16(out, 0);
    for (const Segment& s : segments)
        u16(out, s.start);
    for (const Segment& s : segments)
        u16(out, s.idDelta);
    for (int r : rangeOffset)
        u16(out, r);
    for (uint16_t g : array)
        u16(out, g);
    return out;
}

inline std::string cmap_format6(int firstCode, const std::vector<uint16_t>& glyphIds)
{
    std::string out;
    u16(out, 6);
    u16(out, 10 + static_cast<int>(glyphIds.size()) * 2);
    u16(out, 0);
    u16(out, firstCode);
    u16(out, static_cast<int>(glyphIds.size()));
    for (uint16_t g : glyphIds)
        u16(out, g);
    return out;
}

// Takes 6 header bytes and one byte per code, 262 in all. Codes absent from the map get glyph 0.
inline std::string cmap_format0(const std::map<int, int>& glyphOfCode)
{
    std::string out;
    u16(out, 0);
    u16(out, 262);
    u16(out, 0);
    for (int c = 0; c < 256; ++c) {
        auto it = glyphOfCode.find(c);
        u8(out, it == glyphOfCode.end() ? 0 : it->second);
    }
    return out;
}

// Both ends are included; a code maps to startGlyph + (code - start).
struct Group {
    uint32_t start;
    uint32_t end;
    uint32_t startGlyph;
};

inline std::string cmap_format12(const std::vector<Group>& groups)
{
    std::string out;
    u16(out, 12);
    u16(out, 0);
    u32(out, 16 + static_cast<uint32_t>(groups.size()) * 12);
    u32(out, 0);
    u32(out, static_cast<uint32_t>(groups.size()));
    for (const Group& g : groups) {
        u32(out, g.start);
        u32(out, g.end);
        u32(out, g.startGlyph);
    }
    return out;
}

struct Subtable {
    int platform;
    int encoding;
    std::string data;
};

// Offsets count from the start of the cmap table: a single subtable lies at 4 + 8 = 12.
inline std::string cmap_table(const std::vector<Subtable>& subtables)
{
    std::string out;
    u16(out, 0);
    u16(out, static_cast<int>(subtables.size()));
    uint32_t offset = 4 + static_cast<uint32_t>(subtables.size()) * 8;
    std::string data;
    for (const Subtable& s : subtables) {
        u16(out, s.platform);
        u16(out, s.encoding);
        u32(out, offset + static_cast<uint32_t>(data.size()));
        data += s.data;
    }
    return out + data;
}

struct NameRecord {
    int platform;
    int nameId;
    std::string text;  // platforms 0 and 3: written as UTF-16BE from Latin-1 bytes
};

// String offsets count from the end of the records, at 6 + 12 bytes per record. Lengths are in
// bytes, so "Test Sans" counts 18 on platform 3.
inline std::string name_table(const std::vector<NameRecord>& records)
{
    std::string out, strings;
    u16(out, 0);
    u16(out, static_cast<int>(records.size()));
    u16(out, 6 + static_cast<int>(records.size()) * 12);
    for (const NameRecord& r : records) {
        std::string bytes;
        if (r.platform == 0 || r.platform == 3) {
            for (unsigned char c : r.text)
                u16(bytes, c);
        } else {
            bytes = r.text;
        }
        u16(out, r.platform);
        u16(out, r.platform == 3 ? 1 : 0);
        u16(out, r.platform == 3 ? 0x409 : 0);
        u16(out, r.nameId);
        u16(out, static_cast<int>(bytes.size()));
        u16(out, static_cast<int>(strings.size()));
        strings += bytes;
    }
    return out + strings;
}

// Everything the reader takes, with the values of an ordinary upright font.
struct Spec {
    uint32_t version = 0x00010000;
    int unitsPerEm = 1000;
    int xMin = -50, yMin = -200, xMax = 1000, yMax = 900;
    int ascender = 800, descender = -200, lineGap = 90, advanceWidthMax = 1000;
    int caretSlopeRise = 1, caretSlopeRun = 0;
    int os2Version = 3;
    int weightClass = 400;
    int typoAscender = 750, typoDescender = -250;
    int capHeight = 700;
    bool post = true;
    int16_t italicWhole = 0;
    // The fraction counts in 65536ths and is added to the whole part: -13 and 0x8000 give -12.5.
    uint16_t italicFraction = 0;
    uint32_t fixedPitch = 0;
    std::vector<int> advances = {500, 600, 700, 250};  // glyphs 0..3
    std::vector<NameRecord> names = {{3, 1, "Test Sans"}, {3, 6, "TestSans-Regular"}};
    // Default: 'A' -> glyph 1, 'B' -> glyph 2, ' ' -> glyph 3.
    std::vector<Subtable> cmap = {{3, 1, cmap_format4({{0x20, 0x20, 3 - 0x20, {}}, {0x41, 0x42, 1 - 0x41, {}}})}};
    std::map<std::string, std::string> replace;  // tag -> table bytes
    // Applied after replace, so a tag in both lists ends up absent.
    std::vector<std::string> omit;
};

// The pads skip fields that a Spec does not set and fix the positions: unitsPerEm at 18, the
// bounding box from 36, 54 bytes in all.
inline std::string head_table(const Spec& s)
{
    std::string t;
    u32(t, 0x00010000);
    u32(t, 0x00010000);
    u32(t, 0);
    u32(t, 0x5F0F3CF5);
    u16(t, 0);
    u16(t, s.unitsPerEm);
    pad(t, 36);
    u16(t, s.xMin);
    u16(t, s.yMin);
    u16(t, s.xMax);
    u16(t, s.yMax);
    pad(t, 54);
    return t;
}

// The caret slope sits at 18 and the number of long metrics, taken from advances, at 34. A test
// that overwrites bytes of this table relies on these positions.
inline std::string hhea_table(const Spec& s)
{
    std::string t;
    u32(t, 0x00010000);
    u16(t, s.ascender);
    u16(t, s.descender);
    u16(t, s.lineGap);
    u16(t, s.advanceWidthMax);
    pad(t, 18);
    u16(t, s.caretSlopeRise);
    u16(t, s.caretSlopeRun);
    pad(t, 34);
    u16(t, static_cast<int>(s.advances.size()));
    return t;
}

// The table grows with its version: 78 bytes for 0, 86 for 1, 96 from 2 on. capHeight is written
// only from version 2.
inline std::string os2_table(const Spec& s)
{
    std::string t;
    u16(t, s.os2Version);
    u16(t, 500);
    u16(t, s.weightClass);
    pad(t, 68);
    u16(t, s.typoAscender);
    u16(t, s.typoDescender);
    pad(t, 78);
    if (s.os2Version >= 1)
        pad(t, 86);
    if (s.os2Version >= 2) {
        u16(t, 500);  // sxHeight
        u16(t, s.capHeight);
        pad(t, 96);
    }
    return t;
}

inline std::string post_table(const Spec& s)
{
    std::string t;
    u32(t, 0x00030000);
    u16(t, s.italicWhole);
    u16(t, s.italicFraction);
    u16(t, -100);
    u16(t, 50);
    u32(t, s.fixedPitch);
    pad(t, 32);
    return t;
}

inline std::string hmtx_table(const Spec& s)
{
    std::string t;
    for (int a : s.advances) {
        u16(t, a);
        u16(t, 0);
    }
    return t;
}

// An sfnt file of the given tables (in tag order, each 4-byte aligned).
inline std::string assemble(uint32_t version, const std::map<std::string, std::string>& tables)
{
    std::string out;
    u32(out, version);
    u16(out, static_cast<int>(tables.size()));
    u16(out, 0);
    u16(out, 0);
    u16(out, 0);
    uint32_t offset = 12 + static_cast<uint32_t>(tables.size()) * 16;
    std::string data;
    // The map yields tags in byte order, so "OS/2" comes before "cmap". A tag must have exactly
    // four characters, or the directory entries shift.
    for (const auto& [tag, bytes] : tables) {
        out += tag;
        u32(out, 0);
        u32(out, offset + static_cast<uint32_t>(data.size()));
        u32(out, static_cast<uint32_t>(bytes.size()));
        data += bytes;
        while (data.size() % 4)
            data += '\0';
    }
    return out + data;
}

inline std::string build(const Spec& s)
{
    std::map<std::string, std::string> tables;
    tables["head"] = head_table(s);
    tables["hhea"] = hhea_table(s);
    tables["OS/2"] = os2_table(s);
    if (s.post)
        tables["post"] = post_table(s);
    tables["hmtx"] = hmtx_table(s);
    tables["name"] = name_table(s.names);
    tables["cmap"] = cmap_table(s.cmap);
    for (const auto& [tag, bytes] : s.replace)
        tables[tag] = bytes;
    for (const std::string& tag : s.omit)
        tables.erase(tag);
    return assemble(s.version, tables);
}

// A collection of whole sfnt files: each font's table offsets are moved to
// where its file lands inside the collection.
inline std::string collection(const std::vector<std::string>& fonts)
{
    std::string out = "ttcf";
    u32(out, 0x00010000);
    u32(out, static_cast<uint32_t>(fonts.size()));
    uint32_t position = 12 + static_cast<uint32_t>(fonts.size()) * 4;
    std::vector<uint32_t> starts;
    for (const std::string& f : fonts) {
        starts.push_back(position);
        u32(out, position);
        // Rounded up to a multiple of 4, just as the padding below does, or the starts would not
        // match where the fonts land: 5 bytes take 8.
        position += static_cast<uint32_t>((f.size() + 3) / 4 * 4);
    }
    for (size_t k = 0; k < fonts.size(); ++k) {
        std::string f = fonts[k];
        const auto rd = [&](size_t at) {
            // Without the cast to unsigned char, a byte from 0x80 up could turn negative and spoil
            // the upper bits.
            return (static_cast<uint32_t>(static_cast<unsigned char>(f[at])) << 24) |
                (static_cast<uint32_t>(static_cast<unsigned char>(f[at + 1])) << 16) |
                (static_cast<uint32_t>(static_cast<unsigned char>(f[at + 2])) << 8) |
                static_cast<unsigned char>(f[at + 3]);
        };
        const int count = (static_cast<unsigned char>(f[4]) << 8) | static_cast<unsigned char>(f[5]);
        for (int i = 0; i < count; ++i) {
            // After the 12-byte header, each 16-byte entry holds its offset at byte 8, so the
            // first one is at 20.
            const size_t at = 12 + 16 * static_cast<size_t>(i) + 8;
            std::string moved;
            // In a collection the offsets count from the start of the whole file. With two fonts
            // the first begins at 20, so its table at 124 moves to 144.
            u32(moved, rd(at) + starts[k]);
            f.replace(at, 4, moved);
        }
        out += f;
        while (out.size() % 4)
            out += '\0';
    }
    return out;
}

}  // namespace sfnt

#endif
