#pragma once
// The open event. TEventDataset is a generic data set holding the event's
// own fields (name, date, prices, ...) that owns everything else belonging
// to the event: the guest and group lists, the rooms, the saved reports and
// the plan and budget data sets. It adds computed fields (COUNT_... head
// counts, COSTSUM_... cost sums), a ticket counter and the modified flags the
// shell saves and auto-saves by.
//
// A new event comes from the constructor; an opened one from the event file
// reader (eventparser.h), which builds a fresh event and fills it. The main
// window owns the open event; freeing it frees every guest, group, room and
// report.
//
// The event also answers the room model's questions about itself
// (IEventData, rooms/eventservices.h): its guests, groups and rooms reach
// it through their owners, and it knows whether it is being read and which
// role configuration they resolve against. InstallEventServices() connects
// EventServices() (the open event, the program's roles) to the real
// classes.

#include "event/grouplist.h"
#include "event/personlist.h"
#include "event/reportlist.h"
#include "foundation/dataset.h"
#include "foundation/objectref.h"
#include "foundation/ovsetup.h"
#include "rooms/eventservices.h"

#include <QAction>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;
class TEventDataset;
class TEventNotifier;
class TOV_Group;
class TRoleConfig;

// The plan and the budget: generic data sets whose fields are the ids of the
// plan template's items.
class TEventPlanDataset : public TGenericDataSet {};

class TRoom;

// A room's context action: holds the room (its group) it acts on.
class TRoomContextAction : public QAction {
public:
    TRoomContextAction(const QString& name, TOV_Group* room);
    // nullptr once the room went.
    TOV_Group* Room() const { return FRoom.get(); }

private:
    TRef<TOV_Group> FRoom;
};
class TOVRemoveRoomAction : public TRoomContextAction {
    using TRoomContextAction::TRoomContextAction;
};
class TOVRenameRoomAction : public TRoomContextAction {
    using TRoomContextAction::TRoomContextAction;
};
class TOVExportRoomAction : public TRoomContextAction {
    using TRoomContextAction::TRoomContextAction;
};
class TOVSeatGuestAction : public TRoomContextAction {
    using TRoomContextAction::TRoomContextAction;
};

class TRoom {
public:
    // Owns the group and sets its room reference; creates the five context
    // actions, each running the main window's command of its name for this
    // room.
    explicit TRoom(TOV_Group* group);
    ~TRoom();
    TRoom(const TRoom&) = delete;
    TRoom& operator=(const TRoom&) = delete;

    TOV_Group* Group() const { return FGroup.get(); }
    QString Name() const;
    void SetName(const QString& name);
    QAction* RemoveAction() const { return FRemoveAction.get(); }
    QAction* RenameAction() const { return FRenameAction.get(); }
    QAction* ExportAction() const { return FExportAction.get(); }
    QAction* EditAction() const { return FEditAction.get(); }
    QAction* SeatGuestAction() const { return FSeatGuestAction.get(); }

private:
    std::unique_ptr<TOV_Group> FGroup;
    std::unique_ptr<TOVExportRoomAction> FExportAction;
    std::unique_ptr<TOVRemoveRoomAction> FRemoveAction;
    std::unique_ptr<TOVRenameRoomAction> FRenameAction;
    std::unique_ptr<TOVRenameRoomAction> FEditAction;
    std::unique_ptr<TOVSeatGuestAction> FSeatGuestAction;
};

class TRoomList {
public:
    TRoomList() = default;
    ~TRoomList();
    TRoomList(const TRoomList&) = delete;
    TRoomList& operator=(const TRoomList&) = delete;

    // The event whose notices pass on those of the rooms.
    void SetOwnerEvent(TEventDataset* event) { FEvent = event; }

    int Count() const { return static_cast<int>(FRooms.size()); }
    TRoom* RoomAt(int index) const;
    TOV_Group* RoomGroupAt(int index) const;
    // The name the room had when it was added.
    QString RoomNameAt(int index) const;
    int IndexOfGroup(const TOV_Group* group) const;

