/*
 * Connects the guest-list commands of the main window to the dialogs, the text and XML exchange
 * code and the export script. A text import runs from the clipboard or a file through decoding to
 * ImportGuestText, where the dialog, the parser and the checks must pass before the guest list is
 * touched. The XML commands choose a file and a field map first, then hand both to a reader or
 * writer object. The scripted exports share one exporter, loaded on first use, that turns a
 * settings data set into lines for the clipboard or a file. That exporter and the ini file set by
 * SetImportSettingsFile outlive a single call.
 */
#include "exchange/exchangecommands.h"

#include "controls/mainform.h"
#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/importdata.h"
#include "event/personlist.h"
#include "exchange/eventxml.h"
#include "exchange/exchangedialogs.h"
#include "exchange/exportscript.h"
#include "exchange/textimport.h"
#include "foundation/dataset.h"
#include "foundation/inifile.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "foundation/settingsfiles.h"
#include "guestui/quickentry.h"
#include "platform/atomicfile.h"
#include "platform/prompts.h"
#include "rooms/eventservices.h"
#include "rooms/guestnotifier.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QProgressDialog>

#include <algorithm>

namespace ovexchange {

namespace {

// Borrowed, not owned: nothing here deletes it, so whoever sets it keeps it alive until it is
// replaced or set back to null.
TCustomIniFile* g_importSettingsFile = nullptr;

TCustomIniFile* ImportSettingsFile()
{
    return g_importSettingsFile ? g_importSettingsFile : static_cast<TCustomIniFile*>(UserSettingsFile());
}

// Hands out the slot itself by reference, so that CSVExporter can fill it and ReleaseCSVExporter
// can empty it.
std::unique_ptr<TOV_Export>& ExporterSlot()
{
    static std::unique_ptr<TOV_Export> exporter;
    return exporter;
}

QString Filter(const char* key, const char* def, const char* pattern)
{
    return LocalizedText(QStringLiteral("FILE_FILTERS"), QLatin1String(key), QString::fromUtf8(def)) +
        QStringLiteral(";;") + QLatin1String(pattern);
}

// An error box with a text already made.
void ShowError(const QString& text)
{
    ov::MessageRequest r;
    r.kind = ov::MessageKind::Error;
    r.caption = LocalizedText(QStringLiteral("PROMPT_CAPTIONS"), QStringLiteral("IMPORT_REFUSED"),
                              QStringLiteral("Import"));
    r.text = text;
    r.buttons = ov::mbOK;
    r.defaultButton = 2;
    ov::Prompts().message(r);
}

// The format doubles as lookup key and fallback text. The message is put together only while
// logging is on.
void Log(const QString& format, std::initializer_list<ov::FormatArg> args)
{
    if (LogEnabled())
        LogText(LocalizedTextFmt(QStringLiteral("LOG_MESSAGES"), format, format, args));
}

// Asks for one file and remembers its folder under folderKey in the system data, so the next
// chooser with the same key opens there. An empty key, or a state without system data, neither
// reads nor stores a folder. Cancelling returns nullopt and leaves the remembered folder alone.
std::optional<QString> ChooseFile(ov::FileChooserRequest::Mode mode, const QString& filter, const QString& suffix,
                                  const QString& folderKey, TProgramState& state)
{
    ov::FileChooserRequest request;
    request.mode = mode;
    request.filter = filter;
    request.defaultSuffix = suffix;
    TGenericDataSet* sys = state.SystemData();
    if (!folderKey.isEmpty() && sys)
        request.folder = sys->GetField(folderKey, DocumentsDataPath(QString()));
    const auto files = ov::Prompts().chooseFiles(request);
    if (!files || files->isEmpty())
        return std::nullopt;
    // Stored only after a choice was made, and as an absolute path, so it does not depend on the
    // working directory later.
    if (!folderKey.isEmpty() && sys)
        sys->SetField(folderKey, QFileInfo(files->first()).absolutePath());
    return files->first();
}

// The guest lists follow the import on the event's notices.
void AnnounceGuestListChange(TEventDataset* event)
{
    AnnounceGuestListChanged(event);
    UpdateEventScores(event);
}

QStringList RunExport(TProgramState& state, TGenericDataSet* settings)
{
    // The settings may be null: ExecuteExport then runs the script on an empty copy. If the script
    // could not be read, the result is an empty list.
    TOV_Export* exporter = CSVExporter();
    return exporter ? exporter->ExecuteExport(settings, state.EventData()) : QStringList();
}

// The ranges of the imported fields whose numbers the quick entry limits:
// an import stores no number there that typing could not.
QList<TFieldRange> GuestFieldRanges(const QStringList& columns)
{
    TOVGridColumns editors;
    editors.CreateFromTemplate(QStringLiteral("GUESTGRID"));
    QList<TFieldRange> ranges;
    for (const QString& column : columns) {
        const QString field = column.trimmed();
        if (field.isEmpty())
            continue;
        // The count before the lookup is what reveals an unknown field, because FindColumnByName
        // returns a column in either case. It has to be taken anew for each field, since earlier
        // lookups may have added columns.
        const int named = editors.Count();
        const TOVGridColumn* editor = editors.FindColumnByName(field);
        // A field the template does not name gets a column of its own.
        if (editors.Count() != named)
            continue;
        // A maximum that is not above the minimum means no limit: 0 and 0 adds no range, 0 and 120
        // does.
        if (editor->ftype == gcNumeric && editor->fMaxValue > editor->fMinValue)
            ranges << TFieldRange{field, editor->fMinValue, editor->fMaxValue, editor->fDecimals};
    }
    return ranges;
}

bool IsBlank(const QStringList& lines)
{
    for (const QString& l : lines)
        if (!l.trimmed().isEmpty())
            return false;
    return true;
}

void SaveLinesWithDialog(TProgramState& state, const QStringList& lines)
{
    // An export that yields nothing but empty lines opens no file chooser and writes no file. The
    // script's output can hold such lines, because a line break starts a new, still empty one.
    if (IsBlank(lines))
        return;
    const auto file = ChooseFile(ov::FileChooserRequest::Mode::Save,
                                 Filter("TEXT_EXPORT_FILES", "Text File (csv) (*.csv *.txt)", "*.csv *.txt"),
                                 QStringLiteral("csv"), QString(), state);
    if (!file)
        return;
    QString error;
    if (!WriteExportFile(*file, lines, &error))
        ShowError(error);
}

} // namespace

// Passing null brings back the user settings file.
void SetImportSettingsFile(TCustomIniFile* ini) { g_importSettingsFile = ini; }

TOV_Export* CSVExporter()
{
    std::unique_ptr<TOV_Export>& slot = ExporterSlot();
    // A script that failed to load still fills the slot, as an exporter without commands. It is
    // not read again until ReleaseCSVExporter empties the slot.
    if (!slot)
        slot = std::make_unique<TOV_Export>(TemplatesFolderPath(QStringLiteral("process_export.xml")));
    return slot.get();
}

// Pointers obtained from CSVExporter are dangling after this, so callers fetch the exporter anew
// for each run.
void ReleaseCSVExporter() { ExporterSlot().reset(); }

bool WriteExportFile(const QString& file, const QStringList& lines, QString* error)
{
    ov::AtomicFileWriter w(file);
    // The three leading bytes are the UTF-8 byte-order mark, by which spreadsheet programs
    // recognise the encoding of names with accents or umlauts.
    const QByteArray bytes = "\xEF\xBB\xBF" + ExportLinesText(lines).toUtf8();
    // The chain stops at the first failure, so commit is not reached after a failed open or write.
    // The reason is then taken from the writer, which must still exist at that point.
    if (w.open() && w.write(bytes) && w.commit())
        return true;
    if (error)
        *error = LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("FILE_WRITE_ERROR"),
                                  QStringLiteral("The file %s cannot be written: %s"), {file, w.errorString()});
    return false;
}

