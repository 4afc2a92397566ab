/*
 * Builds face pictures by painting stacked layer strips over each other, one chosen cell per
 * layer. A face code names a face type and one character per layer. The code is split, the type
 * selects the strips through the configuration file, and the variants pick the cells. Loaded
 * strips are cached by path, while a second map holds the layers of the current type, so a type
 * must be set before drawing. The same codes convert to and from the track fields of a dataset.
 */
#include "guestui/facefactory.h"

#include "foundation/dataset.h"
#include "foundation/inifile.h"
#include "foundation/pathutils.h"
#include "foundation/settingsfiles.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

namespace {

// Layer strips larger than this are not read (a strip of 100 variants is
// 6000 x 60 pixels).
constexpr qint64 MaxStripFileSize = 8LL * 1024 * 1024;
constexpr int MaxStripPixels = 64 * 1024 * 60;

QImage LoadStrip(const QString& file)
{
    QFile f(file);
    if (f.size() > MaxStripFileSize || !f.open(QIODevice::ReadOnly))
        return {};
    // The size comes from the image header, so an oversized picture is refused before its pixels
    // are decoded.
    QImageReader reader(&f);
    const QSize size = reader.size();
    if (!size.isValid() || static_cast<qint64>(size.width()) * size.height() > MaxStripPixels)
        return {};
    QImage img = reader.read();
    return img.isNull() ? QImage() : img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// Digits cover 0 to 9, codes from 65 cover 10 to 36 and codes from 97 the rest: 12 gives 'C', 36
// gives '[' and 37 gives 'a'. FaceVariantOf reverses this, so both must change together.
QChar FaceVariantChar(int variant)
{
    if (variant < 0)
        return u'0';
    if (variant <= 9)
        return QChar(u'0' + variant);
    if (variant <= 36)
        return QChar(65 + variant - 10);
    return QChar(97 + variant - 37);
}

int FaceVariantOf(QChar c)
{
    const int code = c.unicode();
    if (code >= 97)
        return code - 60;
    if (code >= 65)
        return code - 55;
    if (code >= 48)
        return code - 48;
    return 0;
}

// "A_B_01" gives type "A_B" with variants 0 and 1. With exactly one underscore the prefix defaults
// to FACE, so "B_01" gives "FACE_B" and the same variants.
TFaceCode SplitFaceCode(const QString& code)
{
    TFaceCode result;
    QString prefix = QStringLiteral("FACE");
    QString rest = code;
    if (code.count(u'_') != 1) {
        const int at = code.indexOf(u'_');
        prefix = at < 0 ? code : code.left(at);
        rest = at < 0 ? QString() : code.mid(at + 1);
    }
    const int at = rest.indexOf(u'_');
    const QString type = at < 0 ? rest : rest.left(at);
    const QString chars = at < 0 ? QString() : rest.mid(at + 1);
    result.faceType = prefix + u'_' + type;
    for (QChar c : chars)
        result.variants << FaceVariantOf(c);
    return result;
}

void TFaceFactory::SetFaceType(const QString& facetypename)
{
    if (facetypename == FFacetypeName)
        return;
    // The path cache survives a change of type; only the layer map is rebuilt.
    FLayerMap.clear();
    if (!facetypename.isEmpty()) {
        TCustomIniFile* ini = ConfigFile();
        for (int n = 1; n <= FaceLayerCount && ini; ++n) {
            const QString file = ini->ReadString(QStringLiteral("FaceLayers"),
                                                 facetypename + QStringLiteral("_LAYER_") + QString::number(n),
                                                 QString())
                                     .trimmed();
            if (file.isEmpty())
                continue;
            // Cached by path: a missing file is not tried again either.
            const QString path = DataFolderPath(file, QStringLiteral("roles"));
            if (!FLayerImages.contains(path))
                FLayerImages.insert(path, LoadStrip(path));
            const QImage strip = FLayerImages.value(path);
            // A layer without a strip gets no entry, and the other layers keep their numbers.
            if (!strip.isNull())
                FLayerMap.insert(n, strip);
        }
    }
    FFacetypeName = facetypename;
}

QImage TFaceFactory::GetLayerImage(int i) const { return FLayerMap.value(i); }

int TFaceFactory::LayerVariants(int i) const
{
    const QImage strip = GetLayerImage(i);
    // Integer division: a partial cell at the right end does not count.
    return strip.isNull() ? 0 : strip.width() / FaceCellSize;
}

void TFaceFactory::DrawFace(QPainter& painter, const QPoint& at, const QVector<int>& variants) const
{
    // Layers count from 1 but variants from 0 in the list; higher layers paint over lower ones.
    for (int i = 1; i <= variants.size() && i <= FaceLayerCount; ++i) {
        const QImage strip = GetLayerImage(i);
        if (strip.isNull())
            continue;
        const int v = std::max(0, variants[i - 1]);
        painter.drawImage(QRect(at, QSize(FaceCellSize, FaceCellSize)), strip,
                          QRect(v * FaceCellSize, 0, FaceCellSize, FaceCellSize));
    }
}

// Changes the factory's current face type as a side effect.
QImage TFaceFactory::makeImage(const QString& name)
{
    const TFaceCode code = SplitFaceCode(name);
    SetFaceType(code.faceType);
    QImage img(FaceCellSize, FaceCellSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the layers blend onto them.
    img.fill(Qt::transparent);
    QPainter p(&img);
    DrawFace(p, QPoint(0, 0), code.variants);
    return img;
}

bool TFaceFactory::FillConstructData(const QString& name, TGenericDataSet* dataset)
{
    if (!dataset)
        return true;
    const TFaceCode code = SplitFaceCode(name);
    dataset->SetField(QStringLiteral("FACETYPE_SEL"), code.faceType);
    // Tracks beyond the code's length are left untouched in the dataset.
    for (int i = 0; i < code.variants.size() && i < FaceLayerCount; ++i)
        dataset->SetField(QStringLiteral("TRACK") + QString::number(i + 1), QString::number(code.variants[i]));
    return true;
}

QString TFaceFactory::BuildFaceName(TGenericDataSet* data)
{
    QString code = data->GetField(QStringLiteral("FACETYPE_SEL")) + u'_';
    for (int i = 1; i <= FaceLayerCount; ++i) {
        bool ok = false;
        const int v = data->GetField(QStringLiteral("TRACK") + QString::number(i)).trimmed().toInt(&ok);
        // Each layer gets a character, even when its field is empty or no number, so positions
        // stay aligned.
        code += FaceVariantChar(ok ? v : 0);
    }
    return code;
}

TFaceFactory& ProgramFaceFactory()
{
    static TFaceFactory factory;
    return factory;
}

void InstallFaceFactory() { RolePictureServices().faceFactory = &ProgramFaceFactory(); }
