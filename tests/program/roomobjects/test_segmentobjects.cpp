// The table designer's segment objects and groups: tables to designs and
// back, drawing order and seat numbers, reading and writing, hit testing.

#include "roomobjtest.h"

#include "rooms/segmentobject.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Takes the designer's segment objects through their working life: made by code or from XML,
// sorted and numbered in a design, drawn, hit, resized, written, read again and copied. The tests
// begin with this environment, which registers the segment elements on top of the table set-up.
// Two helpers serve them: one puts a seat of known size under a parent, the other lists a parent's
// children in order. Round trips are judged by comparing XML texts, so whatever an object writes
// about itself takes part in the check.
struct DesignEnv : TablesEnv {
    DesignEnv() { RegisterSegmentObjectElements(); }
};

// Makes a seat 60 by 60 at the given place in its parent, with the chair pictures of the default
// style. The fixed size is what the hit test's coordinates are worked out from. Callers get a
// plain pointer for looking at the seat and do not delete it.
TOV_SegmentObject* seatTile(TOV_Object* parent, TTableSegmentType t, int x, int y)
{
    TTableSegment seg(x, y, t, false);
    seg.FRect = TXYWH{x, y, 60, 60};
    return TOV_SegmentObject::CreateSegment(parent, seg, TableStyleManager().GetSegmentImages(DefaultTableStyle));
}

// Copies the child pointers in index order, so a whole order can be compared with one expected
// list. The objects still belong to their parent.
QList<TOV_Object*> childrenOf(TOV_Object& o)
{
    QList<TOV_Object*> l;
    for (int i = 0; i < o.ChildCount(); ++i)
        l.append(o.ChildAt(i));
    return l;
}

} // namespace

TEST(SegmentObjects, TableToDesignAndBackKeepsItsSeats)
{
    DesignEnv env;
    std::unique_ptr<TOV_Object> table(TableFactory().CreateRectTable(2, 1, 2, 1, 2, 1, "rctable2", 0, 0, false));
    ASSERT_NE(table, nullptr);
    const int seats = table->SeatCount();
    ASSERT_EQ(seats, 6);

    TOV_TEGroup design(nullptr, TXYWH{0, 0, 400, 300});
    TOV_Object* copy = table->CreateTableEditorCopy(&design);
    auto* group = dynamic_cast<TOV_TEObjectGroup*>(copy);
    ASSERT_NE(group, nullptr);
    // Shapes first, then the seats numbered in order, the name box last.
    QList<int> numbers;
    // Raw sort weights do not rise in the expected order, so they are turned into ranks: 0 becomes
    // 0, 3 becomes 1 and anything else 2. The rank may stay or rise from child to child but not
    // fall.
    int lastWeight = 0;
    for (TOV_Object* c : childrenOf(*group)) {
        auto* s = dynamic_cast<TOV_SegmentObject*>(c);
        ASSERT_NE(s, nullptr);
        EXPECT_GE(s->GetSortWeight() == 0 ? 0 : s->GetSortWeight() == 3 ? 1 : 2, lastWeight);
        lastWeight = s->GetSortWeight() == 0 ? 0 : s->GetSortWeight() == 3 ? 1 : 2;
        if (s->IsSeat())
            numbers.append(s->SeatIdx());
    }
    // The list is gathered in child order, so this checks the numbers and the order together:
    // starting at 1, with no gap and no repeat.
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(lastWeight, 2); // a name box

    // Moved off the corner with its size kept, so that a mix-up of group and design coordinates
    // would show in the picture.
    group->SetERect(TXYWH{40, 30, group->EWidth(), group->EHeight()});
    QImage img(400, 300, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const TViewOptions vo{voSeatNumbers, voTableLabels, voTableEditorSegmentFrames, voGuestLabelsFull};
    design.DrawGPObject(p, 0, 0, vo, vmGuestMode, dsScreenRender, nullptr);
    // The overlay is drawn child by child at positions in the design, while a child's own position
    // counts from its group. A child at (60, 0) in the group at (40, 30) therefore gets (100, 30).
    for (TOV_Object* c : childrenOf(*group))
        c->DrawSelAndInfoOverlay(p, group->ELeft() + c->ELeft(), group->ETop() + c->ETop(), vo, dsScreenRender, nullptr,
                                 1);
    p.end();
    QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
    img.save(QStringLiteral(OV_BINARY_DIR "/pictures/design_rect_table.png"), "PNG");
    // Every fourth pixel both ways gives 100 by 75, or 7500 samples; more than 500 must differ
    // from the white ground. This shows that something sizeable was drawn, not that it looks
    // right.
    int coloured = 0;
    for (int y = 0; y < img.height(); y += 4)
        for (int x = 0; x < img.width(); x += 4)
            coloured += img.pixel(x, y) != 0xFFFFFFFFu;
    EXPECT_GT(coloured, 500);

    // The table is built from the whole design, not from the group. The seat count must survive,
    // but the shape comes back as custom instead of rectangular.
    std::unique_ptr<TOV_Table> back(TableFactory().CreateCustomTable(&design));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->SeatCount(), seats);
    EXPECT_EQ(back->TableShape(), tsCUSTOM);
}

