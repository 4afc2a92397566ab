// What the room canvas and the table designer's canvas edit alike
// (TEditCanvas, declared in roomcanvas.h).

#include "roomview/roomcanvas.h"

#include "event/roomreader.h"
#include "foundation/drawing.h"
#include "rooms/helplines.h"
#include "rooms/objectgroup.h"
#include "rooms/roomgroup.h"
#include "rooms/roomnotifier.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

#include <cmath>

namespace {

bool isRotateRegion(int r) { return (r >= htLT && r <= htLB) || (r >= htLTRotHandle && r <= htObjPoint); }
bool isSizeRegion(int r) { return r >= htLTHandle && r <= htBHandle; }

// Qt's cursor for the program's cursor numbers (the shell registers the
// pictures; the canvas only needs their shapes).
Qt::CursorShape cursorShape(int n)
{
    switch (n) {
    case 1:
    case 2: return Qt::DragMoveCursor;
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
    case 26: return Qt::CrossCursor;
    case 22: return Qt::SizeHorCursor;
    case 23: return Qt::SizeVerCursor;
    case 24: return Qt::SizeFDiagCursor;
    case 25: return Qt::SizeBDiagCursor;
    case 11:
    case 12:
    case 13: return Qt::PointingHandCursor;
    case -22: return Qt::SizeAllCursor;
    case -13: return Qt::ForbiddenCursor;
    case -1: return Qt::IBeamCursor;
    default: return n >= 14 && n <= 21 ? Qt::ClosedHandCursor : n == 7 ? Qt::OpenHandCursor : Qt::ArrowCursor;
    }
}

// The object of `tree` under `pt` (canvas pixels at `zoom` per cent): only
// selected ones with `selectedOnly`, those inside groups with `inGroups`.
TOV_Object* objectUnder(TOV_Object* tree, int zoom, const QPoint& pt, bool selectedOnly, bool inGroups)
{
    QTransform g;
    g.scale(zoom / 100.0, zoom / 100.0);
    QTransform gt;
    int hit = 0;
    return tree->GetObjectAt({pt.x(), pt.y()}, g, gt, selectedOnly, inGroups, hit);
}

// The object after (`forward`) or before `ref` among its siblings, wrapping
// round at the end; with no `ref`, the first (or last) object of `tree`.
TOV_Object* neighbourObject(TOV_Object* tree, TOV_Object* ref, bool forward)
{
    TOV_Object* parent = ref && ref->EParent() ? ref->EParent() : tree;
    TOV_Object* next = ref ? (forward ? parent->GetNextChild(ref) : parent->GetPreviousChild(ref)) : nullptr;
    if (!next)
        next = forward ? parent->GetFirstChild() : parent->GetLastChild();
    return next;
}

} // namespace

TEditCanvas::TEditCanvas(QWidget* parent) : TZoomCanvas(parent) {}

void TEditCanvas::setCursorNumber(int n)
{
    setCursor(cursorShape(n));
    setProperty("cursorNumber", n);
}

// ---------------------------------------------------------------------------
// Hit testing

TOV_Object* TEditCanvas::getObjectAt(const QPoint& pt)
{
    if (!FObjTree || FZoomFactor <= 0)
        return nullptr;
    TOV_Object* obj = objectUnder(FObjTree, FZoomFactor, pt, false, true);
    return obj == FObjTree ? nullptr : obj;
}

TOV_Object* TEditCanvas::getSelectableObjectAt(const QPoint& pt, bool preferSelected)
{
    if (!FObjTree || FZoomFactor <= 0)
        return nullptr;
    TOV_Object* obj = nullptr;
    if (preferSelected)
        obj = objectUnder(FObjTree, FZoomFactor, pt, true, false);
    if (!obj || obj == FObjTree)
        obj = objectUnder(FObjTree, FZoomFactor, pt, false, false);
    return obj == FObjTree ? nullptr : obj;
}

