// The event file: round trips of the sample and of generated events, format
// conversions, refused and damaged files, room files, object XML and report
// files.

#include "eventgenerator.h"
#include "eventtestenv.h"

#include "event/role.h"
#include "foundation/ovexceptions.h"
#include "rooms/graphics.h"
#include "rooms/guestlink.h"
#include "rooms/helplines.h"
#include "rooms/infolabel.h"
#include "rooms/keptelement.h"
#include "rooms/objectgroup.h"
#include "rooms/printarea.h"
#include "rooms/roomxmlreader.h"
#include "rooms/seat.h"
#include "rooms/segmentobject.h"
#include "rooms/shapes.h"
#include "rooms/table.h"
#include "rooms/tablefactory.h"
#include "support/program/datasetlines.h"

namespace {

// What a reader must bring back: every guest with its fields, group, seat
// and links; every group; every room's objects.
QStringList Summary(TEventDataset* ev)
{
    // The lists are walked in stored order and the result is compared as a whole, so a reader that
    // brings back the right guests, groups or rooms in another order fails as well as one that
    // loses a field.
    QStringList lines;
    TPersonList* guests = ev->GuestList();
    for (int i = 0; i < guests->count(); ++i) {
        TOV_Guest* g = guests->GuestAt(i);
        QString seat;
        // A guest without a seat leaves the text empty, while a seat without a table object shows
        // as "?". The two cases therefore stay apart in a comparison: a guest at seat 3 of table
        // T1 would give "T1/3".
        if (g->Seat())
            seat = g->Seat()->ETableObject() ? g->Seat()->ETableObject()->ETableID() + "/" + g->Seat()->SeatID() : "?";
        // The first arg call fills %1 to %4 together; the chained calls then each take the lowest
        // marker still open, so their order must follow links, escort, role and state. An escort
        // is written by key, not by pointer, so summaries of two separately read events can be
        // compared.
        lines << QString("guest %1 %2 group=%3 seat=%4 links=%5 escort=%6 role=%7 state=%8")
                     .arg(g->Key(), g->GuestName(), g->Group() ? g->Group()->EGroupID() : QString(), seat)
                     .arg(g->GuestlinkCount())
                     .arg(g->Escort() ? g->Escort()->Key() : QString())
                     .arg(g->ERole())
                     .arg(int(g->GuestState()));
        // The guest's own data lines follow its heading line directly, so a difference in a field
        // shows up under the guest it belongs to.
        lines << DataSetLines(*g->GuestData());
    }
    for (int i = 0; i < ev->GroupList()->count(); ++i) {
        TOV_GuestGroup* grp = ev->GroupList()->GroupAt(i);
        // A group without a role is written as role=-1, which keeps the summary usable for such a
        // group and makes a role lost in reading visible as a changed number.
        lines << QString("group %1 %2 members=%3 role=%4 colours=%5/%6")
                     .arg(grp->EGroupID(), grp->GroupName())
                     .arg(grp->GuestCount())
                     .arg(grp->GroupRole() ? grp->GroupRole()->RoleID() : -1)
                     .arg(grp->GroupColor())
                     .arg(grp->GroupEntryColor());
    }
    for (int i = 0; i < ev->RoomList()->Count(); ++i) {
        TOV_Group* room = ev->RoomList()->RoomGroupAt(i);
        // CalcSeatCount hands back both numbers through its arguments, total first, but the line
        // prints occupied first: 90 guests on 120 seats read "seats=90/120".
        int total = 0, occupied = 0;
        room->CalcSeatCount(total, occupied);
        lines << QString("room %1 objects=%2 seats=%3/%4")
                     .arg(room->EName())
                     .arg(room->ChildCount())
                     .arg(occupied)
                     .arg(total);
    }
    return lines;
}

// Reads and writes event texts in a program that has the shipped configuration and its roles.
// Tests either replace the open event with open() and look at the fixture's event, or call
// parse(), which hands them a separate event and leaves the open one where it is.
class EventFileTest : public EventTest {
protected:
    void SetUp() override
    {
        EventTest::SetUp();
        shippedConfig();
        // The result is dropped here, as the call is made for its effect; tests reach the
        // program's roles by calling it again. The shipped configuration is put in place first.
        programRoles();
    }

    // The file of a built event is read, written, read and written again:
    // both reads give the built event and both writes the same text. The
    // first read differs from the built event's file only where table
    // segments read outline colours as opaque (outlines of width 0, never
    // drawn).
    void roundTrip(std::unique_ptr<TEventDataset> built, const QString& name)
    {
        // Ownership moves into the fixture, so the caller's pointer is null after the call.
        // Callers that want to check more afterwards must look at the fixture's event, which by
        // then is the one read last.
        event = std::move(built);
        install();
        // The text and the summary must both be taken now: open() below puts another event in this
        // one's place, and the built event can no longer be asked.
        const QByteArray file = text(event.get());
        const QStringList summary = Summary(event.get());
        const QString path = program(name);
        WriteFile(path, file);
        EXPECT_EQ(XmlLint(path), "");
        // The counts and cost sums are computed by the event when a field is read, and setting
        // them is refused. Finding one as an element would mean that a computed value had been
        // stored in the file.
        EXPECT_FALSE(file.contains("<COUNT_"));
        EXPECT_FALSE(file.contains("<COSTSUM_"));

        open(file);
        EXPECT_EQ(Summary(event.get()), summary);
        const QByteArray first = text(event.get());
        QByteArray normalised = file;
        // This is a plain text replacement, so it depends on the writer putting linewidth directly
        // before linecolor with one blank between them. An outline colour next to any other width
        // is not touched and must come back exactly as it was.
        normalised.replace("linewidth=\"0\" linecolor=\"#00000000\"", "linewidth=\"0\" linecolor=\"#FF000000\"");
        // Comparing inside EXPECT_TRUE keeps a failure to this one message; EXPECT_EQ would print
        // both event files in full.
        EXPECT_TRUE(first == normalised) << "the first write differs from the file";
        // The second round starts from the first write, not from the built event's text. If it
        // gives the same bytes again, reading and writing have settled, and saving an opened file
        // repeatedly does not change it any further.
        open(first);
        EXPECT_EQ(Summary(event.get()), summary);
        const QByteArray second = text(event.get());
        EXPECT_TRUE(second == first) << "the second write differs; both are in the test's own folder";
        // The three stages are kept just when one of the comparisons failed. Comparing .file with
        // .first shows what the first read changed, and .first with .second shows what still moves
        // after that.
        if (second != first || first != normalised) {
            WriteFile(OwnFile(name + ".file"), file);
            WriteFile(OwnFile(name + ".first"), first);
            WriteFile(OwnFile(name + ".second"), second);
        }
    }

