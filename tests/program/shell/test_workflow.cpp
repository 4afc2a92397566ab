// The central tabs' order, the room view mode, the redraw lock and the
// blink timer.

#include "shellenv.h"

#include "controls/ovcontrols.h"
#include "controls/ovmenus.h"
#include "event/eventdata.h"
#include "foundation/programstate.h"
#include "reports/pgxviewer.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"
#include "rooms/table.h"
#include "roomview/roomcanvas.h"
#include "roomview/roomwindow.h"
#include "roomview/seatroles.h"
#include "shell/tabbars.h"
#include "shell/windowfactory.h"
#include "shell/windows_guestui.h"
#include "shell/windows_roomview.h"
#include "shell/workflow.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

// DockTabPosition takes the name of an arriving window and the names of the tabs already there,
// and returns the index at which the new tab goes in.
TEST(ShellDocking, CentralTabsKeepTheirOrder)
{
    using namespace ovwin;
    // The name with a number after it must rank like the plain room window name, so both forms
    // appear in the cases.
    const QString room = RoomView + "1";
    // Each case holds the arriving window, the tabs present and the index expected. GuestList2
    // among EventForm, GuestForm, QuickEntry belongs after GuestForm and before QuickEntry, so it
    // gets 2. A name outside the order, such as "Preview", ranks behind the known ones: BudgetForm
    // goes in front of it at 0, and "Preview" itself goes last. The present tabs need not be
    // sorted: with "Preview", EventForm, QuickEntry, GuestForm still lands at 2, right behind
    // EventForm.
    const std::tuple<QString, QStringList, int> cases[] = {
        {EventForm, {GuestForm, QuickEntry}, 0},
        {GuestForm, {}, 0},
        {GuestForm, {"Preview", EventForm, QuickEntry}, 2},
        {GuestList2, {EventForm, QuickEntry}, 1},
        {GuestList2, {EventForm, GuestForm, QuickEntry}, 2},
        {QuickEntry, {EventForm, GuestForm, GuestList2, PlanForm}, 3},
        {PlanForm, {EventForm, GuestForm}, 2},
        {BudgetForm, {EventForm, GuestForm, PlanForm}, 3},
        {BudgetForm, {"Preview"}, 0},
        {DBExplorer, {EventForm, QuickEntry, PlanForm}, 2},
        {room, {"Preview", "Preview2"}, 0},
        {room, {EventForm, GuestForm, RoomDesigner, "Preview"}, 3},
        {RoomDesigner, {GuestList2, RoomView}, 2},
        {GuestList2, {RoomView, RoomDesigner}, 0},
        {RoomView, {GuestList2, "Preview"}, 1},
        {RoomView, {EventForm, GuestForm, GuestList2, QuickEntry, PlanForm}, 4},
        {"Preview", {EventForm, room}, 2},
    };
    for (const auto& [kind, tabs, position] : cases)
        EXPECT_EQ(DockTabPosition(kind, tabs), position) << qPrintable(kind + " in " + tabs.join(','));
}

TEST_F(ShellTest, ToolWindowsDockAtTheirPlaceWhateverTheirOrder)
{
    // The arrival order differs from the tab order on purpose; if tabs were simply appended, the
    // comparison at the end would fail.
    const QStringList arrival = {ovwin::PlanForm,       "Preview",        ovwin::EventForm,
                                 ovwin::RoomView + "1", ovwin::GuestForm, ovwin::QuickEntry};
    // The factories must be registered before FormShow, which makes the windows from them. A bare
    // QWidget is enough, since only the tab positions matter here.
    for (const QString& name : arrival)
        RegisterWindowFactory({name, QString(), TDockSite::Central,
                               [](TShellServices&, QWidget* parent) { return new QWidget(parent); }});
    Window().FormShow(SampleCopy());
    // The factories are registered through free functions and not on this window, so they are
    // taken out again as soon as the windows exist and later tests do not get them.
    for (const QString& name : arrival)
        UnregisterWindowFactory(name);
    QStringList tabs;
    for (int i = 0; i < Window().PageControl()->count(); ++i) // the test's windows among the program's own
        if (arrival.contains(Window().PageControl()->widget(i)->objectName()))
            tabs << Window().PageControl()->widget(i)->objectName();
    // The numbered room window sorts as a room, between QuickEntry and PlanForm, and "Preview"
    // ends up last although it arrived second.
    EXPECT_EQ(tabs,
              (QStringList{ovwin::EventForm, ovwin::GuestForm, ovwin::QuickEntry, ovwin::RoomView + "1",
                           ovwin::PlanForm, "Preview"}));
}

