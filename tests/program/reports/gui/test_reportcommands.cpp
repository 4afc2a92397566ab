// The report commands of the main window with the sample event: the event's
// report gets its preview tab, the report menu previews, saves and renames
// it, a cancelled new report adds nothing, and the main window's picture
// with the preview.

#include "program/reports/reporttestenv.h"
#include "program/shell/shellenv.h"

#include "event/reportlist.h"
#include "reports/pgxpainter.h"
#include "reports/pgxview.h"
#include "reports/pgxviewer.h"
#include "shell/actionregistry.h"
#include "shell/windowfactory.h"
#include "shell/windows_reports.h"

#include <QComboBox>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>

namespace {

class ReportCommands : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        UseBuiltLayoutLibrary();
        RegisterReportsWindows();
    }
    TReportWindows* Commands()
    {
        return dynamic_cast<TReportWindows*>(Window().ToolWindow(QStringLiteral("REPORTWINDOWS")));
    }
};

} // namespace

TEST_F(ReportCommands, PreviewSaveRenameAndAdd)
{
    ov::ScriptedPromptService prompts;
    TOVMainWindow& w = Window();
    // As the program starts: the window is on the screen when the event
    // opens.
    w.show();
    w.FormShow(SampleCopy());
    TReportWindows* commands = Commands();
    ASSERT_NE(commands, nullptr);
    TEventDataset* event = w.FEventData();
    ASSERT_EQ(event->ReportList()->Count(), 1);
    TOV_Report* report = event->ReportList()->ReportAt(0);

    // The event's report has its preview tab; the report menu is there.
    ASSERT_EQ(commands->Views().size(), 1);
    TPgxViewer* view = commands->Views().first();
    EXPECT_EQ(w.PageControl()->indexOf(view) >= 0, true);
    QStringList menus;
    for (QAction* a : w.menuBar()->actions())
        menus << a->text();
    EXPECT_TRUE(menus.contains("&Reports")) << menus.join(',').toStdString();

    // The tab on the screen runs its report by itself.
    for (int i = 0; i < 20 && view->Painter()->PgxView().PageCount() == 0; ++i)
        QApplication::processEvents();
    EXPECT_GE(view->Painter()->PgxView().PageCount(), 3);

    // Preview from the menu runs the report and brings its tab up.
    EXPECT_EQ(commands->PreviewReport(report), view);
    EXPECT_GE(view->Painter()->PgxView().PageCount(), 3);
    EXPECT_EQ(w.PageControl()->currentWidget(), view);

    // Save as PDF through the chooser.
    const QString pdf = docsDir.filePath("guests.pdf");
    prompts.queueFiles(QStringList{pdf});
    EXPECT_TRUE(commands->SaveReportPdf(report));
    EXPECT_TRUE(QFileInfo(pdf).size() > 1000);

    // Rename: caption of the tab and the report follow, the event is
    // modified.
    prompts.queueText(QStringLiteral("Guests & tables"));
    EXPECT_TRUE(commands->RenameReport(report));
    EXPECT_EQ(report->Description(), "Guests & tables");
    EXPECT_EQ(w.PageControl()->tabText(w.PageControl()->indexOf(view)), "Guests && tables");
    EXPECT_TRUE(Doc().Modified());

    // A new report whose settings are cancelled adds nothing; confirmed, it
    // is added with its own preview.
    prompts.queueForm(false);
    EXPECT_EQ(commands->AddReport(), nullptr);
    EXPECT_EQ(event->ReportList()->Count(), 1);
    prompts.queueForm(true, {{"RPT_TYPE", "BUDGET"}, {"RPT_NAME", "Budget"}});
    TOV_Report* added = commands->AddReport();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(event->ReportList()->Count(), 2);
    EXPECT_EQ(added->Description(), "Budget");
    EXPECT_EQ(commands->Views().size(), 2);
    EXPECT_EQ(prompts.formPrompts().last().formId, "RPT_CONFIG");

    // The main window with the guest list's preview.
    commands->PreviewReport(report);
    w.resize(1200, 900);
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(PicturesFolder() + "/report_mainwindow_preview.png"));
}

TEST_F(ReportCommands, LanguageSwitchRelabelsThePreview)
{
    TOVMainWindow& w = Window();
    w.FormShow(SampleCopy());
    ASSERT_NE(Commands(), nullptr);
    ASSERT_EQ(Commands()->Views().size(), 1);
    TPgxViewer* view = Commands()->Views().first();
    const struct {
        const char* language;
        const char* fitWidth;
    } cases[] = {{"LANGUAGE_DE", "Breite"}, {"LANGUAGE_EN", "Width"}};
    for (const auto& c : cases) {
        w.FindAction(QString::fromLatin1(c.language))->trigger();
        EXPECT_EQ(view->Action(QStringLiteral("ZOOM_WIDTH"))->text(), QString::fromUtf8(c.fitWidth)) << c.language;
    }
}

