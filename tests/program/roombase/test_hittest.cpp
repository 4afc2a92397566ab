// Picking objects, hit regions of handles, resizing, the edit transform and
// the selection walks.

#include "roomtestenv.h"

#include "support/program/eventservices_fake.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

// The picture covers (100, 100) to (300, 200) in the room. Members are built in this order, so the
// environment exists before the room and outlives it, and the room exists when the picture takes
// it as parent.
struct PickFixture : ::testing::Test {
    RoomTestEnv env;
    TOV_Group room{nullptr, {0, 0, 600, 600}};
    TOV_Object* picture = new TOV_Object(ovGraphics, &room, {100, 100, 200, 100});

    // The hit code goes through the reference, so a caller can seed it and see whether the search
    // wrote to it.
    TOV_Object* pick(int x, int y, int& hit, bool bSelected = false, bool bGroups = false)
    {
        QTransform gt;
        return room.GetObjectAt(TPoint{x, y}, QTransform(), gt, bSelected, bGroups, hit);
    }
};

} // namespace

TEST_F(PickFixture, SelectedPictureReportsItsCornerRegions)
{
    picture->SetSelected(true);
    // (109, 190) lies 9 units from the left edge and 10 from the bottom and still counts as the
    // corner. At (400, 400) just the room is found, and the seed 77 shows that the hit code is
    // then left alone.
    const struct {
        int x, y;
        TOV_Object* expected;
        int hit;
    } cases[] = {
        {105, 105, picture, htLT}, {150, 150, picture, htNone}, {295, 105, picture, htRT},
        {299, 199, picture, htRB}, {109, 190, picture, htLB},   {400, 400, &room, 77},
    };
    for (const auto& c : cases) {
        int hit = 77;
        EXPECT_EQ(pick(c.x, c.y, hit), c.expected) << c.x << "," << c.y;
        EXPECT_EQ(hit, c.hit) << c.x << "," << c.y;
    }
    int hit = 77;
    EXPECT_EQ(pick(700, 700, hit), nullptr);
    EXPECT_EQ(hit, 77);
}

// The point lies in both the picture and the room. An unselected picture is passed over in favour
// of the selected room; with both selected the child wins.
TEST_F(PickFixture, OnlySelectedObjectsWhenAsked)
{
    int hit = 0;
    EXPECT_EQ(pick(150, 150, hit, true), nullptr); // neither picture nor room selected
    room.SetSelected(true);
    EXPECT_EQ(pick(150, 150, hit, true), &room);
    picture->SetSelected(true);
    EXPECT_EQ(pick(150, 150, hit, true), picture);
}

TEST_F(PickFixture, TablesWinOverPicturesAndSeatsOverTables)
{
    auto* table = new TestTable(&room, {120, 120, 60, 60}, 1);
    // Added after the table and covering it, so drawing order alone would pick this picture at
    // (130, 130).
    auto* overTable = new TOV_Object(ovGraphics, &room, {110, 110, 100, 100});
    int hit = 0;
    EXPECT_EQ(pick(130, 130, hit), table);
    (void)overTable;

    auto* seat = new TOV_Object(ovChair, table, {0, 0, 20, 20});
    EXPECT_EQ(pick(130, 130, hit), seat);
    EXPECT_EQ(pick(170, 170, hit), table);
}

TEST_F(PickFixture, ObjectGroupsAreWholeUnlessSearchedInto)
{
    auto* grp = new TOV_ObjectGroup(&room, {400, 400, 100, 100});
    auto* member = new TOV_Object(ovShape, grp, {10, 10, 20, 20});
    int hit = 0;
    EXPECT_EQ(pick(415, 415, hit), grp);
    EXPECT_EQ(pick(415, 415, hit, false, true), member);

    // A group turns about its middle by its integer angle.
    grp->SetAngle(90);
    // Member corner (10, 10) of the group goes to (490, 410) in the room.
    EXPECT_EQ(pick(485, 415, hit, false, true), member);
    // The member now covers x 470 to 490, so its old place holds just the group, which is then
    // returned itself.
    EXPECT_EQ(pick(415, 415, hit, false, true), grp);
}

