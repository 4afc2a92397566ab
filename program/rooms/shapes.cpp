// Shape objects: lines, rectangles, rounded rectangles and ellipses.

#include "rooms/shapes.h"

#include "foundation/dataset.h"
#include "foundation/drawing.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovutils.h"
#include "rooms/roomxmlreader.h"
#include "rooms/userobjects.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QtEndian>

#include <array>
#include <cmath>
#include <cstring>

namespace {

// Builds, draws, hit-tests, resizes, copies and stores the shapes of a room. The current kind
// derives its outline from draw type and size in UpdatePath and gets its turn while being drawn.
// The older kind keeps its outline as points in FPath, and an edit in progress sits in FTransform
// and FMoveOffset until ApplyEditTransform works it into the points and FRect. That call has to
// come before the next resize and before writing. Lines hold two end points relative to FRect
// instead of an outline. RegisterShapeElements connects the XML elements to the readers.
QRgb ReadColor(const TXmlAttribs& a, const char* name, QRgb def)
{
    return static_cast<QRgb>(StrToIntHashHex(a.Value(QLatin1String(name)), static_cast<int>(def)));
}

QByteArray ColorAttr(const char* name, QRgb c) { return XmlAttr(name, ColorToHexARGB(c)); }

// Goes through fromRgba because the QColor constructor that takes a QRgb drops the alpha byte,
// which would turn half-transparent fills opaque.
QColor Argb(QRgb c) { return QColor::fromRgba(c); }

// Pen of the older kind and of lines.
QPen ShapePen(QRgb color, int width)
{
    QPen pen(Argb(color));
    pen.setWidthF(width);
    // Miter joins keep the corners of rectangles sharp; the QPen default is a bevel join.
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// A negative width or height is legal input: width -20 gives a rectangle from -20 to 0, so the
// figure lies to the left of the origin instead of having a negative size.
QRectF NormalizedRect(double w, double h) { return QRectF(0, 0, w, h).normalized(); }

TRectF ToRectF(const TXYWH& r)
{
    return TRectF{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                  static_cast<float>(r.height)};
}

} // namespace

// The radius is 10 units unless half of the shorter side is less, so the two arcs on a side can't
// overlap. A 100 x 50 shape gets 10, a 100 x 12 shape gets 6.
double ShapeCornerRadius(double width, double height) { return std::min({width / 2, height / 2, 10.0}); }

// ---------------------------------------------------------------------------
// TPointPath

void TPointPath::Clear()
{
    FPoints.clear();
    FTypes.clear();
}

// Adds the figures of a painter path behind the points already stored, so callers that want a
// fresh outline call Clear first. Points and types grow in step, one type per point, and a closed
// figure is marked by a flag on its last point instead of by a repeated start point.
void TPointPath::Append(const QPainterPath& path)
{
    const int n = path.elementCount();
    int figureStart = -1; // index into FPoints of the figure's start point
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            // The index is taken before the point is appended and counts from the start of the
            // whole list, so it stays right for second and later figures.
            figureStart = static_cast<int>(FPoints.size());
            FPoints.append(QPointF(e.x, e.y));
            FTypes.append(ptStart);
            break;
        case QPainterPath::LineToElement:
            FPoints.append(QPointF(e.x, e.y));
            FTypes.append(ptLine);
            break;
        default: // a Bézier control or end point
            FPoints.append(QPointF(e.x, e.y));
            FTypes.append(ptBezier);
            break;
        }
        // A figure ends at the last element or just before the next move. More than two points are
        // needed, so a line that merely returns to its own start in one step isn't taken for a
        // closed figure.
        const bool figureEnds = i + 1 == n || path.elementAt(i + 1).type == QPainterPath::MoveToElement;
        if (figureEnds && figureStart >= 0 && FPoints.size() - figureStart > 2 &&
            FPoints.last() == FPoints.at(figureStart)) {
            // A closed figure: the line back to the start becomes the close flag.
            if (FTypes.last() == ptLine) {
                // Qt gives a rectangle as a move and four lines, the last one back to the start.
                // That fifth point is dropped here and the fourth gets the flag. The end point of
                // a closing curve has to stay, since the curve needs it: an ellipse keeps all 13
                // points.
                FPoints.removeLast();
                FTypes.removeLast();
            }
            FTypes.last() |= ptCloseSubpath;
        }
    }
}

// Both lists must have the same length, because ToPainterPath reads a type for each point.
// ReadShapeAttributes checks this before it calls.
void TPointPath::Assign(const QList<QPointF>& points, const QList<std::uint8_t>& types)
{
    FPoints = points;
    FTypes = types;
}

void TPointPath::Transform(const QTransform& matrix)
{
    for (QPointF& p : FPoints)
        p = matrix.map(p);
}

// Reverses Append: closeSubpath puts back the closing line that was dropped there. The odd-even
// rule makes a figure nested in another one a hole.
QPainterPath TPointPath::ToPainterPath() const
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    const qsizetype n = FPoints.size();
    for (qsizetype i = 0; i < n; ++i) {
        const std::uint8_t t = FTypes.at(i) & ptTypeMask;
        // The first point opens a figure whatever its type says, so a stored path that doesn't
        // begin with a start point can still be read.
        if (t == ptStart || path.elementCount() == 0) {
            path.moveTo(FPoints.at(i));
        } else if (t == ptBezier && i + 2 < n) {
            // A curve takes two control points and an end point, so i + 2 must still be a valid
            // index. A curve cut short at the end of the list falls through to straight lines.
            path.cubicTo(FPoints.at(i), FPoints.at(i + 1), FPoints.at(i + 2));
            // Moving on to the curve's end point also makes the close test below look at the point
            // that carries the flag.
            i += 2;
        } else {
            path.lineTo(FPoints.at(i));
        }
        if (FTypes.at(i) & ptCloseSubpath)
            path.closeSubpath();
    }
    return path;
}

// ---------------------------------------------------------------------------
// TOV_ShapeObject: construction

