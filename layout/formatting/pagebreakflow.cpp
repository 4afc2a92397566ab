/*
 * Puts laid-out areas onto pages through a sink and splits what the body's remaining height does
 * not hold. The flow methods loop alike: an area is split, its first part placed and released, a
 * page opened, and the rest moved under that page's body and tried again. A split that answers the
 * same pointer kept nothing, and for blocks, paragraphs and groups a childless answer means
 * nothing is left. The area passed in is released by the flow, so callers must not use it
 * afterwards. Keep groups are collected as objects first and become areas only in FlushGroup.
 */
#include "formatting/pagebreakflow.h"

#include "formatting/area.h"
#include "formatting/foobj.h"

namespace {

bool is_empty_remainder(const TPRTArea* area) { return area != nullptr && area->ChildCount() == 0; }

}  // namespace

TPRTPageFlow::TPRTPageFlow(TPRTPageSink& sink, TPRTDocument* document) : m_sink(sink), m_document(document) {}

// A group still open here is released without being placed; it reaches a page only if FlushGroup
// runs before.
TPRTPageFlow::~TPRTPageFlow()
{
    TPRTFOObj::Release(m_group);
    TPRTArea::Release(m_header);
}

void TPRTPageFlow::Place(TPRTArea* area)
{
    if (area == nullptr)
        return;
    m_sink.RenderArea(area);
    if (TPRTRegionArea* body = m_sink.BodyRegion())
        body->availableHeight = sat_sub(body->availableHeight, area->height);
    // A repeated table header uses up height but does not count as content, so a page with nothing
    // else on it is not marked as filled.
    if (area != m_header)
        m_contentOnPage = true;
}

void TPRTPageFlow::NewPage()
{
    m_sink.NewPage();
    m_contentOnPage = false;
}

void TPRTPageFlow::PlaceAndRelease(TPRTArea* area)
{
    Place(area);
    TPRTArea::Release(area);
}

void TPRTPageFlow::Adopt(TPRTArea* area)
{
    TPRTRegionArea* body = m_sink.BodyRegion();
    if (area == nullptr || body == nullptr || area->parent == body)
        return;
    if (area->parent != nullptr)
        area->parent->DetachChild(area);
    body->AppendChild(area);
}

void TPRTPageFlow::PlaceHeaderIfPending()
{
    if (m_header != nullptr && m_headerPending) {
        Place(m_header);
        m_headerPending = false;
    }
}

void TPRTPageFlow::SetTableHeader(TPRTTableRowArea* header)
{
    // The new reference is taken before the old one is dropped, so setting the same header again
    // cannot destroy it in between.
    if (header != nullptr)
        header->AddRef();
    TPRTArea::Release(m_header);
    m_header = header;
    m_headerPending = header != nullptr;
}

// ---------------------------------------------------------------------------

void TPRTPageFlow::FlowBlock(TPRTParagraphArea* area)
{
    TPRTArea* current = area;
    bool stretched = false;
    while (current != nullptr && !stretched) {
        TPRTRegionArea* body = m_sink.BodyRegion();
        if (body == nullptr || body->availableHeight >= current->height)
            break;
        TPRTArea* rest = static_cast<TPRTParagraphArea*>(current)->SplitForPage(body->availableHeight, 0, 0);
        if (rest == current) {
            if (PageIsEmpty())
                break;  // a fresh page would not hold it either
            // A block that keeps nothing on a page already in use is stretched to the full body
            // height and goes to the next page. There it is placed as it is, without another
            // split, because stretched ends the loop.
            if (current->StretchToHeight(body->height))
                current->Arrange();
            stretched = true;
        } else {
            PlaceAndRelease(current);
            if (is_empty_remainder(rest)) {
                TPRTArea::Release(rest);
                return;
            }
        }
        NewPage();
        Adopt(rest);
        current = rest;
    }
    PlaceAndRelease(current);
}

void TPRTPageFlow::PlaceHeadAndTurnPage(TPRTArea* head, TPRTArea* rest)
{
    PlaceAndRelease(head);
    NewPage();
    Adopt(rest);
}

void TPRTPageFlow::FlowParagraph(TPRTParagraphArea* area, int orphans, int widows)
{
    TPRTArea* current = area;
    bool movedWhole = false;
    while (current != nullptr) {
        TPRTRegionArea* body = m_sink.BodyRegion();
        if (body == nullptr || body->availableHeight >= current->height)
            break;
        auto* paragraph = static_cast<TPRTParagraphArea*>(current);
        TPRTArea* rest = paragraph->SplitForPage(body->availableHeight, orphans, widows);
        // Orphans and widows may refuse each split, and moving on would then open pages forever.
        // So the paragraph moves whole at most once in a row; on the second refusal, or on an
        // empty page, one line is kept regardless. With 5 lines and orphans 6 the paragraph moves
        // once, then leaves one line and goes on with 4 if it is still too high.
        if (rest == current && (movedWhole || PageIsEmpty())) {
            rest = paragraph->KeepOneLine();
            if (rest == current)
                break;  // one line: placed here, past the page end
        }
        if (rest == current) {
            movedWhole = true;
        } else {
            movedWhole = false;
            PlaceAndRelease(current);
            if (is_empty_remainder(rest)) {
                TPRTArea::Release(rest);
                return;
            }
        }
        NewPage();
        Adopt(rest);
        current = rest;
    }
    PlaceAndRelease(current);
}

