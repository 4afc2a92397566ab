/*
 * Checks loading, scaling and JPEG writing of pictures against files in a temporary folder. The
 * usual source is one half-blue, half-transparent picture, which shows at two sample points
 * whether colour and transparency came through. Failures are expected as return values, namely a
 * null image, an empty byte array, false or -1. JPEG results are compared with tolerances because
 * the format is lossy.
 */
#include "foundation/drawing.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ImageFiles : public testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Returns the full path. The file closes when f goes out of scope, which flushes the bytes
    // before the caller reads them.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    // A 20 x 10 picture: the left half opaque blue, the right half transparent.
    static QImage halfTransparent()
    {
        QImage img(20, 10, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.fillRect(0, 0, 10, 10, QColor(0, 0, 255));
        p.end();
        return img;
    }

    QTemporaryDir dir_;
};

} // namespace

TEST_F(ImageFiles, MissingUndecodableAndFolderGiveNull)
{
    EXPECT_TRUE(LoadBitmapFromFile(path("none.png")).isNull());
    EXPECT_TRUE(LoadImageFromFile(path("none.png")).isNull());
    EXPECT_TRUE(LoadBitmapFromFile(QString()).isNull());
    EXPECT_TRUE(LoadImageFromFile(dir_.path()).isNull());
    // This file exists and opens, so the null results come from decoding and not from a missing
    // path.
    const QString junk = writeFile("junk.png", QByteArray::fromHex("89504e470d0a1a0a") + " garbage");
    EXPECT_TRUE(LoadBitmapFromFile(junk).isNull());
    EXPECT_TRUE(LoadImageFromFile(junk).isNull());
}

TEST_F(ImageFiles, OversizedFileIsRefusedUnread)
{
    QFile f(path("huge.png"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(MaxImageFileSize + 1)); // sparse, no real data written
    f.close();
    EXPECT_TRUE(LoadImageFromFile(f.fileName()).isNull());
}

TEST_F(ImageFiles, PngLoadsAsArgbBitmapKeepingAlpha)
{
    ASSERT_TRUE(halfTransparent().save(path("half.png")));
    const QImage bmp = LoadBitmapFromFile(path("half.png"));
    ASSERT_FALSE(bmp.isNull());
    EXPECT_EQ(bmp.size(), QSize(20, 10));
    EXPECT_EQ(bmp.format(), QImage::Format_ARGB32_Premultiplied);
    // An opaque pixel has the same value premultiplied or straight, so the raw pixel can be
    // compared with qRgb directly.
    EXPECT_EQ(bmp.pixel(2, 2), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(bmp.pixel(15, 5)), 0);

    const QImage img = LoadImageFromFile(path("half.png"));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(20, 10));

    // The file is not held open: it can be removed while the picture lives.
    EXPECT_TRUE(QFile::remove(path("half.png")));
    EXPECT_EQ(img.pixel(2, 2), qRgb(0, 0, 255));
}

TEST_F(ImageFiles, VectorPictureHasTransparentGround)
{
    const QString svg = writeFile("dot.svg",
                                  "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'>"
                                  "<circle cx='20' cy='15' r='8' fill='#ff0000'/></svg>");
    const QImage bmp = LoadBitmapFromFile(svg);
    // This has to stand before the null check: without an SVG reader the load gives null, and the
    // test should then be skipped, not failed.
    if (!QImageReader::supportedImageFormats().contains("svg"))
        GTEST_SKIP() << "no SVG image reader installed";
    ASSERT_FALSE(bmp.isNull());
    EXPECT_EQ(bmp.size(), QSize(40, 30));
    // The circle spans x 12 to 28 and y 7 to 23, so (1, 1) is bare ground and (20, 15) is the
    // centre.
    EXPECT_EQ(qAlpha(bmp.pixel(1, 1)), 0); // not black
    EXPECT_EQ(bmp.pixel(20, 15), qRgb(255, 0, 0));
}

