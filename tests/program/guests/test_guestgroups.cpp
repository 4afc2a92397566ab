// Guest groups: ids, colours, members and their state, guests made for a
// group, the properties prompt, roles and the XML form.

#include "guesttestenv.h"

#include "foundation/drawing.h"
#include "platform/xmlreader.h"
#include "rooms/eventservices.h"

namespace {

QString Hex(ov::TColor c) { return ColorToHexARGB(static_cast<QRgb>(c)); }

} // namespace

TEST_F(GuestTest, GroupColoursComeFromTheCounter)
{
    // CreateGroupID does not enter the group in the event's list, so the test owns it. A group
    // that is put in event.groups must be released from its unique_ptr, as the event deletes what
    // is in that list.
    std::unique_ptr<TOV_GuestGroup> first(TOV_GuestGroup::CreateGroupID("a", event));
    EXPECT_EQ(Hex(first->GroupColor()), "#00DAF2EC"); // hue 75
    EXPECT_EQ(Hex(first->GroupEntryColor()), "#00E7F2F0");
    std::unique_ptr<TOV_GuestGroup> second(TOV_GuestGroup::CreateGroupID("b", event));
    EXPECT_NE(second->GroupColor(), first->GroupColor()); // hue 150
    EXPECT_EQ(second->GroupColor(), HSVToColor(0.95, 0.1, 150));

    TOV_GuestGroup::ResetColorCounterForTests();
    TWrappedDataSet row("guest-data");
    row.SetField("GROUPNAME", "Meyer");
    row.SetField("GROUPINFO", "cousins");
    std::unique_ptr<TOV_GuestGroup> imported(new TOV_GuestGroup(&row, event));
    // With the counter reset, a group made from a data row gets the same group colour as the first
    // one but a different entry colour.
    EXPECT_EQ(Hex(imported->GroupColor()), "#00DAF2EC");
    EXPECT_EQ(Hex(imported->GroupEntryColor()), "#00DBE6E3");
    EXPECT_EQ(imported->GroupData()->GetField("GROUPNAME"), "Meyer");
    EXPECT_EQ(imported->GroupInfo(), "cousins");
    // The row has no GROUPID field, so the id is generated.
    EXPECT_EQ(imported->EGroupID(), "group1");

    // 24 groups later the hue comes round again.
    TOV_GuestGroup::ResetColorCounterForTests(24);
    // The hue moves on by 75 per group, and 24 × 75 = 1800 is five full turns of 360, so the
    // counter value 24 gives the first hue again.
    std::unique_ptr<TOV_GuestGroup> again(TOV_GuestGroup::CreateGroupID("c", event));
    EXPECT_EQ(again->GroupColor(), first->GroupColor());
}

TEST_F(GuestTest, GeneratedGroupIdsSkipExistingOnes)
{
    // Puts "group2" in the event's list, where the generator finds it taken: index 1 gives group1,
    // 2 is passed over and 3 gives group3.
    event.AddGuestToGroup("group2", event.AddGuest("1"));
    std::unique_ptr<TOV_GuestGroup> a(TOV_GuestGroup::CreateEmpty(event));
    std::unique_ptr<TOV_GuestGroup> b(TOV_GuestGroup::CreateEmpty(event));
    EXPECT_EQ(a->EGroupID(), "group1");
    EXPECT_EQ(a->GroupName(), "<Group 1>");
    EXPECT_EQ(a->GroupData()->GetField("GROUPID"), "group1");
    EXPECT_EQ(b->EGroupID(), "group3"); // group2 exists
    EXPECT_EQ(b->GroupName(), "<Group 3>");
    EXPECT_TRUE(defaulter.calls.contains("group:NEW_GROUP"));
    EXPECT_NE(a->GroupRole(), nullptr);

    // A mask without %d still numbers the ids.
    languageTexts("DEFAULT_DESCRIPTIONS", {"GROUPID_MASK=family", "NEW_GROUP_NAME=Family"});
    // The id group1 is free again although a still bears it, because a was never put in the
    // event's list, and that list is what GetGroupById searches.
    event.nextGroupIndex = 1;
    std::unique_ptr<TOV_GuestGroup> c(TOV_GuestGroup::CreateEmpty(event));
    EXPECT_EQ(c->EGroupID(), "group1");
    EXPECT_EQ(c->GroupName(), "Family");
}

