#pragma once
// The report preview: the dockable window in which a report of the open
// event is run and shown page by page at a zoom, with rulers on request;
// from it the report is printed, saved as PDF, sent by mail and its settings
// edited. With one shared window for all reports it shows a report selector.

#include "controls/commandtable.h"
#include "controls/dockform.h"
#include "foundation/drawing.h"
#include "foundation/objectref.h"
#include "reports/pgxview.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QMenu;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolBar;
class TOVMainForm;
class TOV_Document;
class TOV_Report;
class TProgramState;

// The zoom steps of the zoom box, largest first.
inline constexpr int kPreviewZoomSteps[] = {200, 150, 125, 100, 75, 50, 25};
// The step after the first step that is at least `zoom` (the largest step is
// never looked at); `zoom` itself when there is none.
int NextZoomStep(int zoom);
// The step before the first step, from the largest down, that is at most
// `zoom` (the smallest is never looked at); `zoom` itself when there is none.
int PreviousZoomStep(int zoom);
// The digits of a zoom text as a number; 0 when it has none.
int ParseZoomText(const QString& text);

// Draws the entries of the report selector: the report's name one pixel
// from the left, every entry of one fixed height.
class TReportEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The text an entry shows; an entry that carries no report has one too.
    static QString EntryText(const QModelIndex& index);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// What the maker of a preview window hands it.
struct TPgxViewerServices {
    // The settings dialog of a report; true on OK. Without it the window's
    // settings button does nothing.
    std::function<bool(TOV_Report*)> configureReport;
    // Gives one of the window's actions its caption, hint and picture.
    // Without it the window reads captions and hints from the language
    // files itself.
    std::function<void(QAction*)> translateAction;
    // The main window's services: its commands that the context menu's
    // definition may name beside the window's own. nullptr: none.
    TOVMainForm* mainForm = nullptr;
};

class TPgxViewer : public TDockableForm {
    Q_OBJECT
public:
    // The window shows the reports of the open event of `state`.
    explicit TPgxViewer(TProgramState& state, QWidget* parent = nullptr, TPgxViewerServices services = {});
    ~TPgxViewer() override;

    // ---- The report shown --------------------------------------------------
    // The window holds its report through a handle: it reads nullptr once
    // the report left the event (the window never frees it).
    TOV_Report* EReport() const { return FReport.get(); }
    void SetEReport(TOV_Report* report);
    int ECurrentPage() const;
    // n >= 0: shows page n (from 0); negative n does nothing.
    void SetECurrentPage(int n);
    bool EMultiReportView() const { return FMultiReportView; }
    void SetEMultiReportView(bool flag);
    void UpdateCaption();
    // Refills the report selector from the open event's reports (shared
    // window only).
    void UpdateReportList();
    void UpdateFormUIL() override;

    // Runs the report and shows its first page. False, after telling the
    // user, when the report's template cannot be used.
    bool ExecuteReport();
    // The report's document (made on first use); nullptr without a report or
    // when its template cannot be read (the user is told).
    TOV_Document* Document();

    // ---- Zoom ----------------------------------------------------------------
    // The zoom actions: tag -1 fits the width, -2 the height, any other tag
    // is a zoom in percent.
    void ZoomToTag(int tag);
    // Sets a zoom from the zoom box or the steps; values below 1 are not
    // taken (the box shows the zoom in force again).
    void SetZoomValue(int zoom);
    int OutputZoomFactor() const { return FOutputZoomFactor; }

    // ---- Commands --------------------------------------------------------------
    // The print dialog (through the prompt service), then the chosen pages on
    // the printer; failures are shown. True when the printer took them.
    bool PrintReport();
    // Asks for a file and writes the report as PDF there. True when written.
    bool SaveAsPdf();
    // Writes the PDF into a private folder and hands it to the mail client;
    // a failure is shown. True when the mail client took it.
    bool SendAsPdf();
    // The report's settings dialog, then the report runs again.
    bool ConfigureReport();

    QAction* Action(const QString& name) const;
    TPgxPainter* Painter() const { return FPgxPainter; }
    QComboBox* ZoomCombo() const { return FZoomCombo; }
    QLineEdit* PageNumberEdit() const { return FPageEdit; }
    QLabel* PageCountLabel() const { return FPageCountLabel; }
    QComboBox* ReportSelector() const { return FReportSelCombo; }
    // The page area's context menu.
    QMenu* DocZoomPopupMenu() const { return FDocZoomPopupMenu; }
    TOVUnit RulerUnit() const { return FRulerUnit; }
    // Switches the ruler unit between centimetres and inches (a click on the
    // corner box).
    void ToggleRulerUnit();
    // Runs every action's update rule now.
    void UpdateActions();

signals:
    // The window is being freed (still whole): whoever keeps it lets go.
    void aboutToBeDestroyed(TPgxViewer* view);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A report that was bound but never run runs when its window first shows.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildActions();
    void buildToolbars();
    void translateActions();
    void showZoomInBox();
    void resizePainter();
    void takeZoomBox();
    void takePageBox();
    void gotoPage(int tag);
    void applyFit();
    void reportSelected(int index);
    void updateRulers();
    void scheduleFirstRun();
    // Document(), and a message when the window shows no report.
    TOV_Document* ReportDocument();
    // The PDF road into file; failures are shown.
    bool WritePdf(TOV_Document& document, const QString& file);

    TProgramState& FState;
    TPgxViewerServices FServices;
    TPgxPainter* FPgxPainter = nullptr;
    QScrollArea* FScrollBox = nullptr;
    QWidget* FHorizontalRuler = nullptr;
    QWidget* FVerticalRuler = nullptr;
    QLabel* FCornerBox = nullptr;
    QWidget* FRulerStrip = nullptr;
    QToolBar* FToolBar = nullptr;
    QAction* FReportSelBar = nullptr;
    QMenu* FDocZoomPopupMenu = nullptr;
    QComboBox* FReportSelCombo = nullptr;
    QComboBox* FZoomCombo = nullptr;
    QLineEdit* FPageEdit = nullptr;
    QLabel* FPageCountLabel = nullptr;
    // The zoom, page, output and ruler commands.
    TCommandTable FCommands{this, {}};

    int FCurrentPage = 0;
    int FOutputZoomFactor = 100;
    TOVUnit FRulerUnit = ovUnitCentimeter;
    bool FMultiReportView = false;
    bool FFilling = false;
    bool FRan = false;
    TZoomFitType FFit = zftNone;
    TRef<TOV_Report> FReport;
    std::unique_ptr<TOV_Document> FDocument;
};
