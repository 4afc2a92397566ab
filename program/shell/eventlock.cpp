/*
 * Guards an event file with a small text file beside it that names the user, machine and process
 * holding it. Nothing is cached between calls: each check reads the lock file again and compares
 * its three identity strings with those of this process. ConfirmEventLock asks ReadEventLock
 * whether someone else holds the file, lets EventLockHolderGone choose the prompt, and deletes the
 * lock when the user takes it over. It creates no lock itself, so WriteEventLock has to follow
 * before the file is held.
 */
#include "shell/eventlock.h"

#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QSysInfo>

#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString userName()
{
    // The name belongs to the effective user id; USER from the environment counts only when the
    // account database has no entry for that id.
    if (const passwd* pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

bool sameHolder(const TEventLockInfo& a, const TEventLockInfo& b)
{
    // The time is left out because OwnEventLock leaves it empty: comparing it would make our own
    // lock look like someone else's.
    return a.user == b.user && a.machine == b.machine && a.processId == b.processId;
}

// A lock file is a few lines; more is not read.
constexpr qint64 kMaxLockFileSize = 64 * 1024;

// The text of a lock file; false when it is no regular file or cannot be
// read. Opened without waiting, so that a pipe or a device in the lock's
// place never blocks the program.
bool readLockText(const QString& lockFile, QByteArray& text)
{
    // O_NOCTTY keeps a terminal in this place from becoming the controlling one, and O_CLOEXEC
    // keeps child programs from inheriting the descriptor.
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    QFile file;
    // The type is checked on the open descriptor, so the file checked is the very file that is
    // read. Until QFile has taken the descriptor over it must be closed by hand; afterwards
    // AutoCloseHandle does it.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    text = file.read(kMaxLockFileSize);
    // An empty file is a successful read. Its holder fields then stay empty, so the lock matches
    // no running process and counts as someone else's.
    return file.error() == QFileDevice::NoError;
}

// Reads the three keys; false when the file cannot be read.
bool readLockFile(const QString& lockFile, TEventLockInfo& info)
{
    QByteArray text;
    if (!readLockText(lockFile, text))
        return false;
    // Keys count only inside [Lock]. A repeated key overwrites the earlier value, and a missing
    // one leaves the field as the caller passed it, so callers hand in an empty info.
    bool inLock = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inLock = line.compare(QLatin1String("[Lock]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        // The first equals sign divides the line: "User=a=b" gives the key User and the value
        // "a=b".
        const int eq = line.indexOf(QLatin1Char('='));
        if (!inLock || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key.compare(QLatin1String("User"), Qt::CaseInsensitive) == 0)
            info.user = value;
        else if (key.compare(QLatin1String("SystemName"), Qt::CaseInsensitive) == 0)
            info.machine = value;
        else if (key.compare(QLatin1String("ProcessId"), Qt::CaseInsensitive) == 0)
            info.processId = value;
    }
    info.time = UserDateTimeText(QFileInfo(lockFile).lastModified());
    return true;
}

} // namespace

QString EventLockFileName(const QString& eventFile) { return eventFile + QStringLiteral(".lock"); }

TEventLockInfo OwnEventLock()
{
    TEventLockInfo info;
    info.user = userName();
    info.machine = QSysInfo::machineHostName();
    info.processId = QString::number(QCoreApplication::applicationPid());
    return info;
}

bool WriteEventLock(const QString& eventFile, QString* error)
{
    if (eventFile.isEmpty() || !QFileInfo(eventFile).isFile())
        return false;
    const QString lockFile = EventLockFileName(eventFile);
    const TEventLockInfo own = OwnEventLock();
    QFile file(lockFile);
    // NewOnly makes the check and the creation one step, so of two programs trying at once only
    // one succeeds. Testing for the file beforehand would leave a gap between the two.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text)) {
        TEventLockInfo existing;
        if (QFileInfo::exists(lockFile) && readLockFile(lockFile, existing) && sameHolder(existing, own))
            return true;
        if (error)
            *error = QStringLiteral("%1: %2").arg(lockFile, file.errorString());
        return false;
    }
    const QString text = QStringLiteral("[Lock]\nUser=%1\nSystemName=%2\nProcessId=%3\n")
                             .arg(own.user, own.machine, own.processId);
    // write() may only fill QFile's buffer, so a full disk can first show at flush(). The failed
    // file is removed, since a half-written lock would match nobody and block the event.
    if (file.write(text.toUtf8()) < 0 || !file.flush()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(lockFile, file.errorString());
        file.close();
        file.remove();
        return false;
    }
    return true;
}

bool RemoveEventLock(const QString& eventFile)
{
    if (eventFile.isEmpty())
        return true;
    const QString lockFile = EventLockFileName(eventFile);
    if (!QFileInfo::exists(lockFile))
        return true;
    TEventLockInfo existing;
    if (readLockFile(lockFile, existing) && !sameHolder(existing, OwnEventLock()))
        return true; // not ours to delete
    return QFile::remove(lockFile);
}

bool ReadEventLock(const QString& eventFile, TEventLockInfo& info)
{
    if (eventFile.isEmpty())
        return false;
    const QString lockFile = EventLockFileName(eventFile);
    if (!QFileInfo::exists(lockFile))
        return false;
    // Cleared first because readLockFile sets only the keys it finds; a holder from an earlier
    // call would otherwise show through.
    info = {};
    if (!readLockFile(lockFile, info)) {
        // Something that is no readable lock file: held by nobody we can name.
        info.user = info.machine = LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("LOCK_HOLDER_UNKNOWN"),
                                                 QStringLiteral("unknown"));
        info.time = UserDateTimeText(QFileInfo(lockFile).lastModified());
        return true;
    }
    if (sameHolder(info, OwnEventLock())) {
        QFile::remove(lockFile);
        return false;
    }
    return true;
}

