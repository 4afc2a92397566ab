#pragma once
// The room canvas: one room of the open event drawn to scale, on which the
// user edits the room and seats guests. TZoomCanvas holds what the room
// canvas shares with the table designer's canvas (zoom, conversions between
// window pixels and room units, the cached grid, fitting to the content);
// TRoomCanvas adds the room: painting, hit testing, mouse editing,
// selection, snapping, the keyboard, drag and drop and zooming.
//
// The canvas never owns the room. The window hosting it (TCanvasHost) gives
// the view mode and the scroll box around it.

#include "foundation/objectref.h"
#include "foundation/ovtypes.h"
#include "rooms/roomobject.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QDropEvent;
class QMimeData;
class TDragObjectEx;
class TOV_Group;
class TOV_Guest;
class TOV_Seat;
class TPrintAreaItem;
class TRoomCanvas;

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

enum TOperationType : std::uint8_t {
    opNone,
    opStartDrag,
    opDragging,
    opRotating,
    opSizing,
    opDrawing,
    opSelecting,
    opLineSizing,
    opZooming,
    opZoomObject,
    opHelpLineDrag,
    opLabelDrag,
    opPrintArea,
    opPrintAreaModify,
};

enum TMagnetMode : std::uint8_t { mmGridMagnetic, mmHelpLineMagnetic };
using TMagnetModes = TEnumSet<TMagnetMode, std::uint8_t>;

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
};

// A click on a seated guest in guest placement selects the guest in the guest
// list window; the main window installs what does it (toggle: Ctrl held,
// exclusive: Ctrl not held). Without one the click selects nothing.
using TGuestListSelector = std::function<void(TOV_Guest* guest, bool toggle, bool exclusive)>;
void SetGuestListSelector(TGuestListSelector selector);
// Sets or clears one view option; setting it clears the others of its
// group (guest names; seat colouring), as both canvases do.
void SetViewOptionIn(TViewOptions& options, TViewOption vopt, bool on);
// v * num / den, halves rounded to even (v itself when den is 0).
int ScaleRound(long long v, int num, int den);
// The time (ms) a hint of that text stays by default.
int HintDisplayTime(const QString& text);
// The colour the grid of a stored grid colour (ARGB) is drawn in: never so
// transparent that a user does not see it.
QColor VisibleGridColor(QRgb stored);

// ---------------------------------------------------------------------------

class TZoomCanvas : public QWidget {
public:
    explicit TZoomCanvas(QWidget* parent = nullptr);

    void SetHost(TCanvasHost* host) { FHost = host; }
    TCanvasHost* Host() const { return FHost; }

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

    bool ShowGrid() const { return FShowGrid; }
    void SetShowGrid(bool v);
    int GridMod() const { return FGridMod; }
    void SetGridMod(int v);
    QRgb GridColor() const { return FGridColor; }
    void SetGridColor(QRgb v);
    // Grid pictures built so far (the cache's test hook).
    int GridImageBuilds() const { return FGridBuilds; }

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

private:
    virtual void zoomChanged() {}
    const QImage& gridImage(int spacing);

    QImage FGridImage;
    QSize FCachedGridImageSize;
    int FCachedGridImageZoomFactor = -1;
    int FCachedGridMod = -1;
    QRgb FCachedGridColor = 0;
    int FGridBuilds = 0;
};

// ---------------------------------------------------------------------------
// TEditCanvas holds what the room canvas and the table designer's canvas
// edit alike (editcanvas.cpp): the object tree shown, the selection in the
// order it was made, the mouse operation under way, hit testing, turning
// and sizing with the handles, moving and stepping through the selection
// with the keys, copies, duplicates and groups, and the cursors.

class TEditCanvas : public TZoomCanvas {
public:
    explicit TEditCanvas(QWidget* parent = nullptr);

    // Adapts the canvas to its tree; repaints; snaps a point or an object
    // to the grid and the guide lines (Shift held: not at all).
    virtual void FitSize() = 0;
    virtual bool SnapIntPoint(TPoint& p) const = 0;
    virtual bool SnapObject(TOV_Object* obj) const;

