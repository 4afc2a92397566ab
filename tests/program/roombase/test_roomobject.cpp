// The room object base: angles, tree order, geometry, distances, copies,
// fields and destruction.

#include "roomtestenv.h"

#include "foundation/dataset.h"
#include "rooms/roomnotifier.h"
#include "support/program/eventservices_fake.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Makes an object without a parent, so the returned pointer is its owner and frees it.
std::unique_ptr<TOV_Object> Plain(const TXYWH& r = {0, 0, 100, 50}, TObjectType t = ovShape)
{
    return std::make_unique<TOV_Object>(t, nullptr, r);
}

} // namespace

TEST(RoomObject, AnglesAreNormalisedBySetAngleButNotByRotateRelative)
{
    auto o = Plain();
    const struct {
        int in;
        float stored;
    } cases[] = {{-30, 330}, {725, 5}, {360, 0}, {-360, 0}, {0, 0}, {359, 359}, {-1, 359}};
    for (const auto& c : cases) {
        o->SetAngle(c.in);
        EXPECT_EQ(o->RotationAngle(), c.stored) << c.in;
    }
    o->SetAngle(0);
    // Adds to the stored angle without bringing it back below 360.
    o->RotateRelative(400);
    EXPECT_EQ(o->RotationAngle(), 400);
}

TEST(RoomObject, AngleRoundsHalfToEven)
{
    auto o = Plain();
    // Ties go to the even neighbour: 44.5 gives 44 but 45.5 gives 46. The result is not wrapped,
    // so 359.5 gives 360 and not 0. An angle too large for an int raises, as 4e9 does below.
    const struct {
        float rot;
        int angle;
    } cases[] = {{44.5f, 44}, {45.5f, 46}, {44.6f, 45}, {-0.5f, 0}, {359.5f, 360}};
    for (const auto& c : cases) {
        o->SetRotationAngle(c.rot);
        EXPECT_EQ(o->angle(), c.angle) << c.rot;
        EXPECT_EQ(o->RotAngle(), c.angle) << c.rot;
    }
    o->SetRotationAngle(4e9f);
    EXPECT_THROW(o->angle(), EIntOverflow);
}

TEST(RoomObject, ChildrenKeepDrawingOrderAndParents)
{
    RoomTestEnv env;
    TOV_Group room(nullptr, {0, 0, 600, 600});
    auto* a = new TOV_Object(ovShape, &room, {0, 0, 10, 10});
    auto* b = new TOV_Object(ovShape, &room, {0, 0, 10, 10});
    auto* c = new TOV_Object(ovShape, &room, {0, 0, 10, 10});
    ASSERT_EQ(room.ChildCount(), 3);
    EXPECT_EQ(a->EParent(), &room);
    EXPECT_EQ(room.GetFirstChild(), a);
    EXPECT_EQ(room.GetLastChild(), c);
    EXPECT_EQ(room.GetNextChild(a), b);
    EXPECT_EQ(room.GetNextChild(c), nullptr);
    EXPECT_EQ(room.GetPreviousChild(a), nullptr);
    EXPECT_EQ(room.GetPreviousChild(c), b);

    // An object that is no child: next gives the first child, previous nil.
    TOV_Object stranger(ovShape, nullptr, {});
    EXPECT_EQ(room.GetNextChild(&stranger), a);
    EXPECT_EQ(room.GetPreviousChild(&stranger), nullptr);

    // BringToFront exchanges places with the last child.
    a->BringToFront();
    EXPECT_EQ(room.ChildAt(0), c);
    EXPECT_EQ(room.ChildAt(1), b);
    EXPECT_EQ(room.ChildAt(2), a);
    a->SendToBack(); // exchanges with c again
    EXPECT_EQ(room.ChildAt(0), a);
    EXPECT_EQ(room.ChildAt(2), c);
    a->BringOneFront();
    EXPECT_EQ(room.ChildAt(0), b);
    EXPECT_EQ(room.ChildAt(1), a);
    a->SendOneBack();
    EXPECT_EQ(room.ChildAt(0), a);
    a->SendOneBack(); // already first
    EXPECT_EQ(room.ChildAt(0), a);
    stranger.BringToFront(); // no parent: nothing

    auto* d = new TOV_Object(ovShape, nullptr, {});
    room.InsertChild(1, d);
    EXPECT_EQ(room.ChildAt(1), d);
    EXPECT_EQ(d->EParent(), &room);
    auto* e = new TOV_Object(ovShape, nullptr, {});
    room.InsertChild(99, e); // past the end: appended
    EXPECT_EQ(room.GetLastChild(), e);

    // Removing detaches the child but does not free it; the caller owns it again and deletes it
    // below.
    room.RemoveChild(d);
    EXPECT_EQ(d->EParent(), nullptr);
    EXPECT_EQ(room.IndexOfChild(d), -1);
    delete d;
    room.RemoveChild(&stranger); // not a child: no change
    EXPECT_EQ(room.ChildCount(), 4);

    EXPECT_EQ(e->GetTopGroup(), &room);
    EXPECT_EQ(e->GetParentGroup(), &room);
    EXPECT_EQ(stranger.GetParentGroup(), nullptr);
}

