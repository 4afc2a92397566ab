// The W3C SVG 1.1 tests that librsvg's test data ships with reference
// pictures (package librsvg2-tests): each test named in w3c_expected.txt as
// "pass" is drawn through the library into PDF (directly, and as PGX replayed
// into PDF), rasterised with pdftoppm and compared with its reference picture.
// The tests named "fail", each with its reason in the file, are drawn too,
// each into a whole page.
//
// Tolerance: after the reference is laid on white, a pixel differs when no
// pixel of the other picture within one pixel is within 128 (of 255) in every
// channel; a test passes while at most 1.5 % of its 480 x 360 pixels differ.
// Anti-aliased edges and the text of the test's legend in another font stay
// below that; a missing, misplaced or wrongly painted shape does not.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "drivers/pdf/pdfdriver.h"
#include "drivers/pgx/pgxdriver.h"
#include "formatting/renderer.h"
#include "formatting/svgpicture.h"
#include "support/pdfsupport.h"
#include "support/svgsupport.h"
#include "support/testdocuments.h"
#include "support/tools.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSuite = "/usr/libexec/installed-tests/RSVG/fixtures/reftests/svg1.1";
constexpr int kWidth = 480;
constexpr int kHeight = 360;
constexpr int kChannelTolerance = 128;
constexpr double kPixelTolerance = 0.015;

struct Raster {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // 3 bytes per pixel
};

uint32_t be32(const std::string& s, size_t p)
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(s[p])) << 24) |
        (static_cast<uint32_t>(static_cast<unsigned char>(s[p + 1])) << 16) |
        (static_cast<uint32_t>(static_cast<unsigned char>(s[p + 2])) << 8) |
        static_cast<uint32_t>(static_cast<unsigned char>(s[p + 3]));
}

// An 8-bit RGB or RGBA, non-interlaced PNG laid on white.
bool read_png(const fs::path& path, Raster& out)
{
    const std::string png = read_file_bytes(path);
    if (png.size() < 8 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return false;
    std::string idat;
    int colourType = 0;
    for (size_t p = 8; p + 12 <= png.size();) {
        const uint32_t length = be32(png, p);
        const std::string type = png.substr(p + 4, 4);
        if (p + 12 + length > png.size())
            return false;
        if (type == "IHDR") {
            out.width = static_cast<int>(be32(png, p + 8));
            out.height = static_cast<int>(be32(png, p + 12));
            colourType = static_cast<unsigned char>(png[p + 17]);
            if (png[p + 16] != 8 || png[p + 20] != 0 || (colourType != 2 && colourType != 6))
                return false;
        } else if (type == "IDAT") {
            idat += png.substr(p + 8, length);
        }
        p += 12 + length;
    }
    const int channels = colourType == 6 ? 4 : 3;
    const size_t stride = static_cast<size_t>(out.width) * channels;
    std::vector<unsigned char> raw((stride + 1) * static_cast<size_t>(out.height));
    uLongf rawSize = raw.size();
    if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(idat.data()), idat.size()) != Z_OK)
        return false;
    std::vector<unsigned char> previous(stride, 0), row(stride);
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* line = &raw[static_cast<size_t>(y) * (stride + 1)];
        const int filter = line[0];
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= static_cast<size_t>(channels) ? row[i - channels] : 0;
            const int b = previous[i];
            const int c = i >= static_cast<size_t>(channels) ? previous[i - channels] : 0;
            int value = line[i + 1];
            switch (filter) {
            case 1: value += a; break;
            case 2: value += b; break;
            case 3: value += (a + b) / 2; break;
            case 4: {
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                value += (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                break;
            }
            default: break;
            }
            row[i] = static_cast<unsigned char>(value);
        }
        for (int x = 0; x < out.width; ++x) {
            const unsigned char* px = &row[static_cast<size_t>(x) * channels];
            const int alpha = channels == 4 ? px[3] : 255;
            for (int k = 0; k < 3; ++k)
                out.rgb[(static_cast<size_t>(y) * out.width + x) * 3 + k] = static_cast<unsigned char>(
                    (px[k] * alpha + 255 * (255 - alpha)) / 255);
        }
        previous = row;
    }
    return true;
}

// pdftoppm's binary PPM.
bool read_ppm(const fs::path& path, Raster& out)
{
    const std::string ppm = read_file_bytes(path);
    std::istringstream in(ppm);
    std::string magic;
    int maxValue = 0;
    in >> magic >> out.width >> out.height >> maxValue;
    if (magic != "P6" || maxValue != 255)
        return false;
    in.get();
    const size_t size = static_cast<size_t>(out.width) * out.height * 3;
    const size_t start = static_cast<size_t>(in.tellg());
    if (ppm.size() < start + size)
        return false;
    out.rgb.assign(ppm.begin() + static_cast<long>(start), ppm.begin() + static_cast<long>(start + size));
    return true;
}

