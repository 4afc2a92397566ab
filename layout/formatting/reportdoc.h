// The report-markup document: the document the program's reports are built
// in. Made with an output format (its renderer picks the output driver), it
// takes a report as element calls (start an element, set its attributes,
// give it text, end it) or as report-markup XML, turns them into formatting
// objects and, as each top-level block, table row, keep group, area or
// vertical space ends, lays it out, splits it across pages and draws it at
// once, so only the current page's content is held. When the document is
// finished, a final pass visits every page again for the headers and footers
// chosen by page position and the page-count texts.
//
// Two page masters lay out the pages: the first-page master page 1, the
// next-page master every later page. They are set from two page styles,
// filled from the XSI style of the page format name, documentstyle and
// pagestyle elements, and the PAGE_STYLE element.
//
// Files: reportdoc.cpp (state, element calls, text), reportxml.cpp (the XML
// vocabulary), pagination.cpp (pages, placing and splitting, keep groups,
// headers and footers, the final pass).
#ifndef OVL_FORMATTING_REPORTDOC_H
#define OVL_FORMATTING_REPORTDOC_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/arena.h"
#include "formatting/document.h"
#include "formatting/fopagestyle.h"
#include "formatting/fostyle.h"
#include "formatting/pagebreakflow.h"

class TPRTArea;
class TPRTFOGroup;
class TPRTFOObj;
class TPRTFOPageMaster;
class TPRTFOQueue;
class TPRTOutputDriver;
class TPRTPageArea;
class TPRTPageFormatArea;
class TPRTParagraphArea;
class TPRTRegionArea;
class TPRTRenderer;
class TPRTTableRowArea;
class TSVGCapture;
class TXMLFieldNode;

class TPRTRDRDocument : public TPRTDocument, private TPRTPageSink {
public:
    // Regions the document is working in.
    enum : int32_t {
        regionNone = 0,
        regionBody = 1,
        regionHeader = 2,
        regionFooter = 3,
        regionDynamicHeader = 8,
        regionDynamicFooter = 13,
    };

    TPRTRDRDocument();
    ~TPRTRDRDocument() override;

    // Makes the renderer for the output format ("PDF", "PGX", "PS", ...) and
    // two new page masters; false when the renderer knows no such format
    // (the caller then deletes the document).
    bool SetOutputFormat(const std::string& format);
    // As SetOutputFormat, drawing through a driver made elsewhere (owned
    // from now on; a recording driver in tests).
    void SetOutputDriver(std::unique_ptr<TPRTOutputDriver> driver);
    // The renderer's output driver, or null.
    TPRTOutputDriver* OutputDriver() const;

    // --- The document operations ---

    // The base's handling, then the pair goes to the output driver too.
    void SetProperty(const std::string& name, const std::string& value) override;
    // Page list reset, the XSI page style of the page format name applied.
    void Begin() override;
    void ResetPages() override;
    // Ends the open element, draws the last page's headers and footers, runs
    // the final page pass and finishes the driver's output; once only.
    void FinishLayout() override;
    bool Output() override;
    int StartElement(const std::string& name) override { return StartElementNamed(name); }
    int EndElement(const std::string& name) override { return EndElementNamed(name); }
    int StartElementNamed(std::string_view name) override;
    int EndElementNamed(std::string_view name) override;
    int SetAttribute(const std::string& name, const std::string& value) override;
    void Characters(const uwstring& text) override;
    void XmlStartElement(const std::string& name, const TArgStringList& attributes) override;
    void XmlEndElement(const std::string& name) override;
    void XmlCharacters(const uwstring& text) override;
    void XmlRawText(const std::string& text) override;

    // --- What formatting objects and areas ask ---

