// What the drawing operations of the PDF driver write into a page's
// contents stream.
#include <gtest/gtest.h>

#include "fonts/fontregistry.h"
#include "pdftestutil.h"

namespace {

TPathCommandList triangle()
{
    TPathCommandList path;
    path_move_to(path, 10, 20);
    path_line_to(path, 110, 20);
    path_line_to(path, 60, 100);
    path_close(path);
    return path;
}

// Releases the path commands at scope exit, so a test that leaves early still frees them. One path
// can therefore be handed to several drawing calls in a row.
struct OwnedPath {
    explicit OwnedPath(TPathCommandList p) : path(std::move(p)) {}
    ~OwnedPath() { free_path_commands(path); }
    TPathCommandList path;
};

// Coordinates are thousandths of a point, so {10000, 20000} ends up as 10.000 821.889 in the
// stream.
TPRTPointList points(std::initializer_list<TPRTPoint> list)
{
    TPRTPointList result;
    for (const TPRTPoint& p : list)
        result.Add(p);
    return result;
}

// A text block is wrapped in its own "q BT" ... "ET Q" pair, so font and colour set inside it end
// with it. The second text needs no more than its matrix because both still hold; the next
// graphics operation has to close the block first.
TEST(PdfContent, TextBlockStaysOpenAcrossTextsAndClosesForGraphics)
{
    PdfFixture f;
    f.driver.setfillcolorgray(128);
    f.driver.fillrect(0, 0, 100000, 50000);
    // Each Fresh() call compares just what was added since the one before. Gray 128 is 128/255 =
    // 0.50196, cut to 0.501 rather than rounded. The rectangle starts at its top edge and has a
    // negative height, because PDF counts y upwards.
    EXPECT_EQ(f.Fresh(), "0.501 g\n0.000 841.889 100.000 -50.000 re\nf\n");

    // The text comes out as "0.000 g" although gray 128 is the current fill colour: text has a
    // colour of its own.
    f.driver.setfont("Helvetica", 400, false, 12, "Cp1252");
    f.driver.drawtext(72000, 100000, uwstring(u"Hi"));
    f.driver.drawtext(72000, 120000, uwstring(u"Ho"));
    EXPECT_EQ(f.Fresh(),
              "q BT\n/Helvetica 12.000000 Tf\n0.000 g\n"
              "1 0 0 1 72.000 741.889 Tm (Hi) Tj\n"
              "1 0 0 1 72.000 721.889 Tm (Ho) Tj\n");

    // "ET Q" restores the fill colour of before the block; it is written again.
    f.driver.fillrect(0, 0, 100000, 50000);
    EXPECT_EQ(f.Fresh(), "ET Q\n0.501 g\n0.000 841.889 100.000 -50.000 re\nf\n");
}

TEST(PdfContent, ColoursAreWrittenOnlyWhenTheyChange)
{
    PdfFixture f;
    f.driver.setfillcolor(255, 0, 0);
    f.driver.setfillcolor(255, 0, 0);
    f.driver.fillrect(0, 0, 100000, 50000);
    // The second rectangle repeats the path but not the "rg", since the stream already has that
    // colour in effect.
    f.driver.fillrect(0, 0, 100000, 50000);
    EXPECT_EQ(f.Fresh(),
              "1.000 0.000 0.000 rg\n0.000 841.889 100.000 -50.000 re\nf\n"
              "0.000 841.889 100.000 -50.000 re\nf\n");

    // The stroke colour is tracked apart from the fill colour: the same red still has to be
    // written once, as "RG".
    f.driver.setstrokecolor(255, 0, 0);
    f.driver.drawline(0, 0, 72000, 0, 500);
    // The width is graphics state and so comes before the path, never inside it.
    EXPECT_EQ(f.Fresh(), "1.000 0.000 0.000 RG\n0.500 w\n0.000 841.889 m \n72.000 841.889 l\nS\n");
    // The colour is unchanged and stays out; the width went from 0.500 to 0.250 and is written
    // again.
    f.driver.drawrect(10000, 20000, 30000, 40000, 250);
    EXPECT_EQ(f.Fresh(), "0.250 w\n10.000 821.889 30.000 -40.000 re\nS\n");
}

// The matrix is cos, sin, -sin, cos followed by the position, and the position is the same for
// each angle. Numbers are cut to three places, not rounded: the sine of 30 degrees falls just
// under 0.5 as a double and gives 0.499.
TEST(PdfContent, RotatedTextsCarryTheirRotationInTheTextMatrix)
{
    struct Case {
        int angle;
        const char* matrix;
    } cases[] = {
        {0, "1 0 0 1 "},
        {30, "0.866 0.499 -0.499 0.866 "},
        {45, "0.707 0.707 -0.707 0.707 "},
        {90, "0.000 1.000 -1.000 0.000 "},
    };
    for (const Case& c : cases) {
        // Angle 0 has the short integer form "1 0 0 1 ", which is checked through the drawn text
        // alone.
        if (c.angle != 0) {
            EXPECT_EQ(pdf_rotation_text(c.angle), c.matrix);
        }
        PdfFixture f;
        f.driver.setfont("Helvetica", 400, false, 10, "");
        f.driver.drawrtext(72000, 100000, c.angle, uwstring(u"R"));
        EXPECT_NE(f.Content().find(std::string(c.matrix) + "72.000 741.889 Tm (R) Tj\n"), std::string::npos)
            << f.Content();
    }
}

// One text matrix serves a run of glyphs as long as their vertical offset stays the same. The
// offsets 0, 0, 2, 2, 0 give the runs {0, 1}, {2, 3} and {4}: the last glyph does not rejoin the
// first run, although it has the same offset.
TEST(PdfContent, GlyphRunsSplitWhereTheVerticalOffsetChanges)
{
    PdfFixture f;
    f.driver.setfont("Helvetica", 400, false, 10, "");
    uwstring glyphs(u"\x0001\x0002\x0003\x0004\x0005");
    TList<int> indices;
    TGlyphPositionList positions;
    const float dys[] = {0, 0, 2, 2, 0};
    for (int i = 0; i < 5; ++i) {
        indices.Add(i);
        // Positions are in points, five apart. The second run begins at glyph 2, so its x is 10 +
        // 2 * 5 = 20 and its y 741.889 - 2 = 739.889; the third begins at glyph 4, at x 10 + 4 * 5
        // = 30.
        positions.Add(TGlyphPosition{5.0f * i, dys[i]});
    }
    f.driver.drawrglyphtext(10000, 100000, 90, glyphs, uwstring(u"abcde"), indices, positions);
    const std::string content = f.Content();
    // The built-in font encodes no glyph ids; the runs are what counts here.
    EXPECT_NE(content.find("0.000 1.000 -1.000 0.000 10.000 741.889 Tm "), std::string::npos) << content;
    EXPECT_NE(content.find("0.000 1.000 -1.000 0.000 20.000 739.889 Tm "), std::string::npos) << content;
    EXPECT_NE(content.find("0.000 1.000 -1.000 0.000 30.000 741.889 Tm "), std::string::npos) << content;
    // Counting the matrices catches a needless extra split, which the three searches above would
    // let through.
    size_t runs = 0;
    for (size_t pos = content.find(" Tm "); pos != std::string::npos; pos = content.find(" Tm ", pos + 1))
        ++runs;
    EXPECT_EQ(runs, 3u);
}

// A clip can be taken back in PDF just by restoring a saved state, so setting one writes "q" first
// and resetclip() writes the matching "Q". With no clip set there is nothing to restore, and
// resetclip() stays silent.
TEST(PdfContent, RectangleAndPolygonClipsEndWithResetClip)
{
    PdfFixture f;
    f.driver.resetclip();
    EXPECT_EQ(f.Fresh(), "");

    f.driver.setfont("Helvetica", 400, false, 12, "");
    f.driver.drawtext(0, 100000, uwstring(u"a"));
    f.Fresh();
    // The open text block is closed before the "q". Otherwise the clip would sit inside the block
    // and the two save levels would end in the wrong order.
    f.driver.cliprect(10000, 20000, 30000, 40000);
    EXPECT_EQ(f.Fresh(), "ET Q\nq\n10.000 821.889 30.000 -40.000 re W n\n");
    f.driver.resetclip();
    EXPECT_EQ(f.Fresh(), "Q\n");
    // Closing the text block dropped the font in the viewer, so the unchanged selection must be
    // written again.
    f.driver.drawtext(0, 100000, uwstring(u"a"));
    EXPECT_NE(f.Fresh().find("/Helvetica 12.000000 Tf\n"), std::string::npos);

    // The list names three corners; the "h" supplies the edge back to the first.
    f.driver.clippoly(points({{0, 0}, {10000, 0}, {10000, 10000}}));
    EXPECT_EQ(f.Fresh(), "ET Q\nq\n0.000 841.889 m 10.000 841.889 l 10.000 831.889 l  h W n\n");
    f.driver.resetclip();
    EXPECT_EQ(f.Fresh(), "Q\n");

    // A second clip without a reset nests inside the first; one reset ends both.
    f.driver.cliprect(0, 0, 1000, 1000);
    f.driver.clippoly(points({{0, 0}, {1000, 0}, {0, 1000}}));
    f.Fresh();
    f.driver.resetclip();
    EXPECT_EQ(f.Fresh(), "Q\nQ\n");
}

// The calls go in a fixed order: savestate() opens the level, makeclippath() gives the outline,
// applyclippath() turns it into a clip, and removeclippath() closes the level. An argument of 1
// selects the even-odd rule "W*", 0 the nonzero rule "W". The "n" ends the path without painting
// it.
TEST(PdfContent, ClippingPathsUseTheFillRule)
{
    PdfFixture f;
    OwnedPath path(triangle());
    TDrawState state;
    f.driver.savestate();
    f.driver.makeclippath(path.path, state);
    f.driver.applyclippath(1);
    EXPECT_EQ(f.Fresh(), "q\n10.000 821.889 m 110.000 821.889 l 60.000 741.889 l  h \nh W* n\n");
    f.driver.removeclippath();
    EXPECT_EQ(f.Fresh(), "Q\n");
    f.driver.savestate();
    f.driver.makeclippath(path.path, state);
    f.driver.applyclippath(0);
    EXPECT_NE(f.Fresh().find("h W n\n"), std::string::npos);
    f.driver.removeclippath();

    // A restore without its save would unbalance the stream: nothing is written.
    f.Fresh();
    f.driver.removeclippath();
    EXPECT_EQ(f.Fresh(), "");
    // An empty clipping path leaves nothing visible.
    TPathCommandList empty;
    f.driver.savestate();
    f.driver.makeclippath(empty, state);
    // The outline is empty, so a rectangle of zero size takes its place. Without a path there
    // would be no clip, and what follows would show in full.
    f.driver.applyclippath(0);
    EXPECT_EQ(f.Fresh(), "q\n\n0.000 0.000 0.000 0.000 re W n\n");
}

// A default draw state fills without stroking, which is why the first path ends in "f".
TEST(PdfContent, PathsArePaintedAsTheirDrawStateSays)
{
    PdfFixture f;
    OwnedPath path(triangle());
    f.driver.setfillcolorgray(0);
    TDrawState fill;
    f.driver.drawpath(path.path, fill);
    // The first path of a page sets the line style the viewer starts without
    // (its miter limit is 10, the draw state's default 4).
    EXPECT_EQ(f.Fresh(), "0.000 g\n 0 J 0 j 4.00 M 10.000 821.889 m 110.000 821.889 l 60.000 741.889 l  h f \n");

    // Fill, stroke and even-odd together choose the painting operator. With neither fill nor
    // stroke the path must still be ended, hence "n".
    struct Case {
        bool fill, stroke, evenOdd;
        const char* paint;
    } cases[] = {
        {true, false, false, " h f \n"}, {true, false, true, " h f* \n"}, {false, true, false, " h S \n"},
        {true, true, false, " h B \n"},  {true, true, true, " h B* \n"},  {false, false, false, " h n \n"},
    };
    for (const Case& c : cases) {
        TDrawState state;
        state.fillOn = c.fill;
        state.strokeOn = c.stroke;
        state.evenOdd = c.evenOdd;
        state.lineWidth = 2.0;
        f.driver.drawpath(path.path, state);
        const std::string text = f.Fresh();
        EXPECT_EQ(text.substr(text.size() - std::string(c.paint).size()), c.paint) << text;
        // The width goes out with each stroking path, even when it is still 2.00 from the path
        // before. A path that is just filled leaves it out.
        if (c.stroke)
            EXPECT_LT(text.find("2.00 w\n"), text.find(" m ")) << text;
        else
            EXPECT_EQ(text.find(" w"), std::string::npos) << text;
    }

    // The matrix maps the path; the line width scales with it.
    TDrawState scaled;
    // Each point becomes (2x + 5, 2y + 5) before y is flipped: (10, 20) maps to (25, 45) and is
    // written as 25.000 796.889.
    scaled.matrix.Set(2, 0, 0, 2, 5, 5);
    scaled.matrix.scale = 2;
    scaled.fillOn = false;
    scaled.strokeOn = true;
    f.driver.drawpath(path.path, scaled);
    EXPECT_EQ(f.Fresh(), "2.00 w\n25.000 796.889 m 225.000 796.889 l 125.000 636.889 l  h S \n");
}

// Cap, join and miter limit are compared one by one with what the stream last set, and just the
// differing ones are written. A "Q" makes the remembered values useless, so afterwards the full
// set is written.
TEST(PdfContent, LineStyleIsWrittenWhenItChangesAndAgainAfterARestore)
{
    PdfFixture f;
    OwnedPath path(triangle());
    TDrawState state;
    state.lineCap = 1;
    state.lineJoin = 1;
    state.miterLimit = 10.0;
    f.driver.drawpath(path.path, state);
    // The 18 characters end in the first digit of the path's "10.000", which shows that nothing
    // stands between the style and the path.
    EXPECT_EQ(f.Fresh().substr(0, 18), " 1 J 1 j 10.00 M 1");
    f.driver.drawpath(path.path, state);
    EXPECT_EQ(f.Fresh().substr(0, 3), "10.");

    f.driver.savestate();
    state.lineCap = 2;
    f.driver.drawpath(path.path, state);
    EXPECT_EQ(f.Fresh().substr(0, 9), "q\n 2 J 10");
    f.driver.removeclippath();
    // The "Q" restored cap 1 in the viewer while the state still says 2.
    f.driver.drawpath(path.path, state);
    EXPECT_EQ(f.Fresh().substr(0, 19), "Q\n 2 J 1 j 10.00 M ");

    // Values a contents stream cannot carry are brought into range.
    state.lineCap = 7;
    state.miterLimit = 0.5;
    f.driver.drawpath(path.path, state);
    EXPECT_EQ(f.Fresh().substr(0, 15), " 0 J 1.00 M 10.");
}

// Even two points get a closing "h". For an empty list the line width is left out too, not just
// the path.
TEST(PdfContent, PolygonsAreClosedAndEmptyOnesAreSkipped)
{
    PdfFixture f;
    f.driver.fillpoly(points({{10000, 20000}, {30000, 20000}, {30000, 40000}}));
    EXPECT_EQ(f.Fresh(), "10.000 821.889 m 30.000 821.889 l 30.000 801.889 l  h\nf\n");
    f.driver.drawpoly(points({{10000, 20000}, {30000, 20000}}), 1500);
    EXPECT_EQ(f.Fresh(), "1.500 w\n10.000 821.889 m 30.000 821.889 l  h\nS\n");
    f.driver.fillpoly(TPRTPointList());
    f.driver.drawpoly(TPRTPointList(), 100);
    EXPECT_EQ(f.Fresh(), "");
}

// While the "debug" property suppresses drawing, colours are not remembered either. Remembering
// one would make a later setfillcolor() look unchanged, and its "rg" would be missing from the
// stream.
TEST(PdfContent, SuppressedDrawingWritesNothingAndChangesNoState)
{
    PdfFixture f;
    f.driver.setproperty("debug", "true");
    f.driver.setfont("Helvetica", 400, false, 12, "");
    f.driver.setfillcolor(255, 0, 0);
    f.driver.drawtext(0, 0, uwstring(u"x"));
    f.driver.fillrect(0, 0, 10, 10);
    f.driver.cliprect(0, 0, 10, 10);
    f.driver.savestate();
    EXPECT_EQ(f.Fresh(), "");
    EXPECT_EQ(f.driver.CurrentPage()->State().GetFillColor(), nullptr);

    f.driver.setdrawmode(false);
    // The colour has to be set again, as the first call was dropped.
    f.driver.setfillcolor(255, 0, 0);
    f.driver.fillrect(0, 0, 1000, 1000);
    EXPECT_EQ(f.Fresh(), "1.000 0.000 0.000 rg\n0.000 841.889 1.000 -1.000 re\nf\n");
}

// setbasefont() overrides the selected font until setfont() is called, even with the same
// arguments as before, or until a null font takes the override away.
TEST(PdfContent, TextNeedsAFontAndFallbackFontsGiveWayToTheSelection)
{
    PdfFixture f;
    f.driver.drawtext(0, 0, uwstring(u"no font"));
    EXPECT_EQ(f.Fresh(), "");

    TPRT_BaseFont* times = font_registry().FindFont("Times", 400, false);
    f.driver.setfont("Helvetica", 400, false, 12, "");
    f.driver.setbasefont(times, 12);
    f.driver.drawtext(0, 100000, uwstring(u"a"));
    EXPECT_NE(f.Fresh().find("/Times-Roman 12.000000 Tf\n"), std::string::npos);
    f.driver.setfont("Helvetica", 400, false, 12, "");
    f.driver.drawtext(0, 100000, uwstring(u"b"));
    EXPECT_EQ(f.Fresh(), "/Helvetica 12.000000 Tf\n1 0 0 1 0.000 741.889 Tm (b) Tj\n");
    // The override was already gone, so Helvetica stays in effect and no "Tf" is written.
    f.driver.setbasefont(nullptr, 12);
    f.driver.drawtext(0, 100000, uwstring(u"c"));
    EXPECT_EQ(f.Fresh(), "1 0 0 1 0.000 741.889 Tm (c) Tj\n");
}

// The context texts serve a single drawcomplextext() call. They are emptied even when that call
// has nothing to draw, so they cannot leak into the next one.
TEST(PdfContent, ComplexTextEmptiesTheContextTexts)
{
    PdfFixture f;
    f.driver.setcontexttext(false, uwstring(u"before"));
    f.driver.setcontexttext(true, uwstring(u"after"));
    f.driver.drawcomplextext(0, 0, 1, uwstring());
    EXPECT_TRUE(f.driver.GetContextBefore().isEmpty());
    EXPECT_TRUE(f.driver.GetContextAfter().isEmpty());
    EXPECT_EQ(f.Fresh(), "");
}

// A colour set between pages is lost rather than carried over: after setpage(1) makes the page
// current again, its stream holds the rectangle without an "rg".
TEST(PdfContent, OperationsWithoutACurrentPageWriteNothing)
{
    PdfFixture f;
    f.driver.endpage();
    f.driver.setfillcolor(1, 2, 3);
    f.driver.fillrect(0, 0, 10, 10);
    f.driver.setpage(1);
    f.driver.fillrect(0, 0, 1000, 1000);
    EXPECT_EQ(f.Content(), "0.000 841.889 1.000 -1.000 re\nf\n");
}

}  // namespace
