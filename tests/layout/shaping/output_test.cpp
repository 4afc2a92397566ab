// Shaped paragraphs on their way out: written as PGX (complex text with its
// context), replayed into a PDF whose driver shapes each run again and sets
// the font's glyph ids, and checked by qpdf.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "drivers/driverfactory.h"
#include "drivers/pdf/pdfdriver.h"
#include "drivers/pdf/pdfobjects.h"
#include "drivers/pdf/pdfpage.h"
#include "drivers/pgx/pgxreplay.h"
#include "drivers/recordingdriver.h"
#include "fonts/fontinstance.h"
#include "fonts/shaping.h"
#include "formatting/paragraph.h"
#include "paragraph_test_support.h"
#include "support/pdfsupport.h"
#include "support/tools.h"

namespace {

// The operand of glyph ids as the PDF content writes it: two bytes per glyph
// in a literal string.
template <class Glyphs>
std::string operand_of(const Glyphs& glyphs)
{
    std::string bytes;
    for (int g : glyphs) {
        bytes += static_cast<char>((g >> 8) & 0xFF);
        bytes += static_cast<char>(g & 0xFF);
    }
    return "(" + pdf_escape_string(bytes) + ") Tj";
}

std::string operand_of(std::initializer_list<int> glyphs) { return operand_of(std::vector<int>(glyphs)); }

// The glyph ids of every literal-string Tj operand of a content stream, in
// order (two bytes per glyph).
std::vector<int> drawn_glyphs(const std::string& content)
{
    std::vector<int> glyphs;
    for (size_t at = content.find("Tm ("); at != std::string::npos; at = content.find("Tm (", at + 1)) {
        std::string bytes;
        size_t i = at + 4;
        for (; i < content.size() && content[i] != ')'; ++i) {
            char c = content[i];
            if (c == '\\' && i + 1 < content.size()) {
                const char e = content[++i];
                if (e >= '0' && e <= '7') {
                    int value = 0;
                    for (int k = 0; k < 3 && i < content.size() && content[i] >= '0' && content[i] <= '7'; ++k, ++i)
                        value = value * 8 + (content[i] - '0');
                    --i;
                    c = static_cast<char>(value);
                } else {
                    c = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e == 'b' ? '\b' : e == 'f' ? '\f' : e;
                }
            }
            bytes += c;
        }
        for (size_t k = 0; k + 1 < bytes.size(); k += 2)
            glyphs.push_back((static_cast<unsigned char>(bytes[k]) << 8) | static_cast<unsigned char>(bytes[k + 1]));
    }
    return glyphs;
}

template <class A, class B>
bool contains_sequence(const A& all, const B& part)
{
    return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
}

const char16_t* const kArabic = u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645";

}  // namespace

class ShapedOutput : public DejaVuTest {};

