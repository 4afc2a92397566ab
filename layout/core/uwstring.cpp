/*
 * Moves text between 8-bit encodings and the UTF-16 string, and adds unit-level helpers for
 * cutting, padding, blank tests and numerals. Windows-1252 input goes straight to an ICU
 * converter. UTF-8 is tried with the helpers of iconvconv.h first and reaches ICU when they
 * decline. Failures are not reported to the caller: constructors leave an empty string and
 * assignment keeps the old one. Indexes and lengths count UTF-16 units, so a character outside the
 * basic plane takes two.
 */
#include "core/uwstring.h"

#include <memory>
#include <string>

#include <unicode/ucnv.h>

#include "core/iconvconv.h"

namespace {

// Converts bytes with the named ICU converter; false when ICU reports failure.
bool convert_to_utf16(const char* converterName, std::string_view bytes, icu::UnicodeString& out)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(converterName, &status);
    if (U_FAILURE(status) || !conv)
        return false;
    // Two units per byte plus two covers both encodings used here, since neither yields more units
    // than bytes, and leaves room for ICU's terminating 0. Three bytes get 8 units; empty input
    // still gets 2.
    const size_t capacity = bytes.size() * 2 + 2;
    // A failed allocation gives null instead of throwing, so control still reaches ucnv_close
    // below.
    std::unique_ptr<UChar[]> buffer(new (std::nothrow) UChar[capacity]);
    bool ok = false;
    if (buffer) {
        const int32_t n = ucnv_toUChars(conv, buffer.get(), static_cast<int32_t>(capacity), bytes.data(),
                                        static_cast<int32_t>(bytes.size()), &status);
        if (U_SUCCESS(status)) {
            out.setTo(buffer.get(), n);
            ok = true;
        }
    }
    ucnv_close(conv);
    return ok;
}

struct RomanDigit {
    int value;
    const char* letters;
};

// Values must descend and include the subtractive pairs, because to_roman takes the first entry
// that fits. With 5 ahead of 9, the number 9 would come out as VIV.
constexpr RomanDigit kRomanUpper[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"},
                                      {90, "XC"},  {50, "L"},   {40, "XL"}, {10, "X"},   {9, "IX"},
                                      {5, "V"},    {4, "IV"},   {1, "I"}};
constexpr RomanDigit kRomanLower[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                      {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                      {5, "v"},    {4, "iv"},   {1, "i"}};

// Greedy: each entry is written as long as its value still fits into the rest. 1994 gives M (994
// left), CM (94), XC (4), IV, so MCMXCIV. Values outside 1 to 3999 give an empty string.
uwstring to_roman(int value, const RomanDigit (&table)[13])
{
    uwstring out;
    if (value <= 0 || value >= 4000)
        return out;
    for (const RomanDigit& digit : table) {
        while (value >= digit.value) {
            out.append(icu::UnicodeString(digit.letters, -1, icu::UnicodeString::kInvariant));
            value -= digit.value;
        }
    }
    return out;
}

}  // namespace

uwstring::uwstring(const char16_t* text) : icu::UnicodeString(text ? text : u"") {}

uwstring::uwstring(const char16_t* text, int length)
{
    if (text)
        setTo(text, length < 0 ? -1 : length);
}

// Reserves a quarter more than count plus 64 units so that later appends seldom reallocate: 100
// copies reserve 189. A negative count gives an empty string with room for 64.
uwstring::uwstring(int count, char16_t unit)
    : icu::UnicodeString(count < 0 ? 64 : count + count / 4 + 64, static_cast<UChar32>(unit), count < 0 ? 0 : count)
{
}

uwstring::uwstring(const char* text) : uwstring(std::string_view(text ? text : "")) {}

uwstring::uwstring(std::string_view text)
{
    // The converter writes its target only on success, so a failure leaves the new string empty.
    if (!text.empty())
        convert_to_utf16("CP1252", text, *this);
}

uwstring::~uwstring() = default;

void uwstring::AssignNative(std::string_view text)
{
    if (utf8_assign_short(text, *this))
        return;
    // Converted into a temporary, so a failure in these two steps cannot disturb the current
    // content.
    icu::UnicodeString converted;
    if (utf8_to_utf16_wellformed(text, converted) || convert_to_utf16("UTF-8", text, converted))
        setTo(converted);
}

