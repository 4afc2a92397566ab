// Role images: loading shipped pictures in three sizes, registering pictures
// at one index in the five role image lists, the image list's look-ups and
// the image-config XML section.

#include "event/roleimage.h"

#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/role.h"
#include "foundation/dataset.h"
#include "foundation/drawing.h"
#include "foundation/imagelist.h"
#include "foundation/imagelist_named.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "platform/colour.h"
#include "platform/folders.h"
#include "rooms/eventservices.h"
#include "rooms/roomxml.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Picture files larger than this are not loaded.
constexpr qint64 MaxPictureFileSize = 64LL * 1024 * 1024;

// Gives a null image for a path that is not a regular file within the size limit; the limit is
// checked before anything is decoded. Callers treat null as "no such picture" and go on to the
// next candidate.
QImage LoadPicture(const QString& path)
{
    if (!ov::IsRegularFileWithin(path, MaxPictureFileSize))
        return QImage();
    return LoadBitmapFromFile(path);
}

QString RoleImageFile(const QString& name) { return DataFolderPath(name, QStringLiteral("roles")); }

// Adds the picture to a named list at `index`: pads the list with empty
// pictures up to the index when it fell behind; false when the list holds
// the name elsewhere or is already past the index.
bool AddAt(TNamedImageList* list, const QString& key, const QImage& img, int index)
{
    if (!list)
        return true;
    // A key the list already holds is not added again: the call succeeds if it sits at the wanted
    // index and fails if it sits elsewhere.
    const int at = list->GetIndexByName(key);
    if (at >= 0)
        return at == index;
    // The next picture would land behind the index, so the key cannot get the same number as in
    // the other lists.
    if (list->Count() > index)
        return false;
    // Example: with index 5 and three pictures in the list, two blanks fill places 3 and 4, and
    // the picture then lands at 5.
    QImage blank(list->Width(), list->Height(), QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    while (list->Count() < index)
        list->Add(blank);
    return list->AddImage(key, img) == index;
}

QImage ScaledTo(const QImage& image, const TCustomImageList& list)
{
    // A null image passes through unscaled, so that Register can still recognise a missing medium
    // picture and refuse it.
    if (image.isNull())
        return image;
    return ScaleImage(image, list.Width(), list.Height());
}

} // namespace

// ---------------------------------------------------------------------------
// Shipped pictures and coloured shapes

TRoleImageSizes LoadRoleImageSizes(const QString& base)
{
    TRoleImageSizes s;
    // Names come from role and event files: only plain names inside the
    // roles folder are looked up.
    if (!ov::IsSafeRelativeName(base))
        return s;
    const QImage large = LoadPicture(RoleImageFile(base + QStringLiteral("_L.png")));
    const QImage medium = LoadPicture(RoleImageFile(base + QStringLiteral(".png")));
    const QImage small = LoadPicture(RoleImageFile(base + QStringLiteral("_S.png")));
    // Each size falls back to another one, the large picture being the first substitute. With
    // nothing but "bride.png" on disk, the three sizes all show that picture; with no file at all
    // the three stay null. So either all sizes are filled or none is.
    s.small = !small.isNull() ? small : !large.isNull() ? large : medium;
    s.medium = !medium.isNull() ? medium : !large.isNull() ? large : small;
    s.large = !large.isNull() ? large : !medium.isNull() ? medium : small;
    return s;
}

// Reduces free text to one of five shape words: " Circle " gives "circle", while an empty or
// unknown word gives "rect". Applying it to its own result changes nothing, so callers may pass a
// word that was already evaluated.
QString EvalColorShape(const QString& text)
{
    const QString word = text.trimmed().toLower();
    for (const char* known : {"circle", "triangle", "pentagon", "hexagon"})
        if (word == QLatin1String(known))
            return word;
    return QStringLiteral("rect");
}

