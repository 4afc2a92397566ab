// Drawing of areas through the renderer into a recording driver. Small
// cases check single rules with explicit lines; composed scenes are compared
// with reviewed golden files in golden/ (set OV_UPDATE_GOLDEN=1 to rewrite
// them after a deliberate change, then review the diff).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/recordingdriver.h"
#include "fo_test_support.h"
#include "formatting/area.h"
#include "formatting/document.h"
#include "formatting/foobj.h"
#include "formatting/renderer.h"
#include "formatting/xmltree.h"
#include "support/golden.h"

namespace {

using Lines = std::vector<std::string>;

// Only the root of an area tree gets a guard: areas made with a parent are left to that parent. A
// guard must not be copied, since each copy would release the same area again.
struct AreaGuard {
    TPRTArea* area;
    // Runs on each way out of a test, including the early return of a failed ASSERT, so a root
    // area is not leaked when a check stops the test.
    ~AreaGuard() { TPRTArea::Release(area); }
};

// Compares the recorded text with a golden file (or rewrites it).
void expect_golden(const std::string& name, const std::string& text)
{
    // The name is given without directory or extension: "table_rows" is compared with
    // layout/fo/golden/table_rows.txt. Two scenes must not share a name, because rewriting one
    // would replace the other's file.
    ovtest::ExpectGolden("layout/fo/golden/" + name + ".txt", text);
}

// Gives each test a fresh document with an empty recording. Guards are locals of the test body, so
// the areas are released while the document they were built with is still alive.
class AreaDraw : public ::testing::Test {
protected:
    // The pointer is borrowed. The document keeps ownership of the renderer, so nothing here may
    // delete it.
    AreaDraw() { renderer = document.renderer.get(); }

    // Reading also clears the recorder, so each call returns just what was drawn since the one
    // before. A test with several steps must take the lines after each step or they pile up in the
    // next check.
    Lines Take() { return document.Take(); }

    // A paragraph area at x with its size, as layout leaves it (y relative).
    TPRTParagraphArea* Paragraph(TPRTArea* parent, int x, int y, int width, int height)
    {
        // x is a page position even for a nested paragraph, while y counts from where the parent's
        // content starts and is added to the pen when drawing.
        auto* area = new TPRTParagraphArea(parent, &document);
        area->x = x;
        area->y = y;
        area->width = width;
        area->height = height;
        return area;
    }

    // A line holding one text (relative x 0) at y with its baseline.
    TPRTText* LineWithText(TPRTArea* paragraph, int y, const char16_t* text, int textWidth)
    {
        // With a height of 12000, a second line placed at y 12000 follows the first without a gap.
        // The line's own x is not set here; tests that need it set it through the text's parent.
        auto* line = new TPRTLineArea(paragraph, &document, true);
        line->y = y;
        line->height = 12000;
        line->baselineOffset = 9000;
        line->width = textWidth;
        auto* run = new TPRTText(line, &document);
        run->x = 0;  // texts are placed relative to their line
        run->text = uwstring(text);
        run->width = textWidth;
        run->font.family = "Helvetica";
        run->font.size = 10.0;
        // A bare "G" carries no level byte. As a line colour such a code draws as gray 0, so it
        // serves as a plain black default.
        run->font.color = "G";
        return run;
    }

