// The seating engine: its arithmetic, the relation matrix, the placement
// rules, write-back, and the exact agreement with the plain algorithm.

#include "seatingexhaustive.h"
#include "seatinggen.h"
#include "seatingoracle.h"

#include "event/eventnotifier.h"
#include "event/role.h"
#include "event/seating.h"
#include "foundation/dataset.h"
#include "rooms/guestgroup.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// ---------------------------------------------------------------------------
// Arithmetic

TEST(SeatingArithmetic, RelationCellsDecodeGuestLinksAsThemselves)
{
    const std::pair<int, int> cells[] = {{6, 6},  {-6, -6}, {5, 5},  {-5, -5},  {0, 0},   {1, 1},
                                         {10, 0}, {16, 6},  {15, 5}, {-11, -1}, {-16, -6}};
    for (const auto& [cell, relation] : cells)
        EXPECT_EQ(DecodeRelationCell(cell), relation) << cell;
    for (int p = -6; p <= 6; ++p)
        EXPECT_EQ(DecodeRelationCell(EscortRelationCell(p)), p) << p;
    EXPECT_EQ(EscortRelationCell(0), 10);
    EXPECT_EQ(EscortRelationCell(-1), -11);
}

TEST(SeatingArithmetic, DistanceAndPairScores)
{
    ResetSeatingDistanceTables();
    EXPECT_EQ(SeatingDistanceScore(SeatingDistanceTables(), -2, 4.9f), -1.f);
    EXPECT_EQ(SeatingDistanceScore(SeatingDistanceTables(), -2, 5.1f), 1.f);
    EXPECT_EQ(SeatingPairScore(SeatingDistanceTables(), -2, -2, 4.9f), -200.f);
    EXPECT_EQ(SeatingPairScore(SeatingDistanceTables(), 5, 5, 1.0f), 200.f);
    EXPECT_EQ(SeatingPairScore(SeatingDistanceTables(), 5, 5, 3.0f), -200.f);
    EXPECT_EQ(SeatingPairScore(SeatingDistanceTables(), 5, 0, 1.0f), 100.f);
    EXPECT_EQ(SeatingPairScore(SeatingDistanceTables(), 0, 0, 1.0f), 0.f);
    EXPECT_FLOAT_EQ(SeatingDistanceScore(SeatingDistanceTables(), 3, 10.f), 0.f);
    // 100 + 100 role + 50 guest score, over TotalRank + 1.
    EXPECT_FLOAT_EQ(SeatingSeatScore(100, 50.f, 4), 50.f);
    EXPECT_FLOAT_EQ(SeatingSeatScore(0, 20.f, 0), 120.f);
    EXPECT_FLOAT_EQ(SeatingCandidateScore(300.f, 3, 6), 50.f);
    EXPECT_EQ(SeatingCandidateScore(300.f, 0, 6), 0.f);
    EXPECT_FLOAT_EQ(SeatingTrialScore(50.f, 3, 4), 37.5f);
    EXPECT_FLOAT_EQ(SeatingTrialScore(50.f, 3, 0), 50.f);
}

TEST(SeatingArithmetic, ThresholdSettingsOverwriteOnlyValidNumbers)
{
    ResetSeatingDistanceTables();
    TGenericDataSet sys;
    sys.SetField("DELTA_MIN_POS_5", "2,0");
    sys.SetField("DELTA_MAX_POS_5", "3.0");
    sys.SetField("DELTA_MIN_NEG_3", "not a number");
    sys.SetField("DELTA_MAX_NEG_6", "1e3");
    LoadSeatingDistanceThresholds(&sys);
    const TSeatingDistanceTables& t = SeatingDistanceTables();
    EXPECT_FLOAT_EQ(t.dmin[11], 2.f);
    EXPECT_FLOAT_EQ(t.dmax[11], 3.f);
    EXPECT_FLOAT_EQ(t.dmin[3], 7.f);
    EXPECT_FLOAT_EQ(t.dmax[0], 1000.f);
    EXPECT_FLOAT_EQ(t.vnear[11], 1.f);
    ResetSeatingDistanceTables();
}

// ---------------------------------------------------------------------------

class SeatingTest : public ::testing::Test {
protected:
    TSeatingEnv env;

