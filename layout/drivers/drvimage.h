// The picture the output drivers draw: what the PDF and PostScript image
// streams read of an image, and what the layout asks of one for its size.
// The image store makes and caches them (formatting/imagemanager.h).
#ifndef OVL_DRIVERS_DRVIMAGE_H
#define OVL_DRIVERS_DRVIMAGE_H

#include <string>

class TDRV_Image {
public:
    virtual ~TDRV_Image() = default;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // 0 CMYK, 1 RGB, any other value gray.
    virtual int GetColorKind() const = 0;
    // CMYK data with inverted components (Adobe JPEG).
    virtual bool IsInverted() const = 0;
    virtual int GetBitsPerComponent() const = 0;
    // The encoded image data; false when the image has none.
    virtual bool GetData(std::string& data) = 0;
    // The data is a JPEG file (written with the DCT filter), not samples.
    virtual bool IsJpeg() const { return false; }
};

#endif
