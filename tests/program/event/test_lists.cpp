// The person list, the guest index, the group list and their data sets.

#include "eventtestenv.h"

#include "event/filterset.h"
#include "event/role.h"
#include "foundation/ovexceptions.h"
#include "rooms/guestlink.h"
#include "support/hostileinput.h"
#include "support/program/noticerecorder.h"

namespace {

class ListTest : public EventTest {
protected:
    void SetUp() override
    {
        EventTest::SetUp();
        ev = newEvent();
    }

    TOV_Guest* addGuest(const QString& key, const QString& first, const QString& last)
    {
        auto* g = new TOV_Guest(nullptr, *ev);
        g->SetKey(key);
        g->GuestData()->SetField("FIRSTNAME", first);
        g->GuestData()->SetField("SURNAME", last);
        ev->GuestList()->AddGuest(g);
        return g;
    }

    TEventDataset* ev = nullptr;
};

TEST_F(ListTest, WhatBelongsToNoEventActsForNoneNotForTheOpenOne)
{
    // A mark for no event marks none.
    ev->SetEModified(false);
    MarkEventModified(nullptr);
    EXPECT_FALSE(ev->Modified());

    // The program's roles are named by the seats and guests of the event
    // their owner names (here the open one); a configuration an event file
    // is read into by those of that event; one of nobody by none.
    EXPECT_EQ(programRoles()->RolesEvent(), ev);
    TRoleConfig staged(false);
    EXPECT_EQ(staged.RolesEvent(), nullptr);
    TEventDataset other{ProgramRoleConfig()};
    staged.SetReadEvent(&other);
    EXPECT_EQ(staged.RolesEvent(), &other);
    staged.SetReadEvent(nullptr);
}

// A role name an import does not know becomes a role of the event imported
// into, also while another one is open; the open event's roles stay as
// they were until an import into it names one.
TEST_F(ListTest, ImportsMakeUnknownRolesAmongTheirOwnEventsRoles)
{
    shippedConfig();
    CreateFieldCatalogues();
    TRoleConfig* open = programRoles();
    const int openRoles = open->RoleList()->count();
    TEventDataset other{ProgramRoleConfig()};
    other.SetOwnRoleConfig(std::make_unique<TRoleConfig>(false));
    TRoleConfig* own = other.OwnRoleConfig();
    own->AddRole(0, "All", 0, false);
    own->AddRole(5, "Band", 0, false);
    const int ownRoles = own->RoleList()->count();
    const QStringList columns{"FIRSTNAME", "SURNAME", "EVENTROLE"};

    other.GuestList()->ImportRecords({{"Anna", "Berg", "Cook"}, {"Carl", "Moor", "cook"}, {"Dora", "Lind", "band"}}, "",
                                     columns, false, false, nullptr);
    const int cook = own->GetIDByRoleName("Cook");
    ASSERT_GT(cook, 0);
    ASSERT_EQ(other.GuestList()->count(), 3);
    EXPECT_EQ(other.GuestList()->GuestAt(0)->GuestData()->GetField("EVENTROLE"), QString::number(cook));
    EXPECT_EQ(other.GuestList()->GuestAt(1)->GuestData()->GetField("EVENTROLE"), QString::number(cook));
    EXPECT_EQ(other.GuestList()->GuestAt(2)->GuestData()->GetField("EVENTROLE"), "5");
    EXPECT_EQ(own->RoleList()->count(), ownRoles + 1);
    EXPECT_EQ(open->RoleList()->count(), openRoles);
    EXPECT_EQ(open->GetIDByRoleName("Cook"), 0);

    // A test run makes none.
    other.GuestList()->ImportRecords({{"Emil", "Ott", "Driver"}}, "", columns, false, true, nullptr);
    EXPECT_EQ(own->GetIDByRoleName("Driver"), 0);

    ev->GuestList()->ImportRecords({{"Fritz", "Ebner", "Cook"}}, "", columns, false, false, nullptr);
    const int openCook = open->GetIDByRoleName("Cook");
    ASSERT_GT(openCook, 0);
    EXPECT_EQ(ev->GuestList()->GuestAt(0)->GuestData()->GetField("EVENTROLE"), QString::number(openCook));
    EXPECT_EQ(own->RoleList()->count(), ownRoles + 1);
}

TEST_F(ListTest, GuestKeysAndTheNextIndex)
{
    TGuestIndex* index = ev->GuestList()->GuestIndex();
    addGuest("5", "A", "A");
    addGuest("3", "B", "B");
    EXPECT_EQ(index->NextIndex(), 4);
    TOV_Guest* fresh = addGuest("", "C", "C");
    EXPECT_EQ(fresh->Key(), "4");
    TOV_Guest* next = addGuest("", "D", "D");
    EXPECT_EQ(next->Key(), "6"); // 5 is taken
    index->ValidateNextIndex();
    EXPECT_EQ(index->NextIndex(), 7);
    EXPECT_EQ(ev->GetGuest("5")->GuestNameFirst(), "A");

    auto* bad = new TOV_Guest(nullptr, *ev);
    bad->SetKey("x1");
    EXPECT_THROW(ev->GuestList()->AddGuest(bad), EConvertError);
    bad->SetKey("3");
    EXPECT_THROW(ev->GuestList()->AddGuest(bad), EOvError);
    bad->SetKey("2147483647");
    EXPECT_THROW(ev->GuestList()->AddGuest(bad), EIntOverflow);
    delete bad;
    EXPECT_EQ(ev->GuestList()->count(), 4);

    TGuestIndex empty;
    empty.ValidateNextIndex();
    EXPECT_EQ(empty.NextIndex(), 1);
}

TEST_F(ListTest, CountersFollowStatesSeatsAndInvitations)
{
    TOV_Guest* a = addGuest("", "A", "A");
    TOV_Guest* b = addGuest("", "B", "B");
    addGuest("", "C", "C");
    a->GuestData()->SetField("CONFIRMED", "1");
    b->GuestData()->SetField("CANCELLED", "1");
    a->GuestData()->SetField("INVITED", "1");
    EXPECT_EQ(ev->ConfirmedCount(), 1);
    EXPECT_EQ(ev->CancelledCount(), 1);
    EXPECT_EQ(ev->GuestCount(), 1);
    EXPECT_EQ(ev->SeatedCount(), 0);
    EXPECT_EQ(ev->GetField("COUNT_PERSONS"), "3");
    EXPECT_EQ(ev->GetField("COUNT_CONFIRMED"), "1");
}

TEST_F(ListTest, AGuestChangeAppliesTheRoomWindowsFilterToTheWholeList)
{
    TOV_Guest* a = addGuest("", "A", "A");
    TOV_Guest* b = addGuest("", "B", "B");
    // The room windows choose a filter of confirmed guests.
    TOV_FilterSet filters("<OV_FILTERS><FILTER id=\"F\"><sel-condition value=\"CONFIRMED\"/></FILTER></OV_FILTERS>",
                          QStringLiteral("test.xml"));
    const auto previous = EventServices().currentRoomFilter;
    EventServices().currentRoomFilter = [&filters]() -> IGuestFilter* { return filters.GetFilter("F"); };
    // One guest changes: every guest of the list takes the filter's verdict.
    a->GuestData()->SetField("CONFIRMED", "1");
    EXPECT_EQ(a->FilterState(), fsSelected);
    EXPECT_EQ(b->FilterState(), fsUnselected);
    b->GuestData()->SetField("CONFIRMED", "1");
    EXPECT_EQ(b->FilterState(), fsSelected);
    // While an event file is read the guests wait for the filter that the
    // room windows apply to the whole event once it is read.
    mainForm.loading = true;
    b->GuestData()->SetField("CANCELLED", "1");
    EXPECT_EQ(b->FilterState(), fsSelected);
    mainForm.loading = false;
    EventServices().currentRoomFilter = previous;
}

TEST_F(ListTest, RemovingAGuestFreesTheLinksToIt)
{
    TOV_Guest* a = addGuest("1", "A", "A");
    TOV_Guest* b = addGuest("2", "B", "B");
    TOV_Guest* c = addGuest("3", "C", "C");
    a->GuestData()->SetField("GUESTLINKS", "2:L5|3:H2");
    c->GuestData()->SetField("GUESTLINKS", "2:L3");
    QList<TOV_GuestLink*> links;
    EXPECT_EQ(ev->GuestList()->GetLinksToGuest(b, links), 2);

    ev->GuestList()->RemoveGuest(b);
    EXPECT_EQ(b->Owner(), nullptr);
    EXPECT_EQ(ev->GetGuest("2"), nullptr);
    EXPECT_EQ(a->GuestlinkCount(), 1);
    EXPECT_EQ(c->GuestlinkCount(), 0);
    links.clear();
    EXPECT_EQ(ev->GuestList()->GetLinksToGuest(b, links), 0);
    EXPECT_TRUE(links.isEmpty());
    delete b;
}

TEST_F(ListTest, GuestsJoinAndLeaveGroups)
{
    TOV_Guest* g = addGuest("", "A", "A");
    TGroupList* groups = ev->GroupList();
    TOV_GuestGroup* fam = groups->AddGuestToGroup("FAM", g);
    ASSERT_NE(fam, nullptr);
    EXPECT_EQ(groups->AddGuestToGroup("FAM", g), fam);
    EXPECT_EQ(groups->count(), 1);
    EXPECT_EQ(fam->GuestCount(), 1);
    EXPECT_EQ(groups->GetGroupById("fam"), fam);

    TOV_GuestGroup* other = groups->AddGuestToGroup("OTHER", g);
    EXPECT_EQ(fam->GuestCount(), 0);
    EXPECT_EQ(g->Group(), other);
    EXPECT_EQ(groups->AddGuestToGroup("   ", g), nullptr);
    EXPECT_EQ(g->Group(), nullptr);
    EXPECT_EQ(other->GuestCount(), 0);

    // The group's role lives in the program's configuration and goes with it.
    ASSERT_NE(fam->GroupRole(), nullptr);
    const int roleId = fam->GroupRole()->RoleID();
    EXPECT_EQ(programRoles()->FindRoleByID(roleId), fam->GroupRole());
    groups->RemoveGroup(fam);
    EXPECT_EQ(programRoles()->FindRoleByID(roleId), nullptr);
    std::unique_ptr<TOV_GuestGroup> twin(TOV_GuestGroup::CreateGroupID("other", *ev));
    EXPECT_THROW(groups->AddGroup(twin.get()), EOvError); // not taken: the caller keeps it
}

// A family of a few is the rule, but a list of 50,000 members of one group
// (a company, "Staff") comes in too: joining, joining again, moving to
// another group, the group going and the event being freed grow with the
// members, not with their square.
TEST_F(ListTest, AGroupOfFiftyThousandMembersGrowsLinearly)
{
    const auto members = [&](int n) {
        ev = newEvent();
        QList<TOV_Guest*> guests;
        {
            // As an import adds them: the list announces them once.
            TListNoticeHold hold(ev);
            for (int i = 0; i < n; ++i)
                guests << addGuest(QString::number(i + 1), "A", "A");
        }
        TGroupList* groups = ev->GroupList();
        for (const QString& id :
             {QStringLiteral("Staff"), QStringLiteral("STAFF"), QStringLiteral("Crew"), QStringLiteral("Guests")})
            for (TOV_Guest* g : guests)
                groups->AddGuestToGroup(id, g);
        TOV_GuestGroup* all = groups->GetGroupById("guests");
        ASSERT_NE(all, nullptr);
        EXPECT_EQ(groups->GetGroupById("staff")->GuestCount(), 0);
        EXPECT_EQ(groups->GetGroupById("crew")->GuestCount(), 0);
        EXPECT_EQ(all->GuestCount(), n);
        EXPECT_EQ(all->MemberAt(n - 1), guests.back());
        // The first half stays in a group that the event frees; the second
        // leaves with its group.
        for (int i = 0; i < n / 2; ++i)
            groups->AddGuestToGroup("Staff", guests[i]);
        EXPECT_EQ(all->GuestCount(), n - n / 2);
        EXPECT_EQ(all->MemberAt(0), guests[n / 2]);
        groups->RemoveGroup(all);
        EXPECT_EQ(guests.back()->Group(), nullptr);
        closeEvent();
    };
    EXPECT_LT(ovtest::DoublingGrowth(members, 50000, 1), ovtest::kLinearGrowth);
}

TEST_F(ListTest, MembersOfAGroupDataSet)
{
    TOV_Guest* g3 = addGuest("3", "A", "A");
    TOV_Guest* g7 = addGuest("7", "B", "B");
    g3->GuestData()->SetField("GROUPID", "G1");
    g7->GuestData()->SetField("GROUPID", "G1");
    TOV_GuestGroup* group = ev->GroupList()->GetGroupById("G1");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GroupData()->GetField("MEMBERS"), "3|7");
    TGroupDataset stray(*ev);
    stray.SetField("GROUPID", "NOPE");
    EXPECT_EQ(stray.GetField("MEMBERS"), "");
}

