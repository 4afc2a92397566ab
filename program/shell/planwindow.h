#pragma once
// The event, plan and budget windows: tab pages of the main window that
// edit the open event's own data (form "EVENTDATA"), its plan (form
// "EVENTPLAN", data set EVENTPLAN) and its budget (form "EVENTBUDGET", data
// set EVENTBUDGET). The plan and budget forms' pages come from the plan or
// budget template the event names (its fields EVT_PLAN and EVT_BUDGET,
// chosen in the event window; the shipped wedding templates when it names
// none), through the form's <include plan="..."/>.
//
// The form edits a copy of the data set; Apply writes it back and marks the
// event modified, Revert drops the edits. Before the tab is left or another
// event replaces the open one, unapplied edits are asked about (Yes
// applies, No reverts, Cancel stays). A window whose form has no page
// keeps its tab out of sight. Closing a floating window docks it back as a
// tab.

#include "controls/dockform.h"

#include <QString>

class QScrollArea;
class TGenericDataSet;
class TShellServices;
class TdynamicFrame;

class TPlanFormWindow : public TDockableForm {
    Q_OBJECT
public:
    ~TPlanFormWindow() override;

    // The form; its bound data set is the one the window edits (nullptr
    // without an event).
    TdynamicFrame* Frame() const { return fdynform; }
    // Rebuilds the form from the template and shows the window exactly
    // when the form has a page.
    void BuildForm();
    // BuildForm, then binds the form to the open event's data set.
    void UpdatePlan();
    // Asks about unapplied edits; false when the user cancels.
    bool LeaveFormCheck();
    // Lets go of the event's data set (before the event goes).
    void Unbind();
    void UpdateFormUIL() override;
    void UpdateFormColors() override;
    // False while the form has no page (its tab is then hidden).
    bool HasPages() const { return FHasPages; }
    bool HasContent() const override { return FHasPages; }
    // The size the window takes when it floats: its whole form, caption
    // and frame included.
    QSize UndockedSize() const override;

protected:
    TPlanFormWindow(TShellServices& mainWindow, const QString& formId, const QString& windowName,
                    const QString& leavePrompt, QWidget* parent);
    // Loads the form definition (in the current language) and builds it.
    void loadForm();
    virtual TGenericDataSet* DataSet() const = 0;
    void closeEvent(QCloseEvent* event) override;

    TShellServices& FMainWindow;

private:
    void bind();
    void applyColor();

    QString FFormId;
    QString FLeavePrompt;
    QScrollArea* FScroll = nullptr;
    TdynamicFrame* fdynform = nullptr;
    bool FHasPages = false;
};

// The plan window.
class TPlannerForm1 : public TPlanFormWindow {
    Q_OBJECT
public:
    TPlannerForm1(TShellServices& mainWindow, QWidget* parent = nullptr);

protected:
    TGenericDataSet* DataSet() const override;
};

// The budget window: edits the event's budget, a data set of its own.
class TBudgetForm1 : public TPlanFormWindow {
    Q_OBJECT
public:
    TBudgetForm1(TShellServices& mainWindow, QWidget* parent = nullptr);

protected:
    TGenericDataSet* DataSet() const override;
};

// The event window: edits the event's own data, among them the plan and
// budget templates (EVT_PLAN, EVT_BUDGET). Its form's buttons
// REBUILD_PLANFORM and REBUILD_BUDGETFORM build the plan or budget window
// anew from the template chosen; REBUILD_GUESTFORM builds the guest window's
// form anew.
class TEventForm1 : public TPlanFormWindow {
    Q_OBJECT
public:
    TEventForm1(TShellServices& mainWindow, QWidget* parent = nullptr);

protected:
    TGenericDataSet* DataSet() const override;

private:
    // Applies the event's pending edits (the template chosen) and the
    // target window's, then builds the target window anew and binds it.
    void rebuild(const QString& windowName);
    // Builds the guest window's form anew, showing the same guest as
    // editable as before.
    void rebuildGuestForm();
};

// Registers the three windows with the main window's window factories (called
// once at start-up); the main window's commands EVENT_EDITOR, EVENT_PLAN and
// EVENT_BUDGET bring them to the front.
void RegisterPlanWindows();

// Publishes the plan and budget templates of the plans folder in the system
// data (SYS_AVAILABLE_PLANS, SYS_AVAILABLE_BUDGETS), for choice lists.
void PublishPlanTemplates(TGenericDataSet* systemData);
