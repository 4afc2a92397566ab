/*
 * Supplies the shared pens, brushes, fonts, text formats and image attributes for painting,
 * together with helpers for drawing text, images, arrows and round rectangles and for working out
 * colours. InitSharedGraphics has to run before the shared objects are used, since until then they
 * hold only default values. Recoloured images go through ApplyImageAttributes, which
 * DrawImageAttributed calls for just the part it needs. Text drawn at a point and text measurement
 * take their box from the same helper, so the measured rectangle matches the drawn one. The
 * baseline variants only shift the point and pass it on.
 */
#include "foundation/drawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

// ---------------------------------------------------------------------------
// Measurement units

const std::array<QString, 9> OVUnitNames = {
    QString(),
    QStringLiteral("px"),
    QStringLiteral("mm"),
    QStringLiteral("cm"),
    QStringLiteral("in"),
    QStringLiteral("ft"),
    QStringLiteral("yd"),
    QStringLiteral("m"),
    QStringLiteral("seat"),
};

// The enum value doubles as the index into OVUnitNames, so the table must keep the order of the
// enum. Case is ignored, so "MM" finds millimetres, and a text that matches no name gives
// defaultUnit.
TOVUnit UnitFromName(const QString& text, TOVUnit defaultUnit)
{
    for (int u = ovUnitPixel; u <= ovUnitSeat; ++u) {
        if (text.compare(OVUnitNames[u], Qt::CaseInsensitive) == 0)
            return static_cast<TOVUnit>(u);
    }
    return defaultUnit;
}

// A value beyond the table gives the empty text instead of reading past its end.
QString UnitName(TOVUnit unit) { return unit < OVUnitNames.size() ? OVUnitNames[unit] : QString(); }

// ---------------------------------------------------------------------------
// Shared drawing objects

std::array<QRgb, 13> RelationColors{};

// Until InitSharedGraphics assigns them, these are default brushes without a fill style, so shapes
// filled with them show no fill.
QBrush SharedBrushHalfBlack;
QBrush SharedBrushBlack;
QBrush SharedBrushText;
QBrush SharedBrushCardText;
QBrush SharedBrushGrey;
QBrush SharedBrushSilverHalf;
QBrush SharedBrushClear;
QBrush SharedBrushWhite;
QBrush SharedBrushWhiteHalf;
QBrush SharedBrushWhiteD0;
QBrush SharedBrushGreenC8;
QBrush SharedBrushNavy;
QBrush SharedBrushSilverC8;
QBrush SharedBrushDarkGrey;

QPen SharedPenHalfBlack;
QPen SharedPenBlack;
QPen SharedPenBlack2;
QPen SharedPenGridDot;
QPen SharedPenRedDot;
QPen SharedPenBlueDot;
QPen SharedPenMaroonDash;
QPen SharedPenMaroonDashFine;
QPen SharedPenGreyDotFine;
QPen SharedPenNavyDashDotFine;
QPen SharedPenMaroonDashDot;
QPen SharedPenDarkGreyDot;
QPen SharedPenHitTest;
QPen SharedPenRelation;
// QPen has no arrow ends of its own, so the cap is kept beside the pen and both are handed to
// DrawLineWithArrowCap.
TArrowCap SharedPenRelationEndCap;

QFont SharedFontArial11px;
QFont SharedFontArial20px;
QFont SharedFontArial24px;
QFont SharedFontArial28px;
QFont SharedFontArial32px;
QFont SharedFontArial8pt;
QFont SharedFontWingdings10pt;

QBrush SharedHatchBrush;
double SharedBitmapDpiX = 96.0;

TStringFormat SharedFormatCentre;
TStringFormat SharedFormatNearCentreNoTrim;
TStringFormat SharedFormatFarCentreNoTrim;
TStringFormat SharedFormatNearCentre;
TStringFormat SharedFormatFarCentre;
TStringFormat SharedFormatCentreNear;
TStringFormat SharedFormatCentreFar;
TStringFormat SharedFormatNearNear;
TStringFormat SharedFormatNearFar;
TStringFormat SharedFormatFarNear;
TStringFormat SharedFormatFarFar;
TStringFormat SharedFormatVertical;