    // The name x.ove is no file on disk; it is what the reader puts into its messages, and the
    // test of the refused files expects it there. The event belongs to the caller and is not
    // installed as the open one.
    std::unique_ptr<TEventDataset> parse(const QByteArray& text) { return ParseEventBuffer(text, "x.ove"); }
};

TEST_F(EventFileTest, SampleWeddingRoundTrips)
{
    // The counter belongs to the group class and not to one event, so it carries on from whatever
    // ran before. Starting it afresh makes the colours of the built groups independent of the
    // order in which tests run.
    TOV_GuestGroup::ResetColorCounterForTests();
    std::unique_ptr<TEventDataset> sample = BuildSampleWedding();
    // These checks of the built event have to stand before the round trip, because sample is empty
    // once it has been moved into it.
    EXPECT_GE(sample->GuestList()->count(), 110);
    EXPECT_EQ(sample->RoomList()->Count(), 2);
    roundTrip(std::move(sample), "wedding.ove");

    // The event's own role came back into the program's configuration.
    TOV_Role* maids = programRoles()->FindRoleByName("Bridesmaids");
    ASSERT_NE(maids, nullptr);
    // The ampersand has to be escaped on writing and resolved again on reading, in each of the two
    // rounds; one step missing or done twice would show here as a changed text.
    EXPECT_EQ(maids->RoleInfo(), "Help the bride & keep the rings");
    // The bridesmaids' seats take the guests of that role, and no friend.
    TOV_Guest* maid = nullptr;
    TOV_Guest* friendGuest = nullptr;
    // The loop keeps the first guest found of each kind. The friend must have role 4 and also
    // belong to the group FRIENDS_UNI, and the group pointer is tested before its id is asked,
    // since a guest need not have a group.
    for (int i = 0; i < event->GuestList()->count(); ++i) {
        TOV_Guest* g = event->GuestList()->GuestAt(i);
        if (!maid && g->ERole() == maids->RoleID())
            maid = g;
        if (!friendGuest && g->ERole() == 4 && g->Group() && g->Group()->EGroupID() == "FRIENDS_UNI")
            friendGuest = g;
    }
    // Both must be assertions that end the test, as the compatibility checks below are handed
    // these pointers.
    ASSERT_NE(maid, nullptr);
    ASSERT_NE(friendGuest, nullptr);
    EXPECT_TRUE(maids->IsCompatible(maid));
    EXPECT_FALSE(maids->IsCompatible(friendGuest));
    EXPECT_NE(programRoles()->RoleImageList()->GetImageByID(300), nullptr);
    // The expected texts hold the characters that XML treats specially, an ampersand, angle
    // brackets and a line break, once each in a room name, an event field and a plan field, so
    // escaping is tried in three different parts of the file.
    EXPECT_EQ(event->RoomList()->RoomNameAt(0), "Banquet hall & terrace");
    EXPECT_EQ(event->GetField("EVT_LOCATION"), "Gut Rosenhof <Festsaal>");
    EXPECT_EQ(event->EventPlanData()->GetField("PLAN_NOTES"), "Speeches after the main course\nCake at 22:00");
    EXPECT_EQ(event->ReportList()->Count(), 1);
    EXPECT_EQ(event->ReportList()->ReportAt(0)->FReportData()->GetField("SORTING"), "TABLE");
    EXPECT_TRUE(event->LoadWarnings().isEmpty()) << event->LoadWarnings().join('\n').toStdString();
}

TEST_F(EventFileTest, TheShippedSampleReadsAndWritesBackTheSame)
{
    const QByteArray shipped = ReadAll(SourceFile("examples/sample_wedding.ove"));
    // An unreadable or empty sample stops the test here, instead of turning up below as a parse
    // error that says nothing about the missing file.
    ASSERT_FALSE(shipped.isEmpty());
    EXPECT_EQ(XmlLint(SourceFile("examples/sample_wedding.ove")), "");
    open(shipped);
    EXPECT_GE(event->GuestList()->count(), 110);
    EXPECT_GE(event->GroupList()->count(), 8);
    EXPECT_EQ(event->RoomList()->Count(), 2);
    EXPECT_GT(event->SeatedCount(), 90);
    // The first write is not held against the shipped bytes, so the sample may be laid out
    // differently from what the writer produces. What is required is that the contents survive and
    // that the next write repeats this one exactly.
    const QByteArray first = text(event.get());
    const QStringList summary = Summary(event.get());
    open(first);
    EXPECT_EQ(Summary(event.get()), summary);
    EXPECT_EQ(text(event.get()), first);
}

TEST_F(EventFileTest, GeneratedLargeEventRoundTrips)
{
    TOV_GuestGroup::ResetColorCounterForTests();
    std::unique_ptr<TEventDataset> large = GenerateLargeEvent(60, 10);
    // The two arguments multiply: 60 groups of 10 guests give 600 seated guests. The group count
    // is checked again after the round trip, on the event that was read.
    EXPECT_EQ(large->SeatedCount(), 600);
    roundTrip(std::move(large), "large.ove");
    // After roundTrip the fixture's event is the one from the second read, so this counts links
    // that have been through the file twice, not the ones the generator made.
    EXPECT_EQ(event->GuestList()->GuestAt(0)->GuestlinkCount(), 3); // two wishes and the escort
    EXPECT_EQ(event->GroupList()->count(), 60);
}

TEST_F(EventFileTest, OlderFormatsAreConverted)
{
    // The text lacks its opening element on purpose: each call below puts its own in front, so the
    // three versions are read from the same contents. The blanks around Usher and 7 show which
    // values a conversion trims.
    const QByteArray body = "<role-config><role id=\"0\" name=\"All\"><member-role id=\"40\"/></role>"
                            "<role id=\"40\" name=\"Usher\"></role></role-config>"
                            "<guest-groups><guest-group groupid=\"G1\"><guestgroup-data><IMAGE>5</IMAGE>"
                            "</guestgroup-data></guest-group></guest-groups>"
                            "<guests><guest key=\"1\"><guest-data><EVENTROLE> Usher </EVENTROLE><IMAGE> 7 </IMAGE>"
                            "</guest-data></guest><guest key=\"2\"><guest-data><EVENTROLE>Nobody</EVENTROLE>"
                            "</guest-data></guest></guests></orvanel-event>";
    // The guest is used without a test for null, so the helper may be called just for keys that
    // the text above defines.
    auto field = [](TEventDataset* ev, const char* key, const char* name) {
        return ev->GetGuest(key)->GuestData()->GetField(name);
    };
    // In version 1.0 a guest's role is stored by name. " Usher " is trimmed, found as role 40 and
    // replaced by "40"; "Nobody" matches no role and becomes empty. The guest's image keeps its
    // blanks, while the group's image 5 is read as 215.
    auto v1 = parse("<orvanel-event version=\"1.0\">" + body);
    EXPECT_EQ(field(v1.get(), "1", "EVENTROLE"), "40");
    EXPECT_EQ(v1->GetGuest("1")->ERole(), 40);
    EXPECT_EQ(field(v1.get(), "2", "EVENTROLE"), "");
    EXPECT_EQ(field(v1.get(), "1", "IMAGE"), " 7 ");
    EXPECT_EQ(v1->GetGroup("G1")->GroupData()->GetField("IMAGE"), "215");

    // Version 2.0 is taken as it stands: the role text keeps its name and blanks and the group
    // image stays 5. Converting a current file again would alter values that are already in their
    // final form.
    auto v2 = parse("<orvanel-event version=\"2.0\">" + body);
    EXPECT_EQ(field(v2.get(), "1", "EVENTROLE"), " Usher ");
    EXPECT_EQ(v2->GetGroup("G1")->GroupData()->GetField("IMAGE"), "5");

    // A file without a version attribute counts as older than 1.0. It gets the conversions seen
    // for 1.0 and, in addition, the guest's image is trimmed from " 7 " to "7".
    auto v0 = parse("<orvanel-event>" + body);
    EXPECT_EQ(field(v0.get(), "1", "IMAGE"), "7");
    EXPECT_EQ(field(v0.get(), "1", "EVENTROLE"), "40");
    EXPECT_EQ(v0->GetGroup("G1")->GroupData()->GetField("IMAGE"), "215");
}

TEST_F(EventFileTest, FieldsTheFileLacksKeepTheirDefaultsAndBrIsNoField)
{
    WriteFile(program("config/ovdefaults.ini"), "[EVENTDATA]\r\nEVT_CURRENCY=EUR\r\nEVT_NAME=Unnamed\r\n");
    // The settings files were opened before ovdefaults.ini was written, so they are closed and
    // opened again to make the two defaults visible to the event created next.
    CloseProgramSettingsFiles();
    OpenProgramSettingsFiles();
    auto ev = parse("<orvanel-event version=\"2.0\"><event-data><EVT_NAME>Feast</EVT_NAME>"
                    "<NOTES>first<br/>second</NOTES><TEXT>a field, not an object</TEXT><EMPTY></EMPTY>"
                    "</event-data></orvanel-event>");
    // The file says nothing about the currency, so the default EUR stays; the event name is in
    // both places and the file's value wins over "Unnamed".
    EXPECT_EQ(ev->GetField("EVT_CURRENCY"), "EUR");
    EXPECT_EQ(ev->GetField("EVT_NAME"), "Feast");
    // The text behind the line break is not joined on and br does not become a field of its own,
    // as the found flag below confirms.
    EXPECT_EQ(ev->GetField("NOTES"), "first");
    EXPECT_EQ(ev->GetField("TEXT"), "a field, not an object");
    // The flag starts as true, so the false expected after the call must have been written by
    // GetField and cannot be a leftover.
    bool found = true;
    ev->GetField("br", found);
    EXPECT_FALSE(found);
    ev->GetField("EMPTY", found);
    EXPECT_FALSE(found);
}

TEST_F(EventFileTest, RefusedFilesNameTheirPlaceAndLeaveTheOpenEventAlone)
{
    // The temporary event lives until the end of this statement, long enough for its text to be
    // written and read back. From here the open event is one that came from a file, with that
    // file's roles in the program.
    open(text(BuildSampleWedding().get()));
    const QStringList summary = Summary(event.get());
    const int roleCount = programRoles()->RoleList()->count();
    const QByteArray good = text(event.get());

    const QByteArray truncated = good.left(good.size() / 2);
    const QByteArray end = QByteArray::number(truncated.count('\n') + 1);
    // Each expected place can be counted from the text. A repeated key or id is reported just
    // behind its start tag: <guest key="1"/> has 16 characters, so column 17. An overflowing
    // coordinate is reported where its attribute begins: in <table left=... that is column 8.
    struct Case {
        QByteArray text;
        QString refusal; // the reader's place and reason, after the lead-in
    };
    const Case cases[] = {
        {truncated, "line " + end + ", column "},
        {"<orvanel-event version=\"2.0\"><guests>\n<guest key=\"1\"/>\n<guest key=\"1\"/></guests></orvanel-event>",
         "line 3, column 17: the guest key 1 is used twice, on line 2 and on line 3"},
        // Keys are numbers, however they are spelt.
        {"<orvanel-event><guests>\n<guest key=\"5\"/>\n<guest key=\"05\"/></guests></orvanel-event>",
         "line 3, column 18: the guest key 5 is used twice, on line 2 and on line 3"},
        {"<orvanel-event><guests>\n<guest key=\"+5\"/>\n\n<guest key=\" 5\"/></guests></orvanel-event>",
         "line 4, column 18: the guest key 5 is used twice, on line 2 and on line 4"},
        {"<orvanel-event><guests>\n<guest key=\"5 \"/><guest/><guest/>\n<guest key=\"6\"/></guests></orvanel-event>",
         "line 3, column 17: the guest key 6 is used twice, on line 2 and on line 3"},
        {"<orvanel-event><guest-groups><guest-group groupid=\"A\"/>\n<guest-group groupid=\"a\"/></guest-groups>"
         "</orvanel-event>",
         "line 2, column 27: the group id a is used twice"},
        {"<orvanel-event><role-config><role id=\"4\" name=\"x\"/><role id=\"4\" name=\"y\"/></role-config>"
         "</orvanel-event>",
         "line 1, column 75: the role id 4 is used twice"},
        {"<orvanel-event><guests><guest key=\"1\" ticket-number=\"99999999999\"/></guests></orvanel-event>",
         "line 1, column 68: guest 1: ticket-number \"99999999999\" is out of range"},
        // Errors of the classes that build an element name where it stood.
        {"<orvanel-event>\n<guests>\n<guest key=\"2147483647\"/>\n</guests></orvanel-event>",
         "line 3, column 26: The guest key 2147483647 is too large"},
        {"<orvanel-event><rooms><room description=\"R\"><group>\n\n"
         "<table left=\"2147483000\" top=\"0\" width=\"1000\" height=\"60\"/>\n</group></room></rooms></orvanel-event>",
         "line 3, column 8: Integer overflow"},
        // The coordinate that overflows is named on its own line, not at
        // the end of its table.
        {"<orvanel-event><rooms><room description=\"R\"><group>\n"
         "<table top=\"0\" height=\"60\"\n  width=\"1000\"\n  left=\"2147483000\">\n"
         "<seat left=\"0\" top=\"0\" width=\"60\" height=\"60\"/>\n</table>\n</group></room></rooms></orvanel-event>",
         "line 4, column 3: Integer overflow"},
        // A name written in Latin-1 into a UTF-8 file: the byte's own place.
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<orvanel-event version=\"2.0\">\n<guests>\n"
         "<guest key=\"1\"><guest-data><SURNAME>M\xFCller</SURNAME></guest-data></guest>\n</guests></orvanel-event>",
         "line 4, column 38: "},
    };
    for (const Case& bad : cases) {
        try {
            parse(bad.text);
            // Reached when the parser accepts the text. It records a failure without leaving the
            // loop, so the remaining cases still run; an exception of another type is not caught
            // and fails the test.
            ADD_FAILURE() << "accepted: " << bad.text.left(80).toStdString();
        } catch (const EEventFileError& e) {
            // The message is compared from its start and may go on. For the cut text and the wrong
            // byte this leaves the wording of the XML error open and fixes just the place.
            EXPECT_TRUE(e.message().startsWith("The event file x.ove cannot be read and was not opened; the open "
                                               "event stays as it was.\n" +
                                               bad.refusal))
                << e.message().toStdString();
            EXPECT_FALSE(e.message().contains("line 0")) << e.message().toStdString();
        }
        EXPECT_EQ(Summary(event.get()), summary);
        // Reading an event puts its roles into the program's configuration, so a refused file may
        // have begun to change them. Count and name together show that the open event's roles are
        // in place again after each case.
        EXPECT_EQ(programRoles()->RoleList()->count(), roleCount);
        EXPECT_NE(programRoles()->FindRoleByName("Bridesmaids"), nullptr);
    }
    // The last check is stricter than the summaries: after every refused text the open event must
    // still write the very same bytes.
    EXPECT_EQ(text(event.get()), good);
}