    // Engine and oracle over the same seats and list, compared exactly; the
    // engine's result is written back.
    void ExpectEngineEqualsOracle(TOV_Object* grp, bool filter, const QList<TOV_Guest*>& list, bool rel,
                                  const char* what)
    {
        const TOracleResult want = OracleSeat(grp, filter, list, rel);
        QList<TOV_Guest*> sorted = list;
        TGuestSeater seater(grp, filter);
        const int trials = seater.SeatGuestsAutomatic(env.Guests(), sorted, rel);
        ASSERT_EQ(trials, want.trials) << what;
        ASSERT_EQ(seater.BestSeatPopulation() != nullptr, want.haveBest) << what;
        if (!want.haveBest)
            return;
        const float got = seater.BestScore();
        EXPECT_EQ(std::memcmp(&want.bestScore, &got, sizeof(float)), 0)
            << what << ": " << want.bestScore << " vs " << got;
        for (int p = 0; p < want.seats.size(); ++p) {
            ASSERT_EQ(seater.BestSeatPopulation()->GuestAt(p), want.best[p]) << what << " seat " << p;
            EXPECT_EQ(want.seats[p]->GetGuest(), want.best[p]) << what << " written back, seat " << p;
        }
    }

    // Forty guests in two rooms seated with few distance rows kept (the
    // search through the grid, as on large events), against the oracle.
    void RoomsAgainstOracle(std::uint32_t seed)
    {
        env.NewEvent();
        TSeatingInstanceSpec spec;
        spec.guests = 40;
        spec.rooms = 2;
        spec.preseated = 3;
        spec.seed = seed;
        TSeatingInstance inst = GenerateSeatingInstance(env, spec);
        const TOracleResult want = OracleSeatRooms(inst.rooms, false, inst.guests, true);
        QList<TOV_Guest*> list = inst.guests;
        std::unique_ptr<TGuestSeater> seater = TGuestSeater::CreateMultiRoom(inst.rooms, false);
        // Few rows kept: the search goes through the grid as on large events.
        SetSeatingDistanceBudget(seed % 2 ? 50 : 4 * 50);
        const int trials = seater->SeatGuestsAutomatic(env.Guests(), list, true);
        SetSeatingDistanceBudget(0);
        ASSERT_EQ(trials, want.trials);
        ASSERT_TRUE(want.haveBest);
        EXPECT_EQ(seater->BestScore(), want.bestScore) << "seed " << seed;
        for (int p = 0; p < want.seats.size(); ++p)
            ASSERT_EQ(want.seats[p]->GetGuest(), want.best[p]) << "seed " << seed << " seat " << p;
    }
};

TEST_F(SeatingTest, RelationMatrixCellsRanksAndRelatedGuests)
{
    TOV_Guest* a = env.AddGuest("A", "A");
    TOV_Guest* b = env.AddGuest("B", "B");
    TOV_Guest* c = env.AddGuest("C", "C");
    TOV_Guest* d = env.AddGuest("D", "D");
    TOV_Guest* e = env.AddGuest("E", "E");
    TOV_Guest* f = env.AddGuest("F", "F");
    // The later link to d wins; +6 and -6 are plain guest links.
    a->GuestData()->SetField(
        "GUESTLINKS", b->Key() + ":L6|" + c->Key() + ":H6|" + d->Key() + ":L2|" + d->Key() + ":H1|" + e->Key() + ":L3");
    b->GuestData()->SetField("ESCORTLINK", a->Key() + ":L5");
    c->GuestData()->SetField("ESCORTLINKS", a->Key() + ":H2");
    f->GuestData()->SetField("GUESTLINKS", a->Key() + ":L3");

    QList<TOV_Guest*> all;
    env.Event().GuestList()->GetGuests(all);
    // Filling the matrix computes every guest's score anew.
    QList<float> scores;
    for (TOV_Guest* g : all) {
        g->CalculateScore();
        scores << g->GuestScore();
        g->SetGuestScore(12345);
    }
    TRelMatrix m;
    m.FillFromList(all, nullptr);
    for (qsizetype i = 0; i < all.size(); ++i)
        EXPECT_FLOAT_EQ(all[i]->GuestScore(), scores[i]) << i;
    EXPECT_EQ(m.Cell(0, 1), 6);
    EXPECT_EQ(m.Cell(0, 2), -6);
    EXPECT_EQ(m.Cell(0, 3), -1);
    EXPECT_EQ(m.Cell(1, 0), 15);
    EXPECT_EQ(m.Cell(2, 0), -12);
    EXPECT_EQ(m.GetRelation(a, b), 6);
    EXPECT_EQ(m.GetRelation(a, c), -6);
    EXPECT_EQ(m.GetRelation(b, a), 5);
    EXPECT_EQ(m.GetRelation(c, a), -2);
    EXPECT_EQ(a->TestMatrixIndex, 0);
    EXPECT_EQ(f->TestMatrixIndex, 5);

    const TRankRecord ra = m.GetGuestRank(a);
    EXPECT_EQ(ra.PositiveRank, 6 + 3 + 15 + 3);
    EXPECT_EQ(ra.NegativeRank, -6 - 1 - 12);
    EXPECT_EQ(ra.TotalRank, 7);

    // b (21) first, then e and f (3 each) in guest order.
    QList<TGLItem> rel;
    m.GetRelatedGuests(a, rel);
    ASSERT_EQ(rel.size(), 3);
    EXPECT_EQ(rel[0].FGuest, b);
    EXPECT_EQ(rel[0].Fdata, 21);
    EXPECT_EQ(rel[1].FGuest, e);
    EXPECT_EQ(rel[2].FGuest, f);
    // Without relations only guests of the seat list may be brought in.
    QList<TOV_Guest*> list{a, b, e};
    m.FillFromList(all, &list);
    m.GetRelatedGuests(a, rel);
    ASSERT_EQ(rel.size(), 2);
    EXPECT_EQ(rel[1].FGuest, e);
    // No positive rank, no related guests.
    m.GetRelatedGuests(d, rel);
    EXPECT_TRUE(rel.isEmpty());
}

