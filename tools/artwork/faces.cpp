// The face builder's layer strips: roles/face_<m|f>_<layer>.png, each a row
// of 60 x 60 cells, one variant per cell. Layers are drawn over one another
// in their order (face, hair, eyes, mouth, glasses), so every layer but the
// face is transparent outside its own strokes. Variant 0 of the glasses is
// "none".

#include "artwork.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace artwork {
namespace {

// Side of a cell in pixels; the coordinates in the drawing functions below are written for this
// size.
constexpr int Cell = 60;

using Variant = std::function<void(QPainter&)>;

// The position in the list becomes the cell number, so reordering variants changes which picture
// an index selects.
QImage strip(const QList<Variant>& variants)
{
    QImage img = NewCanvas(Cell * static_cast<int>(variants.size()), Cell);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < variants.size(); ++i) {
        p.save();
        p.translate(i * Cell, 0);
        // Set after the translation, so the clip moves with the cell and strokes cannot spill into
        // a neighbour. The restore below also drops the pen and brush a variant leaves behind.
        p.setClipRect(0, 0, Cell, Cell);
        variants[i](p);
        p.restore();
    }
    return img;
}

// Both lists fix the cell order of their strips: Skins that of the face strip, Hairs that of the
// colours within a hair style.
const QList<QColor> Skins{QColor(246, 212, 178), QColor(228, 184, 140), QColor(190, 136, 96), QColor(128, 86, 60)};
const QList<QColor> Hairs{QColor(60, 44, 34), QColor(150, 96, 50), QColor(226, 190, 110), QColor(160, 160, 166),
                          QColor(180, 60, 40)};

void face(QPainter& p, const QColor& skin)
{
    // Neck and shoulders, then the head.
    p.setPen(QPen(skin.darker(140), 1.2));
    p.setBrush(QColor(90, 110, 160));
    QPainterPath body;
    body.moveTo(8, 60);
    body.cubicTo(8, 47, 18, 44, 30, 44);
    body.cubicTo(42, 44, 52, 47, 52, 60);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(skin);
    // The neck goes from y 38 to 46: it covers the top of the shoulders at 44, and the head, drawn
    // next down to 41, hides its upper end.
    p.drawRect(QRectF(26, 38, 8, 8));
    p.drawEllipse(QRectF(17, 10, 26, 31));
    p.drawEllipse(QRectF(14, 22, 5, 8));
    p.drawEllipse(QRectF(41, 22, 5, 8));
}

void shortHair(QPainter& p, const QColor& c, int style)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath hair;
    hair.moveTo(16, 24);
    // The outer edge runs over the head from left to right; the style then picks the lower edge
    // back. In style 0 the band lies between about y 10.5 and 16.5 at the middle.
    hair.cubicTo(14, 6, 46, 6, 44, 24);
    if (style == 1) { // parted
        hair.lineTo(40, 16);
        hair.cubicTo(34, 14, 26, 18, 18, 17);
    } else {
        hair.cubicTo(40, 14, 20, 14, 16, 24);
    }
    hair.closeSubpath();
    p.drawPath(hair);
}

void longHair(QPainter& p, const QColor& c, int style)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath hair;
    hair.moveTo(15, 44);
    hair.cubicTo(8, 4, 52, 4, 45, 44);
    hair.lineTo(41, 44);
    // The inner edge climbs from the right strand to the middle at (30, 16). From there style 1
    // stops at (19, 26) beside the face, while the other style runs down to y 44 and leaves a left
    // strand 4 wide at its end.
    hair.cubicTo(43, 26, 40, 18, 30, 16);
    if (style == 1) // fringe
        hair.cubicTo(22, 20, 20, 22, 19, 26);
    else
        hair.cubicTo(20, 18, 17, 26, 19, 44);
    hair.lineTo(15, 44);
    hair.closeSubpath();
    p.drawPath(hair);
}

void eyes(QPainter& p, int style)
{
    p.setPen(QPen(QColor(40, 40, 50), 1.4));
    p.setBrush(QColor(40, 40, 50));
    switch (style) {
    case 0:
        // The eyes are centred on x 24.5 and 35.5 at y 25. The glasses use the same centres, so
        // moving one means moving the other.
        p.drawEllipse(QPointF(24.5, 25), 1.8, 1.8);
        p.drawEllipse(QPointF(35.5, 25), 1.8, 1.8);
        break;
    case 1: // smiling
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so
        // this is the upper half of the ellipse.
        p.drawArc(QRectF(21.5, 23, 6, 5), 0, 180 * 16);
        p.drawArc(QRectF(32.5, 23, 6, 5), 0, 180 * 16);
        break;
    case 2: // wide, blue
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(24.5, 25), 3, 2.4);
        p.drawEllipse(QPointF(35.5, 25), 3, 2.4);
        p.setBrush(QColor(60, 110, 190));
        p.drawEllipse(QPointF(24.5, 25), 1.3, 1.3);
        p.drawEllipse(QPointF(35.5, 25), 1.3, 1.3);
        break;
    default: // winking
        p.drawEllipse(QPointF(24.5, 25), 1.8, 1.8);
        p.drawLine(QPointF(33, 25.5), QPointF(38, 25.5));
        break;
    }
}

