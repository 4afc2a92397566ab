// CJK fonts from the shipped properties files and code maps: the properties
// reader, measuring by CID, the width arrays, hostile files refused, and
// Chinese and Japanese text in PDF that poppler lists and reads back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "drivers/pdf/pdfdriver.h"
#include "fonts/cjkfont.h"
#include "fonts/fontconfigxml.h"
#include "fonts/fontregistry.h"
#include "support/testfolder.h"
#include "support/tools.h"

namespace cjkfonts {

namespace fs = std::filesystem;

// The shipped data and, beside it, fonts whose files are hostile. All CJK
// fonts share the tables of the first folder read, so every test uses this
// one; it is the process's own (the tests of a suite run as parallel
// processes).
const fs::path& data_folder()
{
    // Built on the first call and kept for the rest of the process, so the tests may run in any
    // order and share one set of files.
    static const fs::path folder = [] {
        const fs::path dir = ovtest::OwnFolder("cjk");
        // Leftovers of an earlier run must go first, because copy_file refuses to overwrite an
        // existing file.
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& entry : fs::directory_iterator(fs::path(OV_SOURCE_DIR) / "fonts" / "cjk"))
            fs::copy_file(entry.path(), dir / entry.path().filename());
        // Appending keeps the shipped entries, so real and hostile fonts are found through the
        // same lists. The stream is a temporary and closes at the end of the statement, which puts
        // the text on disk before a font is loaded.
        std::ofstream(dir / "cjkfonts.properties", std::ios::app)
            << "BadNumber=UniJIS-UCS2-H\nClimber=../cjk/UniJIS-UCS2-H\nHostileWidths=UniJIS-UCS2-H\n";
        // Escaped blanks: a value that names no map at all.
        std::ofstream(dir / "cjkencodings.properties", std::ios::app)
            << "Climbing-H=../cjk/UniJIS-UCS2-H\nBlank-H=\\ \\t\\ \n";
        // The value starts with a valid digit and goes on with PDF syntax. A reader that stopped
        // at the first non-digit would accept it as 4.
        std::ofstream(dir / "BadNumber.properties") << "Ascent=880\nSupplement=4) /Evil (x\n";
        std::ofstream(dir / "Climber.properties") << "Ascent=880\n";
        std::ofstream(dir / "HostileWidths.properties") << "W=500 99999999\n";
        return dir;
    }();
    return folder;
}

// Gives the path whether or not the file exists; the refusal test uses it to create one.
std::string font_file(const std::string& name) { return (data_folder() / (name + ".properties")).string(); }

TEST(CjkProperties, LinesContinuationsEscapesAndComments)
{
    TProperties table(400, 75);
    // Two backslashes at the end of a line are one escaped backslash, not a continuation, so the
    // line after it is an entry of its own. The text ends in a lone backslash to show what becomes
    // of a continuation with nothing after it.
    load_properties_text(table,
                         "# comment\n"
                         "! also a comment\n"
                         "plain = value one\n"
                         "continued\\\n"
                         "   = joined value\n"
                         "esc\\=aped:kept\n"
                         "lonekey\n"
                         "two\\\\\n"
                         "next=line\n"
                         "uni=\\u00e4 and \\t tab\r\n"
                         "Plain=second\n"
                         "dangling=cut\\");
    // Keys match without regard to case: the later value replaces the earlier one under the key
    // first written.
    EXPECT_EQ(table.Get("plain"), "second");
    EXPECT_EQ(table.FindKey("PLAIN", ""), "plain");  // the first spelling stays
    EXPECT_EQ(table.Get("continued"), "joined value");
    EXPECT_EQ(table.Get("esc=aped"), "kept");
    EXPECT_TRUE(table.Contains("lonekey"));
    EXPECT_EQ(table.Get("two\\"), "");
    EXPECT_EQ(table.Get("next"), "line");
    // The tab escape is decoded, but a Unicode escape stays as its six characters. The carriage
    // return before the newline is not part of the value.
    EXPECT_EQ(table.Get("uni"), "\\u00e4 and \t tab");
    EXPECT_FALSE(table.Contains("dangling"));
    // Seven entries: plain, continued, esc=aped, lonekey, the key ending in a backslash, next and
    // uni. The second Plain adds none, and the dangling line is dropped.
    EXPECT_EQ(table.Count(), 7);
}