TEST_F(ShapedOutput, PgxCarriesComplexTextThatThePdfDriverShapesAgain)
{
    std::string pgx;
    TShapingTestDocument document(6.0);
    {
        auto driver = create_output_driver("PGX", &document, pgx);
        ASSERT_NE(driver, nullptr);
        document.renderer = std::make_unique<TPRTRenderer>(&document, std::move(driver));
    }
    document.renderer->NewPage();
    TParagraphFixture f(document, 14.0);
    f.paragraph->paragraph.direction = 1;
    f.Add(kArabic);
    f.Add(u" (Hello) \u05E9\u05DC\u05D5\u05DD");
    auto* area = new TPRTParagraphArea(nullptr, &document);
    area->width = 300000;
    area->paragraph = f.paragraph->paragraph;
    layout_paragraph_texts(f.paragraph, 0, area);
    area->Arrange();
    document.SetPen(72000, 72000);
    area->Render(document.renderer.get());
    TPRTArea::Release(area);
    document.renderer->EndPage();
    document.renderer->FinishOutput();

    // The PGX driver draws no positioned glyphs: complex text and context.
    EXPECT_NE(pgx.find("\nCTC 1 \u05E9\u05DC\u05D5\u05DD\n"), std::string::npos) << pgx;
    EXPECT_NE(pgx.find("\nCT "), std::string::npos) << pgx;
    EXPECT_EQ(pgx.find("\nTG "), std::string::npos) << pgx;
    EXPECT_NE(pgx.find("\nCTC 0 "), std::string::npos) << pgx;

    // Replayed into a PDF, every run is shaped with its context again and
    // drawn by glyph id; the glyphs are those of the layout.
    TRecordingDriver* trace = nullptr;
    std::string pdf;
    TPDFOutputDriver pdfDriver(nullptr, pdf, false);
    TRecordingDriver recording(&pdfDriver);
    trace = &recording;
    pdfDriver.startdocument();
    replay_pgx_text(pgx, &recording, true);
    pdfDriver.setpage(1);
    const std::string content = page_content(pdfDriver.CurrentPage());
    pdfDriver.endpage();
    pdfDriver.finish();
    EXPECT_NE(trace->Text().find("drawcomplextext"), std::string::npos);

    // The Arabic paragraph shaped as one run gives the glyphs the content shows.
    int status = 0;
    TShapedRun whole;
    whole.Shape(uwstring(kArabic), 0, 13, font_registry().GetFontInstance(dejavu, 14.0f), 1, status);
    ASSERT_EQ(status, 0);
    const std::vector<int> drawn = drawn_glyphs(content);
    const auto& glyphs = whole.Glyphs().glyphs;
    EXPECT_TRUE(contains_sequence(drawn, glyphs)) << content;
    // The Hebrew word too, and the brackets around the Latin word turned
    // (mirrored) in their right-to-left runs.
    TShapedRun hebrew;
    hebrew.Shape(uwstring(u") \u05E9\u05DC\u05D5\u05DD"), 2, 4, font_registry().GetFontInstance(dejavu, 14.0f), 1,
                 status);
    EXPECT_TRUE(contains_sequence(drawn, hebrew.Glyphs().glyphs));
    const int open = font_registry().GetFontInstance(dejavu, 14.0f)->mapCharToGlyph('(');
    EXPECT_TRUE(contains_sequence(drawn, std::vector<int>{3, open})) << "\") \" drawn as \" (\"";
    EXPECT_EQ(content.find(" Tm  Tj"), std::string::npos);

    if (!have_tool("qpdf"))
        GTEST_SKIP() << "qpdf is not installed";
    const std::string path = std::string(OV_BINARY_DIR) + "/shaped_paragraph.pdf";
    std::ofstream(path, std::ios::binary) << pdf;
    std::string output;
    EXPECT_EQ(run_command("qpdf --check '" + path + "'", output), 0) << output;
}

TEST_F(ShapedOutput, PdfComplexTextDependsOnTheFontAndTheContext)
{
    std::string pdf;
    TPDFOutputDriver driver(nullptr, pdf, false);
    driver.startdocument();
    driver.newpage();
    auto fresh = [&, seen = size_t(0)]() mutable {
        const std::string all = page_content(driver.CurrentPage());
        std::string part = all.substr(std::min(seen, all.size()));
        seen = all.size();
        return part;
    };

    // Without a font nothing is drawn; the contexts are used up all the same.
    driver.setcontexttext(false, uwstring(u"x"));
    driver.drawcomplextext(0, 0, 1, uwstring(u"\u05D0"));
    EXPECT_EQ(fresh(), "");
    EXPECT_TRUE(driver.GetContextBefore().isEmpty());

    // A font without glyph ids sets the characters as they are.
    driver.setfont("Helvetica", 400, false, 10, "");
    driver.drawcomplextext(10000, 100000, 0, uwstring(u"abc"));
    EXPECT_NE(fresh().find("(abc) Tj"), std::string::npos);

    // In DejaVu Sans the Arabic letter beh joins its context: with an alef
    // after it (final alef, initial beh) it is not the isolated beh.
    driver.setfont("DejaVu Sans", 400, false, 10, "Identity-H");
    driver.drawcomplextext(10000, 100000, 1, uwstring(u"\u0628"));
    const std::string alone = fresh();
    driver.setcontexttext(true, uwstring(u"\u0627"));
    driver.drawcomplextext(10000, 100000, 1, uwstring(u"\u0628"));
    const std::string joined = fresh();
    EXPECT_TRUE(driver.GetContextAfter().isEmpty());
    const int isolated = font_registry().GetFontInstance(dejavu, 10.0f)->mapCharToGlyph(0x0628);
    EXPECT_NE(alone.find(operand_of({isolated})), std::string::npos) << alone;
    EXPECT_EQ(joined.find(operand_of({isolated})), std::string::npos) << joined;
    EXPECT_NE(joined.find(") Tj"), std::string::npos) << joined;

    // Rotated complex text stays unshaped.
    driver.drawrcomplextext(10000, 100000, 1, 90, uwstring(u"\u0628"));
    const std::string rotated = fresh();
    EXPECT_NE(rotated.find("0.000 1.000 -1.000 0.000 10.000 741.889 Tm "), std::string::npos) << rotated;
}

