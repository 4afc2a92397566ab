#pragma once
// The table designer's canvas: one table design (a TOV_TEGroup root) drawn
// over the grid at the designer's zoom. The user selects, moves, turns and
// sizes segments, draws new shapes, name boxes and pictures with the tools,
// drops segments from the segment library, and copies, pastes and
// duplicates segments.
//
// The canvas never owns the design: the designer view does. Every object of
// the design it keeps is held in a handle (foundation/objectref.h) that the
// design clears when it announces the object's removal, so nothing it holds
// outlives the object. The canvas learns what to repaint and when to fit
// itself from the design root's notifier.

#include "roomview/roomcanvas.h"

#include <QList>

class TOV_TEGroup;
class TProgramState;
class TGroupDragObject;

// The designer's clipboard format of segments.
inline constexpr char TableSegmentsMimeType[] = "application/x-orvanel-tb-segments";

class TTableDesignerCanvas : public TEditCanvas {
public:
    // The canvas follows the settings of `state` (the messages switched off).
    explicit TTableDesignerCanvas(TProgramState& state, QWidget* parent = nullptr);
    ~TTableDesignerCanvas() override;

    // Adapts the scroll range to the design tree.
    void FitSize() override;

    // Shows another design (nullptr: none); the selection is cleared. The
    // canvas listens to the notices of the design it shows only.
    void SetObjTree(TOV_TEGroup* tree);
    TOV_TEGroup* ObjTree() const;

    void SetCurrentEditMode(TRoomEditMode m);
    void SetViewOption(TViewOption vopt, bool on);
    TOV_Object* ContextMenuObject() const { return FContextObject.get(); }

    // The line width new shapes take.
    float CurrentLineWidth() const { return FCurrentLineWidth; }
    void SetCurrentLineWidth(float w) { FCurrentLineWidth = w; }

    // ---- Selection ----------------------------------------------------------
    void ClearSelection() override;
    // selrect in window pixels (any direction).
    void SelectObjectsInRect(const QRect& selrect, bool exclusive) override;
    int SelectionCount() const { return static_cast<int>(FSelection.Size()); }

    // ---- Clipboard, duplicating, grouping ---------------------------------
    bool CanCopy() const { return !FSelection.IsEmpty(); }
    bool CanDuplicate() const { return !FSelection.IsEmpty(); }
    // The clipboard holds segments of the designer's format.
    static bool CanPaste();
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
    bool isSelectable(const TOV_Object* obj) const override;
    // Ctrl held drags a copy and leaves the segment where it was.
    bool dragStarts(QMouseEvent* event) override;
    // The cursor of the tool comes back.
    void released() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    TProgramState& FState;
    void zoomChanged() override { FitSize(); }
    void objectGoes(TOV_Object* removed) override;
    void forgetObjects() override;
    void modified() override;
    void repaintViews() override;
    void startDrawing(const QPoint& pt, bool snap) override;
    void placeImage(const QPoint& pt, bool snap) override;
    // A segment moves to its snapped top-left corner.
    void moveSnapped(TOV_Object* obj, const TPoint& from, const TPoint& to) const override;
    // The designer's clipboard documents are "tb-segments".
    const char* clipboardRoot() const override { return "tb-segments"; }
    const char* clipboardFormat() const override;
    void paste(TOV_Group& read) override;
    bool dragObjectOver(TGroupDragObject* drag, const QPoint& pt);

    float FCurrentLineWidth = 1.0F;
    // The object the context menu was opened on; a change of the design's
    // tree clears it.
    TRef<TOV_Object> FContextObject;
};
