#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList entries(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden); }

} // namespace

TEST(AtomicFileWriter, WritesNewFileAndReplacesOldOneKeepingBackup)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("event.ove");
    ASSERT_TRUE(ov::WriteFileAtomically(path, "first"));
    EXPECT_EQ(readAll(path), "first");

    const QString bak = ov::ReplaceExtension(path, ".ove.bak");
    EXPECT_EQ(bak, dir.filePath("event.ove.bak"));
    ASSERT_TRUE(ov::WriteFileAtomically(path, "second", nullptr, bak));
    EXPECT_EQ(readAll(path), "second");
    EXPECT_EQ(readAll(bak), "first");

    // An older backup of that name is replaced.
    ASSERT_TRUE(ov::WriteFileAtomically(path, "third", nullptr, bak));
    EXPECT_EQ(readAll(bak), "second");
    EXPECT_EQ(entries(dir.path()), (QStringList{"event.ove", "event.ove.bak"}));
}

// An event file that is a symbolic link (to a shared folder, say) is
// written through the link, which stays a link; its backup keeps the text
// it showed before, not a second link to the new one.
TEST(AtomicFileWriter, WritesThroughALinkAndBacksUpTheFileItPointsAt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("shared"));
    const QString real = dir.filePath("shared/event.ove");
    const QString path = dir.filePath("event.ove");
    const QString bak = dir.filePath("event.ove.bak");
    ASSERT_TRUE(ov::WriteFileAtomically(real, "before"));
    ASSERT_TRUE(QFile::link("shared/event.ove", path));

    for (const QByteArray& text : {QByteArray("after"), QByteArray("again")}) {
        const QByteArray previous = readAll(path);
        ASSERT_TRUE(ov::WriteFileAtomically(path, text, nullptr, bak));
        EXPECT_TRUE(QFileInfo(path).isSymLink());
        EXPECT_EQ(readAll(real), text);
        EXPECT_FALSE(QFileInfo(bak).isSymLink());
        EXPECT_EQ(readAll(bak), previous);
    }
    EXPECT_EQ(entries(dir.filePath("shared")), QStringList{"event.ove"});
}

// A new file follows the process's umask; a replaced one keeps its mode; a
// file asked to take another's mode (an auto-save copy) takes it, also when
// it replaces an older copy.
TEST(AtomicFileWriter, NewFilesFollowTheUmaskReplacedOnesKeepTheirMode)
{
    QTemporaryDir dir;
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 07777;
    };
    const mode_t old = ::umask(027);
    const QString fresh = dir.filePath("new.ove");
    EXPECT_TRUE(ov::WriteFileAtomically(fresh, "x"));
    EXPECT_EQ(mode(fresh), 0640u);

    const QString kept = dir.filePath("private.ove");
    ASSERT_TRUE(ov::WriteFileAtomically(kept, "x"));
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0600), 0);
    EXPECT_TRUE(ov::WriteFileAtomically(kept, "y", nullptr, dir.filePath("private.ove.bak")));
    EXPECT_EQ(mode(kept), 0600u);
    EXPECT_EQ(mode(dir.filePath("private.ove.bak")), 0600u);

    const QString copy = dir.filePath("private-1.ove");
    ASSERT_TRUE(ov::WriteFileAtomically(copy, "old copy"));
    EXPECT_EQ(mode(copy), 0640u);
    for (int i = 0; i < 2; ++i) {
        ov::AtomicFileWriter w(copy);
        w.setModeFrom(kept);
        ASSERT_TRUE(w.open() && w.write("copy") && w.commit()) << w.errorString().toStdString();
        EXPECT_EQ(mode(copy), 0600u);
    }
    ::umask(old);
}

