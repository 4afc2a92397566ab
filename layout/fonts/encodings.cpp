/*
 * Converts UTF-16 text to the bytes of a named encoding and back, and writes Base64. TPDFEncodings
 * picks the route by name: its own reverse tables for Cp1252 and PDF, a converter object from
 * m_extraEncodings, plain big-endian UTF-16, and iconv for whatever is left. The table-driven
 * routes share one loop, encode_units, which either skips a character the encoding lacks or stops
 * there and reports its index. Both public encoding calls of TPDFEncodings run through Convert.
 * The accessors at the end build one shared instance of each service on first use.
 */
#include "fonts/encodings.h"

#include "core/exceptions.h"
#include "core/iconvconv.h"
#include "fonts/fontdata.h"

namespace {

// Runs a per-character encoder over the text. enc returns false for a
// character the encoding lacks.
template <class Enc>
std::string encode_units(const uwstring& text, bool untilMissing, int& firstMissing, int& count, Enc enc)
{
    std::string out;
    firstMissing = -1;
    count = 0;
    const int n = text.length();
    out.reserve(static_cast<size_t>(n));
    // Works on single UTF-16 units, so a surrogate pair is looked up as two units. For "a",
    // U+0416, "b" in Cp1252, skipping gives "ab" with count 2 and firstMissing -1; stopping gives
    // "a" with count 1 and firstMissing 1.
    for (int i = 0; i < n; ++i) {
        uint8_t b = 0;
        if (enc(text.charAt(i), b)) {
            out += static_cast<char>(b);
            ++count;
        } else if (untilMissing) {
            firstMissing = i;
            break;
        }
    }
    return out;
}

std::string unsupported(std::string_view encoding)
{
    return "TPDFEncodings: unsupported encoding \"" + std::string(encoding) + "\"";
}

void append_be(std::string& out, char16_t unit)
{
    // High byte first: U+20AC becomes 20 AC.
    out += static_cast<char>(unit >> 8);
    out += static_cast<char>(unit & 0xFF);
}

uwstring read_be(std::string_view bytes, size_t start)
{
    uwstring out;
    // Testing i + 1 against the size drops an odd last byte and also copes with input shorter than
    // start. Three bytes read from 0 give one unit.
    for (size_t i = start; i + 1 < bytes.size(); i += 2)
        out.append(static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                         static_cast<unsigned char>(bytes[i + 1])));
    return out;
}

bool is_identity(std::string_view encoding)
{
    return ascii_equal_nocase(encoding, "Identity-H") || ascii_equal_nocase(encoding, "Identity-V");
}

}  // namespace

// ---------------------------------------------------------------------------
// Extra encodings

std::string TWingdingsConversion::FromUnicode(const uwstring& text)
{
    int firstMissing, count;
    return encode_units(text, false, firstMissing, count, [](char16_t c, uint8_t& b) {
        // b may be set even when the answer is false, since encode_units uses it only for a
        // character that is accepted.
        b = 0x20;
        return c == 0x20;
    });
}

std::string TWingdingsConversion::FromUnicodeUntilMissing(const uwstring& text, int& firstMissing, int& count)
{
    return encode_units(text, true, firstMissing, count, [](char16_t c, uint8_t& b) {
        b = 0x20;
        return c == 0x20;
    });
}

TTableConversion::TTableConversion() : m_reverse(500, 75) {}

// Answers 0 for a unit without an entry, and the callers take 0 as "missing", so byte 0 cannot be
// a result of a table encoding. Subclasses override this to add ranges that need no entries.
uint8_t TTableConversion::Lookup(char16_t unit) const { return m_reverse.Get(unit, 0); }

std::string TTableConversion::FromUnicode(const uwstring& text)
{
    int firstMissing, count;
    return encode_units(text, false, firstMissing, count, [this](char16_t c, uint8_t& b) {
        b = Lookup(c);
        return b != 0;
    });
}

std::string TTableConversion::FromUnicodeUntilMissing(const uwstring& text, int& firstMissing, int& count)
{
    return encode_units(text, true, firstMissing, count, [this](char16_t c, uint8_t& b) {
        b = Lookup(c);
        return b != 0;
    });
}

TSymbolConversion::TSymbolConversion(const uint16_t table[256])
{
    // Codes below 0x20 are not entered, and a zero in the table marks a code without a character.
    for (int code = 0x20; code < 256; ++code)
        if (table[code] != 0)
            Enter(table[code], static_cast<uint8_t>(code));
}

