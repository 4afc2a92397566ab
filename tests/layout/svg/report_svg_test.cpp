// A report with an inline SVG picture through the library's C interface, on
// the program's road: element calls into PGX, the PGX replayed into PDF; and
// the same calls straight into PDF. Both PDF files must show the same page.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/ovlayout_api.h"
#include "support/tools.h"

namespace {

namespace fs = std::filesystem;

// The viewBox of 240 by 120 on 120mm by 60mm makes one unit half a millimetre. Gradient, marker
// and seat are reached by reference, so the page shows whether they, the transform and the styled
// text survive the way into an output format.
const char* const kPicture =
    "<svg width='120mm' height='60mm' viewBox='0 0 240 120'>"
    "<defs><linearGradient id='sky' x2='1'><stop offset='0' stop-color='#9cf'/>"
    "<stop offset='1' stop-color='navy'/></linearGradient>"
    "<marker id='arrow' viewBox='0 0 10 10' refX='5' refY='5' orient='auto' markerWidth='4' markerHeight='4'>"
    "<path d='M0 0 L10 5 L0 10 z' fill='crimson'/></marker>"
    "<g id='seat'><circle r='6' fill='orange' stroke='black'/></g></defs>"
    "<title>Hall</title>"
    "<rect x='2' y='2' width='236' height='116' rx='8' fill='url(#sky)' stroke='black'/>"
    "<rect id='table' x='80' y='35' width='80' height='50' fill='saddlebrown'/>"
    "<use xlink:href='#seat' x='70' y='45'/><use xlink:href='#seat' x='170' y='45'/>"
    "<use xlink:href='#seat' x='70' y='75'/><use xlink:href='#seat' x='170' y='75'/>"
    "<path d='M20 100 C 60 60 100 120 140 100' fill='none' stroke='crimson' stroke-width='2' "
    "marker-end='url(#arrow)'/>"
    "<ellipse cx='200' cy='20' rx='20' ry='8' fill='gold' transform='rotate(10 200 20)'/>"
    "<text x='120' y='64' font-size='12' fill='white' text-anchor='middle'>Head <tspan font-weight='bold'>"
    "table</tspan></text>"
    "</svg>";

// The report's element calls; false when a call failed.
bool write_report(lyt_dochandle document)
{
    // The chain stops at the first call that does not return 0, so the lyt_geterror text printed
    // by the callers belongs to that call.
    return lyt_doc_setencoding(document, "UTF-8") == 0 && lyt_rpt_startelement(document, "DOCUMENT") == 0 &&
        lyt_rpt_startelement(document, "BLOCK") == 0 && lyt_rpt_printtext(document, "Seating plan") == 0 &&
        lyt_rpt_endelement(document, "BLOCK") == 0 && lyt_rpt_startelement(document, "BLOCK") == 0 &&
        lyt_rpt_printxml(document, kPicture) == 0 && lyt_rpt_endelement(document, "BLOCK") == 0 &&
        lyt_rpt_endelement(document, "DOCUMENT") == 0;
}

// The page as a PPM picture (pdftoppm at 50 dpi).
std::string page_picture(const fs::path& pdf)
{
    const std::string stem = pdf.string() + "-page";
    std::string output;
    // With -singlefile pdftoppm adds just the extension to the stem, without a page number. A
    // failed run gives an empty string, which the caller's check for an empty picture turns into a
    // test failure.
    if (run_command("pdftoppm -r 50 -singlefile '" + pdf.string() + "' '" + stem + "'", output) != 0)
        return std::string();
    // The exit status of the PNG copy is not checked, since the comparison reads the PPM alone.
    run_command("pdftoppm -r 50 -png -singlefile '" + pdf.string() + "' '" + stem + "'", output);
    return read_file_bytes(stem + ".ppm");
}

}  // namespace

TEST(SvgReport, PgxReplayedIntoPdfShowsWhatPdfShows)
{
    if (!have_tool("pdftoppm"))
        GTEST_SKIP() << "needs pdftoppm";
    const fs::path folder = fs::path(OV_BINARY_DIR) / "pictures/svg-report";
    fs::create_directories(folder);

    const lyt_dochandle pgxDocument = lyt_doc_create("ovdoc", "PGX");
    ASSERT_NE(pgxDocument, 0u);
    ASSERT_TRUE(write_report(pgxDocument)) << lyt_geterror();
    int size = 0;
    // The first call passes no buffer: it must answer LYT_BUFFER_TOO_SMALL and leave the needed
    // size in size, with which the second call then fills the string.
    ASSERT_EQ(lyt_doc_output2buf(pgxDocument, nullptr, &size), LYT_BUFFER_TOO_SMALL);
    std::string pgx(static_cast<size_t>(size), '\0');
    ASSERT_EQ(lyt_doc_output2buf(pgxDocument, pgx.data(), &size), 0);
    lyt_doc_destroy(pgxDocument);
    // The text ends at the first NUL, which may come before the reported size; without a NUL the
    // whole buffer is kept.
    pgx.resize(pgx.find('\0') == std::string::npos ? pgx.size() : pgx.find('\0'));
    // The picture's pieces are in the PGX: paths, the gradient, the text.
    EXPECT_NE(pgx.find("Head"), std::string::npos);
    // Two stops follow the count, with offsets in percent and colours as alpha, red, green, blue:
    // #9cf is FF99CCFF at 0, navy is FF000080 at 100.
    EXPECT_NE(pgx.find("FGl 0 0 0 0 1000 0 2 0 FF99CCFF 100 FF000080"), std::string::npos) << "the sky gradient";

    const lyt_dochandle replayed = lyt_doc_create("ovpdfdoc", "PDF");
    ASSERT_EQ(lyt_doc_appendpgx(replayed, pgx.c_str()), 0) << lyt_geterror();
    ASSERT_EQ(lyt_doc_output2file(replayed, (folder / "replayed.pdf").c_str()), 0) << lyt_geterror();
    lyt_doc_destroy(replayed);

    const lyt_dochandle direct = lyt_doc_create("direct", "PDF");
    ASSERT_TRUE(write_report(direct)) << lyt_geterror();
    ASSERT_EQ(lyt_doc_output2file(direct, (folder / "direct.pdf").c_str()), 0) << lyt_geterror();
    lyt_doc_destroy(direct);

    const std::string a = page_picture(folder / "replayed.pdf");
    const std::string b = page_picture(folder / "direct.pdf");
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    size_t differing = 0, inked = 0;
    // The pictures are compared byte by byte, a pixel being three bytes. The cast to unsigned char
    // is needed where char is signed: 255 against 0 would become -1 against 0, a difference of 1
    // that passes as equal.
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::abs(static_cast<int>(static_cast<unsigned char>(a[i])) -
                     static_cast<int>(static_cast<unsigned char>(b[i]))) > 8)
            ++differing;
        if (static_cast<unsigned char>(b[i]) < 200)
            ++inked;
    }
    EXPECT_LE(differing, a.size() / 1000) << "PGX replayed into PDF differs from PDF";
    // The picture is there: a good part of the page is painted.
    EXPECT_GT(inked, a.size() / 50);
}

