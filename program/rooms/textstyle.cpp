/*
 * Turns a text style into XML attributes and back. Read and XmlAttributes mirror each other, so an
 * attribute name or word changed in one must change in the other.
 */
#include "rooms/textstyle.h"

#include "foundation/drawing.h"
#include "foundation/ovutils.h"
#include "rooms/roomxml.h"

TTextStyle TTextStyle::Read(const TXmlAttribs& a)
{
    TTextStyle s;
    s.fontName = a.Value(QStringLiteral("font-family"));
    s.fontSize = a.IntValue(QStringLiteral("font-size"));
    // The fallback, opaque black, equals the field's default.
    s.fontColor = static_cast<QRgb>(StrToIntHashHex(a.Value(QStringLiteral("font-color")), int(0xFF000000)));
    // Only the exact word sets the flag; "700" would leave it off.
    if (a.Value(QStringLiteral("font-weight")) == QLatin1String("bold"))
        s.fontStyle.include(fsBold);
    if (a.Value(QStringLiteral("font-style")) == QLatin1String("italic"))
        s.fontStyle.include(fsItalic);
    if (a.Value(QStringLiteral("text-decoration")) == QLatin1String("underline"))
        s.fontStyle.include(fsUnderline);
    const QString align = a.Value(QStringLiteral("align"));
    // A missing or unknown word gives left.
    s.alignment = align == QLatin1String("right") ? taRightJustify
        : align == QLatin1String("center")        ? taCenter
                                                  : taLeftJustify;
    return s;
}

QByteArray TTextStyle::XmlAttributes() const
{
    QByteArray a;
    a += XmlAttr("font-family", fontName);
    a += XmlAttrInt("font-size", fontSize);
    // Styles that are off are left out, since Read takes a missing attribute as off.
    if (fontStyle.contains(fsBold))
        a += "font-weight=\"bold\" ";
    if (fontStyle.contains(fsItalic))
        a += "font-style=\"italic\" ";
    if (fontStyle.contains(fsUnderline))
        a += "text-decoration=\"underline\" ";
    a += alignment == taRightJustify ? "align=\"right\" "
        : alignment == taCenter      ? "align=\"center\" "
                                     : "align=\"left\" ";
    a += XmlAttr("font-color", ColorToHexARGB(fontColor));
    return a;
}