    // A room from the template "defaultroom.xml" of the rooms folder (an
    // empty 600 x 600 room without one), named roomname; marks the event
    // modified. Throws EOvError when the template cannot be read.
    TOV_Group* AddRoom(const QString& roomname);
    // The room of a room file, added once under its own name; nullptr when
    // the file does not exist. Throws EOvError when it cannot be read.
    TOV_Group* ImportRoom(const QString& roomfile);
    // An empty room, the event not marked modified (the event file reader).
    TOV_Group* AddRoomInternal(const QString& roomname);
    // Adds a room read elsewhere (owned from then on) under its name.
    TOV_Group* AddRoomGroup(TOV_Group* group, bool bModified);
    void RemoveRoom(TRoom* room);
    void Clear();
    // The rooms section; throws EInOutError.
    void WriteXML(QIODevice& textfile);

private:
    void RemoveRoomInternal(TRoom* room);
    struct Entry {
        QString name;
        std::unique_ptr<TRoom> room;
    };
    std::vector<Entry> FRooms;
    TEventDataset* FEvent = nullptr;
};

class TEventDataset : public TGenericDataSet, public IEventData {
public:
    // Empty lists, the EVENTDATA defaults, not modified. Its roles are those
    // of roles (not owned; the program's for the event the user opens), or,
    // with nullptr, none until a reader gives it its own or hands it the
    // configuration that took its roles over (SetRoleConfig).
    explicit TEventDataset(TRoleConfig* roles);
    ~TEventDataset() override;

    // The event's notices (eventnotifier.h): guests, groups and room objects
    // that go, guests and seats that changed.
    TEventNotifier* Notifier() const { return FNotifier.get(); }
    TRoomList* RoomList() { return &FRoomList; }
    TPersonList* GuestList() { return &FGuestList; }
    TGroupList* GroupList() { return &FGroupList; }
    TReportList* ReportList() { return &FReportList; }
    TEventPlanDataset* EventPlanData() { return &FEventPlanData; }
    TEventPlanDataset* EventBudgetData() { return &FEventBudgetData; }

    // ---- Computed values ---------------------------------------------------------
    int PersonCount() const;
    int GuestCount();
    int SeatedCount();
    int ConfirmedCount();
    int CancelledCount();

    // ---- Generic data set ------------------------------------------------------------
    QString GetField(const QString& fieldname) override;
    QString GetField(const QString& fieldname, bool& found) override;
    QString GetField(const QString& fieldname, const QString& def) override;
    bool SetField(const QString& fieldname, const QString& value) override;
    void SetFieldInternal(const QString& fieldname, const QString& value) override;
    // Fields, rooms, guests, groups, reports, plan and budget; the ticket
    // counter; the role configuration when it holds this event's roles.
    void Clear() override;
    // The whole event file (eventfile.cpp); throws EInOutError.
    void writexml(QIODevice& textfile) override;
    // Only the event's own fields (the event-data block's content).
    void WriteEventFields(QIODevice& textfile);

    // ---- Guests ------------------------------------------------------------------------
    TOV_Guest* AddNewGuest();
    TOV_Guest* AddNewGuestInGroup(TOV_GuestGroup* group);
    TOV_Guest* AddNewGuestInGroup2(TOV_GuestGroup* group, TGenericDataSet* guestds) override;
    TOV_Guest* GetGuest(const QString& guestkey) override;
    TOV_GuestGroup* GetGroup(const QString& groupkey);
    int GetNextTicketNumber();
    int ResetTicketNumber();
    // Raises the counter to n when n is higher (the reader).
    void RaiseTicketNumber(int n);
    int NextTicketNumber() const { return FNextTicketNumber; }

    // ---- Modified flags ------------------------------------------------------------------
    bool Modified() const { return FModified; }
    // Sets the flags as they are after a save or a read; announces a change.
    void SetModified(bool value);
    // A change of the user's (true) or a save (false): ignored while the
    // event is read or freed, else as SetModified. Every mark stamps the
    // time of the last change.
    void SetEModified(bool value) override;
    bool AutoSaveModified() const { return FAutoSaveModified; }
    void SetAutoSaveModified(bool value) { FAutoSaveModified = value; }
    qint64 GetLastModified() const { return FLastModified; }
    void SetLastModified();

