/*
 * Checks uwstring, a string of UTF-16 units, and its helpers at their limits: conversions,
 * substrings, surrogate pairs, trimming and numbering. Lengths and positions count units, not
 * characters, and results are compared through Equals. The tests share no state.
 */
#include <gtest/gtest.h>

#include "core/uwstring.h"

namespace {

TEST(Uwstring, ConversionsAtTheBorders)
{
    // The narrow constructor reads bytes as CP1252, where 80 is the euro sign; AssignNative below
    // reads UTF-8 instead.
    const uwstring w("\xE4\x80");
    ASSERT_EQ(w.length(), 2);
    EXPECT_EQ(w.charAt(0), 0x00E4);
    EXPECT_EQ(w.charAt(1), 0x20AC);
    EXPECT_EQ(uwstring(u"\u00E4").ToUTF8(), "\xC3\xA4");
    uwstring n(u"keep");
    n.AssignNative("gr\xC3\xBC\xC3\x9F");
    EXPECT_TRUE(n.Equals(uwstring(u"grüß")));
    // Four units of two bytes each, whatever the UTF-8 length was.
    EXPECT_EQ(n.ByteLength(), 8);
    EXPECT_EQ(uwstring(u"x\U0001F600").ToUTF8(), "x\xF0\x9F\x98\x80");
}

TEST(Uwstring, Construction)
{
    EXPECT_EQ(uwstring(u"abc", 2).length(), 2);
    // A length of -1 means up to the terminating zero.
    EXPECT_EQ(uwstring(u"abc", -1).length(), 3);
    const uwstring dots(3, u'.');
    EXPECT_TRUE(dots.Equals(uwstring(u"...")));
    EXPECT_TRUE(uwstring(static_cast<const char*>(nullptr)).isEmpty());
}

TEST(Uwstring, SubstringsAndLength)
{
    const uwstring s(u"abcdefg");
    EXPECT_TRUE(s.Mid(2, 3).Equals(uwstring(u"cde")));
    // A count of -1, or one past the end, takes the rest of the string.
    EXPECT_TRUE(s.Mid(5, -1).Equals(uwstring(u"fg")));
    EXPECT_TRUE(s.Mid(5, 100).Equals(uwstring(u"fg")));
    EXPECT_TRUE(uwstring_safe_mid(s, 7, 1).isEmpty());
    uwstring a(u"ab");
    // SetLength fills with the given character when it grows the string and cuts when it shrinks
    // it.
    a.SetLength(5, u'.');
    EXPECT_TRUE(a.Equals(uwstring(u"ab...")));
    uwstring b(u"abcdefg");
    b.SetLength(5, u'.');
    EXPECT_TRUE(b.Equals(uwstring(u"abcde")));
}

TEST(Uwstring, SurrogatePairs)
{
    const uwstring s(u"\U0001F600");
    EXPECT_TRUE(s.IsSurrogatePairAt(0));
    EXPECT_EQ(s.CodePointAt(0), 0x1F600);
    // Index 1 is the second half of the pair, where no code point starts; the result is 0, as for
    // an index out of range.
    EXPECT_EQ(s.CodePointAt(1), 0);
    EXPECT_FALSE(s.IsSurrogatePairAt(1));
    EXPECT_EQ(s.CodePointAt(-1), 0);
}

TEST(Uwstring, BlankAndTrimEdges)
{
    EXPECT_TRUE(uwstring_is_blank(uwstring()));
    EXPECT_TRUE(uwstring_is_blank(uwstring(u"   ")));
    EXPECT_FALSE(uwstring_is_blank(uwstring(u"\t")));
    EXPECT_EQ(uwstring(u"aab").FindFirstNot(u'a'), 2);
    // Blank, tab and line-end runs at either edge shrink to one blank instead of vanishing, so
    // "\t\t" becomes " ".
    EXPECT_TRUE(uwstring_trim_edges(uwstring(u"\n\t  Hello world \r\n")).Equals(uwstring(u" Hello world ")));
    EXPECT_TRUE(uwstring_trim_edges(uwstring(u"Hello")).Equals(uwstring(u"Hello")));
    EXPECT_TRUE(uwstring_trim_edges(uwstring(u"\t\t")).Equals(uwstring(u" ")));
    EXPECT_TRUE(uwstring_trim_edges(uwstring()).isEmpty());
}

TEST(Uwstring, Numbering)
{
    // M + CM + XC + IV = 1000 + 900 + 90 + 4. Numbers outside 1 to 3999 give an empty string.
    EXPECT_TRUE(int_to_roman_upper(1994).Equals(uwstring(u"MCMXCIV")));
    EXPECT_TRUE(int_to_roman_lower(4).Equals(uwstring(u"iv")));
    EXPECT_TRUE(int_to_roman_upper(0).isEmpty());
    EXPECT_TRUE(int_to_roman_upper(4000).isEmpty());
    EXPECT_TRUE(int_to_roman_upper(3999).Equals(uwstring(u"MMMCMXCIX")));
    EXPECT_TRUE(int_to_uwstring(-305).Equals(uwstring(u"-305")));
    EXPECT_TRUE(int_to_uwstring(0).Equals(uwstring(u"0")));
}

}  // namespace
