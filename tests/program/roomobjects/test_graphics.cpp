// Pictures and free texts.

#include "roomobjtest.h"

#include "foundation/drawing.h"
#include "foundation/imagelist.h"
#include "platform/folders.h"
#include "rooms/graphics.h"
#include "rooms/shapes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// A program folder with one 120 x 80 picture in images/objects, and a
// picture outside every image folder.
struct PictureFolders {
    // The folders are members, so they are still there while the destructor's body runs and are
    // removed only afterwards.
    QTemporaryDir program;
    QTemporaryDir user;
    QTemporaryDir outside;
    PictureFolders()
    {
        InitSharedGraphics();
        RegisterGraphicsElements();
        ov::SetProgramFolder(program.path());
        ov::SetUserDataFolder(user.path());
        QDir(program.path()).mkpath("images/objects");
        QImage img(120, 80, QImage::Format_ARGB32);
        img.fill(Qt::red);
        // The two colours make the sides distinguishable, so a mirrored picture can be told from a
        // plain one by single pixels.
        for (int x = 0; x < 60; ++x)
            for (int y = 0; y < 80; ++y)
                img.setPixel(x, y, 0xFF0000FF); // left half blue
        img.save(program.path() + "/images/objects/rose.png");
        // This name exists in no image folder, so finding it would mean that a path outside them
        // had been followed.
        img.save(outside.path() + "/secret.png");
        // The image map is shared by all tests of the program; a picture kept from an earlier test
        // could otherwise stand in for the file just written.
        SharedImageMap.Clear();
    }
    ~PictureFolders()
    {
        // The map and both folder settings outlive the test, so they are reset before the
        // temporary folders vanish.
        SharedImageMap.Clear();
        ov::SetProgramFolder({});
        ov::SetUserDataFolder({});
    }
};

} // namespace

TEST(Pictures, TakeTheImageSizeWhenCreatedWithoutOne)
{
    PictureFolders env;
    std::unique_ptr<TOV_ImageObject> a(TOV_ImageObject::Create(5, 6, 0, 0, "rose.png"));
    EXPECT_EQ(a->ERect(), (TXYWH{5, 6, 120, 80}));
    // One missing side is enough to take the whole image size: the given width of 200 is dropped,
    // not kept with a height scaled to it.
    std::unique_ptr<TOV_ImageObject> b(TOV_ImageObject::Create(5, 6, 200, 0, "rose.png"));
    EXPECT_EQ(b->ERect(), (TXYWH{5, 6, 120, 80}));
    std::unique_ptr<TOV_ImageObject> sized(TOV_ImageObject::Create(0, 0, 60, 40, "rose.png"));
    EXPECT_EQ(sized->ERect(), (TXYWH{0, 0, 60, 40}));
    // A picture that can't be found still gives an object, but one without an image and with no
    // size to take over.
    std::unique_ptr<TOV_ImageObject> missing(TOV_ImageObject::Create(0, 0, 0, 0, "none.png"));
    EXPECT_FALSE(missing->HasImage());
    EXPECT_EQ(missing->ERect(), (TXYWH{0, 0, 0, 0}));
}

TEST(Pictures, FileNamesAreConfinedToTheImageFolders)
{
    PictureFolders env;
    const QString inside = env.program.path() + "/images/objects/rose.png";
    EXPECT_EQ(ResolveObjectImagePath("rose.png"), inside);
    EXPECT_EQ(ResolveObjectImagePath(inside), inside);
    // The backslashes count as separators on every platform, so only rose.png is left to look up.
    EXPECT_EQ(ResolveObjectImagePath("C:\\Pictures\\rose.png"), inside);
    // Outside the image folders only the file name counts.
    EXPECT_EQ(ResolveObjectImagePath(env.outside.path() + "/rose.png"), inside);
    // Cut down to its file name this is secret.png, which the image folders don't have, so the
    // result is empty.
    EXPECT_EQ(ResolveObjectImagePath(env.outside.path() + "/secret.png"), QString());
    EXPECT_EQ(ResolveObjectImagePath("../../../" + env.outside.path() + "/secret.png"), QString());
    // This path begins with the image folder's own path and then climbs three levels, out of the
    // program folder. Comparing the beginning of the text would let it through, so the dots have
    // to be resolved before the folder is checked.
    EXPECT_EQ(ResolveObjectImagePath(env.program.path() + "/images/objects/../../../secret.png"), QString());
    EXPECT_EQ(ResolveObjectImagePath(""), QString());
}

