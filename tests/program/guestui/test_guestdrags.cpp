// Guests dragged from the guest list into a room window beside it, the drag
// delivered as Qt delivers a real one: it starts over the list, enters the
// room over the empty floor and travels to the seat.

#include "guestuienv.h"

#include "rooms/seat.h"
#include "roomview/roomcanvas.h"
#include "roomview/roomwindow.h"
#include "support/program/guestdrags.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>

namespace {

class GuestDragTest : public GuestUiTest {
protected:
    // A point of the canvas over the floor, shown in the window, between the
    // seat and the canvas's edge; none when there is no such point.
    static std::optional<QPoint> floorNear(QWidget* host, TRoomCanvas* canvas, const QPoint& seat)
    {
        for (int d = 40; d < 600; d += 10)
            for (const QPoint& step : {QPoint(d, 0), QPoint(0, d), QPoint(-d, 0), QPoint(0, -d)}) {
                const QPoint p = seat + step;
                if (canvas->rect().contains(p) && !canvas->getObjectAt(p) &&
                    host->childAt(canvas->mapTo(host, p)) == canvas)
                    return p;
            }
        return std::nullopt;
    }
};

} // namespace

TEST_F(GuestDragTest, AnUnseatedGuestDraggedOverTheFloorOntoAFreeSeatTakesIt)
{
    TEventDataset* ev = openSample();
    TRoomWindows rooms(mainForm.State());
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    auto* list = new TGuestTreeviewFrame(&mainForm.State(), filters.get(), &host);
    auto* room = new TRoomWindow(vmGuestMode, true, rooms, &host);
    layout->addWidget(list);
    layout->addWidget(room, 2);
    host.resize(1500, 800);
    host.show();
    QApplication::processEvents();
    // The whole room in view.
    room->ZoomToFit();
    QApplication::processEvents();
    TRoomCanvas* canvas = room->Canvas();
    ASSERT_NE(canvas->ObjTree(), nullptr);

    // An unseated guest and a free seat without a role, shown in the window.
    TOV_Guest* guest = nullptr;
    for (int i = 0; i < ev->GuestList()->count() && !guest; ++i)
        if (!ev->GuestList()->GuestAt(i)->IsSeated() && ev->GuestList()->GuestAt(i)->ERole() == 0)
            guest = ev->GuestList()->GuestAt(i);
    ASSERT_NE(guest, nullptr);
    TOV_Seat* seat = nullptr;
    QPoint seatAt;
    QList<TOV_Seat*> seats;
    canvas->ObjTree()->GetSeats(seats);
    for (TOV_Seat* s : seats) {
        if (seat || s->EGuest() || s->ESeatRole() > 0)
            continue;
        TXYWH r;
        s->GetObjectWorldRect(r);
        const QPoint c = canvas->ViewToScreen(QRect(r.x, r.y, r.width, r.height)).center();
        if (host.childAt(canvas->mapTo(&host, c)) == canvas && canvas->getObjectAt(c) == s) {
            seat = s;
            seatAt = c;
        }
    }
    ASSERT_NE(seat, nullptr) << "a free seat in view";
    const std::optional<QPoint> floor = floorNear(&host, canvas, seatAt);
    ASSERT_TRUE(floor) << "empty floor beside the seat";

    // The list's own drag data of the selected guest.
    list->SelectGuest(guest, false, true);
    const QModelIndexList rows = list->Tree()->selectionModel()->selectedIndexes();
    ASSERT_FALSE(rows.isEmpty());
    std::unique_ptr<QMimeData> data(list->Model()->mimeData(rows));
    ASSERT_NE(data, nullptr);
    const QPoint overList = list->Tree()->viewport()->mapTo(
        &host, list->Tree()->visualRect(list->Model()->IndexOf(list->NodeOfGuest(guest))).center());

    QList<QPoint> path{overList};
    path += PathOf(canvas->mapTo(&host, *floor), canvas->mapTo(&host, seatAt));
    EXPECT_TRUE(DragAlongPath(&host, *data, path));
    EXPECT_EQ(guest->Seat(), seat);
    EXPECT_EQ(seat->EGuest(), guest);

    // Let go over the floor, an unseated guest is refused.
    guest->Unseat();
    EXPECT_FALSE(DragAlongPath(&host, *data, {overList, canvas->mapTo(&host, *floor)}));
    EXPECT_FALSE(guest->IsSeated());
}
