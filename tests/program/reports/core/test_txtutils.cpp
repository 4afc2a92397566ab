// Escapes, splitting, wildcards, and the library's transliteration and
// regular expressions as the name searches use them.

#include "program/reports/reporttestenv.h"
#include "reports/txtutils.h"

using txtutils::EscapeText;
using txtutils::RegexCreate;
using txtutils::RegexFree;
using txtutils::RegexMatch;
using txtutils::SplitAtChar;
using txtutils::UnescapeText;

TEST(TextSearch, EscapesSplitsAndWildcards)
{
    // The NUL is appended as a QChar because inside the literal it would end the string.
    const QString text = QString("a\nb\tc\\d") + QChar(6) + QChar(0) + QString::fromUtf8("😀");
    const QString escaped = EscapeText(text);
    EXPECT_EQ(escaped, QString("a\\nb\\tc\\\\d\\i\\z") + QString::fromUtf8("😀"));
    // NUL does not survive the round trip: text has 11 UTF-16 units, left(8) keeps all up to
    // U+0006, and only the emoji's two units are put back.
    EXPECT_EQ(UnescapeText(escaped, u'"'), text.left(text.size() - 3) + QString::fromUtf8("😀"));
    // \s becomes the quote character passed in, and a lone backslash at the end is dropped.
    EXPECT_EQ(UnescapeText("x\\sy\\", u'"'), "x\"y");
    QStringList parts;
    SplitAtChar("a,b,", u',', parts);
    EXPECT_EQ(parts, QStringList({"a", "b", ""}));
    // parts still holds three entries here; the call replaces them, and empty text yields one
    // empty part, not none.
    SplitAtChar("", u',', parts);
    EXPECT_EQ(parts, QStringList({""}));
    EXPECT_EQ(txtutils::WildcardToRegex("list.pdf"), "^list\\.pdf$");
    EXPECT_EQ(txtutils::WildcardToRegex("*"), "^.*$");
    EXPECT_EQ(txtutils::WildcardToRegex("M?y(er)"), "^M.y\\(er\\)$");
}

TEST(TextSearch, NameSearchThroughTheLayoutLibrary)
{
    UseBuiltLayoutLibrary();
    EXPECT_EQ(txtutils::FoldToAscii(QString::fromUtf8("Jürgen Weiß Zoë")), "Jurgen Weiss Zoe");
    // Pattern and names are folded alike, so M*ller becomes ^M.*ller$ and matches Müller as
    // Muller.
    const icu_handle re = RegexCreate(txtutils::WildcardToRegex(txtutils::FoldToAscii(QString::fromUtf8("M*ller"))));
    ASSERT_NE(re, 0u);
    EXPECT_TRUE(RegexMatch(re, txtutils::FoldToAscii(QString::fromUtf8("Müller"))));
    EXPECT_FALSE(RegexMatch(re, txtutils::FoldToAscii(QString::fromUtf8("Meier"))));
    RegexFree(re);
    EXPECT_THROW(RegexMatch(0, "x"), std::invalid_argument);
}
