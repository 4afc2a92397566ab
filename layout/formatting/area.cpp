// Construction, ownership and arrangement of the area tree.
#include "formatting/area.h"

#include <algorithm>

#include "formatting/areadoc.h"
#include "formatting/foobj.h"
#include "formatting/fosvg.h"

// alignStart and alignEnd depend on the text direction: start is left in left-to-right text and
// right otherwise. Values not listed pass through unchanged.
int32_t resolve_alignment(int32_t alignment, bool rightToLeft)
{
    switch (alignment) {
    case alignJustifyLast: return rightToLeft ? alignJustifyLastRtl : alignJustifyLast;
    case alignStart: return rightToLeft ? alignRight : alignLeft;
    case alignEnd: return rightToLeft ? alignLeft : alignRight;
    default: return alignment;
    }
}

// ---------------------------------------------------------------------------
// Construction and ownership

TPRTArea::TPRTArea(TPRTArea* parentArea, TPRTDocument* doc) : document(doc)
{
    if (parentArea == nullptr)
        return;
    // The child starts at the parent's own x but gets only the width between the insets: 10000
    // with insets of 500 and 300 leaves 9200. Adding the insets in 64 bits keeps their sum from
    // overflowing.
    x = parentArea->x;
    width = sat_sub(parentArea->width, static_cast<int64_t>(parentArea->insets.left) + parentArea->insets.right);
    paragraph = parentArea->paragraph;
    parent = parentArea;
    // The list takes over the new area's reference without raising refCount, so whoever makes an
    // area with a parent must not release that reference too.
    parentArea->m_children.push_back(this);
}

void TPRTArea::SetFill(const TPRTHatchFill& fill)
{
    // Extras are made only for a fill that differs from the default. Once they exist even a
    // default fill is written, or the earlier one would stay.
    if (m_extras.Made() || fill != TPRTHatchFill{})
        EditExtras().fill = fill;
}

void TPRTArea::SetNames(const std::string& name, const std::string& objectName)
{
    if (!m_extras.Made() && name.empty() && objectName.empty())
        return;
    TPRTAreaExtras& extras = EditExtras();
    extras.name = name;
    extras.objectName = objectName;
}

TPRTArea::~TPRTArea()
{
    // Children that other holders keep must not point back at this area.
    TArenaVector<TPRTArea*> children;
    // The list is emptied and each child loses its parent before the release; otherwise a dying
    // child would call DetachChild on this area and change the list being walked.
    children.swap(m_children);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->parent = nullptr;
        Release(*it);
    }
    TPRTFOObj::Release(contentObject);
    contentObject = nullptr;
    // An area deleted while still listed takes itself out, so the parent keeps no pointer to freed
    // memory.
    if (parent != nullptr)
        parent->DetachChild(this);
}

void TPRTArea::Release(TPRTArea* area)
{
    if (area == nullptr)
        return;
    // Deleting an area releases its children in turn, so one call can take down a whole subtree.
    if (--area->refCount <= 0)
        delete area;
}

void TPRTArea::ReleaseAreaList(std::vector<TPRTArea*>& list)
{
    std::vector<TPRTArea*> items;
    items.swap(list);
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        Release(*it);
}

void TPRTArea::ReleaseChildren()
{
    // The list gives up its reference of every child. A child that another
    // holder keeps leaves the list too: kept there without a reference, it
    // would lose one more when this area is destroyed.
    TArenaVector<TPRTArea*> children;
    children.swap(m_children);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->parent = nullptr;
        Release(*it);
    }
}

int TPRTArea::IndexOf(const TPRTArea* child) const
{
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i] == child)
            return static_cast<int>(i);
    return -1;
}

// Takes over a reference without counting it. A child with a parent is detached first and its
// reference moves along, so appending a child already here moves it to the end.
void TPRTArea::AppendChild(TPRTArea* child)
{
    if (child == nullptr || child == this)
        return;
    if (child->parent != nullptr)
        child->parent->DetachChild(child);
    child->parent = this;
    m_children.push_back(child);
}