TOV_ShapeObject::TOV_ShapeObject(TOV_Object* aParent, const TXYWH& ARect) : TOV_Object(ovShape, aParent, ARect) {}

// Makes a shape of the older kind without an outline. The three flags turn on the pen, the brush
// and the use of FTransform, which drawing checks separately.
TOV_ShapeObject* TOV_ShapeObject::CreateShape(int x, int y, int width, int height, QRgb LineColor, QRgb FillColor,
                                              float LineWidth)
{
    auto* s = new TOV_ShapeObject(nullptr, TXYWH{x, y, width, height});
    s->FHasPen = true;
    s->FHasBrush = true;
    s->FHasMatrix = true;
    s->FLineColor = LineColor;
    s->FFillColor = FillColor;
    s->FLineWidth = RoundToInt(LineWidth);
    return s;
}

// Makes a shape of the current kind. The draw type is set before UpdatePath runs, because
// UpdatePath picks the figure by it.
TOV_ShapeObject* TOV_ShapeObject::CreateShapeNew(TOV_Object* aParent, TShapeDrawType drawtype, int x, int y, int width,
                                                 int height, QRgb lc, QRgb fc, float lw)
{
    auto* s = new TOV_ShapeObject(aParent, TXYWH{x, y, width, height});
    s->FDrawType = drawtype;
    s->FFillColor = fc;
    s->FLineColor = lc;
    s->FLineWidth = RoundToInt(lw);
    s->UpdatePath();
    return s;
}

// Reads the current kind from its attributes. Line width and colors are read only when the draw
// type is a known one, and UpdateObject comes last because the outline depends on the size and
// draw type read before it.
TOV_ShapeObject* TOV_ShapeObject::CreateFromXML(TOV_Object* aParent, const TXmlAttribs& a)
{
    auto* s = new TOV_ShapeObject(aParent, TXYWH{});
    s->FRect = TXYWH{a.IntValue(QStringLiteral("left")), a.IntValue(QStringLiteral("top")),
                     a.IntValue(QStringLiteral("width")), a.IntValue(QStringLiteral("height"))};
    s->FRotCenter = TPointF{static_cast<float>(s->FRect.width / 2.0), static_cast<float>(s->FRect.height / 2.0)};
    s->ReadCommonAttributes(a);
    const std::uint8_t dt = ParseShapeDrawType(a.Value(QStringLiteral("drawtype")));
    // A parsed value beyond the last known type becomes shdtNone, so FDrawType doesn't hold a
    // number outside the enum.
    s->FDrawType = dt <= shdtRoundRect ? static_cast<TShapeDrawType>(dt) : shdtNone;
    if (s->IsNewShape()) {
        s->FLineWidth = a.IntValue(QStringLiteral("linewidth"), 1);
        s->FLineColor = ReadColor(a, "linecolor", 0);
        s->FFillColor = ReadColor(a, "fillcolor", 0);
    }
    s->FRotationAngle = static_cast<float>(a.IntValue(QStringLiteral("angle")));
    s->UpdateObject();
    return s;
}

// ---------------------------------------------------------------------------
// Outline

void TOV_ShapeObject::UpdatePath()
{
    // Outlines of the older kind are data of their own and can't be derived from the size, so they
    // must not be cleared here.
    if (!IsNewShape())
        return;
    FPath.Clear();
    // The outline starts at the shape's own origin; position and turn are added when drawing and
    // hit testing. It has to be rebuilt after each change of size.
    const QRectF r = NormalizedRect(FRect.width, FRect.height);
    QPainterPath p;
    switch (FDrawType) {
    case shdtRect: p.addRect(r); break;
    case shdtEllipse: p.addEllipse(r); break;
    default: AddRoundRectToPath(p, r, ShapeCornerRadius(FRect.width, FRect.height)); break;
    }
    FPath.Append(p);
}

void TOV_ShapeObject::UpdateObject()
{
    TOV_Object::UpdateObject();
    if (IsNewShape())
        UpdatePath();
}

// The current kind stores an unturned rectangle plus an angle, so its bounds have to be worked out
// by the base class. The older kind carries its turn in the outline, and FRect is returned as it
// stands.
void TOV_ShapeObject::GetRotatedBounds(TXYWH& r)
{
    if (IsNewShape())
        TOV_Object::GetRotatedBounds(r);
    else
        r = FRect;
}

// ---------------------------------------------------------------------------
// Drawing

void TOV_ShapeObject::DrawGPObject(QPainter& g, int x, int y, TViewOptions, TViewmode, TDrawState drawstate,
                                   const TXYWH*)
{
    g.save();
    if (IsNewShape()) {
        g.translate(x, y);
        // Moves the center of rotation to the origin, turns, and moves it back, so the shape turns
        // about its center and not about its top left corner.
        g.translate(FRotCenter.X, FRotCenter.Y);
        g.rotate(ReadRotAngle());
        g.translate(-FRotCenter.X, -FRotCenter.Y);
        if (!FPath.IsEmpty()) {
            const QPainterPath path = FPath.ToPainterPath();
            g.setRenderHint(QPainter::Antialiasing, true);
            g.fillPath(path, Argb(FFillColor));
            g.setRenderHint(QPainter::Antialiasing, false);
            if (FLineWidth > 0) {
                // The line lies inside the outline: a pen twice as wide,
                // clipped to the figure.
                g.save();
                g.setClipPath(path, Qt::IntersectClip);
                // A stroke is centered on the outline. For a line width of 3 the pen is 6 wide, 3
                // inside and 3 outside, and the clip removes the outer half.
                g.strokePath(path, ShapePen(FLineColor, 2 * FLineWidth));
                // The clip has to go before the selection frame is drawn, since its handles reach
                // beyond the outline.
                g.restore();
            }
        }
    } else {
        g.translate(FRect.x + FMoveOffset.x, FRect.y + FMoveOffset.y);
        // The matrix is applied to the path and not to the painter, so a stretched shape keeps its
        // line width during the drag.
        QPainterPath path = FPath.ToPainterPath();
        if (FHasMatrix)
            path = FTransform.map(path);
        if (FHasBrush)
            g.fillPath(path, Argb(FFillColor));
        if (FLineWidth > 0 && FHasPen)
            g.strokePath(path, ShapePen(FLineColor, FLineWidth));
    }
    // The painter still has the shape's placement here, so the frame of a turned shape turns with
    // it. Reports and printouts show no handles.
    if (Selected() && drawstate != dsReportRender && drawstate != dsPrinting)
        DrawSelectionFrame(g);
    g.restore();
}