bool EventLockIsOurs(const QString& eventFile, TEventLockInfo& holder)
{
    holder = {};
    const QString lockFile = EventLockFileName(eventFile);
    if (!QFileInfo::exists(lockFile))
        return false;
    // The result can be ignored: a failed read leaves holder empty, and an empty process id never
    // equals our own.
    readLockFile(lockFile, holder);
    return sameHolder(holder, OwnEventLock());
}

// Answers true only on proof. ESRCH says that no such process exists, while EPERM means that one
// exists under another user, so the lock still counts as held. So does a lock whose process id has
// since passed to another program.
bool EventLockHolderGone(const TEventLockInfo& info)
{
    // A process id means something only on the machine that issued it, so a lock from elsewhere
    // cannot be judged and is not called stale.
    if (info.machine.isEmpty() || info.machine != QSysInfo::machineHostName())
        return false;
    bool ok = false;
    const qlonglong pid = info.processId.toLongLong(&ok);
    // kill() takes zero and negative numbers as process groups, and a number too large for pid_t
    // would change in the cast: with 32 bits, 4294967297 would become 1.
    if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    // No signal is sent: only asked whether such a process exists.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool ConfirmEventLock(const QString& eventFile)
{
    TEventLockInfo info;
    if (!ReadEventLock(eventFile, info))
        return true;
    // A lock whose program no longer runs (it crashed or was killed) is
    // named as such; taking it over is the answer offered first.
    const int answer = EventLockHolderGone(info)
        ? AskYesNo(QStringLiteral("REMOVEFILELOCK_STALE"), {eventFile, info.user, info.time, info.processId}, 0)
        : AskYesNo(QStringLiteral("REMOVEFILELOCK"), {eventFile, info.user, info.machine, info.time}, 1);
    // Only the answer 6 takes the lock over; anything else leaves the lock file in place and
    // refuses the event.
    if (answer != 6)
        return false;
    QFile::remove(EventLockFileName(eventFile));
    return true;
}
