// The picture decoders of the drivers: every BMP layout, PNG, TIFF and the
// JPEG probe against pictures written by the formats' own libraries, and
// hostile headers refused with a message that says what is wrong.
#include <gtest/gtest.h>

#include "core/exceptions.h"
#include "drivers/images/imagedecoders.h"
#include "imagefixtures.h"

namespace {

// Reads three bytes per pixel, so it suits RGB images only; a gray image has one byte per pixel.
// The coordinates are not checked against the size.
Rgb sample(const TDecodedImage& image, int x, int y)
{
    const auto* p = reinterpret_cast<const uint8_t*>(image.samples.data()) + (y * image.width + x) * 3;
    return {p[0], p[1], p[2]};
}

// The size checks come first because sample() relies on them. A failed ASSERT leaves only this
// function, so the caller goes on with its next picture, and the text in what tells which one
// failed.
void expect_picture(const TDecodedImage& image, int colours, const std::string& what)
{
    ASSERT_EQ(image.width, kPictureWidth) << what;
    ASSERT_EQ(image.height, kPictureHeight) << what;
    ASSERT_EQ(image.colorKind, TDecodedImage::kindRgb) << what;
    ASSERT_EQ(image.samples.size(), size_t(kPictureWidth * kPictureHeight * 3)) << what;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            const Rgb want = picture_pixel(x, y, colours), got = sample(image, x, y);
            ASSERT_TRUE(got == want) << what << " at " << x << "," << y << ": " << int(got.r) << " " << int(got.g)
                                     << " " << int(got.b);
        }
}

// Gives the message of the refusal, or the word "accepted", so that one table can hold both
// outcomes. Exceptions other than format_error pass through and fail the test.
std::string refusal(std::string_view bytes, int32_t kind)
{
    TDecodedImage image;
    try {
        decode_image(bytes, kind, image);
    } catch (const format_error& error) {
        return error.what();
    }
    return "accepted";
}

TEST(ImageDecoders, EveryBmpLayoutGivesThePictureTopRowFirst)
{
    struct Case {
        const char* what;
        BmpOptions options;
    } cases[] = {
        {"1 bit by its palette", {.bits = 1}},
        {"4 bits", {.bits = 4}},
        {"8 bits", {.bits = 8}},
        {"8 bits, core header with 3-byte palette", {.bits = 8, .coreHeader = true}},
        {"16 bits 5-5-5", {.bits = 16}},
        {"16 bits 5-6-5 bit fields", {.bits = 16, .bitfields = true}},
        {"24 bits", {.bits = 24}},
        {"24 bits top-down", {.bits = 24, .topDown = true}},
        {"32 bits", {.bits = 32}},
        {"32 bits bit fields", {.bits = 32, .bitfields = true}},
        {"RLE8", {.bits = 8, .rle = true}},
        {"RLE4", {.bits = 4, .rle = true}},
    };
    for (const Case& c : cases) {
        TDecodedImage image;
        decode_image(make_bmp(c.options), 2, image);
        // A 1-bit file has two palette entries and shows the picture in two halves; the other
        // layouts show the four quarters.
        expect_picture(image, c.options.bits == 1 ? 2 : 4, c.what);
    }
}

TEST(ImageDecoders, PngAndTiffDecodeWithTheirLibraries)
{
    // One image object serves all the decodes below, so each decode has to replace the size, the
    // kind and the samples of the one before.
    TDecodedImage image;
    decode_image(make_tiff_rgb(), 5, image);
    expect_picture(image, 4, "TIFF");

    decode_image(make_png_rgba(), 4, image);
    // The transparent quarter lies on white paper.
    EXPECT_TRUE(sample(image, 0, 0) == (Rgb{255, 255, 255}));
    // The other corners are opaque and keep their colours, so only transparent pixels turn white.
    EXPECT_TRUE(sample(image, kPictureWidth - 1, 0) == (Rgb{0, 255, 0}));
    EXPECT_TRUE(sample(image, 0, kPictureHeight - 1) == (Rgb{0, 0, 255}));

    decode_image(make_png_gray(), 4, image);
    EXPECT_EQ(image.colorKind, TDecodedImage::kindGray);
    ASSERT_EQ(image.samples.size(), size_t(kPictureWidth * kPictureHeight));
    // The last pixel lies in quarter 3, which the fixture paints as 3 * 80 = 240. The cast is
    // needed because a signed char would hold that value as a negative number.
    EXPECT_EQ(uint8_t(image.samples[kPictureWidth * kPictureHeight - 1]), 240);

    // The signature decides when the name's extension says otherwise.
    decode_image(make_png_gray(), 3, image);
    EXPECT_EQ(image.colorKind, TDecodedImage::kindGray);
}