// Expects a painter already moved to the shape's origin. The current kind gets a frame with corner
// and edge handles, the older kind gets small marks on its outline points and eight handles set 8
// units outside its rectangle.
void TOV_ShapeObject::DrawSelectionFrame(QPainter& g)
{
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    const double w = FRect.width, h = FRect.height;
    if (IsNewShape()) {
        const QRectF r = NormalizedRect(w, h);
        g.setPen(SharedPenHalfBlack);
        g.setBrush(Qt::NoBrush);
        g.drawRect(r);
        const std::array<QPointF, 4> corners = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
        for (const QPointF& c : corners) {
            // Corners that can't be dragged are still marked, but as empty 7 x 7 squares instead
            // of handles.
            if (CanCornerResize()) {
                DrawHandleSquare(g, c);
            } else {
                g.setPen(SharedPenBlack);
                g.drawRect(QRectF(c.x() - 3, c.y() - 3, 7, 7));
            }
        }
        if (CanResize()) {
            const std::array<QPointF, 4> mids = {QPointF(r.left(), r.center().y()), QPointF(r.center().x(), r.bottom()),
                                                 QPointF(r.right(), r.center().y()), QPointF(r.center().x(), r.top())};
            for (const QPointF& m : mids)
                DrawHandleSquare(g, m);
        }
    } else {
        if (!FPath.IsEmpty()) {
            const QTransform keep = g.transform();
            // Passing true combines the matrix with the painter's present transform. Without it
            // the shape's position would be lost.
            if (FHasMatrix)
                g.setTransform(FTransform, true);
            for (int i = 0; i < FPath.Count(); ++i) {
                const std::uint8_t t = FPath.Types().at(i) & TPointPath::ptTypeMask;
                // Curve points are skipped, so an ellipse shows a mark only at its start point.
                // HitTestPath uses the same selection, and the two have to agree for a mark to be
                // grabbed.
                if (t == TPointPath::ptStart || t == TPointPath::ptLine)
                    DrawSmallHandleSquare(g, FPath.Points().at(i), false);
            }
            // The eight outer handles are laid out from FRect, which a resize has already set to
            // the new size, so the matrix must not act on them again.
            g.setTransform(keep);
        }
        const std::array<QPointF, 8> pts = {QPointF(-8, -8),       QPointF(w + 8, -8), QPointF(w + 8, h + 8),
                                            QPointF(-8, h + 8),    QPointF(-8, h / 2), QPointF(w / 2, h + 8),
                                            QPointF(w + 8, h / 2), QPointF(w / 2, -8)};
        for (const QPointF& p : pts)
            DrawHandleSquare(g, p);
    }
    g.restore();
}

// ---------------------------------------------------------------------------
// Hit testing

bool TOV_ShapeObject::HitTestPath(const TPointF& testpt, TPointF& objpt)
{
    if (IsNewShape() || FPath.IsEmpty())
        return false;
    const QPointF p(testpt.X - FRect.x, testpt.Y - FRect.y);
    for (int i = 0; i < FPath.Count(); ++i) {
        const std::uint8_t t = FPath.Types().at(i) & TPointPath::ptTypeMask;
        if (t != TPointPath::ptStart && t != TPointPath::ptLine)
            continue;
        const QPointF q = FHasMatrix ? FTransform.map(FPath.Points().at(i)) : FPath.Points().at(i);
        // The window is 9 units wide: a point at 10 is hit from 6 to 15. With points close
        // together the first in the list wins.
        if (QRectF(q.x() - 4, q.y() - 4, 9, 9).contains(p)) {
            objpt = TPointF{static_cast<float>(q.x() + FRect.x), static_cast<float>(q.y() + FRect.y)};
            return true;
        }
    }
    return false;
}

// Finds the topmost match at a point: children first, then the shape itself. The test covers the
// filled area, so a click inside the outline counts, and children are only asked when the point
// lies within this shape. gt is set even when nothing is found.
TOV_Object* TOV_ShapeObject::GetObjectAt(const TPoint& pt, const QTransform& g, QTransform& gt, bool bSelected,
                                         bool bSearchInGroups, int& hitarea)
{
    hitarea = -1;
    // The shape's own transform: its place, and for the current kind the
    // turn it is drawn with, so a turned shape is found where it shows.
    QTransform t = g;
    if (IsNewShape()) {
        t.translate(FRect.x, FRect.y);
        t.translate(FRotCenter.X, FRotCenter.Y);
        t.rotate(ReadRotAngle());
        t.translate(-FRotCenter.X, -FRotCenter.Y);
    } else {
        t.translate(FRect.x + FMoveOffset.x, FRect.y + FMoveOffset.y);
        // In Qt the left factor acts first, so the points go through the shape's own matrix and
        // then to their place. The other order would scale the position too.
        if (FHasMatrix)
            t = FTransform * t;
    }
    gt = t;
    const QPainterPath path = t.map(FPath.ToPainterPath());
    const QPointF p(pt.x, pt.y);
    if (!path.contains(p))
        return nullptr;
    if (!FChildren.isEmpty()) {
        // Runs from the last child to the first, so where children overlap the later one is found.
        for (qsizetype i = FChildren.size() - 1; i >= 0; --i) {
            QTransform cgt;
            if (TOV_Object* o = FChildren.at(i)->GetObjectAt(pt, t, cgt, bSelected, bSearchInGroups, hitarea))
                return o;
        }
    }
    // Comes after the children, so a selected child can be found inside a shape that isn't
    // selected itself.
    if (bSelected && !Selected())
        return nullptr;
    if (Selected()) {
        // For a selected shape hitarea is 0 for the body and 1 to 4 for one of the first four
        // outline points. On a rectangle these are top left, top right, bottom right and bottom
        // left.
        hitarea = 0;
        const int n = std::min(4, FPath.Count());
        for (int i = 0; i < n; ++i) {
            const QPointF c = t.map(FPath.Points().at(i));
            // A square of 20 units around the point, with the far edges left out: a point at 100
            // is hit from 90 up to but not including 110.
            if (p.x() >= c.x() - 10 && p.x() < c.x() + 10 && p.y() >= c.y() - 10 && p.y() < c.y() + 10) {
                hitarea = i + 1;
                break;
            }
        }
    }
    return this;
}

