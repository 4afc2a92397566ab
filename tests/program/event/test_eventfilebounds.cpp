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

QByteArray Number(int i) { return QByteArray::number(i); }

// Guest i (key i + 1) on lines of its own, `extra` inside its data block.
QByteArray Guest(int i, const QByteArray& extra = {})
{
    return "<guest key=\"" + Number(i + 1) + "\">\n<guest-data>\n<SURNAME>Guest " + Number(i) + "</SURNAME>\n" + extra +
        "</guest-data>\n</guest>\n";
}

// Ten relations to other guests.
QByteArray RelatedGuest(int i)
{
    QByteArray links;
    for (int k = 1; k <= 10; ++k)
        links += (k > 1 ? "|" : "") + Number(i + k) + ":L5";
    return Guest(i, "<GUESTLINKS>" + links + "</GUESTLINKS>\n");
}

QByteArray Field(int i) { return "<F" + Number(i) + ">v</F" + Number(i) + ">\n"; }

QByteArray Group(int i) { return "<guest-group groupid=\"G" + Number(i) + "\"></guest-group>\n"; }

QByteArray Report(int i) { return "<report description=\"R" + Number(i) + "\" template=\"list\"></report>\n"; }

QByteArray RoleImage(int i) { return "<roleimage id=\"" + Number(300 + i) + "\" name=\"I\" type=\"0\"/>\n"; }

QByteArray MemberRole(int i) { return "<member-role id=\"" + Number(i % 2000 + 1) + "\"/>\n"; }

QByteArray Attribute(int i) { return " a" + Number(i) + "=\"0\"\n"; }

// A guest of twenty fields in a group of its own every tenth, three
// relations: what the largest event holds per guest.
QByteArray FullGuest(int i)
{
    QByteArray fields = "<FIRSTNAME>First " + Number(i) + "</FIRSTNAME>\n<GROUPID>G" + Number(i / 10) +
        "</GROUPID>\n<GUESTLINKS>" + Number((i + 1) % 50000 + 1) + ":L5|" + Number((i + 7) % 50000 + 1) + ":H2|" +
        Number((i + 13) % 50000 + 1) + ":L1</GUESTLINKS>\n";
    for (int k = 0; k < 16; ++k)
        fields += "<FIELD" + Number(k) + ">Value " + Number(k) + " &amp; \"x\"</FIELD" + Number(k) + ">\n";
    return Guest(i, fields);
}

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
    QString file(const QByteArray& name) const { return docsDir.filePath(QString::fromLatin1(name)); }

    // The refusal of a file, or "" when it is read.
    static QString Refusal(const QString& path)
    {
        try {
            if (path.endsWith(".ovr"))
                ParseRoomFile(path);
            else
                LoadEventFile(path);
        } catch (const EEventFileError& e) {
            return e.message();
        }
        return QString();
    }
};

struct Generated {
    const char* name;
    QByteArray head;
    std::function<QByteArray(int)> line;
    QByteArray tail;
};

const QByteArray kDeclaredEvent = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<orvanel-event version=\"2.0\">\n";

// A file that builds more than any event is refused where it passes the
// bound, naming the line; a file of twice as much is refused in about the
// same time (the reader stops at the bound), within little memory. One test
// a bound, so each stays short under the sanitizers.
struct RefusalCase {
    Generated file;
    int count;       // lines the generator makes; a file of twice as many is refused too
    qint64 line;     // where the refusal stands (0: not checked)
    QString refusal; // the reason
    // The most memory the reading may take: what the bound lets the file
    // build before it is refused.
    long megabytes = 300;
};

