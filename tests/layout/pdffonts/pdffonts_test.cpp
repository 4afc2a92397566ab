// TrueType fonts written into PDF files: simple and composite font
// dictionaries, their subset programs, ToUnicode maps and what PDF/A asks of
// them, checked by reading the objects and by qpdf and poppler.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "core/errorreport.h"
#include "drivers/pdf/pdfdocument.h"
#include "drivers/pdf/pdfdriver.h"
#include "drivers/pdf/pdffontwriter.h"
#include "fonts/basefont.h"
#include "fonts/fontconfigxml.h"
#include "fonts/fontregistry.h"
#include "support/testfolder.h"
#include "support/tools.h"

namespace {

namespace fs = std::filesystem;

// Both Nimbus files stand for the face NimbusSans-Regular: the .otf supplies CFF outlines, and the
// .afm leads to a Type 1 program of the same stem beside it, which the cut-program test finds by
// changing the extension to .t1.
const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const std::string kNimbusSansOtf = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
const std::string kNimbusAfm = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.afm";
const std::string kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// The folder is made on each call; create_directories accepts one that exists, so the helpers
// below can run in whatever order a test needs.
std::string output_dir()
{
    const fs::path dir = ovtest::OwnFolder("pdffonts");
    fs::create_directories(dir);
    return dir.string();
}

std::string write_file(const std::string& name, const std::string& bytes)
{
    const std::string path = (fs::path(output_dir()) / name).string();
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the path goes to a tool. A file already there under the same name is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// ASSERT_TRUE leaves just this function when parsing fails: the failure is recorded, but the
// calling test goes on with its next statement. The element text is printed with the failure.
void configure(const std::string& fonts)
{
    TFontXmlParser parser(font_registry());
    ASSERT_TRUE(parser.ParseText("<?xml version=\"1.0\"?><fonts>" + fonts + "</fonts>")) << fonts;
}

// Values are pasted in without XML escaping, so names and paths must hold no single quote,
// ampersand or angle bracket. The extra text is raw attributes, for example weight='bold'
// embedded='true'.
std::string font_element(const std::string& name, const std::string& file, const std::string& encoding,
                         const std::string& extra = "")
{
    return "<font name='" + name + "' filename='" + file + "' encoding='" + encoding + "' " + extra + "/>";
}

// A one-page PDF written by the driver; draw does the drawing.
template <class Draw>
std::string make_pdf(bool pdfa, Draw draw)
{
    // The driver is handed this string when it is made, so the string is declared first and
    // outlives it. It is returned after enddocument and finish have both run.
    std::string out;
    TPDFOutputDriver driver(nullptr, out, pdfa);
    driver.startdocument();
    driver.newpage();
    // Gray level 0 is black; setting it before draw is called means the tests' lambdas choose just
    // a font and a text.
    driver.setfontcolorgray(0);
    draw(driver);
    driver.enddocument();
    driver.finish();
    return out;
}

// The result of one command line. The tests print the output text when a check on rc fails, so the
// tool's own message shows up in the test log.
struct Tool {
    int rc;
    std::string output;
};
Tool run(const std::string& command)
{
    Tool t;
    t.rc = run_command(command, t.output);
    return t;
}

// qpdf counts here too, although it is no part of poppler: the tests guarded by this call run qpdf
// --check before they look at fonts or text.
bool have_poppler() { return have_tool("qpdf") && have_tool("pdffonts") && have_tool("pdftotext"); }

// The inflated data of the Flate stream that "/key N 0 R" refers to; empty
// when there is none or it is not compressed.
std::string flate_stream_of(const std::string& pdf, const std::string& key)
{
    // The first match decides, so in a file with several fonts this yields the stream of whichever
    // font is written first. The space after the key keeps a longer key that begins the same way
    // from matching.
    std::smatch m;
    if (!std::regex_search(pdf, m, std::regex("/" + key + R"( (\d+) 0 R)")))
        return std::string();
    // The newline before the number makes the match exact: without it, a search for object 5 would
    // also stop at "15 0 obj".
    const size_t object = pdf.find("\n" + m[1].str() + " 0 obj\n");
    const size_t data = pdf.find("stream\n", object);
    if (object == std::string::npos || data == std::string::npos ||
        pdf.substr(object, data - object).find("/FlateDecode") == std::string::npos)
        return std::string();
    // Seven is the length of "stream\n". The packed bytes run from there up to the newline that
    // precedes endstream, which is not part of the data.
    const std::string packed = pdf.substr(data + 7, pdf.find("\nendstream", data) - data - 7);
    // The inflated size is not known beforehand, so the buffer allows for 20 times the packed size
    // plus 1024 bytes. Data that unpacks to more makes uncompress fail, and the caller then gets
    // an empty string.
    std::string out(packed.size() * 20 + 1024, '\0');
    // uncompress reads the capacity from this variable and overwrites it with the real length,
    // which the resize below uses to cut off the unused tail.
    uLongf length = out.size();
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(packed.data()),
                   packed.size()) != Z_OK)
        return std::string();
    out.resize(length);
    return out;
}

