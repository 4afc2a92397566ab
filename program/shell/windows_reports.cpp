#include "shell/windows_reports.h"

#include "dynforms/promptform.h"
#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/fields.h"
#include "event/reportlist.h"
#include "exchange/exchangecommands.h"
#include "foundation/dataset.h"
#include "foundation/inifile.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovmsgdlg.h"
#include "foundation/ovuil.h"
#include "foundation/programstate.h"
#include "foundation/settingsfiles.h"
#include "platform/folders.h"
#include "platform/prompts.h"
#include "reports/pgxpainter.h"
#include "reports/pgxview.h"
#include "reports/pgxviewer.h"
#include "reports/reportfiles.h"
#include "rooms/eventservices.h"
#include "shell/actionregistry.h"
#include "shell/eventdocument.h"
#include "shell/layoutresolvers.h"
#include "shell/windowfactory.h"
#include "shell/workflow.h"

#include <QAction>
#include <QDockWidget>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QTimer>

#include <utility>

namespace {

// The library draws the room pictures of the PDF it writes through one
// renderer: that of the report windows made last, from the open event of
// their main window, while they are there.
const TReportWindows* g_roomRendererOwner = nullptr;

QString Folder(TGenericDataSet* sys, const char* key)
{
    return sys ? sys->GetField(QString::fromLatin1(key), ov::DocumentsFolder()) : ov::DocumentsFolder();
}

// The type a report without one is made as: reports of older files choose
// their guest list by SORTING, as the template of every new report does.
QString DefaultReportType(TGenericDataSet* data)
{
    const QString sorting = data->GetField(QStringLiteral("SORTING"));
    if (sorting == QLatin1String("TABLE"))
        return QStringLiteral("GUESTLIST_TABLE");
    if (sorting == QLatin1String("GROUP"))
        return QStringLiteral("GUESTLIST_GROUP");
    return QStringLiteral("GUESTLIST_ALPHA");
}

// The guest fields the settings dialog offers for the guest-list columns
// (the guest field catalogue) and for the lines of the default place card
// (the fields a card can show), under the keys of its lists. The keys begin
// with "_": they are never written into a file.
QList<QPair<QString, QString>> OfferedColumnFields()
{
    QString guestFields;
    if (TGuestDatasetFields* catalogue = GuestDatasetFields())
        guestFields = catalogue->GetFieldNames();
    QString cardFields;
    if (ConfigFile())
        cardFields = ConfigFile()->ReadString(QStringLiteral("Value Sets"), QStringLiteral("CARDFIELDS_CHOICE"), {});
    return {{QStringLiteral("_RPT_GUESTFIELDS"), guestFields}, {QStringLiteral("_RPT_CARDFIELDS"), cardFields}};
}

// The print dialog of the real program, over the printer the caller set up.
bool RunPrintDialog(ov::PrintDialogRequest& request)
{
    QPrintDialog dialog(request.printer, QApplication::activeWindow());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(request.minPage, request.maxPage);
    dialog.setFromTo(request.fromPage, request.toPage);
    if (request.background != ov::clDefault) {
        QPalette pal = dialog.palette();
        pal.setColor(QPalette::Window, ov::ColorToQColor(request.background));
        dialog.setPalette(pal);
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
        request.fromPage = dialog.fromPage();
        request.toPage = dialog.toPage();
    } else if (dialog.printRange() == QAbstractPrintDialog::CurrentPage) {
        request.fromPage = request.toPage = request.fromPage;
    }
    return true;
}

} // namespace

void RegisterReportsWindows()
{
    TWindowFactory f;
    f.name = ovwin::ReportWindows;
    f.site = TDockSite::Hidden;
    f.create = [](TShellServices& services, QWidget* parent) -> QWidget* {
        return new TReportWindows(services, parent);
    };
    RegisterWindowFactory(std::move(f));
    ov::QtPromptService::SetPrintRunner(RunPrintDialog);
}

