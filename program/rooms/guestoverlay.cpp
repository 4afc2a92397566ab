/*
 * Draws guest names and relation lines over a room object, and measures the names alone for
 * callers that size a picture. Both public functions run through ForEachSeatedGuest, which moves
 * the painter to the object's corner, works out the origin O and hands each occupied seat to a
 * callback with its point P relative to that corner. NameAnchor turns seat and P into a text
 * position for drawing and measuring alike, so both work on the same boxes. DrawLinks adds the
 * lines from one seat to the partners of its guest.
 */
#include "rooms/guestoverlay.h"

#include "foundation/drawing.h"
#include "rooms/guest.h"
#include "rooms/guestlink.h"
#include "rooms/seat.h"

#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <algorithm>

namespace {

// The three name options in the order that decides which name is shown.
bool WantsNames(TViewOptions vo)
{
    return vo.contains(voGuestLabelsFull) || vo.contains(voGuestLabelsFirst) || vo.contains(voGuestLabelsLast);
}

QString OverlayName(TOV_Guest* guest, TViewOptions vo)
{
    // The full name wins over the first name, and that over the last. The last name is also the
    // result when no name option is set, so callers ask WantsNames first.
    if (vo.contains(voGuestLabelsFull))
        return guest->GuestName();
    if (vo.contains(voGuestLabelsFirst))
        return guest->GuestNameFirst();
    return guest->GuestNameLast();
}

QPointF Shifted(const QPointF& p, double dx, double dy) { return QPointF(p.x() + dx, p.y() + dy); }

// Where the name of the guest on `seat` goes, P being the seat's world point
// relative to the object's top-left corner.
void NameAnchor(TOV_Seat* seat, const QPointF& P, QPointF& anchor, TStringFormat& format)
{
    using A = TStringAlignment;
    const TSeatLabelPosition lp = seat->LabelPos();
    // Relies on the compass positions lying in one run of the enum, from slpTop to slpTopLeft.
    if (lp >= slpTop && lp <= slpTopLeft) {
        // The seat places compass positions itself.
        TPoint pt{RoundToInt(P.x()), RoundToInt(P.y())};
        seat->GetLabelAnchor(pt, format);
        anchor = QPointF(pt.x, pt.y);
        return;
    }
    // For the other positions the offset depends on the side of the table. At the top, slpEven
    // sets the text above a point 30 up; otherwise it hangs below a point 14 down.
    const bool even = lp == slpEven;
    auto place = [&](double dx, double dy, A horz, A vert) {
        anchor = Shifted(P, dx, dy);
        format.Alignment = horz;
        format.LineAlignment = vert;
    };
    switch (seat->ESeatOrient()) {
    case soLeftOfTable: place(10, -10, A::Near, A::Center); break;
    case soTopOfTable:
        if (even)
            place(0, -30, A::Center, A::Far);
        else
            place(0, 14, A::Center, A::Near);
        break;
    case soRightOfTable: place(-10, 10, A::Far, A::Center); break;
    case soBottomOfTable:
        if (even)
            place(0, 30, A::Center, A::Near);
        else
            place(0, -14, A::Center, A::Far);
        break;
    case soCenter: place(0, 28, A::Center, even ? A::Far : A::Near); break;
    default: place(-20, 0, A::Center, A::Near); break;
    }
}

// The short arrow away from the table towards a guest who has no seat.
void UnseatedArrow(TSeatOrientation orient, const QPointF& P, QPointF& S, QPointF& E)
{
    switch (orient) {
    case soLeftOfTable:
        S = Shifted(P, -20, 0);
        E = Shifted(P, -25, 0);
        break;
    case soRightOfTable:
        S = Shifted(P, 20, 0);
        E = Shifted(P, 45, 0);
        break;
    case soBottomOfTable:
        S = Shifted(P, 0, 20);
        E = Shifted(P, 0, 45);
        break;
    case soTopOfTable:
    default:
        S = Shifted(P, 0, -20);
        E = Shifted(P, 0, -45);
        break;
    }
}

void DrawLinks(QPainter& g, TOV_Guest* guest, TOV_Seat* seat, const QPointF& O, const QPointF& P, TViewOptions vo)
{
    const int n = guest->GuestlinkCount();
    for (int i = 0; i < n; ++i) {
        TOV_GuestLink* link = guest->GetLink(i);
        if (!link || !link->LinkedGuest())
            continue;
        const int pref = link->Preference();
        // A neutral link, preference 0, follows the switch for positive links.
        if (pref >= 0 ? !vo.contains(voPosGuestLinks) : !vo.contains(voNegGuestLinks))
            continue;
        QPen pen = SharedPenRelation;
        // Adding 6 turns -6..6 into the table index 0..12; the clamp keeps other values from
        // reading outside the table.
        pen.setColor(QColor::fromRgba(RelationColors[std::clamp(pref, -6, 6) + 6]));
        TOV_Seat* other = link->LinkedGuest()->Seat();
        if (!other) {
            QPointF S, E;
            UnseatedArrow(seat->ESeatOrient(), P, S, E);
            DrawLineWithArrowCap(g, pen, SharedPenRelationEndCap, S, E);
            continue;
        }
        // Only partners in the same room get a line.
        if (other->GetTopGroup() != seat->GetTopGroup())
            continue;
        const TPointF w = other->EWorldPoint();
        const QPointF Q(w.X - O.x(), w.Y - O.y());
        // Link i is shifted by i to the right and down at both ends, so lines from one seat do not
        // start on the same point. Links passed over above still use up their number.
        DrawLineWithArrowCap(g, pen, SharedPenRelationEndCap, Shifted(P, i, i), Shifted(Q, i, i));
    }
}

// Walks the occupied seats below obj as both operations do; `visit` gets
// the seat, its guest and P.
template <typename Visit>
void ForEachSeatedGuest(TOV_Object* obj, QPainter& g, int x, int y, QPointF& O, Visit visit)
{
    g.save();
    g.translate(x, y);
    QTransform t;
    obj->GetTransform(t);
    // O is set before the first visit, because the callbacks hold a reference to it. Subtracting
    // it from a world point gives a position from the object's corner, which the translation above
    // puts at (x, y).
    O = t.map(QPointF(0, 0));
    obj->CalcCenterPoints();
    const QList<TOV_Object*> seats = obj->SelectObjects(TObjectTypes{ovChair});
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setRenderHint(QPainter::TextAntialiasing, true);
    for (TOV_Object* o : seats) {
        auto* seat = dynamic_cast<TOV_Seat*>(o);
        TOV_Guest* guest = seat ? seat->GetGuest() : nullptr;
        if (!guest)
            continue;
        const TPointF w = seat->EWorldPoint();
        visit(seat, guest, QPointF(w.X - O.x(), w.Y - O.y()));
    }
    g.restore();
}

} // namespace

