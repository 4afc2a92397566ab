// The room object base: tree, geometry, copies, drawing of the image cache,
// info labels and fields. Hit testing, selection and resizing are in
// hittest.cpp, the XML writer in roomxml.cpp, user objects in
// userobjects.cpp.

#include "rooms/roomobject.h"

#include "foundation/dataset.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/programstate.h"
#include "rooms/eventservices.h"
#include "rooms/guestnotifier.h"
#include "rooms/roomgroup.h"
#include "rooms/roomnotifier.h"
#include "rooms/seat.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

// Keeps the tree of room objects: an object holds a rectangle relative to its parent, an angle,
// the children it owns and the info labels linked to it. Adding, inserting or removing a child
// ends in TreeChange, which climbs to the room root, renumbers the tables and sends the notices.
// Room positions come from walking up the parents, with rotation (GetTransform) or without it
// (GetTopLeft). FWorldPoint is a stored centre that CalcCenterPoints has to refresh after a move
// before distances and hint positions are right. The order of the child list is also the order of
// drawing and seat counting.
int BlinkCounter()
{
    const TProgramState* ps = ProgramState();
    return ps ? ps->BlinkCounter() : 0;
}

// ---------------------------------------------------------------------------
// Construction and destruction

TOV_Object::TOV_Object(TObjectType aTyp, TOV_Object* aParent, const TXYWH& ARect)
{
    FObjType = aTyp;
    if (aParent) {
        FParent = aParent;
        // This runs TreeChange while the object is still being constructed: FRect is not set yet,
        // and virtual calls reach the TOV_Object versions, not those of the subclass. Code that
        // runs on a tree change must not rely on the new child's details here.
        aParent->AddChild(this);
    }
    FRect = ARect;
    // The centre is in the object's own coordinates, so 100 by 60 gives (50, 30) wherever the
    // object stands.
    FRotCenter = TPointF{static_cast<float>(ARect.width / 2.0), static_cast<float>(ARect.height / 2.0)};
}

TOV_Object::~TOV_Object()
{
    if (!HoldsOwnImage())
        FImage = QImage();
    // A parent frees its children last first: looked for from the end, each
    // is found at once, and freeing a room of many objects stays linear.
    if (FParent)
        if (const qsizetype at = FParent->FChildren.lastIndexOf(this); at >= 0)
            FParent->FChildren.remove(at);
    FParent = nullptr;
    // Each label would leave the list as it is destroyed (RemoveLabel): take
    // the list away first, last label first.
    QList<TInfoLabelBase*> labels = std::exchange(FLabels, {});
    while (!labels.isEmpty()) {
        TInfoLabelBase* lbl = labels.takeLast();
        // With the link cut first, the label's destructor finds no owner to leave while that owner
        // is being destroyed.
        lbl->SetELinkedObject(nullptr);
        delete lbl;
    }
    while (!FChildren.isEmpty()) {
        TOV_Object* child = FChildren.last();
        delete child; // removes itself from FChildren
        if (!FChildren.isEmpty() && FChildren.last() == child)
            FChildren.removeLast(); // a child that lost its parent link
    }
    FMetaData.reset();
}

// ---------------------------------------------------------------------------
// Properties

void TOV_Object::SetETopLeft(const TPoint& p)
{
    FRect.x = p.x;
    FRect.y = p.y;
}

int TOV_Object::angle() const { return RoundToInt(FRotationAngle); }

TGenericDataSet* TOV_Object::EnsureMetaData()
{
    // Made on first use; the readers (MetaDataField, ReadETableSortID) take a missing set as one
    // without fields, so they need not create it.
    if (!FMetaData)
        FMetaData = std::make_unique<TGenericDataSet>();
    return FMetaData.get();
}

// An index out of range gives nullptr, since QList::value returns a default value there.
TInfoLabelBase* TOV_Object::LabelAt(int index) const { return FLabels.value(index); }

// ---------------------------------------------------------------------------
// Virtual operations: base behaviour

void TOV_Object::SetAngle(int a) { FRotationAngle = static_cast<float>(NormalizeAngleInt(a)); }

void TOV_Object::GetRotatedBounds(TXYWH& r) { r = RotatedBounds(FRect, FRotationAngle); }

