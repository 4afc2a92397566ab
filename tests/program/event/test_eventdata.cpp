// The event data set: computed fields, tickets, modified flags and rooms.

#include "eventtestenv.h"

#include "event/eventnotifier.h"
#include "event/role.h"
#include "foundation/ovexceptions.h"
#include "foundation/refvariant.h"
#include "rooms/helplines.h"
#include "rooms/roomnotifier.h"
#include "support/program/noticerecorder.h"
#include "support/program/systemlocale.h"

#include <QLocale>

#include <limits>

namespace {

class EventDataTest : public EventTest {
protected:
    void SetUp() override
    {
        EventTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ev = newEvent();
    }
    void TearDown() override
    {
        EventTest::TearDown();
        QLocale::setDefault(QLocale::c());
    }

    TOV_Guest* guestWith(const QString& field, const QString& value)
    {
        TOV_Guest* g = ev->AddNewGuest();
        if (!field.isEmpty())
            g->GuestData()->SetField(field, value);
        return g;
    }

    TEventDataset* ev = nullptr;
};

TEST_F(EventDataTest, ComputedFieldsOfAnEmptyEvent)
{
    for (const char* name : {"COUNT_PERSONS", "COUNT_SEATED", "COUNT_GUESTS", "COUNT_CANCELLED", "COUNT_CONFIRMED"})
        EXPECT_EQ(ev->GetField(name), "0") << name;
    for (const char* name : {"COSTSUM_MENUES", "COSTSUM_DRINKS", "COSTSUM_DJ", "COSTSUM_TOTAL"})
        EXPECT_EQ(ev->GetField(name), "0.00") << name;
    EXPECT_EQ(ev->GetField("COUNT_PERSONS", QString("x")), "0");
    EXPECT_EQ(ev->GetField("COSTSUM_TOTAL", QString("x")), "0.00");
    EXPECT_EQ(ev->GetField("COSTSUM_OTHER", QString("x")), "x");
}

TEST_F(EventDataTest, ComputedNamesAreNeverStored)
{
    EXPECT_FALSE(ev->SetField("COUNT_PERSONS", "7"));
    EXPECT_FALSE(ev->SetField("COSTSUM_TOTAL", "7"));
    ev->SetFieldInternal("COUNT_SEATED", "7");
    EXPECT_EQ(ev->Count() > 0 ? ev->FieldNames().join(',').contains("COUNT") : false, false);

    // The prefix test is case-sensitive: a lower-case name is an ordinary
    // field for the single-argument read, computed for the found-flag read.
    EXPECT_TRUE(ev->SetField("count_persons", "7"));
    EXPECT_EQ(ev->GetField("count_persons"), "7");
    bool found = false;
    EXPECT_EQ(ev->GetField("count_persons", found), "0");
    EXPECT_TRUE(found);
}

TEST_F(EventDataTest, CostSums)
{
    ev->SetField("EVT_FISH_COST", "25.50");
    ev->SetField("EVT_MEAT_COST", "30");
    ev->SetField("EVT_WINE_COST", "1,000.125");
    ev->SetField("EVT_DJ_PRICE", "100");
    ev->SetField("EVT_PHO_PRICE", "0.25");
    guestWith("MENUE", "FISH");
    guestWith("MENUE", "MEAT");
    guestWith("", "");
    guestWith("MENUE", "VEGAN"); // no cost field: adds 0
    TOV_Guest* cancelled = guestWith("MENUE", "FISH");
    cancelled->GuestData()->SetField("CANCELLED", "1"); // every guest counts
    guestWith("DRINK", "WINE");
    EXPECT_EQ(ev->GetField("COSTSUM_MENUES"), "81.00");
    // "1,000.125" is not an amount for the reader (group separators are
    // refused), so the drink adds 0.
    EXPECT_EQ(ev->GetField("COSTSUM_DRINKS"), "0.00");
    ev->SetField("EVT_WINE_COST", "1000.125");
    EXPECT_EQ(ev->GetField("COSTSUM_DRINKS"), "1,000.13");
    EXPECT_EQ(ev->GetField("COSTSUM_DJ"), "100.25");
    EXPECT_EQ(ev->GetField("COSTSUM_TOTAL"), "1,181.38");
}

// The amounts are stored with a dot: a German desktop reads them as any
// other, and the sums are shown in the program's language.
TEST_F(EventDataTest, CostSumsReadStoredAmountsUnderAnySystemLocale)
{
    TSystemLocaleGuard german;
    ev->SetField("EVT_FISH_COST", "25.50");
    ev->SetField("EVT_MEAT_COST", "1234,5");   // older files have a comma
    ev->SetField("EVT_WINE_COST", "1.000,13"); // no stored amount: adds 0
    ev->SetField("EVT_DJ_PRICE", "0.25");
    guestWith("MENUE", "FISH");
    guestWith("MENUE", "MEAT");
    guestWith("DRINK", "WINE");
    EXPECT_EQ(ev->GetField("COSTSUM_MENUES"), "1,260.00");
    EXPECT_EQ(ev->GetField("COSTSUM_DRINKS"), "0.00");
    EXPECT_EQ(ev->GetField("COSTSUM_DJ"), "0.25");
    mainForm.State().SystemData()->SetField("LANGUAGE", "DE");
    EXPECT_EQ(ev->GetField("COSTSUM_TOTAL"), "1.260,25");
    mainForm.State().SystemData()->SetField("LANGUAGE", "EN");
    EXPECT_EQ(ev->GetField("COSTSUM_TOTAL"), "1,260.25");
}

TEST_F(EventDataTest, TicketNumbers)
{
    EXPECT_EQ(ev->ResetTicketNumber(), 0);
    EXPECT_EQ(ev->GetNextTicketNumber(), 1);
    TOV_Guest* g = ev->AddNewGuest();
    g->SetTicketNumber(41);
    EXPECT_EQ(ev->ResetTicketNumber(), 41);
    EXPECT_EQ(ev->GetNextTicketNumber(), 42);
    ev->RaiseTicketNumber(std::numeric_limits<int>::max());
    EXPECT_THROW(ev->GetNextTicketNumber(), EIntOverflow);
}

TEST_F(EventDataTest, ModifiedFlagsAndTheLastChange)
{
    EXPECT_FALSE(ev->Modified());
    const qint64 before = ev->GetLastModified();
    ev->SetModified(true);
    EXPECT_TRUE(ev->Modified());
    EXPECT_TRUE(ev->AutoSaveModified());
    EXPECT_GT(ev->GetLastModified(), before);
    ev->SetAutoSaveModified(false);
    EXPECT_TRUE(ev->Modified());
    const qint64 stamped = ev->GetLastModified();
    ev->SetModified(false);
    EXPECT_FALSE(ev->AutoSaveModified());
    EXPECT_GT(ev->GetLastModified(), stamped);
}

TEST_F(EventDataTest, TheEventMarksItselfByItsRulesAndAnnouncesTheFlag)
{
    QObject listener;
    QList<bool> heard;
    QObject::connect(&notices, &TEventNotifier::modifiedChanged, &listener, [&](bool m) { heard << m; });
    ev->SetEModified(true);
    const qint64 first = ev->GetLastModified();
    ev->SetEModified(true);
    EXPECT_TRUE(ev->Modified());
    EXPECT_GT(ev->GetLastModified(), first); // every mark stamps the change
    ev->SetEModified(false);
    EXPECT_EQ(heard, (QList<bool>{true, false}));

    // While an event file is read nothing is marked.
    mainForm.loading = true;
    ev->AddNewGuest();
    ev->SetEModified(true);
    mainForm.loading = false;
    EXPECT_FALSE(ev->Modified());

    // A list marks the event that owns it, not the open one.
    TEventDataset other{ProgramRoleConfig()};
    other.AddNewGuest();
    other.GroupList()->GetOrCreateGroup("G");
    EXPECT_TRUE(other.Modified());
    EXPECT_FALSE(ev->Modified());
    EXPECT_EQ(heard, (QList<bool>{true, false}));
}

TEST_F(EventDataTest, AnEventHoldsTheRolesItIsHandedNeverTheOpenEventsOnes)
{
    ASSERT_NE(ProgramRoleConfig(), nullptr);
    ASSERT_NE(ev->RoleConfig(), nullptr);

    TRoleConfig own{false};
    TEventDataset other{&own};
    EXPECT_EQ(other.RoleConfig(), &own);
    TOV_Guest* guest = other.AddNewGuest();
    EXPECT_EQ(guest->Roles(), &own);

    // An event handed no roles has none, and what nobody owns tells nobody.
    TEventDataset bare{nullptr};
    EXPECT_EQ(bare.RoleConfig(), nullptr);
    EXPECT_EQ(RoleConfigOf(&bare), nullptr);
    EXPECT_EQ(bare.AddNewGuest()->Roles(), nullptr);
    EXPECT_EQ(ListNoticesOf(nullptr), nullptr);
}

TEST_F(EventDataTest, NewGuestsAreInvitedAndKeyed)
{
    TOV_Guest* a = ev->AddNewGuest();
    TOV_Guest* b = ev->AddNewGuestInGroup(nullptr);
    auto* grp = ev->GroupList()->GetOrCreateGroup("G");
    TOV_Guest* c = ev->AddNewGuestInGroup2(grp, new TGuestDataset("Clara,Berg"));
    EXPECT_EQ(a->Key(), "1");
    EXPECT_EQ(b->Key(), "2");
    EXPECT_EQ(c->Key(), "3");
    EXPECT_TRUE(a->Invited() && b->Invited() && c->Invited());
    EXPECT_EQ(c->Group(), grp);
    EXPECT_EQ(c->GuestData()->GetField("GROUPID"), "G");
    EXPECT_EQ(c->GuestName(), "Clara Berg");
    EXPECT_EQ(ev->GetGuest("3"), c);
    EXPECT_EQ(ev->GetGroup("g"), grp);
    EXPECT_TRUE(event->Modified());
}

TEST_F(EventDataTest, RoomCommandsRunTheProgramsCommandForTheirRoom)
{
    shippedConfig();
    TOV_Group* hall = ev->RoomList()->AddRoom("Hall");
    TRoom* room = hall->Room();
    ASSERT_NE(room, nullptr);
    room->RemoveAction()->trigger(); // the program has no such command: nothing happens

    auto* command = new QAction;
    command->setObjectName("REMOVEROOM");
    QVariant seen;
    QObject::connect(command, &QAction::triggered, command, [&seen, command] { seen = command->data(); });
    mainForm.AddAction(command);
    room->RemoveAction()->trigger();
    EXPECT_EQ(RefTarget<TOV_Group>(seen), hall);
    EXPECT_EQ(RefTarget<TOV_Guest>(seen), nullptr); // a command reads only the kind it takes
    EXPECT_FALSE(command->data().isValid());        // the room is the command's subject only while it runs
}

TEST_F(EventDataTest, RoomsFromTheTemplateFromFilesAndRemoved)
{
    shippedConfig();
    TOV_Group* a = ev->RoomList()->AddRoom("Hall");
    EXPECT_EQ(a->EName(), "Hall");
    EXPECT_EQ(a->Room(), ev->RoomList()->RoomAt(0));
    EXPECT_EQ(ev->RoomList()->RoomAt(0)->Name(), "Hall");
    EXPECT_NE(ev->RoomList()->RoomAt(0)->RemoveAction(), nullptr);

    // A room file written by the room model comes back once, under its name.
    a->AddHelpLine(hlHorz, 120);
    ASSERT_TRUE(a->SaveRoomData(program("hall.ovr")));
    TOV_Group* b = ev->RoomList()->ImportRoom(program("hall.ovr"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ev->RoomList()->Count(), 2);
    EXPECT_EQ(b->EName(), "Hall");
    ASSERT_NE(b->HelpLines(), nullptr);
    EXPECT_EQ(b->HelpLines()->Count(), 1);
    EXPECT_EQ(ev->RoomList()->ImportRoom(program("none.ovr")), nullptr);
    EXPECT_EQ(ev->RoomList()->Count(), 2);

    WriteFile(program("broken.ovr"), "<room description=\"x\"><group>");
    EXPECT_THROW(ev->RoomList()->ImportRoom(program("broken.ovr")), EEventFileError);
    EXPECT_EQ(ev->RoomList()->Count(), 2);

    // Removing rooms: each room announces that it goes while it is whole
    // (its windows let go then); the room list tells the seat lists after.
    QObject ear;
    QStringList heard;
    for (TOV_Group* room : {a, b})
        QObject::connect(room->Notifier(), &TRoomNotifier::aboutToBeRemoved, &ear, [&, room](TOV_Object* gone) {
            heard << QStringLiteral("%1 %2 of %3")
                         .arg(gone == room ? room->EName() : QStringLiteral("?"))
                         .arg(room->HelpLines() ? room->HelpLines()->Count() : -1)
                         .arg(ev->RoomList()->Count());
        });
    QObject::connect(ev->Notifier(), &TEventNotifier::seatsChanged, &ear, [&] { heard << QStringLiteral("seats"); });
    a->SetEName("Foyer");
    TNoticeRecorder told(ev->Notifier());
    ev->RoomList()->RemoveRoom(ev->RoomList()->RoomAt(0));
    EXPECT_EQ(heard, (QStringList{"Foyer 1 of 1", "seats"}));
    EXPECT_EQ(ev->RoomList()->RoomGroupAt(0), b);
    EXPECT_EQ(told.count(TGuestNotifier::lnSeatListChanged), 1);
    heard.clear();
    ev->RoomList()->RemoveRoom(ev->RoomList()->RoomAt(0));
    EXPECT_EQ(heard, (QStringList{"Hall 1 of 0", "seats"}));
    EXPECT_EQ(ev->RoomList()->Count(), 0);
}

TEST_F(EventDataTest, ClearingEmptiesEverythingAndResetsTheRoles)
{
    shippedConfig();
    // The event holds the roles it was handed: it goes before them.
    closeEvent();
    roles.reset();
    ev = newEvent();
    TRoleConfig* rc = programRoles();
    rc->AddNewRole(nullptr);
    const int rolesBefore = rc->RoleList()->count();
    ev->AddNewGuest()->GuestData()->SetField("GROUPID", "G");
    ev->RoomList()->AddRoomInternal("R");
    ev->ReportList()->AddReportInternal("t", "d");
    ev->EventPlanData()->SetField("P", "1");
    ev->SetField("EVT_NAME", "Party");
    ev->Clear();
    EXPECT_EQ(ev->GuestList()->count(), 0);
    EXPECT_EQ(ev->GroupList()->count(), 0);
    EXPECT_EQ(ev->RoomList()->Count(), 0);
    EXPECT_EQ(ev->ReportList()->Count(), 0);
    EXPECT_TRUE(ev->EventPlanData()->IsEmpty());
    EXPECT_EQ(ev->GetField("EVT_NAME"), "");
    EXPECT_EQ(rc->RoleList()->count(), rolesBefore - 1); // back to the system roles
}

} // namespace