    TPRTRenderer* GetRenderer() const override { return m_renderer.get(); }
    bool InVariableText() const override { return m_variableText != 0; }
    void SetVariableText(bool on) override { m_variableText = on ? 1 : 0; }
    void ForgetObject(TPRTFOObj* object) override;
    TPRTFOPageMaster* FirstPageMaster() const override { return m_firstPageMaster; }
    double DefaultFontSize() const override { return m_defaultFontSize; }
    std::string DefaultTextColor() const override { return m_defaultTextColor; }
    // The page at the page index; null outside the page list.
    TPRTPageArea* CurrentPage() override;
    int CurrentPageNumber() const override { return m_pageNumber; }
    TPRTPageFormatArea* PageFormatArea() override;
    // Known while the final page pass runs.
    bool PageCountKnown() const override { return m_finishing != 0; }
    int PageCount() const override { return static_cast<int>(m_pages.size()); }

    // --- Report markup printed as text (lyt_rpt_printtext, lyt_rpt_printxml) ---

    // Whether PRINTXML="TRUE" (report mode) asked for the next printed text
    // to be read as report markup; asking clears the request.
    bool TakePrintAsXml();
    // Whether printed text now holds the bytes of an image declared inside DATA.
    bool InDataImage() const { return m_inDataElement != 0 && m_inDataImage != 0; }
    // Around the parse of printed report markup: the start saves the text
    // handling (white-space collapsing), the end restores it and lays out
    // and places a keep group left open.
    void BeginPrintXml();
    void EndPrintXml();

    // --- State, for the exports and for tests ---

    const std::vector<TPRTPageArea*>& Pages() const { return m_pages; }
    int PageIndex() const { return m_pageIndex; }
    TPRTFOPageMaster* NextPageMaster() const { return m_nextPageMaster; }
    TPRTFOPageMaster* CurrentPageMaster() const { return m_currentPageMaster; }
    const TPRTPageStyle& FirstPageStyle() const { return m_firstPageStyle; }
    const TPRTPageStyle& NextPageStyle() const { return m_nextPageStyle; }
    TPRTFOObj* CurrentObject() const { return m_currentObject; }
    TPRTFOObj* Container() const { return m_container; }
    TPRTFOGroup* KeepGroup() const { return m_flow->KeepGroup(); }
    TPRTRegionArea* BodyRegionArea() const { return m_bodyRegionArea; }
    TPRTRegionArea* HeaderArea() const { return m_headerArea; }
    TPRTRegionArea* FooterArea() const { return m_footerArea; }
    TPRTTableRowArea* TableHeaderArea() const { return m_flow->TableHeader(); }
    const std::vector<TPRTFOQueue*>& Queues() const { return m_queues; }
    const std::vector<TXMLFieldNode*>& FieldNodes() const { return m_fieldNodes; }
    int NestingDepth() const { return m_nestingDepth; }
    int Region() const { return m_region; }
    bool CollapseWhiteSpace() const { return m_collapseWhiteSpace != 0; }
    bool AtDocumentStart() const { return m_atDocumentStart != 0; }

private:
    // --- Objects (reportdoc.cpp) ---

    // Every object the document makes hangs under its parent; one made
    // without parent is kept in the document's list of loose objects, so
    // that nothing it makes is lost.
    template <class T, class... A>
    T* Make(TPRTFOObj* parent, A&&... args);
    void AdoptLoose(TPRTFOObj* object);
    // Removes the object from its parent (or the loose list) and drops that reference.
    void DeleteObject(TPRTFOObj* object);
    // Drops every child of an object (a region that gets new content).
    void ClearChildren(TPRTFOObj* object);
    // The container; a forgotten one is the current master's body region again.
    TPRTFOObj* EnsureContainer();
    // "Up": the current object's parent becomes the current object.
    void MoveUp();
    void MoveUpFrom(TPRTFOObj* object);

    void CloseOpenElement();
    // Before a new field: the open element ends, so the new field's record
    // gets its own attributes and text; inside a table row only an open
    // field ends and the row stays open.
    void CloseOpenElementForField();
    void EnsureTable();
    void DeleteRowFormat();
    // The paragraph FIELD and IMAGE go into: the current one, or a new one under the container.
    TPRTFOObj* EnsureParagraphForInline();
    // Text outside every paragraph: a paragraph under the keep group (when
    // open) or the container, marked implicit.
    void MakeImplicitParagraph();
    void AddTextToCurrent(const uwstring& text);

    // --- The two vocabularies: element calls (reportdoc.cpp), XML (reportxml.cpp) ---

