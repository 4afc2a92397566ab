// Docking with the mouse: central tabs dragged out into windows of their
// own and back, the left site's windows floated and docked above or below
// each other, the translucent picture of where a window lands, the tab
// row's click rules; the view mode of every room window.

#include "shellenv.h"

#include "controls/dockform.h"
#include "roomview/roomwindow.h"
#include "shell/actionregistry.h"
#include "shell/tabbars.h"
#include "shell/windows_guestui.h"
#include "shell/windows_roomview.h"
#include "shell/workflow.h"

#include <QAction>
#include <QDockWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

TEST(ShellDocking, LeftSiteZonesAndDockEdge)
{
    // The upper half docks above, the lower half below; exactly half the
    // height is the lower half, and the edge ties go to the top.
    const std::tuple<QPoint, TDockZone, QRect> zones[] = {
        {{10, 0}, TDockZone::alTop, QRect(QPoint(0, 0), QPoint(200, 150))},
        {{199, 149}, TDockZone::alTop, QRect(QPoint(0, 0), QPoint(200, 150))},
        {{10, 150}, TDockZone::alBottom, QRect(QPoint(0, 150), QPoint(200, 300))},
        {{10, 300}, TDockZone::alNone, QRect()},
        {{200, 10}, TDockZone::alNone, QRect()},
    };
    for (const auto& [p, zone, rect] : zones) {
        QRect r;
        EXPECT_EQ(TDockSitePanel::ComputeDockingRect(QSize(200, 300), p, r), zone) << p.x() << "," << p.y();
        EXPECT_EQ(r, rect);
    }
    const std::tuple<int, TDockZone> edges[] = {
        {-5, TDockZone::alTop},     {0, TDockZone::alTop},      {149, TDockZone::alTop},   {150, TDockZone::alTop},
        {151, TDockZone::alBottom}, {300, TDockZone::alBottom}, {400, TDockZone::alBottom}};
    for (const auto& [y, edge] : edges)
        EXPECT_EQ(TDockSitePanel::GetDockEdge(y, 300), edge) << y;
}

namespace {

class ShellDockTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterGuestUIWindows();
        RegisterRoomViewWindows();
    }
    QWidget* Tool(const QString& name) { return Window().ToolWindow(name); }
    QDockWidget* DockOf(QWidget* window) { return qobject_cast<QDockWidget*>(window->parentWidget()); }
    QWidget* Caption(QWidget* window) { return DockOf(window)->titleBarWidget(); }
    // A drag with the left button from `from` (in `source`) through the
    // points given (global), released at the last one.
    void Drag(QWidget* source, QPoint from, const QList<QPoint>& throughGlobal)
    {
        QTest::mousePress(source, Qt::LeftButton, {}, from);
        for (const QPoint& g : throughGlobal)
            QTest::mouseMove(source, source->mapFromGlobal(g));
        QTest::mouseRelease(source, Qt::LeftButton, {}, source->mapFromGlobal(throughGlobal.last()));
        QApplication::processEvents();
    }
    static QPoint GlobalCentre(QWidget* w) { return w->mapToGlobal(w->rect().center()); }
    void SavePicture(QWidget* w, const QString& name)
    {
        QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
        EXPECT_TRUE(w->grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/") + name));
    }
};

} // namespace

TEST_F(ShellDockTest, CentralTabDraggedOutFloatsAndDocksBackInItsPlace)
{
    TOVMainWindow& w = ShownWithSample();
    QTabWidget* pages = w.PageControl();
    QWidget* quick = Tool(ovwin::QuickEntry);
    ASSERT_NE(quick, nullptr);
    const int place = pages->indexOf(quick);
    pages->setCurrentWidget(quick);
    QTabBar* bar = pages->tabBar();
    const QPoint tab = bar->tabRect(place).center();

    // Below 20 pixels nothing is dragged; beyond, the translucent picture
    // shows the window's rectangle under the mouse.
    QTest::mousePress(bar, Qt::LeftButton, {}, tab);
    QTest::mouseMove(bar, tab + QPoint(8, 6));
    EXPECT_EQ(DockDragPicture(), nullptr);
    const QPoint away = bar->mapToGlobal(tab) + QPoint(250, 300);
    QTest::mouseMove(bar, bar->mapFromGlobal(away));
    ASSERT_NE(DockDragPicture(), nullptr);
    TAlphaBlendForm* picture = DockDragPicture();
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->size(), quick->size());
    EXPECT_TRUE(picture->geometry().contains(away));
    EXPECT_NEAR(picture->windowOpacity(), 100.0 / 255.0, 0.01);
    EXPECT_TRUE(picture->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_EQ(picture->palette().color(QPalette::Window), QColor(96, 111, 151));
    const QRect shown = picture->geometry();
    QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFromGlobal(away));
    QApplication::processEvents();

    // Released over the tab area the window still leaves it: the area takes
    // only floating windows. It floats where the picture was.
    EXPECT_EQ(DockDragPicture(), nullptr);
    EXPECT_EQ(pages->indexOf(quick), -1);
    ASSERT_TRUE(w.Docking().IsFloating(quick));
    QDockWidget* floating = DockOf(quick);
    EXPECT_EQ(floating->geometry(), shown);
    EXPECT_EQ(floating->windowTitle(), quick->windowTitle());
    EXPECT_TRUE(quick->isVisible());
    SavePicture(floating, "shell_floating_window.png");

    // Its caption strip drags it back onto the tab row: it takes its place
    // in the tab order again and is the current tab.
    QWidget* caption = Caption(quick);
    Drag(caption, QPoint(40, 8),
         {GlobalCentre(caption) + QPoint(30, 30), w.Docking().CentralDockTargetRect().center()});
    EXPECT_EQ(pages->indexOf(quick), place);
    EXPECT_EQ(pages->currentWidget(), quick);
    EXPECT_FALSE(w.Docking().IsFloating(quick));
    QApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.findChild<QDockWidget*>(ovwin::QuickEntry + "_FLOAT"), nullptr) << "the floating frame is gone";
}

