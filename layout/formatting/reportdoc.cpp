// The report-markup document: its state, page styles and the element-call
// vocabulary with its text handling.
#include "formatting/reportdoc.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/exceptions.h"
#include "core/nametable.h"
#include "core/strutil.h"
#include "drivers/outputdriver.h"
#include "formatting/area.h"
#include "formatting/foobj.h"
#include "formatting/fosvg.h"
#include "formatting/imagemanager.h"
#include "formatting/pagestyle.h"
#include "formatting/renderer.h"
#include "formatting/reportdocsvg.h"
#include "formatting/svgpicture.h"
#include "formatting/xmltree.h"

namespace {

// One factory serves the whole process. As a function-local static it is made on first use, so it
// can also be set while other statics are still being initialised.
TSVGCaptureFactory& capture_factory()
{
    static TSVGCaptureFactory factory;
    return factory;
}

bool is_white(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }

// Tests for blanks alone, not tabs or line ends, which is_white would also accept. An empty text
// passes too, so Characters takes it down the same branch as a run of blanks.
bool is_spaces_only(const uwstring& text)
{
    for (int32_t i = 0; i < text.length(); ++i)
        if (text[i] != u' ')
            return false;
    return true;
}

// Whether collapsing leaves the text as it is: not empty, and every run of
// white space is one blank (most texts).
bool is_collapsed(const uwstring& text)
{
    const int32_t n = text.length();
    const char16_t* units = text.getBuffer();
    // A run fails at its first unit: "a b" passes, "a  b" fails at the first blank because another
    // follows, and "a\tb" fails because the white space is not a blank. A single leading or
    // trailing blank passes.
    for (int32_t i = 0; i < n; ++i)
        if (is_white(units[i]) && (units[i] != u' ' || (i + 1 < n && is_white(units[i + 1]))))
            return false;
    return n > 0;
}

// Leading and trailing runs of white space go, each inner run becomes one
// space, and one space stands in for each removed outer run.
uwstring collapse_white_space(const uwstring& text)
{
    // For "\t a  b\n" n is 7, first stops at 2 (the a) and last at 6 (just past the b). The result
    // is " a b ": one space for the leading run, one between the letters, one for the line end.
    const int32_t n = text.length();
    if (is_collapsed(text))
        return text;
    int32_t first = 0;
    while (first < n && is_white(text[first]))
        ++first;
    // Reached by a text that is nothing but white space, and by the empty text, which is_collapsed
    // turns down. Both give one space, and the trimming below can rely on at least one other
    // character.
    if (first == n)
        return uwstring(u" ");
    int32_t last = n;
    while (last > first && is_white(text[last - 1]))
        --last;
    uwstring out;
    if (first > 0)
        out.append(u' ');
    // The space of an inner run is held back until the next character that is not white, so a run
    // gives one space whatever its length. The last unit before last is never white, so no run is
    // left pending after the loop.
    bool inRun = false;
    for (int32_t i = first; i < last; ++i) {
        if (is_white(text[i])) {
            inRun = true;
            continue;
        }
        if (inRun)
            out.append(u' ');
        inRun = false;
        out.append(text[i]);
    }
    if (last < n)
        out.append(u' ');
    return out;
}

}  // namespace

// A document takes its capture object once, in its constructor, so a new factory reaches only
// documents made after this call.
void set_svg_capture_factory(TSVGCaptureFactory factory) { capture_factory() = std::move(factory); }

std::unique_ptr<TSVGCapture> make_svg_capture()
{
    // A factory may be unset or may return null. Both cases fall through to the parsing capture,
    // so callers get an object and need no null test.
    if (capture_factory())
        if (std::unique_ptr<TSVGCapture> capture = capture_factory()())
            return capture;
    return std::make_unique<TSVGParsingCapture>();
}

// ---------------------------------------------------------------------------
// Construction and destruction

TPRTRDRDocument::TPRTRDRDocument()
    : m_flow(std::make_unique<TPRTPageFlow>(static_cast<TPRTPageSink&>(*this), this)),
      m_svgCaptureObject(make_svg_capture())
{
}

// The order here matters: objects call back into ForgetObject as they die, so the document's
// members must still be usable, and each list or pointer is emptied before or right after its
// contents are released.
TPRTRDRDocument::~TPRTRDRDocument()
{
    // Tells ForgetObject to leave the lists of loose objects and queues alone, since they are
    // emptied wholesale below.
    m_destroying = true;
    m_svgCaptureObject->SetPicture(nullptr);
    ReleaseRegionAreas();
    // The flow lets go of the keep group and the table header area.
    m_flow.reset();
    TPRTArea::Release(m_pageFormatArea);
    m_pageFormatArea = nullptr;
    // Objects first: their destructors ask this document to forget them.
    std::vector<TPRTFOObj*> loose;
    // Released from a local copy, so that a callback from a destructor cannot change the vector
    // being walked. The last one added goes first.
    loose.swap(m_looseObjects);
    for (auto it = loose.rbegin(); it != loose.rend(); ++it)
        TPRTFOObj::Release(*it);
    std::vector<TPRTFOQueue*> queues;
    queues.swap(m_queues);
    for (auto it = queues.rbegin(); it != queues.rend(); ++it)
        TPRTFOObj::Release(*it);
    TPRTFOObj::Release(m_nextPageMaster);
    TPRTFOObj::Release(m_firstPageMaster);
    // The current master is only a borrowed pointer to a master, so it is cleared and not
    // released.
    m_nextPageMaster = m_firstPageMaster = m_currentPageMaster = nullptr;
    // Pages hold queue objects and page-total texts.
    std::vector<TPRTPageArea*> pages;
    pages.swap(m_pages);
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
        TPRTArea::Release(*it);
    m_bodyRegionArea = nullptr;
    // Field nodes belong to the document and not to the field objects that point to them. They are
    // deleted after the objects and pages that may still refer to them.
    for (TXMLFieldNode* node : m_fieldNodes)
        delete node;
    m_fieldNodes.clear();
    m_renderer.reset();
}

