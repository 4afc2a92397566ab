// The central tabs' order, the room view mode, the redraw lock and the
// blink timer.

#include "shellenv.h"

#include "shell/windowfactory.h"
#include "shell/windows_guestui.h"
#include "shell/windows_roomview.h"
#include "shell/workflow.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTimer>

TEST(ShellDocking, CentralTabsKeepTheirOrder)
{
    using namespace ovwin;
    const QString room = RoomView + "1";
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
    const QStringList arrival = {ovwin::PlanForm,       "Preview",        ovwin::EventForm,
                                 ovwin::RoomView + "1", ovwin::GuestForm, ovwin::QuickEntry};
    for (const QString& name : arrival)
        RegisterWindowFactory(
            {name, QString(), TDockSite::Central, [](TOVMainForm&, QWidget* parent) { return new QWidget(parent); }});
    Window().FormShow(SampleCopy());
    for (const QString& name : arrival)
        UnregisterWindowFactory(name);
    QStringList tabs;
    for (int i = 0; i < Window().PageControl()->count(); ++i) // the test's windows among the program's own
        if (arrival.contains(Window().PageControl()->widget(i)->objectName()))
            tabs << Window().PageControl()->widget(i)->objectName();
    EXPECT_EQ(tabs,
              (QStringList{ovwin::EventForm, ovwin::GuestForm, ovwin::QuickEntry, ovwin::RoomView + "1",
                           ovwin::PlanForm, "Preview"}));
}

TEST_F(ShellTest, ModuleWindowsTakeTheirPlaceInTheTabOrder)
{
    // Registered in the reverse of the program's order: the tabs still
    // come out in the one order (second guest list, rooms, previews last).
    RegisterRoomViewWindows();
    RegisterGuestUIWindows();
    TOVMainWindow& w = Window();
    w.FormShow(SampleCopy());
    for (const QString& name :
         {ovwin::RoomView, ovwin::RoomDesigner, ovwin::GuestList, ovwin::GuestList2, ovwin::SeatList})
        UnregisterWindowFactory(name);
    w.FindAction("ADDREPORTVIEW")->trigger();
    QStringList tabs;
    for (int i = 0; i < w.PageControl()->count(); ++i)
        tabs << w.PageControl()->widget(i)->objectName();
    EXPECT_EQ(tabs, (QStringList{ovwin::GuestList2, ovwin::RoomView, ovwin::RoomDesigner, "PgxViewer", "PgxViewer"}));
    // The guest list docks in the left site with the caption strip.
    auto* dock = w.findChild<QDockWidget*>(ovwin::GuestList + "_DOCK");
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->widget(), w.ToolWindow(ovwin::GuestList));
    EXPECT_EQ(dock->titleBarWidget()->objectName(), "DockCaption");
}

TEST_F(ShellTest, ViewModeRedrawLockAndBlinkTimer)
{
    TOVMainWindow& w = Window();
    QList<int> modes;
    QObject::connect(&w, &TOVMainWindow::viewModeChanged, [&modes](int mode) { modes << mode; });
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
    w.UnlockUpdate();
    EXPECT_TRUE(w.updatesEnabled());

    // Applying the settings tells the room windows the view mode again.
    w.SystemSettingsApplied();
    EXPECT_EQ(modes, (QList<int>{1, 0, 0}));

    const int counter = w.BlinkCounter();
    int ticks = 0;
    QEventLoop loop;
    QObject::connect(&w, &TOVMainWindow::blinkTick, &loop, [&] {
        if (++ticks == 2)
            loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    EXPECT_FALSE(w.Blinking());
    w.StartBlinking();
    loop.exec();
    w.StopBlinking();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(w.BlinkCounter(), counter + 2);
    EXPECT_FALSE(w.Blinking());
}

TEST_F(ShellTest, LeftDockCaptionClosesThroughTheWindowsCommand)
{
    RegisterWindowFactory({ovwin::GuestList, QString(), TDockSite::Left, [](TOVMainForm&, QWidget* parent) {
                               auto* w = new QWidget(parent);
                               w->setWindowTitle("Guests");
                               return w;
                           }});
    TOVMainWindow& w = Window();
    int runs = 0;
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
    EXPECT_GE(dock->width(), 250) << "a third of the window";
    QImage strip = caption->grab().toImage();
    EXPECT_EQ(strip.pixelColor(strip.width() / 2, 1), QColor(122, 122, 163));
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