THitTestRegion TEditCanvas::hitTestSelected(const QPoint& pt, TOV_Object*& item, QPointF& objpt)
{
    item = nullptr;
    const QPointF p = RoomPointF(pt);
    objpt = p;
    THitTestRegion region = htNone;
    for (TOV_Object* obj : FSelection.Objects()) {
        TPointF hitpt, offs;
        THitTestRegion r = htNone;
        if (obj->HitTest({static_cast<float>(p.x()), static_cast<float>(p.y())}, hitpt, offs, r) && r != htNone) {
            region = r;
            item = obj;
            objpt = QPointF(hitpt.X, hitpt.Y);
        }
    }
    return region;
}

// ---------------------------------------------------------------------------
// Selection

void TEditCanvas::SelectObject(TOV_Object* obj, bool exclusive)
{
    if (exclusive) {
        if (FObjTree)
            FObjTree->ClearSelection();
        FSelection.clear();
    }
    if (obj && !FSelection.contains(obj)) {
        FSelection.append(obj);
        obj->SetSelected(true);
    }
    repaintViews();
}

void TEditCanvas::DeselectObject(TOV_Object* obj)
{
    if (!obj)
        return;
    FSelection.removeAll(obj);
    obj->SetSelected(false);
    repaintViews();
}

void TEditCanvas::SelectNextObject(bool add)
{
    if (!FObjTree)
        return;
    const QList<TOV_Object*> selection = FSelection.Objects();
    if (TOV_Object* next = neighbourObject(FObjTree, selection.isEmpty() ? nullptr : selection.last(), true))
        SelectObject(next, !add);
}

void TEditCanvas::SelectPreviousObject(bool add)
{
    if (!FObjTree)
        return;
    const QList<TOV_Object*> selection = FSelection.Objects();
    if (TOV_Object* prev = neighbourObject(FObjTree, selection.isEmpty() ? nullptr : selection.last(), false))
        SelectObject(prev, !add);
}

void TEditCanvas::MoveSelection(int dx, int dy)
{
    if (FSelection.isEmpty())
        return;
    for (TOV_Object* o : FSelection.Objects())
        o->MoveRelative(dx, dy);
    modified();
    repaintViews();
}

bool TEditCanvas::SnapObject(TOV_Object* obj) const
{
    if (!obj || FMagnetModes.isEmpty())
        return false;
    TPoint tl = obj->ETopLeft();
    const TPoint before = tl;
    if (!SnapIntPoint(tl) || tl == before)
        return false;
    obj->MoveRelative(tl.x - before.x, tl.y - before.y);
    return true;
}

// ---------------------------------------------------------------------------
// Turning and sizing with the handles