    FakeDocument document;
    TPRTRenderer* renderer;
};

// ---------------------------------------------------------------------------
// Borders and line colours

TEST_F(AreaDraw, EqualBordersDrawOneRectangle)
{
    auto* area = new TPRTArea(nullptr, &document);
    AreaGuard guard{area};
    area->x = 10000;
    area->y = 20000;
    area->width = 30000;
    area->height = 40000;
    area->borderWidths.SetAll(1000);
    // The code is a letter followed by raw bytes: 0x10, 0x20 and 0x30 come out as 16, 32 and 48.
    // Since all four widths and all four colours agree, the border can be sent as a single
    // rectangle.
    area->borderColors.SetAll(std::string("R\x10\x20\x30", 4));
    area->DrawBorder(renderer);
    EXPECT_EQ(Take(),
              (Lines{"setstrokecolor 16 32 48", "drawrect 10000 20000 30000 40000 1000", "setstrokecolorgray 0"}));
}

TEST_F(AreaDraw, OneDifferentColourDrawsFourLines)
{
    auto* area = new TPRTArea(nullptr, &document);
    AreaGuard guard{area};
    area->width = 30000;
    area->height = 40000;
    area->borderWidths.SetAll(1000);
    // The explicit length of 2 matters: without it the string would end at the zero byte and the
    // level would be lost.
    area->borderColors.SetAll(std::string("G\x00", 2));
    // One side that differs is enough to give up the rectangle. The sides are then drawn left,
    // top, right, bottom, and each sets its own colour first; 0x80 shows up as 128.
    area->borderColors.bottom = std::string("G\x80", 2);
    // The position passed in replaces the area's own x and y. The left side therefore runs at x
    // 5000 from 6000 to 6000 + 40000 = 46000.
    area->DrawBorderAt(renderer, 5000, 6000);
    EXPECT_EQ(
        Take(),
        (Lines{"setstrokecolorgray 0", "drawline 5000 6000 5000 46000 1000", "setstrokecolorgray 0",
               "drawline 5000 6000 35000 6000 1000", "setstrokecolorgray 0", "drawline 35000 6000 35000 46000 1000",
               "setstrokecolorgray 128", "drawline 5000 46000 35000 46000 1000", "setstrokecolorgray 0"}));
}

TEST_F(AreaDraw, NoBorderStillResetsTheLineColour)
{
    auto* area = new TPRTArea(nullptr, &document);
    AreaGuard guard{area};
    area->DrawBorder(renderer);
    EXPECT_EQ(Take(), (Lines{"setstrokecolorgray 0"}));
    // One non-zero width draws one line and the three zero widths draw none. The area has no size,
    // so both ends of the line fall on 0 0.
    area->borderWidths = {0, 0, 2000, 0};
    area->DrawBorder(renderer);
    EXPECT_EQ(Take(), (Lines{"setstrokecolorgray 0", "drawline 0 0 0 0 2000", "setstrokecolorgray 0"}));
}

TEST_F(AreaDraw, LineColourCodes)
{
    // This area lives on the stack and has no guard; releasing it as well would end its life
    // twice.
    TPRTArea area(nullptr, &document);
    const struct {
        std::string code;
        // The odd rows fix the fallbacks: a red code with fewer than three bytes becomes 0 0 0 as
        // a whole, keeping none of its bytes, while an unknown letter or an empty code becomes
        // gray 0.
        const char* line;
    } cases[] = {{std::string("R\x01\x02\x03", 4), "setstrokecolor 1 2 3"},
                 {std::string("R\x01", 2), "setstrokecolor 0 0 0"},
                 {std::string("G\x40", 2), "setstrokecolorgray 64"},
                 {"G", "setstrokecolorgray 0"},
                 {std::string("K\x01\x02\x03\x04", 5), "setstrokecolorgray 0"},
                 {"", "setstrokecolorgray 0"}};
    for (const auto& c : cases) {
        // The outer object is reused across the cases, so each result must depend on the code
        // passed in and not on the colour set before.
        area.SetLineColorCode(renderer, c.code);
        EXPECT_EQ(Take(), (Lines{c.line})) << c.line;
    }
    // Without a renderer nothing happens.
    area.SetLineColorCode(nullptr, "G");
    area.DrawBorder(nullptr);
    area.DrawBackground(nullptr);
    area.DrawDebugFrame(nullptr);
    EXPECT_TRUE(Take().empty());
}

TEST_F(AreaDraw, DebugFramesByClass)
{
    // The two classes place their frames by different rules, which is why the line and its text
    // get y values of such different size.
    auto* line = new TPRTLineArea(nullptr, &document, true);
    AreaGuard guard{line};
    line->x = 1000;
    line->y = 2000;
    line->width = 3000;
    line->height = 4000;
    auto* text = new TPRTText(line, &document);
    text->x = 500;
    text->y = 50000;
    text->width = 700;
    text->height = 800;
    // The line adds the pen's y to its own: 200000 + 2000 = 202000. The pen's x of 100000 enters
    // neither frame.
    document.SetPen(100000, 200000);
    line->DrawDebugFrame(renderer);
    // A text's y is its baseline on the page, so the pen is not added and the frame starts one
    // height above: 50000 - 800 = 49200. Its x is relative to the line: 1000 + 500 = 1500.
    text->DrawDebugFrame(renderer);
    EXPECT_EQ(Take(),
              (Lines{"setdrawmode 1", "setstrokecolor 128 128 128", "drawrect 1000 202000 3000 4000 25",
                     "setstrokecolorgray 0", "setdrawmode 0", "setdrawmode 1", "setstrokecolor 128 128 128",
                     "drawrect 1500 49200 700 800 25", "setstrokecolorgray 0", "setdrawmode 0"}));
}

// ---------------------------------------------------------------------------
// Backgrounds

TEST_F(AreaDraw, GrayBackgroundIsFilledBeforeTheChildren)
{
    auto* paragraph = Paragraph(nullptr, 72000, 0, 100000, 20000);
    AreaGuard guard{paragraph};
    paragraph->backgroundColor = std::string("G\xC8", 2);
    LineWithText(paragraph, 0, u"Hi", 9000);
    // The pen supplies only the vertical start. The fill begins at y 50000 but at the paragraph's
    // own x of 72000, not at the pen's 0.
    document.SetPen(0, 50000);
    paragraph->Render(renderer);
    const Lines lines = Take();
    // Guards the indexing below. The lines after the third are left unchecked on purpose of scope:
    // this test is about order, with the text's first output coming after the fill.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "setfillcolorgray 200");
    EXPECT_EQ(lines[1], "fillrect 72000 50000 100000 20000");
    EXPECT_EQ(lines[2], "setvarcolor 0");
    // Drawing moves the pen down by the paragraph's height, 50000 + 20000, whatever the height of
    // its single line, and leaves the pen's x alone.
    EXPECT_EQ(document.PenY(), 70000);
    EXPECT_EQ(document.PenX(), 0);
}

TEST_F(AreaDraw, BackgroundImageWithSuppressAndHatch)
{
    auto* area = new TPRTArea(nullptr, &document);
    AreaGuard guard{area};
    area->x = 1000;
    area->y = 2000;
    area->width = 50000;
    area->height = 10000;
    area->backgroundColor = std::string("R\xFF\x00\x00", 4);
    area->EditExtras().backgroundImage = {"paper.jpg", "p", "de", "300"};
    // Suppression touches the image alone: the ignore switch is turned on just before the bitmap
    // and off right after it, so the colour fill and the hatch stay outside.
    area->EditExtras().backgroundSuppress = 1;
    // Here 500 is the line width and 4000 the spacing. Lines fall at y 2000, 6000 and 10000; the
    // next would be at 14000, below the area's bottom edge of 12000.
    area->SetFill({2, 0, 0, 500, 4000, std::string("G\x80", 2)});
    area->DrawBackground(renderer);
    EXPECT_EQ(Take(),
              (Lines{"setfillcolor 255 0 0", "fillrect 1000 2000 50000 10000", "setprintignore 1",
                     "drawbitmap 1000 2000 50000 10000 \"p\" \"de\" \"paper.jpg\" 2 0", "setprintignore 0",
                     "setstrokecolorgray 128", "drawline 1000 2000 51000 2000 500", "drawline 1000 6000 51000 6000 500",
                     "drawline 1000 10000 51000 10000 500"}));
    // An image the store does not know is not listed.
    EXPECT_TRUE(document.ImageList().empty());
}

TEST_F(AreaDraw, HatchWithoutSpacingOrColourDrawsNoLines)
{
    auto* area = new TPRTArea(nullptr, &document);
    AreaGuard guard{area};
    area->width = 50000;
    area->height = 10000;
    // A spacing of 0 could never step down the area. The colour is still sent, but no line follows
    // it.
    area->SetFill({2, 0, 0, 500, 0, std::string("G\x80", 2)});
    area->DrawBackground(renderer);
    EXPECT_EQ(Take(), (Lines{"setstrokecolorgray 128"}));
    area->EditExtras().fill.lineSpacing = 1000;
    // An empty colour switches the hatch off before even the colour is sent, although the spacing
    // is now usable. It stays off for the background checks that follow, so those see only the
    // fill.
    area->EditExtras().fill.lineColor.clear();
    area->DrawBackground(renderer);
    EXPECT_TRUE(Take().empty());
    // A short red code fills black; other codes fill nothing.
    area->backgroundColor = "R";
    area->DrawBackground(renderer);
    EXPECT_EQ(Take(), (Lines{"setfillcolor 0 0 0", "fillrect 0 0 50000 10000"}));
    // A background treats an unknown letter differently from a border: a border falls back to gray
    // 0, whereas here nothing is filled at all.
    area->backgroundColor = std::string("K\x01\x02\x03\x04", 5);
    area->DrawBackground(renderer);
    EXPECT_TRUE(Take().empty());
}

TEST_F(AreaDraw, HostileHatchSpacingIsBounded)
{
    auto* area = new TPRTArea(nullptr, &document);
    AreaGuard guard{area};
    // y plus height is far beyond what a 32-bit int holds, so computing the bottom edge in int
    // would overflow. With a spacing of 1, an unbounded loop would also have about two thousand
    // million lines to draw.
    area->y = 2147480000;
    area->width = 1000;
    area->height = 2147483647;
    area->SetFill({2, 0, 0, 1, 1, "G"});
    area->DrawBackground(renderer);
    const size_t lines = Take().size();
    // One recorded line would be just the colour, so more than one proves that the hatch still
    // draws something instead of being dropped.
    EXPECT_GT(lines, 1u);
    // Allows for the colour line plus at most 100000 hatch lines.
    EXPECT_LE(lines, 100001u);
}

// ---------------------------------------------------------------------------
// Texts

TEST_F(AreaDraw, TextSetsFontColourAndDrawsAtParentX)
{
    auto* paragraph = Paragraph(nullptr, 0, 0, 100000, 12000);
    AreaGuard guard{paragraph};
    TPRTText* text = LineWithText(paragraph, 0, u"Grüße", 25000);
    // The text's x counts from its line, giving 72000 + 3000 = 75000, while its y is taken as the
    // page position unchanged.
    text->parent->x = 72000;
    text->x = 3000;
    text->y = 150000;
    text->font.weight = 700;
    text->font.color = std::string("R\x00\x80\x00", 4);
    text->font.variableText = 1;
    text->Render(renderer);
    const Lines lines = Take();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "setvarcolor 1");
    // rfind with start 0 equals 0 only if the line begins with the given text. The rest of the
    // font line is left open, and the line itself is printed on failure.
    EXPECT_EQ(lines[1].rfind("setfont \"Helvetica\" 700 0 10 ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "setfontcolor 0 128 0");
    EXPECT_EQ(lines[3], "drawtext 75000 150000 \"Grüße\"");
}

TEST_F(AreaDraw, SingleSpaceSendsOnlyTheVariableBracketAndItsUnderline)
{
    auto* paragraph = Paragraph(nullptr, 0, 0, 100000, 12000);
    AreaGuard guard{paragraph};
    TPRTText* text = LineWithText(paragraph, 0, u" ", 2500);
    text->y = 1000;
    // A lone space has nothing visible to draw, so neither font nor font colour nor text is sent.
    text->Render(renderer);
    EXPECT_EQ(Take(), (Lines{"setvarcolor 0"}));
    // The underline does not depend on the text being drawn: the same space now yields a line but
    // still no font.
    text->font.underline = 1;
    text->underlineLength = 2500;
    text->font.size = 10.5;
    text->Render(renderer);
    // 10.5 points: 1050 below the baseline, width 525.
    EXPECT_EQ(Take(), (Lines{"setvarcolor 0", "drawline 0 2050 2500 2050 525"}));
}

TEST_F(AreaDraw, UnderlineStopsBeforeTrailingSpaces)
{
    // A 30000 wide run ending in two 2500 spaces, last on its line: the line
    // building leaves an underline length of 25000.
    auto* paragraph = Paragraph(nullptr, 0, 0, 100000, 12000);
    AreaGuard guard{paragraph};
    TPRTText* text = LineWithText(paragraph, 0, u"Sum  ", 30000);
    text->font.underline = 1;
    text->underlineLength = 25000;
    // The underline lies 1000 below this baseline for a size of 10, hence y 10000, with a width of
    // 500. Its end comes from the underline length, 25000, and not from the text width of 30000.
    text->y = 9000;
    text->Render(renderer);
    const Lines lines = Take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "drawline 0 10000 25000 10000 500");
}

TEST_F(AreaDraw, ShapedTexts)
{
    auto* paragraph = Paragraph(nullptr, 0, 0, 100000, 12000);
    AreaGuard guard{paragraph};
    TPRTText* text = LineWithText(paragraph, 0, u"\u05E9\u05DC\u05D5\u05DD", 20000);
    // One shaped text is drawn twice, and only the driver's ability changes in between. Shaping
    // data must therefore survive a draw, and the choice of output must be made at each draw.
    text->shaped = 1;
    text->rightToLeft = 1;
    TPRTShapedRun& shaping = text->EditShaping();
    // The neighbouring characters are context only: they are announced to the driver separately
    // and do not appear in the drawn text.
    shaping.textBefore = uwstring(u"a");
    shaping.textAfter = uwstring(u"b");
    shaping.glyphs = uwstring(u"\x0010\x0011");
    // Two glyphs stand for four characters, so the indices 0 and 2 tell where in the text each
    // glyph begins. The glyph string, indices and positions have two entries each and must stay in
    // step.
    shaping.charIndices.Add(0);
    shaping.charIndices.Add(2);
    shaping.positions.Add(TGlyphPosition{0.0f, 0.0f});
    shaping.positions.Add(TGlyphPosition{5.5f, 0.0f});
    text->y = 9000;

    // A driver that places glyphs gets glyph text.
    document.recorder->SetSupportsGlyphPositions(true);
    text->Render(renderer);
    Lines lines = Take();
    EXPECT_EQ(lines.back().rfind("drawglyphtext 0 9000 ", 0), 0u) << lines.back();

    // Otherwise the contexts, then shaped text.
    document.recorder->SetSupportsGlyphPositions(false);
    text->Render(renderer);
    lines = Take();
    // The checks count from the end because only the order of the last three lines matters: both
    // contexts have to reach the driver before the text they apply to.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "setcontexttext 0 \"a\"");
    EXPECT_EQ(lines[lines.size() - 2], "setcontexttext 1 \"b\"");
    EXPECT_EQ(lines.back(), "drawcomplextext 0 9000 1 \"\u05E9\u05DC\u05D5\u05DD\"");
}

TEST_F(AreaDraw, PageFunctionTextIsRightAligned)
{
    auto* total = new TPRTPageFuncText(nullptr, &document);
    AreaGuard guard{total};
    total->text = uwstring(u"12");
    total->font.family = "Helvetica";
    total->font.size = 10.0;
    total->x = 50000;
    total->y = 80000;
    total->width = 20000;
    total->Render(renderer);
    // Measured with the renderer that has just drawn the text, so the expected position follows
    // the recording driver's metrics instead of a fixed number.
    const int textWidth = renderer->TextWidth(total->text);
    // With a width of 0 the text would start at the right edge, 70000, and the check below could
    // no longer show that the width was subtracted.
    ASSERT_GT(textWidth, 0);
    const Lines lines = Take();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].rfind("setfont \"Helvetica\" 400 0 10 ", 0), 0u);
    EXPECT_EQ(lines[1], "setfontcolorgray 0");
    EXPECT_EQ(lines[2], "setvarcolor 1");
    // The right edge is 50000 + 20000 = 70000, and the text starts its own width to the left of
    // it. The variable bracket closes again after the text.
    EXPECT_EQ(lines[3], "drawtext " + std::to_string(70000 - textWidth) + " 80000 \"12\"");
    EXPECT_EQ(lines[4], "setvarcolor 0");
}