QImage MakeColorShapeImage(const QString& colortext, const QString& shape)
{
    const int size = 60;
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    const ov::TColor colour = StrToIntHashHex(colortext.trimmed(), 0);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ov::ColorToQColor(colour));
    const QString word = EvalColorShape(shape);
    // A margin of 4 pixels on each side leaves a 52 by 52 area, centred at (30, 30).
    const QRectF r(4, 4, size - 8, size - 8);
    auto polygon = [&](int corners) {
        QPolygonF poly;
        for (int i = 0; i < corners; ++i) {
            // Starts at -90 degrees, which is straight up because y grows downwards, and spaces
            // the corners evenly on a circle of radius 26. A triangle gets (30, 4), then about
            // (52.5, 43) and (7.5, 43).
            const double a = -std::numbers::pi / 2 + 2 * std::numbers::pi * i / corners;
            poly << QPointF(r.center().x() + r.width() / 2 * std::cos(a),
                            r.center().y() + r.height() / 2 * std::sin(a));
        }
        p.drawPolygon(poly);
    };
    if (word == QLatin1String("circle"))
        p.drawEllipse(r);
    else if (word == QLatin1String("triangle"))
        polygon(3);
    else if (word == QLatin1String("pentagon"))
        polygon(5);
    else if (word == QLatin1String("hexagon"))
        polygon(6);
    else
        p.drawRect(r);
    return img;
}

namespace {

class TBuiltInShapeFactory : public IColoredShapeFactory {
public:
    QString evalShape(const QString& text) override { return EvalColorShape(text); }
    QImage makeImage(const QString& colortext, const QString& shape) override
    {
        return MakeColorShapeImage(colortext, shape);
    }
};

// The installed factory is looked up on each call, so one that is set later takes effect at once;
// without one the built-in shapes are drawn.
IColoredShapeFactory& ShapeFactory()
{
    static TBuiltInShapeFactory builtIn;
    IColoredShapeFactory* f = RolePictureServices().shapeFactory;
    return f ? *f : builtIn;
}

} // namespace

// The one shared set of picture factories, created at first use. Users must expect a null factory:
// shapes then come from the built-in one, and constructed faces get no picture.
TRolePictureServices& RolePictureServices()
{
    static TRolePictureServices services;
    return services;
}

// ---------------------------------------------------------------------------
// TRoleImageLists

TRoleImageLists::TRoleImageLists() = default;

