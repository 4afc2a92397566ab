// The group list and the group data set.

#include "event/grouplist.h"

#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "foundation/ovexceptions.h"
#include "foundation/programstate.h"
#include "rooms/eventservices.h"
#include "rooms/guestgroup.h"
#include "rooms/roomxml.h"

#include <QIODevice>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

// Keeps the event's guest groups in an ordered vector of owned pointers, with a hash from folded
// id to group beside it for quick lookup. Adding and removing a group change both containers
// together, then notify the windows and mark the event as modified. A group that goes is announced
// while it still exists and freed only afterwards. Change notices are dropped while the event
// loads and can be held during bulk work, so that a long run ends in one renumbering and one
// notice.
QString IdKey(const QString& id) { return id.toCaseFolded(); }

} // namespace

// ---------------------------------------------------------------------------
// TGroupDataset

TGroupDataset::TGroupDataset(IEventData& event) : FEvent(&event) {}

TGroupDataset* TGroupDataset::CreateImport(const QString& groupdata, QChar colsep, const QStringList& columns,
                                           IEventData& event)
{
    auto* ds = new TGroupDataset(event);
    ds->SetDataSet(groupdata, columns, colsep);
    return ds;
}

// MEMBERS is worked out at each read from the group that this data set's own GROUPID names, so it
// follows every joining and leaving. If the event has no such group, the answer is empty; members
// with the keys 12 and 15 give "12|15".
QString TGroupDataset::GetField(const QString& fieldname)
{
    if (fieldname == QLatin1String("MEMBERS")) {
        TOV_GuestGroup* group = FEvent->GetGroupById(TGenericDataSet::GetField(QStringLiteral("GROUPID")));
        if (!group)
            return QString();
        QStringList keys;
        for (int i = 0; i < group->GuestCount(); ++i)
            keys << group->MemberAt(i)->Key();
        return keys.join(u'|');
    }
    return TGenericDataSet::GetField(fieldname);
}

void TGroupDataset::writexml(QIODevice& out)
{
    WriteXmlLine(out, "<guestgroup-data>");
    TGenericDataSet::writexml(out);
    WriteXmlLine(out, "</guestgroup-data>");
}

// ---------------------------------------------------------------------------
// TGroupList

TGroupList::~TGroupList() { Clear(); }

TOV_GuestGroup* TGroupList::GroupAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return grouplist[static_cast<size_t>(index)];
}

QString TGroupList::GroupNameAt(int index) const
{
    TOV_GuestGroup* g = GroupAt(index);
    return g ? g->GroupName() : QString();
}

void TGroupList::Notify(TGuestNotifier::TListNotice notice)
{
    if (!ProgramState() || EventLoading(FEvent))
        return;
    // Only the change notice waits for the hold to end. The clearing notice goes out at once,
    // because Clear frees the groups right after it.
    if (FNoticeHold > 0 && notice == TGuestNotifier::lnGroupListChanged) {
        FNoticePending = true;
        return;
    }
    if (TGuestNotifier* n = ListNoticesOf(FEvent ? FEvent->Notifier() : nullptr))
        n->AnnounceList(notice);
}

void TGroupList::ReleaseNotices()
{
    // Holds nest: with two holds and three added groups, the first release sends nothing and the
    // second sends one notice. The pending flag is reset in the same step, and a release without a
    // hold does nothing.
    if (FNoticeHold > 0 && --FNoticeHold == 0 && std::exchange(FNoticePending, false)) {
        ReIndex();
        Notify(TGuestNotifier::lnGroupListChanged);
    }
}

int TGroupList::AddGroup(TOV_GuestGroup* group)
{
    // The check comes before any change, so after the throw the list is as it was and the caller
    // still owns the group.
    if (GetGroupById(group->EGroupID()))
        throw EOvError(QStringLiteral("The group id %1 is used twice").arg(group->EGroupID()));
    grouplist.push_back(group);
    FById.insert(IdKey(group->EGroupID()), group);
    if (FEvent)
        group->SetEvent(*FEvent);
    const int position = count() - 1;
    group->SetIndex(position);
    // During loading the renumbering is left out: the new group stands last and already has its
    // position.
    if (!EventLoading(FEvent)) {
        ReIndex();
        Notify(TGuestNotifier::lnGroupListChanged);
    }
    MarkEventModified(FEvent);
    return position;
}

void TGroupList::announceRemoval(TOV_GuestGroup* group)
{
    // Both steps need a living group, so each caller runs this before its delete.
    if (FEvent)
        emit FEvent->Notifier()->groupAboutToBeRemoved(group);
    group->ReleaseHolders();
}

void TGroupList::RemoveGroup(TOV_GuestGroup* group)
{
    for (size_t i = 0; i < grouplist.size(); ++i) {
        if (grouplist[i] != group)
            continue;
        announceRemoval(group);
        grouplist.erase(grouplist.begin() + static_cast<std::ptrdiff_t>(i));
        // The hash is searched by group and not by id: a renamed group may still stand under its
        // old id, and an entry left behind would point to freed memory.
        for (auto it = FById.begin(); it != FById.end();) {
            if (it.value() == group)
                it = FById.erase(it);
            else
                ++it;
        }
        delete group;
        ReIndex();
        Notify(TGuestNotifier::lnGroupListChanged);
        MarkEventModified(FEvent);
        return;
    }
}

