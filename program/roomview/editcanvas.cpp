// What the room canvas and the table designer's canvas edit alike.

#include "roomview/editcanvas.h"

#include "controls/mainform.h"
#include "event/roomreader.h"
#include "foundation/drawing.h"
#include "rooms/dragobjectlist.h"
#include "rooms/dragobjects.h"
#include "rooms/eventservices.h"
#include "rooms/helplines.h"
#include "rooms/objectgroup.h"
#include "rooms/roomgroup.h"
#include "rooms/roomnotifier.h"
#include "rooms/shapes.h"

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// Pixels the pointer moves before a pressed object is dragged.
constexpr double kDragThreshold = 5;

// Both tests are ranges over the hit regions, so they depend on the order in which THitTestRegion
// declares its values; a value put between htLT and htLB counts as a turning region at once.
bool isRotateRegion(int r) { return (r >= htLT && r <= htLB) || (r >= htLTRotHandle && r <= htObjPoint); }

// The object of `tree` under `pt` (canvas pixels at `zoom` per cent): only
// selected ones with `selectedOnly`, those inside groups with `inGroups`.
TOV_Object* objectUnder(TOV_Object* tree, int zoom, const QPoint& pt, bool selectedOnly, bool inGroups)
{
    // The zoom goes into the transform as a real factor, 50 per cent giving 0.5, so the point
    // itself stays in canvas pixels. The region that GetObjectAt reports in `hit` is dropped here.
    QTransform g;
    g.scale(zoom / 100.0, zoom / 100.0);
    QTransform gt;
    int hit = 0;
    return tree->GetObjectAt({pt.x(), pt.y()}, g, gt, selectedOnly, inGroups, hit);
}

} // namespace

// Some view options exclude each other: the three guest label forms, and the five colourings.
// Turning one on clears the rest of its group, so with voGuestLabelsFull set, turning
// voGuestLabelsFirst on leaves only voGuestLabelsFirst of the three. Turning one off picks no
// replacement.
void SetViewOptionIn(TViewOptions& options, TViewOption vopt, bool on)
{
    static const std::initializer_list<TViewOption> names = {voGuestLabelsFull, voGuestLabelsFirst, voGuestLabelsLast};
    static const std::initializer_list<TViewOption> colours = {voGuestRole1, voGuestRole2, voGuestRole3, voSeatOccupied,
                                                               voSeatOccupied2};
    if (on) {
        for (const auto& group : {names, colours})
            if (std::find(group.begin(), group.end(), vopt) != group.end())
                for (TViewOption o : group)
                    options.exclude(o);
        // This must follow the loop, which also takes `vopt` itself out along with its group.
        options.include(vopt);
    } else {
        options.exclude(vopt);
    }
}

// Returns v * num / den rounded to a whole number. The product is formed in double, so it can't
// overflow an int. Under the default rounding mode halves go to the even neighbour: 5 at 50/100 is
// 2.5 and gives 2, 7 at 50/100 is 3.5 and gives 4.
int ScaleRound(long long v, int num, int den)
{
    // A zero denominator returns the value unscaled instead of dividing.
    if (den == 0)
        return static_cast<int>(v);
    return static_cast<int>(std::nearbyint(static_cast<double>(v) * num / den));
}

// ---------------------------------------------------------------------------
// TZoomCanvas

TZoomCanvas::TZoomCanvas(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent, false); }

// The factor is stored before zoomChanged() runs, so whatever that hook computes already uses the
// new zoom. No range is enforced here; the zoom gestures below clamp their own results.
void TZoomCanvas::SetZoomFactor(int z)
{
    FZoomFactor = z;
    zoomChanged();
    update();
}

// These conversions round, so going to room units and back need not return the same pixel: at 200
// per cent pixel 101 becomes 50 units, which is pixel 100. With a zoom of zero or less the value
// passes unchanged.
int TZoomCanvas::ScreenToView(int v) const { return FZoomFactor > 0 ? ScaleRound(v, 100, FZoomFactor) : v; }
int TZoomCanvas::ViewToScreen(int v) const { return FZoomFactor > 0 ? ScaleRound(v, FZoomFactor, 100) : v; }
QPoint TZoomCanvas::ScreenToView(const QPoint& p) const { return {ScreenToView(p.x()), ScreenToView(p.y())}; }
QPoint TZoomCanvas::ViewToScreen(const QPoint& p) const { return {ViewToScreen(p.x()), ViewToScreen(p.y())}; }
QRect TZoomCanvas::ScreenToView(const QRect& r) const
{
    return {ScreenToView(r.x()), ScreenToView(r.y()), ScreenToView(r.width()), ScreenToView(r.height())};
}
// Position and size are rounded separately, so the right edge can differ from a directly scaled
// one: at 50 per cent x 1 and width 1 both become 0, while the edge at 2 would become 1.
QRect TZoomCanvas::ViewToScreen(const QRect& r) const
{
    return {ViewToScreen(r.x()), ViewToScreen(r.y()), ViewToScreen(r.width()), ViewToScreen(r.height())};
}

// Integer division cuts toward zero, unlike ScreenToView, which rounds: at 200 per cent pixel 199
// gives 99 here and 100 there. Don't mix the two when measuring one movement.
TPoint TZoomCanvas::GetPoint(const QPoint& pt) const
{
    if (FZoomFactor <= 0)
        return {0, 0};
    // The zoom is above zero here, as the test before it answers the origin for anything else.
    return {pt.x() * 100 / FZoomFactor, pt.y() * 100 / FZoomFactor};
}

QPointF TZoomCanvas::RoomPointF(const QPointF& pt) const { return Scale().ToUnits(pt); }

double TZoomCanvas::RulerLinePos(Qt::Orientation o, const QPoint& pt) const
{
    const TPoint p = GetPoint(pt);
    // A horizontal line is placed by its height, a vertical one by its distance from the left,
    // hence y for horizontal.
    return o == Qt::Horizontal ? p.y : p.x;
}

void TZoomCanvas::SetShowGrid(bool v)
{
    FShowGrid = v;
    update();
}

void TZoomCanvas::SetGridMod(int v)
{
    // At least 1, because the steps in paintGrid and SnapPoint are multiples of this value and
    // both divide by them.
    FGridMod = std::max(1, v);
    update();
}

void TZoomCanvas::SetGridColor(QRgb v)
{
    FGridColor = v;
    update();
}

void TZoomCanvas::SetHorzHelpLinePos(double v)
{
    if (StoreChanged(FHorzHelpLinePos, v))
        update();
}

