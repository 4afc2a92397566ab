// The table factory: geometry of every kind, seat passes, orientation,
// caps on counts from outside, custom tables, dance floors and resizing.

#include "tablefakes.h"
#include "tabletestenv.h"

#include "rooms/guest.h"
#include "rooms/seat.h"
#include "support/program/eventservices_fake.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// "TE@60,0" for tiles, "rect@50,50" and the like for the other kinds.
QStringList Layout(const TOV_Table& t)
{
    // Indexed by the number of the draw type, so the order has to follow that enumeration. Image
    // segments do not use this table; they show the suffix of their tile, which tells a top edge
    // from a bottom edge.
    static const char* const draw[] = {"", "rect", "poly", "ellipse", "label", "round", "rrect", "image"};
    QStringList out;
    for (TTableSegment* s : t.Segments()) {
        const QString kind = s->FDrawType == sdtImage ? SegmentTypeSuffix(s->FSegmenttype)
                                                      : QString(draw[s->FDrawType]);
        out << QStringLiteral("%1@%2,%3").arg(kind).arg(s->FRect.x).arg(s->FRect.y);
    }
    return out;
}

int Count(const TOV_Table& t, TTableSegmentType type)
{
    // Looks at image segments only: a rectangle or ellipse is not counted, whatever its tile type
    // says.
    int n = 0;
    for (TTableSegment* s : t.Segments())
        n += s->FDrawType == sdtImage && s->FSegmenttype == type;
    return n;
}

// Side and label position of every seat in seat order: "1/6" and so on.
QStringList Seats(TOV_Table& t)
{
    // The first number is the side: 0 left, 1 top, 2 right, 3 bottom, 4 centre. The second is the
    // label position, which alternates between 6 and 5 along a side so that neighbouring labels do
    // not share a place.
    QStringList out;
    for (int i = 0; i < t.SeatListCount(); ++i)
        out << QStringLiteral("%1/%2").arg(t.SeatAt(i)->ESeatOrient()).arg(t.SeatAt(i)->LabelPos());
    return out;
}

using TablePtr = std::unique_ptr<TOV_Table>;

} // namespace

// ---------------------------------------------------------------------------
// Rectangular, beer-tent and seminar tables

TEST(TableFactoryRect, TheWorkedExample)
{
    TablesEnv env;
    // The counts are rows, columns, then seats left, top, right and bottom. Each direction gets
    // one cell of 60 more at both ends for the chairs, so 3 columns give (3 + 2) * 60 = 300 and 1
    // row gives (1 + 2) * 60 = 180.
    TablePtr t(TableFactory().CreateRectTable(1, 3, 1, 2, 1, 3, "rctable2", 0, 0, false));
    EXPECT_EQ(t->ERect(), R(0, 0, 300, 180));
    EXPECT_EQ(t->TableShape(), tsRECT);
    // The order matters as much as the places: 12 outline cells clockwise from the top left
    // corner, then the white fill, then the 7 seat tiles in the same clockwise walk. The bottom
    // side therefore runs from right to left.
    EXPECT_EQ(Layout(*t), QStringList({"TL@0,0",    "TE@60,0",    "TE@120,0",   "TE@180,0",   "TR@240,0",
                                       "RE@240,60", "BR@240,120", "BE@180,120", "BE@120,120", "BE@60,120",
                                       "BL@0,120",  "LE@0,60",    "rect@50,50", "TS@60,0",    "TS@120,0",
                                       "RS@240,60", "BS@180,120", "BS@120,120", "BS@60,120",  "LS@0,60"}));
    // The label fills the same rectangle as the fill segment, 50 in from every edge: 300 - 100 =
    // 200 wide and 180 - 100 = 80 high.
    EXPECT_EQ(t->LabelRect(), R(50, 50, 200, 80));
    EXPECT_EQ(t->SegmentAt(12)->FFillColor, 0xFFFFFFFFu);
    EXPECT_EQ(t->SegmentAt(12)->FLineWidth, 0u);
    // Top and bottom seats count odd, even, odd, even, odd; left and right
    // seats have a counter of their own.
    EXPECT_EQ(Seats(*t), QStringList({"1/6", "1/5", "2/6", "3/6", "3/5", "3/6", "0/5"}));
    // Seat tiles start at index 13, after 12 outline cells and the fill, and follow the seat list
    // one to one. This breaks as soon as a segment is added in front of the seats.
    for (int i = 0; i < t->SeatListCount(); ++i) {
        TOV_Seat* s = t->SeatAt(i);
        EXPECT_EQ(s->ERect(), t->SegmentAt(13 + i)->FRect);
        EXPECT_EQ(s->ESeatRole(), 0); // the plain constructor, not the seat's -1
        EXPECT_FALSE(s->CircSeat());
        EXPECT_EQ(s->EParent(), t.get());
    }
    const TTableParams& p = t->CreationParams();
    EXPECT_EQ(p.length_v, 1);
    EXPECT_EQ(p.length_h, 3);
    EXPECT_EQ(p.seats_l, 1);
    EXPECT_EQ(p.seats_t, 2);
    EXPECT_EQ(p.seats_r, 1);
    EXPECT_EQ(p.seats_b, 3);
    EXPECT_EQ(p.StyleName(), "rctable2");
    EXPECT_EQ(p.seats_h, 0);
}