// The fixture registers font families whose settings differ in outline format, encoding, embedding
// and subsetting; a test picks a combination by passing the family name to setfont. Tests that
// need a damaged or vanishing font register one more family themselves.
class PdfFonts : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first test of the suite in a process, so the tests
    // share the registered families. When tests run as separate processes, each process registers
    // them again.
    static void SetUpTestSuite()
    {
        // Files named .otf are never embedded; the CFF writer is reached by a
        // font with CFF outlines under a .ttf name.
        const std::string cffCopy = (fs::path(output_dir()) / "nimbus-cff.ttf").string();
        copy_file_whole(kNimbusSansOtf, cffCopy);  // tests of this suite run in parallel
        // "Emb Uni" is registered twice with different files and weights, which is what lets the
        // tests ask for weight 400 or 700 under one name. The "Whole" families repeat the
        // Liberation entries with subset='false', so their programs are written uncut.
        configure(font_element("Emb Uni", kDejaVuSans, "Identity-H", "embedded='true'") +
                  font_element("Emb Uni", kDejaVuSansBold, "Identity-H", "weight='bold' embedded='true'") +
                  font_element("Emb Liberation", kLiberationSans, "Cp1252", "embedded='true' subset='true'") +
                  font_element("Emb Latin2", kLiberationSans, "Cp1250", "embedded='true' subset='true'") +
                  font_element("Plain Uni", kDejaVuSans, "Identity-H", "embedded='false'") +
                  font_element("Emb Cff Uni", cffCopy, "Identity-H", "embedded='true'") +
                  font_element("Emb Cff", cffCopy, "Cp1252", "embedded='true'") +
                  font_element("Emb Cff Latin2", cffCopy, "Cp1250", "embedded='true'") +
                  font_element("Whole 1252", kLiberationSans, "Cp1252", "embedded='true' subset='false'") +
                  font_element("Whole 1250", kLiberationSans, "Cp1250", "embedded='true' subset='false'") +
                  font_element("Emb Type1", kNimbusAfm, "Cp1252", "embedded='true'"));
    }
};