std::string TSymbolTTConversion::FromUnicode(const uwstring& text)
{
    int firstMissing, count;
    return encode_units(text, false, firstMissing, count, [](char16_t c, uint8_t& b) {
        // U+0041 and U+F041 both become 0x41, while U+0141 is refused although its low byte is the
        // same. Unlike the table encodings, U+0000 is accepted here and gives byte 0.
        b = static_cast<uint8_t>(c & 0xFF);
        return c < 0x100 || (c >= 0xF000 && c <= 0xF0FF);
    });
}

std::string TSymbolTTConversion::FromUnicodeUntilMissing(const uwstring& text, int& firstMissing, int& count)
{
    return encode_units(text, true, firstMissing, count, [](char16_t c, uint8_t& b) {
        b = static_cast<uint8_t>(c & 0xFF);
        return c < 0x100 || (c >= 0xF000 && c <= 0xF0FF);
    });
}

TCp437Conversion::TCp437Conversion()
{
    // Only the upper half needs entries, because Lookup answers 0x20-0x7F directly. The table
    // starts at code 0x80, hence the offset.
    for (int code = 0x80; code < 256; ++code)
        Enter(g_cp437_upper_table[code - 0x80], static_cast<uint8_t>(code));
}

uint8_t TCp437Conversion::Lookup(char16_t unit) const
{
    if (unit >= 0x20 && unit <= 0x7F)
        return static_cast<uint8_t>(unit);
    return TTableConversion::Lookup(unit);
}

uwstring TCp437Conversion::ToUnicode(std::string_view bytes)
{
    uwstring out;
    for (unsigned char b : bytes) {
        // Control bytes are dropped, so the text can be shorter than the input.
        if (b < 0x20)
            continue;
        out.append(b < 0x80 ? static_cast<char16_t>(b) : static_cast<char16_t>(g_cp437_upper_table[b - 0x80]));
    }
    return out;
}

// ---------------------------------------------------------------------------
// The encoding service

TPDFEncodings::TPDFEncodings() : m_winAnsiReverse(500, 75), m_pdfDocReverse(500, 75), m_extraEncodings(500, 75)
{
    // Only codes 0x80-0xA0 need a reverse entry, since Convert passes 0x00-0x7F and 0xA1-0xFF
    // through with their own value. 0xFFFD marks a code without a character; entering it would
    // give U+FFFD a bogus byte. The range here and the test in Convert must be changed together.
    for (int code = 0x80; code <= 0xA0; ++code) {
        if (g_winansi_table[code] != 0xFFFD)
            m_winAnsiReverse.Put(g_winansi_table[code], static_cast<uint8_t>(code));
        if (g_pdfdoc_table[code] != 0xFFFD)
            m_pdfDocReverse.Put(g_pdfdoc_table[code], static_cast<uint8_t>(code));
    }
    m_extraEncodings.Put("Wingdings", std::make_unique<TWingdingsConversion>());
    m_extraEncodings.Put("Symbol", std::make_unique<TSymbolConversion>(g_symbol_table));
    m_extraEncodings.Put("ZapfDingbats", std::make_unique<TSymbolConversion>(g_zapfdingbats_table));
    m_extraEncodings.Put("SymbolTT", std::make_unique<TSymbolTTConversion>());
    m_extraEncodings.Put("Cp437", std::make_unique<TCp437Conversion>());
}

TPDFEncodings::~TPDFEncodings() = default;

// Consults the reverse table alone. The euro sign gives 0x80, but 'A' gives 0 because plain
// characters have no entry; a caller has to deal with those itself.
uint8_t TPDFEncodings::WinAnsiCode(char16_t c) const { return m_winAnsiReverse.Get(c, 0); }

std::string TPDFEncodings::FromUnicode(const uwstring& text, std::string_view encoding)
{
    int firstMissing, count;
    return Convert(text, encoding, false, firstMissing, count);
}

std::string TPDFEncodings::FromUnicodeUntilMissing(const uwstring& text, std::string_view encoding, int& firstMissing,
                                                   int& count)
{
    return Convert(text, encoding, true, firstMissing, count);
}

