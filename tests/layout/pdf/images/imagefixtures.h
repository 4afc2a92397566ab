// Pictures made for the image tests in every format the drivers read: one
// small picture of four coloured quarters, written by hand (BMP) or by the
// format's own library (PNG, TIFF, JPEG), so that the decoders are checked
// against writers nobody here wrote.
#ifndef OV_TESTS_LAYOUT_PDF_IMAGES_IMAGEFIXTURES_H
#define OV_TESTS_LAYOUT_PDF_IMAGES_IMAGEFIXTURES_H

#include <cstdint>
#include <string>

// 13 by 6 pixels (odd, so rows need padding).
constexpr int kPictureWidth = 13;
constexpr int kPictureHeight = 6;

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The quarter of a pixel: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
int quarter(int x, int y);
// The picture's colour at a pixel: red, green, blue and white quarters;
// with two colours (1-bit pictures) navy on the left and yellow on the right.
Rgb picture_pixel(int x, int y, int colours = 4);

struct BmpOptions {
    int bits = 24;
    bool topDown = false;
    bool rle = false;         // RLE8 for 8 bits, RLE4 for 4 bits
    bool bitfields = false;   // 16 bits as 5-6-5, 32 bits as R-G-B-X
    bool coreHeader = false;  // the 12-byte header with 3-byte palette entries
};
std::string make_bmp(const BmpOptions& options);

// RGBA with a transparent top-left quarter (white on paper).
std::string make_png_rgba();
std::string make_png_gray();
std::string make_tiff_rgb();
// components 1, 3 or 4 (CMYK, stored inverted with an Adobe marker).
std::string make_jpeg(int components);

#endif