TEST_F(ShellDockTest, ClosingAFloatingWindowDocksItBack)
{
    TOVMainWindow& w = ShownWithSample();
    QTabWidget* pages = w.PageControl();
    QWidget* room = Tool(ovwin::RoomView);
    pages->setCurrentWidget(room);
    QTabBar* bar = pages->tabBar();
    const QPoint tab = bar->tabRect(pages->indexOf(room)).center();
    Drag(bar, tab, {bar->mapToGlobal(tab) + QPoint(400, 40)});
    ASSERT_TRUE(w.Docking().IsFloating(room));
    // A room window keeps working while it floats: the view mode reaches it.
    w.FindAction("VIEWMODE_DESIGN")->trigger();
    EXPECT_EQ(dynamic_cast<TRoomWindow*>(room)->Viewmode(), vmRoomDesigner);

    // Over the left site a central window is refused: it stays floating.
    QWidget* caption = Caption(room);
    const QPoint left = w.Docking().LeftDockSiteRect().center();
    Drag(caption, QPoint(30, 8), {left + QPoint(0, 30), left});
    EXPECT_TRUE(w.Docking().IsFloating(room));
    EXPECT_TRUE(DockOf(room)->geometry().contains(left));

    // The close button in the caption docks it back, after the other room
    // windows (the tab order of room windows).
    caption = Caption(room);
    QTest::mouseClick(caption, Qt::LeftButton, {}, QPoint(caption->width() - 8, 8));
    int lastRoom = -1;
    for (int i = 0; i < pages->count(); ++i)
        if (pages->widget(i) != room && dynamic_cast<TRoomWindow*>(pages->widget(i)))
            lastRoom = i;
    EXPECT_EQ(pages->indexOf(room), lastRoom + 1);
    EXPECT_EQ(pages->currentWidget(), room);
    EXPECT_FALSE(w.Docking().IsFloating(room));
}

TEST_F(ShellDockTest, OnlyTheCurrentTabIsDraggedAndDoubleClicksDoNothing)
{
    TOVMainWindow& w = ShownWithSample();
    QTabWidget* pages = w.PageControl();
    QWidget* quick = Tool(ovwin::QuickEntry);
    QWidget* guests2 = Tool(ovwin::GuestList2);
    pages->setCurrentWidget(quick);
    auto* bar = static_cast<TOVPageTabBar*>(pages->tabBar());
    const QPoint other = bar->tabRect(pages->indexOf(guests2)).center();

    // A drag that starts on another tab only switches the page.
    QTest::mousePress(bar, Qt::LeftButton, {}, other);
    EXPECT_FALSE(bar->DockSite());
    EXPECT_EQ(pages->currentWidget(), guests2);
    QTest::mouseMove(bar, other + QPoint(200, 200));
    EXPECT_EQ(DockDragPicture(), nullptr);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, other + QPoint(200, 200));
    EXPECT_TRUE(bar->DockSite()) << "after the button is released the tab area docks again";
    EXPECT_FALSE(w.Docking().IsFloating(guests2));
    EXPECT_GE(pages->indexOf(guests2), 0);

    // A double click on the current tab leaves it where it is.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(pages->currentIndex()).center());
    EXPECT_GE(pages->indexOf(guests2), 0);
    EXPECT_FALSE(w.Docking().IsFloating(guests2));
}

