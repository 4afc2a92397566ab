// Role pictures and the object library's pictures.
//
// - roles/<name>_S.png (20 x 20), roles/<name>.png (30 x 30) and
//   roles/<name>_L.png (60 x 60): the pictures of the shipped roles, drawn
//   from one design on a 60 x 60 grid, so the three sizes look alike.
//   People are a head and shoulders; each role adds its mark (veil, bow
//   tie, ring, heart, briefcase, note, star, ...).
// - objects/plant.png, objects/piano.png: room furniture seen from above
//   for the object library.

#include "artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <functional>
#include <numbers>

namespace artwork {
namespace {

using Design = std::function<void(QPainter&)>;

// A person: head and shoulders standing on the bottom edge, centred on x,
// `s` the scale (1 = a full-size figure of the 60-unit grid).
void person(QPainter& p, qreal x, qreal s, const QColor& body, const QColor& skin = QColor(242, 200, 160))
{
    // Fixed whatever the scale, so figures of different sizes stand on one line and shrink towards
    // it. At scale 1 the shoulders are 38 wide and reach up to y 32.
    const qreal bottom = 58;
    QPainterPath shoulders;
    shoulders.moveTo(x - 19 * s, bottom);
    shoulders.cubicTo(x - 19 * s, bottom - 22 * s, x - 12 * s, bottom - 26 * s, x, bottom - 26 * s);
    shoulders.cubicTo(x + 12 * s, bottom - 26 * s, x + 19 * s, bottom - 22 * s, x + 19 * s, bottom);
    shoulders.closeSubpath();
    p.setPen(QPen(body.darker(150), 1.5));
    p.setBrush(body);
    p.drawPath(shoulders);
    p.setPen(QPen(skin.darker(140), 1.5));
    p.setBrush(skin);
    // Drawn last so that the chin covers the top of the shoulders: at scale 1 the head spans y 11
    // to 33. In general its top lies at 58 - 47 * s, which tells how much room is left for a mark
    // above.
    p.drawEllipse(QPointF(x, bottom - 36 * s), 10 * s, 11 * s);
}

// The path starts and ends at the lower tip, r below c, and passes the notch 0.6 * r above it. The
// control points pull the sides out, so r is not half the width.
void heart(QPainter& p, QPointF c, qreal r, const QColor& colour)
{
    QPainterPath h;
    h.moveTo(c.x(), c.y() + r);
    h.cubicTo(c.x() - 2 * r, c.y() - 0.2 * r, c.x() - r, c.y() - 1.6 * r, c.x(), c.y() - 0.6 * r);
    h.cubicTo(c.x() + r, c.y() - 1.6 * r, c.x() + 2 * r, c.y() - 0.2 * r, c.x(), c.y() + r);
    p.setPen(QPen(colour.darker(140), 1.2));
    p.setBrush(colour);
    p.drawPath(h);
}

void star(QPainter& p, QPointF c, qreal r, const QColor& colour)
{
    QPolygonF poly;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, starting at -90 degrees, which points up because y grows
        // downwards. Even corners lie on the full radius and odd ones at 0.45 of it: radius 10
        // alternates 10 and 4.5.
        const qreal a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const qreal rr = i % 2 ? r * 0.45 : r;
        poly << QPointF(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
    }
    p.setPen(QPen(colour.darker(150), 1.2));
    p.setBrush(colour);
    p.drawPolygon(poly);
}

void badge(QPainter& p, const QColor& colour)
{
    p.setPen(QPen(colour.darker(150), 2));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(8, 12, 44, 36), 6, 6);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(22, 28), 7, 7);
    p.drawRect(QRectF(32, 22, 14, 3));
    p.drawRect(QRectF(32, 30, 12, 3));
}

