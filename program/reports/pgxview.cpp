#include "reports/pgxview.h"

#include "foundation/ovuil.h"
#include "reports/pgxpainter.h"
#include "reports/reportdocument.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScreen>

#include <cmath>

TPgxView::TPgxView() = default;
TPgxView::~TPgxView() = default;

bool TPgxView::SetPgxData(const QStringList& input)
{
    frenderer.Reset();
    const bool ok = FParser.parse(input);
    FErrorText = FParser.errorText();
    return ok;
}

QString TPgxView::getPagePaperBin(int wPage) const
{
    if (wPage < 1 || wPage > PageCount())
        return QStringLiteral("paperbin0");
    return frenderer.Page(wPage - 1)->getproperty(QStringLiteral("paperbin"));
}

void TPgxView::OutputPage(QPainter& g, int pageno, double zoomfactor, bool printing)
{
    g.save();
    g.scale(zoomfactor / 100.0, zoomfactor / 100.0);
    TPgxPainterDriver driver(g);
    driver.SetPrinting(printing);
    frenderer.setOutputDevice(&driver);
    try {
        frenderer.renderPage(pageno);
    } catch (...) {
        frenderer.setOutputDevice(nullptr);
        g.restore();
        throw;
    }
    frenderer.setOutputDevice(nullptr);
    g.restore();
}

// ---------------------------------------------------------------------------

TPgxPainter::TPgxPainter(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

bool TPgxPainter::SetPgxData(const QStringList& input)
{
    FCachedPageImage = QImage();
    FCachedPageNo = -1;
    const bool ok = FPgxView.SetPgxData(input);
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
    FZoomfactor = std::clamp(zoom, 1, 1000);
    updateGeometry();
    update();
}

double TPgxPainter::Dpi() const { return logicalDpiX() > 0 ? logicalDpiX() : 96.0; }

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

QSize TPgxPainter::sizeHint() const
{
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96.0;
    const double z = FZoomfactor / 100.0;
    return QSize(static_cast<int>(std::nearbyint((FPgxView.TwipsPageWidth(FCurrentPage) / 1440.0 * dpi + 10) * z)),
                 static_cast<int>(std::nearbyint((FPgxView.TwipsPageHeight(FCurrentPage) / 1440.0 * dpi + 10) * z)));
}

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
        QPainter g(&img);
        g.scale(dpi / 72, dpi / 72);
        FPgxView.OutputPage(g, FCurrentPage, FZoomfactor);
        g.resetTransform();
        g.setPen(Qt::black);
        g.drawRect(0, 0, w - 1, h - 1);
    }
    ++FDrawCount;
    FCachedPageImage = img;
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
    p.fillRect(QRect(QPoint(off, off), page.size()), QColor(0, 0, 0, 128));
    p.drawImage(0, 0, page);
}

// ---------------------------------------------------------------------------

bool PrintPgxPages(TPgxView& view, QPrinter& printer, int from, int to, int orientation, QString* errorText)
{
    auto fail = [&](const QString& key, const QString& def) {
        if (errorText)
            *errorText = LocalizedText(QStringLiteral("PROMPT_TEXTS"), key, def);
        return false;
    };
    from = std::max(from, 1);
    to = std::min(to, view.PageCount());
    if (from > to)
        return fail(QStringLiteral("REPORT_PRINT_NOPAGES"), QStringLiteral("The report has no pages to print."));
    auto layoutOf = [&](int page) {
        const QSizeF size(view.TwipsPageWidth(page) / 20.0, view.TwipsPageHeight(page) / 20.0);
        const bool landscape = orientation == 2 ? view.PageOrientation(page) == 1 : orientation == 1;
        QSizeF portrait = size.width() > size.height() ? size.transposed() : size;
        return QPageLayout(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                           landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    };
    printer.setFullPage(true);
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
        g.save();
        // Page coordinates count from the paper's corner, in points.
        const double sx = printer.logicalDpiX() / 72.0, sy = printer.logicalDpiY() / 72.0;
        g.scale(sx, sy);
        view.OutputPage(g, page - 1, 100, true);
        g.restore();
    }
    const bool ended = g.end();
    if (!ended || printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        return fail(QStringLiteral("REPORT_PRINT_FAILED"), QStringLiteral("The printer did not take the report."));
    return true;
}

bool OutputReportToPrinter(TOV_Document& document, QPrinter& printer, int orientation, QString* errorText)
{
    TPgxView view;
    if (!view.SetPgxData(document.Execute())) {
        if (errorText)
            *errorText = view.ErrorText();
        return false;
    }
    return PrintPgxPages(view, printer, 1, view.PageCount(), orientation, errorText);
}
