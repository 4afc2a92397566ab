// A page of every kind of picture and two gradient fills, rendered by
// poppler: each picture's quarters show their colours, the page matches its
// reviewed reference picture, and the PDF/A file passes the validator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <zlib.h>

#include "../pdftestutil.h"
#include "drivers/outputdriver.h"
#include "imagefixtures.h"

namespace {

namespace fs = std::filesystem;

// Gives the driver its pictures by name. The constructor registers the object as the image service
// and the destructor clears that again, so a store has to stay alive while a page is being made
// from it. Only LoadImageData delivers anything; the other two lookups find nothing.
class StoredImages : public TDriverImageServices {
public:
    StoredImages() { set_driver_image_services(this); }
    ~StoredImages() override { set_driver_image_services(nullptr); }
    bool ResolveImageName(const std::string&, const std::string&, const std::string&, const std::string&,
                          std::string&) override
    {
        return false;
    }
    // The returned pointer leads into the entries themselves, so adding an entry can invalidate
    // it: fill the store before drawing. Names must match exactly, case included, and type is left
    // alone when nothing is found.
    const std::string* LoadImageData(const std::string&, const std::string&, const std::string& file,
                                     const std::string&, const std::string&, int& type) override
    {
        for (Entry& e : entries)
            if (e.name == file) {
                type = e.type;
                return &e.bytes;
            }
        return nullptr;
    }
    const std::string* GetImageData(const std::string&, int&) override { return nullptr; }

    struct Entry {
        std::string name;
        std::string bytes;
        // The same type number is handed to the driver along with the bytes: 2 for the BMPs, 3 for
        // JPEG, 4 for PNG and 5 for TIFF.
        int type;
        // Expected colours of the quarters: top-left, top-right, bottom-left, bottom-right.
        Rgb quarters[4];
    };
    std::vector<Entry> entries;
};

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};
constexpr Rgb kNavy{0, 0, 128}, kYellow{255, 255, 0};
constexpr Rgb gray(uint8_t v) { return {v, v, v}; }

// The order of the entries fixes their places on the page, because make_page and expect_quarters
// both turn the index into a tile. Without the CMYK picture there are 13 entries, with it 14;
// either way they take four rows.
void fill_store(StoredImages& s, bool withCmyk)
{
    const Rgb colours[4] = {kRed, kGreen, kBlue, kWhite};
    auto add = [&](const char* name, std::string bytes, int type, std::initializer_list<Rgb> q) {
        StoredImages::Entry e{name, std::move(bytes), type, {}};
        // At most four colours may be passed, as the copy does not check the size of quarters.
        std::copy(q.begin(), q.end(), e.quarters);
        s.entries.push_back(std::move(e));
    };
    add("rgb.jpg", make_jpeg(3), 3, {colours[0], colours[1], colours[2], colours[3]});
    add("gray.jpg", make_jpeg(1), 3, {gray(0), gray(80), gray(160), gray(240)});
    if (withCmyk)
        // Pure CMYK green and blue are duller on screen than RGB's.
        add("cmyk.jpg", make_jpeg(4), 3, {kRed, {0, 166, 79}, {46, 49, 145}, kWhite});
    add("rgba.png", make_png_rgba(), 4, {kWhite, kGreen, kBlue, kWhite});
    add("gray.png", make_png_gray(), 4, {gray(0), gray(80), gray(160), gray(240)});
    add("lzw.tif", make_tiff_rgb(), 5, {kRed, kGreen, kBlue, kWhite});
    const std::pair<const char*, BmpOptions> bmps[] = {
        {"1.bmp", {.bits = 1}},
        {"4.bmp", {.bits = 4}},
        {"8.bmp", {.bits = 8}},
        {"16.bmp", {.bits = 16, .bitfields = true}},
        {"24.bmp", {.bits = 24, .topDown = true}},
        {"32.bmp", {.bits = 32}},
        {"rle4.bmp", {.bits = 4, .rle = true}},
        {"rle8.bmp", {.bits = 8, .rle = true}},
    };
    for (const auto& [name, options] : bmps) {
        // One bit gives two colours, split left and right, so the bottom quarters repeat the top
        // ones.
        if (options.bits == 1)
            add(name, make_bmp(options), 2, {kNavy, kYellow, kNavy, kYellow});
        else
            add(name, make_bmp(options), 2, {kRed, kGreen, kBlue, kWhite});
    }
}

