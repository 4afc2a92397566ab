// What the PostScript driver writes: page content of the drawing
// operations, the file's structure, paper trays from a PPD file, images and
// gradients; files converted by Ghostscript and their pictures compared
// with reviewed references.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <zlib.h>

#include "drivers/ps/ppdfile.h"
#include "drivers/ps/psdriver.h"
#include "fonts/fontregistry.h"
#include "imagefixtures.h"
#include "support/testfolder.h"
#include "support/tools.h"

namespace {

namespace fs = std::filesystem;

constexpr int kA4W = 595276, kA4H = 841890;

// A driver with an open page of known height. The height matters to nearly each expected number,
// because the driver counts y from the top and PostScript from the bottom: y 100000 comes out as
// 841.890 - 100 = 741.890.
struct PsFixture {
    PsFixture() : driver(nullptr, output)
    {
        driver.startdocument();
        driver.newpage();
        driver.setpageformat(kA4W, kA4H);
    }
    std::string Fresh()
    {
        const std::string& all = driver.CurrentPage()->Content();
        // A new page starts with shorter content than the position remembered from the one before.
        // The limit keeps substr from throwing, but a test that changes pages has to set seen back
        // to 0 to get the text from its start.
        std::string fresh = all.substr(std::min(seen, all.size()));
        seen = all.size();
        return fresh;
    }
    // Comes before the driver, which holds a reference to it.
    std::string output;
    TPSOutputDriver driver;
    size_t seen = 0;
};

// Frees the path's commands at the end of the scope, also when an ASSERT leaves the test early.
struct OwnedPath {
    ~OwnedPath() { free_path_commands(path); }
    TPathCommandList path;
};

fs::path out_dir()
{
    const fs::path dir = ovtest::OwnFolder("ps_out");
    fs::create_directories(dir);
    return dir;
}

std::string write_file(const std::string& name, const std::string& bytes)
{
    const fs::path path = out_dir() / name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path goes to Ghostscript.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

TEST(PsDriver, TextSharesOneBlockAndColoursAreWrittenOnce)
{
    PsFixture f;
    f.driver.setfont("Helvetica", 400, false, 10.5, "Cp1252");
    f.driver.drawtext(72000, 100000, uwstring(u"Hi"));
    f.driver.drawtext(72000, 120000, uwstring(u"Ho"));
    // The first text opens the block and sets font and colour. The second needs just its position
    // and string.
    EXPECT_EQ(f.Fresh(),
              "q BT\n/_Helvetica_Cp1252 10.500000 Tf\n0.000 g\n72.000 741.890 (Hi) Tshow\n"
              "72.000 721.890 (Ho) Tshow\n");
    f.driver.drawrtext(72000, 100000, 90, uwstring(u"Up"));
    // Rotated text stays in the same block and takes its angle as a third number.
    EXPECT_EQ(f.Fresh(), "72.000 741.890 90 (Up) Rshow\n");
    f.driver.setstrokecolorgray(0);
    f.driver.drawline(0, 0, 100000, 0, 1000);
    // The line leaves the text block; its colour equals the text colour but
    // "ET Q" restored the colour of before the block.
    EXPECT_EQ(f.Fresh(), "ET Q\n0.000 G\n0.000 841.890 m \n100.000 841.890 l\n1.000 w S\n");
    f.driver.setfillcolorgray(0);
    f.driver.fillrect(10000, 20000, 30000, 40000);
    // The rectangle starts at its top edge, 841.890 - 20 = 821.890, and reaches down, which makes
    // its height negative.
    EXPECT_EQ(f.Fresh(), "10.000 821.890 30.000 -40.000 re\nf\n");
}

TEST(PsDriver, TextWithoutAStringForTheFontWritesNoShow)
{
    PsFixture f;
    f.driver.setfont("Helvetica", 400, false, 10, "Cp1252");
    // Glyph ids mean nothing to a built-in font: no show without its string.
    TList<int> indices;
    TGlyphPositionList positions;
    for (int i = 0; i < 4; ++i) {
        indices.Add(i);
        // The last two glyphs sit 2.5 higher or lower than the first two, so the positions don't
        // describe one straight run.
        positions.Add({i * 5.0f, i < 2 ? 0.0f : 2.5f});
    }
    f.driver.drawglyphtext(72000, 100000, uwstring(u"abcd"), uwstring(u"abcd"), indices, positions);
    EXPECT_EQ(f.Fresh().find(" Tshow"), std::string::npos);
    // Complex text in a font without glyph ids is set as its encoding allows.
    f.driver.setcontexttext(false, uwstring(u"x"));
    f.driver.drawcomplextext(72000, 120000, 0, uwstring(u"Hi"));
    EXPECT_EQ(f.Fresh(), "72.000 721.890 (Hi) Tshow\n");
    f.driver.drawcomplextext(72000, 120000, 0, uwstring(u""));
    // An empty string writes nothing at all, not even a show of ().
    EXPECT_EQ(f.Fresh(), "");
}

TEST(PsDriver, PolygonsOfAnyPointCountAndClipPolygonsClip)
{
    PsFixture f;
    f.driver.setfillcolorgray(128);
    TPRTPointList triangle;
    triangle.Add({0, 0});
    triangle.Add({10000, 0});
    triangle.Add({5000, 10000});
    f.driver.fillpoly(triangle);
    // 128 of 255 is 0.50196, written as 0.501: the number is cut, not rounded. The path is closed
    // with h before it is filled.
    EXPECT_EQ(f.Fresh(), "0.501 g\n0.000 841.890 m 10.000 841.890 l 5.000 831.890 l h f\n");
    // A copy, so the triangle stays as it is for the clip further down.
    TPRTPointList pentagon = triangle;
    pentagon.Add({2000, 12000});
    pentagon.Add({0, 8000});
    f.driver.drawpoly(pentagon, 500);
    EXPECT_NE(f.Fresh().find("2.000 829.890 l 0.000 833.890 l h 0.500 w S\n"), std::string::npos);
    f.driver.clippoly(triangle);
    // The q opened here is what resetclip closes with its Q, and the newpath keeps the clip
    // outline from being painted with the next shape.
    EXPECT_EQ(f.Fresh(), "q\n0.000 841.890 m 10.000 841.890 l 5.000 831.890 l h W newpath\n");
    f.driver.resetclip();
    EXPECT_EQ(f.Fresh(), "Q\n");
}

TEST(PsDriver, PathsWithFillColourAndGradients)
{
    PsFixture f;
    // One thousandth less than the fixture's height, and the path follows it: 841.889 - 20 =
    // 821.889. Path coordinates are whole points, unlike those of the other drawing calls.
    f.driver.setpageformat(kA4W, 841889);
    f.driver.setfillcolorgray(0);
    OwnedPath p;
    path_move_to(p.path, 10, 20);
    path_line_to(p.path, 110, 20);
    path_line_to(p.path, 60, 100);
    path_close(p.path);
    TDrawState state;
    state.miterLimit = 4.0;  // the state's own
    f.driver.drawpath(p.path, state);
    EXPECT_EQ(f.Fresh(), "0.000 g\n10.000 821.889 m 110.000 821.889 l 60.000 741.889 l  h  f \n");

    // A paint is the letter R and three colour bytes. They are added one at a time because a zero
    // byte in a literal would end the string.
    std::string red = "R", blue = "R";
    red += char(255), red += char(0), red += char(0);
    blue += char(0), blue += char(0), blue += char(255);
    TSVGLinearGradient linear;
    // Three stops make two stretches of colour joined at the middle one, hence the single bound
    // 0.500 and two pairs in Encode.
    linear.stops = {{0, red, 1}, {0.5, blue, 1}, {1, red, 1}};
    // The gradient is relative to the bounding box, so its matrix comes from the path drawn next.
    // That path spans 10 to 110 and 20 to 100: 100 wide, 80 high and turned upside down, starting
    // at 10.000 821.889.
    f.driver.setfillgradient(linear, TDrawState());
    f.driver.drawpath(p.path, state);
    // Runs of blanks and line ends become one blank, so the parts below don't depend on how the
    // output is wrapped.
    const std::string text = std::regex_replace(f.Fresh(), std::regex("\\s+"), " ");
    for (const char* part : {"/PatternType 2", "/ShadingType 2", "/FunctionType 3", "/Bounds [ 0.500 ]",
                             "/Encode [ 0 1 0 1 ]", "/Matrix [ 100.000 0.000 0.000 -80.000 10.000 821.889 ]", "q clip",
                             "dup /Matrix get concat matrix makepattern setpattern 0 0 1 1 re f Q newpath"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    // A gradient fills one path.
    f.driver.drawpath(p.path, state);
    EXPECT_EQ(f.Fresh().find("makepattern"), std::string::npos);

    // One stop, or no gradient: nothing made.
    TSVGLinearGradient one;
    // A single stop has no second colour to run to, so no pattern is kept for the page.
    one.stops = {{0, red, 1}};
    f.driver.setfillgradient(one, TDrawState());
    EXPECT_EQ(f.driver.CurrentPage()->FillPattern, nullptr);
}

TEST(PsDriver, FileStructureTraysAndOpenMode)
{
    std::string out;
    {
        TPSOutputDriver driver(nullptr, out);
        EXPECT_EQ(driver.setfileopenmode(), 0);  // replaced unless asked
        // The value counts in any case, and what isn't an append gives 0.
        driver.setproperty("FILEOPENMODE", "append");
        EXPECT_EQ(driver.setfileopenmode(), 1);
        driver.setproperty("FILEOPENMODE", "TRUNCATE");
        EXPECT_EQ(driver.setfileopenmode(), 0);
        driver.setproperty("PPDFILE", "test.ppd");
        driver.setproperty("UPPERBIN", "Upper");
        driver.setproperty("LOWERBIN", "Lower");
        // This first driver runs before the test installs its PPD lookup, and its output isn't
        // compared. It just has to get through pages and trays.
        driver.setproperty("PAPERBIN", "UPPERBIN");  // before the first page: the next bin
        driver.startdocument();
        driver.newpage();
        driver.setpageformat(kA4W, kA4H);
        driver.newpage();
        driver.setpageformat(kA4H, kA4W);
        driver.setproperty("PAPERBIN", "LOWERBIN");
        driver.finish();
    }
    // Static storage lets the lambda below use the file without a capture.
    static std::unique_ptr<TPPDFile> ppd = TPPDFile::FromText(
        "*InputSlot Upper/Upper: \"1 setpapertray\"\n*InputSlot Lower: \"@PJL SET TRAY=2\n2 setpapertray\"\n");
    set_ppd_file_lookup([](const std::string& name) { return name == "test.ppd" ? ppd.get() : nullptr; });
    std::string file;
    {
        TPSOutputDriver driver(nullptr, file);
        driver.setproperty("PPDFILE", "test.ppd");
        driver.setproperty("UPPERBIN", "Upper");
        driver.setproperty("LOWERBIN", "Lower");
        // Set before the first page, it applies to that page. The tray is found in steps: PAPERBIN
        // names UPPERBIN, that property names the option Upper, and the PPD entry for InputSlot
        // Upper holds "1 setpapertray".
        driver.setproperty("PAPERBIN", "UPPERBIN");
        driver.newpage();
        driver.setpageformat(kA4W, kA4H);
        driver.newpage();
        // Set after newpage and before the format, it still reaches the setup of this second page.
        driver.setproperty("PAPERBIN", "LOWERBIN");
        driver.setpageformat(kA4H, kA4W);
        driver.finish();
    }
    // The lookup is shared by all drivers, so it is taken out again before the checks.
    set_ppd_file_lookup(nullptr);
    write_file("trays.ps", file);
    // A search from the end that may start no later than 0 finds a match just at the very
    // beginning, so this tests the prefix.
    EXPECT_EQ(file.rfind("%!PS-Adobe-3.0\n%%Pages: 2\n%%EndComments\n%%BeginProlog\n/jobsave save def\n", 0), 0u);
    // The page size is written in whole points, 595.276 as 595 and 841.890 as 842. The tray code
    // comes before setpagedevice.
    EXPECT_NE(file.find("%%Page: 1 1\n%%PageBoundingBox: 0 0 595 842\n%%BeginPageSetup\nOVPRTprocs begin\n"
                        "1 setpapertray\n<</PageSize [595 842]\n  /ImagingBBox null>>setpagedevice\n"),
              std::string::npos)
        << file.substr(file.find("%%Page: 1"));
    // The lower tray's job-language line stays out of the PostScript.
    EXPECT_NE(file.find("%%Page: 2 2\n%%PageBoundingBox: 0 0 842 595\n%%BeginPageSetup\nOVPRTprocs begin\n"
                        "\n2 setpapertray\n<</PageSize [842 595]"),
              std::string::npos);
    EXPECT_EQ(file.find("@PJL"), std::string::npos);
    // The two closing lines have 16 and 6 characters with their line ends.
    EXPECT_EQ(file.substr(file.size() - 22), "jobsave restore\n%%EOF\n");
}

TEST(PsDriver, TheDebugSwitchAddsTheErrorHandlerFirst)
{
    std::string out;
    // The switch holds for the whole program and is turned off again below, before anything is
    // checked.
    set_ps_debug(true);
    {
        TPSOutputDriver d(nullptr, out);
        d.newpage();
        d.setpageformat(kA4W, kA4H);
        d.setfont("Times", 400, false, 12, "Cp1252");
        d.drawtext(72000, 72000, uwstring(u"Hello"));
        d.endpage();
        d.finish();
    }
    set_ps_debug(false);
    const size_t handler = out.find("%%BeginResource: procset OVPRTerrorhandler 1.0 0\n");
    ASSERT_NE(handler, std::string::npos);
    // PostScript runs from top to bottom, so the handler has to be installed before the procedures
    // it is meant to cover.
    EXPECT_LT(handler, out.find("%%BeginResource: procset OVPRTprocs 1.1 0\n"));
    if (!have_tool("gs"))
        GTEST_SKIP() << "ghostscript missing";
    const std::string ps = write_file("debug.ps", out);
    std::string output;
    // The nullpage device runs the program without drawing. Error output is collected too, so the
    // empty string below means that Ghostscript had nothing to complain about.
    EXPECT_EQ(run_command("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + ps + "' 2>&1", output), 0) << output;
    EXPECT_EQ(output, "");
}

// The stored pictures, as the image store gives them to the driver.
class StoredImages : public TDriverImageServices {
public:
    // Installs itself for as long as it lives. The tests create it before the driver, so the
    // driver goes first and can't ask a destroyed store.
    StoredImages() { set_driver_image_services(this); }
    ~StoredImages() override { set_driver_image_services(nullptr); }
    bool ResolveImageName(const std::string&, const std::string&, const std::string&, const std::string&,
                          std::string&) override
    {
        return false;
    }
    const std::string* LoadImageData(const std::string&, const std::string&, const std::string& file,
                                     const std::string&, const std::string&, int& type) override
    {
        // The result points into the list itself, so the list must not change while a driver may
        // still use the bytes.
        for (auto& [name, bytes, kind] : files)
            if (name == file) {
                type = kind;
                return &bytes;
            }
        return nullptr;
    }
    const std::string* GetImageData(const std::string& id, int& type) override
    {
        // Here the id of an image is simply its file name.
        return LoadImageData("", "", id, "", "", type);
    }
    std::vector<std::tuple<std::string, std::string, int>> files;
};

// Draws a blue area of 100 by 50 whatever the box says. The box is a parameter so that a test can
// ask for one without width.
std::string eps_file(const char* box)
{
    return std::string("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: ") + box +
        "\n%%EndComments\n0 0 1 setrgbcolor 0 0 moveto 100 0 lineto 100 50 lineto 0 50 lineto closepath fill\n"
        "showpage\n";
}

std::string dos_eps(const std::string& program)
{
    // The header is 4 bytes of magic, the start and the length of the PostScript part at 4 bytes
    // each, and 18 zero bytes, 30 in all. That is why the start is given as 30.
    std::string header = "\xC5\xD0\xD3\xC6";
    auto put32 = [&](uint32_t v) {
        // Lowest byte first, as the format wants it, on machines of either byte order.
        for (int i = 0; i < 4; ++i)
            header += char((v >> (8 * i)) & 0xFF);
    };
    put32(30);
    put32(static_cast<uint32_t>(program.size()));
    header.append(18, '\0');
    return header + program;
}

TEST(PsDriver, ImagesAreDefinedOnceAndEpsFilesCopiedIn)
{
    StoredImages store;
    // The number beside each image is its kind: 3 for JPEG, 4 for PNG and 6 for EPS here.
    store.files = {{"logo.jpg", make_jpeg(3), 3},
                   {"a.png", make_png_rgba(), 4},
                   {"pic.eps", eps_file("0 0 100 50"), 6},
                   {"dos.eps", dos_eps(eps_file("0 0 100 50")), 6},
                   {"flat.eps", eps_file("0 0 0 50"), 6}};
    PsFixture f;
    f.driver.drawbitmap(36000, 72000, 144000, 108000, "", "", "logo.jpg", 2, 80);
    // The picture's origin is its lower left corner: 841.890 - 72 - 108 = 661.890.
    EXPECT_EQ(f.Fresh(), "gsave\n\n[144.000 0 0 108.000 36.000 661.890] concat\nIm0Form ovexecform\ngrestore\n");
    f.driver.newpage();
    f.driver.setpageformat(kA4W, kA4H);
    f.driver.settransform(1, 0, 0, 1, 10, 20);
    // Under a transform the place and size are whole points, so 100 is 100.000 wide, and the lower
    // edge is 841.890 - 20 - 50 = 771.890.
    f.driver.drawbitmap(0, 0, 100, 50, "", "", "logo.jpg", 2, 80);
    // The content began anew with the second page, so the position left over from the first one no
    // longer fits.
    f.seen = 0;
    EXPECT_EQ(f.Fresh(), "gsave\n [100.000 0.000 0.000 50.000 10.000 771.890] concat Im0Form ovexecform\ngrestore\n");
    f.driver.drawbitmap(0, 0, 10000, 10000, "", "", "a.png", 2, 80);
    EXPECT_NE(f.Fresh().find("Im1Form ovexecform"), std::string::npos);
    f.driver.drawbitmap(10000, 10000, 200000, 100000, "", "", "pic.eps", 2, 80);
    const std::string eps = f.Fresh();
    // The box of 100 by 50 is fitted to 200 by 100 points, a scale of 2 both ways. The place
    // 10.000 731.890 is 841.890 - 10 - 100 and shows that the transform set earlier no longer
    // applies.
    EXPECT_NE(eps.find("BeginEPSF\n10.000 731.890 translate\n0.0 rotate\n2.000 2.000 scale\n0 0 translate\n"
                       "0 0 100 50 rectclip\nnewpath\n%%BeginDocument: included EPS\n%!PS-Adobe-3.0 EPSF-3.0"),
              std::string::npos)
        << eps;
    f.driver.drawbitmap(0, 0, 100000, 50000, "", "", "dos.eps", 2, 80);
    const std::string dos = f.Fresh();
    EXPECT_NE(dos.find("%%BeginDocument: included EPS\n%!PS-Adobe-3.0 EPSF-3.0"), std::string::npos);
    // The bytes around the PostScript part must not reach the output, where an interpreter would
    // trip over them.
    EXPECT_EQ(dos.find("\xC5\xD0"), std::string::npos);
    // A box without width is refused, not divided by.
    f.driver.drawbitmap(0, 0, 100000, 50000, "", "", "flat.eps", 2, 80);
    // The refused picture leaves neither page content nor an exception, just one entry in the
    // driver's list of image errors.
    EXPECT_EQ(f.Fresh(), "");
    ASSERT_EQ(f.driver.ImageErrors().size(), 1u);
    EXPECT_NE(f.driver.ImageErrors()[0].find("no width"), std::string::npos);

    // The shared image definitions are looked for in the finished output, since the page content
    // just refers to them by name.
    f.driver.finish();
    // Defined once in the setup, JPEG through the DCT filter.
    const size_t setup = f.output.find("% Used Images\n");
    ASSERT_NE(setup, std::string::npos);
    EXPECT_NE(f.output.find("/Im0ImageData currentfile /ASCII85Decode filter /DCTDecode filter CreateDataArray"),
              std::string::npos);
    EXPECT_NE(f.output.find("/Im1ImageData currentfile /ASCII85Decode filter CreateDataArray"), std::string::npos);
    // The JPEG was drawn twice and shares Im0. The EPS files are copied into the page and take no
    // number.
    EXPECT_EQ(f.output.find("Im2ImageData"), std::string::npos);
}

// Writes the given string, or reads the whole file when there is none. A file that can't be opened
// gives an empty string, which parse_ppm turns into a picture of width 0, so the comparison of
// sizes reports a missing reference.
std::string gz(const std::string& path, const std::string* write = nullptr)
{
    gzFile g = gzopen(path.c_str(), write ? "wb9" : "rb");
    if (!g)
        return std::string();
    std::string out;
    if (write) {
        gzwrite(g, write->data(), static_cast<unsigned>(write->size()));
    } else {
        char buffer[65536];
        int n;
        // Zero marks the end of the file and a negative number an error; both end the loop with
        // what has been read so far.
        while ((n = gzread(g, buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<size_t>(n));
    }
    gzclose(g);
    return out;
}

struct Ppm {
    int width = 0, height = 0;
    std::string rgb;
};

Ppm parse_ppm(const std::string& bytes)
{
    Ppm p;
    std::istringstream in(bytes);
    std::string magic;
    int maxval = 0;
    in >> magic;
    // Ghostscript writes a comment line after the magic number.
    while (in >> std::ws && in.peek() == '#') {
        std::string comment;
        std::getline(in, comment);
    }
    in >> p.width >> p.height >> maxval;
    // Other formats or sample sizes would break the three bytes per pixel that the rest relies on.
    if (magic != "P6" || maxval != 255)
        return Ppm();
    // Exactly one byte separates the header from the samples. Skipping white space instead could
    // swallow samples that happen to look like blanks.
    in.get();
    p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
    in.read(p.rgb.data(), static_cast<std::streamsize>(p.rgb.size()));
    return p;
}

// Turns a place in points, counted from the top left, into a pixel at 40 dots per inch and gives
// red, green and blue as digits from 0 to 7. For example 56, 65 is pixel 31, 36, and pure red
// reads 700 because 255 / 32 is 7. The eighths absorb small differences of JPEG and colour
// conversion. The place must lie on the page, as nothing checks it.
std::string pixel(const Ppm& page, double xPoints, double yPoints)
{
    const int x = static_cast<int>(xPoints * 40 / 72), y = static_cast<int>(yPoints * 40 / 72);
    const auto* p = reinterpret_cast<const uint8_t*>(page.rgb.data()) + (static_cast<size_t>(y) * page.width + x) * 3;
    return std::to_string(p[0] / 32) + std::to_string(p[1] / 32) + std::to_string(p[2] / 32);
}

TEST(PsDriver, GhostscriptDrawsTextPicturesAndGradientsLikeTheReference)
{
    if (!have_tool("gs"))
        GTEST_SKIP() << "ghostscript missing";
    StoredImages store;
    store.files = {{"rgb.jpg", make_jpeg(3), 3},          {"cmyk.jpg", make_jpeg(4), 3},
                   {"rgba.png", make_png_rgba(), 4},      {"lzw.tif", make_tiff_rgb(), 5},
                   {"1.bmp", make_bmp({.bits = 1}), 2},   {"rle8.bmp", make_bmp({.bits = 8, .rle = true}), 2},
                   {"pic.eps", eps_file("0 0 100 50"), 6}};
    std::string out;
    {
        TPSOutputDriver d(nullptr, out);
        d.startdocument();
        d.newpage();
        d.setpageformat(kA4W, kA4H);
        d.setfont("Helvetica", 700, false, 14, "Cp1252");
        d.setfontcolor(0, 0, 128);
        d.drawtext(30000, 30000, uwstring(u"Pictures and gradients \u00e4\u00f6\u00fc \u20ac"));
        d.setfont("Symbol", 400, false, 14, "");
        d.drawtext(400000, 30000, uwstring(u"abg"));
        // Four pictures to a row, 140 points apart and 80 points down for the next row. The
        // seventh, the EPS file, lands at 30 + 2 * 140 = 310 and 50 + 80 = 130.
        for (size_t i = 0; i < store.files.size(); ++i)
            d.drawbitmap(30000 + static_cast<int>(i % 4) * 140000, 50000 + static_cast<int>(i / 4) * 80000, 130000,
                         60000, "", "", std::get<0>(store.files[i]), 2, 80);
        std::string red = "R", blue = "R", yellow = "R";
        red += char(255), red += char(0), red += char(0);
        blue += char(0), blue += char(0), blue += char(255);
        yellow += char(255), yellow += char(255), yellow += char(0);
        TSVGLinearGradient linear;
        linear.stops = {{0, red, 1}, {0.5, yellow, 1}, {1, blue, 1}};
        // Relative to the bounding box, so the colours stretch over the band from 30 to 300 drawn
        // next.
        d.setfillgradient(linear, TDrawState());
        OwnedPath band;
        path_move_to(band.path, 30, 230);
        path_line_to(band.path, 300, 230);
        path_line_to(band.path, 300, 290);
        path_line_to(band.path, 30, 290);
        path_close(band.path);
        d.drawpath(band.path, TDrawState());
        TSVGRadialGradient radial;
        // Centre and radius are in the square's own coordinates, where it runs from 0 to 100. The
        // matrix below moves both to 340, 210.
        radial.units = TSVGGradient::unitsUserSpace;
        radial.cx = radial.fx = radial.cy = radial.fy = 50;
        radial.r = 50;
        radial.stops = {{0, yellow, 1}, {1, blue, 1}};
        d.setfillgradient(radial, TDrawState());
        TDrawState state;
        state.matrix.Set(1, 0, 0, 1, 340, 210);
        OwnedPath square;
        path_move_to(square.path, 0, 0);
        path_line_to(square.path, 100, 0);
        path_line_to(square.path, 100, 100);
        path_line_to(square.path, 0, 100);
        path_close(square.path);
        d.drawpath(square.path, state);
        d.endpage();
        d.finish();
        // A picture that can't be decoded would be noted here, so this covers all seven formats
        // before anything is rendered.
        EXPECT_TRUE(d.ImageErrors().empty());
    }
    const std::string ps = write_file("pictures.ps", out);
    const std::string ppm = (out_dir() / "pictures.ppm").string();
    std::string output;
    // The resolution of 40 has to match the one pixel() counts with.
    ASSERT_EQ(
        run_command("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r40 -sOutputFile='" + ppm + "' '" + ps + "' 2>&1",
                    output),
        0)
        << output;
    // Ghostscript can report an error and still exit with 0.
    EXPECT_EQ(output.find("Error"), std::string::npos) << output;
    // A PNG copy for people to look at; the test doesn't depend on it.
    run_command("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r40 -sOutputFile='" +
                    (out_dir() / "pictures.png").string() + "' '" + ps + "'",
                output);
    const Ppm page = parse_ppm([&] {
        std::ifstream in(ppm, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }());
    ASSERT_GT(page.width, 0);
    // Quarters of the first pictures (colours in eighths): red, green, blue.
    EXPECT_EQ(pixel(page, 30 + 26, 50 + 15), "700");
    EXPECT_EQ(pixel(page, 30 + 104, 50 + 15), "070");
    EXPECT_EQ(pixel(page, 30 + 26, 50 + 48), "007");
    // The PNG's transparent quarter on white; the EPS file's blue.
    EXPECT_EQ(pixel(page, 310 + 26, 50 + 15), "777");
    EXPECT_EQ(pixel(page, 30 + 140 * 2 + 50, 130 + 40), "007");
    // Symbol text shows its Greek letters.
    bool inked = false;
    // The baseline is at 30, so this area holds the letters. One pixel that isn't white is enough.
    for (double x = 400; x < 430; x += 1)
        for (double y = 18; y < 30; y += 1)
            inked = inked || pixel(page, x, y) != "777";
    EXPECT_TRUE(inked);
    // The gradient band runs red, yellow, blue.
    EXPECT_EQ(pixel(page, 33, 260), "700");
    // 165 is the middle of the band, (165 - 30) / 270 = 0.5, where the yellow stop sits. The other
    // two places are 3 points in from the ends.
    EXPECT_EQ(pixel(page, 165, 260), "770");
    EXPECT_EQ(pixel(page, 297, 260), "007");

    const std::string reference = std::string(OV_SOURCE_DIR) + "/tests/layout/ps/reference/pictures.ppm.gz";
    const std::string rendered = [&] {
        std::ifstream in(ppm, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    // With this variable set the test stores the new picture as the reference and returns without
    // comparing, so the result has to be looked at by a person.
    if (std::getenv("OV_UPDATE_PDF_REFERENCES")) {
        fs::create_directories(fs::path(reference).parent_path());
        gz(reference, &rendered);
        return;
    }
    const Ppm expected = parse_ppm(gz(reference));
    ASSERT_EQ(expected.width, page.width);
    ASSERT_EQ(expected.height, page.height);
    // Two measures, because each misses something: the average catches a slight shift of the whole
    // page, the count of strong differences a small part that is wrong or gone.
    double sum = 0;
    size_t strong = 0;
    for (size_t i = 0; i < page.rgb.size(); ++i) {
        // A plain char may be signed, and then 255 would count as -1 and lie next to black.
        const int diff = std::abs(uint8_t(page.rgb[i]) - uint8_t(expected.rgb[i]));
        sum += diff;
        strong += diff > 64 ? 1 : 0;
    }
    EXPECT_LT(sum / page.rgb.size(), 1.0);
    // At 40 dots per inch the page has about 331 by 468 pixels with three samples each, so some
    // 232 samples may differ strongly.
    EXPECT_LT(strong, page.rgb.size() / 2000);
}

}  // namespace
