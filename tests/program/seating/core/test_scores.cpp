// Link values, the distance settings, guest and table scores.

#include "seatingenv.h"

#include "foundation/dataset.h"
#include "rooms/eventservices.h"
#include "rooms/scores.h"
#include "rooms/tablefactory.h"

#include <gtest/gtest.h>

namespace {

// Checks how a preference and a distance become a link value between -1 and 1, and how those
// values average into guest and table scores in percent. The distance tables are shared by the
// whole process, so the link tests reset them before relying on defaults. The score tests go
// through real seats and links: seating and linking come first, then CalculateScore, then the
// stored result is read.
struct LinkCase {
    int pref;
    float distance;
    float value;
};

TEST(LinkScores, ValueOfALinkByPreferenceAndDistance)
{
    ResetLinkScoreTables();
    // Between its two distances a positive preference falls linearly from 1 to -1. For preference
    // 3 these are 4 and 16, so distance 10 is halfway and gives 0.
    const LinkCase cases[] = {
        {6, 1.5f, 1.f},   {6, 2.f, 0.f},       {6, 2.5f, -1.f},  {6, 30.f, -1.f}, // side by side
        {-2, 5.f, -1.f},  {-2, 5.01f, 1.f},    {-2, 500.f, 1.f},                  // jumps at 5
        {0, 0.f, 1.f},    {0, 5e6f, 1.f},                                         // neutral
        {3, 4.f, 1.f},    {3, 10.f, 0.f},      {3, 16.f, -1.f},                   // sloped band
        {-6, 90.f, -1.f}, {-6, 100000.f, 1.f}, {9, 1.5f, 1.f},   {-9, 1.f, -1.f}, // outside -6..6: the nearest end
    };
    for (const LinkCase& c : cases)
        EXPECT_FLOAT_EQ(GuestLinkValue(c.pref, c.distance), c.value) << c.pref << " at " << c.distance;
    EXPECT_EQ(LinkValueFar(4), -1.f);
    EXPECT_EQ(LinkValueFar(-4), 1.f);
    EXPECT_EQ(LinkValueFar(0), 1.f);
}

TEST(LinkScores, InstalledRuleAnswersTheLinkMarks)
{
    // The service slot is shared, so the rule found here is put back at the end for later tests.
    const auto saved = EventServices().isLinkSatisfied;
    ResetLinkScoreTables();
    InstallGuestScores();
    // A link is satisfied while its value is not negative: preference 6 gives 0 at distance 2.0,
    // which still passes, and about -0.02 at 2.01, which does not.
    EXPECT_TRUE(IsLinkSatisfied(6, 2.0));
    EXPECT_FALSE(IsLinkSatisfied(6, 2.01));
    EXPECT_TRUE(IsLinkSatisfied(0, 1e9));
    EXPECT_FALSE(IsLinkSatisfied(-2, 5.0));
    EXPECT_TRUE(IsLinkSatisfied(-2, 5.5));
    EventServices().isLinkSatisfied = saved;
}

TEST(LinkScores, DistanceSettingsOverwriteOnlyValidNumbers)
{
    ResetLinkScoreTables();
    TGenericDataSet sys;
    sys.SetField("DELTA_MAX_POS_6", "3,5");
    sys.SetField("DELTA_MIN_POS_5", "2.0");
    sys.SetField("DELTA_MIN_NEG_1", "abc");
    sys.SetField("DELTA_MAX_NEG_4", "55");
    LoadSeatDistanceDeltas(&sys);
    const TLinkScoreTables& t = LinkScoreTables();
    // The index is the preference plus 6: 12 stands for preference 6, 5 for -1 and 2 for -4. MAX
    // settings fill DistanceTo and MIN settings DistanceFrom; the decimal comma in \"3,5\" is
    // accepted.
    EXPECT_FLOAT_EQ(t.DistanceTo[12], 3.5f);
    EXPECT_FLOAT_EQ(t.DistanceFrom[11], 2.f);
    EXPECT_FLOAT_EQ(t.DistanceFrom[5], 1.5f); // invalid: kept
    EXPECT_FLOAT_EQ(t.DistanceTo[2], 55.f);
    EXPECT_FLOAT_EQ(t.DistanceFrom[6], 100000.f); // preference 0 has no setting
    // A removed setting keeps the value read last.
    LoadSeatDistanceDeltas(&sys);
    TGenericDataSet empty;
    LoadSeatDistanceDeltas(&empty);
    EXPECT_FLOAT_EQ(LinkScoreTables().DistanceTo[12], 3.5f);
    ResetLinkScoreTables();
    EXPECT_FLOAT_EQ(LinkScoreTables().DistanceTo[12], 2.5f);
}

class ScoreTest : public ::testing::Test {
protected:
    TSeatingEnv env;
};

TEST_F(ScoreTest, GuestScoreIsTheMeanLinkValueInPercent)
{
    TOV_Group* room = env.AddRoom("Hall");
    QList<TOV_Seat*> row = env.AddSeatRow(room, 3, 0, 0); // 1 and 2 seat widths apart
    TOV_Guest* a = env.AddGuest("Ann", "A");
    TOV_Guest* b = env.AddGuest("Bob", "B");
    TOV_Guest* c = env.AddGuest("Cid", "C");
    TOV_Guest* loner = env.AddGuest("Lou", "L");
    env.Link(a, b, 5);
    env.Link(a, c, 5);
    row[0]->SetGuest(a);
    row[1]->SetGuest(b);
    row[2]->SetGuest(c);
    a->CalculateScore();
    EXPECT_FLOAT_EQ(a->GuestScore(), 50.f); // 1 at distance 1, 0 at distance 2
    b->CalculateScore();
    EXPECT_FLOAT_EQ(b->GuestScore(), 0.f); // seated without links
    loner->CalculateScore();
    EXPECT_FLOAT_EQ(loner->GuestScore(), -100.f); // no seat
}

TEST_F(ScoreTest, PartnerAtAnotherTableCountsTheFarValue)
{
    TOV_Group* room = env.AddRoom("Hall");
    TOV_Table* t1 = env.AddRoundTable(room, 8, 0, 0);
    TOV_Table* t2 = env.AddRoundTable(room, 8, 420, 0);
    TOV_Guest* a = env.AddGuest("Ann", "A");
    TOV_Guest* b = env.AddGuest("Bob", "B");
    SeatsOf(t1)[0]->SetGuest(a);
    SeatsOf(t2)[0]->SetGuest(b);
    env.Link(a, b, 3);
    a->CalculateScore();
    EXPECT_FLOAT_EQ(a->GuestScore(), -100.f);
    // Replaces the stored link directly. The next CalculateScore reads the field again, and the
    // same far partner now counts fully in favour.
    a->GuestData()->SetField("GUESTLINKS", b->Key() + ":H2");
    a->CalculateScore();
    EXPECT_FLOAT_EQ(a->GuestScore(), 100.f);
}

TEST_F(ScoreTest, TableScoreIsTheMeanOfItsSeatedGuests)
{
    TOV_Group* room = env.AddRoom("Hall");
    TOV_Table* t = env.AddRoundTable(room, 3, 0, 0);
    EXPECT_DOUBLE_EQ(t->CalculateScore(), 0.0); // nobody seated
    TOV_Guest* a = env.AddGuest("Ann", "A");
    SeatsOf(t)[0]->SetGuest(a);
    EXPECT_DOUBLE_EQ(t->CalculateScore(), 0.0); // one guest without links
    TOV_Guest* b = env.AddGuest("Bob", "B");
    TOV_Guest* far = env.AddGuest("Far", "F");
    env.Link(b, far, 4); // partner unseated: -100
    SeatsOf(t)[1]->SetGuest(b);
    // The mean covers the two seated guests, not the three seats: (0 - 100) / 2 = -50. Scoring the
    // table also refreshes its guests, as Bob's score is read without a call of his own.
    EXPECT_DOUBLE_EQ(t->CalculateScore(), -50.0);
    EXPECT_FLOAT_EQ(b->GuestScore(), -100.f);
}

} // namespace