TEST_F(PdfFonts, EveryFontIsEmbeddedAsASubsetAndGivesItsTextBack)
{
    if (!have_poppler())
        GTEST_SKIP() << "qpdf or poppler-utils missing";
    // The four fonts cover two weights of one composite family and two 8-bit code pages. Each text
    // holds characters beyond ASCII, so a wrong code or glyph mapping shows up when the text is
    // read back.
    const std::string pdf = make_pdf(false, [](TPDFOutputDriver& d) {
        d.setfont("Emb Uni", 400, false, 14, "Identity-H");
        d.drawtext(50000, 60000, uwstring(u"DejaVu: Ǻǻ ẫḉ Ωμέγα Жизнь"));
        d.setfont("Emb Uni", 700, false, 14, "Identity-H");
        d.drawtext(50000, 90000, uwstring(u"Bold Ærø"));
        d.setfont("Emb Liberation", 400, false, 14, "Cp1252");
        d.drawtext(50000, 120000, uwstring(u"Liberation Jürgen Weiß €"));
        d.setfont("Emb Latin2", 400, false, 14, "Cp1250");
        d.drawtext(50000, 150000, uwstring(u"Łódź Žižkov"));
    });
    const std::string path = write_file("embedded.pdf", pdf);

    Tool t = run("qpdf --check '" + path + "'");
    EXPECT_EQ(t.rc, 0) << t.output;

    t = run("pdffonts '" + path + "'");
    ASSERT_EQ(t.rc, 0) << t.output;
    // name, type, encoding, emb, sub, uni: four fonts, each embedded subset.
    const std::regex row(R"(([A-Z]{6})\+(\S+)\s+(CID TrueType|TrueType)\s+(\S+)\s+(yes|no)\s+(yes|no)\s+(yes|no))");
    // The row pattern demands six capitals and a plus sign before the name, the mark of a subset.
    // A font written whole does not match and leaves the count below 4.
    int rows = 0;
    for (std::sregex_iterator it(t.output.begin(), t.output.end(), row), end; it != end; ++it, ++rows) {
        // Group 5 is the emb column and group 6 is sub. Group 7, uni, is not checked, as the
        // simple fonts need no ToUnicode map; SimpleFontDictionary expects none for "Emb Latin2".
        EXPECT_EQ((*it)[5], "yes") << it->str();
        EXPECT_EQ((*it)[6], "yes") << it->str();
    }
    EXPECT_EQ(rows, 4) << t.output;

    // The closing dash sends the text to standard output, where run() collects it, instead of to a
    // file beside the PDF.
    t = run("pdftotext -enc UTF-8 '" + path + "' -");
    ASSERT_EQ(t.rc, 0);
    for (const char* text : {"DejaVu: Ǻǻ ẫḉ Ωμέγα Жизнь", "Bold Ærø", "Liberation Jürgen Weiß €", "Łódź Žižkov"})
        EXPECT_NE(t.output.find(text), std::string::npos) << text << "\n" << t.output;

    // The subsets are small (their loca and hmtx still hold every glyph).
    EXPECT_LT(pdf.size(), 120000u);
}

TEST_F(PdfFonts, SimpleFontDictionary)
{
    // "ABF" leaves a gap on purpose: codes 67 to 69 lie between the used ones, so the gap has to
    // appear both in /Differences, which restarts at 70, and in the widths.
    const std::string pdf = make_pdf(false, [](TPDFOutputDriver& d) {
        d.setfont("Emb Latin2", 400, false, 12, "Cp1250");
        d.drawtext(50000, 60000, uwstring(u"ABF"));
    });
    // Codes 65, 66 and 70 in Cp1250: a /Differences array over the used codes
    // and six widths with zeros for the codes between.
    EXPECT_NE(pdf.find("/Differences [ 65 /A /B 70 /F ]"), std::string::npos) << pdf.substr(0, 3000);
    EXPECT_NE(pdf.find("/FirstChar 65"), std::string::npos);
    EXPECT_NE(pdf.find("/LastChar 70"), std::string::npos);
    // FirstChar 65 to LastChar 70 makes 70 - 65 + 1 = 6 entries, with the third to fifth zero. The
    // used widths are matched as plain digits, so the test does not depend on the metrics of the
    // installed font.
    EXPECT_TRUE(std::regex_search(pdf, std::regex(R"(obj\n\[ \d+ \d+ 0 0 0 \d+ \]\nendobj)"))) << pdf.substr(0, 3000);
    EXPECT_NE(pdf.find("/Subtype /TrueType"), std::string::npos);
    EXPECT_NE(pdf.find("/FontFile2"), std::string::npos);
    // A simple font names its glyphs in /Differences, and readers get the characters from those
    // names, so no ToUnicode map is expected.
    EXPECT_EQ(pdf.find("/ToUnicode"), std::string::npos);
}

