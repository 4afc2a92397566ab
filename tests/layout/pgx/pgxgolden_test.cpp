// Scripted drawing sequences through the PGX writer, compared with reviewed
// golden files: the PGX text (NAME.pgx), the calls as the recording driver
// saw them (NAME.calls) and the calls the replay of that PGX makes
// (NAME.replay). Replaying the PGX into a new PGX writer must give the same
// text again, plus the closing DF of the replay; only the "lossy" script,
// which uses what the format documents as not carried, differs, and its
// replayed text is a golden file of its own (lossy.replayed.pgx).
//
// OV_UPDATE_GOLDEN=1 rewrites the golden files; review them before committing.
#include <gtest/gtest.h>

#include <functional>

#include "drivers/pgx/pgxdriver.h"
#include "drivers/recordingdriver.h"
#include "fonts/fontregistry.h"
#include "pgxtestutil.h"
#include "support/golden.h"

namespace {

using Script = std::function<void(TPRTOutputDriver&)>;

// The name carries its full ending, such as "report.pgx", because one script has several golden
// files.
void check_golden(const std::string& name, const std::string& actual)
{
    ovtest::ExpectGolden("layout/pgx/golden/" + name, actual);
}

// What one run leaves behind: the text the PGX writer produced and the recorder's list of the
// calls that produced it.
struct Output {
    std::string pgx;
    std::string calls;
};

// The script talks only to the recorder, which hands each call on to the PGX writer, so both
// members of the result describe the same calls. The result is declared first, so the string the
// writer fills outlives both drivers.
Output write(const Script& script)
{
    Output run;
    TPGXOutputDriver pgx(nullptr, run.pgx);
    TRecordingDriver rec(&pgx);
    script(rec);
    run.calls = rec.Text();
    return run;
}

// Same chain as in write(), with the PGX text driving it instead of a script. The empty string
// expected from replay_pgx means no complaint; the check is not fatal, so a failed replay still
// returns its output for the comparisons that follow.
Output replay(const std::string& pgx)
{
    Output run;
    TPGXOutputDriver writer(nullptr, run.pgx);
    TRecordingDriver rec(&writer);
    EXPECT_EQ(replay_pgx(pgx, &rec, false), "");
    run.calls = rec.Text();
    return run;
}

// Takes no length, so it suits only literals without an embedded NUL; hostile_script builds such a
// string by length instead.
uwstring u(const char16_t* text) { return uwstring(text); }

// Covers the ordinary report calls: text, lines, boxes, clipping, pictures and a second page.
// Coordinates are large integers, and the page of 595276 by 841890 is A4 when read as thousandths
// of a point.
void report_script(TPRTOutputDriver& d)
{
    // setbasefont takes a font object and not a name, so the font has to be looked up first.
    TPRT_BaseFont* courier = font_registry().FindFont("Courier", 400, false);
    TPRTPointList triangle;
    triangle.Add({300000, 400000});
    triangle.Add({350000, 480000});
    triangle.Add({250000, 480000});

    d.startdocument();
    d.setproperty("PDF_INFO_TITLE", "Seating plan");
    d.newpage();
    d.setpageformat(595276, 841890);
    d.setcropheight(800000);
    d.setvarcolor(false);
    d.setfont("Helvetica", 700, false, 14, "Cp1252");
    d.setfontcolorgray(0);
    d.drawtext(56693, 70000, u(u"Seating plan \u2013 Hall A"));
    d.setvarcolor(true);
    // A fractional size needs more than an integer argument. The reader test shows an F line with
    // 11 as the whole size and 10.5 as an extra sixth argument.
    d.setfont("Times", 400, true, 10.5, "Cp1252");
    d.setfontcolor(0, 0, 128);
    d.drawtext(56693, 90000, u(u"Anna M\u00FCller"));
    // Repeats the colour already set, so the golden files pin what a redundant call leads to.
    d.setfontcolor(0, 0, 128);
    // The double blank and the blank at the end are part of the text and must survive the trip
    // through a line of PGX.
    d.drawtext(56693, 104000, u(u"Jean-Fran\u00E7ois  Dupont "));
    d.setvarcolor(false);
    d.setstrokecolorgray(128);
    d.drawline(56693, 110000, 538583, 110000, 500);
    d.setfillcolor(230, 230, 250);
    d.fillrect(56693, 120000, 200000, 40000);
    d.setstrokecolorgray(128);
    d.drawrect(56693, 120000, 200000, 40000, 1000);
    d.cliprect(56693, 120000, 200000, 40000);
    d.setfont("Helvetica", 400, false, 9, "Cp1252");
    d.drawtext(60000, 140000, u(u"Table 1: 8 seats"));
    // The clip spans 120000 to 160000 vertically and the triangle starts at 400000, so the clip
    // has to end before the triangle is drawn.
    d.resetclip();
    d.setfillcolorgray(200);
    d.fillpoly(triangle);
    d.drawpoly(triangle, 750);
    d.setprintignore(true);
    d.drawbitmap(400000, 40000, 120000, 60000, "images", "de", "logo.jpg", 1, 80);
    d.setprintignore(false);
    d.drawexternalobject(56693, 500000, 480000, 250000, "OBJ17|3");
    d.drawrtext(30000, 600000, 90, u(u"Table 3"));
    d.setbasefont(courier, 9);
    // The arrow has no code in Cp1252, the code page named in the setfont calls, so this text
    // depends on the font object set just before.
    d.drawtext(60000, 780000, u(u"\u2192 fallback"));
    d.endpage();
    d.newpage();
    d.setpageformat(595276, 841890);
    d.setfont("Helvetica", 400, false, 9, "Cp1252");
    d.drawtext(56693, 70000, u(u"Page 2"));
    d.setcontexttext(false, u(u"\u05D0"));
    d.setcontexttext(true, u(u"\u05D1"));
    d.drawcomplextext(56693, 90000, 1, u(u"\u05E9\u05DC\u05D5\u05DD"));
    d.drawrcomplextext(56693, 110000, 0, 45, u(u"\u0627\u0644"));
    // Changes the page while the second one is still open, so the text after it follows a page
    // switch that no newpage call made.
    d.setpage(1);
    d.drawtext(56693, 820000, u(u"1 / 2"));
    d.endpage();
    d.enddocument();
    d.finish();
}

// Covers paths, clip paths, gradients and the nesting of an SVG path around a group. The same
// state object is passed on and altered between calls, so moving a line changes what later calls
// receive.
void svg_script(TPRTOutputDriver& d)
{
    TDrawState state;
    state.matrix.Translate(100.0, 200.0);
    state.matrix.Scale(2, 2);
    state.strokeOn = true;
    // The length is given because the paint bytes may be zero: built from the literal alone, this
    // string would end after the "R".
    state.strokePaint = std::string("R\x00\x80\x00", 4);
    state.fillPaint = std::string("G\xE0", 2);
    state.lineWidth = 1.5;
    state.lineJoin = 1;
    state.lineCap = 1;
    TPathCommandList star;
    path_move_to(star, 0, 0);
    path_line_to(star, 10.25, 0);
    path_curve_to(star, 12, 2, 12, 8, 10, 10);
    path_close(star);
    // A second subpath after the close, with tiny values of either sign to pin how numbers next to
    // zero are written.
    path_move_to(star, -0.0005, 0.0004);
    path_line_to(star, 1, 1);
    TPathCommandList clip;
    path_move_to(clip, 0, 0);
    path_line_to(clip, 50, 0);
    path_line_to(clip, 50, 50);

    d.startdocument();
    d.newpage();
    d.setpageformat(595276, 841890);
    d.settransform(1, 0, 0, 1, 0, 0);
    // The attributes hold both quotes and a line feed, which must be escaped to stay within one
    // quoted argument on one line.
    d.startsvgpath(4, 1, "onclick=\"select('seat 12')\"\nonmouseover=\"hi()\"");
    d.setmetainfo("seat-12", u(u"Seat 12"), u(u"Window \u00B7 left"));
    d.startsvggroup(0, "");
    d.drawpath(star, state);
    d.savestate();
    d.makeclippath(clip, state);
    d.applyclippath(1);
    state.evenOdd = true;
    state.strokeOn = false;
    d.drawpath(star, state);
    d.removeclippath();
    TSVGLinearGradient linear;
    linear.units = TSVGGradient::unitsUserSpace;
    linear.x1 = 0;
    linear.x2 = 50;
    // The last value is 1.0 in these stops because a translucent stop is not carried; lossy_script
    // uses 0.5 for that case.
    linear.stops.push_back({0.0, std::string("R\xFF\x00\x00", 4), 1.0});
    linear.stops.push_back({0.5, std::string("G\x80", 2), 1.0});
    linear.stops.push_back({1.0, std::string("R\x00\x00\xFF", 4), 1.0});
    d.setfillgradient(linear, state);
    d.drawpath(clip, state);
    TSVGRadialGradient radial;
    radial.spread = TSVGGradient::spreadRepeat;
    radial.stops.push_back({0.25, std::string("R\x10\x20\x30", 4), 1.0});
    d.setfillgradient(radial, state);
    // A fresh state instead of the altered one, so the path is also drawn with default settings.
    d.drawpath(clip, TDrawState());
    d.setdrawmode(true);
    d.setstrokecolorgray(128);
    d.drawrect(0, 0, 10000, 10000, 100);
    d.setdrawmode(false);
    d.endsvggroup();
    d.endsvgpath();
    d.endpage();
    d.enddocument();
    // The command lists are released by hand, and only here, after the last call that takes them.
    free_path_commands(star);
    free_path_commands(clip);
}

// Texts and names from documents that try to break the line structure.
void hostile_script(TPRTOutputDriver& d)
{
    d.startdocument();
    // A raw line break here would make "DS" the start of a line of its own, and DS is a mnemonic.
    d.setproperty("PDF_INFO_AUTHOR", "Mallory \"M\"\r\nDS");
    d.newpage();
    d.setfont("Helvetica", 400, false, 10, "Cp1252");
    // Written raw, this would read back as three records: a short text, a new page and another
    // text.
    d.drawtext(0, 10000, u(u"Eve\nNP\nT 0 0 injected"));
    const char16_t withNul[] = u"C:\\Users\\eve \"quoted\"\ttab\u0000nul";
    // The array size counts the terminator, hence the minus one; passing the length keeps the NUL
    // in the middle and the "nul" after it.
    d.drawtext(0, 20000, uwstring(withNul, static_cast<int>(sizeof withNul / sizeof withNul[0]) - 1));
    d.drawtext(0, 30000, u(u"trailing blanks   "));
    // Left raw at the end of a line, this carriage return would be dropped by pgx_split_lines and
    // the text would come back empty.
    d.drawrtext(0, 40000, 180, u(u"\r"));
    d.setcontexttext(false, u(u"line1\nline2"));
    d.drawcomplextext(0, 50000, 1, u(u"\u05D0\n\u05D1"));
    d.drawexternalobject(0, 0, 1000, 1000, "OBJ\nDF");
    d.setmetainfo("id\"x", u(u"title\n"), u(u"\\"));
    // A backslash followed by the letter n, not a line feed; it must come back as these two
    // characters.
    d.startsvggroup(0, "onclick=\"a\\nb\"");
    d.endsvggroup();
    d.endpage();
    d.enddocument();
}

// What the format does not carry (see drivers/pgx/pgxformat.h).
void lossy_script(TPRTOutputDriver& d)
{
    TList<int> indices;
    indices.Add(0);
    TGlyphPositionList positions;
    positions.Add({0.0f, 0.0f});
    TSVGLinearGradient translucent;
    translucent.stops.push_back({0.0, std::string("R\xFF\x00\x00", 4), 0.5});
    TPRTImageSize size;

    d.startdocument();
    // Contrasts with the next property, whose value says that it is kept.
    d.setproperty("BACKGROUNDFORM", "/etc/form.pdf");
    d.setproperty("PDF_INFO_SUBJECT", "kept");
    d.newpage();
    d.setfont("Helvetica", 400, false, 10, "Cp1252");
    d.setfillcolorgray(10);
    d.setfillcolorgray(10);
    d.savestate();
    d.getimagesize("images", "", "logo.jpg", 0, 0, size);
    d.drawglyphtext(0, 0, u(u"\u0041\u0042"), u(u"ab"), indices, positions);
    d.drawrglyphtext(0, 0, 90, u(u"\u0041"), u(u"a"), indices, positions);
    d.setbasefont(nullptr, 12);
    d.drawtext(0, 0, u(u"no font object"));
    d.setfillgradient(translucent, TDrawState());
    // The name includes a folder. The fake image services know the picture both with and without
    // it, so either form of the name can be found.
    d.drawbitmap(0, 0, 100, 100, "images", "de", "img/photo.jpg", 0, 75);
    d.setmetainfo("", uwstring(), uwstring());
    d.endpage();
    d.enddocument();
}

// The parameter pairs a script with its name, which is also the stem of its golden files.
class PgxGoldenTest : public ::testing::TestWithParam<std::pair<const char*, Script>> {
protected:
    // Fonts are looked up in a shared registry, so it is reset to keep one script from affecting
    // the next.
    void SetUp() override { font_registry().Reset(); }
};

TEST_P(PgxGoldenTest, WriterReaderAndReplayAgreeWithTheGoldenFiles)
{
    const std::string name = GetParam().first;
    FakeImageServices images({"logo.jpg", "img/photo.jpg", "photo.jpg"});
    // Declared after the services it points to, so it is destroyed before them.
    ScopedImageServices scope(&images);

    const Output direct = write(GetParam().second);
    check_golden(name + ".pgx", direct.pgx);
    check_golden(name + ".calls", direct.calls);
    // A line break that slipped through unescaped would show up here as a line with an unknown
    // first word. Without a blank, find returns npos and the whole line is looked up, as for "DF".
    for (const std::string& line : pgx_split_lines(direct.pgx))
        EXPECT_TRUE(line.empty() || pgx_find_mnemonic(line.substr(0, line.find(' '))) != nullptr) << line;

    const Output replayed = replay(direct.pgx);
    check_golden(name + ".replay", replayed.calls);
    if (name == "lossy")
        check_golden(name + ".replayed.pgx", replayed.pgx);
    else
        EXPECT_EQ(replayed.pgx, direct.pgx + "DF\n");

    // Replaying the replayed text changes nothing more than the closing DF.
    EXPECT_EQ(replay(replayed.pgx).pgx, replayed.pgx + "DF\n");
}

// The last argument names each case after its script, so names must be unique and usable in a test
// name. A new script also needs its golden files.
INSTANTIATE_TEST_SUITE_P(Scripts, PgxGoldenTest,
                         ::testing::Values(std::make_pair("report", Script(report_script)),
                                           std::make_pair("svg", Script(svg_script)),
                                           std::make_pair("hostile", Script(hostile_script)),
                                           std::make_pair("lossy", Script(lossy_script))),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
