// Printing rooms and saving them as PDF: the lengths and page counts of the
// settings, the view options printed, the print commands of the room
// window, PDF files read back with poppler, tiled printing through the
// test run's CUPS queue, and the settings dialog with its preview.

#include "roomcanvastest.h"
#include "support/program/cupsqueue.h"

#include "dynforms/promptform.h"
#include "foundation/dataset.h"
#include "foundation/settingsfiles.h"
#include "rooms/printarea.h"
#include "roomview/roomprint.h"
#include "support/program/roomcommand.h"
#include "support/prompts/scriptedprompts.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QThread>

#include <cmath>

namespace {

QString RunTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Page size in points of page 1 from pdfinfo ("Page size: w x h pts").
QSizeF PdfPageSize(const QString& file)
{
    const QString info = RunTool("pdfinfo", {file});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))
                                          .match(info);
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

int PdfPages(const QString& file)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(RunTool("pdfinfo", {file}));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Page 1 of a PDF file as a picture, `width` pixels wide.
QImage RenderPdfPage(const QString& file, int width, int page = 1)
{
    const QString stem = file + QStringLiteral("-page");
    RunTool("pdftoppm",
            {"-png", "-singlefile", "-f", QString::number(page), "-l", QString::number(page), "-scale-to-x",
             QString::number(width), "-scale-to-y", "-1", file, stem});
    return QImage(stem + QStringLiteral(".png"));
}

// The correlation of two pictures' grey values, both brought to the same
// small size (1: alike, 0: unrelated).
double GreyCorrelation(const QImage& a, const QImage& b)
{
    const QSize size(120, std::max(1, 120 * a.height() / std::max(a.width(), 1)));
    const QImage x = a.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_Grayscale8);
    const QImage y = b.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_Grayscale8);
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    const double n = double(size.width()) * size.height();
    for (int r = 0; r < size.height(); ++r)
        for (int c = 0; c < size.width(); ++c) {
            const double u = x.constScanLine(r)[c], v = y.constScanLine(r)[c];
            sx += u, sy += v, sxx += u * u, syy += v * v, sxy += u * v;
        }
    const double cov = sxy / n - sx / n * sy / n;
    const double vx = sxx / n - sx / n * sx / n, vy = syy / n - sy / n * sy / n;
    return vx > 0 && vy > 0 ? cov / std::sqrt(vx * vy) : 0;
}

// The picture with its most common colour (the floor the window paints
// under the room, the paper of a print) made white, so that two pictures are
// compared by what is drawn on them.
QImage OnWhite(const QImage& picture)
{
    QImage img = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int r = 0; r < img.height(); ++r) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(r));
        for (int c = 0; c < img.width(); ++c)
            ++counts[line[c]];
    }
    QRgb floor = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            most = it.value(), floor = it.key();
    for (int r = 0; r < img.height(); ++r) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(r));
        for (int c = 0; c < img.width(); ++c)
            if (line[c] == floor)
                line[c] = qRgb(255, 255, 255);
    }
    return img;
}

QString PicturePath(const QString& name)
{
    QDir().mkpath(QStringLiteral(OV_BINARY_DIR "/pictures"));
    return QStringLiteral(OV_BINARY_DIR "/pictures/") + name;
}

// The answers of a settings dialog: the print type and the output width.
QList<QPair<QString, QString>> Settings(const char* type, const QString& width = QString())
{
    QList<QPair<QString, QString>> v{{"ROOMPRT_PRINTTYPE", type},      {"ROOMPRT_DISPLAY", "DISPLAY"},
                                     {"ROOMPRT_OVERLAP", "10mm"},      {"ROOMPRT_MARGIN_LEFT", "10mm"},
                                     {"ROOMPRT_MARGIN_TOP", "10mm"},   {"ROOMPRT_MARGIN_RIGHT", "10mm"},
                                     {"ROOMPRT_MARGIN_BOTTOM", "10mm"}};
    if (!width.isEmpty())
        v.append({"ROOMPRT_WIDTH", width});
    return v;
}