    // A start or end tag as its handler gets it: the vocabulary's upper-case
    // name, the name as given, and the attributes (XML start tags only).
    struct TElementTag {
        std::string_view upperName;
        std::string_view name;
        const TArgStringList& attributes;
    };
    using TElementFn = void (TPRTRDRDocument::*)(const TElementTag& tag);
    // One element of a vocabulary: what its start and its end tag do (null:
    // the tag is not part of the vocabulary) and whether they act inside
    // DATA too (else DATA content leaves them without effect).
    struct TElementHandler {
        const char* name;
        TElementFn start;
        TElementFn end;
        bool inData;
    };
    static const TElementHandler kCallElements[];
    static const TElementHandler kXmlElements[];
    // The element of a vocabulary named so (letter case ignored), or null.
    static const TElementHandler* FindCallElement(std::string_view name);
    static const TElementHandler* FindXmlElement(std::string_view name);
    // Runs the handler of the tag of an element (null: an element the
    // vocabulary lacks); false when the vocabulary has no such tag.
    bool DispatchElement(const TElementHandler* element, std::string_view name, const TArgStringList& attributes,
                         bool start);
    // 0, or 443 for a name that is no element call.
    int StartElementCall(std::string_view name);
    int EndElementCall(std::string_view name);

    // Shared by both vocabularies.
    void IgnoreTag(const TElementTag& tag);
    void StartData(const TElementTag& tag);
    void EndData(const TElementTag& tag);
    void EndDocument(const TElementTag& tag);
    void StartFontStyle(const TElementTag& tag);
    void EndFontStyle(const TElementTag& tag);
    // B, I or U on or off for the current object.
    void SetFontStyle(std::string_view style, bool on);
    void EndLineBreak(const TElementTag& tag);
    void EndPageBreak(const TElementTag& tag);

    // The element calls.
    void CallStartDocument(const TElementTag& tag);
    void CallStartPageStyle(const TElementTag& tag);
    void CallStartPageFormat(const TElementTag& tag);
    void CallStartTable(const TElementTag& tag);
    void CallStartRowFormat(const TElementTag& tag);
    void CallStartColumn(const TElementTag& tag);
    void CallStartRow(const TElementTag& tag);
    void CallStartCell(const TElementTag& tag);
    void CallStartRegion(const TElementTag& tag);
    void CallStartArea(const TElementTag& tag);
    void CallStartBlock(const TElementTag& tag);
    void CallStartField(const TElementTag& tag);
    void CallStartImage(const TElementTag& tag);
    void CallStartPageFunction(const TElementTag& tag);
    void CallStartPageBreak(const TElementTag& tag);
    void CallEndPageStyle(const TElementTag& tag);
    void CallEndPageFormat(const TElementTag& tag);
    void CallEndTable(const TElementTag& tag);
    void CallEndTableHeader(const TElementTag& tag);
    void CallEndRow(const TElementTag& tag);
    void CallEndBlock(const TElementTag& tag);
    void CallEndField(const TElementTag& tag);
    void CallEndImage(const TElementTag& tag);
    void CallEndRegion(const TElementTag& tag);
    void CallEndArea(const TElementTag& tag);
    void CallEndPageFunction(const TElementTag& tag);

    // --- Page styles (reportdoc.cpp) ---

    // Two new masters (with their default geometry) for a new renderer.
    void MakePageMasters();
    void LoadPageStyle(const std::string& formatName);
    void ApplyDocumentStyle(const TArgStringList& attributes);
    void ApplyPageStyleAttributes(const TArgStringList& attributes);
    // Both masters from their styles.
    void SetMastersFromStyles();

    // --- The XML vocabulary (reportxml.cpp) ---

