// The dance floor: quarter turns and tilt, the factory's floors, reading,
// writing, copies and hit testing.

#include "roomobjtest.h"

#include "rooms/dancefloor.h"

#include <gtest/gtest.h>

namespace {

// Registering the dance floor elements lets ReadRoomObjects build a TOV_Dancefloor from XML, which
// the reading test needs; the rest of the setup comes from TablesEnv.
struct FloorEnv : TablesEnv {
    FloorEnv() { RegisterDancefloorElements(); }
};

} // namespace

TEST(Dancefloor, AnglesSplitIntoQuarterTurnsAndTilt)
{
    // An angle goes to its nearest quarter turn and the tilt is what remains, from -45 to 44, with
    // halfway going up: 44 stays at turn 0, while 45 is turn 1 less 45. 314 is 3 * 90 + 44; 315
    // would be a fourth turn, which counts as turn 0 again with tilt -45.
    const struct {
        int angle, turns, tilt;
    } cases[] = {{0, 0, 0}, {44, 0, 44}, {45, 1, -45}, {135, 2, -45}, {314, 3, 44}, {315, 0, -45}, {90, 1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(DancefloorQuarterTurns(c.angle), c.turns) << c.angle;
        EXPECT_EQ(DancefloorTilt(c.angle), c.tilt) << c.angle;
    }
}

TEST(Dancefloor, FactoryFloorTurnsAboutItsCentreAndBack)
{
    FloorEnv env;
    std::unique_ptr<TOV_Object> obj(TableFactory().CreateDancefloor(3, 2, "rcdfloor", 0, 0));
    auto* f = dynamic_cast<TOV_Dancefloor*>(obj.get());
    ASSERT_NE(f, nullptr);
    // 3 x 2 tiles make 6 segments, and 180 x 120 makes each tile 60 x 60.
    EXPECT_EQ(f->SegmentCount(), 6);
    EXPECT_EQ(f->TableShape(), tsDFLOOR);
    EXPECT_EQ(f->ERect(), (TXYWH{0, 0, 180, 120}));
    f->SetERect(TXYWH{100, 100, 180, 120});
    // Width and height swap about the centre: the left edge becomes 190 - 60 = 130 and the top 160
    // - 90 = 70.
    f->rotate();
    EXPECT_EQ(f->ERect(), (TXYWH{130, 70, 120, 180})); // the centre stays at (190, 160)

    f->SetERect(TXYWH{100, 100, 180, 120});
    f->SetAngle(0);
    f->rotate(); // back to a plain layout by three more turns
    f->rotate();
    f->rotate();
    EXPECT_EQ(f->ERect(), (TXYWH{100, 100, 180, 120}));

    f->SetAngle(90);
    EXPECT_EQ(f->TurnCount(), 1);
    EXPECT_EQ(f->EWidth(), 120);
    EXPECT_EQ(f->CreationParams().rotate, 1);
    f->SetAngle(0); // three turns on, not one back
    EXPECT_EQ(f->CreationParams().rotate, 0);
    EXPECT_EQ(f->EWidth(), 180);

    f->SetAngle(90);
    std::unique_ptr<TOV_Object> copyObj(f->CreateCopy(nullptr, false));
    auto* copy = static_cast<TOV_Dancefloor*>(copyObj.get());
    // 90 and 100 share quarter turn 1, so the tiles are not laid out again: the width stays 120
    // and only 100 - 90 = 10 degrees are left for drawing at a tilt.
    copy->SetAngle(100); // a tilt only
    EXPECT_EQ(copy->TurnCount(), 1);
    EXPECT_EQ(copy->EWidth(), 120);
    EXPECT_EQ(copy->RotAngle(), 10);
}

TEST(Dancefloor, ReadAtItsAngleWithoutRelayingAndWrittenBack)
{
    FloorEnv env;
    std::unique_ptr<TOV_Object> obj(TableFactory().CreateDancefloor(3, 2, "rcdfloor", 0, 0));
    auto* f = static_cast<TOV_Dancefloor*>(obj.get());
    f->SetERect(TXYWH{200, 300, f->EWidth(), f->EHeight()});
    // One quarter turn and a tilt of 10, so the text has to carry both.
    f->SetAngle(100);
    f->SetEName("Floor & stage");
    const QByteArray xml = XmlOf(*f);
    EXPECT_TRUE(xml.startsWith("<dancefloor left=\"")) << xml.constData();
    EXPECT_TRUE(xml.contains("angle=\"100\" segment-type=\"rcdfloor\" \r\nshape=\"DFLOOR\" creation-params=\""))
        << xml.constData();
    TRoomReadResult r = ReadRoomObjects(xml);
    auto* back = dynamic_cast<TOV_Dancefloor*>(FirstObject(r));
    ASSERT_NE(back, nullptr) << r.error.toStdString();
    EXPECT_EQ(back->SegmentCount(), 6);
    // The rectangle and the segments are written as already turned. Turning them once more while
    // reading would swap the sides again and move every tile.
    EXPECT_EQ(back->TurnCount(), 1);
    EXPECT_EQ(back->ERect(), f->ERect());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(back->SegmentAt(i)->FRect, f->SegmentAt(i)->FRect) << i;
    EXPECT_EQ(XmlOf(*back), xml);

    // Resizing rebuilds it in whole tiles; dragging less than a tile does nothing.
    back->SetAngle(0);
    // Tiles are 60 wide, so 20 adds no column, while 60 turns 3 x 2 into 4 x 2, which is 8
    // segments.
    EXPECT_FALSE(back->RightResize(20, 0));
    EXPECT_TRUE(back->RightResize(60, 0));
    EXPECT_EQ(back->SegmentCount(), 8);
    EXPECT_FALSE(back->LeftResize(-back->ELeft(), 0)); // the left edge would leave the room
}

TEST(Dancefloor, DrawnAndFoundThroughItsTilt)
{
    FloorEnv env;
    std::unique_ptr<TOV_Object> obj(TableFactory().CreateDancefloor(4, 1, "rcdfloor", 0, 0));
    auto* f = static_cast<TOV_Dancefloor*>(obj.get());
    f->SetERect(TXYWH{40, 100, 240, 60});
    const QImage img = DrawnObject(*f, 320, 260, dsReportRender);
    EXPECT_NE(img.pixel(160, 130), 0xFFFFFFFFu);
    EXPECT_EQ(img.pixel(20, 20), 0xFFFFFFFFu);

    QTransform gt;
    int area = 0;
    EXPECT_EQ(f->GetObjectAt(TPoint{45, 105}, QTransform(), gt, false, true, area), f);
    // The point (45, 105) is 115 left of the centre and 25 above it. Turned back by 30 degrees it
    // lies more than 35 above or below the centre, beyond the half height of 30, so it misses. The
    // centre itself is hit at any tilt.
    f->SetAngle(30); // tilted about its centre (160, 130)
    EXPECT_EQ(f->GetObjectAt(TPoint{45, 105}, QTransform(), gt, false, true, area), nullptr);
    EXPECT_EQ(f->GetObjectAt(TPoint{160, 130}, QTransform(), gt, false, true, area), f);
    TPointF hit, offs;
    THitTestRegion rgn = htNone;
    EXPECT_TRUE(f->HitTest(TPointF{160, 130}, hit, offs, rgn));
    EXPECT_EQ(rgn, htObjArea);
}
