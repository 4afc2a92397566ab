#pragma once
// Context menus as a user opens them: a right click sends the platform's
// context menu event, and an entry is chosen by a click on its place.

#include "roomview/roomwindow.h"
#include "shell/mainwindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

// A right click at `p` of `w` (the context menu event the platform
// sends), and the popup menu it opened.
inline QMenu* RightClick(QWidget* w, QPoint p)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, p, w->mapToGlobal(p));
    QApplication::sendEvent(w, &event);
    QApplication::processEvents();
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}
// Opens and closes the context menu of the first room's tab, as a user
// does: that room becomes the room commands' window. False when no room has
// a tab or no menu opened.
inline bool OpenRoomTabMenu(TOVMainWindow& w)
{
    QTabBar* tabs = w.PageControl()->tabBar();
    for (int i = 0; i < w.PageControl()->count(); ++i) {
        if (!dynamic_cast<TRoomWindow*>(w.PageControl()->widget(i)))
            continue;
        QMenu* menu = RightClick(tabs, tabs->tabRect(i).center());
        if (!menu)
            return false;
        menu->close();
        return true;
    }
    return false;
}
// Clicks the item of `action` in an open popup menu.
inline void Choose(QMenu* menu, QAction* action)
{
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->actions().contains(action));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    QApplication::processEvents();
}
