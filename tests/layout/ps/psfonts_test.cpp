// TrueType and OpenType fonts in PostScript files: Type 42 fonts, CID fonts
// composed into Type 0 fonts, CFF font sets, each checked in the file and by
// Ghostscript, which draws the pages and turns them into PDF whose text
// poppler reads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "drivers/ps/psdriver.h"
#include "drivers/ps/psfontwriter.h"
#include "fonts/fontconfigxml.h"
#include "support/testfolder.h"
#include "support/tools.h"

namespace psfonts {

namespace fs = std::filesystem;

constexpr int kA4W = 595276, kA4H = 841890;
const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const std::string kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const std::string kLiberationSansBold = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
const std::string kNimbusSansOtf = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

fs::path fonts_dir()
{
    const fs::path dir = ovtest::OwnFolder("psfonts");
    fs::create_directories(dir);
    return dir;
}

std::string font_element(const std::string& name, const std::string& file, const std::string& encoding,
                         const std::string& extra = "")
{
    return "<font name='" + name + "' filename='" + file + "' encoding='" + encoding + "' " + extra + "/>";
}

template <class Draw>
std::string make_ps(Draw draw)
{
    std::string out;
    TPSOutputDriver driver(nullptr, out);
    driver.startdocument();
    driver.newpage();
    driver.setpageformat(kA4W, kA4H);
    driver.setfontcolorgray(0);
    draw(driver);
    driver.endpage();
    driver.finish();
    return out;
}

struct Ghostscript {
    int rc = -1;
    std::string output;  // messages of the PNG run
    std::string text;    // pdftotext of the PDF run
};

// Draws the file into a PNG and converts it into PDF, whose text is read.
Ghostscript run_ghostscript(const std::string& stem, const std::string& ps)
{
    Ghostscript g;
    const fs::path dir = fonts_dir();
    const std::string file = (dir / (stem + ".ps")).string();
    std::ofstream(file, std::ios::binary) << ps;
    g.rc = run_command("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pngalpha -r50 -sOutputFile='" +
                           (dir / (stem + ".png")).string() + "' '" + file + "' 2>&1",
                       g.output);
    const std::string pdf = (dir / (stem + ".pdf")).string();
    std::string ignored;
    if (run_command("ps2pdf '" + file + "' '" + pdf + "' 2>&1", ignored) == 0)
        run_command("pdftotext -layout '" + pdf + "' - 2>&1", g.text);
    return g;
}

bool have_tools() { return have_tool("gs") && have_tool("ps2pdf") && have_tool("pdftotext"); }

// The longest string of the file's sfnts arrays, in bytes.
size_t longest_hex_string(const std::string& ps)
{
    size_t longest = 0;
    for (size_t at = ps.find("/sfnts"); at != std::string::npos; at = ps.find("/sfnts", at + 1)) {
        const size_t end = ps.find(']', at);
        for (size_t open = ps.find('<', at); open < end; open = ps.find('<', open + 1)) {
            const size_t close = ps.find('>', open);
            size_t digits = 0;
            for (size_t i = open + 1; i < close; ++i)
                digits += std::isxdigit(static_cast<unsigned char>(ps[i])) ? 1 : 0;
            longest = std::max(longest, digits / 2);
            open = close;
        }
    }
    return longest;
}

class PsFonts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Files named .otf are never embedded; a font with CFF outlines under
        // a .ttf name reaches the CFF writer.
        const std::string cffCopy = (fonts_dir() / "nimbus-cff.ttf").string();
        copy_file_whole(kNimbusSansOtf, cffCopy);  // tests of this suite run in parallel
        TFontXmlParser parser;
        ASSERT_TRUE(parser.ParseText(
            "<?xml version=\"1.0\"?><fonts>" + font_element("PS Uni", kDejaVuSans, "Identity-H", "embedded='true'") +
            font_element("PS Uni", kDejaVuSansBold, "Identity-H", "weight='bold' embedded='true'") +
            font_element("PS Liberation", kLiberationSans, "Cp1252", "embedded='true' subset='true'") +
            font_element("PS Liberation", kLiberationSansBold, "Cp1252",
                         "weight='bold' embedded='true' subset='true'") +
            font_element("PS Latin2", kLiberationSans, "Cp1250", "subset='false'") +
            font_element("PS Cff Uni", cffCopy, "Identity-H", "embedded='true'") +
            font_element("PS Cff", cffCopy, "Cp1252", "embedded='true'") + "</fonts>"));
    }
};