TEST_F(AreaDraw, DelayedTextLeavesAPageTotalOnTheCurrentPage)
{
    auto* page = new TPRTPageArea(&document);
    AreaGuard pageGuard{page};
    auto* line = new TPRTLineArea(nullptr, &document, true);
    AreaGuard guard{line};
    line->x = 72000;
    // Draws nothing itself. Rendering it leaves a separate page function text with the current
    // page, to be drawn once the total is known.
    auto* delayed = new TPRTDelayedText(line, &document);
    delayed->x = 4000;
    delayed->y = 90000;
    delayed->width = 12000;
    delayed->font.family = "Times";

    delayed->Render(renderer);  // no current page: nothing
    // The same text may be rendered again: the call without a page left no trace, so exactly one
    // total is found below.
    document.currentPage = page;
    delayed->Render(renderer);
    EXPECT_TRUE(Take().empty());
    ASSERT_EQ(page->pageTotalTexts.size(), 1u);
    auto* total = dynamic_cast<TPRTPageFuncText*>(page->pageTotalTexts[0]);
    ASSERT_NE(total, nullptr);
    // The total stands alone without the line, so its x must already include the line's: 72000 +
    // 4000 = 76000. The font is carried over for the same reason.
    EXPECT_EQ(total->parent, nullptr);
    EXPECT_EQ(total->x, 76000);
    EXPECT_EQ(total->y, 90000);
    EXPECT_EQ(total->width, 12000);
    EXPECT_EQ(total->font.family, "Times");
    // The page holds the single reference, so releasing the page also ends the total; the test
    // must not release it.
    EXPECT_EQ(total->refCount, 1);
}

