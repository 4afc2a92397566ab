/*
 * Checks the rulers in two ways: the figures that RulerScale computes, and the pixels the paint
 * functions leave on a white image. The pixel tests take tick positions and lengths from
 * RulerScale, so its own test has to hold for them to mean much. A tick with index i is expected
 * at inset + i * Step, less the scroll offset. Ticks are measured as dark runs from the edge, and
 * labels are found merely as ink in a small box, without reading the digit.
 */
#include "foundation/drawing.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

bool dark(const QImage& img, int x, int y)
{
    // Points outside the image count as light. This ends the run in tickAt at the far edge and
    // lets it try column -1.
    if (!img.rect().contains(x, y))
        return false;
    const QRgb p = img.pixel(x, y);
    return qGray(p) < 128;
}

// Length of the dark run that starts at the ruler's edge, along the column
// (horizontal ruler) or the row (vertical ruler) nearest to `at`.
int tickAt(const QImage& img, double at, bool horizontal)
{
    int best = 0;
    // Tries the pixel at floor(at) and one on either side, so rounding in the painter does not
    // matter, and keeps the longest run. Ticks must be more than three pixels apart for this;
    // millimetres at full zoom are 3.78 apart.
    for (int c = static_cast<int>(std::floor(at)) - 1; c <= static_cast<int>(std::floor(at)) + 1; ++c) {
        int run = 0;
        while (horizontal ? dark(img, c, run) : dark(img, run, c))
            ++run;
        best = std::max(best, run);
    }
    return best;
}

bool inkIn(const QImage& img, const QRect& r)
{
    // QRect's bottom() and right() are inclusive, hence <=. A box at x = 41 with width 6 covers
    // columns 41 to 46.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (dark(img, x, y))
                return true;
    return false;
}

// Zoom is a percentage here, as the paint functions take it, while RulerScale takes a factor: 50
// here goes with 0.5 there.
QImage paintRuler(bool horizontal, TOVUnit unit, double zoom, int scroll = 0)
{
    QImage img(horizontal ? QSize(400, 30) : QSize(30, 400), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    if (horizontal)
        PaintHorizontalRuler(unit, p, 400, zoom, scroll);
    else
        PaintVerticalRuler(unit, p, 400, zoom, scroll);
    return img;
}

const double dpi = 96.0;
// Index 0 stands 0.3 mm in from the edge, which is about 1.13 pixels at 96 dpi.
const double inset = dpi * 0.3 / 25.4;

} // namespace

TEST(Rulers, ScaleFollowsUnitAndZoom)
{
    struct Case {
        TOVUnit unit;
        double zoom;
        int tick, label, c;
        int extraA, extraB, extraC;
    };
    // Ticks thin out as zoom falls, to stay apart: for inches, 125 steps at zoom 1 and 500 at 0.25
    // both come to 12 pixels. Inch indexes count thousandths, so 125 is an eighth of an inch.
    const Case cases[] = {
        {ovUnitCentimeter, 2.0, 1, 10, 1, 3, 5, 2},  {ovUnitCentimeter, 1.0, 1, 10, 1, 3, 5, 2},
        {ovUnitCentimeter, 0.75, 1, 20, 1, 3, 5, 2}, {ovUnitCentimeter, 0.5, 5, 50, 1, 6, 0, 4},
        {ovUnitCentimeter, 0.3, 5, 50, 1, 6, 0, 4},  {ovUnitCentimeter, 0.25, 10, 100, 50, 6, 0, 4},
        {ovUnitInch, 1.0, 125, 1000, 250, 2, 2, 4},  {ovUnitInch, 0.5, 250, 1000, 250, 2, 2, 4},
        {ovUnitInch, 0.4, 250, 2000, 250, 2, 2, 4},  {ovUnitInch, 0.25, 500, 5000, 500, 2, 3, 0},
        {ovUnitMillimeter, 0.1, 1, 10, 1, 3, 5, 2},  {ovUnitPixel, 3.0, 1, 10, 1, 3, 5, 2},
    };
    for (const Case& c : cases) {
        const TRulerScale s = RulerScale(c.unit, dpi, c.zoom);
        SCOPED_TRACE(testing::Message() << "unit " << int(c.unit) << " zoom " << c.zoom);
        EXPECT_EQ(s.TickEvery, c.tick);
        EXPECT_EQ(s.LabelEvery, c.label);
        EXPECT_EQ(s.MultipleC, c.c);
        EXPECT_EQ(s.ExtraA, c.extraA);
        EXPECT_EQ(s.ExtraB, c.extraB);
        EXPECT_EQ(s.ExtraC, c.extraC);
        // For every unit but inches one step is a millimetre, pixels included: at zoom 3 that is
        // about 11.34 pixels.
        EXPECT_DOUBLE_EQ(s.Step, c.unit == ovUnitInch ? dpi * c.zoom / 1000 : dpi / 25.4 * c.zoom);
    }
    const TRulerScale cm = RulerScale(ovUnitCentimeter, dpi, 1.0);
    // The lengths fit a base of 4 with the extras added: 4 + 2 = 6, then 5 more for the half
    // centimetre and 3 more for the full one.
    EXPECT_EQ(cm.TickLength(1), 6);   // millimetre
    EXPECT_EQ(cm.TickLength(5), 11);  // half centimetre
    EXPECT_EQ(cm.TickLength(10), 14); // centimetre
    const TRulerScale in = RulerScale(ovUnitInch, dpi, 1.0);
    EXPECT_EQ(in.TickLength(125), 4);
    EXPECT_EQ(in.TickLength(250), 8);
    EXPECT_EQ(in.TickLength(500), 10);
    EXPECT_EQ(in.TickLength(1000), 12);
}