TEST_F(PdfFonts, CompositeFontDictionaryWithoutEmbedding)
{
    // PDF/A is asked for although the font is not to be embedded; the last check of this test
    // shows that the request alone does not bring the claim into the file.
    const std::string pdf = make_pdf(true, [](TPDFOutputDriver& d) {
        d.setfont("Plain Uni", 400, false, 12, "Identity-H");
        d.drawtext(50000, 60000, uwstring(u"AB"));
    });
    EXPECT_NE(pdf.find("/Subtype /Type0"), std::string::npos);
    // The name follows the slash directly. A subset would put its six letters and a plus sign
    // there and this search would fail.
    EXPECT_NE(pdf.find("/BaseFont /DejaVuSans"), std::string::npos);
    EXPECT_NE(pdf.find("/Encoding /Identity-H"), std::string::npos);
    EXPECT_NE(pdf.find("/CIDToGIDMap /Identity"), std::string::npos);
    EXPECT_NE(pdf.find("/Registry (Adobe)"), std::string::npos) << pdf.substr(0, 3000);
    // /DW is the width in thousandths used for glyphs that /W does not list, so the /W array
    // checked next has to give just the glyphs in use.
    EXPECT_NE(pdf.find("/DW 1000"), std::string::npos);
    // Glyphs 36 and 37 (A and B) of DejaVu Sans, 684 and 686 thousandths wide.
    EXPECT_NE(pdf.find("/W [ 36 [ 684 686 ] ]"), std::string::npos) << pdf.substr(0, 3000);
    // The ToUnicode map is compressed.
    EXPECT_NE(flate_stream_of(pdf, "ToUnicode").find("<0024> <0041>\n<0025> <0042>\n"), std::string::npos);
    EXPECT_EQ(pdf.find("/CIDSet"), std::string::npos);
    // Searching for the bare prefix rules out /FontFile2 and /FontFile3 as well.
    EXPECT_EQ(pdf.find("/FontFile"), std::string::npos);
    // Not embedded: the document does not claim PDF/A.
    EXPECT_EQ(pdf.find("pdfaid:part"), std::string::npos);
}

TEST_F(PdfFonts, OpenTypeWithCffOutlinesIsEmbeddedAsCidKeyedAndAsType1C)
{
    if (!have_poppler())
        GTEST_SKIP() << "qpdf or poppler-utils missing";
    // (Both fonts have one resource name, so each gets a file of its own.)
    struct Case {
        // subtype is looked for in the PDF bytes, while pdffonts is a regular expression for that
        // tool's row, covering name, type, encoding and the emb column.
        const char* font;
        const char* encoding;
        const char* subtype;
        const char* pdffonts;
    };
    // The encoding decides the form: with Identity-H the CFF outlines are written CID-keyed, with
    // the 8-bit Cp1252 as a Type1C program. Both start from the same copied font file.
    for (const Case& c :
         {Case{"Emb Cff Uni", "Identity-H", "/Subtype /CIDFontType0C",
               R"(NimbusSans-Regular-Identity-H\s+CID Type 0C\s+Identity-H\s+yes)"},
          Case{"Emb Cff", "Cp1252", "/Subtype /Type1C", R"(NimbusSans-Regular-Cp1252\s+Type 1C\s+WinAnsi\s+yes)"}}) {
        const std::string pdf = make_pdf(true, [&](TPDFOutputDriver& d) {
            d.setfont(c.font, 400, false, 14, c.encoding);
            d.drawtext(50000, 60000, uwstring(u"Nimbus Sans Ærø"));
        });
        // The two rounds write the same file name one after the other, so the second replaces the
        // first. That works because each round finishes with its tools before the next begins.
        const std::string path = write_file("cff.pdf", pdf);
        EXPECT_NE(pdf.find(c.subtype), std::string::npos) << c.font;
        // Unlike the composite font without embedding, these fonts carry their programs, so the
        // requested PDF/A claim must be present.
        EXPECT_NE(pdf.find("pdfaid:part"), std::string::npos) << c.font;
        Tool t = run("qpdf --check '" + path + "'");
        EXPECT_EQ(t.rc, 0) << t.output;
        t = run("pdffonts '" + path + "'");
        EXPECT_TRUE(std::regex_search(t.output, std::regex(c.pdffonts))) << t.output;
        t = run("pdftotext -enc UTF-8 '" + path + "' -");
        EXPECT_NE(t.output.find("Nimbus Sans Ærø"), std::string::npos) << t.output;
    }
}

