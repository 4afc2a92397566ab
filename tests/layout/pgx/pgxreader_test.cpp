// The PGX reader: line splitting, the shared argument readers and the
// records each mnemonic makes.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>

#include "drivers/pgx/pgxformat.h"
#include "drivers/pgx/pgxparser.h"

namespace {

// Null stands for a line the parser does not take, so tests that go on to read arguments rely on
// the line being accepted. The parser is static and serves every call.
std::unique_ptr<TPgxRecord> parse(const std::string& line)
{
    static TPgxParser parser;
    auto record = std::make_unique<TPgxRecord>(0);
    if (!parser.ParseLineInto(line, *record))
        return nullptr;
    return record;
}

TEST(PgxLines, SplitsAtLineFeedsAndDropsOneCarriageReturn)
{
    // The empty line between DS and DF is kept, so line positions are not shifted.
    EXPECT_EQ(pgx_split_lines("V 1.0\r\nDS\r\n\nDF"), (std::vector<std::string>{"V 1.0", "DS", "", "DF"}));
    // A final line feed ends the last line and does not start an empty one.
    EXPECT_EQ(pgx_split_lines("A\nB\n"), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(pgx_split_lines("A\r"), (std::vector<std::string>{"A"}));
    // Of two carriage returns before a line feed only one goes, which leaves "\r" as the second
    // line.
    EXPECT_EQ(pgx_split_lines("\r\n\r\r\n"), (std::vector<std::string>{"", "\r"}));
    EXPECT_TRUE(pgx_split_lines("").empty());
}

TEST(PgxNumbers, IntegersSaturateAndDoublesTakeEitherSeparator)
{
    // Signs multiply, so "-+-7" gives 7. Text that is not wholly an integer gives 0: "1.5" is 0,
    // not 1. Values out of range stop at the nearest limit.
    const struct {
        const char* text;
        int value;
    } ints[] = {
        {"12", 12},
        {" -+-7 ", 7},
        {"--5", 5},
        {"1.5", 0},
        {"", 0},
        {"x", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999999999999", INT_MIN},
        {"+", 0},
    };
    for (const auto& c : ints)
        EXPECT_EQ(pgx_parse_int(c.text), c.value) << c.text;
    // Exponents and a second separator make the whole text invalid, so "1e5" and "1.2.3" give 0
    // and not their leading part.
    const struct {
        const char* text;
        double value;
    } doubles[] = {
        {"1,5", 1.5},   {"-0.500000", -0.5}, {".25", 0.25}, {"3.", 3.0},         {"1e5", 0.0},
        {"1.2.3", 0.0}, {"", 0.0},           {".", 0.0},    {"12.000000", 12.0}, {"--2", 2.0},
    };
    for (const auto& c : doubles)
        EXPECT_EQ(pgx_parse_double(c.text), c.value) << c.text;
}

TEST(PgxEscapes, RoundTripEveryByteButFifteen)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        if (b != 15)  // shares "\i" with byte 6
            all += static_cast<char>(b);
    // With no line break or quote left, the result fits inside a quoted argument on a single line.
    const std::string escaped = pgx_escape(all);
    EXPECT_EQ(escaped.find('\n'), std::string::npos);
    EXPECT_EQ(escaped.find('\r'), std::string::npos);
    EXPECT_EQ(escaped.find('"'), std::string::npos);
    EXPECT_EQ(pgx_unescape(escaped), all);
    EXPECT_EQ(pgx_escape_word("a b"), "a\\_b");
    // "\_" is a blank, an unknown escape such as "\q" keeps its letter, and a lone backslash at
    // the end is dropped.
    EXPECT_EQ(pgx_unescape("a\\_b\\q\\"), "a bq");
}

TEST(PgxReader, ArgumentsByMnemonic)
{
    // The text is the rest of the line after the two coordinates, inner and trailing blanks
    // included.
    auto t = parse("T 100 200 a  b ");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetType(), 10);
    EXPECT_EQ(t->GetString(2), "a  b ");
    EXPECT_EQ(parse("T 100 200")->GetString(2), "");
    EXPECT_EQ(parse("T 1 2 \\sA\\\\\\nB")->GetString(2), "\"A\\\nB");

    EXPECT_TRUE(parse("DM")->GetBool(0));  // missing boolean: true
    EXPECT_FALSE(parse("DM 0")->GetBool(0));
    // Only the 0 above reads as false here; a word that is no number counts as true.
    EXPECT_TRUE(parse("DM no")->GetBool(0));
    EXPECT_EQ(parse("SP 1.5")->GetInt(0), 0);
    EXPECT_EQ(parse("TM 1,5 x 0 0 0 0")->GetDouble(0), 1.5);
    EXPECT_EQ(parse("TM 1,5 x 0 0 0 0")->GetDouble(1), 0.0);
    // Bytes wrap instead of saturating: 300 - 256 is 44, and -1 becomes 255.
    auto fcr = parse("FCr 300 -1 0");
    EXPECT_EQ(fcr->GetByte(0), 44);
    EXPECT_EQ(fcr->GetByte(1), 255);
    EXPECT_EQ(fcr->GetInt(0), 0);  // a byte is not an integer argument

    auto f5 = parse("F \"Times New Roman\" 1 700 12 Cp1252");
    ASSERT_EQ(f5->ArgCount(), 5);
    EXPECT_EQ(f5->GetString(0), "Times New Roman");
    EXPECT_TRUE(f5->GetBool(1));
    EXPECT_EQ(f5->GetInt(2), 700);
    EXPECT_EQ(f5->GetInt(3), 12);
    EXPECT_EQ(f5->GetString(4), "Cp1252");
    // The blanks at the end do not count as a seventh argument.
    auto f6 = parse("F \"Times\" 0 400 11 Cp1252 10.500000  ");
    ASSERT_EQ(f6->ArgCount(), 6);
    EXPECT_EQ(f6->GetDouble(5), 10.5);
    EXPECT_EQ(parse("Fs \"Times-Roman\" 0 400 11 Cp1252 10.5")->GetType(), 9);

    auto p = parse("P \"PDF_INFO_TITLE\" \"A\\sB\\\\C\"");
    EXPECT_EQ(p->GetString(0), "PDF_INFO_TITLE");
    EXPECT_EQ(p->GetString(1), "A\"B\\C");
    EXPECT_EQ(parse("EO 1 2 3 4 room 7 |1")->GetString(4), "room 7 |1");
    auto db = parse("DB 1 2 3 4 1 80 \"p\" \"de\" \"my logo.jpg\"");
    EXPECT_EQ(db->GetInt(5), 80);
    EXPECT_EQ(db->GetString(8), "my logo.jpg");
    // Empty quoted strings still hold their places, so the count stays at three.
    auto mi = parse("MI \"a\\sb\" \"\" \"\"");
    EXPECT_EQ(mi->ArgCount(), 3);
    EXPECT_EQ(mi->GetString(0), "a\"b");

    auto ch = parse("CH 800000");
    EXPECT_EQ(ch->GetType(), 32);
    EXPECT_EQ(ch->GetInt(0), 800000);
    EXPECT_EQ(parse("PI 1")->GetType(), 28);
    // Lower case finds the mnemonic too.
    EXPECT_EQ(parse("dl 1 2 3 4 5")->GetType(), 12);
    EXPECT_EQ(parse("  NP")->GetType(), 4);
}

TEST(PgxReader, CountsReadOnlyTheWordsTheLineHolds)
{
    // The count itself is an argument, so two points make 1 + 4 = 5.
    auto fp = parse("FP 2 0 0 1000 0 ");
    ASSERT_EQ(fp->ArgCount(), 5);
    EXPECT_EQ(fp->GetInt(3), 1000);
    // A negative count is kept as it is, but nothing after it is read.
    auto negative = parse("FP -3 1 2");
    ASSERT_EQ(negative->ArgCount(), 1);
    EXPECT_EQ(negative->GetInt(0), -3);
    // With no points, the number that follows the coordinates moves up to index 1.
    auto dp0 = parse("DP 0 250");
    ASSERT_EQ(dp0->ArgCount(), 2);
    EXPECT_EQ(dp0->GetInt(1), 250);
    // A forged count cannot make the reader (or the replay) build more.
    auto forged = parse("CP 2147483647 1 2 3");
    // Three numbers hold one whole pair, so the count is cut to 1 and the odd third number is left
    // out, which gives 1 + 2 arguments.
    ASSERT_EQ(forged->ArgCount(), 3);
    EXPECT_EQ(forged->GetInt(0), 1);
    // The last number is set aside first. The other four make two points, so the count drops from
    // 3 to 2 and the 5 lands at index 5.
    auto dp = parse("DP 3 1 2 3 4 5");
    EXPECT_EQ(dp->GetInt(0), 2);
    EXPECT_EQ(dp->GetInt(5), 5);
    // Six numbers come before the stop count, and each stop takes a position and a colour: 6 + 1 +
    // 2 * 2 = 11.
    auto fgl = parse("FGl 1 0 0 0 1000 0 2 0 FFFF0000 100 FF0000FF");
    ASSERT_EQ(fgl->ArgCount(), 11);
    EXPECT_EQ(fgl->GetString(10), "FF0000FF");
    EXPECT_EQ(parse("FGr 0 0 1 2 3 4 5 9999 0 FF000000")->GetInt(7), 1);
}

TEST(PgxReader, SkipsLinesItDoesNotRead)
{
    // "Fsx" shows that the whole word must match, not just a known beginning such as "Fs".
    for (const char* line : {"", "   ", "V 1.0", "TG 1 2 abc", "RTG 1 2 3 abc", "XX 1", "Fsx", "\r"})
        EXPECT_EQ(parse(line), nullptr) << line;
    // The table also knows mnemonics that the parser skips, so finding one does not mean its line
    // gives a record.
    EXPECT_TRUE(pgx_find_mnemonic("rtg"));
    EXPECT_EQ(pgx_find_mnemonic("V")->readers, pgxReadProgramOnly);
}

TEST(PgxFormat, TableIsConsistent)
{
    // Every library record type appears once; signatures use known kinds.
    std::set<int> types;
    for (const TPgxMnemonic& m : kPgxMnemonics) {
        // Entries with type 0 have no record type of their own and are left out of the uniqueness
        // check.
        if (m.type != 0) {
            EXPECT_TRUE(types.insert(m.type).second) << m.name;
        }
        for (const char* s = m.signature; *s; ++s)
            EXPECT_NE(std::string("ibdoqwervDN").find(*s), std::string::npos) << m.name;
        // Comparing addresses catches a name that an earlier entry would hide from the lookup.
        EXPECT_EQ(pgx_find_mnemonic(m.name), &m);
    }
    // 56 different values with 1 as the lowest and 56 as the highest leave no gap, so a new record
    // type means changing both numbers.
    EXPECT_EQ(types.size(), 56u);
    EXPECT_EQ(*types.begin(), 1);
    EXPECT_EQ(*types.rbegin(), 56);
}

}  // namespace
