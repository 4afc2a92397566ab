#include "platform/atomicfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace ov {

namespace {

WriteFaultTexts g_faultTexts = nullptr;
// The words are being fetched: a write that fails meanwhile (the language
// layer recording a missing text) keeps the system's words.
thread_local bool t_fetchingWords = false;

WriteFault FaultOfErrno(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT: return WriteFault::NoSpace;
    case EROFS: return WriteFault::ReadOnly;
    case EACCES:
    case EPERM: return WriteFault::NoPermission;
    default: return WriteFault::Other;
    }
}

// What the folder of `path` shows where the failing call gave no reason:
// a short write on a full disk comes back without one.
WriteFault FaultOfFolder(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct statvfs vfs {};
    if (::statvfs(folder.constData(), &vfs) == 0) {
        if (vfs.f_flag & ST_RDONLY)
            return WriteFault::ReadOnly;
        // The blocks kept for the administrator count for him alone.
        if (vfs.f_bfree == 0 || (vfs.f_bavail == 0 && ::geteuid() != 0))
            return WriteFault::NoSpace;
    }
    if (::access(folder.constData(), W_OK) != 0 && (errno == EACCES || errno == EPERM))
        return WriteFault::NoPermission;
    return WriteFault::Other;
}

// The system's words for a cause it gave no words for.
QString SystemWords(WriteFault fault)
{
    switch (fault) {
    case WriteFault::NoSpace: return QString::fromLocal8Bit(std::strerror(ENOSPC));
    case WriteFault::ReadOnly: return QString::fromLocal8Bit(std::strerror(EROFS));
    case WriteFault::NoPermission: return QString::fromLocal8Bit(std::strerror(EACCES));
    default: return QStringLiteral("Write error");
    }
}

// "path: why", the cause in the program's words where it has them.
QString Describe(const QString& path, QString systemText, int err, WriteFault* fault)
{
    WriteFault f = FaultOfErrno(err);
    if (f == WriteFault::Other)
        f = FaultOfFolder(path);
    if (fault)
        *fault = f;
    // Qt's text for an error without a reason (translated where Qt's
    // translations are loaded).
    if (systemText.isEmpty() || systemText == QLatin1String("Unknown error") ||
        systemText == QCoreApplication::translate("QIODevice", "Unknown error"))
        systemText = err != 0 && FaultOfErrno(err) == f ? QString::fromLocal8Bit(std::strerror(err)) : SystemWords(f);
    QString words;
    if (g_faultTexts && f != WriteFault::Other && !t_fetchingWords) {
        t_fetchingWords = true;
        words = g_faultTexts(f);
        t_fetchingWords = false;
    }
    return QStringLiteral("%1: %2").arg(path, words.isEmpty() ? systemText : words);
}

} // namespace

void InstallWriteFaultTexts(WriteFaultTexts texts) { g_faultTexts = texts; }

AtomicFileWriter::AtomicFileWriter(QString targetPath, QString backupPath)
    : target_(std::move(targetPath)), backup_(std::move(backupPath))
{
}

AtomicFileWriter::~AtomicFileWriter() { cancel(); }

bool AtomicFileWriter::open()
{
    file_ = std::make_unique<QSaveFile>(target_);
    // Never fall back to writing the target in place: that is what this class
    // exists to avoid.
    file_->setDirectWriteFallback(false);
    errno = 0;
    if (!file_->open(QIODevice::WriteOnly)) {
        fail(target_, file_->errorString(), errno);
        file_.reset();
        failed_ = true;
        return false;
    }
    failed_ = false;
    error_.clear();
    backupError_.clear();
    fault_ = WriteFault::None;
    // The new file takes the mode of the file named; otherwise a new file
    // follows the process's umask and a replaced one keeps its mode (the
    // saving class does both).
    if (!modeFrom_.isEmpty()) {
        struct stat st {};
        if (::stat(QFile::encodeName(modeFrom_).constData(), &st) == 0)
            ::fchmod(file_->handle(), st.st_mode & 07777);
    }
    return true;
}

bool AtomicFileWriter::write(const QByteArray& data)
{
    if (!file_ || failed_)
        return false;
    errno = 0;
    const qint64 written = file_->write(data);
    if (written != data.size()) {
        // A short write (a full disk, a size limit) comes back without its
        // reason; writing the rest fails again and gives it.
        if (written >= 0 && file_->error() == QFileDevice::NoError) {
            errno = 0;
            file_->write(data.constData() + written, data.size() - written);
        }
        fail(target_, file_->error() != QFileDevice::NoError ? file_->errorString() : QString(), errno);
        failed_ = true;
        return false;
    }
    return true;
}

bool AtomicFileWriter::commit()
{
    if (!file_) {
        if (error_.isEmpty())
            error_ = QStringLiteral("%1: not open").arg(target_);
        return false;
    }
    if (failed_ || file_->error() != QFileDevice::NoError) {
        if (error_.isEmpty())
            fail(target_, file_->errorString(), 0);
        cancel();
        return false;
    }
    // What the buffer still holds goes out here; on a full disk a part of it
    // may, without a reason given (the folder then tells it).
    errno = 0;
    if (!file_->flush()) {
        fail(target_, file_->errorString(), errno);
        cancel();
        return false;
    }
    if (!backup_.isEmpty() && QFileInfo::exists(target_)) {
        // The backup is a second name of the old file (a copy where the file
        // system has no hard links), made before the rename so that at no
        // moment the target name is missing. A target that is a symbolic
        // link is written through the link (the link stays); its backup is
        // the file the link points at, not a second link to the new text.
        const QString current = QFileInfo(target_).canonicalFilePath();
        const QByteArray from = QFile::encodeName(current.isEmpty() ? target_ : current);
        const QByteArray to = QFile::encodeName(backup_);
        ::unlink(to.constData());
        if (::link(from.constData(), to.constData()) != 0 && !QFile::copy(QFile::decodeName(from), backup_)) {
            const int err = errno;
            if (!backupOptional_) {
                fail(backup_, QString::fromLocal8Bit(std::strerror(err)), err);
                cancel();
                return false;
            }
            backupError_ = Describe(backup_, QString::fromLocal8Bit(std::strerror(err)), err, nullptr);
        }
    }
    errno = 0;
    if (!file_->commit()) {
        fail(target_, file_->errorString(), errno);
        file_.reset();
        return false;
    }
    file_.reset();
    return true;
}

void AtomicFileWriter::fail(const QString& path, const QString& systemText, int err)
{
    error_ = Describe(path, systemText, err, &fault_);
}

void AtomicFileWriter::cancel()
{
    if (file_) {
        file_->cancelWriting();
        file_->commit(); // with writing cancelled this only removes the temporary file
        file_.reset();
    }
}

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error, const QString& backupPath,
                         QString* backupError)
{
    AtomicFileWriter w(path, backupPath);
    w.setBackupOptional(backupError != nullptr);
    const bool ok = w.open() && w.write(data) && w.commit();
    if (!ok && error)
        *error = w.errorString();
    if (backupError)
        *backupError = w.backupError();
    return ok;
}

QString ReplaceExtension(const QString& path, const QString& newExtension)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot > slash)
        return path.left(dot) + newExtension;
    return path + newExtension;
}

} // namespace ov
