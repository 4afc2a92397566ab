// The pictures shipped in images/: present, of the sizes the drawing code
// relies on, and with the table geometry the table builders assume.

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

const QDir images(QStringLiteral(OV_SOURCE_DIR "/images"));

QImage picture(const QString& relative)
{
    return QImage(images.filePath(relative)).convertToFormat(QImage::Format_ARGB32);
}

const QStringList tileSuffixes = {"TL", "TR", "BL", "BR", "TE", "BE",  "LE",  "RE",  "LT",  "RT",  "LB",   "RB",
                                  "TS", "BS", "LS", "RS", "CS", "TSc", "BSc", "LSc", "RSc", "CSc", "FILL", ""};

QString tile(const QString& style, const QString& suffix)
{
    return QStringLiteral("tables/%1_%2.png").arg(style, suffix);
}

bool opaque(const QImage& img, int x, int y) { return qAlpha(img.pixel(x, y)) == 255; }
bool clear(const QImage& img, int x, int y) { return qAlpha(img.pixel(x, y)) == 0; }

} // namespace

TEST(ShippedPictures, SystemPicturesHaveTheirSizes)
{
    struct Case {
        const char* name;
        QSize size;
    };
    const Case cases[] = {
        {"system/relations.png", {22 * 16, 16}},  // relation values 0..21
        {"system/groupstates.png", {5 * 30, 20}}, // five state parts
        {"system/dbicons.png", {5 * 16, 16}},     // data source, query, table, two folders
        {"system/printarea.png", {16, 16}},       {"system/size_overlay_30.png", {30, 30}},
        {"system/size_overlay_80.png", {80, 80}}, {"system/missing_image.png", {64, 64}},
    };
    for (const Case& c : cases) {
        const QImage img = picture(QString::fromLatin1(c.name));
        ASSERT_FALSE(img.isNull()) << c.name;
        EXPECT_EQ(img.size(), c.size) << c.name;
    }
    // Thumbnails take pure black as transparent: the resize mark must not use it.
    for (const char* name : {"system/size_overlay_30.png", "system/size_overlay_80.png"}) {
        const QImage img = picture(QString::fromLatin1(name));
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ASSERT_NE(img.pixel(x, y), qRgba(0, 0, 0, 255)) << name << " " << x << "," << y;
    }
}

TEST(ShippedPictures, EveryStyleHasAllTwentyFourTiles)
{
    for (const QString style : {"rctable2", "unoccup", "occup", "rcdfloor", "seminar"}) {
        for (const QString& suffix : tileSuffixes) {
            const QImage img = picture(tile(style, suffix));
            ASSERT_FALSE(img.isNull()) << qPrintable(tile(style, suffix));
            const bool desk = style == "seminar" &&
                QStringList({"TL", "TR", "BL", "BR", "LT", "RT", "LB", "RB", "FILL"}).contains(suffix);
            EXPECT_EQ(img.size(), desk ? QSize(70, 70) : QSize(60, 60)) << qPrintable(tile(style, suffix));
        }
    }
}

TEST(ShippedPictures, TableTopsLieWhereTheTableBuildersPutThem)
{
    // Edge and corner tiles: the table top covers the inner 10 units (where a
    // rectangular table's white fill begins), the outer part is free for chairs.
    struct Case {
        const char* suffix;
        QPoint table, free;
    };
    const Case cases[] = {
        {"TE", {30, 55}, {30, 20}}, {"BE", {30, 5}, {30, 40}},  {"LE", {55, 30}, {20, 30}},   {"RE", {5, 30}, {40, 30}},
        {"TL", {55, 55}, {20, 20}}, {"BR", {5, 5}, {40, 40}},   {"LT", {5, 30}, {40, 40}},    {"LT", {30, 5}, {40, 40}},
        {"RB", {55, 30}, {20, 20}}, {"RB", {30, 55}, {20, 20}}, {"FILL", {30, 30}, {-1, -1}},
    };
    for (const char* style : {"rctable2", "unoccup", "occup"}) {
        for (const Case& c : cases) {
            const QImage img = picture(tile(QString::fromLatin1(style), QString::fromLatin1(c.suffix)));
            SCOPED_TRACE(testing::Message() << style << "_" << c.suffix);
            EXPECT_TRUE(opaque(img, c.table.x(), c.table.y()));
            EXPECT_GT(qGray(img.pixel(c.table.x(), c.table.y())), 240); // the white cloth
            if (c.free.x() >= 0) {
                EXPECT_TRUE(clear(img, c.free.x(), c.free.y()));
            }
        }
    }
    // The dance floor's tile is parquet all over, so a floor has no gaps.
    const QImage floor = picture(tile("rcdfloor", "CS"));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_TRUE(opaque(floor, x, y)) << x << "," << y;
}

TEST(ShippedPictures, ChairsStandAwayFromTheTable)
{
    // A chair's seat is where the seat draws its guest: 8 units from the tile's
    // centre away from the table (7 for round chairs); its far side stays free.
    struct Case {
        const char* suffix;
        QPoint seat, tableSide;
    };
    const Case cases[] = {
        {"TS", {30, 22}, {30, 57}},  {"BS", {30, 38}, {30, 2}}, {"LS", {22, 30}, {57, 30}}, {"RS", {38, 30}, {2, 30}},
        {"TSc", {30, 23}, {30, 57}}, {"CS", {30, 30}, {2, 2}},  {"CSc", {30, 30}, {2, 2}},
    };
    for (const char* style : {"rctable2", "unoccup", "occup", "seminar"}) {
        for (const Case& c : cases) {
            const QImage img = picture(tile(QString::fromLatin1(style), QString::fromLatin1(c.suffix)));
            SCOPED_TRACE(testing::Message() << style << "_" << c.suffix);
            EXPECT_TRUE(opaque(img, c.seat.x(), c.seat.y()));
            EXPECT_TRUE(clear(img, c.tableSide.x(), c.tableSide.y()));
        }
    }
    // Occupied and free chairs differ, so the room can show which is which.
    EXPECT_NE(picture(tile("occup", "TS")), picture(tile("unoccup", "TS")));
}