TEST(RoomObject, ParentListRunsFromTheRootDown)
{
    RoomTestEnv env;
    TOV_Group room(nullptr, {});
    auto* grp = new TOV_ObjectGroup(&room, {});
    auto* leaf = new TOV_Object(ovShape, grp, {});
    QList<TOV_Object*> list;
    leaf->GetParentList(list);
    EXPECT_EQ(list, (QList<TOV_Object*>{&room, grp}));
}

TEST(RoomObject, FindOutermostTableCrossesTableGroups)
{
    RoomTestEnv env;
    TOV_Group room(nullptr, {});
    auto* grp = new TOV_ObjectGroup(&room, {});
    // The flag makes the group count as one table, so the walk up from the seat passes t1 and ends
    // at the group. With the flag cleared it ends at t1.
    grp->SetETableGroup(true);
    auto* t1 = new TestTable(grp, {0, 0, 10, 10}, 2);
    new TestTable(grp, {20, 0, 10, 10}, 2);
    auto* seat = new TOV_Object(ovChair, t1, {});
    EXPECT_EQ(TOV_Object::FindOutermostTable(seat), grp);
    grp->SetETableGroup(false);
    EXPECT_EQ(TOV_Object::FindOutermostTable(seat), t1);
    EXPECT_EQ(TOV_Object::FindOutermostTable(&room), &room);
    EXPECT_EQ(TOV_Object::FindOutermostTable(nullptr), nullptr);
}

TEST(RoomObject, TopLeftTransformAndWorldRect)
{
    RoomTestEnv env;
    TOV_Group room(nullptr, {0, 0, 0, 0});
    auto* t = new TOV_Object(ovTable, &room, {100, 50, 100, 50});
    auto* s = new TOV_Object(ovChair, t, {10, 20, 30, 10});
    EXPECT_EQ(s->GetTopLeft(), (TPoint{110, 70}));

    t->SetAngle(90); // about (50, 25) of its own rectangle
    // The seat's centre (25, 25) in table coordinates turns about (50, 25).
    const TPointF c = s->GetCenterPt();
    // The seat's centre is 25 left of the table's centre, offset (-25, 0). A turn of 90 degrees
    // makes that (0, -25), so it lies 25 above the table's centre (150, 75) in the room.
    EXPECT_NEAR(c.X, 150, 1e-4);
    EXPECT_NEAR(c.Y, 50, 1e-4);

    TXYWH wr;
    t->GetObjectWorldRect(wr);
    // The turn swaps width and height about the centre (150, 75): left 150 - 25 and top 75 - 50.
    EXPECT_EQ(wr, (TXYWH{125, 25, 50, 100}));

    TXYWH rr;
    t->GetRotatedBounds(rr);
    EXPECT_EQ(rr, (TXYWH{125, 25, 50, 100}));
    t->SetAngle(0);
    t->GetRotatedBounds(rr);
    EXPECT_EQ(rr, (TXYWH{100, 50, 100, 50}));

    // Object rectangle: room coordinates, rotation ignored, made non-negative.
    s->SetERect({10, 20, -30, -10});
    TXYWH orc;
    s->GetObjectRect(orc);
    // The start is (110, 70) in the room; the negative size reaches back to 110 - 30 = 80 and 70 -
    // 10 = 60.
    EXPECT_EQ(orc, (TXYWH{80, 60, 30, 10}));

    // Stores the room position of the centres in EWorldPoint, the value that CalcDistance works
    // from.
    room.CalcCenterPoints();
    EXPECT_NEAR(t->EWorldPoint().X, 150, 1e-4);
    EXPECT_NEAR(t->EWorldPoint().Y, 75, 1e-4);
}

