// Page breaking of areas: lines above a height, splits after n lines,
// orphans, widows, table rows and keep groups; and the page flow that
// places blocks across pages without ever starting pages without end.
#include "formatting/pagebreakflow.h"
#include "layout_test_support.h"

namespace {

// A stand-in line: a fixed height and one line.
TPRTArea* line_of(TPRTArea* parent, int height = 10000)
{
    // The parent must not be null here, because its document is read. paragraph_of, in contrast,
    // accepts a null parent.
    auto* line = new TPRTVertSpace(parent, parent->document);
    line->height = height;
    line->lineCount = 1;
    return line;
}

// Arranges the new paragraph but not its parent, so a test that measures or splits the parent must
// arrange that itself afterwards. With a null parent the caller has to release the paragraph.
TPRTParagraphArea* paragraph_of(TPRTArea* parent, int lines, int height = 10000)
{
    auto* paragraph = new TPRTParagraphArea(parent, parent != nullptr ? parent->document : nullptr);
    for (int i = 0; i < lines; ++i)
        line_of(paragraph, height);
    paragraph->Arrange();
    return paragraph;
}

// Gives -1 for a missing area, so that a failed check can be told from an area that exists but has
// no lines.
int lines_of(TPRTArea* area) { return area != nullptr ? area->lineCount : -1; }

TEST(LinesAbove, ByFamily)
{
    TPRTGroupArea group(nullptr, nullptr);
    paragraph_of(&group, 3);
    paragraph_of(&group, 5);
    group.Arrange();
    EXPECT_EQ(group.LinesAbove(0), 0);
    // The third line ends at 30000, so it does not count at 29999 but does at exactly 30000. At
    // 65000 the first paragraph gives three lines and the second, which starts at 30000, another
    // three.
    EXPECT_EQ(group.LinesAbove(29999), 2);
    EXPECT_EQ(group.LinesAbove(30000), 3);
    EXPECT_EQ(group.LinesAbove(65000), 6);
    EXPECT_EQ(group.LinesAbove(1000000), 8);

    TPRTSVGArea svg(nullptr, nullptr);
    svg.height = 5000;
    // A drawing counts as a single line, and just when its full height fits.
    EXPECT_EQ(svg.LinesAbove(5000), 1);
    EXPECT_EQ(svg.LinesAbove(4999), 0);

    TPRTTableRowArea empty(nullptr, nullptr);
    // A row without cells answers -1, which differs from 0, the answer when no line fits.
    EXPECT_EQ(empty.LinesAbove(1000), -1);
}

TEST(LinesAbove, ParagraphLowersItsFixedHeight)
{
    TPRTParagraphArea* paragraph = paragraph_of(nullptr, 4);
    paragraph->fixedHeight = 40000;
    // Asking for the lines also changes the paragraph: its fixed height of 40000 drops to the
    // 25000 passed in. Two lines of 10000 end above that height.
    EXPECT_EQ(paragraph->LinesAbove(25000), 2);
    EXPECT_EQ(paragraph->fixedHeight, 25000);
    TPRTArea::Release(paragraph);
}

TEST(SplitAfterLines, OneLineParagraph)
{
    TPRTGroupArea group(nullptr, nullptr);
    TPRTParagraphArea* paragraph = paragraph_of(&group, 1);
    // The two border results of a split: the area itself means that everything moves on, and null
    // means that nothing is left to move.
    EXPECT_EQ(paragraph->SplitAfterLines(0), paragraph);
    EXPECT_EQ(paragraph->SplitAfterLines(1), nullptr);
}

TEST(SplitAfterLines, ParagraphContinuationFollowsInTheParent)
{
    TPRTGroupArea group(nullptr, nullptr);
    TPRTParagraphArea* paragraph = paragraph_of(&group, 5);
    paragraph->insets = {1000, 2000, 3000, 4000};
    paragraph->backgroundColor = "G\x80";
    paragraph->borderColors.SetAll("R\x01\x02\x03");
    paragraph->fixedHeight = 70000;
    // The continuation becomes the next child of the same parent, so the group owns it and the
    // test does not release it. Insets, background and border colours are carried over.
    TPRTArea* rest = paragraph->SplitAfterLines(2);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->parent, &group);
    EXPECT_EQ(group.LastChild(), rest);
    EXPECT_EQ(paragraph->lineCount, 2);
    EXPECT_EQ(rest->lineCount, 3);
    EXPECT_EQ(rest->insets, paragraph->insets);
    EXPECT_EQ(rest->backgroundColor, "G\x80");
    EXPECT_EQ(rest->borderColors.bottom, "R\x01\x02\x03");
    // The fixed height of 70000 is not passed on to the continuation.
    EXPECT_EQ(rest->fixedHeight, -2);
    // Top inset, three lines and bottom inset: the continuation repeats the insets in full.
    EXPECT_EQ(rest->height, 2000 + 30000 + 4000);
}

