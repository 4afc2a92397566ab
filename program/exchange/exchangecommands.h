#pragma once
// The guest-list import and export commands as the main window runs them,
// callable without it: each takes the program's state (the open event, the
// import and export settings, the data folders last chosen) and the
// main-window services it needs, and asks the user through the prompt
// service (file choosers, messages) and the exchange dialogs. Every one leaves the event as it was when the source
// is refused, and says why.
//
// After a text import the guest lists hear of the change (the event's
// guest list notice), the import settings are written to ovuser.ini and
// the result is reported.

#include <QString>
#include <QStringList>

class TCustomIniFile;
class TOVMainForm;
class TOV_Export;
class TGenericDataSet;
class TImportResultData;
class TPersonList;
class TProgramState;

namespace ovexchange {

// The text import of `lines` (a clipboard or a file): the dialog, the
// checks, the import with a progress bar. `source` names the text in the
// messages. True when guests or groups were imported.
bool ImportGuestText(TProgramState& state, TOVMainForm& main, const QStringList& lines, const QString& source);

// Runs a text import with a progress bar (shown when the import takes
// longer than a quarter of a second).
struct TTextImportRun;
void RunTextImportWithProgress(TPersonList* list, const TTextImportRun& run, TImportResultData* result);

// IMPORTGUESTLIST_CLIP, IMPORTGUESTLIST_FILE, IMPORTGUESTLIST_EVENT,
// EXPORTGUESTLIST_EVENT, EXPORTGUESTLIST_CLIP, EXPORTGUESTLIST_FILE.
void ImportGuestListClip(TProgramState& state, TOVMainForm& main);
bool ClipboardHasText();
void ImportGuestListFile(TProgramState& state, TOVMainForm& main);
void ImportGuestListEvent(TProgramState& state);
void ExportGuestListEvent(TProgramState& state);
void ExportGuestListClip(TProgramState& state);
void ExportGuestListFile(TProgramState& state);

// The report settings dialog's exports of the selected guest list with its
// current (not yet applied) values: tab separated to the clipboard, comma
// separated CSV to a file.
void ExportReportToClipboard(TProgramState& state, TGenericDataSet* reportValues);
void ExportReportToFile(TProgramState& state, TGenericDataSet* reportValues);

// The export script of the program (process_export.xml of the templates
// folder), read on first use.
TOV_Export* CSVExporter();
// Forgets it (tests, a language switch).
void ReleaseCSVExporter();

// Writes `lines` (each followed by CR LF) as UTF-8 with a byte-order mark
// in place of `file`; false with the reason in `error`.
bool WriteExportFile(const QString& file, const QStringList& lines, QString* error);

// Where the import settings are kept (ovuser.ini unless a test says).
void SetImportSettingsFile(TCustomIniFile* ini);

} // namespace ovexchange
