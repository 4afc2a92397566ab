// The second guest list in ov: closed from its floating frame or from its
// place in the left site, it is hidden there, below the first guest list,
// and its window command shows it there again.

#include "programenv.h"

#include "controls/dockform.h"
#include "guestui/guestwindows.h"

#include <QDockWidget>
#include <QMainWindow>

namespace {

class SecondGuestList : public GuestProgramTest {
protected:
    static QDockWidget* DockOf(QWidget* window) { return qobject_cast<QDockWidget*>(window->parentWidget()); }
    // A click on the close button of the window's caption strip.
    static void CloseByCaption(QWidget* window)
    {
        QDockWidget* dock = DockOf(window);
        ASSERT_NE(dock, nullptr);
        QWidget* caption = dock->titleBarWidget();
        ASSERT_NE(caption, nullptr);
        QTest::mouseClick(caption, Qt::LeftButton, {}, QPoint(caption->width() - 8, 8));
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(SecondGuestList, ClosedItIsHiddenInTheLeftSiteBelowTheFirstGuestList)
{
    TOVMainWindow& w = OvWithSample();
    ASSERT_TRUE(RunMenuCommand(w, QStringLiteral("GUEST_EDITOR")));
    auto* second = Tool<TGuestTreeWindow>(w, ovwin::GuestList2);
    auto* first = Tool<TGuestTreeWindow>(w, ovwin::GuestList);
    ASSERT_TRUE(second && first);
    QTabWidget* pages = w.PageControl();
    ASSERT_GE(pages->indexOf(second), 0);
    ASSERT_TRUE(DockOf(first) && DockOf(first)->isVisible());

    // Its tab dragged out: it floats in a frame of its own.
    ShowTab(w, second);
    QTabBar* bar = pages->tabBar();
    const QPoint tab = bar->tabRect(pages->indexOf(second)).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, tab);
    const QPoint away = bar->mapToGlobal(tab) + QPoint(300, 200);
    QTest::mouseMove(bar, bar->mapFromGlobal(away - QPoint(100, 50)));
    QTest::mouseMove(bar, bar->mapFromGlobal(away));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFromGlobal(away));
    QApplication::processEvents();
    ASSERT_TRUE(w.Docking().IsFloating(second));

    // Closed there: hidden, in the left site, no longer a tab or a frame of
    // its own; the first guest list stays as it was.
    CloseByCaption(second);
    QDockWidget* dock = DockOf(second);
    ASSERT_NE(dock, nullptr);
    EXPECT_FALSE(dock->isFloating());
    EXPECT_EQ(w.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    EXPECT_FALSE(second->isVisibleTo(&w));
    EXPECT_EQ(pages->indexOf(second), -1);
    EXPECT_FALSE(w.Docking().IsFloating(second));
    EXPECT_TRUE(DockOf(first)->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QDockWidget* d : w.findChildren<QDockWidget*>())
        if (d->isVisible()) {
            EXPECT_TRUE(d->widget() && d->widget()->isVisibleTo(d)) << "no empty frame is left";
        }

    // Its window command shows it there, below the first guest list.
    ASSERT_TRUE(RunMenuCommand(w, QStringLiteral("WINDOW_GUESTLIST2")));
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(DockOf(second), dock);
    EXPECT_FALSE(dock->isFloating());
    EXPECT_EQ(w.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    EXPECT_GT(dock->y(), DockOf(first)->y());
    SavePicture(w, QStringLiteral("guestlist2_leftsite.png"));

    // Closed in the left site: hidden where it is; the first list stays.
    CloseByCaption(second);
    EXPECT_FALSE(second->isVisibleTo(&w));
    EXPECT_EQ(DockOf(second), dock);
    EXPECT_EQ(w.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(first->isVisible());
}