// Returns what the renderer's constructor reports through accepted. The renderer and the new page
// masters are in place even when the result is false, and output collected before is dropped
// either way.
bool TPRTRDRDocument::SetOutputFormat(const std::string& format)
{
    const TArenaScope arena(&m_arena);
    m_renderer.reset();
    m_outputText.clear();
    bool accepted = false;
    m_renderer = std::make_unique<TPRTRenderer>(this, format, OutputBuffer(), accepted);
    MakePageMasters();
    return accepted;
}

// Throws away both masters along with their regions. The new ones get their page styles later,
// from SetMastersFromStyles or at the end of a PAGE_STYLE element.
void TPRTRDRDocument::MakePageMasters()
{
    TPRTFOObj::Release(m_firstPageMaster);
    TPRTFOObj::Release(m_nextPageMaster);
    m_firstPageMaster = new TPRTFOPageMaster(this);
    m_nextPageMaster = new TPRTFOPageMaster(this);
}

// Same steps as SetOutputFormat for a driver that is already made. Ownership of the driver passes
// to the renderer, and OutputDriver hands out a borrowed pointer to it.
void TPRTRDRDocument::SetOutputDriver(std::unique_ptr<TPRTOutputDriver> driver)
{
    const TArenaScope arena(&m_arena);
    m_renderer.reset();
    m_outputText.clear();
    m_renderer = std::make_unique<TPRTRenderer>(this, std::move(driver));
    MakePageMasters();
}

TPRTOutputDriver* TPRTRDRDocument::OutputDriver() const { return m_renderer ? m_renderer->Driver() : nullptr; }

TPRTPageArea* TPRTRDRDocument::CurrentPage()
{
    // The index is -1 after Begin and ResetPages, when no page is current yet, so callers must
    // expect null.
    if (m_pageIndex < 0 || m_pageIndex >= static_cast<int>(m_pages.size()))
        return nullptr;
    return m_pages[static_cast<size_t>(m_pageIndex)];
}

TPRTPageFormatArea* TPRTRDRDocument::PageFormatArea()
{
    // Made on first request and kept for the document's life; the destructor releases it.
    if (m_pageFormatArea == nullptr)
        m_pageFormatArea = new TPRTPageFormatArea(nullptr, this);
    return m_pageFormatArea;
}

// Called from the objects' destructors. It clears each borrowed pointer to the object, so that no
// later element call follows a pointer to something already gone.
void TPRTRDRDocument::ForgetObject(TPRTFOObj* object)
{
    if (object == nullptr)
        return;
    // A new member that points to an object without owning it belongs in this list; otherwise it
    // would dangle once its object is deleted.
    TPRTFOObj** members[] = {&m_currentObject, &m_currentParagraph,   &m_currentVertSpace, &m_currentAreaObject,
                             &m_currentRow,    &m_currentFieldObject, &m_currentImage,     &m_currentSVG,
                             &m_container,     &m_currentTable,       &m_currentRowFormat};
    // Must come before the loop below, which sets m_currentSVG to null and would make this test
    // fail.
    if (object == m_currentSVG && m_svgCaptureObject) {
        // The picture goes with its object.
        m_svgCaptureObject->SetPicture(nullptr);
        m_svgCapture = 0;
    }
    for (TPRTFOObj** member : members)
        if (*member == object)
            *member = nullptr;
    // The destructor has already reset the flow when it releases the objects, hence the test.
    if (m_flow)
        m_flow->ForgetObject(object);
    if (m_currentPageMaster == object)
        m_currentPageMaster = nullptr;
    if (!m_destroying) {
        m_looseObjects.erase(std::remove(m_looseObjects.begin(), m_looseObjects.end(), object), m_looseObjects.end());
        m_queues.erase(std::remove(m_queues.begin(), m_queues.end(), object), m_queues.end());
    }
}

// Reading the request also clears it, so one PRINTXML attribute, noted by SetAttribute, counts
// once.
bool TPRTRDRDocument::TakePrintAsXml()
{
    const bool asked = m_printAsXml != 0;
    m_printAsXml = 0;
    return asked;
}

// The setting goes on a stack so that calls can nest. EndPrintXml restores the innermost one, and
// without a matching begin it leaves the setting as it is.
void TPRTRDRDocument::BeginPrintXml() { m_savedCollapse.push_back(m_collapseWhiteSpace); }

void TPRTRDRDocument::EndPrintXml()
{
    const TArenaScope arena(&m_arena);
    if (!m_savedCollapse.empty()) {
        m_collapseWhiteSpace = m_savedCollapse.back();
        m_savedCollapse.pop_back();
    }
    FlushGroup();
}

// ---------------------------------------------------------------------------
// Objects

void TPRTRDRDocument::AdoptLoose(TPRTFOObj* object)
{
    // For objects without a parent: the document's list is what keeps them reachable, and the
    // destructor or DeleteObject releases them from it.
    object->document = this;
    m_looseObjects.push_back(object);
}