    TRoomEditMode CurrentEditMode() const { return FCurrentEditMode; }
    TOperationType CurrentOp() const { return FCurrentOp; }
    TViewOptions viewoptions() const { return FViewOptions; }
    TMagnetModes MagnetModes() const { return FMagnetModes; }
    void SetMagnetModes(TMagnetModes m) { FMagnetModes = m; }
    int HorzHelpLinePos() const { return FHorzHelpLinePos; }
    int VertHelpLinePos() const { return FVertHelpLinePos; }
    // The guide line being pulled out of a ruler (room units).
    void SetHorzHelpLinePos(int v);
    void SetVertHelpLinePos(int v);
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

    void SelectObject(TOV_Object* obj, bool exclusive);
    void DeselectObject(TOV_Object* obj);
    // The selected objects still there, in the order they were selected.
    QList<TOV_Object*> Selection() const { return FSelection.Objects(); }
    // Tab and Shift+Tab: the next or previous sibling of the last selected
    // object (round the end), added to the selection or in its place.
    void SelectNextObject(bool add);
    void SelectPreviousObject(bool add);
    void MoveSelection(int dx, int dy);
    // Unmarks the selection and forgets the objects the canvas works on.
    virtual void ClearSelection() = 0;
    // Deletes the selected objects through the tree's root.
    virtual void RemoveSelection() = 0;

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
    virtual void repaintViews() = 0;
    // Whether the arrows, Tab and Delete edit the selection now.
    virtual bool keysEdit() const { return true; }
    // Lets go of every object the canvas points at and ends the current
    // operation.
    virtual void forgetObjects() = 0;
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
    // The guide line at a room point (within 2 units), htNone when none;
    // `roompt` the point on it.
    THitTestRegion hitHelpLine(const QPointF& p, QPointF& roompt) const;
    // A press on a guide line starts moving it; a line moved out over the
    // top or left edge goes when it is let go.
    bool startHelpLineDrag(THitTestRegion region, const QPointF& hitpt);
    void dragHelpLine(const QPoint& pt);
    void endHelpLineDrag();
    // The release of a zoom gesture at `pt`: the band (a click: one step at
    // the point) or the pressed object fills the visible area; the window
    // shows the new zoom and the target comes into view.
    void finishZoomGesture(const QPoint& pt);
    // Ctrl switches the zoom band between zooming in and out.
    void setZoomDirection(bool zoomIn);

    void setCursorNumber(int n);
    // The part of a selected object under a window point (the last one hit
    // wins); `item` the object, `objpt` the point in its own units.
    THitTestRegion hitTestSelected(const QPoint& pt, TOV_Object*& item, QPointF& objpt);
    // A press on a rotation or size handle of `item` starts turning or
    // sizing it; false when `region` is neither, or it cannot turn (or,
    // with onlyResizable, cannot be resized).
    bool startRotatingOrSizing(TOV_Object* item, THitTestRegion region, const QPoint& pt, bool onlyResizable);
    // The moves of a running turn or resize.
    void rotateToPoint(const QPoint& pt);
    void sizeToPoint(const QPoint& pt, Qt::KeyboardModifiers mods);
    // The objects' copies, each 30 units down and right, become the
    // selection.
    void duplicateObjects(const QList<TOV_Object*>& objs);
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

    // Every object of the tree the canvas holds is held in a handle, which
    // the tree's owner clears when it announces that the object goes.
    TRef<TOV_Group> FObjTree;
    TViewOptions FViewOptions;
    TRoomEditMode FCurrentEditMode = remSelect;
    TOperationType FCurrentOp = opNone;
    TMagnetModes FMagnetModes{mmGridMagnetic, mmHelpLineMagnetic};
    TRefList<TOV_Object> FSelection;
    TRef<TOV_Object> FEditObject;
    TRef<TOV_Object> FDraggedObject;
    TRef<TOV_Object> FLastClickedObj;
    QPoint FDragStartPos;
    QPoint FLastDragPos;
    QPointF FRotationCenter;
    double FStartAngle = 0;
    double FAngleOffset = 0;
    TPoint FSizingStartPt;
    THitTestRegion FSizingHandle = htNone;
    QPoint FSelectionStartPt;
    QRect FSelectionRect;
    bool FZoomIn = true;
    int FHorzHelpLinePos = 0;
    int FVertHelpLinePos = 0;
    int FHelpLineIndex = -1;
    QList<int> FZoomSteps;
    QRgb FCurrentLineColor = 0xFF000000;
    QRgb FCurrentFillColor = 0xFFFFFFFF;

private:
    QMetaObject::Connection FTreeNotice;
};

