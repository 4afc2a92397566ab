#pragma once
// Ticketing mode of the main window: TICKETING shows the ticket window in
// place of the rooms and lists (and the menu bar TICKETING_MENUBAR),
// TICKETING_EXIT_ACTION returns; TICKETING_CONFIG opens the ticketing
// settings, TICKET_SELALL_UNPRINTED ticks every unprinted ticket.

#include "controls/dockform.h"
#include "reports/tickets.h"

#include <QPointer>

class QDockWidget;
class TShellServices;

// Registers the ticket windows with the window factories and the ticket
// selection tree with the forms (called once at start-up).
void RegisterTicketWindows();

// TTicketWindows::TicketingCommand of the main window's ticket windows (nullptr without).
QAction* TicketingCommand(const QString& mainAction);

// Hidden tool window of the main window that owns ticketing mode.
class TTicketWindows : public TDockableForm {
    Q_OBJECT
public:
    explicit TTicketWindows(TShellServices& mainWindow, QWidget* parent = nullptr);
    ~TTicketWindows() override;

    bool InTicketingMode() const { return FTicketing; }
    // The ticket window (nullptr before ticketing mode was first entered).
    TOVTicketForm* TicketForm() const { return FTicketForm; }
    void EnterTicketing();
    void ExitTicketing();
    void UpdateFormUIL() override;
    // The ticket window's command that runs in ticketing mode in place of
    // the main window's `mainAction` (PRINT, FINDGUEST), its state brought
    // up to date; nullptr outside ticketing mode or for other commands.
    QAction* TicketingCommand(const QString& mainAction) const;

private:
    void rebuildMenuBar(const QString& id);

    TShellServices& FMainWindow;
    QPointer<TOVTicketForm> FTicketForm;
    QPointer<QWidget> FTicketArea;
    QList<QPointer<QWidget>> FHidden;
    bool FTicketing = false;
};