// ---------------------------------------------------------------------------
// Paragraphs

TEST_F(AreaDraw, SuppressedParagraphDrawsNothingAndKeepsThePen)
{
    // Both values suppress the paragraph. A drawn paragraph would move the pen down by 20000; a
    // suppressed one takes up no room, and its background is skipped along with its text.
    for (const int renderType : {1, 2}) {
        auto* paragraph = Paragraph(nullptr, 0, 0, 100000, 20000);
        AreaGuard guard{paragraph};
        paragraph->backgroundColor = "G";
        paragraph->paragraph.renderType = renderType;
        LineWithText(paragraph, 0, u"hidden", 9000);
        document.SetPen(1000, 2000);
        paragraph->Render(renderer);
        EXPECT_TRUE(Take().empty());
        EXPECT_EQ(document.PenX(), 1000);
        EXPECT_EQ(document.PenY(), 2000);
    }
}

TEST_F(AreaDraw, FillMarkCoversTheSpaceBelowTheContent)
{
    // 20000 high with 8000 of content: an X over the lower 12000 between the insets.
    auto* paragraph = Paragraph(nullptr, 72000, 0, 100000, 20000);
    AreaGuard guard{paragraph};
    // The insets narrow the mark on the left to 72000 + 2000 = 74000 and on the right to 172000 -
    // 3000 = 169000.
    paragraph->insets = {2000, 0, 3000, 0};
    paragraph->EditExtras().fill.verticalPattern = 9;
    auto* line = new TPRTLineArea(paragraph, &document, true);
    line->height = 8000;
    line->baselineOffset = 6000;
    // Checked first because the mark starts where the content ends: 100000 + 8000 = 108000, down
    // to the paragraph's bottom at 120000.
    ASSERT_EQ(paragraph->ContentHeight(), 8000);
    document.SetPen(72000, 100000);
    paragraph->Render(renderer);
    // The border step (nothing to draw) resets the line colour first.
    EXPECT_EQ(Take(),
              (Lines{"setstrokecolorgray 0", "setstrokecolorgray 0", "drawline 74000 108000 169000 120000 1000",
                     "drawline 74000 120000 169000 108000 1000"}));
    EXPECT_EQ(document.PenY(), 120000);
}

