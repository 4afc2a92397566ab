// Decoders of the raster pictures the drivers place: the JPEG header probe
// (JPEG data is passed on as it is), BMP, PNG (libpng) and TIFF (libtiff).
// Every decoder reads untrusted bytes: sizes are checked in 64-bit
// arithmetic against the bytes there are and against a cap on the decoded
// size, and anything malformed or unsupported raises format_error with a
// message that says what is wrong.
#ifndef OVL_DRIVERS_IMAGES_IMAGEDECODERS_H
#define OVL_DRIVERS_IMAGES_IMAGEDECODERS_H

#include <cstdint>
#include <string>
#include <string_view>

// A picture as the drivers write it: samples top row first, rows without
// padding, 8 bits per component unless a JPEG says otherwise.
struct TDecodedImage {
    enum ColorKind { kindCmyk = 0, kindRgb = 1, kindGray = 2 };

    int width = 0;
    int height = 0;
    int bitsPerComponent = 8;
    int colorKind = kindRgb;
    // JPEG only: the data is the JPEG file itself (samples stay empty).
    bool jpeg = false;
    // JPEG only: an Adobe APP14 segment (CMYK components are stored inverted).
    bool adobe = false;
    std::string samples;

    int Components() const { return colorKind == kindCmyk ? 4 : colorKind == kindRgb ? 3 : 1; }
};

// Pictures whose samples would take more than this many bytes are refused
// (a JPEG by the size its header promises): 64 MB holds a full A3 page at
// 300 dpi in colour, and a small file cannot make the drivers take
// gigabytes.
constexpr int64_t kMaxDecodedImageBytes = 64 * 1024 * 1024;

// The kind of picture the bytes hold by their signature (2 BMP, 3 JPEG,
// 4 PNG, 5 TIFF, the codes of the image store), or 0 when none is known.
int32_t sniff_image_kind(std::string_view bytes);

// Size, components and bits of a JPEG from its frame header; the samples
// stay empty. Refuses what PDF and PostScript cannot show (no frame, a size
// of 0 or above the cap, other than 8 bits, 2 components) and a file that
// holds no picture to show: no quantisation or Huffman tables before its
// first scan, or no coded data after the scan header.
void probe_jpeg(std::string_view bytes, TDecodedImage& image);
// BMP of 1, 4, 8, 16, 24 and 32 bits, bottom-up or top-down, with palettes,
// bit fields and RLE4/RLE8 compression, as 8-bit RGB.
void decode_bmp(std::string_view bytes, TDecodedImage& image);
// PNG of any colour type and depth: 8-bit gray or RGB, transparent parts
// laid on white.
void decode_png(std::string_view bytes, TDecodedImage& image);
// The first picture of a TIFF file as 8-bit RGB, transparent parts on white.
void decode_tiff(std::string_view bytes, TDecodedImage& image);

// Decodes by kind (the signature wins over the given kind when they differ).
void decode_image(std::string_view bytes, int32_t kind, TDecodedImage& image);

#endif
