// Removal notices of room objects.

#include "rooms/roomnotifier.h"

#include "rooms/roomgroup.h"

namespace {

// The tables of the subtree, outer ones before those they hold.
void collectTables(TOV_Object* obj, QList<TOV_Object*>& tables)
{
    // Either test is enough, and the walk goes on below a table: a group for which IsTable()
    // holds, with two ovTable objects in it, gives three entries.
    if (obj->EObjType() == ovTable || obj->IsTable())
        tables << obj;
    for (int i = 0; i < obj->ChildCount(); ++i)
        collectTables(obj->ChildAt(i), tables);
}

// Clears the handles to `obj` and to everything that goes with it.
void releaseSubtree(TOV_Object* obj)
{
    obj->ReleaseHolders();
    // Info labels are not in the child list, so they need a walk of their own.
    for (int i = 0; i < obj->LabelCount(); ++i)
        releaseSubtree(obj->LabelAt(i));
    for (int i = 0; i < obj->ChildCount(); ++i)
        releaseSubtree(obj->ChildAt(i));
}

} // namespace

TRoomNotifier::TRoomNotifier(TOV_Group* root) : FRoot(root) {}

void TRoomNotifier::AnnounceRemoval(TOV_Object* obj)
{
    if (!obj)
        return;
    QList<TOV_Object*> tables;
    collectTables(obj, tables);
    for (TOV_Object* table : tables)
        emit tableAboutToBeRemoved(table);
    emit aboutToBeRemoved(obj);
    // Handles are cleared only after both signals, so that a slot can still compare its handle
    // with the object that goes by RemovedWith.
    releaseSubtree(obj);
}

void TRoomNotifier::AnnounceTreeChange() { emit treeChanged(); }

void TRoomNotifier::AnnounceSeatChange() { emit seatsChanged(); }

TOV_Object* TreeOwnerOf(const TOV_Object* obj)
{
    if (!obj)
        return nullptr;
    // The parent wins; the link of an info label counts only when it has no parent.
    if (obj->EParent())
        return obj->EParent();
    if (obj->EObjType() == ovLabel)
        if (const auto* label = dynamic_cast<const TInfoLabelBase*>(obj))
            return label->ELinkedObject();
    return nullptr;
}

bool RemovedWith(const TOV_Object* held, const TOV_Object* removed)
{
    if (!held || !removed)
        return false;
    // The walk starts at `held` itself, so an object counts as removed with itself.
    for (const TOV_Object* o = held; o; o = TreeOwnerOf(o))
        if (o == removed)
            return true;
    return false;
}

TOV_Group* RoomRootOf(TOV_Object* obj)
{
    TOV_Object* top = obj;
    // A null `obj` ends the loop at once, and the cast below then gives nullptr, as it does for a
    // top object that is no TOV_Group.
    while (TOV_Object* owner = TreeOwnerOf(top))
        top = owner;
    return dynamic_cast<TOV_Group*>(top);
}

TRoomNotifier* RoomNotifierOf(TOV_Object* obj)
{
    TOV_Group* root = RoomRootOf(obj);
    return root ? root->Notifier() : nullptr;
}