// Widens the rectangle to make room for the line. With a line width of 5, x moves left by 5 / 2 +
// 1 = 3 and the width grows by 7, which leaves 3 units on the left and 4 on the right.
void TOV_ShapeObject::GetObjectRect(TXYWH& r)
{
    r = TXYWH{CheckedSub(FRect.x, FLineWidth / 2 + 1), CheckedSub(FRect.y, FLineWidth / 2 + 1),
              CheckedAdd(FRect.width, FLineWidth + 2), CheckedAdd(FRect.height, FLineWidth + 2)};
    if (r.width < 0) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
}

// ---------------------------------------------------------------------------
// Resizing and turning

bool TOV_ShapeObject::OldResize(double sx, double sy, const TPoint& moveoffs, double neww, double newh)
{
    FTransform.reset();
    FHasMatrix = true;
    FTransform.scale(sx, sy);
    FMoveOffset = moveoffs;
    FRect.width = RoundToInt(neww);
    FRect.height = RoundToInt(newh);
    return false;
}

namespace {
// An outline without extent has nothing to scale, and 0 avoids a division by zero for it.
double Scale(double n, double d) { return d > 0 ? n / d : 0.0; }
} // namespace

// Defines one resize method. The current kind leaves the work to the base class and then rebuilds
// its outline for the new size. The older kind scales from FBRect, the size last settled, so dx
// and dy are totals since then. keep holds the move offset for the axis that the edge doesn't
// move.
#define OV_SHAPE_RESIZE(NAME, SX, SY, MX, MY, NW, NH)                                                                  \
    bool TOV_ShapeObject::NAME(int dx, int dy)                                                                         \
    {                                                                                                                  \
        if (IsNewShape()) {                                                                                            \
            const bool r = TOV_Object::NAME(dx, dy);                                                                   \
            UpdatePath();                                                                                              \
            return r;                                                                                                  \
        }                                                                                                              \
        [[maybe_unused]] const double W0 = FBRect.Width, H0 = FBRect.Height;                                           \
        const TPoint keep = FMoveOffset;                                                                               \
        (void)keep;                                                                                                    \
        return OldResize(SX, SY, TPoint{MX, MY}, NW, NH);                                                              \
    }

// Left and top edges need a move offset as well, so the opposite edge stays put. With a width of
// 100 and dx = 20 the scale is 0.8, the width 80 and the offset 20, so the right edge is still at
// 20 + 80 = 100. Right and bottom edges only scale.
OV_SHAPE_RESIZE(LeftResize, Scale(W0 - dx, W0), 1.0, dx, keep.y, W0 - dx, FRect.height)
OV_SHAPE_RESIZE(TopResize, 1.0, Scale(H0 - dy, H0), keep.x, dy, FRect.width, H0 - dy)
OV_SHAPE_RESIZE(RightResize, Scale(W0 + dx, W0), 1.0, keep.x, keep.y, W0 + dx, FRect.height)
OV_SHAPE_RESIZE(BottomResize, 1.0, Scale(H0 + dy, H0), keep.x, keep.y, FRect.width, H0 + dy)
OV_SHAPE_RESIZE(BottomRightResize, Scale(W0 + dx, W0), Scale(H0 + dy, H0), keep.x, keep.y, W0 + dx, H0 + dy)
OV_SHAPE_RESIZE(TopRightResize, Scale(W0 + dx, W0), Scale(H0 - dy, H0), keep.x, dy, W0 + dx, H0 - dy)
OV_SHAPE_RESIZE(BottomLeftResize, Scale(W0 - dx, W0), Scale(H0 + dy, H0), dx, keep.y, W0 - dx, H0 + dy)
OV_SHAPE_RESIZE(TopLeftResize, Scale(W0 - dx, W0), Scale(H0 - dy, H0), dx, dy, W0 - dx, H0 - dy)

#undef OV_SHAPE_RESIZE

void TOV_ShapeObject::ApplyEditTransform()
{
    if (IsNewShape()) {
        TOV_Object::ApplyEditTransform();
        return;
    }
    TXYWH bounds = FRect;
    if (FHasMatrix) {
        if (!FTransform.isIdentity()) {
            const QPainterPath before = FPath.ToPainterPath();
            // The bounds are taken while the matrix is still pending. They tell how far the
            // changed outline lies from the origin, and the shift below moves it back there.
            const TXYWH b = PathBounds(before, FTransform);
            FPath.Transform(FTransform);
            FTransform.reset();
            FPath.Transform(QTransform::fromTranslate(-b.x, -b.y));
        }
        bounds = PathBounds(FPath.ToPainterPath(), FTransform);
    }
    FBRect = ToRectF(bounds);
    // Half the difference in size keeps the center in place. A 100 x 40 shape turned to 40 x 100
    // moves by (100 - 40) / 2 = 30 in x and by -30 in y. After a resize FRect already has the new
    // size, so the difference is about 0 and the move offset alone counts.
    FRect.x = CheckedAdd(FRect.x, CheckedAdd(FMoveOffset.x, (FRect.width - bounds.width) / 2));
    FRect.y = CheckedAdd(FRect.y, CheckedAdd(FMoveOffset.y, (FRect.height - bounds.height) / 2));
    FRect.width = bounds.width;
    FRect.height = bounds.height;
    FRotCenter = TPointF{static_cast<float>(FRect.width / 2.0), static_cast<float>(FRect.height / 2.0)};
    FMoveOffset = TPoint{};
}