void TPRTRDRDocument::DeleteObject(TPRTFOObj* object)
{
    if (object == nullptr)
        return;
    // An object is held either by its parent's child list or by the loose list. It is taken out of
    // its holder before the release, so the holder keeps no pointer to a dead object.
    if (object->parent != nullptr) {
        object->parent->children.Remove(object);
        object->parent = nullptr;
    } else {
        auto it = std::find(m_looseObjects.begin(), m_looseObjects.end(), object);
        if (it == m_looseObjects.end())
            return;  // not held by this document
        m_looseObjects.erase(it);
    }
    TPRTFOObj::Release(object);
}

void TPRTRDRDocument::ClearChildren(TPRTFOObj* object)
{
    if (object == nullptr)
        return;
    // Works from the end and reads the count afresh on each pass, since the list shrinks as
    // children leave it.
    while (object->children.Count() > 0) {
        TPRTFOObj* child = object->children[object->children.Count() - 1];
        object->children.Remove(child);
        if (child == nullptr)
            continue;
        // Only a child that still names this object as its parent loses the link; one that has
        // been given another parent keeps it.
        if (child->parent == object)
            child->parent = nullptr;
        TPRTFOObj::Release(child);
    }
}

// Can still return null when there is no current page master, so callers that need a container
// have to test the result.
TPRTFOObj* TPRTRDRDocument::EnsureContainer()
{
    // A container that went with its master's old regions (a page style set
    // while content was open) is the current master's body region again.
    if (m_container == nullptr && m_currentPageMaster != nullptr)
        m_container = m_currentPageMaster->bodyRegion;
    return m_container;
}

void TPRTRDRDocument::MoveUp()
{
    if (m_currentObject != nullptr)
        m_currentObject = m_currentObject->parent;
}

void TPRTRDRDocument::MoveUpFrom(TPRTFOObj* object)
{
    // An object without a parent leads back to the container, so that following content still has
    // somewhere to go.
    m_currentObject = object != nullptr ? object->parent : nullptr;
    if (m_currentObject == nullptr)
        m_currentObject = m_container;
}

// One call ends one element, the innermost: with a FIELD open inside a BLOCK, only the FIELD ends.
// The end handlers do the pagination, so content is placed before the next element starts.
void TPRTRDRDocument::CloseOpenElement()
{
    if (m_currentFieldObject != nullptr)
        EndElementCall("FIELD");
    else if (m_currentParagraph != nullptr)
        EndElementCall("BLOCK");
    else if (m_currentRow != nullptr)
        EndElementCall(static_cast<TPRTFOTableRow*>(m_currentRow)->headerRow != 0 ? "TABLE_HEADER" : "TABLE_ROW");
}

// A FIELD inside a table row must not end that row, so there only a FIELD still open is closed.
// Elsewhere an open BLOCK ends as well, unless a FIELD was open in it, and the new field then gets
// a paragraph of its own.
void TPRTRDRDocument::CloseOpenElementForField()
{
    if (m_currentObject != nullptr && m_currentObject->IsInTableRow()) {
        if (m_currentFieldObject != nullptr)
            EndElementCall("FIELD");
    } else {
        CloseOpenElement();
    }
}

void TPRTRDRDocument::EnsureTable()
{
    // Goes through the element call so that the first page, the closing of open elements and the
    // reset of the row format happen as for a TABLE given explicitly.
    if (m_currentTable == nullptr)
        StartElementCall("TABLE");
}

void TPRTRDRDocument::DeleteRowFormat()
{
    // The member is cleared before the object goes. Without a row format this does nothing, as
    // DeleteObject accepts null.
    TPRTFOObj* rowFormat = m_currentRowFormat;
    m_currentRowFormat = nullptr;
    DeleteObject(rowFormat);
}

// Leaves m_currentObject alone; the callers make the returned paragraph, or the inline object
// inside it, the current one. paragraphFlag 1 marks a paragraph that no BLOCK element asked for.
TPRTFOObj* TPRTRDRDocument::EnsureParagraphForInline()
{
    if (m_currentParagraph == nullptr) {
        auto* paragraph = Make<TPRTFOParagraph>(EnsureContainer());
        paragraph->paragraphFlag = 1;
        m_currentParagraph = paragraph;
    }
    return m_currentParagraph;
}

void TPRTRDRDocument::MakeImplicitParagraph()
{
    // An open keep group takes precedence over the container, so text without a BLOCK of its own
    // stays with that group. Unlike EnsureParagraphForInline, this also makes the paragraph
    // current.
    TPRTFOObj* parent = KeepGroup() != nullptr ? static_cast<TPRTFOObj*>(KeepGroup()) : EnsureContainer();
    auto* paragraph = Make<TPRTFOParagraph>(parent);
    paragraph->paragraphFlag = 1;
    m_currentParagraph = m_currentObject = paragraph;
}

void TPRTRDRDocument::AddTextToCurrent(const uwstring& text)
{
    if (m_currentObject == nullptr)
        return;
    // A block of the body may grow long (a multi-line field): its texts are
    // kept compactly.
    const bool inBody = m_nestingDepth == 0 && (m_region == regionNone || m_region == regionBody);
    // The first test leaves out text meant for a field or another object inside the paragraph:
    // only text going straight into the paragraph is stored compactly.
    if (m_currentObject == m_currentParagraph && m_currentObject->kind == foParagraph && inBody)
        static_cast<TPRTFOParagraph*>(m_currentObject)->AddTextCompact(text);
    else
        m_currentObject->AddText(text);
}