TEST(SplitAfterLines, FieldContinuesAsPlainParagraph)
{
    TPRTGroupArea group(nullptr, nullptr);
    auto* field = new TPRTFieldArea(&group, nullptr, nullptr);
    for (int i = 0; i < 3; ++i)
        line_of(field);
    field->Arrange();
    // The first part stays a field, while the remaining lines go into an ordinary paragraph, so
    // the field does not appear twice.
    TPRTArea* rest = field->SplitAfterLines(1);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->kind, areaParagraph);
    EXPECT_EQ(dynamic_cast<TPRTFieldArea*>(rest), nullptr);
}

// A row of two cells: A with ten 8000-high lines, B with twenty 10000-high.
TPRTTableRowArea* two_cell_row(TPRTArea* parent)
{
    auto* row = new TPRTTableRowArea(parent, parent != nullptr ? parent->document : nullptr);
    auto* a = new TPRTTableCellArea(row, nullptr);
    a->width = 100000;
    for (int i = 0; i < 10; ++i)
        line_of(a, 8000);
    auto* b = new TPRTTableCellArea(row, nullptr);
    b->width = 100000;
    for (int i = 0; i < 20; ++i)
        line_of(b, 10000);
    // The cells must be arranged before the row, whose height comes from them: A is 80000 high, B
    // 200000, and so the row is 200000.
    a->Arrange();
    b->Arrange();
    row->Arrange();
    return row;
}

TEST(SplitAfterLines, RowSplitDirectly)
{
    TPRTGroupArea group(nullptr, nullptr);
    TPRTTableRowArea* row = two_cell_row(&group);
    EXPECT_EQ(row->height, 200000);
    // All ten lines of A end at 80000 and fit, but just eight of B do. The row answers with the
    // smaller count and stores the count of each cell.
    EXPECT_EQ(row->LinesAbove(85000), 8);
    EXPECT_EQ(row->cellSplitLines, (std::vector<int>{10, 8}));
    // Cuts each cell at its stored count, not at the 8 passed in, so A keeps ten lines. LinesAbove
    // therefore has to run before the split.
    TPRTArea* rest = row->SplitAfterLines(8);
    ASSERT_NE(rest, nullptr);
    ASSERT_EQ(rest->ChildCount(), 2);
    EXPECT_EQ(lines_of(row->Child(0)), 10);
    EXPECT_EQ(lines_of(row->Child(1)), 8);
    EXPECT_EQ(lines_of(rest->Child(0)), 0);  // an empty continuation keeps the row whole
    EXPECT_EQ(lines_of(rest->Child(1)), 12);
    // The kept row is as tall as its tallest kept cell, not as before.
    EXPECT_EQ(row->height, 80000);
    EXPECT_EQ(rest->height, 120000);
    EXPECT_EQ(rest->Child(1)->x, 100000);
    EXPECT_EQ(row->SplitAfterLines(0), row);
}

