// The XSI converter: lengths, both file forms against reviewed golden files,
// the old form's master rules, and how style files are found and refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <filesystem>

#include "api/printmanager.h"
#include "api/stylecollector.h"
#include "api/xsiconverter.h"
#include "xsitestutil.h"

using xsitest::TempFolder;

namespace {

// ---------------------------------------------------------------------------
// Lengths

struct LengthCase {
    // Percentages are taken of this value with its sign: 120% of -100 gives -120.
    int base;
    const char* text;
    int millipoints;
};

class XsiLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(XsiLength, ConvertsToMillipoints)
{
    const LengthCase& c = GetParam();
    EXPECT_EQ(TXsiConverter::LengthToMillipoints(c.base, c.text), c.millipoints) << '"' << c.text << '"';
}

// Fractions accept a point or a comma and the result is rounded: 2.5 mm is 7086.6, so 7087. A twip
// is a twentieth of a point, hence 500 for ten. A bare number is in points, and an unknown unit or
// an unreadable number gives 0. For -5% of 7 the product -35 divided by 100 is 0.
INSTANTIATE_TEST_SUITE_P(
    Units, XsiLength,
    ::testing::Values(LengthCase{0, "1 in", 72000}, LengthCase{0, "10 tw", 500}, LengthCase{0, "2,5 mm", 7087},
                      LengthCase{0, "2.5MM", 7087}, LengthCase{0, " 2 cm ", 56693}, LengthCase{0, "12pt", 12000},
                      LengthCase{0, "12", 12000}, LengthCase{0, "1.5", 1500}, LengthCase{0, "12xx", 0},
                      LengthCase{0, "abc", 0}, LengthCase{0, "", 0}, LengthCase{0, "   ", 0}, LengthCase{0, "5", 5000},
                      LengthCase{0, "-1cm", -28346},
                      // Percentages of the base, integer division toward zero.
                      LengthCase{-100, "120%", -120}, LengthCase{1000, " 50 %", 500}, LengthCase{7, "-5%", 0},
                      LengthCase{0, "80%", 0}, LengthCase{1000, "x%", 0},
                      // Beyond the 32-bit range the result saturates instead of wrapping.
                      LengthCase{0, "99999999999cm", INT_MAX}, LengthCase{0, "-99999999999cm", INT_MIN},
                      LengthCase{INT_MAX, "300%", INT_MAX}));

TEST(XsiLength, PointsDefaultToTwelveForAnEmptyText)
{
    // Only an empty text gets the default of 12; an unreadable one gives 0.
    EXPECT_EQ(TXsiConverter::LengthToPoints(""), 12.0);
    EXPECT_EQ(TXsiConverter::LengthToPoints("10pt"), 10.0);
    EXPECT_EQ(TXsiConverter::LengthToPoints("1in"), 72.0);
    EXPECT_EQ(TXsiConverter::LengthToPoints("nonsense"), 0.0);
}

// One row for the opposite direction, from millipoints to text with two decimals.
struct TextCase {
    int millipoints;
    const char* unit;
    const char* text;
};

class XsiLengthText : public ::testing::TestWithParam<TextCase> {};

TEST_P(XsiLengthText, WritesHundredthsOfTheUnit)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(TXsiConverter::MillipointsToText(c.millipoints, c.unit), c.text);
}

// The unit is written back with the letters given, and an unknown one is scaled like points. For
// twips the hundredths are twice the millipoints: 500 becomes 1000, written 10.00. INT_MAX doubled
// would not fit, so the count stops at INT_MAX hundredths.
INSTANTIATE_TEST_SUITE_P(Units, XsiLengthText,
                         ::testing::Values(TextCase{12700, "pt", "12.70pt"}, TextCase{50, "pt", "0.05pt"},
                                           TextCase{0, "mm", "0.00mm"}, TextCase{90000, "mm", "31.75mm"},
                                           TextCase{36000, "MM", "12.70MM"}, TextCase{72000, "in", "1.00in"},
                                           TextCase{56693, "cm", "2.00cm"}, TextCase{500, "tw", "10.00tw"},
                                           TextCase{1500, "xx", "1.50xx"}, TextCase{-1000, "pt", "-1.00pt"},
                                           // Twips double the count: no overflow at the top of the range.
                                           TextCase{INT_MAX, "tw", "21474836.47tw"}));

// ---------------------------------------------------------------------------
// Conversion of texts written into a private style folder

