// Where the main window opens a room (added, imported, designed, opened
// with its event), the commands on a room's tab, closing room windows (the
// others and the table designer go on), the zoom commands, and a table
// removed through the canvas's context menu.

#include "menuclicks.h"
#include "roomprogramenv.h"

#include "dynforms/formfield.h"
#include "dynforms/promptform.h"
#include "foundation/programstate.h"
#include "guestui/guesttreeframe.h"
#include "guestui/guestwindows.h"
#include "rooms/guest.h"
#include "rooms/seat.h"
#include "rooms/table.h"
#include "support/prompts/scriptedprompts.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QTimer>

namespace {

// Helpers shared by the tests below. A test first sets what has to be in place before the event
// opens (shared room window, language), then calls OvWithSample, and only then looks up rooms,
// windows and guests. The helpers cache nothing but read the running program at each call, so the
// same call before and after a command gives two values to compare.
class RoomWindowsTest : public RoomProgramTest {
protected:
    // SYS_MULTIROOMVIEW as the settings dialog stores it, before the
    // event opens.
    void UseSharedRoomWindow(bool on)
    {
        // The returned window is not used; the call stands first so that the program state is
        // asked for only once the main window is there.
        Window();
        ProgramState()->SystemData()->SetField(QStringLiteral("SYS_MULTIROOMVIEW"),
                                               on ? QStringLiteral("1") : QStringLiteral("0"));
    }
    TOV_Group* RoomNamed(const QString& name)
    {
        // The name must match exactly, and of two rooms with the same name the first in room order
        // wins. Rooms that a test adds or imports are therefore fetched by index, not by name.
        for (int i = 0; i < Rooms()->Count(); ++i)
            if (RoomAt(i)->EName() == name)
                return RoomAt(i);
        return nullptr;
    }
    // A click on the tab of `page`, as a user turns to it.
    void ClickTab(QWidget* page)
    {
        // The page must be on the page control. For another widget indexOf gives -1 and tabRect an
        // empty rectangle, so the click would not land on the page's tab.
        QTabBar* tabs = Window().PageControl()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(Window().PageControl()->indexOf(page)).center());
        // Work queued by the page change has to run before the caller reads which room window is
        // current.
        QApplication::processEvents();
    }
    QAction* EntryOf(QMenu* menu, const QString& name)
    {
        // A null menu counts as an empty one, so the caller gets nullptr and its own assertion
        // reports the missing menu. An entry matches by its object name or by being the very
        // action the main window finds under that name, since a menu can hold either.
        for (QAction* a : menu ? menu->actions() : QList<QAction*>())
            if (a->objectName() == name || a == Window().FindAction(name))
                return a;
        return nullptr;
    }
    int SeatedInEvent()
    {
        // Counts guest by guest instead of asking Event()->SeatedCount(), so that a test can hold
        // the program's own count against this one.
        int n = 0;
        for (int i = 0; i < Event()->GuestList()->count(); ++i)
            n += Event()->GuestList()->GuestAt(i)->IsSeated() ? 1 : 0;
        return n;
    }
};

TEST_F(RoomWindowsTest, EveryRoomHasATabAndAnAddedRoomGetsItsOwn)
{
    OvWithSample();
    // The indexes below rest on this: with two rooms in the sample, the first added room is
    // RoomAt(2) and the second RoomAt(3).
    ASSERT_EQ(Rooms()->Count(), 2);
    // The event's rooms each show on a tab.
    for (int i = 0; i < Rooms()->Count(); ++i) {
        TRoomWindow* w = FirstWindowShowing(RoomAt(i));
        ASSERT_TRUE(w) << RoomAt(i)->EName().toStdString();
        EXPECT_GE(Window().PageControl()->indexOf(w), 0);
    }
    TRoomWindow* garden = FirstWindowShowing(RoomNamed(QStringLiteral("Garden")));
    EXPECT_EQ(TabText(garden), QStringLiteral("Garden"));

    // Added from a room tab's menu: a tab of its own, in front.
    ASSERT_TRUE(RunFromTabMenu(garden, QStringLiteral("ADDROOM")));
    ASSERT_EQ(Rooms()->Count(), 3);
    TRoomWindow* added = FirstWindowShowing(RoomAt(2));
    ASSERT_TRUE(added);
    EXPECT_EQ(CurrentRoomWindow(), added);
    EXPECT_EQ(TabText(added), QStringLiteral("New Room"));
    EXPECT_FALSE(added->MultiRoomView());

    // With no room window used last (a design step used the context up),
    // the next one opens all the same.
    ASSERT_TRUE(RunSubMenuItem(QStringLiteral("EDITROOM_SEL"), QStringLiteral("Garden")));
    // This is the condition the second half is about. If the design step left a context window,
    // the next ADDROOM would merely repeat the case above.
    ASSERT_EQ(Window().ContextRoomWindow(), nullptr);
    ASSERT_TRUE(Run(QStringLiteral("ADDROOM")));
    ASSERT_EQ(Rooms()->Count(), 4);
    TRoomWindow* again = FirstWindowShowing(RoomAt(3));
    ASSERT_TRUE(again);
    EXPECT_NE(again, added);
    EXPECT_EQ(CurrentRoomWindow(), again);
    SavePicture(&Window(), QStringLiteral("main_window_added_rooms.png"));
}