void TPRTPageFlow::FlowGroup(TPRTGroupArea* area, int orphans, int widows)
{
    TPRTArea* current = area;
    TPRTRegionArea* body = m_sink.BodyRegion();
    int width = body != nullptr ? body->width : 0;
    bool movedWhole = false;
    while (current != nullptr) {
        body = m_sink.BodyRegion();
        if (body == nullptr || current->height <= body->availableHeight)
            break;
        auto* group = static_cast<TPRTGroupArea*>(current);
        if (group->protectedFlag != 0 && !PageIsEmpty()) {
            // A protected group moves whole first and is split only when a
            // new page does not hold it either.
            group->protectedFlag = 0;
            NewPage();
            Adopt(current);
        } else {
            // The flag must be off before the split, since SplitForPage answers the group itself
            // while it is set.
            group->protectedFlag = 0;
            TPRTArea* rest = group->SplitForPage(body->availableHeight, orphans, widows);
            if (rest == current && (movedWhole || PageIsEmpty())) {
                rest = group->KeepOneLine();
                if (rest == current)
                    break;
            }
            if (rest == current) {
                movedWhole = true;
            } else {
                movedWhole = false;
                PlaceAndRelease(current);
                if (is_empty_remainder(rest)) {
                    TPRTArea::Release(rest);
                    return;
                }
            }
            NewPage();
            Adopt(rest);
            current = rest;
        }
        body = m_sink.BodyRegion();
        // Pages may differ in body width. The group is laid out to the new width before the loop
        // compares its height again.
        if (body != nullptr && body->width != width) {
            static_cast<TPRTGroupArea*>(current)->ReflowToWidth(body->width);
            width = body->width;
        }
    }
    PlaceAndRelease(current);
}

void TPRTPageFlow::FlowRow(TPRTTableRowArea* area)
{
    TPRTArea* current = area;
    while (current != nullptr) {
        TPRTRegionArea* body = m_sink.BodyRegion();
        if (body == nullptr)
            break;
        const int header = m_header != nullptr && m_headerPending ? m_header->height : 0;
        if (static_cast<int64_t>(current->height) + header <= body->availableHeight)
            break;
        // The part kept here goes below a header that is still to be drawn.
        const int lines = current->LinesAbove(sat_sub(body->availableHeight, header));
        // LinesAbove has to come directly before the split, as it fills the counts the cells are
        // cut by. With 100 available, a pending header of 20 and a row of 90, the row is cut at
        // 80.
        TPRTArea* rest = current->SplitAfterLines(lines);
        // When the row moves whole, the pending header is not drawn on this page, so it does not
        // end the page without a row below it; the next page draws it instead.
        if (rest == current) {
            if (PageIsEmpty())
                break;  // a row that no page holds is placed on this one
        } else {
            PlaceHeaderIfPending();
            PlaceAndRelease(current);
        }
        NewPage();
        if (m_header != nullptr) {
            m_headerPending = false;
            Place(m_header);
        }
        Adopt(rest);
        current = rest;
    }
    PlaceHeaderIfPending();
    PlaceAndRelease(current);
}

// ---------------------------------------------------------------------------
// Keep groups

TPRTFOGroup* TPRTPageFlow::OpenBlockGroup(TPRTFOObj* container, bool autoOrFitHeight, bool keepWithNext,
                                          bool keepWithPrevious)
{
    if (autoOrFitHeight) {
        if (m_group != nullptr)
            FlushGroup();
        return nullptr;
    }
    if (m_group != nullptr) {
        // The block joins the open group if that group is protected, was opened with keepWithNext,
        // or the block itself asks for its predecessor. Joining leaves the group's keepWithNext as
        // it was set on opening.
        if (m_group->protectedFlag != 0 || m_group->breaks.keepWithNext != 0 || keepWithPrevious)
            return m_group;
        bool hasChildren = false;
        for (TPRTFOObj* child : m_group->children)
            hasChildren = hasChildren || child != nullptr;
        // A group without children is dropped rather than flushed, so no empty area is placed.
        if (hasChildren) {
            FlushGroup();
        } else {
            TPRTFOObj::Release(m_group);
            m_group = nullptr;
        }
    }
    m_group = new TPRTFOGroup(container, container == nullptr ? m_document : nullptr);
    m_group->breaks.keepWithNext = keepWithNext ? 1 : 0;
    return m_group;
}

TPRTFOGroup* TPRTPageFlow::OpenProtectedGroup(TPRTFOObj* container)
{
    FlushGroup();
    m_group = new TPRTFOGroup(container, container == nullptr ? m_document : nullptr);
    m_group->protectedFlag = 1;
    return m_group;
}

void TPRTPageFlow::ForgetObject(const TPRTFOObj* object)
{
    // The pointer is only cleared, not released, so neither FlushGroup nor the destructor touches
    // the object afterwards.
    if (object != nullptr && object == m_group)
        m_group = nullptr;
}

void TPRTPageFlow::FlushGroup()
{
    if (m_group == nullptr)
        return;
    TPRTFOGroup* group = m_group;
    // The member is cleared first, so the group no longer counts as open while it is laid out and
    // placed. Arrange comes before FlowGroup, which compares the area's height with the page at
    // once.
    m_group = nullptr;
    auto* area = new TPRTGroupArea(m_sink.BodyRegion(), m_document);
    group->Layout(area);
    area->Arrange();
    FlowGroup(area, group->breaks.orphans, group->breaks.widows);
    TPRTFOObj::Release(group);
}