TEST(Rulers, HorizontalCentimetresAtFullZoomLabelEveryCentimetre)
{
    const QImage img = paintRuler(true, ovUnitCentimeter, 100);
    const TRulerScale s = RulerScale(ovUnitCentimeter, dpi, 1.0);
    for (int i = 0; i <= 60; ++i) {
        const double x = inset + i * s.Step;
        EXPECT_NEAR(tickAt(img, x, true), s.TickLength(i), 1) << "mm " << i;
    }
    // Midway between two millimetres, x is about 6.8, so columns 5 to 7 must be clear between the
    // ticks at 4.9 and 8.7.
    EXPECT_EQ(tickAt(img, inset + 1.5 * s.Step, true), 0);
    // "0" right of its tick, then one digit per centimetre right of the tick.
    EXPECT_TRUE(inkIn(img, QRect(std::lround(inset) + 2, 13, 8, 11)));
    for (int cm = 1; cm <= 9; ++cm) {
        const int x = static_cast<int>(std::lround(inset + cm * 10 * s.Step));
        // The box starts at row 15, below the longest tick of 14, so that tick ink cannot pass for
        // a digit.
        EXPECT_TRUE(inkIn(img, QRect(x + 2, 15, 6, 9))) << "cm " << cm;
        EXPECT_FALSE(inkIn(img, QRect(x - 8, 15, 6, 9))) << "cm " << cm; // no tens yet
    }
}

TEST(Rulers, HorizontalCentimetresAtHalfZoomLabelEveryFifthCentimetre)
{
    const QImage img = paintRuler(true, ovUnitCentimeter, 50);
    const TRulerScale s = RulerScale(ovUnitCentimeter, dpi, 0.5);
    for (int i = 0; i <= 150; ++i) {
        const double x = inset + i * s.Step;
        if (i % 5 == 0) {
            EXPECT_NEAR(tickAt(img, x, true), s.TickLength(i), 1) << "mm " << i;
        }
    }
    // Index 2 lies near x = 4.9, between the drawn ticks at 1.1 and 10.6.
    EXPECT_EQ(tickAt(img, inset + 2 * s.Step, true), 0); // no millimetre ticks
    for (int cm = 1; cm <= 14; ++cm) {
        const int x = static_cast<int>(std::lround(inset + cm * 10 * s.Step));
        EXPECT_EQ(inkIn(img, QRect(x + 2, 16, 6, 8)), cm % 5 == 0) << "cm " << cm;
    }
    // At 10 cm the tens digit stands left of the tick.
    const int x10 = static_cast<int>(std::lround(inset + 100 * s.Step));
    EXPECT_TRUE(inkIn(img, QRect(x10 - 8, 16, 7, 8)));
}

TEST(Rulers, ScrollOffsetShiftsTheTicks)
{
    const QImage img = paintRuler(true, ovUnitCentimeter, 100, 100);
    const TRulerScale s = RulerScale(ovUnitCentimeter, dpi, 1.0);
    // Index 27 is the first tick in view: 1.13 + 102.05 - 100 is about 3.2, while index 26 falls
    // left of the image.
    for (int i = 27; i <= 40; ++i)
        EXPECT_NEAR(tickAt(img, inset + i * s.Step - 100, true), s.TickLength(i), 1) << "mm " << i;
    // Ticks continue to the far end of the ruler.
    const int last = static_cast<int>((100 + 400 - inset) / s.Step);
    EXPECT_NEAR(tickAt(img, inset + last * s.Step - 100, true), s.TickLength(last), 1);
}

TEST(Rulers, VerticalInches)
{
    const QImage img = paintRuler(false, ovUnitInch, 100);
    const TRulerScale s = RulerScale(ovUnitInch, dpi, 1.0);
    for (int i = 0; i <= 4000; i += 125)
        EXPECT_NEAR(tickAt(img, inset + i * s.Step, false), s.TickLength(i), 1) << "index " << i;
    for (int inch = 0; inch <= 3; ++inch) {
        const int y = static_cast<int>(std::lround(inset + inch * 1000 * s.Step));
        // The box starts at column 12, just past the longest inch tick, which covers columns 0 to
        // 11.
        EXPECT_TRUE(inkIn(img, QRect(12, y + 3, 8, 10))) << "inch " << inch;
    }
    EXPECT_FALSE(inkIn(img, QRect(12, static_cast<int>(inset + 500 * s.Step) + 3, 8, 10)));
}

TEST(Rulers, ZeroZoomPaintsNothing)
{
    // At zoom 0 the step would be 0 and all ticks would fall on one spot, so the ruler has to stay
    // blank.
    const QImage img = paintRuler(true, ovUnitCentimeter, 0);
    EXPECT_FALSE(inkIn(img, img.rect()));
}
