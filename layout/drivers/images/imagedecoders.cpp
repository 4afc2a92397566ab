/*
 * Turns the bytes of a picture file into a TDecodedImage; decode_image chooses the format and
 * hands over to one routine for it. BMP, PNG and TIFF become packed 8-bit samples without alpha,
 * top row first. A JPEG stays encoded: probe_jpeg takes size and colour kind from its headers, and
 * check_jpeg_data walks the segments to see that picture data follows. Rejected input leaves as a
 * format_error thrown by refuse. Each routine passes its size through check_decoded_size before it
 * allocates pixels, so a few header bytes cannot demand a huge buffer.
 */
#include "drivers/images/imagedecoders.h"

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/exceptions.h"

namespace {

// Being noreturn, it can end a branch or a switch default without a return value after it.
[[noreturn]] void refuse(const std::string& message, const std::string& detail = std::string())
{
    throw format_error(message + detail);
}

// Little-endian reads that never go past the bytes; a read past them raises
// format_error with the name of what was read.
class TByteCursor {
public:
    // Only a view is kept, so the bytes must outlive the cursor.
    explicit TByteCursor(std::string_view bytes) : m_bytes(bytes) {}
    uint64_t Size() const { return m_bytes.size(); }
    uint64_t Position() const { return m_position; }
    uint64_t Left() const { return m_position <= Size() ? Size() - m_position : 0; }
    void Seek(uint64_t position, const char* what)
    {
        // The end itself is a valid position; it is the next read there that raises the error.
        if (position > Size())
            refuse(what);
        m_position = position;
    }
    void Skip(uint64_t count, const char* what) { Seek(m_position + count, what); }
    uint8_t U8(const char* what)
    {
        if (Left() < 1)
            refuse(what);
        return static_cast<uint8_t>(m_bytes[m_position++]);
    }
    uint16_t U16(const char* what)
    {
        // The low byte is read in a statement of its own because C++ does not fix the order in
        // which the two sides of | are evaluated; two reads in one expression could swap the
        // bytes. U32 does the same with its halves.
        const uint16_t low = U8(what);
        return static_cast<uint16_t>(low | (U8(what) << 8));
    }
    uint32_t U32(const char* what)
    {
        const uint32_t low = U16(what);
        return low | (static_cast<uint32_t>(U16(what)) << 16);
    }
    // There is no range check here. Callers compare the length they need with Left() before they
    // read through the pointer.
    const uint8_t* At(uint64_t position) const { return reinterpret_cast<const uint8_t*>(m_bytes.data()) + position; }

private:
    std::string_view m_bytes;
    uint64_t m_position = 0;
};

void check_decoded_size(int64_t width, int64_t height, int components, const char* format)
{
    if (width <= 0 || height <= 0)
        refuse(format, ": the picture has no pixels");
    // The order of the tests matters: once both sides are at most INT32_MAX, their product stays
    // below 2^62 and fits int64_t. The limit is divided by the components instead of multiplying
    // the product further.
    if (width > INT32_MAX || height > INT32_MAX || width * height > kMaxDecodedImageBytes / components)
        refuse(format,
               ": the picture is too large (" + std::to_string(width) + " x " + std::to_string(height) + " pixels)");
}

// ---------------------------------------------------------------------------
// BMP

struct TBmpChannel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    explicit TBmpChannel(uint32_t m = 0) : mask(m)
    {
        // A zero mask has no lowest set bit, so the loop below would never find its end. With max
        // left at 0, Value gives 0 for such a channel.
        if (mask == 0)
            return;
        // Moves the lowest mask bit down to bit 0: 0x03E0 gives shift 5 and max 31.
        while (((mask >> shift) & 1u) == 0)
            ++shift;
        max = mask >> shift;
    }
    uint8_t Value(uint32_t pixel) const
    {
        if (max == 0)
            return 0;
        // Scales 0..max to 0..255, with max / 2 added to round to nearest: 16 of 31 gives (4080 +
        // 15) / 31 = 132. The product needs 64 bits because a mask may cover the full 32.
        return static_cast<uint8_t>((static_cast<uint64_t>((pixel & mask) >> shift) * 255 + max / 2) / max);
    }
};

