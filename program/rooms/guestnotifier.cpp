// The guest model's notices and their scopes.

#include "rooms/guestnotifier.h"

#include "foundation/ovmsgdlg.h"
#include "rooms/eventservices.h"

#include <QList>
#include <QPointer>

#include <utility>

TGuestNotifier::TGuestNotifier(QObject* parent) : QObject(parent) {}

// The slots run inside the emit, so the delivery scope has to be a named local set up before it
// and gone only after the last slot has returned.
void TGuestNotifier::AnnounceList(TListNotice notice)
{
    const TListDeliveryScope delivering;
    emit(this->*ListSignal(notice))();
}

TGuestNotifier::TListSignal TGuestNotifier::ListSignal(TListNotice notice)
{
    switch (notice) {
    case lnGuestListChanged: return &TGuestNotifier::guestListChanged;
    case lnGuestListClearing: return &TGuestNotifier::guestListClearing;
    case lnGroupListChanged: return &TGuestNotifier::groupListChanged;
    case lnGroupListClearing: return &TGuestNotifier::groupListClearing;
    case lnRoleListChanged: return &TGuestNotifier::roleListChanged;
    case lnRoleImagesChanged: return &TGuestNotifier::roleImagesChanged;
    // The seat notice leaves by break and is served by the return after the switch. A new notice
    // without a case of its own would also come out as seatListChanged.
    case lnSeatListChanged: break;
    }
    return &TGuestNotifier::seatListChanged;
}

TGuestNotifier* GuestNoticesOf(IEventData* event)
{
    if (!event)
        return nullptr;
    return event->BeingRead() ? nullptr : event->GuestNotices();
}

namespace {

// While the program reads an event file, the windows still show the open
// event and hear nothing.
bool ProgramLoading() { return EventLoading(nullptr); }

} // namespace

void AnnounceGuestsChanged(IEventData* event)
{
    TGuestNotifier* n = GuestNoticesOf(event);
    if (n && !ProgramLoading())
        emit n->guestsChanged();
}

void AnnounceSeatListChanged(TGuestNotifier* notices)
{
    if (notices && !ProgramLoading())
        notices->AnnounceList(TGuestNotifier::lnSeatListChanged);
}

// The choice made here holds for the whole scope: a null FNotices silences the destructor too, so
// a load that begins or ends in between cannot split the pair. The notifier is a plain pointer and
// must outlive the scope.
TGuestChangeScope::TGuestChangeScope(TGuestNotifier* notices) : FNotices(ProgramLoading() ? nullptr : notices)
{
    if (FNotices)
        emit FNotices->guestsAboutToChange();
}

TGuestChangeScope::~TGuestChangeScope()
{
    if (FNotices)
        emit FNotices->guestsChanged();
}

TRoleChangeScope::TRoleChangeScope(TGuestNotifier* notices) : FNotices(ProgramLoading() ? nullptr : notices)
{
    if (FNotices)
        emit FNotices->rolesAboutToChange();
}

TRoleChangeScope::~TRoleChangeScope()
{
    if (FNotices)
        emit FNotices->rolesChanged();
}

namespace {
int g_linkHolds = 0;
// The notices owed a guestLinksChanged when the last hold goes; an event
// freed meanwhile drops out by itself.
QList<QPointer<TGuestNotifier>> g_linksChanged;

// Loading is asked about when the signal is due, so a notice owed under a hold is dropped if a
// file is still being read as the last hold goes.
void sendLinksChanged(TGuestNotifier* n)
{
    if (n && !ProgramLoading())
        emit n->guestLinksChanged();
}
} // namespace

TGuestLinkNoticeHold::TGuestLinkNoticeHold() { ++g_linkHolds; }

TGuestLinkNoticeHold::~TGuestLinkNoticeHold()
{
    if (--g_linkHolds > 0)
        return;
    // The list is emptied before the first signal, so a slot that makes and drops a hold of its
    // own fills a fresh list and not the one being walked.
    const QList<QPointer<TGuestNotifier>> owed = std::exchange(g_linksChanged, {});
    for (const QPointer<TGuestNotifier>& n : owed)
        sendLinksChanged(n.data());
}

void AnnounceGuestLinksChanged(IEventData* event)
{
    TGuestNotifier* n = GuestNoticesOf(event);
    if (!n)
        return;
    if (g_linkHolds > 0) {
        // One entry per notifier: five changed links under a hold still give one signal.
        if (!g_linksChanged.contains(n))
            g_linksChanged.append(n);
        return;
    }
    sendLinksChanged(n);
}
