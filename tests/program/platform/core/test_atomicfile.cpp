#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
