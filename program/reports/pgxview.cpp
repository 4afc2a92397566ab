/*
 * Shows, selects, copies and prints the pages of a parsed PGX report. A TPgxView parses the input
 * and draws single pages by lending its renderer a short-lived painter driver; TPgxPainter is the
 * widget around such a view, and PrintPgxPages sends the same pages to a printer. Text selection
 * rests on the runs that the driver records when a page is drawn on a scratch picture, so mouse
 * positions, copied text and highlight all use the same region indexes. Data must be set before
 * pages can be drawn, and pages count from 0 except in the print range and the paper bin query.
 */
#include "reports/pgxview.h"

#include "event/reportlist.h"
#include "foundation/ovuil.h"
#include "foundation/programstate.h"
#include "reports/pgxpainter.h"
#include "reports/reportdocument.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScreen>

#include <tuple>

#include <cmath>

TPgxView::TPgxView(TProgramState* state) : FState(state) {}
TPgxView::~TPgxView() = default;

// The error text is taken over on success as well as on failure, so it belongs to the latest
// input.
bool TPgxView::SetPgxData(const QStringList& input)
{
    Reset();
    const bool ok = FParser.parse(input);
    FErrorText = FParser.errorText();
    return ok;
}

// Without a program state there is no event, and the driver then leaves out the rooms and tables
// that a page names.
TEventDataset* TPgxView::openEvent() const { return FState ? FState->EventData() : nullptr; }

// Takes a page number counted from 1, unlike OutputPage and TextRegions; a number outside the
// document gives "paperbin0".
QString TPgxView::getPagePaperBin(int wPage) const
{
    if (wPage < 1 || wPage > PageCount())
        return QStringLiteral("paperbin0");
    return frenderer.Page(wPage - 1)->getproperty(QStringLiteral("paperbin"));
}

// Draws one page, counted from 0, on a painter that the caller has already scaled to points; the
// zoom in percent is multiplied on top. At 96 dpi and 150 percent a point becomes 96 / 72 * 1.5 =
// 2 pixels.
void TPgxView::OutputPage(QPainter& g, int pageno, double zoomfactor, bool printing, TSVGContextMap* contextMap)
{
    g.save();
    g.scale(zoomfactor / 100.0, zoomfactor / 100.0);
    TPgxPainterDriver driver(g);
    driver.SetEvent(openEvent());
    driver.SetPrinting(printing);
    driver.SetContextMap(contextMap);
    frenderer.setOutputDevice(&driver);
    try {
        frenderer.renderPage(pageno);
    } catch (...) {
        // The driver lives on this stack frame, so the renderer has to let go of it on the error
        // path too, or it would keep a dangling pointer. The painter gets its state back before
        // the error goes on to the caller.
        frenderer.setOutputDevice(nullptr);
        g.restore();
        throw;
    }
    frenderer.setOutputDevice(nullptr);
    g.restore();
}

// Gives the runs of text of a page, drawing the page once on the first request and answering later
// ones from FTextRegions. A page outside the document gets an empty list.
const std::vector<TPgxTextRegion>& TPgxView::TextRegions(int pageno)
{
    auto it = FTextRegions.find(pageno);
    if (it != FTextRegions.end())
        return it->second;
    // The entry exists before the drawing starts, so the driver writes straight into the stored
    // list, and a page that fails halfway is not drawn again on the next call.
    std::vector<TPgxTextRegion>& regions = FTextRegions[pageno];
    if (pageno < 0 || pageno >= PageCount())
        return regions;
    // Measured on a small picture: only the driver's record of the texts
    // is kept.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter g(&scratch);
    TPgxPainterDriver driver(g);
    driver.SetEvent(openEvent());
    driver.SetTextRegions(&regions);
    frenderer.setOutputDevice(&driver);
    try {
        frenderer.renderPage(pageno);
    } catch (...) {
        // The regions drawn before the fault stay.
    }
    frenderer.setOutputDevice(nullptr);
    return regions;
}

// ---------------------------------------------------------------------------

