/*
 * Checks unit names, geometry helpers, colour arithmetic, the shared pens, brushes, fonts and
 * formats, image attributes, and text and arrow drawing against fixed expected values. Pure
 * functions are compared value by value, often from a small table of cases. Text and arrows are
 * painted in black on a white image; the painter is ended, and the bounding box of the dark pixels
 * is compared with the expected position, with some tolerance where glyph shapes matter. The
 * shared graphics objects are globals that outlive a test, so tests that need a variation change a
 * copy, and the one that recolours a brush sets it to black at the end.
 */
#include "foundation/drawing.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Bounding box of the pixels darker than half grey (null when none).
QRect darkPixels(const QImage& img, const QRect& area = {})
{
    // A null area means the whole image. Any other area is cut to the image so that pixel() is
    // never asked for a coordinate outside it; an area wholly outside leaves the loops nothing to
    // do.
    const QRect r = area.isNull() ? img.rect() : area.intersected(img.rect());
    QRect box;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            // Alpha is tested as well as grey because a fully transparent pixel with zero colour
            // would otherwise read as black ink. Antialiased edges lighter than half grey are not
            // counted, so the box can be slightly smaller than the drawn shape.
            const QRgb p = img.pixel(x, y);
            if (qAlpha(p) > 128 && qGray(p) < 128)
                box = box.united(QRect(x, y, 1, 1));
        }
    // The box starts null, and uniting a null rectangle with a pixel gives just that pixel. An
    // image without ink therefore returns null, which callers must check before they use its
    // edges.
    return box;
}

// A new QImage has undefined contents, so it must be filled before anything is painted or
// measured.
QImage whiteImage(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

} // namespace

TEST(Units, NamesAndLookup)
{
    // Indexed by the numeric value of the unit, so the order must follow the enum and there must
    // be an entry for each value up to ovUnitSeat, or the loop reads past the end.
    const char* names[] = {"", "px", "mm", "cm", "in", "ft", "yd", "m", "seat"};
    for (int u = 0; u <= ovUnitSeat; ++u)
        EXPECT_EQ(UnitName(static_cast<TOVUnit>(u)), QString::fromLatin1(names[u]));

    struct Case {
        const char* text;
        TOVUnit expected;
    };
    // Case is ignored, but the text must otherwise match exactly: "mm " with a trailing space is
    // not trimmed and gives the default. Centimetre serves as the default because no matching row
    // expects it, so a fallback cannot be mistaken for a match.
    const Case cases[] = {
        {"MM", ovUnitMillimeter}, {"mm", ovUnitMillimeter}, {"Seat", ovUnitSeat},     {"IN", ovUnitInch},
        {"m", ovUnitMeter},       {"", ovUnitCentimeter},   {"km", ovUnitCentimeter}, {"mm ", ovUnitCentimeter},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnitFromName(QString::fromLatin1(c.text), ovUnitCentimeter), c.expected) << c.text;
    // The empty abbreviation of "none" never matches, whatever the default.
    EXPECT_EQ(UnitFromName(QString(), ovUnitPixel), ovUnitPixel);
}

TEST(Geometry, PointInRectFIncludesAllEdges)
{
    // The right edge lies at 10 + 30 = 40 and the bottom edge at 20 + 40 = 60; a point exactly on
    // them still counts as inside.
    const QRectF r(10, 20, 30, 40);
    EXPECT_TRUE(PointInRectF(r, {10, 20}));
    EXPECT_TRUE(PointInRectF(r, {40, 60}));
    EXPECT_TRUE(PointInRectF(r, {25, 60}));
    EXPECT_FALSE(PointInRectF(r, {40.01, 30}));
    EXPECT_FALSE(PointInRectF(r, {9.99, 30}));
    // A rectangle of negative size holds no point.
    EXPECT_FALSE(PointInRectF(QRectF(10, 10, -5, 5), {8, 12}));
    // The last two members of TRectF are width and height, not right and bottom: read as a corner,
    // 30, 40 would exclude the point 40, 60.
    EXPECT_TRUE(PointInRectF(TRectF{10, 20, 30, 40}, TPointF{40, 60}));
    EXPECT_FALSE(PointInRectF(TRectF{10, 20, 30, 40}, TPointF{40, 60.5f}));
}

