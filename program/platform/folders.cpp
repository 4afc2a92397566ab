/*
 * Finds the program's folders and applies its path rules. Each folder getter returns the folder
 * set by its setter, or else works out the default again on each call. The path helpers build on
 * each other: JoinPath makes the candidates that FindCaseInsensitive tests on disk, and
 * IsSafeRelativeName judges a name only after ReduceWindowsPath has cut it down. The name checks
 * work on text alone and do not touch the disk.
 */
#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ov {
namespace {

// Empty means not set, which is why setting an empty folder brings the default back.
QString g_programFolder;
QString g_userDataFolder;
QString g_documentsFolder;

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object (some tests), /proc names the executable.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

} // namespace

QString ProgramFolder()
{
    if (!g_programFolder.isEmpty())
        return g_programFolder;
    const QString exe = executableFolder();
    if (QFileInfo(JoinPath(exe, QStringLiteral("config"))).isDir())
        return exe;
    // cleanPath resolves the ".." as text: an executable in /usr/bin leads to a folder in
    // /usr/share.
    const QString shared = QDir::cleanPath(JoinPath(exe, QStringLiteral("../share/orvanel")));
    if (QFileInfo(shared).isDir())
        return shared;
    return exe;
}

QString UserDataFolder()
{
    if (!g_userDataFolder.isEmpty())
        return g_userDataFolder;
    return JoinPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), QStringLiteral("Orvanel"));
}

QString DocumentsFolder()
{
    if (!g_documentsFolder.isEmpty())
        return g_documentsFolder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void SetProgramFolder(const QString& folder) { g_programFolder = folder; }
void SetUserDataFolder(const QString& folder) { g_userDataFolder = folder; }
void SetDocumentsFolder(const QString& folder) { g_documentsFolder = folder; }

QString JoinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    if (name.isEmpty())
        return folder;
    const bool folderSlash = folder.endsWith(u'/');
    const bool nameSlash = name.startsWith(u'/');
    if (folderSlash && nameSlash)
        return folder + name.mid(1);
    if (folderSlash || nameSlash)
        return folder + name;
    return folder + u'/' + name;
}

bool IsAbsolutePosixPath(const QString& path) { return path.startsWith(u'/'); }

bool IsWindowsFormPath(const QString& path)
{
    if (path.contains(u'\\'))
        return true;
    return path.size() >= 2 && path[1] == u':' && path[0].isLetter() && path[0].unicode() < 128;
}

QString ReduceWindowsPath(const QString& path)
{
    if (!IsWindowsFormPath(path))
        return path;
    // Windows accepts both separators, even mixed, so the later one counts: "C:\rooms/a.xml" gives
    // "a.xml".
    qsizetype cut = qMax(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    if (cut < 0 && path.size() >= 2 && path[1] == u':')
        cut = 1; // "C:name"
    return path.mid(cut + 1);
}

QString FindCaseInsensitive(const QString& base, const QString& relative)
{
    const QString direct = JoinPath(base, relative);
    // An exact hit needs no folder listing.
    if (relative.isEmpty() || QFileInfo::exists(direct))
        return direct;
    QString current = base;
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QString exact = JoinPath(current, part);
        // The exact name goes first at each level, so of "Images" and "images" the one asked for
        // wins; otherwise the first listed entry that matches is taken.
        if (QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        const QDir dir(current.isEmpty() ? QStringLiteral(".") : current);
        // Without the Hidden flag, names that begin with a dot would not be listed and so not
        // matched.
        const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                                  QDir::System);
        QString match;
        for (const QString& e : entries) {
            if (e.compare(part, Qt::CaseInsensitive) == 0) {
                match = e;
                break;
            }
        }
        // One unmatched component ends the search; the caller gets the path as it was asked for,
        // not a half-corrected one.
        if (match.isEmpty())
            return direct;
        current = JoinPath(current, match);
    }
    return current;
}

bool IsSafeRelativeName(const QString& name)
{
    const QString n = ReduceWindowsPath(name);
    // Tested on the reduced name: "C:\rooms\a.xml" passes as "a.xml", while "C:\rooms\" leaves
    // nothing and is refused. A null character is refused because system calls would end the path
    // there.
    if (n.isEmpty() || IsAbsolutePosixPath(n) || n.contains(QChar(u'\0')))
        return false;
    const QStringList parts = n.split(u'/');
    // Whole components are compared, so "a..b" passes and "a/../b" does not.
    return !parts.contains(QStringLiteral(".."));
}

bool IsRegularFileWithin(const QString& path, qint64 maxBytes)
{
    const QFileInfo fi(path);
    return fi.isFile() && fi.size() <= maxBytes; // isFile: a regular file, or a link to one
}

bool EnsureFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    // mkpath also succeeds when the folder is already there.
    return QDir().mkpath(folder);
}

} // namespace ov
