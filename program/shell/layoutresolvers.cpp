/*
 * Answers the layout library's requests for pictures and fonts. OnLayoutEngineInitialize registers
 * three C callbacks; each turns its char pointers into Qt strings, lets a function without library
 * calls work out the answer, and passes it on through OVLayoutDLL() or, for a path, as the return
 * value. The font map and the room renderer come from outside and may be unset, in which case such
 * requests yield nothing. Picture names go through confinedPicture before a file is read, and JPEG
 * copies are remembered so that an unchanged picture is converted once.
 */
#include "shell/layoutresolvers.h"

#include "foundation/drawing.h"
#include "foundation/ovfonts.h"
#include "foundation/pathutils.h"
#include "platform/folders.h"
#include "reports/ovlayoutdll.h"
#include "reports/pgxpainter.h"
#include "rooms/segment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QTemporaryDir>

#include <memory>

namespace {

TFontMapProvider g_fontMap;
TRoomObjectRenderer g_renderer;
// The path ResolveImagePath hands out lives until the next call.
QByteArray g_resolvedPath;
// JPEG copies of this run: source file -> copy.
QHash<QString, QString> g_jpegCopies;

bool liesInside(const QString& path, const QString& folder)
{
    // Canonical paths have links and ".." resolved and are empty for a missing file, which
    // therefore lies inside nothing. The added slash keeps "/data/images2/a.png" out of
    // "/data/images".
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString p = QFileInfo(path).canonicalFilePath();
    return !root.isEmpty() && !p.isEmpty() && p.startsWith(root + u'/');
}

// A picture the library may read: an absolute path inside the program's or
// the user's image folders, or a confined name below an image folder.
QString confinedPicture(const QString& name, const QString& folder)
{
    const QString programImages = ov::JoinPath(ov::ProgramFolder(), QStringLiteral("images"));
    const QString userImages = ov::JoinPath(ov::UserDataFolder(), QStringLiteral("images"));
    // For an absolute name the folder argument plays no part: the file must exist inside one of
    // the two image folders, or the result is empty.
    if (ov::IsAbsolutePosixPath(name)) {
        const QString clean = QDir::cleanPath(name);
        return liesInside(clean, programImages) || liesInside(clean, userImages) ? clean : QString();
    }
    return ConfinedImageFile(name, folder);
}

QString jpegCopyOf(const QString& file)
{
    const QFileInfo info(file);
    // One copy per source file and state: pictures of the same name in two
    // folders, or a picture changed during the run, never share a copy.
    const QByteArray key = (info.canonicalFilePath() + u'|' + QString::number(info.size()) + u'|' +
                            QString::number(info.lastModified().toMSecsSinceEpoch()))
                               .toUtf8();
    // The remembered copy may have been deleted from the temporary folder meanwhile; then it is
    // made again below and its entry replaced.
    if (const auto it = g_jpegCopies.constFind(QString::fromUtf8(key)); it != g_jpegCopies.cend())
        if (QFileInfo::exists(it.value()))
            return it.value();
    const QString folder = TempJpegFolder();
    if (folder.isEmpty())
        return {};
    // The first 16 hex digits of the hash keep equal file names apart. The source's whole name
    // follows, so the copy of "a.png" still ends in "_a.png" although it holds JPEG data.
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
    const QString copy = ov::JoinPath(folder, hash + u'_' + info.fileName());
    QImageReader reader(file);
    const QImage picture = reader.read();
    // A failure is not remembered, so the next request for the picture tries again.
    if (picture.isNull() || !SaveBitmapAsJpeg(picture, copy))
        return {};
    g_jpegCopies.insert(QString::fromUtf8(key), copy);
    return copy;
}

} // namespace

QString TempJpegFolder()
{
    // QTemporaryDir deletes its folder when it is destroyed, so the copies last until the program
    // ends normally or the folder is replaced here.
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder || !QFileInfo::exists(folder->path())) {
        // Below the user data folder's temporary images, readable only by the user.
        const QString base = TempImagePath(QString());
        // QTemporaryDir creates only the last level of its path, so the parent folder has to exist
        // first.
        QDir().mkpath(base);
        folder = std::make_unique<QTemporaryDir>(ov::JoinPath(base, QStringLiteral("run-XXXXXX")));
        // When the user's folder cannot be used, the system's temporary folder serves. If that
        // fails too, the empty result makes jpegCopyOf give up.
        if (!folder->isValid())
            folder = std::make_unique<QTemporaryDir>();
    }
    return folder->isValid() ? folder->path() : QString();
}

