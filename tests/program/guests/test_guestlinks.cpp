// Guest links: entry texts, reading the link fields, the combined link
// index, editing links and escorts, marking linked guests.

#include "guesttestenv.h"

#include "rooms/guestlink.h"

namespace {

QList<int> Prefs(TOV_Guest* g)
{
    QList<int> p;
    for (int i = 0; i < g->GuestlinkCount(); ++i)
        p << g->GetLink(i)->Preference();
    return p;
}

} // namespace

TEST(GuestLinkEntries, ParseOneEntry)
{
    struct Case {
        const char* entry;
        const char* key;
        int pref;
    } cases[] = {
        {"7", "7", 5},    {"9:H3", "9", -3}, {"12:L6", "12", 6}, {"9:l3", "9", -3}, // lower-case l is not L
        {"9:", "9", 5},   {"9:L", "9", 5},   {"9:L12", "9", 1},  {"9:Lx", "9", 5},
        {"9:L9", "9", 6}, {"9:H8", "9", -6}, {"9:L7", "9", 6},   {"9:L0", "9", 0}, // clamped to -6..6
    };
    for (const Case& c : cases) {
        QString key;
        int pref = 99;
        ParseLinkEntry(c.entry, key, pref);
        EXPECT_EQ(key, c.key) << c.entry;
        EXPECT_EQ(pref, c.pref) << c.entry;
    }
}

TEST(GuestLinkEntries, FormatSetAndRemove)
{
    EXPECT_EQ(FormatLinkEntry("7", 3), "7:L3");
    EXPECT_EQ(FormatLinkEntry("7", -2), "7:H2");
    EXPECT_EQ(FormatLinkEntry("7", 0), "");

    // Replaces every entry of the key (exact case), entries without colon never match.
    EXPECT_EQ(SetLinkEntry("7:L3|9:H2|7:H1", "7", ":L5"), "7:L5|9:H2|7:L5");
    EXPECT_EQ(SetLinkEntry("7|9:H2", "7", ":L5"), "7|9:H2|7:L5");
    EXPECT_EQ(SetLinkEntry("9:H2", "7", ":L4"), "9:H2|7:L4");
    // An empty preference deletes, and never appends a bare key.
    EXPECT_EQ(SetLinkEntry("7:L3|9:H2", "7", ""), "9:H2");
    EXPECT_EQ(SetLinkEntry("9:H2", "7", ""), "9:H2");

    EXPECT_EQ(RemoveLinkEntries("7:L3|9:H2|77:L1|7:H4", "7"), "9:H2|77:L1");
    EXPECT_EQ(RemoveLinkEntries("7:L3", "7"), "");
}

TEST(GuestLinkEntries, MarkColoursCoverTheRange)
{
    EXPECT_EQ(LinkMarkColor(-6), 0xE0FF0000u);
    EXPECT_EQ(LinkMarkColor(0), 0x3000FF00u);
    EXPECT_EQ(LinkMarkColor(6), 0xE000FF00u);
    EXPECT_EQ(LinkMarkColor(9), 0xE000FF00u); // clamped, never out of the table
}

TEST_F(GuestTest, LinkFieldsBuildTheCombinedIndex)
{
    TOV_Guest* a = event.AddGuest("1", "Anna", "Berg");
    TOV_Guest* g7 = event.AddGuest("7");
    TOV_Guest* g9 = event.AddGuest("9");
    TOV_Guest* g12 = event.AddGuest("12");

    a->GuestData()->SetField("GUESTLINKS", "7|9:H3|12:L6|404:L2"); // 404 names no guest
    ASSERT_EQ(a->GuestlinkCount(), 3);
    EXPECT_EQ(Prefs(a), (QList<int>{5, -3, 6}));
    EXPECT_EQ(a->GetLink(1)->LinkedGuest(), g9);
    EXPECT_EQ(a->EscortLinkCount(), 0);
    EXPECT_EQ(a->GetLink(3), nullptr); // past every link and no escort: nil
    EXPECT_EQ(a->Escort(), nullptr);

    a->GuestData()->SetField("ESCORTLINKS", "12:H1");
    a->GuestData()->SetField("ESCORTLINK", "7:L6|9:L1"); // only the first entry counts
    EXPECT_EQ(a->GuestlinkCount(), 5);
    EXPECT_EQ(a->EscortLinkCount(), 2);
    EXPECT_EQ(a->GetLink(3)->LinkedGuest(), g12);
    EXPECT_EQ(a->GetLink(4)->LinkedGuest(), g7);
    EXPECT_EQ(a->GetLink(99)->LinkedGuest(), g7); // past all: the escort link
    EXPECT_EQ(a->GetEscortLinkAt(0)->Preference(), -1);
    EXPECT_EQ(a->Escort(), g7);

    // Emptying the escort list leaves guest links and escort alone.
    a->GuestData()->SetField("ESCORTLINKS", "");
    EXPECT_EQ(a->EscortLinkCount(), 1);
    EXPECT_EQ(a->GuestlinkCount(), 4);
    a->GuestData()->SetField("ESCORTLINK", "");
    EXPECT_EQ(a->Escort(), nullptr);
    EXPECT_GE(notices.count("guestLinksChanged"), 4);

    // The keys name guests of the guest's own event, open or not.
    eventOpen = false;
    a->GuestData()->SetField("GUESTLINKS", "7");
    ASSERT_EQ(a->GuestlinkCount(), 1);
    EXPECT_EQ(a->GetLink(0)->LinkedGuest(), g7);
}

