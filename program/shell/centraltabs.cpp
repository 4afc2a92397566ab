/*
 * Follows the current page of the tab area and brings the workflow tabs and commands into line
 * with it. A tab change arrives in pageChanged, which first asks the leave check of the page
 * before and then lets PageControl1Change choose the workflow step and run its command.
 * currentPage_ remembers the page last settled on, because the tab widget has already switched
 * when the signal comes. Changes made by the program go through ChangeQuietly, which skips both
 * the check and the step. The event filter adds switching tabs during a drag and holds back
 * workflow tab clicks.
 */
#include "shell/centraltabs.h"

#include "controls/ovcontrols.h"
#include "controls/ovmenus.h"
#include "event/reportlist.h"
#include "reports/pgxviewer.h"
#include "roomview/roomwindow.h"
#include "roomview/roomwindows.h"
#include "shell/actionregistry.h"
#include "shell/workflow.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

TCentralTabs::TCentralTabs(QTabWidget& pages, TActionTabControl& workflowTabs, TActionRegistry& actions,
                           const TOV_MenuList* menus, TRoomWindows& rooms)
    : pages_(pages), workflowTabs_(workflowTabs), actions_(actions), menus_(menus), rooms_(rooms)
{
    // The context menus of the tabs; their entries come with the menus.
    const std::pair<QMenu**, const char*> popups[] = {{&roomTabPopup_, "RoomTabPopupMenu"},
                                                      {&reportTabPopup_, "ReportTabPopupMenu"},
                                                      {&pagePopup_, "PageControlPopupMenu"}};
    for (const auto& [menu, name] : popups) {
        *menu = new QMenu(&pages_);
        (*menu)->setObjectName(QString::fromLatin1(name));
        // The commands' update handlers run just before the menu shows, so its entries open with
        // their current state.
        actions_.WatchMenu(*menu);
    }
    QTabBar* tabs = pages_.tabBar();
    tabs->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabs, &QWidget::customContextMenuRequested, this, [this, tabs](const QPoint& pos) {
        QMenu* menu = PageControlContextPopup(pos);
        // A menu without entries is not opened.
        if (!menu->isEmpty())
            menu->popup(tabs->mapToGlobal(pos));
    });
    tabs->setAcceptDrops(true); // a drag over a tab opens it
    tabs->installEventFilter(this);
    workflowTabs_.installEventFilter(this);
    connect(&pages_, &QTabWidget::currentChanged, this, &TCentralTabs::pageChanged);
}

void TCentralTabs::Detach()
{
    // Set before anything is disconnected: a page change that still gets through then only updates
    // currentPage_, without a leave check or a command.
    detached_ = true;
    pages_.tabBar()->removeEventFilter(this);
    workflowTabs_.removeEventFilter(this);
    disconnect(&pages_, nullptr, this, nullptr);
    for (QWidget* window : leaveChecks_.keys())
        disconnect(window, nullptr, this, nullptr);
    leaveChecks_.clear();
}

// ---- The current tab ----------------------------------------------------------------------

void TCentralTabs::SetLeaveCheck(QWidget* window, std::function<bool(QWidget*)> canLeave)
{
    // A second check for the same window replaces the first. The entry goes with the window, so a
    // dead window's address is never looked up for a later one.
    leaveChecks_.insert(window, std::move(canLeave));
    connect(window, &QObject::destroyed, this, [this, window] { leaveChecks_.remove(window); });
}

bool TCentralTabs::CanLeaveCurrentPage()
{
    QWidget* page = pages_.currentWidget();
    return !page || canLeave(page);
}

bool TCentralTabs::canLeave(QWidget* window) const
{
    // A window that registered no check can be left at any time.
    const auto check = leaveChecks_.constFind(window);
    return check == leaveChecks_.constEnd() || check.value()(window);
}

void TCentralTabs::ChangeQuietly(const std::function<void()>& change)
{
    // A counter instead of a flag lets quiet changes nest: an inner one that ends doesn't end the
    // quiet of the outer one.
    ++quietPageChange_;
    change();
    --quietPageChange_;
    // Set again after the change, since the current page may have been replaced without a signal
    // that pageChanged acted on.
    currentPage_ = pages_.currentWidget();
}

void TCentralTabs::StartOnCurrentPage()
{
    currentPage_ = pages_.currentWidget();
    if (!qobject_cast<TPgxViewer*>(currentPage_.data()))
        PageControl1Change();
}