TEST_F(SeatingTest, MutualWishSitsSideBySideAndTheFirstOfEqualTrialsWins)
{
    TOV_Group* room = env.AddRoom("Hall");
    // Seats at 0, 1 and 4 seat widths.
    QList<TOV_Seat*> seats = env.AddSeatRow(room, 2, 0, 0);
    seats << env.AddSeatRow(room, 1, 240, 0);
    TOV_Guest* g1 = env.AddGuest("One", "1");
    TOV_Guest* g2 = env.AddGuest("Two", "2");
    env.Link(g1, g2, 5);
    env.Link(g2, g1, 5);
    QList<TOV_Guest*> list{g1, g2};
    ExpectEngineEqualsOracle(room, false, list, false, "pair");
    // Starts 0 and 1 score alike; start 0 is kept.
    EXPECT_EQ(seats[0]->GetGuest(), g1);
    EXPECT_EQ(seats[1]->GetGuest(), g2);
    EXPECT_EQ(seats[2]->GetGuest(), nullptr);
}

TEST_F(SeatingTest, PlusAndMinusSixAreWishesNotEscorts)
{
    TOV_Group* room = env.AddRoom("Hall");
    TOV_Table* t1 = env.AddRoundTable(room, 4, 0, 0);
    TOV_Table* t2 = env.AddRoundTable(room, 4, 420, 0);
    TOV_Guest* a = env.AddGuest("A", "A");
    TOV_Guest* b = env.AddGuest("B", "B");
    TOV_Guest* c = env.AddGuest("C", "C");
    a->GuestData()->SetField("GUESTLINKS", b->Key() + ":L6|" + c->Key() + ":H6");
    QList<TOV_Guest*> list{a, b, c};
    QList<TOV_Guest*> sorted = list;
    TGuestSeater seater(room, false);
    seater.SeatGuestsAutomatic(env.Guests(), sorted, true);
    ASSERT_TRUE(a->IsSeated() && b->IsSeated() && c->IsSeated());
    EXPECT_EQ(a->Seat()->EParent(), b->Seat()->EParent());
    // b takes a seat next to a (no seat of the table is nearer).
    for (TOV_Seat* s : SeatsOf(a->Seat()->EParent()))
        if (s != a->Seat()) {
            EXPECT_LE(a->Seat()->CalcDistance(b->Seat()), a->Seat()->CalcDistance(s));
        }
    EXPECT_NE(a->Seat()->EParent(), c->Seat()->EParent());
    EXPECT_TRUE(a->Seat()->EParent() == t1 || a->Seat()->EParent() == t2);
}

