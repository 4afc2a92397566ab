// The room windows of the main window, each showing one room of the open
// event, for seating guests (guest placement) or drawing the rooms (room
// designer) as the main window's view mode says; and the main window's room
// commands.

#include "shell/windows_roomview.h"

#include "controls/ovmenus.h"
#include "event/eventdata.h"
#include "event/filterset.h"
#include "event/role.h"
#include "foundation/ovfonts.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "foundation/refvariant.h"
#include "guestui/guesttreeframe.h"
#include "guestui/guestwindows.h"
#include "rooms/eventservices.h"
#include "rooms/guestnotifier.h"
#include "rooms/roomgroup.h"
#include "rooms/tablelibrary.h"
#include "roomview/librarywindow.h"
#include "roomview/roomcanvas.h"
#include "roomview/roomwindow.h"
#include "roomview/seatroles.h"
#include "roomview/tablewizard.h"
#include "roomview/textdialogs.h"
#include "shell/actionregistry.h"
#include "shell/eventdocument.h"
#include "shell/windowfactory.h"
#include "shell/windows_tabledesigner.h"
#include "shell/workflow.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>

#include <memory>

namespace {

TOV_Group* contextRoom(const TShellServices* main)
{
    TRoomWindow* w = main->ContextRoomWindow();
    return w ? w->Room() : nullptr;
}

// Using a room window's canvas (a press, the focus) makes the window the
// room commands' window. The room windows outlive the main window's own
// destructor (their parent frees them): from then on the frame is no longer
// the shell's, and nothing is told any more. A window is built when it first
// shows: its canvas is watched from then.
class TContextRoomTracker : public QObject {
public:
    TContextRoomTracker(TShellServices& services, TRoomWindow* window)
        : QObject(window), frame_(services.Frame()), frameKind_(services.Frame()->metaObject()), services_(services),
          window_(window)
    {
        if (window->Built())
            window->Canvas()->installEventFilter(this);
        else
            window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_) {
            if (event->type() == QEvent::Show) {
                window_->removeEventFilter(this);
                window_->Canvas()->installEventFilter(this);
            }
            return QObject::eventFilter(watched, event);
        }
        const QEvent::Type type = event->type();
        if ((type == QEvent::MouseButtonPress || type == QEvent::FocusIn || type == QEvent::ContextMenu) && frame_ &&
            frame_->metaObject() == frameKind_) {
            services_.SetContextRoomWindow(window_);
            // The canvas's menu holds room commands of the main window (zoom,
            // rename, export, remove): they open in the state of this
            // window, not in that of the last idle moment's.
            if (type == QEvent::ContextMenu)
                services_.Actions().UpdateAll();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QObject> frame_;
    const QMetaObject* frameKind_;
    TShellServices& services_;
    TRoomWindow* window_;
};

// A room window of the program's: it tells the shell when it is used.
TRoomWindow* adoptRoomWindow(TShellServices& services, TRoomWindow* window)
{
    new TContextRoomTracker(services, window);
    return window;
}

// The room a room command acts on: the one whose own room action runs it
// (the room's group is in the command's data then), else the context room
// window's.
TOV_Group* commandRoom(const TShellServices* main, QAction* command)
{
    TOV_Group* room = command ? RefTarget<TOV_Group>(command->data()) : nullptr;
    return room ? room : contextRoom(main);
}

void addRoomViewCommands(TShellServices* main);
void followShellNotices(TShellServices& services);

// Shows `room` for design: the designer's view mode with the object library
// in place of the guest list, the room's window in front, the second
// workflow step. The context references are used up.
void editRoom(TShellServices* main, TOV_Group* room)
{
    TRoomWindow* w = EditRoomCommand(main->RoomWindows(), room);
    if (!w) {
        main->ClearContextTargets();
        return;
    }
    main->LockUpdate();
    main->SetViewMode(vmRoomDesigner);
    main->ShowGuestTree(false);
    main->ShowTableLibrary(true);
    // The designing step first: the room's page that comes forward then
    // stays in it.
    if (main->WorkflowTabs() && main->WorkflowTabs()->count() > 1)
        main->WorkflowTabs()->setCurrentIndex(1);
    main->ShowDockPanel(nullptr, true, w);
    // Used up once the room's tab is in front (which made it the context).
    main->ClearContextTargets();
    main->UnlockUpdate();
}

// A new room window in the main window's view mode, showing `room`, on a
// page of its own after the other room windows: in front, or behind the
// page in front.
TRoomWindow* makeRoomView(TShellServices* main, bool shared, TOV_Group* room, bool inFront)
{
    const TViewmode mode = main->RoomViewMode() == vmRoomDesigner ? vmRoomDesigner : vmGuestMode;
    auto* w = adoptRoomWindow(*main, new TRoomWindow(mode, shared, main->RoomWindows()));
    w->setObjectName(mode == vmRoomDesigner ? ovwin::RoomDesigner : ovwin::RoomView);
    if (room)
        w->SetRoom(room); // its tab comes with the room's name
    if (inFront)
        main->ShowDockPanel(nullptr, true, w);
    else
        main->ShowToolWindow(w, true);
    return w;
}

// Without shared room windows every room has a window of its own: the
// rooms of an opened event that no window shows get theirs, each on a tab
// behind the page in front (a window is built when its tab is chosen). Their
// tabs come into sight together, and the room lists are filled once, when
// all are there.
void openRoomTabs(TShellServices* main)
{
    TEventDataset* event = main->State().EventData();
    TRoomWindows& windows = main->RoomWindows();
    QSet<const TOV_Group*> shown;
    QList<QWidget*> closing;
    for (TRoomWindow* w : windows.Windows()) {
        w->FollowEvent();
        shown.insert(w->Room());
        if (w->Closing())
            closing << w;
    }
    QList<TOV_Group*> unshown;
    for (int i = 0; event && !EMultiRoomViews(main->State()) && i < event->RoomList()->Count(); ++i)
        if (TOV_Group* room = event->RoomList()->RoomGroupAt(i); !shown.contains(room))
            unshown << room;
    // The windows of the rooms that went leave their tabs before the new
    // tabs come: each tab leaving lays out the tabs in sight.
    main->TakeOffPages(closing);
    main->HoldPageTabs(true);
    for (TOV_Group* room : std::as_const(unshown))
        windows.NewRoomView(false, room, false);
    main->HoldPageTabs(false);
    windows.UpdateRoomLists();
}

// The caption of a command that names the context room window's room
// ("Remove room NAME"), enabled only with such a window.
void captionForContextRoom(const TShellServices* main, QAction* act, const QString& name)
{
    TOV_Group* room = contextRoom(main);
    const QString plain = LocalizedText(QStringLiteral("ACTION_CAPTIONS"), name, act->text())
                              .replace(QLatin1String("\\n"), QLatin1String("\n"));
    act->setText(room ? LocalizedTextFmt(QStringLiteral("ACTION_CAPTIONS"), name + QStringLiteral("_1"),
                                         plain + QStringLiteral(" %s"),
                                         {QString(room->EName()).replace(u'&', QStringLiteral("&&"))})
                            .replace(QLatin1String("\\n"), QLatin1String("\n"))
                      : plain);
    act->setEnabled(room != nullptr);
}

// The room window a zoom entry zooms: the one the user used last (its
// canvas, tab or context menu) while it is shown, else the room window in
// front; none while no room window is seen.
TRoomWindow* zoomTarget(const TShellServices* main)
{
    if (TRoomWindow* w = main->ContextRoomWindow(); w && w->isVisible())
        return w;
    return main->PageControl() ? dynamic_cast<TRoomWindow*>(main->PageControl()->currentWidget()) : nullptr;
}

// ZOOM applies the zoom its tag carries to that window; VIEW_ZOOM_50, _75
// and _100 put their own into its tag and run it. They are off while no
// room window is seen, where they could change nothing.
void addZoomCommands(TShellServices* main)
{
    TActionRegistry& a = main->Actions();
    QAction* zoom = a.Add(
        QStringLiteral("ZOOM"),
        [main](QAction* act) {
            if (TRoomWindow* w = zoomTarget(main))
                w->SetEZoomFactor(act->data().toInt());
        },
        [main](QAction* act) {
            act->setEnabled(zoomTarget(main) != nullptr);
            act->setText(QString::number(act->data().toInt()) + u'%');
        });
    zoom->setData(100);
    auto* group = new QActionGroup(zoom);
    for (int z : {50, 75, 100}) {
        QAction* step = a.Add(
            QStringLiteral("VIEW_ZOOM_%1").arg(z),
            [main, zoom, z](QAction*) {
                zoom->setData(z);
                main->Actions().Update(zoom); // runs when its window is seen
                zoom->trigger();
            },
            [main](QAction* act) { act->setEnabled(zoomTarget(main) != nullptr); }, true);
        step->setData(z);
        group->addAction(step);
        step->setChecked(z == 100);
    }
}

// The room commands join the main window's actions once, before the first
// room window, whose menus show them.
void addRoomCommands(TShellServices& services)
{
    TShellServices* main = &services;
    if (main->FindAction(QStringLiteral("ADDROOM")))
        return;
    followShellNotices(services);
    TActionRegistry& a = main->Actions();
    auto needsEvent = [main](QAction* act) { act->setEnabled(main->State().EventData() != nullptr); };
    auto needsRoom = [main](QAction* act) { act->setEnabled(contextRoom(main) != nullptr); };
    // The room canvas's context menu command, reached by name too: it acts on
    // the context room window's seat.
    a.Add(
        QStringLiteral("UNSEATGUEST"),
        [main](QAction*) {
            if (TRoomWindow* w = main->ContextRoomWindow())
                if (QAction* own = w->Command(QStringLiteral("UNSEATGUEST")))
                    own->trigger();
        },
        [main](QAction* act) {
            TRoomWindow* w = main->ContextRoomWindow();
            QAction* own = w ? w->Command(QStringLiteral("UNSEATGUEST")) : nullptr;
            if (own)
                w->UpdateActions();
            act->setEnabled(own && own->isEnabled());
        });
    a.Add(
        QStringLiteral("ADDROOM"), [main](QAction*) { AddRoomCommand(main->RoomWindows()); }, needsEvent);
    a.Add(
        QStringLiteral("IMPORTROOM"), [main](QAction*) { ImportRoomCommand(main->RoomWindows()); }, needsEvent);
    // Removing a room uses the context references up, whatever the answer.
    a.Add(
        QStringLiteral("REMOVEROOM"),
        [main](QAction* a) {
            RemoveRoomCommand(main->RoomWindows(), commandRoom(main, a));
            main->ClearContextTargets();
        },
        [main](QAction* act) { captionForContextRoom(main, act, QStringLiteral("REMOVEROOM")); });
    a.Add(
        QStringLiteral("RENAMEROOM"),
        [main](QAction* a) { RenameRoomCommand(main->RoomWindows(), commandRoom(main, a)); }, needsRoom);
    a.Add(
        QStringLiteral("EXPORTROOM"), [main](QAction* a) { ExportRoomCommand(main->State(), commandRoom(main, a)); },
        [main](QAction* act) { captionForContextRoom(main, act, QStringLiteral("EXPORTROOM")); });
    // The table wizard builds its table in a new room of the open event.
    a.Add(
        QStringLiteral("ADDTABLE"), [main](QAction*) { ShowTableWizard(main->RoomWindows(), main->Frame()); },
        needsEvent);
    // One sub-menu per room command listing the event's rooms.
    auto roomSubMenu = [main, &a](const char* name, std::function<void(TOV_Group*)> command) {
        a.AddListSubMenu(QString::fromLatin1(name), [main, command] {
            QList<TActionRegistry::TListItem> items;
            if (TEventDataset* event = main->State().EventData())
                for (int i = 0; i < event->RoomList()->Count(); ++i)
                    if (TOV_Group* room = event->RoomList()->RoomGroupAt(i))
                        items.append({room->EName(), [command, room] { command(room); }});
            return items;
        });
    };
    roomSubMenu("REMOVEROOM_SEL", [main](TOV_Group* room) {
        RemoveRoomCommand(main->RoomWindows(), room);
        main->ClearContextTargets();
    });
    roomSubMenu("RENAMEROOM_SEL", [main](TOV_Group* room) { RenameRoomCommand(main->RoomWindows(), room); });
    roomSubMenu("EXPORTROOM_SEL", [main](TOV_Group* room) { ExportRoomCommand(main->State(), room); });
    roomSubMenu("EDITROOM_SEL", [main](TOV_Group* room) { editRoom(main, room); });
    addZoomCommands(main);
    addRoomViewCommands(main);
    // The room window whose tab comes to the front is the one the room
    // commands act on (until another one is used).
    if (QTabWidget* pages = main->PageControl())
        QObject::connect(pages, &QTabWidget::currentChanged, main->Frame(), [main, pages] {
            if (auto* w = dynamic_cast<TRoomWindow*>(pages->currentWidget()))
                main->SetContextRoomWindow(w);
        });
    // A room window made for a room (added, imported, designed) is docked
    // as a page; an opened event's rooms get theirs.
    main->RoomWindows().SetMainWindow(main);
    main->RoomWindows().SetMaker(
        [main](bool shared, TOV_Group* room, bool inFront) { return makeRoomView(main, shared, room, inFront); });
    QObject::connect(&main->Document(), &TEventDocument::replaced, main->Frame(), [main] { openRoomTabs(main); });
    // The menus are built before the tool windows: build them again with
    // these commands in them.
    main->ApplyLanguage();
}

// The room filters, read once from the program's filters.xml.
TOV_FilterSet* roomFilterSet()
{
    static std::unique_ptr<TOV_FilterSet> filters;
    if (!filters) {
        const QString path = ConfigFilePath(QStringLiteral("filters.xml"));
        try {
            if (QFileInfo::exists(path))
                filters = std::make_unique<TOV_FilterSet>(path);
        } catch (const std::exception&) {
            // Without readable filters the rooms show every guest.
        }
    }
    return filters.get();
}

// The room windows' own commands of the main window: more room windows,
// designing a room, the room filter.
void addRoomViewCommands(TShellServices* main)
{
    TActionRegistry& a = main->Actions();
    a.Add(
        QStringLiteral("ADDROOMVIEW"),
        [main](QAction*) {
            TRoomWindow* w = adoptRoomWindow(
                *main,
                AddRoomViewCommand(main->RoomWindows(), static_cast<TViewmode>(main->RoomViewMode()), main->Frame()));
            main->ShowDockPanel(nullptr, true, w);
        },
        [main](QAction* act) { act->setEnabled(main->State().EventData() != nullptr); });
    a.Add(
        QStringLiteral("REMOVEROOMVIEW"),
        [main](QAction*) {
            RemoveRoomViewCommand(main->RoomWindows(), main->ContextRoomWindow());
            main->ClearContextTargets();
        },
        [main](QAction* act) {
            act->setEnabled(main->RoomWindows().Windows().size() > 1 && main->ContextRoomWindow() != nullptr);
        });
    a.Add(
        QStringLiteral("EDITROOM"), [main](QAction* a) { editRoom(main, commandRoom(main, a)); },
        [main](QAction* act) { act->setEnabled(contextRoom(main) != nullptr); });

    // The filter actions the main window made from filters.xml choose the
    // room filter; the show-filter button names the current one.
    SetRoomFilterSet(roomFilterSet());
    ResetRoomFilter();
    if (TOV_FilterSet* filters = roomFilterSet())
        for (int i = 0; i < filters->FilterCount(); ++i) {
            TOV_Filter* f = filters->FilterAt(i);
            if (f->FilterType().compare(QLatin1String("ROOMVIEW_FILTER"), Qt::CaseInsensitive) != 0)
                continue;
            auto* act = dynamic_cast<TGuestFilterAction*>(main->FindAction(f->FilterID()));
            if (!act)
                continue;
            const QString id = f->FilterID();
            act->setCheckable(true);
            act->OnExecute = [main, id](QAction*) { SelectRoomFilter(main->State(), id); };
            act->OnUpdate = [main, id](QAction* sender) {
                sender->setEnabled(main->State().EventData() != nullptr);
                sender->setChecked(CurrentRoomFilter() && CurrentRoomFilter()->FilterID() == id);
            };
        }
    a.Add(
        QStringLiteral("ROOMVIEW_SHOWFILTER"), [](QAction*) {},
        [](QAction* act) {
            act->setEnabled(true);
            const QString id = CurrentRoomFilter() ? CurrentRoomFilter()->FilterID()
                                                   : QStringLiteral("FILTER_NOFILTER");
            act->setText(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), id, id));
            if (CurrentRoomFilter() && CurrentRoomFilter()->Action())
                act->setIcon(CurrentRoomFilter()->Action()->icon());
        });
}