TPgxPainter::TPgxPainter(TProgramState* state, QWidget* parent) : QWidget(parent), FPgxView(state)
{
    // Qt does not clear the background of an opaque widget, so paintEvent must fill the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A click gives the widget the keyboard focus, without which the copy shortcut would not reach
    // keyPressEvent.
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
}

// Turns a widget pixel into page points, the reverse of the scaling in PageImage. At 96 dpi a
// pixel is 0.75 points at 100 percent and 0.375 at 200 percent. No offset is needed because the
// page is painted at the widget's corner.
QPointF TPgxPainter::PagePoint(const QPoint& pixel) const
{
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96.0;
    const double scale = 72.0 / (dpi * FZoomfactor / 100.0);
    return QPointF(pixel.x() * scale, pixel.y() * scale);
}

// The first run in drawing order that contains the point wins. TextHitTest answers negative codes
// for points outside a run, so only results from 0 up count; callers take a negative region as no
// hit.
TPgxPainter::TSelPos TPgxPainter::HitText(const QPoint& pixel)
{
    const QPointF pt = PagePoint(pixel);
    const auto& regions = FPgxView.TextRegions(FCurrentPage);
    for (size_t i = 0; i < regions.size(); ++i) {
        const int hit = regions[i].TextHitTest(pt);
        if (hit >= 0)
            return {FCurrentPage, static_cast<int>(i), hit};
    }
    return {};
}

// The start must lie on text, otherwise the selection is cleared. An end beside the text falls
// back to the start, and as both ends are inclusive, that selects one character.
void TPgxPainter::SetSelection(const QPoint& from, const QPoint& to)
{
    const TSelPos start = HitText(from);
    const TSelPos end = HitText(to);
    if (start.region < 0) {
        ClearSelection();
        return;
    }
    FSelStart = start;
    FSelEnd = end.region >= 0 ? end : start;
    update();
}

// Moves only the far end; the start stays as the anchor. Returns false and changes nothing when
// there is no selection or the point misses the text.
bool TPgxPainter::ExtendSelection(const QPoint& to)
{
    const TSelPos end = HitText(to);
    if (!HasSelection() || end.region < 0)
        return false;
    FSelEnd = end;
    update();
    return true;
}

void TPgxPainter::ClearSelection()
{
    FSelStart = FSelEnd = TSelPos();
    update();
}

// Puts the ends in reading order by page, then region, then character. It works on copies, since
// FSelStart has to remain the anchor even when the user drags backwards.
std::pair<TPgxPainter::TSelPos, TPgxPainter::TSelPos> TPgxPainter::OrderedSelection() const
{
    TSelPos a = FSelStart, b = FSelEnd;
    if (std::tie(b.page, b.region, b.pos) < std::tie(a.page, a.region, a.pos))
        std::swap(a, b);
    return {a, b};
}

// Cuts the selection down to one page, both ends inclusive. For a selection from page 1, region 4
// to page 3, region 0, character 5, page 2 is covered whole and page 3 from its first character to
// character 5. Only the first region is checked against the list, so callers must bound their
// loops by its size.
bool TPgxPainter::SelectedSpan(int page, TSelPos& first, TSelPos& last)
{
    if (!HasSelection())
        return false;
    const auto [a, b] = OrderedSelection();
    if (page < a.page || page > b.page)
        return false;
    const auto& regions = FPgxView.TextRegions(page);
    if (regions.empty())
        return false;
    // Pages after the first end's start at their first character, pages
    // before the second end's run to their last.
    first = page == a.page ? a : TSelPos{page, 0, 0};
    if (page == b.page) {
        last = b;
    } else {
        const int lastRegion = static_cast<int>(regions.size()) - 1;
        // An empty last run gives position -1, which GetSelectedText turns into a piece of length
        // 0 and paintEvent skips.
        last = {page, lastRegion, static_cast<int>(regions.back().FText.size()) - 1};
    }
    return first.region < static_cast<int>(regions.size());
}

