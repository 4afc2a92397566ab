// Script runs, language codes and the shaping of runs: glyphs, clusters and
// positions compared with hb-shape on the installed DejaVu Sans.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unicode/uscript.h>

#include "fonts/fontinstance.h"
#include "fonts/fontregistry.h"
#include "fonts/shaping.h"
#include "fonts/truetype.h"
#include "shaping_test_support.h"

namespace {

// A run covers the half-open range [start, end), counted in UTF-16 units, and script holds a
// UScriptCode value. In "abc " followed by Hebrew the first run is {0, 4}, so the next one has to
// start at 4.
struct ExpectedRun {
    int32_t start, end, script;
};

// Drains the iterator into a vector so that a test can compare counts first and then index. The
// iterator works on the string's own buffer, so text has to stay alive and unchanged during the
// loop. Empty text gives an empty vector, because next() fails at once.
std::vector<ExpectedRun> script_runs(const uwstring& text)
{
    std::vector<ExpectedRun> runs;
    ScriptRun it(text.getBuffer(), 0, text.length());
    while (it.next())
        runs.push_back({it.getScriptStart(), it.getScriptEnd(), it.getScriptCode()});
    return runs;
}

}  // namespace

TEST(ScriptRuns, SplitWhereTheScriptChanges)
{
    // Spaces, digits and punctuation have no script of their own and join a neighbouring run,
    // which is why "abc " ends at 4 and not at 3. Only text with nothing else in it, such as "123
    // !", comes back as USCRIPT_COMMON.
    const struct {
        const char16_t* text;
        std::vector<ExpectedRun> runs;
    } cases[] = {
        {u"abc \u05D0\u05D1\u05D2 def", {{0, 4, USCRIPT_LATIN}, {4, 8, USCRIPT_HEBREW}, {8, 11, USCRIPT_LATIN}}},
        // A closing bracket goes with the run of its opening partner.
        {u"abc (\u05D0\u05D1\u05D2) def", {{0, 5, USCRIPT_LATIN}, {5, 8, USCRIPT_HEBREW}, {8, 13, USCRIPT_LATIN}}},
        // An opening bracket before any script takes the script found after it.
        {u"(\u05D0\u05D1\u05D2) abc", {{0, 6, USCRIPT_HEBREW}, {6, 9, USCRIPT_LATIN}}},
        {u"\u0645\u0631\u062D\u0628\u0627 123 abc", {{0, 10, USCRIPT_ARABIC}, {10, 13, USCRIPT_LATIN}}},
        // A surrogate pair is one character of its own script.
        {u"ab\U00010330c", {{0, 2, USCRIPT_LATIN}, {2, 4, USCRIPT_GOTHIC}, {4, 5, USCRIPT_LATIN}}},
        {u"a\u0301b", {{0, 3, USCRIPT_LATIN}}},
        {u"123 !", {{0, 5, USCRIPT_COMMON}}},
        {u"", {}},
    };
    for (const auto& c : cases) {
        const auto runs = script_runs(uwstring(c.text));
        // Has to stop the test on a mismatch, since the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(runs.size(), c.runs.size()) << utf8(uwstring(c.text));
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].start, c.runs[i].start) << utf8(uwstring(c.text)) << " run " << i;
            EXPECT_EQ(runs[i].end, c.runs[i].end) << utf8(uwstring(c.text)) << " run " << i;
            EXPECT_EQ(runs[i].script, c.runs[i].script) << utf8(uwstring(c.text)) << " run " << i;
        }
    }
}