TEST_F(RoomWindowsTest, WithTheSharedRoomWindowAnAddedRoomShowsInIt)
{
    UseSharedRoomWindow(true);
    OvWithSample();
    // The tab count is compared with itself and not with a fixed number: the rooms go from 2 to 3
    // while the tabs stay as many as before, because the front window turns to the new room.
    const QList<TRoomWindow*> before = RoomTabs();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(Run(QStringLiteral("ADDROOM")));
    ASSERT_EQ(Rooms()->Count(), 3);
    EXPECT_EQ(RoomTabs().size(), before.size());
    EXPECT_EQ(Window().RoomWindows().Windows().front()->Room(), RoomAt(2));
    EXPECT_EQ(CurrentRoomWindow(), Window().RoomWindows().Windows().front());
}

TEST_F(RoomWindowsTest, ARoomImportedFromAFileOpensOnATab)
{
    OvWithSample();
    TOV_Group* garden = RoomNamed(QStringLiteral("Garden"));
    const QString file = docsDir.filePath(QStringLiteral("garden.ovr"));
    // Answers are queued before the command that asks for them. The same path is queued twice,
    // once for the export to write and once for the import to read.
    prompts.queueFiles(QStringList{file});
    ASSERT_TRUE(RunFromTabMenu(FirstWindowShowing(garden), QStringLiteral("EXPORTROOM")));
    ASSERT_TRUE(QFile::exists(file));
    prompts.queueFiles(QStringList{file});
    ASSERT_TRUE(Run(QStringLiteral("IMPORTROOM")));
    ASSERT_EQ(Rooms()->Count(), 3);
    TRoomWindow* imported = FirstWindowShowing(RoomAt(2));
    ASSERT_TRUE(imported);
    EXPECT_EQ(CurrentRoomWindow(), imported);
    // The import adds a third room and leaves Garden in place, so the source is still there to
    // compare its table count with the copy's.
    EXPECT_EQ(RoomAt(2)->TableCount(), garden->TableCount());
}

TEST_F(RoomWindowsTest, DesigningARoomNoWindowShowsOpensIt)
{
    // One shared window: the second room is shown by none.
    UseSharedRoomWindow(true);
    OvWithSample();
    TOV_Group* first = RoomAt(0);
    TOV_Group* garden = RoomNamed(QStringLiteral("Garden"));
    // Garden must have no window at this point, or the design step below could simply bring an
    // existing one forward and nothing would be opened.
    ASSERT_TRUE(Window().RoomWindows().Showing(garden).isEmpty());
    // A first design step uses the context up; the second still finds a
    // window for its room.
    ASSERT_TRUE(RunSubMenuItem(QStringLiteral("EDITROOM_SEL"), first->EName()));
    ASSERT_EQ(Window().ContextRoomWindow(), nullptr);
    ASSERT_TRUE(RunSubMenuItem(QStringLiteral("EDITROOM_SEL"), QStringLiteral("Garden")));
    TRoomWindow* w = FirstWindowShowing(garden);
    ASSERT_TRUE(w);
    EXPECT_EQ(CurrentRoomWindow(), w);
    EXPECT_EQ(w->Viewmode(), vmRoomDesigner);
    EXPECT_EQ(Window().WorkflowTabs()->currentIndex(), 1);
    EXPECT_EQ(Window().ContextRoomWindow(), nullptr);
}