void TOV_ShapeObject::RotateRelative(float delta)
{
    TurnMatrixBy(delta, FHasMatrix ? &FTransform : nullptr, TAngleWrap::Full);
}

void TOV_ShapeObject::SetAngle(int a) { TurnTo(a); }

void TOV_ShapeObject::ApplyMatrix(const QTransform& matrix)
{
    FHasMatrix = true;
    // The new matrix is the left factor and acts on the points before the one already pending.
    // ScaleBy behaves the same way, as QTransform::scale also puts its scale in front.
    FTransform = matrix * FTransform;
}

void TOV_ShapeObject::ScaleBy(float sx, float sy)
{
    FHasMatrix = true;
    FTransform.scale(sx, sy);
}

// ---------------------------------------------------------------------------
// XML

QString TOV_ShapeObject::ReadEObjectTypeID() { return QStringLiteral("OV_SHAPE"); }

void TOV_ShapeObject::WriteXML(QIODevice& textfile)
{
    // Indexed by the draw type, so the order must follow the enum. The mask keeps the index within
    // the four names.
    static const char* const names[] = {"none", "rect", "ellipse", "round-rect"};
    WriteXmlBytes(textfile, QByteArray("<shape ") + XmlAttr("drawtype", QLatin1String(names[FDrawType & 3])));
    WriteXMLAttributes(textfile);
    WriteXMLEnd(textfile, "shape");
}

// Adds line, colors and, for an older shape, the outline as hex text. The points are written
// without FTransform, so a pending edit isn't part of the output.
void TOV_ShapeObject::WriteXMLAttributes(QIODevice& textfile)
{
    TOV_Object::WriteXMLAttributes(textfile);
    QByteArray a;
    if (angle() != 0)
        a += XmlAttrInt("angle", angle());
    a += XmlAttrInt("linewidth", FLineWidth);
    a += ColorAttr("linecolor", FLineColor);
    a += ColorAttr("fillcolor", FFillColor);
    if (!IsNewShape() && !FPath.IsEmpty()) {
        const int n = FPath.Count();
        QByteArray pts;
        pts.reserve(8 * n);
        for (const QPointF& p : FPath.Points()) {
            const float xy[2] = {static_cast<float>(p.x()), static_cast<float>(p.y())};
            for (float f : xy) {
                quint32 bits;
                // Copies the raw bits of the float, and the low byte is written first on any
                // platform. 1.0 has the bits 3F800000 and appears as 0000803F.
                std::memcpy(&bits, &f, 4);
                char le[4];
                qToLittleEndian(bits, le);
                pts.append(le, 4);
            }
        }
        QByteArray types;
        for (std::uint8_t t : FPath.Types())
            types.append(static_cast<char>(t));
        // pathsize counts points, not bytes. Four points give 32 bytes or 64 hex digits in
        // pathpoints, and 4 bytes or 8 digits in pathtypes.
        a += " " + XmlAttrInt("pathsize", n) + "\r\n";
        a += " pathpoints=\"" + pts.toHex().toUpper() + "\" \r\n";
        a += " pathtypes=\"" + types.toHex().toUpper() + "\" \r\n";
    }
    WriteXmlBytes(textfile, a);
}

// Reads what WriteXMLAttributes wrote for an older shape. Width and height come from the bounds of
// the points and not from attributes, and without points both are 0. The position is left to the
// caller.
void TOV_ShapeObject::ReadShapeAttributes(const TXmlAttribs& attribs)
{
    FLineWidth = attribs.IntValue(QStringLiteral("linewidth"), 1);
    FLineColor = ReadColor(attribs, "linecolor", 0);
    FFillColor = ReadColor(attribs, "fillcolor", 0);
    const int n = attribs.IntValue(QStringLiteral("pathsize"), 0);
    const QByteArray pts = QByteArray::fromHex(attribs.Value(QStringLiteral("pathpoints")).toLatin1());
    const QByteArray types = QByteArray::fromHex(attribs.Value(QStringLiteral("pathtypes")).toLatin1());
    FPath.Clear();
    FTransform.reset();
    FHasMatrix = true;
    // fromHex skips characters that aren't hex digits, so damaged text shows up as a wrong length
    // here. For 3 points there must be 24 bytes and 3 types. 8LL makes the product 64 bits wide,
    // so a huge pathsize can't overflow it.
    if (n < 0 || (n > 0 && (pts.size() != 8LL * n || types.size() != n)))
        throw EConvertError(QStringLiteral("The outline of a shape does not match its size %1").arg(n));
    TXYWH bounds;
    if (n > 0) {
        QList<QPointF> points;
        QList<std::uint8_t> pt;
        points.reserve(n);
        for (int i = 0; i < n; ++i) {
            float xy[2];
            for (int k = 0; k < 2; ++k) {
                // Each point takes 8 bytes, x before y, so the y of point 2 starts at byte 8 * 2 +
                // 4 = 20.
                const quint32 bits = qFromLittleEndian<quint32>(pts.constData() + 8 * i + 4 * k);
                std::memcpy(&xy[k], &bits, 4);
                // Infinities and NaN would spoil the bounds and with them the size of the shape.
                if (!std::isfinite(xy[k]))
                    throw EConvertError(QStringLiteral("The outline of a shape holds a point that is no number"));
            }
            points.append(QPointF(xy[0], xy[1]));
            pt.append(static_cast<std::uint8_t>(types.at(i)));
        }
        // Set only after every point has passed, so a bad one leaves the outline empty and not
        // half filled.
        FPath.Assign(points, pt);
        bounds = PathBounds(FPath.ToPainterPath(), FTransform);
    }
    FRect.width = bounds.width;
    FRect.height = bounds.height;
    FBRect = ToRectF(bounds);
}

