// The dance floor.

#include "rooms/dancefloor.h"

#include "foundation/dataset.h"
#include "foundation/drawing.h"
#include "rooms/objectgroup.h"
#include "rooms/roomnotifier.h"
#include "rooms/roomxmlreader.h"
#include "rooms/tablefactory.h"
#include "rooms/userobjects.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace {

// Rounds down where the division of C++ rounds toward zero: -1 by 90 gives -1, not 0. Negative
// angles need this to fall into the right quarter.
int FloorDiv(int a, int b) { return static_cast<int>(std::floor(static_cast<double>(a) / b)); }
int FloorMod(int a, int b) { return a - b * FloorDiv(a, b); }

// (x, y) -> (cx - y, cy + x) on both corners, relative to (cx, cy).
TXYWH TurnedRect(const TXYWH& r, int cx, int cy)
{
    // The corners swap order in a turn, so the smaller one is picked again. In a floor of 100 x 40
    // with centre (50, 20), the square (0, 0, 10, 10) becomes (60, -30, 10, 10). Results can be
    // negative; rotate() has NormalizeOrigin move them back.
    const int x1 = r.x - cx, y1 = r.y - cy;
    const int x2 = r.x + r.width - cx, y2 = r.y + r.height - cy;
    const int ax = cx - y1, ay = cy + x1, bx = cx - y2, by = cy + x2;
    return TXYWH{std::min(ax, bx), std::min(ay, by), std::abs(bx - ax), std::abs(by - ay)};
}

// The square reaches 10 units to each side of c, with the right and bottom edges left out. Both
// points must already be in device coordinates, so its size does not follow the zoom.
bool InDeviceSquare(const QPointF& c, const QPointF& p)
{
    return p.x() >= c.x() - 10 && p.x() < c.x() + 10 && p.y() >= c.y() - 10 && p.y() < c.y() + 10;
}

} // namespace

// The number of whole quarter turns, 0 to 3, nearest to the angle. Adding 45 puts the borders
// halfway between the quarters: 44 gives 0, 45 gives 1, 315 gives 0 again and -46 gives 3.
int DancefloorQuarterTurns(double angle)
{
    const int a = static_cast<int>(std::lround(angle + 45));
    return FloorMod(FloorDiv(a, 90), 4);
}

// What is left of the angle after the quarter turns, from -45 to 44. An angle of 100 is one
// quarter turn and a tilt of 10; 45 is one quarter turn and a tilt of -45. Both functions must
// round alike, or the two parts no longer add up to the angle.
int DancefloorTilt(double angle)
{
    const int a = static_cast<int>(std::lround(angle + 45));
    return FloorMod(a, 90) - 45;
}

// ---------------------------------------------------------------------------

TOV_Dancefloor* TOV_Dancefloor::Create(TOV_Object* aParent, const TXYWH& ARect)
{
    return new TOV_Dancefloor(aParent, ARect);
}

// The floor owns its segments, so a segment must not be in the lists of two floors.
TOV_Dancefloor::~TOV_Dancefloor()
{
    qDeleteAll(FSegments);
    FSegments.clear();
}