// The names of the room's tables and of the guests seated in it.
QStringList TableNames(TOV_Group* room)
{
    QStringList names;
    for (TOV_Object* t : tablesOf(room))
        if (dynamic_cast<TOV_Table*>(t))
            names << t->EDisplayName();
    return names;
}

} // namespace

TEST(RoomPrintLengths, AreReadWithTheirUnit)
{
    const struct {
        const char* text;
        int mm;
    } cases[] = {{"2,5cm", 25}, {"2.5cm", 25}, {"25mm", 25}, {"25", 250}, {"1in", 25}, {"0,5m", 500}, {" 12 mm ", 12},
                 {"1.26mm", 1}, {"", 0},       {"cm", 0},    {"12xx", 0}, {"-5mm", 0}, {"1e9mm", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoomPrintLengthMM(c.text), c.mm) << c.text;
}

TEST(RoomPrintPages, TiledGridAndAnOverlapWithoutStep)
{
    // 500 mm wide, overlap 1 cm (15 mm with the cut strip), 15 mm side
    // margins, paper 210 mm wide of which 200 mm print: 3 columns.
    TPrintPageMetrics m;
    m.paperWidth = 210;
    m.printableWidth = 200;
    m.paperHeight = 297;
    m.printableHeight = 287;
    TTileGrid grid;
    ASSERT_TRUE(TiledGrid(m, 500, 250, {15, 15, 15, 15}, 15, grid));
    EXPECT_EQ(grid.columns, 3);
    EXPECT_EQ(grid.rows, 1);
    EXPECT_DOUBLE_EQ(grid.stepX, 185);

    // An overlap that with its strip reaches the printable size leaves no
    // step: refused, never divided by zero.
    for (int overlap : {195, 200, 283, 400}) {
        EXPECT_FALSE(TiledGrid(m, 500, 250, {}, overlap, grid)) << overlap;
        EXPECT_EQ(grid.Pages(), 0);
    }
    TOV_Group room(nullptr, TXYWH{0, 0, 600, 300});
    EXPECT_EQ(CalculateNumberOfPages(m, &room, nullptr, 500, {15, 15, 15, 15}, 200), 0);
    EXPECT_EQ(CalculateNumberOfPages(m, &room, nullptr, 500, {15, 15, 15, 15}, 15), 3);
    // An area without size counts as 1 x 1.
    const TXYWH flat{0, 0, 0, 0};
    EXPECT_EQ(CalculateNumberOfPages(m, &room, &flat, 150, {}, 15), 1);
}

using RoomPrintTest = RoomWindowTest;

TEST_F(RoomPrintTest, SettingsGiveTheViewOptionsAndTheArea)
{
    TGenericDataSet set;
    const TViewOptions shown{voGuestRole1, voGuestLabelsFull, voTableLabels};
    set.SetField("ROOMPRT_DISPLAY", "DISPLAY");
    EXPECT_EQ(ReadPrintSettings(set, room(), shown).options, shown);
    set.SetField("ROOMPRT_HIGHCONTRAST", "1");
    EXPECT_EQ(ReadPrintSettings(set, room(), shown).options, shown | TViewOptions{voHighContrast});
    set.SetField("ROOMPRT_HIGHCONTRAST", "0");

    set.SetField("ROOMPRT_DISPLAY", "CUSTOM");
    EXPECT_TRUE(ReadPrintSettings(set, room(), shown).options.isEmpty());
    const struct {
        const char* field;
        const char* value;
        TViewOption option;
    } custom[] = {{"ROOMPRT_SEATFORMAT", "SEATOCCUPANCY", voSeatOccupied},
                  {"ROOMPRT_GUESTNAMEFORMAT", "guestnames_last", voGuestLabelsLast},
                  {"ROOMPRT_TABLENAMES", "1", voTableLabels},
                  {"ROOMPRT_SEATNUMBERS", "1", voSeatNumbers},
                  {"ROOMPRT_MENUS", "1", voMenus},
                  {"ROOMPRT_GUESTSTATE", "1", voGuestStates},
                  {"ROOMPRT_POSGUESTLINKS", "1", voPosGuestLinks},
                  {"ROOMPRT_NEGGUESTLINKS", "1", voNegGuestLinks}};
    set.SetField("ROOMPRT_SEAT", "1");
    set.SetField("ROOMPRT_GUESTNAMES", "1");
    for (const auto& c : custom) {
        set.SetField(c.field, c.value);
        EXPECT_TRUE(ReadPrintSettings(set, room(), shown).options.contains(c.option)) << c.field;
    }

    // Tiled: output height follows the room; overlap with the cut strip.
    set.SetField("ROOMPRT_PRINTTYPE", "tiled");
    set.SetField("ROOMPRT_WIDTH", "60cm");
    set.SetField("ROOMPRT_OVERLAP", "12mm");
    const TRoomPrintSettings s = ReadPrintSettings(set, room(), shown);
    EXPECT_TRUE(s.tiled);
    EXPECT_EQ(s.overlap, 17);
    EXPECT_DOUBLE_EQ(s.outputSize.width(), 600);
    EXPECT_DOUBLE_EQ(s.outputSize.height(), std::round(600.0 * room()->EHeight() / room()->EWidth()));

    // A named print area is copied; an unknown name or the whole room none.
    room()->PrintAreas()->AddPrintArea("Stage", TXYWH{10, 20, 300, 200});
    set.SetField("ROOMPRT_PRINTAREA_SEL", "stage");
    const TRoomPrintSettings a = ReadPrintSettings(set, room(), shown);
    ASSERT_TRUE(a.hasArea);
    EXPECT_EQ(a.area.x, 10);
    EXPECT_EQ(a.area.width, 300);
    set.SetField("ROOMPRT_PRINTAREA_SEL", "Whole room");
    EXPECT_FALSE(ReadPrintSettings(set, room(), shown).hasArea);
}

class RoomPrintOutputTest : public RoomPrintTest {
protected:
    void SetUp() override
    {
        RoomPrintTest::SetUp();
        for (const char* f :
             {"config/ovdefaults.ini", "config/forms/PRINTROOM_EN.xml", "config/forms/PRINTROOM_DE.xml"})
            WriteFile(program(QString::fromLatin1(f)), ReadAll(SourceFile(QString::fromLatin1(f))));
        CloseProgramSettingsFiles();
        OpenProgramSettingsFiles();
        // A PDF file stands in for the printer unless a test prints to CUPS.
        savedPrinter = CurrentRoomPrinter().printerName();
        CurrentRoomPrinter().setOutputFileName(docsDir.filePath("printer.pdf"));
        CurrentRoomPrinter().setPageSize(QPageSize(QPageSize::A4));
    }
    void TearDown() override
    {
        CurrentRoomPrinter().setOutputFileName(QString());
        CurrentRoomPrinter().setPrinterName(savedPrinter);
        RoomPrintTest::TearDown();
    }

    QString pdfFile(const char* name) const { return docsDir.filePath(QString::fromLatin1(name)); }

    // Saves the shown room as PDF with the dialog's answers.
    bool savePdf(const QString& file, QList<QPair<QString, QString>> answers)
    {
        prompts.queueFiles(QStringList{file});
        prompts.queueForm(true, std::move(answers));
        window->UpdateActions();
        RunRoomCommand(*window, "SAVEPDF_ROOM");
        return QFileInfo::exists(file);
    }

    QString savedPrinter;
};

TEST_F(RoomPrintOutputTest, CommandsAreOffWhilePrintingOrWithoutSize)
{
    window->UpdateActions();
    EXPECT_TRUE(window->Command("PRINT_ROOM")->isEnabled());
    EXPECT_TRUE(window->Command("SAVEPDF_ROOM")->isEnabled());
    mainForm.SetPrinting(true);
    window->UpdateActions();
    EXPECT_FALSE(window->Command("PRINT_ROOM")->isEnabled());
    RunRoomCommand(*window, "SAVEPDF_ROOM"); // nothing starts meanwhile
    EXPECT_EQ(prompts.fileChoosers().size(), 0);
    mainForm.SetPrinting(false);

    const int w = room()->EWidth();
    room()->SetEWidth(0);
    window->UpdateActions();
    EXPECT_FALSE(window->Command("PRINT_ROOM")->isEnabled());
    room()->SetEWidth(w);

    // Cancelled settings print nothing and keep no settings.
    prompts.queueForm(false);
    window->UpdateActions();
    RunRoomCommand(*window, "PRINT_ROOM");
    EXPECT_FALSE(QFileInfo::exists(docsDir.filePath("printer.pdf")));
    EXPECT_TRUE(mainForm.State().SystemData()->GetField("ROOMPRT_PRINTTYPE").isEmpty());
    EXPECT_FALSE(mainForm.IsPrinting());

    // The dialog got the values and the two actions, never the canvas as text.
    ASSERT_EQ(prompts.formPrompts().size(), 1);
    const ov::FormPromptRequest& req = prompts.formPrompts().front();
    EXPECT_EQ(req.formId, "PRINTROOM");
    EXPECT_EQ(req.extraActions.size(), 2);
    for (const auto& [name, value] : req.values) {
        EXPECT_NE(name, "ROOMPRT_OVVIEW");
        EXPECT_FALSE(value.startsWith(u'$')) << name.toStdString();
    }
}

TEST_F(RoomPrintOutputTest, PdfPagesHaveThePrintedSizeAndTheNames)
{
    if (RunTool("pdfinfo", {"-v"}).isNull() && !QFileInfo::exists("/usr/bin/pdfinfo"))
        GTEST_SKIP() << "poppler is not installed";
    // One page: the paper's size, landscape when the room is wider than high.
    const QString single = pdfFile("single.pdf");
    ASSERT_TRUE(savePdf(single, Settings("SINGLE")));
    const QSizeF page = PdfPageSize(single);
    const bool landscape = room()->EHeight() < room()->EWidth();
    EXPECT_NEAR(page.width(), landscape ? 842 : 595, 1.5);
    EXPECT_NEAR(page.height(), landscape ? 595 : 842, 1.5);
    // The settings are kept, the folder for the next PDF too.
    EXPECT_EQ(mainForm.State().SystemData()->GetField("ROOMPRT_PRINTTYPE"), "SINGLE");
    EXPECT_EQ(mainForm.State().SystemData()->GetField("PDF_DATADIR"), docsDir.path() + u'/');
    EXPECT_TRUE(mainForm.State().SystemData()->GetField("ROOMPRT_OVVIEW").isEmpty());

    // Tiled: one page of the output size.
    const QString tiled = pdfFile("tiled.pdf");
    ASSERT_TRUE(savePdf(tiled, Settings("Tiled", "400mm")));
    const QSizeF out = PdfPageSize(tiled);
    EXPECT_NEAR(out.width(), 400 * 72 / 25.4, 1.5);
    EXPECT_NEAR(out.height(), std::round(400.0 * room()->EHeight() / room()->EWidth()) * 72 / 25.4, 1.5);

    const QString text = RunTool("pdftotext", {single, "-"});
    for (const QString& name : TableNames(room()))
        EXPECT_TRUE(text.contains(name)) << name.toStdString();
    TOV_Seat* seat = seatWhere(true);
    ASSERT_TRUE(seat);
    EXPECT_TRUE(text.contains(seat->EGuest()->GetFieldValue("FIRSTNAME"))) << text.left(300).toStdString();

    // Writing over a file that cannot be made fails with a message.
    prompts.clearRecord();
    ASSERT_FALSE(savePdf(docsDir.filePath("missing/folder/x.pdf"), Settings("SINGLE")));
    ASSERT_EQ(prompts.messages().size(), 1);
}

TEST_F(RoomPrintOutputTest, PdfLooksLikeTheRoomWindow)
{
    // The tiled PDF of the whole room is the room at the output scale; the
    // canvas at zoom 100 shows it one pixel per room unit. The print takes
    // the window's view options, so both show the same (no seat numbers,
    // print areas or info labels).
    canvas->SetViewOptions({voGuestRole1, voGuestLabelsFull, voTableLabels});
    const QString file = pdfFile("compare.pdf");
    ASSERT_TRUE(savePdf(file, Settings("Tiled", "300mm")));
    const QImage pdf = RenderPdfPage(file, room()->EWidth());
    ASSERT_FALSE(pdf.isNull());
    window->SetEZoomFactor(100);
    window->resize(room()->EWidth() + 200, room()->EHeight() + 200);
    QApplication::processEvents();
    const QImage shown = canvas->grab(QRect(0, 0, room()->EWidth(), room()->EHeight())).toImage();
    EXPECT_TRUE(pdf.save(PicturePath("roomprint_pdf_page.png")));
    EXPECT_TRUE(shown.save(PicturePath("roomprint_room_window.png")));
    EXPECT_GT(GreyCorrelation(OnWhite(pdf), OnWhite(shown)), 0.8);
}

TEST_F(RoomPrintOutputTest, TiledPagesCarryTheirMarks)
{
    // Printed into a PDF file, as a printer would get it.
    prompts.queueForm(true, Settings("Tiled", "500mm"));
    window->UpdateActions();
    RunRoomCommand(*window, "PRINT_ROOM");
    const QString file = docsDir.filePath("printer.pdf");
    ASSERT_TRUE(QFileInfo::exists(file));
    const TPrintPageMetrics m = PrintPageMetrics(CurrentRoomPrinter());
    TTileGrid grid;
    const double h = std::round(500.0 * room()->EHeight() / room()->EWidth());
    ASSERT_TRUE(TiledGrid(m, 500, h, {10, 10, 10, 10}, 15, grid));
    EXPECT_GT(grid.Pages(), 1);
    EXPECT_EQ(PdfPages(file), grid.Pages());
    const QString text = RunTool("pdftotext", {file, "-"}).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("This is page 2 of %1 pages.").arg(grid.Pages())))
        << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Cut here along the dash-dotted line")));
    EXPECT_TRUE(text.contains(QStringLiteral("about two millimeters")));
    for (const QString& name : TableNames(room()))
        EXPECT_TRUE(text.contains(name)) << name.toStdString();
    TOV_Seat* seat = seatWhere(true);
    ASSERT_TRUE(seat);
    EXPECT_TRUE(text.contains(seat->EGuest()->GetFieldValue("SURNAME")));
}