void TZoomCanvas::SetVertHelpLinePos(double v)
{
    if (StoreChanged(FVertHelpLinePos, v))
        update();
}

// Without a scrolling host the canvas is its own viewport, and its scroll position is the origin.
QSize TZoomCanvas::viewportSize() const { return FHost ? FHost->ViewportSize() : size(); }
QPoint TZoomCanvas::scrollPosition() const { return FHost ? FHost->ScrollPosition() : QPoint(); }

// Sizes the widget to the zoomed content plus 10 pixels, but never below the viewport. Content
// 1000 units wide at 50 per cent wants 510 pixels; in a viewport 800 wide the canvas gets 800.
void TZoomCanvas::FitContent(int contentWidth, int contentHeight)
{
    const QSize vp = viewportSize();
    const QSize wanted(std::max(ViewToScreen(contentWidth) + 10, vp.width()),
                       std::max(ViewToScreen(contentHeight) + 10, vp.height()));
    // An unchanged size returns without a repaint, so callers that changed the content ask for one
    // themselves.
    if (wanted == size())
        return;
    // Read before the resize and set again after it, so that the view stays on the same spot if
    // the resize makes the host scroll.
    const QPoint pos = scrollPosition();
    resize(wanted);
    if (FHost)
        FHost->SetScrollPosition(pos);
    update();
}

QColor VisibleGridColor(QRgb stored)
{
    // The settings keep the grid's colour as they always did (the shipped
    // default is all but transparent); it is drawn at least this opaque.
    constexpr int kMinGridAlpha = 96;
    // fromRgba keeps the stored alpha; the plain QColor constructor from a QRgb would make the
    // colour opaque and the minimum below pointless.
    QColor c = QColor::fromRgba(stored);
    c.setAlpha(std::max(c.alpha(), kMinGridAlpha));
    return c;
}

// Draws only what the viewport needs, from a cached picture somewhat larger than it. With FGridMod
// 5 at 50 per cent a cell is 5 pixels and the step `s` is 25.
void TZoomCanvas::paintGrid(QPainter& p)
{
    const int s = static_cast<int>(std::lround(FGridMod * FZoomFactor * 10 / 100.0));
    // A zero zoom, or one that rounds the step to nothing, would otherwise divide by zero in the
    // remainders below.
    if (s <= 0)
        return;
    const QPoint pos = scrollPosition();
    const QSize vp = viewportSize();
    const double cell = FZoomFactor * 10 / 100.0;
    const QImage& img = FGrid.Picture(QSize(vp.width() + 2 * s + 20, vp.height() + 2 * s + 20), QPointF(cell, cell),
                                      FGridMod, VisibleGridColor(FGridColor));
    // The picture starts at a multiple of `s` left of and above the view, so the lines keep their
    // place on the canvas while it scrolls: at scroll position 130 with a step of 25 it starts at
    // 130 - 25 - 5 = 100.
    p.drawImage(QPoint(pos.x() - s - pos.x() % s, pos.y() - s - pos.y() % s), img);
}

// ---------------------------------------------------------------------------
// TEditCanvas

TEditCanvas::TEditCanvas(QWidget* parent) : TEditGestures(parent) {}

void TEditCanvas::setCursorNumber(int n)
{
    setCursor(CursorShapeOf(n));
    // The number is kept as a dynamic property too, so that it can be read back from the widget,
    // which otherwise holds only the cursor's shape.
    setProperty("cursorNumber", n);
}

// ---------------------------------------------------------------------------
// Hit testing

TOV_Object* TEditCanvas::getObjectAt(const QPoint& pt)
{
    // Finds the innermost hit, members of groups included. The root counts as no hit, so empty
    // floor gives nullptr.
    if (!FObjTree || FZoomFactor <= 0)
        return nullptr;
    TOV_Object* obj = objectUnder(FObjTree.get(), FZoomFactor, pt, false, true);
    return obj == FObjTree ? nullptr : obj;
}

// Groups are taken whole here, unlike in getObjectAt. With `preferSelected` a selected object
// under the point wins even when an unselected one would be found first; a miss, or a hit on the
// root, falls back to the ordinary search.
TOV_Object* TEditCanvas::getSelectableObjectAt(const QPoint& pt, bool preferSelected)
{
    if (!FObjTree || FZoomFactor <= 0)
        return nullptr;
    TOV_Object* obj = nullptr;
    if (preferSelected)
        obj = objectUnder(FObjTree.get(), FZoomFactor, pt, true, false);
    if (!obj || obj == FObjTree)
        obj = objectUnder(FObjTree.get(), FZoomFactor, pt, false, false);
    return obj == FObjTree ? nullptr : obj;
}

// ---------------------------------------------------------------------------
// Selection

void TEditCanvas::SelectObject(TOV_Object* obj, bool exclusive)
{
    // An exclusive selection clears the marks of the whole tree, not just those of the objects
    // listed in FSelection.
    if (exclusive)
        unmarkTree();
    FSelection.Add(obj);
    repaintViews();
}

void TEditCanvas::DeselectObject(TOV_Object* obj)
{
    if (!obj)
        return;
    FSelection.Remove(obj);
    repaintViews();
}

void TEditCanvas::unmarkTree()
{
    // The tree takes the marks off its own objects, so the list afterwards only has to forget its
    // entries. With no tree there is nothing left to unmark.
    if (FObjTree)
        FObjTree->ClearSelection();
    FSelection.Forget();
}

void TEditCanvas::dropSelection()
{
    // The objects may already be gone when the tree went away: only a live
    // tree's objects are touched.
    if (FObjTree)
        FSelection.Clear();
    else
        FSelection.Forget();
}

void TEditCanvas::RemoveSelection()
{
    if (!FObjTree || FSelection.IsEmpty())
        return;
    // The selection's marks go while the objects are whole; the root frees
    // them, telling every holder first.
    FEditObject = nullptr;
    // A copy of the list, because ClearSelection empties the selection before the root gets the
    // objects to remove.
    const QList<TOV_Object*> objs = FSelection.Objects();
    ClearSelection();
    // The document counts as modified, and the canvas is fitted, only when the root reports that
    // it removed something.
    if (FObjTree->RemoveObjects(objs)) {
        modified();
        FitSize();
    }
    repaintViews();
}

