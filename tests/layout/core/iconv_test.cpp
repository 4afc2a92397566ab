/*
 * Runs the iconv wrappers over byte-to-uwstring and uwstring-to-byte conversions, and checks the
 * converter-free UTF-8 and UTF-16 routines against iconv and ICU. A test gets its handle from
 * iconv_cached, target charset first and source second, passes it with the input to a conversion
 * function and compares the output string. No handle is closed here, because the cache hands the
 * same one out again on the next request.
 */
#include <gtest/gtest.h>

#include <string>

#include <unicode/ucnv.h>

#include "core/iconvconv.h"

namespace {

TEST(Iconv, DecodesAndSkipsBadBytes)
{
    uwstring out;
    EXPECT_TRUE(iconv_to_uwstring(iconv_cached("UTF-16LE", "ISO-8859-1"), "\x41\xE9", out));
    EXPECT_TRUE(out.Equals(uwstring(u"A\u00E9")));
    // FF cannot occur in UTF-8, so it is dropped, the rest is still converted and the call returns
    // true. The literal is split because "\xFFb" would be read as one longer hex escape.
    EXPECT_TRUE(iconv_to_uwstring(iconv_cached("UTF-16LE", "UTF-8"),
                                  "a\xFF"
                                  "b\xC3\xA4",
                                  out));
    EXPECT_TRUE(out.Equals(uwstring(u"ab\u00E4")));
    // A truncated sequence at the end is skipped as well.
    EXPECT_TRUE(iconv_to_uwstring(iconv_cached("UTF-16LE", "UTF-8"), "x\xC3", out));
    EXPECT_TRUE(out.Equals(uwstring(u"x")));
}

TEST(Iconv, LargeInputInSeveralPasses)
{
    const std::string big(20000, '\xE9');  // 40000 output bytes
    uwstring out;
    EXPECT_TRUE(iconv_to_uwstring(iconv_cached("UTF-16LE", "ISO-8859-1"), big, out));
    // Each input byte becomes one unit, so a wrong length would show input lost or repeated
    // between passes. The assertion ends the test before charAt(19999) could reach past a shorter
    // string.
    ASSERT_EQ(out.length(), 20000);
    EXPECT_EQ(out.charAt(19999), 0xE9);
}

TEST(Iconv, EncodingReportsFirstFailure)
{
    const iconv_t toLatin1 = iconv_cached("ISO-8859-1", "UTF-16LE");
    std::string out;
    // Both start with values that the checks below do not expect, so a result the function fails
    // to write shows up.
    uint32_t failure = 0;
    int consumed = -1;
    // Latin-1 has no euro sign: both are left out, but only the first is reported. The position
    // counts bytes from one, so 4 converted bytes give 5; the second euro at byte offset 8 does
    // not overwrite it.
    EXPECT_TRUE(iconv_from_uwstring_counted(toLatin1, uwstring(u"ab\u20ACc\u20ACd"), out, failure, consumed));
    EXPECT_EQ(out, "abcd");
    EXPECT_EQ(failure, 5u);  // two units (4 bytes) converted before the euro sign
    EXPECT_TRUE(iconv_from_uwstring_counted(toLatin1, uwstring(u"abc"), out, failure, consumed));
    // All bits set means that nothing failed; the consumed count is in bytes, 3 units of 2.
    EXPECT_EQ(failure, 0xFFFFFFFFu);
    EXPECT_EQ(consumed, 6);
    EXPECT_TRUE(iconv_from_uwstring(iconv_cached("CP1252", "UTF-16LE"), uwstring(u"\u20AC"), out));
    EXPECT_EQ(out, "\x80");
}

TEST(Iconv, MissingHandles)
{
    uwstring w;
    std::string out = "old";
    EXPECT_FALSE(iconv_bytes(iconv_invalid(), "x", out));
    EXPECT_TRUE(out.empty());
    // Empty input needs no converter and succeeds even with the invalid handle.
    EXPECT_TRUE(iconv_bytes(iconv_invalid(), "", out));
    EXPECT_FALSE(iconv_to_uwstring(nullptr, "x", w));
    // An unknown charset still yields a handle value, so callers have to ask iconv_usable before
    // relying on it.
    EXPECT_FALSE(iconv_usable(iconv_cached("UTF-16LE", "no-such-charset")));
}

TEST(Iconv, NamesGlibcLacksAndCaching)
{
    EXPECT_EQ(iconv_charset_name("macroman"), "MACINTOSH");
    EXPECT_EQ(iconv_charset_name(" UTF-8 "), "UTF-8");
    const iconv_t mac = iconv_cached("UTF-16LE", "MacRoman");
    ASSERT_TRUE(iconv_usable(mac));
    EXPECT_EQ(iconv_cached("UTF-16LE", "MacRoman"), mac);  // opened once
    uwstring out;
    EXPECT_TRUE(iconv_to_uwstring(mac, "\x8A", out));  // a-diaeresis in Mac Roman
    EXPECT_TRUE(out.Equals(uwstring(u"\u00E4")));
    std::string bytes;
    // The length is given because the input starts with a zero byte. 00 41 is "A" and 20 AC the
    // euro sign, which CP1252 stores as 80.
    EXPECT_TRUE(iconv_bytes(iconv_cached("CP1252", "UCS-2BE"), std::string("\0A\x20\xAC", 4), bytes));
    EXPECT_EQ(bytes, "A\x80");
}

// UTF-8 and UTF-16 converted without a converter give what the converters
// give, and whatever is not well-formed is left to the converters.
TEST(Iconv, WellFormedUtf8WithoutAConverterAsTheConvertersDoIt)
{
    // Pieces are joined at random, so a cut one can be completed by its neighbour: E2 82 followed
    // by 80 is the well-formed U+2080. "(NUL)" at index 3 stands for a zero byte, which a C string
    // cannot hold.
    static const char* const kPieces[] = {
        "a", " ", "\n", "(NUL)", "\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xEF\xBB\xBF", "\xEF\xBF\xBE",
        "\xEF\xBF\xBF", "\xF4\x8F\xBF\xBF",
        // The edges of each sequence length.
        "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80", "\xF0\x90\x80\x80",
        // Not well-formed: lone bytes, overlong forms, surrogates, past U+10FFFF, cut short.
        "\xFF", "\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\xC3", "\xC1\xBF",
        "\xF0\x8F\xBF\xBF", "\xF5\x80\x80\x80", "\xED\xBF\xBF"};
    const iconv_t toUtf16 = iconv_cached("UTF-16LE", "UTF-8");
    const iconv_t fromUtf16 = iconv_cached("UTF-8", "UTF-16LE");
    // The fixed seed gives the same inputs in each run, so a reported round number can be
    // reproduced. The upper bits are used because the low bits of such a generator repeat after
    // short periods.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    int wellFormed = 0, illFormed = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const int count = static_cast<int>(next() % 8);
        for (int i = 0; i < count; ++i) {
            const unsigned k = next() % (sizeof kPieces / sizeof kPieces[0]);
            bytes += k == 3 ? std::string(1, '\0') : std::string(kPieces[k]);
        }
        uwstring fast;
        uwstring slow;
        // The iconv result is made for ill-formed input too, since decode_to_uwstring is compared
        // with it in both cases.
        iconv_to_uwstring(toUtf16, bytes, slow);
        if (utf8_to_utf16_wellformed(bytes, fast)) {
            ++wellFormed;
            ASSERT_TRUE(fast.Equals(slow)) << round;
            // Back again: the same bytes as iconv and ICU's converter make.
            std::string back;
            std::string iconvBack;
            ASSERT_TRUE(utf16_to_utf8_wellformed(fast, back));
            iconv_from_uwstring(fromUtf16, fast, iconvBack);
            EXPECT_EQ(back, bytes) << round;
            EXPECT_EQ(iconvBack, bytes) << round;
        } else {
            ++illFormed;
        }
        // The library's own conversions agree with their converters either way.
        EXPECT_TRUE(decode_to_uwstring(bytes, "utf-8").Equals(slow)) << round;
        UErrorCode status = U_ZERO_ERROR;
        UConverter* icu = ucnv_open("UTF-8", &status);
        ASSERT_TRUE(U_SUCCESS(status));
        // UTF-8 yields at most one unit per byte, so this is ample, and the 2 extra units keep the
        // buffer non-empty for empty input.
        std::u16string icuUnits(bytes.size() * 2 + 2, u'\0');
        const int32_t n = ucnv_toUChars(icu, icuUnits.data(), static_cast<int32_t>(icuUnits.size()), bytes.data(),
                                        static_cast<int32_t>(bytes.size()), &status);
        ucnv_close(icu);
        uwstring native;
        native.AssignNative(bytes);
        EXPECT_TRUE(native.Equals(uwstring(icuUnits.data(), n))) << round;
    }
    // Both kinds must have turned up often enough, or the comparisons above would prove little.
    EXPECT_GT(wellFormed, 100);
    EXPECT_GT(illFormed, 100);

    // Lone surrogates are not well-formed UTF-16.
    std::string out;
    EXPECT_FALSE(utf16_to_utf8_wellformed(uwstring(u"a\xD800"
                                                   u"b"),
                                          out));
    EXPECT_FALSE(utf16_to_utf8_wellformed(uwstring(u"\xDC00"), out));
    // D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = U+1F600, four bytes in UTF-8.
    EXPECT_TRUE(utf16_to_utf8_wellformed(uwstring(u"\xD83D\xDE00"), out));
    EXPECT_EQ(out, "\xF0\x9F\x98\x80");
    EXPECT_TRUE(is_utf8_name(" utf8 "));
    EXPECT_FALSE(is_utf8_name("UTF-16"));
}

}  // namespace
