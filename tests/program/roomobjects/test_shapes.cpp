// Shapes: lines, rectangles, rounded rectangles and ellipses of both kinds.

#include "roomobjtest.h"

#include "foundation/drawing.h"
#include "rooms/shapes.h"

#include <gtest/gtest.h>

namespace {

// Tests shape objects by building them through their create functions or reading them from XML,
// then comparing geometry, written XML, painted pixels and hit results. The usual path is object
// to XML, back to an object and to XML again, where equal text means that no written attribute was
// lost or changed. The tests that read XML first make a ShapeElements, whose constructor sets up
// the shared graphics and registers the shape elements with the reader. The tests that only edit,
// draw or hit objects do without it.
struct ShapeElements {
    ShapeElements()
    {
        InitSharedGraphics();
        RegisterShapeElements();
    }
};

} // namespace

TEST(Shapes, DrawTypesReadByNumberOrName)
{
    ShapeElements reg;
    const struct {
        const char* drawtype;
        TShapeDrawType expected;
    } cases[] = {{"2", shdtEllipse}, {"ELLIPSE", shdtEllipse}, {"round-rect", shdtRoundRect},
                 {"oval", shdtNone}, {"1", shdtRect},          {"", shdtNone}};
    for (const auto& c : cases) {
        const QByteArray xml = QByteArray("<shape drawtype=\"") + c.drawtype +
            "\" left=\"1\" top=\"2\" width=\"30\" height=\"8\" />";
        TRoomReadResult r = ReadRoomObjects(xml);
        auto* s = dynamic_cast<TOV_ShapeObject*>(FirstObject(r));
        ASSERT_NE(s, nullptr) << c.drawtype;
        EXPECT_EQ(s->DrawType(), c.expected) << c.drawtype;
        // An unknown or empty draw type is no read error: the object still exists, but its path is
        // empty, so it has no outline.
        EXPECT_EQ(s->Path().IsEmpty(), c.expected == shdtNone) << c.drawtype;
    }
    // The radius depends on the size: 30 by 8 gives 4, half of the shorter side, while 100 by 100
    // gives 10, well below half of its side.
    EXPECT_EQ(ShapeCornerRadius(30, 8), 4);
    EXPECT_EQ(ShapeCornerRadius(100, 100), 10);
}

TEST(Shapes, CurrentKindRoundTripsWithAngleAndTexts)
{
    ShapeElements reg;
    std::unique_ptr<TOV_ShapeObject> s(
        TOV_ShapeObject::CreateShapeNew(nullptr, shdtRoundRect, 10, 20, 120, 60, 0xFF112233, 0x80445566, 3));
    s->SetEName(QStringLiteral("Stage & bar"));
    s->SetAngle(-30);
    // Angles are brought into the range of a full turn, so -30 becomes 330, and that is also the
    // value written to the XML.
    EXPECT_EQ(s->angle(), 330);
    const QByteArray xml = XmlOf(*s);
    EXPECT_TRUE(xml.startsWith("<shape drawtype=\"round-rect\" left=\"10\" top=\"20\" width=\"120\" height=\"60\" "
                               "name=\"Stage &amp; bar\" angle=\"330\" linewidth=\"3\" linecolor=\"#FF112233\" "
                               "fillcolor=\"#80445566\" />"))
        << xml.constData();
    TRoomReadResult r = ReadRoomObjects(xml);
    ASSERT_NE(FirstObject(r), nullptr);
    EXPECT_EQ(XmlOf(*FirstObject(r)), xml);
}

TEST(Shapes, LineFallingToTheLeftReloadsAsDrawn)
{
    ShapeElements reg;
    std::unique_ptr<TOV_LineObject> l(TOV_LineObject::Create(100, 50, 20, 80, 0xFF000000, 2));
    // The rectangle starts at the smaller coordinate of each axis: left is 20 of 100 and 20, top
    // is 50 of 50 and 80, which leaves 80 by 30. The end points are relative to that corner, so
    // the first is (100 - 20, 50 - 50) = (80, 0) and the second (0, 30).
    EXPECT_EQ(l->ERect(), (TXYWH{20, 50, 80, 30}));
    EXPECT_EQ(l->EPoint1(), (TPoint{80, 0}));
    EXPECT_EQ(l->EPoint2(), (TPoint{0, 30}));
    const QByteArray xml = XmlOf(*l);
    // The XML holds the absolute end points in drawing order. Sorting them by x would swap the two
    // ends on reload.
    EXPECT_EQ(xml,
              QByteArray("<line x1=\"100\" y1=\"50\" x2=\"20\" y2=\"80\" linewidth=\"2\" "
                         "linecolor=\"#FF000000\" />\r\n"));
    TRoomReadResult r = ReadRoomObjects(xml);
    auto* back = dynamic_cast<TOV_LineObject*>(FirstObject(r));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->EPoint1(), l->EPoint1());
    EXPECT_EQ(back->EPoint2(), l->EPoint2());
    EXPECT_EQ(back->ERect(), l->ERect());
}