TEST(SplitForPage, RowInsideAVersionThreeGroupKeepsAtMostTheLinesOfTheShortestCell)
{
    TLayoutTestDocument document(3.0);
    TPRTGroupArea group(nullptr, &document);
    TPRTTableRowArea* row = two_cell_row(&group);
    group.Arrange();
    // Same row and height as above, but split through the group. Here both cells are cut after
    // eight lines, so two lines of A move on, although they would have fitted.
    TPRTArea* rest = group.SplitForPage(85000, 0, 0);
    ASSERT_NE(rest, nullptr);
    ASSERT_NE(rest, &group);
    EXPECT_EQ(lines_of(row->Child(0)), 8);
    EXPECT_EQ(lines_of(row->Child(1)), 8);
    ASSERT_EQ(rest->ChildCount(), 1);
    EXPECT_EQ(lines_of(rest->Child(0)->Child(0)), 2);
    EXPECT_EQ(lines_of(rest->Child(0)->Child(1)), 12);
    TPRTArea::Release(rest);
}

TEST(SplitForPage, TableOrphansAndWidows)
{
    // At 45000 four lines of B fit and five of A, so four are kept. Orphans of 5 refuse that, and
    // so does -1, which accepts five lines at 55000. In the last case nine lines of B fit but
    // would leave 11, fewer than the 15 widows, so the split moves back to 20 - 15 = 5.
    struct Case {
        int orphans, widows, available;
        int kept;  // lines of the row kept on the page; 0: the group moves whole
    } cases[] = {
        {0, 0, 45000, 4}, {5, 0, 45000, 0}, {-1, 0, 45000, 0}, {-1, 0, 55000, 5}, {0, 15, 95000, 5},
    };
    for (const Case& c : cases) {
        TLayoutTestDocument document(3.0);
        TPRTGroupArea group(nullptr, &document);
        TPRTTableRowArea* row = two_cell_row(&group);
        row->breaks.tableOrphans = c.orphans;
        row->breaks.tableWidows = c.widows;
        group.Arrange();
        TPRTArea* rest = group.SplitForPage(c.available, 0, 0);
        if (c.kept == 0) {
            EXPECT_EQ(rest, &group) << c.orphans << "/" << c.widows;
            // The result is the local group itself here, so it must not reach the release below.
            continue;
        }
        ASSERT_NE(rest, &group);
        EXPECT_EQ(lines_of(row->Child(1)), c.kept) << c.orphans << "/" << c.widows;
        TPRTArea::Release(rest);
    }
}

TEST(SplitForPage, OrphansAndWidowsOfAParagraph)
{
    // Ten lines of which nine fit: widows 2 keep eight here.
    TPRTGroupArea holder(nullptr, nullptr);
    TPRTParagraphArea* paragraph = paragraph_of(&holder, 10);
    // The continuation is owned by the holder, as the paragraph's parent, and is not released
    // here. The group's continuation further down has no parent, so the test releases that one.
    TPRTArea* rest = paragraph->SplitForPage(95000, 2, 2);
    ASSERT_NE(rest, paragraph);
    EXPECT_EQ(paragraph->lineCount, 8);
    EXPECT_EQ(rest->lineCount, 2);

    // Only one line fits and orphans ask for two: the paragraph moves.
    TPRTParagraphArea* other = paragraph_of(&holder, 10);
    EXPECT_EQ(other->SplitForPage(15000, 2, 0), other);

    // Group with the same paragraph: widows act through the table check.
    TLayoutTestDocument document(3.0);
    TPRTGroupArea group(nullptr, &document);
    paragraph_of(&group, 10);
    group.Arrange();
    TPRTArea* groupRest = group.SplitForPage(95000, 2, 2);
    ASSERT_NE(groupRest, &group);
    EXPECT_EQ(group.lineCount, 8);
    EXPECT_EQ(groupRest->lineCount, 2);
    TPRTArea::Release(groupRest);
}

TEST(SplitForPage, ProtectedGroupsMoveWhole)
{
    TLayoutTestDocument document(3.0);
    TPRTGroupArea group(nullptr, &document);
    paragraph_of(&group, 10);
    group.Arrange();
    group.protectedFlag = 1;
    // Nine of the ten lines would fit, but a protected group is not split: it returns itself and
    // stays unchanged.
    EXPECT_EQ(group.SplitForPage(95000, 0, 0), &group);
    EXPECT_EQ(group.lineCount, 10);
}

