/*
 * Shows parts of the open event's data as editable forms in dockable windows. The base window
 * loads a form definition, builds its controls and then binds them to the data set its subclass
 * supplies. That order repeats whenever the template, the language or the event changes, and the
 * form is unbound before an event is replaced. The event window also carries the actions that
 * rebuild the plan, budget and guest windows. Factories registered at the end let the main window
 * create these windows and ask them about unapplied edits.
 */
#include "shell/planwindow.h"

#include "dynforms/dynframe.h"
#include "event/eventdata.h"
#include "foundation/dataset.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/programstate.h"
#include "guestui/guestform.h"
#include "plans/plangenerators.h"
#include "platform/colour.h"
#include "shell/actionregistry.h"
#include "shell/eventdocument.h"
#include "shell/mainwindow.h"
#include "shell/windowfactory.h"
#include "shell/workflow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

// Builds the form but does not bind it: DataSet() is pure virtual, and the subclass part of the
// object does not exist yet. Each subclass constructor therefore has to call UpdatePlan() itself,
// or its window would stay without data.
TPlanFormWindow::TPlanFormWindow(TShellServices& mainWindow, const QString& formId, const QString& windowName,
                                 const QString& leavePrompt, QWidget* parent)
    : TDockableForm(parent), FMainWindow(mainWindow), FFormId(formId), FLeavePrompt(leavePrompt)
{
    setObjectName(windowName);
    FCaptionID = formId;
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FScroll = new QScrollArea(this);
    FScroll->setFrameShape(QFrame::NoFrame);
    // The form keeps the size BuildForm() gives it and is scrolled when the tab is smaller,
    // instead of being squeezed to fit.
    FScroll->setWidgetResizable(false);
    layout->addWidget(FScroll);
    fdynform = new TdynamicFrame(&FMainWindow.State());
    fdynform->SetMainWindow([this]() -> TOVMainForm* { return &FMainWindow; });
    // The form does not claim to paint every pixel itself, so the background colour set by
    // applyColor() can show behind its controls.
    fdynform->setAttribute(Qt::WA_OpaquePaintEvent, false);
    FScroll->setWidget(fdynform);
    // Applied edits change the event.
    fdynform->OnApplyData = [this](TdynamicFrame*) { MarkEventModified(FMainWindow.State().EventData()); };
    applyColor();
    loadForm();
    // The form id serves as both key and fallback, so a missing caption text shows as, say,
    // "EVENTPLAN".
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID));
    // Another event: its template may differ, so the form is built anew.
    connect(&FMainWindow.Document(), &TEventDocument::aboutToReplace, this, [this] { Unbind(); });
    // Between the two signals the form is bound to nothing. UpdatePlan() then asks DataSet() again
    // and so gets the new event's data.
    connect(&FMainWindow.Document(), &TEventDocument::replaced, this, [this] { UpdatePlan(); });
}

// The form is a child widget and is deleted only after this body has run, so it can still be told
// here to let go of the data set.
TPlanFormWindow::~TPlanFormWindow() { fdynform->SetDataSet(nullptr); }

void TPlanFormWindow::loadForm()
{
    fdynform->LoadForm2(FFormId);
    BuildForm();
}

void TPlanFormWindow::BuildForm()
{
    fdynform->BuildForm();
    fdynform->FitSize();
    // Takes the larger value in each direction: a needed size of 400 x 300 and a current size of
    // 350 x 500 give 400 x 500.
    fdynform->resize(fdynform->MaxSize().expandedTo(fdynform->size()));
    // A form without a page leaves nothing to edit: its tab (or floating
    // frame) goes until a form with pages is built.
    FHasPages = !fdynform->Pages().empty();
    // Runs on every build, so a template change alone can hide the window or bring it back.
    FMainWindow.ShowToolWindow(this, FHasPages);
}

// The data set is fetched at each call and not kept in a field, so no pointer to a replaced
// event's data stays behind in this class.
void TPlanFormWindow::bind() { fdynform->SetDataSet(DataSet()); }

