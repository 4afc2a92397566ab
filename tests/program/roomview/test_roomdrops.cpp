// The drop rules of the room canvas, with drop events carrying the drag
// objects' mime data.

#include "roomcanvastest.h"

using RoomDropTest = RoomWindowTest;

TEST_F(RoomDropTest, GuestsOnSeatsSwapTakeAndLeave)
{
    QList<TOV_Seat*> taken;
    for (TOV_Seat* s : seats(room()))
        if (s->EGuest() && s->ESeatRole() == 0)
            taken << s;
    ASSERT_GE(taken.size(), 2);
    TOV_Seat* a = taken[0];
    TOV_Seat* b = taken[1];
    TOV_Guest* ga = a->EGuest();
    TOV_Guest* gb = b->EGuest();
    event->SetModified(false);

    // A seated guest onto an occupied seat: the two swap.
    EXPECT_TRUE(drop(std::make_unique<TGuestDragObject>(ga), centre(b)));
    EXPECT_EQ(b->EGuest(), ga);
    EXPECT_EQ(a->EGuest(), gb);
    EXPECT_TRUE(event->Modified());

    // A seated guest onto empty floor: unseated.
    const QPoint floor(canvas->width() - 3, canvas->height() - 3);
    ASSERT_EQ(canvas->getObjectAt(floor), nullptr);
    EXPECT_TRUE(drop(std::make_unique<TGuestDragObject>(ga), floor));
    EXPECT_FALSE(ga->IsSeated());
    // An unseated guest onto empty floor is refused.
    EXPECT_FALSE(drop(std::make_unique<TGuestDragObject>(ga), floor));

    // An unseated guest onto an occupied seat takes it; the other leaves.
    EXPECT_TRUE(drop(std::make_unique<TGuestDragObject>(ga), centre(a)));
    EXPECT_EQ(a->EGuest(), ga);
    EXPECT_FALSE(gb->IsSeated());

    // In the room designer guest drags are refused.
    window->SetViewmode(vmRoomDesigner);
    EXPECT_FALSE(drop(std::make_unique<TGuestDragObject>(gb), centre(b)));
    EXPECT_FALSE(gb->IsSeated());

    // Foreign data: refused.
    QMimeData foreign;
    foreign.setData(MimeGuests, gb->Key().toUtf8());
    QDragEnterEvent enter(centre(b), Qt::MoveAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(RoomDropTest, SeveralGuestsOntoATableAreSeatedThere)
{
    TOV_Table* table = seatWhere(true)->ETable();
    table->UnseatAllGuests();
    auto drag = TGuestDragObject::CreateEmpty();
    QList<TOV_Guest*> chosen;
    for (TOV_Guest* g : guests())
        if (!g->IsSeated() && chosen.size() < 2)
            chosen << g;
    ASSERT_EQ(chosen.size(), 2);
    for (TOV_Guest* g : chosen)
        drag->AddGuest(g);
    EXPECT_TRUE(drop(std::move(drag), centre(table)));
    for (TOV_Guest* g : chosen) {
        ASSERT_TRUE(g->IsSeated());
        EXPECT_EQ(g->Seat()->ETable(), table);
    }
}

TEST_F(RoomDropTest, CtrlDragsTheEscortAlong)
{
    TOV_Guest* guest = nullptr;
    for (TOV_Guest* g : guests())
        if (!guest && g->Escort() && g->IsSeated() && g->Escort()->IsSeated())
            guest = g;
    ASSERT_NE(guest, nullptr);
    TOV_Guest* escort = guest->Escort();
    // A table of neither, with two seats made free.
    TOV_Table* table = nullptr;
    for (TOV_Seat* s : seats(room()))
        if (!table && s->ETable() && s->ESeatRole() == 0 && s->ETable() != guest->Seat()->ETable() &&
            s->ETable() != escort->Seat()->ETable())
            table = s->ETable();
    ASSERT_NE(table, nullptr);
    QList<TOV_Seat*> freed;
    for (TOV_Seat* s : seats(room()))
        if (s->ETable() == table && s->ESeatRole() == 0 && freed.size() < 2) {
            if (s->EGuest())
                s->EGuest()->Unseat();
            freed << s;
        }
    ASSERT_EQ(freed.size(), 2);

    const auto dropAt = [&](TOV_Seat* seat, Qt::KeyboardModifiers mods) {
        TOVDragMimeData mime(std::make_unique<TGuestDragObject>(guest));
        const QPoint at = centre(seat);
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, mods);
        QApplication::sendEvent(canvas, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, mods);
        QApplication::sendEvent(canvas, &move);
        QDropEvent d(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, mods);
        QApplication::sendEvent(canvas, &d);
        return d.isAccepted();
    };
    // Without Ctrl the escort keeps its seat.
    TOV_Seat* escortSeat = escort->Seat();
    EXPECT_TRUE(dropAt(freed[0], Qt::NoModifier));
    EXPECT_EQ(freed[0]->EGuest(), guest);
    EXPECT_EQ(escort->Seat(), escortSeat);
    // With Ctrl held the escort follows to the same table.
    EXPECT_TRUE(dropAt(freed[1], Qt::ControlModifier));
    EXPECT_EQ(freed[1]->EGuest(), guest);
    ASSERT_TRUE(escort->IsSeated());
    EXPECT_EQ(escort->Seat()->ETable(), table);
}

TEST_F(RoomDropTest, RoleSeatRefusesAGuestOfAnotherRole)
{
    TOV_Seat* seat = seatWhere(false);
    ASSERT_TRUE(seat);
    TOV_Guest* guest = nullptr;
    for (TOV_Guest* g : guests())
        if (!g->IsSeated())
            guest = g;
    ASSERT_TRUE(guest);
    // A role the guest does not have.
    int other = 0;
    for (int id = 1; id < 2048 && !other; ++id) {
        seat->SetESeatRole(id);
        if (seat->ESeatRole() == id && !seat->CanSeatGuest(guest))
            other = id;
    }
    if (!other)
        GTEST_SKIP() << "no role refuses the guest";
    EXPECT_FALSE(drop(std::make_unique<TGuestDragObject>(guest), centre(seat)));
    EXPECT_FALSE(guest->IsSeated());
}

TEST_F(RoomDropTest, TableFromAnotherRoomMovesWithItsGuests)
{
    // A second window shows the other room; its selected table is dragged
    // into this one.
    TRoomWindow other(vmRoomDesigner, true, rooms);
    other.SetRoom(room(1));
    TOV_Seat* seated = seatWhere(true, room(1));
    ASSERT_TRUE(seated) << "the garden has seated guests";
    TOV_Table* table = seated->ETable();
    TOV_Guest* guest = seated->EGuest();
    other.Canvas()->SelectObject(table, true);
    const int here = room(0)->TableCount();
    const int there = room(1)->TableCount();

    window->SetViewmode(vmRoomDesigner);
    auto drag = std::make_unique<TGroupDragObject>(table, 0, 0, dsRoomEditor);
    TGroupDragObject* raw = drag.get();
    TOVDragMimeData mime(std::move(drag));
    const QPoint at(40, 40);
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &enter);
    ASSERT_TRUE(enter.isAccepted());
    // The original is gone from the garden and from its window's selection.
    EXPECT_EQ(room(1)->TableCount(), there - 1);
    EXPECT_TRUE(other.Canvas()->Selection().isEmpty());
    TOV_Object* copy = raw->Group();
    ASSERT_NE(copy, table);
    EXPECT_EQ(copy->GetParentGroup(), room(0));
    EXPECT_EQ(room(0)->TableCount(), here + 1);
    ASSERT_TRUE(guest->IsSeated()); // the guests came along
    EXPECT_EQ(TOV_Object::FindOutermostTable(guest->Seat()), copy);
    QDropEvent d(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &d);
    EXPECT_TRUE(d.isAccepted());
    EXPECT_EQ(canvas->Selection(), QList<TOV_Object*>{copy});
    other.grab(); // the garden paints without the freed table

    // In guest placement room objects are refused.
    window->SetViewmode(vmGuestMode);
    EXPECT_FALSE(drop(std::make_unique<TGroupDragObject>(copy, 0, 0, dsRoomEditor), at));
}

TEST_F(RoomDropTest, PressingASeatedGuestStartsAGuestDrag)
{
    TOV_Seat* seat = seatWhere(true);
    const QPoint p = centre(seat);
    mouse(QEvent::MouseButtonPress, p);
    mouse(QEvent::MouseMove, p + QPoint(3, 3));
    EXPECT_FALSE(started);
    mouse(QEvent::MouseMove, p + QPoint(6, 0));
    mouse(QEvent::MouseButtonRelease, p + QPoint(6, 0));
    auto* g = dynamic_cast<TGuestDragObject*>(started.get());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->guest(), seat->EGuest());
}
