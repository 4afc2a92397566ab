// Gradient fills of the PDF driver: the shading pattern a gradient becomes,
// its colour functions and how it is fitted to the path that it fills.
#include <gtest/gtest.h>

#include <regex>

#include "drivers/pdf/pdfdocument.h"
#include "pdftestutil.h"

namespace {

// Dictionary text on one line: "<< /A 1 /B 2 >>".
std::string flat(TPDFBase* object) { return std::regex_replace(object->Serialize(), std::regex("\\s+"), " "); }

// A stop's paint is the letter R and three raw colour bytes. Appending them as single chars keeps
// zero bytes, at which a C string would end.
std::string rgb(int r, int g, int b) { return std::string("R") + char(r) + char(g) + char(b); }

TSVGLinearGradient linear(std::initializer_list<std::pair<double, std::string>> stops)
{
    TSVGLinearGradient gradient;
    for (const auto& [offset, paint] : stops)
        gradient.stops.push_back({offset, paint, 1.0});
    return gradient;
}

// Frees the commands at scope exit, so the tests need no clean-up of their own when an ASSERT
// leaves early.
struct OwnedPath {
    ~OwnedPath() { free_path_commands(path); }
    TPathCommandList path;
};

// In points with y downwards, so (x, y) is the upper left corner and the path's bounding box is
// exactly x, y, w, h.
OwnedPath rectangle(double x, double y, double w, double h)
{
    OwnedPath p;
    path_move_to(p.path, x, y);
    path_line_to(p.path, x + w, y);
    path_line_to(p.path, x + w, y + h);
    path_line_to(p.path, x, y + h);
    path_close(p.path);
    return p;
}

// The pattern dictionary holds references, so the entry is resolved to reach the object itself.
// Returns null for an unknown name, which callers must rule out before using the result.
TPDFPattern* pattern_named(PdfFixture& f, const char* name)
{
    TPDFBase* ref = f.driver.Document().Patterns()->Get(name);
    return ref ? static_cast<TPDFPattern*>(ref->Resolve()) : nullptr;
}

// In box units the shading keeps its coordinates from 0 to 1, and the pattern matrix does the
// fitting once drawpath() knows the path. The box at (100, 100), 100 wide and 50 high, gives the
// scales 100 and -50 and the origin 100, 841.889 - 100 = 741.889. The minus sign turns the
// gradient's downward y into PDF's upward one.
TEST(PdfGradient, LinearGradientInBoxUnitsMapsTheUnitSquareOntoThePathBox)
{
    PdfFixture f;
    TSVGLinearGradient gradient = linear({{0, rgb(255, 0, 0)}, {1, rgb(0, 0, 255)}});
    f.driver.setfillgradient(gradient, TDrawState());
    OwnedPath box = rectangle(100, 100, 100, 50);
    f.driver.drawpath(box.path, TDrawState());
    // rfind() with position 0 tests that the stream begins with the pattern selection, ahead of
    // the path.
    EXPECT_EQ(f.Fresh().rfind("/Pattern cs /Sh0 scn\n", 0), 0u);

    TPDFPattern* pattern = pattern_named(f, "Sh0");
    ASSERT_NE(pattern, nullptr);
    const std::string text = flat(pattern);
    EXPECT_NE(text.find("/PatternType 2"), std::string::npos) << text;
    EXPECT_NE(text.find("/Matrix [ 100.000 0.000 0.000 -50.000 100.000 741.889 ]"), std::string::npos) << text;
    // A linear shading is written inline.
    EXPECT_NE(text.find("/Shading << "), std::string::npos) << text;
    EXPECT_NE(text.find("/ShadingType 2"), std::string::npos) << text;
    EXPECT_NE(text.find("/Coords [ 0.000 0.000 1.000 0.000 ]"), std::string::npos) << text;
    EXPECT_NE(text.find("/Extend [ true true ]"), std::string::npos) << text;

    // Two stops need a single function running from C0 to C1; the exponent /N 1 makes the change
    // linear.
    TPDFBase* function = static_cast<TPDFDictionary*>(pattern->Shading())->Get("Function")->Resolve();
    const std::string fn = flat(function);
    for (const char* entry : {"/FunctionType 2", "/Domain [ 0.000 1.000 ]", "/C0 [ 1.000 0.000 0.000 ]",
                              "/C1 [ 0.000 0.000 1.000 ]", "/N 1"})
        EXPECT_NE(fn.find(entry), std::string::npos) << entry << " in " << fn;
}

// With n stops there are n - 1 colour functions, one per interval. From three stops on they are
// joined by a stitching function whose /Bounds lists the n - 2 inner offsets and whose /Encode has
// a pair "0 1" for each part. Five stops give three bounds and four pairs.
TEST(PdfGradient, StopCountsGiveNoPatternOneFunctionOrAStitchingFunction)
{
    struct Case {
        int stops;
        const char* bounds;
        const char* encode;
    } cases[] = {
        {1, nullptr, nullptr},
        {2, nullptr, nullptr},
        {3, "/Bounds [ 0.250 ]", "/Encode [ 0 1 0 1 ]"},
        {5, "/Bounds [ 0.250 0.500 0.750 ]", "/Encode [ 0 1 0 1 0 1 0 1 ]"},
    };
    for (const Case& c : cases) {
        PdfFixture f;
        TSVGLinearGradient gradient;
        // Offsets go up by 0.25, except that the last of three stops is moved to 1. This makes the
        // intervals uneven, 0 to 0.25 and 0.25 to 1, with 0.250 as the one bound.
        for (int i = 0; i < c.stops; ++i)
            gradient.stops.push_back({c.stops == 3 && i == 2 ? 1.0 : i * 0.25, rgb(i * 50, 0, 0), 1.0});
        f.driver.setfillgradient(gradient, TDrawState());
        if (c.stops < 2) {
            // No pattern and no name taken.
            EXPECT_EQ(f.driver.Document().Patterns()->EntryCount(), 0);
            EXPECT_EQ(f.driver.Document().NextShadingName(), "Sh0");
            continue;
        }
        TPDFPattern* pattern = pattern_named(f, "Sh0");
        ASSERT_NE(pattern, nullptr) << c.stops;
        TPDFBase* function = static_cast<TPDFDictionary*>(pattern->Shading())->Get("Function")->Resolve();
        const std::string fn = flat(function);
        if (c.stops == 2) {
            EXPECT_NE(fn.find("/FunctionType 2"), std::string::npos) << fn;
            continue;
        }
        EXPECT_NE(fn.find("/FunctionType 3"), std::string::npos) << fn;
        EXPECT_NE(fn.find(c.bounds), std::string::npos) << fn;
        EXPECT_NE(fn.find(c.encode), std::string::npos) << fn;
        auto* functions = static_cast<TPDFArray*>(static_cast<TPDFDictionary*>(function)->Get("Functions"));
        // The second part runs from stop 1 to stop 2, red 50 to 100: 50/255 = 0.196 and 100/255 =
        // 0.392.
        ASSERT_EQ(functions->Count(), c.stops - 1);
        // Each part runs from one stop's colour to the next one's.
        EXPECT_NE(flat(functions->At(1)->Resolve()).find("/C0 [ 0.196 0.000 0.000 ] /C1 [ 0.392 0.000 0.000 ]"),
                  std::string::npos)
            << flat(functions->At(1)->Resolve());
    }
}

// Values are rounded here: 128/255 = 0.50196 gives 0.502, whereas the colour operators of the
// contents stream cut it to 0.501.
TEST(PdfGradient, StopColoursBecomeRgbArrays)
{
    EXPECT_EQ(flat(pdf_color_array(std::string("G") + char(128)).get()), "[ 0.502 0.502 0.502 ]");
    EXPECT_EQ(flat(pdf_color_array(rgb(255, 128, 0)).get()), "[ 1.000 0.502 0.000 ]");
    // CMYK and short codes give black.
    EXPECT_EQ(flat(pdf_color_array(std::string("K") + char(0) + char(255) + char(0) + char(0)).get()),
              "[ 0.000 0.000 0.000 ]");
    EXPECT_EQ(flat(pdf_color_array("R").get()), "[ 0.000 0.000 0.000 ]");
}

// In user space the coordinates themselves are converted to page points and the pattern matrix
// stays the identity. The draw state passed to drawpath() counts, not the one given to
// setfillgradient(), which has no scaling here.
TEST(PdfGradient, RadialGradientInUserSpaceFollowsTheMatrixRadiusIncluded)
{
    PdfFixture f;
    TSVGRadialGradient gradient;
    gradient.units = TSVGGradient::unitsUserSpace;
    gradient.cx = 50;
    gradient.cy = 40;
    gradient.fx = 45;
    gradient.fy = 40;
    gradient.r = 10;
    gradient.stops = {{0, rgb(255, 255, 255), 1}, {1, rgb(0, 128, 0), 1}};
    f.driver.setfillgradient(gradient, TDrawState());
    TDrawState state;
    // Doubling moves the centre (50, 40) to (100, 80), written as 100.000 761.889, and the focus x
    // from 45 to 90. The radius 10 becomes 20. /Coords lists the focus with radius 0 first, then
    // the outer circle.
    state.matrix.Set(2, 0, 0, 2, 0, 0);
    OwnedPath box = rectangle(30, 20, 40, 40);
    f.driver.drawpath(box.path, state);

    TPDFPattern* pattern = pattern_named(f, "Sh0");
    ASSERT_NE(pattern, nullptr);
    const std::string text = flat(pattern);
    EXPECT_NE(text.find("/Matrix [ 1.000 0.000 0.000 1.000 0.000 0.000 ]"), std::string::npos) << text;
    // A radial shading is an indirect object.
    EXPECT_TRUE(std::regex_search(text, std::regex("/Shading \\d+ 0 R"))) << text;
    const std::string shading = flat(pattern->Shading());
    EXPECT_NE(shading.find("/ShadingType 3"), std::string::npos) << shading;
    // Centres in page points (y flipped); the radius scaled like them.
    EXPECT_NE(shading.find("/Coords [ 90.000 761.889 0.000 100.000 761.889 20.000 ]"), std::string::npos) << shading;
}

// A shading without /Coords would be invalid, so it gets the unit coordinates when the gradient is
// set, and drawing replaces or fits them later if there is a box to fit to.
TEST(PdfGradient, UnusedOrEmptyPathPatternsStayValidShadings)
{
    PdfFixture f;
    TSVGLinearGradient gradient = linear({{0, rgb(255, 0, 0)}, {1, rgb(0, 0, 255)}});
    f.driver.setfillgradient(gradient, TDrawState());
    TPDFPattern* pattern = pattern_named(f, "Sh0");
    ASSERT_NE(pattern, nullptr);
    // Never used: the shading has its coordinates all the same.
    EXPECT_NE(flat(pattern->Shading()).find("/Coords [ 0.000 0.000 1.000 0.000 ]"), std::string::npos);

    // A path without a point has no box: nothing overflows, nothing moves.
    OwnedPath empty;
    f.driver.drawpath(empty.path, TDrawState());
    // No matrix entry at all: with no box to fit to, the pattern is left as it was created.
    EXPECT_EQ(pattern->Get("Matrix"), nullptr);
    EXPECT_NE(flat(pattern->Shading()).find("/Coords [ 0.000 0.000 1.000 0.000 ]"), std::string::npos);

    // Each gradient set makes a new pattern; both are in the file.
    f.driver.setfillgradient(gradient, TDrawState());
    EXPECT_NE(pattern_named(f, "Sh1"), nullptr);
    f.driver.finish();
    const std::string path = write_test_file("unused-gradient.pdf", f.output);
    // Comes last because the skip ends the test; the checks above do not need the tool and run
    // everywhere.
    if (!have_tool("qpdf"))
        GTEST_SKIP() << "qpdf missing";
    std::string output;
    EXPECT_EQ(run_command("qpdf --check '" + path + "'", output), 0) << output;
}

}  // namespace
