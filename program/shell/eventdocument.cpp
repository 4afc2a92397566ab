/*
 * Keeps one open event together with its file name, its lock and its auto-save timer, and moves
 * all four on together when an event is opened, created or saved elsewhere. Opening reads the file
 * into a separate dataset first, then asks the user, takes the lock and swaps the dataset in, so
 * every earlier stop leaves the open event in place. Callers learn whether a step went through
 * from its bool result, and askSaveChanges passes the result of a save on to new, open and close.
 * The loading flag is raised while datasets are read, swapped or destroyed, so listeners can
 * ignore what happens then. fileName_ must keep the old name until the old lock has been removed.
 */
#include "shell/eventdocument.h"

#include "event/eventdata.h"
#include "event/eventfile.h"
#include "event/personlist.h"
#include "event/role.h"
#include "foundation/dataset.h"
#include "foundation/inifile.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovmsgdlg.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "platform/atomicfile.h"
#include "platform/folders.h"
#include "platform/prompts.h"
#include "platform/xmlreader.h"
#include "rooms/guestgroup.h"
#include "shell/eventlock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kRecentSection = QStringLiteral("Recent Files");
const QString kDefaultAutoSaveFolder = QStringLiteral("Orvanel Auto-Save");

// A whole number, also with the unit the settings dialog writes after it
// ("15min").
int settingInt(TGenericDataSet* system, const QString& field, int def)
{
    // The default goes in as text, so a missing field takes the same path as a stored one. "15min"
    // stops after two digits and gives 15, and "-3" keeps its sign; "min", a lone "-" or a number
    // too large for int fails the conversion and gives def.
    QString text = system->GetField(field, QString::number(def)).trimmed();
    qsizetype digits = 0;
    while (digits < text.size() && (text[digits].isDigit() || (digits == 0 && text[0] == u'-')))
        ++digits;
    bool ok = false;
    const int value = text.left(digits).toInt(&ok);
    return ok ? value : def;
}

bool settingBool(TGenericDataSet* system, const QString& field)
{
    // Anything but "1" or "true" in any case counts as off, a missing field included.
    const QString v = system->GetField(field, QString()).trimmed();
    return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Stops the reader at the text's first element.
class TFirstElement : public ov::XmlHandler {
public:
    // Thrown to leave the parser early; it carries nothing, so the name has to be stored in
    // element before the throw.
    struct Found {};
    void startElement(const QString& name) override
    {
        element = name;
        throw Found{};
    }
    QString element;
};

// False for a file of another kind: no XML text, or one whose first element
// is not an event's. The event reader would take any XML text for an empty
// event. When the start of the file does not tell, the reader decides.
bool HoldsAnEvent(const QString& fileName)
{
    constexpr qint64 lookAhead = 1024 * 1024;
    QFile file(fileName);
    // A file that is too large, not regular or cannot be opened is let through, so that the real
    // read reports the actual reason instead of "not an event file". The check comes before the
    // open.
    if (!ov::IsRegularFileWithin(fileName, MaxEventFileSize) || !file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray start = file.read(lookAhead);
    // Tells whether the look-ahead took in the entire file; only then does a syntax error speak
    // for the whole text.
    const bool whole = file.atEnd();
    TFirstElement first;
    ov::XmlReader reader;
    try {
        reader.parse(start, first);
    } catch (const TFirstElement::Found&) {
        return first.element == QLatin1String("orvanel-event");
    }
    if (!reader.hasError() || reader.firstError().kind != ov::XmlErrorKind::Syntax)
        return true;
    // Not XML at all, unless the text only ended where the look-ahead did.
    return !whole && reader.firstError().line >= start.count('\n') + 1;
}

} // namespace

TEventDocument::TEventDocument(TGenericDataSet* system, TCustomIniFile* userSettings, QObject* parent)
    : QObject(parent), system_(system), userSettings_(userSettings),
      event_(std::make_unique<TEventDataset>(ProgramRoleConfig()))
{
    // The program starts with an event nobody has edited, so closing at once must not ask to save.
    event_->SetModified(false);
    // Each run is armed anew after the auto-save has finished, so the interval counts from there
    // and a changed setting is picked up at the next round.
    autoSaveTimer_.setSingleShot(true);
    connect(&autoSaveTimer_, &QTimer::timeout, this, [this] {
        DoAutoSave();
        RestartAutoSaveTimer();
    });
}

TEventDocument::~TEventDocument()
{
    // The event is destroyed here rather than with the members, so that whatever its teardown
    // reaches through this object still finds the name, the timer and a raised loading flag.
    loading_ = true;
    event_.reset();
}

bool TEventDocument::Modified() const { return event_ && event_->Modified(); }

void TEventDocument::SetELoadedEventFileName(const QString& name)
{
    // The member and the setting are written together; AutoLoadLastEvent reads the setting at
    // start-up. The lock is not touched, so callers move it themselves.
    fileName_ = name;
    system_->SetField(QStringLiteral("SYS_EVENTFILENAME"), name);
}

QString TEventDocument::EventFileName() const
{
    if (!fileName_.isEmpty())
        return fileName_;
    return LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("NEW_EVENT_FILENAME"),
                         QStringLiteral("NewEvent.ove"));
}