TEST(TableFactoryRect, RoundSeatsTurnsAndMirroring)
{
    TablesEnv env;
    TablePtr round(TableFactory().CreateRectTable(1, 1, 0, 1, 0, 0, "rctable2", 0, 0, true));
    EXPECT_EQ(Count(*round, ts_TSc), 1);
    EXPECT_TRUE(round->SeatAt(0)->CircSeat());
    EXPECT_TRUE(round->CircSeats());

    // The turn lives only in the geometry and the parameters.
    TablePtr turned(TableFactory().CreateRectTable(1, 3, 1, 2, 1, 3, "rctable2", 1, 0, false));
    // A quarter turn swaps 300 by 180 into 180 by 300. The sides move on clockwise, so the two top
    // seats end up on the right and the first seat of the list is now a right one.
    EXPECT_EQ(turned->EWidth(), 180);
    EXPECT_EQ(turned->EHeight(), 300);
    EXPECT_EQ(turned->angle(), 0);
    EXPECT_EQ(turned->ReadRotAngle(), 0);
    EXPECT_EQ(turned->CreationParams().rotate, 1);
    EXPECT_EQ(turned->SeatAt(0)->ESeatOrient(), soRightOfTable);
    EXPECT_EQ(Count(*turned, ts_RS), 2);

    TablePtr mirrored(TableFactory().CreateRectTable(1, 3, 1, 2, 1, 3, "rctable2", 0, 3, false));
    // Mirror value 3 flips both directions: the top left cell at 0,0 moves to 300 - 60 = 240 and
    // 180 - 60 = 120 and becomes a bottom right tile. It keeps its place at the head of the list.
    EXPECT_EQ(Layout(*mirrored).first(), "BR@240,120");
    EXPECT_EQ(mirrored->CreationParams().mirror, 3);
}

TEST(TableFactoryRect, BeerTentTablesSeatOnBenches)
{
    TablesEnv env;
    // Length 4, then 4 seats on one long side and 2 on the other. A beer-tent table is one row
    // deep, which gives (4 + 2) * 60 by (1 + 2) * 60.
    TablePtr t(TableFactory().CreateBeerTentTable(4, 4, 2, "rctable2", 1, 0, true));
    EXPECT_EQ(t->ERect(), R(0, 0, 360, 180));
    EXPECT_EQ(t->TableShape(), tsBEERTENT);
    EXPECT_EQ(Count(*t, ts_Fill), 4);
    // The outline takes 6 cells above, 6 below and one at each end, 14 in all, so the fill tiles
    // start at index 14. The label covers exactly these four tiles.
    EXPECT_EQ(Layout(*t).mid(14, 4), QStringList({"FILL@60,60", "FILL@120,60", "FILL@180,60", "FILL@240,60"}));
    EXPECT_EQ(t->LabelRect(), R(60, 60, 240, 60));
    EXPECT_EQ(Count(*t, ts_CS), 6); // square benches even with round seats asked for
    EXPECT_EQ(Seats(*t), QStringList({"4/6", "4/5", "4/6", "4/5", "4/6", "4/5"}));
    // The seat itself remembers that round seats were asked for, although its tile is the square
    // one.
    EXPECT_TRUE(t->SeatAt(0)->CircSeat());
    // No quarter turns, but the parameters remember what was asked.
    EXPECT_EQ(t->EWidth(), 360);
    EXPECT_EQ(t->CreationParams().rotate, 1);
    EXPECT_EQ(t->CreationParams().length_v, 1);
    EXPECT_EQ(t->CreationParams().seats_l, 0);
}

