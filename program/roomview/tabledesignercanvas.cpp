/*
 * Lets the user edit one table design on screen: it paints the design at a zoom, starts new
 * shapes, labels and pictures, takes drops, and pastes and groups segments. Selection and hit
 * testing come from the base canvas, which calls back into the overrides here. FObjTree is the
 * design shown, and SetObjTree ties its notifier to repainting and fitting. Pointer positions
 * arrive in window pixels and are converted to design units before an object moves. For a drag,
 * dragEnterEvent fixes FLastDragPos, DragOverAt copies the object in or moves it, and DropAt
 * settles it.
 */
#include "roomview/tabledesignercanvas.h"

#include "event/roomreader.h"
#include "foundation/dataset.h"
#include "foundation/drawing.h"
#include "foundation/ovprompts.h"
#include "foundation/programstate.h"
#include "rooms/dragobjects.h"
#include "rooms/helplines.h"
#include "rooms/objectgroup.h"
#include "rooms/roomgroup.h"
#include "rooms/roomnotifier.h"
#include "rooms/segmentobject.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// What the designer selects and drags: segments, tables and groups.
bool isSelectableKind(const TOV_Object* obj)
{
    if (!obj)
        return false;
    const TObjectType t = obj->EObjType();
    return t == ovSegment || t == ovTable || t == ovObjGroup;
}

// How far a pasted segment stands from one it would cover, and how often
// it moves on at most.
constexpr int kPasteOffset = 30;
constexpr int kMaxPasteSteps = 20;

// The system setting as a flag; `def` when it is not set.
bool systemFlag(TProgramState& state, const QString& key, bool def)
{
    // The stored text is trimmed and compared in lower case, so " Yes " counts as set. Text other
    // than the three words below reads as false, whatever `def` says.
    TGenericDataSet* sys = state.SystemData();
    const QString v = sys->GetField(key, def ? QStringLiteral("1") : QStringLiteral("0")).trimmed().toLower();
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes");
}

} // namespace

TTableDesignerCanvas::TTableDesignerCanvas(TProgramState& state, QWidget* parent) : TEditCanvas(parent), FState(state)
{
    InitSharedGraphics();
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    setGeometry(0, 0, 400, 400);
    FShowGrid = true;
    FGridMod = 6;
    FViewOptions = TViewOptions{voSeatNumbers, voGuestLabelsFull, voTableLabels, voGuestRole1};
    // A negative position stands for no line: paintEvent draws these two lines from 0 upwards.
    FHorzHelpLinePos = -1;
    FVertHelpLinePos = -1;
}

TTableDesignerCanvas::~TTableDesignerCanvas() = default;

// The unchecked downcast relies on SetObjTree, which hands showTree a TOV_TEGroup. A root of
// another type must not get into FObjTree.
TOV_TEGroup* TTableDesignerCanvas::ObjTree() const { return static_cast<TOV_TEGroup*>(FObjTree.get()); }

void TTableDesignerCanvas::objectGoes(TOV_Object* removed)
{
    TEditCanvas::objectGoes(removed);
    // The window brings its commands up to date once the objects went.
    if (OnSelectionChanged)
        OnSelectionChanged();
}

void TTableDesignerCanvas::forgetObjects()
{
    FContextObject = nullptr;
    TEditCanvas::forgetObjects();
}

void TTableDesignerCanvas::SetObjTree(TOV_TEGroup* tree)
{
    // The tree shown is alive here: a design that went was cleared from
    // FObjTree by its removal notice, and its connections went with it.
    if (FObjTree)
        FObjTree->Notifier()->disconnect(this);
    // The old design has to be disconnected before this call, while FObjTree still refers to it.
    // Setting the same design again takes the same path, so its notices do not end up connected
    // twice.
    showTree(tree);
    if (!tree)
        return;
    TRoomNotifier* notices = tree->Notifier();
    // Passing `this` as the context lets Qt drop the connections when the canvas is destroyed, so
    // the lambdas never run on a dead canvas. It is also what disconnect(this) matches on.
    connect(notices, &TRoomNotifier::repaintRequested, this, [this] { update(); });
    connect(notices, &TRoomNotifier::fitRequested, this, [this] { FitSize(); });
    connect(notices, &TRoomNotifier::treeChanged, this, [this] { FContextObject = nullptr; });
}

void TTableDesignerCanvas::SetCurrentEditMode(TRoomEditMode m)
{
    FCurrentEditMode = m;
    // Indexed by the numeric value of the mode: value 4 gives cursor 6. The order must follow
    // TRoomEditMode, and a mode added there needs an entry here, or the lookup reads past the end.
    static const int cursors[] = {0, 4, 5, 5, 6, -1, -1, 9, 11, 13, 0};
    setCursorNumber(cursors[m]);
}

