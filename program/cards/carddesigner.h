#pragma once
// The card designer: the window in which the user designs place cards and
// badges. It shows one card layout at a time on the card canvas control,
// edits a private copy of it (written back only when the user saves), sets
// the copy's card format, and places and styles texts and pictures. Card
// layouts and formats are those of the program's card store; the user's
// cards file is written through it.
//
// The window is made once (by the main window's WINDOW_CARDDESIGNER, or by
// EDIT_CARDLAYOUT of a settings dialog) and then shown and hidden; closing
// it hides it.
//
// Around the card it has what the room windows have (the edit host): the
// scroll box, the zoom box, the rulers with the unit box in their corner and
// guide lines pulled out of them; here the units are centimetres or inches,
// the rulers are the program's millimetre rulers and the zoom entries are
// the card's own.

#include "cards/cardlayouts.h"
#include "cards/cardview.h"
#include "controls/commandtable.h"
#include "dynforms/dynframe.h"
#include "roomview/roomwindow.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLayout;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;
class TColorPickCombo;
class TFormCardTextInput;
class TNamedImageList;
class TOV_MenuList;
class TOVMainForm;
class TProgramState;

// What the card windows are handed.
struct TCardServices {
    TCardStore* store = nullptr;
    // The program's state: settings (CARDIMG_IMPORTDIR, OVO_DATADIR), the
    // colour scheme and what the format dialog's form reads; may be nullptr.
    TProgramState* state = nullptr;
    // The picture chooser and the main window's ZOOM action; may be nullptr.
    TOVMainForm* mainForm = nullptr;
    // Caption, hint, shortcut and picture of an action from the language
    // files; without one the caption alone is looked up.
    std::function<void(QAction*)> translateAction;
    // The same for a list of actions whose pictures go into the given image
    // list (the card text dialog keeps its own); the shortcut always comes
    // from the language files.
    std::function<void(TNamedImageList*, const QList<QAction*>&)> translateActionsImages;
    // The installed font families.
    std::function<QStringList()> fontFamilies;
    // The menu definitions the tool bars and the context menu are built
    // from; the built-in lists when absent.
    TOV_MenuList* menus = nullptr;
};

class TFormCardDesigner : public QWidget, public TEditHost {
    Q_OBJECT
public:
    explicit TFormCardDesigner(TCardServices services, QWidget* parent = nullptr);
    ~TFormCardDesigner() override;

    // ---- Layouts and formats (13.110) ----------------------------------------------
    // Switches to another layout, first asking about unsaved changes; false
    // when the user cancelled.
    bool SetCardLayout(TOV_CardLayout* layout);
    TOV_CardLayout* SelCardLayout() const { return FSelCardLayout.get(); }
    TOV_CardLayout* EditCardLayout() const { return FEditCardLayout.get(); }
    void UpdateLayoutCombo();
    void UpdateFormatCombo();
    // Applies the format chosen in the format box to the edited copy.
    void CardFormatComboSelect();
    // The paint routine of the format preview of the card format dialog.
    TdynamicFrame::TGetRenderProc CardPropRenderResolver(const QString& renderId);

    bool EModified() const { return FModified; }
    void SetEModified(bool on);
    // Sets the card's zoom and repaints the rulers (the zoom box stays).
    void SetZoomFactor(int zoom);
    TCardEditMode CurrentEditMode() const;

    // ---- The edit host --------------------------------------------------------------
    // The card is designed: the canvas asks for no other view mode.
    TViewmode HostViewMode() const override { return vmRoomDesigner; }
    // A guide line pulled out of a ruler modifies the design.
    void ContentModified() override { SetEModified(true); }
    TOVMainForm* HostMainWindow() const override { return FServices.mainForm; }
    // The grid follows the unit: tenths of centimetres or of inches, a
    // line every 10 or 5 of them.
    void SetRulerUnit(TOVUnit unit) override;
    // Centimetres and inches take turns.
    TOVUnit NextUnit(TOVUnit unit) const override;
    void PaintRuler(QPainter& p, Qt::Orientation o, int length) const override;
    void PaintUnitName(QPainter& p, const QRect& box) const override;

    void UpdateFormUIL();
    void UpdateFormColors();
    // Runs every action's update rule now (also done while the window is
    // idle).
    void UpdateActions();