// ---------------------------------------------------------------------------
// Properties and page styles

void TPRTRDRDocument::SetProperty(const std::string& name, const std::string& value)
{
    const TArenaScope arena(&m_arena);
    TPRTDocument::SetProperty(name, value);
    if (m_renderer)
        m_renderer->SetProperty(name, value);
}

// An output format or driver has to be set before this call, because the page styles loaded here
// are worked out with the renderer and are skipped without one.
void TPRTRDRDocument::Begin()
{
    const TArenaScope arena(&m_arena);
    m_pageIndex = -1;
    m_pageNumber = 0;
    LoadPageStyle(PageFormatName());
    m_begun = 1;
}

// Same start state as Begin, but no page style is loaded, so the styles and masters in force stay.
void TPRTRDRDocument::ResetPages()
{
    const TArenaScope arena(&m_arena);
    m_pageIndex = -1;
    m_pageNumber = 0;
    m_begun = 1;
}

void TPRTRDRDocument::LoadPageStyle(const std::string& formatName)
{
    TArgStringList documentStyle{false, dupAccept, true};
    TArgStringList firstPage{false, dupAccept, true};
    TArgStringList secondPage{false, dupAccept, true};
    if (TDocumentHost* host = document_host())
        host->LoadPageStyle(formatName, documentStyle, firstPage, secondPage);
    // Also without a style: both pages go back to the defaults.
    ApplyDocumentStyle(documentStyle);
    ApplyPageStyleAttributes(firstPage);
    ApplyPageStyleAttributes(secondPage);
    SetMastersFromStyles();
}

// Overwrites both page styles, so it has to run before the attributes of single pages are applied
// on top.
void TPRTRDRDocument::ApplyDocumentStyle(const TArgStringList& attributes)
{
    if (!m_renderer)
        return;
    const TPRTPageStyle style = page_style_from_document_style(*m_renderer, attributes);
    m_firstPageStyle = style;
    m_nextPageStyle = style;
}

void TPRTRDRDocument::ApplyPageStyleAttributes(const TArgStringList& attributes)
{
    if (!m_renderer)
        return;
    // The attributes themselves say which page they are for, not the list they came in: 1 is the
    // first page, 2 the following ones, and a list with any other result is dropped.
    switch (page_style_target(attributes)) {
    case 1: page_style_apply_attributes(m_firstPageStyle, *m_renderer, attributes); break;
    case 2: page_style_apply_attributes(m_nextPageStyle, *m_renderer, attributes); break;
    default: break;
    }
}

void TPRTRDRDocument::SetMastersFromStyles()
{
    if (m_firstPageMaster != nullptr)
        m_firstPageMaster->ApplyPageStyle(m_firstPageStyle);
    if (m_nextPageMaster != nullptr)
        m_nextPageMaster->ApplyPageStyle(m_nextPageStyle);
}

// ---------------------------------------------------------------------------
// Element calls

int TPRTRDRDocument::StartElementNamed(std::string_view name)
{
    const TArenaScope arena(&m_arena);
    try {
        // The caller gets 0 if the element is known and 443 if not. A parse_error from making an
        // object also ends in 0, so content nested too deep is passed over without stopping the
        // caller.
        return StartElementCall(name);
    } catch (const parse_error&) {
        // Nested deeper than objects may be: the element is not made.
        return 0;
    }
}

// ---------------------------------------------------------------------------
// The element calls: per element what its start and end do (null: not an
// element of the calls) and whether it acts inside DATA, where the others
// do nothing.