void TTableDesignerCanvas::SetViewOption(TViewOption vopt, bool on)
{
    SetViewOptionIn(FViewOptions, vopt, on);
    update();
}

void TTableDesignerCanvas::FitSize()
{
    if (!FObjTree || FZoomFactor <= 0)
        return;
    // The design measures itself first, because the width and height handed to FitContent are read
    // from it right afterwards.
    FObjTree->FitSize();
    FitContent(FObjTree->EWidth(), FObjTree->EHeight());
}

void TTableDesignerCanvas::modified()
{
    if (OnModified)
        OnModified();
}

void TTableDesignerCanvas::repaintViews()
{
    // Invalidates through the design and then updates this canvas. The selection callback runs
    // here as well, which is why SelectObjectsInRect and Group do not call it themselves.
    if (FObjTree)
        FObjTree->InvalidateViews();
    update();
    if (OnSelectionChanged)
        OnSelectionChanged();
}

// ---------------------------------------------------------------------------
// Painting

void TTableDesignerCanvas::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    if (!FObjTree || FZoomFactor <= 0)
        return;
    // The zoom is a percentage. Everything up to p.save() is drawn in window pixels, the design
    // itself in design units on a scaled painter, and the selection band in pixels again after
    // p.restore().
    const int z = FZoomFactor;
    if (FShowGrid)
        paintGrid(p);
    p.setPen(QPen(QColor(128, 128, 128), 0, Qt::DotLine));
    paintHelpLines(p);
    // The painter is not scaled yet, so the position is converted by hand: a line at 200 design
    // units stands at pixel 100 when the zoom is 50.
    if (FHorzHelpLinePos >= 0)
        p.drawLine(QPointF(0, z * FHorzHelpLinePos / 100.0), QPointF(width(), z * FHorzHelpLinePos / 100.0));
    if (FVertHelpLinePos >= 0)
        p.drawLine(QPointF(z * FVertHelpLinePos / 100.0, 0), QPointF(z * FVertHelpLinePos / 100.0, height()));
    p.save();
    if (z < 100) {
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    }
    p.scale(z / 100.0, z / 100.0);
    const QRect exposed = event->rect();
    const QRect r = ScreenToView(exposed);
    // The clip is in design units like the scaled painter, and wider than the exposed part by 5
    // units left and above and by 10 right and below. An exposed x of 100 with width 200 becomes
    // 95 with width 215, which ends at 310 instead of 300.
    const TXYWH clip{r.x() - 5, r.y() - 5, r.width() + 15, r.height() + 15};
    FObjTree->DrawGPObject(p, 0, 0, FViewOptions, vmTableDesigner, dsScreenRender, &clip);
    // Drawn after the objects, so that selection marks lie on top of them.
    FObjTree->DrawSelAndInfoOverlay(p, 0, 0, FViewOptions, dsScreenRender, &clip, static_cast<float>(z / 100.0));
    p.restore();
    if (FCurrentOp == opSelecting || FCurrentOp == opZooming)
        PaintBand(p, FSelectionRect, QPen(QColor(0, 0, 0), 0, Qt::DotLine));
}

// ---------------------------------------------------------------------------
// Hit testing and selection

void TTableDesignerCanvas::ClearSelection()
{
    // The objects of a running edit, drag or click are let go along with the selection, so that no
    // later mouse step goes on working with an object that is no longer selected.
    dropSelection();
    FEditObject = nullptr;
    FDraggedObject = nullptr;
    FLastClickedObj = nullptr;
    FContextObject = nullptr;
    update();
    if (OnSelectionChanged)
        OnSelectionChanged();
}

void TTableDesignerCanvas::SelectObjectsInRect(const QRect& selrect, bool exclusive)
{
    // Only whole parts of the design: its own children.
    selectInRect(selrect, exclusive, true);
    repaintViews();
}

// ---------------------------------------------------------------------------
// Snapping

void TTableDesignerCanvas::moveSnapped(TOV_Object* obj, const TPoint&, const TPoint& to) const
{
    // The starting point is not needed, since the target is absolute: repeated calls with the same
    // `to` leave the object where it is instead of adding up.
    obj->MoveAbsolute(to.x, to.y);
}

// ---------------------------------------------------------------------------
// Drawing tools

