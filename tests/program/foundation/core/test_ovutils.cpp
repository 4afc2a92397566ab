/*
 * Pins down conversion and text helpers with literal inputs and results: lengths, numbers, dates,
 * amounts, side flags, quoted and comma-separated lists, rectangles, XML and hex. The number
 * parsers take a fallback and return it for text they cannot read, whereas the box conversions
 * throw when a result leaves the range of int. The default locale is shared by the whole process,
 * so the test that sets it directly also puts it back.
 */
#include "foundation/ovutils.h"
#include "support/program/systemlocale.h"

#include <QBuffer>
#include <QLocale>

#include <optional>

#include <gtest/gtest.h>

TEST(OvUtils, LengthsWithUnitsToMillimetres)
{
    struct Case {
        const char* text;
        float mm;
    };
    // 72pt, 1in and 1440tw are all one inch, hence 25.4 three times. Comma and dot both mark
    // decimals, and case and outer blanks do not matter. A missing or unknown unit, or a unit
    // without a number, gives 0.
    const Case cases[] = {{"2,5cm", 25.0f}, {"72pt", 25.4f}, {"1in", 25.4f}, {"1440tw", 25.4f}, {" 12.5 MM ", 12.5f},
                          {"10", 0.0f},     {"50%", 0.0f},   {"", 0.0f},     {"abcm", 0.0f},    {"3px", 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(LengthToMillimetres(c.text), c.mm, 1e-4) << c.text;
    EXPECT_EQ(FormatMillimetres(3.14159), "3.14mm");
    EXPECT_EQ(FormatMillimetres(12.5), "12.50mm");
}

TEST(OvUtils, NumbersBooleansAndDatesNeverThrow)
{
    EXPECT_EQ(StrToIntHashHex("#FF", 0), 255);
    // Eight digits go beyond the largest int, so the bits are kept and the value turns negative:
    // 0xFF000080 becomes -16777088.
    EXPECT_EQ(StrToIntHashHex("#FF000080", 0), static_cast<int>(0xFF000080u)); // ARGB colours
    EXPECT_EQ(StrToIntHashHex("", 7), 7);
    EXPECT_EQ(StrToIntDefault("$10", 0), 16);
    EXPECT_EQ(StrToIntDefault("-42", 0), -42);
    EXPECT_EQ(StrToIntDefault("2147483648", -1), -1); // overflow gives the default
    EXPECT_EQ(StrToIntDefault("12a", -1), -1);
    EXPECT_EQ(StrToIntZero("x"), 0);
    EXPECT_DOUBLE_EQ(StrToFloatDefault("1,5", 0), 1.5);
    // A NaN would spread through later sums, so the word counts as unreadable and yields the
    // fallback.
    EXPECT_DOUBLE_EQ(StrToFloatDefault("nan", 2), 2);
    EXPECT_TRUE(StrToBoolDefault("TRUE", false));
    EXPECT_TRUE(StrToBoolDefault("-1", false));
    EXPECT_FALSE(StrToBoolDefault("0", true));
    EXPECT_TRUE(StrToBoolDefault("ja", true));

    QString t = "12 Gäste";
    // The cut falls behind the last digit, here the 2. Text without a digit stays whole instead of
    // becoming empty.
    CutAfterLastDigit(t);
    EXPECT_EQ(t, "12");
    t = "keine";
    CutAfterLastDigit(t);
    EXPECT_EQ(t, "keine");

    // Dates are read year-month-day whatever the user's locale.
    const QLocale saved;
    // A default-constructed QLocale copies the current default, so saved had to be made before
    // this call for the restore at the end to work.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(StrToDateDefault("2014-05-31"), QDate(2014, 5, 31));
    EXPECT_EQ(StrToDateDefault("31.05.2014"), QDate(2014, 5, 31));
    EXPECT_FALSE(StrToDateDefault("2014-13-01").isValid());
    EXPECT_FALSE(StrToDateDefault("morgen").isValid());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(StrToDateDefault("2014-05-31"), QDate(2014, 5, 31));
    EXPECT_DOUBLE_EQ(StrToAmountDefault("12.34567", 0), 12.3457);
    QLocale::setDefault(saved);
}

// Amount fields, templates and event files store amounts with a dot: they
// are read the same on a German desktop, where a comma is the decimal
// separator and a dot stands between groups.
TEST(OvUtils, StoredAmountsReadTheSameUnderAnyLocale)
{
    struct Case {
        const char* text;
        double amount;
    };
    // A lone comma is taken as the decimal mark, so 1234,5 gives 1234.5, but a comma together with
    // a dot is refused rather than guessed at. Exponents are refused too, and results are rounded
    // to four decimals. Rows with -1 expect the fallback passed below.
    const Case cases[] = {
        {"38.50", 38.5}, {"3.75", 3.75}, {"-2.5", -2.5}, {"12.34567", 12.3457}, {"1234,5", 1234.5}, // older files
        {" 7 ", 7},      {"", -1},       {"abc", -1},    {"1,000.125", -1},     {"1.234,50", -1},
        {"1e30", -1},    {"nan", -1},    {"1.2.3", -1},  {"1e3", -1},
    };
    for (const bool german : {false, true}) {
        // Lives for one round of the loop, so a guard made for the German round is destroyed when
        // that round ends.
        std::optional<TSystemLocaleGuard> locale;
        if (german)
            locale.emplace();
        for (const Case& c : cases)
            EXPECT_DOUBLE_EQ(StrToAmountDefault(QString::fromUtf8(c.text), -1), c.amount)
                << c.text << (german ? " (German locale)" : "");
    }
}

TEST(OvUtils, SideFlags)
{
    // The flags add up: left is 1, top 2 and bottom 8, so left,bottom gives 9 and TopLeft gives 3.
    // Empty text keeps the fallback, while none clears every side.
    EXPECT_EQ(ParseSideFlags("left,bottom", 0), 9);
    EXPECT_EQ(ParseSideFlags("TopLeft", 0), 3);
    EXPECT_EQ(ParseSideFlags("", 15), 15);
    EXPECT_EQ(ParseSideFlags("none", 15), 0);
}

TEST(OvUtils, QuotedLinesSplitAndJoin)
{
    QStringList l;
    // A separator inside quotes is text, a doubled quote stands for one, and the closing separator
    // adds an empty last field. An empty line, in contrast, gives no fields at all.
    SplitQuotedLine("\"Meier; \"\"Hans\"\"\";Bonn;;x;", l, u'"', u';');
    EXPECT_EQ(l, (QStringList{"Meier; \"Hans\"", "Bonn", "", "x", ""}));
    SplitQuotedLine("a", l, u'"', u';');
    EXPECT_EQ(l, QStringList{"a"});
    SplitQuotedLine("\"ab\"c\";d", l, u'"', u';');
    EXPECT_EQ(l, (QStringList{"ab\"c", "d"})); // a quote followed by something else is text
    SplitQuotedLine("", l, u'"', u';');
    EXPECT_TRUE(l.isEmpty());

    EXPECT_EQ(JoinQuotedLine({"a;b"}, u'"', u';'), "\"a;b\"");
    EXPECT_EQ(JoinQuotedLine({"plain", "say \"hi\""}, u'"', u';'), "plain;\"say \"\"hi\"\"\"");
    EXPECT_EQ(JoinQuotedLine({}, u'"', u';'), "");
}

TEST(OvUtils, CommaListsFollowTheStringListRules)
{
    EXPECT_EQ(CommaTextToList("a,\"b c\",,\"d,\"\"e\"\"\""), (QStringList{"a", "b c", "", "d,\"e\""}));
    EXPECT_EQ(CommaTextToList("a b,c"), (QStringList{"a", "b", "c"})); // blanks separate too
    EXPECT_EQ(CommaTextToList("a,"), (QStringList{"a", ""}));
    EXPECT_TRUE(CommaTextToList("").isEmpty());
    EXPECT_EQ(CommaTextToList(QString("a,b") + QChar(0) + ",c"), (QStringList{"a", "b"})); // a NUL ends the text
    // The items cover a blank, an empty entry and a quote, the cases where joining without care
    // would not split back into the same list.
    const QStringList items{"x", "y z", "", "q\"u", "k=v"};
    EXPECT_EQ(ListToCommaText(items), "x,\"y z\",,\"q\"\"u\",k=v");
    EXPECT_EQ(CommaTextToList(ListToCommaText(items)), items);
    EXPECT_EQ(*SplitAtBar("a|\"b c\"|d"), (QStringList{"a", "b c", "d"}));
    EXPECT_FALSE(SplitAtBar("").has_value());
    EXPECT_EQ(ListValue({"Left=10", "WIDTH=5"}, "width"), "5");
}

// Position and size against edges, both ways, with a size that runs back
// (a line drawn right to left) and an edge beyond int.
TEST(OvUtils, PositionSizeAndEdges)
{
    struct Case {
        TXYWH box;
        TRect edges;
    };
    // Edges are position plus size without swapping: 10 with width -6 gives a right edge of 4,
    // left of the start. Sorting the edges would lose the direction and break the way back.
    const Case cases[] = {
        {{5, 18, 6, 10}, {5, 18, 11, 28}},
        {{10, 5, -6, 20}, {10, 5, 4, 25}},
        {{-7, -3, 0, 0}, {-7, -3, -7, -3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToEdges(c.box), c.edges);
        EXPECT_EQ(FromEdges(c.edges), c.box);
    }
    // 2147483000 + 1000 is 353 above the largest int; the subtraction on the next line, 1000 -
    // (-2147483000), exceeds it by the same amount.
    EXPECT_THROW(ToEdges(TXYWH{2147483000, 0, 1000, 0}), EIntOverflow);
    EXPECT_THROW(FromEdges(TRect{-2147483000, 0, 1000, 0}), EIntOverflow);
}

TEST(OvUtils, RectanglesAnglesAndOverflow)
{
    TXYWH r{10, 20, -4, 6};
    NormalizeRect(r);
    EXPECT_EQ(r, (TXYWH{6, 20, 4, 6}));
    TXYWH i;
    EXPECT_TRUE(IntersectRectXYWH(i, {0, 0, 10, 10}, {5, 5, 10, 10}));
    EXPECT_EQ(i, (TXYWH{5, 5, 5, 5}));
    // The boxes touch at x = 5 but share no area, which does not count as an intersection.
    EXPECT_FALSE(IntersectRectXYWH(i, {0, 0, 5, 5}, {5, 0, 5, 5}));
    EXPECT_EQ(NormalizeAngleInt(-90), 270);
    EXPECT_EQ(NormalizeAngleInt(720), 0);
}

TEST(OvUtils, XmlEscapingAndHex)
{
    EXPECT_EQ(XmlEscapeUtf8("a&b<c>'d\"é"), QByteArray("a&amp;b&lt;c&gt;&apos;d&quot;\xC3\xA9"));
    EXPECT_EQ(XmlEscapeLines("a<\nb"), "a&lt;<BR/>b");
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    // Blanks around each line are dropped, and CR LF, a lone CR and a lone LF each give one break.
    WriteXmlTextLines(buf, "  eins & \r\nzwei\rdrei  \n");
    EXPECT_EQ(buf.data(), "eins &amp;<br/>zwei<br/>drei<br/>");

    EXPECT_EQ(TextToHex(QString("A") + QChar(0xE9)), "41E9");
    EXPECT_EQ(TextToHex(QString(QChar(0x20AC))), "20AC");
}