TEST_F(AreaDraw, ParagraphWithoutRendererRegistersItsField)
{
    auto* paragraph = Paragraph(nullptr, 1000, 2000, 3000, 4000);
    AreaGuard guard{paragraph};
    paragraph->EditExtras().fieldName = "total";
    // A null renderer still records the box under the field name, so positions can be looked up
    // without any drawing.
    paragraph->Render(nullptr);
    const TPRTLayoutInfo* info = document.LayoutInfo("total");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->left, 1000);
    EXPECT_EQ(info->top, 2000);
    EXPECT_EQ(info->width, 3000);
    EXPECT_EQ(info->height, 4000);
}

TEST_F(AreaDraw, FieldAreaRecordsWhereItWasDrawn)
{
    // Declared before the guard so that it outlives the field area, which points to it.
    TXMLFieldNode node(&document, nullptr, "FIELD");
    auto* field = new TPRTFieldArea(nullptr, &document, &node);
    AreaGuard guard{field};
    field->x = 72000;
    field->y = 3000;
    field->width = 100000;
    field->height = 14000;
    field->EditExtras().objectName = "never";  // fields place no external object
    document.pageNumber = 2;
    document.SetPen(0, 100000);
    field->Render(renderer);
    // Rendering overwrites the relative y with the page position, 100000 + 3000. The area can
    // therefore not simply be rendered again from the same starting values.
    EXPECT_EQ(field->y, 103000);
    bool found = false;
    // The node receives the position as text, taken after the pen was added, together with the
    // document's current page number.
    EXPECT_EQ(node.GetAttribute("FIELD_TOP", found), "103000");
    EXPECT_EQ(node.GetAttribute("FIELD_PAGENUM", found), "2");
    EXPECT_EQ(Take(), (Lines{"setstrokecolorgray 0"}));
    // The pen ends below the field: 103000 + 14000, so the field's own offset counts as well as
    // its height.
    EXPECT_EQ(document.PenY(), 117000);
}

