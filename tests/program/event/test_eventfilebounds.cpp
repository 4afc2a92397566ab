// What an event or room file may build: files of more rooms, room objects or
// seats than any real event are refused where they pass the bound, quickly
// and within little memory; and files within the bounds are read and freed
// in time linear in what they hold.

#include "eventtestenv.h"

#include "event/roomreader.h"
#include "support/hostileinput.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <limits>

namespace {

// Writes a file piece by piece (no copy of it is held in memory): a head,
// `count` lines made by `line`, a tail.
void WriteGenerated(const QString& path, const QByteArray& head, int count, const std::function<QByteArray(int)>& line,
                    const QByteArray& tail)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(head);
    QByteArray piece;
    for (int i = 0; i < count; ++i) {
        piece += line(i);
        if (piece.size() > 1 << 20) {
            f.write(piece);
            piece.clear();
        }
    }
    f.write(piece);
    f.write(tail);
}

const QByteArray kEventHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<orvanel-event version=\"2.0\">\n<rooms>\n";
const QByteArray kEventTail = "</rooms>\n</orvanel-event>\n";
// A room holding one table; the objects follow on lines of their own.
const QByteArray kRoomHead = "<room description=\"Hall\">\n<group left=\"0\" top=\"0\" width=\"600\" height=\"600\" "
                             "name=\"Hall\" >\n<table left=\"0\" top=\"0\" width=\"600\" height=\"60\" "
                             "segment-type=\"rctable2\" shape=\"RECT\">\n";
const QByteArray kRoomTail = "</table>\n</group>\n</room>\n";

QByteArray EmptyRoom(int i)
{
    const QByteArray name = "Room " + QByteArray::number(i);
    return "<room description=\"" + name + "\">\n<group left=\"0\" top=\"0\" width=\"600\" height=\"600\" name=\"" +
        name + "\" >\n</group>\n</room>\n";
}

QByteArray Seat(int i)
{
    return "<seat left=\"" + QByteArray::number(i % 1000 * 60) +
        "\" top=\"0\" width=\"60\" height=\"60\" orientation=\"1\" labelpos=\"6\" role-id=\"0\" ></seat>\n";
}

QByteArray Rect(int i)
{
    return "<rect left=\"" + QByteArray::number(i % 1000) + "\" top=\"0\" width=\"10\" height=\"10\"/>\n";
}

// The processor time the process has used, in milliseconds (a machine
// busy with other work does not count).
long long CpuMilliseconds() { return static_cast<long long>(std::clock()) * 1000 / CLOCKS_PER_SEC; }

class EventFileBoundsTest : public EventTest {
protected:
    void SetUp() override
    {
        EventTest::SetUp();
        shippedConfig();
        programRoles();
        mainForm.loading = true;
    }
    void TearDown() override
    {
        mainForm.loading = false;
        EventTest::TearDown();
    }
    QString file(const char* name) const { return docsDir.filePath(QString::fromLatin1(name)); }

    // The read, refused or not, with everything it built freed, within a
    // second of processor time and 100 MB more than the process held before
    // (the sanitizer build: its own bounds). The fastest of three reads
    // counts: a machine busy with other work makes a read slower, never
    // faster.
    template <class F>
    void withinASecond(const char* what, F&& read)
    {
        long long fastest = std::numeric_limits<long long>::max();
        long megabytes = 0;
        for (int i = 0; i < (ovtest::kSanitizedBuild ? 1 : 3) && fastest >= 1000; ++i) {
            const ovtest::MemoryPeak peak;
            const long long start = CpuMilliseconds();
            read();
            fastest = std::min(fastest, CpuMilliseconds() - start);
            megabytes = std::max(megabytes, peak.megabytes());
        }
        EXPECT_LT(fastest, ovtest::kSanitizedBuild ? ovtest::kRefusalMilliseconds : 1000) << what;
        EXPECT_LT(megabytes, 100) << what;
    }
};

} // namespace