TEST_F(EventFileTest, UnreadableKeysAndMissingReferencesAreDroppedWithWarnings)
{
    auto ev = parse("<orvanel-event version=\"2.0\"><guests>\n"
                    "<guest key=\"abc\"><guest-data><SURNAME>Skipped</SURNAME></guest-data></guest>\n"
                    "<guest key=\"1\"><guest-data><SURNAME>One</SURNAME>\n<GUESTLINKS>2:L5|9:H2</GUESTLINKS>"
                    "</guest-data></guest>\n"
                    "<guest key=\"2\"><guest-data><SURNAME>Two</SURNAME><CANCELLED>1</CANCELLED></guest-data></guest>\n"
                    "</guests><rooms><room description=\"R\"><group>\n"
                    "<table left=\"0\" top=\"0\" width=\"200\" height=\"100\" label=\"T1\">\n"
                    "<seat left=\"0\" top=\"0\" width=\"60\" height=\"60\"><guest-ref key=\"7\"/></seat>\n"
                    "<seat left=\"60\" top=\"0\" width=\"99999999999\" height=\"60\"><guest-ref key=\"2\"/></seat>\n"
                    "<seat left=\"120\" top=\"0\" width=\"60\" height=\"60\"><guest-ref key=\"2\"/></seat>\n"
                    "</table></group></room></rooms></orvanel-event>");
    // The guest with the key "abc" gets no replacement key and is left out as a whole; guests 1
    // and 2 around it are kept.
    EXPECT_EQ(ev->GuestList()->count(), 2);
    // Of the two links in "2:L5|9:H2" the one to guest 2 stays, although that guest comes later in
    // the file; the one to guest 9 is dropped.
    EXPECT_EQ(ev->GetGuest("1")->GuestlinkCount(), 1);
    EXPECT_EQ(ev->LoadWarnings(),
              (QStringList{
                  "line 2: guest \"abc\": the key is not a number; the guest is skipped",
                  "line 8: seat 1 of T1: guest 7 does not exist; the seat stays free",
                  "line 9: seat: width \"99999999999\" is out of range and was read as 0",
                  "line 9: seat 2 of T1: guest 2 is cancelled and stays seated as stored",
                  "line 10: seat 3 of T1: guest 2 is seated twice; the second seat stays free",
                  "line 4: guest 1: link to guest 9, who does not exist",
              }))
        << ev->LoadWarnings().join('\n').toStdString();
    EXPECT_TRUE(ev->LoadDroppedData());
    // A cancelled guest found seated stays seated and cancelled, unasked.
    EXPECT_TRUE(ev->GetGuest("2")->IsSeated());
    EXPECT_EQ(ev->GetGuest("2")->GuestState(), csCancelled);
    EXPECT_TRUE(prompts.messages().isEmpty());
    // Keys 1 and 2 are in use, so the next guest gets 3: neither the skipped guest nor the
    // references to the guests 7 and 9 moved the counter.
    EXPECT_EQ(ev->GuestList()->GuestIndex()->NextIndex(), 3);

    // Only a cancelled guest on a seat: a warning, but nothing was dropped.
    auto kept = parse("<orvanel-event><guests><guest key=\"1\"><guest-data><CANCELLED>1</CANCELLED></guest-data>"
                      "</guest></guests><rooms><room description=\"R\"><group><table left=\"0\" top=\"0\" "
                      "width=\"60\" height=\"60\"><seat left=\"0\" top=\"0\" width=\"60\" height=\"60\">"
                      "<guest-ref key=\"1\"/></seat></table></group></room></rooms></orvanel-event>");
    EXPECT_EQ(kept->LoadWarnings().size(), 1);
    EXPECT_FALSE(kept->LoadDroppedData());
}