TXYWH TOV_Object::RotatedBounds(const TXYWH& rect, double degrees)
{
    // Unrotated objects skip the floating-point path and keep their exact rectangle.
    if (degrees == 0)
        return rect;
    const double cx = rect.x + rect.width / 2.0;
    const double cy = rect.y + rect.height / 2.0;
    QTransform m;
    m.translate(cx, cy);
    m.rotate(degrees);
    m.translate(-cx, -cy);
    const QRectF b = m.map(QPolygonF(QRectF(rect.x, rect.y, rect.width, rect.height))).boundingRect();
    // Edges are rounded outward, but the 1e-4 tolerance keeps rounding noise from adding a unit: a
    // left edge of 29.99999 stays 30 instead of becoming 29. A 100 by 40 rectangle at (0, 0)
    // turned by 90 degrees gives left 30, top -30, width 40 and height 100.
    return FromEdges(TRect{TruncToInt(std::floor(b.left() + 1e-4)), TruncToInt(std::floor(b.top() + 1e-4)),
                           TruncToInt(std::ceil(b.right() - 1e-4)), TruncToInt(std::ceil(b.bottom() - 1e-4))});
}

void TOV_Object::WriteEHeight(int v) { FRect.height = v; }

void TOV_Object::WriteEWidth(int v) { FRect.width = v; }

bool TOV_Object::HitTestPath(const TPointF&, TPointF&) { return false; }

void TOV_Object::ReleaseImageCache()
{
    // An object that holds its own image keeps it, but its children are still visited.
    if (!HoldsOwnImage())
        FImage = QImage();
    for (TOV_Object* c : FChildren)
        c->ReleaseImageCache();
}

void TOV_Object::RotateRelative(float delta) { FRotationAngle += delta; }

void TOV_Object::TurnMatrixBy(float delta, QTransform* matrix, TAngleWrap wrap)
{
    // The stored angle becomes a whole number here, as both the step and the sum are rounded.
    int a = RoundToInt(FRotationAngle + std::nearbyint(delta));
    // One correction is enough for a step of less than a full turn: 350 plus 20 gives 370 and then
    // 10.
    if (wrap == TAngleWrap::OneTurn) {
        if (a < 0)
            a += 360;
        else if (a >= 360)
            a -= 360;
    } else {
        // The remainder keeps the sign of the dividend in C++, so -370 gives -10 and needs the
        // added 360 to become 350.
        a %= 360;
        if (a < 0)
            a += 360;
    }
    FRotationAngle = static_cast<float>(a);
    if (matrix && delta != 0) {
        // Calls on a QTransform take effect on a point in reverse order: it is moved by minus the
        // centre, turned, then moved back, so the centre stays where it is.
        matrix->translate(FRotCenter.X, FRotCenter.Y);
        matrix->rotate(delta);
        matrix->translate(-FRotCenter.X, -FRotCenter.Y);
    }
}

void TOV_Object::TurnTo(int a)
{
    if (a < 0)
        a += 360;
    if (a > 359)
        a %= 360;
    // The target is reached as a step from the present rounded angle: from 350 to 10 the step is
    // -340. Going through RotateRelative lets a subclass turn its own parts as well.
    RotateRelative(static_cast<float>(a - angle()));
    ApplyEditTransform();
}

QString TOV_Object::ReadEObjectTypeID() { return QStringLiteral("OV_OBJECT"); }

int TOV_Object::ReadSeatCount()
{
    int n = 0;
    for (TOV_Object* c : FChildren)
        n += c->SeatCount();
    return n;
}

TOV_Seat* TOV_Object::GetNthSeat(int n)
{
    // A seat is its own only seat: without this the walk would reach the
    // seats and find nothing below them.
    if (FObjType == ovChair)
        return n == 0 ? dynamic_cast<TOV_Seat*>(this) : nullptr;
    if (FChildren.isEmpty())
        return nullptr;
    for (TOV_Object* c : FChildren) {
        // Counts n down past each child's seats. With children of 4 and 6 seats, n = 5 is not
        // below 4, becomes 1, and is then seat 1 of the second child. An n past the last seat
        // falls out of the loop to nullptr.
        const int sc = c->SeatCount();
        if (n < sc)
            return c->GetNthSeat(n);
        n -= sc;
    }
    return nullptr;
}

QString TOV_Object::ReadETableID() { return {}; }

