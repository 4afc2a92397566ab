/*
 * Turns the bytes of a picture file into data the drivers can write, and a decoding failure into a
 * stored reason instead of an exception. The constructor does all the work; the getters only read
 * its result.
 */
#include "drivers/images/pdfimage.h"

#include "core/exceptions.h"

TPDFImage::TPDFImage(const std::string* bytes, int32_t kind)
{
    if (!bytes) {
        m_error = "the picture has no data";
        return;
    }
    try {
        decode_image(*bytes, kind, m_image);
        if (m_image.jpeg)
            m_jpeg = *bytes;
        m_ok = true;
    } catch (const format_error& error) {
        // Drops anything a decoder filled in before it threw.
        m_image = TDecodedImage();
        m_error = error.what();
    } catch (const std::bad_alloc&) {
        m_image = TDecodedImage();
        m_error = "the picture is too large to decode";
    }
}

bool TPDFImage::GetData(std::string& data)
{
    const std::string* bytes = Data();
    if (!bytes)
        return false;
    data = *bytes;
    return true;
}

TDRV_Image* make_driver_picture(const std::string* bytes, int32_t kind, bool) { return new TPDFImage(bytes, kind); }

void destroy_driver_picture(TDRV_Image* picture) { delete picture; }