TEST_F(ReportCommands, SettingsDialogAppliesOnlyOnOk)
{
    ov::ScriptedPromptService prompts;
    TOVMainWindow& w = Window();
    w.FormShow(SampleCopy());
    TOV_Report* report = w.FEventData()->ReportList()->ReportAt(0);
    const QString before = report->FReportData()->GetField("SORTING");

    // Cancel after editing: settings and the event's modified state stay.
    prompts.queueForm(false, {{"RPT_ORIENTATION", "LANDSCAPE"}});
    EXPECT_FALSE(TReportWindows::ShowReportConfig(report));
    EXPECT_EQ(report->FReportData()->GetField("RPT_ORIENTATION"), "");
    EXPECT_FALSE(Doc().Modified());

    // The dialog shows the report's settings and the defaults of those it
    // lacks; OK without a change still marks the event modified.
    prompts.queueForm(true);
    EXPECT_TRUE(TReportWindows::ShowReportConfig(report));
    const auto& shown = prompts.formPrompts().last().values;
    EXPECT_TRUE(shown.contains(qMakePair(QString("RPT_NAME"), QString("Guest list by table"))));
    EXPECT_TRUE(shown.contains(qMakePair(QString("RPT_PAGENUMBERS"), QString("1"))));
    EXPECT_EQ(report->FReportData()->GetField("SORTING"), before);
    EXPECT_TRUE(Doc().Modified());

    // Landscape without page numbers: the preview's pages follow.
    prompts.queueForm(true, {{"RPT_ORIENTATION", "LANDSCAPE"}, {"RPT_PAGENUMBERS", "0"}});
    TReportWindows* commands = Commands();
    EXPECT_TRUE(commands->EditReport(report));
    TPgxView& view = commands->ViewFor(report)->Painter()->PgxView();
    ASSERT_GE(view.PageCount(), 1);
    EXPECT_GT(view.TwipsPageWidth(0), view.TwipsPageHeight(0));
}

TEST_F(ReportCommands, RemoveReportAndPreviewWindows)
{
    ov::ScriptedPromptService prompts;
    TOVMainWindow& w = Window();
    w.show();
    w.FormShow(SampleCopy());
    TReportWindows* commands = Commands();
    TEventDataset* event = w.FEventData();
    TOV_Report* guests = event->ReportList()->ReportAt(0);
    QAction* removeView = w.Actions().Find("REMOVEREPORTVIEW");
    QAction* remove = w.Actions().Find("REMOVEREPORT");
    ASSERT_TRUE(removeView && remove && w.Actions().Find("REMOVEREPORT_SEL"));

    // One preview window: it cannot be closed, even as the context window.
    commands->SetContextView(commands->Views().first());
    w.Actions().UpdateAll();
    EXPECT_FALSE(removeView->isEnabled());
    EXPECT_FALSE(commands->RemoveReportView(commands->Views().first()));
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_EQ(remove->text(), "Remove report Guest list by table");

    prompts.queueForm(true, {{"RPT_TYPE", "BUDGET"}, {"RPT_NAME", "Budget"}});
    TOV_Report* budget = commands->AddReport();
    ASSERT_EQ(commands->Views().size(), 2);
    QPointer<TPgxViewer> budgetView = commands->ViewFor(budget);
    EXPECT_EQ(commands->ContextReport(), budget);
    w.SetEModified(false);

    // No: nothing changes, the context is cleared.
    prompts.queueMessage(ov::mrNo);
    EXPECT_FALSE(commands->RemoveReport(budget));
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages().last().defaultButton, 1);
    EXPECT_TRUE(prompts.messages().last().text.contains("Budget"));
    EXPECT_EQ(event->ReportList()->Count(), 2);
    EXPECT_EQ(commands->ContextReport(), nullptr);
    EXPECT_FALSE(Doc().Modified());
    w.Actions().UpdateAll();
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(remove->text(), "Remove report");

    // Yes: the report's preview tab closes before the report goes.
    prompts.queueMessage(ov::mrYes);
    EXPECT_TRUE(commands->RemoveReport(budget));
    EXPECT_EQ(event->ReportList()->Count(), 1);
    EXPECT_EQ(event->ReportList()->ReportAt(0), guests);
    EXPECT_TRUE(budgetView.isNull());
    EXPECT_EQ(commands->Views().size(), 1);
    EXPECT_TRUE(Doc().Modified());
    // A report the event does not hold is not asked about.
    EXPECT_FALSE(commands->RemoveReport(budget));
    EXPECT_EQ(prompts.messages().size(), 2);

    // A second preview window of the same report closes on its own; the
    // report stays.
    QPointer<TPgxViewer> second = commands->GetReportView();
    second->SetEReport(guests);
    commands->SetContextView(second);
    w.Actions().UpdateAll();
    EXPECT_TRUE(removeView->isEnabled());
    removeView->trigger();
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(commands->Views().size(), 1);
    EXPECT_EQ(commands->ContextView(), nullptr);
    EXPECT_EQ(event->ReportList()->Count(), 1);
    EXPECT_EQ(w.PageControl()->indexOf(commands->Views().first()) >= 0, true);
}

