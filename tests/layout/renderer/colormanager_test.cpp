#include <gtest/gtest.h>

#include <string>

#include "formatting/colormanager.h"

namespace {

struct ColorCase {
    const char* text;
    bool known;
    int red, green, blue;
};

class ColorManagerCase : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorManagerCase, Parses)
{
    const ColorCase& c = GetParam();
    uint8_t r = 1, g = 1, b = 1;
    EXPECT_EQ(color_manager().ParseColor(c.text, r, g, b), c.known) << c.text;
    if (c.known) {
        EXPECT_EQ(r, c.red) << c.text;
        EXPECT_EQ(g, c.green) << c.text;
        EXPECT_EQ(b, c.blue) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ColorManagerCase,
    ::testing::Values(
        // "#": six digits, three digits doubled, unreadable or missing pairs read as 0.
        ColorCase{"#FF8000", true, 255, 128, 0}, ColorCase{"#0f8", true, 0, 255, 136},
        ColorCase{"#12", true, 0x12, 0, 0}, ColorCase{"#zz10ff", true, 0, 0x10, 0xff}, ColorCase{"#", true, 0, 0, 0},
        // "rgb(": percentages of 255 rounded half away from zero, whole numbers modulo 256.
        ColorCase{"rgb(100%,50%,0)", true, 255, 128, 0}, ColorCase{"rgb( 300 , 1 , 2 )", true, 44, 1, 2},
        ColorCase{"rgb(50.5%,0%,0)", true, 129, 0, 0}, ColorCase{"rgb(-1,256,x)", true, 255, 0, 0},
        // Percentages beyond 0..100 stay within the byte.
        ColorCase{"rgb(150%,-20%,0)", true, 255, 0, 0},
        // Fewer than three components, or the prefix in capitals: no colour.
        ColorCase{"rgb(1,2)", false, 0, 0, 0}, ColorCase{"RGB(1,2,3)", false, 0, 0, 0},
        // Names in any case; the spellings of older documents and the standard ones.
        ColorCase{"red", true, 255, 0, 0}, ColorCase{"PapayaWhite", true, 255, 239, 213},
        ColorCase{"papayawhip", true, 255, 239, 213}, ColorCase{"BLANCHDALMOND", true, 255, 235, 205},
        ColorCase{"blanchedalmond", true, 255, 235, 205}, ColorCase{"grey", true, 128, 128, 128},
        ColorCase{"AppWorkspace", true, 211, 211, 211}, ColorCase{"HighlightText", true, 255, 255, 255},
        ColorCase{"nosuchcolour", false, 0, 0, 0}, ColorCase{"", false, 0, 0, 0}, ColorCase{" red", false, 0, 0, 0}));

TEST(ColorManager, TableHoldsTheKeywordsThenTheSystemColours)
{
    const TColorManager& cm = color_manager();
    ASSERT_EQ(cm.NameCount(), 154);
    EXPECT_EQ(cm.NameAt(0), "ALICEBLUE");
    EXPECT_EQ(cm.NameAt(146), "YELLOWGREEN");
    EXPECT_EQ(cm.NameAt(147), "BACKGROUND");
    EXPECT_EQ(cm.NameAt(151), "HIGHLIGHTTEXT");
}

TEST(ColorManager, ComponentsAreZeroWhenTheAnswerIsFalse)
{
    uint8_t r = 9, g = 9, b = 9;
    EXPECT_FALSE(color_manager().ParseColor("unknown", r, g, b));
    EXPECT_EQ(r + g + b, 0);
}

}  // namespace