TEST_F(ShapedOutput, PdfGlyphTextInAFontWithoutGlyphIdsSetsItsCharacters)
{
    std::string pdf;
    TPDFOutputDriver driver(nullptr, pdf, false);
    driver.startdocument();
    driver.newpage();
    driver.setfont("Helvetica", 400, false, 10, "");
    TList<int> indices;
    TGlyphPositionList positions;
    // A ligature of "ff" (one glyph for two characters), then "i" raised.
    for (int index : {0, 2})
        indices.Add(index);
    positions.Add(TGlyphPosition{0, 0});
    positions.Add(TGlyphPosition{6, -2});
    driver.drawglyphtext(0, 100000, uwstring(u"\x0001\x0002"), uwstring(u"ffi"), indices, positions);
    const std::string content = page_content(driver.CurrentPage());
    EXPECT_NE(content.find("(ff) Tj"), std::string::npos) << content;
    EXPECT_NE(content.find("(i) Tj"), std::string::npos) << content;
    EXPECT_EQ(content.find(" Tm  Tj"), std::string::npos) << content;
}

TEST_F(ShapedOutput, PdfGlyphRunsFollowTheShaperWhereTheFontWidthsDoNot)
{
    std::string pdf;
    TPDFOutputDriver driver(nullptr, pdf, false);
    driver.startdocument();
    driver.newpage();
    driver.setfont("DejaVu Sans", 400, false, 20, "Identity-H");
    auto runs_of = [&](const uwstring& text) {
        const size_t before = page_content(driver.CurrentPage()).size();
        driver.drawcomplextext(10000, 100000, 0, text);
        const std::string fresh = page_content(driver.CurrentPage()).substr(before);
        std::vector<std::string> origins;
        for (size_t at = fresh.find("1 0 0 1 "); at != std::string::npos; at = fresh.find("1 0 0 1 ", at + 1))
            origins.push_back(fresh.substr(at + 8, fresh.find(" Tm", at) - at - 8));
        return std::make_pair(origins, drawn_glyphs(fresh));
    };
    // Without kerning the glyphs advance by the font's widths: one run.
    auto [plainRuns, plainGlyphs] = runs_of(uwstring(u"noon"));
    EXPECT_EQ(plainRuns, (std::vector<std::string>{"10.000 741.889"}));
    EXPECT_EQ(plainGlyphs, (std::vector<int>{81, 82, 82, 81}));

    // Kerned pairs: A, V, A and T stand where the shaper put them (at 20
    // points, 1270 font units after the first A is 12.402 points); the
    // unkerned A R follow in the run of the A.
    auto [kernedRuns, kernedGlyphs] = runs_of(uwstring(u"AVATAR"));
    EXPECT_EQ(kernedGlyphs, (std::vector<int>{36, 57, 36, 55, 36, 53}));
    ASSERT_EQ(kernedRuns.size(), 5u);
    EXPECT_EQ(kernedRuns[0], "10.000 741.889");
    EXPECT_EQ(kernedRuns[1], "22.402 741.889");
}
