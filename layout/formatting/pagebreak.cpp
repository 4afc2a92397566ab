// Page breaking of areas: how many lines lie above a height, keeping the
// first n lines of an area and moving the rest to a continuation, and the
// page split of groups and paragraphs with orphans, widows and the table
// orphans and widows of a crossed row.
#include <algorithm>

#include "formatting/area.h"

namespace {

bool counts_all(const TPRTArea*) { return true; }
bool counts_paragraphs(const TPRTArea* a) { return a->kind == areaParagraph; }

// Kinds of child whose own lines are counted when h runs through them. A crossed child of another
// kind adds nothing to the count.
bool entered_by_paragraph(int32_t k)
{
    return k == areaInlineTable || k == areaList || k == areaInlinePara || k == areaSVG;
}
bool entered_by_cell(int32_t k) { return k == areaInlineTable; }

}  // namespace

// ---------------------------------------------------------------------------
// Lines above a height

int TPRTArea::LinesAboveParagraphFamily(int h, bool (*entered)(int32_t))
{
    // Asking changes the area: fixedHeight is lowered to h when h is smaller and stays lowered
    // after the call.
    if (h < fixedHeight)
        fixedHeight = h;
    int sum = 0;
    for (TPRTArea* child : m_children) {
        // The sum is taken in 64 bits so that a large y plus height cannot wrap. A child ending
        // exactly at h lies above it: with single-line children 10 high at y 0, 10 and 20, h 25
        // gives 2 and h 30 gives 3.
        if (static_cast<int64_t>(child->y) + child->height > h) {
            if (entered(child->kind))
                sum += child->LinesAbove(sat_sub(h, child->y));
            return sum;
        }
        sum += child->lineCount;
    }
    return sum;
}

// Treats the counted children as stacked without gaps, using their heights and not y. With two
// children 30 high of 3 lines each and h 40, the first leaves 10, and the answer is 3 plus what
// the second finds above 10.
int TPRTArea::LinesAboveStacked(int h, bool (*counts)(const TPRTArea*))
{
    int64_t remaining = h;
    int sum = 0;
    for (TPRTArea* child : m_children) {
        if (!counts(child))
            continue;
        if (child->height > remaining)
            return sum + child->LinesAbove(clamp_to_int32(remaining));
        remaining -= child->height;
        sum += child->lineCount;
    }
    return sum;
}

int TPRTParagraphArea::LinesAbove(int h) { return LinesAboveParagraphFamily(h, entered_by_paragraph); }
int TPRTTableCellArea::LinesAbove(int h) { return LinesAboveParagraphFamily(h, entered_by_cell); }
int TPRTGroupArea::LinesAbove(int h) { return LinesAboveStacked(h, counts_all); }
int TPRTListArea::LinesAbove(int h) { return LinesAboveStacked(h, counts_all); }
int TPRTInlineTableArea::LinesAbove(int h) { return LinesAboveStacked(h, counts_all); }
int TPRTListItemArea::LinesAbove(int h) { return LinesAboveStacked(h, counts_paragraphs); }
int TPRTInlineParaArea::LinesAbove(int h) { return LinesAboveStacked(h, counts_paragraphs); }

// Answers one number for the row and leaves each cell's own answer in SplitList(), which
// SplitAfterLines reads, so this runs before a split by height. Cells that do not fit whole decide
// by their minimum: with 3 of 5, 2 of 2 and 1 of 4 lines above h the answer is 1. If one of them
// keeps nothing the answer is 0, and the row then refuses to split, as it does for the -1 of a row
// without cells.
int TPRTTableRowArea::LinesAbove(int h)
{
    std::vector<int>& answers = SplitList();
    answers.clear();
    if (m_children.empty())
        return -1;
    int smallestShort = -1;
    int largest = 0;
    for (TPRTArea* cell : m_children) {
        const int answer = cell->LinesAbove(h);
        answers.push_back(answer);
        // An inline cell answers a child index, other cells a line count.
        const int whole = cell->kind == areaInlineTableCell ? cell->ChildCount() : cell->lineCount;
        if (answer < whole)
            smallestShort = smallestShort < 0 ? answer : std::min(smallestShort, answer);
        largest = std::max(largest, answer);
    }
    return smallestShort >= 0 ? smallestShort : largest;
}

// Counts children rather than lines, the unit in which this cell's SplitAfterLines takes n. The
// first child reaching past h gives its index, so those before it stay.
int TPRTInlineTableCellArea::LinesAbove(int h)
{
    for (int i = 0; i < ChildCount(); ++i)
        if (static_cast<int64_t>(Child(i)->y) + Child(i)->height > h)
            return i;
    return ChildCount();
}