// ---------------------------------------------------------------------------
// Copies

void TOV_ShapeObject::CopyOlderState(TOV_ShapeObject& copy) const
{
    copy.FPath = FPath;
    copy.FHasPen = FHasPen;
    copy.FHasBrush = FHasBrush;
    copy.FHasMatrix = FHasMatrix;
    copy.FTransform = FTransform;
    copy.FBRect = FBRect;
}

TOV_Object* TOV_ShapeObject::CreateCopy(TOV_Object* aParent, bool)
{
    // Made without a parent and added to one only when it is complete. The outline that
    // CreateShapeNew builds is replaced in CopyOlderState, which matters for the older kind, whose
    // outline can't be derived.
    TOV_ShapeObject* c = CreateShapeNew(nullptr, FDrawType, FRect.x, FRect.y, FRect.width, FRect.height, FLineColor,
                                        FFillColor, static_cast<float>(FLineWidth));
    c->CopyCommonFields(*this);
    if (FMetaData)
        c->EnsureMetaData()->Assign(FMetaData.get());
    CopyOlderState(*c);
    c->FRotCenter = TPointF{static_cast<float>(FRect.width / 2.0), static_cast<float>(FRect.height / 2.0)};
    if (aParent)
        aParent->AddChild(c);
    return c;
}

TOV_Object* TOV_ShapeObject::CreateTableEditorCopy(TOV_Object* aParent) { return CreateCopy(aParent, false); }

// ---------------------------------------------------------------------------
// The older outline classes

void TOV_ShapeObject::RebuildOlderPath(const QRectF& r)
{
    FPath.Clear();
    QPainterPath p;
    AddOlderOutline(p, r);
    FPath.Append(p);
}

// The outline stays empty until UpdatePath, UpdateObject, ApplyMatrix or ReadShapeAttributes fills
// it. The rounded and oval versions differ only in the class they create.
TOV_RectObject* TOV_RectObject::CreateShape(int x, int y, int width, int height, QRgb lc, QRgb fc, float lw)
{
    auto* s = new TOV_RectObject(nullptr, TXYWH{x, y, width, height});
    s->FHasPen = s->FHasBrush = s->FHasMatrix = true;
    s->FLineColor = lc;
    s->FFillColor = fc;
    s->FLineWidth = RoundToInt(lw);
    return s;
}

TOV_RRectObject* TOV_RRectObject::CreateShape(int x, int y, int width, int height, QRgb lc, QRgb fc, float lw)
{
    auto* s = new TOV_RRectObject(nullptr, TXYWH{x, y, width, height});
    s->FHasPen = s->FHasBrush = s->FHasMatrix = true;
    s->FLineColor = lc;
    s->FFillColor = fc;
    s->FLineWidth = RoundToInt(lw);
    return s;
}

TOV_OvalObject* TOV_OvalObject::CreateShape(int x, int y, int width, int height, QRgb lc, QRgb fc, float lw)
{
    auto* s = new TOV_OvalObject(nullptr, TXYWH{x, y, width, height});
    s->FHasPen = s->FHasBrush = s->FHasMatrix = true;
    s->FLineColor = lc;
    s->FFillColor = fc;
    s->FLineWidth = RoundToInt(lw);
    return s;
}

// Gives CreateCopy an empty object of the right class, so one copy method serves all three. Size,
// colors and line width are placeholders that the copy overwrites.
TOV_RectObject* TOV_RectObject::NewOfSameClass() const { return CreateShape(0, 0, 0, 0, 0, 0, 1); }
TOV_RectObject* TOV_RRectObject::NewOfSameClass() const { return CreateShape(0, 0, 0, 0, 0, 0, 1); }
TOV_RectObject* TOV_OvalObject::NewOfSameClass() const { return CreateShape(0, 0, 0, 0, 0, 0, 1); }

void TOV_RectObject::AddOlderOutline(QPainterPath& p, const QRectF& r) { p.addRect(r); }
void TOV_RRectObject::AddOlderOutline(QPainterPath& p, const QRectF& r)
{
    // The radius depends on FRect and not on r, so FRect must have its size before the outline is
    // built.
    AddRoundRectToPath(p, r, ShapeCornerRadius(FRect.width, FRect.height));
}
void TOV_OvalObject::AddOlderOutline(QPainterPath& p, const QRectF& r) { p.addEllipse(r); }

QString TOV_RectObject::ReadEObjectTypeID() { return QStringLiteral("OV_RECTANGLE"); }
QString TOV_RRectObject::ReadEObjectTypeID() { return QStringLiteral("OV_ROUNDED_RECTANGLE"); }
QString TOV_OvalObject::ReadEObjectTypeID() { return QStringLiteral("OV_ELLIPSE"); }

void TOV_RectObject::UpdatePath() { RebuildOlderPath(QRectF(0, 0, FRect.width, FRect.height)); }

// Rebuilds the outline from the size and then takes the size back from its bounds, so a negative
// width or height comes out positive.
void TOV_RectObject::UpdateObject()
{
    RebuildOlderPath(NormalizedRect(FRect.width, FRect.height));
    const TXYWH b = PathBounds(FPath.ToPainterPath(), FTransform);
    FRect.width = b.width;
    FRect.height = b.height;
    FBRect = ToRectF(b);
}

// Unlike the base class, this works the matrix into the points at once and leaves FTransform
// alone. The outline is first laid at the position of FRect, so the matrix moves the position
// along with the figure, and FRect then takes the bounds of the result.
void TOV_RectObject::ApplyMatrix(const QTransform& matrix)
{
    FPath.Clear();
    QPainterPath p;
    AddOlderOutline(p, QRectF(FRect.x, FRect.y, FRect.width, FRect.height));
    FPath.Append(p);
    FPath.Transform(matrix);
    const TXYWH b = PathBounds(FPath.ToPainterPath(), FTransform);
    FRect = b;
}