TEST_F(EventFileBoundsTest, FilesBuildingMoreThanAnyEventAreRefusedWhereTheyPassTheBound)
{
    const QByteArray roomFileHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n" + kRoomHead;
    const struct {
        const char* name;
        QByteArray head;
        int count;
        std::function<QByteArray(int)> line;
        QByteArray tail;
        QString refusal;
    } cases[] = {
        // 100,000 empty rooms (11 MB): room 2,001 starts on line 4 + 4 * 2000.
        {"rooms.ove", kEventHead, 100000, EmptyRoom, kEventTail,
         QStringLiteral("line 8004, column 31: the file holds more than 2000 rooms")},
        // A table of 300,000 seats (30 MB): seat 50,001 stands on line 7 +
        // 50000 (the place is where its start tag ends).
        {"seats.ove", kEventHead + kRoomHead, 300000, Seat, kRoomTail + kEventTail,
         QStringLiteral("line 50007, column 89: the file builds more than 50000 seats")},
        {"seats.ovr", roomFileHead, 300000, Seat, kRoomTail,
         QStringLiteral("line 50005, column 89: the file builds more than 50000 seats")},
        // 400,000 shapes (22 MB) beside the table, the first room object.
        {"shapes.ove", kEventHead + kRoomHead, 400000, Rect, kRoomTail + kEventTail,
         QStringLiteral("line 100006, column 50: the file builds more than 100000 room objects")},
    };
    for (const auto& c : cases) {
        const QString path = file(c.name);
        WriteGenerated(path, c.head, c.count, c.line, c.tail);
        const bool roomFile = path.endsWith(".ovr");
        withinASecond(c.name, [&] {
            QString refused;
            if (roomFile) {
                TRoomReadResult room = ReadRoomFile(path);
                EXPECT_FALSE(room.root) << c.name;
                refused = room.error;
            } else {
                try {
                    LoadEventFile(path);
                    ADD_FAILURE() << c.name << " was read";
                } catch (const EEventFileError& e) {
                    refused = e.message();
                }
            }
            // An event file refused says first that it was not opened.
            const QString expected = roomFile ? path + ": " + c.refusal
                                              : QStringLiteral("The event file %1 cannot be read and was not opened; "
                                                               "the open event stays as it was.\n%2")
                                                    .arg(path, c.refusal);
            EXPECT_EQ(refused, expected) << c.name;
        });
        QFile::remove(path);
    }
}

// Within the bounds the reader's work grows with the file: the most rooms a
// file may hold, and the most room objects (a table of the most seats, and
// shapes), are read and freed again within the time a refusal may take.
TEST_F(EventFileBoundsTest, TheMostAFileMayHoldIsReadAndFreedInLinearTime)
{
    const QString rooms = file("rooms.ove");
    WriteGenerated(rooms, kEventHead, MaxRoomsPerText, EmptyRoom, kEventTail);
    withinASecond("rooms", [&] { EXPECT_EQ(LoadEventFile(rooms)->RoomList()->Count(), MaxRoomsPerText); });
    const QString objects = file("objects.ove");
    const auto seatsThenShapes = [](int i) { return i < MaxSeatsPerText ? Seat(i) : Rect(i); };
    WriteGenerated(objects, kEventHead + kRoomHead, MaxRoomObjectsPerText - 1, seatsThenShapes, kRoomTail + kEventTail);
    withinASecond("objects", [&] {
        const std::unique_ptr<TEventDataset> event = LoadEventFile(objects);
        TOV_Group* room = event->RoomList()->RoomGroupAt(0);
        int total = 0, occupied = 0;
        room->CalcSeatCount(total, occupied);
        EXPECT_EQ(total, MaxSeatsPerText);
        EXPECT_EQ(room->ChildAt(0)->ChildCount(), MaxRoomObjectsPerText - 1);
    });
}
