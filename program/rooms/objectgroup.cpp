// Object groups and the common group base: drawing inside the group's
// rotated frame, table numbering and counting, grouping and ungrouping.

#include "rooms/objectgroup.h"

#include "foundation/dataset.h"
#include "foundation/ovuil.h"
#include "foundation/txtutils.h"
#include "rooms/guest.h"
#include "rooms/roomxml.h"
#include "rooms/seat.h"
#include "rooms/table.h"
#include "rooms/userobjects.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <limits>

void TOV_ObjectList::WriteXML(QIODevice& textfile)
{
    for (TOV_Object* o : *this)
        o->WriteXML(textfile);
}

// ---------------------------------------------------------------------------
// TOV_GroupBase

TOV_GroupBase::TOV_GroupBase(TObjectType objtyp, TOV_Object* aParent, const TXYWH& ARect)
    : TOV_Object(objtyp, aParent, ARect)
{
}

QString TOV_GroupBase::ReadEObjectTypeID() { return QStringLiteral("OV_GROUP"); }

// Children are drawn with the painter moved to the group's corner and turned about its middle.
// Their left and top are therefore relative to the group's unturned rectangle, and GetObjectAt and
// Ungroup must build the same transform.
void TOV_GroupBase::DrawGPObject(QPainter& g, int x, int y, TViewOptions viewoptions, TViewmode viewmode,
                                 TDrawState drawstate, const TXYWH* cliprect)
{
    g.setCompositionMode(QPainter::CompositionMode_SourceOver);
    g.save();
    g.translate(x, y);
    const double cx = FRect.width / 2.0, cy = FRect.height / 2.0;
    g.translate(cx, cy);
    g.rotate(FRotationAngle);
    g.translate(-cx, -cy);
    if (Selected())
        DrawSelectionFillRect(g, QRectF(0, 0, FRect.width, FRect.height), qRgba(255, 0, 0, 32), drawstate);
    for (TOV_Object* c : FChildren)
        if (!c->IsClipped(cliprect))
            c->DrawGPObject(g, c->ELeft(), c->ETop(), viewoptions, viewmode, drawstate, cliprect);
    // Drawn after the children so that it lies on top of them, and before the restore so that it
    // turns with the group.
    if (Selected() && (drawstate == dsScreenRender || drawstate == dsAbstractRender))
        DrawSelectionFrame(g);
    g.restore();
}

// A group that is itself a table returns at once, because its parent numbers it as one. Labelled
// tables use up no number: with c = 3 and the children unlabelled, labelled, unlabelled, the first
// gets 3, the last 4, and c leaves as 5. Plain groups inside go on with the same counter.
void TOV_GroupBase::RenumTables(int& c)
{
    if (FChildren.isEmpty() || IsTable())
        return;
    for (TOV_Object* child : FChildren) {
        if (child->IsTable()) {
            if (child->ELabel().isEmpty()) {
                child->SetTableIdx(c);
                ++c;
            }
        } else if (child->EObjType() == ovObjGroup) {
            if (auto* grp = dynamic_cast<TOV_GroupBase*>(child))
                grp->RenumTables(c);
        }
    }
}

// Labelled tables count here too, so the result can be higher than the numbers RenumTables hands
// out.
int TOV_GroupBase::TableCount()
{
    int n = 0;
    for (TOV_Object* c : FChildren) {
        if (c->IsTable())
            ++n; // a table, or an object group that is a table
        else if (c->EObjType() == ovObjGroup)
            if (auto* grp = dynamic_cast<TOV_GroupBase*>(c))
                n += grp->TableCount();
    }
    return n;
}