void TOV_RectObject::WriteXML(QIODevice& textfile)
{
    // Tag and end tag both come from ElementName, so the derived classes share this method.
    WriteXmlBytes(textfile, QByteArray("<") + ElementName() + " ");
    WriteXMLAttributes(textfile);
    WriteXMLEnd(textfile, ElementName());
}

TOV_Object* TOV_RectObject::CreateCopy(TOV_Object* aParent, bool)
{
    TOV_RectObject* c = NewOfSameClass();
    c->FRect = FRect;
    if (aParent)
        aParent->AddChild(c);
    c->CopyCommonFields(*this);
    if (FMetaData)
        c->EnsureMetaData()->Assign(FMetaData.get());
    c->FLineColor = FLineColor;
    c->FLineWidth = FLineWidth;
    c->FFillColor = FFillColor;
    CopyOlderState(*c);
    c->FRotCenter = FRotCenter;
    return c;
}

// ---------------------------------------------------------------------------
// Lines

void TOV_LineObject::Rebuild(int x1, int y1, int x2, int y2)
{
    FRect = TXYWH{std::min(x1, x2), std::min(y1, y2), std::abs(CheckedSub(x2, x1)), std::abs(CheckedSub(y2, y1))};
    fPoint1 = TPoint{x1 - FRect.x, y1 - FRect.y};
    fPoint2 = TPoint{x2 - FRect.x, y2 - FRect.y};
    FBRect = ToRectF(FRect);
    FRotCenter = TPointF{static_cast<float>(FRect.width / 2.0), static_cast<float>(FRect.height / 2.0)};
}

TOV_LineObject* TOV_LineObject::Create(int x1, int y1, int x2, int y2, QRgb LineColor, float LineWidth)
{
    auto* l = new TOV_LineObject(nullptr);
    l->FHasPen = true;
    l->FLineColor = LineColor;
    l->FLineWidth = RoundToInt(LineWidth);
    l->Rebuild(x1, y1, x2, y2);
    return l;
}

TOV_LineObject* TOV_LineObject::CreateFromXML(TOV_Object* aParent, const TXmlAttribs& a)
{
    auto* l = new TOV_LineObject(aParent);
    l->FHasPen = true;
    l->FLineWidth = 1;
    // The end points give position and size, so no left, top, width or height is read.
    l->Rebuild(a.IntValue(QStringLiteral("x1")), a.IntValue(QStringLiteral("y1")), a.IntValue(QStringLiteral("x2")),
               a.IntValue(QStringLiteral("y2")));
    l->ReadShapeAttributes(a);
    return l;
}

// A line has no stored outline, so only its width and color are read and FRect stays as Rebuild
// left it.
void TOV_LineObject::ReadShapeAttributes(const TXmlAttribs& attribs)
{
    FLineWidth = attribs.IntValue(QStringLiteral("linewidth"), 1);
    FLineColor = ReadColor(attribs, "linecolor", 0);
}

// Takes absolute coordinates. The end that stays is turned back into absolute ones before Rebuild
// replaces FRect, to which it is relative.
void TOV_LineObject::SetEPoint1(const TPoint& p) { Rebuild(p.x, p.y, FRect.x + fPoint2.x, FRect.y + fPoint2.y); }

void TOV_LineObject::SetEPoint2(const TPoint& p) { Rebuild(FRect.x + fPoint1.x, FRect.y + fPoint1.y, p.x, p.y); }

// Keeps the first point and puts the second at distance v from it, so the sign sets the direction.
// With the first point at x = 50, v = -30 puts the second at 20. WriteEHeight does the same for y.
void TOV_LineObject::WriteEWidth(int v)
{
    const int x1 = FRect.x + fPoint1.x, y1 = FRect.y + fPoint1.y;
    Rebuild(x1, y1, CheckedAdd(x1, v), FRect.y + fPoint2.y);
}

void TOV_LineObject::WriteEHeight(int v)
{
    const int x1 = FRect.x + fPoint1.x, y1 = FRect.y + fPoint1.y;
    Rebuild(x1, y1, FRect.x + fPoint2.x, CheckedAdd(y1, v));
}

// Turning has no effect on a line, whose slope follows from its end points alone.
void TOV_LineObject::RotateRelative(float) {}

QString TOV_LineObject::ReadEObjectTypeID() { return QStringLiteral("OV_LINE"); }

void TOV_LineObject::DrawGPObject(QPainter& g, int, int, TViewOptions, TViewmode, TDrawState drawstate, const TXYWH*)
{
    g.save();
    g.translate(FRect.x, FRect.y);
    // A line of width 0 isn't drawn, as Qt would take a pen of width 0 for a hairline. Its handles
    // still appear when it is selected.
    if (FLineWidth > 0) {
        g.setRenderHint(QPainter::Antialiasing, true);
        QPen pen = ShapePen(FLineColor, FLineWidth);
        // Flat caps end the line exactly at its end points; the QPen default would extend it by
        // half its width.
        pen.setCapStyle(Qt::FlatCap);
        g.setPen(pen);
        g.drawLine(QPointF(fPoint1.x, fPoint1.y), QPointF(fPoint2.x, fPoint2.y));
    }
    if (Selected() && (drawstate == dsScreenRender || drawstate == dsAbstractRender))
        DrawSelectionFrame(g);
    g.restore();
}

void TOV_LineObject::DrawSelectionFrame(QPainter& g)
{
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    DrawHandleSquare(g, QPointF(fPoint1.x, fPoint1.y));
    DrawHandleSquare(g, QPointF(fPoint2.x, fPoint2.y));
    g.restore();
}

