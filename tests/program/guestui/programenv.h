#pragma once
// The guest windows as a user reaches them in ov: the main window built as
// the program builds it, with the sample event; commands are run from the
// menu bar, tool buttons and context menus, cells are clicked and typed into.

#include "program/shell/menuclicks.h"
#include "program/shell/shellenv.h"
#include "shell/workflow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

class GuestProgramTest : public ProgramTest {
protected:
    // The command of the menu bar named `name`, found in its menus as a
    // user finds it (nullptr when no menu holds it).
    static QAction* MenuCommand(TOVMainWindow& w, const QString& name)
    {
        std::function<QAction*(QMenu*)> search = [&](QMenu* menu) -> QAction* {
            for (QAction* a : menu->actions()) {
                if (a->objectName() == name)
                    return a;
                if (a->menu())
                    if (QAction* found = search(a->menu()))
                        return found;
            }
            return nullptr;
        };
        for (QAction* top : w.menuBar()->actions())
            if (top->menu())
                if (QAction* found = search(top->menu()))
                    return found;
        return nullptr;
    }
    // Runs it once its state is up to date; false when no menu holds it or
    // it is disabled.
    static bool RunMenuCommand(TOVMainWindow& w, const QString& name)
    {
        w.Actions().UpdateAll();
        QAction* a = MenuCommand(w, name);
        if (!a || !a->isEnabled())
            return false;
        a->trigger();
        QApplication::processEvents();
        return true;
    }
    // Brings a window of the central tab host forward by a click on its tab.
    static void ShowTab(TOVMainWindow& w, QWidget* window)
    {
        QTabWidget* pages = w.PageControl();
        const int i = pages->indexOf(window);
        ASSERT_GE(i, 0);
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(i).center());
        QApplication::processEvents();
        ASSERT_TRUE(window->isVisible());
    }
    template <class T>
    static T* Tool(TOVMainWindow& w, const QString& name)
    {
        return dynamic_cast<T*>(w.ToolWindow(name));
    }

    // The window's picture in the build folder's pictures/.
    static void SavePicture(QWidget& w, const QString& name)
    {
        QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/") + name));
    }
};
