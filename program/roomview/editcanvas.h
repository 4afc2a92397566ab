#pragma once
// What the room canvas and the table designer's canvas share. TZoomCanvas:
// zoom, conversions between window pixels and room units, the grid and its
// cached picture, the guide line pulled out of a ruler, fitting to the
// content; the card canvas builds on it too, in millimetres (Scale). The
// gestures without a model are in editgestures.h. TEditGestures: the mouse
// state machine of every edit canvas, the card canvas's too; each canvas
// adds its tools and its own kinds of press through virtual hooks.
// TEditCanvas: editing a tree of room objects with the mouse and the keys.
//
// A canvas never owns the tree it shows. The window hosting it (TCanvasHost)
// gives the view mode and the scroll box around it.

#include "foundation/objectref.h"
#include "foundation/ovtypes.h"
#include "rooms/roomobject.h"
#include "roomview/editgestures.h"
#include "roomview/editselection.h"

#include <QImage>
#include <QList>
#include <QMouseEvent>
#include <QWidget>

#include <functional>
#include <memory>

class TGroupDragObject;
class TOV_Group;
class TOV_ObjectGroup;
class TOVMainForm;

enum TRoomEditMode : std::uint8_t {
    remSelect,
    remLine,
    remRect,
    remRoundRect,
    remOval,
    remText,
    remLabel,
    remImage,
    remZoomObj,
    remZoomRect,
    remPrintArea,
};

enum TMagnetMode : std::uint8_t { mmGridMagnetic, mmHelpLineMagnetic };

// The commands that move the selected object in its siblings' drawing order:
// to the front or the back, or one step (forward: drawn later). Room and
// card objects both have the four moves.
enum class TOrderMove : std::uint8_t { ToFront, OneToFront, ToBack, OneToBack };
struct TOrderStep {
    const char* name;
    TOrderMove move;
    bool forward;

    template <class T>
    void Apply(T& obj) const
    {
        switch (move) {
        case TOrderMove::ToFront: obj.BringToFront(); break;
        case TOrderMove::OneToFront: obj.BringOneFront(); break;
        case TOrderMove::ToBack: obj.SendToBack(); break;
        case TOrderMove::OneToBack: obj.SendOneBack(); break;
        }
    }
};
inline constexpr TOrderStep OrderSteps[] = {{"TO_FRONT", TOrderMove::ToFront, true},
                                            {"ONE_TO_FRONT", TOrderMove::OneToFront, true},
                                            {"TO_BACK", TOrderMove::ToBack, false},
                                            {"ONE_TO_BACK", TOrderMove::OneToBack, false}};
using TMagnetModes = TEnumSet<TMagnetMode, std::uint8_t>;

// Room objects move in whole room units; a block stands over the top or left
// edge only when a label does, and then it is not pushed back.
template <>
struct TEditObjectTraits<TOV_Object> {
    using Coord = int;
    static constexpr TEdgeStop EdgeStop = TEdgeStop::Hold;
    static int Left(const TOV_Object& o) { return o.ELeft(); }
    static int Top(const TOV_Object& o) { return o.ETop(); }
    static void Move(TOV_Object& o, int dx, int dy) { o.MoveRelative(dx, dy); }
    static bool HitTest(TOV_Object& o, const QPointF& p, QPointF& at, THitTestRegion& region)
    {
        TPointF hit, offs;
        if (!o.HitTest({static_cast<float>(p.x()), static_cast<float>(p.y())}, hit, offs, region))
            return false;
        at = QPointF(hit.X, hit.Y);
        return true;
    }
};

// What a canvas needs of the window around it.
class TCanvasHost {
public:
    virtual ~TCanvasHost() = default;
    virtual TViewmode HostViewMode() const = 0;
    // The visible part of the canvas: the scroll box's client size and its
    // scroll positions.
    virtual QSize ViewportSize() const = 0;
    virtual QPoint ScrollPosition() const = 0;
    virtual void SetScrollPosition(const QPoint& pos) = 0;
    // The room's content changed: the window marks the event modified.
    virtual void ContentModified() = 0;
    // Before a paint: the host makes sure the canvas shows a live room.
    virtual void BeforePaint() {}
    // The main window's services the window was handed (the picture
    // chooser, the print guard, grouping tables); nullptr: none.
    virtual TOVMainForm* HostMainWindow() const = 0;
};

