/*
 * Checks the built-in fonts, each picked by its row number in the shared width table, against
 * expected numbers and against installed AFM files. Metrics, keys, widths and character coverage
 * are asked of the font object directly. For output, a font writes itself into a PDF font object,
 * whose dictionary is then read back, or into a recording PostScript document, whose call list is
 * compared. The AFM comparison reaches every row and skips itself where the font files are not
 * installed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "drivers/pdf/pdffile.h"
#include "drivers/pdf/pdfobjects.h"
#include "drivers/ps/psobjects.h"
#include "fonts/builtinfont.h"
#include "fonts/fontdata.h"
#include "fonts/glyphlist.h"

namespace {

uwstring U(const char16_t* text) { return uwstring(text); }

// Records what a font asks of the PostScript document.
class RecordingPsDocument : public TPSDocumentBase {
public:
    void AddEncoding(const std::string& name) override { calls.push_back("encoding " + name); }
    void AddReencodedFont(const std::string& font, const std::string& encoding) override
    {
        calls.push_back("reencode " + font + " " + encoding);
    }
    void AddFontInOwnEncoding(const std::string& font, const std::string& encoding) override
    {
        calls.push_back("own " + font + " " + encoding);
    }
    // One entry for each call, in order of arrival and with repeats kept, so a test can compare
    // both sequence and number.
    std::vector<std::string> calls;
};

TEST(BuiltInFont, Metrics)
{
    TPRT_BuiltInFont helvetica(0);
    // The second argument is the font size and the result scales with it: 925 at size 1 becomes
    // 9250 at size 10.
    EXPECT_EQ(helvetica.GetMetric(0, 10), 9250);
    EXPECT_EQ(helvetica.GetMetric(1, 10), 7180);
    EXPECT_EQ(helvetica.GetMetric(3, 10), -2070);
    EXPECT_EQ(helvetica.GetMetric(11, 10), 6130);
    EXPECT_EQ(helvetica.GetMetric(13, 12), -1200);
    EXPECT_EQ(helvetica.GetMetric(14, 12), 600);
    // Selectors 4, 5 and 15 answer 0 for this font whatever the size.
    EXPECT_EQ(helvetica.GetMetric(4, 12), 0);
    EXPECT_EQ(helvetica.GetMetric(5, 12), 0);
    EXPECT_EQ(helvetica.GetMetric(15, 12), 0);
    EXPECT_EQ(helvetica.GetMetric(0, 10.0005), 9250);  // 9250.46 rounds down
    TPRT_BuiltInFont timesRoman(4);
    EXPECT_EQ(timesRoman.GetMetric(11, 1), 559);
    EXPECT_EQ(timesRoman.GetMetric(2, 1), 662);
    TPRT_BuiltInFont courierBold(9);
    EXPECT_EQ(courierBold.GetMetric(0, 1), 768);
}

TEST(BuiltInFont, NamesAndKeys)
{
    const char* keys[kBuiltInFontCount] = {
        "HELVETICA_NORMAL_400", "HELVETICA_NORMAL_700",    "HELVETICA_ITALIC_400", "HELVETICA_ITALIC_700",
        "TIMES_NORMAL_400",     "TIMES_NORMAL_700",        "TIMES_ITALIC_400",     "TIMES_ITALIC_700",
        "COURIER_NORMAL_400",   "COURIER_NORMAL_700",      "COURIER_ITALIC_400",   "COURIER_ITALIC_700",
        "SYMBOL_NORMAL_400",    "ZAPFDINGBATS_NORMAL_400",
    };
    // The first twelve rows are three families of four: regular, bold, italic, bold italic. Row 6
    // is thus the third style of the second family, TIMES_ITALIC_400. The order must match the
    // width table, which uses the same row numbers.
    for (int row = 0; row < kBuiltInFontCount; ++row) {
        TPRT_BuiltInFont font(row);
        EXPECT_EQ(font.GetKey(), keys[row]);
        // Holds for the two symbol rows too. They report Cp1252 and non-symbolic here, although
        // their PDF dictionary carries no Encoding entry.
        EXPECT_EQ(font.GetEncodingName(), "Cp1252");
        EXPECT_EQ(font.GetFontKind(), 0);
        EXPECT_FALSE(font.IsEmbedded());
        EXPECT_FALSE(font.IsSymbolic());
        EXPECT_TRUE(font.IsWinAnsiMode());
    }
}

TEST(BuiltInFont, TextWidths)
{
    TPRT_BuiltInFont helvetica(0);
    TPRT_BuiltInFont courier(8);
    // Widths are in thousandths of the font size and are simply added up, here to 2278.
    EXPECT_EQ(helvetica.GetTextWidth(U(u"Hello")), 722 + 556 + 222 + 222 + 556);
    EXPECT_EQ(courier.GetTextWidth(U(u"Hello")), 3000);
    EXPECT_EQ(helvetica.GetTextWidth(U(u"A\u20AC")), 667 + 558);
    EXPECT_EQ(helvetica.GetTextWidth(U(u"\u2603")), 278);  // no Cp1252 code: widths[0]
    EXPECT_EQ(helvetica.CharWidth(0x40), 1015);
    // CharWidth takes a Unicode value, so the euro is found through its Cp1252 code 0x80;
    // CodeWidth takes the byte code itself.
    EXPECT_EQ(helvetica.CharWidth(0x20AC), 558);
    EXPECT_EQ(helvetica.CharWidth(0x7F), 350);
    TPRT_BuiltInFont timesRoman(4);
    EXPECT_EQ(timesRoman.CharWidth(' '), 250);
    EXPECT_EQ(timesRoman.CharWidth('A'), 722);
    EXPECT_EQ(timesRoman.CharWidth('a'), 444);
    TPRT_BuiltInFont symbol(12);
    EXPECT_EQ(symbol.CodeWidth(34), 713);
    // The AFM comparison leaves out codes 0x7F to 0xA0 for this row, so the zero at 0xA0 is pinned
    // here.
    EXPECT_EQ(symbol.CodeWidth(0xA0), 0);
    TPRT_BuiltInFont dingbats(13);
    EXPECT_EQ(dingbats.CodeWidth(33), 974);
}

TEST(BuiltInFont, HasChar)
{
    TPRT_BuiltInFont helvetica(0);
    // Zero counts as present while the next control character does not. The bullet and the euro
    // are present because Cp1252 has codes for them.
    EXPECT_TRUE(helvetica.HasChar(0x0000));
    EXPECT_FALSE(helvetica.HasChar(0x0001));
    EXPECT_TRUE(helvetica.HasChar(0x2022));
    EXPECT_TRUE(helvetica.HasChar(0x20AC));
    EXPECT_FALSE(helvetica.HasChar(0x4E2D));
}

TEST(BuiltInFont, CodeTablesNameTheCp1252Characters)
{
    TPRT_BuiltInFont helvetica(0);
    EXPECT_EQ(helvetica.CodeGlyphName('A'), "A");
    EXPECT_EQ(helvetica.CodeGlyphName(0x80), "Euro");
    EXPECT_EQ(helvetica.CodeGlyphName(0xA0), "space");
    // Cp1252 assigns nothing to 0x81. Its glyph name is then .notdef and its Unicode value the
    // replacement character U+FFFD.
    EXPECT_EQ(helvetica.CodeGlyphName(0x81), ".notdef");
    EXPECT_EQ(helvetica.CodeUnicode(0x80), 0x20AC);
    EXPECT_EQ(helvetica.CodeUnicode(0x81), 0xFFFD);
    // Code widths come straight from the table row, also for codes without a character.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(helvetica.CodeWidth(code), g_builtin_widths[0][code]) << code;
}

TEST(BuiltInFont, ObliqueRowsEqualUprightRows)
{
    // A slanted row lies two after its upright one. Times is left out because its italics are
    // separate designs with widths of their own.
    for (auto [upright, slanted] : {std::pair{0, 2}, {1, 3}, {8, 10}, {9, 11}})
        for (int code = 0; code < 256; ++code)
            EXPECT_EQ(g_builtin_widths[upright][code], g_builtin_widths[slanted][code]);
}

TEST(BuiltInFont, PdfFontDictionary)
{
    TPDFDocumentBase document;
    TPRT_BuiltInFont bold(1);
    TPRT_BuiltInFont symbol(12);
    // GetDocumentFont supplies the font object and WritePdfFont fills it, so both must run before
    // the dictionary is read.
    auto* boldFont = static_cast<TPDFFont*>(bold.GetDocumentFont(&document, false));
    auto* symbolFont = static_cast<TPDFFont*>(symbol.GetDocumentFont(&document, false));
    bold.WritePdfFont(&document, boldFont);
    symbol.WritePdfFont(&document, symbolFont);
    const std::string boldText = boldFont->Serialize();
    EXPECT_NE(boldText.find("/Type /Font"), std::string::npos);
    EXPECT_NE(boldText.find("/Subtype /Type1"), std::string::npos);
    EXPECT_NE(boldText.find("/BaseFont /Helvetica-Bold"), std::string::npos);
    EXPECT_NE(boldText.find("/Encoding /WinAnsiEncoding"), std::string::npos);
    // The count catches an extra entry, which the text searches above would miss.
    EXPECT_EQ(boldFont->EntryCount(), 4);
    // Without an Encoding entry a PDF reader uses the encoding built into the font, which a symbol
    // font needs for its own glyphs.
    EXPECT_EQ(symbolFont->Get("Encoding"), nullptr);
    EXPECT_EQ(symbolFont->EntryCount(), 3);
}

TEST(BuiltInFont, PostScriptResources)
{
    RecordingPsDocument document;
    TPRT_BuiltInFont helvetica(0);
    helvetica.WritePostScriptFont(&document, nullptr);
    TPRT_BuiltInFont dingbats(13);
    dingbats.WritePostScriptFont(&document, nullptr);
    TPRT_BuiltInFont configured(0);
    // The configured name replaces Helvetica in the PostScript calls alone.
    configured.SetPostScriptName("Arial");
    configured.WritePostScriptFont(&document, nullptr);
    // A reencoded font asks for its encoding first, since the next call refers to it by name.
    // ZapfDingbats makes a single call instead. The second "encoding Cp1252" shows that fonts do
    // not filter repeated requests; that is left to the document.
    EXPECT_EQ(document.calls,
              (std::vector<std::string>{
                  "encoding Cp1252",
                  "reencode Helvetica Cp1252",
                  "own ZapfDingbats Cp1252",
                  "encoding Cp1252",
                  "reencode Arial Cp1252",
              }));
    // PDF output keeps the font's own name.
    TPDFDocumentBase pdf;
    auto* font = static_cast<TPDFFont*>(configured.GetDocumentFont(&pdf, false));
    configured.WritePdfFont(&pdf, font);
    // The line end belongs to the search: without it, a longer name such as Helvetica-Bold would
    // match as well.
    EXPECT_NE(font->Serialize().find("/BaseFont /Helvetica\n"), std::string::npos);
}

// The widths of every code that a font defines are those of the standard
// metrics; the URW fonts of the Debian package carry the same widths.
std::map<std::string, int> read_afm_widths(const std::string& path, std::map<int, int>* byCode)
{
    std::map<std::string, int> byName;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Glyph lines start with "C "; searching backwards from position 0 tests just that prefix.
        if (line.rfind("C ", 0) != 0)
            continue;
        // Values for a line that lacks an entry; a code of -1 marks a glyph outside the font's own
        // encoding.
        int code = -1, width = 250;
        std::string name;
        std::stringstream entries(line);
        std::string entry;
        // "C 65 ; WX 722 ; N A ;" splits at the semicolons into code 65, width 722 and name A.
        // Keys other than these three are ignored.
        while (std::getline(entries, entry, ';')) {
            std::stringstream tokens(entry);
            std::string key;
            tokens >> key;
            if (key == "C")
                tokens >> code;
            else if (key == "WX")
                tokens >> width;
            else if (key == "N")
                tokens >> name;
        }
        if (!name.empty())
            byName[name] = width;
        // Glyphs without a code stay reachable by name, and a null byCode means the caller wants
        // names alone.
        if (byCode && code >= 0)
            (*byCode)[code] = width;
    }
    return byName;
}

TEST(BuiltInFont, WidthsMatchTheAfmFiles)
{
    const std::string dir = "/usr/share/fonts/type1/urw-base35/";
    const char* files[kBuiltInFontCount] = {
        "NimbusSans-Regular",   "NimbusSans-Bold",   "NimbusSans-Italic",   "NimbusSans-BoldItalic",
        "NimbusRoman-Regular",  "NimbusRoman-Bold",  "NimbusRoman-Italic",  "NimbusRoman-BoldItalic",
        "NimbusMonoPS-Regular", "NimbusMonoPS-Bold", "NimbusMonoPS-Italic", "NimbusMonoPS-BoldItalic",
        "StandardSymbolsPS",    "D050000L",
    };
    // Just the first file is probed; if a later one is absent, the test fails at the empty map
    // instead of skipping.
    if (!std::ifstream(dir + files[0] + ".afm"))
        GTEST_SKIP() << "fonts-urw-base35 is not installed";
    int compared = 0;
    for (int row = 0; row < kBuiltInFontCount; ++row) {
        std::map<int, int> byCode;
        const auto byName = read_afm_widths(dir + files[row] + ".afm", &byCode);
        ASSERT_FALSE(byName.empty()) << files[row];
        TPRT_BuiltInFont font(row);
        for (int code = 0x20; code < 256; ++code) {
            // Symbol fonts have their own encoding and are compared by code; a code missing from
            // the AFM file must have width 0. The other rows follow Cp1252, which the AFM codes do
            // not, so they are compared by glyph name.
            if (row >= 12) {
                if (code >= 0x7F && code <= 0xA0)
                    continue;
                auto it = byCode.find(code);
                EXPECT_EQ(font.CodeWidth(code), it == byCode.end() ? 0 : it->second) << files[row] << " " << code;
                ++compared;
                continue;
            }
            const std::string& name = font.CodeGlyphName(code);
            if (code == 0x80 || name == ".notdef")
                continue;
            auto it = byName.find(name);
            // Must stop the test, because the iterator is dereferenced next.
            ASSERT_NE(it, byName.end()) << files[row] << " lacks " << name;
            EXPECT_EQ(font.CodeWidth(code), it->second) << files[row] << " " << name;
            ++compared;
        }
    }
    // Guards against a loop that skips nearly everything and still passes. The two symbol rows
    // give 190 comparisons each, so the other twelve must average more than 210 of their 224
    // codes.
    EXPECT_GT(compared, 2900);
}

}  // namespace
