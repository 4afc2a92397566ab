// The text functions of the name searches: escapes, wildcard patterns,
// folding to ASCII and matching.

#include "foundation/txtutils.h"

#include <gtest/gtest.h>

TEST(TextSearch, EscapesRoundTrip)
{
    const QString text = QString("a\nb\tc\\d") + QChar(6) + QChar(0) + QString::fromUtf8("😀");
    const QString escaped = EscapeText(text);
    EXPECT_EQ(escaped, QString("a\\nb\\tc\\\\d\\i\\z") + QString::fromUtf8("😀"));
    // The zero character comes back as nothing; "\s" is the given character.
    EXPECT_EQ(UnescapeText(escaped, u'"'), text.left(text.size() - 3) + QString::fromUtf8("😀"));
    EXPECT_EQ(UnescapeText("x\\sy\\", u'\''), "x'y");
}

// Every character a wildcard can hold, other than * and ?, stands for
// itself.
TEST(TextSearch, WildcardsMatchEveryOtherCharacterLiterally)
{
    EXPECT_EQ(WildcardToRegex("list.pdf"), "^list\\.pdf$");
    EXPECT_EQ(WildcardToRegex("*"), "^.*$");
    const QString literal = "a+b.c(d)[e]{f}|g^h$i\\j#k-l&m~n/o \"p'q,r:s;t=u<v>w!x@y%z`";
    EXPECT_TRUE(TIcuRegex(WildcardToRegex(literal)).Match(literal));
    for (const QString& special :
         {QString("a+"), QString("x{2}"), QString("(a|b)"), QString("[ab]"), QString("a\\d")}) {
        TIcuRegex re(WildcardToRegex(special));
        ASSERT_TRUE(re.IsValid()) << special.toStdString();
        EXPECT_TRUE(re.Match(special)) << special.toStdString();
    }
    EXPECT_FALSE(TIcuRegex(WildcardToRegex("a+")).Match("aa"));
    EXPECT_FALSE(TIcuRegex(WildcardToRegex("x{2}")).Match("xx"));
    EXPECT_TRUE(TIcuRegex(WildcardToRegex("C++ *")).Match("C++ Club"));
    EXPECT_TRUE(TIcuRegex(WildcardToRegex("a?c")).Match("a+c"));
    EXPECT_FALSE(TIcuRegex("(").IsValid());
    EXPECT_FALSE(TIcuRegex("(").Match("("));
}

TEST(TextSearch, NamesAreFoldedToAsciiBeforeMatching)
{
    EXPECT_EQ(FoldToAscii(QString::fromUtf8("Jürgen Weiß Zoë")), "Jurgen Weiss Zoe");
    const TIcuRegex re(WildcardToRegex(FoldToAscii(QString::fromUtf8("M*ller"))));
    EXPECT_TRUE(re.Match(FoldToAscii(QString::fromUtf8("Müller"))));
    EXPECT_FALSE(re.Match(FoldToAscii(QString::fromUtf8("Meier"))));
    const TIcuRegex anyCase(WildcardToRegex("m*LLER"), true);
    EXPECT_TRUE(anyCase.Match("Mueller"));
}