// Opens three times as many brackets as the stack has places, then closes with alternating
// characters: odd i gives the partner of '(', even i a closing quotation mark that was never
// opened. Which script the closers get is left open; the test asks only that the walk ends with
// sound runs.
TEST(ScriptRuns, ManyOpenBracketsStayWithinTheStack)
{
    uwstring text;
    for (int i = 0; i < 3 * ScriptRun::kStackSize; ++i)
        text.append(u'(');
    text.append(u"\u05D0\u05D1 abc ");
    for (int i = 0; i < 3 * ScriptRun::kStackSize; ++i)
        text.append(i % 2 ? u')' : u'\u201D');
    const auto runs = script_runs(text);
    ASSERT_FALSE(runs.empty());
    // The runs must tile the text: each starts where the last one ended, is not empty, and the
    // final one reaches the text's end.
    int32_t at = 0;
    for (const auto& run : runs) {
        EXPECT_EQ(run.start, at);
        EXPECT_GT(run.end, run.start);
        at = run.end;
    }
    EXPECT_EQ(at, text.length());
    // The opening brackets come before any script, so they take that of the Hebrew letters after
    // them, even those that found no room on the stack.
    EXPECT_EQ(runs.front().script, USCRIPT_HEBREW);
}

TEST(ScriptRuns, PairedCharactersAndComplexScripts)
{
    // In the pairs checked here the opening character has an even index and its closing partner
    // the next odd one: '(' is 0 and ')' is 1. A character outside the table gives -1.
    EXPECT_EQ(ScriptRun::PairIndex(0x28), 0);
    EXPECT_EQ(ScriptRun::PairIndex(0x29), 1);
    EXPECT_EQ(ScriptRun::PairIndex(0xBB), 9);
    EXPECT_EQ(ScriptRun::PairIndex(0x301B), 33);
    EXPECT_EQ(ScriptRun::PairIndex('a'), -1);

    // The numbers are UScriptCode values, for example 2 for Arabic, 19 for Hebrew and 25 for
    // Latin. The second list also holds -1 and 1000, which must give false like a simple script.
    for (int32_t script : {2, 4, 10, 15, 16, 19, 21, 26, 31, 35, 36, 38})
        EXPECT_TRUE(is_complex_script(script)) << script;
    for (int32_t script : {-1, 0, 1, 3, 25, 37, 157, 158, 1000})
        EXPECT_FALSE(is_complex_script(script)) << script;
}

TEST(LanguageMap, LanguageAndChineseCountryCodes)
{
    // For Chinese the country decides: TW and MO give 29, while CN, HK and no country give 28. An
    // unknown or empty language gives 0.
    const struct {
        const char* locale;
        int32_t code;
    } cases[] = {{"zh_TW", 29}, {"zh_CN", 28}, {"zh", 28},   {"zh_MO", 29}, {"zh_HK", 28}, {"de_DE", 38},
                 {"en_GB", 41}, {"he", 7},     {"ar_EG", 1}, {"xx", 0},     {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(language_map().LayoutLanguageCode(icu::Locale(c.locale)), c.code) << c.locale;
}

// ---------------------------------------------------------------------------
// Shaping against hb-shape

class ShapingInstalled : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DEJAVU();
        font = std::make_unique<TPRT_TTFFontUnicode>(kDejaVuSansFile, "Identity-H", true);
        ASSERT_FALSE(font->IsFailed());
        int status = 0;
        // At a size of one point per font unit the results are font units.
        instance = std::make_unique<TPRTFontInstance>(font.get(), 2048.0f, status);
        ASSERT_EQ(status, 0);
    }

    // Declared before the instance, which is built on this raw pointer. Members are destroyed in
    // reverse order, so the font outlives its instance.
    std::unique_ptr<TPRT_TTFFontUnicode> font;
    std::unique_ptr<TPRTFontInstance> instance;
};