QString TOV_Object::ReadETableSortID()
{
    if (!FMetaData)
        return ETableID();
    // The table ID is also the default for a set that lacks the field, so both ways of having no
    // sort name give the same result.
    return FMetaData->GetField(QStringLiteral("TABLESORTNAME"), ETableID());
}

int TOV_Object::ReadRotAngle() { return RoundToInt(FRotationAngle); }

QString TOV_Object::ReadEDisplayName() { return FName; }

void TOV_Object::AddChild(TOV_Object* child)
{
    // The child goes to the end of the list and is thus drawn last. It is not taken out of a
    // former parent's list, so it must have left that parent first (DetachChild), or two parents
    // would own it.
    FChildren.append(child);
    child->FParent = this;
    TreeChange();
}

// Both counters are added to and not reset, so the caller sets them to 0 before the outermost
// call.
void TOV_Object::CalcSeatCount(int& totalcount, int& occupied)
{
    for (TOV_Object* c : FChildren)
        c->CalcSeatCount(totalcount, occupied);
}

int TOV_Object::GetSeats(QList<TOV_Seat*>& seatlist)
{
    int n = 0;
    for (TOV_Object* c : FChildren)
        n += c->GetSeats(seatlist);
    return n;
}

void TOV_Object::RenumSeats(int& sc)
{
    for (TOV_Object* c : FChildren)
        if (c->SeatCount() > 0) {
            // Each child that has seats starts a count of its own, so numbers restart per table
            // and do not run on through the room.
            int own = 0;
            c->RenumSeats(own);
        }
    sc = 0;
}

void TOV_Object::DrawGPObject(QPainter& g, int x, int y, TViewOptions, TViewmode, TDrawState, const TXYWH*)
{
    if (FImage.isNull())
        return;
    // x and y are the object's own position, as every caller passes it (the
    // room root the room coordinates, a group the member's left and top):
    // adding left and top again would draw the object twice as far out.
    g.drawImage(QRectF(x, y, FRect.width, FRect.height), FImage);
}

void TOV_Object::DrawInfoLabels(QPainter& g, int x, int y)
{
    g.save();
    if (!FLabels.isEmpty()) {
        // Labels are placed from the object's centre in room coordinates, so the painter has to be
        // in room coordinates here. x and y are merely handed on to the children.
        const TPointF c = GetCenterPt();
        const int cx = RoundToInt(c.X);
        const int cy = RoundToInt(c.Y);
        for (TInfoLabelBase* lbl : FLabels)
            lbl->DrawGPObject(g, cx, cy, TViewOptions{}, vmGuestMode, dsScreenRender, nullptr);
    }
    for (TOV_Object* c : FChildren)
        c->DrawInfoLabels(g, x, y);
    g.restore();
}

void TOV_Object::DrawSelAndInfoOverlay(QPainter&, int, int, TViewOptions, TDrawState, const TXYWH*, float) {}

void TOV_Object::GetObjectRect(TXYWH& r)
{
    r = FRect;
    if (FParent) {
        // Only the offsets of the ancestors are added, no rotation; GetObjectWorldRect is the one
        // that takes angles into account.
        const TPoint p = FParent->GetTopLeft();
        r.x = CheckedAdd(r.x, p.x);
        r.y = CheckedAdd(r.y, p.y);
    }
    NormalizeRect(r);
}

void TOV_Object::GetObjectWorldRect(TXYWH& r)
{
    QTransform t;
    GetTransform(t);
    // All four corners go through the transform, because after a turn any of them can be the
    // outermost one.
    const QPolygonF corners = t.map(QPolygonF(QList<QPointF>{
        QPointF(0, 0), QPointF(FRect.width, 0), QPointF(FRect.width, FRect.height), QPointF(0, FRect.height)}));
    double minx = corners[0].x(), maxx = minx, miny = corners[0].y(), maxy = miny;
    for (const QPointF& p : corners) {
        minx = std::min(minx, p.x());
        maxx = std::max(maxx, p.x());
        miny = std::min(miny, p.y());
        maxy = std::max(maxy, p.y());
    }
    // Rounded outward so that the rectangle covers the whole object: edges at 10.2 and 20.7 become
    // 10 and 21.
    r = FromEdges(TRect{TruncToInt(std::floor(minx)), TruncToInt(std::floor(miny)), TruncToInt(std::ceil(maxx)),
                        TruncToInt(std::ceil(maxy))});
}