TEST_F(ListTest, NameSearches)
{
    addGuest("", "Élodie", "Durand");
    addGuest("", "Ernst", "Meier");
    addGuest("", "Erna", "Meier-Lang");
    TOV_Guest* ella = addGuest("", "Ella", "Fitz");
    ella->GuestData()->SetField("GROUPID", "Jazz Club");
    auto find = [this](const QString& grp, const QString& match) {
        QList<TOV_Guest*> found;
        ev->GuestList()->SelectGuestsByName(grp, match, found);
        QStringList names;
        for (TOV_Guest* g : found)
            names << g->GuestNameFirst();
        return names.join(',');
    };
    EXPECT_EQ(find("", "elo"), "Élodie"); // the folded prefix
    EXPECT_EQ(find("", "Er"), "Ernst,Erna");
    EXPECT_EQ(find("", "Meier "), "Ernst");       // exact: the surname equals
    EXPECT_EQ(find("", "*Meier*"), "Ernst,Erna"); // wildcard over the names
    EXPECT_EQ(find("", "E?na"), "Erna");
    EXPECT_EQ(find("jazz", "E"), "Ella"); // group name prefix
    EXPECT_EQ(find("*Club", "E"), "Ella");
    EXPECT_EQ(find("Chess", "E"), "");
}