TEST(RoomObject, CalcDistanceInSeatWidths)
{
    RoomTestEnv env;
    TOV_Group room(nullptr, {});
    auto* table = new TOV_Object(ovTable, &room, {0, 0, 200, 100});
    auto* other = new TOV_Object(ovTable, &room, {600, 0, 200, 100});
    auto* s1 = new TOV_Object(ovChair, table, {});
    auto* s2 = new TOV_Object(ovChair, table, {});
    auto* s3 = new TOV_Object(ovChair, other, {});
    s1->SetEWorldPoint({0, 0});
    s2->SetEWorldPoint({60, 0});
    EXPECT_FLOAT_EQ(s1->CalcDistance(s2), 1.0f);

    // Different parents: the parents' distance (already in seat widths)
    // times 1000 plus the own distance, all divided by 60.
    table->SetEWorldPoint({0, 0});
    other->SetEWorldPoint({600, 0});
    s3->SetEWorldPoint({60, 0});
    // The tables are 600 / 60 = 10 seat widths apart, so the result is 10060 / 60, about 167.7.
    // The factor makes seats at different tables count as far apart even when they stand close, as
    // these two do.
    EXPECT_FLOAT_EQ(s1->CalcDistance(s3), (10.0f * 1000 + 60) / 60);

    TOV_Object loose(ovChair, nullptr, {});
    // Without a common parent to measure through, a fixed large distance is used.
    EXPECT_FLOAT_EQ(s1->CalcDistance(&loose), 100000.0f / 60);
}

TEST(RoomObject, FitSizeShrinksTheRoomToItsRotatedContent)
{
    RoomTestEnv env;
    TOV_Group room(nullptr, {0, 0, 900, 900});
    new TOV_Object(ovShape, &room, {10, 10, 50, 50});
    new TOV_Object(ovShape, &room, {200, 0, 20, 20});
    room.FitSize();
    // The size is the furthest right and bottom edge of the children: 200 + 20 = 220 and 10 + 50 =
    // 60. The top-left corner stays.
    EXPECT_EQ(room.ERect(), (TXYWH{0, 0, 220, 60}));

    TOV_Group empty(nullptr, {0, 0, 300, 300});
    empty.FitSize();
    EXPECT_EQ(empty.ERect(), (TXYWH{0, 0, 0, 0}));

    // A turned child counts with its rotated bounds.
    TOV_Group turned(nullptr, {});
    auto* o = new TOV_Object(ovShape, &turned, {100, 100, 100, 20});
    o->SetAngle(90);
    turned.FitSize();
    EXPECT_EQ(turned.ERect(), (TXYWH{0, 0, 160, 160})); // turned to (140, 60, 20, 100)
}

TEST(RoomObject, GetBoundsOfChildrenOrOfItself)
{
    auto o = Plain({5, 6, 10, 20});
    TXYWH b;
    o->GetBounds(b);
    EXPECT_EQ(b, (TXYWH{5, 6, 10, 20}));
    new TOV_Object(ovShape, o.get(), {-10, 0, 5, 5});
    new TOV_Object(ovShape, o.get(), {30, 40, 10, 10});
    o->GetBounds(b);
    // With children the object's own rectangle no longer counts. The result spans them in the
    // object's coordinates: x from -10 to 40 and y from 0 to 50.
    EXPECT_EQ(b, (TXYWH{-10, 0, 50, 50}));
}