TEST_F(PickFixture, InfoLabelsAreFoundFirst)
{
    // AddObjectLabel gives a null pointer while no factory is installed, so the factory must come
    // first.
    TFakeLabelFactory labels;
    auto* table = new TestTable(&room, {120, 120, 60, 60}, 1);
    TInfoLabelBase* l = table->AddObjectLabel();
    l->SetDrawRect(TRectF{500, 20, 40, 10});
    int hit = 0;
    EXPECT_EQ(pick(510, 25, hit), l);
    EXPECT_EQ(pick(130, 130, hit), table);
}

TEST_F(PickFixture, ViewTransformMapsTheRoomToTheDevice)
{
    picture->SetSelected(true);
    QTransform zoom;
    // The picture's corner is now at device (200, 200). The first point is 9 pixels from it and
    // hits the square; the second is 15 pixels away and misses, though that is just 7.5 room
    // units.
    zoom.scale(2, 2);
    QTransform gt;
    int hit = 0;
    // Corner squares are measured in device pixels.
    EXPECT_EQ(room.GetObjectAt(TPoint{209, 209}, zoom, gt, false, false, hit), picture);
    EXPECT_EQ(hit, htLT);
    EXPECT_EQ(room.GetObjectAt(TPoint{215, 215}, zoom, gt, false, false, hit), picture);
    EXPECT_EQ(hit, htNone);
}

TEST(HitTest, CornersThenBody)
{
    RoomTestEnv env;
    TOV_Group room(nullptr, {0, 0, 600, 600});
    auto* o = new TOV_Object(ovShape, &room, {100, 100, 200, 100});
    TPointF objpt, offs{0, 0};
    THitTestRegion rgn = htNone;
    // The point is 3 units outside the rectangle on both axes and still hits the corner. offs is
    // the point minus the corner: 303 - 300 and 97 - 100.
    ASSERT_TRUE(o->HitTest(TPointF{303, 97}, objpt, offs, rgn));
    EXPECT_EQ(rgn, htObjPoint);
    EXPECT_EQ(objpt, (TPointF{300, 100}));
    EXPECT_EQ(offs, (TPointF{3, -3}));

    offs = {0, 0};
    ASSERT_TRUE(o->HitTest(TPointF{150, 150}, objpt, offs, rgn));
    EXPECT_EQ(rgn, htObjArea);
    EXPECT_EQ(objpt, (TPointF{150, 150}));
    EXPECT_EQ(offs, (TPointF{0, 0}));

    // Seeds that differ from the last results, to show that a miss writes neither output.
    rgn = htSelArea;
    objpt = {1, 1};
    EXPECT_FALSE(o->HitTest(TPointF{400, 400}, objpt, offs, rgn));
    EXPECT_EQ(rgn, htSelArea);
    EXPECT_EQ(objpt, (TPointF{1, 1}));

    // Turned by 90 degrees the top-left corner is at (250, 50).
    o->SetAngle(90);
    // The centre is (200, 150); the corner's offset (-100, -50) turns into (50, -100).
    ASSERT_TRUE(o->HitTest(TPointF{251, 52}, objpt, offs, rgn));
    EXPECT_EQ(rgn, htObjPoint);
    EXPECT_NEAR(objpt.X, 250, 1e-3);
    EXPECT_NEAR(objpt.Y, 50, 1e-3);
}