TEST_F(SeatingTest, FullSeatSetRunsNoTrialAndChangesNothing)
{
    TOV_Group* room = env.AddRoom("Hall");
    QList<TOV_Seat*> seats = env.AddSeatRow(room, 2, 0, 0);
    TOV_Guest* a = env.AddGuest("A", "A");
    TOV_Guest* b = env.AddGuest("B", "B");
    TOV_Guest* c = env.AddGuest("C", "C");
    seats[0]->SetGuest(b);
    seats[1]->SetGuest(a);
    QList<TOV_Guest*> list{c, a};
    EXPECT_EQ(SeatGuestsInRoom(room, list, true, true), 0);
    EXPECT_EQ(SeatingOf(seats), (QList<TOV_Guest*>{b, a}));
    EXPECT_FALSE(c->IsSeated());
    // No seats at all.
    TOV_Group* empty = env.AddRoom("Empty");
    EXPECT_EQ(SeatGuestsInRoom(empty, list, true, false), 0);
    EXPECT_EQ(SeatGuestsInRoom(nullptr, list, true, false), 0);
}

TEST_F(SeatingTest, RelatedGuestFromElsewhereIsBroughtInOnlyWithRelations)
{
    TOV_Group* room = env.AddRoom("Hall");
    QList<TOV_Seat*> seats = env.AddSeatRow(room, 4, 0, 0);
    TOV_Group* other = env.AddRoom("Other");
    QList<TOV_Seat*> away = env.AddSeatRow(other, 1, 0, 0);
    TOV_Guest* g = env.AddGuest("Guest", "G");
    TOV_Guest* friendOfG = env.AddGuest("Friend", "F");
    env.Link(friendOfG, g, 4);
    away[0]->SetGuest(friendOfG);

    QList<TOV_Guest*> list{g};
    SeatGuestsInRoom(room, list, false, false);
    EXPECT_EQ(friendOfG->Seat(), away[0]);
    ASSERT_TRUE(g->IsSeated());

    g->Unseat();
    list = {g};
    ExpectEngineEqualsOracle(room, false, list, true, "with relations");
    ASSERT_TRUE(friendOfG->IsSeated());
    EXPECT_EQ(friendOfG->Seat()->EParent(), room);
    EXPECT_FLOAT_EQ(friendOfG->Seat()->CalcDistance(g->Seat()), 1.f);
    EXPECT_FALSE(away[0]->IsOccupied());
}

// Seating in a room of an event that is not the open one works on that
// event's guests: filling the relation matrix computes their scores, and a
// related guest of that event is brought in (not the open event's guests).
TEST_F(SeatingTest, TheEngineWorksOnTheGuestsOfTheRoomsEventNotOnTheOpenOnes)
{
    TOV_Guest* openGuest = env.AddGuest("Open", "O");
    TEventDataset other{ProgramRoleConfig()};
    TOV_Group* room = other.RoomList()->AddRoomInternal("Hall");
    QList<TOV_Seat*> seats = env.AddSeatRow(room, 4, 0, 0);
    TOV_Group* away = other.RoomList()->AddRoomInternal("Other");
    QList<TOV_Seat*> awaySeats = env.AddSeatRow(away, 1, 0, 0);
    TOV_Guest* g = other.AddNewGuest();
    TOV_Guest* friendOfG = other.AddNewGuest();
    env.Link(friendOfG, g, 4);
    awaySeats[0]->SetGuest(friendOfG);

    QList<TOV_Guest*> guests;
    other.GuestList()->GetGuests(guests);
    friendOfG->CalculateScore();
    const float score = friendOfG->GuestScore();
    friendOfG->SetGuestScore(12345);
    openGuest->SetGuestScore(12345);
    TRelMatrix m;
    m.FillFromList(guests, nullptr);
    EXPECT_FLOAT_EQ(friendOfG->GuestScore(), score);
    EXPECT_FLOAT_EQ(openGuest->GuestScore(), 12345);
    EXPECT_EQ(m.GetRelation(friendOfG, g), 4);

    QList<TOV_Guest*> list{g};
    EXPECT_GT(SeatGuestsInRoom(room, list, true, false), 0);
    ASSERT_TRUE(g->IsSeated());
    ASSERT_TRUE(friendOfG->IsSeated());
    EXPECT_TRUE(seats.contains(g->Seat()) && seats.contains(friendOfG->Seat()));
    EXPECT_FLOAT_EQ(friendOfG->Seat()->CalcDistance(g->Seat()), 1.f);
    EXPECT_FALSE(awaySeats[0]->IsOccupied());
    EXPECT_FALSE(openGuest->IsSeated());
}