TEST(TableFactoryRect, SeminarDesksRunOneWay)
{
    TablesEnv env;
    // The counts are sections across, sections down, then seats per section at the top, left,
    // bottom and right. Two sections down with 2 seats left and 1 right make 2 * (2 + 1) = 6
    // seats.
    TablePtr v(TableFactory().CreateSeminarTable(0, 2, 0, 2, 0, 1, "seminar", 0, 0, true));
    EXPECT_EQ(v->TableShape(), tsSEMINAR);
    EXPECT_EQ(Count(*v, ts_LT) + Count(*v, ts_LB), 4);
    for (TTableSegment* s : v->Segments()) {
        if (s->FSegmenttype == ts_LT || s->FSegmenttype == ts_LB) {
            EXPECT_EQ(s->FRect.width, 70);
        }
    }
    // A section is 140 long and drawn as two halves of 70. Two seats on a section sit centred in
    // the halves, at (70 - 60) / 2 = 5 and 75; a single seat sits in the middle of the section, at
    // (140 - 60) / 2 = 40. The second section repeats this 140 further on.
    EXPECT_EQ(Layout(*v).mid(0, 12),
              QStringList({"LE@20,5", "LE@20,75", "LE@20,145", "LE@20,215", "LT@70,0", "LB@70,70", "LT@70,140",
                           "LB@70,210", "RE@130,40", "RE@130,180", "LS@20,5", "LS@20,75"}));
    // The desk top is 70 wide and starts at x 70; the label keeps 10 clear on each side, which
    // leaves 50 by 260.
    EXPECT_EQ(v->LabelRect(), R(80, 10, 50, 260));
    EXPECT_EQ(v->SeatCount(), 6);
    EXPECT_EQ(Count(*v, ts_LSc), 0); // seminar seats are square
    EXPECT_EQ(v->ERect(), R(0, 0, 190, 280));

    // The same desk lying down: 1 seat above and 2 below each of two sections. The 3 seats asked
    // for at either end have no place there.
    TablePtr h(TableFactory().CreateSeminarTable(2, 0, 1, 3, 2, 3, "seminar", 0, 0, false));
    EXPECT_EQ(Layout(*h).mid(0, 10),
              QStringList({"TE@40,20", "TE@180,20", "TL@0,70", "TR@70,70", "TL@140,70", "TR@210,70", "BE@5,130",
                           "BE@75,130", "BE@145,130", "BE@215,130"}));
    EXPECT_EQ(h->LabelRect(), R(10, 80, 260, 50));
    EXPECT_EQ(h->SeatCount(), 6); // the left and right counts are ignored
}

// ---------------------------------------------------------------------------
// Round and oval tables

TEST(TableFactoryRound, EightSeatsOnTheirCircle)
{
    TablesEnv env;
    // A diameter of 0 lets the seats decide: eight chairs of 60 need a circle of 480 around, about
    // 152.8 across, and a chair's depth on both sides adds 120.
    TablePtr t(TableFactory().CreateRoundTable(8, 0, "rctable2", true));
    EXPECT_EQ(t->ERect(), R(0, 0, 273, 273)); // r = 480 / 2 pi, side round(272.78)
    EXPECT_EQ(t->TableShape(), tsROUND);
    // Round tables store no building parameters, which is why these are still the default ones.
    // The resize test below expects such a table to keep its size.
    EXPECT_EQ(t->CreationParams(), TTableParams());
    EXPECT_EQ(t->SegmentAt(0)->FDrawType, sdtRoundTable);
    // The table top stays 2 clear of the chairs: 60 + 2 = 62 in from each edge leaves 273 - 124 =
    // 149. The label goes one further in.
    EXPECT_EQ(t->SegmentAt(0)->FRect, R(62, 62, 149, 149));
    EXPECT_EQ(t->LabelRect(), R(63, 63, 147, 147));
    ASSERT_EQ(t->SeatCount(), 8);
    EXPECT_EQ(Count(*t, ts_CSc), 8);
    // Clockwise from the top, 45 degrees apart; halves round to even (at 270
    // degrees the cosine's last bits put y just past the half).
    EXPECT_EQ(t->SeatAt(0)->ERect(), R(106, 0, 60, 60));
    EXPECT_EQ(t->SeatAt(1)->ERect(), R(182, 31, 60, 60));
    EXPECT_EQ(t->SeatAt(2)->ERect(), R(213, 106, 60, 60));
    EXPECT_EQ(t->SeatAt(4)->ERect(), R(106, 213, 60, 60));
    EXPECT_EQ(t->SeatAt(6)->ERect(), R(0, 107, 60, 60));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(t->SeatAt(i)->ESeatOrient(), soCenter);
        EXPECT_EQ(t->SeatAt(i)->LabelPos(), slpOnTop);
        EXPECT_TRUE(t->SeatAt(i)->CircSeat());
    }
    // A given diameter is used as it is, whatever the number of seats: 200 + 120 = 320.
    TablePtr given(TableFactory().CreateRoundTable(4, 200, "rctable2", false));
    EXPECT_EQ(given->EWidth(), 320);
    EXPECT_EQ(Count(*given, ts_CS), 4);
}

// An oval is drawn as two ellipses, the second one inside the first by 1 on every side. The chairs
// add 120 to both measures, so 200 by 100 becomes 320 by 220, and with six seats number 3 sits
// straight below number 0.
TEST(TableFactoryRound, OvalTablesHaveTwoTops)
{
    TablesEnv env;
    TablePtr t(TableFactory().CreateEllipticTable(6, 200, 100, "rctable2", false));
    EXPECT_EQ(t->ERect(), R(0, 0, 320, 220));
    EXPECT_EQ(t->SegmentAt(0)->FRect, R(62, 62, 196, 96));
    EXPECT_EQ(t->SegmentAt(1)->FRect, R(63, 63, 194, 94));
    EXPECT_EQ(t->LabelRect(), R(63, 63, 194, 94));
    ASSERT_EQ(t->SeatCount(), 6);
    EXPECT_EQ(t->SeatAt(0)->ERect(), R(130, 0, 60, 60));
    EXPECT_EQ(t->SeatAt(3)->ERect(), R(130, 160, 60, 60));
}