TEST(Pictures, DraggingASideAcrossMirrorsAndRoundTrips)
{
    PictureFolders env;
    std::unique_ptr<TOV_ImageObject> p(TOV_ImageObject::Create(10, 10, 120, 80, "rose.png"));
    // Each pass drags the right side from a width of 120 to 120 - 160 = -40, which flips the
    // picture and leaves it 40 wide. The drag by 80 then restores 40 + 80 = 120, so the second
    // pass starts at the same width and flips the picture back.
    for (bool expected : {true, false}) {
        // Each drag stands between PrepareEditTransform and ApplyEditTransform; the mirroring and
        // the rectangle are looked at only after the latter.
        p->PrepareEditTransform();
        p->RightResize(-160, 0); // 40 beyond the left edge
        p->ApplyEditTransform();
        EXPECT_EQ(p->MirrorX(), expected);
        EXPECT_EQ(p->ERect().width, 40);
        p->PrepareEditTransform();
        p->RightResize(80, 0);
        p->ApplyEditTransform();
    }
    p->PrepareEditTransform();
    p->RightResize(-160, 0);
    p->ApplyEditTransform();
    ASSERT_TRUE(p->MirrorX());
    // Puts the picture wholly inside the 200 x 100 image, wherever the drags have left it, or the
    // pixels below could not be read.
    p->SetERect(TXYWH{10, 10, 40, 80});
    const QImage img = DrawnObject(*p, 200, 100, dsReportRender);
    const TXYWH r = p->ERect();
    EXPECT_EQ(img.pixel(r.x + 2, r.y + 5), 0xFFFF0000u); // the red half now shows left
    EXPECT_EQ(img.pixel(r.x + r.width - 2, r.y + 5), 0xFF0000FFu);

    p->SetEName("Rose & thorn");
    p->SetAngle(30);
    const QByteArray xml = XmlOf(*p);
    // Only the bare file name is written, without the program folder, so the text also reads back
    // where that folder is another one.
    EXPECT_TRUE(xml.contains("angle=\"30\" filename=\"rose.png\" />")) << xml.constData();
    TRoomReadResult back = ReadRoomObjects(xml);
    ASSERT_NE(FirstObject(back), nullptr);
    EXPECT_EQ(XmlOf(*FirstObject(back)), xml);
}

TEST(Pictures, TurnedPictureOffersTurningHandlesFirst)
{
    PictureFolders env;
    std::unique_ptr<TOV_ImageObject> p(TOV_ImageObject::Create(100, 100, 120, 80, "rose.png"));
    TPointF hit, offs;
    THitTestRegion rgn = htNone;
    // The turning handle is met 6 outside the corner, the sizing handle on the corner at (100,
    // 100) itself.
    ASSERT_TRUE(p->HitTest(TPointF{94, 94}, hit, offs, rgn));
    EXPECT_EQ(rgn, htLTRotHandle);
    ASSERT_TRUE(p->HitTest(TPointF{100, 100}, hit, offs, rgn));
    EXPECT_EQ(rgn, htLTHandle);
    ASSERT_TRUE(p->HitTest(TPointF{160, 140}, hit, offs, rgn));
    EXPECT_EQ(rgn, htObjArea);
    p->SetAngle(90); // now 80 wide and 120 high on screen about its centre (160, 140)
    // The corner handle turns with the picture: its offset (-66, -46) from the centre becomes (46,
    // -66), so the left top handle is now at the top right on screen. The old place is 26 left of
    // the turned picture's edge at 120 and hits nothing.
    ASSERT_TRUE(p->HitTest(TPointF{160 + 46, 140 - 66}, hit, offs, rgn));
    EXPECT_EQ(rgn, htLTRotHandle);
    EXPECT_FALSE(p->HitTest(TPointF{94, 94}, hit, offs, rgn));
}