TEST(RoomObject, MovesClampAtZeroOnlyWhenRelative)
{
    auto o = Plain({10, 10, 5, 5});
    // 10 - 20 would be -10 and is held at 0, while y moves freely to 15.
    o->MoveRelative(-20, 5);
    EXPECT_EQ(o->ERect(), (TXYWH{0, 15, 5, 5}));
    o->MoveAbsolute(-20, -30);
    EXPECT_EQ(o->ERect(), (TXYWH{-20, -30, 5, 5}));
    o->MoveAbsolute(std::numeric_limits<int>::max(), 0);
    // The sum is checked, so going one past the largest int raises instead of wrapping round.
    EXPECT_THROW(o->MoveRelative(1, 0), EIntOverflow);
}

TEST(RoomObject, IsClippedIgnoresObjectsAtOddAngles)
{
    TXYWH clip{0, 0, 100, 100};
    auto o = Plain({500, 500, 10, 10});
    EXPECT_FALSE(o->IsClipped(nullptr));
    EXPECT_TRUE(o->IsClipped(&clip));
    o->SetAngle(45);
    // The object is still far outside the rectangle. At 45 degrees the test gives up and answers
    // "not clipped", so such an object is not skipped.
    EXPECT_FALSE(o->IsClipped(&clip));
    o->SetAngle(90);
    EXPECT_TRUE(o->IsClipped(&clip));
    o->MoveAbsolute(50, 50);
    EXPECT_FALSE(o->IsClipped(&clip));
}

TEST(RoomObject, FieldValuesAndTableSortId)
{
    RoomTestEnv env;
    TOV_Group room(nullptr, {});
    auto* t = new TestTable(&room, {0, 0, 10, 10}, 2, QStringLiteral("Head"));
    t->SetEDescription(QStringLiteral("by the window"));
    // Field names match in any case. Built-in fields come from the object itself, others from its
    // metadata, and an unknown one gives an empty string.
    EXPECT_EQ(t->GetFieldValue(QStringLiteral("tableid")), QStringLiteral("Head"));
    EXPECT_EQ(t->GetFieldValue(QStringLiteral("Description")), QStringLiteral("by the window"));
    EXPECT_EQ(t->GetFieldValue(QStringLiteral("MENU")), QString());
    EXPECT_EQ(t->ETableSortID(), QStringLiteral("Head"));

    t->EnsureMetaData()->SetField(QStringLiteral("MENU"), QStringLiteral("fish"));
    EXPECT_EQ(t->GetFieldValue(QStringLiteral("menu")), QStringLiteral("fish"));
    EXPECT_EQ(t->ETableSortID(), QStringLiteral("Head")); // no TABLESORTNAME yet
    t->EMetaData()->SetField(QStringLiteral("TABLESORTNAME"), QStringLiteral("A01"));
    EXPECT_EQ(t->ETableSortID(), QStringLiteral("A01"));
    EXPECT_EQ(t->EvalInfoField(QStringLiteral("x")), QStringLiteral("none"));
    EXPECT_EQ(Plain()->ETableID(), QString());
}

TEST(RoomObject, HintIsAKeyUnlessTheObjectIsAUserObject)
{
    RoomTestEnv env;
    auto o = Plain();
    EXPECT_EQ(o->EHint(), QString());
    // The text is stored as given, with a backslash and an n. The change to a line break happens
    // on reading, so setting the user flag later changes what the same text returns.
    o->SetEHint(QStringLiteral("first\\nsecond"));
    EXPECT_EQ(o->EHint(), QStringLiteral("first\nsecond")); // key missing: the key, \n as a line break
    o->SetUserObject(true);
    EXPECT_EQ(o->EHint(), QStringLiteral("first\\nsecond"));
}