TReportWindows::TReportWindows(TShellServices& mainWindow, QWidget* parent) : QWidget(parent), FMainWindow(mainWindow)
{
    // The rooms and tables of report pictures, for the PDF the library
    // writes (the preview draws them itself).
    g_roomRendererOwner = this;
    SetRoomObjectRenderer([&state = FMainWindow.State()](const QString& objectId) {
        return RenderObjectBitmap(state.EventData(), objectId);
    });
    // A report imported into the open event gets its preview; the reports
    // of an opened event get theirs when it is open (eventReplaced).
    if (TEventNotifier* notices = FMainWindow.State().EventNotices()) {
        connect(notices, &TEventNotifier::reportAdded, this, [this](TOV_Report* report) { ViewFor(report); });
        connect(notices, &TEventNotifier::reportAboutToBeRemoved, this, &TReportWindows::reportGoing);
    }

    TActionRegistry& a = FMainWindow.Actions();
    auto withEvent = [this](QAction* act) { act->setEnabled(FMainWindow.State().EventData() != nullptr); };
    a.Add(
        QStringLiteral("ADDREPORT"), [this](QAction*) { AddReport(); }, withEvent);
    a.Add(
        QStringLiteral("IMPORTREPORT"), [this](QAction*) { ImportReportFile(); }, withEvent);
    a.Add(
        QStringLiteral("ADDREPORTVIEW"),
        [this](QAction*) {
            // Always a window of its own, also beside a shared one.
            TEventDataset* event = FMainWindow.State().EventData();
            TPgxViewer* view = NewReportView();
            UpdateReportLists();
            if (event && event->ReportList()->Count() > 0)
                view->SetEReport(event->ReportList()->ReportAt(0));
            FMainWindow.ShowDockPanel(nullptr, true, view);
        },
        withEvent);
    addSubMenu(QStringLiteral("SHOWREPORT_SEL"), [this](TOV_Report* r) { PreviewReport(r); });
    addSubMenu(QStringLiteral("PRINTREPORT_SEL"), [this](TOV_Report* r) { PrintReport(r); });
    addSubMenu(QStringLiteral("SAVEREPORTPDF_SEL"), [this](TOV_Report* r) { SaveReportPdf(r); });
    addSubMenu(QStringLiteral("SENDREPORTPDF_SEL"), [this](TOV_Report* r) { SendReportPdf(r); });
    addSubMenu(QStringLiteral("EDITREPORT_SEL"), [this](TOV_Report* r) { EditReport(r); });
    addSubMenu(QStringLiteral("RENAMEREPORT_SEL"), [this](TOV_Report* r) { RenameReport(r); });
    addSubMenu(QStringLiteral("EXPORTREPORT_SEL"), [this](TOV_Report* r) { ExportReport(r); });
    addSubMenu(QStringLiteral("REMOVEREPORT_SEL"), [this](TOV_Report* r) { RemoveReport(r); });
    a.Add(
        QStringLiteral("REMOVEREPORT"), [this](QAction*) { RemoveReport(ContextReport()); },
        [this](QAction* act) {
            // "Remove report NAME" while there is a report to remove.
            TOV_Report* report = ContextReport();
            const QString plain = LocalizedText(QStringLiteral("ACTION_CAPTIONS"), QStringLiteral("REMOVEREPORT"),
                                                QStringLiteral("Remove report"));
            act->setText(report ? LocalizedTextFmt(QStringLiteral("ACTION_CAPTIONS"), QStringLiteral("REMOVEREPORT_1"),
                                                   plain + QStringLiteral(" %s"), {report->Description()})
                                : plain);
            act->setEnabled(report != nullptr);
        });
    a.Add(
        QStringLiteral("REMOVEREPORTVIEW"), [this](QAction*) { RemoveReportView(FContextView); },
        [this](QAction* act) { act->setEnabled(FContextView && FViews.size() > 1); });
    // The menus are built before the tool windows: build them again with
    // these commands in them.
    FMainWindow.ApplyLanguage();

    if (QTabWidget* tabs = FMainWindow.PageControl())
        connect(tabs, &QTabWidget::currentChanged, this, [this, tabs](int index) {
            if (auto* view = qobject_cast<TPgxViewer*>(tabs->widget(index)))
                SetContextView(view);
        });
    connect(&FMainWindow.Document(), &TEventDocument::aboutToReplace, this, &TReportWindows::closeViews);
    connect(&FMainWindow.Document(), &TEventDocument::replaced, this, &TReportWindows::eventReplaced);
    eventReplaced();
}