// ---------------------------------------------------------------------------

class TRoomCanvas : public TEditCanvas {
public:
    explicit TRoomCanvas(QWidget* parent = nullptr);
    ~TRoomCanvas() override;

    // The topmost room object under the point (client coordinates) at the
    // canvas's zoom, or nullptr.
    TOV_Object* ObjectAtPoint(const TPoint& pt);
    // Fits the room root to its content and the canvas to the room.
    void FitSize();
    void ScrollIntoView(TOV_Object* obj);
    // Clears Blinking of the previous blink object and sets it on obj (or
    // repaints when obj is nullptr).
    void SetBlinkObject(TOV_Object* obj);
    void Invalidate() { update(); }
    // Shows another object tree (nullptr detaches the canvas).
    void SetObjTree(TOV_Group* tree);
    void ClearSelection();
    // The object the context menu was opened on; a change of the room's
    // object tree clears it.
    TRef<TOV_Object> FContextObject;
    // Forgets the room and every object of it without touching them (the
    // room is gone).
    void DropObjTree();

    TOV_Group* ObjTree() const { return FObjTree; }
    TViewmode ViewMode() const;
    // How long the last hint stays (ms; -1: the default time).
    int LastHintTime() const { return FLastHintTime; }
    void SetViewOptions(TViewOptions v) { FViewOptions = v; }
    // Sets or clears one option; setting it clears the others of its
    // group (guest names; seat colouring).
    void SetViewOption(TViewOption vopt, bool on);
    void SetCurrentEditMode(TRoomEditMode m);
    TOV_Object* ContextMenuObject() const { return FContextObject; }
    TOV_Object* HighlightObj() const { return FHighlightObj; }
    TOV_Object* GetBlinkObject() const { return FBlinkObj; }
    QRect SelectionBand() const { return FSelectionRect; }

    // ---- Drawing tools ----------------------------------------------------------
    // The line width that new shapes and lines take.
    double CurrentLineWidth() const { return FCurrentLineWidth; }
    void SetCurrentLineWidth(double w) { FCurrentLineWidth = w; }

    // ---- Print areas --------------------------------------------------------------
    // The print area whose icon square was under the last right click
    // (nullptr when none, or when it is gone).
    TPrintAreaItem* ContextPrintArea() const;
    void DeleteContextPrintArea();
    // A rubber band in window pixels (any direction) asks for a name
    // (NAME_PRINTAREA) and becomes a print area of the room; false when
    // cancelled.
    bool AddPrintAreaRect(const QRect& selrect, bool exclusive);

    // ---- Hit testing ------------------------------------------------------------
    // The region under a window point among the selected objects, the guide
    // lines and the print areas; `item` the object hit (room objects only).
    THitTestRegion HitTestSelection(const QPoint& pt, TOV_Object*& item, QPointF& roompt);

    // ---- Selection ----------------------------------------------------------------
    // selrect in window pixels (width and height may be negative).
    void SelectObjectsInRect(const QRect& selrect, bool exclusive);
    QList<TOV_Object*> SelectedObjects();
    QList<TOV_Seat*> SelectedSeats();
    int SelectionCount() { return static_cast<int>(SelectedObjects().size()); }
    // Room units as left, top, width, height; empty without a selection.
    TXYWH SelectionRect() const;
    // Deletes the selected objects through the room (TOV_Group::RemoveObjects).
    void RemoveSelection() override;

    // ---- Snapping ---------------------------------------------------------------------
    bool SnapPoint(QPointF& p) const;
    bool SnapIntPoint(TPoint& p) const override;

    // ---- Zoom -------------------------------------------------------------------------
    // The zoom at which the whole room fits the visible area (at least 1,
    // at most 200); the current zoom without a room or content.
    int FitZoomFactor() const;
    void ZoomToFit();