bool TCentralTabs::ShowRoomTab(TOV_Group* room)
{
    const QList<TRoomWindow*> views = rooms_.Showing(room);
    if (views.isEmpty() || pages_.indexOf(views.front()) < 0)
        return false;
    pages_.setCurrentWidget(views.front());
    return true;
}

void TCentralTabs::pageChanged()
{
    // Null when the window has been deleted in the meantime, as the pointer is guarded; there is
    // then nothing to ask.
    QWidget* previous = currentPage_.data();
    QWidget* page = pages_.currentWidget();
    // The signal reports a change of index, which can also come from tabs being removed or moved
    // while the page stays the same.
    if (page == previous)
        return;
    if (quietPageChange_ > 0 || detached_) {
        currentPage_ = page;
        return;
    }
    // A page already taken off the tabs is not asked, as there is no tab to go back to. On refusal
    // the old tab is made current again; currentPage_ still names it, so the nested call ends at
    // the comparison above and no workflow step runs.
    if (previous && pages_.indexOf(previous) >= 0 && !canLeave(previous)) {
        ++quietPageChange_;
        pages_.setCurrentWidget(previous);
        --quietPageChange_;
        return;
    }
    // Stored before the commands run, because a command may itself change the tab and that change
    // must be compared with the new page.
    currentPage_ = page;
    PageControl1Change();
}

void TCentralTabs::PageControl1Change()
{
    QWidget* page = pages_.currentWidget();
    if (!page)
        return;
    if (auto* preview = qobject_cast<TPgxViewer*>(page)) {
        // A widget that still grabs the mouse would keep receiving its events while the report
        // runs. During a drag over the tabs the grab is left alone.
        if (!draggingOverTabs_)
            if (QWidget* grabber = QWidget::mouseGrabber())
                grabber->releaseMouse();
        if (QAction* run = preview->Action(QStringLiteral("EXECUTE_REPORT")); run && run->isEnabled())
            run->trigger();
        return;
    }
    if (dynamic_cast<TRoomWindow*>(page)) {
        // A room window: designing stays designing; otherwise guests are
        // placed when there is anyone to seat, else the room is designed.
        QAction* placement = actions_.Find(QStringLiteral("GUEST_PLACEMENT"));
        // The enabled state may date from the last idle moment, and the choice below depends on
        // it, so it is refreshed first.
        if (placement)
            actions_.Update(placement);
        if (placement && placement->isEnabled()) {
            // With placement enabled, workflow tab 1 is left as it is and no command runs. From
            // tab 0, say, the step moves to tab 4 and GUEST_PLACEMENT runs. With placement
            // disabled or not registered, the branch below goes to tab 1 and runs ROOM_DESIGNER.
            if (workflowTabs_.currentIndex() != 1) {
                setWorkflowTab(4);
                runAction(QStringLiteral("GUEST_PLACEMENT"));
            }
        } else {
            setWorkflowTab(1);
            runAction(QStringLiteral("ROOM_DESIGNER"));
        }
        return;
    }
    static const struct {
        const QString* kind;
        int tab; // beyond the five tabs: the workflow tabs stay as they are
        const char* action;
    } steps[] = {{&ovwin::EventForm, 0, "EVENT_EDITOR"},     {&ovwin::GuestForm, 3, "GUEST_EDITOR"},
                 {&ovwin::GuestList2, 3, "GUEST_TREELIST2"}, {&ovwin::QuickEntry, 2, "GUEST_QUICKENTRY"},
                 {&ovwin::PlanForm, 5, "EVENT_PLAN"},        {&ovwin::BudgetForm, 6, "EVENT_BUDGET"}};
    // Pages are told apart by object name. A page that matches no row changes neither the workflow
    // tab nor runs a command.
    for (const auto& step : steps)
        if (page->objectName() == *step.kind) {
            setWorkflowTab(step.tab);
            runAction(QString::fromLatin1(step.action));
            return;
        }
}

void TCentralTabs::setWorkflowTab(int index)
{
    // An index outside the existing tabs is ignored, which the table above relies on: with five
    // tabs, the rows with 5 and 6 only run their commands.
    if (index >= 0 && index < workflowTabs_.count())
        workflowTabs_.setCurrentIndex(index);
}