TEST(Geometry, DirectionAngle)
{
    struct Case {
        QPointF to;
        double angle;
    };
    // Angles are in degrees from the positive x axis towards positive y, so on a surface with y
    // pointing down they run clockwise. Results lie in 0 to below 360: up and to the right is 315,
    // not -45.
    const Case cases[] = {{{10, 0}, 0},  {{0, 10}, 90},  {{-10, 0}, 180},  {{0, -10}, 270},
                          {{0, 0}, 270}, {{10, 10}, 45}, {{10, -10}, 315}, {{-10, 10}, 135}};
    for (const Case& c : cases)
        EXPECT_NEAR(DirectionAngle({0, 0}, c.to), c.angle, 1e-9) << c.to.x() << "," << c.to.y();
    // Two equal points have no direction; the result is fixed at exactly 270, hence the zero
    // tolerance, and does not depend on where the points lie.
    EXPECT_NEAR(DirectionAngle(QPointF(5, 5), QPointF(5, 5)), 270, 0);
    EXPECT_NEAR(DirectionAngle(TPointF{0, 0}, TPointF{-1, 0}), 180, 1e-9);
}

TEST(Geometry, RoundRectPathFollowsTheCorners)
{
    QPainterPath path;
    AddRoundRectToPath(path, QRectF(10, 20, 100, 50), 10);
    EXPECT_EQ(path.boundingRect(), QRectF(10, 20, 100, 50));
    EXPECT_TRUE(path.contains(QPointF(60, 45)));
    // The corner itself is cut off, the point where the arc meets the edge is not.
    EXPECT_FALSE(path.contains(QPointF(10.5, 20.5)));
    // The top-left arc has its centre at (20, 30) and radius 10. This point is 9 away from it and
    // so inside, while (10.5, 20.5) is about 13.4 away and outside.
    EXPECT_TRUE(path.contains(QPointF(20, 21)));
    // One closed figure: it starts at the top edge, not at the origin.
    EXPECT_EQ(path.elementAt(0).type, QPainterPath::MoveToElement);
    // The start is the right end of the straight top edge, just before the top-right arc: 10 + 100
    // - 10 = 100.
    EXPECT_NEAR(path.elementAt(0).x, 100, 1e-9);
    EXPECT_NEAR(path.elementAt(0).y, 20, 1e-9);
    EXPECT_EQ(path.currentPosition(), QPointF(100, 20));

    // Radius 0 must give a plain rectangle, with the area right at the corner included.
    QPainterPath square;
    AddRoundRectToPath(square, QRectF(0, 0, 20, 20), 0);
    EXPECT_TRUE(square.contains(QPointF(0.5, 0.5)));
    EXPECT_EQ(square.boundingRect(), QRectF(0, 0, 20, 20));
}

TEST(Colours, LightenColor)
{
    EXPECT_EQ(LightenColor(0x00F5F4F3), 0x00FFFEFD); // 245 -> 255, 244 -> 254, 243 -> 253
    EXPECT_EQ(LightenColor(0x00000000), 0x000A0A0A);
    // Each channel gains 10 and stops at 255, so white stays white instead of wrapping round to 9.
    EXPECT_EQ(LightenColor(0x00FFFFFF), 0x00FFFFFF);
    // ov::clNone is a marker, not a colour to calculate with, and must come back unchanged.
    EXPECT_EQ(LightenColor(ov::clNone), ov::clNone);
}

TEST(Colours, HexTexts)
{
    EXPECT_EQ(ColorToHexRGB(qRgba(16, 32, 48, 255)), QStringLiteral("#102030"));
    EXPECT_EQ(ColorToHexARGB(qRgba(16, 32, 48, 255)), QStringLiteral("#FF102030"));
    EXPECT_EQ(ColorToHexARGB(qRgba(0xAB, 0xCD, 0xEF, 0x01)), QStringLiteral("#01ABCDEF"));
    EXPECT_EQ(ColorToHexRGB(0), QStringLiteral("#000000"));
}

