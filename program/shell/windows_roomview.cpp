// The room windows of the main window: seating guests (guest placement) and
// drawing the rooms (room designer), each showing one room of the open event
// with a selector for the others.

#include "roomview/roomwindow.h"
#include "shell/windowfactory.h"

void RegisterRoomViewWindows()
{
    RegisterWindowFactory(
        {QStringLiteral("ROOMVIEW"), QStringLiteral("GUEST_PLACEMENT"), TDockSite::Central,
         [](TOVMainForm&, QWidget* parent) -> QWidget* { return new TRoomWindow(vmGuestMode, true, parent); }});
    RegisterWindowFactory(
        {QStringLiteral("ROOMDESIGNER"), QStringLiteral("ROOM_DESIGNER"), TDockSite::Central,
         [](TOVMainForm&, QWidget* parent) -> QWidget* { return new TRoomWindow(vmRoomDesigner, true, parent); }});
}