// Sets or clears one view option; setting it clears the others of its
// group (guest names; seat colouring), as both canvases do.
void SetViewOptionIn(TViewOptions& options, TViewOption vopt, bool on);
// v * num / den, halves rounded to even (v itself when den is 0).
int ScaleRound(long long v, int num, int den);
// The colour the grid of a stored grid colour (ARGB) is drawn in: never so
// transparent that a user does not see it.
QColor VisibleGridColor(QRgb stored);

// ---------------------------------------------------------------------------

class TZoomCanvas : public QWidget {
public:
    explicit TZoomCanvas(QWidget* parent = nullptr);

    void SetHost(TCanvasHost* host) { FHost = host; }
    TCanvasHost* Host() const { return FHost; }
    // The main window's services of the host; nullptr without either.
    TOVMainForm* MainWindow() const { return FHost ? FHost->HostMainWindow() : nullptr; }

    int zoomfactor() const { return FZoomFactor; }
    // Stores the value, then always refits and repaints.
    void SetZoomFactor(int z);

    // Window pixels to room units and back (rounded); unchanged while the
    // zoom is not positive.
    int ScreenToView(int v) const;
    QPoint ScreenToView(const QPoint& p) const;
    QRect ScreenToView(const QRect& r) const;
    int ViewToScreen(int v) const;
    QPoint ViewToScreen(const QPoint& p) const;
    QRect ViewToScreen(const QRect& r) const;
    // The room point under a window point (truncated); (0, 0) while the
    // zoom is not positive.
    TPoint GetPoint(const QPoint& pt) const;
    QPointF RoomPointF(const QPointF& pt) const;
    // The canvas's units per pixel; here one pixel is one room unit at
    // 100 %.
    virtual TZoomScale Scale() const { return {FZoomFactor, {1, 1}}; }

    bool ShowGrid() const { return FShowGrid; }
    void SetShowGrid(bool v);
    int GridMod() const { return FGridMod; }
    void SetGridMod(int v);
    QRgb GridColor() const { return FGridColor; }
    void SetGridColor(QRgb v);
    // Grid pictures built so far (the cache's test hook).
    int GridImageBuilds() const { return FGrid.Builds(); }

    // The guide line being pulled out of a ruler (the canvas's units).
    double HorzHelpLinePos() const { return FHorzHelpLinePos; }
    double VertHelpLinePos() const { return FVertHelpLinePos; }
    void SetHorzHelpLinePos(double v);
    void SetVertHelpLinePos(double v);
    // Where a guide line pulled out of a ruler stands for a window point
    // (the canvas's units; whole room units here).
    virtual double RulerLinePos(Qt::Orientation o, const QPoint& pt) const;
    // A guide line pulled out of a ruler, kept where it was let go
    // (ignored below 0).
    virtual void AddHelpLine(Qt::Orientation o, double pos) = 0;

    // The canvas grows to the content plus 10 pixels, never smaller than
    // the visible area; keeps the scroll positions.
    void FitContent(int contentWidth, int contentHeight);

protected:
    QSize viewportSize() const;
    QPoint scrollPosition() const;
    // Draws the cached grid for the visible area.
    void paintGrid(QPainter& p);

    TCanvasHost* FHost = nullptr;
    int FZoomFactor = 0;
    bool FShowGrid = false;
    int FGridMod = 6;
    QRgb FGridColor = 0x040000FF;
    TGridPicture FGrid;
    double FHorzHelpLinePos = 0;
    double FVertHelpLinePos = 0;

private:
    virtual void zoomChanged() {}
};

// ---------------------------------------------------------------------------
// TEditGestures: the mouse state machine every edit canvas runs over its
// objects T (room objects, card objects), the pointer at Points of its own
// (window pixels on the room canvases, millimetres on the card). A press on
// a handle of a selected object or on a guide line takes hold of it; a
// press on an object selects it (Ctrl: deselects it) and readies its drag,
// which starts once the pointer passes the canvas's threshold; a press on
// empty space pulls a band that selects what it covers; the release ends
// the operation. Each canvas feeds its tools and its own operations in
// through the hooks.

