/*
 * Converts text between encodings, by hand for well-formed UTF-8 and UTF-16 and through glibc's
 * iconv for the rest. The functions here that take a handle pass it to one loop, convert, which
 * empties the output, resets the handle and skips input it cannot convert. Handles come from
 * iconv_cached, which keeps them in a process-wide cache under their resolved encoding names.
 * decode_to_uwstring ties the parts together: it tries the direct UTF-8 decoder, then a cached
 * converter, and at last widens each byte to a unit.
 */
#include "core/iconvconv.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <unicode/ustring.h>

#include "core/containers.h"
#include "core/strutil.h"

namespace {

constexpr size_t kChunkOutput = 8192;

// Encodings that documents name in a form glibc does not know.
struct CharsetAlias {
    const char* name;
    const char* glibcName;
};
// Searched from the top without regard to case. The entries that end in plain UTF-16 leave the
// byte order to a byte order mark in the input, while the LE and BE names fix it.
constexpr CharsetAlias kCharsetAliases[] = {
    {"MacRoman", "MACINTOSH"},
    {"x-mac-roman", "MACINTOSH"},
    {"Mac-Roman", "MACINTOSH"},
    {"MacCentralEurope", "MAC-CENTRALEUROPE"},
    {"x-mac-ce", "MAC-CENTRALEUROPE"},
    {"MacCE", "MAC-CENTRALEUROPE"},
    {"x-mac-cyrillic", "MACCYRILLIC"},
    {"MacUkraine", "MACUKRAINIAN"},
    {"MacIceland", "MACIS"},
    {"x-mac-icelandic", "MACIS"},
    {"UnicodeLittle", "UTF-16"},
    {"UnicodeLittleUnmarked", "UTF-16LE"},
    {"UnicodeBigUnmarked", "UTF-16BE"},
    {"UnicodeBig", "UTF-16"},
};

// The cache never grows without bound, whatever names documents invent.
constexpr int kMaxCachedConverters = 64;

struct ConverterCache {
    THashMap<void*> handles{31, 75};
    ~ConverterCache() { Clear(); }
    void Clear()
    {
        // The table also holds failed opens, which have no converter behind them and must not
        // reach iconv_close.
        handles.ForEach([](const std::string&, void* h) {
            if (iconv_usable(static_cast<iconv_t>(h)))
                iconv_close(static_cast<iconv_t>(h));
        });
        handles.Clear();
    }
};

ConverterCache& cache()
{
    static ConverterCache instance;
    return instance;
}

// Sets how far the loop steps over input it cannot convert: one byte, or one two-byte unit so that
// UTF-16 input stays aligned.
enum class InputKind { Bytes, Utf16 };

// The shared conversion loop. consumed/failurePos are tracked when given.
bool convert(iconv_t handle, const char* input, size_t inputSize, InputKind kind, std::string& out,
             uint32_t* failurePos, int* consumed)
{
    out.clear();
    if (failurePos)
        *failurePos = 0xFFFFFFFFu;
    if (consumed)
        *consumed = 0;
    // Empty input succeeds even with an unusable handle, because this test comes first.
    if (inputSize == 0)
        return true;
    if (!iconv_usable(handle))
        return false;
    // Cached handles are reused, so any shift state left by an earlier conversion has to be
    // cleared before new input goes in.
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    bool result = true;
    char chunk[kChunkOutput + 8];
    char* in = const_cast<char*>(input);
    size_t inLeft = inputSize;
    while (inLeft > 0) {
        char* outPtr = chunk;
        size_t outLeft = kChunkOutput;
        const size_t inBefore = inLeft;
        errno = 0;
        const size_t rc = iconv(handle, &in, &inLeft, &outPtr, &outLeft);
        const int err = errno;
        const size_t written = kChunkOutput - outLeft;
        out.append(chunk, written);
        // Skipped input is never added here, since the next pass measures from after the skip.
        if (consumed && written > 0)
            *consumed += static_cast<int>(inBefore - inLeft);
        if (rc != static_cast<size_t>(-1))
            continue;
        // EILSEQ is a sequence that is invalid or has no counterpart in the target, EINVAL one cut
        // off at the end of the input. Both leave the input pointer at the sequence, so without
        // the skip the loop would not advance. The UTF-8 bytes 41 FF 42 thus give "AB".
        if (err == EILSEQ || err == EINVAL) {
            // Only the first failure is recorded. For "A" followed by a euro sign into Latin-1,
            // the first pass writes "A" and takes 2 bytes, so the position becomes 3.
            if (failurePos && *failurePos == 0xFFFFFFFFu)
                *failurePos = static_cast<uint32_t>((consumed ? *consumed : 0) + 1);
            const size_t skip = kind == InputKind::Bytes ? 1 : std::min<size_t>(2, inLeft);
            in += skip;
            inLeft -= skip;
            continue;
        }
        // E2BIG only means that the chunk is full; the next pass goes on with an empty one. Other
        // errors end the conversion only when the pass wrote nothing.
        if (written == 0 && err != E2BIG && err != ENOENT)
            return false;
    }
    // A call without input makes a stateful encoding such as ISO-2022-JP write the sequence that
    // returns it to its initial state; without it the output could end in a shifted state.
    char* outPtr = chunk;
    size_t outLeft = kChunkOutput;
    errno = 0;
    const size_t rc = iconv(handle, nullptr, nullptr, &outPtr, &outLeft);
    const int err = errno;
    const size_t written = kChunkOutput - outLeft;
    out.append(chunk, written);
    if (rc == static_cast<size_t>(-1) && written == 0 && err != EILSEQ && err != EINVAL && err != E2BIG &&
        err != ENOENT)
        result = false;
    return result;
}

}  // namespace

