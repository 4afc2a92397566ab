// The raster picture of the PDF and PostScript drivers: the bytes of a
// JPEG (passed on as they are, after a probe of the frame header) or the
// samples decoded from a BMP, PNG or TIFF file. A picture that cannot be
// read has no data and keeps the reason.
#ifndef OVL_DRIVERS_IMAGES_PDFIMAGE_H
#define OVL_DRIVERS_IMAGES_PDFIMAGE_H

#include <cstdint>
#include <string>

#include "drivers/drvimage.h"
#include "drivers/images/imagedecoders.h"

class TPDFImage : public TDRV_Image {
public:
    // kind is the image store's code of the file. A JPEG keeps a copy of its
    // bytes: the store may be cleared while a document still holds the image.
    TPDFImage(const std::string* bytes, int32_t kind);

    int GetWidth() const override { return m_image.width; }
    int GetHeight() const override { return m_image.height; }
    int GetColorKind() const override { return m_image.colorKind; }
    // A CMYK JPEG written by Adobe software stores its components inverted.
    bool IsInverted() const override
    {
        return m_image.jpeg && m_image.adobe && m_image.colorKind == TDecodedImage::kindCmyk;
    }
    int GetBitsPerComponent() const override { return m_image.bitsPerComponent; }
    bool GetData(std::string& data) override;
    bool IsJpeg() const override { return m_image.jpeg; }

    bool HasData() const { return m_ok; }
    // Why the picture has no data; empty when it has.
    const std::string& Error() const { return m_error; }
    // The JPEG bytes or the samples; null without data.
    const std::string* Data() const { return !m_ok ? nullptr : m_image.jpeg ? &m_jpeg : &m_image.samples; }

private:
    std::string m_jpeg;
    TDecodedImage m_image;
    bool m_ok = false;
    std::string m_error;
};

// The image store's picture maker for the drivers' pictures.
TDRV_Image* make_driver_picture(const std::string* bytes, int32_t kind, bool jpeg);
void destroy_driver_picture(TDRV_Image* picture);

#endif