template <class T, class Point>
class TEditGestures : public TZoomCanvas {
public:
    using TZoomCanvas::TZoomCanvas;

    TOperationType CurrentOp() const { return FCurrentOp; }
    virtual void SelectObject(T* obj, bool exclusive) = 0;
    virtual void DeselectObject(T* obj) = 0;
    // Unmarks the selection and forgets it.
    virtual void ClearSelection() = 0;

protected:
    using TBand = decltype(BandRect(Point(), Point()));

    void mousePressEvent(QMouseEvent* event) override
    {
        if (!pressReaches())
            return;
        const Point pt = pointOf(*event);
        if (pressOwn(event, pt) || event->button() != Qt::LeftButton)
            return;
        const bool exclusive = !(event->modifiers() & Qt::ShiftModifier);
        if (FCurrentOp == opDragging)
            FCurrentOp = opNone;
        if (pressMode(event, pt))
            return;
        FLastClickedObj = pressedObject(pt, exclusive);
        if (pressTool(pt, exclusive))
            return;
        if (selectTool() && pressSelectTool(pt, exclusive, event->modifiers() & Qt::ControlModifier))
            return;
        if (FCurrentOp == opNone && isSelectable(FLastClickedObj.get()))
            startObjectDrag(FLastClickedObj.get(), pt);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!showsTree())
            return;
        const Point pt = pointOf(*event);
        if (FCurrentOp == opStartDrag) {
            if (!DragThresholdPassed(FDragStartPos, pt, dragThreshold()))
                return;
            FLastClickedObj = nullptr;
            FCurrentOp = opDragging;
            if (dragStarts(event))
                return;
        }
        if (FCurrentOp == opDragging && FDraggedObject) {
            dragTo(event, pt);
            return;
        }
        if (!(event->buttons() & Qt::LeftButton)) {
            hover(pt);
            return;
        }
        switch (FCurrentOp) {
        case opSizing: sizeTo(pt, event->modifiers()); return;
        case opHelpLineDrag: dragHelpLine(pt); return;
        case opSelecting:
        case opRectangle:
        case opPrintArea:
            FSelectionRect = bandTo(pt);
            update();
            return;
        default: moveOther(event, pt); return;
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!showsTree()) {
            releasedWithoutTree();
            return;
        }
        const Point pt = pointOf(*event);
        if (!releaseOther(event, pt)) {
            switch (FCurrentOp) {
            case opHelpLineDrag: endHelpLineDrag(); break;
            case opSelecting:
                selectBand(pt, !(event->modifiers() & Qt::ShiftModifier));
                FCurrentOp = opNone;
                repaintViews();
                break;
            default: FCurrentOp = opNone; break;
            }
        }
        FDraggedObject = nullptr;
        FEditObject = nullptr;
        released();
    }

    // ---- Hooks --------------------------------------------------------------------
    // Whether a press reaches the objects (a tree is shown); the canvas
    // takes the focus here.
    virtual bool pressReaches() = 0;
    virtual bool showsTree() const = 0;
    // The pointer position of a mouse event.
    virtual Point pointOf(const QMouseEvent& event) const = 0;
    // A press the canvas takes before the shared ones (another button, a
    // view mode of its own); true when it took it.
    virtual bool pressOwn(QMouseEvent*, const Point&) { return false; }
    // A left press in a mode of the canvas's own that picks no object (the
    // zoom tools); true when it took it.
    virtual bool pressMode(QMouseEvent*, const Point&) { return false; }
    // The object a press takes hold of (a selected one first when
    // preferSelected); nullptr for none.
    virtual T* pressedObject(const Point& pt, bool preferSelected) = 0;
    // The press of a drawing or placing tool: true when it took the press.
    virtual bool pressTool(const Point& pt, bool snap) = 0;
    // Whether the select tool is on.
    virtual bool selectTool() const = 0;
    // Whether the select tool picks and drags objects of that kind.
    virtual bool isSelectable(const T* obj) const = 0;
    // The part under the pointer among the selected objects (`item` the
    // object hit) and what else the select tool takes hold of (guide lines).
    virtual THitTestRegion hitSelection(const Point& pt, T*& item, QPointF& hitpt) = 0;
    // A press on a handle of the selected `item`: true when it started an
    // operation (sizing, turning).
    virtual bool pressHandle(T* item, THitTestRegion region, const Point& pt) = 0;
    // A press on a guide line (at `hitpt`, the canvas's units) starts
    // moving it; false when `region` is no guide line.
    virtual bool startHelpLineDrag(THitTestRegion region, const QPointF& hitpt)
    {
        if (region != htHorzHelpLine && region != htVertHelpLine)
            return false;
        FHelpLineIndex = heldHelpLine(region, hitpt);
        if (FHelpLineIndex < 0)
            return false;
        FCurrentOp = opHelpLineDrag;
        return true;
    }
    // The guide lines of the tree or card shown (nullptr: none).
    virtual THelpLines* helpLines() const = 0;
    // The index of the guide line a press on `region` at `hitpt` takes
    // hold of; -1 for none.
    virtual int heldHelpLine(THitTestRegion region, const QPointF& hitpt) const = 0;
    // A press on a part that is no object (besides the guide lines).
    virtual bool pressPart(THitTestRegion, const Point&) { return false; }
    // How far the pointer moves before a pressed object is dragged.
    virtual double dragThreshold() const = 0;
    // The pressed object's drag starts: true when the canvas took the drag
    // over (nothing moves with this move).
    virtual bool dragStarts(QMouseEvent*) { return false; }
    // The dragged object (and the selection with it) follows the pointer.
    virtual void dragTo(QMouseEvent* event, const Point& pt) = 0;
    // The pointer moves with no button held.
    virtual void hover(const Point& pt) = 0;
    virtual void sizeTo(const Point& pt, Qt::KeyboardModifiers mods) = 0;
    virtual void dragHelpLine(const Point& pt) = 0;
    // A guide line let go; one moved out over the top or left edge goes.
    void endHelpLineDrag()
    {
        THelpLines* lines = helpLines();
        if (lines && lines->Items(FHelpLineIndex))
            helpLineLetGo(DropHelpLine(*lines, FHelpLineIndex));
        FHelpLineIndex = -1;
        FCurrentOp = opNone;
        update();
    }
    // The guide line held was let go; `removed`: it went.
    virtual void helpLineLetGo(bool removed) = 0;
    // Moves and releases of operations only this canvas runs; the release
    // returns true when it ended the operation.
    virtual void moveOther(QMouseEvent*, const Point&) {}
    virtual bool releaseOther(QMouseEvent*, const Point&) { return false; }
    // The band let go at `pt`: the objects it covers join the selection, or
    // become it.
    virtual void selectBand(const Point& pt, bool exclusive) = 0;
    virtual void releasedWithoutTree() {}
    // Every release with a tree shown ends here.
    virtual void released() {}
    // The tree changed or the selection did: every view of it repaints.
    virtual void repaintViews() = 0;

    // The selection's drag starts at `pt` on `obj`.
    void startObjectDrag(T* obj, const Point& pt)
    {
        FDraggedObject = obj;
        FCurrentOp = opStartDrag;
        FDragStartPos = FLastDragPos = pt;
    }
    // Starts a rubber band at `pt` for operation `op`.
    void startBand(const Point& pt, TOperationType op)
    {
        FSelectionStartPt = pt;
        FSelectionRect = BandRect(pt, pt);
        FCurrentOp = op;
    }
    // The rubber band from its start to `pt`.
    TBand bandTo(const Point& pt) const { return BandRect(FSelectionStartPt, pt); }
    // The part of a selected object under `p` (the canvas's units), else
    // the guide line within `reach` of it: `line` its index (-1: none),
    // `hitpt` the point the object answered (`p` for none or a line).
    THitTestRegion hitSelectionOrHelpLine(const QPointF& p, double reach, T*& item, QPointF& hitpt, int& line) const
    {
        line = -1;
        const THitTestRegion region = FSelection.HitTest(p, item, hitpt);
        if (item)
            return region;
        line = HelpLineAt(helpLines(), p, reach);
        return line < 0 ? htNone : HelpLineRegion(*helpLines()->Items(line));
    }
    // The guide line held follows `p` (the canvas's units); false when
    // none is held.
    bool moveHeldHelpLine(const QPointF& p)
    {
        THelpLines* lines = helpLines();
        THelpLineItem* line = lines ? lines->Items(FHelpLineIndex) : nullptr;
        if (line)
            MoveHelpLine(*line, p);
        return line != nullptr;
    }
    // The keys that edit the selection (EditKeyOf): Tab steps through the
    // objects, an arrow moves the selection, Delete removes it; false for
    // any other key.
    bool editKey(QKeyEvent* event)
    {
        const TEditKey key = EditKeyOf(*event);
        switch (key.kind) {
        case TEditKey::Next: keyStep(true, key.add); break;
        case TEditKey::Previous: keyStep(false, key.add); break;
        case TEditKey::Move: keyMove(key.steps); break;
        case TEditKey::Remove: keyRemove(); break;
        case TEditKey::None: return false;
        }
        event->accept();
        return true;
    }
    // The next (forward) or previous object, added to the selection or in
    // its place.
    virtual void keyStep(bool forward, bool add) = 0;
    // The selection moves by whole steps of the canvas's units.
    virtual void keyMove(const QPoint& steps) = 0;
    virtual void keyRemove() = 0;
    // The copies `copyOf` makes of `objs` (nullptr: none), each `offset`
    // right of and below its original, become the selection.
    template <class CopyOf>
    void selectCopies(const QList<T*>& objs, CopyOf copyOf, typename TEditObjectTraits<T>::Coord offset)
    {
        ClearSelection();
        for (T* o : objs)
            if (T* copy = copyOf(o)) {
                TEditObjectTraits<T>::Move(*copy, offset, offset);
                SelectObject(copy, false);
            }
    }

    TOperationType FCurrentOp = opNone;
    TEditSelection<T> FSelection;
    TRef<T> FEditObject;
    TRef<T> FDraggedObject;
    TRef<T> FLastClickedObj;
    Point FDragStartPos{};
    Point FLastDragPos{};
    Point FSelectionStartPt{};
    TBand FSelectionRect;
    THitTestRegion FSizingHandle = htNone;
    int FHelpLineIndex = -1;