std::string iconv_charset_name(std::string_view name)
{
    const std::string trimmed = trim(name);
    for (const CharsetAlias& a : kCharsetAliases)
        if (ascii_equal_nocase(trimmed, a.name))
            return a.glibcName;
    return trimmed;
}

iconv_t iconv_cached(std::string_view toCode, std::string_view fromCode)
{
    const std::string to = iconv_charset_name(toCode);
    const std::string from = iconv_charset_name(fromCode);
    // Aliases are resolved before the key is built, so MacRoman and x-mac-roman share a converter.
    // The newline keeps the two names apart, as plain joining would make "A" + "BC" equal to "AB"
    // + "C".
    const std::string key = to + '\n' + from;
    ConverterCache& c = cache();
    bool found = false;
    // A failed open is stored as well, so found, not the handle's value, tells whether the pair
    // was tried before. An unknown encoding costs one iconv_open until the cache is emptied.
    void* h = c.handles.Get(key, nullptr, &found);
    if (found)
        return static_cast<iconv_t>(h);
    // Emptying the cache closes every handle given out so far. A caller must therefore finish with
    // its handle before it asks for another pair, and must not store it.
    if (c.handles.Count() >= kMaxCachedConverters)
        c.Clear();
    // glibc reads an empty name as the charset of the current locale, so empty names are refused
    // here instead of being opened.
    iconv_t opened = (to.empty() || from.empty()) ? iconv_invalid() : iconv_open(to.c_str(), from.c_str());
    c.handles.Put(key, static_cast<void*>(opened));
    return opened;
}

uwstring decode_to_uwstring(std::string_view bytes, std::string_view encoding)
{
    uwstring out;
    if (bytes.empty())
        return out;
    if (is_utf8_name(encoding) && utf8_to_utf16_wellformed(bytes, out))
        return out;
    const iconv_t handle = iconv_cached("UTF-16LE", encoding);
    if (iconv_usable(handle) && iconv_to_uwstring(handle, bytes, out))
        return out;
    // A failed conversion may have left partial text, which must go before the bytes are widened
    // from the start.
    out.remove();
    // The unsigned type matters: byte E4 becomes U+00E4, where a signed char would be extended to
    // U+FFE4.
    for (unsigned char b : bytes)
        out.append(static_cast<char16_t>(b));
    return out;
}

bool iconv_to_uwstring(iconv_t handle, std::string_view bytes, uwstring& out)
{
    std::string utf16;
    const bool ok = convert(handle, bytes.data(), bytes.size(), InputKind::Bytes, utf16, nullptr, nullptr);
    out.remove();
    // The bytes are read as units in host order, so the handle must have been opened to "UTF-16LE"
    // on a little-endian machine. Text converted before a failure is still handed over, and an odd
    // last byte is dropped.
    out.append(reinterpret_cast<const char16_t*>(utf16.data()), static_cast<int32_t>(utf16.size() / 2));
    return ok;
}

bool iconv_from_uwstring(iconv_t handle, const uwstring& text, std::string& out)
{
    return convert(handle, reinterpret_cast<const char*>(text.getBuffer()), static_cast<size_t>(text.ByteLength()),
                   InputKind::Utf16, out, nullptr, nullptr);
}

bool iconv_from_uwstring_counted(iconv_t handle, const uwstring& text, std::string& out, uint32_t& failurePos,
                                 int& consumed)
{
    return convert(handle, reinterpret_cast<const char*>(text.getBuffer()), static_cast<size_t>(text.ByteLength()),
                   InputKind::Utf16, out, &failurePos, &consumed);
}

bool iconv_bytes(iconv_t handle, std::string_view in, std::string& out)
{
    return convert(handle, in.data(), in.size(), InputKind::Bytes, out, nullptr, nullptr);
}

