// The paragraph layout: runs of a gathered paragraph, shaping per style run,
// line breaking, visual order of mixed left-to-right and right-to-left text,
// and failures.
#include <gtest/gtest.h>

#include <unicode/uscript.h>

#include "fonts/fontinstance.h"
#include "formatting/paragraph.h"
#include "paragraph_test_support.h"

namespace {

struct Gathered {
    Gathered(TShapingTestDocument& document, std::initializer_list<const char16_t*> texts, int alignment = 0,
             int direction = 0)
        : fixture(document)
    {
        fixture.paragraph->paragraph.alignment = alignment;
        fixture.paragraph->paragraph.direction = direction;
        for (const char16_t* t : texts)
            fixture.Add(t);
        text = std::make_unique<TParagraphText>(fixture.paragraph);
        for (TPRTFOObj* child : fixture.paragraph->children)
            text->AppendText(static_cast<TPRTFOText*>(child));
    }

    std::unique_ptr<TParagraphLayout> Layout(int& status)
    {
        return std::make_unique<TParagraphLayout>(text->Text(), text->TextRuns(), text->ScriptRuns(), text->Settings(),
                                                  status);
    }

    TParagraphFixture fixture;
    std::unique_ptr<TParagraphText> text;
};

using Ranges = std::vector<std::pair<int, int>>;
using Texts = std::vector<std::string>;

Texts run_texts(const TLayoutLine& line)
{
    Texts texts;
    for (const TVisualRun& run : line.runs)
        texts.push_back(utf8(run.text));
    return texts;
}

// The [start, limit) ranges of the lines a width gives.
Ranges line_ranges(TParagraphLayout& layout, float width)
{
    Ranges ranges;
    while (const auto line = layout.NextLine(width))
        ranges.emplace_back(line->start, line->limit);
    return ranges;
}

float advance_sum(const TParagraphLayout& layout, int from, int to)
{
    float sum = 0;
    for (int g = from; g < to; ++g)
        sum += layout.Advances()[static_cast<size_t>(g)];
    return sum;
}

template <class R>
Ranges ranges_of(const TRunList<R>& runs)
{
    Ranges out;
    for (const auto& run : runs)
        out.emplace_back(run->start, run->limit);
    return out;
}

int glyph_of(TPRT_BaseFont* font, int code)
{
    int glyph = 0, width = 0;
    return font->FindGlyph(code, glyph, width) ? glyph : 0;
}

// Positions continue from run to run; the character indices of every run
// read in logical order rise (right-to-left runs from their last glyph).
void expect_well_formed(const TLayoutLine& line)
{
    float pen = 0;
    for (const TVisualRun& run : line.runs) {
        ASSERT_EQ(run.positions.size(), run.glyphs.size() + 1);
        ASSERT_EQ(run.charIndices.size(), run.glyphs.size());
        EXPECT_NEAR(run.penStart, pen, 1e-3);
        pen = run.positions.back().x;
        for (size_t i = 1; i < run.charIndices.size(); ++i) {
            if (run.rightToLeft)
                EXPECT_LE(run.charIndices[i], run.charIndices[i - 1]) << utf8(run.text);
            else
                EXPECT_GE(run.charIndices[i], run.charIndices[i - 1]) << utf8(run.text);
        }
        for (int32_t index : run.charIndices)
            EXPECT_LT(index, run.text.length());
    }
}

const char16_t* const kHebrewInLatin = u"abc \u05D0\u05D1\u05D2 def";
// Three equal Hebrew words of three letters.
const char16_t* const kThreeWords = u"\u05D0\u05D1\u05D2 \u05D0\u05D1\u05D2 \u05D0\u05D1\u05D2";

}  // namespace

class ParagraphLayoutTest : public DejaVuTest {
protected:
    TShapingTestDocument document;
};

