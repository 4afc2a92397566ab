// Exports of the image store.
#include "api/exports_support.h"
#include "formatting/imagemanager.h"
#include "ovlayout_api.h"

using namespace ovl_exports;

// Lets C callers hand picture bytes to the print manager under an object id, clear them, and fetch
// a picture from the image manager. Fetched bytes stay the library's own: the caller gets a
// pointer into its string and must not free it.
extern "C" OVL_EXPORT int lyt_setimagedata(const char* objectid, const unsigned char* imgbuf, int imgbuflen,
                                           int imgtype)
{
    return guarded(0, [&] {
        begin_export();
        // A null buffer and a zero or negative length all count as no bytes and go on as null with
        // length 0.
        const bool hasBytes = imgbuf && imgbuflen > 0;
        print_manager().SetImageData(text_arg(objectid), hasBytes ? reinterpret_cast<const char*>(imgbuf) : nullptr,
                                     hasBytes ? imgbuflen : 0, imgtype);
        return 0;
    });
}

extern "C" OVL_EXPORT int lyt_clearimages(void)
{
    return guarded_status([&] {
        begin_export();
        print_manager().ClearImages();
        return print_manager().ErrorCode();
    });
}

extern "C" OVL_EXPORT const unsigned char* lyt_image_getstream(const char* partition, const char* language,
                                                               const char* filename, const char* driverid,
                                                               const char* extensions, int* imgtype, int* imgsize)
{
    // Zeroed before the guarded part, so both outputs are defined however that part ends.
    if (imgtype)
        *imgtype = 0;
    if (imgsize)
        *imgsize = 0;
    return guarded(static_cast<const unsigned char*>(nullptr), [&]() -> const unsigned char* {
        begin_export();
        TPrintManager& manager = print_manager();
        manager.ClearError();
        int32_t kind = ikNotFound;
        const std::string* bytes = image_manager().LoadImageData(text_arg(partition), text_arg(language),
                                                                 text_arg(filename), text_arg(driverid),
                                                                 text_arg(extensions), kind);
        if (!bytes) {
            manager.SetError(nullptr, LYT_ERR_IMAGE_NOT_FOUND, "image not found");
            return nullptr;
        }
        if (imgtype)
            *imgtype = kind;
        // The size goes out as an int, so anything larger is reported as INT32_MAX rather than
        // wrapping to a negative number.
        if (imgsize)
            *imgsize = bytes->size() > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(bytes->size());
        return reinterpret_cast<const unsigned char*>(bytes->data());
    });
}
