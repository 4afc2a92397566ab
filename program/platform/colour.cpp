/*
 * Turns platform colour values into ARGB and back. A value on its way to drawing first passes
 * ColorToRGB, where a system colour becomes an index and is looked up in the application palette
 * or, failing that, in a fixed table; only then are its bytes taken apart. The way back goes
 * through rgbToColor, which drops alpha, so system colours and transparency do not survive a round
 * trip.
 */
#include "platform/colour.h"

#include <QGuiApplication>
#include <QPalette>

namespace ov {
namespace {

// Classic defaults, used when no application (and so no palette) exists,
// for instance in tests without a GUI.
QRgb classicDefault(int index)
{
    switch (index) {
    case COLOR_WINDOW:
    case COLOR_HIGHLIGHTTEXT:
    case COLOR_BTNHIGHLIGHT: return qRgb(255, 255, 255);
    case COLOR_WINDOWTEXT:
    case COLOR_MENUTEXT:
    case COLOR_BTNTEXT:
    case COLOR_CAPTIONTEXT:
    case COLOR_INFOTEXT:
    case COLOR_WINDOWFRAME: return qRgb(0, 0, 0);
    case COLOR_HIGHLIGHT:
    case COLOR_MENUHILIGHT: return qRgb(0, 120, 215);
    case COLOR_HOTLIGHT: return qRgb(0, 102, 204);
    case COLOR_GRAYTEXT:
    case COLOR_BTNSHADOW: return qRgb(160, 160, 160);
    case COLOR_3DDKSHADOW: return qRgb(105, 105, 105);
    case COLOR_3DLIGHT: return qRgb(227, 227, 227);
    case COLOR_INFOBK: return qRgb(255, 255, 225);
    case COLOR_APPWORKSPACE: return qRgb(171, 171, 171);
    case COLOR_ACTIVECAPTION: return qRgb(153, 180, 209);
    case COLOR_INACTIVECAPTION: return qRgb(191, 205, 219);
    case COLOR_BACKGROUND: return qRgb(0, 0, 0);
    default: return qRgb(240, 240, 240); // button face, menu, scroll bar, borders
    }
}

QRgb fromPalette(int index)
{
    // The cast also fails for a plain QCoreApplication, so a program without a GUI gets the fixed
    // table too.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return classicDefault(index);
    // Read afresh on each call, so a changed palette takes effect with the next conversion.
    const QPalette p = QGuiApplication::palette();
    switch (index) {
    case COLOR_WINDOW: return p.color(QPalette::Base).rgb();
    case COLOR_WINDOWTEXT:
    case COLOR_MENUTEXT: return p.color(QPalette::Text).rgb();
    case COLOR_BTNFACE:
    case COLOR_MENU:
    case COLOR_MENUBAR:
    case COLOR_SCROLLBAR:
    case COLOR_ACTIVEBORDER:
    case COLOR_INACTIVEBORDER: return p.color(QPalette::Button).rgb();
    case COLOR_BTNTEXT: return p.color(QPalette::ButtonText).rgb();
    case COLOR_HIGHLIGHT:
    case COLOR_MENUHILIGHT: return p.color(QPalette::Highlight).rgb();
    case COLOR_HIGHLIGHTTEXT: return p.color(QPalette::HighlightedText).rgb();
    case COLOR_GRAYTEXT: return p.color(QPalette::Disabled, QPalette::Text).rgb();
    case COLOR_BTNSHADOW: return p.color(QPalette::Mid).rgb();
    case COLOR_BTNHIGHLIGHT: return p.color(QPalette::Light).rgb();
    case COLOR_3DDKSHADOW:
    case COLOR_WINDOWFRAME: return p.color(QPalette::Shadow).rgb();
    case COLOR_3DLIGHT: return p.color(QPalette::Midlight).rgb();
    case COLOR_INFOBK: return p.color(QPalette::ToolTipBase).rgb();
    case COLOR_INFOTEXT: return p.color(QPalette::ToolTipText).rgb();
    case COLOR_HOTLIGHT: return p.color(QPalette::Link).rgb();
    case COLOR_APPWORKSPACE: return p.color(QPalette::Dark).rgb();
    // QPalette has no role for window captions or the desktop background, so these stay fixed even
    // with a palette.
    default: return classicDefault(index);
    }
}

// Red moves to the low byte: qRgb(0, 120, 215) becomes 0x00D77800.
TColor rgbToColor(QRgb rgb) { return static_cast<TColor>((qBlue(rgb) << 16) | (qGreen(rgb) << 8) | qRed(rgb)); }

} // namespace

TColor ColorToRGB(TColor c)
{
    if (!IsSystemColor(c))
        return c;
    // The low byte is the index: 0xFF00000F gives 15, COLOR_BTNFACE.
    return rgbToColor(fromPalette(c & 0xFF));
}

QRgb ColorToArgb(TColor c, int alpha)
{
    // Must come before the bytes are split: clNone is positive, so ColorToRGB would pass it on and
    // its low bytes would draw as solid white.
    if (c == clNone)
        return 0;
    const TColor rgb = ColorToRGB(c);
    return qRgba(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF, alpha);
}

QRgb ColorToArgb(TColor c) { return ColorToArgb(c, 255); }

// An ARGB of 0 comes out as black, not as clNone; a caller that gives alpha 0 a meaning has to
// test it first.
TColor ArgbToColor(QRgb argb) { return rgbToColor(argb); }

QColor ColorToQColor(TColor c)
{
    if (c == clNone)
        return QColor(Qt::transparent);
    return QColor::fromRgba(ColorToArgb(c));
}

TColor QColorToColor(const QColor& c) { return rgbToColor(c.rgb()); }

QString ArgbToHexText(QRgb argb)
{
    // Padded to eight digits, so a zero alpha keeps its place: 0x000078D7 gives #000078D7.
    return QStringLiteral("#%1").arg(static_cast<uint>(argb), 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace ov
