// Table groups with real tables, seats and guests: seat choice, occupied
// seats, seat roles and guest rows.

#include "roomtestenv.h"

#include "foundation/dataset.h"
#include "foundation/refvariant.h"
#include "rooms/guest.h"
#include "rooms/seat.h"
#include "rooms/table.h"
#include "rooms/userobjects.h"
#include "support/program/eventservices_fake.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>

#include <memory>
#include <vector>

namespace {

struct TableGroupFixture : ::testing::Test {
    RoomTestEnv env;
    TOV_Group room{nullptr, {0, 0, 1000, 1000}};
    TOV_ObjectGroup* group = new TOV_ObjectGroup(&room, {0, 0, 400, 200});
    TOV_Table* t1 = new TOV_Table(group, {0, 0, 100, 100});
    TOV_Table* t2 = new TOV_Table(group, {200, 0, 100, 100});
    TFakeEvent event;
    std::vector<std::unique_ptr<TOV_Guest>> guests;

    void SetUp() override
    {
        for (TOV_Table* t : {t1, t2})
            for (int i = 0; i < 2; ++i)
                t->AddSeat(new TOV_Seat(t, {i * 50, 0, 40, 40}));
        group->SetETableGroup(true);
    }
    void TearDown() override
    {
        // Guests leave their seats before the tree goes.
        guests.clear();
    }

    TOV_Guest* guest(const QString& key, int role = 0)
    {
        guests.push_back(std::make_unique<TOV_Guest>(nullptr, event));
        TOV_Guest* g = guests.back().get();
        g->GuestData()->SetField(QStringLiteral("FIRSTNAME"), QStringLiteral("G") + key);
        g->SetKey(key);
        if (role)
            g->SetERole(role);
        return g;
    }
    TOV_Seat* seat(int n) { return group->GetNthSeat(n); }
};

} // namespace

TEST_F(TableGroupFixture, TheGroupIsOneTableOverItsSeats)
{
    EXPECT_TRUE(group->IsTable());
    EXPECT_EQ(group->SeatCount(), 4);
    EXPECT_EQ(seat(2), t2->SeatAt(0));
    EXPECT_FALSE(group->HasGuests());

    TOV_Guest* a = guest("1");
    ASSERT_TRUE(group->SetGuest(a));
    EXPECT_EQ(a->Seat(), seat(0));
    TOV_Guest* b = guest("2");
    ASSERT_TRUE(group->SetGuest(b));
    EXPECT_EQ(b->Seat(), seat(1));
    EXPECT_EQ(group->OccupiedSeatCount(), 2);
    EXPECT_TRUE(group->HasGuests());

    // A guest already at the group is not moved when no seat of its role is
    // free (the free seats have role 5).
    seat(2)->SetSeatRoleRaw(5);
    seat(3)->SetSeatRoleRaw(5);
    ASSERT_TRUE(group->SetGuest(b));
    EXPECT_EQ(b->Seat(), seat(1));
    // With a free seat of its role (0, no role) it moves there.
    seat(3)->SetSeatRoleRaw(0);
    ASSERT_TRUE(group->SetGuest(b));
    EXPECT_EQ(b->Seat(), seat(3));
    EXPECT_EQ(seat(1)->EGuest(), nullptr);
}

TEST_F(TableGroupFixture, ASeatOfTheGuestsRoleComesFirst)
{
    seat(0)->SetSeatRoleRaw(-1); // no guest may sit here by choice
    seat(3)->SetSeatRoleRaw(5);
    TOV_Guest* vip = guest("1", 5);
    ASSERT_TRUE(group->SetGuest(vip));
    EXPECT_EQ(vip->Seat(), seat(3));
    TOV_Guest* other = guest("2");
    ASSERT_TRUE(group->SetGuest(other));
    EXPECT_EQ(other->Seat(), seat(1));

    // Seat choice over a plain list gives false when every seat is taken.
    QList<TOV_Seat*> one{seat(1)};
    EXPECT_FALSE(SeatGuestBySeatChoice(one, guest("3")));
    EXPECT_FALSE(SeatGuestBySeatChoice(one, nullptr));
}

TEST_F(TableGroupFixture, RemoveSeatRoleCountsAndClears)
{
    seat(0)->SetSeatRoleRaw(7);
    seat(2)->SetSeatRoleRaw(7);
    seat(3)->SetSeatRoleRaw(8);
    EXPECT_EQ(room.RemoveSeatRole(7, true), 2);
    EXPECT_EQ(seat(0)->ESeatRole(), 7);
    EXPECT_EQ(room.RemoveSeatRole(7, false), 2);
    EXPECT_EQ(seat(0)->ESeatRole(), -1);
    EXPECT_EQ(seat(2)->ESeatRole(), -1);
    EXPECT_EQ(seat(3)->ESeatRole(), 8);
    EXPECT_EQ(room.RemoveSeatRole(7, true), 0);
}

TEST_F(TableGroupFixture, GuestRowsShowTheFields)
{
    TOV_Guest* g = guest("9");
    g->GuestData()->SetField(QStringLiteral("SURNAME"), QStringLiteral("Smith"));
    QStandardItemModel list;
    QStandardItem* item = AddGuestListViewItem(&list, g, {QStringLiteral("SURNAME"), QStringLiteral("FIRSTNAME")});
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(list.item(0, 0), item);
    EXPECT_EQ(item->text(), QStringLiteral("Smith"));
    EXPECT_EQ(list.item(0, 1)->text(), QStringLiteral("G9"));
    EXPECT_EQ(RefTarget<TOV_Guest>(item->data(Qt::UserRole)), g);
    EXPECT_EQ(item->data(GuestListImageRole).toInt(), g->GetStateIndex());
    EXPECT_EQ(AddGuestListViewItem(&list, nullptr, {QStringLiteral("SURNAME")}), nullptr);
    EXPECT_EQ(list.rowCount(), 1);
}