TOV_Dancefloor* TOV_Dancefloor::CreateFromXML(TOV_Object* aParent, const TXmlAttribs& a)
{
    auto* f = new TOV_Dancefloor(aParent, TXYWH{});
    f->FRect = TXYWH{a.IntValue(QStringLiteral("left")), a.IntValue(QStringLiteral("top")),
                     a.IntValue(QStringLiteral("width")), a.IntValue(QStringLiteral("height"))};
    // The constructor saw an empty rectangle, so the centre has to be worked out again from the
    // size just read.
    f->FRotCenter = TPointF{static_cast<float>(f->FRect.width / 2.0), static_cast<float>(f->FRect.height / 2.0)};
    f->ReadCommonAttributes(a);
    QString style = a.Value(QStringLiteral("segment-type"));
    if (style.isEmpty())
        style = QStringLiteral("rcdfloor");
    f->FSegmentImages = TableStyleManager().GetSegmentImages(style);
    f->FLoadAngle = a.IntValue(QStringLiteral("angle"));
    // The stored segments already lie as the quarter turns left them. Noting the turns here
    // without calling rotate() keeps a later SetAngle with the same angle from turning them a
    // second time.
    f->FTurnCount = DancefloorQuarterTurns(f->FLoadAngle);
    f->FLabelRect = TXYWH{a.IntValue(QStringLiteral("label-left")), a.IntValue(QStringLiteral("label-top")),
                          a.IntValue(QStringLiteral("label-width")), a.IntValue(QStringLiteral("label-height"))};
    f->FTableShape = TableShapeFromName(a.Value(QStringLiteral("shape")));
    const QString params = a.Value(QStringLiteral("creation-params"));
    // The parameters are read only for a known shape, which is also the only case in which
    // WriteXMLAttributes writes them.
    if (f->FTableShape != tsUnknown && !params.isEmpty())
        f->fCreationParams = TTableParams::FromHex(params);
    return f;
}

// ---------------------------------------------------------------------------
// Segments

TTableSegment* TOV_Dancefloor::AddSegment(int x, int y, TTableSegmentType segtype, bool bWithSeat)
{
    auto* seg = new TTableSegment(x, y, segtype, bWithSeat);
    seg->FRect.x = x;
    seg->FRect.y = y;
    // The segment takes the size of its picture. Without a picture set, or without a picture for
    // this type, it keeps the size its constructor gave it.
    if (FSegmentImages) {
        const QImage img = FSegmentImages->Image(segtype);
        if (!img.isNull()) {
            seg->FRect.width = img.width();
            seg->FRect.height = img.height();
        }
    }
    FSegments.append(seg);
    FModified = true;
    return seg;
}

// The floor takes ownership: the segment is deleted by RemoveSegment, by TakeOverLayout or with
// the floor.
void TOV_Dancefloor::AppendSegment(TTableSegment* segment)
{
    FSegments.append(segment);
    FModified = true;
}

void TOV_Dancefloor::RemoveSegment(TTableSegment* segment)
{
    // A segment that is not in this floor's list is left alone and not deleted.
    if (FSegments.removeOne(segment)) {
        delete segment;
        FModified = true;
    }
}

// Counts the quarter turns modulo 4, so that 3 is followed by 0. SetAngle calls it once for each
// rotate() to keep the parameters in step with the segments.
void TOV_Dancefloor::RotateCreationParams() { fCreationParams.rotate = (fCreationParams.rotate + 1) % 4; }

// Replaces segments, size, label place and creation parameters by those of the rebuilt floor,
// while position and angle stay. The rebuilt floor must be a TOV_Dancefloor, as the cast is not
// checked. It is left without segments, and deleting it remains the caller's task.
void TOV_Dancefloor::TakeOverLayout(IDancefloor& rebuilt)
{
    auto& other = static_cast<TOV_Dancefloor&>(*rebuilt.DancefloorObject());
    qDeleteAll(FSegments);
    FSegments = other.FSegments;
    // Without this the rebuilt floor would delete, in its destructor, the segments that now belong
    // to this one.
    other.FSegments.clear();
    fCreationParams = other.fCreationParams;
    FRect.width = other.FRect.width;
    FRect.height = other.FRect.height;
    FLabelRect = other.FLabelRect;
    TRoomNotifier* notices = RoomNotifierOf(this);
    // The old children go too. Each removal is announced while the child is still alive and
    // attached, then the child is detached and deleted; the loop relies on DetachChild lowering
    // the child count.
    while (ChildCount() > 0) {
        TOV_Object* c = ChildAt(ChildCount() - 1);
        if (notices)
            notices->AnnounceRemoval(c);
        DetachChild(this, c);
        delete c;
    }
    FImage = QImage();
    FModified = true;
    TreeChange();
}

// ---------------------------------------------------------------------------
// Turning

