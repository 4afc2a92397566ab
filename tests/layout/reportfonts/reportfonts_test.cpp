// The 1,000-row guest list of the end-to-end road (tests/layout/e2e) with
// every family answered by TrueType fonts, Liberation Sans or DejaVu Sans in
// their regular and bold files, through the built library's C interface:
// every font embedded as a subset, the text back from pdftotext, the first
// page rendered like its reviewed reference picture, and the PDF/A variant
// valid for PDFBox's preflight.
//
// After a deliberate change of the drawing, run with
// OV_UPDATE_PDF_REFERENCES=1, look at the pictures, and commit them.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "report_road.h"
#include "support/testfolder.h"
#include "support/tools.h"

namespace {

namespace fs = std::filesystem;

constexpr int kGuests = 1000;

struct Variant {
    const char* name;
    const char* regular;
    const char* bold;
};

const Variant kVariants[] = {
    {"liberation", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
     "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"},
    {"dejavu", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
     "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
};

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string out_dir()
{
    const fs::path dir = ovtest::OwnFolder("reportfonts");
    fs::create_directories(dir);
    return dir.string();
}

struct Gray {
    int width = 0, height = 0;
    std::string pixels;
};

Gray parse_pgm(const std::string& bytes)
{
    Gray g;
    std::istringstream in(bytes);
    std::string magic;
    int maxval = 0;
    in >> magic >> g.width >> g.height >> maxval;
    if (magic != "P5" || maxval != 255 || g.width <= 0 || g.height <= 0)
        return Gray();
    in.get();
    g.pixels.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.height));
    in.read(g.pixels.data(), static_cast<std::streamsize>(g.pixels.size()));
    return in.gcount() == static_cast<std::streamsize>(g.pixels.size()) ? g : Gray();
}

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

// Mean absolute difference per pixel and the share of pixels that differ by
// more than a quarter of the range; tolerant of anti-aliasing, not of a
// missing or moved line of text.
bool close_enough(const Gray& a, const Gray& b, std::string& why)
{
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) {
        why = "sizes differ";
        return false;
    }
    uint64_t sum = 0, strong = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const int d = std::abs(static_cast<unsigned char>(a.pixels[i]) - static_cast<unsigned char>(b.pixels[i]));
        sum += static_cast<uint64_t>(d);
        strong += d > 64;
    }
    const double mean = static_cast<double>(sum) / static_cast<double>(a.pixels.size());
    const double share = static_cast<double>(strong) / static_cast<double>(a.pixels.size());
    why = "mean difference " + std::to_string(mean) + ", strongly different " + std::to_string(share * 100) + "%";
    return mean < 0.6 && share < 0.0005;
}

class ReportFonts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_loaded = road_load(OV_BIN_DIR "/libovlayout.so.1") == 0;
        s_guests.resize(kGuests);
        road_make_guests(s_guests.data(), kGuests);
    }
    static void TearDownTestSuite()
    {
        road_font_files[0] = road_font_files[1] = nullptr;
        if (s_loaded)
            road_unload();
    }

    // The report's PGX with every family answered by the variant's files.
    std::string MakePgx(const Variant& v)
    {
        road_font_files[0] = v.regular;
        road_font_files[1] = v.bold;
        road.lyt_reset();
        EXPECT_EQ(road_initialize(), 0);
        const road_report report{s_guests.data(), kGuests, REPORT_PICTURES};
        int size = 0;
        char* text = road_report_pgx(&report, &size);
        std::string pgx = text ? std::string(text, static_cast<size_t>(size)) : std::string();
        std::free(text);
        return pgx;
    }

    static bool s_loaded;
    static std::vector<road_guest> s_guests;
};
bool ReportFonts::s_loaded = false;
std::vector<road_guest> ReportFonts::s_guests;

