#pragma once
// The main window as ov builds it with the sample event, and what the tests
// of its room windows, the object library and the table designer do as a
// user: pick menu commands and tab context menus, click and drag on a
// canvas, read the status line.

#include "shellenv.h"

#include "event/eventdata.h"
#include "foundation/programstate.h"
#include "rooms/roomgroup.h"
#include "rooms/segmentobject.h"
#include "rooms/tablefactory.h"
#include "rooms/tablelibrary.h"
#include "rooms/userobjects.h"
#include "roomview/librarywindow.h"
#include "roomview/roomwindow.h"
#include "roomview/tabledesigner.h"
#include "roomview/tabledesignercanvas.h"
#include "shell/actionregistry.h"
#include "shell/workflow.h"
#include "support/program/librarycategory.h"
#include "support/testfolder.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

class RoomProgramTest : public ProgramTest {
protected:
    TEventDataset* Event()
    {
        Window();
        return ProgramState()->EventData();
    }
    TRoomList* Rooms() { return Event()->RoomList(); }
    TOV_Group* RoomAt(int i) { return Rooms()->RoomGroupAt(i); }

    // Runs a main-window command as its menu item does (its update first);
    // false when it is disabled.
    bool Run(const QString& name)
    {
        QAction* a = Window().FindAction(name);
        EXPECT_TRUE(a) << name.toStdString();
        return a && RunAction(a);
    }
    bool RunAction(QAction* a)
    {
        Window().Actions().Update(a);
        if (!a->isEnabled())
            return false;
        a->trigger();
        QApplication::processEvents();
        return true;
    }

    // Picks the entry `caption` of a main-window sub-menu that lists rooms
    // (EDITROOM_SEL, REMOVEROOM_SEL, ...).
    bool RunSubMenuItem(const QString& name, const QString& caption)
    {
        QAction* a = Window().FindAction(name);
        EXPECT_TRUE(a && a->menu()) << name.toStdString();
        if (!a || !a->menu())
            return false;
        Window().Actions().Update(a);
        for (QAction* entry : a->menu()->actions())
            if (entry->text() == QString(caption).replace(u'&', QStringLiteral("&&"))) {
                entry->trigger();
                QApplication::processEvents();
                return true;
            }
        ADD_FAILURE() << name.toStdString() << " lists no " << caption.toStdString();
        return false;
    }

    // The context menu of the central tab that holds `page`, as a right
    // click on the tab opens it; its command `name` is picked.
    bool RunFromTabMenu(QWidget* page, const QString& name)
    {
        QTabWidget* pages = Window().PageControl();
        const int index = pages->indexOf(page);
        EXPECT_GE(index, 0);
        QMenu* menu = Window().CentralTabs().PageControlContextPopup(pages->tabBar()->tabRect(index).center());
        EXPECT_TRUE(menu);
        if (!menu)
            return false;
        for (QAction* a : menu->actions())
            if (a->objectName() == name || (a->menu() == nullptr && Window().FindAction(name) == a))
                return RunAction(a);
        ADD_FAILURE() << "the tab menu has no " << name.toStdString();
        return false;
    }

    // The room windows on the central tabs, in tab order.
    QList<TRoomWindow*> RoomTabs()
    {
        QList<TRoomWindow*> out;
        QTabWidget* pages = Window().PageControl();
        for (int i = 0; i < pages->count(); ++i)
            if (auto* w = dynamic_cast<TRoomWindow*>(pages->widget(i)))
                out << w;
        return out;
    }
    QString TabText(QWidget* page)
    {
        QTabWidget* pages = Window().PageControl();
        return pages->tabText(pages->indexOf(page));
    }
    TRoomWindow* CurrentRoomWindow() { return dynamic_cast<TRoomWindow*>(Window().PageControl()->currentWidget()); }
    TRoomWindow* FirstWindowShowing(TOV_Group* room)
    {
        const QList<TRoomWindow*> shown = Window().RoomWindows().Showing(room);
        return shown.isEmpty() ? nullptr : shown.front();
    }
    QString StatusText() { return Window().statusBar()->currentMessage(); }

    TFormTableLibrary* ObjectLibrary()
    {
        return dynamic_cast<TFormTableLibrary*>(Window().ToolWindow(ovwin::ObjectLibrary));
    }
    TTableLibrary* Library() { return ObjectLibrary() ? ObjectLibrary()->Library() : nullptr; }
    void ShowCategory(TFormLibraryBase* window, const QString& id) { ShowLibraryCategory(window, id); }
    // Picks a command of an object's context menu in a library window, as
    // a right click on its item does.
    void RunLibraryItemCommand(TFormLibraryBase* window, TOV_Object* obj, const QString& name)
    {
        QMenu* menu = window->ContextMenuFor(window->Model()->IndexOf(obj));
        ASSERT_TRUE(menu);
        for (QAction* a : menu->actions())
            if (a->objectName() == name) {
                ASSERT_TRUE(a->isEnabled());
                a->trigger();
                QApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "no " << name.toStdString();
    }

    // The user's own objects file with one own table (made by the factory),
    // written before the main window reads the library.
    void SeedOwnTable(const QString& name)
    {
        std::unique_ptr<TOV_Table> table(TableFactory().CreateRectTable(1, 2, 1, 2, 1, 2, "rctable2", 0, 0, false));
        table->SetEName(name);
        table->SetECategory(QStringLiteral("OWN_TABLES"));
        table->SetUserObject(true);
        QBuffer text;
        text.open(QIODevice::WriteOnly);
        text.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OV_OBJECTS>\n");
        table->WriteXML(text);
        text.write("</OV_OBJECTS>\n");
        const QString file = UserObjectsFilePath();
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data());
    }

    // A press, moves in steps and a release on a widget, as a mouse does.
    static void Drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(w, Qt::LeftButton, mods, from);
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            const QPoint p = from + (to - from) * i / steps;
            QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, mods);
            QApplication::sendEvent(w, &move);
        }
        QTest::mouseRelease(w, Qt::LeftButton, mods, to);
        QApplication::processEvents();
    }

    void SavePicture(QWidget* w, const QString& name)
    {
        QApplication::processEvents();
        const QString dir = QStringLiteral(OV_BINARY_DIR "/pictures");
        QDir().mkpath(dir);
        w->grab().save(dir + u'/' + name);
    }
};
