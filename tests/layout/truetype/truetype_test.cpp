// TrueType font files: reading, metrics, character maps and measuring, over
// the installed DejaVu, Liberation and URW fonts and over small built fonts.
// Widths of the installed fonts were taken from hb-shape (advance in font
// units at --font-size=unitsPerEm, kerning off) and scaled to thousandths of
// an em with truncation.
#include <gtest/gtest.h>
#include <hb.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/exceptions.h"
#include "fonts/fontfile.h"
#include "fonts/fontkey.h"
#include "fonts/truetype.h"
#include "sfnt_builder.h"

namespace {

const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kDejaVuSerifItalic = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf";
const std::string kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const std::string kLiberationMono = "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf";
const std::string kNimbusSansOtf = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

uwstring U(const char16_t* text) { return uwstring(text); }

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// With 0 for each draw the subset tag comes out as AAAAAA, which the tests can then spell out.
int fixed_random() { return 0; }

// A global environment is set up before the first test runs, so no font in a test can draw its tag
// from another source.
class SubsetTags : public ::testing::Environment {
public:
    void SetUp() override { set_subset_random_source(fixed_random); }
};
// Registered while globals are initialised, thus before main starts the tests. GoogleTest takes
// ownership of the object and deletes it.
const auto* const g_tags = ::testing::AddGlobalTestEnvironment(new SubsetTags);

// Loads a font from memory. The stream ends with this function, so the font has to take what it
// needs while it is constructed. The name can carry a collection index, as in "mem.ttc,0".
std::unique_ptr<TPRT_TTFFontUnicode> unicode_font(const std::string& bytes, const std::string& name = "mem.ttf",
                                                  const std::string& encoding = "Identity-H", bool embedded = true)
{
    TFontStream stream;
    stream.OpenBytes(bytes, name);
    return std::make_unique<TPRT_TTFFontUnicode>(stream, name, encoding, embedded);
}

std::unique_ptr<TPRT_TTFFont> simple_font(const std::string& bytes, const std::string& encoding = "WinAnsi")
{
    TFontStream stream;
    stream.OpenBytes(bytes, "mem.ttf");
    return std::make_unique<TPRT_TTFFont>(stream, "mem.ttf", encoding, false, false);
}

// Returns -1 when the font has no entry for the code. That differs from 0, where the map does have
// an entry and it leads to glyph 0.
int glyph_of(TPRT_TTFFont& font, int code)
{
    const TGlyph* g = font.FindGlyph(code);
    return g ? g->glyphId : -1;
}

// Every measuring entry point once; none may fail on any font that loaded.
void exercise(TPRT_BaseFont& font)
{
    // Mixes the awkward cases: a control character, Latin-1, the euro sign, a surrogate pair, a
    // lone lead surrogate and a character that the fonts here may lack.
    const uwstring text(u"A B\x01\xE9\x20AC\xD834\xDD1E\xD834z\x4E2D");
    int firstMissing = 0, count = 0;
    TList<int> widths;
    font.MeasureSupportedPrefix(text, firstMissing, count);
    font.GetCharWidths(text, firstMissing, count, widths);
    font.GetTextWidth(text);
    for (int kind = 0; kind < 16; ++kind)
        font.GetMetric(kind, 12.5);
    font.HasChar(0x41);
    font.HasCode(0xF041);
    font.GetKey();
    for (uint32_t tag : {sfnt_tag("head"), sfnt_tag("glyf"), sfnt_tag("cmap"), sfnt_tag("GSUB"), sfnt_tag("zzzz")})
        font.GetFontTable(tag);
}

// ---------------------------------------------------------------------------
// Installed fonts

TEST(TrueTypeInstalled, DejaVuSansAsGlyphIdFont)
{
    TPRT_TTFFontUnicode font(kDejaVuSans, "Identity-H", true);
    ASSERT_FALSE(font.IsFailed()) << font.GetLoadError();
    EXPECT_EQ(font.GetFontKind(), TPRT_BaseFont::kindTrueTypeUnicode);
    EXPECT_EQ(font.GetFamilyName(), "DejaVu Sans");
    // Embedded and subsetted: the PostScript name carries the subset tag.
    EXPECT_EQ(font.GetPostScriptName(), "AAAAAA+DejaVuSans");
    EXPECT_EQ(font.GetSubsetName(), "AAAAAA+DejaVuSans");
    EXPECT_EQ(font.GetBaseFontName(), "AAAAAA+DejaVuSans");
    EXPECT_EQ(font.GetKey(), "DEJAVU-SANS_NORMAL_400");
    EXPECT_EQ(font.GetEncodingName(), "Identity-H");
    EXPECT_EQ(font.GetUnitsPerEm(), 2048);
    EXPECT_EQ(font.GetWeight(), 400);
    EXPECT_FALSE(font.IsItalic());
    EXPECT_FALSE(font.IsSymbolic());
    EXPECT_FALSE(font.IsCFF());
    EXPECT_FALSE(font.IsVertical());
    EXPECT_TRUE(font.IsEmbedded());
    EXPECT_TRUE(font.IsSubset());

    // (3, 10) format 12 is the map in use; glyph ids as hb-shape reports them.
    EXPECT_EQ(glyph_of(font, 'A'), 36);
    EXPECT_EQ(glyph_of(font, 0x20AC), 2948);
    EXPECT_EQ(glyph_of(font, 0xFB01), 5042);
    EXPECT_EQ(glyph_of(font, 0x1D11E), -1);

    // Widths are thousandths of an em. The last row is the sum of the single widths, each
    // truncated before adding, and holds because no kerning is applied.
    struct {
        const char16_t* text;
        int width;
    } widths[] = {
        {u"A", 684},      {u"V", 684},
        {u"W", 988},      {u" ", 317},
        {u"a", 612},      {u"\x20AC", 636},
        {u"\xF8", 611},   {u"\x2211", 673},
        {u"\xFB01", 629}, {u"AVW a\x20AC\xF8", 684 + 684 + 988 + 317 + 612 + 636 + 611},
    };
    for (const auto& w : widths)
        EXPECT_EQ(font.GetTextWidth(U(w.text)), w.width) << std::u16string(w.text).size();

    // A missing supplementary character ends the supported prefix.
    int firstMissing = 0, count = 0;
    // The literal is split because a hex escape runs on over hex digits: joined, the A would
    // become part of \xDD1E. The pair fills units 2 and 3, so measuring stops at index 2 and the
    // last A does not count.
    EXPECT_EQ(font.MeasureSupportedPrefix(U(u"AV\xD834\xDD1E"
                                            u"A"),
                                          firstMissing, count),
              684 * 2);
    EXPECT_EQ(firstMissing, 2);
    EXPECT_EQ(count, 2);

    // Metrics at 10 points, thousandths of a point.
    const int expected[] = {11641, 7598, 6997,  -2402, 0,     -10205, -4629, 17935,
                            12324, 9282, -2358, 0,     18740, -1000,  500,   0};
    // The array index is the metric kind. Kind 0 is 11641 although 9282 and 2358 from kinds 9 and
    // 10 add up to 11640, as the line height is rounded once, from the total.
    for (int kind = 0; kind < 16; ++kind)
        EXPECT_EQ(font.GetMetric(kind, 10.0), expected[kind]) << "kind " << kind;
}

TEST(TrueTypeInstalled, TablesComeFromTheFileItself)
{
    TPRT_TTFFontUnicode font(kDejaVuSans, "Identity-H", false);
    ASSERT_FALSE(font.IsFailed());
    const std::string file = read_file(kDejaVuSans);
    TTableLocation head;
    ASSERT_TRUE(font.FindTable("head", head));
    const std::string_view table = font.GetFontTable(sfnt_tag("head"));
    ASSERT_EQ(table.size(), 54u);
    EXPECT_EQ(table, std::string_view(file).substr(head.offset, 54));
    EXPECT_FALSE(font.GetFontTable(sfnt_tag("GSUB")).empty());
    EXPECT_TRUE(font.GetFontTable(sfnt_tag("zzzz")).empty());
    // Not embedded: the plain PostScript name, and no tag on it.
    EXPECT_EQ(font.GetPostScriptName(), "DejaVuSans");
    EXPECT_EQ(font.GetSubsetName(), "AAAAAA+DejaVuSans");
}

// The shaping step builds its HarfBuzz face from the font's own tables.
hb_blob_t* reference_table(hb_face_t*, hb_tag_t tag, void* user)
{
    // The user data is the font given to hb_face_create_for_tables. A tag without a table gives an
    // empty view, and the null blob tells HarfBuzz that the table is absent.
    const std::string_view table = static_cast<TPRT_BaseFont*>(user)->GetFontTable(tag);
    if (table.empty())
        return nullptr;
    // Read-only mode makes the blob point at the font's own bytes without a copy, and there is no
    // destroy callback, so the font must outlive the face.
    return hb_blob_create(table.data(), static_cast<unsigned>(table.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
}

TEST(TrueTypeInstalled, TablesMakeAHarfBuzzFace)
{
    TPRT_TTFFontUnicode font(kDejaVuSans, "Identity-H", true);
    ASSERT_FALSE(font.IsFailed());
    hb_face_t* face = hb_face_create_for_tables(reference_table, &font, nullptr);
    // hb_font_create takes its scale from the face's units per em, so the positions below come
    // back in font units.
    hb_face_set_upem(face, static_cast<unsigned>(font.GetUnitsPerEm()));
    hb_font_t* hbFont = hb_font_create(face);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, "AVW", -1, 0, -1);
    hb_buffer_guess_segment_properties(buffer);
    // Kerning would pull A and V together, and the shaped advances would no longer equal the plain
    // glyph advances. The feature covers the whole buffer, from 0 to the largest index.
    const hb_feature_t noKerning = {HB_TAG('k', 'e', 'r', 'n'), 0, 0, static_cast<unsigned>(-1)};
    hb_shape(hbFont, buffer, &noKerning, 1);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    ASSERT_EQ(count, 3u);
    const int ids[] = {36, 57, 58};
    for (unsigned i = 0; i < count; ++i) {
        EXPECT_EQ(static_cast<int>(infos[i].codepoint), ids[i]);
        EXPECT_EQ(glyph_of(font, "AVW"[i]), ids[i]);
        // Font units become thousandths of an em by integer division, which truncates like the
        // reader.
        EXPECT_EQ(font.GlyphAdvance(ids[i]), positions[i].x_advance * 1000 / 2048);
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(hbFont);
    hb_face_destroy(face);
}

// The font does not keep the file's bytes when it loads. It reads them at a request for a table,
// provided that the file is unchanged, and keeps them from then on.
TEST(TrueTypeInstalled, AChangedFileGivesNoTables)
{
    const auto path = std::filesystem::temp_directory_path() / ("ov-changing-" + std::to_string(::getpid()) + ".ttf");
    const std::string bytes = sfnt::build(sfnt::Spec());
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the font opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    TPRT_TTFFontUnicode font(path.string(), "Identity-H", true);
    ASSERT_FALSE(font.IsFailed());
    std::ofstream(path, std::ios::binary | std::ios::app) << "more";
    // Four extra bytes are enough for the refusal. The refusal is not remembered: the next request
    // succeeds once the file is restored.
    EXPECT_TRUE(font.GetFontTable(sfnt_tag("head")).empty());
    std::ofstream(path, std::ios::binary) << bytes;  // back as it was: read and kept
    EXPECT_EQ(font.GetFontTable(sfnt_tag("head")).size(), 54u);
    std::filesystem::remove(path);
    // The file is gone, so this answer comes from the bytes kept by the request before.
    EXPECT_EQ(font.GetFontTable(sfnt_tag("head")).size(), 54u);
}

TEST(TrueTypeInstalled, LiberationSansWithWinAnsi)
{
    TPRT_TTFFont font(kLiberationSans, "WinAnsiEncoding", false, false);
    ASSERT_FALSE(font.IsFailed()) << font.GetLoadError();
    EXPECT_EQ(font.GetFontKind(), TPRT_BaseFont::kindTrueType8Bit);
    EXPECT_TRUE(font.IsWinAnsiMode());
    EXPECT_EQ(font.GetEncodingName(), "Cp1252");
    EXPECT_EQ(font.GetPostScriptName(), "LiberationSans");
    EXPECT_EQ(font.GetSubsetName(), "");
    EXPECT_EQ(font.GetKey(), "LIBERATION-SANS_NORMAL_400");
    // The euro sign goes through its Cp1252 code 0x80.
    EXPECT_EQ(font.CodeWidth(0x80), 556);
    EXPECT_EQ(font.GetTextWidth(U(u"AVW a\x20AC")), 666 + 666 + 943 + 277 + 556 + 556);
    int firstMissing = 0, count = 0;
    TList<int> widths;
    // The literal is split since C is a hex digit too. Units 0 and 1 are measured, the missing
    // character stops the run at index 2, and widths gets entries for the measured units alone.
    EXPECT_EQ(font.GetCharWidths(U(u"AB\x4E2D"
                                   u"C"),
                                 firstMissing, count, widths),
              666 + 666);
    EXPECT_EQ(firstMissing, 2);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(widths.Count(), 2);
    EXPECT_EQ(widths[1], 666);
    // HasCode takes the Unicode value: the euro sign is found as 0x20AC, although its Cp1252 code
    // is 0x80.
    EXPECT_FALSE(font.HasCode(0x4E2D));
    EXPECT_TRUE(font.HasCode(0x20AC));
}

TEST(TrueTypeInstalled, LiberationSansWithMacRomanMeasuresThroughTheEncoding)
{
    TPRT_TTFFont font(kLiberationSans, "MacRomanEncoding", false, false);
    ASSERT_FALSE(font.IsFailed());
    EXPECT_FALSE(font.IsWinAnsiMode());
    EXPECT_EQ(font.GetEncodingName(), "MacRoman");
    EXPECT_EQ(font.CodeUnicode(0x8E), 0xE9);  // e acute in MacRoman
    EXPECT_EQ(font.CodeWidth(0x8E), 556);
    int firstMissing = 0, count = 0;
    EXPECT_EQ(font.MeasureSupportedPrefix(U(u"A\xE9"), firstMissing, count), 666 + 556);
    EXPECT_EQ(count, 2);
}

TEST(TrueTypeInstalled, ItalicAndFixedPitchFromPost)
{
    TPRT_TTFFontUnicode italic(kDejaVuSerifItalic, "Identity-H", true);
    ASSERT_FALSE(italic.IsFailed());
    EXPECT_TRUE(italic.IsItalic());
    EXPECT_DOUBLE_EQ(italic.GetItalicAngle(), -11.0);
    // The angle is not scaled: size 10 still gives -11 degrees.
    EXPECT_EQ(italic.GetMetric(4, 10.0), -11);
    EXPECT_EQ(italic.GetKey(), "DEJAVU-SERIF_ITALIC_400");

    TPRT_TTFFontUnicode mono(kLiberationMono, "Identity-H", true);
    ASSERT_FALSE(mono.IsFailed());
    EXPECT_TRUE(mono.IsFixedPitch());
    EXPECT_EQ(mono.GetCapHeight(), 1349);  // OS/2 version 3: sCapHeight
}

TEST(TrueTypeInstalled, OpenTypeWithCffOutlines)
{
    TPRT_TTFFontUnicode font(kNimbusSansOtf, "Identity-H", true);
    ASSERT_FALSE(font.IsFailed()) << font.GetLoadError();
    EXPECT_TRUE(font.IsCFF());
    TTableLocation cff;
    ASSERT_TRUE(font.FindTable("CFF ", cff));
    EXPECT_EQ(font.GetCFFOffset(), cff.offset);
    EXPECT_EQ(font.GetCFFLength(), cff.length);
    // CFF programs are never subsetted: no tag; the embedded name carries the encoding.
    EXPECT_EQ(font.GetSubsetName(), "");
    EXPECT_EQ(font.GetPostScriptName(), "NimbusSans-Regular");
    EXPECT_EQ(font.GetBaseFontName(), "NimbusSans-Regular-Identity-H");
    EXPECT_EQ(font.GetTextWidth(U(u"AVW a")), 667 + 667 + 944 + 278 + 556);
    EXPECT_EQ(font.GetMetric(1, 10.0), 7290);
}

TEST(TrueTypeInstalled, CollectionPicksTheFontByIndex)
{
    const std::string dejavu = read_file(kDejaVuSans);
    const std::string liberation = read_file(kLiberationSans);
    const std::string ttc = sfnt::collection({dejavu, liberation});
    const auto dir = std::filesystem::temp_directory_path() / ("ov-ttc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "pair.ttc").string();
    std::ofstream(path, std::ios::binary) << ttc;

    // The index after the comma is split off: GetFileName gives the bare path, and the index text
    // is kept apart.
    TPRT_TTFFontUnicode second(path + ",1", "Identity-H", true);
    ASSERT_FALSE(second.IsFailed()) << second.GetLoadError();
    EXPECT_EQ(second.GetFamilyName(), "Liberation Sans");
    EXPECT_EQ(second.GetFileName(), path);
    EXPECT_EQ(second.GetCollectionIndexText(), "1");
    EXPECT_EQ(second.GetTextWidth(U(u"A")), 666);
    // The table points into the shared file data at that font's table.
    TTableLocation glyf;
    ASSERT_TRUE(second.FindTable("glyf", glyf));
    const std::string_view table = second.GetFontTable(sfnt_tag("glyf"));
    EXPECT_EQ(table.size(), glyf.length);
    EXPECT_EQ(table.substr(0, 256), std::string_view(ttc).substr(glyf.offset, 256));
    EXPECT_GT(second.GetCollectionOffset(), 0u);

    TPRT_TTFFontUnicode first(path + ", 0 ", "Identity-H", true);
    ASSERT_FALSE(first.IsFailed());
    EXPECT_EQ(first.GetFamilyName(), "DejaVu Sans");

    // Text that is no number gets the same message as a negative index. With two fonts, 0 and 1
    // are valid, so 2 is the first index too large.
    struct {
        std::string suffix;
        std::string error;
    } failures[] = {
        {",-1", "the font index must be positive"},
        {",abc", "the font index must be positive"},
        {",2", "the font index is too large"},
    };
    for (const auto& f : failures) {
        TPRT_TTFFontUnicode font(path + f.suffix, "Identity-H", true);
        EXPECT_TRUE(font.IsFailed()) << f.suffix;
        EXPECT_EQ(font.GetLoadError(), f.error) << f.suffix;
    }
    // An index, even 0, calls for a collection; a plain font file is refused with it.
    TPRT_TTFFontUnicode plain(kDejaVuSans + ",0", "Identity-H", true);
    EXPECT_TRUE(plain.IsFailed());
    EXPECT_EQ(plain.GetLoadError(), "not a valid ttc file");
    std::filesystem::remove_all(dir);
}

// Neither an absolute path nor a bare name throws when nothing is found; the constructor returns
// and IsFailed tells.
TEST(TrueTypeInstalled, MissingFileFails)
{
    TPRT_TTFFontUnicode font("/nonexistent/folder/none.ttf", "Identity-H", true);
    EXPECT_TRUE(font.IsFailed());
    TPRT_TTFFont bare("no-such-font-anywhere.ttf", "", false, false);
    EXPECT_TRUE(bare.IsFailed());
}

// ---------------------------------------------------------------------------
// Built fonts: header and metric fields

TEST(TrueTypeBuilt, MissingTablesAndBadHeadersFailWithTheirMessage)
{
    struct {
        const char* omit;
        const char* error;
    } missing[] = {
        {"name", "table 'name' does not exist"}, {"head", "table 'head' does not exist"},
        {"hhea", "table 'hhea' does not exist"}, {"OS/2", "table 'OS/2' does not exist"},
        {"hmtx", "table 'hmtx' does not exist"}, {"cmap", "table 'cmap' does not exist"},
    };
    for (const auto& m : missing) {
        sfnt::Spec spec;
        spec.omit = {m.omit};
        auto font = unicode_font(sfnt::build(spec));
        EXPECT_TRUE(font->IsFailed()) << m.omit;
        EXPECT_EQ(font->GetLoadError(), m.error);
    }

    // Well formed apart from its version word: "true" is refused, while 0x00010000 and "OTTO" are
    // accepted.
    sfnt::Spec apple;
    apple.version = 0x74727565;  // "true"
    EXPECT_EQ(unicode_font(sfnt::build(apple))->GetLoadError(), "not a valid ttf or otf file");
    EXPECT_EQ(unicode_font(std::string())->GetLoadError(), "not a valid ttf or otf file");
    EXPECT_EQ(unicode_font("OTT")->GetLoadError(), "not a valid ttf or otf file");

    sfnt::Spec otto;
    // These bytes spell "OTTO". The file loads even though it has no "CFF " table.
    otto.version = 0x4F54544F;
    EXPECT_FALSE(unicode_font(sfnt::build(otto))->IsFailed());

    // Every metric is divided by unitsPerEm.
    sfnt::Spec noEm;
    noEm.unitsPerEm = 0;
    EXPECT_TRUE(unicode_font(sfnt::build(noEm))->IsFailed());

    // A missing post table is no error.
    sfnt::Spec noPost;
    noPost.post = false;
    EXPECT_FALSE(unicode_font(sfnt::build(noPost))->IsFailed());

    // A font with a ",0" on a plain file.
    TFontStream stream;
    stream.OpenBytes(sfnt::build(sfnt::Spec()));
    TPRT_TTFFontUnicode indexed(stream, "mem.ttf,0", "Identity-H", true);
    EXPECT_EQ(indexed.GetLoadError(), "not a valid ttc file");
}

TEST(TrueTypeBuilt, CapHeightWeightAndItalicAngle)
{
    // OS/2 has a cap height only from version 2 on. Below that it is taken as 0.7 of unitsPerEm,
    // truncated: 0.7 * 2048 = 1433.6 gives 1433, and 0.7 * 16384 = 11468.8 gives 11468. From
    // version 2 the field's 700 is used whatever the em size.
    struct {
        int os2Version;
        int unitsPerEm;
        int capHeight;
    } caps[] = {{0, 2048, 1433}, {1, 2048, 1433}, {1, 16384, 11468}, {2, 2048, 700}, {4, 1000, 700}};
    for (const auto& c : caps) {
        sfnt::Spec spec;
        spec.os2Version = c.os2Version;
        spec.unitsPerEm = c.unitsPerEm;
        auto font = unicode_font(sfnt::build(spec));
        ASSERT_FALSE(font->IsFailed()) << font->GetLoadError();
        EXPECT_EQ(font->GetCapHeight(), c.capHeight) << c.os2Version << " " << c.unitsPerEm;
    }

    // Small values are scaled up to the usual range: 4 and 1 are multiplied by 100, 45 by 10. 0
    // stays 0, and values such as 700 and 950 are kept.
    struct {
        int weightClass;
        int weight;
    } weights[] = {{4, 400}, {0, 0}, {950, 950}, {45, 450}, {1, 100}, {700, 700}};
    for (const auto& w : weights) {
        sfnt::Spec spec;
        spec.weightClass = w.weightClass;
        EXPECT_EQ(unicode_font(sfnt::build(spec))->GetWeight(), w.weight) << w.weightClass;
    }

    sfnt::Spec slanted;  // bytes FF F3 80 00
    slanted.italicWhole = -13;
    slanted.italicFraction = 0x8000;
    auto font = unicode_font(sfnt::build(slanted));
    EXPECT_DOUBLE_EQ(font->GetItalicAngle(), -12.5);
    // -13 plus one half is -12.5, and rounding halves away from zero gives -13 for the metric.
    EXPECT_EQ(font->GetMetric(4, 12.0), -13);
    EXPECT_TRUE(font->IsItalic());
    EXPECT_EQ(font->GetKey(), "TEST-SANS_ITALIC_400");

    // Without post the caret slope gives the angle.
    sfnt::Spec caret;
    caret.post = false;
    caret.caretSlopeRise = 100;
    caret.caretSlopeRun = -21;
    font = unicode_font(sfnt::build(caret));
    // The arc tangent of -21 / 100 is about -11.9 degrees, which rounds to -12.
    EXPECT_EQ(font->GetMetric(4, 1.0), -12);
    EXPECT_FALSE(font->IsFixedPitch());
}

// With 1000 units per em a length metric is the field times the point size: 750 * 10.5 = 7875.
TEST(TrueTypeBuilt, MetricsAndLineHeightFallback)
{
    sfnt::Spec spec;  // unitsPerEm 1000
    auto font = unicode_font(sfnt::build(spec));
    EXPECT_EQ(font->GetMetric(0, 10.0), 10000);  // 800 + |-200|
    EXPECT_EQ(font->GetMetric(1, 10.5), 7875);   // typo ascender 750
    EXPECT_EQ(font->GetMetric(3, 10.5), -2625);  // typo descender -250
    EXPECT_EQ(font->GetMetric(11, 10.0), 900);
    EXPECT_EQ(font->GetMetric(13, 10.25), -1025);
    EXPECT_EQ(font->GetMetric(14, 10.25), 513);  // 512.5 away from zero
    EXPECT_EQ(font->GetMetric(99, 10.0), 0);

    // No hhea line height: the typographic one.
    spec.ascender = 0;
    spec.descender = 0;
    font = unicode_font(sfnt::build(spec));
    // Both sets of fields span 1000 units, so the result matches the one above; without the
    // fallback it would be 0.
    EXPECT_EQ(font->GetMetric(0, 10.0), 10000);  // 750 + |-250|
}

TEST(TrueTypeBuilt, NamesFromTheNameTable)
{
    sfnt::Spec spec;
    // The Macintosh records come first here, so a preference for platform 3 would show up as "Win
    // Family".
    spec.names = {{1, 1, "Mac Family"}, {3, 1, "Win Family"}, {1, 6, "MacPS"}, {3, 6, "WinPS"}};
    auto font = unicode_font(sfnt::build(spec), "mem.ttf", "Identity-H", false);
    // The first record of each kind counts, whatever its platform.
    EXPECT_EQ(font->GetFamilyName(), "Mac Family");
    EXPECT_EQ(font->GetPostScriptName(), "MacPS");

    // Latin-1 text of a Windows record arrives as Cp1252.
    spec.names = {{3, 1, "Caf\xE9"}, {3, 6, "Cafe"}};
    // The table holds the last character as 00 E9; the name comes back with the single byte E9.
    font = unicode_font(sfnt::build(spec), "mem.ttf", "Identity-H", false);
    EXPECT_EQ(font->GetFamilyName(), "Caf\xE9");

    // Without a PostScript name record, the file's name stands in.
    spec.names = {{3, 1, "Family"}};
    // The folder is dropped, the blank becomes a hyphen and the extension stays.
    font = unicode_font(sfnt::build(spec), "/some/folder/My Font.ttf", "Identity-H", false);
    EXPECT_EQ(font->GetPostScriptName(), "My-Font.ttf");
}

// ---------------------------------------------------------------------------
// Built fonts: character maps

TEST(TrueTypeBuilt, SymbolFontIsLookedUpByItsByteCode)
{
    sfnt::Spec spec;
    // The delta 1 - 0xF041 is negative and wraps in 16 bits, so 0xF041 leads to glyph 1 and 0xF042
    // to glyph 2. The font answers to the low byte: 0x41 finds glyph 1, while 0xF041 itself is
    // missing.
    spec.cmap = {{3, 0, sfnt::cmap_format4({{0xF041, 0xF042, 1 - 0xF041, {}}})}};
    auto font = unicode_font(sfnt::build(spec));
    ASSERT_FALSE(font->IsFailed());
    EXPECT_TRUE(font->IsSymbolic());
    EXPECT_TRUE(font->HasChar('A'));
    EXPECT_FALSE(font->HasChar(0xF041));
    EXPECT_EQ(glyph_of(*font, 'B'), 2);
    // The 8-bit tables were built over the identity with the symbol map.
    EXPECT_EQ(font->CodeWidth('A'), 600);
    EXPECT_EQ(font->CodeUnicode('A'), 'A');
    EXPECT_EQ(font->GetEncodingName(), "Identity-H");

    auto simple = simple_font(sfnt::build(spec), "");
    EXPECT_TRUE(simple->IsSymbolic());
    EXPECT_EQ(simple->CodeWidth('B'), 700);
}

// The (3, 1) map holds 'A' and the (3, 10) map does not. Since 'A' is missing afterwards, the two
// are not merged.
TEST(TrueTypeBuilt, FullRepertoireMapIsUsedAlone)
{
    sfnt::Spec spec;
    spec.cmap = {{3, 1, sfnt::cmap_format4({{0x41, 0x41, 1 - 0x41, {}}})},
                 {3, 10, sfnt::cmap_format12({{0x42, 0x42, 2}, {0x1D11E, 0x1D11F, 3}})}};
    auto font = unicode_font(sfnt::build(spec));
    EXPECT_FALSE(font->HasChar('A'));
    EXPECT_TRUE(font->HasChar('B'));
    EXPECT_EQ(glyph_of(*font, 0x1D11F), 4);
    EXPECT_EQ(font->FindGlyph(0x42)->character, 0);  // format 12 entries carry no code
}

TEST(TrueTypeBuilt, Format4GlyphArray)
{
    sfnt::Spec spec;
    // Array values are raised by idDelta 5, so 'a' gives 2 + 5 = 7 and 'c' gives 3 + 5 = 8. The
    // segment for 'A' comes second although its code is lower: the reader does not need them
    // sorted.
    spec.cmap = {{3, 1, sfnt::cmap_format4({{0x61, 0x63, 5, {2, 0, 3}}, {0x41, 0x41, 1 - 0x41, {}}})}};
    auto font = unicode_font(sfnt::build(spec));
    ASSERT_FALSE(font->IsFailed());
    EXPECT_EQ(glyph_of(*font, 'a'), 7);
    EXPECT_EQ(glyph_of(*font, 'b'), 0);  // array value 0 is glyph 0 whatever idDelta is
    EXPECT_EQ(glyph_of(*font, 'c'), 8);
    EXPECT_EQ(glyph_of(*font, 'A'), 1);
    EXPECT_EQ(font->FindGlyph('c')->character, 'c');
    // Glyphs beyond the advance widths take the last width.
    EXPECT_EQ(font->GetTextWidth(U(u"c")), 250);
    EXPECT_EQ(font->GlyphAdvance(99), 250);
    EXPECT_EQ(font->GlyphAdvance(-1), 250);
}

TEST(TrueTypeBuilt, MacintoshSubtables)
{
    sfnt::Spec spec;
    spec.cmap = {{1, 0, sfnt::cmap_format6(0x41, {1, 2})}};
    auto font = unicode_font(sfnt::build(spec));
    EXPECT_EQ(glyph_of(*font, 'B'), 2);
    EXPECT_EQ(font->GetTextWidth(U(u"AB")), 1300);

    spec.cmap = {{1, 0, sfnt::cmap_format0({{'A', 3}})}};
    font = unicode_font(sfnt::build(spec));
    EXPECT_EQ(glyph_of(*font, 'A'), 3);
    EXPECT_EQ(glyph_of(*font, 'B'), 0);  // format 0 maps every code, most to glyph 0
}

TEST(TrueTypeBuilt, NoUsableMapShowsNothing)
{
    sfnt::Spec spec;
    // Neither subtable is taken: format 6 is not read under (3, 1), nor is this platform 0 map.
    // The font still loads, but it has no characters.
    spec.cmap = {{3, 1, sfnt::cmap_format6(0x41, {1, 2})}, {0, 3, sfnt::cmap_format4({{0x41, 0x42, 0, {}}})}};
    auto font = unicode_font(sfnt::build(spec));
    ASSERT_FALSE(font->IsFailed());
    EXPECT_FALSE(font->HasChar('A'));
    EXPECT_EQ(font->GetTextWidth(U(u"AB")), 0);
    int firstMissing = 0, count = 0;
    EXPECT_EQ(font->MeasureSupportedPrefix(U(u"\tAB"), firstMissing, count), 0);
    EXPECT_EQ(firstMissing, 1);
    EXPECT_EQ(count, 1);
}

TEST(TrueTypeBuilt, UnicodeMeasuringOfPairsAndControls)
{
    sfnt::Spec spec;
    spec.cmap = {{3, 10, sfnt::cmap_format12({{0x41, 0x41, 1}, {0x1D11E, 0x1D11E, 2}})}};
    auto font = unicode_font(sfnt::build(spec));
    // Five UTF-16 units: 'A', a control character, the two halves of the pair and 'Z', which has
    // no glyph. Positions and counts are in units, so 'Z' is at index 4.
    const uwstring text(u"A\x01\xD834\xDD1EZ");
    int firstMissing = 0, count = 0;
    TList<int> widths;
    EXPECT_EQ(font->GetCharWidths(text, firstMissing, count, widths), 600 + 700);
    EXPECT_EQ(firstMissing, 4);
    EXPECT_EQ(count, 4);
    ASSERT_EQ(widths.Count(), 4);
    EXPECT_EQ(widths[0], 600);
    EXPECT_EQ(widths[1], 0);  // control character: counted, no width
    EXPECT_EQ(widths[2], 0);  // lead unit of the pair
    EXPECT_EQ(widths[3], 700);
    EXPECT_EQ(font->GetTextWidth(text), 1300);

    // A lone surrogate is a missing character.
    EXPECT_EQ(font->MeasureSupportedPrefix(uwstring(u"A\xD834"
                                                    u"A"),
                                           firstMissing, count),
              600);
    EXPECT_EQ(firstMissing, 1);

    auto vertical = unicode_font(sfnt::build(spec), "mem.ttf", "Identity-V");
    EXPECT_TRUE(vertical->IsVertical());
    // In vertical writing each unit counts 1000, even the control character, both halves of the
    // pair and the missing 'Z': 5 * 1000. The prefix still stops before 'Z', which leaves 4 *
    // 1000.
    EXPECT_EQ(vertical->GetTextWidth(text), 5000);
    EXPECT_EQ(vertical->MeasureSupportedPrefix(text, firstMissing, count), 4000);
    TList<int> verticalWidths;
    vertical->GetCharWidths(U(u"A\xD834\xDD1E"), firstMissing, count, verticalWidths);
    ASSERT_EQ(verticalWidths.Count(), 3);
    EXPECT_EQ(verticalWidths[1], 1000);
}

TEST(TrueTypeBuilt, EightBitMeasuringCountsControlCharacters)
{
    auto font = simple_font(sfnt::build(sfnt::Spec()), "Cp1252");
    ASSERT_FALSE(font->IsFailed());
    EXPECT_TRUE(font->IsWinAnsiMode());
    int firstMissing = 0, count = 0;
    // 'A', the tab, 'B' and the blank are counted, the tab with no width, and 'C' is missing at
    // index 4.
    EXPECT_EQ(font->MeasureSupportedPrefix(U(u"A\tB C"), firstMissing, count), 600 + 700 + 250);
    EXPECT_EQ(firstMissing, 4);
    EXPECT_EQ(count, 4);
    EXPECT_TRUE(font->HasCode('A'));
    EXPECT_FALSE(font->HasCode('C'));
}

// ---------------------------------------------------------------------------
// Corrupt files

TEST(TrueTypeCorrupt, HugeCharacterRangesFailInsteadOfRunning)
{
    sfnt::Spec spec;
    // A single 12-byte group claims 2^32 codes. The load has to stop at a limit, or a tiny file
    // would cost a huge amount of time and memory.
    spec.cmap = {{3, 10, sfnt::cmap_format12({{0, 0xFFFFFFFFu, 1}})}};
    auto font = unicode_font(sfnt::build(spec));
    EXPECT_TRUE(font->IsFailed());
    EXPECT_EQ(font->GetLoadError(), "cmap subtable maps too many codes");

    // The last group ends at the largest code: no wrap-around.
    spec.cmap = {{3, 10, sfnt::cmap_format12({{0xFFFFFFF0u, 0xFFFFFFFFu, 1}})}};
    // Sixteen codes stay under the limit. A 32-bit counter compared with <= against 0xFFFFFFFF
    // would wrap to 0 and go on.
    EXPECT_FALSE(unicode_font(sfnt::build(spec))->IsFailed());

    // Each segment covers 65535 codes, which is legal alone; 40 of them add up to 2621400. The
    // limit has to count over all segments, not per segment.
    std::vector<sfnt::Segment> overlapping(40, sfnt::Segment{0, 0xFFFE, 0, {}});
    spec.cmap = {{3, 1, sfnt::cmap_format4(overlapping)}};
    EXPECT_TRUE(unicode_font(sfnt::build(spec))->IsFailed());
}

TEST(TrueTypeCorrupt, CountsAndOffsetsBeyondTheFile)
{
    // A subtable offset past the end of the file.
    sfnt::Spec spec;
    std::string cmap = sfnt::cmap_table(spec.cmap);
    // Byte 8 is the top byte of the first record's offset: 4 header bytes, then platform and
    // encoding. The offset 12 becomes 0x7F00000C.
    cmap[8] = '\x7F';
    spec.replace["cmap"] = cmap;
    EXPECT_TRUE(unicode_font(sfnt::build(spec))->IsFailed());

    // More long metrics than the file holds.
    sfnt::Spec metrics;
    std::string hhea = sfnt::hhea_table(metrics);
    // Bytes 34 and 35 hold the number of long metrics. 65535 of them at 4 bytes each would need
    // 262140 bytes.
    hhea[34] = '\xFF';
    hhea[35] = '\xFF';
    metrics.replace["hhea"] = hhea;
    EXPECT_EQ(unicode_font(sfnt::build(metrics))->GetLoadError(), "unexpected end of font file");

    // A glyph array whose declared length runs past the file is read as far as it goes.
    sfnt::Spec array;
    std::string sub = sfnt::cmap_format4({{0x41, 0x42, 0, {1, 2}}});
    // Bytes 2 and 3 are the subtable's length; they now claim 0xFFFE bytes. The ids that do exist
    // must still be read.
    sub[2] = '\xFF';
    sub[3] = '\xFE';
    array.cmap = {{3, 1, sub}};
    auto font = unicode_font(sfnt::build(array));
    ASSERT_FALSE(font->IsFailed()) << font->GetLoadError();
    EXPECT_EQ(glyph_of(*font, 'B'), 2);

    // A table whose place lies outside the file is not handed out.
    std::string bytes = sfnt::build(sfnt::Spec());
    font = unicode_font(bytes);
    ASSERT_FALSE(font->IsFailed());
    TTableLocation post;
    ASSERT_TRUE(font->FindTable("post", post));
    // Directory entry of "post": move its offset past the end and its length far out.
    const size_t entry = 12 + 16 * 6;  // tags in order: OS/2 cmap head hhea hmtx name post
    // "post" is the seventh tag, so its entry begins at 12 + 96 = 108. Within an entry the offset
    // is at byte 8 and the length at byte 12.
    ASSERT_EQ(bytes.substr(entry, 4), "post");
    std::string longer = bytes;
    longer[entry + 12] = '\x10';  // length 0x10000000 and more
    font = unicode_font(longer);
    ASSERT_FALSE(font->IsFailed());
    // The view is cut at the end of the file. "post" is the last table, so its real 32 bytes
    // remain.
    EXPECT_EQ(font->GetFontTable(sfnt_tag("post")).size(), bytes.size() - post.offset);
}

TEST(TrueTypeCorrupt, EveryTruncationFailsCleanly)
{
    const std::string whole = sfnt::build(sfnt::Spec());
    // A cut font may still load when the lost bytes are not needed, so both outcomes are allowed:
    // a font that gets through exercise, or a failure with a message.
    for (size_t length = 0; length < whole.size(); ++length) {
        auto font = unicode_font(whole.substr(0, length));
        if (!font->IsFailed())
            exercise(*font);
        else
            EXPECT_FALSE(font->GetLoadError().empty());
    }
    EXPECT_FALSE(unicode_font(whole)->IsFailed());
}

TEST(TrueTypeCorrupt, FlippedBytesNeverCrash)
{
    sfnt::Spec spec;
    spec.cmap = {{1, 0, sfnt::cmap_format6(0x41, {1, 2})},
                 {3, 0, sfnt::cmap_format4({{0xF041, 0xF042, 1 - 0xF041, {}}})},
                 {3, 1, sfnt::cmap_format4({{0x61, 0x63, 5, {2, 0, 3}}})},
                 {3, 10, sfnt::cmap_format12({{0x41, 0x5A, 1}, {0x1D11E, 0x1D11E, 2}})}};
    const std::string whole = sfnt::build(spec);
    // A fixed seed makes each run change the same bytes, so a failure can be repeated. The shift
    // drops the lowest bits, which repeat after short periods in such a generator.
    uint32_t state = 12345;
    const auto next = [&] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    int loaded = 0;
    for (int round = 0; round < 1200; ++round) {
        std::string bytes = whole;
        const int flips = 1 + static_cast<int>(next() % 4);
        for (int f = 0; f < flips; ++f)
            bytes[next() % bytes.size()] = static_cast<char>(next());
        for (const char* name : {"mem.ttf", "mem.ttc,0"}) {
            auto font = unicode_font(bytes, name, round % 2 ? "Identity-H" : "Identity-V");
            if (!font->IsFailed()) {
                ++loaded;
                exercise(*font);
            }
        }
        auto simple = simple_font(bytes, round % 3 ? "Cp1252" : "MacRoman");
        if (!simple->IsFailed())
            exercise(*simple);
    }
    // Guards the test itself: if nearly all changed fonts were refused, the measuring calls would
    // hardly be exercised.
    EXPECT_GT(loaded, 50);  // most flips hit bytes the reader does not take
}

TEST(TrueTypeCorrupt, TruncatedInstalledFontFailsCleanly)
{
    const std::string whole = read_file(kDejaVuSans);
    // read_file gives an empty string for a missing file; this stops the test before cuts are
    // taken from nothing.
    ASSERT_GT(whole.size(), 100000u);
    // Cut inside the directory, inside each table the reader takes, and in the glyphs.
    std::vector<size_t> cuts = {0, 3, 11, 12, 100, 300};
    auto probe = unicode_font(whole);
    for (const char* tag : {"OS/2", "cmap", "head", "hhea", "hmtx", "name", "post", "glyf"}) {
        TTableLocation t;
        ASSERT_TRUE(probe->FindTable(tag, t)) << tag;
        // Five cuts per table: none of it left, one byte, seven bytes, half, and all but the last
        // byte.
        for (uint32_t d : {0u, 1u, 7u, t.length / 2, t.length - 1})
            cuts.push_back(t.offset + d);
    }
    for (size_t cut : cuts) {
        auto font = unicode_font(whole.substr(0, cut));
        if (!font->IsFailed())
            exercise(*font);
    }
}

}  // namespace