int TPRTSVGArea::LinesAbove(int h) { return h >= height ? 1 : 0; }

// ---------------------------------------------------------------------------
// Continuations

void TPRTArea::CopyContinuationProperties(TPRTArea* target) const
{
    // LinesAbove may have lowered the source's fixedHeight to what was left of the page, so the
    // value is reset here and not copied.
    target->fixedHeight = -2;
    target->paragraph = paragraph;
    target->SetFill(Extras().fill);
    target->borderWidths = borderWidths;
    // Without its colours a continued border would draw black.
    target->borderColors = borderColors;
    target->backgroundColor = backgroundColor;
    target->insets = insets;
    target->width = width;
    target->x = x;
    target->breaks = breaks;
}

TPRTArea* TPRTArea::MakeContinuation(TPRTArea* under)
{
    auto* area = new TPRTArea(under, document);
    area->kind = kind;
    CopyContinuationProperties(area);
    return area;
}

TPRTArea* TPRTParagraphArea::MakeContinuation(TPRTArea* under)
{
    // A field's continuation is a plain paragraph, not bound to the field.
    auto* area = new TPRTParagraphArea(under, document);
    CopyContinuationProperties(area);
    return area;
}

TPRTArea* TPRTListItemParaArea::MakeContinuation(TPRTArea* under)
{
    auto* area = new TPRTListItemParaArea(under, document);
    CopyContinuationProperties(area);
    return area;
}

// The cell is made without a parent, whatever is passed in: the row's SplitAfterLines appends it
// to the next row itself.
TPRTArea* TPRTTableCellArea::MakeContinuation(TPRTArea*)
{
    auto* area = new TPRTTableCellArea(nullptr, document);
    CopyContinuationProperties(area);
    area->relativeWidth = relativeWidth;
    area->widthMode = widthMode;
    return area;
}

TPRTArea* TPRTInlineTableCellArea::MakeContinuation(TPRTArea*)
{
    auto* area = new TPRTInlineTableCellArea(nullptr, document);
    CopyContinuationProperties(area);
    area->relativeWidth = relativeWidth;
    area->widthMode = widthMode;
    area->insets.top = 0;
    return area;
}

TPRTArea* TPRTListArea::MakeContinuation(TPRTArea* under)
{
    auto* area = new TPRTListArea(under, document);
    CopyContinuationProperties(area);
    return area;
}

TPRTArea* TPRTGroupArea::MakeContinuation(TPRTArea* under) { return new TPRTGroupArea(under, document); }

TPRTArea* TPRTInlineTableArea::MakeContinuation(TPRTArea* under)
{
    auto* area = new TPRTInlineTableArea(under, document);
    area->availableWidth = under != nullptr ? under->width : availableWidth;
    return area;
}

TPRTArea* TPRTListItemArea::MakeContinuation(TPRTArea* under)
{
    auto* area = new TPRTListItemArea(under, document);
    area->x = x;
    area->width = width;
    area->insets = insets;
    return area;
}

TPRTArea* TPRTTableRowArea::MakeContinuation(TPRTArea* under)
{
    auto* row = new TPRTTableRowArea(under, document);
    row->x = x;
    row->width = width;
    row->backgroundColor = backgroundColor;
    row->paragraph = paragraph;
    row->breaks = breaks;
    row->headerRow = headerRow;
    return row;
}

TPRTArea* TPRTInlineTableRowArea::MakeContinuation(TPRTArea* under)
{
    auto* row = new TPRTInlineTableRowArea(under, document);
    row->x = x;
    row->width = width;
    row->backgroundColor = backgroundColor;
    row->paragraph = paragraph;
    row->breaks = breaks;
    return row;
}

// ---------------------------------------------------------------------------
// Keeping the first n lines

namespace {

// Moves the split result of the crossing child and every later child (those
// the filter counts) to the continuation; returns nothing.
void move_after_split(TPRTArea* area, int index, TPRTArea* result, TPRTArea* continuation,
                      bool (*counts)(const TPRTArea*))
{
    TPRTArea* crossing = area->Child(index);
    int from = index + 1;
    // A child that answers itself kept nothing and moves whole, so moving starts at its own index.
    // Null means it kept everything, and moving starts behind it.
    if (result == crossing) {
        from = index;
    } else if (result != nullptr) {
        // The piece was made under this area (its parent); it leads the continuation.
        area->DetachChild(result);
        continuation->AppendChild(result);
    }
    area->MoveChildrenFrom(from, continuation, counts);
}

}  // namespace

