// The report commands of the main window with the sample event: the event's
// report gets its preview tab, the report menu previews, saves and renames
// it, a cancelled new report adds nothing, a shared preview acts on the
// report asked for, a failing run is told and the program goes on, and the
// main window's picture with the preview.

#include "foundation/programstate.h"
#include "program/reports/gui/previewenv.h"
#include "program/reports/reporttestenv.h"
#include "program/shell/shellenv.h"

#include "event/reportlist.h"
#include "reports/pgxpainter.h"
#include "reports/pgxview.h"
#include "reports/pgxviewer.h"
#include "shell/actionregistry.h"
#include "shell/windowfactory.h"
#include "shell/windows_reports.h"
#include "support/program/pgxpage.h"
#include "support/program/programfolder.h"
#include "support/prompts/scriptedprompts.h"

#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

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
    TEventDataset* event = ProgramState()->EventData();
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
    TOV_Report* report = ProgramState()->EventData()->ReportList()->ReportAt(0);
    const QString before = report->FReportData()->GetField("SORTING");

    // Cancel after editing: settings and the event's modified state stay.
    prompts.queueForm(false, {{"RPT_ORIENTATION", "LANDSCAPE"}});
    EXPECT_FALSE(Commands()->ShowReportConfig(report));
    // (The sample's file has no orientation: the report holds the default.)
    EXPECT_EQ(report->FReportData()->GetField("RPT_ORIENTATION"), "PORTRAIT");
    EXPECT_FALSE(Doc().Modified());

    // The dialog shows the report's settings and the defaults of those it
    // lacks; OK without a change still marks the event modified.
    prompts.queueForm(true);
    EXPECT_TRUE(Commands()->ShowReportConfig(report));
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
    TEventDataset* event = ProgramState()->EventData();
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
    w.Actions().UpdateAll();
    EXPECT_FALSE(removeView->isEnabled()) << "the last view stays";
    EXPECT_EQ(event->ReportList()->Count(), 1);
    EXPECT_EQ(w.PageControl()->indexOf(commands->Views().first()) >= 0, true);
}

TEST_F(ReportCommands, ASharedPreviewActsOnTheReportAskedFor)
{
    PrintToFile prompts;
    TOVMainWindow& w = Window();
    ProgramState()->SystemData()->SetField("SYS_MULTIREPORTVIEW", "1");
    w.resize(1000, 800);
    w.show();
    w.FormShow(SampleCopy());
    TReportWindows* commands = Commands();
    TEventDataset* event = ProgramState()->EventData();
    prompts.queueForm(true, {{"RPT_TYPE", "BUDGET"}, {"RPT_NAME", "Budget"}});
    w.Actions().UpdateAll();
    ClickMenuEntry(w, w.Actions().Find("ADDREPORT"));
    ASSERT_EQ(event->ReportList()->Count(), 2);
    TOV_Report* budget = event->ReportList()->ReportAt(1);
    ASSERT_EQ(commands->Views().size(), 1);
    QPointer<TPgxViewer> shared = commands->Views().first();
    EXPECT_EQ(shared->EReport(), budget);
    EXPECT_EQ(shared->ReportSelector()->count(), 2);

    // The menu prints the guest list, not the budget the window shows.
    prompts.file = docsDir.filePath("printed.pdf");
    prompts.queuePrint(true);
    ChooseFromListMenu(w, "PRINTREPORT_SEL", "Guest list by table");
    QString text = PdfText(prompts.file);
    EXPECT_TRUE(text.contains("Guest list by table")) << text.left(300).toStdString();
    EXPECT_FALSE(text.contains("Total budget"));

    // Removing the report the window shows hands the window to the report
    // left: its toolbar saves and sends that one.
    prompts.queueMessage(ov::mrYes);
    ChooseFromListMenu(w, "REMOVEREPORT_SEL", "Guest list by table");
    ASSERT_EQ(event->ReportList()->Count(), 1);
    ASSERT_FALSE(shared.isNull());
    EXPECT_EQ(shared->EReport(), budget);
    EXPECT_EQ(shared->ReportSelector()->count(), 1);
    const QString pdf = docsDir.filePath("saved.pdf");
    prompts.queueFiles(QStringList{pdf});
    ClickToolButton(*shared, "SAVE_PDF");
    text = PdfText(pdf);
    EXPECT_TRUE(text.contains("Total budget")) << text.left(300).toStdString();
    EXPECT_FALSE(text.contains("Guest list by table"));
    {
        StandInMailClient client;
        ClickToolButton(*shared, "SEND_PDF");
        QFile log(client.log());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("/Budget.pdf"));
        EXPECT_TRUE(PdfText(client.attached()).contains("Total budget"));
    }

    // With the last report gone the shared window goes too.
    prompts.queueMessage(ov::mrYes);
    ChooseFromListMenu(w, "REMOVEREPORT_SEL", "Budget");
    EXPECT_EQ(event->ReportList()->Count(), 0);
    EXPECT_TRUE(shared.isNull());
    EXPECT_TRUE(commands->Views().isEmpty());
    // A new preview window without any report has nothing to save or send.
    w.Actions().UpdateAll();
    ClickMenuEntry(w, w.Actions().Find("ADDREPORTVIEW"));
    ASSERT_EQ(commands->Views().size(), 1);
    TPgxViewer* empty = commands->Views().first();
    empty->UpdateActions();
    for (const char* name : {"SAVE_PDF", "SEND_PDF", "ActionPrint"})
        EXPECT_FALSE(empty->Action(name)->isEnabled()) << name;
    const int asked = prompts.totalAsked();
    EXPECT_FALSE(empty->SendAsPdf());
    EXPECT_EQ(prompts.totalAsked(), asked + 1);
    EXPECT_EQ(prompts.messages().last().text, "The window shows no report.");
}

