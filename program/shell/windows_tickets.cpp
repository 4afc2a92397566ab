#include "shell/windows_tickets.h"

#include "controls/mainform.h"
#include "controls/ovmenus.h"
#include "foundation/ovuil.h"
#include "guestui/ticketseltree.h"
#include "reports/tickets.h"
#include "roomview/roomprint.h"
#include "shell/actionregistry.h"
#include "shell/windowfactory.h"
#include "shell/windows_guestui.h"
#include "shell/windows_reports.h"

#include <QAction>
#include <QDockWidget>
#include <QHash>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {

const QString kTicketWindows = QStringLiteral("TICKETWINDOWS");

// The ticket windows of the running main window (one at a time).
QPointer<TTicketWindows> g_ticketWindows;

} // namespace

void RegisterTicketWindows()
{
    // The trees are handed the services of the main window whose ticket
    // windows run.
    RegisterTicketSelTree(&GuestUiFilters,
                          []() -> TOVMainForm* { return g_ticketWindows ? g_ticketWindows->MainWindow() : nullptr; });
    TWindowFactory f;
    f.name = kTicketWindows;
    f.site = TDockSite::Hidden;
    f.create = [](TShellServices& services, QWidget* parent) -> QWidget* {
        return new TTicketWindows(services, parent);
    };
    RegisterWindowFactory(std::move(f));
}

TTicketWindows::TTicketWindows(TShellServices& mainWindow, QWidget* parent)
    : TDockableForm(parent), FMainWindow(mainWindow)
{
    SetMainWindow(&mainWindow);
    setObjectName(kTicketWindows);
    // Free functions and the tree callback reach the window through this guarded pointer, which
    // turns null by itself when the window is destroyed.
    g_ticketWindows = this;
    TActionRegistry& a = FMainWindow.Actions();
    a.Add(
        QStringLiteral("TICKETING"), [this](QAction*) { EnterTicketing(); },
        [](QAction* act) { act->setVisible(true); });
    a.Add(
        QStringLiteral("TICKETING_EXIT_ACTION"), [this](QAction*) { ExitTicketing(); },
        [this](QAction* act) { act->setEnabled(FTicketing); });
    a.Add(
        QStringLiteral("TICKETING_CONFIG"),
        [this](QAction*) {
            // The form exists from the first EnterTicketing on and outlives ExitTicketing, so this
            // command also works outside ticketing once the mode has been entered.
            if (!FTicketForm)
                return;
            FTicketForm->ConfigActions = TReportWindows::ReportConfigActions();
            FTicketForm->ConfigRenderProc = TReportWindows::ReportConfigRenderProc();
            FTicketForm->ShowTicketConfig();
        },
        [this](QAction* act) { act->setEnabled(FTicketForm != nullptr); });
    a.Add(
        QStringLiteral("TICKET_SELALL_UNPRINTED"),
        [this](QAction*) {
            if (QAction* run = FTicketForm ? FTicketForm->Action(QStringLiteral("SELECT_ALL_UNPRINTED")) : nullptr)
                run->trigger();
        },
        [this](QAction* act) { act->setEnabled(FTicketForm != nullptr); });
    // The menus are built before the tool windows: again, with ticketing.
    FMainWindow.ApplyLanguage();
}

// The area is a child of the central widget, not of this window, so it must be deleted here, and
// the ticket form inside goes with it. If the central widget went first, the pointer is already
// null and the delete does nothing.
TTicketWindows::~TTicketWindows() { delete FTicketArea.data(); }

void TTicketWindows::rebuildMenuBar(const QString& id)
{
    TOV_MenuList* menus = FMainWindow.Menus();
    TOV_MenuItem* bar = menus ? menus->GetItemById(id) : nullptr;
    // Without a menu of that id the present bar stays, rather than being cleared with nothing to
    // fill it.
    if (!bar) {
        FMainWindow.Frame()->menuBar()->update();
        return;
    }
    FMainWindow.Frame()->menuBar()->clear();
    bar->CreateActionClients(FMainWindow.Frame()->menuBar(),
                             [this](const QString& name) { return FMainWindow.FindAction(name); });
    for (QMenu* m : FMainWindow.Frame()->menuBar()->findChildren<QMenu*>())
        FMainWindow.Actions().WatchMenu(m);
}

