// The room windows of the main window: seating guests (guest placement) and
// drawing the rooms (room designer), each showing one room of the open event
// with a selector for the others; and the main window's room commands.

#include "shell/windows_roomview.h"

#include "event/eventdata.h"
#include "event/filterset.h"
#include "foundation/ovfonts.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "guestui/guesttreeframe.h"
#include "guestui/guestwindows.h"
#include "rooms/eventservices.h"
#include "rooms/roomgroup.h"
#include "rooms/tablelibrary.h"
#include "roomview/librarywindow.h"
#include "roomview/roomcanvas.h"
#include "roomview/roomwindow.h"
#include "roomview/tablewizard.h"
#include "roomview/textdialogs.h"
#include "shell/actionregistry.h"
#include "shell/mainwindow.h"
#include "shell/windowfactory.h"
#include "shell/windows_tabledesigner.h"
#include "shell/workflow.h"

#include <QAction>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTabBar>

#include <memory>

namespace {

TOV_Group* contextRoom()
{
    TRoomWindow* w = ContextRoomWindow();
    return w ? w->Room() : nullptr;
}

void addRoomViewCommands(TOVMainWindow* main);

// Shows `room` for design: the designer's view mode with the object library
// in place of the guest list, the room's window in front, the second
// workflow step.
void editRoom(TOVMainWindow* main, TOV_Group* room)
{
    TRoomWindow* w = EditRoomCommand(room);
    if (!w)
        return;
    main->LockUpdate();
    main->SetViewMode(vmRoomDesigner);
    main->ShowGuestTree(false);
    main->ShowTableLibrary(true);
    main->ShowDockPanel(nullptr, true, w);
    if (main->WorkflowTabs() && main->WorkflowTabs()->count() > 1)
        main->WorkflowTabs()->setCurrentIndex(1);
    main->UnlockUpdate();
}

// The room commands join the main window's actions once, before the first
// room window, whose menus show them.
void addRoomCommands(TOVMainForm& services)
{
    auto* main = dynamic_cast<TOVMainWindow*>(&services);
    if (!main || main->FindAction(QStringLiteral("ADDROOM")))
        return;
    TActionRegistry& a = main->Actions();
    auto needsEvent = [main](QAction* act) { act->setEnabled(main->FEventData() != nullptr); };
    auto needsRoom = [](QAction* act) { act->setEnabled(contextRoom() != nullptr); };
    // The room canvas's context menu command, reached by name too: it acts on
    // the context room window's seat.
    a.Add(
        QStringLiteral("UNSEATGUEST"),
        [](QAction*) {
            if (TRoomWindow* w = ContextRoomWindow())
                if (QAction* own = w->Command(QStringLiteral("UNSEATGUEST")))
                    own->trigger();
        },
        [](QAction* act) {
            TRoomWindow* w = ContextRoomWindow();
            QAction* own = w ? w->Command(QStringLiteral("UNSEATGUEST")) : nullptr;
            if (own)
                w->UpdateActions();
            act->setEnabled(own && own->isEnabled());
        });
    a.Add(
        QStringLiteral("ADDROOM"), [](QAction*) { AddRoomCommand(); }, needsEvent);
    a.Add(
        QStringLiteral("IMPORTROOM"), [](QAction*) { ImportRoomCommand(); }, needsEvent);
    a.Add(
        QStringLiteral("REMOVEROOM"), [](QAction*) { RemoveRoomCommand(contextRoom()); }, needsRoom);
    a.Add(
        QStringLiteral("RENAMEROOM"), [](QAction*) { RenameRoomCommand(contextRoom()); }, needsRoom);
    a.Add(
        QStringLiteral("EXPORTROOM"), [](QAction*) { ExportRoomCommand(contextRoom()); }, needsRoom);
    // The table wizard builds its table in a new room of the open event.
    a.Add(
        QStringLiteral("ADDTABLE"), [main](QAction*) { ShowTableWizard(main); }, needsEvent);
    // One sub-menu per room command listing the event's rooms.
    auto roomSubMenu = [main, &a](const char* name, std::function<void(TOV_Group*)> command) {
        a.AddListSubMenu(QString::fromLatin1(name), [main, command] {
            QList<TActionRegistry::TListItem> items;
            if (TEventDataset* event = main->FEventData())
                for (int i = 0; i < event->RoomList()->Count(); ++i)
                    if (TOV_Group* room = event->RoomList()->RoomGroupAt(i))
                        items.append({room->EName(), [command, room] { command(room); }});
            return items;
        });
    };
    roomSubMenu("REMOVEROOM_SEL", [](TOV_Group* room) { RemoveRoomCommand(room); });
    roomSubMenu("RENAMEROOM_SEL", [](TOV_Group* room) { RenameRoomCommand(room); });
    roomSubMenu("EXPORTROOM_SEL", [](TOV_Group* room) { ExportRoomCommand(room); });
    roomSubMenu("EDITROOM_SEL", [main](TOV_Group* room) { editRoom(main, room); });
    for (int z : {50, 75, 100})
        a.Add(
            QStringLiteral("VIEW_ZOOM_%1").arg(z),
            [z](QAction*) {
                if (TRoomWindow* w = ContextRoomWindow())
                    w->SetEZoomFactor(z);
            },
            needsRoom);
    addRoomViewCommands(main);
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
void addRoomViewCommands(TOVMainWindow* main)
{
    TActionRegistry& a = main->Actions();
    a.Add(
        QStringLiteral("ADDROOMVIEW"),
        [main](QAction*) {
            TRoomWindow* w = AddRoomViewCommand(static_cast<TViewmode>(main->RoomViewMode()), main);
            main->ShowDockPanel(nullptr, true, w);
        },
        [main](QAction* act) { act->setEnabled(main->FEventData() != nullptr); });
    a.Add(
        QStringLiteral("REMOVEROOMVIEW"), [](QAction*) { RemoveRoomViewCommand(); },
        [](QAction* act) { act->setEnabled(RoomWindows().size() > 1 && ContextRoomWindow() != nullptr); });
    a.Add(
        QStringLiteral("EDITROOM"), [main](QAction*) { editRoom(main, contextRoom()); },
        [](QAction* act) { act->setEnabled(contextRoom() != nullptr); });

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
            act->OnExecute = [id](QAction*) { SelectRoomFilter(id); };
            act->OnUpdate = [main, id](QAction* sender) {
                sender->setEnabled(main->FEventData() != nullptr);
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

QWidget* makeRoomWindow(TOVMainForm& services, QWidget* parent, TViewmode mode)
{
    addRoomCommands(services);
    auto* w = new TRoomWindow(mode, true, parent);
    if (!ContextRoomWindow())
        SetContextRoomWindow(w);
    return w;
}

// The table library window and the room windows' SAVE_AS_FAVORITE, which
// stores the selected object of the room window in use.
QWidget* makeTableLibrary(TOVMainForm& services, QWidget* parent)
{
    if (auto* main = dynamic_cast<TOVMainWindow*>(&services);
        main && !main->FindAction(QStringLiteral("SAVE_AS_FAVORITE")))
        main->Actions().Add(
            QStringLiteral("SAVE_AS_FAVORITE"),
            [](QAction*) {
                if (TRoomWindow* w = ContextRoomWindow())
                    SaveAsFavorite(w->Canvas());
            },
            [](QAction* act) {
                TRoomWindow* w = ContextRoomWindow();
                act->setEnabled(w && w->Canvas() && w->Canvas()->Selection().size() == 1);
            });
    return new TFormTableLibrary(dynamic_cast<TTableLibrary*>(EventServices().tableLibrary), parent);
}

} // namespace

void RegisterRoomViewWindows()
{
    // A guest clicked in a room is selected in the (first) guest list window.
    SetGuestListSelector([](TOV_Guest* guest, bool toggle, bool exclusive) {
        if (TGuestTreeWindow* w = GuestListWindow())
            w->GuestTreeviewFrame()->SelectGuest(guest, toggle, exclusive);
    });
    RegisterWindowFactory(
        {ovwin::RoomView, QStringLiteral("GUEST_PLACEMENT"), TDockSite::Central,
         [](TOVMainForm& services, QWidget* parent) { return makeRoomWindow(services, parent, vmGuestMode); }});
    RegisterWindowFactory(
        {ovwin::RoomDesigner, QStringLiteral("ROOM_DESIGNER"), TDockSite::Central,
         [](TOVMainForm& services, QWidget* parent) { return makeRoomWindow(services, parent, vmRoomDesigner); }});
    RegisterWindowFactory({ovwin::ObjectLibrary, QStringLiteral("ROOM_DESIGNER"), TDockSite::Left, makeTableLibrary});
    RegisterTableDesignerWindow();
    // The text and label dialogs list the program's fonts.
    SetRoomTextFontFamilies([] {
        auto* main = dynamic_cast<TOVMainWindow*>(MainForm());
        const TTruetypeFontMap* fonts = main ? main->FontMap() : nullptr;
        return fonts && !fonts->EFontFamilies().isEmpty() ? fonts->EFontFamilies() : QFontDatabase::families();
    });
}