// Once read_bmp_header returns it, width and height are positive, the sign of the height lives on
// in topDown, and bits is one of 1, 4, 8, 16, 24 and 32. The palette serves up to 8 bits, the
// channels 16 and 32.
struct TBmpHeader {
    int64_t width = 0;
    int64_t height = 0;
    bool topDown = false;
    int bits = 0;
    uint32_t compression = 0;
    uint32_t pixelOffset = 0;
    // Entries the file does not store stay black, and 256 of them keep every byte index inside the
    // array.
    uint8_t palette[256][3] = {};  // red, green, blue
    TBmpChannel channels[3];
};

enum : uint32_t { biRGB = 0, biRLE8 = 1, biRLE4 = 2, biBitfields = 3, biAlphaBitfields = 6 };

TBmpHeader read_bmp_header(TByteCursor& in)
{
    const char* cut = "BMP: the header is cut short";
    TBmpHeader h;
    if (in.U8(cut) != 'B' || in.U8(cut) != 'M')
        refuse("BMP: the file does not start with \"BM\"");
    in.Skip(8, cut);  // file size, two reserved values
    h.pixelOffset = in.U32(cut);
    // Offset 14. The offsets of later header fields count from here, from the size field itself.
    const uint64_t infoStart = in.Position();
    const uint32_t infoSize = in.U32(cut);
    if (infoSize < 12)
        refuse("BMP: unknown header size " + std::to_string(infoSize));
    // The size includes its own four bytes, which are already read. The test for 12 above keeps
    // the subtraction from wrapping.
    if (infoSize - 4 > in.Left())
        refuse(cut);
    int64_t height = 0;
    uint32_t colorsUsed = 0;
    // The 12-byte header has unsigned 16-bit sizes, so its height is never negative and such a
    // picture is always bottom-up.
    bool core = infoSize == 12;
    if (core) {
        h.width = in.U16(cut);
        height = in.U16(cut);
        in.Skip(2, cut);
        h.bits = in.U16(cut);
    } else {
        // Size, width, height, planes and bit count take 4 + 4 + 4 + 2 + 2 = 16 bytes. Later
        // fields are optional and read only if the header is long enough to hold them.
        if (infoSize < 16)
            refuse("BMP: unknown header size " + std::to_string(infoSize));
        h.width = static_cast<int32_t>(in.U32(cut));
        height = static_cast<int32_t>(in.U32(cut));
        in.Skip(2, cut);
        h.bits = in.U16(cut);
        if (infoSize >= 20)
            h.compression = in.U32(cut);
        if (infoSize >= 36) {
            in.Seek(infoStart + 32, cut);
            colorsUsed = in.U32(cut);
        }
    }
    // A negative height marks rows stored top first. The value is held in 64 bits, so even -2^31
    // can be negated.
    if (height < 0) {
        h.topDown = true;
        height = -height;
    }
    h.height = height;

    switch (h.bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: refuse("BMP: unsupported bit count " + std::to_string(h.bits));
    }
    const bool rle = h.compression == biRLE8 || h.compression == biRLE4;
    // expand_rle tells nibbles from bytes by the compression alone, so the two must agree before
    // it runs.
    if ((h.compression == biRLE8 && h.bits != 8) || (h.compression == biRLE4 && h.bits != 4))
        refuse("BMP: the RLE compression does not match the bit count " + std::to_string(h.bits));
    const bool bitfields = h.compression == biBitfields || h.compression == biAlphaBitfields;
    if (bitfields && h.bits != 16 && h.bits != 32)
        refuse("BMP: bit fields with a bit count of " + std::to_string(h.bits));
    if (h.compression != biRGB && !rle && !bitfields)
        refuse("BMP: unsupported compression " + std::to_string(h.compression));
    if (rle && h.topDown)
        refuse("BMP: an RLE picture cannot be stored top-down");
    // Three components, because every BMP is expanded to RGB whatever its bit count.
    check_decoded_size(h.width, h.height, 3, "BMP");

    // Masks of bit fields: inside a header of 52 bytes or more, else after it.
    uint64_t afterHeader = infoStart + infoSize;
    // The layouts used without bit fields: five bits a channel for 16-bit pixels, eight for 32-bit
    // ones. Bit fields replace them below.
    if (h.bits == 16)
        h.channels[0] = TBmpChannel(0x7C00), h.channels[1] = TBmpChannel(0x03E0), h.channels[2] = TBmpChannel(0x001F);
    else if (h.bits == 32)
        h.channels[0] = TBmpChannel(0xFF0000), h.channels[1] = TBmpChannel(0xFF00), h.channels[2] = TBmpChannel(0xFF);
    if (bitfields) {
        // Here the masks are part of the header, at offset 40. With a shorter header, such as one
        // of 40 bytes, they start right after it.
        if (infoSize >= 52) {
            in.Seek(infoStart + 40, cut);
        } else {
            in.Seek(afterHeader, cut);
            afterHeader += h.compression == biAlphaBitfields ? 16 : 12;
        }
        for (TBmpChannel& channel : h.channels)
            channel = TBmpChannel(in.U32("BMP: the bit fields are cut short"));
    }

    // The palette follows the headers; core headers have 3-byte entries.
    if (h.bits <= 8) {
        const uint32_t entries = 1u << h.bits;
        // A count of 0 means a full palette, and a count above the full size is cut to it: 4 bits
        // never load more than 16 entries.
        const uint32_t count = colorsUsed != 0 && colorsUsed < entries ? colorsUsed : entries;
        const int entrySize = core ? 3 : 4;
        in.Seek(afterHeader, "BMP: the palette is missing");
        // A palette that runs into the end of the file is not refused; loading stops and the
        // remaining entries stay black.
        for (uint32_t i = 0; i < count && in.Left() >= static_cast<uint64_t>(entrySize); ++i) {
            // The file stores blue first. Each declarator is evaluated before the next, so the
            // three reads happen in that order.
            const uint8_t blue = in.U8(cut), green = in.U8(cut), red = in.U8(cut);
            if (!core)
                in.Skip(1, cut);
            h.palette[i][0] = red;
            h.palette[i][1] = green;
            h.palette[i][2] = blue;
        }
    }
    if (h.pixelOffset >= in.Size())
        refuse("BMP: the pixel data lies outside the file");
    return h;
}

