// Windows dragged out of the main window's tab row, as a user does it in
// the program as ov builds it: a floating frame goes with the window it
// holds, floats on the screen, stays where it is parked over the main
// window and docks again only on the tab row; a plan window floats at the
// size of its form; the first start puts the whole main window on the
// screen.

#include "program/shell/shellenv.h"

#include "controls/dockform.h"
#include "event/eventdata.h"
#include "event/reportlist.h"
#include "foundation/programstate.h"
#include "reports/ovlayoutdll.h"
#include "reports/pgxviewer.h"
#include "rooms/roomgroup.h"
#include "roomview/roomwindow.h"
#include "shell/planwindow.h"
#include "shell/workflow.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

class FloatingWindows : public ProgramTest {
protected:
    QList<QDockWidget*> FloatingFrames()
    {
        QList<QDockWidget*> frames;
        for (QDockWidget* d : Window().findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (d->isFloating())
                frames << d;
        return frames;
    }
    static QDockWidget* FrameOf(QWidget* window) { return qobject_cast<QDockWidget*>(window->parentWidget()); }
    // Drags the current tab's window out by its tab to `toGlobal`.
    void DragCurrentTabTo(QPoint toGlobal)
    {
        QTabBar* bar = Window().PageControl()->tabBar();
        const QPoint tab = bar->tabRect(bar->currentIndex()).center();
        QTest::mousePress(bar, Qt::LeftButton, {}, tab);
        QTest::mouseMove(bar, tab + QPoint(30, 30));
        QTest::mouseMove(bar, bar->mapFromGlobal(toGlobal));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFromGlobal(toGlobal));
        QApplication::processEvents();
    }
    // Drags a floating window by its caption strip to `toGlobal`.
    static void DragCaptionTo(QWidget* window, QPoint toGlobal)
    {
        QWidget* caption = FrameOf(window)->titleBarWidget();
        QTest::mousePress(caption, Qt::LeftButton, {}, QPoint(30, 8));
        QTest::mouseMove(caption, QPoint(60, 40));
        QTest::mouseMove(caption, caption->mapFromGlobal(toGlobal));
        QTest::mouseRelease(caption, Qt::LeftButton, {}, caption->mapFromGlobal(toGlobal));
        QApplication::processEvents();
    }
    static void ClickCloseBox(QDockWidget* frame)
    {
        QWidget* caption = frame->titleBarWidget();
        QTest::mouseClick(caption, Qt::LeftButton, {}, QPoint(caption->width() - 8, 8));
        QApplication::processEvents();
    }
    static void Settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    static QRect ScreenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

// A room window of its own, floated, then its room removed: the window goes
// and its floating frame with it, so no empty frame is left whose close box
// would reach the window that went.
TEST_F(FloatingWindows, AFloatingRoomWindowGoesWithItsRoom)
{
    TOVMainWindow& w = OvWithSample();
    const int roomWindows = Window().RoomWindows().Windows().size();
    ASSERT_TRUE(ChooseMenuEntry("ADDROOMVIEW"));
    ASSERT_EQ(Window().RoomWindows().Windows().size(), roomWindows + 1);
    auto* added = dynamic_cast<TRoomWindow*>(w.PageControl()->currentWidget());
    ASSERT_NE(added, nullptr);
    ASSERT_NE(added->Room(), nullptr);
    const QString room = added->Room()->EName();
    DragCurrentTabTo(ScreenArea().center());
    ASSERT_TRUE(w.Docking().IsFloating(added));
    ASSERT_EQ(FloatingFrames().size(), 1);

    prompts.queueMessage(ov::mrYes);
    ASSERT_TRUE(ChooseSubMenuEntry("REMOVEROOM_SEL", room));
    Settle();
    TRoomList* rooms = ProgramState()->EventData()->RoomList();
    for (int i = 0; i < rooms->Count(); ++i)
        EXPECT_NE(rooms->RoomNameAt(i), room) << "the room is removed";
    // A frame left behind is what the user would click next.
    for (QDockWidget* frame : FloatingFrames())
        ClickCloseBox(frame);
    Settle();
    EXPECT_TRUE(FloatingFrames().isEmpty());
    EXPECT_EQ(Window().RoomWindows().Windows().size(), roomWindows);
    EXPECT_TRUE(w.isVisible());
}

// The same with a report's preview.
TEST_F(FloatingWindows, AFloatingPreviewGoesWithItsReport)
{
    OVLayoutDLL().SetLibraryPath(QStringLiteral(OV_BIN_DIR "/libovlayout.so.1"));
    TOVMainWindow& w = OvWithSample();
    TReportList* reports = ProgramState()->EventData()->ReportList();
    ASSERT_GT(reports->Count(), 0);
    const QString report = reports->ReportAt(0)->Description();
    ASSERT_TRUE(ChooseSubMenuEntry("SHOWREPORT_SEL", report));
    auto* preview = qobject_cast<TPgxViewer*>(w.PageControl()->currentWidget());
    ASSERT_NE(preview, nullptr);
    DragCurrentTabTo(ScreenArea().center());
    ASSERT_TRUE(w.Docking().IsFloating(preview));

    prompts.queueMessage(ov::mrYes);
    ASSERT_TRUE(ChooseSubMenuEntry("REMOVEREPORT_SEL", report));
    Settle();
    for (QDockWidget* frame : FloatingFrames())
        ClickCloseBox(frame);
    Settle();
    EXPECT_TRUE(FloatingFrames().isEmpty());
    EXPECT_TRUE(w.isVisible());
}

// A window dragged out near the bottom of the screen floats on the screen;
// dropped over the middle of the tab area it stays floating there (parked
// over the main window); only the tab row docks it again.
TEST_F(FloatingWindows, FloatingWindowsStayOnTheScreenAndDockOnlyOnTheTabRow)
{
    TOVMainWindow& w = OvWithSample();
    const QRect screen = ScreenArea();
    w.setGeometry(screen.adjusted(20, 40, -20, -20));
    QApplication::processEvents();
    QWidget* quick = w.ToolWindow(ovwin::QuickEntry);
    ASSERT_NE(quick, nullptr);
    w.PageControl()->setCurrentWidget(quick);
    const int place = w.PageControl()->indexOf(quick);

    DragCurrentTabTo(QPoint(screen.center().x(), screen.bottom() - 5));
    ASSERT_TRUE(w.Docking().IsFloating(quick));
    EXPECT_TRUE(screen.contains(FrameOf(quick)->frameGeometry())) << "the floating window reaches off the screen";
    QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
    w.grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/shell_floating_on_screen.png"));

    // Parked over the middle of the tab area: it floats there.
    const QPoint middle = w.PageControl()->mapToGlobal(w.PageControl()->rect().center());
    DragCaptionTo(quick, middle);
    EXPECT_TRUE(w.Docking().IsFloating(quick)) << "parked over the main window";
    EXPECT_TRUE(FrameOf(quick)->frameGeometry().contains(middle));

    // Over the tab row the translucent picture shows the tab area, and the
    // window docks back into its place.
    const QPoint row = w.Docking().CentralDockTargetRect().center();
    QWidget* caption = FrameOf(quick)->titleBarWidget();
    QTest::mousePress(caption, Qt::LeftButton, {}, QPoint(30, 8));
    QTest::mouseMove(caption, QPoint(60, 40));
    QTest::mouseMove(caption, caption->mapFromGlobal(row));
    ASSERT_NE(DockDragPicture(), nullptr);
    EXPECT_EQ(DockDragPicture()->geometry(),
              QRect(w.PageControl()->mapToGlobal(QPoint(0, 0)), w.PageControl()->size()));
    QTest::mouseRelease(caption, Qt::LeftButton, {}, caption->mapFromGlobal(row));
    Settle();
    EXPECT_FALSE(w.Docking().IsFloating(quick));
    EXPECT_EQ(w.PageControl()->indexOf(quick), place);
    EXPECT_TRUE(FloatingFrames().isEmpty());
}

// The budget window dragged out floats at the size its form asks for (on
// the screen).
TEST_F(FloatingWindows, APlanWindowFloatsAtTheSizeOfItsForm)
{
    TOVMainWindow& w = OvWithSample();
    ASSERT_TRUE(ChooseMenuEntry("EVENT_BUDGET"));
    auto* budget = dynamic_cast<TPlanFormWindow*>(w.PageControl()->currentWidget());
    ASSERT_NE(budget, nullptr);
    const QSize undocked = budget->UndockedSize();
    ASSERT_NE(undocked, budget->size());
    const QRect screen = ScreenArea();
    DragCurrentTabTo(screen.topLeft() + QPoint(40, 40));
    ASSERT_TRUE(w.Docking().IsFloating(budget));
    EXPECT_EQ(FrameOf(budget)->size(), undocked.boundedTo(screen.size()));
    QApplication::processEvents();
    QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
    FrameOf(budget)->grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/shell_floating_budget.png"));
}

// The first start (no window place saved) puts the whole window, its title
// bar too, on the screen.
TEST_F(FloatingWindows, TheFirstStartPutsTheWholeWindowOnTheScreen)
{
    TOVMainWindow& w = OvWithSample();
    ASSERT_FALSE(w.frameGeometry() == w.geometry()) << "the platform gives the window no frame";
    const QRect screen = ScreenArea();
    EXPECT_GE(w.frameGeometry().top(), screen.top());
    EXPECT_GE(w.frameGeometry().left(), screen.left());
    EXPECT_TRUE(screen.contains(w.frameGeometry()));
}

} // namespace