TEST_F(ImageFiles, EncoderLookup)
{
    QByteArray format;
    // The MIME type matches in any letter case. The result is an index, and the format name comes
    // back through the second argument.
    EXPECT_GE(GetEncoderClsid(QStringLiteral("IMAGE/JPEG"), format), 0);
    EXPECT_TRUE(format == "jpeg" || format == "jpg") << format.constData();
    QByteArray untouched("x");
    // An unknown type gives -1 and must leave the caller's format as it was.
    EXPECT_EQ(GetEncoderClsid(QStringLiteral("image/x-none"), untouched), -1);
    EXPECT_EQ(untouched, QByteArray("x"));
}

TEST_F(ImageFiles, JpegStreamRoundTripPutsTransparencyOnWhite)
{
    EXPECT_TRUE(ImageToJpegStream(QImage()).isEmpty());

    const QByteArray jpeg = ImageToJpegStream(halfTransparent());
    ASSERT_FALSE(jpeg.isEmpty());
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8"));
    QBuffer buffer;
    buffer.setData(jpeg);
    // The reader opens the buffer itself, and the buffer must outlive it.
    QImageReader reader(&buffer, "jpeg");
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(20, 10));
    // Both samples stay well away from the colour edge at x = 10, where JPEG blurs. Transparent
    // pixels are stored as black with alpha 0, so without a white ground the right side would come
    // out dark.
    const QRgb left = back.pixel(3, 5), right = back.pixel(16, 5);
    EXPECT_LT(qRed(left), 40);
    EXPECT_GT(qBlue(left), 215);
    EXPECT_GT(qGray(right), 235);

    // Quality 90 keeps more than the encoder's default does.
    QImage noisy(64, 64, QImage::Format_RGB32);
    // Neighbouring pixels differ strongly, so the quality setting shows in the file size. Pixel
    // (7, 3) gets red 259 % 256 = 3, green 273 % 256 = 17 and blue 4 * 13 = 52.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            noisy.setPixel(x, y, qRgb((x * 37) % 256, (y * 91) % 256, ((x ^ y) * 13) % 256));
    ASSERT_TRUE(SaveBitmapAsJpeg(noisy, path("default.jpg")));
    EXPECT_GT(ImageToJpegStream(noisy).size(), QFileInfo(path("default.jpg")).size());
}

TEST_F(ImageFiles, SaveBitmapAsJpeg)
{
    ASSERT_TRUE(SaveBitmapAsJpeg(halfTransparent(), path("out.jpg")));
    QImageReader reader(path("out.jpg"));
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage back = reader.read();
    EXPECT_EQ(back.size(), QSize(20, 10));
    EXPECT_GT(qGray(back.pixel(16, 5)), 235);

    EXPECT_FALSE(SaveBitmapAsJpeg(QImage(), path("null.jpg")));
    EXPECT_FALSE(QFile::exists(path("null.jpg")));
    // Missing folders are not created; the save just reports false.
    EXPECT_FALSE(SaveBitmapAsJpeg(halfTransparent(), path("no/such/folder/x.jpg")));

    // A failed write leaves an existing file as it was.
    const QString existing = writeFile("keep.jpg", "old");
    // The folder is locked, not the file. An existing file could still be overwritten in place, so
    // the expected failure means that saving needs to create a new file beside the old one.
    QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::ExeOwner);
    const bool writable = QFileInfo(dir_.path()).isWritable(); // root ignores permissions
    if (!writable) {
        EXPECT_FALSE(SaveBitmapAsJpeg(halfTransparent(), existing));
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old"));
    }
    // Write permission must come back, or QTemporaryDir could not delete the files in the folder.
    QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(ImageFiles, ScaleImage)
{
    // Width doubles and height grows fourfold, so proportions are not kept. The colour edge moves
    // from x = 10 to 20, and the samples at 5 and 35 lie clear of any smoothing there.
    const QImage scaled = ScaleImage(halfTransparent(), 40, 40);
    ASSERT_EQ(scaled.size(), QSize(40, 40));
    EXPECT_EQ(scaled.pixel(5, 20), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(scaled.pixel(35, 20)), 0);
    EXPECT_TRUE(ScaleImage(halfTransparent(), 0, 10).isNull());
    EXPECT_TRUE(ScaleImage(QImage(), 10, 10).isNull());
}
