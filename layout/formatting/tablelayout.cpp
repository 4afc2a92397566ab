// Table layout: block-level rows share their width among fixed, percentage
// and proportional cells; tables inside paragraphs and cells measure their
// columns from the cells' content, shrink them to the available width and
// lay every row out with the same column widths.
#include <algorithm>
#include <numeric>

#include "formatting/area.h"
#include "formatting/areadoc.h"
#include "formatting/folayout.h"
#include "formatting/foobj.h"
#include "formatting/linebuild.h"
#include "formatting/renderer.h"
#include "formatting/tablelayout.h"

namespace {

int g_inlineTableNesting = 0;

// Counts nested inline tables for the lifetime of a scope. Each table lays its cells out twice,
// once to measure and once for real, so a table at the third level is laid out four times and one
// at the fourth eight times; the limit bounds this doubling. The destructor decrements even when
// ok() is false, because the constructor has counted that level too.
class TInlineTableNesting {
public:
    TInlineTableNesting() { m_ok = ++g_inlineTableNesting <= kMaxInlineTableNesting; }
    ~TInlineTableNesting() { --g_inlineTableNesting; }
    bool ok() const { return m_ok; }

private:
    bool m_ok;
};

// Gives 0 without a renderer, and the column gaps built from it then vanish.
int space_width(const TPRTDocument* document)
{
    TPRTRenderer* renderer = areadoc::renderer(document);
    return renderer != nullptr ? renderer->TextWidth(uwstring(u" ")) : 0;
}

// Keeps only table cells and skips null children, so positions in the result can differ from those
// in row->children. Reversing puts the first cell at the far right.
std::vector<TPRTFOObj*> row_cells(const TPRTFOObj* row, bool reversed)
{
    std::vector<TPRTFOObj*> cells;
    cells.reserve(static_cast<size_t>(row->children.Count()));
    for (TPRTFOObj* child : row->children)
        if (child != nullptr && child->kind == foTableCell)
            cells.push_back(child);
    if (reversed)
        std::reverse(cells.begin(), cells.end());
    return cells;
}

// Shares the row width W among the cells: fixed widths first, then weights,
// then equal shares of what is left (the remainder of the division is lost).
// shared (when given) learns which cells had no width of their own.
void share_widths(const std::vector<TPRTFOObj*>& cells, int64_t W, std::vector<bool>* shared = nullptr)
{
    // The flags must be taken before any sharing, since the code below writes the computed widths
    // into the cells and they would then look like given ones. For the same reason a later call
    // treats these cells as fixed.
    if (shared != nullptr) {
        shared->clear();
        shared->reserve(cells.size());
        for (TPRTFOObj* cell : cells)
            shared->push_back(cell->width == 0 && cell->widthValue == 0);
    }
    int64_t weightSum = 0;
    int freeCount = 0;
    for (TPRTFOObj* cell : cells) {
        if (cell->width != 0)
            W -= cell->width;
        else if (cell->widthValue != 0)
            weightSum += cell->widthValue;
        else
            ++freeCount;
    }
    // Weighted cells divide all that the fixed ones leave: with W 1000, a fixed 200 and weights 1
    // and 3, they get 200 and 600.
    if (weightSum != 0) {
        // This sum hides the parameter of the same name, which is already filled at this point.
        int64_t shared = 0;
        for (TPRTFOObj* cell : cells) {
            if (cell->width == 0 && cell->widthValue != 0) {
                cell->width = clamp_to_int32(static_cast<int64_t>(cell->widthValue) * W / weightSum);
                shared += cell->width;
            }
        }
        W -= shared;
    }
    // For example, 800 left for three free cells gives 266 each, and 2 stay unused.
    if (freeCount > 0) {
        const int32_t each = clamp_to_int32(W / freeCount);
        for (TPRTFOObj* cell : cells)
            if (cell->width == 0)
                cell->width = each;
    }
}

// The second pass: one cell area per cell, side by side from the row's x.
void lay_out_cells(const std::vector<TPRTFOObj*>& cells, TPRTArea* rowArea, const std::vector<bool>& shared)
{
    // Valid only for row areas, so both callers check is_row_area first.
    auto* row = static_cast<TPRTTableRowArea*>(rowArea);
    int64_t runX = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        TPRTFOObj* cell = cells[i];
        TPRTTableCellArea* area = rowArea->kind == areaInlineTableRow
            ? static_cast<TPRTTableCellArea*>(new TPRTInlineTableCellArea(rowArea, rowArea->document))
            : new TPRTTableCellArea(rowArea, rowArea->document);
        // Inline rows pass an empty vector, which leaves every flag false.
        area->sharedWidth = i < shared.size() && shared[i];
        area->x = clamp_to_int32(rowArea->x + runX);
        area->y = sat_add(rowArea->y, cell->margins.top);
        area->width = cell->width;
        area->relativeWidth = cell->widthValue;
        area->widthMode = cell->widthMode;
        area->height = cell->height;
        if (cell->heightGiven != 0)
            area->fixedHeight = cell->height;
        area->insets = cell->margins;
        area->borderWidths = cell->borderWidths;
        area->borderColors = cell->borderColors;
        area->backgroundColor = cell->backgroundColor;
        area->paragraph.alignment = cell->paragraph.alignment;
        area->paragraph.lineSpacing = cell->paragraph.lineSpacing;
        area->paragraph.lineHeight = cell->paragraph.lineHeight;
        runX += cell->width;
        cell->Layout(area);
        area->Arrange();
        // The height is read only after the content has been laid out and arranged, as it can grow
        // beyond the height given to the cell.
        row->tallestCellHeight = std::max(row->tallestCellHeight, area->height);
    }
    // The row ends up as wide as its cells together, whatever width it had before.
    rowArea->width = clamp_to_int32(runX);
    rowArea->Arrange();
}