// A guest list in Liberation Sans and DejaVu Sans, regular and bold, with
// shaped text.
TEST_F(PsFonts, AGuestListInTrueTypeFontsDrawsAndGivesItsNamesBack)
{
    if (!have_tools())
        GTEST_SKIP() << "ghostscript or poppler-utils missing";
    const std::vector<std::u16string> names = {u"Jürgen Weiß", u"Ærøskøbing Façade", u"Zoë Brontë"};
    const std::vector<std::u16string> unicodeNames = {u"Ωμέγα Παπαδόπουλος", u"Жанна Петрова", u"Łucja Żółć"};
    const std::string ps = make_ps([&](TPSOutputDriver& d) {
        int y = 60000;
        for (int weight : {400, 700}) {
            d.setfont("PS Liberation", weight, false, 12, "Cp1252");
            for (const auto& n : names) {
                d.drawtext(50000, y, uwstring(n.c_str()));
                y += 16000;
            }
            d.setfont("PS Uni", weight, false, 12, "Identity-H");
            for (const auto& n : unicodeNames) {
                d.drawtext(50000, y, uwstring(n.c_str()));
                y += 16000;
            }
        }
        // Shaped: glyphs positioned by the shaper, combining marks included.
        d.setfont("PS Uni", 400, false, 12, "Identity-H");
        d.drawcomplextext(50000, y, 0, uwstring(u"Shaped A\u0301ngel"));
    });
    EXPECT_NE(ps.find("/FontType 42"), std::string::npos);
    EXPECT_NE(ps.find("/CIDFontType 2 def"), std::string::npos);
    EXPECT_NE(ps.find("/Adobe-Identity-UCS [/CID+"), std::string::npos);
    // The used codes only are named; the others are .notdef.
    EXPECT_NE(ps.find("/Encoding [ /.notdef /.notdef"), std::string::npos);
    const Ghostscript g = run_ghostscript("guestlist", ps);
    ASSERT_EQ(g.rc, 0) << g.output;
    EXPECT_EQ(g.output.find("Error"), std::string::npos) << g.output;
    EXPECT_EQ(g.output.find("substitut"), std::string::npos) << g.output;
    for (const auto& list : {names, unicodeNames})
        for (const auto& n : list)
            EXPECT_NE(g.text.find(uwstring(n.c_str()).ToUTF8()), std::string::npos)
                << uwstring(n.c_str()).ToUTF8() << "\n"
                << g.text;
    EXPECT_NE(g.text.find("Shaped"), std::string::npos) << g.text;
}

// Many glyphs: the glyph data splits into strings at glyph boundaries, each
// far below the 65,535 bytes of a PostScript string.
TEST_F(PsFonts, LargeSubsetsSplitTheirStringsAndStillDraw)
{
    if (!have_tools())
        GTEST_SKIP() << "ghostscript or poppler-utils missing";
    std::u16string many;
    for (char16_t c = 0x100; c < 0x250; ++c)
        many += c;
    for (char16_t c = 0x400; c < 0x4FF; ++c)
        many += c;
    const std::string ps = make_ps([&](TPSOutputDriver& d) {
        d.setfont("PS Uni", 400, false, 6, "Identity-H");
        for (size_t at = 0; at < many.size(); at += 80)
            d.drawtext(20000, 40000 + static_cast<int>(at / 80) * 9000, uwstring(many.substr(at, 80).c_str()));
        d.drawtext(20000, 400000, uwstring(u"Endmark"));
    });
    const size_t longest = longest_hex_string(ps);
    EXPECT_GT(longest, 1000u);
    EXPECT_LE(longest, 32768u);
    EXPECT_GT(std::count(ps.begin(), ps.end(), '<'), 20);
    const Ghostscript g = run_ghostscript("manyglyphs", ps);
    ASSERT_EQ(g.rc, 0) << g.output;
    EXPECT_NE(g.text.find("Endmark"), std::string::npos) << g.text;
    EXPECT_NE(g.text.find("ĀāĂă"), std::string::npos) << g.text;
}