// Tiles of 130 by 60 points, four to a row.
constexpr int kTileW = 130000, kTileH = 60000;
// Positions are in thousandths of a point. Entry 5 is in column 1 of row 1, at 170000 by 120000,
// which is 170 by 120 points; the steps leave gaps of 10 points across and 20 down.
int tile_x(size_t i) { return 30000 + static_cast<int>(i % 4) * 140000; }
int tile_y(size_t i) { return 40000 + static_cast<int>(i / 4) * 80000; }

// Frees the path's commands at the end of the scope, so it has to outlive the drawpath call that
// uses them.
struct OwnedPath {
    ~OwnedPath() { free_path_commands(path); }
    TPathCommandList path;
};

// Each gradient is set just before the path it fills. The top is in thousandths of a point, the
// path coordinates in whole points, hence the division by 1000.
void draw_gradients(TPRTOutputDriver& d, int top)
{
    // A colour is the letter R and three raw bytes. They are appended one at a time because a zero
    // byte would end a string built from a plain literal.
    std::string red = "R", blue = "R", yellow = "R";
    red += char(255), red += char(0), red += char(0);
    blue += char(0), blue += char(0), blue += char(255);
    yellow += char(255), yellow += char(255), yellow += char(0);
    TSVGLinearGradient linear;
    linear.stops = {{0, red, 1}, {0.5, yellow, 1}, {1, blue, 1}};
    d.setfillgradient(linear, TDrawState());
    OwnedPath band;
    const double y = top / 1000.0;
    path_move_to(band.path, 30, y);
    path_line_to(band.path, 300, y);
    path_line_to(band.path, 300, y + 60);
    path_line_to(band.path, 30, y + 60);
    path_close(band.path);
    d.drawpath(band.path, TDrawState());

    TSVGRadialGradient radial;
    // Centre and radius are in the square's own coordinates, 0 to 100. Its corners are about 70.7
    // from the centre, beyond the radius of 50, so they show the last stop, blue.
    radial.units = TSVGGradient::unitsUserSpace;
    radial.cx = radial.fx = 50;
    radial.cy = radial.fy = 50;
    radial.r = 50;
    radial.stops = {{0, yellow, 1}, {1, blue, 1}};
    d.setfillgradient(radial, TDrawState());
    TDrawState state;
    // Only the matrix moves the square into place: with a top of 380 points it covers 340 to 440
    // across and 360 to 460 down.
    state.matrix.Set(1, 0, 0, 1, 340, y - 20);
    OwnedPath square;
    path_move_to(square.path, 0, 0);
    path_line_to(square.path, 100, 0);
    path_line_to(square.path, 100, 100);
    path_line_to(square.path, 0, 100);
    path_close(square.path);
    d.drawpath(square.path, state);
}

std::string make_page(const StoredImages& store, bool pdfa, int& gradientTop)
{
    std::string out;
    TPDFOutputDriver driver(nullptr, out, pdfa);
    driver.startdocument();
    driver.setproperty("PDF_INFO_TITLE", "Pictures");
    driver.newpage();
    for (size_t i = 0; i < store.entries.size(); ++i)
        driver.drawbitmap(tile_x(i), tile_y(i), kTileW, kTileH, "", "", store.entries[i].name, 2, 80);
    // Adding 3 rounds up to the first free row: 13 entries give index 16, row 4, so 360000, and
    // the extra 20000 makes 380000. The radial square starts 20 points higher and still clears the
    // last tiles, which end at 340000.
    gradientTop = tile_y(store.entries.size() + 3) + 20000;
    draw_gradients(driver, gradientTop);
    driver.endpage();
    driver.finish();
    EXPECT_TRUE(driver.ImageErrors().empty());
    EXPECT_TRUE(driver.Errors().empty());
    return out;
}