// The text and label dialogs of the room windows list the fonts of the main
// window that made them (the system's while it is gone).
void installRoomTextFonts(TShellServices& services)
{
    SetRoomTextFontFamilies([frame = QPointer<QMainWindow>(services.Frame()), shell = &services] {
        const TTruetypeFontMap* fonts = frame ? shell->FontMap() : nullptr;
        return fonts && !fonts->EFontFamilies().isEmpty() ? fonts->EFontFamilies() : QFontDatabase::families();
    });
}

// The seat-role sub-menus of the menus file (SEATROLESUBMENU) list the
// roles; choosing one gives it to the seat, or every seat of the table,
// under the context room window's context menu.
void applySeatRole(TShellServices& services, int roleId)
{
    TRoomWindow* room = services.ContextRoomWindow();
    if (!room || !ApplySeatRole(room->Canvas()->ContextMenuObject(), roleId))
        return;
    MarkEventModified(services.State().EventData());
    room->Canvas()->update();
    AnnounceSeatListChanged(GuestNoticesOf(OpenEvent()));
}

void installSeatRoleMenus(TShellServices& services)
{
    SetSeatRoleMenuFiller([frame = QPointer<QMainWindow>(services.Frame()), shell = &services](QMenu* menu) {
        if (!frame)
            return;
        TSeatRoleMenuCommands commands;
        commands.select = [shell](int id) { applySeatRole(*shell, id); };
        commands.clear = [shell] { applySeatRole(*shell, -1); };
        commands.target = [shell]() -> TOV_Object* {
            TRoomWindow* room = shell->ContextRoomWindow();
            return room ? room->Canvas()->ContextMenuObject() : nullptr;
        };
        TRoleConfig* roles = ProgramRoleConfig();
        FillSeatRoleMenu(menu, roles, roles ? roles->SmallRoleImages() : nullptr, commands);
    });
}

