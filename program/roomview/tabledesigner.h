#pragma once
// The table designer: a window of its own in which the user composes a
// custom table from segments (table tops, chairs, name boxes, shapes,
// pictures) and stores it in the object library under "OWN_TABLES", from
// where it is placed into rooms like any library table.
//
// TTableDesignerView is the working area: it owns the design (a
// TOV_TEGroup root), shows it in the designer canvas with the tool bars,
// zoom box, shape controls and status line, and stores the design in the
// library. TFormTableEditor is the window around it with its menu bar and
// tool bar, the title that names the table and the question whether to
// save a changed design.
//
// The library object a design was loaded from is held by the window in a
// handle, which follows the library's removal notice (ObjectDeleted) to the
// object that replaced it. Objects of the
// design are held only by the canvas, whose pointers follow the design's
// removal notices.

#include "controls/commandtable.h"
#include "foundation/drawing.h"
#include "foundation/objectref.h"
#include "roomview/roomcanvas.h"
#include "roomview/roomwindow.h"

#include <QMainWindow>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QScrollArea;
class QSpinBox;
class QToolBar;
class TColorPickCombo;
class TOVMainForm;
class TOV_TEGroup;
class TTableDesignerCanvas;

class TTableDesignerView : public QWidget, public TEditHost {
public:
    // The designer follows the settings of `state`.
    TTableDesignerView(TProgramState& state, TOVMainForm* mainWindow, QWidget* parent = nullptr);
    ~TTableDesignerView() override;

    TTableDesignerCanvas* Canvas() const { return FOVView; }
    TOV_TEGroup* Design() const { return FRoot.get(); }

    // ---- TCanvasHost ---------------------------------------------------------
    TViewmode HostViewMode() const override { return vmTableDesigner; }
    void ContentModified() override { SetModified(true); }
    TOVMainForm* HostMainWindow() const override { return FMainWindow; }

    // ---- TRulerHost ----------------------------------------------------------
    double RulerSeatScale() const override { return SeatScaleFactor(FState); }

    // An empty design; nothing loaded, not modified.
    void NewTable();
    // A copy of the library table as loose segments; the table itself is
    // not changed. Not modified afterwards.
    void LoadTable(TOV_Object* table);
    // The design stored as a new library table (asking for its name), or
    // in place of `loaded` (no question). The stored table, nullptr when the
    // design holds whole tables or the name was not given; `written` tells
    // whether the user objects file took it too (a failure is shown).
    TOV_Object* StoreInLibrary(TOV_Object* loaded, bool* written = nullptr);

    bool Modified() const { return FModified; }
    void SetModified(bool m);
    std::function<void()> OnModifiedChanged;
    // The design or the selection changed: the window brings its commands
    // up to date once the events are handled.
    std::function<void()> OnStateChanged;

    QStringList StatusTexts();

    bool RulersVisible() const { return FRulersShown; }
    void SetRulersVisible(bool on);
    QWidget* Ruler(Qt::Orientation o) const { return o == Qt::Horizontal ? FHorzRuler : FVertRuler; }
    QWidget* UnitBox() const { return FUnitBox; }

    // The view's commands by name (letter case ignored), nullptr when none.
    QAction* FindAction(const QString& name) const;
    const QList<QAction*>& Actions() const { return FCommands.Actions(); }
    void UpdateActions();
    void UpdateFormUIL();
    QMenu* ContextMenu() const { return FContextMenu; }
    // The shape controls as the user sets them.
    void ApplyFillColor(QRgb color);
    void ApplyLineColor(QRgb color);
    void ApplyLineWidth(int width);
    void ApplyAngle(int angle);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The canvas fills at least the visible area.
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createActions();
    // The edit mode tools, zoom and view switches.
    void createViewActions();
    // Editing segments: removing, grouping, ordering, copying, properties,
    // seat label positions.
    void createEditActions();
    void editSelectedText();
    void buildControls();
    void fillBars();
    // The context menu from its menus.xml entry (built-in default when
    // none), stamped with the roles' change stamp.
    void fillContextMenu(class TOV_MenuList* menus, const char* id);
    void updateStatus();
    void updateShapeControls();
    void convertToSegments();
    class TOV_SegmentObject* selectedShape() const;
    // Shows `root` (the view owns it) and listens to its notices instead of
    // those of the design shown before, which the caller frees next.
    void showDesign(TOV_TEGroup* root);
    // The design's tree changed (its notice): the seat count is counted
    // again and the design is marked modified.
    void designTreeChanged();
    TEditCanvas* editCanvas() const override;
    TOV_Group* shownTree() const override;
    void showStatus() override { updateStatus(); }