TReportWindows::~TReportWindows()
{
    closeViews();
    if (g_roomRendererOwner == this) {
        g_roomRendererOwner = nullptr;
        SetRoomObjectRenderer({});
    }
}

void TReportWindows::addSubMenu(const QString& name, std::function<void(TOV_Report*)> command)
{
    FMainWindow.Actions().AddListSubMenu(name, [this, command] {
        QList<TActionRegistry::TListItem> items;
        if (TEventDataset* event = FMainWindow.State().EventData())
            for (int i = 0; i < event->ReportList()->Count(); ++i) {
                TOV_Report* report = event->ReportList()->ReportAt(i);
                items.append({report->Description(), [command, report] { command(report); }});
            }
        return items;
    });
}

bool TReportWindows::EMultiReportViews() const
{
    const QString v = FMainWindow.State()
                          .SystemData()
                          ->GetField(QStringLiteral("SYS_MULTIREPORTVIEW"), QStringLiteral("0"))
                          .trimmed()
                          .toLower();
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes");
}

TPgxViewer* TReportWindows::GetReportView()
{
    if (EMultiReportViews() && !FViews.isEmpty() && FViews.first())
        return FViews.first();
    return NewReportView();
}

TPgxViewer* TReportWindows::NewReportView()
{
    TPgxViewerServices services;
    services.configureReport = [this](TOV_Report* report) { return ShowReportConfig(report); };
    services.translateAction = [this](QAction* a) { TranslateAction(a, &FMainWindow); };
    services.mainForm = &FMainWindow;
    auto* view = new TPgxViewer(FMainWindow.State(), FMainWindow.Frame(), std::move(services));
    FViews.append(view);
    // A window freed by other means than closeView (its parent going
    // first) leaves the list too.
    connect(view, &TPgxViewer::aboutToBeDestroyed, this, [this](TPgxViewer* gone) { FViews.removeAll(gone); });
    view->SetEMultiReportView(EMultiReportViews());
    if (QTabWidget* tabs = FMainWindow.PageControl()) {
        // A tab's text reads "&" as a mnemonic mark: doubled, it shows.
        tabs->addTab(view, QString(view->windowTitle()).replace(u'&', QStringLiteral("&&")));
        connect(view, &QWidget::windowTitleChanged, tabs, [tabs, view](const QString& title) {
            if (const int index = tabs->indexOf(view); index >= 0)
                tabs->setTabText(index, QString(title).replace(u'&', QStringLiteral("&&")));
        });
    }
    return view;
}

TPgxViewer* TReportWindows::ViewFor(TOV_Report* report)
{
    for (const QPointer<TPgxViewer>& v : FViews)
        if (v && v->EReport() == report)
            return v;
    TPgxViewer* view = GetReportView();
    view->SetEReport(report);
    UpdateReportLists();
    return view;
}

void TReportWindows::UpdateReportLists()
{
    for (const QPointer<TPgxViewer>& v : FViews)
        if (v)
            v->UpdateReportList();
}

void TReportWindows::closeView(TPgxViewer* view)
{
    if (!view)
        return;
    view->SetEReport(nullptr);
    FViews.removeAll(view);
    if (QTabWidget* tabs = FMainWindow.PageControl(); tabs && tabs->indexOf(view) >= 0)
        tabs->removeTab(tabs->indexOf(view));
    // A floating window goes with the frame it floats in: an empty frame
    // left behind would try to dock back a window that is gone.
    QPointer<QDockWidget> frame = qobject_cast<QDockWidget*>(view->parentWidget());
    view->hide();
    delete view;
    if (frame && frame->objectName().endsWith(QLatin1String("_FLOAT"))) {
        frame->hide();
        frame->deleteLater();
    }
}