private:
    // The select tool's press: true when it ended the press.
    bool pressSelectTool(const Point& pt, bool exclusive, bool ctrl)
    {
        T* item = nullptr;
        QPointF hitpt;
        const THitTestRegion region = hitSelection(pt, item, hitpt);
        if (item && pressHandle(item, region, pt))
            return true;
        if (!item && (startHelpLineDrag(region, hitpt) || pressPart(region, pt)))
            return true;
        if (item && region == htSelArea)
            startObjectDrag(item, pt);
        T* clicked = FLastClickedObj.get();
        if (isSelectable(clicked)) {
            if (ctrl)
                DeselectObject(clicked);
            else if (!FSelection.Contains(clicked) || !exclusive)
                SelectObject(clicked, exclusive);
        } else if (FCurrentOp == opNone) {
            if (exclusive)
                ClearSelection();
            startBand(pt, opSelecting);
            repaintViews();
            return true;
        }
        return false;
    }
};

// ---------------------------------------------------------------------------
// TEditCanvas holds what the room canvas and the table designer's canvas
// edit alike (editcanvas.cpp): the object tree shown, the selection in the
// order it was made, the mouse operation under way and its moves (selecting,
// rubber bands, dragging, drawing, turning and sizing with the handles,
// guide lines, zoom gestures), hit testing, moving and stepping through the
// selection with the keys, copies, duplicates and groups, and the cursors.