// ---------------------------------------------------------------------------
// L and U tables

TEST(TableFactoryShapes, LShapedTable)
{
    TablesEnv env;
    // The counts are seats at the top, left, foot and bar end. The first two also set the lengths,
    // (4 + 2) * 60 = 360, and the last two the widths of the leg and the bar.
    TablePtr t(TableFactory().CreateLTable(4, 4, 1, 1, "rctable2", 0, 0, false));
    EXPECT_EQ(t->ERect(), R(0, 0, 360, 360));
    EXPECT_EQ(t->TableShape(), tsLSHAPE);
    // The outline is 20 cells: along the top, down the left side, across the foot, up the inner
    // side to the inner corner at 120,120 and out along the underside of the bar. The two fills,
    // bar and leg, overlap at the corner, and the label lies in the bar.
    EXPECT_EQ(Layout(*t).mid(0, 22),
              QStringList({"TL@0,0",     "TE@60,0",    "TE@120,0",   "TE@180,0",   "TE@240,0",   "TR@300,0",
                           "LE@0,60",    "LE@0,120",   "LE@0,180",   "LE@0,240",   "BL@0,300",   "BE@60,300",
                           "BR@120,300", "RE@120,240", "RE@120,180", "LT@120,120", "BE@180,120", "BE@240,120",
                           "BR@300,120", "RE@300,60",  "rect@50,50", "rect@50,50"}));
    EXPECT_EQ(t->SegmentAt(20)->FRect, R(50, 50, 260, 80));
    EXPECT_EQ(t->SegmentAt(21)->FRect, R(50, 50, 80, 260));
    EXPECT_EQ(t->LabelRect(), R(50, 50, 260, 80));
    // The seats of the four counts; the inner sides of the L have none.
    EXPECT_EQ(t->SeatCount(), 10);
    const TTableParams& p = t->CreationParams();
    EXPECT_EQ(p.seats_h, 4);
    EXPECT_EQ(p.seats_v, 4);
    EXPECT_EQ(p.b_width, 1);
    EXPECT_EQ(p.seats_b, 1);
    EXPECT_EQ(p.r_width, 1);
    EXPECT_EQ(p.seats_r, 1);

    // No seats at the foot and the bar's end, the cells are still there.
    TablePtr bare(TableFactory().CreateLTable(4, 4, 0, 0, "rctable2", 0, 0, false));
    EXPECT_EQ(bare->SeatCount(), 8);
    // Just the two seat tiles are gone. The leg and the bar are still one cell wide, while the
    // parameters keep the 0 that was asked for.
    EXPECT_EQ(bare->SegmentCount(), t->SegmentCount() - 2);
    EXPECT_EQ(bare->CreationParams().b_width, 0);

    // Top, left, bottom and right: as many seats as asked for, whatever
    // the leg's and the bar's widths.
    const struct {
        // The expected number is the plain sum of the four counts, for instance 5 + 8 + 1 + 3 =
        // 17. Unequal values would show a side that takes its seats from another side's count.
        int top, left, bottom, right, seats;
    } counts[] = {{6, 2, 3, 2, 13}, {6, 6, 2, 2, 16}, {10, 2, 2, 2, 16}, {3, 3, 2, 2, 10}, {5, 8, 1, 3, 17}};
    for (const auto& c : counts) {
        TablePtr l(TableFactory().CreateLTable(c.top, c.left, c.bottom, c.right, "rctable2", 0, 0, false));
        EXPECT_EQ(l->SeatCount(), c.seats) << c.top << "/" << c.left << "/" << c.bottom << "/" << c.right;
    }
}