void TReportWindows::closeViews()
{
    const auto views = FViews;
    for (const QPointer<TPgxViewer>& v : views)
        closeView(v);
    FViews.clear();
    clearContext();
}

void TReportWindows::clearContext()
{
    FContextView = nullptr;
    FContextReport = nullptr;
}

void TReportWindows::SetContextView(TPgxViewer* view)
{
    FContextView = view;
    FContextReport = view ? view->EReport() : nullptr;
}

TOV_Report* TReportWindows::ContextReport() const
{
    // A report that left the event in the meantime reads nullptr.
    return FContextReport.get();
}

void TReportWindows::eventReplaced()
{
    closeViews();
    TEventDataset* event = FMainWindow.State().EventData();
    if (!event || event->ReportList()->Count() == 0)
        return;
    // One shared window shows the event's first report; otherwise each
    // report has its own window.
    if (EMultiReportViews()) {
        ViewFor(event->ReportList()->ReportAt(0));
        return;
    }
    for (int i = 0; i < event->ReportList()->Count(); ++i)
        ViewFor(event->ReportList()->ReportAt(i));
}

void TReportWindows::reportGoing(TOV_Report* report)
{
    // The first report that stays, for the shared windows.
    TOV_Report* next = nullptr;
    if (TEventDataset* event = FMainWindow.State().EventData())
        for (int i = 0; i < event->ReportList()->Count() && !next; ++i)
            if (event->ReportList()->ReportAt(i) != report)
                next = event->ReportList()->ReportAt(i);
    const auto views = FViews;
    for (const QPointer<TPgxViewer>& v : views) {
        if (!v || v->EReport() != report)
            continue;
        if (v->EMultiReportView() && next)
            v->SetEReport(next);
        else
            closeView(v);
    }
    if (FContextReport.get() == report)
        clearContext();
    // The selectors list the reports once this one is out of the list.
    QTimer::singleShot(0, this, &TReportWindows::UpdateReportLists);
}

// ---- Commands ---------------------------------------------------------------------------

TPgxViewer* TReportWindows::PreviewReport(TOV_Report* report)
{
    TPgxViewer* view = ViewFor(report);
    view->SetEReport(report);
    view->ExecuteReport();
    FMainWindow.ShowDockPanel(nullptr, true, view);
    SetContextView(view);
    return view;
}

bool TReportWindows::PrintReport(TOV_Report* report)
{
    // The report is printed as the event is now, not as the window showed
    // it when it last ran.
    TPgxViewer* view = ViewFor(report);
    view->SetEReport(report);
    if (!view->ExecuteReport())
        return false;
    return view->PrintReport();
}

bool TReportWindows::SaveReportPdf(TOV_Report* report) { return ViewFor(report)->SaveAsPdf(); }

bool TReportWindows::SendReportPdf(TOV_Report* report) { return ViewFor(report)->SendAsPdf(); }

bool TReportWindows::EditReport(TOV_Report* report)
{
    if (!ShowReportConfig(report))
        return false;
    UpdateReportLists();
    for (const QPointer<TPgxViewer>& v : FViews)
        if (v && v->EReport() == report) {
            v->SetEReport(nullptr); // the settings may name another template
            v->SetEReport(report);
            v->ExecuteReport();
        }
    return true;
}

bool TReportWindows::RenameReport(TOV_Report* report)
{
    ov::TextPromptRequest request;
    request.caption = LocalizedText(QStringLiteral("FORM_CAPTIONS"), QStringLiteral("RENAME_REPORT"),
                                    QStringLiteral("Rename report"));
    request.label = LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("REPORT_NAME"),
                                  QStringLiteral("Report name"));
    request.value = report->Description();
    const auto name = ov::Prompts().promptText(request);
    if (!name || name->trimmed().isEmpty())
        return false;
    report->SetDescription(name->trimmed());
    report->FReportData()->SetField(QStringLiteral("RPT_NAME"), name->trimmed());
    UpdateReportLists();
    for (const QPointer<TPgxViewer>& v : FViews)
        if (v)
            v->UpdateCaption();
    MarkEventModified(FMainWindow.State().EventData());
    return true;
}