bool TEditCanvas::startRotatingOrSizing(TOV_Object* item, THitTestRegion region, const QPoint& pt, bool onlyResizable)
{
    if (isRotateRegion(region) && item->CanRotate()) {
        FEditObject = item;
        const TPointF c = item->GetCenterPt();
        FRotationCenter = QPointF(c.X, c.Y);
        FAngleOffset = item->RotationAngle();
        FStartAngle = DirectionAngle(FRotationCenter, RoomPointF(pt));
        FSizingHandle = region;
        item->PrepareEditTransform();
        FCurrentOp = opRotating;
        return true;
    }
    if (isSizeRegion(region) && (!onlyResizable || item->CanResize())) {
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
    double angle = DirectionAngle(FRotationCenter, RoomPointF(pt)) - FStartAngle + FAngleOffset;
    angle = std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
    const int a = static_cast<int>(std::nearbyint(angle)) % 360;
    if (a != FEditObject->angle()) {
        FEditObject->SetAngle(a);
        update();
    }
}

void TEditCanvas::sizeToPoint(const QPoint& pt, Qt::KeyboardModifiers mods)
{
    if (!FEditObject)
        return;
    TPoint p = GetPoint(pt);
    if (!(mods & Qt::ShiftModifier))
        SnapIntPoint(p);
    int dx = p.x - FSizingStartPt.x;
    int dy = p.y - FSizingStartPt.y;
    // A turned object is sized along its own axes.
    const double a = FEditObject->RotationAngle();
    if (FEditObject->CanResizeRotated() && a != 0) {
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
    if (resized)
        FSizingStartPt = p;
    update();
}

// ---------------------------------------------------------------------------
// Copies, duplicates and groups

void TEditCanvas::duplicateObjects(const QList<TOV_Object*>& objs)
{
    if (!FObjTree)
        return;
    for (TOV_Object* o : objs) {
        if (o == FObjTree)
            continue;
        TOV_Object* copy = o->CreateCopy(FObjTree, false);
        if (!copy)
            continue;
        copy->MoveRelative(30, 30);
        SelectObject(copy, false);
    }
    FObjTree->TreeChange();
    modified();
    FitSize();
    repaintViews();
}

bool TEditCanvas::ungroupSelected(bool tablesToo)
{
    if (!FObjTree || FSelection.size() != 1)
        return false;
    auto* group = dynamic_cast<TOV_ObjectGroup*>(FSelection.first());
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
    QBuffer doc;
    doc.open(QIODevice::WriteOnly);
    doc.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<");
    doc.write(rootElement);
    doc.write(">\n");
    for (TOV_Object* o : objs) {
        std::unique_ptr<TOV_Object> copy(o->CreateCopy(nullptr, false));
        if (copy)
            copy->WriteXML(doc);
    }
    doc.write("</");
    doc.write(rootElement);
    doc.write(">\n");
    auto* mime = new QMimeData;
    mime->setText(QString::fromUtf8(doc.data()));
    mime->setData(QString::fromLatin1(mimeType), doc.data());
    QGuiApplication::clipboard()->setMimeData(mime);
}

bool TEditCanvas::clipboardHas(const char* mimeType)
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasFormat(QString::fromLatin1(mimeType));
}

std::unique_ptr<TOV_Group> TEditCanvas::readClipboard(const char* mimeType)
{
    if (!clipboardHas(mimeType))
        return nullptr;
    TRoomReadResult read = ReadRoomObjects(
        QGuiApplication::clipboard()->mimeData()->data(QString::fromLatin1(mimeType)));
    if (!read.root || read.root->ChildCount() == 0)
        return nullptr;
    return std::move(read.root);
}

// ---------------------------------------------------------------------------
// Keyboard

void TEditCanvas::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (FCurrentOp == opZooming) {
            FCurrentOp = opNone;
            update();
        }
        return;
    }
    if (event->key() == Qt::Key_Control && FCurrentEditMode == remZoomRect) {
        setZoomDirection(false);
        return;
    }
    if (!keysEdit()) {
        TZoomCanvas::keyPressEvent(event);
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int step = shift ? 10 : 1;
    switch (event->key()) {
    case Qt::Key_Tab: SelectNextObject(ctrl); break;
    case Qt::Key_Backtab: SelectPreviousObject(ctrl); break;
    case Qt::Key_Left: MoveSelection(-step, 0); break;
    case Qt::Key_Right: MoveSelection(step, 0); break;
    case Qt::Key_Up: MoveSelection(0, -step); break;
    case Qt::Key_Down: MoveSelection(0, step); break;
    case Qt::Key_Delete: RemoveSelection(); break;
    default: TZoomCanvas::keyPressEvent(event); return;
    }
    event->accept();
}

void TEditCanvas::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control && FCurrentEditMode == remZoomRect) {
        setZoomDirection(true);
        return;
    }
    // Fitting after the last step of a move, not after each.
    if (keysEdit() && !event->isAutoRepeat()) {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: FitSize(); break;
        default: break;
        }
    }
    TZoomCanvas::keyReleaseEvent(event);
}

// ---------------------------------------------------------------------------
// Zoom

int TEditCanvas::ZoomToFitObject(TOV_Object* obj, QRect& rcnew) const
{
    int zoom = FZoomFactor;
    if (!obj)
        return zoom;
    TXYWH r;
    obj->GetObjectRect(r);
    const QSize vp = viewportSize();
    if (r.width > 0 && r.height > 0)
        zoom = std::min(static_cast<int>(std::lround(vp.width() * 100.0 / r.width)),
                        static_cast<int>(std::lround(vp.height() * 100.0 / r.height)));
    zoom = std::max(1, std::min(zoom, 200));
    rcnew = QRect(ScaleRound(r.x, zoom, 100), ScaleRound(r.y, zoom, 100), ScaleRound(r.width, zoom, 100),
                  ScaleRound(r.height, zoom, 100));
    return zoom;
}

