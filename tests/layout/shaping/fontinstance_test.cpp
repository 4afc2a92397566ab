// Font instances: the Unicode character maps read from a font's cmap table
// (built tables and the installed DejaVu Sans against the font's own look-up),
// advances from the horizontal metrics against HarfBuzz's, metrics, and fonts
// without tables.
#include <gtest/gtest.h>
#include <hb.h>

#include <string>
#include <vector>

#include "fonts/fontinstance.h"
#include "fonts/fontregistry.h"
#include "fonts/truetype.h"
#include "shaping_test_support.h"

namespace {

void put16(std::string& out, uint32_t v)
{
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}

void put32(std::string& out, uint32_t v)
{
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
}

struct Segment {
    uint16_t start, end;
    uint16_t delta;
    std::vector<uint16_t> glyphs;  // empty: idRangeOffset 0
};

// A format 4 subtable; glyph arrays follow the idRangeOffset array in order.
std::string format4(const std::vector<Segment>& segments)
{
    const auto n = static_cast<uint32_t>(segments.size());
    std::string t;
    put16(t, 4);
    put16(t, 0);  // length, patched below
    put16(t, 0);
    put16(t, n * 2);
    put16(t, 2);  // search fields: deliberately wrong, they must not matter
    put16(t, 7);
    put16(t, 0xFFFF);
    for (const Segment& s : segments)
        put16(t, s.end);
    put16(t, 0);
    for (const Segment& s : segments)
        put16(t, s.start);
    for (const Segment& s : segments)
        put16(t, s.delta);
    uint32_t arrayOffset = 0;
    std::string glyphArray;
    for (uint32_t i = 0; i < n; ++i) {
        const Segment& s = segments[i];
        if (s.glyphs.empty()) {
            put16(t, 0);
            continue;
        }
        // From this entry to the glyph: the rest of the offset array, then
        // the glyphs placed so far.
        put16(t, (n - i) * 2 + arrayOffset);
        for (uint16_t g : s.glyphs)
            put16(glyphArray, g);
        arrayOffset += static_cast<uint32_t>(s.glyphs.size()) * 2;
    }
    t += glyphArray;
    t[2] = static_cast<char>(t.size() >> 8);
    t[3] = static_cast<char>(t.size() & 0xFF);
    return t;
}

struct Group {
    uint32_t start, end, glyph;
};

std::string format12(const std::vector<Group>& groups)
{
    std::string t;
    put16(t, 12);
    put16(t, 0);
    put32(t, 16 + 12 * static_cast<uint32_t>(groups.size()));
    put32(t, 0);
    put32(t, static_cast<uint32_t>(groups.size()));
    for (const Group& g : groups) {
        put32(t, g.start);
        put32(t, g.end);
        put32(t, g.glyph);
    }
    return t;
}

struct Record {
    uint16_t platform, encoding;
    std::string subtable;
};

std::string cmap_table(const std::vector<Record>& records)
{
    std::string t;
    put16(t, 0);
    put16(t, static_cast<uint32_t>(records.size()));
    uint32_t offset = 4 + 8 * static_cast<uint32_t>(records.size());
    std::string bodies;
    for (const Record& r : records) {
        put16(t, r.platform);
        put16(t, r.encoding);
        put32(t, offset + static_cast<uint32_t>(bodies.size()));
        bodies += r.subtable;
    }
    return t + bodies;
}

const std::vector<Segment> kSegments = {
    {0x41, 0x43, static_cast<uint16_t>(10 - 0x41), {}},  // A B C -> 10 11 12
    {0x3B1, 0x3B3, 5, {20, 0, 22}},                      // alpha 25, beta none, gamma 27
    {0xFFFF, 0xFFFF, 1, {}},
};
const std::vector<Group> kGroups = {
    {0x41, 0x43, 100},
    {0x1F600, 0x1F602, 200},
    {0x20000, 0x20010, 0xFFFF},  // runs past the 16-bit glyph ids
};

}  // namespace

