/*
 * Works out how a ruler is divided for a unit, a resolution and a zoom, then paints it along the
 * horizontal or the vertical axis. RulerScale turns these inputs into a step in device pixels per
 * index and into the index intervals for ticks and labels. The walk visits those indexes and hands
 * positions to the painter's callbacks, which differ only in axis and label placement. Nothing is
 * kept between calls, and the canvas state is restored after painting.
 */
#include "foundation/drawing.h"

#include <QPaintDevice>
#include <QPainter>

#include <numeric>

// The extras add up when an index meets several multiples. In centimetres at full zoom, index 1
// gives 4 + 2 = 6, index 5 gives 4 + 2 + 5 = 11 and index 10 gives 4 + 3 + 2 + 5 = 14.
int TRulerScale::TickLength(int index) const
{
    int length = 4;
    if (index % MultipleA == 0)
        length += ExtraA;
    if (index % MultipleC == 0)
        length += ExtraC;
    if (index % MultipleB == 0)
        length += ExtraB;
    return length;
}

// Zoom is a factor here (1 is full size), while the paint functions take a percentage and divide
// it by 100.
TRulerScale RulerScale(TOVUnit unit, double resolution, double zoom)
{
    TRulerScale s;
    const double z = zoom;
    if (unit == ovUnitInch) {
        // One index is a thousandth of an inch.
        s.Divisor = 1000;
        // At 96 dpi and zoom 1 an index is 0.096 pixels wide, so the labels, 1000 indexes apart,
        // stand 96 pixels apart.
        s.Step = (resolution / 10.0) * z / (s.Divisor / 10.0);
        s.TickEvery = z <= 0.25 ? 500 : (z > 0.5 ? 125 : 250);
        s.LabelEvery = z <= 0.25 ? 5000 : (z <= 0.4 ? 2000 : 1000);
        s.MultipleA = 1000;
        s.MultipleB = 500;
        s.MultipleC = z <= 0.25 ? 500 : 250;
        if (z <= 0.25) {
            s.ExtraA = 2, s.ExtraB = 3, s.ExtraC = 0;
        } else {
            s.ExtraA = 2, s.ExtraB = 2, s.ExtraC = 4;
        }
        return s;
    }

    // One index is a millimetre.
    s.Divisor = 10;
    s.Step = (resolution / 25.4) * z / (s.Divisor / 10.0);
    s.MultipleA = 10;
    s.MultipleB = 5;
    s.MultipleC = 1;
    s.ExtraA = 3, s.ExtraB = 5, s.ExtraC = 2;
    s.TickEvery = 1;
    s.LabelEvery = 10;
    // Units other than inch and centimetre keep a tick for each index and a label for every tenth
    // at any zoom; only centimetres are thinned out below.
    if (unit != ovUnitCentimeter)
        return s;

    s.TickEvery = z <= 0.25 ? 10 : (z > 0.5 ? 1 : 5);
    s.LabelEvery = z <= 0.25 ? 100 : (z <= 0.5 ? 50 : (z >= 1 ? 10 : 20));
    if (z <= 0.25)
        s.MultipleC = 50;
    if (z <= 0.5) {
        s.ExtraA = 6, s.ExtraB = 0, s.ExtraC = 4;
    }
    return s;
}

namespace {

// 0.3 mm in device pixels: the ruler's zero sits that far in from its start.
double zeroInset(double resolution) { return resolution * 0.3 / 25.4; }

template <typename DrawTick, typename DrawLabel>
void walkRuler(const TRulerScale& s, int length, int scrollOffset, DrawTick drawTick, DrawLabel drawLabel)
{
    // A zero step would never reach the end of the loop. The negated comparison also turns away
    // NaN.
    if (!(s.Step > 0))
        return;
    const double end = static_cast<double>(scrollOffset) + length;
    // Only indexes that carry a tick or a label matter.
    const long long every = std::gcd(s.TickEvery, s.LabelEvery);
    // The walk starts at zero even when scrolled, so the positions stay relative to the ruler's
    // origin and the canvas translation moves them into view.
    for (long long i = 0; i * s.Step <= end; i += every) {
        const int index = static_cast<int>(i);
        const double at = i * s.Step;
        if (index % s.TickEvery == 0)
            drawTick(at, s.TickLength(index));
        if (index % s.LabelEvery == 0)
            drawLabel(at, index / s.Divisor);
    }
}

} // namespace

void PaintHorizontalRuler(TOVUnit unit, QPainter& canvas, int length, double zoom, int scrollOffset)
{
    const double resolution = canvas.device() ? canvas.device()->logicalDpiX() : 96.0;
    const TRulerScale s = RulerScale(unit, resolution, zoom / 100.0);
    canvas.save();
    canvas.translate(zeroInset(resolution) - scrollOffset, 0);
    canvas.setPen(SharedPenBlack);
    walkRuler(
        s, length, scrollOffset, [&](double x, int tick) { canvas.drawLine(QPointF(x, 0), QPointF(x, tick)); },
        [&](double x, int n) {
            if (n == 0) {
                DrawString(canvas, QStringLiteral("0"), SharedFontArial11px, SharedBrushBlack, QPointF(x + 9, 18),
                           SharedFormatFarCentreNoTrim);
                return;
            }
            // The tick runs between the tens and the last digit.
            if (n / 10 != 0)
                DrawString(canvas, QString::number(n / 10), SharedFontArial11px, SharedBrushBlack, QPointF(x + 1, 18),
                           SharedFormatFarCentreNoTrim);
            DrawString(canvas, QString::number(n % 10), SharedFontArial11px, SharedBrushBlack, QPointF(x + 1, 18),
                       SharedFormatNearCentreNoTrim);
        });
    canvas.restore();
}

void PaintVerticalRuler(TOVUnit unit, QPainter& canvas, int length, double zoom, int scrollOffset)
{
    const double resolution = canvas.device() ? canvas.device()->logicalDpiY() : 96.0;
    const TRulerScale s = RulerScale(unit, resolution, zoom / 100.0);
    canvas.save();
    canvas.translate(0, zeroInset(resolution) - scrollOffset);
    canvas.setPen(SharedPenBlack);
    walkRuler(
        s, length, scrollOffset, [&](double y, int tick) { canvas.drawLine(QPointF(0, y), QPointF(tick, y)); },
        [&](double y, int n) {
            DrawString(canvas, QString::number(n), SharedFontArial11px, SharedBrushBlack, QPointF(12, y + 8),
                       SharedFormatNearCentreNoTrim);
        });
    canvas.restore();
}