// The box around all selected objects in room units, or all zeros when nothing is selected or the
// box has no area.
TXYWH TEditCanvas::SelectionRect() const
{
    bool any = false;
    int l = 0, t = 0, r = 0, b = 0;
    for (TOV_Object* o : FSelection.Objects()) {
        const int ol = o->ELeft(), ot = o->ETop(), orr = ol + o->EWidth(), ob = ot + o->EHeight();
        // The first object sets the edges and later ones widen them. Starting from the initial
        // zeros instead would stretch the box to the origin: a lone object from 50 to 80 would get
        // its left edge at 0.
        l = any ? std::min(l, ol) : ol;
        t = any ? std::min(t, ot) : ot;
        r = any ? std::max(r, orr) : orr;
        b = any ? std::max(b, ob) : ob;
        any = true;
    }
    if (!any || r - l <= 0 || b - t <= 0)
        return {0, 0, 0, 0};
    return {l, t, r - l, b - t};
}

void TEditCanvas::selectNeighbour(bool forward, bool add)
{
    if (!FObjTree)
        return;
    // The search starts from the object selected last. With `add` the earlier selection stays and
    // the neighbour joins it.
    if (TOV_Object* next = NeighbourObject<TOV_Object>(FObjTree.get(), FSelection.Last(), forward))
        SelectObject(next, !add);
}

void TEditCanvas::MoveSelection(int dx, int dy)
{
    if (FSelection.IsEmpty())
        return;
    // Moves the selection as one block. The canvas isn't fitted here; for arrow keys
    // keyReleaseEvent does that once the key is let go.
    FSelection.MoveAsBlock(dx, dy);
    modified();
    repaintViews();
}

// Pulls a point in room units first to the grid, then to the guide lines, which therefore measure
// from the position the grid gave and have the last word. Shift, read from the keyboard's current
// state, switches both off. The result is true when the grid changed a coordinate or a guide line
// took one.
bool TEditCanvas::SnapPoint(QPointF& p) const
{
    if (QApplication::keyboardModifiers() & Qt::ShiftModifier)
        return false;
    bool snapped = false;
    // Half the step that paintGrid uses, which is FGridMod * 10 units, so points also catch midway
    // between those steps.
    const int s = FGridMod * 5;
    if (FMagnetModes.contains(mmGridMagnetic) && FShowGrid && s > 0) {
        // To the nearest grid line, halves up, on both sides of the origin.
        const int h = s / 2;
        auto snap = [&](double x) {
            const int v = static_cast<int>(std::nearbyint(x));
            // The double remainder keeps `m` between 0 and s - 1 for negative positions too. With
            // s = 10, 14 gives m 4 and snaps to 10, 15 gives 5 and snaps to 20, and -3 gives 7 and
            // snaps to 0.
            const int m = ((v % s) + s) % s;
            const int c = m >= h ? v - m + s : v - m;
            // A target further than half a step away is refused and the coordinate stays as it
            // was. With s = 5 and h = 2, 12 would go to 15, which is 3 away, so it stays 12.
            if (std::abs(c - x) > h)
                return x;
            snapped = snapped || c != x;
            return static_cast<double>(c);
        };
        p.setX(snap(p.x()));
        p.setY(snap(p.y()));
    }
    if (FMagnetModes.contains(mmHelpLineMagnetic) && FObjTree && FZoomFactor > 0)
        if (THelpLines* lines = FObjTree->HelpLines()) {
            // The reach is 5 screen pixels whatever the zoom: 10 room units at 50 per cent, 2.5 at
            // 200.
            const double reach = 5.0 * 100 / FZoomFactor;
            // Each axis takes the first line in the list that is within reach, not the nearest,
            // and the flags keep later lines from moving it again.
            bool doneX = false, doneY = false;
            for (int i = 0; i < lines->Count(); ++i) {
                const THelpLineItem* l = lines->Items(i);
                if (l->HelpLineType == hlVert && !doneX && std::abs(p.x() - l->Position) <= reach) {
                    p.setX(l->Position);
                    doneX = snapped = true;
                } else if (l->HelpLineType == hlHorz && !doneY && std::abs(p.y() - l->Position) <= reach) {
                    p.setY(l->Position);
                    doneY = snapped = true;
                }
            }
        }
    return snapped;
}

bool TEditCanvas::SnapIntPoint(TPoint& p) const
{
    QPointF f(p.x, p.y);
    // When nothing snaps, the caller's point is left untouched.
    if (!SnapPoint(f))
        return false;
    p = {static_cast<int>(std::nearbyint(f.x())), static_cast<int>(std::nearbyint(f.y()))};
    return true;
}

// An object snaps by its top left corner. True means that it really moved: a guide line exactly at
// the corner makes SnapIntPoint succeed, but the equal points then give false.
bool TEditCanvas::SnapObject(TOV_Object* obj) const
{
    if (!obj || FMagnetModes.isEmpty())
        return false;
    TPoint tl = obj->ETopLeft();
    const TPoint before = tl;
    if (!SnapIntPoint(tl) || tl == before)
        return false;
    moveSnapped(obj, before, tl);
    return true;
}

void TEditCanvas::moveSnapped(TOV_Object* obj, const TPoint& from, const TPoint& to) const
{
    obj->MoveRelative(to.x - from.x, to.y - from.y);
}

// ---------------------------------------------------------------------------
// Turning and sizing with the handles

bool TEditCanvas::startRotatingOrSizing(TOV_Object* item, THitTestRegion region, const QPoint& pt, bool onlyResizable)
{
    // Turning is tried before sizing. Nothing is stored when neither applies, so the caller can go
    // on treating the press as something else.
    if (isRotateRegion(region) && item->CanRotate()) {
        FEditObject = item;
        const TPointF c = item->GetCenterPt();
        FRotationCenter = QPointF(c.X, c.Y);
        FAngleOffset = item->RotationAngle();
        // The direction of the press and the object's angle at that moment are both kept, so that
        // the object turns by the pointer's change of direction and doesn't jump to the pointer
        // when grabbed.
        FStartAngle = DirectionAngle(FRotationCenter, RoomPointF(pt));
        FSizingHandle = region;
        // Opens the edit that ApplyEditTransform closes in releaseOther.
        item->PrepareEditTransform();
        FCurrentOp = opRotating;
        return true;
    }
    // With `onlyResizable` the object must also agree to be resized; pressHandle asks for that.
    if (IsSizeHandle(region) && (!onlyResizable || item->CanResize())) {
        FSizingStartPt = GetPoint(pt);
        FEditObject = item;
        FSizingHandle = region;
        item->PrepareEditTransform();
        FCurrentOp = opSizing;
        return true;
    }
    return false;
}

