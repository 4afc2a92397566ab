// Guests: creation, names, answer state and invitation, roles and images,
// groups, field values, tickets and the XML form.

#include "guesttestenv.h"

#include "platform/xmlreader.h"
#include "rooms/eventservices.h"
#include "rooms/table.h"
#include "support/program/datasetlines.h"

#include <QProcess>
#include <QTemporaryFile>

namespace {

// Reads one <guest> element back as the event reader does: the guest from
// its attributes, then every guest-data field through SetField.
class GuestReader : public ov::XmlHandler {
public:
    // Attributes reach the handler before the startElement of the element they belong to, so they
    // pile up here and are used and dropped there.
    void attribute(const QString& name, const QString& value) override { attribs.Add(name, value); }
    void startElement(const QString& name) override
    {
        // The guest is built from the attributes alone and bound to the open event. Its links and
        // group are therefore looked up in that event when the data fields follow.
        if (name == "guest")
            guest.reset(TOV_Guest::CreateFromXML(attribs, *OpenEvent()));
        else if (name == "guest-data")
            inData = true;
        else if (inData)
            field = name;
        // Cleared for every element, known or not. Otherwise the attributes of one element would
        // leak into the next, and the white space between two fields would become part of the
        // second field's value.
        attribs.Clear();
        text.clear();
    }
    // Appends, because an XML reader may hand over the text of one element in several pieces.
    void characters(const QString& t) override { text += t; }
    void endElement(const QString& name) override
    {
        // A field is written only when the element that closes is the last one opened. Since the
        // name is cleared after every end tag, an enclosing element cannot write a second value
        // once its child has closed.
        if (name == "guest-data")
            inData = false;
        else if (inData && name == field)
            guest->GuestData()->SetField(field, text);
        field.clear();
    }

