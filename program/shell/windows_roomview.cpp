// The room windows of the main window: seating guests (guest placement) and
// drawing the rooms (room designer), each showing one room of the open event
// with a selector for the others; and the main window's room commands.

#include "shell/windows_roomview.h"

#include "event/eventdata.h"
#include "guestui/guesttreeframe.h"
#include "guestui/guestwindows.h"
#include "rooms/roomgroup.h"
#include "roomview/roomwindow.h"
#include "shell/actionregistry.h"
#include "shell/mainwindow.h"
#include "shell/windowfactory.h"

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

} // namespace

void RegisterRoomViewWindows()
{
    // A guest clicked in a room is selected in the (first) guest list window.
    SetGuestListSelector([](TOV_Guest* guest, bool toggle, bool exclusive) {
        if (auto* w = dynamic_cast<TGuestTreeWindow*>(FormGuestTree))
            w->GuestTreeviewFrame()->SelectGuest(guest, toggle, exclusive);
    });
    RegisterWindowFactory(
        {QStringLiteral("ROOMVIEW"), QStringLiteral("GUEST_PLACEMENT"), TDockSite::Central,
         [](TOVMainForm& services, QWidget* parent) { return makeRoomWindow(services, parent, vmGuestMode); }});
    RegisterWindowFactory(
        {QStringLiteral("ROOMDESIGNER"), QStringLiteral("ROOM_DESIGNER"), TDockSite::Central,
         [](TOVMainForm& services, QWidget* parent) { return makeRoomWindow(services, parent, vmRoomDesigner); }});
}