class TEditCanvas : public TEditGestures<TOV_Object, QPoint> {
public:
    explicit TEditCanvas(QWidget* parent = nullptr);

    // Adapts the canvas to its tree; repaints; snaps a point or an object
    // to the grid and the guide lines (Shift held: not at all).
    virtual void FitSize() = 0;
    // A point snaps to the grid (while it is shown) and to the guide lines
    // within 5 pixels; true when it moved.
    bool SnapPoint(QPointF& p) const;
    bool SnapIntPoint(TPoint& p) const;
    virtual bool SnapObject(TOV_Object* obj) const;

    TRoomEditMode CurrentEditMode() const { return FCurrentEditMode; }
    TViewOptions viewoptions() const { return FViewOptions; }
    TMagnetModes MagnetModes() const { return FMagnetModes; }
    void SetMagnetModes(TMagnetModes m) { FMagnetModes = m; }
    // In room units: a line lies on whole units.
    void AddHelpLine(Qt::Orientation o, double pos) override;
    // Forgets the object being drawn or edited without freeing it.
    void ClearEditObject() { FEditObject = nullptr; }

    // The colours (ARGB) that new shapes and lines take.
    QRgb CurrentLineColor() const { return FCurrentLineColor; }
    void SetCurrentLineColor(QRgb c) { FCurrentLineColor = c; }
    QRgb CurrentFillColor() const { return FCurrentFillColor; }
    void SetCurrentFillColor(QRgb c) { FCurrentFillColor = c; }