void TOV_Dancefloor::SetAngle(int a)
{
    TOV_Object::SetAngle(a);
    // Only a change of the quarter touches the segments; the remaining tilt is applied when
    // drawing and hit testing. Going from 30 to 100 turns the segments once and leaves a tilt of
    // 10.
    const int q = DancefloorQuarterTurns(FRotationAngle);
    if (q != FTurnCount) {
        // Turns go in one direction only, so a lower target goes round through 4: from 3 to 0 is
        // one turn, from 1 to 0 is three.
        const int n = FTurnCount < q ? q - FTurnCount : q - FTurnCount + 4;
        for (int i = 0; i < n; ++i) {
            rotate();
            RotateCreationParams();
        }
    }
    FTurnCount = q;
}

// Turns the layout itself by one quarter about the floor's centre. The segments move first, then
// NormalizeOrigin sets the new size, and last the position is corrected so that the centre stays
// where it was.
void TOV_Dancefloor::rotate()
{
    // The old half sizes must be taken before NormalizeOrigin changes the rectangle, as the
    // position is corrected with them below.
    const int cx = FRect.width / 2, cy = FRect.height / 2;
    for (TTableSegment* seg : FSegments) {
        seg->FRect = TurnedRect(seg->FRect, cx, cy);
        // The type chooses the picture, so a segment drawn from an image needs the type that shows
        // it turned. The other kinds are drawn from their rectangle alone.
        if (seg->FDrawType == sdtImage)
            seg->FSegmenttype = RotatedSegmentType(seg->FSegmenttype);
        seg->BuildPath();
    }
    FModified = true;
    NormalizeOrigin();
    // A floor of 100 x 40 at (10, 10) becomes 40 x 100. Its left edge moves to 10 - (20 - 50) = 40
    // and its top to 10 - (50 - 20) = -20, so the centre stays at (60, 30).
    FRect.x = CheckedSub(FRect.x, FRect.width / 2 - cx);
    FRect.y = CheckedSub(FRect.y, FRect.height / 2 - cy);
    FRotCenter = TPointF{static_cast<float>(FRect.width / 2.0), static_cast<float>(FRect.height / 2.0)};
}

// Shifts the segments and the label so that the bounds begin at (0, 0) and takes the floor's size
// from the bounds. After a quarter turn of a 100 x 40 floor the bounds are (30, -30, 40, 100), so
// the layout moves by -30 and +30.
void TOV_Dancefloor::NormalizeOrigin()
{
    TXYWH b;
    GetBounds(b);
    if (b.x == 0 && b.y == 0) {
        FRect.width = b.width;
        FRect.height = b.height;
        return;
    }
    ShiftSegmentLayout(this, FSegments, FLabelRect, -b.x, -b.y);
    FRect.width = b.width;
    FRect.height = b.height;
}

// Gives only the tilt, since the quarter turns are already part of the segment layout.
int TOV_Dancefloor::ReadRotAngle() { return DancefloorTilt(FRotationAngle); }

QString TOV_Dancefloor::ReadEObjectTypeID() { return QStringLiteral("OV_DANCEFLOOR"); }

// ---------------------------------------------------------------------------
// Geometry

void TOV_Dancefloor::GetBounds(TXYWH& r)
{
    // The first box sets all four edges. Starting from the zeros instead would always pull the
    // point (0, 0) into the bounds and hide an offset from NormalizeOrigin. With neither children
    // nor segments the edges stay 0.
    bool any = false;
    int l = 0, t = 0, rr = 0, b = 0;
    auto extend = [&](const TXYWH& box) {
        if (!any) {
            l = box.x, t = box.y, rr = CheckedAdd(box.x, box.width), b = CheckedAdd(box.y, box.height);
            any = true;
            return;
        }
        l = std::min(l, box.x);
        t = std::min(t, box.y);
        rr = std::max(rr, CheckedAdd(box.x, box.width));
        b = std::max(b, CheckedAdd(box.y, box.height));
    };
    if (!FChildren.isEmpty()) {
        TXYWH cb;
        TOV_Object::GetBounds(cb);
        extend(cb);
    }
    for (TTableSegment* seg : FSegments)
        extend(seg->FRect);
    r = FromEdges(TRect{l, t, rr, b});
}