TEST(CjkWidths, WidthArraysInRunsAndLists)
{
    TCJKWidths widths(500, 75), vertical(500, 75);
    for (int cid : {1, 2, 3})
        widths.Put(cid, 500);
    // Neighbouring CIDs of equal width shrink to first, last and width.
    EXPECT_EQ(TPRT_CJKFont::BuildWidthArray({1, 2, 3}, widths), "[1 3 500 ]");
    widths.Put(2, 600);
    widths.Put(5, 700);
    // Unequal neighbours share a list, and the gap after 2 starts a new one. CID 3 still has a
    // stored width but is absent from the result, because the array covers just the CIDs passed
    // in.
    EXPECT_EQ(TPRT_CJKFont::BuildWidthArray({1, 2, 5}, widths), "[1 [ 500 600 ] 5 [ 700 ] ]");
    // CIDs without a stored width produce no array at all, not an empty pair of brackets.
    EXPECT_EQ(TPRT_CJKFont::BuildWidthArray({7, 8}, widths), "");
    vertical.Put(1, 1000);
    vertical.Put(2, 1000);
    TCJKWidths horizontal(500, 75);
    // A vertical run holds first CID, last CID, advance and the two coordinates of the origin. The
    // advance is negative because vertical writing runs down the page. No horizontal widths are
    // stored here, and the origin comes out at 500 and 880.
    EXPECT_EQ(TPRT_CJKFont::BuildVerticalWidthArray({1, 2}, vertical, horizontal), "[1 2 -1000 500 880 ]");
}

TEST(CjkFont, MeasuresByCidAndWritesCidsUnderIdentity)
{
    TPRT_CJKFont horizontal(font_file("HeiseiMin-W3"), "UniJIS-UCS2-H", true, true);
    ASSERT_FALSE(horizontal.IsFailed()) << horizontal.GetLoadError();
    EXPECT_EQ(horizontal.GetBaseFontName(), "HeiseiMin-W3-UniJIS-UCS2-H");
    // The ideograph is 1000 wide and the Latin letter 500.
    EXPECT_EQ(horizontal.GetTextWidth(uwstring(u"A\u65e5")), 1500);
    // Metrics are multiplied by the size: 880 at size 10 gives 8800.
    EXPECT_EQ(horizontal.GetMetric(1, 10), 8800);
    int missing = 0, count = 0;
    // U+0E01 (Thai) is no character of the collection.
    EXPECT_EQ(horizontal.MeasureSupportedPrefix(uwstring(u"\u65e5\u672c\u0e01x"), missing, count), 2000);
    EXPECT_EQ(missing, 2);
    EXPECT_EQ(count, 2);
    // Under an identity CMap the text is written as CIDs (U+65E5 is CID
    // 3284 in Adobe-Japan1), under the others as it stands.
    TPRT_CJKFont identity(font_file("HeiseiMin-W3"), "identity-h", true, true);
    ASSERT_FALSE(identity.IsFailed()) << identity.GetLoadError();
    EXPECT_TRUE(identity.IsIdentity());
    EXPECT_EQ(identity.TextCodeOf(u'\u65e5'), 3284);
    EXPECT_EQ(horizontal.TextCodeOf(u'\u65e5'), 0x65e5);
    // A vertical CMap: vertical forms from its own map, the rest from the
    // horizontal one.
    TPRT_CJKFont vertical(font_file("HeiseiMin-W3"), "UniJIS-UCS2-v", true, true);
    ASSERT_FALSE(vertical.IsFailed()) << vertical.GetLoadError();
    EXPECT_TRUE(vertical.IsVertical());
    EXPECT_EQ(vertical.CidOf(u'\u65e5'), 3284);
    // The ideographic comma has a separate vertical form, so its CID differs between the two maps,
    // while the ideograph above has the same one in both.
    EXPECT_NE(vertical.CidOf(u'\u3001'), horizontal.CidOf(u'\u3001'));
    EXPECT_EQ(vertical.GetTextWidth(uwstring(u"A")), 1000);  // no W2: 1000
}