TEST_F(RoomWindowsTest, ClosingTheFirstRoomWindowLeavesTheSeatingStepARoom)
{
    OvWithSample();
    const int windows = static_cast<int>(Window().RoomWindows().Windows().size());
    // One window has to remain after the closing, otherwise the steps below would have none to
    // fall back on.
    ASSERT_GT(windows, 1);
    // The window made first is closed from its tab's menu.
    ASSERT_TRUE(RunFromTabMenu(Window().RoomWindows().Windows().front(), QStringLiteral("REMOVEROOMVIEW")));
    EXPECT_EQ(Window().RoomWindows().Windows().size(), windows - 1);
    // Both contexts were set by the tab's menu and have to be empty after the command, so that no
    // later command works on the window that is gone.
    EXPECT_EQ(Window().ContextRoomWindow(), nullptr);
    EXPECT_EQ(Window().CentralTabs().ContextReport(), nullptr);
    // Seating, then designing, then seating again: each shows a room.
    for (const char* step : {"GUEST_PLACEMENT", "EVENT_EDITOR", "ROOM_DESIGNER", "EVENT_EDITOR", "GUEST_PLACEMENT"}) {
        Run(QString::fromLatin1(step));
        // The event step need not show a room, so nothing is checked for it. It is in the list to
        // take the room window out of front, which makes the following step find one by itself.
        if (QLatin1String(step) == QLatin1String("EVENT_EDITOR"))
            continue;
        TRoomWindow* shown = CurrentRoomWindow();
        ASSERT_TRUE(shown) << step;
        EXPECT_TRUE(shown->Room()) << step;
    }
}