TEST_F(ReportFonts, GuestListInTrueTypeFontsIsEmbeddedReadableAndRendersAsReviewed)
{
    ASSERT_TRUE(s_loaded);
    if (!have_tool("pdffonts") || !have_tool("pdftotext") || !have_tool("pdftoppm") || !have_tool("qpdf"))
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        const std::string pgx = MakePgx(v);
        ASSERT_FALSE(pgx.empty());
        const std::string pdf = (fs::path(out_dir()) / (std::string(v.name) + ".pdf")).string();
        ASSERT_EQ(road_pgx_to_pdf(pgx.c_str(), pdf.c_str()), 0) << road_refusals;

        std::string out;
        EXPECT_EQ(run_command("qpdf --check '" + pdf + "'", out), 0) << out;

        ASSERT_EQ(run_command("pdffonts '" + pdf + "'", out), 0) << out;
        const std::regex row(R"(\n([A-Z]{6}\+)?(\S+)\s+(CID TrueType|TrueType|Type 1)\S*\s+\S+\s+(yes|no)\s+(yes|no))");
        int fonts = 0, embeddedSubsets = 0;
        for (std::sregex_iterator it(out.begin(), out.end(), row), end; it != end; ++it) {
            ++fonts;
            embeddedSubsets += (*it)[1].matched && (*it)[4] == "yes" && (*it)[5] == "yes";
        }
        EXPECT_GE(fonts, 2) << out;
        EXPECT_EQ(embeddedSubsets, fonts) << out;

        ASSERT_EQ(run_command("pdftotext -enc UTF-8 '" + pdf + "' -", out), 0);
        for (int i : {0, 1, 39, 500, 999})
            EXPECT_NE(out.find(s_guests[static_cast<size_t>(i)].name), std::string::npos) << s_guests[i].name;
        EXPECT_NE(out.find("Guest list"), std::string::npos);

        const std::string prefix = (fs::path(out_dir()) / v.name).string();
        ASSERT_EQ(run_command("pdftoppm -r 50 -gray -f 1 -l 1 '" + pdf + "' '" + prefix + "'", out), 0) << out;
        run_command("pdftoppm -r 50 -gray -png -f 1 -l 1 '" + pdf + "' '" + prefix + "'", out);
        // pdftoppm numbers the page with as many digits as the page count has.
        std::string rendered;
        for (const char* suffix : {"-1.pgm", "-01.pgm", "-001.pgm"})
            if (fs::exists(prefix + suffix))
                rendered = read_file(prefix + suffix);
        const std::string reference = (fs::path(OV_SOURCE_DIR) / "tests/layout/reportfonts/reference" /
                                       (std::string(v.name) + "-1.pgm.gz"))
                                          .string();
        if (std::getenv("OV_UPDATE_PDF_REFERENCES")) {
            gzFile f = gzopen(reference.c_str(), "wb9");
            ASSERT_NE(f, nullptr);
            gzwrite(f, rendered.data(), static_cast<unsigned>(rendered.size()));
            gzclose(f);
            continue;
        }
        std::string why;
        EXPECT_TRUE(close_enough(parse_pgm(rendered), parse_pgm(gunzip_file(reference)), why))
            << why << " (rendering " << prefix << ", reference " << reference << ")";
    }
}

// The validator and what it loads (Debian: libpdfbox2-java,
// libactivation-java, libjaxb-api-java).
const char* const kPreflightJars[] = {"preflight.jar",       "pdfbox2.jar",          "xmpbox.jar",  "fontbox2.jar",
                                      "commons-logging.jar", "javax.activation.jar", "jaxb-api.jar"};

TEST_F(ReportFonts, PdfaVariantPassesPreflight)
{
    ASSERT_TRUE(s_loaded);
    std::string classpath;
    for (const char* jar : kPreflightJars) {
        if (!fs::exists(fs::path("/usr/share/java") / jar) || !have_tool("java"))
            GTEST_SKIP() << "PDFBox preflight missing";
        classpath += (classpath.empty() ? "" : ":") + (fs::path("/usr/share/java") / jar).string();
    }
    const std::string pgx = MakePgx(kVariants[1]);
    const std::string pdf = (fs::path(out_dir()) / "dejavu-pdfa.pdf").string();
    const lyt_dochandle doc = road.lyt_doc_create("ovpdfadoc", "PDFA");
    ASSERT_NE(doc, 0u);
    EXPECT_EQ(road.lyt_doc_appendpgx(doc, pgx.c_str()), 0);
    EXPECT_EQ(road.lyt_doc_output2file(doc, pdf.c_str()), 0);
    road.lyt_doc_destroy(doc);
    EXPECT_NE(read_file(pdf).find("pdfaid:part"), std::string::npos);
    std::string out;
    run_command("java -cp '" + classpath + "' org.apache.pdfbox.preflight.Validator_A1b '" + pdf + "'", out);
    EXPECT_NE(out.find("is a valid PDF/A-1b file"), std::string::npos) << out;
}

}  // namespace