    // ---- IEventData ------------------------------------------------------------------------
    void RemoveGuest(TOV_Guest* guest) override;
    int NextGuestIndex() const override;
    TOV_GuestGroup* AddGuestToGroup(const QString& groupid, TOV_Guest* guest) override;
    TOV_GuestGroup* GetGroupById(const QString& groupid) override;
    int TakeNextGroupIndex() override;
    TGenericDataSet* CreateGuestDataset(const QString& line) override;
    TGenericDataSet* CreateGroupDataset() override;
    qint64 LastModifiedTick() const override { return FLastModified; }
    void StampLastModified() override { SetLastModified(); }
    // Takes the role id off every seat of every room and off every guest.
    void ForgetRole(int roleid) override;
    void CollectRoleIdsInUse(QSet<int>& ids) override;
    TGuestNotifier* GuestNotices() override;
    // While read: the configuration the file's roles are read into; else
    // its own one when no program configuration took it over, else the
    // program's.
    IRoleConfig* RoleConfig() override;
    bool BeingRead() const override { return FBeingRead; }

    // ---- Reading ------------------------------------------------------------------------------
    // Warnings collected while the event was read (dropped references, ...).
    // They stay with the event for the window that shows them.
    const QStringList& LoadWarnings() const { return FLoadWarnings; }
    void AddLoadWarning(const QString& w) { FLoadWarnings << w; }
    // The reader did not keep all of the file (a guest skipped, a reference
    // dropped, a number read as 0): saving over that file keeps the file as
    // it was read in its backup (SaveEventFile).
    bool LoadDroppedData() const { return FLoadDroppedData; }
    void SetLoadDroppedData(bool b) { FLoadDroppedData = b; }
    // The file the event was read from (LoadEventFile), and whether the
    // backup of that file holds it as it was read.
    const QString& ReadFromFile() const { return FReadFromFile; }
    void SetReadFromFile(const QString& fileName) { FReadFromFile = fileName; }
    bool ReadFileInBackup() const { return FReadFileInBackup; }
    void SetReadFileInBackup(bool b) { FReadFileInBackup = b; }
    // The role configuration the event was read with, kept when no program
    // configuration took it over.
    TRoleConfig* OwnRoleConfig() const { return FOwnRoleConfig.get(); }
    void SetOwnRoleConfig(std::unique_ptr<TRoleConfig> rc);
    // The configuration that holds the event's roles when it owns none (not
    // owned).
    void SetRoleConfig(TRoleConfig* rc) { FRoleConfig = rc; }
    // Set while a reader fills the event: its lists stay silent, nothing is
    // marked modified, and freeing it then leaves the program's role
    // configuration alone.
    void SetBeingRead(bool b) { FBeingRead = b; }
    // The configuration the reader reads the file's roles into, which the
    // event's guests, groups and seats resolve against while it is read
    // (nullptr once read).
    void SetReadRoleConfig(TRoleConfig* rc) { FReadRoleConfig = rc; }

private:
    bool ComputedField(const QString& fieldname, QString& value);
    // Sums with four decimals as 64-bit fixed point.
    qint64 MenuSum(const QString& field);
    qint64 DjSum();

    // Order matters for destruction: rooms (seats) before guests before
    // groups; the role configuration last but the notices, which announce
    // everything that goes until the end.
    std::unique_ptr<TEventNotifier> FNotifier;
    std::unique_ptr<TRoleConfig> FOwnRoleConfig;
    TGroupList FGroupList;
    TPersonList FGuestList;
    TRoomList FRoomList;
    TReportList FReportList;
    TEventPlanDataset FEventPlanData;
    TEventPlanDataset FEventBudgetData;
    bool FModified = false;
    bool FAutoSaveModified = false;
    qint64 FLastModified = 0;
    int FNextTicketNumber = 0;
    bool FBeingRead = false;
    TRoleConfig* FReadRoleConfig = nullptr;
    TRoleConfig* FRoleConfig = nullptr;
    bool FFreeing = false;
    QStringList FLoadWarnings;
    bool FLoadDroppedData = false;
    QString FReadFromFile;
    bool FReadFileInBackup = false;
};

// The event as the program state names its data sets (all nullptr for none).
struct TOpenEvent;
TOpenEvent OpenEventOf(TEventDataset* event);

// Connects EventServices() (rooms/eventservices.h) to the real event
// classes: the commands' accessor of the open event (the main window's),
// the program's role configuration, ASCII folding. Idempotent.
void InstallEventServices();
