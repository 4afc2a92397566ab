// Character set conversion through glibc's iconv: the four conversion loops
// of the library and a cache of open converters, so that a document's text is
// not decoded through a freshly opened converter on every call.
#ifndef OVL_CORE_ICONVCONV_H
#define OVL_CORE_ICONVCONV_H

#include <cstdint>
#include <string>
#include <string_view>

#include <iconv.h>

#include "core/uwstring.h"

// The value of a converter that could not be opened.
inline iconv_t iconv_invalid() { return reinterpret_cast<iconv_t>(-1); }
inline bool iconv_usable(iconv_t handle) { return handle != nullptr && handle != iconv_invalid(); }

// The name under which glibc knows an encoding: names it lacks (MacRoman and
// its relatives) map to glibc's own; all others pass unchanged.
std::string iconv_charset_name(std::string_view name);

// A converter from `fromCode` to `toCode` (names as documents give them),
// opened on first use and kept; iconv_invalid() when glibc has no such
// conversion. The cache owns the handle: never iconv_close it.
iconv_t iconv_cached(std::string_view toCode, std::string_view fromCode);

// Bytes to UTF-16. Unconvertible input is skipped byte by byte; false when
// there is no usable handle or iconv failed without producing anything.
bool iconv_to_uwstring(iconv_t handle, std::string_view bytes, uwstring& out);
// Text of the named encoding to UTF-16 through the cached converter; where the
// encoding is unknown or nothing converts, each byte is taken as its own
// code (Latin-1).
uwstring decode_to_uwstring(std::string_view bytes, std::string_view encoding);
// UTF-16 to bytes through a converter opened from "UTF-16LE".
bool iconv_from_uwstring(iconv_t handle, const uwstring& text, std::string& out);
// As iconv_from_uwstring; failurePos receives 1 + the input bytes consumed
// before the first unconvertible unit (0xFFFFFFFF when none), consumed the
// input bytes taken in passes that produced output.
bool iconv_from_uwstring_counted(iconv_t handle, const uwstring& text, std::string& out, uint32_t& failurePos,
                                 int& consumed);
// Bytes to bytes.
bool iconv_bytes(iconv_t handle, std::string_view in, std::string& out);

// Well-formed UTF-8 to UTF-16 and back without a converter (most text is
// well-formed, and every converter turns it into the same units). False,
// with out unspecified, for anything else: the callers then convert as they
// always did, so ill-formed input keeps its treatment.
bool utf8_to_utf16_wellformed(std::string_view bytes, icu::UnicodeString& out);
// The same for a short text (at most 256 bytes), which leaves out as it was
// when the text is longer or not well-formed.
bool utf8_assign_short(std::string_view bytes, icu::UnicodeString& out);
bool utf16_to_utf8_wellformed(const icu::UnicodeString& text, std::string& out);
// Appends well-formed UTF-16 as UTF-8; false, with out as it was, for text
// with a lone surrogate.
bool utf16_append_utf8(std::string& out, const char16_t* units, int32_t length);
// Whether an encoding name (as documents give it) names UTF-8.
bool is_utf8_name(std::string_view encoding);

#endif