TEST(RoomObject, NthSeatWalksTheChildrenBySeatCount)
{
    class SeatHolder : public TOV_Object {
    public:
        using TOV_Object::TOV_Object;
        int ReadSeatCount() override { return 3; }
        TOV_Seat* GetNthSeat(int n) override
        {
            // A made-up address that carries the holder and the seat number it was asked for. It
            // is compared as a number and must not be dereferenced.
            return reinterpret_cast<TOV_Seat*>(static_cast<quintptr>(0x1000 * (index + 1) + n));
        }
        int index = 0;
    };
    auto root = Plain();
    auto* a = new SeatHolder(ovTable, root.get(), {});
    auto* b = new SeatHolder(ovTable, root.get(), {});
    a->index = 0;
    b->index = 1;
    EXPECT_EQ(root->SeatCount(), 6);
    EXPECT_EQ(reinterpret_cast<quintptr>(root->GetNthSeat(2)), 0x1002u);
    // The first holder has seats 0 to 2, so 3 is passed on to the second one as 3 - 3 = 0.
    EXPECT_EQ(reinterpret_cast<quintptr>(root->GetNthSeat(3)), 0x2000u);
    EXPECT_EQ(root->GetNthSeat(6), nullptr);
    EXPECT_EQ(Plain()->GetNthSeat(0), nullptr);
}

TEST(RoomObject, CopiesTakeTextsRotationAndChildrenButNotHintMetadataOrState)
{
    TFakeLabelFactory labels;
    auto src = Plain({1, 2, 30, 40}, ovGraphics);
    src->SetELabel(QStringLiteral("L"));
    src->SetEName(QStringLiteral("N"));
    src->SetEDescription(QStringLiteral("D"));
    src->SetECategory(QStringLiteral("C"));
    src->SetEHint(QStringLiteral("H"));
    src->SetUserObject(true);
    src->SetAngle(30);
    src->SetSelected(true);
    src->EnsureMetaData()->SetField(QStringLiteral("X"), QStringLiteral("1"));
    new TOV_Object(ovShape, src.get(), {5, 5, 1, 1});
    src->AddObjectLabel();

    // The copy is made without a parent, so the caller owns it, and the smart pointer frees it
    // with its children.
    std::unique_ptr<TOV_Object> copy(src->CreateCopy(nullptr, false));
    EXPECT_EQ(copy->EObjType(), ovGraphics);
    EXPECT_EQ(copy->ERect(), src->ERect());
    EXPECT_EQ(copy->ELabel(), QStringLiteral("L"));
    EXPECT_EQ(copy->EName(), QStringLiteral("N"));
    EXPECT_EQ(copy->EDescription(), QStringLiteral("D"));
    EXPECT_EQ(copy->ECategory(), QStringLiteral("C"));
    EXPECT_TRUE(copy->IsUserObject());
    EXPECT_EQ(copy->RotationAngle(), 30);
    EXPECT_EQ(copy->RawHint(), QString());
    EXPECT_EQ(copy->EMetaData(), nullptr);
    EXPECT_FALSE(copy->Selected());
    ASSERT_EQ(copy->ChildCount(), 1);
    EXPECT_EQ(copy->ChildAt(0)->ERect(), (TXYWH{5, 5, 1, 1}));
    // The copied child must hang on the copy; a link back to the source would tie the two trees
    // together.
    EXPECT_EQ(copy->ChildAt(0)->EParent(), copy.get());
    ASSERT_EQ(copy->LabelCount(), 1);
    EXPECT_EQ(copy->LabelAt(0)->ELinkedObject(), copy.get());

    // The table editor's copy takes the children but leaves out the labels.
    std::unique_ptr<TOV_Object> te(src->CreateTableEditorCopy(nullptr));
    EXPECT_EQ(te->ChildCount(), 1);
    EXPECT_EQ(te->LabelCount(), 0);
}

TEST(RoomObject, AddObjectLabelSitsAtTheTopRightCorner)
{
    auto o = Plain({0, 0, 100, 50});
    EXPECT_EQ(o->AddObjectLabel(), nullptr); // no label factory installed
    // Installed simply by being constructed, which is why the call before it got a null pointer
    // and this one gets a label.
    TFakeLabelFactory factory;
    auto* l = dynamic_cast<TFakeInfoLabel*>(o->AddObjectLabel());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->text, QStringLiteral("Info-Label"));
    EXPECT_EQ(l->fontName, QStringLiteral("Tahoma"));
    EXPECT_EQ(l->fontSize, 10);
    EXPECT_EQ(l->fontColor, qRgba(255, 0, 0, 255));
    EXPECT_EQ(l->alignment, taLeftJustify);
    // Offset from the object's centre: (100 - 50, 0 - 25).
    EXPECT_EQ(l->ERect(), (TXYWH{50, -25, 0, 0}));
    EXPECT_EQ(o->LabelCount(), 1);

    // Takes the label off the list and clears its link, but does not free it.
    o->RemoveLabel(l);
    EXPECT_EQ(o->LabelCount(), 0);
    EXPECT_EQ(l->ELinkedObject(), nullptr);
    delete l;
}

