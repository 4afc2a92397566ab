/*
 * Shows one card at a zoom and turns mouse, key and clipboard input into changes of its object
 * tree. The hooks of the gesture base get points already turned into millimetres; they select,
 * move or size objects in place, report changes through SetModified and ask for a repaint.
 * Painting, hit tests and sizes go through the scale made of FDPI and FZoomFactor, and each paint
 * reads FDPI afresh. FSelection, FEditObject and FCurrentOp carry a gesture from one event to the
 * next, so SetObjTree resets them for another card. Copying writes the selection as a document
 * with each object at its place on the card; pasting reads it back and shifts the new objects as
 * one block.
 */
#include "cards/cardview.h"

#include "cards/cardlayouts.h"
#include "cards/cardtext.h"
#include "foundation/cursors.h"
#include "foundation/drawing.h"
#include "foundation/startup.h"
#include "rooms/helplines.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QString CardClipboardFormat() { return RegisterClipboardFormat(QString::fromLatin1(kClipboardCardObjects)); }

// A null pointer counts as no user object, so callers may pass the result of a search that found
// nothing.
bool IsUserObject(const TOV_CardObject* o) { return o && SelectableCardObjects.contains(o->EObjType()); }

QRectF Normalised(const QRectF& r) { return r.normalized(); }

// An object's rectangle and turn as the card shows it: a member of a group
// lies and turns where its groups put it.
struct TCardPlace {
    TRectF rect;
    float angle;
};

// An object whose parent has no parent lies directly on the card, and its own rectangle and angle
// are the answer. For a deeper member only the centre is mapped through the groups, while width
// and height stay: a 20 x 10 object whose centre maps to (50, 40) gets X = 50 - 10 = 40 and Y = 40
// - 5 = 35.
TCardPlace CardPlace(const TOV_CardObject* o)
{
    const TOV_CardObject* parent = o->EParent();
    TRectF r = o->ERect();
    if (!parent || !parent->EParent())
        return {r, o->RotationAngle()};
    const QPointF centre = parent->GetTransform().map(QPointF(r.X + r.Width / 2.0, r.Y + r.Height / 2.0));
    // The hundredths a card document keeps.
    auto hundredths = [](double mm) { return static_cast<float>(std::nearbyint(mm * 100.0) / 100.0); };
    // Rounding happens after half the size is taken off, so the corner itself is a whole number of
    // hundredths: 12.3456 becomes 12.35.
    r.X = hundredths(centre.x() - r.Width / 2.0);
    r.Y = hundredths(centre.y() - r.Height / 2.0);
    float angle = o->RotationAngle();
    // The walk ends at the card, which has no parent and adds no angle. A member turned 10 in a
    // group turned 20 inside one turned 30 gives 60.
    for (const TOV_CardObject* a = parent; a->EParent(); a = a->EParent())
        angle += a->RotationAngle();
    return {r, angle};
}

// A copy of the object (added to `parent` when there is one) that stands
// on the card where the object is seen, also when it is a member of a
// group.
TOV_CardObject* CopyAsCardObject(const TOV_CardObject* o, TOV_CardObject* parent)
{
    TOV_CardObject* copy = o->CreateCopy(parent);
    // The object is added only if it is not yet among the children, so the copy never stands in
    // the list twice, whichever way CreateCopy treats the parent.
    if (parent && parent->IndexOfChild(copy) < 0)
        parent->AddChild(copy);
    // A copy of a group's member loses the groups around it, so their shift and turn must be put
    // into the copy itself. An object directly on the card needs neither.
    if (o->EParent() && o->EParent()->EParent()) {
        const TCardPlace place = CardPlace(o);
        copy->MoveAbsolute(place.rect.X, place.rect.Y);
        // Only the groups' share of the angle is added: an object at 10 in a group turned 30 has a
        // place angle of 40, and the copy is turned by 30.
        copy->RotateBy(place.angle - o->RotationAngle());
    }
    return copy;
}

// The rectangles of the objects shown on the card, members of groups at
// their places on the card, from its `first` child on.
void CollectCardPlaces(const TOV_CardObject* parent, int first, int end, std::vector<TRectF>& places)
{
    // `first` and `end` limit this level only; below it all children are taken. A group's own
    // rectangle goes in ahead of those of its members.
    for (int i = first; i < end; ++i) {
        const TOV_CardObject* o = parent->ChildAt(i);
        places.push_back(CardPlace(o).rect);
        CollectCardPlaces(o, 0, o->ChildCount(), places);
    }
}