TEST(Colours, GuestScoreColor)
{
    // The score is limited to 100 either way and adds up to 160 to a base of 30: 150 counts as 100
    // and gives 190, 50 gives 30 + 80 = 110. Positive scores raise green, negative ones red, and
    // alpha stays 200.
    EXPECT_EQ(GuestScoreColor(150), qRgba(30, 190, 30, 200));
    EXPECT_EQ(GuestScoreColor(100), GuestScoreColor(150));
    EXPECT_EQ(GuestScoreColor(-0.4), qRgba(30, 30, 30, 200));
    EXPECT_EQ(GuestScoreColor(50), qRgba(30, 110, 30, 200));
    EXPECT_EQ(GuestScoreColor(-50), qRgba(110, 30, 30, 200));
    EXPECT_EQ(GuestScoreColor(-1000), qRgba(190, 30, 30, 200));
    // Halves round to even: 0.5 -> 0, 1.5 -> 2 (2 * 160 / 100 = 3).
    EXPECT_EQ(GuestScoreColor(0.5), qRgba(30, 30, 30, 200));
    EXPECT_EQ(GuestScoreColor(1.5), qRgba(30, 33, 30, 200));
    // NaN counts as a score of 0. It has to be caught before the conversion to an integer, which
    // would be undefined for it.
    EXPECT_EQ(GuestScoreColor(std::numeric_limits<double>::quiet_NaN()), qRgba(30, 30, 30, 200));
}

TEST(Colours, HSVToColor)
{
    // The colours of the first guest group (hue 75 degrees).
    EXPECT_EQ(HSVToColor(0.95, 0.1, 75), 0x00DAF2EC);
    // The arguments are value, saturation and hue, and the result holds blue, green, red from the
    // high byte down. Here the largest channel is 0.95 * 255 = 242 (F2, green) and the smallest
    // 242.25 * 0.955 = 231 (E7, blue).
    EXPECT_EQ(HSVToColor(0.95, 0.045, 75), 0x00E7F2F0);
    EXPECT_EQ(HSVToColor(0.9, 0.045, 75), 0x00DBE6E3);
    // Without saturation the hue has no effect, and 127.5 is rounded up to 0x80.
    EXPECT_EQ(HSVToColor(0.5, 0, 200), 0x00808080);
    EXPECT_EQ(HSVToColor(1, 1, 0), 0x000000FF);   // red
    EXPECT_EQ(HSVToColor(1, 1, 120), 0x0000FF00); // green
    EXPECT_EQ(HSVToColor(1, 1, 240), 0x00FF0000); // blue
    EXPECT_EQ(HSVToColor(1, 1, 300), 0x00FF00FF); // magenta, the last sector
    // Hues outside 0..359 fall into the last sector rather than anywhere else.
    EXPECT_EQ(HSVToColor(1, 1, 1e300), HSVToColor(1, 1, -60));
}