    bool AtTopLevel() const { return m_nestingDepth == 0 && m_region == regionBody; }
    bool InBodyOrReport() const { return m_region == regionBody || ReportMode(); }
    void StartInlineParagraph(const TArgStringList& attributes);
    void PrintContext(const TArgStringList& attributes);
    void XmlStartDocument(const TElementTag& tag);
    void XmlStartPageFormat(const TElementTag& tag);
    void XmlStartDocumentStyle(const TElementTag& tag);
    void XmlStartPageStyle(const TElementTag& tag);
    void XmlStartBody(const TElementTag& tag);
    // HEADER-CONTENT, FOOTER-CONTENT.
    void XmlStartQueue(const TElementTag& tag);
    void XmlStartBlock(const TElementTag& tag);
    void XmlStartField(const TElementTag& tag);
    void XmlStartTable(const TElementTag& tag);
    void XmlStartRow(const TElementTag& tag);
    void XmlStartCell(const TElementTag& tag);
    void XmlStartRegion(const TElementTag& tag);
    void XmlStartArea(const TElementTag& tag);
    void XmlStartImage(const TElementTag& tag);
    void XmlStartList(const TElementTag& tag);
    void XmlStartListItem(const TElementTag& tag);
    void XmlStartParagraph(const TElementTag& tag);
    void XmlStartHeading(const TElementTag& tag);
    void XmlStartFont(const TElementTag& tag);
    void XmlStartFormFeed(const TElementTag& tag);
    void XmlStartPageBreak(const TElementTag& tag);
    void XmlStartVertSpace(const TElementTag& tag);
    void XmlStartTextAt(const TElementTag& tag);
    void XmlStartPageNumber(const TElementTag& tag);
    void XmlStartPageFunction(const TElementTag& tag);
    void XmlStartPrintContext(const TElementTag& tag);
    void XmlStartProtect(const TElementTag& tag);
    void XmlStartUnprotect(const TElementTag& tag);
    void XmlStartPageControl(const TElementTag& tag);
    void XmlStartVariableText(const TElementTag& tag);
    void XmlStartSvg(const TElementTag& tag);
    void XmlEndPageFormat(const TElementTag& tag);
    void XmlEndDocumentStyle(const TElementTag& tag);
    void XmlEndBody(const TElementTag& tag);
    void XmlEndBlock(const TElementTag& tag);
    void XmlEndField(const TElementTag& tag);
    void XmlEndTable(const TElementTag& tag);
    // TR, TD, CELL, UL, OL, LI, P and the headings: up to the parent.
    void XmlEndNested(const TElementTag& tag);
    void XmlEndImage(const TElementTag& tag);
    void XmlEndRegion(const TElementTag& tag);
    void XmlEndQueue(const TElementTag& tag);
    // AREA, TEXTAT.
    void XmlEndDelayed(const TElementTag& tag);
    void XmlEndFont(const TElementTag& tag);
    void XmlEndVertSpace(const TElementTag& tag);
    void XmlEndVariableText(const TElementTag& tag);
    void XmlEndSvg(const TElementTag& tag);

    // --- Pagination (pagination.cpp) ---

    // The page sink of the page flow: the body region of the current page,
    // a new page (the pagination's page start) and drawing an area.
    TPRTRegionArea* BodyRegion() override { return m_bodyRegionArea; }
    void NewPage() override;
    void RenderArea(TPRTArea* area) override;

    void StartFirstPage();
    void EnsureFirstPage();
    // Every page start other than the flow's own goes through the flow, so
    // that it knows the new page holds nothing yet.
    void BreakPage();
    // The body region of the page becomes the one content is placed on.
    void TakeBodyRegion(TPRTPageArea* page);
    void PaginateBlock(TPRTFOObj* paragraph);
    void PaginateXmlBlock(TPRTFOObj* paragraph);
    void PaginateRow(TPRTFOObj* row);
    void PaginateXmlTable(TPRTFOObj* row);
    void PlaceVerticalSpace(TPRTFOObj* space);
    void PlaceImage(TPRTFOObj* image);
    void PlaceAreaObject(TPRTFOObj* areaObject);
    void PlaceDelayed(TPRTFOObj* delayed);
    void PlaceDynamicQueue(TPRTFOObj* queue);
    void EndTableHeader();
    void ForcedPageBreak();
    void PageBreakTest(TPRTFOObj* pageBreak);
    // Keep groups: the group an element joins (null: outside any group).
    TPRTFOGroup* OpenBlockGroup(TPRTFOObj* container, const TArgStringList& attributes);
    void FlushGroup();
    void SetUpRegionArea(bool header);
    void FlushRegionAreas();
    void FinishPages();
    TPRTFOGroup* BuildQueueGroup(int pageIndex, int pageCount, bool header);
    // The group of the dynamic header or footer queue that shows on a page:
    // the one latest placed on it, else `before` (the one latest placed on
    // the pages before it), or null.
    TPRTFOGroup* BuildDynamicQueueGroup(int pageIndex, bool header, const TPRTFOObj* before);
    void DrawQueueGroup(TPRTFOGroup* group, TPRTRegionArea* region);
    void ReleaseRegionAreas();

