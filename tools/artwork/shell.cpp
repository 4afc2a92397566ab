// The pictures of the program's shell.
//
// - system/splash.png (300 x 200): the splash window's picture; the bottom
//   band stays dark for the status line the program writes at (16, 176).
// - actions/*.png (16 x 16) and actions/*_L.png (24 x 24): the pictures of
//   the file commands and of the help command.
// - cursors/*.png (32 x 32): the screen cursors of the room and designer
//   canvases; each file carries its hot spot as the text "HotSpot" ("x,y").

#include "artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <functional>
#include <memory>

namespace artwork {
namespace {

// Paints small images in memory with QPainter and hands them to an Output under relative file
// names. DrawShellPictures drives it: it writes the splash picture, then runs a table of drawing
// functions through action() at two sizes, then a table of outlines through cursor(). The action
// functions work in sixteenths of the icon's side, while cursor shapes use fixed 32 x 32
// coordinates and add geometry but no colour. The functions share nothing but the colour
// constants, and within a picture the order of calls matters because later shapes cover earlier
// ones.
const QColor kBlue(36, 67, 130);
const QColor kPaper(250, 250, 245);
const QColor kLine(40, 40, 50);
const QColor kGold(214, 168, 60);

// The painter keeps a pointer to the image, so the image must outlive it. Resetting or destroying
// the returned pointer ends the painting.
std::unique_ptr<QPainter> painter(QImage& img)
{
    auto p = std::make_unique<QPainter>(&img);
    p->setRenderHint(QPainter::Antialiasing);
    return p;
}

QImage splash()
{
    QImage img = NewCanvas(300, 200);
    auto p = painter(img);
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0, QColor(64, 98, 168));
    sky.setColorAt(1, kBlue);
    p->fillRect(img.rect(), sky);
    // A round table with eight chairs, seen from above.
    const QPointF c(150, 88);
    QPainterPath table;
    table.addEllipse(c, 42, 42);
    // Qt allows one active painter on an image at a time, so this one ends before DropShadow gets
    // the image. The new painter starts with default pen and brush, and painter() turns
    // antialiasing on again.
    p.reset();
    DropShadow(img, table, QPointF(2, 3), 4, 90);
    p = painter(img);
    for (int i = 0; i < 8; ++i) {
        // Steps of 45 degrees, clockwise on screen because y grows downwards: i = 0 puts a chair
        // at (208, 88), i = 2 at (150, 146). At 58 from the centre with radius 11, the chairs
        // reach from 47 to 69, clear of the table's edge at 42 and, with their lowest point near y
        // = 157, clear of the band at 168.
        const qreal a = i * M_PI / 4;
        const QPointF seat = c + QPointF(qCos(a), qSin(a)) * 58;
        p->setPen(QPen(QColor(20, 30, 60, 120), 1.5));
        p->setBrush(kGold);
        p->drawEllipse(seat, 11, 11);
    }
    p->setPen(QPen(QColor(220, 220, 210), 2));
    p->setBrush(kPaper);
    p->drawPath(table);
    p->setPen(QPen(QColor(180, 190, 210), 1.2));
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(c, 30, 30);
    p->fillRect(QRect(0, 168, 300, 32), QColor(20, 36, 76));
    return img;
}

using Drawing = std::function<void(QPainter&, qreal s)>; // s: size / 16

// Sets its own pen and brush and leaves them set, so a caller that draws on top must choose its
// own. The two closing lines mark the folded corner that the outline cuts off between (10, 1) and
// (13, 4).
void page(QPainter& p, qreal s)
{
    QPainterPath path;
    path.moveTo(3 * s, 1 * s);
    path.lineTo(10 * s, 1 * s);
    path.lineTo(13 * s, 4 * s);
    path.lineTo(13 * s, 15 * s);
    path.lineTo(3 * s, 15 * s);
    path.closeSubpath();
    p.setPen(QPen(kLine, 0.9 * s));
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(10 * s, 1 * s), QPointF(10 * s, 4 * s));
    p.drawLine(QPointF(10 * s, 4 * s), QPointF(13 * s, 4 * s));
}

