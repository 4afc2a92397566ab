#pragma once
// The notices of the guest model and of the event's lists: what windows
// hear instead of calls from the model. The event's notifier
// (event/eventnotifier.h, TEventNotifier) is one of these; the room and
// guest model, which lies below the event, reaches its own event's one
// through GuestNoticesOf(); a command acts on the notices of the event it
// changes (for the one the user has open, through the commands' accessor
// of it in rooms/eventservices.h).
// Windows connect to the open event's notices (the program state's relay of
// them, foundation/programstate.h) with themselves as the context object, so
// that a window that goes drops out by itself.
//
// Every notice is sent synchronously. A list notice (AnnounceList) is
// delivered with ListenerDeliveryActive() true, so that no modal box shows
// while the windows catch up.

#include <QObject>

class IEventData;
class TOV_Guest;

class TGuestNotifier : public QObject {
    Q_OBJECT
public:
    explicit TGuestNotifier(QObject* parent = nullptr);

    // What changed in one of the event's lists as a whole.
    enum TListNotice {
        lnGuestListChanged,
        lnGuestListClearing,
        lnGroupListChanged,
        lnGroupListClearing,
        lnRoleListChanged,
        lnRoleImagesChanged,
        lnSeatListChanged,
    };
    // Sends the list notice, with ListenerDeliveryActive() true meanwhile.
    void AnnounceList(TListNotice notice);
    // The signal of a list notice (guestListChanged for lnGuestListChanged, ...).
    using TListSignal = void (TGuestNotifier::*)();
    static TListSignal ListSignal(TListNotice notice);

signals:
    // ---- Lists (send them through AnnounceList) ---------------------------------------
    // Guests came or went, or the list was read anew: lists refill.
    void guestListChanged();
    // The guest list is about to be emptied: lists drop their rows now.
    void guestListClearing();
    void groupListChanged();
    void groupListClearing();
    // Roles came, went or moved in the role tree.
    void roleListChanged();
    // The role pictures changed (pictures added, removed, renamed).
    void roleImagesChanged();
    // Seats came or went, or were given other guests or roles.
    void seatListChanged();

    // ---- Guests changed by a command outside the guest window ------------------------
    // Guests are about to change as a whole (a drop, a state a seat needs,
    // a role given): a window editing one of them applies its pending edits
    // and lets the guest go ...
    void guestsAboutToChange();
    // ... and shows it again once the change is done; guest lists repaint.
    // Also sent alone after guests' pictures or seats changed in bulk.
    void guestsChanged();
    // Relations between guests changed: the relation matrix rebuilds.
    void guestLinksChanged();

    // ---- Roles changed by a command outside the role manager --------------------------
    // A role or group is about to change (a picture dropped on it): a window
    // editing a role applies its pending edits and lets it go ...
    void rolesAboutToChange();
    // ... and shows it again; role trees repaint. Also sent alone after a
    // group's or the roles' pictures changed.
    void rolesChanged();
};

// The notices of `event`; nullptr without one and while it is being read,
// when nobody may hear of it.
TGuestNotifier* GuestNoticesOf(IEventData* event);

// Announces guestsAboutToChange on construction and guestsChanged when it
// goes, unless an event file is being read:
//
//   TGuestChangeScope change(GuestNoticesOf(guest->Event()));
//   guest->SetGroup(id);
class TGuestChangeScope {
public:
    explicit TGuestChangeScope(TGuestNotifier* notices);
    ~TGuestChangeScope();
    TGuestChangeScope(const TGuestChangeScope&) = delete;
    TGuestChangeScope& operator=(const TGuestChangeScope&) = delete;

private:
    TGuestNotifier* FNotices;
};

// The same for roles: rolesAboutToChange, then rolesChanged.
class TRoleChangeScope {
public:
    explicit TRoleChangeScope(TGuestNotifier* notices);
    ~TRoleChangeScope();
    TRoleChangeScope(const TRoleChangeScope&) = delete;
    TRoleChangeScope& operator=(const TRoleChangeScope&) = delete;

private:
    TGuestNotifier* FNotices;
};

// While a hold exists, changes of guest links are not announced one by one
// (reading an event re-reads every guest's links); the last hold to go
// announces guestLinksChanged once when a link changed meanwhile.
class TGuestLinkNoticeHold {
public:
    TGuestLinkNoticeHold();
    ~TGuestLinkNoticeHold();
    TGuestLinkNoticeHold(const TGuestLinkNoticeHold&) = delete;
    TGuestLinkNoticeHold& operator=(const TGuestLinkNoticeHold&) = delete;
};

// Guests changed in bulk (seats, pictures): guestsChanged of `event`
// (nullptr: nothing); nothing while an event file is read.
void AnnounceGuestsChanged(IEventData* event);

// Seats came or went, or were given other guests or roles: seatListChanged
// of `notices` (nullptr: nothing); nothing while an event file is read.
void AnnounceSeatListChanged(TGuestNotifier* notices);

// A guest's links changed: guestLinksChanged of `event` (nullptr:
// nothing), now or when the last hold goes; nothing while an event file is
// read.
void AnnounceGuestLinksChanged(IEventData* event);
