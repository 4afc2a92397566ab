// Events of many rooms opened in the main window as ov builds it: every room
// gets its tab at once (or its entry in the shared window's room list), and
// a room's window is built when the user turns to it.

#include "roomprogramenv.h"
#include "support/hostileinput.h"

#include <QComboBox>

namespace {

class LargeEventTest : public RoomProgramTest {
protected:
    // An event of `rooms` empty rooms named "Room 1" ... in the documents
    // folder.
    QString WriteRooms(int rooms, const QString& name)
    {
        QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<orvanel-event version=\"2.0\">\n<rooms>\n";
        for (int r = 1; r <= rooms; ++r) {
            const QByteArray name = "Room " + QByteArray::number(r);
            text += "<room description=\"" + name +
                "\">\n<group left=\"0\" top=\"0\" width=\"600\" height=\"600\" "
                "name=\"" +
                name + "\" >\n</group>\n</room>\n";
        }
        return WriteFile(name, text + "</rooms>\n</orvanel-event>\n");
    }
    // File > Open with the file chosen in the dialog, until the event loop
    // is idle again.
    void OpenThroughTheMenu(const QString& file)
    {
        prompts.queueFiles(QStringList{file});
        EXPECT_TRUE(ChooseMenuEntry(QStringLiteral("LOADEVENT")));
        QApplication::processEvents();
    }
    // How the time of opening an event of many rooms grows with their
    // number: "at once" means no room costs more as there are more of them
    // (the rooms' windows are counted by the tests). Leaves an event of
    // 1000 rooms open.
    double OpenGrowth()
    {
        return ovtest::DoublingGrowth(
            [&](int rooms) {
                OpenThroughTheMenu(WriteRooms(rooms, QStringLiteral("rooms%1.ove").arg(rooms)));
                EXPECT_EQ(Rooms()->Count(), rooms);
            },
            500);
    }
    int BuiltRoomWindows()
    {
        int built = 0;
        for (TRoomWindow* w : Window().RoomWindows().Windows())
            built += w->Built() ? 1 : 0;
        return built;
    }
};

} // namespace

TEST_F(LargeEventTest, AThousandRoomsOpenAtOnceEachOnItsTabBuiltWhenChosen)
{
    OvWithSample();
    QWidget* front = Window().PageControl()->currentWidget();
    EXPECT_LT(OpenGrowth(), ovtest::kLinearGrowth);
    ASSERT_EQ(Rooms()->Count(), 1000);

    // Every room shows on a tab: the first in the shared start windows, the
    // others on tabs of their own named after them, in the order of the
    // rooms. The page that was in front stays there.
    QStringList tabbed;
    for (TRoomWindow* w : RoomTabs())
        if (!w->MultiRoomView() && w->Room())
            tabbed << TabText(w);
    ASSERT_EQ(tabbed.size(), 999);
    EXPECT_EQ(tabbed.front(), QStringLiteral("Room 2"));
    EXPECT_EQ(tabbed.back(), QStringLiteral("Room 1000"));
    for (int i = 0; i < Rooms()->Count(); ++i) {
        TRoomWindow* w = FirstWindowShowing(RoomAt(i));
        ASSERT_TRUE(w && Window().PageControl()->indexOf(w) >= 0) << i;
        EXPECT_TRUE(Window().PageControl()->isTabVisible(Window().PageControl()->indexOf(w))) << i;
    }
    EXPECT_EQ(Window().PageControl()->currentWidget(), front);
    // Only the windows a user has looked at are built.
    EXPECT_LE(BuiltRoomWindows(), 2);

    // Designing room 500 from the Rooms menu brings its window forward,
    // built, showing the room.
    TOV_Group* room500 = RoomAt(499);
    ASSERT_TRUE(ChooseSubMenuEntry(QStringLiteral("EDITROOM_SEL"), QStringLiteral("Room 500")));
    TRoomWindow* shown = CurrentRoomWindow();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Room(), room500);
    EXPECT_TRUE(shown->Built());
    EXPECT_EQ(shown->Canvas()->ObjTree(), room500);
    EXPECT_EQ(shown->Viewmode(), vmRoomDesigner);
    EXPECT_EQ(TabText(shown), QStringLiteral("Room 500"));

    // The second room's tab, clicked, shows its room.
    QTabBar* tabBar = Window().PageControl()->tabBar();
    TRoomWindow* first = FirstWindowShowing(RoomAt(1));
    ASSERT_TRUE(first && !first->Built());
    const int index = Window().PageControl()->indexOf(first);
    tabBar->setCurrentIndex(index - 1 >= 0 ? index - 1 : index); // the tab row scrolled to it
    QApplication::processEvents();
    QTest::mouseClick(tabBar, Qt::LeftButton, {}, tabBar->tabRect(index).center());
    QApplication::processEvents();
    EXPECT_EQ(CurrentRoomWindow(), first);
    EXPECT_TRUE(first->Built());
    EXPECT_EQ(first->Canvas()->ObjTree(), RoomAt(1));

    // The shared room window lists every room once, in the order of names.
    ASSERT_TRUE(Run(QStringLiteral("ROOM_DESIGNER")));
    TRoomWindow* shared = nullptr;
    for (TRoomWindow* w : RoomTabs())
        if (w->MultiRoomView())
            shared = w;
    ASSERT_TRUE(shared);
    Window().PageControl()->setCurrentWidget(shared);
    QApplication::processEvents();
    auto* selector = shared->findChild<QComboBox*>(QStringLiteral("RoomSelCombo"));
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->count(), 1000);
    EXPECT_EQ(selector->itemText(0), QStringLiteral("Room 1"));
    EXPECT_EQ(selector->itemText(1), QStringLiteral("Room 10"));
}

// With one shared room window the thousand rooms are entries of its room
// selector, listed once when the event is open.
TEST_F(LargeEventTest, AThousandRoomsOpenAtOnceInTheSharedRoomWindow)
{
    Window(); // the program state comes with the main window
    ProgramState()->SystemData()->SetField(QStringLiteral("SYS_MULTIROOMVIEW"), QStringLiteral("1"));
    OvWithSample();
    const int windows = static_cast<int>(Window().RoomWindows().Windows().size());
    EXPECT_LT(OpenGrowth(), ovtest::kLinearGrowth);
    ASSERT_EQ(Rooms()->Count(), 1000);
    EXPECT_EQ(static_cast<int>(Window().RoomWindows().Windows().size()), windows);

    ASSERT_TRUE(Run(QStringLiteral("ROOM_DESIGNER")));
    TRoomWindow* shared = CurrentRoomWindow();
    ASSERT_TRUE(shared && shared->MultiRoomView());
    EXPECT_EQ(shared->Room(), RoomAt(0));
    auto* selector = shared->findChild<QComboBox*>(QStringLiteral("RoomSelCombo"));
    ASSERT_TRUE(selector);
    ASSERT_EQ(selector->count(), 1000);
    // Choosing an entry as a user does shows that room.
    const int entry = selector->findText(QStringLiteral("Room 777"));
    ASSERT_GE(entry, 0);
    selector->setCurrentIndex(entry);
    emit selector->activated(entry);
    EXPECT_EQ(shared->Room(), RoomAt(776));
    EXPECT_EQ(shared->windowTitle(), QStringLiteral("Room: Room 777"));
}