// Room objects belong to a room: outside one they would have no owner, and
// a guest seated on them would sit nowhere.
TEST_F(EventFileTest, ObjectsOutsideAnyRoomAreSkippedWithAWarning)
{
    // Guest 1 is named by one stray seat before the guests element and by another behind it, so
    // neither an early nor a late reference may seat the guest.
    auto ev = parse(
        "<orvanel-event>\n<seat left=\"0\" top=\"0\" width=\"60\" height=\"60\"><guest-ref key=\"1\"/></seat>\n"
        "<object-group left=\"0\" top=\"0\" width=\"9\" height=\"9\"/><table left=\"0\" top=\"0\" "
        "width=\"9\" height=\"9\"/>\n<guests><guest key=\"1\"/></guests>\n"
        "<seat left=\"0\" top=\"0\" width=\"60\" height=\"60\"><guest-ref key=\"1\"/></seat>\n"
        "</orvanel-event>");
    EXPECT_FALSE(ev->GetGuest("1")->IsSeated());
    // One warning is given for each outermost stray element. The guest-ref inside a skipped seat
    // brings no second message, because it is passed over together with its seat.
    EXPECT_EQ(ev->LoadWarnings(),
              (QStringList{
                  "line 2: a \"seat\" element outside any room is skipped with everything inside",
                  "line 3: a \"object-group\" element outside any room is skipped with everything inside",
                  "line 3: a \"table\" element outside any room is skipped with everything inside",
                  "line 5: a \"seat\" element outside any room is skipped with everything inside",
              }))
        << ev->LoadWarnings().join('\n').toStdString();

    // A role file goes through ParseRoleConfigXml and needs no event. The stray seat in front must
    // not stop the reading, since the role behind it still has to arrive.
    TRoleConfig rc(false);
    QString error;
    EXPECT_TRUE(ParseRoleConfigXml(&rc,
                                   "<orvanel-roles><seat left=\"0\" top=\"0\" width=\"1\" height=\"1\"/>"
                                   "<role-config><role id=\"4\" name=\"x\"/></role-config></orvanel-roles>",
                                   &error))
        << error.toStdString();
    EXPECT_NE(rc.FindRoleByID(4), nullptr);
}

TEST_F(EventFileTest, RoomFilesOfTheRoomModelReadBackIntoEqualTrees)
{
    TOV_Group room(nullptr, TXYWH{});
    // The name is written as an attribute of the room, so quotation marks must be escaped as well
    // as the ampersand and the angle brackets.
    room.SetEName("Hall <A> & \"B\"");
    TOV_TableFactory& f = TableFactory();
    QList<TOV_Table*> tables = {
        f.CreateRectTable(2, 3, 1, 2, 1, 2, "rctable2", 0, 0, false),
        f.CreateRoundTable(8, 180, "rctable2", true),
        f.CreateEllipticTable(10, 300, 180, "rctable2", false),
        f.CreateBeerTentTable(5, 5, 5, "rctable2", 1, 0, false),
        f.CreateSeminarTable(3, 1, 3, 0, 0, 0, "rctable2", 0, 1, false),
        f.CreateLTable(3, 2, 1, 1, "rctable2", 0, 0, false),
        f.CreateUTable(3, 2, 3, 60, "rctable2", false, false, 0, 0, false),
        f.CreateSeatRow(5, 2, 10, 20, "rctable2", 0, 0, true),
    };
    int x = 0;
    for (TOV_Table* t : tables) {
        room.AddChild(t);
        // The tables are set 260 apart, with y = (x / 7) % 500 in whole numbers: the second stands
        // at 260,37 and the last at 1820,260. No two share a position, so coordinates mixed up
        // between tables would change the text.
        t->MoveAbsolute(x, (x / 7) % 500);
        x += 260;
    }
    // Angle, data, help line and seat role are not covered by the factory's parameters. They are
    // set before the room is saved, so a reader that rebuilt tables from those parameters alone
    // would lose them.
    tables[1]->SetAngle(30);
    tables[0]->EnsureMetaData()->SetField("TICKETLAYOUT", "gala");
    room.AddHelpLine(hlVert, 250);
    QList<TOV_Seat*> seats;
    tables[2]->GetSeats(seats);
    seats[0]->SetSeatRoleRaw(11);
    room.FitSize(); // as the room window keeps it; the reader fits it too

    const QString file = program("rooms/hall.ovr");
    ASSERT_TRUE(room.SaveRoomData(file));
    EXPECT_EQ(XmlLint(file), "");
    const QByteArray written = ReadAll(file);
    // Runs one complete round, text to tree to text. Feeding a result back in must give the same
    // bytes, which is how the test tells whether a form is stable.
    auto reread = [](const QByteArray& text) {
        std::unique_ptr<TOV_Group> back = ParseRoomXml(text);
        QBuffer again;
        again.open(QIODevice::WriteOnly);
        back->WriteRoomXML(again);
        return again.data();
    };
    std::unique_ptr<TOV_Group> back = ParseRoomXml(written);
    EXPECT_EQ(back->EName(), room.EName());
    EXPECT_EQ(back->ChildCount(), room.ChildCount());
    ASSERT_NE(back->HelpLines(), nullptr);
    EXPECT_EQ(back->HelpLines()->Count(), 1);
    const QByteArray second = reread(written);
    // Table segments read their outline colour as opaque (an outline of
    // width 0 is never drawn, so nothing shows of it); apart from that the
    // tree comes back as written, and from then on unchanged.
    QByteArray normalised = written;
    normalised.replace("linewidth=\"0\" linecolor=\"#00000000\"", "linewidth=\"0\" linecolor=\"#FF000000\"");
    EXPECT_EQ(second, normalised);
    EXPECT_EQ(reread(second), second);

    // A dance floor stays in the room file with an element no class reads.
    QByteArray withFloor = second;
    const QByteArray floor = "<dancefloor left=\"5\" top=\"5\" width=\"50\" height=\"50\" ><x/></dancefloor>";
    // The last </group> closes the outermost group, so the floor becomes the room's last object
    // and not part of an inner one. The line end matches the one the writer puts behind an object.
    withFloor.insert(withFloor.lastIndexOf("</group>"), floor + "\r\n");
    const QByteArray once = reread(withFloor);
    EXPECT_TRUE(once.contains("<dancefloor left=\"5\" top=\"5\" width=\"50\" height=\"50\" ")) << once.constData();
    EXPECT_TRUE(once.contains("<x/>"));
    // The first pass may lay out the handwritten element in its own way, so just its attributes
    // and its inner element are looked for above. From that pass on the text has to stay the same
    // to the byte.
    EXPECT_EQ(reread(once), once);
}

