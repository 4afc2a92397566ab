#pragma once
// The room canvas: one room of the open event drawn to scale, on which the
// user edits the room and seats guests. It adds to the shared edit canvas
// (editcanvas.h) the room: painting, the room's hit testing and snapping,
// the drawing tools, guest placement, print areas, drag and drop.

#include "roomview/editcanvas.h"
#include "roomview/roomwindows.h"

#include <QPointer>
#include <QTimer>

class QAction;
class QDropEvent;
class QMimeData;
class TDragObjectEx;
class TOV_Group;
class TOV_Guest;
class TOV_Seat;
class TPrintAreaItem;
class TRoomCanvas;

// The time (ms) a hint of that text stays by default.
int HintDisplayTime(const QString& text);

// ---------------------------------------------------------------------------

class TRoomCanvas : public TEditCanvas {
public:
    // The canvas shows a room of the open event of `state`.
    explicit TRoomCanvas(TProgramState& state, QWidget* parent = nullptr);
    ~TRoomCanvas() override;

    TProgramState& State() const { return FState; }

    // The topmost room object under the point (client coordinates) at the
    // canvas's zoom, or nullptr.
    TOV_Object* ObjectAtPoint(const TPoint& pt);
    // Fits the room root to its content and the canvas to the room.
    void FitSize() override;
    void ScrollIntoView(TOV_Object* obj);
    // Clears Blinking of the previous blink object and sets it on obj (or
    // repaints when obj is nullptr).
    void SetBlinkObject(TOV_Object* obj);
    void Invalidate() { update(); }
    // The program's room windows: a click on a seated guest in guest
    // placement selects the guest in their guest list, a table taken from
    // another room clears the selection of that room's windows.
    void SetRoomWindows(TRoomWindows* windows) { FWindows = windows; }
    // Shows another object tree (nullptr detaches the canvas).
    void SetObjTree(TOV_Group* tree);
    void ClearSelection() override;
    // The object the context menu was opened on; a change of the room's
    // object tree clears it.
    TRef<TOV_Object> FContextObject;
    // Forgets the room and every object of it without touching them (the
    // room is gone).
    void DropObjTree();

    TOV_Group* ObjTree() const { return FObjTree.get(); }
    TViewmode ViewMode() const;
    // How long the last hint stays (ms; -1: the default time).
    int LastHintTime() const { return FLastHintTime; }
    void SetViewOptions(TViewOptions v) { FViewOptions = v; }
    // Sets or clears one option; setting it clears the others of its
    // group (guest names; seat colouring).
    void SetViewOption(TViewOption vopt, bool on);
    void SetCurrentEditMode(TRoomEditMode m);
    TOV_Object* ContextMenuObject() const { return FContextObject.get(); }
    TOV_Object* HighlightObj() const { return FHighlightObj.get(); }
    TOV_Object* GetBlinkObject() const { return FBlinkObj.get(); }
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
    void SelectObjectsInRect(const QRect& selrect, bool exclusive) override;
    QList<TOV_Object*> SelectedObjects() const;
    QList<TOV_Seat*> SelectedSeats();
    int SelectionCount() { return static_cast<int>(SelectedObjects().size()); }

    // ---- Snapping ---------------------------------------------------------------------

    // ---- Zoom -------------------------------------------------------------------------
    // The zoom at which the whole room fits the visible area (at least 1,
    // at most 200); the current zoom without a room or content.
    int FitZoomFactor() const;
    void ZoomToFit();

    // ---- Clipboard and grouping --------------------------------------------------
    bool CanCopy() { return !SelectedObjects().isEmpty(); }
    // The clipboard holds objects of the program's own format.
    static bool CanPaste();
    // The objects in a new object group, which is returned (nullptr for an
    // empty list); the room frees the objects themselves
    // (TOV_Group::GroupObjects).
    TOV_Object* Group(const QList<TOV_Object*>& selobjs);
    // The selected object group's members return to its parent and the
    // room frees the group; false when the selection is no single group.
    bool UngroupSelection();

    // ---- Guide lines ----------------------------------------------------------------
    void SetHorzHelpLine(int value) { AddHelpLine(Qt::Horizontal, value); }
    void SetVertHelpLine(int value) { AddHelpLine(Qt::Vertical, value); }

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
    // The right button, the print area tool and guest placement.
    bool pressOwn(QMouseEvent* event, const QPoint& pt) override;
    bool isSelectable(const TOV_Object* obj) const override;
    TOV_Object* pressTarget(TOV_Object* obj) const override;
    THitTestRegion hitSelection(const QPoint& pt, TOV_Object*& item, QPointF& hitpt) override;
    // Also the ends of a line.
    bool pressHandle(TOV_Object* item, THitTestRegion region, const QPoint& pt) override;
    // The print areas' edges and icons.
    bool pressPart(THitTestRegion region, const QPoint& pt) override;
    // A seated guest leaves as a drag of the guest; an object leaving the
    // window as a drag of the object. A room object moves on its own.
    bool dragStarts(QMouseEvent* event) override;
    bool dragLeaves(const QPoint& pt) override;
    bool dragMovesSelection() const override { return false; }
    void hover(const QPoint& pt) override;
    bool turnsCursor(const TOV_Object* item) const override;
    void moveOwn(QMouseEvent* event, const QPoint& pt) override;
    bool releaseOwn(QMouseEvent* event, const QPoint& pt) override;
    void sizingDone(TOV_Object* obj) override;
    bool keysEdit() const override { return ViewMode() == vmRoomDesigner; }
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    TProgramState& FState;
    QPointer<TRoomWindows> FWindows;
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
    // The object a guest may not be dropped on, marked as refusing.
    void setRefused(TOV_Object* obj);
    void paintRefusal(QPainter& p);
    // The hint of an object; role groups add to *extraHintTime (ms).
    QString hintText(TOV_Object* obj, int* extraHintTime = nullptr);
    static const QImage& printAreaIcon();
    void proposeDragCursor(QDropEvent* event, bool accepted);
    // Says in the status line why a drag is refused here (empty: nothing).
    void showStatus(const QString& text);
    // The drag left or ended: what the status line says why stays long
    // enough to be read.
    void fadeStatus();
    // Drops of room objects; a table that stood in another room moves here
    // with its seated guests.
    bool dragRoomObjectOver(class TGroupDragObject* drag, const QPoint& pt);
    bool dropGuests(class TGuestDragObject* drag, const QPoint& pt);
    // The drawing tools' press: a new line or shape, a text or a picture.
    void startDrawing(const QPoint& pt, bool snap) override;
    void placeText(const QPoint& pt, bool snap) override;
    void placeImage(const QPoint& pt, bool snap) override;
    QList<TOV_Object*> commandObjects() const override { return SelectedObjects(); }
    // The room's clipboard documents are "ov-objects".
    const char* clipboardRoot() const override { return "ov-objects"; }
    const char* clipboardFormat() const override;
    void paste(TOV_Group& read) override;
    // A text or picture placed by a tool joins the room, selected.
    void addPlacedObject(TOV_Object* obj);
    // The print area part under a window point (htNone when none).
    THitTestRegion hitPrintArea(const QPointF& p, TPrintAreaItem*& area) const;
    bool startPrintAreaModify(const QPoint& pt);
    bool liveArea(const TPrintAreaItem* area) const;

    int FLastHintTime = -1;
    QString FStatusText;
    QTimer FStatusFade;
    TRef<TOV_Object> FHighlightObj;
    TRef<TOV_Object> FRefusedObj;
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
