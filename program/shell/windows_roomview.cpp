// The room windows of the main window: seating guests (guest placement) and
// drawing the rooms (room designer), each showing one room of the open event
// with a selector for the others; and the main window's room commands.

#include "shell/windows_roomview.h"

#include "event/eventdata.h"
#include "rooms/eventservices.h"
#include "rooms/roomgroup.h"
#include "rooms/tablelibrary.h"
#include "roomview/librarywindow.h"
#include "roomview/roomcanvas.h"
#include "roomview/roomwindow.h"
#include "shell/actionregistry.h"
#include "shell/mainwindow.h"
#include "shell/windowfactory.h"
#include "shell/workflow.h"

#include <QAction>

namespace {

TOV_Group* contextRoom()
{
    TRoomWindow* w = ContextRoomWindow();
    return w ? w->Room() : nullptr;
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
    for (int z : {50, 75, 100})
        a.Add(
            QStringLiteral("VIEW_ZOOM_%1").arg(z),
            [z](QAction*) {
                if (TRoomWindow* w = ContextRoomWindow())
                    w->SetEZoomFactor(z);
            },
            needsRoom);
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
    RegisterWindowFactory(
        {ovwin::RoomView, QStringLiteral("GUEST_PLACEMENT"), TDockSite::Central,
         [](TOVMainForm& services, QWidget* parent) { return makeRoomWindow(services, parent, vmGuestMode); }});
    RegisterWindowFactory(
        {ovwin::RoomDesigner, QStringLiteral("ROOM_DESIGNER"), TDockSite::Central,
         [](TOVMainForm& services, QWidget* parent) { return makeRoomWindow(services, parent, vmRoomDesigner); }});
    RegisterWindowFactory({ovwin::ObjectLibrary, QStringLiteral("ROOM_DESIGNER"), TDockSite::Left, makeTableLibrary});
}