TEST(SplitForPage, EverythingFittingGivesAnEmptyGroup)
{
    TLayoutTestDocument document(3.0);
    TPRTGroupArea group(nullptr, &document);
    paragraph_of(&group, 2);
    group.Arrange();
    // When everything fits, the result is a new, empty group and neither null nor the group
    // itself. The caller has to release it even though it holds nothing.
    TPRTArea* rest = group.SplitForPage(1000000, 0, 0);
    ASSERT_NE(rest, &group);
    EXPECT_EQ(rest->kind, areaGroup);
    EXPECT_EQ(rest->ChildCount(), 0);
    TPRTArea::Release(rest);
}

TEST(SplitAfterLines, GroupSplitAtZeroMovesEveryBlock)
{
    TPRTGroupArea group(nullptr, nullptr);
    // A block at the front that holds an image and no lines.
    auto* imageOnly = new TPRTParagraphArea(&group, nullptr);
    (new TPRTImageArea(imageOnly, nullptr))->height = 5000;
    imageOnly->Arrange();
    paragraph_of(&group, 2);
    paragraph_of(&group, 3);
    group.Arrange();
    // The block without lines stays even when no line is to be kept, and both paragraphs move. The
    // result is therefore a new group, not the group itself as it would be if everything moved.
    TPRTArea* rest = group.SplitAfterLines(0);
    ASSERT_NE(rest, nullptr);
    ASSERT_EQ(group.ChildCount(), 1);
    EXPECT_EQ(group.Child(0), imageOnly);
    EXPECT_EQ(rest->ChildCount(), 2);
    EXPECT_EQ(rest->lineCount, 5);
    // The group has no lines left after the split, so a second split finds nothing to move and
    // returns null.
    EXPECT_EQ(group.SplitAfterLines(5), nullptr);
    TPRTArea::Release(rest);
}

TEST(SplitAfterLines, InlineCellSplitsAtAChildIndex)
{
    TPRTInlineTableCellArea cell(nullptr, nullptr);
    cell.insets = {1000, 2000, 3000, 4000};
    cell.width = 50000;
    for (int i = 0; i < 4; ++i)
        line_of(&cell);
    cell.Arrange();
    EXPECT_EQ(cell.LinesAbove(32000), 3);  // a child index (bottoms 12000, 22000, 32000, 42000)
    TPRTArea* rest = cell.SplitAfterLines(3);
    ASSERT_NE(rest, nullptr);
    // Unlike the continuation of a paragraph, this one is not attached to any parent, so the test
    // must release it.
    EXPECT_EQ(rest->parent, nullptr);
    EXPECT_EQ(rest->ChildCount(), 1);
    EXPECT_EQ(cell.ChildCount(), 3);
    // The continuation drops the top inset but keeps the left one, whereas a split paragraph
    // repeats both.
    EXPECT_EQ(rest->insets.top, 0);
    EXPECT_EQ(rest->insets.left, 1000);
    EXPECT_EQ(rest->width, 50000);
    TPRTArea::Release(rest);
}

