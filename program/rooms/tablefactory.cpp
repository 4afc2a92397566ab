/*
 * Builds tables and dance floors from a few counts, a style name and an orientation, and rebuilds
 * them at a new size. The usual path caps the counts, starts an empty table, stores the counts in
 * its creation parameters, lays the segments unturned, derives chairs from edge tiles flagged for
 * seats, and applies the stored turns and mirroring last. Resizing turns the size change into
 * whole cells, adds them to a copy of those parameters, builds a second table from it and moves
 * that content into the existing one. Round and custom tables store no such counts, so they are
 * not rebuilt.
 */
#include "rooms/tablefactory.h"

#include "foundation/ovprompts.h"
#include "rooms/guest.h"
#include "rooms/objectgroup.h"
#include "rooms/roomnotifier.h"
#include "rooms/seat.h"
#include "rooms/tableservices.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <utility>

// The local static is constructed on the first call and the same object is returned from then on;
// C++ guarantees a single initialisation even with concurrent first calls.
TOV_TableFactory& TableFactory()
{
    static TOV_TableFactory factory;
    return factory;
}

// Negative counts become 0 and counts above the limit become the limit, so the loops and size
// products in the create methods work on bounded, non-negative numbers.
int CapTableCount(int value, int limit) { return std::clamp(value, 0, limit); }

