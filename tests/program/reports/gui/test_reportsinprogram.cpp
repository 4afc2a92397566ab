// The report windows and commands of the main window built as ov builds it,
// with the sample event, reached as a user reaches them: the Reports menu,
// the previews' tool buttons and the tab menus. A report that goes takes
// what windows remember of it with it; a shared preview shows the first
// report; printing prints the event as it is now; a language switch reaches
// the next run; a mailed PDF outlives its window; the settings choose the
// columns of the guest lists and the lines of the place cards.

#include "foundation/programstate.h"
#include "program/reports/gui/previewenv.h"
#include "program/reports/reporttestenv.h"
#include "program/shell/shellenv.h"
#include "support/program/cupsqueue.h"

#include "dynforms/dynframe.h"
#include "dynforms/fieldkinds.h"
#include "dynforms/listfields.h"
#include "dynforms/promptform.h"
#include "event/personlist.h"
#include "event/reportlist.h"
#include "reports/pgxpainter.h"
#include "reports/pgxview.h"
#include "rooms/guest.h"
#include "shell/windows_reports.h"
#include "shell/workflow.h"
#include "support/prompts/scriptedprompts.h"

#include <QContextMenuEvent>
#include <QDockWidget>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <functional>

namespace {

// Builds the real settings dialog for the form prompt, lets the test act in
// it as a user does, then answers OK.
class SettingsDialog : public ov::ScriptedPromptService {
public:
    std::function<void(TDynamicPromptForm&)> act;
    bool promptForm(ov::FormPromptRequest& request) override
    {
        if (request.formId != QLatin1String("RPT_CONFIG") || !act)
            return ov::ScriptedPromptService::promptForm(request);
        TDynamicPromptForm dialog(ProgramState());
        TGenericDataSet values;
        PrepareFormPrompt(dialog, values, request);
        dialog.show();
        QApplication::processEvents();
        act(dialog);
        dialog.done(QDialog::Accepted);
        FinishFormPrompt(dialog, request);
        return true;
    }
};

class ReportsInProgram : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        UseBuiltLayoutLibrary();
    }
    TReportWindows* Reports() { return dynamic_cast<TReportWindows*>(Window().ToolWindow(ovwin::ReportWindows)); }
    // The preview windows on the tabs of the main window, in tab order.
    QList<TPgxViewer*> Previews()
    {
        QList<TPgxViewer*> list;
        QTabWidget* tabs = Window().PageControl();
        for (int i = 0; i < tabs->count(); ++i)
            if (auto* view = qobject_cast<TPgxViewer*>(tabs->widget(i)))
                list << view;
        return list;
    }
    // One shared preview for all reports, chosen before the event opens.
    void ShareOnePreview()
    {
        Window();
        ProgramState()->SystemData()->SetField(QStringLiteral("SYS_MULTIREPORTVIEW"), "1");
    }
    TOV_Report* ReportAt(int i)
    {
        Window();
        return ProgramState()->EventData()->ReportList()->ReportAt(i);
    }
    // A click on the tab of `page`.
    void ClickTab(QWidget* page)
    {
        QTabBar* bar = Window().PageControl()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Window().PageControl()->indexOf(page)).center());
        QApplication::processEvents();
    }
    // The menu a right click on the tab of `page` opens.
    QMenu* OpenTabMenu(QWidget* page)
    {
        QTabBar* bar = Window().PageControl()->tabBar();
        const QPoint at = bar->tabRect(Window().PageControl()->indexOf(page)).center();
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
        QApplication::sendEvent(bar, &e);
        QApplication::processEvents();
        auto* menu = Window().findChild<QMenu*>(QStringLiteral("ReportTabPopupMenu"));
        return menu && menu->isVisible() ? menu : nullptr;
    }
    // The texts of every page of a preview, looked at: its tab clicked when
    // it is not in front (a preview runs its report when it shows).
    QStringList PageTexts(TPgxViewer* view)
    {
        if (Window().PageControl()->currentWidget() != view)
            ClickTab(view);
        TPgxView& pages = view->Painter()->PgxView();
        for (int i = 0; i < 50 && pages.PageCount() == 0; ++i)
            QApplication::processEvents();
        QStringList texts;
        for (int page = 0; page < pages.PageCount(); ++page)
            for (const auto& r : pages.TextRegions(page))
                texts << r.FText;
        return texts;
    }
    // The guest whose surname is `surname`.
    TOV_Guest* GuestNamed(const QString& surname)
    {
        TPersonList* guests = ProgramState()->EventData()->GuestList();
        for (int i = 0; i < guests->count(); ++i)
            if (guests->GuestAt(i)->GuestData()->GetField(QStringLiteral("SURNAME")) == surname)
                return guests->GuestAt(i);
        return nullptr;
    }
    // The sample with a second report, a budget, behind its guest list.
    QString SampleWithBudget()
    {
        const QString file = SampleCopy();
        QByteArray text = ReadFile(file);
        text.replace("</reports>",
                     "<report description=\"Budget\">\n<report-data>\n<RPT_TYPE>BUDGET</RPT_TYPE>\n"
                     "</report-data>\n</report>\n</reports>");
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return file;
    }
};

} // namespace