// The outline has 42 cells, and the checks follow it piece by piece: end of the upper bar, its
// underside, the inner side of the leg, the lower bar and its end, then back along the bottom and
// up the left. Indices 42 to 44 are the fills of upper bar, leg and lower bar.
TEST(TableFactoryShapes, UShapedTable)
{
    TablesEnv env;
    TablePtr t(TableFactory().CreateUTable(6, 8, 6, 1, "rctable2", false, false, 0, 0, false));
    EXPECT_EQ(t->ERect(), R(0, 0, 480, 600));
    EXPECT_EQ(t->TableShape(), tsUSHAPE);
    const QStringList l = Layout(*t);
    EXPECT_EQ(l.mid(7, 8),
              QStringList({"TR@420,0", "RE@420,60", "BR@420,120", "BE@360,120", "BE@300,120", "BE@240,120",
                           "BE@180,120", "LT@120,120"}));
    EXPECT_EQ(l.mid(15, 10),
              QStringList({"RE@120,180", "RE@120,240", "RE@120,300", "RE@120,360", "LB@120,420", "TE@180,420",
                           "TE@240,420", "TE@300,420", "TE@360,420", "TR@420,420"}));
    EXPECT_EQ(l.mid(25, 3), QStringList({"RE@420,480", "BR@420,540", "BE@360,540"}));
    EXPECT_EQ(l.at(33), "BL@0,540");
    EXPECT_EQ(l.at(34), "LE@0,480");
    // Top 6, bottom 6 and left 8, one at each bar end, and 4 on each inner side of the bars, where
    // the leg takes up the other two places: 20 + 2 + 8 = 30.
    EXPECT_EQ(t->SeatCount(), 30); // the leg's inner side has none
    EXPECT_EQ(t->SegmentAt(42)->FRect, R(50, 50, 380, 80));
    EXPECT_EQ(t->SegmentAt(43)->FRect, R(50, 50, 80, 500));
    EXPECT_EQ(t->SegmentAt(44)->FRect, R(50, 470, 380, 80));
    EXPECT_EQ(t->LabelRect(), R(50, 50, 380, 80));

    // The first flag drops the two seats at the bar ends, 30 - 2 = 28, and the second the eight
    // inner ones, 30 - 8 = 22. A set flag is stored as 255, not as 1.
    TablePtr noEnd(TableFactory().CreateUTable(6, 8, 6, 1, "rctable2", true, false, 0, 0, false));
    EXPECT_EQ(noEnd->SeatCount(), 28);
    EXPECT_EQ(noEnd->CreationParams().bBool1, 255);
    TablePtr noInner(TableFactory().CreateUTable(6, 8, 6, 1, "rctable2", false, true, 0, 0, false));
    EXPECT_EQ(noInner->SeatCount(), 22);
    EXPECT_EQ(noInner->CreationParams().bBool2, 255);
}

// ---------------------------------------------------------------------------
// Seat rows and dance floors

TEST(TableFactoryRows, SeatRowsWithGaps)
{
    TablesEnv env;
    TablePtr t(TableFactory().CreateSeatRow(3, 2, 10, 20, "rctable2", 0, 0, true));
    // Gaps lie between seats only: 3 * 60 + 2 * 10 = 200 wide and 2 * 60 + 20 = 140 high. The
    // label strip of 20 straddles the upper edge, hence its y of -10.
    EXPECT_EQ(t->ERect(), R(0, 0, 200, 140));
    EXPECT_EQ(t->TableShape(), tsSEATROW);
    EXPECT_EQ(t->LabelRect(), R(0, -10, 200, 20));
    EXPECT_EQ(Layout(*t), QStringList({"BS@0,0", "BS@70,0", "BS@140,0", "BS@0,80", "BS@70,80", "BS@140,80"}));
    // The alternation starts again in each row, so the first seats of both rows have the same
    // label position. Round seats are asked for but a seat row makes square ones.
    EXPECT_EQ(Seats(*t), QStringList({"3/5", "3/6", "3/5", "3/5", "3/6", "3/5"}));
    EXPECT_FALSE(t->SeatAt(0)->CircSeat());
    const TTableParams& p = t->CreationParams();
    EXPECT_EQ(p.length_h, 3);
    EXPECT_EQ(p.seats_h, 3);
    EXPECT_EQ(p.length_v, 2);
    EXPECT_EQ(p.seats_v, 2);
    // The two width fields hold the gaps here: between seats in b_width and between rows in
    // r_width.
    EXPECT_EQ(p.b_width, 10);
    EXPECT_EQ(p.r_width, 20);
}

// Without an installed maker the factory has no way to build a floor and returns null. With one,
// it fills the floor through the IDancefloor interface, so the test reads the results from the
// fields of the fake.
TEST(TableFactoryRows, DanceFloorsThroughTheInstalledMaker)
{
    TablesEnv env;
    EXPECT_EQ(TableFactory().CreateDancefloor(3, 2, "rcdfloor", 0, 0), nullptr);

    FakeDancefloorMaker maker;
    std::unique_ptr<TOV_Object> obj(TableFactory().CreateDancefloor(3, 2, "rcdfloor", 0, 0));
    auto* floor = dynamic_cast<FakeDancefloor*>(obj.get());
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->ERect(), R(0, 0, 180, 120));
    EXPECT_EQ(floor->shape, tsDFLOOR);
    EXPECT_EQ(floor->style, TableStyleManager().GetSegmentImages("rcdfloor"));
    ASSERT_EQ(floor->segments.size(), 6);
    // Tiles are laid column by column, from the top down in each, so the second one is at 0,60 and
    // not at 60,0.
    QStringList places;
    for (TTableSegment* s : floor->segments) {
        places << QStringLiteral("%1,%2").arg(s->FRect.x).arg(s->FRect.y);
        EXPECT_EQ(s->FSegmenttype, ts_CS);
        EXPECT_TRUE(s->FCreateSeat);
    }
    EXPECT_EQ(places, QStringList({"0,0", "0,60", "60,0", "60,60", "120,0", "120,60"}));
    EXPECT_EQ(floor->LabelBox(), R(0, 0, 180, 120));
    EXPECT_EQ(floor->ELabel(), " ");
    EXPECT_EQ(floor->params.length_h, 3);
    EXPECT_EQ(floor->params.length_v, 2);
    EXPECT_EQ(floor->params.StyleName(), "rcdfloor");

    std::unique_ptr<TOV_Object> turned(TableFactory().CreateDancefloor(3, 2, "rcdfloor", 5, 2));
    auto* tf = static_cast<FakeDancefloor*>(turned.get());
    // Five quarter turns count as one, since four make a full circle. The floor is turned and
    // mirrored through one call each, and the parameters keep the reduced values.
    EXPECT_EQ(tf->turns, 1);
    EXPECT_EQ(tf->mirrors, 1);
    EXPECT_EQ(tf->params.rotate, 1);
    EXPECT_EQ(tf->params.mirror, 2);
}