// Two room windows and the table designer open: closing one window leaves
// the other one and the designer working, each reached through the
// program's room windows.
TEST_F(RoomWindowsTest, ClosingOneOfTwoRoomWindowsLeavesTheOtherAndTheDesignerWorking)
{
    OvWithSample();
    Run(QStringLiteral("GUEST_PLACEMENT"));
    // A QPointer turns null when its object is deleted. That lets the test ask after the command
    // whether the window is really gone, which a plain pointer could not tell.
    QPointer<TRoomWindow> first = CurrentRoomWindow();
    ASSERT_TRUE(first && first->Room());
    ASSERT_TRUE(Run(QStringLiteral("ADDROOMVIEW")));
    TRoomWindow* second = CurrentRoomWindow();
    ASSERT_TRUE(second && second != first.data());
    ASSERT_TRUE(Run(QStringLiteral("WINDOW_TABLEDESIGNER")));
    TFormTableEditor* designer = Window().RoomWindows().MadeTableDesigner();
    ASSERT_TRUE(designer && designer->isVisible());

    // The first window is used, then closed by the menu command.
    Window().PageControl()->setCurrentWidget(first);
    QApplication::processEvents();
    // The click on the canvas makes this window the context window, and REMOVEROOMVIEW closes that
    // one. The assertion after it makes sure the command does not hit the second window.
    QTest::mouseClick(first->Canvas(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(Window().ContextRoomWindow(), first.data());
    ASSERT_TRUE(Run(QStringLiteral("REMOVEROOMVIEW")));
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(Window().RoomWindows().Windows().contains(second));

    // A click on a seated guest in the other window selects the guest in the
    // guest list.
    Window().PageControl()->setCurrentWidget(second);
    QApplication::processEvents();
    TOV_Seat* seat = nullptr;
    // Stops at the first seat that has a guest; an empty seat would give the click nothing to
    // select.
    for (int i = 0; !seat && i < second->Room()->SeatCount(); ++i)
        if (TOV_Seat* s = second->Room()->GetNthSeat(i); s && s->EGuest())
            seat = s;
    ASSERT_TRUE(seat);
    // Scrolling comes before the conversion to screen coordinates, because a point worked out
    // earlier would be off by the distance scrolled.
    second->Canvas()->ScrollIntoView(seat);
    QApplication::processEvents();
    TXYWH r;
    seat->GetObjectWorldRect(r);
    const QPoint at = second->Canvas()->ViewToScreen(QRect(r.x, r.y, r.width, r.height)).center();
    QTest::mouseClick(second->Canvas(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(Window().GuestListWindow(false));
    EXPECT_EQ(Window().GuestListWindow(false)->GuestTreeviewFrame()->SelectedGuests(),
              QList<TOV_Guest*>{seat->EGuest()});

    // The designer's command still hides and shows the one designer.
    ASSERT_TRUE(Run(QStringLiteral("WINDOW_TABLEDESIGNER")));
    // The command toggles. Its first run above showed the designer, this one hides it and the next
    // shows it again, and the pointer must stay the same throughout: hiding does not make a new
    // designer necessary.
    EXPECT_FALSE(designer->isVisible());
    ASSERT_TRUE(Run(QStringLiteral("WINDOW_TABLEDESIGNER")));
    EXPECT_EQ(Window().RoomWindows().MadeTableDesigner(), designer);
    EXPECT_TRUE(designer->isVisible());
    SavePicture(second, QStringLiteral("room_window_after_another_closed.png"));
}

TEST_F(RoomWindowsTest, RemovingARoomFromItsTabUnseatsItsGuestsAndUsesTheContextUp)
{
    OvWithSample();
    TOV_Group* garden = RoomNamed(QStringLiteral("Garden"));
    TRoomWindow* w = FirstWindowShowing(garden);
    ASSERT_TRUE(w);
    QList<TOV_Seat*> seats;
    garden->GetSeats(seats);
    // Counted while the room still exists. After the removal neither the room, its seats nor its
    // window are touched again, only the numbers taken here.
    int seatedThere = 0;
    for (TOV_Seat* s : seats)
        seatedThere += s->EGuest() ? 1 : 0;
    ASSERT_GT(seatedThere, 0);
    const int seated = Event()->SeatedCount();
    // The two ways of counting must agree at the start, or the differences checked after the
    // removal would prove nothing.
    ASSERT_EQ(seated, SeatedInEvent());

    // The tab's menu names the room in its commands.
    Window().CentralTabs().PageControlContextPopup(
        Window().PageControl()->tabBar()->tabRect(Window().PageControl()->indexOf(w)).center());
    QAction* remove = Window().FindAction(QStringLiteral("REMOVEROOM"));
    // Caption and enabled state are worked out in Update, so it is called by hand after the tab's
    // menu has set the context and before the text is read.
    Window().Actions().Update(remove);
    EXPECT_EQ(remove->text(), QStringLiteral("Re&move room \"Garden\""));
    EXPECT_TRUE(remove->isEnabled());
    QAction* exportRoom = Window().FindAction(QStringLiteral("EXPORTROOM"));
    Window().Actions().Update(exportRoom);
    EXPECT_EQ(exportRoom->text(), QStringLiteral("&Export room \"Garden\"..."));

    prompts.queueMessage(ov::mrYes);
    ASSERT_TRUE(RunFromTabMenu(w, QStringLiteral("REMOVEROOM")));
    EXPECT_EQ(Rooms()->Count(), 1);
    EXPECT_EQ(Window().ContextRoomWindow(), nullptr);
    QApplication::processEvents();
    // The seated count follows at once, in the status line too.
    EXPECT_EQ(SeatedInEvent(), seated - seatedThere);
    EXPECT_EQ(Event()->SeatedCount(), seated - seatedThere);
    Window().Actions().UpdateAll();
    bool shown = false;
    // The label is found by its whole text, as it has no name to look for here. With 10 guests
    // seated and 4 of them in Garden, some label has to read "Seated: 6".
    for (QLabel* l : Window().statusBar()->findChildren<QLabel*>())
        shown = shown || l->text() == QStringLiteral("Seated: %1").arg(seated - seatedThere);
    EXPECT_TRUE(shown);
    // Without a room window used last the commands name no room.
    Window().Actions().Update(remove);
    EXPECT_EQ(remove->text(), QStringLiteral("Re&move room"));
    EXPECT_FALSE(remove->isEnabled());
}

// Answering No lets the test look at the question without losing the room, so the room's name can
// still be read from the window afterwards.
TEST_F(RoomWindowsTest, TheRemoveRoomQuestionAnswersInTheProgramsLanguage)
{
    UseLanguage(QStringLiteral("DE"));
    OvWithSample();
    const int rooms = Rooms()->Count();
    TRoomWindow* w = Window().RoomWindows().Windows().front();
    ASSERT_TRUE(w && w->Room());
    prompts.queueMessage(ov::mrNo);
    ASSERT_TRUE(RunFromTabMenu(w, QStringLiteral("REMOVEROOM")));
    ASSERT_EQ(prompts.messages().size(), 1);
    const ov::MessageRequest& asked = prompts.messages().front();
    ASSERT_GT(asked.buttonCaptions.size(), 1);
    EXPECT_EQ(asked.buttonCaptions.at(0), QStringLiteral("&Ja"));
    EXPECT_EQ(asked.buttonCaptions.at(1), QStringLiteral("&Nein"));
    // Index 1 is the No button: a hasty Enter keeps the room.
    EXPECT_EQ(asked.defaultButton, 1);
    EXPECT_TRUE(asked.text.contains(w->Room()->EName()));
    EXPECT_EQ(Rooms()->Count(), rooms);
}

TEST_F(RoomWindowsTest, TheGridOfTheShippedColourIsSeenInTheRoom)
{
    OvWithSample();
    ASSERT_TRUE(Run(QStringLiteral("ROOM_DESIGNER")));
    TRoomWindow* w = CurrentRoomWindow();
    ASSERT_TRUE(w && w->Room());
    TRoomCanvas* canvas = w->Canvas();
    // The shipped colour is kept as stored: blue, all but transparent.
    EXPECT_EQ(qAlpha(canvas->GridColor()), 4);
    QAction* grid = w->Command(QStringLiteral("SHOW_GRID"));
    ASSERT_TRUE(grid);
    // Counts the pixels in which blue exceeds red by more than 30. White or grey gives 0 and is
    // left out; red 200 with blue 240 gives 40 and counts. Pending events run first, so that the
    // picture shows the grid as last switched.
    auto bluish = [canvas] {
        QApplication::processEvents();
        const QImage shot = canvas->grab().toImage();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c(shot.pixel(x, y));
                n += c.blue() - c.red() > 30 ? 1 : 0;
            }
        return n;
    };
    // Brings the grid to off whatever its state was, so that the single trigger further down is
    // sure to turn it on.
    if (grid->isChecked())
        grid->trigger();
    // Tables and other things in the room may be bluish too, so the grid is judged by the increase
    // over this count and not by the count alone.
    const int without = bluish();
    grid->trigger();
    ASSERT_TRUE(grid->isChecked());
    EXPECT_GT(bluish(), without + 100);
    SavePicture(w, QStringLiteral("room_grid_shipped_colour.png"));
}

TEST_F(RoomWindowsTest, ZoomStepsGoThroughTheZoomCommand)
{
    OvWithSample();
    TRoomWindow* w = Window().RoomWindows().Windows().front();
    Window().PageControl()->setCurrentWidget(w);
    // Turning the page from code is not a user's click, so the window that the zoom command works
    // on is named explicitly.
    Window().SetContextRoomWindow(w);
    QAction* zoom = Window().FindAction(QStringLiteral("ZOOM"));
    ASSERT_TRUE(zoom);
    QAction* z50 = Window().FindAction(QStringLiteral("VIEW_ZOOM_50"));
    QAction* z100 = Window().FindAction(QStringLiteral("VIEW_ZOOM_100"));
    ASSERT_TRUE(z50 && z100);
    EXPECT_TRUE(z100->isChecked());
    ASSERT_TRUE(Run(QStringLiteral("VIEW_ZOOM_50")));
    EXPECT_EQ(zoom->data().toInt(), 50);
    EXPECT_EQ(w->ZoomFactor(), 50);
    EXPECT_TRUE(z50->isChecked());
    EXPECT_FALSE(z100->isChecked());
    // The action's data already holds 50 at this point, while its caption is checked only after an
    // update.
    Window().Actions().Update(zoom);
    EXPECT_EQ(zoom->text(), QStringLiteral("50%"));
    ASSERT_TRUE(Run(QStringLiteral("VIEW_ZOOM_75")));
    EXPECT_EQ(w->ZoomFactor(), 75);
}

TEST_F(RoomWindowsTest, RemoveTableOfTheCanvasMenuUnseatsItsGuestsAndRemovesIt)
{
    OvWithSample();
    Run(QStringLiteral("ROOM_DESIGNER"));
    TRoomWindow* w = CurrentRoomWindow();
    ASSERT_TRUE(w && w->Room());
    TOV_Table* table = nullptr;
    QList<TOV_Object*> tables;
    w->Room()->GetTables(tables);
    // Takes the first table with guests, since an empty one would leave the seated count unchanged
    // and the unseating unchecked. An object that fails the cast leaves the pointer null, and the
    // search goes on.
    for (TOV_Object* t : tables)
        if (!table && t->HasGuests())
            table = dynamic_cast<TOV_Table*>(t);
    ASSERT_TRUE(table);
    const int seated = SeatedInEvent();
    // Both counts are taken now because the table itself must not be read once the command has
    // removed it.
    const int atTable = table->OccupiedSeatCount();
    const int count = w->Room()->TableCount();

    TRoomCanvas* canvas = w->Canvas();
    canvas->SetZoomFactor(50);
    TXYWH r;
    table->GetObjectWorldRect(r);
    // Worked out after the zoom is set: the same world point lies elsewhere on the screen at 50
    // percent.
    const QPoint at = canvas->ViewToScreen(QPoint(r.x + r.width / 2, r.y + r.height / 2));
    QTest::mousePress(canvas, Qt::RightButton, {}, at);
    // QTest sends the press and the release only, so the context menu event is made by hand and
    // sent between them.
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, canvas->mapToGlobal(at));
    QApplication::sendEvent(canvas, &request);
    QTest::mouseRelease(canvas, Qt::RightButton, {}, at);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    QAction* removeTable = nullptr;
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String("REMOVETABLE"))
            removeTable = a;
    ASSERT_TRUE(removeTable);
    ASSERT_TRUE(removeTable->isVisible() && removeTable->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(removeTable).center());
    QApplication::processEvents();
    EXPECT_EQ(w->Room()->TableCount(), count - 1);
    EXPECT_EQ(SeatedInEvent(), seated - atTable);
    EXPECT_EQ(Event()->SeatedCount(), seated - atTable);
    // The canvas must let go of the removed table in both places that may point to it, the object
    // of its menu and the selection.
    EXPECT_EQ(canvas->ContextMenuObject(), nullptr);
    EXPECT_TRUE(canvas->Selection().isEmpty());
    EXPECT_TRUE(Window().Document().Modified());
}

// The zoom entries of the Rooms menu zoom the room window in front, those
// of a canvas's context menu the window of that canvas; the last one chosen
// is ticked and names the zoom.
TEST_F(RoomWindowsTest, ZoomEntriesOfTheMenusZoomTheRoomWindowInUse)
{
    OvWithSample();
    TRoomWindow* garden = FirstWindowShowing(RoomNamed(QStringLiteral("Garden")));
    TRoomWindow* start = Window().RoomWindows().Windows().front();
    ASSERT_TRUE(garden && start && garden != start);
    ClickTab(garden);
    ASSERT_EQ(CurrentRoomWindow(), garden);
    ASSERT_TRUE(ChooseMenuEntry(QStringLiteral("VIEW_ZOOM_50")));
    EXPECT_EQ(garden->ZoomFactor(), 50);
    EXPECT_EQ(start->ZoomFactor(), 100);
    EXPECT_EQ(MenuEntry(QStringLiteral("ZOOM"))->text(), QStringLiteral("50%"));
    EXPECT_TRUE(MenuEntry(QStringLiteral("VIEW_ZOOM_50"))->isChecked());

    // The steps alternate so that each has a different zoom to leave alone. Garden goes from 50 to
    // 75 while the other window stays at 100, that one goes to 50 while Garden stays at 75, then
    // Garden goes to 100 while the other stays at 50.
    const struct {
        TRoomWindow* window;
        const char* entry;
        int zoom;
    } steps[] = {{garden, "VIEW_ZOOM_75", 75}, {start, "VIEW_ZOOM_50", 50}, {garden, "VIEW_ZOOM_100", 100}};
    for (const auto& step : steps) {
        ClickTab(step.window);
        const int other = (step.window == garden ? start : garden)->ZoomFactor();
        QMenu* menu = RightClick(step.window->Canvas(), QPoint(5, 5));
        QAction* entry = EntryOf(menu, QString::fromLatin1(step.entry));
        ASSERT_TRUE(entry) << step.entry;
        Choose(menu, entry);
        EXPECT_EQ(step.window->ZoomFactor(), step.zoom) << step.entry;
        EXPECT_EQ((step.window == garden ? start : garden)->ZoomFactor(), other) << step.entry;
        EXPECT_TRUE(entry->isChecked()) << step.entry;
    }
}

// Close the room window (Rooms menu) closes the room window the user turned
// to last; before the user has turned to any, it is off.
TEST_F(RoomWindowsTest, CloseTheRoomWindowClosesTheOneTheUserTurnedTo)
{
    OvWithSample();
    ASSERT_EQ(CurrentRoomWindow(), nullptr) << "the event opens with another page in front";
    // A copy of the list, not a view of it. Once Garden's window is closed the copy still holds
    // its address, which may be compared but not followed.
    const QList<TRoomWindow*> before = Window().RoomWindows().Windows();
    ASSERT_GE(before.size(), 2);
    QAction* close = MenuEntry(QStringLiteral("REMOVEROOMVIEW"));
    ASSERT_TRUE(close);
    EXPECT_FALSE(close->isEnabled());
    EXPECT_FALSE(ChooseMenuEntry(QStringLiteral("REMOVEROOMVIEW")));
    EXPECT_EQ(Window().RoomWindows().Windows(), before);

    QPointer<TRoomWindow> garden = FirstWindowShowing(RoomNamed(QStringLiteral("Garden")));
    ASSERT_TRUE(garden);
    ClickTab(garden);
    ASSERT_TRUE(ChooseMenuEntry(QStringLiteral("REMOVEROOMVIEW")));
    EXPECT_TRUE(garden.isNull());
    // Together with the size below, this shows that one window went and none was opened in its
    // place.
    for (TRoomWindow* w : Window().RoomWindows().Windows())
        EXPECT_TRUE(before.contains(w));
    EXPECT_EQ(Window().RoomWindows().Windows().size(), before.size() - 1);
    EXPECT_TRUE(Window().RoomWindows().Windows().contains(before.front()));
}

// The designing and seating steps bring the first room forward when no room
// window is in front, also when the shared room window shows another room.
TEST_F(RoomWindowsTest, RoomStepsBringTheFirstRoomForward)
{
    OvWithSample();
    for (const char* step : {"ROOM_DESIGNER", "GUEST_PLACEMENT"}) {
        ASSERT_TRUE(ChooseMenuEntry(QString::fromLatin1(step))) << step;
        TRoomWindow* own = CurrentRoomWindow();
        ASSERT_TRUE(own && own->MultiRoomView()) << step;
        ASSERT_EQ(own->Room(), RoomAt(0)) << step;
        // The user shows the other room in it with its room selector.
        auto* selector = own->findChild<QComboBox*>(QStringLiteral("RoomSelCombo"));
        ASSERT_TRUE(selector);
        // The combo box takes the arrow key only with the focus. Down moves it one entry on, from
        // the first room to Garden.
        selector->setFocus();
        QTest::keyClick(selector, Qt::Key_Down);
        ASSERT_EQ(own->Room(), RoomNamed(QStringLiteral("Garden"))) << step;

        ASSERT_TRUE(ChooseMenuEntry(QStringLiteral("EVENT_EDITOR")));
        // With no room window in front, the step that follows has to choose the room itself.
        ASSERT_EQ(CurrentRoomWindow(), nullptr);
        ASSERT_TRUE(ChooseMenuEntry(QString::fromLatin1(step))) << step;
        // This window is deliberately not compared with the earlier one: what counts is that the
        // first room is in front, in whichever window.
        TRoomWindow* shown = CurrentRoomWindow();
        ASSERT_TRUE(shown) << step;
        EXPECT_EQ(shown->Room(), RoomAt(0)) << step;
        EXPECT_EQ(shown->Viewmode(),
                  QLatin1String(step) == QLatin1String("ROOM_DESIGNER") ? vmRoomDesigner : vmGuestMode)
            << step;
        // Back to the first room for the next step.
        selector->setFocus();
        QTest::keyClick(selector, Qt::Key_Up);
        ASSERT_TRUE(ChooseMenuEntry(QStringLiteral("EVENT_EDITOR")));
    }
}

} // namespace

