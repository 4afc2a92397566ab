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
    if (inputSize == 0)
        return true;
    if (!iconv_usable(handle))
        return false;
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
        if (consumed && written > 0)
            *consumed += static_cast<int>(inBefore - inLeft);
        if (rc != static_cast<size_t>(-1))
            continue;
        if (err == EILSEQ || err == EINVAL) {
            if (failurePos && *failurePos == 0xFFFFFFFFu)
                *failurePos = static_cast<uint32_t>((consumed ? *consumed : 0) + 1);
            const size_t skip = kind == InputKind::Bytes ? 1 : std::min<size_t>(2, inLeft);
            in += skip;
            inLeft -= skip;
            continue;
        }
        if (written == 0 && err != E2BIG && err != ENOENT)
            return false;
    }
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
    const std::string key = to + '\n' + from;
    ConverterCache& c = cache();
    bool found = false;
    void* h = c.handles.Get(key, nullptr, &found);
    if (found)
        return static_cast<iconv_t>(h);
    if (c.handles.Count() >= kMaxCachedConverters)
        c.Clear();
    iconv_t opened = (to.empty() || from.empty()) ? iconv_invalid() : iconv_open(to.c_str(), from.c_str());
    c.handles.Put(key, static_cast<void*>(opened));
    return opened;
}

void iconv_cache_clear() { cache().Clear(); }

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
    out.remove();
    for (unsigned char b : bytes)
        out.append(static_cast<char16_t>(b));
    return out;
}

bool iconv_to_uwstring(iconv_t handle, std::string_view bytes, uwstring& out)
{
    std::string utf16;
    const bool ok = convert(handle, bytes.data(), bytes.size(), InputKind::Bytes, utf16, nullptr, nullptr);
    out.remove();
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

bool utf8_to_utf16_wellformed(std::string_view bytes, icu::UnicodeString& out)
{
    if (bytes.size() > static_cast<size_t>(INT32_MAX / 2))
        return false;
    const int32_t length = static_cast<int32_t>(bytes.size());
    // Never more UTF-16 units than bytes.
    char16_t* buffer = out.getBuffer(std::max(length, 1));
    if (buffer == nullptr)
        return false;
    int32_t units = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(buffer, std::max(length, 1), &units, bytes.data(), length, &status);
    // Filling the buffer exactly is a warning, not a failure.
    const bool ok = U_SUCCESS(status);
    out.releaseBuffer(ok ? units : 0);
    return ok;
}

bool utf16_to_utf8_wellformed(const icu::UnicodeString& text, std::string& out)
{
    const int32_t length = text.length();
    if (length > INT32_MAX / 3)
        return false;
    // Never more than three bytes per UTF-16 unit.
    out.resize(static_cast<size_t>(length) * 3);
    int32_t bytes = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &bytes, text.getBuffer(), length, &status);
    if (U_FAILURE(status) || text.isBogus()) {
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(bytes));
    return true;
}

bool is_utf8_name(std::string_view encoding)
{
    const std::string name = trim(encoding);
    return ascii_equal_nocase(name, "UTF-8") || ascii_equal_nocase(name, "UTF8");
}