void TOV_Dancefloor::AdjustSize()
{
    auto take = [this](const TXYWH& item) {
        const int L = FRect.x, T = FRect.y;
        int nl = std::min(L, CheckedAdd(L, item.x));
        int nt = std::min(T, CheckedAdd(T, item.y));
        const int nr = std::max(CheckedAdd(L, FRect.width), CheckedAdd(item.x, item.width));
        const int nb = std::max(CheckedAdd(T, FRect.height), CheckedAdd(item.y, item.height));
        // The floor does not grow past the left or top border of its parent's coordinates: a left
        // edge of 20 with an item at -30 would give -10 and becomes 0.
        nl = std::max(nl, 0);
        nt = std::max(nt, 0);
        FRect = FromEdges(TRect{nl, nt, nr, nb});
    };
    for (TOV_Object* c : FChildren) {
        // Children settle their own size first, because the bounds read next depend on it.
        c->AdjustSize();
        TXYWH cb;
        c->GetRotatedBounds(cb);
        take(cb);
    }
    for (TTableSegment* seg : FSegments)
        take(seg->FRect);
}

void TOV_Dancefloor::ApplyTilt(QTransform& t) const
{
    const int r = DancefloorTilt(FRotationAngle);
    if (FRotationAngle == 0 || r == 0)
        return;
    // Qt applies the last call first: a point is moved so that the centre is the origin, turned,
    // then moved back. Drawing and both hit tests use this same function, so they agree on where
    // the tilted floor lies.
    t.translate(FRect.width / 2.0, FRect.height / 2.0);
    t.rotate(r);
    t.translate(-FRect.width / 2.0, -FRect.height / 2.0);
}

void TOV_Dancefloor::GetTransform(QTransform& transform)
{
    // The parents' transforms come first, so the result leads from the floor's own coordinates
    // through all its ancestors to the outermost ones.
    if (FParent)
        FParent->GetTransform(transform);
    transform.translate(FRect.x, FRect.y);
    ApplyTilt(transform);
}

// ---------------------------------------------------------------------------
// Drawing