class XsiConvert : public ::testing::Test {
protected:
    // With no default folders, a style can only come from the path set here, whatever ships with
    // the program.
    XsiConvert()
    {
        m_converter.SetDefaultFolders({});
        // The lookup reads m_xsiPath through this at the time of the search, so a test can change
        // the path after construction.
        m_converter.SetPropertyLookup([this](const std::string& key) { return key == "XSIPATH" ? m_xsiPath : ""; });
        m_xsiPath = m_folder.Path();
    }

    // Rewrites the same file on each call. The reference returned is to the converter's result,
    // which the next conversion replaces; collect or copy it before converting again.
    const std::string& Convert(const std::string& text)
    {
        m_folder.Make("T.XSI", text);
        m_converter.Convert("T");
        return m_converter.Result();
    }

    // The attributes of the converted text as the style collector reads them.
    struct Styles {
        TArgStringList document, first, second;
    };
    // Reads the converted text back, so tests can compare single attributes instead of the exact
    // text. An empty result from a failed conversion fails here.
    Styles Collect(const std::string& text)
    {
        Styles s;
        TStyleCollector collector;
        EXPECT_TRUE(collector.Collect(text, s.document, s.first, s.second)) << text;
        return s;
    }

    // Members are destroyed in reverse order, so the converter goes before the string its lookup
    // reads and the folder it searches.
    TempFolder m_folder;
    std::string m_xsiPath;
    TXsiConverter m_converter;
};

TEST_F(XsiConvert, OldFormMatchesGolden)
{
    // Replaces the private folder of the constructor with the test data.
    m_xsiPath = xsitest::source_path("data");
    m_converter.Convert("oldform");
    xsitest::check_golden("oldform.xml", m_converter.Result());
}

TEST_F(XsiConvert, NewFormMatchesGolden)
{
    m_xsiPath = xsitest::source_path("data");
    m_converter.Convert("newform");
    xsitest::check_golden("newform.xml", m_converter.Result());
}

TEST_F(XsiConvert, OldFormMarginsSumHeaderAndFooter)
{
    const std::string& out = Convert("<xsl:stylesheet><m MASTER-NAME='first' PAGE-MARGIN-TOP='2cm' HEADER-SIZE='1cm'"
                                     " HEADER-SEPARATION='0.5cm'/></xsl:stylesheet>");
    const Styles s = Collect(out);
    // The body starts below the page margin, the header and the gap: 20 + 10 + 5 = 35 mm. The
    // header itself starts at the page margin alone.
    EXPECT_EQ(s.first.GetValue("BODY-MARGIN-TOP"), "35.00mm");
    EXPECT_EQ(s.first.GetValue("HEADER-MARGIN-TOP"), "20.00mm");
}

TEST_F(XsiConvert, OldFormDefaultsWhenNothingIsGiven)
{
    const std::string& out = Convert(
        "<xsl:stylesheet><m MASTER-NAME='first'/><m MASTER-NAME='even'/></xsl:stylesheet>");
    // Left and right margins are passed on as text, while top and bottom ones are computed and
    // written in millimetres. A page size that was not given is left out, not defaulted.
    EXPECT_EQ(out,
              "<documentstyle font-name=\"Arial\" font-size=\"12.000000pt\">"
              "<pagestyle page=\"first\" body-margin-left=\"36.0pt\" body-margin-right=\"36.0pt\""
              " body-margin-top=\"31.75mm\" body-margin-bottom=\"31.75mm\" header-margin-left=\"36.0pt\""
              " header-margin-right=\"36.0pt\" header-margin-top=\"12.70mm\" footer-margin-left=\"36.0pt\""
              " footer-margin-right=\"36.0pt\" footer-height=\"25.40mm\"/>"
              "<pagestyle page=\"second\" body-margin-left=\"36.0pt\" body-margin-right=\"36.0pt\""
              " body-margin-top=\"31.75mm\" body-margin-bottom=\"31.75mm\" header-margin-left=\"36.0pt\""
              " header-margin-right=\"36.0pt\" header-margin-top=\"12.70mm\" footer-margin-left=\"36.0pt\""
              " footer-margin-right=\"36.0pt\" footer-height=\"25.40mm\"/>"
              "</documentstyle>");
}