TEST(AtomicFileWriter, FailureLeavesOldFileAndIsReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("room.ovr");
    ASSERT_TRUE(ov::WriteFileAtomically(path, "old"));

    // The backup cannot be made (its folder is missing): nothing changes.
    QString error;
    EXPECT_FALSE(ov::WriteFileAtomically(path, "new", &error, dir.filePath("missing/room.ovr.bak")));
    EXPECT_TRUE(error.contains("room.ovr.bak")) << error.toStdString();
    EXPECT_EQ(readAll(path), "old");
    EXPECT_EQ(entries(dir.path()), QStringList{"room.ovr"}); // no temporary file left

    // The target's folder does not exist.
    error.clear();
    EXPECT_FALSE(ov::WriteFileAtomically(dir.filePath("nofolder/x.ini"), "x", &error));
    EXPECT_TRUE(error.contains("nofolder/x.ini")) << error.toStdString();
}

TEST(AtomicFileWriter, UncommittedWriteLeavesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    ASSERT_TRUE(ov::WriteFileAtomically(path, "keep"));
    {
        ov::AtomicFileWriter w(path);
        ASSERT_TRUE(w.open());
        w.write("half");
    } // dropped without commit
    EXPECT_EQ(readAll(path), "keep");
    EXPECT_EQ(entries(dir.path()), QStringList{"a.txt"});
}

TEST(AtomicFileWriter, ReplaceExtension)
{
    EXPECT_EQ(ov::ReplaceExtension("/a/b/room.ovr", ".ovr.bak"), "/a/b/room.ovr.bak");
    EXPECT_EQ(ov::ReplaceExtension("/a.b/noext", ".bak"), "/a.b/noext.bak");
    EXPECT_EQ(ov::ReplaceExtension("lang.ini", ".mod.ini"), "lang.mod.ini");
}

namespace {

// Runs `write` in a child process whose mount namespace has a 64 KiB tmpfs
// on `dir`: a real full disk. The child sends back what `write` returns;
// empty when no such namespace can be made here (no privilege).
QString OnFullDisk(const QString& dir, const std::function<QString(const QString&)>& write)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        QByteArray answer;
        if (::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, "size=64k") == 0)
            answer = write(dir).toUtf8();
        [[maybe_unused]] const auto n = ::write(fds[1], answer.constData(), static_cast<size_t>(answer.size()));
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray answer;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        answer.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return QString::fromUtf8(answer);
}

} // namespace

// A full disk (or any short write) is reported with its reason and the file
// named once; the old file stays.
TEST(AtomicFileWriter, AFullDiskSaysSo)
{
    QTemporaryDir dir;
    const QString message = OnFullDisk(dir.path(), [](const QString& d) {
        const QString path = d + "/event.ove";
        ov::WriteFileAtomically(path, "old");
        QString error;
        if (ov::WriteFileAtomically(path, QByteArray(200 * 1024, 'x'), &error, path + ".bak"))
            return QStringLiteral("written");
        return error + (readAll(path) == "old" ? "" : " (old file lost)");
    });
    if (message.isEmpty())
        GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(message.toStdString(), (dir.path() + "/event.ove: No space left on device").toStdString());
}

TEST(AtomicFileWriter, AShortWriteSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("event.ove");
    ASSERT_TRUE(ov::WriteFileAtomically(path, "old"));
    // Files may not grow past 64 KiB for the time of the write.
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    QString error;
    const bool ok = ov::WriteFileAtomically(path, QByteArray(200 * 1024, 'x'), &error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error.toStdString(), (path + ": File too large").toStdString());
    EXPECT_EQ(readAll(path), "old");
}

namespace {

// Runs `prepare` and then `work` in a child process; the child sends back
// what `work` returns, or nothing when `prepare` fails (no privilege here).
QString InChild(const std::function<bool()>& prepare, const std::function<QString()>& work)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const QByteArray answer = prepare() ? work().toUtf8() : QByteArray();
        [[maybe_unused]] const auto n = ::write(fds[1], answer.constData(), static_cast<size_t>(answer.size()));
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray answer;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        answer.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return QString::fromUtf8(answer);
}

// A 64 KiB disk of its own on `dir`, seen by this process only.
bool SmallDisk(const QString& dir)
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, "size=64k") == 0;
}

bool WriteRaw(const QString& path, qsizetype bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QByteArray(bytes, 'x')) == bytes;
}