TEST_F(RoomPrintOutputTest, RoomThatGoesWhileTheDialogIsOpenPrintsNothing)
{
    class RemovingPrompts : public ov::ScriptedPromptService {
    public:
        std::function<void()> whileOpen;
        bool promptForm(ov::FormPromptRequest& request) override
        {
            if (whileOpen)
                whileOpen();
            ScriptedPromptService::promptForm(request);
            return true;
        }
    } removing;
    removing.whileOpen = [this] { event->RoomList()->RemoveRoom(event->RoomList()->RoomAt(0)); };
    TRoomPrinter printer(canvas);
    ASSERT_EQ(printer.Room(), room(0));
    EXPECT_FALSE(printer.Print());
    EXPECT_EQ(printer.Room(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(docsDir.filePath("printer.pdf")));
    // The preview of a room that went paints no page, only its background.
    TGenericDataSet values;
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter g(&img);
    printer.RenderPrintPreview(g, img.rect(), values);
    g.end();
    EXPECT_EQ(img.pixelColor(100, 100), img.pixelColor(1, 1));
    EXPECT_EQ(img.pixelColor(100, 100), QGuiApplication::palette().color(QPalette::Window));
}

TEST_F(RoomPrintOutputTest, SettingsDialogWithItsPreview)
{
    TRoomPrinter printer(canvas);
    TGenericDataSet values;
    prompts.queueForm(true, Settings("Tiled", "500mm"));
    ASSERT_TRUE(printer.EditPrintSettings(values));
    EXPECT_TRUE(values.GetField("ROOMPRT_PAGESREQUIRED").contains("pages will be printed"));
    EXPECT_TRUE(mainForm.State().LocalData()->GetField("ROOM_AVAILABLE_PRINTAREAS").startsWith("\"Whole room\""));

    // The dialog as the user sees it, on its first page and on the preview.
    TDynamicPromptForm dialog(&mainForm.State());
    ov::FormPromptRequest req;
    req.formId = "PRINTROOM";
    for (int i = 0; i < values.Count(); ++i)
        req.values.append({values.NameAt(i), values.ValueAt(i)});
    req.extraActions = {printer.PrintConfigAction(), printer.PrintWidthChangeAction()};
    req.renderProc = [&printer](const QString& id) { return printer.RenderProc(id); };
    TGenericDataSet local;
    PrepareFormPrompt(dialog, local, req);
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.grab().save(PicturePath("roomprint_dialog.png")));
    auto* tabs = dialog.findChild<QTabWidget*>();
    if (tabs) {
        tabs->setCurrentIndex(tabs->count() - 1);
        QApplication::processEvents();
        EXPECT_TRUE(dialog.grab().save(PicturePath("roomprint_preview.png")));
    }

    // The preview paints the sheets of the tiled print and the room on them.
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(QColor(240, 240, 240));
    QPainter g(&img);
    printer.RenderPrintPreview(g, img.rect(), *dialog.fdynform->LocalFormData());
    g.end();
    EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::white));
    int dark = 0;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            dark += qGray(img.pixel(x, y)) < 100;
    EXPECT_GT(dark, 20);
    dialog.close();
}