// ---------------------------------------------------------------------------
// Counts from outside

TEST(TableFactoryCaps, CountsGapsAndSizesAreCapped)
{
    TablesEnv env;
    // Each value is out of range in its own way: too many rows, a negative number of columns, 7
    // quarter turns that leave 3, and mirror 6 of which the two low bits leave 2.
    TablePtr huge(TableFactory().CreateRectTable(1000000, -3, 5, 0, 0, 0, "rctable2", 7, 6, false));
    EXPECT_EQ(huge->CreationParams().length_v, MaxTableCount);
    EXPECT_EQ(huge->CreationParams().length_h, 0);
    EXPECT_EQ(huge->CreationParams().rotate, 3);
    EXPECT_EQ(huge->CreationParams().mirror, 2);
    // Three quarter turns lay the long side across, so the larger of the two measures is checked
    // and the test does not depend on the direction.
    EXPECT_EQ(std::max(huge->EWidth(), huge->EHeight()), (MaxTableCount + 2) * 60);

    TablePtr row(TableFactory().CreateSeatRow(2, 1, -50, 99999, "rctable2", 0, 0, false));
    EXPECT_EQ(row->CreationParams().b_width, 0);
    EXPECT_EQ(row->CreationParams().r_width, MaxSeatRowGap);
    EXPECT_EQ(row->EWidth(), 120);

    // Both the number of seats and the diameter are far too large here; the capped diameter still
    // gets its 120 for the chairs.
    TablePtr round(TableFactory().CreateRoundTable(100000, 1000000000, QString(30, u'x'), false));
    EXPECT_EQ(round->SeatCount(), MaxTableCount);
    EXPECT_EQ(round->EWidth(), MaxTableDiameter + 120);

    TablePtr named(TableFactory().CreateRectTable(1, 1, 0, 0, 0, 0, QString(30, u'x'), 0, 0, false));
    EXPECT_EQ(named->CreationParams().StyleName(), QString(24, u'x'));

    // Parameters read from a file are capped when a resize rebuilds from them.
    TTableParams p = huge->CreationParams();
    // This is the largest 32-bit int, so adding the extra cell before capping would overflow. Turn
    // and mirror are cleared because the copied values came from a turned table, and the new width
    // has to follow length_h.
    p.length_h = 0x7FFFFFFF;
    p.length_v = 1;
    p.rotate = 0;
    p.mirror = 0;
    TablePtr fromFile(TableFactory().CreateRectTable(1, 1, 0, 0, 0, 0, "rctable2", 0, 0, false));
    fromFile->SetCreationParams(p);
    EXPECT_TRUE(TableFactory().ResizeTable(fromFile.get(), fromFile->EWidth() + 60, fromFile->EHeight()));
    EXPECT_EQ(fromFile->CreationParams().length_h, MaxTableCount);
    EXPECT_EQ(fromFile->EWidth(), (MaxTableCount + 2) * 60);
}

// ---------------------------------------------------------------------------
// Tables from XML and from designs

TEST(TableFactoryXml, TheFirstObjectOfTheText)
{
    TablesEnv env;
    TablePtr t(TableFactory().CreateRoundTable(4, 0, "rctable2", false));
    t->SetELabel("R1");
    std::unique_ptr<TOV_Object> back(TableFactory().CreateFromXML(XmlOf(*t)));
    auto* table = dynamic_cast<TOV_Table*>(back.get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->EParent(), nullptr);
    EXPECT_EQ(table->ELabel(), "R1");
    EXPECT_EQ(table->SegmentCount(), t->SegmentCount());
    EXPECT_EQ(table->SeatCount(), 4);
    // Empty text and text that breaks off inside a tag both give null instead of a half-read
    // object.
    EXPECT_EQ(TableFactory().CreateFromXML(""), nullptr);
    EXPECT_EQ(TableFactory().CreateFromXML("<room><broken"), nullptr);
}

