#include "foundation/drawing.h"

#include "platform/atomicfile.h"

#include <algorithm>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace {

struct DecodedImage {
    QImage image;
    bool vector = false; // a drawing (SVG) rather than pixels
};

// Reads the whole file into memory and decodes it there, so the file is not
// held open while the picture lives. Only regular files up to the size cap
// are read: picture names can come from documents.
DecodedImage decodeFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.isFile() || info.size() > MaxImageFileSize)
        return {};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Read what the file holds (one byte more shows it grew past the cap)
    // instead of reserving the whole cap for every small picture.
    QByteArray data = file.read(std::min<qint64>(info.size(), MaxImageFileSize) + 1);
    if (data.size() > MaxImageFileSize)
        return {};
    file.close();

    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    DecodedImage result;
    result.vector = format == "svg" || format == "svgz";
    if (!reader.read(&result.image))
        result.image = QImage();
    return result;
}

// The image on an opaque white ground of its own size, drawn with smooth
// interpolation, ready for an encoder without alpha.
QImage onWhite(const QImage& image)
{
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(0, 0), image.size()), image);
    p.end();
    return flat;
}

QByteArray encodeJpeg(const QImage& image, int quality)
{
    QByteArray format;
    if (GetEncoderClsid(QStringLiteral("image/jpeg"), format) < 0)
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(onWhite(image)))
        return {};
    return bytes;
}

} // namespace

QImage LoadBitmapFromFile(const QString& fileName)
{
    const DecodedImage decoded = decodeFile(fileName);
    if (decoded.image.isNull())
        return {};
    // A vector picture is rendered on a transparent ground by its reader;
    // every picture ends up in the same 32-bit ARGB form.
    return decoded.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage LoadImageFromFile(const QString& fileName) { return decodeFile(fileName).image; }

int GetEncoderClsid(const QString& mimeType, QByteArray& clsid)
{
    const QList<QByteArray> types = QImageWriter::supportedMimeTypes();
    for (int i = 0; i < types.size(); ++i) {
        if (QString::fromLatin1(types[i]).compare(mimeType, Qt::CaseInsensitive) != 0)
            continue;
        const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(types[i]);
        if (formats.isEmpty())
            continue;
        clsid = formats.first();
        return i;
    }
    return -1;
}

QByteArray ImageToJpegStream(const QImage& image)
{
    if (image.isNull())
        return {};
    return encodeJpeg(image, 90);
}

bool SaveBitmapAsJpeg(const QImage& bitmap, const QString& fileName)
{
    if (bitmap.isNull() || fileName.isEmpty())
        return false;
    const QByteArray bytes = encodeJpeg(bitmap, -1);
    if (bytes.isEmpty())
        return false;
    return ov::WriteFileAtomically(fileName, bytes);
}

QImage ScaleImage(const QImage& image, int width, int height)
{
    if (image.isNull() || width <= 0 || height <= 0)
        return {};
    QImage scaled(width, height, QImage::Format_ARGB32_Premultiplied);
    scaled.fill(SharedBrushClear.color());
    QPainter p(&scaled);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(QRectF(0, 0, width, height), image, QRectF(image.rect()));
    p.end();
    return scaled;
}