// One font file in two 8-bit encodings, and two CFF fonts of one name: each
// font is a resource of its own, so "£" (0xA3 in Cp1252) and "Ł" (0xA3 in
// Cp1250) both come back.
TEST_F(PdfFonts, FontsOfOneNameAreResourcesOfTheirOwn)
{
    if (!have_poppler())
        GTEST_SKIP() << "qpdf or poppler-utils missing";
    const std::string pdf = make_pdf(false, [](TPDFOutputDriver& d) {
        // The lines go down the page at y = 60000, 90000, 120000 and 150000, in the order the
        // extraction check expects them.
        int y = 60000;
        for (const char* family : {"Whole 1252", "Emb Cff"}) {
            d.setfont(family, 400, false, 14, "Cp1252");
            d.drawtext(50000, y, uwstring(u"Prize £5"));
            y += 30000;
        }
        for (const char* family : {"Whole 1250", "Emb Cff Latin2"}) {
            d.setfont(family, 400, false, 14, "Cp1250");
            d.drawtext(50000, y, uwstring(u"Łucja Żółć"));
            y += 30000;
        }
    });
    const std::string path = write_file("onename.pdf", pdf);
    Tool t = run("qpdf --check '" + path + "'");
    EXPECT_EQ(t.rc, 0) << t.output;
    t = run("pdffonts '" + path + "'");
    // pdffonts prints two heading lines and then one line for each font, so 2 + 4 lines mean four
    // separate resources. Two fonts merged under one name would give fewer.
    EXPECT_EQ(std::count(t.output.begin(), t.output.end(), '\n'), 2 + 4) << t.output;
    t = run("pdftotext -enc UTF-8 '" + path + "' -");
    size_t at = 0;
    for (const char* text : {"Prize £5", "Prize £5", "Łucja Żółć", "Łucja Żółć"}) {
        // Each search starts one byte past the previous hit, so the second "Prize £5" must be a
        // second occurrence. Code 0xA3 read through the wrong font would give "Prize Ł5" and the
        // search would fail.
        at = t.output.find(text, at);
        ASSERT_NE(at, std::string::npos) << text << "\n" << t.output;
        ++at;
    }
}

TEST_F(PdfFonts, Type1FontFromItsAfmIsEmbeddedWithItsProgram)
{
    if (!have_poppler())
        GTEST_SKIP() << "qpdf or poppler-utils missing";
    const std::string pdf = make_pdf(true, [](TPDFOutputDriver& d) {
        d.setfont("Emb Type1", 400, false, 14, "Cp1252");
        d.drawtext(50000, 60000, uwstring(u"Type 1: Jürgen Weiß Æ €"));
    });
    const std::string path = write_file("type1.pdf", pdf);
    // The space after the key matters: it accepts the Type 1 key /FontFile and not /FontFile2 or
    // /FontFile3.
    EXPECT_NE(pdf.find("/FontFile "), std::string::npos);
    // A Type 1 program has three parts, the clear text, the encrypted part and the closing zeros,
    // and the stream dictionary gives the length of each.
    for (const char* key : {"/Length1 ", "/Length2 ", "/Length3 "})
        EXPECT_NE(pdf.find(key), std::string::npos) << key;
    EXPECT_NE(pdf.find("pdfaid:part"), std::string::npos);
    Tool t = run("qpdf --check '" + path + "'");
    EXPECT_EQ(t.rc, 0) << t.output;
    t = run("pdffonts '" + path + "'");
    EXPECT_TRUE(std::regex_search(t.output, std::regex(R"(NimbusSans-Regular\s+Type 1\s+WinAnsi\s+yes)"))) << t.output;
    t = run("pdftotext -enc UTF-8 '" + path + "' -");
    EXPECT_NE(t.output.find("Type 1: Jürgen Weiß Æ €"), std::string::npos) << t.output;
}

