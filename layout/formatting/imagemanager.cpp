/*
 * Keeps image bytes and driver pictures in two lists, both looked up by upper-case keys.
 * LoadImageData is the central path: it tries the store, then the data resolver for "EXT:" names
 * or a file search for other names, and a file that was read goes into the store. GetImage builds
 * on it and caches the picture made from the bytes, whereas ResolveImageName only reads the store
 * and so depends on an earlier load or delivery. The output drivers reach the one shared instance
 * through a small adapter. Pointers handed out for bytes and pictures end with Clear.
 */
#include "formatting/imagemanager.h"

#include "core/exceptions.h"
#include "core/safefiles.h"
#include "core/strutil.h"
#include "drivers/images/pdfimage.h"
#include "drivers/outputdriver.h"

namespace {

// The name without the extension of its last part; folders are kept.
std::string_view without_extension(std::string_view name)
{
    // A point counts only after the last slash: "img/logo.png" gives "img/logo", but "a.b/logo"
    // has its point at 1 and its slash at 3 and stays whole.
    const size_t dot = name.rfind('.');
    const size_t slash = name.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return name;
    return name.substr(0, dot);
}

}  // namespace

int32_t image_kind_of_path(std::string_view path)
{
    // Only the name is judged, not the bytes. An unknown extension gives ikOther, which still
    // means a found image, unlike ikNotFound.
    const std::string ext = to_lower(extract_file_ext(path));
    if (ext == ".bmp")
        return ikBMP;
    if (ext == ".jpg" || ext == ".jpeg")
        return ikJPEG;
    if (ext == ".png")
        return ikPNG;
    if (ext == ".tif" || ext == ".tiff")
        return ikTIFF;
    if (ext == ".eps")
        return ikEPS;
    return ikOther;
}

TImageData::TImageData(std::unique_ptr<std::string> bytes, int32_t kind, std::string extension)
    : m_bytes(std::move(bytes)), m_kind(kind), m_extension(std::move(extension))
{
}

TImageData::~TImageData() = default;

TImageManager::~TImageManager() { Clear(); }

bool TImageManager::IsExternalName(std::string_view fileName)
{
    return fileName.size() >= 4 && compare_prefix_nocase(fileName, "EXT:", 4) == 0;
}

std::string TImageManager::ImageKey(std::string_view partition, std::string_view language, std::string_view fileName,
                                    std::string_view driverId)
{
    // Partition "Main", language "en", file "logo.png" and driver "pdf" give "PDF_MAIN_EN_LOGO".
    // As the extension is dropped, "logo.jpg" has the same key and cannot be stored beside it
    // through AddImage.
    std::string key = to_upper(driverId);
    key += '_';
    key += to_upper(partition);
    if (!language.empty()) {
        key += '_';
        key += to_upper(language);
    }
    key += '_';
    key += to_upper(without_extension(fileName));
    return key;
}

std::string TImageManager::ExternalImageKey(std::string_view fileName, std::string_view driverId)
{
    // The minimum keeps substr from throwing on a name shorter than the prefix. The extension
    // stays here: "EXT:Photo.png" for "pdf" gives "PDF_EXT_PHOTO.PNG".
    return to_upper(driverId) + "_EXT_" + to_upper(fileName.substr(std::min<size_t>(4, fileName.size())));
}

const TImageData* TImageManager::Find(const std::string& key) const
{
    int index = -1;
    return m_store.Find(key, index) ? m_store.Value(index) : nullptr;
}

int TImageManager::SetImageData(std::string_view objectId, std::unique_ptr<std::string> bytes, int32_t kind)
{
    // For an "EXT:" picture the id must match the key that ExternalImageKey builds, or the lookup
    // after the resolver call will miss it. The extension stays empty because an id carries none.
    m_store.Add(to_upper(objectId), std::make_unique<TImageData>(std::move(bytes), kind, std::string()));
    return 0;
}