bool TReportWindows::ExportReport(TOV_Report* report)
{
    TGenericDataSet* sys = FMainWindow.State().SystemData();
    ov::FileChooserRequest request;
    request.mode = ov::FileChooserRequest::Mode::Save;
    request.filter = LocalizedText(QStringLiteral("FILE_FILTERS"), QStringLiteral("REPORT_FILES"),
                                   QStringLiteral("Orvanel Report (*.ovx)"));
    request.defaultSuffix = QStringLiteral("ovx");
    request.folder = Folder(sys, "OVX_DATADIR");
    const auto chosen = ov::Prompts().chooseFiles(request);
    if (!chosen || chosen->isEmpty())
        return false;
    sys->SetField(QStringLiteral("OVX_DATADIR"), QFileInfo(chosen->first()).absolutePath());
    try {
        SaveReport(report, chosen->first());
    } catch (const EOvError& e) {
        ShowMessageDialog(e.message(),
                          LocalizedText(QStringLiteral("PROMPT_CAPTIONS"), QStringLiteral("REPORT_EXPORT_FAILED"),
                                        QStringLiteral("Export report")),
                          ov::MessageKind::Error, 0, 2, ov::mbOK);
        return false;
    }
    return true;
}

bool TReportWindows::ImportReportFile()
{
    TGenericDataSet* sys = FMainWindow.State().SystemData();
    ov::FileChooserRequest request;
    request.filter = LocalizedText(QStringLiteral("FILE_FILTERS"), QStringLiteral("REPORT_FILES"),
                                   QStringLiteral("Orvanel Report (*.ovx)"));
    request.folder = Folder(sys, "OVX_DATADIR");
    const auto chosen = ov::Prompts().chooseFiles(request);
    if (!chosen || chosen->isEmpty())
        return false;
    sys->SetField(QStringLiteral("OVX_DATADIR"), QFileInfo(chosen->first()).absolutePath());
    try {
        ImportReport(chosen->first());
    } catch (const EOvError& e) {
        ShowMessageDialog(e.message(),
                          LocalizedText(QStringLiteral("PROMPT_CAPTIONS"), QStringLiteral("REPORT_IMPORT_FAILED"),
                                        QStringLiteral("Import report")),
                          ov::MessageKind::Error, 0, 2, ov::mbOK);
        return false;
    }
    UpdateReportLists();
    return true;
}

TOV_Report* TReportWindows::AddReport()
{
    TEventDataset* event = FMainWindow.State().EventData();
    if (!event)
        return nullptr;
    // The settings of the new report are edited before it is made: a
    // cancelled dialog leaves the event's reports as they were, and the
    // event's report list makes (and frees) every report.
    TGenericDataSet draft;
    draft.LoadDefaults(QStringLiteral("REPORTDATA"));
    QString name;
    if (!EditReportSettings(&draft, name))
        return nullptr;
    TOV_Report* report = event->ReportList()->AddReportInternal(QString(), name);
    report->FReportData()->Assign(&draft);
    MarkEventModified(FMainWindow.State().EventData());
    return PreviewReport(report)->EReport();
}

bool TReportWindows::RemoveReport(TOV_Report* report)
{
    TEventDataset* event = FMainWindow.State().EventData();
    const bool known = report && event && event->ReportList()->IndexOf(report) >= 0;
    bool removed = false;
    if (known) {
        // Yes and No in the user's language; No is the default.
        if (ShowKeyedMessage(QStringLiteral("CONFIRM_REPORT_DELETE"), {report->Description()},
                             ov::MessageKind::Confirmation, ov::mbYes | ov::mbNo, 1) == ov::mrYes) {
            // The event's reports announce it: its windows let go of it
            // (reportGoing) before it is freed.
            event->ReportList()->RemoveReport(report);
            UpdateReportLists();
            MarkEventModified(FMainWindow.State().EventData());
            removed = true;
        }
    }
    clearContext();
    return removed;
}