void TEditCanvas::rotateToPoint(const QPoint& pt)
{
    if (!FEditObject)
        return;
    // An object at 30 degrees, grabbed in direction 90 and pulled to direction 100, gets 100 - 90
    // + 30 = 40.
    double angle = DirectionAngle(FRotationCenter, RoomPointF(pt)) - FStartAngle + FAngleOffset;
    // Brings the angle into 0 up to 360, negative ones too: -20 becomes 340.
    angle = std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
    // The last remainder is for angles such as 359.7, which round to 360 and must become 0.
    const int a = static_cast<int>(std::nearbyint(angle)) % 360;
    if (a != FEditObject->angle()) {
        FEditObject->SetAngle(a);
        update();
    }
}

// Each call resizes by the distance from FSizingStartPt, which follows the steps the object
// accepted, and not by the distance from the original press.
void TEditCanvas::sizeTo(const QPoint& pt, Qt::KeyboardModifiers mods)
{
    if (!FEditObject)
        return;
    TPoint p = GetPoint(pt);
    // Shift has two effects while sizing: it turns snapping off here and asks for fixed
    // proportions below.
    if (!(mods & Qt::ShiftModifier))
        SnapIntPoint(p);
    int dx = p.x - FSizingStartPt.x;
    int dy = p.y - FSizingStartPt.y;
    // A turned object is sized along its own axes.
    const double a = FEditObject->RotationAngle();
    if (FEditObject->CanResizeRotated() && a != 0) {
        // The movement is turned back by the object's angle. At 90 degrees a pull of 10 straight
        // down (dx 0, dy 10) becomes dx 10, dy 0 and so changes the width.
        const double rad = -a * M_PI / 180.0;
        const double rx = dx * std::cos(rad) - dy * std::sin(rad);
        const double ry = dx * std::sin(rad) + dy * std::cos(rad);
        dx = static_cast<int>(std::nearbyint(rx));
        dy = static_cast<int>(std::nearbyint(ry));
    }
    TTransformFlags flags;
    if (mods & Qt::ShiftModifier)
        flags.include(tfSizeAspect);
    if (mods & Qt::AltModifier)
        flags.include(tfSizeSymmetric);
    FEditObject->SetTransformFlags(flags);
    bool resized = false;
    // The handle is turned back by the same angle as the movement, so that the resize acts on the
    // object's own corner or side. Side handles pass 0 for the axis they don't change.
    switch (RotateHitRegion(FSizingHandle, -a)) {
    case htLTHandle: resized = FEditObject->TopLeftResize(dx, dy); break;
    case htRTHandle: resized = FEditObject->TopRightResize(dx, dy); break;
    case htRBHandle: resized = FEditObject->BottomRightResize(dx, dy); break;
    case htLBHandle: resized = FEditObject->BottomLeftResize(dx, dy); break;
    case htLHandle: resized = FEditObject->LeftResize(dx, 0); break;
    case htRHandle: resized = FEditObject->RightResize(dx, 0); break;
    case htTHandle: resized = FEditObject->TopResize(0, dy); break;
    case htBHandle: resized = FEditObject->BottomResize(0, dy); break;
    default: break;
    }
    // Only an accepted resize moves the start point. Movement that the object refused stays in the
    // next distance: 4 units refused and 5 more pulled arrive as 9.
    if (resized)
        FSizingStartPt = p;
    update();
}

// ---------------------------------------------------------------------------
// Copies, duplicates and groups

bool TEditCanvas::ungroupSelected(bool tablesToo)
{
    // Works on a single selected group only; a table's group is left alone unless `tablesToo` is
    // set.
    if (!FObjTree || FSelection.Size() != 1)
        return false;
    auto* group = dynamic_cast<TOV_ObjectGroup*>(FSelection.First());
    if (!group || (!tablesToo && group->IsTable()))
        return false;
    // The marks go while the group is whole; the tree frees it.
    ClearSelection();
    if (!FObjTree->UngroupObject(group))
        return false;
    modified();
    repaintViews();
    return true;
}

void TEditCanvas::copyToClipboard(const QList<TOV_Object*>& objs, const char* rootElement, const char* mimeType)
{
    const QByteArray doc = ObjectsDocument(rootElement, [&objs](QIODevice& out) {
        for (TOV_Object* o : objs) {
            // Each object is written from a temporary copy without a parent, freed right after. An
            // object that yields no copy is left out.
            std::unique_ptr<TOV_Object> copy(o->CreateCopy(nullptr, false));
            if (copy)
                copy->WriteXML(out);
        }
    });
    PutObjectsDocument(doc, QString::fromLatin1(mimeType), TClipboardEncoding::Utf8);
}

bool TEditCanvas::clipboardHas(const char* mimeType) { return ClipboardHolds(QString::fromLatin1(mimeType)); }

// Returns a root that the caller owns, or nullptr when the clipboard has no such document, it
// gives no root, or the root has no children. Callers therefore need to test only for nullptr.
std::unique_ptr<TOV_Group> TEditCanvas::readClipboard(const char* mimeType)
{
    const QByteArray doc = ClipboardObjectsDocument(QString::fromLatin1(mimeType), TClipboardEncoding::Utf8);
    if (doc.isEmpty())
        return nullptr;
    TRoomReadResult read = ReadRoomObjects(doc, OpenEvent());
    if (!read.root || read.root->ChildCount() == 0)
        return nullptr;
    // The move is needed because `root` is a member of a local, which a return statement doesn't
    // move by itself.
    return std::move(read.root);
}

// ---------------------------------------------------------------------------
// Keyboard

void TEditCanvas::keyPressEvent(QKeyEvent* event)
{
    // Escape ends a zoom band and is used up here in either case; it isn't passed to the base
    // class.
    if (event->key() == Qt::Key_Escape) {
        if (FCurrentOp == opZooming) {
            FCurrentOp = opNone;
            update();
        }
        return;
    }
    // In the zoom rectangle mode Ctrl turns the direction to zooming out as soon as it is pressed,
    // and keyReleaseEvent turns it back. Mouse moves read Ctrl again in moveOther.
    if (event->key() == Qt::Key_Control && FCurrentEditMode == remZoomRect) {
        setZoomDirection(false);
        return;
    }
    // editKey is asked only while keys may edit; what it doesn't take goes on to the base class.
    if (!keysEdit() || !editKey(event))
        TZoomCanvas::keyPressEvent(event);
}

