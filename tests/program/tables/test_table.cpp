// Tables: creation parameters, seat choice, turning and mirroring, names,
// bounds, picking, drawing, XML and copies.

#include "tablefakes.h"
#include "tabletestenv.h"

#include "event/roomreader.h"
#include "foundation/dataset.h"
#include "rooms/guest.h"
#include "rooms/objectgroup.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"
#include "support/program/eventservices_fake.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace {

// "TE@60,0" per segment in list order.
QStringList SegmentLayout(const TOV_Table& t)
{
    QStringList out;
    // Plain strings outlive a turn or a mirroring that rebuilds or changes the segments, so a
    // layout taken before can be compared with one taken after.
    for (TTableSegment* s : t.Segments())
        out << QStringLiteral("%1@%2,%3").arg(SegmentTypeSuffix(s->FSegmenttype)).arg(s->FRect.x).arg(s->FRect.y);
    return out;
}

// Side and label position of the seats as enumeration numbers, in seat order, for comparing before
// and after a change.
QStringList SeatSides(TOV_Table& t)
{
    QStringList out;
    for (int i = 0; i < t.SeatListCount(); ++i)
        out << QStringLiteral("%1/%2").arg(t.SeatAt(i)->ESeatOrient()).arg(t.SeatAt(i)->LabelPos());
    return out;
}

// A table of seats placed by hand, 60 apart along the top.
TOV_Table* SeatsInARow(TOV_Object* parent, const QList<int>& roles)
{
    auto* t = new TOV_Table(parent, R(0, 0, 60 * static_cast<int>(roles.size()), 60));
    for (int i = 0; i < roles.size(); ++i) {
        // Giving the table as parent is not enough: the seat enters the table's seat list only
        // through AddSeat below.
        auto* s = new TOV_Seat(t, R(60 * i, 0, 60, 60));
        s->SetSeatRoleRaw(roles[i]);
        t->AddSeat(s);
    }
    t->CalcCenterPoints();
    return t;
}

struct Guests {
    // Declared before the list because members are destroyed in reverse order, so the guests,
    // which are built on this event, go first. Tests create Guests before their tables for a
    // similar reason: the tables and their seats are then freed while the guests still exist.
    TFakeEvent event;
    std::vector<std::unique_ptr<TOV_Guest>> list;
    TOV_Guest* add(int role = 0)
    {
        // The list holds pointers, so a guest handed out earlier stays where it is when the vector
        // grows.
        list.push_back(std::make_unique<TOV_Guest>(nullptr, event));
        list.back()->SetERole(role);
        return list.back().get();
    }
};

// Unturned, the table is 300 x 180: 3 by 1 cells of 60 with one more cell on each side, so (3 + 2)
// * 60 and (1 + 2) * 60. One long side has two seats and the other three, which makes a swap of
// sides visible.
TOV_Table* RectExample(const QString& style = "rctable2", int rotate = 0, int mirror = 0, bool circ = false)
{
    return TableFactory().CreateRectTable(1, 3, 1, 2, 1, 3, style, rotate, mirror, circ);
}

} // namespace

// ---------------------------------------------------------------------------
// Creation parameters

TEST(TableParams, RecordLayoutAndHexForm)
{
    TTableParams p;
    p.seats_h = 1;
    p.length_h = -2;
    p.rotate = 3;
    p.SetStyleName("rctable2");
    p.bBool1 = 255;
    const QByteArray b = p.ToBytes();
    ASSERT_EQ(b.size(), 80);
    // Numbers are stored low byte first, so 1 is 01 00 00 00 and -2 is FE FF FF FF. These offsets
    // are the saved format: moving a field would make existing texts read wrongly.
    EXPECT_EQ(b.mid(0, 4).toHex(), "01000000");
    EXPECT_EQ(b.mid(16, 4).toHex(), "feffffff");
    EXPECT_EQ(b.mid(44, 4).toHex(), "03000000");
    // The style name is a length byte at 52 followed by up to 24 bytes of text. That text area
    // ends at byte 76, so bBool1 comes right after it at 77.
    EXPECT_EQ(static_cast<int>(b.at(52)), 8);
    EXPECT_EQ(b.mid(53, 8), "rctable2");
    EXPECT_EQ(static_cast<std::uint8_t>(b.at(77)), 255);

    const QString hex = p.ToHex();
    EXPECT_EQ(hex.size(), 160);
    EXPECT_EQ(hex, hex.toUpper());
    EXPECT_EQ(TTableParams::FromHex(hex), p);
    // Pairs past the 80th are ignored; a short text leaves the rest zero.
    EXPECT_EQ(TTableParams::FromHex(hex + "FFFF"), p);
    // Five pairs: 02 00 00 00 fills seats_h, and 03 is the low byte of seats_v. The bytes not
    // given count as zero, which makes seats_v 3.
    const TTableParams shortOne = TTableParams::FromHex("0200000003");
    EXPECT_EQ(shortOne.seats_h, 2);
    EXPECT_EQ(shortOne.seats_v, 3);
    EXPECT_EQ(TTableParams::FromHex("0Z0000"), TTableParams());
}