TEST(CjkFont, HostileFilesAreRefused)
{
    // Each row has one thing wrong and names the exact message, so a font refused for some other
    // reason fails the test. The two rows ending in a missing cmap differ in where the path comes
    // from: the font list for Climber, the encoding list for Climbing-H.
    const struct {
        const char* font;
        const char* cmap;
        const char* error;
    } cases[] = {
        {"NoSuchFont", "UniJIS-UCS2-H", "unknown font"},
        {"HeiseiMin-W3", "Unknown-H", "unknown encoding"},
        {"BadNumber", "UniJIS-UCS2-H", "bad number in font properties: Supplement"},
        {"HostileWidths", "UniJIS-UCS2-H", "bad number in font properties: W"},
        {"Climber", "Identity-H", "cmap does not exist"},
        {"HeiseiMin-W3", "Climbing-H", "cmap does not exist"},
        {"HeiseiMin-W3", "Blank-H", "the encoding Blank-H names no code map"},
    };
    for (const auto& c : cases) {
        // The properties file is there but the font list does not mention it, so the refusal is
        // due to the missing entry and not to an unreadable file.
        if (std::string(c.font) == "NoSuchFont")
            std::ofstream(font_file(c.font)) << "Ascent=1\n";
        // Loading happens in the constructor, and a failure is reported through IsFailed and
        // GetLoadError.
        TPRT_CJKFont font(font_file(c.font), c.cmap, false, false);
        EXPECT_TRUE(font.IsFailed()) << c.font;
        EXPECT_EQ(font.GetLoadError(), c.error) << c.font;
    }
}

TEST(CjkFont, ChineseAndJapaneseTextInPdfIsListedAndReadBack)
{
    if (!have_tool("pdffonts") || !have_tool("pdftotext") || !have_tool("qpdf"))
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    // Registers both fonts in the shared registry, where the driver finds them by the names passed
    // to setfont below. This has to happen before the drawing.
    TFontXmlParser parser(font_registry());
    ASSERT_TRUE(parser.ParseText("<?xml version=\"1.0\"?><fonts>"
                                 "<font name='CJK Song' filename='" +
                                 font_file("STSong-Light") +
                                 "' encoding='UniGB-UCS2-H'/>"
                                 "<font name='CJK Mincho' filename='" +
                                 font_file("HeiseiMin-W3") + "' encoding='Identity-H'/></fonts>"));
    const std::string chinese = "中文段落：宴会座位表";
    const std::string japanese = "日本語の段落：結婚式の席次表";
    std::string pdf;
    {
        TPDFOutputDriver d(nullptr, pdf, false);
        d.startdocument();
        d.newpage();
        d.setfontcolorgray(0);
        d.setfont("CJK Song", 400, false, 14, "UniGB-UCS2-H");
        d.drawtext(50000, 60000, uwstring(icu::UnicodeString::fromUTF8(chinese)));
        d.setfont("CJK Mincho", 400, false, 14, "Identity-H");
        d.drawtext(50000, 90000, uwstring(icu::UnicodeString::fromUTF8(japanese)));
        d.enddocument();
        d.finish();
    }
    // The character collection and its supplement are searched for as plain text in the PDF.
    EXPECT_NE(pdf.find("/Ordering (GB1)"), std::string::npos);
    EXPECT_NE(pdf.find("/Supplement 4"), std::string::npos);
    const std::string path = (data_folder() / "cjk.pdf").string();
    std::ofstream(path, std::ios::binary) << pdf;
    std::string output;
    EXPECT_EQ(run_command("qpdf --check '" + path + "'", output), 0) << output;
    ASSERT_EQ(run_command("pdffonts '" + path + "'", output), 0) << output;
    // The expected columns are name, type, encoding and the embedded flag. The "no" confirms that
    // the font is referenced without its program.
    EXPECT_TRUE(std::regex_search(output, std::regex(R"(STSong-Light-UniGB-UCS2-H\s+CID Type 0\s+UniGB-UCS2-H\s+no)")))
        << output;
    EXPECT_TRUE(std::regex_search(output, std::regex(R"(HeiseiMin-W3-Identity-H\s+CID Type 0\s+Identity-H\s+no)")))
        << output;
    ASSERT_EQ(run_command("pdftotext -enc UTF-8 '" + path + "' -", output), 0) << output;
    EXPECT_NE(output.find(chinese), std::string::npos) << output;
    // Harder to read back than the Chinese line: Identity-H stores CIDs, so pdftotext must map
    // them back to Unicode through the character collection.
    EXPECT_NE(output.find(japanese), std::string::npos) << output;
}

}  // namespace cjkfonts