// ---------------------------------------------------------------------------
// Other leaves

TEST_F(AreaDraw, ImageDrawsAtThePenWithItsBorder)
{
    auto* image = new TPRTImageArea(nullptr, &document);
    AreaGuard guard{image};
    image->x = 72000;
    image->y = 5000;
    image->width = 40000;
    image->height = 30000;
    image->partition = "system";
    image->imageName = "logo.png";
    image->compression = 2;
    image->quality = 60;
    image->borderWidths.SetAll(500);
    document.SetPen(0, 100000);
    // The picture and its border share one box at y 100000 + 5000 = 105000. The bitmap goes first
    // so that the border lies on top of it.
    image->Render(renderer);
    EXPECT_EQ(Take(),
              (Lines{"drawbitmap 72000 105000 40000 30000 \"system\" \"\" \"logo.png\" 2 60", "setstrokecolorgray 0",
                     "drawrect 72000 105000 40000 30000 500", "setstrokecolorgray 0"}));
}

TEST_F(AreaDraw, PageControlFormatAndQueue)
{
    auto* control = new TPRTPageControl(nullptr, &document);
    AreaGuard controlGuard{control};
    // Empty bin names send no property, so a control without settings leaves the driver's state
    // alone.
    control->Render(renderer);
    EXPECT_TRUE(Take().empty());
    control->paperBin = "PAPERBIN2";
    control->nextPaperBin = "PAPERBIN3";
    control->Render(renderer);
    EXPECT_EQ(Take(), (Lines{"setproperty \"paperbin\" \"PAPERBIN2\"", "setproperty \"nextpaperbin\" \"PAPERBIN3\""}));

    auto* format = new TPRTPageFormatArea(nullptr, &document);
    AreaGuard formatGuard{format};
    format->height = 500000;
    format->Render(renderer);
    EXPECT_EQ(Take(), (Lines{"setcropheight 500000"}));

    auto* page = new TPRTPageArea(&document);
    AreaGuard pageGuard{page};
    document.currentPage = page;
    auto* queueArea = new TPRTQueueArea(nullptr, &document, "");
    AreaGuard queueGuard{queueArea};
    // The cast gives the null a pointer type, which selects the constructor taking a parent
    // object.
    auto* queue = new TPRTFOQueue(static_cast<TPRTFOObj*>(nullptr), "header-page");
    queueArea->SetQueue(queue, "header-page");
    queueArea->Render(renderer);
    ASSERT_EQ(page->queueObjects.size(), 1u);
    EXPECT_EQ(page->queueObjects[0], queue);
    // One reference belongs to the queue area and one to the page. The test has none of its own
    // and so releases only the two areas.
    EXPECT_EQ(queue->refCount, 2);
}

TEST_F(AreaDraw, PageFormatObjectDrawsTheDocumentsPageFormatArea)
{
    auto* area = new TPRTPageFormatArea(nullptr, &document);
    AreaGuard guard{area};
    TPRTFOPageFormat format(nullptr);
    format.document = &document;
    format.width = 300000;
    format.height = 400000;
    // A document without a page format area is not an error: the call still returns 0 and draws
    // nothing.
    EXPECT_EQ(format.Layout(nullptr), 0);  // the document has no such area yet
    EXPECT_TRUE(Take().empty());
    document.pageFormatArea = area;
    // This time the object copies its size into the document's area and draws it at once, so the
    // crop height is the object's 400000 and not a value set on the area.
    EXPECT_EQ(format.Layout(nullptr), 0);
    EXPECT_EQ(area->width, 300000);
    EXPECT_EQ(Take(), (Lines{"setcropheight 400000"}));
}