TEST_F(SeatingTest, RoleSeatsGoFirstToCompatibleGuests)
{
    TOV_Group* room = env.AddRoom("Hall");
    QList<TOV_Seat*> seats = env.AddSeatRow(room, 4, 0, 0);
    seats[2]->SetESeatRole(SeatRoleVip);
    seats[3]->SetESeatRole(SeatRoleVip);
    TOV_Guest* plain = env.AddGuest("Plain", "P");
    TOV_Guest* vip = env.AddGuest("Vip", "V");
    vip->SetERole(GuestRoleVip);
    QList<TOV_Guest*> list{plain, vip};
    const int trials = SeatGuestsInRoom(room, list, true, true);
    EXPECT_EQ(trials, 2 + 3); // pass 1 over two reserved seats, pass 2 over the three free
    ASSERT_TRUE(vip->IsSeated());
    EXPECT_EQ(vip->Seat()->ESeatRole(), SeatRoleVip);
    ASSERT_TRUE(plain->IsSeated());
    EXPECT_LT(plain->Seat()->ESeatRole(), 1);

    // Only reserved seats left: the plain guest stays without a seat.
    TOV_Guest* late = env.AddGuest("Late", "L");
    seats[0]->SetGuest(env.AddGuest("X", "X"));
    seats[1]->SetGuest(env.AddGuest("Y", "Y"));
    list = {late};
    EXPECT_GT(SeatGuestsInRoom(room, list, true, false), 0);
    EXPECT_FALSE(late->IsSeated());
    EXPECT_FALSE(seats[2]->IsOccupied() && seats[3]->IsOccupied());
}

TEST_F(SeatingTest, WriteBackKeepsGroupStatesAndTheSeatListCurrent)
{
    int announced = 0;
    QObject context;
    QObject::connect(env.Event().Notifier(), &TGuestNotifier::guestsChanged, &context, [&announced] { ++announced; });
    TOV_Group* room = env.AddRoom("Hall");
    env.AddRoundTable(room, 8, 0, 0);
    TOV_Guest* a = env.AddGuest("A", "Fam");
    TOV_Guest* b = env.AddGuest("B", "Fam");
    env.JoinGroup(a, "FAM");
    env.JoinGroup(b, "FAM");
    TOV_GuestGroup* group = a->Group();
    ASSERT_NE(group, nullptr);
    const int before = group->StateIndex();
    QList<TOV_Guest*> list{a, b};
    SeatGuestsInRoom(room, list, true, false);
    ASSERT_TRUE(a->IsSeated() && b->IsSeated());
    const int after = group->StateIndex();
    group->UpdateGroupState();
    EXPECT_EQ(after, group->StateIndex());
    EXPECT_NE(after, before);
    // The seat list hears of the new occupation.
    EXPECT_GT(announced, 0);
}

// Writing back seats through the guests' own step, which asks before a
// cancelled guest takes a seat; a declined guest leaves its seat free.
TEST_F(SeatingTest, CancelledGuestIsAskedAboutAtWriteBack)
{
    TOV_Group* room = env.AddRoom("Hall");
    QList<TOV_Seat*> seats = env.AddSeatRow(room, 4, 0, 0);
    TOV_Guest* a = env.AddGuest("A", "A");
    TOV_Guest* b = env.AddGuest("B", "B");
    TOV_Guest* c = env.AddGuest("C", "C");
    env.Link(a, c, 5);
    c->SetGuestState(csCancelled);
    env.Prompts().queueMessage(ov::mrNo);
    QList<TOV_Guest*> list{a, b};
    SeatGuestsInRoom(room, list, true, false);
    ASSERT_EQ(env.Prompts().messages().size(), 1);
    EXPECT_FALSE(c->IsSeated());
    EXPECT_EQ(c->GuestState(), csCancelled);
    EXPECT_TRUE(a->IsSeated());
    EXPECT_TRUE(b->IsSeated());
    EXPECT_EQ(env.Prompts().unanswered(), 0);
}