struct Picture {
    int width = 0, height = 0;
    std::string rgb;
    // Takes points from the top left of the page and truncates to a pixel: 165 points at 40 dpi is
    // 91.67, so column 91. The point must lie on the page, since no bounds are checked.
    Rgb At(double xPoints, double yPoints, double dpi) const
    {
        const int x = static_cast<int>(xPoints * dpi / 72.0), y = static_cast<int>(yPoints * dpi / 72.0);
        const auto* p = reinterpret_cast<const uint8_t*>(rgb.data()) + (static_cast<size_t>(y) * width + x) * 3;
        return {p[0], p[1], p[2]};
    }
};

// Reads a binary PPM with 8-bit samples. Anything else, empty input included, gives a Picture of
// width 0, which the tests check for.
Picture parse_ppm(const std::string& bytes)
{
    Picture p;
    std::istringstream in(bytes);
    std::string magic;
    int maxval = 0;
    in >> magic >> p.width >> p.height >> maxval;
    if (magic != "P6" || maxval != 255)
        return Picture();
    // Exactly one whitespace byte separates the header from the pixels. Skipping more could
    // swallow samples that happen to have a whitespace value.
    in.get();
    p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
    in.read(p.rgb.data(), static_cast<std::streamsize>(p.rgb.size()));
    return p;
}