void TPRTArea::InsertChildAfter(TPRTArea* existing, TPRTArea* child)
{
    if (child == nullptr || child == this)
        return;
    if (child->parent != nullptr)
        child->parent->DetachChild(child);
    // Looked up only after the detach, which may shift positions. To move A after C in A, B, C,
    // the detach leaves B, C; C is at 1 and A goes in at 2. The earlier index 2 would lead past
    // the end. An unknown neighbour puts the child last.
    const int index = IndexOf(existing);
    child->parent = this;
    if (index < 0)
        m_children.push_back(child);
    else
        m_children.insert(m_children.begin() + index + 1, child);
}

// The reference is not released but passes to the caller, who must put the child in another list
// or release it.
bool TPRTArea::DetachChild(TPRTArea* child)
{
    // Searched from the end: the children that leave are mostly the last
    // ones (split continuations, areas just made).
    for (size_t i = m_children.size(); i-- > 0;) {
        if (m_children[i] == child) {
            m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
            child->parent = nullptr;
            return true;
        }
    }
    return false;
}

void TPRTArea::MoveChildrenFrom(int index, TPRTArea* target) { MoveChildrenFrom(index, target, nullptr); }

void TPRTArea::MoveChildrenFrom(int index, TPRTArea* target, bool (*accept)(const TPRTArea*))
{
    if (index < 0)
        index = 0;
    if (target == nullptr || target == this || static_cast<size_t>(index) >= m_children.size())
        return;
    // Children that stay are closed up in place: from A, B, C, D with index 1 and a filter that
    // accepts B and D, C moves to slot 1 and the list is cut to A, C. kept never passes i, so no
    // unread child is overwritten.
    size_t kept = static_cast<size_t>(index);
    for (size_t i = static_cast<size_t>(index); i < m_children.size(); ++i) {
        TPRTArea* child = m_children[i];
        if (accept == nullptr || accept(child)) {
            child->parent = target;
            target->m_children.push_back(child);
        } else {
            m_children[kept++] = child;
        }
    }
    m_children.resize(kept);
}

void TPRTArea::MoveFirstChildrenTo(int count, TPRTArea* target)
{
    count = std::clamp(count, 0, ChildCount());
    if (target == nullptr || target == this || count == 0)
        return;
    for (int i = 0; i < count; ++i) {
        TPRTArea* child = m_children[static_cast<size_t>(i)];
        child->parent = target;
        target->m_children.push_back(child);
    }
    m_children.erase(m_children.begin(), m_children.begin() + count);
}

// Takes over the caller's reference and gives up the one held before. Setting the object already
// held must do nothing, since releasing it first could destroy what is about to be stored.
void TPRTArea::SetContentObject(TPRTFOObj* object)
{
    if (object == contentObject)
        return;
    TPRTFOObj::Release(contentObject);
    contentObject = object;
}

double TPRTArea::Version() const { return areadoc::version(document); }

// ---------------------------------------------------------------------------
// Base virtual operations

int TPRTArea::ContentHeight() { return 0; }
void TPRTArea::Arrange() {}
int TPRTArea::LinesAbove(int) { return lineCount; }
TPRTArea* TPRTArea::SplitAtChar(int, const TList<int>&, int) { return nullptr; }
TPRTArea* TPRTArea::SplitAfterLines(int) { return nullptr; }
uwstring TPRTArea::GetText() { return uwstring(); }

// Each child is offered the full height between the insets, not a share: 10000 with insets of 500
// and 500 offers 9000 to each. This area's own height is not changed here.
bool TPRTArea::StretchToHeight(int newHeight)
{
    const int inner = sat_sub(static_cast<int64_t>(newHeight) - insets.bottom, insets.top);
    bool changed = false;
    // A child may re-arrange itself; walk a snapshot.
    const std::vector<TPRTArea*> snapshot(m_children.begin(), m_children.end());
    // The call stands before || so that each child is stretched, even after one has reported a
    // change.
    for (TPRTArea* child : snapshot)
        changed = child->StretchToHeight(inner) || changed;
    return changed;
}