TEST_F(GuestTest, MembersAndStateBits)
{
    std::unique_ptr<TOV_GuestGroup> group(TOV_GuestGroup::CreateGroupID("g", event));
    EXPECT_EQ(group->GetStateIndex(), 0);
    EXPECT_EQ(group->GuestState(), csMixed); // empty
    TOV_Guest* a = event.AddGuest("1");
    TOV_Guest* b = event.AddGuest("2");
    TOV_Guest* c = event.AddGuest("3");
    // AddGuest returns the new member's position, or -1 for a guest who is already a member.
    EXPECT_EQ(group->AddGuest(a), 0);
    EXPECT_EQ(group->AddGuest(b), 1);
    EXPECT_EQ(group->AddGuest(c), 2);
    EXPECT_EQ(group->AddGuest(a), -1);
    EXPECT_EQ(group->GuestCount(), 3);
    EXPECT_EQ(group->MemberAt(3), nullptr);
    // AddGuest changes only the member list; the guest's pointer to its group is set separately.
    for (TOV_Guest* g : {a, b, c})
        g->AssignGroup(group.get());

    // Bits 16 and 32 stand for confirmed guests, 64 and 128 for cancelled ones. The lower bit of a
    // pair is used while some guest is still unconfirmed, the higher one once all have answered:
    // one confirmed and two cancelled give 32 + 128, but with one of them unconfirmed 16 + 64.
    // GuestState names a single state only if all three guests share it.
    struct Case {
        TGuestState sa, sb, sc;
        int answerBits;
        TGroupGuestState state;
    } cases[] = {
        {csConfirmed, csConfirmed, csConfirmed, 32, csConfirmed},
        {csConfirmed, csCancelled, csCancelled, 32 + 128, csMixed},
        {csConfirmed, csCancelled, csUnconfirmed, 16 + 64, csMixed},
        {csConfirmed, csUnconfirmed, csUnconfirmed, 16, csMixed},
        {csCancelled, csCancelled, csCancelled, 128, csCancelled},
        {csCancelled, csUnconfirmed, csUnconfirmed, 64, csMixed},
        {csUnconfirmed, csUnconfirmed, csUnconfirmed, 0, csUnconfirmed},
    };
    // Nobody is seated or invited yet, so the index holds nothing but the answer bits.
    for (const Case& k : cases) {
        a->SetGuestState(k.sa);
        b->SetGuestState(k.sb);
        c->SetGuestState(k.sc);
        EXPECT_EQ(group->GetStateIndex(), k.answerBits);
        EXPECT_EQ(group->GuestState(), k.state);
    }

    // The last case left all three unconfirmed, which adds 0, so the sums below come from seats
    // and invitations alone.
    QList<TOV_Seat*> seats = makeSeats(3);
    seats[0]->SetGuest(a);
    a->SetInvited(true);
    EXPECT_EQ(group->GetStateIndex(), 1 + 4); // some seated, some invited
    seats[1]->SetGuest(b);
    seats[2]->SetGuest(c);
    b->SetInvited(true);
    c->SetInvited(true);
    // The bits for "all" replace those for "some": the result is 10, not 1 + 2 + 4 + 8.
    EXPECT_EQ(group->GetStateIndex(), 2 + 8); // all seated, all invited

    // Leaving a group takes two steps as well: out of the member list, then the guest's own
    // pointer.
    group->removeGuest(b);
    b->AssignGroup(nullptr);
    EXPECT_EQ(group->GuestCount(), 2);
    group->removeGuest(b); // not a member: nothing
    EXPECT_EQ(group->GuestCount(), 2);
}