bool TImageManager::AddImage(std::string_view partition, std::string_view language, std::string_view fileName,
                             std::string_view driverId, std::string bytes)
{
    const std::string key = ImageKey(partition, language, fileName, driverId);
    // An entry whose bytes are null also counts as taken.
    if (Find(key))
        return false;
    m_store.Add(key,
                std::make_unique<TImageData>(std::make_unique<std::string>(std::move(bytes)),
                                             image_kind_of_path(fileName), extract_file_ext(fileName)));
    return true;
}

const std::string* TImageManager::LoadImageData(std::string_view partition, std::string_view language,
                                                std::string_view fileName, std::string_view driverId,
                                                std::string_view extensions, int32_t& kind)
{
    // Set first, so that each return without an image leaves the kind at ikNotFound.
    kind = ikNotFound;
    const bool external = IsExternalName(fileName);
    const std::string key = external ? ExternalImageKey(fileName, driverId)
                                     : ImageKey(partition, language, fileName, driverId);
    // A stored entry wins whatever its extension; the list of allowed extensions matters only for
    // the file search. The bytes returned may be null although the kind is set.
    if (const TImageData* stored = Find(key)) {
        kind = stored->Kind();
        return stored->Bytes();
    }
    if (external) {
        // The program delivers the picture through lyt_setimagedata while the
        // resolver runs; the store may grow under us, so look again afterwards.
        if (m_imageDataResolver)
            m_imageDataResolver(key.c_str(), std::string(fileName).c_str());
        // The resolver's return value is not used; only an entry now present under the key counts
        // as delivered.
        if (const TImageData* stored = Find(key)) {
            kind = stored->Kind();
            return stored->Bytes();
        }
        return nullptr;
    }
    std::string path = FindImageFile(partition, language, fileName, extensions);
    normalize_path(path);
    auto bytes = std::make_unique<std::string>();
    // The path may be empty or name no file, as the search hands back its last attempt. A failed
    // read stores nothing, so the next request searches again.
    if (!read_regular_file(path, *bytes, {.maxSize = kMaxImageFileSize}))
        return nullptr;
    // The kind follows the file that was found, not the name asked for: "logo.png" searched with
    // the list "jpg" can end as a JPEG.
    const int32_t fileKind = image_kind_of_path(path);
    auto data = std::make_unique<TImageData>(std::move(bytes), fileKind, extract_file_ext(path));
    // Taken before the move, which leaves data empty. The string is a heap object of its own, so
    // its address holds after the store takes over.
    const std::string* stored = data->Bytes();
    m_store.Add(key, std::move(data));
    kind = fileKind;
    return stored;
}

TDRV_Image* TImageManager::GetImage(std::string_view partition, std::string_view language, std::string_view fileName,
                                    std::string_view driverId, std::string_view extensions)
{
    const std::string key = ImageKey(partition, language, fileName, driverId);
    int index = -1;
    if (m_pictures.Find(key, index))
        return m_pictures.Value(index);
    // The bytes are fetched even when no picture can be made of them: this is
    // when the program delivers an "EXT:" picture into the store, and the
    // output names only pictures the store holds.
    int32_t kind = ikNotFound;
    const std::string* bytes = LoadImageData(partition, language, fileName, driverId, extensions, kind);
    // Nothing is cached on this path, so a picture maker set later still gets its chance.
    if (!m_pictureMaker.make)
        return nullptr;
    // The maker must cope with null bytes, which it gets when the image was not found. Its result
    // is cached even when null, so it is not asked again for this key before Clear.
    TDRV_Image* picture = m_pictureMaker.make(bytes, kind, kind == ikJPEG);
    m_pictures.Add(key, picture);
    return picture;
}

bool TImageManager::ResolveImageName(std::string_view partition, std::string_view language, std::string_view fileName,
                                     std::string_view driverId, std::string& name) const
{
    const bool external = IsExternalName(fileName);
    const std::string key = external ? ExternalImageKey(fileName, driverId)
                                     : ImageKey(partition, language, fileName, driverId);
    const TImageData* stored = Find(key);
    if (!stored || !stored->Bytes())
        return false;
    // A document's "logo" stored from "logo.png" becomes "logo.png"; an external name goes back
    // unchanged, prefix included.
    name = external ? std::string(fileName) : change_file_ext(fileName, stored->Extension());
    return true;
}