void TGroupList::DropNewGroup(TOV_GuestGroup* group, bool giveBackNumber)
{
    // A group that is in the list must leave through RemoveGroup; freed here, it would stay in the
    // vector and the hash as a dangling pointer.
    if (!group || std::find(grouplist.cbegin(), grouplist.cend(), group) != grouplist.cend())
        return;
    announceRemoval(group);
    delete group;
    // The counter steps back by one, so this fits only the number drawn last: a group that took 4
    // moved it to 5, and now 4 is free again.
    if (giveBackNumber) {
        TOV_GuestGroup::GiveBackColor();
        GiveBackIndex();
    }
}

TOV_GuestGroup* TGroupList::GetGroupById(const QString& groupid) const
{
    TOV_GuestGroup* g = FById.value(IdKey(groupid), nullptr);
    // A hit counts only if the group still has this id, since the hash keeps the id from the time
    // of adding.
    if (g && g->EGroupID().compare(groupid, Qt::CaseInsensitive) == 0)
        return g;
    // A group whose id changed after it was added is still found. While
    // its event is read no id changes (a user renames groups), and a file
    // of thousands of groups would take their square.
    if (EventLoading(FEvent))
        return nullptr;
    for (TOV_GuestGroup* candidate : grouplist)
        if (candidate->EGroupID().compare(groupid, Qt::CaseInsensitive) == 0)
            return candidate;
    return nullptr;
}

TOV_GuestGroup* TGroupList::GetOrCreateGroup(const QString& groupid)
{
    if (TOV_GuestGroup* g = GetGroupById(groupid))
        return g;
    // Groups are made for the list's event only.
    Q_ASSERT(FEvent);
    TOV_GuestGroup* g = TOV_GuestGroup::CreateGroupID(groupid, *FEvent);
    AddGroup(g);
    return g;
}

TOV_GuestGroup* TGroupList::AddGuestToGroup(const QString& groupid, TOV_Guest* guest)
{
    if (groupid.trimmed().isEmpty()) {
        if (TOV_GuestGroup* old = guest->Group()) {
            old->removeGuest(guest);
            guest->AssignGroup(nullptr);
        }
        return nullptr;
    }
    TOV_GuestGroup* group = GetOrCreateGroup(groupid);
    // The guest leaves its old group before it enters the new one, so it is never a member of
    // both.
    if (TOV_GuestGroup* old = guest->Group(); old && old != group) {
        old->removeGuest(guest);
        guest->AssignGroup(nullptr);
    }
    if (guest->Group() != group)
        group->AddGuest(guest);
    guest->AssignGroup(group);
    return group;
}

TOV_GuestGroup* TGroupList::FindGroupByName(const QString& name) const
{
    for (TOV_GuestGroup* g : grouplist)
        if (g->GroupName().compare(name, Qt::CaseInsensitive) == 0)
            return g;
    return nullptr;
}

void TGroupList::Clear()
{
    Notify(TGuestNotifier::lnGroupListClearing);
    // All groups are announced before the first is freed. The list is then emptied by the swap, so
    // code that runs during the deletes finds no half-freed groups in it.
    for (TOV_GuestGroup* g : grouplist)
        announceRemoval(g);
    std::vector<TOV_GuestGroup*> groups;
    groups.swap(grouplist);
    FById.clear();
    for (TOV_GuestGroup* g : groups)
        delete g;
}

void TGroupList::ReIndex()
{
    for (int i = 0; i < count(); ++i)
        grouplist[static_cast<size_t>(i)]->SetIndex(i);
}

void TGroupList::UpdateGroupImages()
{
    IRoleConfig* rc = RoleConfigOf(FEvent);
    for (TOV_GuestGroup* g : grouplist)
        g->SetImageIndex(rc ? rc->RoleImageIndexById(g->GroupData()->GetField(QStringLiteral("IMAGE"))) : -1);
    // A group whose IMAGE names no known role image has the field emptied, and the defaulting
    // rules may then choose a new one.
    for (TOV_GuestGroup* g : grouplist) {
        if (g->ImageIndex() != -1)
            continue;
        g->GroupData()->SetField(QStringLiteral("IMAGE"), QString());
        if (IDefaulter* d = DefaulterService())
            d->DefaultGroupData(g->GroupData(), QStringLiteral("IMAGES_CHANGE"));
    }
    if (TGuestNotifier* n = ListNoticesOf(FEvent ? FEvent->Notifier() : nullptr); n && !EventLoading(FEvent))
        emit n->guestsChanged();
}

void TGroupList::writexml(QIODevice& textfile)
{
    WriteXmlLine(textfile, "<guest-groups>");
    for (TOV_GuestGroup* g : grouplist)
        g->WriteXML(textfile);
    WriteXmlLine(textfile, "</guest-groups>");
}