void TPlanFormWindow::UpdatePlan()
{
    // Only the controls are built anew here; the definition read by loadForm() is used again.
    // Binding follows building so that the data goes to the new controls.
    BuildForm();
    bind();
}

bool TPlanFormWindow::LeaveFormCheck() { return fdynform->LeaveFormCheck(FLeavePrompt); }

void TPlanFormWindow::Unbind() { fdynform->SetDataSet(nullptr); }

void TPlanFormWindow::UpdateFormUIL()
{
    // The form of the new language, bound again to what it showed.
    fdynform->SetDataSet(nullptr);
    // Unlike UpdatePlan(), a language switch needs the definition itself read again, as its texts
    // depend on the language.
    loadForm();
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID));
    bind();
}

void TPlanFormWindow::UpdateFormColors() { applyColor(); }

void TPlanFormWindow::applyColor()
{
    // Starts from the window's present palette so that only the background role changes. The fill
    // switched on in the constructor makes it visible.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ov::ColorToQColor(FMainWindow.State().ColorMapColor()));
    setPalette(pal);
}

QSize TPlanFormWindow::UndockedSize() const
{
    const QStyle* s = style();
    const int border = s->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int caption = s->pixelMetric(QStyle::PM_TitleBarHeight);
    // With a border of 2, a title bar of 24 and a form of 600 x 400 this gives 614 x 438: both
    // borders and 10 spare pixels each way, plus the title bar in the height.
    return {fdynform->MaxSize().width() + 2 * border + 10, fdynform->MaxSize().height() + 2 * border + caption + 10};
}

void TPlanFormWindow::closeEvent(QCloseEvent* event)
{
    // The window stays: closing brings it back as a page of the tab area.
    event->ignore();
    FMainWindow.ShowDockPanel(nullptr, true, this);
}

TPlannerForm1::TPlannerForm1(TShellServices& mainWindow, QWidget* parent)
    : TPlanFormWindow(mainWindow, QStringLiteral("EVENTPLAN"), ovwin::PlanForm,
                      QStringLiteral("PLANDATA_MODIFIED_APPLY"), parent)
{
    // The template lists are published before the form is built again and bound, so they are in
    // the system data by then.
    PublishPlanTemplates(FMainWindow.State().SystemData());
    UpdatePlan();
}

TGenericDataSet* TPlannerForm1::DataSet() const { return FMainWindow.State().EventPlanData(); }

TBudgetForm1::TBudgetForm1(TShellServices& mainWindow, QWidget* parent)
    : TPlanFormWindow(mainWindow, QStringLiteral("EVENTBUDGET"), ovwin::BudgetForm,
                      QStringLiteral("BUDGETDATA_MODIFIED_APPLY"), parent)
{
    UpdatePlan();
}

TGenericDataSet* TBudgetForm1::DataSet() const { return FMainWindow.State().EventBudgetData(); }

TEventForm1::TEventForm1(TShellServices& mainWindow, QWidget* parent)
    : TPlanFormWindow(mainWindow, QStringLiteral("EVENTDATA"), ovwin::EventForm,
                      QStringLiteral("EVENTDATA_MODIFIED_APPLY"), parent)
{
    // The template choices come from the system data.
    PublishPlanTemplates(FMainWindow.State().SystemData());
    // The lambda below keeps its own copy of the name, because the list this loop walks is gone by
    // the time the action is triggered.
    for (const QString& window : {ovwin::PlanForm, ovwin::BudgetForm}) {
        auto* action = new QAction(this);
        action->setObjectName(window == ovwin::PlanForm ? QStringLiteral("REBUILD_PLANFORM")
                                                        : QStringLiteral("REBUILD_BUDGETFORM"));
        connect(action, &QAction::triggered, this, [this, window] { rebuild(window); });
        Frame()->CustomActions.append(action);
    }
    auto* guestForm = new QAction(this);
    guestForm->setObjectName(QStringLiteral("REBUILD_GUESTFORM"));
    connect(guestForm, &QAction::triggered, this, [this] { rebuildGuestForm(); });
    Frame()->CustomActions.append(guestForm);
    // Built again: the form's buttons find their actions as they are made.
    loadForm();
    // Builds once more and, above all, binds the form, which loadForm() alone does not do.
    UpdatePlan();
}