constexpr TPRTRDRDocument::TElementHandler TPRTRDRDocument::kCallElements[] = {
    {"DOCUMENT", &TPRTRDRDocument::CallStartDocument, &TPRTRDRDocument::EndDocument, true},
    {"DATA", &TPRTRDRDocument::StartData, &TPRTRDRDocument::EndData, true},
    {"PAGE_STYLE", &TPRTRDRDocument::CallStartPageStyle, &TPRTRDRDocument::CallEndPageStyle, true},
    {"PAGESTYLE", &TPRTRDRDocument::CallStartPageStyle, &TPRTRDRDocument::CallEndPageStyle, true},
    {"PAGE_FORMAT", &TPRTRDRDocument::CallStartPageFormat, &TPRTRDRDocument::CallEndPageFormat, true},
    {"PAGEFORMAT", &TPRTRDRDocument::CallStartPageFormat, &TPRTRDRDocument::CallEndPageFormat, true},
    {"BODY", &TPRTRDRDocument::IgnoreTag, &TPRTRDRDocument::IgnoreTag, true},
    {"TABLE", &TPRTRDRDocument::CallStartTable, &TPRTRDRDocument::CallEndTable, false},
    {"ROWFORMAT", &TPRTRDRDocument::CallStartRowFormat, &TPRTRDRDocument::IgnoreTag, false},
    {"ROW_FORMAT", &TPRTRDRDocument::CallStartRowFormat, &TPRTRDRDocument::IgnoreTag, false},
    {"COLUMN", &TPRTRDRDocument::CallStartColumn, &TPRTRDRDocument::IgnoreTag, false},
    {"TABLE_ROW", &TPRTRDRDocument::CallStartRow, &TPRTRDRDocument::CallEndRow, false},
    {"TR", &TPRTRDRDocument::CallStartRow, &TPRTRDRDocument::CallEndRow, false},
    {"TABLEROW", &TPRTRDRDocument::CallStartRow, &TPRTRDRDocument::CallEndRow, false},
    {"TABLE_HEADER", &TPRTRDRDocument::CallStartRow, &TPRTRDRDocument::CallEndTableHeader, false},
    {"CELL", &TPRTRDRDocument::CallStartCell, &TPRTRDRDocument::IgnoreTag, false},
    {"TD", &TPRTRDRDocument::CallStartCell, &TPRTRDRDocument::IgnoreTag, false},
    {"HEADER", &TPRTRDRDocument::CallStartRegion, &TPRTRDRDocument::CallEndRegion, false},
    {"FOOTER", &TPRTRDRDocument::CallStartRegion, &TPRTRDRDocument::CallEndRegion, false},
    {"AREA", &TPRTRDRDocument::CallStartArea, &TPRTRDRDocument::CallEndArea, false},
    {"BLOCK", &TPRTRDRDocument::CallStartBlock, &TPRTRDRDocument::CallEndBlock, false},
    {"PARAGRAPH", &TPRTRDRDocument::CallStartBlock, &TPRTRDRDocument::CallEndBlock, false},
    {"FIELD", &TPRTRDRDocument::CallStartField, &TPRTRDRDocument::CallEndField, false},
    {"IMAGE", &TPRTRDRDocument::CallStartImage, &TPRTRDRDocument::CallEndImage, true},
    {"B", &TPRTRDRDocument::StartFontStyle, &TPRTRDRDocument::EndFontStyle, false},
    {"I", &TPRTRDRDocument::StartFontStyle, &TPRTRDRDocument::EndFontStyle, false},
    {"U", &TPRTRDRDocument::StartFontStyle, &TPRTRDRDocument::EndFontStyle, false},
    {"BR", nullptr, &TPRTRDRDocument::EndLineBreak, false},
    {"PAGEFUNC", &TPRTRDRDocument::CallStartPageFunction, &TPRTRDRDocument::CallEndPageFunction, false},
    {"PAGEBREAK", &TPRTRDRDocument::CallStartPageBreak, &TPRTRDRDocument::EndPageBreak, false},
};

// The vocabularies' names are looked up in tables made at compile time from
// the lists above (core/nametable.h): one hash of the name as given, no
// upper-case copy.
const TPRTRDRDocument::TElementHandler* TPRTRDRDocument::FindCallElement(std::string_view name)
{
    // Names go into the table in the order of kCallElements, so the index found is also the index
    // of the handler entry.
    static constexpr auto kTable = make_name_table([] {
        std::array<std::string_view, std::size(kCallElements)> names{};
        for (size_t i = 0; i < names.size(); ++i)
            names[i] = kCallElements[i].name;
        return names;
    }());
    const int index = kTable.Find(name);
    return index < 0 ? nullptr : &kCallElements[index];
}

// True means that the name is known for this direction, not that its handler ran: a TABLE inside
// DATA does nothing and still counts as handled. BR has no start handler, so its start gives false
// and its end true.
bool TPRTRDRDocument::DispatchElement(const TElementHandler* element, std::string_view name,
                                      const TArgStringList& attributes, bool start)
{
    if (element == nullptr)
        return false;
    const TElementFn handler = start ? element->start : element->end;
    if (handler == nullptr)
        return false;
    // The handler gets both spellings: the upper-case one from the table, which it can compare
    // directly, and the name as the caller gave it.
    if (m_inDataElement == 0 || element->inData)
        (this->*handler)(TElementTag{element->name, name, attributes});
    return true;
}

int TPRTRDRDocument::StartElementCall(std::string_view name)
{
    // Element calls carry no attributes of their own; they follow one by one through SetAttribute
    // and go to whatever the start handler made current.
    static const TArgStringList kNoAttributes;
    return DispatchElement(FindCallElement(name), name, kNoAttributes, true) ? 0 : 443;
}

int TPRTRDRDocument::EndElementNamed(std::string_view name)
{
    const TArenaScope arena(&m_arena);
    try {
        return EndElementCall(name);
    } catch (const parse_error&) {
        return 0;
    }
}

int TPRTRDRDocument::EndElementCall(std::string_view name)
{
    static const TArgStringList kNoAttributes;
    return DispatchElement(FindCallElement(name), name, kNoAttributes, false) ? 0 : 443;
}

// --- What both vocabularies share ---

void TPRTRDRDocument::IgnoreTag(const TElementTag&) {}

void TPRTRDRDocument::StartData(const TElementTag&)
{
    // DATA counts only inside DOCUMENT. While it is open, most elements do nothing and text is
    // taken as image bytes or dropped.
    if (m_inDocumentElement != 0)
        m_inDataElement = 1;
}

void TPRTRDRDocument::EndData(const TElementTag&)
{
    if (m_inDocumentElement != 0)
        m_inDataElement = 0;
}

void TPRTRDRDocument::EndDocument(const TElementTag&) { m_inDocumentElement = 0; }

void TPRTRDRDocument::StartFontStyle(const TElementTag& tag) { SetFontStyle(tag.upperName, true); }

void TPRTRDRDocument::EndFontStyle(const TElementTag& tag) { SetFontStyle(tag.upperName, false); }

