// The report markup of a sheet of place cards: one OV_PLACECARD cell per
// card of the sheet, each repeating the card's objects at the cell's place
// on the page. Text placeholders become OV_FIELD elements that the report
// interpreter fills with the guest of the cell; pictures become inline SVG.

#include "cards/cardlayouts.h"
#include "cards/cardtext.h"
#include "foundation/dataset.h"
#include "foundation/drawing.h"
#include "foundation/ovutils.h"

#include <QBuffer>
#include <QTransform>

#include <algorithm>

#include <cmath>

namespace {

constexpr int kMaxCardsPerSheet = 1000;

// A length of the markup: two decimals, a point and "mm", whatever the
// user's number settings.
QByteArray Mm(double value) { return FormatMillimetres(value).toUtf8(); }

QByteArray Attr(const char* name, const QByteArray& value) { return QByteArray(" ") + name + "=\"" + value + '"'; }

QByteArray Number(double value, int decimals) { return QByteArray::number(value, 'f', decimals); }

// Text between placeholders: escaped, every line feed a line break element
// (a text of blanks and line feeds alone would be dropped by the template
// reader, and with it the line break).
QByteArray TextPiece(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    return XmlEscapeLines(t).toUtf8();
}

// The cells a sheet holds: columns times rows, at most a thousand.
qint64 SheetCells(const TOV_CardFormat& format)
{
    const qint64 cc = std::clamp(format.GetFieldNumeric(QStringLiteral("CARD_COLCOUNT")), 0, kMaxCardsPerSheet);
    const qint64 rc = std::clamp(format.GetFieldNumeric(QStringLiteral("CARD_ROWCOUNT")), 0, kMaxCardsPerSheet);
    return std::min<qint64>(cc * rc, kMaxCardsPerSheet);
}

// What one card prints: its texts and pictures (groups print their
// members), and the characters of its texts.
void CountPrinted(const TOV_CardObject& o, qint64& objects, qint64& characters)
{
    if (const auto* text = dynamic_cast<const TOV_CardTextObject*>(&o)) {
        ++objects;
        characters += text->EText().size();
    } else if (o.EObjType() == ovCardImage) {
        ++objects;
    }
    for (int i = 0; i < o.ChildCount(); ++i)
        CountPrinted(*o.ChildAt(i), objects, characters);
}

} // namespace

QString TOV_CardLayout::SheetRefusal() const
{
    if (!FCardFormat)
        return {};
    qint64 objects = 0, characters = 0;
    CountPrinted(*FCardCanvas, objects, characters);
    const qint64 cells = SheetCells(*FCardFormat);
    if (objects * cells > kMaxSheetObjects)
        return CardPromptText("CARDSHEET_TOO_MANY_OBJECTS",
                              "the card layout %s puts %d objects on a sheet of cards; at most %d are printed",
                              {FName, objects * cells, kMaxSheetObjects});
    if (characters * cells > kMaxSheetText)
        return CardPromptText(
            "CARDSHEET_TOO_MUCH_TEXT",
            "the card layout %s puts %d characters of text on a sheet of cards; at most %d are printed",
            {FName, characters * cells, kMaxSheetText});
    return {};
}

QString TOV_CardLayout::GetCardTemplate(bool bDrawCardFrame) const
{
    if (!FCardFormat || !SheetRefusal().isEmpty())
        return {};
    const double ml = FCardFormat->GetFieldLength(QStringLiteral("CARD_MARGIN_LEFT"));
    const double mt = FCardFormat->GetFieldLength(QStringLiteral("CARD_MARGIN_TOP"));
    const double cs = FCardFormat->GetFieldLength(QStringLiteral("CARD_COLSEP"));
    const double rs = FCardFormat->GetFieldLength(QStringLiteral("CARD_ROWSEP"));
    // A sheet holds at most a thousand cards, whatever a cards file says.
    const int cc = std::clamp(FCardFormat->GetFieldNumeric(QStringLiteral("CARD_COLCOUNT")), 0, kMaxCardsPerSheet);
    const int rc = std::clamp(FCardFormat->GetFieldNumeric(QStringLiteral("CARD_ROWCOUNT")), 0, kMaxCardsPerSheet);
    const double w = CardWidth(), h = CardHeight();
    QBuffer f;
    f.open(QIODevice::WriteOnly);
    WriteCardLine(f, "<OV_PLACECARDS>");
    for (int r = 0; r < rc && r * cc < kMaxCardsPerSheet; ++r)
        for (int c = 0; c < cc && r * cc + c < kMaxCardsPerSheet; ++c) {
            WriteCardLine(f, "<OV_PLACECARD>");
            const double left = w * c + ml + c * cs;
            const double top = h * r + mt + r * rs;
            QByteArray area = "<AREA" + Attr("left", Number(left, 2) + "mm") + Attr("top", Number(top, 2) + "mm") +
                Attr("width", Number(w, 2) + "mm") + Attr("height", Number(h, 2) + "mm");
            if (bDrawCardFrame)
                area += Attr("border-width", "0.25pt") + Attr("border-color", "GRAY050");
            WriteCardLine(f, area + '>');
            WriteCardLine(f, "</AREA>");
            FCardCanvas->WriteCardTemplate(f, QPointF(left, top), QRectF(left, top, w, h));
            WriteCardLine(f, "</OV_PLACECARD>");
        }
    WriteCardLine(f, "</OV_PLACECARDS>");
    return QString::fromUtf8(f.data());
}