void newEvent(QPainter& p, qreal s)
{
    page(p, s);
    p.setPen(QPen(kGold.darker(130), 0.8 * s));
    p.setBrush(kGold);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart alternate between the outer radius 3.8 and the inner 1.6,
        // which gives five tips. The first points straight up, at (11.5, 7.7) for s = 1, and the
        // star stays inside the 16-unit cell since 11.5 + 3.8 = 15.3.
        const qreal r = (i % 2 ? 1.6 : 3.8) * s;
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(11.5 * s + r * qCos(a), 11.5 * s + r * qSin(a));
        // The first point has to be a moveTo: a lineTo on an empty path would start from (0, 0)
        // and add a stray edge.
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    p.drawPath(star);
}

void folder(QPainter& p, qreal s)
{
    QPainterPath back;
    back.moveTo(1 * s, 3 * s);
    back.lineTo(6 * s, 3 * s);
    back.lineTo(7.5 * s, 4.5 * s);
    back.lineTo(14 * s, 4.5 * s);
    back.lineTo(14 * s, 13.5 * s);
    back.lineTo(1 * s, 13.5 * s);
    back.closeSubpath();
    p.setPen(QPen(QColor(140, 100, 20), 0.9 * s));
    p.setBrush(QColor(232, 190, 90));
    p.drawPath(back);
    // The front flap shares the back's lower left corner (1, 13.5) and leans right to 15.5. Drawn
    // second, it hides the lower part of the back and leaves the tab showing.
    QPainterPath front;
    front.moveTo(3 * s, 7 * s);
    front.lineTo(15.5 * s, 7 * s);
    front.lineTo(13.5 * s, 13.5 * s);
    front.lineTo(1 * s, 13.5 * s);
    front.closeSubpath();
    p.setBrush(QColor(246, 212, 120));
    p.drawPath(front);
}

void disk(QPainter& p, qreal s)
{
    p.setPen(QPen(QColor(20, 30, 70), 0.9 * s));
    p.setBrush(QColor(60, 90, 170));
    p.drawRoundedRect(QRectF(1.5 * s, 1.5 * s, 13 * s, 13 * s), 1.5 * s, 1.5 * s);
    p.setBrush(kPaper);
    p.drawRect(QRectF(4 * s, 1.5 * s, 8 * s, 5 * s));
    p.setBrush(QColor(200, 205, 220));
    p.drawRect(QRectF(4 * s, 9 * s, 8 * s, 5.5 * s));
}

void diskAs(QPainter& p, qreal s)
{
    // The disk goes first so that the slanted stroke lies over it. The short gold stroke comes
    // last because it covers the lower end of the brown one at (9, 13).
    disk(p, s);
    p.setPen(QPen(QColor(150, 60, 20), 1.4 * s, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9 * s, 13 * s), QPointF(14.5 * s, 7.5 * s));
    p.setPen(QPen(kGold, 1.0 * s, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8.5 * s, 13.5 * s), QPointF(9.3 * s, 12.7 * s));
}

void help(QPainter& p, qreal s)
{
    p.setPen(QPen(QColor(20, 60, 130), 0.9 * s));
    p.setBrush(QColor(70, 130, 210));
    p.drawEllipse(QPointF(8 * s, 8 * s), 6.8 * s, 6.8 * s);
    // A question mark drawn as strokes.
    QPainterPath q;
    q.moveTo(5.6 * s, 6.2 * s);
    q.cubicTo(5.6 * s, 3.2 * s, 10.6 * s, 3.2 * s, 10.4 * s, 6.2 * s);
    // The curve ends at (8, 10) and the dot is centred at (8, 12.3). With a round cap of 0.85 and
    // a dot radius of 1.1, a gap of 0.35 units remains, so a wider pen or a larger dot would soon
    // join the two.
    q.cubicTo(10.3 * s, 7.8 * s, 8 * s, 8 * s, 8 * s, 10 * s);
    p.setPen(QPen(Qt::white, 1.7 * s, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(q);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8 * s, 12.3 * s), 1.1 * s, 1.1 * s);
}

QImage action(const Drawing& draw, int size)
{
    QImage img = NewCanvas(size, size);
    auto p = painter(img);
    // The divisor is a floating-point number on purpose: 24 / 16.0 gives 1.5, where integer
    // division would give 1 and leave the large icon drawn at the small size. Pen widths scale
    // too, so a 0.9 line becomes 1.35.
    draw(*p, size / 16.0);
    return img;
}

// Cursors: a black outline on a white body, hot spot given.
struct CursorShape {
    // Becomes the file name under cursors/, without the extension.
    const char* name;
    // In pixels of the 32 x 32 canvas. It does not move the drawing, so the shape must be drawn
    // around the same point.
    QPoint hotSpot;
    // Appends to an empty path and has no access to the painter; colours and line widths are set
    // in cursor().
    std::function<void(QPainterPath&)> shape;
};