TEST_F(ShapingInstalled, GlyphsClustersAndPositionsAreThoseOfHbShape)
{
    SKIP_WITHOUT_HB_SHAPE();
    const struct {
        const char16_t* text;
        bool rtl;
        int32_t script;
        const char* hbScript;
    } cases[] = {
        {u"\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD \u05E2\u05D5\u05B9\u05DC\u05B8\u05DD", true, USCRIPT_HEBREW,
         "Hebr"},
        {u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645", true, USCRIPT_ARABIC, "Arab"},
        // Lam-alef ligatures and a shadda with a fatha above.
        {u"\u0644\u0627 \u0625\u0644\u0647 \u0627\u0644\u0644\u0651\u064E\u0647", true, USCRIPT_ARABIC, "Arab"},
        {u"AVATAR office Wolf", false, USCRIPT_LATIN, "Latn"},
    };
    for (const auto& c : cases) {
        const uwstring text(c.text);
        std::vector<THbGlyph> expected;
        ASSERT_TRUE(run_hb_shape(kDejaVuSansFile, text, c.rtl ? "rtl" : "ltr", c.hbScript, "en", expected));
        TShapedGlyphs shaped;
        ASSERT_EQ(shape_text(text, 0, text.length(), instance.get(), c.script, icu::Locale("en"), c.rtl, shaped),
                  kShapeOk);
        ASSERT_EQ(shaped.Count(), static_cast<int32_t>(expected.size())) << utf8(text);
        // Sum of the advances so far. An offset shifts its own glyph but not the pen: with
        // advances 500, 0, 600 and dx 40 on the second glyph, the pens are 0, 500, 500, the second
        // position is 540 and the end is 1100.
        int pen = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            const THbGlyph& e = expected[i];
            SCOPED_TRACE(utf8(text) + " glyph " + std::to_string(i));
            EXPECT_EQ(shaped.glyphs[i], e.glyph);
            EXPECT_EQ(shaped.charIndices[i], e.cluster);
            // Exact comparison of floats works because the values are whole font units; at another
            // size it would need a tolerance.
            EXPECT_EQ(shaped.advances[i], static_cast<float>(e.ax));
            EXPECT_EQ(shaped.pens[i], static_cast<float>(pen));
            EXPECT_EQ(shaped.positions[i].x, static_cast<float>(pen + e.dx));
            // The sign flips because HarfBuzz offsets grow upwards and these positions downwards:
            // dy 100 becomes y -100.
            EXPECT_EQ(shaped.positions[i].y, static_cast<float>(-e.dy));
            pen += e.ax;
        }
        // Both lists have one entry more than there are glyphs: the pen after the last one.
        EXPECT_EQ(shaped.positions.back().x, static_cast<float>(pen));
        EXPECT_EQ(shaped.pens.back(), static_cast<float>(pen));
    }
}

TEST_F(ShapingInstalled, TheTextAroundARunShapesItAsInItsWord)
{
    SKIP_WITHOUT_HB_SHAPE();
    // "bil-alam" cut after its third letter: the piece joins on both sides.
    const uwstring word(u"\u0628\u0627\u0644\u0639\u0627\u0644\u0645");
    // The seven letters split into [0, 3), [3, 5) and [5, 7). hb-shape gets the outer parts as
    // context, while Shape below gets the whole word with start 3 and length 2.
    const uwstring before(word.tempSubString(0, 3)), piece(word.tempSubString(3, 2)), after(word.tempSubString(5));
    std::vector<THbGlyph> expected;
    ASSERT_TRUE(run_hb_shape(kDejaVuSansFile, piece, "rtl", "Arab", "en", expected, before, after));

    TShapedRun run;
    int status = 0;
    run.Shape(word, 3, 2, instance.get(), 1, status);
    EXPECT_EQ(status, 0);
    uwstring glyphs;
    TList<int> indices;
    TGlyphPositionList positions;
    run.GetGlyphs(glyphs, indices, positions);
    ASSERT_EQ(glyphs.length(), static_cast<int32_t>(expected.size()));
    for (int i = 0; i < glyphs.length(); ++i) {
        // Each UTF-16 unit of this string is a glyph number, not a character.
        EXPECT_EQ(glyphs.charAt(i), expected[static_cast<size_t>(i)].glyph) << i;
        // Character indices stay absolute.
        EXPECT_EQ(indices[i], 3 + expected[static_cast<size_t>(i)].cluster) << i;
    }
    // Positions are relative to the pen where the run starts.
    EXPECT_EQ(positions[0].x, static_cast<float>(expected[0].dx));
    EXPECT_EQ(positions[1].x, static_cast<float>(expected[0].ax + expected[1].dx));

    // Alone, the same two letters take their isolated and final forms.
    TShapedRun alone;
    alone.Shape(piece, 0, 2, instance.get(), 1, status);
    uwstring aloneGlyphs;
    alone.GetGlyphs(aloneGlyphs, indices, positions);
    // Different glyphs for the same two letters show that the surrounding text really reached the
    // shaper.
    EXPECT_NE(aloneGlyphs, glyphs);
}

