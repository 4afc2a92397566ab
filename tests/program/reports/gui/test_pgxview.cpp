// The page control (zoom, cache, picture), print-ignore marks, and printing
// a 1,000-row guest list through CUPS into a PDF queue.

#include "program/reports/reporttestenv.h"
#include "support/program/cupsqueue.h"

#include "event/reportlist.h"
#include "reports/pgxpainter.h"
#include "reports/pgxview.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QThread>

namespace {

// A guest list of `rows` rows, as the report command makes it.
QByteArray LongGuestList(int rows)
{
    // The body has no PAGE_STYLE of its own, so the replace at the end sets the margins on the one
    // ReportTemplate puts around it. The for loop makes one table row per value of I, from 1 to
    // rows.
    return ReportTemplate(QByteArray("<BLOCK font-size=\"16pt\">Guest list</BLOCK>"
                                     "<FOOTER><BLOCK align=\"CENTER\" font-size=\"8pt\">"
                                     "<OV_EXPAND value=\"{page} / {pagecount}\"/></BLOCK></FOOTER>"
                                     "<TABLE><ROWFORMAT font=\"Arial\" font-size=\"10pt\"><COLUMN width=\"20mm\"/>"
                                     "<COLUMN width=\"80mm\"/><COLUMN width=\"30mm\"/></ROWFORMAT>"
                                     "<TABLE_HEADER BACKGROUND_FILL=\"GRAY020\"><CELL>No.</CELL><CELL>Guest</CELL>"
                                     "<CELL>Table</CELL></TABLE_HEADER><for var=\"I\" start=\"1\" end=\"") +
                          QByteArray::number(rows) +
                          "\"><TABLE_ROW><CELL><OV_FIELD field-name=\"I\"/></CELL><CELL>Guest "
                          "<OV_FIELD field-name=\"I\"/></CELL><CELL>Table 7</CELL></TABLE_ROW></for></TABLE>")
        .replace("<PAGE_STYLE", "<PAGE_STYLE body-margin-top=\"15mm\" body-margin-bottom=\"20mm\"");
}

// Returns only the standard output. The exit code is not looked at, so a tool that cannot start
// shows up as empty text; the wait ends after 60 seconds.
QString RunTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(PgxPainterControl, ZoomsCachesAndDrawsThePage)
{
    UseBuiltLayoutLibrary();
    TOV_Report report(QString(), QStringLiteral("Guests"));
    auto doc = TOV_Document::FromText(nullptr, &report, LongGuestList(120));
    TPgxPainter painter(doc->State());
    ASSERT_TRUE(painter.SetPgxData(doc->Execute())) << painter.PgxView().ErrorText().toStdString();
    // The cache check below switches to page index 1, so the 120 rows must fill at least two
    // pages.
    ASSERT_GE(painter.PgxView().PageCount(), 2);
    // 210 mm are 11905.5 twips (210 / 25.4 * 1440); the fraction is cut off.
    EXPECT_EQ(painter.PgxView().TwipsPageWidth(), 11905);
    // Pixel sizes hold only at 96 dpi, where a pixel is 15 twips: 11905 / 15 gives 794. The size
    // hint adds 10 pixels each way, and fitting a width of 810 leaves 800 for the page, 800 / 794
    // being 101 percent.
    if (painter.logicalDpiX() == 96) {
        EXPECT_EQ(painter.PageImage().size(), QSize(794, 1122));
        EXPECT_EQ(painter.sizeHint(), QSize(804, 1132));
        painter.SetZoomFitType(zftFitWidth, QSize(810, 600));
        EXPECT_EQ(painter.Zoomfactor(), 101);
        painter.SetZoomfactor(100);
    }
    // The cache is checked by counting draws: asking again for the same page and zoom adds none, a
    // page not yet shown adds exactly one.
    const int drawn = painter.PageDrawCount();
    painter.PageImage();
    EXPECT_EQ(painter.PageDrawCount(), drawn);
    painter.SetCurrentPage(1);
    painter.PageImage();
    EXPECT_EQ(painter.PageDrawCount(), drawn + 1);
    // The zoom has a floor of 1 percent, so 0 is raised to 1.
    painter.SetZoomfactor(0);
    EXPECT_EQ(painter.Zoomfactor(), 1);
    painter.SetZoomfactor(100);
    painter.SetCurrentPage(0);
    painter.resize(painter.sizeHint());
    // Saving a picture does not create its folder, so the folder has to exist first.
    QDir().mkpath(OV_BINARY_DIR "/pictures");
    EXPECT_TRUE(painter.grab().save(OV_BINARY_DIR "/pictures/report_pagecontrol.png"));
}

TEST(PgxPainterControl, PrintingLeavesOutImagesMarkedPrintIgnore)
{
    QTemporaryDir dir;
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    red.save(dir.filePath("logo.png"));
    auto saved = TPgxPainterDriver::ImageLookupHook();
    // The lookup ignores its first argument and finds the record's "logo.png" in the temporary
    // folder.
    TPgxPainterDriver::ImageLookupHook() = [&](const QString&, const QString& name) { return dir.filePath(name); };
    TPgxView view(nullptr);
    // The picture's box is as large as the page, so the 10 x 10 logo is stretched over all of it
    // and the pixel in the middle tells whether it was drawn.
    ASSERT_TRUE(view.SetPgxData(QString("PF 100000 100000\nNP\nPI 1\nDB 0 0 100000 100000 0 0 \"system\" \"\" "
                                        "\"logo.png\"\nEP")
                                    .split(u'\n')));
    for (bool printing : {false, true}) {
        QImage img(100, 100, QImage::Format_RGB32);
        // A new QImage has undefined pixels; the white ground is what shows where the picture is
        // left out.
        img.fill(Qt::white);
        QPainter g(&img);
        view.OutputPage(g, 0, 100, printing);
        g.end();
        EXPECT_EQ(img.pixelColor(50, 50), printing ? QColor(Qt::white) : QColor(Qt::red)) << printing;
    }
    // The lambda refers to dir, which ends with this test, so the earlier hook goes back in before
    // that.
    TPgxPainterDriver::ImageLookupHook() = saved;
}

TEST(ReportPrinting, ThousandRowGuestListReachesTheCupsPdfQueue)
{
    OV_CUPS_QUEUE_OR_SKIP(cups);
    UseBuiltLayoutLibrary();
    TOV_Report report(QString(), QStringLiteral("Guests"));
    auto doc = TOV_Document::FromText(nullptr, &report, LongGuestList(1000));
    TPgxView view(doc->State());
    ASSERT_TRUE(view.SetPgxData(doc->Execute()));
    const int pages = view.PageCount();
    ASSERT_GT(pages, 20);

    // The mark is set before the job goes out, so that the wait below can tell this job's PDF from
    // earlier ones.
    cups.Mark();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(cups.name);
    printer.setDocName("Orvanel guest list");
    QString why;
    ASSERT_TRUE(OutputReportToPrinter(*doc, printer, 2, &why)) << why.toStdString();

    const QString written = cups.WaitForNewPdf();
    ASSERT_FALSE(written.isEmpty()) << cups.NoPdfMessage();
    EXPECT_EQ(CupsPdfQueue::WaitForPages(written, pages), pages);
    // cups-pdf distils the job again and its fonts lose their text mapping,
    // so the text is checked by its lines: every row of the list is there.
    const QString text = RunTool("pdftotext", {"-layout", written, "-"});
    const qsizetype lines = text.split(u'\n', Qt::SkipEmptyParts).size();
    // Each row gives at least one line and each page at least one more, its footer. The upper
    // bound leaves room for the title and repeated table headers but not for rows that wrap or
    // print twice: with 25 pages, 1025 to 1099 lines pass.
    EXPECT_GE(lines, 1000 + pages) << text.left(400).toStdString();
    EXPECT_LT(lines, 1000 + 4 * pages);
    // The queue's PDF lies in no temporary folder of this test, so it is deleted by hand.
    QFile::remove(written);
}
