#pragma once
// The table designer's canvas: one table design (a TOV_TEGroup root) drawn
// over the grid at the designer's zoom. The user selects, moves, turns and
// sizes segments, draws new shapes, name boxes and pictures with the tools,
// drops segments from the segment library, and copies, pastes and
// duplicates segments.
//
// The canvas never owns the design: the designer view does. Every pointer
// it keeps into the design is registered in one TRoomObjectRefs, which
// follows the design's removal notices, so nothing it holds outlives the
// object.

#include "roomview/roomcanvas.h"

#include <QList>

class TOV_TEGroup;
class TGroupDragObject;

// The designer's clipboard format of segments.
inline constexpr char TableSegmentsMimeType[] = "application/x-orvanel-tb-segments";

class TTableDesignerCanvas : public TZoomCanvas, public TOV_TableViewControl {
public:
    explicit TTableDesignerCanvas(QWidget* parent = nullptr);
    ~TTableDesignerCanvas() override;

    // ---- TOV_TableViewControl ------------------------------------------------
    void FitSize() override;
    void Invalidate() override { update(); }

    // Shows another design (nullptr: none); the selection is cleared.
    void SetObjTree(TOV_TEGroup* tree);
    TOV_TEGroup* ObjTree() const { return FObjTree; }

    TRoomEditMode CurrentEditMode() const { return FCurrentEditMode; }
    void SetCurrentEditMode(TRoomEditMode m);
    TOperationType CurrentOp() const { return FCurrentOp; }
    TViewOptions viewoptions() const { return FViewOptions; }
    void SetViewOption(TViewOption vopt, bool on);
    TMagnetModes MagnetModes() const { return FMagnetModes; }
    void SetMagnetModes(TMagnetModes m) { FMagnetModes = m; }
    TOV_Object* ContextMenuObject() const { return FContextObject; }
    // A guide line being pulled out of a ruler, in view units (-1: none),
    // and the line kept where it was let go (ignored below 0).
    int HorzHelpLinePos() const { return FHorzHelpLinePos; }
    int VertHelpLinePos() const { return FVertHelpLinePos; }
    void SetHorzHelpLinePos(int v);
    void SetVertHelpLinePos(int v);
    void AddHelpLine(Qt::Orientation o, int pos);

    // The colours (ARGB) and line width new shapes take.
    QRgb CurrentLineColor() const { return FCurrentLineColor; }
    void SetCurrentLineColor(QRgb c) { FCurrentLineColor = c; }
    QRgb CurrentFillColor() const { return FCurrentFillColor; }
    void SetCurrentFillColor(QRgb c) { FCurrentFillColor = c; }
    float CurrentLineWidth() const { return FCurrentLineWidth; }
    void SetCurrentLineWidth(float w) { FCurrentLineWidth = w; }

    // ---- Hit testing ----------------------------------------------------------
    // The topmost object under a window point, entering object groups.
    TOV_Object* getObjectAt(const QPoint& pt);

    // ---- Selection ----------------------------------------------------------
    void SelectObject(TOV_Object* obj, bool exclusive);
    void DeselectObject(TOV_Object* obj);
    void ClearSelection();
    // selrect in window pixels (any direction).
    void SelectObjectsInRect(const QRect& selrect, bool exclusive);
    const QList<TOV_Object*>& Selection() const { return FSelection; }
    int SelectionCount() const { return static_cast<int>(FSelection.size()); }
    // Design units (left, top, width, height); empty without a selection.
    TXYWH GetSelectionRect() const;
    void SelectNextObject(bool add);
    void SelectPreviousObject(bool add);
    void MoveSelection(int dx, int dy);
    // Deletes the selected objects through the design root.
    void RemoveSelection();
    void ClearEditObject() { FEditObject = nullptr; }

    // ---- Snapping -------------------------------------------------------------
    bool SnapIntPoint(TPoint& p) const;
    bool SnapObject(TOV_Object* obj) const;

    // ---- Clipboard, duplicating, grouping ---------------------------------
    bool CanCopy() const { return !FSelection.isEmpty(); }
    bool CanDuplicate() const { return !FSelection.isEmpty(); }
    // The selection as a "tb-segments" document (plain text and the
    // designer's format); the selection is cleared.
    void CopySelectionToClipboard();
    static bool CanPaste();
    // The clipboard's segments join the design where they were; false when
    // the clipboard holds none.
    bool PasteFromClipboard();
    void DuplicateSelection();
    // The objects in a new group (the root frees the objects themselves);
    // the group, nullptr when nothing was grouped.
    TOV_Object* Group(const QList<TOV_Object*>& selobjs);
    bool UngroupSelection();

    // ---- Drops ------------------------------------------------------------------
    // Segments and tables of the segment library and of this designer are
    // taken; everything else (the table library's tables, guests) is refused.
    bool CanTake(const QMimeData* data) const;
    bool DragOverAt(const QMimeData* data, const QPoint& pt);
    bool DropAt(const QMimeData* data, const QPoint& pt);

    // Called after every change of the design (the designer marks it
    // modified) and after a change of the selection.
    std::function<void()> OnModified;
    std::function<void()> OnSelectionChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    void zoomChanged() override { FitSize(); }
    void objectsForgotten();
    void forgetObjects();
    void modified();
    void repaintViews();
    void setCursorNumber(int n);
    THitTestRegion hitTestSelection(const QPoint& pt, TOV_Object*& item);
    TOV_Object* selectableAt(const QPoint& pt, bool preferSelected);
    void startDrawing(const QPoint& pt, bool snap);
    void finishDrawing();
    void placeImage(const QPoint& pt, bool snap);
    bool dragObjectOver(TGroupDragObject* drag, const QPoint& pt);

    TOV_TEGroup* FObjTree = nullptr;
    TViewOptions FViewOptions;
    TRoomEditMode FCurrentEditMode = remSelect;
    TOperationType FCurrentOp = opNone;
    TMagnetModes FMagnetModes{mmGridMagnetic, mmHelpLineMagnetic};
    QList<TOV_Object*> FSelection;
    TOV_Object* FEditObject = nullptr;
    TOV_Object* FDraggedObject = nullptr;
    TOV_Object* FLastClickedObj = nullptr;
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
    int FHorzHelpLinePos = -1;
    int FVertHelpLinePos = -1;
    QRgb FCurrentFillColor = 0xFFFFFFFF;
    QRgb FCurrentLineColor = 0xFF000000;
    float FCurrentLineWidth = 1.0F;
    // Every pointer above into the design (and FContextObject), cleared
    // when the design announces that an object goes.
    TRoomObjectRefs FRefs;
};
