#pragma once
// The room window: a room of the open event in the room canvas, with the
// zoom box and steps, the room selector, the view mode, the rulers and the
// status line with the seat count and the selection's corners. The window
// follows the notices of the room it shows (repaint, fit, captions, colours,
// blink, scroll, tree changes) and the open event: when its room goes, a
// window that shows any room (the multi-room window) shows the event's
// first room or none, a window of one room closes.

#include "controls/commandtable.h"
#include "foundation/drawing.h"
#include "roomview/roomcanvas.h"
#include "roomview/roomwindows.h"

#include <QList>
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class TColorPickCombo;
class QLabel;
class QPainter;
class QScrollArea;
class QToolBar;
class IEventData;
class TEventDataset;

// Zoom values of the configuration ("Room Settings", "ZoomFactors"): the
// texts as written and their values in percent.
struct TZoomItem {
    QString text;
    int value = 100;
};
QList<TZoomItem> ParseZoomFactors(const QString& setting);
QList<TZoomItem> LoadZoomFactors();
// The items of zoom texts: each keeps its text, its value is the text
// trimmed and without a trailing "%" (100 when no number); empty ones go.
QList<TZoomItem> ZoomItems(const QStringList& texts);
// One zoom step down or up over the ascending list of values.
int PrevZoomFactor(const QList<int>& steps, int z);
int NextZoomFactor(const QList<int>& steps, int z);
// The zoom typed into the zoom box: its digits, limited to 10..200; the
// current zoom when it holds no digit.
int ZoomFromText(const QString& text, int current);

// Room units per tenth of a unit on the rulers, for every unit; s is the
// seat scale factor (room units per centimetre). Never zero.
double RulerStep(TOVUnit unit, double seatScale);
// Room units per centimetre from the SYS_SEATWIDTH setting of `state`
// ("60cm").
double SeatScaleFactor(TProgramState& state);
// The unit after `unit` when the unit box is clicked.
TOVUnit NextRulerUnit(TOVUnit unit);
// A name made fit to propose as a file name: no path separators, reserved
// or control characters, no leading dots; "room" when nothing is left.
QString SafeFileName(const QString& name);
// The position and size dialog of one object (only the position when
// `positionOnly`); invalid numbers keep the old values. True on OK.
bool EditObjectPlacement(TOV_Object* o, bool positionOnly);
// Copies of the objects stored as an objects file the user chooses (the
// name of a single object, else `fallbackName`, proposed) in the folder
// chosen last (a setting of `state`); the objects stay where they are. A
// write error is shown; true when the file was written.
bool SaveObjectsFile(TProgramState& state, const QList<TOV_Object*>& objs, const QString& fallbackName);

// What the rulers and the unit box in their corner ask of the window they
// stand in; a press on a ruler pulls out a guide line.
class TRulerHost {
public:
    virtual ~TRulerHost() = default;
    virtual QPoint RulerScrollPosition() const = 0;
    virtual int RulerZoomFactor() const = 0;
    virtual TOVUnit RulerUnit() const = 0;
    virtual void SetRulerUnit(TOVUnit unit) = 0;
    virtual void RulerPress(Qt::Orientation o) = 0;
    virtual void RulerMove(Qt::Orientation o, const QPoint& globalPos) = 0;
    virtual void RulerRelease(Qt::Orientation o, const QPoint& globalPos) = 0;
    // The unit a click on the unit box switches to (the room rulers' cycle).
    virtual TOVUnit NextUnit(TOVUnit unit) const { return NextRulerUnit(unit); }
    // Room units per centimetre of the room rulers (SeatScaleFactor); the
    // default is that of the default seat width.
    virtual double RulerSeatScale() const { return 1.0; }
    // The ticks and numbers of a ruler `length` pixels long (the room
    // rulers' steps in room units by default).
    virtual void PaintRuler(QPainter& p, Qt::Orientation o, int length) const;
    // The unit's name in the unit box.
    virtual void PaintUnitName(QPainter& p, const QRect& box) const;
};
// A ruler (37 pixels across) and the unit box (a click switches the unit).
QWidget* CreateRuler(TRulerHost* host, Qt::Orientation o, QWidget* parent);
QWidget* CreateUnitBox(TRulerHost* host, QWidget* parent);
// The status line's text of a pair of room lengths in the rulers' unit:
// "(x; y) [m]" and the like, room units for seats and unknown units; s is
// the seat scale factor (room units per centimetre).
QString UnitPairText(int a, int b, TOVUnit unit, double s);