TEST_F(ShellTest, ModuleWindowsTakeTheirPlaceInTheTabOrder)
{
    // Registered in the reverse of the program's order: the tabs still
    // come out in the one order (guest form, second guest list, quick entry,
    // rooms, then the windows the order does not know: the relation matrix
    // and the previews). The sample's second room has a window of its own.
    RegisterRoomViewWindows();
    RegisterGuestUIWindows();
    TOVMainWindow& w = Window();
    w.FormShow(SampleCopy());
    for (const QString& name :
         {ovwin::RoomView, ovwin::RoomDesigner, ovwin::ObjectLibrary, ovwin::GuestList, ovwin::GuestList2,
          ovwin::SeatList, ovwin::QuickEntry, ovwin::GuestForm, ovwin::RelationMatrix})
        UnregisterWindowFactory(name);
    // This runs after the windows have been made, so it covers a page that arrives late. Pages of
    // one kind share an object name, which is why RoomView and PgxViewer each stand twice in the
    // expected list.
    w.FindAction("ADDREPORTVIEW")->trigger();
    QStringList tabs;
    for (int i = 0; i < w.PageControl()->count(); ++i)
        tabs << w.PageControl()->widget(i)->objectName();
    EXPECT_EQ(tabs,
              (QStringList{ovwin::GuestForm, ovwin::GuestList2, ovwin::QuickEntry, ovwin::RoomView, ovwin::RoomView,
                           ovwin::RelationMatrix, "PgxViewer", "PgxViewer"}));
    // The guest list docks in the left site with the caption strip.
    auto* dock = w.findChild<QDockWidget*>(ovwin::GuestList + "_DOCK");
    // A window docked in a side site sits inside a QDockWidget whose object name is the window's
    // name plus "_DOCK"; a central window is a page of the tab widget instead.
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->widget(), w.ToolWindow(ovwin::GuestList));
    EXPECT_EQ(dock->titleBarWidget()->objectName(), "DockCaption");
}

namespace {

// The main window with the program's room, guest and report windows and the
// sample event, shown offscreen.
class ShellTabsTest : public ShellTest {
protected:
    // Registering here only makes the factories known. The windows themselves come with FormShow
    // in Shown(), so a test may still add a factory of its own before it calls Shown().
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterGuestUIWindows();
        RegisterRoomViewWindows();
    }
    TOVMainWindow& Shown()
    {
        TOVMainWindow& w = Window();
        w.resize(1200, 800);
        w.FormShow(SampleCopy());
        w.show();
        // The tests read isEnabled() straight away without running an event loop, so the actions'
        // states are brought up to date by hand.
        w.Actions().UpdateAll();
        return w;
    }
    QWidget* Page(const QString& name) { return Window().ToolWindow(name); }
    // The point is in the tab bar's coordinates, not the tab widget's, so it suits events sent to
    // the bar and PageControlContextPopup. The page must be one of the central tabs.
    QPoint TabCentre(QWidget* page)
    {
        QTabWidget* tabs = Window().PageControl();
        return tabs->tabBar()->tabRect(tabs->indexOf(page)).center();
    }
    // The list's parent is its dock, and it is the dock that is shown or hidden. isVisibleTo asks
    // whether the dock would be seen if the main window were, so the answer does not depend on the
    // main window being on the screen.
    bool GuestListShown() { return Page(ovwin::GuestList)->parentWidget()->isVisibleTo(&Window()); }
    // Sends a real press and release instead of setting the index, so the bar's own mouse handling
    // runs as it does for a user. sendEvent is synchronous: whatever the click triggers directly
    // has happened when this returns.
    void ClickWorkflowTab(int index)
    {
        QTabBar* bar = Window().WorkflowTabs();
        const QPoint at = bar->tabRect(index).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // The buttons argument gives the state after the event, hence NoButton here, while the
        // press carries the left button in both places.
        QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        QApplication::sendEvent(bar, &release);
    }
};

} // namespace

