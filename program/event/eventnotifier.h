#pragma once
// Typed notices of the event model: what windows hear instead of calls
// from the model. Each event (TEventDataset::Notifier()) and each role
// configuration (TRoleConfig::Notifier()) owns one TEventNotifier and sends
// its notices through it; the event also passes on the notices of its rooms
// (rooms/roomnotifier.h).
//
// Windows do not follow one event: they connect once to the notices of the
// open event (the program state's relay, a TEventNotices that follows the
// open event and the program's role configuration across new and opened
// events) and compare the objects a notice names with those they hold:
//
//   TEventNotifier* notices = relay; // the program state's
//   connect(notices, &TEventNotifier::guestAboutToBeRemoved, this, [this](TOV_Guest* g) {
//       if (g == FGuest)
//           letGo();
//   });
//
// Removal notices (...AboutToBeRemoved, tableAboutToBeRemoved) come synchronously,
// before the object is freed, while it is intact, and are never muted: not
// while a file is read, not while an event is replaced or freed. A holder
// lets go without asking the user anything (the object goes in any case);
// commands that remove objects ask their questions before they start.
// Change notices (guestChanged, seatsChanged, those of TGuestNotifier) are
// not sent while an event file is read; after a load the main window's list
// notices (guestListChanged, ...) bring every window up to date.

// The objects the signals name are complete here: connecting to them needs
// it.
#include "event/reportlist.h"
#include "event/role.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "rooms/guestnotifier.h"
#include "rooms/roomobject.h"

#include <QObject>

class TEventDataset;
class TRoleConfig;
class TRoomNotifier;

class TEventNotifier : public TGuestNotifier {
    Q_OBJECT
public:
    explicit TEventNotifier(QObject* parent = nullptr);

    // Passes the room's notices on as this notifier's own (the room list
    // does it for each of its rooms); nothing while `event` is read.
    void PassOnRoom(TRoomNotifier* room, const IEventData* event);

signals:
    // ---- Removal: before the object is freed; never muted ---------------------------
    // A guest leaves the event (and is freed right after, unless another
    // owner keeps it).
    void guestAboutToBeRemoved(TOV_Guest* guest);
    // A guest group goes; its members stay (without group).
    void groupAboutToBeRemoved(TOV_GuestGroup* group);
    // A role goes (a user's role, a group's role, or every role of a
    // configuration being reset or freed). Its id is cleared from seats and
    // guests of the open event when a user removed it.
    void roleAboutToBeRemoved(TOV_Role* role);
    // A room object goes with everything RemovedWith() names
    // (rooms/roomnotifier.h); a whole room announces its root.
    void roomObjectAboutToBeRemoved(TOV_Object* obj);
    // A table goes (before roomObjectAboutToBeRemoved of what holds it).
    void tableAboutToBeRemoved(TOV_Object* table);
    // A report leaves the event's reports (removed, or the event cleared or
    // freed); it is still in the list while this is said.
    void reportAboutToBeRemoved(TOV_Report* report);

    // ---- Changes: not while an event file is read -------------------------------------
    // The guest's data or state changed (a field, invitation, answer, seat,
    // group, links).
    void guestChanged(TOV_Guest* guest);
    // The seats of the event changed: a room's object tree changed, seat
    // roles changed, a room came or went.
    void seatsChanged();
    // The event's modified flag changed (marked by a change, or cleared by
    // a save or a read).
    void modifiedChanged(bool modified);
    // A report joined the event's reports from a report file (the reports
    // of an event file come with the event: windows take them up when the
    // event is opened).
    void reportAdded(TOV_Report* report);
};

// Where a list announces its list notices: the notifier of the event or
// role configuration that owns it; a list nobody owns announces nothing
// (nullptr).
TGuestNotifier* ListNoticesOf(TEventNotifier* owner);

// Whoever changes a guest or the guest list outside the lists' own
// commands (the guest window applying its edits, an import, a guest made
// from a prompt) says so on the notices of the guest's event: the windows
// showing the guest or the list follow from there. Nothing while the event
// is read (nullptr: nothing).
void AnnounceGuestChanged(TOV_Guest* guest);
void AnnounceGuestListChanged(TEventDataset* event);

// The notices of the open event for windows: follows one event and one
// role configuration at a time and passes their notices on. The main
// window owns one and follows each event it opens; windows connect to it
// once and stay connected across new and opened events.
class TEventNotices : public TEventNotifier {
    Q_OBJECT
public:
    explicit TEventNotices(QObject* parent = nullptr);

    // Passes on the notices of `event` (nullptr: none) from now on, instead
    // of those of the event followed before. Follow the new event only once
    // the old one is freed: its guests announce their removal as it goes.
    void FollowEvent(TEventDataset* event);
    void FollowRoles(TRoleConfig* roles);
    TEventDataset* FollowedEvent() const { return FEvent; }
    TRoleConfig* FollowedRoles() const { return FRoles; }

private:
    QList<QMetaObject::Connection> passOn(TEventNotifier* source);
    // Passes on `source`'s notices instead of `followed`'s.
    void follow(QList<QMetaObject::Connection>& links, TEventNotifier*& followed, TEventNotifier* source);

    TEventDataset* FEvent = nullptr;
    TRoleConfig* FRoles = nullptr;
    TEventNotifier* FEventSource = nullptr;
    TEventNotifier* FRoleSource = nullptr;
    QList<QMetaObject::Connection> FEventLinks;
    QList<QMetaObject::Connection> FRoleLinks;
};
