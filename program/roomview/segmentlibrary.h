#pragma once
// The segment library window: the twin of the table library window
// (librarywindow.h) for the table designer. It lists the object library by
// the categories of "Segment Categories" (table tops, chairs, the user's own
// tables), with the list on top and the preview below it, and its drags
// (dsSegmentLibrary) go to the designer canvas; room canvases refuse them.
//
// The table designer window makes it, docks it into its left dock site
// and asks it for actions by name (FindAction); its close box is not drawn
// on the dock frame (CanCloseForm).

#include "roomview/librarywindow.h"

class TFormSegmentLibrary : public TFormLibraryBase {
public:
    // The program's room windows (nullptr: none) open its tables in their
    // designer and hand it the main window's action pictures.
    TFormSegmentLibrary(TTableLibrary* library, TRoomWindows* windows, QWidget* parent = nullptr);
    ~TFormSegmentLibrary() override;

    bool CanCloseForm() const override { return false; }
    // The height the preview needs for the selected object at `width`.
    int PreviewHeight(int width) const;

protected:
    // The thumbnail in a box of at most 100 x 100, centred at the top.
    int drawPreviewThumbnail(QPainter& p, const QSize& size, TOV_Object* obj) const override;
    void previewChanged() override;
};
