#pragma once
// The import dialog (form IMP_CONFIG over IMPORTDATA, with the preview
// grids of the guest and the group import) and the export dialog (form
// EXP_CONFIG over EXPORTDATA). Both edit a copy of their data set and write
// it back only when the user confirms.

#include "dynforms/promptform.h"

#include <QStringList>

#include <functional>

class TGenericDataSet;

namespace ovexchange {

// What runs the modal loop of the exchange dialogs: the prompt service
// (platform/prompts.h), whose scripted form answers them in tests, unless a
// runner is installed that plays the user's part.
using TDialogRunner = std::function<int(QDialog& dialog)>;
void SetExchangeDialogRunner(TDialogRunner runner);
int RunExchangeDialog(QDialog& dialog);

// An action of a dialog, captioned from BUTTON_CAPTIONS by its name.
QAction* NewDialogAction(QObject* owner, const char* name, std::function<void()> run);
// The background of the exchange dialogs.
void TintExchangeDialog(QDialog& dialog);

class TFormDataImport : public TDynamicPromptForm {
    Q_OBJECT
public:
    // `lines`: the physical lines of the text, kept for the preview.
    TFormDataImport(QWidget* parent, TProgramState& state, const QStringList& lines);
    QList<QAction*> DialogActions() override;

    // Re-splits the preview of the guest grid, then of the group grid, with
    // the separator, quote and first-line settings of the dialog's copy.
    void IMPORTGRID_SETDATAExecute();
    void IMPORTGROUPGRID_SETDATAExecute();
    void CLOSE_OKExecute(bool groups);

    QAction* CLOSE_OK;
    QAction* CLOSE_OK_GROUP;
    QAction* CLOSE_CANCEL;
    QAction* IMPORTGRID_SETDATA;
    QAction* IMPORTGROUPGRID_SETDATA;
    // Runs when the preview's column menu opens.
    std::function<void()> FHeaderMenuOpens;

private:
    void fillGrid(const char* gridField, const char* sepField, const char* quoteField, const char* firstField);
    QStringList FLines;
};

// Shows the import dialog over `importdata` for `lines`; true when the user
// chose to import (IMP_GROUPIMPORT tells guests or groups). Mapping items
// for columns the text lacks are kept.
// `headerMenuOpens` runs when the preview's column menu opens.
bool ShowImportDialog(TProgramState& state, const QStringList& lines, TGenericDataSet* importdata,
                      std::function<void()> headerMenuOpens);

class TFormDataExport : public TDynamicPromptForm {
    Q_OBJECT
public:
    TFormDataExport(QWidget* parent, TProgramState& state);
    QList<QAction*> DialogActions() override;
    QAction* CLOSE_OK;
    QAction* CLOSE_CANCEL;
};

bool ShowExportDialog(TProgramState& state);

} // namespace ovexchange