TEST(SharedGraphics, ObjectsHaveTheirSettings)
{
    // The index is the relation value plus 6. Negative values are red and the others, zero
    // included, green; the strength shows only in the alpha.
    EXPECT_EQ(RelationColors[0], qRgba(255, 0, 0, 255));  // -6
    EXPECT_EQ(RelationColors[5], qRgba(255, 0, 0, 96));   // -1
    EXPECT_EQ(RelationColors[6], qRgba(0, 192, 0, 64));   // 0
    EXPECT_EQ(RelationColors[12], qRgba(0, 192, 0, 255)); // +6

    EXPECT_EQ(SharedBrushClear.color().rgba(), qRgba(255, 255, 255, 0));
    EXPECT_EQ(SharedBrushGreenC8.color().rgba(), qRgba(0, 160, 0, 200));
    EXPECT_EQ(SharedBrushNavy.color().rgba(), qRgba(0, 0, 128, 255));
    EXPECT_EQ(SharedHatchBrush.style(), Qt::FDiagPattern);
    EXPECT_EQ(SharedHatchBrush.color().rgba(), qRgba(0, 0, 0, 128));

    EXPECT_EQ(SharedPenGridDot.color().rgba(), qRgba(0, 0, 255, 64));
    // Qt counts dash lengths in pen widths, so the same pattern gets longer on a wider pen.
    EXPECT_EQ(SharedPenGridDot.dashPattern(), QList<qreal>({1, 1}));
    EXPECT_EQ(SharedPenMaroonDash.dashPattern(), QList<qreal>({3, 1}));
    EXPECT_EQ(SharedPenNavyDashDotFine.dashPattern(), QList<qreal>({3, 1, 1, 1}));
    // A cosmetic pen keeps its width on the device whatever the painter's scale; the pen without
    // "Fine" is scaled with the drawing.
    EXPECT_TRUE(SharedPenMaroonDashFine.isCosmetic());
    EXPECT_FALSE(SharedPenMaroonDash.isCosmetic());
    EXPECT_EQ(SharedPenMaroonDashFine.color(), SharedPenMaroonDash.color());
    EXPECT_DOUBLE_EQ(SharedPenMaroonDashDot.widthF(), 0.125);
    EXPECT_DOUBLE_EQ(SharedPenBlack2.widthF(), 2);
    EXPECT_DOUBLE_EQ(SharedPenRelation.widthF(), 1.5);
    EXPECT_EQ(SharedPenRelation.capStyle(), Qt::RoundCap);
    EXPECT_DOUBLE_EQ(SharedPenRelationEndCap.Height, 5);
    EXPECT_DOUBLE_EQ(SharedPenRelationEndCap.Width, 3);
    EXPECT_EQ(SharedPenHitTest.color().alpha(), 0);
    EXPECT_DOUBLE_EQ(SharedPenHitTest.widthF(), 5);

    EXPECT_EQ(SharedFontArial11px.pixelSize(), 11);
    EXPECT_EQ(SharedFontArial32px.pixelSize(), 32);
    EXPECT_DOUBLE_EQ(SharedFontArial8pt.pointSizeF(), 8);
    EXPECT_GT(SharedBitmapDpiX, 0);

    EXPECT_EQ(SharedFormatFarNear.Alignment, TStringAlignment::Far);
    EXPECT_EQ(SharedFormatFarNear.LineAlignment, TStringAlignment::Near);
    EXPECT_FALSE(SharedFormatCentre.Trimming);
    EXPECT_TRUE(SharedFormatCentreFar.Trimming);
    EXPECT_TRUE(SharedFormatVertical.DirectionVertical);
    EXPECT_TRUE(SharedFormatVertical.NoWrap);

    // A second call leaves recoloured objects alone.
    SharedBrushText.setColor(Qt::red);
    InitSharedGraphics();
    EXPECT_EQ(SharedBrushText.color(), QColor(Qt::red));
    SharedBrushText.setColor(Qt::black);
}