// Guide lines are taken hold of this close (millimetres, at any zoom).
constexpr double kHelpLineReach = 2.0;
// The program's picture cursor (IMAGE_CURSOR).
constexpr int kImageCursor = 9;

} // namespace

TOV_CardViewControl::TOV_CardViewControl(QWidget* parent) : TCardEditGestures(parent)
{
    FZoomFactor = 100;
    FGridMod = 10;
    FHorzHelpLinePos = FVertHelpLinePos = -1; // none being placed
    setObjectName(QStringLiteral("CardViewControl"));
    // Qt does not clear the background for an opaque widget, so paintEvent has to fill the whole
    // area itself before it draws.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is down, and the cursor could not
    // change over handles and guide lines.
    setMouseTracking(true);
    setAcceptDrops(true);
    setGeometry(0, 0, 400, 400);
    // Points can be converted before the first paint, so the resolution is read here as well.
    updateResolution();
}

TOV_CardViewControl::~TOV_CardViewControl() = default;

void TOV_CardViewControl::updateResolution() { FDPI = QPointF(logicalDpiX(), logicalDpiY()); }

// ---- The card shown --------------------------------------------------------------------

void TOV_CardViewControl::SetObjTree(TOV_CardCanvas* tree)
{
    // The selection, the edited and the clicked object belong to the tree shown until now, so all
    // of them are dropped together with a running operation. The guide lines and the control's
    // size stay as they are; FitSize sets the size.
    FObjTree = tree;
    FSelection.Forget();
    FEditObject = nullptr;
    FDraggedObject = nullptr;
    FHelpLineIndex = -1;
    FLastClickedObj = nullptr;
    FCurrentOp = opNone;
    update();
}

void TOV_CardViewControl::zoomChanged()
{
    // The card's outline is drawn 0.5 / zoom wide: never at a zoom of 0.
    FZoomFactor = std::max(FZoomFactor, 1);
    FitSize();
}

void TOV_CardViewControl::SetGridUnit(int unit)
{
    FGridUnit = unit;
    update();
}

void TOV_CardViewControl::SetHorzHelpLine(float position)
{
    // The design counts as changed only when the line was really added. The repaint below comes in
    // either case.
    if (FHelpLines && FHelpLines->AddHelpLine(hlHorz, position))
        SetModified();
    update();
}

double TOV_CardViewControl::RulerLinePos(Qt::Orientation o, const QPoint& pt) const
{
    // The layout keeps its guide lines in single precision.
    const QPointF mm = GetPoint(QPointF(pt));
    // A horizontal line is fixed by its height on the card, so it takes y, and a vertical one
    // takes x.
    return static_cast<float>(o == Qt::Horizontal ? mm.y() : mm.x());
}

void TOV_CardViewControl::AddHelpLine(Qt::Orientation o, double pos)
{
    // A line let go left of or above the card is dropped without a change; position 0, the edge
    // itself, is accepted.
    if (pos < 0)
        return;
    if (o == Qt::Horizontal)
        SetHorzHelpLine(static_cast<float>(pos));
    else
        SetVertHelpLine(static_cast<float>(pos));
}

void TOV_CardViewControl::SetVertHelpLine(float position)
{
    if (FHelpLines && FHelpLines->AddHelpLine(hlVert, position))
        SetModified();
    update();
}

void TOV_CardViewControl::SetCurrentEditMode(TCardEditMode mode)
{
    FCurrentEditMode = mode;
    if (mode == TCardEditMode::remSelect || mode == TCardEditMode::remText)
        unsetCursor();
    else if (mode == TCardEditMode::remImage)
        setCursor(ScreenCursor(kImageCursor));
}

// ---- Coordinates ------------------------------------------------------------------------

TZoomScale TOV_CardViewControl::Scale() const
{
    // Until the resolution is known no pixel has a size (all maps to 0, 0).
    if (FDPI.x() <= 0 || FDPI.y() <= 0)
        return {FZoomFactor, {0, 0}};
    // An inch is 25.4 mm, so at 96 dpi a pixel is about 0.265 mm before the zoom. At a zoom of
    // 200, 10 mm take 10 / 25.4 * 96 * 2, or about 75.6 pixels.
    return {FZoomFactor, {25.4 / FDPI.x(), 25.4 / FDPI.y()}};
}