std::string TPDFEncodings::Convert(const uwstring& text, std::string_view encoding, bool untilMissing,
                                   int& firstMissing, int& count)
{
    // Set before any branch, because the routes that do not stop at a missing character may leave
    // both untouched. FromUnicode discards them anyway.
    firstMissing = -1;
    count = 0;
    const int n = text.length();
    // With no encoding name each unit is cut to its low byte and nothing counts as missing: U+0141
    // becomes 0x41.
    if (encoding.empty()) {
        std::string out;
        out.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            out += static_cast<char>(text.charAt(i) & 0xFF);
        count = n;
        return out;
    }
    // Windows-1252 and PDFDocEncoding first: no extra encoding has their names.
    const bool cp1252 = ascii_equal_nocase(encoding, "Cp1252");
    if (!cp1252 && !ascii_equal_nocase(encoding, "PDF")) {
        if (IExtraEncoding* extra = m_extraEncodings.Find(std::string(encoding), nullptr))
            return untilMissing ? extra->FromUnicodeUntilMissing(text, firstMissing, count) : extra->FromUnicode(text);
    }
    if (cp1252 || ascii_equal_nocase(encoding, "PDF")) {
        const TInt32HashTable<uint8_t>& reverse = cp1252 ? m_winAnsiReverse : m_pdfDocReverse;
        return encode_units(text, untilMissing, firstMissing, count, [&](char16_t c, uint8_t& b) {
            // U+00E9 goes straight to 0xE9 and the euro sign through the table. U+0000 also yields
            // 0 and so counts as missing.
            b = (c <= 0x7F || (c >= 0xA1 && c <= 0xFF)) ? static_cast<uint8_t>(c) : reverse.Get(c, 0);
            return b != 0;
        });
    }
    const bool unicodeBig = ascii_equal_nocase(encoding, "UnicodeBig");
    // These forms take every unit as it is, surrogates included, so nothing can be missing. Only
    // UnicodeBig gets the byte order mark: "A" becomes FE FF 00 41 there and 00 41 under the other
    // names.
    if (unicodeBig || is_identity(encoding) || ascii_equal_nocase(encoding, "UCS-2BE")) {
        std::string out;
        out.reserve(static_cast<size_t>(n) * 2 + 2);
        if (unicodeBig)
            out += "\xFE\xFF";
        for (int i = 0; i < n; ++i)
            append_be(out, text.charAt(i));
        count = n;
        return out;
    }

    // Target encoding first, source second, as with iconv_open; ToUnicode passes them the other
    // way round.
    iconv_t handle = iconv_cached(encoding, "UTF-16LE");
    if (!iconv_usable(handle))
        throw encoding_error(unsupported(encoding));
    std::string out;
    if (!untilMissing) {
        iconv_from_uwstring(handle, text, out);
        return out;
    }
    // This value means that no failure was reported. It has to be set before the call and compared
    // afterwards.
    uint32_t failurePos = 0xFFFFFFFFu;
    int consumed = 0;
    iconv_from_uwstring_counted(handle, text, out, failurePos, consumed);
    if (failurePos == 0xFFFFFFFFu) {
        count = n;
        return out;
    }
    // Only the prefix before the first character iconv could not convert.
    firstMissing = static_cast<int>((failurePos - 1) / 2);
    // The index above takes failurePos as a one-based byte position in the UTF-16 text: 5 gives (5
    // - 1) / 2 = 2, the third unit. The clamp keeps the index within the text.
    if (firstMissing > n)
        firstMissing = n;
    count = firstMissing;
    // Starts again with the prefix alone, so that the bytes returned match firstMissing and count
    // exactly.
    out.clear();
    iconv_from_uwstring(handle, text.Mid(0, firstMissing), out);
    return out;
}

uwstring TPDFEncodings::ToUnicode(std::string_view bytes, std::string_view encoding)
{
    // Empty input returns before the name is looked at, so it throws neither for an unknown
    // encoding nor for a missing byte order mark.
    if (bytes.empty())
        return uwstring();
    if (encoding.empty()) {
        uwstring out;
        for (unsigned char b : bytes)
            out.append(static_cast<char16_t>(b));
        return out;
    }
    // The symbol converters decode to empty text; of the extra encodings only Cp437 gives
    // characters back.
    if (IExtraEncoding* extra = m_extraEncodings.Find(std::string(encoding), nullptr))
        return extra->ToUnicode(bytes);
    const bool cp1252 = ascii_equal_nocase(encoding, "Cp1252");
    if (cp1252 || ascii_equal_nocase(encoding, "PDF")) {
        const uint16_t* table = cp1252 ? g_winansi_table : g_pdfdoc_table;
        uwstring out;
        // Decoding reads the full 256-entry table, unlike encoding, which takes the plain ranges
        // directly. A code without a character comes out as U+FFFD.
        for (unsigned char b : bytes)
            out.append(static_cast<char16_t>(table[b]));
        return out;
    }
    if (ascii_equal_nocase(encoding, "UnicodeBig")) {
        // The length is tested first so that bytes[1] exists. The mark is required here and
        // skipped in the result, whereas the Identity names below are read from the first byte.
        if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFE ||
            static_cast<unsigned char>(bytes[1]) != 0xFF)
            throw encoding_error("TPDFEncodings: not a pdf unicode string");
        return read_be(bytes, 2);
    }
    if (is_identity(encoding))
        return read_be(bytes, 0);

    iconv_t handle = iconv_cached("UTF-16LE", encoding);
    if (!iconv_usable(handle))
        throw encoding_error(unsupported(encoding));
    uwstring out;
    iconv_to_uwstring(handle, bytes, out);
    return out;
}