QString TPgxPainter::GetSelectedText()
{
    if (!HasSelection())
        return {};
    const auto [a, b] = OrderedSelection();
    QString text;
    for (int page = a.page; page <= b.page; ++page) {
        TSelPos first, last;
        if (!SelectedSpan(page, first, last))
            continue;
        const auto& regions = FPgxView.TextRegions(page);
        QString pageText;
        double previousY = 0;
        for (int i = first.region; i <= last.region && i < static_cast<int>(regions.size()); ++i) {
            const TPgxTextRegion& r = regions[static_cast<size_t>(i)];
            const int from = i == first.region ? first.pos : 0;
            const int to = i == last.region ? last.pos : static_cast<int>(r.FText.size()) - 1;
            // Both positions are inclusive, hence the one added: characters 2 to 5 are four
            // characters.
            const QString piece = r.FText.mid(from, to - from + 1);
            // Runs whose baselines lie less than 5 points from the run before count as one line
            // and are joined by a space: 100 and 103 share a line, 100 and 112 do not.
            if (std::abs(r.FPos.y() - previousY) < 5)
                pageText += u' ';
            else if (!pageText.isEmpty())
                pageText += QStringLiteral("\r\n");
            pageText += piece;
            previousY = r.FPos.y();
        }
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += pageText;
    }
    return text;
}

void TPgxPainter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Shift+click carries the selection on, from whatever page it began on.
    if ((event->modifiers() & Qt::ShiftModifier) && ExtendSelection(event->position().toPoint()))
        return;
    FPressPos = event->position().toPoint();
    // Until the mouse moves, the selection is the character under the press, or nothing when the
    // press was beside the text.
    SetSelection(FPressPos, FPressPos);
}

// Positions off the text leave the selection as it was, so dragging across gaps does not lose it.
// A drag that began beside the text selects nothing, as there is no anchor to extend from.
void TPgxPainter::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    ExtendSelection(event->position().toPoint());
}

void TPgxPainter::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy) && HasSelection()) {
        QGuiApplication::clipboard()->setText(GetSelectedText());
        return;
    }
    // A copy key without a selection goes on to the base class, and the clipboard keeps its
    // content.
    QWidget::keyPressEvent(event);
}

bool TPgxPainter::SetPgxData(const QStringList& input)
{
    // The cached picture and the selection's region indexes belong to the old pages, and the cache
    // check in PageImage would not notice new data under the same page number and zoom.
    FCachedPageImage = QImage();
    FCachedPageNo = -1;
    FSelStart = FSelEnd = TSelPos();
    const bool ok = FPgxView.SetPgxData(input);
    // The page shown is kept as far as the new report reaches; with no pages at all the index
    // becomes 0.
    FCurrentPage = std::clamp(FCurrentPage, 0, std::max(0, FPgxView.PageCount() - 1));
    updateGeometry();
    update();
    return ok;
}

void TPgxPainter::SetCurrentPage(int page)
{
    FCurrentPage = std::clamp(page, 0, std::max(0, FPgxView.PageCount() - 1));
    update();
}

void TPgxPainter::SetZoomfactor(int zoom)
{
    // The lower bound of 1 also keeps PagePoint from dividing by zero.
    FZoomfactor = std::clamp(zoom, 1, 1000);
    updateGeometry();
    update();
}

double TPgxPainter::Dpi() const { return logicalDpiX() > 0 ? logicalDpiX() : 96.0; }

// Works out the zoom once, from the current page and the given area, leaving 10 pixels free. An
// area 810 pixels wide at 96 dpi and a page of 12,000 twips give 800 * 20 * 72 * 100 / (12,000 *
// 96) = 100 percent. Other fit types are only remembered and leave the zoom alone.
void TPgxPainter::SetZoomFitType(TZoomFitType fit, const QSize& pageArea)
{
    FZoomFitType = fit;
    const double dpi = Dpi();
    if (fit == zftFitWidth)
        SetZoomfactor(static_cast<int>(
            std::nearbyint((pageArea.width() - 10) * 20.0 * 72 * 100 / (FPgxView.TwipsPageWidth(FCurrentPage) * dpi))));
    else if (fit == zftFitHeight)
        SetZoomfactor(static_cast<int>(std::nearbyint((pageArea.height() - 10) * 20.0 * 72 * 100 /
                                                      (FPgxView.TwipsPageHeight(FCurrentPage) * dpi))));
}

