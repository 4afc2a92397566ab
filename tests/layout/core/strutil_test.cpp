/*
 * Pins down the string helpers: tokenizer, number parsing and formatting, comparison, escaping,
 * bounded binary reads, paths and placeholder texts. The tests call the functions directly and
 * compare exact results, many from small tables, so they also record how odd input is treated. The
 * parsers return a value and write an error position through a pointer, with -1 for success. The
 * path tests set environment variables that stay set for the rest of the process, so a test that
 * needs one missing has to unset it first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "core/strutil.h"

namespace {

// Takes the tokenizer by reference and leaves it at its end, so that the caller can go on to test
// the exhausted state.
std::vector<std::string> tokens(TStringTokenizer& t)
{
    std::vector<std::string> out;
    while (t.HasMoreTokens())
        out.push_back(t.NextToken());
    return out;
}

TEST(Tokenizer, DelimitersQuotesAndEnd)
{
    TStringTokenizer a("a; b;;c", "; ", false);
    // The second argument is a set of characters, and neighbouring delimiters yield no empty
    // tokens: "; " and ";;" each separate once.
    EXPECT_EQ(tokens(a), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(a.HasMoreTokens());
    EXPECT_THROW(a.NextToken(), parse_error);

    // With true as the third argument the delimiters come back as tokens of their own.
    TStringTokenizer b("a,b", ",", true);
    EXPECT_EQ(tokens(b), (std::vector<std::string>{"a", ",", "b"}));

    TStringTokenizer c("x 'a b' y", " ", false);
    // Inside quotes delimiters lose their meaning, and the quotes themselves are removed from the
    // token.
    c.SetQuotes("\"'");
    EXPECT_EQ(tokens(c), (std::vector<std::string>{"x", "a b", "y"}));

    TStringTokenizer d("version=\"1.0\" encoding='UTF-8'", " =", false);
    d.SetQuotes("\"'");
    EXPECT_EQ(tokens(d), (std::vector<std::string>{"version", "1.0", "encoding", "UTF-8"}));
}

TEST(Numbers, IntegerParsers)
{
    struct Case {
        const char* text;
        int value;
        int err;
    };
    for (const Case& c :
         {Case{" -12 ", -12, -1}, Case{"12a", 0, 2}, Case{"--5", 5, -1}, Case{"", 0, -1}, Case{"1 2", 0, 2},
          Case{"2147483647", 2147483647, -1}, Case{"-2147483648", INT32_MIN, -1}, Case{"2147483648", 0, 9}}) {
        // No case expects 7, so an error position that is not written would be noticed.
        int err = 7;
        EXPECT_EQ(str_to_int(c.text, &err), c.value) << c.text;
        // The position is the zero-based index of the offending character: 2 for "12a", and 9 for
        // "2147483648", whose last digit leaves the int range. Two minus signs cancel out, and
        // empty text is 0 without an error.
        EXPECT_EQ(err, c.err) << c.text;
    }
    EXPECT_EQ(str_to_int_zero("x"), 0);
    // A leading "$" or "x" marks hexadecimal, 1F being 1 * 16 + 15 = 31, but "0x" is not accepted.
    // Malformed, empty or overflowing text gives the default, whereas text of blanks alone gives
    // 0.
    EXPECT_EQ(str_to_int_def("$1F", 9), 31);
    EXPECT_EQ(str_to_int_def("x10", 9), 16);
    EXPECT_EQ(str_to_int_def("0x10", 9), 9);
    EXPECT_EQ(str_to_int_def("", 9), 9);
    EXPECT_EQ(str_to_int_def("   ", 9), 0);
    EXPECT_EQ(str_to_int_def(" -$10 ", 9), -16);
    EXPECT_EQ(str_to_int_def("99999999999", 9), 9);
}

TEST(Numbers, DoubleParsers)
{
    int err = 0;
    EXPECT_DOUBLE_EQ(str_to_double("3,25", &err), 3.25);
    EXPECT_EQ(err, -1);
    // Exponents are refused at the index of the "e", although is_number_char accepts "E".
    EXPECT_EQ(str_to_double("1e5", &err), 0.0);
    EXPECT_EQ(err, 1);
    EXPECT_DOUBLE_EQ(str_to_double(" -.5 ", &err), -0.5);
    EXPECT_EQ(err, -1);
    EXPECT_EQ(str_to_double("", &err), 0.0);
    EXPECT_EQ(err, -1);
    // The variant with a given separator reports empty text as an error at 0, unlike str_to_double
    // above.
    EXPECT_EQ(str_to_double_sep("", ".", &err), 0.0);
    EXPECT_EQ(err, 0);
    EXPECT_DOUBLE_EQ(str_to_double_sep("2;5", ";", &err), 2.5);
    EXPECT_EQ(str_to_double_sep("2,5", ";", &err), 0.0);
    EXPECT_EQ(err, 1);
    EXPECT_FALSE(is_number_char('\0'));
    EXPECT_TRUE(is_number_char('E'));
}

TEST(Numbers, Formatting)
{
    // The second argument is the number of decimals: the integer is written with the point moved,
    // and small values are padded with zeros, so 5 with 2 decimals is 0.05.
    EXPECT_EQ(fixed_to_text(12345, 2), "123.45");
    EXPECT_EQ(fixed_to_text(5, 2), "0.05");
    EXPECT_EQ(fixed_to_text(-7, 0), "-7");
    EXPECT_EQ(fixed_to_text(-305, 1), "-30.5");
    EXPECT_EQ(fixed_to_text(500, 3), "0.500");
    // The magnitude of INT32_MIN does not fit an int, so a plain negation would overflow here.
    EXPECT_EQ(fixed_to_text(INT32_MIN, 3), "-2147483.648");
    EXPECT_EQ(int_to_text(-305), "-305");
    EXPECT_EQ(double_to_text(1.5), "1.500000");
    // Whatever the value, what "%lf" writes: ties, tiny and huge values,
    // negative zero, values that round to zero, the special values.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.0000005,
                                  0.0000015,
                                  -0.0000004,
                                  2.5e-7,
                                  0.1,
                                  1.0 / 3,
                                  12.0000005,
                                  1e15 + 0.3,
                                  1e300,
                                  -1.7976931348623157e308,
                                  5e-324,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    // A fixed non-zero start makes the values the same in each run; from zero the shifts and XORs
    // would stay at zero.
    uint64_t bits = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < 2000; ++i) {
        bits ^= bits << 13, bits ^= bits >> 7, bits ^= bits << 17;
        // Dividing by 1024 is exact in binary and produces true ties at the sixth decimal: 8 /
        // 1024 = 0.0078125 lies midway between 0.007812 and 0.007813. The next line adds half a
        // unit of the sixth decimal, which mostly lands just beside a tie.
        values.push_back(static_cast<double>(static_cast<int64_t>(bits % 2000000001u) - 1000000000) / 1024.0);
        values.push_back(static_cast<double>(bits % 100000000u) / 1e6 + 0.0000005);
    }
    for (double v : values) {
        // The longest text is that of the largest magnitude: sign, 309 digits, point and 6
        // decimals, 317 characters.
        char expected[512];
        std::snprintf(expected, sizeof expected, "%lf", v);
        EXPECT_EQ(double_to_text(v), expected) << v;
    }
    EXPECT_EQ(hex_byte(0x1AB), "AB");
    EXPECT_EQ(hex_word(0xBEEF), "BEEF");
    unsigned char n = 11;
    nibble_to_hex(n);
    EXPECT_EQ(n, 'B');
    // The second argument counts hex digits per line, so 4 puts two bytes on each. Every line ends
    // with a newline, and empty input still gives one.
    EXPECT_EQ(hex_dump("\x01\x02\x03", 4), "0102\n03\n");
    EXPECT_EQ(hex_dump("", 4), "\n");
}

TEST(Text, TrimCompareAffixes)
{
    EXPECT_EQ(trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(trim_quotes(" 'Arial' "), "Arial");
    EXPECT_EQ(compare_text("\xE4", "a"), -1);  // signed bytes
    // Here E4 ranks as 228, above "a" at 97, the opposite of compare_text.
    EXPECT_EQ(compare_text_nocase("\xE4", "a"), 1);
    EXPECT_EQ(compare_text_nocase("abc", "ABC"), 0);
    EXPECT_EQ(compare_text_nocase("ab", "ABC"), -1);
    // From offset 2 the text has 5 letters against 6, and a shorter text that matches so far sorts
    // first.
    EXPECT_EQ(compare_at_nocase("xxROTAT", 2, "rotate", 6), -1);
    EXPECT_EQ(compare_at_nocase("xxROTATE", 2, "rotate", 6), 0);
    EXPECT_EQ(compare_prefix_nocase("abcX", "ABCY", 3), 0);
    EXPECT_TRUE(starts_with("Helvetica-Bold", "helv", true));
    EXPECT_FALSE(starts_with("Helvetica-Bold", "helv", false));
    EXPECT_TRUE(ends_with("file.PDF", ".pdf", true));
    EXPECT_FALSE(ends_with("f", ".pdf", true));
    // The count is cut at the end of the text, and a start equal to the length gives an empty
    // result.
    EXPECT_EQ(safe_substr("abc", 1, 5), "bc");
    EXPECT_EQ(safe_substr("abc", 3, 1), "");
    EXPECT_EQ(to_upper("a\xE4z"), "A\xE4Z");
}

TEST(Text, Escaping)
{
    std::string t = "ab<&>\r\n";
    escape_xml_text(t, 2);
    // CR LF becomes a single <BR/>; the attribute form below writes LF as &#10; and drops CR.
    EXPECT_EQ(t, "ab&lt;&amp;&gt;<BR/>");
    std::string a = "\"'<\n\r";
    escape_xml_attribute(a);
    EXPECT_EQ(a, "&quot;&apos;&lt;&#10;");
    // A double quote is written as \s, so the escaped text holds no quote character.
    EXPECT_EQ(escape_backslash("\n\""), "\\n\\s");
    const std::string all("\x00\x06\x07\x08\t\n\v\f\r\"\\x", 12);
    EXPECT_EQ(unescape_backslash(escape_backslash(all)), all);
    // \i stands for byte 06, an unknown escape keeps its letter without the backslash, and a lone
    // backslash at the end is dropped.
    EXPECT_EQ(unescape_backslash("\\i\\q\\"), "\x06q");
}

TEST(Binary, LittleEndianReadersAreBounded)
{
    const std::string data("\x01\x02\x03\x04\x05", 5);
    size_t pos = 0;
    EXPECT_EQ(read_byte(data, pos), 1);
    EXPECT_EQ(read_word_le(data, pos), 0x0302);
    EXPECT_EQ(pos, 3u);
    // Two bytes are left and four are needed: the reader throws and leaves the position alone.
    // From position 1 the same read fits exactly.
    EXPECT_THROW(read_long_le(data, pos), format_error);
    EXPECT_EQ(pos, 3u);
    pos = 1;
    EXPECT_EQ(read_long_le(data, pos), 0x05040302u);
}

TEST(Paths, PosixForms)
{
    std::string p = " /tmp//a///b ";
    normalize_path(p);
    EXPECT_EQ(p, "/tmp/a/b");
    p = "a\\\\b";  // backslashes are ordinary bytes
    normalize_path(p);
    EXPECT_EQ(p, "a\\\\b");

    struct AbsCase {
        const char* path;
        bool absolute;
    };
    // Drive letters and backslashes have no special meaning here. Blanks and quotes around a path
    // are ignored for the decision.
    for (const AbsCase& c : {AbsCase{"/x", true}, AbsCase{"x/y", false}, AbsCase{"d:/x", false}, AbsCase{"\\x", false},
                             AbsCase{" \"/a b\" ", true}}) {
        std::string s = c.path;
        EXPECT_EQ(is_absolute_path(s), c.absolute) << c.path;
    }

    // A dot in a folder name starts no extension; in "f.tar.gz" only the last dot counts.
    EXPECT_EQ(extract_file_ext("/a.b/file"), "");
    EXPECT_EQ(extract_file_base("/a/f.tar.gz"), "f.tar");
    // The folder keeps its final slash, so folder and file name put together give the path again.
    EXPECT_EQ(extract_file_dir("/a/b/f.txt"), "/a/b/");
    EXPECT_EQ(extract_file_dir("f.txt"), "");
    EXPECT_EQ(extract_file_name("/a/b/"), "");
    EXPECT_EQ(join_path("/a", "/b"), "/a/b");
    EXPECT_EQ(join_path("/a/", "b"), "/a/b");
    EXPECT_EQ(join_path("", "b"), "b");
    EXPECT_EQ(join_path("/a", "/"), "/a/");
    EXPECT_EQ(change_file_ext("/x/f.txt", "pdf"), "/x/f.pdf");
    EXPECT_EQ(change_file_ext("/x/f.txt", ".XSI"), "/x/f.XSI");
    EXPECT_EQ(change_file_ext("/x/f.txt", ""), "/x/f");
}

TEST(Paths, ResolveKeepsQuotesAndNeverExpands)
{
    // Quotes stay when the path contains a blank and are removed when it does not.
    EXPECT_EQ(resolve_path("/base", "\"/a b/x\""), "\"/a b/x\"");
    EXPECT_EQ(resolve_path("/base", "\"/ab/x\""), "/ab/x");
    EXPECT_EQ(resolve_path("/base/", "sub//f.xml"), "/base/sub/f.xml");
    EXPECT_EQ(resolve_path("", "f.xml"), "f.xml");
    // The variable is set on purpose, so that an expansion would be visible in the results; both
    // spellings have to stay as they are.
    setenv("OVL_TEST_DIR", "/etc", 1);
    EXPECT_EQ(resolve_path("/base", "$OVL_TEST_DIR/passwd"), "/base/$OVL_TEST_DIR/passwd");
    EXPECT_EQ(resolve_path("/base", "%OVL_TEST_DIR%/x"), "/base/%OVL_TEST_DIR%/x");
    // Only the first two letters of the language go into the path, "de" from "deDE"; an absolute
    // path takes neither base nor language.
    EXPECT_EQ(resolve_path3("/base", "f.ppd", "deDE"), "/base/de/f.ppd");
    EXPECT_EQ(resolve_path3("/base", "/abs/f.ppd", "deDE"), "/abs/f.ppd");
}

TEST(Paths, ExpandEnvForProgramTexts)
{
    unsetenv("OVL_TEST_HOME");
    EXPECT_EQ(expand_env("$OVL_TEST_HOME/x %OVL_TEST_HOME%"), "$OVL_TEST_HOME/x %OVL_TEST_HOME%");
    setenv("OVL_TEST_HOME", "/home/u", 1);
    EXPECT_EQ(expand_env("$OVL_TEST_HOME/x %OVL_TEST_HOME%"), "/home/u/x /home/u");
    // Signs that name no variable: a single "%" is doubled, "%%" vanishes, "$" before a blank is
    // dropped and "$" at the end stays.
    EXPECT_EQ(expand_env("50%"), "50%%");
    EXPECT_EQ(expand_env("US$ 5"), "US 5");
    EXPECT_EQ(expand_env("a%%b"), "ab");
    EXPECT_EQ(expand_env("cost$"), "cost$");
    std::string p = "$OVL_TEST_HOME/f";
    EXPECT_TRUE(expand_env_absolute(p));
    EXPECT_EQ(p, "/home/u/f");
}

TEST(Paths, FileSearch)
{
    const std::string dir = ::testing::TempDir();
    const std::string file = dir + "/ovl_find_me.ppd";
    std::ofstream(file) << "x";
    EXPECT_TRUE(file_exists(file));
    EXPECT_FALSE(file_exists(dir));  // folders are not files
    // The folder list is split at semicolons, and blanks around an entry or an empty entry at the
    // end do no harm.
    EXPECT_EQ(find_file_in_path("/nonexistent; " + dir + " ;", "ovl_find_me.ppd"),
              join_path_normalized(dir, "ovl_find_me.ppd"));
    EXPECT_EQ(find_file_in_path("/nonexistent", "ovl_find_me.ppd"), "");
    std::remove(file.c_str());
}

TEST(FormatArgs, PlaceholdersAndEscapes)
{
    EXPECT_EQ(format_args("Line: $1 Col: $2 Error: $3", {"7", "12", "Mismatched end tag 'a'"}),
              "Line: 7 Col: 12 Error: Mismatched end tag 'a'");
    // $4 and $0 have no argument and vanish, while a "$" without a digit stays.
    EXPECT_EQ(format_args("a$4b$0c$", {"x"}), "abc$");
    // An unknown escape keeps its backslash here, unlike in unescape_backslash.
    EXPECT_EQ(format_args("\\$1 \\n\\t\\i \\x", {"v"}), "$1 \n\t\x06 \\x");
}

TEST(CharsetAliases, WindowsNamesMapToCodePages)
{
    const auto& m = charset_alias_map();
    EXPECT_EQ(m.GetOrKey("WINDOWS-1252"), "CP1252");
    EXPECT_EQ(m.GetOrKey("windows-874"), "CP874");
    EXPECT_EQ(m.GetOrKey("UTF-8"), "UTF-8");
    // GetOrKey returns the key itself when there is no alias; whoever adds an alias has to raise
    // this count.
    EXPECT_EQ(m.Count(), 10);
}

}  // namespace
