#pragma once
// The look of a room text or label as its XML element keeps it: font family,
// size, colour, bold/italic/underline and alignment. Texts and labels read
// and write these attributes through one place, so the two never drift.

#include "foundation/ovtypes.h"
#include "rooms/eventservices.h"

#include <QByteArray>
#include <QRgb>
#include <QString>

class TXmlAttribs;

struct TTextStyle {
    QString fontName;
    int fontSize = 0;
    QRgb fontColor = 0xFF000000;
    TFontStyles fontStyle;
    TAlignment alignment = taLeftJustify;

    // "font-family", "font-size", "font-color", "font-weight", "font-style",
    // "text-decoration" and "align"; what is missing keeps its default.
    static TTextStyle Read(const TXmlAttribs& a);
    // The same attributes, each followed by one blank.
    QByteArray XmlAttributes() const;
};