TEST(SplitAfterLines, ListItemKeepsItsBulletWithTheFirstPart)
{
    TLayoutTestDocument document(5.0);
    TPRTListArea list(nullptr, &document);
    list.width = 200000;
    auto* item = new TPRTListItemArea(&list, &document);
    auto* itemParagraph = new TPRTListItemParaArea(item, &document);
    itemParagraph->x = 20000;
    for (int i = 0; i < 4; ++i)
        line_of(itemParagraph);
    TPRTFontRecord font;
    font.family = "Courier";
    // The bullet is created after the paragraph and is therefore child 1 of the item, which the
    // last check relies on.
    new TPRTListItemBulletArea(item, &document, 0, uwstring(u"1."), font);
    list.Arrange();
    // The split passes from the list through the item to its paragraph. One line and the bullet
    // stay, and a new list with a new item takes the other three lines.
    TPRTArea* rest = list.SplitAfterLines(1);
    ASSERT_NE(rest, nullptr);
    ASSERT_EQ(rest->ChildCount(), 1);
    TPRTArea* restItem = rest->Child(0);
    ASSERT_EQ(restItem->ChildCount(), 1);
    EXPECT_EQ(restItem->Child(0)->kind, areaParagraph);
    // The remaining text keeps its offset, so it stays in line with the first part although no
    // bullet stands beside it.
    EXPECT_EQ(restItem->Child(0)->x, 20000);
    EXPECT_EQ(restItem->lineCount, 3);
    ASSERT_EQ(item->ChildCount(), 2);
    EXPECT_EQ(item->Child(1)->kind, areaListItemBullet);
    TPRTArea::Release(rest);
}

TEST(KeepOneLine, SplitsAfterTheFirstLine)
{
    TPRTGroupArea holder(nullptr, nullptr);
    TPRTParagraphArea* paragraph = paragraph_of(&holder, 3);
    TPRTArea* rest = paragraph->KeepOneLine();
    EXPECT_EQ(paragraph->lineCount, 1);
    EXPECT_EQ(rest->lineCount, 2);
    TPRTParagraphArea* single = paragraph_of(&holder, 1);
    TPRTArea* none = single->KeepOneLine();
    // With a single line nothing is left over, and the result is an empty area. It is neither null
    // nor the paragraph, so a caller can use it without testing for either.
    EXPECT_NE(none, single);
    EXPECT_EQ(none->ChildCount(), 0);
}

TEST(ReflowToWidth, ParagraphsBreakAgainAndEndStartAligned)
{
    TLayoutTestDocument document(5.0);
    auto* group = new TPRTFOGroup(nullptr, &document);
    courier(group);
    auto* paragraph = new TPRTFOParagraph(group);
    courier(paragraph);
    paragraph->paragraph.alignment = alignJustify;
    add_text(paragraph, u"aaaa bbbb cccc dddd eeee ffff");
    TPRTGroupArea area(nullptr, &document);
    area.width = 120000;
    group->Layout(&area);
    area.Arrange();
    ASSERT_EQ(area.ChildCount(), 1);
    // Four words with their spaces are 19 characters, or 114000, and fit the 120000; the other two
    // words go to the second line.
    EXPECT_EQ(area.Child(0)->lineCount, 2);
    area.ReflowToWidth(62000);
    // The child is fetched again after the reflow instead of keeping a pointer from before.
    TPRTArea* rebuilt = area.Child(0);
    EXPECT_EQ(rebuilt->width, 62000);
    // At 62000 two words, 54000 wide, fit on a line, so six words need three lines.
    EXPECT_EQ(rebuilt->lineCount, 3);
    EXPECT_EQ(rebuilt->LastChild()->paragraph.alignment, alignJustifyLast);
    EXPECT_EQ(rebuilt->Child(0)->paragraph.alignment, alignJustify);
    // The first line is stretched from its natural 54000 to the new width, so justification is
    // applied again during the reflow.
    EXPECT_EQ(rebuilt->Child(0)->width, rebuilt->Child(0)->ChildCount() > 0 ? 62000 : 0);
    EXPECT_EQ(line_text(rebuilt->Child(0)), "aaaa bbbb");
    TPRTFOObj::Release(group);
}