TEST_F(GuestTest, AddAndRemoveGuestLinks)
{
    TOV_Guest* a = event.AddGuest("1");
    TOV_Guest* b = event.AddGuest("2");
    TOV_Guest* c = event.AddGuest("3");

    a->AddGuestLink(b, 4);
    a->AddGuestLink(c, -2);
    EXPECT_EQ(a->GuestData()->GetField("GUESTLINKS"), "2:L4|3:H2");
    a->AddGuestLink(b, 1); // a new preference replaces the old one
    EXPECT_EQ(a->GuestData()->GetField("GUESTLINKS"), "2:L1|3:H2");
    EXPECT_EQ(Prefs(a), (QList<int>{1, -2}));

    // Linking the escort as an ordinary guest ends the escort link.
    a->AddEscortLink(c, 5);
    EXPECT_EQ(a->GuestData()->GetField("ESCORTLINK"), "3:L5");
    EXPECT_EQ(a->GuestData()->GetField("ESCORT"), "3");
    EXPECT_EQ(a->GuestData()->GetField("GUESTLINKS"), "2:L1");
    a->AddGuestLink(c, 2);
    EXPECT_EQ(a->GuestData()->GetField("ESCORTLINK"), "");
    EXPECT_EQ(a->GuestData()->GetField("ESCORT"), "");
    EXPECT_EQ(a->GuestData()->GetField("GUESTLINKS"), "2:L1|3:L2");

    a->GuestData()->SetField("ESCORTLINKS", "2:L3");
    a->AddEscortLink(c, 4);
    a->RemoveGuestLink(c);
    EXPECT_EQ(a->GuestData()->GetField("GUESTLINKS"), "2:L1");
    EXPECT_EQ(a->GuestData()->GetField("ESCORTLINK"), "");
    a->RemoveGuestLink(b);
    EXPECT_EQ(a->GuestData()->GetField("GUESTLINKS"), "");
    EXPECT_EQ(a->GuestData()->GetField("ESCORTLINKS"), "");
    EXPECT_EQ(a->GuestlinkCount(), 0);
    a->AddGuestLink(nullptr, 3);
    a->RemoveGuestLink(nullptr);
}

TEST_F(GuestTest, AddEscortLinkKeepsOrMovesThePreviousEscort)
{
    TOV_Guest* a = event.AddGuest("1");
    TOV_Guest* b = event.AddGuest("2");
    TOV_Guest* c = event.AddGuest("3");
    TGenericDataSet* ds = a->GuestData();

    ds->SetField("GUESTLINKS", "2:L2|3:H1|4:L1");
    a->AddEscortLink(b, 6); // no escort yet: b's entries leave the guest links
    EXPECT_EQ(ds->GetField("ESCORTLINK"), "2:L6");
    EXPECT_EQ(ds->GetField("GUESTLINKS"), "3:H1|4:L1");

    a->AddEscortLink(b, 3); // same escort, new preference: other links stay
    EXPECT_EQ(ds->GetField("ESCORTLINK"), "2:L3");
    EXPECT_EQ(ds->GetField("GUESTLINKS"), "3:H1|4:L1");

    a->AddEscortLink(c, 5); // another escort: b keeps its preference as a link
    EXPECT_EQ(ds->GetField("ESCORTLINK"), "3:L5");
    EXPECT_EQ(ds->GetField("ESCORT"), "3");
    EXPECT_EQ(ds->GetField("GUESTLINKS"), "4:L1|2:L3");
    EXPECT_EQ(a->Escort(), c);

    ds->SetField("ESCORTLINK", "2"); // no colon: AddEscortLink changes nothing
    a->AddEscortLink(c, 1);
    EXPECT_EQ(ds->GetField("ESCORTLINK"), "2");
    EXPECT_EQ(ds->GetField("GUESTLINKS"), "4:L1|2:L3");
}