// A Type 1 program cut short (its encrypted part and its closing zeros
// missing) is not embedded as it is: the file names the font without a
// program, and the error list says why.
TEST_F(PdfFonts, ACutType1ProgramIsNotEmbeddedAndIsReported)
{
    // The process id keeps parallel runs from sharing the folder, which this test deletes at its
    // end.
    const fs::path folder = fs::path(output_dir()) / ("cut-t1-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The metrics are copied whole and under the same stem as the program, so the font can still
    // be measured and drawn; just its program is damaged.
    fs::copy_file(kNimbusAfm, folder / "NimbusSans-Regular.afm", fs::copy_options::overwrite_existing);
    {
        std::ifstream in(fs::path(kNimbusAfm).replace_extension(".t1"), std::ios::binary);
        std::string program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Two thirds of the bytes are kept: a program of 90,000 bytes would be cut to 60,000. The
        // temporary stream closes at once, before the font is registered.
        std::ofstream(folder / "NimbusSans-Regular.t1", std::ios::binary) << program.substr(0, program.size() * 2 / 3);
    }
    configure(font_element("Cut Type1", (folder / "NimbusSans-Regular.afm").string(), "Cp1252", "embedded='true'"));
    // The reporter lambda captures nothing, and it can reach this vector only because the vector
    // is static. It therefore also outlives the test, and is cleared first so that a repeated run
    // starts from zero.
    static std::vector<std::string> reports;
    reports.clear();
    set_error_reporter([](TPRTDocument*, int code, const std::string& message, bool) {
        reports.push_back(std::to_string(code) + " " + message);
    });
    const std::string pdf = make_pdf(false, [](TPDFOutputDriver& d) {
        d.setfont("Cut Type1", 400, false, 14, "Cp1252");
        d.drawtext(50000, 60000, uwstring(u"Jürgen Weiß"));
    });
    // The reporter is taken out before the checks, so an ASSERT that ends the test early cannot
    // leave it installed for later tests.
    set_error_reporter(nullptr);
    EXPECT_NE(pdf.find("/BaseFont /NimbusSans-Regular"), std::string::npos);
    EXPECT_EQ(pdf.find("/FontFile "), std::string::npos);
    // This must be an ASSERT, since the next check indexes reports[0]. The rfind with position 0
    // then tests for a prefix, which leaves the rest of the message free.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(
        reports[0].rfind("452 Font program of 'NimbusSans-Regular' not embedded: the Type 1 program is cut short", 0),
        0u)
        << reports[0];
    fs::remove_all(folder);
}

TEST(PdfFontsToUnicode, CMapLinesBlocksPairsAndLigatures)
{
    // The list has 150 ordinary glyphs and three special ones. One of those has no character, so
    // 152 lines are due, and with 100 lines to a block they split into 100 and 52.
    std::vector<TGlyph> glyphs;
    for (int i = 0; i < 150; ++i)
        glyphs.push_back(TGlyph{100 + i, 500, 0x41 + i % 26, nullptr, {}});
    glyphs.push_back(TGlyph{3, 500, 0x1D400, nullptr, {}});   // beyond U+FFFF
    glyphs.push_back(TGlyph{4, 500, 0x66, nullptr, U"ffi"});  // a ligature
    glyphs.push_back(TGlyph{5, 500, 0, nullptr, {}});         // no character: no line
    // The list holds pointers into the vector, so it is filled after the last push_back; a later
    // one could move the glyphs and leave the pointers dangling.
    TList<const TGlyph*> list;
    for (const TGlyph& g : glyphs)
        list.Add(&g);
    const std::string cmap = make_to_unicode_cmap(list);
    EXPECT_NE(cmap.find("100 beginbfchar\n<0064> <0041>\n"), std::string::npos);
    EXPECT_NE(cmap.find("52 beginbfchar\n"), std::string::npos);
    // U+1D400 becomes a surrogate pair: 0x1D400 - 0x10000 = 0xD400, whose upper ten bits give
    // 0xD800 + 0x35 = D835 and whose lower ten bits are zero, giving DC00.
    EXPECT_NE(cmap.find("<0003> <D835DC00>\n"), std::string::npos);
    EXPECT_NE(cmap.find("<0004> <006600660069>\n"), std::string::npos);
    EXPECT_EQ(cmap.find("<0005>"), std::string::npos);

    // No glyph used: still a complete CMap with its code space and no empty
    // mapping blocks.
    const std::string empty = make_to_unicode_cmap(TList<const TGlyph*>());
    EXPECT_NE(empty.find("1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\nendcmap\n"), std::string::npos)
        << empty;
    EXPECT_EQ(empty.find("bfchar"), std::string::npos);
}

