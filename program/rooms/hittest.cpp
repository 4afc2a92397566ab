// Hit testing, selection walks and interactive resizing of room objects.

#include "rooms/roomobject.h"

#include "foundation/ovutils.h"
#include "rooms/userobjects.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>
#include <cmath>

// ---------------------------------------------------------------------------
// Region codes

THitTestRegion RotateHitRegion(THitTestRegion code, double angle)
{
    // One step clockwise round the eight handle places, indexed by code - 7.
    static constexpr std::array<std::uint8_t, 16> successor = {13, 12, 14, 11, 7,  9,  8,  10,
                                                               21, 20, 22, 19, 15, 17, 16, 18};
    // Adding 22.5 before dividing picks the nearest multiple of 45 degrees. At 90 degrees this
    // gives 2 steps, and code 7 goes to 13 and then to 8. Each half of the table is a closed ring
    // of eight, so a sizing code never becomes a turning code and 8 steps lead back to the start.
    // A sum below 45, as for small or negative angles, leaves the code as it is.
    const int steps = RoundToInt(angle + 22.5) / 45;
    if (steps <= 0 || code < htLTHandle || code > htBRotHandle)
        return code;
    std::uint8_t c = code;
    for (int i = 0; i < steps; ++i)
        c = successor[c - htLTHandle];
    return static_cast<THitTestRegion>(c);
}

namespace {

// True when p lies in the square of size 2 * half + 1 centred on c, mapped
// through t (the square is tested as the region it becomes).
bool inMappedSquare(const QTransform& t, const QPointF& c, double half, const QPointF& p)
{
    QPainterPath path;
    path.addRect(QRectF(c.x() - half, c.y() - half, 2 * half + 1, 2 * half + 1));
    return t.map(path).contains(p);
}

bool inMappedRect(const QTransform& t, const QRectF& r, const QPointF& p)
{
    QPainterPath path;
    path.addRect(r);
    return t.map(path).contains(p);
}

} // namespace

// ---------------------------------------------------------------------------
// Picking objects

TOV_Object* TOV_Object::GetObjectAt(const TPoint& pt, const QTransform& g, QTransform& gt, bool bSelected,
                                    bool bSearchInGroups, int& hitarea)
{
    // Steps to the object's corner, then turns about FRotCenter, which is counted from that
    // corner. gt thus leads from this object's own coordinates to those of pt, and each child
    // extends it by its own step.
    QTransform t = g;
    t.translate(FRect.x, FRect.y);
    t.translate(FRotCenter.X, FRotCenter.Y);
    t.rotate(FRotationAngle);
    t.translate(-FRotCenter.X, -FRotCenter.Y);
    gt = t;
    const QPointF p(pt.x, pt.y);

    // Info labels of this object and its descendants come first.
    QList<TInfoLabelBase*> labels;
    // Labels are tested before the outline, so one that lies outside the object can still be
    // picked. A label hit ignores bSelected and leaves hitarea untouched.
    collectLabelsDepthFirst(labels);
    for (TInfoLabelBase* l : labels) {
        const TRectF& d = l->DrawRect();
        if (inMappedRect(gt, QRectF(d.X, d.Y, d.Width, d.Height), p))
            return l;
    }

    // Children are asked only when the point is inside this rectangle; the part of a child that
    // sticks out of its parent cannot be picked.
    if (!inMappedRect(gt, QRectF(0, 0, FRect.width, FRect.height), p))
        return nullptr;

    TOV_Object* candidate = nullptr;
    if ((bSearchInGroups || FObjType != ovObjGroup) && !FChildren.isEmpty()) {
        // Later children are asked first, and the kind of hit decides. A chair or segment ends the
        // search at once. Graphics and shapes are kept only while nothing else was found. Anything
        // else replaces the candidate and the walk goes on: with a table followed by a shape in
        // FChildren, the shape is found first and the table then takes its place.
        for (qsizetype i = FChildren.size() - 1; i >= 0; --i) {
            TOV_Object* child = FChildren.at(i);
            QTransform childGt = gt;
            TOV_Object* o = child->GetObjectAt(pt, gt, childGt, bSelected, bSearchInGroups, hitarea);
            if (!o)
                continue;
            const TObjectType ty = o->EObjType();
            if (ty == ovChair || ty == ovSegment) {
                candidate = o;
                break;
            }
            if (ty == ovGraphics || ty == ovShape) {
                if (!candidate)
                    candidate = o;
                continue;
            }
            candidate = o;
        }
    }
    if (candidate)
        return candidate;

    // Comes after the children, so a selected child is still found inside an unselected parent.
    if (bSelected && !Selected())
        return nullptr;
    if (Selected()) {
        // Only a selected object that gets this far writes hitarea; otherwise the caller's value
        // stays, so it needs one before the call.
        hitarea = htNone;
        const std::array<QPointF, 4> corners = {QPointF(0, 0), QPointF(FRect.width, 0),
                                                QPointF(FRect.width, FRect.height), QPointF(0, FRect.height)};
        for (int i = 0; i < 4; ++i) {
            const QPointF c = gt.map(corners[static_cast<size_t>(i)]);
            // Device square from the corner minus 10 to plus 10, right and
            // bottom edges excluded.
            if (p.x() >= c.x() - 10 && p.x() < c.x() + 10 && p.y() >= c.y() - 10 && p.y() < c.y() + 10) {
                // The corners run clockwise from the top left, and the codes from htLT on have to
                // follow the same order.
                hitarea = htLT + i;
                break;
            }
        }
    }
    return this;
}