TEST_F(GuestTest, ClearAndDestroyLeaveNoMemberBehind)
{
    TOV_Guest* a = event.AddGuest("1");
    TOV_Guest* b = event.AddGuest("2");
    a->SetGroup("fam");
    b->SetGroup("fam");
    // The event owns this group. Clear empties it but does not delete it, so the pointer stays
    // usable.
    TOV_GuestGroup* fam = a->Group();
    fam->Clear();
    EXPECT_EQ(fam->GuestCount(), 0);
    EXPECT_EQ(a->Group(), nullptr);
    // Clearing also has to empty the GROUPID field in the guest's data, not just the pointer.
    EXPECT_EQ(b->GuestData()->GetField("GROUPID"), "");

    // Without an open event the group still lets go of its members.
    std::unique_ptr<TOV_GuestGroup> loose(TOV_GuestGroup::CreateGroupID("loose", event));
    // Added directly and not through the event, so the group is not in event.groups and can be
    // destroyed here.
    loose->AddGuest(a);
    a->AssignGroup(loose.get());
    eventOpen = false;
    // The id is read beforehand because the role is erased together with its group.
    const int roleId = loose->GroupRole()->RoleID();
    loose.reset();
    EXPECT_EQ(a->Group(), nullptr);
    EXPECT_TRUE(roles.removed.contains(roleId));

    // While an event is read the group role stays.
    roles.removed.clear();
    // The list of removed ids had to be emptied first: AddGroupRole hands out the lowest free id,
    // so this group can get the very id that loose gave back, and the old entry would fail the
    // last check.
    mainForm.loading = true;
    std::unique_ptr<TOV_GuestGroup> reading(TOV_GuestGroup::CreateGroupID("r", event));
    const int readingRole = reading->GroupRole()->RoleID();
    reading.reset();
    EXPECT_FALSE(roles.removed.contains(readingRole));
}

TEST_F(GuestTest, PopulateGroupAddsNumberedGuests)
{
    std::unique_ptr<TOV_GuestGroup> owned(TOV_GuestGroup::CreateGroupID("meyer", event));
    // Ownership passes to the event. The group must be in its list before SetGroup is called, or
    // the event would create a second group "meyer".
    TOV_GuestGroup* group = owned.release();
    event.groups << group;
    group->GroupData()->SetField("GROUPNAME", "Meyer");
    for (const char* key : {"1", "2", "3"})
        event.AddGuest(key)->SetGroup("meyer");
    ASSERT_EQ(group->GuestCount(), 3);
    // The guests above got their keys by hand, which leaves the counter at 1; from 4 on, the new
    // names follow on from the existing keys.
    event.nextGuestIndex = 4;
    QStringList logged;
    EventServices().logEnabled = [] { return true; };
    EventServices().log = [&](const QString& t) { logged << t; };

    // The counts are for male, female and undetermined guests, and the guests are made in that
    // order: 2 + 1 + 0 added to the 3 members gives 6.
    group->populateGroup(2, 1, 0);
    ASSERT_EQ(group->GuestCount(), 6);
    const char* expected[][2] = {{"GUEST 4", "MALE"}, {"GUEST 5", "MALE"}, {"GUEST 6", "FEMALE"}};
    for (int i = 0; i < 3; ++i) {
        // New guests are placed behind the three existing members, so they start at index 3.
        TOV_Guest* g = group->MemberAt(3 + i);
        EXPECT_EQ(g->GuestData()->GetField("FIRSTNAME"), expected[i][0]);
        EXPECT_EQ(g->GuestData()->GetField("GENDER"), expected[i][1]);
        EXPECT_EQ(g->GuestData()->GetField("SURNAME"), "Meyer");
        EXPECT_EQ(g->GuestData()->GetField("GROUPID"), "meyer");
        EXPECT_TRUE(g->Invited());
    }
    EXPECT_EQ(logged.size(), 3);
    EXPECT_TRUE(logged.first().contains("GUEST 4 Meyer")) << logged.first().toStdString();
    // The log hook refers to a list local to this test, and TearDown does not reset these two
    // hooks.
    EventServices().logEnabled = {};
    EventServices().log = {};
}