void DrawGuestOverlay(TOV_Object* obj, QPainter& g, int x, int y, TViewOptions viewoptions)
{
    if (!obj)
        return;
    const bool links = viewoptions.contains(voNegGuestLinks) || viewoptions.contains(voPosGuestLinks);
    const bool names = WantsNames(viewoptions);
    if (!links && !names)
        return;
    const QBrush textBrush(viewoptions.contains(voHighContrast) ? QColor(0, 0, 0) : QColor(0, 0, 128));
    const QBrush boxBrush(QColor(255, 255, 255, 128));
    QPointF O;
    ForEachSeatedGuest(obj, g, x, y, O, [&](TOV_Seat* seat, TOV_Guest* guest, const QPointF& P) {
        // The lines of a seat go first so that its own name box lies over them; lines of seats
        // visited later can still cross it.
        if (links && guest->GuestlinkCount() > 0)
            DrawLinks(g, guest, seat, O, P, viewoptions);
        if (!names)
            return;
        QPointF anchor;
        TStringFormat format;
        NameAnchor(seat, P, anchor, format);
        const QString text = OverlayName(guest, viewoptions);
        const QRectF box = MeasureString(g, text, SharedFontArial11px, anchor, format);
        g.fillRect(box, boxBrush);
        DrawString(g, text, SharedFontArial11px, textBrush, anchor, format);
    });
}

void GuestNamesBounds(TOV_Object* obj, QPainter& g, int x, TXYWH& rect, TViewOptions viewoptions, int y)
{
    // Cleared ahead of the early returns, so the caller gets the empty rectangle when there is no
    // name to measure.
    rect = TXYWH{};
    if (!obj || !WantsNames(viewoptions))
        return;
    QRectF bounds;
    QPointF O;
    ForEachSeatedGuest(obj, g, x, y, O, [&](TOV_Seat* seat, TOV_Guest* guest, const QPointF& P) {
        QPointF anchor;
        TStringFormat format;
        NameAnchor(seat, P, anchor, format);
        bounds |= MeasureString(g, OverlayName(guest, viewoptions), SharedFontArial11px, anchor, format);
    });
    if (bounds.isEmpty())
        return;
    // Rounds outwards so that no box is cut: left 10.4 and right 50.2 become 10 and 51, a width of
    // 41.
    const QRect r = bounds.toAlignedRect();
    rect = TXYWH{r.x(), r.y(), r.width(), r.height()};
}