TGenericDataSet* TEventForm1::DataSet() const { return FMainWindow.State().EventDataSet(); }

void TEventForm1::rebuild(const QString& windowName)
{
    // The template just chosen counts, applied or not.
    if (Frame()->IsModified())
        Frame()->ApplyData()->trigger();
    // Null when the window does not exist or is of another kind. The event's own edits have been
    // applied by then and stay applied.
    auto* target = dynamic_cast<TPlanFormWindow*>(FMainWindow.ToolWindow(windowName));
    if (!target)
        return;
    MarkEventModified(FMainWindow.State().EventData());
    // What was typed into the target window stays in the event.
    target->Frame()->ApplyData()->trigger();
    // Comes after the target's edits are applied, since rebuilding binds the form to the data set
    // again.
    target->UpdatePlan();
}

void TEventForm1::rebuildGuestForm()
{
    auto* form = dynamic_cast<TGuestFormWindow*>(FMainWindow.ToolWindow(ovwin::GuestForm));
    if (!form)
        return;
    // Guest and editable state are read before the form is emptied, as they are needed to restore
    // it afterwards.
    TOV_Guest* guest = form->FGuest();
    const bool enabled = form->FormEnabled();
    // Unapplied edits of the guest are asked about first; Cancel keeps all.
    if (!form->SetGuest(nullptr, false))
        return;
    // The form is rebuilt while it shows no guest, so no guest's data is attached to controls
    // being replaced.
    form->UpdateFormUIL();
    form->SetGuest(guest, enabled);
}

void PublishPlanTemplates(TGenericDataSet* systemData)
{
    if (!systemData)
        return;
    // Each field holds its whole list as one comma-separated text. The folder is scanned at every
    // call, so a repeated call picks up added or removed templates.
    systemData->SetField(QStringLiteral("SYS_AVAILABLE_PLANS"),
                         ListToCommaText(ScanPlanTemplates(QStringLiteral(".plan"))));
    systemData->SetField(QStringLiteral("SYS_AVAILABLE_BUDGETS"),
                         ListToCommaText(ScanPlanTemplates(QStringLiteral(".budget"))));
}

// ---- Registration -------------------------------------------------------------------

namespace {

// Window decides only which class is created. The two checks cast to the common base without
// testing, so Window must derive from TPlanFormWindow.
template <class Window>
void registerPlanWindow(const QString& name, const QString& workflow = QString())
{
    TWindowFactory f;
    f.name = name;
    f.workflow = workflow;
    f.site = TDockSite::Central;
    f.create = [](TShellServices& services, QWidget* parent) -> QWidget* { return new Window(services, parent); };
    f.canLeave = [](QWidget* w) { return static_cast<TPlanFormWindow*>(w)->LeaveFormCheck(); };
    // Leaving the tab and giving up the event ask the same question; a false answer stands for the
    // user's Cancel.
    f.releaseEvent = [](QWidget* w) { return static_cast<TPlanFormWindow*>(w)->LeaveFormCheck(); };
    RegisterWindowFactory(std::move(f));
}

} // namespace

void RegisterPlanWindows()
{
    // Only the event window names a workflow; the other two pass none and keep the empty default.
    registerPlanWindow<TEventForm1>(ovwin::EventForm, QStringLiteral("EVENT_EDITOR"));
    registerPlanWindow<TPlannerForm1>(ovwin::PlanForm);
    registerPlanWindow<TBudgetForm1>(ovwin::BudgetForm);
}
