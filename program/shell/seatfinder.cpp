/*
 * Leads from a guest to a blinking seat: the guest's seat gives the room, and the first window
 * showing that room that is also a page of the tab host comes to the front. The timer then keeps
 * the shared blink counter moving.
 */
#include "shell/seatfinder.h"

#include "event/eventdata.h"
#include "foundation/programstate.h"
#include "rooms/guest.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"
#include "roomview/roomwindow.h"
#include "roomview/roomwindows.h"
#include "shell/windowfactory.h"

#include <QTabWidget>

TSeatFinder::TSeatFinder(TProgramState& state, TShellNotices& notices, TRoomWindows& rooms, QTabWidget& pages)
    : state_(state), notices_(notices), rooms_(rooms), pages_(pages)
{
    timer_.setInterval(500);
    connect(&timer_, &QTimer::timeout, this, &TSeatFinder::tick);
}

void TSeatFinder::StartBlinking() { timer_.start(); }
// Only the timer stops; the room keeps its blink object and the counter its value.
void TSeatFinder::StopBlinking() { timer_.stop(); }
bool TSeatFinder::Blinking() const { return timer_.isActive(); }

void TSeatFinder::tick()
{
    // Raised before the notice, so a listener that reads the counter gets the new value.
    state_.SetBlinkCounter(state_.BlinkCounter() + 1);
    emit notices_.blinkTick();
}

void TSeatFinder::FindGuestSeat(TOV_Guest* guest)
{
    TOV_Seat* seat = guest ? guest->Seat() : nullptr;
    TOV_Group* room = seat ? seat->GetParentGroup() : nullptr;
    if (!room)
        return;
    room->SetBlinkObject(nullptr);
    if (TEventDataset* ev = state_.EventData())
        ev->GuestList()->ResetGuestObjectStates();
    for (TRoomWindow* w : rooms_.Showing(room)) {
        if (pages_.indexOf(w) >= 0) {
            pages_.setCurrentWidget(w);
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