TEST_F(EventFileTest, ObjectXmlAndClipboardText)
{
    std::unique_ptr<TOV_Table> table(TableFactory().CreateRoundTable(6, 0, "rctable2", false));
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    table->WriteXML(b);
    std::unique_ptr<TOV_Object> copy = ParseObjectXml(b.data());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->EParent(), nullptr);
    EXPECT_EQ(copy->SeatCount(), 6);
    // A well-formed text whose root is no known object gives null and no exception, so a caller
    // has to test the result before using it.
    EXPECT_EQ(ParseObjectXml("<nothing/>"), nullptr);

    TOV_Group target(nullptr, TXYWH{0, 0, 100, 100});
    // The outer element is a mere wrapper: its children are added to the group one by one, and it
    // does not become an object itself.
    ParseXmlIntoGroup(&target, "<clip>" + b.data() + b.data() + "</clip>");
    EXPECT_EQ(target.ChildCount(), 2);
    // Cutting 20 bytes takes away the closing tag, so the text ends inside the table. The count of
    // 2 afterwards shows that the group does not keep the half-read object.
    EXPECT_THROW(ParseXmlIntoGroup(&target, b.data().left(b.data().size() - 20)), EEventFileError);
    EXPECT_EQ(target.ChildCount(), 2);
}

// A turned table keeps its turn in its creation parameters, which are
// hexadecimal digits: a turned round table's are digits 0 to 9 only and
// must not read as a number that overflows.
TEST_F(EventFileTest, TurnedTablesOpenWithoutWarnings)
{
    std::unique_ptr<TOV_Table> table(TableFactory().CreateRoundTable(8, 0, "rctable2", false));
    table->rotate();
    // The turn has to be recorded in the creation parameters as well, because these are what is
    // written as creation-params and what the check of rotate at the end reads back.
    table->RotateCreationParams();
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    table->WriteXML(b);
    const QByteArray params = table->CreationParams().ToHex().toLatin1();
    ASSERT_TRUE(b.data().contains("creation-params=\"" + params + "\""));
    // This guards the test's own premise. With a letter among the digits the text could not be
    // taken for a decimal number, and the checks below would pass without having tried the case.
    ASSERT_EQ(params.count('0') + params.count('1'), params.size()) << "a round table's parameters are digits only";

    auto ev = parse("<orvanel-event version=\"2.0\"><rooms><room description=\"R\"><group>\n" + b.data() +
                    "</group></room></rooms></orvanel-event>");
    EXPECT_TRUE(ev->LoadWarnings().isEmpty()) << ev->LoadWarnings().join('\n').toStdString();
    EXPECT_FALSE(ev->LoadDroppedData());
    // The cast gives null when the room's first child came back as another kind of object, for
    // instance as an element kept as text.
    auto* read = dynamic_cast<TOV_Table*>(ev->RoomList()->RoomGroupAt(0)->ChildAt(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->CreationParams().rotate, 1);
}

// A report file's reports go to the event it is read into, also when
// another one is open.
TEST_F(EventFileTest, ReportFilesAddTheirReportToTheEventTheyAreReadInto)
{
    const QByteArray file = "<orvanel-report><report template=\"seats.ovx\" description=\"Seats\">"
                            "<report-data><TITLE>By table</TITLE></report-data></report></orvanel-report>";
    // This is the open event, here just to be left alone: further down it must have no report and
    // no modified mark after the other event has received one.
    newEvent();
    TEventDataset other{ProgramRoleConfig()};
    int added = 0;
    QObject::connect(other.Notifier(), &TEventNotifier::reportAdded, [&added] { ++added; });
    // The result is the number of reports read from the text. The signal count of 1 shows in
    // addition that the report was announced once, by the event it was added to.
    EXPECT_EQ(ParseReportXml(&other, file), 1);
    ASSERT_EQ(other.ReportList()->Count(), 1);
    EXPECT_EQ(added, 1);
    EXPECT_TRUE(other.Modified());
    EXPECT_EQ(other.ReportList()->ReportAt(0)->TemplateName(), "seats.ovx");
    EXPECT_EQ(other.ReportList()->ReportAt(0)->FReportData()->GetField("TITLE"), "By table");
    EXPECT_EQ(event->ReportList()->Count(), 0);
    EXPECT_FALSE(event->Modified());

    EXPECT_EQ(ParseReportXml(event.get(), file), 1);
    EXPECT_EQ(event->ReportList()->Count(), 1);
    // The report's start tag is complete, but the file ends inside it. The count staying at 1
    // shows that a report begun before the error does not remain in the event.
    EXPECT_THROW(ParseReportXml(event.get(), "<orvanel-report><report template=\"x\">"), EEventFileError);
    EXPECT_EQ(event->ReportList()->Count(), 1);
    // Without an event there is nowhere to put a report: the answer is 0 and no exception, and the
    // event filled earlier is unchanged.
    EXPECT_EQ(ParseReportXml(nullptr, file), 0);
    EXPECT_EQ(other.ReportList()->Count(), 1);
}

TEST_F(EventFileTest, SavingKeepsABackupAndClearsTheModifiedFlag)
{
    newEvent()->SetField("EVT_NAME", "First");
    // The flag is raised by hand so that the save has something to clear; without it the next
    // check could pass on an event that was never marked.
    event->SetModified(true);
    const QString file = program("party.ove");
    SaveEventFile(event.get(), file);
    EXPECT_FALSE(event->Modified());
    event->SetField("EVT_NAME", "Second");
    SaveEventFile(event.get(), file);
    // The second save found a file already there and kept its contents as .bak. The backup
    // therefore holds "First" while the file itself holds "Second".
    EXPECT_TRUE(QFileInfo::exists(program("party.ove.bak")));
    EXPECT_TRUE(ReadAll(program("party.ove.bak")).contains("First"));
    std::unique_ptr<TEventDataset> back = LoadEventFile(file);
    EXPECT_EQ(back->GetField("EVT_NAME"), "Second");

    event->SetModified(true);
    try {
        SaveEventFile(event.get(), program("no/such/dir/x.ove"));
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.message().startsWith(program("no/such/dir/x.ove") + ": ")) << e.message().toStdString();
        // The path leads the message, and the reason behind it must not name the file again, as a
        // system message that brings its own path would.
        EXPECT_EQ(e.message().count("x.ove"), 1) << e.message().toStdString();
    }
    // A failed save leaves the mark in place, because the changes exist nowhere but in memory.
    // Clearing it before the file is written would let the event be closed as if it had been
    // saved.
    EXPECT_TRUE(event->Modified());
    EXPECT_THROW(LoadEventFile(program("missing.ove")), EEventFileError);
}