namespace {

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Well-formed UTF-8 (the byte sequences of the Unicode standard's table 3-7)
// into units, which has room for a unit per byte; false at the first byte
// that starts no well-formed sequence. Every decoder turns well-formed input
// into these units, so the caller hands anything else to ICU.
bool decode_utf8(std::string_view bytes, char16_t* units, int32_t& count)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    char16_t* out = units;
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            *out++ = b;
            ++p;
            continue;
        }
        const ptrdiff_t left = end - p;
        // Lead bytes C0 and C1 are left out because they could only encode values below 80 in
        // overlong form. C3 A9 gives (3 << 6) | 29 = E9, all in hex.
        if (b >= 0xC2 && b <= 0xDF) {
            if (left < 2 || !is_continuation(p[1]))
                return false;
            *out++ = static_cast<char16_t>(((b & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            if (left < 3 || !is_continuation(p[1]) || !is_continuation(p[2]))
                return false;
            // No overlong forms, no surrogates.
            if ((b == 0xE0 && p[1] < 0xA0) || (b == 0xED && p[1] > 0x9F))
                return false;
            *out++ = static_cast<char16_t>(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            if (left < 4 || !is_continuation(p[1]) || !is_continuation(p[2]) || !is_continuation(p[3]))
                return false;
            // F0 followed by less than 90 would be an overlong form of a value below U+10000; F4
            // followed by more than 8F would pass U+10FFFF.
            if ((b == 0xF0 && p[1] < 0x90) || (b == 0xF4 && p[1] > 0x8F))
                return false;
            // F0 9F 98 80 gives 1F600; less 10000 that is F600, whose upper ten bits make D83D and
            // lower ten bits DE00.
            const uint32_t c = (static_cast<uint32_t>(b & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) |
                (p[3] & 0x3F);
            *out++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            p += 4;
        } else {
            return false;
        }
    }
    count = static_cast<int32_t>(out - units);
    return true;
}

}  // namespace

bool utf8_assign_short(std::string_view bytes, icu::UnicodeString& out)
{
    // Decoding goes to the stack first, so out is touched only once the whole text has proved
    // well-formed. 256 units are enough because no sequence yields more units than it has bytes.
    char16_t units[256];
    int32_t count = 0;
    if (bytes.size() > std::size(units) || !decode_utf8(bytes, units, count))
        return false;
    out.setTo(units, count);
    return true;
}

bool utf8_to_utf16_wellformed(std::string_view bytes, icu::UnicodeString& out)
{
    if (bytes.size() > static_cast<size_t>(INT32_MAX / 2))
        return false;
    // getBuffer opens the string for direct writing, and it stays unusable until releaseBuffer, so
    // each later return has to release it first.
    const int32_t length = static_cast<int32_t>(bytes.size());
    // Never more UTF-16 units than bytes.
    char16_t* buffer = out.getBuffer(std::max(length, 1));
    if (buffer == nullptr)
        return false;
    int32_t units = 0;
    if (decode_utf8(bytes, buffer, units)) {
        out.releaseBuffer(units);
        return true;
    }
    // ICU starts again at the front of the buffer and overwrites what decode_utf8 left there. It
    // reports ill-formed input as an error, and out then ends up empty.
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(buffer, std::max(length, 1), &units, bytes.data(), length, &status);
    // Filling the buffer exactly is a warning, not a failure.
    const bool ok = U_SUCCESS(status);
    out.releaseBuffer(ok ? units : 0);
    return ok;
}

bool utf16_append_utf8(std::string& out, const char16_t* units, int32_t length)
{
    // The old length is kept so that a lone surrogate can undo everything this call appended.
    const size_t start = out.size();
    // Never more than three bytes per UTF-16 unit.
    out.resize(start + static_cast<size_t>(length) * 3);
    char* p = out.data() + start;
    for (int32_t i = 0; i < length; ++i) {
        const uint32_t u = units[i];
        if (u < 0x80) {
            *p++ = static_cast<char>(u);
        } else if (u < 0x800) {
            *p++ = static_cast<char>(0xC0 | (u >> 6));
            *p++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0xD800 || u > 0xDFFF) {
            *p++ = static_cast<char>(0xE0 | (u >> 12));
            *p++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (u <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // The reverse of the split in decode_utf8: D83D DE00 gives 10000 + F400 + 200 = 1F600.
            // The pair needs four bytes, within the six reserved for its two units.
            const uint32_t c = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            *p++ = static_cast<char>(0xF0 | (c >> 18));
            *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
            // Steps over the low surrogate, which has just been written as part of the pair.
            ++i;
        } else {
            // A lone surrogate is no text UTF-8 can carry.
            out.resize(start);
            return false;
        }
    }
    out.resize(static_cast<size_t>(p - out.data()));
    return true;
}

bool utf16_to_utf8_wellformed(const icu::UnicodeString& text, std::string& out)
{
    out.clear();
    const int32_t length = text.length();
    // The limit keeps three bytes per unit within the int32_t range.
    if (text.isBogus() || length > INT32_MAX / 3)
        return false;
    return utf16_append_utf8(out, text.getBuffer(), length);
}

bool is_utf8_name(std::string_view encoding)
{
    const std::string_view name = trimmed_view(encoding);
    return ascii_equal_nocase(name, "UTF-8") || ascii_equal_nocase(name, "UTF8");
}