const std::string* TImageManager::GetImageData(std::string_view key, int32_t& kind)
{
    kind = ikNotFound;
    // The store is searched in upper case, while the resolver below gets the key as the caller
    // wrote it.
    const std::string upperKey = to_upper(key);
    const TImageData* stored = Find(upperKey);
    if (!stored && m_imageDataResolver) {
        m_imageDataResolver(std::string(key).c_str(), "");
        stored = Find(upperKey);
    }
    if (!stored)
        return nullptr;
    kind = stored->Kind();
    return stored->Bytes();
}

void TImageManager::Clear()
{
    m_store.Clear();
    // The list holds bare pointers, so each picture must go through the maker's destroy function
    // before the list is emptied. The maker set at this time must therefore fit the one that made
    // the pictures.
    for (int i = 0; i < m_pictures.Count(); ++i) {
        if (m_pictureMaker.destroy)
            m_pictureMaker.destroy(m_pictures.Value(i));
    }
    m_pictures.Clear();
}

// An empty result makes FindImageFile pass on to the next extension.
std::string TImageManager::LocalImagePath(std::string_view partition, std::string_view language,
                                          std::string_view candidate) const
{
    std::string path = resolve_path3(partition, candidate, language);
    // Paths built from document names stay below the folder they are looked up in.
    return is_confined_name(path) ? path : std::string();
}

std::string TImageManager::FindImageFile(std::string_view partition, std::string_view language,
                                         std::string_view fileName, std::string_view extensions) const
{
    std::string path;
    TStringTokenizer tokens{std::string(extensions), ",", false};
    try {
        // Each extension replaces the name's own, which is tried only if the list holds it too.
        // The order of the list decides which of several existing files wins.
        while (tokens.HasMoreTokens()) {
            const std::string candidate = change_file_ext(fileName, tokens.NextToken());
            if (m_imageResolver) {
                // The program's answer is a path of its own choosing and is
                // used as given; it lives only until the next call.
                const char* answer = m_imageResolver(std::string(partition).c_str(), std::string(language).c_str(),
                                                     candidate.c_str(), std::string(extensions).c_str());
                path = answer ? std::string(answer) : std::string();
            } else {
                path = LocalImagePath(partition, language, candidate);
            }
            // The program's answer has to name an existing file as well, or the search goes on.
            if (!path.empty() && file_exists(path))
                return path;
        }
    } catch (const stdexception&) {
        // A tokenizer failure ends the search with the path as it stands.
    }
    return path;
}

TImageManager& image_manager()
{
    // Both statics are initialized once, on the first call. The comma expression makes the
    // registration part of that initialization, so a picture maker set later is not overwritten by
    // further calls.
    static TImageManager instance;
    // The drivers' pictures: what the layout sizes images by.
    static const bool picturesMade = (instance.SetPictureMaker({make_driver_picture, destroy_driver_picture}), true);
    (void)picturesMade;
    return instance;
}

namespace {

// The drivers' view of the image store.
class TImageManagerDriverServices : public TDriverImageServices {
public:
    bool ResolveImageName(const std::string& partition, const std::string& language, const std::string& file,
                          const std::string& driverId, std::string& name) override
    {
        return image_manager().ResolveImageName(partition, language, file, driverId, name);
    }
    const std::string* LoadImageData(const std::string& partition, const std::string& language, const std::string& file,
                                     const std::string& driverId, const std::string& allowedExtensions,
                                     int& type) override
    {
        return image_manager().LoadImageData(partition, language, file, driverId, allowedExtensions, type);
    }
    const std::string* GetImageData(const std::string& objectId, int& type) override
    {
        return image_manager().GetImageData(objectId, type);
    }
};

}  // namespace

void install_driver_image_services()
{
    // Static because only its address is registered and the drivers use it after this call has
    // returned.
    static TImageManagerDriverServices services;
    if (!driver_image_services())
        set_driver_image_services(&services);
}