QPointF TOV_CardViewControl::GetPoint(const QPointF& pixel) const { return Scale().ToUnits(pixel); }

QPointF TOV_CardViewControl::ToPixel(const QPointF& mm) const { return Scale().ToPixels(mm); }

void TOV_CardViewControl::FitSize()
{
    if (!FObjTree)
        return;
    FObjTree->FitSize();
    // The 5 pixels here and the 10 below leave room beyond the card's right and bottom edges: a
    // card 100 mm wide at 96 dpi and a zoom of 100 takes 378 pixels, and the control becomes 393
    // wide if its parent is narrower.
    const QPointF card = ToPixel(QPointF(FObjTree->EWidth(), FObjTree->EHeight())) + QPointF(5, 5);
    // Without a parent this size is invalid, with -1 on both sides, and the card's own size
    // decides.
    const QSize room = parentWidget() ? parentWidget()->size() : QSize();
    // No wider than a widget can be, however large a card format says.
    auto extent = [](double want) { return static_cast<int>(std::clamp(std::nearbyint(want), 0.0, 16000000.0)); };
    setGeometry(0, 0, extent(std::max<double>(room.width(), card.x() + 10)),
                extent(std::max<double>(room.height(), card.y() + 10)));
}

void TOV_CardViewControl::SetModified()
{
    if (OnModified)
        OnModified();
}

// ---- Selection ----------------------------------------------------------------------------

void TOV_CardViewControl::SelectObject(TOV_CardObject* obj, bool exclusive)
{
    // An object that is already selected leaves the selection untouched even when `exclusive` is
    // set: pressing a handle of one of several selected objects keeps the others selected. A null
    // object with `exclusive` empties the selection, and without it changes nothing.
    if (!obj) {
        if (exclusive)
            ClearSelection();
    } else if (!obj->Selected()) {
        if (exclusive)
            ClearSelection();
        FSelection.Add(obj);
    }
    update();
}

void TOV_CardViewControl::DeselectObject(TOV_CardObject* obj)
{
    FSelection.Remove(obj);
    update();
}

void TOV_CardViewControl::ClearSelection() { FSelection.Clear(); }

void TOV_CardViewControl::SelectObjectsInRect(const TRectF& rect, bool exclusive)
{
    // A band pulled up or to the left has a negative size. From (50, 40) with size (-20, -10) it
    // becomes (30, 30) with size (20, 10).
    const QRectF r = Normalised(QRectF(rect.X, rect.Y, rect.Width, rect.Height));
    if (exclusive)
        SelectObject(nullptr, true);
    if (!FObjTree)
        return;
    TOV_CardObjectList inside;
    FObjTree->SelectObjectsInRect(TRectF{static_cast<float>(r.x()), static_cast<float>(r.y()),
                                         static_cast<float>(r.width()), static_cast<float>(r.height())},
                                  inside);
    // Each object is added without `exclusive`, as otherwise every new one would push out the one
    // before it.
    for (TOV_CardObject* o : inside)
        SelectObject(o, false);
}

const TOV_CardObjectList& TOV_CardViewControl::SelectedObjects()
{
    // One member list serves all calls, so a caller that changes the card or the selection while
    // it works must take a copy first, as the duplicate and copy commands do.
    FSelectedObjects.clear();
    if (FObjTree)
        FObjTree->GetSelection(FSelectedObjects, SelectableCardObjects);
    return FSelectedObjects;
}

TRectF TOV_CardViewControl::SelectionRect() const
{
    if (FSelection.IsEmpty())
        return {};
    // The limits start reversed, so the first object sets all four of them.
    double left = std::numeric_limits<int>::max(), top = left;
    double right = -left, bottom = -left;
    for (const TOV_CardObject* o : FSelection.Objects()) {
        // This is the stored rectangle: an object's turn does not widen the bounds.
        const TRectF& r = o->ERect();
        // Rounding at each object gives the same result as rounding once at the end. Left edges of
        // 10.4 and 12.7 give 10, and a right edge of 25.6 gives 26, so the width is 16.
        left = std::nearbyint(std::min<double>(left, r.X));
        top = std::nearbyint(std::min<double>(top, r.Y));
        right = std::nearbyint(std::max<double>(right, double(r.X) + r.Width));
        bottom = std::nearbyint(std::max<double>(bottom, double(r.Y) + r.Height));
    }
    // A selection that rounds to no width or height also gives the zero rectangle: from 10.1 to
    // 10.4 both edges become 10. A zero result therefore does not prove that nothing is selected.
    if (left < right && top < bottom)
        return TRectF{float(left), float(top), float(right - left), float(bottom - top)};
    return {};
}