// OpenType fonts with CFF outlines are written as CFF font sets; a font
// whose file went away after measuring still lets the job print. (The
// glyph-id font's text is not read back: Ghostscript's reader of CFF font
// sets draws other glyphs for its CIDs than its PDF reader does for the same
// program.)
TEST_F(PsFonts, CffFontsAndMissingProgramsStillPrint)
{
    if (!have_tools())
        GTEST_SKIP() << "ghostscript or poppler-utils missing";
    const std::string gone = (fonts_dir() / "gone.ttf").string();
    fs::copy_file(kLiberationSans, gone, fs::copy_options::overwrite_existing);
    TFontXmlParser parser;
    ASSERT_TRUE(parser.ParseText("<?xml version=\"1.0\"?><fonts>" +
                                 font_element("PS Gone", gone, "Cp1252", "embedded='true' subset='true'") +
                                 "</fonts>"));
    // One font file in two encodings would share its name in one file: one
    // file each.
    for (const char* encoding : {"Cp1252", "Identity-H"}) {
        const std::string ps = make_ps([&](TPSOutputDriver& d) {
            d.setfont(encoding[0] == 'C' ? "PS Cff" : "PS Cff Uni", 400, false, 14, encoding);
            d.drawtext(50000, 60000, uwstring(u"Nimbus Größe"));
            d.setfont("PS Gone", 400, false, 14, "Cp1252");
            d.drawtext(50000, 120000, uwstring(u"Gone"));
            fs::remove(gone);
        });
        EXPECT_NE(ps.find("StartData "), std::string::npos);
        EXPECT_NE(ps.find("/Courier findfont definefont pop"), std::string::npos);
        const Ghostscript g = run_ghostscript(std::string("cff-") + encoding, ps);
        ASSERT_EQ(g.rc, 0) << g.output;
        EXPECT_EQ(g.output.find("Error"), std::string::npos) << g.output;
        if (encoding[0] == 'C')
            EXPECT_NE(g.text.find("Nimbus Größe"), std::string::npos) << g.text;
        EXPECT_NE(g.text.find("Gone"), std::string::npos) << g.text;
    }
}

// The identity CIDMap of a font beyond 32,000 glyphs takes two strings that
// together map every glyph id to itself.
TEST(PsFontText, TheIdentityCidMapFillsOneOrTwoStrings)
{
    if (!have_tool("gs"))
        GTEST_SKIP() << "ghostscript missing";
    EXPECT_EQ(ps_identity_cidmap(101).rfind("101 32000 le {", 0), 0u);
    std::string procs;
    {
        const std::string ps = make_ps([](TPSOutputDriver&) {});
        const size_t begin = ps.find("/maxstring");
        const size_t end = ps.find("end def\n", begin);
        ASSERT_NE(begin, std::string::npos);
        procs = ps.substr(begin, end - begin);
    }
    const std::string program = "/bd{bind def}bind def\n" + procs + "\n" + "/one " + ps_identity_cidmap(101) +
        " def\n/two " + ps_identity_cidmap(40000) +
        " def\n"
        "one length = two length = two 0 get length = two 1 get length =\n"
        "one 200 get = one 201 get = two 1 get 0 get = two 1 get 1 get = two 1 get 15998 get = two 1 get 15999 get =\n";
    const std::string file = (fonts_dir() / "cidmap.ps").string();
    std::ofstream(file) << program;
    std::string output;
    ASSERT_EQ(run_command("gs -q -dSAFER -dBATCH -dNOPAUSE -dNODISPLAY '" + file + "' 2>&1", output), 0) << output;
    // 202 bytes; two strings of 64,000 and 16,000 bytes; glyph 100 at the end
    // of the first, 32000 (0x7D00) and 39999 (0x9C3F) in the second.
    EXPECT_EQ(output, "202\n2\n64000\n16000\n0\n100\n125\n0\n156\n63\n");
}

}  // namespace psfonts