TEST_F(ShapingInstalled, BadRangesAndMissingFontsAreRefused)
{
    const uwstring text(u"\u05D0\u05D1");
    TShapedGlyphs shaped;
    EXPECT_EQ(shape_text(text, 0, 2, nullptr, USCRIPT_HEBREW, icu::Locale("he"), true, shaped), kShapeBadArgument);
    // Start 1 and length 2 would end at 3, past the two characters of the text.
    EXPECT_EQ(shape_text(text, 1, 2, instance.get(), USCRIPT_HEBREW, icu::Locale("he"), true, shaped),
              kShapeBadArgument);
    EXPECT_EQ(shape_text(text, -1, 1, instance.get(), USCRIPT_HEBREW, icu::Locale("he"), true, shaped),
              kShapeBadArgument);
    // An empty range at the very end is still inside the text, so it succeeds with no glyphs. The
    // end position remains, which keeps positions.back() valid.
    EXPECT_EQ(shape_text(text, 2, 0, instance.get(), USCRIPT_HEBREW, icu::Locale("he"), true, shaped), kShapeOk);
    EXPECT_EQ(shaped.Count(), 0);
    ASSERT_EQ(shaped.positions.size(), 1u);

    const uwstring huge(kMaxShapedLength + 1, u'a');
    EXPECT_EQ(shape_text(huge, 0, huge.length(), instance.get(), USCRIPT_LATIN, icu::Locale("en"), false, shaped),
              kShapeTooLong);

    // The first failure stays in the status; the run then has no glyphs.
    TShapedRun run;
    int status = 0;
    run.Shape(text, 5, 1, instance.get(), 1, status);
    EXPECT_EQ(status, kShapeBadArgument);
    EXPECT_EQ(run.GetGlyphCount(), 0);
    run.Shape(text, 0, 2, nullptr, 1, status);
    EXPECT_EQ(status, kShapeBadArgument);
    // Filled beforehand to show that GetGlyphs replaces the content, even when the run has nothing
    // to give. Here the positions are empty too, without the end entry that TShapedGlyphs keeps.
    uwstring glyphs(u"old");
    TList<int> indices;
    TGlyphPositionList positions;
    run.GetGlyphs(glyphs, indices, positions);
    EXPECT_TRUE(glyphs.isEmpty());
    EXPECT_EQ(positions.Count(), 0);
}

TEST(Shaping, TextInAFontWithoutTablesBecomesGlyphZero)
{
    int status = 0;
    TPRTFontInstance helvetica(font_registry().FindFont("Helvetica", 400, false), 10.0f, status);
    TShapedGlyphs shaped;
    // Missing tables are no error: each character still gives one glyph, with number 0 and no
    // advance, so the end position stays at 0.
    EXPECT_EQ(shape_text(uwstring(u"ab"), 0, 2, &helvetica, USCRIPT_LATIN, icu::Locale("en"), false, shaped), kShapeOk);
    ASSERT_EQ(shaped.Count(), 2);
    EXPECT_EQ(shaped.glyphs[0], 0);
    EXPECT_EQ(shaped.glyphs[1], 0);
    EXPECT_EQ(shaped.positions.back().x, 0.0f);

    // An instance that has no font is refused just as a null instance is.
    TPRTFontInstance none(nullptr, 10.0f, status);
    EXPECT_EQ(shape_text(uwstring(u"ab"), 0, 2, &none, USCRIPT_LATIN, icu::Locale("en"), false, shaped),
              kShapeBadArgument);
}