TEST_F(XsiConvert, OldFormLineHeights)
{
    struct Case {
        const char* value;
        const char* written;  // "" when not written
    };
    // A percentage stays a percentage and a length is rewritten in points, a bare 1.5 included.
    // Zero and unreadable values write no attribute, so the reader's own line height applies.
    for (const Case& c : {Case{"120%", "120%"}, Case{"1.5", "1.50pt"}, Case{"14pt", "14.00pt"}, Case{"0", ""},
                          Case{"0%", ""}, Case{"junk", ""}}) {
        const Styles s = Collect(Convert(std::string("<xsl:stylesheet><m MASTER-NAME='first' line-height='") + c.value +
                                         "'/></xsl:stylesheet>"));
        bool found = false;
        const std::string value = s.first.GetValue("LINE-HEIGHT", &found);
        // An empty expected text means that the attribute must be absent, not present and empty.
        EXPECT_EQ(found, *c.written != 0) << c.value;
        EXPECT_EQ(value, c.written) << c.value;
    }
}

TEST_F(XsiConvert, OldFormMasterRules)
{
    // A master with children ends with the values of its last child, so it is
    // never matched; without a match the record is that of the last start tag.
    const Styles nested = Collect(Convert("<xsl:stylesheet>"
                                          "<m MASTER-NAME='first' PAGE-WIDTH='1in'><c PAGE-WIDTH='2in'/></m>"
                                          "<z PAGE-WIDTH='3in' PAGE-MARGIN-LEFT='1cm'/>"
                                          "</xsl:stylesheet>"));
    // Neither page finds a master here, so both take the values of z, the last start tag.
    EXPECT_EQ(nested.document.GetValue("PAGE-WIDTH"), "3in");
    EXPECT_EQ(nested.first.GetValue("BODY-MARGIN-LEFT"), "1cm");
    EXPECT_EQ(nested.second.GetValue("BODY-MARGIN-LEFT"), "1cm");

    // Master names ignore letter case; the first match wins; the paper bin of
    // an earlier element carries over to a master without one.
    const Styles s = Collect(Convert("<xsl:stylesheet>"
                                     "<m MASTER-NAME='FIRST' PAGE-WIDTH='1in' PAPERBIN='PAPERBIN4'/>"
                                     "<m MASTER-NAME='first' PAGE-WIDTH='2in'/>"
                                     "<m MASTER-NAME='Even' PAGE-MARGIN-LEFT='7pt'/>"
                                     "</xsl:stylesheet>"));
    // The document's page size comes from the matched first master; the second one with the same
    // name is ignored.
    EXPECT_EQ(s.document.GetValue("PAGE-WIDTH"), "1in");
    EXPECT_EQ(s.first.GetValue("PAPERBIN"), "PAPERBIN4");
    EXPECT_EQ(s.second.GetValue("BODY-MARGIN-LEFT"), "7pt");
    // The Even master names no bin and inherits the one read two elements earlier.
    EXPECT_EQ(s.second.GetValue("PAPERBIN"), "PAPERBIN4");
}

TEST_F(XsiConvert, ValuesAreEscapedWhenWrittenBack)
{
    // A quote inside a value must not end it: neither form may let a value
    // add attributes to the documentstyle text.
    const std::string attack = "a&quot; page=&quot;first";
    // The parser turns &quot; into a real quote. Written back unescaped, it would end font-name
    // after "a" and make page="first" an attribute of its own, so the value has to come back
    // whole.
    const Styles oldForm = Collect(
        Convert("<xsl:stylesheet><m MASTER-NAME='first' FONT-FAMILY='" + attack + "'/></xsl:stylesheet>"));
    EXPECT_EQ(oldForm.document.GetValue("FONT-NAME"), "a\" page=\"first");

    const Styles newForm = Collect(
        Convert("<documentstyle><pagestyle page='second' paperbin='" + attack + "'/></documentstyle>"));
    // An empty first list shows that the page name inside the value did not turn the second page
    // into a first one.
    EXPECT_EQ(newForm.first.Count(), 0);
    EXPECT_EQ(newForm.second.GetValue("PAPERBIN"), "a\" page=\"first");
}

TEST_F(XsiConvert, TextsThatGiveNoStyle)
{
    // Neither form: the stylesheet tag must be exactly "<xsl:stylesheet>".
    EXPECT_EQ(Convert("<xsl:stylesheet version='1.0'><m MASTER-NAME='first'/></xsl:stylesheet>"), "");
    // Well-formed XML, but with neither of the two opening tags that select a form.
    EXPECT_EQ(Convert("<styles><page/></styles>"), "");
    // "<documentstyle" is looked for with its exact letters.
    EXPECT_EQ(Convert("<DocumentStyle page-width='1in'/>"), "");
    // Syntax errors in either form.
    EXPECT_EQ(Convert("<documentstyle page-width='1in'><pagestyle></documentstyle>"), "");
    // The master is never closed, so the end tag does not match.
    EXPECT_EQ(Convert("<xsl:stylesheet><m MASTER-NAME='first'></xsl:stylesheet>"), "");
    EXPECT_EQ(Convert(""), "");
    // A failing conversion leaves no text of an earlier one.
    EXPECT_NE(Convert("<documentstyle/>"), "");
    // The conversion just before succeeded, so an empty result here shows that the old text was
    // dropped, not merely that none was made.
    m_converter.Convert("missing");
    EXPECT_EQ(m_converter.Result(), "");
    m_converter.Convert("");
    EXPECT_EQ(m_converter.Result(), "");
}