void TOV_CardTextObject::WriteCardTemplate(QIODevice& f, const QPointF& origin, const QRectF& card) const
{
    // The library turns an area about its top-left corner, counter-clockwise
    // by its orientation; the card turns the block clockwise about its
    // centre. The area therefore starts at the corner where the block's
    // top-left corner lies once turned.
    const int a = ReduceCardAngle(ReadAngle());
    // Nothing prints beyond the card: the box is cut to it.
    const QRectF box = CutToCard(QRectF(origin.x() + FRect.X, origin.y() + FRect.Y, FRect.Width, FRect.Height),
                                 ReadAngle(), card);
    if (!card.isEmpty() && box.isEmpty())
        return;
    const double w = box.width(), h = box.height();
    const QPointF centre = box.center();
    QTransform turn;
    turn.rotate(a);
    const QPointF corner = centre + turn.map(QPointF(-w / 2, -h / 2));
    const int orientation = ReduceCardAngle(360 - a);
    QByteArray area = "<AREA" + Attr("left", Mm(corner.x())) + Attr("top", Mm(corner.y())) + " width = \"" + Mm(w) +
        '"' + Attr("orientation", QByteArray::number(orientation)) + Attr("height", Mm(h));
    if (EAlignment() == taRightJustify)
        area += Attr("align", "right");
    else if (EAlignment() == taCenter)
        area += Attr("align", "center");
    WriteCardLine(f, area + '>');
    const TCardFontStyles s = EFontStyle();
    // The block fills the box; a text whose lines would run past it (a name
    // longer than the placeholder stood for) prints smaller instead.
    QByteArray block = "<BLOCK" + Attr("font", XmlEscapeUtf8(EFontName())) +
        Attr("font-size", QByteArray::number(EFontSize()) + "pt") +
        Attr("font-color", ColorToHexRGB(EFontColor()).toUtf8()) + Attr("height", Mm(h)) +
        Attr("auto-fontsize", "true") + " >";
    if (s.bold)
        block += "<B>";
    if (s.italic)
        block += "<I>";
    if (s.underline)
        block += "<U>";
    // The stored text: placeholders become the guest's fields.
    const QString& text = EText();
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(u'[', at);
        if (open < 0)
            break;
        block += TextPiece(text.mid(at, open - at));
        const qsizetype close = text.indexOf(u']', open + 1);
        if (close < 0) {
            // A "[" without "]" is dropped, and so is every later one: no
            // "]" follows them either.
            block += TextPiece(text.mid(open + 1).remove(u'['));
            at = text.size();
            break;
        }
        const QString name = text.mid(open + 1, close - open - 1);
        if (name.isEmpty()) {
            block += TextPiece(QStringLiteral("[]"));
        } else {
            block += "<OV_FIELD" + Attr("append-space", "true") +
                Attr("field-name", XmlEscapeUtf8(QStringLiteral("GUESTDATA.") + name));
            if (GuestFieldType(QStringLiteral("GUESTDATA"), name) == ovStringTranslate)
                block += Attr("translate", "true");
            block += "/>";
        }
        at = close + 1;
    }
    block += TextPiece(text.mid(at));
    if (s.underline)
        block += "</U>";
    if (s.italic)
        block += "</I>";
    if (s.bold)
        block += "</B>";
    WriteCardLine(f, block + "</BLOCK>");
    WriteCardLine(f, "</AREA>");
}