// Whether the pixel of a at (x, y) has a close pixel in b within one pixel.
bool has_match(const Raster& a, const Raster& b, int x, int y)
{
    const unsigned char* p = &a.rgb[(static_cast<size_t>(y) * a.width + x) * 3];
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int qx = x + dx, qy = y + dy;
            if (qx < 0 || qy < 0 || qx >= b.width || qy >= b.height)
                continue;
            const unsigned char* q = &b.rgb[(static_cast<size_t>(qy) * b.width + qx) * 3];
            if (std::abs(p[0] - q[0]) <= kChannelTolerance && std::abs(p[1] - q[1]) <= kChannelTolerance &&
                std::abs(p[2] - q[2]) <= kChannelTolerance)
                return true;
        }
    }
    return false;
}

// The share of pixels that have no close pixel in the other picture within
// one pixel (either way), so that edges a pixel apart do not count.
double difference(const Raster& a, const Raster& b)
{
    if (a.width != b.width || a.height != b.height || a.width == 0)
        return 1.0;
    size_t differing = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!has_match(a, b, x, y) || !has_match(b, a, x, y))
                ++differing;
    return static_cast<double>(differing) / (static_cast<double>(a.width) * a.height);
}

// A picture of the differing pixels (red) over the reference, as PNG.
void write_difference(const Raster& drawn, const Raster& reference, const fs::path& path)
{
    if (drawn.width != reference.width || drawn.height != reference.height)
        return;
    std::string raw;
    for (int y = 0; y < drawn.height; ++y) {
        raw += '\0';
        for (int x = 0; x < drawn.width; ++x) {
            const unsigned char* r = &reference.rgb[(static_cast<size_t>(y) * drawn.width + x) * 3];
            const bool differs = !has_match(drawn, reference, x, y) || !has_match(reference, drawn, x, y);
            raw += static_cast<char>(differs ? 255 : r[0] / 2 + 128);
            raw += static_cast<char>(differs ? 0 : r[1] / 2 + 128);
            raw += static_cast<char>(differs ? 0 : r[2] / 2 + 128);
        }
    }
    uLongf size = compressBound(raw.size());
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    packed.resize(size);
    auto chunk = [](const std::string& type, const std::string& data) {
        std::string out;
        for (int shift : {24, 16, 8, 0})
            out += static_cast<char>((data.size() >> shift) & 255);
        const std::string body = type + data;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size());
        out += body;
        for (int shift : {24, 16, 8, 0})
            out += static_cast<char>((crc >> shift) & 255);
        return out;
    };
    std::string header;
    for (uint32_t v : {static_cast<uint32_t>(drawn.width), static_cast<uint32_t>(drawn.height)})
        for (int shift : {24, 16, 8, 0})
            header += static_cast<char>((v >> shift) & 255);
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::ofstream(path, std::ios::binary) << "\x89PNG\r\n\x1a\n"
                                          << chunk("IHDR", header) << chunk("IDAT", packed) << chunk("IEND", "");
}

// The picture drawn on one 480 x 360 point page through the driver.
void draw_page(const std::string& svgText, TPRTRenderer& renderer)
{
    TSVGRendererBridge bridge(&renderer);
    TSVGDocument document(&bridge);
    document.width = kWidth;
    document.height = kHeight;
    svg_test::parse_svg(document, svgText);
    renderer.NewPage();
    renderer.SetPageFormat(kWidth * 1000, kHeight * 1000);
    document.SetBaseMatrix(TAffineMatrix());
    document.Render(bridge);
    renderer.EndPage();
    renderer.EndDocument();
    renderer.FinishOutput();
}

std::string svg_to_pdf(const std::string& svgText)
{
    std::string out;
    TStubDocument host;
    {
        TPRTRenderer renderer(&host, std::make_unique<TPDFOutputDriver>(nullptr, out, false));
        draw_page(svgText, renderer);
    }
    return out;
}

std::string svg_to_pgx(const std::string& svgText)
{
    std::string out;
    TStubDocument host;
    {
        TPRTRenderer renderer(&host, std::make_unique<TPGXOutputDriver>(nullptr, out));
        draw_page(svgText, renderer);
    }
    return out;
}

double compare_pdf(const std::string& pdf, const Raster& reference, const fs::path& stem)
{
    const fs::path pdfPath = stem.string() + ".pdf";
    std::ofstream(pdfPath, std::ios::binary) << pdf;
    std::string output;
    const std::string command = "pdftoppm -r 72 -singlefile '" + pdfPath.string() + "' '" + stem.string() + "'";
    if (run_command(command, output) != 0)
        return 1.0;
    Raster drawn;
    if (!read_ppm(stem.string() + ".ppm", drawn))
        return 1.0;
    const double share = difference(drawn, reference);
    if (share > kPixelTolerance)
        write_difference(drawn, reference, stem.string() + "-diff.png");
    return share;
}