TEST(SegmentObjects, GroupsSortAndNumberTheirSeats)
{
    DesignEnv env;
    {
        TOV_TEGroup design(nullptr, TXYWH{0, 0, 500, 500});
        // Label, seats and shape are created in the wrong order on purpose, and no sort is called:
        // adding to the design must itself put the shape first and the label last. The two seats
        // keep their order of creation.
        TOV_SegmentObject* label = TOV_SegmentObject::CreateLabel(&design, TXYWH{0, 0, 100, 30});
        TOV_SegmentObject* s1 = seatTile(&design, ts_TS, 0, 0);
        TOV_SegmentObject* s2 = seatTile(&design, ts_BS, 0, 100);
        TOV_SegmentObject* rect = TOV_SegmentObject::CreateShape(&design, sdtFillRect, 0, 40, 120, 60, 0xFF000000,
                                                                 0xFFC0C0C0, 1);
        EXPECT_EQ(childrenOf(design), (QList<TOV_Object*>{rect, s1, s2, label}));
    }
    {
        TOV_TEObjectGroup group(nullptr, TXYWH{0, 0, 200, 200});
        TOV_SegmentObject* s1 = seatTile(&group, ts_TS, 0, 0);
        TOV_SegmentObject* shape = TOV_SegmentObject::CreateShape(&group, sdtFillEllipse, 0, 40, 120, 60, 0xFF000000,
                                                                  0xFFC0C0C0, 1);
        TOV_SegmentObject* s2 = seatTile(&group, ts_LSc, 0, 100);
        TOV_SegmentObject* label = TOV_SegmentObject::CreateLabel(&group, TXYWH{0, 0, 100, 30});
        // This block sorts by an explicit call. The shape made between the two seats takes no
        // number, so they end up as 1 and 2.
        group.SortObjects();
        EXPECT_EQ(childrenOf(group), (QList<TOV_Object*>{shape, s1, s2, label}));
        EXPECT_EQ(s1->SeatIdx(), 1);
        EXPECT_EQ(s2->SeatIdx(), 2);
    }
    {
        TOV_TEGroup design(nullptr, TXYWH{0, 0, 500, 500});
        auto* g1 = new TOV_TEObjectGroup(nullptr, TXYWH{0, 0, 200, 200});
        auto* g2 = new TOV_TEObjectGroup(nullptr, TXYWH{0, 0, 200, 200});
        TOV_SegmentObject* a = seatTile(g1, ts_TS, 0, 0);
        TOV_SegmentObject* b = seatTile(g1, ts_RS, 60, 0);
        TOV_SegmentObject* c = seatTile(g2, ts_CS, 0, 0);
        design.AddChild(g1);
        design.AddChild(g2);
        // The odd start value must leave no trace: numbering begins at 1, runs on from the first
        // group into the second, and the counter comes back as 0.
        int counter = 7;
        design.RenumSeats(counter);
        EXPECT_EQ(counter, 0);
        EXPECT_EQ((QList<int>{a->SeatIdx(), b->SeatIdx(), c->SeatIdx()}), (QList<int>{1, 2, 3}));
    }
}