TEST(ReflowToWidth, RowsWithRelativeCellsShareTheNewWidth)
{
    TLayoutTestDocument document(5.0);
    auto* group = new TPRTFOGroup(nullptr, &document);
    courier(group);
    auto* row = new TPRTFOTableRow(group);
    auto* quarter = new TPRTFOTableCell(row, nullptr);
    quarter->widthValue = 25;
    quarter->widthMode = foWidthPercent;
    add_text(quarter, u"quarter");
    add_text(new TPRTFOTableCell(row, nullptr), u"rest of the row");
    auto* fixedRow = new TPRTFOTableRow(group);
    (new TPRTFOTableCell(fixedRow, nullptr))->width = 70000;
    TPRTGroupArea area(nullptr, &document);
    area.width = 400000;
    group->Layout(&area);
    area.Arrange();
    ASSERT_EQ(area.ChildCount(), 2);
    EXPECT_EQ(area.Child(0)->Child(0)->width, 100000);
    // The quarter cell shrinks from 100000 to 50000, and the cell without a width takes the
    // remaining 150000. The percentage is worked out again from the new width instead of scaling
    // or keeping the old result.
    area.ReflowToWidth(200000);
    TPRTArea* rebuilt = area.Child(0);
    ASSERT_EQ(rebuilt->ChildCount(), 2);
    EXPECT_EQ(rebuilt->Child(0)->width, 50000);
    EXPECT_EQ(rebuilt->Child(1)->width, 150000);
    EXPECT_EQ(line_text(rebuilt->Child(1)->Child(0)), "rest of the row ");
    EXPECT_EQ(area.Child(1)->Child(0)->width, 70000);  // fixed cells stay as they are
    TPRTFOObj::Release(group);
}

// ---------------------------------------------------------------------------
// The page flow

class FakePages : public TPRTPageSink {
public:
    // Starts the first page at once, because BodyRegion reads the last entry of the list and needs
    // at least one. Within a constructor the call reaches this class's own NewPage.
    explicit FakePages(TPRTDocument* document, int bodyHeight = 100000, int bodyWidth = 200000)
        : m_document(document), m_height(bodyHeight), m_width(bodyWidth)
    {
        NewPage();
    }
    // Regions of finished pages are kept until here, since blocks are created as children of the
    // region that was current at the time.
    ~FakePages() override
    {
        for (TPRTRegionArea* body : m_bodies)
            TPRTArea::Release(body);
    }
    TPRTRegionArea* BodyRegion() override { return m_bodies.back(); }
    void NewPage() override
    {
        auto* body = new TPRTRegionArea(nullptr, m_document);
        body->width = m_width;
        body->height = m_height;
        // A new page starts with its full height available.
        body->availableHeight = m_height;
        m_bodies.push_back(body);
        pages.emplace_back();
        // Turns a flow that keeps asking for pages into a failing test instead of an endless one.
        // The longest flow tested here needs 200 pages.
        if (m_bodies.size() > 1000)
            throw std::runtime_error("pages without end");
    }
    void RenderArea(TPRTArea* area) override
    {
        // Records the class, line count and height of the area under the current page. The tests
        // compare these strings, so no drawing is needed.
        pages.back().push_back(area_class_name(area) + ":" + std::to_string(area->lineCount) + ":" +
                               std::to_string(area->height));
    }
    void SetNextWidth(int width) { m_width = width; }

    std::vector<std::vector<std::string>> pages;

private:
    TPRTDocument* m_document;
    int m_height;
    int m_width;
    std::vector<TPRTRegionArea*> m_bodies;
};

using Pages = std::vector<std::vector<std::string>>;

TEST(PageFlow, GroupSplitsAcrossPages)
{
    TLayoutTestDocument document(3.0);
    FakePages pages(&document);
    TPRTPageFlow flow(pages, &document);
    auto* group = new TPRTGroupArea(pages.BodyRegion(), &document);
    paragraph_of(group, 25);
    group->Arrange();
    flow.FlowGroup(group, 0, 0);
    // A page of 100000 holds ten lines of 10000, so 25 lines give 10, 10 and 5.
    EXPECT_EQ(pages.pages, (Pages{{"Group:10:100000"}, {"Group:10:100000"}, {"Group:5:50000"}}));
}