TImageAttributes GhostAttributes;
TImageAttributes GhostAttributes2;
TImageAttributes GhostAttributes3;
TImageAttributes DisabledAttributes;
TImageAttributes GreyscaleAttributes;
TImageAttributes Alpha30Attributes;
TImageAttributes Alpha30Attributes2;
TImageAttributes Alpha40Attributes;
TImageAttributes BlackRemapAttributes;

namespace {

// Set by the first InitSharedGraphics call, which makes later calls return at once.
bool sharedGraphicsReady = false;

QBrush solidBrush(int a, int r, int g, int b) { return QBrush(QColor(r, g, b, a)); }

enum class Dash { Solid, Dot, Dash, DashDot };

// Pens follow the old drawing model: flat caps and mitred joins, dash
// patterns in pen widths (dot 1-1, dash 3-1, dash-dot 3-1-1-1). A pen thinner
// than a hundredth of a unit was meant as "one device pixel whatever the
// scale", which is what a cosmetic pen of width 0 draws.
QPen makePen(int a, int r, int g, int b, qreal width, Dash dash = Dash::Solid)
{
    QPen pen(QColor(r, g, b, a));
    pen.setWidthF(width < 0.01 ? 0.0 : width);
    pen.setCosmetic(width < 0.01);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    switch (dash) {
    case Dash::Solid: break;
    case Dash::Dot: pen.setDashPattern({1, 1}); break;
    case Dash::Dash: pen.setDashPattern({3, 1}); break;
    case Dash::DashDot: pen.setDashPattern({3, 1, 1, 1}); break;
    }
    return pen;
}

QFont arialPixels(int pixels)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    return f;
}

QFont fontPoints(const QString& family, qreal points)
{
    QFont f(family);
    f.setPointSizeF(points);
    return f;
}

TStringFormat format(TStringAlignment align, TStringAlignment line, bool trimming = true)
{
    TStringFormat f;
    f.Alignment = align;
    f.LineAlignment = line;
    f.Trimming = trimming;
    return f;
}

// R, G and B rows all equal to `rgb` (with `toAlpha` into the alpha column),
// alpha row scaling alpha by `alpha`.
TImageAttributes greyMatrix(float rgb, float toAlpha, float alpha)
{
    // The matrix is stored row by row, with inputs as rows and outputs as columns. With 0.4, 0.2
    // and 0.2, opaque white gets alpha 3 * 0.2 + 0.2 = 0.8 and opaque black only 0.2, so dark
    // parts fade more than light ones. Colour sums above 1, such as 3 * 0.4, are clamped when the
    // matrix is applied.
    return TImageAttributes::FromMatrix({rgb, rgb, rgb, toAlpha, 0, //
                                         rgb, rgb, rgb, toAlpha, 0, //
                                         rgb, rgb, rgb, toAlpha, 0, //
                                         0,   0,   0,   alpha,   0, //
                                         0,   0,   0,   0,       1});
}

TImageAttributes alphaMatrix(float alpha)
{
    TImageAttributes::Matrix m = TImageAttributes::Identity();
    // Row 3, column 3 is the weight of the old alpha in the new one. The colour rows stay those of
    // the identity, so only opacity changes.
    m[3 * 5 + 3] = alpha;
    return TImageAttributes::FromMatrix(m);
}

} // namespace

