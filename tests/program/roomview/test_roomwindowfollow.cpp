// Several room windows on one room: each follows the room's notices (tree
// changes, captions, blinking, colours), and when the room goes the
// multi-room window shows the first room left while a window of that room
// alone closes.

#include "roomcanvastest.h"

#include "foundation/dataset.h"
#include "platform/prompts.h"

#include <QPointer>

namespace {

class RoomWindowFollowTest : public RoomWindowTest {
protected:
    void SetUp() override
    {
        RoomWindowTest::SetUp();
        // A second window of one room (rooms not shared), on the same room.
        mainForm.State().SystemData()->SetField("SYS_MULTIROOMVIEW", "0");
        single = AddRoomViewCommand(rooms, vmGuestMode);
        ASSERT_TRUE(single);
        single->resize(700, 500);
        single->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        delete single.data();
        RoomWindowTest::TearDown();
    }

    static QImage picture(QWidget* w)
    {
        QApplication::processEvents();
        return w->grab().toImage();
    }

    QPointer<TRoomWindow> single;
};

TEST_F(RoomWindowFollowTest, TwoWindowsOnOneRoomFollowAnEditInEither)
{
    ASSERT_FALSE(single->MultiRoomView());
    ASSERT_EQ(single->Room(), room(0));
    EXPECT_EQ(rooms.Showing(room(0)), (QList<TRoomWindow*>{window.get(), single.data()}));
    const int seatsBefore = single->SeatCount();
    const QImage before = picture(single);

    // A table deleted in the first window by the keyboard: the second one
    // counts the seats anew and paints the room without it.
    window->SetViewmode(vmRoomDesigner);
    TOV_Seat* seat = seatWhere(true);
    ASSERT_TRUE(seat);
    TOV_Table* table = seat->ETable();
    const int going = table->SeatCount();
    mouse(QEvent::MouseButtonPress, centre(table));
    mouse(QEvent::MouseButtonRelease, centre(table));
    canvas->SelectObject(table, true);
    key(Qt::Key_Delete);
    EXPECT_EQ(single->SeatCount(), seatsBefore - going);
    EXPECT_EQ(window->SeatCount(), seatsBefore - going);
    EXPECT_EQ(single->StatusTexts().value(0), QString::number(seatsBefore - going));
    EXPECT_NE(picture(single), before);

    // Renamed: both captions; the multi-room window names it as a room.
    prompts.queueText(QStringLiteral("Ballroom"));
    EXPECT_TRUE(RenameRoomCommand(rooms, room(0)));
    EXPECT_EQ(single->windowTitle(), "Ballroom");
    EXPECT_EQ(window->windowTitle(), "Room: Ballroom");

    // Finding a seat: both canvases let it blink, and stop again.
    TOV_Seat* other = seats(room(0)).front();
    room(0)->SetBlinkObject(other);
    EXPECT_EQ(window->Canvas()->GetBlinkObject(), other);
    EXPECT_EQ(single->Canvas()->GetBlinkObject(), other);
    EXPECT_TRUE(other->Blinking());
    room(0)->SetBlinkObject(nullptr);
    EXPECT_EQ(single->Canvas()->GetBlinkObject(), nullptr);
    EXPECT_FALSE(other->Blinking());

    // A window that shows another room hears nothing of this one.
    single->SetRoom(room(1));
    EXPECT_EQ(single->windowTitle(), room(1)->EName());
    room(0)->SetEName("Hall");
    room(0)->UpdateViewCaptions();
    EXPECT_EQ(window->windowTitle(), "Room: Hall");
    EXPECT_EQ(single->windowTitle(), room(1)->EName());
    room(0)->SetBlinkObject(other);
    EXPECT_EQ(single->Canvas()->GetBlinkObject(), nullptr);
    room(0)->SetBlinkObject(nullptr);
    picture(single);
}

TEST_F(RoomWindowFollowTest, RemovingTheRoomMovesTheSharedWindowAndClosesTheOther)
{
    TOV_Group* going = room(0);
    TOV_Group* staying = room(1);
    // Something selected and under the context menu in both windows.
    TOV_Seat* seat = seatWhere(true);
    canvas->SelectObject(seat->ETable(), true);
    single->Canvas()->SelectObject(seat->ETable(), true);

    prompts.queueMessage(ov::mrYes);
    EXPECT_TRUE(RemoveRoomCommand(rooms, going));
    EXPECT_EQ(event->RoomList()->Count(), 1);
    // The shared window shows the room left at once, with nothing of the
    // freed one.
    EXPECT_EQ(window->Room(), staying);
    EXPECT_EQ(canvas->ObjTree(), staying);
    EXPECT_TRUE(canvas->Selection().isEmpty());
    EXPECT_EQ(window->windowTitle(), "Room: " + staying->EName());
    EXPECT_EQ(window->SeatCount(), staying->SeatCount());
    // The other window let go of the room and closes once the command is over.
    ASSERT_TRUE(single);
    EXPECT_EQ(single->Room(), nullptr);
    EXPECT_EQ(single->Canvas()->ObjTree(), nullptr);
    EXPECT_TRUE(single->Canvas()->Selection().isEmpty());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(single.isNull());
    EXPECT_EQ(rooms.Windows(), QList<TRoomWindow*>{window.get()});
    savePicture("roomwindow_after_room_removed.png");

    // The last room removed from the list itself (no command): the shared
    // window lets go at once and shows no room.
    event->RoomList()->RemoveRoom(event->RoomList()->RoomAt(0));
    EXPECT_EQ(window->Room(), nullptr);
    EXPECT_EQ(canvas->ObjTree(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(window->Room(), nullptr);
    EXPECT_EQ(window->windowTitle(), "Room:");
    grab();
}

TEST_F(RoomWindowFollowTest, ARoomRemovedByTheRoomListIsFollowedOnceFreed)
{
    // A room removed by the room list itself, not through the command: the
    // shared window shows the first room left once it is freed (at the
    // latest when the event loop runs again), never the freed one.
    TOV_Group* added = event->RoomList()->AddRoom("Annex");
    window->SetRoom(added);
    single->SetRoom(added);
    event->RoomList()->RemoveRoom(added->Room());
    EXPECT_NE(window->Room(), added);
    EXPECT_EQ(single->Room(), nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(window->Room(), room(0));
    EXPECT_TRUE(single.isNull());
    grab();
}

} // namespace