TEST_F(XsiConvert, NewFormSelfClosingElementsGetEndTags)
{
    // The new form is written out again rather than copied: double quotes replace single ones and
    // each element gets an end tag, while attribute names keep their letter case.
    EXPECT_EQ(Convert("<documentstyle a='1'><pagestyle page='first' B='2'/></documentstyle>"),
              "<documentstyle a=\"1\"><pagestyle page=\"first\" B=\"2\"></pagestyle></documentstyle>");
}

// ---------------------------------------------------------------------------
// Finding style files

class XsiLookup : public ::testing::Test {
protected:
    // m_shipped stands in for the program's style folder. m_xsiPath starts empty, so a search uses
    // only that folder until a test sets a path.
    XsiLookup()
    {
        m_converter.SetDefaultFolders({m_shipped.Path()});
        m_converter.SetPropertyLookup([this](const std::string& key) { return key == "XSIPATH" ? m_xsiPath : ""; });
    }

    std::string Found(const std::string& name) const { return m_converter.FindXsiFile(name); }

    // Three folders, so the same file name can exist at each stage of the search and the returned
    // path tells which one won.
    TempFolder m_first, m_second, m_shipped;
    std::string m_xsiPath;
    TXsiConverter m_converter;
};

TEST_F(XsiLookup, SearchesXsiPathThenTheShippedFolder)
{
    const std::string shipped = m_shipped.Make("A4.XSI", "<documentstyle a='shipped'/>");
    const std::string second = m_second.Make("A4.XSI", "<documentstyle a='second'/>");
    const std::string onlyFirst = m_first.Make("Only.XSI", "<documentstyle/>");

    EXPECT_EQ(Found("A4"), shipped);
    m_xsiPath = m_first.Path() + ";" + m_second.Path();
    // The first folder has no A4 yet, so the search goes on to the second, which still comes
    // before the shipped one.
    EXPECT_EQ(Found("A4"), second);
    EXPECT_EQ(Found("Only"), onlyFirst);
    const std::string first = m_first.Make("A4.XSI", "<documentstyle a='first'/>");
    // The file was added after the previous search, so the folders are read again for each lookup.
    EXPECT_EQ(Found("A4"), first);
    // Empty folders of the list are skipped; the name's own extension is replaced.
    m_xsiPath = " ; ;" + m_second.Path();
    // Blank entries must not be taken for the current folder or the root.
    EXPECT_EQ(Found("A4.txt"), second);
    m_converter.Convert("A4");
    EXPECT_EQ(m_converter.Result(), "<documentstyle a=\"second\"></documentstyle>");
}

TEST_F(XsiLookup, NamesIgnoreLetterCase)
{
    const std::string lower = m_shipped.Make("letter.xsi", "<documentstyle/>");
    // Both the name and the extension differ in case from the file on disk.
    EXPECT_EQ(Found("LETTER"), lower);
    EXPECT_EQ(Found("Letter"), lower);
    // An exact name wins over one that differs in case.
    const std::string exact = m_shipped.Make("Letter.XSI", "<documentstyle/>");
    // Needs a file system that tells the two names apart; both files now exist.
    EXPECT_EQ(Found("Letter"), exact);
}