TEST_F(ReportsInProgram, ARemovedReportLeavesNothingTheMainWindowRemembersAndIsAskedAboutInTheUsersLanguage)
{
    UseLanguage("DE");
    TOVMainWindow& w = OvWithSample();
    TOV_Report* report = ReportAt(0);
    ASSERT_NE(report, nullptr);
    const QString name = report->Description();
    ASSERT_EQ(Previews().size(), 1);
    QPointer<TPgxViewer> preview = Previews().first();

    // The preview's tab menu makes the preview and its report the context.
    QMenu* menu = OpenTabMenu(preview);
    ASSERT_NE(menu, nullptr);
    menu->close();
    EXPECT_EQ(w.CentralTabs().ContextReport(), report);

    // Removed from the Reports menu: asked with Ja and Nein, No the default.
    prompts.queueMessage(ov::mrYes);
    ChooseFromListMenu(w, "REMOVEREPORT_SEL", name);
    ASSERT_EQ(prompts.messages().size(), 1);
    const ov::MessageRequest& asked = prompts.messages().first();
    EXPECT_TRUE(asked.text.contains(name)) << asked.text.toStdString();
    EXPECT_EQ(asked.defaultButton, 1);
    EXPECT_EQ(asked.buttonCaptions.value(0), "&Ja");
    EXPECT_EQ(asked.buttonCaptions.value(1), "&Nein");
    EXPECT_EQ(ProgramState()->EventData()->ReportList()->Count(), 0);
    EXPECT_TRUE(preview.isNull());
    EXPECT_EQ(w.CentralTabs().ContextReport(), nullptr);
    EXPECT_EQ(Reports()->ContextReport(), nullptr);
    // The commands on the context report find none.
    w.Actions().UpdateAll();
    EXPECT_FALSE(w.Actions().Find("REMOVEREPORT")->isEnabled());
}

TEST_F(ReportsInProgram, AReportShownInTwoPreviewsIsRemovedFromOne)
{
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "one shared preview" : "a preview per report");
        window.reset();
        if (shared)
            ShareOnePreview();
        TOVMainWindow& w = Ov(SampleWithBudget());
        TOV_Report* guests = ReportAt(0);
        TOV_Report* budget = ReportAt(1);
        ASSERT_TRUE(guests && budget);

        // A second window from the Reports menu shows the event's first
        // report; the first window shows it as well.
        const int before = Previews().size();
        ClickMenuEntry(w, w.Actions().Find("ADDREPORTVIEW"));
        ASSERT_EQ(Previews().size(), before + 1);
        QPointer<TPgxViewer> second = Previews().last();
        EXPECT_EQ(second->EReport(), guests);
        QPointer<TPgxViewer> first = Previews().first();
        if (shared) {
            EXPECT_TRUE(first->EMultiReportView());
            EXPECT_TRUE(second->EMultiReportView());
        }
        EXPECT_EQ(first->EReport(), guests);
        ASSERT_FALSE(PageTexts(first).isEmpty());
        ClickTab(second);
        ASSERT_FALSE(PageTexts(second).isEmpty());

        // Removed with the second window in front: both let go of it.
        prompts.queueMessage(ov::mrYes);
        ChooseFromListMenu(w, "REMOVEREPORT_SEL", guests->Description());
        QApplication::processEvents();
        ASSERT_EQ(ProgramState()->EventData()->ReportList()->Count(), 1);
        if (shared) {
            // The shared windows show the report left, and run it.
            ASSERT_FALSE(first.isNull());
            ASSERT_FALSE(second.isNull());
            EXPECT_EQ(first->EReport(), budget);
            EXPECT_EQ(second->EReport(), budget);
            EXPECT_EQ(second->ReportSelector()->count(), 1);
            EXPECT_TRUE(PageTexts(second).join(' ').contains("Budget"));
        } else {
            EXPECT_TRUE(first.isNull());
            EXPECT_TRUE(second.isNull());
            ASSERT_EQ(Previews().size(), 1);
            EXPECT_EQ(Previews().first()->EReport(), budget);
        }
        for (TPgxViewer* v : Previews())
            EXPECT_NE(v->EReport(), nullptr);
        EXPECT_EQ(Reports()->ContextReport(), nullptr);
        w.grab().save(PicturesFolder() + (shared ? "/report_removed_shared.png" : "/report_removed_own.png"));
    }
}