TEST(HitTest, RotateHitRegionSteps)
{
    // Handles move on in steps of 45 degrees, clockwise from LT to T to RT. The step count is
    // rounded: 22 degrees gives none, 23 gives one. Rotation handles keep to their own ring, a
    // negative angle changes nothing here, and htObjArea and htP1Handle do not turn.
    const struct {
        THitTestRegion code;
        double angle;
        THitTestRegion expected;
    } cases[] = {
        {htLTHandle, 90, htRTHandle},       {htLTHandle, 22, htLTHandle},      {htLTHandle, 23, htTHandle},
        {htObjArea, 180, htObjArea},        {htLHandle, 45, htLTHandle},       {htRBHandle, 180, htLTHandle},
        {htLTRotHandle, 90, htRTRotHandle}, {htBRotHandle, 45, htLBRotHandle}, {htLTHandle, 360, htLTHandle},
        {htLTHandle, -90, htLTHandle},      {htP1Handle, 90, htP1Handle},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RotateHitRegion(c.code, c.angle), c.expected) << int(c.code) << " " << c.angle;
}

namespace {

struct ResizeCase {
    const char* name;
    bool (TOV_Object::*op)(int, int);
    int dx, dy;
    bool aspect, symmetric;
    TXYWH rect;
    // Measured from the new top-left corner, so that the pivot stays at the old middle (50, 25): a
    // left edge moved to 10 gives x = 50 - 10 = 40.
    TPointF centre;
};

} // namespace

TEST(Resize, EveryOperationRestartsFromTheEditRectangle)
{
    // Edge operations ignore the other axis, hence the 99s. Symmetric moves the opposite edge too,
    // so 10 from the left leaves 100 - 20 = 80. Aspect keeps the ratio of 2: width 90 gives height
    // 45, and the top drops to 5 to hold the bottom at 50.
    const ResizeCase cases[] = {
        {"left", &TOV_Object::LeftResize, 10, 99, false, false, {10, 0, 90, 50}, {40, 25}},
        {"left sym", &TOV_Object::LeftResize, 10, 0, false, true, {10, 0, 80, 50}, {40, 25}},
        {"left aspect", &TOV_Object::LeftResize, 10, 0, true, false, {10, 5, 90, 45}, {40, 20}},
        {"top", &TOV_Object::TopResize, 99, 10, false, false, {0, 10, 100, 40}, {50, 15}},
        {"top aspect sym", &TOV_Object::TopResize, 0, 5, true, true, {10, 5, 80, 40}, {40, 20}},
        {"right", &TOV_Object::RightResize, 20, 99, false, false, {0, 0, 120, 50}, {50, 25}},
        {"right aspect sym", &TOV_Object::RightResize, 20, 0, true, true, {-20, -10, 140, 70}, {70, 35}},
        {"bottom", &TOV_Object::BottomResize, 99, 20, false, false, {0, 0, 100, 70}, {50, 25}},
        {"bottom sym", &TOV_Object::BottomResize, 0, 20, false, true, {0, -20, 100, 90}, {50, 45}},
        {"bottom-right aspect", &TOV_Object::BottomRightResize, 40, 10, true, false, {0, 0, 120, 60}, {50, 25}},
        {"bottom-right sym", &TOV_Object::BottomRightResize, 10, 5, false, true, {-10, -5, 120, 60}, {60, 30}},
        {"bottom-left", &TOV_Object::BottomLeftResize, 10, 5, false, false, {10, 0, 90, 55}, {40, 25}},
        {"top-left", &TOV_Object::TopLeftResize, 10, 5, false, false, {10, 5, 90, 45}, {40, 20}},
        {"top-left aspect", &TOV_Object::TopLeftResize, 10, 0, true, false, {10, 5, 90, 45}, {40, 20}},
        {"top-right", &TOV_Object::TopRightResize, 10, 5, false, false, {0, 5, 110, 45}, {50, 20}},
        {"top-right sym", &TOV_Object::TopRightResize, 10, 5, false, true, {-10, 5, 120, 40}, {60, 20}},
    };
    for (const auto& c : cases) {
        TOV_Object o(ovShape, nullptr, {0, 0, 100, 50});
        TTransformFlags flags;
        flags.set(tfSizeAspect, c.aspect);
        flags.set(tfSizeSymmetric, c.symmetric);
        o.SetTransformFlags(flags);
        // Records the current rectangle as the base for the steps, so it must run before them.
        o.PrepareEditTransform();
        // An earlier step must not count: every step restarts.
        (o.*c.op)(33, 17);
        // For "left", drags of 33 and then 10 must give 10, not 43.
        EXPECT_FALSE((o.*c.op)(c.dx, c.dy)) << c.name;
        EXPECT_EQ(o.ERect(), c.rect) << c.name;
        EXPECT_EQ(o.RotCenter(), c.centre) << c.name;
        EXPECT_EQ(o.EditRect(), (TXYWH{0, 0, 100, 50})) << c.name;
    }
}