// Walks the children in the same order as TableCount and takes off what it passes. With a table, a
// plain group of two tables and another table, index 2 drops to 1 at the first table, is below the
// group's count of 2, and so gives the group's second table. Index 3 drops to 2, then to 0 behind
// the group, and gives the last one.
TOV_Object* TOV_GroupBase::GetTableAt(int index)
{
    if (FChildren.isEmpty() || index < 0)
        return nullptr;
    for (TOV_Object* c : FChildren) {
        if (c->IsTable()) {
            if (index == 0)
                return c;
            --index;
        } else if (c->EObjType() == ovObjGroup) {
            if (auto* grp = dynamic_cast<TOV_GroupBase*>(c)) {
                const int tc = grp->TableCount();
                if (index < tc)
                    return grp->GetTableAt(index);
                index -= tc;
            }
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// TOV_ObjectGroup

TOV_ObjectGroup::TOV_ObjectGroup(TOV_Object* aParent, const TXYWH& ARect) : TOV_GroupBase(ovObjGroup, aParent, ARect) {}

TOV_ObjectGroup* TOV_ObjectGroup::CreateFromList(const QList<TOV_Object*>& objlist, TOV_Object* aParent,
                                                 bool bCopyGuests)
{
    auto* grp = new TOV_ObjectGroup(aParent, TXYWH{});
    long long minl = std::numeric_limits<int>::max(), mint = std::numeric_limits<int>::max();
    // The limits start reversed so that the first object replaces them. Right and bottom edges are
    // added in 64 bits, as x + width may exceed an int.
    long long maxr = std::numeric_limits<int>::min(), maxb = std::numeric_limits<int>::min();
    for (TOV_Object* o : objlist) {
        TXYWH b;
        o->GetRotatedBounds(b);
        minl = std::min<long long>(minl, b.x);
        mint = std::min<long long>(mint, b.y);
        maxr = std::max<long long>(maxr, static_cast<long long>(b.x) + b.width);
        maxb = std::max<long long>(maxb, static_cast<long long>(b.y) + b.height);
    }
    // Without objects the limits still hold their start values, so the group keeps its empty
    // rectangle.
    if (objlist.isEmpty())
        return grp;
    const int l = static_cast<int>(minl), t = static_cast<int>(mint);
    // Turns the members' positions into group coordinates before copying. Two unturned objects at
    // left 100 (width 50) and 200 (width 80) give l = 100 and a right edge of 280: the group is
    // 180 wide and its members stand at 0 and 100.
    for (TOV_Object* o : objlist) {
        // MoveAbsolute, not MoveRelative: the members may lie left of or
        // above the group's corner only through rounding, and must not be
        // clamped at 0 there.
        o->MoveAbsolute(CheckedSub(o->ELeft(), l), CheckedSub(o->ETop(), t));
        o->CreateCopy(grp, bCopyGuests);
    }
    grp->FRect = TXYWH{l, t, CheckedSub(static_cast<int>(maxr), l), CheckedSub(static_cast<int>(maxb), t)};
    // The centre is relative to the group's own corner, so it depends on the size alone and must
    // be set after FRect.
    grp->FRotCenter = TPointF{static_cast<float>(grp->FRect.width / 2.0), static_cast<float>(grp->FRect.height / 2.0)};
    return grp;
}

TOV_ObjectGroup* TOV_ObjectGroup::CreateFromXML(TOV_Object* aParent, const TXmlAttribs& xmlattribs)
{
    auto* grp = new TOV_ObjectGroup(aParent, TXYWH{});
    grp->FTableGroup = xmlattribs.BoolValue(QStringLiteral("table"));
    grp->FHint = UnescapeText(xmlattribs.Value(QStringLiteral("hint")));
    grp->FRect = TXYWH{xmlattribs.IntValue(QStringLiteral("left")), xmlattribs.IntValue(QStringLiteral("top")),
                       xmlattribs.IntValue(QStringLiteral("width")), xmlattribs.IntValue(QStringLiteral("height"))};
    grp->FRotCenter = TPointF{static_cast<float>(grp->FRect.width / 2.0), static_cast<float>(grp->FRect.height / 2.0)};
    grp->FRotationAngle = static_cast<float>(xmlattribs.IntValue(QStringLiteral("angle")));
    // The common writer puts these out; keep them on the way back in.
    grp->FLabel = xmlattribs.Value(QStringLiteral("label"));
    grp->FName = xmlattribs.Value(QStringLiteral("name"));
    grp->FDescription = xmlattribs.Value(QStringLiteral("description"));
    grp->FCategory = xmlattribs.Value(QStringLiteral("category"));
    return grp;
}

QString TOV_ObjectGroup::AutoName()
{
    // FTableIdx counts from 0, the shown number from 1.
    return LocalizedTextFmt(QStringLiteral("UI_LABELS"), QStringLiteral("AUTO_TABLE_NAME"), QStringLiteral("Table %d"),
                            {CheckedAdd(FTableIdx, 1)});
}

QString TOV_ObjectGroup::ReadEObjectTypeID() { return QStringLiteral("OV_OBJECT_GROUP"); }

TOV_Object* TOV_ObjectGroup::CreateCopy(TOV_Object* aParent, bool bCopyGuests)
{
    auto* copy = new TOV_ObjectGroup(aParent, FRect);
    copy->CopyCommonFields(*this);
    // A copy of a table group stays one: the flag and the metadata go along.
    copy->FTableGroup = FTableGroup;
    // The copy gets a metadata block of its own, filled from this one, and none when the group has
    // none.
    if (FMetaData) {
        copy->EnsureMetaData()->Assign(FMetaData.get());
    }
    CopyChildrenAndLabels(*this, copy, bCopyGuests, true);
    return copy;
}

TOV_Object* TOV_ObjectGroup::CreateTableEditorCopy(TOV_Object* aParent)
{
    auto* copy = new TOV_ObjectGroup(aParent, FRect);
    copy->CopyCommonFields(*this);
    copy->FTableGroup = FTableGroup;
    if (FMetaData)
        copy->EnsureMetaData()->Assign(FMetaData.get());
    CopyChildrenForTableEditor(*this, copy);
    return copy;
}

// Builds the transform that DrawGPObject uses and tests the point against the turned rectangle
// first. A point outside it ends the search before any child is asked.
TOV_Object* TOV_ObjectGroup::GetObjectAt(const TPoint& pt, const QTransform& g, QTransform& gt, bool bSelected,
                                         bool bSearchInGroups, int& hitarea)
{
    QTransform t = g;
    t.translate(FRect.x, FRect.y);
    const double cx = FRect.width / 2.0, cy = FRect.height / 2.0;
    t.translate(cx, cy);
    t.rotate(RotAngle());
    t.translate(-cx, -cy);
    gt = t;
    const QPointF p(pt.x, pt.y);
    QPainterPath path;
    path.addRect(QRectF(0, 0, FRect.width, FRect.height));
    if (!gt.map(path).contains(p))
        return nullptr;

    TOV_Object* candidate = nullptr;
    if (bSearchInGroups && !FChildren.isEmpty()) {
        // Goes from the last child, drawn on top, to the first. A hit on something other than a
        // chair does not end the loop, so a chair further down still wins over a table above it.
        for (qsizetype i = FChildren.size() - 1; i >= 0; --i) {
            QTransform childGt = gt;
            TOV_Object* o = FChildren.at(i)->GetObjectAt(pt, gt, childGt, bSelected, bSearchInGroups, hitarea);
            if (!o)
                continue;
            candidate = o;
            if (o->EObjType() == ovChair)
                break;
        }
    }
    if (candidate)
        return candidate;
    // Comes after the search of the children, so an unselected group can still hand out a member
    // when only selected objects are wanted.
    if (bSelected && !Selected())
        return nullptr;
    if (Selected()) {
        hitarea = htNone;
        const QPointF corners[4] = {QPointF(0, 0), QPointF(FRect.width, 0), QPointF(FRect.width, FRect.height),
                                    QPointF(0, FRect.height)};
        // The corners run clockwise from the top left, and htLT + i relies on the hit constants
        // having that same order. Each handle reaches 10 units either way from the mapped corner:
        // for one at x = 100, from 90 up to but not including 110.
        for (int i = 0; i < 4; ++i) {
            const QPointF c = gt.map(corners[i]);
            if (p.x() >= c.x() - 10 && p.x() < c.x() + 10 && p.y() >= c.y() - 10 && p.y() < c.y() + 10) {
                hitarea = htLT + i;
                break;
            }
        }
    }
    return this;
}

void TOV_ObjectGroup::WriteXMLAttributes(QIODevice& textfile)
{
    TOV_Object::WriteXMLAttributes(textfile);
    QByteArray a;
    if (FRotationAngle != 0)
        a += XmlAttrInt("angle", angle());
    if (FTableGroup)
        a += XmlAttrInt("table", 1);
    WriteXmlBytes(textfile, a);
}

// In a table group n runs on from one table to the next, so the whole group has a single seat
// sequence. In a plain group it is reset before each table, and sc returns with the count reached
// after the last child.
void TOV_ObjectGroup::RenumSeats(int& sc)
{
    int n = sc;
    for (TOV_Object* c : FChildren) {
        // Each table of a plain group counts its seats from 1; loose
        // seats (the segments of a table design) go on counting.
        if (!FTableGroup && (c->EObjType() == ovTable || c->IsTable()))
            n = 0;
        if (c->SeatCount() > 0)
            c->RenumSeats(n);
    }
    sc = n;
}

// Worked out from the present children, not from the flag alone. When a flagged group is down to
// one table it stops being a table, and TableCount and RenumTables then look inside it again.
bool TOV_ObjectGroup::IsTable() { return FTableGroup && TableCount() > 1 && SeatCount() > 0; }

// Only tables and table groups directly among the children add to the sum.
int TOV_ObjectGroup::OccupiedSeatCount()
{
    int n = 0;
    for (TOV_Object* c : FChildren) {
        if (!c->IsTable())
            continue;
        if (auto* t = dynamic_cast<TOV_Table*>(c))
            n += t->OccupiedSeatCount();
        else if (auto* g = dynamic_cast<TOV_ObjectGroup*>(c))
            n += g->OccupiedSeatCount();
    }
    return n;
}

bool TOV_ObjectGroup::HasGuests() { return OccupiedSeatCount() > 0; }

QString TOV_ObjectGroup::ReadETableID()
{
    // A table group inside another one takes the ID of the outermost. Comparing with this keeps
    // the outermost group from calling itself without end.
    TOV_Object* outer = FindOutermostTable(this);
    if (outer && outer != this)
        return outer->ETableID();
    if (!FLabel.isEmpty())
        return FLabel;
    return AutoName();
}

// The mean of the children that have a score: 4, 0 and 2 give 6 / 2 = 3. With no score at all the
// result is 0, which avoids dividing by zero.
double TOV_ObjectGroup::CalculateScore()
{
    double sum = 0;
    int n = 0;
    for (TOV_Object* c : FChildren) {
        const double s = c->CalculateScore();
        sum += s;
        if (s != 0)
            ++n;
    }
    return n == 0 ? 0 : sum / n;
}

void TOV_ObjectGroup::Ungroup()
{
    TOV_Object* parent = FParent;
    // Looked up before detaching, since the group has no index afterwards. The members go in from
    // this place on, which keeps their order among the parent's other children.
    const int place = parent ? parent->IndexOfChild(this) : -1;
    DetachChild(parent, this);
    QTransform m;
    m.translate(FRect.x, FRect.y);
    const double cx = FRect.width / 2.0, cy = FRect.height / 2.0;
    m.translate(cx, cy);
    m.rotate(FRotationAngle);
    m.translate(-cx, -cy);

    // A copy of the list, because detaching the members changes FChildren during the loop.
    const QList<TOV_Object*> members = FChildren;
    for (int i = 0; i < members.size(); ++i) {
        TOV_Object* mem = members[i];
        DetachChild(this, mem);
        const TXYWH r = mem->ERect();
        // The member's centre is mapped, its unturned rectangle is laid around the new centre, and
        // the group's angle is added to its own. In a group at 100, 100 of size 200 x 100 turned
        // by 90 degrees, a member at 0, 0 of size 40 x 20 has its centre 20, 10 mapped to 240, 70,
        // so its corner becomes 220, 60.
        const QPointF c = m.map(QPointF(r.x + r.width / 2.0, r.y + r.height / 2.0));
        mem->SetETopLeft(TPoint{RoundToInt(c.x() - r.width / 2.0), RoundToInt(c.y() - r.height / 2.0)});
        mem->RotateRelative(FRotationAngle);
        mem->ApplyEditTransform();
        if (parent)
            parent->InsertChild(place < 0 ? -1 : place + i, mem);
    }
}

bool SeatGuestBySeatChoice(const QList<TOV_Seat*>& seats, TOV_Guest* guest)
{
    if (!guest)
        return false;
    bool placed = false;
    for (TOV_Seat* s : seats) {
        // A seat with a negative role is passed over in this round only; the second round may
        // still take it.
        if (s->EGuest() || s->ESeatRole() < 0)
            continue;
        if (s->ESeatRole() == guest->ERole()) {
            s->SetGuest(guest);
            placed = true;
            break;
        }
    }
    if (!placed)
        for (TOV_Seat* s : seats) {
            if (s->EGuest() == guest)
                break;
            if (!s->EGuest()) {
                s->SetGuest(guest);
                break;
            }
        }
    // Asks the guest rather than the flag, since the second round does not set it.
    return guest->Seat() && seats.contains(guest->Seat());
}

// Gathers the seats of all member tables in seat number order, leaving out numbers that give no
// seat, so the list holds no nullptr.
bool TOV_ObjectGroup::SetGuest(TOV_Guest* guest)
{
    QList<TOV_Seat*> seats;
    const int n = SeatCount();
    for (int i = 0; i < n; ++i)
        if (TOV_Seat* s = GetNthSeat(i))
            seats.append(s);
    return SeatGuestBySeatChoice(seats, guest);
}