namespace {

// Grid step of the tile-based kinds. A side of n edge cells also has two corner cells, so a
// rectangular table with length_h 3 is (3 + 2) * 60 = 300 wide.
constexpr int Cell = 60;
constexpr int SeminarCell = 70;
// One desk section is two SeminarCell halves, a left and a right tile (or an upper and a lower
// one).
constexpr int SeminarSection = 140;
constexpr QRgb OpaqueWhite = 0xFFFFFFFFu;

// Quarter turns and mirror bits as stored: 0..3.
int quarterTurns(int rotate) { return ((rotate % 4) + 4) % 4; }
// Bit 0 mirrors left-right and bit 1 top-bottom, so 3 does both; higher bits are dropped.
int mirrorBits(int mirror) { return mirror & 3; }

// a + b without wrapping.
int saturatedAdd(int a, int b)
{
    // The sum is formed in 64 bits, because signed int overflow is undefined and a clamp after an
    // int addition would come too late.
    const qint64 s = static_cast<qint64>(a) + b;
    return static_cast<int>(std::clamp<qint64>(s, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Applies a resize step without falling below the minimum: 5 with a step of -9 and minimum 1 gives
// 1, and 0 with a step of 3 gives 3.
int growAtLeast(int value, int delta, int minimum) { return std::max(saturatedAdd(value, delta), minimum); }

// Lays segments one after another along a run. Each new segment stands next
// to the previous one, which may be a tile of any size (a missing tile is
// 0 by 0 and collapses what follows).
class Walker {
public:
    explicit Walker(TOV_Table* table) : table_(table) {}

    // Places a segment at an absolute position and makes it the new reference point. A walk has to
    // start here, since the relative steps read prev_, which is null before the first segment.
    TTableSegment* at(int x, int y, TTableSegmentType t, bool seat = true)
    {
        prev_ = table_->AddSegment(x, y, t, seat);
        return prev_;
    }
    // The step counts from the previous segment's left edge, not its right one, so a gapless run
    // needs a step equal to the previous tile's width.
    TTableSegment* right(int step, TTableSegmentType t, bool seat = true)
    {
        return at(prev_->FRect.x + step, prev_->FRect.y, t, seat);
    }
    TTableSegment* left(int step, TTableSegmentType t, bool seat = true)
    {
        return at(prev_->FRect.x - step, prev_->FRect.y, t, seat);
    }
    TTableSegment* down(int step, TTableSegmentType t, bool seat = true)
    {
        return at(prev_->FRect.x, prev_->FRect.y + step, t, seat);
    }
    TTableSegment* up(int step, TTableSegmentType t, bool seat = true)
    {
        return at(prev_->FRect.x, prev_->FRect.y - step, t, seat);
    }
    TTableSegment* prev() const { return prev_; }

private:
    TOV_Table* table_;
    TTableSegment* prev_ = nullptr;
};

// Steps of the previous segment's own size (the L table's runs).
int prevWidth(const Walker& w) { return w.prev()->FRect.width; }
// Valid only after a first segment has been laid, as it reads the previous one.
int prevHeight(const Walker& w) { return w.prev()->FRect.height; }

// Creates a chair as a child of the table and enters it in the table's seat list, which also gives
// it its seat id. The order of calls is therefore the seat numbering.
TOV_Seat* makeSeat(TOV_Table* table, const TXYWH& r, bool bCircSeat, TSeatOrientation orient,
                   TSeatLabelPosition labelpos)
{
    // The plain room-object constructor: the seat role stays 0.
    auto* seat = new TOV_Seat(table, r);
    seat->SetCircSeat(bCircSeat);
    seat->SetESeatOrient(orient);
    seat->SetLabelPos(labelpos);
    table->AddSeat(seat);
    return seat;
}

// Counters start at 1 for the first seat, which gets slpOdd, and neighbours along a run alternate.
TSeatLabelPosition oddEven(int counter) { return counter % 2 != 0 ? slpOdd : slpEven; }

} // namespace

// ---------------------------------------------------------------------------
// Common steps

TOV_Table* TOV_TableFactory::StartTable(int width, int height, const QString& table_img, TTableShape shape,
                                        bool bCircSeats, int rotate, int mirror)
{
    // The table has no parent yet, so the caller takes it over. Negative sizes, which an empty
    // seat row with a gap produces, become 0 here.
    auto* table = new TOV_Table(nullptr, TXYWH{0, 0, std::max(width, 0), std::max(height, 0)});
    table->FCircSeats = bCircSeats;
    // Round tables leave their creation parameters at the defaults; RebuildTable has no case for
    // them and would not read these fields.
    if (shape != tsROUND) {
        table->fCreationParams.SetStyleName(table_img);
        table->fCreationParams.rotate = quarterTurns(rotate);
        table->fCreationParams.mirror = mirrorBits(mirror);
    }
    table->FTableShape = shape;
    table->FSegmentImages = TableStyleManager().GetSegmentImages(table_img);
    return table;
}

// Turns flagged edge tiles into chairs: each gets a seat tile at the edge's position and a
// TOV_Seat with that tile's rectangle. bSquare changes just the tile that is drawn; the seat
// object still takes the table's round or square setting.
void TOV_TableFactory::AddSideSeats(TOV_Table* table, bool bSquare)
{
    const bool circ = table->FCircSeats && !bSquare;
    // The counters run on from one side to the opposite one in the order the edges were laid. With
    // 3 seats on top, the first bottom seat is number 4 and gets slpEven.
    int horizontal = 0; // top and bottom seats
    int vertical = 0;   // left and right seats
    // Iterates over a copy, because the loop adds seat tiles to the table's own list, which could
    // invalidate the iteration.
    const QList<TTableSegment*> edges = table->FSegments;
    for (TTableSegment* edge : edges) {
        if (!edge->FCreateSeat)
            continue;
        TSeatOrientation orient;
        int* counter;
        switch (edge->FSegmenttype) {
        case ts_TE:
            orient = soTopOfTable;
            counter = &horizontal;
            break;
        case ts_BE:
            orient = soBottomOfTable;
            counter = &horizontal;
            break;
        case ts_LE:
            orient = soLeftOfTable;
            counter = &vertical;
            break;
        case ts_RE:
            orient = soRightOfTable;
            counter = &vertical;
            break;
        // The walks lay corner tiles with the seat flag set by default, so the tile type has to
        // sort them out here.
        default: continue;
        }
        TTableSegment* tile = table->AddSegment(edge->FRect.x, edge->FRect.y, SeatSegmentTypeOf(orient, circ), true);
        ++*counter;
        makeSeat(table, tile->FRect, table->FCircSeats, orient, oddEven(*counter));
    }
}

void TOV_TableFactory::AddEdgeSeats(TOV_Table* table) { AddSideSeats(table, false); }

void TOV_TableFactory::AddSquareEdgeSeats(TOV_Table* table) { AddSideSeats(table, true); }

// Bench variant for beer tents: chairs come from top and bottom edges only, are oriented to the
// centre rather than to a side, and share one odd/even counter across both benches.
void TOV_TableFactory::AddBenchSeats(TOV_Table* table)
{
    int counter = 0;
    const QList<TTableSegment*> edges = table->FSegments;
    for (TTableSegment* edge : edges) {
        if (!edge->FCreateSeat || (edge->FSegmenttype != ts_TE && edge->FSegmenttype != ts_BE))
            continue;
        TTableSegment* tile = table->AddSegment(edge->FRect.x, edge->FRect.y, ts_CS, true);
        ++counter;
        makeSeat(table, tile->FRect, table->FCircSeats, soCenter, oddEven(counter));
    }
}

// Brings a table that was laid unturned into its stored orientation. It must run after segments,
// label box and chairs are in place, since later additions would still be in unturned coordinates.
// Turns come before mirroring, and swapping them changes the result: a quarter turn followed by a
// left-right mirror is not the same as the reverse. Free-angle kinds ignore the turns.
void TOV_TableFactory::ApplyCreationOrientation(TOV_Table* table)
{
    const int turns = quarterTurns(table->fCreationParams.rotate);
    for (int i = 0; i < turns; ++i)
        table->rotate();
    const int m = mirrorBits(table->fCreationParams.mirror);
    if (m != 0)
        table->mirror((m & 1) != 0, (m & 2) != 0);
    table->AdjustSize();
}

// Same sequence as for tables, but through the IDancefloor interface. The floor's creation
// parameters have to be set beforehand, because the turns and mirror bits are read from them.
void TOV_TableFactory::ApplyDancefloorOrientation(IDancefloor* floor)
{
    const TTableParams& p = floor->CreationParams();
    const int turns = quarterTurns(p.rotate);
    const int m = mirrorBits(p.mirror);
    for (int i = 0; i < turns; ++i)
        floor->rotate();
    if (m != 0)
        floor->mirror((m & 1) != 0, (m & 2) != 0);
    floor->DancefloorObject()->AdjustSize();
}

// ---------------------------------------------------------------------------
// Rectangular, beer-tent and seminar tables

namespace {

// The clockwise walk round a rectangular outline from (0, 0).
void rectangularWalk(TOV_Table* table, int length_v, int length_h, int seats_l, int seats_t, int seats_r, int seats_b)
{
    // Seats fill a side from where the walk enters it: top from the left, right from the top,
    // bottom from the right, left from the bottom. With length_h 4 and seats_t 2 the two left
    // cells of the top get chairs; with seats_t 6 there are still just 4, one per cell.
    Walker w(table);
    w.at(0, 0, ts_TL);
    for (int i = 0; i < length_h; ++i)
        w.right(Cell, ts_TE, i < seats_t);
    w.right(Cell, ts_TR);
    for (int i = 0; i < length_v; ++i)
        w.down(Cell, ts_RE, i < seats_r);
    // Steps by the real height of the tile above, so with a missing 0 by 0 tile the corner lands
    // on that tile's position.
    w.down(prevHeight(w), ts_BR);
    for (int i = 0; i < length_h; ++i)
        w.left(Cell, ts_BE, i < seats_b);
    w.left(Cell, ts_BL);
    for (int i = 0; i < length_v; ++i)
        w.up(Cell, ts_LE, i < seats_l);
}

} // namespace

TOV_Table* TOV_TableFactory::CreateRectTable(int length_v, int length_h, int seats_l, int seats_t, int seats_r,
                                             int seats_b, const QString& table_img, int rotate, int mirror,
                                             bool bCircSeats)
{
    length_v = CapTableCount(length_v);
    length_h = CapTableCount(length_h);
    seats_l = CapTableCount(seats_l);
    seats_t = CapTableCount(seats_t);
    seats_r = CapTableCount(seats_r);
    seats_b = CapTableCount(seats_b);
    // The two added cells are the corners: length_h 3 and length_v 1 give 300 by 180.
    const int width = (length_h + 2) * Cell, height = (length_v + 2) * Cell;
    TOV_Table* table = StartTable(width, height, table_img, tsRECT, bCircSeats, rotate, mirror);
    TTableParams& p = table->fCreationParams;
    p.length_v = length_v;
    p.length_h = length_h;
    p.seats_l = seats_l;
    p.seats_t = seats_t;
    p.seats_r = seats_r;
    p.seats_b = seats_b;
    rectangularWalk(table, length_v, length_h, seats_l, seats_t, seats_r, seats_b);
    // Table top, inset by 50 on all four sides: 300 by 180 leaves 200 by 80. The label uses the
    // same box.
    const TXYWH inner{50, 50, width - 100, height - 100};
    table->AddFillSegment(inner, OpaqueWhite);
    table->FLabelRect = inner;
    // Needs the finished walk, whose edge flags it reads, and must precede the orientation step so
    // that the chairs turn with the table.
    AddEdgeSeats(table);
    ApplyCreationOrientation(table);
    return table;
}

// A rectangular outline fixed at one cell deep, with seats on the two long sides only. The stored
// length_v is 1 whatever a resize made of it.
TOV_Table* TOV_TableFactory::CreateBeerTentTable(int length_h, int seats_t, int seats_b, const QString& table_img,
                                                 int rotate, int mirror, bool bCircSeats)
{
    length_h = CapTableCount(length_h);
    seats_t = CapTableCount(seats_t);
    seats_b = CapTableCount(seats_b);
    const int width = (length_h + 2) * Cell, height = 3 * Cell;
    TOV_Table* table = StartTable(width, height, table_img, tsBEERTENT, bCircSeats, rotate, mirror);
    TTableParams& p = table->fCreationParams;
    p.length_v = 1;
    p.length_h = length_h;
    p.seats_t = seats_t;
    p.seats_b = seats_b;
    rectangularWalk(table, 1, length_h, 0, seats_t, 0, seats_b);
    // Fills the middle row between the end columns with tiles, where a rectangular table uses one
    // filled rectangle. For length_h 3 they stand at x = 60, 120 and 180.
    for (int k = 1; k <= length_h; ++k)
        table->AddSegment(Cell * k, Cell, ts_Fill, true);
    table->FLabelRect = TXYWH{60, 60, width - 120, height - 120};
    AddBenchSeats(table);
    ApplyCreationOrientation(table);
    return table;
}

// Lays a single row of desks when length_h is above 0, otherwise a single column when length_v is.
// The seat counts apply to one desk section, not to the whole side: length_h 3 with seats_t 2
// gives 6 chairs on top.
TOV_Table* TOV_TableFactory::CreateSeminarTable(int length_h, int length_v, int seats_t, int seats_l, int seats_b,
                                                int seats_r, const QString& table_img, int rotate, int mirror,
                                                bool bCircSeats)
{
    length_h = CapTableCount(length_h);
    length_v = CapTableCount(length_v);
    seats_t = CapTableCount(seats_t);
    seats_l = CapTableCount(seats_l);
    seats_b = CapTableCount(seats_b);
    seats_r = CapTableCount(seats_r);
    // A side with seats adds one 70-wide strip however many seats it has. For length_h 3, length_v
    // 0 and seats_t 2 alone, the table is 420 by 70 at this point, and ApplyCreationOrientation
    // adjusts the size afterwards.
    const int width = SeminarSection * length_h + (seats_l > 0 ? SeminarCell : 0) + (seats_r > 0 ? SeminarCell : 0);
    const int height = SeminarSection * length_v + (seats_t > 0 ? SeminarCell : 0) + (seats_b > 0 ? SeminarCell : 0);
    TOV_Table* table = StartTable(width, height, table_img, tsSEMINAR, bCircSeats, rotate, mirror);
    TTableParams& p = table->fCreationParams;
    p.length_v = length_v;
    p.length_h = length_h;
    p.seats_l = seats_l;
    p.seats_t = seats_t;
    p.seats_r = seats_r;
    p.seats_b = seats_b;

    // Seat places within one desk section: one seat centred, or two.
    auto seatOffsets = [](int count) -> QList<int> {
        // For a 60-wide tile in the 140-wide section, 40 leaves 40 on either side.
        if (count == 1)
            return {40};
        // Two 60-wide tiles cover 5 to 65 and 75 to 135. Counts above 2 are laid as 2, while the
        // creation parameters keep the number passed in.
        if (count >= 2)
            return {5, 75};
        return {};
    };

    if (length_h > 0) {
        // The desks move down to make room for the top seats and start at 0 when there are none.
        const int y = seats_t > 0 ? SeminarCell : 0;
        // The list order is the drawing order, so these edge tiles lie under the desks laid next.
        for (int k = 0; k < length_h; ++k)
            for (int off : seatOffsets(seats_t))
                table->AddSegment(SeminarSection * k + off, 20, ts_TE, true);
        int deskRight = 0;
        for (int k = 0; k < length_h; ++k) {
            table->AddSegment(SeminarSection * k, y, ts_TL, false);
            TTableSegment* right = table->AddSegment(SeminarSection * k + SeminarCell, y, ts_TR, false);
            // Uses the real width of the last tile, so the label box follows the style. With
            // 70-wide tiles and 3 sections deskRight is 280 + 70 + 70 = 420 and the label spans 10
            // to 410.
            deskRight = right->FRect.x + right->FRect.width;
        }
        table->FLabelRect = TXYWH{10, y + 10, deskRight - 20, 50};
        for (int k = 0; k < length_h; ++k)
            for (int off : seatOffsets(seats_b))
                table->AddSegment(SeminarSection * k + off, y + 60, ts_BE, true);
    } else if (length_v > 0) {
        // The column form mirrors the row form with x and y exchanged: left seats, desks, label,
        // right seats.
        const int x = seats_l > 0 ? SeminarCell : 0;
        for (int k = 0; k < length_v; ++k)
            for (int off : seatOffsets(seats_l))
                table->AddSegment(20, SeminarSection * k + off, ts_LE, true);
        int deskBottom = 0;
        for (int k = 0; k < length_v; ++k) {
            table->AddSegment(x, SeminarSection * k, ts_LT, false);
            TTableSegment* lower = table->AddSegment(x, SeminarSection * k + SeminarCell, ts_LB, false);
            deskBottom = lower->FRect.y + lower->FRect.height;
        }
        table->FLabelRect = TXYWH{x + 10, 10, 50, deskBottom - 20};
        for (int k = 0; k < length_v; ++k)
            for (int off : seatOffsets(seats_r))
                table->AddSegment(x + 60, SeminarSection * k + off, ts_RE, true);
    }
    // The seat tiles are the square ones even when the table has round chairs.
    AddSquareEdgeSeats(table);
    ApplyCreationOrientation(table);
    return table;
}

// ---------------------------------------------------------------------------
// Round and oval tables

namespace {

// Spreads the seats clockwise from the top, with their centres 30 outside the rim. With 4 seats,
// radius 50 and a 220 square, seat 0 is centred at (110, 30), so its tile starts at (80, 0), and
// seat 1 at (190, 110), so its tile starts at (160, 80). Zero seats skip the loop and with it the
// division. On an oval the angle steps are equal, but the distances between chairs are not.
void addRoundSeats(TOV_Table* table, int seats, double rx, double ry, double width, double height)
{
    const TTableSegmentType tile = table->CircSeats() ? ts_CSc : ts_CS;
    for (int k = 0; k < seats; ++k) {
        const double a = 2 * std::numbers::pi * k / seats;
        const double x = std::sin(a) * (rx + 30) + width / 2;
        const double y = -std::cos(a) * (ry + 30) + height / 2;
        TTableSegment* seg = table->AddSegment(RoundToInt(x - 30), RoundToInt(y - 30), tile, true);
        auto* seat = new TOV_Seat(table, seg->FRect);
        seat->SetCircSeat(table->CircSeats());
        seat->SetESeatOrient(soCenter);
        table->AddSeat(seat);
    }
}

} // namespace

TOV_Table* TOV_TableFactory::CreateRoundTable(int seats, int diameter, const QString& table_img, bool bCircSeats)
{
    seats = CapTableCount(seats);
    diameter = CapTableCount(diameter, MaxTableDiameter);
    // A diameter of 0, or a negative one capped to 0, means the size follows from the seats: the
    // circumference gives each seat 60. Ten seats give a radius of about 95.5 and a side of 311.
    const double r = diameter != 0 ? diameter / 2.0 : seats * Cell / (2 * std::numbers::pi);
    // The extra 120 is a 60-wide ring for the chairs on both sides.
    const int side = RoundToInt(2 * r + 120);
    TOV_Table* table = StartTable(side, side, table_img, tsROUND, bCircSeats, 0, 0);
    table->AddRoundTableSegment(TXYWH{62, 62, side - 124, side - 124}, OpaqueWhite);
    table->FLabelRect = TXYWH{63, 63, side - 126, side - 126};
    addRoundSeats(table, seats, r, r, side, side);
    return table;
}

// Also of kind tsROUND, but with one diameter per axis. Unlike the round table, a diameter of 0 is
// not replaced by one derived from the seat count.
TOV_Table* TOV_TableFactory::CreateEllipticTable(int seats, int diameterx, int diametery, const QString& table_img,
                                                 bool bCircSeats)
{
    seats = CapTableCount(seats);
    const double rx = CapTableCount(diameterx, MaxTableDiameter) / 2.0;
    const double ry = CapTableCount(diametery, MaxTableDiameter) / 2.0;
    const int width = RoundToInt(2 * rx + 120), height = RoundToInt(2 * ry + 120);
    TOV_Table* table = StartTable(width, height, table_img, tsROUND, bCircSeats, 0, 0);
    table->AddRoundTableSegment(TXYWH{62, 62, width - 124, height - 124}, OpaqueWhite);
    const TXYWH top{63, 63, width - 126, height - 126};
    // A second round segment, 1 further in on each side, is drawn over the first and shares its
    // box with the label.
    table->AddRoundTableSegment(top, OpaqueWhite);
    table->FLabelRect = top;
    addRoundSeats(table, seats, rx, ry, width, height);
    return table;
}

// ---------------------------------------------------------------------------
// L- and U-shaped tables

TOV_Table* TOV_TableFactory::CreateLTable(int seats_h, int seats_v, int seats_bottom, int seats_right,
                                          const QString& table_img, int rotate, int mirror, bool bCircSeats)
{
    seats_h = CapTableCount(seats_h);
    seats_v = CapTableCount(seats_v);
    seats_bottom = CapTableCount(seats_bottom);
    seats_right = CapTableCount(seats_right);
    const int width = (seats_h + 2) * Cell, height = (seats_v + 2) * Cell;
    TOV_Table* table = StartTable(width, height, table_img, tsLSHAPE, bCircSeats, rotate, mirror);
    TTableParams& p = table->fCreationParams;
    p.seats_h = seats_h;
    p.seats_v = seats_v;
    // The same count is stored twice for different readers. RebuildTable passes r_width and
    // b_width back in, and GrowTableParams leaves those two alone, so a resize lengthens the L
    // without changing the width of its arms.
    p.r_width = p.seats_r = seats_right;
    p.b_width = p.seats_b = seats_bottom;
    // An arm is at least one cell wide even with no seats at its end; its end tiles are then laid
    // without the seat flag.
    const int bw = std::max(seats_bottom, 1);
    const int rw = std::max(seats_right, 1);

    Walker w(table);
    w.at(0, 0, ts_TL);
    for (int i = 0; i < seats_h; ++i)
        w.right(prevWidth(w), ts_TE);
    w.right(prevWidth(w), ts_TR);
    // After the top side the walk jumps back to the left edge, goes down, along the foot and up
    // the inner side, so it closes at the right end of the top bar.
    for (int i = 0; i < seats_v; ++i) {
        if (i == 0)
            w.at(0, Cell, ts_LE);
        else
            w.down(prevHeight(w), ts_LE);
    }
    if (seats_v == 0)
        w.at(0, Cell, ts_BL);
    else
        w.down(prevHeight(w), ts_BL);
    for (int i = 0; i < bw; ++i)
        w.right(prevWidth(w), ts_BE, seats_bottom >= 1);
    w.right(prevWidth(w), ts_BR);
    // The inner sides of the L carry no seats: the table has the seats the
    // four counts ask for, no more.
    if (seats_v - rw >= 2) {
        // Climbs from the foot to the underside of the top bar. With seats_v 5 and rw 1 the foot
        // corner is in row 6, three edges fill rows 5 to 3, and the inner corner stands in row 2,
        // the last row of the three-cell bar.
        for (int i = 0; i < seats_v - rw - 1; ++i)
            w.up(Cell, ts_RE, false);
        w.up(Cell, ts_LT);
    }
    if (seats_h - bw >= 2) {
        for (int i = 0; i < seats_h - bw - 1; ++i)
            w.right(prevWidth(w), ts_BE, false);
        w.right(prevWidth(w), ts_BR);
    }
    // The right end of the top bar, climbing towards the top right corner laid at the start.
    for (int i = 0; i < rw; ++i)
        w.up(Cell, ts_RE, seats_right >= 1);

    // Two overlapping rectangles make the L: this one covers the top bar, (1 + 2) * 60 - 100 = 80
    // high for rw 1, and the next covers the left arm. The label stays in the bar.
    const TXYWH bar{50, 50, width - 100, (rw + 2) * Cell - 100};
    table->AddFillSegment(bar, OpaqueWhite);
    table->AddFillSegment(TXYWH{50, 50, (bw + 2) * Cell - 100, height - 100}, OpaqueWhite);
    table->FLabelRect = bar;
    AddEdgeSeats(table);
    ApplyCreationOrientation(table);
    return table;
}

TOV_Table* TOV_TableFactory::CreateUTable(int seats_h, int seats_v, int seats_h2, int table_width,
                                          const QString& table_img, bool bNoEndSeat, bool bNoInnerSeats, int rotate,
                                          int mirror, bool bCircSeats)
{
    seats_h = CapTableCount(seats_h);
    seats_v = CapTableCount(seats_v);
    seats_h2 = CapTableCount(seats_h2);
    const int tw = CapTableCount(table_width);
    const int width = (seats_h + 2) * Cell, height = (seats_v + 2) * Cell;
    TOV_Table* table = StartTable(width, height, table_img, tsUSHAPE, bCircSeats, rotate, mirror);
    TTableParams& p = table->fCreationParams;
    p.seats_h = seats_h;
    p.seats_v = seats_v;
    p.seats_h2 = seats_h2;
    p.b_width = tw;
    // Flags are stored as 0 or 255, and RebuildTable reads them back with a test against 0.
    p.bBool1 = bNoEndSeat ? 255 : 0;
    p.bBool2 = bNoInnerSeats ? 255 : 0;

    // Walks clockwise round a U that opens to the right: upper bar, its right end, its underside,
    // the inner side of the spine, lower bar, then back along the bottom and up the left side.
    Walker w(table);
    w.at(0, 0, ts_TL);
    for (int i = 0; i < seats_h; ++i)
        w.right(Cell, ts_TE);
    w.right(Cell, ts_TR);
    for (int i = 0; i < tw; ++i)
        w.down(Cell, ts_RE, !bNoEndSeat);
    w.down(prevHeight(w), ts_BR);
    if (seats_h - tw >= 2) {
        for (int i = 0; i < seats_h - tw - 1; ++i)
            w.left(Cell, ts_BE, !bNoInnerSeats);
        w.left(Cell, ts_LT);
    }
    // Cells on the spine between the two bars, without the inner corners. With seats_v 6 and tw 1
    // it is 6 - 4 = 2: edges in rows 3 and 4 and the lower inner corner in row 5.
    const int legInner = seats_v - (2 * tw + 2);
    if (legInner >= 1) {
        // The inner side of the spine has no chairs, whatever bNoInnerSeats says; that flag
        // governs the inner sides of the two bars.
        for (int i = 0; i < legInner; ++i)
            w.down(Cell, ts_RE, false);
        w.down(Cell, ts_LB);
    }
    if (seats_h2 - tw >= 2) {
        for (int i = 0; i < seats_h2 - tw - 1; ++i)
            w.right(Cell, ts_TE, !bNoInnerSeats);
        w.right(prevWidth(w), ts_TR);
    }
    for (int i = 0; i < tw; ++i)
        w.down(Cell, ts_RE, !bNoEndSeat);
    w.down(Cell, ts_BR);
    for (int i = 0; i < seats_h2; ++i)
        w.left(Cell, ts_BE);
    w.left(Cell, ts_BL);
    for (int i = 0; i < seats_v; ++i)
        w.up(Cell, ts_LE);

    // A bar is tw cells plus its two border cells. For tw 1 that is 180, which the inset of 50 per
    // side reduces to an 80-deep filled strip.
    const int barSize = (tw + 2) * Cell;
    const TXYWH upper{50, 50, width - 100, barSize - 100};
    table->AddFillSegment(upper, OpaqueWhite);
    table->AddFillSegment(TXYWH{50, 50, barSize - 100, height - 100}, OpaqueWhite);
    table->AddFillSegment(TXYWH{50, height - barSize + 50, width - 100, barSize - 100}, OpaqueWhite);
    table->FLabelRect = upper;
    AddEdgeSeats(table);
    ApplyCreationOrientation(table);
    return table;
}

// ---------------------------------------------------------------------------
// Seat rows and dance floors

TOV_Table* TOV_TableFactory::CreateSeatRow(int seats_h, int seats_v, int seats_distance_h, int seats_distance_v,
                                           const QString& table_img, int rotate, int mirror, bool bCircSeats)
{
    seats_h = CapTableCount(seats_h);
    seats_v = CapTableCount(seats_v);
    const int dh = CapTableCount(seats_distance_h, MaxSeatRowGap);
    const int dv = CapTableCount(seats_distance_v, MaxSeatRowGap);
    // Gaps lie only between chairs: 4 columns with a gap of 10 take 240 + 30 = 270. With no
    // columns the result is -dh, which StartTable raises to 0.
    const int width = seats_h * Cell + (seats_h - 1) * dh;
    const int height = seats_v * Cell + (seats_v - 1) * dv;
    TOV_Table* table = StartTable(width, height, table_img, tsSEATROW, bCircSeats, rotate, mirror);
    TTableParams& p = table->fCreationParams;
    // Columns and rows go into both field pairs. RebuildTable reads the length pair, and
    // GrowTableParams changes both pairs by the same step.
    p.length_v = p.seats_v = seats_v;
    p.length_h = p.seats_h = seats_h;
    p.b_width = dh;
    p.r_width = dv;
    // A strip 20 high across the top edge. It takes the width from the table because the local
    // value may be negative.
    table->FLabelRect = TXYWH{0, -10, table->EWidth(), 20};
    for (int r = 0; r < seats_v; ++r) {
        for (int c = 0; c < seats_h; ++c) {
            // Seat rows have no table edges, so chairs are made directly, row by row from the
            // left. The column index starts at 0, so the first chair is slpEven, unlike chairs
            // numbered by the edge counters.
            TTableSegment* seg = table->AddSegment(c * (Cell + dh), r * (Cell + dv), ts_BS, true);
            makeSeat(table, seg->FRect, false, soBottomOfTable, c % 2 != 0 ? slpOdd : slpEven);
        }
    }
    ApplyCreationOrientation(table);
    return table;
}

TOV_Object* TOV_TableFactory::CreateDancefloor(int length_h, int length_v, const QString& img, int rotate, int mirror)
{
    IDancefloor* floor = BuildDancefloor(length_h, length_v, img, rotate, mirror);
    return floor ? floor->DancefloorObject() : nullptr;
}

// Builds the floor through the registered maker and returns nullptr when none is registered or it
// makes nothing. The caller gets the interface, whose DancefloorObject is the room object to place
// or delete.
IDancefloor* TOV_TableFactory::BuildDancefloor(int length_h, int length_v, const QString& img, int rotate, int mirror)
{
    const TDancefloorMaker& maker = TableServices().dancefloorMaker;
    if (!maker)
        return nullptr;
    length_h = CapTableCount(length_h);
    length_v = CapTableCount(length_v);
    // A dance floor has no border cells, so length_h 4 is exactly 240 wide.
    const TXYWH rect{0, 0, length_h * Cell, length_v * Cell};
    IDancefloor* floor = maker(rect);
    if (!floor)
        return nullptr;
    floor->SetTableShape(tsDFLOOR);
    floor->SetSegmentImages(TableStyleManager().GetSegmentImages(img));
    TTableParams p;
    p.length_v = length_v;
    p.length_h = length_h;
    p.SetStyleName(img);
    p.rotate = quarterTurns(rotate);
    p.mirror = mirrorBits(mirror);
    // Must come before ApplyDancefloorOrientation, which reads the turns and mirror bits from the
    // floor.
    floor->SetCreationParams(p);
    for (int c = 0; c < length_h; ++c)
        for (int r = 0; r < length_v; ++r)
            floor->AddSegment(Cell * c, Cell * r, ts_CS, true);
    floor->SetLabelBox(rect);
    floor->DancefloorObject()->SetELabel(QStringLiteral(" "));
    ApplyDancefloorOrientation(floor);
    return floor;
}

// ---------------------------------------------------------------------------
// Tables from XML and from the table designer

TOV_Object* TOV_TableFactory::CreateFromXML(const QByteArray& xmltext)
{
    // Parsing is left to the reader registered with the table services; without one the result is
    // nullptr.
    const TRoomObjectReader& reader = TableServices().objectReader;
    return reader ? reader(xmltext) : nullptr;
}

// Looks for a table in the object itself, among its direct children and, recursively, inside child
// groups and segments. Children of other kinds are tested but not entered.
bool TOV_TableFactory::ContainsTable(TOV_Object* obj)
{
    if (!obj)
        return false;
    if (obj->IsTable())
        return true;
    for (int i = 0; i < obj->ChildCount(); ++i) {
        TOV_Object* c = obj->ChildAt(i);
        if (c->IsTable())
            return true;
        if ((c->EObjType() == ovObjGroup || c->EObjType() == ovSegment) && ContainsTable(c))
            return true;
    }
    return false;
}

// Collects depth first, a parent's segment before those of its children, so what lies inside
// another segment is drawn over it. Groups add nothing themselves but are searched; other child
// kinds are skipped with their contents.
void TOV_TableFactory::CollectDesignSegments(TOV_Object* obj, TOV_Table* table)
{
    ITableDesignObjects* design = TableServices().tableDesign;
    if (!design || !obj)
        return;
    if (design->IsSegmentObject(obj))
        if (TTableSegment* seg = design->CreateTableSegment(obj))
            table->AppendSegment(seg);
    for (int i = 0; i < obj->ChildCount(); ++i) {
        TOV_Object* c = obj->ChildAt(i);
        if (design->IsSegmentObject(c) || c->EObjType() == ovObjGroup)
            CollectDesignSegments(c, table);
    }
}

void TOV_TableFactory::AddDesignSeats(TOV_Table* table)
{
    const QList<TTableSegment*> segments = table->FSegments;
    for (TTableSegment* seg : segments) {
        if (!seg->IsSeat())
            continue;
        TOV_Seat* seat = TOV_Seat::CreateSeat(table, seg->FRect, seg->GetSeatOrient(), seg->GetLabelPos(),
                                              seg->IsCircSeat());
        seat->SetRotationAngle(seg->FRotationAngle);
        // CreateSeat may already have attached the seat to this table, and adding it again would
        // list it twice.
        if (seat->ETable() != table)
            table->AddSeat(seat);
    }
}

// Turns a drawing from the table designer into a table without a parent. A drawing that contains a
// table is refused with a message and nullptr. The result has no creation counts, so RebuildTable
// cannot recreate it.
TOV_Table* TOV_TableFactory::CreateCustomTable(TOV_Object* obj)
{
    if (ContainsTable(obj)) {
        ShowInfoMessage(QStringLiteral("TE_SAVE_CONTAINS_TABLES"));
        return nullptr;
    }
    auto* table = new TOV_Table(nullptr, TXYWH{});
    table->FTableShape = tsCUSTOM;
    CollectDesignSegments(obj, table);
    // Chairs are derived from the collected segments, so this follows the collecting; the size is
    // then taken from the content before it is shifted to (0, 0).
    AddDesignSeats(table);
    table->AdjustSize();
    table->FitToContent();
    return table;
}

// ---------------------------------------------------------------------------
// Resizing

void TOV_TableFactory::GrowSeminarParams(TTableParams& p, int dh, int dv)
{
    // Seats on top or bottom mean a row of desks, seats at the sides a column. The length across
    // is set to 0 because CreateSeminarTable lays a row whenever length_h is above 0. The
    // per-section seat counts do not grow.
    if (p.seats_t > 0 || p.seats_b > 0) {
        p.length_h = growAtLeast(p.length_h, dh, 1);
        p.length_v = 0;
    }
    if (p.seats_l > 0 || p.seats_r > 0) {
        p.length_v = growAtLeast(p.length_v, dv, 1);
        p.length_h = 0;
    }
}

// Grows the fields of all grid kinds at once, and each create method picks the ones it uses. A
// side without seats stays at 0, while a seated side grows with its length and so keeps its number
// of empty cells: length_h 5 with seats_t 3 and a step of 2 becomes 7 with 5.
void TOV_TableFactory::GrowTableParams(TTableParams& p, int dh, int dv)
{
    p.seats_h = growAtLeast(p.seats_h, dh, 1);
    p.seats_v = growAtLeast(p.seats_v, dv, 1);
    p.length_h = growAtLeast(p.length_h, dh, 1);
    p.length_v = growAtLeast(p.length_v, dv, 1);
    for (std::int32_t* v : {&p.seats_l, &p.seats_r})
        if (*v > 0)
            *v = growAtLeast(*v, dv, 1);
    for (std::int32_t* v : {&p.seats_t, &p.seats_b, &p.seats_h2})
        if (*v > 0)
            *v = growAtLeast(*v, dh, 1);
}

void TOV_TableFactory::GrowDancefloorParams(TTableParams& p, int dh, int dv) { GrowTableParams(p, dh, dv); }

// Raises the U's counts above the general minimum of 1 that growing leaves. A seats_h2 of 0 stays
// 0.
void TOV_TableFactory::ClampUShapeParams(TTableParams& p)
{
    p.seats_h = std::max(p.seats_h, 2);
    p.length_h = std::max(p.length_h, 2);
    p.seats_v = std::max(p.seats_v, 4);
    p.length_v = std::max(p.length_v, 4);
    if (p.seats_h2 > 0)
        p.seats_h2 = std::max(p.seats_h2, 2);
}

// Recreates a table from stored parameters by calling the matching create method; round, custom,
// dance-floor and unknown kinds give nullptr. The argument order differs between those methods:
// the rectangle takes length_v first and seats left, top, right, bottom, the seminar table
// length_h first and seats top, left, bottom, right.
TOV_Table* TOV_TableFactory::RebuildTable(TTableShape shape, const TTableParams& params, bool bCircSeats)
{
    // A copy, because the U case adjusts the values.
    TTableParams p = params;
    const QString style = p.StyleName();
    switch (shape) {
    case tsRECT:
        return CreateRectTable(p.length_v, p.length_h, p.seats_l, p.seats_t, p.seats_r, p.seats_b, style, p.rotate,
                               p.mirror, bCircSeats);
    case tsLSHAPE:
        return CreateLTable(p.seats_h, p.seats_v, p.b_width, p.r_width, style, p.rotate, p.mirror, bCircSeats);
    case tsUSHAPE:
        ClampUShapeParams(p);
        return CreateUTable(p.seats_h, p.seats_v, p.seats_h2, p.b_width, style, p.bBool1 != 0, p.bBool2 != 0, p.rotate,
                            p.mirror, bCircSeats);
    case tsSEATROW:
        return CreateSeatRow(p.length_h, p.length_v, p.b_width, p.r_width, style, p.rotate, p.mirror, bCircSeats);
    case tsBEERTENT:
        return CreateBeerTentTable(p.length_h, p.seats_t, p.seats_b, style, p.rotate, p.mirror, bCircSeats);
    case tsSEMINAR:
        return CreateSeminarTable(p.length_h, p.length_v, p.seats_t, p.seats_l, p.seats_b, p.seats_r, style, p.rotate,
                                  p.mirror, bCircSeats);
    default: return nullptr;
    }
}

bool TOV_TableFactory::ResizeTable(TOV_Table* table, int tablewidth, int tableheight)
{
    if (!table)
        return false;
    const TTableParams& cp = table->fCreationParams;
    // The difference of two ints may not fit an int, so it is formed in 64 bits.
    const qint64 dw = static_cast<qint64>(tablewidth) - table->EWidth();
    const qint64 dhgt = static_cast<qint64>(tableheight) - table->EHeight();
    qint64 dh, dv;
    if (table->FTableShape == tsSEMINAR) {
        if (cp.seats_l > 0 || cp.seats_r > 0) {
            dv = dhgt / SeminarSection;
            dh = dw / SeminarCell;
        } else {
            dh = dw / SeminarSection;
            dv = dhgt / SeminarCell;
        }
    } else if (quarterTurns(cp.rotate) == 1 || quarterTurns(cp.rotate) == 3) {
        // After one or three quarter turns the table's own horizontal run lies along the drawn
        // height. A table with length_h 5 and length_v 1 is then 180 by 420; dragging the height
        // to 540 gives dh = 120 / 60 = 2 and length_h 7.
        dv = dw / Cell;
        dh = dhgt / Cell;
    } else {
        dh = dw / Cell;
        dv = dhgt / Cell;
    }
    // Integer division drops partial cells towards zero, so a drag of 59 or -59 changes nothing
    // and -119 removes one cell. Returning here leaves the table untouched.
    if (dh == 0 && dv == 0)
        return false;

    if (!table->FResizeGuestList) {
        // Empty seats leave no gaps in the list: guests on the first and third seat become entries
        // 0 and 1.
        table->FResizeGuestList = std::make_unique<QList<TOV_Guest*>>();
        for (int i = 0; i < table->SeatListCount(); ++i)
            if (TOV_Guest* g = table->SeatAt(i)->EGuest())
                table->FResizeGuestList->append(g);
    }

    TTableParams p = cp;
    // Clamped before narrowing, since a large 64-bit step could turn into an unrelated int.
    const int idh = static_cast<int>(std::clamp<qint64>(dh, -MaxTableCount, MaxTableCount));
    const int idv = static_cast<int>(std::clamp<qint64>(dv, -MaxTableCount, MaxTableCount));
    if (table->FTableShape == tsSEMINAR)
        GrowSeminarParams(p, idh, idv);
    else
        GrowTableParams(p, idh, idv);

    // The rebuilt table keeps the chairs this one has (round or square).
    TOV_Table* built = RebuildTable(table->FTableShape, p, table->FCircSeats);
    // The replacement is built before the old content is freed, so a kind that cannot be rebuilt
    // keeps its segments and seats.
    if (!built)
        return false;

    // The old seats go: whoever holds one lets go of it first.
    if (TRoomNotifier* notices = RoomNotifierOf(table))
        for (int i = table->ChildCount() - 1; i >= 0; --i)
            notices->AnnounceRemoval(table->ChildAt(i));
    table->FreeSegments();
    // The list points to the same objects as the child list, so it is emptied before they are
    // deleted.
    table->FSeats.clear();
    while (table->ChildCount() > 0)
        delete table->GetLastChild(); // leaves the child list itself

    // Ownership of the segments moves over. The built table's list is emptied so that deleting it
    // below does not take them along.
    table->FSegments = built->FSegments;
    built->FSegments.clear();
    table->FSeats = std::exchange(built->FSeats, {});
    // The exchange empties the built table's child list first, so deleting it leaves these
    // children alive. Parent and seat table still point to the built table and have to be
    // redirected before it goes.
    for (TOV_Object* c : std::exchange(built->FChildren, {})) {
        table->FChildren.append(c);
        c->SetEParent(table);
        if (auto* seat = dynamic_cast<TOV_Seat*>(c))
            seat->SetETable(table);
    }
    // Takes the parameters as the create method stored them, after capping, so the next resize
    // starts from what was really built.
    table->fCreationParams = built->fCreationParams;
    // Only the size is taken over; x and y stay, so the table keeps its position in the room.
    table->FRect.width = built->FRect.width;
    table->FRect.height = built->FRect.height;
    table->FLabelRect = built->FLabelRect;
    delete built;

    // The cached bitmap has the old size and content.
    table->ReleaseImageCache();
    table->FModified = true;
    table->TreeChange();
    return true;
}

bool TOV_TableFactory::ResizeDancefloor(IDancefloor* table, int tablewidth, int tableheight)
{
    if (!table || table->TableShape() != tsDFLOOR)
        return false;
    TOV_Object* obj = table->DancefloorObject();
    const TTableParams& cp = table->CreationParams();
    const qint64 dw = static_cast<qint64>(tablewidth) - obj->EWidth();
    const qint64 dhgt = static_cast<qint64>(tableheight) - obj->EHeight();
    qint64 dh = dw / Cell, dv = dhgt / Cell;
    // On a floor turned by one or three quarters the drawn width belongs to length_v, so the steps
    // change places.
    if (quarterTurns(cp.rotate) == 1 || quarterTurns(cp.rotate) == 3)
        std::swap(dh, dv);
    if (dh == 0 && dv == 0)
        return false;

    TTableParams p = cp;
    GrowDancefloorParams(p, static_cast<int>(std::clamp<qint64>(dh, -MaxTableCount, MaxTableCount)),
                         static_cast<int>(std::clamp<qint64>(dv, -MaxTableCount, MaxTableCount)));
    QString style = p.StyleName();
    // A floor whose parameters hold no style name takes the name from the segment images it uses
    // now, so that the rebuild finds the same style.
    if (style.isEmpty() && table->SegmentImages())
        style = table->SegmentImages()->stylename();
    IDancefloor* built = BuildDancefloor(p.length_h, p.length_v, style, p.rotate, p.mirror);
    if (!built)
        return false;
    // The layout has to be taken over while the second floor still exists; its room object is
    // deleted right after.
    table->TakeOverLayout(*built);
    delete built->DancefloorObject();
    return true;
}
