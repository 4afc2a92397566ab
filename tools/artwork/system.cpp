// The program's own pictures: images/system/*.png and *.bmp.
//
// - missing_image.png: drawn in place of a picture that cannot be loaded.
// - printarea.png (16 x 16): the mark at a print area's corner.
// - relations.png: 16 x 16 strip of the relation-matrix pictures: 0 no
//   relation, 1 and 2 the small dislike and liking signs, 3 the escort menu
//   without escort, 4..8 dislike 1..5, 9 dislike out of range, 10..14 liking
//   1..5, 15 liking out of range, 16..20 escort 1..5, 21 escort out of range.
//   Strength shows as pips, as on a die (six for out of range).
// - groupstates.png: strip of 30 x 20 parts drawn over one another: 0 seated,
//   1 invited, 2 confirmed, 3 cancelled, 4 confirmed and cancelled mixed.
//   Each part keeps to its own third of the cell (seated left, invited
//   middle, answers right) so that the composite reads as a row of marks.
// - dbicons.png: 16 x 16 strip of the data-source tree: 0 data source,
//   1 query, 2 table, 3 queries folder, 4 tables folder.
// - dbdrag0.png, dbdrag1.png (32 x 32): what a drag of database rows shows
//   by the pointer: one row (a strip of three fields), several rows (three
//   strips stacked). The pointer holds the picture at its top left corner.
// - size_overlay_30.png, size_overlay_80.png: the resize mark laid over the
//   30 and 80 pixel thumbnails of resizable library objects. Thumbnails treat
//   pure black as transparent, so the mark uses no pure black.
// - checked.bmp, unchecked.bmp (48 x 48, opaque): the ticked and empty
//   boxes that plan reports print beside the plan's tasks.

#include "artwork.h"

#include <QPainter>
#include <QPolygonF>

#include <memory>

namespace artwork {
namespace {

std::unique_ptr<QPainter> painter(QImage& img)
{
    auto p = std::make_unique<QPainter>(&img);
    p->setRenderHint(QPainter::Antialiasing);
    return p;
}

QColor mix(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// ---------------------------------------------------------------------------
// Relations

const QColor Dislike(208, 62, 56);
const QColor Liking(56, 152, 78);
const QColor Escort(118, 86, 190);

void pips(QPainter& p, QPointF origin, int count, const QColor& colour)
{
    const qreal lo = 4.9, mid = 8, hi = 11.1;
    QList<QPointF> at;
    switch (count) {
    case 1: at = {{mid, mid}}; break;
    case 2: at = {{lo, lo}, {hi, hi}}; break;
    case 3: at = {{lo, lo}, {mid, mid}, {hi, hi}}; break;
    case 4: at = {{lo, lo}, {hi, lo}, {lo, hi}, {hi, hi}}; break;
    case 5: at = {{lo, lo}, {hi, lo}, {lo, hi}, {hi, hi}, {mid, mid}}; break;
    default: at = {{lo, lo}, {hi, lo}, {lo, mid}, {hi, mid}, {lo, hi}, {hi, hi}}; break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (const QPointF& c : at)
        p.drawEllipse(origin + c, 1.35, 1.35);
}

// A die face of `strength` pips (1..5, 6 for out of range) on a square, or on
// a disc for escorts; weaker relations are paler.
void relationValue(QPainter& p, int index, const QColor& base, int strength, bool disc)
{
    const QPointF o(index * 16, 0);
    const QColor fill = strength >= 6 ? base.darker(125) : mix(Qt::white, base, 0.45 + 0.11 * strength);
    p.setPen(QPen(base.darker(135), 1));
    p.setBrush(fill);
    const QRectF box(o.x() + 1.5, o.y() + 1.5, 13, 13);
    if (disc)
        p.drawEllipse(box);
    else
        p.drawRoundedRect(box, 3.5, 3.5);
    pips(p, o, strength, Qt::white);
}

void rings(QPainter& p, QPointF o, const QColor& colour, qreal width)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, width));
    p.drawEllipse(o + QPointF(6, 8.5), 3.8, 3.8);
    p.drawEllipse(o + QPointF(10, 7.5), 3.8, 3.8);
}

QImage relations()
{
    QImage img = NewCanvas(22 * 16, 16);
    auto p = painter(img);
    // 0: no relation.
    p->setPen(QPen(QColor(168, 168, 168), 1));
    p->setBrush(QColor(246, 246, 246));
    p->drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 3, 3);
    p->drawLine(QPointF(5, 11), QPointF(11, 5));
    // 1, 2: small dislike and liking signs.
    for (int i = 1; i <= 2; ++i) {
        const QPointF c(i * 16 + 8, 8);
        const QColor colour = i == 1 ? Dislike : Liking;
        p->setPen(QPen(colour.darker(130), 1));
        p->setBrush(colour);
        p->drawEllipse(c, 5, 5);
        p->setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::FlatCap));
        p->drawLine(c + QPointF(-2.6, 0), c + QPointF(2.6, 0));
        if (i == 2)
            p->drawLine(c + QPointF(0, -2.6), c + QPointF(0, 2.6));
    }
    // 3: the escort menu without escort: two open rings.
    rings(*p, QPointF(3 * 16, 0), Escort, 1.4);
    // 4..9 dislike, 10..15 liking, 16..21 escort (the last of each out of range).
    for (int s = 1; s <= 6; ++s) {
        relationValue(*p, 3 + s, Dislike, s, false);
        relationValue(*p, 9 + s, Liking, s, false);
        relationValue(*p, 15 + s, Escort, s, true);
    }
    return img;
}