TEST_F(PdfFonts, ShapedLigaturesAndRightToLeftTextComeBack)
{
    if (!have_poppler())
        GTEST_SKIP() << "poppler-utils missing";
    // One font serves the three lines, so the file has a single ToUnicode map and flate_stream_of
    // cannot pick up another font's.
    const std::string pdf = make_pdf(false, [](TPDFOutputDriver& d) {
        d.setfont("Emb Uni", 400, false, 16, "Identity-H");
        d.drawcomplextext(50000, 60000, 1, uwstring(u"שלום עולם"));
        d.drawcomplextext(50000, 100000, 1, uwstring(u"لا سلام"));
        d.drawcomplextext(50000, 140000, 1, uwstring(u"مرحبا بكم"));
    });
    const std::string path = write_file("rtl.pdf", pdf);
    // The lam-alef ligature is one glyph for two characters, mapped to both
    // in their logical order. (poppler reverses the characters of such a
    // glyph in right-to-left lines, so the extracted text is checked with
    // words without it.)
    const std::string cmap = flate_stream_of(pdf, "ToUnicode");
    // U+0644 is lam and U+0627 is alef. The glyph number may be any four hex digits, as it depends
    // on the installed font.
    EXPECT_TRUE(std::regex_search(cmap, std::regex("<[0-9A-F]{4}> <06440627>\n"))) << cmap;
    Tool t = run("pdftotext -enc UTF-8 '" + path + "' -");
    ASSERT_EQ(t.rc, 0);
    for (const char* word : {"שלום", "עולם", "مرحبا", "بكم"})
        EXPECT_NE(t.output.find(word), std::string::npos) << word << "\n" << t.output;
}

TEST_F(PdfFonts, PdfaCountsOnlyFontsThatCarryTheirProgram)
{
    std::string out;
    {
        TPDFOutputDriver driver(nullptr, out, true);
        driver.startdocument();
        driver.newpage();
        driver.setfont("Emb Uni", 400, false, 12, "Identity-H");
        driver.drawtext(50000, 60000, uwstring(u"AB"));
        driver.enddocument();
        driver.finish();
        // The claim is read while the driver still exists, but after enddocument, when it is known
        // which fonts carry a program.
        EXPECT_TRUE(driver.Document().ClaimedPDFA());
    }
    // CIDSet: glyphs 36 and 37 only, in (37 + 8) / 8 = 5 bytes.
    const std::smatch cidSet = [&] {
        // The match holds iterators into out, so out must not change while cidSet is in use.
        std::smatch m;
        std::regex_search(out, m, std::regex(R"(/CIDSet (\d+) 0 R)"));
        return m;
    }();
    ASSERT_FALSE(cidSet.empty());
    const size_t object = out.find("\n" + cidSet[1].str() + " 0 obj\n");
    const size_t data = out.find("stream\n", object) + 7;
    const std::string packed = out.substr(data, out.find("\nendstream", data) - data);
    // The buffer starts as 0xFF bytes, so a byte that inflating did not write cannot pass for one
    // of the expected zeros.
    std::string bits(64, '\xFF');
    uLongf length = bits.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(bits.data()), &length, reinterpret_cast<const Bytef*>(packed.data()),
                         packed.size()),
              Z_OK);
    bits.resize(length);
    // Bits count from the high end of each byte: glyph 36 is bit 4 of byte 4 (0x08) and glyph 37
    // is bit 5 (0x04), together 0x0C. The explicit length 5 is needed because the literal begins
    // with zero bytes.
    EXPECT_EQ(bits, std::string("\0\0\0\0\x0C", 5));
    EXPECT_NE(out.find("pdfaid:part"), std::string::npos);

    // A font whose file is gone by the time the document is written carries
    // no program: the file does not claim PDF/A and reports the font.
    const std::string copy = (fs::path(output_dir()) / "vanishing.ttf").string();
    fs::copy_file(kDejaVuSans, copy, fs::copy_options::overwrite_existing);
    configure(font_element("Vanishing", copy, "Identity-H", "embedded='true'"));
    // Declared before its driver, so it is destroyed after it; the driver writes into this string.
    std::string lost;
    TPDFOutputDriver driver(nullptr, lost, true);
    driver.startdocument();
    driver.newpage();
    driver.setfont("Vanishing", 400, false, 12, "Identity-H");
    driver.drawtext(50000, 60000, uwstring(u"AB"));
    // The moment matters: the font has been selected and drawn with, so its metrics were
    // available, but the program is gone before enddocument writes the fonts.
    fs::remove(copy);
    driver.enddocument();
    driver.finish();
    EXPECT_FALSE(driver.Document().ClaimedPDFA());
    EXPECT_EQ(lost.find("/FontFile2"), std::string::npos);
    // The ASSERT guards the index in the next line, which expects the missing program to be
    // reported first.
    ASSERT_FALSE(driver.Errors().empty());
    EXPECT_EQ(driver.Errors()[0].code, 461);
}

}  // namespace