// A load that dropped something (here a guest whose key is not a number,
// with the seat that named it) keeps the file as it was read in the backup,
// however often the event is saved; a load that dropped nothing does not.
TEST_F(EventFileTest, SavingAfterALossyLoadKeepsTheFileAsReadInTheBackup)
{
    const QByteArray lossy = "<orvanel-event version=\"2.0\"><guests>"
                             "<guest key=\"x1\"><guest-data><SURNAME>Lost</SURNAME></guest-data></guest>"
                             "<guest key=\"2\"><guest-data><SURNAME>Kept</SURNAME></guest-data></guest>"
                             "</guests></orvanel-event>";
    const QString file = program("lossy.ove");
    const QString backup = program("lossy.ove.bak");
    WriteFile(file, lossy);
    // The file is loaded from disk, not parsed from a buffer, because the backup rule concerns the
    // file that was read. install() then makes the assigned event the open one.
    event = LoadEventFile(file);
    install();
    EXPECT_TRUE(event->LoadDroppedData());
    EXPECT_EQ(event->LoadWarnings().size(), 1);
    // The second and third rounds matter most: by then the file on disk is an already reduced one,
    // and a usual backup would replace the original text with it.
    for (const char* name : {"First", "Second", "Third"}) {
        event->SetField("EVT_NAME", name);
        SaveEventFile(event.get(), file);
        EXPECT_EQ(ReadAll(backup), lossy) << name;
        EXPECT_TRUE(ReadAll(file).contains(name));
    }

    // Saved elsewhere, the other file gets its usual backup.
    const QString other = program("other.ove");
    // The name is still "Third" when other.ove is first written, and "Fourth" goes out with the
    // second save. Its backup thus holds "Third": the protection is tied to the file that was
    // read, not to the event.
    SaveEventFile(event.get(), other);
    event->SetField("EVT_NAME", "Fourth");
    SaveEventFile(event.get(), other);
    EXPECT_TRUE(ReadAll(program("other.ove.bak")).contains("Third"));

    // A load that kept everything: the backup is the file before each save.
    event = LoadEventFile(file);
    install();
    EXPECT_FALSE(event->LoadDroppedData());
    event->SetField("EVT_NAME", "Fifth");
    SaveEventFile(event.get(), file);
    EXPECT_TRUE(ReadAll(backup).contains("Third"));
}

TEST_F(EventFileTest, RolesBelongToTheEventThatWasReadLast)
{
    // Both files give their role the same id, 300, and differ in its name and in the group. A role
    // left over from the other event would therefore still be found by id, and the name is what
    // gives it away.
    auto withRole = [](const char* role, const char* group) {
        return QByteArray("<orvanel-event version=\"2.0\"><role-config><role id=\"0\" name=\"All\">"
                          "<member-role id=\"300\"/></role><role id=\"300\" name=\"") +
            role + "\"></role></role-config><guest-groups><guest-group groupid=\"" + group +
            "\"></guest-group></guest-groups><guests><guest key=\"1\"><guest-data><GROUPID>" + group +
            "</GROUPID><EVENTROLE>300</EVENTROLE></guest-data></guest></guests></orvanel-event>";
    };
    open(withRole("Ushers", "A"));
    TOV_GuestGroup* groupA = event->GetGroup("A");
    ASSERT_NE(groupA->GroupRole(), nullptr);
    EXPECT_EQ(programRoles()->FindRoleByName("Ushers")->RoleID(), 300);

    // Reading B while A is open, then freeing A (as the shell does): B's
    // roles stay, and A's groups let go of theirs quietly.
    std::unique_ptr<TEventDataset> b = ParseEventBuffer(withRole("Waiters", "B"));
    // The roles change hands when B is read, not when A is closed. At this moment A is still open
    // although its role has left the program's configuration.
    EXPECT_EQ(programRoles()->FindRoleByName("Ushers"), nullptr);
    // A is freed after B has brought its roles in. If closing A reset the configuration regardless
    // of whose roles it held, "Waiters" would be gone at the check below.
    closeEvent();
    event = std::move(b);
    install();
    ASSERT_NE(programRoles()->FindRoleByName("Waiters"), nullptr);
    TOV_GuestGroup* groupB = event->GetGroup("B");
    ASSERT_NE(groupB->GroupRole(), nullptr);
    // The pointers are compared, not the ids: the group must hold the very object the
    // configuration finds, because a role of the same id from an earlier configuration would be a
    // dangling pointer.
    EXPECT_EQ(programRoles()->FindRoleByID(groupB->GroupRole()->RoleID()), groupB->GroupRole());
    EXPECT_TRUE(programRoles()->FindRoleByID(300)->IsCompatible(event->GetGuest("1")));
    EXPECT_TRUE(programRoles()->FindRoleByID(groupB->GroupRole()->RoleID())->IsCompatible(event->GetGuest("1")));

    // Closing the open event brings back the system's roles.
    closeEvent();
    EXPECT_EQ(programRoles()->FindRoleByName("Waiters"), nullptr);
    // Role 11 stood in neither of the two files, so finding it shows that the system's set has
    // been restored and not merely that the event's roles were removed.
    EXPECT_NE(programRoles()->FindRoleByID(11), nullptr);
}

// A second event read while another is open (an event file is read before
// it replaces the open one) builds and resolves everything in itself: the
// open event hears nothing and stays unmodified, and what the second
// event's guests, groups and seats do later stays in that event too.
TEST_F(EventFileTest, AnEventReadBesideTheOpenOneKeepsToItself)
{
    const QByteArray sample = ReadAll(SourceFile("examples/sample_wedding.ove"));
    open(sample);
    const QStringList openSummary = Summary(event.get());
    // The connections hang on this object and end with it when the test returns, so no later
    // signal can write into the list of names.
    QObject scope;
    QStringList heard;
    // The signals carry different arguments, so the helper takes any of them and connects a
    // function without parameters, for which Qt leaves the arguments out. The name is captured by
    // value because the parameter is gone when the signal comes.
    auto hear = [&](auto signal, const char* name) {
        QObject::connect(&notices, signal, &scope, [&heard, name] { heard << name; });
    };
    hear(&TEventNotifier::guestListChanged, "guest list");
    hear(&TEventNotifier::groupListChanged, "group list");
    hear(&TEventNotifier::seatListChanged, "seat list");
    hear(&TEventNotifier::guestsChanged, "guests");
    hear(&TEventNotifier::guestLinksChanged, "links");
    hear(&TEventNotifier::guestChanged, "guest");
    hear(&TEventNotifier::seatsChanged, "seats");
    hear(&TEventNotifier::modifiedChanged, "modified");

    // The same file read again: every key and id is the open event's too.
    std::unique_ptr<TEventDataset> other = parse(sample);
    EXPECT_TRUE(heard.isEmpty()) << heard.join(", ").toStdString();
    EXPECT_FALSE(event->Modified());

    TPersonList* guests = other->GuestList();
    ASSERT_GT(guests->count(), 0);
    // The loop's checks run just for guests that have a group, a link or a seat. The counters
    // prove afterwards that each kind occurred, so the checks cannot have passed by being skipped.
    int seated = 0, linked = 0, grouped = 0;
    for (int i = 0; i < guests->count(); ++i) {
        TOV_Guest* g = guests->GuestAt(i);
        EXPECT_EQ(g->Event(), other.get());
        if (TOV_GuestGroup* grp = g->Group()) {
            // Both events hold the same keys and ids, so equal ids would prove nothing. Comparing
            // pointers shows whether the group, and further down the linked guest, is this event's
            // own object.
            EXPECT_EQ(grp, other->GetGroup(grp->EGroupID()));
            ++grouped;
        }
        for (int l = 0; l < g->GuestlinkCount(); ++l) {
            TOV_Guest* to = g->GetLink(l)->LinkedGuest();
            EXPECT_EQ(to, other->GetGuest(to->Key()));
            ++linked;
        }
        if (TOV_Seat* seat = g->Seat()) {
            EXPECT_EQ(seat->Event(), other.get());
            ++seated;
        }
    }
    EXPECT_GT(grouped, 0);
    EXPECT_GT(linked, 0);
    EXPECT_GT(seated, 0);
    // The roles its groups were given are the ones the program now holds
    // for it (the file's), not those of the open event.
    for (int i = 0; i < other->GroupList()->count(); ++i) {
        TOV_GuestGroup* grp = other->GroupList()->GroupAt(i);
        ASSERT_NE(grp->GroupRole(), nullptr);
        EXPECT_EQ(programRoles()->FindRoleByID(grp->GroupRole()->RoleID()), grp->GroupRole());
        // The open event has a group of the same id, with a role of its own. Sharing that object
        // would leave one event with a dead pointer when the other is freed.
        EXPECT_NE(grp->GroupRole(), event->GetGroup(grp->EGroupID())->GroupRole());
    }

    // Later changes of the other event stay in it.
    TOV_Guest* g = guests->GuestAt(0);
    TOV_Guest* partner = guests->GuestAt(1);
    // Setting the field is enough to move the guest: the event creates the missing group and joins
    // the guest to it. The same name must not appear in the open event.
    g->GuestData()->SetField("GROUPID", "NEWCOMERS");
    ASSERT_NE(other->GetGroup("NEWCOMERS"), nullptr);
    EXPECT_EQ(g->Group(), other->GetGroup("NEWCOMERS"));
    EXPECT_EQ(event->GetGroup("NEWCOMERS"), nullptr);
    // A link is written as the other guest's key, a colon and a code, so a partner with key 2
    // gives "2:L6". The key exists in both events, and the pointer check below tells which one it
    // was looked up in.
    g->GuestData()->SetField("GUESTLINKS", partner->Key() + ":L6");
    ASSERT_GE(g->GuestlinkCount(), 1);
    EXPECT_EQ(g->GetLink(0)->LinkedGuest(), partner);
    TOV_Seat* seat = nullptr;
    // The loop stops at the first guest who has a seat, as the condition ends it once the pointer
    // is set.
    for (int i = 0; i < guests->count() && !seat; ++i)
        seat = guests->GuestAt(i)->Seat();
    ASSERT_NE(seat, nullptr);
    seat->ClearSeat();
    EXPECT_TRUE(other->Modified());
    EXPECT_FALSE(event->Modified());
    EXPECT_TRUE(heard.isEmpty()) << heard.join(", ").toStdString();
    EXPECT_EQ(Summary(event.get()), openSummary);
}