// ---------------------------------------------------------------------------
// Group states

QImage groupStates()
{
    QImage img = NewCanvas(5 * 30, 20);
    auto p = painter(img);

    // 0: seated, a chair seen from the side, in the left third.
    {
        p->setPen(QPen(QColor(58, 106, 158), 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->setBrush(Qt::NoBrush);
        p->drawPolyline(QPolygonF({{2.6, 4.5}, {2.6, 15.5}}));
        p->drawPolyline(QPolygonF({{2.6, 10.5}, {7.8, 10.5}, {7.8, 15.5}}));
    }
    // 1: invited, an envelope, in the middle third.
    {
        const QPointF o(30 + 10, 0);
        const QColor paper(252, 236, 196), edge(176, 118, 24);
        p->setPen(QPen(edge, 0.9));
        p->setBrush(paper);
        const QRectF env(o.x() + 0.8, 6, 8.4, 7.5);
        p->drawRect(env);
        p->drawPolyline(QPolygonF({env.topLeft(), QPointF(env.center().x(), env.top() + 4.2), env.topRight()}));
    }
    // 2: confirmed, a check mark, in the right third.
    {
        const QPointF o(60 + 20, 0);
        p->setPen(QPen(QColor(40, 146, 64), 2.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->setBrush(Qt::NoBrush);
        p->drawPolyline(QPolygonF({o + QPointF(1.8, 10.5), o + QPointF(4.2, 13.4), o + QPointF(8.6, 6.2)}));
    }
    // 3: cancelled, a cross, in the right third.
    {
        const QPointF o(90 + 20, 0);
        p->setPen(QPen(QColor(200, 52, 46), 2.1, Qt::SolidLine, Qt::RoundCap));
        p->drawLine(o + QPointF(2.2, 6.2), o + QPointF(7.8, 13.8));
        p->drawLine(o + QPointF(7.8, 6.2), o + QPointF(2.2, 13.8));
    }
    // 4: some confirmed, some cancelled: a disc half green, half red.
    {
        const QPointF c(120 + 25, 10);
        const QRectF disc(c.x() - 4.2, c.y() - 4.2, 8.4, 8.4);
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(40, 146, 64));
        p->drawPie(disc, 90 * 16, 180 * 16);
        p->setBrush(QColor(200, 52, 46));
        p->drawPie(disc, 270 * 16, 180 * 16);
        p->setPen(QPen(QColor(90, 90, 90), 0.8));
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(disc);
    }
    return img;
}

// ---------------------------------------------------------------------------
// Data-source tree

void folder(QPainter& p, QPointF o)
{
    const QColor back(222, 170, 60), front(246, 204, 102), edge(168, 118, 28);
    p.setPen(QPen(edge, 0.9));
    p.setBrush(back);
    p.drawPolygon(QPolygonF({o + QPointF(1.5, 3.5), o + QPointF(6, 3.5), o + QPointF(7.5, 5), o + QPointF(14.5, 5),
                             o + QPointF(14.5, 13.5), o + QPointF(1.5, 13.5)}));
    p.setBrush(front);
    p.drawRect(QRectF(o.x() + 1.5, o.y() + 6.5, 13, 7));
}

void magnifier(QPainter& p, QPointF o, qreal scale)
{
    p.setBrush(QColor(255, 255, 255, 200));
    p.setPen(QPen(QColor(40, 64, 110), 1.3 * scale));
    p.drawEllipse(o, 2.6 * scale, 2.6 * scale);
    p.setPen(QPen(QColor(40, 64, 110), 1.8 * scale, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(o + QPointF(1.9, 1.9) * scale, o + QPointF(4.2, 4.2) * scale);
}

void grid(QPainter& p, QRectF box)
{
    p.setPen(QPen(QColor(96, 108, 124), 0.9));
    p.setBrush(Qt::white);
    p.drawRect(box);
    p.fillRect(QRectF(box.left(), box.top(), box.width(), box.height() / 4), QColor(84, 124, 176));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
    for (int k = 1; k < 4; ++k)
        p.drawLine(QPointF(box.left(), box.top() + box.height() * k / 4),
                   QPointF(box.right(), box.top() + box.height() * k / 4));
    p.drawLine(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom()));
}

QImage dbIcons()
{
    QImage img = NewCanvas(5 * 16, 16);
    auto p = painter(img);
    // 0: data source, a cylinder.
    {
        const QColor body(84, 124, 176), top(150, 184, 222), edge(46, 74, 112);
        p->setPen(QPen(edge, 0.9));
        p->setBrush(body);
        QPainterPath cyl;
        cyl.moveTo(2.5, 4);
        cyl.lineTo(2.5, 12);
        cyl.arcTo(QRectF(2.5, 9.5, 11, 5), 180, 180);
        cyl.lineTo(13.5, 4);
        cyl.closeSubpath();
        p->drawPath(cyl);
        p->setBrush(top);
        p->drawEllipse(QRectF(2.5, 1.5, 11, 5));
        p->setPen(QPen(top, 0.8));
        p->setBrush(Qt::NoBrush);
        p->drawArc(QRectF(2.5, 5.5, 11, 5), 180 * 16, 180 * 16);
    }
    // 1: query, a sheet with a magnifier.
    {
        const QPointF o(16, 0);
        p->setPen(QPen(QColor(120, 120, 120), 0.9));
        p->setBrush(Qt::white);
        p->drawPolygon(QPolygonF({o + QPointF(2.5, 1.5), o + QPointF(9.5, 1.5), o + QPointF(12.5, 4.5),
                                  o + QPointF(12.5, 14.5), o + QPointF(2.5, 14.5)}));
        p->setPen(QPen(QColor(180, 180, 180), 0.8));
        for (int k = 0; k < 3; ++k)
            p->drawLine(o + QPointF(4.5, 5 + 2.5 * k), o + QPointF(9, 5 + 2.5 * k));
        magnifier(*p, o + QPointF(9.5, 10), 1.0);
    }
    // 2: table.
    grid(*p, QRectF(32 + 1.5, 2.5, 13, 11));
    // 3: queries folder.
    folder(*p, QPointF(48, 0));
    magnifier(*p, QPointF(48 + 9.5, 9.5), 0.85);
    // 4: tables folder.
    folder(*p, QPointF(64, 0));
    grid(*p, QRectF(64 + 7.5, 7.5, 7, 6));
    return img;
}

// One database row: a strip of three fields with a coloured key field.
void dbRow(QPainter& p, const QRectF& r)
{
    const QColor edge(46, 74, 112), key(150, 184, 222);
    p.setPen(QPen(edge, 1.0));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(key);
    p.drawRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() / 3 - 0.5, r.height() - 1));
    p.setPen(QPen(edge, 1.0));
    for (int k = 1; k < 3; ++k) {
        const qreal x = r.left() + r.width() * k / 3;
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    }
    p.setPen(QPen(QColor(150, 150, 150), 1.0));
    for (int k = 1; k < 3; ++k) {
        const qreal x = r.left() + r.width() * k / 3 + 2;
        p.drawLine(QPointF(x, r.center().y()), QPointF(x + r.width() / 3 - 5, r.center().y()));
    }
}

QImage dbDrag(int rows)
{
    QImage img = NewCanvas(32, 32);
    auto p = painter(img);
    if (rows == 1) {
        dbRow(*p, QRectF(1.5, 10.5, 29, 10));
        return img;
    }
    for (int k = 0; k < 3; ++k)
        dbRow(*p, QRectF(1.5 + 2 * k, 1.5 + 10 * k, 26, 8));
    return img;
}

// ---------------------------------------------------------------------------
// Placeholders and marks

QImage missingImage()
{
    QImage img = NewCanvas(64, 64);
    auto p = painter(img);
    p->setPen(QPen(QColor(170, 170, 170), 1.5, Qt::DashLine));
    p->setBrush(QColor(243, 243, 243));
    p->drawRoundedRect(QRectF(2.5, 2.5, 59, 59), 6, 6);
    // A landscape: sun and two hills.
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(206, 206, 206));
    p->drawEllipse(QPointF(42, 20), 6, 6);
    p->setBrush(QColor(188, 188, 188));
    p->drawPolygon(QPolygonF({{10, 48}, {25, 26}, {37, 42}, {44, 34}, {55, 48}}));
    // A red "not found" badge.
    p->setBrush(QColor(206, 58, 50));
    p->setPen(QPen(Qt::white, 1.5));
    p->drawEllipse(QPointF(48, 48), 9, 9);
    p->setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    p->drawLine(QPointF(44.5, 44.5), QPointF(51.5, 51.5));
    p->drawLine(QPointF(51.5, 44.5), QPointF(44.5, 51.5));
    return img;
}

QImage printArea()
{
    QImage img = NewCanvas(16, 16);
    auto p = painter(img);
    const QColor navy(0, 0, 128);
    p->setPen(QPen(navy, 1));
    p->setBrush(Qt::white);
    p->drawPolygon(QPolygonF({{2.5, 0.5}, {10.5, 0.5}, {13.5, 3.5}, {13.5, 15.5}, {2.5, 15.5}}));
    p->drawPolyline(QPolygonF({{10.5, 0.5}, {10.5, 3.5}, {13.5, 3.5}}));
    // The printed part of the page.
    p->setPen(QPen(QColor(0, 0, 128, 170), 1, Qt::DotLine));
    p->setBrush(Qt::NoBrush);
    p->drawRect(QRectF(4.5, 5.5, 7, 8));
    return img;
}

QImage sizeOverlay(int size)
{
    QImage img = NewCanvas(size, size);
    auto p = painter(img);
    const qreal badge = size * 0.34;
    const QRectF box(size - badge - 1, size - badge - 1, badge, badge);
    p->setPen(QPen(QColor(70, 70, 70, 200), size / 40.0 + 0.4));
    p->setBrush(QColor(255, 255, 255, 225));
    p->drawRoundedRect(box, badge * 0.22, badge * 0.22);
    // A diagonal double arrow.
    const qreal m = badge * 0.22;
    const QPointF a = box.topLeft() + QPointF(m, m), b = box.bottomRight() - QPointF(m, m);
    const qreal w = badge * 0.12;
    p->setPen(QPen(QColor(60, 60, 60), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p->drawLine(a, b);
    const qreal head = badge * 0.26;
    p->drawPolyline(QPolygonF({a + QPointF(head, 0), a, a + QPointF(0, head)}));
    p->drawPolyline(QPolygonF({b - QPointF(head, 0), b, b - QPointF(0, head)}));
    return img;
}

// A box to tick on paper, ticked or empty, on white (BMP keeps no alpha).
QImage checkBox(bool ticked)
{
    QImage img(48, 48, QImage::Format_RGB32);
    img.fill(Qt::white);
    auto p = painter(img);
    p->setPen(QPen(QColor(40, 40, 40), 3.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p->setBrush(Qt::white);
    p->drawRect(QRectF(4.5, 4.5, 39, 39));
    if (ticked) {
        p->setPen(QPen(QColor(30, 30, 30), 5.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->drawPolyline(QPolygonF({{12, 25}, {20.5, 34}, {37, 13}}));
    }
    return img;
}

} // namespace

void DrawSystemPictures(Output& out)
{
    out.Write(QStringLiteral("system/checked.bmp"), checkBox(true));
    out.Write(QStringLiteral("system/unchecked.bmp"), checkBox(false));
    out.Write(QStringLiteral("system/missing_image.png"), missingImage());
    out.Write(QStringLiteral("system/printarea.png"), printArea());
    out.Write(QStringLiteral("system/relations.png"), relations());
    out.Write(QStringLiteral("system/groupstates.png"), groupStates());
    out.Write(QStringLiteral("system/dbicons.png"), dbIcons());
    out.Write(QStringLiteral("system/dbdrag0.png"), dbDrag(1));
    out.Write(QStringLiteral("system/dbdrag1.png"), dbDrag(3));
    out.Write(QStringLiteral("system/size_overlay_30.png"), sizeOverlay(30));
    out.Write(QStringLiteral("system/size_overlay_80.png"), sizeOverlay(80));
}

} // namespace artwork