// Keeps the first n counted lines here and answers the rest as a new area under the same parent.
// Null means nothing is left over, the area itself that nothing is kept. With emptyContinuation a
// full fit gives a childless area instead of null, so a table cell that fits whole still has a
// counterpart in the next row.
TPRTArea* TPRTArea::SplitContainer(int n, bool emptyContinuation, bool (*counts)(const TPRTArea*))
{
    if (n >= lineCount) {
        if (!emptyContinuation)
            return nullptr;
        TPRTArea* empty = MakeContinuation(parent);
        empty->Arrange();
        return empty;
    }
    if (n <= 0)
        return this;
    int remaining = n;
    int index = -1;
    for (int i = 0; i < ChildCount(); ++i) {
        if (!counts(Child(i)))
            continue;
        // A child that ends exactly at n is taken as the crossing one. With paragraphs of 3 and 4
        // lines, n 3 picks the first, which answers null, so only the second moves; n 5 picks the
        // second with 2 lines remaining.
        if (Child(i)->lineCount >= remaining) {
            index = i;
            break;
        }
        remaining -= Child(i)->lineCount;
    }
    if (index < 0)
        return nullptr;
    TPRTArea* continuation = MakeContinuation(parent);
    TPRTArea* result = Child(index)->SplitAfterLines(remaining);
    move_after_split(this, index, result, continuation, counts);
    continuation->Arrange();
    Arrange();
    return continuation;
}

TPRTArea* TPRTArea::SplitGroupFamily(int n, bool (*counts)(const TPRTArea*))
{
    int remaining = n;
    int index = -1;
    for (int i = 0; i < ChildCount(); ++i) {
        if (!counts(Child(i)))
            continue;
        // Unlike in SplitContainer, a child ending exactly at n is passed over. With paragraphs of
        // 3 and 4 lines and n 3, remaining drops to 0, and the second is asked to keep 0 lines,
        // answers itself and moves whole.
        if (Child(i)->lineCount > remaining) {
            index = i;
            break;
        }
        remaining -= Child(i)->lineCount;
    }
    if (index < 0)
        return nullptr;
    TPRTArea* continuation = MakeContinuation(parent);
    TPRTArea* result = Child(index)->SplitAfterLines(remaining);
    move_after_split(this, index, result, continuation, counts);
    continuation->Arrange();
    Arrange();
    return continuation;
}

TPRTArea* TPRTParagraphArea::SplitAfterLines(int n) { return SplitContainer(n, false, counts_all); }
TPRTArea* TPRTListArea::SplitAfterLines(int n) { return SplitContainer(n, false, counts_all); }
TPRTArea* TPRTTableCellArea::SplitAfterLines(int n) { return SplitContainer(n, true, counts_all); }
TPRTArea* TPRTGroupArea::SplitAfterLines(int n) { return SplitGroupFamily(n, counts_all); }
TPRTArea* TPRTInlineTableArea::SplitAfterLines(int n) { return SplitGroupFamily(n, counts_all); }
// Children that are not paragraphs are neither counted nor moved, so they stay with the item's
// first part.
TPRTArea* TPRTListItemArea::SplitAfterLines(int n) { return SplitGroupFamily(n, counts_paragraphs); }

TPRTArea* TPRTInlineParaArea::SplitAfterLines(int n)
{
    TPRTArea* continuation = SplitGroupFamily(n, counts_paragraphs);
    if (continuation != nullptr && continuation != this && parent != nullptr) {
        // The copied x and width give way to the parent's content box. A parent at x 100, 500
        // wide, with insets of 10 on both sides gives x 110 and width 480.
        continuation->x = sat_add(parent->x, parent->insets.left);
        continuation->width = sat_sub(parent->width, static_cast<int64_t>(parent->insets.left) + parent->insets.right);
    }
    return continuation;
}

TPRTArea* TPRTInlineParaArea::MakeContinuation(TPRTArea* under)
{
    auto* area = new TPRTInlineParaArea(under, document);
    CopyContinuationProperties(area);
    return area;
}

// Here n is a child index, as LinesAbove answers it. A continuation is made in every case, even
// when n equals the child count and it stays empty.
TPRTArea* TPRTInlineTableCellArea::SplitAfterLines(int n)
{
    TPRTArea* continuation = MakeContinuation(nullptr);
    MoveChildrenFrom(n, continuation);
    continuation->Arrange();
    Arrange();
    return continuation;
}

int TPRTTableRowArea::StoreCellSplitLines(int n)
{
    cellSplitLines.clear();
    for (TPRTArea* cell : m_children)
        cellSplitLines.push_back(std::min(cell->lineCount, n));
    return n;
}