void mouth(QPainter& p, int style)
{
    p.setPen(QPen(QColor(150, 60, 60), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    switch (style) {
    // From 200 degrees over 140 to 340, an arc centred on 270, the lowest point, which gives a
    // smile.
    case 0: p.drawArc(QRectF(24, 28, 12, 8), 200 * 16, 140 * 16); break;
    case 1: p.drawLine(QPointF(25, 34), QPointF(35, 34)); break;
    case 2: // laughing
        p.setBrush(QColor(150, 60, 60));
        p.drawChord(QRectF(24, 29, 12, 9), 180 * 16, 180 * 16);
        break;
    default: // moustache and smile
        p.drawArc(QRectF(25, 30, 10, 6), 200 * 16, 140 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 50, 40));
        p.drawEllipse(QRectF(23, 29, 14, 3.5));
        break;
    }
}

void glasses(QPainter& p, int style)
{
    // The cell stays transparent but keeps its place, so the real glasses begin at index 1.
    if (style == 0)
        return;
    p.setPen(QPen(QColor(30, 30, 40), 1.3));
    // Mostly transparent (alpha 60), so that the eyes on the layer below show through the lenses.
    p.setBrush(QColor(200, 220, 255, 60));
    if (style == 1) {
        p.drawEllipse(QPointF(24.5, 25), 4.5, 4.5);
        p.drawEllipse(QPointF(35.5, 25), 4.5, 4.5);
    } else {
        p.drawRoundedRect(QRectF(19.5, 21.5, 10, 7), 1.5, 1.5);
        p.drawRoundedRect(QRectF(30.5, 21.5, 10, 7), 1.5, 1.5);
    }
    // The bridge fits the round lenses exactly: 24.5 + 4.5 = 29 and 35.5 - 4.5 = 31. It overlaps
    // the square ones by half a unit on both sides.
    p.drawLine(QPointF(29, 24.5), QPointF(31, 24.5));
}

// Turns a function that takes a variant number into a list of count variants. The lambdas hold
// their own copies of draw and i, so they stay valid after this returns.
QList<Variant> each(int count, const std::function<void(QPainter&, int)>& draw)
{
    QList<Variant> v;
    for (int i = 0; i < count; ++i)
        v << [draw, i](QPainter& p) { draw(p, i); };
    return v;
}

} // namespace

void DrawFaceLayers(Output& out)
{
    const QList<Variant> faces = each(static_cast<int>(Skins.size()), [](QPainter& p, int i) { face(p, Skins[i]); });
    const QList<Variant> eyeStrip = each(4, eyes);
    const QList<Variant> mouthStrip = each(4, mouth);
    const QList<Variant> glassStrip = each(3, glasses);
    const int hairs = static_cast<int>(Hairs.size());
    // Hair cells run through the colours first, then the styles: cell 7 is colour 7 % 5 = 2 in
    // style 7 / 5 = 1. The 5 here and in the next line is the length of Hairs and has to change
    // with it.
    const QList<Variant> manHair = each(hairs * 2, [](QPainter& p, int i) { shortHair(p, Hairs[i % 5], i / 5); });
    const QList<Variant> womanHair = each(hairs * 2, [](QPainter& p, int i) { longHair(p, Hairs[i % 5], i / 5); });
    // The hair strip is what differs between the two types; the other layers are written twice
    // with the same content, so that both sets of names are complete.
    for (const char* type : {"m", "f"}) {
        const QString base = QStringLiteral("roles/face_") + QLatin1String(type);
        out.Write(base + QStringLiteral("_face.png"), strip(faces));
        out.Write(base + QStringLiteral("_hair.png"), strip(*type == 'm' ? manHair : womanHair));
        out.Write(base + QStringLiteral("_eyes.png"), strip(eyeStrip));
        out.Write(base + QStringLiteral("_mouth.png"), strip(mouthStrip));
        out.Write(base + QStringLiteral("_glasses.png"), strip(glassStrip));
    }
}

} // namespace artwork