void TTicketWindows::EnterTicketing()
{
    QWidget* central = FMainWindow.Frame()->centralWidget();
    if (!central)
        return;
    if (!FTicketArea) {
        FTicketArea = new QWidget(central);
        FTicketArea->setObjectName(QStringLiteral("TicketArea"));
        auto* layout = new QVBoxLayout(FTicketArea);
        layout->setContentsMargins(0, 0, 0, 0);
        if (auto* box = qobject_cast<QVBoxLayout*>(central->layout()))
            box->addWidget(FTicketArea, 1);
        FTicketArea->hide();
    }
    if (!FTicketForm) {
        FTicketForm = new TOVTicketForm(FMainWindow.State(), &FMainWindow, FTicketArea);
        // Silent ticket prints go to the program's current printer (the one
        // the printer setup chose).
        FTicketForm->CurrentPrinter = &CurrentRoomPrinter();
        FTicketArea->layout()->addWidget(FTicketForm);
    }
    // Entering again while ticketing must not collect anew: the widgets are hidden by then, so the
    // list would end up empty and ExitTicketing would bring nothing back. Only visible widgets are
    // noted; with the tabs, the pages and one of two docks showing, the list holds three, and the
    // closed dock stays closed afterwards.
    if (!FTicketing) {
        // The main area goes: workflow tabs, pages and the docked lists.
        FHidden.clear();
        for (const char* name : {"TabControl1", "PageControl1"})
            if (auto* w = central->findChild<QWidget*>(QString::fromLatin1(name)); w && w->isVisible()) {
                w->hide();
                FHidden << w;
            }
        for (QDockWidget* d : FMainWindow.Frame()->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
            if (d->isVisible()) {
                d->hide();
                FHidden << d;
            }
    }
    FTicketArea->show();
    FTicketForm->show();
    // Set before the actions are updated, since TICKETING_EXIT_ACTION takes its enabled state from
    // it.
    FTicketing = true;
    rebuildMenuBar(QStringLiteral("TICKETING_MENUBAR"));
    FMainWindow.Actions().UpdateAll();
    FTicketForm->UpdateActions();
}

void TTicketWindows::ExitTicketing()
{
    if (!FTicketing)
        return;
    if (FTicketArea)
        FTicketArea->hide();
    // A widget destroyed during ticketing has left a null entry here.
    for (const QPointer<QWidget>& w : FHidden)
        if (w)
            w->show();
    FHidden.clear();
    // Must be cleared before the language is applied: UpdateFormUIL puts the ticketing menu bar
    // back as long as this is set.
    FTicketing = false;
    FMainWindow.ApplyLanguage();
    FMainWindow.Actions().UpdateAll();
}

// Gives the ticket form's action standing in for a main window command, or null when the main
// window's own applies. The name's case doesn't matter: "print" becomes "PRINT" and yields
// PRINT_TICKETSEL, while a name not in the table yields null.
QAction* TTicketWindows::TicketingCommand(const QString& mainAction) const
{
    if (!FTicketing || !FTicketForm)
        return nullptr;
    static const QHash<QString, QString> routes = {{QStringLiteral("PRINT"), QStringLiteral("PRINT_TICKETSEL")},
                                                   {QStringLiteral("FINDGUEST"), QStringLiteral("FIND_GUEST")}};
    const QString name = routes.value(mainAction.toUpper());
    if (name.isEmpty())
        return nullptr;
    FTicketForm->UpdateActions();
    return FTicketForm->Action(name);
}

QAction* TicketingCommand(const QString& mainAction)
{
    return g_ticketWindows ? g_ticketWindows->TicketingCommand(mainAction) : nullptr;
}

void TTicketWindows::UpdateFormUIL()
{
    // The form is kept after ticketing ends, so its texts are renewed in either mode; the menu bar
    // is touched only during ticketing, as it otherwise belongs to the main window.
    if (FTicketForm)
        FTicketForm->UpdateFormUIL();
    if (FTicketing)
        rebuildMenuBar(QStringLiteral("TICKETING_MENUBAR"));
}