// ---------------------------------------------------------------------------
// Arrangement

namespace {

// Kinds whose height a paragraph takes as it is; other children go through AdjustLineHeight.
bool excluded_paragraph(int32_t k)
{
    return k == areaImage || k == areaInlineTable || k == areaList || k == areaInlinePara || k == areaSVG;
}
// Unlike in a paragraph, an SVG in a table cell is adjusted.
bool excluded_cell(int32_t k) { return k == areaImage || k == areaInlineTable || k == areaList || k == areaInlinePara; }
bool excluded_inline_cell(int32_t k) { return k == areaImage; }

}  // namespace

int TPRTArea::AdjustLineHeight(const TPRTArea* child, int h) const
{
    // Negative values are percentages, so -150 stands for 150 per cent. Spacing is applied to h
    // first and line height to that result: 12000 with a spacing of -150 and a line height of -120
    // becomes 18000 and then 21600.
    const int32_t s = paragraph.lineSpacing;
    const int32_t t = paragraph.lineHeight;
    int64_t v = h;
    // Per-cent values multiply in 64 bits: a tall child times a large
    // percentage must not wrap.
    if (s < 0 && s != -100)
        v = v * s / -100;
    else if (s > 0)
        v = child->paragraph.lineSpacing;
    // Only a percentage builds on the first step. A line height of 0 or more replaces it: 14000
    // with a spacing of -150 gives 21000, and with a spacing of 0 or more just 14000.
    if (t < 0)
        v = v * t / -100;
    else if (s < 0)
        v = static_cast<int64_t>(t) * s / -100;
    else
        v = t;
    return clamp_to_int32(v);
}

void TPRTArea::StackChildren(bool arrangeFirst)
{
    // Both insets count even without children. With insets of 100 and 200, children of 1000 and
    // 500 get y 100 and 1100, and the height becomes 1800.
    int64_t h = insets.top;
    int count = 0;
    for (TPRTArea* child : m_children) {
        // With y set after Arrange, this area has the last word on it; set before, the child can
        // read its position while arranging itself. The height is read after Arrange in both
        // cases.
        if (arrangeFirst) {
            child->Arrange();
            child->y = clamp_to_int32(h);
        } else {
            child->y = clamp_to_int32(h);
            child->Arrange();
        }
        h += child->height;
        count += child->lineCount;
    }
    h += insets.bottom;
    height = clamp_to_int32(h);
    lineCount = count;
}

void TPRTArea::ArrangeParagraphFamily(const StackRules& rules)
{
    int64_t h = 0;
    int count = 0;
    if (rules.alwaysTopInset || !m_children.empty())
        h = insets.top;
    const size_t n = m_children.size();
    for (size_t i = 0; i < n; ++i) {
        TPRTArea* child = m_children[i];
        const bool last = i + 1 == n;
        // The alignment is changed before Arrange so that the child arranges itself with it, and
        // it stays changed in the child afterwards.
        if (last && paragraph.alignment == alignJustify && (rules.lastChildAnyKind || child->kind == areaLine))
            child->paragraph.alignment = alignJustifyLast;
        child->Arrange();
        int ch = child->height;
        if (!rules.excluded(child->kind))
            ch = AdjustLineHeight(child, ch);
        child->height = ch;
        child->y = clamp_to_int32(h);
        h += ch;
        count += child->lineCount;
    }
    if (rules.alwaysBottomInset || h > 0)
        h += insets.bottom;
    // The minimum comes before the fixed height, so the fixed one wins even when smaller. A
    // fixedHeight of 0 counts as set; a negative one means none. The children keep their places.
    if (rules.useMinHeight && minHeight > 0 && h < minHeight)
        h = minHeight;
    if (fixedHeight >= 0)
        h = fixedHeight;
    height = clamp_to_int32(h);
    lineCount = count;
}

// ---------------------------------------------------------------------------
// Class constructors and arrangements