// ---- Editing ---------------------------------------------------------------------------------

TOV_CardObjectGroup* TOV_CardViewControl::Group(const TOV_CardObjectList& objects)
{
    if (objects.isEmpty() || !FObjTree)
        return nullptr;
    // The card frees the grouped objects; the selection lets go of them.
    TOV_CardObjectGroup* group = FObjTree->GroupObjects(objects);
    // The passed list now points at freed objects. If it is the one SelectedObjects returned, it
    // must be read again through that method before use.
    SetModified();
    return group;
}

void TOV_CardViewControl::DuplicateSelection()
{
    const TOV_CardObjectList snapshot = SelectedObjects();
    selectCopies(
        snapshot, [this](const TOV_CardObject* o) { return CopyAsCardObject(o, FObjTree.get()); }, 5.0f);
    FitSize();
    SetModified();
    update();
}

void TOV_CardViewControl::CopySelectionToClipboard()
{
    // The list is taken before ClearSelection, which would leave nothing to copy.
    const TOV_CardObjectList snapshot = SelectedObjects();
    ClearSelection();
    const QByteArray doc = ObjectsDocument("card-objects", [&snapshot](QIODevice& out) {
        TOV_CardObjectList copies;
        // These copies have no parent, so nothing else frees them; they live until they are
        // written and are deleted just after.
        for (const TOV_CardObject* o : snapshot)
            copies.append(CopyAsCardObject(o, nullptr));
        copies.WriteXML(out);
        qDeleteAll(copies);
    });
    // Format and encoding must be the same as in PasteFromClipboard, which reads this document
    // back.
    PutObjectsDocument(doc, CardClipboardFormat(), TClipboardEncoding::Utf16);
    update();
}

bool TOV_CardViewControl::ClipboardHasCardObjects() { return ClipboardHolds(CardClipboardFormat()); }

void TOV_CardViewControl::PasteFromClipboard()
{
    if (!FObjTree || !ClipboardHasCardObjects())
        return;
    const QByteArray doc = ClipboardObjectsDocument(CardClipboardFormat(), TClipboardEncoding::Utf16);
    // The child count before parsing marks where the new objects begin: placePasted treats all
    // children from this index on as pasted. If parsing adds none, it returns without moving
    // anything.
    const int before = FObjTree->ChildCount();
    ParseCardObjects(FObjTree.get(), doc);
    placePasted(before);
    FitSize();
    SetModified();
    update();
}