// The extra 10 pixels make room for the shadow and grow with the zoom as it does. A page 12,240
// twips wide at 96 dpi and 50 percent asks for (816 + 10) * 0.5 = 413 pixels.
QSize TPgxPainter::sizeHint() const
{
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96.0;
    const double z = FZoomfactor / 100.0;
    return QSize(static_cast<int>(std::nearbyint((FPgxView.TwipsPageWidth(FCurrentPage) / 1440.0 * dpi + 10) * z)),
                 static_cast<int>(std::nearbyint((FPgxView.TwipsPageHeight(FCurrentPage) / 1440.0 * dpi + 10) * z)));
}

// Keeps the picture of one page, valid for its page number and zoom. The size is at least one
// pixel each way, because an empty QImage cannot be painted on.
const QImage& TPgxPainter::PageImage()
{
    if (!FCachedPageImage.isNull() && FCachedPageNo == FCurrentPage && FCachedZoomfactor == FZoomfactor)
        return FCachedPageImage;
    const double dpi = Dpi();
    const double z = FZoomfactor / 100.0;
    const int w = std::max(
        1, static_cast<int>(std::nearbyint(FPgxView.TwipsPageWidth(FCurrentPage) / 20.0 / 72 * z * dpi)));
    const int h = std::max(
        1, static_cast<int>(std::nearbyint(FPgxView.TwipsPageHeight(FCurrentPage) / 20.0 / 72 * z * dpi)));
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    {
        // The inner block ends the painter before the picture is handed to the cache.
        QPainter g(&img);
        g.scale(dpi / 72, dpi / 72);
        FPgxView.OutputPage(g, FCurrentPage, FZoomfactor);
        // Back to pixels for the frame. A one pixel pen reaches one pixel beyond the given width
        // and height, hence the w - 1 and h - 1.
        g.resetTransform();
        g.setPen(Qt::black);
        g.drawRect(0, 0, w - 1, h - 1);
    }
    ++FDrawCount;
    FCachedPageImage = img;
    // The cache keys are set only after the drawing succeeded; an error from OutputPage leaves the
    // earlier entry intact.
    FCachedPageNo = FCurrentPage;
    FCachedZoomfactor = FZoomfactor;
    return FCachedPageImage;
}

void TPgxPainter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    if (FPgxView.PageCount() == 0)
        return;
    const QImage& page = PageImage();
    const int off = static_cast<int>(std::nearbyint(FZoomfactor * 10 / 100.0));
    // The shadow has the page's size, moved right and down by 10 pixels at 100 percent; the page
    // covers all but its right and lower strips.
    p.fillRect(QRect(QPoint(off, off), page.size()), QColor(0, 0, 0, 128));
    p.drawImage(0, 0, page);
    if (!HasSelection())
        return;
    // The selected characters of this page, marked in the highlight colour.
    TSelPos a, b;
    if (!SelectedSpan(FCurrentPage, a, b))
        return;
    const auto& regions = FPgxView.TextRegions(FCurrentPage);
    // Points per pixel, so dividing page points by it gives widget pixels.
    const QPointF unit = PagePoint(QPoint(1000, 1000)) / 1000.0;
    QColor mark = palette().highlight().color();
    mark.setAlpha(96);
    for (int i = a.region; i <= b.region && i < static_cast<int>(regions.size()); ++i) {
        const TPgxTextRegion& r = regions[static_cast<size_t>(i)];
        if (r.FText.isEmpty())
            continue;
        const int first = i == a.region ? a.pos : 0;
        const int last = i == b.region ? b.pos : static_cast<int>(r.FText.size()) - 1;
        // FCharWidths holds running extents, so a character begins where the one before it ends.
        // With 5, 9, 14, 20, 26, characters 2 to 4 reach from 9 to 26.
        const double left = r.FRect.x() + (first > 0 ? r.FCharWidths[static_cast<size_t>(first - 1)] : 0);
        const double right = r.FRect.x() + r.FCharWidths[static_cast<size_t>(std::max(first, last))];
        p.fillRect(
            QRectF(left / unit.x(), r.FRect.y() / unit.y(), (right - left) / unit.x(), r.FRect.height() / unit.y()),
            mark);
    }
}