TEST_F(ReportsInProgram, AFloatingPreviewOfARemovedReportGoesWithItsFrame)
{
    TOVMainWindow& w = OvWithSample();
    TOV_Report* report = ReportAt(0);
    ClickMenuEntry(w, w.Actions().Find("ADDREPORTVIEW"));
    ASSERT_EQ(Previews().size(), 2);
    QPointer<TPgxViewer> docked = Previews().first();
    QPointer<TPgxViewer> floated = Previews().last();
    ASSERT_EQ(floated->EReport(), report);

    // The second window's tab dragged out of the tab row: it floats in a
    // frame of its own.
    ClickTab(floated);
    QTabBar* bar = w.PageControl()->tabBar();
    const QPoint tab = bar->tabRect(w.PageControl()->indexOf(floated)).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, tab);
    QTest::mouseMove(bar, tab + QPoint(30, 30));
    QTest::mouseMove(bar, tab + QPoint(300, 350));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, tab + QPoint(300, 350));
    QApplication::processEvents();
    ASSERT_TRUE(w.Docking().IsFloating(floated));
    QPointer<QDockWidget> frame = qobject_cast<QDockWidget*>(floated->parentWidget());
    ASSERT_FALSE(frame.isNull());
    frame->grab().save(PicturesFolder() + "/report_preview_floating.png");

    // Removed from the Reports menu: both windows go, the floating one with
    // its frame, and nothing is left to click.
    prompts.queueMessage(ov::mrYes);
    ChooseFromListMenu(w, "REMOVEREPORT_SEL", report->Description());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(ProgramState()->EventData()->ReportList()->Count(), 0);
    EXPECT_TRUE(docked.isNull());
    EXPECT_TRUE(floated.isNull());
    EXPECT_TRUE(frame.isNull()) << "an empty floating frame is left behind";
    if (frame && frame->titleBarWidget()) {
        // What a user does with an empty frame: closes it.
        QWidget* caption = frame->titleBarWidget();
        QTest::mouseClick(caption, Qt::LeftButton, {}, QPoint(caption->width() - 8, 8));
        QApplication::processEvents();
    }
    EXPECT_EQ(w.CentralTabs().ContextReport(), nullptr);
}

TEST_F(ReportsInProgram, ASharedPreviewShowsTheEventsFirstReportAfterOpening)
{
    ShareOnePreview();
    Ov(SampleWithBudget());
    ASSERT_EQ(ProgramState()->EventData()->ReportList()->Count(), 2);
    ASSERT_EQ(Previews().size(), 1);
    TPgxViewer* shared = Previews().first();
    EXPECT_EQ(shared->EReport(), ReportAt(0));
    EXPECT_EQ(shared->windowTitle(), "Report: Guest list by table");
    EXPECT_EQ(shared->ReportSelector()->count(), 2);
    EXPECT_EQ(shared->ReportSelector()->currentText(), "Guest list by table");
    EXPECT_TRUE(PageTexts(shared).contains("Surname"));
}

TEST_F(ReportsInProgram, PrintingFromTheReportsMenuPrintsTheEventAsItIsNow)
{
    OV_CUPS_QUEUE_OR_SKIP(cups);
    PrintToQueue printing;
    printing.queue = cups.name;
    TOVMainWindow& w = OvWithSample();
    ASSERT_EQ(Previews().size(), 1);
    ASSERT_TRUE(PageTexts(Previews().first()).contains("Schmidt"));

    // A guest renamed after the preview ran is printed under the new name.
    TOV_Guest* guest = GuestNamed("Schmidt");
    ASSERT_NE(guest, nullptr);
    guest->GuestData()->SetField(QStringLiteral("SURNAME"), QStringLiteral("Schmiedinger"));
    cups.Mark();
    printing.queuePrint(true);
    ChooseFromListMenu(w, "PRINTREPORT_SEL", ReportAt(0)->Description());
    ASSERT_EQ(printing.printDialogs().size(), 1);
    // The pages printed are those of the run the command made: the queue
    // got all of them, and they have the new name.
    TPgxViewer* preview = Previews().first();
    EXPECT_TRUE(PageTexts(preview).contains("Schmiedinger"));
    const QString pdf = cups.WaitForNewPdf();
    ASSERT_FALSE(pdf.isEmpty()) << cups.NoPdfMessage();
    const int pages = preview->Painter()->PgxView().PageCount();
    EXPECT_EQ(CupsPdfQueue::WaitForPages(pdf, pages), pages);
}