void TEditCanvas::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control && FCurrentEditMode == remZoomRect) {
        setZoomDirection(true);
        return;
    }
    // Fitting after the last step of a move, not after each.
    if (keysEdit() && !event->isAutoRepeat() && IsArrowKey(event->key()))
        FitSize();
    TZoomCanvas::keyReleaseEvent(event);
}

// ---------------------------------------------------------------------------
// Zoom

int TEditCanvas::ZoomToFitObject(TOV_Object* obj, QRect& rcnew) const
{
    // Without an object the current zoom is returned and `rcnew` stays as the caller passed it.
    int zoom = FZoomFactor;
    if (!obj)
        return zoom;
    TXYWH r;
    obj->GetObjectRect(r);
    const QSize vp = viewportSize();
    // The smaller of the two factors, so that both sides fit: an object of 400 x 200 in a viewport
    // of 800 x 600 allows 200 and 300, giving 200.
    if (r.width > 0 && r.height > 0)
        zoom = std::min(static_cast<int>(std::lround(vp.width() * 100.0 / r.width)),
                        static_cast<int>(std::lround(vp.height() * 100.0 / r.height)));
    zoom = std::max(1, std::min(zoom, 200));
    // The object's place in canvas pixels at the new zoom, so it can be scrolled to only after
    // that zoom is set.
    rcnew = QRect(ScaleRound(r.x, zoom, 100), ScaleRound(r.y, zoom, 100), ScaleRound(r.width, zoom, 100),
                  ScaleRound(r.height, zoom, 100));
    return zoom;
}

int TEditCanvas::ZoomRectangle(const QRect& rect, bool zoomIn, QRect& rcnew) const
{
    // A band without width or height is treated as a click, which moves the zoom by one step.
    if (rect.width() == 0 || rect.height() == 0)
        return ZoomAtPoint(rect.topLeft(), zoomIn, rcnew);
    const int z = std::max(1, FZoomFactor);
    // Room units don't depend on the zoom, so the band's place can be worked out again for the new
    // one.
    const QRect r = ScreenToView(rect);
    int zoom = z;
    const QSize vp = viewportSize();
    // Zooming out shrinks the view by the band's share of the viewport, taking the larger share: a
    // band of 200 x 150 in a viewport of 800 x 600 at 100 per cent gives 25. Zooming in makes the
    // band fill the viewport, so the smaller factor counts.
    if (!zoomIn && vp.width() > 0 && vp.height() > 0)
        zoom = std::max(static_cast<int>(std::lround(rect.width() * 1.0 / vp.width() * z)),
                        static_cast<int>(std::lround(rect.height() * 1.0 / vp.height() * z)));
    else if (zoomIn && r.width() > 0 && r.height() > 0)
        zoom = std::min(static_cast<int>(std::lround(vp.width() * 100.0 / r.width())),
                        static_cast<int>(std::lround(vp.height() * 100.0 / r.height())));
    // Keeps the zoom within 10 to 200, while ZoomToFitObject may go down to 1.
    zoom = zoom > 200 ? 200 : (zoom <= 10 ? 10 : zoom);
    rcnew = QRect(ScaleRound(r.x(), zoom, 100), ScaleRound(r.y(), zoom, 100), ScaleRound(r.width(), zoom, 100),
                  ScaleRound(r.height(), zoom, 100));
    return zoom;
}

int TEditCanvas::ZoomAtPoint(const QPoint& pt, bool zoomIn, QRect& rcnew) const
{
    const QPoint p = ScreenToView(pt);
    const int z = FZoomFactor;
    int zoom = z;
    if (!FZoomSteps.isEmpty()) {
        // One step over the ascending list.
        if (zoomIn) {
            // With steps 50, 100, 150 a zoom of 100 goes to 150. At the last step no entry has a
            // successor and the zoom stays.
            for (qsizetype i = 0; i + 1 < FZoomSteps.size(); ++i)
                if (FZoomSteps[i] >= z) {
                    zoom = FZoomSteps[i + 1];
                    break;
                }
        } else {
            // The same search from the top end: 100 goes to 50, and the first step stays where it
            // is.
            for (qsizetype i = FZoomSteps.size() - 1; i >= 1; --i)
                if (FZoomSteps[i] <= z) {
                    zoom = FZoomSteps[i - 1];
                    break;
                }
        }
    }
    zoom = std::clamp(zoom, 10, 200);
    const QSize vp = viewportSize();
    const int vw = ScaleRound(vp.width(), 100, zoom), vh = ScaleRound(vp.height(), 100, zoom);
    // The part of the room that the viewport will show, centred on the point and stopped at the
    // top and left edges. A viewport 800 wide at 200 per cent shows 400 units; around x 500 they
    // start at 300, around x 100 at 0.
    const QRect room(std::max(0, p.x() - vw / 2), std::max(0, p.y() - vh / 2), vw, vh);
    rcnew = QRect(ScaleRound(room.x(), zoom, 100), ScaleRound(room.y(), zoom, 100), ScaleRound(room.width(), zoom, 100),
                  ScaleRound(room.height(), zoom, 100));
    return zoom;
}

TOV_Object* TEditCanvas::GetZoomObject(TOV_Object* obj) const
{
    // A seat inside a table or group stands for its parent; one that lies directly in the root is
    // zoomed to itself.
    if (obj && obj->EObjType() == ovChair && obj->EParent() && obj->EParent() != FObjTree)
        return obj->EParent();
    return obj;
}

void TEditCanvas::ScrollRectIntoView(const QRect& rect)
{
    if (!FHost)
        return;
    const QSize vp = viewportSize();
    QPoint pos = scrollPosition();
    // The edges relative to the visible part: negative is left of or above it, more than the
    // viewport's size is beyond it.
    int left = rect.left() - pos.x(), right = rect.left() + rect.width() - pos.x();
    int top = rect.top() - pos.y(), bottom = rect.top() + rect.height() - pos.y();
    // Scrolls only as far as needed, and for a rectangle wider than the viewport its left edge
    // wins. With a viewport of 800, edges at 300 and 900 scroll by 100, while edges at 300 and
    // 1300 scroll by 300 instead of 500.
    if (left < 0)
        pos.rx() += left;
    else if (right > vp.width())
        pos.rx() += std::min(right, left + vp.width()) - vp.width();
    if (top < 0)
        pos.ry() += top;
    else if (bottom > vp.height())
        pos.ry() += std::min(bottom, top + vp.height()) - vp.height();
    FHost->SetScrollPosition(pos);
}

