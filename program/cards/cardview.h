#pragma once
// The card canvas control: shows one card (a card canvas and the guide lines
// of the layout being designed) at a zoom, with a grid, the guide lines and
// the rubber band of a running mouse operation, and lets the user select,
// move, size and place objects with the mouse and the keyboard. It edits the
// tree it is given in place and owns neither the tree nor the guide lines.
//
// Millimetres on the card relate to the control's pixels through its
// logical resolution and the zoom:
//   pixel = mm / 25.4 * dpi * zoom / 100.

#include "cards/cardobjects.h"
#include "cards/cardtext.h"
#include "roomview/editcanvas.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

class QAction;
class QMenu;
class THelpLines;
class THelpLineItem;
class TFormCardTextInput;

enum class TCardEditMode : std::uint8_t { remSelect, remText, remTextRect, remImage };

// Card objects move in millimetres, never off the card's top and left edges:
// a block that stands over one comes back onto the card with any step.
template <>
struct TEditObjectTraits<TOV_CardObject> {
    using Coord = float;
    static constexpr TEdgeStop EdgeStop = TEdgeStop::PullIn;
    static float Left(const TOV_CardObject& o) { return o.ERect().X; }
    static float Top(const TOV_CardObject& o) { return o.ERect().Y; }
    static void Move(TOV_CardObject& o, float dx, float dy) { o.MoveRelative(dx, dy); }
    static bool HitTest(const TOV_CardObject& o, const QPointF& p, QPointF& at, THitTestRegion& region)
    {
        return o.HitTest(p, at, region);
    }
};

// The zoom, the grid's settings and picture cache, the guide line pulled
// from a ruler and the mouse's state machine come from the edit canvases'
// bases; the units are millimetres.
using TCardEditGestures = TEditGestures<TOV_CardObject, QPointF>;
class TOV_CardViewControl : public TCardEditGestures {
    Q_OBJECT
public:
    explicit TOV_CardViewControl(QWidget* parent = nullptr);
    ~TOV_CardViewControl() override;

    // ---- What the designer wires in ------------------------------------------------
    // Called on every change the user makes (the designer's modified flag).
    std::function<void()> OnModified;
    // The Delete key (the designer's REMOVECARDOBJECT).
    std::function<void()> OnDeleteKey;
    // The card text dialog, made on first use by whoever owns it.
    std::function<TFormCardTextInput*()> TextDialog;
    // The picture chooser: the chosen file, or empty when cancelled; the
    // argument is the folder it starts in.
    std::function<QString(const QString& startFolder)> ChoosePicture;
    // The start folder of the picture chooser (CARDIMG_IMPORTDIR; empty:
    // the clipart folder).
    std::function<QString()> PictureFolder;

    // ---- The card shown -----------------------------------------------------------------
    TOV_CardCanvas* ObjTree() const { return FObjTree.get(); }
    void SetObjTree(TOV_CardCanvas* tree);
    THelpLines* HelpLines() const { return FHelpLines; }
    void SetHelpLines(THelpLines* lines) { FHelpLines = lines; }

    // ---- Zoom, grid, guide lines ------------------------------------------------------
    // Setting the zoom (SetZoomFactor) fits the control to the card.
    int ZoomFactor() const { return zoomfactor(); }
    int GridUnit() const { return FGridUnit; }
    void SetGridUnit(int unit);
    void SetHorzHelpLine(float position);
    void SetVertHelpLine(float position);
    // A guide line pulled out of a ruler: at the point's millimetres.
    double RulerLinePos(Qt::Orientation o, const QPoint& pt) const override;
    void AddHelpLine(Qt::Orientation o, double pos) override;

    // ---- Tools and text attributes ----------------------------------------------------
    TCardEditMode CurrentEditMode() const { return FCurrentEditMode; }
    void SetCurrentEditMode(TCardEditMode mode);
    void SetCurrentOp(TOperationType op) { FCurrentOp = op; }
    QString CurrentFontName = QStringLiteral("Arial");
    int CurrentFontSize = 18;
    TCardFontStyles CurrentFontStyles;
    std::uint32_t CurrentFontColor = 0xFF000000u;
    TAlignment CurrentAlignment = taLeftJustify;

    // ---- Coordinates ------------------------------------------------------------------
    // The point in card millimetres of a pixel of the control.
    QPointF GetPoint(const QPointF& pixel) const;
    // The pixel of a point in card millimetres.
    QPointF ToPixel(const QPointF& mm) const;
    // Millimetres per pixel from the resolution of the last paint.
    TZoomScale Scale() const override;
    // Sizes the control to the zoomed card, at least to its parent.
    void FitSize();
    void SetModified();

    // ---- Selection ----------------------------------------------------------------------
    void SelectObject(TOV_CardObject* obj, bool exclusive) override;
    void DeselectObject(TOV_CardObject* obj) override;
    void ClearSelection() override;
    void SelectObjectsInRect(const TRectF& rect, bool exclusive);
    // Rebuilt on every call: the selected texts, fields, pictures and groups
    // (valid until the next call or a change of the card).
    const TOV_CardObjectList& SelectedObjects();
    int SelectionCount() { return SelectedObjects().size(); }
    // The bounds of the selection in whole millimetres; zero when empty.
    TRectF SelectionRect() const;
    // The selected objects in the order they were selected.
    TOV_CardObjectList Selection() const { return FSelection.Objects(); }
    void ClearEditObject() { FEditObject = nullptr; }
    TOV_CardObject* LastClickedObject() const { return FLastClickedObj.get(); }