TEST(CharacterMaps, Format4SegmentsWithDeltasAndGlyphArrays)
{
    const std::string table = format4(kSegments);
    CMAPFormat4Mapper mapper(table);
    const struct {
        uint32_t code;
        int glyph;
    } cases[] = {{0x41, 10},  {0x43, 12}, {0x40, 0}, {0x44, 0},   {0x3B1, 25},  {0x3B2, 0},
                 {0x3B3, 27}, {0x3B4, 0}, {0x0, 0},  {0xFFFF, 0}, {0x10041, 0}, {0x1F600, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(mapper.MapChar(c.code), c.glyph) << std::hex << c.code;
}

TEST(CharacterMaps, Format12GroupsByBinarySearch)
{
    const std::string table = format12(kGroups);
    CMAPGroupMapper mapper(table);
    const struct {
        uint32_t code;
        int glyph;
    } cases[] = {{0x41, 100},  {0x43, 102},       {0x40, 0},    {0x44, 0},    {0x1F601, 201},
                 {0x1F603, 0}, {0x20000, 0xFFFF}, {0x20001, 0}, {0x10FFFF, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(mapper.MapChar(c.code), c.glyph) << std::hex << c.code;
}

TEST(CharacterMaps, UnicodeSubtableIsChosenByPlatformAndEncoding)
{
    // (3, 10) wins over (3, 1) wherever it stands. The mapper reads the
    // table where it lies, so the bytes stay alive as long as it.
    const std::string both = cmap_table({{3, 1, format4(kSegments)}, {3, 10, format12(kGroups)}});
    auto mapper = CMAPMapper::CreateUnicodeMapper(both);
    ASSERT_NE(mapper, nullptr);
    EXPECT_EQ(mapper->MapChar(0x41), 100);

    const std::string windowsBmp = cmap_table({{1, 0, format4(kSegments)}, {3, 1, format4(kSegments)}});
    mapper = CMAPMapper::CreateUnicodeMapper(windowsBmp);
    ASSERT_NE(mapper, nullptr);
    EXPECT_EQ(mapper->MapChar(0x41), 10);

    // Only platform 3 counts; other formats give no mapper.
    EXPECT_EQ(CMAPMapper::CreateUnicodeMapper(cmap_table({{0, 3, format4(kSegments)}})), nullptr);
    std::string format6;
    put16(format6, 6);
    put16(format6, 10);
    put16(format6, 0);
    put16(format6, 0x41);
    put16(format6, 0);
    EXPECT_EQ(CMAPMapper::CreateUnicodeMapper(cmap_table({{3, 1, format6}})), nullptr);
    EXPECT_EQ(CMAPMapper::CreateUnicodeMapper(std::string()), nullptr);
}

TEST(CharacterMaps, CutOrLyingTablesMapWithoutReadingPastTheirEnd)
{
    std::string table = cmap_table({{3, 1, format4(kSegments)}, {3, 10, format12(kGroups)}});
    for (size_t cut = 0; cut <= table.size(); ++cut) {
        // A copy of exactly that length, so that the sanitizer sees any read beyond it.
        const std::string prefix = table.substr(0, cut);
        auto mapper = CMAPMapper::CreateUnicodeMapper(prefix);
        if (!mapper)
            continue;
        for (uint32_t code : {0x0u, 0x41u, 0x43u, 0x3B1u, 0x3B3u, 0xFFFFu, 0x1F601u, 0x20005u})
            EXPECT_GE(mapper->MapChar(code), 0);
    }
    // Segment and group counts far beyond the bytes.
    std::string four = format4(kSegments);
    four[6] = '\x7F';
    CMAPFormat4Mapper lying4(four);
    EXPECT_GE(lying4.MapChar(0x41), 0);
    std::string twelve = format12(kGroups);
    twelve[12] = '\x7F';
    CMAPGroupMapper lying12(twelve);
    EXPECT_GE(lying12.MapChar(0x1F601), 0);
    // A glyph array entry pointing past the end maps to nothing.
    std::vector<Segment> wild = {{0x61, 0x61, 0, {}}, {0xFFFF, 0xFFFF, 1, {}}};
    std::string table2 = format4(wild);
    const size_t rangeOffsets = 14 + 2 * 2 + 2 + 2 * 2 + 2 * 2;
    table2[rangeOffsets] = '\x7F';
    table2[rangeOffsets + 1] = '\x00';
    EXPECT_EQ(CMAPFormat4Mapper(table2).MapChar(0x61), 0);
}

TEST(FontInstanceInstalled, DejaVuMapsAsTheFontItselfAndMeasuresAsHarfBuzz)
{
    SKIP_WITHOUT_DEJAVU();
    TPRT_TTFFontUnicode font(kDejaVuSansFile, "Identity-H", true);
    ASSERT_FALSE(font.IsFailed());
    int status = -1;
    TPRTFontInstance instance(&font, 12.0f, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(instance.getUnitsPerEM(), 2048);
    EXPECT_EQ(instance.mapCharToGlyph('A'), 36);

    // The mapper agrees with the font's own character map everywhere it is
    // used: Latin, Greek, Hebrew, Arabic with its presentation forms, and the
    // planes above the BMP.
    int mapped = 0;
    for (uint32_t code = 0; code < 0x20000; ++code) {
        const TGlyph* g = font.FindGlyph(static_cast<int>(code));
        const int expected = g ? g->glyphId : 0;
        ASSERT_EQ(instance.mapCharToGlyph(code), expected) << std::hex << code;
        mapped += expected != 0;
    }
    EXPECT_GT(mapped, 5000);

    // Advances read from hmtx as HarfBuzz reads them.
    hb_blob_t* blob = hb_blob_create_from_file(kDejaVuSansFile.c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* reference = hb_font_create(face);
    const unsigned glyphCount = hb_face_get_glyph_count(face);
    for (unsigned g = 0; g < glyphCount; ++g)
        ASSERT_EQ(instance.GlyphAdvanceUnits(static_cast<int>(g)), hb_font_get_glyph_h_advance(reference, g)) << g;
    hb_font_destroy(reference);
    hb_face_destroy(face);
    hb_blob_destroy(blob);

    float x = -1, y = -1;
    instance.getGlyphAdvance(36, x, y);
    EXPECT_FLOAT_EQ(x, 1401.0f * 12.0f / 2048.0f);
    EXPECT_EQ(y, 0.0f);
    for (int beyond : {static_cast<int>(glyphCount), 0xFFFE, 0xFFFF, -1}) {
        instance.getGlyphAdvance(beyond, x, y);
        EXPECT_EQ(x, 0.0f) << beyond;
    }

    EXPECT_EQ(instance.getAscent(), font.GetMetric(1, 12.0));
    EXPECT_EQ(instance.getDescent(), -font.GetMetric(3, 12.0));
    EXPECT_EQ(instance.getLeading(), font.GetMetric(11, 12.0));
    EXPECT_EQ(instance.getLineHeight(), font.GetMetric(0, 12.0));
    EXPECT_EQ(instance.getXPixelsPerEm(), 12.0f);
    EXPECT_EQ(instance.getScaleFactorX(), 1.0f);
    EXPECT_NE(instance.GetShapingFont(), nullptr);
}

TEST(FontInstance, FontsWithoutTablesMapToGlyphZero)
{
    TPRT_BaseFont* helvetica = font_registry().FindFont("Helvetica", 400, false);
    int status = -1;
    TPRTFontInstance instance(helvetica, 10.0f, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(instance.mapCharToGlyph('A'), 0);
    float x = -1, y = -1;
    instance.getGlyphAdvance(1, x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(instance.xUnitsToPoints(1000), 0.0f);
    EXPECT_EQ(instance.getAscent(), helvetica->GetMetric(1, 10.0));
    EXPECT_NE(instance.GetShapingFont(), nullptr);
    EXPECT_EQ(instance.ShapingUnitsPerEm(), 1000);

    TPRTFontInstance none(nullptr, 10.0f, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(none.mapCharToGlyph('A'), 0);
    EXPECT_EQ(none.GetShapingFont(), nullptr);
}

TEST(FontInstance, RegistryKeepsOneInstancePerFontAndSize)
{
    TPRT_BaseFont* courier = font_registry().FindFont("Courier", 400, false);
    TPRTFontInstance* a = font_registry().GetFontInstance(courier, 10.0f);
    EXPECT_EQ(font_registry().GetFontInstance(courier, 10.0f), a);
    EXPECT_NE(font_registry().GetFontInstance(courier, 11.0f), a);
    EXPECT_EQ(a->GetFont(), courier);
}