// What the room window, the table designer and the card designer have alike
// around their canvas: the scroll box it stands in, the zoom box and its
// steps, the rulers in their unit, guide lines pulled out of the rulers onto
// the canvas, and (for a tree of room objects) the seat count of the tree
// shown.
class TEditHost : public TCanvasHost, public TRulerHost {
public:
    // ---- TCanvasHost -------------------------------------------------------
    QSize ViewportSize() const override;
    QPoint ScrollPosition() const override;
    void SetScrollPosition(const QPoint& pos) override;

    // ---- TRulerHost --------------------------------------------------------
    QPoint RulerScrollPosition() const override { return ScrollPosition(); }
    int RulerZoomFactor() const override { return ZoomFactor(); }
    TOVUnit RulerUnit() const override { return FRulerUnit; }
    void SetRulerUnit(TOVUnit unit) override;
    // Guide lines dragged out of a ruler (horizontal ruler: horizontal
    // lines): press, moves and release at global mouse positions.
    void RulerPress(Qt::Orientation o) override;
    void RulerMove(Qt::Orientation o, const QPoint& globalPos) override;
    void RulerRelease(Qt::Orientation o, const QPoint& globalPos) override { releaseRuler(o, &globalPos); }
    // The release where the last move left the line.
    void RulerRelease(Qt::Orientation o) { releaseRuler(o, nullptr); }

    int ZoomFactor() const;
    // Sets the zoom (limited to 10..200), repaints the rulers and shows the
    // zoom in the zoom box: its entry, else "%3d%".
    virtual void SetEZoomFactor(int z);
    // The seats of the tree shown, counted again after it changed (none
    // without a tree of room objects).
    int SeatCount();
    // Repaints the rulers and the unit box.
    void InvalidateRulers();

protected:
    // The canvas hosted: the edit canvas unless the host shows another kind.
    virtual TZoomCanvas* zoomCanvas() const { return editCanvas(); }
    // The canvas when it edits room objects (nullptr: another kind).
    virtual TEditCanvas* editCanvas() const { return nullptr; }
    // The tree of room objects the canvas shows (nullptr: none).
    virtual TOV_Group* shownTree() const { return nullptr; }
    // Whether the canvas shows something guide lines can be pulled onto.
    virtual bool hasContent() const { return shownTree() != nullptr; }
    // The status line shows the selection anew.
    virtual void showStatus() = 0;
    // A zoom typed into the zoom box is committed.
    virtual void zoomTyped(const QString& text) { SetEZoomFactor(ZoomFromText(text, ZoomFactor())); }
    // The zoom box (digits and "%" only) with the configured zoom steps
    // (their texts trimmed when `trimmed`): a typed zoom applies on Enter
    // and when the box is left (its own list taking the focus does not), a
    // listed one when it is picked. Zoom gestures on the canvas show their
    // zoom in it.
    void createZoomBox(QWidget* owner, bool trimmed, const QList<TZoomItem>& items = LoadZoomFactors());
    // One zoom step up (direction > 0) or down, within 10..200.
    void zoomStep(int direction);
    // The two rulers and the unit box in their corner.
    void createRulers(QWidget* parent);
    void showRulers(bool on);
    // A tool bar of that name (a vertical one for the left edge).
    static QToolBar* newToolBar(QWidget* parent, const QString& name, Qt::Orientation o = Qt::Horizontal);
    // The scroll box (after the rulers) that shows `canvas`, hosted by this
    // window; the rulers follow its scrolling.
    void createScrollBox(QWidget* owner, TZoomCanvas* canvas);