void TEditCanvas::finishZoomGesture(const QPoint& pt)
{
    QRect target;
    // Stays -1 when the gesture found nothing to zoom to; view and zoom are then left alone.
    int zoom = -1;
    if (FCurrentOp == opZoomObject) {
        if (TOV_Object* obj = GetZoomObject(FLastClickedObj.get()))
            zoom = ZoomToFitObject(obj, target);
    } else if (FCurrentOp == opZooming) {
        const QRect band = QRect(FSelectionStartPt, pt).normalized();
        // A click is passed as an explicitly empty rectangle, because a QRect built from two equal
        // points is one pixel wide and high and wouldn't count as a click in ZoomRectangle.
        zoom = ZoomRectangle(pt == FSelectionStartPt ? QRect(pt, QSize(0, 0)) : band, FZoomIn, target);
    }
    FCurrentOp = opNone;
    if (zoom > 0) {
        // With a handler set, changing the zoom is left to it. Either way the zoom comes before
        // the scrolling, since `target` is measured in pixels of the new zoom.
        if (OnZoomGesture)
            OnZoomGesture(zoom);
        else
            SetZoomFactor(zoom);
        ScrollRectIntoView(target);
    }
    update();
}

void TEditCanvas::setZoomDirection(bool zoomIn)
{
    FZoomIn = zoomIn;
    setCursorNumber(zoomIn ? 13 : 12);
}

// ---------------------------------------------------------------------------
// Guide lines

THelpLines* TEditCanvas::helpLines() const { return FObjTree ? FObjTree->HelpLines() : nullptr; }

int TEditCanvas::heldHelpLine(THitTestRegion region, const QPointF& hitpt) const
{
    THelpLines* lines = helpLines();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const THelpLineItem* l = lines->Items(i);
        const bool horz = l->HelpLineType == hlHorz;
        // A line matches by its direction and within half a room unit of the point, which
        // hitSelection has already put on the line. Without a tree or a match the answer is -1.
        if (horz == (region == htHorzHelpLine) && std::abs((horz ? hitpt.y() : hitpt.x()) - l->Position) < 0.5)
            return i;
    }
    return -1;
}

bool TEditCanvas::startHelpLineDrag(THitTestRegion region, const QPointF& hitpt)
{
    // The cursor changes only when the base class has really taken hold of a line.
    if (!TEditGestures::startHelpLineDrag(region, hitpt))
        return false;
    setCursorNumber(region == htHorzHelpLine ? 23 : 22);
    return true;
}

void TEditCanvas::dragHelpLine(const QPoint& pt)
{
    if (moveHeldHelpLine(RoomPointF(pt)))
        update();
}

// ---------------------------------------------------------------------------
// The tree, the rubber band and the guide lines

void TEditCanvas::showTree(TOV_Group* tree)
{
    // The old tree is let go completely before FObjTree changes: its marks, the objects held and
    // the removal notice. A notice left connected would let the old tree end operations on the new
    // one.
    ClearSelection();
    forgetObjects();
    stopFollowingTree();
    FObjTree = tree;
    if (tree)
        FTreeNotice = connect(tree->Notifier(), &TRoomNotifier::aboutToBeRemoved, this,
                              [this](TOV_Object* removed) { objectGoes(removed); });
    // Also runs for a null tree, so that the canvas fits and repaints when its room goes away.
    FitSize();
    update();
}

void TEditCanvas::stopFollowingTree() { disconnect(FTreeNotice); }

void TEditCanvas::objectGoes(TOV_Object* removed)
{
    // The handles let go by themselves; an operation on what goes ends.
    const auto goes = [removed](const TOV_Object* held) { return RemovedWith(held, removed); };
    // A running operation survives the removal of unrelated objects. It ends when its own object
    // goes with `removed`, or when its handle is already empty.
    switch (FCurrentOp) {
    case opDrawing:
    case opRotating:
    case opSizing:
    case opLineSizing:
        if (!FEditObject || goes(FEditObject.get()))
            FCurrentOp = opNone;
        break;
    case opStartDrag:
    case opDragging:
        if (!FDraggedObject || goes(FDraggedObject.get()))
            FCurrentOp = opNone;
        break;
    default: break;
    }
    // When the whole tree goes, every operation ends, the zoom gestures included.
    if (removed == FObjTree.get())
        FCurrentOp = opNone;
    update();
}

void TEditCanvas::selectInRect(const QRect& selrect, bool exclusive, bool childrenOnly)
{
    // The old marks go even when the tree or the zoom then gives nothing to select.
    if (exclusive)
        unmarkTree();
    if (!FObjTree || FZoomFactor <= 0)
        return;
    // The far corner is computed from the size because QRect::bottomRight lies one pixel short of
    // it. normalized() handles a band drawn up or to the left.
    const QRectF r = QRectF(RoomPointF(selrect.topLeft()),
                            RoomPointF(selrect.topLeft() + QPoint(selrect.width(), selrect.height())))
                         .normalized();
    QList<TOV_Object*> found;
    FObjTree->SelectObjectsInRect({static_cast<int>(std::floor(r.x())), static_cast<int>(std::floor(r.y())),
                                   static_cast<int>(std::ceil(r.width())), static_cast<int>(std::ceil(r.height()))},
                                  found);
    // Objects are added without `exclusive`, which would clear the one added just before. With
    // `childrenOnly`, members of groups are skipped.
    for (TOV_Object* obj : found)
        if (!childrenOnly || obj->EParent() == FObjTree)
            SelectObject(obj, false);
}

void TEditCanvas::AddHelpLine(Qt::Orientation o, double pos)
{
    if (!FObjTree || pos < 0)
        return;
    // The position is cut to a whole unit, 12.7 becoming 12; negative positions were refused
    // above.
    FObjTree->AddHelpLine(o == Qt::Horizontal ? hlHorz : hlVert, static_cast<int>(pos));
    modified();
    repaintViews();
}

void TEditCanvas::paintHelpLines(QPainter& p) const
{
    PaintHelpLines(p, FObjTree ? FObjTree->HelpLines() : nullptr, Scale(), size());
}

// ---------------------------------------------------------------------------
// The mouse

bool TEditCanvas::pressReaches()
{
    // The focus is taken even when there is no tree, so a click is enough to send later keys to
    // this canvas.
    setFocus();
    return FObjTree != nullptr;
}