void SetResolverFontMap(TFontMapProvider provider) { g_fontMap = std::move(provider); }

void SetRoomObjectRenderer(TRoomObjectRenderer renderer) { g_renderer = std::move(renderer); }

QString ResolvedImagePath(const QString& folder, const QString& name)
{
    if (!folder.isEmpty() && !IsPlainImageName(folder))
        return {};
    const QString path = confinedPicture(name, folder);
    if (path.isEmpty())
        return {};
    const QString suffix = QFileInfo(path).suffix();
    // The suffix test is case-sensitive: "a.jpg" is handed out as it is, while "a.JPG" goes
    // through a copy. Pictures of the "system" folder are never converted.
    if (!QFileInfo::exists(path) || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ||
        folder == QLatin1String("system"))
        return path;
    const QString copy = jpegCopyOf(path);
    // A picture that could not be converted is still offered under its own path.
    return copy.isEmpty() ? path : copy;
}

QByteArray ResolvedImageData(const QString& objectId, const QString& source)
{
    QImage picture;
    // Characters 3 to 7 of the id decide: "IMG_EXT_1" asks for an external file, whose name starts
    // after the first four characters of source. Any other id goes to the renderer.
    if (objectId.mid(3, 5) == QLatin1String("_EXT_")) {
        const QString file = confinedPicture(source.mid(4), QStringLiteral("system"));
        if (file.isEmpty())
            return {};
        QImageReader reader(file);
        picture = reader.read();
    } else if (g_renderer) {
        picture = g_renderer(objectId);
    }
    if (picture.isNull())
        return {};
    return ImageToJpegStream(picture);
}

QString ResolvedPicturePath(const QString& folder, const QString& name)
{
    // No existence test is needed here, since confinedPicture accepts only existing files for
    // absolute names. The relative names below do need one.
    if (ov::IsAbsolutePosixPath(name))
        return confinedPicture(name, QStringLiteral("system"));
    if (!folder.isEmpty() && !IsPlainImageName(folder))
        return {};
    const QString path = confinedPicture(name, folder);
    return QFileInfo::exists(path) ? path : QString();
}

QString ResolvedFontConfig(const QString& family, int weight, bool italic)
{
    const TTruetypeFontMap* map = g_fontMap ? g_fontMap() : nullptr;
    return map ? map->GetFontConfigEntry(family, weight, italic) : QString();
}

extern "C" {

// Returns 0 whether or not a picture was found; the data itself travels through setimagedata,
// under the id bytes exactly as received.
int ResolveImageData(const char* objectid, const char* source)
{
    const QByteArray id(objectid ? objectid : "");
    const QByteArray data = ResolvedImageData(QString::fromLocal8Bit(id), QString::fromLocal8Bit(source ? source : ""));
    if (!data.isEmpty())
        OVLayoutDLL().setimagedata(id, reinterpret_cast<const unsigned char*>(data.constData()),
                                   static_cast<int>(data.size()), LYT_IMAGE_JPEG);
    return 0;
}

const char* ResolveImagePath(const char* folder, const char*, const char* name, const char*)
{
    // The bytes must outlive this call, because the caller gets a bare pointer into them; a local
    // array would be gone on return. A refused name gives an empty string, not a null pointer.
    g_resolvedPath = ResolvedImagePath(QString::fromLocal8Bit(folder ? folder : ""),
                                       QString::fromLocal8Bit(name ? name : ""))
                         .toLocal8Bit();
    return g_resolvedPath.constData();
}

int ResolveFont(const char* family, int weight, unsigned char italic)
{
    const QString entry = ResolvedFontConfig(QString::fromLocal8Bit(family ? family : ""), weight, italic != 0);
    if (!entry.isEmpty())
        OVLayoutDLL().setfontconfig(entry);
    return 0;
}
}

void OnLayoutEngineInitialize(TOVLayoutDLL* sender)
{
    sender->setfontconfig(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fonts>\n</fonts>"));
    // Plain function addresses carry no object with them, so the callbacks reach the font map and
    // the renderer through the variables at the top.
    sender->setresolver_imagedata(&ResolveImageData);
    sender->setresolver_font(&ResolveFont);
    sender->setresolver_image(&ResolveImagePath);
    // The preview and the printer paint the pictures the report names.
    TPgxPainterDriver::ImageLookupHook() = &ResolvedPicturePath;
}