int TEditCanvas::ZoomRectangle(const QRect& rect, bool zoomIn, QRect& rcnew) const
{
    if (rect.width() == 0 || rect.height() == 0)
        return ZoomAtPoint(rect.topLeft(), zoomIn, rcnew);
    const int z = std::max(1, FZoomFactor);
    const QRect r = ScreenToView(rect);
    int zoom = z;
    const QSize vp = viewportSize();
    if (!zoomIn && vp.width() > 0 && vp.height() > 0)
        zoom = std::max(static_cast<int>(std::lround(rect.width() * 1.0 / vp.width() * z)),
                        static_cast<int>(std::lround(rect.height() * 1.0 / vp.height() * z)));
    else if (zoomIn && r.width() > 0 && r.height() > 0)
        zoom = std::min(static_cast<int>(std::lround(vp.width() * 100.0 / r.width())),
                        static_cast<int>(std::lround(vp.height() * 100.0 / r.height())));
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
            for (qsizetype i = 0; i + 1 < FZoomSteps.size(); ++i)
                if (FZoomSteps[i] >= z) {
                    zoom = FZoomSteps[i + 1];
                    break;
                }
        } else {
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
    const QRect room(std::max(0, p.x() - vw / 2), std::max(0, p.y() - vh / 2), vw, vh);
    rcnew = QRect(ScaleRound(room.x(), zoom, 100), ScaleRound(room.y(), zoom, 100), ScaleRound(room.width(), zoom, 100),
                  ScaleRound(room.height(), zoom, 100));
    return zoom;
}