// Wp and Hp are the old size plus the drag, 100 + 40 and 50 + 10. hv is the height that fits Wp,
// 140 / 2, and wv the width that fits Hp, 60 * 2.
TEST(Resize, AspectCornerFollowsTheSmallerProposal)
{
    // r = 2: Wp 140, Hp 60, hv 70, wv 120; |60| < |70| so the width follows.
    TOV_Object o(ovShape, nullptr, {0, 0, 100, 50});
    o.SetTransformFlags(TTransformFlags{tfSizeAspect});
    o.PrepareEditTransform();
    o.BottomRightResize(40, 10);
    EXPECT_EQ(o.ERect(), (TXYWH{0, 0, 120, 60}));
    // Wp 110, Hp 100: hv 55 is the smaller, the height follows the width.
    o.BottomRightResize(10, 50);
    EXPECT_EQ(o.ERect(), (TXYWH{0, 0, 110, 55}));
    // Dragged past the opposite corner: Wp -200, Hp -50, hv -100, wv -100;
    // the width follows with the sign of both.
    o.BottomRightResize(-300, -100);
    EXPECT_EQ(o.ERect(), (TXYWH{0, 0, -100, -50}));
}

TEST(Resize, ApplyEditTransformKeepsATurnedObjectInPlace)
{
    TOV_Object o(ovShape, nullptr, {0, 0, 100, 50});
    o.SetAngle(90);
    QTransform before;
    o.GetTransform(before);
    o.PrepareEditTransform();
    o.BottomResize(0, 20);
    // During the edit the object turns about the old centre: its top-left
    // corner stays at (75, -25).
    QTransform during;
    o.GetTransform(during);
    o.ApplyEditTransform();
    // Turned about the old centre, the new middle (50, 35) lands at (40, 25). To turn about its
    // own middle and stay in place, the rectangle must be centred there: left 40 - 50 and top 25 -
    // 35, both -10.
    EXPECT_EQ(o.ERect(), (TXYWH{-10, -10, 100, 70}));
    EXPECT_EQ(o.RotCenter(), (TPointF{50, 35}));
    QTransform after;
    o.GetTransform(after);
    const QPointF tl = after.map(QPointF(0, 0));
    EXPECT_NEAR(tl.x(), 75, 1e-6);
    EXPECT_NEAR(tl.y(), -25, 1e-6);
    EXPECT_NEAR(before.map(QPointF(0, 0)).x(), 75, 1e-6);
}

TEST(Resize, ApplyEditTransformNormalisesAFlippedRectangle)
{
    TOV_Object o(ovShape, nullptr, {50, 50, 100, 50});
    o.PrepareEditTransform();
    // 100 - 150 gives a width of -50, which the step keeps until ApplyEditTransform.
    o.RightResize(-150, 0);
    EXPECT_EQ(o.ERect(), (TXYWH{50, 50, -50, 50}));
    o.ApplyEditTransform();
    EXPECT_EQ(o.ERect(), (TXYWH{0, 50, 50, 50}));
    EXPECT_EQ(o.RotCenter(), (TPointF{25, 25}));
}

TEST(Resize, OverflowRaisesAndTheNextStepRestarts)
{
    TOV_Object o(ovShape, nullptr, {0, 0, 100, 50});
    o.PrepareEditTransform();
    // 100 plus the largest int does not fit; the step must raise, not wrap to a negative width.
    EXPECT_THROW(o.RightResize(std::numeric_limits<int>::max(), 0), EIntOverflow);
    o.RightResize(10, 0);
    EXPECT_EQ(o.ERect(), (TXYWH{0, 0, 110, 50}));
}