// Pictures and shapes turn by whole degrees; a picture's angle comes back
// into 0..359 by one turn at most, a shape's as often as needed; shapes of
// the older kind turn alike.
TEST(Pictures, PicturesAndShapesTurnByWholeDegrees)
{
    PictureFolders env;
    struct Case {
        int start;
        float delta;
        int picture, shape;
    };
    // Halves go to the even neighbour: 20.5 gives 20, but 21.5 gives 22. 300 + 500 = 800 shows the
    // difference in wrapping: the picture takes off 360 once and stays at 440, the shape goes on
    // to 80. Likewise -400 becomes -40 for the picture and 320 for the shape.
    const Case turns[] = {{350, 20, 10, 10},  {10, -30, 340, 340}, {0, 20.4f, 20, 20}, {0, 20.5f, 20, 20},
                          {0, 21.5f, 22, 22}, {300, 500, 440, 80}, {0, -400, -40, 320}};
    for (const Case& c : turns) {
        std::unique_ptr<TOV_ImageObject> p(TOV_ImageObject::Create(0, 0, 120, 80, "rose.png"));
        std::unique_ptr<TOV_ShapeObject> s(
            TOV_ShapeObject::CreateShapeNew(nullptr, shdtRect, 0, 0, 120, 80, 0xFF000000, 0xFFFFFFFF, 1));
        p->SetAngle(c.start);
        s->SetAngle(c.start);
        p->RotateRelative(c.delta);
        s->RotateRelative(c.delta);
        EXPECT_EQ(p->angle(), c.picture) << c.start << " " << c.delta;
        EXPECT_EQ(s->angle(), c.shape) << c.start << " " << c.delta;
    }
    // Setting an angle, unlike turning by a delta, brings both kinds fully into 0..359: 725 - 720
    // = 5 and -400 + 720 = 320.
    for (const auto& [given, kept] : {std::pair{-30, 330}, {725, 5}, {360, 0}, {-400, 320}}) {
        std::unique_ptr<TOV_ImageObject> p(TOV_ImageObject::Create(0, 0, 120, 80, "rose.png"));
        std::unique_ptr<TOV_ShapeObject> s(
            TOV_ShapeObject::CreateShapeNew(nullptr, shdtRect, 0, 0, 120, 80, 0xFF000000, 0xFFFFFFFF, 1));
        p->SetAngle(given);
        s->SetAngle(given);
        EXPECT_EQ(p->angle(), kept) << given;
        EXPECT_EQ(s->angle(), kept) << given;
    }
    std::unique_ptr<TOV_ShapeObject> older(TOV_RectObject::CreateShape(0, 0, 120, 40, 0xFF000000, 0xFFFFFFFF, 1));
    older->SetAngle(450);
    EXPECT_EQ(older->angle(), 90);
}

TEST(Texts, LinesStylesAndAlignmentRoundTrip)
{
    InitSharedGraphics();
    RegisterGraphicsElements();
    // No width or height is given, so the size has to come from measuring the text.
    TRoomReadResult r = ReadRoomObjects("<text left=\"3\" top=\"4\" font-family=\"Liberation Sans\" font-size=\"12\" "
                                        "align=\"Center\">  A <br/> B  </text>");
    auto* t = dynamic_cast<TOV_TextObject*>(FirstObject(r));
    ASSERT_NE(t, nullptr) << r.error.toStdString();
    // Spaces around each line are dropped and the break element becomes a carriage return and line
    // feed.
    EXPECT_EQ(t->EText(), "A\r\nB");
    EXPECT_EQ(t->EAlignment(), taLeftJustify);                         // names are case-sensitive
    EXPECT_GT(t->EHeight(), 2 * QFontMetrics(t->Font()).height() - 2); // measured over both lines

    // The ampersand, the angle brackets and the line break would all damage the XML if written as
    // they are.
    std::unique_ptr<TOV_TextObject> u(TOV_TextObject::Create(10, 20, "Welcome & <enjoy>\r\nthe evening",
                                                             "Liberation Serif", 14, {fsBold, fsUnderline}, 0xFF203040,
                                                             taRightJustify));
    // The angle is kept within 0..359, so -90 is written as 270.
    u->SetAngle(-90);
    const QByteArray xml = XmlOf(*u);
    EXPECT_TRUE(xml.contains("angle=\"270\" font-family=\"Liberation Serif\" font-size=\"14\" font-weight=\"bold\" "
                             "text-decoration=\"underline\" align=\"right\" font-color=\"#FF203040\" >Welcome &amp; "
                             "&lt;enjoy&gt;<br/>the evening</text>"))
        << xml.constData();
    TRoomReadResult back = ReadRoomObjects(xml);
    auto* b = dynamic_cast<TOV_TextObject*>(FirstObject(back));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->EFontStyle().contains(fsUnderline));
    // The underline has to reach the font used for drawing, not just the style set that is written
    // out.
    EXPECT_TRUE(b->Font().underline());
    EXPECT_EQ(XmlOf(*b), xml);
}