    // The topmost object under a window point, entering object groups.
    TOV_Object* getObjectAt(const QPoint& pt);
    // The pick of the select tool: groups whole, a selected object first
    // when preferSelected.
    TOV_Object* getSelectableObjectAt(const QPoint& pt, bool preferSelected);

    void SelectObject(TOV_Object* obj, bool exclusive) override;
    void DeselectObject(TOV_Object* obj) override;
    // The objects in a rubber band (window pixels, any direction) join the
    // selection, or become it.
    virtual void SelectObjectsInRect(const QRect& selrect, bool exclusive) = 0;
    // The selected objects still there, in the order they were selected.
    QList<TOV_Object*> Selection() const { return FSelection.Objects(); }
    // Tab and Shift+Tab: the next or previous sibling of the last selected
    // object (round the end), added to the selection or in its place.
    void SelectNextObject(bool add) { selectNeighbour(true, add); }
    void SelectPreviousObject(bool add) { selectNeighbour(false, add); }
    void MoveSelection(int dx, int dy);
    // Deletes the selected objects through the tree's root
    // (TOV_Group::RemoveObjects).
    void RemoveSelection();
    // Room units as left, top, width, height; empty without a selection.
    TXYWH SelectionRect() const;
    // The one selected object has a sibling drawn after it (forward) or
    // before it, so that it can move in the drawing order.
    bool CanReorderSelected(bool forward) const;
    // The selected objects' copies, each 30 units down and right, become
    // the selection.
    void DuplicateSelection();
    // The command objects go to the clipboard as a document, as text and in
    // the canvas's own format; the selection is cleared.
    void CopySelectionToClipboard();
    // The clipboard's objects of the canvas's format join the tree; false
    // when it holds none or they do not read.
    bool PasteFromClipboard();

    // ---- Zoom commands (window pixels at the new zoom) ------------------------------
    int ZoomToFitObject(TOV_Object* obj, QRect& rcnew) const;
    int ZoomRectangle(const QRect& rect, bool zoomIn, QRect& rcnew) const;
    int ZoomAtPoint(const QPoint& pt, bool zoomIn, QRect& rcnew) const;
    // A seat of a table or group zooms to what holds it.
    TOV_Object* GetZoomObject(TOV_Object* obj) const;
    void ScrollRectIntoView(const QRect& rect);
    // The ascending zoom steps of the window (zoom at point).
    void SetZoomSteps(QList<int> steps) { FZoomSteps = std::move(steps); }
    // Called with the zoom a zoom gesture chose (the window shows it).
    std::function<void(int)> OnZoomGesture;

protected:
    // The design or room changed; every view of the tree repaints.
    virtual void modified() = 0;
    // Whether the arrows, Tab and Delete edit the selection now.
    virtual bool keysEdit() const { return true; }
    // Every mark of the tree goes and the selection empties.
    void unmarkTree();
    // The selection empties; a tree still shown loses the marks.
    void dropSelection();
    // Lets go of every object the canvas points at and ends the current
    // operation (a canvas lets go of its own ones, then of these).
    virtual void forgetObjects();
    // Shows another tree (nullptr: none); the selection is cleared, and the
    // tree's removal notices reach objectGoes.
    void showTree(TOV_Group* tree);
    // Stops hearing the tree's notices.
    void stopFollowingTree();
    // The tree announced that `removed` goes (still whole; the handles into
    // it are released right after): an operation on it ends.
    virtual void objectGoes(TOV_Object* removed);
    // The objects in a rubber band (window pixels, any direction) join the
    // selection, or become it; only the root's children when
    // childrenOnly.
    void selectInRect(const QRect& selrect, bool exclusive, bool childrenOnly);
    // The root's guide lines across the canvas, with the painter's pen.
    void paintHelpLines(QPainter& p) const;
    THelpLines* helpLines() const override;
    // The first line across the press's direction at the point: the hit
    // point lies on the line the hit test found (within 2 units).
    int heldHelpLine(THitTestRegion region, const QPointF& hitpt) const override;
    // A press on a guide line starts moving it; a line moved out over the
    // top or left edge goes when it is let go.
    bool startHelpLineDrag(THitTestRegion region, const QPointF& hitpt) override;
    void dragHelpLine(const QPoint& pt) override;
    void helpLineLetGo(bool) override { modified(); }
    // The release of a zoom gesture at `pt`: the band (a click: one step at
    // the point) or the pressed object fills the visible area; the window
    // shows the new zoom and the target comes into view.
    void finishZoomGesture(const QPoint& pt);
    // Ctrl switches the zoom band between zooming in and out.
    void setZoomDirection(bool zoomIn);