TPRTQueueArea::TPRTQueueArea(TPRTArea* p, TPRTDocument* d, const std::string& name) : TPRTArea(p, d), queueName(name) {}

TPRTQueueArea::~TPRTQueueArea()
{
    TPRTFOObj::Release(queueObject);
    queueObject = nullptr;
}

void TPRTQueueArea::SetQueue(TPRTFOObj* queue, const std::string& name)
{
    if (queue != queueObject) {
        TPRTFOObj::Release(queueObject);
        queueObject = queue;
    }
    queueName = name;
}

TPRTTableRowArea::TPRTTableRowArea(TPRTArea* p, TPRTDocument* d) : TPRTArea(p, d) { kind = areaTableRow; }

void TPRTTableRowArea::Arrange()
{
    // Height and line count come from what the cells hold on entry, so the cells need their
    // heights before the row is arranged.
    int32_t rowHeight = 0;
    int rowLines = 0;
    for (TPRTArea* cell : m_children) {
        rowHeight = std::max(rowHeight, cell->height);
        rowLines = std::max(rowLines, cell->lineCount);
    }
    height = rowHeight;
    lineCount = rowLines;
    int64_t runX = x;
    for (TPRTArea* cell : m_children) {
        // Read before the cell arranges itself, so the next cell's place does not depend on that.
        // Widths 3000 and 2000 in a row at x 1000 put the cells at 1000 and 4000.
        const int32_t cellWidth = cell->width;
        cell->x = clamp_to_int32(runX);
        // x must be set by now, because an image takes its x from its parent. Arrange computes the
        // cell's own height, so the common row height is written afterwards.
        cell->Arrange();
        cell->height = rowHeight;
        runX += cellWidth;
    }
}

int TPRTTableRowArea::ContentHeight()
{
    int32_t h = 0;
    for (TPRTArea* cell : m_children)
        h = std::max(h, cell->height);
    return h;
}

TPRTTableCellArea::TPRTTableCellArea(TPRTArea* p, TPRTDocument* d) : TPRTArea(p, d) { kind = areaTableCell; }

void TPRTTableCellArea::Arrange()
{
    // Each flag is the opposite of the paragraph's below. The rules hold nothing of a single cell,
    // so one static copy serves them all.
    static const StackRules rules{true, true, false, true, excluded_cell};
    ArrangeParagraphFamily(rules);
}

int TPRTTableCellArea::ContentHeight()
{
    int64_t h = static_cast<int64_t>(insets.top) + insets.bottom;
    for (TPRTArea* child : m_children)
        h += child->ContentHeight();
    return clamp_to_int32(h);
}

TPRTParagraphArea::TPRTParagraphArea(TPRTArea* p, TPRTDocument* d) : TPRTArea(p, d) { kind = areaParagraph; }

void TPRTParagraphArea::Arrange()
{
    static const StackRules rules{false, false, true, false, excluded_paragraph};
    ArrangeParagraphFamily(rules);
}

int64_t TPRTParagraphArea::ArrangeChildrenAt(int from, int to, int64_t top)
{
    // Arranges the children from index from up to, but not including, to, and returns the y below
    // the last. Insets, height, line count and the special alignment of a justified last child are
    // not handled here. Indexes outside the list are cut to it.
    int64_t h = top;
    to = std::min(to, ChildCount());
    for (int i = std::max(from, 0); i < to; ++i) {
        TPRTArea* child = m_children[static_cast<size_t>(i)];
        child->Arrange();
        int ch = child->height;
        if (!excluded_paragraph(child->kind))
            ch = AdjustLineHeight(child, ch);
        child->height = ch;
        child->y = clamp_to_int32(h);
        h += ch;
    }
    return h;
}

int TPRTParagraphArea::ContentHeight()
{
    int64_t h = 0;
    for (TPRTArea* child : m_children)
        h += child->ContentHeight();
    // The top inset depends on having children, the bottom one on the current height, so the
    // result can change once the paragraph has been arranged.
    if (!m_children.empty())
        h += insets.top;
    if (height > 0)
        h += insets.bottom;
    return clamp_to_int32(h);
}