// ---- Text import -------------------------------------------------------------------------------------

void RunTextImportWithProgress(TPersonList* list, const TTextImportRun& run, TImportResultData* result)
{
    // The maximum is at least 1 because Qt shows a range of 0 to 0 as a busy indicator without an
    // end.
    QProgressDialog progress(LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("IMPORT_PROGRESS"),
                                           QStringLiteral("Importing guests...")),
                             QString(), 0, std::max(1, static_cast<int>(run.records.size())),
                             QApplication::activeWindow());
    progress.setWindowModality(Qt::WindowModal);
    // Without a cancel button the user cannot stop an import halfway, which would leave part of
    // the guests imported. The callback below therefore has no reason to return anything but true.
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(250);
    RunTextImport(list, run, result, [&progress](int done, int) {
        progress.setValue(done);
        return true;
    });
    progress.reset();
}

// Steps run from harmless to binding: refuse blank text, let the user confirm the settings, parse,
// check, and only then change the guest list. An empty source stands for the clipboard and selects
// the wording of the messages. The return value is false for a refusal or a cancel, and also for
// an import that inserted and updated nobody.
bool ImportGuestText(TProgramState& state, TOVMainForm& main, const QStringList& lines, const QString& source)
{
    TEventDataset* event = state.EventData();
    TGenericDataSet* settings = state.ImportData();
    if (!event || !settings)
        return false;
    // all_of is true for an empty list, so a text without lines is refused just like one holding
    // only spaces.
    if (std::all_of(lines.cbegin(), lines.cend(), [](const QString& l) { return l.trimmed().isEmpty(); })) {
        ShowError(source.isEmpty()
                      ? LocalizedText(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("IMPORT_CLIPBOARD_EMPTY"),
                                      QStringLiteral("The clipboard holds no text; nothing was imported."))
                      : LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("IMPORT_FILE_EMPTY"),
                                         QStringLiteral("The file %s is empty; nothing was imported."), {source}));
        return false;
    }
    // Confirming writes the user's choices into settings, so the separator, quote and mapping must
    // be read after this call. The lambda may hold main by reference because the dialog is gone
    // when the call returns.
    if (!ShowImportDialog(state, lines, settings, [&main] { main.ClearContextRoomView(); }))
        return false;
    const bool groups = settings->GetFieldAsBoolean(QStringLiteral("IMP_GROUPIMPORT"), false);
    // Guest and group imports keep separate settings, told apart by the prefix: the separator
    // comes from IMP_FIELDSEP for guests and from IMP_GROUPFIELDSEP for groups.
    const QString p = groups ? QStringLiteral("IMP_GROUP") : QStringLiteral("IMP_");
    const QChar sep = SeparatorOf(settings->GetField(p + QStringLiteral("FIELDSEP")));
    const QChar quote = QuoteOf(settings->GetField(p + QStringLiteral("QUOTECHAR")));
    QString error;
    QList<int> firstLines;
    // Uses the same parser as the dialog's preview, so the import splits the text the way the user
    // saw it. A parse error stays in error and makes the checks below skip themselves; the first
    // problem found is the one reported.
    const QList<QStringList> records = ParseRecords(lines, sep, quote, &error, &firstLines);
    const TTextImportRun run = TextImportRunFromSettings(settings, records);
    if (error.isEmpty())
        error = CheckRecords(records, run.columns, run.skipFirst, &firstLines);
    // The ranges come from the guest grid's columns, so a group import is not measured against
    // them.
    if (error.isEmpty() && !run.groups)
        error = CheckFieldRanges(records, run.columns, run.skipFirst, &firstLines, GuestFieldRanges(run.columns));
    if (error.isEmpty())
        error = CheckPlannedGuests(run);
    // The last point at which the import can be refused without a trace; the call to
    // RunTextImportWithProgress changes the list.
    if (!error.isEmpty()) {
        ShowError(source.isEmpty() ? error : source + QStringLiteral(":\n") + error);
        return false;
    }
    Log(QStringLiteral("IMPORT_STARTED %d"), {static_cast<int>(records.size())});

    TImportResultData result;
    RunTextImportWithProgress(event->GuestList(), run, &result);
    Log(QStringLiteral("IMPORT_FINISHED"), {});
    AnnounceGuestListChange(event);
    // Saved only once the import has run, so a refused text does not alter the stored defaults of
    // the next session.
    if (TCustomIniFile* ini = ImportSettingsFile())
        SaveImportSettings(settings, ini);
    result.ShowWarnings();
    return result.EInsertCount() + result.EUpdateCount() > 0;
}

