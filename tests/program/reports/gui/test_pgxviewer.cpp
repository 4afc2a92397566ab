// The report preview window with the sample event: paging, zoom steps and
// the zoom box, printing through the print dialog of the prompt service,
// saving as PDF, sending by mail through a stand-in mail client, the shared
// window's report selector, and its picture.

#include "program/reports/gui/previewenv.h"
#include "program/reports/reporttestenv.h"
#include "support/program/cupsqueue.h"

#include "event/eventdata.h"
#include "event/reportlist.h"
#include "platform/prompts.h"
#include "reports/pgxview.h"
#include "reports/pgxviewer.h"
#include "support/prompts/scriptedprompts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// The tool's exit code is not looked at: when pdfinfo cannot be started the result is an empty
// string, and both callers treat the missing match as their failure value.
QString PdfInfo(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A missing match gives -1, which no real page count equals, so a test comparing the result with
// an expected count fails instead of passing by chance.
int PdfPages(const QString& pdf)
{
    const QRegularExpression re(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto m = re.match(PdfInfo(pdf));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The size in points of the first page of the view printed into a PDF file
// with the orientation its pages ask for; empty when that fails.
QSizeF PrintedPageSize(TPgxView& view)
{
    // The folder and the PDF in it are deleted when this function returns, so pdfinfo has to read
    // the file before then.
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    QString why;
    // EXPECT and not ASSERT: ASSERT leaves with a plain return, which does not compile in a
    // function that returns a value. After a failure the code runs on and ends with the empty
    // size.
    EXPECT_TRUE(PrintPgxPages(view, printer, 1, 1, 2, &why)) << why.toStdString();
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)"))
                       .match(PdfInfo(dir.filePath("printed.pdf")));
    EXPECT_TRUE(m.hasMatch());
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

class ReportPreview : public SampleEventReportTest {
protected:
    TOV_Report* SampleReport() { return mainForm.event->ReportList()->ReportAt(0); }
    // The enabled state is brought up to date by UpdateActions, so it is refreshed before it is
    // read; otherwise a test could see the state from before its last step.
    bool Enabled(TPgxViewer& v, const char* action)
    {
        v.UpdateActions();
        return v.Action(action)->isEnabled();
    }
};

} // namespace

// A zoom between two steps is first moved to the neighbouring step in the direction asked for,
// then one step further. 110 going up counts as 125 and gives 150; going down it counts as 100 and
// gives 75. Where no further step exists the zoom stays as it is: 160 up counts as 200, the last
// step, and remains 160; 20 down remains 20.
TEST(PreviewZoomSteps, StepUpAndDownFromAnyZoom)
{
    const struct {
        int zoom, next, previous;
    } cases[] = {{100, 125, 75},  {110, 150, 75}, {80, 125, 50}, {200, 200, 150},
                 {160, 160, 125}, {25, 50, 25},   {20, 50, 20},  {1000, 1000, 150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(NextZoomStep(c.zoom), c.next);
        EXPECT_EQ(PreviousZoomStep(c.zoom), c.previous);
    }
    // Blanks and the percent sign are passed over. A text without digits gives 0, the same as a
    // typed zero, so the zoom box can turn both away with one check.
    EXPECT_EQ(ParseZoomText(" 80%"), 80);
    EXPECT_EQ(ParseZoomText("%"), 0);
}

TEST_F(ReportPreview, PagesZoomAndPicture)
{
    ov::ScriptedPromptService prompts;
    TPgxViewer viewer(mainForm.State());
    viewer.SetEReport(SampleReport());
    EXPECT_EQ(viewer.windowTitle(), "Guest list by table");
    ASSERT_TRUE(viewer.ExecuteReport());
    const int pages = viewer.Painter()->PgxView().PageCount();
    // The steps below need a page between the first and the last, and the numbers they expect are
    // worked out from this count.
    ASSERT_GE(pages, 3);
    EXPECT_EQ(viewer.PageNumberEdit()->text(), "1");
    // The count is padded to three places: 5 pages read "/   5".
    EXPECT_EQ(viewer.PageCountLabel()->text(), QString::asprintf("/ %3d", pages));
    // The report of the event file has no name among its settings: its
    // description is the title.
    EXPECT_TRUE(viewer.Painter()->PgxView().TextRegions(0).size() > 0);
    bool titled = false;
    for (const auto& r : viewer.Painter()->PgxView().TextRegions(0))
        titled = titled || r.FText == "Guest list by table";
    EXPECT_TRUE(titled);
    EXPECT_FALSE(Enabled(viewer, "DOC_PREV_PAGE"));
    EXPECT_FALSE(Enabled(viewer, "DOC_FIRST_PAGE"));
    viewer.Action("DOC_LAST_PAGE")->trigger();
    // ECurrentPage counts from 0 while the page box counts from 1, so the last page is pages - 1
    // here and "2" in the box below means index 1.
    EXPECT_EQ(viewer.ECurrentPage(), pages - 1);
    EXPECT_FALSE(Enabled(viewer, "DOC_NEXT_PAGE"));
    EXPECT_TRUE(Enabled(viewer, "DOC_PREV_PAGE"));

    // The page box takes pages of the report only.
    viewer.PageNumberEdit()->setText("99");
    // setText does not emit editingFinished; a user causes it with Return or by leaving the box,
    // so the test emits it itself. 99 lies beyond the report and ends at the last page.
    emit viewer.PageNumberEdit()->editingFinished();
    EXPECT_EQ(viewer.PageNumberEdit()->text(), QString::number(pages));
    viewer.PageNumberEdit()->setText("2");
    emit viewer.PageNumberEdit()->editingFinished();
    EXPECT_EQ(viewer.ECurrentPage(), 1);

    // Zoom steps up to 200 and down to 25.
    for (int expected : {125, 150, 200}) {
        viewer.Action("ZOOM_PLUS")->trigger();
        EXPECT_EQ(viewer.Painter()->Zoomfactor(), expected);
    }
    EXPECT_FALSE(Enabled(viewer, "ZOOM_PLUS"));
    // Back to 100, so that the way down passes 75, 50 and 25 and does not start from 200.
    viewer.Action("XmlActionZoom100")->trigger();
    for (int expected : {75, 50, 25}) {
        viewer.Action("ZOOM_MINUS")->trigger();
        EXPECT_EQ(viewer.Painter()->Zoomfactor(), expected);
    }
    EXPECT_FALSE(Enabled(viewer, "ZOOM_MINUS"));

    // The zoom box: 80% is taken and shown as " 80%"; 0 and a text without
    // digits never reach the page, the box shows the zoom in force again.
    viewer.ZoomCombo()->setEditText("80%");
    emit viewer.ZoomCombo()->lineEdit()->returnPressed();
    EXPECT_EQ(viewer.Painter()->Zoomfactor(), 80);
    EXPECT_EQ(viewer.ZoomCombo()->currentText(), " 80%");
    // "%" has no digits and "000%" has digits worth zero; both come to 0, which is refused in the
    // same way as "0".
    for (const char* text : {"0", "%", "000%"}) {
        viewer.ZoomCombo()->setEditText(text);
        emit viewer.ZoomCombo()->lineEdit()->returnPressed();
        EXPECT_EQ(viewer.Painter()->Zoomfactor(), 80) << text;
        EXPECT_EQ(viewer.ZoomCombo()->currentText(), " 80%");
    }
    viewer.Action("ZOOM_PLUS")->trigger();
    // 80 goes to 125 and not to 100: on the way up it counts as the step 100, and the next one is
    // taken.
    EXPECT_EQ(viewer.Painter()->Zoomfactor(), 125);

    // Rulers on and off leave zoom and page alone; the corner box switches
    // the unit.
    viewer.Action("SHOW_RULER")->trigger();
    EXPECT_TRUE(viewer.Action("SHOW_RULER")->isChecked());
    viewer.ToggleRulerUnit();
    EXPECT_EQ(viewer.RulerUnit(), ovUnitInch);
    viewer.Action("SHOW_RULER")->trigger();
    EXPECT_EQ(viewer.Painter()->Zoomfactor(), 125);
    EXPECT_EQ(viewer.ECurrentPage(), 1);

    // Fit width follows the window's width.
    viewer.resize(900, 700);
    viewer.show();
    viewer.Action("ZOOM_WIDTH")->trigger();
    const int fitted = viewer.Painter()->Zoomfactor();
    // Fitting through ZOOM_WIDTH also checks the separate XmlActionFitWidth action, so the two
    // have to be kept in step.
    EXPECT_TRUE(viewer.Action("XmlActionFitWidth")->isChecked());
    EXPECT_GT(fitted, 80);
    viewer.resize(600, 700);
    // The narrower window reaches the page area through events; they are run before the zoom is
    // read.
    QApplication::processEvents();
    EXPECT_LT(viewer.Painter()->Zoomfactor(), fitted);
    // Wrong page numbers and zoom texts are put right without a word: no dialog or message has
    // come up so far.
    EXPECT_EQ(prompts.totalAsked(), 0);

    // The picture of the first page at 100 % with rulers.
    viewer.Action("XmlActionZoom100")->trigger();
    viewer.Action("DOC_FIRST_PAGE")->trigger();
    // The rulers were switched on and off again above, so this third trigger leaves them showing
    // for the picture.
    viewer.Action("SHOW_RULER")->trigger();
    viewer.ToggleRulerUnit();
    viewer.resize(1000, 900);
    QApplication::processEvents();
    EXPECT_TRUE(viewer.grab().save(PicturesFolder() + "/report_preview.png"));
}

TEST_F(ReportPreview, PrintsSavesAndSends)
{
    PrintToFile prompts;
    TPgxViewer viewer(mainForm.State());
    viewer.SetEReport(SampleReport());
    ASSERT_TRUE(viewer.ExecuteReport());
    const int pages = viewer.Painter()->PgxView().PageCount();

    // Print: cancelled prints nothing; pages 2 to 3 chosen print two pages.
    prompts.file = docsDir.filePath("printed.pdf");
    // Answers are queued before the command that asks: the first print dialog is cancelled, and
    // the next one takes the answer queued after it.
    prompts.queuePrint(false);
    EXPECT_FALSE(viewer.PrintReport());
    EXPECT_FALSE(QFile::exists(prompts.file));
    prompts.queuePrint(true, 2, 3);
    EXPECT_TRUE(viewer.PrintReport());
    ASSERT_EQ(prompts.printDialogs().size(), 2);
    // Index 1 is the second dialog, as the cancelled one is recorded too. It must offer the
    // report's full page count as its upper limit.
    EXPECT_EQ(prompts.printDialogs().at(1).maxPage, pages);
    // Without pdfinfo only the page counts go unchecked; the other expectations still hold the
    // test.
    if (!QStandardPaths::findExecutable("pdfinfo").isEmpty()) {
        EXPECT_EQ(PdfPages(prompts.file), 2);
    }

    // Save as PDF: the chooser starts in the documents folder, the folder
    // chosen is remembered.
    QDir(docsDir.path()).mkpath("out");
    const QString pdf = docsDir.filePath("out/guests.pdf");
    prompts.queueFiles(QStringList{pdf});
    EXPECT_TRUE(viewer.SaveAsPdf());
    EXPECT_EQ(prompts.fileChoosers().at(0).folder, docsDir.path());
    EXPECT_EQ(prompts.fileChoosers().at(0).defaultSuffix, "pdf");
    // The folder goes into the system data, not into the event, and it is the folder of the chosen
    // file without the file name.
    EXPECT_EQ(mainForm.State().SystemData()->GetField("PDF_DATADIR"), docsDir.filePath("out"));
    if (!QStandardPaths::findExecutable("pdfinfo").isEmpty()) {
        // The whole report is saved: the range of pages 2 to 3 chosen for printing must not carry
        // over.
        EXPECT_EQ(PdfPages(pdf), pages);
    }
    // No file list at all stands for a cancelled chooser, which makes SaveAsPdf return false.
    prompts.queueFiles(std::nullopt);
    EXPECT_FALSE(viewer.SaveAsPdf());

    // Send: the mail client gets the PDF under the report's name; a failing
    // mail client is reported.
    StandInMailClient client;
    EXPECT_TRUE(viewer.SendAsPdf());
    QFile log(client.log());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log has one argument to a line. Splitting at line breaks keeps the path whole although
    // the report's name has blanks in it.
    const QStringList args = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(args.at(0), "--attach");
    EXPECT_TRUE(args.at(1).endsWith("/Guest list by table.pdf"));
    EXPECT_TRUE(QFile(client.attached()).open(QIODevice::ReadOnly));
    // The inner QFileInfo takes the folder out of the path, the outer one reads that folder's
    // rights: neither the group nor others may read the folder the attachment lies in.
    EXPECT_EQ(QFileInfo(QFileInfo(args.at(1)).path()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    const int before = prompts.messages().size();
    qputenv("OV_MAIL_FAIL", "1");
    EXPECT_FALSE(viewer.SendAsPdf());
    // Taken back before the next ASSERT, which may leave the test; a variable left set would make
    // the mail client fail in later tests as well.
    qunsetenv("OV_MAIL_FAIL");
    ASSERT_EQ(prompts.messages().size(), before + 1);
    EXPECT_TRUE(prompts.messages().last().text.contains("no mail client"));
}

TEST_F(ReportPreview, SharedWindowSelectsAndRunsTheOtherReport)
{
    ov::ScriptedPromptService prompts;
    TOV_Report* budget = mainForm.event->ReportList()->AddReportInternal(QString(), "Budget");
    budget->FReportData()->SetField("RPT_TYPE", "BUDGET");
    TPgxViewer viewer(mainForm.State());
    viewer.SetEReport(SampleReport());
    viewer.SetEMultiReportView(true);
    EXPECT_EQ(viewer.windowTitle(), "Report: Guest list by table");
    ASSERT_EQ(viewer.ReportSelector()->count(), 2);
    // Budget was added last but is entry 0, and the guest list is entry 1: an index of the
    // selector must not be taken for the order of adding.
    EXPECT_EQ(viewer.ReportSelector()->itemText(0), "Budget");
    EXPECT_EQ(viewer.ReportSelector()->currentIndex(), 1);
    // Emitting the signal does not move the box's current index, which still points at the guest
    // list. The window therefore has to go by the index the signal carries.
    emit viewer.ReportSelector()->activated(0);
    EXPECT_EQ(viewer.EReport(), budget);
    EXPECT_EQ(viewer.windowTitle(), "Report: Budget");
    // Nothing here calls ExecuteReport, so pages exist only because the choice ran the report.
    EXPECT_GE(viewer.Painter()->PgxView().PageCount(), 1);
    EXPECT_EQ(viewer.ECurrentPage(), 0);
}

TEST_F(ReportPreview, TheContextMenuComesFromTheMenuDefinitions)
{
    ov::ScriptedPromptService prompts;
    // The definitions are written before the window is made, so that it finds them whenever it
    // reads them.
    WriteFile(program("config/menus.xml"), R"(<menus><ContextMenu id="REPORT_CONTEXTMENU">
        <Item action="SHOW_RULER"/><Item type="Separator"/><Item action="XmlActionZoom50"/>
        <Item action="NO_SUCH_ACTION"/></ContextMenu></menus>)");
    TPgxViewer viewer(mainForm.State());
    viewer.SetEReport(SampleReport());
    ASSERT_TRUE(viewer.ExecuteReport());
    viewer.resize(800, 600);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    QMenu* menu = viewer.DocZoomPopupMenu();
    QStringList entries;
    for (QAction* a : menu->actions())
        entries << (a->isSeparator() ? "|" : a->objectName().isEmpty() ? a->text() : a->objectName());
    // An action name nobody knows keeps its place in the menu and is shown under that name; it is
    // not dropped.
    EXPECT_EQ(entries, (QStringList{"SHOW_RULER", "|", "XmlActionZoom50", "NO_SUCH_ACTION"}));
    // A right click into the page area opens it; its entry acts on the window.
    QWidget* pageArea = viewer.findChild<QScrollArea*>("ScrollBox1")->viewport();
    QTest::mouseClick(pageArea, Qt::RightButton, {}, QPoint(50, 50));
    if (!menu->isVisible()) { // the platform sends the menu event on release
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(50, 50), pageArea->mapToGlobal(QPoint(50, 50)));
        QApplication::sendEvent(pageArea, &e);
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // The menu holds the window's own action object, not a copy; that is why its place in the menu
    // can be looked up with it.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(viewer.Action("XmlActionZoom50")).center());
    EXPECT_EQ(viewer.Painter()->Zoomfactor(), 50);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(ReportPreview, TheContextMenuTakesTheCommandsOfTheMainWindowItWasHanded)
{
    ov::ScriptedPromptService prompts;
    WriteFile(program("config/menus.xml"), R"(<menus><ContextMenu id="REPORT_CONTEXTMENU">
        <Item action="XmlActionZoom50"/><Item action="ADDREPORT"/></ContextMenu></menus>)");
    auto* addReport = new QAction;
    addReport->setObjectName("ADDREPORT");
    mainForm.AddAction(addReport);
    // Whatever main window is installed, the one handed to the window counts.
    struct Uninstalled {
        TOVMainForm* previous = MainForm();
        Uninstalled() { InstallMainForm(nullptr); }
        ~Uninstalled() { InstallMainForm(previous); }
    } uninstalled;
    TPgxViewerServices services;
    services.mainForm = &mainForm;
    TPgxViewer viewer(mainForm.State(), nullptr, std::move(services));
    const QList<QAction*> entries = viewer.DocZoomPopupMenu()->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0], viewer.Action("XmlActionZoom50"));
    // Compared as pointers: the entry is the very action added to mainForm, found although no main
    // window is installed.
    EXPECT_EQ(entries[1], addReport);
}

TEST_F(ReportPreview, TheZoomSettingChoosesTheZoomBoxEntryAndBoundsTheSteps)
{
    ov::ScriptedPromptService prompts;
    TGenericDataSet* sys = mainForm.State().SystemData();
    // A setting that is one of the steps selects that entry, padded to three digits like " 25%".
    // 80 is no step and stands as plain text without a percent sign; a setting without a number
    // falls back to 100%.
    const struct {
        const char* setting;
        const char* shown;
        bool plus, minus;
    } cases[] = {{"125", "125%", true, true},
                 {"200", "200%", false, true},
                 {"25", " 25%", true, false},
                 {"80", "80", true, true},
                 {"none", "100%", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        sys->SetField("SYS_REPORTVIEW_ZOOMFACTOR", c.setting);
        TPgxViewer viewer(mainForm.State());
        viewer.SetEReport(SampleReport());
        EXPECT_EQ(viewer.ZoomCombo()->currentText(), c.shown);
        EXPECT_EQ(viewer.Painter()->Zoomfactor(), 100); // the page itself starts at 100 %
        // The limits follow the zoom box and not the page: the page is at 100, where both
        // directions would be open, yet the setting 200 closes ZOOM_PLUS and 25 closes ZOOM_MINUS.
        EXPECT_EQ(Enabled(viewer, "ZOOM_PLUS"), c.plus);
        EXPECT_EQ(Enabled(viewer, "ZOOM_MINUS"), c.minus);
    }
}

TEST_F(ReportPreview, TheReportSelectorDrawsItsEntries)
{
    ov::ScriptedPromptService prompts;
    mainForm.event->ReportList()->AddReportInternal(QString(), "Budget")->FReportData()->SetField("RPT_TYPE", "BUDGET");
    TPgxViewer viewer(mainForm.State());
    viewer.SetEReport(SampleReport());
    viewer.SetEMultiReportView(true);
    viewer.resize(800, 500);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    QComboBox* selector = viewer.ReportSelector();
    ASSERT_NE(dynamic_cast<TReportEntryDelegate*>(selector->itemDelegate()), nullptr);
    EXPECT_EQ(TReportEntryDelegate::EntryText(selector->model()->index(0, 0)), "Budget");
    // An entry without a report says so.
    selector->addItem("stray");
    EXPECT_EQ(TReportEntryDelegate::EntryText(selector->model()->index(2, 0)), "no idea");
    selector->removeItem(2);
    // Opened, every entry has the same height; choosing one runs it.
    QTest::mouseClick(selector, Qt::LeftButton);
    QAbstractItemView* list = selector->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    EXPECT_EQ(list->visualRect(selector->model()->index(0, 0)).height(),
              list->visualRect(selector->model()->index(1, 0)).height());
    EXPECT_TRUE(list->window()->grab().save(PicturesFolder() + "/report_selector.png"));
}

TEST_F(ReportPreview, WhatARunLeftOutIsTold)
{
    ov::ScriptedPromptService prompts;
    // The template's body pulls in RPT_BUDGET, which leads back to this same file. The run must
    // leave out the inner include, keep the block's text and still succeed with a single warning.
    WriteFile(program("config/forms/RPT_BUDGET_EN.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><BLOCK>Budget again</BLOCK>"
              "<include template=\"RPT_BUDGET\"/></root>\n");
    TOV_Report* budget = mainForm.event->ReportList()->AddReportInternal(QString(), "Budget");
    budget->FReportData()->SetField("RPT_TYPE", "BUDGET");
    TPgxViewer viewer(mainForm.State());
    viewer.SetEReport(budget);
    EXPECT_TRUE(viewer.ExecuteReport());
    EXPECT_GE(viewer.Painter()->PgxView().PageCount(), 1);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages().last().kind, ov::MessageKind::Warning);
    EXPECT_TRUE(prompts.messages().last().text.contains("RPT_BUDGET includes itself"))
        << prompts.messages().last().text.toStdString();
    // The wait cursor of the run must be gone even when the run ends with a message.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(PgxPainterSelection, DraggingSelectsAndCopiesText)
{
    // This is a plain TEST without a fixture to prepare the layout library, so it is chosen here
    // before the document runs.
    UseBuiltLayoutLibrary();
    TOV_Report report(QString(), QStringLiteral("Selection"));
    auto doc = TOV_Document::FromText(nullptr, &report,
                                      ReportTemplate("<BLOCK font=\"Arial\" font-size=\"12pt\">Alpha</BLOCK>"
                                                     "<BLOCK font=\"Arial\" font-size=\"12pt\">Gamma</BLOCK>"));
    TPgxPainter painter(doc->State());
    ASSERT_TRUE(painter.SetPgxData(doc->Execute()));
    // At its preferred size the painter has room for the page, so the pixels worked out below lie
    // inside the widget. It is never shown; the events are sent to it directly.
    painter.resize(painter.sizeHint());
    const auto& regions = painter.PgxView().TextRegions(0);
    auto find = [&](const char* text) -> const TPgxTextRegion* {
        for (const auto& r : regions)
            if (r.FText == text)
                return &r;
        return nullptr;
    };
    const TPgxTextRegion* alpha = find("Alpha");
    const TPgxTextRegion* gamma = find("Gamma");
    ASSERT_TRUE(alpha && gamma);
    ASSERT_EQ(alpha->FCharWidths.size(), 5u);
    // FCharWidths adds up from the left edge of the run: entry i is the right edge of character i.
    // Single widths would fail here, as the capital A is wider than the small a.
    EXPECT_LT(alpha->FCharWidths[0], alpha->FCharWidths[4]);
    // The pixel in the middle of a character.
    const QPointF unit = painter.PagePoint(QPoint(1000, 1000)) / 1000.0;
    // For character 2 of Alpha the left edge is entry 1 and the right edge entry 2; their mean is
    // added to the run's x and divided by the unit. Character 0 has no entry before it and starts
    // at 0.
    auto pixel = [&](const TPgxTextRegion& r, int ch) {
        const double from = ch > 0 ? r.FCharWidths[size_t(ch - 1)] : 0;
        const double x = r.FRect.x() + (from + r.FCharWidths[size_t(ch)]) / 2;
        return QPoint(int(std::lround(x / unit.x())), int(std::lround(r.FRect.center().y() / unit.y())));
    };
    // A hit gives the character's index. Misses are negative and tell the side: -3 to the left of
    // the run, -1 above it.
    EXPECT_EQ(alpha->TextHitTest(painter.PagePoint(pixel(*alpha, 2))), 2);
    EXPECT_EQ(alpha->TextHitTest(QPointF(alpha->FRect.x() - 1, alpha->FRect.center().y())), -3);
    EXPECT_EQ(alpha->TextHitTest(QPointF(alpha->FRect.x(), alpha->FRect.top() - 1)), -1);

    // A drag with the left button from "l" to "h" selects "lph".
    QMouseEvent press(QEvent::MouseButtonPress, pixel(*alpha, 1), painter.mapToGlobal(pixel(*alpha, 1)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&painter, &press);
    // A move has no button that caused it, only buttons held down, hence NoButton followed by
    // LeftButton. The characters at both ends count, so 1 to 3 gives three letters, already before
    // any release.
    QMouseEvent move(QEvent::MouseMove, pixel(*alpha, 3), painter.mapToGlobal(pixel(*alpha, 3)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&painter, &move);
    EXPECT_EQ(painter.GetSelectedText(), "lph");

    // Backwards over two lines: the lines joined by CR LF; Ctrl+C copies.
    painter.SetSelection(pixel(*gamma, 1), pixel(*alpha, 3));
    EXPECT_EQ(painter.GetSelectedText(), "ha\r\nGa");
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(&painter, &copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "ha\r\nGa");
    EXPECT_TRUE(painter.grab().save(PicturesFolder() + "/report_selection.png"));

    // A press outside every text clears the selection.
    painter.SetSelection(QPoint(1, 1), QPoint(2, 2));
    EXPECT_FALSE(painter.HasSelection());
}

TEST(PgxPainterSelection, ShiftClickCarriesTheSelectionAcrossPages)
{
    UseBuiltLayoutLibrary();
    TOV_Report report(QString(), QStringLiteral("Selection"));
    auto doc = TOV_Document::FromText(nullptr, &report,
                                      ReportTemplate("<BLOCK font=\"Arial\" font-size=\"12pt\">Alpha</BLOCK>"
                                                     "<BLOCK font=\"Arial\" font-size=\"12pt\">Beta</BLOCK>"
                                                     "<PAGEBREAK/>"
                                                     "<BLOCK font=\"Arial\" font-size=\"12pt\">Gamma</BLOCK>"
                                                     "<BLOCK font=\"Arial\" font-size=\"12pt\">Delta</BLOCK>"));
    TPgxPainter painter(doc->State());
    ASSERT_TRUE(painter.SetPgxData(doc->Execute()));
    ASSERT_EQ(painter.PgxView().PageCount(), 2);
    painter.resize(painter.sizeHint());
    const QPointF unit = painter.PagePoint(QPoint(1000, 1000)) / 1000.0;
    // The middle of character ch of the run `text` on page `page`.
    auto pixel = [&](int page, const char* text, int ch) {
        for (const auto& r : painter.PgxView().TextRegions(page))
            if (r.FText == text) {
                const double from = ch > 0 ? r.FCharWidths[size_t(ch - 1)] : 0;
                const double x = r.FRect.x() + (from + r.FCharWidths[size_t(ch)]) / 2;
                return QPoint(int(std::lround(x / unit.x())), int(std::lround(r.FRect.center().y() / unit.y())));
            }
        // The failure is recorded and the test goes on with the origin as the point, since the
        // lambda must return one.
        ADD_FAILURE() << text;
        return QPoint();
    };
    // A press alone is enough: without Shift it sets the start of a selection, with Shift it moves
    // the end.
    auto click = [&](const QPoint& at, Qt::KeyboardModifiers modifiers) {
        QMouseEvent press(QEvent::MouseButtonPress, at, painter.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          modifiers);
        QApplication::sendEvent(&painter, &press);
    };

    // From "eta" on page 1, turn the page, Shift+click on the "m" of Gamma.
    click(pixel(0, "Beta", 1), Qt::NoModifier);
    painter.SetCurrentPage(1);
    // Turning the page must keep the selection, as its start is still needed for the Shift+click
    // on the next page.
    EXPECT_TRUE(painter.HasSelection());
    click(pixel(1, "Gamma", 2), Qt::ShiftModifier);
    EXPECT_EQ(painter.GetSelectedText(), "eta\r\nGam");
    EXPECT_TRUE(painter.grab().save(PicturesFolder() + "/report_selection_page2.png"));
    // Backwards: from the second page to the first.
    click(pixel(1, "Delta", 0), Qt::NoModifier);
    painter.SetCurrentPage(0);
    click(pixel(0, "Alpha", 4), Qt::ShiftModifier);
    // Alpha gives its last letter and Delta its first; the runs between them, Beta and Gamma, are
    // taken whole although they lie on different pages.
    EXPECT_EQ(painter.GetSelectedText(), "a\r\nBeta\r\nGamma\r\nD");
    // Without a selection Shift+click starts one; new data clears it.
    painter.ClearSelection();
    click(pixel(0, "Beta", 0), Qt::ShiftModifier);
    EXPECT_EQ(painter.GetSelectedText(), "B");
    // Selections refer to runs of the old pages, so they must not outlive a new run, even one of
    // the same document.
    ASSERT_TRUE(painter.SetPgxData(doc->Execute()));
    EXPECT_FALSE(painter.HasSelection());
}

TEST(PgxPrinting, AWidePageGoesOnALandscapeSheet)
{
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "pdfinfo missing";
    // The document's printer orientation says portrait, the page is wide.
    TPgxView view(nullptr);
    // PF gives the page size in thousandths of a point: 841890 by 595276 is an A4 sheet lying on
    // its side. The shape of the page has to win over the portrait entry in the head.
    ASSERT_TRUE(view.SetPgxData(QStringLiteral("V 1.0\nP \"printer-orientation\" \"portrait\"\nNP\nPF 841890 595276\n"
                                               "FCg 0\nFR 0 0 841890 595276\nEP")
                                    .split(u'\n')));
    const QSizeF size = PrintedPageSize(view);
    EXPECT_GT(size.width(), size.height());
}

TEST(PgxPrinting, TheOrientationOverrideAnswersForAPageSize)
{
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "pdfinfo missing";
    // An A4 page, high and without an orientation of its own.
    TPgxView view(nullptr);
    ASSERT_TRUE(
        view.SetPgxData(QStringLiteral("V 1.0\nNP\nPF 595276 841890\nFCg 0\nFR 0 0 100000 100000\nEP").split(u'\n')));
    EXPECT_EQ(view.PageOrientation(0), 0);
    QStringList keys;
    QString answer = "1";
    // The answer is caught by reference, so changing the variable below changes what the view is
    // told without setting the callback again.
    view.SetOnGetPageOrientation([&](const QString& key, QString& value) {
        keys << key;
        value = answer;
    });
    EXPECT_EQ(view.PageOrientation(0), 1);
    // The key is made of whole points, cut off and not rounded: 841890 thousandths give 841, not
    // 842. Only the first key is checked, as the number of calls is not fixed.
    EXPECT_EQ(keys.first(), "595x841");
    // Whatever does not read as 1 leaves the page upright, an empty answer included; blanks around
    // the number do not matter.
    for (const char* other : {" 0 ", "maybe", ""}) {
        answer = other;
        EXPECT_EQ(view.PageOrientation(0), 0) << other;
    }
    answer = " 1";
    EXPECT_EQ(view.PageOrientation(0), 1);

    // Printed, the sheet is landscape.
    const QSizeF size = PrintedPageSize(view);
    EXPECT_GT(size.width(), size.height());
}

TEST_F(ReportPreview, PrintsTheSampleGuestListToTheCupsPdfQueue)
{
    OV_CUPS_QUEUE_OR_SKIP(cups);
    PrintToQueue prompts;
    prompts.queue = cups.name;
    TPgxViewer viewer(mainForm.State());
    viewer.SetEReport(SampleReport());
    ASSERT_TRUE(viewer.ExecuteReport());
    const int pages = viewer.Painter()->PgxView().PageCount();
    // Marked before printing, so that the wait below can tell this job's file from those already
    // there.
    cups.Mark();
    prompts.queuePrint(true);
    ASSERT_TRUE(viewer.PrintReport());
    // The queue writes its file in its own time, possibly after PrintReport has returned, so the
    // test has to wait for it.
    const QString written = cups.WaitForNewPdf();
    ASSERT_FALSE(written.isEmpty()) << cups.NoPdfMessage();
    // The job carries the report's name, which the queue's file is named after.
    for (const QString& word : SampleReport()->Description().split(u' ', Qt::SkipEmptyParts))
        EXPECT_TRUE(QFileInfo(written).fileName().contains(word)) << written.toStdString();
    EXPECT_EQ(CupsPdfQueue::WaitForPages(written, pages), pages);
}