// Rows of palette indices (bottom row first) from RLE data; pixels the data
// leaves out stay index 0.
std::vector<uint8_t> expand_rle(TByteCursor& in, const TBmpHeader& h)
{
    const uint64_t width = static_cast<uint64_t>(h.width), height = static_cast<uint64_t>(h.height);
    // One byte per pixel even for RLE4; check_decoded_size has already bounded the product.
    std::vector<uint8_t> indices(width * height, 0);
    const bool four = h.compression == biRLE4;
    uint64_t x = 0, y = 0;
    // Pixels outside the picture are dropped, but x still moves on. A run that is too long is
    // therefore cut at the right edge and does not wrap into the next row.
    auto put = [&](uint8_t index) {
        if (x < width && y < height)
            indices[y * width + x] = index;
        ++x;
    };
    const char* cut = "BMP: the RLE data is cut short";
    // Data may end without an end-of-bitmap code; whatever is decoded by then counts.
    while (in.Left() >= 2 && y < height) {
        const uint8_t count = in.U8(cut);
        const uint8_t value = in.U8(cut);
        if (count > 0) {
            // For RLE4 the two nibbles alternate, high one first: count 5 with value 0x12 gives 1
            // 2 1 2 1.
            for (int i = 0; i < count; ++i)
                put(four ? static_cast<uint8_t>(i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // delta
            // Moves right and on to later file rows without painting; the skipped pixels keep
            // index 0.
            x += in.U8(cut);
            y += in.U8(cut);
        } else {  // a run of literal pixels, padded to 16 bits
            // The value is at least 3 here, as 0 to 2 are the codes above. Five RLE4 pixels take 3
            // bytes, and a padding byte makes 4.
            const int bytes = four ? (value + 1) / 2 : value;
            if (in.Left() < static_cast<uint64_t>(bytes))
                refuse(cut);
            for (int i = 0; i < value; ++i) {
                // At() does not move the cursor, so the position stays the start of the run until
                // the Skip below.
                const uint8_t byte = *in.At(in.Position() + (four ? i / 2 : i));
                put(four ? static_cast<uint8_t>(i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
            }
            // The limit to Left() lets the padding byte be absent at the very end of the file.
            in.Skip(std::min<uint64_t>(static_cast<uint64_t>(bytes + (bytes & 1)), in.Left()), cut);
        }
    }
    return indices;
}

// A JPEG is passed on undecoded: what its header promises must be backed by
// data, or the reader of the file (a printer, Ghostscript) stops at it. The
// segments must be whole, the frame and its quantisation tables must come
// before the first scan, and a scan must hold coded data. (Huffman tables
// may be left out: readers take the standard ones, as motion JPEG frames
// expect.)
void check_jpeg_data(const uint8_t* p, uint64_t n)
{
    // Starts behind the start-of-image marker, which probe_jpeg has already checked.
    uint64_t pos = 2;
    bool frame = false, quantisation = false, coded = false;
    for (;;) {
        while (pos < n && p[pos] != 0xFF)
            ++pos;
        // A marker may be preceded by any number of 0xFF fill bytes; the code is the first other
        // byte.
        while (pos < n && p[pos] == 0xFF)
            ++pos;
        if (pos >= n)
            break;
        const uint8_t code = p[pos++];
        if (code == 0xD9)
            break;
        // These codes stand alone with no length field; reading one would take the following bytes
        // for a segment.
        if (code == 0x00 || code == 0x01 || (code >= 0xD0 && code <= 0xD8))
            continue;
        if (n - pos < 2)
            refuse("JPEG: a segment is cut short");
        // The length is big-endian and counts its own two bytes, so a value below 2 cannot be
        // right and would stall or misplace the walk.
        const uint64_t length = static_cast<uint64_t>(p[pos]) << 8 | p[pos + 1];
        if (length < 2 || n - pos < length)
            refuse("JPEG: a segment is cut short");
        if (code == 0xDB)
            quantisation = true;
        else if (code >= 0xC0 && code <= 0xC2)
            frame = true;
        pos += length;
        if (code != 0xDA)
            continue;
        // Reached at the start of each scan (0xDA), with pos already behind its header.
        if (!frame || !quantisation)
            refuse("JPEG: a scan comes before the frame or the tables it needs");
        // Coded data runs to the next marker that is neither a stuffed zero
        // nor a restart marker.
        const uint64_t start = pos;
        // Inside a scan, FF 00 is a data byte and FF D0 to FF D7 are restart markers, so neither
        // ends it.
        while (pos + 1 < n && !(p[pos] == 0xFF && p[pos + 1] != 0x00 && (p[pos + 1] < 0xD0 || p[pos + 1] > 0xD7)))
            ++pos;
        // The loop stops with one byte unread when no marker follows; that byte belongs to the
        // scan. A missing end-of-image marker is thus accepted.
        if (pos + 1 >= n)
            pos = n;
        // One scan with data is enough; a scan followed directly by a marker adds nothing.
        coded = coded || pos > start;
    }
    if (!coded)
        refuse("JPEG: the file holds no picture data");
}

}  // namespace

int32_t sniff_image_kind(std::string_view b)
{
    // The length is passed separately because the TIFF signatures contain zero bytes, where a
    // string comparison would stop.
    auto starts = [&](const char* magic, size_t n) { return b.size() >= n && std::memcmp(b.data(), magic, n) == 0; };
    if (starts("\xFF\xD8", 2))
        return 3;
    if (starts("\x89PNG\r\n\x1A\n", 8))
        return 4;
    if (starts("II*\0", 4) || starts("MM\0*", 4))
        return 5;
    if (starts("BM", 2))
        return 2;
    return 0;
}

void decode_bmp(std::string_view bytes, TDecodedImage& image)
{
    TByteCursor in(bytes);
    // The header is read before the image is reset, so a refused header leaves the caller's image
    // as it was.
    const TBmpHeader h = read_bmp_header(in);
    const uint64_t width = static_cast<uint64_t>(h.width), height = static_cast<uint64_t>(h.height);
    image = TDecodedImage();
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.colorKind = TDecodedImage::kindRgb;
    image.samples.assign(width * height * 3, '\0');
    auto out = [&](uint64_t fileRow) -> uint8_t* {
        // Maps a row in file order to its place in the top-down result: in a bottom-up picture of
        // height 3, file row 0 becomes row 2.
        const uint64_t row = h.topDown ? fileRow : height - 1 - fileRow;
        return reinterpret_cast<uint8_t*>(image.samples.data()) + row * width * 3;
    };

    in.Seek(h.pixelOffset, "BMP: the pixel data lies outside the file");
    if (h.compression == biRLE8 || h.compression == biRLE4) {
        const std::vector<uint8_t> indices = expand_rle(in, h);
        for (uint64_t y = 0; y < height; ++y) {
            uint8_t* dst = out(y);
            for (uint64_t x = 0; x < width; ++x, dst += 3)
                std::memcpy(dst, h.palette[indices[y * width + x]], 3);
        }
        return;
    }

    // Rows are padded to 4 bytes. Five pixels of 24 bits need 15 bytes and occupy (120 + 31) / 32
    // * 4 = 16; only the last row may stop at 15.
    const uint64_t rowBytes = (width * static_cast<uint64_t>(h.bits) + 31) / 32 * 4;
    // The last row need not carry its padding.
    const uint64_t lastRowBytes = (width * static_cast<uint64_t>(h.bits) + 7) / 8;
    // This one test covers each row read below, which goes through the unchecked At().
    if (in.Left() < rowBytes * (height - 1) + lastRowBytes)
        refuse("BMP: the pixel data is cut short");
    for (uint64_t y = 0; y < height; ++y) {
        const uint8_t* src = in.At(h.pixelOffset + y * rowBytes);
        uint8_t* dst = out(y);
        for (uint64_t x = 0; x < width; ++x, dst += 3) {
            switch (h.bits) {
            // The leftmost pixel sits in the highest bit; in the 4-bit case it is likewise the
            // high nibble.
            case 1: std::memcpy(dst, h.palette[(src[x / 8] >> (7 - x % 8)) & 1], 3); break;
            case 4: std::memcpy(dst, h.palette[(src[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F], 3); break;
            case 8: std::memcpy(dst, h.palette[src[x]], 3); break;
            case 24:
                // The file stores blue, green, red; the samples are red, green, blue.
                dst[0] = src[x * 3 + 2];
                dst[1] = src[x * 3 + 1];
                dst[2] = src[x * 3];
                break;
            case 16:
            case 32: {
                const uint8_t* p = src + x * (h.bits / 8);
                // The bytes are little-endian. The top byte is made unsigned before its shift,
                // since shifting it as an int could reach the sign bit.
                const uint32_t pixel = h.bits == 16
                    ? static_cast<uint32_t>(p[0] | p[1] << 8)
                    : static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24;
                for (int c = 0; c < 3; ++c)
                    dst[c] = h.channels[c].Value(pixel);
                break;
            }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// JPEG

void probe_jpeg(std::string_view bytes, TDecodedImage& image)
{
    image = TDecodedImage();
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint64_t n = bytes.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        refuse("JPEG: the file does not start with a start-of-image marker");
    uint64_t pos = 2;
    int events = 0;
    bool frame = false;
    int components = 0, frameCode = 0;
    // An event is the first frame header or a 0xEE segment, and the walk stops after two. It may
    // end before the scans, which are left to check_jpeg_data. The subtraction cannot wrap because
    // pos never passes n.
    while (events < 2 && n - pos >= 2) {
        // The next marker: 0xFF followed by a byte other than 0x00 and 0xFF.
        while (pos + 1 < n && !(p[pos] == 0xFF && p[pos + 1] != 0x00))
            ++pos;
        while (pos + 1 < n && p[pos + 1] == 0xFF)
            ++pos;
        if (pos + 1 >= n)
            break;
        const uint8_t code = p[pos + 1];
        pos += 2;
        if (code == 0xD9)
            break;
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD8))
            continue;
        if (n - pos < 2)
            refuse("JPEG: a segment is cut short");
        const uint64_t length = static_cast<uint64_t>(p[pos]) << 8 | p[pos + 1];
        if (length < 2 || n - pos < length)
            refuse("JPEG: a segment is cut short");
        const uint8_t* s = p + pos;
        // Frame headers lie in 0xC0 to 0xCF, but C4 (Huffman tables), C8 (reserved) and CC
        // (arithmetic coding conditions) share that range and are no frames.
        const bool sof = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (sof && !frame) {
            // The fields read below reach up to s[7], counted from the length field.
            if (length < 8)
                refuse("JPEG: the frame header is cut short");
            frameCode = code;
            image.bitsPerComponent = s[2];
            // Sizes are big-endian: the bytes 01 E0 give 480.
            image.height = s[3] << 8 | s[4];
            image.width = s[5] << 8 | s[6];
            components = s[7];
            frame = true;
            ++events;
        } else if (code == 0xEE) {
            // Two length bytes and the five letters.
            if (length >= 7) {
                static const char kAdobe[] = "ADOBE";
                bool adobe = true;
                // Clearing bit 0x20 makes letters upper case, so "Adobe" matches: 'd' is 0x64 and
                // becomes 0x44, 'D'.
                for (int i = 0; i < 5; ++i)
                    adobe = adobe && (s[2 + i] & 0xDF) == kAdobe[i];
                image.adobe = image.adobe || adobe;
            }
            ++events;
        }
        pos += length;
    }
    if (!frame)
        refuse("JPEG: no frame header");
    // Codes C0 to C2 remain: baseline, extended sequential and progressive, the same three that
    // check_jpeg_data takes as a frame.
    if (frameCode > 0xC2)
        refuse("JPEG: lossless, hierarchical or arithmetic-coded pictures are not supported");
    if (image.width == 0 || image.height == 0)
        refuse("JPEG: the frame header gives no size");
    if (image.bitsPerComponent != 8)
        refuse("JPEG: " + std::to_string(image.bitsPerComponent) + " bits per component are not supported");
    if (components == 1)
        image.colorKind = TDecodedImage::kindGray;
    else if (components == 3)
        image.colorKind = TDecodedImage::kindRgb;
    else if (components == 4)
        image.colorKind = TDecodedImage::kindCmyk;
    else
        refuse("JPEG: " + std::to_string(components) + " colour components are not supported");
    // The readers of the PDF and PostScript files decode it to this size.
    check_decoded_size(image.width, image.height, components, "JPEG");
    check_jpeg_data(p, n);
    // Set last, so the flag is true only for a file that has passed the checks above.
    image.jpeg = true;
}

// ---------------------------------------------------------------------------
// PNG

void decode_png(std::string_view bytes, TDecodedImage& image)
{
    image = TDecodedImage();
    png_image png;
    // libpng's simplified API expects a zeroed structure with only the version set.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        refuse("PNG: ", png.message);
    const bool color = (png.format & PNG_FORMAT_FLAG_COLOR) != 0;
    // Asking for a format without alpha or a colour map makes libpng expand palettes and blend
    // transparency into the background given below.
    png.format = color ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    try {
        check_decoded_size(png.width, png.height, color ? 3 : 1, "PNG");
    } catch (...) {
        // After a successful begin, the structure owns libpng's read state, which nothing frees
        // automatically; it has to go before the exception leaves.
        png_image_free(&png);
        throw;
    }
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.colorKind = color ? TDecodedImage::kindRgb : TDecodedImage::kindGray;
    // The macro works from the format just chosen: 10 x 4 pixels in RGB give 120 bytes.
    image.samples.assign(PNG_IMAGE_SIZE(png), '\0');
    // Transparent parts lie on white paper.
    png_color white = {255, 255, 255};
    // A row stride of 0 means rows packed without gaps, which matches the buffer size.
    if (!png_image_finish_read(&png, &white, image.samples.data(), 0, nullptr)) {
        const std::string message = png.message;
        png_image_free(&png);
        image = TDecodedImage();
        refuse("PNG: ", message);
    }
}

// ---------------------------------------------------------------------------
// TIFF

namespace {

// The in-memory file behind libtiff's callbacks. The handle they receive points to it, so it must
// live until TIFFClose has run.
struct TTiffSource {
    std::string_view bytes;
    uint64_t position = 0;
    std::string error;
};

tmsize_t tiff_read(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* source = static_cast<TTiffSource*>(handle);
    // A seek may have gone past the end; testing this first keeps the subtraction below from
    // wrapping.
    if (size <= 0 || source->position >= source->bytes.size())
        return 0;
    const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(size), source->bytes.size() - source->position);
    std::memcpy(buffer, source->bytes.data() + source->position, count);
    source->position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t tiff_write(thandle_t, void*, tmsize_t) { return 0; }

toff_t tiff_seek(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<TTiffSource*>(handle);
    uint64_t base = whence == SEEK_CUR ? source->position : whence == SEEK_END ? source->bytes.size() : 0;
    // Only a sum that would overflow is refused. A position past the end is accepted, and
    // tiff_read answers 0 there.
    if (offset > UINT64_MAX - base)
        return static_cast<toff_t>(-1);
    source->position = base + offset;
    return source->position;
}

// The bytes belong to the caller, so there is nothing to release.
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t handle) { return static_cast<TTiffSource*>(handle)->bytes.size(); }
// Answering 0 says that mapping is not available, so libtiff reads through tiff_read.
int tiff_map(thandle_t, void**, toff_t*) { return 0; }
void tiff_unmap(thandle_t, void*, toff_t) {}

int tiff_error(TIFF*, void* user, const char*, const char* format, va_list args)
{
    auto* source = static_cast<TTiffSource*>(user);
    // Only the first message is kept, since later ones are often consequences of it; text beyond
    // 511 characters is cut.
    if (source->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        source->error = text;
    }
    // A non-zero answer marks the message as handled, so libtiff does not pass it on to its global
    // handler, which prints to stderr. tiff_warning drops warnings the same way.
    return 1;
}

int tiff_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

void decode_tiff(std::string_view bytes, TDecodedImage& image)
{
    image = TDecodedImage();
    TTiffSource source;
    source.bytes = bytes;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiff_error, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiff_warning, &source);
    // Limits each single allocation inside libtiff, which a damaged directory could otherwise make
    // very large.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxDecodedImageBytes);
    TIFF* tiff = TIFFClientOpenExt("picture", "rm", &source, tiff_read, tiff_write, tiff_seek, tiff_close, tiff_size,
                                   tiff_map, tiff_unmap, options);
    // libtiff has taken over the settings by now, so the options can go whether or not the open
    // succeeded.
    TIFFOpenOptionsFree(options);
    if (!tiff)
        refuse("TIFF: ", source.error.empty() ? std::string("not a TIFF file") : source.error);
    // Closes the file on every way out, including the exceptions below. It is declared after
    // source and so destroyed before it, while the callbacks still have their data.
    struct Closer {
        TIFF* tiff;
        ~Closer() { TIFFClose(tiff); }
    } closer{tiff};
    // A missing tag leaves its 0 in place, and check_decoded_size then refuses the picture.
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    // Four components, although the result has three: the raster below holds four bytes a pixel
    // and is the larger buffer.
    check_decoded_size(width, height, 4, "TIFF");
    char message[1024] = "";
    if (!TIFFRGBAImageOK(tiff, message))
        refuse("TIFF: ", message);
    std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
    // Top-left orientation gives the row order of the result directly. The final 0 tells libtiff
    // to carry on after an error and read what it can.
    if (!TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0))
        refuse("TIFF: ", source.error.empty() ? std::string("the picture data cannot be read") : source.error);
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.colorKind = TDecodedImage::kindRgb;
    image.samples.resize(raster.size() * 3);
    auto* dst = reinterpret_cast<uint8_t*>(image.samples.data());
    // Red 100 with alpha 128 has cover 127 and gives 227; a fully transparent pixel gives 255,
    // white. The limit of 255 catches components larger than their alpha, which would otherwise
    // wrap to dark values.
    for (uint32_t pixel : raster) {
        // Premultiplied components laid on white.
        const uint32_t cover = 255 - TIFFGetA(pixel);
        *dst++ = static_cast<uint8_t>(std::min<uint32_t>(255, TIFFGetR(pixel) + cover));
        *dst++ = static_cast<uint8_t>(std::min<uint32_t>(255, TIFFGetG(pixel) + cover));
        *dst++ = static_cast<uint8_t>(std::min<uint32_t>(255, TIFFGetB(pixel) + cover));
    }
}

void decode_image(std::string_view bytes, int32_t kind, TDecodedImage& image)
{
    const int32_t sniffed = sniff_image_kind(bytes);
    // The bytes win over the caller's kind, so a PNG announced as a JPEG still decodes. The kind
    // counts only when no signature is known, as with BigTIFF, whose version number is 43 instead
    // of 42 and which reaches decode_tiff only through kind 5.
    switch (sniffed != 0 ? sniffed : kind) {
    case 2: decode_bmp(bytes, image); break;
    case 3: probe_jpeg(bytes, image); break;
    case 4: decode_png(bytes, image); break;
    case 5: decode_tiff(bytes, image); break;
    default: refuse("the picture is neither JPEG, BMP, PNG nor TIFF");
    }
}