bool is_row_area(const TPRTArea* area)
{
    return area != nullptr && (area->kind == areaTableRow || area->kind == areaInlineTableRow);
}

}  // namespace

// Narrow columns keep their width as long as together they fit into half of the available space;
// the others shrink in proportion. With columns 100, 300 and 600 and 600 available, 100 is kept
// because adding 300 would pass the half of 300. The excess of -400 is spread over the remaining
// 900, giving 167 and 333, so the sum is exactly 600. Columns that already fit are left alone.
void shrink_table_columns(std::vector<int64_t>& columns, int64_t available)
{
    const int64_t total = std::accumulate(columns.begin(), columns.end(), int64_t(0));
    if (available >= total)
        return;
    std::vector<size_t> order(columns.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Sorting indices instead of widths leaves the columns in their places; the stable sort treats
    // equal widths from left to right.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return columns[a] < columns[b]; });
    size_t k = 0;
    int64_t kept = 0;
    while (k < order.size() && kept + columns[order[k]] <= available / 2) {
        kept += columns[order[k]];
        ++k;
    }
    const int64_t excess = available - total;
    const int64_t shrinking = total - kept;
    int64_t running = 0;
    int64_t previous = 0;
    for (; k < order.size() && shrinking > 0; ++k) {
        int64_t& width = columns[order[k]];
        // Each column takes the difference between two running shares, so rounding errors do not
        // add up: at the last column running equals shrinking and the share equals the whole
        // excess.
        running += width;
        // Many wide columns can take the product past 64 bits.
        const int64_t share = static_cast<int64_t>(static_cast<__int128>(running) * excess / shrinking);
        width += share - previous;
        previous = share;
    }
}

// ---------------------------------------------------------------------------
// Block-level rows and cells

int TPRTFOTableRow::Layout(TPRTArea* area)
{
    TLayoutDepthGuard guard;
    if (!is_row_area(area) || !guard.ok())
        return 0;
    area->backgroundColor = backgroundColor;
    // A positive width of the row itself wins over the width of the area.
    int64_t W = width > 0 ? width : area->width;
    const std::vector<TPRTFOObj*> cells = row_cells(this, paragraph.direction != 0);
    TPRTRenderer* renderer = areadoc::renderer(document);
    for (TPRTFOObj* cell : cells) {
        // Percentages refer to the area's width even if the row has its own. Once resolved, such a
        // cell counts as fixed in share_widths; without a renderer its percentage stays and acts
        // as a weight.
        if (cell->parent != nullptr && cell->width == 0 && cell->widthValue > 0 && cell->widthMode == foWidthPercent &&
            renderer != nullptr)
            cell->width = renderer->LengthToMillipoints(area->width, std::to_string(cell->widthValue) + "%");
    }
    std::vector<bool> shared;
    share_widths(cells, W, &shared);
    lay_out_cells(cells, area, shared);
    return 0;
}

int TPRTFOTableCell::Layout(TPRTArea* area)
{
    TLayoutDepthGuard guard;
    if (area == nullptr || !guard.ok())
        return 0;
    area->height = height;
    if (heightGiven != 0)
        area->fixedHeight = height;
    area->paragraph = paragraph;
    area->insets = margins;
    area->borderWidths = borderWidths;
    area->backgroundColor = backgroundColor;
    area->borderColors = borderColors;
    area->SetFill(fill);
    area->relativeWidth = widthValue;
    const bool gather = areadoc::version(document) > 5.0;
    int i = 0;
    while (i < children.Count()) {
        TPRTFOObj* child = children[i];
        if (child == nullptr) {
            ++i;
            continue;
        }
        if (child->kind == foTable) {
            // The open line must end before the table starts, or later content could join a line
            // above it.
            close_line(area);
            auto* table = new TPRTInlineTableArea(area, area->document);
            // The available width has to be set before Layout, because LayoutInlineTable reads it
            // to decide whether columns must shrink.
            table->availableWidth = area->width;
            table->paragraph.lineHeight = child->paragraph.lineHeight;
            child->Layout(table);
        } else if (child->kind == foSVGImage) {
            close_line(area);
            auto* svg = new TPRTSVGArea(area, area->document);
            svg->paragraph.lineHeight = child->paragraph.lineHeight;
            child->Layout(svg);
        } else if (gather && child->kind == foText && !is_line_feed_text(child)) {
            // The run takes in following text children and returns the index to go on from, so the
            // increment below is skipped.
            i = layout_text_run(this, i, area);
            continue;
        } else {
            child->Layout(area);
        }
        ++i;
    }
    // Ends the line that trailing text may have left open.
    close_line(area);
    return 0;
}

// ---------------------------------------------------------------------------
// Tables inside paragraphs and cells

int TPRTFOTable::Layout(TPRTArea* area)
{
    if (area == nullptr || area->kind != areaInlineTable)
        return 0;
    return LayoutInlineTable(static_cast<TPRTInlineTableArea*>(area));
}

// Works in two passes: each row is first laid out in a scratch area to find the widest content per
// column, then all rows are laid out again with the common widths. Shrinking comes between them,
// since it needs the columns of all rows.
int TPRTFOTable::LayoutInlineTable(TPRTInlineTableArea* area)
{
    TLayoutDepthGuard guard;
    TInlineTableNesting nesting;
    if (area == nullptr || !guard.ok() || !nesting.ok())
        return 0;
    breaks.orphans = 0;
    breaks.widows = 0;
    availableWidth = area->availableWidth;
    area->lineCount = 0;
    const int64_t s = space_width(document);

    std::vector<TPRTFOTableRow*> rows;
    for (TPRTFOObj* child : children)
        if (child != nullptr && child->kind == foTableRow)
            rows.push_back(static_cast<TPRTFOTableRow*>(child));

    std::vector<int64_t> columns;
    for (TPRTFOTableRow* row : rows) {
        auto* scratch = new TPRTInlineTableRowArea(area, area->document);
        std::vector<int> measured;
        row->MeasureColumns(scratch, measured);
        // The trial row is released at once, so that only the rows of the second pass remain in
        // the table area.
        TPRTArea::Release(scratch);
        // Counts all children, nulls included, which matches the indices MeasureColumns produces.
        const size_t cellCount = static_cast<size_t>(row->children.Count());
        if (columns.size() < cellCount)
            columns.resize(cellCount, 0);
        for (size_t j = 0; j < cellCount && j < measured.size(); ++j) {
            const int64_t allowance = j + 1 == columns.size() ? 0 : 2 * s;
            columns[j] = std::max(columns[j], measured[j] + allowance);
        }
    }

    shrink_table_columns(columns, availableWidth);

    std::vector<int> widths;
    for (int64_t w : columns)
        widths.push_back(clamp_to_int32(w));
    for (TPRTFOTableRow* row : rows) {
        auto* rowArea = new TPRTInlineTableRowArea(area, area->document);
        // Widths go in before the layout, which places cells by their stored width. Rows with too
        // few cells are also filled up here.
        row->SetColumnWidths(widths);
        row->LayoutRowPlain(rowArea);
    }
    return 0;
}

// Appends one width per child, with 0 for a null child so that indices stay aligned with the
// columns. Each child is laid out at the row's own width and its widest content counts: content of
// 4200 with a left inset of 300 gives 4501. A negative inset counts as 0.
void TPRTFOTableRow::MeasureColumns(TPRTArea* scratchRow, std::vector<int>& widths)
{
    for (TPRTFOObj* child : children) {
        if (child == nullptr) {
            widths.push_back(0);
            continue;
        }
        auto* cell = new TPRTInlineTableCellArea(scratchRow, scratchRow->document);
        cell->width = width;
        child->Layout(cell);
        int32_t widest = 0;
        for (TPRTArea* content : cell->Children())
            widest = std::max(widest, content->width);
        // The column must hold the cell's left inset besides the content:
        // the right margin is replaced later (two spaces, none in the last
        // column), the left one stays.
        widths.push_back(clamp_to_int32(static_cast<int64_t>(widest) + 1 + std::max(0, cell->insets.left)));
    }
    scratchRow->ReleaseChildren();
}

int TPRTFOTableRow::SetColumnWidths(const std::vector<int>& widths)
{
    // The loop ends because a new cell adds itself to the row given as its parent; short rows thus
    // get empty cells up to the common column count.
    while (static_cast<size_t>(children.Count()) < widths.size())
        new TPRTFOTableCell(this, nullptr);
    const int s = space_width(document);
    const int count = std::min<int>(static_cast<int>(widths.size()), children.Count());
    for (int i = 0; i < count; ++i) {
        TPRTFOObj* cell = children[i];
        if (cell == nullptr)
            continue;
        const int allowance = i == children.Count() - 1 ? 0 : 2 * s;
        // With a column of 5000 and a space of 250, the cell becomes 5500 wide with a right margin
        // of 500, leaving the 5000 for the rest. Both values are assigned, not accumulated, so
        // laying the table out again overwrites them.
        cell->width = sat_add(widths[static_cast<size_t>(i)], allowance);
        cell->margins.right = allowance;
    }
    return count;
}

// Keeps the cells in document order whatever the paragraph direction, unlike Layout. Widths
// normally come from SetColumnWidths; share_widths then changes only cells whose width is still 0.
int TPRTFOTableRow::LayoutRowPlain(TPRTArea* rowArea)
{
    if (!is_row_area(rowArea))
        return 0;
    rowArea->backgroundColor = backgroundColor;
    const std::vector<TPRTFOObj*> cells = row_cells(this, false);
    share_widths(cells, width);
    lay_out_cells(cells, rowArea, std::vector<bool>());
    return 0;
}

// Fills gaps from the row format without overriding the row's own values: cells of width 500 and 0
// against columns of 1000 and 2000 become 500 and 2000. Cells beyond the format's columns are
// untouched, and the number of matched pairs is returned.
int TPRTFOTableRow::ApplyRowFormat(TPRTFOObj* rowFormat)
{
    if (rowFormat == nullptr)
        return 0;
    if (width == 0)
        width = rowFormat->width;
    while (children.Count() < rowFormat->children.Count())
        new TPRTFOTableCell(this, rowFormat);
    const int pairs = std::min(children.Count(), rowFormat->children.Count());
    for (int i = 0; i < pairs; ++i) {
        TPRTFOObj* cell = children[i];
        const TPRTFOObj* column = rowFormat->children[i];
        if (cell != nullptr && column != nullptr && cell->width == 0)
            cell->width = column->width;
    }
    return pairs;
}