// Goes through both directions in one run: a step chosen in the workflow bar sets view mode, left
// site and page, and a page chosen by tab or by drag sets the step. Each part starts from the
// state the part before it left, so the order of the blocks matters.
TEST_F(ShellTabsTest, WorkflowStepsAndTabChangesFollowEachOther)
{
    TOVMainWindow& w = Shown();
    QTabWidget* pages = w.PageControl();
    QAction* design = w.FindAction("ROOM_DESIGNER");
    QAction* placement = w.FindAction("GUEST_PLACEMENT");
    ASSERT_TRUE(design->isEnabled() && placement->isEnabled());

    // At the start the step shown is the one of the page shown, with its
    // left site.
    const QString stepOfPage[] = {ovwin::EventForm, ovwin::RoomView, ovwin::QuickEntry, ovwin::GuestForm,
                                  ovwin::RoomView};
    // This index picks the expected page from stepOfPage. Steps 1 and 4 both name the room window:
    // step 1 designs the room, step 4 seats guests in it. The page alone therefore does not tell
    // the step; the view mode has to be checked as well.
    const int step = w.WorkflowTabs()->currentIndex();
    ASSERT_GE(step, 0);
    QWidget* shownPage = pages->currentWidget();
    ASSERT_NE(shownPage, nullptr);
    // Step 3 has two pages that fit, the guest form and the second guest list, so either one may
    // be in front.
    EXPECT_TRUE(shownPage == Page(stepOfPage[step]) || (step == 3 && shownPage == Page(ovwin::GuestList2)))
        << qPrintable(shownPage->objectName()) << " under step " << step;
    // Step 1, the room design, is the one step that takes the guest list off the left site.
    EXPECT_EQ(GuestListShown(), step != 1);

    // The workflow steps: view mode, left site, tab.
    ClickWorkflowTab(1);
    // Mode 1 is designing and mode 0 is seating guests; the same numbers come with the
    // viewModeChanged notice.
    EXPECT_EQ(w.RoomViewMode(), 1);
    EXPECT_FALSE(GuestListShown());
    EXPECT_EQ(pages->currentWidget(), Page(ovwin::RoomView));
    EXPECT_EQ(w.WorkflowTabs()->currentIndex(), 1);
    // A step change that left the redraw lock on would freeze the window, so updates must be
    // enabled again afterwards.
    EXPECT_TRUE(w.updatesEnabled());
    // Seating on a room window that is shown keeps it, in guest mode.
    placement->trigger();
    // The room page was already in front, so the page does not change here; the mode, the left
    // site and the step have to follow even without a tab change.
    EXPECT_EQ(w.RoomViewMode(), 0);
    EXPECT_TRUE(GuestListShown());
    EXPECT_EQ(pages->currentWidget(), Page(ovwin::RoomView));
    EXPECT_EQ(dynamic_cast<TRoomWindow*>(Page(ovwin::RoomView))->Viewmode(), vmGuestMode);
    EXPECT_EQ(w.WorkflowTabs()->currentIndex(), 4);
    EXPECT_TRUE(w.updatesEnabled());
    QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
    EXPECT_TRUE(w.grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/shell_placement.png")));

    // Choosing a tab sets the workflow step that goes with it: a room
    // window is for seating, unless the room designer step is on.
    pages->setCurrentWidget(Page(ovwin::GuestList2));
    EXPECT_EQ(w.WorkflowTabs()->currentIndex(), 3);
    EXPECT_EQ(w.RoomViewMode(), 0);
    EXPECT_TRUE(GuestListShown());
    pages->setCurrentWidget(Page(ovwin::RoomView));
    EXPECT_EQ(w.WorkflowTabs()->currentIndex(), 4);
    EXPECT_EQ(w.RoomViewMode(), 0);
    // The room page is current already, so no tab change can carry the step over. The click itself
    // has to turn seating (step 4, mode 0) into designing (step 1, mode 1).
    ClickWorkflowTab(1);
    EXPECT_EQ(pages->currentWidget(), Page(ovwin::RoomView));
    EXPECT_EQ(w.WorkflowTabs()->currentIndex(), 1);
    EXPECT_EQ(w.RoomViewMode(), 1);
    EXPECT_FALSE(GuestListShown());
    // Leaves the room page, so that the drag below has a tab to open.
    pages->setCurrentWidget(Page(ovwin::GuestList2));

    // Dragging a guest over a room window's tab opens it.
    QMimeData data;
    data.setData("application/x-orvanel-test", "guest");
    const QPoint over = TabCentre(Page(ovwin::RoomView));
    QDragEnterEvent enter(over, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Qt delivers drag moves only to a widget that accepted the enter event. The events are sent
    // by hand here, so the acceptance is checked explicitly before the move.
    QApplication::sendEvent(pages->tabBar(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(over, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pages->tabBar(), &move);
    EXPECT_EQ(pages->currentWidget(), Page(ovwin::RoomView));
    EXPECT_EQ(w.WorkflowTabs()->currentIndex(), 4);

    // Without guests there is nothing to seat: a room window's tab designs
    // the room.
    ProgramState()->EventData()->GuestList()->Clear();
    // Moves off the room page first, because choosing a page that is already current changes
    // nothing.
    pages->setCurrentWidget(Page(ovwin::GuestList2));
    w.Actions().UpdateAll();
    EXPECT_FALSE(placement->isEnabled());
    pages->setCurrentWidget(Page(ovwin::RoomView));
    // The same tab gave step 4 and mode 0 further up, while there were guests; with the list empty
    // it gives step 1 and mode 1.
    EXPECT_EQ(w.WorkflowTabs()->currentIndex(), 1);
    EXPECT_EQ(w.RoomViewMode(), 1);
}

TEST_F(ShellTabsTest, LanguageSwitchRenamesTheRoomTabs)
{
    TOVMainWindow& w = Shown();
    QWidget* room = Page(ovwin::RoomView);
    ASSERT_NE(room, nullptr);
    // Looks the caption up anew on each call, since the language switch changes it and a stored
    // copy would stay as it was.
    const auto tab = [&] { return w.PageControl()->tabText(w.PageControl()->indexOf(room)); };
    EXPECT_TRUE(tab().startsWith("Room: ")) << tab().toStdString();
    w.FindAction("LANGUAGE_DE")->trigger();
    EXPECT_TRUE(tab().startsWith("Raum: ")) << tab().toStdString();
    // Switching back checks the other direction as well and leaves the program in English, the
    // language the captions in the other tests are compared in.
    w.FindAction("LANGUAGE_EN")->trigger();
    EXPECT_TRUE(tab().startsWith("Room: ")) << tab().toStdString();
}

TEST_F(ShellTabsTest, AWindowThatCannotLetGoKeepsItsTab)
{
    bool canLeave = false;
    int asked = 0;
    // The last member is the question whether the window may be left. The comma expression counts
    // the question and then returns canLeave, so the test can both refuse and see how often it was
    // asked.
    TWindowFactory editor{"LEAVETEST", QString(), TDockSite::Central,
                          [](TShellServices&, QWidget* parent) { return new QWidget(parent); },
                          [&](QWidget*) { return ++asked, canLeave; }};
    RegisterWindowFactory(editor);
    TOVMainWindow& w = Shown();
    UnregisterWindowFactory("LEAVETEST");
    QTabWidget* pages = w.PageControl();
    QWidget* page = w.ToolWindow("LEAVETEST");
    ASSERT_NE(page, nullptr);
    pages->setCurrentWidget(page);
    // The step that goes with the editor page, read once that page is in front; after a refused
    // change the bar must show it again.
    const int step = w.WorkflowTabs()->currentIndex();

    pages->setCurrentWidget(Page(ovwin::RoomView));
    EXPECT_EQ(pages->currentWidget(), page);
    // Picks a step other than the current one, so that the click is a real change: with step 1
    // current it clicks 4, otherwise 1.
    ClickWorkflowTab(step == 1 ? 4 : 1);
    EXPECT_EQ(w.WorkflowTabs()->currentIndex(), step);
    EXPECT_EQ(pages->currentWidget(), page);
    // There were two attempts, one by tab and one by step, and so two questions. Going back to the
    // refused page must not ask again, or the count would be higher.
    EXPECT_EQ(asked, 2);

    // The answer is asked for anew on each attempt, so after two refusals the same window lets go.
    canLeave = true;
    ClickWorkflowTab(1);
    EXPECT_EQ(w.WorkflowTabs()->currentIndex(), 1);
    EXPECT_EQ(pages->currentWidget(), Page(ovwin::RoomView));
}

TEST_F(ShellTabsTest, TabMenusSetTheContextWindows)
{
    TOVMainWindow& w = Shown();
    QTabWidget* pages = w.PageControl();
    // Turns a menu into the object names of its actions, with "|" for a separator, so that one
    // comparison covers entries, order and grouping.
    auto names = [](QMenu* menu) {
        QStringList list;
        for (QAction* a : menu->actions())
            list << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        return list;
    };
    auto* roomWindow = dynamic_cast<TRoomWindow*>(Page(ovwin::RoomView));
    ASSERT_NE(roomWindow, nullptr);
    // The call returns the menu for the tab under the point and, on the way, notes that tab's
    // window as the context which the menu's commands act on. The checks that follow cover both.
    QMenu* menu = w.CentralTabs().PageControlContextPopup(TabCentre(roomWindow));
    EXPECT_EQ(menu->objectName(), "RoomTabPopupMenu");
    EXPECT_EQ(names(menu),
              (QStringList{"RENAMEROOM", "EXPORTROOM", "REMOVEROOM", "|", "ADDROOM", "IMPORTROOM", "|", "ADDROOMVIEW",
                           "REMOVEROOMVIEW"}));
    EXPECT_EQ(Window().ContextRoomWindow(), roomWindow);

    TPgxViewer* preview = nullptr;
    for (int i = 0; i < pages->count() && !preview; ++i)
        preview = qobject_cast<TPgxViewer*>(pages->widget(i));
    ASSERT_NE(preview, nullptr);
    menu = w.CentralTabs().PageControlContextPopup(TabCentre(preview));
    EXPECT_EQ(menu->objectName(), "ReportTabPopupMenu");
    EXPECT_EQ(w.CentralTabs().ContextReport(), preview->EReport());
    EXPECT_EQ(Window().ContextRoomWindow(), nullptr) << "the context references are cleared first";

    // Off the tabs: the current tab's menu, here the second guest list's.
    pages->setCurrentWidget(Page(ovwin::GuestList2));
    // No tab lies under this point, so the current page decides. The second guest list is neither
    // a room nor a report and gets the general menu.
    menu = w.CentralTabs().PageControlContextPopup(QPoint(-10, -10));
    EXPECT_EQ(menu->objectName(), "PageControlPopupMenu");
    EXPECT_EQ(names(menu), (QStringList{"ADDROOM", "ADDREPORT"}));

    // The left site's windows float and come back only to the left site.
    auto* dock = qobject_cast<QDockWidget*>(Page(ovwin::GuestList)->parentWidget());
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->features().testFlag(QDockWidget::DockWidgetFloatable));
    EXPECT_TRUE(dock->features().testFlag(QDockWidget::DockWidgetMovable));
    EXPECT_EQ(dock->allowedAreas(), Qt::LeftDockWidgetArea);
}

TEST_F(ShellTabsTest, RoomCommandsActOnTheTabsRoomOrOnTheRoomTheyAreRunFor)
{
    TOVMainWindow& w = Shown();
    TRoomList* rooms = ProgramState()->EventData()->RoomList();
    auto* roomWindow = dynamic_cast<TRoomWindow*>(Page(ovwin::RoomView));
    ASSERT_NE(roomWindow, nullptr);
    // A second room, so that the tab's room and another one differ.
    w.FindAction("ADDROOM")->trigger();
    ASSERT_GE(rooms->Count(), 2);
    TOV_Group* shown = roomWindow->Room();
    ASSERT_NE(shown, nullptr);
    // Finds the first room that the tab does not show. RoomGroupAt and RoomAt take the same index:
    // the group is compared with the window's room, and the TRoom gives access to the room's own
    // actions.
    TRoom* other = nullptr;
    for (int i = 0; i < rooms->Count() && !other; ++i)
        if (rooms->RoomGroupAt(i) != shown)
            other = rooms->RoomAt(i);
    ASSERT_NE(other, nullptr);
    const QString otherName = other->Name();

    // The room tab's menu renames the tab's room.
    QMenu* menu = w.CentralTabs().PageControlContextPopup(TabCentre(roomWindow));
    QAction* rename = nullptr;
    for (QAction* a : menu->actions())
        if (a->objectName() == "RENAMEROOM")
            rename = a;
    ASSERT_NE(rename, nullptr);
    w.Actions().UpdateAll();
    ASSERT_TRUE(rename->isEnabled());
    // The answer is queued before the trigger, because the command asks for the name while
    // trigger() is still running.
    prompts.queueText(QStringLiteral("Hall"));
    rename->trigger();
    EXPECT_EQ(shown->EName(), "Hall");
    EXPECT_EQ(other->Name(), otherName);

    // A room's own actions act on that room, not on the tab's.
    prompts.queueText(QStringLiteral("Terrace"));
    other->RenameAction()->trigger();
    EXPECT_EQ(other->Name(), "Terrace");
    EXPECT_EQ(shown->EName(), "Hall");
    const int count = rooms->Count();
    prompts.queueMessage(ov::mrYes);
    other->RemoveAction()->trigger();
    ASSERT_EQ(rooms->Count(), count - 1);
    // Looks for the name and not for the pointer, since the removed room must not be used any
    // more.
    for (int i = 0; i < rooms->Count(); ++i)
        EXPECT_NE(rooms->RoomAt(i)->Name(), "Terrace");
    EXPECT_EQ(roomWindow->Room(), shown) << "the tab keeps its room";
    // The main window's command runs on the context room again.
    EXPECT_FALSE(w.FindAction("RENAMEROOM")->data().isValid());
    // The test changed the event; clearing the flag keeps the window from going into teardown with
    // unsaved changes.
    w.SetEModified(false);
}

TEST_F(ShellTabsTest, TabsAreDrawnInTheProgramsColours)
{
    TOVMainWindow& w = Shown();
    w.FindAction("GUEST_PLACEMENT")->trigger();
    // Clearing the guests switches step 4 off while it is current, and with no event window
    // registered step 0 is off too. This gives tabs that are on and off to compare in one bar.
    ProgramState()->EventData()->GuestList()->Clear(); // nothing to seat: the seating step is off
    w.Actions().UpdateAll();
    auto* steps = static_cast<TActionTabControl*>(w.WorkflowTabs());
    ASSERT_FALSE(steps->isTabEnabled(0)); // no event window
    ASSERT_TRUE(steps->isTabEnabled(1));
    ASSERT_FALSE(steps->isTabEnabled(4));
    const QColor skin(226, 226, 240);
    // Reads the colour from a picture of the bar, 3 pixels in from the tab's left edge at half
    // height, to miss the border and the caption.
    auto fill = [](QWidget* bar, const QRect& tab) {
        return bar->grab().toImage().pixelColor(tab.left() + 3, tab.center().y());
    };
    EXPECT_EQ(fill(steps, steps->tabRect(1)), QColor(240, 240, 242)) << "other, on";
    EXPECT_EQ(fill(steps, steps->tabRect(0)), QColor(255, 255, 242)) << "other, off";
    // Step 4 was current when it went off, so its colour is asked for directly; the expected value
    // is the one sampled on step 0.
    EXPECT_EQ(steps->TabFill(4), QColor(255, 255, 242)) << "a tab bar moves off a tab that goes off";
    ClickWorkflowTab(1);
    EXPECT_EQ(fill(steps, steps->tabRect(1)), skin) << "current, on";

    QTabBar* pages = w.PageControl()->tabBar();
    const int current = pages->currentIndex();
    EXPECT_EQ(fill(pages, pages->tabRect(current)), skin);
    // A neighbour of the current tab (the tab row may scroll the far ones
    // out of sight).
    const int other = current > 0 ? current - 1 : current + 1;
    // The neighbour is the tab to the left, or tab 1 if the current one is tab 0. With a single
    // page there would be no tab 1, and this stops the test before it samples nothing.
    ASSERT_LT(other, pages->count());
    EXPECT_EQ(fill(pages, pages->tabRect(other)), QColor(Qt::white));
    QApplication::processEvents(); // the docks' layout
    QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
    EXPECT_TRUE(w.grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/shell_tabs.png")));
    w.SetEModified(false);
}

TEST_F(ShellTabsTest, SeatRoleMenuGivesTheSeatUnderTheContextMenuItsRole)
{
    TOVMainWindow& w = Shown();
    auto* room = dynamic_cast<TRoomWindow*>(Page(ovwin::RoomView));
    w.PageControl()->setCurrentWidget(room);
    TRoomCanvas* canvas = room->Canvas();
    // A seat on the canvas, right-clicked.
    QPoint at(-1, -1);
    TOV_Seat* seat = nullptr;
    // Tries the canvas every 4 pixels in both directions until the object at a point is a seat.
    // The conditions on seat end both loops at the first hit, so the point kept is the one that
    // found it.
    for (int y = 0; y < canvas->height() && !seat; y += 4)
        for (int x = 0; x < canvas->width() && !seat; x += 4)
            if ((seat = dynamic_cast<TOV_Seat*>(canvas->getObjectAt({x, y}))))
                at = {x, y};
    ASSERT_NE(seat, nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, at, canvas->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    // The press alone makes the seat the canvas's context object; no release is sent, and no menu
    // has to open.
    QApplication::sendEvent(canvas, &press);
    ASSERT_EQ(canvas->ContextMenuObject(), seat);
    // The role menu is built by hand below and not opened from a room window, so the test names
    // the context window itself.
    Window().SetContextRoomWindow(room);

    auto menus = ReadMenuDefinitions(
        "<menus><ContextMenu id='M'><Item action='SEATROLESUBMENU'/></ContextMenu></menus>");
    QMenu popup;
    menus->GetItemById("M")->ConfigurePopupMenu(&popup, [&w](const QString& n) { return w.FindAction(n); });
    ASSERT_EQ(popup.actions().size(), 1);
    QMenu* roles = popup.actions().first()->menu();
    ASSERT_NE(roles, nullptr);
    EXPECT_EQ(popup.actions().first()->text(), "Seat &role");
    QList<QAction*> entries;
    // Walks the submenus depth first and keeps just the entries that can be chosen, so the last
    // one is "No role" however deeply the roles are nested. It is a std::function because a lambda
    // cannot call itself by its own name.
    std::function<void(QMenu*)> collect = [&](QMenu* m) {
        for (QAction* a : m->actions())
            if (a->menu())
                collect(a->menu());
            else if (!a->isSeparator())
                entries << a;
    };
    collect(roles);
    ASSERT_GE(entries.size(), 2);
    EXPECT_EQ(entries.last()->text(), "No role");
    QAction* role = entries.first();
    EXPECT_FALSE(role->text().isEmpty());
    // An entry carries its role's number as data. Real roles are above 0; a seat without a role
    // reads below 1.
    EXPECT_GT(role->data().toInt(), 0);

    role->trigger();
    EXPECT_EQ(seat->ESeatRole(), role->data().toInt());
    EXPECT_TRUE(Doc().Modified());
    // The check marks are brought up to date when the menu is about to show. The menu is never
    // opened here, so the signal is emitted by hand before each look at them.
    emit roles->aboutToShow();
    EXPECT_TRUE(role->isChecked());
    EXPECT_TRUE(role->isEnabled());
    entries.last()->trigger();
    EXPECT_LT(seat->ESeatRole(), 1);
    emit roles->aboutToShow();
    EXPECT_FALSE(role->isChecked());

    // At a table every seat takes the role.
    auto* table = dynamic_cast<TOV_Table*>(seat->EParent());
    ASSERT_NE(table, nullptr);
    // Given a table in place of a seat, ApplySeatRole sets the role on each of its seats and
    // returns true; given no object it returns false.
    ASSERT_TRUE(ApplySeatRole(table, role->data().toInt()));
    for (int i = 0; i < table->SeatListCount(); ++i)
        EXPECT_EQ(table->SeatAt(i)->ESeatRole(), role->data().toInt());
    EXPECT_FALSE(ApplySeatRole(nullptr, 1));
    w.SetEModified(false);
}

TEST_F(ShellTest, ViewModeRedrawLockAndBlinkTimer)
{
    TOVMainWindow& w = Window();
    QList<int> modes;
    // Records each notice and not only the last mode, so that a missing or doubled notice shows up
    // in the list.
    QObject::connect(&w.ShellNotices(), &TShellNotices::viewModeChanged, [&modes](int mode) { modes << mode; });
    QAction* design = w.FindAction("VIEWMODE_DESIGN");
    QAction* event = w.FindAction("VIEWMODE_EVENT");
    ASSERT_TRUE(design && event);
    design->trigger();
    w.Actions().UpdateAll();
    EXPECT_EQ(w.RoomViewMode(), 1);
    EXPECT_TRUE(design->isChecked());
    EXPECT_FALSE(event->isChecked());
    EXPECT_TRUE(w.updatesEnabled());
    event->trigger();
    EXPECT_EQ(modes, (QList<int>{1, 0}));

    // The lock does not count.
    w.LockUpdate();
    w.LockUpdate();
    EXPECT_FALSE(w.updatesEnabled());
    // Two locks are undone by one unlock. Nested users must know this: an inner unlock switches
    // redrawing on for the outer one too.
    w.UnlockUpdate();
    EXPECT_TRUE(w.updatesEnabled());

    // Applying the settings tells the room windows the view mode again.
    w.Preferences().SystemSettingsApplied();
    // Mode 0 is sent again although it did not change, so receivers must expect a repeated mode.
    EXPECT_EQ(modes, (QList<int>{1, 0, 0}));

    const int counter = ProgramState()->BlinkCounter();
    int ticks = 0;
    QEventLoop loop;
    // The loop is the connection's context object, so the connection ends with the loop and the
    // lambda cannot run on locals that are gone.
    QObject::connect(&w.ShellNotices(), &TShellNotices::blinkTick, &loop, [&] {
        if (++ticks == 2)
            loop.quit();
    });
    // An upper limit of five seconds: if the ticks fail to come, the loop still ends and the count
    // of 2 fails, instead of the test hanging.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    EXPECT_FALSE(w.SeatFinder()->Blinking());
    w.SeatFinder()->StartBlinking();
    loop.exec();
    w.SeatFinder()->StopBlinking();
    EXPECT_EQ(ticks, 2);
    // The counter moves by one for each tick; the start value is read beforehand because it need
    // not be 0.
    EXPECT_EQ(ProgramState()->BlinkCounter(), counter + 2);
    EXPECT_FALSE(w.SeatFinder()->Blinking());
}

TEST_F(ShellTest, LeftDockCaptionClosesThroughTheWindowsCommand)
{
    RegisterWindowFactory({ovwin::GuestList, QString(), TDockSite::Left, [](TShellServices&, QWidget* parent) {
                               auto* w = new QWidget(parent);
                               w->setWindowTitle("Guests");
                               return w;
                           }});
    TOVMainWindow& w = Window();
    int runs = 0;
    // A counting command takes the place of the one that would show or hide the window, so the
    // click can be seen without the dock changing.
    w.Actions().Add("WINDOW_GUESTLIST", [&runs](QAction*) { ++runs; });
    w.resize(900, 600);
    w.FormShow(SampleCopy());
    UnregisterWindowFactory(ovwin::GuestList);
    auto* dock = w.findChild<QDockWidget*>(ovwin::GuestList + "_DOCK");
    ASSERT_NE(dock, nullptr);
    QWidget* caption = dock->titleBarWidget();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->height(), 16);
    w.show();
    // A third of 900 is 300; the limit of 250 leaves room for the layout.
    EXPECT_GE(dock->width(), 250) << "a third of the window";
    QImage strip = caption->grab().toImage();
    EXPECT_EQ(strip.pixelColor(strip.width() / 2, 1), QColor(122, 122, 163));
    // The close button sits at the right end of the caption: 8 pixels in from the edge and halfway
    // down the 16 pixel strip.
    const QPoint close(caption->width() - 8, 8);
    QMouseEvent press(QEvent::MouseButtonPress, close, caption->mapToGlobal(close), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, close, caption->mapToGlobal(close), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(caption, &press);
    QApplication::sendEvent(caption, &release);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(dock->isVisible()) << "the command decides, the caption does not hide the window itself";
    QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
    EXPECT_TRUE(w.grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/shell_leftdock.png")));
}

TEST_F(ShellTabsTest, RoomsMenuListsTheRoomsAndDesignsTheChosenOne)
{
    TOVMainWindow& w = Shown();
    // Starts from seating, where the guest list is shown, so that its disappearance further down
    // is a real change.
    w.FindAction("GUEST_PLACEMENT")->trigger();
    ASSERT_TRUE(GuestListShown());
    TRoomList* rooms = ProgramState()->EventData()->RoomList();
    ASSERT_GT(rooms->Count(), 0);
    QAction* edit = w.FindAction("EDITROOM_SEL");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->menu(), nullptr);
    w.Actions().UpdateAll();
    for (const char* name : {"EDITROOM_SEL", "RENAMEROOM_SEL", "EXPORTROOM_SEL", "REMOVEROOM_SEL"}) {
        QAction* sub = w.FindAction(name);
        ASSERT_NE(sub, nullptr) << name;
        EXPECT_TRUE(sub->isEnabled()) << name;
        ASSERT_EQ(sub->menu()->actions().size(), rooms->Count()) << name;
        // Qt reads a single "&" in an action's text as the mark of a shortcut key, so a room
        // called "A & B" must be listed as "A && B".
        for (int i = 0; i < rooms->Count(); ++i)
            EXPECT_EQ(sub->menu()->actions()[i]->text(), QString(rooms->RoomGroupAt(i)->EName()).replace('&', "&&"));
    }
    // The rooms menu is in the menu bar.
    bool inMenuBar = false;
    for (QAction* top : w.menuBar()->actions())
        if (top->menu() && top->menu()->actions().contains(edit))
            inMenuBar = true;
    EXPECT_TRUE(inMenuBar);

    // Designing a room: the designer's mode, the object library in place of
    // the guest list, the room's designer window in front, the second step.
    edit->menu()->actions().constLast()->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(GuestListShown());
    EXPECT_TRUE(Page(ovwin::ObjectLibrary)->parentWidget()->isVisibleTo(&w));
    EXPECT_EQ(w.WorkflowTabs()->currentIndex(), 1);
    // The check is on the kind of window, not on one fixed name, since the chosen room may be
    // shown in any of the room windows.
    EXPECT_TRUE(ovwin::IsRoomWindow(w.PageControl()->currentWidget()->objectName()));
}

// A new event as ov opens it: every central tab shows something else, and a
// room's tab names the room, in either language.
TEST_F(ProgramTest, NewEventsTabsEachShowSomethingElse)
{
    TOVMainWindow& w = Ov(QString());
    ASSERT_NE(ProgramState()->EventData(), nullptr);
    ASSERT_GT(ProgramState()->EventData()->RoomList()->Count(), 0);
    QTabWidget* pages = w.PageControl();
    // English comes last, so the program is left in it.
    for (const char* language : {"LANGUAGE_DE", "LANGUAGE_EN"}) {
        w.FindAction(language)->trigger();
        QApplication::processEvents();
        QStringList captions;
        int roomTabs = 0;
        for (int i = 0; i < pages->count(); ++i) {
            const QString caption = pages->tabText(i);
            EXPECT_FALSE(caption.isEmpty()) << pages->widget(i)->objectName().toStdString();
            EXPECT_FALSE(captions.contains(caption)) << language << ": twice " << caption.toStdString();
            captions << caption;
            // A room window that shows no room is not counted, and its caption need not hold a
            // room's name.
            if (auto* room = dynamic_cast<TRoomWindow*>(pages->widget(i)); room && room->Room()) {
                ++roomTabs;
                EXPECT_TRUE(caption.contains(room->Room()->EName())) << caption.toStdString();
            }
        }
        // As many room tabs as rooms; together with the captions being distinct, this catches a
        // room without a tab as well as one shown twice.
        EXPECT_EQ(roomTabs, ProgramState()->EventData()->RoomList()->Count()) << language;
    }
}