TOV_Object* TEditCanvas::GetZoomObject(TOV_Object* obj) const
{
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
    int left = rect.left() - pos.x(), right = rect.left() + rect.width() - pos.x();
    int top = rect.top() - pos.y(), bottom = rect.top() + rect.height() - pos.y();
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
    int zoom = -1;
    if (FCurrentOp == opZoomObject) {
        if (TOV_Object* obj = GetZoomObject(FLastClickedObj))
            zoom = ZoomToFitObject(obj, target);
    } else if (FCurrentOp == opZooming) {
        const QRect band = QRect(FSelectionStartPt, pt).normalized();
        zoom = ZoomRectangle(pt == FSelectionStartPt ? QRect(pt, QSize(0, 0)) : band, FZoomIn, target);
    }
    FCurrentOp = opNone;
    if (zoom > 0) {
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

THitTestRegion TEditCanvas::hitHelpLine(const QPointF& p, QPointF& roompt) const
{
    if (THelpLines* lines = FObjTree ? FObjTree->HelpLines() : nullptr)
        for (int i = 0; i < lines->Count(); ++i) {
            const THelpLineItem* l = lines->Items(i);
            if (l->HelpLineType == hlHorz && std::abs(p.y() - l->Position) < 2) {
                roompt = QPointF(p.x(), l->Position);
                return htHorzHelpLine;
            }
            if (l->HelpLineType == hlVert && std::abs(p.x() - l->Position) < 2) {
                roompt = QPointF(l->Position, p.y());
                return htVertHelpLine;
            }
        }
    return htNone;
}

bool TEditCanvas::startHelpLineDrag(THitTestRegion region, const QPointF& hitpt)
{
    if (region != htHorzHelpLine && region != htVertHelpLine)
        return false;
    THelpLines* lines = FObjTree ? FObjTree->HelpLines() : nullptr;
    FHelpLineIndex = -1;
    for (int i = 0; lines && i < lines->Count() && FHelpLineIndex < 0; ++i) {
        const THelpLineItem* l = lines->Items(i);
        const bool horz = l->HelpLineType == hlHorz;
        if (horz == (region == htHorzHelpLine) && std::abs((horz ? hitpt.y() : hitpt.x()) - l->Position) < 0.5)
            FHelpLineIndex = i;
    }
    if (FHelpLineIndex < 0)
        return false;
    FCurrentOp = opHelpLineDrag;
    setCursorNumber(region == htHorzHelpLine ? 23 : 22);
    return true;
}

void TEditCanvas::dragHelpLine(const QPoint& pt)
{
    if (THelpLines* lines = FObjTree ? FObjTree->HelpLines() : nullptr)
        if (THelpLineItem* l = lines->Items(FHelpLineIndex)) {
            const QPointF rp = RoomPointF(pt);
            l->Position = static_cast<float>(l->HelpLineType == hlHorz ? rp.y() : rp.x());
            update();
        }
}

void TEditCanvas::endHelpLineDrag()
{
    if (THelpLines* lines = FObjTree ? FObjTree->HelpLines() : nullptr)
        if (THelpLineItem* l = lines->Items(FHelpLineIndex)) {
            if (l->Position < 0)
                lines->Delete(FHelpLineIndex); // dragged out over the edge
            modified();
        }
    FHelpLineIndex = -1;
    FCurrentOp = opNone;
    update();
}

// ---------------------------------------------------------------------------
// The tree, the rubber band and the guide lines

void TEditCanvas::showTree(TOV_Group* tree)
{
    ClearSelection();
    forgetObjects();
    stopFollowingTree();
    FObjTree = tree;
    if (tree)
        FTreeNotice = connect(tree->Notifier(), &TRoomNotifier::aboutToRemove, this,
                              [this](TOV_Object* removed) { objectGoes(removed); });
    FitSize();
    update();
}

void TEditCanvas::stopFollowingTree() { disconnect(FTreeNotice); }

void TEditCanvas::objectGoes(TOV_Object* removed)
{
    // The handles let go by themselves; an operation on what goes ends.
    const auto goes = [removed](const TOV_Object* held) { return RemovedWith(held, removed); };
    switch (FCurrentOp) {
    case opDrawing:
    case opRotating:
    case opSizing:
    case opLineSizing:
        if (!FEditObject || goes(FEditObject))
            FCurrentOp = opNone;
        break;
    case opStartDrag:
    case opDragging:
        if (!FDraggedObject || goes(FDraggedObject))
            FCurrentOp = opNone;
        break;
    default: break;
    }
    if (removed == FObjTree.get())
        FCurrentOp = opNone;
    update();
}

void TEditCanvas::selectInRect(const QRect& selrect, bool exclusive, bool childrenOnly)
{
    if (exclusive) {
        if (FObjTree)
            FObjTree->ClearSelection();
        FSelection.clear();
    }
    if (!FObjTree || FZoomFactor <= 0)
        return;
    const QRectF r = QRectF(RoomPointF(selrect.topLeft()),
                            RoomPointF(selrect.topLeft() + QPoint(selrect.width(), selrect.height())))
                         .normalized();
    QList<TOV_Object*> found;
    FObjTree->SelectObjectsInRect({static_cast<int>(std::floor(r.x())), static_cast<int>(std::floor(r.y())),
                                   static_cast<int>(std::ceil(r.width())), static_cast<int>(std::ceil(r.height()))},
                                  found);
    for (TOV_Object* obj : found)
        if (!childrenOnly || obj->EParent() == FObjTree)
            SelectObject(obj, false);
}

void TEditCanvas::SetHorzHelpLinePos(int v)
{
    if (v == FHorzHelpLinePos)
        return;
    FHorzHelpLinePos = v;
    update();
}

void TEditCanvas::SetVertHelpLinePos(int v)
{
    if (v == FVertHelpLinePos)
        return;
    FVertHelpLinePos = v;
    update();
}

void TEditCanvas::paintHelpLines(QPainter& p) const
{
    THelpLines* lines = FObjTree ? FObjTree->HelpLines() : nullptr;
    if (!lines)
        return;
    const int z = FZoomFactor;
    for (int i = 0; i < lines->Count(); ++i) {
        const THelpLineItem* l = lines->Items(i);
        const double pos = z * l->Position / 100.0;
        if (l->HelpLineType == hlHorz)
            p.drawLine(QPointF(0, pos), QPointF(width(), pos));
        else
            p.drawLine(QPointF(pos, 0), QPointF(pos, height()));
    }
}
