/*
 * Checks the path helpers on plain strings first, then against real files in temporary folders
 * that vanish with each test. The program and user data folders are process-wide settings, so the
 * test that changes them also puts them back. The last test covers names taken from documents:
 * first the text of the name, then the file found on disk.
 */
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ov;

TEST(Folders, JoinPathPutsExactlyOneSlash)
{
    EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(JoinPath("/a/", "/b"), "/a/b");
    EXPECT_EQ(JoinPath("/a", ""), "/a");
    EXPECT_EQ(JoinPath("", "b"), "b");
}

TEST(Folders, WindowsFormPathsAreReducedToTheirFileName)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // A drive letter or a backslash marks the Windows form, so c:/x/y.png is cut to y.png while
    // objects/chair.png keeps its folder.
    const Case cases[] = {
        {"C:\\Programme\\Orvanel\\images\\objects\\chair.png", "chair.png"},
        {"\\\\server\\share\\room.ovr", "room.ovr"},
        {"objects\\chair.png", "chair.png"},
        {"D:plan.ove", "plan.ove"},
        {"c:/x/y.png", "y.png"},
        {"objects/chair.png", "objects/chair.png"}, // POSIX relative: unchanged
        {"/home/u/a.png", "/home/u/a.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReduceWindowsPath(c.in), c.out) << c.in;
    EXPECT_TRUE(IsAbsolutePosixPath("/x"));
    EXPECT_FALSE(IsAbsolutePosixPath("C:\\x"));
}

TEST(Folders, FindsShippedAssetsRegardlessOfCase)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("Images/Tables");
    QFile f(dir.filePath("Images/Tables/Style_Round.PNG"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(FindCaseInsensitive(dir.path(), "images/tables/style_round.png"),
              dir.filePath("Images/Tables/Style_Round.PNG"));
    // With no match on disk the result is still a full path, spelled as it was asked for.
    EXPECT_EQ(FindCaseInsensitive(dir.path(), "images/tables/missing.png"), dir.filePath("images/tables/missing.png"));
}

TEST(Folders, FoldersCanBeSetAndReset)
{
    SetProgramFolder("/opt/ov");
    SetUserDataFolder("/tmp/ovuser");
    EXPECT_EQ(ProgramFolder(), "/opt/ov");
    EXPECT_EQ(UserDataFolder(), "/tmp/ovuser");
    // An empty string drops the override and brings the computed default back; without this, later
    // tests in the process would see /opt/ov.
    SetProgramFolder({});
    SetUserDataFolder({});
    EXPECT_TRUE(UserDataFolder().endsWith("/Orvanel"));
    EXPECT_FALSE(ProgramFolder().isEmpty());
}

TEST(Folders, NamesFromDocumentsStayInsideTheirFolder)
{
    for (const char* ok : {"chair.png", "objects/chair.png", "C:\\x\\..\\chair.png", "a..b.png"})
        EXPECT_TRUE(IsSafeRelativeName(ok)) << ok;
    // A parent step is refused even in the middle of a path, whereas the two dots inside a..b.png
    // above are just part of a name.
    for (const char* bad : {"", "/etc/passwd", "../secret.png", "objects/../../x", ".."})
        EXPECT_FALSE(IsSafeRelativeName(bad)) << bad;

    QTemporaryDir dir;
    QFile f(dir.filePath("small.png"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(100, 'x'));
    // Closing flushes the buffered 100 bytes, so the size checks below see them on disk; the limit
    // is inclusive.
    f.close();
    EXPECT_TRUE(IsRegularFileWithin(dir.filePath("small.png"), 100));
    EXPECT_FALSE(IsRegularFileWithin(dir.filePath("small.png"), 99));
    EXPECT_FALSE(IsRegularFileWithin(dir.path(), 1 << 20));
    EXPECT_FALSE(IsRegularFileWithin(dir.filePath("missing.png"), 1 << 20));
    EXPECT_FALSE(IsRegularFileWithin("/dev/null", 1 << 20));
}