// Changes the font of the current object itself. Ending B sets 400 and not the earlier weight, so
// with B nested in B the first end already switches bold off.
void TPRTRDRDocument::SetFontStyle(std::string_view style, bool on)
{
    if (m_currentObject == nullptr)
        return;
    if (style == "B")
        m_currentObject->font.weight = on ? 700 : 400;
    else if (style == "I")
        m_currentObject->font.italic = on ? 1 : 0;
    else
        m_currentObject->font.underline = on ? 1 : 0;
}

// Sent as a text of just one line feed, which Characters keeps as a line break; within a longer
// text it would collapse to a space.
void TPRTRDRDocument::EndLineBreak(const TElementTag&) { Characters(uwstring(u"\n")); }

void TPRTRDRDocument::EndPageBreak(const TElementTag&)
{
    if (m_currentObject != nullptr && m_nestingDepth == 0) {
        // The object tested is normally the page break made at the start of the element, by now
        // with its attributes set. Afterwards content goes on in the container.
        PageBreakTest(m_currentObject);
        m_currentObject = EnsureContainer();
    }
}

// --- Start of an element call ---

void TPRTRDRDocument::CallStartDocument(const TElementTag&) { m_inDocumentElement = 1; }

// Chooses the style that SetAttribute writes to until the element ends: 1 at the start of the
// document, for all pages, and 2 later on, for the following pages only.
void TPRTRDRDocument::CallStartPageStyle(const TElementTag&) { m_attributeTarget = m_atDocumentStart != 0 ? 1 : 2; }

void TPRTRDRDocument::CallStartPageFormat(const TElementTag&)
{
    m_currentObject = Make<TPRTFOPageFormat>(m_currentObject);
}

void TPRTRDRDocument::CallStartTable(const TElementTag&)
{
    // The first page must exist before there is a container to use. Closing a row or block still
    // open places it ahead of the table, and dropping the old row format keeps earlier column
    // definitions out of this table.
    EnsureFirstPage();
    CloseOpenElement();
    DeleteRowFormat();
    if (m_currentObject == nullptr)
        m_currentObject = EnsureContainer();
    m_currentTable = m_currentObject = Make<TPRTFOTable>(m_currentObject);
}

void TPRTRDRDocument::CallStartRowFormat(const TElementTag&)
{
    EnsureTable();
    DeleteRowFormat();
    m_currentRowFormat = m_currentObject = Make<TPRTFORowFormat>(m_currentObject);
}

void TPRTRDRDocument::CallStartColumn(const TElementTag&)
{
    EnsureTable();
    // A COLUMN without a ROW_FORMAT gets a format made for it; further columns then join the same
    // one until a new TABLE or ROW_FORMAT drops it.
    if (m_currentRowFormat == nullptr)
        m_currentRowFormat = Make<TPRTFORowFormat>(EnsureContainer());
    m_currentObject = Make<TPRTFOColumnDef>(m_currentRowFormat, m_currentRowFormat);
}

void TPRTRDRDocument::CallStartRow(const TElementTag& tag)
{
    EnsureFirstPage();
    CloseOpenElement();
    EnsureTable();
    // The row is made in the container, not under the table object, so rows are paginated one at a
    // time as they end.
    auto* row = Make<TPRTFOTableRow>(EnsureContainer());
    row->headerRow = tag.upperName == "TABLE_HEADER" ? 1 : 0;
    m_currentRow = m_currentObject = row;
}

void TPRTRDRDocument::CallStartCell(const TElementTag&)
{
    EnsureFirstPage();
    // A cell belongs to a row; without one there is nothing to make it in.
    if (m_currentRow != nullptr)
        m_currentObject = Make<TPRTFOTableCell>(m_currentRow, m_currentRowFormat);
}

void TPRTRDRDocument::CallStartRegion(const TElementTag& tag)
{
    const bool header = tag.upperName == "HEADER";
    EnsureFirstPage();
    CloseOpenElement();
    // A depth above 0 keeps the ends of blocks and rows from paginating: the content stays in the
    // region's tree until the region itself is set up at its end.
    m_nestingDepth = 1;
    m_region = header ? regionHeader : regionFooter;
    if (m_currentPageMaster != nullptr) {
        TPRTFOObj* region = header ? m_currentPageMaster->headerRegion : m_currentPageMaster->footerRegion;
        // A new HEADER replaces the old content.
        ClearChildren(region);
        m_container = m_currentObject = region;
    }
}

void TPRTRDRDocument::CallStartArea(const TElementTag&)
{
    EnsureFirstPage();
    CloseOpenElement();
    // Ending an AREA that is still open takes one off again, so two in a row give 1, then 2, then
    // 1. The depth is above 0 while the old area is placed.
    ++m_nestingDepth;
    if (m_currentAreaObject != nullptr)
        EndElementCall("AREA");
    if (m_currentPageMaster != nullptr)
        m_currentAreaObject = m_container = m_currentObject = Make<TPRTFOArea>(m_currentPageMaster->bodyRegion);
    else
        m_currentAreaObject = m_container = m_currentObject = nullptr;
}

void TPRTRDRDocument::CallStartBlock(const TElementTag&)
{
    EnsureFirstPage();
    CloseOpenElement();
    m_currentParagraph = m_currentObject = Make<TPRTFOParagraph>(EnsureContainer());
}