// Three heads in a circle: a group.
void group(QPainter& p, const QColor& ring, const QColor& body)
{
    // The disc is a backdrop and does not clip: it ends at y 57, while the figures stand on 58.
    // The middle figure comes last, larger and darker, so it stands in front.
    p.setPen(QPen(ring.darker(130), 2));
    p.setBrush(ring.lighter(170));
    p.drawEllipse(QPointF(30, 30), 27, 27);
    person(p, 18, 0.55, body);
    person(p, 42, 0.55, body);
    person(p, 30, 0.7, body.darker(115));
}

// Shared by the designs below. The lambdas read these constants when they run and capture nothing.
const QColor Blue(70, 110, 180);
const QColor Red(196, 70, 86);
const QColor Green(74, 150, 96);
const QColor Grey(128, 128, 136);
const QColor Gold(230, 180, 40);
const QColor Dark(52, 56, 70);

// The name becomes the stem of the file names and passes through QLatin1String, so keep it to
// plain ASCII. Two entries with the same name would overwrite each other's pictures.
struct RoleDesign {
    const char* name;
    Design draw;
};

// Adding an entry is enough to get its three files. A design draws on the 60 x 60 grid and sets
// its own pens and brushes, as it starts with the painter's defaults.
const RoleDesign Designs[] = {
    {"bridalcouple",
     [](QPainter& p) {
         person(p, 19, 0.8, Dark);
         person(p, 41, 0.8, QColor(250, 250, 250));
         // The lower tip lies at 12 + 6 = 18, just above the heads, whose tops are at 58 - 47 *
         // 0.8 = 20.4.
         heart(p, QPointF(30, 12), 6, Red);
     }},
    {"bride",
     [](QPainter& p) {
         // The veil behind the head.
         p.setPen(QPen(QColor(200, 200, 215), 1));
         p.setBrush(QColor(235, 235, 245));
         // Must come before the figure. It is 32 wide against the head's 20, so 6 units show on
         // both sides.
         p.drawEllipse(QPointF(30, 24), 16, 18);
         person(p, 30, 1, QColor(252, 252, 252));
         p.setBrush(Gold);
         p.setPen(Qt::NoPen);
         p.drawEllipse(QPointF(30, 9), 6, 2.5);
     }},
    {"groom",
     [](QPainter& p) {
         person(p, 30, 1, Dark);
         QPolygonF bow;
         // The centre point (30, 38) appears twice, so the outline crosses itself there and fills
         // as two triangles that meet at the knot.
         bow << QPointF(24, 35) << QPointF(30, 38) << QPointF(36, 35) << QPointF(36, 41) << QPointF(30, 38)
             << QPointF(24, 41);
         p.setPen(Qt::NoPen);
         p.setBrush(Red);
         p.drawPolygon(bow);
     }},
    {"family",
     [](QPainter& p) {
         person(p, 16, 0.75, Blue);
         person(p, 44, 0.75, Red);
         // Last, so that the small figure stands in front of the two large ones.
         person(p, 30, 0.5, Green);
     }},
    {"parents",
     [](QPainter& p) {
         person(p, 20, 0.85, Blue);
         person(p, 40, 0.85, Red);
     }},
    {"witness",
     [](QPainter& p) {
         // Left of the middle, to make room: the head ends at x 35.5, and the ring with its 3-wide
         // pen begins at 38.5.
         person(p, 26, 0.95, Green);
         p.setPen(QPen(Gold, 3));
         p.setBrush(Qt::NoBrush);
         p.drawEllipse(QPointF(47, 14), 7, 7);
     }},
    {"friends",
     [](QPainter& p) {
         person(p, 20, 0.8, Green);
         person(p, 40, 0.8, QColor(226, 140, 40));
     }},
    {"colleagues",
     [](QPainter& p) {
         person(p, 24, 0.85, Grey);
         p.setPen(QPen(QColor(90, 60, 30), 1.5));
         p.setBrush(QColor(150, 100, 50));
         // Drawn over the figure, whose shoulder reaches x 40, so the case appears in front of it.
         p.drawRoundedRect(QRectF(36, 38, 20, 15), 2, 2);
         p.drawRect(QRectF(42, 34, 8, 4));
     }},
    {"staff",
     [](QPainter& p) {
         person(p, 26, 0.95, QColor(245, 245, 245));
         p.setPen(QPen(Grey, 2));
         p.drawLine(QPointF(38, 22), QPointF(58, 22));
         p.setBrush(QColor(210, 210, 220));
         p.drawEllipse(QPointF(48, 18), 8, 4);
     }},
    {"music",
     [](QPainter& p) {
         p.setPen(QPen(Dark, 4, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(24, 44), QPointF(24, 12));
         p.drawLine(QPointF(44, 40), QPointF(44, 8));
         // Flat ends keep the thick beam from bulging past the stems, which it joins at their
         // upper ends.
         p.setPen(QPen(Dark, 6, Qt::SolidLine, Qt::FlatCap));
         p.drawLine(QPointF(24, 12), QPointF(44, 8));
         p.setPen(Qt::NoPen);
         p.setBrush(Dark);
         // The note heads are centred 6 left of their stems with a half-width of 7, so they reach
         // one unit past the stem line and leave no gap.
         p.drawEllipse(QPointF(18, 45), 7, 5.5);
         p.drawEllipse(QPointF(38, 41), 7, 5.5);
     }},
    {"child",
     [](QPainter& p) {
         person(p, 30, 0.65, QColor(240, 170, 60));
         star(p, QPointF(48, 14), 6, Gold);
     }},
    {"honour",
     [](QPainter& p) {
         person(p, 26, 0.9, Blue);
         star(p, QPointF(46, 14), 10, Gold);
     }},
    {"person", [](QPainter& p) { person(p, 30, 1, Grey); }},
    {"man", [](QPainter& p) { person(p, 30, 1, Blue); }},
    {"woman", [](QPainter& p) { person(p, 30, 1, Red); }},
    {"role", [](QPainter& p) { badge(p, Blue); }},
    {"category",
     [](QPainter& p) {
         QPainterPath tag;
         tag.moveTo(8, 14);
         tag.lineTo(36, 14);
         tag.lineTo(54, 30);
         tag.lineTo(36, 46);
         tag.lineTo(8, 46);
         tag.closeSubpath();
         p.setPen(QPen(QColor(150, 110, 20), 2));
         p.setBrush(Gold);
         p.drawPath(tag);
         // The hole is painted white, not cut out, so the background does not show through it.
         p.setBrush(Qt::white);
         p.drawEllipse(QPointF(38, 30), 4, 4);
     }},
    {"group", [](QPainter& p) { group(p, Grey, Grey.darker(110)); }},
    {"familygroup", [](QPainter& p) { group(p, Red, Blue); }},
    {"friendsgroup", [](QPainter& p) { group(p, Green, QColor(226, 140, 40)); }},
    {"companygroup",
     [](QPainter& p) {
         p.setPen(QPen(Dark, 2));
         p.setBrush(QColor(170, 180, 200));
         p.drawRect(QRectF(14, 10, 32, 46));
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(250, 240, 160));
         // Columns start at x 18, 27 and 36, leaving 4 units to both walls. Rows start at y 14,
         // 23, 32 and 41; the last ends at 47, one unit above the door.
         for (int r = 0; r < 4; ++r)
             for (int c = 0; c < 3; ++c)
                 p.drawRect(QRectF(18 + c * 9, 14 + r * 9, 6, 6));
         p.setBrush(Dark);
         p.drawRect(QRectF(26, 48, 8, 8));
     }},
};