    QScrollArea* FScrollBox = nullptr;
    QComboBox* FZoomCombo = nullptr;
    QList<int> FZoomSteps;
    QWidget* FHorzRuler = nullptr;
    QWidget* FVertRuler = nullptr;
    QWidget* FUnitBox = nullptr;
    TOVUnit FRulerUnit = ovUnitMeter;
    // A vertical guide line is kept where the mouse is let go (outside the
    // canvas: none), not where it last moved.
    bool FVertLineAtRelease = false;
    bool FObjTreeChanged = true;
    int FSeatCount = 0;

private:
    // Where a guide line pulled out of a ruler stands for the mouse at
    // `globalPos` (-1 outside the visible canvas).
    double rulerLinePos(Qt::Orientation o, const QPoint& globalPos) const;
    // Tracking ends: the line is kept (at the release point `globalPos`
    // when given and the host asks for it).
    void releaseRuler(Qt::Orientation o, const QPoint* globalPos);

    bool FTrackingHorzHelpLine = false;
    bool FTrackingVertHelpLine = false;
};

// What the main window asks of the room windows on its pages when the
// language or the colour settings change.
class TTableView {
public:
    virtual ~TTableView() = default;
    virtual void UpdateFormUIL() = 0;
    // The mode's colours again from the settings (after the settings changed).
    virtual void UpdateFormColors() = 0;
};

class TRoomWindow : public QWidget, public TTableView, public TEditHost {
public:
    // The window is one of `windows` while it exists and shows the open
    // event of their program state.
    TRoomWindow(TViewmode mode, bool multiRoom, TRoomWindows& windows, QWidget* parent = nullptr);
    ~TRoomWindow() override;

    // The program's room windows this one is among (nullptr once they went).
    TRoomWindows* Windows() const { return FWindows.data(); }

    // The window builds its controls when it first shows, or when its
    // canvas, commands or zoom are first asked for: an event of many rooms
    // opens with a tab for each, and only the windows a user looks at are
    // built.
    bool Built() const { return FBuilt; }
    void EnsureBuilt();
    void setVisible(bool visible) override;

    TRoomCanvas* Canvas() const;
    // Something is being dragged over the canvas.
    bool Dragging() const;
    TOV_Group* Room() const { return FRoom.get(); }
    // The event of the room shown (nullptr: none, or a room of no event).
    IEventData* RoomEvent() const;

    // Shows `room` (nullptr: none): stops following the room shown before,
    // clears the canvas's selection and context object, follows the notices
    // of `room`, updates the caption and the room lists, fits the canvas.
    void SetRoom(TOV_Group* room);
    // The shown room's tree changed: record it, clear the canvas's context
    // object, mark the event modified.
    void TreeChanged();
    // Shows any room of the event (the room selector), or one room only.
    bool MultiRoomView() const { return FMultiRoomView; }
    // A window of one room whose room went: it is freed once the removal is
    // over.
    bool Closing() const { return FRoomLost && !FMultiRoomView; }

    // ---- TTableView --------------------------------------------------------
    void UpdateFormUIL() override;
    void UpdateFormColors() override;
    // The caption from the room's name (prefixed with "Room:" in a
    // multi-room window).
    void UpdateCaption();
    void SetCaption(const QString& caption);

    // ---- TCanvasHost -------------------------------------------------------
    TViewmode HostViewMode() const override { return FViewMode; }
    void ContentModified() override;
    // Those of the room windows it belongs to.
    TOVMainForm* HostMainWindow() const override;
    void BeforePaint() override { FollowEvent(); }

    // ---- TRulerHost --------------------------------------------------------
    double RulerSeatScale() const override { return SeatScaleFactor(FState); }