namespace {

// The room settings dialog as ov shows it (the real form), looked at while
// it is open and then cancelled.
class LookAtForms : public ov::ScriptedPromptService {
public:
    bool promptForm(ov::FormPromptRequest& request) override
    {
        // The form runs modally, so nothing after RunFormPrompt is reached while it is open. A
        // timer of 0 set beforehand fires inside the dialog's own event loop, reads the form and
        // rejects it, which lets RunFormPrompt return.
        QTimer::singleShot(0, [this] {
            auto* dialog = qobject_cast<TDynamicPromptForm*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            titles << dialog->windowTitle();
            TFormField* pdf = dialog->fdynform->GetField(QStringLiteral("ROOMPRT_PDFFILE"));
            auto* edit = pdf ? qobject_cast<QLineEdit*>(pdf->GetWinControl()) : nullptr;
            // A missing field or one without a line edit still adds an empty string, so the lists
            // stay equally long.
            files << (edit ? edit->text() : QString());
            printerButtons << (dialog->fdynform->GetField(QStringLiteral("PRINT_CONFIG")) != nullptr);
            dialog->reject();
        });
        return RunFormPrompt(ProgramState(), request);
    }
    // Entry i of each list belongs to the i-th dialog looked at.
    QStringList titles, files;
    QList<bool> printerButtons;
};

} // namespace