TEST(SegmentObjects, EveryDrawTypeIsWrittenAndReadBack)
{
    DesignEnv env;
    TablesEnv::writePng(env.program("images/objects/vase.png"), 24, 32, 0xFF8040A0u);
    TOV_TEGroup design(nullptr, TXYWH{0, 0, 600, 400});
    // The angle and label position are set so that the round trip has more than plain values to
    // carry.
    TOV_SegmentObject* tile = seatTile(&design, ts_RSc, 300, 20);
    tile->SetAngle(30);
    tile->SetELabelPos(slpBottomRight);
    TOV_SegmentObject::CreateShape(&design, sdtFillRect, 10, 10, 100, 50, 0xFF102030, 0x80A0B0C0, 2);
    TOV_SegmentObject::CreateShape(&design, sdtFillEllipse, 120, 10, 80, 50, 0xFF000000, 0xFFFFD700, 1)
        ->SetEHint("two\nlines");
    TOV_SegmentObject::CreateShape(&design, sdtFillRoundRect, 210, 10, 80, 50, 0xFF000000, 0xFF70A0C8, 3);
    TOV_SegmentObject::CreateLabel(&design, TXYWH{10, 80, 120, 30})->SetEName("Name box");
    // The segment is passed by reference and stays owned here; no style pictures are given, as the
    // round top has a plain colour.
    std::unique_ptr<TTableSegment> round(TTableSegment::CreateRoundTable(TXYWH{150, 80, 90, 90}, 0xFFDEB887));
    TOV_SegmentObject::CreateSegment(&design, *round);
    TOV_SegmentObject* vase = TOV_SegmentObject::CreateCustomImage(
        &design, 260, 100, QDir(env.program("images/objects")).filePath("vase.png"));
    EXPECT_EQ(vase->ERect(), (TXYWH{260, 100, 24, 32})); // sized as its picture
    // An empty type must still yield an object that can be drawn, written and read back like the
    // others.
    TOV_SegmentObject::CreateFromXML(
        &design,
        TXmlAttribs{
            {"drawtype", "table"}, {"type", ""}, {"left", "320"}, {"top", "100"}, {"width", "40"}, {"height", "40"}});

    QImage img(600, 400, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    design.DrawGPObject(p, 0, 0, TViewOptions{voSeatNumbers, voTableLabels}, vmGuestMode, dsScreenRender, nullptr);
    p.end();
    img.save(QStringLiteral(OV_BINARY_DIR "/pictures/design_segment_kinds.png"), "PNG");
    // The middle of the first rectangle. Its fill is half transparent and mixes with the white, so
    // the check asks only for a change, while the opaque vase below must match its colour exactly.
    EXPECT_NE(img.pixel(60, 35), 0xFFFFFFFFu);
    EXPECT_EQ(img.pixel(272, 116), 0xFF8040A0u); // the picture
    EXPECT_NE(img.pixel(195, 125), 0xFFFFFFFFu); // the round top

    // Each child is written and read on its own. The object found belongs to the read result, so
    // it is used only within the same turn of the loop.
    for (TOV_Object* c : childrenOf(design)) {
        const QByteArray xml = XmlOf(*c);
        EXPECT_TRUE(xml.startsWith("<tb-segment ")) << xml.constData();
        TRoomReadResult r = ReadRoomObjects(xml);
        auto* back = dynamic_cast<TOV_SegmentObject*>(FirstObject(r));
        ASSERT_NE(back, nullptr) << r.error.toStdString() << xml.constData();
        EXPECT_EQ(XmlOf(*back).toStdString(), xml.toStdString());
    }
    // The picture was given by its full path, but the file name and its folder are written as
    // separate attributes.
    EXPECT_TRUE(XmlOf(*vase).contains("filename=\"vase.png\" path=\"objects\""));
    EXPECT_TRUE(XmlOf(*tile).contains("labelpos=\"10\""));
}

TEST(SegmentObjects, NamesAndNumbersOfTypesAndConfinedPictures)
{
    DesignEnv env;
    // Types and draw types may be names or numbers, and "tsc" shows that case does not matter for
    // the type. Unknown names and numbers out of range, such as 99 and 200, fall back on ts_TL and
    // sdtImage. The name "image" stands for sdtCustomImage, not sdtImage.
    const struct {
        const char* type;
        const char* drawtype;
        TTableSegmentType wantType;
        TSegmentDrawType wantDraw;
    } cases[] = {
        {nullptr, "image", ts_Custom, sdtCustomImage},
        {"CSc", "round-rect", ts_CSc, sdtFillRoundRect},
        {"tsc", "3", ts_TSc, sdtFillEllipse},
        {"nonsense", "nonsense", ts_TL, sdtImage},
        {"99", "200", ts_TL, sdtImage},
    };
    for (const auto& c : cases) {
        TXmlAttribs a{{"drawtype", c.drawtype}};
        // A missing type differs from an unknown one: without the attribute the result is
        // ts_Custom, with "nonsense" it is ts_TL.
        if (c.type)
            a.Add("type", c.type);
        std::unique_ptr<TOV_SegmentObject> s(TOV_SegmentObject::CreateFromXML(nullptr, a));
        EXPECT_EQ(s->SegmentTypeValue(), c.wantType) << c.drawtype;
        EXPECT_EQ(s->DrawType(), c.wantDraw) << c.drawtype;
    }
    // A picture outside the image folders is looked for by its name inside.
    std::unique_ptr<TOV_SegmentObject> pic(TOV_SegmentObject::CreateFromXML(
        nullptr, TXmlAttribs{{"drawtype", "7"}, {"filename", "/etc/passwd"}, {"width", "10"}, {"height", "10"}}));
    EXPECT_FALSE(pic->CustomImageName().startsWith("/etc"));
    std::unique_ptr<TOV_SegmentObject> up(TOV_SegmentObject::CreateFromXML(
        nullptr, TXmlAttribs{{"drawtype", "7"}, {"filename", "../../x.png"}, {"path", "objects"}}));
    // A name that climbs out with ".." leaves no picture name at all.
    EXPECT_TRUE(up->CustomImageName().isEmpty());
}

TEST(SegmentObjects, ResizingTurningAndHitTesting)
{
    DesignEnv env;
    // For sdtImage the segment type decides about turning: ts_TS turns, ts_CSc and ts_TL do not. A
    // filled rectangle or a custom picture turns even with ts_TL.
    const struct {
        TSegmentDrawType draw;
        TTableSegmentType type;
        bool resize, rotate;
    } cases[] = {
        {sdtImage, ts_TS, false, true},     {sdtImage, ts_CSc, false, false},   {sdtImage, ts_TL, false, false},
        {sdtImage, ts_Custom, false, true}, {sdtFillRect, ts_TL, true, true},   {sdtRoundTable, ts_TL, true, false},
        {sdtFillPoly, ts_TL, true, false},  {sdtTableText, ts_TL, true, false}, {sdtCustomImage, ts_TL, true, true},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TOV_SegmentObject> s(TOV_SegmentObject::CreateFromXML(
            nullptr, TXmlAttribs{{"drawtype", QString::number(c.draw)}, {"type", QString::number(c.type)}}));
        EXPECT_EQ(s->CanResize(), c.resize) << int(c.draw) << " " << int(c.type);
        EXPECT_EQ(s->CanCornerResize(), c.resize) << int(c.draw);
        EXPECT_EQ(s->CanRotate(), c.rotate) << int(c.draw) << " " << int(c.type);
    }

    // A round seat is found on the ellipse of its chair, at any angle.
    TOV_TEGroup design(nullptr, TXYWH{0, 0, 400, 400});
    TOV_SegmentObject* seat = seatTile(&design, ts_TSc, 100, 100);
    seat->SetAngle(45);
    int hit = -1;
    QTransform gt;
    // The chair: (10, 2) to (50, 42) in object coordinates, centre (130, 122).
    EXPECT_EQ(design.GetObjectAt(TPoint{130, 122}, QTransform(), gt, false, true, hit), seat);
    // Both points lie inside the 60 by 60 square of the unturned tile, but about 34 and 33 away
    // from the chair's centre, beyond its radius of 20. Testing the bare rectangle would wrongly
    // find the seat.
    EXPECT_EQ(seat->GetObjectAt(TPoint{102, 102}, QTransform(), gt, false, true, hit), nullptr);
    EXPECT_EQ(seat->GetObjectAt(TPoint{130, 155}, QTransform(), gt, false, true, hit), nullptr);

    // Resizing a shape rebuilds its outline.
    TOV_SegmentObject* rect = TOV_SegmentObject::CreateShape(&design, sdtFillRect, 10, 10, 100, 50, 0, 0xFF00FF00, 0);
    // The resize goes between preparing and applying the edit, and the outline is looked at only
    // after applying. It is in the object's own coordinates, so it starts at 0, 0 and is 100 + 20
    // = 120 wide.
    rect->PrepareEditTransform();
    rect->RightResize(20, 0);
    rect->ApplyEditTransform();
    EXPECT_EQ(rect->Path()->boundingRect(), QRectF(0, 0, 120, 50));
    TPointF objpt, offs;
    THitTestRegion rgn = htNone;
    // The rectangle now reaches from 10 to 130 across, and its middle height is 10 + 25 = 35. The
    // point is 2 inside the right edge, which counts as the right handle.
    EXPECT_TRUE(rect->HitTest(TPointF{128, 35}, objpt, offs, rgn));
    EXPECT_EQ(rgn, htRHandle);
}

// Outside the designer nothing renumbers seat segments: a seat segment in a
// room (read from a room file, taken from the library, copied) shows its
// number, never 0.
TEST(SegmentObjects, SeatSegmentsInARoomKeepTheirNumbers)
{
    DesignEnv env;
    // None of these segments carries a seat number, so the numbers expected below must be given
    // while reading.
    TRoomReadResult r = ReadRoomObjects(
        "<OV_OBJECTS><tb-segment type=\"TS\" drawtype=\"table\" style=\"rctable2\" left=\"0\" top=\"0\" width=\"60\" "
        "height=\"60\"/>"
        "<object-group left=\"100\" top=\"0\" width=\"200\" height=\"60\" table=\"1\" >"
        "<tb-segment type=\"TS\" drawtype=\"table\" style=\"rctable2\" left=\"0\" top=\"0\" width=\"60\" "
        "height=\"60\"/>"
        "<tb-segment type=\"TSc\" drawtype=\"table\" style=\"rctable2\" left=\"60\" top=\"0\" width=\"60\" "
        "height=\"60\"/>"
        "</object-group></OV_OBJECTS>");
    ASSERT_NE(r.root, nullptr) << r.error.toStdString();
    TOV_Object* room = r.root.get();
    ASSERT_EQ(room->ChildCount(), 2);
    auto* lone = dynamic_cast<TOV_SegmentObject*>(room->ChildAt(0));
    TOV_Object* group = room->ChildAt(1);
    ASSERT_NE(lone, nullptr);
    ASSERT_EQ(group->ChildCount(), 2);
    auto numbers = [](TOV_Object* g) {
        QList<int> l;
        for (TOV_Object* c : childrenOf(*g))
            l.append(static_cast<TOV_SegmentObject*>(c)->SeatIdx());
        return l;
    };
    // The lone seat and the group each count from 1; numbers do not run on through the room.
    EXPECT_EQ(lone->SeatIdx(), 1);
    EXPECT_EQ(numbers(group), (QList<int>{1, 2}));

    // Copies into another room (a drop from the library or another room).
    TOV_Group other(nullptr, TXYWH{0, 0, 800, 600});
    // No renumbering is called after copying, so the copies must have their numbers as soon as
    // they are made.
    auto* loneCopy = static_cast<TOV_SegmentObject*>(lone->CreateCopy(&other, false));
    TOV_Object* groupCopy = group->CreateCopy(&other, false);
    EXPECT_EQ(loneCopy->SeatIdx(), 1);
    EXPECT_EQ(numbers(groupCopy), (QList<int>{1, 2}));
    // A seat made for the room by code.
    TOV_SegmentObject* made = seatTile(&other, ts_LS, 300, 300);
    // The other room already holds a seat with number 1; a single seat is not numbered after those
    // present.
    EXPECT_EQ(made->SeatIdx(), 1);
}
