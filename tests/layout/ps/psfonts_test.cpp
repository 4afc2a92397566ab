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
#include "fonts/fontregistry.h"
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
        TFontXmlParser parser(font_registry());
        ASSERT_TRUE(parser.ParseText(
            "<?xml version=\"1.0\"?><fonts>" + font_element("PS Uni", kDejaVuSans, "Identity-H", "embedded='true'") +
            font_element("PS Uni", kDejaVuSansBold, "Identity-H", "weight='bold' embedded='true'") +
            font_element("PS Liberation", kLiberationSans, "Cp1252", "embedded='true' subset='true'") +
            font_element("PS Liberation", kLiberationSansBold, "Cp1252",
                         "weight='bold' embedded='true' subset='true'") +
            font_element("PS Latin2", kLiberationSans, "Cp1250", "subset='false'") +
            font_element("PS Whole 1252", kLiberationSans, "Cp1252", "subset='false'") +
            font_element("PS Cff Latin2", cffCopy, "Cp1250", "embedded='true'") +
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

// OpenType fonts with CFF outlines are written as CFF font sets, the
// glyph-id one with the characters of its glyphs, so that the text of both
// comes back; a font whose file went away after measuring still lets the job
// print.
TEST_F(PsFonts, CffFontsAndMissingProgramsStillPrint)
{
    if (!have_tools())
        GTEST_SKIP() << "ghostscript or poppler-utils missing";
    const std::string gone = (fonts_dir() / "gone.ttf").string();
    fs::copy_file(kLiberationSans, gone, fs::copy_options::overwrite_existing);
    TFontXmlParser parser(font_registry());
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
        EXPECT_NE(g.text.find("Nimbus Größe"), std::string::npos) << g.text;
        EXPECT_NE(g.text.find("Gone"), std::string::npos) << g.text;
    }
}

// A report set in a Type 1 font of fonts-urw-base35: the font program (its
// raw .t1 file) and its re-encoded copy are in the file, Ghostscript draws
// it without substituting a font, and the names come back with their
// accents. The same file in a second 8-bit encoding is a font of its own.
TEST(PsType1Fonts, AReportInAType1FontPrintsWithoutSubstitutionAndGivesItsNamesBack)
{
    if (!have_tools())
        GTEST_SKIP() << "ghostscript or poppler-utils missing";
    const std::string afm = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.afm";
    if (!fs::exists(afm))
        GTEST_SKIP() << "fonts-urw-base35 missing";
    TFontXmlParser parser(font_registry());
    ASSERT_TRUE(parser.ParseText("<?xml version=\"1.0\"?><fonts>" +
                                 font_element("PS Nimbus", afm, "Cp1252", "embedded='true'") +
                                 font_element("PS Nimbus Latin2", afm, "Cp1250", "embedded='true'") + "</fonts>"));
    const std::vector<std::u16string> names = {u"Jürgen Weiß", u"Zoë Brontë", u"Gisèle Lefèvre", u"Prize £5"};
    const std::vector<std::u16string> latin2 = {u"Łucja Żółć", u"Tomáš Dvořák"};
    const std::string ps = make_ps([&](TPSOutputDriver& d) {
        int y = 60000;
        d.setfont("PS Nimbus", 400, false, 12, "Cp1252");
        for (const auto& n : names) {
            d.drawtext(50000, y, uwstring(n.c_str()));
            y += 16000;
        }
        d.setfont("PS Nimbus Latin2", 400, false, 12, "Cp1250");
        for (const auto& n : latin2) {
            d.drawtext(50000, y, uwstring(n.c_str()));
            y += 16000;
        }
    });
    // The program, its re-encoded copies, the pages asking for them.
    EXPECT_NE(ps.find("%%BeginResource: font NimbusSans-Regular\n%!PS-AdobeFont"), std::string::npos);
    EXPECT_NE(ps.find("Cp1252Encoding /_NimbusSans-Regular_Cp1252 /NimbusSans-Regular RE"), std::string::npos);
    EXPECT_NE(ps.find("Cp1250Encoding /_NimbusSans-Regular-Cp1250_Cp1250 /NimbusSans-Regular RE"), std::string::npos);
    EXPECT_NE(ps.find("/_NimbusSans-Regular_Cp1252 12"), std::string::npos);
    EXPECT_NE(ps.find("cleartomark"), std::string::npos);

    const Ghostscript g = run_ghostscript("type1", ps);
    ASSERT_EQ(g.rc, 0) << g.output;
    EXPECT_EQ(g.output.find("Error"), std::string::npos) << g.output;
    EXPECT_EQ(g.output.find("ubstitut"), std::string::npos) << g.output;
    EXPECT_EQ(g.output.find("not found"), std::string::npos) << g.output;
    for (const auto& list : {names, latin2})
        for (const auto& n : list)
            EXPECT_NE(g.text.find(uwstring(n.c_str()).ToUTF8()), std::string::npos)
                << uwstring(n.c_str()).ToUTF8() << "\n"
                << g.text;
}

// One font file in two 8-bit encodings, and two CFF fonts of one name: each
// is a font of its own in the file, so "£" (0xA3 in Cp1252) and "Ł" (0xA3 in
// Cp1250) both print and come back.
TEST_F(PsFonts, FontsOfOneNameAreFontsOfTheirOwn)
{
    if (!have_tools())
        GTEST_SKIP() << "ghostscript or poppler-utils missing";
    const std::string ps = make_ps([&](TPSOutputDriver& d) {
        int y = 60000;
        for (const char* family : {"PS Whole 1252", "PS Cff"}) {
            d.setfont(family, 400, false, 14, "Cp1252");
            d.drawtext(50000, y, uwstring(u"Prize £5"));
            y += 30000;
        }
        for (const char* family : {"PS Latin2", "PS Cff Latin2"}) {
            d.setfont(family, 400, false, 14, "Cp1250");
            d.drawtext(50000, y, uwstring(u"Łucja Żółć"));
            y += 30000;
        }
    });
    const Ghostscript g = run_ghostscript("onename", ps);
    ASSERT_EQ(g.rc, 0) << g.output;
    EXPECT_EQ(g.output.find("Error"), std::string::npos) << g.output;
    size_t at = 0;
    for (const char* text : {"Prize £5", "Prize £5", "Łucja Żółć", "Łucja Żółć"}) {
        at = g.text.find(text, at);
        ASSERT_NE(at, std::string::npos) << text << "\n" << g.text;
        ++at;
    }
}

// A copy of the font file whose PostScript names (name ID 6) are the given
// text, repeated or cut to the length each record has.
std::string with_postscript_name(const std::string& fontFile, const std::string& text, const std::string& copyName)
{
    std::ifstream in(fontFile, std::ios::binary);
    std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto u16 = [&](size_t at) { return size_t(uint8_t(font[at])) << 8 | uint8_t(font[at + 1]); };
    const auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    size_t name = 0;
    for (size_t i = 0; i < u16(4); ++i)
        if (font.compare(12 + i * 16, 4, "name") == 0)
            name = u32(12 + i * 16 + 8);
    const size_t strings = name + u16(name + 4);
    for (size_t r = 0; r < u16(name + 2); ++r) {
        const size_t record = name + 6 + r * 12;
        if (u16(record + 6) != 6)
            continue;
        const bool wide = u16(record) == 0 || u16(record) == 3;
        const size_t at = strings + u16(record + 10);
        for (size_t i = 0; i < u16(record + 8); ++i)
            font[at + i] = wide ? (i % 2 == 0 ? '\0' : text[(i / 2) % text.size()]) : text[i % text.size()];
    }
    const std::string path = (fonts_dir() / copyName).string();
    std::ofstream(path, std::ios::binary) << font;
    return path;
}

// A font whose name table gives a PostScript name of delimiters, blanks and
// line ends still prints: the name is made fit before it reaches the file.
TEST(PsFontNames, AFontWithADamagedNameTablePrints)
{
    if (!have_tools())
        GTEST_SKIP() << "ghostscript or poppler-utils missing";
    const std::string damaged = with_postscript_name(kLiberationSans, "Bad) (\n/%x{", "damaged-name.ttf");
    TFontXmlParser parser(font_registry());
    ASSERT_TRUE(parser.ParseText("<?xml version=\"1.0\"?><fonts>" +
                                 font_element("PS Damaged", damaged, "Cp1252", "embedded='true' subset='true'") +
                                 font_element("PS Damaged Uni", damaged, "Identity-H", "embedded='true'") +
                                 "</fonts>"));
    const std::string ps = make_ps([&](TPSOutputDriver& d) {
        d.setfont("PS Damaged", 400, false, 14, "Cp1252");
        d.drawtext(50000, 60000, uwstring(u"Jürgen Weiß"));
        d.setfont("PS Damaged Uni", 400, false, 14, "Identity-H");
        d.drawtext(50000, 90000, uwstring(u"Łucja Żółć"));
    });
    // "Bad) (\n/%x{" over the 14 letters of LiberationSans, made fit.
    EXPECT_TRUE(std::regex_search(ps, std::regex("%%BeginResource: font [A-Z]{6}\\+Bad-xBad\n"))) << ps.substr(0, 3000);
    const Ghostscript g = run_ghostscript("damaged-name", ps);
    ASSERT_EQ(g.rc, 0) << g.output;
    EXPECT_EQ(g.output.find("Error"), std::string::npos) << g.output;
    EXPECT_NE(g.text.find("Jürgen Weiß"), std::string::npos) << g.text;
    EXPECT_NE(g.text.find("Łucja Żółć"), std::string::npos) << g.text;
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
