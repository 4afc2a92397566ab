// Files of the PDF driver checked by tools nobody here wrote: qpdf, pdfinfo,
// pdftotext, pdftoppm and the PDF/A validator of Apache PDFBox.
//
// The rendering of the sample document is compared with reviewed reference
// pictures (50 dpi gray, reference/sample-N.pgm.gz). After a deliberate
// change of the drawing, run the test with OV_UPDATE_PDF_REFERENCES=1 to
// write new references into the source tree, look at them, and commit them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include <zlib.h>

#include "drivers/pgx/pgxdriver.h"
#include "pdftestutil.h"
#include "sampledocument.h"

namespace {

namespace fs = std::filesystem;

// render reads this many pages and the tests index its result up to this count, so it must match
// the pages draw_sample_document draws.
constexpr int kSamplePages = 3;

struct Gray {
    int width = 0;
    int height = 0;
    std::string pixels;
};

// A binary PGM (P5, maxval 255); an empty picture when it is not one.
Gray parse_pgm(const std::string& bytes)
{
    // The header goes through formatted reads. If one fails, maxval stays at 0 or the sizes are
    // not positive, and the check below returns the empty picture.
    Gray g;
    std::istringstream in(bytes);
    std::string magic;
    int maxval = 0;
    in >> magic >> g.width >> g.height >> maxval;
    if (magic != "P5" || maxval != 255 || g.width <= 0 || g.height <= 0)
        return Gray();
    // Exactly one whitespace byte separates the header from the pixels. Skipping whitespace in
    // general would also swallow leading pixels whose value happens to be that of a blank or a
    // newline.
    in.get();
    g.pixels.resize(static_cast<size_t>(g.width) * g.height);
    in.read(g.pixels.data(), static_cast<std::streamsize>(g.pixels.size()));
    // A file cut short counts as no picture, so a Gray with pixels has exactly width times height
    // of them. compare relies on this when it indexes both pictures with one counter.
    if (in.gcount() != static_cast<std::streamsize>(g.pixels.size()))
        return Gray();
    return g;
}

// A file that cannot be opened gives an empty string. parse_pgm turns that into an empty picture
// and compare into the worst Difference, so a missing reference fails the test and needs no check
// of its own.
std::string gunzip_file(const std::string& path)
{
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f)
        return std::string();
    std::string out;
    char buffer[65536];
    int n;
    while ((n = gzread(f, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    gzclose(f);
    return out;
}

void gzip_file(const std::string& path, const std::string& bytes)
{
    gzFile f = gzopen(path.c_str(), "wb9");
    // ASSERT_NE returns from this function alone, which is why it must be void; the calling test
    // goes on with its next page.
    ASSERT_NE(f, nullptr) << path;
    gzwrite(f, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(f);
}

// How far two renderings differ: the mean absolute difference per pixel and
// the share of pixels that differ by more than a quarter of the range.
struct Difference {
    // The defaults are the worst result, far beyond the limits of close_enough. compare returns
    // them untouched when the pictures cannot be compared.
    double mean = 1e9;
    double strongShare = 1.0;
};

Difference compare(const Gray& a, const Gray& b)
{
    Difference d;
    // Testing one picture for emptiness is enough, since equal sizes mean equal pixel counts. It
    // also keeps the divisions below from dividing by zero.
    if (a.width != b.width || a.height != b.height || a.pixels.empty())
        return d;
    uint64_t sum = 0, strong = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        // Plain char may be signed, so the bytes are widened as unsigned. Otherwise 200 would read
        // as -56, and its distance to 100 would be 156, not 100.
        const int diff = std::abs(static_cast<unsigned char>(a.pixels[i]) - static_cast<unsigned char>(b.pixels[i]));
        sum += static_cast<uint64_t>(diff);
        // The limit is strict: a difference of 64 still passes, 65 counts as strong. An A4 page at
        // 50 dpi has about 413 by 585 pixels, so close_enough tolerates roughly 48 strong ones.
        if (diff > 64)
            ++strong;
    }
    d.mean = static_cast<double>(sum) / static_cast<double>(a.pixels.size());
    d.strongShare = static_cast<double>(strong) / static_cast<double>(a.pixels.size());
    return d;
}

// Small enough to let anti-aliasing differ, large enough to see a missing
// line of text (about 0.05% of a page at 50 dpi).
bool close_enough(const Difference& d) { return d.mean < 0.5 && d.strongShare < 0.0002; }

// The pages of a PDF file rendered at 50 dpi in gray.
std::vector<Gray> render(const std::string& pdfPath, const std::string& prefix)
{
    std::string output;
    const int rc = run_command("pdftoppm -r 50 -gray '" + pdfPath + "' '" + prefix + "'", output);
    // EXPECT is used because ASSERT cannot return from a function with a result. After a failure
    // the loop still adds one entry per page, empty where there is no file, so callers may index
    // the vector.
    EXPECT_EQ(rc, 0) << output;
    std::vector<Gray> pages;
    // pdftoppm pads the page number to the width of the page count. One digit is right for fewer
    // than ten pages; a longer document would need padded names here.
    for (int page = 1; page <= kSamplePages; ++page)
        pages.push_back(parse_pgm(read_file(prefix + "-" + std::to_string(page) + ".pgm")));
    return pages;
}

// The driver writes into the string given to its constructor, and the text is complete once finish
// has run. draw_sample_document leaves startdocument, enddocument and finish to this function.
std::string make_sample_pdf()
{
    std::string out;
    TPDFOutputDriver driver(nullptr, out, false);
    driver.startdocument();
    draw_sample_document(driver);
    driver.enddocument();
    driver.finish();
    return out;
}

// Same calls as make_sample_pdf with another driver, so a difference between the two results in
// the replay test comes from the drivers or the replay, not from the drawing.
std::string make_sample_pgx()
{
    std::string pgx;
    TPGXOutputDriver driver(nullptr, pgx);
    driver.startdocument();
    draw_sample_document(driver);
    driver.enddocument();
    driver.finish();
    return pgx;
}

bool have_render_tools()
{
    return have_tool("qpdf") && have_tool("pdfinfo") && have_tool("pdftotext") && have_tool("pdftoppm");
}

TEST(PdfTools, SampleDocumentPassesTheToolsAndMatchesItsReference)
{
    if (!have_render_tools())
        GTEST_SKIP() << "qpdf or poppler-utils missing";
    const std::string path = write_test_file("sample.pdf", make_sample_pdf());
    std::string output;

    // The exit code and the message are checked separately, so a run that succeeds without
    // reporting a clean syntax check still fails here.
    EXPECT_EQ(run_command("qpdf --check '" + path + "'", output), 0) << output;
    EXPECT_NE(output.find("No syntax or stream encoding errors found"), std::string::npos) << output;

    // Every page has its own size: portrait, landscape, portrait.
    ASSERT_EQ(run_command("pdfinfo -box -f 1 -l 3 '" + path + "'", output), 0) << output;
    // Page sizes are set in thousandths of a point and pdfinfo prints two decimals: 595275 is
    // 595.275 and shows as 595.28, 841889 shows as 841.89. The second page has the two swapped.
    const char* boxes[] = {"Page +1 MediaBox: +0\\.00 +0\\.00 +595\\.28 +841\\.89",
                           "Page +2 MediaBox: +0\\.00 +0\\.00 +841\\.89 +595\\.28",
                           "Page +3 MediaBox: +0\\.00 +0\\.00 +595\\.28 +841\\.89", "Pages: +3\n"};
    for (const char* box : boxes)
        EXPECT_TRUE(std::regex_search(output, std::regex(box))) << box << "\n" << output;

    // The final dash sends the text to standard output, where run_command picks it up.
    ASSERT_EQ(run_command("pdftotext -enc UTF-8 '" + path + "' -", output), 0) << output;
    for (const std::string& text : sample_document_texts())
        EXPECT_NE(output.find(text), std::string::npos) << text << "\n" << output;

    const std::string prefix = (fs::path(test_output_dir()) / "sample").string();
    const std::vector<Gray> pages = render(path, prefix);
    // The same pictures as PNG for people to look at.
    run_command("pdftoppm -r 50 -gray -png '" + path + "' '" + prefix + "'", output);
    // The presence of the variable decides, not its value: setting it to 0 also rewrites the
    // references.
    const bool update = std::getenv("OV_UPDATE_PDF_REFERENCES") != nullptr;
    for (int page = 1; page <= kSamplePages; ++page) {
        const Gray& rendered = pages[page - 1];
        // Stops the test before a failed rendering could be stored as a reference in update mode.
        ASSERT_FALSE(rendered.pixels.empty()) << "page " << page;
        const std::string reference = (fs::path(OV_SOURCE_DIR) / "tests/layout/pdf/reference" /
                                       ("sample-" + std::to_string(page) + ".pgm.gz"))
                                          .string();
        if (update) {
            fs::create_directories(fs::path(reference).parent_path());
            // Stores the file as pdftoppm wrote it, header included, because parse_pgm reads the
            // reference in the same way as a fresh rendering.
            gzip_file(reference, read_file(prefix + "-" + std::to_string(page) + ".pgm"));
            continue;
        }
        const Difference d = compare(rendered, parse_pgm(gunzip_file(reference)));
        EXPECT_TRUE(close_enough(d)) << "page " << page << ": mean difference " << d.mean << ", strongly different "
                                     << d.strongShare * 100 << "% (rendering in " << prefix << "-" << page
                                     << ".pgm, reference " << reference << ")";
    }
}

// Draws the sample once straight to PDF and once to PGX, turns the PGX into PDF, and compares the
// renderings page by page. No stored reference is involved, so a change of the drawing itself does
// not disturb this test.
TEST(PdfTools, ReplayedPgxRendersLikeTheDirectPdf)
{
    if (!have_render_tools())
        GTEST_SKIP() << "qpdf or poppler-utils missing";
    const std::string pgx = make_sample_pgx();
    write_test_file("sample.pgx", pgx);
    const std::string direct = write_test_file("direct.pdf", make_sample_pdf());
    const std::string replayed = write_test_file("replayed.pdf", replay_pgx_into_pdf(pgx));
    std::string output;
    EXPECT_EQ(run_command("qpdf --check '" + replayed + "'", output), 0) << output;

    const std::string dir = test_output_dir();
    const std::vector<Gray> a = render(direct, (fs::path(dir) / "direct").string());
    const std::vector<Gray> b = render(replayed, (fs::path(dir) / "replayed").string());
    for (int page = 0; page < kSamplePages; ++page) {
        const Difference d = compare(a[page], b[page]);
        EXPECT_TRUE(close_enough(d)) << "page " << page + 1 << ": mean difference " << d.mean << ", strongly different "
                                     << d.strongShare * 100 << "%";
    }
}

// ---------------------------------------------------------------------------
// PDF/A

void draw_graphics(TPRTOutputDriver& d)
{
    // No text is drawn, so no font is needed and the file can pass as PDF/A. The two pages differ
    // in orientation, and the format is set after newpage because it belongs to the page just
    // begun.
    d.newpage();
    d.setpageformat(595275, 841889);
    d.setfillcolor(30, 90, 200);
    d.fillrect(56693, 56693, 200000, 100000);
    d.setfillcolorgray(128);
    d.fillpoly([] {
        TPRTPointList p;
        p.Add({100000, 300000});
        p.Add({300000, 300000});
        p.Add({200000, 450000});
        return p;
    }());
    d.setstrokecolor(200, 0, 0);
    d.drawline(56693, 500000, 500000, 500000, 2000);
    d.endpage();
    d.newpage();
    d.setpageformat(841889, 595275);
    d.drawrect(100000, 100000, 300000, 200000, 1000);
    d.endpage();
}

TEST(PdfTools, GraphicsOnlyPdfaPassesTheValidator)
{
    if (!have_preflight())
        GTEST_SKIP() << "Java or the PDFBox preflight jar is missing";
    std::string out;
    {
        // The last argument turns on PDF/A output.
        TPDFOutputDriver driver(nullptr, out, true);
        driver.startdocument();
        // The values hold characters outside ASCII and, in the subject, the XML markup characters
        // & and <. PDF/A-1 wants the document information repeated in XMP, which is XML, so these
        // must be escaped there and still agree with the plain entries.
        driver.setproperty("PDF_INFO_TITLE", "Seating plan \xE2\x80\x93 Gala");
        driver.setproperty("PDF_INFO_AUTHOR", "Jörg Müller");
        driver.setproperty("PDF_INFO_CREATOR", "Orvanel");
        driver.setproperty("PDF_INFO_SUBJECT", "Tables & seats <2024>");
        driver.setproperty("PDF_INFO_KEYWORDS", "gala, dinner");
        driver.setproperty("PDF_INFO_TRAPPED", "False");
        driver.setproperty("PDF_INFO_COMPANY", "Orvanel");
        driver.setproperty("PDF_INFO_CREATIONDATE", "20240615183000");
        driver.setproperty("PDF_INFO_MODDATE", "20240615183000");
        driver.setproperty("PDF_ROOTINFO_LANG", "de-DE");
        draw_graphics(driver);
        driver.finish();
        EXPECT_TRUE(driver.Errors().empty());
    }
    const std::string path = write_test_file("pdfa-graphics.pdf", out);
    std::string output;
    EXPECT_EQ(run_command("qpdf --check '" + path + "'", output), 0) << output;
    EXPECT_TRUE(preflight(path, output)) << output;
}

TEST(PdfTools, PdfaWithABuiltInFontIsNotPresentedAsConformant)
{
    if (!have_preflight())
        GTEST_SKIP() << "Java or the PDFBox preflight jar is missing";
    std::string out;
    // The errors are copied out because the driver ends with the inner block, while the checks
    // come after it.
    std::vector<TPDFAError> errors;
    {
        TPDFOutputDriver driver(nullptr, out, true);
        driver.startdocument();
        driver.newpage();
        driver.setfont("Helvetica", 400, false, 12, "Cp1252");
        driver.drawtext(72000, 72000, uwstring(u"Not embedded"));
        driver.endpage();
        driver.finish();
        errors = driver.Errors();
        EXPECT_FALSE(driver.Document().ClaimedPDFA());
    }
    // ASSERT guards the indexing below. The order is fixed too: the error naming the font comes
    // first.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].code, 461);
    EXPECT_EQ(errors[0].message, "Font 'Helvetica' not embedded!");
    EXPECT_EQ(errors[1].code, 460);
    const std::string path = write_test_file("pdfa-builtin-font.pdf", out);
    std::string output;
    // Missing conformance is no syntax error: the file must still pass qpdf while the validator
    // refuses it.
    EXPECT_EQ(run_command("qpdf --check '" + path + "'", output), 0) << output;
    EXPECT_FALSE(preflight(path, output)) << output;
    // The font has no program in the file, and the file does not claim to
    // be PDF/A (no identification schema in its XMP packet).
    EXPECT_NE(output.find("3.1.3"), std::string::npos) << output;
    EXPECT_NE(output.find("7.11"), std::string::npos) << output;
}

}  // namespace