TEST_F(ShellDockTest, LeftSiteWindowsFloatAndDockAboveOrBelowEachOther)
{
    TOVMainWindow& w = ShownWithSample();
    w.FindAction("ROOM_DESIGNER")->trigger(); // the object library shows
    w.ShowGuestTree(true);                    // and the guest list too
    QApplication::processEvents();
    QWidget* guests = Tool(ovwin::GuestList);
    QWidget* library = Tool(ovwin::ObjectLibrary);
    ASSERT_TRUE(DockOf(guests)->isVisible() && DockOf(library)->isVisible());
    const int guestsY = DockOf(guests)->y();
    const int libraryY = DockOf(library)->y();
    ASSERT_NE(guestsY, libraryY);
    QWidget* lower = guestsY > libraryY ? guests : library;
    QWidget* upper = lower == guests ? library : guests;

    // Dragged out over the tab area: refused there (its place is the left
    // site), so it floats.
    QWidget* caption = Caption(lower);
    Drag(caption, QPoint(40, 8), {GlobalCentre(caption) + QPoint(300, 0), GlobalCentre(w.PageControl())});
    ASSERT_TRUE(w.Docking().IsFloating(lower));
    EXPECT_TRUE(DockOf(lower)->isFloating());

    // Back over the upper half of the left site: the picture shows that
    // half, and the window docks above the other one.
    caption = Caption(lower);
    const QRect site = w.Docking().LeftDockSiteRect();
    const QPoint upperHalf(site.center().x(), site.top() + site.height() / 4);
    QTest::mousePress(caption, Qt::LeftButton, {}, QPoint(40, 8));
    QTest::mouseMove(caption, caption->mapFromGlobal(upperHalf + QPoint(0, 60)));
    QTest::mouseMove(caption, caption->mapFromGlobal(upperHalf));
    ASSERT_NE(DockDragPicture(), nullptr);
    const QRect picture = DockDragPicture()->geometry();
    EXPECT_EQ(picture, QRect(site.topLeft(), site.topLeft() + QPoint(site.width(), site.height() / 2)));
    QTest::mouseRelease(caption, Qt::LeftButton, {}, caption->mapFromGlobal(upperHalf));
    QApplication::processEvents();
    EXPECT_FALSE(w.Docking().IsFloating(lower));
    EXPECT_EQ(w.dockWidgetArea(DockOf(lower)), Qt::LeftDockWidgetArea);
    EXPECT_LT(DockOf(lower)->y(), DockOf(upper)->y()) << "docked above the other";
    SavePicture(&w, "shell_left_site_docked.png");
}

TEST_F(ShellDockTest, AWindowDroppedOnAFloatingWindowFloatsInThatWindowsZone)
{
    TOVMainWindow& w = ShownWithSample();
    QTabWidget* pages = w.PageControl();
    QWidget* quick = Tool(ovwin::QuickEntry);
    QWidget* guests2 = Tool(ovwin::GuestList2);
    for (QWidget* page : {quick, guests2}) {
        pages->setCurrentWidget(page);
        const QPoint tab = pages->tabBar()->tabRect(pages->indexOf(page)).center();
        Drag(pages->tabBar(), tab, {pages->tabBar()->mapToGlobal(tab) + QPoint(300, 200)});
        ASSERT_TRUE(w.Docking().IsFloating(page));
    }
    QDockWidget* target = DockOf(quick);
    target->setGeometry(100, 100, 560, 400);
    QApplication::processEvents();
    // The left fifth of the target: the left half of it.
    const QPoint over = quick->mapToGlobal(QPoint(quick->width() / 10, quick->height() / 2));
    QWidget* caption = Caption(guests2);
    Drag(caption, QPoint(30, 8), {over + QPoint(-40, 0), over});
    EXPECT_TRUE(w.Docking().IsFloating(guests2));
    const QPoint origin = quick->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(DockOf(guests2)->geometry(), QRect(origin, origin + QPoint(quick->width() / 2, quick->height())));
}

TEST_F(ShellDockTest, ViewModeReachesEveryRoomWindow)
{
    TOVMainWindow& w = ShownWithSample();
    const QList<TRoomWindow*> rooms = Window().RoomWindows().Windows();
    ASSERT_GE(rooms.size(), 2);
    for (const auto& [action, mode] :
         {std::pair{"VIEWMODE_DESIGN", vmRoomDesigner}, std::pair{"VIEWMODE_EVENT", vmGuestMode}}) {
        w.FindAction(action)->trigger();
        for (TRoomWindow* room : rooms)
            EXPECT_EQ(room->Viewmode(), mode) << action;
    }
    // Seating shows guest mode in whichever room window is shown.
    w.PageControl()->setCurrentWidget(Tool(ovwin::RoomView));
    w.FindAction("GUEST_PLACEMENT")->trigger();
    EXPECT_EQ(w.PageControl()->currentWidget(), Tool(ovwin::RoomView)) << "the shown room window stays";
    for (TRoomWindow* room : rooms)
        EXPECT_EQ(room->Viewmode(), vmGuestMode);
}
