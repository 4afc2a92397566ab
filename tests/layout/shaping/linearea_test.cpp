// Paragraphs laid out through the paragraph layout: the runs of texts that
// gather, the line areas and shaped text areas they become, justification,
// and what the drivers receive when the paragraph is drawn.
#include <gtest/gtest.h>

#include "drivers/recordingdriver.h"
#include "formatting/areadump.h"
#include "formatting/paragraph.h"
#include "paragraph_test_support.h"

namespace {

// Only direct children are looked at, and the kind is tested before the cast, so children of other
// kinds are skipped. The pointers still belong to the area and are usable only while it lives.
std::vector<TPRTLineArea*> lines_of(TPRTArea& area)
{
    std::vector<TPRTLineArea*> lines;
    for (TPRTArea* child : area.Children())
        if (child->kind == areaLine)
            lines.push_back(static_cast<TPRTLineArea*>(child));
    return lines;
}

// Joins the children in stored order, which for a laid-out line is visual order from left to
// right. Each bracket is one area, so the string shows both where the runs were split and how they
// were reordered.
std::string texts_of(TPRTArea* line)
{
    std::string out;
    for (TPRTArea* child : line->Children())
        out += "[" + utf8(child->GetText()) + "]";
    return out;
}

// Hebrew, then Latin, in two texts: "alef-bet-gimel dalet-he-vav" and
// " zayin-het-tet said Anna".
const char16_t* const kHebrew = u"\u05D0\u05D1\u05D2 \u05D3\u05D4\u05D5";
const char16_t* const kMixed = u" \u05D6\u05D7\u05D8 said Anna";

}  // namespace

class ParagraphAreas : public DejaVuTest {
protected:
    // As a fixture member the document outlives the areas and paragraphs that the test bodies
    // build on it.
    TShapingTestDocument document{6.0};
};

TEST_F(ParagraphAreas, GatheredTextsBecomeShapedLinesOfTheParagraph)
{
    TParagraphFixture f(document);
    f.Add(kHebrew);
    f.Add(kMixed);
    // The indent has to be set before the paragraph settings are assigned to the area below, since
    // the area is laid out with its own settings.
    f.paragraph->paragraph.firstIndent = 4000;
    TPRTParagraphArea area(nullptr, &document);
    area.width = 80000;
    area.insets.left = 1000;
    area.insets.right = 2000;
    area.paragraph = f.paragraph->paragraph;
    // The result is the index of the first child not taken: starting at 0 with two texts gathered
    // gives 2.
    EXPECT_EQ(layout_paragraph_texts(f.paragraph, 0, &area), 2);

    const auto lines = lines_of(area);
    ASSERT_GE(lines.size(), 2u);
    // Collects the texts in visual order, which differs from the order they were added in. That is
    // why only the lengths are compared at the end: a lost or repeated character would change the
    // sum.
    std::string all;
    for (size_t i = 0; i < lines.size(); ++i) {
        TPRTLineArea* line = lines[i];
        SCOPED_TRACE("line " + std::to_string(i) + " " + texts_of(line));
        EXPECT_EQ(line->firstLine, i == 0);
        // The flag marks a line that was wrapped, so the last line does not have it.
        EXPECT_EQ(line->endsWithBreak, i + 1 < lines.size());
        EXPECT_EQ(line->availableWidth, 80000 - 1000 - 2000 - (i == 0 ? 4000 : 0));
        int32_t used = 0;
        for (TPRTArea* child : line->Children()) {
            ASSERT_EQ(child->kind, areaText);
            auto* text = static_cast<TPRTText*>(child);
            EXPECT_EQ(text->shaped, 1);
            EXPECT_EQ(text->baseFont, dejavu);
            EXPECT_EQ(text->font.family, "DejaVu Sans");
            const TPRTShapedRun& shaping = text->Shaping();
            // Glyphs, character indices and positions are parallel lists with one entry per glyph,
            // and the positions count from the start of the run.
            EXPECT_EQ(shaping.glyphs.length(), shaping.charIndices.Count());
            EXPECT_EQ(shaping.glyphs.length(), shaping.positions.Count());
            EXPECT_EQ(shaping.positions[0].x, 0.0f);
            EXPECT_GT(text->width, 0);
            EXPECT_GT(text->height, 0);
            used += text->width;
            all += utf8(text->GetText());
        }
        EXPECT_EQ(line->width, used);
        EXPECT_LE(used, line->availableWidth + 1000) << "lines fit their width";
    }
    EXPECT_TRUE(lines.back()->charPositions.Count() == 0);
    // Every character lands on some line once.
    EXPECT_EQ(all.size(), utf8(uwstring(kHebrew)).size() + utf8(uwstring(kMixed)).size());

    // Vertical positions and heights are read only after this call. Starting y at -1 lets a first
    // line at 0 pass the strict comparison.
    area.Arrange();
    int32_t y = -1;
    for (TPRTLineArea* line : lines) {
        EXPECT_GT(line->y, y);
        EXPECT_GT(line->height, 0);
        y = line->y;
    }
    EXPECT_GT(area.height, 0);
}