TEST_F(AreaDraw, VerticalSpaceModes)
{
    auto* parent = new TPRTGroupArea(nullptr, &document);
    AreaGuard guard{parent};
    parent->y = 30000;
    const struct {
        int mode;
        int top;
        int bottom;
    } cases[] = {{0, 100000, 110000}, {1, 30000, 40000}, {2, 0, 10000}, {7, 100000, 110000}};
    for (const auto& c : cases) {
        // Made anew for each mode because drawing changes both y and height. The spaces belong to
        // the parent, so its guard covers them all.
        auto* space = new TPRTVertSpace(parent, &document);
        space->x = 72000;
        space->height = 10000;
        space->positionMode = c.mode;
        document.SetPen(0, 100000);
        space->Render(renderer);
        EXPECT_EQ(document.PenY(), c.bottom) << c.mode;
        EXPECT_EQ(space->y, 100000);
        // The height becomes the distance the pen moved and can be negative: mode 1 goes from
        // 100000 to 40000, giving -60000.
        EXPECT_EQ(space->height, c.bottom - 100000) << c.mode;
        const std::string top = std::to_string(c.top), bottom = std::to_string(c.bottom);
        // The debug mark stands 5000 left of the space, at 67000, with end ticks reaching 2000 to
        // each side.
        EXPECT_EQ(
            Take(),
            (Lines{"setdrawmode 1", "setstrokecolorgray 0", "drawline 67000 " + top + " 67000 " + bottom + " 100",
                   "drawline 65000 " + top + " 69000 " + top + " 100",
                   "drawline 65000 " + bottom + " 69000 " + bottom + " 100", "setstrokecolorgray 0", "setdrawmode 0"}))
            << c.mode;
    }
}

TEST_F(AreaDraw, SvgPictureIsClippedPlacedAndBordered)
{
    FakePictureFactory factory;
    auto* area = new TPRTSVGArea(nullptr, &document);
    AreaGuard guard{area};
    auto picture = std::make_shared<FakePicture>();
    area->picture = picture;
    area->x = 72000;
    area->y = 4000;
    area->width = 100000;
    area->height = 50000;
    area->borderWidths.SetAll(250);
    // Variable text is on beforehand so that the test can see it switched off for the picture and
    // found on again afterwards.
    document.variableText = true;
    document.SetPen(0, 96000);
    area->Render(renderer);
    EXPECT_EQ(Take(),
              (Lines{"setvarcolor 0", "cliprect 72000 100000 100000 50000", "resetclip", "setstrokecolorgray 0",
                     "drawrect 72000 100000 100000 50000 250", "setstrokecolorgray 0"}));
    EXPECT_EQ(picture->renders, 1);
    // The transform is in points while areas count in thousandths: 72000 becomes 72.0, and 96000 +
    // 4000 becomes 100.0.
    EXPECT_EQ(picture->lastTransform.e, 72.0);
    EXPECT_EQ(picture->lastTransform.f, 100.0);
    EXPECT_TRUE(document.variableText);
    // Unlike a paragraph, the picture leaves the pen where it was.
    EXPECT_EQ(document.PenY(), 96000);
}

// ---------------------------------------------------------------------------
// Composed scenes (golden files)

TEST_F(AreaDraw, GoldenGroupOfParagraphs)
{
    // A group of a bordered, truncated paragraph with two lines and a second
    // paragraph with an external object, drawn from pen y 100000.
    auto* group = new TPRTGroupArea(nullptr, &document);
    AreaGuard guard{group};
    group->x = 72000;
    group->width = 200000;
    group->height = 50000;
    group->backgroundColor = std::string("R\xF0\xF0\xF0", 4);
    group->borderWidths.SetAll(500);

    auto* first = Paragraph(group, 72000, 0, 200000, 30000);
    first->paragraph.wrapOption = 1;
    first->borderWidths = {1000, 0, 0, 1000};
    first->borderColors.SetAll(std::string("R\x00\x00\xFF", 4));
    LineWithText(first, 0, u"First line", 40000);
    TPRTText* second = LineWithText(first, 12000, u"Second line", 45000);
    second->font.underline = 1;
    second->underlineLength = 45000;
    second->font.color = std::string("R\xCC\x00\x00", 4);

    auto* other = Paragraph(group, 72000, 30000, 200000, 20000);
    other->EditExtras().objectName = "room:1";
    other->backgroundColor = std::string("G\xE0", 2);
    LineWithText(other, 0, u"Third", 20000);

    document.SetPen(72000, 100000);
    group->Render(renderer);
    // The group moves the pen by its own height of 50000, which equals its two paragraphs, 30000
    // and 20000. They must not push it down a second time.
    EXPECT_EQ(document.PenY(), 150000);
    EXPECT_EQ(document.PenX(), 72000);
    expect_golden("group_paragraphs", document.recorder->Text());
}

TEST_F(AreaDraw, GoldenRotatedAreaThenUnrotated)
{
    // An AREA turned by 90 degrees about its top left corner holding a
    // bordered paragraph; the next AREA draws unrotated.
    auto* box = new TPRTAreaArea(nullptr, &document);
    AreaGuard guard{box};
    box->x = 100000;
    box->y = 200000;
    box->width = 150000;
    box->height = 40000;
    // The plain area is drawn after this one, so a rotation left switched on would show in its
    // lines in the golden file.
    box->paragraph.orientation = 90;
    box->backgroundColor = std::string("G\xF0", 2);
    box->borderWidths.SetAll(1000);
    auto* inside = Paragraph(box, 100000, 0, 150000, 20000);
    inside->borderWidths = {0, 0, 0, 500};
    LineWithText(inside, 0, u"Turned", 30000);

    auto* plain = new TPRTAreaArea(nullptr, &document);
    AreaGuard plainGuard{plain};
    plain->x = 300000;
    plain->y = 200000;
    plain->width = 50000;
    plain->height = 10000;
    plain->borderWidths.SetAll(1000);
    plain->EditExtras().fieldName = "plainbox";

    box->Render(renderer);
    plain->Render(renderer);
    EXPECT_EQ(renderer->RotationDegrees(), 0);
    ASSERT_NE(document.LayoutInfo("plainbox"), nullptr);
    expect_golden("rotated_area", document.recorder->Text());
}

