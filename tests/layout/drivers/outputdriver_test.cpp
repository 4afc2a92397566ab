// The driver interface's own parts: choice of driver by format name, the
// shared geometry, the base operations, the SVG value types, and the
// recording driver's lines.
#include <gtest/gtest.h>

#include "drivers/driverfactory.h"
#include "drivers/recordingdriver.h"
#include "fonts/fontregistry.h"

namespace {

TEST(DriverFactory, FormatNamesChooseTheDriverKindWithoutRegardToCase)
{
    // A name must match as a whole once case is ignored: a trailing blank or the ending "1a" is
    // enough to get driverNone, as is the empty name.
    const struct {
        const char* name;
        TOutputDriverKind kind;
    } cases[] = {
        {"PDF", driverPdf},    {"pdf1.4", driverPdf}, {"PDF-1.4", driverPdf},   {"Pdf14", driverPdf},
        {"PDF-14", driverPdf}, {"pdfa", driverPdfA},  {"pdf/a", driverPdfA},    {"PDF/A-1B", driverPdfA},
        {"PGX", driverPgx},    {"ps", driverPs},      {"PDF/A-1a", driverNone}, {"", driverNone},
        {"PDF ", driverNone},  {"SVG", driverNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(output_driver_kind(c.name), c.kind) << c.name;
}

TEST(DriverFactory, CreatesThePgxDriverOverTheCallersText)
{
    // The driver writes into this string, so it is declared first and thereby outlives the driver.
    std::string out;
    auto driver = create_output_driver("pgx", nullptr, out);
    ASSERT_NE(driver, nullptr);
    EXPECT_FALSE(driver->supportsglyphpositions());
    driver->startdocument();
    EXPECT_EQ(out.substr(0, 9), "V 1.0\nDS\n");
    // A name without a driver kind gives null, which callers must test for.
    EXPECT_EQ(create_output_driver("PDF/A-1a", nullptr, out), nullptr);
}

TEST(DriverGeometry, Rectangles)
{
    const TPRTRect r = rect_from_size(10, 20, 30, 40);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 60);
    // INT32_MIN plus a width of -1 would leave the int range; the edge stays at INT32_MIN instead
    // of wrapping to a large positive value.
    EXPECT_EQ(rect_from_size(INT32_MIN, 0, -1, 0).right, INT32_MIN);
}

TEST(DriverBase, ContextTextsAndDefaultAnswers)
{
    TRecordingDriver rec;
    // The flag chooses the slot: false is the text before, true the text after. The third call
    // replaces "t" with "v" and must leave "u" alone.
    rec.setcontexttext(false, uwstring(u"t"));
    rec.setcontexttext(true, uwstring(u"u"));
    rec.setcontexttext(false, uwstring(u"v"));
    EXPECT_EQ(rec.GetContextBefore(), uwstring(u"v"));
    EXPECT_EQ(rec.GetContextAfter(), uwstring(u"u"));
    rec.ClearContextTexts();
    EXPECT_TRUE(rec.GetContextBefore().isEmpty());
    EXPECT_EQ(rec.setfileopenmode(), 0);
    EXPECT_TRUE(rec.supportsglyphpositions());
    rec.SetSupportsGlyphPositions(false);
    EXPECT_FALSE(rec.supportsglyphpositions());
}

TEST(SvgTypes, DefaultsCopiesAndStopsText)
{
    TDrawState state;
    EXPECT_TRUE(state.fillOn);
    EXPECT_FALSE(state.strokeOn);
    EXPECT_EQ(state.lineWidth, 1.0);
    EXPECT_EQ(state.miterLimit, 4.0);
    EXPECT_TRUE(state.matrix.IsIdentity());
    state.lineWidth = 2.0;
    state.matrix.Scale(1.5, 1.5);
    // The expected value is built from the matrix's own scale, so the test fixes how the two are
    // combined and not how the scale is computed.
    EXPECT_DOUBLE_EQ(state.ScaledLineWidth(), 2.0 * state.matrix.GetScale());

    TPathCommandList path;
    path_curve_to(path, 1, 2, 3, 4, 5, 6);
    TPathCommand copy(*path[0]);
    EXPECT_EQ(copy.GetKind(), TPathCommand::kindCurveTo);
    EXPECT_EQ(copy.ArgCount(), 6);
    EXPECT_EQ(copy.ArgValue(5), 6.0);
    // An index past the last argument gives 0.0 rather than reading beyond the list.
    EXPECT_EQ(copy.ArgValue(6), 0.0);
    EXPECT_EQ(copy.Args()[0]->GetKind(), TPathArg::kindDouble);
    // The list holds pointers, so the commands are freed through this call, which also empties the
    // list. The copy above is an object of its own.
    free_path_commands(path);
    EXPECT_EQ(path.Count(), 0);

    TSVGLinearGradient linear;
    EXPECT_EQ(linear.x2, 1.0);
    // The colour contains zero bytes, so its length is given; without it the string would end at
    // the first of them.
    linear.stops.push_back({0.0, std::string("R\xFF\x00\x00", 4), 0.5});
    linear.stops.push_back({0.505, std::string("G\x80", 2), 1.0});
    linear.stops.push_back({1.0, "", 0.0});
    // The text is the number of stops, then for each its offset in percent and its colour with the
    // opacity in front. Opacity 0.5 becomes 80 and offset 0.505 is rounded to 51. The single gray
    // value 80 is repeated for red, green and blue, and a stop without a colour gives eight zeros.
    EXPECT_EQ(linear.StopsText(), "3 0 80FF0000 51 FF808080 100 00000000");
    TSVGLinearGradient copied(linear);
    EXPECT_EQ(copied.StopsText(), linear.StopsText());
    TSVGRadialGradient radial;
    EXPECT_EQ(radial.r, 0.5);
}

TEST(RecordingDriver, PrintsEachCallAsOneLine)
{
    TRecordingDriver rec;
    TPRTPointList points;
    points.Add({0, 0});
    points.Add({1000, -5});
    TPathCommandList path;
    path_move_to(path, 0, 0);
    path_line_to(path, 10.5, 0);
    path_close(path);
    TDrawState state;
    state.fillPaint = std::string("R\xFF\x00\x10", 4);
    TList<int> indices;
    indices.Add(0);
    TGlyphPositionList positions;
    positions.Add({1.5f, 0.0f});
    // The size starts at 9 by 9 so that the zeros checked below must come from the recorder, which
    // has no target to ask here.
    TPRTImageSize size{9, 9};

    rec.setfont("Helvetica", 700, false, 12.0, "Cp1252");
    rec.setbasefont(nullptr, 10.5);
    rec.setbasefont(font_registry().FindFont("Times", 400, true), 8);
    rec.drawtext(72000, 144000, uwstring(u"Gr\u00FC\u00DFe \"q\"\n"));
    rec.fillpoly(points);
    rec.drawpath(path, state);
    rec.drawglyphtext(1, 2, uwstring(u"\u0041\u0102"), uwstring(u"ab"), indices, positions);
    rec.getimagesize("p", "de", "logo.png", 1, 80, size);
    rec.settransform(1, 0, 0, -1, 0.25, -0.5);
    rec.setprintignore(true);
    EXPECT_EQ(size.width, 0);
    // Inside quoted texts a quote is written as \s and a line break as \n, so a call stays on one
    // line. The drawtext literal is split after \x9F because the following e would otherwise be
    // read as another hex digit. Glyphs appear as numbers: 0041 and 0102 hex are 65 and 258.
    const std::vector<std::string> expected = {
        "setfont \"Helvetica\" 700 0 12 \"Cp1252\"",
        "setbasefont null 10.5",
        "setbasefont \"TIMES_ITALIC_400\" 8",
        "drawtext 72000 144000 \"Gr\xC3\xBC\xC3\x9F"
        "e \\sq\\s\\n\"",
        "fillpoly [0,0 1000,-5]",
        "drawpath [M 0 0 L 10.5 0 Z] fill=1 fillpaint=R:FF0010 fillopacity=0 stroke=0 strokepaint=- width=1 "
        "evenodd=0 join=0 cap=0 miter=4 matrix=[1 0 0 1 0 0]",
        "drawglyphtext 1 2 [65 258] \"ab\" [0] [1.5,0]",
        "getimagesize \"p\" \"de\" \"logo.png\" 1 80 -> 0 0",
        "settransform 1 0 0 -1 0.25 -0.5",
        "setprintignore 1",
    };
    EXPECT_EQ(rec.Lines(), expected);
    free_path_commands(path);
}

TEST(RecordingDriver, PassesEveryCallOnToItsTarget)
{
    TRecordingDriver inner;
    // A recorder on its own answers true, so the false that outer gives below can only come from
    // its target.
    inner.SetSupportsGlyphPositions(false);
    TRecordingDriver outer(&inner);
    outer.startdocument();
    outer.newpage();
    outer.setpageformat(595000, 842000);
    outer.setcontexttext(true, uwstring(u"x"));
    outer.endpage();
    outer.enddocument();
    // Both recorders note the same calls, so equal texts show that each call arrived once, in
    // order and with its arguments.
    EXPECT_EQ(outer.Text(), inner.Text());
    EXPECT_FALSE(outer.supportsglyphpositions());
    EXPECT_EQ(inner.GetContextAfter(), uwstring(u"x"));
}

}  // namespace