TEST_F(ListTest, ClearTellsEveryObserverBeforeAndAfter)
{
    addGuest("", "A", "A");
    TNoticeRecorder one(&notices), two(&notices);
    ev->GuestList()->Clear();
    EXPECT_EQ(
        one.notices,
        (QList<TNoticeRecorder::Notice>{TGuestNotifier::lnGuestListClearing, TGuestNotifier::lnGuestListChanged}));
    EXPECT_EQ(two.notices, one.notices);
    EXPECT_TRUE(one.allDelivering);
    EXPECT_FALSE(ListenerDeliveryActive());

    one.notices.clear();
    mainForm.loading = true;
    addGuest("", "B", "B");
    EXPECT_TRUE(one.notices.isEmpty());
    mainForm.loading = false;
    addGuest("", "C", "C");
    EXPECT_EQ(one.notices, QList<TNoticeRecorder::Notice>{TGuestNotifier::lnGuestListChanged});

    // A receiver that went hears nothing more (and nothing reaches it).
    {
        TNoticeRecorder gone(&notices);
    }
    addGuest("", "D", "D");
    EXPECT_EQ(one.count(TGuestNotifier::lnGuestListChanged), 2);
}

TEST_F(ListTest, AssignTellsTheOwnerOfDependentFieldsThatWentAway)
{
    TOV_Guest* a = addGuest("1", "A", "A");
    addGuest("2", "B", "B");
    a->GuestData()->SetField("GUESTLINKS", "2:L5");
    a->GuestData()->SetField("GROUPID", "G");
    ASSERT_EQ(a->GuestlinkCount(), 1);
    TGuestDataset replacement("Anna,Neu");
    a->GuestData()->Assign(&replacement);
    EXPECT_EQ(a->GuestlinkCount(), 0);
    EXPECT_EQ(a->Group(), nullptr);
    EXPECT_EQ(a->GuestData()->GetField("FIRSTNAME"), "Anna");
}

} // namespace