namespace {

// The area of a picture and the part of the picture it shows: all of it
// on the card, else the part that lies on the card (the rest is cut off,
// the picture keeps its size). `units` is the picture's extent in its
// viewBox units; false when nothing of it lies on the card.
bool PictureWindow(const QRectF& area, const QSizeF& units, const QRectF& card, QRectF& shown, QByteArray& viewBox,
                   int decimals)
{
    shown = card.isEmpty() ? area : area.intersected(card);
    if (!card.isEmpty() && shown.isEmpty())
        return false;
    if (shown == area) {
        viewBox = "0 0 " + Number(units.width(), decimals) + ' ' + Number(units.height(), decimals);
        return true;
    }
    const double sx = units.width() / area.width(), sy = units.height() / area.height();
    viewBox = Number((shown.x() - area.x()) * sx, 2) + ' ' + Number((shown.y() - area.y()) * sy, 2) + ' ' +
        Number(shown.width() * sx, 2) + ' ' + Number(shown.height() * sy, 2);
    return true;
}

} // namespace

void TOV_CardImageObject::WriteCardTemplate(QIODevice& f, const QPointF& origin, const QRectF& card) const
{
    const int a = ReduceCardAngle(ReadAngle());
    const QByteArray href = XmlEscapeUtf8(QStringLiteral("EXT:") + CardImageFile(FImageName));
    QRectF shown;
    QByteArray viewBox;
    if (a == 0 || a == 180) {
        const int cw = static_cast<int>(std::ceil(FRect.Width));
        const int ch = static_cast<int>(std::ceil(FRect.Height));
        const QRectF area(origin.x() + FRect.X, origin.y() + FRect.Y, FRect.Width, FRect.Height);
        if (!PictureWindow(area, QSizeF(cw, ch), card, shown, viewBox, 0))
            return;
        WriteCardLine(f,
                      "<AREA" + Attr("left", Mm(shown.x())) + Attr("top", Mm(shown.y())) + " width = \"" +
                          Mm(shown.width()) + '"' + Attr("height", Mm(shown.height())) +
                          "><BLOCK margin=\"0\"><OV_XML><svg" + Attr("width", Mm(shown.width())) +
                          Attr("height", Mm(shown.height())) + Attr("viewBox", viewBox) + " >");
        if (a == 180)
            WriteCardLine(f,
                          "<g transform=\"translate(" + QByteArray::number(cw) + ',' + QByteArray::number(ch) +
                              ") rotate(180)\">");
        else
            WriteCardLine(f, "<g transform=\"rotate(0)\">");
        WriteCardLine(f,
                      "<image x=\"0\" y=\"0\"" + Attr("width", QByteArray::number(cw)) +
                          Attr("height", QByteArray::number(ch)) + Attr("xlink:href", href) + "/>");
    } else {
        // Any other angle: the area covers the turned picture, which turns
        // about its centre inside it.
        const TRectF b = GetRotatedBounds();
        const double bw = b.Width, bh = b.Height;
        const QRectF area(origin.x() + b.X, origin.y() + b.Y, bw, bh);
        if (!PictureWindow(area, QSizeF(bw, bh), card, shown, viewBox, 2))
            return;
        WriteCardLine(f,
                      "<AREA" + Attr("left", Mm(shown.x())) + Attr("top", Mm(shown.y())) + " width = \"" +
                          Mm(shown.width()) + '"' + Attr("height", Mm(shown.height())) +
                          "><BLOCK margin=\"0\"><OV_XML><svg" + Attr("width", Mm(shown.width())) +
                          Attr("height", Mm(shown.height())) + Attr("viewBox", viewBox) + " >");
        WriteCardLine(f,
                      "<g transform=\"rotate(" + QByteArray::number(a) + ',' + Number(bw / 2, 2) + ',' +
                          Number(bh / 2, 2) + ")\">");
        WriteCardLine(f,
                      "<image" + Attr("x", Number((bw - FRect.Width) / 2, 2)) +
                          Attr("y", Number((bh - FRect.Height) / 2, 2)) + Attr("width", Number(FRect.Width, 2)) +
                          Attr("height", Number(FRect.Height, 2)) + Attr("xlink:href", href) + "/>");
    }
    for (const char* end : {"</g>", "</svg>", "</OV_XML>", "</BLOCK>", "</AREA>"})
        WriteCardLine(f, end);
}