// Save as PDF on a room's tool bar opens the dialog of a PDF: titled so,
// naming the file, offering no printer; Print opens the print dialog.
TEST_F(RoomWindowsTest, SaveAsPdfOpensTheDialogOfAPdfNotOfAPrint)
{
    struct Language {
        const char* code;
        const char* print;
        const char* pdf;
    };
    for (const Language lang :
         {Language{"EN", "Print room", "Save room as PDF"}, Language{"DE", "Raum drucken", "Raum als PDF speichern"}}) {
        SCOPED_TRACE(lang.code);
        // The old main window goes first, so that the language is set before the next one is built
        // and its captions are made in that language.
        window.reset();
        UseLanguage(QLatin1String(lang.code));
        OvWithSample();
        ASSERT_TRUE(Run(QStringLiteral("ROOM_DESIGNER")));
        TRoomWindow* room = CurrentRoomWindow();
        ASSERT_NE(room, nullptr);
        // Made anew for each language, so its lists start empty and index 0 is the PDF dialog,
        // index 1 the print dialog, in the order of the commands below.
        LookAtForms forms;
        const QString file = docsDir.filePath(QStringLiteral("room.pdf"));
        // Chosen in the canvas's context menu, right-clicked beside the room.
        TRoomCanvas* canvas = room->Canvas();
        const QPoint at(6, 6);
        for (const char* command : {"SAVEPDF_ROOM", "PRINT_ROOM"}) {
            room->UpdateActions();
            QTest::mousePress(canvas, Qt::RightButton, {}, at);
            QContextMenuEvent request(QContextMenuEvent::Mouse, at, canvas->mapToGlobal(at));
            QApplication::sendEvent(canvas, &request);
            QTest::mouseRelease(canvas, Qt::RightButton, {}, at);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << command;
            QAction* entry = nullptr;
            for (QAction* a : menu->actions())
                if (a->objectName() == QLatin1String(command))
                    entry = a;
            ASSERT_TRUE(entry && entry->isVisible() && entry->isEnabled()) << command;
            // Queued before the click, because the click runs the command and its dialog to the
            // end.
            forms.queueFiles(QStringList{file});
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
            QApplication::processEvents();
        }
        // Asserted and not just expected, since the lines below read entries 0 and 1.
        ASSERT_EQ(forms.titles.size(), 2);
        EXPECT_EQ(forms.titles[0], QString::fromUtf8(lang.pdf));
        EXPECT_EQ(forms.files[0], file);
        EXPECT_FALSE(forms.printerButtons[0]);
        EXPECT_EQ(forms.titles[1], QString::fromUtf8(lang.print));
        EXPECT_TRUE(forms.printerButtons[1]);
        EXPECT_FALSE(QFileInfo::exists(file)) << "cancelled: nothing written";
    }
}