void TPRTRDRDocument::CallStartField(const TElementTag& tag)
{
    EnsureFirstPage();
    CloseOpenElementForField();
    // The node gathers the attributes and text of the field while the element is open. The
    // document owns it, so it is still there for the field object after the element has ended.
    auto* node = new TXMLFieldNode(this, nullptr, std::string(tag.name));
    m_fieldNodes.push_back(node);
    m_currentFieldNode = node;
    if (m_currentObject == nullptr || !m_currentObject->IsInTableRow())
        m_currentObject = EnsureParagraphForInline();
    m_currentFieldObject = m_currentObject = Make<TPRTFOField>(m_currentObject, node);
}

void TPRTRDRDocument::CallStartImage(const TElementTag&)
{
    // Inside DATA no object is made: the element only announces an image whose bytes follow as
    // text.
    if (m_inDataElement != 0) {
        StartDataImage("system");
        return;
    }
    EnsureFirstPage();
    if (m_currentObject == nullptr || !m_currentObject->IsInTableRow())
        m_currentObject = EnsureParagraphForInline();
    m_currentImage = m_currentObject = Make<TPRTFOImage>(m_currentObject);
}

void TPRTRDRDocument::CallStartPageFunction(const TElementTag&)
{
    if (m_currentObject != nullptr)
        m_currentObject = Make<TPRTFOPageFunc>(m_currentObject);
}

void TPRTRDRDocument::CallStartPageBreak(const TElementTag&)
{
    if (m_currentObject == nullptr || m_nestingDepth != 0)
        return;
    // Content before the break has to be finished first. Closing an element can change the current
    // object, which is why it is tested again below.
    FlushGroup();
    CloseOpenElement();
    m_currentObject = Make<TPRTFOPageBreak>(m_currentObject != nullptr ? m_currentObject : EnsureContainer());
}

// --- End of an element call ---

void TPRTRDRDocument::CallEndPageStyle(const TElementTag&)
{
    // SetAttribute has written to the first page's style and the next page's style alike for
    // target 1, and here the first one goes to both masters. For target 2 the first master keeps
    // its style.
    if (m_attributeTarget == 1) {
        // Given at the start: one style for every page.
        if (m_firstPageMaster != nullptr)
            m_firstPageMaster->ApplyPageStyle(m_firstPageStyle);
        if (m_nextPageMaster != nullptr)
            m_nextPageMaster->ApplyPageStyle(m_firstPageStyle);
    } else if (m_attributeTarget == 2) {
        if (m_nextPageMaster != nullptr)
            m_nextPageMaster->ApplyPageStyle(m_nextPageStyle);
    }
    m_attributeTarget = 0;
}

void TPRTRDRDocument::CallEndPageFormat(const TElementTag&)
{
    if (m_currentObject == nullptr)
        return;
    TPRTFOObj* object = m_currentObject;
    // Laid out at the end because the attributes arrive between start and end. If something else
    // is current, the call only moves up one level.
    if (object->kind == foPageFormat)
        object->Layout(m_bodyRegionArea);
    m_currentObject = object->parent;
}

void TPRTRDRDocument::CallEndTable(const TElementTag&)
{
    CloseOpenElement();
    // The flow must let go of this table's header, or it would carry over to content after the
    // table. The row format stays until the next TABLE or ROW_FORMAT.
    m_flow->SetTableHeader(nullptr);
    m_currentTable = nullptr;
}

void TPRTRDRDocument::CallEndTableHeader(const TElementTag&)
{
    if (m_currentRow != nullptr)
        EndTableHeader();
}

void TPRTRDRDocument::CallEndRow(const TElementTag&)
{
    if (m_currentRow == nullptr)
        return;
    TPRTFOObj* row = m_currentRow;
    // Has to come before pagination, so that the row is laid out with its column definitions. In a
    // region or area the row is not paginated but stays in its container.
    static_cast<TPRTFOTableRow*>(row)->ApplyRowFormat(m_currentRowFormat);
    m_currentRow = nullptr;
    if (m_nestingDepth == 0)
        PaginateRow(row);
    m_currentObject = EnsureContainer();
}

void TPRTRDRDocument::CallEndBlock(const TElementTag&)
{
    if (m_currentParagraph == nullptr)
        return;
    TPRTFOObj* paragraph = m_currentParagraph;
    // Cleared before pagination, so that nothing called from there takes the paragraph for one
    // still open and ends it twice.
    m_currentParagraph = nullptr;
    if (m_nestingDepth == 0) {
        PaginateBlock(paragraph);
        m_currentObject = EnsureContainer();
    } else {
        MoveUpFrom(paragraph);
    }
}

void TPRTRDRDocument::CallEndField(const TElementTag&)
{
    if (m_currentFieldObject == nullptr)
        return;
    m_currentObject = m_currentFieldObject->parent;
    m_currentFieldObject = nullptr;
    m_currentFieldNode = nullptr;
}

void TPRTRDRDocument::CallEndImage(const TElementTag&)
{
    if (m_inDataElement != 0) {
        m_inDataImage = 0;
    } else if (m_currentImage != nullptr) {
        m_currentObject = m_currentImage->parent;
        m_currentImage = nullptr;
    }
}

void TPRTRDRDocument::CallEndRegion(const TElementTag& tag) { SetUpRegionArea(tag.upperName == "HEADER"); }

void TPRTRDRDocument::CallEndArea(const TElementTag&)
{
    // Without an open AREA there is nothing to end.
    if (m_currentAreaObject == nullptr)
        return;
    TPRTFOObj* areaObject = m_currentAreaObject;
    m_currentAreaObject = nullptr;
    PlaceAreaObject(areaObject);
    // Stops at 0, the depth at which blocks and rows are paginated.
    if (m_nestingDepth > 0)
        --m_nestingDepth;
    m_container = m_currentObject = m_currentPageMaster != nullptr ? m_currentPageMaster->bodyRegion : nullptr;
}

