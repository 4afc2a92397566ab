// The area tree: construction, sharing, and the arrangement of each family.
#include "layout_test_support.h"

namespace {

// Adds a child with a known height, so that expected heights can be worked out by hand. The
// constructor links it to the parent, which also releases it.
TPRTArea* fixed_child(TPRTArea* parent, int height)
{
    auto* child = new TPRTVertSpace(parent, parent->document);
    child->height = height;
    return child;
}

TEST(AreaTree, ChildTakesParentGeometryAndSettings)
{
    TPRTArea parent(nullptr, nullptr);
    parent.x = 72000;
    parent.width = 432000;
    // The order is left, top, right, bottom.
    parent.insets = {5000, 1000, 7000, 1000};
    parent.paragraph.alignment = alignCenter;
    parent.paragraph.lineSpacing = -150;
    auto* child = new TPRTParagraphArea(&parent, nullptr);
    EXPECT_EQ(child->x, 72000);
    // The side insets are taken off, 432000 - 5000 - 7000, while x stays that of the parent. The
    // left inset is not applied at construction.
    EXPECT_EQ(child->width, 420000);
    EXPECT_EQ(child->paragraph.alignment, alignCenter);
    EXPECT_EQ(child->paragraph.lineSpacing, -150);
    // An area starts with -2 here, not 0.
    EXPECT_EQ(child->fixedHeight, -2);
    EXPECT_EQ(child->Extras().backgroundScale, 100);
    EXPECT_EQ(parent.LastChild(), child);
}

TEST(AreaTree, SharedChildOutlivesOneParent)
{
    auto* first = new TPRTGroupArea(nullptr, nullptr);
    auto* shared = new TPRTParagraphArea(first, nullptr);
    // The test becomes a second holder. Releasing the parent then takes away one reference and
    // clears the parent pointer, so the child is not left pointing at a destroyed area.
    shared->AddRef();
    TPRTArea::Release(first);
    EXPECT_EQ(shared->refCount, 1);
    EXPECT_EQ(shared->parent, nullptr);

    auto* second = new TPRTGroupArea(nullptr, nullptr);
    // AppendChild takes over the caller's reference and adds none, hence the AddRef after it for
    // the test's own hold.
    second->AppendChild(shared);
    shared->AddRef();
    second->ReleaseChildren();
    // Alive for its other holder, and no longer in a list that gave up its reference.
    EXPECT_EQ(second->ChildCount(), 0);
    EXPECT_EQ(shared->parent, nullptr);
    EXPECT_EQ(shared->refCount, 1);
    // The list is empty by now, so this leaves the shared area alone; the next line gives up its
    // last reference.
    TPRTArea::Release(second);
    TPRTArea::Release(shared);
}

TEST(AreaTree, DestroyedChildLeavesItsParent)
{
    TPRTGroupArea group(nullptr, nullptr);
    auto* a = new TPRTParagraphArea(&group, nullptr);
    auto* b = new TPRTParagraphArea(&group, nullptr);
    // The parent's reference was the only one, so the area is destroyed and must take itself out
    // of the list. Otherwise the group would release it again when it goes out of scope.
    TPRTArea::Release(a);
    ASSERT_EQ(group.ChildCount(), 1);
    EXPECT_EQ(group.Child(0), b);
}

TEST(AreaTree, PageHoldsThreeRegions)
{
    auto* page = new TPRTPageArea(nullptr);
    // The page creates its regions itself, in the order header, body, footer.
    ASSERT_EQ(page->ChildCount(), 3);
    EXPECT_EQ(page->Child(0), page->headerRegion);
    EXPECT_EQ(page->Child(1), page->bodyRegion);
    EXPECT_EQ(page->Child(2), page->footerRegion);
    EXPECT_EQ(page->bodyRegion->kind, areaRegion);
    TPRTArea::Release(page);
}

TEST(AreaTree, RegionCopyKeepsGeometryOnly)
{
    TPRTRegionArea region(nullptr, nullptr);
    region.x = 1;
    region.y = 2;
    region.width = 3;
    region.height = 4;
    region.insets.left = 5;
    region.borderWidths.left = 6;
    region.EditExtras().name = "header";
    region.availableHeight = 7;
    new TPRTParagraphArea(&region, nullptr);
    // Copies position, size, insets and available height. Parent, children, borders and the name
    // are left behind, so the copy is an empty region that belongs to no tree.
    TPRTRegionArea copy(region);
    EXPECT_EQ(copy.parent, nullptr);
    EXPECT_EQ(copy.ChildCount(), 0);
    EXPECT_EQ(copy.kind, areaRegion);
    EXPECT_EQ(copy.x + copy.y + copy.width + copy.height, 10);
    EXPECT_EQ(copy.insets.left, 5);
    EXPECT_EQ(copy.availableHeight, 7);
    EXPECT_EQ(copy.borderWidths.left, 0);
    EXPECT_TRUE(copy.Extras().name.empty());
}

struct SpacingCase {
    // A negative value is a percentage, -150 meaning 150 per cent; a positive one is a fixed
    // amount. The line height is read the same way.
    int spacing;
    int lineHeight;
    int child;
    int expected;
};

TEST(AreaTree, LineSpacingAndLineHeightAdjustChildren)
{
    // The percentage applies to the line height in force: 12000 x 1.5 = 18000 in the second row,
    // whatever the child's 10000. A line height of -200 doubles the child to 20000.
    const SpacingCase cases[] = {
        {-150, -100, 10000, 15000},   // 150 per cent
        {-150, 12000, 10000, 18000},  // fixed line height times the spacing
        {-100, -100, 10000, 10000},  {-100, 12000, 10000, 12000},
        {-100, -200, 10000, 20000},  {5000, -100, 10000, 7000},  // fixed spacing: the child's own spacing value
    };
    for (const SpacingCase& c : cases) {
        TPRTParagraphArea paragraph(nullptr, nullptr);
        paragraph.paragraph.lineSpacing = c.spacing;
        paragraph.paragraph.lineHeight = c.lineHeight;
        TPRTArea* child = fixed_child(&paragraph, c.child);
        // Set after construction, since a new child copies its parent's settings. The value
        // differs from every spacing in the table, so the result shows whose value was used.
        child->paragraph.lineSpacing = 7000;
        paragraph.Arrange();
        EXPECT_EQ(paragraph.height, c.expected) << c.spacing << " " << c.lineHeight;
    }
}

TEST(AreaTree, LargeSpacingDoesNotWrap)
{
    TPRTParagraphArea paragraph(nullptr, nullptr);
    paragraph.paragraph.lineSpacing = -1000000;
    fixed_child(&paragraph, 2000000000);
    paragraph.Arrange();
    // The product is 2000000000 x 10000, far beyond 32 bits. It is held at the largest int instead
    // of wrapping to a wrong or negative height.
    EXPECT_EQ(paragraph.height, INT32_MAX);
}

TEST(AreaTree, RowGivesEveryCellTheTallestHeight)
{
    TPRTTableRowArea row(nullptr, nullptr);
    row.x = 50000;
    const int heights[] = {30000, 45000, 20000};
    const int widths[] = {100000, 80000, 60000};
    for (int i = 0; i < 3; ++i) {
        auto* cell = new TPRTTableCellArea(&row, nullptr);
        cell->width = widths[i];
        cell->height = heights[i];
        // Arranging the cell works its height out anew, so without a fixed height the 1000 of its
        // one child would replace the value set above.
        cell->fixedHeight = heights[i];
        auto* line = fixed_child(cell, 1000);
        line->lineCount = i + 1;
        cell->Arrange();
    }
    row.Arrange();
    EXPECT_EQ(row.height, 45000);
    // The cells have 1, 2 and 3 lines; side by side they count as the largest, not as the sum of
    // 6.
    EXPECT_EQ(row.lineCount, 3);
    EXPECT_EQ(row.Child(0)->x, 50000);
    // Cells follow one another from the row's x: 50000 + 100000, then + 80000 for the third.
    EXPECT_EQ(row.Child(1)->x, 150000);
    EXPECT_EQ(row.Child(2)->x, 230000);
    for (TPRTArea* cell : row.Children())
        EXPECT_EQ(cell->height, 45000);
}

TEST(AreaTree, InlineTableColumnsTakeTheWidestCell)
{
    TPRTInlineTableArea table(nullptr, nullptr);
    auto* rowA = new TPRTInlineTableRowArea(&table, nullptr);
    for (int w : {10000, 40000, 20000})
        (new TPRTInlineTableCellArea(rowA, nullptr))->width = w;
    auto* rowB = new TPRTInlineTableRowArea(&table, nullptr);
    for (int w : {30000, 10000})
        (new TPRTInlineTableCellArea(rowB, nullptr))->width = w;
    rowA->height = 5000;
    rowB->height = 7000;
    table.Arrange();
    // Column widths are the largest over both rows: 30000, 40000 and 20000. The third cell
    // therefore starts at 30000 + 40000.
    EXPECT_EQ(rowA->Child(0)->width, 30000);
    EXPECT_EQ(rowA->Child(1)->width, 40000);
    EXPECT_EQ(rowA->Child(2)->width, 20000);
    EXPECT_EQ(rowA->Child(2)->x, 70000);
    // The shorter row is not filled up with cells, but its cells still take the full column
    // widths.
    ASSERT_EQ(rowB->ChildCount(), 2);
    EXPECT_EQ(rowB->Child(1)->width, 40000);
    EXPECT_EQ(rowB->y, 5000);
    EXPECT_EQ(table.height, 12000);
}

TEST(AreaTree, EmptyGroupGrowsByItsBottomInsetOnEveryArrange)
{
    TPRTGroupArea group(nullptr, nullptr);
    group.height = 10000;
    group.insets.bottom = 2000;
    // With no children the group starts from the height it already has and adds the bottom inset.
    // Arranging twice therefore changes the result, so the number of calls matters.
    group.Arrange();
    EXPECT_EQ(group.height, 12000);
    group.Arrange();
    EXPECT_EQ(group.height, 14000);
}

TEST(AreaTree, ParagraphMinimumAndFixedHeight)
{
    TPRTParagraphArea paragraph(nullptr, nullptr);
    paragraph.minHeight = 50000;
    fixed_child(&paragraph, 12000);
    paragraph.Arrange();
    EXPECT_EQ(paragraph.height, 50000);
    // A fixed height wins over both the minimum of 50000 and the content of 12000, even though it
    // is smaller than either.
    paragraph.fixedHeight = 8000;
    paragraph.Arrange();
    EXPECT_EQ(paragraph.height, 8000);
}

TEST(AreaTree, ParagraphAndCellInsets)
{
    TPRTParagraphArea empty(nullptr, nullptr);
    empty.insets = {0, 3000, 0, 3000};
    empty.Arrange();
    EXPECT_EQ(empty.height, 0);  // no child: no insets

    TPRTTableCellArea cell(nullptr, nullptr);
    cell.insets = {2000, 2000, 2000, 2000};
    cell.Arrange();
    EXPECT_EQ(cell.height, 4000);  // a cell always has both
    EXPECT_EQ(cell.ContentHeight(), 4000);

    TPRTParagraphArea paragraph(nullptr, nullptr);
    paragraph.insets = {0, 3000, 0, 3000};
    fixed_child(&paragraph, 10000);
    paragraph.Arrange();
    // 3000 + 10000 + 3000, with the child placed below the top inset.
    EXPECT_EQ(paragraph.height, 16000);
    EXPECT_EQ(paragraph.Child(0)->y, 3000);
    EXPECT_EQ(paragraph.ContentHeight(), 16000);
}

TEST(AreaTree, JustifiedParagraphAlignsItsLastLineToTheStart)
{
    TPRTParagraphArea paragraph(nullptr, nullptr);
    paragraph.paragraph.alignment = alignJustify;
    auto* first = new TPRTLineArea(&paragraph, nullptr, true);
    auto* last = new TPRTLineArea(&paragraph, nullptr, false);
    // Arranging changes the alignment of the closing line alone, so that a short last line is not
    // spread over the full width.
    paragraph.Arrange();
    EXPECT_EQ(first->paragraph.alignment, alignJustify);
    EXPECT_EQ(last->paragraph.alignment, alignJustifyLast);
}

TEST(AreaTree, ImagePlacementByAlignment)
{
    // The image can move between 10000 + 1000 = 11000 on the left and 110000 - 2000 - 48000 =
    // 60000 on the right; centred it lies halfway, at 35500. Direction 1 swaps the sides that
    // start and end stand for. Both justified kinds leave x at 10000, without the inset.
    struct Case {
        int alignment;
        int direction;
        int x;
    } cases[] = {
        {alignLeft, 0, 11000}, {alignRight, 0, 60000},       {alignCenter, 0, 35500},  {alignStart, 1, 60000},
        {alignEnd, 1, 11000},  {alignJustifyLast, 1, 10000}, {alignJustify, 0, 10000},
    };
    for (const Case& c : cases) {
        TPRTParagraphArea paragraph(nullptr, nullptr);
        paragraph.x = 10000;
        paragraph.width = 100000;
        paragraph.insets = {1000, 0, 2000, 0};
        auto* image = new TPRTImageArea(&paragraph, nullptr);
        image->width = 48000;
        // Has to follow construction, which copies the paragraph's own alignment and direction.
        image->paragraph.alignment = c.alignment;
        image->paragraph.direction = c.direction;
        image->Arrange();
        EXPECT_EQ(image->x, c.x) << c.alignment << "/" << c.direction;
        EXPECT_EQ(image->lineCount, 0);
    }
}

TEST(AreaTree, StretchPassesTheInnerHeightToChildren)
{
    TPRTGroupArea group(nullptr, nullptr);
    group.insets = {0, 1000, 0, 2000};
    auto* svg = new TPRTSVGArea(&group, nullptr);
    svg->height = 10000;
    // The child gets 23000 - 1000 - 2000 = 20000. The result tells whether anything changed, so
    // the same call again returns false.
    EXPECT_TRUE(group.StretchToHeight(23000));
    EXPECT_EQ(svg->height, 20000);
    EXPECT_FALSE(group.StretchToHeight(23000));
}

TEST(AreaTree, ListItemStacksItsParagraphsAndNotTheBullet)
{
    TLayoutTestDocument document;
    TPRTListItemArea item(nullptr, &document);
    item.width = 200000;
    item.insets = {0, 1000, 0, 1000};
    auto* paragraph = new TPRTListItemParaArea(&item, &document);
    fixed_child(paragraph, 9000);
    TPRTFontRecord font;
    font.family = "Courier";
    new TPRTListItemBulletArea(&item, &document, 0, uwstring(u"1."), font);
    item.Arrange();
    // The insets and the one paragraph, 1000 + 9000 + 1000; the bullet stands beside the text and
    // adds no height.
    EXPECT_EQ(item.height, 11000);
    EXPECT_EQ(paragraph->y, 1000);
    EXPECT_EQ(item.lineCount, paragraph->lineCount);
}

}  // namespace