    TViewmode Viewmode() const { return FViewMode; }
    void SetViewmode(TViewmode mode);
    void SetZoomFactor(int z);
    void SetEZoomFactor(int z) override;
    // Commits a text typed into the zoom box.
    void CommitZoomText(const QString& text);
    void ZoomIn();
    void ZoomOut();
    void ZoomToFit();
    void SetRulersVisible(bool on);
    // The status line's panels 1 to 3 (seat count, top-left, bottom-right).
    QStringList StatusTexts();
    void UpdateStatus();
    void UpdateRoomList();
    // The window's commands by name (nullptr when unknown), run as the tool
    // bars and menus run them, and their enabled and checked states.
    QAction* Command(const QString& name) const;
    void UpdateActions();
    // Saves the selection as an objects file; false when cancelled or failed.
    bool SaveSelection();
    // The designer property bar's controls (angle, line colour, line width,
    // fill colour), as the user sets them.
    void ApplyAngle(int angle);
    void ApplyLineColor(QRgb color);
    void ApplyFillColor(QRgb color);
    void ApplyLineWidth(int width);
    class QSpinBox* AngleEdit() const { return FAngleEdit; }
    // TABLE_PROPERTIES: the name of the table under the context menu (or of
    // the table group holding it); false when cancelled or no table.
    bool RenameTable();
    // GRAPH_PROPERTIES: position and size of the one selected shape or picture.
    bool EditGraphProperties();
    // ADD_OBJECTLABEL: an info label for the context object (room, seat,
    // table), with its text asked; cancelled, the label goes again.
    bool AddObjectLabel();
    // The seat-role sub-menu of the context menus (filled when it opens).
    QMenu* SeatRoleMenu() const { return FSeatRoleMenu; }
    // Shows the event's first room when the shown one left the event or
    // went (a multi-room window).
    void FollowEvent();

    // Automatic scrolling while something is dragged over the canvas: one
    // timer tick.
    void ScrollTick();

protected:
    // The seat or guest list changed: the window follows the open event and
    // shows it anew.
    void listChanged();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void createCommands();
    // The zoom, tool, mode and view option commands.
    void createViewCommands();
    // The button stepping through the guest names shows the choice it
    // leaves.
    void showGuestNameChoice(QAction* a, const TViewOptions& o) const;
    // Editing the room: removing, copying, grouping, ordering, tables.
    void createEditCommands();
    void unseatContextGuest();
    void removeCommandTable();
    // The drawing tools, print areas, seat roles and object library commands.
    void createDrawingCommands();
    // The properties dialogs of tables, shapes, pictures, texts and labels.
    void createPropertyCommands();
    // The designer's property bar: angle, line colour, line width, fill colour.
    void createPropertyBar();
    void updatePropertyBar();
    // The one selected object (nullptr unless exactly one is selected).
    TOV_Object* singleSelected() const;
    // The one selected shape (a line too when `lines`) takes the change;
    // the room is modified and repainted.
    void changeShape(const std::function<void(class TOV_ShapeObject*)>& change, bool lines);
    // Fills the seat-role sub-menu for the context object (seat or table).
    void fillSeatRoleMenu();
    void setContextSeatRole(int role);
    void fillBars();
    // The table the table commands act on: from the context menu the
    // context object's table, else the one selected table.
    TOV_Object* commandTable() const;
    TEditCanvas* editCanvas() const override;
    TOV_Group* shownTree() const override { return FRoom.get(); }
    void showStatus() override { UpdateStatus(); }
    void zoomTyped(const QString& text) override { CommitZoomText(text); }
    void applyModeColours();
    TEventDataset* openEvent() const;
    // Follows the notices of FRoom (none when nullptr).
    void followRoomNotices();
    // FRoom is about to be freed: the window lets go of it, then (deferred)
    // shows the first room left or closes.
    void roomGoes();