// Puts one picture under the same index in the five lists, so that a single number selects it at
// whatever size a window uses. The medium list decides the index and the others must follow it.
// The result is -1 when there is no medium picture or when some list cannot hold the key at that
// index.
int TRoleImageLists::Register(const QString& key, const QImage& small, const QImage& medium, const QImage& large,
                              const QImage& tiny)
{
    if (medium.isNull())
        return -1;
    const int index = FMedium.AddImage(key, medium);
    bool same = AddAt(&FSmall, key, small, index);
    // AddAt stands left of the && so that it runs even after an earlier list has failed; the other
    // way round, the remaining lists would be skipped and fall behind.
    same = AddAt(&FLarge, key, large, index) && same;
    same = AddAt(&FTiny, key, tiny, index) && same;
    int at = -1;
    // This list is searched by name here, ignoring case. A key found at another index makes the
    // final comparison fail.
    for (int i = 0; i < FGP.Count(); ++i)
        if (FGP.Name(i).compare(key, Qt::CaseInsensitive) == 0) {
            at = i;
            break;
        }
    // Same catching up as in AddAt, with unnamed blanks of the medium picture's size. If the list
    // is already past the index, nothing is added and `at` stays -1.
    if (at < 0 && FGP.Count() <= index) {
        QImage blank(medium.size(), QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        while (FGP.Count() < index)
            FGP.AddGPImage(QString(), blank);
        at = FGP.AddGPImage(key, medium);
    }
    return same && at == index ? index : -1;
}

int TRoleImageLists::RegisterScaled(const QString& key, const QImage& image)
{
    return Register(key, ScaledTo(image, FSmall), ScaledTo(image, FMedium), ScaledTo(image, FLarge),
                    ScaledTo(image, FTiny));
}

// ---------------------------------------------------------------------------
// TOV_RoleImage

bool TOV_RoleImage::FillConstructData(TGenericDataSet* dataset) const
{
    IFaceFactory* faces = RolePictureServices().faceFactory;
    // Applies to face-builder images alone, whose FFileName holds the text the builder works from
    // rather than a picture file.
    if (FImageType != ritConstruct || !faces || !dataset)
        return false;
    dataset->SetField(QStringLiteral("FACE_NAME"), FImageName);
    return faces->FillConstructData(FFileName, dataset);
}

QString TOV_RoleImage::GetDisplayName() const
{
    return LocalizedTextCRLF(QStringLiteral("IMAGE_TEXT"), FImageName, FImageName);
}

void TOV_RoleImage::SetGroupImage()
{
    // Guest and group use exclude each other, so the guest bit goes as the group bit comes; other
    // bits such as riuHidden survive. The cast is needed because ~ yields an int.
    FImageUsage &= static_cast<TRoleImageUsage>(~(riuGuest | riuGroup));
    FImageUsage |= riuGroup;
}

// Renames the image within the program's image list. When another image has the name, `name` is
// set back to the current one, so the caller can show it again, and the result is false. Keeping
// its own name counts as success.
bool TOV_RoleImage::SetNewName(QString& name)
{
    TRoleConfig* rc = ProgramRoleConfig();
    TOV_RoleImageList* list = rc ? rc->RoleImageList() : nullptr;
    if (!list)
        return false;
    if (TOV_RoleImage* other = list->GetImageByName(name); other && other != this) {
        name = FImageName;
        return false;
    }
    // Refuses an image that the program's list does not hold under its current name, for example
    // one of another configuration.
    if (!list->IsRegisteredAs(FImageName, this))
        return false;
    // Must come before FImageName changes, because Reregister finds the old map entry through the
    // image's current name.
    list->Reregister(this, name);
    FImageName = name;
    MarkEventModified(rc->RolesEvent());
    return true;
}

void TOV_RoleImage::WriteXML(QIODevice& textfile, bool bUserOnly)
{
    // Ids up to 255 are left out of a user-only section; ids handed out for new images start at
    // 256 after Clear.
    if (bUserOnly && FImageId <= 255)
        return;
    QByteArray line = "<roleimage id=\"" + QByteArray::number(FImageId) + "\" type=\"" +
        QByteArray::number(static_cast<int>(FImageType)) + "\" name=\"" + XmlEscapeUtf8(FImageName) + "\" filename=\"" +
        XmlEscapeUtf8(FFileName) + '"';
    if (FImageUsage & riuHidden)
        line += " hidden=\"true\"";
    if (FImageUsage & riuGroup)
        line += " groupimage=\"true\"";
    // A colour image keeps its shape (the reader takes a missing one as "rect").
    if (FImageType == ritColor && !FShape.isEmpty() && FShape.compare(QLatin1String("rect"), Qt::CaseInsensitive) != 0)
        line += " shape=\"" + XmlEscapeUtf8(FShape) + '"';
    line += "/>";
    WriteXmlLine(textfile, line);
}

// ---------------------------------------------------------------------------
// TOV_RoleImageList

TOV_RoleImageList::TOV_RoleImageList() : FImageByIdMap(500, 75), FImageByNameMap(500, 75) {}

TOV_RoleImageList::~TOV_RoleImageList() = default;

// Creates the entry and enters it in both maps; the AddImage methods end here. The collection owns
// the image while the maps hold plain pointers, which stay valid when the vector grows because the
// image itself does not move. The id is stored in 16 bits, so the caller must keep it in that
// range.
TOV_RoleImage* TOV_RoleImageList::Append(int imageid, TRoleImageType type, int index, const QString& name,
                                         const QString& filename)
{
    auto img = std::make_unique<TOV_RoleImage>();
    img->FImageId = static_cast<std::int16_t>(imageid);
    img->FImageType = type;
    img->FImageIndex = index;
    img->FImageName = name;
    img->FFileName = filename;
    TOV_RoleImage* p = img.get();
    FImageColl.push_back(std::move(img));
    FImageByIdMap.Put(QString::number(imageid), p);
    FImageByNameMap.Put(name, p);
    ++FChangesCount;
    return p;
}

TOV_RoleImage* TOV_RoleImageList::AddImage(int imageid, TRoleImageType imagetype, const QString& name)
{
    QString base = name;
    // Cuts the extension, but not at a dot in a folder name: "a/bride.png" becomes "a/bride",
    // while "set.1/bride" stays as it is. The base serves as image name and picture key; the
    // entry's file name keeps the full text.
    if (const qsizetype dot = base.lastIndexOf(u'.'); dot > base.lastIndexOf(u'/'))
        base.truncate(dot);
    const TRoleImageSizes s = LoadRoleImageSizes(base);
    int index = -1;
    // The large picture also serves the tiny list. Without pictures the entry is still added, with
    // index -1.
    if (FPictures && !s.small.isNull() && !s.medium.isNull() && !s.large.isNull())
        index = FPictures->Register(base, s.small, s.medium, s.large, s.large);
    TOV_RoleImage* img = Append(imageid, imagetype, index, base, name);
    NotifyRoleImageListChange();
    return img;
}

TOV_RoleImage* TOV_RoleImageList::AddImage(int imageid, TRoleImageType imagetype, const QImage& image,
                                           const QString& filename, const QString& imagename)
{
    int index = -1;
    if (FPictures && !image.isNull())
        index = FPictures->RegisterScaled(imagetype == ritConstruct ? filename : imagename, image);
    TOV_RoleImage* img = Append(imageid, imagetype, index, imagename, filename);
    img->FImageUsage |= riuGuest;
    NotifyRoleImageListChange();
    return img;
}

TOV_RoleImage* TOV_RoleImageList::GetImageByID(int id) const { return FImageByIdMap.Get(QString::number(id)); }

int TOV_RoleImageList::GetImageIndexByID(int id) const
{
    TOV_RoleImage* img = GetImageByID(id);
    return img ? img->FImageIndex : -1;
}

int TOV_RoleImageList::GetImageIdByImageIndex(int imgidx) const
{
    // Images whose pictures share a key also share an index; the first in list order is then
    // returned.
    for (const auto& img : FImageColl)
        if (img->FImageIndex == imgidx)
            return img->FImageId;
    return -1;
}

TOV_RoleImage* TOV_RoleImageList::GetImageByName(const QString& name) const { return FImageByNameMap.Get(name); }

TOV_RoleImage* TOV_RoleImageList::ImageAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return FImageColl[static_cast<size_t>(index)].get();
}

