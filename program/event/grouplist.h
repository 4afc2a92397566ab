#pragma once
// The event's guest groups: TGroupList owns them by group id (unique within
// the event, compared without regard to case), in the order they were added.
// It tells the guest windows about changes (messages 1046 and 1048, not while
// an event file is read) and writes the guest-groups section of the event
// file. TGroupDataset is the field store of one group, with the computed
// field MEMBERS.

#include "foundation/dataset.h"
#include "rooms/guestnotifier.h"

#include <QHash>
#include <QString>

#include <vector>

class QIODevice;
class IEventData;
class TEventDataset;
class TOV_Guest;
class TOV_GuestGroup;

class TGroupDataset : public TGenericDataSet {
public:
    // The fields of a group of `event` (or of a row imported into it).
    explicit TGroupDataset(IEventData& event);
    static TGroupDataset* CreateImport(const QString& groupdata, QChar colsep, const QStringList& columns,
                                       IEventData& event);

    using TGenericDataSet::GetField;
    // MEMBERS: the member keys of the event's group GROUPID, joined by "|".
    QString GetField(const QString& fieldname) override;
    // <guestgroup-data>, the fields, </guestgroup-data>.
    void writexml(QIODevice& out) override;

private:
    IEventData* FEvent;
};

class TGroupList {
public:
    TGroupList() = default;
    ~TGroupList();
    TGroupList(const TGroupList&) = delete;
    TGroupList& operator=(const TGroupList&) = delete;

    // The event whose notices announce the groups that go.
    void SetOwnerEvent(TEventDataset* event) { FEvent = event; }

    int count() const { return static_cast<int>(grouplist.size()); }
    TOV_GuestGroup* GroupAt(int index) const;
    QString GroupNameAt(int index) const;

    // Takes ownership; returns the position. Throws EOvError (without taking
    // the group) when its id is taken.
    int AddGroup(TOV_GuestGroup* group);
    // Announces the group (groupAboutToBeRemoved), then frees it: its members
    // lose their group, its role leaves the roles and every seat and guest.
    void RemoveGroup(TOV_GuestGroup* group);
    TOV_GuestGroup* GetGroupById(const QString& groupid) const;
    TOV_GuestGroup* GetOrCreateGroup(const QString& groupid);
    // Puts the guest into the group of that id (created when needed); a
    // blank id takes it out of its group and returns nullptr.
    TOV_GuestGroup* AddGuestToGroup(const QString& groupid, TOV_Guest* guest);
    TOV_GuestGroup* FindGroupByName(const QString& name) const;
    void Clear();
    void ReIndex();
    void UpdateGroupImages();
    // The guest-groups section; throws EInOutError.
    void writexml(QIODevice& textfile);

    // Frees a new group that never joined the list (its role goes with it);
    // with `giveBackNumber` its number and colours go to the next new group.
    void DropNewGroup(TOV_GuestGroup* group, bool giveBackNumber);

    // While held, the list keeps its groupListChanged notice and sends it
    // once when the last hold is released (TListNoticeHold, personlist.h).
    void HoldNotices() { ++FNoticeHold; }
    void ReleaseNotices();

    // The counter new groups draw their generated ids from (1, never reset).
    int TakeNextIndex() { return FNextIndex++; }
    int NextIndex() const { return FNextIndex; }
    // A new group was dropped before it joined the list: its number is free again.
    void GiveBackIndex()
    {
        if (FNextIndex > 1)
            --FNextIndex;
    }

private:
    void Notify(TGuestNotifier::TListNotice notice);
    void announceRemoval(TOV_GuestGroup* group);

    std::vector<TOV_GuestGroup*> grouplist; // owned
    TEventDataset* FEvent = nullptr;
    QHash<QString, TOV_GuestGroup*> FById; // lower-cased id
    int FNextIndex = 1;
    int FNoticeHold = 0;
    bool FNoticePending = false;
};
