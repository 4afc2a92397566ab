/*
 * Pins how platform colours, with red in the low byte, turn into ARGB values and back, how system
 * colours resolve, and how ARGB is written as hex.
 */
#include "platform/colour.h"

#include <gtest/gtest.h>

using namespace ov;

TEST(Colour, PlatformColourAndArgbConvertBothWays)
{
    EXPECT_EQ(ColorToArgb(0x000000FF), 0xFFFF0000u); // pure red: red in the low byte
    EXPECT_EQ(ColorToArgb(0x00FF0000), 0xFF0000FFu); // pure blue
    // Red and blue swap ends: 0x56, 0x34 and 0x12, read from the low byte up, become red, green
    // and blue under alpha 0x80.
    EXPECT_EQ(ColorToArgb(0x00123456, 0x80), 0x80563412u);
    EXPECT_EQ(ArgbToColor(0xFF563412u), 0x00123456);
    EXPECT_EQ(ArgbToColor(0x00563412u), 0x00123456); // alpha dropped
    for (TColor c : {0x0, 0x00FFFFFF, 0x00ABCDEF, 0x00010203})
        EXPECT_EQ(ArgbToColor(ColorToArgb(c)), c);
    EXPECT_EQ(ColorToArgb(clNone), 0u); // no colour
}

TEST(Colour, SystemColoursResolveWithoutApplication)
{
    const TColor window = SystemColor(COLOR_WINDOW);
    EXPECT_TRUE(IsSystemColor(window));
    // The top byte 0xFF marks a system colour and the low byte holds its index, 5.
    EXPECT_EQ(window, static_cast<TColor>(0xFF000005));
    EXPECT_EQ(ColorToRGB(window), 0x00FFFFFF);
    EXPECT_EQ(ColorToArgb(SystemColor(COLOR_WINDOWTEXT)), 0xFF000000u);
    EXPECT_EQ(ColorToRGB(0x00112233), 0x00112233);
}

TEST(Colour, HexTextForRoomObjectXml)
{
    EXPECT_EQ(ArgbToHexText(0xFF00A0FFu), "#FF00A0FF");
    EXPECT_EQ(ArgbToHexText(0x0000000Au), "#0000000A");
}