TEST_F(ReportsInProgram, AReportRunAgainAfterALanguageSwitchIsInTheNewLanguage)
{
    TOVMainWindow& w = OvWithSample();
    ASSERT_EQ(Previews().size(), 1);
    TPgxViewer* preview = Previews().first();
    QStringList texts = PageTexts(preview);
    EXPECT_TRUE(texts.contains("Surname"));

    ClickMenuEntry(w, w.FindAction(QStringLiteral("LANGUAGE_DE")));
    ChooseFromListMenu(w, "SHOWREPORT_SEL", ReportAt(0)->Description());
    texts = PageTexts(preview);
    EXPECT_TRUE(texts.contains("Nachname")) << texts.mid(0, 12).join('|').toStdString();
    EXPECT_FALSE(texts.contains("Surname"));

    // And back again.
    ClickMenuEntry(w, w.FindAction(QStringLiteral("LANGUAGE_EN")));
    ChooseFromListMenu(w, "SHOWREPORT_SEL", ReportAt(0)->Description());
    EXPECT_TRUE(PageTexts(preview).contains("Surname"));
}

TEST_F(ReportsInProgram, AMailedPdfOutlivesItsPreviewWindow)
{
    StandInMailClient client;
    TOVMainWindow& w = OvWithSample();
    ASSERT_EQ(Previews().size(), 1);
    QPointer<TPgxViewer> preview = Previews().first();
    auto attachments = [&] {
        QFile log(client.log());
        EXPECT_TRUE(log.open(QIODevice::ReadOnly));
        QStringList files;
        const QStringList args = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
        for (int i = 0; i + 1 < args.size(); ++i)
            if (args.at(i) == "--attach")
                files << args.at(i + 1);
        return files;
    };
    ClickToolButton(*preview, "SEND_PDF");
    ChooseFromListMenu(w, "SENDREPORTPDF_SEL", ReportAt(0)->Description());
    const QStringList sent = attachments();
    ASSERT_EQ(sent.size(), 2);
    // Each mail has its file: a second mail of the same report does not
    // overwrite the first, which its mail client may not have read yet.
    EXPECT_NE(sent.at(0), sent.at(1));
    for (const QString& file : sent) {
        EXPECT_EQ(QFileInfo(file).fileName(), "Guest list by table.pdf");
        EXPECT_EQ(QFileInfo(QFileInfo(file).path()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                  QFile::Permissions());
    }

    // The window goes with its report; the mailed files stay.
    prompts.queueMessage(ov::mrYes);
    ChooseFromListMenu(w, "REMOVEREPORT_SEL", ReportAt(0)->Description());
    ASSERT_TRUE(preview.isNull());
    for (const QString& file : sent)
        EXPECT_TRUE(QFileInfo(file).size() > 1000) << file.toStdString();
}

TEST_F(ReportsInProgram, TheReportSettingsChooseTheColumnsOfTheGuestList)
{
    SettingsDialog settings;
    TOVMainWindow& w = OvWithSample();
    TOV_Report* report = ReportAt(0);
    ASSERT_EQ(Previews().size(), 1);
    TPgxViewer* preview = Previews().first();
    EXPECT_TRUE(PageTexts(preview).contains("First name"));

    // In the settings, Surname and Menu go from the guest fields into the
    // columns, each with its field's text as its title.
    settings.act = [&](TDynamicPromptForm& dialog) {
        TdynamicFrame* form = dialog.fdynform;
        ASSERT_TRUE(form->ShowPage(QStringLiteral("COLUMNS")));
        QApplication::processEvents();
        auto* fields = dynamic_cast<TFormField_ListBox*>(form->GetField(QStringLiteral("_RPT_GUESTFIELDS")));
        auto* columns = dynamic_cast<TFormField_ListView*>(
            form->GetField(QStringLiteral("RPT_GUESTLIST_COLS,RPT_GUESTLIST_DESCS")));
        auto* transfer = dynamic_cast<TFormField_TransferButtons*>(
            form->GetField(QStringLiteral("RPT_GUESTLIST_TRANSFER")));
        ASSERT_TRUE(fields && columns && transfer);
        auto* list = qobject_cast<QListWidget*>(fields->GetWinControl());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(columns->RowCount(), 0);
        bool first = true;
        for (const QString& key : {QStringLiteral("SURNAME"), QStringLiteral("MENUE")}) {
            QListWidgetItem* item = nullptr;
            for (int i = 0; i < list->count() && !item; ++i)
                if (list->item(i)->data(Qt::UserRole).toString() == key)
                    item = list->item(i);
            ASSERT_NE(item, nullptr) << key.toStdString();
            list->scrollToItem(item);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                              list->visualItemRect(item).center());
            first = false;
        }
        transfer->FControl->UpdateActions();
        QTest::mouseClick(transfer->FControl->Button1, Qt::LeftButton);
        ASSERT_EQ(columns->RowCount(), 2);
        EXPECT_EQ(columns->Row(0)->GetField("RPT_GUESTLIST_DESCS"), "Last name");
        EXPECT_EQ(columns->Row(1)->GetField("RPT_GUESTLIST_DESCS"), "Menu");
        EXPECT_TRUE(dialog.grab().save(PicturesFolder() + "/report_settings_columns.png"));
    };
    ChooseFromListMenu(w, "EDITREPORT_SEL", report->Description());

    // Stored with the report (the offered fields are not), and the guest
    // list shows those columns.
    TGenericDataSet* data = report->FReportData();
    EXPECT_EQ(data->GetField("RPT_GUESTLIST_COLS"), "SURNAME,MENUE");
    EXPECT_EQ(data->GetField("RPT_GUESTLIST_DESCS"), "\"Last name\",Menu");
    bool offered = false;
    data->GetField("_RPT_GUESTFIELDS", offered);
    EXPECT_FALSE(offered);
    QStringList texts = PageTexts(preview);
    EXPECT_TRUE(texts.contains("Last name"));
    EXPECT_TRUE(texts.contains("Menu"));
    EXPECT_FALSE(texts.contains("First name"));
    EXPECT_TRUE(texts.contains("Schmidt"));

    // The event file keeps them.
    ASSERT_TRUE(Doc().Save());
    ASSERT_TRUE(Doc().OpenEventWithPrompt(Doc().ELoadedEventFileName()));
    QApplication::processEvents();
    ASSERT_EQ(Previews().size(), 1);
    EXPECT_EQ(ReportAt(0)->FReportData()->GetField("RPT_GUESTLIST_COLS"), "SURNAME,MENUE");
    texts = PageTexts(Previews().first());
    EXPECT_TRUE(texts.contains("Last name"));
    EXPECT_FALSE(texts.contains("First name"));
}