TEST(RoomObject, ResetInfoLabelsReachesEveryLabelOfTheSubtree)
{
    TFakeLabelFactory factory;
    auto root = Plain();
    auto* child = new TOV_Object(ovTable, root.get(), {});
    auto* l1 = dynamic_cast<TFakeInfoLabel*>(root->AddObjectLabel());
    auto* l2 = dynamic_cast<TFakeInfoLabel*>(child->AddObjectLabel());
    root->ResetInfoLabels();
    EXPECT_EQ(l1->resetCount, 1);
    EXPECT_EQ(l2->resetCount, 1);
}

TEST(RoomObject, DestroyingFreesChildrenLabelsAndMetadataOnce)
{
    RoomTestEnv env;
    TFakeLabelFactory factory;
    // The counter is shared by all labels of the program, so the test compares with its value at
    // the start.
    const int labelsBefore = TFakeInfoLabel::liveCount;
    TOV_Group room(nullptr, {});
    auto* o = new CountedObject(&room, {0, 0, 10, 10});
    new CountedObject(o, {});
    auto* grandchild = new CountedObject(o->ChildAt(0), {});
    (void)grandchild;
    o->AddObjectLabel();
    o->AddObjectLabel();
    o->EnsureMetaData()->SetField(QStringLiteral("A"), QStringLiteral("b"));
    EXPECT_EQ(CountedObject::live, 3);
    EXPECT_EQ(TFakeInfoLabel::liveCount, labelsBefore + 2);
    // Counts the notifier's signals during the deletion. Destroying a subtree must take it out of
    // the room without announcing a tree change.
    int treeChanges = 0;
    QObject::connect(room.Notifier(), &TRoomNotifier::treeChanged, room.Notifier(), [&] { ++treeChanges; });
    delete o;
    // Exactly 0 means that the three objects were each freed once; a second destructor run would
    // count below it.
    EXPECT_EQ(CountedObject::live, 0);
    EXPECT_EQ(TFakeInfoLabel::liveCount, labelsBefore);
    EXPECT_EQ(room.ChildCount(), 0);
    EXPECT_EQ(treeChanges, 0);

    // A label freed on its own leaves its object's list.
    auto* p = new CountedObject(&room, {});
    TInfoLabelBase* l = p->AddObjectLabel();
    delete l;
    EXPECT_EQ(p->LabelCount(), 0);
}