// The same calls into PostScript: Ghostscript draws the page as it draws the
// PDF file of the calls.
TEST(SvgReport, PostScriptShowsWhatPdfShows)
{
    if (!have_tool("gs"))
        GTEST_SKIP() << "needs ghostscript";
    const fs::path folder = fs::path(OV_BINARY_DIR) / "pictures/svg-report";
    fs::create_directories(folder);
    // The format name doubles as document name and file extension, which gives gs.PS and gs.PDF.
    for (const char* format : {"PS", "PDF"}) {
        const lyt_dochandle document = lyt_doc_create(format, format);
        ASSERT_TRUE(write_report(document)) << lyt_geterror();
        const fs::path file = folder / (std::string("gs.") + format);
        ASSERT_EQ(lyt_doc_output2file(document, file.c_str()), 0) << lyt_geterror();
        lyt_doc_destroy(document);
        std::string output;
        ASSERT_EQ(run_command("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r50 -sOutputFile='" + file.string() +
                                  ".ppm' '" + file.string() + "' 2>&1",
                              output),
                  0)
            << output;
        // The error stream is merged into output by 2>&1, so an error text fails the test even
        // when the exit status is 0.
        EXPECT_EQ(output.find("Error"), std::string::npos) << output;
    }
    std::string ignored;
    run_command("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r50 -sOutputFile='" + (folder / "ps.png").string() +
                    "' '" + (folder / "gs.PS").string() + "'",
                ignored);
    const std::string a = read_file_bytes(folder / "gs.PS.ppm");
    const std::string b = read_file_bytes(folder / "gs.PDF.ppm");
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    size_t differing = 0, inked = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::abs(static_cast<int>(static_cast<unsigned char>(a[i])) -
                     static_cast<int>(static_cast<unsigned char>(b[i]))) > 24)
            ++differing;
        if (static_cast<unsigned char>(a[i]) < 200)
            ++inked;
    }
    // The bounds are wider than in the PGX test: one byte in 200 may be off by more than 24, there
    // one in 1000 by more than 8. For a picture of 600000 bytes that is 3000 against 600.
    EXPECT_LE(differing, a.size() / 200) << "PostScript differs from PDF";
    EXPECT_GT(inked, a.size() / 50);
}

TEST(SvgReport, ANestedSvgEndTagDoesNotEndThePicture)
{
    const lyt_dochandle document = lyt_doc_create("nested", "PGX");
    ASSERT_NE(document, 0u);
    ASSERT_EQ(lyt_doc_setencoding(document, "UTF-8"), 0);
    ASSERT_EQ(lyt_rpt_startelement(document, "DOCUMENT"), 0);
    ASSERT_EQ(lyt_rpt_startelement(document, "BLOCK"), 0);
    // The call accepts the picture although its last path is broken; the error comes out when the
    // block ends.
    ASSERT_EQ(lyt_rpt_printxml(document,
                               "<svg width='50pt' height='50pt'><svg width='10' height='10'>"
                               "<rect width='5' height='5'/></svg><rect x='20' width='5' height='5'/>"
                               "<path d='M0 0 L 10'/></svg>"),
              0);
    // The broken path data reaches the caller as error 451 with its text.
    EXPECT_EQ(lyt_rpt_endelement(document, "BLOCK"), 451);
    EXPECT_NE(std::string(lyt_geterror()).find("SVG error: parse_path: Unexpected end of path"), std::string::npos)
        << lyt_geterror();
    // The result is not checked; the call closes the document before its output is fetched.
    lyt_rpt_endelement(document, "DOCUMENT");
    int size = 0;
    ASSERT_EQ(lyt_doc_output2buf(document, nullptr, &size), LYT_BUFFER_TOO_SMALL);
    std::string pgx(static_cast<size_t>(size), '\0');
    ASSERT_EQ(lyt_doc_output2buf(document, pgx.data(), &size), 0);
    lyt_doc_destroy(document);
    std::istringstream lines(pgx);
    std::string line;
    int paths = 0;
    // A DPb line counts as one drawn path. Had the inner end tag closed the picture, the outer
    // rect and the path after it would be missing and the count would fall short of 3.
    while (std::getline(lines, line))
        if (line == "DPb")
            ++paths;
    // Both rects and the path's move-to; the nested svg's end closed only it.
    EXPECT_EQ(paths, 3);
}
