/*
 * Paints the small state pictures of guests, groups and tickets and joins one to a node's own
 * picture. Each picture function rejects numbers outside its range with an empty pixmap, then
 * passes a painting lambda to Drawn together with a static cache of its own, so equal numbers in
 * two functions don't collide. TicketStateIndex supplies the index that TicketStatePicture draws.
 * The caches have no lock and QPixmap belongs to the GUI thread, so call these functions there.
 */
#include "guestui/statepictures.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

// The seat mark and the ticket outline follow this size, but the circles and ticks use fixed
// coordinates and need changing along with it.
const int kSize = 14;

// The picture of `key` from `cache`, drawn by `draw` on first use.
QPixmap Drawn(QHash<int, QPixmap>& cache, int key, const std::function<void(QPainter&)>& draw)
{
    // The key alone picks the cached picture, so whatever `draw` paints must depend on the key and
    // on nothing that can change later.
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    // Painting has to end before the pixmap is copied into the cache and returned.
    p.end();
    cache.insert(key, pm);
    return pm;
}

// The seat mark at the lower right: filled when seated, half when some
// members are.
void DrawSeat(QPainter& p, int fill)
{
    // Runs from 7.5 to 13.5 both ways; the half pixels keep the one-pixel outline sharp. The mark
    // covers a corner of the circle, so it is drawn last.
    const QRectF r(kSize - 6.5, kSize - 6.5, 6, 6);
    p.setPen(QPen(QColor(40, 60, 120), 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    if (fill == 2) {
        p.fillRect(r.adjusted(1, 1, 0, 0), QColor(40, 80, 200));
    } else if (fill == 1) {
        p.fillRect(QRectF(r.left() + 1, r.top() + 1, r.width() / 2, r.height() - 1), QColor(40, 80, 200));
    }
}

} // namespace

QColor StateColorUninvited() { return QColor(190, 190, 190); }
QColor StateColorOpen() { return QColor(240, 200, 40); }
QColor StateColorConfirmed() { return QColor(40, 170, 60); }
QColor StateColorCancelled() { return QColor(210, 40, 40); }

QPixmap GuestStatePicture(int index)
{
    static QHash<int, QPixmap> cache;
    if (index < 1 || index > 8)
        return {};
    return Drawn(cache, index, [index](QPainter& p) {
        // Index 1 is neither invited nor seated, 5 seated only, 2 to 4 invited only, 6 to 8 both.
        const bool invited = index >= 2 && index != 5;
        const bool seated = index == 5 || index >= 6;
        QColor c = StateColorUninvited();
        if (invited) {
            // The modulo drops the seat part: 3 and 7 both give 1, confirmed; 4 and 8 give 2,
            // cancelled; 2 and 6 give 0, open.
            const int answer = (index - 2) % 4;
            c = answer == 1 ? StateColorConfirmed() : (answer == 2 ? StateColorCancelled() : StateColorOpen());
        }
        p.setPen(QPen(c.darker(140), 1));
        p.setBrush(invited ? c : QColor(Qt::white));
        p.drawEllipse(QRectF(0.5, 0.5, 9, 9));
        if (seated)
            DrawSeat(p, 2);
    });
}

QPixmap GroupStatePicture(int bits)
{
    static QHash<int, QPixmap> cache;
    if (bits <= 0)
        return {};
    return Drawn(cache, bits, [bits](QPainter& p) {
        const QRectF circle(0.5, 0.5, 9, 9);
        // The answers as a pie: confirmed, cancelled and open parts.
        const bool anyInvited = bits & (4 | 8);
        // Bits 4 and 16 give a confirmed and an open half; 8 and 32 give a full confirmed circle,
        // because bit 32 rules out the open part.
        QList<QColor> parts;
        if (bits & (16 | 32))
            parts << StateColorConfirmed();
        if (bits & (64 | 128))
            parts << StateColorCancelled();
        // Members without an answer yet.
        if (anyInvited && !(bits & (32 | 128)))
            parts << StateColorOpen();
        if (parts.isEmpty())
            parts << QColor(Qt::white);
        // QPainter counts in sixteenths of a degree: 5760 is the full circle, so three parts get
        // 1920 each. The first starts at 1440, twelve o'clock, and the negative span runs
        // clockwise.
        const int span = 5760 / static_cast<int>(parts.size());
        p.setPen(Qt::NoPen);
        for (int i = 0; i < parts.size(); ++i) {
            p.setBrush(parts[i]);
            p.drawPie(circle, 1440 - i * span, -span);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(anyInvited ? QColor(90, 90, 90) : StateColorUninvited().darker(140), (bits & 4) ? 1.5 : 1,
                      (bits & 4) ? Qt::DotLine : Qt::SolidLine));
        p.drawEllipse(circle);
        if (bits & 3)
            DrawSeat(p, (bits & 2) ? 2 : 1);
    });
}

int TicketStateIndex(bool selectedForPrinting, int printCount)
{
    // An unselected ticket with a negative count is taken as never printed, while a selected one
    // gets 8, which has no picture.
    if (!selectedForPrinting)
        return printCount <= 0 ? 9 : (printCount == 1 ? 10 : 11);
    if (printCount < 0)
        return 8;
    return printCount == 0 ? 12 : 13;
}

QPixmap TicketStatePicture(int index)
{
    static QHash<int, QPixmap> cache;
    if (index < 9 || index > 13)
        return {};
    return Drawn(cache, index, [index](QPainter& p) {
        // A ticket with a notch on both sides: white while not selected, in the
        // colour of an open answer while it waits to be printed.
        const bool selected = index >= 12;
        QPainterPath ticket;
        ticket.addRoundedRect(QRectF(0.5, 2.5, kSize - 1, kSize - 5), 1.5, 1.5);
        QPainterPath notches;
        notches.addEllipse(QPointF(0.5, kSize / 2.0), 2, 2);
        notches.addEllipse(QPointF(kSize - 0.5, kSize / 2.0), 2, 2);
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(selected ? StateColorOpen() : QColor(Qt::white));
        p.drawPath(ticket.subtracted(notches));
        // One tick per print, two for more than one print.
        const int prints = index == 10 || index == 13 ? 1 : (index == 11 ? 2 : 0);
        p.setPen(QPen(StateColorConfirmed().darker(120), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < prints; ++i) {
            // One tick spans 4 to 9; two start at 2.5 and 6.5 and so overlap a little.
            const qreal x = prints == 1 ? 4 : 2.5 + i * 4;
            QPolygonF tick;
            tick << QPointF(x, 7) << QPointF(x + 2, 9.5) << QPointF(x + 5, 4.5);
            p.drawPolyline(tick);
        }
    });
}

QPixmap WithStatePicture(const QPixmap& state, const QPixmap& image)
{
    if (state.isNull())
        return image;
    const int gap = 2;
    const int w = state.width() + gap + image.width();
    // The lower picture is centred: a state of height 14 beside an image of height 16 starts at y
    // 1.
    const int h = std::max(state.height(), image.height());
    QPixmap out(w, h);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawPixmap(0, (h - state.height()) / 2, state);
    if (!image.isNull())
        p.drawPixmap(state.width() + gap, (h - image.height()) / 2, image);
    return out;
}