bool ClipboardHasText()
{
    // Qt may report text that is empty, so the content is looked at as well as the format.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText() && !data->text().isEmpty();
}

void ImportGuestListClip(TProgramState& state, TOVMainForm& main)
{
    const TImportText text = ClipboardImportText(QGuiApplication::clipboard()->text());
    if (!text.ok()) {
        ShowError(text.error);
        return;
    }
    // The empty source makes the messages speak of the clipboard instead of a file.
    ImportGuestText(state, main, text.lines, QString());
}

void ImportGuestListFile(TProgramState& state, TOVMainForm& main)
{
    const auto file = ChooseFile(ov::FileChooserRequest::Mode::Open,
                                 Filter("TEXT_IMPORT_FILES", "Text File (csv) (*.csv *.txt)", "*.csv *.txt"),
                                 QStringLiteral("csv"), QStringLiteral("CSV_DATADIR"), state);
    if (!file)
        return;
    QFile f(*file);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowError(LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("FILE_READ_ERROR"),
                                   QStringLiteral("The file %s cannot be read."), {*file}));
        return;
    }
    // Reads one byte more than the limit: a file of exactly MaxImportBytes and a larger one then
    // differ in length, while a huge file is never loaded whole.
    const TImportText text = DecodeImportText(f.read(MaxImportBytes + 1), QFileInfo(*file).fileName());
    if (!text.ok()) {
        ShowError(text.error);
        return;
    }
    ImportGuestText(state, main, text.lines, QFileInfo(*file).fileName());
}

// ---- Exchange file -----------------------------------------------------------------------------------