TEST_F(ReportCommands, TheSampleGuestListGoesByRoomTableAndSeatInTheUsersLanguage)
{
    TOVMainWindow& w = Window();
    w.resize(1000, 800);
    w.show();
    w.Actions().UpdateAll();
    ClickMenuEntry(w, w.FindAction(QStringLiteral("LANGUAGE_DE")));
    w.FormShow(SampleCopy());
    ASSERT_EQ(Commands()->Views().size(), 1);
    TPgxView& pages = Commands()->Views().first()->Painter()->PgxView();
    for (int i = 0; i < 50 && pages.PageCount() == 0; ++i)
        QApplication::processEvents();
    ASSERT_GE(pages.PageCount(), 2);
    QStringList texts;
    for (int page = 0; page < pages.PageCount(); ++page)
        for (const auto& r : pages.TextRegions(page))
            texts << r.FText;

    // The report's SORTING chose the list by table; menus read in German.
    EXPECT_TRUE(texts.contains("Platz"));
    for (const char* menu : {"Fisch", "Fleisch", "Vegetarisch", "Kindermen\xc3\xbc"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(menu))) << menu;
    for (const char* code : {"FISH", "MEAT", "VEGGIE", "KIDS"})
        EXPECT_FALSE(texts.contains(QString::fromLatin1(code))) << code;
    // Room by room the tables count up as numbers: the numbers go back to
    // the first table once, where the second room starts.
    static const QRegularExpression table(QStringLiteral("^Tisch (\\d+)$"));
    int previous = 0, restarts = 0, rows = 0;
    for (const QString& t : texts) {
        const auto m = table.match(t);
        if (!m.hasMatch())
            continue;
        ++rows;
        restarts += m.captured(1).toInt() < previous;
        previous = m.captured(1).toInt();
    }
    EXPECT_GT(rows, 50);
    EXPECT_EQ(restarts, 1);
}