TEST_F(SeatingTest, SeatListIsSortedStablyByPositiveRank)
{
    TOV_Group* room = env.AddRoom("Hall");
    env.AddRoundTable(room, 10, 0, 0);
    QList<TOV_Guest*> g;
    for (int i = 0; i < 6; ++i)
        g << env.AddGuest(QString("G%1").arg(i), "S");
    env.Link(g[4], g[5], 2);
    env.Link(g[1], g[2], 2);
    env.Link(g[3], g[0], 5);
    QList<TOV_Guest*> list{g[0], g[1], g[2], g[3], g[4], g[5]};
    TGuestSeater seater(room, false);
    seater.SeatGuestsAutomatic(env.Guests(), list, false);
    // Ranks: 0:5 1:2 2:2 3:5 4:2 5:2; equal ranks keep their order.
    EXPECT_EQ(list, (QList<TOV_Guest*>{g[0], g[3], g[1], g[2], g[4], g[5]}));
}

// A guest score sums its pair scores in seat order; summed in any other
// order, single precision can round differently and change a decision.
// Here r is brought in next to g with two free seats A and B whose scores
// are exactly equal in seat order (so A, the first, wins) but not in guest
// order.
TEST_F(SeatingTest, GuestScoresSumInSeatOrder)
{
    // p3 is a partner at the same distance L from A and from B; L is chosen
    // so that guest order (p3, p1, p2, g) would favour B.
    auto guestOrder = [](float x, float t1, float t2) { return ((((0.f + x) + t1) + t2) + 100.f); };
    int L = 0;
    for (int l = 241; l < 960 && !L; ++l) {
        const float x = SeatingPairScore(SeatingDistanceTables(), 3, 0, static_cast<float>(l) / 60);
        if (guestOrder(x, -200.f, 200.f) > guestOrder(x, 200.f, -200.f))
            L = l;
    }
    ASSERT_GT(L, 0);

    TOV_Guest* p3 = env.AddGuest("P3", "P");
    TOV_Guest* p1 = env.AddGuest("P1", "P");
    TOV_Guest* p2 = env.AddGuest("P2", "P");
    TOV_Guest* g = env.AddGuest("G", "G");
    TOV_Guest* r = env.AddGuest("R", "R");
    r->SetERole(GuestRoleVip);
    env.Link(r, p1, 5);
    env.Link(p1, r, 5);
    env.Link(r, p2, -2);
    env.Link(p2, r, -2);
    env.Link(r, p3, 3);
    env.Link(g, r, 1);

    TOV_Group* room = env.AddRoom("Hall");
    QList<TOV_Seat*> s;
    s << env.AddSeatRow(room, 1, -60, 0);   // p1: 1 from A
    s << env.AddSeatRow(room, 1, -300, 0);  // p2: 5 from A
    s << env.AddSeatRow(room, 1, L, 0);     // p3: L from A and B
    s << env.AddSeatRow(room, 1, 0, 0);     // A
    s << env.AddSeatRow(room, 1, 2 * L, 0); // B
    s << env.AddSeatRow(room, 1, L, 600);   // G: equally far from A and B
    s[3]->SetESeatRole(SeatRoleVip);
    s[4]->SetESeatRole(SeatRoleVip);
    s[0]->SetGuest(p1);
    s[1]->SetGuest(p2);
    s[2]->SetGuest(p3);
    QList<TOV_Guest*> list{g};
    ExpectEngineEqualsOracle(room, false, list, true, "seat order");
    EXPECT_EQ(g->Seat(), s[5]);
    EXPECT_EQ(r->Seat(), s[3]);
}

TEST_F(SeatingTest, GeneratedInstancesGiveExactlyThePlainResult)
{
    struct Case {
        int guests;
        int preseated;
        int elsewhere;
        bool relations;
        bool filter;
    };
    const Case cases[] = {
        {12, 0, 0, true, false},  {20, 3, 2, true, false}, {24, 0, 3, false, false}, {30, 4, 0, true, false},
        {30, 2, 2, false, false}, {36, 0, 0, true, true},  {40, 5, 3, true, false},  {18, 2, 0, true, true},
    };
    std::uint32_t seed = 1;
    for (const Case& c : cases) {
        for (int rep = 0; rep < 3; ++rep, ++seed) {
            env.NewEvent();
            TSeatingInstanceSpec spec;
            spec.guests = c.guests;
            spec.preseated = c.preseated;
            spec.seatedElsewhere = c.elsewhere;
            spec.spareSeatsPercent = rep == 2 ? -20 : 10; // also fewer seats than guests
            spec.seed = seed;
            TSeatingInstance inst = GenerateSeatingInstance(env, spec);
            TSeatingRandom rnd(seed);
            QList<TOV_Guest*> list;
            for (TOV_Guest* g : inst.guests)
                if (rnd.Chance(70))
                    list << g;
            ASSERT_GT(inst.linkCount, c.guests / 2);
            ExpectEngineEqualsOracle(inst.rooms[0], c.filter, list, c.relations,
                                     qPrintable(QString("seed %1").arg(seed)));
            int seated = 0;
            for (TOV_Guest* g : inst.guests)
                seated += g->IsSeated() && g->Seat()->GetParentGroup() == inst.rooms[0] ? 1 : 0;
            if (!c.filter) {
                EXPECT_GE(seated, std::min<int>(list.size(), inst.seatCount)) << "seed " << seed;
            }
        }
    }
}

