// Printing a room and saving it as PDF from its canvas.

#include "roomview/roomprint.h"

#include "controls/mainform.h"
#include "dynforms/dynframe.h"
#include "dynforms/fieldkinds.h"
#include "dynforms/formfield.h"
#include "foundation/dataset.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "platform/checkedformat.h"
#include "platform/prompts.h"
#include "rooms/guestoverlay.h"
#include "rooms/printarea.h"
#include "rooms/roomgroup.h"
#include "roomview/roomcanvas.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Section name that uiLabel hands to the localisation call for each label and mark text of this
// code.
const QString kUiLabels = QStringLiteral("UI_LABELS");
const QString kJobTitle = QStringLiteral("OV PrintJob");
// The strip along a cut edge, in millimetres.
constexpr double kCutStrip = 5;

// def goes along as the default text for key. wholeRoomLabel passes the key itself as its default.
QString uiLabel(const char* key, const char* def)
{
    return LocalizedTextLF(kUiLabels, QLatin1String(key), QLatin1String(def));
}

// EditPrintSettings puts this label first in the list of areas and ReadPrintSettings compares the
// chosen name with it, ignoring case. The localised text itself thus stands for "no area", so both
// places must keep using this one function.
QString wholeRoomLabel() { return uiLabel("PRINTAREA_ROOM", "PRINTAREA_ROOM"); }

// Blanks around the digit are ignored. Everything else, such as an empty field or "true", counts
// as off.
bool isOne(TGenericDataSet& set, const char* field) { return set.GetField(QLatin1String(field)).trimmed() == u'1'; }

// The printed extent in room units: the area's (each side at least 1) or
// the room's (height at least 1, width 1 when not positive).
QSizeF printedExtent(const TOV_Group* room, const TXYWH* area)
{
    // Callers divide by the width to get a height or a scale, so neither branch may return a width
    // of zero.
    if (area)
        return QSizeF(std::max(area->width, 1), std::max(area->height, 1));
    if (!room)
        return QSizeF(1, 1);
    return QSizeF(room->EWidth() > 0 ? room->EWidth() : 1, std::max(room->EHeight(), 1));
}

// A font of `points` for a painter whose world unit is the millimetre.
QFont millimetreFont(const QString& family, double points, const QPaintDevice* device)
{
    // Qt turns a point size into size * dpi / 72 painter units, and here one unit is a millimetre.
    // 8 points at 600 dpi become 8 * 25.4 / 600 = 0.339, which Qt lays out as 0.339 * 600 / 72 =
    // 2.82 units, and 2.82 mm is 8 points on paper.
    QFont f(family);
    const int dpi = device ? std::max(device->logicalDpiY(), 1) : 72;
    f.setPointSizeF(points * 25.4 / dpi);
    return f;
}

// The room's area rectangle chosen in the settings, when there is one.
const TXYWH* areaOf(const TRoomPrintSettings& s) { return s.hasArea ? &s.area : nullptr; }

// Moves to the area's corner and clips to it.
void enterArea(QPainter& g, const TRoomPrintSettings& s)
{
    if (!s.hasArea)
        return;
    // The painter must already be scaled to room units, because the move and the clip rectangle
    // are both given in them. The move comes first, so the clip is then expressed in the room's
    // own coordinates. Intersecting keeps a clip that is already set on the painter.
    g.translate(-s.area.x, -s.area.y);
    g.setClipRect(QRectF(s.area.x, s.area.y, s.area.width, s.area.height), Qt::IntersectClip);
}

// The scale (millimetres per room unit) that fits the area or room into
// the page less the margins; 1 for an area or room without size.
double fitScale(const TPrintPageMetrics& m, const TOV_Group* room, const TRoomPrintSettings& s)
{
    // Margins are measured from the paper's edge, not from the printable area. Landscape A4 (297 x
    // 210) with margins of 10 and a room of 1000 x 500 gives min(190 / 500, 277 / 1000) = 0.277,
    // so the width decides.
    double w = 0, h = 0;
    if (s.hasArea) {
        w = s.area.width;
        h = s.area.height;
    } else if (room) {
        w = room->EWidth();
        h = room->EHeight();
    }
    if (w <= 0 || h <= 0)
        return 1;
    return std::min((m.paperHeight - s.margins.top - s.margins.bottom) / h,
                    (m.paperWidth - s.margins.left - s.margins.right) / w);
}

void drawCentred(QPainter& g, const QRectF& r, const QString& text)
{
    g.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, text);
}

// The numbers are passed as page, total, neighbouring page, which is the order of the three %d in
// the default texts.
QString markText(const char* key, const char* def, int n, int total, int other)
{
    return ov::FormatChecked(uiLabel(key, def), QLatin1String(def), {n, total, other});
}