TEST_F(GuestTest, GroupPropertiesPrompt)
{
    std::unique_ptr<TOV_GuestGroup> owned(TOV_GuestGroup::CreateGroupID("g1", event));
    TOV_GuestGroup* group = owned.release();
    event.groups << group;

    // The first prompt is cancelled: no guests are made and the event is not marked as modified.
    prompts.queueForm(false);
    group->ShowGroupProperties();
    EXPECT_EQ(group->GuestCount(), 0);
    EXPECT_TRUE(event.modifiedWrites.isEmpty());

    // A count that is not a number is taken as 0, so "1", "x" and "1" make two guests, and the
    // second of them is the one of undetermined gender.
    prompts.queueForm(true,
                      {{"GROUPNAME", "Weber"},
                       {"GROUPINFO", "neighbours"},
                       {"_CREATE_GUESTS", "1"},
                       {"_GROUPMALES", "1"},
                       {"_GROUPFEMALES", "x"},
                       {"_GROUPUNDET", "1"}});
    group->ShowGroupProperties();
    ASSERT_EQ(prompts.formPrompts().size(), 2);
    EXPECT_EQ(prompts.formPrompts().last().formId, "GROUPDATA");
    EXPECT_EQ(group->GroupName(), "Weber");
    // The cast holds because the fake role configuration creates nothing but FakeRole objects.
    EXPECT_EQ(static_cast<FakeRole*>(group->GroupRole())->roleInfo, "neighbours");
    ASSERT_EQ(group->GuestCount(), 2);
    EXPECT_EQ(group->MemberAt(1)->GuestData()->GetField("GENDER"), "NOTDEF");
    // The request to create guests and its counts go back to 0 once carried out, so they do not
    // linger in the group's data.
    EXPECT_EQ(group->GroupData()->GetField("_CREATE_GUESTS"), "0");
    EXPECT_EQ(group->GroupData()->GetField("_GROUPMALES"), "0");
    EXPECT_TRUE(event.modifiedWrites.contains(true));
}

TEST_F(GuestTest, GroupImagesAndNames)
{
    std::unique_ptr<TOV_GuestGroup> g(TOV_GuestGroup::CreateGroupID("g", event));
    int changes = 0;
    g->OnGroupChange = [&](TOV_GuestGroup*) { ++changes; };
    g->SetImage(12);
    EXPECT_EQ(g->GroupData()->GetField("IMAGE"), "12");
    EXPECT_EQ(g->ImageIndex(), 1012); // the role configuration's index of image 12
    g->SetOwnImage(13);
    EXPECT_EQ(g->GroupData()->GetField("OWN_IMAGE"), ""); // groups keep no own-image mark
    // Each of the two image calls reports exactly one change.
    EXPECT_EQ(changes, 2);

    g->SetGroupName("Brown");
    EXPECT_EQ(g->GroupName(), "Brown");
    EXPECT_EQ(g->GroupASCIIName(), "Brown");
    // Writing the field directly shows that GuestName reads the group's data and not a copy kept
    // by SetGroupName.
    g->GroupData()->SetField("GROUPNAME", "Braun");
    EXPECT_EQ(g->GuestName(), "Braun");
}