bool TOV_Object::HitTest(const TPointF& testpt, TPointF& objpt, TPointF& offs, THitTestRegion& hitrgn)
{
    QTransform t;
    GetTransform(t);
    const QPointF p(testpt.X, testpt.Y);
    const std::array<QPointF, 4> corners = {QPointF(0, 0), QPointF(FRect.width, 0), QPointF(FRect.width, FRect.height),
                                            QPointF(0, FRect.height)};
    // Corners go before the area, as their squares overlap it. Only a corner hit sets offs, the
    // way from the corner to the point; a miss sets none of the outputs.
    for (const QPointF& c : corners) {
        if (inMappedSquare(t, c, 5, p)) {
            const QPointF m = t.map(c);
            objpt = TPointF{static_cast<float>(m.x()), static_cast<float>(m.y())};
            offs = TPointF{testpt.X - objpt.X, testpt.Y - objpt.Y};
            hitrgn = htObjPoint;
            return true;
        }
    }
    if (inMappedRect(t, QRectF(0, 0, FRect.width, FRect.height), p)) {
        objpt = testpt;
        hitrgn = htObjArea;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Selection marks

void TOV_Object::DrawSelectionFrame(QPainter& g)
{
    // Pens of their own: the shared ones cut and join differently.
    QPen half(QColor(0, 0, 0, 128));
    half.setWidthF(1);
    QPen black(QColor(0, 0, 0, 255));
    black.setWidthF(1);
    DrawSelectionFrameRect(g, QRectF(0, 0, FRect.width, FRect.height).normalized(), half, black, false, false);
}

void TOV_Object::DrawSelectionHandles(QPainter& g, TDrawState)
{
    TXYWH b;
    GetBounds(b);
    const double x = b.x, y = b.y, w = b.width, h = b.height;
    const std::array<QPointF, 8> pts = {QPointF(x - 8, y - 8),         QPointF(x - 8, y + h / 2),
                                        QPointF(x + w / 2, y - 8),     QPointF(x + w + 8, y - 8),
                                        QPointF(x + w + 8, y + h + 8), QPointF(x + w / 2, y + h + 8),
                                        QPointF(x + w + 8, y + h / 2), QPointF(x - 8, y + h + 8)};
    for (const QPointF& p : pts)
        DrawHandleSquare(g, p);
}

// ---------------------------------------------------------------------------
// Interactive resizing

void TOV_Object::PrepareEditTransform()
{
    // Starts a drag: the resize steps work from this copy, so it must be taken before the first
    // one.
    FEditRect = FRect;
    FRotCenter = TPointF{static_cast<float>(FRect.width / 2.0), static_cast<float>(FRect.height / 2.0)};
}

void TOV_Object::RestoreEditRect()
{
    // Undoes the previous step of the drag. The dx and dy of a resize are therefore totals since
    // PrepareEditTransform and do not add up from call to call.
    FRect = FEditRect;
    FRotCenter = TPointF{static_cast<float>(FEditRect.width / 2.0), static_cast<float>(FEditRect.height / 2.0)};
}

void TOV_Object::NormalizeOwnRect() { NormalizeRect(FRect); }

namespace {

enum Side { sideLeft, sideTop, sideRight, sideBottom };
enum Corner { cornerBR, cornerBL, cornerTL, cornerTR };

int sgn(int v) { return (v > 0) - (v < 0); }

} // namespace

// Lays out FRect for a dragged side; k is the matching change of the other dimension under
// tfSizeAspect. For a 200 x 100 object r is 2, so pulling the right side by 20 gives k = 10 and
// 220 x 110. With tfSizeSymmetric the size changes count double and the corner moves back by them
// once: 240 x 120, with x and y less by 20 and 10.
void TOV_Object::SideResize(int which, int dx, int dy)
{
    RestoreEditRect();
    const int EL = FEditRect.x, ET = FEditRect.y, EW = FEditRect.width, EH = FEditRect.height;
    const double r = EH == 0 ? 1.0 : static_cast<double>(EW) / EH;
    const bool aspect = FTransformFlags.contains(tfSizeAspect);
    const bool symmetric = FTransformFlags.contains(tfSizeSymmetric);
    const double cx = EW / 2.0, cy = EH / 2.0;
    int k = 0;
    switch (which) {
    case sideLeft:
    case sideRight:
        if (aspect)
            k = RoundToInt(dx / r);
        break;
    default:
        if (aspect)
            k = RoundToInt(dy * r);
        break;
    }
    const int f = symmetric ? 2 : 1;
    switch (which) {
    case sideLeft:
        FRect.x = CheckedAdd(EL, dx);
        FRect.width = CheckedSub(EW, CheckedMul(f, dx));
        FRect.y = CheckedAdd(ET, k);
        FRect.height = CheckedSub(EH, CheckedMul(f, k));
        // The corner has moved by (dx, k), so the same amount is taken off the centre. FRotCenter
        // then still marks the middle of the rectangle before the drag, and a rotated object does
        // not swing while it is resized.
        FRotCenter = TPointF{static_cast<float>(cx - dx), static_cast<float>(cy - k)};
        break;
    case sideTop:
        FRect.y = CheckedAdd(ET, dy);
        FRect.height = CheckedSub(EH, CheckedMul(f, dy));
        FRect.x = CheckedAdd(EL, k);
        FRect.width = CheckedSub(EW, CheckedMul(f, k));
        FRotCenter = TPointF{static_cast<float>(cx - k), static_cast<float>(cy - dy)};
        break;
    case sideRight:
        FRect.width = CheckedAdd(EW, CheckedMul(f, dx));
        FRect.height = CheckedAdd(EH, CheckedMul(f, k));
        // Without tfSizeSymmetric the corner stays put, and the centre set by RestoreEditRect
        // still holds.
        if (symmetric) {
            FRect.x = CheckedSub(EL, dx);
            FRect.y = CheckedSub(ET, k);
            FRotCenter = TPointF{static_cast<float>(cx + dx), static_cast<float>(cy + k)};
        }
        break;
    case sideBottom:
        FRect.height = CheckedAdd(EH, CheckedMul(f, dy));
        FRect.width = CheckedAdd(EW, CheckedMul(f, k));
        if (symmetric) {
            FRect.y = CheckedSub(ET, dy);
            FRect.x = CheckedSub(EL, k);
            FRotCenter = TPointF{static_cast<float>(cx + k), static_cast<float>(cy + dy)};
        }
        break;
    }
}

void TOV_Object::CornerResize(int which, int dx, int dy)
{
    RestoreEditRect();
    const int EL = FEditRect.x, ET = FEditRect.y, EW = FEditRect.width, EH = FEditRect.height;
    const double r = EH == 0 ? 1.0 : static_cast<double>(EW) / EH;
    const bool symmetric = FTransformFlags.contains(tfSizeSymmetric);
    const double cx = EW / 2.0, cy = EH / 2.0;

    if (FTransformFlags.contains(tfSizeAspect)) {
        // Wp and Hp are the size the pointer asks for; they go negative once the corner is dragged
        // past the opposite sides.
        int Wp = 0, Hp = 0;
        switch (which) {
        case cornerBR:
            Wp = CheckedAdd(EW, dx);
            Hp = CheckedAdd(EH, dy);
            break;
        case cornerBL:
            Wp = CheckedSub(EW, dx);
            Hp = CheckedAdd(EH, dy);
            break;
        case cornerTL:
            Wp = CheckedSub(EW, dx);
            Hp = CheckedSub(EH, dy);
            break;
        case cornerTR:
            Wp = CheckedAdd(EW, dx);
            Hp = CheckedSub(EH, dy);
            break;
        }
        // The dimension that asks for less wins, so the result fits inside the dragged box. From
        // 200 x 100 with dx = 50 and dy = 10 the request is 250 x 110; width 250 would need height
        // 125, so the height wins and the width becomes 220. The signs keep a mirrored side
        // mirrored: a request of -60 x 40 gives hv = -30 and a height of +30.
        const int hv = RoundToInt(Wp / r);
        const int wv = RoundToInt(r * Hp);
        // Widened first, because the absolute value of the smallest int does not fit in an int.
        if (std::abs(static_cast<long long>(Hp)) < std::abs(static_cast<long long>(hv)))
            Wp = sgn(Wp) * sgn(Hp) * wv;
        else
            Hp = sgn(Hp) * sgn(Wp) * hv;
        // Turns the fitted size back into pointer deltas, so that the layout below serves both
        // modes. In the first example dx becomes 20 and dy stays 10.
        switch (which) {
        case cornerBR:
            dx = CheckedSub(Wp, EW);
            dy = CheckedSub(Hp, EH);
            break;
        case cornerBL:
            dx = CheckedSub(EW, Wp);
            dy = CheckedSub(Hp, EH);
            break;
        case cornerTL:
            dx = CheckedSub(EW, Wp);
            dy = CheckedSub(EH, Hp);
            break;
        case cornerTR:
            dx = CheckedSub(Wp, EW);
            dy = CheckedSub(EH, Hp);
            break;
        }
    }

    const int f = symmetric ? 2 : 1;
    switch (which) {
    case cornerBR:
        FRect.width = CheckedAdd(EW, CheckedMul(f, dx));
        FRect.height = CheckedAdd(EH, CheckedMul(f, dy));
        if (symmetric) {
            FRect.x = CheckedSub(EL, dx);
            FRect.y = CheckedSub(ET, dy);
            FRotCenter = TPointF{static_cast<float>(cx + dx), static_cast<float>(cy + dy)};
        }
        break;
    case cornerBL:
        FRect.x = CheckedAdd(EL, dx);
        FRect.width = CheckedSub(EW, CheckedMul(f, dx));
        FRect.height = CheckedAdd(EH, CheckedMul(f, dy));
        if (symmetric) {
            FRect.y = CheckedSub(ET, dy);
            FRotCenter = TPointF{static_cast<float>(cx - dx), static_cast<float>(cy + dy)};
        } else {
            FRotCenter = TPointF{static_cast<float>(cx - dx), static_cast<float>(cy)};
        }
        break;
    case cornerTL:
        FRect.x = CheckedAdd(EL, dx);
        FRect.y = CheckedAdd(ET, dy);
        FRect.width = CheckedSub(EW, CheckedMul(f, dx));
        FRect.height = CheckedSub(EH, CheckedMul(f, dy));
        // Here the corner moves by (dx, dy) with or without tfSizeSymmetric, so one centre serves
        // both; at the other three corners it depends on the flag.
        FRotCenter = TPointF{static_cast<float>(cx - dx), static_cast<float>(cy - dy)};
        break;
    case cornerTR:
        FRect.y = CheckedAdd(ET, dy);
        FRect.width = CheckedAdd(EW, CheckedMul(f, dx));
        FRect.height = CheckedSub(EH, CheckedMul(f, dy));
        if (symmetric) {
            FRect.x = CheckedSub(EL, dx);
            FRotCenter = TPointF{static_cast<float>(cx + dx), static_cast<float>(cy - dy)};
        } else {
            FRotCenter = TPointF{static_cast<float>(cx), static_cast<float>(cy - dy)};
        }
        break;
    }
}

// Tests the turning handles before the sizing ones, so a turning handle wins where their squares
// overlap. The squares are 7 units wide in the object's coordinates and are mapped through t, so
// they scale and turn with it. On a miss objpt and hitrgn keep their values.
bool TOV_Object::HitTestHandles(const QTransform& t, const TPointF& testpt, bool turning, bool sizing, bool corners,
                                TPointF& objpt, THitTestRegion& hitrgn) const
{
    const QPointF p(testpt.X, testpt.Y);
    auto inSquare = [&](const QPointF& c) {
        QPainterPath sq;
        sq.addRect(QRectF(c.x() - 3, c.y() - 3, 7, 7));
        return t.map(sq).contains(p);
    };
    const double w = FRect.width, h = FRect.height;
    if (turning) {
        const std::array<QPointF, 8> rot = {QPointF(-6, -6),    QPointF(w + 6, -6),   QPointF(w + 6, h + 6),
                                            QPointF(-6, h + 6), QPointF(-6, h / 2),   QPointF(w + 6, h / 2),
                                            QPointF(w / 2, -6), QPointF(w / 2, h + 6)};
        for (int i = 0; i < 8; ++i) {
            if (inSquare(rot[static_cast<size_t>(i)])) {
                const QPointF m = t.map(rot[static_cast<size_t>(i)]);
                objpt = TPointF{static_cast<float>(m.x()), static_cast<float>(m.y())};
                // The place in rot gives the code, so the order of that array is bound to the
                // enum.
                hitrgn = static_cast<THitTestRegion>(htLTRotHandle + i);
                return true;
            }
        }
    }
    if (sizing) {
        const std::array<std::pair<QPointF, THitTestRegion>, 8> size = {{{QPointF(0, 0), htLTHandle},
                                                                         {QPointF(w, 0), htRTHandle},
                                                                         {QPointF(w, h), htRBHandle},
                                                                         {QPointF(0, h), htLBHandle},
                                                                         {QPointF(0, h / 2), htLHandle},
                                                                         {QPointF(w / 2, h), htBHandle},
                                                                         {QPointF(w, h / 2), htRHandle},
                                                                         {QPointF(w / 2, 0), htTHandle}}};
        for (const auto& [c, region] : size) {
            // Relies on the corner codes being numbered before the side codes. The corners also
            // lead the list, so they win on an object so small that the squares overlap.
            if (region <= htLBHandle && !corners)
                continue;
            if (inSquare(c)) {
                objpt = TPointF{static_cast<float>(c.x()), static_cast<float>(c.y())};
                hitrgn = region;
                return true;
            }
        }
    }
    return false;
}

// This and the seven methods below share one shape: lay out the rectangle from the saved one, then
// call Resized(), which thus finds FRect and FRotCenter already changed. The result is false in
// each of them.
bool TOV_Object::LeftResize(int dx, int dy)
{
    SideResize(sideLeft, dx, dy);
    Resized();
    return false;
}

bool TOV_Object::TopResize(int dx, int dy)
{
    SideResize(sideTop, dx, dy);
    Resized();
    return false;
}

bool TOV_Object::RightResize(int dx, int dy)
{
    SideResize(sideRight, dx, dy);
    Resized();
    return false;
}

bool TOV_Object::BottomResize(int dx, int dy)
{
    SideResize(sideBottom, dx, dy);
    Resized();
    return false;
}

bool TOV_Object::BottomRightResize(int dx, int dy)
{
    CornerResize(cornerBR, dx, dy);
    Resized();
    return false;
}

bool TOV_Object::TopRightResize(int dx, int dy)
{
    CornerResize(cornerTR, dx, dy);
    Resized();
    return false;
}

bool TOV_Object::BottomLeftResize(int dx, int dy)
{
    CornerResize(cornerBL, dx, dy);
    Resized();
    return false;
}

bool TOV_Object::TopLeftResize(int dx, int dy)
{
    CornerResize(cornerTL, dx, dy);
    Resized();
    return false;
}

// Ends a drag. Until now the object turned about its old middle; from here on it turns about its
// new one. The two rotations in m cancel, so m only shifts the rectangle until its middle lands
// where the drag showed it. A 100 x 100 object at (0, 0), turned by 90 degrees and widened to 120
// on the right, has its middle 10 right of the old one, which the rotation makes 10 below, at (50,
// 60). Its corner becomes (-10, 10).
void TOV_Object::ApplyEditTransform()
{
    const double a = RotAngle();
    const double cx = FRect.width / 2.0, cy = FRect.height / 2.0;
    const double rcx = FRotCenter.X, rcy = FRotCenter.Y;
    QTransform m;
    m.translate(FRect.x, FRect.y);
    m.translate(rcx, rcy);
    m.rotate(a);
    m.translate(cx - rcx, cy - rcy);
    m.rotate(-a);
    m.translate(-cx, -cy);
    const QPointF tl = m.map(QPointF(0, 0));
    FRect.x = RoundToInt(tl.x());
    FRect.y = RoundToInt(tl.y());
    // Comes after m has used the signed width and height. The centre is taken from the normalized
    // size, and UpdatePath() runs last, on the final rectangle.
    NormalizeOwnRect();
    FRotCenter = TPointF{static_cast<float>(FRect.width / 2.0), static_cast<float>(FRect.height / 2.0)};
    UpdatePath();
}

// ---------------------------------------------------------------------------
// Selection walks

void TOV_Object::ClearSelection()
{
    SetSelected(false);
    for (TInfoLabelBase* l : FLabels)
        l->SetSelected(false);
    for (TOV_Object* c : FChildren)
        c->ClearSelection();
}

void TOV_Object::SelectObject(TOV_Object* obj)
{
    if (!obj)
        return;
    // Info labels are kept in FLabels and would not be met by the walk over FChildren, so a label
    // is marked directly, without a check that it belongs to this tree.
    if (obj == this || obj->EObjType() == ovLabel) {
        obj->SetSelected(true);
        return;
    }
    for (TOV_Object* c : FChildren)
        c->SelectObject(obj);
}

bool TOV_Object::DeselectObject(TOV_Object* obj)
{
    if (!obj)
        return false;
    if (obj == this || obj->EObjType() == ovLabel) {
        obj->SetSelected(false);
        return true;
    }
    // Stops at the first branch that reports the object; false means that it is not in this tree.
    for (TOV_Object* c : FChildren)
        if (c->DeselectObject(obj))
            return true;
    return false;
}

QList<TOV_Object*> TOV_Object::GetSelection(TObjectTypes seltypes)
{
    QList<TOV_Object*> out;
    appendSelection(out, seltypes);
    return out;
}

void TOV_Object::appendSelection(QList<TOV_Object*>& out, TObjectTypes seltypes)
{
    // The object comes before its labels here, while appendTopDown puts the labels first; in both,
    // the children follow.
    if (Selected() && seltypes.contains(FObjType))
        out.append(this);
    if (seltypes.contains(ovLabel))
        for (TInfoLabelBase* l : FLabels)
            if (l->Selected())
                out.append(l);
    for (TOV_Object* c : FChildren)
        c->appendSelection(out, seltypes);
}

QList<TOV_Object*> TOV_Object::GetTreeObjects(TObjectTypes objtypes)
{
    QList<TOV_Object*> out;
    appendTopDown(out, objtypes);
    return out;
}

void TOV_Object::appendTopDown(QList<TOV_Object*>& out, TObjectTypes objtypes)
{
    if (objtypes.contains(ovLabel))
        for (TInfoLabelBase* l : FLabels)
            out.append(l);
    if (objtypes.contains(FObjType))
        out.append(this);
    for (TOV_Object* c : FChildren)
        c->appendTopDown(out, objtypes);
}

QList<TOV_Object*> TOV_Object::SelectObjects(TObjectTypes objtypes)
{
    QList<TOV_Object*> out;
    appendBottomUp(out, objtypes);
    return out;
}

void TOV_Object::appendBottomUp(QList<TOV_Object*>& out, TObjectTypes objtypes)
{
    // Children go in before their parent, so a caller working through the list meets the innermost
    // objects first. FLabels is not visited, so ovLabel does not bring in the info labels.
    for (TOV_Object* c : FChildren)
        c->appendBottomUp(out, objtypes);
    if (objtypes.contains(FObjType))
        out.append(this);
}

void TOV_Object::SelectObjectsInRect(const TXYWH& rcsel, QList<TOV_Object*>& sellist)
{
    // Summed in 64 bits, as position plus size can pass the int range.
    const long long sl = rcsel.x, st = rcsel.y;
    const long long sr = sl + rcsel.width, sb = st + rcsel.height;
    auto inside = [&](long long x, long long y) { return x >= sl && x <= sr && y >= st && y <= sb; };
    for (TOV_Object* c : FChildren) {
        // Only direct children are tested, by two opposite corners of the unrotated rectangle,
        // edges included: a child at (10, 10) of size 50 x 50 needs a selection reaching from 10
        // to 60 both ways. A selection of negative size finds nothing, and hits are added to what
        // sellist already holds.
        const TXYWH& r = c->FRect;
        if (inside(r.x, r.y) && inside(static_cast<long long>(r.x) + r.width, static_cast<long long>(r.y) + r.height))
            sellist.append(c);
    }
}
