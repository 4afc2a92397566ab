// The event's typed notices and the open event's relay for windows.

#include "event/eventnotifier.h"

#include "event/eventdata.h"
#include "event/role.h"
#include "foundation/programstate.h"
#include "rooms/roomnotifier.h"

TEventNotifier::TEventNotifier(QObject* parent) : TGuestNotifier(parent) {}

// Removal notices are linked signal to signal, so they pass even while the event is read; the two
// change notices go through a check first. Call this once per room, as a second call would double
// its notices. The links hold the event pointer, so the event must live as long as they do.
void TEventNotifier::PassOnRoom(TRoomNotifier* room, const IEventData* event)
{
    if (!room)
        return;
    connect(room, &TRoomNotifier::aboutToBeRemoved, this, &TEventNotifier::roomObjectAboutToBeRemoved);
    connect(room, &TRoomNotifier::tableAboutToBeRemoved, this, &TEventNotifier::tableAboutToBeRemoved);
    for (auto signal : {&TRoomNotifier::treeChanged, &TRoomNotifier::seatsChanged})
        connect(room, signal, this, [this, event] {
            // Checked when the notice arrives, not when the link is made, so a room added during
            // the read is heard once reading ends.
            if (!EventLoading(event))
                emit seatsChanged();
        });
}

TGuestNotifier* ListNoticesOf(TEventNotifier* owner) { return owner; }

void AnnounceGuestChanged(TOV_Guest* guest)
{
    // A null guest and an event that is no TEventDataset both give nullptr here and are passed
    // over.
    auto* event = guest ? dynamic_cast<TEventDataset*>(guest->Event()) : nullptr;
    if (event && !EventLoading(event))
        emit event->Notifier()->guestChanged(guest);
}

void AnnounceGuestListChanged(TEventDataset* event)
{
    if (event && !EventLoading(event))
        event->Notifier()->AnnounceList(TGuestNotifier::lnGuestListChanged);
}

TEventNotices::TEventNotices(QObject* parent) : TEventNotifier(parent) {}

// Windows on the relay hear a source's notices only through these links, so a signal added to the
// notifiers needs one too. The returned connections let follow() cut this source later.
QList<QMetaObject::Connection> TEventNotices::passOn(TEventNotifier* source)
{
    QList<QMetaObject::Connection> links;
    if (!source)
        return links;
    links << connect(source, &TEventNotifier::guestAboutToBeRemoved, this, &TEventNotifier::guestAboutToBeRemoved);
    links << connect(source, &TEventNotifier::groupAboutToBeRemoved, this, &TEventNotifier::groupAboutToBeRemoved);
    links << connect(source, &TEventNotifier::roleAboutToBeRemoved, this, &TEventNotifier::roleAboutToBeRemoved);
    links << connect(source, &TEventNotifier::roomObjectAboutToBeRemoved, this,
                     &TEventNotifier::roomObjectAboutToBeRemoved);
    links << connect(source, &TEventNotifier::tableAboutToBeRemoved, this, &TEventNotifier::tableAboutToBeRemoved);
    links << connect(source, &TEventNotifier::guestChanged, this, &TEventNotifier::guestChanged);
    links << connect(source, &TEventNotifier::seatsChanged, this, &TEventNotifier::seatsChanged);
    links << connect(source, &TEventNotifier::reportAdded, this, &TEventNotifier::reportAdded);
    links << connect(source, &TEventNotifier::modifiedChanged, this, &TEventNotifier::modifiedChanged);
    links << connect(source, &TEventNotifier::reportAboutToBeRemoved, this, &TEventNotifier::reportAboutToBeRemoved);
    // The braced list needs one common type, which works because these signals share a signature;
    // one with other parameters needs its own connect.
    for (auto signal :
         {&TGuestNotifier::guestListChanged, &TGuestNotifier::guestListClearing, &TGuestNotifier::groupListChanged,
          &TGuestNotifier::groupListClearing, &TGuestNotifier::roleListChanged, &TGuestNotifier::roleImagesChanged,
          &TGuestNotifier::seatListChanged, &TGuestNotifier::guestsAboutToChange, &TGuestNotifier::guestsChanged,
          &TGuestNotifier::guestLinksChanged, &TGuestNotifier::rolesAboutToChange, &TGuestNotifier::rolesChanged})
        links << connect(source, signal, this, signal);
    // A source that goes leaves nothing to follow.
    links << connect(source, &QObject::destroyed, this, [this, source] {
        // The same lambda serves event and role sources, so the address tells which one went. It
        // is only compared: when destroyed is sent, the TEventNotifier part is already gone.
        if (FEventSource == source) {
            FEvent = nullptr;
            FEventSource = nullptr;
        }
        if (FRoleSource == source) {
            FRoles = nullptr;
            FRoleSource = nullptr;
        }
    });
    return links;
}

void TEventNotices::follow(QList<QMetaObject::Connection>& links, TEventNotifier*& followed, TEventNotifier* source)
{
    // Old links are cut before new ones are made, so following the same source again does not
    // deliver its notices twice. For a null source passOn returns an empty list, which leaves
    // nothing followed.
    for (const QMetaObject::Connection& c : links)
        disconnect(c);
    followed = source;
    links = passOn(source);
}

void TEventNotices::FollowEvent(TEventDataset* event)
{
    FEvent = event;
    follow(FEventLinks, FEventSource, event ? event->Notifier() : nullptr);
}

// Roles have links of their own, so following another event leaves them in place.
void TEventNotices::FollowRoles(TRoleConfig* roles)
{
    FRoles = roles;
    follow(FRoleLinks, FRoleSource, roles ? roles->Notifier() : nullptr);
}
