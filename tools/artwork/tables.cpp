// Table style tiles: images/tables/<style>_<suffix>.png, 24 per style.
//
// Geometry the table builders rely on (all tiles 60 x 60 unless noted):
// - Edge and corner tiles carry the table top on their inner side. A
//   rectangular table lays a white fill from 50 units inside its outline, so
//   the cloth of an edge tile starts at 46 from the outer side and is pure
//   white where the fill covers it; only the outline, the hem and the shadow
//   show outside it.
// - Seat tiles (TS ... RSc) show a chair standing on the side the suffix
//   names, its back away from the table, its seat centred where the seat
//   draws the guest (8 units away from the table, 7 for round chairs).
// - CS and CSc are free-standing seats without a back: they stay upright
//   around round tables and on benches.
// - The seminar style's desk tiles (TL, TR, BL, BR, LT, LB, RT, RB, FILL)
//   are 70 x 70: two make one desk section of 140.
// - The dance floor style fills every tile with the same parquet, so a
//   floor of CS tiles joins without seams.

#include "artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QTransform>

#include <array>
#include <memory>

namespace artwork {
namespace {

const std::array<QString, 24> Suffixes = {
    QStringLiteral("TL"),  QStringLiteral("TR"),  QStringLiteral("BL"),   QStringLiteral("BR"),
    QStringLiteral("TE"),  QStringLiteral("BE"),  QStringLiteral("LE"),   QStringLiteral("RE"),
    QStringLiteral("LT"),  QStringLiteral("RT"),  QStringLiteral("LB"),   QStringLiteral("RB"),
    QStringLiteral("TS"),  QStringLiteral("BS"),  QStringLiteral("LS"),   QStringLiteral("RS"),
    QStringLiteral("CS"),  QStringLiteral("TSc"), QStringLiteral("BSc"),  QStringLiteral("LSc"),
    QStringLiteral("RSc"), QStringLiteral("CSc"), QStringLiteral("FILL"), QString(), // custom picture slot
};

constexpr int Cell = 60;
constexpr int DeskCell = 70;
constexpr qreal Far = 200; // shapes that continue into the next tile reach this far

struct ChairLook {
    QColor backLight, backDark;       // wooden back
    QColor cushionLight, cushionDark; // seat cushion
    QColor outline;                   // a neutral grey, so high contrast turns it black
};

const ChairLook TableChairs{{181, 137, 96}, {142, 101, 66}, {243, 237, 224}, {221, 209, 187}, {112, 112, 112}};
const ChairLook FreeChairs{{216, 199, 176}, {188, 168, 144}, {251, 250, 247}, {231, 228, 221}, {150, 150, 150}};
const ChairLook TakenChairs{{128, 90, 62}, {97, 65, 43}, {220, 138, 106}, {184, 100, 74}, {96, 96, 96}};

const QColor ClothOutline(150, 150, 150);
const QColor ClothHem(233, 233, 233);

QPainter* begin(QImage& img)
{
    auto* p = new QPainter(&img);
    p->setRenderHint(QPainter::Antialiasing);
    return p;
}

// ---------------------------------------------------------------------------
// Table top of a white cloth

QPainterPath rect(qreal x, qreal y, qreal w, qreal h)
{
    QPainterPath p;
    p.addRect(x, y, w, h);
    return p;
}

QPainterPath rounded(qreal x, qreal y, qreal w, qreal h, qreal r)
{
    QPainterPath p;
    p.addRoundedRect(x, y, w, h, r, r);
    return p;
}

// The small concave rounding where two table strips meet at an inner
// corner whose corner point is `c`; `dx`, `dy` (+1 or -1) point into the
// free quadrant.
QPainterPath fillet(QPointF c, int dx, int dy, qreal r = 5)
{
    const QRectF square(dx > 0 ? c.x() : c.x() - r, dy > 0 ? c.y() : c.y() - r, r, r);
    QPainterPath circle;
    circle.addEllipse(QPointF(c.x() + dx * r, c.y() + dy * r), r, r);
    QPainterPath sq;
    sq.addRect(square);
    return sq.subtracted(circle);
}

// Where the table lies in a tile, in tile coordinates; sides that continue
// into the neighbouring tile reach far past the tile.
QPainterPath tableRegion(const QString& piece)
{
    constexpr qreal e = 46;       // cloth edge on the outer side
    constexpr qreal f = Cell - e; // cloth edge seen from the opposite side
    constexpr qreal r = 6;        // outer corner radius
    const qreal span = Cell + 2 * Far;
    const QPainterPath left = rect(-Far, -Far, Far + f, span); // x <= f
    const QPainterPath right = rect(e, -Far, Far, span);       // x >= e
    const QPainterPath top = rect(-Far, -Far, span, Far + f);  // y <= f
    const QPainterPath bottom = rect(-Far, e, span, Far);      // y >= e

    if (piece == "TE")
        return bottom;
    if (piece == "BE")
        return top;
    if (piece == "LE")
        return right;
    if (piece == "RE")
        return left;
    if (piece == "TL")
        return rounded(e, e, Far, Far, r);
    if (piece == "TR")
        return rounded(f - Far, e, Far, Far, r);
    if (piece == "BL")
        return rounded(e, f - Far, Far, Far, r);
    if (piece == "BR")
        return rounded(f - Far, f - Far, Far, Far, r);
    if (piece == "LT")
        return left.united(top).united(fillet({f, f}, +1, +1));
    if (piece == "RT")
        return right.united(top).united(fillet({e, f}, -1, +1));
    if (piece == "LB")
        return left.united(bottom).united(fillet({f, e}, +1, -1));
    if (piece == "RB")
        return right.united(bottom).united(fillet({e, e}, -1, -1));
    return rect(-Far, -Far, span, span); // FILL and the custom slot
}

QImage clothTile(const QString& piece)
{
    QImage img = NewCanvas(Cell, Cell);
    const QPainterPath region = tableRegion(piece);
    DropShadow(img, region, QPointF(0.6, 1.4), 3, 70);
    std::unique_ptr<QPainter> p(begin(img));
    p->fillPath(region, Qt::white);
    // A hem a little inside the edge: a light band, then white over all but
    // a one-pixel line of it.
    p->save();
    p->setClipPath(region);
    p->strokePath(region, QPen(ClothHem, 7));
    p->strokePath(region, QPen(Qt::white, 5));
    p->restore();
    p->strokePath(region, QPen(ClothOutline, 1.1));
    return img;
}

// ---------------------------------------------------------------------------
// Chairs

enum class Side { Top, Right, Bottom, Left, Centre };

QTransform turnedTo(Side side)
{
    QTransform t;
    const int quarter = side == Side::Right ? 1 : side == Side::Bottom ? 2 : side == Side::Left ? 3 : 0;
    t.translate(Cell / 2.0, Cell / 2.0);
    t.rotate(90 * quarter);
    t.translate(-Cell / 2.0, -Cell / 2.0);
    return t;
}

QLinearGradient lit(const QRectF& box, const QColor& light, const QColor& dark)
{
    // Light falls from the top left whichever way the chair faces.
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    return g;
}

void paintCushion(QPainter& p, const QPainterPath& seat, const ChairLook& look, bool tufted)
{
    const QRectF box = seat.boundingRect();
    QRadialGradient g(box.center() - QPointF(box.width() * 0.18, box.height() * 0.22), box.width() * 0.75);
    g.setColorAt(0, look.cushionLight);
    g.setColorAt(1, look.cushionDark);
    p.fillPath(seat, g);
    // A soft rim just inside the edge, where the cushion rounds off.
    p.save();
    p.setClipPath(seat);
    QColor rim = look.cushionDark.darker(112);
    rim.setAlpha(90);
    p.strokePath(seat, QPen(rim, 5));
    p.restore();
    if (tufted) {
        QColor button = look.cushionDark.darker(125);
        button.setAlpha(160);
        p.setPen(Qt::NoPen);
        p.setBrush(button);
        p.drawEllipse(box.center(), 1.4, 1.4);
    }
    p.strokePath(seat, QPen(look.outline, 0.9));
}

QImage chairTile(Side side, bool round, const ChairLook& look)
{
    QImage img = NewCanvas(Cell, Cell);
    const QTransform t = turnedTo(side);
    QPainterPath seat, back;
    if (round) {
        seat.addEllipse(QPointF(30, 25), 16, 16);
        QPainterPath arc;
        const QRectF ring(30 - 19.5, 25 - 19.5, 39, 39);
        arc.arcMoveTo(ring, 25);
        arc.arcTo(ring, 25, 130);
        QPainterPathStroker stroker;
        stroker.setWidth(5.5);
        stroker.setCapStyle(Qt::RoundCap);
        back = stroker.createStroke(arc);
    } else {
        seat = rounded(13, 10, 34, 30, 7);
        back = rounded(10, 3, 40, 8, 4);
    }
    seat = t.map(seat);
    back = t.map(back);

    DropShadow(img, seat.united(back), QPointF(0.7, 1.5), 3, 85);
    std::unique_ptr<QPainter> p(begin(img));
    p->fillPath(back, lit(back.boundingRect(), look.backLight, look.backDark));
    p->strokePath(back, QPen(look.outline, 0.9));
    paintCushion(*p, seat, look, false);
    return img;
}

QImage stoolTile(bool round, const ChairLook& look)
{
    QImage img = NewCanvas(Cell, Cell);
    QPainterPath seat;
    if (round)
        seat.addEllipse(QPointF(30, 30), 18, 18);
    else
        seat = rounded(12, 12, 36, 36, 9);
    DropShadow(img, seat, QPointF(0.7, 1.5), 3, 85);
    std::unique_ptr<QPainter> p(begin(img));
    paintCushion(*p, seat, look, true);
    return img;
}

QImage seatTile(const QString& suffix, const ChairLook& look)
{
    const bool round = suffix.endsWith(QLatin1Char('c'));
    const QChar side = suffix.at(0);
    if (side == QLatin1Char('C'))
        return stoolTile(round, look);
    const Side s = side == QLatin1Char('T') ? Side::Top
        : side == QLatin1Char('R')          ? Side::Right
        : side == QLatin1Char('B')          ? Side::Bottom
                                            : Side::Left;
    return chairTile(s, round, look);
}

bool isSeat(const QString& suffix)
{
    static const QStringList seats = {"TS", "BS", "LS", "RS", "CS", "TSc", "BSc", "LSc", "RSc", "CSc"};
    return seats.contains(suffix);
}

// ---------------------------------------------------------------------------
// Dance floor parquet

QImage parquetTile()
{
    QImage img(Cell, Cell, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    std::unique_ptr<QPainter> p(begin(img));
    const QColor oak(224, 192, 148), honey(190, 143, 98);
    Random rnd(7);
    for (int sq = 0; sq < 4; ++sq) {
        const int col = sq % 2, row = sq / 2;
        const bool light = col == row;
        const QRectF box(col * 30, row * 30, 30, 30);
        // Three planks per square, across each other square by square.
        for (int k = 0; k < 3; ++k) {
            const QRectF plank = light ? QRectF(box.x(), box.y() + 10 * k, 30, 10)
                                       : QRectF(box.x() + 10 * k, box.y(), 10, 30);
            QColor base = light ? oak : honey;
            base = base.lighter(96 + static_cast<int>(rnd.Next() * 8));
            QLinearGradient g(plank.topLeft(), light ? plank.topRight() : plank.bottomLeft());
            g.setColorAt(0, base.lighter(104));
            g.setColorAt(1, base.darker(104));
            p->fillRect(plank, g);
            // Fine grain along the plank.
            for (int line = 0; line < 3; ++line) {
                const qreal at = 2 + rnd.Next() * 6;
                QColor grain = base.darker(118);
                grain.setAlpha(45 + static_cast<int>(rnd.Next() * 30));
                p->setPen(QPen(grain, 0.6));
                if (light)
                    p->drawLine(QPointF(plank.left(), plank.top() + at),
                                QPointF(plank.right(), plank.top() + at + 0.6));
                else
                    p->drawLine(QPointF(plank.left() + at, plank.top()),
                                QPointF(plank.left() + at + 0.6, plank.bottom()));
            }
            // The joint at the plank's leading side only, so tiles repeat seamlessly.
            p->setPen(QPen(QColor(96, 66, 40, 70), 1));
            if (light)
                p->drawLine(QPointF(plank.left(), plank.top() + 0.5), QPointF(plank.right(), plank.top() + 0.5));
            else
                p->drawLine(QPointF(plank.left() + 0.5, plank.top()), QPointF(plank.left() + 0.5, plank.bottom()));
        }
    }
    p->setPen(QPen(QColor(80, 54, 32, 110), 1));
    p->drawLine(QPointF(0.5, 0), QPointF(0.5, Cell));
    p->drawLine(QPointF(30.5, 0), QPointF(30.5, Cell));
    p->drawLine(QPointF(0, 0.5), QPointF(Cell, 0.5));
    p->drawLine(QPointF(0, 30.5), QPointF(Cell, 30.5));
    return img;
}

// Parquet with a walnut border and a brass line along the sides that face
// out of the floor.
QImage floorTile(const QString& piece)
{
    QImage img = parquetTile();
    const bool top = piece == "TL" || piece == "TR" || piece == "TE";
    const bool bottom = piece == "BL" || piece == "BR" || piece == "BE";
    const bool left = piece == "TL" || piece == "BL" || piece == "LE";
    const bool right = piece == "TR" || piece == "BR" || piece == "RE";
    std::unique_ptr<QPainter> p(begin(img));
    const QColor walnut(92, 64, 44), brass(201, 164, 96);
    const auto band = [&](const QRectF& outer, const QLineF& line) {
        p->fillRect(outer, walnut);
        p->setPen(QPen(brass, 1.2));
        p->drawLine(line);
    };
    if (top)
        band(QRectF(0, 0, Cell, 5), QLineF(0, 5.6, Cell, 5.6));
    if (bottom)
        band(QRectF(0, Cell - 5, Cell, 5), QLineF(0, Cell - 5.6, Cell, Cell - 5.6));
    if (left)
        band(QRectF(0, 0, 5, Cell), QLineF(5.6, 0, 5.6, Cell));
    if (right)
        band(QRectF(Cell - 5, 0, 5, Cell), QLineF(Cell - 5.6, 0, Cell - 5.6, Cell));
    return img;
}

// ---------------------------------------------------------------------------
// Seminar desks, 70 x 70: two tiles make one desk section.

QImage deskTile(const QString& piece)
{
    const bool vertical = piece == "LT" || piece == "LB" || piece == "RT" || piece == "RB";
    const bool start = piece == "TL" || piece == "BL" || piece == "LT" || piece == "RT";
    // The desk is 66 units deep with 2 free on either side; sections keep a
    // gap of 6 between them.
    QPainterPath desk;
    if (piece == "FILL")
        desk = rect(-Far, 2, DeskCell + 2 * Far, 66);
    else if (!vertical)
        desk = start ? rounded(3, 2, Far, 66, 5) : rounded(67 - Far, 2, Far, 66, 5);
    else
        desk = start ? rounded(2, 3, 66, Far, 5) : rounded(2, 67 - Far, 66, Far, 5);

    QImage img = NewCanvas(DeskCell, DeskCell);
    DropShadow(img, desk, QPointF(0.7, 1.6), 3, 80);
    std::unique_ptr<QPainter> p(begin(img));
    // Shade across the desk's depth, grain along its length: both depend only
    // on the position across the desk, so the halves meet without a seam.
    QLinearGradient g = vertical ? QLinearGradient(2, 0, 68, 0) : QLinearGradient(0, 2, 0, 68);
    g.setColorAt(0, QColor(232, 211, 178));
    g.setColorAt(1, QColor(208, 181, 141));
    p->fillPath(desk, g);
    p->save();
    p->setClipPath(desk);
    Random rnd(11);
    for (int line = 0; line < 14; ++line) {
        const qreal at = 5 + line * 4.3 + rnd.Next() * 2;
        QColor grain(150, 112, 74, 22 + static_cast<int>(rnd.Next() * 26));
        p->setPen(QPen(grain, 0.5 + rnd.Next() * 0.6));
        if (vertical)
            p->drawLine(QPointF(at, -10), QPointF(at, DeskCell + 10));
        else
            p->drawLine(QPointF(-10, at), QPointF(DeskCell + 10, at));
    }
    p->restore();
    p->strokePath(desk, QPen(QColor(140, 140, 140), 1.1));
    return img;
}

bool isDeskPiece(const QString& suffix)
{
    static const QStringList desk = {"TL", "TR", "BL", "BR", "LT", "LB", "RT", "RB", "FILL"};
    return desk.contains(suffix);
}

QString fileName(const QString& style, const QString& suffix)
{
    return QStringLiteral("tables/%1_%2.png").arg(style, suffix);
}

void drawClothStyle(Output& out, const QString& style, const ChairLook& chairs)
{
    for (const QString& suffix : Suffixes)
        out.Write(fileName(style, suffix), isSeat(suffix) ? seatTile(suffix, chairs) : clothTile(suffix));
}

} // namespace

void DrawTableStyles(Output& out)
{
    // The default table style, and the two styles seats are drawn from when
    // the room shows which seats are taken.
    drawClothStyle(out, QStringLiteral("rctable2"), TableChairs);
    drawClothStyle(out, QStringLiteral("unoccup"), FreeChairs);
    drawClothStyle(out, QStringLiteral("occup"), TakenChairs);

    // The dance floor's default style.
    for (const QString& suffix : Suffixes)
        out.Write(fileName(QStringLiteral("rcdfloor"), suffix), floorTile(suffix));

    // Seminar tables: desks of 70-unit cells, chairs of 60; the edge cells
    // only mark where a chair stands and draw nothing.
    for (const QString& suffix : Suffixes) {
        QImage tile;
        if (isSeat(suffix))
            tile = seatTile(suffix, TableChairs);
        else if (isDeskPiece(suffix))
            tile = deskTile(suffix);
        else
            tile = NewCanvas(Cell, Cell);
        out.Write(fileName(QStringLiteral("seminar"), suffix), tile);
    }
}

} // namespace artwork
