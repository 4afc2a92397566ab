#pragma once
// Prompt dialogs whose body is a dynamic frame: the query dialogs and
// ShowDynamicPrompt of foundation/ovprompts.h reach them through the prompt
// service, which runs RunFormPrompt once InstallFormPrompts was called
// (the program does so at start-up; tests answer form prompts with the
// scripted prompt service instead).
//
// The form definition places its buttons as BUTTON fields named OK_BUTTON
// and CANCEL_BUTTON (the dialog's actions). A validate action must accept
// the values before OK closes the dialog: OK enables and runs it, and the
// dialog stays open when the action disabled itself. While the dialog is
// open the validate action's data() points to the frame's local data set.

#include "dynforms/dynframe.h"

#include "platform/prompts.h"

#include <QDialog>

class TDynamicPromptForm : public QDialog {
    Q_OBJECT
public:
    // `state`: the program's state the form reads (nullptr: none).
    explicit TDynamicPromptForm(TProgramState* state, QWidget* parent = nullptr);
    ~TDynamicPromptForm() override;

    // The actions "field" buttons of the form may name.
    virtual QList<QAction*> DialogActions();
    // Stores a value in the frame's local data set and shows it.
    virtual void SetValue(const QString& fieldname, const QString& value);

    // Loads and builds the form, sizes the dialog and binds `dataset`.
    void Prepare(const QString& formId, TGenericDataSet* dataset, QAction* validateAction,
                 const QList<QAction*>& extraActions, TdynamicFrame::TGetRenderProcEvent renderProc = {});

    void OK_BUTTONExecute();
    void OK_BUTTONUpdate();
    void CANCEL_BUTTONExecute();

    TdynamicFrame* fdynform = nullptr;
    QAction* FvalidateAction = nullptr;
    QAction* OK_BUTTON;
    QAction* CANCEL_BUTTON;

protected:
    void showEvent(QShowEvent* e) override;
};

// An object that supplies a form prompt's paint routines
// (FormPromptRequest::renderProc): it answers the paint routine of a
// render area by the area's id.
class TRenderAreaProvider : public QObject {
public:
    using QObject::QObject;
    virtual TdynamicFrame::TGetRenderProc RenderProc(const QString& renderId) = 0;
};

// The prompt dialog that is open (ShowDynamicPrompt), or nullptr.
TDynamicPromptForm* CurrentDynamicPrompt();

// Shows a form prompt modally: request.values in, the edited values out on
// OK, its form reading `state`. The prompt service's form runner.
bool RunFormPrompt(TProgramState* state, ov::FormPromptRequest& request);
// The steps of RunFormPrompt around the modal loop, for hosts and tests.
void PrepareFormPrompt(TDynamicPromptForm& dialog, TGenericDataSet& values, const ov::FormPromptRequest& request);
void FinishFormPrompt(TDynamicPromptForm& dialog, ov::FormPromptRequest& request);

// Makes the real prompt service build form prompts with RunFormPrompt over
// the program state `state` answers when a prompt is shown.
void InstallFormPrompts(std::function<TProgramState*()> state);

// Edits `dataset` in a modal dialog of the class `dialogClass` makes (a
// TDynamicPromptForm or a descendant; nullptr: a plain one over `state`) built from the
// form `formId`, with `renderProc` supplying the paint routines of render
// areas. A missing data set is created and handed to the caller. On OK the
// data set takes over the edited values (its change events fire) and the
// answer is true; otherwise it is unchanged.
using TPromptFormClass = std::function<TDynamicPromptForm*(QWidget* parent)>;
bool EditDataSetInDialog(TProgramState* state, const TPromptFormClass& dialogClass, const QString& formId,
                         TGenericDataSet*& dataset, TdynamicFrame::TGetRenderProcEvent renderProc = {});
// What runs the modal dialogs of EditDataSetInDialog (tests script the
// user's part here); answers the dialog's result. Without one the dialog is
// shown modally, except on the offscreen platform, where it counts as
// cancelled. nullptr restores that.
using TPromptDialogRunner = std::function<int(TDynamicPromptForm& dialog)>;
void SetPromptDialogRunner(TPromptDialogRunner runner);