TEST(ImageDecoders, JpegProbeReadsTheFrameAndTheAdobeMarker)
{
    struct Case {
        int components;
        int kind;
        bool adobe;
    } cases[] = {
        {1, TDecodedImage::kindGray, false}, {3, TDecodedImage::kindRgb, false}, {4, TDecodedImage::kindCmyk, true}};
    for (const Case& c : cases) {
        TDecodedImage image;
        decode_image(make_jpeg(c.components), 3, image);
        EXPECT_TRUE(image.jpeg);
        // The JPEG fixture draws each picture pixel as a block of 8 by 8.
        EXPECT_EQ(image.width, kPictureWidth * 8);
        EXPECT_EQ(image.height, kPictureHeight * 8);
        EXPECT_EQ(image.bitsPerComponent, 8);
        EXPECT_EQ(image.colorKind, c.kind) << c.components;
        // libjpeg adds the Adobe marker to CMYK files by default, but not to gray or YCbCr ones.
        EXPECT_EQ(image.adobe, c.adobe) << c.components;
        // A JPEG is only probed: the header fields are filled in and no pixels are unpacked.
        EXPECT_TRUE(image.samples.empty());
    }
}

// Works on its own copy and overwrites bytes without changing the length. The position plus the
// number of values must stay within the string.
std::string patched(std::string bytes, size_t at, std::initializer_list<uint8_t> values)
{
    for (uint8_t v : values)
        bytes[at++] = char(v);
    return bytes;
}

// The JPEG without its segments of one marker (those before the scan).
std::string without_segments(const std::string& jpeg, uint8_t marker)
{
    // The first two bytes are the start-of-image marker, which has no length field and is kept as
    // it is.
    std::string out = jpeg.substr(0, 2);
    size_t at = 2;
    // Stops at the start of scan (DA), since the compressed data after it is not divided into
    // segments with lengths.
    while (at + 4 <= jpeg.size() && uint8_t(jpeg[at + 1]) != 0xDA) {
        // The length is big-endian and counts its own two bytes but not the marker, so a whole
        // segment takes length + 2 bytes.
        const size_t length = size_t(uint8_t(jpeg[at + 2])) << 8 | uint8_t(jpeg[at + 3]);
        if (uint8_t(jpeg[at + 1]) != marker)
            out += jpeg.substr(at, length + 2);
        at += length + 2;
    }
    // From the scan on, everything is copied unchanged.
    return out + jpeg.substr(at);
}

