#pragma once
// A guest group: guests that belong together (a family, a company) under a
// group id, a name and a group data set. Every group has a role of its own in
// the role configuration, two pale colours by which the guest lists tell
// groups apart, and a cached summary of its members' seating, invitation and
// answer states. The event's group list owns the groups; a guest belongs to
// at most one group, and a guest is in FGuests exactly when its group is this
// one (the group list and TOV_Guest::SetGroup keep both sides together).

#include "platform/colour.h"
#include "rooms/guest.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QIODevice;
class TGenericDataSet;
class IRole;
class IEventData;

class TOV_GuestGroup : public TOV_GuestBase {
public:
    using TGroupChangeEvent = std::function<void(TOV_GuestGroup*)>;

    // A group with a generated id from an imported group row (GROUPNAME and
    // GROUPINFO are copied; the data set is not adopted) for `event`, whose
    // ids it avoids.
    TOV_GuestGroup(TGenericDataSet* guestds, IEventData& event);
    // A new group of `event` with a generated id and the default name.
    static TOV_GuestGroup* CreateEmpty(IEventData& event);
    // A group of `event` with the given id, named after it.
    static TOV_GuestGroup* CreateGroupID(const QString& groupid, IEventData& event);
    // A group of `event` (the one being read) from the attributes of a
    // `guest-group` element; the reader then stores the guestgroup-data
    // fields.
    static TOV_GuestGroup* CreateFromXML(const TXmlAttribs& xmlattribs, IEventData& event);
    ~TOV_GuestGroup() override;

    // ---- TOV_GuestBase ------------------------------------------------------------
    QString GuestName() override { return FName; }
    QString GuestASCIIName() override;
    int ImageIndex() const override { return FImageIndex; }
    void SetImageIndex(int index) override { FImageIndex = index; }
    int GetStateIndex() override;
    void SetImage(int imageid) override;
    void SetOwnImage(int imageid) override;

    // ---- Properties ------------------------------------------------------------------
    TGroupChangeEvent OnGroupChange;
    TGenericDataSet* GroupData() const { return FGroupData.get(); }
    QString GroupName() const { return FName; }
    void SetGroupName(const QString& value);
    QString GroupASCIIName() { return GuestASCIIName(); }
    QString GroupInfo() const;
    const QString& EGroupID() const { return FKey; }
    int GuestCount() const { return static_cast<int>(FGuests.size()); }
    TGroupGuestState GuestState() const;
    ov::TColor GroupColor() const { return FGroupColor; }
    void SetGroupColor(ov::TColor c) { FGroupColor = c; }
    ov::TColor GroupEntryColor() const { return FGroupEntryColor; }
    void SetGroupEntryColor(ov::TColor c) { FGroupEntryColor = c; }
    IRole* GroupRole() const { return FGroupRole; }
    void SetGroupRole(IRole* role) { FGroupRole = role; }

    // ---- Members (the group list calls these) --------------------------------------------
    // The member's position, or -1 when it already is a member.
    int AddGuest(TOV_Guest* guest);
    void removeGuest(TOV_Guest* guest);
    TOV_Guest* MemberAt(int index) const;
    // Every member leaves through its SetGroup(""), last first.
    void Clear();
    // Guests call it after each change of seat, state or invitation.
    void UpdateGroupState() { FGroupStateDirty = true; }

    // Name, id and ASCII cache from the fields GROUPNAME and GROUPID.
    void SyncNameAndKey();
    // Adds male, female and undetermined guests named after the group.
    void populateGroup(int male, int female, int undet);
    // The group properties prompt ("GROUPDATA"); `validate` checks the group
    // name the user types (the windows hand in the program's check).
    void ShowGroupProperties(QAction* validate = nullptr);
    void WriteXML(QIODevice& textfile);

    // The program-wide colour counter (raised once per group created).
    static int ColorCounter();
    // A new group was dropped before it joined the event: the next one takes its colours.
    static void GiveBackColor();
    // Tests only: restarts the counter.
    static void ResetColorCounterForTests(int value = 0);
    // A new or opened event starts the colour sequence over (`from`: where
    // it stood, to go back to after a file that could not be read).
    static void RestartColorSequence(int from = 0);

private:
    TOV_GuestGroup();
    void InstallChangeHandler();
    void GroupDataChanged(const QString& fieldname, const QString& oldvalue, const QString& newvalue);
    void AssignColors(double entryValue);
    // A new id from the mask GROUPID_MASK, free in `event`; `n` receives the
    // number used.
    static QString GenerateGroupID(int& n, IEventData& event);
    int CalcStateIndex() const;

    QList<TOV_Guest*> FGuests; // not owning, in joining order
    QSet<TOV_Guest*> FMembers; // the same guests, to find one
    IRole* FGroupRole = nullptr;
    ov::TColor FGroupColor = 0;
    ov::TColor FGroupEntryColor = 0;
    int FStateIndex = 0;
    bool FGroupStateDirty = true;
    int FImageIndex = 0;
    std::unique_ptr<TGenericDataSet> FGroupData;
};
