// The room file: its lines, the backup, atomic replacement, escaping,
// read-back and failures.

#include "roomtestenv.h"

#include "event/roomreader.h"
#include "rooms/helplines.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Every test gets an empty folder of its own, which QTemporaryDir deletes at the end, so files
// cannot leak between tests.
struct RoomFileFixture : ::testing::Test {
    RoomTestEnv env;
    QTemporaryDir dir;
    TOV_Group room{nullptr, {0, 0, 800, 600}};

    // Fixes the default locale, so that text formatted through it does not change with the
    // settings of the machine.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    QString path(const QString& name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(RoomFileFixture, LinesOfTheFile)
{
    room.SetEName(QStringLiteral("Bar & Grill"));
    room.AddHelpLine(hlVert, 120);
    room.AddPrintArea(QStringLiteral("Stage"), TXYWH{1, 2, 3, 4});
    auto* g = new TOV_ObjectGroup(&room, {10, 20, 30, 40});
    g->SetEName(QStringLiteral("G"));
    ASSERT_TRUE(room.SaveRoomData(path("Hall.ovr")));
    // Compared byte for byte, so the CRLF line ends and the attribute order count. Help lines come
    // before the group, the room's name is written twice and escaped both times, and an empty
    // object group still gets its closing line.
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
        "<room description=\"Bar &amp; Grill\">\r\n"
        "<help-line type=\"vertical\" position=\"120\" />\r\n"
        "<group left=\"0\" top=\"0\" width=\"800\" height=\"600\" name=\"Bar &amp; Grill\" >\r\n"
        "<object-group left=\"10\" top=\"20\" width=\"30\" height=\"40\" name=\"G\" >\r\n"
        "</object-group>\r\n"
        "</group>\r\n"
        "</room>\r\n";
    EXPECT_EQ(RoomTestEnv::read(path("Hall.ovr")), expected);
    EXPECT_FALSE(RoomTestEnv::read(path("Hall.ovr")).contains("printarea"));
    EXPECT_FALSE(QFileInfo::exists(path("Hall.ovr.bak")));
}

TEST_F(RoomFileFixture, WithoutHelpLinesTheGroupFollowsTheRoomLine)
{
    ASSERT_TRUE(room.SaveRoomData(path("r.ovr")));
    // Splitting at the line feed leaves the carriage return on each line, which is why the
    // comparison below ends in \r.
    const QList<QByteArray> lines = RoomTestEnv::read(path("r.ovr")).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[1], "<room description=\"\">\r");
    EXPECT_TRUE(lines[2].startsWith("<group "));
}

TEST_F(RoomFileFixture, SavingOverAFileKeepsTheBackup)
{
    RoomTestEnv::write(path("Hall.ovr"), "old contents");
    // There is one backup level: the contents being replaced overwrite this older backup, which is
    // lost.
    RoomTestEnv::write(path("Hall.ovr.bak"), "older backup");
    ASSERT_TRUE(room.SaveRoomData(path("Hall.ovr")));
    EXPECT_EQ(RoomTestEnv::read(path("Hall.ovr.bak")), QByteArray("old contents"));
    EXPECT_TRUE(RoomTestEnv::read(path("Hall.ovr")).startsWith("<?xml"));

    // A name without extension: NAME.ovr.bak.
    RoomTestEnv::write(path("Hall"), "plain");
    ASSERT_TRUE(room.SaveRoomData(path("Hall")));
    EXPECT_EQ(RoomTestEnv::read(path("Hall.ovr.bak")), QByteArray("plain"));
}

TEST_F(RoomFileFixture, AFailedWriteLeavesTheOldFileAndIsReported)
{
    const QString missing = path("no/such/folder/Hall.ovr");
    EXPECT_FALSE(room.SaveRoomData(missing));
    ASSERT_EQ(env.prompts.messages().size(), 1);
    EXPECT_EQ(env.prompts.messages()[0].kind, ov::MessageKind::Error);

    // A write error in the middle (an unwritable object) keeps the old file.
    class Broken : public TOV_Object {
    public:
        using TOV_Object::TOV_Object;
        // Thrown while the children are being written, after the save has begun. SaveRoomData must
        // catch it, return false and pass its text on in the message.
        void WriteXML(QIODevice&) override { throw EInOutError(QStringLiteral("disk full")); }
    };
    RoomTestEnv::write(path("Hall.ovr"), "old contents");
    new Broken(ovShape, &room, {});
    EXPECT_FALSE(room.SaveRoomData(path("Hall.ovr")));
    EXPECT_EQ(RoomTestEnv::read(path("Hall.ovr")), QByteArray("old contents"));
    ASSERT_EQ(env.prompts.messages().size(), 2);
    EXPECT_TRUE(env.prompts.messages()[1].text.contains("disk full"));
    // The old file is alone in the folder: a failed save leaves neither a partial file nor a
    // backup behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Hall.ovr"});
}

TEST_F(RoomFileFixture, TheFileIsWellFormedAndReadsBack)
{
    room.SetEName(QStringLiteral("Saal <1> & \"2\""));
    room.AddHelpLine(hlHorz, 0);
    auto* g = new TOV_ObjectGroup(&room, {10, 20, 300, 400});
    g->SetAngle(270);
    g->SetEHint(QStringLiteral("a\nb"));
    new TOV_ObjectGroup(g, {1, 2, 3, 4});
    ASSERT_TRUE(room.SaveRoomData(path("Saal.ovr")));

    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // The outside check for well-formed XML runs just where xmllint is installed; the read-back
    // below runs in both cases.
    if (!xmllint.isEmpty()) {
        QProcess p;
        p.start(xmllint, {QStringLiteral("--noout"), path("Saal.ovr")});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    }

    const std::unique_ptr<TOV_Group> r = ParseRoomFile(path("Saal.ovr"));
    EXPECT_EQ(r->EName(), room.EName());
    ASSERT_EQ(r->ChildCount(), 1);
    EXPECT_EQ(r->ChildAt(0)->RotationAngle(), 270);
    // The raw text is compared because EHint treats the hint of an object that is no user object
    // as a key.
    EXPECT_EQ(r->ChildAt(0)->RawHint(), QStringLiteral("a\nb"));
    EXPECT_EQ(r->HelpLines()->Count(), 1);
    // Writing what was read gives the same file.
    r->SetERect(room.ERect());
    ASSERT_TRUE(r->SaveRoomData(path("Saal2.ovr")));
    EXPECT_EQ(RoomTestEnv::read(path("Saal2.ovr")), RoomTestEnv::read(path("Saal.ovr")));
}
