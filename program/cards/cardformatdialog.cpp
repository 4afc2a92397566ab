/*
 * Edits card formats through a form bound to a private copy of one format's values. Three members
 * must stay in step: FBound holds the copy, FOrigDataset the snapshot Changed compares with, and
 * FCurrentCardFormat the name of the format the values came from, which differs from the form's
 * name field while a switch is being decided. BindTo renews the first two and its callers set the
 * third. Loading, saving as and removing change the store in memory; applying also writes the
 * user's cards file. The free functions ask for names and find free ones.
 */
#include "cards/cardformatdialog.h"

#include "cards/cardlayouts.h"
#include "dynforms/formfield.h"
#include "foundation/dataset.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/refvariant.h"
#include "platform/prompts.h"

#include <QShowEvent>

namespace {

const QString kNameField = QStringLiteral("CARD_FORMAT_NAME");

// Ignores case just as the store's FindItemByName does, so both agree on which names are the same.
bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

// ---------------------------------------------------------------------------
// Name prompts

TCardNameValidateAction::TCardNameValidateAction(std::function<bool(const QString&)> taken, QString takenKey,
                                                 QObject* parent)
    : QAction(parent), FTaken(std::move(taken)), FTakenKey(std::move(takenKey))
{
    setObjectName(QStringLiteral("NEWCARDNAME_VALIDATE"));
    connect(this, &QAction::triggered, this, [this] { Execute(); });
}

QString TCardNameValidateAction::Name() const
{
    // The action's data has to refer to the values of the prompt. Without them the name counts as
    // empty and Update disables the action.
    TGenericDataSet* values = RefTarget<TGenericDataSet>(data());
    return values ? values->GetField(QStringLiteral("QUERYRESULT1")).trimmed() : QString();
}

void TCardNameValidateAction::Update() { setEnabled(!Name().isEmpty()); }

void TCardNameValidateAction::Execute()
{
    const QString name = Name();
    // Without a FTaken function every name passes as free.
    const bool taken = FTaken && FTaken(name);
    // A taken name leaves the action disabled until the next Update, which looks only at whether
    // the name is empty.
    setEnabled(!taken);
    if (taken)
        ShowInfoMessage(FTakenKey, {name});
}

QString AskNewCardName(const QString& formId, const QString& proposal, const QString& second, QAction* validate,
                       const std::function<bool(const QString&)>& taken, const QString& takenKey, QString* secondOut)
{
    // Both values live outside the loop, so a refused name is still in the prompt when it opens
    // again.
    QString value1 = proposal, value2 = second;
    for (;;) {
        if (!ShowQueryDialog2(formId, value1, value2, validate))
            return {};
        const QString name = value1.trimmed();
        // A blank name asks again without a message. Callers can therefore read an empty result as
        // a cancelled prompt.
        if (name.isEmpty())
            continue;
        // Tested here as well as in the validate action, so the name returned is free whether or
        // not that action ran.
        if (taken && taken(name)) {
            ShowInfoMessage(takenKey, {name});
            continue;
        }
        // Written only once a name is accepted; a cancelled prompt leaves the caller's string as
        // it was. Unlike the name, the second value is not trimmed.
        if (secondOut)
            *secondOut = value2;
        return name;
    }
}

QString FreeCardFormatName(const TCardStore& store, const QString& base)
{
    // The cast serves lookups alone; nothing in the store is changed.
    auto& formats = const_cast<TCardStore&>(store).Formats();
    if (!formats.FindItemByName(base))
        return base;
    // With "Poker" and "poker #1" in the store, the base "Poker" gives "Poker #2", since lookups
    // ignore case. The loop ends because the store holds finitely many names.
    for (int n = 1;; ++n) {
        const QString name = base + QStringLiteral(" #") + QString::number(n);
        if (!formats.FindItemByName(name))
            return name;
    }
}

bool SaveUserCardsOrTell(const TCardStore& store)
{
    QString error;
    if (store.SaveUserCards(&error))
        return true;
    ShowErrorMessage(QStringLiteral("CARDFILE_WRITE_FAILED"), {error});
    return false;
}

// ---------------------------------------------------------------------------
// The dialog

TCardForm1::TCardForm1(TProgramState* state, TCardStore& store, QWidget* parent)
    : TDynamicPromptForm(state, parent), FStore(store), FOrigDataset(std::make_unique<TGenericDataSet>())
{
    setObjectName(QStringLiteral("CardForm1"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(430, 283);
    // A command run before the dialog first showed takes in the values the
    // dialog came with first.
    auto started = [this](std::function<void()> run) {
        return [this, run = std::move(run)] {
            // The null event makes showEvent skip the base class and just take the snapshot.
            // Without that, FOrigDataset would still be empty and Changed would report filled
            // fields as edited.
            if (!FStarted)
                showEvent(nullptr);
            run();
        };
    };
    LOAD_CARDFORMAT = FCommands.Add({QStringLiteral("LOAD_CARDFORMAT"), started([this] { LOAD_CARDFORMATExecute(); })});
    CARDFORMAT_APPLY = FCommands.Add(
        {QStringLiteral("CARDFORMAT_APPLY"), started([this] { CARDFORMAT_APPLYExecute(); })});
    CARDFORMAT_SAVEAS = FCommands.Add(
        {QStringLiteral("CARDFORMAT_SAVEAS"), started([this] { CARDFORMAT_SAVEASExecute(); })});
    // Only a format of the user's can be removed.
    CARDFORMAT_REMOVE = FCommands.Add(
        {QStringLiteral("CARDFORMAT_REMOVE"), started([this] { CARDFORMAT_REMOVEExecute(); }), EnabledWhen([this] {
             // Judges the name standing in the form's field, not FCurrentCardFormat, so the
             // command follows a pick that has not been loaded yet.
             TGenericDataSet* local = fdynform->LocalFormData();
             const TOV_CardFormat* format = local ? FStore.Formats().FindItemByName(local->GetField(kNameField))
                                                  : nullptr;
             return format && format->EUserDef();
         })});
    // Closing drops the form's unsaved values but undoes nothing: a format already added by saving
    // as stays in the store.
    CLOSE_CANCEL = FCommands.Add({QStringLiteral("CLOSE_CANCEL"), started([this] { done(QDialog::Rejected); })});
    CARDFORMAT_PREVIEW = FCommands.Add({QStringLiteral("CARDFORMAT_PREVIEW"), started([this] { RepaintPreview(); })});
    NEWCARDNAME_VALIDATE = new TCardNameValidateAction(
        [this](const QString& n) { return FStore.Formats().FindItemByName(n) != nullptr; },
        QStringLiteral("CARDFORMATNAME_ALREADY_EXISTS"), this);
}

TCardForm1::~TCardForm1() = default;

QList<QAction*> TCardForm1::DialogActions()
{
    return {OK_BUTTON,         CANCEL_BUTTON, LOAD_CARDFORMAT,    CARDFORMAT_APPLY,    CARDFORMAT_SAVEAS,
            CARDFORMAT_REMOVE, CLOSE_CANCEL,  CARDFORMAT_PREVIEW, NEWCARDNAME_VALIDATE};
}

void TCardForm1::showEvent(QShowEvent* e)
{
    if (e)
        TDynamicPromptForm::showEvent(e);
    // Later shows go to the base class alone; a second snapshot would turn pending edits into the
    // loaded state.
    if (FStarted)
        return;
    FStarted = true;
    // The values the dialog came with are those of the format they name.
    TGenericDataSet* local = fdynform->LocalFormData();
    // A name the store does not know leaves FCurrentCardFormat empty, and the first load then
    // replaces the values without asking.
    if (local && FStore.Formats().FindItemByName(local->GetField(kNameField)))
        FCurrentCardFormat = local->GetField(kNameField);
    if (local)
        FOrigDataset->Assign(local);
    CARDFORMAT_REMOVEUpdate();
}

bool TCardForm1::Changed() const
{
    TGenericDataSet* local = fdynform->LocalFormData();
    if (!local)
        return false;
    // Texts are compared as they stand, so "63 mm" against "63mm" counts as a change. The name is
    // left out because picking another format is not an edit.
    for (int i = 0; i < local->Count(); ++i) {
        const QString& name = local->NameAt(i);
        if (!SameName(name, kNameField) && local->ValueAt(i) != FOrigDataset->GetField(name))
            return true;
    }
    return false;
}

void TCardForm1::ShowName(const QString& name)
{
    fdynform->LocalFormData()->SetField(kNameField, name);
    fdynform->UpdateField(kNameField, true);
}

void TCardForm1::BindTo(TOV_CardFormat* format)
{
    if (!format)
        return;
    // The frame edits a copy of the format's values: the format itself
    // changes only when the user applies or saves.
    FBound = std::make_unique<TGenericDataSet>();
    FBound->Assign(format->Dataset());
    // The copied values need not hold the format's own name, so it is put in before the form reads
    // them.
    FBound->SetField(kNameField, format->Name());
    fdynform->SetDataSet(FBound.get());
    fdynform->UpdateFields();
    // Taken from the form's data after the fields were updated, so whatever that update wrote
    // counts as loaded, not as an edit.
    FOrigDataset->Assign(fdynform->LocalFormData());
    fdynform->SetModified(false);
    RepaintPreview();
    CARDFORMAT_REMOVEUpdate();
}

void TCardForm1::RepaintPreview()
{
    if (TFormField* f = fdynform->GetField(QStringLiteral("CARD_FORMAT_PREVIEW")))
        if (QWidget* w = f->GetWinControl())
            w->update();
}

void TCardForm1::WriteUserCards() { SaveUserCardsOrTell(FStore); }

void TCardForm1::LOAD_CARDFORMATExecute()
{
    // Read before anything else, because ShowName, SaveAs and BindTo below overwrite this field.
    const QString picked = fdynform->LocalFormData()->GetField(kNameField);
    TOV_CardFormat* current = FStore.Formats().FindItemByName(FCurrentCardFormat);
    // With "A" loaded and edited, picking "B" asks first. Picking "A" again does not ask and
    // reloads the stored values of "A".
    if (current && !FCurrentCardFormat.isEmpty() && !SameName(FCurrentCardFormat, picked) && Changed()) {
        const int answer = AskYesNoCancel(QStringLiteral("CARDFORMAT_APPLY_CHANGES"), {FCurrentCardFormat});
        if (answer == ov::mrCancel) {
            // Cancelling puts the old name back and keeps the edits, so form and
            // FCurrentCardFormat agree again.
            ShowName(FCurrentCardFormat);
            return;
        }
        if (answer == ov::mrYes) {
            if (current->EUserDef()) {
                current->Dataset()->Assign(fdynform->LocalFormData());
                // The form's data already carries the picked name; without this line the old
                // format's values would name the new one.
                current->Dataset()->SetField(kNameField, current->Name());
            } else {
                // A program format is not overwritten; its changed values go into a new format.
                // SaveAs moves the form to that one, and the picked format is then loaded over it.
                SaveAs(FCurrentCardFormat);
            }
        }
    }
    if (TOV_CardFormat* format = FStore.Formats().FindItemByName(picked)) {
        BindTo(format);
        ShowName(format->Name());
        fdynform->SetModified(false);
    }
    // Set even for a name the store does not know. The values then stay, and the next load finds
    // no current format to ask about.
    FCurrentCardFormat = picked;
}

TOV_CardFormat* TCardForm1::SaveAs(const QString& proposal)
{
    // The proposal is made free first: saving from an existing "Poker" proposes "Poker #1", which
    // can be accepted unchanged.
    const QString name = AskNewCardName(
        QStringLiteral("SAVE_CARDFORMAT"), FreeCardFormatName(FStore, proposal), QString(), NEWCARDNAME_VALIDATE,
        [this](const QString& n) { return FStore.Formats().FindItemByName(n) != nullptr; },
        QStringLiteral("CARDFORMATNAME_ALREADY_EXISTS"));
    if (name.isEmpty())
        return nullptr;
    // The order matters from here: the format joins the store before the field's options are
    // renewed, and the new name is shown before the values are copied, so the copy carries it.
    // BindTo then makes the saved values the new snapshot.
    TOV_CardFormat* format = FStore.AddFormat(name);
    FStore.UpdateAvailableCardFormats();
    fdynform->UpdateFieldOptions(kNameField);
    ShowName(name);
    format->Dataset()->Assign(fdynform->LocalFormData());
    BindTo(format);
    FCurrentCardFormat = name;
    return format;
}

void TCardForm1::CARDFORMAT_SAVEASExecute() { SaveAs(fdynform->LocalFormData()->GetField(kNameField)); }

void TCardForm1::CARDFORMAT_APPLYExecute()
{
    const QString name = fdynform->LocalFormData()->GetField(kNameField);
    TOV_CardFormat* format = FStore.Formats().FindItemByName(name);
    // Unchanged values are accepted whatever the format, and a format of the user's takes the
    // values in place. What remains is changed values without a user format to hold them.
    if (!Changed() || (format && format->EUserDef())) {
        if (format && format->EUserDef()) {
            format->Dataset()->Assign(fdynform->LocalFormData());
            // The lookup ignored case, so the field may spell the name differently; the format's
            // own spelling is kept.
            format->Dataset()->SetField(kNameField, format->Name());
            BindTo(format);
        }
        // A failed write is shown to the user, yet the dialog is accepted, for the values are
        // already in the store.
        WriteUserCards();
        done(QDialog::Accepted);
        return;
    }
    // Changed values of a program format (or of no format) become a format
    // of the user's.
    if (SaveAs(format ? format->Name() : name)) {
        WriteUserCards();
        done(QDialog::Accepted);
    }
}

void TCardForm1::CARDFORMAT_REMOVEUpdate() { FCommands.Update(CARDFORMAT_REMOVE); }

void TCardForm1::CARDFORMAT_REMOVEExecute()
{
    // Repeats the test that enables the command, so running it directly cannot remove a program
    // format.
    TOV_CardFormat* format = FStore.Formats().FindItemByName(fdynform->LocalFormData()->GetField(kNameField));
    if (!format || !format->EUserDef())
        return;
    if (AskYesNo(QStringLiteral("CONFIRM_CARDFORMAT_DELETE"), {format->Name()}, 1) == ov::mrNo)
        return;
    // This destroys the format, so the pointer must not be used below. The form works on a copy
    // and still has its values.
    FStore.RemoveFormat(format);
    fdynform->UpdateFieldOptions(kNameField);
    // The first remaining format takes the place of the removed one. With none left, the form
    // keeps showing the values it has.
    if (FStore.Formats().Count() > 0) {
        TOV_CardFormat* first = FStore.Formats().At(0);
        BindTo(first);
        ShowName(first->Name());
        FCurrentCardFormat = first->Name();
    }
    if (OnFormatsChanged)
        OnFormatsChanged();
    CARDFORMAT_REMOVEUpdate();
}