void TOV_CardViewControl::placePasted(int first)
{
    const float cardW = FObjTree->EWidth(), cardH = FObjTree->EHeight();
    std::vector<TOV_CardObject*> pasted;
    std::vector<TRectF> stored;
    for (int i = first; i < FObjTree->ChildCount(); ++i) {
        TOV_CardObject* o = FObjTree->ChildAt(i);
        // Larger than this card: as large as the card, as a new object is.
        if (o->EObjType() != ovCardObjGroup && (o->EWidth() > cardW || o->EHeight() > cardH))
            fitIntoCard(o, o->EObjType() == ovCardImage);
        pasted.push_back(o);
        // The rectangle is noted after the object was fitted to the card, so that all later
        // placing starts from its final size.
        stored.push_back(o->ERect());
    }
    if (pasted.empty())
        return;
    std::vector<TRectF> shown;
    // Only children older than the paste are collected, with the members of their groups. The
    // pasted objects are not compared with each other.
    CollectCardPlaces(FObjTree.get(), 0, first, shown);
    // The copies move as one block `offset` millimetres right and down from
    // where the document put them, left or up where the card has no room
    // for that, and as far as the card has room where neither fits.
    const auto shiftOnCard = [](double lo, double hi, double extent, double offset) {
        // On a card 100 mm wide with an offset of 5, a block from 80 to 98 would end at 103, so it
        // goes left to 75, a shift of -5. A block from 2 to 99 fits neither way: its target 7 is
        // clamped to 100 - 97 = 3, a shift of 1.
        double to = lo + offset;
        if (hi + offset > extent && lo - offset >= 0)
            to = lo - offset;
        // A block larger than the card gets an upper limit of 0 and so starts at the card's edge.
        // The result is the shift, not the new position.
        return std::clamp(to, 0.0, std::max(0.0, extent - (hi - lo))) - lo;
    };
    const auto placeAt = [&](double offset) {
        double left = std::numeric_limits<double>::max(), top = left;
        double right = -left, bottom = -left;
        for (size_t i = 0; i < pasted.size(); ++i) {
            // Each try first goes back to the stored place, so offsets do not add up and the
            // turned bounds are measured from the same start.
            pasted[i]->MoveAbsolute(stored[i].X, stored[i].Y);
            const TRectF b = pasted[i]->GetRotatedBounds();
            left = std::min<double>(left, b.X);
            top = std::min<double>(top, b.Y);
            right = std::max<double>(right, double(b.X) + b.Width);
            bottom = std::max<double>(bottom, double(b.Y) + b.Height);
        }
        // One shift for the whole block keeps the pasted objects' places relative to each other.
        const double dx = shiftOnCard(left, right, cardW, offset);
        const double dy = shiftOnCard(top, bottom, cardH, offset);
        for (size_t i = 0; i < pasted.size(); ++i)
            pasted[i]->MoveAbsolute(float(stored[i].X + dx), float(stored[i].Y + dy));
    };
    // The document holds lengths to a hundredth of a millimetre: a copy
    // lies on an object when they agree to that.
    const auto coversOne = [&] {
        // Rounding to a hundredth moves a length by at most 0.005 mm, which stays below this
        // limit.
        const auto near = [](float a, float b) { return std::abs(a - b) < 0.01f; };
        for (const TOV_CardObject* o : pasted)
            for (const TRectF& s : shown) {
                const TRectF& p = o->ERect();
                if (near(s.X, p.X) && near(s.Y, p.Y) && near(s.Width, p.Width) && near(s.Height, p.Height))
                    return true;
            }
        return false;
    };
    // Copies pasted onto the card they came from would hide exactly under
    // their originals: they move 5 mm aside, further while an object of the
    // card stands just there.
    constexpr int kMaxPasteSteps = 50;
    // Step 3 means 15 mm from the stored places, not from the last try. The step limit ends the
    // search even when every place tried is taken.
    StepAsideWhileCovering(
        kMaxPasteSteps, [&](int step) { placeAt(5.0 * step); }, coversOne);
}

// ---- Painting -----------------------------------------------------------------------------

const QImage& TOV_CardViewControl::gridImage()
{
    // A cell is a millimetre, or a tenth of an inch on an inch grid.
    const double cellMm = FGridUnit == ovUnitInch ? 2.54 : 1.0;
    // At 96 dpi and a zoom of 100 a millimetre cell is about 3.8 pixels wide and a tenth of an
    // inch 9.6.
    const QPointF cell = ToPixel(QPointF(cellMm, cellMm));
    return FGrid.Picture(size(), cell, FGridMod, QColor(0, 0, 255, 64));
}

void TOV_CardViewControl::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.fillRect(rect(), Qt::white);
    // The resolution is read before anything is drawn, so the painter's scale and the conversions
    // for grid, guide lines and band agree.
    updateResolution();
    const double z = FZoomFactor / 100.0;
    if (FObjTree) {
        g.save();
        // From here to the restore the painter works in card millimetres; what follows is drawn in
        // pixels again.
        g.scale(FDPI.x() / 25.4 * z, FDPI.y() / 25.4 * z);
        // The width is shared by all card canvases and so set before each drawing. Dividing by the
        // zoom keeps the line equally thick on the screen: at 200 percent it is 0.25 mm, drawn
        // twice as large.
        TOV_CardCanvas::OutlineWidth() = static_cast<float>(0.5 / z);
        g.setRenderHint(QPainter::Antialiasing);
        g.setRenderHint(QPainter::TextAntialiasing);
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        FObjTree->DrawGPObject(g, 0, 0, true);
        g.restore();
    }
    if (FShowGrid)
        g.drawImage(0, 0, gridImage());
    QPen guide(QColor(128, 128, 128), 0, Qt::DotLine);
    g.setPen(guide);
    const TZoomScale scale = Scale();
    // The value -1 means that no line is being placed.
    if (FHorzHelpLinePos > 0)
        PaintHelpLine(g, THelpLineItem(hlHorz, float(FHorzHelpLinePos)), scale, size());
    else if (FVertHelpLinePos > 0)
        PaintHelpLine(g, THelpLineItem(hlVert, float(FVertHelpLinePos)), scale, size());
    PaintHelpLines(g, FHelpLines, scale, size());
    if (FCurrentOp == opSelecting || FCurrentOp == opRectangle) {
        const QRectF r = Normalised(FSelectionRect);
        PaintBand(g, QRectF(ToPixel(r.topLeft()), ToPixel(r.bottomRight())),
                  QPen(QColor(128, 0, 0), FCurrentOp == opSelecting ? 1 : 0, Qt::DashLine));
    }
}