// Finds an id but does not reserve it: repeated calls give the same number until an image is added
// with it. With 256 and 257 taken the result is 258. The counter moves upward here, so an id below
// it that Remove frees is not offered again before Clear.
int TOV_RoleImageList::GetNextImageId()
{
    while (FImageByIdMap.ContainsKey(QString::number(FNextImageId)))
        ++FNextImageId;
    return FNextImageId;
}

bool TOV_RoleImageList::IsRegisteredAs(const QString& name, const TOV_RoleImage* image) const
{
    return FImageByNameMap.Get(name) == image;
}

void TOV_RoleImageList::Reregister(TOV_RoleImage* image, const QString& newname)
{
    // The old name is dropped just when it leads to this image; an entry that belongs to another
    // image of that name stays.
    if (FImageByNameMap.Get(image->FImageName) == image)
        FImageByNameMap.Remove(image->FImageName);
    FImageByNameMap.Put(newname, image);
}

// An image that is not in this list is ignored without a notice. Its pictures stay in the shared
// lists, so the indexes of other images do not shift.
void TOV_RoleImageList::Remove(TOV_RoleImage* image)
{
    for (size_t i = 0; i < FImageColl.size(); ++i) {
        if (FImageColl[i].get() != image)
            continue;
        const QString id = QString::number(image->FImageId);
        if (FImageByIdMap.Get(id) == image)
            FImageByIdMap.Remove(id);
        if (FImageByNameMap.Get(image->FImageName) == image)
            FImageByNameMap.Remove(image->FImageName);
        // Out of the list before the listeners hear of it (they list what
        // is left), and its holders let go before it is freed.
        std::unique_ptr<TOV_RoleImage> gone = std::move(FImageColl[i]);
        FImageColl.erase(FImageColl.begin() + static_cast<std::ptrdiff_t>(i));
        gone->ReleaseHolders();
        // `gone` still owns the image here; it is freed on return, after the listeners have been
        // told.
        NotifyRoleImageListChange();
        return;
    }
}

// Empties list and maps and starts the ids at 256 again. It sends no notice itself, and the
// registered pictures keep their places.
void TOV_RoleImageList::Clear()
{
    FImageColl.clear();
    FImageByIdMap.Clear();
    FImageByNameMap.Clear();
    FNextImageId = 256;
}

// Moves the images from the picture lists `from` to this list's own FPictures, which must be set
// beforehand. Each index is looked up in `from` and its pictures are registered here under the
// same key, so the number may change.
void TOV_RoleImageList::Repicture(TRoleImageLists* from)
{
    for (const auto& img : FImageColl) {
        const int at = img->FImageIndex;
        // Reset first, so that an image without a valid place in `from` ends up without picture
        // instead of showing whatever has its old number here.
        img->FImageIndex = -1;
        if (from && FPictures && at >= 0 && at < from->GPRoleImages()->Count())
            img->FImageIndex = FPictures->Register(
                from->GPRoleImages()->Name(at), from->SmallRoleImages()->GetImage(at), from->RoleImages()->GetImage(at),
                from->LargeRoleImages()->GetImage(at), from->TinyRoleImages()->GetImage(at));
    }
}