    void setCursorNumber(int n);
    // A press on a rotation or size handle of `item` starts turning or
    // sizing it; false when `region` is neither, or it cannot turn (or,
    // with onlyResizable, cannot be resized).
    bool startRotatingOrSizing(TOV_Object* item, THitTestRegion region, const QPoint& pt, bool onlyResizable);
    // The moves of a running turn or resize.
    void rotateToPoint(const QPoint& pt);
    void sizeTo(const QPoint& pt, Qt::KeyboardModifiers mods) override;
    // The objects the clipboard and duplicate commands take, in order.
    virtual QList<TOV_Object*> commandObjects() const { return Selection(); }
    // The objects go into a new group of the tree (the tree frees the
    // objects themselves); nullptr when there was nothing to group.
    TOV_ObjectGroup* groupObjects(const QList<TOV_Object*>& selobjs, bool tablesAsOne);
    // The clipboard document's root element and the canvas's own format.
    virtual const char* clipboardRoot() const = 0;
    virtual const char* clipboardFormat() const = 0;
    // The objects read from the clipboard join the tree.
    virtual void paste(TOV_Group& read) = 0;
    // A drop the canvas took is accepted, any other ignored.
    static void answerDrop(QDropEvent* event, bool taken);
    // After a change of the tree: the change is announced, the canvas fits
    // the tree and every view repaints.
    void treeEdited();
    // The selected object group's members return to its parent and the
    // group goes; false when the selection is no single group (or a table
    // while tables stay whole).
    bool ungroupSelected(bool tablesToo);
    // The objects as an XML document with the root element `rootElement`,
    // put on the clipboard as text and in the format `mimeType`.
    static void copyToClipboard(const QList<TOV_Object*>& objs, const char* rootElement, const char* mimeType);
    static bool clipboardHas(const char* mimeType);
    // The clipboard's objects of that format read into a loose tree
    // (nullptr when there are none or they do not read).
    static std::unique_ptr<TOV_Group> readClipboard(const char* mimeType);

    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void keyStep(bool forward, bool add) override { selectNeighbour(forward, add); }
    void keyMove(const QPoint& steps) override { MoveSelection(steps.x(), steps.y()); }
    void keyRemove() override { RemoveSelection(); }