// Read where the program holds no roles (a tool, a check), an event keeps
// the roles of its file, and its guests and groups find theirs there, also
// after the read.
TEST_F(EventFileTest, AnEventReadWithoutProgramRolesResolvesAgainstItsOwn)
{
    // With no configuration in the main form, the reader has no program roles to fill. It must be
    // cleared before the parse, since the event settles on its roles while it is read.
    mainForm.roleConfig = nullptr;
    std::unique_ptr<TEventDataset> ev = parse(
        "<orvanel-event version=\"2.0\"><role-config><role id=\"0\" name=\"All\"><member-role id=\"300\"/></role>"
        "<role id=\"300\" name=\"Waiters\"></role></role-config><guest-groups><guest-group groupid=\"STAFF\">"
        "</guest-group></guest-groups><guests><guest key=\"1\"><guest-data><GROUPID>STAFF</GROUPID>"
        "<EVENTROLE>300</EVENTROLE></guest-data></guest></guests></orvanel-event>");
    TRoleConfig* own = ev->OwnRoleConfig();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(ev->RoleConfig(), own);
    TOV_Guest* g = ev->GetGuest("1");
    ASSERT_NE(g, nullptr);
    // GetFieldValue gives the role's name, whereas the file stores 300. The name can come from the
    // event's own configuration alone, as the program has none here.
    EXPECT_EQ(g->GetFieldValue("EVENTROLE"), "Waiters");
    EXPECT_EQ(g->RoleImageIndex(), own->FindRoleByID(300)->ImageIndex());
    TOV_GuestGroup* staff = ev->GetGroup("STAFF");
    ASSERT_NE(staff, nullptr);
    ASSERT_NE(staff->GroupRole(), nullptr);
    EXPECT_EQ(own->FindRoleByID(staff->GroupRole()->RoleID()), staff->GroupRole());
    EXPECT_TRUE(own->FindRoleByID(staff->GroupRole()->RoleID())->IsCompatible(g));

    // The new group is created after the reader has finished. That it gets a role found in the
    // same configuration shows that the event goes on using its own roles later, not just during
    // the read.
    g->GuestData()->SetField("GROUPID", "LATE");
    TOV_GuestGroup* late = ev->GetGroup("LATE");
    ASSERT_NE(late, nullptr);
    ASSERT_NE(late->GroupRole(), nullptr);
    EXPECT_EQ(own->FindRoleByID(late->GroupRole()->RoleID()), late->GroupRole());
}

TEST_F(EventFileTest, DamagedEventTextsAreRefusedOrReadWithoutHarm)
{
    // While this flag is set, events are not marked as modified, so building the sample and the
    // many reads below leave no marks behind.
    mainForm.loading = true;
    std::unique_ptr<TEventDataset> sample = BuildSampleWedding();
    const QByteArray good = text(sample.get());
    // The sample is freed and a new event opened before the roles are counted, so the number
    // compared after each refusal belongs to this open event and not to the sample.
    sample.reset();
    newEvent();
    const int roles = programRoles()->RoleList()->count();
    // The start value is fixed, so each run damages the text in the same 150 ways and a failure
    // can be repeated. The product wraps round in 32 bits, and dropping the low 8 bits avoids
    // those that repeat after few steps in such a generator.
    quint32 seed = 4711;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    int read = 0;
    for (int i = 0; i < 150; ++i) {
        QByteArray bad = good;
        // The limit is drawn again before each pass. The first edit takes place whatever is drawn,
        // as the limit is at least 1, and there are at most three. Storing the limit in a variable
        // would change the sequence of numbers and with it the damaged texts.
        for (int e = 0; e < 1 + static_cast<int>(next() % 3); ++e) {
            const int pos = static_cast<int>(next() % static_cast<quint32>(bad.size()));
            // One byte is overwritten, or 1 to 16 bytes are cut out, or up to 40 bytes from
            // elsewhere in the text are copied in. The last kind is apt to repeat keys and tags
            // that are well formed in themselves.
            switch (next() % 3) {
            case 0: bad[pos] = static_cast<char>(next() & 0xFF); break;
            case 1: bad.remove(pos, 1 + static_cast<int>(next() % 16)); break;
            default: bad.insert(pos, bad.mid(static_cast<int>(next() % static_cast<quint32>(bad.size())), 40)); break;
            }
        }
        // Two outcomes are accepted: the text is read and can be written again, or it is refused
        // with EEventFileError. Any other exception leaves the test and fails it.
        try {
            std::unique_ptr<TEventDataset> ev = ParseEventBuffer(bad);
            ++read;
            text(ev.get()); // what was read can be written
        } catch (const EEventFileError&) {
            // Events that were accepted in earlier rounds have been freed by now, so this also
            // requires that each of them gave the program's roles back when it went.
            EXPECT_EQ(programRoles()->RoleList()->count(), roles);
        }
    }
    // If every damaged text were refused, writing a damaged event would not have been tried at
    // all.
    EXPECT_GT(read, 0);
    mainForm.loading = false;
}

// A text object as the reader sees it: text pieces and line breaks.
class TextObject : public TOV_Object {
public:
    // Position and size are fixed here, so the attributes in the test's XML have no effect on the
    // object; what counts is the text and the number of updates.
    explicit TextObject(TOV_Object* parent) : TOV_Object(ovGraphics, parent, TXYWH{0, 0, 10, 10}) {}
    QString text;
    int updates = 0;
    void UpdateObject() override { ++updates; }
};

