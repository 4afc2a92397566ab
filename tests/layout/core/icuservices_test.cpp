#include <gtest/gtest.h>

#include <string>

#include "core/icuservices.h"
#include "support/hostileinput.h"

namespace {

std::string breaks(const std::u16string& text, int uflag, int* result = nullptr)
{
    std::string mask(text.size() + 2, '#');
    const int r = find_line_breaks(text.data(), static_cast<int>(text.size() * 2), uflag, mask.data());
    if (result)
        *result = r;
    return mask;
}

TEST(IcuLocale, FirstCallSetAndTemporary)
{
    library_locale_init();
    ASSERT_NE(library_locale(), nullptr);
    EXPECT_STREQ(library_locale()->getName(), "en_GB");
    EXPECT_EQ(library_locale_set("de_DE"), 0);
    EXPECT_STREQ(library_locale()->getName(), "de_DE");
    library_locale_init();  // does not replace a locale set before
    EXPECT_STREQ(library_locale()->getName(), "de_DE");
    EXPECT_EQ(library_locale_set("xx_YY"), 0);  // well-formed without data
    {
        TTemporaryLocale temporary;
        EXPECT_STREQ(library_locale()->getName(), "en_GB");
    }
    EXPECT_STREQ(library_locale()->getName(), "xx_YY");
    const std::string tooLong(200, 'a');
    EXPECT_EQ(library_locale_set(tooLong.c_str()), -1);
    EXPECT_STREQ(library_locale()->getName(), "en_GB");
}

TEST(IcuLineBreaks, MaskByLocaleRulesAndBySpaces)
{
    library_locale_set("en_GB");
    int r = 0;
    EXPECT_EQ(breaks(u"ab cd", 1, &r), "XX XX##");
    EXPECT_EQ(r, 5);
    EXPECT_EQ(breaks(u"a b", 1, &r), "XXX##");
    EXPECT_EQ(r, 3);
    EXPECT_EQ(breaks(u"a b", 0, &r).substr(0, 3), "X X");
    EXPECT_EQ(r, 3);
    std::string mask(4, '#');
    EXPECT_EQ(find_line_breaks(u"abcd", 7, 1, mask.data()), 3);  // 7 bytes: 3 units
    EXPECT_EQ(mask, "XXX#");
    EXPECT_EQ(find_line_breaks(u"", 0, 1, mask.data()), 0);
}

TEST(IcuRegex, WholeInputMatchTypedHandlesAndBadPatterns)
{
    const uint32_t digits = regex_create("[0-9]+", 0);
    ASSERT_NE(digits, 0u);
    EXPECT_EQ(regex_match(digits, "12345"), 1);
    EXPECT_EQ(regex_match(digits, "a12345"), 0);
    EXPECT_EQ(regex_match(0, "1"), 0);
    EXPECT_EQ(regex_create("(unclosed", 0), 0u);
    const uint32_t nocase = regex_create("stra\xC3\x9F"
                                         "e",
                                         2 /* UREGEX_CASE_INSENSITIVE */);
    EXPECT_EQ(regex_match(nocase,
                          "STRA\xC3\x9F"
                          "E"),
              1);
    // A regex id is not a transliterator.
    char out[8];
    EXPECT_EQ(translit_exec(digits, "x", out, sizeof out), -1);
    icu_handle_close(digits);
    EXPECT_EQ(regex_match(digits, "1"), 0);
    icu_handle_close(nocase);
    icu_handle_close(0);
}

TEST(IcuRegex, CatastrophicPatternTimesOut)
{
    // The first branch backtracks exponentially before the second, which
    // matches, is tried: without a limit a long input would take longer
    // than the universe exists and then match. A short one matches, so the
    // refusal of the long one is the limit's, not a mismatch.
    const uint32_t evil = regex_create("(a+)+b|a*!", 0);
    ASSERT_NE(evil, 0u);
    EXPECT_EQ(regex_match(evil, "aaaa!"), 1);
    const auto input = [](int n) { return std::string(static_cast<size_t>(n), 'a') + "!"; };
    EXPECT_EQ(regex_match(evil, input(100).c_str()), 0);
    // The limit counts the matcher's steps: twice the input takes no more
    // time than the input, where backtracking would take 2^100 times as
    // long.
    const double growth = ovtest::DoublingGrowth([&](int n) { EXPECT_EQ(regex_match(evil, input(n).c_str()), 0); }, 100,
                                                 2);
    EXPECT_LT(growth, ovtest::kLinearGrowth);
    icu_handle_close(evil);
}

TEST(IcuTransliterator, BufferProtocol)
{
    const uint32_t t = translit_create("Any-Upper", nullptr);
    ASSERT_NE(t, 0u);
    char out[16];
    EXPECT_EQ(translit_exec(t, "abcdefghij", out, 10), 10);  // result needs 10 bytes and a NUL
    EXPECT_EQ(translit_exec(t, "abcdefghij", out, 11), 0);
    EXPECT_STREQ(out, "ABCDEFGHIJ");
    icu_handle_close(t);
    EXPECT_EQ(translit_exec(t, "x", out, sizeof out), -1);

    const uint32_t rules = translit_create("test-rules", "a > b;");
    ASSERT_NE(rules, 0u);
    EXPECT_EQ(translit_exec(rules, "banana", out, sizeof out), 0);
    EXPECT_STREQ(out, "bbnbnb");
    icu_handle_close(rules);
    EXPECT_EQ(translit_create("No-Such-Transliterator", nullptr), 0u);
    EXPECT_EQ(translit_create("bad", "a > ;;; >>> <"), 0u);
}

}  // namespace