// The tiled print's cut and alignment marks of page n (column k, row j),
// in millimetres from the printable area's corner.
void drawTileMarks(QPainter& g, const TPrintPageMetrics& m, const TTileGrid& grid, int overlap, int k, int j, int n)
{
    // Expects a painter in millimetres with its origin at the printable corner, no clip, and the
    // room already drawn, since the white strips have to cover the room along the cut edges. A
    // page with a neighbour above or to the left gets a cut strip on that side; one with a
    // neighbour below or to the right gets an alignment line there.
    const double pw = std::round(m.printableWidth);
    const double ph = std::round(m.printableHeight);
    const int total = grid.Pages();
    const QPen cutPen(QColor(128, 0, 0), 0.125, Qt::DashDotLine);
    const QPen alignPen(QColor(64, 64, 64), 0.125, Qt::DotLine);
    const QFont text = millimetreFont(QStringLiteral("Liberation Sans"), 8, g.device());
    const QFont scissors = millimetreFont(QStringLiteral("DejaVu Sans"), 10, g.device());
    const QString scissorGlyph = QString(QChar(0x2702));
    // Changes the painter's font and pen, so callers set both again before they write their text.
    auto glyphAt = [&](double x, double y) {
        g.setFont(scissors);
        g.setPen(Qt::black);
        g.drawText(QRectF(x, y, 5, 4), Qt::AlignLeft | Qt::AlignTop, scissorGlyph);
    };
    g.setFont(text);
    if (j > 0) {
        g.fillRect(QRectF(0, 0, pw, kCutStrip), Qt::white);
        g.setPen(cutPen);
        g.drawLine(QPointF(0, kCutStrip), QPointF(pw, kCutStrip));
        glyphAt(7, 1);
        g.setFont(text);
        g.setPen(Qt::black);
        // Pages are numbered row by row, so the page above is one full row back: with 3 columns,
        // page 5 goes below page 2.
        drawCentred(
            g, QRectF(0, 0, pw - kCutStrip, kCutStrip),
            markText("ROOMPRT_HCUTMARK_INSTRUCTIONS",
                     "This is page %d of %d pages. Cut here along the dash-dotted line and place below page %d.", n,
                     total, n - grid.columns));
    }
    if (k > 0) {
        // The fill starts below the horizontal strip, otherwise it would wipe out part of the
        // instruction just written there.
        g.fillRect(QRectF(0, kCutStrip, kCutStrip, ph), Qt::white);
        g.setPen(cutPen);
        g.drawLine(QPointF(kCutStrip, 0), QPointF(kCutStrip, ph));
        g.save();
        // After the move and the turn, local x runs up the page from its lower edge and local y
        // runs to the right. The rectangle below is therefore the left strip, with its text
        // reading from bottom to top.
        g.translate(0, ph);
        g.rotate(-90);
        glyphAt(overlap + 2, 1);
        g.setFont(text);
        g.setPen(Qt::black);
        drawCentred(g, QRectF(kCutStrip, 0, ph - kCutStrip, kCutStrip),
                    markText("ROOMPRT_VCUTMARK_INSTRUCTIONS",
                             "This is page %d of %d pages. Cut here along the dash-dotted line and place right of page "
                             "%d.",
                             n, total, n - 1));
        g.restore();
    }
    // With a printable height of 287 and an overlap of 15, stepY is 272 and the dotted line lies
    // at 274. The next page's content is shifted by 272 - 5 = 267, so its cut line at 5 matches
    // 272 here. That is the two millimetres above the dotted line that the text speaks of.
    if (j < grid.rows - 1) {
        g.setPen(alignPen);
        g.drawLine(QPointF(0, grid.stepY + 2), QPointF(m.paperWidth, grid.stepY + 2));
        g.setPen(Qt::black);
        drawCentred(g, QRectF(overlap, grid.stepY + 2, pw, overlap - 2),
                    markText("ROOMPRT_HALIGNMARK_INSTRUCTIONS",
                             "This is page %d of %d pages. Place page %d about two millimeters above the dotted line.",
                             n, total, n + grid.columns));
    }
    if (k < grid.columns - 1) {
        g.setPen(alignPen);
        g.drawLine(QPointF(grid.stepX + 2, 0), QPointF(grid.stepX + 2, m.paperHeight));
        g.save();
        // The same turn as for the vertical cut strip, but with its origin at stepX, so local y =
        // 2 falls on the dotted line and the text lies to the right of it.
        g.translate(grid.stepX, ph);
        g.rotate(-90);
        g.setPen(Qt::black);
        drawCentred(
            g, QRectF(0, 2, ph, overlap),
            markText("ROOMPRT_VALIGNMARK_INSTRUCTIONS",
                     "This is page %d of %d pages. Place page %d about two millimeters left of the dotted line.", n,
                     total, n + 1));
        g.restore();
    }
}

// The picture in shades of grey (0.30 R + 0.59 G + 0.11 B), as a printer
// without colours prints it.
void toGreyscale(QImage& img)
{
    // The image must have 32 bits per pixel, as each scan line is read as QRgb. The preview passes
    // premultiplied pixels: the weights add up to 1, so the grey value cannot exceed the alpha and
    // the pixel stays valid. Opaque pure green becomes 0.59 * 255 = 150.
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = line[x];
            const int v = std::clamp(static_cast<int>(std::lround(0.30 * qRed(c) + 0.59 * qGreen(c) + 0.11 * qBlue(c))),
                                     0, 255);
            line[x] = qRgba(v, v, v, qAlpha(c));
        }
    }
}

// The open settings dialog's frame and values (nullptr when none is open).
TdynamicFrame* openFrame()
{
    // Asked for anew on each use instead of being stored, because the dialog exists only while its
    // prompt runs.
    TDynamicPromptForm* prompt = CurrentDynamicPrompt();
    return prompt ? prompt->fdynform : nullptr;
}

// Fields that the open form does not have are skipped, so the same calls serve both the print form
// and the PDF form.
void refreshField(TdynamicFrame* frame, const char* field)
{
    if (frame && frame->GetField(QLatin1String(field)))
        frame->UpdateField(QLatin1String(field), true);
}

// Only schedules a repaint. The preview is drawn later, when the widget paints itself through the
// procedure from RenderProc.
void repaintPreview(TdynamicFrame* frame)
{
    if (!frame)
        return;
    if (TFormField* area = frame->GetField(QStringLiteral("ROOMPRT_PREVIEW")))
        if (QWidget* w = area->GetWinControl())
            w->update();
}

} // namespace

// ---------------------------------------------------------------------------

TPrintPageMetrics PrintPageMetrics(const QPrinter& printer)
{
    // A snapshot in millimetres. Another printer, paper or orientation makes it stale, so callers
    // take a new one after the dialog. The offsets are the distance from the paper's corner to the
    // printable corner, where a painter on the printer has its origin.
    TPrintPageMetrics m;
    const QRectF paper = printer.paperRect(QPrinter::Millimeter);
    const QRectF page = printer.pageRect(QPrinter::Millimeter);
    m.offsetX = page.left() - paper.left();
    m.offsetY = page.top() - paper.top();
    m.printableWidth = page.width();
    m.printableHeight = page.height();
    m.paperWidth = paper.width();
    m.paperHeight = paper.height();
    m.resolution = printer.resolution();
    m.monochrome = printer.colorMode() == QPrinter::GrayScale;
    return m;
}