TEST_F(SeatingTest, SeveralRoomsGiveExactlyThePlainResult)
{
    for (std::uint32_t seed = 50; seed < 54; ++seed) {
        env.NewEvent();
        TSeatingInstanceSpec spec;
        spec.guests = 30;
        spec.rooms = 2;
        spec.preseated = 2;
        spec.seed = seed;
        TSeatingInstance inst = GenerateSeatingInstance(env, spec);
        const TOracleResult want = OracleSeatRooms(inst.rooms, false, inst.guests, true);
        QList<TOV_Guest*> list = inst.guests;
        std::unique_ptr<TGuestSeater> seater = TGuestSeater::CreateMultiRoom(inst.rooms, false);
        ASSERT_EQ(seater->SeatGuestsAutomatic(env.Guests(), list, true), want.trials);
        ASSERT_TRUE(want.haveBest);
        EXPECT_EQ(seater->BestScore(), want.bestScore);
        for (int p = 0; p < want.seats.size(); ++p)
            ASSERT_EQ(want.seats[p]->GetGuest(), want.best[p]) << "seed " << seed << " seat " << p;
        int inFirst = 0, inSecond = 0;
        for (TOV_Guest* g : inst.guests)
            if (g->IsSeated())
                ++(g->Seat()->GetParentGroup() == inst.rooms[0] ? inFirst : inSecond);
        EXPECT_GT(inFirst, 0);
        EXPECT_GT(inSecond, 0);
    }
}

// On large events the engine looks only near a placed partner where the
// thresholds bound the distances that score; with the built-in thresholds
// and others (some bounded, some reaching every seat, one not a number) it
// gives the plain result.
TEST_F(SeatingTest, SearchNearPartnersGivesExactlyThePlainResult)
{
    for (std::uint32_t seed = 56; seed < 60; ++seed)
        RoomsAgainstOracle(seed);
    TGenericDataSet sys;
    sys.SetField("DELTA_MAX_POS_1", "30");
    sys.SetField("DELTA_MIN_POS_2", "150");
    sys.SetField("DELTA_MAX_POS_2", "120");
    sys.SetField("DELTA_MAX_NEG_6", "12");
    sys.SetField("DELTA_MIN_NEG_5", "nan");
    sys.SetField("DELTA_MAX_POS_6", "0");
    LoadSeatingDistanceThresholds(&sys);
    for (std::uint32_t seed = 60; seed < 64; ++seed)
        RoomsAgainstOracle(seed);
    ResetSeatingDistanceTables();
}

