#pragma once
// Role images: the small pictures of roles, guests and groups. Shipped
// images come from picture files in the images folder "roles" (a base name
// with "_S.png", ".png" and "_L.png" for the three sizes); user images come
// from a picture file, the face builder or a coloured shape. Every image is
// registered at one common index in the five role image lists of its role
// configuration; those lists only grow.
//
// The role configuration (role.h) owns the list and the picture lists. Only what roles, guests,
// groups and the role files need is here: the image objects, the list with
// its look-ups, the loading of shipped pictures, coloured shapes and the
// image-config XML section.

#include "foundation/hashmap.h"
#include "foundation/imagelist.h"
#include "foundation/imagelist_named.h"
#include "foundation/objectref.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;
class TEventNotifier;
class TGenericDataSet;

enum TRoleImageType : std::uint8_t { ritSystem, ritFile, ritConstruct, ritUserDef, ritColor };
enum TRoleImageUsages : std::uint8_t { riuGuest = 1, riuGroup = 2, riuHidden = 4 };
using TRoleImageUsage = std::uint8_t; // bits of TRoleImageUsages

class TOV_RoleImage : public TRefTarget {
public:
    TOV_RoleImage() = default;

    int ImageIndex() const { return FImageIndex; }
    int ImageId() const { return FImageId; }
    TRoleImageType ImageType() const { return FImageType; }
    const QString& ImageName() const { return FImageName; }
    void SetImageName(const QString& name) { FImageName = name; }
    const QString& FileName() const { return FFileName; }
    // Colour images: the shape word read with them ("rect" when none).
    const QString& Shape() const { return FShape; }
    TRoleImageUsage ImageUsage() const { return FImageUsage; }
    void AddUsage(TRoleImageUsages u) { FImageUsage |= u; }
    bool NoSelection() const { return FImageUsage & riuHidden; }

    // The language text IMAGE_TEXT/<name> (default the name), "\n" as CR LF.
    QString GetDisplayName() const;
    bool CanRename() const { return FImageType != ritSystem && FImageType != ritColor; }
    bool CanEdit() const { return FImageType == ritConstruct; }
    bool IsGuestImage() const { return FImageUsage & riuGuest; }
    bool IsGroupImage() const { return FImageUsage & riuGroup; }
    void SetGroupImage();
    // Renaming by the user; false (name := the current name) when taken.
    bool SetNewName(QString& name);
    // A face: FACE_NAME := the image name, the rest filled by the face
    // builder from the face description; false for other kinds or without
    // a face builder.
    bool FillConstructData(TGenericDataSet* dataset) const;
    // One roleimage line; skipped for ids up to 255 when bUserOnly.
    void WriteXML(QIODevice& textfile, bool bUserOnly);

private:
    friend class TOV_RoleImageList;
    friend class TRoleConfig;
    std::int16_t FImageId = 0;
    TRoleImageType FImageType = ritSystem;
    QString FImageName;
    QString FFileName;
    QString FShape;
    int FImageIndex = -1;
    TRoleImageUsage FImageUsage = 0;
};

// The pictures of the role images in their five sizes: medium (30 x 30, list
// views and drag pictures), small (20 x 20, trees), large (60 x 60), tiny
// (16 x 16) and the room canvas's list. A picture is registered under a key
// at one index in all five. The lists only grow: an image that goes keeps
// its pictures, and a key registered again gets its old index back, so an
// index once handed out never shows another picture.
class TRoleImageLists {
public:
    TRoleImageLists();
    TRoleImageLists(const TRoleImageLists&) = delete;
    TRoleImageLists& operator=(const TRoleImageLists&) = delete;

    TNamedImageList* RoleImages() { return &FMedium; }
    TNamedImageList* SmallRoleImages() { return &FSmall; }
    TNamedImageList* LargeRoleImages() { return &FLarge; }
    TNamedImageList* TinyRoleImages() { return &FTiny; }
    TGPImageList* GPRoleImages() { return &FGP; }

    // Registers the pictures under `key` at one common index (the index of
    // RoleImages); -1 without a medium picture, or when a list holds the key
    // at another index or got past the index.
    int Register(const QString& key, const QImage& small, const QImage& medium, const QImage& large,
                 const QImage& tiny);
    // The same for one picture scaled to each list's size.
    int RegisterScaled(const QString& key, const QImage& image);

private:
    TNamedImageList FMedium{30, 30};
    TNamedImageList FSmall{20, 20};
    TNamedImageList FLarge{60, 60};
    TNamedImageList FTiny{16, 16};
    TGPImageList FGP;
};