TEST(ImageAttributes, ColourMatricesAndRemapTable)
{
    const QRgb px = qRgba(100, 150, 200, 255);
    // Uses an image with straight alpha on the way in and converts back to it on the way out.
    // Channels of a premultiplied pixel would be scaled by alpha and could not be compared with
    // the matrix results.
    const auto through = [](QRgb p, const TImageAttributes& a) {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setPixel(0, 0, p);
        return ApplyImageAttributes(img, a).convertToFormat(QImage::Format_ARGB32).pixel(0, 0);
    };
    // Ghost: grey 0.4 (R + G + B) (clamped), alpha 0.2 (R + G + B + A).
    const QRgb ghost = through(qRgba(50, 50, 50, 255), GhostAttributes);
    // Traced for 50, 50, 50, 255: grey is 0.4 * 150 = 60 and alpha 0.2 * (150 + 255) = 81, both
    // well below the clamp.
    EXPECT_NEAR(qRed(ghost), 60, 1);
    EXPECT_NEAR(qAlpha(ghost), 81, 1);
    EXPECT_EQ(qRed(ghost), qBlue(ghost));
    // Greyscale keeps alpha and weighs the channels 0.3 / 0.59 / 0.11.
    const QRgb grey = through(px, GreyscaleAttributes);
    EXPECT_NEAR(qRed(grey), 100 * 0.3 + 150 * 0.59 + 200 * 0.11, 1);
    EXPECT_EQ(qAlpha(grey), 255);
    // Alpha 30 % keeps the colour.
    const QRgb faded = through(px, Alpha30Attributes);
    EXPECT_NEAR(qAlpha(faded), 77, 1);
    EXPECT_NEAR(qRed(faded), 100, 2);
    // Disabled halves alpha.
    EXPECT_NEAR(qAlpha(through(px, DisabledAttributes)), 128, 1);
    // A fully transparent pixel stays invisible even through a matrix that
    // feeds colour into alpha.
    EXPECT_EQ(qAlpha(through(qRgba(255, 255, 255, 0), GhostAttributes)), 0);

    // Black remap: every opaque grey up to 239 turns black, 240 and above stay.
    EXPECT_EQ(BlackRemapAttributes.RemapTable.size(), 242);
    EXPECT_EQ(through(qRgba(239, 239, 239, 255), BlackRemapAttributes), qRgba(0, 0, 0, 255));
    EXPECT_EQ(through(qRgba(0, 0, 0, 255), BlackRemapAttributes), qRgba(0, 0, 0, 255));
    EXPECT_EQ(through(qRgba(240, 240, 240, 255), BlackRemapAttributes), qRgba(240, 240, 240, 255));
    // This and the next colour are not pure greys; they have mappings of their own, one to black
    // and one to a dark grey. A colour without an entry, like px below, passes unchanged.
    EXPECT_EQ(through(qRgba(170, 168, 164, 255), BlackRemapAttributes), qRgba(0, 0, 0, 255));
    EXPECT_EQ(through(qRgba(212, 208, 200, 255), BlackRemapAttributes), qRgba(96, 96, 96, 255));
    EXPECT_EQ(through(px, BlackRemapAttributes), px);
}

