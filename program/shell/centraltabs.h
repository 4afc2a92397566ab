#pragma once
// The main window's central tabs: the leave checks of the windows on them,
// the workflow step that follows the current tab, the context menus of the
// tabs and the context references those menus set (the room window, the
// report preview and its report the commands act on). It works on the tab
// area, the workflow tabs, the commands and the menus it is handed.

#include "foundation/objectref.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class QMenu;
class QPoint;
class QTabWidget;
class QWidget;
class TActionRegistry;
class TActionTabControl;
class TOV_Group;
class TOV_MenuList;
class TOV_Report;
class TPgxViewer;
class TRoomWindow;
class TRoomWindows;

class TCentralTabs : public QObject {
public:
    TCentralTabs(QTabWidget& pages, TActionTabControl& workflowTabs, TActionRegistry& actions,
                 const TOV_MenuList* menus, TRoomWindows& rooms);
    // Lets go of the tab rows and the windows: nothing of theirs reaches
    // the tabs any more (the main window goes).
    void Detach();

    // ---- The current tab -------------------------------------------------------
    // The leave check a window's factory gave: asked before the window's
    // tab is left and before a workflow tab is chosen while it is current.
    void SetLeaveCheck(QWidget* window, std::function<bool(QWidget*)> canLeave);
    // Whether the window of the current tab lets the tab go.
    bool CanLeaveCurrentPage();
    // Runs `change`, in which the program itself changes the current tab:
    // no leave check and no workflow step follow it; the tab current
    // afterwards is the current page from then on.
    void ChangeQuietly(const std::function<void()>& change);
    // The workflow tab and command that go with the current tab, except for
    // a report preview, whose report runs only when the user opens it.
    void StartOnCurrentPage();
    // Makes the tab of the room's first window current; false when no
    // window shows the room or it is not on a tab.
    bool ShowRoomTab(TOV_Group* room);

    // ---- Tab menus and context references -------------------------------------------
    // The context menu of the tab at `pos` (tab bar coordinates; the current
    // tab when the point is over none): a room window's tab makes it the
    // context room window and answers the room tab menu, a preview's tab
    // makes it and its report the context preview and report and answers
    // the report tab menu, any other tab answers the page menu. The three
    // context references are cleared first.
    QMenu* PageControlContextPopup(const QPoint& pos);
    TOV_Report* ContextReport() const { return contextReport_.get(); }
    TRoomWindow* ContextRoomWindow() const;
    void SetContextRoomWindow(TRoomWindow* window);
    void ClearContextTargets();
    // The context preview and report go with the event they belong to.
    void ForgetContextReport();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The current tab changed: the leave check of the tab before, then the
    // workflow tab and command that go with the new one.
    void pageChanged();
    void PageControl1Change();
    // Sets the workflow tab without running its command.
    void setWorkflowTab(int index);
    void runAction(const QString& name);
    // The leave check the window's factory gave; true without one.
    bool canLeave(QWidget* window) const;

    QTabWidget& pages_;
    TActionTabControl& workflowTabs_;
    TActionRegistry& actions_;
    const TOV_MenuList* menus_;
    TRoomWindows& rooms_;
    QMenu* roomTabPopup_ = nullptr;
    QMenu* reportTabPopup_ = nullptr;
    QMenu* pagePopup_ = nullptr;
    QPointer<QWidget> contextReportView_;
    // The room commands' window (a TRoomWindow).
    QPointer<QWidget> contextRoomWindow_;
    // Cleared when the report leaves the event.
    TRef<TOV_Report> contextReport_;
    QHash<QWidget*, std::function<bool(QWidget*)>> leaveChecks_;
    QPointer<QWidget> currentPage_; // the window of the current tab
    int quietPageChange_ = 0;       // > 0 while the program itself changes the tab
    bool detached_ = false;
    bool draggingOverTabs_ = false;
};