TEST_F(ParagraphLayoutTest, OnlyComplexScriptsNeedTheParagraphLayout)
{
    const struct {
        const char16_t* text;
        bool complex;
    } cases[] = {{u"Plain Latin, digits 123 and (brackets)", false},
                 {u"\u0391\u03B2\u03B3 Greek and \u4E2D Han", false},
                 {kHebrewInLatin, true},
                 {u"\u0645\u0631\u062D\u0628\u0627", true},
                 {u"\u0928\u092E\u0938\u094D\u0924\u0947", true},
                 {u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35", true},
                 {u"", false}};
    for (const auto& c : cases) {
        Gathered g(document, {c.text});
        EXPECT_EQ(g.text->NeedsComplexLayout(), c.complex) << utf8(uwstring(c.text));
    }
    // Complex text in any of the gathered texts counts.
    Gathered two(document, {u"Latin ", u"\u05D0"});
    EXPECT_TRUE(two.text->NeedsComplexLayout());
    EXPECT_EQ(ranges_of(two.text->TextRuns()), (Ranges{{0, 6}, {6, 7}}));
}

TEST_F(ParagraphLayoutTest, HebrewInsideLatinGivesThreeLevelRunsAndVisualRunsInOrder)
{
    Gathered g(document, {kHebrewInLatin});
    int status = -1;
    auto layout = g.Layout(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ranges_of(layout->LevelRuns()), (Ranges{{0, 4}, {4, 7}, {7, 11}}));
    EXPECT_EQ(layout->LevelRuns()[1]->level, 1);
    EXPECT_EQ(ranges_of(g.text->ScriptRuns()), (Ranges{{0, 4}, {4, 8}, {8, 11}}));
    EXPECT_EQ(ranges_of(layout->StyleRuns()), (Ranges{{0, 4}, {4, 7}, {7, 8}, {8, 11}}));

    const auto line = layout->NextLine(0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(run_texts(*line), (Texts{"abc ", "\u05D0\u05D1\u05D2", " ", "def"}));
    const TVisualRun& hebrew = line->runs[1];
    EXPECT_TRUE(hebrew.rightToLeft);
    EXPECT_FALSE(line->runs[0].rightToLeft);
    // Glyphs reversed: gimel, bet, alef.
    EXPECT_EQ(hebrew.charIndices, (std::vector<int32_t>{2, 1, 0}));
    EXPECT_EQ(hebrew.glyphs,
              (std::vector<uint16_t>{static_cast<uint16_t>(glyph_of(dejavu, 0x05D2)),
                                     static_cast<uint16_t>(glyph_of(dejavu, 0x05D1)),
                                     static_cast<uint16_t>(glyph_of(dejavu, 0x05D0))}));
    // The bidirectional run is the Hebrew word alone: no context.
    EXPECT_TRUE(hebrew.textBefore.isEmpty());
    EXPECT_TRUE(hebrew.textAfter.isEmpty());
    // The space after the Hebrew word shares its left-to-right run with "def".
    EXPECT_EQ(utf8(line->runs[2].textAfter), "def");
    expect_well_formed(*line);
    EXPECT_NEAR(line->runs.back().positions.back().x, advance_sum(*layout, 0, layout->GlyphTotal()), 1e-3);
    EXPECT_EQ(layout->NextLine(0), nullptr);
}

TEST_F(ParagraphLayoutTest, RightToLeftParagraphOrdersItsRunsFromTheRight)
{
    // alef-bet-gimel, "abc", dalet-he-vav in a right-to-left paragraph: read
    // from the left, the last Hebrew word comes first.
    Gathered g(document, {u"\u05D0\u05D1\u05D2 abc \u05D3\u05D4\u05D5"}, 0, 1);
    int status = -1;
    auto layout = g.Layout(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ranges_of(layout->LevelRuns()), (Ranges{{0, 4}, {4, 7}, {7, 11}}));
    const auto line = layout->NextLine(0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(run_texts(*line), (Texts{"\u05D3\u05D4\u05D5", " ", "abc", "\u05D0\u05D1\u05D2 "}));
    EXPECT_EQ(utf8(line->runs[0].textAfter), "");
    EXPECT_EQ(utf8(line->runs[1].textAfter), "\u05D3\u05D4\u05D5");
    expect_well_formed(*line);
}

TEST_F(ParagraphLayoutTest, MixedParagraphBreaksIntoLinesEachInVisualOrder)
{
    // Right-to-left paragraph: "alef-bet-gimel abc dalet-he-vav zayin-het-tet".
    const char16_t* text = u"\u05D0\u05D1\u05D2 abc \u05D3\u05D4\u05D5 \u05D6\u05D7\u05D8";
    Gathered g(document, {text}, 0, 1);
    int status = -1;
    auto layout = g.Layout(status);
    ASSERT_EQ(status, 0);
    // Room for the first two words, the space and a bit of the third.
    const float width = advance_sum(*layout, 0, 9) + 0.5f;
    const auto first = layout->NextLine(width);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->start, 0);
    EXPECT_EQ(first->limit, 8);
    // The space that ends the line stands at the line's left end.
    EXPECT_EQ(run_texts(*first), (Texts{" ", "abc", "\u05D0\u05D1\u05D2 "}));
    expect_well_formed(*first);
    const auto second = layout->NextLine(width);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->start, 8);
    EXPECT_EQ(second->limit, 15);
    ASSERT_EQ(second->runs.size(), 1u);
    EXPECT_TRUE(second->runs[0].rightToLeft);
    EXPECT_EQ(second->runs[0].charIndices.front(), 6);
    EXPECT_EQ(second->runs[0].charIndices.back(), 0);
    expect_well_formed(*second);
    EXPECT_EQ(layout->NextLine(width), nullptr);
}

TEST_F(ParagraphLayoutTest, JustifiedParagraphShapesEachSpaceAlone)
{
    Gathered g(document, {u"\u05D0\u05D1 \u05D2\u05D3"}, 3);
    int status = -1;
    auto layout = g.Layout(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ranges_of(layout->JustifyRuns()), (Ranges{{0, 2}, {2, 3}, {3, 5}}));
    EXPECT_EQ(layout->JustifyRuns()[0]->kind, justifyWord);
    EXPECT_EQ(layout->JustifyRuns()[1]->kind, justifySpace);
    EXPECT_EQ(layout->JustifyRuns()[2]->kind, justifyWord);
    EXPECT_EQ(ranges_of(layout->StyleRuns()), (Ranges{{0, 2}, {2, 3}, {3, 5}}));

    Gathered plain(document, {u"\u05D0\u05D1 \u05D2\u05D3"});
    auto whole = plain.Layout(status);
    ASSERT_EQ(whole->JustifyRuns().size(), 1u);
    EXPECT_EQ(whole->JustifyRuns()[0]->kind, justifyWhole);
    EXPECT_EQ(ranges_of(whole->StyleRuns()), (Ranges{{0, 5}}));
}

TEST_F(ParagraphLayoutTest, FontRunsFollowTheFallbackFonts)
{
    TPRT_BaseFont* helvetica = font_registry().FindFont("Helvetica", 400, false);
    helvetica->AddFallbackFont(dejavu);
    TParagraphFixture fixture(document);
    TPRTFOText* t = fixture.Add(kHebrewInLatin);
    t->font.family = "Helvetica";
    t->font.size = 12;
    TPRTFOText* second = fixture.Add(u" \u05D3");
    TParagraphText text(fixture.paragraph);
    text.AppendText(t);
    text.AppendText(second);
    int status = -1;
    TParagraphLayout layout(text.Text(), text.TextRuns(), text.ScriptRuns(), text.Settings(), status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(ranges_of(layout.FontRuns()), (Ranges{{0, 4}, {4, 7}, {7, 11}, {11, 13}}));
    const auto& runs = layout.FontRuns();
    EXPECT_EQ(runs[0]->font->GetFont(), helvetica);
    EXPECT_EQ(runs[1]->font->GetFont(), dejavu);
    EXPECT_EQ(runs[2]->font->GetFont(), helvetica);
    EXPECT_EQ(runs[1]->font->GetSize(), 12.0f);
    // The second text is DejaVu Sans at 10 points throughout.
    EXPECT_EQ(runs[3]->font->GetFont(), dejavu);
    EXPECT_EQ(runs[3]->font->GetSize(), 10.0f);
    // Instances come from the registry's cache.
    EXPECT_EQ(runs[1]->font, font_registry().GetFontInstance(dejavu, 12.0f));

    // Paragraph metrics: the largest of the fonts.
    EXPECT_EQ(layout.GetAscent(), std::max(helvetica->GetMetric(1, 12), dejavu->GetMetric(1, 12)));
    EXPECT_EQ(layout.GetDescent(),
              std::max({-helvetica->GetMetric(3, 12), -dejavu->GetMetric(3, 12), -dejavu->GetMetric(3, 10)}));
    EXPECT_GT(layout.GetDescent(), 0);
    EXPECT_GE(layout.GetLeading(), 0);
}

TEST_F(ParagraphLayoutTest, LinesBreakAtWordsOrInsideWordsThatCannotFit)
{
    Gathered g(document, {kThreeWords});
    int status = -1;
    auto layout = g.Layout(status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(layout->GlyphTotal(), 11);
    const float word = advance_sum(*layout, 0, 3);
    const float space = advance_sum(*layout, 3, 4);
    const struct {
        float width;
        Ranges lines;
    } cases[] = {
        // No width: the whole text.
        {0.0f, {{0, 11}}},
        // A word crossing the width moves whole; the space stays before it.
        {word + space + word / 2, {{0, 4}, {4, 8}, {8, 11}}},
        // The space does not have to fit.
        {word + 0.01f, {{0, 4}, {4, 8}, {8, 11}}},
        {2 * word + space + 0.01f, {{0, 8}, {8, 11}}},
    };
    for (const auto& c : cases) {
        Gathered again(document, {kThreeWords});
        auto l = again.Layout(status);
        EXPECT_EQ(line_ranges(*l, c.width), c.lines) << c.width;
    }

    // One word longer than the line: cut at the first glyph that does not
    // fit; at least one glyph per line.
    Gathered longWord(document, {u"\u05D0\u05D0\u05D0\u05D0\u05D0\u05D0\u05D0"});
    auto l = longWord.Layout(status);
    const float threeAndAHalf = advance_sum(*l, 0, 3) + l->Advances()[3] / 2;
    EXPECT_EQ(line_ranges(*l, threeAndAHalf), (Ranges{{0, 3}, {3, 6}, {6, 7}}));
    Gathered narrow(document, {u"\u05D0\u05D1\u05D2"});
    l = narrow.Layout(status);
    EXPECT_EQ(line_ranges(*l, 0.01f), (Ranges{{0, 1}, {1, 2}, {2, 3}}));
}

TEST_F(ParagraphLayoutTest, IndentsNarrowTheLines)
{
    Gathered g(document, {kThreeWords});
    int status = -1;
    auto measure = g.Layout(status);
    const float word = advance_sum(*measure, 0, 3);
    const float space = advance_sum(*measure, 3, 4);
    const float width = 2 * word + space + 1.0f;
    const struct {
        int first, left, right, direction;
        Ranges lines;
    } cases[] = {
        {0, 0, 0, 0, {{0, 8}, {8, 11}}},
        // The first line loses its first indent, later lines the left one.
        {2000, 0, 0, 0, {{0, 4}, {4, 11}}},
        {0, 2000, 0, 0, {{0, 8}, {8, 11}}},
        // The end margin of a first line: the right indent, or the left
        // indent in right-to-left text.
        {0, 0, 2000, 0, {{0, 4}, {4, 8}, {8, 11}}},
        {0, 2000, 0, 1, {{0, 4}, {4, 8}, {8, 11}}},
    };
    for (const auto& c : cases) {
        Gathered again(document, {kThreeWords}, 0, c.direction);
        TPRTParagraphSettings settings = again.text->Settings();
        settings.firstIndent = c.first;
        settings.leftIndent = c.left;
        settings.rightIndent = c.right;
        TParagraphLayout layout(again.text->Text(), again.text->TextRuns(), again.text->ScriptRuns(), settings, status);
        EXPECT_EQ(line_ranges(layout, width), c.lines) << c.first << " " << c.left << " " << c.right;
    }
}

TEST_F(ParagraphLayoutTest, ArabicAndHebrewLinesAreTheShapedTextOfHbShape)
{
    SKIP_WITHOUT_HB_SHAPE();
    const struct {
        const char16_t* text;
        const char* script;
    } cases[] = {
        {u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645", "Arab"},
        // Lam-alef ligatures, shadda and fatha on one letter.
        {u"\u0644\u0627 \u0625\u0644\u0647 \u0627\u0644\u0644\u0651\u064E\u0647", "Arab"},
        // Points on the letters: shin dot, qamats, holam.
        {u"\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD \u05E2\u05D5\u05B9\u05DC\u05B8\u05DD", "Hebr"},
    };
    for (const auto& c : cases) {
        const uwstring text(c.text);
        SCOPED_TRACE(utf8(text));
        Gathered g(document, {c.text}, 0, 1);
        std::vector<THbGlyph> expected;
        ASSERT_TRUE(run_hb_shape(kDejaVuSansFile, text, "rtl", c.script, "en", expected));
        int status = -1;
        auto layout = g.Layout(status);
        ASSERT_EQ(status, 0);
        const auto line = layout->NextLine(0);
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->runs.size(), 1u);
        const TVisualRun& run = line->runs[0];
        ASSERT_EQ(run.GlyphCount(), static_cast<int32_t>(expected.size()));
        const double scale = 10.0 / 2048.0;
        int pen = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(run.glyphs[i], expected[i].glyph) << i;
            EXPECT_EQ(run.charIndices[i], expected[i].cluster) << i;
            EXPECT_NEAR(run.positions[i].x, (pen + expected[i].dx) * scale, 1e-3) << i;
            EXPECT_NEAR(run.positions[i].y, -expected[i].dy * scale, 1e-3) << i;
            pen += expected[i].ax;
        }
        EXPECT_NEAR(run.positions.back().x, pen * scale, 1e-3);
        expect_well_formed(*line);

        // Broken after the first word, each word is shaped as it was in the
        // whole text: the glyphs of the lines are the glyphs of the paragraph.
        Gathered two(document, {c.text}, 0, 1);
        auto broken = two.Layout(status);
        const int32_t space = text.indexOf(u' ');
        int firstWordGlyphs = 0;
        while (broken->CharIndices()[static_cast<size_t>(firstWordGlyphs)] <= space)
            ++firstWordGlyphs;
        const float width = advance_sum(*broken, 0, firstWordGlyphs) + 0.5f;
        std::vector<uint16_t> glyphs;
        std::vector<std::pair<int, int>> ranges;
        while (const auto l = broken->NextLine(width)) {
            ranges.emplace_back(l->start, l->limit);
            ASSERT_EQ(l->runs.size(), 1u);
            // Later lines come first in the whole text's visual order.
            glyphs.insert(glyphs.begin(), l->runs[0].glyphs.begin(), l->runs[0].glyphs.end());
            expect_well_formed(*l);
        }
        EXPECT_GE(ranges.size(), 2u);
        EXPECT_EQ(ranges.front().second, space + 1);
        EXPECT_EQ(glyphs, run.glyphs);
    }
}

TEST_F(ParagraphLayoutTest, HebrewMarksStayOnTheirBase)
{
    // Shin with shin dot and qamats, lamed, vav with holam, final mem: the
    // marks share the clusters of their bases.
    Gathered g(document, {u"\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD"});
    int status = -1;
    auto layout = g.Layout(status);
    ASSERT_EQ(status, 0);
    const auto line = layout->NextLine(0);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->runs.size(), 1u);
    expect_well_formed(*line);
    // Breaking between a base and its marks is impossible: at any width the
    // lines end on cluster starts.
    for (float width : {0.5f, 5.0f, 8.0f, 12.0f}) {
        Gathered again(document, {u"\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD"});
        auto l = again.Layout(status);
        for (const auto& range : line_ranges(*l, width))
            for (int boundary : {range.first, range.second})
                EXPECT_TRUE(boundary == 0 || boundary == 3 || boundary == 4 || boundary == 6 || boundary == 7)
                    << width << " " << boundary;
    }
}

TEST_F(ParagraphLayoutTest, LinesStopAtParagraphSeparatorsInsideTheText)
{
    Gathered g(document, {u"\u05D0\u05D1\n\u05D2\u05D3\u2029x"});
    int status = -1;
    auto layout = g.Layout(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(line_ranges(*layout, 0), (Ranges{{0, 3}, {3, 6}, {6, 7}}));
}

TEST_F(ParagraphLayoutTest, EmptyTextsAndBadRunsGiveNoLines)
{
    Gathered empty(document, {u"", u""});
    int status = -1;
    auto layout = empty.Layout(status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(layout->StyleRuns().empty());
    EXPECT_EQ(layout->NextLine(100), nullptr);
    EXPECT_EQ(layout->GetAscent(), 0);

    // An empty text between others adds an empty run that takes no part.
    Gathered middle(document, {u"\u05D0", u"", u"b"});
    layout = middle.Layout(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ranges_of(layout->StyleRuns()), (Ranges{{0, 1}, {1, 2}}));
    EXPECT_EQ(layout->StyleRuns()[1]->text, 2);

    // Runs that do not cover the text are refused.
    TRunList<TTextRun> textRuns;
    textRuns.push_back(std::make_unique<TTextRun>(0, 1, nullptr, TPRTFontRecord{}, nullptr));
    TRunList<TScriptRun> scriptRuns;
    scriptRuns.push_back(std::make_unique<TScriptRun>(0, 2, USCRIPT_HEBREW));
    TParagraphLayout bad(uwstring(u"\u05D0\u05D1"), textRuns, scriptRuns, TPRTParagraphSettings{}, status);
    EXPECT_EQ(status, kShapeBadArgument);
    EXPECT_EQ(bad.NextLine(0), nullptr);
}

TEST_F(ParagraphLayoutTest, RandomMixedTextsAreLaidOutWholeAtAnyWidth)
{
    // Letters of five scripts, marks, digits, brackets, spaces, bidi
    // controls, separators and lone surrogate halves, in random order.
    const char16_t pool[] = {u'a',      u'Z',      u'1',      u' ',      u' ',      u'(',      u')',      u'\u00AB',
                             u'\u05D0', u'\u05D1', u'\u05B8', u'\u05C1', u'\u0627', u'\u0644', u'\u0645', u'\u0651',
                             u'\u064E', u'\u0661', u'\u0928', u'\u094D', u'\u0E2A', u'\u0E31', u'\u202B', u'\u202E',
                             u'\u202C', u'\u200F', u'\u2029', u'\n',     u'\t',     u'\xD83D', u'\xDE00', u'\xDC00'};
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    for (int round = 0; round < 150; ++round) {
        std::u16string text;
        const uint32_t length = 1 + next(60);
        for (uint32_t i = 0; i < length; ++i)
            text += pool[next(sizeof pool / sizeof pool[0])];
        const int direction = static_cast<int>(next(2));
        const int alignment = next(3) == 0 ? 3 : 0;
        Gathered g(document, {text.c_str()}, alignment, direction);
        int status = -1;
        auto layout = g.Layout(status);
        ASSERT_EQ(status, 0) << round;
        const float width = static_cast<float>(next(80));
        int32_t at = 0;
        int guard = 0;
        while (const auto line = layout->NextLine(width)) {
            ASSERT_EQ(line->start, at) << round;
            ASSERT_GT(line->limit, line->start) << round;
            int32_t characters = 0;
            for (const TVisualRun& run : line->runs) {
                characters += run.text.length();
                ASSERT_EQ(run.positions.size(), run.glyphs.size() + 1);
                for (int32_t index : run.charIndices) {
                    EXPECT_GE(index, 0);
                    EXPECT_LT(index, run.text.length());
                }
            }
            EXPECT_EQ(characters, line->limit - line->start) << round;
            at = line->limit;
            ASSERT_LT(++guard, 1000);
        }
        EXPECT_EQ(at, static_cast<int32_t>(text.size())) << round;
    }
}

TEST_F(ParagraphLayoutTest, ManySeparatorsAndControlsCostALineEach)
{
    // Every line ends at a separator; a long stretch of controls inside a
    // word is walked once, not once per line.
    std::u16string separated;
    for (int i = 0; i < 20000; ++i)
        separated += i % 2 ? u"\n" : u"\u05D0";
    Gathered g(document, {separated.c_str()});
    int status = -1;
    auto layout = g.Layout(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(line_ranges(*layout, 50.0f).size(), 10000u);

    std::u16string controls(u"\u05D0");
    controls.append(40000, u'\u0001');
    controls += u"\u05D1\u05D2";
    Gathered h(document, {controls.c_str()});
    layout = h.Layout(status);
    ASSERT_EQ(status, 0);
    const Ranges lines = line_ranges(*layout, 0.01f);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().second, static_cast<int>(controls.size()));
}

TEST_F(ParagraphLayoutTest, ContextTextsAreTheCharactersNextToTheRun)
{
    // A long right-to-left run of Hebrew words around one Arabic word: the
    // Arabic piece carries the neighbouring characters as context, cut to
    // the limit and never inside a surrogate pair.
    std::u16string hebrew;
    for (int i = 0; i < 20; ++i)
        hebrew += u"\u05D0\u05D1\u05D2 ";
    const std::u16string text = hebrew + u"\u0645\u0631\u062D\u0628\u0627" + u"\U0001F600" + hebrew;
    Gathered g(document, {text.c_str()});
    int status = -1;
    auto layout = g.Layout(status);
    const auto line = layout->NextLine(0);
    ASSERT_NE(line, nullptr);
    const TVisualRun* arabic = nullptr;
    for (const TVisualRun& run : line->runs)
        if (run.text.charAt(0) == u'\u0645')
            arabic = &run;
    ASSERT_NE(arabic, nullptr);
    EXPECT_EQ(arabic->textBefore.length(), kMaxContextLength);
    EXPECT_EQ(uwstring(arabic->textBefore), uwstring(hebrew.c_str()).tempSubString(hebrew.size() - kMaxContextLength));
    // The emoji is Common and stays with the Arabic run; the context after
    // starts with the Hebrew.
    EXPECT_EQ(arabic->textAfter.length(), kMaxContextLength);
    EXPECT_EQ(arabic->textAfter.charAt(0), u'\u05D0');

    // A pair straddling the cut is kept whole.
    const std::u16string pairs = u"\u05D0" + std::u16string(30, u' ') + u"\U0001F600\u05D1";
    Gathered h(document, {(u"\u0645" + pairs).c_str()});
    layout = h.Layout(status);
    const auto l = layout->NextLine(0);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->runs.size(), 2u);
    const TVisualRun& first = l->runs[1];
    ASSERT_EQ(utf8(first.text), "\u0645");
    EXPECT_EQ(first.textAfter.length(), kMaxContextLength + 1);
    EXPECT_TRUE(U16_IS_TRAIL(first.textAfter.charAt(first.textAfter.length() - 1)));
}
