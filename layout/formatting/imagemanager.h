// The library's image store: finds the bytes of every picture a document
// names (stored by the program, delivered by its resolvers, or read from the
// image folders), keeps them until they are cleared, and caches one decoded
// driver picture per image.
//
// Image keys are upper case, parts joined by "_":
//   ordinary image   DRIVERID_PARTITION[_LANGUAGE]_NAME-WITHOUT-EXTENSION
//   "EXT:" image     DRIVERID_EXT_NAME-AFTER-THE-PREFIX
//   stored by id     OBJECTID
// A key stored twice keeps its first entry visible until Clear.
#ifndef OVL_FORMATTING_IMAGEMANAGER_H
#define OVL_FORMATTING_IMAGEMANAGER_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/containers.h"

class TDRV_Image;  // picture of the output drivers

// The host program's image resolvers as the library sees them: the same
// signatures as TLytImageResolverFnc and TLytImageDataResolverFnc of the
// public header.
using TImageResolverFnc = const char* (*)(const char* partition, const char* language, const char* imagename,
                                          const char* outputformat);
using TImageDataResolverFnc = int (*)(const char* objectid, const char* filename);

enum TImageKind : int32_t {
    ikNotFound = 0,
    ikOther = 1,
    ikBMP = 2,
    ikJPEG = 3,
    ikPNG = 4,
    ikTIFF = 5,
    ikEPS = 6,
};

// Kind of a file by its extension (any case); ikOther for anything unknown.
int32_t image_kind_of_path(std::string_view path);

// One stored image. The bytes may be null (an entry that names no data).
class TImageData {
public:
    TImageData(std::unique_ptr<std::string> bytes, int32_t kind, std::string extension);
    virtual ~TImageData();

    const std::string* Bytes() const { return m_bytes.get(); }
    int32_t Kind() const { return m_kind; }
    // With its point (".png"); empty for images stored by object id.
    const std::string& Extension() const { return m_extension; }

private:
    std::unique_ptr<std::string> m_bytes;
    int32_t m_kind;
    std::string m_extension;
};

// Makes and frees the output drivers' pictures; registered by the drivers so
// that this store needs none of their headers. Without one, GetImage gives null.
struct TImagePictureMaker {
    TDRV_Image* (*make)(const std::string* bytes, int32_t kind, bool jpeg) = nullptr;
    void (*destroy)(TDRV_Image* picture) = nullptr;
};

class TImageManager {
public:
    // Files the library reads itself are refused above this size.
    static constexpr int64_t kMaxImageFileSize = 64 * 1024 * 1024;

    TImageManager() = default;
    ~TImageManager();
    TImageManager(const TImageManager&) = delete;
    TImageManager& operator=(const TImageManager&) = delete;

    void SetImageResolver(TImageResolverFnc resolver) { m_imageResolver = resolver; }
    void SetImageDataResolver(TImageDataResolverFnc resolver) { m_imageDataResolver = resolver; }
    TImageResolverFnc ImageResolver() const { return m_imageResolver; }
    TImageDataResolverFnc ImageDataResolver() const { return m_imageDataResolver; }
    void SetPictureMaker(const TImagePictureMaker& maker) { m_pictureMaker = maker; }

    // Stores the bytes under the upper-cased object id (behind lyt_setimagedata). Returns 0.
    int SetImageData(std::string_view objectId, std::unique_ptr<std::string> bytes, int32_t kind);
    // Embedded image data under the ordinary key of the name, with the kind
    // and extension of the name; false (nothing stored) when the key is taken.
    bool AddImage(std::string_view partition, std::string_view language, std::string_view fileName,
                  std::string_view driverId, std::string bytes);
    // The bytes of an image, from the store, the image-data resolver ("EXT:"
    // names) or the image folders; null and kind 0 when not found. The bytes
    // stay valid until Clear.
    const std::string* LoadImageData(std::string_view partition, std::string_view language, std::string_view fileName,
                                     std::string_view driverId, std::string_view extensions, int32_t& kind);
    // The driver picture of an image, made on first request and cached (also
    // for an image without bytes); null without a picture maker.
    TDRV_Image* GetImage(std::string_view partition, std::string_view language, std::string_view fileName,
                         std::string_view driverId, std::string_view extensions);
    // When the store holds data for the image: true and the name under which
    // it was stored (an ordinary name gets the stored file's extension).
    bool ResolveImageName(std::string_view partition, std::string_view language, std::string_view fileName,
                          std::string_view driverId, std::string& name) const;
    // The image stored under the key (upper-cased); when absent the
    // image-data resolver is asked once with the key and an empty name.
    const std::string* GetImageData(std::string_view key, int32_t& kind);
    // Frees every stored image and cached picture (behind lyt_clearimages).
    void Clear();
    // Path of the first candidate (the name with each extension of the
    // comma list in turn) that names an existing file; else the last path
    // tried, empty for an empty list.
    std::string FindImageFile(std::string_view partition, std::string_view language, std::string_view fileName,
                              std::string_view extensions) const;

    int StoredCount() const { return m_store.Count(); }
    int PictureCount() const { return m_pictures.Count(); }

    static std::string ImageKey(std::string_view partition, std::string_view language, std::string_view fileName,
                                std::string_view driverId);
    static std::string ExternalImageKey(std::string_view fileName, std::string_view driverId);
    static bool IsExternalName(std::string_view fileName);

private:
    const TImageData* Find(const std::string& key) const;
    std::string LocalImagePath(std::string_view partition, std::string_view language, std::string_view candidate) const;

    TStringList<std::unique_ptr<TImageData>> m_store{false, dupAccept, true};
    TStringList<TDRV_Image*> m_pictures{false, dupAccept, true};
    TImageResolverFnc m_imageResolver = nullptr;
    TImageDataResolverFnc m_imageDataResolver = nullptr;
    TImagePictureMaker m_pictureMaker;
};

// The library's one image store.
TImageManager& image_manager();

// Lets the output drivers reach the image store (TDriverImageServices); does
// nothing when the drivers already have image services. Every renderer calls
// it before it makes its driver.
void install_driver_image_services();

#endif