bool TReportWindows::RemoveReportView(TPgxViewer* view)
{
    if (!view || FViews.size() < 2 || !FViews.contains(view))
        return false;
    closeView(view);
    UpdateReportLists();
    clearContext();
    return true;
}

QList<QAction*>& TReportWindows::ReportConfigActions()
{
    static QList<QAction*> actions;
    return actions;
}

QObject*& TReportWindows::ReportConfigRenderProvider()
{
    static QObject* provider = nullptr;
    return provider;
}

ov::RenderProcSupplier TReportWindows::ReportConfigRenderProc()
{
    auto* provider = dynamic_cast<TRenderAreaProvider*>(ReportConfigRenderProvider());
    if (!provider)
        return {};
    return [provider = QPointer<TRenderAreaProvider>(provider)](const QString& id) {
        return provider ? provider->RenderProc(id) : ov::RenderAreaPaint();
    };
}

bool TReportWindows::ShowReportConfig(TOV_Report* report)
{
    if (!report)
        return false;
    QString name = report->Description();
    if (!EditReportSettings(report->FReportData(), name))
        return false;
    report->SetDescription(name);
    MarkEventModified(OpenEvent());
    return true;
}

bool TReportWindows::EditReportSettings(TGenericDataSet* data, QString& name)
{
    if (!data)
        return false;
    // The dialog edits a copy: a cancelled dialog leaves the settings as
    // they were. Settings a report does not have yet show their defaults.
    TGenericDataSet shown;
    shown.Assign(data);
    const struct {
        const char* key;
        QString value;
    } defaults[] = {{"RPT_NAME", name},
                    {"RPT_TYPE", DefaultReportType(data)},
                    {"RPT_ORIENTATION", QStringLiteral("PORTRAIT")},
                    {"RPT_PAGENUMBERS", QStringLiteral("1")},
                    {"RPT_CARDS_PER_GUEST", QStringLiteral("1")}};
    for (const auto& d : defaults)
        if (shown.GetField(QString::fromLatin1(d.key)).isEmpty())
            shown.SetField(QString::fromLatin1(d.key), d.value);
    // The fields the column lists offer; only the dialog reads them.
    for (const auto& [key, fields] : OfferedColumnFields())
        shown.SetField(key, fields);
    ov::FormPromptRequest request;
    request.formId = QStringLiteral("RPT_CONFIG");
    // The selected guests leave to the clipboard or a file with the values
    // the dialog shows now, applied or not.
    auto promptValues = [] {
        TDynamicPromptForm* open = CurrentDynamicPrompt();
        return open ? open->fdynform->LocalFormData() : nullptr;
    };
    QAction exportClip(nullptr);
    exportClip.setObjectName(QStringLiteral("RPT_EXPORT_CLIP"));
    QObject::connect(&exportClip, &QAction::triggered, [this, promptValues] {
        ovexchange::ExportReportToClipboard(FMainWindow.State(), promptValues());
    });
    QAction exportFile(nullptr);
    exportFile.setObjectName(QStringLiteral("RPT_EXPORT_FILE"));
    QObject::connect(&exportFile, &QAction::triggered,
                     [this, promptValues] { ovexchange::ExportReportToFile(FMainWindow.State(), promptValues()); });
    request.extraActions = ReportConfigActions();
    request.extraActions << &exportClip << &exportFile;
    request.renderProc = ReportConfigRenderProc();
    for (int i = 0; i < shown.Count(); ++i)
        request.values.append({shown.NameAt(i), shown.ValueAt(i)});
    if (!ov::Prompts().promptForm(request))
        return false;
    data->Assign(&shown);
    for (const auto& v : request.values)
        data->SetField(v.first, v.second);
    for (const auto& offered : OfferedColumnFields())
        data->RemoveField(offered.first);
    name = data->GetField(QStringLiteral("RPT_NAME")).trimmed();
    if (name.isEmpty()) {
        const QString type = data->GetField(QStringLiteral("RPT_TYPE"), DefaultReportType(data));
        name = LocalizedText(QStringLiteral("BUTTON_CAPTIONS"), type, type);
        data->SetField(QStringLiteral("RPT_NAME"), name);
    }
    return true;
}
