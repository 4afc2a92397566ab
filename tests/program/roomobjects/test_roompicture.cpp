// A room holding every kind of free object, drawn offscreen and written
// into the build folder's pictures, and read back unchanged.

#include "roomobjtest.h"

#include "event/eventparser.h"
#include "rooms/dancefloor.h"
#include "rooms/graphics.h"
#include "rooms/infolabel.h"
#include "rooms/segmentobject.h"
#include "rooms/shapes.h"

#include <gtest/gtest.h>

// Builds one room holding a table, a dance floor, shapes old and new, a line, a text, pictures and
// a designer piece, and sends it down two paths. The first draws the room into an image, saves it
// and samples three pixels. The second writes the room as XML, parses that and compares the text
// of each child with the text its read-back twin writes. The objects must be complete before
// drawing, since both paths use the same room.
TEST(RoomPicture, EveryObjectKindDrawsAndRoundTrips)
{
    TablesEnv env;
    RegisterShapeElements();
    RegisterGraphicsElements();
    RegisterDancefloorElements();
    RegisterLabelElements();
    RegisterSegmentObjectElements();
    TablesEnv::writePng(env.program("images/objects/plant.png"), 40, 40, 0xFF2E8B57u);

    TOV_Group room(nullptr, TXYWH{0, 0, 900, 600});
    room.SetEName("All kinds");
    TOV_Object* floor = TableFactory().CreateDancefloor(4, 3, "rcdfloor", 0, 0);
    floor->SetERect(TXYWH{320, 200, floor->EWidth(), floor->EHeight()});
    room.AddChild(floor);
    TOV_Object* table = TableFactory().CreateRoundTable(8, 0, "rctable2", false);
    table->SetERect(TXYWH{60, 60, table->EWidth(), table->EHeight()});
    room.AddChild(table);
    table->AddObjectLabel()->UpdateObject();
    static_cast<TOV_LabelObject*>(table->LabelAt(0))->SetEText("[TABLE.TABLEID]");
    table->LabelAt(0)->UpdateObject();
    TOV_ShapeObject::CreateShapeNew(&room, shdtRoundRect, 600, 40, 260, 90, 0xFF5A3A1A, 0xFFC8A070, 3)
        ->SetEName("Stage");
    // An alpha of 0x80 in the fill and an angle of 20 give the comparison below a translucent
    // colour and a turned shape to carry through.
    TOV_ShapeObject::CreateShapeNew(&room, shdtEllipse, 620, 420, 120, 80, 0xFF1A3A5A, 0x8070A0C8, 2)->SetAngle(20);
    TOV_ShapeObject::CreateShapeNew(&room, shdtRect, 40, 480, 200, 40, 0xFF202020, 0xFF8B4513, 1)->SetEName("Bar");
    // Unlike CreateShapeNew this maker takes no parent, so the oval enters the room only through
    // AddChild.
    auto* older = TOV_OvalObject::CreateShape(260, 480, 50, 30, 0xFF000000, 0xFFFFD700, 1);
    older->UpdateObject();
    older->SetAngle(45);
    room.AddChild(older);
    room.AddChild(TOV_LineObject::Create(600, 560, 860, 520, 0xFF800000, 4));
    room.AddChild(TOV_TextObject::Create(600, 150, "Welcome!\r\nDinner at 7", "Liberation Serif", 18, {fsBold},
                                         0xFF203060, taCenter));
    // Width and height are given as 0, yet the check at (800, 460) expects the picture's colour
    // there: 20 right and 20 down from its corner, the middle of the 40 by 40 file.
    room.AddChild(TOV_ImageObject::Create(780, 440, 0, 0, "plant.png"));
    // No file of this name is written above; the object must still come back with the same XML.
    room.AddChild(TOV_ImageObject::Create(40, 400, 60, 40, "missing.png"));
    TOV_SegmentObject::CreateShape(&room, sdtFillRoundRect, 360, 60, 120, 50, 0xFF303030, 0xFF9ACD32, 2)
        ->SetEName("Designer piece");

    QImage img(900, 600, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; the white ground is what the "not white" checks measure
    // against.
    img.fill(Qt::white);
    QPainter p(&img);
    room.DrawGPObject(p, 0, 0, TViewOptions{voTableLabels}, vmGuestMode, dsScreenRender, nullptr);
    room.DrawInfoLabels(p, 0, 0);
    p.end();
    QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
    img.save(QStringLiteral(OV_BINARY_DIR "/pictures/room_free_objects.png"), "PNG");
    // The stage starts at (600, 40) and is 260 by 90, so (730, 85) is its middle. Drawing at
    // offset 0, 0 makes room coordinates and pixels the same.
    EXPECT_NE(img.pixel(730, 85), 0xFFFFFFFFu);  // the stage
    EXPECT_NE(img.pixel(400, 260), 0xFFFFFFFFu); // the dance floor
    EXPECT_EQ(img.pixel(800, 460), 0xFF2E8B57u); // the picture

    const QByteArray xml = XmlOf(room);
    const std::unique_ptr<TOV_Group> back = ParseRoomXml("<room description=\"All kinds\">" + xml + "</room>");
    EXPECT_EQ(back->ChildCount(), room.ChildCount());
    // The room takes its size from its objects; the objects come back as
    // written (table segments read an outline of width 0 as opaque).
    for (int i = 0; i < room.ChildCount(); ++i) {
        QByteArray expected = XmlOf(*room.ChildAt(i));
        // Only the expected text is adjusted, and only where width 0 and the fully transparent
        // colour stand side by side; other outlines must match exactly.
        expected.replace("linewidth=\"0\" linecolor=\"#00000000\"", "linewidth=\"0\" linecolor=\"#FF000000\"");
        EXPECT_EQ(XmlOf(*back->ChildAt(i)).toStdString(), expected.toStdString()) << i;
    }
}
