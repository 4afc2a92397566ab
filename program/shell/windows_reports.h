#pragma once
// The report windows of the main window: the preview windows of the event's
// reports and the report commands (preview, print, save as PDF, send by
// mail, add, edit, rename, remove, import, export).

#include "foundation/objectref.h"
#include "platform/prompts.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class TGenericDataSet;
class TOV_Report;
class TShellServices;
class TPgxViewer;

// Registers the report windows with the window factories; the main window
// then installs the report commands when it creates its tool windows.
void RegisterReportsWindows();

// The report commands and the list of open preview windows. One per main
// window; a hidden tool window of the main window.
class TReportWindows : public QWidget {
    Q_OBJECT
public:
    explicit TReportWindows(TShellServices& mainWindow, QWidget* parent = nullptr);
    ~TReportWindows() override;

    const QList<QPointer<TPgxViewer>>& Views() const { return FViews; }
    // SYS_MULTIREPORTVIEW: one shared preview window for all reports.
    bool EMultiReportViews() const;
    // The shared window (made on first use) or a new one; shown.
    TPgxViewer* GetReportView();
    // A new preview window, shared or not by EMultiReportViews, on its tab.
    TPgxViewer* NewReportView();
    // The window that shows the report, made and bound when there is none.
    TPgxViewer* ViewFor(TOV_Report* report);
    void UpdateReportLists();

    // The commands on one report.
    TPgxViewer* PreviewReport(TOV_Report* report);
    bool PrintReport(TOV_Report* report);
    bool SaveReportPdf(TOV_Report* report);
    bool SendReportPdf(TOV_Report* report);
    bool EditReport(TOV_Report* report);
    bool RenameReport(TOV_Report* report);
    bool ExportReport(TOV_Report* report);
    // A report from the template of every new report, added when its
    // settings are confirmed.
    TOV_Report* AddReport();
    bool ImportReportFile();
    // Asks first (default No); on Yes the report leaves the event's reports,
    // which announce it: its own preview windows close, a shared window
    // shows the first report left. The context report and window are
    // cleared either way.
    bool RemoveReport(TOV_Report* report);
    // Closes a preview window (only while another one is open).
    bool RemoveReportView(TPgxViewer* view);

    // The report and the preview window used last: the preview tab brought
    // up last, or the window a command ran in.
    TOV_Report* ContextReport() const;
    void SetContextView(TPgxViewer* view);

    // The settings dialog of a report; true on OK (the settings are then
    // applied and the event is modified).
    bool ShowReportConfig(TOV_Report* report);
    // The settings dialog over the settings `data` of a report called
    // `name`; on OK the values are applied to `data` and `name` is the name
    // they give the report.
    bool EditReportSettings(TGenericDataSet* data, QString& name);
    // What other modules offer the settings dialog's form: actions its
    // buttons and lists may name, and the paint routines of its render areas
    // (a TRenderAreaProvider).
    static QList<QAction*>& ReportConfigActions();
    static QObject*& ReportConfigRenderProvider();
    // The paint routines of the installed render provider, for the form.
    static ov::RenderProcSupplier ReportConfigRenderProc();

private:
    void addSubMenu(const QString& name, std::function<void(TOV_Report*)> command);
    void eventReplaced();
    // The windows of a report that leaves the event let go of it.
    void reportGoing(TOV_Report* report);
    void closeViews();
    void closeView(TPgxViewer* view);
    void clearContext();

    TShellServices& FMainWindow;
    QList<QPointer<TPgxViewer>> FViews;
    QPointer<TPgxViewer> FContextView;
    TRef<TOV_Report> FContextReport;
};