TEST(Shapes, OlderOutlinesKeepPathAttributesAndAngle)
{
    ShapeElements reg;
    for (const char* element : {"rect", "rrect", "oval"}) {
        // An outline made the way the older program stored it: a figure
        // turned into its path, written with its common attributes.
        const std::string e(element);
        // The cast gives both branches of the inner conditional a common pointer type, so one
        // variable can hold each of the three kinds.
        TOV_RectObject* made = e == "rect" ? TOV_RectObject::CreateShape(5, 6, 40, 20, 0xFF0000FF, 0xFFFFFF00, 2)
            : e == "rrect"
            ? static_cast<TOV_RectObject*>(TOV_RRectObject::CreateShape(5, 6, 40, 20, 0xFF0000FF, 0xFFFFFF00, 2))
            : TOV_OvalObject::CreateShape(5, 6, 40, 20, 0xFF0000FF, 0xFFFFFF00, 2);
        std::unique_ptr<TOV_RectObject> s(made);
        s->UpdateObject();
        s->PrepareEditTransform();
        s->SetAngle(90);
        EXPECT_EQ(s->ERect().width, 20) << element; // turned on its side
        EXPECT_EQ(s->ERect().height, 40) << element;
        s->SetELabel(QStringLiteral("L1"));
        s->SetECategory(QStringLiteral("Decor"));
        const QByteArray xml = XmlOf(*s);
        EXPECT_TRUE(xml.startsWith(QByteArray("<") + element + " ")) << xml.constData();
        // The extent of these kinds comes from the stored path, so without it the reloaded
        // rectangle would have no size.
        EXPECT_TRUE(xml.contains("pathsize=")) << element;
        TRoomReadResult r = ReadRoomObjects(xml);
        auto* back = dynamic_cast<TOV_ShapeObject*>(FirstObject(r));
        ASSERT_NE(back, nullptr) << element << r.error.toStdString();
        EXPECT_EQ(back->angle(), 90) << element;
        EXPECT_EQ(back->ELabel(), QStringLiteral("L1")) << element;
        // The stored outline is already turned, 20 wide and 40 high. Applying the angle again on
        // reload would give 40 by 20.
        EXPECT_EQ(back->ERect(), s->ERect()) << element;
        EXPECT_EQ(XmlOf(*back), xml) << element;
    }
}

TEST(Shapes, PathWhoseSizeDisagreesIsRefused)
{
    ShapeElements reg;
    const char* bad[] = {
        // two points announced, one given
        "<rect left=\"0\" top=\"0\" width=\"1\" height=\"1\" pathsize=\"2\" pathpoints=\"0000000000000000\" "
        "pathtypes=\"0001\" />",
        // types short
        "<oval left=\"0\" top=\"0\" width=\"1\" height=\"1\" pathsize=\"1\" pathpoints=\"0000000000000000\" "
        "pathtypes=\"\" />",
        "<rrect left=\"0\" top=\"0\" width=\"1\" height=\"1\" pathsize=\"-3\" />",
    };
    for (const char* xml : bad) {
        // The bad element sits inside a group to show that one refused child fails the whole read,
        // leaving no root, and is not just skipped.
        TRoomReadResult r = ReadRoomObjects(QByteArray("<group>") + xml + "</group>");
        EXPECT_EQ(r.root, nullptr) << xml;
        EXPECT_FALSE(r.error.isEmpty()) << xml;
    }
    TRoomReadResult empty = ReadRoomObjects("<rect left=\"3\" top=\"4\" width=\"9\" height=\"9\" />");
    ASSERT_NE(FirstObject(empty), nullptr);
    // Without a path only the position is taken from the attributes. The given width and height of
    // 9 are dropped, as the empty path has no extent.
    EXPECT_EQ(FirstObject(empty)->ERect(), (TXYWH{3, 4, 0, 0}));
}