// ---------------------------------------------------------------------------
// UTF-8

TPRTUTF8Encoding::~TPRTUTF8Encoding()
{
    // A converter that was not opened still holds (iconv_t)-1, which must not reach iconv_close.
    if (iconv_usable(m_toUnicode))
        iconv_close(m_toUnicode);
    if (iconv_usable(m_fromUnicode))
        iconv_close(m_fromUnicode);
}

uwstring TPRTUTF8Encoding::ToUnicode(std::string_view bytes)
{
    // Opened on the first call and kept for later ones; after a failed open the next call tries
    // again. This happens before the direct conversion, so a system without the converter throws
    // even for plain ASCII.
    if (!iconv_usable(m_toUnicode))
        m_toUnicode = iconv_open("UTF-16LE", "UTF-8");
    if (!iconv_usable(m_toUnicode))
        throw encoding_error("TPRTUTF8Encoding: unsupported encoding UTF-8");
    uwstring out;
    // Well-formed input takes the direct routine; when that answers false, the text goes through
    // iconv instead.
    if (!utf8_to_utf16_wellformed(bytes, out))
        iconv_to_uwstring(m_toUnicode, bytes, out);
    return out;
}

std::string TPRTUTF8Encoding::FromUnicode(const uwstring& text)
{
    if (!iconv_usable(m_fromUnicode))
        m_fromUnicode = iconv_open("UTF-8", "UTF-16LE");
    if (!iconv_usable(m_fromUnicode))
        throw encoding_error("TPRTUTF8Encoding: unsupported encoding UTF-8");
    std::string out;
    // Same two steps as in ToUnicode: the direct routine first, iconv only for text it refuses,
    // such as one with an unpaired surrogate.
    if (!utf16_to_utf8_wellformed(text, out))
        iconv_from_uwstring(m_fromUnicode, text, out);
    return out;
}

// ---------------------------------------------------------------------------
// Base64

const char TBase64Encoder::kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

TBase64Encoder::TBase64Encoder()
{
    for (int8_t& v : m_values)
        v = -1;
    for (int i = 0; i < 64; ++i)
        m_values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
}

std::string TBase64Encoder::Encode(std::string_view bytes) const
{
    std::string out;
    // Four characters for every started group of three bytes: for 5 bytes, (5 + 2) / 3 * 4 = 8.
    // The division must come before the multiplication.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    const size_t n = bytes.size();
    // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended and overwriting
    // the rest of the group.
    auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
    // "Man" forms the group 0x4D616E, which splits into 19, 22, 5 and 46 and gives "TWFu".
    for (; i + 3 <= n; i += 3) {
        const uint32_t group = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += kAlphabet[(group >> 6) & 63];
        out += kAlphabet[group & 63];
    }
    // One byte left fills two characters, the second padded with zero bits: "M" gives "TQ==".
    if (n - i == 1) {
        const uint32_t group = byte(i) << 16;
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += "==";
    } else if (n - i == 2) {
        // Two bytes left fill three characters: "Ma" gives 19, 22 and 4, so "TWE=".
        const uint32_t group = (byte(i) << 16) | (byte(i + 1) << 8);
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += kAlphabet[(group >> 6) & 63];
        out += '=';
    }
    return out;
}

// ---------------------------------------------------------------------------

TPDFEncodings& pdf_encodings()
{
    static TPDFEncodings instance;
    return instance;
}

TPRTUTF8Encoding& utf8_encoding()
{
    // Shared by all callers, so the two iconv converters opened through it stay open until the
    // program ends.
    static TPRTUTF8Encoding instance;
    return instance;
}

const TBase64Encoder& base64_encoder()
{
    static const TBase64Encoder instance;
    return instance;
}
