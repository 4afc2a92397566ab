// The guest model's notices and their scopes.

#include "rooms/guestnotifier.h"

#include "foundation/mainform.h"
#include "rooms/eventservices.h"
#include "rooms/guestservices.h"

TGuestNotifier::TGuestNotifier(QObject* parent) : QObject(parent) {}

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
    case lnSeatListChanged: break;
    }
    return &TGuestNotifier::seatListChanged;
}

TGuestNotifier* OpenEventNotices()
{
    IEventData* ev = OpenEvent();
    return ev ? ev->GuestNotices() : nullptr;
}

void AnnounceGuestsChanged()
{
    TGuestNotifier* n = OpenEventNotices();
    if (n && !GuestEventLoading())
        emit n->guestsChanged();
}

void AnnounceSeatListChanged(TGuestNotifier* notices)
{
    if (notices && !GuestEventLoading())
        notices->AnnounceList(TGuestNotifier::lnSeatListChanged);
}

TGuestChangeScope::TGuestChangeScope(TGuestNotifier* notices) : FNotices(GuestEventLoading() ? nullptr : notices)
{
    if (FNotices)
        emit FNotices->guestsAboutToChange();
}

TGuestChangeScope::~TGuestChangeScope()
{
    if (FNotices)
        emit FNotices->guestsChanged();
}

TRoleChangeScope::TRoleChangeScope(TGuestNotifier* notices) : FNotices(GuestEventLoading() ? nullptr : notices)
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
bool g_linksChanged = false;

void sendLinksChanged()
{
    if (GuestEventLoading())
        return;
    if (TGuestNotifier* n = OpenEventNotices())
        emit n->guestLinksChanged();
}
} // namespace

TGuestLinkNoticeHold::TGuestLinkNoticeHold() { ++g_linkHolds; }

TGuestLinkNoticeHold::~TGuestLinkNoticeHold()
{
    if (--g_linkHolds > 0 || !g_linksChanged)
        return;
    g_linksChanged = false;
    sendLinksChanged();
}

void AnnounceGuestLinksChanged()
{
    if (g_linkHolds > 0) {
        g_linksChanged = true;
        return;
    }
    sendLinksChanged();
}