QImage drawRole(const Design& design, int size)
{
    QImage img = NewCanvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling the painter instead of a finished image keeps edges sharp, but pens shrink too: at
    // size 20 a 1.5-wide outline is half a pixel.
    p.scale(size / 60.0, size / 60.0);
    design(p);
    return img;
}

QImage plant()
{
    QImage img = NewCanvas(80, 80);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 70, 40), 2));
    p.setBrush(QColor(170, 100, 60));
    p.drawEllipse(QPointF(40, 40), 16, 16);
    // The fixed seed gives the same leaves on every run.
    Random rnd(7);
    for (int i = 0; i < 9; ++i) {
        // The leaves are 40 degrees apart, and the random turn stays below 0.3 radians, about 17
        // degrees, so neighbours keep their order and at least some 22 degrees between them.
        const qreal a = i * 2 * std::numbers::pi / 9 + rnd.Next() * 0.3;
        const QPointF tip(40 + 36 * std::cos(a), 40 + 36 * std::sin(a));
        QPainterPath leaf;
        leaf.moveTo(40, 40);
        // At right angles to the leaf and 9 long. A quadratic curve gets halfway to its control
        // point, so the leaf is about 9 wide in the middle, 4.5 on either side.
        const QPointF side(-std::sin(a) * 9, std::cos(a) * 9);
        const QPointF mid((40 + tip.x()) / 2, (40 + tip.y()) / 2);
        leaf.quadTo(mid + side, tip);
        leaf.quadTo(mid - side, QPointF(40, 40));
        p.setPen(QPen(QColor(30, 100, 40), 1));
        // With nine leaves the first and the last are neighbours and share a shade.
        p.setBrush(i % 2 ? QColor(60, 150, 70) : QColor(40, 125, 55));
        p.drawPath(leaf);
    }
    return img;
}

