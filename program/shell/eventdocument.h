#pragma once
// The open event document: creating, opening, saving, auto-saving, locking
// and closing event files. The main window owns one; windows learn of a
// replaced event through the signals, never by holding the old event.
//
// Rules that keep work from being lost:
// - a save that fails keeps the event modified and the old file intact;
// - answering "Yes, save" before new, open or close and then cancelling or
//   failing the save cancels the step;
// - a file to open is read before anything is asked: one that cannot be
//   opened leaves the open event as it was, unasked, and no lock behind;
//   an open event keeps its lock until the new file has been read;
// - saving over the loaded file first checks that its lock is still this
//   program's: when another program took the event over (or its lock is
//   gone), the user is told and may save under another name instead.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class TCustomIniFile;
class TEventDataset;
class TGenericDataSet;
struct TEventLockInfo;

class TEventDocument : public QObject {
    Q_OBJECT
public:
    // `system` holds the program settings (SYS_*, OVE_DATADIR...); recent
    // files go to `userSettings`. Neither is owned. Starts with an empty
    // event.
    TEventDocument(TGenericDataSet* system, TCustomIniFile* userSettings, QObject* parent = nullptr);
    ~TEventDocument() override;

    TEventDataset* Event() const { return event_.get(); }
    bool Loading() const { return loading_; }
    bool Modified() const;

    // The file the event was read from or saved to; empty for a new event.
    QString ELoadedEventFileName() const { return fileName_; }
    void SetELoadedEventFileName(const QString& name);
    // The loaded file, or the new-event name of the language file.
    QString EventFileName() const;
    QString EOVEBrowseDir() const;
    void SetEOVEBrowseDir(const QString& folder);
    // The new-event template of the templates folder; empty when there is
    // none.
    QString TemplateFileName() const;

    // ---- Commands -----------------------------------------------------------------------
    // The first event at start-up: the file named on the command line when
    // it exists, else the new-event template (when there is one).
    void OpenFirstEvent(const QString& commandLineFile);
    bool NewEvent();
    // The open dialog, then OpenEventWithPrompt.
    bool LoadEventWithDialog();
    // Asks to save a modified event first; false when cancelled or the file
    // could not be opened.
    bool OpenEventWithPrompt(const QString& fileName);
    // Saves to the loaded file, or as SaveAs; true when saved.
    bool Save();
    bool SaveAs();
    // Saves to `fileName` under the Save As rules (checks the file's lock).
    bool SaveAsFile(const QString& fileName);
    // Before the window closes: asks to save a modified event; false keeps
    // the window open.
    bool CloseQuery();
    // The window closes: the lock goes.
    void Close();

    // Replaces the event by the file's (the template's when asTemplate).
    bool LoadEventFile(const QString& fileName, bool asTemplate);

    // ---- Recent files -------------------------------------------------------------------
    void AddToRecentFiles(const QString& fileName);
    QStringList RecentFiles() const; // MAX_RECENT_FILES_COUNT entries, empty ones included
    bool OpenRecentFile(const QString& fileName);

    // ---- Auto-save ----------------------------------------------------------------------
    void RestartAutoSaveTimer();
    bool AutoSaveTimerActive() const { return autoSaveTimer_.isActive(); }
    int AutoSaveInterval() const { return autoSaveTimer_.interval(); }
    QString AutoSaveFolder() const;
    // The auto-save sub-folder's name: the language file's text when it is
    // one plain path component, else "Orvanel Auto-Save".
    static QString AutoSaveFolderName(const QString& label);
    QString NextAutoSaveFileName() const;
    bool DoAutoSave();
    void AutoLoadLastEvent();

    // Asked first by new, open (dialog, recent file, dropped file): the
    // windows let go of what they edit of the open event; false stops the
    // command before anything else is asked or changed.
    std::function<bool()> OnReleaseEditors;

    // Looks like an event file: "<orvanel-event " in its first 255 bytes.
    static bool IsEventFile(const QString& fileName);
    // A file dropped on the window; anything but one event file is ignored.
    bool DropFiles(const QStringList& files);

signals:
    // Before the event is replaced (the old one is still there) and after.
    void aboutToReplace();
    void replaced();
    // The caption may have to change (file name or modified flag).
    void captionChanged();

private:
    bool askSaveChanges();
    // The file read into a new event, or nullptr after saying why it cannot
    // be (the open event is left alone).
    std::unique_ptr<TEventDataset> readEventFile(const QString& file);
    // Reads the file, then (askFirst) lets the windows release what they
    // edit and asks to save the open event, checks the file's lock and
    // replaces the open event; false when any step stops it.
    bool openEventFile(const QString& fileName, bool asTemplate, bool askFirst);
    // False when this program wrote a lock for the loaded file and that lock
    // is gone or someone else's (`holder` then says whose).
    bool lockStillOurs(TEventLockInfo& holder) const;
    bool saveEventData(const QString& fileName);
    // A save (or auto-save) to `fileName` failed for `reason`.
    void showSaveError(const QString& fileName, const QString& reason);
    void replaceEvent(std::unique_ptr<TEventDataset> event);
    void showError(const QString& text);
    QString templateName() const;

    TGenericDataSet* system_;
    TCustomIniFile* userSettings_;
    std::unique_ptr<TEventDataset> event_;
    QString fileName_;
    bool lockHeld_ = false; // this program wrote the loaded file's lock
    bool loading_ = false;
    QTimer autoSaveTimer_;
};
