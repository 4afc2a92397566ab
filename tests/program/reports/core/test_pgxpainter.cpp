// Report pages drawn with QPainter: the driver's clip, gradient and image
// rules, the pictures of every shipped report of the sample event, and the
// agreement of the drawn page with the PDF the library writes.

#include "program/reports/reporttestenv.h"

#include "event/eventdata.h"
#include "event/reportlist.h"
#include "reports/pgxpainter.h"
#include "reports/reportfiles.h"
#include "rooms/objectgroup.h"
#include "rooms/roomgroup.h"
#include "rooms/table.h"
#include "support/program/pgxpage.h"

#include <QDirIterator>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

namespace {

QImage Draw(const QString& pgx, int page = 0)
{
    TPgxRenderer renderer;
    TPgxParser parser(&renderer);
    EXPECT_TRUE(parser.parse(pgx.split(u'\n'))) << parser.errorText().toStdString();
    return RenderPgxPage(renderer, page, 72, nullptr);
}

} // namespace

namespace {

// The box of the dark pixels of a picture.
QRect Ink(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(PgxPainter, ARightToLeftRunIsShapedWithTheTextAroundIt)
{
    // Arabic letters join: the run's first letter takes another form when a
    // letter stands before it in the text, though only the run is drawn.
    const QString page = QStringLiteral("PF 200000 60000\nNP\nF \"DejaVu Sans\" 0 400 24 UTF-8\n");
    const QString run = QStringLiteral("CT 20000 40000 1 \u0644\u0627\u0645\n");
    const QImage alone = Draw(page + run + "EP");
    const QImage joined = Draw(page + "CTC 0 \u0633\u0645\nCTC 1 \u0633\n" + run + "EP");
    ASSERT_FALSE(Ink(alone).isEmpty());
    EXPECT_NE(alone, joined);
    // Only the run's glyphs: about as wide as the run alone, not as the context.
    EXPECT_LT(std::abs(Ink(joined).width() - Ink(alone).width()), Ink(alone).width() / 2);
    // A run that is not right to left draws as without context, and the
    // context is gone after it.
    EXPECT_EQ(Draw(page + "CTC 0 \u0633\u0645\nCT 20000 40000 0 \u0644\u0627\u0645\n" + run + "EP"),
              Draw(page + "CT 20000 40000 0 \u0644\u0627\u0645\n" + run + "EP"));
}

TEST(PgxPainter, ClipsGradientsAndImages)
{
    const QString page = QStringLiteral("PF 100000 100000\nNP\n");
    // An empty clip rectangle hides what follows; "CR 0 0 0 0" removes the clip.
    QImage img = Draw(page + "CR 10000 10000 0 0\nFCg 0\nFR 0 0 100000 100000\nEP");
    EXPECT_EQ(img.pixelColor(50, 50), QColor(Qt::white));
    img = Draw(page + "CR 10000 10000 0 0\nCR 0 0 0 0\nFCg 0\nFR 0 0 100000 100000\nEP");
    EXPECT_EQ(img.pixelColor(50, 50), QColor(Qt::black));

    // Two stops keep their offsets: red up to the middle, then towards blue.
    img = Draw(page +
               "FGl 1 0 0 0 100000 0 2 50 FFFF0000 100 FF0000FF\nDPb\nDPm 0 0\nDPl 100000 0\n"
               "DPl 100000 100000\nDPl 0 100000\nDPz\nDPf 1 0 0 0 0 0 400\nEP");
    EXPECT_EQ(img.pixelColor(20, 50), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(45, 50), QColor(Qt::red));
    EXPECT_GT(img.pixelColor(90, 50).blue(), 200);

    // In bounding-box units (SVG's default) 0 to 1000 spans the path's box,
    // here 20 to 80 points: red at its left edge, blue at its right, and the
    // radial gradient's edge at the box's edge.
    const QString box = QStringLiteral("DPb\nDPm 20000 20000\nDPl 80000 20000\nDPl 80000 80000\nDPl 20000 80000\nDPz\n"
                                       "DPf 1 0 0 0 0 0 400\nEP");
    img = Draw(page + "FGl 0 0 0 0 1000 0 2 0 FFFF0000 100 FF0000FF\n" + box);
    EXPECT_GT(img.pixelColor(22, 50).red(), 220);
    EXPECT_GT(img.pixelColor(78, 50).blue(), 220);
    EXPECT_NEAR(img.pixelColor(50, 50).red(), 128, 20);
    img = Draw(page + "FGr 0 0 500 500 500 500 500 2 0 FFFFFFFF 100 FF000000\n" + box);
    EXPECT_GT(img.pixelColor(50, 50).red(), 220);
    EXPECT_LT(img.pixelColor(22, 22).red(), 40);

    // A missing image is looked up once per page.
    int lookups = 0;
    auto saved = TPgxPainterDriver::ImageLookupHook();
    TPgxPainterDriver::ImageLookupHook() = [&](const QString&, const QString&) {
        ++lookups;
        return QString();
    };
    Draw(page +
         "DB 0 0 10000 10000 0 0 \"system\" \"\" \"missing.png\"\n"
         "DB 0 0 10000 10000 0 0 \"system\" \"\" \"missing.png\"\nEP");
    TPgxPainterDriver::ImageLookupHook() = saved;
    EXPECT_EQ(lookups, 1);
}

using ReportPictures = SampleEventReportTest;

TEST_F(ReportPictures, EveryShippedReportIsDrawnAndAgreesWithItsPdf)
{
    const char* types[] = {
        "GUESTLIST_ALPHA", "GUESTLIST_GROUP", "GUESTLIST_TABLE", "SEATING_TABLES", "EMPTY_SEATS", "ROOMPLAN", "PLAN",
        "BUDGET"};
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    QImage previous;
    for (const char* type : types) {
        SCOPED_TRACE(type);
        TOV_Report report(QString(), QStringLiteral("Report"));
        report.FReportData()->SetField("RPT_TYPE", type);
        report.FReportData()->SetField("RPT_NAME", QString::fromLatin1(type));
        auto doc = CreateReportDocument(&mainForm.State(), &report);
        TPgxRenderer renderer;
        TPgxParser parser(&renderer);
        ASSERT_TRUE(parser.parse(doc->Execute())) << parser.errorText().toStdString();
        ASSERT_GE(renderer.PageCount(), 1);
        const QImage page = RenderPgxPage(renderer, 0, 100, doc->Event());
        // The second page: the table goes on under the page header.
        if (QByteArray(type) == "GUESTLIST_TABLE" && renderer.PageCount() > 1) {
            EXPECT_TRUE(
                RenderPgxPage(renderer, 1, 100, doc->Event()).save(PicturesFolder() + "/report_guestlist_table_2.png"));
        }
        EXPECT_TRUE(page.save(PicturesFolder() + "/report_" + QString::fromLatin1(type).toLower() + ".png"));
        // Something besides the white page is drawn.
        EXPECT_LT(MeanDifference(page, QImage(page.size(), QImage::Format_RGB32)), 254.9);

        if (pdftoppm.isEmpty() || QByteArray(type) == "ROOMPLAN")
            continue; // the room drawing is the program's own, not in the PDF
        const QString pdf = docsDir.filePath("report.pdf");
        QString why;
        ASSERT_TRUE(doc->OutputToPDF(pdf, &why)) << why.toStdString();
        QProcess p;
        p.start(pdftoppm,
                {"-scale-to-x", QString::number(page.width()), "-scale-to-y", QString::number(page.height()), "-f", "1",
                 "-l", "1", "-png", pdf, docsDir.filePath("pdfpage")});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QImage fromPdf(docsDir.filePath("pdfpage-1.png"));
        ASSERT_FALSE(fromPdf.isNull());
        ASSERT_EQ(fromPdf.size(), page.size());
        // The measure tells pages apart: another report's page is far off.
        if (QByteArray(type) == "GUESTLIST_GROUP") {
            const double other = MeanDifference(previous, fromPdf);
            std::printf("the alphabetical list's preview differs from it by %.2f\n", other);
            EXPECT_GT(other, 5.0);
        }
        previous = page;
        const double difference = MeanDifference(page, fromPdf);
        std::printf("%s: preview and PDF differ by %.2f\n", type, difference);
        EXPECT_LT(difference, 3.5);
        if (difference >= 3.5)
            fromPdf.save(PicturesFolder() + "/report_" + QString::fromLatin1(type).toLower() + "_pdf.png");
        QFile::remove(docsDir.filePath("pdfpage-1.png"));
    }
}

TEST_F(ReportPictures, RoomDrawingsShowGuestNamesAroundTheirTables)
{
    auto draw = [this](const QString& id) {
        QImage img(600, 600, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter g(&img);
        TPgxPainterDriver driver(g);
        driver.SetEvent(mainForm.State().EventData());
        driver.drawexternalobject(0, 0, 600000, 600000, id);
        return img;
    };
    ASSERT_NE(mainForm.State().EventData(), nullptr);
    ASSERT_GE(mainForm.State().EventData()->RoomList()->Count(), 1);
    const QImage plain = draw("ROOM_0:TABLE_0");
    const QImage named = draw("ROOM_0:TABLE_0|tablenames seatno_large guestnames");
    EXPECT_TRUE(named.save(PicturesFolder() + "/report_table_names.png"));
    EXPECT_TRUE(plain.save(PicturesFolder() + "/report_table_plain.png"));
    // The names take room: the table itself is drawn smaller, and more ink.
    auto ink = [](const QImage& img) {
        qint64 dark = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                dark += img.pixel(x, y) != qRgb(255, 255, 255);
        return dark;
    };
    EXPECT_NE(plain, named);
    EXPECT_GT(ink(named), ink(plain));
    // An id that names no object draws nothing.
    EXPECT_EQ(ink(draw("ROOM_9:TABLE_0")), 0);
}

TEST(RoomBitmaps, TwoPixelsPerUnitOrThreeThousandOnTheLongerSide)
{
    const struct {
        double w, h;
        QSize expected;
    } cases[] = {
        {4000, 1000, {3000, 750}},  // a large room
        {150, 80, {300, 160}},      // a table
        {1500, 1500, {3000, 3000}}, // five times 300 is not yet large
        {1501, 10, {3000, 20}},     {0, 80, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoomObjectBitmapSize(c.w, c.h), c.expected) << c.w << " x " << c.h;
}

TEST_F(ReportPictures, RoomBitmapsForTheLayoutLibraryAreTransparentDrawings)
{
    for (const QString& id :
         {QStringLiteral("ROOM_0:TABLE_1"), QStringLiteral("ROOM_0:TABLE_0|tablenames guestnames")}) {
        const QImage bitmap = RenderObjectBitmap(mainForm.event, id);
        ASSERT_FALSE(bitmap.isNull()) << id.toStdString();
        EXPECT_TRUE(bitmap.hasAlphaChannel());
        int opaque = 0;
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x)
                opaque += qAlpha(bitmap.pixel(x, y)) == 255;
        // Drawn, with room to spare: the corners stay transparent.
        EXPECT_GT(opaque, bitmap.width() * bitmap.height() / 50) << id.toStdString();
        EXPECT_EQ(qAlpha(bitmap.pixel(0, bitmap.height() - 1)), 0) << id.toStdString();
    }
    const QImage table = RenderObjectBitmap(mainForm.event, "ROOM_0:TABLE_1");
    EXPECT_TRUE(table.save(PicturesFolder() + "/report_bitmap_table.png"));
    EXPECT_TRUE(RenderObjectBitmap(mainForm.event, "ROOM_0").save(PicturesFolder() + "/report_bitmap_room.png"));
    EXPECT_TRUE(RenderObjectBitmap(mainForm.event, "ROOM_9:TABLE_0").isNull());
    EXPECT_TRUE(RenderObjectBitmap(mainForm.event, "ROOM_0:TABLE_999").isNull());
}

namespace {

// The first rectangular table of the event and its picture id.
TOV_Table* FirstRectTable(TEventDataset* event, QString& id)
{
    for (int r = 0; r < event->RoomList()->Count(); ++r) {
        std::vector<TOV_Object*> tables;
        CollectReportTables(event->RoomList()->RoomGroupAt(r), tables);
        for (size_t t = 0; t < tables.size(); ++t)
            if (auto* table = dynamic_cast<TOV_Table*>(tables[t]); table && table->TableShape() == tsRECT) {
                id = QString("ROOM_%1:TABLE_%2").arg(r).arg(t);
                return table;
            }
    }
    return nullptr;
}

// What a table is: its angle, its place and its seats' places.
QString TableShape(TOV_Object* table)
{
    auto rect = [](const TXYWH& r) { return QString(" %1,%2,%3,%4").arg(r.x).arg(r.y).arg(r.width).arg(r.height); };
    QString s = QString::number(table->RotationAngle()) + rect(table->ERect());
    for (int i = 0; i < table->ChildCount(); ++i)
        s += rect(table->ChildAt(i)->ERect());
    return s;
}

} // namespace

// A turned table is shown upright, lying landscape; its picture block keeps
// the aspect of the picture the program draws for it; and the table is as
// it was afterwards, however often it is drawn.
TEST_F(ReportPictures, ATurnedTableIsShownUprightInItsBlockAndItsPicture)
{
    QString id;
    TOV_Table* table = FirstRectTable(mainForm.event, id);
    ASSERT_NE(table, nullptr);
    // Once turned, a table fits its rectangle to its seats: the picture of
    // the table upright is the one after that.
    table->SetAngle(90);
    table->SetAngle(0);
    const QSize upright = RenderObjectBitmap(mainForm.event, id).size();
    ASSERT_GT(upright.width(), upright.height()) << "the sample's long table lies landscape";
    TOV_Report report(QStringLiteral("test.xml"), QStringLiteral("Test"));
    auto doc = TOV_Document::FromText(
        &mainForm.State(), &report,
        ReportTemplate("<for-each select=\"ROOM\"><for-each select=\"TABLE\"><OV_TABLE/></for-each>"
                       "</for-each>"));
    for (const int angle : {30, 90, 135, 180, 270, 300}) {
        SCOPED_TRACE(angle);
        table->SetAngle(angle); // as the room window turns it
        const QString before = TableShape(table);

        // The picture lies landscape, whatever the table's turn.
        const QSize picture = RenderObjectBitmap(mainForm.event, id).size();
        EXPECT_NEAR(picture.width(), upright.width(), 4);
        EXPECT_NEAR(picture.height(), upright.height(), 4);
        EXPECT_EQ(TableShape(table), before);

        // The block made for it in the report has the picture's aspect.
        double ratio = 0;
        for (int run = 0; run < 3; ++run) {
            for (const QString& line : doc->Execute()) {
                const QStringList f = line.split(u' ');
                if (f.size() >= 6 && f.at(0) == "EO" && f.at(5) == id)
                    ratio = f.at(3).toDouble() / f.at(4).toDouble();
            }
            EXPECT_EQ(TableShape(table), before) << "run " << run;
        }
        ASSERT_GT(ratio, 0) << "no picture of " << id.toStdString();
        EXPECT_NEAR(ratio, double(picture.width()) / picture.height(), 0.01);
    }
}
