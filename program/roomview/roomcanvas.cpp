/*
 * Paints one room's object tree at the current zoom and turns mouse, drag and clipboard input into
 * changes of that tree, depending on whether guests are being placed or the room designed. The
 * base canvas drives the mouse and calls hooks here for press, drag start, move and release; they
 * share FCurrentOp, the running operation, and the handles of the objects it concerns. A hook that
 * returns false leaves the event to the base. Dragged data passes CanTake, then DragOverAt, then
 * DropAt. The tree counts in room units; widget pixels are those times FZoomFactor / 100.
 */
#include "roomview/roomcanvas.h"

#include "event/personlist.h"
#include "foundation/programstate.h"
#include "rooms/guestnotifier.h"
#include "roomview/dragpicture.h"
#include "roomview/roomwindow.h"
#include "roomview/textdialogs.h"

#include "controls/mainform.h"
#include "event/eventnotifier.h"
#include "event/role.h"
#include "event/roomreader.h"
#include "event/seating.h"
#include "foundation/drawing.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "platform/folders.h"
#include "platform/prompts.h"
#include "rooms/dragobjects.h"
#include "rooms/eventservices.h"
#include "rooms/graphics.h"
#include "rooms/guest.h"
#include "rooms/guestoverlay.h"
#include "rooms/guestservices.h"
#include "rooms/helplines.h"
#include "rooms/infolabel.h"
#include "rooms/objectgroup.h"
#include "rooms/printarea.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"
#include "rooms/shapes.h"
#include "rooms/table.h"
#include "rooms/userobjects.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStatusTipEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// The kinds the designer selects and drags.
bool isSelectableKind(const TOV_Object* obj)
{
    if (!obj)
        return false;
    // Seats are missing from this list on purpose: pressTarget turns a pressed seat into its table
    // before the kind matters.
    switch (obj->EObjType()) {
    case ovTable:
    case ovGraphics:
    case ovObjGroup:
    case ovDancefloor:
    case ovShape:
    case ovLabel: return true;
    default: return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// TRoomCanvas: model and painting

TRoomCanvas::TRoomCanvas(TProgramState& state, QWidget* parent) : TEditCanvas(parent), FState(state)
{
    InitSharedGraphics(); // the shared brushes that texts and labels draw with
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking Qt sends moves only while a button is down, and hover could not change the
    // cursor.
    setMouseTracking(true);
    setAcceptDrops(true);
    setGeometry(0, 0, 400, 400);
    // Seat numbers, full guest names, the first role picture, info labels
    // and print areas.
    FViewOptions = TViewOptions{voSeatNumbers, voGuestLabelsFull, voGuestRole1, voInfoLabels, voPrintAreas};
    // Started by fadeStatus and stopped by showStatus, so a refusal text is cleared once, some
    // time after the drag that caused it has ended.
    FStatusFade.setSingleShot(true);
    connect(&FStatusFade, &QTimer::timeout, this, [this] { showStatus({}); });
    // The canvas holds the room's objects and a pressed guest in handles
    // their owners clear; a guest that goes ends the drag about to start.
    if (TEventNotifier* notices = FState.EventNotices()) {
        // Here a guest has been pressed but the drag has not begun. Ending the operation keeps
        // releaseOwn from treating the release as a click on a guest that is gone.
        connect(notices, &TEventNotifier::guestAboutToBeRemoved, this, [this](TOV_Guest* guest) {
            if (guest == FDraggedGuest.get() && FCurrentOp == opStartDrag)
                FCurrentOp = opNone;
        });
        // Seats draw their role's picture as the role has it now.
        for (auto signal :
             {&TGuestNotifier::rolesChanged, &TGuestNotifier::roleListChanged, &TGuestNotifier::roleImagesChanged})
            connect(notices, signal, this, qOverload<>(&QWidget::update));
    }
}

TRoomCanvas::~TRoomCanvas() = default;

// Called when an object leaves the tree. The operation is read before the base call and put back
// afterwards, because losing some room object must not end a guest drag. When the tree itself
// goes, nothing is put back.
void TRoomCanvas::objectGoes(TOV_Object* removed)
{
    const TOperationType op = FCurrentOp;
    TEditCanvas::objectGoes(removed);
    // A guest drag carries a guest, not a room object: it goes on while the
    // room stays.
    if ((op == opStartDrag || op == opDragging) && FDraggedGuest && removed != FObjTree.get())
        FCurrentOp = op;
    if (removed == FObjTree.get()) {
        // The print areas belong to the room, so pointers to them end with it.
        FContextPrintArea = nullptr;
        FDraggedArea = nullptr;
    }
}

// A canvas without a host behaves as guest placement.
TViewmode TRoomCanvas::ViewMode() const { return FHost ? FHost->HostViewMode() : vmGuestMode; }

void TRoomCanvas::forgetObjects()
{
    // Lets go of the handles this class adds, then of those the base keeps. A new object handle in
    // this class has to be cleared here too.
    FContextObject = nullptr;
    FHighlightObj = nullptr;
    FRefusedObj = nullptr;
    FBlinkObj = nullptr;
    FDraggedGuest = nullptr;
    FContextPrintArea = nullptr;
    FDraggedArea = nullptr;
    TEditCanvas::forgetObjects();
}

// Shows another room. To show none, DropObjTree takes the tree away and leaves the canvas empty.
void TRoomCanvas::SetObjTree(TOV_Group* tree) { showTree(tree); }

void TRoomCanvas::DropObjTree()
{
    // The tree pointer is cleared last, after the following, the selection and the handles are
    // dropped, so that nothing in the canvas refers to the old room when the next paint finds no
    // tree.
    stopFollowingTree();
    FSelection.Forget();
    forgetObjects();
    FObjTree = nullptr;
    update();
}

void TRoomCanvas::SetViewOption(TViewOption vopt, bool on)
{
    SetViewOptionIn(FViewOptions, vopt, on);
    // The scores behind the guest states are brought up to date when the option goes on, and again
    // by dropGuests after each seating; paintRoom itself does not ask for them.
    if (on && vopt == voGuestStates && FObjTree)
        UpdateEventScores(FObjTree->OwnerEvent());
    update();
}

void TRoomCanvas::SetCurrentEditMode(TRoomEditMode m)
{
    FCurrentEditMode = m;
    // Indexed directly by the edit mode, so the entries must follow the order of TRoomEditMode,
    // and a new mode needs an entry here or the lookup runs past the end.
    static const int cursors[] = {0, 4, 5, 5, 6, -1, -1, 9, 11, 13, 26};
    setCursorNumber(cursors[m]);
}

// The content's size in pixels depends on the zoom, so it is fitted again after each change.
void TRoomCanvas::zoomChanged() { FitSize(); }

namespace {

// The floor a room shows in the room designer: its extent, or, while it is
// empty (its extent none), the area a new room is made with.
constexpr int kEmptyRoomSide = 600;
QRect designFloor(const TOV_Group* room)
{
    const int w = room->EWidth(), h = room->EHeight();
    // Both sides must be positive for the extent to count: an extent of 800 by 0 still shows the
    // 600 by 600 floor.
    return w > 0 && h > 0 ? QRect(0, 0, w, h) : QRect(0, 0, kEmptyRoomSide, kEmptyRoomSide);
}

} // namespace

// Measures the tree first, then gives the canvas its content size. In the designer an empty room
// counts as 600 by 600, so there is floor to work on; in other modes the empty QRect has width and
// height 0 and the tree's own extent stands.
void TRoomCanvas::FitSize()
{
    if (!FObjTree || FZoomFactor <= 0)
        return;
    FObjTree->FitSize();
    const QRect floor = ViewMode() == vmRoomDesigner ? designFloor(FObjTree.get()) : QRect();
    FitContent(std::max(FObjTree->EWidth(), floor.width()), std::max(FObjTree->EHeight(), floor.height()));
}

void TRoomCanvas::ScrollIntoView(TOV_Object* obj)
{
    if (!obj || !FHost)
        return;
    // Each axis is handled alone: the view moves only along the axis where the object sticks out,
    // and then centres it there. With a viewport 400 wide at scroll 0, an object from pixel 500 to
    // 559 has its centre at 529, so x becomes 329. Positions below 0 are cut to 0.
    TXYWH r;
    obj->GetObjectWorldRect(r);
    const QRect px = ViewToScreen(QRect(r.x, r.y, r.width, r.height));
    const QSize vp = viewportSize();
    QPoint pos = scrollPosition();
    if (px.left() < pos.x() || px.right() > pos.x() + vp.width())
        pos.setX(std::max(0, px.center().x() - vp.width() / 2));
    if (px.top() < pos.y() || px.bottom() > pos.y() + vp.height())
        pos.setY(std::max(0, px.center().y() - vp.height() / 2));
    FHost->SetScrollPosition(pos);
}

// At most one object blinks through this handle: the old one is switched off before the new one is
// stored. Passing null just stops the blinking, as each mouse press does.
void TRoomCanvas::SetBlinkObject(TOV_Object* obj)
{
    if (FBlinkObj)
        FBlinkObj->SetBlinking(false);
    FBlinkObj = obj;
    if (obj)
        obj->SetBlinking(true);
    update();
}

void TRoomCanvas::paintEvent(QPaintEvent* event)
{
    // The host gets its turn before the painter opens on the widget, and also when there is no
    // room to paint.
    if (FHost)
        FHost->BeforePaint();
    QPainter p(this);
    if (!FObjTree || FZoomFactor <= 0)
        return;
    paintRoom(p, event->rect());
}

// Paints from back to front: grid, floor outline and guide lines in screen pixels, then the tree
// with its guest overlay, info labels and selection in room units, then print areas, rubber band
// and refusal sign in screen pixels again. Moving a step across the save and restore pair changes
// its units.
void TRoomCanvas::paintRoom(QPainter& p, const QRect& exposed)
{
    const TViewmode mode = ViewMode();
    const TViewOptions opts = FViewOptions;
    const int z = FZoomFactor;
    if (FShowGrid)
        paintGrid(p);
    if (mode == vmRoomDesigner) {
        // Where the room lies, also while it is empty.
        p.setPen(QPen(QColor(128, 128, 128), 0, Qt::SolidLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(ViewToScreen(designFloor(FObjTree.get())).adjusted(0, 0, -1, -1));
    }

    QPen guide(QColor(128, 128, 128), 0, Qt::DotLine);
    p.setPen(guide);
    // One guide at a time: a horizontal position of 1 or more hides the vertical one. Positions
    // are room units, so 150 at zoom 50 is drawn at pixel 75.
    if (FHorzHelpLinePos >= 1) {
        const int y = FHorzHelpLinePos * z / 100;
        p.drawLine(0, y, width(), y);
    } else if (FVertHelpLinePos > 0) {
        const int x = FVertHelpLinePos * z / 100;
        p.drawLine(x, 0, x, height());
    }
    if (mode == vmRoomDesigner)
        paintHelpLines(p);

    p.save();
    // Shrunk text and pictures are smoothed; at 100 and above the hints stay as they were. The
    // restore below takes them back together with the scale.
    if (z < 100) {
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    }
    p.scale(z / 100.0, z / 100.0);
    // The exposed part in room units, grown by 5 units on every side.
    const QRect room(ScaleRound(exposed.x(), 100, z) - 5, ScaleRound(exposed.y(), 100, z) - 5,
                     ScaleRound(exposed.width(), 100, z) + 10, ScaleRound(exposed.height(), 100, z) + 10);
    // At zoom 50 an exposed x of 100 and width of 200 give a clip from 195 with width 410, which
    // is 200 to 600 with the margin on both sides. The margin covers rounding and lines that reach
    // slightly past their object.
    const TXYWH clip{room.x(), room.y(), room.width(), room.height()};
    FObjTree->DrawGPObject(p, 0, 0, opts, mode, dsScreenRender, &clip);
    // The overlay pass runs when at least one option in this mask is on. The mask is written as
    // raw bits of the option set, so it has to be kept in step with the numbering of TViewOption.
    if (mode == vmGuestMode && (opts.bits() & 0x601C) != 0)
        DrawGuestOverlay(FObjTree.get(), p, 0, 0, opts);
    if (mode == vmRoomDesigner || opts.contains(voInfoLabels))
        FObjTree->DrawInfoLabels(p, 0, 0);
    FObjTree->DrawSelAndInfoOverlay(p, 0, 0, opts, dsScreenRender, &clip, static_cast<float>(z / 100.0));
    p.restore();
    paintOverlays(p);
}

// Runs after the scale has been restored: rectangles are scaled by hand here, while the icon, the
// caption font and the pen widths keep their size on screen at any zoom.
void TRoomCanvas::paintOverlays(QPainter& p)
{
    const TViewmode mode = ViewMode();
    const int z = FZoomFactor;
    if ((mode == vmGuestMode || mode == vmRoomDesigner) && FViewOptions.contains(voPrintAreas))
        if (TPrintAreas* areas = FObjTree->PrintAreas())
            for (int i = 0; i < areas->Count(); ++i) {
                // An area at x 40 with width 200 is drawn from 20 with width 100 at zoom 50. The
                // division is done in floating point, so edges are not cut to whole pixels.
                const TPrintAreaItem* a = areas->AreaAt(i);
                const QRectF r(a->x() * z / 100.0, a->y() * z / 100.0, a->width() * z / 100.0, a->height() * z / 100.0);
                p.setPen(QPen(QColor(0, 0, 128, 128), 0, Qt::DashDotLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
                const QImage& icon = printAreaIcon();
                // Without the picture file the area still gets its frame and its name.
                if (!icon.isNull()) {
                    p.save();
                    p.setOpacity(0.4);
                    p.drawImage(QRectF(r.left(), r.top(), 16, 16), icon);
                    p.restore();
                }
                QFont f(QStringLiteral("Arial"));
                f.setPixelSize(11);
                p.setFont(f);
                p.setPen(Qt::black);
                // drawText takes the baseline, not the top, so the ascent is added to put the
                // caption just under the upper edge. The 18 pixels leave room for the 16 pixel
                // icon and a gap of 2.
                p.drawText(QPointF(r.left() + 18, r.top() + 1 + QFontMetricsF(f).ascent()), a->AreaName());
            }
    // Dragging a selection frame exists in the designer only; zoom and print area frames are drawn
    // in both modes.
    const bool band = (mode == vmRoomDesigner &&
                       (FCurrentOp == opSelecting || FCurrentOp == opZooming || FCurrentOp == opPrintArea)) ||
        (mode == vmGuestMode && (FCurrentOp == opZooming || FCurrentOp == opPrintArea));
    if (band)
        PaintBand(p, FSelectionRect, QPen(QColor(128, 0, 0), 1, Qt::DashLine));
    paintRefusal(p);
}

void TRoomCanvas::paintRefusal(QPainter& p)
{
    // Draws the sign over the object that DragOverAt last refused. The object itself is not
    // marked; dropping the handle and repainting is enough to remove the sign.
    TOV_Object* obj = FRefusedObj.get();
    if (!obj)
        return;
    TXYWH r;
    obj->GetObjectWorldRect(r);
    const QRectF box = ViewToScreen(QRect(r.x, r.y, r.width, r.height));
    // A red sign of no entry over a faint red: nothing like the blue of a
    // seat that takes the guest.
    const double side = std::min(box.width(), box.height()) * 0.6;
    // The sign is a centred square of 60 percent of the shorter side: a box of 50 by 40 pixels
    // gets a sign of 24.
    const QRectF sign(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 0, 0, 48));
    if (dynamic_cast<TOV_Seat*>(obj))
        p.drawEllipse(box);
    else
        p.drawRect(box);
    // The stroke grows with the sign, 3 pixels for a sign of 24, but stays at least 2 so that it
    // can be seen at small zooms.
    QPen pen(QColor(220, 0, 0), std::max(2.0, side / 8));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(sign);
    // 0.7071 is the sine and cosine of 45 degrees, so both ends of the bar lie on the circle. For
    // a sign of 24 the offset is about 8.5.
    const double d = side / 2 * 0.7071;
    p.drawLine(sign.center() + QPointF(-d, -d), sign.center() + QPointF(d, d));
    p.restore();
}

const QImage& TRoomCanvas::printAreaIcon()
{
    // The print areas' picture of the program's system images, read once.
    static const QImage icon = [] {
        // A picture that cannot be read gives a null image, which is kept like a good one and not
        // tried again, so callers test isNull. The premultiplied format is one QPainter draws
        // without converting at each paint.
        QImage image(DataFolderPath(QStringLiteral("printarea.png"), QStringLiteral("system")));
        return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }();
    return icon;
}

// In milliseconds: a text of 50 characters stays 10000 + 2000 = 12000. Used for the tool tips with
// extra time and for the fading status text.
int HintDisplayTime(const QString& text)
{
    // As long as a hint of that length stays by default.
    return 10000 + 40 * static_cast<int>(text.size());
}

// ---------------------------------------------------------------------------
// Hints

QString TRoomCanvas::hintText(TOV_Object* obj, int* extraHintTime)
{
    // Builds the tool tip for the object under the mouse. An occupied seat names its guest, an
    // empty one its role, a table its name; other objects give an empty text, which makes event
    // hide the tip. The extra time is added to what the caller passed, so the caller sets it to 0
    // first.
    if (!obj)
        return {};
    if (auto* seat = dynamic_cast<TOV_Seat*>(obj)) {
        if (TOV_Guest* g = seat->EGuest())
            return g->GuestName() + u'\n' + seat->EDisplayName();
        QString text = LocalizedTextLF(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("EMPTY_SEAT"),
                                       QStringLiteral("This seat is empty")) +
            u'\n' + seat->EDisplayName();
        // A role number of 0 or below means the seat is open to everyone, so no role line is
        // added. The same holds in guestDropRefusal.
        if (seat->ESeatRole() > 0)
            if (IRoleConfig* roles = ProgramRoleConfig())
                if (IRole* role = roles->FindRoleByID(seat->ESeatRole())) {
                    text += u'\n' +
                        LocalizedTextLF(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("SEAT_ROLE"),
                                        QStringLiteral("Compatible Role(s):")) +
                        u'\n' + role->DisplayName();
                    // A role group names each role it admits, and its hint
                    // stays a second longer for each.
                    if (auto* group = dynamic_cast<TOV_Role*>(role); group && group->IsGroup())
                        for (TOV_Role* member : group->GetCompatRoleList()) {
                            text += u'\n' + member->DisplayName();
                            if (extraHintTime)
                                *extraHintTime += 1000;
                        }
                }
        return text;
    }
    if (obj->EObjType() == ovTable)
        return obj->EDisplayName();
    return {};
}

bool TRoomCanvas::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(e);
        int extra = 0;
        TOV_Object* obj = FObjTree ? getObjectAt(he->pos()) : nullptr;
        const QString text = hintText(obj, &extra);
        if (text.isEmpty()) {
            // Moving on to bare floor takes away a tip that is still showing from the last object.
            QToolTip::hideText();
            return true;
        }
        // Over a seat the hint belongs to the seat's rectangle and stands at
        // the seat's hint position.
        QRect area;
        QPoint at = he->globalPos();
        if (auto* seat = dynamic_cast<TOV_Seat*>(obj)) {
            TXYWH r;
            seat->GetObjectWorldRect(r);
            // Qt hides the tip once the mouse leaves this rectangle, which is in widget
            // coordinates, whereas the tip's position is global.
            area = ViewToScreen(QRect(r.x, r.y, r.width, r.height));
            TPoint hp{};
            seat->GetHintPos(hp);
            at = mapToGlobal(ViewToScreen(QPoint(hp.x, hp.y)));
        }
        // With -1 Qt picks the time from the text's length. A role group with three members adds
        // 3000 milliseconds to the time for the whole text.
        FLastHintTime = extra > 0 ? HintDisplayTime(text) + extra : -1;
        QToolTip::showText(at, text, this, area, FLastHintTime);
        return true;
    }
    return TZoomCanvas::event(e);
}

// ---------------------------------------------------------------------------
// Hit testing

TOV_Object* TRoomCanvas::ObjectAtPoint(const TPoint& pt) { return getObjectAt(QPoint(pt.x, pt.y)); }

THitTestRegion TRoomCanvas::HitTestSelection(const QPoint& pt, TOV_Object*& item, QPointF& roompt)
{
    // Selection handles win over print areas. When a print area is hit, only the region is
    // reported: item does not name the area, so startPrintAreaModify looks it up again.
    const THitTestRegion region = TEditCanvas::hitSelection(pt, item, roompt);
    if (region != htNone || !FObjTree)
        return region;
    TPrintAreaItem* area = nullptr;
    return hitPrintArea(RoomPointF(pt), area);
}

// Finds the part of a print area at a point in room units; the first area in the list that matches
// wins. For an area at 100, 50 of 200 by 100, the point 101.5, 80 is the left edge and 110, 60 the
// handle. The point 200, 100 in the middle hits nothing, so objects lying inside an area can still
// be clicked.
THitTestRegion TRoomCanvas::hitPrintArea(const QPointF& p, TPrintAreaItem*& area) const
{
    area = nullptr;
    TPrintAreas* areas = FObjTree ? FObjTree->PrintAreas() : nullptr;
    for (int i = 0; areas && i < areas->Count(); ++i) {
        TPrintAreaItem* a = areas->AreaAt(i);
        const double l = a->x(), t = a->y(), w = a->width(), h = a->height();
        THitTestRegion r = htNone;
        if (t < p.y() && p.y() < t + h) {
            // An edge is caught within less than 2 units on either side, but only strictly between
            // its corners. The left and right edges are asked before the top and bottom ones.
            if (std::abs(p.x() - l) < 2)
                r = htPrintAreaLeft;
            else if (std::abs(p.x() - (l + w)) < 2)
                r = htPrintAreaRight;
        }
        if (r == htNone && l < p.x() && p.x() < l + w) {
            if (std::abs(p.y() - t) < 2)
                r = htPrintAreaTop;
            else if (std::abs(p.y() - (t + h)) < 2)
                r = htPrintAreaBottom;
        }
        // The handle is the 16 by 16 corner at the top left. It is tested last, so the edges that
        // run along it keep their own strip.
        if (r == htNone && l < p.x() && p.x() < l + 16 && t < p.y() && p.y() < t + 16)
            r = htPrintAreaHandle;
        if (r != htNone) {
            area = a;
            return r;
        }
    }
    return htNone;
}

// Tells whether the room still holds the area. Only addresses are compared and the pointer is not
// followed, so it may be asked about an area that has been deleted in the meantime.
bool TRoomCanvas::liveArea(const TPrintAreaItem* area) const
{
    TPrintAreas* areas = FObjTree ? FObjTree->PrintAreas() : nullptr;
    for (int i = 0; area && areas && i < areas->Count(); ++i)
        if (areas->AreaAt(i) == area)
            return true;
    return false;
}

// The area whose handle was last clicked with the right button, or null when it has gone since the
// click.
TPrintAreaItem* TRoomCanvas::ContextPrintArea() const
{
    return liveArea(FContextPrintArea) ? FContextPrintArea : nullptr;
}

void TRoomCanvas::DeleteContextPrintArea()
{
    // A live area was found in FObjTree, so the tree and its area list need no further test below.
    // The context pointer is cleared whether or not the area still exists.
    TPrintAreaItem* area = ContextPrintArea();
    FContextPrintArea = nullptr;
    if (!area)
        return;
    TPrintAreas* areas = FObjTree->PrintAreas();
    for (int i = 0; i < areas->Count(); ++i)
        if (areas->AreaAt(i) == area) {
            // The pointer of a running drag goes before the area is deleted, so moveOwn and
            // releaseOwn find nothing to work on.
            if (FDraggedArea == area)
                FDraggedArea = nullptr;
            areas->Delete(i);
            break;
        }
    modified();
    repaintViews();
}

// Takes the rectangle in screen pixels. Cancelling the name dialog leaves the room unchanged and
// returns false.
bool TRoomCanvas::AddPrintAreaRect(const QRect& selrect, bool)
{
    if (!FObjTree || FZoomFactor <= 0)
        return false;
    // A band pulled up or to the left has negative sizes; normalized turns it into a proper
    // rectangle first.
    const QRect r = selrect.normalized();
    QString name;
    if (!ShowQueryDialog(QStringLiteral("NAME_PRINTAREA"), name))
        return false;
    // Room units, each value x 100 div z.
    const int z = FZoomFactor;
    // The integer division drops the fraction: at zoom 50 pixel 30 becomes 60, at zoom 150 pixel
    // 100 becomes 66.
    FObjTree->AddPrintArea(name, TXYWH{r.x() * 100 / z, r.y() * 100 / z, r.width() * 100 / z, r.height() * 100 / z});
    modified();
    repaintViews();
    return true;
}

bool TRoomCanvas::startPrintAreaModify(const QPoint& pt)
{
    // Begins pulling an edge or the handle of a print area, if one lies at the point. The part,
    // the area and the operation are stored together; moveOwn applies them and releaseOwn ends
    // them. Hidden areas cannot be caught.
    if (!FViewOptions.contains(voPrintAreas))
        return false;
    TPrintAreaItem* area = nullptr;
    const THitTestRegion r = hitPrintArea(RoomPointF(pt), area);
    switch (r) {
    case htPrintAreaLeft: FAreaHandle = pahLeft; break;
    case htPrintAreaRight: FAreaHandle = pahRight; break;
    case htPrintAreaTop: FAreaHandle = pahTop; break;
    case htPrintAreaBottom: FAreaHandle = pahBottom; break;
    case htPrintAreaHandle: FAreaHandle = pahIcon; break;
    default: return false;
    }
    FDraggedArea = area;
    FCurrentOp = opPrintAreaModify;
    // In guest mode the handle keeps the cursor it has; in the designer it shares the one of the
    // top and bottom edges.
    if (FAreaHandle == pahLeft || FAreaHandle == pahRight)
        setCursorNumber(22);
    else if (FAreaHandle != pahIcon || ViewMode() == vmRoomDesigner)
        setCursorNumber(23);
    return true;
}

// ---------------------------------------------------------------------------
// Drawing tools

void TRoomCanvas::startDrawing(const QPoint& pt, bool snap)
{
    // The shape enters the room at the press with no size, both ends of a line lying on the same
    // point. FEditObject holds it while opDrawing lasts.
    const TPoint p = toolPoint(pt, snap);
    TOV_Object* obj = nullptr;
    const QRgb lc = FCurrentLineColor, fc = FCurrentFillColor;
    const auto lw = static_cast<float>(FCurrentLineWidth);
    if (FCurrentEditMode == remLine) {
        obj = TOV_LineObject::Create(p.x, p.y, p.x, p.y, lc, lw);
    } else {
        // Whatever is neither line, rectangle nor rounded rectangle becomes an ellipse, so a new
        // drawing mode needs its own case.
        const TShapeDrawType kind = FCurrentEditMode == remRect ? shdtRect
            : FCurrentEditMode == remRoundRect                  ? shdtRoundRect
                                                                : shdtEllipse;
        obj = TOV_ShapeObject::CreateShapeNew(nullptr, kind, p.x, p.y, 0, 0, lc, fc, lw);
    }
    FObjTree->AddChild(obj);
    FEditObject = obj;
    FCurrentOp = opDrawing;
}

void TRoomCanvas::placeText(const QPoint& pt, bool snap)
{
    const TPoint p = toolPoint(pt, snap);
    // A new text: the dialog starts with "Text" and the font of its last use.
    TFormTextInput& dialog = TextInputDialog();
    dialog.SetETextObj(nullptr);
    // Cancelling, or confirming an empty text, places nothing.
    if (!RunRoomTextDialog(dialog) || dialog.EText().isEmpty())
        return;
    TOV_TextObject* obj = TOV_TextObject::Create(p.x, p.y, dialog.EText(), dialog.EFontName(), dialog.EFontSize(),
                                                 dialog.EFontStyle(), dialog.EFontColor(), dialog.EAlignment());
    addPlacedObject(obj);
}

// Shared end of placing a text or an image. The object joins the tree before the room is measured,
// since it may enlarge the extent and with it the canvas.
void TRoomCanvas::addPlacedObject(TOV_Object* obj)
{
    FObjTree->AddChild(obj);
    SelectObject(obj, true);
    FCurrentOp = opNone;
    FObjTree->TreeChange();
    FitSize();
    modified();
    repaintViews();
}

void TRoomCanvas::placeImage(const QPoint& pt, bool snap)
{
    const TPoint p = toolPoint(pt, snap);
    QString path;
    if (!pickImagePath(path))
        return;
    // Rooms show pictures from the image folders only: a picture picked
    // elsewhere is copied into the user's image folder first.
    if (ResolveObjectImagePath(path).isEmpty()) {
        // Reached only when the picked path does not resolve to a picture rooms can show.
        const QString folder = ov::JoinPath(ov::UserDataFolder(), QStringLiteral("images"));
        QDir().mkpath(folder);
        const QFileInfo source(path);
        QString target = ov::JoinPath(folder, source.fileName());
        // An existing file is not overwritten: plan.v1.png becomes plan.v1_2.png, then
        // plan.v1_3.png, until a name is free.
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = ov::JoinPath(
                folder, QStringLiteral("%1_%2.%3").arg(source.completeBaseName()).arg(n).arg(source.suffix()));
        if (QFile::copy(path, target))
            path = target;
    }
    TOV_ImageObject* obj = TOV_ImageObject::Create(p.x, p.y, 0, 0, path);
    addPlacedObject(obj);
}

// ---------------------------------------------------------------------------
// Selection

void TRoomCanvas::ClearSelection()
{
    // Drops more than the selection: the handles of an edit, a drag, the last click and the
    // context menu go as well. dragRoomObjectOver relies on this before an object leaves another
    // room.
    dropSelection();
    FEditObject = nullptr;
    FDraggedObject = nullptr;
    FHighlightObj = nullptr;
    FLastClickedObj = nullptr;
    FContextObject = nullptr;
}

void TRoomCanvas::SelectObjectsInRect(const QRect& selrect, bool exclusive) { selectInRect(selrect, exclusive, false); }

QList<TOV_Object*> TRoomCanvas::SelectedObjects() const
{
    return FObjTree ? FObjTree->GetSelection(TObjectTypes::FromBits(0x4FF)) : QList<TOV_Object*>{};
}

// Selected chairs that are not seats are left out, so the list holds no null entries.
QList<TOV_Seat*> TRoomCanvas::SelectedSeats()
{
    QList<TOV_Seat*> result;
    if (FObjTree)
        for (TOV_Object* o : FObjTree->GetSelection(TObjectTypes{ovChair}))
            if (auto* s = dynamic_cast<TOV_Seat*>(o))
                result << s;
    return result;
}

// ---------------------------------------------------------------------------
// Zoom

int TRoomCanvas::FitZoomFactor() const
{
    // Works out the zoom without setting it. Without a room, with an empty one, or in a viewport
    // of 10 pixels or less, the current zoom is returned, which also keeps zero out of the
    // divisions below.
    if (!FObjTree)
        return FZoomFactor;
    FObjTree->FitSize();
    const int w = FObjTree->EWidth();
    const int h = FObjTree->EHeight();
    const QSize vp = viewportSize();
    if (w <= 0 || h <= 0 || vp.width() <= 10 || vp.height() <= 10)
        return FZoomFactor;
    // The tighter side decides, with 10 pixels left free. A room of 1000 by 500 in a viewport of
    // 810 by 610 gives 80 and 120, so 80. The fraction is cut rather than rounded, so the room
    // does not outgrow the viewport, and the result stays within 1 to 200.
    const double z = std::min((vp.width() - 10) * 100.0 / w, (vp.height() - 10) * 100.0 / h);
    return std::clamp(static_cast<int>(z), 1, 200);
}

void TRoomCanvas::ZoomToFit()
{
    SetZoomFactor(FitZoomFactor());
    // A room that fits is shown from its corner; a scroll position from a larger zoom would no
    // longer suit it.
    if (FHost)
        FHost->SetScrollPosition({0, 0});
}

// ---------------------------------------------------------------------------
// Helpers

void TRoomCanvas::modified()
{
    // A host is told and decides what follows; without one the event is marked directly.
    if (FHost)
        FHost->ContentModified();
    else if (FObjTree)
        MarkEventModified(FObjTree->OwnerEvent());
}

void TRoomCanvas::repaintViews()
{
    if (FObjTree)
        FObjTree->InvalidateViews();
    update();
}

void TRoomCanvas::setHighlight(TOV_Object* obj)
{
    // Drag moves call this over and over with the same object; returning early saves a repaint for
    // each.
    if (FHighlightObj == obj)
        return;
    // The old object's flag is taken back before the handle moves on, otherwise two seats would
    // look chosen.
    if (FHighlightObj)
        FHighlightObj->SetHighlighted(false);
    FHighlightObj = obj;
    if (obj)
        obj->SetHighlighted(true);
    update();
}

void TRoomCanvas::setRefused(TOV_Object* obj)
{
    if (FRefusedObj == obj)
        return;
    // Unlike the highlight this sets no flag on the object; paintRefusal reads the handle.
    FRefusedObj = obj;
    update();
}

void TRoomCanvas::startDrag(std::unique_ptr<TDragObjectEx> obj)
{
    // A starter that has been set takes the object over and runs the drag in place of the normal
    // one. On both ways the ownership leaves this method.
    if (FDragStarter) {
        FDragStarter(this, std::move(obj));
        return;
    }
    ovdrag::Exec(this, new TOVDragMimeData(std::move(obj)), Qt::MoveAction, Qt::MoveAction);
}

// ---------------------------------------------------------------------------
// Mouse editing

void TRoomCanvas::mousePressEvent(QMouseEvent* event)
{
    SetBlinkObject(nullptr);
    TEditCanvas::mousePressEvent(event);
}

// Takes over presses that the base does not handle in the room's way. A right press records what
// the context menu is for. A left press starts a print area or, in guest mode, a guest drag, a
// label selection or a print area change. False leaves the press to the base: for other buttons,
// the designer and the two zoom modes.
bool TRoomCanvas::pressOwn(QMouseEvent* event, const QPoint& pt)
{
    if (event->button() == Qt::RightButton) {
        FContextObject = getObjectAt(pt);
        TPrintAreaItem* area = nullptr;
        // Only the handle brings up an area's menu, not its edges. The test runs before area is
        // read, so area is already filled in.
        FContextPrintArea = FViewOptions.contains(voPrintAreas) &&
                hitPrintArea(RoomPointF(pt), area) == htPrintAreaHandle
            ? area
            : nullptr;
        return true;
    }
    if (event->button() != Qt::LeftButton)
        return false;
    if (FCurrentEditMode == remPrintArea) {
        FLastClickedObj = getObjectAt(pt);
        startBand(pt, opPrintArea);
        setCursorNumber(26);
        return true;
    }
    if (ViewMode() != vmGuestMode || FCurrentEditMode == remZoomObj || FCurrentEditMode == remZoomRect)
        return false;
    // Guest placement: a seated guest is dragged or clicked, a text label
    // selected, a print area pulled.
    FLastClickedObj = getObjectAt(pt);
    auto* seat = dynamic_cast<TOV_Seat*>(FLastClickedObj.get());
    if (seat && seat->EGuest()) {
        // Click or drag is still open here: dragStarts takes the guest once the mouse has moved,
        // releaseOwn if it has not.
        FDraggedGuest = seat->EGuest();
        FDraggedObject = nullptr;
        FCurrentOp = opStartDrag;
        FDragStartPos = pt;
    } else if (FLastClickedObj && FLastClickedObj->EObjType() == ovLabel) {
        // Ctrl takes the label out of the selection, Shift adds it, and a plain press selects it
        // alone.
        if (event->modifiers() & Qt::ControlModifier)
            DeselectObject(FLastClickedObj.get());
        else
            SelectObject(FLastClickedObj.get(), !(event->modifiers() & Qt::ShiftModifier));
    } else if (FCurrentEditMode == remSelect) {
        startPrintAreaModify(pt);
    }
    // Also when nothing was hit: in guest mode a press on a table or the floor must not reach the
    // base and start moving furniture.
    return true;
}

bool TRoomCanvas::isSelectable(const TOV_Object* obj) const { return isSelectableKind(obj); }

TOV_Object* TRoomCanvas::pressTarget(TOV_Object* obj) const
{
    // Seats are not moved on their own; pressing one acts on the table it belongs to. Any other
    // object stands for itself.
    auto* seat = dynamic_cast<TOV_Seat*>(obj);
    return seat ? seat->ETable() : obj;
}

THitTestRegion TRoomCanvas::hitSelection(const QPoint& pt, TOV_Object*& item, QPointF& hitpt)
{
    return HitTestSelection(pt, item, hitpt);
}

bool TRoomCanvas::pressHandle(TOV_Object* item, THitTestRegion region, const QPoint& pt)
{
    // Rotating and sizing come first; the two end points of a line are what remains for this
    // class. FSizingHandle tells moveOwn later which end follows the mouse.
    if (startRotatingOrSizing(item, region, pt, false)) {
        SelectObject(item, true);
        return true;
    }
    if (region != htP1Handle && region != htP2Handle)
        return false;
    FEditObject = item;
    FSizingHandle = region;
    FCurrentOp = opLineSizing;
    return true;
}

bool TRoomCanvas::pressPart(THitTestRegion region, const QPoint& pt)
{
    // Depends on the print area regions standing next to each other in THitTestRegion, from the
    // left edge to the handle.
    return region >= htPrintAreaLeft && region <= htPrintAreaHandle && startPrintAreaModify(pt);
}

bool TRoomCanvas::dragStarts(QMouseEvent*)
{
    if (!FDraggedGuest)
        return false;
    // The handle is emptied before the drag begins, because the guest may be dropped on this same
    // canvas, and a pressed guest left over would start another drag.
    TOV_Guest* g = FDraggedGuest.get();
    FDraggedGuest = nullptr;
    FContextObject = nullptr;
    // The guest's picture is held at its corner, as the guest lists hold
    // it (the press point lies in the room, not in it).
    startDrag(std::make_unique<TGuestDragObject>(g, 0, 0));
    FCurrentOp = opNone;
    return true;
}

bool TRoomCanvas::dragLeaves(const QPoint& pt)
{
    // A room object moves live with the mouse inside its own room; out of
    // the window it is dragged to another room or window.
    if (rect().contains(pt))
        return false;
    // The handle and the operation are cleared first; from here on the object belongs to the drag
    // and no longer follows the mouse in moveOwn or the base.
    TOV_Object* obj = FDraggedObject.get();
    FDraggedObject = nullptr;
    FCurrentOp = opNone;
    const TPoint tl = obj->ETopLeft();
    // The hold is where the drag start lies from the object's top left corner, in screen pixels,
    // so the corner has to be scaled before subtracting.
    const QPoint hot = FDragStartPos - ViewToScreen(QPoint(tl.x, tl.y));
    // dsRoomEditor is one of the two sources that CanTake and DragOverAt let into a room; the
    // other is the table library.
    startDrag(std::make_unique<TGroupDragObject>(obj, hot.x(), hot.y(), dsRoomEditor));
    return true;
}

bool TRoomCanvas::turnsCursor(const TOV_Object* item) const
{
    return item->EObjType() == ovGraphics || item->EObjType() == ovShape;
}

void TRoomCanvas::hover(const QPoint& pt)
{
    // Sets the cursor for a mouse that moves with no operation running: selection handles in the
    // designer, the tool while drawing, and the edges of visible print areas in guest mode.
    if (ViewMode() == vmRoomDesigner && FCurrentEditMode == remSelect) {
        TEditCanvas::hover(pt);
    } else if (ViewMode() == vmRoomDesigner && FCurrentEditMode >= remLine && FCurrentEditMode <= remOval) {
        // One entry for each mode from remLine to remOval, so the table depends on the order of
        // those modes.
        static const int tools[] = {4, 5, 8, 6};
        setCursorNumber(tools[FCurrentEditMode - remLine]);
    } else if (ViewMode() == vmGuestMode && FViewOptions.contains(voPrintAreas)) {
        TPrintAreaItem* area = nullptr;
        const THitTestRegion r = hitPrintArea(RoomPointF(pt), area);
        setCursorNumber(r == htPrintAreaLeft || r == htPrintAreaRight       ? 22
                            : r == htPrintAreaTop || r == htPrintAreaBottom ? 23
                                                                            : 0);
    }
}

void TRoomCanvas::moveOwn(QMouseEvent* event, const QPoint& pt)
{
    // Follows the mouse for the two operations this class starts itself. The change is shown at
    // once but reported as a modification only by releaseOwn, once for the whole pull.
    if (FCurrentOp == opLineSizing) {
        if (auto* line = dynamic_cast<TOV_LineObject*>(FEditObject.get())) {
            QPointF fp = RoomPointF(pt);
            // The end of the line snaps unless Shift is held, and the snap comes before rounding
            // to whole room units.
            if (!(event->modifiers() & Qt::ShiftModifier))
                SnapPoint(fp);
            const TPoint p{RoundToInt(fp.x()), RoundToInt(fp.y())};
            if (FSizingHandle == htP1Handle)
                line->SetEPoint1(p);
            else
                line->SetEPoint2(p);
            update();
        }
    } else if (FCurrentOp == opPrintAreaModify && liveArea(FDraggedArea)) {
        const QPointF rp = RoomPointF(pt);
        FDraggedArea->SetPrintAreaPos(static_cast<TPrintAreaHandle>(FAreaHandle),
                                      TPointF{static_cast<float>(rp.x()), static_cast<float>(rp.y())});
        update();
    }
}

bool TRoomCanvas::releaseOwn(QMouseEvent* event, const QPoint& pt)
{
    // Ends the operations that pressOwn, pressHandle and pressPart began. True means the release
    // is dealt with; in the designer the remaining operations go back to the base.
    switch (FCurrentOp) {
    case opPrintArea: {
        // The band is read while the operation still runs. The operation then ends before the name
        // is asked for, so a repaint behind the dialog no longer draws the band.
        const QRect band = bandTo(pt);
        FCurrentOp = opNone;
        setCursorNumber(0);
        AddPrintAreaRect(band, !(event->modifiers() & Qt::ShiftModifier));
        update();
        return true;
    }
    case opPrintAreaModify:
        // An area that vanished during the pull has changed nothing worth saving.
        if (liveArea(FDraggedArea))
            modified();
        FDraggedArea = nullptr;
        FCurrentOp = opNone;
        repaintViews();
        return true;
    case opLineSizing:
        if (dynamic_cast<TOV_LineObject*>(FEditObject.get())) {
            modified();
            // A line end pulled outwards can enlarge the room, so the canvas is measured again.
            FitSize();
            repaintViews();
        }
        FCurrentOp = opNone;
        return true;
    default: break;
    }
    if (ViewMode() != vmGuestMode)
        return false;
    // A click on a seated guest without moving selects the guest in the list.
    if (FCurrentOp == opStartDrag && FDraggedGuest && FWindows) {
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        FWindows->SelectListGuest(FDraggedGuest.get(), ctrl, !ctrl);
    }
    // Anything that guest mode had started ends here, also a press that led to nothing.
    FDraggedGuest = nullptr;
    FCurrentOp = opNone;
    return true;
}

void TRoomCanvas::sizingDone(TOV_Object* obj)
{
    // The guests of a resized table take the seats they had.
    if (auto* table = dynamic_cast<TOV_Table*>(obj))
        if (QList<TOV_Guest*>* guests = table->ResizeGuestList()) {
            // The stored list is read before it is freed, and freed so that the next sizing does
            // not seat old guests. A table without such a list is left alone.
            table->SetGuests(*guests);
            table->FreeResizeGuestList();
        }
}

// ---------------------------------------------------------------------------
// Keyboard

// ---------------------------------------------------------------------------
// Drag and drop

bool TRoomCanvas::CanTake(const QMimeData* data) const
{
    // Decides by the kind of data and the mode, not by the place; DragOverAt judges the place.
    // Data that carries none of the known drag objects fails every cast and is refused.
    if (!FObjTree)
        return false;
    TDragObjectEx* drag = DragObjectOf(data);
    if (dynamic_cast<TGuestDragObject*>(drag))
        return ViewMode() == vmGuestMode;
    if (dynamic_cast<TRoleDragObject*>(drag))
        return true;
    if (auto* group = dynamic_cast<TGroupDragObject*>(drag))
        return ViewMode() == vmRoomDesigner &&
            (group->SourceType() == dsTableLibrary || group->SourceType() == dsRoomEditor);
    return false;
}

namespace {

// Why one guest cannot be dropped on the object: a seat reserved for a role
// the guest lacks, a table without a free seat. Empty when it can.
QString guestDropRefusal(TOV_Guest* guest, TOV_Object* obj)
{
    // No guest means that several are dragged, or none; such drags are not checked for seats here.
    if (!guest || !obj)
        return {};
    if (auto* seat = dynamic_cast<TOV_Seat*>(obj)) {
        if (seat->ESeatRole() <= 0 || seat->CanSeatGuest(guest))
            return {};
        // A role that can no longer be found is named by its number.
        IRole* role = FindGuestRole(seat->ESeatRole());
        return LocalizedTextFmt(QStringLiteral("UI_LABELS"), QStringLiteral("DROP_SEAT_RESERVED"),
                                QStringLiteral("This seat is reserved for %s."),
                                {role ? role->DisplayName() : QString::number(seat->ESeatRole())});
    }
    auto* table = dynamic_cast<TOV_Table*>(obj);
    if (!table || obj->EObjType() != ovTable)
        return {};
    QList<TOV_Seat*> seats;
    table->GetSeats(seats);
    // The guest's own seat counts as free, so a guest can be dropped on the full table it already
    // sits at.
    for (TOV_Seat* s : seats)
        if (!s->EGuest() || s->EGuest() == guest)
            return {};
    // The table as the user knows it: its label, else its name as the
    // object library shows it, else its number in the room.
    QString name = table->ELabel();
    if (name.trimmed().isEmpty())
        name = LibraryObjectName(table);
    if (name.trimmed().isEmpty())
        name = table->EDisplayName();
    return LocalizedTextFmt(QStringLiteral("UI_LABELS"), QStringLiteral("DROP_TABLE_FULL"),
                            QStringLiteral("%s has no free seat."), {name});
}

} // namespace

void TRoomCanvas::showStatus(const QString& text)
{
    // The fade is stopped before the comparison: if the same refusal comes again, its text must
    // stay although nothing new is sent.
    FStatusFade.stop();
    if (text == FStatusText)
        return;
    FStatusText = text;
    // The main window's status line shows it (the tip goes up to it).
    QStatusTipEvent tip(text);
    QApplication::sendEvent(this, &tip);
}

void TRoomCanvas::fadeStatus()
{
    // The text remains readable for a while after the drag; 30 characters stay 11200 milliseconds.
    if (!FStatusText.isEmpty())
        FStatusFade.start(HintDisplayTime(FStatusText));
}

// Tells whether a drop at this point would be taken, and shows the answer as highlight, refusal
// sign and status text. For a room object it does more: the object is really moved or brought into
// the room. DropAt calls it again, so the final point gets the same treatment.
bool TRoomCanvas::DragOverAt(const QMimeData* data, const QPoint& pt)
{
    if (!FObjTree)
        return false;
    TDragObjectEx* drag = DragObjectOf(data);
    if (auto* guests = dynamic_cast<TGuestDragObject*>(drag)) {
        if (ViewMode() != vmGuestMode)
            return false;
        TOV_Object* obj = getObjectAt(pt);
        auto* seat = dynamic_cast<TOV_Seat*>(obj);
        if (seat || (obj && obj->EObjType() == ovTable)) {
            // A single guest is refused where it cannot sit, and the user
            // is told why; the place looks refused, not taking.
            const QString refusal = guestDropRefusal(guests->guest(), obj);
            // Only a seat is highlighted; a table that can take the guest shows no mark.
            setHighlight(refusal.isEmpty() ? seat : nullptr);
            setRefused(refusal.isEmpty() ? nullptr : obj);
            if (!refusal.isEmpty() || !FStatusText.isEmpty())
                showStatus(refusal);
            return refusal.isEmpty();
        }
        setHighlight(nullptr);
        setRefused(nullptr);
        if (!FStatusText.isEmpty())
            showStatus({});
        // Away from seats and tables a drop means taking the guest off its seat, which makes sense
        // only for a single guest that has one.
        return guests->guest() && guests->guest()->IsSeated();
    }
    if (dynamic_cast<TRoleDragObject*>(drag)) {
        TOV_Object* obj = getObjectAt(pt);
        auto* seat = dynamic_cast<TOV_Seat*>(obj);
        setRefused(nullptr);
        setHighlight(seat);
        return seat || (obj && obj->EObjType() == ovTable);
    }
    if (auto* group = dynamic_cast<TGroupDragObject*>(drag)) {
        if (ViewMode() != vmRoomDesigner ||
            (group->SourceType() != dsTableLibrary && group->SourceType() != dsRoomEditor))
            return false;
        return dragRoomObjectOver(group, pt);
    }
    return false;
}

bool TRoomCanvas::dragRoomObjectOver(TGroupDragObject* drag, const QPoint& pt)
{
    TOV_Object* obj = drag->Group();
    if (!obj)
        return true;
    if (obj->EObjType() == ovLabel || obj->GetParentGroup() == FObjTree) {
        // Snapped at every step as the drop snaps it, so that the object
        // does not jump when it is let go; the pointer keeps its hold on
        // the snapped place.
        const QPoint d = pt - FLastDragPos;
        // The step is measured from the last snapped place, not from the last mouse position. What
        // snapping held back is thus part of the next step, and small movements add up instead of
        // getting lost.
        obj->MoveRelative(ScreenToView(d.x()), ScreenToView(d.y()));
        modified();
        FLastDragPos = snappedDragPos(obj, pt);
        update();
        return true;
    }
    // From the library or another room: a copy enters this room. A table of
    // another room takes its seated guests along; that room frees the
    // original, and its windows let go of their selection.
    TOV_Group* source = obj->EParent() ? obj->GetParentGroup() : nullptr;
    // A library object without a parent has no source room, so there are no windows to clear. This
    // has to happen before TakeObject, while the original still exists.
    if (source && source != FObjTree && FWindows)
        for (TRoomWindow* w : FWindows->Showing(source))
            if (w->Built()) // one not built yet has selected nothing
                w->Canvas()->ClearSelection();
    // From here on only the copy may be used: the original may be gone.
    TOV_Object* copy = FObjTree->TakeObject(obj);
    if (!copy)
        return false;
    enterDraggedCopy(drag, copy, pt);
    modified();
    return true;
}

bool TRoomCanvas::DropAt(const QMimeData* data, const QPoint& pt)
{
    if (!FObjTree)
        return false;
    TDragObjectEx* drag = DragObjectOf(data);
    if (auto* guests = dynamic_cast<TGuestDragObject*>(drag)) {
        // The check runs again at the drop point, because the last move may have been somewhere
        // else.
        if (ViewMode() != vmGuestMode || !DragOverAt(data, pt))
            return false;
        return dropGuests(guests, pt);
    }
    if (auto* roles = dynamic_cast<TRoleDragObject*>(drag)) {
        // One role: the seat's role, or every seat's of a table.
        if (!roles->Role() || !DragOverAt(data, pt))
            return false;
        const int id = roles->Role()->RoleID();
        // Not null here: DragOverAt has just agreed, and for a role it does so only over a seat or
        // a table.
        TOV_Object* obj = getObjectAt(pt);
        setHighlight(nullptr);
        QList<TOV_Seat*> seats;
        if (auto* seat = dynamic_cast<TOV_Seat*>(obj))
            seats << seat;
        else
            obj->GetSeats(seats);
        for (TOV_Seat* s : seats) {
            s->SetHighlighted(false);
            s->SetESeatRole(id);
        }
        // Told once after all seats are set, not for each seat of the table.
        AnnounceSeatListChanged(GuestNoticesOf(FObjTree->OwnerEvent()));
        modified();
        repaintViews();
        return true;
    }
    if (auto* group = dynamic_cast<TGroupDragObject*>(drag)) {
        // The check itself makes the object's last move; settleDrop then finishes it at that
        // place.
        return DragOverAt(data, pt) && settleDrop(group);
    }
    return false;
}

// Seats what is dragged: one guest, perhaps with its escort, or a list. Returning false leaves
// seating, scores and the modified mark untouched; the steps at the end run for each drop that was
// taken.
bool TRoomCanvas::dropGuests(TGuestDragObject* drag, const QPoint& pt)
{
    TOV_Object* obj = getObjectAt(pt);
    auto* seat = dynamic_cast<TOV_Seat*>(obj);
    setHighlight(nullptr);
    if (TOV_Guest* guest = drag->guest()) {
        TOV_Guest* escort = drag->DragEscort() ? guest->Escort() : nullptr;
        if (seat) {
            // Read before SetGuest, which moves the guest and would leave the new seat to be read
            // here.
            TOV_Seat* oldSeat = guest->Seat();
            TOV_Guest* previous = seat->SetGuest(guest);
            // Two guests swap: if A from seat 1 is dropped on B in seat 3, B gets seat 1. This
            // happens only if A really took the seat; if A had no seat before, there is none to
            // give to B.
            if (previous && previous != guest && oldSeat && guest->Seat() == seat)
                oldSeat->SetGuest(previous);
            if (escort && seat->ETable() && guest->Seat() == seat) {
                // The escort leaves its seat before the search, so that this seat counts as free
                // too. If the table has none left, the escort goes back to where it was.
                TOV_Seat* escortSeat = escort->Seat();
                if (escortSeat)
                    escort->Unseat();
                TOV_Seat* next = seat->ETable()->FindNextAvailableSeat(seat);
                if (next)
                    next->SetGuest(escort);
                else if (escortSeat)
                    escortSeat->SetGuest(escort);
            }
        } else if (obj && obj->EObjType() == ovTable) {
            if (auto* table = dynamic_cast<TOV_Table*>(obj))
                table->SetGuest(guest);
        } else {
            // Neither seat nor table: the drop takes the guest, and an escort dragged along, off
            // their seats.
            guest->Unseat();
            if (escort)
                escort->Unseat();
        }
    } else if (!drag->Guests().isEmpty()) {
        // A list needs a table: the one of the seat pointed at, or the object itself. Groups that
        // are seated as a table count as well.
        TOV_Object* target = seat ? static_cast<TOV_Object*>(seat->ETable()) : obj;
        if (!target || !(target->EObjType() == ovTable || target->IsTable()))
            return false;
        // The first guest takes the very seat that was pointed at; the list is then seated
        // starting from the outermost table around it.
        if (seat)
            seat->SetGuest(drag->Guests().front());
        QList<TOV_Guest*> list = drag->Guests();
        SeatGuestsInRoom(TOV_Object::FindOutermostTable(target), list, false, false);
    } else {
        return false;
    }
    FObjTree->InvalidateViews();
    UpdateEventScores(FObjTree->OwnerEvent());
    AnnounceSeatListChanged(GuestNoticesOf(FObjTree->OwnerEvent()));
    modified();
    update();
    return true;
}

// Ctrl held over the canvas drags a single guest together with its escort.
static void UpdateGuestDragEscort(const QDropEvent* event)
{
    if (auto* guests = dynamic_cast<TGuestDragObject*>(DragObjectOf(event->mimeData())))
        guests->UpdateEscortMode(event->modifiers().testFlag(Qt::ControlModifier));
}

void TRoomCanvas::dragEnterEvent(QDragEnterEvent* event)
{
    // Every drag the room can take is accepted where it enters, over the
    // floor too: after a refused enter Qt would send no move and no drop.
    // The moves decide where it may fall.
    if (!CanTake(event->mimeData())) {
        event->ignore();
        return;
    }
    UpdateGuestDragEscort(event);
    // The starting point for the steps in dragRoomObjectOver; it must be set before the first
    // DragOverAt, or the object would jump by the distance from an older drag.
    FLastDragPos = event->position().toPoint();
    DragOverAt(event->mimeData(), event->position().toPoint());
    // The proposed action is accepted first, because proposeDragCursor may replace it.
    event->acceptProposedAction();
    proposeDragCursor(event, true);
}

void TRoomCanvas::dragMoveEvent(QDragMoveEvent* event)
{
    // Read again at each move and at the drop, so Ctrl can be pressed or let go during the drag.
    UpdateGuestDragEscort(event);
    const bool accepted = DragOverAt(event->mimeData(), event->position().toPoint());
    event->setAccepted(accepted);
    proposeDragCursor(event, accepted);
}

void TRoomCanvas::proposeDragCursor(QDropEvent* event, bool accepted)
{
    // A guest drag's cursor says whether a drop here seats the guest (on a
    // seat or a table) or takes it off its seat; the drag shows the cursor
    // of the action proposed here.
    TDragObjectEx* drag = DragObjectOf(event->mimeData());
    if (dynamic_cast<TGroupDragObject*>(drag)) {
        // A room object the room takes shows the size-all cursor (the drag
        // holds it for the place action) where the drag allows that action.
        if (TGroupDragObject::GetDragCursor(accepted, true) == crSizeAll &&
            (event->possibleActions() & ovdrag::PlaceAction)) {
            event->setDropAction(ovdrag::PlaceAction);
            event->accept();
        }
        return;
    }
    auto* guests = dynamic_cast<TGuestDragObject*>(drag);
    if (!guests || !accepted)
        return;
    const QPoint at = event->position().toPoint();
    // The cursor depends on what lies under the mouse: the seat cursor means the guest sits down
    // here, and any other stands for taking it off its seat.
    const int cursor = guests->GetDragCursor(true, true, ObjectAtPoint(TPoint{at.x(), at.y()}));
    event->setDropAction(cursor == crSeat ? ovdrag::SeatAction : ovdrag::UnseatAction);
    // accept keeps the action just set, whereas acceptProposedAction would put the proposed one
    // back.
    event->accept();
}

void TRoomCanvas::dragLeaveEvent(QDragLeaveEvent*)
{
    // Also where a refused drag is let go: Qt ends it with a leave.
    setHighlight(nullptr);
    setRefused(nullptr);
    // The text fades rather than vanishing at once, so the reason for a refusal can still be read.
    fadeStatus();
}

void TRoomCanvas::dropEvent(QDropEvent* event)
{
    UpdateGuestDragEscort(event);
    const bool taken = DropAt(event->mimeData(), event->position().toPoint());
    // Cleared after DropAt, whose own check may have set the marks again.
    setHighlight(nullptr);
    setRefused(nullptr);
    fadeStatus();
    answerDrop(event, taken);
}

// ---------------------------------------------------------------------------
// Clipboard and grouping

bool TRoomCanvas::CanPaste() { return clipboardHas(RoomObjectsMimeType); }

// The same type that CanPaste looks for; the two must stay equal for copied objects to be offered
// for pasting.
const char* TRoomCanvas::clipboardFormat() const { return RoomObjectsMimeType; }

// The copies stand where the document puts them and become the selection.
void TRoomCanvas::paste(TOV_Group& read)
{
    // The copies are added to the selection one by one, so the old selection must be gone first.
    ClearSelection();
    for (TOV_Object* copy : FObjTree->AddCopiesOf(&read))
        SelectObject(copy, false);
}

TOV_Object* TRoomCanvas::Group(const QList<TOV_Object*>& selobjs)
{
    FContextObject = nullptr;
    // Several tables grouped together are seated as one table when the
    // main window agrees.
    TOVMainForm* mf = MainWindow();
    // Without a main window the tables are grouped but not joined into one.
    return groupObjects(selobjs, mf && mf->AutoGroupTables());
}

bool TRoomCanvas::UngroupSelection() { return ungroupSelected(true); }