void TCentralTabs::runAction(const QString& name)
{
    QAction* action = actions_.Find(name);
    if (!action)
        return;
    // Refreshed first so that the test below sees the state for the page just made current; a
    // command disabled there is silently skipped.
    actions_.Update(action);
    if (action->isEnabled())
        action->trigger();
}

// ---- Tab menus and context references ---------------------------------------------------------

TRoomWindow* TCentralTabs::ContextRoomWindow() const { return static_cast<TRoomWindow*>(contextRoomWindow_.data()); }

// Takes a TRoomWindow or null and nothing else, because ContextRoomWindow casts the stored widget
// back without a check. The guarded pointer turns null when the window is deleted.
void TCentralTabs::SetContextRoomWindow(TRoomWindow* window) { contextRoomWindow_ = window; }

void TCentralTabs::ClearContextTargets()
{
    ForgetContextReport();
    contextRoomWindow_ = nullptr;
}

void TCentralTabs::ForgetContextReport()
{
    contextReportView_ = nullptr;
    contextReport_ = nullptr;
}

QMenu* TCentralTabs::PageControlContextPopup(const QPoint& pos)
{
    // Cleared on every call, so a menu opened on another kind of tab can't leave commands acting
    // on the room or report of an earlier one.
    ClearContextTargets();
    QTabBar* tabs = pages_.tabBar();
    int index = tabs->tabAt(pos);
    if (index < 0)
        index = pages_.currentIndex();
    QWidget* page = index >= 0 ? pages_.widget(index) : nullptr;
    QMenu* menu = pagePopup_;
    QString id = QStringLiteral("PAGE_CONTEXTMENU");
    if (auto* room = dynamic_cast<TRoomWindow*>(page)) {
        contextRoomWindow_ = room;
        menu = roomTabPopup_;
        id = QStringLiteral("ROOMTAB_CONTEXTMENU");
    } else if (auto* preview = qobject_cast<TPgxViewer*>(page)) {
        contextReportView_ = preview;
        contextReport_ = preview->EReport();
        menu = reportTabPopup_;
        id = QStringLiteral("REPORTTAB_CONTEXTMENU");
    }
    // Filled when it opens: the tool windows' commands exist by then.
    menu->clear();
    // Entries are matched to commands by name at this moment. Without a menu list or a matching
    // item the menu stays empty.
    if (TOV_MenuItem* item = menus_ ? menus_->GetItemById(id) : nullptr)
        item->ConfigurePopupMenu(menu, [this](const QString& name) { return actions_.Find(name); });
    return menu;
}

bool TCentralTabs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pages_.tabBar()) {
        // Dragging something (not files) over a tab makes that tab current,
        // so a guest can be carried to a room window on another tab.
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto* enter = static_cast<QDragEnterEvent*>(event);
            // Returning false leaves a drag of files to the tab bar's own handling.
            if (enter->mimeData()->hasUrls())
                return false;
            // Qt sends the move events that switch the tabs only after the enter event has been
            // accepted.
            enter->acceptProposedAction();
            return true;
        }
        case QEvent::DragMove: {
            auto* move = static_cast<QDragMoveEvent*>(event);
            const int tab = pages_.tabBar()->tabAt(move->position().toPoint());
            if (tab >= 0 && tab != pages_.currentIndex()) {
                // setCurrentIndex runs pageChanged before it returns, so the flag covers just that
                // call and tells PageControl1Change not to release the mouse grab. The leave check
                // still applies and may put the old tab back.
                draggingOverTabs_ = true;
                pages_.setCurrentIndex(tab);
                draggingOverTabs_ = false;
            }
            move->ignore(); // nothing is dropped on the tabs themselves
            return true;
        }
        case QEvent::Drop: event->ignore(); return true;
        default: break;
        }
    } else if (watched == &workflowTabs_ && event->type() == QEvent::MouseButtonPress) {
        // A workflow step may start only when the current tab's window lets go.
        auto* press = static_cast<QMouseEvent*>(event);
        // Asked on the press, before the tab control switches; returning true swallows the press
        // and the step doesn't start. A press on the current tab or beside the tabs asks nothing.
        const int tab = workflowTabs_.tabAt(press->position().toPoint());
        if (tab >= 0 && tab != workflowTabs_.currentIndex() && !CanLeaveCurrentPage())
            return true;
    }
    return QObject::eventFilter(watched, event);
}
