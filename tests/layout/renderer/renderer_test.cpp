/*
 * Checks what the renderer turns its calls into before they reach the output driver. Most drawing
 * tests run it over a recording driver, which writes a line of text for each operation, and
 * compare those lines with the expected ones. Lengths, colour codes and font measures need no
 * driver, so their tests construct the renderer without one. Rotation is state kept by the
 * renderer: between begin and end it transforms coordinates and picks other driver operations. The
 * last tests choose a driver by format name, including a name that yields none.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drivers/graphicsstate.h"
#include "drivers/recordingdriver.h"
#include "formatting/renderer.h"

namespace {

using Lines = std::vector<std::string>;

// A renderer over a recording driver; the renderer owns the driver.
class RendererTrace : public ::testing::Test {
protected:
    // The raw pointer is taken before the driver is moved into the renderer. It stays valid as
    // long as the renderer lives and must not be deleted here.
    RendererTrace()
    {
        auto driver = std::make_unique<TRecordingDriver>();
        m_rec = driver.get();
        m_renderer = std::make_unique<TPRTRenderer>(nullptr, std::move(driver));
    }
    // Emptying the record makes an expectation cover just the calls since the previous Take. Many
    // tests call it first to discard the "startdocument" written during construction.
    Lines Take()
    {
        Lines lines = m_rec->Lines();
        m_rec->Clear();
        return lines;
    }

    TRecordingDriver* m_rec;
    std::unique_ptr<TPRTRenderer> m_renderer;
};

// ---------------------------------------------------------------------------
// Lengths

struct LengthCase {
    // The length that a percentage refers to, in the unit of the result; 50% of 10000 is 5000.
    int reference;
    const char* text;
    int pixels;  // LengthToMillipoints
    int points;  // LengthToMillipointsPt
};

class RendererLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(RendererLength, Converts)
{
    const LengthCase& c = GetParam();
    TPRTRenderer renderer(nullptr, nullptr);  // measuring needs no driver
    EXPECT_EQ(renderer.LengthToMillipoints(c.reference, c.text), c.pixels) << '"' << c.text << '"';
    EXPECT_EQ(renderer.LengthToMillipointsPt(c.reference, c.text), c.points) << '"' << c.text << '"';
}

// A bare number is where the two conversions differ: "12" counts as pixels of 800 millipoints
// (9600) or as points (12000). Units give the same result in both. Unit results are rounded to the
// nearest value: 10mm is 28346.46 and becomes 28346, -1mm is -2834.6 and becomes -2835. A comma is
// read as a decimal point, and a dollar sign introduces hexadecimal, so $1F% of 100 is 31.
INSTANTIATE_TEST_SUITE_P(
    Texts, RendererLength,
    ::testing::Values(LengthCase{0, "10mm", 28346, 28346}, LengthCase{0, "1in", 72000, 72000},
                      LengthCase{0, "12", 9600, 12000}, LengthCase{0, "2cm", 56693, 56693},
                      LengthCase{0, " 12 PT ", 12000, 12000}, LengthCase{0, "20tw", 1000, 1000},
                      LengthCase{0, "3px", 2400, 2400}, LengthCase{0, "1,5cm", 42520, 42520},
                      LengthCase{0, "1.5", 1200, 1500}, LengthCase{0, "-1mm", -2835, -2835}, LengthCase{0, "", 0, 0},
                      LengthCase{0, "  ", 0, 0}, LengthCase{0, "abc", 0, 0}, LengthCase{0, "12 furlongs", 0, 0},
                      // Without a selected font an em counts 10 points.
                      LengthCase{0, "2em", 20000, 20000},
                      // Percentages of the reference, truncated toward zero; decimals read too.
                      LengthCase{10000, "50%", 5000, 5000}, LengthCase{10000, " 50 % ", 5000, 5000},
                      LengthCase{10000, "50.5%", 5050, 5050}, LengthCase{10000, "50,5%", 5050, 5050},
                      LengthCase{10, "33%", 3, 3}, LengthCase{-1000, "12.5%", -125, -125}, LengthCase{3, "0.5%", 0, 0},
                      LengthCase{100, "$1F%", 31, 31}, LengthCase{100, "x%", 0, 0},
                      // Results beyond the int range read as 0 instead of wrapping.
                      LengthCase{0, "99999999in", 0, 0}, LengthCase{2000000000, "200%", 0, 0},
                      LengthCase{2000000000, "100%", 2000000000, 2000000000}));

TEST(RendererLengthToPoints, EmptyTextIsTwelvePoints)
{
    TPRTRenderer renderer(nullptr, nullptr);
    // The reference of 7 plays no part for an empty text; the default is fixed. A bare number
    // counts as pixels here too, so "8" gives 6.4 points.
    EXPECT_EQ(renderer.LengthToPoints(7.0, ""), 12.0);
    EXPECT_EQ(renderer.LengthToPoints(10.0, "50%"), 5.0);
    EXPECT_EQ(renderer.LengthToPoints(10.0, "2.5pt"), 2.5);
    EXPECT_EQ(renderer.LengthToPoints(10.0, "8"), 6.4);
}

// ---------------------------------------------------------------------------
// Colour codes

struct ColorCodeCase {
    const char* text;
    // A letter for the colour model followed by raw component bytes. These can be zero, so the
    // expected strings are built with an explicit length; without it they would end at the first
    // zero byte.
    std::string code;
};

class RendererColorCode : public ::testing::TestWithParam<ColorCodeCase> {};

TEST_P(RendererColorCode, Converts)
{
    TPRTRenderer renderer(nullptr, nullptr);
    EXPECT_EQ(renderer.ColorCode(GetParam().text), GetParam().code) << GetParam().text;
}

// The number after "gray" is a percentage of black, while the code holds brightness: 50 leaves
// half of 255, rounded to 0x80, and 0 gives 0xFF. Values over 100 stop at black, and an unreadable
// number counts as 0. After "%", hexadecimal pairs fill the four K components, with missing or
// unreadable pairs as 0. Unknown names give an empty code.
INSTANTIATE_TEST_SUITE_P(Texts, RendererColorCode,
                         ::testing::Values(ColorCodeCase{"grey50", std::string("G\x80", 2)},
                                           ColorCodeCase{"GRAY050", std::string("G\x80", 2)},
                                           ColorCodeCase{"gray0", std::string("G\xFF", 2)},
                                           ColorCodeCase{"Gray100", std::string("G\x00", 2)},
                                           ColorCodeCase{"gray150", std::string("G\x00", 2)},
                                           ColorCodeCase{"grayx", std::string("G\xFF", 2)},
                                           // "GRAY" alone is the colour name.
                                           ColorCodeCase{"GRAY", std::string("R\x80\x80\x80", 4)},
                                           ColorCodeCase{"red", std::string("R\xFF\x00\x00", 4)},
                                           ColorCodeCase{"#0f8", std::string("R\x00\xFF\x88", 4)},
                                           ColorCodeCase{"rgb(100%,50%,0)", std::string("R\xFF\x80\x00", 4)},
                                           ColorCodeCase{"%0A141E28", std::string("K\x0A\x14\x1E\x28", 5)},
                                           ColorCodeCase{"%1", std::string("K\x01\x00\x00\x00", 5)},
                                           ColorCodeCase{"%zz141E28", std::string("K\x00\x14\x1E\x28", 5)},
                                           ColorCodeCase{"bogus", ""}, ColorCodeCase{"", ""}));

// ---------------------------------------------------------------------------
// Forwarding

TEST_F(RendererTrace, StartsTheDocumentAndForwardsPageOperations)
{
    // The constructor has already started the document, so callers do not do it themselves.
    EXPECT_EQ(Take(), Lines{"startdocument"});
    m_renderer->NewPage();
    m_renderer->SetPageFormat(595276, 841890);
    m_renderer->SetCropHeight(800000);
    m_renderer->SetProperty("PDF_INFO_TITLE", "Seating");
    m_renderer->SelectPage(1);
    m_renderer->EndPage();
    m_renderer->EndDocument();
    m_renderer->FinishOutput();
    EXPECT_EQ(Take(),
              (Lines{"newpage", "setpageformat 595276 841890", "setcropheight 800000",
                     "setproperty \"PDF_INFO_TITLE\" \"Seating\"", "setpage 1", "endpage", "enddocument", "finish"}));
}

TEST_F(RendererTrace, MetaInfoOnlyWhenSomethingIsGiven)
{
    Take();
    // Three empty values send nothing to the driver; a single filled one, as below, sends the
    // three together, the others as empty strings.
    m_renderer->SetMetaInfo("", uwstring(), uwstring());
    EXPECT_TRUE(Take().empty());
    m_renderer->SetMetaInfo("", uwstring(u"Title"), uwstring());
    EXPECT_EQ(Take(), Lines{"setmetainfo \"\" \"Title\" \"\""});
}

TEST_F(RendererTrace, ForwardsPictureBracketsImagesAndClipPaths)
{
    Take();
    TPathCommandList path;
    path_move_to(path, 0, 0);
    path_line_to(path, 10, 0);
    path_close(path);
    TDrawState state;
    m_renderer->BeginPicture(1, 2, "onclick");
    m_renderer->BeginGroup(3, "g");
    m_renderer->SaveState();
    m_renderer->SetClipPath(path, state);
    m_renderer->ApplyClip(1);
    m_renderer->SetMatrix(1, 0, 0, 1, 10.5, 20);
    m_renderer->DrawImage(1000, 2000, 3000, 4000, "system", "", "logo.jpg", 2, 60);
    m_renderer->DrawEmbeddedObject(1, 2, 3, 4, "room1");
    m_renderer->RestoreState();
    m_renderer->EndGroup();
    m_renderer->EndPicture();
    // The state text comes from the recorder itself, so the expectation does not depend on how a
    // draw state is spelled out.
    const std::string st = TRecordingDriver::State(state);
    EXPECT_EQ(Take(),
              (Lines{"startsvgpath 1 2 \"onclick\"", "startsvggroup 3 \"g\"", "savestate",
                     "makeclippath [M 0 0 L 10 0 Z] " + st, "applyclippath 1", "settransform 1 0 0 1 10.5 20",
                     "drawbitmap 1000 2000 3000 4000 \"system\" \"\" \"logo.jpg\" 2 60",
                     "drawexternalobject 1 2 3 4 \"room1\"", "removeclippath", "endsvggroup", "endsvgpath"}));
    // The path's commands stay with the caller after drawing and have to be released here.
    free_path_commands(path);
}

// Of the five text colour calls, two reach the driver. The K code, the R code with too few bytes
// and the empty code are passed over without an error, leaving the driver's colour as it was.
TEST_F(RendererTrace, ColourCodesSetOnlyFullRgbAndGrayCodes)
{
    Take();
    m_renderer->SetTextColorCode(std::string("R\x01\x02\x03", 4));
    m_renderer->SetTextColorCode(std::string("G\x80", 2));
    m_renderer->SetTextColorCode(std::string("K\x01\x02\x03\x04", 5));
    m_renderer->SetTextColorCode(std::string("R\x01", 2));
    m_renderer->SetTextColorCode("");
    m_renderer->SetLineColorCode(std::string("G\x00", 2));
    m_renderer->SetFillColorCode(std::string("R\xFF\x00\x00", 4));
    EXPECT_EQ(Take(),
              (Lines{"setfontcolor 1 2 3", "setfontcolorgray 128", "setstrokecolorgray 0", "setfillcolor 255 0 0"}));
}

TEST_F(RendererTrace, PathsGetTheirColoursOrGradientFirst)
{
    Take();
    TPathCommandList path;
    path_move_to(path, 1, 2);
    TDrawState state;
    state.strokePaint = std::string("G\x40", 2);
    state.fillPaint = std::string("R\x00\x80\xFF", 4);
    m_renderer->DrawPath(path, state);
    TSVGLinearGradient gradient;
    gradient.stops.push_back(TSVGStop{0.0, std::string("R\x00\x00\x00", 4), 1.0});
    // With no stroke paint, the second drawing sends no stroke colour. Its fill paint is still
    // set, but the gradient takes its place, so just two lines follow.
    state.strokePaint.clear();
    m_renderer->DrawPath(path, state, &gradient);
    // Taken after the stroke paint was cleared, this text fits the second drawing alone; the first
    // one is therefore compared by its beginning only.
    const std::string st = TRecordingDriver::State(state);
    const Lines lines = Take();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "setstrokecolorgray 64");
    EXPECT_EQ(lines[1], "setfillcolor 0 128 255");
    EXPECT_EQ(lines[2].rfind("drawpath [M 1 2] ", 0), 0u);
    EXPECT_EQ(lines[3].rfind("setfillgradient ", 0), 0u);
    EXPECT_EQ(lines[4], "drawpath [M 1 2] " + st);
    free_path_commands(path);
}

TEST_F(RendererTrace, UnrotatedDrawingPassesCoordinatesUnchanged)
{
    Take();
    m_renderer->DrawText(1000, 2000, uwstring(u"Tisch"));
    m_renderer->DrawShapedText(1000, 2000, 1, uwstring(u"abc"));
    TList<int> indices;
    indices.Add(0);
    TGlyphPositionList positions;
    positions.Add(TGlyphPosition{0.0f, 0.0f});
    // The glyph string holds a single unit of value 0x44, which the record shows as the number 68.
    m_renderer->DrawGlyphText(5, 6, uwstring(u"a"), uwstring(u"\x0044"), indices, positions);
    m_renderer->DrawLine(1, 2, 3, 4, 500);
    m_renderer->DrawRect(10, 20, 30, 40, 100);
    m_renderer->FillRect(10, 20, 30, 40);
    m_renderer->ClipRect(10, 20, 30, 40);
    EXPECT_EQ(Take(),
              (Lines{"drawtext 1000 2000 \"Tisch\"", "drawcomplextext 1000 2000 1 \"abc\"",
                     "drawglyphtext 5 6 [68] \"a\" [0] [0,0]", "drawline 1 2 3 4 500", "drawrect 10 20 30 40 100",
                     "fillrect 10 20 30 40", "cliprect 10 20 30 40"}));
}

// The angle turns x towards smaller y: a point (dx, dy) from the corner moves to (dy, -dx). The
// text at (11000, 20000) has the offset (1000, 0), which becomes (0, -1000), hence (10000, 19000).
// Text keeps its content and is sent with the angle, while a line is sent as a plain line between
// turned points.
TEST_F(RendererTrace, RotatedAreaTurnsTextLinesAndRectanglesAboutItsCorner)
{
    Take();
    m_renderer->BeginRotation(10000, 20000, 90);
    EXPECT_EQ(m_renderer->RotationDegrees(), 90);
    m_renderer->DrawText(11000, 20000, uwstring(u"A"));
    m_renderer->DrawShapedText(10000, 21000, 0, uwstring(u"B"));
    m_renderer->DrawLine(10000, 20000, 12000, 20000, 250);
    m_renderer->DrawRect(10000, 20000, 2000, 1000, 100);
    m_renderer->FillRect(10000, 20000, 2000, 1000);
    m_renderer->ClipRect(10000, 20000, 2000, 1000);
    // Images and matrices are not the renderer's to turn.
    m_renderer->DrawImage(1, 2, 3, 4, "p", "", "f", 2, 60);
    m_renderer->EndRotation();
    m_renderer->DrawText(11000, 20000, uwstring(u"A"));
    // A plain rectangle operation cannot express a turned one, so its four corners are sent as a
    // polygon. The first point is repeated at the end to close the outline.
    const std::string poly = "[10000,20000 10000,18000 11000,18000 11000,20000 10000,20000]";
    EXPECT_EQ(Take(),
              (Lines{"drawrtext 10000 19000 90 \"A\"", "drawrcomplextext 11000 20000 0 90 \"B\"",
                     "drawline 10000 20000 10000 18000 250", "drawpoly " + poly + " 100", "fillpoly " + poly,
                     "clippoly " + poly, "drawbitmap 1 2 3 4 \"p\" \"\" \"f\" 2 60", "drawtext 11000 20000 \"A\""}));
}

TEST_F(RendererTrace, RotatedGlyphTextCarriesTheAngle)
{
    Take();
    m_renderer->BeginRotation(0, 0, 180);
    TList<int> indices;
    TGlyphPositionList positions;
    // Half a turn about the origin negates both coordinates. The empty index and position lists
    // are passed on as they are.
    m_renderer->DrawGlyphText(100, 200, uwstring(u"x"), uwstring(u"\x0001"), indices, positions);
    m_renderer->EndRotation();
    EXPECT_EQ(Take(), Lines{"drawrglyphtext -100 -200 180 [1] \"x\" [] []"});
}

TEST_F(RendererTrace, NestedRotationsCompose)
{
    Take();
    m_renderer->BeginRotation(0, 0, 90);
    m_renderer->BeginRotation(1000, 0, 90);
    EXPECT_EQ(m_renderer->RotationDegrees(), 180);
    // (2000, 0) turns to (1000, -1000) about the inner corner, then to (-1000, -1000).
    m_renderer->DrawText(2000, 0, uwstring(u"in"));
    // Ending the inner rotation restores the outer one, not the unrotated state: (2000, 0) then
    // becomes (0, -2000) at 90 degrees.
    m_renderer->EndRotation();
    m_renderer->DrawText(2000, 0, uwstring(u"out"));
    m_renderer->EndRotation();
    EXPECT_EQ(m_renderer->RotationDegrees(), 0);
    EXPECT_TRUE(m_renderer->RotationTransform().IsIdentity());

    // Opposite turns leave a shift: the points move, the operations stay plain.
    m_renderer->BeginRotation(0, 0, 90);
    m_renderer->BeginRotation(1000, 0, -90);
    // The inner turn moves (2000, 0) to (1000, 1000), and the outer one moves that to (1000,
    // -1000). The angles cancel out, so the rectangle keeps its width and height and needs no
    // polygon.
    m_renderer->DrawText(2000, 0, uwstring(u"shift"));
    m_renderer->DrawRect(2000, 0, 10, 20, 5);
    m_renderer->EndRotation();
    m_renderer->EndRotation();
    EXPECT_EQ(Take(),
              (Lines{"drawrtext -1000 -1000 180 \"in\"", "drawrtext 0 -2000 90 \"out\"",
                     "drawtext 1000 -1000 \"shift\"", "drawrect 1000 -1000 10 20 5"}));
}

TEST_F(RendererTrace, FillMarksDrawZAndXInBlack)
{
    Take();
    // Kind 9 draws the two diagonals of the box, from (1000, 8000) to (11000, 20000) and
    // crosswise. Kind 8 draws the top edge, one diagonal and the bottom edge. Other kinds, such as
    // 7 here, set the black stroke colour but draw no line.
    m_renderer->DrawFillMark(1000, 8000, 10000, 12000, 9);
    m_renderer->DrawFillMark(0, 0, 10, 20, 8);
    m_renderer->DrawFillMark(0, 0, 10, 20, 7);
    EXPECT_EQ(Take(),
              (Lines{"setstrokecolorgray 0", "drawline 1000 8000 11000 20000 1000",
                     "drawline 1000 20000 11000 8000 1000", "setstrokecolorgray 0", "drawline 0 0 10 0 1000",
                     "drawline 10 0 0 20 1000", "drawline 0 20 10 20 1000", "setstrokecolorgray 0"}));
}

TEST_F(RendererTrace, BarLeaderReachesUpwards)
{
    Take();
    // The rectangle begins 1500 above the given y, and its negative height carries it from 18500
    // up to 15500. Kind 2 draws nothing.
    m_renderer->DrawLeader(5000, 20000, 10000, 10000, 6, 0);
    m_renderer->DrawLeader(5000, 20000, 10000, 10000, 2, 0);
    // Without a font a character has no width: no dots.
    m_renderer->DrawLeader(5000, 20000, 10000, 10000, 4, 1);
    EXPECT_EQ(Take(), Lines{"fillrect 5000 18500 10000 -3000"});
}

TEST_F(RendererTrace, DotLeaderOnTheRightEndsFlushWithTheSpace)
{
    Take();
    m_renderer->SelectFont("Helvetica", 400, false, 10.0);
    ASSERT_EQ(m_renderer->TextWidth(uwstring(u".")), 2780);
    // Three dots of 2780 fit into 10000 and take 8340. The remaining 1660 goes in front when
    // aligned to the right, so the text starts at 6660; with alignment 0 it starts at 5000.
    m_renderer->DrawLeader(5000, 20000, 10000, 12000, 4, 1);
    m_renderer->DrawLeader(5000, 20000, 10000, 12000, 4, 0);
    m_renderer->DrawLeader(5000, 20000, 10000, 12000, 7, 0);
    // Selecting the font measures only; the driver hears nothing of it.
    const int star = m_renderer->TextWidth(uwstring(u"*"));
    ASSERT_GT(star, 0);
    // Only whole characters are drawn, hence the integer division. The width is measured instead
    // of written down, and the check above keeps the divisor from being zero.
    const std::string stars(static_cast<size_t>(10000 / star), '*');
    EXPECT_EQ(
        Take(),
        (Lines{"drawtext 6660 20000 \"...\"", "drawtext 5000 20000 \"...\"", "drawtext 5000 20000 \"" + stars + "\""}));
}

TEST(RendererFonts, SelectionMeasuresTextAndEms)
{
    TPRTRenderer renderer(nullptr, nullptr);
    // Measuring before a font is selected is allowed and gives 0.
    EXPECT_EQ(renderer.TextWidth(uwstring(u"A")), 0);
    EXPECT_EQ(renderer.GetAscent(), 0);
    renderer.SelectFont("Helvetica", 400, false, 12.0);
    ASSERT_NE(renderer.GraphicsState().GetSelectedFont(), nullptr);
    EXPECT_EQ(renderer.GraphicsState().GetFontSize(), 12.0);
    EXPECT_EQ(renderer.LengthToMillipoints(0, "2em"), 24000);
    // Helvetica: "A" is 667/1000 em, the ascender 718, the descender -207.
    EXPECT_EQ(renderer.TextWidth(uwstring(u"A")), 8004);
    // Font units times the size give millipoints: 718 * 12 = 8616. The line height adds the
    // descender's depth, (718 + 207) * 12 = 11100.
    EXPECT_EQ(renderer.GetAscent(), 8616);
    EXPECT_EQ(renderer.GetLineHeight(), 11100);
    TPRT_BaseFont* regular = renderer.GraphicsState().GetSelectedFont();
    renderer.SelectFont("Helvetica", 700, false, 12.0);
    // Another weight selects another font object, whereas the size is kept in the graphics state
    // and can change while the weight stays.
    EXPECT_NE(renderer.GraphicsState().GetSelectedFont(), regular);
    EXPECT_EQ(renderer.GraphicsState().GetWeight(), 700);
    renderer.SelectFont("Helvetica", 700, false, 9.0);
    EXPECT_EQ(renderer.GraphicsState().GetFontSize(), 9.0);
}

TEST_F(RendererTrace, CapabilityIsTheDriversAnswer)
{
    EXPECT_TRUE(m_renderer->HasCapability());
    // The answer is not remembered by the renderer: a change in the driver shows in the next call.
    m_rec->SetSupportsGlyphPositions(false);
    EXPECT_FALSE(m_renderer->HasCapability());
}

TEST(RendererByFormatName, PicksTheDriverAndStartsItsDocument)
{
    // Format names are matched without regard to case.
    for (const char* name : {"pgx", "Pdf/a-1B", "PDF-14", "pdf"}) {
        // The driver writes into this string, so it is declared before the renderer and is
        // destroyed after it.
        std::string output;
        bool success = false;
        TPRTRenderer renderer(nullptr, name, output, success);
        EXPECT_TRUE(success) << name;
        EXPECT_NE(renderer.Driver(), nullptr) << name;
    }
    std::string output;
    bool success = false;
    TPRTRenderer pgx(nullptr, "PGX", output, success);
    // The header is in the output directly after construction, before a page has been opened.
    EXPECT_EQ(output.rfind("V 1.0", 0), 0u) << output;
    EXPECT_FALSE(pgx.HasCapability());
}

TEST(RendererWithoutDriver, DrawsNothingAndStillMeasures)
{
    std::string output;
    // Preset to true so that the check proves the constructor reports the failure itself.
    bool success = true;
    TPRTRenderer renderer(nullptr, "PDF-1.5", output, success);
    EXPECT_FALSE(success);
    EXPECT_EQ(renderer.Driver(), nullptr);
    EXPECT_FALSE(renderer.HasCapability());
    // Without a driver these calls must return quietly, including those that go through the
    // rotation state, and the output has to stay empty even after finishing.
    renderer.NewPage();
    renderer.DrawText(0, 0, uwstring(u"x"));
    renderer.BeginRotation(0, 0, 90);
    renderer.DrawRect(0, 0, 1, 1, 1);
    renderer.EndRotation();
    renderer.DrawLeader(0, 0, 100, 100, 6, 0);
    renderer.FinishOutput();
    EXPECT_TRUE(output.empty());
    EXPECT_EQ(renderer.LengthToMillipoints(0, "1in"), 72000);
}

}  // namespace
