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

#include <pwd.h>
#include <unistd.h>

namespace {

QString userName()
{
    if (const passwd* pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

bool sameHolder(const TEventLockInfo& a, const TEventLockInfo& b)
{
    return a.user == b.user && a.machine == b.machine && a.processId == b.processId;
}

// Reads the three keys; false when the file cannot be read.
bool readLockFile(const QString& lockFile, TEventLockInfo& info)
{
    QFile file(lockFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool inLock = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inLock = line.compare(QLatin1String("[Lock]"), Qt::CaseInsensitive) == 0;
            continue;
        }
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
    const QDateTime time = QFileInfo(lockFile).lastModified();
    info.time = UserDateTimeText(time);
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
    info = {};
    readLockFile(lockFile, info);
    if (sameHolder(info, OwnEventLock())) {
        QFile::remove(lockFile);
        return false;
    }
    return true;
}

bool ConfirmEventLock(const QString& eventFile)
{
    TEventLockInfo info;
    if (!ReadEventLock(eventFile, info))
        return true;
    if (AskYesNo(QStringLiteral("REMOVEFILELOCK"), {eventFile, info.user, info.machine, info.time}, 1) != 6)
        return false;
    QFile::remove(EventLockFileName(eventFile));
    return true;
}