void TPRTRDRDocument::CallEndPageFunction(const TElementTag&)
{
    if (m_currentObject != nullptr)
        m_currentObject = m_currentObject->parent;
}

// Offers the attribute to an open page style first, then to DATA, the field node and the current
// object, and last to the document itself. 0 means taken; 440 means there was no object to take
// it, and otherwise the object's own result is returned.
int TPRTRDRDocument::SetAttribute(const std::string& name, const std::string& value)
{
    const TArenaScope arena(&m_arena);
    if (m_attributeTarget != 0 && m_renderer) {
        if (m_attributeTarget == 1)
            page_style_set_attribute(m_firstPageStyle, *m_renderer, name, value);
        // Only the next page's style decides whether the name counts as known. An unknown one goes
        // on to the tests below.
        if (page_style_set_attribute(m_nextPageStyle, *m_renderer, name, value) == 0)
            return 0;
    }
    if (m_inDataElement != 0) {
        SetDataImageAttribute(name, value);
        return 0;
    }
    if (m_currentFieldNode != nullptr)
        m_currentFieldNode->SetAttribute(name, value);
    int result = 440;
    if (m_currentObject != nullptr) {
        // Taken here and not passed to the object; TakePrintAsXml picks up the request.
        if (ReportMode() && ascii_equal_nocase(name, "PRINTXML") && ascii_equal_nocase(value, "TRUE")) {
            m_printAsXml = 1;
            return 0;
        }
        result = m_currentObject->SetAttribute(name, value);
    }
    if (result == 0)
        return 0;
    // Comes after the current object, so an object with a FORMAT attribute of its own wins. The
    // name is used when Begin next loads the page style.
    if (ascii_equal_nocase(name, "FORMAT") || ascii_equal_nocase(name, "PAGEFORMAT")) {
        SetPageFormatName(value);
        return 0;
    }
    // Document information is reported as taken even without a renderer, in which case it is lost.
    if (starts_with(name, "PDF_INFO_", true) || starts_with(name, "PDF_ROOTINFO_", true)) {
        if (m_renderer)
            m_renderer->SetProperty(name, value);
        return 0;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Text

void TPRTRDRDocument::Characters(const uwstring& input)
{
    const TArenaScope arena(&m_arena);
    if (m_inDataElement != 0) {
        if (m_inDataImage != 0) {
            std::string bytes;
            // Each UTF-16 unit stands for one byte and only its low eight bits are kept: 0x00FF
            // gives FF.
            bytes.reserve(static_cast<size_t>(input.length()));
            for (int32_t i = 0; i < input.length(); ++i)
                bytes.push_back(static_cast<char>(input[i] & 0xFF));
            // A key stored before keeps its bytes (later pieces of a cut text).
            image_manager().AddImage(m_dataImagePartition, m_dataImageLanguage, m_dataImageName, "LYT",
                                     std::move(bytes));
        }
        return;
    }
    // The node gets the text as it came, before white space is collapsed for the layout.
    if (m_currentFieldNode != nullptr)
        m_currentFieldNode->AppendText(input);

    const bool inRow = m_currentObject != nullptr && m_currentObject->IsInTableRow();
    // A form feed breaks the page only as a text of its own and outside rows, regions and areas;
    // in those places it is swallowed.
    if (input.length() == 1 && input[0] == u'\f') {
        if (m_nestingDepth == 0 && m_currentObject != nullptr && !inRow)
            ForcedPageBreak();
        return;
    }
    // Must be tested before collapsing, which would turn the line feed into a space.
    if (input.length() == 1 && input[0] == u'\n') {
        if (!inRow && EnsureContainer() != nullptr && m_currentParagraph == nullptr)
            MakeImplicitParagraph();
        AddTextToCurrent(input);
        return;
    }
    if (is_spaces_only(input)) {
        const uwstring text = m_collapseWhiteSpace != 0 ? uwstring(u" ") : input;
        // The EnsureContainer call in the test also fills m_container, in which the paragraph is
        // made.
        if (!inRow && EnsureContainer() != nullptr && m_currentParagraph == nullptr) {
            // Not under the keep group and not marked implicit.
            m_currentParagraph = m_currentObject = Make<TPRTFOParagraph>(m_container);
        }
        AddTextToCurrent(text);
        return;
    }
    // A text that collapsing leaves as it is goes on without a copy.
    const bool collapse = m_collapseWhiteSpace != 0 && !is_collapsed(input);
    uwstring collapsed;
    if (collapse)
        collapsed = collapse_white_space(input);
    const uwstring& text = collapse ? collapsed : input;
    // Cells and text at a fixed place take text directly; a paragraph opened here would pull it
    // out of them.
    if (inRow || (m_currentObject != nullptr && m_currentObject->kind == foTextAt)) {
        AddTextToCurrent(text);
        return;
    }
    if (EnsureContainer() != nullptr && m_currentParagraph == nullptr) {
        // Outside report mode a block group is opened first, and MakeImplicitParagraph then uses
        // it if it has become the keep group. A paragraph already open skips all this and simply
        // grows.
        if (!ReportMode()) {
            static const TArgStringList noAttributes;
            OpenBlockGroup(m_container, noAttributes);
        }
        MakeImplicitParagraph();
    }
    AddTextToCurrent(text);
}