void TTableDesignerCanvas::startDrawing(const QPoint& pt, bool snap)
{
    const TPoint p = toolPoint(pt, snap);
    TOV_SegmentObject* obj = nullptr;
    // Each tool makes its segment with no width or height at the tool point. It then becomes
    // FEditObject under opDrawing. A mode without a case returns before either is set, so the
    // canvas keeps its current operation.
    switch (FCurrentEditMode) {
    case remRect:
    case remRoundRect:
    case remOval: {
        const TSegmentDrawType kind = FCurrentEditMode == remRect ? sdtFillRect
            : FCurrentEditMode == remRoundRect                    ? sdtFillRoundRect
                                                                  : sdtFillEllipse;
        obj = TOV_SegmentObject::CreateShape(FObjTree.get(), kind, p.x, p.y, 0, 0, FCurrentLineColor, FCurrentFillColor,
                                             FCurrentLineWidth);
        break;
    }
    case remText: obj = TOV_SegmentObject::CreateLabel(FObjTree.get(), TXYWH{p.x, p.y, 0, 0}); break;
    default: return;
    }
    FEditObject = obj;
    FCurrentOp = opDrawing;
}

void TTableDesignerCanvas::placeImage(const QPoint& pt, bool snap)
{
    const TPoint p = toolPoint(pt, snap);
    QString path;
    // The picture is chosen before anything is created, so a cancelled choice leaves the design
    // unchanged and unmodified.
    if (!pickImagePath(path))
        return;
    TOV_SegmentObject* obj = TOV_SegmentObject::CreateCustomImage(FObjTree.get(), p.x, p.y, path);
    FObjTree->TreeChange();
    SelectObject(obj, true);
    treeEdited();
}

// ---------------------------------------------------------------------------
// Mouse

bool TTableDesignerCanvas::isSelectable(const TOV_Object* obj) const { return isSelectableKind(obj); }

bool TTableDesignerCanvas::dragStarts(QMouseEvent* event)
{
    // With Ctrl held the copy replaces the original as FDraggedObject, and the original is left
    // alone. When no copy can be made, FDraggedObject stays as it was and the original is dragged.
    if (FDraggedObject && (event->modifiers() & Qt::ControlModifier))
        if (TOV_Object* copy = FDraggedObject->CreateCopy(FObjTree.get(), false)) {
            FObjTree->TreeChange();
            FDraggedObject = copy;
            SelectObject(copy, true);
        }
    return false;
}

void TTableDesignerCanvas::released()
{
    setCursorNumber(0);
    // The mode stays the same; the call is made for its cursor lookup, which replaces the cursor
    // set just above.
    SetCurrentEditMode(FCurrentEditMode);
}

void TTableDesignerCanvas::contextMenuEvent(QContextMenuEvent* event)
{
    // Stored before the event travels on to the parent widget, so that ContextMenuObject() already
    // answers for this click when the menu is put together.
    FContextObject = getObjectAt(event->pos());
    event->ignore(); // the designer view opens the menu
}

// ---------------------------------------------------------------------------
// Keyboard

// ---------------------------------------------------------------------------
// Drops from the segment library

bool TTableDesignerCanvas::CanTake(const QMimeData* data) const
{
    // The cast gives null for foreign data and for other kinds of drag, and both are refused.
    // Callers that get true may use the drag object and its group without testing them again.
    auto* drag = dynamic_cast<TGroupDragObject*>(DragObjectOf(data));
    return FObjTree && drag && drag->Group() &&
        (drag->SourceType() == dsSegmentLibrary || drag->SourceType() == dsTableEditor);
}

bool TTableDesignerCanvas::DragOverAt(const QMimeData* data, const QPoint& pt)
{
    if (!CanTake(data))
        return false;
    return dragObjectOver(dynamic_cast<TGroupDragObject*>(DragObjectOf(data)), pt);
}

bool TTableDesignerCanvas::dragObjectOver(TGroupDragObject* drag, const QPoint& pt)
{
    // An object that already belongs to this design is moved by the pointer's way since the last
    // call. Any other object is first copied into the design, and enterDraggedCopy ties that copy
    // to the drag.
    TOV_Object* obj = drag->Group();
    if (obj->EParent() == FObjTree) {
        const QPoint d = pt - FLastDragPos;
        const int dx = ScreenToView(d.x()), dy = ScreenToView(d.y());
        if (dx != 0 || dy != 0) {
            obj->MoveRelative(dx, dy);
            // Advances by the pixels the move in whole units accounts for, not to the pointer
            // itself. At zoom 200 a step of 5 pixels taken as 2 units advances it by 4; the pixel
            // left over counts in the next call, so slow drags do not lag behind.
            FLastDragPos += ViewToScreen(QPoint(dx, dy));
            update();
        }
        return true;
    }
    // From the library: a copy enters the design at the pointer. The
    // library keeps its object.
    TOV_Object* copy = obj->EObjType() == ovGraphics ? obj->CreateTableEditorCopy(FObjTree.get())
                                                     : obj->CreateCopy(FObjTree.get(), false);
    if (!copy)
        return false;
    if (copy->IsTable()) {
        QList<TOV_Object*> tables;
        FObjTree->GetTables(tables);
        // The list is fetched after the copy was made in the design, so its last index is the size
        // less one: three tables listed give index 2.
        copy->SetTableIdx(static_cast<int>(tables.size()) - 1);
    }
    copy->SetUserObject(false);
    enterDraggedCopy(drag, copy, pt);
    return true;
}