TEST(TableParams, StyleNamesAreCutTo24BytesAndTheLengthByteIsCapped)
{
    TTableParams p;
    p.SetStyleName(QString(23, u'a') + QStringLiteral("äb")); // ä would straddle byte 24
    // ä takes two bytes in UTF-8, here the 24th and 25th. Cutting between them would leave half a
    // character, so the name ends before it and the length is 23.
    EXPECT_EQ(p.table_img[0], 23);
    EXPECT_EQ(p.StyleName(), QString(23, u'a'));
    p.SetStyleName(QString(30, u'x'));
    EXPECT_EQ(p.StyleName(), QString(24, u'x'));

    QByteArray b = p.ToBytes();
    b[52] = static_cast<char>(200); // a file's length byte beyond the field
    // A length of 200 is read as 24. Without that cap the reader would run past the name field
    // into the bytes behind it.
    EXPECT_EQ(TTableParams::FromBytes(b).StyleName(), QString(24, u'x'));
}

// ---------------------------------------------------------------------------
// Seats and guests

TEST(TableSeats, AddAndRemoveSeats)
{
    TablesEnv env;
    std::unique_ptr<TOV_Table> t(SeatsInARow(nullptr, {0, 0}));
    EXPECT_EQ(t->SeatCount(), 2);
    // Seat IDs count from 1, while SeatAt counts from 0 and answers null past the end.
    EXPECT_EQ(t->SeatAt(0)->SeatID(), "1");
    EXPECT_EQ(t->SeatAt(1)->SeatID(), "2");
    EXPECT_EQ(t->SeatAt(0)->ETable(), t.get());
    EXPECT_EQ(t->SeatAt(5), nullptr);
    TOV_Seat* first = t->SeatAt(0);
    t->RemoveSeat(first);
    EXPECT_EQ(first->ETable(), nullptr);
    EXPECT_EQ(t->SeatCount(), 1);

    TOV_Table empty(nullptr, R(0, 0, 10, 10));
    // CalcSeatCount adds to the numbers passed in, so that several tables can be summed. A table
    // without seats leaves the 5 as it is.
    int total = 5, occupied = 2;
    empty.CalcSeatCount(total, occupied);
    EXPECT_EQ(total, 5);
    EXPECT_EQ(empty.FindNextAvailableSeat(first), nullptr);
    EXPECT_FALSE(empty.HasGuests());
    EXPECT_DOUBLE_EQ(empty.CalculateScore(), 0);
    // RemoveSeat only took the seat out of the table and did not free it, so the test does, once
    // the search above no longer needs it.
    delete first;
}

TEST(TableSeats, SeatChoiceByRoleThenFirstFreeSeat)
{
    TablesEnv env;
    Guests g;
    // The first free seat of the guest's role, not the first free seat.
    std::unique_ptr<TOV_Table> t(SeatsInARow(nullptr, {0, 5, 0}));
    // Seat 0 is free too, but its role is 0. The guest with role 5 has to pass it over and take
    // the middle seat.
    TOV_Guest* vip = g.add(5);
    EXPECT_TRUE(t->SetGuest(vip));
    EXPECT_EQ(vip->Seat(), t->SeatAt(1));

    // Only seats with a negative role free: the second pass still seats.
    std::unique_ptr<TOV_Table> neg(SeatsInARow(nullptr, {-1, -1}));
    TOV_Guest* a = g.add();
    EXPECT_TRUE(neg->SetGuest(a));
    EXPECT_EQ(a->Seat(), neg->SeatAt(0));
    // A guest already at the table stays where it is when no seat of its
    // role is free.
    EXPECT_TRUE(neg->SetGuest(a));
    EXPECT_EQ(a->Seat(), neg->SeatAt(0));
    TOV_Guest* b = g.add();
    EXPECT_TRUE(neg->SetGuest(b));
    EXPECT_EQ(b->Seat(), neg->SeatAt(1));
    TOV_Guest* c = g.add();
    // A refused guest stays without a seat, and nobody already seated is moved to make room.
    EXPECT_FALSE(neg->SetGuest(c)); // full
    EXPECT_EQ(c->Seat(), nullptr);

    // Both start at 1 so that adding and overwriting give different results: 1 + 2 seats and 1 + 2
    // guests make 3, where overwriting would give 2.
    int total = 1, occupied = 1;
    neg->CalcSeatCount(total, occupied);
    EXPECT_EQ(total, 3);
    EXPECT_EQ(occupied, 3);
    EXPECT_EQ(neg->OccupiedSeatCount(), 2);
    neg->UnseatAllGuests();
    EXPECT_EQ(a->Seat(), nullptr);
    EXPECT_EQ(b->Seat(), nullptr);
    EXPECT_FALSE(neg->HasGuests());
    t.reset();
    EXPECT_EQ(vip->Seat(), nullptr); // a freed table's seats let their guests go
}