    // ---- Clipboard and grouping --------------------------------------------------
    bool CanCopy() { return !SelectedObjects().isEmpty(); }
    // The selected objects as an "ov-objects" document, as text and in the
    // program's own clipboard format.
    void CopySelectionToClipboard();
    void DuplicateSelection();
    static bool CanPaste();
    // Objects of the program's clipboard format into the room, where the
    // document puts them; false when there were none or they did not read.
    bool PasteFromClipboard();
    // The objects in a new object group, which is returned (nullptr for an
    // empty list); the room frees the objects themselves
    // (TOV_Group::GroupObjects).
    TOV_Object* Group(const QList<TOV_Object*>& selobjs);
    // The selected object group's members return to its parent and the
    // room frees the group; false when the selection is no single group.
    bool UngroupSelection();

    // ---- Guide lines ----------------------------------------------------------------
    void SetHorzHelpLine(int value);
    void SetVertHelpLine(int value);

    // ---- Drags ------------------------------------------------------------------------
    // How drags leave the canvas. The default runs a Qt drag; tests replace
    // it to see the drag object without a nested event loop.
    using TDragStarter = std::function<void(TRoomCanvas*, std::unique_ptr<TDragObjectEx>)>;
    void SetDragStarter(TDragStarter starter) { FDragStarter = std::move(starter); }

    // The drop rules (also reached from built drop events): whether the
    // room can take a drag carrying `data` at all (in its view mode, at any
    // point: the drag's enter is accepted then), whether it is accepted at
    // a window point, and the drop itself.
    bool CanTake(const QMimeData* data) const;
    bool DragOverAt(const QMimeData* data, const QPoint& pt);
    bool DropAt(const QMimeData* data, const QPoint& pt);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool keysEdit() const override { return ViewMode() == vmRoomDesigner; }
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    // Also the context object, the highlighted and blinking objects and
    // the print areas.
    void forgetObjects() override;
    void objectGoes(TOV_Object* removed) override;
    void zoomChanged() override;
    void paintRoom(QPainter& p, const QRect& exposed);
    void paintOverlays(QPainter& p);
    void modified() override;
    void repaintViews() override;
    void startDrag(std::unique_ptr<TDragObjectEx> obj);
    void setHighlight(TOV_Object* obj);
    // The hint of an object; role groups add to *extraHintTime (ms).
    QString hintText(TOV_Object* obj, int* extraHintTime = nullptr);
    static const QImage& printAreaIcon();
    void proposeDragCursor(QDropEvent* event, bool accepted);
    // Says in the status line why a drag is refused here (empty: nothing).
    void showStatus(const QString& text);
    // Drops of room objects; a table that stood in another room moves here
    // with its seated guests.
    bool dragRoomObjectOver(class TGroupDragObject* drag, const QPoint& pt);
    bool dropGuests(class TGuestDragObject* drag, const QPoint& pt);
    // The drawing tools' press: a new line or shape, a text or a picture.
    void startDrawing(const QPoint& pt, bool snap);
    void placeText(const QPoint& pt, bool snap);
    void placeImage(const QPoint& pt, bool snap);
    // A text or picture placed by a tool joins the room, selected.
    void addPlacedObject(TOV_Object* obj);
    void finishDrawing();
    // The print area part under a window point (htNone when none).
    THitTestRegion hitPrintArea(const QPointF& p, TPrintAreaItem*& area) const;
    bool startPrintAreaModify(const QPoint& pt);
    bool liveArea(const TPrintAreaItem* area) const;

    int FLastHintTime = -1;
    QString FStatusText;
    TRef<TOV_Object> FHighlightObj;
    TRef<TOV_Object> FBlinkObj;
    TRef<TOV_Guest> FDraggedGuest;
    TDragStarter FDragStarter;
    double FCurrentLineWidth = 1;
    TPrintAreaItem* FContextPrintArea = nullptr;
    TPrintAreaItem* FDraggedArea = nullptr;
    std::uint8_t FAreaHandle = 0;
};

// The program's clipboard format of room objects.
inline constexpr char RoomObjectsMimeType[] = "application/x-orvanel-object";
