// Flowing laid-out blocks onto pages: each block area is placed on the
// rest of the current page, split where it does not fit (the page splits
// of the area tree) and continued on new pages. Keep groups gather
// consecutive blocks that must stay together and are flowed as one.
//
// No loop here starts pages without end: a block that does not fit on a
// page that holds nothing yet is not moved again. It is split after its
// first line when it can be, and otherwise placed there, running past the
// bottom of the page.
#ifndef OVL_FORMATTING_PAGEBREAKFLOW_H
#define OVL_FORMATTING_PAGEBREAKFLOW_H

class TPRTArea;
class TPRTDocument;
class TPRTFOGroup;
class TPRTFOObj;
class TPRTGroupArea;
class TPRTParagraphArea;
class TPRTRegionArea;
class TPRTTableRowArea;

// What the flow needs of a paginated document.
class TPRTPageSink {
public:
    virtual ~TPRTPageSink() = default;
    // The body region of the current page (its available height is what is
    // left on the page), or null: content is then placed without splitting.
    virtual TPRTRegionArea* BodyRegion() = 0;
    // Ends the current page and starts the next one.
    virtual void NewPage() = 0;
    // Draws an area on the current page.
    virtual void RenderArea(TPRTArea* area) = 0;
};

class TPRTPageFlow {
public:
    TPRTPageFlow(TPRTPageSink& sink, TPRTDocument* document);
    // Releases an open keep group without laying it out (at the end of the
    // document, FlushGroup first).
    ~TPRTPageFlow();
    TPRTPageFlow(const TPRTPageFlow&) = delete;
    TPRTPageFlow& operator=(const TPRTPageFlow&) = delete;

    // Draws the area and lowers the body region's available height by its
    // height (when there is a body region).
    void Place(TPRTArea* area);
    // The sink's new page; the page then holds nothing yet.
    void NewPage();

    // A block of the element-call path (laid out and arranged): split
    // without orphans and widows; a block that cannot be split is stretched
    // to the body height and placed on the next page. Releases the area.
    void FlowBlock(TPRTParagraphArea* area);
    // The body region of the current page (null: content is placed whole).
    TPRTRegionArea* BodyRegion() { return m_sink.BodyRegion(); }
    // One page of a block that is paginated while it is laid out: head (the
    // lines taken off the block that fill the page, arranged) is placed and
    // released, a new page begins and rest (the block) moves to it; what
    // FlowBlock does after a split.
    void PlaceHeadAndTurnPage(TPRTArea* head, TPRTArea* rest);
    // A block of the XML path: split with its orphans and widows; after two
    // whole moves it keeps one line. Releases the area.
    void FlowParagraph(TPRTParagraphArea* area, int orphans, int widows);
    // A group area of a keep group (laid out and arranged): protected groups
    // first move whole; a new body width re-flows the rest. Releases it.
    void FlowGroup(TPRTGroupArea* area, int orphans, int widows);
    // A block-level table row: split across pages by lines; the table
    // header row (when one is set) is drawn before the first part and again
    // at the top of every page the row continues on. Releases the area.
    void FlowRow(TPRTTableRowArea* area);

    // The laid-out header row of the open table (one reference taken), to
    // be drawn before the next row; null forgets it.
    void SetTableHeader(TPRTTableRowArea* header);
    TPRTTableRowArea* TableHeader() const { return m_header; }
    bool TableHeaderPending() const { return m_headerPending; }

    // Keep groups. Before a block element is made: the group the element
    // joins (a new one under the container, or the open one when it keeps
    // together with the element), or null when the element is to be made
    // outside any group ("auto-size" and "fit-area" heights).
    TPRTFOGroup* OpenBlockGroup(TPRTFOObj* container, bool autoOrFitHeight, bool keepWithNext, bool keepWithPrevious);
    // PROTECT: flushes an open group and opens a new protected one under the
    // container (never split unless a page of its own does not hold it).
    TPRTFOGroup* OpenProtectedGroup(TPRTFOObj* container);
    // Lays the open group out into a group area on the body region, flows
    // it and deletes the group object. At the end of the document a keep
    // group still open is flushed so, not dropped.
    void FlushGroup();
    // A formatting object being deleted: the flow forgets it when it is the
    // open keep group.
    void ForgetObject(const TPRTFOObj* object);
    TPRTFOGroup* KeepGroup() const { return m_group; }

private:
    // True while the current page holds nothing but a repeated header.
    bool PageIsEmpty() const { return !m_contentOnPage; }
    // The last part of a block: placed and released.
    void PlaceAndRelease(TPRTArea* area);
    // The continuation of a split moves to the new page's body region.
    void Adopt(TPRTArea* area);
    void PlaceHeaderIfPending();

    TPRTPageSink& m_sink;
    TPRTDocument* m_document;
    TPRTFOGroup* m_group = nullptr;
    TPRTTableRowArea* m_header = nullptr;
    bool m_headerPending = false;
    bool m_contentOnPage = false;
};

#endif