class TOV_RoleImageList {
public:
    TOV_RoleImageList();
    ~TOV_RoleImageList();
    TOV_RoleImageList(const TOV_RoleImageList&) = delete;
    TOV_RoleImageList& operator=(const TOV_RoleImageList&) = delete;

    int count() const { return static_cast<int>(FImageColl.size()); }
    int Generation() const { return FChangesCount; }

    // A shipped image from its files in the images folder "roles" (index -1
    // when none of the three files exists).
    TOV_RoleImage* AddImage(int imageid, TRoleImageType imagetype, const QString& name);
    // An image from a picture (scaled to each list's size); a null picture
    // adds the entry with index -1.
    TOV_RoleImage* AddImage(int imageid, TRoleImageType imagetype, const QImage& image, const QString& filename,
                            const QString& imagename);
    TOV_RoleImage* GetImageByID(int id) const;
    int GetImageIndexByID(int id) const;
    int GetImageIdByImageIndex(int imgidx) const;
    TOV_RoleImage* GetImageByName(const QString& name) const;
    TOV_RoleImage* ImageAt(int index) const;
    int GetNextImageId();
    void Remove(TOV_RoleImage* image);
    void Clear();
    // roleImagesChanged of the owning role configuration's notices (not
    // while an event is read).
    void NotifyRoleImageListChange();
    // The notices of the role configuration that owns the list.
    void SetNotices(TEventNotifier* notices) { FNotices = notices; }
    // Where added images register their pictures: the lists of the role
    // configuration that owns this list (nullptr: images get no picture).
    void SetPictures(TRoleImageLists* pictures) { FPictures = pictures; }
    TRoleImageLists* Pictures() const { return FPictures; }
    // Registers the pictures of every image, as `from` shows them, in the
    // lists set by SetPictures: the images take their indexes there.
    void Repicture(TRoleImageLists* from);
    // The image-config section; throws EInOutError.
    void WriteXML(QIODevice& textfile, bool bUserOnly);

    // Registration under another name (renaming).
    bool IsRegisteredAs(const QString& name, const TOV_RoleImage* image) const;
    void Reregister(TOV_RoleImage* image, const QString& newname);

private:
    TOV_RoleImage* Append(int imageid, TRoleImageType type, int index, const QString& name, const QString& filename);

    std::vector<std::unique_ptr<TOV_RoleImage>> FImageColl;
    THashMap<TOV_RoleImage> FImageByIdMap;
    THashMap<TOV_RoleImage> FImageByNameMap;
    int FNextImageId = 256;
    int FChangesCount = 0;
    TEventNotifier* FNotices = nullptr;
    TRoleImageLists* FPictures = nullptr;
};

// The pictures the role windows build: faces (the face builder) and
// coloured shapes. The guest-list windows install their face builder at
// start-up; coloured shapes have a built-in maker, which may be replaced.

class IFaceFactory {
public:
    virtual ~IFaceFactory() = default;
    // A picture of the face a description stands for (null when it cannot).
    virtual QImage makeImage(const QString& description) = 0;
    // Fills the face builder's data set from a description.
    virtual bool FillConstructData(const QString& description, TGenericDataSet* dataset) = 0;
};

class IColoredShapeFactory {
public:
    virtual ~IColoredShapeFactory() = default;
    // "rect", "circle", "triangle", "pentagon" or "hexagon" for the word
    // (letter case ignored); any other word gives "rect".
    virtual QString evalShape(const QString& text) = 0;
    // A 60 x 60 picture of the shape filled with the colour text (an
    // integer, hexadecimal after "#").
    virtual QImage makeImage(const QString& colortext, const QString& shape) = 0;
};

struct TRolePictureServices {
    IFaceFactory* faceFactory = nullptr;          // nullptr: faces have no picture
    IColoredShapeFactory* shapeFactory = nullptr; // nullptr: the built-in maker
};
TRolePictureServices& RolePictureServices();

// The three sizes of a shipped picture: small = B_S.png, else B_L.png, else
// B.png; medium = B.png, else B_L.png, else B_S.png; large = B_L.png, else
// B.png, else B_S.png. Pictures missing entirely stay null.
struct TRoleImageSizes {
    QImage small;
    QImage medium;
    QImage large;
};
TRoleImageSizes LoadRoleImageSizes(const QString& base);

// The built-in maker of coloured shapes: a 60 x 60 picture of the shape
// ("rect", "circle", "triangle", "pentagon", "hexagon"; anything else is
// "rect") filled with the colour text (decimal, or hexadecimal after "#", a
// platform colour value) on a transparent background.
QImage MakeColorShapeImage(const QString& colortext, const QString& shape);
// The shape word the built-in maker draws for a text.
QString EvalColorShape(const QString& text);