// The factory walks the design, nested groups included, and makes a table from the segments it
// finds, with a seat for each chair tile. Places are counted from the content's upper left corner,
// here 100,0, so the fill at 100,50 ends up at 0,50.
TEST(TableFactoryDesign, CustomTablesFromSegmentObjects)
{
    TablesEnv env;
    FakeDesignObjects design;
    TOV_ObjectGroup root(nullptr, R(0, 0, 1000, 1000));
    new FakeSegmentObject(&root, TTableSegment::CreateRectFill(R(100, 50, 200, 100), 0xFFFFFFFFu, 0xFF000000u, 2));
    auto* top = new FakeSegmentObject(&root, TTableSegment::CreateImage(130, 0, ts_TS));
    top->SetERect(R(130, 0, 60, 60));
    top->segment->FLabelPos = slpTop;
    auto* right = new FakeSegmentObject(&root, TTableSegment::CreateImage(300, 60, ts_RSc));
    right->SetERect(R(300, 60, 60, 60));
    right->SetRotationAngle(30);
    // Polygons yield no table segment. If this one counted, the content would start at x 0 and
    // reach down to 910.
    auto* poly = new FakeSegmentObject(&root, TTableSegment::CreateRectFill(R(0, 900, 10, 10), 0, 0, 0));
    poly->segment->FDrawType = sdtFillPoly;
    auto* inner = new FakeTEObjectGroup(&root, R(0, 0, 500, 500));
    auto* centre = new FakeSegmentObject(inner, TTableSegment::CreateImage(200, 200, ts_CS));
    centre->SetERect(R(200, 200, 60, 60));

    TablePtr t(TableFactory().CreateCustomTable(&root));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->TableShape(), tsCUSTOM);
    EXPECT_EQ(Layout(*t), QStringList({"rect@0,50", "TS@30,0", "RSc@200,60", "CS@100,200"}));
    // The chair turned by 30 degrees needs 30 * (cos 30 + sin 30), about 41, on each side of its
    // centre at x 330. That ends at 371, less the 100 of the left edge; the height ends with the
    // centre chair at 200 + 60.
    EXPECT_EQ(t->ERect(), R(0, 0, 271, 260)); // the content's bounds, the turned chair included
    ASSERT_EQ(t->SeatCount(), 3);
    EXPECT_EQ(t->SeatAt(0)->ESeatOrient(), soTopOfTable);
    EXPECT_EQ(t->SeatAt(0)->LabelPos(), slpTop);
    EXPECT_EQ(t->SeatAt(0)->ERect(), R(30, 0, 60, 60));
    // Seats of a custom table keep the role -1, unlike those of the built kinds, which have 0.
    EXPECT_EQ(t->SeatAt(0)->ESeatRole(), -1);
    EXPECT_EQ(t->SeatAt(1)->ESeatOrient(), soRightOfTable);
    EXPECT_TRUE(t->SeatAt(1)->CircSeat());
    EXPECT_EQ(t->SeatAt(1)->RotationAngle(), 30.0f);
    EXPECT_EQ(t->SeatAt(2)->ESeatOrient(), soCenter);
    EXPECT_EQ(t->SeatAt(2)->ETable(), t.get());
    EXPECT_FALSE(XmlOf(*t).contains("creation-params"));
    EXPECT_TRUE(env.prompts.messages().isEmpty());

    // A design holding a table builds nothing and says why.
    TOV_Table* table = TableFactory().CreateRoundTable(4, 0, "rctable2", false);
    // Added to the inner group, not to the root, so the search for tables has to go into groups as
    // well.
    inner->AddChild(table);
    EXPECT_EQ(TableFactory().CreateCustomTable(&root), nullptr);
    ASSERT_EQ(env.prompts.messages().size(), 1);
    EXPECT_EQ(env.prompts.messages().at(0).kind, ov::MessageKind::Information);
}

// ---------------------------------------------------------------------------
// Resizing

