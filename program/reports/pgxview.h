#pragma once
// One PGX document and its pages on an output: TPgxView (no widget) reads
// the text and draws pages; TPgxPainter is the control that shows one page
// at a zoom; PrintPgxPages puts pages on a printer.

#include "reports/pgx.h"
#include "reports/pgxpainter.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <map>

class QPainter;
class QPrinter;
class TSVGContextMap;
class TEventDataset;
class TProgramState;

class TPgxView {
public:
    // Pictures of rooms and tables on the pages show the open event of
    // `state` (nullptr: none are drawn).
    explicit TPgxView(TProgramState* state);
    ~TPgxView();

    // Forgets the last document and reads the lines. False, with
    // ErrorText(), when the text holds a fault; the pages before it stay.
    bool SetPgxData(const QStringList& input);
    const QString& ErrorText() const { return FErrorText; }
    void Reset()
    {
        frenderer.Reset();
        FTextRegions.clear();
    }

    int PageCount() const { return frenderer.PageCount(); }
    // Page sizes in twips; each page has its own.
    int TwipsPageWidth(int pageno = 0) const { return frenderer.GetPageWidth(pageno) / 50; }
    int TwipsPageHeight(int pageno = 0) const { return frenderer.GetPageHeight(pageno) / 50; }
    // 0 portrait, 1 landscape (see TPgxRenderer::PageLandscape).
    int PageOrientation(int pageno = 0) const { return frenderer.PageLandscape(pageno) ? 1 : 0; }
    // The renderer's orientation override; printing and the print dialog
    // take the orientation it gives.
    const TPgxRenderer::TPageOrientationOverrideEvent& OnGetPageOrientation() const
    {
        return frenderer.OnGetPageOrientation;
    }
    void SetOnGetPageOrientation(TPgxRenderer::TPageOrientationOverrideEvent handler)
    {
        frenderer.OnGetPageOrientation = std::move(handler);
    }
    // "paperbin0" outside 1..PageCount, else the page's paper bin.
    QString getPagePaperBin(int wPage) const;
    void SetBackgroundForm(const QString& form) { frenderer.setDocProperty(QStringLiteral("BACKGROUNDFORM"), form); }

    // Draws page pageno (from 0) with its top-left corner at the painter's
    // origin, one point becoming zoomfactor/100 points of the painter's
    // coordinates. While printing, images marked print-ignore are left out.
    // The SVG regions of the page go into contextMap when one is given.
    void OutputPage(QPainter& g, int pageno, double zoomfactor, bool printing = false,
                    TSVGContextMap* contextMap = nullptr);
    TPgxRenderer& Renderer() { return frenderer; }
    // The runs of text of a page (from 0), measured once per page.
    const std::vector<TPgxTextRegion>& TextRegions(int pageno);

private:
    TEventDataset* openEvent() const;

    TProgramState* FState;
    TPgxRenderer frenderer;
    std::map<int, std::vector<TPgxTextRegion>> FTextRegions;
    TPgxParser FParser{&frenderer};
    QString FErrorText;
};

enum TZoomFitType { zftNone, zftFitHeight, zftFitWidth };

// The control that shows one page of a report at a zoom, with a shadow.
class TPgxPainter : public QWidget {
public:
    // Its pages show the rooms of the open event of `state` (see TPgxView).
    explicit TPgxPainter(TProgramState* state, QWidget* parent = nullptr);

    bool SetPgxData(const QStringList& input);
    TPgxView& PgxView() { return FPgxView; }

    int CurrentPage() const { return FCurrentPage; }
    void SetCurrentPage(int page);
    int Zoomfactor() const { return FZoomfactor; }
    // At least 1 percent, at most 1000.
    void SetZoomfactor(int zoom);
    void SetZoomFitType(TZoomFitType fit, const QSize& pageArea);
    // The size the control wants at its zoom: the page and 10 pixels.
    QSize sizeHint() const override;
    // The page at the control's zoom as it paints it (cached).
    const QImage& PageImage();
    int PageDrawCount() const { return FDrawCount; }

    // Text selection: dragging with the left button selects on the page
    // shown, a Shift+click extends the selection to the point clicked, on
    // this page or another one (the selection stays while pages are
    // turned); Ctrl+C copies. Positions are widget pixels.
    void SetSelection(const QPoint& from, const QPoint& to);
    // Moves the selection's end to the text at the pixel of the page shown;
    // false (nothing changed) without a selection or when no text is there.
    bool ExtendSelection(const QPoint& to);
    void ClearSelection();
    bool HasSelection() const { return FSelStart.region >= 0 && FSelEnd.region >= 0; }
    // The selected text: pieces on one line joined by a space, lines and
    // pages by CR LF.
    QString GetSelectedText();
    // The page point under a widget pixel.
    QPointF PagePoint(const QPoint& pixel) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double Dpi() const;
    TPgxView FPgxView;
    int FCurrentPage = 0;
    int FZoomfactor = 100;
    TZoomFitType FZoomFitType = zftNone;
    struct TSelPos {
        int page = -1, region = -1, pos = -1;
    };
    TSelPos HitText(const QPoint& pixel);
    // The selection ordered (page, region, character).
    std::pair<TSelPos, TSelPos> OrderedSelection() const;
    // The selected part of a page: regions [first.region, last.region], from
    // character first.pos of the first to last.pos of the last (inclusive).
    // False when the page has none of the selection.
    bool SelectedSpan(int page, TSelPos& first, TSelPos& last);
    TSelPos FSelStart, FSelEnd;
    QPoint FPressPos;
    QImage FCachedPageImage;
    int FCachedPageNo = -1, FCachedZoomfactor = -1;
    int FDrawCount = 0;
};

// Prints pages from..to (1-based) of the view on the printer, each page in
// its own size and orientation unless landscape/portrait is forced
// (orientation 0 portrait, 1 landscape, 2 as the pages declare). True only
// when the printer took every page; errorText says why not.
bool PrintPgxPages(TPgxView& view, QPrinter& printer, int from, int to, int orientation, QString* errorText);

class TOV_Document;
// Runs the report and prints every page on the printer without a dialog
// (orientation as for PrintPgxPages). True only when the printer took the
// pages.
bool OutputReportToPrinter(TOV_Document& document, QPrinter& printer, int orientation, QString* errorText);