TEST_F(GuestTest, FreeGuestLinkDropsTheLinkWhereverItIs)
{
    TOV_Guest* a = event.AddGuest("1");
    event.AddGuest("2");
    event.AddGuest("3");
    a->GuestData()->SetField("GUESTLINKS", "2|3");
    a->GuestData()->SetField("ESCORTLINKS", "3:L1");
    a->GuestData()->SetField("ESCORTLINK", "2:L2");

    a->FreeGuestLink(a->GetLink(3)); // the escort link
    EXPECT_EQ(a->Escort(), nullptr);
    a->FreeGuestLink(a->GetLink(2)); // the escort list's link
    EXPECT_EQ(a->EscortLinkCount(), 0);
    a->FreeGuestLink(a->GetLink(0));
    ASSERT_EQ(a->GuestlinkCount(), 1);
    EXPECT_EQ(a->GetLink(0)->LinkedGuest()->Key(), "3");
}

TEST_F(GuestTest, MarkLinkedGuestsMarksSatisfiedAndMissedWishes)
{
    QList<TOV_Seat*> seats = makeSeats(5);
    TOV_Guest* a = event.AddGuest("1");
    TOV_Guest* near = event.AddGuest("2");
    TOV_Guest* far = event.AddGuest("3");
    TOV_Guest* unseated = event.AddGuest("4");
    a->GuestData()->SetField("GUESTLINKS", "2:L4|3:L6|4:H2");
    EXPECT_FALSE(a->MarkLinkedGuests()); // only a seated guest marks

    seats[0]->SetGuest(a);
    seats[1]->SetGuest(near); // 1 seat away: a wish fulfilled
    seats[4]->SetGuest(far);  // 4 seats away: missed
    ASSERT_TRUE(a->MarkLinkedGuests());
    EXPECT_TRUE(near->ObjStates().contains(osLinked));
    EXPECT_FALSE(near->ObjStates().contains(osBlinking));
    EXPECT_EQ(near->MarkColor(), 0xB000FF00u);
    EXPECT_EQ(near->GroupType(), 1);
    EXPECT_TRUE(far->ObjStates().contains(osBlinking));
    EXPECT_EQ(far->MarkColor(), 0xE000FF00u);
    EXPECT_TRUE(unseated->ObjStates().isEmpty());
}

TEST_F(GuestTest, GuestScoreFollowsTheLinks)
{
    QList<TOV_Seat*> seats = makeSeats(5);
    TOV_Guest* a = event.AddGuest("1");
    TOV_Guest* b = event.AddGuest("2");
    TOV_Guest* c = event.AddGuest("3");
    a->CalculateScore();
    EXPECT_EQ(a->GuestScore(), -100); // unseated
    seats[0]->SetGuest(a);
    a->CalculateScore();
    EXPECT_EQ(a->GuestScore(), 0); // seated, no links
    a->GuestData()->SetField("GUESTLINKS", "2:L5|3:L5");
    seats[1]->SetGuest(b); // near: +1; c unseated: value far -1
    a->CalculateScore();
    EXPECT_EQ(a->GuestScore(), 0);
    seats[2]->SetGuest(c);
    a->CalculateScore();
    EXPECT_EQ(a->GuestScore(), 100);
}

TEST_F(GuestTest, LinkChangesUnderHoldsAreAnnouncedOnceAtTheEnd)
{
    TOV_Guest* a = event.AddGuest("1");
    TOV_Guest* b = event.AddGuest("2");
    TOV_Guest* c = event.AddGuest("3");
    notices.heard.clear();
    {
        TGuestLinkNoticeHold outer;
        {
            TGuestLinkNoticeHold inner;
            a->AddGuestLink(b, 4);
            a->AddGuestLink(c, -2);
        }
        EXPECT_EQ(notices.count("guestLinksChanged"), 0);
    }
    EXPECT_EQ(notices.count("guestLinksChanged"), 1);
    {
        TGuestLinkNoticeHold nothingChanged;
    }
    EXPECT_EQ(notices.count("guestLinksChanged"), 1);
    // Not while an event file is read; unheld, each change at once.
    mainForm.loading = true;
    a->AddGuestLink(b, 1);
    mainForm.loading = false;
    EXPECT_EQ(notices.count("guestLinksChanged"), 1);
    a->AddGuestLink(b, 2);
    EXPECT_EQ(notices.count("guestLinksChanged"), 2);
}