// ---- Mouse and keys -------------------------------------------------------------------------------

THitTestRegion TOV_CardViewControl::HitTestSelection(const QPointF& point, TOV_CardObject*& obj, int& line,
                                                     QPointF& hitpoint) const
{
    return hitSelectionOrHelpLine(point, kHelpLineReach, obj, hitpoint, line);
}

TOV_CardObject* TOV_CardViewControl::ObjectAtPoint(const QPointF& point, bool preferSelected) const
{
    if (!FObjTree)
        return nullptr;
    TOV_CardObject* hit = nullptr;
    // A selected object is looked for first, so it can still be taken hold of where another object
    // lies over it. The search below runs when none was found.
    if (preferSelected)
        hit = FObjTree->GetObjectAt(point, QTransform(), true, false);
    if (!hit)
        hit = FObjTree->GetObjectAt(point, QTransform(), false, false);
    return hit;
}

TRectF TOV_CardViewControl::ComputeSizingRect(const QPointF& position, bool keepProportions) const
{
    // The size is worked out from the rectangle and point noted at the press, not from the last
    // move, so rounding does not build up. Pressed at (30, 20) and now at (35, 22), the handle has
    // moved by (5, 2).
    const TRectF& r = FSizingRect;
    const QRectF sized = SizedRect(QRectF(r.X, r.Y, r.Width, r.Height), FSizingHandle, position - FSizingStartPt,
                                   keepProportions);
    return TRectF{float(sized.x()), float(sized.y()), float(sized.width()), float(sized.height())};
}

void TOV_CardViewControl::MoveSelection(float dx, float dy)
{
    // A selection held at an edge, or a hand that did not move, changes
    // nothing.
    if (!FSelection.MoveAsBlock(dx, dy))
        return;
    SetModified();
    update();
}

void TOV_CardViewControl::SelectNext(bool previous, bool add)
{
    if (!FObjTree)
        return;
    // The step starts from the object selected last; without `add` the neighbour replaces the
    // selection.
    if (TOV_CardObject* candidate = NeighbourObject<TOV_CardObject>(FObjTree.get(), FSelection.Last(), !previous))
        SelectObject(candidate, !add);
}

void TOV_CardViewControl::setCursorForHit(THitTestRegion hit)
{
    if (const int n = HitCursorNumber(hit))
        setCursor(CursorShapeOf(n));
    else
        unsetCursor();
}

bool TOV_CardViewControl::pressReaches()
{
    if (!FObjTree)
        return false;
    setFocus(Qt::MouseFocusReason);
    return true;
}

TOV_CardObject* TOV_CardViewControl::pressedObject(const QPointF& pt, bool preferSelected)
{
    return ObjectAtPoint(pt, preferSelected);
}

bool TOV_CardViewControl::isSelectable(const TOV_CardObject* obj) const { return IsUserObject(obj); }

THitTestRegion TOV_CardViewControl::hitSelection(const QPointF& pt, TOV_CardObject*& item, QPointF& hitpt)
{
    int line = -1;
    return HitTestSelection(pt, item, line, hitpt);
}