TEST(ImageDecoders, HostileHeadersAreRefusedWithTheReason)
{
    // Offsets patched in the BMP files: 10 pixel offset, 14 header size, 18 width, 22 height, 28
    // bit count, 30 compression, 46 colours used. The values are little-endian, so FF FF FF 7F is
    // 2147483647.
    const std::string bmp = make_bmp({.bits = 24});
    const std::string bmp8 = make_bmp({.bits = 8});
    const std::string jpeg = make_jpeg(3);
    const std::string png = make_png_rgba();
    const std::string tiff = make_tiff_rgb();
    // The start of frame of the JPEG: its length field follows FF C0.
    const size_t sof = jpeg.find("\xFF\xC0") + 2;
    // The reason is a part of the expected message. Two cases expect "accepted": a palette index
    // past the palette and a JPEG without Huffman tables. The scan case keeps 14 bytes from FF DA
    // on, which is the marker and the whole scan header for three components, so no compressed
    // data is left.
    struct Case {
        const char* what;
        std::string bytes;
        int32_t kind;
        const char* reason;
    } cases[] = {
        {"BMP cut in the header", bmp.substr(0, 20), 2, "BMP: the header is cut short"},
        {"BMP pixels cut short", bmp.substr(0, bmp.size() - 10), 2, "BMP: the pixel data is cut short"},
        {"BMP pixel offset past the end", patched(bmp, 10, {0xFF, 0xFF, 0xFF, 0x7F}), 2, "outside the file"},
        {"BMP header size past the end", patched(bmp, 14, {0xFF, 0xFF, 0xFF, 0x7F}), 2, "header is cut short"},
        {"BMP header size 8", patched(bmp, 14, {8, 0, 0, 0}), 2, "unknown header size 8"},
        {"BMP of 2 billion by 2 billion pixels", patched(bmp, 18, {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F}), 2,
         "too large"},
        {"BMP of width 0", patched(bmp, 18, {0, 0, 0, 0}), 2, "no pixels"},
        {"BMP of height -2^31", patched(bmp, 22, {0, 0, 0, 0x80}), 2, "too large"},
        {"BMP of 7 bits", patched(bmp, 28, {7}), 2, "unsupported bit count 7"},
        {"BMP with embedded PNG", patched(bmp, 30, {5}), 2, "unsupported compression 5"},
        {"BMP RLE8 on 24 bits", patched(bmp, 30, {1}), 2, "does not match"},
        {"BMP RLE top-down", patched(make_bmp({.bits = 8, .rle = true}), 22, {0xFA, 0xFF, 0xFF, 0xFF}), 2, "top-down"},
        {"BMP palette index past the palette", patched(bmp8, 46, {1}), 2, "accepted"},
        {"JPEG without a frame", jpeg.substr(0, sof - 2), 3, "JPEG: no frame header"},
        {"JPEG segment longer than the file", patched(jpeg, 4, {0xFF, 0xFF}), 3, "cut short"},
        {"JPEG of 12 bits", patched(jpeg, sof + 2, {12}), 3, "12 bits per component"},
        {"JPEG of height 0", patched(jpeg, sof + 3, {0, 0}), 3, "no size"},
        {"JPEG of 2 components", patched(jpeg, sof + 7, {2}), 3, "2 colour components"},
        {"JPEG promising 65,500 by 65,500 pixels", patched(jpeg, sof + 3, {0xFF, 0xDC, 0xFF, 0xDC}), 3, "too large"},
        {"JPEG without its scan", jpeg.substr(0, jpeg.find("\xFF\xDA")) + "\xFF\xD9", 3, "holds no picture data"},
        {"JPEG with a scan and no data", jpeg.substr(0, jpeg.find("\xFF\xDA") + 14) + "\xFF\xD9", 3,
         "holds no picture data"},
        {"JPEG without quantisation tables", without_segments(jpeg, 0xDB), 3, "before the frame or the tables"},
        {"JPEG without Huffman tables (readers take the standard ones)", without_segments(jpeg, 0xC4), 3, "accepted"},
        {"PNG cut short", png.substr(0, png.size() / 2), 4, "PNG: "},
        {"PNG with a broken header", patched(png, 16, {0xFF, 0xFF, 0xFF, 0xFF}), 4, "PNG: "},
        {"TIFF cut short", tiff.substr(0, 16), 5, "TIFF: "},
        {"TIFF with a broken directory offset", patched(tiff, 4, {0xFF, 0xFF, 0xFF, 0x7F}), 5, "TIFF: "},
        {"nothing known", "GIF89a", 1, "neither JPEG, BMP, PNG nor TIFF"},
    };
    for (const Case& c : cases) {
        const std::string reason = refusal(c.bytes, c.kind);
        // Searching for a part lets the table name just the telling words; for PNG and TIFF only
        // the prefix is compared, as the rest is not fixed here.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
}

}  // namespace