// The zoom modes take the press for themselves: the object or the band start is noted here, and
// finishZoomGesture does the zooming on release.
bool TEditCanvas::pressMode(QMouseEvent* event, const QPoint& pt)
{
    if (FCurrentEditMode != remZoomObj && FCurrentEditMode != remZoomRect)
        return false;
    // A seat zooms to the table or group that holds it.
    FLastClickedObj = getObjectAt(pt);
    if (FCurrentEditMode == remZoomObj) {
        FCurrentOp = opZoomObject;
    } else {
        startBand(pt, opZooming);
        setZoomDirection(!(event->modifiers() & Qt::ControlModifier));
    }
    return true;
}

TOV_Object* TEditCanvas::pressedObject(const QPoint& pt, bool preferSelected)
{
    return pressTarget(getSelectableObjectAt(pt, preferSelected));
}

double TEditCanvas::dragThreshold() const { return kDragThreshold; }

void TEditCanvas::dragTo(QMouseEvent* event, const QPoint& pt)
{
    if (dragLeaves(pt))
        return;
    // The object moves with the pointer in whole room units, snapped; the
    // rest of the selection keeps its place beside it, and the whole block
    // stops at the top and left edges.
    const QPoint d = pt - FLastDragPos;
    const QList<TOV_Object*> moving = dragMovesSelection() && FSelection.Contains(FDraggedObject.get())
        ? FSelection.Objects()
        : QList<TOV_Object*>{FDraggedObject.get()};
    const TOV_DragObjectList block(moving);
    // The pointer's step in room units, cut to what the whole block can do, so that no member is
    // pushed past the edges while the others go on.
    const TPoint step = block.ClampStep(ScreenToView(d.x()), ScreenToView(d.y()));
    // FLastDragPos stays put on an empty step, so slow movements add up: at 200 per cent one pixel
    // is half a unit and rounds to 0, the second makes it 1.
    if (step.x == 0 && step.y == 0)
        return;
    const TPoint before = FDraggedObject->ETopLeft();
    FDraggedObject->MoveRelative(step.x, step.y);
    if (!(event->modifiers() & Qt::ShiftModifier))
        SnapObject(FDraggedObject.get());
    const TPoint after = FDraggedObject->ETopLeft();
    // Snapping may pull the object further than the rest can follow.
    const TPoint moved = block.ClampStep(after.x - before.x, after.y - before.y);
    // Gives back what the others can't follow: if snapping took the object by -8 and the block
    // allows only -5, it moves back by 3, and the rest then moves by -5.
    if (moved.x != after.x - before.x || moved.y != after.y - before.y)
        FDraggedObject->MoveRelative(moved.x - (after.x - before.x), moved.y - (after.y - before.y));
    for (TOV_Object* o : moving)
        if (o != FDraggedObject)
            o->MoveRelative(moved.x, moved.y);
    // Advances by the distance really moved, not to the pointer, so that what snapping or the
    // edges held back counts in the next step and the pointer keeps its hold on the object.
    FLastDragPos += ViewToScreen(QPoint(moved.x, moved.y));
    modified();
    repaintViews();
}

void TEditCanvas::moveOther(QMouseEvent* event, const QPoint& pt)
{
    switch (FCurrentOp) {
    case opDrawing:
        if (FEditObject) {
            // Shift draws to the exact point, without snapping.
            drawTo(toolPoint(pt, !(event->modifiers() & Qt::ShiftModifier)));
            update();
        }
        return;
    case opRotating: rotateToPoint(pt); return;
    case opZooming:
        // Ctrl held zooms out.
        setZoomDirection(!(event->modifiers() & Qt::ControlModifier));
        FSelectionRect = bandTo(pt);
        update();
        return;
    default: moveOwn(event, pt); return;
    }
}

bool TEditCanvas::releaseOther(QMouseEvent* event, const QPoint& pt)
{
    // Zoom gestures end here first, then the canvas's own operations get their turn in releaseOwn,
    // and only what is left reaches the switch. False tells the caller that nothing took the
    // release.
    if (FCurrentOp == opZooming || FCurrentOp == opZoomObject) {
        finishZoomGesture(pt);
        return true;
    }
    if (releaseOwn(event, pt))
        return true;
    switch (FCurrentOp) {
    case opDrawing: finishDrawing(); return true;
    case opRotating:
    case opSizing:
        if (FEditObject) {
            // Closes the edit opened by PrepareEditTransform; fitting and reporting the change
            // come after it, when the object has its final shape.
            FEditObject->ApplyEditTransform();
            sizingDone(FEditObject.get());
        }
        FitSize();
        modified();
        FCurrentOp = opNone;
        repaintViews();
        return true;
    case opDragging:
        // dragTo has already reported each step as a modification, so only the fitting is left.
        if (FDraggedObject)
            FitSize();
        FCurrentOp = opNone;
        return true;
    default: return false;
    }
}

void TEditCanvas::selectBand(const QPoint& pt, bool exclusive)
{
    FSelectionRect = bandTo(pt);
    SelectObjectsInRect(FSelectionRect, exclusive);
}

THitTestRegion TEditCanvas::hitSelection(const QPoint& pt, TOV_Object*& item, QPointF& hitpt)
{
    const QPointF p = RoomPointF(pt);
    int line = -1;
    const THitTestRegion region = hitSelectionOrHelpLine(p, 2, item, hitpt, line);
    if (line >= 0) {
        // The point on the line, so that a drag takes hold of this line.
        const THelpLineItem& l = *helpLines()->Items(line);
        // The coordinate across the line is replaced by the line's own position, which
        // heldHelpLine needs to find it within half a unit.
        hitpt = l.HelpLineType == hlHorz ? QPointF(p.x(), l.Position) : QPointF(l.Position, p.y());
    }
    return region;
}

bool TEditCanvas::pressHandle(TOV_Object* item, THitTestRegion region, const QPoint& pt)
{
    return startRotatingOrSizing(item, region, pt, true);
}

void TEditCanvas::hover(const QPoint& pt)
{
    if (FCurrentEditMode != remSelect)
        return;
    TOV_Object* item = nullptr;
    QPointF hitpt;
    THitTestRegion r = hitSelection(pt, item, hitpt);
    // On a turned object the handle's region is turned along, so that the cursor shows the
    // direction in which the handle now lies.
    if (item && turnsCursor(item))
        r = RotateHitRegion(r, item->RotationAngle());
    setCursorNumber(HitCursorNumber(r));
}

// A line gets its second end at the point. Other shapes keep their top left corner and take the
// difference as width and height, which may be zero; finishDrawing deals with that.
void TEditCanvas::drawTo(const TPoint& p)
{
    if (auto* line = dynamic_cast<TOV_LineObject*>(FEditObject.get())) {
        line->SetEPoint2(p);
        return;
    }
    const TPoint tl = FEditObject->ETopLeft();
    FEditObject->SetEWidth(p.x - tl.x);
    FEditObject->SetEHeight(p.y - tl.y);
    FEditObject->UpdateObject();
}