    // ---- For tests and the main window -----------------------------------------------------
    TOV_CardViewControl* Canvas() const { return FOVView; }
    QAction* Action(const QString& name) const;
    QComboBox* LayoutBox() const { return CardLayoutCombo; }
    QComboBox* FormatBox() const { return CardFormatCombo; }
    // The layout or format of an entry of its box; nullptr for none, and
    // once the store let it go.
    TOV_CardLayout* LayoutAt(int index) const;
    TOV_CardFormat* FormatAt(int index) const;
    QComboBox* ZoomBox() const { return FZoomCombo; }
    QComboBox* FontNameBox() const { return FontNameCombo; }
    QComboBox* FontSizeBox() const { return FontSizeCombo; }
    TColorPickCombo* FontColorBox() const { return ColorPickCombo1; }
    QWidget* HorizontalRuler() const { return FHorzRuler; }
    QWidget* VerticalRuler() const { return FVertRuler; }
    QWidget* UnitBox() const { return FUnitBox; }
    QStatusBar* StatusBar() const { return StatusBar1; }
    QMenu* ContextMenu() const { return DesignMode_PopupMenu; }
    TFormCardTextInput* TextDialog();
    // Writes the selected objects as an objects file (a "card-objgroup").
    bool WriteSelectionFile(const QString& fileName);
    // Applies a typed or chosen zoom text ("150%", "33").
    void ApplyZoomText(const QString& text);
    // The zoom entries: ZoomFactors of "Card Settings" in ovconfig.ini, else
    // the built-in ten.
    static QStringList LoadCardZoomFactors();
    // Name proposals for a new layout: NEW_CARDLAYOUT, then
    // NEW_CARDLAYOUT_MASK with 1, 2, 3, ... until one is free.
    QString ProposeLayoutName() const;

signals:
    // A layout was saved into the store (the report settings refresh).
    void layoutSaved(TOV_CardLayout* layout);

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TZoomCanvas* zoomCanvas() const override;
    bool hasContent() const override { return FOVView->ObjTree() != nullptr; }
    void showStatus() override { statusBarUpdate(); }
    // A typed zoom applies; the box's text is selected for the next one.
    void zoomTyped(const QString& text) override;

    void createActions();
    // The commands by what they act on: tools and view, the selected
    // objects, the selected text, the layouts and formats.
    void createToolActions();
    void createObjectActions();
    void createTextActions();
    void createLayoutActions();
    void buildControls();
    // The two rows above the card: layout, format, zoom, font and colour.
    QWidget* buildLayoutRow();
    QWidget* buildFontRow();
    // The vertical tool bar, the rulers and the card's scroll box.
    QLayout* buildWorkArea();
    QStatusBar* buildStatusBar();
    // What the canvas asks of the window: its menu, changes, pictures.
    void hookCanvas();
    // The boxes of the rows act on the selected text or the next one.
    void connectBoxes();
    void buildToolbars();
    void attachEditCopy();
    void statusBarUpdate();
    void layoutComboSelect(int index);
    void formatAboutToBeRemoved(TOV_CardFormat* format, TOV_CardFormat* replacement);
    // The edited copy's card shows on the canvas; its changes mark the design.
    void attachCanvasNotices();
    // What the closing and switching prompt answers: true to go on.
    bool askApplyChanges();
    void showFontOfSelection();
    TOV_CardTextObject* SingleText();
    TOV_CardObject* SingleSelected();

    // Action handlers (13.108, 13.110).
    void REMOVECARDOBJECTExecute();
    void TEXT_PROPERTIESExecute();
    void SAVE_SELECTIONExecute();
    void GROUP_OBJECTSExecute();
    void UNGROUP_OBJECTSExecute();
    void ROTATE_180Execute();
    void FontStyleExecute(const QString& which);
    void AlignExecute(TAlignment alignment);
    void CARDLAYOUT_SAVEExecute();
    void CARDLAYOUT_NEWExecute();
    void CARDLAYOUT_DELETEExecute();
    void CARDFORMAT_EDITExecute();

    TCardServices FServices;
    bool FModified = false;
    TOV_CardViewControl* FOVView = nullptr;
    // The store's layout: the store clears the handle when the layout goes.
    TRef<TOV_CardLayout> FSelCardLayout;
    std::unique_ptr<TOV_CardLayout> FEditCardLayout;
    QString FCaptionID = QStringLiteral("CARD_DESIGNER");
    std::unique_ptr<TFormCardTextInput> FTextDialog;
    QAction* FNameValidate = nullptr;

    // The designer's commands; after each the window shows its state anew.
    TCommandTable FCommands{this, [this] { UpdateActions(); }};
    QComboBox* CardLayoutCombo = nullptr;
    QComboBox* CardFormatCombo = nullptr;
    // What the entries of the two boxes stand for, entry by entry.
    std::vector<TRef<TOV_CardLayout>> FLayoutEntries;
    std::vector<TRef<TOV_CardFormat>> FFormatEntries;
    QComboBox* FontNameCombo = nullptr;
    QComboBox* FontSizeCombo = nullptr;
    TColorPickCombo* ColorPickCombo1 = nullptr;
    QToolBar* DesignToolbar = nullptr;
    QToolBar* FormatToolbar = nullptr;
    QToolBar* CardDesignerToolbarTop = nullptr;
    QToolBar* CardDesignerToolbarTop2 = nullptr;
    QToolBar* CardDesignerToolbar = nullptr;
    QList<QLabel*> FLabels;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* FStatusPos = nullptr;
    QLabel* FStatusSize = nullptr;
    QMenu* DesignMode_PopupMenu = nullptr;
    QTimer* FUpdateTimer = nullptr;
    bool FUpdatingBoxes = false;
};
