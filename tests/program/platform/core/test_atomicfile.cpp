#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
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

// A saved file is for others too where the user's umask lets them read it
// (a colleague, a print server): a new file follows the umask, a replaced
// one keeps the mode it had.
TEST(AtomicFileWriter, NewFilesFollowTheUmaskAndReplacedOnesKeepTheirMode)
{
    QTemporaryDir dir;
    auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    const mode_t saved = ::umask(022);
    const QString open = dir.filePath("open.ove");
    EXPECT_TRUE(ov::WriteFileAtomically(open, "a"));
    ::umask(027);
    const QString group = dir.filePath("group.ove");
    EXPECT_TRUE(ov::WriteFileAtomically(group, "a"));
    // Replaced under another umask, and with a backup beside it.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0604), 0);
    EXPECT_TRUE(ov::WriteFileAtomically(open, "b", nullptr, ov::ReplaceExtension(open, ".ove.bak")));
    ::umask(saved);
    EXPECT_EQ(mode(group), 0640u);
    EXPECT_EQ(mode(open), 0604u);
    EXPECT_EQ(readAll(open), "b");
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