TEST(Selection, WalksOverTheTreeAndItsLabels)
{
    RoomTestEnv env;
    TFakeLabelFactory labels;
    TOV_Group room(nullptr, {0, 0, 1000, 1000});
    auto* table = new TestTable(&room, {10, 10, 100, 100}, 1);
    auto* seat = new TOV_Object(ovChair, table, {0, 0, 10, 10});
    auto* shape = new TOV_Object(ovShape, &room, {500, 500, 10, 10});
    TInfoLabelBase* label = table->AddObjectLabel();

    room.SelectObject(seat);
    room.SelectObject(shape);
    room.SelectObject(label);
    EXPECT_TRUE(seat->Selected());
    EXPECT_TRUE(label->Selected());

    // The type set filters the result, and the table's label comes before the table's seat.
    EXPECT_EQ(room.GetSelection(TObjectTypes{ovChair, ovShape, ovLabel}), (QList<TOV_Object*>{label, seat, shape}));
    EXPECT_EQ(room.GetSelection(TObjectTypes{ovShape}), (QList<TOV_Object*>{shape}));

    EXPECT_TRUE(room.DeselectObject(seat));
    EXPECT_FALSE(seat->Selected());
    TOV_Object stranger(ovShape, nullptr, {});
    EXPECT_FALSE(room.DeselectObject(&stranger));

    room.ClearSelection();
    EXPECT_FALSE(shape->Selected());
    EXPECT_FALSE(label->Selected());

    EXPECT_EQ(room.GetTreeObjects(AllObjectTypes), (QList<TOV_Object*>{&room, label, table, seat, shape}));
    // The child comes before its parent here, unlike in GetTreeObjects, and the call lists the
    // objects without selecting them.
    EXPECT_EQ(room.SelectObjects(TObjectTypes::FromBits(4 | 8)), (QList<TOV_Object*>{seat, table}));
    EXPECT_FALSE(seat->Selected());
}

TEST(Selection, InRectLooksAtDirectChildrenOnly)
{
    RoomTestEnv env;
    TOV_Group room(nullptr, {0, 0, 1000, 1000});
    auto* inside = new TOV_Object(ovShape, &room, {10, 10, 90, 90});
    new TOV_Object(ovShape, &room, {50, 50, 100, 100}); // sticks out
    auto* grp = new TOV_ObjectGroup(&room, {300, 300, 400, 400});
    new TOV_Object(ovShape, grp, {0, 0, 10, 10}); // grandchild inside the rectangle
    QList<TOV_Object*> list;
    room.SelectObjectsInRect(TXYWH{10, 10, 90, 90}, list); // edges count
    EXPECT_EQ(list, QList<TOV_Object*>{inside});
    list.clear();
    // The grandchild's own rectangle (0, 0, 10, 10) would fit if it were wrongly read as room
    // coordinates. The first child ends at 100, past the edge.
    room.SelectObjectsInRect(TXYWH{0, 0, 50, 50}, list);
    EXPECT_TRUE(list.isEmpty());
}

TEST(SelectionMarks, FrameAndHandlesAreDrawnWhereTheySay)
{
    TOV_Object o(ovShape, nullptr, {0, 0, 40, 20});
    QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    // Shifts the origin so that marks outside the object's bounds still land on the image: pixel =
    // coordinate + 30.
    p.translate(30, 30);
    o.DrawSelectionFrame(p);
    o.DrawSelectionHandles(p, dsScreenRender);
    p.end();
    // Corner square outline at (-3..3) around (0, 0): its edge at x = 27.
    EXPECT_LT(qRed(img.pixel(27, 30)), 128);
    // A handle square 8 units outside the bounds: centre (30 - 8, 30 - 8).
    EXPECT_EQ(img.pixel(22, 22), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(30 + 48, 30 + 28), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(50, 40), qRgb(255, 255, 255));
}