TEST_F(AreaDraw, GoldenTableRowAndInlineTable)
{
    // A row of three cells (backgrounds, content, borders) at pen y 50000,
    // then an inline table of one row inside a paragraph.
    auto* row = new TPRTTableRowArea(nullptr, &document);
    AreaGuard guard{row};
    row->x = 72000;
    row->width = 300000;
    row->height = 20000;
    row->backgroundColor = std::string("G\xF8", 2);
    const int widths[] = {100000, 120000, 80000};
    // Cell positions are page positions: 72000, 172000 and 292000. The widths add up to 300000, so
    // the last cell ends at the row's right edge, 372000.
    int cellX = 72000;
    for (int i = 0; i < 3; ++i) {
        auto* cell = new TPRTTableCellArea(row, &document);
        cell->x = cellX;
        cell->width = widths[i];
        cell->height = 20000;
        cell->borderWidths.SetAll(500);
        if (i == 1)
            cell->backgroundColor = std::string("R\xFF\xFF\x00", 4);
        // Content is set in by 2000 on each side, so the first cell of 100000 holds a paragraph
        // 96000 wide.
        auto* content = Paragraph(cell, cellX + 2000, 0, widths[i] - 4000, 12000);
        LineWithText(content, 0, i == 0 ? u"Name" : (i == 1 ? u"Table" : u"Seat"), 20000);
        cellX += widths[i];
    }
    document.SetPen(72000, 50000);
    row->Render(renderer);
    EXPECT_EQ(document.PenY(), 70000);

    auto* paragraph = Paragraph(nullptr, 72000, 0, 300000, 30000);
    AreaGuard paragraphGuard{paragraph};
    auto* table = new TPRTInlineTableArea(paragraph, &document);
    table->y = 4000;
    table->width = 200000;
    table->height = 20000;
    auto* inlineRow = new TPRTInlineTableRowArea(table, &document);
    inlineRow->x = 72000;
    inlineRow->y = 0;
    inlineRow->height = 20000;
    auto* inlineCell = new TPRTInlineTableCellArea(inlineRow, &document);
    // Given as 0 within its row, unlike the cells above, which carry page positions.
    inlineCell->x = 0;
    inlineCell->width = 200000;
    inlineCell->height = 20000;
    inlineCell->backgroundColor = std::string("G\xC0", 2);
    inlineCell->borderWidths.SetAll(250);
    document.SetPen(72000, 100000);
    paragraph->Render(renderer);
    // The pen moves by the paragraph's height, 30000, not by the table's 20000 or by where the
    // table ends.
    EXPECT_EQ(document.PenY(), 130000);
    // Nothing was taken in between, so this one file covers both the row and the inline table, in
    // that order.
    expect_golden("table_rows", document.recorder->Text());
}

TEST_F(AreaDraw, GoldenListWithLeaders)
{
    // A list of one item (bullet and paragraph) inside a paragraph, and a
    // line with dot leaders on both sides.
    auto* paragraph = Paragraph(nullptr, 72000, 0, 300000, 40000);
    AreaGuard guard{paragraph};
    auto* list = new TPRTListArea(paragraph, &document);
    list->y = 0;
    list->height = 14000;
    auto* item = new TPRTListItemArea(list, &document);
    item->x = 72000;
    item->y = 0;
    item->height = 14000;
    auto* bullet = new TPRTArea(item, &document);
    // A bullet has no class of its own here; the kind is what tells it apart from other plain
    // areas.
    bullet->kind = areaListItemBullet;
    // Starts 20000 to the right of the item, leaving that strip for the bullet, and is narrower by
    // the same amount so that it still ends at 372000.
    auto* itemText = Paragraph(item, 92000, 0, 280000, 14000);
    LineWithText(itemText, 0, u"Item", 15000);

    auto* leaders = new TPRTParagraphArea(paragraph, &document);
    leaders->EditExtras().fill.horizontalPattern = 4;
    auto* line = new TPRTLineArea(leaders, &document, true);
    line->x = 150000;
    line->y = 0;
    line->height = 12000;
    line->baselineOffset = 9000;
    line->width = 30000;
    // The free space reaches from the line back to the paragraph's left edge, 150000 - 78000 =
    // 72000. On the right it runs from 180000 to 220000.
    line->leftFreeSpace = 78000;
    line->rightFreeSpace = 40000;
    document.SetPen(72000, 300000);
    paragraph->Render(renderer);
    expect_golden("list_leaders", document.recorder->Text());
}

}  // namespace
