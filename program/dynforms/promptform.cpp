/*
 * Shows a dynamic form as a modal dialog and hands its values back only when the user accepts.
 * RunFormPrompt serves prompt requests, while EditDataSetInDialog edits a data set the caller
 * holds. Both call Prepare first, stop if the frame reports BuildEnded, run the dialog and then
 * copy the frame's local data out. An optional validate action decides whether OK is enabled and
 * whether pressing it closes the dialog.
 */
#include "dynforms/promptform.h"

#include "foundation/dataset.h"
#include "foundation/ovuil.h"
#include "foundation/refvariant.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The dialog RunFormPrompt is executing, nullptr without one. EditDataSetInDialog does not
// register its dialog here.
TDynamicPromptForm* g_current = nullptr;

// The validate action's own update, when it has one.
void updateAction(QAction* action)
{
    // Only a slot or invokable method shows up in the meta-object. The direct call means the
    // action's enabled state is up to date when this returns.
    if (action->metaObject()->indexOfMethod("Update()") >= 0)
        QMetaObject::invokeMethod(action, "Update", Qt::DirectConnection);
}

} // namespace

TDynamicPromptForm::TDynamicPromptForm(TProgramState* state, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("DynamicPromptForm"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    auto makeAction = [this](const char* name) {
        auto* a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        a->setText(LocalizedText(QStringLiteral("BUTTON_CAPTIONS"), QLatin1String(name), QLatin1String(name)));
        return a;
    };
    OK_BUTTON = makeAction("OK_BUTTON");
    CANCEL_BUTTON = makeAction("CANCEL_BUTTON");
    connect(OK_BUTTON, &QAction::triggered, this, [this] { OK_BUTTONExecute(); });
    connect(CANCEL_BUTTON, &QAction::triggered, this, [this] { CANCEL_BUTTONExecute(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fdynform = new TdynamicFrame(state, this);
    layout->addWidget(fdynform);
    // The OK action follows the validate action while the dialog is open.
    auto* timer = new QTimer(this);
    // Ticks begin before Prepare has run; they do nothing until a validate action is set.
    connect(timer, &QTimer::timeout, this, [this] { OK_BUTTONUpdate(); });
    timer->start(200);
}

TDynamicPromptForm::~TDynamicPromptForm()
{
    if (g_current == this)
        g_current = nullptr;
}

QList<QAction*> TDynamicPromptForm::DialogActions() { return {OK_BUTTON, CANCEL_BUTTON}; }

// Writes to the local data, the same set that is copied out after acceptance, and then refreshes
// the field showing it.
void TDynamicPromptForm::SetValue(const QString& fieldname, const QString& value)
{
    fdynform->LocalFormData()->SetField(fieldname, value);
    fdynform->UpdateField(fieldname, false);
}

void TDynamicPromptForm::Prepare(const QString& formId, TGenericDataSet* dataset, QAction* validateAction,
                                 const QList<QAction*>& extraActions, TdynamicFrame::TGetRenderProcEvent renderProc)
{
    FvalidateAction = validateAction;
    fdynform->CustomActions = DialogActions();
    fdynform->ExternalCustomActions = extraActions;
    fdynform->OnGetRenderProc = std::move(renderProc);
    fdynform->LoadForm2(formId);
    fdynform->BuildForm();
    fdynform->FitSize();
    fdynform->ApplyAnchors();
    const QSize size = fdynform->size();
    resize(size);
    setMinimumSize(fdynform->minimumSize());
    fdynform->SetDataSet(dataset);
    fdynform->UpdateFields();
    if (!fdynform->FormCaption().isEmpty())
        setWindowTitle(fdynform->FormCaption());
    // The action finds the values to check through this handle. It points into the dialog's frame,
    // so the handle is reset after the dialog has run.
    if (FvalidateAction)
        FvalidateAction->setData(RefVariant(fdynform->LocalFormData()));
    // Sets the OK state at once instead of at the first timer tick, up to 200 ms later.
    OK_BUTTONUpdate();
}

// The validate action refuses by disabling itself while it runs; the dialog then stays open. It is
// enabled beforehand because triggering a disabled QAction does nothing, and a leftover disabled
// state would read as a refusal.
void TDynamicPromptForm::OK_BUTTONExecute()
{
    if (FvalidateAction) {
        FvalidateAction->setEnabled(true);
        FvalidateAction->trigger();
        if (!FvalidateAction->isEnabled())
            return;
    }
    done(QDialog::Accepted);
}

void TDynamicPromptForm::OK_BUTTONUpdate()
{
    if (!FvalidateAction)
        return;
    updateAction(FvalidateAction);
    OK_BUTTON->setEnabled(FvalidateAction->isEnabled());
}

void TDynamicPromptForm::CANCEL_BUTTONExecute() { done(QDialog::Rejected); }

void TDynamicPromptForm::showEvent(QShowEvent* e)
{
    // The base class may place the dialog itself, so it goes first and the position chosen below
    // wins.
    QDialog::showEvent(e);
    // At the form's own position in the window that opened it; without one
    // (left and top not given) centred on that window.
    QWidget* owner = QApplication::activeWindow();
    // The dialog may already be the active window at this point; its parent's window then serves
    // as the owner.
    if (!owner || owner == this)
        owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (owner && owner != this) {
        // A null point is exactly (0, 0). A 300 x 200 dialog over a frame centred at (500, 400)
        // then moves to (350, 300).
        if (fdynform->PopupPos().isNull())
            move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
        else
            move(owner->mapToGlobal(fdynform->PopupPos()));
    }
    fdynform->Activate();
}

TDynamicPromptForm* CurrentDynamicPrompt() { return g_current; }

// The form receives the address of `values`, so the caller must keep that object while the dialog
// runs.
void PrepareFormPrompt(TDynamicPromptForm& dialog, TGenericDataSet& values, const ov::FormPromptRequest& request)
{
    for (const auto& v : request.values)
        values.SetField(v.first, v.second);
    dialog.Prepare(request.formId, &values, request.validateAction, request.extraActions, request.renderProc);
}

// A rejected dialog leaves the request's values as they were. An accepted one replaces the whole
// list with the local data.
void FinishFormPrompt(TDynamicPromptForm& dialog, ov::FormPromptRequest& request)
{
    if (dialog.FvalidateAction)
        dialog.FvalidateAction->setData(QVariant());
    if (dialog.result() != QDialog::Accepted)
        return;
    TGenericDataSet* local = dialog.fdynform->LocalFormData();
    request.values.clear();
    for (int i = 0; i < local->Count(); ++i)
        request.values.append({local->NameAt(i), local->ValueAt(i)});
}

bool RunFormPrompt(TProgramState* state, ov::FormPromptRequest& request)
{
    TDynamicPromptForm dialog(state, QApplication::activeWindow());
    TGenericDataSet values;
    PrepareFormPrompt(dialog, values, request);
    if (dialog.fdynform->BuildEnded())
        return false;
    // Prompts can nest: while a second one runs over the first it is the current one, and
    // afterwards the first is again.
    TDynamicPromptForm* previous = g_current;
    g_current = &dialog;
    const int result = dialog.exec();
    g_current = previous;
    FinishFormPrompt(dialog, request);
    return result == QDialog::Accepted;
}

// `state` is called for each prompt, so a prompt gets the program state of that moment, not the
// one at installation.
void InstallFormPrompts(std::function<TProgramState*()> state)
{
    ov::QtPromptService::SetFormRunner(
        [state = std::move(state)](ov::FormPromptRequest& request) { return RunFormPrompt(state(), request); });
}

namespace {

TPromptDialogRunner& dialogRunner()
{
    static TPromptDialogRunner runner;
    return runner;
}

// An installed runner comes before the platform check, so it can answer dialogs offscreen too.
// RunFormPrompt does not pass through here.
int runDialog(TDynamicPromptForm& dialog)
{
    if (dialogRunner())
        return dialogRunner()(dialog);
    // Nothing could answer a modal dialog on the offscreen platform.
    if (QGuiApplication::platformName() == QStringLiteral("offscreen"))
        return QDialog::Rejected;
    return dialog.exec();
}

} // namespace

// An empty runner brings back the normal modal execution.
void SetPromptDialogRunner(TPromptDialogRunner runner) { dialogRunner() = std::move(runner); }

bool EditDataSetInDialog(TProgramState* state, const TPromptFormClass& dialogClass, const QString& formId,
                         TGenericDataSet*& dataset, TdynamicFrame::TGetRenderProcEvent renderProc)
{
    QWidget* parent = QApplication::activeWindow();
    std::unique_ptr<TDynamicPromptForm> dialog(dialogClass ? dialogClass(parent)
                                                           : new TDynamicPromptForm(state, parent));
    if (!dialog)
        return false;
    QPalette pal = dialog->palette();
    pal.setColor(QPalette::Window, QColor(226, 226, 240));
    dialog->setPalette(pal);
    dialog->setAutoFillBackground(true);
    // The new set goes to the caller through the reference and stays there even if the dialog is
    // cancelled.
    if (!dataset)
        dataset = new TGenericDataSet;
    // Passes the dialog's own validate action back in, since Prepare overwrites that member and
    // would otherwise drop one set by `dialogClass`.
    dialog->Prepare(formId, dataset, dialog->FvalidateAction, {}, std::move(renderProc));
    if (dialog->fdynform->BuildEnded())
        return false;
    const int result = runDialog(*dialog);
    if (dialog->FvalidateAction)
        dialog->FvalidateAction->setData(QVariant());
    if (result != QDialog::Accepted)
        return false;
    // Through the setter, so that the data set's change events fire.
    TGenericDataSet* local = dialog->fdynform->LocalFormData();
    // Fields of the data set that the local data does not name keep their values.
    for (int i = 0; i < local->Count(); ++i)
        dataset->SetField(local->NameAt(i), local->ValueAt(i));
    return true;
}