    // ---- Editing -------------------------------------------------------------------------
    // Groups the listed objects (copies of them in a new group of the card,
    // which frees the listed ones); nullptr for none.
    TOV_CardObjectGroup* Group(const TOV_CardObjectList& objects);
    bool CanDuplicate() { return SelectionCount() > 0; }
    bool CanCopy() { return SelectionCount() > 0; }
    // Copies of the selection 5 mm right of and below it, selected.
    void DuplicateSelection();
    void CopySelectionToClipboard();
    // True when the clipboard holds card objects.
    static bool ClipboardHasCardObjects();
    void PasteFromClipboard();
    // The card alone on one sheet, scaled to the page less 30 mm: no
    // shadow, no handles. False when the print dialog was cancelled.
    bool Print();
    // Draws the card for printing into a painter whose page is `pageMm`
    // millimetres (the painter's scale is set here).
    void DrawForPrint(QPainter& g, const QSizeF& pageMm, double dotsPerMm) const;

    // ---- Mouse and keys (13.109), public for the designer's tests ---------------------
    // The guide line hit is answered by its index in HelpLines (-1: none).
    THitTestRegion HitTestSelection(const QPointF& point, TOV_CardObject*& obj, int& line, QPointF& hitpoint) const;
    TOV_CardObject* ObjectAtPoint(const QPointF& point, bool preferSelected) const;
    TRectF ComputeSizingRect(const QPointF& position, bool keepProportions) const;
    void MoveSelection(float dx, float dy);
    void SelectNext(bool previous, bool add);

protected:
    void paintEvent(QPaintEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* e) override;

    // ---- The mouse (the hooks of TEditGestures) ------------------------------------
    bool pressReaches() override;
    bool showsTree() const override { return FObjTree != nullptr; }
    QPointF pointOf(const QMouseEvent& e) const override { return GetPoint(e.position()); }
    TOV_CardObject* pressedObject(const QPointF& pt, bool preferSelected) override;
    // The text tool places a text, the text rectangle tool pulls the frame
    // of one, the picture tool places a picture.
    bool pressTool(const QPointF& pt, bool snap) override;
    bool selectTool() const override { return FCurrentEditMode == TCardEditMode::remSelect; }
    bool isSelectable(const TOV_CardObject* obj) const override;
    THitTestRegion hitSelection(const QPointF& pt, TOV_CardObject*& item, QPointF& hitpt) override;
    // A size handle of the pressed object sizes it alone.
    bool pressHandle(TOV_CardObject* item, THitTestRegion region, const QPointF& pt) override;
    THelpLines* helpLines() const override { return FHelpLines; }
    // The first guide line within reach of the press.
    int heldHelpLine(THitTestRegion region, const QPointF& hitpt) const override;
    // A pressed object is dragged as soon as the pointer moves at all; the
    // selection moves from the next move on.
    double dragThreshold() const override { return 0; }
    bool dragStarts(QMouseEvent*) override { return true; }
    void dragTo(QMouseEvent* e, const QPointF& pt) override;
    void hover(const QPointF& pt) override;
    void sizeTo(const QPointF& pt, Qt::KeyboardModifiers mods) override;
    void dragHelpLine(const QPointF& pt) override;
    void helpLineLetGo(bool removed) override;
    // The frame of a text rectangle let go: the text goes into it.
    bool releaseOther(QMouseEvent* e, const QPointF& pt) override;
    void selectBand(const QPointF& pt, bool exclusive) override;
    void repaintViews() override { update(); }
    // Steps of a millimetre, ten with Shift; Delete is the designer's.
    void keyStep(bool forward, bool add) override { SelectNext(!forward, add); }
    void keyMove(const QPoint& steps) override { MoveSelection(float(steps.x()), float(steps.y())); }
    void keyRemove() override;

private:
    void zoomChanged() override;
    void updateResolution();
    const QImage& gridImage();
    void addNewObject(TOV_CardObject* obj);
    // A new object lies on the card: no larger than the card (a picture
    // keeping its proportions), moved in from the edges it passes.
    void fitIntoCard(TOV_CardObject* obj, bool keepProportions) const;
    // The objects pasted as the card's children from `first` on lie wholly
    // on the card, beside the objects there.
    void placePasted(int first);
    void setCursorForHit(THitTestRegion hit);
    TFormCardTextInput* newTextDialog();
    // The band from its anchor to `pt` in millimetres, its size rounded to
    // whole millimetres.
    static TRectF roundedBand(const QPointF& anchor, const QPointF& pt);

    // What the control holds of the card between events: handles that the
    // card clears when the objects go.
    TRef<TOV_CardCanvas> FObjTree;
    THelpLines* FHelpLines = nullptr;
    QPointF FSizingStartPt;
    TRectF FSizingRect;
    TOV_CardObjectList FSelectedObjects; // rebuilt on every read
    TCardEditMode FCurrentEditMode = TCardEditMode::remSelect;
    QPointF FDPI;
    int FGridUnit = 3; // ovUnitCentimeter
};