void TEditCanvas::finishDrawing()
{
    // The pointer is taken out before the handle is cleared, so that no edit is open any more
    // while the object is finished or removed.
    TOV_Object* obj = FEditObject.get();
    FEditObject = nullptr;
    FCurrentOp = opNone;
    if (!obj || !FObjTree)
        return;
    const bool line = dynamic_cast<TOV_LineObject*>(obj) != nullptr;
    // A line is kept even with no width or height, since a level or upright one has a zero there.
    // Any other shape without area is removed again, so a mere click leaves nothing behind and
    // reports no modification.
    if (line || (obj->EWidth() != 0 && obj->EHeight() != 0)) {
        obj->ApplyEditTransform();
        FObjTree->TreeChange();
        SelectObject(obj, true);
        modified();
    } else {
        FObjTree->RemoveObject(obj);
    }
    FitSize();
    repaintViews();
}

// ---------------------------------------------------------------------------
// Commands and tools both canvases run alike

void TEditCanvas::DuplicateSelection()
{
    if (!FObjTree)
        return;
    const auto copyOf = [this](TOV_Object* o) {
        // The root can't be duplicated into itself, so it gives no copy.
        return o == FObjTree ? nullptr : o->CreateCopy(FObjTree.get(), false);
    };
    selectCopies(commandObjects(), copyOf, 30);
    FObjTree->TreeChange();
    treeEdited();
}

TOV_ObjectGroup* TEditCanvas::groupObjects(const QList<TOV_Object*>& selobjs, bool tablesAsOne)
{
    if (selobjs.isEmpty() || !FObjTree)
        return nullptr;
    // The selection's marks go while the objects are whole; the tree makes
    // the group and frees the grouped objects.
    const QList<TOV_Object*> objs = selobjs;
    // This empties the selection, which is why the objects were copied to `objs` first: `selobjs`
    // may refer to the selection's own list.
    ClearSelection();
    TOV_ObjectGroup* group = FObjTree->GroupObjects(objs, tablesAsOne);
    if (group)
        modified();
    return group;
}

void TEditCanvas::CopySelectionToClipboard()
{
    // Taken before the selection is cleared, since the command works on what was selected. Copying
    // leaves nothing selected.
    const QList<TOV_Object*> objs = commandObjects();
    ClearSelection();
    copyToClipboard(objs, clipboardRoot(), clipboardFormat());
    update();
}

bool TEditCanvas::PasteFromClipboard()
{
    if (!FObjTree)
        return false;
    // The root read from the clipboard lives only until this method returns, so paste() must not
    // leave the canvas holding on to it.
    const std::unique_ptr<TOV_Group> read = readClipboard(clipboardFormat());
    if (!read)
        return false;
    paste(*read);
    treeEdited();
    return true;
}

void TEditCanvas::answerDrop(QDropEvent* event, bool taken)
{
    if (taken)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TEditCanvas::treeEdited()
{
    // The common ending of edits that change the tree: report, fit, repaint. Fitting comes before
    // the repaint so that the views are drawn at the new size.
    modified();
    FitSize();
    repaintViews();
}

// Drawing tools start an operation that later moves and the release complete, while text and
// images are placed by the press itself. False leaves the press to the caller.
bool TEditCanvas::pressTool(const QPoint& pt, bool snap)
{
    switch (FCurrentEditMode) {
    case remLine:
    case remRect:
    case remRoundRect:
    case remOval: startDrawing(pt, snap); return true;
    case remText: placeText(pt, snap); return true;
    case remImage: placeImage(pt, snap); return true;
    default: return false;
    }
}

TPoint TEditCanvas::toolPoint(const QPoint& pt, bool snap) const
{
    TPoint p = GetPoint(pt);
    if (snap)
        SnapIntPoint(p);
    return p;
}

bool TEditCanvas::pickImagePath(QString& path) const
{
    TOVMainForm* mf = MainWindow();
    // True only when there is a main window, the choice was confirmed and the path isn't empty.
    return mf && mf->SelectImagePath(path) && !path.isEmpty();
}

void TEditCanvas::enterDraggedCopy(TGroupDragObject* drag, TOV_Object* copy, const QPoint& pt)
{
    const TPoint p = GetPoint(pt);
    copy->MoveAbsolute(p.x, p.y);
    // Snapped before the tree is told of the change. The returned position includes the snap and
    // becomes FLastDragPos, from which the next drag step is measured.
    const QPoint at = snappedDragPos(copy, pt);
    FObjTree->TreeChange();
    // From here on the drag carries this copy; settleDrop fetches it again through Group().
    drag->SetGroup(copy);
    SelectObject(copy, true);
    FLastDragPos = at;
    FitSize();
    update();
}

QPoint TEditCanvas::snappedDragPos(TOV_Object* obj, const QPoint& pt) const
{
    const TPoint before = obj->ETopLeft();
    if (!SnapObject(obj))
        return pt;
    const TPoint after = obj->ETopLeft();
    // The pointer position is shifted by the same distance as the object: a snap of 10 units at 50
    // per cent shifts it by 5 pixels.
    return pt + ViewToScreen(QPoint(after.x - before.x, after.y - before.y));
}

TOV_Object* TEditCanvas::settleDrop(TGroupDragObject* drag)
{
    TOV_Object* obj = drag->Group();
    // A drag that carries no object settles nothing, and the caller gets nullptr.
    if (!obj)
        return nullptr;
    SnapObject(obj);
    SelectObject(obj, true);
    modified();
    FitSize();
    return obj;
}

bool TEditCanvas::CanReorderSelected(bool forward) const
{
    const QList<TOV_Object*> selected = Selection();
    TOV_Object* o = selected.size() == 1 ? selected.front() : nullptr;
    TOV_Object* p = o ? o->EParent() : nullptr;
    // Needs exactly one selected object with a parent, and a sibling on the side it should move
    // to; at the end of the row the answer is false.
    return p && (forward ? p->GetNextChild(o) : p->GetPreviousChild(o)) != nullptr;
}

// Only lets go of the held objects and ends the operation; the objects and the selection aren't
// touched, so showTree clears the selection separately.
void TEditCanvas::forgetObjects()
{
    FEditObject = nullptr;
    FDraggedObject = nullptr;
    FLastClickedObj = nullptr;
    FCurrentOp = opNone;
}