TPRTFieldArea::TPRTFieldArea(TPRTArea* p, TPRTDocument* d, TXMLFieldNode* node)
    : TPRTParagraphArea(p, d), fieldNode(node)
{
    // Replaces the areaParagraph set by the base constructor. Parents test kind, not the C++
    // class, when they choose how to treat a child.
    kind = areaField;
}

TPRTInlineParaArea::TPRTInlineParaArea(TPRTArea* p, TPRTDocument* d) : TPRTParagraphArea(p, d)
{
    kind = areaInlinePara;
}

void TPRTInlineParaArea::Arrange() { StackChildren(false); }

TPRTSpace::TPRTSpace(TPRTArea* p, TPRTDocument* d) : TPRTArea(p, d) { kind = areaSpace; }

uwstring TPRTSpace::GetText() { return uwstring(u" "); }

// One character can only be split before itself, so offset 0 gives the whole space and other
// offsets give null.
TPRTArea* TPRTSpace::SplitAtChar(int offset, const TList<int>&, int) { return offset == 0 ? this : nullptr; }

TPRTVertSpace::TPRTVertSpace(TPRTArea* p, TPRTDocument* d) : TPRTArea(p, d) { kind = areaVertSpace; }

int TPRTVertSpace::ContentHeight() { return height; }

TPRTAreaArea::TPRTAreaArea(TPRTArea* p, TPRTDocument* d) : TPRTArea(p, d) { kind = areaAreaArea; }

void TPRTAreaArea::Arrange()
{
    // A height above 0 is kept whatever the children need; only a height of 0 is filled from the
    // stack, and it then counts as given next time.
    const int32_t before = height;
    StackChildren(false);
    if (before > 0)
        height = before;
}

int TPRTAreaArea::ContentHeight()
{
    if (height > 0)
        return height;
    int64_t h = 0;
    for (TPRTArea* child : m_children)
        h += child->ContentHeight();
    return clamp_to_int32(h);
}

TPRTImageArea::TPRTImageArea(TPRTArea* p, TPRTDocument* d) : TPRTArea(p, d) { kind = areaImage; }

void TPRTImageArea::Arrange()
{
    lineCount = 0;
    if (parent == nullptr)
        return;
    // Alignment is between the parent's insets. In a parent 10000 wide with insets of 500 and 500,
    // an image 3000 wide gets an offset of 500 at the left, 6500 at the right and 500 + 6000 / 2 =
    // 3500 in the centre.
    int64_t offset = 0;
    const TPRTArea* p = parent;
    switch (resolve_alignment(paragraph.alignment, paragraph.direction != 0)) {
    case alignLeft: offset = p->insets.left; break;
    case alignRight: offset = static_cast<int64_t>(p->width) - p->insets.right - width; break;
    case alignCenter:
        offset = p->insets.left + (static_cast<int64_t>(p->width) - p->insets.left - p->insets.right - width) / 2;
        break;
    default: break;
    }
    x = p->x;
    // An image too wide for its place would get a negative offset; it starts at the parent's x
    // instead.
    if (offset > 0)
        x = sat_add(x, offset);
}

int TPRTImageArea::ContentHeight() { return height; }

TPRTRegionArea::TPRTRegionArea(TPRTArea* p, TPRTDocument* d) : TPRTArea(p, d) { kind = areaRegion; }

TPRTRegionArea::TPRTRegionArea(const TPRTRegionArea& source) : TPRTArea(nullptr, source.document)
{
    // Only measures and paragraph settings are copied. The new region has no parent, children or
    // content object, so it shares no reference with the source.
    kind = source.kind;
    x = source.x;
    y = source.y;
    width = source.width;
    height = source.height;
    paragraph = source.paragraph;
    insets = source.insets;
    baselineOffset = source.baselineOffset;
    availableHeight = source.availableHeight;
}

void TPRTRegionArea::Arrange() { StackChildren(false); }