// The exchange file to read or write, from the data folder the user chose
// last; the map of the configuration into `map`.
static std::optional<QString> ChooseExchangeFile(TProgramState& state, bool save, TXMLExchangeMap& map)
{
    // Reading and writing share the folder key OVA_DATADIR, so a file exported to a folder is
    // offered from there on the next import. The map is loaded only after a file was chosen, and
    // callers must not build a reader or writer before that.
    const auto file = save ? ChooseFile(ov::FileChooserRequest::Mode::Save,
                                        Filter("EVENT_EXPORT_FILES", "EVENT-Austauschdatei (*.xml)", "*.xml"),
                                        QStringLiteral("xml"), QStringLiteral("OVA_DATADIR"), state)
                           : ChooseFile(ov::FileChooserRequest::Mode::Open,
                                        Filter("EVENT_IMPORT_FILES", "EVENT-Austauschdatei (*.xml)", "*.xml"),
                                        QStringLiteral("xml"), QStringLiteral("OVA_DATADIR"), state);
    if (file)
        map.Load(ConfigFilePath(QStringLiteral("xmlimport.map")));
    return file;
}

void ImportGuestListEvent(TProgramState& state)
{
    TEventDataset* event = state.EventData();
    TXMLExchangeMap map;
    // Without an open event no chooser appears, and the missing file ends the command.
    const auto file = event ? ChooseExchangeFile(state, false, map) : std::nullopt;
    if (!file)
        return;
    TOV_XMLImport reader(map);
    if (!reader.ImportEventXML(*file, event)) {
        // A failed import may carry no error text; the command then ends silently, with the event
        // neither marked nor announced as changed.
        if (!reader.error().isEmpty())
            ShowError(reader.error());
        return;
    }
    // The event is marked and the lists are told before the result message, so the display is
    // already current while the user reads the counts.
    MarkEventModified(state.EventData());
    AnnounceGuestListChange(event);
    ShowInfoMessage(QStringLiteral("OV_EVENT_EXCHANGE_RESULT"), {reader.added, reader.updated, reader.removed});
}

void ExportGuestListEvent(TProgramState& state)
{
    TEventDataset* event = state.EventData();
    TXMLExchangeMap map;
    const auto file = event ? ChooseExchangeFile(state, true, map) : std::nullopt;
    if (!file)
        return;
    TOV_XMLExport writer(map, event, QDateTime::currentDateTime());
    if (!writer.ExportEventXML(*file)) {
        ShowError(writer.error());
        return;
    }
    // What the file holds, and who is not in it and why.
    if (writer.LeftOut() > 0)
        ShowWarningMessage(QStringLiteral("OV_EVENT_EXPORT_LEFT_OUT"), {writer.Count(), writer.LeftOut()});
    else
        ShowInfoMessage(QStringLiteral("OV_EVENT_EXPORT_RESULT"), {writer.Count()});
}

// ---- Scripted export ---------------------------------------------------------------------------------

void ExportGuestListClip(TProgramState& state)
{
    if (!ShowExportDialog(state))
        return;
    // The dialog has written its values into the state's export data by now, and the script runs
    // on those.
    QGuiApplication::clipboard()->setText(ExportLinesText(RunExport(state, state.ExportData())));
}

void ExportGuestListFile(TProgramState& state)
{
    if (!ShowExportDialog(state))
        return;
    SaveLinesWithDialog(state, RunExport(state, state.ExportData()));
}

void ExportReportToClipboard(TProgramState& state, TGenericDataSet* reportValues)
{
    TGenericDataSet settings;
    if (reportValues)
        settings.Assign(reportValues);
    // Set after Assign so that the tab overrides whatever separator the report values carry.
    // Working on a local copy keeps these overrides out of the dialog's own values.
    settings.SetField(QStringLiteral("EXP_FIELDSEP"), QStringLiteral("\t"));
    // With an empty quote setting WriteGuestList falls back to the double quote, so a value
    // containing a tab still stays in one cell.
    settings.SetField(QStringLiteral("EXP_FIELDQUOTE"), QString());
    QGuiApplication::clipboard()->setText(ExportLinesText(RunExport(state, &settings)));
}

void ExportReportToFile(TProgramState& state, TGenericDataSet* reportValues)
{
    TGenericDataSet settings;
    if (reportValues)
        settings.Assign(reportValues);
    // These two replace the separator and quote from the report values, so the file is comma
    // separated whatever the user set elsewhere.
    settings.SetField(QStringLiteral("EXP_FIELDSEP"), QStringLiteral(","));
    settings.SetField(QStringLiteral("EXP_FIELDQUOTE"), QStringLiteral("\""));
    SaveLinesWithDialog(state, RunExport(state, &settings));
}

} // namespace ovexchange
