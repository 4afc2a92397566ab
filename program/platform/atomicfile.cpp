#include "platform/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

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
    if (!file_->open(QIODevice::WriteOnly)) {
        error_ = QStringLiteral("%1: %2").arg(target_, file_->errorString());
        file_.reset();
        failed_ = true;
        return false;
    }
    failed_ = false;
    error_.clear();
    backupError_.clear();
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

QIODevice* AtomicFileWriter::device() { return file_.get(); }

bool AtomicFileWriter::write(const QByteArray& data)
{
    if (!file_ || failed_)
        return false;
    const qint64 written = file_->write(data);
    if (written != data.size()) {
        // A short write (a full disk, a size limit) comes back without its
        // reason; writing the rest fails again and gives it.
        if (written >= 0 && file_->error() == QFileDevice::NoError)
            file_->write(data.constData() + written, data.size() - written);
        error_ = QStringLiteral("%1: %2").arg(
            target_, file_->error() != QFileDevice::NoError ? file_->errorString() : QStringLiteral("Write error"));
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
            error_ = QStringLiteral("%1: %2").arg(target_, file_->errorString());
        cancel();
        return false;
    }
    if (!file_->flush()) {
        error_ = QStringLiteral("%1: %2").arg(target_, file_->errorString());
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
            const QString why = QStringLiteral("%1: %2").arg(backup_, QString::fromLocal8Bit(std::strerror(errno)));
            if (!backupOptional_) {
                error_ = why;
                cancel();
                return false;
            }
            backupError_ = why;
        }
    }
    if (!file_->commit()) {
        error_ = QStringLiteral("%1: %2").arg(target_, file_->errorString());
        file_.reset();
        return false;
    }
    file_.reset();
    return true;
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
