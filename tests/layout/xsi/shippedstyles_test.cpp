// The page styles that ship in config/xsi: each converts, collects, passes
// xmllint, and gives the page geometry its name promises once the renderer
// reads its lengths the way report documents do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "api/stylecollector.h"
#include "api/xsiconverter.h"
#include "core/strutil.h"
#include "drivers/outputdriver.h"
#include "formatting/renderer.h"
#include "support/tools.h"
#include "xsitestutil.h"

namespace {

struct Shipped {
    const char* name;
    int width;  // millipoints
    int height;
    const char* orientation;
    int margin;  // left, right, header top
    int bodyTop;
    int footerHeight;
};

// 1 mm = 2834.64567 millipoints, 1 in = 72000.
const Shipped kShipped[] = {
    {"A4", 595276, 841890, "portrait", 56693, 99213, 85039},
    {"A4-Landscape", 841890, 595276, "landscape", 56693, 99213, 85039},
    {"Letter", 612000, 792000, "portrait", 54000, 97200, 82800},
    {"Letter-Landscape", 792000, 612000, "landscape", 54000, 97200, 82800},
};

std::string shipped_folder() { return std::string(OV_SOURCE_DIR) + "/config/xsi"; }

class ShippedStyles : public ::testing::TestWithParam<Shipped> {};

TEST_P(ShippedStyles, ConvertAndCollectCleanly)
{
    const Shipped& s = GetParam();
    TXsiConverter converter;
    converter.SetDefaultFolders({shipped_folder()});
    converter.SetPropertyLookup([](const std::string&) { return std::string(); });

    const std::string path = converter.FindXsiFile(s.name);
    ASSERT_FALSE(path.empty()) << s.name;
    if (have_tool("xmllint")) {
        EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0) << path;
    }

    converter.Convert(s.name);
    const std::string text = converter.Result();
    ASSERT_FALSE(text.empty()) << s.name;
    // Names are looked up without regard to case, as documents write them.
    converter.Convert(to_lower(s.name));
    EXPECT_EQ(converter.Result(), text);

    TArgStringList document, first, second;
    ASSERT_TRUE(TStyleCollector().Collect(text, document, first, second)) << text;
    // Both pages are alike; only the page attribute differs.
    auto withoutPage = [](const TArgStringList& list) {
        const std::string text = xsitest::dump(list);
        return text.substr(text.find('\n') + 1);
    };
    EXPECT_EQ(withoutPage(first), withoutPage(second));

    TPRTRenderer renderer(nullptr, nullptr);  // measuring needs no driver
    auto length = [&](const TArgStringList& list, const char* key) {
        bool found = false;
        const std::string value = list.GetValue(key, &found);
        EXPECT_TRUE(found) << s.name << " lacks " << key;
        return renderer.LengthToMillipoints(0, value);
    };
    EXPECT_EQ(length(document, "PAGE-WIDTH"), s.width);
    EXPECT_EQ(length(document, "PAGE-HEIGHT"), s.height);
    EXPECT_EQ(document.GetValue("PRINTER-ORIENTATION"), s.orientation);
    EXPECT_EQ(document.GetValue("FONT-NAME"), "Arial");
    EXPECT_EQ(renderer.LengthToPoints(10.0, document.GetValue("FONT-SIZE")), 10.0);
    EXPECT_EQ(document.GetValue("WIDOWS"), "2");
    EXPECT_EQ(document.GetValue("ORPHANS"), "2");

    for (const TArgStringList* page : {&first, &second}) {
        for (const char* key : {"BODY-MARGIN-LEFT", "BODY-MARGIN-RIGHT", "HEADER-MARGIN-LEFT", "HEADER-MARGIN-RIGHT",
                                "HEADER-MARGIN-TOP", "FOOTER-MARGIN-LEFT", "FOOTER-MARGIN-RIGHT"})
            EXPECT_EQ(length(*page, key), s.margin) << s.name << ' ' << key;
        EXPECT_EQ(length(*page, "BODY-MARGIN-TOP"), s.bodyTop) << s.name;
        EXPECT_EQ(length(*page, "BODY-MARGIN-BOTTOM"), s.bodyTop) << s.name;
        EXPECT_EQ(length(*page, "FOOTER-HEIGHT"), s.footerHeight) << s.name;
        // The body lies below the header's start and above the footer.
        EXPECT_GT(length(*page, "BODY-MARGIN-TOP"), length(*page, "HEADER-MARGIN-TOP"));
        EXPECT_GT(length(*page, "BODY-MARGIN-BOTTOM"), length(*page, "FOOTER-HEIGHT"));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ShippedStyles, ::testing::ValuesIn(kShipped),
                         [](const ::testing::TestParamInfo<Shipped>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

TEST(ShippedStylesFolder, AssembledProgramFolderIsTheDefault)
{
    // The build copies config/ beside the executable and the library; the
    // converter falls back to that folder without any XSIPATH.
    const std::string bin = OV_BIN_DIR;
    if (!std::filesystem::is_directory(bin + "/config/xsi"))
        GTEST_SKIP() << "program folder not assembled in " << bin;
    TXsiConverter converter;
    converter.SetDefaultFolders(xsi_default_folders(bin));
    converter.SetPropertyLookup([](const std::string&) { return std::string(); });
    converter.Convert("A4");
    EXPECT_NE(converter.Result().find("page-width=\"210mm\""), std::string::npos) << converter.Result();
}

}  // namespace