    TProgramState& FState;
    TOVMainForm* FMainWindow;
    std::unique_ptr<TOV_TEGroup> FRoot;
    TTableDesignerCanvas* FOVView = nullptr;
    QToolBar* FTopBar = nullptr;
    QToolBar* FLeftBar = nullptr;
    QToolBar* FShapeBar = nullptr;
    TColorPickCombo* FFillColorBox = nullptr;
    TColorPickCombo* FLineColorBox = nullptr;
    QComboBox* FLineWidthCombo = nullptr;
    QSpinBox* FAngleEdit = nullptr;
    QLabel* FStatus[3] = {};
    QMenu* FContextMenu = nullptr;
    // After each command the view shows its state anew.
    TCommandTable FCommands{this, [this] {
                                UpdateActions();
                                updateStatus();
                            }};
    bool FModified = false;
    bool FRulersShown = false;
    qint64 FContextMenuStamp = 0;
};

class TFormTableEditor : public QMainWindow {
public:
    // The window's maker hands it the main window's services (nullptr: none)
    // and the maker of its segment library (empty: the designer has none).
    TFormTableEditor(TProgramState& state, TOVMainForm* mainWindow, QWidget* parent = nullptr,
                     const TSegmentLibraryMaker& segmentLibrary = {});
    ~TFormTableEditor() override;

    TTableDesignerView* View() const { return FView; }

    // The library frees `obj` (its notice): the designer names its
    // replacement (a user object saved over it), or nothing, and the next
    // save asks for a new name; the design stays.
    void ObjectDeleted(TOV_Object* obj, TOV_Object* replacement = nullptr);

    bool EModified() const;
    void SetEModified(bool m);
    TOV_Object* ELoadedTableObject() const { return FLoadedTableObject.get(); }
    void SetELoadedTableObject(TOV_Object* obj);
    QString ELoadedTableName() const;

    // Asks to save a changed design, then edits a copy of the library table.
    // False when the user kept the design (nothing loaded).
    bool LoadTable(TOV_Object* table);
    // The commands of the menus: NEW_TABLE, SAVE_TABLE, SAVE_TABLE_AS ...
    bool NewTable();
    bool SaveTable();
    bool SaveTableAs();
    // The window's action of that name, then the view's (letter case
    // ignored); nullptr when none.
    QAction* FindAction(const QString& name) const;
    void UpdateActions();
    void UpdateCaption();
    void UpdateFormUIL();
    // Places the segment library window in the dock site at the left.
    void DockSegmentLibrary(QWidget* library);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The question before the design is replaced: true when the caller
    // may go on (saved, or the user gave it up).
    bool savePrompt();
    // Holds the library object the design came from or went to (nullptr:
    // none) and follows its library's removal notice.
    void holdLibraryObject(TOV_Object* obj);
    // Runs UpdateActions once the pending events are handled.
    void scheduleUpdate();
    bool FUpdatePending = false;
    void buildMenus();

    TTableDesignerView* FView = nullptr;
    TRef<TOV_Object> FLoadedTableObject;
    // The notices of the library that holds FLoadedTableObject.
    QMetaObject::Connection FLibraryNotices;
    TCommandTable FCommands{this, [this] { UpdateActions(); }};
    QToolBar* FToolBar = nullptr;
    class QDockWidget* FLeftDock = nullptr;
};