void TOV_Dancefloor::DrawGPObject(QPainter& g, int x, int y, TViewOptions viewoptions, TViewmode viewmode,
                                  TDrawState drawstate, const TXYWH* cliprect)
{
    g.save();
    g.translate(x, y);
    QTransform tilt;
    ApplyTilt(tilt);
    g.setTransform(tilt, true);
    // Selection marks belong to the two screen states only; other draw states, such as printing,
    // get the floor without them.
    const bool marks = Selected() && (drawstate == dsScreenRender || drawstate == dsAbstractRender);
    if (marks)
        DrawSelectionFillRect(g, QRectF(0, 0, FRect.width, FRect.height), qRgba(255, 0, 0, 32), drawstate);
    // The segments are painted into an image that is reused until FModified is set. Code that
    // changes a segment must set the flag, or the old picture keeps being shown.
    if (FModified)
        FImage = QImage();
    if (FImage.isNull() && FRect.width > 0 && FRect.height > 0) {
        QImage img(FRect.width, FRect.height, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        for (TTableSegment* seg : FSegments) {
            p.save();
            // A segment's own rotation goes about its own centre and is independent of the angle
            // of the floor. The save and restore around it keep it from reaching the next segment.
            if (seg->FRotationAngle != 0) {
                const QPointF c(seg->FRect.x + seg->FRect.width / 2.0, seg->FRect.y + seg->FRect.height / 2.0);
                p.translate(c);
                p.rotate(seg->FRotationAngle);
                p.translate(-c);
            }
            const QRectF r(seg->FRect.x, seg->FRect.y, seg->FRect.width, seg->FRect.height);
            const QColor fill = QColor::fromRgba(seg->FFillColor);
            switch (seg->FDrawType) {
            case sdtImage:
                if (FSegmentImages)
                    FSegmentImages->Draw(p, seg->FSegmenttype, seg->FRect.x, seg->FRect.y);
                break;
            case sdtFillRect: p.fillRect(r, fill); break;
            case sdtFillEllipse:
            case sdtRoundTable:
                p.setRenderHint(QPainter::Antialiasing, true);
                p.setBrush(fill);
                p.setPen(SharedPenHalfBlack);
                p.drawEllipse(r);
                // A round table gets a second outline, one unit inside the first, with no brush so
                // that the fill is not painted twice.
                if (seg->FDrawType == sdtRoundTable) {
                    p.setBrush(Qt::NoBrush);
                    p.drawEllipse(r.adjusted(1, 1, -1, -1));
                }
                break;
            default: break;
            }
            p.restore();
        }
        // Painting has to end before the image is stored, as Qt makes a full copy of an image that
        // still has an active painter.
        p.end();
        FImage = img;
        // Cleared only once a new image exists; a floor without width or height stays marked and
        // is painted when it has a size.
        FModified = false;
    }
    if (!FImage.isNull())
        g.drawImage(QRectF(0, 0, FRect.width, FRect.height), FImage);
    // Children are not part of the stored image. They are drawn fresh over it each time, and the
    // selection frame follows so that it lies on top of them.
    for (TOV_Object* c : FChildren)
        c->DrawGPObject(g, 0, 0, viewoptions, viewmode, drawstate, cliprect);
    if (marks)
        DrawSelectionFrame(g);
    g.restore();
}

void TOV_Dancefloor::DrawSelectionFrame(QPainter& g)
{
    DrawSelectionFrameRect(g, QRectF(0, 0, FRect.width, FRect.height).normalized(), SharedPenHalfBlack, SharedPenBlack,
                           false, FTableShape == tsDFLOOR);
}

// ---------------------------------------------------------------------------
// Hit testing

bool TOV_Dancefloor::HitTest(const TPointF& testpt, TPointF& objpt, TPointF&, THitTestRegion& hitrgn)
{
    QTransform t;
    GetTransform(t);
    const QPointF p(testpt.X, testpt.Y);
    // The square of 11 x 11 units is laid out in the floor's own coordinates and then mapped, so
    // it tilts with the floor.
    auto inSquare = [&](const QPointF& c) {
        QPainterPath sq;
        sq.addRect(QRectF(c.x() - 5, c.y() - 5, 11, 11));
        return t.map(sq).contains(p);
    };
    const double w = FRect.width, h = FRect.height;
    // Corners are tried before the side handles and the body. Their squares overlap the body, so
    // testing the body first would hide their inner parts. A corner hit reports the mapped corner
    // itself in objpt, not the tested point.
    for (const QPointF& c : {QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)}) {
        if (inSquare(c)) {
            const QPointF m = t.map(c);
            objpt = TPointF{static_cast<float>(m.x()), static_cast<float>(m.y())};
            hitrgn = htObjPoint;
            return true;
        }
    }
    // Only this shape has side handles. A hit on one sets the region and leaves objpt as it was.
    if (FTableShape == tsDFLOOR) {
        const std::array<std::pair<QPointF, THitTestRegion>, 4> sides = {{{QPointF(0, h / 2), htLHandle},
                                                                          {QPointF(w / 2, h), htBHandle},
                                                                          {QPointF(w, h / 2), htRHandle},
                                                                          {QPointF(w / 2, 0), htTHandle}}};
        for (const auto& [c, region] : sides)
            if (inSquare(c)) {
                hitrgn = region;
                return true;
            }
    }
    QPainterPath body;
    body.addRect(QRectF(0, 0, w, h));
    if (t.map(body).contains(p)) {
        objpt = testpt;
        hitrgn = htObjArea;
        return true;
    }
    return false;
}