TEST_F(ParagraphAreas, RightToLeftRunsAreReversedAndCarryTheirContext)
{
    TParagraphFixture f(document);
    f.paragraph->paragraph.direction = 1;
    f.Add(u"\u05D0\u05D1\u05D2 abc \u05D3\u05D4\u05D5");
    TPRTParagraphArea area(nullptr, &document);
    area.width = 400000;
    area.paragraph = f.paragraph->paragraph;
    layout_paragraph_texts(f.paragraph, 0, &area);
    const auto lines = lines_of(area);
    ASSERT_EQ(lines.size(), 1u);
    // In a right-to-left paragraph the last run in reading order stands leftmost. The space after
    // the first Hebrew word stays in that word's area, while the one after "abc" gets an area of
    // its own.
    EXPECT_EQ(texts_of(lines[0]), "[\u05D3\u05D4\u05D5][ ][abc][\u05D0\u05D1\u05D2 ]");
    auto* first = static_cast<TPRTText*>(lines[0]->Child(0));
    auto* space = static_cast<TPRTText*>(lines[0]->Child(1));
    auto* latin = static_cast<TPRTText*>(lines[0]->Child(2));
    EXPECT_EQ(first->rightToLeft, 1);
    EXPECT_EQ(latin->rightToLeft, 0);
    // Glyphs run from left to right while the indices count characters within the run, so the
    // leftmost glyph of a three-letter Hebrew run belongs to character 2 and the rightmost to
    // character 0.
    EXPECT_EQ(first->Shaping().charIndices[0], 2);
    EXPECT_EQ(first->Shaping().charIndices[2], 0);
    // Context follows reading order, not the order on the line: the space is followed by the last
    // word although that word stands to its left. The last word has nothing after it, and before
    // it just the space, not "abc".
    EXPECT_EQ(utf8(space->Shaping().textAfter), "\u05D3\u05D4\u05D5");
    EXPECT_TRUE(first->Shaping().textAfter.isEmpty());
    EXPECT_EQ(utf8(first->Shaping().textBefore), " ");
}

TEST_F(ParagraphAreas, LatinOnlyTextsTakeTheOrdinaryLineBuilding)
{
    // Builds the same paragraph through the gathering call or by laying out each child itself, and
    // returns the dump, which must be taken before the area is released.
    auto build = [&](bool gathered) {
        TParagraphFixture f(document);
        f.Add(u"Plain text in two ");
        f.Add(u"texts that wrap over more than one line of the paragraph.");
        auto* area = new TPRTParagraphArea(nullptr, &document);
        area->width = 100000;
        area->paragraph = f.paragraph->paragraph;
        if (gathered) {
            // The texts count as consumed here too, although no shaped area comes out of them.
            EXPECT_EQ(layout_paragraph_texts(f.paragraph, 0, area), 2);
        } else {
            for (TPRTFOObj* child : f.paragraph->children)
                child->Layout(area);
        }
        area->Arrange();
        std::string dump = dump_area_tree(area);
        TPRTArea::Release(area);
        return dump;
    };
    const std::string gathered = build(true);
    EXPECT_EQ(gathered, build(false));
    EXPECT_EQ(gathered.find("shaped"), std::string::npos) << gathered;
}

TEST_F(ParagraphAreas, TheRunEndsAtALineFeedOrAnotherObject)
{
    TParagraphFixture f(document);
    f.Add(u"\u05D0\u05D1");
    // A null child does not end the run but still takes up an index. The children are text 0, null
    // 1, text 2, line feed 3, text 4, so the run from 0 stops at 3.
    f.paragraph->children.Add(nullptr);
    f.Add(u"\u05D2");
    f.Add(u"\n");
    f.Add(u"\u05D3");
    TPRTParagraphArea area(nullptr, &document);
    area.width = 400000;
    area.paragraph = f.paragraph->paragraph;
    EXPECT_EQ(layout_paragraph_texts(f.paragraph, 0, &area), 3);
    const auto lines = lines_of(area);
    ASSERT_EQ(lines.size(), 1u);
    // One run per text, the later one on the left; text areas hold their
    // text in logical order.
    EXPECT_EQ(texts_of(lines[0]), "[\u05D2][\u05D0\u05D1]");
    EXPECT_FALSE(lines[0]->endsWithBreak);
    EXPECT_EQ(layout_paragraph_texts(f.paragraph, 3, &area), 3) << "a line feed starts no run";
    EXPECT_EQ(layout_paragraph_texts(f.paragraph, 4, &area), 5);
    // Without a paragraph the start index comes back unchanged.
    EXPECT_EQ(layout_paragraph_texts(nullptr, 7, &area), 7);
}