std::vector<RefusalCase> RefusalCases()
{
    const QByteArray roomFileHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n" + kRoomHead;
    const QByteArray guestsHead = kDeclaredEvent + "<guests>\n";
    const QByteArray guestsTail = "</guests>\n</orvanel-event>\n";
    const auto fortyFields = [](int i) {
        QByteArray extra;
        for (int k = 0; k < 40; ++k)
            extra += Field(k);
        return Guest(i, extra);
    };
    return {
        // Room 2,001 starts on line 4 + 4 * 2000.
        {{"rooms.ove", kEventHead, EmptyRoom, kEventTail}, 3000, 8004, "the file holds more than 2000 rooms"},
        // Seat 50,001 stands on line 7 + 50000 (the place is where its start tag ends).
        {{"seats.ove", kEventHead + kRoomHead, Seat, kRoomTail + kEventTail},
         75000,
         50007,
         "the file builds more than 50000 seats"},
        {{"seats.ovr", roomFileHead, Seat, kRoomTail}, 75000, 50005, "the file builds more than 50000 seats"},
        // Shapes beside the table, the first room object.
        {{"shapes.ove", kEventHead + kRoomHead, Rect, kRoomTail + kEventTail},
         150000,
         100006,
         "the file builds more than 100000 room objects"},
        // One guest of ever more fields.
        {{"fields.ove", guestsHead + "<guest key=\"1\">\n<guest-data>\n", Field,
          "</guest-data>\n</guest>\n" + guestsTail},
         3000,
         0,
         "a record holds more than 1000 fields"},
        // Guest 50,001 starts on line 4 + 5 * 50000.
        {{"guests.ove", guestsHead, [](int i) { return Guest(i); }, guestsTail},
         75000,
         250004,
         "the file holds more than 50000 guests"},
        // Group 20,001 on line 4 + 20000.
        {{"groups.ove", kDeclaredEvent + "<guest-groups>\n", Group, "</guest-groups>\n</orvanel-event>\n"},
         30000,
         20004,
         "the file holds more than 20000 guest groups"},
        // Ten relations a guest: guest 25,001 passes the bound.
        {{"relations.ove", guestsHead, RelatedGuest, guestsTail},
         37500,
         0,
         "the file holds more than 250000 relations"},
        {{"reports.ove", kDeclaredEvent + "<reports>\n", Report, "</reports>\n</orvanel-event>\n"},
         1500,
         1004,
         "the file holds more than 1000 reports"},
        {{"roleimages.ove", kDeclaredEvent + "<image-config>\n", RoleImage, "</image-config>\n</orvanel-event>\n"},
         3000,
         2052,
         "the file holds more than 2048 role images"},
        {{"members.ove", kDeclaredEvent + "<role-config>\n<role id=\"2047\" name=\"All\">\n", MemberRole,
          "</role>\n</role-config>\n</orvanel-event>\n"},
         30000,
         20005,
         "the file names more than 20000 role members"},
        // A million fields are held before the refusal, some 300 bytes each.
        {{"allfields.ove", guestsHead, fortyFields, guestsTail},
         37500,
         0,
         "the file holds more than 1000000 fields",
         450},
        // An element of ever more attributes: the 257th (key and 256 more)
        // on line 4 + 256.
        {{"attributes.ove", guestsHead + "<guest key=\"1\"\n", Attribute, "/>\n" + guestsTail},
         150000,
         260,
         "an element has more than 256 attributes"},
    };
}

// A case is named by its file in the test's output.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.file.name; }

class EventFileRefusal : public EventFileBoundsTest, public ::testing::WithParamInterface<RefusalCase> {};

// "rooms.ove" names its case rooms_ove.
std::string CaseName(const char* file)
{
    std::string name = file;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

} // namespace

TEST_P(EventFileRefusal, IsRefusedWhereItPassesTheBound)
{
    const RefusalCase& c = GetParam();
    QString path[2];
    for (int k = 0; k < 2; ++k) {
        path[k] = file(QByteArray::number(k) + c.file.name);
        WriteGenerated(path[k], c.file.head, c.count << k, c.file.line, c.file.tail);
    }
    const QString where = c.line ? QStringLiteral("line %1, column ").arg(c.line) : QStringLiteral("line ");
    // An event file refused says first that it was not opened.
    const auto lead = [](const QString& p) {
        return p.endsWith(".ovr") ? p + ": "
                                  : QStringLiteral("The event file %1 cannot be read and was not opened; "
                                                   "the open event stays as it was.\n")
                                        .arg(p);
    };
    const ovtest::MemoryPeak peak;
    const double growth = ovtest::DoublingGrowth(
        [&](int n) {
            const QString& p = path[n == c.count ? 0 : 1];
            const QString refused = Refusal(p);
            EXPECT_TRUE(refused.startsWith(lead(p) + where)) << c.file.name << ": " << refused.toStdString();
            EXPECT_TRUE(refused.endsWith(": " + c.refusal)) << c.file.name << ": " << refused.toStdString();
        },
        c.count, ovtest::kSanitizedBuild ? 1 : 2);
    EXPECT_LT(growth, ovtest::kLinearGrowth) << c.file.name;
    EXPECT_LT(peak.megabytes(), c.megabytes) << c.file.name;
    for (const QString& p : path)
        QFile::remove(p);
}

INSTANTIATE_TEST_SUITE_P(FilesBuildingMoreThanAnyEvent, EventFileRefusal, ::testing::ValuesIn(RefusalCases()),
                         [](const auto& info) { return CaseName(info.param.file.name); });