TEST_F(RoomPrintOutputTest, TiledRoomReachesTheCupsPdfQueue)
{
    OV_CUPS_QUEUE_OR_SKIP(cups);
    CurrentRoomPrinter().setOutputFileName(QString());
    CurrentRoomPrinter().setOutputFormat(QPrinter::NativeFormat);
    CurrentRoomPrinter().setPrinterName(cups.name);
    CurrentRoomPrinter().setPageSize(QPageSize(QPageSize::A4));

    cups.Mark();
    prompts.queueForm(true, Settings("Tiled", "450mm"));
    window->UpdateActions();
    RunRoomCommand(*window, "PRINT_ROOM");
    EXPECT_TRUE(prompts.messages().isEmpty());

    const QString written = cups.WaitForNewPdf();
    ASSERT_FALSE(written.isEmpty()) << cups.NoPdfMessage();
    const int pages = CupsPdfQueue::WaitForPages(written);
    const TPrintPageMetrics m = PrintPageMetrics(CurrentRoomPrinter());
    TTileGrid grid;
    ASSERT_TRUE(
        TiledGrid(m, 450, std::round(450.0 * room()->EHeight() / room()->EWidth()), {10, 10, 10, 10}, 15, grid));
    EXPECT_EQ(pages, grid.Pages());
    const QImage page = RenderPdfPage(written, 842, 2);
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(page.save(PicturePath("roomprint_cups_page2.png")));
    // cups-pdf distils the job again and its fonts lose their text mapping,
    // so the names are read from the file the print code writes itself
    // (TiledPagesCarryTheirMarks); here the page shows the room and marks.
    int dark = 0;
    for (int y = 0; y < page.height(); y += 3)
        for (int x = 0; x < page.width(); x += 3)
            dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 200);
    QFile::remove(written);
}