struct Expected {
    std::string name;
    bool pass;
};

std::vector<Expected> expected_results()
{
    std::vector<Expected> out;
    std::istringstream in(read_file_bytes(fs::path(OV_SOURCE_DIR) / "tests/layout/svg/w3c_expected.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name, verdict;
        fields >> name >> verdict;
        out.push_back({name, verdict == "pass"});
    }
    return out;
}

}  // namespace

TEST(SvgW3C, PicturesMatchTheirReferences)
{
    if (!fs::exists(kSuite) || !have_tool("pdftoppm"))
        GTEST_SKIP() << "needs librsvg2-tests and pdftoppm (scripts/install-deps.sh)";
    const fs::path folder = fs::path(OV_BINARY_DIR) / "pictures/svg-w3c";
    fs::create_directories(folder);
    std::vector<Expected> tests = expected_results();
    ASSERT_FALSE(tests.empty());
#if defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers a few pictures are enough to run the road.
    if (tests.size() > 6)
        tests.resize(6);
#endif
    int passed = 0, listed = 0;
    for (const Expected& test : tests) {
        if (!test.pass)
            continue;
        ++listed;
        SCOPED_TRACE(test.name);
        const std::string text = read_file_bytes(kSuite / (test.name + ".svg"));
        Raster reference;
        ASSERT_TRUE(read_png(kSuite / (test.name + "-ref.png"), reference));
        const double direct = compare_pdf(svg_to_pdf(text), reference, folder / test.name);
        const double replayed = compare_pdf(replay_pgx_into_pdf(svg_to_pgx(text)), reference,
                                            folder / (test.name + "-pgx"));
        EXPECT_LE(direct, kPixelTolerance) << "PDF";
        EXPECT_LE(replayed, kPixelTolerance) << "PGX replayed into PDF";
        if (direct <= kPixelTolerance && replayed <= kPixelTolerance)
            ++passed;
    }
    std::printf("W3C SVG tests: %d of %d listed as passing pass\n", passed, listed);
}

// Every sample of the suite with a reference picture is in
// w3c_expected.txt, and the samples listed as failing are drawn too: each
// into a whole page of the reference's size, on both roads. Their
// differences are printed for the review of the list; one drawn within the
// tolerance is a candidate to list as passing.
TEST(SvgW3C, EverySampleIsListedAndTheFailingOnesAreDrawnOnAWholePage)
{
    if (!fs::exists(kSuite) || !have_tool("pdftoppm"))
        GTEST_SKIP() << "needs librsvg2-tests and pdftoppm (scripts/install-deps.sh)";
    const fs::path folder = fs::path(OV_BINARY_DIR) / "pictures/svg-w3c";
    fs::create_directories(folder);
    std::map<std::string, bool> listed;
    for (const Expected& test : expected_results())
        listed[test.name] = test.pass;
    std::vector<std::string> failing;
    for (const auto& entry : fs::directory_iterator(kSuite)) {
        const std::string file = entry.path().filename().string();
        if (entry.path().extension() != ".svg")
            continue;
        const std::string name = file.substr(0, file.size() - 4);
        if (!fs::exists(kSuite / (name + "-ref.png")))
            continue;
        const auto verdict = listed.find(name);
        EXPECT_NE(verdict, listed.end()) << name << " is not in w3c_expected.txt";
        if (verdict != listed.end() && !verdict->second)
            failing.push_back(name);
    }
    ASSERT_FALSE(failing.empty());
    std::sort(failing.begin(), failing.end());
#if defined(__SANITIZE_ADDRESS__)
    if (failing.size() > 6)
        failing.resize(6);
#endif
    for (const std::string& name : failing) {
        Raster reference;
        ASSERT_TRUE(read_png(kSuite / (name + "-ref.png"), reference)) << name;
        const std::string text = read_file_bytes(kSuite / (name + ".svg"));
        const double direct = compare_pdf(svg_to_pdf(text), reference, folder / name);
        const double replayed = compare_pdf(replay_pgx_into_pdf(svg_to_pgx(text)), reference, folder / (name + "-pgx"));
        const bool within = direct <= kPixelTolerance && replayed <= kPixelTolerance;
        std::printf("%s %.4f %.4f%s\n", name.c_str(), direct, replayed, within ? " within the tolerance" : "");
        // A page that cannot be rasterised, or one of another size, differs
        // wholly.
        EXPECT_LT(direct, 1.0) << name << " (PDF)";
        EXPECT_LT(replayed, 1.0) << name << " (PGX replayed into PDF)";
    }
}