QImage cursor(const CursorShape& c)
{
    QImage img = NewCanvas(32, 32);
    auto p = painter(img);
    QPainterPath path;
    c.shape(path);
    // The same path is stroked twice: white 3 wide, then black 1.2 wide, which leaves a white rim
    // of 0.9 on either side so the line shows on light and dark grounds. The white must come
    // first. Without a brush, closed shapes stay see-through.
    p->setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p->setBrush(Qt::NoBrush);
    p->drawPath(path);
    p->setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p->drawPath(path);
    p.reset();
    img.setText(QStringLiteral("HotSpot"), QStringLiteral("%1,%2").arg(c.hotSpot.x()).arg(c.hotSpot.y()));
    return img;
}

// Both strokes begin with moveTo, so the cross does not join on to what the path held before. The
// current position is left at the lower end, and a caller that goes on drawing needs a moveTo of
// its own.
void cross(QPainterPath& path, QPointF c, qreal r)
{
    path.moveTo(c.x() - r, c.y());
    path.lineTo(c.x() + r, c.y());
    path.moveTo(c.x(), c.y() - r);
    path.lineTo(c.x(), c.y() + r);
}

void arrowLine(QPainterPath& path, QPointF a, QPointF b)
{
    path.moveTo(a);
    path.lineTo(b);
    for (QPointF from : {a, b}) {
        const QPointF to = from == a ? b : a;
        // d is the unit vector from this end towards the other, and n is perpendicular to it. For
        // (4, 16) to (28, 16) the first head runs (9, 20), (4, 16), (9, 12). The two ends must
        // differ, or the length divided by is zero.
        const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
        const QPointF n(-d.y(), d.x());
        path.moveTo(from + d * 5 + n * 4);
        path.lineTo(from);
        path.lineTo(from + d * 5 - n * 4);
    }
}

void rotateArc(QPainterPath& path, qreal startAngle)
{
    const QRectF r(6, 6, 20, 20);
    // Angles are in degrees, counterclockwise from three o'clock, on a circle of radius 10 around
    // (16, 16). Moving to the start first avoids a line from the path's earlier position. A start
    // of 90 begins at the top, sweeps 270 degrees over the left and the bottom, and ends at (26,
    // 16), where the dot goes; the upper right quarter stays open.
    path.arcMoveTo(r, startAngle);
    path.arcTo(r, startAngle, 270);
    const QPointF end = path.currentPosition();
    path.addEllipse(end, 2, 2);
}

} // namespace