bool TOV_CardViewControl::pressHandle(TOV_CardObject* item, THitTestRegion region, const QPointF& pt)
{
    if (!IsSizeHandle(region))
        return false;
    // The start point, handle and rectangle are what ComputeSizingRect reads on the moves that
    // follow, so they must be set before the first call of sizeTo.
    FSizingStartPt = pt;
    FEditObject = item;
    FSizingHandle = region;
    FSizingRect = item->ERect();
    FCurrentOp = opSizing;
    SelectObject(item, true);
    return true;
}

int TOV_CardViewControl::heldHelpLine(THitTestRegion, const QPointF& hitpt) const
{
    return HelpLineAt(FHelpLines, hitpt, kHelpLineReach);
}

void TOV_CardViewControl::dragTo(QMouseEvent*, const QPointF& pt)
{
    MoveSelection(float(pt.x() - FLastDragPos.x()), float(pt.y() - FLastDragPos.y()));
    // The next event measures from here. If this point stayed, the distance already covered would
    // be added again on each move.
    FLastDragPos = pt;
}

void TOV_CardViewControl::hover(const QPointF& pt)
{
    // The other tools keep the cursor they have, which SetCurrentEditMode takes care of.
    if (FCurrentEditMode != TCardEditMode::remSelect)
        return;
    TOV_CardObject* obj = nullptr;
    int line = -1;
    QPointF hp;
    setCursorForHit(HitTestSelection(pt, obj, line, hp));
}

void TOV_CardViewControl::sizeTo(const QPointF& pt, Qt::KeyboardModifiers mods)
{
    if (!FEditObject)
        return;
    FEditObject->SetERect(ComputeSizingRect(pt, mods & Qt::ShiftModifier));
    SetModified();
    // The object is brought up to date after it has its new rectangle and before the repaint shows
    // it.
    FEditObject->UpdateObject();
    update();
}

void TOV_CardViewControl::dragHelpLine(const QPointF& pt)
{
    if (moveHeldHelpLine(pt)) {
        SetModified();
        update();
    }
}

void TOV_CardViewControl::helpLineLetGo(bool removed)
{
    if (removed)
        SetModified();
}

TRectF TOV_CardViewControl::roundedBand(const QPointF& anchor, const QPointF& pt)
{
    // Only the size is rounded, not the anchor: from 10.3 to 25.9 is 15.6, rounded to 16, so the
    // band ends at 26.3. Pulled left or up, the size is negative, and SelectObjectsInRect puts
    // that right.
    return TRectF{float(anchor.x()), float(anchor.y()), float(std::nearbyint(pt.x() - anchor.x())),
                  float(std::nearbyint(pt.y() - anchor.y()))};
}

void TOV_CardViewControl::selectBand(const QPointF& pt, bool exclusive)
{
    // Choosing objects leaves the design as it is.
    SelectObjectsInRect(roundedBand(FSelectionStartPt, pt), exclusive);
}

// Drags of other windows pass over the card (so that the box scrolls at
// its edges); dropped, they do nothing.
void TOV_CardViewControl::dragEnterEvent(QDragEnterEvent* e) { e->acceptProposedAction(); }

void TOV_CardViewControl::dragMoveEvent(QDragMoveEvent* e) { e->acceptProposedAction(); }

void TOV_CardViewControl::dropEvent(QDropEvent* e) { e->ignore(); }

// With false, Qt does not move the focus on Tab and passes the key on to keyPressEvent.
bool TOV_CardViewControl::focusNextPrevChild(bool) { return false; }

bool TOV_CardViewControl::event(QEvent* e)
{
    // The control keeps Tab and the arrows for itself.
    if (e->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as a normal key press instead of
        // triggering a shortcut bound to it.
        if (EditKeyOf(*static_cast<QKeyEvent*>(e)).kind != TEditKey::None) {
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

void TOV_CardViewControl::keyPressEvent(QKeyEvent* e)
{
    // Keys that are not edit keys go to QWidget, which ignores them so that the parent can have
    // them.
    if (!editKey(e))
        QWidget::keyPressEvent(e);
}

void TOV_CardViewControl::keyRemove()
{
    if (OnDeleteKey)
        OnDeleteKey();
}

void TOV_CardViewControl::keyReleaseEvent(QKeyEvent* e)
{
    // MoveSelection leaves the control's size alone while the arrows move objects; the size is
    // fitted to the card when the key comes up.
    if (IsArrowKey(e->key()))
        FitSize();
    else
        QWidget::keyReleaseEvent(e);
}