TEST_F(XsiLookup, DocumentNamesStayInsideTheFolders)
{
    TempFolder outside;
    outside.Make("Secret.XSI", "<documentstyle/>");
    m_shipped.Make("A4.XSI", "<documentstyle/>");
    m_shipped.Make("sub/Inner.XSI", "<documentstyle/>");
    // Leads from the shipped folder to a file that does exist, so an empty result means the name
    // was refused and not just that nothing was there.
    const std::string relative = std::filesystem::relative(outside.Path(), m_shipped.Path()).string() + "/Secret";

    // The length 4 keeps the zero byte in the string. Cut off at that byte the name would be "A4",
    // which exists, so it has to be refused as a whole.
    for (const std::string& name :
         {relative, outside.Path() + "/Secret", std::string("../Secret"), std::string("sub/../../Secret"),
          std::string("sub/.."), std::string(".."), std::string("A4\0x", 4), std::string("/")}) {
        EXPECT_EQ(Found(name), "") << name;
        m_converter.Convert(name);
        EXPECT_EQ(m_converter.Result(), "") << name;
    }
    // A subfolder inside the folder is fine; names in Windows form keep only
    // their file name.
    EXPECT_NE(Found("sub/Inner"), "");
    // Only the part after the last backslash is used, so a drive or server path written on Windows
    // finds the file of that name in the style folders.
    EXPECT_EQ(Found("C:\\styles\\A4"), m_shipped.Path() + "/A4.XSI");
    EXPECT_EQ(Found("\\\\server\\share\\A4.xsi"), m_shipped.Path() + "/A4.XSI");
}

TEST_F(XsiLookup, OnlyRegularFilesOfBoundedSize)
{
    // A folder whose name matches is no style file.
    std::filesystem::create_directories(m_shipped.Path() + "/Folder.XSI");
    EXPECT_EQ(Found("Folder"), "");
    // Opening a pipe for reading normally waits for a writer, so a converter that tried it would
    // hang this test.
    ASSERT_EQ(::mkfifo((m_shipped.Path() + "/Pipe.XSI").c_str(), 0600), 0);
    EXPECT_EQ(Found("Pipe"), "");
    m_converter.Convert("Pipe");
    EXPECT_EQ(m_converter.Result(), "");

    // A file just inside the cap converts; one byte more is refused unread.
    std::string big = "<documentstyle/>";
    // Blanks after the root do not affect the parse, so they can pad the file to exactly
    // kMaxFileSize bytes.
    big += std::string(TXsiConverter::kMaxFileSize - big.size(), ' ');
    m_shipped.Make("Big.XSI", big);
    m_converter.Convert("Big");
    EXPECT_EQ(m_converter.Result(), "<documentstyle></documentstyle>");
    m_shipped.Make("Big.XSI", big + " ");
    m_converter.Convert("Big");
    // The same document with one more blank: only the size can be the reason for the empty result.
    EXPECT_EQ(m_converter.Result(), "");

    m_shipped.Make("Empty.XSI", "");
    m_converter.Convert("Empty");
    EXPECT_EQ(m_converter.Result(), "");
}

TEST(XsiSettings, XsiPathIsTheGlobalPropertyOfThePrintManager)
{
    TempFolder folder;
    const std::string path = folder.Make("A5.XSI", "<documentstyle page-width='148mm'/>");
    // No property lookup is set here, so the converter uses its built-in one, which asks the print
    // manager.
    TXsiConverter converter;
    converter.SetDefaultFolders({});
    EXPECT_EQ(converter.FindXsiFile("A5"), "");
    // Set in lower case and still found, so the property name ignores case.
    print_manager().SetGlobalProperty("xsipath", folder.Path());
    EXPECT_EQ(converter.FindXsiFile("A5"), path);
    converter.Convert("A5");
    EXPECT_EQ(converter.Result(), "<documentstyle page-width=\"148mm\"></documentstyle>");
    // Converting reports nothing to the error state.
    EXPECT_EQ(print_manager().ErrorCode(), 0);
    // The print manager outlives this test, so the property is cleared again; otherwise later
    // searches would go to a folder that is removed when the test ends.
    print_manager().SetGlobalProperty("XSIPATH", "");
    EXPECT_EQ(converter.FindXsiFile("A5"), "");
}

TEST(XsiDefaultFolders, ProgramFolderBesideOrInstalledAboveTheLibrary)
{
    // The folders are built as plain text: they need not exist, and the ".." stays in the path.
    EXPECT_EQ(xsi_default_folders("/opt/ov/bin"),
              (std::vector<std::string>{"/opt/ov/bin/config/xsi", "/opt/ov/bin/../share/orvanel/config/xsi"}));
    // Without a base folder the result is empty, so that no path starting at the root is searched.
    EXPECT_TRUE(xsi_default_folders("").empty());
    // The folder of the binary running this test.
    const std::string folder = xsi_library_folder();
    EXPECT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    // The library's shared converter gets its default folders from the location of the library
    // itself.
    EXPECT_EQ(library_xsi_converter().DefaultFolders(), xsi_default_folders(folder));
}

}  // namespace