    TProgramState& FState;
    QPointer<TRoomWindows> FWindows;
    bool FBuilt = false;
    TRoomCanvas* FOVView = nullptr;
    QComboBox* FRoomSelCombo = nullptr;
    QAction* FRoomSelAction = nullptr;
    QLabel* FStatus[4] = {};
    // After each command the window shows its state anew.
    TCommandTable FCommands{this, [this] {
                                UpdateActions();
                                UpdateStatus();
                            }};
    QToolBar* FToolBar = nullptr;
    QToolBar* FGuestBar = nullptr;
    QToolBar* FGuestLeftBar = nullptr;
    QToolBar* FDesignBar = nullptr;
    class QMenu* FGuestMenu = nullptr;
    class QMenu* FDesignMenu = nullptr;
    class QMenu* FSeatRoleMenu = nullptr;
    QToolBar* FPropBar = nullptr;
    class QSpinBox* FAngleEdit = nullptr;
    TColorPickCombo* FLineColorBox = nullptr;
    TColorPickCombo* FFillColorBox = nullptr;
    QComboBox* FLineWidthCombo = nullptr;
    // The room shown; its handle is cleared when the room goes.
    TRef<TOV_Group> FRoom;
    // The connections to the shown room's notices.
    QList<QMetaObject::Connection> FRoomNotices;
    // The room went: a multi-room window shows the event's first room next.
    bool FRoomLost = false;
    // The window was told to show no room (none to show).
    bool FShowsNothing = false;
    bool FMultiRoomView = false;
    // A context menu of the canvas is open (or its command runs).
    bool FContextMenuOpen = false;
    TViewmode FViewMode = vmGuestMode;
    bool FShowGrid = false;
    class TDragAutoScroll* FAutoScroll = nullptr;
};

// ---------------------------------------------------------------------------
// Room commands of the main window, on the open event's rooms.

// The window a room opens in: with SYS_MULTIROOMVIEW set, the first room
// window (a new shared one when there is none), else a new window of its
// own, made by the program's maker (showing `room` when given).
TRoomWindow* GetTableView(TRoomWindows& windows, TOV_Group* room = nullptr);
// Opens the room in the window GetTableView gives (AddView); that window.
TRoomWindow* OpenRoomView(TRoomWindows& windows, TOV_Group* room);

// A new room (named by DEFAULT_DESCRIPTIONS/NEW_ROOM) opened in the window
// GetTableView gives; nullptr without an event or when it could not be made.
TOV_Group* AddRoomCommand(TRoomWindows& windows);
// Asks CONFIRM_ROOM_DELETE (default No); the seat lists hear of the seats
// before the room goes. True when removed.
bool RemoveRoomCommand(TRoomWindows& windows, TOV_Group* room);
bool RenameRoomCommand(TRoomWindows& windows, TOV_Group* room);
// Writes the room file (a room of the open event of `state`) in the folder
// chosen last; the proposed name is the room's name made safe.
bool ExportRoomCommand(TProgramState& state, TOV_Group* room);
TOV_Group* ImportRoomCommand(TRoomWindows& windows);

// SYS_MULTIROOMVIEW (default "0") read as a Boolean.
bool EMultiRoomViews(TProgramState& state);
// ADDROOMVIEW: a new room window (shared or not by EMultiRoomViews) in view
// mode `mode`, showing the event's first room; the caller docks it.
TRoomWindow* AddRoomViewCommand(TRoomWindows& windows, TViewmode mode, QWidget* parent = nullptr);
// REMOVEROOMVIEW: the window lets go of its room and is freed; false
// (nothing done) without a window or unless more than one room window is
// open.
bool RemoveRoomViewCommand(TRoomWindows& windows, TRoomWindow* window);
// EDITROOM: the room's windows switch to designing it; the first of them
// (a room no window shows opens in the window GetTableView gives).
TRoomWindow* EditRoomCommand(TRoomWindows& windows, TOV_Group* room);

// The room filter: which guests the rooms show in full (the others greyed).
// The filters come from `filters` (not owned; nullptr: none).
class TOV_Filter;
class TOV_FilterSet;
void SetRoomFilterSet(TOV_FilterSet* filters);
TOV_Filter* CurrentRoomFilter();
// The filter "ROOMFILTER_NOFILTER" of the set (none when absent).
void ResetRoomFilter();
// ROOMVIEW_FILTER: the filter with that id (none when unknown) becomes the
// current one and is applied to the open event of `state`.
void SelectRoomFilter(TProgramState& state, const QString& filterId);
// The open event's guests are evaluated again and every room redraws.
void ApplyRoomFilter(TProgramState& state);
