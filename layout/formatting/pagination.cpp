// Pagination of the report-markup document: pages are started on demand,
// each finished top-level block, row, table, keep group, image, vertical
// space or area is laid out, split across pages where it does not fit
// (through the page flow) and drawn at once; headers and footers given as
// element calls are drawn as each page ends; a final pass re-selects every
// page for the headers and footers chosen by page position and the texts
// that show the page count.
#include <algorithm>

#include "core/strutil.h"
#include "formatting/area.h"
#include "formatting/blockstream.h"
#include "formatting/foobj.h"
#include "formatting/renderer.h"
#include "formatting/reportdoc.h"

namespace {

// The list may hold null entries, so a count above zero does not yet mean there is a child.
bool has_children(const TPRTFOObj* object)
{
    if (object == nullptr)
        return false;
    for (const TPRTFOObj* child : object->children)
        if (child != nullptr)
            return true;
    return false;
}

// Adds the children of the queue to the group; each gains one reference
// (they stay the queue's children).
void share_children(TPRTFOObj* group, TPRTFOObj* queue)
{
    for (TPRTFOObj* child : queue->children) {
        if (child == nullptr)
            continue;
        // The group releases its children when it goes; without the extra reference that would
        // take them from the queue as well.
        child->AddRef();
        group->children.Add(child);
    }
}

// The dynamic header (or footer) queue placed last on the page, else before.
const TPRTFOObj* latest_dynamic_queue(const TPRTPageArea* page, bool header, const TPRTFOObj* before)
{
    const int32_t kind = header ? foQueueHeaderDynamic : foQueueFooterDynamic;
    const std::vector<TPRTFOObj*>& queues = page->queueObjects;
    // Searched from the back, since the queue placed last on a page counts. When this page has
    // none, the one carried over from earlier pages stays in force.
    for (auto it = queues.rbegin(); it != queues.rend(); ++it) {
        const TPRTFOObj* object = *it;
        if (object != nullptr && object->kind == foQueue && static_cast<const TPRTFOQueue*>(object)->queueKind == kind)
            return object;
    }
    return before;
}

// Finds the first attribute of that name, ignoring case. With a null value it only tests for
// presence; when the name is missing, value is not touched.
bool attribute_value(const TArgStringList& attributes, const char* name, std::string* value)
{
    for (int i = 0; i < attributes.Count(); ++i) {
        if (ascii_equal_nocase(attributes.Key(i), name)) {
            if (value != nullptr)
                *value = attributes.Value(i);
            return true;
        }
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Pages

void TPRTRDRDocument::EnsureFirstPage()
{
    if (m_firstPageStarted == 0)
        StartFirstPage();
}

void TPRTRDRDocument::StartFirstPage()
{
    BreakPage();
    if (m_currentPageMaster != nullptr && CurrentPage() != nullptr) {
        m_currentPageMaster->Layout(CurrentPage());
        TakeBodyRegion(CurrentPage());
    }
    m_firstPageStarted = 1;
}

// Goes through the flow and not straight to the document's own NewPage, so that the flow also
// notes that the new page holds nothing yet.
void TPRTRDRDocument::BreakPage() { m_flow->NewPage(); }

// Makes the page's body region the one that content flows into: its whole height is free again and
// the pen stands at its top left corner. A page without a body region leaves the former region and
// pen in force.
void TPRTRDRDocument::TakeBodyRegion(TPRTPageArea* page)
{
    TPRTRegionArea* body = page != nullptr ? page->bodyRegion : nullptr;
    if (body == nullptr)
        return;
    body->availableHeight = body->height;
    SetPen(body->x, body->y);
    m_bodyRegionArea = body;
}

// Ends the current page and sets up the next. The header and footer areas are drawn first, while
// the renderer, m_pageIndex and m_pageNumber still stand on the page that ends. The printer
// orientation is set before the renderer starts its very first page.
void TPRTRDRDocument::NewPage()
{
    if (m_pageIndex < 0 && m_firstPageMaster != nullptr && !m_firstPageMaster->printerOrientation.empty() && m_renderer)
        m_renderer->SetProperty("printer-orientation", m_firstPageMaster->printerOrientation);
    if (m_pageIndex >= 0)
        FlushRegionAreas();
    if (m_renderer)
        m_renderer->NewPage();
    auto* page = new TPRTPageArea(this);
    m_pages.push_back(page);
    // The index counts from 0 and the number from 1, so the first page has index 0 and number 1. A
    // negative index means that no page exists yet.
    m_pageIndex = static_cast<int32_t>(m_pages.size()) - 1;
    m_pageNumber = m_pageIndex + 1;
    TakeBodyRegion(page);
    if (m_pageIndex == 0) {
        if (m_renderer && m_firstPageMaster != nullptr && m_nextPageMaster != nullptr) {
            m_renderer->SetProperty("paperbin", m_firstPageMaster->paperBin);
            m_renderer->SetProperty("nextpaperbin", m_nextPageMaster->paperBin);
        }
        m_currentPageMaster = m_firstPageMaster;
    } else {
        // The first page master serves page 1 alone; page 2 and those after it use the next page
        // master.
        m_currentPageMaster = m_nextPageMaster;
    }
    if (m_currentPageMaster != nullptr) {
        m_currentPageMaster->Layout(page);
        m_container = m_currentObject = m_currentPageMaster->bodyRegion;
    }
    // Taken a second time because the page master's layout has run since, and the free height and
    // the pen must follow the body region as it now stands.
    TakeBodyRegion(page);
    if (m_bodyRegionArea != nullptr)
        m_bodyRegionArea->DrawDebugFrame(m_renderer.get());
}

void TPRTRDRDocument::RenderArea(TPRTArea* area)
{
    if (area != nullptr)
        area->Render(m_renderer.get());
}

// ---------------------------------------------------------------------------
// Top-level content

void TPRTRDRDocument::PaginateBlock(TPRTFOObj* paragraph)
{
    auto* area = new TPRTParagraphArea(m_bodyRegionArea, this);
    // The two paths differ in when the pages turn: a long block is split while its lines are still
    // being made, any other block is laid out whole first and then split by the flow. In both
    // cases the flow releases the area, and the paragraph is deleted here at the end.
    if (is_long_block(paragraph, *m_flow)) {
        // Paginated while it is laid out, a page at a time.
        m_atDocumentStart = 0;
        flow_long_block(static_cast<TPRTFOParagraph*>(paragraph), area, *m_flow);
    } else {
        paragraph->Layout(area);
        area->Arrange();
        m_atDocumentStart = 0;
        // The element-call path splits without the paragraph's orphans and widows.
        m_flow->FlowBlock(area);
    }
    DeleteObject(paragraph);
}

void TPRTRDRDocument::PaginateXmlBlock(TPRTFOObj* paragraph)
{
    // Where parsing goes on is worked out before the paragraph is deleted. If the current object
    // is the paragraph, its parent is taken; if it is a direct child, the first lookup yields the
    // paragraph itself and the test below replaces it by the paragraph's parent.
    TPRTFOObj* next = m_currentObject != nullptr ? m_currentObject->parent : nullptr;
    if (next == paragraph || next == nullptr)
        next = paragraph->parent;
    auto* area = new TPRTParagraphArea(m_bodyRegionArea, this);
    paragraph->Layout(area);
    area->Arrange();
    m_atDocumentStart = 0;
    m_flow->FlowParagraph(area, paragraph->breaks.orphans, paragraph->breaks.widows);
    DeleteObject(paragraph);
    m_currentObject = next != nullptr ? next : EnsureContainer();
}

void TPRTRDRDocument::PaginateRow(TPRTFOObj* row)
{
    // The flow releases the area, so only the row object is left to delete here.
    auto* area = new TPRTTableRowArea(m_bodyRegionArea, this);
    row->Layout(area);
    area->Arrange();
    m_atDocumentStart = 0;
    m_flow->FlowRow(area);
    DeleteObject(row);
}

void TPRTRDRDocument::PaginateXmlTable(TPRTFOObj* row)
{
    // Read now, since the row is gone by the time the current object is set back to its parent.
    TPRTFOObj* parent = row->parent;
    auto* area = new TPRTTableRowArea(m_bodyRegionArea, this);
    row->Layout(area);
    area->Arrange();
    m_atDocumentStart = 0;
    m_flow->FlowRow(area);
    DeleteObject(row);
    m_currentObject = parent != nullptr ? parent : EnsureContainer();
}

void TPRTRDRDocument::EndTableHeader()
{
    // A row must be open when this is called, as it is used without a test. It is laid out like a
    // body row but not placed: the flow draws it ahead of the next row.
    TPRTFOObj* row = m_currentRow;
    m_currentRow = nullptr;
    static_cast<TPRTFOTableRow*>(row)->ApplyRowFormat(m_currentRowFormat);
    auto* area = new TPRTTableRowArea(m_bodyRegionArea, this);
    row->Layout(area);
    area->Arrange();
    area->headerRow = 1;
    // Kept apart from the page: it is drawn again on every page the table
    // continues on.
    if (area->parent != nullptr)
        area->parent->DetachChild(area);
    m_flow->SetTableHeader(area);
    // Drops the reference from the creation above. The flow has taken its own in SetTableHeader,
    // which keeps the area alive after this.
    TPRTArea::Release(area);
    DeleteObject(row);
    m_currentObject = EnsureContainer();
}

void TPRTRDRDocument::PlaceVerticalSpace(TPRTFOObj* space)
{
    auto* area = new TPRTVertSpace(m_bodyRegionArea, this);
    space->Layout(area);
    area->Arrange();
    m_atDocumentStart = 0;
    // Place lowers the free height even below zero: with 12000 left, a space of 20000 leaves
    // -8000. That starts a new page, and the 8000 that did not fit are not carried over to it.
    m_flow->Place(area);
    // One new page at most: a body without height would never end the loop.
    if (m_bodyRegionArea != nullptr && m_bodyRegionArea->availableHeight <= 0)
        BreakPage();
    TPRTArea::Release(area);
    DeleteObject(space);
    m_currentObject = EnsureContainer();
}

void TPRTRDRDocument::PlaceImage(TPRTFOObj* image)
{
    TPRTFOObj* parent = image->parent;
    auto* area = new TPRTParagraphArea(m_bodyRegionArea, this);
    image->Layout(area);
    area->Arrange();
    m_atDocumentStart = 0;
    // An image never splits; it moves once, and not from a page that holds
    // nothing yet.
    TPRTRegionArea* body = m_bodyRegionArea;
    // With a body of 700000 and 200000 left, an image of 300000 moves to the next page. On a fresh
    // page the free height equals the full height, so even an image of 800000 stays and runs past
    // the bottom.
    if (body != nullptr && body->availableHeight < area->height && body->availableHeight < body->height) {
        BreakPage();
        // The area was made under the old page's body region and has to hang under the new one.
        // The local body still points to the old region, so the member is read again.
        if (m_bodyRegionArea != nullptr)
            m_bodyRegionArea->AppendChild(area);
    }
    m_flow->Place(area);
    TPRTArea::Release(area);
    DeleteObject(image);
    m_currentObject = parent != nullptr ? parent : EnsureContainer();
}

void TPRTRDRDocument::PlaceAreaObject(TPRTFOObj* areaObject)
{
    TPRTPageArea* page = CurrentPage();
    if (page != nullptr) {
        // The parent is the page and not the body region, and the area is drawn without the flow,
        // so it uses up none of the body's free height. The look of the object is copied over
        // before its layout.
        auto* area = new TPRTAreaArea(page, this);
        area->paragraph.alignment = areaObject->paragraph.alignment;
        area->insets = areaObject->margins;
        area->borderWidths = areaObject->borderWidths;
        area->backgroundColor = areaObject->backgroundColor;
        area->borderColors = areaObject->borderColors;
        areaObject->Layout(area);
        area->Arrange();
        // Placed at its own position: the flow of the body goes on where it was.
        const int penX = PenX(), penY = PenY();
        RenderArea(area);
        SetPen(penX, penY);
        TPRTArea::Release(area);
    }
    // Deleted also when there is no page to draw on.
    DeleteObject(areaObject);
}

void TPRTRDRDocument::PlaceDelayed(TPRTFOObj* delayed)
{
    auto* area = new TPRTDelayedLayout(m_bodyRegionArea, this);
    delayed->Layout(area);
    // The pen is saved before the area is arranged and drawn and put back afterwards, so the
    // content that follows goes on from the same place. The area does not pass through the flow,
    // and the formatting object is not deleted here.
    m_savedOriginX = PenX();
    m_savedOriginY = PenY();
    area->Arrange();
    RenderArea(area);
    SetPen(m_savedOriginX, m_savedOriginY);
    TPRTArea::Release(area);
}

void TPRTRDRDocument::PlaceDynamicQueue(TPRTFOObj* queue)
{
    auto* area = new TPRTQueueArea(m_bodyRegionArea, this, std::string());
    // The queue leaves its parent; the area holds it and records it on the page.
    queue->Layout(area);
    // Drawn directly and not through the flow, so the queue takes no height from the body.
    // FinishPages later finds it in the page's queueObjects and builds the header or footer from
    // it.
    RenderArea(area);
    TPRTArea::Release(area);
}

void TPRTRDRDocument::PageBreakTest(TPRTFOObj* pageBreak)
{
    if (pageBreak == nullptr || pageBreak->kind != foPageBreak)
        return;
    // The object decides from the body region whether a break is due, and 1 means yes. It is
    // deleted either way; an object of another kind has already been turned away above and is left
    // alone.
    if (pageBreak->Layout(m_bodyRegionArea) == 1)
        BreakPage();
    // It has done its work; the body region does not collect them.
    DeleteObject(pageBreak);
}

void TPRTRDRDocument::ForcedPageBreak()
{
    struct {
        int32_t width;
        TPRTFontRecord font;
        TPRTSides margins;
        TPRTSides borderWidths;
        std::string backgroundColor;
        TPRTSideColors borderColors;
    } copy{};
    const bool hadParagraph = m_currentParagraph != nullptr;
    if (hadParagraph) {
        const TPRTFOObj* p = m_currentParagraph;
        // Copied by value, because ending the block may delete the paragraph these members belong
        // to.
        copy = {p->width, p->font, p->margins, p->borderWidths, p->backgroundColor, p->borderColors};
    }
    // The open block is ended so that its content lands on the old page; only then does the page
    // turn and a new block begin, which takes over the look of the old one. Without an open
    // paragraph the new block keeps its own settings.
    EndElementCall("BLOCK");
    BreakPage();
    StartElementCall("BLOCK");
    if (hadParagraph && m_currentParagraph != nullptr) {
        TPRTFOObj* p = m_currentParagraph;
        p->width = copy.width;
        p->font = copy.font;
        p->margins = copy.margins;
        p->borderWidths = copy.borderWidths;
        p->backgroundColor = copy.backgroundColor;
        p->borderColors = copy.borderColors;
    }
}

// ---------------------------------------------------------------------------
// Keep groups

TPRTFOGroup* TPRTRDRDocument::OpenBlockGroup(TPRTFOObj* container, const TArgStringList& attributes)
{
    std::string height;
    // The height is trimmed and compared without regard to case. The two keep attributes below are
    // only tested for presence; their values are not read.
    const bool fits = attribute_value(attributes, "height", &height) &&
        (ascii_equal_nocase(trim(height), "auto-size") || ascii_equal_nocase(trim(height), "fit-area"));
    const bool keepWithNext = attribute_value(attributes, "keep-with-next", nullptr);
    const bool keepWithPrevious = attribute_value(attributes, "keep-with-previous", nullptr);
    TPRTFOGroup* before = m_flow->KeepGroup();
    TPRTFOGroup* group = m_flow->OpenBlockGroup(container, fits, keepWithNext, keepWithPrevious);
    // A different group means the flow opened or closed one, so the document is no longer at its
    // start and a header given from now on waits for the next page.
    if (group != before)
        m_atDocumentStart = 0;
    return group;
}

void TPRTRDRDocument::FlushGroup()
{
    if (m_flow->KeepGroup() == nullptr)
        return;
    m_flow->FlushGroup();
    m_atDocumentStart = 0;
    // The flow has deleted the group object, so the current object must not go on pointing to it
    // or into it.
    m_currentObject = EnsureContainer();
}

// ---------------------------------------------------------------------------
// Headers and footers given as element calls

void TPRTRDRDocument::SetUpRegionArea(bool header)
{
    CloseOpenElement();
    m_savedOriginX = PenX();
    m_savedOriginY = PenY();
    // Each kind has two places: the shown area is drawn when the current page ends, the pending
    // one takes over after that. Giving a second header on the same page replaces the first one
    // still pending.
    TPRTRegionArea*& shown = header ? m_headerArea : m_footerArea;
    TPRTRegionArea*& pending = header ? m_pendingHeaderArea : m_pendingFooterArea;
    TPRTArea::Release(pending);
    pending = nullptr;
    TPRTPageArea* page = CurrentPage();
    TPRTRegionArea* pageRegion = page != nullptr ? (header ? page->headerRegion : page->footerRegion) : nullptr;
    // A copy of the page's region brings its position and size along, without touching the page's
    // own region.
    if (pageRegion != nullptr)
        pending = new TPRTRegionArea(*pageRegion);
    TPRTFOObj* regionObject = nullptr;
    if (m_currentPageMaster != nullptr)
        regionObject = header ? m_currentPageMaster->headerRegion : m_currentPageMaster->footerRegion;

    if (pending != nullptr) {
        // Given before anything was placed, it shows on the first page.
        auto takeEffect = [&] {
            if (m_atDocumentStart != 0) {
                TPRTArea::Release(shown);
                shown = pending;
                pending = nullptr;
            }
        };
        // Content with a page function, or none at all, is kept as a formatting object and laid
        // out again by FlushRegionAreas. Other content is laid out once here, and the finished
        // area is simply drawn on each page.
        if (regionObject == nullptr || !has_children(regionObject) || regionObject->ContainsPageFunction()) {
            // Laid out anew on every page: page numbers change.
            TPRTRegionArea* target = pending;
            takeEffect();
            // At the document start takeEffect has moved the area to the shown place and cleared
            // pending. Target is the same area in either case.
            if (m_atDocumentStart != 0)
                target = shown;
            if (regionObject != nullptr)
                target->SetContent(regionObject->Clone());
        } else {
            regionObject->Layout(pending);
            pending->Arrange();
            takeEffect();
        }
    }
    m_nestingDepth = 0;
    m_region = regionBody;
    m_container = m_currentObject = m_currentPageMaster != nullptr ? m_currentPageMaster->bodyRegion : nullptr;
    // Set directly and not through TakeBodyRegion, which would declare the whole body free again
    // although part of the page may be filled.
    m_bodyRegionArea = page != nullptr ? page->bodyRegion : nullptr;
    SetPen(m_savedOriginX, m_savedOriginY);
}

// Draws the shown areas on the page that ends, then moves the pending ones up. If B is given in
// the middle of page 2 while A is shown, page 2 still gets A and page 3 is the first with B.
void TPRTRDRDocument::FlushRegionAreas()
{
    for (bool header : {true, false}) {
        TPRTRegionArea*& shown = header ? m_headerArea : m_footerArea;
        TPRTRegionArea*& pending = header ? m_pendingHeaderArea : m_pendingFooterArea;
        if (shown != nullptr) {
            if (shown->contentObject != nullptr) {
                // The lines of the page before are dropped and the full height is restored;
                // otherwise the new layout would be added below the old one.
                shown->ReleaseChildren();
                shown->availableHeight = shown->height;
                shown->contentObject->Layout(shown);
                shown->Arrange();
            }
            RenderArea(shown);
        }
        if (pending != nullptr) {
            TPRTArea::Release(shown);
            shown = pending;
            pending = nullptr;
        }
    }
}

void TPRTRDRDocument::ReleaseRegionAreas()
{
    // The list holds the addresses of the members, so that the members themselves become null and
    // a second call has nothing left to release.
    for (TPRTRegionArea** area : {&m_headerArea, &m_footerArea, &m_pendingHeaderArea, &m_pendingFooterArea}) {
        TPRTArea::Release(*area);
        *area = nullptr;
    }
}

// ---------------------------------------------------------------------------
// The end of the document

void TPRTRDRDocument::FinishLayout()
{
    const TArenaScope arena(&m_arena);
    // A second call does nothing, so Output may follow an explicit FinishLayout without ending the
    // document twice.
    if (m_finished != 0)
        return;
    CloseOpenElement();
    // Content still waiting in a keep group is laid out, not dropped.
    FlushGroup();
    // No NewPage follows the last page, so its header and footer are drawn here. This comes after
    // the keep group, which may itself have started new pages.
    if (m_pageIndex >= 0)
        FlushRegionAreas();
    m_finishing = 1;
    FinishPages();
    if (m_renderer) {
        m_renderer->EndDocument();
        m_renderer->FinishOutput();
    }
    m_finished = 1;
}

bool TPRTRDRDocument::Output()
{
    const TArenaScope arena(&m_arena);
    FinishLayout();
    return WriteOutput(true);
}

// Runs when the number of pages is final. The page number and index are set back to each page in
// turn, so that what is laid out now shows that page's number and not the last one.
void TPRTRDRDocument::FinishPages()
{
    const int count = static_cast<int>(m_pages.size());
    // The dynamic header and footer queues latest placed on the pages before
    // the current one (a page takes what its drawing places no more once
    // the next one is current).
    const TPRTFOObj* dynamicBefore[2] = {nullptr, nullptr};
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            // A page passes its queue on only to those after it. One placed on page 2 serves page
            // 2 through its own list and page 3 onwards through this carry; page 1 is not
            // affected.
            dynamicBefore[0] = latest_dynamic_queue(m_pages[static_cast<size_t>(i) - 1], true, dynamicBefore[0]);
            dynamicBefore[1] = latest_dynamic_queue(m_pages[static_cast<size_t>(i) - 1], false, dynamicBefore[1]);
        }
        if (m_renderer)
            m_renderer->SelectPage(i + 1);
        m_pageNumber = i + 1;
        m_pageIndex = i;
        TPRTPageArea* page = m_pages[static_cast<size_t>(i)];
        const uwstring total = int_to_uwstring(count);
        for (TPRTArea* text : page->pageTotalTexts) {
            if (text->kind == areaPageFuncText)
                static_cast<TPRTPageFuncText*>(text)->text = total;
            RenderArea(text);
        }
        for (bool header : {true, false}) {
            TPRTFOGroup* group = BuildDynamicQueueGroup(i, header, dynamicBefore[header ? 0 : 1]);
            // A dynamic queue comes first; the queues chosen by page position are used when there
            // is none or the latest one is empty.
            if (group == nullptr)
                group = BuildQueueGroup(i, count, header);
            if (group != nullptr)
                DrawQueueGroup(group, header ? page->headerRegion : page->footerRegion);
        }
        if (m_renderer)
            m_renderer->EndPage();
    }
}

TPRTFOGroup* TPRTRDRDocument::BuildQueueGroup(int pageIndex, int pageCount, bool header)
{
    // Kinds tried in order; the footer kinds are the header kinds + 5.
    std::vector<int32_t> kinds;
    // The list runs from the most special kind to the general one. Of three pages, index 0 tries
    // the first-page kind and index 2, being 3 - 1, the last-page kind, each before the general
    // kind; index 1 has only the general kind. A single page is first and last at once.
    if (pageCount == 1)
        kinds = {foQueueHeaderOnePage, foQueueHeaderFirstPage, foQueueHeaderLastPage, foQueueHeaderPage};
    else if (pageIndex == 0)
        kinds = {foQueueHeaderFirstPage, foQueueHeaderPage};
    else if (pageIndex == pageCount - 1)
        kinds = {foQueueHeaderLastPage, foQueueHeaderPage};
    else
        kinds = {foQueueHeaderPage};
    const int32_t shift = header ? 0 : foQueueFooterPage - foQueueHeaderPage;

    // The group has no parent to take a font from, so family and size come from the header or
    // footer region of the page master that served this page.
    auto* group = new TPRTFOGroup(nullptr, this);
    const TPRTFOPageMaster* master = pageIndex == 0 ? m_firstPageMaster : m_nextPageMaster;
    if (master != nullptr) {
        const TPRTFOObj* region = header ? master->headerRegion : master->footerRegion;
        if (region != nullptr) {
            group->font.family = region->font.family;
            group->font.size = region->font.size;
        }
    }
    for (int32_t kind : kinds) {
        for (TPRTFOQueue* queue : m_queues)
            if (queue->queueKind == kind + shift)
                share_children(group, queue);
        // All queues of one kind are joined, and the first kind that yields any content ends the
        // search. Kinds are not mixed.
        if (has_children(group))
            break;
    }
    if (!has_children(group)) {
        TPRTFOObj::Release(group);
        return nullptr;
    }
    return group;
}

TPRTFOGroup* TPRTRDRDocument::BuildDynamicQueueGroup(int pageIndex, bool header, const TPRTFOObj* before)
{
    // The latest one placed wins, also when it is empty.
    const TPRTFOObj* object = latest_dynamic_queue(m_pages[static_cast<size_t>(pageIndex)], header, before);
    // Null stands both for no queue at all and for an empty one, and the caller treats them alike.
    if (object == nullptr || !has_children(object))
        return nullptr;
    auto* group = new TPRTFOGroup(nullptr, this);
    share_children(group, const_cast<TPRTFOObj*>(object));
    return group;
}

void TPRTRDRDocument::DrawQueueGroup(TPRTFOGroup* group, TPRTRegionArea* region)
{
    // The children are shared with the queue and used again on other pages, so the layout works on
    // a clone and leaves them as they are. The group's reference is taken over from the caller and
    // released here, also when there is no region to draw in.
    TPRTFOObj* copy = group->Clone();
    TPRTFOObj::Release(group);
    if (region != nullptr) {
        region->availableHeight = region->height;
        SetPen(region->x, region->y);
        copy->Layout(region);
        region->Arrange();
        RenderArea(region);
    }
    TPRTFOObj::Release(copy);
}