TEST(PageFlow, AGroupThatNeverFitsEndsAfterOneLinePerPage)
{
    // One 150000-high line: no page holds it. It is placed on the first page,
    // running past its end, and no further page starts.
    TLayoutTestDocument document(3.0);
    FakePages pages(&document);
    TPRTPageFlow flow(pages, &document);
    auto* group = new TPRTGroupArea(pages.BodyRegion(), &document);
    paragraph_of(group, 1, 150000);
    group->Arrange();
    flow.FlowGroup(group, 0, 0);
    EXPECT_EQ(pages.pages, (Pages{{"Group:1:150000"}}));
}

TEST(PageFlow, AGroupMovesWholeOnceThenKeepsOneLine)
{
    TLayoutTestDocument document(3.0);
    FakePages pages(&document);
    TPRTPageFlow flow(pages, &document);
    auto* first = new TPRTGroupArea(pages.BodyRegion(), &document);
    paragraph_of(first, 9);
    first->Arrange();
    flow.FlowGroup(first, 0, 0);
    // Orphans 3 with one line left on the page: the group moves whole, then
    // splits normally on the new page.
    auto* second = new TPRTGroupArea(pages.BodyRegion(), &document);
    paragraph_of(second, 12);
    second->Arrange();
    // With nine lines placed, 10000 remain on the first page. The new page takes ten of the twelve
    // lines, and with widows of 0 the last two may stand alone on the third.
    flow.FlowGroup(second, 3, 0);
    EXPECT_EQ(pages.pages, (Pages{{"Group:9:90000"}, {"Group:10:100000"}, {"Group:2:20000"}}));
}

TEST(PageFlow, ARowThatNoPageHoldsIsPlacedOnce)
{
    TLayoutTestDocument document(3.0);
    FakePages pages(&document);
    TPRTPageFlow flow(pages, &document);
    auto* filler = new TPRTGroupArea(pages.BodyRegion(), &document);
    paragraph_of(filler, 5);
    filler->Arrange();
    flow.FlowGroup(filler, 0, 0);
    // A cell with one 250000-high line never fits: one move, then placed.
    auto* row = new TPRTTableRowArea(pages.BodyRegion(), &document);
    auto* cell = new TPRTTableCellArea(row, &document);
    line_of(cell, 250000);
    cell->Arrange();
    row->Arrange();
    flow.FlowRow(row);
    // The row does not fit the 50000 left, nor a whole page. It is recorded once, on the second
    // page, and no third page follows.
    EXPECT_EQ(pages.pages, (Pages{{"Group:5:50000"}, {"Row:1:250000"}}));
}

TEST(PageFlow, RowsSplitAndRepeatTheHeader)
{
    TLayoutTestDocument document(3.0);
    FakePages pages(&document);
    TPRTPageFlow flow(pages, &document);
    auto* header = new TPRTTableRowArea(nullptr, &document);
    auto* headerCell = new TPRTTableCellArea(header, &document);
    line_of(headerCell, 10000);
    headerCell->Arrange();
    header->Arrange();
    // The header is released right after this call and still appears on three pages, so the flow
    // must not depend on the caller's object.
    flow.SetTableHeader(header);
    TPRTArea::Release(header);
    TPRTTableRowArea* row = two_cell_row(pages.BodyRegion());
    flow.FlowRow(row);
    // The row's line count is its largest cell's: A keeps all ten lines.
    EXPECT_EQ(pages.pages,
              (Pages{{"Row:1:10000", "Row:10:90000"}, {"Row:1:10000", "Row:9:90000"}, {"Row:1:10000", "Row:2:20000"}}));
    EXPECT_FALSE(flow.TableHeaderPending());
}

TEST(PageFlow, BlocksOfTheElementCallPath)
{
    TLayoutTestDocument document(3.0);
    FakePages pages(&document);
    TPRTPageFlow flow(pages, &document);
    flow.FlowBlock(paragraph_of(pages.BodyRegion(), 15));
    // BodyRegion is asked again here because the first block has moved the flow to a second page.
    // The 300000-high line fits neither the rest of that page nor a new one, and is placed once on
    // the third.
    flow.FlowBlock(paragraph_of(pages.BodyRegion(), 1, 300000));
    EXPECT_EQ(pages.pages, (Pages{{"Paragraph:10:100000"}, {"Paragraph:5:50000"}, {"Paragraph:1:300000"}}));
}