TEST_F(RoomWindowsTest, TablesMovedWithTheKeysStopAsABlockAtTheRoomsEdges)
{
    OvWithSample();
    ASSERT_TRUE(Run(QStringLiteral("ROOM_DESIGNER")));
    TRoomWindow* w = CurrentRoomWindow();
    ASSERT_TRUE(w && w->Room());
    TRoomCanvas* canvas = w->Canvas();
    QList<TOV_Object*> tables;
    for (int i = 0; i < w->Room()->ChildCount(); ++i)
        if (w->Room()->ChildAt(i)->EObjType() == ovTable)
            tables << w->Room()->ChildAt(i);
    ASSERT_GE(tables.size(), 2);
    // Sorted by left edge, so the two tables picked are the leftmost and the rightmost and the
    // left wall stops one well before the other.
    std::sort(tables.begin(), tables.end(), [](TOV_Object* a, TOV_Object* b) { return a->ELeft() < b->ELeft(); });
    TOV_Object* near = tables.front();
    TOV_Object* far = tables.back();
    ASSERT_LT(near->ELeft(), far->ELeft());
    const auto centre = [canvas](TOV_Object* obj) {
        TXYWH r;
        obj->GetObjectWorldRect(r);
        return canvas->ViewToScreen(QPoint(r.x + r.width / 2, r.y + r.height / 2));
    };
    QTest::mouseClick(canvas, Qt::LeftButton, {}, centre(near));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, centre(far));
    // The selection keeps the order of the clicks; Shift adds the second table instead of
    // replacing the first.
    ASSERT_EQ(canvas->Selection(), (QList<TOV_Object*>{near, far}));
    const QPoint apart(far->ELeft() - near->ELeft(), far->ETop() - near->ETop());

    // Enough presses to carry even the far table to the left wall if it moved alone, counting 10
    // units a press. With near at left 100, top 60 and far at left 400 this gives 500 / 10 + 5 =
    // 55 presses, or 550 units.
    const int steps = (std::max(near->ELeft(), near->ETop()) + far->ELeft()) / 10 + 5;
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Up})
        for (int i = 0; i < steps; ++i)
            QTest::keyClick(canvas, key, Qt::ShiftModifier);
    // Tables stopped one by one would both end at 0 and lose their distance. As a block, lefts of
    // 100 and 400 become 0 and 300, still 300 apart.
    EXPECT_EQ(QPoint(far->ELeft() - near->ELeft(), far->ETop() - near->ETop()), apart);
    EXPECT_EQ(std::min(near->ELeft(), far->ELeft()), 0);
    EXPECT_EQ(std::min(near->ETop(), far->ETop()), 0);
}