TPRTPageArea::TPRTPageArea(TPRTDocument* d) : TPRTArea(nullptr, d)
{
    kind = areaPage;
    // Each constructor adds its region to the page's child list, which holds the reference. The
    // three pointers only give direct access and must not be released.
    headerRegion = new TPRTRegionArea(this, d);
    bodyRegion = new TPRTRegionArea(this, d);
    footerRegion = new TPRTRegionArea(this, d);
    for (TPRTRegionArea* region : {headerRegion, bodyRegion, footerRegion}) {
        region->x = region->y = region->width = region->height = 0;
    }
}

TPRTPageArea::~TPRTPageArea()
{
    std::vector<TPRTFOObj*> queues;
    queues.swap(queueObjects);
    for (auto it = queues.rbegin(); it != queues.rend(); ++it)
        TPRTFOObj::Release(*it);
    ReleaseAreaList(pageTotalTexts);
    // The regions are the first three children; the base destructor drops
    // the one reference the page holds of each.
    headerRegion = bodyRegion = footerRegion = nullptr;
}

TPRTText::TPRTText(TPRTArea* p, TPRTDocument* d) : TPRTArea(p, d) { kind = areaText; }

TPRTGroupArea::TPRTGroupArea(TPRTArea* p, TPRTDocument* d) : TPRTArea(p, d) { kind = areaGroup; }

void TPRTGroupArea::Arrange()
{
    if (!m_children.empty()) {
        int64_t h = insets.top;
        int count = 0;
        for (TPRTArea* child : m_children) {
            child->Arrange();
            child->y = clamp_to_int32(h);
            h += child->height;
            count += child->lineCount;
        }
        height = clamp_to_int32(h);
        lineCount = count;
    }
    if (height > 0)
        height = sat_add(height, insets.bottom);
}

TPRTDelayedLayout::TPRTDelayedLayout(TPRTArea* p, TPRTDocument* d) : TPRTArea(p, d) { kind = areaDelayedLayout; }

TPRTDelayedLayout::~TPRTDelayedLayout()
{
    TPRTFOObj::Release(delayedObject);
    delayedObject = nullptr;
}

void TPRTDelayedLayout::SetDelayedObject(TPRTFOObj* object)
{
    if (object == delayedObject)
        return;
    TPRTFOObj::Release(delayedObject);
    delayedObject = object;
}

TPRTDelayedText::TPRTDelayedText(TPRTArea* p, TPRTDocument* d) : TPRTArea(p, d) { kind = areaDelayedText; }

TPRTPageFuncText::TPRTPageFuncText(TPRTArea* p, TPRTDocument* d) : TPRTArea(p, d) { kind = areaPageFuncText; }

TPRTPageControl::TPRTPageControl(TPRTArea* p, TPRTDocument* d) : TPRTArea(p, d) { kind = areaPageControl; }

TPRTInlineTableArea::TPRTInlineTableArea(TPRTArea* p, TPRTDocument* d) : TPRTArea(p, d) { kind = areaInlineTable; }

void TPRTInlineTableArea::Arrange()
{
    // Each column becomes as wide as its widest cell: rows of 1000, 3000 and 2000, 500 give
    // columns of 2000 and 3000. The list grows to the longest row, so the second pass can index it
    // for each cell.
    std::vector<int32_t> columns;
    for (TPRTArea* row : m_children) {
        if (row->kind != areaInlineTableRow)
            continue;
        for (int j = 0; j < row->ChildCount(); ++j) {
            if (static_cast<size_t>(j) >= columns.size())
                columns.push_back(0);
            columns[static_cast<size_t>(j)] = std::max(columns[static_cast<size_t>(j)], row->Child(j)->width);
        }
    }
    int64_t h = 0;
    int count = 0;
    for (TPRTArea* row : m_children) {
        if (row->kind == areaInlineTableRow) {
            // Cells start at 0 here, not at the row's x as in TPRTTableRowArea.
            int64_t cx = 0;
            for (int j = 0; j < row->ChildCount(); ++j) {
                TPRTArea* cell = row->Child(j);
                cell->width = columns[static_cast<size_t>(j)];
                cell->x = clamp_to_int32(cx);
                cx += cell->width;
            }
        }
        // The rows are not arranged here, so their heights and line counts must already be set.
        row->y = clamp_to_int32(h);
        h += row->height;
        count += row->lineCount;
    }
    height = clamp_to_int32(h);
    lineCount = count;
}

