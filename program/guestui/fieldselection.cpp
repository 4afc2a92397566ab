/*
 * Runs a modal column chooser over a data set that lives only as long as the call.
 * ShowFieldSelection fills that set from its two strings, binds it to the dialog and runs it. OK
 * makes the frame apply its edits to the set before the dialog closes, and the caller's string is
 * then read back from there.
 */
#include "guestui/fieldselection.h"

#include "dynforms/dynframe.h"
#include "foundation/dataset.h"
#include "foundation/ovuil.h"
#include "platform/prompts.h"

#include <QAction>
#include <QApplication>
#include <QVBoxLayout>

#include <memory>

TFormFieldSel::TFormFieldSel(TProgramState* state, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FIELDSEL"));
    setWindowTitle(
        LocalizedText(QStringLiteral("FORM_CAPTIONS"), QStringLiteral("FIELDSEL"), QStringLiteral("FIELDSEL")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fdynform = new TdynamicFrame(state, this);
    layout->addWidget(fdynform);
    auto* ok = new QAction(this);
    ok->setObjectName(QStringLiteral("CLOSE_OK"));
    auto* cancel = new QAction(this);
    cancel->setObjectName(QStringLiteral("CLOSE_CANCEL"));
    // CloseOk() and CloseCancel() pick these by position, 0 and 1, so OK has to stay first.
    FieldSelFormActions << ok << cancel;
    // OK stores the chooser's values in the data set, then closes.
    connect(ok, &QAction::triggered, this, [this] {
        QAction* apply = fdynform->ApplyData();
        // Triggering a disabled action does nothing, so without this the dialog could close with 1
        // and the edits not stored.
        apply->setEnabled(true);
        apply->trigger();
        done(1);
    });
    connect(cancel, &QAction::triggered, this, [this] { done(2); });
    fdynform->CustomActions = FieldSelFormActions;
    fdynform->OnApplyData = [](TdynamicFrame*) {};
    fdynform->LoadForm2(QStringLiteral("FIELDSEL"));
    fdynform->BuildForm();
    fdynform->FitSize();
    if (!fdynform->FormCaption().isEmpty())
        setWindowTitle(fdynform->FormCaption());
    resize(fdynform->size());
}

TFormFieldSel::~TFormFieldSel() = default;

void TFormFieldSel::SetDataSet(TGenericDataSet* data)
{
    fdynform->SetDataSet(data);
    fdynform->SetFormEnabled(true);
}

int ShowFieldSelection(TProgramState* state, QString& fields, const QString& fieldmap)
{
    TGenericDataSet data;
    data.SetField(QStringLiteral("FSEL_FIELDS"), fields);
    data.SetField(QStringLiteral("FSEL_FIELDMAP"), fieldmap);
    // Declared after `data` and so destroyed before it: the form never outlives the set it is
    // bound to.
    auto dialog = std::make_unique<TFormFieldSel>(state, QApplication::activeWindow());
    dialog->SetDataSet(&data);
    // Through the prompt service, as every question: scripted answers
    // reach the chooser, and no event loop of its own blocks the program.
    const int result = ov::Prompts().runDialog(*dialog);
    if (result == 1)
        fields = data.GetField(QStringLiteral("FSEL_FIELDS"));
    // Escape ends a QDialog with 0; that comes back as 2, just like Cancel.
    return result == 1 ? 1 : 2;
}