TEST_F(ReportsInProgram, TheReportSettingsChooseTheLinesOfThePlaceCards)
{
    TOVMainWindow& w = OvWithSample();
    TOV_Report* report = ReportAt(0);
    TOV_Guest* guest = GuestNamed("Schmidt");
    ASSERT_NE(guest, nullptr);
    const QString table = guest->GetFieldValue("TABLEID");
    ASSERT_FALSE(table.isEmpty());
    prompts.queueForm(true,
                      {{"RPT_TYPE", "PLACECARDS"},
                       {"RPT_CARDLAYOUT_SEL", ""},
                       {"RPT_PLACARD_COLS", "SURNAME,TABLEID"},
                       {"RPT_PLACARD_DESCS", "\"Last name\",Table"}});
    ChooseFromListMenu(w, "EDITREPORT_SEL", report->Description());
    ASSERT_EQ(prompts.formPrompts().size(), 1);
    const auto& shown = prompts.formPrompts().first().values;
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const auto& v) {
        return v.first == "_RPT_CARDFIELDS" && v.second.contains("FIRSTNAME");
    }));

    // The cards of the default sheet show the surname on their first line
    // and the table below it, without the first name.
    const QStringList texts = PageTexts(Previews().first());
    EXPECT_TRUE(texts.contains("Schmidt")) << texts.mid(0, 12).join('|').toStdString();
    EXPECT_TRUE(texts.contains(table));
    EXPECT_FALSE(texts.contains(guest->GetFieldValue("FIRSTNAME")));
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().value(0).text.toStdString();
}
