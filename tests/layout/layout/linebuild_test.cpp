// Line building and text fitting: where lines break, how overlong words are
// cut, how finished lines align and justify, and what each version changes.
#include <vector>

#include "formatting/linebreak.h"
#include "formatting/linebuild.h"
#include "layout_test_support.h"

namespace {

// Courier 10 pt: 6000 millipoints per character.
TPRTFontRecord courier10()
{
    TPRTFontRecord font;
    font.family = "Courier";
    font.size = 10.0;
    return font;
}

// Feeds text straight to the line builder, without formatting objects. Each Add continues after
// the text already there, so splitting a text over two calls tests how a new piece joins the last
// line. Lines are built during Add, so paragraph settings must be made before it.
struct Paragraph {
    // The document is declared before the area and so exists when the area receives its address.
    // The default width of 60000 equals ten characters of 6000.
    explicit Paragraph(double version, int width = 60000) : document(version), area(nullptr, &document)
    {
        area.width = width;
    }
    void Add(const char16_t* text, TPRTFontRecord font = courier10())
    {
        layout_text_lines(&area, uwstring(text), font);
    }
    // Arranges before reading, and that can change the text: a justified line loses its trailing
    // space there. Some tests call this for the arranging alone and ignore the result.
    std::vector<std::string> Lines()
    {
        area.Arrange();
        std::vector<std::string> lines;
        for (TPRTArea* child : area.Children())
            if (child->kind == areaLine)
                lines.push_back(line_text(child));
        return lines;
    }
    TLayoutTestDocument document;
    TPRTParagraphArea area;
};

using Lines = std::vector<std::string>;

TEST(LineBreakMask, MarksWhereALineMayBreak)
{
    std::string mask;
    EXPECT_EQ(TLineBreak::BuildMask(uwstring(u"a b"), mask), 3);
    EXPECT_EQ(mask, "XXX");  // the only inner boundary is not below length - 1
    TLineBreak::BuildMask(uwstring(u"Hello world again"), mask);
    EXPECT_EQ(mask, "XXXXX XXXXX XXXXX");
    TLineBreak::BuildMask(uwstring(u"aaaa-bbbb"), mask);
    // A blank in the mask stands at the last character before a possible break. Here that is index
    // 4, the hyphen itself, so the hyphen stays on the upper line.
    EXPECT_EQ(mask, "XXXX XXXX");
    // The mask still holds the marks of the previous text, so an empty text has to clear it as
    // well as return 0.
    EXPECT_EQ(TLineBreak::BuildMask(uwstring(), mask), 0);
    EXPECT_TRUE(mask.empty());
}

TEST(LineBuilding, TheSpaceAfterAFittingWordDoesNotCount)
{
    // Only "Hello" fits a 36000-wide line; from 4.1 on the space may hang.
    Paragraph newer(4.1, 36000);
    newer.Add(u"Hello world");
    EXPECT_EQ(newer.Lines(), (Lines{"Hello ", "world"}));

    // Up to 4.0 the space must fit too; on the second line it is the only
    // character before a break that fits.
    Paragraph older(4.0, 36000);
    // "Hello " measures 6 x 6000 = 36000, exactly the line width, and the expected lines show that
    // this tie does not fit. The remaining " world" is 36000 wide again, so its space ends up
    // alone on the second line.
    older.Add(u"Hello world");
    EXPECT_EQ(older.Lines(), (Lines{"Hello", " ", "world"}));
}

TEST(LineBuilding, AnOverlongWordIsCutBetweenCharacters)
{
    for (double version : {3.0, 5.0}) {
        // Four characters take 24000 of the 25000, and a fifth would need 30000. Ten characters
        // therefore give lines of four, four and two.
        Paragraph p(version, 25000);
        p.Add(u"abcdefghij");
        EXPECT_EQ(p.Lines(), (Lines{"abcd", "efgh", "ij"})) << version;
    }
}

TEST(LineBuilding, NewTextFillsTheRestOfALineHoldingOneWord)
{
    // "abcdef" takes 36000 and leaves 27000, room for four more characters. The two texts form one
    // word of twelve characters without a break, 72000 wide, so it is cut after the tenth instead
    // of moving down.
    Paragraph p(5.0, 63000);
    p.Add(u"abcdef");
    p.Add(u"ghijkl");
    EXPECT_EQ(p.Lines(), (Lines{"abcdefghij", "kl"}));
}

TEST(LineBuilding, AWordThatDoesNotFitMovesWithThePreviousWordEnd)
{
    // "one two" then "three": "twothree" cannot break, so "two" moves on.
    Paragraph p(5.0, 60000);
    p.Add(u"one two");
    p.Add(u"three");
    EXPECT_EQ(p.Lines(), (Lines{"one ", "twothree"}));
}

TEST(LineBuilding, ANewWordAfterASpaceStartsANewLine)
{
    Paragraph p(5.0, 60000);
    // The trailing space puts a possible break at the very end of the first text. "three" would
    // bring the line to 78000, and it can move down alone, leaving "two" where it is.
    p.Add(u"one two ");
    p.Add(u"three");
    EXPECT_EQ(p.Lines(), (Lines{"one two ", "three"}));
}

TEST(LineBuilding, SurrogatePairsStayTogether)
{
    const char16_t text[] = u"gh\U0001F600\U0001F600ij";
    // Starts just above the 36000 of "abcdef" and widens in small steps, so that the cut falls at
    // different places in the second text, including next to the surrogate pairs.
    for (int width = 36500; width < 80000; width += 500) {
        Paragraph p(5.0, width);
        p.Add(u"abcdef");
        p.Add(text);
        for (TPRTArea* line : p.area.Children()) {
            uwstring joined;
            for (TPRTArea* child : line->Children())
                joined.append(child->GetText());
            // Must be an assertion that stops the test, since the next checks index the first and
            // last character.
            ASSERT_FALSE(joined.isEmpty());
            // A line ending in a lead surrogate, or starting with a trail surrogate, would mean
            // that a pair was cut in two.
            EXPECT_FALSE(U16_IS_LEAD(joined[joined.length() - 1])) << width;
            EXPECT_FALSE(U16_IS_TRAIL(joined[0])) << width;
        }
    }
}

TEST(LineBuilding, VersionThreeBreaksAtSpacesOnly)
{
    // Six characters, 36000, fit the 40000. Version 3.0 sees no break at the hyphen and cuts the
    // word after the sixth character, while 3.1 breaks after the hyphen, at the fifth.
    Paragraph legacy(3.0, 40000);
    legacy.Add(u"aaaa-bbbb");
    EXPECT_EQ(legacy.Lines(), (Lines{"aaaa-b", "bbb"}));
    Paragraph masked(3.1, 40000);
    masked.Add(u"aaaa-bbbb");
    EXPECT_EQ(masked.Lines(), (Lines{"aaaa-", "bbbb"}));
}

TEST(LineBuilding, VersionThreeMovesTheLastWordOfALine)
{
    // Same texts and width as the version 5.0 test above, and the same lines are expected,
    // although 3.0 finds its breaks by spaces alone.
    Paragraph p(3.0, 60000);
    p.Add(u"one two");
    p.Add(u"three");
    EXPECT_EQ(p.Lines(), (Lines{"one ", "twothree"}));
}

TEST(LineBuilding, LineFeedClosesTheLine)
{
    // The width holds about a hundred characters, so nothing but the line feed can end the first
    // line.
    Paragraph p(5.0, 600000);
    p.Add(u"first");
    p.Add(u"\n");
    p.Add(u"second");
    const Lines lines = p.Lines();
    EXPECT_EQ(lines, (Lines{"first", "second"}));
    auto* first = static_cast<TPRTLineArea*>(p.area.Child(0));
    EXPECT_TRUE(first->endsWithBreak);
    // The closed line no longer holds character positions.
    EXPECT_EQ(first->charPositions.Count(), 0);
    // The line after a forced break counts as a first line again, like the one that opens the
    // paragraph.
    EXPECT_TRUE(static_cast<TPRTLineArea*>(p.area.Child(1))->firstLine);
}

TEST(LineBuilding, FirstLineHeightComesFromTheFont)
{
    Paragraph p(5.0);
    p.Add(u"x");
    auto* line = static_cast<TPRTLineArea*>(p.area.Child(0));
    // 1.2 x (629 + 157) x 10 and 1.2 x 629 x 10.
    EXPECT_EQ(line->fontHeight, 9432);
    EXPECT_EQ(line->fontBaseline, 7548);
    // The font values are already there once the text is added. The line's own height and baseline
    // are checked after arranging, which takes them over.
    p.area.Arrange();
    EXPECT_EQ(line->height, 9432);
    EXPECT_EQ(line->baselineOffset, 7548);
    EXPECT_EQ(line->Child(0)->width, 6000);
}

TEST(LineBuilding, WrapOptionsPlaceATextWhole)
{
    for (double version : {3.0, 5.0}) {
        for (int option : {1, 2}) {
            Paragraph p(version, 30000);
            p.area.paragraph.wrapOption = option;
            // 24 characters need 144000, far more than the 30000 of the line, yet both wrap
            // options leave the text in one piece.
            p.Add(u"a long text that runs on");
            p.Add(u"word");
            // The first-word rule still starts a new line for a following text.
            EXPECT_EQ(p.Lines(), (Lines{"a long text that runs on", "word"})) << option << " " << version;
        }
    }
}

TEST(LineBuilding, IndentsShortenTheLines)
{
    Paragraph p(5.0, 100000);
    p.area.insets = {4000, 0, 6000, 0};
    p.area.paragraph.firstIndent = 20000;
    p.area.paragraph.leftIndent = 10000;
    p.area.paragraph.rightIndent = 5000;
    // The ten letters of the first word need 60000 and fit the first line; the twelve of the
    // second need 72000 and fit the wider second line.
    p.Add(u"aaaaaaaaaa bbbbbbbbbbbb");
    auto* first = static_cast<TPRTLineArea*>(p.area.Child(0));
    auto* second = static_cast<TPRTLineArea*>(p.area.Child(1));
    // 100000 less the insets of 4000 and 6000 leaves 90000. The first line loses 20000 and 5000,
    // which gives 65000: the first indent replaces the left indent and is not added to it. The
    // second line loses 10000 and 5000, which gives 75000.
    EXPECT_EQ(first->availableWidth, 65000);
    EXPECT_EQ(second->availableWidth, 75000);
    p.area.Arrange();
    EXPECT_EQ(first->x, 24000);
    EXPECT_EQ(second->x, 14000);
}

TEST(LineBuilding, ALongTextCostsALineOfWorkPerLine)
{
    // 20000 words: each line takes ten of them. Walking the whole rest of
    // the text for every line would take minutes here.
    std::u16string text;
    for (int i = 0; i < 20000; ++i)
        text += u"word ";
    // Ten words with their spaces are 50 characters, or 300000, and an eleventh word does not fit.
    // 20000 words thus give 2000 lines.
    Paragraph p(5.0, 301000);
    p.Add(text.c_str());
    EXPECT_EQ(p.area.ChildCount(), 2000);
    EXPECT_EQ(line_text(p.area.Child(1999)), "word word word word word word word word word word ");
    Paragraph legacy(3.0, 301000);
    legacy.Add(text.c_str());
    EXPECT_EQ(legacy.area.ChildCount(), 2000);
}

// ---------------------------------------------------------------------------
// Alignment

TPRTLineArea* aligned_line(TPRTParagraphArea& area, int alignment, bool rtl, int usedWidth)
{
    // The insets take 3000 and the indents 7000, so 90000 remain for the line. With 40000 used,
    // 50000 are free to be shared out by the alignment.
    area.width = 100000;
    area.insets = {1000, 0, 2000, 0};
    area.paragraph.alignment = alignment;
    area.paragraph.direction = rtl ? 1 : 0;
    area.paragraph.leftIndent = 3000;
    area.paragraph.rightIndent = 4000;
    auto* line = new TPRTLineArea(&area, area.document, false);
    auto* text = new TPRTText(line, area.document);
    // Nothing is measured here, so the width has to be set by hand on both the text and the line
    // before arranging.
    text->width = usedWidth;
    line->width = usedWidth;
    line->Arrange();
    return line;
}

TEST(LineAlignment, MovesAndFreeSpaces)
{
    // The free spaces run from the insets and include the indents. Centring halves the free 50000,
    // giving 3000 + 25000 = 28000 on the left and 4000 + 25000 = 29000 on the right. In
    // right-to-left text, start and the last line of a justified paragraph go to the right, and
    // end goes to the left.
    struct Case {
        int alignment;
        bool rtl;
        int x, left, right;
    } cases[] = {
        {alignLeft, false, 4000, 3000, 54000},     {alignRight, false, 54000, 53000, 4000},
        {alignCenter, false, 29000, 28000, 29000}, {alignStart, true, 54000, 53000, 4000},
        {alignEnd, true, 4000, 3000, 54000},       {alignJustifyLast, true, 54000, 53000, 4000},
    };
    for (const Case& c : cases) {
        TLayoutTestDocument document(5.0);
        TPRTParagraphArea area(nullptr, &document);
        TPRTLineArea* line = aligned_line(area, c.alignment, c.rtl, 40000);
        EXPECT_EQ(line->x, c.x) << c.alignment;
        EXPECT_EQ(line->leftFreeSpace, c.left) << c.alignment;
        EXPECT_EQ(line->rightFreeSpace, c.right) << c.alignment;
    }
}

TEST(LineAlignment, JustificationSharesTheExtraAmongTheSpaces)
{
    // "a b c d " on a 42007-wide line: the trailing space goes, and 7
    // millipoints spread over three spaces as 3, 2 and 2.
    Paragraph p(5.0, 42007);
    p.area.paragraph.alignment = alignJustify;
    p.Add(u"a b c d ee");
    // This check also arranges the paragraph, which widens the spaces, so it must come before they
    // are read.
    ASSERT_EQ(p.Lines(), (Lines{"a b c d", "ee"}));
    TPRTArea* line = p.area.Child(0);
    std::vector<int> spaces;
    for (TPRTArea* child : line->Children())
        if (child->kind == areaSpace)
            spaces.push_back(child->width);
    EXPECT_EQ(spaces, (std::vector<int>{6003, 6002, 6002}));
    EXPECT_EQ(line->width, 42007);
    // Widening a space must also shift what follows it: the last word has to end exactly at the
    // right edge.
    EXPECT_EQ(line->LastChild()->x + line->LastChild()->width, 42007);
}

TEST(LineAlignment, AJustifiedParagraphEndsWithAStartAlignedLine)
{
    Paragraph p(5.0, 42007);
    p.area.paragraph.alignment = alignJustify;
    p.Add(u"a b c d ee");
    // The line feed closes the line holding "ee", which makes it the last line of a justified
    // paragraph.
    p.Add(u"\n");
    p.Lines();
    auto* last = static_cast<TPRTLineArea*>(p.area.LastChild());
    EXPECT_EQ(last->paragraph.alignment, alignJustifyLast);
    // Two characters at their natural width: the line is not stretched to 42007.
    EXPECT_EQ(last->width, 12000);
    EXPECT_EQ(static_cast<TPRTLineArea*>(p.area.Child(0))->paragraph.alignment, alignJustify);
}

TEST(LineAlignment, RightToLeftLineLosesItsLeadingSpaceFromVersionSix)
{
    for (double version : {5.0, 6.0}) {
        TLayoutTestDocument document(version);
        TPRTParagraphArea area(nullptr, &document);
        area.width = 100000;
        area.paragraph.alignment = alignRight;
        area.paragraph.direction = 1;
        auto* line = new TPRTLineArea(&area, &document, false);
        auto* space = new TPRTSpace(line, &document);
        space->width = space->naturalWidth = 6000;
        (new TPRTText(line, &document))->width = 12000;
        line->Arrange();
        EXPECT_EQ(line->ChildCount(), version >= 6.0 ? 1 : 2) << version;
        // The line is 6000 + 12000 = 18000 wide and starts at 82000 when aligned right in 100000.
        // Without its leading space it is 12000 wide and starts at 88000.
        EXPECT_EQ(line->x, version >= 6.0 ? 88000 : 82000) << version;
    }
}

TEST(LineAlignment, UnderlineStopsBeforeTrailingSpaces)
{
    Paragraph p(5.0, 600000);
    TPRTFontRecord font = courier10();
    font.underline = 1;
    p.Add(u"under  ", font);
    p.Lines();
    auto* text = static_cast<TPRTText*>(p.area.Child(0)->Child(0));
    // Seven characters give 42000. The two trailing spaces make up 12000 of it, so the underline
    // covers the 30000 of the word.
    EXPECT_EQ(text->width, 42000);
    EXPECT_EQ(text->trailingSpaceWidth, 12000);
    EXPECT_EQ(text->underlineLength, 30000);
}

// ---------------------------------------------------------------------------
// Splitting lines at a character

TEST(LineSplit, ABoundaryChildStaysBeforeVersionFour)
{
    for (double version : {3.5, 4.0}) {
        TLayoutTestDocument document(version);
        TPRTParagraphArea area(nullptr, &document);
        area.width = 100000;
        auto* line = new TPRTLineArea(&area, &document, true);
        auto* ab = new TPRTText(line, &document);
        ab->text = uwstring(u"ab");
        ab->width = 12000;
        auto* cd = new TPRTText(line, &document);
        cd->text = uwstring(u"cd");
        cd->width = 12000;
        line->width = 24000;
        // Positions are the right edges of the characters counted from the line start, running on
        // across both texts.
        for (int p : {6000, 12000, 18000, 24000})
            line->charPositions.Add(p);
        // Index 2 falls exactly between the two texts. Before 4.0 nothing is split off and null
        // comes back; from 4.0 on the second text moves to a new line, which becomes a further
        // child of the paragraph.
        TPRTArea* tail = line->SplitAtChar(2, line->charPositions, 0);
        if (version < 4.0) {
            EXPECT_EQ(tail, nullptr);
            EXPECT_EQ(line->ChildCount(), 2);
        } else {
            ASSERT_NE(tail, nullptr);
            EXPECT_EQ(line_text(tail), "cd");
            EXPECT_EQ(line->width, 12000);
            EXPECT_EQ(tail->width, 12000);
            EXPECT_EQ(area.ChildCount(), 2);
        }
    }
}

TEST(LineSplit, TextSplitsAtAChar)
{
    TLayoutTestDocument document(5.0);
    TPRTParagraphArea area(nullptr, &document);
    auto* line = new TPRTLineArea(&area, &document, true);
    auto* text = new TPRTText(line, &document);
    text->text = uwstring(u"abcdef");
    text->width = 36000;
    text->x = 1000;
    TList<int> positions;
    for (int i = 1; i <= 6; ++i)
        positions.Add(i * 6000);
    // Index 0 returns the text itself, as the whole of it lies after the split, and an index at
    // the end returns null, as nothing does. Neither call changes the text, so the real split
    // below still starts from all six characters.
    EXPECT_EQ(text->SplitAtChar(0, positions, 0), text);
    EXPECT_EQ(text->SplitAtChar(6, positions, 0), nullptr);
    TPRTArea* tail = text->SplitAtChar(4, positions, 0);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(line->Child(1), tail);
    EXPECT_EQ(text->width, 24000);
    EXPECT_EQ(tail->width, 12000);
    // The tail follows the kept part: the old start of 1000 plus the kept width of 24000.
    EXPECT_EQ(tail->x, 25000);
    std::string bytes;
    tail->GetText().ToUTF8(bytes);
    EXPECT_EQ(bytes, "ef");

    TPRTSpace space(nullptr, &document);
    // A space counts as one character, so the same two results apply at 0 and 1, and there is no
    // index at which it could be cut.
    EXPECT_EQ(space.SplitAtChar(0, positions, 0), &space);
    EXPECT_EQ(space.SplitAtChar(1, positions, 0), nullptr);
}

}  // namespace