// Only the sign of n matters: at 0 or below the row moves whole, otherwise each cell is cut at its
// own count from SplitList(), which must be filled beforehand.
TPRTArea* TPRTTableRowArea::SplitAfterLines(int n)
{
    if (n <= 0)
        return this;
    TPRTArea* next = MakeContinuation(parent);
    const std::vector<int> splits = SplitList();
    const std::vector<TPRTArea*> cells(m_children.begin(), m_children.end());
    for (size_t i = 0; i < cells.size(); ++i) {
        const int keep = i < splits.size() ? splits[i] : 0;
        TPRTArea* result = cells[i]->SplitAfterLines(keep);
        if (result != nullptr) {
            next->AppendChild(result);
            result->Arrange();
        }
    }
    // A cell that kept everything was not re-arranged by its split and still
    // carries the old row height; the row takes its height from the cells.
    for (TPRTArea* cell : m_children)
        cell->Arrange();
    Arrange();
    next->Arrange();
    return next;
}

// ---------------------------------------------------------------------------
// Page splits of groups and paragraphs

int TPRTGroupArea::AdjustForTableRow(int n)
{
    if (n <= 0)
        return n;
    const bool versioned = Version() >= 3.0;
    int before = 0;
    int total = 0;
    for (TPRTArea* child : m_children) {
        const int c = child->lineCount;
        if (n >= before && n < before + c) {
            if (child->kind != areaTableRow)
                return n;
            auto* row = static_cast<TPRTTableRowArea*>(child);
            int b = n - before;
            int orphans = versioned ? row->breaks.tableOrphans : 0;
            if (orphans < 0)
                orphans = 5;
            const int widows = versioned ? row->breaks.tableWidows : 0;
            // At least widows lines of the row go to the next page. For a row of 6 lines behind 10
            // others, n 15 and widows 2, b falls from 5 to 4 and the answer is 14. With orphans 5
            // that is too few, and the answer is 10, a break before the row.
            if (c - widows < b)
                b = std::max(c - widows, 0);
            if (b < orphans)
                return before;
            row->StoreCellSplitLines(b);
            return before + b;
        }
        before += c;
        total += c;
    }
    return total;
}

// FlowGroup tells three outcomes apart: the group itself when nothing may stay, a childless new
// group when nothing is left over, otherwise the rest. Of 10 lines with 9 above the height and
// widows 2, only one would be left, so d goes back to 8 if no table row shifts it further. Orphans
// are checked last, on the reduced count.
TPRTArea* TPRTGroupArea::SplitForPage(int availableHeight, int orphans, int widows)
{
    int d = LinesAbove(availableHeight);
    if (Version() >= 3.0)
        d = AdjustForTableRow(d);
    const int e = lineCount;
    int f = e - d;
    if (f < widows) {
        d = AdjustForTableRow(e - widows);
        f = e - d;
    }
    if (d < orphans)
        d = 0;
    if (protectedFlag != 0 || d <= 0) {
        Arrange();
        return this;
    }
    if (f > 0) {
        TPRTArea* rest = SplitAfterLines(d);
        if (rest != nullptr && rest != this) {
            rest->Arrange();
            Arrange();
            return rest;
        }
        if (rest == this)
            return this;
    }
    return new TPRTGroupArea(parent, document);
}

// Splits after one line whatever orphans and widows say, so that a group that cannot be split by
// those rules still gets shorter. Below two lines nothing is split, and the childless group tells
// the caller that all of it stays.
TPRTArea* TPRTGroupArea::KeepOneLine()
{
    if (lineCount >= 2) {
        TPRTArea* rest = SplitAfterLines(1);
        if (rest != nullptr && rest != this) {
            rest->Arrange();
            Arrange();
            return rest;
        }
        if (rest == this)
            return this;
    }
    return new TPRTGroupArea(parent, document);
}

TPRTArea* TPRTParagraphArea::SplitForPage(int availableHeight, int orphans, int widows)
{
    int d = LinesAbove(availableHeight);
    const int f = lineCount - d;
    if (f < widows)
        d = lineCount - widows;
    if (d < orphans || d <= 0)
        return this;
    // f still holds the count from before the widows step, so the lines left over are the larger
    // of the two: with 10 lines, 9 above the height and widows 3, f is 1, d becomes 7 and 3 lines
    // go on.
    if (std::max(f, widows) > 0) {
        TPRTArea* rest = SplitAfterLines(d);
        if (rest != nullptr)
            return rest;
    }
    return new TPRTParagraphArea(parent, document);
}

TPRTArea* TPRTParagraphArea::KeepOneLine()
{
    if (lineCount >= 2) {
        TPRTArea* rest = SplitAfterLines(1);
        if (rest != nullptr && rest != this) {
            rest->Arrange();
            Arrange();
            return rest;
        }
        if (rest == this)
            return this;
    }
    return new TPRTParagraphArea(parent, document);
}
