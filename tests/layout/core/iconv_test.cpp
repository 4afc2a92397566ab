#include <gtest/gtest.h>

#include <string>

#include "core/iconvconv.h"

namespace {

TEST(Iconv, DecodesAndSkipsBadBytes)
{
    uwstring out;
    EXPECT_TRUE(iconv_to_uwstring(iconv_cached("UTF-16LE", "ISO-8859-1"), "\x41\xE9", out));
    EXPECT_TRUE(out.Equals(uwstring(u"A\u00E9")));
    EXPECT_TRUE(iconv_to_uwstring(iconv_cached("UTF-16LE", "UTF-8"), "a\xFF" "b\xC3\xA4", out));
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
    ASSERT_EQ(out.length(), 20000);
    EXPECT_EQ(out.charAt(19999), 0xE9);
}

TEST(Iconv, EncodingReportsFirstFailure)
{
    const iconv_t toLatin1 = iconv_cached("ISO-8859-1", "UTF-16LE");
    std::string out;
    uint32_t failure = 0;
    int consumed = -1;
    EXPECT_TRUE(iconv_from_uwstring_counted(toLatin1, uwstring(u"ab\u20ACc\u20ACd"), out, failure, consumed));
    EXPECT_EQ(out, "abcd");
    EXPECT_EQ(failure, 5u);  // two units (4 bytes) converted before the euro sign
    EXPECT_TRUE(iconv_from_uwstring_counted(toLatin1, uwstring(u"abc"), out, failure, consumed));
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
    EXPECT_TRUE(iconv_bytes(iconv_invalid(), "", out));
    EXPECT_FALSE(iconv_to_uwstring(nullptr, "x", w));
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
    EXPECT_TRUE(iconv_bytes(iconv_cached("CP1252", "UCS-2BE"), std::string("\0A\x20\xAC", 4), bytes));
    EXPECT_EQ(bytes, "A\x80");
}

} // namespace