TEST_F(GuestTest, GroupFromXmlTakesOrReplacesItsRole)
{
    // Ids 300 and 301 lie well above those AddGroupRole gives out from 256, so the role made for
    // owner does not clash with them.
    FakeRole* free = roles.Add(300, "g300");
    FakeRole* taken = roles.Add(301, "g301");
    std::unique_ptr<TOV_GuestGroup> owner(TOV_GuestGroup::CreateGroupID("owner", event));
    taken->SetGuestGroup(owner.get());

    // A role that has no group yet is taken over, and the link is set in both directions.
    std::unique_ptr<TOV_GuestGroup> a(TOV_GuestGroup::CreateFromXML({{"groupid", "a"}, {"role-id", "300"}}, event));
    EXPECT_EQ(a->EGroupID(), "a");
    EXPECT_EQ(a->GroupRole(), free);
    EXPECT_EQ(free->GuestGroup(), a.get());

    std::unique_ptr<TOV_GuestGroup> b(TOV_GuestGroup::CreateFromXML({{"groupid", "b"}, {"role-id", "301"}}, event));
    EXPECT_NE(b->GroupRole(), taken); // belongs to another group: a new role
    EXPECT_EQ(b->GroupRole()->GuestGroup(), b.get());

    // An id that is not a number finds no role, so the group gets a new one, with an id from 256
    // up.
    std::unique_ptr<TOV_GuestGroup> c(TOV_GuestGroup::CreateFromXML({{"groupid", "c"}, {"role-id", "x"}}, event));
    ASSERT_NE(c->GroupRole(), nullptr);
    EXPECT_GE(c->GroupRole()->RoleID(), 256);
}

TEST_F(GuestTest, GroupXmlRoundTrip)
{
    std::unique_ptr<TOV_GuestGroup> g(TOV_GuestGroup::CreateGroupID("fam&co", event));
    // Umlaut, angle brackets, ampersand and line break all have to survive being written and read
    // back.
    g->GroupData()->SetField("GROUPNAME", "Müller <Bonn>");
    g->GroupData()->SetField("GROUPINFO", "two lines\nhere");
    g->SetImage(4);
    const QByteArray xml = xmlOfGuest(*g);
    const QString role = QString::number(g->GroupRole()->RoleID());
    // Compares the exact text, so the order of the attributes and the space before the closing
    // bracket count too. The image index is 1000 + 4, and the role id is filled in from the group
    // because it is assigned at run time.
    EXPECT_TRUE(xml.startsWith(("<guest-group groupid=\"fam&amp;co\" imageindex=\"1004\" role-id=\"" + role +
                                "\" groupcolor=\"#00DAF2EC\" groupentrycolor=\"#00E7F2F0\" >\r\n<guestgroup-data>")
                                   .toUtf8()))
        << xml.constData();
    EXPECT_TRUE(xml.endsWith("</guestgroup-data>\r\n</guest-group>\r\n"));

    // Read back as the event reader does: the group from its attributes,
    // then the fields through SetField.
    struct Reader : ov::XmlHandler {
        TXmlAttribs attribs;
        std::unique_ptr<TOV_GuestGroup> group;
        QString text;
        bool inData = false;
        // Attributes are reported before the startElement they belong to, so they are gathered
        // here, used there and then cleared for the next element.
        void attribute(const QString& n, const QString& v) override { attribs.Add(n, v); }
        void startElement(const QString& n) override
        {
            if (n == "guest-group")
                group.reset(TOV_GuestGroup::CreateFromXML(attribs, *OpenEvent()));
            // Set when the data element opens and kept for the elements inside it, which are the
            // fields.
            inData = inData || n == "guestgroup-data";
            attribs.Clear();
            text.clear();
        }
        void characters(const QString& t) override { text += t; }
        void endElement(const QString& n) override
        {
            // The end of the data element is tested first; otherwise it would itself be stored as
            // a field.
            if (n == "guestgroup-data")
                inData = false;
            else if (inData)
                group->GroupData()->SetField(n, text);
        }
    } reader;
    const int roleId = g->GroupRole()->RoleID();
    g.reset(); // its role goes with it; the group read back gets a role anew
    ov::XmlReader xr;
    ASSERT_TRUE(xr.parse(xml, reader));
    ASSERT_TRUE(reader.group);
    EXPECT_EQ(reader.group->EGroupID(), "fam&co");
    EXPECT_EQ(reader.group->GroupName(), "Müller <Bonn>");
    EXPECT_EQ(reader.group->GroupInfo(), "two lines\nhere");
    EXPECT_EQ(reader.group->ImageIndex(), 1004);
    EXPECT_NE(reader.group->GroupRole(), nullptr);
    EXPECT_NE(reader.group->GroupRole()->RoleID(), 0);
    (void)roleId;
}