QString TEventDocument::EOVEBrowseDir() const
{
    // The remembered browse folder counts only while it still exists; after it come the data
    // folder and then the documents folder, both without that check.
    const QString browse = system_->GetField(QStringLiteral("OVE_BROWSEDIR"), QString());
    if (!browse.isEmpty() && QFileInfo(browse).isDir())
        return browse;
    const QString data = system_->GetField(QStringLiteral("OVE_DATADIR"), QString());
    return data.isEmpty() ? DocumentsDataPath(QString()) : data;
}

void TEventDocument::SetEOVEBrowseDir(const QString& folder)
{
    // A folder that does not exist is ignored and the one remembered before stays.
    if (QFileInfo(folder).isDir())
        system_->SetField(QStringLiteral("OVE_BROWSEDIR"), folder);
}

QString TEventDocument::templateName() const
{
    // The generic default name is turned into the one for the current language: with the code "de"
    // it becomes default_event_DE.ove. Other names are used as they are set.
    QString name = system_->GetField(QStringLiteral("SYS_NEWEVENTFILENAME"), QString()).trimmed();
    if (name.compare(QLatin1String("default_event.ove"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("default_event_") + CurrentLanguageCode().toUpper() + QStringLiteral(".ove");
    return name;
}

QString TEventDocument::TemplateFileName() const
{
    const QString name = templateName();
    // The name comes from the settings, so it is checked before being joined to the templates
    // folder. An empty result means "no template" to NewEvent and OpenFirstEvent.
    if (name.isEmpty() || !ov::IsSafeRelativeName(name))
        return {};
    const QString path = TemplatesFolderPath(name);
    return QFileInfo(path).isFile() ? path : QString();
}

void TEventDocument::showError(const QString& text)
{
    ShowMessageDialog(text, QCoreApplication::applicationName(), ov::MessageKind::Error, 0, 2, ov::mbOK);
}

// ---- Replacing the event ------------------------------------------------------------------

void TEventDocument::replaceEvent(std::unique_ptr<TEventDataset> event)
{
    // Sent first, while Event() still returns the old event, so that listeners can let go of it.
    // The new event must not be null, as it is used without a check below.
    emit aboutToReplace();
    loading_ = true;
    // The old event is kept aside and destroyed only after event_ holds the new one, so a call to
    // Event() during its destruction never meets a half-destroyed object.
    std::unique_ptr<TEventDataset> old = std::move(event_);
    event_ = std::move(event);
    old.reset();
    event_->GuestList()->UpdateGuestLinks();
    // Both flags are cleared after the guest links are updated, so that nothing done while setting
    // up counts as a user's change.
    event_->SetModified(false);
    event_->SetAutoSaveModified(false);
    loading_ = false;
    // Sent once loading_ is down again, so listeners treat the new event as live.
    // SetELoadedEventFileName runs after this when a file is opened, so they still see the old
    // file name here.
    emit replaced();
}

std::unique_ptr<TEventDataset> TEventDocument::readEventFile(const QString& file)
{
    // A file of another kind (a room, a text, a picture) is named as such:
    // read as an event it would come out as an empty event or as a reader's
    // line that does not say what is wrong.
    if (!HoldsAnEvent(file)) {
        ShowKeyedMessage(QStringLiteral("EVENT_NOT_AN_EVENT_FILE"), {file}, ov::MessageKind::Error, ov::mbOK, 2);
        return nullptr;
    }
    // The file's groups without colours of their own take the sequence's
    // from its start; the caller puts it back when the event is not taken.
    TOV_GuestGroup::RestartColorSequence();
    try {
        // Nothing the file's lists announce reaches the windows, which
        // still show the open event.
        loading_ = true;
        // The leading :: picks the free function; without it the member of the same name would be
        // meant.
        std::unique_ptr<TEventDataset> read = ::LoadEventFile(file);
        loading_ = false;
        return read;
    } catch (const EOvError& e) {
        loading_ = false;
        showError(e.message());
        return nullptr;
    }
}

bool TEventDocument::LoadEventFile(const QString& fileName, bool asTemplate)
{
    // Asks nothing about unsaved changes: the open event is dropped if the file can be read and
    // locked. Commands of the user go through OpenEventWithPrompt instead.
    return openEventFile(fileName, asTemplate, false);
}

bool TEventDocument::openEventFile(const QString& fileName, bool asTemplate, bool askFirst)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return false;
    // Names are compared as text with fileName_, so both have to be absolute paths.
    const QString file = QFileInfo(fileName).absoluteFilePath();
    // The file is read before anything is asked: a file that cannot be
    // opened leaves the open event and its windows as they were.
    const int colours = TOV_GuestGroup::ColorCounter();
    std::unique_ptr<TEventDataset> read = readEventFile(file);
    // Every exit that does not take the file goes through here, so the open event's next group
    // gets the colour it would have had without the attempt.
    auto notTaken = [colours] {
        TOV_GuestGroup::RestartColorSequence(colours);
        return false;
    };
    if (!read)
        return notTaken();
    if (askFirst) {
        // With no handler set, the editors count as released.
        if (OnReleaseEditors && !OnReleaseEditors())
            return notTaken();
        // Noted before the question, because a save made in answer to it changes the flag. If
        // a.ove is open and modified, and the user opens a.ove again and answers Yes, the copy
        // read above is older than the file, so the open event stays. After No the event is still
        // modified, so the copy is taken and the edits are dropped.
        const bool wasModified = Modified();
        if (!askSaveChanges())
            return notTaken();
        // Saved into the very file: what is open is what the file holds now,
        // not what was read from it before.
        if (wasModified && !Modified() && file == fileName_) {
            TOV_GuestGroup::RestartColorSequence(colours);
            return true;
        }
    }
    // Opening the loaded file again needs no question about its lock, and a template is only read,
    // so it takes none.
    if (!asTemplate && file != fileName_ && !ConfirmEventLock(file))
        return notTaken();
    if (!asTemplate) {
        // fileName_ still names the old file here, so this must come before the new name is set.
        // It is also the last point at which the open event is untouched: nothing after it stops
        // the opening.
        RemoveEventLock(fileName_);
        QString error;
        // An event whose lock cannot be written is opened all the same. lockHeld_ then stays
        // false, which keeps Save from reporting a lost lock that never existed.
        lockHeld_ = WriteEventLock(file, &error);
        if (!lockHeld_)
            showError(error);
    }
    // Copied out now, because read is empty once it has been handed over.
    const QStringList warnings = read->LoadWarnings();
    replaceEvent(std::move(read));
    SetELoadedEventFileName(file);
    emit captionChanged();
    if (!warnings.isEmpty())
        ShowMessageDialog(warnings.join(QLatin1Char('\n')), QCoreApplication::applicationName(),
                          ov::MessageKind::Warning, 0, 2, ov::mbOK);
    RestartAutoSaveTimer();
    return true;
}

void TEventDocument::OpenFirstEvent(const QString& commandLineFile)
{
    // Loading the template below overwrites this setting, so the last event's name is kept aside
    // and put back for AutoLoadLastEvent.
    const QString remembered = system_->GetField(QStringLiteral("SYS_EVENTFILENAME"), QString());
    // A command-line file that is not opened (its lock not taken over, or
    // unreadable) leaves the start as without one: the new-event template.
    const bool opened = !commandLineFile.isEmpty() && QFileInfo(commandLineFile).isFile() &&
        OpenEventWithPrompt(commandLineFile);
    if (const QString tmpl = TemplateFileName(); !opened && !tmpl.isEmpty()) {
        if (LoadEventFile(tmpl, true)) {
            event_->SetModified(false);
            // The template was loaded like a file and left its own path here. Cleared, the event
            // counts as new and Save asks for a name instead of writing over the template.
            fileName_.clear();
            system_->SetField(QStringLiteral("SYS_EVENTFILENAME"), remembered);
        }
    }
    emit captionChanged();
}

bool TEventDocument::askSaveChanges()
{
    // True means the caller may go on: nothing to save, saved successfully, or No. Cancel, and a
    // Yes whose save fails or is cancelled, give false.
    if (!Modified())
        return true;
    const int answer = ShowKeyedMessage(QStringLiteral("SAVE_CHANGES"), {}, ov::MessageKind::Confirmation,
                                        ov::mbYes | ov::mbNo | ov::mbCancel, 0);
    if (answer == ov::mrYes)
        return Save();
    return answer == ov::mrNo;
}

bool TEventDocument::NewEvent()
{
    if (OnReleaseEditors && !OnReleaseEditors())
        return false;
    if (!askSaveChanges())
        return false;
    // The new event's groups take the colour sequence from its start.
    TOV_GuestGroup::RestartColorSequence();
    // Built empty first, so there is an event to use when no template is set.
    auto fresh = std::make_unique<TEventDataset>(ProgramRoleConfig());
    const QString tmpl = TemplateFileName();
    if (!tmpl.isEmpty()) {
        try {
            loading_ = true;
            fresh = ::LoadEventFile(tmpl);
            loading_ = false;
        } catch (const EOvError& e) {
            loading_ = false;
            showError(e.message());
            // A template that failed part way may have used up colours, so the sequence starts
            // over for the empty event as well.
            TOV_GuestGroup::RestartColorSequence();
            fresh = std::make_unique<TEventDataset>(ProgramRoleConfig());
        }
    }
    // The lock goes only after both questions have been passed; a cancelled command keeps it.
    RemoveEventLock(fileName_);
    lockHeld_ = false;
    replaceEvent(std::move(fresh));
    SetELoadedEventFileName(QString());
    emit captionChanged();
    RestartAutoSaveTimer();
    return true;
}

bool TEventDocument::LoadEventWithDialog()
{
    // Asked before the dialog appears. openEventFile asks again after the file has been read, so
    // the handler has to cope with a second call when nothing is left to release.
    if (OnReleaseEditors && !OnReleaseEditors())
        return false;
    ov::FileChooserRequest request;
    request.mode = ov::FileChooserRequest::Mode::Open;
    request.folder = EOVEBrowseDir();
    request.filter = LocalizedText(QStringLiteral("FILE_FILTERS"), QStringLiteral("EVENT_FILES"),
                                   QStringLiteral("Orvanel Event (*.ove)")) +
        QStringLiteral(";;*.ove");
    request.defaultSuffix = QStringLiteral("ove");
    const auto files = ov::Prompts().chooseFiles(request);
    if (!files || files->isEmpty())
        return false;
    const QString file = files->first();
    // Kept even if the file then fails to open, so the next dialog starts in the same folder.
    SetEOVEBrowseDir(QFileInfo(file).absolutePath());
    return OpenEventWithPrompt(file);
}

bool TEventDocument::OpenEventWithPrompt(const QString& fileName)
{
    if (!openEventFile(fileName, false, true))
        return false;
    // Uses the stored name rather than the argument, so the list gets the absolute path.
    AddToRecentFiles(fileName_);
    return true;
}

// ---- Saving -------------------------------------------------------------------------------

bool TEventDocument::saveEventData(const QString& fileName)
{
    if (!event_)
        return false;
    // Something standing under the backup's name does not keep the event
    // from being saved; the user is told that no backup was kept.
    QString backupError;
    try {
        SaveEventFile(event_.get(), fileName, &backupError);
    } catch (const EOvError& e) {
        showSaveError(fileName, e.message());
        return false;
    }
    if (!backupError.isEmpty())
        ShowKeyedMessage(QStringLiteral("EVENT_BACKUP_NOT_KEPT"), {fileName, backupError}, ov::MessageKind::Warning,
                         ov::mbOK, 2);
    // The file now holds the latest state, so DoAutoSave has nothing to write until the next
    // change.
    event_->SetAutoSaveModified(false);
    return true;
}

void TEventDocument::showSaveError(const QString& fileName, const QString& reason)
{
    // The reason comes from the system; the lead-in says what happened.
    ShowKeyedMessage(QStringLiteral("EVENT_SAVE_ERROR"), {fileName, reason}, ov::MessageKind::Error, ov::mbOK, 2);
}

bool TEventDocument::lockStillOurs(TEventLockInfo& holder) const
{
    // Cleared first, because Save takes an empty user and machine to mean that the lock is gone
    // rather than taken.
    holder = {};
    // A lock that could not be written is nobody's to lose.
    return !lockHeld_ || EventLockIsOurs(fileName_, holder);
}

bool TEventDocument::Save()
{
    // A new event, or one whose file has been deleted or moved meanwhile, goes to Save As.
    if (!fileName_.isEmpty() && QFileInfo(fileName_).isFile()) {
        // Another program may have taken the event over meanwhile: saving
        // here would overwrite what it saved. The user may save elsewhere.
        TEventLockInfo holder;
        if (!lockStillOurs(holder)) {
            const bool gone = holder.user.isEmpty() && holder.machine.isEmpty();
            const QString name = QFileInfo(fileName_).fileName();
            const int answer = gone
                ? ShowKeyedMessage(QStringLiteral("EVENT_LOCK_GONE"), {name}, ov::MessageKind::Warning,
                                   ov::mbYes | ov::mbNo, 0)
                : ShowKeyedMessage(QStringLiteral("EVENT_LOCK_TAKEN"), {name, holder.user, holder.machine, holder.time},
                                   ov::MessageKind::Warning, ov::mbYes | ov::mbNo, 0);
            // No gives false, so a new, open or close that was waiting for this save is cancelled
            // too.
            return answer == ov::mrYes && SaveAs();
        }
        if (!saveEventData(fileName_))
            return false;
        emit captionChanged();
        return true;
    }
    return SaveAs();
}

bool TEventDocument::SaveAs()
{
    ov::FileChooserRequest request;
    request.mode = ov::FileChooserRequest::Mode::Save;
    // Save As starts in the data folder, while the open dialog has a browse folder of its own.
    request.folder = system_->GetField(QStringLiteral("OVE_DATADIR"), QString());
    if (request.folder.isEmpty())
        request.folder = DocumentsDataPath(QString());
    request.fileName = EventFileName();
    request.filter = LocalizedText(QStringLiteral("FILE_FILTERS"), QStringLiteral("EVENT_FILES"),
                                   QStringLiteral("Orvanel Event (*.ove)")) +
        QStringLiteral(";;*.ove");
    request.defaultSuffix = QStringLiteral("ove");
    const auto files = ov::Prompts().chooseFiles(request);
    if (!files || files->isEmpty())
        return false;
    return SaveAsFile(files->first());
}

bool TEventDocument::SaveAsFile(const QString& fileName)
{
    const QString file = QFileInfo(fileName).absoluteFilePath();
    // Another program may have the target open, also the loaded file when
    // this program's lock on it is gone.
    TEventLockInfo holder;
    // Another file always has its lock checked. The loaded file is checked only when our lock on
    // it is lost, so an ordinary save over it asks nothing.
    if ((file != fileName_ || !lockStillOurs(holder)) && !ConfirmEventLock(file))
        return false;
    // Stored before the save is tried, so after a failure the next Save As dialog opens in the
    // folder just chosen.
    system_->SetField(QStringLiteral("OVE_DATADIR"), QFileInfo(file).absolutePath());
    if (!saveEventData(file))
        return false;
    // The old file's lock is given up only once the new file is written; a failed save leaves name
    // and lock as they were. This has to run before fileName_ changes.
    if (file != fileName_)
        RemoveEventLock(fileName_);
    SetELoadedEventFileName(file);
    AddToRecentFiles(file);
    QString error;
    lockHeld_ = WriteEventLock(file, &error);
    if (!lockHeld_)
        showError(error);
    emit captionChanged();
    return true;
}

bool TEventDocument::CloseQuery()
{
    if (!Modified())
        return true;
    return askSaveChanges();
}

void TEventDocument::Close()
{
    // Stopped so that no auto-save starts once the event's lock has been given up.
    autoSaveTimer_.stop();
    RemoveEventLock(fileName_);
}

// ---- Recent files -------------------------------------------------------------------------

QStringList TEventDocument::RecentFiles() const
{
    QStringList files;
    // With the default of 4 the entries Recent0 to Recent3 are read. A count of zero or less, or
    // no settings file, gives an empty list.
    const int n = settingInt(system_, QStringLiteral("MAX_RECENT_FILES_COUNT"), 4);
    for (int i = 0; i < n && userSettings_; ++i)
        files << userSettings_->ReadString(kRecentSection, QStringLiteral("Recent%1").arg(i), QString());
    return files;
}

void TEventDocument::AddToRecentFiles(const QString& fileName)
{
    if (fileName.isEmpty() || !userSettings_)
        return;
    const int n = settingInt(system_, QStringLiteral("MAX_RECENT_FILES_COUNT"), 4);
    if (n <= 0)
        return;
    QStringList files;
    for (int i = 0; i <= n; ++i)
        files << userSettings_->ReadString(kRecentSection, QStringLiteral("Recent%1").arg(i), QString());
    // A file already listed moves to the front instead of appearing twice; case is ignored. With a
    // count of 4 and A, B, C, D, E read, adding C gives C, A, B, D, E, and the first four are
    // written back.
    int found = -1;
    for (int i = 0; i < files.size(); ++i)
        if (files[i].compare(fileName, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    if (found >= 0)
        files.removeAt(found);
    files.prepend(fileName);
    for (int i = 0; i < n; ++i)
        userSettings_->WriteString(kRecentSection, QStringLiteral("Recent%1").arg(i), files.value(i));
    userSettings_->UpdateFile();
}

bool TEventDocument::OpenRecentFile(const QString& fileName)
{
    const bool loaded = openEventFile(fileName, false, true);
    // The file moves to the front even when it was not opened; then the name goes in as it was
    // passed.
    AddToRecentFiles(loaded ? fileName_ : fileName);
    return loaded;
}

// ---- Auto-save ----------------------------------------------------------------------------

void TEventDocument::RestartAutoSaveTimer()
{
    // Stopped first, so that turning auto-save off or setting an unusable interval also ends a run
    // already under way.
    autoSaveTimer_.stop();
    if (!settingBool(system_, QStringLiteral("SYS_AUTOSAVE")))
        return;
    const int minutes = settingInt(system_, QStringLiteral("SYS_AUTOSAVEINTERVAL"), 0);
    // Accepts 1 to 1440 minutes. The upper limit also keeps the product below within int: 1440
    // minutes are 86,400,000 milliseconds.
    if (minutes <= 0 || minutes > 24 * 60)
        return;
    autoSaveTimer_.start(minutes * 60000);
}

QString TEventDocument::AutoSaveFolder() const
{
    // The fixed folder is used only while it exists. Otherwise the copies go into a sub-folder
    // beside the event's file: /events/party.ove gets /events/Orvanel Auto-Save under the default
    // label. A new event uses the data folder, then the documents folder.
    if (system_->GetField(QStringLiteral("SYS_AUTOSAVELOCATION"), QStringLiteral("DEFAULT"))
            .compare(QLatin1String("STATIC"), Qt::CaseInsensitive) == 0) {
        const QString path = system_->GetField(QStringLiteral("SYS_AUTOSAVEPATH"), QString());
        if (!path.isEmpty() && QFileInfo(path).isDir())
            return path;
    }
    const QString name = AutoSaveFolderName(
        LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("AUTOSAVE_FILEMASK"), kDefaultAutoSaveFolder));
    QString base = fileName_.isEmpty() ? system_->GetField(QStringLiteral("OVE_DATADIR"), QString())
                                       : QFileInfo(fileName_).absolutePath();
    if (base.isEmpty())
        base = DocumentsDataPath(QString());
    return ov::JoinPath(base, name);
}

QString TEventDocument::AutoSaveFolderName(const QString& label)
{
    // The label comes from a language file and becomes part of a path. A separator, "." or ".."
    // would lead out of the base folder or name the folder itself, so such labels give way to the
    // default.
    const QString name = label.trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return kDefaultAutoSaveFolder;
    return name;
}

QString TEventDocument::NextAutoSaveFileName() const
{
    const QString folder = AutoSaveFolder();
    const QString base = QFileInfo(EventFileName()).completeBaseName();
    const QString prefix = base + QLatin1Char('-');
    int latestNumber = 0;
    QDateTime latest;
    bool any = false;
    // The copies form a ring, and the next number follows the copy written last, not the highest
    // one. With three copies allowed and party-2.ove the newest, the next is party-3.ove; after
    // that 4 exceeds the limit and party-1.ove is overwritten.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        // Matched literally: a base name may hold characters a pattern reads.
        if (!name.startsWith(prefix) || !name.endsWith(QLatin1String(".ove")))
            continue;
        // Cuts out what stands between the prefix and the 4 characters of ".ove": party-12.ove has
        // 12 characters, less 6 and 4, which leaves the two of "12".
        const QString middle = name.mid(prefix.size(), name.size() - prefix.size() - 4);
        bool ok = false;
        const int number = middle.toInt(&ok);
        if (!any || entry.lastModified() > latest) {
            any = true;
            latest = entry.lastModified();
            // If the newest match has no number, such as party-old.ove, counting starts again at
            // 1.
            latestNumber = ok ? number : 0;
        }
    }
    int next = any ? latestNumber + 1 : 1;
    // A limit of 1, the default, or less means that one copy is overwritten each time. A negative
    // number read from a file name also falls back to 1.
    if (next > settingInt(system_, QStringLiteral("SYS_AUTOSAVECOPIES"), 1) || next < 1)
        next = 1;
    return ov::JoinPath(folder, QStringLiteral("%1-%2.ove").arg(base).arg(next));
}

bool TEventDocument::DoAutoSave()
{
    // Both flags are needed: the event differs from its file, and it has changed since the last
    // save or auto-save. Having nothing to write counts as success.
    if (!event_ || !event_->Modified() || !event_->AutoSaveModified())
        return true;
    const QString file = NextAutoSaveFileName();
    if (file.isEmpty())
        return true;
    QString error;
    bool written = ov::EnsureFolder(QFileInfo(file).absolutePath());
    if (written) {
        // A copy is as private as its event.
        ov::AtomicFileWriter writer(file);
        // A new event has no file yet to take the permissions from.
        if (!fileName_.isEmpty())
            writer.setModeFrom(fileName_);
        // The steps stop at the first failure, and commit comes last, so a failed write does not
        // replace the earlier copy of that name.
        written = writer.open() && writer.write(EventFileText(event_.get())) && writer.commit();
        error = writer.errorString();
    }
    if (!written)
        showSaveError(file, error);
    event_->SetAutoSaveModified(false);
    return true;
}

void TEventDocument::AutoLoadLastEvent()
{
    if (settingBool(system_, QStringLiteral("SYS_AUTOLOADEVENT"))) {
        // OpenFirstEvent puts the remembered name back after loading a template, so this has to
        // run after it.
        const QString last = system_->GetField(QStringLiteral("SYS_EVENTFILENAME"), QString()).trimmed();
        if (!last.isEmpty())
            OpenEventWithPrompt(last);
    }
    // Brings the setting back in line with what is really open: empty when the last event was not
    // loaded, so the name no longer points to it.
    system_->SetField(QStringLiteral("SYS_EVENTFILENAME"), fileName_);
}

bool TEventDocument::IsEventFile(const QString& fileName)
{
    // Only a regular file is looked into: opening a pipe would wait.
    if (!QFileInfo(fileName).isFile())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The space after the name keeps a longer element name, such as orvanel-events, from matching.
    // The tag has to lie wholly within these bytes, so a file with a long comment before it is not
    // recognised.
    return file.read(255).contains("<orvanel-event ");
}

bool TEventDocument::DropFiles(const QStringList& files)
{
    // The cheap tests on count and ending come first, so the file is opened only when they pass.
    // Two files dropped together are ignored, even if both are events.
    if (files.size() != 1 || !files[0].endsWith(QLatin1String(".ove"), Qt::CaseInsensitive) || !IsEventFile(files[0]))
        return false;
    return OpenEventWithPrompt(files[0]);
}