TEST(TableSeats, SetGuestsInSeatOrderAndTheNearestFreeSeat)
{
    TablesEnv env;
    Guests g;
    std::unique_ptr<TOV_Table> t(SeatsInARow(nullptr, {0, 0, 0, 0}));
    // Entry i belongs to seat i. A null entry leaves its seat empty instead of closing the gap,
    // and the last two of the six entries are dropped because there are only four seats. Braces
    // guarantee evaluation from left to right, so g.list has the guests in this order.
    t->SetGuests({g.add(), nullptr, g.add(), g.add(), g.add(), g.add()});
    EXPECT_EQ(t->SeatAt(0)->EGuest(), g.list[0].get());
    EXPECT_EQ(t->SeatAt(1)->EGuest(), nullptr);
    EXPECT_EQ(t->SeatAt(2)->EGuest(), g.list[1].get());
    EXPECT_EQ(t->SeatAt(3)->EGuest(), g.list[2].get());

    std::unique_ptr<TOV_Table> row(SeatsInARow(nullptr, {0, 0, 0, 0, 0}));
    row->SeatAt(2)->SetGuest(g.add());
    // Seats 2 and 4 are both one seat away from seat 3: the later wins.
    EXPECT_EQ(row->FindNextAvailableSeat(row->SeatAt(2)), row->SeatAt(3));
    row->SeatAt(3)->SetGuest(g.add());
    // Once the later neighbour is taken, the earlier one is the only free seat at distance one,
    // and it wins over the seats at both ends.
    EXPECT_EQ(row->FindNextAvailableSeat(row->SeatAt(2)), row->SeatAt(1));
}

TEST(TableSeats, ScoresOfSeatedGuests)
{
    TablesEnv env;
    Guests g;
    std::unique_ptr<TOV_Table> t(SeatsInARow(nullptr, {0, 0, 0}));
    EXPECT_DOUBLE_EQ(t->CalculateScore(), 0);
    TOV_Guest* a = g.add();
    // A stale value that must disappear, which shows that scoring writes each guest's score anew
    // and does not just add up stored ones.
    a->SetGuestScore(55);
    t->SeatAt(1)->SetGuest(a);
    // Recomputed: a seated guest without links scores 0, and so does the table.
    EXPECT_DOUBLE_EQ(t->CalculateScore(), 0);
    EXPECT_EQ(a->GuestScore(), 0);
    // The harmony pass gives such a guest 100 and answers 0.
    EXPECT_EQ(t->CalculateHarmonyIndex(), 0);
    EXPECT_EQ(a->GuestScore(), 100);
}

// ---------------------------------------------------------------------------
// Angle, quarter turns, mirroring

TEST(TableTurns, QuarterTurnKindsRebuildTheirGeometry)
{
    TablesEnv env;
    std::unique_ptr<TOV_Table> t(RectExample());
    t->MoveAbsolute(1000, 1000);
    const QStringList before = SegmentLayout(*t);
    const QStringList sidesBefore = SeatSides(*t);
    const TPointF centre = t->GetCenterPt();

    t->SetAngle(90);
    // The centre is (1150, 1090). With 180 x 300 around it the left edge is 1150 - 90 = 1060 and
    // the top 1090 - 150 = 940.
    EXPECT_EQ(t->ERect(), R(1060, 940, 180, 300)); // centre kept, width and height swapped
    // The quarter turn is built into the segments and seats, so nothing is left to rotate when
    // drawing. The full angle is still available from angle().
    EXPECT_EQ(t->ReadRotAngle(), 0);
    EXPECT_EQ(t->angle(), 90);
    EXPECT_EQ(t->TurnCount(), 1);
    EXPECT_EQ(t->CreationParams().rotate, 1);
    EXPECT_EQ(t->GetCenterPt(), centre);
    // The top-left corner went to the top right, top seats to the right.
    EXPECT_TRUE(SegmentLayout(*t).contains("TR@120,0")) << SegmentLayout(*t).join(' ').toStdString();
    EXPECT_EQ(t->SeatAt(0)->ESeatOrient(), soRightOfTable);

    t->SetAngle(0); // three more quarter turns
    // The list order has to match as well, not only the places, since the strings are compared one
    // by one.
    EXPECT_EQ(SegmentLayout(*t), before);
    EXPECT_EQ(SeatSides(*t), sidesBefore);
    EXPECT_EQ(t->ERect(), R(1000, 1000, 300, 180));
    EXPECT_EQ(t->CreationParams().rotate, 0);

    std::unique_ptr<TOV_Table> u(RectExample());
    u->SetAngle(100);
    // 100 is split into one quarter turn in the geometry and 10 degrees left for drawing. The
    // remainder can be negative, as the next angle shows: 330 is nearer to 360 than to 270, so -30
    // is left over.
    EXPECT_EQ(u->TurnCount(), 1);
    EXPECT_EQ(u->ReadRotAngle(), 10);
    u->SetAngle(-30); // 330: four quarter turns round, drawn at -30
    EXPECT_EQ(u->TurnCount(), 0);
    EXPECT_EQ(u->ReadRotAngle(), -30);
    EXPECT_EQ(u->CreationParams().rotate, 0);
}