void DrawShellPictures(Output& out)
{
    out.Write(QStringLiteral("system/splash.png"), splash());
    // The first string names the pair of files and the second member draws them, so one function
    // serves both the 16 and the 24 pixel icon.
    const std::pair<const char*, Drawing> actions[] = {
        {"newevent", newEvent}, {"loadevent", folder}, {"saveevent", disk}, {"saveeventas", diskAs}, {"help", help}};
    for (const auto& [name, draw] : actions) {
        out.Write(QStringLiteral("actions/%1.png").arg(QLatin1String(name)), action(draw, 16));
        out.Write(QStringLiteral("actions/%1_L.png").arg(QLatin1String(name)), action(draw, 24));
    }
    // Shapes need a margin of 1.5 for half the white stroke. The lowest one, the box of
    // cat_drag_copy, ends at y = 30 and so reaches 31.5 of 32.
    const CursorShape cursors[] = {
        {"unseat",
         {16, 16},
         [](QPainterPath& p) {
             cross(p, {16, 16}, 6);
             p.addEllipse(QPointF(22, 22), 5, 5);
             p.moveTo(19, 22);
             p.lineTo(25, 22);
         }},
        {"seat",
         {16, 16},
         [](QPainterPath& p) {
             cross(p, {16, 16}, 6);
             p.addEllipse(QPointF(22, 22), 5, 5);
             p.moveTo(19, 22);
             p.lineTo(25, 22);
             // This upright bar turns the minus of the "unseat" cursor into a plus; the rest of
             // the two shapes is the same.
             p.moveTo(22, 19);
             p.lineTo(22, 25);
         }},
        {"cross",
         {16, 16},
         [](QPainterPath& p) {
             cross(p, {16, 16}, 10);
         }},
        {"line",
         {8, 8},
         [](QPainterPath& p) {
             cross(p, {8, 8}, 6);
             p.moveTo(14, 26);
             p.lineTo(28, 12);
         }},
        {"rect",
         {8, 8},
         [](QPainterPath& p) {
             cross(p, {8, 8}, 6);
             p.addRect(15, 15, 13, 10);
         }},
        {"oval",
         {8, 8},
         [](QPainterPath& p) {
             cross(p, {8, 8}, 6);
             p.addEllipse(15, 15, 13, 10);
         }},
        {"rotate", {16, 16}, [](QPainterPath& p) { rotateArc(p, 90); }},
        {"rrect",
         {8, 8},
         [](QPainterPath& p) {
             cross(p, {8, 8}, 6);
             p.addRoundedRect(15, 15, 13, 10, 3, 3);
         }},
        {"image",
         {8, 8},
         [](QPainterPath& p) {
             cross(p, {8, 8}, 6);
             p.addRect(15, 14, 14, 12);
             p.moveTo(15, 24);
             p.lineTo(20, 19);
             p.lineTo(24, 23);
             p.lineTo(29, 18);
         }},
        {"zoom",
         {13, 13},
         [](QPainterPath& p) {
             p.addEllipse(QPointF(13, 13), 8, 8);
             // The handle starts just outside the lens: its rim crosses the diagonal at about
             // 18.7.
             p.moveTo(19, 19);
             p.lineTo(28, 28);
         }},
        {"zoomminus",
         {13, 13},
         [](QPainterPath& p) {
             p.addEllipse(QPointF(13, 13), 8, 8);
             p.moveTo(19, 19);
             p.lineTo(28, 28);
             p.moveTo(9, 13);
             p.lineTo(17, 13);
         }},
        {"zoomplus",
         {13, 13},
         [](QPainterPath& p) {
             p.addEllipse(QPointF(13, 13), 8, 8);
             p.moveTo(19, 19);
             p.lineTo(28, 28);
             cross(p, {13, 13}, 4);
         }},
        {"rt_rotate", {16, 16}, [](QPainterPath& p) { rotateArc(p, 0); }},
        {"rb_rotate", {16, 16}, [](QPainterPath& p) { rotateArc(p, 270); }},
        {"lb_rotate", {16, 16}, [](QPainterPath& p) { rotateArc(p, 180); }},
        {"l_rotate", {16, 16}, [](QPainterPath& p) { rotateArc(p, 135); }},
        {"r_rotate", {16, 16}, [](QPainterPath& p) { rotateArc(p, 315); }},
        {"t_rotate", {16, 16}, [](QPainterPath& p) { rotateArc(p, 45); }},
        {"b_rotate", {16, 16}, [](QPainterPath& p) { rotateArc(p, 225); }},
        {"lr_size",
         {16, 16},
         [](QPainterPath& p) {
             // The hot spot is the midpoint of the arrow, here (4 + 28) / 2 = 16, and the same
             // holds for the other three size cursors.
             arrowLine(p, {4, 16}, {28, 16});
         }},
        {"tb_size",
         {16, 16},
         [](QPainterPath& p) {
             arrowLine(p, {16, 4}, {16, 28});
         }},
        {"tlrb_size",
         {16, 16},
         [](QPainterPath& p) {
             arrowLine(p, {6, 6}, {26, 26});
         }},
        {"trlb_size",
         {16, 16},
         [](QPainterPath& p) {
             arrowLine(p, {26, 6}, {6, 26});
         }},
        {"cat_drag_copy",
         {4, 4},
         [](QPainterPath& p) {
             // An arrow with a small box and a plus: a copy is dragged.
             p.moveTo(4, 4);
             p.lineTo(4, 20);
             p.lineTo(8, 16);
             p.lineTo(11, 23);
             p.lineTo(13, 22);
             p.lineTo(10, 15);
             p.lineTo(16, 15);
             p.closeSubpath();
             p.addRect(17, 19, 11, 11);
             // Centred in the box, which runs from (17, 19) to (28, 30).
             cross(p, {22.5, 24.5}, 3);
         }},
        {"printarea",
         {8, 8},
         [](QPainterPath& p) {
             cross(p, {8, 8}, 6);
             p.moveTo(15, 28);
             p.lineTo(15, 15);
             p.lineTo(28, 15);
         }},
    };
    for (const CursorShape& c : cursors)
        out.Write(QStringLiteral("cursors/%1.png").arg(QLatin1String(c.name)), cursor(c));
}

} // namespace artwork
