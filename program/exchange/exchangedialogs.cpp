/*
 * Runs the two modal dialogs that let the user adjust the import and export settings before the
 * work starts. Show functions build a dialog on the stack, prepare its form over the caller's data
 * set and run it through RunExchangeDialog; only an accepted result means go ahead. While the
 * import dialog is open, changes live in the form's local data, from which fillGrid re-splits the
 * sample text into the preview grids. Confirming first completes that local data, with unseen
 * mapping columns and field ids, and then applies it to the bound data set.
 */
#include "exchange/exchangedialogs.h"

#include "dynforms/gridfields.h"
#include "event/fields.h"
#include "exchange/textimport.h"
#include "foundation/dataset.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/programstate.h"
#include "platform/prompts.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>

#include <algorithm>

namespace ovexchange {

namespace {

// The preview shows the first records; the import takes them all.
constexpr qsizetype MaxPreviewRecords = 500;
// Bounds the preview by cells as well as rows, since a wrong separator can turn a text into very
// many columns.
constexpr qsizetype MaxPreviewCells = 50000;

const QString kMatchColumns = QStringLiteral("IMP_MATCHCOLUMNS");

// The field id is also the fallback, so a field without a caption shows its id.
QString FieldCaption(const QString& field) { return LocalizedText(QStringLiteral("DATA_TEXT"), field, field); }

// The fields that identify a guest, as the user reads them: their captions.
QString MatchFieldsAsShown(const QString& stored)
{
    // Blank items are dropped. With captions "Last name" and "First name", the stored
    // "LASTNAME,,FIRSTNAME" is shown as "Last name, First name".
    QStringList captions;
    for (const QString& field : CommaTextToList(stored))
        if (!field.trimmed().isEmpty())
            captions << FieldCaption(field.trimmed());
    return captions.join(QStringLiteral(", "));
}

// The fields the user named, by caption or by id, as the import matches
// them: their ids. A name that is no guest field stays as written.
QString MatchFieldsAsStored(const QString& shown)
{
    QStringList fields;
    // Without a field catalogue the list is empty, and each name goes through unchanged.
    const QStringList catalogue = GuestDatasetFields() ? CommaTextToList(GuestDatasetFields()->GetFieldNames())
                                                       : QStringList();
    for (const QString& item : shown.split(u',')) {
        const QString name = item.trimmed();
        if (name.isEmpty())
            continue;
        QString id = name;
        for (const QString& field : catalogue) {
            // A caption match ends the search, while an id match lets it go on. If one field's id
            // equals another field's caption, the caption wins wherever it stands in the
            // catalogue, because that is what the user reads in the dialog.
            if (FieldCaption(field).compare(name, Qt::CaseInsensitive) == 0) {
                id = field;
                break;
            }
            if (field.compare(name, Qt::CaseInsensitive) == 0)
                id = field;
        }
        fields << id;
    }
    return fields.join(u',');
}

// Holds an empty function until a runner is installed, and RunExchangeDialog takes emptiness to
// mean the prompt service.
TDialogRunner& Runner()
{
    static TDialogRunner runner;
    return runner;
}

} // namespace

QAction* NewDialogAction(QObject* owner, const char* name, std::function<void()> run)
{
    auto* a = new QAction(owner);
    a->setObjectName(QLatin1String(name));
    a->setText(LocalizedText(QStringLiteral("BUTTON_CAPTIONS"), QLatin1String(name), QLatin1String(name)));
    // The owner is also the connection's context, so the callback cannot fire after the dialog it
    // captures has been destroyed.
    QObject::connect(a, &QAction::triggered, owner, std::move(run));
    return a;
}

void TintExchangeDialog(QDialog& dialog)
{
    QPalette pal = dialog.palette();
    pal.setColor(QPalette::Window, QColor(226, 226, 240));
    dialog.setPalette(pal);
    dialog.setAutoFillBackground(true);
}

void SetExchangeDialogRunner(TDialogRunner runner) { Runner() = std::move(runner); }

// Either way the dialog's result code comes back, which callers compare with QDialog::Accepted.
int RunExchangeDialog(QDialog& dialog)
{
    if (Runner())
        return Runner()(dialog);
    return ov::Prompts().runDialog(dialog);
}

// ---- Import -------------------------------------------------------------------------------------------

TFormDataImport::TFormDataImport(QWidget* parent, TProgramState& state, const QStringList& lines)
    : TDynamicPromptForm(&state, parent), FLines(lines)
{
    CLOSE_OK = NewDialogAction(this, "CLOSE_OK", [this] { CLOSE_OKExecute(false); });
    CLOSE_OK_GROUP = NewDialogAction(this, "CLOSE_OK_GROUP", [this] { CLOSE_OKExecute(true); });
    CLOSE_CANCEL = NewDialogAction(this, "CLOSE_CANCEL", [this] { done(QDialog::Rejected); });
    IMPORTGRID_SETDATA = NewDialogAction(this, "IMPORTGRID_SETDATA", [this] { IMPORTGRID_SETDATAExecute(); });
    IMPORTGROUPGRID_SETDATA = NewDialogAction(this, "IMPORTGROUPGRID_SETDATA",
                                              [this] { IMPORTGROUPGRID_SETDATAExecute(); });
}

QList<QAction*> TFormDataImport::DialogActions()
{
    return {CLOSE_OK, CLOSE_OK_GROUP, CLOSE_CANCEL, IMPORTGRID_SETDATA, IMPORTGROUPGRID_SETDATA};
}

void TFormDataImport::fillGrid(const char* gridField, const char* sepField, const char* quoteField,
                               const char* firstField)
{
    // The cast gives null when the form has no such field or it is of another kind, and that
    // preview is then skipped.
    auto* grid = dynamic_cast<TFormField_ImportGrid*>(fdynform->GetField(QLatin1String(gridField)));
    if (!grid)
        return;
    // Reads the local copy, not the bound data set, so the preview follows a separator the user
    // has just changed but not confirmed.
    TGenericDataSet* local = fdynform->LocalFormData();
    const QChar sep = SeparatorOf(local->GetField(QLatin1String(sepField)));
    const QChar quote = QuoteOf(local->GetField(QLatin1String(quoteField)));
    const bool first = local->GetFieldAsBoolean(QLatin1String(firstField), false);
    // The preview shows the records the import reads, split alike; the
    // first of them, fewer when they are wide.
    QList<QStringList> records = ParseRecords(FLines.mid(0, MaxPreviewRecords * 2), sep, quote);
    // Starts at 1 so that an empty text does not cause a division by zero below.
    qsizetype columns = 1;
    for (const QStringList& r : std::as_const(records))
        columns = std::max(columns, r.size());
    // Rows shrink as columns grow: 10 columns give 5000, cut to 500; 200 columns give 250; 5000
    // columns give 10, raised to 20 so that something useful remains visible.
    const qsizetype shown = std::clamp<qsizetype>(MaxPreviewCells / columns, 20, MaxPreviewRecords);
    if (records.size() > shown)
        records = records.mid(0, shown);
    if (!grid->Fcontrol)
        return;
    grid->Fcontrol->SetRecords(records, first);
    // The header's field menu is one of the program's pop-ups: the room
    // commands act on the current room again, not on the room whose tab
    // menu was opened before.
    grid->Fcontrol->OnPopup = [this] {
        if (FHeaderMenuOpens)
            FHeaderMenuOpens();
    };
}

void TFormDataImport::IMPORTGRID_SETDATAExecute()
{
    // Fills both grids, as the first display needs; the group action alone refreshes just its own.
    fillGrid("IMP_COLMAPPING", "IMP_FIELDSEP", "IMP_QUOTECHAR", "IMP_IGNOREFIRST");
    IMPORTGROUPGRID_SETDATAExecute();
}

void TFormDataImport::IMPORTGROUPGRID_SETDATAExecute()
{
    fillGrid("IMP_GROUPCOLMAPPING", "IMP_GROUPFIELDSEP", "IMP_GROUPQUOTECHAR", "IMP_GROUPIGNOREFIRST");
}

void TFormDataImport::CLOSE_OKExecute(bool groups)
{
    // Everything from here to ApplyData prepares the local copy, since applying is what carries it
    // into the bound data set. A value set locally after the trigger would be lost with the
    // dialog.
    TGenericDataSet* local = fdynform->LocalFormData();
    // The grids show as many columns as the text has; the stored mapping
    // keeps the items of the columns beyond them.
    if (TGenericDataSet* bound = fdynform->ExternalDataset())
        for (const char* key : {"IMP_COLMAPPING", "IMP_GROUPCOLMAPPING"}) {
            auto* grid = dynamic_cast<TFormField_ImportGrid*>(fdynform->GetField(QLatin1String(key)));
            if (!grid)
                continue;
            QStringList shown = CommaTextToList(grid->GetData());
            const QStringList stored = CommaTextToList(bound->GetField(QLatin1String(key)));
            // Adds the stored items from the first column the grid does not show. With "A,," shown
            // and "X,Y,Z,D," stored, the result is "A,,,D," and after trimming "A,,,D": position
            // counts, so empty items in the middle must stay.
            for (qsizetype i = shown.size(); i < stored.size(); ++i)
                shown << stored[i];
            // Trailing unmapped columns say nothing.
            while (!shown.isEmpty() && shown.last().isEmpty())
                shown.removeLast();
            local->SetField(QLatin1String(key), ListToCommaText(shown));
        }
    // Has to precede the apply, or the captions typed by the user would be stored where the import
    // expects field ids.
    local->SetField(kMatchColumns, MatchFieldsAsStored(local->GetField(kMatchColumns)));
    const QString groupImport = groups ? QStringLiteral("1") : QStringLiteral("0");
    local->SetField(QStringLiteral("IMP_GROUPIMPORT"), groupImport);
    fdynform->SetModified(true);
    fdynform->ApplyData()->trigger();
    // The form applies its own fields only; the choice of the button is none.
    if (TGenericDataSet* bound = fdynform->ExternalDataset())
        bound->SetField(QStringLiteral("IMP_GROUPIMPORT"), groupImport);
    done(QDialog::Accepted);
}

bool ShowImportDialog(TProgramState& state, const QStringList& lines, TGenericDataSet* importdata,
                      std::function<void()> headerMenuOpens)
{
    if (!importdata)
        return false;
    TFormDataImport dialog(QApplication::activeWindow(), state, lines);
    TintExchangeDialog(dialog);
    // Prepare comes before the accesses to fdynform below, which work on the form's local copy of
    // importdata.
    dialog.Prepare(QStringLiteral("IMP_CONFIG"), importdata, nullptr, {});
    dialog.setWindowTitle(
        LocalizedText(QStringLiteral("FORM_CAPTIONS"), QStringLiteral("IMP_CONFIG"), QStringLiteral("IMP_CONFIG")));
    dialog.FHeaderMenuOpens = std::move(headerMenuOpens);
    // The dialog edits the matching fields by their captions; confirming
    // stores their ids again.
    dialog.fdynform->LocalFormData()->SetField(kMatchColumns, MatchFieldsAsShown(importdata->GetField(kMatchColumns)));
    dialog.fdynform->UpdateField(kMatchColumns, true);
    // Fills the previews once by hand, so they show the text before the user has changed any
    // setting.
    dialog.IMPORTGRID_SETDATAExecute();
    return RunExchangeDialog(dialog) == QDialog::Accepted;
}

// ---- Export -------------------------------------------------------------------------------------------

TFormDataExport::TFormDataExport(QWidget* parent, TProgramState& state) : TDynamicPromptForm(&state, parent)
{
    // Applies before closing, because ShowExportDialog's callers read the export data as soon as
    // it returns true. Cancel skips the apply.
    CLOSE_OK = NewDialogAction(this, "CLOSE_OK", [this] {
        fdynform->SetModified(true);
        fdynform->ApplyData()->trigger();
        done(QDialog::Accepted);
    });
    CLOSE_CANCEL = NewDialogAction(this, "CLOSE_CANCEL", [this] { done(QDialog::Rejected); });
}

QList<QAction*> TFormDataExport::DialogActions() { return {CLOSE_OK, CLOSE_CANCEL}; }

bool ShowExportDialog(TProgramState& state)
{
    // A state without export data counts as a cancel, so callers need no check of their own.
    TGenericDataSet* exportdata = state.ExportData();
    if (!exportdata)
        return false;
    TFormDataExport dialog(QApplication::activeWindow(), state);
    TintExchangeDialog(dialog);
    dialog.Prepare(QStringLiteral("EXP_CONFIG"), exportdata, nullptr, {});
    dialog.setWindowTitle(
        LocalizedText(QStringLiteral("FORM_CAPTIONS"), QStringLiteral("EXP_CONFIG"), QStringLiteral("EXP_CONFIG")));
    return RunExchangeDialog(dialog) == QDialog::Accepted;
}

} // namespace ovexchange