TEST_F(ReportCommands, ASharedPreviewLetsGoOfARemovedReport)
{
    ov::ScriptedPromptService prompts;
    TOVMainWindow& w = Window();
    w.FSystemData()->SetField("SYS_MULTIREPORTVIEW", "1");
    w.show();
    w.FormShow(SampleCopy());
    TReportWindows* commands = Commands();
    TEventDataset* event = w.FEventData();
    prompts.queueForm(true, {{"RPT_TYPE", "BUDGET"}, {"RPT_NAME", "Budget"}});
    TOV_Report* budget = commands->AddReport();
    ASSERT_EQ(commands->Views().size(), 1);
    TPgxViewer* shared = commands->Views().first();
    EXPECT_EQ(shared->ReportSelector()->count(), 2);

    shared->SetEReport(budget);
    prompts.queueMessage(ov::mrYes);
    EXPECT_TRUE(commands->RemoveReport(budget));
    ASSERT_EQ(commands->Views().size(), 1);
    EXPECT_EQ(shared->EReport(), nullptr);
    ASSERT_EQ(shared->ReportSelector()->count(), 1);
    EXPECT_EQ(shared->ReportSelector()->itemText(0), event->ReportList()->ReportAt(0)->Description());
}

TEST_F(ReportCommands, RoomPlanPdfHasTheRoomPictures)
{
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    ov::ScriptedPromptService prompts;
    TOVMainWindow& w = Window();
    w.show();
    w.FormShow(SampleCopy());
    TReportWindows* commands = Commands();
    prompts.queueForm(true, {{"RPT_TYPE", "ROOMPLAN"}, {"RPT_NAME", "Room plan"}});
    TOV_Report* plan = commands->AddReport();
    ASSERT_NE(plan, nullptr);
    TPgxViewer* view = commands->ViewFor(plan);
    ASSERT_GE(view->Painter()->PgxView().PageCount(), 1);
    const QImage preview = RenderPgxPage(view->Painter()->PgxView().Renderer(), 0, 100);

    // The library asks the program for the pictures of the rooms.
    if (OVLayoutDLL().OnInitialize)
        OVLayoutDLL().OnInitialize(&OVLayoutDLL());
    const QString pdf = docsDir.filePath("roomplan.pdf");
    prompts.queueFiles(QStringList{pdf});
    ASSERT_TRUE(commands->SaveReportPdf(plan));
    QProcess p;
    p.start(pdftoppm,
            {"-scale-to-x", QString::number(preview.width()), "-scale-to-y", QString::number(preview.height()), "-f",
             "1", "-l", "1", "-png", pdf, docsDir.filePath("plan")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QImage fromPdf(docsDir.filePath("plan-1.png"));
    ASSERT_EQ(fromPdf.size(), preview.size());
    EXPECT_TRUE(fromPdf.save(PicturesFolder() + "/report_roomplan_pdf.png"));
    EXPECT_TRUE(preview.save(PicturesFolder() + "/report_roomplan_preview.png"));
    // Preview and PDF agree, and the room's tables and chairs are in the
    // PDF: about as much ink as in the preview.
    const double difference = MeanDifference(preview, fromPdf);
    auto ink = [](const QImage& page) {
        const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
        qint64 dark = 0;
        for (int y = 0; y < grey.height(); ++y)
            for (int x = 0; x < grey.width(); ++x)
                dark += grey.constScanLine(y)[x] < 200;
        return double(dark);
    };
    const double inkRatio = ink(fromPdf) / ink(preview);
    std::printf("room plan: preview and PDF differ by %.2f, ink of the PDF %.2f of the preview's\n", difference,
                inkRatio);
    EXPECT_LT(difference, 3.5);
    EXPECT_GT(inkRatio, 0.8);
    EXPECT_LT(inkRatio, 1.25);
}
