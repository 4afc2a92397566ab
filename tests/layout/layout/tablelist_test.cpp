// Table and list layout: shared and percentage column widths, measured and
// shrunk inline columns, row formats, list labels and item geometry.
#include <algorithm>

#include "formatting/tablelayout.h"
#include "layout_test_support.h"

namespace {

// The row gets no parent, so it takes the document by hand here. The caller must release it with
// TPRTFOObj::Release once the areas have been checked.
TPRTFOTableRow* root_row(TLayoutTestDocument& document)
{
    auto* row = new TPRTFOTableRow(nullptr);
    row->document = &document;
    courier(row);
    return row;
}

// The row passed in becomes the cell's parent, so cells line up in the order of the calls and the
// tests release just the root. Without a text the cell stays empty, which is enough where only
// widths matter.
TPRTFOTableCell* cell_of(TPRTFOObj* row, const char16_t* text = nullptr)
{
    auto* cell = new TPRTFOTableCell(row, nullptr);
    courier(cell);
    if (text != nullptr)
        add_text(cell, text);
    return cell;
}

std::vector<int> child_widths(const TPRTArea* area)
{
    std::vector<int> widths;
    for (const TPRTArea* child : area->Children())
        widths.push_back(child->width);
    return widths;
}

// The fixed cell takes 100000 of 300000 and the weights 1 and 2 divide the other 200000, rounded
// down to 66666 and 133333. The cell without a width is expected at 1, which brings the sum to
// exactly 300000.
TEST(RowLayout, FixedProportionalAndFreeCellsShareTheRow)
{
    TLayoutTestDocument document;
    TPRTFOTableRow* row = root_row(document);
    row->width = 300000;
    cell_of(row)->width = 100000;
    for (int weight : {1, 2}) {
        TPRTFOTableCell* cell = cell_of(row);
        cell->widthValue = weight;
        cell->widthMode = foWidthProportional;
    }
    cell_of(row);
    TPRTTableRowArea area(nullptr, &document);
    // Child positions include the origin of the row area: the second cell starts at 72000 + 100000
    // = 172000.
    area.x = 72000;
    area.width = 432000;
    row->Layout(&area);
    EXPECT_EQ(child_widths(&area), (std::vector<int>{100000, 66666, 133333, 1}));
    // The row's own width replaces the 432000 the area had before the layout.
    EXPECT_EQ(area.width, 300000);
    EXPECT_EQ(area.Child(1)->x, 172000);
    EXPECT_EQ(area.Child(1)->widthMode, foWidthProportional);
    EXPECT_EQ(area.Child(2)->relativeWidth, 2);
    TPRTFOObj::Release(row);
}

TEST(RowLayout, PercentageOfTheRowArea)
{
    TLayoutTestDocument document;
    TPRTFOTableRow* row = root_row(document);
    TPRTFOTableCell* cell = cell_of(row);
    // The row has no width of its own, so the percentage refers to the area: 25 percent of 400000
    // is 100000, and the cell without a width takes the remaining 300000.
    cell->widthValue = 25;
    cell->widthMode = foWidthPercent;
    cell_of(row);
    TPRTTableRowArea area(nullptr, &document);
    area.width = 400000;
    row->Layout(&area);
    EXPECT_EQ(child_widths(&area), (std::vector<int>{100000, 300000}));
    TPRTFOObj::Release(row);
}

TEST(RowLayout, RightToLeftPlacesTheLastCellLeftmost)
{
    TLayoutTestDocument document;
    TPRTFOTableRow* row = root_row(document);
    row->paragraph.direction = 1;
    // The widths add up to the 60000 of the area, so the mirrored row leaves no gap and its
    // leftmost cell starts at 0.
    for (int w : {10000, 20000, 30000})
        cell_of(row)->width = w;
    TPRTTableRowArea area(nullptr, &document);
    area.width = 60000;
    row->Layout(&area);
    // The child areas run from left to right on the page, which is the reverse of the order in
    // which the cells were added.
    EXPECT_EQ(child_widths(&area), (std::vector<int>{30000, 20000, 10000}));
    EXPECT_EQ(area.Child(0)->x, 0);
    TPRTFOObj::Release(row);
}

TEST(RowLayout, CellsCarryTheirBoxAndRowTakesTheTallest)
{
    TLayoutTestDocument document(5.0);
    TPRTFOTableRow* row = root_row(document);
    row->backgroundColor = std::string("R\x10\x20\x30", 4);
    TPRTFOTableCell* a = cell_of(row, u"one");
    a->width = 50000;
    // Only the first cell gets borders; the second one shows that an unset width arrives in the
    // area as -1 and not as 0.
    a->borderWidths.SetAll(500);
    TPRTFOTableCell* b = cell_of(row, u"one two three");
    b->width = 50000;
    TPRTTableRowArea area(nullptr, &document);
    area.width = 100000;
    row->Layout(&area);
    EXPECT_EQ(area.backgroundColor, row->backgroundColor);
    EXPECT_EQ(area.Child(0)->borderWidths.left, 500);
    EXPECT_EQ(area.Child(1)->borderWidths.left, -1);  // not given
    EXPECT_EQ(area.Child(0)->insets, (TPRTSides{2000, 2000, 2000, 2000}));
    // At 6000 a character, the 46000 between the insets hold "one two" (42000) but not "three" as
    // well, hence two lines.
    EXPECT_EQ(area.Child(1)->lineCount, 2);
    // The row counts the lines of its tallest cell, so one line beside two gives 2 and not 3.
    EXPECT_EQ(area.lineCount, 2);
    EXPECT_EQ(area.tallestCellHeight, area.Child(1)->ContentHeight());
    // The one-line cell is stretched to the height of the row, while tallestCellHeight is taken
    // from the content of the two-line cell.
    EXPECT_EQ(area.Child(0)->height, area.height);
    TPRTFOObj::Release(row);
}

TEST(RowLayout, RowFormatAddsCellsAndWidths)
{
    TLayoutTestDocument document;
    // The format is a tree of its own beside the row, so it needs its own document pointer and its
    // own release at the end.
    auto* format = new TPRTFORowFormat(nullptr);
    format->document = &document;
    format->width = 90000;
    for (int w : {10000, 20000, 30000})
        (new TPRTFOColumnDef(format, format))->width = w;
    TPRTFOTableRow* row = root_row(document);
    cell_of(row);
    // The row starts with one cell and the format has three columns, so two cells are added and
    // the existing one is kept.
    EXPECT_EQ(row->ApplyRowFormat(format), 3);
    ASSERT_EQ(row->children.Count(), 3);
    EXPECT_EQ(row->width, 90000);
    EXPECT_EQ(row->children[1]->width, 20000);
    // The third cell was created by the format, and it still comes with a left margin of 2000.
    EXPECT_EQ(row->children[2]->margins.left, 2000);
    TPRTFOObj::Release(row);
    TPRTFOObj::Release(format);
}

TEST(InlineTable, ShrinkKeepsTheNarrowColumns)
{
    std::vector<int64_t> columns{10000, 20000, 300000};
    // An equal share would be 66666. The first two columns lie below it and keep their widths, so
    // the third gets 200000 - 30000 = 170000.
    shrink_table_columns(columns, 200000);
    EXPECT_EQ(columns, (std::vector<int64_t>{10000, 20000, 170000}));

    // The excess spreads in proportion and adds up exactly.
    columns = {80000, 50000, 70000, 60000};
    // The equal share is 50000, so the second column stays. The other three shrink by
    // 150000/210000: 80000 becomes 57142, 70000 becomes 50000, and the last takes the 42858 that
    // is left, including the rounding.
    shrink_table_columns(columns, 200000);
    EXPECT_EQ(columns, (std::vector<int64_t>{57142, 50000, 50000, 42858}));

    // Columns that already fit are left alone; they are not stretched to the 200000 available.
    columns = {10000, 20000};
    shrink_table_columns(columns, 200000);
    EXPECT_EQ(columns, (std::vector<int64_t>{10000, 20000}));
}

TEST(InlineTable, ColumnsTakeTheWidestContent)
{
    TLayoutTestDocument document(5.0);
    auto* paragraph = new TPRTFOParagraph(nullptr);
    paragraph->document = &document;
    courier(paragraph);
    auto* table = new TPRTFOTable(paragraph);
    // The widest text of the first column stands in the second row and that of the second column
    // in the first row, so the widths come out right only if both rows are measured before either
    // is laid out.
    for (auto texts : {std::pair{u"ab", u"abcd"}, std::pair{u"abcdef", u"a"}}) {
        auto* row = new TPRTFOTableRow(table);
        // The row's width does not stretch the columns: they end up at 62001 + 26001 = 88002, well
        // below 300000.
        row->width = 300000;
        cell_of(row, texts.first);
        cell_of(row, texts.second);
    }
    TPRTParagraphArea area(nullptr, &document);
    area.width = 300000;
    document.renderer->SelectFont("Courier", 400, false, 10.0);
    paragraph->Layout(&area);
    ASSERT_EQ(area.ChildCount(), 1);
    TPRTArea* tableArea = area.Child(0);
    ASSERT_EQ(tableArea->kind, areaInlineTable);
    ASSERT_EQ(tableArea->ChildCount(), 2);
    // Widest content, one millipoint and the left inset; two spaces of
    // 6000 in front of a column and, as right margin, after its content.
    for (TPRTArea* row : tableArea->Children()) {
        // First column: 36000 for "abcdef", 1, 2000 inset, 12000 right margin and 12000 in front
        // of the next column, together 62001. The last column has neither of the two gaps: 24000 +
        // 1 + 2000 = 26001.
        EXPECT_EQ(child_widths(row), (std::vector<int>{62001, 26001}));
        EXPECT_EQ(row->Child(0)->insets.right, 12000);
        EXPECT_EQ(row->Child(1)->insets.right, 0);
        for (TPRTArea* cell : row->Children())
            EXPECT_EQ(cell->lineCount, 1);  // nothing wraps
    }
    EXPECT_EQ(tableArea->Child(1)->Child(1)->x, 62001);
    TPRTFOObj::Release(paragraph);
}

TEST(InlineTable, WideTablesShrinkToTheParagraph)
{
    TLayoutTestDocument document(5.0);
    auto* paragraph = new TPRTFOParagraph(nullptr);
    paragraph->document = &document;
    courier(paragraph);
    auto* table = new TPRTFOTable(paragraph);
    auto* row = new TPRTFOTableRow(table);
    // This width is far beyond the paragraph's, so the 150000 set on the area below is what limits
    // the table.
    row->width = 1000000;
    cell_of(row, u"a");
    cell_of(row, u"aaaaaaaaaa aaaaaaaaaa aaaaaaaaaa aaaaaaaaaa");
    TPRTParagraphArea area(nullptr, &document);
    area.width = 150000;
    document.renderer->SelectFont("Courier", 400, false, 10.0);
    paragraph->Layout(&area);
    TPRTArea* rowArea = area.Child(0)->Child(0);
    ASSERT_EQ(rowArea->ChildCount(), 2);
    // The first column needs 20001 before the gap in front of the next column, less than half of
    // 150000, so it keeps its width. The second drops from 260001 to 129999.
    EXPECT_EQ(rowArea->Child(0)->width, 6000 + 1 + 2000 + 12000 + 12000);
    // The two spaces in front of a column come on top of the shrunk widths.
    EXPECT_EQ(rowArea->Child(0)->width + rowArea->Child(1)->width, 150000 + 12000);
    // At most 21 characters of 6000 fit into the shrunk column, so the text of 43 has to wrap.
    EXPECT_GT(rowArea->Child(1)->lineCount, 1);
    TPRTFOObj::Release(paragraph);
}

// Counts the inline tables on the deepest path, not all of them: tables side by side do not add
// up, and a tree without one gives 0.
int inline_table_depth(const TPRTArea* area)
{
    int deepest = 0;
    for (const TPRTArea* child : area->Children())
        deepest = std::max(deepest, inline_table_depth(child));
    return deepest + (area->kind == areaInlineTable ? 1 : 0);
}

TEST(InlineTable, NestingIsBounded)
{
    TLayoutTestDocument document(5.0);
    auto* paragraph = new TPRTFOParagraph(nullptr);
    paragraph->document = &document;
    courier(paragraph);
    TPRTFOObj* container = paragraph;
    // Each round puts a table into the cell made by the round before, so the 40 tables form a
    // single chain below the paragraph.
    for (int level = 0; level < 40; ++level) {
        auto* table = new TPRTFOTable(container);
        auto* row = new TPRTFOTableRow(table);
        container = cell_of(row, u"x");
    }
    TPRTParagraphArea area(nullptr, &document);
    area.width = 500000;
    paragraph->Layout(&area);
    // Ten tables are laid out; the eleventh gets its area and stays empty.
    EXPECT_EQ(inline_table_depth(&area), 11);
    TPRTFOObj::Release(paragraph);
}

// ---------------------------------------------------------------------------
// Lists

std::vector<std::string> labels_of(TLayoutTestDocument& document, TPRTFOList* list, int items)
{
    // The items are added here, so the list must come in empty and already hang on a paragraph
    // that knows its document.
    for (int i = 0; i < items; ++i)
        add_text(new TPRTFOListItem(list), u"item");
    auto* paragraph = list->parent;
    TPRTParagraphArea area(nullptr, &document);
    area.width = 300000;
    paragraph->Layout(&area);
    std::vector<std::string> labels;
    // The list is the paragraph's sole content, so its area is the first child.
    TPRTArea* listArea = area.FirstChild();
    for (TPRTArea* item : listArea->Children())
        for (TPRTArea* child : item->Children())
            if (child->kind == areaListItemBullet) {
                std::string bytes;
                static_cast<TPRTListItemBulletArea*>(child)->bulletText.ToUTF8(bytes);
                labels.push_back(bytes);
            }
    // An item without a bullet area would add no entry, so a missing bullet shows up as a shorter
    // vector and an empty label as an empty string.
    return labels;
}

TEST(ListLayout, LabelsByListType)
{
    // The last case is a type outside the named ones: each item still gets its bullet area, but
    // with an empty text.
    struct Case {
        int type;
        std::vector<std::string> labels;
    } cases[] = {
        {foListNumbers, {"1.", "2.", "3."}},
        {foListLowerAlpha, {"a)", "b)", "c)"}},
        {foListUpperAlpha, {"A.", "B.", "C."}},
        {foListLowerRoman, {"i.", "ii.", "iii."}},
        {foListUpperRoman, {"I.", "II.", "III."}},
        {foListCircle, {"\u25CB", "\u25CB", "\u25CB"}},
        {foListDisc, {"\u25CF", "\u25CF", "\u25CF"}},
        {foListSquare, {"\u25A0", "\u25A0", "\u25A0"}},
        {42, {"", "", ""}},
    };
    for (const Case& c : cases) {
        TLayoutTestDocument document(5.0);
        auto* paragraph = new TPRTFOParagraph(nullptr);
        paragraph->document = &document;
        courier(paragraph);
        // Even the circle, disc and square cases use the ordered list class, since listType picks
        // the label and not the class.
        auto* list = new TPRTFOOrderedList(paragraph);
        list->listType = c.type;
        EXPECT_EQ(labels_of(document, list, 3), c.labels) << c.type;
        TPRTFOObj::Release(paragraph);
    }
    TLayoutTestDocument document(5.0);
    auto* paragraph = new TPRTFOParagraph(nullptr);
    paragraph->document = &document;
    // No listType is set here, so this checks the default of an unordered list, the disc.
    auto* list = new TPRTFOUnorderedList(paragraph);
    EXPECT_EQ(labels_of(document, list, 1), (std::vector<std::string>{"\u25CF"}));
    TPRTFOObj::Release(paragraph);
}

TEST(ListLayout, LettersRunOnPastTheAlphabet)
{
    TLayoutTestDocument document(5.0);
    auto* paragraph = new TPRTFOParagraph(nullptr);
    paragraph->document = &document;
    auto* list = new TPRTFOOrderedList(paragraph);
    list->listType = foListLowerAlpha;
    const std::vector<std::string> labels = labels_of(document, list, 27);
    EXPECT_EQ(labels[25], "z)");
    // Labels count up from the character code of "a": index 25 gives "z" and index 26 gives the
    // next code, "{".
    EXPECT_EQ(labels[26], "{)");
    TPRTFOObj::Release(paragraph);
}

TEST(ListLayout, ItemGeometryAndContent)
{
    TLayoutTestDocument document(5.0);
    auto* paragraph = new TPRTFOParagraph(nullptr);
    paragraph->document = &document;
    courier(paragraph);
    auto* list = new TPRTFOOrderedList(paragraph);
    auto* item = new TPRTFOListItem(list);
    item->margins = {1000, 2000, 0, 3000};
    add_text(item, u"aaaaaa bbbbbb cccccc");
    // Text placed directly in the list gets no area, which is why the list area is expected to
    // have one child.
    add_text(list, u"not an item");
    TPRTParagraphArea area(nullptr, &document);
    area.x = 5000;
    area.width = 80000;
    paragraph->Layout(&area);
    // Both passes run here because the checks below also read y; the other tests stop after
    // Layout.
    area.Arrange();
    TPRTArea* listArea = area.FirstChild();
    ASSERT_EQ(listArea->ChildCount(), 1);
    TPRTArea* itemArea = listArea->FirstChild();
    ASSERT_EQ(itemArea->ChildCount(), 2);
    TPRTArea* itemParagraph = itemArea->Child(0);
    TPRTArea* bullet = itemArea->Child(1);
    // The paragraph starts 20000 right of the list's 5000. The item's margin of 1000 narrows it
    // but does not move it.
    EXPECT_EQ(itemParagraph->x, 25000);
    EXPECT_EQ(itemParagraph->width, 59000);  // 80000 - 1000 - 20000
    EXPECT_EQ(bullet->x, 5000);
    // The bullet ends at 23000, 2000 short of the paragraph, and the right alignment puts the
    // label against that edge.
    EXPECT_EQ(bullet->width, 18000);
    ASSERT_EQ(bullet->ChildCount(), 1);
    EXPECT_EQ(bullet->FirstChild()->paragraph.alignment, alignRight);
    EXPECT_EQ(bullet->height, bullet->FirstChild()->height);
    // A width of 59000 holds nine characters of 6000; two words would need thirteen, so each word
    // gets its own line.
    EXPECT_EQ(itemParagraph->lineCount, 3);
    EXPECT_EQ(itemArea->lineCount, 3);
    EXPECT_EQ(itemParagraph->y, 2000);
    EXPECT_EQ(itemArea->height, 2000 + itemParagraph->height + 3000);
    TPRTFOObj::Release(paragraph);
}

}  // namespace