TEST(Shapes, OlderKindResizesThroughItsMatrix)
{
    std::unique_ptr<TOV_RectObject> s(TOV_RectObject::CreateShape(100, 100, 40, 20, 0xFF000000, 0xFFFFFFFF, 1));
    s->UpdateObject();
    s->PrepareEditTransform();
    s->LeftResize(-10, 0); // 10 units further left
    // The right edge stays at 140 while the left one moves from 100 to 90, so the width is 50 even
    // before the transform is applied.
    EXPECT_EQ(s->EWidth(), 50);
    s->ApplyEditTransform();
    EXPECT_EQ(s->ERect(), (TXYWH{90, 100, 50, 20}));
    // Applying moves the scale into the shape itself and resets the matrix. A scale left behind
    // would count twice.
    EXPECT_TRUE(s->Matrix().isIdentity());

    // A shape without extent scales by 0 and takes the width the drag gives.
    std::unique_ptr<TOV_RectObject> flat(TOV_RectObject::CreateShape(0, 0, 0, 0, 0, 0, 1));
    flat->PrepareEditTransform();
    flat->LeftResize(-7, 0);
    // The factor from old to new width would be 7 / 0, so the matrix holds 0 and the width has to
    // be kept apart from it.
    EXPECT_EQ(flat->Matrix().m11(), 0);
    EXPECT_EQ(flat->EWidth(), 7);
}

TEST(Shapes, DrawnFilledOutlinedAndFoundWhereTheyShow)
{
    std::unique_ptr<TOV_ShapeObject> plain(
        TOV_ShapeObject::CreateShapeNew(nullptr, shdtRect, 10, 10, 40, 20, 0xFFFF0000, 0xFF0000FF, 0));
    QImage img = DrawnObject(*plain, 60, 40);
    EXPECT_EQ(img.pixel(11, 11), 0xFF0000FFu); // filled to its edge, no outline
    std::unique_ptr<TOV_ShapeObject> framed(
        TOV_ShapeObject::CreateShapeNew(nullptr, shdtRect, 10, 10, 40, 20, 0xFFFF0000, 0xFF0000FF, 4));
    img = DrawnObject(*framed, 60, 40);
    EXPECT_EQ(img.pixel(11, 11), 0xFFFF0000u); // the line lies inside
    EXPECT_EQ(img.pixel(30, 20), 0xFF0000FFu);
    EXPECT_EQ(img.pixel(9, 9), 0xFFFFFFFFu);

    // Hit testing follows the turn the shape is drawn with.
    std::unique_ptr<TOV_ShapeObject> bar(
        TOV_ShapeObject::CreateShapeNew(nullptr, shdtRect, 0, 0, 100, 10, 0, 0xFF000000, 0));
    bar->SetAngle(90);
    QTransform gt;
    int area = 0;
    // The bar turns about its centre (50, 5) and then covers x 45 to 55 and y -45 to 55. That
    // takes in (50, 40) but no longer (90, 5), which lies in the unturned rectangle.
    EXPECT_EQ(bar->GetObjectAt(TPoint{50, 40}, QTransform(), gt, false, true, area), bar.get());
    EXPECT_EQ(bar->GetObjectAt(TPoint{90, 5}, QTransform(), gt, false, true, area), nullptr);

    std::unique_ptr<TOV_LineObject> line(TOV_LineObject::Create(0, 0, 100, 0, 0xFF000000, 1));
    // A thin line can be hit a little beside its stroke: 2 units away still counts, 4 units do
    // not.
    EXPECT_EQ(line->GetObjectAt(TPoint{50, 2}, QTransform(), gt, false, true, area), line.get());
    EXPECT_EQ(line->GetObjectAt(TPoint{50, 4}, QTransform(), gt, false, true, area), nullptr);
    TPointF hit, offs;
    THitTestRegion rgn = htNone;
    EXPECT_TRUE(line->HitTest(TPointF{99, 1}, hit, offs, rgn));
    // Close to the end point (100, 0) the handle wins over the line's body.
    EXPECT_EQ(rgn, htP2Handle);
}

TEST(Shapes, UnknownElementsInsideAShapeAreKept)
{
    ShapeElements reg;
    TRoomReadResult r = ReadRoomObjects("<shape drawtype=\"rect\" left=\"0\" top=\"0\" width=\"60\" height=\"60\" >"
                                        "<shape-point x=\"0\" y=\"0\"/></shape>");
    ASSERT_NE(FirstObject(r), nullptr);
    const QByteArray xml = XmlOf(*FirstObject(r));
    EXPECT_TRUE(xml.contains(">\r\n<shape-point x=\"0\" y=\"0\"/>\r\n</shape>\r\n")) << xml.constData();
    TRoomReadResult again = ReadRoomObjects(xml);
    // The comparison is with the first written text, not the input, because writing puts the inner
    // element on a line of its own. From then on the text must stay the same.
    EXPECT_EQ(XmlOf(*FirstObject(again)), xml);
}
