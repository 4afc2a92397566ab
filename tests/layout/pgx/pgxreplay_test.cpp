// The PGX replay onto a recording driver: what each record calls, the
// drawing state it keeps, and the limits it puts on untrusted PGX.
#include <gtest/gtest.h>

#include "drivers/recordingdriver.h"
#include "pgxtestutil.h"

namespace {

// Replays the text onto a fresh recorder and returns what it noted, so a test compares whole lists
// of lines and an extra, lost or reordered driver call fails it. With started set, the driver
// counts as already inside a document. Replay messages are dropped unless the caller passes a
// string for them.
std::vector<std::string> replay_lines(const std::string& pgx, bool started = false, std::string* messages = nullptr)
{
    TRecordingDriver rec;
    const std::string m = replay_pgx(pgx, &rec, started);
    if (messages)
        *messages = m;
    return rec.Lines();
}

using Lines = std::vector<std::string>;

TEST(PgxReplay, DocumentRecordsAndTheClosingEnddocument)
{
    // V leaves no call. DS and DF give the first two lines, and the end of the replay adds the
    // second enddocument even though DF has already sent one.
    EXPECT_EQ(replay_lines("V 1.0\nDS\nDF\n"), (Lines{"startdocument", "enddocument", "enddocument"}));
    // A document its driver has started already is not started again.
    EXPECT_EQ(replay_lines("DS\nNP\nDS\n", true), (Lines{"newpage", "enddocument"}));
    // The second DS finds the document started by the first and is dropped.
    EXPECT_EQ(replay_lines("DS\nDS\n", false), (Lines{"startdocument", "enddocument"}));
}

TEST(PgxReplay, RecordsBecomeDriverCalls)
{
    // The expected calls follow the order of these records. Fs and PB leave no call. A sixth
    // argument of F is the exact size and wins over the rounded one, so 13 with 12.500000 gives
    // 12.5. CR with a zero height resets the clip just as four zeros do, LCg keeps the low byte
    // (300 - 256 = 44), and the decimal comma in 0,5 reads as 0.5. The literal is split before the
    // e because the compiler would otherwise take it into the hex escape.
    const std::string pgx =
        "PF 595276 841890\nCH 800000\nSP 2\nF \"Arial\" 1 700 13 Cp1252\nF \"Arial\" 0 400 13 Cp1252 12.500000\n"
        "Fx \"Times\" 0 700 9 Cp1252 9.000000\nFs \"Times-Bold\" 0 700 9 Cp1252 9.000000\n"
        "T 1 2 Gr\xC3\xBC\xC3\x9F"
        "e\\n\nRT 1 2 90 r\nCT 1 2 1 c\nRCT 1 2 1 -30 rc\nCTC 0 before\n"
        "CR 0 0 0 0\nCR 1 2 10 0\nCR 1 2 3 4\nFCr 1 2 3\nFCg 4\nTCr 5 6 7\nTCg 8\nLCr 9 10 11\nLCg 300\n"
        "PB\nDM 1\nDL 1 2 3 4 5\nDR 1 2 3 4 5\nFR 1 2 3 4\nDP 2 1 2 3 4 9\nFP 1 5 6 \nCP 0 \nVC 1\nPI 1\n"
        "EO 1 2 3 4 room 7\nTM 1 0 0 -1 0,5 2\nMI \"id\" \"t\\n\" \"d\"\nSVGbp 4 2 \"ev\\s\"\nSVGbg 1 \"\"\n"
        "SVGeg\nSVGep\nEP\n";
    const Lines expected = {
        "setpageformat 595276 841890",
        "setcropheight 800000",
        "setpage 2",
        "setfont \"Arial\" 700 1 13 \"Cp1252\"",
        "setfont \"Arial\" 400 0 12.5 \"Cp1252\"",
        "setcurrentfont \"Times\" 700 0 9 \"Cp1252\"",
        "drawtext 1 2 \"Gr\xC3\xBC\xC3\x9F"
        "e\\n\"",
        "drawrtext 1 2 90 \"r\"",
        "drawcomplextext 1 2 1 \"c\"",
        "drawrcomplextext 1 2 1 -30 \"rc\"",
        "setcontexttext 0 \"before\"",
        "resetclip",
        "resetclip",
        "cliprect 1 2 3 4",
        "setfillcolor 1 2 3",
        "setfillcolorgray 4",
        "setfontcolor 5 6 7",
        "setfontcolorgray 8",
        "setstrokecolor 9 10 11",
        "setstrokecolorgray 44",
        "setdrawmode 1",
        "drawline 1 2 3 4 5",
        "drawrect 1 2 3 4 5",
        "fillrect 1 2 3 4",
        "drawpoly [1,2 3,4] 9",
        "fillpoly [5,6]",
        "clippoly []",
        "setvarcolor 1",
        "setprintignore 1",
        "drawexternalobject 1 2 3 4 \"room 7\"",
        "settransform 1 0 0 -1 0.5 2",
        "setmetainfo \"id\" \"t\\n\" \"d\"",
        "startsvgpath 4 2 \"ev\\s\"",
        "startsvggroup 1 \"\"",
        "endsvggroup",
        "endsvgpath",
        "endpage",
        "enddocument",
    };
    EXPECT_EQ(replay_lines(pgx), expected);
}

TEST(PgxReplay, PathsKeepTheirStateAndClipPathsAreBracketed)
{
    // Coordinates and widths are thousandths, so -500 gives -0.5 and 2500 gives 2.5, while the
    // miter limit is in hundredths. DPf takes fill, stroke, even-odd, width, cap, join and miter
    // in that order, hence "1 2" becomes cap=1 join=2. The second DPf draws the same path again
    // because drawing keeps it until the next DPb. A clip path is used up by its CPf: the second
    // CPf gets an empty one, after a savestate of its own.
    const std::string pgx =
        "DPb\nDPm 1000 2000\nDPl -500 0\nDPc 1 2 3 4 5 6 \nDPz\nDPf 0 1 1 2500 1 2 1000\nDPf 1 0 0 1000 0 0 400\n"
        "DPb\nDPf 1 1 0 1000 0 0 400\n"
        "CPb\nCPm 0 0\nCPl 1000 0\nCPz\nCPf 1\nCPf 0\nCPr\n";
    const std::string box = "evenodd=1 join=2 cap=1 miter=10 matrix=[1 0 0 1 0 0]";
    const std::string path = "[M 1 2 L -0.5 0 C 0.001 0.002 0.003 0.004 0.005 0.006 Z]";
    const Lines expected = {
        "drawpath " + path + " fill=0 fillpaint=- fillopacity=0 stroke=1 strokepaint=- width=2.5 " + box,
        "drawpath " + path +
            " fill=1 fillpaint=- fillopacity=0 stroke=0 strokepaint=- width=1 evenodd=0 join=0 cap=0 miter=4 "
            "matrix=[1 0 0 1 0 0]",
        "drawpath [] fill=1 fillpaint=- fillopacity=0 stroke=1 strokepaint=- width=1 evenodd=0 join=0 cap=0 "
        "miter=4 matrix=[1 0 0 1 0 0]",
        "savestate",
        "makeclippath [M 0 0 L 1 0 Z] fill=1 fillpaint=- fillopacity=0 stroke=1 strokepaint=- width=1 evenodd=0 "
        "join=0 cap=0 miter=4 matrix=[1 0 0 1 0 0]",
        "applyclippath 1",
        "savestate",
        "makeclippath [] fill=1 fillpaint=- fillopacity=0 stroke=1 strokepaint=- width=1 evenodd=0 join=0 cap=0 "
        "miter=4 matrix=[1 0 0 1 0 0]",
        "applyclippath 0",
        "removeclippath",
        "enddocument",
    };
    EXPECT_EQ(replay_lines(pgx), expected);
}

TEST(PgxReplay, GradientStopsBecomeOpaquePaints)
{
    // After the coordinates come the number of stops and then pairs of offset in percent and
    // colour as alpha, red, green, blue. The alpha 80 of the first stop is dropped, so its opacity
    // is 1. A colour that can't be read, such as zz, leaves the stop in place with an empty paint.
    const Lines lines = replay_lines("FGl 1 2 1000 2000 3000 4000 2 0 80FF0000 100 FF00FF00\n"
                                     "FGr 0 0 500 500 500 400 400 1 50 zz\n");
    ASSERT_EQ(lines.size(), 3u);
    // The text from " fill=" on describes the drawing state, which this test leaves out.
    EXPECT_EQ(lines[0].substr(0, lines[0].find(" fill=")),
              "setfillgradient linear units=1 spread=2 x1=1 y1=2 x2=3 y2=4 stops=[0:R:FF0000:1 1:R:00FF00:1]");
    EXPECT_EQ(lines[1].substr(0, lines[1].find(" fill=")),
              "setfillgradient radial units=0 spread=0 cx=0.5 cy=0.5 r=0.5 fx=0.4 fy=0.4 stops=[0.5:-:1]");
}

TEST(PgxReplay, ColourTextsToPaints)
{
    // A paint is a kind letter followed by raw bytes: R with three, G with one, K with four. The
    // lengths are spelled out because a zero byte would otherwise end the string early.
    EXPECT_EQ(pgx_color_to_paint("#FF8000"), std::string("R\xFF\x80\x00", 4));
    // Each digit of the short form is doubled, so f80 means FF8800.
    EXPECT_EQ(pgx_color_to_paint("#f80"), std::string("R\xFF\x88\x00", 4));
    // The number is a percentage of darkness: 25 leaves three quarters of 256, which is C0, and
    // values beyond 100 stop at black.
    EXPECT_EQ(pgx_color_to_paint("gray25"), std::string("G\xC0", 2));
    EXPECT_EQ(pgx_color_to_paint("GRAY200"), std::string("G\x00", 2));
    EXPECT_EQ(pgx_color_to_paint("rgb(1, 2,3)"), std::string("R\x01\x02\x03", 4));
    EXPECT_EQ(pgx_color_to_paint("Red"), std::string("R\xFF\x00\x00", 4));
    EXPECT_EQ(pgx_color_to_paint("%0A0B0C0D"), std::string("K\x0A\x0B\x0C\x0D", 5));
    // Five digits fit neither hex form, and 300 doesn't fit a byte. Both give an empty paint
    // instead of a guessed colour.
    EXPECT_EQ(pgx_color_to_paint("#12345"), "");
    EXPECT_EQ(pgx_color_to_paint("rgb(1,2,300)"), "");
}

TEST(PgxReplay, PropertiesPassOnlyTheAllowedKeys)
{
    // Keys match in either case and are passed on as written. The dropped ones include those that
    // would name a file or change how the output file is opened, which a PGX text must not decide.
    const Lines lines = replay_lines(
        "P \"PDF_INFO_TITLE\" \"Seating\"\nP \"pdf_rootinfo_lang\" \"de\"\nP \"XMP_METADATA\" \"x\"\nP \"PDFA\" \"true\"\n"
        "P \"PAPERBIN\" \"Tray 1\"\nP \"BACKGROUNDFORM\" \"/etc/passwd\"\nP \"PPDFILE\" \"../x.ppd\"\n"
        "P \"FILEOPENMODE\" \"APPEND\"\nP \"DEBUG\" \"1\"\nP \"Tray 1\" \"Upper\"\n");
    EXPECT_EQ(lines,
              (Lines{"setproperty \"PDF_INFO_TITLE\" \"Seating\"", "setproperty \"pdf_rootinfo_lang\" \"de\"",
                     "setproperty \"XMP_METADATA\" \"x\"", "setproperty \"PDFA\" \"true\"",
                     "setproperty \"PAPERBIN\" \"Tray 1\"", "enddocument"}));
}

TEST(PgxReplay, ImageNamesLoseTheirFolders)
{
    // Both kinds of slash separate folders, and the part and language names are cut the same way
    // as the file name. A name that ends up as ".." or empty draws nothing, so four records give
    // two calls.
    const Lines lines = replay_lines("DB 1 2 3 4 1 80 \"p\" \"de\" \"../../etc/logo.jpg\"\n"
                                     "DB 1 2 3 4 1 80 \"a/b\" \"..\\\\de\" \"C:\\\\img\\\\x.png\"\n"
                                     "DB 1 2 3 4 1 80 \"p\" \"de\" \"img/..\"\n"
                                     "DB 1 2 3 4 1 80 \"p\" \"de\" \"\"\n");
    EXPECT_EQ(lines,
              (Lines{"drawbitmap 1 2 3 4 \"p\" \"de\" \"logo.jpg\" 1 80",
                     "drawbitmap 1 2 3 4 \"b\" \"de\" \"x.png\" 1 80", "enddocument"}));
}

TEST(PgxReplay, UnhandledRecordsAreReportedAndSkipped)
{
    std::ostringstream messages;
    TRecordingDriver rec;
    TPgxRenderer renderer;
    renderer.SetMessageStream(&messages);
    renderer.SetDriver(&rec, true);
    // Types 0 and 57 have no handler and leave a message each. The other three are accepted
    // silently, without a call, even though these records carry no arguments.
    for (int type : {0, 57, 9, 22, 39})
        renderer.ReplayRecord(TPgxRecord(type));
    renderer.EndReplay();
    EXPECT_EQ(messages.str(), "PGX record of type 0 not handled.\nPGX record of type 57 not handled.\n");
    EXPECT_EQ(rec.Lines(), (Lines{"enddocument"}));
}

TEST(PgxReplay, WithoutADriverNothingHappens)
{
    std::ostringstream messages;
    // Text and path records both run against the null driver, and the test passes if nothing is
    // dereferenced and nothing is reported.
    replay_pgx_text("DS\nT 1 2 x\nDPm 1 1\nDPf 1 1 1 1 1 1 1\n", nullptr, true, &messages);
    EXPECT_EQ(messages.str(), "");
}

TEST(PgxReplay, HugeCountsCannotExhaustMemory)
{
    // A record made by hand with a count far beyond its arguments.
    TRecordingDriver rec;
    TPgxRenderer renderer;
    renderer.SetDriver(&rec, true);
    TPgxRecord record(26);
    // The count promises far more points than follow. Points are read while arguments last, so the
    // single pair gives [1,2] and no space is set aside for the claimed number.
    record.AddArg(new TPgxInteger(INT32_MAX));
    record.AddArg(new TPgxInteger(1));
    record.AddArg(new TPgxInteger(2));
    renderer.ReplayRecord(record);
    TPgxRecord gradient(46);
    for (int k = 0; k < 6; ++k)
        gradient.AddArg(new TPgxInteger(0));
    // Six numbers come before the stop count in the layout of FGl, so the count is again huge,
    // this time with no stop behind it.
    gradient.AddArg(new TPgxInteger(INT32_MAX));
    renderer.ReplayRecord(gradient);
    renderer.EndReplay();
    const Lines lines = rec.Lines();
    // The two records and the closing enddocument make three lines; stopping here keeps the
    // indexing below in range.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "fillpoly [1,2]");
    EXPECT_NE(lines[1].find("stops=[]"), std::string::npos);
}

}  // namespace