TEST_F(ParagraphAreas, JustifiedLinesWidenTheirSpaces)
{
    TParagraphFixture f(document);
    f.paragraph->paragraph.alignment = 3;
    f.paragraph->paragraph.direction = 1;
    f.Add(u"\u05D0\u05D1\u05D2 \u05D3\u05D4\u05D5 \u05D6\u05D7\u05D8 \u05D0\u05D1\u05D2 \u05D3\u05D4\u05D5 "
          u"\u05D6\u05D7\u05D8 \u05D0\u05D1\u05D2");
    TPRTParagraphArea area(nullptr, &document);
    area.width = 60000;
    area.paragraph = f.paragraph->paragraph;
    layout_paragraph_texts(f.paragraph, 0, &area);
    area.Arrange();
    const auto lines = lines_of(area);
    ASSERT_GE(lines.size(), 2u);
    TPRTLineArea* first = lines[0];
    int spaces = 0;
    // After justification the spaces are children of their own kind, which is what lets them be
    // widened apart from the words.
    for (TPRTArea* child : first->Children())
        spaces += child->kind == areaSpace;
    EXPECT_GT(spaces, 0);
    // A justified line fills its width; the last line keeps its spaces.
    EXPECT_EQ(first->width, first->availableWidth) << dump_area_tree(&area);
    EXPECT_LT(lines.back()->width, lines.back()->availableWidth);
}

TEST_F(ParagraphAreas, DriversWithGlyphPositionsGetGlyphsOthersTheTextWithItsContext)
{
    for (bool glyphs : {true, false}) {
        auto recording = std::make_unique<TRecordingDriver>();
        recording->SetSupportsGlyphPositions(glyphs);
        // The document takes over the driver, so this plain pointer is kept for reading the trace
        // and is valid until the document goes at the end of the pass.
        TRecordingDriver* trace = recording.get();
        TShapingTestDocument drawing(6.0, std::move(recording));
        TParagraphFixture f(drawing);
        f.paragraph->paragraph.direction = 1;
        f.Add(u"\u05D0\u05D1\u05D2 abc \u05D3\u05D4\u05D5");
        auto* area = new TPRTParagraphArea(nullptr, &drawing);
        area->width = 400000;
        area->paragraph = f.paragraph->paragraph;
        layout_paragraph_texts(f.paragraph, 0, area);
        area->Arrange();
        drawing.SetPen(0, 0);
        area->Render(drawing.renderer.get());
        TPRTArea::Release(area);
        const std::string text = trace->Text();
        SCOPED_TRACE(text);
        if (glyphs) {
            EXPECT_NE(text.find("drawglyphtext"), std::string::npos);
            EXPECT_EQ(text.find("drawcomplextext"), std::string::npos);
            EXPECT_EQ(text.find("setcontexttext"), std::string::npos);
        } else {
            EXPECT_EQ(text.find("drawglyphtext"), std::string::npos);
            // Right-to-left runs send their context first.
            EXPECT_NE(text.find("setcontexttext 0 \" \"\ndrawcomplextext"), std::string::npos);
            EXPECT_NE(text.find("drawcomplextext"), std::string::npos);
            // The number before the text is the direction, 1 for right to left. The text itself is
            // sent in reading order, not reversed.
            EXPECT_NE(text.find(" 1 \"\u05D3\u05D4\u05D5\""), std::string::npos);
            EXPECT_NE(text.find(" 0 \"abc\""), std::string::npos);
        }
        EXPECT_NE(text.find("setbasefont \"DEJAVU-SANS_NORMAL_400\" 10"), std::string::npos);
    }
}

TEST_F(ParagraphAreas, LongMixedParagraphIsLaidOutWhole)
{
    // Some thirty thousand characters of Hebrew words and Latin words with
    // bracketed Arabic, in one text: every character lands on a line once.
    TParagraphFixture f(document);
    uwstring text;
    // Every third piece has 13 characters and the others 5: 1334 * 13 + 2666 * 5 = 30672 in all.
    for (int i = 0; i < 4000; ++i)
        text.append(i % 3 ? u"\u05D0\u05D1\u05D2\u05D3 " : u"word (\u0645\u0631\u062D\u0628\u0627) ");
    f.Add(text.getTerminatedBuffer());
    TPRTParagraphArea area(nullptr, &document);
    area.width = 100000;
    area.paragraph = f.paragraph->paragraph;
    layout_paragraph_texts(f.paragraph, 0, &area);
    area.Arrange();
    const auto lines = lines_of(area);
    EXPECT_GT(lines.size(), 1000u);
    int32_t characters = 0;
    for (TPRTLineArea* line : lines) {
        // No tolerance is allowed here, unlike the 1000 units granted in the first test.
        EXPECT_LE(line->width, line->availableWidth);
        for (TPRTArea* child : line->Children())
            characters += child->GetText().length();
    }
    EXPECT_EQ(characters, text.length());
}
