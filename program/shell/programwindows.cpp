// Every module's windows, in the order the main window makes them.

#include "shell/programwindows.h"

#include "dynforms/promptform.h"
#include "foundation/programstate.h"
#include "guestui/seatingprogressdialog.h"
#include "shell/planwindow.h"
#include "shell/windows_cards.h"
#include "shell/windows_exchange.h"
#include "shell/windows_guestui.h"
#include "shell/windows_reports.h"
#include "shell/windows_roles.h"
#include "shell/windows_roomview.h"
#include "shell/windows_tickets.h"

// Runs the set-up of each module once, before the main window is built. Factories are kept in the
// order of these calls and tool windows are created in that order, so moving a Register line moves
// its windows' creation too.
void RegisterProgramWindows()
{
    RegisterReportsWindows();
    InstallSeatingProgressDialog(&ProgramState);
    InstallFormPrompts(&ProgramState);
    RegisterGuestUIWindows();
    RegisterRoomViewWindows();
    RegisterCardWindows();
    RegisterExchangeWindows();
    RegisterRoleWindows();
    RegisterTicketWindows();
    RegisterPlanWindows();
}