// The tolerance applies to each channel separately and is inclusive: with 48, a 207 passes for 255
// and a 206 does not.
bool near(const Rgb& a, const Rgb& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string describe(const Rgb& c)
{
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
}

// Writes the given bytes compressed, or reads the file back when there are none. A file that
// cannot be opened gives an empty string, which parse_ppm turns into a picture of width 0, so the
// size comparison fails.
std::string gz(const std::string& path, const std::string* write = nullptr)
{
    gzFile f = gzopen(path.c_str(), write ? "wb9" : "rb");
    if (!f)
        return std::string();
    std::string out;
    if (write) {
        gzwrite(f, write->data(), static_cast<unsigned>(write->size()));
    } else {
        char buffer[65536];
        int n;
        // Zero marks the end and a negative count an error; both stop the loop and keep what was
        // read so far.
        while ((n = gzread(f, buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<size_t>(n));
    }
    gzclose(f);
    return out;
}

// Must equal the -r value in both commands of render, or At looks at the wrong pixels.
constexpr double kDpi = 40;

// With -singlefile the output name is the prefix and its extension, without a page number. The
// second run leaves a PNG beside the PPM; its result is not checked and nothing here reads it.
Picture render(const std::string& pdf, const std::string& stem)
{
    const std::string prefix = (fs::path(test_output_dir()) / stem).string();
    std::string output;
    EXPECT_EQ(run_command("pdftoppm -r 40 -singlefile '" + pdf + "' '" + prefix + "'", output), 0) << output;
    run_command("pdftoppm -r 40 -singlefile -png '" + pdf + "' '" + prefix + "'", output);
    return parse_ppm(read_file(prefix + ".ppm"));
}

void expect_quarters(const Picture& page, const StoredImages& store)
{
    for (size_t i = 0; i < store.entries.size(); ++i) {
        const StoredImages::Entry& e = store.entries[i];
        const double x = tile_x(i) / 1000.0, y = tile_y(i) / 1000.0, w = kTileW / 1000.0, h = kTileH / 1000.0;
        // The samples keep away from the seams between quarters and from the tile's edges. For the
        // first tile they fall at 56 and 134 points across, 55 and 88 down.
        const double px[4] = {x + 0.2 * w, x + 0.8 * w, x + 0.2 * w, x + 0.8 * w};
        const double py[4] = {y + 0.25 * h, y + 0.25 * h, y + 0.8 * h, y + 0.8 * h};
        for (int q = 0; q < 4; ++q) {
            const Rgb got = page.At(px[q], py[q], kDpi);
            EXPECT_TRUE(near(got, e.quarters[q], 48))
                << e.name << " quarter " << q << ": " << describe(got) << ", expected " << describe(e.quarters[q]);
        }
    }
}

TEST(PdfImageRendering, EveryPictureKindShowsItsColoursAndTheGradientsRun)
{
    if (!have_tool("pdftoppm") || !have_tool("qpdf"))
        GTEST_SKIP() << "qpdf or poppler-utils missing";
    StoredImages store;
    // The CMYK picture stays out of this PDF/A page; the next test draws it on an ordinary one.
    fill_store(store, false);
    int gradientTop = 0;
    const std::string path = write_test_file("pictures-pdfa.pdf", make_page(store, true, gradientTop));
    std::string output;
    EXPECT_EQ(run_command("qpdf --check '" + path + "'", output), 0) << output;
    const Picture page = render(path, "pictures-pdfa");
    // Has to stop the test, because At on an empty picture would read outside its data.
    ASSERT_GT(page.width, 0);
    expect_quarters(page, store);

    // The linear band runs red, yellow, blue; the radial square is yellow in
    // its centre and blue in its corners.
    const double y = gradientTop / 1000.0 + 30;
    // The band covers 30 to 300 points, so 165 is exactly its middle stop, and 33 and 297 lie 3
    // points inside its ends.
    EXPECT_TRUE(near(page.At(33, y, kDpi), kRed, 40)) << describe(page.At(33, y, kDpi));
    EXPECT_TRUE(near(page.At(165, y, kDpi), kYellow, 40)) << describe(page.At(165, y, kDpi));
    EXPECT_TRUE(near(page.At(297, y, kDpi), kBlue, 40)) << describe(page.At(297, y, kDpi));
    const double top = gradientTop / 1000.0 - 20;
    EXPECT_TRUE(near(page.At(390, top + 50, kDpi), kYellow, 40)) << describe(page.At(390, top + 50, kDpi));
    // Two points inside the corner is still about 68 from the centre, well past the radius.
    EXPECT_TRUE(near(page.At(342, top + 2, kDpi), kBlue, 40)) << describe(page.At(342, top + 2, kDpi));

    // The whole page against its reviewed reference.
    const std::string reference = std::string(OV_SOURCE_DIR) + "/tests/layout/pdf/reference/pictures.ppm.gz";
    const std::string rendered = read_file((fs::path(test_output_dir()) / "pictures-pdfa.ppm").string());
    // Setting the variable, even to an empty value, rewrites the reference from this rendering and
    // skips the comparison.
    if (std::getenv("OV_UPDATE_PDF_REFERENCES")) {
        gz(reference, &rendered);
    } else {
        const Picture expected = parse_ppm(gz(reference));
        // Equal sizes are needed before the loop, which uses one index for both pictures.
        ASSERT_EQ(expected.width, page.width);
        ASSERT_EQ(expected.height, page.height);
        size_t strong = 0;
        double sum = 0;
        for (size_t i = 0; i < page.rgb.size(); ++i) {
            const int d = std::abs(uint8_t(page.rgb[i]) - uint8_t(expected.rgb[i]));
            sum += d;
            strong += d > 64 ? 1 : 0;
        }
        EXPECT_LT(sum / page.rgb.size(), 1.0);
        // Counts single channel samples, not pixels: of 400,000 samples at most 199 may differ by
        // more than 64. This catches a small, strong change that the mean above would hide.
        EXPECT_LT(strong, page.rgb.size() / 2000);
    }

    // Comes last, so that all the checks above have run even where the validator is not installed.
    if (!have_preflight())
        GTEST_SKIP() << "Java or the PDFBox preflight jar is missing";
    EXPECT_TRUE(preflight(path, output)) << output;
}

TEST(PdfImageRendering, AdobeCmykJpegIsShownUninverted)
{
    if (!have_tool("pdftoppm"))
        GTEST_SKIP() << "poppler-utils missing";
    StoredImages store;
    fill_store(store, true);
    int gradientTop = 0;
    const std::string path = write_test_file("pictures-cmyk.pdf", make_page(store, false, gradientTop));
    const Picture page = render(path, "pictures-cmyk");
    ASSERT_GT(page.width, 0);
    // If the stored inversion were taken literally, the white quarter would come out dark, far
    // outside the tolerance.
    expect_quarters(page, store);
}

}  // namespace