TOV_Object* TOV_Dancefloor::GetObjectAt(const TPoint& pt, const QTransform& g, QTransform& gt, bool bSelected,
                                        bool bSearchInGroups, int& hitarea)
{
    QTransform t = g;
    t.translate(FRect.x, FRect.y);
    ApplyTilt(t);
    // Set before any test, so the caller receives the floor's transform even when the result is
    // nullptr.
    gt = t;
    const QPointF p(pt.x, pt.y);
    QPainterPath body;
    body.addRect(QRectF(0, 0, FRect.width, FRect.height));
    const QPainterPath mapped = t.map(body);
    // A point outside the floor's rectangle ends the search, so a child reaching beyond the floor
    // is not found there.
    if (!mapped.contains(p))
        return nullptr;
    // Children are drawn in list order, so the search runs backwards and finds the topmost one
    // first.
    for (qsizetype i = FChildren.size() - 1; i >= 0; --i) {
        QTransform cgt;
        if (TOV_Object* o = FChildren.at(i)->GetObjectAt(pt, t, cgt, false, bSearchInGroups, hitarea))
            return o;
    }
    bool answered = false;
    // Only a point on a segment counts as a hit; gaps between segments inside the rectangle do
    // not.
    for (TTableSegment* seg : FSegments) {
        QPainterPath sp;
        sp.addRect(QRectF(seg->FRect.x, seg->FRect.y, seg->FRect.width, seg->FRect.height));
        if (t.map(sp).contains(p)) {
            answered = true;
            break;
        }
    }
    // With bSelected the segments no longer matter: a selected floor answers anywhere in its
    // rectangle, gaps included, and an unselected one nowhere.
    if (bSelected)
        answered = Selected();
    if (answered && Selected()) {
        const std::array<QPointF, 4> corners = {QPointF(0, 0), QPointF(FRect.width, 0),
                                                QPointF(FRect.width, FRect.height), QPointF(0, FRect.height)};
        // The corners count clockwise as 1 to 4, starting at the top left. Away from them hitarea
        // keeps the value the caller passed in.
        for (int i = 0; i < 4; ++i)
            if (InDeviceSquare(t.map(corners[static_cast<size_t>(i)]), p)) {
                hitarea = i + 1;
                break;
            }
    }
    return answered ? this : nullptr;
}

// ---------------------------------------------------------------------------
// Resizing

bool TOV_Dancefloor::RightResize(int dx, int)
{
    // The left edge stays in place, so the new width is all that is needed; the result says
    // whether the factory made the change.
    return TableFactory().ResizeDancefloor(this, CheckedAdd(FRect.width, dx), FRect.height);
}

bool TOV_Dancefloor::BottomResize(int, int dy)
{
    return TableFactory().ResizeDancefloor(this, FRect.width, CheckedAdd(FRect.height, dy));
}

bool TOV_Dancefloor::LeftResize(int dx, int)
{
    // The left edge may not go below 1; such a move is refused before anything changes.
    if (CheckedAdd(FRect.x, dx) < 1)
        return false;
    const int oldLeft = FRect.x, oldWidth = FRect.width;
    if (!TableFactory().ResizeDancefloor(this, CheckedSub(FRect.width, dx), FRect.height))
        return false;
    // The new left edge comes from the width the floor really has now, not from dx, so the right
    // edge stays put. With left 100, width 200 and dx -30, 230 is asked for; if the floor ends up
    // 220 wide, the left edge becomes 300 - 220 = 80.
    FRect.x = CheckedSub(CheckedAdd(oldLeft, oldWidth), FRect.width);
    FRotCenter.X -= static_cast<float>(oldWidth - FRect.width);
    return true;
}

bool TOV_Dancefloor::TopResize(int, int dy)
{
    if (CheckedAdd(FRect.y, dy) < 1)
        return false;
    const int oldTop = FRect.y, oldHeight = FRect.height;
    if (!TableFactory().ResizeDancefloor(this, FRect.width, CheckedSub(FRect.height, dy)))
        return false;
    // As in LeftResize, the bottom edge is kept and the top follows from the height reached.
    FRect.y = CheckedSub(CheckedAdd(oldTop, oldHeight), FRect.height);
    FRotCenter.Y -= static_cast<float>(oldHeight - FRect.height);
    return true;
}