TEST(TableTurns, FreeAngleKindsKeepTheirGeometry)
{
    TablesEnv env;
    std::unique_ptr<TOV_Table> t(TableFactory().CreateRoundTable(8, 0, "rctable2", false));
    const QStringList before = SegmentLayout(*t);
    QImage img(400, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    // Drawn only to fill the cached image. The canvas is not looked at, so it needs no fill.
    t->DrawGPObject(p, 0, 0, {}, vmGuestMode, dsScreenRender, nullptr);
    EXPECT_FALSE(t->FImage.isNull());
    t->SetAngle(100);
    EXPECT_EQ(SegmentLayout(*t), before);
    EXPECT_EQ(t->ReadRotAngle(), 100);
    // The quarter turn is counted in the parameters here too, although the segments stay put and
    // the drawing uses the whole 100 degrees.
    EXPECT_EQ(t->CreationParams().rotate, 1);
    EXPECT_TRUE(t->FModified); // the seat tiles are drawn upright again
    t->DrawGPObject(p, 0, 0, {}, vmGuestMode, dsScreenRender, nullptr);
    EXPECT_FALSE(t->FModified);
    TXYWH rb;
    t->GetRotatedBounds(rb);
    // A square of side w turned by 100 degrees spans about 1.16 w, so the turned bounds must be
    // wider than the table.
    EXPECT_GT(rb.width, t->EWidth()); // turned by 100 degrees as a whole
}

TEST(TableTurns, MirroringTwiceRestoresTypesSidesAndPlaces)
{
    TablesEnv env;
    std::unique_ptr<TOV_Table> t(RectExample());
    // Set before the snapshot is taken, so that mirroring has a label side to swap and the way
    // back is checked for it too.
    t->SeatAt(0)->SetLabelPos(slpOnLeft);
    const QStringList before = SegmentLayout(*t);
    const QStringList sides = SeatSides(*t);
    t->mirror(true, false);
    // The tile keeps its place in the list but becomes the opposite corner, and its left edge
    // moves to 300 - 60 = 240. From top to bottom the same sum is 180 - 60 = 120.
    EXPECT_EQ(SegmentLayout(*t).first(), "TR@240,0");
    EXPECT_EQ(t->SeatAt(0)->LabelPos(), slpOnRight);
    EXPECT_EQ(t->SeatAt(2)->ESeatOrient(), soLeftOfTable); // the right seat
    t->mirror(true, false);
    EXPECT_EQ(SegmentLayout(*t), before);
    EXPECT_EQ(SeatSides(*t), sides);
    t->mirror(false, true);
    EXPECT_EQ(SegmentLayout(*t).first(), "BL@0,120");
    EXPECT_EQ(t->SeatAt(0)->ESeatOrient(), soBottomOfTable);
    t->mirror(false, true);
    EXPECT_EQ(SegmentLayout(*t), before);
    // The cache counts as stale even though the layout is back where it began.
    EXPECT_TRUE(t->FModified);
}

// ---------------------------------------------------------------------------
// Names and fields

TEST(TableNames, LabelAutoNameAndTableGroups)
{
    TablesEnv env;
    TOV_Table t(nullptr, R(0, 0, 10, 10));
    t.SetTableIndex(3);
    // The index counts from 0 and the name from 1. The automatic name serves only until a label is
    // set.
    EXPECT_EQ(t.ETableID(), "Table 4");
    EXPECT_EQ(t.EDisplayName(), "Table 4");
    t.SetELabel("Head");
    EXPECT_EQ(t.ETableID(), "Head");
    EXPECT_EQ(t.EObjectTypeID(), "OV_TABLE");
    // Asking before any metadata exists gives an empty text. EnsureMetaData then creates the store
    // that SetField writes to.
    EXPECT_EQ(t.GetMetaData("TICKETLAYOUT"), "");
    t.EnsureMetaData()->SetField("TICKETLAYOUT", "gold");
    EXPECT_EQ(t.GetMetaData("TICKETLAYOUT"), "gold");

    // Two tables with seats in a table group answer with the group's name.
    TOV_Group room(nullptr, R(0, 0, 0, 0));
    auto* group = new TOV_ObjectGroup(&room, R(0, 0, 500, 200));
    group->SetETableGroup(true);
    TOV_Table* a = SeatsInARow(group, {0});
    TOV_Table* b = SeatsInARow(group, {0});
    // Called once both tables are in the group and before the group is asked whether it is a
    // table, so that it judges the finished tree.
    room.TreeChange();
    ASSERT_TRUE(group->IsTable());
    EXPECT_EQ(a->ETableID(), group->ETableID());
    EXPECT_EQ(b->ETableID(), group->ETableID());
}

// ---------------------------------------------------------------------------
// Bounds

TEST(TableBounds, ContentStartsAtTheOrigin)
{
    TablesEnv env;
    TOV_Table t(nullptr, R(100, 100, 10, 10));
    TXYWH b;
    t.GetBounds(b);
    EXPECT_EQ(b, R(0, 0, 0, 0)); // neither segments nor children
    t.AddFillSegment(R(20, 30, 50, 40), 0xFFFFFFFFu);
    // The seat is only a child here and is not added to the seat list. Children count for the
    // bounds either way.
    new TOV_Seat(&t, R(80, 10, 60, 60));
    t.GetBounds(b);
    // The segment covers x 20 to 70 and y 30 to 70, the seat x 80 to 140 and y 10 to 70. Together
    // that starts at (20, 10) and measures 120 x 60.
    EXPECT_EQ(b, R(20, 10, 120, 60));
    t.SetLabelBox(R(25, 35, 10, 10));
    // Moves the content by (-20, -10), so the label box goes from (25, 35) to (5, 25) and the
    // segment from (20, 30) to (0, 20). The table takes the content's size but keeps its own
    // position.
    t.FitToContent();
    t.GetBounds(b);
    EXPECT_EQ(b, R(0, 0, 120, 60));
    EXPECT_EQ(t.ERect(), R(100, 100, 120, 60));
    EXPECT_EQ(t.LabelRect(), R(5, 25, 10, 10));
    EXPECT_EQ(t.SegmentAt(0)->FRect, R(0, 20, 50, 40));
}

// ---------------------------------------------------------------------------
// Picking and handles

TEST(TablePicking, HandlesOfResizableKindsOnly)
{
    TablesEnv env;
    std::unique_ptr<TOV_Table> t(RectExample());
    t->MoveAbsolute(100, 100);
    // offs starts with a marker value, so any write to it by HitTest would show.
    TPointF objpt, offs{7, 7};
    THitTestRegion rgn = htNone;
    ASSERT_TRUE(t->HitTest({100, 190}, objpt, offs, rgn));
    EXPECT_EQ(rgn, htLHandle);
    // For an edge handle the point is relative to the table: (100, 190) less the table's (100,
    // 100). For a corner, further down, it is the corner itself in outer coordinates.
    EXPECT_EQ(objpt, (TPointF{0, 90}));
    EXPECT_EQ(offs, (TPointF{7, 7})); // never written by tables
    // The bottom edge lies at 280, so this point is 3 below the table and still takes the handle.
    // Handles reach a little beyond the rectangle.
    ASSERT_TRUE(t->HitTest({250, 283}, objpt, offs, rgn));
    EXPECT_EQ(rgn, htBHandle);
    ASSERT_TRUE(t->HitTest({403, 103}, objpt, offs, rgn));
    EXPECT_EQ(rgn, htObjPoint);
    EXPECT_EQ(objpt, (TPointF{400, 100}));
    ASSERT_TRUE(t->HitTest({150, 150}, objpt, offs, rgn));
    EXPECT_EQ(rgn, htObjArea);
    EXPECT_FALSE(t->HitTest({50, 50}, objpt, offs, rgn));

    std::unique_ptr<TOV_Table> round(TableFactory().CreateRoundTable(6, 0, "rctable2", false));
    const double half = round->EWidth() / 2.0;
    // The middle of the left edge, where the rectangular table offers its handle. A round table
    // cannot be resized, so the same spot counts as plain table area.
    ASSERT_TRUE(round->HitTest({2, static_cast<float>(half)}, objpt, offs, rgn));
    EXPECT_EQ(rgn, htObjArea);
}

TEST(TablePicking, SeatsWinAndEmptyCornersAreNotTheTable)
{
    TablesEnv env;
    TOV_Group room(nullptr, R(0, 0, 2000, 2000));
    TOV_Table* round = TableFactory().CreateRoundTable(8, 0, "rctable2", false);
    room.AddChild(round);
    round->MoveAbsolute(100, 100);
    int hit = -1;
    QTransform gt;
    // The middle of the top: a seat.
    TOV_Object* o = room.GetObjectAt(TPoint{100 + 136, 100 + 20}, QTransform(), gt, false, false, hit);
    EXPECT_EQ(o, round->SeatAt(0));
    // The middle of the table top.
    o = round->GetObjectAt(TPoint{236, 236}, QTransform(), gt, false, false, hit);
    EXPECT_EQ(o, round);
    // Inside the rectangle, outside every segment.
    o = round->GetObjectAt(TPoint{102, 102}, QTransform(), gt, false, false, hit);
    EXPECT_EQ(o, nullptr);
    // Only a selected table answers with bSelected; its corners give regions.
    o = round->GetObjectAt(TPoint{236, 236}, QTransform(), gt, true, false, hit);
    EXPECT_EQ(o, nullptr);
    std::unique_ptr<TOV_Table> rect(RectExample());
    rect->SetSelected(true);
    // Cleared first, so that the region found below can only come from this call. The point is 5
    // away from the corner (300, 180) in both directions.
    hit = 0;
    o = rect->GetObjectAt(TPoint{295, 175}, QTransform(), gt, true, false, hit);
    EXPECT_EQ(o, rect.get());
    EXPECT_EQ(hit, htRB);
}

// ---------------------------------------------------------------------------
// Drawing

TEST(TableDrawing, CachedTilesSeatsAndTheName)
{
    TablesEnv env;
    std::unique_ptr<TOV_Table> t(RectExample());
    t->SetELabel("T1");
    QImage img(300, 180, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        // The name is drawn only as part of this pass with voTableLabels set. The white canvas and
        // white table top make its dark pixels easy to find in the scan below.
        t->DrawGPObject(p, 0, 0, TViewOptions{voTableLabels}, vmGuestMode, dsScreenRender, nullptr);
    }
    EXPECT_EQ(t->FImage.size(), QSize(300, 180));
    EXPECT_FALSE(t->FModified);
    // Table-top white in the middle, and the name somewhere in the label box.
    EXPECT_EQ(img.pixel(60, 60), 0xFFFFFFFFu);
    bool ink = false;
    for (int y = 50; y < 130 && !ink; ++y)
        for (int x = 50; x < 250 && !ink; ++x)
            ink = qGray(img.pixel(x, y)) < 200;
    EXPECT_TRUE(ink);

    // A change marks the cache stale and the next drawing renews it.
    const QImage cached = t->FImage;
    t->mirror(true, false);
    QPainter p(&img);
    t->DrawGPObject(p, 0, 0, TViewOptions{voHighContrast}, vmGuestMode, dsPrinting, nullptr);
    // QImage gives different contents different cache keys, so unequal keys show that the image
    // was drawn again and not reused.
    EXPECT_NE(t->FImage.cacheKey(), cached.cacheKey());
}

TEST(TableDrawing, VeryLargeTablesAreDrawnWithoutACache)
{
    TablesEnv env;
    TOV_Table t(nullptr, R(0, 0, 5000, 5000));
    t.AddFillSegment(R(0, 0, 5000, 5000), 0xFFFF0000u);
    QImage img(10, 10, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    t.DrawGPObject(p, 0, 0, {}, vmGuestMode, dsScreenRender, nullptr);
    p.end();
    // A cache of this size would take 5000 * 5000 * 4 bytes, about 100 MB. The segment is painted
    // straight onto the canvas instead.
    EXPECT_TRUE(t.FImage.isNull());
    EXPECT_EQ(img.pixel(5, 5), 0xFFFF0000u);
}

// ---------------------------------------------------------------------------
// Resizing through the handles

TEST(TableResize, WholeCellsOnlyAndTheRightEdgeStaysForLeftDrags)
{
    TablesEnv env;
    std::unique_ptr<TOV_Table> t(TableFactory().CreateRectTable(1, 3, 0, 2, 0, 0, "rctable2", 0, 0, false));
    t->MoveAbsolute(300, 300);
    EXPECT_TRUE(t->CanResize());
    // 59 is one short of a cell of 60, so nothing changes and the answer is false. The 100 below
    // gives one whole cell, and the other 40 are dropped.
    EXPECT_FALSE(t->RightResize(59, 0));
    EXPECT_EQ(t->EWidth(), 300);
    EXPECT_TRUE(t->RightResize(100, 0));
    EXPECT_EQ(t->CreationParams().length_h, 4);
    EXPECT_EQ(t->CreationParams().seats_t, 3);
    EXPECT_EQ(t->CreationParams().seats_b, 0); // no seats there before, none now
    EXPECT_EQ(t->ERect(), R(300, 300, 360, 180));
    EXPECT_EQ(t->SeatCount(), 3);
    // Closes the gesture. Each resize that succeeds leaves a guest list behind, which has to be
    // freed before the next gesture starts one of its own.
    t->FreeResizeGuestList();

    EXPECT_TRUE(t->LeftResize(-60, 0));
    // The left edge goes from 300 to 240 and the width from 360 to 420, so the right edge stays at
    // 660.
    EXPECT_EQ(t->ERect(), R(240, 300, 420, 180));
    t->FreeResizeGuestList();
    TOV_Table edge(nullptr, R(0, 0, 100, 100));
    EXPECT_FALSE(edge.LeftResize(0, 0)); // the edge would pass 1

    EXPECT_TRUE(t->TopResize(0, -60));
    EXPECT_EQ(t->CreationParams().length_v, 2);
    // In the same way the top moves up by 60 while the height grows by 60, which keeps the bottom
    // edge at 480.
    EXPECT_EQ(t->ETop(), 240);
    EXPECT_EQ(t->EHeight(), 240);
    t->FreeResizeGuestList();

    std::unique_ptr<TOV_Table> round(TableFactory().CreateRoundTable(8, 0, "rctable2", false));
    EXPECT_FALSE(round->CanResize());
    EXPECT_FALSE(round->RightResize(200, 0));
}

TEST(TableResize, TurnedTablesGrowAlongTheirOwnAxesAndGuestsComeBack)
{
    TablesEnv env;
    Guests g;
    std::unique_ptr<TOV_Table> t(TableFactory().CreateRectTable(1, 3, 1, 3, 1, 3, "rctable2", 1, 0, false));
    ASSERT_EQ(t->EWidth(), 180);
    ASSERT_EQ(t->EHeight(), 300);
    TOV_Guest* a = g.add();
    TOV_Guest* b = g.add();
    t->SeatAt(0)->SetGuest(a);
    // Seats 0 and 4 leave a gap between the two guests, which matters for where they end up after
    // the resize.
    t->SeatAt(4)->SetGuest(b);
    EXPECT_TRUE(t->RightResize(60, 0));
    EXPECT_EQ(t->CreationParams().length_v, 2); // the right edge of a turned table is its length_v
    EXPECT_EQ(t->CreationParams().length_h, 3);
    EXPECT_EQ(t->EWidth(), 240);
    EXPECT_EQ(t->EHeight(), 300);
    ASSERT_NE(t->ResizeGuestList(), nullptr);
    EXPECT_EQ(*t->ResizeGuestList(), (QList<TOV_Guest*>{a, b}));
    EXPECT_EQ(a->Seat(), nullptr); // the old seats are gone
    // A second step of the same gesture keeps the list as it was.
    EXPECT_TRUE(t->RightResize(60, 0));
    EXPECT_EQ(t->ResizeGuestList()->size(), 2);
    // The list holds the guests in seat order without the empty seats, so the guest from seat 4
    // comes back on seat 1. It must be used before it is freed on the next step.
    t->SetGuests(*t->ResizeGuestList());
    t->FreeResizeGuestList();
    EXPECT_EQ(a->Seat(), t->SeatAt(0));
    EXPECT_EQ(b->Seat(), t->SeatAt(1));
    EXPECT_EQ(t->SeatAt(0)->ETable(), t.get());
    EXPECT_EQ(t->SeatAt(0)->EParent(), t.get());
}

// ---------------------------------------------------------------------------
// XML

TEST(TableXml, WrittenElement)
{
    TablesEnv env;
    std::unique_ptr<TOV_Table> t(TableFactory().CreateRectTable(1, 1, 0, 1, 0, 0, "rctable2", 0, 0, true));
    t->SetELabel("A&B");
    t->EnsureMetaData()->SetField("TABLESORTNAME", "1");
    const QString xml = QString::fromUtf8(XmlOf(*t));
    const QStringList lines = xml.split("\r\n");
    // The opening tag is broken over two lines, hence the blank at the end of this one. The label
    // box starts 50 in from each side of the 180 wide table, which leaves 80.
    EXPECT_EQ(lines[0],
              "<table left=\"0\" top=\"0\" width=\"180\" height=\"180\" label=\"A&amp;B\" label-left=\"50\" "
              "label-top=\"50\" label-width=\"80\" label-height=\"80\" segment-type=\"rctable2\" "
              "round-seats=\"1\" ");
    EXPECT_EQ(lines[1], "shape=\"RECT\" creation-params=\"" + t->CreationParams().ToHex() + "\" >");
    EXPECT_TRUE(lines[2].startsWith("<table-segment type=\"0\" drawtype=\"0\""));
    const qsizetype seat = xml.indexOf("<seat ");
    const qsizetype lastSegment = xml.lastIndexOf("<table-segment");
    const qsizetype meta = xml.indexOf("<METADATA>");
    // Segments come first, then seats, then metadata.
    EXPECT_LT(lastSegment, seat);
    EXPECT_LT(seat, meta);
    EXPECT_TRUE(xml.endsWith("</METADATA>\r\n</table>\r\n"));

    TOV_Table custom(nullptr, R(0, 0, 10, 10));
    custom.SetTableShape(tsCUSTOM);
    // A shape without creation parameters ends the tag right after the shape. An unknown shape, as
    // below, leaves the attribute out altogether.
    EXPECT_TRUE(XmlOf(custom).contains("\r\nshape=\"CUSTOM\" >"));
    TOV_Table unknown(nullptr, R(0, 0, 10, 10));
    EXPECT_FALSE(XmlOf(unknown).contains("shape"));
}

TEST(TableXml, ReadAttributes)
{
    TablesEnv env;
    const TXmlAttribs a{{"left", "10"},          {"top", "20"},     {"width", "300"},        {"height", "200"},
                        {"hint", "two\\nlines"}, {"angle", "100"},  {"round-seats", "True"}, {"label-left", "5"},
                        {"label-width", "7"},    {"label", "L"},    {"name", "N"},           {"description", "D"},
                        {"category", "C"},       {"shape", "round"}};
    std::unique_ptr<TOV_Table> t(TOV_Table::CreateFromXML(nullptr, a));
    EXPECT_EQ(t->ERect(), R(10, 20, 300, 200));
    EXPECT_EQ(t->RotCenter(), (TPointF{150, 100}));
    // The attribute holds a backslash and an n as two characters. Reading turns them into a real
    // line break.
    EXPECT_EQ(t->RawHint(), "two\nlines");
    EXPECT_EQ(t->ELoadAngle(), 100);
    // 100 degrees contain one quarter turn. It is only counted, because the positions in the file
    // are already those of the turned table.
    EXPECT_EQ(t->TurnCount(), 1);
    EXPECT_EQ(t->angle(), 0); // set by the reader at the element's end
    EXPECT_TRUE(t->CircSeats());
    EXPECT_EQ(t->LabelRect(), R(5, 0, 7, 0));
    EXPECT_EQ(t->ELabel(), "L");
    EXPECT_EQ(t->EName(), "N");
    EXPECT_EQ(t->EDescription(), "D");
    EXPECT_EQ(t->ECategory(), "C");
    EXPECT_EQ(t->TableShape(), tsROUND);
    EXPECT_EQ(t->CreationParams(), TTableParams()); // no "creation-params"
    // Without a "segment-type" the style falls back to rctable2.
    EXPECT_EQ(t->SegmentImages(), TableStyleManager().GetSegmentImages("rctable2"));

    std::unique_ptr<TOV_Table> u(
        TOV_Table::CreateFromXML(nullptr, TXmlAttribs{{"shape", "odd"}, {"segment-type", "../x"}}));
    EXPECT_EQ(u->TableShape(), tsUnknown);
    EXPECT_EQ(LoadedTiles(u->SegmentImages()), 0);
}

TEST(TableXml, RoundTripThroughTheRoomObjectReader)
{
    TablesEnv env;
    TOV_Group room(nullptr, R(0, 0, 0, 0));
    TOV_Table* t = TableFactory().CreateLTable(4, 4, 1, 1, "rctable2", 0, 0, true);
    room.AddChild(t);
    t->MoveAbsolute(120, 80);
    // Saved in its turned state, so the text holds both turned positions and the angle 90. Reading
    // has to set the angle without applying the turn again.
    t->SetAngle(90);
    t->SetELabel("Bar");
    t->SetEName("Corner");
    t->SetEDescription("By the door");
    t->SetECategory("Mine");
    t->EnsureMetaData()->SetField("TABLESORTNAME", "07");

    const QByteArray xml = XmlOf(room);
    TRoomReadResult read = ReadRoomObjects(xml);
    ASSERT_TRUE(read.root) << read.error.toStdString();
    ASSERT_EQ(read.root->ChildCount(), 1);
    auto* back = dynamic_cast<TOV_Table*>(read.root->ChildAt(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ERect(), t->ERect());
    EXPECT_EQ(back->angle(), 90);
    EXPECT_EQ(back->TurnCount(), 1);
    EXPECT_EQ(SegmentLayout(*back), SegmentLayout(*t)); // not turned a second time
    EXPECT_EQ(back->ELabel(), "Bar");
    EXPECT_EQ(back->EName(), "Corner");
    EXPECT_EQ(back->EDescription(), "By the door");
    EXPECT_EQ(back->ECategory(), "Mine");
    EXPECT_EQ(back->GetMetaData("TABLESORTNAME"), "07");
    EXPECT_EQ(back->ETableSortID(), "07");
    EXPECT_TRUE(back->CircSeats());
    EXPECT_EQ(back->CreationParams(), t->CreationParams());
    EXPECT_EQ(back->ChildCount(), t->ChildCount());
    // Only the colour of the invisible outlines (width 0) comes back opaque.
    EXPECT_EQ(XmlOf(*back).toStdString(), XmlOf(*t).replace("#00000000", "#FF000000").toStdString());
}

// ---------------------------------------------------------------------------
// Copies

TEST(TableCopies, CopiesKeepTurnsRoundSeatsMetadataAndGuestsWhenAsked)
{
    TablesEnv env;
    Guests g;
    std::unique_ptr<TOV_Table> t(TableFactory().CreateRectTable(1, 2, 1, 2, 1, 2, "rctable2", 0, 0, true));
    t->SetAngle(90);
    t->SetELabel("L");
    t->SetECategory("Cat");
    t->SetEHint("hint");
    t->EnsureMetaData()->SetField("TICKETLAYOUT", "gold");
    TOV_Guest* guest = g.add();
    t->SeatAt(1)->SetGuest(guest);

    std::unique_ptr<TOV_Object> copyObj(t->CreateCopy(nullptr, false));
    auto* copy = dynamic_cast<TOV_Table*>(copyObj.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->TurnCount(), 1);
    EXPECT_TRUE(copy->CircSeats());
    EXPECT_EQ(copy->GetMetaData("TICKETLAYOUT"), "gold");
    // The copy has its own metadata object with equal content, so changing one table's fields does
    // not reach the other.
    EXPECT_NE(copy->EMetaData(), t->EMetaData());
    EXPECT_EQ(copy->ECategory(), "Cat");
    EXPECT_EQ(copy->RawHint(), "hint");
    EXPECT_EQ(copy->ELabel(), "L");
    EXPECT_EQ(copy->angle(), 90);
    EXPECT_EQ(copy->TableShape(), tsRECT);
    EXPECT_EQ(copy->CreationParams(), t->CreationParams());
    EXPECT_EQ(copy->LabelRect(), t->LabelRect());
    EXPECT_EQ(SegmentLayout(*copy), SegmentLayout(*t));
    EXPECT_EQ(copy->SeatCount(), t->SeatCount());
    EXPECT_EQ(copy->SeatAt(1)->EGuest(), nullptr);
    EXPECT_EQ(guest->Seat(), t->SeatAt(1));
    // Turned back, the copy ends where the original does.
    copy->SetAngle(0);
    // Turning back works only if the copy took over the turn count along with the geometry. A copy
    // that thought itself unturned would end in a different layout.
    t->SetAngle(0);
    EXPECT_EQ(SegmentLayout(*copy), SegmentLayout(*t));

    std::unique_ptr<TOV_Object> moved(t->CreateCopy(nullptr, true));
    auto* withGuests = static_cast<TOV_Table*>(moved.get());
    // A guest has one seat at a time, so a copy with guests takes them away from the original
    // instead of sharing them.
    EXPECT_EQ(guest->Seat(), withGuests->SeatAt(1));
    EXPECT_EQ(t->SeatAt(1)->EGuest(), nullptr);
}

TEST(TableCopies, TableEditorCopyIsATableGroupOfSegmentObjects)
{
    TablesEnv env;
    std::unique_ptr<TOV_Table> t(RectExample());
    EXPECT_EQ(t->CreateTableEditorCopy(nullptr), nullptr); // no designer objects

    // Creating this object is what makes designer objects available: the same call returned null
    // just before it.
    FakeDesignObjects design;
    std::unique_ptr<TOV_Object> copy(t->CreateTableEditorCopy(nullptr));
    auto* group = dynamic_cast<FakeTEObjectGroup*>(copy.get());
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->ETableGroup());
    EXPECT_EQ(group->ERect(), t->ERect());
    // Seats get no objects of their own because their tiles are already among the segments, so the
    // label is the only extra child.
    EXPECT_EQ(group->ChildCount(), t->SegmentCount() + 1); // + the label, seats make none
    EXPECT_EQ(group->sorted, 1);
    EXPECT_EQ(design.labels, (QList<TXYWH>{t->LabelRect()}));
    auto* first = dynamic_cast<FakeSegmentObject*>(group->ChildAt(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->segment->FSegmentImages, t->SegmentImages()); // the table's style stands in
}
