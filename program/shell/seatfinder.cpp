// Finding a guest's seat: the room that holds it comes to the front, scrolls
// to the seat and makes it blink, driven by the main window's blink timer.

#include "event/eventdata.h"
#include "foundation/programstate.h"
#include "rooms/guest.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"
#include "roomview/roomwindow.h"
#include "roomview/roomwindows.h"
#include "shell/mainwindow.h"

#include <QTabWidget>
#include <QTimer>

void TOVMainWindow::createTimers()
{
    blinkTimer_ = new QTimer(this);
    blinkTimer_->setInterval(500);
    connect(blinkTimer_, &QTimer::timeout, this, &TOVMainWindow::BlinkTimerTimer);
}

void TOVMainWindow::StartBlinking() { blinkTimer_->start(); }
void TOVMainWindow::StopBlinking() { blinkTimer_->stop(); }
bool TOVMainWindow::Blinking() const { return blinkTimer_->isActive(); }

void TOVMainWindow::BlinkTimerTimer()
{
    state_->SetBlinkCounter(state_->BlinkCounter() + 1);
    emit shellNotices_->blinkTick();
}

void TOVMainWindow::DoFindGuestSeat(TOV_Guest* guest)
{
    TOV_Seat* seat = guest ? guest->Seat() : nullptr;
    TOV_Group* room = seat ? seat->GetParentGroup() : nullptr;
    if (!room)
        return;
    room->SetBlinkObject(nullptr);
    if (TEventDataset* ev = state_->EventData())
        ev->GuestList()->ResetGuestObjectStates();
    for (TRoomWindow* w : roomWindows_->Showing(room)) {
        if (pageControl_->indexOf(w) >= 0) {
            pageControl_->setCurrentWidget(w);
            break;
        }
    }
    room->SetBlinkObject(seat);
    room->ScrollIntoView(seat);
    StartBlinking();
    if (guest->GuestlinkCount() > 0)
        guest->MarkLinkedGuests();
    room->InvalidateViews();
}