// Returns whole millimetres, and a number without a unit counts as centimetres: "2,5" gives 25,
// "30mm" gives 30 and "1 in" gives 25. Zero also stands for text that cannot be read, which
// includes empty text, a minus sign, a trailing separator as in "5." and an unknown unit.
int RoomPrintLengthMM(const QString& text)
{
    static const QRegularExpression length(QStringLiteral("^\\s*([0-9]*[.,]?[0-9]+)\\s*([a-zA-Z]*)\\s*$"));
    const QRegularExpressionMatch match = length.match(text);
    if (!match.hasMatch())
        return 0;
    QString number = match.captured(1);
    number.replace(u',', u'.');
    bool ok = false;
    const double v = number.toDouble(&ok);
    if (!ok)
        return 0;
    const QString unit = match.captured(2).toLower();
    // Stays zero for an unknown unit, which makes the whole result zero.
    double perUnit = 0;
    if (unit.isEmpty() || unit == QLatin1String("cm"))
        perUnit = 10;
    else if (unit == QLatin1String("mm"))
        perUnit = 1;
    else if (unit == QLatin1String("m"))
        perUnit = 1000;
    else if (unit == QLatin1String("in"))
        perUnit = 25.4;
    const double mm = v * perUnit;
    // Must come before the conversion to int, since a long row of digits can exceed its range. The
    // limit of 1e6 mm is one kilometre.
    if (!std::isfinite(mm) || mm > 1e6)
        return 0;
    return static_cast<int>(std::lround(mm));
}

bool TiledGrid(const TPrintPageMetrics& m, double w, double h, const TRoomPrintMargins& margins, int overlap,
               TTileGrid& grid)
{
    // The overlap passed in already contains the cut strip. Printable 200 x 287 on paper of 210 x
    // 297, margins of 10, an overlap of 15 and a plan of 600 x 400 give totals of 610 and 410.
    // Then 595 / 185 = 3.2 makes 4 columns and 395 / 272 = 1.5 makes 2 rows. The caller's grid is
    // reset first, so it holds no old values when the result is false.
    grid = {};
    const double pw = std::round(m.printableWidth);
    const double ph = std::round(m.printableHeight);
    // Each page moves on by its printable size less the overlap and less the
    // cut strip of the next page: without a step there is nothing to tile.
    if (pw - overlap - kCutStrip <= 0 || ph - overlap - kCutStrip <= 0)
        return false;
    // Margins count from the paper's edge, so the part of them that falls on the unprintable
    // border needs no printable space and is taken off.
    const double totalW = w + margins.left + margins.right - std::round(m.paperWidth - m.printableWidth);
    const double totalH = h + margins.top + margins.bottom - std::round(m.paperHeight - m.printableHeight);
    // A plan no larger than the overlap would give a negative count; the lower bound of zero turns
    // it into one page.
    grid.columns = static_cast<int>(std::floor(std::max(totalW - overlap, 0.0) / (pw - overlap))) + 1;
    grid.rows = static_cast<int>(std::floor(std::max(totalH - overlap, 0.0) / (ph - overlap))) + 1;
    // Counts use the rounded printable size, the steps the exact one. printTiled takes the cut
    // strip off these steps when it shifts the room.
    grid.stepX = m.printableWidth - overlap;
    grid.stepY = m.printableHeight - overlap;
    return true;
}

int CalculateNumberOfPages(const TPrintPageMetrics& m, const TOV_Group* room, const TXYWH* area, double w,
                           const TRoomPrintMargins& margins, int overlap)
{
    // The height follows from the width by the proportions of what is printed: 600 mm for 1200 x
    // 800 units gives 400 mm. A result of 0 means that the overlap leaves no step between pages,
    // and UpdatePageCount shows a message for it.
    const QSizeF extent = printedExtent(room, area);
    const double h = std::round(w * extent.height() / extent.width());
    TTileGrid grid;
    return TiledGrid(m, w, h, margins, overlap, grid) ? grid.Pages() : 0;
}