TEST(RoomObject, ThumbnailScaleNeverEnlarges)
{
    auto o = Plain({0, 0, 200, 100});
    int used = 0;
    // The scale is the smaller of 80 / 200 = 0.4 and 80 / 100 = 0.8, and used returns the scaled
    // height, 100 * 0.4 = 40. For 1000 by 1000 the smaller ratio is 5, which is capped at 1.
    EXPECT_DOUBLE_EQ(o->GetObjectThumbnailSize(80, 80, used), 0.4);
    EXPECT_EQ(used, 40);
    EXPECT_DOUBLE_EQ(o->GetObjectThumbnailSize(1000, 1000, used), 1.0);
    EXPECT_EQ(used, 100);
    auto flat = Plain({0, 0, 200, 0});
    // With no height there is no ratio to form. The scale falls back to 1, although the width
    // alone would ask for 30 / 200.
    EXPECT_DOUBLE_EQ(flat->GetObjectThumbnailSize(30, 30, used), 1.0);
    EXPECT_EQ(used, 0);

    // The segment thumbnail frames the scaled object with a red dotted line.
    QImage img(80, 80, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    o->DrawObjectSegmentThumbnail(p, 80, 80, used);
    p.end();
    // The image started transparent, so red in the top row can come just from the frame. A solid
    // line would fill all 80 pixels.
    int redOnFrame = 0;
    for (int x = 0; x < 80; ++x)
        redOnFrame += qRed(img.pixel(x, 0)) > 0 ? 1 : 0;
    EXPECT_GT(redOnFrame, 10);
    EXPECT_LT(redOnFrame, 80); // dotted
    EXPECT_EQ(qAlpha(img.pixel(40, 20)), 0);
}

TEST(RoomObject, ImageCacheIsDrawnAndReleased)
{
    auto o = Plain({10, 10, 20, 20});
    QImage cache(4, 4, QImage::Format_ARGB32_Premultiplied);
    // The cache is 4 by 4 pixels but the object is 20 by 20, so it must be stretched: blue runs
    // from pixel 10 to 29 and stops before 30.
    cache.fill(Qt::blue);
    o->FImage = cache;
    QImage img(50, 50, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    // Under a room root at (0, 0) the root passes the object's top-left.
    TOV_Group room(nullptr, {});
    // The room becomes the owner, so the smart pointer has to let go or the object would be freed
    // twice.
    room.AddChild(o.release());
    TOV_Object* child = room.ChildAt(0);
    room.DrawGPObject(p, 0, 0, {}, vmGuestMode, dsScreenRender, nullptr);
    p.end();
    EXPECT_EQ(img.pixel(10, 10), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(29, 29), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(30, 30), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(9, 9), qRgb(255, 255, 255));
    auto& o2 = *child;
    o2.FreeImageCache();
    EXPECT_TRUE(o2.FImage.isNull());

    class Picture : public TOV_Object {
    public:
        using TOV_Object::TOV_Object;
        // Marks FImage as the object's own content and not a cache, so ReleaseImageCache has to
        // leave it in place.
        bool HoldsOwnImage() const override { return true; }
    };
    Picture pic(ovGraphics, nullptr, {});
    pic.FImage = cache;
    pic.ReleaseImageCache();
    EXPECT_FALSE(pic.FImage.isNull());
}

TEST(RoomObject, SegmentObjectAtFindsOnlyWholeSegmentsOfTheTypes)
{
    class Seg : public TOV_Object, public ISegmentObject {
    public:
        Seg(TOV_Object* p, const TXYWH& r, std::uint8_t t) : TOV_Object(ovSegment, p, r), type(t) {}
        std::uint8_t SegmentType() const override { return type; }
        TTableSegment* CreateTableSegment() override { return nullptr; }
        void SetLabelPos(std::uint8_t) override {}
        std::uint8_t type;
    };
    auto root = Plain({0, 0, 500, 500}, ovGroup);
    // Lies wholly inside the larger search rectangles but is no segment, so it must not be
    // returned.
    new TOV_Object(ovShape, root.get(), {0, 0, 10, 10});
    auto* s1 = new Seg(root.get(), {10, 10, 20, 20}, 3);
    auto* s2 = new Seg(root.get(), {10, 10, 20, 20}, 5);
    // The mask has one bit for each segment type, so 1 << 3 accepts type 3. Both segments share
    // one rectangle, and the type alone decides. Touching edges count as inside.
    EXPECT_EQ(root->GetSegmentObjectAt({10, 10, 20, 20}, 1u << 3), s1);
    EXPECT_EQ(root->GetSegmentObjectAt({0, 0, 100, 100}, 1u << 5), s2);
    EXPECT_EQ(root->GetSegmentObjectAt({11, 10, 20, 20}, 1u << 3), nullptr); // not wholly inside
    EXPECT_EQ(root->GetSegmentObjectAt({0, 0, 100, 100}, 1u << 4), nullptr);
}

TEST(RoomObject, GetTablesStopsAtTables)
{
    RoomTestEnv env;
    TOV_Group room(nullptr, {});
    auto* t = new TestTable(&room, {}, 2);
    new TestTable(t, {}, 1); // a table inside a table is not looked at
    auto* g = new TOV_ObjectGroup(&room, {});
    new TestTable(g, {}, 1);
    QList<TOV_Object*> tables;
    // Groups are searched but tables are not entered: t and the table in the group make 2, in tree
    // order.
    EXPECT_EQ(room.GetTables(tables), 2);
    EXPECT_EQ(tables.first(), t);
}
