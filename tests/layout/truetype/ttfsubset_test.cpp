// Subsets of TrueType font programs: which glyphs and tables they keep, the
// file structure they write, and the fonts they refuse.
#include <gtest/gtest.h>
#include <hb.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fonts/drvfont.h"
#include "fonts/fontfile.h"
#include "fonts/ttfsubset.h"
#include "sfnt_builder.h"
#include "support/tools.h"

namespace {

// The last test needs this font installed: it reads the file once for HarfBuzz and once for the
// subset, and fails at its first assertion when the file cannot be read.
const std::string kDejaVuSansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Reads a big-endian number. The caller must make sure that at + 3 lies within the string, since
// nothing here checks it.
uint32_t be32(const std::string& s, size_t at)
{
    // char may be signed, so each byte goes through unsigned char first; otherwise a byte such as
    // 0xB1 would be sign-extended and spoil the higher bytes. The top byte is widened to uint32_t
    // before the shift so that it never reaches the sign bit of an int.
    return (static_cast<uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
        (static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
        (static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) | static_cast<unsigned char>(s[at + 3]);
}
int be16(const std::string& s, size_t at)
{
    // The result is unsigned in range, 0 to 65535, so a field that the font format defines as
    // signed comes back as its two's complement value: -1 reads as 65535.
    return (static_cast<unsigned char>(s[at]) << 8) | static_cast<unsigned char>(s[at + 1]);
}

// A simple glyph of the given size (header and filler; never parsed).
std::string simple_glyph(size_t size = 12)
{
    std::string g;
    // A contour count of zero or more marks a simple glyph; 1 is enough to keep the glyph from
    // being taken for a composite.
    sfnt::u16(g, 1);
    g.resize(size, '\x01');
    return g;
}

// A composite glyph of the given components (byte arguments, no transform).
std::string composite_glyph(const std::vector<int>& components)
{
    std::string g;
    // As a signed number this contour count is -1, which marks a composite glyph.
    sfnt::u16(g, 0xFFFF);
    // The count and four zero bounding box values fill the 10-byte header, so the component
    // records start at offset 10.
    g.resize(10, '\0');
    for (size_t i = 0; i < components.size(); ++i) {
        // Flag 0x0020 says that another component follows and must be missing on the last one, or
        // a reader would run on past the end of the glyph. Flag 0x0002 makes the arguments x and y
        // offsets. Flag 0x0001 stays clear, so both offsets are single bytes.
        sfnt::u16(g, 0x0002 | (i + 1 < components.size() ? 0x0020 : 0));
        sfnt::u16(g, components[i]);
        // Both byte offsets at once. A component thus takes 6 bytes, and a composite of two is 10
        // + 2 * 6 = 22 bytes long.
        sfnt::u16(g, 0);
    }
    return g;
}

// A font of the given glyphs (empty string: an empty glyph) with a long or
// short "loca".
std::string font_of(const std::vector<std::string>& glyphs, bool shortLoca,
                    std::map<std::string, std::string> extra = {}, const std::vector<std::string>& omit = {})
{
    sfnt::Spec spec;
    spec.advances.assign(glyphs.size(), 500);
    std::string head = sfnt::head_table(spec);
    // Low byte of indexToLocFormat, at offset 50 of "head": 0 announces a short "loca", 1 a long
    // one. It must agree with the entries written below, or the glyph offsets would be misread.
    head[51] = shortLoca ? 0 : 1;
    std::string glyf, loca;
    for (const std::string& g : glyphs) {
        // A short entry holds half the offset: three glyphs of 12 bytes give 0, 6, 12 and the
        // closing 18, where a long "loca" holds 0, 12, 24 and 36.
        if (shortLoca)
            sfnt::u16(loca, static_cast<int>(glyf.size() / 2));
        else
            sfnt::u32(loca, static_cast<uint32_t>(glyf.size()));
        glyf += g;
        // Halved offsets can only express even positions, so an odd glyph gets a padding byte.
        // This is done for the long form too, which keeps glyph lengths the same in both.
        if (glyf.size() % 2)
            glyf += '\0';
    }
    // One entry more than there are glyphs: the length of a glyph is the next entry minus its own,
    // so the last glyph needs this end mark.
    if (shortLoca)
        sfnt::u16(loca, static_cast<int>(glyf.size() / 2));
    else
        sfnt::u32(loca, static_cast<uint32_t>(glyf.size()));
    spec.replace = {{"head", head}, {"glyf", glyf}, {"loca", loca}, {"maxp", std::string(32, '\0')}};
    // Applied after the tables made here, so a test can put a broken "loca" or its own "hhea" in
    // place of the matching one.
    for (auto& [tag, bytes] : extra)
        spec.replace[tag] = bytes;
    spec.omit = omit;
    return sfnt::build(spec);
}

// Runs the whole build on an in-memory font. A refused font is not reported here; callers ask
// IsFailed() or Error() on the result. The stream ends with this function, so they work only with
// what the subset itself holds.
TTrueTypeFontSubset subset_of(const std::string& font, const std::vector<int>& glyphs, bool full = false)
{
    TTrueTypeFontSubset subset(glyphs, 0, full);
    TFontStream stream;
    stream.OpenBytes(font, "mem.ttf");
    subset.Build(stream);
    return subset;
}

// The tags of the subset's table directory, in order.
std::vector<std::string> tags_of(const std::string& out)
{
    std::vector<std::string> tags;
    // The table count is at offset 4 of the 12-byte file header; the directory entries follow, 16
    // bytes each: tag, checksum, offset, length.
    for (int i = 0; i < be16(out, 4); ++i)
        tags.push_back(out.substr(12 + 16 * static_cast<size_t>(i), 4));
    return tags;
}

// Lengths of the glyphs of the subset, read back from its loca.
std::vector<uint32_t> glyph_lengths(const std::string& out, bool shortLoca)
{
    // The form must be passed in by the caller, because "head" is not consulted. Without a "loca"
    // table both lists stay empty, and so does the result.
    std::vector<uint32_t> locations, lengths;
    for (int i = 0; i < be16(out, 4); ++i) {
        const size_t entry = 12 + 16 * static_cast<size_t>(i);
        if (out.substr(entry, 4) != "loca")
            continue;
        const uint32_t offset = be32(out, entry + 8), length = be32(out, entry + 12);
        // Stops at the length given in the directory, so padding after the table is not taken for
        // another entry.
        for (uint32_t at = 0; at + (shortLoca ? 2 : 4) <= length; at += shortLoca ? 2 : 4)
            locations.push_back(shortLoca ? be16(out, offset + at) * 2u : be32(out, offset + at));
    }
    // Written as i + 1 < size rather than i < size - 1, which would wrap around to a huge number
    // for an empty list.
    for (size_t i = 0; i + 1 < locations.size(); ++i)
        lengths.push_back(locations[i + 1] - locations[i]);
    return lengths;
}

TEST(TrueTypeSubset, KeepsGlyphZeroTheAskedGlyphsAndNestedComponents)
{
    // 5 is made of 4 and 6; 4 is itself made of 3 and 7.
    const std::vector<std::string> glyphs = {simple_glyph(),   simple_glyph(),          simple_glyph(),
                                             simple_glyph(),   composite_glyph({3, 7}), composite_glyph({4, 6}),
                                             simple_glyph(14), simple_glyph(16),        simple_glyph()};
    for (bool shortLoca : {true, false}) {
        const auto subset = subset_of(font_of(glyphs, shortLoca), {5, 2});
        ASSERT_FALSE(subset.IsFailed()) << subset.Error();
        // Asking for 5 brings in 4 and 6, and 4 brings in 3 and 7; glyph 0 is there unasked. The
        // list is ascending whatever the order of the request.
        EXPECT_EQ(subset.KeptGlyphs(), (std::vector<int>{0, 2, 3, 4, 5, 6, 7}));
        const auto lengths = glyph_lengths(subset.Output(), shortLoca);
        // Glyphs left out keep their "loca" entry, so glyph numbers do not shift and the component
        // numbers inside composites remain right.
        ASSERT_EQ(lengths.size(), glyphs.size());
        // Glyphs 1 and 8 are neither asked for nor used as components, so their lengths are 0. The
        // others are compared after rounding up to an even size, as font_of pads them.
        for (size_t g = 0; g < glyphs.size(); ++g)
            EXPECT_EQ(lengths[g], g == 1 || g == 8 ? 0u : (glyphs[g].size() + 1) / 2 * 2) << "glyph " << g;
    }
}

TEST(TrueTypeSubset, TableListFileStructureAndChecksums)
{
    const std::vector<std::string> glyphs = {simple_glyph(), simple_glyph(), simple_glyph()};
    // Three glyphs in a short loca: four entries, two bytes of padding.
    const std::string font = font_of(glyphs, true, {{"kern", std::string(8, '\x07')}, {"cvt ", "\x01\x02"}});
    const auto outline = subset_of(font, {1});
    ASSERT_FALSE(outline.IsFailed()) << outline.Error();
    const std::string& out = outline.Output();
    // "kern" is dropped while "cvt ", which hinting instructions use, is kept. The tags are in
    // ascending byte order, as a binary search of the directory requires.
    EXPECT_EQ(tags_of(out), (std::vector<std::string>{"cvt ", "glyf", "head", "hhea", "hmtx", "loca", "maxp"}));
    // With 7 tables the largest power of two that fits is 4: 4 * 16 = 64, log2(4) = 2, and 7 * 16
    // - 64 = 48.
    EXPECT_EQ(be16(out, 6), 64);   // searchRange
    EXPECT_EQ(be16(out, 8), 2);    // entrySelector
    EXPECT_EQ(be16(out, 10), 48);  // rangeShift
    EXPECT_EQ(out.size() % 4, 0u);
    // Each table's checksum is right, and the whole file sums to the magic
    // number through head.checkSumAdjustment.
    for (int i = 0; i < be16(out, 4); ++i) {
        const size_t entry = 12 + 16 * static_cast<size_t>(i);
        std::string data = out.substr(be32(out, entry + 8), be32(out, entry + 12));
        // The checksum of "head" is defined with checkSumAdjustment, bytes 8 to 11, taken as zero,
        // since that field is filled in only after the sum of the whole file is known.
        if (out.substr(entry, 4) == "head")
            data.replace(8, 4, std::string(4, '\0'));
        EXPECT_EQ(TTrueTypeFontSubset::TableChecksum(data), be32(out, entry + 4)) << out.substr(entry, 4);
        if (out.substr(entry, 4) == "loca") {
            // The directory gives the true length, four entries of two bytes.
            EXPECT_EQ(be32(out, entry + 12), 8u);
        }
    }
    EXPECT_EQ(TTrueTypeFontSubset::TableChecksum(out), 0xB1B0AFBAu);
    // A table whose length is no multiple of four is summed as if zero bytes followed it.
    EXPECT_EQ(TTrueTypeFontSubset::TableChecksum("\x01\x02"), 0x01020000u);

    const auto full = subset_of(font, {1}, true);
    // The full form adds "OS/2", "cmap" and "name"; "kern" is still left out.
    EXPECT_EQ(
        tags_of(full.Output()),
        (std::vector<std::string>{"OS/2", "cmap", "cvt ", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name"}));
    // The chunks are the directory and one per table, and make the output.
    std::string joined;
    for (const auto& chunk : full.Chunks())
        joined += chunk.data;
    EXPECT_EQ(joined, full.Output());
    // Ten tables and the directory, which comes first and has an empty tag.
    EXPECT_EQ(full.Chunks().size(), 11u);
    EXPECT_EQ(full.Chunks()[0].tag, "");
}

// Glyphs left out keep no metrics either; the last full metric stays, since
// the glyphs after it take its advance.
TEST(TrueTypeSubset, MetricsOfGlyphsLeftOutAreZero)
{
    const std::vector<std::string> glyphs(6, simple_glyph());
    sfnt::Spec four;
    four.advances.assign(4, 0);  // four full metrics, then two side bearings
    std::string hmtx;
    for (int g = 0; g < 4; ++g) {
        sfnt::u16(hmtx, 100 + g);
        sfnt::u16(hmtx, 10 + g);
    }
    for (int g = 4; g < 6; ++g)
        sfnt::u16(hmtx, 20 + g);
    // "hhea" and "hmtx" are replaced together because the number of full metrics in the one
    // decides how the other is read; font_of by itself sets up one advance per glyph, six here.
    const std::string font = font_of(glyphs, false, {{"hhea", sfnt::hhea_table(four)}, {"hmtx", hmtx}});
    const auto subset = subset_of(font, {2, 5});
    ASSERT_FALSE(subset.IsFailed()) << subset.Error();
    const std::string& out = subset.Output();
    std::vector<int> metrics;
    for (int i = 0; i < be16(out, 4); ++i) {
        const size_t entry = 12 + 16 * static_cast<size_t>(i);
        if (out.substr(entry, 4) == "hmtx")
            for (uint32_t at = 0; at < be32(out, entry + 12); at += 2)
                metrics.push_back(be16(out, be32(out, entry + 8) + at));
    }
    // Glyphs 0, 2 and 5 are kept. Glyph 1 becomes 0, 0; glyph 3 is left out too but holds the last
    // full metric, so 103, 13 stays for glyph 5 to take its advance from. Of the two trailing side
    // bearings, that of glyph 4 is cleared and that of glyph 5 remains 25.
    EXPECT_EQ(metrics, (std::vector<int>{100, 10, 0, 0, 102, 12, 103, 13, 0, 25}));
}

TEST(TrueTypeSubset, LongGlyphsStartNewPiecesWithoutBeingCut)
{
    const std::vector<std::string> glyphs = {simple_glyph(30002), simple_glyph(20000), simple_glyph(20000)};
    const auto subset = subset_of(font_of(glyphs, false), {1, 2});
    ASSERT_FALSE(subset.IsFailed());
    std::vector<uint32_t> breaks;
    for (const auto& chunk : subset.Chunks())
        if (chunk.tag == "glyf")
            breaks = chunk.breaks;
    // Offsets within "glyf" where a piece starts: glyph 0, kept unasked, fills 0 to 30002, glyph 1
    // runs to 50002, and the end at 70002 is not listed. Glyphs 1 and 2 are not joined into one
    // piece of 40000 bytes.
    EXPECT_EQ(breaks, (std::vector<uint32_t>{0, 30002, 50002}));
}

TEST(TrueTypeSubset, HostileFontsAreRefusedWithTheirReason)
{
    const std::string good = font_of({simple_glyph(), simple_glyph()}, false);
    std::string backwards = font_of({simple_glyph(), simple_glyph()}, false);
    struct Case {
        // Shown when an expectation fails, to tell which font was at fault.
        std::string name;
        std::string font;
        // Only a part of the expected message; the test searches for it within Error().
        std::string error;
    };
    std::string longLoca;
    sfnt::u32(longLoca, 0);
    sfnt::u32(longLoca, 12);
    // The two glyphs of 12 bytes make a "glyf" of 24 bytes, so entry 2 is the first that does not
    // fit.
    sfnt::u32(longLoca, 4000);  // past glyf
    std::string reversed;
    sfnt::u32(reversed, 0);
    sfnt::u32(reversed, 12);
    // Inside "glyf" but before entry 1, which would give glyph 1 a negative length.
    sfnt::u32(reversed, 4);
    // Every font is asked for glyph 1, so a broken composite has to be glyph 1 or reachable from
    // it. The truncated composite is cut at 12 bytes, just after the flags of its first component
    // and before the component number.
    const std::vector<Case> cases = {
        {"no loca", font_of({simple_glyph()}, false, {}, {"loca"}), "table 'loca' does not exist"},
        {"no glyf", font_of({simple_glyph()}, false, {}, {"glyf"}), "table 'glyf' does not exist"},
        {"no head", font_of({simple_glyph()}, false, {}, {"head"}), "table 'head' does not exist"},
        {"loca past glyf", font_of({simple_glyph(), simple_glyph()}, false, {{"loca", longLoca}}),
         "table 'loca' does not fit table 'glyf' (entry 2)"},
        {"loca backwards", font_of({simple_glyph(), simple_glyph()}, false, {{"loca", reversed}}),
         "table 'loca' does not fit table 'glyf' (entry 2)"},
        {"self loop", font_of({simple_glyph(), composite_glyph({1})}, false), "composite glyph 1 contains itself"},
        {"two-glyph loop", font_of({simple_glyph(), composite_glyph({2}), composite_glyph({1})}, false),
         "composite glyph 1 contains itself"},
        {"truncated composite", font_of({simple_glyph(), composite_glyph({0}).substr(0, 12)}, false),
         "glyph 1 is truncated"},
        {"truncated file", good.substr(0, good.size() - 40), "lies beyond the end of the file"},
        {"not sfnt", "true" + good.substr(4), "not a valid ttf or otf file"},
    };
    for (const Case& c : cases) {
        TTrueTypeFontSubset subset({1}, 0, false);
        TFontStream stream;
        stream.OpenBytes(c.font, "mem.ttf");
        subset.Build(stream);
        EXPECT_TRUE(subset.IsFailed()) << c.name;
        EXPECT_NE(subset.Error().find(c.error), std::string::npos) << c.name << ": " << subset.Error();
        EXPECT_TRUE(subset.Output().empty()) << c.name;
        // Built once: a second build over a good font changes nothing.
        TFontStream goodStream;
        goodStream.OpenBytes(good, "good.ttf");
        subset.Build(goodStream);
        EXPECT_TRUE(subset.IsFailed()) << c.name;
    }
    // A chain deeper than the limit.
    std::vector<std::string> chain = {simple_glyph()};
    // Glyph i contains glyph i - 1, so the last one reaches glyph 0 through two more steps than
    // kMaxComponentDepth. No glyph repeats, which keeps the loop check from answering first, and
    // the chain grows along with the limit.
    for (int i = 1; i <= TTrueTypeFontSubset::kMaxComponentDepth + 2; ++i)
        chain.push_back(composite_glyph({i - 1}));
    const auto deep = subset_of(font_of(chain, false), {static_cast<int>(chain.size()) - 1});
    EXPECT_NE(deep.Error().find("nested too deep"), std::string::npos) << deep.Error();
}

// Outlines of a real font come out the same in the subset (HarfBuzz draws
// the extents from the outlines, composites through their components), and
// the glyph names come from the characters of the used glyphs.
TEST(TrueTypeSubset, DejaVuSubsetKeepsTheOutlinesOfAccentedLetters)
{
    const std::string file = read_file_bytes(kDejaVuSansFile);
    ASSERT_FALSE(file.empty());
    // The blob refers to the bytes of the string without owning them and has no destroy callback,
    // so the string must outlive the blob, face and font built on it.
    hb_blob_t* sourceBlob = hb_blob_create(file.data(), static_cast<unsigned>(file.size()), HB_MEMORY_MODE_READONLY,
                                           nullptr, nullptr);
    hb_face_t* sourceFace = hb_face_create(sourceBlob, 0);
    hb_font_t* source = hb_font_create(sourceFace);

    TInt32HashTable<std::unique_ptr<TGlyph>> used(500, 75);
    const std::u32string text = U"AÅǺǻẫḉễỗ\u01D5\u1EA8";
    for (char32_t c : text) {
        hb_codepoint_t glyph = 0;
        ASSERT_TRUE(hb_font_get_nominal_glyph(source, c, &glyph));
        // Keyed by glyph number. The character goes along in the entry because the glyph names
        // checked at the end are derived from it.
        used.Put(static_cast<int>(glyph),
                 std::make_unique<TGlyph>(TGlyph{static_cast<int>(glyph), 0, static_cast<int>(c), nullptr, {}}));
    }
    TTrueTypeFontSubset subset(used, 0, false);
    TFontStream stream;
    ASSERT_TRUE(stream.Open(kDejaVuSansFile));
    subset.Build(stream);
    ASSERT_FALSE(subset.IsFailed()) << subset.Error();
    EXPECT_LT(subset.Output().size(), file.size() / 10);
    // Ten characters give ten glyphs, and glyph 0 makes eleven; more than 14 therefore means that
    // at least four components were added.
    EXPECT_GT(subset.KeptGlyphs().size(), text.size() + 4);  // the components came along

    const std::string& out = subset.Output();
    hb_blob_t* blob = hb_blob_create(out.data(), static_cast<unsigned>(out.size()), HB_MEMORY_MODE_READONLY, nullptr,
                                     nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    // The same number is looked up in both fonts, which works only because the subset does not
    // renumber its glyphs. Components and glyph 0 are compared as well, not just the letters asked
    // for.
    for (int id : subset.KeptGlyphs()) {
        hb_glyph_extents_t expected{}, actual{};
        hb_font_get_glyph_extents(source, static_cast<hb_codepoint_t>(id), &expected);
        ASSERT_TRUE(hb_font_get_glyph_extents(font, static_cast<hb_codepoint_t>(id), &actual)) << id;
        EXPECT_EQ(actual.width, expected.width) << id;
        EXPECT_EQ(actual.height, expected.height) << id;
        EXPECT_EQ(actual.x_bearing, expected.x_bearing) << id;
    }
    // A font holds a reference to its face and a face to its blob; these calls give up the
    // references of the test itself, the last created first.
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    hb_font_destroy(source);
    hb_face_destroy(sourceFace);
    hb_blob_destroy(sourceBlob);

    EXPECT_EQ(subset.GlyphNames().front(), "A");
    // The two lists run in parallel, one glyph number for each name.
    EXPECT_EQ(subset.GlyphNames().size(), subset.GlyphNameIds().size());
}

}  // namespace
