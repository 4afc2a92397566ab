#pragma once
// Printing a room and saving it as PDF, straight from its canvas (no layout
// library). Before every print or PDF the room print settings dialog (form
// "PRINTROOM", "SAVEROOMPDF" for a PDF) edits the ROOMPRT_ fields over a
// live page preview. A room prints on one page scaled to fit, or tiled over
// several pages at a chosen output width with cut and alignment marks, so
// that the pages can be put together into one large plan.
//
// The printing never keeps a raw pointer into the room across a removal:
// the canvas is held by a QPointer, the room in a handle the event clears
// when the room goes, and a print area only as a copy of its rectangle. Nothing of the canvas is ever written into the settings.

#include "dynforms/promptform.h"
#include "foundation/objectref.h"
#include "foundation/ovtypes.h"
#include "rooms/roomobject.h"

#include <QPointer>
#include <QSizeF>
#include <QString>

class QAction;
class QPainter;
class QPrinter;
class TGenericDataSet;
class TOV_Group;
class TProgramState;
class TRoomCanvas;

// A page of the printer in millimetres: the printable area's offset from
// the paper's corner and size, the paper's size, the resolution, and
// whether the printer prints only black and white.
struct TPrintPageMetrics {
    double offsetX = 0, offsetY = 0;
    double printableWidth = 0, printableHeight = 0;
    double paperWidth = 0, paperHeight = 0;
    int resolution = 72;
    bool monochrome = false;
};
TPrintPageMetrics PrintPageMetrics(const QPrinter& printer);

// A length of the settings: a number ("," or "." as decimal separator)
// followed by its unit "mm", "cm", "m" or "in" (a bare number counts as
// centimetres), in whole millimetres, rounded; 0 when it is no length.
int RoomPrintLengthMM(const QString& text);

struct TRoomPrintMargins {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// What ReadPrintSettings reads from the dialog's values.
struct TRoomPrintSettings {
    TViewOptions options;
    bool tiled = false;
    TRoomPrintMargins margins;
    // Overlap of adjacent tiled pages in millimetres, the 5 mm cut strip
    // included.
    int overlap = 0;
    // Output width and height in millimetres (tiled).
    QSizeF outputSize;
    // The print area chosen: a copy of its rectangle.
    bool hasArea = false;
    TXYWH area;
};

// Columns and rows of a tiled print and the steps between the pages.
struct TTileGrid {
    int columns = 0, rows = 0;
    double stepX = 0, stepY = 0; // printable size less the overlap
    int Pages() const { return columns * rows; }
};
// The grid of an output of w x h millimetres; false (and an empty grid) when
// the overlap with its cut strip leaves no step between the pages.
bool TiledGrid(const TPrintPageMetrics& m, double w, double h, const TRoomPrintMargins& margins, int overlap,
               TTileGrid& grid);
// The number of pages of a tiled print at output width w; 0 when the
// overlap leaves no step. The height follows the area (each side at least
// 1) or the room.
int CalculateNumberOfPages(const TPrintPageMetrics& m, const TOV_Group* room, const TXYWH* area, double w,
                           const TRoomPrintMargins& margins, int overlap);

// The view options, tiled flag, margins, overlap, output size and print
// area from the dialog's values; `current` are the canvas's options (for
// "DISPLAY"), `initialOutput` the output size kept for a single page.
TRoomPrintSettings ReadPrintSettings(TGenericDataSet& set, TOV_Group* room, TViewOptions current,
                                     QSizeF initialOutput = {});

// The printer rooms are printed on (the system's default printer until the
// user chooses another in the settings dialog).
QPrinter& CurrentRoomPrinter();

// Draws the room in room units as printed in view mode `mode`: the objects
// with the print draw state and, when `overlay`, the guests' names and links.
void DrawRoomForPrint(QPainter& g, TOV_Group* room, TViewOptions options, bool overlay, TViewmode mode);

// One print or PDF of the room a canvas shows, with its settings dialog.
class TRoomPrinter : public TRenderAreaProvider {
public:
    explicit TRoomPrinter(TRoomCanvas* canvas, QObject* parent = nullptr);
    ~TRoomPrinter() override;

    // The room printed; nullptr once it went.
    TOV_Group* Room() const { return FRoom.get(); }

    // Fills `set` and shows the dialog; true on OK (the ROOMPRT_ fields are
    // then kept in the system settings).
    bool EditPrintSettings(TGenericDataSet& set);
    // Asks for the settings and prints; false when cancelled or failed.
    bool Print();
    // Asks for a file, then writes the room as PDF; false when cancelled.
    bool SavePDF();
    bool WriteRoomPDF(const QString& fileName);

    // The dialog's actions: the printer set-up and the page count.
    QAction* PrintConfigAction() const { return FPrintConfig; }
    QAction* PrintWidthChangeAction() const { return FPrintWidthChange; }
    // PRINTWIDTH_CHANGE on a data set (the open dialog's values).
    void UpdatePageCount(TGenericDataSet& values);
    // Paints the dialog's preview of the values into `area`.
    void RenderPrintPreview(QPainter& g, const QRect& area, TGenericDataSet& values);

    TdynamicFrame::TGetRenderProc RenderProc(const QString& renderId) override;

private:
    bool prepare(TGenericDataSet& set, TRoomPrintSettings& settings);
    void printSingle(QPainter& g, const TPrintPageMetrics& m, const TRoomPrintSettings& s, bool offsets);
    bool printTiled(QPrinter& printer, const TRoomPrintSettings& s);
    TViewOptions canvasOptions() const;
    void drawRoom(QPainter& g, TViewOptions options) const;
    void setOrientation();

    // The state of the canvas's program (nullptr without a canvas): its
    // settings and the folder chosen last.
    TProgramState* FState;
    QPointer<TRoomCanvas> FView;
    TRef<TOV_Group> FRoom;
    QAction* FPrintConfig = nullptr;
    QAction* FPrintWidthChange = nullptr;
    // The PDF file being written: the dialog then says so (form
    // "SAVEROOMPDF") instead of offering a printer.
    QString FPdfFile;
};

// The room window's PRINT_ROOM and SAVEPDF_ROOM: nothing while another room
// print runs; the main window's printing flag is set meanwhile.
bool PrintRoomOfCanvas(TRoomCanvas* canvas);
bool SaveRoomPDFOfCanvas(TRoomCanvas* canvas);