TRoomPrintSettings ReadPrintSettings(TGenericDataSet& set, TOV_Group* room, TViewOptions current, QSizeF initialOutput)
{
    // Turns the dialog's text fields into numbers and options without changing them, so preview,
    // page count and output can each call it on the same set. initialOutput remains the output
    // size unless the print is tiled.
    TRoomPrintSettings s;
    s.outputSize = initialOutput;
    const QString areaName = set.GetField(QStringLiteral("ROOMPRT_PRINTAREA_SEL"));
    if (room && room->PrintAreas() && areaName.compare(wholeRoomLabel(), Qt::CaseInsensitive) != 0)
        if (TPrintAreaItem* a = room->PrintAreas()->GetByName(areaName)) {
            s.hasArea = true;
            s.area = a->AreaRect();
        }
    if (set.GetField(QStringLiteral("ROOMPRT_PRINTTYPE")).compare(QLatin1String("Tiled"), Qt::CaseInsensitive) == 0) {
        s.tiled = true;
        const double w = RoomPrintLengthMM(set.GetField(QStringLiteral("ROOMPRT_WIDTH")));
        const QSizeF extent = printedExtent(room, nullptr);
        // The height is derived here and not read from the height field, which is only a display
        // value.
        s.outputSize = QSizeF(w, std::round(extent.height() * w / extent.width()));
        // From here on the overlap includes the cut strip: "1cm" is stored as 10 + 5 = 15. Code
        // that needs only the part the user typed takes kCutStrip off again, as the preview does.
        s.overlap = RoomPrintLengthMM(set.GetField(QStringLiteral("ROOMPRT_OVERLAP"))) + static_cast<int>(kCutStrip);
    }
    s.margins.left = RoomPrintLengthMM(set.GetField(QStringLiteral("ROOMPRT_MARGIN_LEFT")));
    s.margins.top = RoomPrintLengthMM(set.GetField(QStringLiteral("ROOMPRT_MARGIN_TOP")));
    s.margins.right = RoomPrintLengthMM(set.GetField(QStringLiteral("ROOMPRT_MARGIN_RIGHT")));
    s.margins.bottom = RoomPrintLengthMM(set.GetField(QStringLiteral("ROOMPRT_MARGIN_BOTTOM")));

    if (set.GetField(QStringLiteral("ROOMPRT_DISPLAY")) == QLatin1String("CUSTOM")) {
        // A custom display starts from a default set instead of the canvas's options, so what the
        // canvas shows does not carry over into it.
        TViewOptions o;
        // The seat formats exclude one another, so at most one option is added. An unknown format
        // adds none, even when the box is ticked.
        if (isOne(set, "ROOMPRT_SEAT")) {
            const QString f = set.GetField(QStringLiteral("ROOMPRT_SEATFORMAT"));
            if (f == QLatin1String("GUESTROLE1"))
                o.include(voGuestRole1);
            else if (f == QLatin1String("GUESTROLE3"))
                o.include(voGuestRole3);
            else if (f == QLatin1String("SEATOCCUPANCY"))
                o.include(voSeatOccupied);
        }
        if (isOne(set, "ROOMPRT_GUESTNAMES")) {
            const QString f = set.GetField(QStringLiteral("ROOMPRT_GUESTNAMEFORMAT"));
            if (f == QLatin1String("guestnames_firstlast"))
                o.include(voGuestLabelsFull);
            else if (f == QLatin1String("guestnames_last"))
                o.include(voGuestLabelsLast);
            else if (f == QLatin1String("guestnames_first"))
                o.include(voGuestLabelsFirst);
        }
        // Plain on/off fields. A new one needs only a row here, as long as the form has a field of
        // that name holding 1 when ticked.
        const std::pair<const char*, TViewOption> flags[] = {{"ROOMPRT_TABLENAMES", voTableLabels},
                                                             {"ROOMPRT_SEATNUMBERS", voSeatNumbers},
                                                             {"ROOMPRT_MENUS", voMenus},
                                                             {"ROOMPRT_GUESTSTATE", voGuestStates},
                                                             {"ROOMPRT_POSGUESTLINKS", voPosGuestLinks},
                                                             {"ROOMPRT_NEGGUESTLINKS", voNegGuestLinks}};
        for (const auto& [field, option] : flags)
            if (isOne(set, field))
                o.include(option);
        s.options = o;
    } else {
        s.options = current;
    }
    // Applies to both kinds of display. It only adds the option, so a high contrast that came with
    // the canvas's options stays on when the box is empty.
    if (set.GetFieldAsBoolean(QStringLiteral("ROOMPRT_HIGHCONTRAST"), false))
        s.options.include(voHighContrast);
    return s;
}

// One printer object is shared by the dialog, the preview, printing and PDF output, so a printer
// or paper chosen once is still set for the next job. It is created on the first call, because
// QPrinter needs the application object, and it is not deleted.
QPrinter& CurrentRoomPrinter()
{
    static QPrinter* printer = [] {
        auto* p = new QPrinter(QPrinter::HighResolution);
        const QString name = QPrinterInfo::defaultPrinterName();
        if (!name.isEmpty())
            p->setPrinterName(name);
        return p;
    }();
    return *printer;
}

void DrawRoomForPrint(QPainter& g, TOV_Group* room, TViewOptions options, bool overlay, TViewmode mode)
{
    // Draws at the origin in room units; scale, offset and clip are the caller's task. The guest
    // overlay comes second so that it lies on top of the room.
    if (!room)
        return;
    room->DrawGPObject(g, 0, 0, options, mode, dsPrinting, nullptr);
    if (overlay)
        DrawGuestOverlay(room, g, 0, 0, options);
}

// ---------------------------------------------------------------------------

TRoomPrinter::TRoomPrinter(TRoomCanvas* canvas, QObject* parent)
    : TRenderAreaProvider(parent), FState(canvas ? &canvas->State() : nullptr), FView(canvas),
      FRoom(canvas ? canvas->ObjTree() : nullptr)
{
    // Both actions belong to this object and are handed to the form by EditPrintSettings. They act
    // on whatever dialog is open at the moment they are triggered.
    FPrintConfig = new QAction(this);
    FPrintConfig->setObjectName(QStringLiteral("PRINT_CONFIG"));
    connect(FPrintConfig, &QAction::triggered, this, [this] {
        TdynamicFrame* frame = openFrame();
        ov::PrintDialogRequest req;
        req.printer = &CurrentRoomPrinter();
        // The printer prompt comes first in the condition, so it appears even without an open
        // frame; only the field updates depend on one.
        if (!ov::Prompts().choosePrinter(req) || !frame)
            return;
        frame->LocalFormData()->SetField(QStringLiteral("ROOMPRT_PRINTER"), CurrentRoomPrinter().printerName());
        refreshField(frame, "ROOMPRT_PRINTER");
        // Another printer or paper can change the printable size, and with it the number of tiles
        // and the preview.
        UpdatePageCount(*frame->LocalFormData());
    });
    FPrintWidthChange = new QAction(this);
    FPrintWidthChange->setObjectName(QStringLiteral("PRINTWIDTH_CHANGE"));
    connect(FPrintWidthChange, &QAction::triggered, this, [this] {
        if (TdynamicFrame* frame = openFrame())
            UpdatePageCount(*frame->LocalFormData());
    });
}

TRoomPrinter::~TRoomPrinter() = default;

TViewOptions TRoomPrinter::canvasOptions() const { return FView ? FView->viewoptions() : TViewOptions{}; }

// The room as the canvas shows it (its view mode), with the guest overlay.
void TRoomPrinter::drawRoom(QPainter& g, TViewOptions options) const
{
    // Without a canvas the guest mode is used.
    DrawRoomForPrint(g, FRoom.get(), options, true, FView ? FView->ViewMode() : vmGuestMode);
}