TEST_F(EventFileTest, TextObjectsGetTheirTextAndLineBreaks)
{
    TRoomElementHandler handler;
    // The reader passes the object that is open at this point, and the new one takes it as its
    // parent. At the root there is none, and the finished object goes to whoever called
    // ParseObjectXml.
    handler.start = [](TOV_Object* open, const TXmlAttribs&) -> TOV_Object* { return new TextObject(open); };
    handler.text = [](TOV_Object* obj, const QString& text) { static_cast<TextObject*>(obj)->text += text; };
    RegisterRoomElement("text", handler);
    std::unique_ptr<TOV_Object> obj = ParseObjectXml("<text left=\"1\">  Hello <br/> World  <br/></text>");
    // The registry outlives the test, and the handler makes a class that exists just here, so it
    // is taken out as soon as the text has been read.
    UnregisterRoomElement("text");
    auto* t = dynamic_cast<TextObject*>(obj.get());
    ASSERT_NE(t, nullptr);
    // Each piece is trimmed by itself: "  Hello " becomes "Hello", the break adds a carriage
    // return and line feed, " World  " becomes "World", and the second break adds its own. A break
    // at the end counts too.
    EXPECT_EQ(t->text, "Hello\r\nWorld\r\n");
    // Two pieces of text and two breaks lead to one update, made when the element is complete and
    // not after each piece.
    EXPECT_EQ(t->updates, 1);

    // Kinds nobody registered are kept whole with their content.
    UnregisterRoomElement("picture");
    TOV_Group group(nullptr, TXYWH{});
    ParseXmlIntoGroup(&group, "<x><picture><table left=\"0\" top=\"0\" width=\"60\" height=\"60\"/></picture></x>");
    // The graphics kinds are registered again before the assertions, because a failing ASSERT
    // returns at once and would leave later tests without them.
    RegisterGraphicsElements();
    // One child means that the table inside the picture was not built as an object beside it; it
    // lives on as part of the kept text.
    ASSERT_EQ(group.ChildCount(), 1);
    auto* kept = dynamic_cast<TOV_KeptElement*>(group.ChildAt(0));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Text(), "<picture><table left=\"0\" top=\"0\" width=\"60\" height=\"60\"/></picture>");
}

// Room objects whose classes are not built yet, and elements no class
// knows, are kept as they stand in the file and written back unchanged in
// their place, beside every kind of object the sample event has and the
// shapes, texts and pictures their classes read.
TEST_F(EventFileTest, ElementsNoClassReadsAreWrittenBackUnchanged)
{
    open(ReadAll(SourceFile("examples/sample_wedding.ove")));
    // The starting text is the program's own output and not the shipped file. After the insertions
    // below, the next write can therefore be compared with it byte for byte.
    QByteArray file = text(event.get());

    // Shapes, texts and pictures come back through their classes, as their
    // writers put them.
    auto xmlOf = [](TOV_Object* o) {
        std::unique_ptr<TOV_Object> owned(o);
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        owned->WriteXML(b);
        return b.data().chopped(2); // without the line end
    };
    // Updates a shape before it is written and returns the same pointer, so the call fits between
    // creating the object and xmlOf, which then owns it.
    auto older = [](TOV_RectObject* s) {
        s->UpdateObject();
        return s;
    };
    // The dance floor as its class writes it, with its data.
    const QByteArray floor = xmlOf(
        ParseObjectXml("<dancefloor left=\"700\" top=\"700\" width=\"300\" height=\"200\" name=\"Floor &amp; "
                       "stage\" angle=\"15\" >\r\n<table-segment type=\"0\" drawtype=\"2\" left=\"0\" top=\"0\" "
                       "width=\"300\" height=\"200\" fillcolor=\"#FF806040\"/>\r\n<METADATA>\r\n<MUSIC>Band</MUSIC>"
                       "\r\n</METADATA>\r\n</dancefloor>")
            .release());
    const QByteArray shapes = xmlOf(TOV_LineObject::Create(410, 1300, 10, 1330, 0xFF000000, 3)) + "\r\n" +
        xmlOf(older(TOV_RectObject::CreateShape(20, 1320, 100, 50, 0xFF000000, 0x80FF0000, 1))) + "\r\n" +
        xmlOf(older(TOV_RRectObject::CreateShape(140, 1320, 100, 50, 0xFF000000, 0xFFFFFFFF, 2))) + "\r\n" +
        xmlOf(older(TOV_OvalObject::CreateShape(260, 1320, 100, 50, 0xFF000000, 0xFFFFFFFF, 0))) + "\r\n" +
        xmlOf(TOV_ShapeObject::CreateShapeNew(nullptr, shdtRoundRect, 380, 1320, 60, 60, 0xFF000000, 0xFFC0C0C0, 1));
    const QByteArray texts = xmlOf(TOV_TextObject::Create(20, 1400, "Welcome & \r\nenjoy the evening \u00e9",
                                                          "Liberation Serif", 12, {}, 0xFF000000, taCenter)) +
        "\r\n" + xmlOf(TOV_ImageObject::Create(1000, 20, 120, 80, "rose.png")) + "\r\n" +
        xmlOf(TOV_SegmentObject::CreateShape(nullptr, sdtFillEllipse, 0, 0, 60, 60, 0xFF000000, 0xFFFFD700, 1)) +
        "\r\n"
        "<hologram left=\"5\" top=\"5\" width=\"1\" height=\"1\"><!-- a kind of a later version -->"
        "<beam colour=\"red\">on</beam></hologram>";
    // Info labels as their class writes them.
    auto labelXml = [](const QString& text, int x, int y) {
        TOV_Object host(ovUnknown, nullptr, TXYWH{});
        auto* l = TOV_LabelObject::Create(x, y, text, "Liberation Sans", &host, 9, {}, 0xFF000000, taLeftJustify);
        l->UpdateObject();
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        l->WriteXML(b);
        return b.data().chopped(2);
    };
    const QByteArray tableLabel = labelXml("Table [TABLE.TABLEID]", 10, -30);
    // A table writes its labels before its data; an element no class reads
    // keeps its place after the data.
    const QByteArray afterMeta = labelXml("before the data", 0, 0) +
        "\r\n<METADATA>\r\n<NOTE>by the window</NOTE>\r\n</METADATA>\r\n"
        "<later-kind note=\"after the data\"/>";
    const QByteArray seatLabel = labelXml("Bride", 0, 0);

    // Between the first two tables of the first room; a label in the first
    // table, data and a label after it in the second, a label in a seat.
    auto insertBefore = [&](qsizetype from, const QByteArray& marker, const QByteArray& what) {
        const qsizetype at = file.indexOf(marker, from);
        EXPECT_GE(at, 0) << marker.toStdString();
        file.insert(at, what + "\r\n");
        return at + what.size() + 2;
    };
    // The search starts at the rooms, so the markers cannot match anything in the earlier parts of
    // the file.
    const qsizetype rooms = file.indexOf("<rooms>");
    qsizetype at = insertBefore(rooms, "</table>", tableLabel);
    // The 10 covers the 8 characters of </table> and the line end, so the position is the start of
    // the next line, behind the first table.
    at = file.indexOf("</table>", at) + 10;
    insertBefore(at, "<table ", floor + "\r\n" + shapes + "\r\n" + texts);
    // The blank in the marker matters: the floor just inserted contains <table-segment, which
    // would match without it. With it the search passes over the new objects and finds the room's
    // second table.
    at = file.indexOf("<table ", at);
    at = insertBefore(at, "</table>", afterMeta);
    insertBefore(at, "<guest-ref ", seatLabel);

    open(file);
    EXPECT_TRUE(event->LoadWarnings().isEmpty()) << event->LoadWarnings().join('\n').toStdString();
    const QByteArray back = text(event.get());
    EXPECT_TRUE(back == file) << "the write differs; both are in the test's own folder";
    if (back != file) {
        WriteFile(OwnFile("kept.ove.read"), file);
        WriteFile(OwnFile("kept.ove.written"), back);
    }
    // The comparison of the whole text already covers these; looking for each piece by itself
    // tells which of them was lost or changed.
    for (const QByteArray& kept : {floor, shapes, texts, tableLabel, afterMeta, seatLabel})
        EXPECT_TRUE(back.contains(kept)) << kept.toStdString();

    // A copy of the room keeps them too.
    TOV_Group* room = event->RoomList()->RoomGroupAt(0);
    // The copy has no parent, so it belongs to the pointer here. Kept elements have to be copied
    // with their text, or copying a room would silently drop what the program has no class for.
    std::unique_ptr<TOV_Object> copy(room->CreateCopy(nullptr, false));
    QBuffer written;
    written.open(QIODevice::WriteOnly);
    copy->WriteXML(written);
    EXPECT_TRUE(written.data().contains(floor));
    EXPECT_TRUE(written.data().contains(texts));
}

} // namespace