// The room windows follow the main window's view mode (taking the mode's
// colours from the settings, repainting), and those with a blinking object
// repaint on each blink unless something is dragged over them.
void followShellNotices(TShellServices& services)
{
    TShellNotices& notices = services.ShellNotices();
    QObject::connect(&notices, &TShellNotices::viewModeChanged, &notices, [main = &services](int mode) {
        for (TRoomWindow* w : main->RoomWindows().Windows())
            w->SetViewmode(mode == vmRoomDesigner ? vmRoomDesigner : vmGuestMode);
    });
    // A window not built yet was never seen: it has nothing to repaint.
    QObject::connect(&notices, &TShellNotices::blinkTick, &notices, [main = &services] {
        for (TRoomWindow* w : main->RoomWindows().Windows())
            if (w->Built() && w->Room() && w->Canvas()->GetBlinkObject() && !w->Dragging())
                w->Canvas()->update();
    });
}

QWidget* makeRoomWindow(TShellServices& services, QWidget* parent, TViewmode mode)
{
    addRoomCommands(services);
    installRoomTextFonts(services);
    // A guest clicked in a room is selected in the (first) guest list window.
    services.RoomWindows().SetGuestListSelector([frame = QPointer<QMainWindow>(services.Frame()),
                                                 shell = &services](TOV_Guest* guest, bool toggle, bool exclusive) {
        if (TGuestTreeWindow* w = frame ? shell->GuestListWindow(false) : nullptr)
            w->GuestTreeviewFrame()->SelectGuest(guest, toggle, exclusive);
    });
    installSeatRoleMenus(services);
    // It becomes the room commands' window only once the user turns to it.
    return adoptRoomWindow(services, new TRoomWindow(mode, true, services.RoomWindows(), parent));
}