void TRoomPrinter::setOrientation()
{
    // Only a room wider than high gets landscape; a square one gets portrait. prepare calls this
    // before the dialog, so a different orientation picked in the printer prompt still takes
    // effect.
    const bool landscape = FRoom && FRoom->EHeight() < FRoom->EWidth();
    CurrentRoomPrinter().setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool TRoomPrinter::EditPrintSettings(TGenericDataSet& set)
{
    if (!FRoom)
        return false;
    // The values are layered, and later steps overwrite earlier ones: first the defaults, then
    // what was kept from the last print, then the values that belong to this run. Changing the
    // order would let old values win.
    set.LoadDefaults(QStringLiteral("ROOM_PRINTING"));
    TGenericDataSet* sys = FState ? FState->SystemData() : nullptr;
    if (sys)
        for (int i = 0; i < sys->Count(); ++i)
            if (sys->NameAt(i).startsWith(QLatin1String("ROOMPRT_"), Qt::CaseInsensitive))
                set.SetField(sys->NameAt(i), sys->ValueAt(i));
    // The choice of print areas: the whole room, then the room's areas.
    QStringList areas{wholeRoomLabel()};
    if (TPrintAreas* pa = FRoom->PrintAreas())
        for (int i = 0; i < pa->Count(); ++i)
            areas << pa->AreaAt(i)->AreaName();
    if (TGenericDataSet* local = FState ? FState->LocalData() : nullptr)
        local->SetField(QStringLiteral("ROOM_AVAILABLE_PRINTAREAS"), ListToCommaText(areas));
    // The selection is kept along with the other fields, but the areas belong to one room, so each
    // dialog starts with the whole room again.
    set.SetField(QStringLiteral("ROOMPRT_PRINTAREA_SEL"), wholeRoomLabel());
    if (set.GetField(QStringLiteral("ROOMPRT_WIDTH")).trimmed().isEmpty()) {
        // A third of the room's width in millimetres, in the dialog's unit.
        const double mm = std::round(std::max(FRoom->EWidth(), 1) / 3.0 * 10) / 10;
        // The unit has to be written out, since a bare number is read as centimetres. A room width
        // of 1000 gives 333.3 and the text "333mm".
        set.SetField(QStringLiteral("ROOMPRT_WIDTH"), QString::number(std::lround(mm)) + QStringLiteral("mm"));
    }
    // Replaces a remembered name with the printer that is really set, so the field agrees with the
    // page metrics used for the count.
    set.SetField(QStringLiteral("ROOMPRT_PRINTER"), CurrentRoomPrinter().printerName());
    if (!FPdfFile.isEmpty())
        set.SetField(QStringLiteral("ROOMPRT_PDFFILE"), FPdfFile);
    // The kept system value wins, then the value already in the set, then def. An empty value
    // counts as missing at each stage.
    auto fromSystem = [&](const char* field, const char* def) {
        const QString key = QLatin1String(field);
        QString v = sys ? sys->GetField(key) : QString();
        if (v.isEmpty())
            v = set.GetField(key);
        if (v.isEmpty())
            v = QLatin1String(def);
        set.SetField(key, v);
    };
    fromSystem("ROOMPRT_DISPLAY", "DISPLAY");
    fromSystem("ROOMPRT_PRINTTYPE", "SINGLE");
    // Has to run before the values are copied into the request, so that the form opens with page
    // count and height filled in.
    UpdatePageCount(set);

    ov::FormPromptRequest req;
    // FPdfFile is filled only while WriteRoomPDF runs prepare, so an empty one means a print on
    // paper.
    req.formId = FPdfFile.isEmpty() ? QStringLiteral("PRINTROOM") : QStringLiteral("SAVEROOMPDF");
    for (int i = 0; i < set.Count(); ++i)
        req.values.append({set.NameAt(i), set.ValueAt(i)});
    req.extraActions = {FPrintConfig, FPrintWidthChange};
    // The guarded pointer yields an empty procedure should the form ask after this object is gone.
    req.renderProc = [self = QPointer<TRoomPrinter>(this)](const QString& id) {
        return self ? self->RenderProc(id) : TdynamicFrame::TGetRenderProc();
    };
    // The form works on the request's copy of the values. On cancel, nothing of this run is
    // written to the system data.
    if (!ov::Prompts().promptForm(req))
        return false;
    for (const auto& [name, value] : req.values)
        set.SetField(name, value);
    // The values copied back may carry an older count and height, so both are worked out again
    // from the final input.
    UpdatePageCount(set);
    // Kept for the next print (the page count and height are shown only).
    if (sys)
        for (int i = 0; i < set.Count(); ++i) {
            const QString& name = set.NameAt(i);
            if (name.startsWith(QLatin1String("ROOMPRT_"), Qt::CaseInsensitive) &&
                name.compare(QLatin1String("ROOMPRT_PAGESREQUIRED"), Qt::CaseInsensitive) != 0 &&
                name.compare(QLatin1String("ROOMPRT_PDFFILE"), Qt::CaseInsensitive) != 0 &&
                name.compare(QLatin1String("ROOMPRT_PREVIEW"), Qt::CaseInsensitive) != 0)
                sys->SetField(name, set.ValueAt(i));
        }
    return true;
}

void TRoomPrinter::UpdatePageCount(TGenericDataSet& values)
{
    if (!FRoom)
        return;
    // Works on any set of values: on the caller's own before and after the dialog, and on the open
    // form's data when one of the actions is triggered.
    const TRoomPrintSettings s = ReadPrintSettings(values, FRoom.get(), canvasOptions());
    const double w = RoomPrintLengthMM(values.GetField(QStringLiteral("ROOMPRT_WIDTH")));
    const TPrintPageMetrics m = PrintPageMetrics(CurrentRoomPrinter());
    QString pagesText;
    if (values.GetField(QStringLiteral("ROOMPRT_PRINTTYPE")).compare(QLatin1String("SINGLE"), Qt::CaseInsensitive) !=
        0) {
        // Zero pages cannot be printed, so the message about the overlap takes the place of the
        // count.
        const int pages = CalculateNumberOfPages(m, FRoom.get(), areaOf(s), w, s.margins, s.overlap);
        pagesText = pages > 0
            ? ov::FormatChecked(uiLabel("ROOMPRT_PAGESMSG", "%d pages will be printed."),
                                QStringLiteral("%d pages will be printed."), {pages})
            : uiLabel("ROOMPRT_OVERLAP_TOO_LARGE", "The overlap leaves nothing to print on a page: make it smaller.");
    }
    const QSizeF extent = printedExtent(FRoom.get(), areaOf(s));
    const long height = std::lround(w * extent.height() / extent.width());
    values.SetField(QStringLiteral("ROOMPRT_PAGESREQUIRED"), pagesText);
    values.SetField(QStringLiteral("ROOMPRT_HEIGHT"), QString::number(height));
    TdynamicFrame* frame = openFrame();
    // Fields on screen are refreshed only when they show this very set. EditPrintSettings also
    // calls this with its own set, which the open form, if any, does not display.
    if (frame && frame->LocalFormData() == &values) {
        refreshField(frame, "ROOMPRT_PAGESREQUIRED");
        refreshField(frame, "ROOMPRT_HEIGHT");
        repaintPreview(frame);
    }
}

bool TRoomPrinter::prepare(TGenericDataSet& set, TRoomPrintSettings& settings)
{
    // The order matters: orientation first, so that count and preview in the dialog use it, then
    // the dialog, then the reading of its final values. Only after that can the grid be tested,
    // with the metrics of the printer that was chosen.
    setOrientation();
    if (!EditPrintSettings(set) || !FRoom)
        return false;
    settings = ReadPrintSettings(set, FRoom.get(), canvasOptions());
    if (settings.tiled) {
        TTileGrid grid;
        // Tests the grid before output begins, so an overlap that is too large starts no print job
        // and no PDF file.
        if (!TiledGrid(PrintPageMetrics(CurrentRoomPrinter()), settings.outputSize.width(),
                       settings.outputSize.height(), settings.margins, settings.overlap, grid)) {
            ShowErrorMessage(QStringLiteral("ROOMPRT_OVERLAP_TOO_LARGE"));
            return false;
        }
    }
    return true;
}

void TRoomPrinter::printSingle(QPainter& g, const TPrintPageMetrics& m, const TRoomPrintSettings& s, bool offsets)
{
    g.save();
    // The painter must be in millimetres. On a printer its origin is the printable corner while
    // margins count from the paper's edge: a margin of 10 with an offset of 4 moves by 6. The PDF
    // page has no margins of its own, so WriteRoomPDF passes false.
    g.translate(s.margins.left - (offsets ? m.offsetX : 0), s.margins.top - (offsets ? m.offsetY : 0));
    const double scale = fitScale(m, FRoom.get(), s);
    g.scale(scale, scale);
    enterArea(g, s);
    drawRoom(g, s.options);
    g.restore();
}

bool TRoomPrinter::printTiled(QPrinter& printer, const TRoomPrintSettings& s)
{
    const TPrintPageMetrics m = PrintPageMetrics(printer);
    TTileGrid grid;
    if (!TiledGrid(m, s.outputSize.width(), s.outputSize.height(), s.margins, s.overlap, grid))
        return false;
    // Millimetres per room unit: an output width of 600 for a room 1200 wide gives 0.5. FRoom must
    // be set, which prepare has made sure of.
    const double scale = s.outputSize.width() / std::max(FRoom->EWidth(), 1);
    QPainter g;
    if (!g.begin(&printer))
        return false;
    const double perMM = printer.resolution() / 25.4;
    int n = 1;
    for (int j = 0; j < grid.rows; ++j)
        for (int k = 0; k < grid.columns; ++k, ++n) {
            // Beginning to paint already opens the first page, so a new one is needed only from
            // the second on.
            if (n > 1)
                printer.newPage();
            // The painter keeps its transformation from page to page. Without the reset, each page
            // would be scaled on top of the one before.
            g.resetTransform();
            g.setClipping(false);
            g.scale(perMM, perMM);
            g.save();
            // Each page shows the whole room, shifted. With a stepX of 185, a left margin of 10
            // and an offset of 5, the second column moves by -180 + 10 - 5 = -175. The shift is
            // one cut strip shorter than the step, because the strip covers the first 5 mm of the
            // next page.
            g.translate(-k * (grid.stepX - kCutStrip) + s.margins.left - m.offsetX,
                        -j * (grid.stepY - kCutStrip) + s.margins.top - m.offsetY);
            g.scale(scale, scale);
            enterArea(g, s);
            drawRoom(g, s.options);
            g.restore();
            // The marks lie in millimetres from the printable corner and over the room, so they
            // follow after the room's shift, scale and clip are undone.
            g.setClipping(false);
            drawTileMarks(g, m, grid, s.overlap, k, j, n);
        }
    return g.end();
}

bool TRoomPrinter::Print()
{
    TGenericDataSet set;
    TRoomPrintSettings s;
    // Leaves without a message of its own: the user has cancelled, or prepare has already reported
    // the overlap.
    if (!prepare(set, s))
        return false;
    QPrinter& printer = CurrentRoomPrinter();
    printer.setDocName(kJobTitle);
    bool ok = false;
    if (s.tiled) {
        ok = printTiled(printer, s);
    } else {
        QPainter g;
        if (g.begin(&printer)) {
            // A painter on the printer counts in dots. At 600 dpi this makes 23.6 dots per
            // millimetre, and all later drawing can use millimetres.
            const double perMM = printer.resolution() / 25.4;
            g.scale(perMM, perMM);
            printSingle(g, PrintPageMetrics(printer), s, true);
            ok = g.end();
        }
    }
    if (FView)
        FView->update();
    if (!ok)
        ShowErrorMessage(QStringLiteral("ROOMPRT_PRINT_FAILED"));
    return ok;
}

bool TRoomPrinter::SavePDF()
{
    TGenericDataSet* sys = FState ? FState->SystemData() : nullptr;
    ov::FileChooserRequest req;
    req.mode = ov::FileChooserRequest::Mode::Save;
    req.filter = LocalizedText(QStringLiteral("FILE_FILTERS"), QStringLiteral("PDF_FILES"),
                               QStringLiteral("PDF File (pdf) (*.pdf)"));
    // A label without a pattern in brackets gets one added, so that the chooser still filters for
    // PDF files.
    if (!req.filter.contains(u'('))
        req.filter += QStringLiteral(" (*.pdf)");
    req.defaultSuffix = QStringLiteral("pdf");
    req.folder = sys ? sys->GetField(QStringLiteral("PDF_DATADIR")) : QString();
    if (req.folder.isEmpty())
        req.folder = DocumentsDataPath(QString());
    // A room without a name leaves the file name empty instead of proposing a bare ".pdf".
    if (FRoom)
        req.fileName = FRoom->EName().trimmed().isEmpty() ? QString()
                                                          : FRoom->EName().trimmed() + QStringLiteral(".pdf");
    const std::optional<QStringList> chosen = ov::Prompts().chooseFiles(req);
    if (!chosen || chosen->isEmpty())
        return false;
    const QString file = chosen->front();
    // The folder is remembered as soon as a file is chosen, even when the settings dialog that
    // follows is cancelled.
    if (sys)
        sys->SetField(QStringLiteral("PDF_DATADIR"), QFileInfo(file).absolutePath() + u'/');
    return WriteRoomPDF(file);
}

bool TRoomPrinter::WriteRoomPDF(const QString& fileName)
{
    TGenericDataSet set;
    TRoomPrintSettings s;
    // Set only for the time of prepare, where it selects the PDF form and fills in its file field.
    // It is cleared before any return, otherwise the next paper print would open the PDF form.
    FPdfFile = fileName;
    const bool confirmed = prepare(set, s);
    FPdfFile.clear();
    if (!confirmed)
        return false;
    // The PDF takes its paper size from the current printer as well, and it is read only now
    // because the dialog may have changed that printer.
    const TPrintPageMetrics m = PrintPageMetrics(CurrentRoomPrinter());
    // A tiled plan is one page of the output size; a single page keeps the
    // paper's size with the room fitted into its margins.
    const QSizeF pageMM = s.tiled ? s.outputSize : QSizeF(m.paperWidth, m.paperHeight);
    // A tiled plan gets here with a width of 0 when the width field is empty or cannot be read.
    if (pageMM.width() < 1 || pageMM.height() < 1) {
        ShowErrorMessage(QStringLiteral("ROOMPRT_PDF_FAILED"), {fileName});
        return false;
    }
    // Written beside the file first, so that a failure leaves the old file.
    const QString temp = fileName + QStringLiteral(".part");
    bool ok = false;
    {
        // The writer lives in its own block, so that it is destroyed and the file closed before
        // the rename below.
        QPdfWriter pdf(temp);
        pdf.setTitle(FRoom->EName());
        pdf.setCreator(QStringLiteral("Orvanel"));
        pdf.setResolution(600);
        // The size already has its sides the right way round. Portrait keeps them as given,
        // whereas Landscape would turn the page.
        pdf.setPageLayout(QPageLayout(QPageSize(pageMM, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF()));
        QPainter g;
        if (g.begin(&pdf)) {
            const double perMM = pdf.resolution() / 25.4;
            g.scale(perMM, perMM);
            // The page is as large as the plan, so margins, page shifts and cut marks do not apply
            // here.
            if (s.tiled) {
                const double scale = s.outputSize.width() / std::max(FRoom->EWidth(), 1);
                g.scale(scale, scale);
                drawRoom(g, s.options);
            } else {
                printSingle(g, m, s, false);
            }
            ok = g.end();
        }
    }
    if (ok) {
        // QFile::rename does not overwrite an existing file, so the old one must go first. This
        // happens only once the new PDF is complete.
        QFile::remove(fileName);
        ok = QFile::rename(temp, fileName);
    }
    if (!ok) {
        QFile::remove(temp);
        ShowErrorMessage(QStringLiteral("ROOMPRT_PDF_FAILED"), {fileName});
    }
    return ok;
}

void TRoomPrinter::RenderPrintPreview(QPainter& g, const QRect& area, TGenericDataSet& values)
{
    // The pages lie on the dialog's own background, whatever the form gave
    // the area.
    g.fillRect(area, QGuiApplication::palette().color(QPalette::Window));
    // Ten pixels are kept free below for the frame and the shadow, so a smaller area would give a
    // scale of zero or less.
    if (!FRoom || area.width() <= 10 || area.height() <= 10)
        return;
    const TPrintPageMetrics m = PrintPageMetrics(CurrentRoomPrinter());
    const TRoomPrintSettings s = ReadPrintSettings(values, FRoom.get(), canvasOptions(),
                                                   QSizeF(m.printableWidth, m.printableHeight));
    const QSizeF extent = printedExtent(FRoom.get(), areaOf(s));
    double p = 0;
    // A single page is treated as a grid of one sheet without overlap, so the drawing below serves
    // both kinds of print.
    TTileGrid grid{1, 1, m.printableWidth, m.printableHeight};
    int overlap = 0;
    if (s.tiled) {
        p = s.outputSize.width() / (s.hasArea ? extent.width() : std::max(FRoom->EWidth(), 1));
        // With an overlap that is too large the preview falls back to one sheet, while the page
        // count field carries the message.
        if (!TiledGrid(m, s.outputSize.width(), s.outputSize.height(), s.margins, s.overlap, grid))
            grid = TTileGrid{1, 1, m.printableWidth, m.printableHeight};
        else
            overlap = s.overlap;
    } else {
        p = std::min((m.paperWidth - s.margins.left - s.margins.right) / extent.width(),
                     (m.paperHeight - s.margins.top - s.margins.bottom) / extent.height());
    }
    // Size of all sheets laid over one another, in millimetres. Paper of 210, a printable width of
    // 200, an overlap of 15 and 4 columns give 840 - 25 * 3 = 765, the same as 210 + 3 * 185.
    const double wx = m.paperWidth * grid.columns - (m.paperWidth - m.printableWidth + overlap) * (grid.columns - 1);
    const double wy = m.paperHeight * grid.rows - (m.paperHeight - m.printableHeight + overlap) * (grid.rows - 1);
    if (wx <= 0 || wy <= 0 || p <= 0)
        return;
    // Pixels per millimetre, with the tighter direction deciding so that all sheets fit into the
    // area.
    const double f = std::min((area.width() - 10) / wx, (area.height() - 10) / wy);
    g.save();
    g.translate(area.topLeft());
    g.scale(f, f);
    // The grey rectangle is the shadow, 5 mm down and to the right; the white one drawn after it
    // leaves only its edge visible.
    g.fillRect(QRectF(5, 5, wx, wy), QColor(128, 128, 128));
    g.fillRect(QRectF(0, 0, wx, wy), Qt::white);
    g.setPen(QPen(Qt::black, 0));
    g.drawRect(QRectF(0, 0, wx, wy));

    // Expects a painter in millimetres with its origin at the corner of the first sheet. It leaves
    // scale and clip changed, so callers save the painter around it or discard it.
    auto paintRoom = [&](QPainter& r) {
        r.setRenderHint(QPainter::Antialiasing, true);
        r.setRenderHint(QPainter::SmoothPixmapTransform, true);
        r.setRenderHint(QPainter::TextAntialiasing, true);
        r.translate(s.margins.left, s.margins.top);
        r.scale(p, p);
        enterArea(r, s);
        drawRoom(r, s.options);
    };
    if (m.monochrome) {
        // Only pixels can be turned grey, so the room goes through an image first. Its transparent
        // ground lets the white sheet show through.
        QImage img(area.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter r(&img);
            // Only the scale is needed, as the image's own origin already stands for the corner of
            // the area.
            r.scale(f, f);
            paintRoom(r);
        }
        toGreyscale(img);
        g.save();
        // The image is already in pixels; with the millimetre scale still set it would be scaled a
        // second time.
        g.resetTransform();
        g.drawImage(area.topLeft(), img);
        g.restore();
    } else {
        g.save();
        paintRoom(g);
        g.restore();
    }
    g.setPen(Qt::NoPen);
    const QColor strip(192, 192, 192, 128);
    for (int i = 1; i < grid.columns; ++i) {
        // The shaded band is where two sheets overlap, less the cut strip. With a printable width
        // of 200, an overlap of 15 and an offset of 5, the first one starts at 185 + 5 + 5 = 195
        // and is 10 wide.
        const double x = i * (m.printableWidth - overlap);
        g.fillRect(QRectF(x + m.offsetX + kCutStrip, 0, overlap - kCutStrip, wy), strip);
    }
    for (int j = 1; j < grid.rows; ++j) {
        const double y = j * (m.printableHeight - overlap);
        g.fillRect(QRectF(0, y + m.offsetY + kCutStrip, wx, overlap - kCutStrip), strip);
    }
    // The painter is scaled by f, so a width of 1 / f comes out as one pixel.
    g.setPen(QPen(QColor(0, 0, 0, 128), 1 / f));
    g.setBrush(Qt::NoBrush);
    for (int i = 0; i < grid.columns; ++i)
        for (int j = 0; j < grid.rows; ++j)
            g.drawRect(QRectF(i * (m.printableWidth - overlap), j * (m.printableHeight - overlap), m.paperWidth,
                              m.paperHeight));
    g.restore();
}

TdynamicFrame::TGetRenderProc TRoomPrinter::RenderProc(const QString& renderId)
{
    // Other ids get an empty procedure, as this object draws only the preview.
    if (renderId.compare(QLatin1String("ROOMPRT_PREVIEW"), Qt::CaseInsensitive) != 0)
        return {};
    // The values are fetched from the render area at each paint, so the preview follows the form's
    // data. Nothing is drawn once the printer object is gone or when the widget is not a
    // TRenderArea.
    return [self = QPointer<TRoomPrinter>(this)](QPainter& g, const QRect& rect, QWidget* area) {
        const auto* renderArea = dynamic_cast<TRenderArea*>(area);
        TGenericDataSet* values = renderArea ? renderArea->GetFormDataset() : nullptr;
        if (self && values)
            self->RenderPrintPreview(g, rect, *values);
    };
}

// ---------------------------------------------------------------------------

namespace {

// Runs one job at a time for a main window. Dialogs keep handling events, so a second print
// command can arrive while the first is still open; the printing flag turns it away with false.
template <class F>
bool runRoomPrint(TRoomCanvas* canvas, F&& job)
{
    TOVMainForm* mf = canvas ? canvas->MainWindow() : nullptr;
    if (!canvas || !canvas->ObjTree() || (mf && mf->IsPrinting()))
        return false;
    if (mf)
        mf->SetPrinting(true);
    bool ok = false;
    // Every exception ends here as a failed job, so the flag below is reset in any case and later
    // prints are not blocked. The printer object is destroyed before that.
    try {
        TRoomPrinter printer(canvas);
        ok = job(printer);
    } catch (...) {
        ok = false;
    }
    if (mf)
        mf->SetPrinting(false);
    return ok;
}

} // namespace

// False covers a cancelled dialog, a failed job, a missing room and a job that is already running.
bool PrintRoomOfCanvas(TRoomCanvas* canvas)
{
    return runRoomPrint(canvas, [](TRoomPrinter& p) { return p.Print(); });
}

// Takes the same guard as printing, so a print and a PDF export from one main window cannot
// overlap.
bool SaveRoomPDFOfCanvas(TRoomCanvas* canvas)
{
    return runRoomPrint(canvas, [](TRoomPrinter& p) { return p.SavePDF(); });
}