    // Owned by the reader and destroyed with it, so a test must take the guest out of any group
    // that outlives the reader first.
    std::unique_ptr<TOV_Guest> guest;

private:
    TXmlAttribs attribs;
    QString field;
    QString text;
    bool inData = false;
};

// Lets the external xmllint tool judge whether the text is well-formed; --noout keeps it from
// echoing the document. A temporary file that cannot be opened, a tool that cannot be started and
// a run longer than 10 seconds all count as "not accepted", so a test using this needs xmllint on
// the search path.
bool XmllintAccepts(const QByteArray& xml)
{
    QTemporaryFile f;
    if (!f.open())
        return false;
    f.write(xml);
    // The other process opens the file by name and sees only what has left this object's buffer.
    f.flush();
    QProcess p;
    p.start("xmllint", {"--noout", f.fileName()});
    // The exit code means something only after a normal exit, so a crash is ruled out before it is
    // compared with 0.
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

// Three forms are derived from the name fields: the full name, which is also stored in NAME, the
// "surname, first names" form and the ASCII form. Setting a part is enough to renew them; no
// update call is made here.
TEST_F(GuestTest, NamesFollowTheNameFields)
{
    TOV_Guest* g = event.AddGuest("1", "Anna", "Berg");
    g->GuestData()->SetField("SECONDNAME", "Maria");
    EXPECT_EQ(g->GuestName(), "Anna Maria Berg");
    EXPECT_EQ(g->GuestData()->GetField("NAME"), "Anna Maria Berg");
    EXPECT_EQ(g->GuestName2(), "Berg, Anna Maria");
    EXPECT_EQ(g->GuestNameFirst(), "Anna");
    EXPECT_EQ(g->GuestNameLast(), "Berg");

    g->GuestData()->SetField("SECONDNAME", "Lena"); // a second name alone rebuilds all three
    EXPECT_EQ(g->GuestName(), "Anna Lena Berg");
    EXPECT_EQ(g->GuestName2(), "Berg, Anna Lena");

    // The two forms treat a missing first name differently: the full name closes the gap and keeps
    // "Lena", the surname-first form drops everything after the comma.
    g->GuestData()->SetField("FIRSTNAME", "");
    EXPECT_EQ(g->GuestName2(), "Berg"); // no first name: the second name is not shown
    EXPECT_EQ(g->GuestName(), "Lena Berg");

    // The title goes in front of the full name only, never into the surname-first form. The blanks
    // around " Jan " are trimmed when the names are put together.
    mainForm.State().SystemData()->SetField("SYS_INCLUDETITLE2INNAME", "true");
    g->GuestData()->SetField("FIRSTNAME", " Jan ");
    g->GuestData()->SetField("TITLE2", "Dr.");
    EXPECT_EQ(g->GuestName(), "Dr. Jan Lena Berg");
    EXPECT_EQ(g->GuestName2(), "Berg, Jan Lena");
}

// Folding replaces an accented letter by its base letter, one for one: "ü" gives "u", not "ue".
TEST_F(GuestTest, AsciiNameIsFoldedAndFollowsTheName)
{
    TOV_Guest* g = event.AddGuest("1", "Ren\u00e9", "Ro\u00ff");
    EXPECT_EQ(g->GuestASCIIName(), "Rene Roy");
    g->GuestData()->SetField("SURNAME", "R\u00fc");
    EXPECT_EQ(g->GuestASCIIName(), "Rene Ru");
}

// The index combines answer and seat. The values seen here fit 1 for uninvited, 2 for invited
// without an answer and 4 for cancelled, with 4 added for a seated guest: uninvited goes from 1 to
// 5 on being seated.
TEST_F(GuestTest, StateIndexAndAnswerFields)
{
    QList<TOV_Seat*> seats = makeSeats(1);
    TOV_Guest* g = event.AddGuest("1", "A", "B");
    EXPECT_EQ(g->GetStateIndex(), 1);
    seats[0]->SetGuest(g);
    EXPECT_EQ(g->GetStateIndex(), 5); // uninvited, seated

    g->GuestData()->SetField("INVITED", "1");
    EXPECT_TRUE(g->Invited());
    g->GuestData()->SetField("CONFIRMED", "1");
    EXPECT_EQ(g->GuestState(), csConfirmed);
    EXPECT_EQ(g->GetStateIndex(), 7); // invited, confirmed, seated

    g->GuestData()->SetField("CANCELLED", "yes"); // not a number: 0, nothing changes
    EXPECT_EQ(g->GuestState(), csConfirmed);
    // Any number other than 0 would do as well as 1. Cancelling also empties CONFIRMED, so the two
    // answers do not stand side by side.
    g->GuestData()->SetField("CANCELLED", "2");
    EXPECT_EQ(g->GuestState(), csCancelled);
    EXPECT_EQ(g->GuestData()->GetField("CONFIRMED"), "");
    EXPECT_EQ(g->Seat(), nullptr); // cancelling unseats
    EXPECT_EQ(seats[0]->GetGuest(), nullptr);
    EXPECT_EQ(g->GetStateIndex(), 4);

    // Taking back the cancellation does not bring the confirmation back, because CONFIRMED was
    // emptied when the guest cancelled.
    g->GuestData()->SetField("CANCELLED", "");
    EXPECT_EQ(g->GuestState(), csUnconfirmed);
    // The link works in both directions: setting the state writes the answer field, just as
    // writing the field sets the state.
    g->SetGuestState(csConfirmed);
    EXPECT_EQ(g->GuestData()->GetField("CONFIRMED"), "1");
    g->SetGuestState(csUnconfirmed);
    EXPECT_EQ(g->GuestData()->GetField("CONFIRMED"), "");
    EXPECT_EQ(g->GetStateIndex(), 2);

    // With SYS_AUTOINVITE seating invites and un-inviting unseats.
    mainForm.State().SystemData()->SetField("SYS_AUTOINVITE", "1");
    // Starts from "not invited", so that the invitation found below can only come from the
    // seating.
    g->SetInvited(false);
    seats[0]->SetGuest(g);
    EXPECT_TRUE(g->Invited());
    EXPECT_EQ(g->GuestData()->GetField("INVITED"), "1");
    g->GuestData()->SetField("INVITED", "0");
    EXPECT_FALSE(g->Invited());
    EXPECT_EQ(g->Seat(), nullptr);
}

// A guest made from a filled data set (an import) takes the state its
// fields hold, as a guest whose fields are set one by one does.
TEST_F(GuestTest, AGuestMadeFromADataSetTakesItsAnswerAndGender)
{
    struct Case {
        const char* invited;
        const char* confirmed;
        const char* cancelled;
        const char* gender;
        bool isInvited;
        TGuestState state;
        TGenderType sex;
    };
    // The third row holds both answers, and the cancellation wins. In the last row "x" is not a
    // number and so confirms nothing, and an empty gender leaves the default, which is read from a
    // fresh guest instead of being spelled out.
    const Case cases[] = {
        {"1", "1", "", "FEMALE", true, csConfirmed, sexFemale},
        {"0", "", "1", "MALE", false, csCancelled, sexMale},
        {"", "1", "1", "NEUTRAL", false, csCancelled, sexNeutral},
        {"1", "x", "", "", true, csUnconfirmed, TOV_Guest(nullptr, event).Gender()},
    };
    for (const Case& c : cases) {
        // The fields are filled before any guest exists, so no field change can reach one. The
        // constructor has to read the state out of the data set by itself.
        TGenericDataSet* ds = event.CreateGuestDataset(QString());
        ds->SetField("INVITED", c.invited);
        ds->SetField("CONFIRMED", c.confirmed);
        ds->SetField("CANCELLED", c.cancelled);
        ds->SetField("GENDER", c.gender);
        TOV_Guest g(ds, event);
        EXPECT_EQ(g.Invited(), c.isInvited) << c.confirmed << c.cancelled;
        EXPECT_EQ(g.GuestState(), c.state) << c.confirmed << c.cancelled;
        EXPECT_EQ(g.Gender(), c.sex) << c.gender;
    }
}

TEST_F(GuestTest, GenderAndMenuFields)
{
    TOV_Guest* g = event.AddGuest("1");
    g->GuestData()->SetField("GENDER", "FEMALE");
    EXPECT_EQ(g->Gender(), sexFemale);
    // An unknown value is ignored and does not reset the gender, so the earlier FEMALE stays.
    g->GuestData()->SetField("GENDER", "male"); // exact case only
    EXPECT_EQ(g->Gender(), sexFemale);
    g->GuestData()->SetField("MENUE", "VEG");
    EXPECT_EQ(g->MenuID(), "VEG"); // no short text: the value itself
    g->GuestData()->SetField("MENUE", "");
    EXPECT_EQ(g->MenuID(), "");
}

TEST_F(GuestTest, RoleChangesUnseatWhenTheSeatRefuses)
{
    FakeRole* vip = roles.Add(10, "VIP");
    // The role admits itself only; a guest without a role (0) is not in the list and will be
    // refused further down.
    vip->compatible = {10};
    vip->imageId = 33;
    vip->imageIndex = 4;
    QList<TOV_Seat*> seats = makeSeats(1);
    seats[0]->SetESeatRole(10);
    TOV_Guest* g = event.AddGuest("1");
    EXPECT_EQ(g->RoleImageIndex(), -1);

    // The guest has no picture yet, so the role's image id goes into IMAGE. ImageIndex is looked
    // up from that id, while RoleImageIndex comes from the role itself, hence 1033 and 4.
    g->SetRoleWithImageDefaulting(10);
    EXPECT_EQ(g->ERole(), 10);
    EXPECT_EQ(g->GuestData()->GetField("IMAGE"), "33");
    EXPECT_EQ(g->ImageIndex(), 1033); // the role configuration's index of image 33
    EXPECT_EQ(g->RoleImageIndex(), 4);
    EXPECT_EQ(g->GetFieldValue("eventrole"), "VIP");
    // A nullptr result goes along with a successful seating here, so the seat itself is checked as
    // well.
    ASSERT_EQ(seats[0]->SetGuest(g), nullptr);
    ASSERT_EQ(g->Seat(), seats[0]);

    // An own image breaks the tie to the role: from here on a role change leaves IMAGE alone.
    g->SetOwnImage(5);
    g->SetRoleWithImageDefaulting(0); // own image: kept
    EXPECT_EQ(g->GuestData()->GetField("IMAGE"), "5");
    EXPECT_EQ(g->Seat(), nullptr); // role 0 is not admitted by the VIP seat
    EXPECT_EQ(seats[0]->GetGuest(), nullptr);
    EXPECT_EQ(g->GetFieldValue("EVENTROLE"), "");

    g->GuestData()->SetField("EVENTROLE", "99999"); // outside the role range: no role
    EXPECT_EQ(g->ERole(), 0);
}

TEST_F(GuestTest, GroupFieldJoinsAndLeavesGroups)
{
    TOV_Guest* g = event.AddGuest("1");
    // Writing the id is enough to join; a group that does not exist yet is made on the way.
    g->GuestData()->SetField("GROUPID", "fam");
    ASSERT_NE(g->Group(), nullptr);
    TOV_GuestGroup* fam = g->Group();
    EXPECT_EQ(fam->EGroupID(), "fam");
    EXPECT_EQ(fam->MemberAt(0), g);
    fam->GroupData()->SetField("CITY", "Graz");
    EXPECT_EQ(g->GetFieldValue("group_CITY"), "Graz");

    // A guest is in one group at a time, so joining "work" leaves "fam". The emptied group stays
    // alive, which is why fam can still be asked for its count and used again below.
    g->GuestData()->SetField("GROUPID", "work");
    EXPECT_EQ(fam->GuestCount(), 0);
    EXPECT_EQ(g->Group()->EGroupID(), "work");
    // An id of blanks counts as no id: the guest leaves its group, and no group named by blanks
    // appears.
    g->GuestData()->SetField("GROUPID", "  ");
    EXPECT_EQ(g->Group(), nullptr);
    EXPECT_EQ(g->GetFieldValue("GROUP_CITY"), "");

    // A group role seat admits members of the group only.
    g->SetGroup("fam");
    FakeRole* seatRole = roles.Add(20, "Family");
    // Each group brings a role of its own. Listing that role's id as compatible is what ties the
    // seat to the members of this group.
    seatRole->compatible = {fam->GroupRole()->RoleID()};
    QList<TOV_Seat*> seats = makeSeats(1);
    seats[0]->SetESeatRole(20);
    ASSERT_EQ(seats[0]->SetGuest(g), nullptr);
    EXPECT_EQ(g->Seat(), seats[0]);
    g->SetGroup("work"); // leaves the family: the seat no longer admits it
    EXPECT_EQ(g->Seat(), nullptr);
    EXPECT_EQ(seats[0]->GetGuest(), nullptr);
}

// Delete takes the guest out of everything that refers to it. The group is fetched beforehand
// because the guest is not asked again afterwards.
TEST_F(GuestTest, DeleteLeavesGroupPersonListAndSeat)
{
    QList<TOV_Seat*> seats = makeSeats(1);
    TOV_Guest* g = event.AddGuest("1");
    g->SetGroup("fam");
    TOV_GuestGroup* fam = g->Group();
    seats[0]->SetGuest(g);
    g->Delete();
    EXPECT_EQ(fam->GuestCount(), 0);
    EXPECT_EQ(event.removedGuests.size(), 1);
    EXPECT_EQ(event.GetGuest("1"), nullptr);
    EXPECT_EQ(seats[0]->GetGuest(), nullptr);

    // Not owned by the person list: only the group is left.
    TOV_Guest other(nullptr, event);
    other.SetGroup("fam");
    ASSERT_EQ(fam->GuestCount(), 1);
    // Delete does not free the object: this guest lives on the stack and is still read two lines
    // later.
    other.Delete();
    EXPECT_EQ(fam->GuestCount(), 0);
    EXPECT_EQ(other.Group(), nullptr);
}

// The destructor must empty the seat, or the seat would keep a dangling pointer. It does so
// without calling OnGuestChange and without marking the event as modified.
TEST_F(GuestTest, FreeingAGuestEmptiesItsSeatSilently)
{
    QList<TOV_Seat*> seats = makeSeats(1);
    auto* g = new TOV_Guest(nullptr, event);
    int changes = 0;
    g->OnGuestChange = [&](TOV_Guest*) { ++changes; };
    seats[0]->SetGuest(g);
    // Seating the guest may itself report a change and mark the event, so both records are reset
    // to leave only what the delete does.
    changes = 0;
    event.modifiedWrites.clear();
    delete g;
    EXPECT_EQ(seats[0]->GetGuest(), nullptr);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(event.modifiedWrites.isEmpty());
}

// GetFieldValue ignores the case of names and answers more than the data set holds: values of the
// seat and table, and those of the escort or table behind an ESCORT_ or TABLE_ prefix. Whatever is
// missing along the way gives an empty string.
TEST_F(GuestTest, FieldValues)
{
    QList<TOV_Seat*> noTable = makeSeats(1);
    auto* table = new TOV_Table(room.get(), TXYWH{0, 100, 200, 100});
    table->SetELabel("Head");
    table->EnsureMetaData()->SetField("TICKETLAYOUT", "gold");
    TOV_Seat* seat = TOV_Seat::CreateSeat(table, TXYWH{0, 0, 60, 60}, soTopOfTable, slpOnTop, false);
    table->AddSeat(seat);

    TOV_Guest* g = event.AddGuest("42", "Anna", "Berg");
    TOV_Guest* escort = event.AddGuest("43", "Ben", "Berg");
    g->GuestData()->SetField("ESCORTLINK", "43:L6");
    g->GuestData()->SetField("HOBBY", "chess");

    EXPECT_EQ(g->GetFieldValue(""), "");
    EXPECT_EQ(g->GetFieldValue("guestid"), "42");
    EXPECT_EQ(g->GetFieldValue("TABLEID"), "");
    EXPECT_EQ(g->GetFieldValue("SEATNUMBER"), "");
    EXPECT_EQ(g->GetFieldValue("Escort_FIRSTNAME"), "Ben");
    EXPECT_EQ(g->GetFieldValue("ESCORT_GUESTID"), "43");
    // The escort link runs one way. Anna names Ben, but Ben names nobody.
    EXPECT_EQ(escort->GetFieldValue("ESCORT_FIRSTNAME"), "");
    EXPECT_EQ(g->GetFieldValue("NAME2"), "Berg, Anna");
    EXPECT_EQ(g->GetFieldValue("hobby"), "chess");

    noTable[0]->SetGuest(g);
    noTable[0]->SetSeatID("3");
    EXPECT_EQ(g->GetFieldValue("TABLEID"), ""); // the seat's parent is no table
    EXPECT_EQ(g->GetFieldValue("SEATNUMBER"), "3");

    // Moves the guest straight from one seat to another; it need not be unseated first.
    seat->SetGuest(g);
    EXPECT_EQ(g->GetFieldValue("TABLEID"), "Head");
    EXPECT_EQ(g->GetFieldValue("TABLESORTID"), "Head");
    EXPECT_EQ(g->GetFieldValue("SEATNUMBER"), "1");
    EXPECT_EQ(g->GetFieldValue("TABLE_TICKETLAYOUT"), "gold");
    // The raw form still answers TABLEID from the seat, but does not compute the name forms.
    EXPECT_EQ(g->GetRawFieldValue("TABLEID"), "Head");
    EXPECT_EQ(g->GetRawFieldValue("NAME2"), "");           // raw: straight from the data set
    EXPECT_EQ(seat->GetFieldValue("NAME2"), "Berg, Anna"); // an occupied seat answers with its guest
}

TEST_F(GuestTest, TicketFieldsAndTicketState)
{
    TOV_Guest* g = event.AddGuest("1", "Anna", "Berg");
    EXPECT_EQ(g->GetFieldValue("TICKET_ID"), "");
    EXPECT_EQ(g->GetFieldValue("TICKET_NUMBER"), "");
    EXPECT_EQ(g->GetFieldValue("TICKET_PRINTCOUNT"), "0");
    g->SetTicketNumber(42);
    for (int i = 0; i < 3; ++i)
        g->IncrementPrintCount();
    // The ticket id is the number padded to five digits, a slash and the print count padded to
    // two: 42 and 3 give "00042/03".
    EXPECT_EQ(g->GetFieldValue("TICKET_ID"), "00042/03");
    EXPECT_EQ(g->GetFieldValue("TICKET_NUMBER"), "42");
    EXPECT_EQ(g->GetFieldValue("TICKET_PRINTCOUNT"), "3");

    EXPECT_TRUE(g->SelectForPrinting(true)); // not printed yet: no question
    EXPECT_TRUE(g->IsSelectedForPrinting());
    // Printing ends the selection, raises the count from 3 to 4 and sets the time stamp. The
    // "printed" state is separate from the count, since three increments alone did not make the
    // selection above ask.
    g->TicketPrinted();
    EXPECT_FALSE(g->IsSelectedForPrinting());
    EXPECT_TRUE(g->TicketHasBeenPrinted());
    EXPECT_EQ(g->TicketPrintCount(), 4);
    EXPECT_FALSE(g->GuestData()->GetField("TICKET_TIMESTAMP").isEmpty());

    // The guest is now printed, so selecting it again asks first. The queued No keeps it
    // unselected, and the result is false.
    prompts.queueMessage(ov::mrNo);
    EXPECT_FALSE(g->SelectForPrinting(true));
    EXPECT_FALSE(g->IsSelectedForPrinting());
    // Exactly one question so far proves that the selection before printing did not ask.
    ASSERT_EQ(prompts.messages().size(), 1);
    prompts.queueMessage(ov::mrYes);
    EXPECT_TRUE(g->SelectForPrinting(true));
    // Deselecting succeeds without a question, although the ticket has been printed.
    EXPECT_TRUE(g->SelectForPrinting(false));
    EXPECT_FALSE(g->IsSelectedForPrinting());

    g->GuestData()->SetField("TICKET_COMMENT", "x");
    g->ResetTicketingData();
    EXPECT_EQ(g->GuestData()->GetField("TICKET_COMMENT"), "");
    EXPECT_EQ(g->TicketNumber(), 0);
    EXPECT_EQ(g->TicketPrintCount(), 0);
    EXPECT_FALSE(g->TicketHasBeenPrinted());
}

TEST_F(GuestTest, CreateEmptyUsesTheDefaultNames)
{
    // Tells the fake defaulter which field to fill, so that its single call for NEW_GUEST can be
    // seen in the data.
    defaulter.guestField = "CITY";
    std::unique_ptr<TOV_Guest> g(TOV_Guest::CreateEmpty(event));
    g->UpdateGuestName();
    EXPECT_EQ(g->GuestData()->GetField("FIRSTNAME"), "NewGuest");
    EXPECT_EQ(g->GuestData()->GetField("SURNAME"), "NewGuest");
    EXPECT_EQ(g->GuestData()->GetField("CITY"), "defaulted");
    EXPECT_EQ(defaulter.calls, QStringList{"guest:NEW_GUEST"});
    EXPECT_EQ(g->FilterState(), fsSelected);

    // Language texts replace the built-in "NewGuest". The %d in a text takes the event's next
    // guest index, here 17.
    languageTexts("DEFAULT_DESCRIPTIONS", {"NEW_GUEST_SURNAME=Guest %d", "NEW_GUEST_FIRSTNAME=Jo"});
    event.nextGuestIndex = 17;
    std::unique_ptr<TOV_Guest> h(TOV_Guest::CreateEmpty(event));
    EXPECT_EQ(h->GuestData()->GetField("SURNAME"), "Guest 17");
    EXPECT_EQ(h->GuestData()->GetField("FIRSTNAME"), "Jo");
    EXPECT_EQ(h->GuestData()->GetField("GENDER"), "MALE");
}

TEST_F(GuestTest, ApplyFilterSetsTheFilterState)
{
    struct Filter : IGuestFilter {
        bool EvaluateFilter(TGenericDataSet* ds, TOV_Guest*) override { return ds->GetField("CITY") == "Graz"; }
    } filter;
    TOV_Guest* g = event.AddGuest("1");
    g->ApplyFilter(&filter);
    EXPECT_EQ(g->FilterState(), fsUnselected);
    g->GuestData()->SetField("CITY", "Graz");
    g->ApplyFilter(&filter);
    EXPECT_EQ(g->FilterState(), fsSelected);
    // Set to unselected first, because otherwise the result for a missing filter could not be told
    // from the state left before. Without a filter every guest counts as selected.
    g->SetFilterState(fsUnselected);
    g->ApplyFilter(nullptr);
    EXPECT_EQ(g->FilterState(), fsSelected);
}

TEST_F(GuestTest, CreateFromXmlReadsKeyRoleAndTickets)
{
    // Text that is no number and attributes that are absent both give 0. A role of 300 must
    // survive, so eight bits are too few; 70000 cut to 16 bits would come out as 4464 and -3 as
    // 65533, both of which would look like real roles.
    struct Case {
        TXmlAttribs attribs;
        const char* key;
        int role, altRole, ticket, printed;
    } cases[] = {
        {{{"key", "5"}, {"role", "300"}, {"alternate-role", "7"}, {"ticket-number", "42"}, {"tickets-printed", "3"}},
         "5",
         300,
         7,
         42,
         3},
        {{{"key", "6"}, {"role", "vip"}, {"ticket-number", "x"}}, "6", 0, 0, 0, 0},
        {{{"key", "7"}, {"role", "70000"}, {"alternate-role", "-3"}}, "7", 0, 0, 0, 0}, // no wrap-around
    };
    for (const Case& c : cases) {
        std::unique_ptr<TOV_Guest> g(TOV_Guest::CreateFromXML(c.attribs, event));
        EXPECT_EQ(g->Key(), c.key);
        EXPECT_EQ(g->ERole(), c.role) << c.key;
        EXPECT_EQ(g->AltRole(), c.altRole) << c.key;
        EXPECT_EQ(g->TicketNumber(), c.ticket) << c.key;
        EXPECT_EQ(g->TicketPrintCount(), c.printed) << c.key;
    }
}

// Writes a guest, reads it back and compares all data fields. The names hold "&" and "<" so that
// missing escaping would break the text, and guest 13 exists because a link whose key names no
// guest is not counted.
TEST_F(GuestTest, XmlRoundTrip)
{
    TOV_Guest* g = event.AddGuest("12", "Zoë & Co", "<Berg>");
    event.AddGuest("13");
    g->GuestData()->SetField("CONFIRMED", "1");
    g->GuestData()->SetField("GUESTLINKS", "13:H2");
    g->GuestData()->SetField("GROUPID", "fam");
    g->GuestData()->SetField("EVENTROLE", "5");
    g->SetImageIndex(3);
    g->SetTicketNumber(9);

    const QByteArray xml = xmlOfGuest(*g);
    // Attributes that hold 0 are left out, such as the print count here. The blank before ">" and
    // the CRLF line ends are part of the expected text.
    EXPECT_TRUE(xml.startsWith("<guest key=\"12\" role=\"5\" imageindex=\"3\" ticket-number=\"9\" >\r\n"));
    EXPECT_FALSE(xml.contains("tickets-printed"));
    EXPECT_TRUE(xml.endsWith("</guest>\r\n"));
    EXPECT_TRUE(xml.contains("<guest-data>"));
    EXPECT_TRUE(XmllintAccepts(xml)) << xml.constData();

    GuestReader reader;
    ov::XmlReader xr;
    ASSERT_TRUE(xr.parse(xml, reader)) << xr.firstError().toString().toStdString();
    TOV_Guest* back = reader.guest.get();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Key(), "12");
    EXPECT_EQ(back->ERole(), 5);
    EXPECT_EQ(back->TicketNumber(), 9);
    EXPECT_EQ(DataSetLines(*back->GuestData()), DataSetLines(*g->GuestData()));
    EXPECT_EQ(back->GuestName(), "Zoë & Co <Berg>");
    EXPECT_EQ(back->GuestState(), csConfirmed);
    EXPECT_EQ(back->GuestlinkCount(), 1);
    // The same group object, not a copy: the reader binds its guest to the open event, which is
    // the one g belongs to.
    EXPECT_EQ(back->Group(), g->Group());
    back->SetGroup(""); // leave the group before the reader's guest goes
}

namespace {

// An event that is not the open one, with a role configuration of its own
// (its picture indexes are image id + 2000) and a reading flag, as the event
// a file is read into.
class OtherRoles : public FakeRoleConfig {
public:
    // The offset shows which configuration was asked: image 5 gives 2005 here.
    int GetRoleImageIndexByID(int imageid) override { return imageid + 2000; }
};

class OtherEvent : public FakeEvent {
public:
    explicit OtherEvent(IRoleConfig* roles) : roles_(roles) {}
    IRoleConfig* RoleConfig() override { return roles_; }
    bool BeingRead() const override { return reading; }
    // The groups its list makes are its own.
    TOV_GuestGroup* AddGuestToGroup(const QString& groupid, TOV_Guest* guest) override
    {
        // The new group is put into the list with this event as its owner before the base call
        // runs. Blank ids make no group, and the lookup keeps a second guest with the same id from
        // adding a duplicate.
        if (!groupid.trimmed().isEmpty() && !GetGroupById(groupid))
            groups << TOV_GuestGroup::CreateGroupID(groupid, *this);
        return FakeEvent::AddGuestToGroup(groupid, guest);
    }
    bool reading = false;

private:
    // Not owned; the configuration has to outlive the event.
    IRoleConfig* roles_;
};

} // namespace

// Whether a guest or group type can be made without the event it belongs
// to: by a constructor or factory that leaves the event out or takes
// nullptr for it.
template <class G>
constexpr bool MadeWithoutEvent = requires(TGenericDataSet* ds)
{
    // The expressions are only checked for whether they would compile and are never run. One valid
    // form is enough to make the constant true.
    new G(ds);
}
|| requires(TGenericDataSet* ds) { new G(ds, nullptr); }
|| requires { G::CreateEmpty(); }
|| requires { G::CreateEmpty(nullptr); }
|| requires(const TXmlAttribs& a) { G::CreateFromXML(a); }
|| requires(const TXmlAttribs& a) { G::CreateFromXML(a, nullptr); };
template <class G>
constexpr bool GroupMadeWithoutEvent = requires(const QString& id)
{
    G::CreateGroupID(id);
}
|| requires(const QString& id) { G::CreateGroupID(id, nullptr); };

// Everything is checked while compiling, so a constructor or factory that lets the event be left
// out stops the build instead of failing a test run.
TEST(GuestEvent, NoGuestOrGroupIsMadeWithoutItsEvent)
{
    static_assert(!MadeWithoutEvent<TOV_Guest>);
    static_assert(!MadeWithoutEvent<TOV_GuestGroup>);
    static_assert(!GroupMadeWithoutEvent<TOV_GuestGroup>);
    // The checks above see what is there to be refused.
    struct Loose {
        // The default argument allows both forms that are to be refused, leaving the event out and
        // passing nullptr. Without this counterpart, a check that could never match would let the
        // negated asserts above pass for nothing.
        explicit Loose(TGenericDataSet*, IEventData* = nullptr) {}
        static Loose* CreateEmpty(IEventData* = nullptr) { return nullptr; }
    };
    static_assert(MadeWithoutEvent<Loose>);
}

// Both events hold a role 7 and a guest 2, told apart by name, picture index and pointer. A lookup
// that strays to the open event thus gives a wrong answer instead of none.
TEST_F(GuestTest, AGuestOfAnotherEventKeepsToThatEvent)
{
    // The open event names role 7 and guest 2 too.
    roles.Add(7, "Cooks")->imageIndex = 9;
    TOV_Guest* openTwo = event.AddGuest("2");
    // Declared before the event that points to it and before the guest that belongs to that event,
    // so it is destroyed after both.
    OtherRoles otherRoles;
    FakeRole* waiters = otherRoles.Add(7, "Waiters");
    waiters->imageIndex = 3;
    waiters->compatible = {7};
    OtherEvent other(&otherRoles);
    TOV_Guest* otherTwo = other.AddGuest("2");

    // Made and filled while the other event is read.
    other.reading = true;
    std::unique_ptr<TOV_Guest> g(TOV_Guest::CreateFromXML({{"key", "1"}}, other));
    g->GuestData()->SetField("EVENTROLE", "7");
    g->GuestData()->SetField("IMAGE", "5");
    g->GuestData()->SetField("GROUPID", "staff");
    g->GuestData()->SetField("GUESTLINKS", "2:L6");
    EXPECT_EQ(g->Event(), &other);
    EXPECT_EQ(g->GetFieldValue("EVENTROLE"), "Waiters");
    EXPECT_EQ(g->RoleImageIndex(), 3);
    EXPECT_EQ(g->ImageIndex(), 2005);
    ASSERT_NE(g->Group(), nullptr);
    EXPECT_EQ(g->Group(), other.GetGroupById("staff"));
    EXPECT_EQ(event.GetGroupById("staff"), nullptr);
    ASSERT_NE(g->Group()->GroupRole(), nullptr);
    // The group's role is registered in the configuration of the group's own event, where seats of
    // that event can find it.
    EXPECT_EQ(otherRoles.FindRoleByID(g->Group()->GroupRole()->RoleID()), g->Group()->GroupRole());
    ASSERT_EQ(g->GuestlinkCount(), 1);
    EXPECT_EQ(g->GetLink(0)->LinkedGuest(), otherTwo);
    EXPECT_NE(g->GetLink(0)->LinkedGuest(), openTwo);
    EXPECT_TRUE(other.modifiedWrites.isEmpty()); // nothing is marked while it is read

    // Its room's seats look their roles up there as well.
    QList<TOV_Seat*> seats = makeSeats(2);
    // The fixture's room is handed to the other event, so its seats resolve role 7 as "Waiters"
    // and not as "Cooks".
    room->SetOwnerEvent(&other);
    seats[0]->SetESeatRole(7);
    EXPECT_EQ(seats[0]->ESeatRole(), 7);
    EXPECT_EQ(seats[0]->GetFieldValue("SEATROLE"), "Waiters");
    EXPECT_EQ(seats[0]->SetGuest(g.get()), nullptr);
    EXPECT_EQ(g->Seat(), seats[0]);
    // Shows that the admission went through the other event's role and was not granted without
    // asking.
    EXPECT_GE(waiters->consulted, 1);

    // Once read, its changes mark that event, and still not the open one.
    other.reading = false;
    g->GuestData()->SetField("GROUPID", "band");
    EXPECT_EQ(g->Group(), other.GetGroupById("band"));
    EXPECT_FALSE(other.modifiedWrites.isEmpty());
    EXPECT_TRUE(event.modifiedWrites.isEmpty());
    // Changes to an event that is not the open one are not announced either.
    EXPECT_TRUE(notices.heard.isEmpty()) << notices.heard.join(", ").toStdString();
    // The room belongs to the fixture and outlives the local event, so it must let go of it before
    // the test ends.
    room->SetOwnerEvent(nullptr);
}