TEST(PageFlow, ALongParagraphFlowsOverManyPages)
{
    TLayoutTestDocument document(3.0);
    FakePages pages(&document, 1000000);
    TPRTPageFlow flow(pages, &document);
    flow.FlowParagraph(paragraph_of(pages.BodyRegion(), 19950), 0, 0);
    // A page holds 100 lines: 199 full pages take 19900 and the last page the remaining 50. This
    // stays well below the limit in FakePages.
    ASSERT_EQ(pages.pages.size(), 200u);
    EXPECT_EQ(pages.pages.front(), (std::vector<std::string>{"Paragraph:100:1000000"}));
    EXPECT_EQ(pages.pages.back(), (std::vector<std::string>{"Paragraph:50:500000"}));
}

TEST(PageFlow, KeepGroupsJoinAndTheLastOneIsNotDropped)
{
    TLayoutTestDocument document(5.0);
    FakePages pages(&document);
    TPRTPageFlow flow(pages, &document);
    auto* container = new TPRTFORegion(nullptr, &document);
    courier(container);
    // Returns the group that the block ended up in, which may be one opened by an earlier call,
    // and the comparisons below rely on that. Auto-size is fixed to false, because with true there
    // would be no group to put the paragraph into.
    auto add_block = [&](bool keepNext, bool keepPrevious, const char16_t* text) {
        TPRTFOGroup* group = flow.OpenBlockGroup(container, false, keepNext, keepPrevious);
        auto* p = new TPRTFOParagraph(group);
        courier(p);
        add_text(p, text);
        return group;
    };
    TPRTFOGroup* g1 = add_block(true, false, u"one");
    TPRTFOGroup* g2 = add_block(false, false, u"two");
    EXPECT_EQ(g1, g2);  // keep-with-next: the next block joins
    TPRTFOGroup* g3 = add_block(false, true, u"three");
    EXPECT_EQ(g3, g2);  // the group keeps with next once it started so
    // Three blocks have been added and nothing is on the page yet: the group stays open until a
    // block that cannot join it arrives, or until it is flushed.
    EXPECT_TRUE(pages.pages[0].empty());
    TPRTFOGroup* g4 = flow.OpenBlockGroup(container, true, false, false);
    EXPECT_EQ(g4, nullptr);  // auto-size: flushed, element made outside
    ASSERT_EQ(pages.pages[0].size(), 1u);
    // Compares just the class and the count of three one-line paragraphs, leaving out the height,
    // which depends on the font.
    EXPECT_EQ(pages.pages[0][0].substr(0, 8), "Group:3:");

    add_block(false, false, u"four");
    add_block(false, false, u"five");
    ASSERT_EQ(pages.pages[0].size(), 2u);  // "four" flushed when "five" came
    flow.FlushGroup();
    ASSERT_EQ(pages.pages[0].size(), 3u);  // the open group is laid out at the end
    EXPECT_EQ(flow.KeepGroup(), nullptr);
    // Flushing also takes a group out of its container, so none of the groups placed so far is
    // still there.
    EXPECT_EQ(container->children.Count(), 0);

    // PROTECT opens a protected group; a block without keep flags joins it.
    TPRTFOGroup* protectedGroup = flow.OpenProtectedGroup(container);
    EXPECT_EQ(protectedGroup->protectedFlag, 1);
    EXPECT_EQ(add_block(false, false, u"six"), protectedGroup);
    // A group deleted by others is forgotten, not flushed.
    flow.ForgetObject(protectedGroup);
    TPRTFOObj::Release(protectedGroup);
    EXPECT_EQ(flow.KeepGroup(), nullptr);
    // With no group open, a flush does nothing, and the page keeps its three entries.
    flow.FlushGroup();
    EXPECT_EQ(pages.pages[0].size(), 3u);
    TPRTFOObj::Release(container);
}

}  // namespace