bool TTableDesignerCanvas::DropAt(const QMimeData* data, const QPoint& pt)
{
    auto* drag = dynamic_cast<TGroupDragObject*>(DragObjectOf(data));
    // Runs the drag step once more at the drop point, so the object stands there even if no move
    // event came before. Its success also proves `drag` is not null for the lines below.
    if (!DragOverAt(data, pt))
        return false;
    TOV_Object* obj = settleDrop(drag);
    // A whole table from the library stays a table until it is turned into
    // segments: the user is told once (unless switched off).
    if (obj->IsTable() && drag->SourceType() < dsTableEditor &&
        systemFlag(FState, QStringLiteral("TE_SHOW_TABLE_DROPPED_MESSAGE"), true)) {
        // Answer 11 stores "0", which systemFlag reads as false, so later drops skip the message.
        if (ShowInfoOnce(QStringLiteral("TE_TABLE_DROPPED")) == 11)
            FState.SystemData()->SetField(QStringLiteral("TE_SHOW_TABLE_DROPPED_MESSAGE"), QStringLiteral("0"));
    }
    return true;
}

void TTableDesignerCanvas::dragEnterEvent(QDragEnterEvent* event)
{
    if (!CanTake(event->mimeData())) {
        event->ignore();
        return;
    }
    // Must be set before the first DragOverAt. Otherwise an object of this design would jump by
    // the distance from where an earlier drag ended.
    FLastDragPos = event->position().toPoint();
    DragOverAt(event->mimeData(), event->position().toPoint());
    event->acceptProposedAction();
}

void TTableDesignerCanvas::dragMoveEvent(QDragMoveEvent* event)
{
    event->setAccepted(DragOverAt(event->mimeData(), event->position().toPoint()));
}

void TTableDesignerCanvas::dropEvent(QDropEvent* event)
{
    answerDrop(event, DropAt(event->mimeData(), event->position().toPoint()));
}

// ---------------------------------------------------------------------------
// Clipboard, duplicating, grouping

bool TTableDesignerCanvas::CanPaste() { return clipboardHas(TableSegmentsMimeType); }

const char* TTableDesignerCanvas::clipboardFormat() const { return TableSegmentsMimeType; }

void TTableDesignerCanvas::paste(TOV_Group& read)
{
    // The pasted segments stand 30 units right of and below the copied
    // ones (further while a segment of the design stands just there), so
    // that they are seen and can be taken hold of.
    const auto coversOne = [this](const TOV_Object* pasted) {
        // Only an identical rectangle among the design's direct children counts; segments that
        // merely overlap do not.
        for (int i = 0; i < FObjTree->ChildCount(); ++i)
            if (FObjTree->ChildAt(i)->ERect() == pasted->ERect())
                return true;
        return false;
    };
    // Step 0 moves nothing. Every later step shifts all read segments by the same amount, which
    // keeps their arrangement: after steps 1 and 2 a segment from x 100 stands at 160.
    const auto moveOn = [&read](int step) {
        for (int i = 0; step > 0 && i < read.ChildCount(); ++i)
            read.ChildAt(i)->MoveRelative(kPasteOffset, kPasteOffset);
    };
    const auto covers = [&] {
        for (int i = 0; i < read.ChildCount(); ++i)
            if (coversOne(read.ChildAt(i)))
                return true;
        return false;
    };
    // The place is found while the segments are still in `read`. Once copied into the design they
    // would match their own rectangles.
    StepAsideWhileCovering(kMaxPasteSteps, moveOn, covers);
    FObjTree->AddCopiesOf(&read);
    // The copies bring seats of their own, so the numbering of the design is run again from 0.
    int counter = 0;
    FObjTree->RenumSeats(counter);
}

TOV_Object* TTableDesignerCanvas::Group(const QList<TOV_Object*>& selobjs)
{
    FContextObject = nullptr;
    TOV_ObjectGroup* group = groupObjects(selobjs, false);
    if (group)
        SelectObject(group, true);
    // Runs even when no group was made, so the window's commands are brought up to date either
    // way.
    repaintViews();
    return group;
}

bool TTableDesignerCanvas::UngroupSelection() { return ungroupSelected(false); }