QImage piano()
{
    QImage img = NewCanvas(150, 160);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The case of a grand piano from above: straight on the keyboard side,
    // curved towards the tail.
    QPainterPath body;
    body.moveTo(5, 30);
    body.lineTo(145, 30);
    body.lineTo(145, 80);
    body.cubicTo(145, 120, 110, 110, 95, 150);
    body.cubicTo(88, 158, 20, 158, 8, 150);
    body.lineTo(5, 30);
    p.setPen(QPen(QColor(10, 10, 10), 2));
    p.setBrush(QColor(30, 30, 34));
    p.drawPath(body);
    p.setPen(QPen(QColor(90, 90, 100), 1));
    p.setBrush(Qt::NoBrush);
    // Strokes the same outline again, thinner and lighter; the zero translation leaves it in
    // place, so the dark line shows on both sides of it.
    p.drawPath(body.translated(0, 0));
    // Keyboard.
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(250, 250, 245));
    // Ends at y 30, where the case begins, so the two join without a gap.
    p.drawRect(QRectF(8, 14, 134, 16));
    p.setBrush(QColor(20, 20, 20));
    // Leaving out positions 2 and 6 of every seven gives the groups of two and three black keys.
    // The last one, k = 21, spans x 138 to 141.5 and stays inside the keyboard, which ends at 142.
    for (int k = 0; k < 22; ++k)
        if (k % 7 != 2 && k % 7 != 6)
            p.drawRect(QRectF(12 + k * 6, 14, 3.5, 9));
    // Bench.
    p.setBrush(QColor(60, 40, 30));
    // Centred on x 75, the middle of the canvas, with 4 units between it and the keyboard.
    p.drawRoundedRect(QRectF(45, 0, 60, 10), 2, 2);
    return img;
}

} // namespace

void DrawRolePictures(Output& out)
{
    // Each size is drawn afresh from the design, not reduced from the largest picture.
    for (const RoleDesign& d : Designs) {
        const QString base = QStringLiteral("roles/") + QLatin1String(d.name);
        out.Write(base + QStringLiteral("_S.png"), drawRole(d.draw, 20));
        out.Write(base + QStringLiteral(".png"), drawRole(d.draw, 30));
        out.Write(base + QStringLiteral("_L.png"), drawRole(d.draw, 60));
    }
}

// These are written in one size, the canvas size chosen in each drawing function.
void DrawObjectPictures(Output& out)
{
    out.Write(QStringLiteral("objects/plant.png"), plant());
    out.Write(QStringLiteral("objects/piano.png"), piano());
}

} // namespace artwork