TEST(ImageAttributes, DrawComposesOverTheTarget)
{
    QImage red(4, 4, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    QImage target = whiteImage(8, 8);
    QPainter p(&target);
    // Red at 40 % over white: green becomes 0.6 * 255 = 153, while red is 255 in both layers and
    // stays there. Pixel (6, 6) lies outside the 4 x 4 target and must not change.
    DrawImageAttributed(p, QRectF(0, 0, 4, 4), red, QRectF(0, 0, 4, 4), Alpha40Attributes);
    p.end();
    const QRgb mixed = target.pixel(1, 1);
    EXPECT_EQ(qRed(mixed), 255);
    EXPECT_NEAR(qGreen(mixed), 153, 2); // 60 % of the white shows through
    EXPECT_EQ(target.pixel(6, 6), qRgb(255, 255, 255));
}

TEST(Strings, OriginAlignment)
{
    // Digits of equal height without descenders keep the ink close to the middle of the line, so
    // its centre can be compared with the anchor point.
    const QString text = QStringLiteral("88");
    for (const auto& [format, anchored] :
         {std::pair{&SharedFormatFarCentreNoTrim, "far"}, std::pair{&SharedFormatNearCentreNoTrim, "near"},
          std::pair{&SharedFormatCentre, "centre"}}) {
        QImage img = whiteImage(100, 40);
        QPainter p(&img);
        DrawString(p, text, SharedFontArial11px, SharedBrushBlack, QPointF(50, 20), *format);
        const QRectF measured = MeasureString(p, text, SharedFontArial11px, QPointF(50, 20), *format);
        p.end();
        const QRect ink = darkPixels(img);
        // Needed before the edge checks: a null rectangle has its right edge at -1 and would pass
        // the "far" comparison with nothing drawn.
        ASSERT_FALSE(ink.isNull()) << anchored;
        EXPECT_TRUE(measured.adjusted(-1, -1, 1, 1).contains(QRectF(ink))) << anchored;
        EXPECT_NEAR(ink.center().y(), 20, 3) << anchored;
        if (format == &SharedFormatFarCentreNoTrim)
            EXPECT_LE(ink.right(), 50);
        else if (format == &SharedFormatNearCentreNoTrim)
            EXPECT_GE(ink.left(), 50);
        else
            EXPECT_NEAR(ink.center().x(), 50, 2);
    }
}

TEST(Strings, BaselineAndLayoutBox)
{
    QImage img = whiteImage(100, 60);
    QPainter p(&img);
    DrawStringAtBaseline(p, QPointF(10, 30), QStringLiteral("H"), SharedBrushBlack, SharedFormatNearNear,
                         SharedFontArial20px);
    QRectF bounds;
    MeasureStringAtBaseline(p, QPointF(10, 30), QStringLiteral("H"), bounds, SharedFormatNearNear, SharedFontArial20px);
    p.end();
    const QRect ink = darkPixels(img);
    ASSERT_FALSE(ink.isNull());
    // The y of 30 is the baseline, not the top of the text. An H stands on it without a descender,
    // so its lowest ink row must be at 30 or just above.
    EXPECT_LE(ink.bottom(), 30);
    EXPECT_GE(ink.bottom(), 28);
    EXPECT_LT(bounds.top(), ink.top());
    EXPECT_GT(bounds.bottom(), 30); // the descent lies below the baseline

    // A layout box clips, trimmed or not; text drawn at an origin runs freely.
    for (bool trimming : {true, false}) {
        QImage boxImg = whiteImage(100, 40);
        QPainter q(&boxImg);
        // A copy, so that changing the trimming and wrapping does not alter the shared format for
        // other users.
        TStringFormat f = SharedFormatNearNear;
        f.Trimming = trimming;
        f.NoWrap = true;
        DrawString(q, QStringLiteral("WWWWWW"), SharedFontArial20px, SharedBrushBlack, QRectF(10, 5, 20, 30), f);
        q.end();
        // The box ends at 10 + 20 = 30, far short of the width of six capital Ws.
        EXPECT_LE(darkPixels(boxImg).right(), 30);
    }
    QImage free = whiteImage(100, 40);
    QPainter q(&free);
    DrawString(q, QStringLiteral("WWWWWW"), SharedFontArial20px, SharedBrushBlack, QPointF(10, 5),
               SharedFormatNearNear);
    q.end();
    EXPECT_GT(darkPixels(free).right(), 40);

    // Wrapped at words inside the box: two words, two lines.
    QImage wrapped = whiteImage(100, 60);
    QPainter w(&wrapped);
    DrawString(w, QStringLiteral("HH HH"), SharedFontArial20px, SharedBrushBlack, QRectF(10, 5, 40, 50),
               SharedFormatNearNear);
    w.end();
    // One line of capitals at 20 px is well under 30 pixels high, so more than that proves that
    // the second word went to a new line.
    EXPECT_GT(darkPixels(wrapped).height(), 30);
}

TEST(Strings, VerticalTextRunsDownwards)
{
    QImage img = whiteImage(60, 120);
    QPainter p(&img);
    DrawString(p, QStringLiteral("WWWW"), SharedFontArial11px, SharedBrushBlack, QRectF(10, 10, 40, 100),
               SharedFormatVertical);
    p.end();
    const QRect ink = darkPixels(img);
    ASSERT_FALSE(ink.isNull());
    // Four Ws side by side are wider than they are high; only text running downwards makes the ink
    // taller than wide.
    EXPECT_GT(ink.height(), ink.width());
    EXPECT_GE(ink.top(), 10);
}

TEST(Arrows, RelationLineEndsInAFilledArrow)
{
    QImage img = whiteImage(60, 20);
    QPainter p(&img);
    // The copy is coloured black so that darkPixels counts the whole line, and the shared pen
    // keeps its own colour.
    QPen pen = SharedPenRelation;
    pen.setColor(Qt::black);
    DrawLineWithArrowCap(p, pen, SharedPenRelationEndCap, QPointF(5, 10), QPointF(50, 10));
    p.end();
    const QRect ink = darkPixels(img);
    // The arrow's tip ends at the line's end point, x = 50, and does not stick out beyond it.
    EXPECT_LE(ink.right(), 50);
    EXPECT_GT(ink.right(), 44); // past the arrow's base
    // Near the tip the arrow is wider than the line (3 x 1.5 = 4.5 units).
    const QRect base = darkPixels(img, QRect(43, 0, 2, 20));
    // Columns 20 and 21 are far from the tip and show the bare line, 1.5 wide, for comparison with
    // the arrow.
    const QRect shaft = darkPixels(img, QRect(20, 0, 2, 20));
    EXPECT_GT(base.height(), shaft.height());
}
