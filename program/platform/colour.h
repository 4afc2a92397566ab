#pragma once
// The one colour conversion module of the program.
//
// Settings, forms and controls hold colours as platform colour values
// (TColor): 0x00BBGGRR, red in the low byte. Negative values are system
// colours (0xFF0000nn, nn the index of a system colour such as the window
// background), resolved through the application palette. Drawing uses ARGB
// (QRgb, 0xAARRGGBB); in ARGB-valued colour properties an alpha of 0 means
// "no colour". Every conversion between the two goes through this header.

#include <QColor>
#include <QRgb>
#include <QString>

#include <cstdint>

namespace ov {

using TColor = std::int32_t;

// Special platform colour values that are not colours.
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// System colour indices (the low byte of a negative TColor).
enum SystemColorIndex : int {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
    COLOR_HOTLIGHT = 26,
    COLOR_GRADIENTACTIVECAPTION = 27,
    COLOR_GRADIENTINACTIVECAPTION = 28,
    COLOR_MENUHILIGHT = 29,
    COLOR_MENUBAR = 30,
};

// The system colour value for an index (clBtnFace = SystemColor(COLOR_BTNFACE)).
constexpr TColor SystemColor(int index)
{
    return static_cast<TColor>(0xFF000000u | static_cast<std::uint32_t>(index & 0xFF));
}

constexpr bool IsSystemColor(TColor c) { return c < 0; }

// A system colour (negative value) as RGB, read from the application palette
// when an application object exists, else from fixed classic defaults; a plain
// colour is returned unchanged.
TColor ColorToRGB(TColor c);

// Platform colour -> ARGB: red and blue swapped, alpha 255. System colours are
// resolved first. clNone gives 0 (no colour).
QRgb ColorToArgb(TColor c);

// ARGB -> platform colour: alpha dropped, red and blue swapped.
TColor ArgbToColor(QRgb argb);

// The same with an explicit alpha (0..255) for the ARGB side.
QRgb ColorToArgb(TColor c, int alpha);

QColor ColorToQColor(TColor c);
TColor QColorToColor(const QColor& c);

// ARGB as written in room-object XML: "#" and eight upper-case hexadecimal
// digits, alpha first.
QString ArgbToHexText(QRgb argb);

} // namespace ov