// The table library window and the room windows' SAVE_AS_FAVORITE, which
// stores the selected object of the room window in use.
QWidget* makeTableLibrary(TShellServices& services, QWidget* parent)
{
    if (!services.FindAction(QStringLiteral("SAVE_AS_FAVORITE")))
        services.Actions().Add(
            QStringLiteral("SAVE_AS_FAVORITE"),
            [main = &services](QAction*) {
                if (TRoomWindow* w = main->ContextRoomWindow())
                    SaveAsFavorite(w->Canvas());
            },
            [main = &services](QAction* act) {
                TRoomWindow* w = main->ContextRoomWindow();
                act->setEnabled(w && w->Canvas() && w->Canvas()->Selection().size() == 1);
            });
    services.RoomWindows().SetMainWindow(&services);
    return new TFormTableLibrary(dynamic_cast<TTableLibrary*>(EventServices().tableLibrary), &services.RoomWindows(),
                                 parent);
}

} // namespace

void RegisterRoomViewWindows()
{
    // One window for both steps: they only switch its view mode, so a second
    // one would show the same room on a second tab.
    RegisterWindowFactory(
        {ovwin::RoomView, QStringLiteral("GUEST_PLACEMENT"), TDockSite::Central,
         [](TShellServices& services, QWidget* parent) { return makeRoomWindow(services, parent, vmGuestMode); }});
    RegisterWindowFactory({ovwin::ObjectLibrary, QStringLiteral("ROOM_DESIGNER"), TDockSite::Left, makeTableLibrary});
    RegisterTableDesignerWindow();
}