// ---------------------------------------------------------------------------
// Copies

TOV_Object* TOV_Dancefloor::CreateCopy(TOV_Object* aParent, bool)
{
    auto* c = new TOV_Dancefloor(aParent, FRect);
    c->CopyCommonFields(*this);
    c->FTableShape = FTableShape;
    c->FLabelRect = FLabelRect;
    c->FSegmentImages = FSegmentImages;
    c->FRotationAngle = FRotationAngle;
    // Angle and turn count must be copied together, as the copied segments are already turned.
    // With a count of 0 a later SetAngle would turn them again.
    c->FTurnCount = FTurnCount;
    c->fCreationParams = fCreationParams;
    if (FMetaData)
        c->EnsureMetaData()->Assign(FMetaData.get());
    for (TOV_Object* child : FChildren)
        child->CreateCopy(c, false);
    // Each segment is duplicated because both floors delete their own; the picture set is merely
    // shared.
    for (TTableSegment* seg : FSegments)
        c->FSegments.append(TTableSegment::CreateCopy(*seg));
    c->FModified = true;
    return c;
}

TOV_Object* TOV_Dancefloor::CreateTableEditorCopy(TOV_Object* aParent)
{
    // The table editor gets an object group in which each segment is an object of its own. Without
    // the design service, or if it makes no group, the result is nullptr.
    ITableDesignObjects* design = TableServices().tableDesign;
    if (!design)
        return nullptr;
    TOV_ObjectGroup* group = design->CreateTEObjectGroup(aParent, FRect);
    if (!group)
        return nullptr;
    for (TTableSegment* seg : FSegments)
        design->CreateSegment(group, *seg, FSegmentImages);
    CopyChildrenForTableEditor(*this, group);
    return group;
}

// ---------------------------------------------------------------------------
// XML

void TOV_Dancefloor::WriteXML(QIODevice& textfile)
{
    WriteXmlBytes(textfile, "<dancefloor ");
    WriteXMLAttributes(textfile);
    WriteXmlLine(textfile, ">");
    for (TTableSegment* seg : FSegments)
        seg->WriteXML(textfile);
    // Children, then whatever of the element no class reads, data and labels.
    WriteXMLContent(textfile);
    WriteXmlLine(textfile, "</dancefloor>");
}

void TOV_Dancefloor::WriteXMLAttributes(QIODevice& textfile)
{
    TOV_Object::WriteXMLAttributes(textfile);
    QByteArray a = SegmentLayoutXmlAttributes(FLabelRect, angle(), FSegmentImages);
    // Without a known shape neither attribute is written, and CreateFromXML then reads the floor
    // back with tsUnknown and default parameters.
    if (FTableShape != tsUnknown) {
        a += "\r\n" + XmlAttr("shape", TableShapeName(FTableShape));
        a += XmlAttr("creation-params", fCreationParams.ToHex());
    }
    WriteXmlBytes(textfile, a);
}

// ---------------------------------------------------------------------------

void RegisterDancefloorElements()
{
    TRoomElementHandler floor;
    floor.start = [](TOV_Object* open, const TXmlAttribs& a) -> TOV_Object* {
        return TOV_Dancefloor::CreateFromXML(open, a);
    };
    floor.end = [](TOV_Object* obj) {
        // The segments are stored laid out for the angle: only the tilt is set.
        auto* f = static_cast<TOV_Dancefloor*>(obj);
        // This runs when the element is closed, after its segments have been read. CreateFromXML
        // has already set the turn count for this angle, so SetAngle finds no difference and does
        // not call rotate().
        if (f->ELoadAngle() != 0)
            f->SetAngle(f->ELoadAngle());
    };
    RegisterRoomElement(QStringLiteral("dancefloor"), floor);
    // Lets the table factory make floors without including this class. Such a floor has no parent,
    // so no object tree holds it.
    TableServices().dancefloorMaker = [](const TXYWH& r) -> IDancefloor* { return TOV_Dancefloor::Create(nullptr, r); };
}