// Creates fonts, so it must be called after the application object exists. Repeated calls do not
// reset the shared objects, so a change made to one of them elsewhere stays in force.
void InitSharedGraphics()
{
    if (sharedGraphicsReady)
        return;
    sharedGraphicsReady = true;

    static const int dislikeAlpha[6] = {255, 240, 208, 160, 128, 96};  // -6 .. -1
    static const int likeAlpha[7] = {64, 96, 128, 160, 208, 240, 255}; // 0 .. +6
    // The index is the relation value plus 6, with negative values in red: -2 lands on index 4
    // with alpha 128. The stronger the dislike, the more opaque the colour.
    for (int i = 0; i < 6; ++i)
        RelationColors[i] = qRgba(255, 0, 0, dislikeAlpha[i]);
    // Zero and positive values follow in green from index 6: zero has alpha 64, and +3 lands on
    // index 9 with alpha 160.
    for (int i = 0; i < 7; ++i)
        RelationColors[6 + i] = qRgba(0, 192, 0, likeAlpha[i]);

    SharedBrushHalfBlack = solidBrush(128, 0, 0, 0);
    SharedBrushBlack = solidBrush(255, 0, 0, 0);
    SharedBrushText = solidBrush(255, 0, 0, 0);
    SharedBrushCardText = solidBrush(255, 0, 0, 0);
    SharedBrushGrey = solidBrush(255, 128, 128, 128);
    SharedBrushSilverHalf = solidBrush(128, 192, 192, 192);
    SharedBrushClear = solidBrush(0, 255, 255, 255);
    SharedBrushWhite = solidBrush(255, 255, 255, 255);
    SharedBrushWhiteHalf = solidBrush(128, 255, 255, 255);
    SharedBrushWhiteD0 = solidBrush(208, 255, 255, 255);
    SharedBrushGreenC8 = solidBrush(200, 0, 160, 0);
    SharedBrushNavy = solidBrush(255, 0, 0, 128);
    SharedBrushSilverC8 = solidBrush(200, 192, 192, 192);
    SharedBrushDarkGrey = solidBrush(255, 64, 64, 64);

    SharedPenHalfBlack = makePen(128, 0, 0, 0, 1);
    SharedPenBlack = makePen(255, 0, 0, 0, 1);
    SharedPenBlack2 = makePen(255, 0, 0, 0, 2);
    SharedPenGridDot = makePen(64, 0, 0, 255, 1, Dash::Dot);
    SharedPenRedDot = makePen(255, 255, 0, 0, 1, Dash::Dot);
    SharedPenBlueDot = makePen(255, 0, 0, 255, 1, Dash::Dot);
    SharedPenMaroonDash = makePen(255, 128, 0, 0, 1, Dash::Dash);
    // A width of 0.001 falls under makePen's limit, so this pen and the two after it stay one
    // device pixel wide at any zoom.
    SharedPenMaroonDashFine = makePen(255, 128, 0, 0, 0.001, Dash::Dash);
    SharedPenGreyDotFine = makePen(255, 128, 128, 128, 0.001, Dash::Dot);
    SharedPenNavyDashDotFine = makePen(128, 0, 0, 128, 0.001, Dash::DashDot);
    // A width of 0.125 is above that limit, so this pen and the next one do scale with the
    // painter.
    SharedPenMaroonDashDot = makePen(255, 128, 0, 0, 0.125, Dash::DashDot);
    SharedPenDarkGreyDot = makePen(255, 64, 64, 64, 0.125, Dash::Dot);
    // With alpha 0 this pen leaves no visible trace; what it carries is its width of 5.
    SharedPenHitTest = makePen(0, 0, 0, 0, 5);
    SharedPenRelation = makePen(255, 0, 255, 0, 1.5);
    // Replaces the flat cap that makePen gives to every pen.
    SharedPenRelation.setCapStyle(Qt::RoundCap);
    SharedPenRelationEndCap = TArrowCap{5, 3, true};

    SharedFontArial11px = arialPixels(11);
    SharedFontArial20px = arialPixels(20);
    SharedFontArial24px = arialPixels(24);
    SharedFontArial28px = arialPixels(28);
    SharedFontArial32px = arialPixels(32);
    SharedFontArial8pt = fontPoints(QStringLiteral("Arial"), 8);
    SharedFontWingdings10pt = fontPoints(QStringLiteral("Wingdings"), 10);

    // The hatch's background colour is fully transparent, which is what a
    // pattern brush draws on a painter in transparent background mode.
    SharedHatchBrush = QBrush(QColor(0, 0, 0, 128), Qt::FDiagPattern);

    // Asks a throwaway image for the resolution Qt gives to off-screen images, replacing the
    // initial 96.
    SharedBitmapDpiX = QImage(60, 60, QImage::Format_ARGB32_Premultiplied).logicalDpiX();

    using A = TStringAlignment;
    // In these names the first word is the alignment along the text and the second the one across
    // the lines; a single Centre means both. The last argument switches trimming off.
    SharedFormatCentre = format(A::Center, A::Center, false);
    SharedFormatNearCentreNoTrim = format(A::Near, A::Center, false);
    SharedFormatFarCentreNoTrim = format(A::Far, A::Center, false);
    SharedFormatNearCentre = format(A::Near, A::Center);
    SharedFormatFarCentre = format(A::Far, A::Center);
    SharedFormatCentreNear = format(A::Center, A::Near);
    SharedFormatCentreFar = format(A::Center, A::Far);
    SharedFormatNearNear = format(A::Near, A::Near);
    SharedFormatNearFar = format(A::Near, A::Far);
    SharedFormatFarNear = format(A::Far, A::Near);
    SharedFormatFarFar = format(A::Far, A::Far);
    SharedFormatVertical = format(A::Near, A::Near);
    // Without wrapping, a long vertical text stays on its line instead of breaking at the height
    // of the layout box.
    SharedFormatVertical.NoWrap = true;
    SharedFormatVertical.DirectionVertical = true;

    GhostAttributes = greyMatrix(0.4f, 0.2f, 0.2f);
    GhostAttributes2 = greyMatrix(0.5f, 0.2f, 0.2f);
    GhostAttributes3 = greyMatrix(0.5f, 0.1f, 0.1f);
    // Nothing flows from colour into alpha here, so opacity is simply halved. An opaque grey of
    // 100 becomes 0.4 * 300 = 120 with alpha 128.
    DisabledAttributes = greyMatrix(0.4f, 0.0f, 0.5f);
    // The three weights add up to 1, so white stays white and greys keep their level, while the
    // alpha row leaves opacity alone.
    GreyscaleAttributes = TImageAttributes::FromMatrix({0.3f,  0.3f,  0.3f,  0, 0, //
                                                        0.59f, 0.59f, 0.59f, 0, 0, //
                                                        0.11f, 0.11f, 0.11f, 0, 0, //
                                                        0,     0,     0,     1, 0, //
                                                        0,     0,     0,     0, 1});
    Alpha30Attributes = alphaMatrix(0.3f);
    Alpha30Attributes2 = alphaMatrix(0.3f);
    Alpha40Attributes = alphaMatrix(0.4f);
    BlackRemapAttributes = CreateBlackRemapAttributes();
}