// A pass holds its seats' points and a grid of them, not a distance for
// every pair: twice the seats hold about twice the entries, not four times.
TEST_F(SeatingTest, DistancesHeldGrowWithTheSeatsNotTheirSquare)
{
    auto held = [this](int guests) {
        env.NewEvent();
        TSeatingInstanceSpec spec;
        spec.guests = guests;
        spec.rooms = 4;
        spec.seed = 9;
        TSeatingInstance inst = GenerateSeatingInstance(env, spec);
        std::unique_ptr<TGuestSeater> seater = TGuestSeater::CreateMultiRoom(inst.rooms, false);
        return std::pair<double, double>(seater->SeatCount(), double(seater->Distances().HeldEntries()));
    };
    const auto [seats, entries] = held(600);
    const auto [seats2, entries2] = held(1200);
    ASSERT_GT(seats, 600);
    ASSERT_NEAR(seats2 / seats, 2.0, 0.1);
    EXPECT_LT(entries2 / entries, 2.3) << entries << " entries for " << seats << " seats, " << entries2 << " for "
                                       << seats2;
    // The distances still agree with the seats' own, pair by pair.
    env.NewEvent();
    TSeatingInstanceSpec spec;
    spec.guests = 60;
    spec.rooms = 3;
    TSeatingInstance inst = GenerateSeatingInstance(env, spec);
    std::unique_ptr<TGuestSeater> seater = TGuestSeater::CreateMultiRoom(inst.rooms, false);
    const TSeatDistances& d = seater->Distances();
    for (int i = 0; i < d.Count(); ++i)
        for (int j = 0; j < d.Count(); ++j) {
            const float want = d.Seats()[i]->CalcDistance(d.Seats()[j]);
            const float got = d.Distance(i, j);
            ASSERT_EQ(std::memcmp(&want, &got, sizeof(float)), 0) << i << " " << j;
        }
}

// The shipped sample event: both passes over its first room and one pass
// over all rooms, each exactly as the plain algorithm.
TEST_F(SeatingTest, SampleEventGivesExactlyThePlainResult)
{
    const QDir examples(QStringLiteral(OV_SOURCE_DIR "/examples"));
    const QStringList files = examples.entryList({"*.ove"}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        GTEST_SKIP() << "no sample event in examples/";
    env.OpenEvent(examples.filePath(files.first()));
    QList<TOV_Guest*> guests;
    env.Event().GuestList()->GetGuests(guests);
    QList<TOV_Group*> rooms;
    for (int i = 0; i < env.Event().RoomList()->Count(); ++i)
        rooms << env.Event().RoomList()->RoomGroupAt(i);
    ASSERT_FALSE(rooms.isEmpty());
    for (TOV_Guest* g : guests)
        if (g->IsSeated())
            g->Unseat();
    ExpectEngineEqualsOracle(rooms.first(), true, guests, true, "sample, reserved seats");
    ExpectEngineEqualsOracle(rooms.first(), false, guests, true, "sample, room");
    for (TOV_Guest* g : guests)
        if (g->IsSeated())
            g->Unseat();
    const TOracleResult want = OracleSeatRooms(rooms, false, guests, true);
    QList<TOV_Guest*> list = guests;
    std::unique_ptr<TGuestSeater> seater = TGuestSeater::CreateMultiRoom(rooms, false);
    ASSERT_EQ(seater->SeatGuestsAutomatic(env.Guests(), list, true), want.trials);
    EXPECT_EQ(seater->BestScore(), want.bestScore);
    for (int p = 0; p < want.seats.size(); ++p)
        ASSERT_EQ(want.seats[p]->GetGuest(), want.best[p]) << "seat " << p;
}

// The engine's score is the objective it maximises; on one small table no
// assignment beats the exhaustive optimum, and the engine's own seating
// scores exactly its best trial.
TEST_F(SeatingTest, EngineScoreIsBoundedByTheExhaustiveOptimum)
{
    for (std::uint32_t seed = 70; seed < 74; ++seed) {
        env.NewEvent();
        TSeatingInstanceSpec spec;
        spec.guests = 7;
        spec.minTableSeats = spec.maxTableSeats = 7;
        spec.spareSeatsPercent = 0;
        spec.roleSeats = 2;
        spec.vipGuests = 2;
        spec.seed = seed;
        TSeatingInstance inst = GenerateSeatingInstance(env, spec);
        const QList<TOV_Seat*> seats = SeatsOf(inst.rooms[0]);
        ASSERT_EQ(seats.size(), 7);
        const TExhaustiveResult opt = ExhaustiveOptimum(seats, inst.guests);
        EXPECT_GT(opt.assignments, 5040);
        QList<TOV_Guest*> list = inst.guests;
        TGuestSeater seater(inst.rooms[0], false);
        seater.SeatGuestsAutomatic(env.Guests(), list, true);
        const QList<TOV_Guest*> seating = SeatingOf(seats);
        const std::vector<TOV_Guest*> got(seating.begin(), seating.end());
        EXPECT_EQ(OracleCandidateScore(seats, got), seater.BestScore()) << "seed " << seed;
        EXPECT_LE(seater.BestScore(), opt.bestScore + 1e-3f) << "seed " << seed;
    }
}

} // namespace