TEST_F(ReportCommands, AFailingRunIsShownAndTheProgramGoesOn)
{
    // The guest list by table of the sample includes a body that is
    // missing from this program folder.
    QTemporaryDir folder;
    LinkProgramFolderWithout(folder.path(), "config/forms/RPT_GUESTLIST_TABLE_EN.xml");
    ov::SetProgramFolder(folder.path());
    TOVMainWindow& w = Window();
    w.resize(1000, 800);
    w.show();
    w.FormShow(SampleCopy());
    ASSERT_EQ(Commands()->Views().size(), 1);
    TPgxViewer* view = Commands()->Views().first();

    // The preview on the screen runs the report by itself: the failure is
    // told, the wait cursor goes, the event is as it was.
    for (int i = 0; i < 50 && prompts.messages().isEmpty(); ++i)
        QApplication::processEvents();
    ASSERT_EQ(prompts.messages().size(), 1);
    auto lastError = [&] {
        EXPECT_EQ(prompts.messages().last().kind, ov::MessageKind::Error);
        return prompts.messages().last().text;
    };
    EXPECT_TRUE(lastError().contains("RPT_GUESTLIST_TABLE_EN.xml")) << lastError().toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(view->Painter()->PgxView().PageCount(), 0);
    EXPECT_FALSE(Doc().Modified());

    // The same from the menus: preview, and Save as PDF, which writes no file.
    ChooseFromListMenu(w, "SHOWREPORT_SEL", "Guest list by table");
    ASSERT_EQ(prompts.messages().size(), 2);
    EXPECT_TRUE(lastError().contains("RPT_GUESTLIST_TABLE_EN.xml"));
    const QString pdf = docsDir.filePath("never.pdf");
    prompts.queueFiles(QStringList{pdf});
    ChooseFromListMenu(w, "SAVEREPORTPDF_SEL", "Guest list by table");
    ASSERT_EQ(prompts.messages().size(), 3);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Any command that fails is told and leaves the program running, its
    // wait cursor taken back.
    QAction* failing = w.Actions().Add(QStringLiteral("FAILING_COMMAND"), [](QAction*) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        throw std::runtime_error("broken on purpose");
    });
    failing->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12));
    w.addAction(failing);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_F12, Qt::ControlModifier);
    ASSERT_EQ(prompts.messages().size(), 4);
    EXPECT_TRUE(lastError().contains("broken on purpose"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(Doc().Modified());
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
    const QImage preview = RenderPgxPage(view->Painter()->PgxView().Renderer(), 0, 100, w.State().EventData());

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

TEST_F(ReportCommands, ANewReportTakesItsSettingsFromTheDefaultsFile)
{
    // This program folder makes new reports landscape without page numbers.
    QTemporaryDir folder;
    LinkProgramFolderWithout(folder.path(), "config/ovdefaults.ini");
    QFile defaults(folder.filePath("config/ovdefaults.ini"));
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    defaults.write("[SYSTEMDATA]\nLANGUAGE=EN\n\n[REPORTDATA]\nRPT_ORIENTATION=LANDSCAPE\nRPT_PAGENUMBERS=0\n");
    defaults.close();
    CloseProgramSettingsFiles();
    ov::SetProgramFolder(folder.path());
    OpenProgramSettingsFiles();
    ov::ScriptedPromptService prompts;
    TOVMainWindow& w = Window();
    w.show();
    w.FormShow(SampleCopy());
    TEventDataset* event = ProgramState()->EventData();

    prompts.queueForm(true, {{"RPT_TYPE", "BUDGET"}, {"RPT_NAME", "Budget"}});
    ClickMenuEntry(w, w.Actions().Find("ADDREPORT"));
    ASSERT_EQ(event->ReportList()->Count(), 2);
    const auto& shown = prompts.formPrompts().last().values;
    EXPECT_TRUE(shown.contains({"RPT_ORIENTATION", "LANDSCAPE"}));
    EXPECT_TRUE(shown.contains({"RPT_PAGENUMBERS", "0"}));
    TOV_Report* added = event->ReportList()->ReportAt(1);
    EXPECT_EQ(added->FReportData()->GetField("RPT_ORIENTATION"), "LANDSCAPE");
    EXPECT_EQ(added->FReportData()->GetField("RPT_PAGENUMBERS"), "0");
}

namespace {

// The preview windows of the main window's page control, and how many of
// them show `report`.
QList<TPgxViewer*> PreviewTabs(TOVMainWindow& w)
{
    QList<TPgxViewer*> tabs;
    for (int i = 0; i < w.PageControl()->count(); ++i)
        if (auto* view = qobject_cast<TPgxViewer*>(w.PageControl()->widget(i)))
            tabs << view;
    return tabs;
}

int PreviewsOf(TOVMainWindow& w, TOV_Report* report)
{
    int n = 0;
    for (TPgxViewer* view : PreviewTabs(w))
        n += view->EReport() == report;
    return n;
}

} // namespace

TEST_F(ReportCommands, AnImportedReportGetsItsPreviewAndARefusedFileNone)
{
    ov::ScriptedPromptService prompts;
    TOVMainWindow& w = Window();
    w.show();
    w.FormShow(SampleCopy());
    TReportWindows* commands = Commands();
    TEventDataset* event = ProgramState()->EventData();
    ASSERT_EQ(event->ReportList()->Count(), 1);
    const QString file = docsDir.filePath("guests.ovx");
    prompts.queueFiles(QStringList{file});
    ASSERT_TRUE(commands->ExportReport(event->ReportList()->ReportAt(0)));

    // Imported from the report menu: the new report has a preview tab of
    // its own, and it works.
    prompts.queueFiles(QStringList{file});
    w.Actions().UpdateAll();
    ClickMenuEntry(w, w.Actions().Find("IMPORTREPORT"));
    ASSERT_EQ(event->ReportList()->Count(), 2);
    TOV_Report* imported = event->ReportList()->ReportAt(1);
    EXPECT_EQ(PreviewsOf(w, imported), 1);
    EXPECT_EQ(PreviewsOf(w, event->ReportList()->ReportAt(0)), 1);
    EXPECT_EQ(commands->Views().size(), 2);
    TPgxViewer* view = commands->ViewFor(imported);
    ASSERT_TRUE(view->ExecuteReport());
    EXPECT_GE(view->Painter()->PgxView().PageCount(), 3);

    // A file that is refused adds neither a report nor a window.
    const QString broken = WriteFile("broken.ovx", "<reports><report template=\"\" description=\"x\"><report-data>");
    prompts.queueFiles(QStringList{broken});
    EXPECT_FALSE(commands->ImportReportFile());
    EXPECT_EQ(event->ReportList()->Count(), 2);
    EXPECT_EQ(commands->Views().size(), 2);
    EXPECT_EQ(PreviewTabs(w).size(), 2);
}

TEST_F(ReportCommands, OpeningAnEventShowsEachReportOnce)
{
    ov::ScriptedPromptService prompts;
    TOVMainWindow& w = Window();
    w.show();
    const QString file = SampleCopy();
    w.FormShow(file);
    prompts.queueForm(true, {{"RPT_TYPE", "BUDGET"}, {"RPT_NAME", "Budget"}});
    ASSERT_NE(Commands()->AddReport(), nullptr);
    ASSERT_TRUE(Doc().Save());

    // Opened again, and opened once more over itself: one preview for each
    // report of the event, none of the event before.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Doc().OpenEventWithPrompt(file)) << round;
        QApplication::processEvents();
        TEventDataset* event = ProgramState()->EventData();
        ASSERT_EQ(event->ReportList()->Count(), 2);
        EXPECT_EQ(PreviewTabs(w).size(), 2) << round;
        EXPECT_EQ(Commands()->Views().size(), 2) << round;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(PreviewsOf(w, event->ReportList()->ReportAt(i)), 1) << round << ' ' << i;
    }
}

TEST_F(ReportCommands, ThePreviewsSettingsButtonOpensTheReportSettings)
{
    ov::ScriptedPromptService prompts;
    TOVMainWindow& w = Window();
    w.show();
    w.FormShow(SampleCopy());
    TOV_Report* report = ProgramState()->EventData()->ReportList()->ReportAt(0);
    TPgxViewer* view = Commands()->ViewFor(report);
    // The window's actions read their captions and hints as the main
    // window's do (the status bar shows the hint).
    EXPECT_EQ(view->Action("CONFIG_REPORT")->text(), "Settings...");
    EXPECT_EQ(view->Action("CONFIG_REPORT")->statusTip(), "Settings of the report");

    // Cancelled: the report stays as it was.
    prompts.queueForm(false, {{"RPT_NAME", "Never"}});
    ClickToolButton(*view, "CONFIG_REPORT");
    ASSERT_EQ(prompts.formPrompts().size(), 1);
    EXPECT_EQ(prompts.formPrompts().last().formId, "RPT_CONFIG");
    EXPECT_EQ(report->Description(), "Guest list by table");
    EXPECT_FALSE(Doc().Modified());

    // Confirmed landscape under a new name: the tab and the pages follow.
    prompts.queueForm(true, {{"RPT_NAME", "Seating"}, {"RPT_ORIENTATION", "LANDSCAPE"}});
    ClickToolButton(*view, "CONFIG_REPORT");
    ASSERT_EQ(prompts.formPrompts().size(), 2);
    EXPECT_EQ(report->Description(), "Seating");
    EXPECT_EQ(w.PageControl()->tabText(w.PageControl()->indexOf(view)).remove(u'&'), "Seating");
    EXPECT_TRUE(Doc().Modified());
    TPgxView& pages = view->Painter()->PgxView();
    ASSERT_GE(pages.PageCount(), 1);
    EXPECT_GT(pages.TwipsPageWidth(0), pages.TwipsPageHeight(0));
}

TEST_F(ReportCommands, ClosingOnePreviewLeavesTheOtherWorking)
{
    ov::ScriptedPromptService prompts;
    TOVMainWindow& w = Window();
    w.show();
    w.FormShow(SampleCopy());
    TReportWindows* commands = Commands();
    TOV_Report* guests = ProgramState()->EventData()->ReportList()->ReportAt(0);
    prompts.queueForm(true, {{"RPT_TYPE", "BUDGET"}, {"RPT_NAME", "Budget"}});
    TOV_Report* budget = commands->AddReport();
    ASSERT_NE(budget, nullptr);
    QPointer<TPgxViewer> guestView = commands->ViewFor(guests);
    QPointer<TPgxViewer> budgetView = commands->ViewFor(budget);
    ASSERT_NE(guestView, budgetView);

    // Closed by the user: the other window runs, pages and configures its
    // report.
    commands->SetContextView(budgetView);
    w.Actions().UpdateAll();
    w.Actions().Find("REMOVEREPORTVIEW")->trigger();
    EXPECT_TRUE(budgetView.isNull());
    ASSERT_FALSE(guestView.isNull());
    ASSERT_EQ(commands->Views().size(), 1);
    EXPECT_EQ(commands->Views().first(), guestView);
    ASSERT_TRUE(guestView->ExecuteReport());
    ClickToolButton(*guestView, "DOC_NEXT_PAGE");
    EXPECT_EQ(guestView->ECurrentPage(), 1);
    prompts.queueForm(true, {{"RPT_NAME", "Still here"}});
    ClickToolButton(*guestView, "CONFIG_REPORT");
    EXPECT_EQ(guests->Description(), "Still here");

    // A window freed by other means leaves the list as well: the commands
    // that go through every window pass it by.
    budgetView = commands->ViewFor(budget);
    ASSERT_EQ(commands->Views().size(), 2);
    delete budgetView.data();
    EXPECT_EQ(commands->Views().size(), 1);
    commands->UpdateReportLists();
    prompts.queueText(QStringLiteral("Renamed"));
    EXPECT_TRUE(commands->RenameReport(guests));
    EXPECT_EQ(w.PageControl()->tabText(w.PageControl()->indexOf(guestView)), "Renamed");
    EXPECT_EQ(PreviewsOf(w, budget), 0);
    EXPECT_NE(commands->ViewFor(budget), nullptr);
    EXPECT_EQ(commands->Views().size(), 2);
}