// Tests the two handles, each a 7 x 7 square. The first point is tested first and wins when both
// squares cover the spot. objpt is relative to the line's top left corner, while testpt includes
// it.
bool TOV_LineObject::HitTest(const TPointF& testpt, TPointF& objpt, TPointF&, THitTestRegion& hitrgn)
{
    const TPoint tl = ETopLeft();
    const std::array<TPoint, 2> ends = {fPoint1, fPoint2};
    for (int i = 0; i < 2; ++i) {
        const double ex = tl.x + ends[static_cast<size_t>(i)].x, ey = tl.y + ends[static_cast<size_t>(i)].y;
        if (QRectF(ex - 3, ey - 3, 7, 7).contains(QPointF(testpt.X, testpt.Y))) {
            objpt = TPointF{static_cast<float>(ends[static_cast<size_t>(i)].x),
                            static_cast<float>(ends[static_cast<size_t>(i)].y)};
            hitrgn = i == 0 ? htP1Handle : htP2Handle;
            return true;
        }
    }
    return false;
}

TOV_Object* TOV_LineObject::GetObjectAt(const TPoint& pt, const QTransform& g, QTransform& gt, bool bSelected, bool,
                                        int&)
{
    QTransform t = g;
    t.translate(FRect.x, FRect.y);
    gt = t;
    QPainterPath seg;
    seg.moveTo(fPoint1.x, fPoint1.y);
    seg.lineTo(fPoint2.x, fPoint2.y);
    // Thin lines are found within a band 5 units wide.
    QPainterPathStroker stroker;
    // A bare segment has no area that could contain a point, so it is widened to a band first. The
    // band is made before mapping and therefore grows with the view's scale.
    stroker.setWidth(std::max(FLineWidth, 5));
    const QPainterPath band = t.map(stroker.createStroke(seg));
    if (!band.contains(QPointF(pt.x, pt.y)))
        return nullptr;
    if (bSelected && !Selected())
        return nullptr;
    return this;
}

void TOV_LineObject::WriteXML(QIODevice& textfile)
{
    // The end points themselves, so a line falling to the left reads back
    // as drawn.
    QByteArray a("<line ");
    // The sum is made in 64 bits, so an end point near the limit of int can't overflow while it is
    // written.
    a += XmlAttrInt("x1", static_cast<qint64>(FRect.x) + fPoint1.x);
    a += XmlAttrInt("y1", static_cast<qint64>(FRect.y) + fPoint1.y);
    a += XmlAttrInt("x2", static_cast<qint64>(FRect.x) + fPoint2.x);
    a += XmlAttrInt("y2", static_cast<qint64>(FRect.y) + fPoint2.y);
    a += XmlAttrInt("linewidth", FLineWidth);
    a += ColorAttr("linecolor", FLineColor);
    WriteXmlBytes(textfile, a);
    WriteXMLEnd(textfile, "line");
}

TOV_Object* TOV_LineObject::CreateCopy(TOV_Object* aParent, bool)
{
    // Create expects absolute end points and works out FRect and the relative points again.
    TOV_LineObject* c = Create(FRect.x + fPoint1.x, FRect.y + fPoint1.y, FRect.x + fPoint2.x, FRect.y + fPoint2.y,
                               FLineColor, static_cast<float>(FLineWidth));
    c->CopyCommonFields(*this);
    if (FMetaData)
        c->EnsureMetaData()->Assign(FMetaData.get());
    c->FFillColor = FFillColor;
    if (aParent)
        aParent->AddChild(c);
    return c;
}

TOV_Object* TOV_LineObject::CreateTableEditorCopy(TOV_Object* aParent) { return CreateCopy(aParent, false); }

// ---------------------------------------------------------------------------
// Reading

namespace {

// Reads one of the older outline classes. Size 0, colors 0 and width 1 are placeholders until
// ReadShapeAttributes sets the real values.
template <typename T>
TOV_Object* ReadOlderShape(TOV_Object* open, const TXmlAttribs& a)
{
    TOV_Object* obj = T::CreateShape(0, 0, 0, 0, 0, 0, 1);
    auto* s = static_cast<TOV_ShapeObject*>(obj);
    try {
        // Only the position is taken from the attributes; the size follows from the outline
        // points.
        s->SetERect(TXYWH{a.IntValue(QStringLiteral("left")), a.IntValue(QStringLiteral("top")), 0, 0});
        s->ReadShapeAttributes(a);
    } catch (...) {
        // The new shape has no parent yet, so nobody else would free it when its outline is
        // rejected. The error goes on to the caller.
        delete s;
        throw;
    }
    s->ReadCommonAttributes(a);
    // The path carries the turn; the angle is kept as written.
    s->SetRotationAngle(static_cast<float>(a.IntValue(QStringLiteral("angle"))));
    // Added only after it has been read, so the open object never gets a shape with a rejected
    // outline.
    if (open)
        open->AddChild(s);
    return s;
}

} // namespace

// Has to run before a room with these elements is read. Each handler gets the open object, which
// becomes the parent of the new shape.
void RegisterShapeElements()
{
    TRoomElementHandler shape;
    shape.start = [](TOV_Object* open, const TXmlAttribs& a) -> TOV_Object* {
        return TOV_ShapeObject::CreateFromXML(open, a);
    };
    RegisterRoomElement(QStringLiteral("shape"), shape);

    TRoomElementHandler line;
    line.start = [](TOV_Object* open, const TXmlAttribs& a) -> TOV_Object* {
        return TOV_LineObject::CreateFromXML(open, a);
    };
    RegisterRoomElement(QStringLiteral("line"), line);

    TRoomElementHandler rect;
    // The element name and the class must be paired as when writing, since the stored points don't
    // tell which class they belong to.
    rect.start = &ReadOlderShape<TOV_RectObject>;
    RegisterRoomElement(QStringLiteral("rect"), rect);
    TRoomElementHandler rrect;
    rrect.start = &ReadOlderShape<TOV_RRectObject>;
    RegisterRoomElement(QStringLiteral("rrect"), rrect);
    TRoomElementHandler oval;
    oval.start = &ReadOlderShape<TOV_OvalObject>;
    RegisterRoomElement(QStringLiteral("oval"), oval);
}
