// The PGX writer: the lines each operation writes, the change filter for
// fonts and colours, page re-sends, number forms and escaping.
#include <gtest/gtest.h>

#include "drivers/pgx/pgxdriver.h"
#include "fonts/fontregistry.h"
#include "pgxtestutil.h"

namespace {

// The driver appends to out, and Take hands each test just the text added since the last call, so
// expected strings stay short. A test that doesn't call Take first sees the version line "V 1.0"
// at the front, because the driver's constructor has written it.
class PgxWriterTest : public ::testing::Test {
protected:
    PgxWriterTest() : driver(nullptr, out) {}
    // The text written since the last call.
    std::string Take()
    {
        std::string t = out.substr(taken);
        taken = out.size();
        return t;
    }

    // Declared before the driver on purpose: the driver gets a reference and writes to it while
    // being constructed, so the string must exist first and be destroyed last.
    std::string out;
    size_t taken = 0;
    TPGXOutputDriver driver;
};

TEST(PgxWriterStart, NewDocumentHasTheVersionLineAndTheConfiguredProperties)
{
    std::string plain;
    {
        // The driver is gone before the comparison, which shows that its destructor adds nothing
        // after the version line.
        TPGXOutputDriver driver(nullptr, plain);
    }
    EXPECT_EQ(plain, "V 1.0\n");

    // The property has to be set before the driver is made, since the constructor writes the
    // configured ones. In the quoted value a quotation mark becomes \s and a tab becomes \t.
    font_registry().SetProperty("ShowGrid", "yes \"really\"\t");
    std::string withProperty;
    TPGXOutputDriver driver(nullptr, withProperty);
    // The registry is shared by the whole program, so the value is cleared again as soon as the
    // constructor has used it.
    font_registry().SetProperty("ShowGrid", "");  // empty values are not written
    EXPECT_EQ(withProperty, "V 1.0\nP \"ShowGrid\" \"yes \\sreally\\s\\t\"\n");
}

TEST_F(PgxWriterTest, FontLinesOnlyOnChangeAndAgainOnEveryPage)
{
    Take();
    driver.newpage();
    EXPECT_EQ(Take(), "NP\n");              // no F line written yet
    driver.drawtext(0, 0, uwstring(u"a"));  // no font selected: no F line
    EXPECT_EQ(Take(), "T 0 0 a\n");
    // Selecting a font writes nothing by itself; the F line waits for the next text. It holds the
    // size twice, rounded to 13 and exact as 12.500000, and its encoding comes from the font, not
    // from the last argument.
    driver.setfont("Arial", 700, true, 12.5, "ignored");
    driver.drawtext(72000, 144000, uwstring(u"Gr\u00FC\u00DFe"));
    const std::string fLine = "F \"Arial\" 1 700 13 Cp1252 12.500000\n";
    EXPECT_EQ(Take(),
              fLine +
                  "T 72000 144000 Gr\xC3\xBC\xC3\x9F"
                  "e\n");
    // Selecting the same font and size again leaves the text line alone.
    driver.setfont("Arial", 700, true, 12.5, "");
    driver.drawtext(1, 2, uwstring(u"b"));
    EXPECT_EQ(Take(), "T 1 2 b\n");
    driver.setfont("Arial", 700, true, 10, "");  // size change alone
    driver.drawtext(1, 2, uwstring(u"c"));
    const std::string fLine10 = "F \"Arial\" 1 700 10 Cp1252 10.000000\n";
    EXPECT_EQ(Take(), fLine10 + "T 1 2 c\n");
    driver.endpage();
    driver.newpage();
    driver.setfont("Arial", 700, true, 10, "");
    driver.drawtext(1, 2, uwstring(u"d"));
    // Two equal F lines follow NP. The last one written is repeated for the new page, and the text
    // then writes its own because the change filter starts empty on each page.
    EXPECT_EQ(Take(), "EP\nNP\n" + fLine10 + fLine10 + "T 1 2 d\n");
}

TEST_F(PgxWriterTest, FontObjectsWriteFxAndFs)
{
    driver.newpage();
    TPRT_BaseFont* times = font_registry().FindFont("Times", 700, false);
    // A font object writes a pair of lines: Fx with the family name and Fs with the name of the
    // font itself, here Times and Times-Bold.
    driver.setbasefont(times, 9);
    driver.drawtext(0, 0, uwstring(u"x"));
    driver.setbasefont(times, 11);  // size alone: no new Fx
    driver.drawtext(0, 0, uwstring(u"y"));
    // A null font writes no font line, and the text after it still goes out.
    driver.setbasefont(nullptr, 11);
    driver.drawtext(0, 0, uwstring(u"z"));
    // Selecting by name through this call takes the same Fx and Fs route as a font object, not the
    // F line of setfont.
    driver.setcurrentfont("Courier", 400, true, 8, "");
    driver.drawrtext(5, 6, 90, uwstring(u"w"));
    EXPECT_EQ(Take(),
              "V 1.0\nNP\n"
              "Fx \"Times\" 0 700 9 Cp1252 9.000000\nFs \"Times-Bold\" 0 700 9 Cp1252 9.000000\nT 0 0 x\n"
              "T 0 0 y\n"
              "T 0 0 z\n"
              "Fx \"Courier\" 1 400 8 Cp1252 8.000000\nFs \"Courier-Oblique\" 1 400 8 Cp1252 8.000000\n"
              "RT 5 6 90 w\n");
}

TEST_F(PgxWriterTest, SelectionByFamilyEndsAFallbackRun)
{
    // Readers take the last F or Fx line: after a fallback run the family's
    // F line must come again, also when its font and size did not change.
    driver.newpage();
    driver.setfont("Helvetica", 400, false, 9, "");
    driver.drawtext(0, 0, uwstring(u"a"));
    // This selection is replaced by the next line before any text is drawn, so it leaves no F line
    // before text b.
    driver.setfont("Helvetica", 400, false, 9, "");
    driver.setbasefont(font_registry().FindFont("Symbol", 400, false), 9);
    driver.drawtext(0, 0, uwstring(u"b"));
    driver.setfont("Helvetica", 400, false, 9, "");
    driver.drawtext(0, 0, uwstring(u"c"));
    driver.newpage();
    // No font is selected on this page, yet two F lines come before the text: the repeat for the
    // page and the one the text brings.
    driver.drawtext(0, 0, uwstring(u"d"));
    const std::string f = "F \"Helvetica\" 0 400 9 Cp1252 9.000000\n";
    EXPECT_EQ(Take(),
              "V 1.0\nNP\n" + f + "T 0 0 a\n" + "Fx \"Symbol\" 0 400 9 Cp1252 9.000000\n" +
                  "Fs \"Symbol\" 0 400 9 Cp1252 9.000000\nT 0 0 b\n" + f + "T 0 0 c\nNP\n" + f + f + "T 0 0 d\n");
}

TEST_F(PgxWriterTest, ColoursAreWrittenOnChangeAndAfterEveryPageBoundary)
{
    driver.newpage();
    Take();
    driver.setfillcolorgray(128);
    driver.setfillcolorgray(128);
    driver.setfontcolor(1, 2, 3);
    driver.setfontcolor(1, 2, 3);
    // 300 - 256 gives 44, and -1 gives 255.
    driver.setstrokecolor(300, -1, 0);  // low bytes
    driver.setstrokecolorgray(44);      // same colour kind differs: written
    EXPECT_EQ(Take(), "FCg 128\nTCr 1 2 3\nLCr 44 255 0\nLCg 44\n");
    // Each step crosses a page boundary in another way and then sets the colours that are already
    // current. They must be written again, so each of the three calls clears the colour filter.
    for (int step = 0; step < 3; ++step) {
        if (step == 0)
            driver.newpage();
        else if (step == 1)
            driver.endpage();
        else
            driver.setpage(1);
        // Drops what the boundary itself wrote, leaving just the colour lines to compare.
        Take();
        driver.setfillcolorgray(128);
        driver.setfontcolor(1, 2, 3);
        driver.setstrokecolorgray(44);
        EXPECT_EQ(Take(), "FCg 128\nTCr 1 2 3\nLCg 44\n") << step;
    }
}

TEST_F(PgxWriterTest, VariableTextAndPrintIgnoreOnlyOnChange)
{
    driver.newpage();
    driver.setvarcolor(true);
    driver.setvarcolor(true);
    driver.newpage();
    // The new page has put the variable-text flag back to 0, so false writes nothing and the true
    // after it is written although the page before had it too.
    driver.setvarcolor(false);  // the page starts with 0
    driver.setvarcolor(true);
    // False is also the starting value of print-ignore, hence no line.
    driver.setprintignore(false);
    driver.setprintignore(true);
    driver.newpage();
    driver.setprintignore(true);  // print-ignore survives the page
    EXPECT_EQ(Take(), "V 1.0\nNP\nVC 1\nNP\nVC 1\nPI 1\nNP\n");
}

TEST_F(PgxWriterTest, ShapesPagesAndDocumentLines)
{
    TPRTPointList two;
    two.Add({0, 0});
    two.Add({1000, 0});
    Take();
    driver.startdocument();
    driver.newpage();
    driver.setpageformat(595276, 841890);
    driver.setcropheight(800000);
    driver.drawline(1, 2, 3, 4, 5);
    driver.drawrect(1, 2, 3, 4, 5);
    driver.fillrect(1, 2, 3, 4);
    driver.cliprect(1, 2, 3, 4);
    driver.resetclip();
    driver.fillpoly(two);
    driver.drawpoly(two, 250);
    // An empty polygon still writes its count: "CP 0 " with the trailing blank that each point
    // list leaves.
    driver.clippoly(TPRTPointList());
    driver.drawexternalobject(1, 2, 3, 4, "room 7|1");
    driver.settransform(1, 0, 0, -1, 0.5, -2);
    driver.setdrawmode(true);
    // Neither savestate nor finish adds a line; EP follows directly after DM.
    driver.savestate();
    driver.finish();
    driver.endpage();
    driver.enddocument();
    // The reset of the clip is written as a rectangle of four zeros, which the replay turns back
    // into resetclip. DP places the line width after the last point, where the count tells a
    // reader to look for it.
    EXPECT_EQ(Take(),
              "DS\nNP\nPF 595276 841890\nCH 800000\nDL 1 2 3 4 5\nDR 1 2 3 4 5\nFR 1 2 3 4\nCR 1 2 3 4\n"
              "CR 0 0 0 0\nFP 2 0 0 1000 0 \nDP 2 0 0 1000 0 250\nCP 0 \nEO 1 2 3 4 room 7|1\n"
              "TM 1.000000 0.000000 0.000000 -1.000000 0.500000 -2.000000\nDM 1\nEP\nDF\n");
    // Preset to 5 by 5 so that the zeros below prove the call has written the size.
    TPRTImageSize size{5, 5};
    driver.getimagesize("", "", "a.png", 0, 0, size);
    EXPECT_EQ(size.width, 0);
    EXPECT_EQ(size.height, 0);
}

TEST_F(PgxWriterTest, TextsAndNamesFromDocumentsCannotStartANewLine)
{
    Take();
    // Line feed, return, backslash and bell turn into two-character escapes, so the DS inside the
    // text stays text and can't be read as a record.
    driver.drawtext(0, 0, uwstring(u"Anna\nDS\r\\x\u0007"));
    driver.drawcomplextext(1, 2, 1, uwstring(u"\u05E9\u05DC\u05D5\u05DD"));
    // Blanks are kept as they are, doubled ones and the one at the end included.
    driver.drawrcomplextext(1, 2, 0, -45, uwstring(u"a  b "));
    driver.setcontexttext(true, uwstring(u"\n"));
    driver.drawexternalobject(0, 0, 1, 1, "x\ny");
    driver.setproperty("PDF_INFO_TITLE", "A\"B\\");
    driver.setmetainfo("id\n", uwstring(u"t\u00E9"), uwstring());
    driver.setmetainfo("", uwstring(), uwstring());  // all empty: nothing
    driver.startsvgpath(4, 2, "onclick=\"go()\"");
    driver.startsvggroup(1, "");
    driver.endsvggroup();
    driver.endsvgpath();
    EXPECT_EQ(Take(),
              "T 0 0 Anna\\nDS\\r\\\\x\\a\n"
              "CT 1 2 1 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\n"
              "RCT 1 2 0 -45 a  b \n"
              "CTC 1 \\n\n"
              "EO 0 0 1 1 x\\ny\n"
              "P \"PDF_INFO_TITLE\" \"A\\sB\\\\\"\n"
              "MI \"id\\n\" \"t\xC3\xA9\" \"\"\n"
              "SVGbp 4 2 \"onclick=\\sgo()\\s\"\nSVGbg 1 \"\"\nSVGeg\nSVGep\n");
    // Looks over the whole output, version line included, for a raw return.
    for (const std::string& line : pgx_split_lines(out))
        EXPECT_EQ(line.find('\r'), std::string::npos);
}

TEST_F(PgxWriterTest, PathsAreMappedRoundedAndPaintedWithTheirColours)
{
    TPathCommandList path;
    // Coordinates are written in thousandths, halves rounded away from zero: -0.0005 becomes -0.5
    // and then -1, while 0.0004 becomes 0.4 and then 0.
    path_move_to(path, -0.0005, 0.0004);
    path_line_to(path, 10, 20);
    path_curve_to(path, 1, 2, 3, 4, 5, 6);
    path.Add(new TPathCommand(7));  // unknown kinds are skipped
    path_close(path);
    TDrawState state;
    state.strokeOn = true;
    // Hex 40 is 64, so the stroke paint appears as LCg 64. The colour lines go before DPb and
    // follow the same change filter as the colour calls.
    state.strokePaint = std::string("G\x40", 2);
    state.fillPaint = std::string("R\x01\x02\x03", 4);
    state.evenOdd = true;
    state.lineWidth = 0.5;
    state.lineJoin = 1;
    state.lineCap = 2;
    // The miter limit is in hundredths: 1000.5 rounds up to 1001.
    state.miterLimit = 10.005;
    Take();
    driver.drawpath(path, state);
    EXPECT_EQ(Take(),
              "LCg 64\nFCr 1 2 3\nDPb\nDPm -1 0\nDPl 10000 20000\nDPc 1000 2000 3000 4000 5000 6000 \nDPz\n"
              "DPf 1 1 1 500 2 1 1001\n");

    // The matrix maps coordinates and scales the line width.
    state.matrix.Scale(2, 2);
    TPathCommandList line;
    path_move_to(line, 1, 1);
    path_line_to(line, 2, 1);
    // The paints are the same as before, so no colour lines come this time. The point 1,1 doubles
    // to 2000 2000, and the width is multiplied by the matrix's own scale.
    driver.drawpath(line, state);
    EXPECT_EQ(Take(),
              "DPb\nDPm 2000 2000\nDPl 4000 2000\nDPf 1 1 1 " +
                  std::to_string(round_half_away(0.5 * state.matrix.GetScale() * 1000)) + " 2 1 1001\n");

    // A clip path closes with one CPz whether its commands end in a close, as path does, or not,
    // as line does. An empty one still writes CPb and CPz. No colours or widths are written here.
    driver.makeclippath(line, state);
    driver.makeclippath(path, TDrawState());
    driver.makeclippath(TPathCommandList(), state);
    driver.applyclippath(0);
    // A rule other than 0 is written as 1.
    driver.applyclippath(2);
    driver.removeclippath();
    EXPECT_EQ(Take(),
              "CPb\nCPm 2000 2000\nCPl 4000 2000\nCPz\n"
              "CPb\nCPm -1 0\nCPl 10000 20000\nCPc 1000 2000 3000 4000 5000 6000 \nCPz\n"
              "CPb\nCPz\nCPf 0\nCPf 1\nCPr\n");
    // The driver calls have left the commands with the caller, which has to free them.
    free_path_commands(path);
    free_path_commands(line);
}

TEST_F(PgxWriterTest, GradientsInUserSpaceFollowTheMatrix)
{
    TSVGLinearGradient linear;
    linear.units = TSVGGradient::unitsUserSpace;
    linear.spread = TSVGGradient::spreadReflect;
    linear.x1 = 1;
    linear.y1 = 2;
    linear.x2 = 3;
    linear.y2 = 4;
    // The opacity goes into the first byte of the colour, half of 255 giving hex 80, and the
    // paint's three bytes follow.
    linear.stops.push_back({0, std::string("R\xFF\x00\x00", 4), 0.5});
    TDrawState state;
    state.matrix.Scale(2, 2);
    Take();
    driver.setfillgradient(linear, state);
    // In user space the matrix doubles the point 1,2 to 2000 4000. Relative to the bounding box
    // the same numbers stay 1000 2000, because the box is not known yet.
    linear.units = TSVGGradient::unitsBoundingBox;
    driver.setfillgradient(linear, state);
    TSVGRadialGradient radial;
    radial.units = TSVGGradient::unitsUserSpace;
    driver.setfillgradient(radial, state);
    driver.setfillgradient(TSVGGradient(), state);
    EXPECT_EQ(Take(),
              "FGl 1 1 2000 4000 6000 8000 1 0 80FF0000\n"
              "FGl 0 1 1000 2000 3000 4000 1 0 80FF0000\n"
              "FGr 1 0 1000 1000 " +
                  std::to_string(round_half_away(0.5 * state.matrix.GetScale() * 1000)) + " 1000 1000 0\n\n");
}

TEST_F(PgxWriterTest, BitmapsOnlyWhenTheImageManagerKnowsThem)
{
    Take();
    driver.drawbitmap(1, 2, 3, 4, "part", "de", "logo.jpg", 1, 80);  // no image manager
    FakeImageServices images({"logo.jpg"});
    // Declared after the images so that it is destroyed first and the driver side loses its
    // pointer before the object goes away.
    ScopedImageServices scope(&images);
    driver.drawbitmap(1, 2, 3, 4, "part", "de", "missing.jpg", 1, 80);
    driver.drawbitmap(1, 2, 3, 4, "part", "de", "logo.jpg", 1, 80);
    EXPECT_EQ(Take(), "DB 1 2 3 4 1 80 \"part\" \"de\" \"logo.jpg\"\n");
    // The fake notes the id of the latest request, which shows the name the writer asks under.
    EXPECT_EQ(images.lastDriverId, "LYT");
}

TEST_F(PgxWriterTest, EmptyEncodingLeavesTwoBlanksThatReadBackAsEmpty)
{
    // A configured font with no encoding name.
    class NoEncodingFont : public TPRT_BaseFont {
    public:
        // The family name is what setfont looks the font up by.
        NoEncodingFont() { m_familyName = "Plain"; }
        int GetCharMetrics(int, int, const std::string&) override { return 0; }
        void WritePostScriptFont(TPSDocumentBase*, TPSFont*) override {}
        void WritePdfFont(TPDFDocumentBase*, TPDFFont*) override {}
        int GetMetric(int, double) override { return 0; }
        int GetWeight() override { return 400; }
        bool IsItalic() override { return false; }
        std::string GetEncodingName() override { return ""; }
    };
    font_registry().RegisterFont(new NoEncodingFont, "");
    driver.newpage();
    driver.setfont("Plain", 400, false, 10.5, "");
    driver.drawtext(0, 0, uwstring(u"p"));
    // The size 10.5 rounds to 11, and the empty encoding leaves two blanks in a row before the
    // exact size.
    const std::string line = "F \"Plain\" 0 400 11  10.500000";
    EXPECT_NE(out.find(line + "\n"), std::string::npos) << out;
    TPgxParser parser;
    TPgxRecord record(0);
    ASSERT_TRUE(parser.ParseLineInto(line, record));
    // A reader that merged the two blanks would find five arguments and take the size for the
    // encoding. Counted from 0, the encoding is argument 4 and the exact size argument 5.
    ASSERT_EQ(record.ArgCount(), 6);
    EXPECT_EQ(record.GetString(4), "");
    EXPECT_EQ(record.GetDouble(5), 10.5);
    // The registry outlives this test, so the added font is removed for the ones after it.
    font_registry().Reset();
}

}  // namespace