    // --- Members, in the order of the record ---

    // Not in the record: the memory of the document's areas and formatting
    // objects; every operation of the document makes its objects in it.
    // First, so that it goes last.
    TArena m_arena;
    std::string m_defaultFontFamily{"Arial"};
    double m_defaultFontSize = 12.0;
    double m_defaultLineSpacing = 1.0;
    std::string m_defaultTextColor{"G"};
    std::unique_ptr<TPRTRenderer> m_renderer;
    int32_t m_nestingDepth = 0;
    uint8_t m_atDocumentStart = 1;
    uint8_t m_firstPageStarted = 0;
    uint8_t m_collapseWhiteSpace = 1;
    uint8_t m_defaultCollapse = 1;
    uint8_t m_finishing = 0;
    uint8_t m_variableText = 0;
    uint8_t m_printAsXml = 0;
    TPRTFOObj* m_currentObject = nullptr;
    TPRTRegionArea* m_bodyRegionArea = nullptr;
    TPRTFOObj* m_currentParagraph = nullptr;
    TPRTFOObj* m_currentVertSpace = nullptr;
    TPRTFOObj* m_currentAreaObject = nullptr;
    TPRTFOObj* m_currentRow = nullptr;
    TPRTFOObj* m_currentFieldObject = nullptr;
    TPRTFOObj* m_currentImage = nullptr;
    TPRTFOObj* m_currentSVG = nullptr;
    TPRTFOPageMaster* m_currentPageMaster = nullptr;
    TPRTFOPageMaster* m_firstPageMaster = nullptr;
    TPRTFOPageMaster* m_nextPageMaster = nullptr;
    TPRTFOObj* m_container = nullptr;
    TPRTFOObj* m_currentTable = nullptr;
    TPRTFOObj* m_currentRowFormat = nullptr;
    std::vector<TPRTFontRecord> m_fontStack;
    std::vector<TPRTPageArea*> m_pages;
    std::vector<TPRTFOQueue*> m_queues;
    TPRTRegionArea* m_headerArea = nullptr;
    TPRTRegionArea* m_footerArea = nullptr;
    TPRTRegionArea* m_pendingHeaderArea = nullptr;
    TPRTRegionArea* m_pendingFooterArea = nullptr;
    TPRTPageFormatArea* m_pageFormatArea = nullptr;
    TPRTPageStyle m_firstPageStyle;
    TPRTPageStyle m_nextPageStyle;
    int32_t m_pageIndex = -1;
    int32_t m_savedOriginX = 0;
    int32_t m_savedOriginY = 0;
    int32_t m_pageNumber = 0;
    int32_t m_region = regionNone;
    std::vector<TXMLFieldNode*> m_fieldNodes;
    TXMLFieldNode* m_currentFieldNode = nullptr;

    // Not in the record: the page flow (it holds the keep group and the
    // table header area), the SVG capture, objects made without a parent
    // and whether the document is being destroyed.
    std::unique_ptr<TPRTPageFlow> m_flow;
    std::unique_ptr<TSVGCapture> m_svgCaptureObject;
    std::vector<TPRTFOObj*> m_looseObjects;
    bool m_destroying = false;
    std::vector<uint8_t> m_savedCollapse;
};

// Used with the complete object classes (reportdoc.cpp, reportxml.cpp).
template <class T, class... A>
T* TPRTRDRDocument::Make(TPRTFOObj* parent, A&&... args)
{
    T* object = new T(parent, std::forward<A>(args)...);
    if (object->parent == nullptr)
        AdoptLoose(object);
    return object;
}

#endif