// ---------------------------------------------------------------------------

bool PrintPgxPages(TPgxView& view, QPrinter& printer, int from, int to, int orientation, QString* errorText)
{
    // Returns false so that each failure can be reported and returned in one statement; the text
    // is dropped when the caller gave no place for it.
    auto fail = [&](const QString& key, const QString& def) {
        if (errorText)
            *errorText = LocalizedText(QStringLiteral("PROMPT_TEXTS"), key, def);
        return false;
    };
    // The range counts from 1 and is cut to the pages there are: 0 to 99 of a three-page report
    // prints 1 to 3.
    from = std::max(from, 1);
    to = std::min(to, view.PageCount());
    if (from > to)
        return fail(QStringLiteral("REPORT_PRINT_NOPAGES"), QStringLiteral("The report has no pages to print."));
    // Takes a page counted from 0. Orientation 2 lets each page decide, 1 forces landscape, and
    // other values give portrait.
    auto layoutOf = [&](int page) {
        const QSizeF size(view.TwipsPageWidth(page) / 20.0, view.TwipsPageHeight(page) / 20.0);
        // A page wider than high goes on a landscape sheet even when the
        // document's printer orientation says portrait: it would be cut off.
        const bool landscape = orientation == 2 ? view.PageOrientation(page) == 1 || size.width() > size.height()
                                                : orientation == 1;
        // QPageLayout expects the upright sheet and turns it itself: a page of 842 by 595 points
        // becomes 595 by 842 with landscape.
        QSizeF portrait = size.width() > size.height() ? size.transposed() : size;
        return QPageLayout(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                           landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    };
    printer.setFullPage(true);
    // The first sheet needs its layout before painting begins; for later ones it is set before
    // newPage, which starts the sheet with it.
    printer.setPageLayout(layoutOf(from - 1));
    QPainter g;
    if (!g.begin(&printer))
        return fail(QStringLiteral("REPORT_PRINT_FAILED"), QStringLiteral("The printer did not take the report."));
    for (int page = from; page <= to; ++page) {
        if (page > from) {
            printer.setPageLayout(layoutOf(page - 1));
            if (!printer.newPage()) {
                g.end();
                return fail(QStringLiteral("REPORT_PRINT_FAILED"),
                            QStringLiteral("The printer did not take the report."));
            }
        }
        // Saved for each page, as the scales would otherwise multiply from sheet to sheet.
        g.save();
        // Page coordinates count from the paper's corner, in points.
        const double sx = printer.logicalDpiX() / 72.0, sy = printer.logicalDpiY() / 72.0;
        g.scale(sx, sy);
        view.OutputPage(g, page - 1, 100, true);
        g.restore();
    }
    // Ending the painter can still fail, so success is reported only after this and the printer's
    // own state have been checked.
    const bool ended = g.end();
    if (!ended || printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        return fail(QStringLiteral("REPORT_PRINT_FAILED"), QStringLiteral("The printer did not take the report."));
    return true;
}

// Runs the report and prints all its pages through a view of its own, built on the document's
// state so that rooms and tables come from that event. A parse error is returned before the
// printer is touched.
bool OutputReportToPrinter(TOV_Document& document, QPrinter& printer, int orientation, QString* errorText)
{
    TPgxView view(document.State());
    if (!view.SetPgxData(document.Execute())) {
        if (errorText)
            *errorText = view.ErrorText();
        return false;
    }
    // A document name the caller has already set on the printer is kept.
    if (printer.docName().isEmpty() && document.OwnerReport())
        printer.setDocName(document.OwnerReport()->Description());
    return PrintPgxPages(view, printer, 1, view.PageCount(), orientation, errorText);
}