QString ProgramWords(ov::WriteFault fault)
{
    switch (fault) {
    case ov::WriteFault::NoSpace: return QStringLiteral("<disk full>");
    case ov::WriteFault::ReadOnly: return QStringLiteral("<read only>");
    case ov::WriteFault::NoPermission: return QStringLiteral("<not allowed>");
    default: return {};
    }
}

} // namespace

// The common causes of a failed write are told in the program's words
// where it installed them, else in the system's; a full disk that takes a
// part of a small file (no reason given by the write) counts too. The old
// file stays in every case.
TEST(AtomicFileWriter, TheCommonCausesOfAFailedWriteAreNamed)
{
    const struct {
        const char* name;
        std::function<bool(const QString& dir)> prepare;
        qsizetype bytes;
        ov::WriteFault fault;
        const char* programWords;
        const char* systemWords; // nullptr: Qt's own text ("Existing file ... is not writable")
    } cases[] = {
        {"disk full, a small file in part",
         [](const QString& d) {
             return SmallDisk(d) && ov::WriteFileAtomically(d + "/event.ove", "old") &&
                 WriteRaw(d + "/filler", 56 * 1024);
         },
         12 * 1024, ov::WriteFault::NoSpace, "<disk full>", "No space left on device"},
        {"disk full, a large file",
         [](const QString& d) { return SmallDisk(d) && ov::WriteFileAtomically(d + "/event.ove", "old"); }, 200 * 1024,
         ov::WriteFault::NoSpace, "<disk full>", "No space left on device"},
        {"read-only disk",
         [](const QString& d) {
             return SmallDisk(d) && ov::WriteFileAtomically(d + "/event.ove", "old") &&
                 ::mount(nullptr, QFile::encodeName(d).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
         },
         10, ov::WriteFault::ReadOnly, "<read only>", nullptr},
        {"no permission",
         [](const QString& d) {
             // Root's folder, written by another user.
             return ::geteuid() == 0 && ov::WriteFileAtomically(d + "/event.ove", "old") &&
                 ::chmod(QFile::encodeName(d).constData(), 0755) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
         },
         10, ov::WriteFault::NoPermission, "<not allowed>", nullptr},
    };
    // A machine that gives no disk of our own (a container without mount
    // rights) or no other user skips those cases, by name.
    QStringList notHere;
    for (const auto& c : cases) {
        for (const bool words : {true, false}) {
            QTemporaryDir dir;
            const QString path = dir.filePath("event.ove");
            const QString answer = InChild([&] { return c.prepare(dir.path()); },
                                           [&] {
                                               ov::InstallWriteFaultTexts(words ? &ProgramWords : nullptr);
                                               ov::AtomicFileWriter w(path, path + ".bak");
                                               const bool ok = w.open() && w.write(QByteArray(c.bytes, 'y')) &&
                                                   w.commit();
                                               return QStringLiteral("%1|%2|%3")
                                                   .arg(ok ? "written" : w.errorString())
                                                   .arg(int(w.fault()))
                                                   .arg(QString::fromLatin1(readAll(path)));
                                           });
            if (answer.isEmpty()) {
                if (!notHere.contains(QLatin1String(c.name)))
                    notHere << QLatin1String(c.name);
                continue;
            }
            const QStringList parts = answer.split(u'|');
            ASSERT_EQ(parts.size(), 3) << c.name;
            if (words) {
                EXPECT_EQ(parts[0].toStdString(), (path + ": " + c.programWords).toStdString()) << c.name;
            } else if (c.systemWords) {
                EXPECT_EQ(parts[0].toStdString(), (path + ": " + c.systemWords).toStdString()) << c.name;
            }
            EXPECT_EQ(parts[1].toInt(), int(c.fault)) << c.name;
            EXPECT_EQ(parts[2], "old") << c.name;
        }
    }
    if (!notHere.isEmpty())
        GTEST_SKIP() << "cannot be prepared on this machine: " << notHere.join(QStringLiteral(", ")).toStdString();
}