TEST(TableFactoryResize, WholeCellsByKind)
{
    TablesEnv env;
    TablePtr rect(TableFactory().CreateRectTable(1, 3, 1, 2, 0, 3, "rctable2", 0, 0, false));
    // The table is 300 by 180, so this is 59 more each way: no whole cell, nothing rebuilt and no
    // guest list made.
    EXPECT_FALSE(TableFactory().ResizeTable(rect.get(), 359, 239));
    EXPECT_EQ(rect->ResizeGuestList(), nullptr);
    // 120 more in width is two cells, and each long side that has seats gains two: 2 to 4 and 3 to
    // 5. The height asked for would leave no row, so the one row and its left seat stay.
    EXPECT_TRUE(TableFactory().ResizeTable(rect.get(), 420, 120));
    const TTableParams& p = rect->CreationParams();
    EXPECT_EQ(p.length_h, 5);
    EXPECT_EQ(p.length_v, 1); // never below one cell
    EXPECT_EQ(p.seats_t, 4);
    EXPECT_EQ(p.seats_b, 5);
    EXPECT_EQ(p.seats_l, 1);
    EXPECT_EQ(p.seats_r, 0);
    // A rebuild leaves a list even when nobody was seated. It stays with the table until
    // FreeResizeGuestList is called.
    ASSERT_NE(rect->ResizeGuestList(), nullptr);
    EXPECT_TRUE(rect->ResizeGuestList()->isEmpty());
    rect->FreeResizeGuestList();

    // Seminar sections are 140 along the desk and 70 across it.
    TablePtr sem(TableFactory().CreateSeminarTable(2, 0, 1, 0, 1, 0, "seminar", 0, 0, false));
    const int w = sem->EWidth();
    EXPECT_FALSE(TableFactory().ResizeTable(sem.get(), w + 139, sem->EHeight()));
    EXPECT_TRUE(TableFactory().ResizeTable(sem.get(), w + 140, sem->EHeight()));
    EXPECT_EQ(sem->CreationParams().length_h, 3);
    EXPECT_EQ(sem->CreationParams().length_v, 0);
    sem->FreeResizeGuestList();

    // U tables never shrink below their smallest form.
    TablePtr u(TableFactory().CreateUTable(3, 5, 3, 1, "rctable2", false, false, 0, 0, false));
    // The sizes asked for are negative here, 300 - 600 and 420 - 600, and still give the smallest
    // form instead of a refusal.
    EXPECT_TRUE(TableFactory().ResizeTable(u.get(), u->EWidth() - 600, u->EHeight() - 600));
    EXPECT_EQ(u->CreationParams().seats_h, 2);
    EXPECT_EQ(u->CreationParams().seats_v, 4);
    EXPECT_EQ(u->CreationParams().seats_h2, 2);
    u->FreeResizeGuestList();

    // A round table keeps its size and leaves its guests in the list.
    TablePtr round(TableFactory().CreateRoundTable(4, 0, "rctable2", false));
    TFakeEvent event;
    TOV_Guest guest(nullptr, event);
    round->SeatAt(2)->SetGuest(&guest);
    EXPECT_FALSE(TableFactory().ResizeTable(round.get(), round->EWidth() + 300, round->EHeight()));
    ASSERT_NE(round->ResizeGuestList(), nullptr);
    EXPECT_EQ(*round->ResizeGuestList(), QList<TOV_Guest*>{&guest});
    EXPECT_EQ(guest.Seat(), round->SeatAt(2));
    // Frees the list and not its guests: this guest is a local variable and still sits at the
    // table.
    round->FreeResizeGuestList();
    // Locals are destroyed in reverse order, so the guest would go before the table that seats it.
    // Dropping the table here keeps that order right.
    round.reset();

    // Round seats stay round across a rebuild.
    TablePtr chairs(TableFactory().CreateRectTable(1, 1, 0, 1, 0, 0, "rctable2", 0, 0, true));
    EXPECT_TRUE(TableFactory().ResizeTable(chairs.get(), 240, 180));
    EXPECT_EQ(Count(*chairs, ts_TSc), 2);
    EXPECT_TRUE(chairs->CircSeats());
}

// Both kinds are resized in place: the object the caller holds stays the same and takes over the
// rebuilt contents. Position, label and metadata must therefore survive the rebuild.
TEST(TableFactoryResize, SeatRowsAndDanceFloors)
{
    TablesEnv env;
    TablePtr row(TableFactory().CreateSeatRow(3, 2, 10, 20, "rctable2", 0, 0, false));
    row->SetELabel("Row A");
    row->EnsureMetaData()->SetField("X", "1");
    row->MoveAbsolute(500, 400);
    // Growth is counted in whole seats of 60, without the gap. The fourth seat brings a gap of its
    // own, so the row becomes 4 * 60 + 3 * 10 = 270 wide although 260 was asked for.
    EXPECT_TRUE(TableFactory().ResizeTable(row.get(), 200 + 60, 140));
    EXPECT_EQ(row->SeatCount(), 8);
    EXPECT_EQ(row->ERect(), R(500, 400, 270, 140)); // the gaps stay
    EXPECT_EQ(row->ELabel(), "Row A");
    EXPECT_EQ(row->GetMetaData("X"), "1");
    row->FreeResizeGuestList();

    FakeDancefloorMaker maker;
    std::unique_ptr<TOV_Object> obj(TableFactory().CreateDancefloor(3, 2, "rcdfloor", 0, 0));
    auto* floor = static_cast<FakeDancefloor*>(obj.get());
    EXPECT_FALSE(TableFactory().ResizeDancefloor(floor, 180 + 59, 120));
    // One column more and one row less in a single call: 3 by 2 becomes 4 by 1.
    EXPECT_TRUE(TableFactory().ResizeDancefloor(floor, 180 + 60, 120 - 60));
    EXPECT_EQ(floor->takeOvers, 1);
    EXPECT_EQ(floor->params.length_h, 4);
    EXPECT_EQ(floor->params.length_v, 1);
    EXPECT_EQ(floor->segments.size(), 4);
    EXPECT_EQ(floor->ERect(), R(0, 0, 240, 60));
    // A floor whose shape is not the dance floor one is refused, however large the change.
    floor->shape = tsUnknown;
    EXPECT_FALSE(TableFactory().ResizeDancefloor(floor, 600, 600));
}