namespace {

// Within the bounds the reader's work grows with the file: half the most
// rooms a file may hold against the most, half the room objects (seats and
// shapes) against the most, a quarter of the most guests against half
// (with their fields, groups and relations), and groups that take role
// ids. One test a kind of content.
struct LinearCase {
    Generated file;
    int most;
    std::function<void(TEventDataset*, int)> check;
};

std::vector<LinearCase> LinearCases()
{
    const auto seatsThenShapes = [](int i) { return i < MaxSeatsPerText / 2 ? Seat(i) : Rect(i); };
    return {
        {{"rooms.ove", kEventHead, EmptyRoom, kEventTail},
         MaxRoomsPerText,
         [](TEventDataset* ev, int n) { EXPECT_EQ(ev->RoomList()->Count(), n); }},
        {{"objects.ove", kEventHead + kRoomHead, seatsThenShapes, kRoomTail + kEventTail},
         MaxRoomObjectsPerText - 2,
         [](TEventDataset* ev, int n) { EXPECT_EQ(ev->RoomList()->RoomGroupAt(0)->ChildAt(0)->ChildCount(), n); }},
        {{"guests.ove", kDeclaredEvent + "<guests>\n", FullGuest, "</guests>\n</orvanel-event>\n"},
         MaxGuestsPerText / 2,
         [](TEventDataset* ev, int n) {
             EXPECT_EQ(ev->GuestList()->count(), n);
             EXPECT_EQ(ev->GroupList()->count(), (n + 9) / 10);
         }},
        // Every group asks for the first role id from 256 that is free (of
        // the 1,792 there are).
        {{"groups.ove", kDeclaredEvent + "<guest-groups>\n", Group, "</guest-groups>\n</orvanel-event>\n"},
         1600,
         [](TEventDataset* ev, int n) { EXPECT_EQ(ev->GroupList()->count(), n); }},
    };
}

void PrintTo(const LinearCase& c, std::ostream* os) { *os << c.file.name; }

class EventFileWithinBounds : public EventFileBoundsTest, public ::testing::WithParamInterface<LinearCase> {};

} // namespace

TEST_P(EventFileWithinBounds, IsReadAndFreedInLinearTime)
{
    const LinearCase& c = GetParam();
    // A group's new role still looks through the role ids the event's guests
    // and seats use, while free ids are left (at most 1,792 looks): groups
    // grow a little past linear, far below their square's 4.
    const auto bound = [](const char* name) { return QByteArray(name) == "groups.ove" ? 3.5 : ovtest::kLinearGrowth; };
    QString path[2];
    const int half = c.most / 2;
    for (int k = 0; k < 2; ++k) {
        path[k] = file(QByteArray::number(k) + c.file.name);
        WriteGenerated(path[k], c.file.head, half << k, c.file.line, c.file.tail);
    }
    const double growth = ovtest::DoublingGrowth(
        [&](int n) {
            const std::unique_ptr<TEventDataset> event = LoadEventFile(path[n == half ? 0 : 1]);
            c.check(event.get(), n);
        },
        half, ovtest::kSanitizedBuild ? 1 : 2);
    EXPECT_LT(growth, bound(c.file.name)) << c.file.name;
    for (const QString& p : path)
        QFile::remove(p);
}

INSTANTIATE_TEST_SUITE_P(TheMostAFileMayHold, EventFileWithinBounds, ::testing::ValuesIn(LinearCases()),
                         [](const auto& info) { return CaseName(info.param.file.name); });

// Groups take the first ids from 256 that no role has, as many as there are;
// the groups beyond them have no role of their own.
TEST_F(EventFileBoundsTest, GroupRolesTakeTheFirstFreeIdsUntilNoneIsLeft)
{
    const QString path = file("groupids.ove");
    WriteGenerated(path,
                   kDeclaredEvent +
                       "<role-config>\n<role id=\"0\" name=\"Root\"></role>\n"
                       "<role id=\"256\" name=\"A\"></role>\n<role id=\"258\" name=\"B\"></role>\n"
                       "</role-config>\n<guest-groups>\n",
                   1800, Group, "</guest-groups>\n</orvanel-event>\n");
    const std::unique_ptr<TEventDataset> event = LoadEventFile(path);
    TGroupList* groups = event->GroupList();
    ASSERT_EQ(groups->count(), 1800);
    const auto roleId = [&](int i) {
        IRole* role = groups->GroupAt(i)->GroupRole();
        return role ? role->RoleID() : -1;
    };
    EXPECT_EQ(roleId(0), 257);
    EXPECT_EQ(roleId(1), 259);
    EXPECT_EQ(roleId(2), 260);
    EXPECT_EQ(roleId(1789), 2047);
    EXPECT_EQ(roleId(1790), -1);
    EXPECT_EQ(roleId(1799), -1);
}

// A file larger than four times the largest event the bounds let through is
// refused unread.
TEST_F(EventFileBoundsTest, FilesBeyondTheSizeBoundAreRefusedUnread)
{
    const QString path = file("large.ove");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kDeclaredEvent);
    ASSERT_TRUE(f.resize(129LL * 1024 * 1024)); // a sparse file: no disk is written
    f.close();
    EXPECT_EQ(Refusal(path), path + ": not a readable event file");
    QFile::remove(path);
}