void TOV_Object::GetHintPos(TPoint& p) { p = TPoint{RoundToInt(FWorldPoint.X), RoundToInt(FWorldPoint.Y)}; }

QString TOV_Object::GetHintText()
{
    if (FHint.isEmpty())
        return {};
    // The hint of a user object is the text itself. For the others it is a key into OBJECT_HINTS,
    // shown as it stands when there is no entry, and the two characters \n in the text become a
    // line break.
    if (FUserObject)
        return FHint;
    return LocalizedText(QStringLiteral("OBJECT_HINTS"), FHint, FHint)
        .replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

void TOV_Object::AddLabel(TInfoLabelBase* lbl)
{
    if (!lbl)
        return;
    FLabels.append(lbl);
    lbl->SetELinkedObject(this);
}

void TOV_Object::RemoveLabel(TInfoLabelBase* lbl)
{
    // The label is only unlinked, not freed; whoever removes it has to delete it, as freeObject in
    // roomedit.cpp does.
    FLabels.removeOne(lbl);
    if (lbl)
        lbl->SetELinkedObject(nullptr);
}

void TOV_Object::UpdatePath() {}

void TOV_Object::GetTransform(QTransform& transform)
{
    // Ancestors come first, so this object's offset and angle apply inside its parent's frame: a
    // child at (10, 5) in an unrotated parent at (100, 50) puts its corner at (110, 55). The
    // result is added to the matrix passed in, so room coordinates need an identity matrix at the
    // start.
    if (FParent)
        FParent->GetTransform(transform);
    transform.translate(FRect.x, FRect.y);
    if (FRotationAngle != 0) {
        const double cx = FRect.width / 2.0;
        const double cy = FRect.height / 2.0;
        transform.translate(cx, cy);
        transform.rotate(FRotationAngle);
        transform.translate(-cx, -cy);
    }
}

void TOV_Object::UpdateObject() {}

void TOV_Object::AdjustSize()
{
    if (FChildren.isEmpty())
        return;
    for (TOV_Object* c : FChildren) {
        c->AdjustSize();
        const int L = FRect.x;
        const int T = FRect.y;
        const int R = CheckedAdd(FRect.x, FRect.width);
        const int B = CheckedAdd(FRect.y, FRect.height);
        TXYWH cb;
        c->GetRotatedBounds(cb);
        const int cl = cb.x;
        const int ct = cb.y;
        const int cr = CheckedAdd(cb.x, cb.width);
        const int cbm = CheckedAdd(cb.y, cb.height);
        int nl = std::min(CheckedAdd(cl, L), L);
        int nt = std::min(CheckedAdd(ct, T), T);
        const int nr = std::max(cr, R);
        const int nb = std::max(cbm, B);
        if (nl < 0)
            nl = 0;
        if (nt < 0)
            nt = 0;
        FRect = TXYWH{nl, nt, CheckedSub(nr, nl), CheckedSub(nb, nt)};
    }
}

void TOV_Object::GetBounds(TXYWH& r)
{
    // The start values lie at the far ends of the int range, so the first rectangle replaces all
    // four.
    long long l = std::numeric_limits<int>::max();
    long long t = std::numeric_limits<int>::max();
    long long rr = static_cast<long long>(std::numeric_limits<int>::min()) + 1;
    long long b = static_cast<long long>(std::numeric_limits<int>::min()) + 1;
    auto widen = [&](long long el, long long et, long long er, long long eb) {
        l = std::min(l, el);
        t = std::min(t, et);
        rr = std::max(rr, er);
        b = std::max(b, eb);
    };
    if (!FChildren.isEmpty()) {
        // Once there are children, the object's own rectangle no longer counts; the bounds are the
        // union of theirs.
        for (TOV_Object* c : FChildren) {
            TXYWH cb;
            c->GetBounds(cb);
            widen(cb.x, cb.y, static_cast<long long>(cb.x) + cb.width, static_cast<long long>(cb.y) + cb.height);
        }
    } else {
        widen(FRect.x, FRect.y, static_cast<long long>(FRect.x) + FRect.width,
              static_cast<long long>(FRect.y) + FRect.height);
    }
    // Edges are kept as long long because left plus width can pass the int range: x 2000000000
    // with width 1000000000 has its right edge at 3000000000, yet the resulting width fits. Only a
    // width or height that does not fit throws.
    const long long w = rr - l;
    const long long h = b - t;
    if (w > std::numeric_limits<int>::max() || h > std::numeric_limits<int>::max() ||
        w < std::numeric_limits<int>::min() || h < std::numeric_limits<int>::min())
        throw EIntOverflow(QStringLiteral("Integer overflow"));
    r = TXYWH{static_cast<int>(l), static_cast<int>(t), static_cast<int>(w), static_cast<int>(h)};
}

void TOV_Object::MoveRelative(int x, int y)
{
    // A move stops at 0: from x 30 by -50 leads to 0, not -20. MoveAbsolute sets the position
    // without this limit.
    FRect.x = std::max(0, CheckedAdd(FRect.x, x));
    FRect.y = std::max(0, CheckedAdd(FRect.y, y));
}

void TOV_Object::MoveAbsolute(int x, int y)
{
    FRect.x = x;
    FRect.y = y;
}

double TOV_Object::CalculateScore() { return 0; }

float TOV_Object::CalcDistance(TOV_Object* obj)
{
    if (!obj)
        return 0;
    // Uses the stored centres, so CalcCenterPoints must have run since either object was moved.
    const float dx = FWorldPoint.X - obj->FWorldPoint.X;
    const float dy = FWorldPoint.Y - obj->FWorldPoint.Y;
    float d = std::sqrt(dx * dx + dy * dy);
    if (FParent != obj->FParent) {
        // For different parents the distance between these counts a thousandfold, so that objects
        // under one parent tend to rank nearer than those further apart in the tree. The recursion
        // climbs both sides together until the parents agree or one side has no parent left, which
        // gives the fixed 100000.
        if (FParent && obj->FParent)
            d = FParent->CalcDistance(obj->FParent) * 1000 + d;
        else
            d = 100000;
    }
    return d / RoomUnitsPerSeat;
}

QString TOV_Object::GetFieldValue(const QString& fieldname)
{
    if (fieldname.compare(QStringLiteral("TABLEID"), Qt::CaseInsensitive) == 0)
        return ETableID();
    if (fieldname.compare(QStringLiteral("DESCRIPTION"), Qt::CaseInsensitive) == 0)
        return FDescription;
    // Any other name is looked up in the metadata; an object without metadata answers with an
    // empty text.
    return MetaDataField(fieldname);
}

QString TOV_Object::EvalInfoField(const QString&) { return QStringLiteral("none"); }

// ---------------------------------------------------------------------------
// Copies

void TOV_Object::CopyCommonFields(const TOV_Object& src)
{
    // The rectangle is not among these fields: the copy gets it through its constructor, which
    // also works out the rotation centre.
    FUserObject = src.FUserObject;
    FLabel = src.FLabel;
    FName = src.FName;
    FDescription = src.FDescription;
    FCategory = src.FCategory;
    FRotationAngle = src.FRotationAngle;
}

void TOV_Object::CopyChildrenAndLabels(TOV_Object& src, TOV_Object* copy, bool bCopyGuests, bool bLabels)
{
    if (!src.FChildren.isEmpty()) {
        // Copies of children of a root may land in the source's own tree only
        // when copy lies inside it; iterate over a snapshot all the same.
        const QList<TOV_Object*> children = src.FChildren;
        // The base CreateCopy passes `copy` as the parent to the constructor, which appends the
        // new object, so the children keep their order and the returned pointers are not needed.
        for (TOV_Object* c : children)
            c->CreateCopy(copy, bCopyGuests);
    }
    if (bLabels && !src.FLabels.isEmpty()) {
        const QList<TInfoLabelBase*> labels = src.FLabels;
        for (TInfoLabelBase* l : labels)
            l->CreateCopy(copy, false);
    }
}

// Info labels are not copied on this path, unlike in CopyChildrenAndLabels.
void TOV_Object::CopyChildrenForTableEditor(TOV_Object& src, TOV_Object* copy)
{
    if (!src.FChildren.isEmpty()) {
        const QList<TOV_Object*> children = src.FChildren;
        for (TOV_Object* c : children)
            c->CreateTableEditorCopy(copy);
    }
}

TOV_Object* TOV_Object::CreateCopy(TOV_Object* aParent, bool bCopyGuests)
{
    auto* copy = new TOV_Object(FObjType, aParent, FRect);
    copy->CopyCommonFields(*this);
    CopyChildrenAndLabels(*this, copy, bCopyGuests, true);
    return copy;
}

TOV_Object* TOV_Object::CreateTableEditorCopy(TOV_Object* aParent)
{
    auto* copy = new TOV_Object(FObjType, aParent, FRect);
    copy->CopyCommonFields(*this);
    CopyChildrenForTableEditor(*this, copy);
    return copy;
}

// ---------------------------------------------------------------------------
// Tree and drawing order

void TOV_Object::InsertChild(int index, TOV_Object* child)
{
    // Any index that names no present child appends: in a list of three, both 3 and -1 put the
    // child last.
    if (index >= 0 && index < FChildren.size())
        FChildren.insert(index, child);
    else
        FChildren.append(child);
    child->FParent = this;
    TreeChange();
}

void TOV_Object::RemoveChild(TOV_Object* child)
{
    FChildren.removeOne(child);
    // The tables are renumbered without the child, which is already out of the list. It is not
    // freed, so it belongs to the caller from here on.
    TreeChange();
    if (child)
        child->FParent = nullptr;
}

void TOV_Object::DetachChild(TOV_Object* parent, TOV_Object* child)
{
    // No TreeChange follows, so numbers and notices stay as they were until the caller runs it on
    // the tree.
    if (parent && !parent->FChildren.isEmpty())
        parent->FChildren.removeOne(child);
    if (child)
        child->FParent = nullptr;
}

TOV_Object* TOV_Object::ChildAt(int index) const { return FChildren.value(index); }

TOV_Object* TOV_Object::GetFirstChild() const { return FChildren.value(0); }

TOV_Object* TOV_Object::GetLastChild() const { return FChildren.isEmpty() ? nullptr : FChildren.last(); }

int TOV_Object::IndexOfChild(const TOV_Object* obj) const
{
    return static_cast<int>(FChildren.indexOf(const_cast<TOV_Object*>(obj)));
}

TOV_Object* TOV_Object::GetNextChild(TOV_Object* obj) const
{
    const int i = IndexOfChild(obj);
    // An object not in the list, nullptr included, leads to the first child, so a loop can start
    // from nullptr. After the last child, ChildAt returns nullptr and ends it.
    if (i < 0)
        return GetFirstChild();
    return ChildAt(i + 1);
}

TOV_Object* TOV_Object::GetPreviousChild(TOV_Object* obj) const
{
    const int i = IndexOfChild(obj);
    if (i < 0)
        return nullptr;
    return ChildAt(i - 1);
}

void TOV_Object::exchangeWithSibling(int otherIndex)
{
    const int me = FParent->IndexOfChild(this);
    if (me < 0 || otherIndex < 0 || otherIndex >= FParent->ChildCount() || otherIndex == me)
        return;
    // The two change places and nothing in between shifts: with A, B, C, bringing A to the front
    // gives C, B, A. FParent must be set, which the four callers check.
    FParent->FChildren.swapItemsAt(me, otherIndex);
}

void TOV_Object::BringToFront()
{
    if (FParent)
        exchangeWithSibling(FParent->ChildCount() - 1);
}

void TOV_Object::SendToBack()
{
    if (FParent)
        exchangeWithSibling(0);
}

void TOV_Object::BringOneFront()
{
    // For the last child the index equals the child count, which exchangeWithSibling turns down,
    // so nothing changes.
    if (FParent)
        exchangeWithSibling(FParent->IndexOfChild(this) + 1);
}

void TOV_Object::SendOneBack()
{
    if (FParent) {
        const int i = FParent->IndexOfChild(this);
        if (i > 0)
            exchangeWithSibling(i - 1);
    }
}

TOV_Object* TOV_Object::GetTopGroup()
{
    TOV_Object* o = this;
    // Follows parents only, not the link of an info label as RoomRootOf does. An object without a
    // parent is its own top, so the result is not nullptr.
    while (o->FParent)
        o = o->FParent;
    return o;
}

TOV_Group* TOV_Object::GetParentGroup() { return dynamic_cast<TOV_Group*>(GetTopGroup()); }

void TOV_Object::GetParentList(QList<TOV_Object*>& parlist)
{
    QList<TOV_Object*> up;
    // Prepending puts the root first and the direct parent last; the object itself is not in the
    // list.
    for (TOV_Object* o = FParent; o; o = o->FParent)
        up.prepend(o);
    parlist.append(up);
}

TOV_Object* TOV_Object::FindOutermostTable(TOV_Object* obj)
{
    if (!obj)
        return nullptr;
    TOV_Object* result = obj;
    // The climb goes on to the root after a hit, so the last table found is the outermost. Without
    // one, `obj` itself comes back, be it a table or not.
    for (TOV_Object* o = obj->FParent; o; o = o->FParent)
        if (o->IsTable())
            result = o;
    return result;
}

void TOV_Object::TreeChange()
{
    // Objects outside a room or design have no numbers and no notifier, so nothing happens for
    // them.
    auto* root = dynamic_cast<TOV_Group*>(GetTopGroup());
    if (!root)
        return;
    int c = 0;
    // Numbers are set first, then the root's own hook runs, so that whoever hears treeChanged
    // already reads the new table numbers.
    root->RenumTables(c);
    root->NotifyTreeChanged();
    root->Notifier()->AnnounceTreeChange();
    // The seat lists of the room's own event (a room of none, in the table
    // designer or the library, has none); none while that event is read.
    AnnounceSeatListChanged(GuestNoticesOf(root->OwnerEvent()));
}

// ---------------------------------------------------------------------------
// Geometry

TPoint TOV_Object::GetTopLeft() const
{
    TPoint p{FRect.x, FRect.y};
    for (const TOV_Object* o = FParent; o; o = o->FParent) {
        p.x = CheckedAdd(p.x, o->FRect.x);
        p.y = CheckedAdd(p.y, o->FRect.y);
    }
    return p;
}

TPointF TOV_Object::GetCenterPt()
{
    QTransform t;
    GetTransform(t);
    const QPointF c = t.map(QPointF(FRect.width / 2.0, FRect.height / 2.0));
    return TPointF{static_cast<float>(c.x()), static_cast<float>(c.y())};
}

void TOV_Object::CalcCenterPoints()
{
    for (TOV_Object* c : FChildren)
        c->CalcCenterPoints();
    // Each centre is worked out from the rectangles and angles up to the root, not from the
    // parent's stored centre, so it does not matter that children come first.
    FWorldPoint = GetCenterPt();
}

void TOV_Object::FitSize()
{
    // AdjustSize widens the rectangle from its present edges, so without this reset the object
    // could not get smaller.
    FRect.width = 0;
    FRect.height = 0;
    AdjustSize();
    CalcCenterPoints();
}

bool TOV_Object::IsClipped(const TXYWH* cliprect)
{
    if (!cliprect)
        return false;
    // The test below uses the unrotated rectangle, which does not cover an object at a slant, so
    // such an object is drawn in any case.
    if (angle() % 90 != 0)
        return false;
    TXYWH r;
    GetObjectRect(r);
    TXYWH dummy;
    return !IntersectRectXYWH(dummy, r, *cliprect);
}

double TOV_Object::GetObjectThumbnailSize(int width, int height, int& usedheight)
{
    double scale = 1;
    // The tighter side decides: 400 by 200 in a space of 100 by 100 gives min(0.5, 0.25) = 0.25
    // and a used height of 50. An object without width or height keeps scale 1, which avoids
    // dividing by zero, and small objects are not enlarged.
    if (FRect.width != 0 && FRect.height != 0)
        scale = std::min(static_cast<double>(height) / FRect.height, static_cast<double>(width) / FRect.width);
    if (scale > 1)
        scale = 1;
    usedheight = RoundToInt(FRect.height * scale);
    return scale;
}

void TOV_Object::DrawObjectThumbnail(QPainter& canvas, int width, int height, int& usedheight)
{
    const double scale = GetObjectThumbnailSize(width, height, usedheight);
    canvas.save();
    canvas.scale(scale, scale);
    // Drawn at (0, 0) and not at the object's own position, so the thumbnail starts at the
    // painter's origin.
    DrawGPObject(canvas, 0, 0, TViewOptions{}, vmGuestMode, dsThumbnailRender, nullptr);
    canvas.restore();
}

void TOV_Object::DrawObjectSegmentThumbnail(QPainter& canvas, int width, int height, int& usedheight)
{
    const double scale = GetObjectThumbnailSize(width, height, usedheight);
    canvas.save();
    canvas.scale(scale, scale);
    // The inner save and restore keep whatever DrawGPObject changes on the painter away from the
    // frame, while the scale stays in force for it.
    canvas.save();
    DrawGPObject(canvas, 0, 0, TViewOptions{}, vmGuestMode, dsThumbnailRender, nullptr);
    canvas.restore();
    QPen pen(QColor(255, 0, 0, 255));
    pen.setWidthF(1);
    pen.setStyle(Qt::DotLine);
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(QRectF(0, 0, FRect.width * 1.0, FRect.height * 1.0));
    canvas.restore();
}

// ---------------------------------------------------------------------------
// Seats, tables and fields

int TOV_Object::GetTables(QList<TOV_Object*>& tablelist)
{
    // The walk stops at a table, so tables inside a table group are not listed one by one;
    // collectTables in roomnotifier.cpp does go on below.
    if (IsTable()) {
        tablelist.append(this);
        return 1;
    }
    int n = 0;
    for (TOV_Object* c : FChildren)
        n += c->GetTables(tablelist);
    return n;
}

TOV_Object* TOV_Object::GetSegmentObjectAt(const TXYWH& rc, std::uint32_t segtypes)
{
    if (FChildren.isEmpty())
        return nullptr;
    for (TOV_Object* c : FChildren) {
        if (c->FObjType != ovSegment)
            continue;
        auto* seg = dynamic_cast<ISegmentObject*>(c);
        if (!seg)
            continue;
        const unsigned st = seg->SegmentType();
        // segtypes holds one bit per segment type: 5 (binary 101) accepts types 0 and 2. Types
        // from 32 on are turned down first, because shifting a 32-bit value that far is undefined.
        if (st >= 32 || (segtypes & (1u << st)) == 0)
            continue;
        const TXYWH& r = c->FRect;
        // The child must lie wholly inside rc, shared edges included; the sums are long long so
        // that they cannot overflow. The first match in list order wins.
        if (r.x >= rc.x && r.y >= rc.y &&
            static_cast<long long>(r.x) + r.width <= static_cast<long long>(rc.x) + rc.width &&
            static_cast<long long>(r.y) + r.height <= static_cast<long long>(rc.y) + rc.height)
            return c;
    }
    return nullptr;
}

int TOV_Object::RemoveSeatRole(int roleid, bool bCountOnly)
{
    QList<TOV_Seat*> seats;
    GetSeats(seats);
    int n = 0;
    for (TOV_Seat* s : seats)
        if (s->ESeatRole() == roleid) {
            ++n;
            // With bCountOnly the seats stay as they are, so a caller can learn how many would
            // lose the role; otherwise the role becomes -1.
            if (!bCountOnly)
                s->SetESeatRole(-1);
        }
    return n;
}

QString TOV_Object::MetaDataField(const QString& name) const
{
    if (!FMetaData)
        return {};
    return FMetaData->GetField(name);
}

// ---------------------------------------------------------------------------
// Info labels

TInfoLabelBase* TOV_Object::AddObjectLabel()
{
    const TInfoLabelFactory& factory = EventServices().labelFactory;
    // The label class is reached through a factory in EventServices; while none is set, no label
    // is made and the caller gets nullptr.
    if (!factory)
        return nullptr;
    TFontStyles style;
    return factory(FRect.width, 0, QStringLiteral("Info-Label"), QStringLiteral("Tahoma"), this, 10, style,
                   qRgba(255, 0, 0, 255), taLeftJustify);
}

void TOV_Object::ResetInfoLabels()
{
    for (TOV_Object* o : GetTreeObjects(TObjectTypes{ovLabel}))
        if (auto* l = dynamic_cast<TInfoLabelBase*>(o))
            l->ResetCache();
}

void TOV_Object::collectLabelsDepthFirst(QList<TInfoLabelBase*>& out)
{
    // An object's own labels come before those of its children, and `out` is added to, not
    // cleared.
    out.append(FLabels);
    for (TOV_Object* c : FChildren)
        c->collectLabelsDepthFirst(out);
}
