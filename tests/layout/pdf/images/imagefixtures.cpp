/*
 * Produces one small test picture as BMP, PNG, TIFF and JPEG bytes, so that decoded pixels can be
 * compared with picture_pixel. The picture is four coloured quarters, or two coloured halves for
 * 1-bit files, and the number of a pixel's quarter or half is also its palette index. BMP files
 * are put together by hand: the palette, the masks and the rows come first, because the header
 * needs their sizes. The other formats are written by libpng, libtiff and libjpeg, the TIFF by way
 * of a temporary file.
 */
#include "imagefixtures.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <unistd.h>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace {

// The order is that of quarter(): top left, top right, bottom left, bottom right. make_bmp writes
// the palette in the same order, so reordering one side alone would change the colours.
const Rgb kQuarters[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
const Rgb kTwo[2] = {{0, 0, 128}, {255, 255, 0}};

// Low byte first, as BMP stores its numbers; put32 builds on this, so 0x12345678 becomes 78 56 34
// 12.
void put16(std::string& s, uint32_t v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void put32(std::string& s, uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

int index_of(int x, int y, int colours) { return colours == 2 ? (x < kPictureWidth / 2 ? 0 : 1) : quarter(x, y); }

// Writes the rows from the bottom up as pairs of run length and value. A run length has to fit one
// byte, so the picture must be narrower than 256 pixels, and the literal run needs at least three.
std::string rle_rows(int bits)
{
    std::string data;
    for (int fileRow = 0; fileRow < kPictureHeight; ++fileRow) {
        const int y = kPictureHeight - 1 - fileRow;
        if (bits == 8 && fileRow == 0) {
            // One literal run of three pixels (padded), then encoded runs.
            data += char(0), data += char(3);
            for (int x = 0; x < 3; ++x)
                data += char(quarter(x, y));
            // Literal runs are filled up to an even number of bytes, so three values need one
            // more.
            data += char(0);
            int x = 3;
            while (x < kPictureWidth) {
                int run = 1;
                // A run ends where the quarter changes or at the end of the row; it does not carry
                // over into the next row.
                while (x + run < kPictureWidth && quarter(x + run, y) == quarter(x, y))
                    ++run;
                data += char(run), data += char(quarter(x, y));
                x += run;
            }
        } else {
            int x = 0;
            while (x < kPictureWidth) {
                int run = 1;
                while (x + run < kPictureWidth && quarter(x + run, y) == quarter(x, y))
                    ++run;
                const int q = quarter(x, y);
                // In RLE4 one byte holds two indices that the run uses in turn, so the index is
                // written twice: 2 becomes 0x22.
                data += char(run), data += char(bits == 4 ? (q << 4 | q) : q);
                x += run;
            }
        }
        // The pair 0, 0 ends a row, and 0, 1 after the last row ends the bitmap.
        data += char(0), data += char(fileRow + 1 == kPictureHeight ? 1 : 0);
    }
    return data;
}

std::string raw_rows(const BmpOptions& o)
{
    const int colours = o.bits == 1 ? 2 : 4;
    // BMP rows are padded to a multiple of four bytes: five pixels of 24 bits take 15 bytes, and
    // (120 + 31) / 32 * 4 gives 16.
    const size_t rowBytes = (static_cast<size_t>(kPictureWidth) * o.bits + 31) / 32 * 4;
    std::string data;
    for (int fileRow = 0; fileRow < kPictureHeight; ++fileRow) {
        // y counts from the top of the picture, while the file starts with the bottom row unless
        // it is top-down.
        const int y = o.topDown ? fileRow : kPictureHeight - 1 - fileRow;
        std::string row(rowBytes, '\0');
        for (int x = 0; x < kPictureWidth; ++x) {
            const Rgb c = picture_pixel(x, y, colours);
            const int i = index_of(x, y, colours);
            switch (o.bits) {
            // The leftmost pixel sits in the highest bit; with four bits per pixel it sits in the
            // upper half of the byte.
            case 1: row[x / 8] = char(row[x / 8] | (i << (7 - x % 8))); break;
            case 4: row[x / 2] = char(row[x / 2] | (i << (x % 2 == 0 ? 4 : 0))); break;
            case 8: row[x] = char(i); break;
            case 16: {
                // Dropping the low bits loses nothing a decoder cannot restore, as the channels
                // here are 0 or 255: green becomes 0x07E0 in 5-6-5 and 0x03E0 in 5-5-5.
                const uint32_t v = o.bitfields ? (c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3
                                               : (c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3;
                row[x * 2] = char(v & 0xFF), row[x * 2 + 1] = char(v >> 8);
                break;
            }
            case 24: row[x * 3] = char(c.b), row[x * 3 + 1] = char(c.g), row[x * 3 + 2] = char(c.r); break;
            case 32:
                if (o.bitfields)  // R G B X in memory order
                    row[x * 4] = char(c.r), row[x * 4 + 1] = char(c.g), row[x * 4 + 2] = char(c.b);
                else
                    row[x * 4] = char(c.b), row[x * 4 + 1] = char(c.g), row[x * 4 + 2] = char(c.r);
                // The fourth byte is no colour. A value other than 0 and 255 makes it show if a
                // decoder mixes it in.
                row[x * 4 + 3] = char(0x55);
                break;
            }
        }
        data += row;
    }
    return data;
}

}  // namespace

// Adds 1 for the right half and 2 for the lower half, so the bottom right quarter is 3.
int quarter(int x, int y) { return (x < kPictureWidth / 2 ? 0 : 1) + (y < kPictureHeight / 2 ? 0 : 2); }

Rgb picture_pixel(int x, int y, int colours)
{
    return colours == 2 ? kTwo[index_of(x, y, 2)] : kQuarters[quarter(x, y)];
}

// Combine rle only with 4 or 8 bits and bitfields only with 16 or 32. The core header has no field
// for a compression or a negative height, so it goes with plain bottom-up files.
std::string make_bmp(const BmpOptions& o)
{
    std::string palette;
    if (o.bits <= 8) {
        const int colours = o.bits == 1 ? 2 : 4;
        for (int i = 0; i < colours; ++i) {
            const Rgb c = o.bits == 1 ? kTwo[i] : kQuarters[i];
            // Palette entries are stored blue first. They take four bytes, the last one 0, except
            // with the core header, where they take three.
            palette += char(c.b), palette += char(c.g), palette += char(c.r);
            if (!o.coreHeader)
                palette += char(0);
        }
    }
    std::string masks;
    uint32_t compression = 0;
    if (o.rle)
        compression = o.bits == 8 ? 1 : 2;
    if (o.bitfields) {
        compression = 3;
        // The masks have to agree with raw_rows: 5-6-5 for 16 bits, and red in the lowest byte for
        // 32 bits.
        if (o.bits == 16)
            put32(masks, 0xF800), put32(masks, 0x07E0), put32(masks, 0x001F);
        else
            put32(masks, 0x000000FF), put32(masks, 0x0000FF00), put32(masks, 0x00FF0000);
    }
    const std::string pixels = o.rle ? rle_rows(o.bits) : raw_rows(o);
    const uint32_t infoSize = o.coreHeader ? 12 : 40;
    // The 14 bytes are the file header. With 8 bits and four colours the pixels start at 14 + 40 +
    // 16 = 70.
    const uint32_t offset = 14 + infoSize + static_cast<uint32_t>(masks.size() + palette.size());
    std::string file = "BM";
    put32(file, offset + static_cast<uint32_t>(pixels.size()));
    put32(file, 0);
    put32(file, offset);
    put32(file, infoSize);
    if (o.coreHeader) {
        put16(file, kPictureWidth);
        put16(file, kPictureHeight);
        put16(file, 1);
        put16(file, o.bits);
    } else {
        put32(file, kPictureWidth);
        // A negative height marks a top-down file; the cast keeps its bit pattern for put32.
        put32(file, o.topDown ? static_cast<uint32_t>(-kPictureHeight) : kPictureHeight);
        put16(file, 1);
        put16(file, o.bits);
        put32(file, compression);
        put32(file, static_cast<uint32_t>(pixels.size()));
        put32(file, 2835), put32(file, 2835);
        put32(file, o.bits <= 8 ? (o.bits == 1 ? 2 : 4) : 0);  // colours used: a short palette
        put32(file, 0);
    }
    return file + masks + palette + pixels;
}

std::string make_png_rgba()
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            const Rgb c = picture_pixel(x, y);
            // Only the top left quarter is fully transparent, so a decoder has to handle alpha to
            // get it right.
            pixels.insert(pixels.end(), {c.r, c.g, c.b, uint8_t(quarter(x, y) == 0 ? 0 : 255)});
        }
    png_image image;
    // libpng expects the structure cleared before the version and the size are set.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = kPictureWidth;
    image.height = kPictureHeight;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer this call only works out the size; the second call writes the file.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error(image.message);
    out.resize(size);
    return out;
}

std::string make_png_gray()
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            pixels.push_back(uint8_t(quarter(x, y) * 80));
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = kPictureWidth;
    image.height = kPictureHeight;
    image.format = PNG_FORMAT_GRAY;
    // A fixed buffer replaces the size query here. If it were too small, the call would fail and
    // the function throw.
    png_alloc_size_t size = 4096;
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error(image.message);
    out.resize(size);
    return out;
}

std::string make_tiff_rgb()
{
    // The process number keeps test programs that run side by side from overwriting each other's
    // file. Two threads of one process would still share the name.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
        ("ov_fixture_" + std::to_string(::getpid()) + ".tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        throw std::runtime_error("cannot write a TIFF file");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kPictureWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kPictureHeight);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // Two rows per strip spread the picture over several strips, so a reader has to join them.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2);
    for (int y = 0; y < kPictureHeight; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < kPictureWidth; ++x) {
            const Rgb c = picture_pixel(x, y);
            row.insert(row.end(), {c.r, c.g, c.b});
        }
        TIFFWriteScanline(tiff, row.data(), y, 0);
    }
    // Closing writes out the directory, so it must come before the file is read back.
    TIFFClose(tiff);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::filesystem::remove(path);
    return s.str();
}

std::string make_jpeg(int components)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The standard handler of libjpeg ends the process on an error, so there is no failure to
    // check for below.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself, and the caller has to free it.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    // Big enough that each quarter has whole blocks.
    const int scale = 8;
    cinfo.image_width = kPictureWidth * scale;
    cinfo.image_height = kPictureHeight * scale;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    // The defaults depend on in_color_space, so that must be set first, and the quality
    // afterwards.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(cinfo.image_width) * components);
    while (cinfo.next_scanline < cinfo.image_height) {
        // next_scanline moves on with each row written, so eight rows in turn show the same
        // picture row.
        const int y = static_cast<int>(cinfo.next_scanline) / scale;
        for (int x = 0; x < kPictureWidth * scale; ++x) {
            const Rgb c = picture_pixel(x / scale, y);
            uint8_t* p = &row[static_cast<size_t>(x) * components];
            if (components == 1) {
                p[0] = uint8_t(quarter(x / scale, y) * 80);
            } else if (components == 3) {
                p[0] = c.r, p[1] = c.g, p[2] = c.b;
            } else {
                // Adobe CMYK stores every component inverted.
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The bytes are copied only after jpeg_finish_compress, which flushes the data and sets the
    // final size; destroying cinfo does not free the buffer.
    std::string out(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    free(buffer);
    return out;
}
