// The room root's changes of its object tree: removing, grouping,
// ungrouping, pasting and taking objects over from another room. Every
// object that goes is announced through the root's notifier first.

#include "rooms/guest.h"
#include "rooms/roomgroup.h"
#include "rooms/roomnotifier.h"
#include "rooms/seat.h"

#include <algorithm>

namespace {

// Frees an announced object: an info label leaves its object's labels, any
// other object its parent (whose tree-change step then runs).
void freeObject(TOV_Object* obj)
{
    if (obj->EObjType() == ovLabel && !obj->EParent())
        if (auto* label = dynamic_cast<TInfoLabelBase*>(obj))
            if (TOV_Object* owner = label->ELinkedObject()) {
                owner->RemoveLabel(label);
                delete label;
                return;
            }
    TOV_Object* parent = obj->EParent();
    delete obj;
    if (parent)
        parent->TreeChange();
}

void unseatGuestsOf(TOV_Object* obj)
{
    QList<TOV_Seat*> seats;
    obj->GetSeats(seats);
    for (TOV_Seat* s : seats)
        if (TOV_Guest* g = s->EGuest())
            g->Unseat();
}

} // namespace

void TOV_Group::RemoveObject(TOV_Object* obj)
{
    if (!obj || obj == this || RoomRootOf(obj) != this)
        return;
    FNotifier->AnnounceRemoval(obj);
    freeObject(obj);
}

bool TOV_Group::RemoveObjects(const QList<TOV_Object*>& objs)
{
    QList<TOV_Object*> victims;
    for (TOV_Object* o : objs)
        if (o && o != this && o->EObjType() != ovChair && !victims.contains(o) && RoomRootOf(o) == this)
            victims << o;
    // An object that goes with another listed one (a child, an info label
    // of it) is freed with that one, not on its own.
    QList<TOV_Object*> roots;
    for (TOV_Object* o : victims) {
        const bool inside = std::any_of(victims.cbegin(), victims.cend(),
                                        [o](const TOV_Object* other) { return other != o && RemovedWith(o, other); });
        if (!inside)
            roots << o;
    }
    if (roots.isEmpty())
        return false;
    for (qsizetype i = roots.size() - 1; i >= 0; --i)
        unseatGuestsOf(roots[i]);
    for (TOV_Object* o : roots)
        FNotifier->AnnounceRemoval(o);
    for (qsizetype i = roots.size() - 1; i >= 0; --i)
        freeObject(roots[i]);
    TreeChange();
    return true;
}

TOV_ObjectGroup* TOV_Group::GroupObjects(const QList<TOV_Object*>& objs, bool tablesAsOne)
{
    if (objs.isEmpty() || !objs.front())
        return nullptr;
    TOV_Object* parent = objs.front()->EParent() ? objs.front()->EParent() : this;
    if (RoomRootOf(parent) != this)
        return nullptr;
    // Only objects that stand beside each other are grouped: a seat stays
    // with its table, and an object whose ancestor is grouped goes with it.
    QList<TOV_Object*> members;
    for (TOV_Object* o : objs)
        if (o && o != this && o->EParent() == parent && o->EObjType() != ovChair && !members.contains(o))
            members << o;
    if (members.isEmpty())
        return nullptr;
    TOV_ObjectGroup* group = TOV_ObjectGroup::CreateFromList(members, parent, true);
    if (tablesAsOne &&
        std::count_if(members.begin(), members.end(), [](TOV_Object* o) { return o->EObjType() == ovTable; }) > 1)
        group->SetETableGroup(true);
    for (qsizetype i = members.size() - 1; i >= 0; --i) {
        FNotifier->AnnounceRemoval(members[i]);
        delete members[i];
    }
    int sc = 0;
    RenumSeats(sc);
    parent->TreeChange();
    CalcCenterPoints();
    return group;
}

bool TOV_Group::UngroupObject(TOV_ObjectGroup* group)
{
    if (!group || RoomRootOf(group) != this)
        return false;
    TOV_Object* parent = group->EParent();
    group->Ungroup();
    // The members stand in the parent now; what goes is the empty group
    // with its info labels.
    FNotifier->AnnounceRemoval(group);
    delete group;
    int sc = 0;
    RenumSeats(sc);
    if (parent)
        parent->TreeChange();
    return true;
}

QList<TOV_Object*> TOV_Group::AddCopiesOf(TOV_Object* source)
{
    QList<TOV_Object*> added;
    for (int i = 0; source && i < source->ChildCount(); ++i)
        if (TOV_Object* copy = source->ChildAt(i)->CreateCopy(this, false))
            added << copy;
    if (!added.isEmpty())
        TreeChange();
    return added;
}

TOV_Object* TOV_Group::TakeObject(TOV_Object* obj)
{
    if (!obj)
        return nullptr;
    const int tables = TableCount();
    TOV_Group* source = RoomRootOf(obj);
    const bool fromRoom = obj->EParent() != nullptr && source && source != this && source->Room() != nullptr;
    TOV_Object* copy = obj->CreateCopy(this, fromRoom);
    if (!copy)
        return nullptr;
    if (copy->IsTable())
        copy->SetTableIdx(tables);
    if (fromRoom) {
        source->RemoveObject(obj);
        source->InvalidateViews();
    }
    TreeChange();
    return copy;
}