// ---------------------------------------------------------------------------
// Image attributes

TImageAttributes TImageAttributes::FromMatrix(const Matrix& m)
{
    TImageAttributes a;
    a.ColorMatrix = m;
    // The matrix is applied only when this flag is set; filling ColorMatrix alone has no effect.
    a.HasColorMatrix = true;
    return a;
}

// Remapping works on exact matches. Opaque greys from 0 to 239 turn black, while greys from 240
// up, partly transparent pixels and colours other than the two listed below keep their value. A
// pixel that is even slightly tinted is therefore left alone.
TImageAttributes CreateBlackRemapAttributes()
{
    TImageAttributes a;
    const QRgb black = qRgba(0, 0, 0, 255);
    for (int i = 0; i <= 239; ++i)
        a.RemapTable.insert(qRgba(i, i, i, 255), black);
    a.RemapTable.insert(qRgba(170, 168, 164, 255), black);
    a.RemapTable.insert(qRgba(212, 208, 200, 255), qRgba(96, 96, 96, 255));
    return a;
}

QImage ApplyImageAttributes(const QImage& image, const TImageAttributes& attributes)
{
    if (image.isNull())
        return {};
    // Working on premultiplied data first drops the colour of fully
    // transparent pixels, so a matrix that feeds colour into alpha cannot
    // raise invisible pixels into view.
    QImage work = image.convertToFormat(QImage::Format_ARGB32_Premultiplied).convertToFormat(QImage::Format_ARGB32);
    // Even without changes the result is converted, so callers get the same premultiplied format
    // on both paths.
    if (attributes.IsIdentity())
        return work.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    const auto& m = attributes.ColorMatrix;
    // Results outside 0 to 1 are clamped before scaling, so an overshooting sum cannot wrap
    // around. Adding 0.5 rounds to the nearest step: 0.5 becomes 128.
    const auto to8 = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (int y = 0; y < work.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(work.scanLine(y));
        for (int x = 0; x < work.width(); ++x) {
            QRgb px = line[x];
            // The table is consulted before the matrix, so the matrix works on the replaced
            // colour. The look-up key is the full value including alpha, not premultiplied.
            if (!attributes.RemapTable.isEmpty()) {
                auto it = attributes.RemapTable.constFind(px);
                if (it != attributes.RemapTable.constEnd())
                    px = it.value();
            }
            if (attributes.HasColorMatrix) {
                // The fifth input is always 1, which makes the last matrix row a constant added to
                // each channel.
                const float in[5] = {qRed(px) / 255.0f, qGreen(px) / 255.0f, qBlue(px) / 255.0f, qAlpha(px) / 255.0f,
                                     1.0f};
                float out[4];
                for (int c = 0; c < 4; ++c) {
                    float v = 0;
                    // Each output channel c sums the inputs r weighted by m[r * 5 + c]. In the
                    // greyscale matrix all three colour columns are alike, so red, green and blue
                    // come out equal.
                    for (int r = 0; r < 5; ++r)
                        v += in[r] * m[r * 5 + c];
                    out[c] = v;
                }
                px = qRgba(to8(out[0]), to8(out[1]), to8(out[2]), to8(out[3]));
            }
            line[x] = px;
        }
    }
    return work.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void DrawImageAttributed(QPainter& g, const QRectF& target, const QImage& image, const QRectF& source,
                         const TImageAttributes& attributes)
{
    if (image.isNull())
        return;
    // A fractional source is widened to whole pixels, so x from 1.5 to 3.2 becomes 1 to 4, and
    // then cut to the image. What remains is spread over the whole target.
    const QRect part = source.toAlignedRect().intersected(image.rect());
    if (part.isEmpty())
        return;
    // The plain case draws straight from the original and spares the copy and the pass over the
    // pixels.
    if (attributes.IsIdentity()) {
        g.drawImage(target, image, QRectF(part));
        return;
    }
    // Only the needed part is copied and recoloured, so the cost follows its size and not that of
    // the image. The copy starts at (0, 0), which is why its own rectangle is the source
    // afterwards.
    const QImage adjusted = ApplyImageAttributes(image.copy(part), attributes);
    g.drawImage(target, adjusted, QRectF(adjusted.rect()));
}

// ---------------------------------------------------------------------------
// Arrow caps

void DrawLineWithArrowCap(QPainter& g, const QPen& pen, const TArrowCap& cap, const QPointF& from, const QPointF& to)
{
    const QPointF d = to - from;
    const qreal len = std::hypot(d.x(), d.y());
    // Two equal points give no direction, and dividing by the length below would fail.
    if (len <= 0)
        return;
    const QPointF unit = d / len;
    const QPointF normal(-unit.y(), unit.x());
    // A cosmetic pen reports width 0, which would shrink the arrow to nothing, so it counts as 1
    // here.
    const qreal w = pen.widthF() > 0 ? pen.widthF() : 1.0;
    // Cap sizes are multiples of the pen width: a Height of 4 with a pen of 1.5 gives an arrow 6
    // units long.
    const qreal capLength = cap.Height * w;
    const qreal halfWidth = cap.Width * w / 2;
    const QPointF base = to - unit * capLength;

    g.save();
    g.setPen(pen);
    // The line ends at the base of the arrow, so its blunt end does not show beside the tip. When
    // the arrow is as long as the whole line or longer, only the arrow is drawn.
    if (capLength < len)
        g.drawLine(from, base);
    const QPolygonF arrow({to, base + normal * halfWidth, base - normal * halfWidth});
    if (cap.Filled) {
        // An outline would widen the filled arrow and push its mitred tip beyond `to`, so the pen
        // is switched off. An unfilled arrow needs the pen as its only visible part.
        g.setPen(Qt::NoPen);
        g.setBrush(pen.brush());
    } else {
        g.setBrush(Qt::NoBrush);
    }
    g.drawPolygon(arrow);
    g.restore();
}

// ---------------------------------------------------------------------------
// Strings

namespace {

int qtAlignment(const TStringFormat& f)
{
    int flags = 0;
    switch (f.Alignment) {
    case TStringAlignment::Near: flags |= Qt::AlignLeft; break;
    case TStringAlignment::Center: flags |= Qt::AlignHCenter; break;
    case TStringAlignment::Far: flags |= Qt::AlignRight; break;
    }
    switch (f.LineAlignment) {
    case TStringAlignment::Near: flags |= Qt::AlignTop; break;
    case TStringAlignment::Center: flags |= Qt::AlignVCenter; break;
    case TStringAlignment::Far: flags |= Qt::AlignBottom; break;
    }
    return flags;
}

// The origin is the left edge, the middle or the right edge of the extent: an extent of 40 at
// origin 0 starts at 0, -20 or -40.
qreal alignedStart(qreal origin, qreal extent, TStringAlignment a)
{
    switch (a) {
    case TStringAlignment::Near: return origin;
    case TStringAlignment::Center: return origin - extent / 2;
    case TStringAlignment::Far: return origin - extent;
    }
    return origin;
}

// The box of a text aligned on (0, 0) in the text's own direction.
QRectF originBox(const QPainter& g, const QString& text, const QFont& font, const TStringFormat& format)
{
    // Measuring against the painter's device makes the size follow that device's resolution, for
    // example on a printer.
    const QFontMetricsF fm(font, g.device());
    // No wrap flag is passed, so the empty rectangle does not limit the lines; they break only
    // where the text itself breaks.
    const QSizeF size = fm.boundingRect(QRectF(), qtAlignment(format) | Qt::TextDontClip, text).size();
    return QRectF(alignedStart(0, size.width(), format.Alignment), alignedStart(0, size.height(), format.LineAlignment),
                  size.width(), size.height());
}

// Puts the painter into the text's own frame: turned 90 degrees clockwise
// about `pivot` for vertical text.
void enterTextFrame(QPainter& g, const TStringFormat& format, const QPointF& pivot)
{
    if (!format.DirectionVertical)
        return;
    // Moving the pivot to the origin, turning and moving back keeps the pivot in place. The caller
    // saves and restores the painter, as this change is left on it.
    g.translate(pivot);
    g.rotate(90);
    g.translate(-pivot);
}

} // namespace

void DrawString(QPainter& g, const QString& text, const QFont& font, const QBrush& brush, const QRectF& layout,
                const TStringFormat& format)
{
    // A box without area cannot hold text, so its top left corner serves as an origin and nothing
    // is clipped or wrapped.
    if (layout.width() <= 0 || layout.height() <= 0) {
        DrawString(g, text, font, brush, layout.topLeft(), format);
        return;
    }
    g.save();
    QRectF box = layout;
    if (format.DirectionVertical) {
        // In the turned frame the box's height runs along the lines.
        g.translate(layout.right(), layout.top());
        g.rotate(90);
        // After moving to the top right corner and turning clockwise, x runs down the layout and y
        // runs to the left. A layout 20 wide and 100 high thus becomes a box 100 long and 20 deep.
        box = QRectF(0, 0, layout.height(), layout.width());
    }
    // A layout box always clips, trimmed or not, as it did on the old
    // platform; only text drawn at an origin may run freely.
    g.setClipRect(box, Qt::IntersectClip);
    int flags = qtAlignment(format);
    if (!format.NoWrap)
        flags |= Qt::TextWordWrap;
    g.setFont(font);
    g.setPen(QPen(brush, 0));
    g.drawText(box, flags, text);
    g.restore();
}

void DrawString(QPainter& g, const QString& text, const QFont& font, const QBrush& brush, const QPointF& origin,
                const TStringFormat& format)
{
    g.save();
    enterTextFrame(g, format, origin);
    // The box is worked out in the turned frame, so alignment follows the direction of the text,
    // also when it runs vertically.
    const QRectF box = originBox(g, text, font, format).translated(origin);
    g.setFont(font);
    g.setPen(QPen(brush, 0));
    g.drawText(box, qtAlignment(format) | Qt::TextDontClip, text);
    g.restore();
}

QRectF MeasureString(QPainter& g, const QString& text, const QFont& font, const QPointF& origin,
                     const TStringFormat& format)
{
    const QRectF box = originBox(g, text, font, format).translated(origin);
    if (!format.DirectionVertical)
        return box;
    // Repeats the turn of enterTextFrame, and the two must stay in step or the measured and drawn
    // places drift apart. A vertical text of 40 by 10, aligned near on both axes at (0, 0), covers
    // x from -10 to 0 and y from 0 to 40.
    QTransform t;
    t.translate(origin.x(), origin.y());
    t.rotate(90);
    t.translate(-origin.x(), -origin.y());
    return t.mapRect(box);
}

namespace {

QPointF baselineOrigin(const QPainter& g, const QPointF& point, const QFont& font)
{
    // The text functions place the top of the text, so the ascent is taken off: a baseline at y
    // 100 with an ascent of 12 gives a top of 88. This fits horizontal text whose LineAlignment is
    // Near.
    return QPointF(point.x(), point.y() - QFontMetricsF(font, g.device()).ascent());
}

} // namespace

void DrawStringAtBaseline(QPainter& g, const QPointF& point, const QString& text, const QBrush& brush,
                          const TStringFormat& format, const QFont& font)
{
    DrawString(g, text, font, brush, baselineOrigin(g, point, font), format);
}

void MeasureStringAtBaseline(QPainter& g, const QPointF& point, const QString& text, QRectF& bounds,
                             const TStringFormat& format, const QFont& font)
{
    bounds = MeasureString(g, text, font, baselineOrigin(g, point, font), format);
}

// ---------------------------------------------------------------------------
// Colour and geometry

bool PointInRectF(const QRectF& rect, const QPointF& point)
{
    // All four edges count as inside, so a point on the border between two adjoining rectangles
    // belongs to both.
    return rect.x() <= point.x() && point.x() <= rect.x() + rect.width() && rect.y() <= point.y() &&
        point.y() <= rect.y() + rect.height();
}

bool PointInRectF(const TRectF& rect, const TPointF& point)
{
    return PointInRectF(QRectF(rect.X, rect.Y, rect.Width, rect.Height), QPointF(point.X, point.Y));
}

double DirectionAngle(const TPointF& p1, const TPointF& p2)
{
    return DirectionAngle(QPointF(p1.X, p1.Y), QPointF(p2.X, p2.Y));
}

// Gives degrees from 0 up to but not including 360, clockwise on screen because y grows downwards:
// right is 0, down 90, left 180 and up 270. Two equal points give 270.
double DirectionAngle(const QPointF& p1, const QPointF& p2)
{
    const double dx = p2.x() - p1.x();
    const double dy = p2.y() - p1.y();
    if (dx == 0)
        return dy <= 0 ? 270.0 : 90.0;
    double a = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    if (a < 0)
        a += 360.0;
    // Adding 360 to a tiny negative angle can round to exactly 360, which has to become 0 to stay
    // in range.
    if (a >= 360.0)
        a -= 360.0;
    return a;
}

ov::TColor LightenColor(ov::TColor color)
{
    // These two values are markers rather than colours, so arithmetic on their channels would turn
    // them into something else.
    if (color == ov::clNone || color == ov::clDefault)
        return color;
    const ov::TColor rgb = ov::ColorToRGB(color);
    // Channels from 245 up stop at 255, so none can overflow into its neighbour when they are
    // packed again below. Red sits in the lowest byte.
    const auto lighten = [](int channel) { return channel > 244 ? 255 : channel + 10; };
    const int r = lighten(rgb & 0xFF);
    const int g = lighten((rgb >> 8) & 0xFF);
    const int b = lighten((rgb >> 16) & 0xFF);
    return static_cast<ov::TColor>(r | (g << 8) | (b << 16));
}

void AddRoundRectToPath(QPainterPath& path, const QRectF& rect, double radius)
{
    // Angles below are clockwise on screen, as the arcs are listed; Qt counts
    // them the other way round.
    const double d = 2 * radius;
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    const QRectF topRight(x + w - d, y, d, d);
    const QRectF bottomRight(x + w - d, y + h - d, d, d);
    const QRectF bottomLeft(x, y + h - d, d, d);
    const QRectF topLeft(x, y, d, d);
    if (d <= 0) {
        // Arcs over empty boxes add nothing; the figure is the plain rectangle.
        path.moveTo(x + w, y);
        path.lineTo(x + w, y + h);
        path.lineTo(x, y + h);
        path.lineTo(x, y);
        path.closeSubpath();
        return;
    }
    // Starts at the top edge where the top right corner begins, which is 90 degrees written as
    // -270, and goes round clockwise. Each arcTo draws a straight line to the start of its arc,
    // which supplies the sides. The radius is not limited: above half the shorter side the corner
    // boxes overlap.
    path.arcMoveTo(topRight, -270);
    path.arcTo(topRight, -270, -90);
    path.arcTo(bottomRight, 0, -90);
    path.arcTo(bottomLeft, -90, -90);
    path.arcTo(topLeft, -180, -90);
    path.closeSubpath();
}

void AddRoundRectToPath(QPainterPath& path, const TRectF& rect, double radius)
{
    AddRoundRectToPath(path, QRectF(rect.X, rect.Y, rect.Width, rect.Height), radius);
}

QString ColorToHexARGB(QRgb argb) { return ov::ArgbToHexText(argb); }

QString ColorToHexRGB(QRgb argb)
{
    // The mask drops alpha, and padding to six digits keeps leading zeros: red 0, green 10 and
    // blue 255 give "#000AFF".
    return QStringLiteral("#%1").arg(static_cast<uint>(argb & 0xFFFFFFu), 6, 16, QLatin1Char('0')).toUpper();
}

QRgb GuestScoreColor(double score)
{
    // Round half to even, as the program rounds everywhere.
    double rounded = std::isnan(score) ? 0.0 : std::nearbyint(score);
    // Limiting the score to 100 either way keeps the channels below within 30 to 190 and the
    // conversion to int in range.
    const int s = static_cast<int>(std::clamp(rounded, -100.0, 100.0));
    // The channel rises evenly from 30: a score of 50 gives green 30 + 80 = 110, and -50 gives the
    // same amount in red. A score of 0 is dark grey.
    if (s >= 0)
        return qRgba(30, 30 + s * 160 / 100, 30, 200);
    return qRgba(30 + (-s) * 160 / 100, 30, 30, 200);
}

ov::TColor HSVToColor(double value, double saturation, double hue)
{
    const auto channel = [](double v) { return static_cast<int>(std::clamp(std::nearbyint(v * 255.0), 0.0, 255.0)); };
    int r, g, b;
    // Without saturation the hue has no influence, so the result is a grey of the given value.
    if (saturation == 0) {
        r = g = b = channel(value);
    } else {
        // The hue is in degrees and each sector spans 60 of them. Value 1, saturation 1 and hue 90
        // give sector 1 with f 0.5, so red is q = 0.5, green 1 and blue p = 0, which ends as 128,
        // 255, 0.
        const double h = hue / 60.0;
        const double i = std::floor(h);
        const double f = h - i;
        // Sectors other than 0..4 take the last branch, as a hue of 360 or
        // more (or a negative one) did before.
        const int sector = (i >= 0 && i <= 5) ? static_cast<int>(i) : 5;
        const double p = value * (1 - saturation);
        const double q = value * (1 - saturation * f);
        const double t = value * (1 - saturation * (1 - f));
        double rr, gg, bb;
        switch (sector) {
        case 0: rr = value, gg = t, bb = p; break;
        case 1: rr = q, gg = value, bb = p; break;
        case 2: rr = p, gg = value, bb = t; break;
        case 3: rr = p, gg = q, bb = value; break;
        case 4: rr = t, gg = p, bb = value; break;
        default: rr = value, gg = p, bb = q; break;
        }
        r = channel(rr);
        g = channel(gg);
        b = channel(bb);
    }
    return static_cast<ov::TColor>(r | (g << 8) | (b << 16));
}