    // ---- The mouse (the hooks of TEditGestures) ---------------------------------------
    bool pressReaches() override;
    bool showsTree() const override { return FObjTree != nullptr; }
    QPoint pointOf(const QMouseEvent& event) const override { return event.position().toPoint(); }
    // The zoom tools take hold of the object under the press (a seat: the
    // table or group that holds it) or pull a band.
    bool pressMode(QMouseEvent* event, const QPoint& pt) override;
    TOV_Object* pressedObject(const QPoint& pt, bool preferSelected) override;
    bool selectTool() const override { return FCurrentEditMode == remSelect; }
    double dragThreshold() const override;
    // The dragged object moves in whole room units, snapped unless Shift is
    // held.
    void dragTo(QMouseEvent* event, const QPoint& pt) override;
    // Drawing, turning and the zoom band; what else moves is the canvas's
    // own (moveOwn).
    void moveOther(QMouseEvent* event, const QPoint& pt) override;
    // The zoom gestures, the canvas's own releases (releaseOwn), drawing,
    // turning, sizing and dragging end here.
    bool releaseOther(QMouseEvent* event, const QPoint& pt) override;
    void selectBand(const QPoint& pt, bool exclusive) override;
    void releasedWithoutTree() override { FCurrentOp = opNone; }
    // The object a press on `obj` takes hold of (a seat: its table).
    virtual TOV_Object* pressTarget(TOV_Object* obj) const { return obj; }
    // The press of a drawing or placing tool (the line, shape, text and
    // picture tools); false when the current mode is none.
    bool pressTool(const QPoint& pt, bool snap) override;
    // The tools' presses: a new line or shape drawn from `pt`, a text or a
    // picture placed there.
    virtual void startDrawing(const QPoint& pt, bool snap) = 0;
    virtual void placeText(const QPoint& pt, bool snap) { startDrawing(pt, snap); }
    virtual void placeImage(const QPoint& pt, bool snap) = 0;
    // The room point a tool's press stands for (snapped when `snap`).
    TPoint toolPoint(const QPoint& pt, bool snap) const;
    // The picture file the user picks for the picture tool; false when
    // cancelled.
    bool pickImagePath(QString& path) const;
    // A dragged object's copy enters the tree at `pt` (snapped), selected;
    // the drag carries the copy on from there.
    void enterDraggedCopy(TGroupDragObject* drag, TOV_Object* copy, const QPoint& pt);
    // The dragged object snaps; the pointer position `pt` moved by as much
    // (window pixels), from where the drag goes on.
    QPoint snappedDragPos(TOV_Object* obj, const QPoint& pt) const;
    // The dropped object of the drag settles (snapped, selected); nullptr
    // when the drag carries none.
    TOV_Object* settleDrop(TGroupDragObject* drag);
    // A snapped object moves from `from` to `to` (its top-left corner).
    virtual void moveSnapped(TOV_Object* obj, const TPoint& from, const TPoint& to) const;
    // The part under a window point among the selected objects and the
    // guide lines.
    THitTestRegion hitSelection(const QPoint& pt, TOV_Object*& item, QPointF& hitpt) override;
    // A press on a rotation or size handle (turning, sizing).
    bool pressHandle(TOV_Object* item, THitTestRegion region, const QPoint& pt) override;
    // The dragged object is about to move to `pt`: true when the canvas
    // took it out of the window instead.
    virtual bool dragLeaves(const QPoint&) { return false; }
    // Whether the dragged object takes the rest of the selection along.
    virtual bool dragMovesSelection() const { return true; }
    // The cursor over the part of a selected object under the pointer.
    void hover(const QPoint& pt) override;
    // Whether the handles' cursors turn with the object.
    virtual bool turnsCursor(const TOV_Object*) const { return true; }
    // The object being drawn reaches the room point `p`.
    virtual void drawTo(const TPoint& p);
    // Moves and releases of operations only this canvas runs; the release
    // returns true when it ended the operation.
    virtual void moveOwn(QMouseEvent*, const QPoint&) {}
    virtual bool releaseOwn(QMouseEvent*, const QPoint&) { return false; }
    // A turn or resize of `obj` was let go (applied already).
    virtual void sizingDone(TOV_Object*) {}
    // The object being drawn is let go: it joins the tree, selected, unless
    // it has no size (a click without a drag draws nothing).
    void finishDrawing();

    // Every object of the tree the canvas holds is held in a handle, which
    // the tree's owner clears when it announces that the object goes.
    TRef<TOV_Group> FObjTree;
    TViewOptions FViewOptions;
    TRoomEditMode FCurrentEditMode = remSelect;
    TMagnetModes FMagnetModes{mmGridMagnetic, mmHelpLineMagnetic};
    QPointF FRotationCenter;
    double FStartAngle = 0;
    double FAngleOffset = 0;
    TPoint FSizingStartPt;
    bool FZoomIn = true;
    QList<int> FZoomSteps;
    QRgb FCurrentLineColor = 0xFF000000;
    QRgb FCurrentFillColor = 0xFFFFFFFF;

private:
    void selectNeighbour(bool forward, bool add);

    QMetaObject::Connection FTreeNotice;
};