int TPRTInlineTableArea::ContentHeight()
{
    int64_t h = 0;
    for (TPRTArea* row : m_children)
        h += row->ContentHeight();
    return clamp_to_int32(h);
}

TPRTInlineTableRowArea::TPRTInlineTableRowArea(TPRTArea* p, TPRTDocument* d) : TPRTTableRowArea(p, d)
{
    kind = areaInlineTableRow;
}

int TPRTInlineTableRowArea::ContentHeight() { return height; }

TPRTInlineTableCellArea::TPRTInlineTableCellArea(TPRTArea* p, TPRTDocument* d) : TPRTTableCellArea(p, d)
{
    kind = areaInlineTableCell;
}

void TPRTInlineTableCellArea::Arrange()
{
    // Only images keep their height; nested tables, lists and inline paragraphs are adjusted,
    // unlike in a table cell.
    static const StackRules rules{true, true, false, true, excluded_inline_cell};
    ArrangeParagraphFamily(rules);
}

int TPRTInlineTableCellArea::ContentHeight() { return height; }

TPRTListArea::TPRTListArea(TPRTArea* p, TPRTDocument* d) : TPRTArea(p, d) { kind = areaList; }

void TPRTListArea::Arrange() { StackChildren(false); }

int TPRTListArea::ContentHeight() { return height; }

TPRTListItemArea::TPRTListItemArea(TPRTArea* p, TPRTDocument* d) : TPRTArea(p, d) { kind = areaListItem; }

void TPRTListItemArea::Arrange()
{
    int64_t h = insets.top;
    int count = 0;
    for (TPRTArea* child : m_children) {
        // The bullet is arranged but adds neither height nor lines to the item. Kinds other than
        // bullets and paragraphs are passed over.
        if (child->kind == areaListItemBullet) {
            child->Arrange();
            continue;
        }
        if (child->kind != areaParagraph)
            continue;
        child->y = clamp_to_int32(h);
        child->Arrange();
        h += child->height;
        count += child->lineCount;
    }
    height = clamp_to_int32(h + insets.bottom);
    lineCount = count;
}

int TPRTListItemArea::ContentHeight() { return height; }

void TPRTListItemBulletArea::Arrange()
{
    // Only the first child gives the height; a bullet without children keeps the height it has.
    TPRTArea* first = FirstChild();
    if (first == nullptr)
        return;
    first->Arrange();
    height = first->height;
}

TPRTSVGArea::TPRTSVGArea(TPRTArea* p, TPRTDocument* d) : TPRTArea(p, d) { kind = areaSVG; }

void TPRTSVGArea::Arrange()
{
    // An SVG counts as one line, while a TPRTImageArea counts as none.
    lineCount = 1;
    // The picture's height is in points; everywhere else the area converts
    // by 1000, and a fallback without conversion would make the picture a
    // thousandth of its size.
    if (height == 0 && picture)
        height = round_to_int32(picture->height * 1000.0);
}

int TPRTSVGArea::ContentHeight() { return height; }

bool TPRTSVGArea::StretchToHeight(int newHeight)
{
    if (newHeight == height)
        return false;
    if (picture) {
        // The width follows in proportion: a picture 100 wide that goes from 20000 to 40000
        // becomes 200 wide. A height of 0 gives no ratio and would divide by zero, so the width
        // then stays.
        if (height != 0)
            picture->width = picture->width * static_cast<double>(newHeight) / static_cast<double>(height);
        picture->height = static_cast<double>(newHeight / 1000);
    }
    height = newHeight;
    Arrange();
    return true;
}
