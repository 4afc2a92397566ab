/*
 * Connects one lambda per listed notice kind, each adding its kind to a single shared list, so a
 * test can check the order across kinds as well as the count of one.
 */
#pragma once
// Records the list notices a notifier sends, in order, for tests.

#include "foundation/ovmsgdlg.h"
#include "rooms/guestnotifier.h"

#include <QList>
#include <QObject>

class TNoticeRecorder : public QObject {
public:
    using Notice = TGuestNotifier::TListNotice;

    explicit TNoticeRecorder(TGuestNotifier* notifier)
    {
        // Without a notifier the list stays empty. With one, having this as the receiver ends the
        // connections when the recorder is destroyed.
        if (notifier)
            for (Notice notice : {TGuestNotifier::lnGuestListChanged, TGuestNotifier::lnGuestListClearing,
                                  TGuestNotifier::lnGroupListChanged, TGuestNotifier::lnGroupListClearing,
                                  TGuestNotifier::lnRoleListChanged, TGuestNotifier::lnRoleImagesChanged,
                                  TGuestNotifier::lnSeatListChanged})
                connect(notifier, TGuestNotifier::ListSignal(notice), this, [this, n = notice] {
                    notices << n;
                    // Delivery must keep modal boxes away.
                    allDelivering = allDelivering && ListenerDeliveryActive();
                });
    }
    int count(Notice n) const { return static_cast<int>(notices.count(n)); }

    QList<Notice> notices;
    // Stays false after a single notice outside a delivery; it is also true when no notice came.
    bool allDelivering = true;
};
