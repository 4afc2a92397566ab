// Layout of formatting objects into areas: groups, paragraphs with fixed and
// automatic heights, the automatic font size, text-at and AREA objects,
// delayed objects, page functions, images and regions.
#include <cmath>

#include "formatting/folayout.h"
#include "layout_test_support.h"

namespace {

// Holds the group for one test and releases it at the end of the scope. Declare the document
// first: it then outlives the objects that point to it.
struct Root {
    explicit Root(TLayoutTestDocument& document) : group(new TPRTFOGroup(nullptr, &document)) { courier(group); }
    ~Root() { TPRTFOObj::Release(group); }
    TPRTFOGroup* group;
};

// Courier characters are 0.6 of the font size wide, so at the default size 10 each takes 6000. The
// tests count characters per line with this number. Margins are cleared to leave the whole width
// to the text.
TPRTFOParagraph* paragraph_under(TPRTFOObj* parent, double size = 10.0)
{
    auto* p = new TPRTFOParagraph(parent);
    courier(p, size);
    p->margins = TPRTSides{};
    return p;
}

// Looks at direct children and passes over those that are not lines, such as blocks inside the
// paragraph.
std::vector<std::string> paragraph_lines(TPRTArea* area)
{
    std::vector<std::string> lines;
    for (TPRTArea* child : area->Children())
        if (child->kind == areaLine)
            lines.push_back(line_text(child));
    return lines;
}

TEST(GroupLayout, OrphansAndWidowsOfRowsCountFromVersionThree)
{
    // The paragraph asks for 3 orphans and the row for 5 orphans and 4 widows. In version 2.0 the
    // row's values are ignored, for the group and for the row's own area. From 3.0 on they reach
    // both.
    for (double version : {2.0, 3.0}) {
        TLayoutTestDocument document(version);
        Root root(document);
        TPRTFOParagraph* p = paragraph_under(root.group);
        p->breaks.orphans = 3;
        add_text(p, u"text");
        auto* row = new TPRTFOTableRow(root.group);
        row->breaks.orphans = 5;
        row->breaks.widows = 4;
        TPRTGroupArea area(nullptr, &document);
        area.width = 300000;
        root.group->Layout(&area);
        EXPECT_EQ(root.group->breaks.orphans, version >= 3.0 ? 5 : 3) << version;
        EXPECT_EQ(root.group->breaks.widows, version >= 3.0 ? 4 : 0) << version;
        ASSERT_EQ(area.ChildCount(), 2);
        EXPECT_EQ(area.Child(1)->breaks.orphans, version >= 3.0 ? 5 : 0);
    }
}

TEST(GroupLayout, LooseContentJoinsTheEarlierBlock)
{
    TLayoutTestDocument document(5.0);
    Root root(document);
    add_text(root.group, u"skipped");  // no block before it
    TPRTFOParagraph* p = paragraph_under(root.group);
    add_text(p, u"first");
    // Added to the group, not to the paragraph, yet it continues the paragraph's last line: one
    // area and one line result.
    add_text(root.group, u" more");
    TPRTGroupArea area(nullptr, &document);
    area.width = 300000;
    root.group->Layout(&area);
    ASSERT_EQ(area.ChildCount(), 1);
    // Positions and line counts are settled by Arrange; Layout just builds the areas.
    area.Arrange();
    EXPECT_EQ(paragraph_lines(area.Child(0)), (std::vector<std::string>{"first more"}));
    EXPECT_EQ(area.lineCount, 1);
}

TEST(ParagraphLayout, AutomaticFontSizeShrinksUntilTheTextFits)
{
    TLayoutTestDocument document(5.0);
    Root root(document);
    // At size 12 the ten characters need 72000 and the width is 56000. Size 9 gives 10 x 5400 =
    // 54000, and its line fits the height of 9000; size 10 would still need 60000.
    TPRTFOParagraph* p = paragraph_under(root.group, 12.0);
    p->paragraph.autoFontSize = 1;
    p->height = 9000;
    p->heightGiven = 1;
    p->width = 56000;
    add_text(p, u"aaaaaaaaaa");
    TPRTParagraphArea area(nullptr, &document);
    area.width = 56000;
    p->Layout(&area);
    // The scale is state of the document, so it must be back at 1 or whatever is laid out next
    // would shrink as well.
    EXPECT_EQ(document.FontScale(), 1.0);
    ASSERT_EQ(area.ChildCount(), 1);
    TPRTArea* text = area.Child(0)->Child(0);
    // Guards the cast below, which does no check of its own.
    ASSERT_EQ(text->kind, areaText);
    EXPECT_DOUBLE_EQ(static_cast<TPRTText*>(text)->font.size, 9.0);
    EXPECT_EQ(text->width, 54000);
    area.Arrange();
    EXPECT_EQ(area.height, 9000);
}

TEST(ParagraphLayout, AutomaticFontSizeEndsForAbsurdSizes)
{
    // Comparisons with NaN are false, so a loop that waits for the text to fit would not end by
    // itself. An enormous size tests the same from the other side. Reaching the check after Layout
    // is half of the test.
    for (double size : {1.0e7, std::nan("")}) {
        TLayoutTestDocument document(5.0);
        Root root(document);
        TPRTFOParagraph* p = paragraph_under(root.group, size);
        p->paragraph.autoFontSize = 1;
        p->height = 1000;
        p->heightGiven = 1;
        add_text(p, u"aaaa");
        TPRTParagraphArea area(nullptr, &document);
        area.width = 56000;
        p->Layout(&area);
        EXPECT_EQ(document.FontScale(), 1.0);
    }
}

TEST(ParagraphLayout, FixedHeightDropsTheLastLines)
{
    TLayoutTestDocument document(5.0);
    Root root(document);
    TPRTFOParagraph* p = paragraph_under(root.group);
    // A width of 40000 holds six characters, so each word with its space fills a line. Lines are
    // 10000 high, three of them fit into 30000, and the words "ddddd" and "eeeee" get no area at
    // all.
    p->height = 30000;
    p->heightGiven = 1;
    add_text(p, u"aaaaa bbbbb ccccc ddddd eeeee");
    TPRTParagraphArea area(nullptr, &document);
    area.width = 40000;
    p->Layout(&area);
    area.Arrange();
    EXPECT_EQ(paragraph_lines(&area), (std::vector<std::string>{"aaaaa ", "bbbbb ", "ccccc "}));
    EXPECT_EQ(area.height, 30000);
    EXPECT_EQ(area.lineCount, 3);
}

TEST(ParagraphLayout, ClosingLineFeed)
{
    for (bool fixed : {true, false}) {
        TLayoutTestDocument document(5.0);
        Root root(document);
        TPRTFOParagraph* p = paragraph_under(root.group);
        if (fixed) {
            p->height = 100000;
            p->heightGiven = 1;
        }
        add_text(p, u"abc");
        // The line feed is a run of its own at the very end. In neither case may it open a second,
        // empty line, which the child count checks.
        add_text(p, u"\n");
        TPRTParagraphArea area(nullptr, &document);
        area.width = 100000;
        p->Layout(&area);
        ASSERT_EQ(area.ChildCount(), 1);
        // Ignored in a fixed-height paragraph; closes the line otherwise.
        EXPECT_EQ(static_cast<TPRTLineArea*>(area.Child(0))->endsWithBreak, !fixed);
    }
}

TEST(ParagraphLayout, BoxAndNamesComeFromTheObject)
{
    TLayoutTestDocument document(5.0);
    Root root(document);
    TPRTFOParagraph* p = paragraph_under(root.group);
    p->name = "intro";
    p->objectId = "room1";
    // The object's margins become the insets of the area.
    p->margins = {1000, 2000, 3000, 4000};
    p->borderWidths.SetAll(500);
    p->backgroundColor = std::string("G\xC8", 2);
    // No height is set on this object, so the aspect pair supplies one from the width.
    p->aspectX = 4;
    p->aspectY = 3;
    // Overrides the 100000 that the target area offers.
    p->width = 80000;
    add_text(p, u"x");
    TPRTParagraphArea area(nullptr, &document);
    area.width = 100000;
    p->Layout(&area);
    area.Arrange();
    EXPECT_EQ(area.Extras().name, "intro");
    EXPECT_EQ(area.Extras().objectName, "room1");
    EXPECT_EQ(area.insets, (TPRTSides{1000, 2000, 3000, 4000}));
    EXPECT_EQ(area.borderWidths.top, 500);
    EXPECT_EQ(area.backgroundColor, std::string("G\xC8", 2));
    EXPECT_EQ(area.width, 80000);
    EXPECT_EQ(area.fixedHeight, 60000);  // 3 x 80000 / 4
    EXPECT_EQ(area.height, 60000);
}

TEST(ParagraphLayout, FitAreaTakesTheRegionsAvailableHeight)
{
    TLayoutTestDocument document(5.0);
    // A region without a parent is its own root: it is given the document directly and is released
    // by the test.
    auto* region = new TPRTFORegion(nullptr, &document);
    auto* p = new TPRTFOParagraph(region);
    courier(p);
    // Asks for all the height there is. The answer is the region's available height of 70000, not
    // its full height of 90000.
    p->height = -1;
    region->paragraph.autoFontSize = 0;
    add_text(p, u"x");
    TPRTRegionArea regionArea(nullptr, &document);
    regionArea.width = 100000;
    regionArea.height = 90000;
    regionArea.availableHeight = 70000;
    region->Layout(&regionArea);
    ASSERT_EQ(regionArea.ChildCount(), 1);
    // Layout writes the result back into the object, which from then on counts as having a given
    // height. Laying it out again would no longer see the -1.
    EXPECT_EQ(p->height, 70000);
    EXPECT_EQ(p->heightGiven, 1);
    EXPECT_EQ(regionArea.Child(0)->fixedHeight, 70000);
    TPRTFOObj::Release(region);
}

TEST(ParagraphLayout, BlocksInsideAParagraph)
{
    TLayoutTestDocument document(5.0);
    Root root(document);
    TPRTFOParagraph* p = paragraph_under(root.group);
    p->margins = {5000, 0, 7000, 0};
    p->paragraph.alignment = alignJustify;
    // Objects attach themselves to their parent when constructed, so the order of these statements
    // is the order of the content.
    add_text(p, u"before");
    auto* inner = new TPRTFOInlineParagraph(p);
    add_text(inner, u"inner");
    auto* list = new TPRTFOUnorderedList(p);
    add_text(new TPRTFOListItem(list), u"item");
    TPRTParagraphArea area(nullptr, &document);
    area.width = 200000;
    area.x = 1000;
    p->Layout(&area);
    ASSERT_EQ(area.ChildCount(), 3);
    EXPECT_EQ(area.Child(0)->kind, areaLine);
    // A block ends the open line as if the paragraph ended there, so the text before it is not
    // stretched.
    EXPECT_EQ(area.Child(0)->paragraph.alignment, alignJustifyLast);  // closed before the block
    EXPECT_EQ(area.Child(1)->kind, areaInlinePara);
    // The block starts inside the insets: x is 1000 + 5000, and the width is 200000 - 5000 - 7000
    // = 188000.
    EXPECT_EQ(area.Child(1)->x, 6000);
    EXPECT_EQ(area.Child(1)->width, 188000);
    EXPECT_EQ(area.Child(2)->kind, areaList);
    EXPECT_EQ(area.lineCount, 3);
}

TEST(TextAtLayout, DelayedTextAtRunsCornerToCorner)
{
    TLayoutTestDocument document(5.0);
    document.MakePage();
    Root root(document);
    auto* delayed = new TPRTFODelayed(root.group);
    auto* at = new TPRTFOTextAt(delayed);
    courier(at);
    at->left = 20000;
    at->top = 30000;
    at->paragraph.orientation = 45;
    add_text(at, u"DRAFT");
    TPRTGroupArea area(nullptr, &document);
    area.width = 400000;
    // Layout creates just a holder for the delayed object; the text gets its areas when the holder
    // is rendered.
    root.group->Layout(&area);
    ASSERT_EQ(area.ChildCount(), 1);
    auto* delayedArea = static_cast<TPRTDelayedLayout*>(area.Child(0));
    ASSERT_EQ(delayedArea->delayedObject, delayed);
    // The slot remains in the list as a null pointer, so code that walks the children has to allow
    // for it.
    EXPECT_EQ(root.group->children[0], nullptr);  // detached: the area holds it now
    document.SetPen(1000, 2000);
    // Lays out the delayed content, then lets go of the object. The pen set above must come back
    // unchanged, because the content that follows goes on from there.
    delayedArea->Render(document.renderer.get());
    EXPECT_EQ(delayedArea->delayedObject, nullptr);
    // Slanted text without a width gets the page diagonal, about 1031000 here. The squares are
    // taken in doubles because they do not fit into 32 bits.
    const int diagonal = static_cast<int>(std::sqrt(595276.0 * 595276.0 + 841890.0 * 841890.0));
    ASSERT_EQ(delayedArea->ChildCount(), 1);
    TPRTArea* box = delayedArea->Child(0);
    EXPECT_EQ(box->kind, areaAreaArea);
    EXPECT_EQ(box->width, diagonal);
    // The position comes from the object's left and top; the pen has no part in it.
    EXPECT_EQ(box->x, 20000);
    EXPECT_EQ(box->y, 30000);
    EXPECT_EQ(box->paragraph.orientation, 45);
    EXPECT_EQ(document.PenX(), 1000);
    EXPECT_EQ(document.PenY(), 2000);
}

TEST(AreaObjectLayout, PositionModes)
{
    TLayoutTestDocument document(5.0);
    document.MakePage();
    document.SetPen(5000, 6000);
    // Absolute counts from the page corner and leaves the rest of the page, 595276 - 10000 wide.
    // Relative adds the pen, 5000 + 10000, and ends at the region's right edge, 170000 - 15000 =
    // 155000. Relative-absolute adds the region's corner, 100000 + 10000, and leaves 170000 -
    // 110000 = 60000. Heights follow the same rules.
    struct Case {
        int mode, x, y, width, height;
    } cases[] = {
        {foPosAbsolute, 10000, 20000, 585276, 821890},
        {foPosRelative, 15000, 26000, 155000, 174000},
        {foPosRelativeAbsolute, 110000, 220000, 60000, 280000},
    };
    for (const Case& c : cases) {
        TPRTRegionArea region(nullptr, &document);
        region.x = 100000;
        region.y = 200000;
        region.width = 70000;
        region.height = 300000;
        auto* holder = new TPRTGroupArea(&region, &document);
        auto* target = new TPRTAreaArea(holder, &document);
        auto* object = new TPRTFOArea(nullptr);
        // Without a parent there is nothing to take the document from, so it is set by hand.
        object->document = &document;
        object->positionMode = c.mode;
        object->left = 10000;
        object->top = 20000;
        // Zero for width and height means the space that remains.
        object->width = 0;
        object->height = 0;
        // Moves the region so that the pen lies inside it. The holder and target copied the old
        // geometry when they were built, so the expected sizes also show that layout goes up to
        // the region itself.
        if (c.mode == foPosRelative) {
            region.x = 10000;
            region.width = 160000;
            region.y = 0;
            region.height = 200000;
        }
        object->Layout(target);
        EXPECT_EQ(target->x, c.x) << c.mode;
        EXPECT_EQ(target->y, c.y) << c.mode;
        EXPECT_EQ(target->width, c.width) << c.mode;
        EXPECT_EQ(target->height, c.height) << c.mode;
        // The object has no parent to release it, unlike the target area, which belongs to the
        // tree under the region.
        TPRTFOObj::Release(object);
    }
}

TEST(PageFunctionLayout, PageNumbers)
{
    // The previous page of page 1 is written as 0, without a lower limit. An unknown type gives
    // empty text but still produces its line, so the paragraph keeps one child.
    struct Case {
        const char* type;
        int page;
        bool countKnown;
        const char* text;
    } cases[] = {
        {"#", 3, false, "3"}, {"#+", 3, false, "4"}, {"#-", 1, false, "0"}, {"#t", 2, true, "7"}, {"#x", 2, true, ""},
    };
    for (const Case& c : cases) {
        TLayoutTestDocument document(5.0);
        document.pageNumber = c.page;
        document.pageCountKnown = c.countKnown;
        document.pageCount = 7;
        Root root(document);
        TPRTFOParagraph* p = paragraph_under(root.group);
        auto* function = new TPRTFOPageFunc(p);
        // Read during Layout, so it may be set after construction.
        function->pageFuncType = c.type;
        TPRTParagraphArea area(nullptr, &document);
        area.width = 100000;
        p->Layout(&area);
        ASSERT_EQ(area.ChildCount(), 1) << c.type;
        EXPECT_EQ(line_text(area.Child(0)), c.text) << c.type;
    }
}

TEST(PageFunctionLayout, UnknownTotalLeavesPlaceholders)
{
    TLayoutTestDocument document(5.0);
    Root root(document);
    TPRTFOParagraph* p = paragraph_under(root.group);
    add_text(p, u"of ");
    (new TPRTFOPageFunc(p))->pageFuncType = "#t";
    TPRTParagraphArea area(nullptr, &document);
    area.width = 100000;
    p->Layout(&area);
    ASSERT_EQ(area.ChildCount(), 1);
    TPRTArea* line = area.Child(0);
    ASSERT_EQ(line->ChildCount(), 2);
    ASSERT_EQ(line->Child(1)->kind, areaDelayedText);
    // Room for two Courier characters of 6000 each is reserved, since the real number is not known
    // yet.
    EXPECT_EQ(line->Child(1)->width, 12000);
    std::string key;
    static_cast<TPRTDelayedText*>(line->Child(1))->keyText.ToUTF8(key);
    EXPECT_EQ(key, "#t");
}

TEST(ImageLayout, SizesFromTheObjectAndTheTarget)
{
    TLayoutTestDocument document(5.0);
    Root root(document);
    auto* image = new TPRTFOImage(root.group);
    image->imageName = "logo.png";
    image->margins = {1000, 2000, 3000, 4000};
    image->top = 500;
    TPRTParagraphArea target(nullptr, &document);
    target.x = 7000;
    target.width = 100000;
    target.insets = {2000, 0, 3000, 0};
    image->Layout(&target);
    ASSERT_EQ(target.ChildCount(), 1);
    auto* area = static_cast<TPRTImageArea*>(target.Child(0));
    // The target's width less its side insets, 100000 - 2000 - 3000. It is stored in the object,
    // so the second layout below starts from it.
    EXPECT_EQ(image->width, 95000);
    EXPECT_EQ(area->partition, "system");
    // The image's own side margins come off as well: 95000 - 1000 - 3000.
    EXPECT_EQ(area->width, 91000);
    EXPECT_EQ(area->height, 0);  // not found: no size to keep the aspect of
    // Still the target's own x; the insets and the alignment come in when the image is arranged.
    EXPECT_EQ(area->x, 7000);
    EXPECT_EQ(area->y, 500);
    EXPECT_EQ(area->compression, 2);

    image->height = 50000;
    image->Layout(&target);
    auto* sized = static_cast<TPRTImageArea*>(target.Child(1));
    // The top and bottom margins are taken from the given height, 50000 - 2000 - 4000, and the
    // result is also the fixed height.
    EXPECT_EQ(sized->height, 44000);
    EXPECT_EQ(sized->fixedHeight, 44000);

    // Without an image name nothing is appended, so the count stays at the two areas made before.
    auto* nameless = new TPRTFOImage(root.group);
    nameless->Layout(&target);
    EXPECT_EQ(target.ChildCount(), 2);
}

TEST(RegionLayout, BlocksGetTheirOwnAreas)
{
    TLayoutTestDocument document(5.0);
    auto* region = new TPRTFORegion(nullptr, &document);
    courier(region);
    new TPRTFOTableRow(region);
    add_text(paragraph_under(region), u"para");
    (new TPRTFOPageControl(region))->paperBin = "tray2";
    TPRTRegionArea area(nullptr, &document);
    area.width = 100000;
    region->Layout(&area);
    // One area for each object, in the same order. The page control takes a place in the list too,
    // although it is no text block.
    ASSERT_EQ(area.ChildCount(), 3);
    EXPECT_EQ(area.Child(0)->kind, areaTableRow);
    EXPECT_EQ(area.Child(1)->kind, areaParagraph);
    EXPECT_EQ(area.Child(2)->kind, areaPageControl);
    EXPECT_EQ(static_cast<TPRTPageControl*>(area.Child(2))->paperBin, "tray2");
    TPRTFOObj::Release(region);
}

TEST(ParagraphLayout, ComplexScriptsGoToTheParagraphLayoutFromVersionFiveOne)
{
    // The same text is laid out on both sides of the version limit.
    for (double version : {5.0, 5.1}) {
        TLayoutTestDocument document(version);
        Root root(document);
        TPRTFOParagraph* p = paragraph_under(root.group);
        add_text(p, u"shalom ");
        // Hebrew letters, written from right to left; the Latin run before them makes the
        // paragraph mixed.
        add_text(p, u"\u05E9\u05DC\u05D5\u05DD");
        TPRTParagraphArea area(nullptr, &document);
        area.width = 300000;
        p->Layout(&area);
        // Counts text areas that carry a shaping result. How many there are depends on how the
        // text is split, so the check asks just whether there is one.
        int shaped = 0;
        for (TPRTArea* line : area.Children())
            for (TPRTArea* child : line->Children())
                shaped += child->kind == areaText && static_cast<TPRTText*>(child)->shaped != 0 ? 1 : 0;
        EXPECT_EQ(shaped > 0, version > 5.0) << version;
    }
}

TEST(LayoutLimits, DeepNestingLaysOutNothingBeyondTheLimit)
{
    // The temporary guard is gone at the end of the statement and gives its level back at once.
    EXPECT_TRUE(TLayoutDepthGuard(1).ok());  // nothing is being laid out
    {
        // Named variables keep their levels until the block ends, so the third one exceeds the
        // limit of 2. A guard reports this through ok() and does not throw, so the caller has to
        // ask before it goes deeper.
        TLayoutDepthGuard outer(2);
        TLayoutDepthGuard inner(2);
        TLayoutDepthGuard beyond(2);
        EXPECT_TRUE(outer.ok());
        EXPECT_TRUE(inner.ok());
        EXPECT_FALSE(beyond.ok());
    }
    EXPECT_TRUE(TLayoutDepthGuard(1).ok());  // each guard gave its level back
}

}  // namespace
