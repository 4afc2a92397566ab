#pragma once
// The one atomic file writer of the program.
//
// Every file written over an existing one goes through here: the new content
// is written to a temporary file in the target's folder, flushed to disk and
// renamed over the target, so a reader never sees a half-written file and a
// failure (full disk, missing folder, no permission) leaves the old file as
// it was. Where a backup is asked for (".bak" names), the old file is kept
// under that name; an older backup of that name is replaced. A new file
// follows the process's umask, a replaced file keeps its mode; a target that
// is a symbolic link is written through it and stays a link.
//
//   ov::AtomicFileWriter w(path, ov::ReplaceExtension(path, ".ove.bak"));
//   if (!w.open()) report(w.errorString());
//   if (!w.write(bytes)) report(w.errorString());
//   if (!w.commit()) report(w.errorString());   // old file untouched

#include <QByteArray>
#include <QString>

#include <memory>

class QSaveFile;

namespace ov {

// The common causes of a failed write. The user is told them in the
// program's language: the platform reads no language file, so the program
// installs the words (InstallWriteFaultTexts); any other cause keeps the
// system's words.
enum class WriteFault { None, NoSpace, ReadOnly, NoPermission, Other };
// The words for a cause; empty text keeps the system's words.
using WriteFaultTexts = QString (*)(WriteFault fault);
// nullptr: the system's words for every cause.
void InstallWriteFaultTexts(WriteFaultTexts texts);

class AtomicFileWriter {
public:
    // backupPath empty: no backup is kept.
    explicit AtomicFileWriter(QString targetPath, QString backupPath = {});
    ~AtomicFileWriter(); // discards the temporary file unless committed

    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // The written file takes the mode of `file` (an auto-save copy that of
    // its event). Call before open().
    void setModeFrom(const QString& file) { modeFrom_ = file; }
    // A backup that cannot be kept (something else stands under its name)
    // does not stop the commit; backupError() then says why.
    void setBackupOptional(bool optional) { backupOptional_ = optional; }
    QString backupError() const { return backupError_; }

    bool open();
    bool write(const QByteArray& data);

    // Flushes, syncs, keeps the backup and renames into place. False with
    // errorString() set when anything failed; the target is then unchanged.
    bool commit();
    void cancel();

    const QString& targetPath() const { return target_; }
    // The file and why it failed ("/path/event.ove: No space left on device").
    QString errorString() const { return error_; }
    WriteFault fault() const { return fault_; }

private:
    // Records why writing `path` failed: `err` (errno of the failing call, 0
    // when it gave none) and the words Qt found for it.
    void fail(const QString& path, const QString& systemText, int err);

    QString target_;
    QString backup_;
    QString modeFrom_;
    QString error_;
    QString backupError_;
    WriteFault fault_ = WriteFault::None;
    bool backupOptional_ = false;
    std::unique_ptr<QSaveFile> file_;
    bool failed_ = false;
};

// Writes `data` to `path` atomically. False with *error set on failure.
// With `backupError` given, a backup that cannot be kept does not stop the
// write; *backupError then says why (empty when it was kept).
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr,
                         const QString& backupPath = {}, QString* backupError = nullptr);

// `path` with its extension (from the last "." of the file name) replaced by
// `newExtension` (which brings its own dot, e.g. ".ove.bak"); a name without
// extension gets it appended.
QString ReplaceExtension(const QString& path, const QString& newExtension);

} // namespace ov