void TOV_RoleImageList::NotifyRoleImageListChange()
{
    // Silent while an event is loading, when images may be added one after the other, and when
    // there is no program state.
    if (!ProgramState() || EventLoading(nullptr))
        return;
    if (TGuestNotifier* n = ListNoticesOf(FNotices))
        n->AnnounceList(TGuestNotifier::lnRoleImagesChanged);
}

void TOV_RoleImageList::WriteXML(QIODevice& textfile, bool bUserOnly)
{
    WriteXmlLine(textfile, "<image-config>");
    for (const auto& img : FImageColl)
        img->WriteXML(textfile, bUserOnly);
    WriteXmlLine(textfile, "</image-config>");
}

// ---------------------------------------------------------------------------
// TRoleConfig, image part

TOV_RoleImage* TRoleConfig::AddRoleImage(int imageid, const QString& name, int imagetype, const QString& filename,
                                         const QString& shape)
{
    if (!FRoleImageList)
        FRoleImageList = NewImageList();
    TOV_RoleImage* img = nullptr;
    switch (imagetype) {
    case ritSystem: img = FRoleImageList->AddImage(imageid, ritSystem, filename); break;
    case ritFile: {
        // A picture named by a file is looked for by its plain name in the
        // user's and the shipped role pictures; a picture that cannot be
        // loaded keeps its entry (without picture) so saving keeps it too.
        const QString plain = QFileInfo(ov::ReduceWindowsPath(filename)).fileName();
        QImage picture;
        if (ov::IsSafeRelativeName(plain)) {
            // The user's own picture wins over a shipped one of the same name. The name is used
            // with its extension, and the entry keeps the file name as it was given.
            picture = LoadPicture(UserImagePath(plain));
            if (picture.isNull())
                picture = LoadPicture(RoleImageFile(plain));
        }
        img = FRoleImageList->AddImage(imageid, ritFile, picture, filename, name);
        break;
    }
    case ritConstruct: {
        // The face builder makes these pictures; without it the entry is kept
        // without picture.
        IFaceFactory* faces = RolePictureServices().faceFactory;
        img = FRoleImageList->AddImage(imageid, ritConstruct, faces ? faces->makeImage(filename) : QImage(), filename,
                                       name);
        break;
    }
    case ritColor: {
        IColoredShapeFactory& shapes = ShapeFactory();
        // The shape is settled once, so that the word drawn is also the word stored in FShape and
        // later written by WriteXML. For this type `filename` carries the colour text.
        const QString word = shapes.evalShape(shape);
        img = FRoleImageList->AddImage(imageid, ritColor, shapes.makeImage(filename, word), filename, name);
        img->FShape = word;
        break;
    }
    // An unknown type number adds no entry.
    default: return nullptr;
    }
    img->FImageName = name;
    img->FImageUsage |= riuGuest;
    return img;
}

TOV_RoleImage* TRoleConfig::AddRoleImageFromXML(const TXmlAttribs& xmlAttribs)
{
    const int id = xmlAttribs.IntValue(QStringLiteral("id"));
    if (!FRoleImageList)
        FRoleImageList = NewImageList();
    // FImageId has 16 bits: an id of 40000 would be stored as -25536 while the id map knew it as
    // "40000".
    if (id < std::numeric_limits<std::int16_t>::min() || id > std::numeric_limits<std::int16_t>::max())
        return nullptr;
    // The first image with an id wins; a later element with the same id is skipped.
    if (FRoleImageList->GetImageByID(id))
        return nullptr;
    TOV_RoleImage* img = AddRoleImage(
        id, xmlAttribs.Value(QStringLiteral("name")), xmlAttribs.IntValue(QStringLiteral("type"), 0),
        xmlAttribs.Value(QStringLiteral("filename")), xmlAttribs.Value(QStringLiteral("shape")));
    if (!img)
        return nullptr;
    if (xmlAttribs.BoolValue(QStringLiteral("hidden")))
        img->AddUsage(riuHidden);
    // Has to follow AddRoleImage, which marks the new image for guests; SetGroupImage takes that
    // mark away again and keeps the hidden one.
    if (xmlAttribs.BoolValue(QStringLiteral("groupimage")))
        img->SetGroupImage();
    return img;
}