void uwstring::ToUTF8(std::string& out) const
{
    out.clear();
    // A bogus ICU string has no readable buffer, so it yields empty output.
    if (isBogus())
        return;
    if (utf16_to_utf8_wellformed(*this, out))
        return;
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open("UTF-8", &status);
    if (U_FAILURE(status) || !conv)
        return;
    // One unit needs at most three bytes in UTF-8, so four per unit plus four cannot overflow: 10
    // units get 44 bytes. The surplus is cut off once n is known.
    std::string buffer(static_cast<size_t>(length()) * 4 + 4, '\0');
    const int32_t n = ucnv_fromUChars(conv, buffer.data(), static_cast<int32_t>(buffer.size()), getBuffer(), length(),
                                      &status);
    if (U_SUCCESS(status)) {
        buffer.resize(static_cast<size_t>(n));
        out.swap(buffer);
    }
    ucnv_close(conv);
}

// tempSubString only aliases this string's buffer; building the uwstring from it makes a copy that
// may outlive this object. ICU pins start and len to the text, and a negative len takes the rest:
// Mid(2, -1) of "abcd" is "cd".
uwstring uwstring::Mid(int start, int len) const
{
    if (len < 0)
        return uwstring(tempSubString(start));
    return uwstring(tempSubString(start, len));
}

void uwstring::SetLength(int len, char16_t pad)
{
    if (len < 0)
        len = 0;
    if (length() < len)
        padTrailing(len, pad);
    else if (length() > len)
        truncate(len);
}

bool uwstring::IsSurrogatePairAt(int i) const
{
    return i >= 0 && i + 1 < length() && U16_IS_LEAD(charAt(i)) && U16_IS_TRAIL(charAt(i + 1));
}

// Combines two surrogates without testing that they are such, so ask IsSurrogatePairAt first. The
// constant is 0xD800 * 1024 + 0xDC00 - 0x10000; D83D DE00 gives 128512, which is U+1F600. An index
// without a following unit gives 0.
int uwstring::CodePointAt(int i) const
{
    if (i < 0 || i + 1 >= length())
        return 0;
    return charAt(i) * 1024 + charAt(i + 1) - 56613888;
}

int uwstring::FindFirstNot(char16_t unit) const
{
    for (int i = 0; i < length(); ++i)
        if (charAt(i) != unit)
            return i;
    return -1;
}

uwstring uwstring_safe_mid(const uwstring& text, int start, int length)
{
    return start < text.length() ? text.Mid(start, length) : uwstring();
}

// Empty text counts as blank, while a tab or line break does not, as only U+0020 is skipped.
bool uwstring_is_blank(const uwstring& text) { return text.FindFirstNot(u' ') < 0; }

uwstring uwstring_trim_edges(const uwstring& text)
{
    const int n = text.length();
    if (n == 0)
        return uwstring();
    int j = 0;
    while (j < n && text.charAt(j) <= 32)
        ++j;
    // Text of nothing but blanks and control units shrinks to one space, whereas empty text stays
    // empty.
    if (j == n)
        return uwstring(1, u' ');
    int i = n - 1;
    while (i > j && text.charAt(i) <= 32)
        --i;
    // Keeps one unit of each edge run. For tab, tab, "ab", space, line feed, j is 2 and i is 3, so
    // units 1 to 4 remain, and the leading tab is then turned into a space.
    const int from = j > 0 ? j - 1 : j;
    const int to = i < n - 1 ? i + 1 : i;
    uwstring out = text.Mid(from, to - from + 1);
    if (out.charAt(0) < 32)
        out.setCharAt(0, u' ');
    if (out.charAt(out.length() - 1) < 32)
        out.setCharAt(out.length() - 1, u' ');
    return out;
}

uwstring int_to_uwstring(int value)
{
    const std::string s = std::to_string(value);
    // Digits and the minus sign are invariant characters, so no converter has to be opened.
    return uwstring(icu::UnicodeString(s.c_str(), static_cast<int32_t>(s.size()), icu::UnicodeString::kInvariant));
}

uwstring int_to_roman_upper(int value) { return to_roman(value, kRomanUpper); }
uwstring int_to_roman_lower(int value) { return to_roman(value, kRomanLower); }
