// Report markup as XML: the structural vocabulary (document, data,
// documentstyle, pagestyle, pageformat, body, header-content,
// footer-content, pageno, svg) and the HTML-like one (BLOCK, TABLE, TR, TD,
// UL, OL, LI, P, H1-H5, FONT, SPAN, BR, FF, PAGEBREAK, VERT, TEXTAT, ...).
// Start tags carry their attributes: the new object takes them as style
// properties, and names nobody knows are ignored.
#include <array>
#include <initializer_list>

#include "core/exceptions.h"
#include "core/nametable.h"
#include "core/strutil.h"
#include "formatting/area.h"
#include "formatting/foobj.h"
#include "formatting/fosvg.h"
#include "formatting/reportdoc.h"
#include "formatting/reportdocsvg.h"
#include "formatting/xmltree.h"

namespace {

// Names match without regard to letter case and the first match wins. When nothing matches, *value
// keeps what it held, so callers preset it with the default they want, such as an empty string.
bool has_attribute(const TArgStringList& attributes, const char* name, std::string* value = nullptr)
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

// Callers run this before ApplyStyle, so margins given by the tag come after the zeros and are not
// wiped by them.
void zero_margins(TPRTFOObj* object) { object->margins.SetAll(0); }

// The left and right margins keep the values the object was made with.
void zero_vertical_margins(TPRTFOObj* object)
{
    object->margins.top = 0;
    object->margins.bottom = 0;
}

// The attributes with the defaults of a named style behind them.
TArgStringList with_named_style(const TArgStringList& attributes, const std::string& style)
{
    TArgStringList merged{false, dupAccept, true};
    // Without a host there is no source of named styles, so the tag's own attributes are used
    // alone.
    if (TDocumentHost* host = document_host())
        host->NamedStyleAttributes(attributes, merged, style);
    else
        merged = attributes;
    return merged;
}

}  // namespace

// ---------------------------------------------------------------------------
// The vocabulary: per element what its start and end tags do (null: the tag
// means nothing) and whether it acts inside DATA, where everything else is
// ignored.

constexpr TPRTRDRDocument::TElementHandler TPRTRDRDocument::kXmlElements[] = {
    {"DOCUMENT", &TPRTRDRDocument::XmlStartDocument, &TPRTRDRDocument::EndDocument, true},
    {"DATA", &TPRTRDRDocument::StartData, &TPRTRDRDocument::EndData, true},
    {"PAGEFORMAT", &TPRTRDRDocument::XmlStartPageFormat, &TPRTRDRDocument::XmlEndPageFormat, true},
    {"DOCUMENTSTYLE", &TPRTRDRDocument::XmlStartDocumentStyle, &TPRTRDRDocument::XmlEndDocumentStyle, false},
    {"PAGESTYLE", &TPRTRDRDocument::XmlStartPageStyle, nullptr, false},
    {"BODY", &TPRTRDRDocument::XmlStartBody, &TPRTRDRDocument::XmlEndBody, false},
    {"HEADER-CONTENT", &TPRTRDRDocument::XmlStartQueue, &TPRTRDRDocument::XmlEndQueue, false},
    {"FOOTER-CONTENT", &TPRTRDRDocument::XmlStartQueue, &TPRTRDRDocument::XmlEndQueue, false},
    {"BLOCK", &TPRTRDRDocument::XmlStartBlock, &TPRTRDRDocument::XmlEndBlock, false},
    {"PARAGRAPH", &TPRTRDRDocument::XmlStartBlock, &TPRTRDRDocument::XmlEndBlock, false},
    {"FIELD", &TPRTRDRDocument::XmlStartField, &TPRTRDRDocument::XmlEndField, false},
    {"TABLE", &TPRTRDRDocument::XmlStartTable, &TPRTRDRDocument::XmlEndTable, false},
    {"TR", &TPRTRDRDocument::XmlStartRow, &TPRTRDRDocument::XmlEndNested, false},
    {"TD", &TPRTRDRDocument::XmlStartCell, &TPRTRDRDocument::XmlEndNested, false},
    {"CELL", &TPRTRDRDocument::XmlStartCell, &TPRTRDRDocument::XmlEndNested, false},
    {"HEADER", &TPRTRDRDocument::XmlStartRegion, &TPRTRDRDocument::XmlEndRegion, false},
    {"FOOTER", &TPRTRDRDocument::XmlStartRegion, &TPRTRDRDocument::XmlEndRegion, false},
    {"AREA", &TPRTRDRDocument::XmlStartArea, &TPRTRDRDocument::XmlEndDelayed, false},
    {"IMAGE", &TPRTRDRDocument::XmlStartImage, &TPRTRDRDocument::XmlEndImage, false},
    {"B", &TPRTRDRDocument::StartFontStyle, &TPRTRDRDocument::EndFontStyle, false},
    {"I", &TPRTRDRDocument::StartFontStyle, &TPRTRDRDocument::EndFontStyle, false},
    {"U", &TPRTRDRDocument::StartFontStyle, &TPRTRDRDocument::EndFontStyle, false},
    {"UL", &TPRTRDRDocument::XmlStartList, &TPRTRDRDocument::XmlEndNested, false},
    {"OL", &TPRTRDRDocument::XmlStartList, &TPRTRDRDocument::XmlEndNested, false},
    {"LI", &TPRTRDRDocument::XmlStartListItem, &TPRTRDRDocument::XmlEndNested, false},
    {"P", &TPRTRDRDocument::XmlStartParagraph, &TPRTRDRDocument::XmlEndNested, false},
    {"H1", &TPRTRDRDocument::XmlStartHeading, &TPRTRDRDocument::XmlEndNested, false},
    {"H2", &TPRTRDRDocument::XmlStartHeading, &TPRTRDRDocument::XmlEndNested, false},
    {"H3", &TPRTRDRDocument::XmlStartHeading, &TPRTRDRDocument::XmlEndNested, false},
    {"H4", &TPRTRDRDocument::XmlStartHeading, &TPRTRDRDocument::XmlEndNested, false},
    {"H5", &TPRTRDRDocument::XmlStartHeading, &TPRTRDRDocument::XmlEndNested, false},
    {"FONT", &TPRTRDRDocument::XmlStartFont, &TPRTRDRDocument::XmlEndFont, false},
    {"SPAN", &TPRTRDRDocument::XmlStartFont, &TPRTRDRDocument::XmlEndFont, false},
    {"BR", nullptr, &TPRTRDRDocument::EndLineBreak, false},
    {"FF", &TPRTRDRDocument::XmlStartFormFeed, nullptr, false},
    {"PAGEBREAK", &TPRTRDRDocument::XmlStartPageBreak, &TPRTRDRDocument::EndPageBreak, false},
    {"VERT", &TPRTRDRDocument::XmlStartVertSpace, &TPRTRDRDocument::XmlEndVertSpace, false},
    {"TEXTAT", &TPRTRDRDocument::XmlStartTextAt, &TPRTRDRDocument::XmlEndDelayed, false},
    {"PAGENO", &TPRTRDRDocument::XmlStartPageNumber, nullptr, false},
    {"PAGEFUNC", &TPRTRDRDocument::XmlStartPageFunction, nullptr, false},
    {"PRINTCONTEXT", &TPRTRDRDocument::XmlStartPrintContext, nullptr, false},
    {"PROTECT", &TPRTRDRDocument::XmlStartProtect, nullptr, false},
    {"UNPROTECT", &TPRTRDRDocument::XmlStartUnprotect, nullptr, false},
    {"PAGECONTROL", &TPRTRDRDocument::XmlStartPageControl, nullptr, false},
    {"VAR", &TPRTRDRDocument::XmlStartVariableText, &TPRTRDRDocument::XmlEndVariableText, false},
    {"SVG", &TPRTRDRDocument::XmlStartSvg, &TPRTRDRDocument::XmlEndSvg, false},
};

// The name table is filled in the order of kXmlElements, so the index it finds is also the index
// of the handler row. A new element therefore needs only a new row. An unknown name gives null,
// which DispatchElement accepts and treats as a tag without effect.
const TPRTRDRDocument::TElementHandler* TPRTRDRDocument::FindXmlElement(std::string_view name)
{
    static constexpr auto kTable = make_name_table([] {
        std::array<std::string_view, std::size(kXmlElements)> names{};
        for (size_t i = 0; i < names.size(); ++i)
            names[i] = kXmlElements[i].name;
        return names;
    }());
    const int index = kTable.Find(name);
    return index < 0 ? nullptr : &kXmlElements[index];
}

void TPRTRDRDocument::XmlStartElement(const std::string& name, const TArgStringList& attributes)
{
    // The objects the handlers make belong in the document's arena, so the scope has to be open
    // before a handler runs. The other XML entry points open it for the same reason.
    const TArenaScope arena(&m_arena);
    // This comes before the lookup, so a picture element that shares its name with a report
    // element goes to the picture and creates no formatting object.
    if (m_svgCapture != 0) {
        m_svgCaptureObject->StartElement(name, attributes);
        return;
    }
    try {
        DispatchElement(FindXmlElement(name), name, attributes, true);
    } catch (const parse_error&) {
        // Nested deeper than objects may be: the element is not made.
    }
}

void TPRTRDRDocument::XmlEndElement(const std::string& name)
{
    const TArenaScope arena(&m_arena);
    if (m_svgCapture != 0) {
        // Only the end tag of the outermost svg stops the capture. In
        // <svg><g><svg></svg></g></svg> the first svg end tag arrives at nested depth 1 and goes
        // to the picture; the second arrives at depth 0 and falls through to the vocabulary.
        if (!ascii_equal_nocase(name, "SVG") || m_svgCaptureObject->NestedSvgDepth() > 0) {
            m_svgCaptureObject->EndElement(name);
            return;
        }
        // The capture is switched off and lets go of the picture before XmlEndSvg runs, so later
        // events reach the document again and none of them can still be built into the finished
        // picture.
        m_svgCapture = 0;
        m_svgCaptureObject->SetPicture(nullptr);
    }
    try {
        static const TArgStringList kNoAttributes;
        DispatchElement(FindXmlElement(name), name, kNoAttributes, false);
    } catch (const parse_error&) {
    }
}

// ---------------------------------------------------------------------------
// Start tags

void TPRTRDRDocument::XmlStartDocument(const TElementTag& tag)
{
    m_inDocumentElement = 1;
    // A document that Begin has already prepared keeps its page list; otherwise the list is reset
    // here, before any page is started.
    if (m_begun == 0)
        ResetPages();
    std::string format;
    // A format name is loaded only when the tag has no style attribute; with both present, format
    // is not looked at.
    if (!has_attribute(tag.attributes, "style") && has_attribute(tag.attributes, "format", &format)) {
        LoadPageStyle(format);
        m_collapseWhiteSpace = m_defaultCollapse;
    }
    std::string version;
    // Without the attribute (or a number in it) objects inherit no break settings.
    SetVersion(has_attribute(tag.attributes, "version", &version) ? str_to_double(version) : 0.0);
}

// The object stays current until its end tag, where XmlEndPageFormat lays it out against the body
// region area.
void TPRTRDRDocument::XmlStartPageFormat(const TElementTag& tag)
{
    TPRTFOObj* format = Make<TPRTFOPageFormat>(m_currentObject);
    format->ApplyStyle(tag.attributes);
    m_currentObject = format;
}

void TPRTRDRDocument::XmlStartDocumentStyle(const TElementTag& tag) { ApplyDocumentStyle(tag.attributes); }

// PAGESTYLE has no end handler. SetMastersFromStyles runs at the end of DOCUMENTSTYLE, when the
// page styles nested in it have been read.
void TPRTRDRDocument::XmlStartPageStyle(const TElementTag& tag) { ApplyPageStyleAttributes(tag.attributes); }

void TPRTRDRDocument::XmlStartBody(const TElementTag&)
{
    // AtTopLevel tests for this region, so from here on blocks, tables and images outside any
    // nested area are paginated by themselves.
    m_region = regionBody;
    EnsureFirstPage();
    // The master is read after EnsureFirstPage, since starting the first page can choose it.
    // Without a master both pointers become null, and EnsureContainer has to find the container
    // later.
    m_container = m_currentObject = m_currentPageMaster != nullptr ? m_currentPageMaster->bodyRegion : nullptr;
}

void TPRTRDRDocument::XmlStartBlock(const TElementTag& tag)
{
    TPRTFOObj* parent = nullptr;
    // A block at the top level may join a keep group, which then becomes its parent; with no group
    // it hangs under the current object. Inside a header, area or queue it simply becomes a child
    // of whatever is open and is laid out with that.
    if (AtTopLevel()) {
        EnsureFirstPage();
        TPRTFOGroup* group = OpenBlockGroup(EnsureContainer(), tag.attributes);
        parent = group != nullptr ? static_cast<TPRTFOObj*>(group) : m_currentObject;
    } else {
        // In report mode a block may arrive with no object open, so a page is started before the
        // current object is read as the parent.
        if (m_currentObject == nullptr && ReportMode())
            EnsureFirstPage();
        parent = m_currentObject;
    }
    TPRTFOObj* paragraph = Make<TPRTFOParagraph>(parent);
    zero_vertical_margins(paragraph);
    paragraph->ApplyStyle(tag.attributes);
    // The paragraph is also remembered apart from the current object, because elements inside it
    // move the current object and XmlEndBlock must still find the paragraph to paginate.
    m_currentParagraph = m_currentObject = paragraph;
}

void TPRTRDRDocument::XmlStartField(const TElementTag& tag)
{
    EnsureFirstPage();
    // The previous open element is ended before the new node is made, so that its attributes and
    // text stay with its own node.
    CloseOpenElementForField();
    auto* node = new TXMLFieldNode(this, nullptr, std::string(tag.name));
    for (int i = 0; i < tag.attributes.Count(); ++i)
        node->SetAttribute(tag.attributes.Key(i), tag.attributes.Value(i));
    m_fieldNodes.push_back(node);
    m_currentFieldNode = node;
    // A field needs a paragraph to flow in, so one is found or made. Inside a table row the
    // current object already serves as the parent, and a paragraph under the container would take
    // the field out of its row.
    if (m_currentObject == nullptr || !m_currentObject->IsInTableRow())
        m_currentObject = EnsureParagraphForInline();
    TPRTFOObj* field = Make<TPRTFOField>(m_currentObject, node);
    field->ApplyStyle(tag.attributes);
    m_currentFieldObject = m_currentObject = field;
}

// A table in a cell or paragraph becomes a real table object. Elsewhere the tag makes a table row
// that acts as the outer row: TR elements nest under it, and XmlEndTable paginates it as one unit.
// For a TABLE with two TR, each TR end steps back to the outer row, which m_currentRow holds until
// the table ends.
void TPRTRDRDocument::XmlStartTable(const TElementTag& tag)
{
    // This is tested first, because a table inside an open top-level block also satisfies
    // AtTopLevel and would otherwise be paginated apart from its block.
    const bool inlineHost = m_currentObject != nullptr &&
        (m_currentObject->kind == foTableCell || m_currentObject->kind == foParagraph) &&
        !m_currentObject->ParagraphFlag();
    if (inlineHost) {
        // A table inside a cell or paragraph is laid out as part of it.
        m_currentObject = Make<TPRTFOTable>(m_currentObject);
    } else if (AtTopLevel()) {
        EnsureFirstPage();
        TPRTFOGroup* group = OpenBlockGroup(EnsureContainer(), tag.attributes);
        TPRTFOObj* row = Make<TPRTFOTableRow>(group != nullptr ? static_cast<TPRTFOObj*>(group) : m_currentObject);
        m_currentRow = m_currentObject = row;
        row->ApplyStyle(tag.attributes);
    } else if (m_currentParagraph == nullptr) {
        TPRTFOObj* row = Make<TPRTFOTableRow>(m_currentObject);
        m_currentRow = m_currentObject = row;
        row->ApplyStyle(tag.attributes);
    }
}

void TPRTRDRDocument::XmlStartRow(const TElementTag& tag)
{
    TPRTFOObj* row = Make<TPRTFOTableRow>(m_currentObject);
    zero_margins(row);
    row->ApplyStyle(tag.attributes);
    // m_currentRow is left alone: it stands for the outer row of the table, which XmlEndTable and
    // XmlStartImage rely on, not for the TR being read.
    m_currentObject = row;
}

void TPRTRDRDocument::XmlStartCell(const TElementTag& tag)
{
    TPRTFOObj* cell = Make<TPRTFOTableCell>(m_currentObject, nullptr);
    zero_margins(cell);
    cell->ApplyStyle(tag.attributes);
    m_currentObject = cell;
}

void TPRTRDRDocument::XmlStartRegion(const TElementTag& tag)
{
    m_region = tag.upperName == "HEADER" ? regionHeader : regionFooter;
    // A depth of 1 makes AtTopLevel false, so the content is collected rather than paginated on
    // the body. XmlEndRegion sets the depth back to 0.
    m_nestingDepth = 1;
}

void TPRTRDRDocument::XmlStartArea(const TElementTag& tag)
{
    // The raised depth keeps the content from being paginated piece by piece. For an AREA in the
    // body it goes from 0 to 1, a BLOCK inside just hangs under the area, and the end tag, seeing
    // depth 1, places the whole and returns to 0.
    ++m_nestingDepth;
    // The area is wrapped in a delayed object, which XmlEndDelayed looks for by its kind when it
    // places the area.
    TPRTFOObj* delayed = Make<TPRTFODelayed>(m_currentObject);
    TPRTFOObj* area = Make<TPRTFOArea>(delayed);
    area->ApplyStyle(tag.attributes);
    m_currentObject = area;
}

void TPRTRDRDocument::XmlStartImage(const TElementTag& tag)
{
    TPRTFOObj* parent = nullptr;
    // An image directly in a table gets a cell of its own under the outer row, and the attributes
    // style both cell and image. XmlEndImage steps up once more to leave that cell.
    if (m_currentRow != nullptr) {
        TPRTFOObj* cell = Make<TPRTFOTableCell>(m_currentRow, nullptr);
        zero_margins(cell);
        cell->ApplyStyle(tag.attributes);
        parent = cell;
    } else if (!AtTopLevel()) {
        parent = m_currentObject;
    } else {
        EnsureFirstPage();
        TPRTFOGroup* group = OpenBlockGroup(EnsureContainer(), tag.attributes);
        parent = group != nullptr ? static_cast<TPRTFOObj*>(group) : m_currentObject;
    }
    TPRTFOObj* image = Make<TPRTFOImage>(parent);
    image->ApplyStyle(tag.attributes);
    m_currentImage = m_currentObject = image;
}

void TPRTRDRDocument::XmlStartList(const TElementTag& tag)
{
    if (m_currentObject == nullptr)
        return;
    TPRTFOObj* list = tag.upperName == "UL" ? static_cast<TPRTFOObj*>(Make<TPRTFOUnorderedList>(m_currentObject))
                                            : static_cast<TPRTFOObj*>(Make<TPRTFOOrderedList>(m_currentObject));
    // Unlike most start tags, a list reads its attributes as list properties rather than as a
    // style.
    list->ApplyListProperties(tag.attributes);
    m_currentObject = list;
}

void TPRTRDRDocument::XmlStartListItem(const TElementTag& tag)
{
    if (m_currentObject == nullptr)
        return;
    TPRTFOObj* item = Make<TPRTFOListItem>(m_currentObject);
    item->ApplyStyle(with_named_style(tag.attributes, "LI"));
    m_currentObject = item;
}

void TPRTRDRDocument::XmlStartParagraph(const TElementTag& tag) { StartInlineParagraph(tag.attributes); }

void TPRTRDRDocument::XmlStartHeading(const TElementTag& tag)
{
    // StartInlineParagraph merges the P style in turn, so an H2 is looked up in three layers: the
    // attributes of the tag, then the H2 style, then the P style.
    StartInlineParagraph(with_named_style(tag.attributes, std::string(tag.upperName)));
}

void TPRTRDRDocument::XmlStartFont(const TElementTag& tag)
{
    if (m_currentObject == nullptr)
        return;
    // FONT and SPAN make no object: they change the font of the current object and save the old
    // one for the end tag. The pair relies on the same object being current at both tags.
    m_fontStack.push_back(m_currentObject->font);
    m_currentObject->ApplyFontProperties(tag.attributes);
}

void TPRTRDRDocument::XmlStartFormFeed(const TElementTag&)
{
    // The keep group is flushed first, so content that was waiting in it comes before the new page
    // and not after it.
    FlushGroup();
    NewPage();
}

void TPRTRDRDocument::XmlStartPageBreak(const TElementTag& tag)
{
    // A break is taken only outside headers, footers and areas, whose content is placed as a
    // whole.
    if (m_currentObject == nullptr || m_nestingDepth != 0)
        return;
    FlushGroup();
    TPRTFOObj* pageBreak = Make<TPRTFOPageBreak>(m_currentObject);
    pageBreak->ApplyStyle(tag.attributes);
    m_currentObject = pageBreak;
}

void TPRTRDRDocument::XmlStartVertSpace(const TElementTag& tag)
{
    // A top-level vertical space ends the keep group before it. Inside an area or a queue the
    // space is just one more child.
    if (AtTopLevel())
        FlushGroup();
    TPRTFOObj* space = Make<TPRTFOVertSpace>(m_currentObject);
    zero_vertical_margins(space);
    space->ApplyStyle(tag.attributes);
    m_currentVertSpace = m_currentObject = space;
}

void TPRTRDRDocument::XmlStartTextAt(const TElementTag& tag)
{
    if (m_currentObject == nullptr)
        return;
    // The depth and the delayed wrapper work as for AREA, and both elements share XmlEndDelayed.
    ++m_nestingDepth;
    TPRTFOObj* delayed = Make<TPRTFODelayed>(m_currentObject);
    TPRTFOObj* textAt = Make<TPRTFOTextAt>(delayed);
    textAt->ApplyStyle(tag.attributes);
    m_currentObject = textAt;
}

void TPRTRDRDocument::XmlStartPageNumber(const TElementTag&)
{
    // The current object does not change, so text after the page number continues in the same
    // parent and the element needs no end handler.
    if (m_currentObject != nullptr)
        Make<TPRTFOPageFunc>(m_currentObject);
}

void TPRTRDRDocument::XmlStartPageFunction(const TElementTag& tag)
{
    if (m_currentObject != nullptr)
        Make<TPRTFOPageFunc>(m_currentObject)->ApplyStyle(tag.attributes);
}

void TPRTRDRDocument::XmlStartPrintContext(const TElementTag& tag) { PrintContext(tag.attributes); }

void TPRTRDRDocument::XmlStartProtect(const TElementTag&)
{
    if (m_currentObject != nullptr && m_nestingDepth == 0) {
        // A group already open is placed before the protected one starts, so the two are not kept
        // together. The new group becomes the current object and collects what follows until a
        // flush; the end tag of PROTECT has no effect, and UNPROTECT is what closes the group.
        FlushGroup();
        m_currentObject = m_flow->OpenProtectedGroup(EnsureContainer());
    }
}

void TPRTRDRDocument::XmlStartUnprotect(const TElementTag&)
{
    if (KeepGroup() != nullptr && m_nestingDepth == 0)
        FlushGroup();
}

void TPRTRDRDocument::XmlStartPageControl(const TElementTag& tag)
{
    if (m_currentObject != nullptr)
        Make<TPRTFOPageControl>(m_currentObject)->ApplyStyle(tag.attributes);
}

void TPRTRDRDocument::XmlStartVariableText(const TElementTag&)
{
    // White space is kept as written while variable text is read, and XmlEndVariableText goes back
    // to the document's default rather than to the value before this tag.
    m_collapseWhiteSpace = 0;
    m_variableText = 1;
}

void TPRTRDRDocument::XmlStartSvg(const TElementTag& tag)
{
    auto* svg = Make<TPRTFOSVGImage>(m_currentObject);
    svg->ApplyStyle(tag.attributes);
    m_currentSVG = m_currentObject = svg;
    m_svgCaptureObject->SetPicture(svg->Picture());
    // From the next event on, everything goes to the capture. This comes after the svg object has
    // been styled and its picture handed over, so the capture has a target from its first event.
    m_svgCapture = 1;
}

void TPRTRDRDocument::StartInlineParagraph(const TArgStringList& attributes)
{
    if (m_inDataElement != 0 || m_currentObject == nullptr)
        return;
    TPRTFOObj* paragraph = Make<TPRTFOInlineParagraph>(m_currentObject);
    const TArgStringList merged = with_named_style(attributes, "P");
    paragraph->ApplyStyle(merged);
    // The style operations of an inline paragraph leave fonts alone, but
    // headings are made of their named fonts (bold, larger).
    paragraph->ApplyFontProperties(merged);
    m_currentObject = paragraph;
}

void TPRTRDRDocument::XmlStartQueue(const TElementTag& tag)
{
    const bool header = tag.upperName == "HEADER-CONTENT";
    const char* prefix = header ? "header-" : "footer-";
    TPRTFOObj* queue = nullptr;
    // Inside the body the queue is dynamic: it hangs in the flow and takes effect where it is
    // placed. Elsewhere it is a static queue owned by the document and kept in m_queues for the
    // final page pass.
    if (m_region == regionBody) {
        queue = Make<TPRTFOQueue>(m_currentObject, std::string(prefix) + "dynamic");
        // Changing the region makes AtTopLevel false, so blocks in the queue are collected under
        // it and not paginated on the body.
        m_region = header ? regionDynamicHeader : regionDynamicFooter;
    } else {
        std::string name;
        has_attribute(tag.attributes, "name", &name);
        // The name attribute completes the queue name: name="left" on HEADER-CONTENT gives
        // "header-left", and a missing attribute leaves just "header-".
        auto* staticQueue = new TPRTFOQueue(static_cast<TPRTDocument*>(this), std::string(prefix) + name);
        m_queues.push_back(staticQueue);
        queue = staticQueue;
    }
    m_currentObject = queue;
}

void TPRTRDRDocument::PrintContext(const TArgStringList& attributes)
{
    // Collapsing is off while the text is added, so the spacing of the property value survives.
    m_collapseWhiteSpace = 0;
    std::string substitute;
    has_attribute(attributes, "isubst", &substitute);
    // Only the exact values "1" and "2" choose a substitute; a missing attribute or any other
    // text, such as "01", gives the plain printcontext property.
    const char* property = substitute == "1" ? "printcontext1" : substitute == "2" ? "printcontext2" : "printcontext";
    const std::string value = GetProperty(property);
    uwstring text;
    if (TDocumentHost* host = document_host())
        text = host->DecodeDocumentText(value, Encoding());
    else
        text.AssignNative(value);
    Characters(text);
    m_collapseWhiteSpace = m_defaultCollapse;
}

// ---------------------------------------------------------------------------
// End tags

void TPRTRDRDocument::XmlEndPageFormat(const TElementTag&)
{
    if (m_currentObject == nullptr)
        return;
    // The kind is checked because another element may have become current since the start tag;
    // such an object is left without being laid out here.
    if (m_currentObject->kind == foPageFormat)
        m_currentObject->Layout(m_bodyRegionArea);
    MoveUp();
}

void TPRTRDRDocument::XmlEndDocumentStyle(const TElementTag&) { SetMastersFromStyles(); }

void TPRTRDRDocument::XmlEndBody(const TElementTag&)
{
    // A keep group still open at the end of the body is placed now. The current object may be that
    // group or something in it, so it is set back to the container.
    if (KeepGroup() != nullptr) {
        FlushGroup();
        m_currentObject = EnsureContainer();
    }
}

void TPRTRDRDocument::XmlEndBlock(const TElementTag&)
{
    TPRTFOObj* paragraph = m_currentParagraph;
    // In a keep group the block is only left, since the group is laid out as a whole when it is
    // flushed. Without a group, a block at depth 0 is paginated at once, in report mode also
    // outside BODY. Any other block belongs to an area, region or queue and waits for that to be
    // placed.
    if (KeepGroup() != nullptr) {
        m_currentParagraph = nullptr;
        if (paragraph != nullptr)
            MoveUpFrom(paragraph);
        else
            MoveUp();
    } else if (paragraph != nullptr && m_nestingDepth == 0 && InBodyOrReport()) {
        m_currentParagraph = nullptr;
        PaginateXmlBlock(paragraph);
    } else if (paragraph != nullptr) {
        m_currentParagraph = nullptr;
        MoveUpFrom(paragraph);
    }
}

void TPRTRDRDocument::XmlEndField(const TElementTag&)
{
    if (m_currentFieldObject != nullptr)
        m_currentObject = m_currentFieldObject->parent;
    m_currentFieldObject = nullptr;
    m_currentFieldNode = nullptr;
}

void TPRTRDRDocument::XmlEndTable(const TElementTag&)
{
    // No outer row is open, as for a table inside a top-level block, so only the inner table is
    // left.
    if (m_currentRow == nullptr) {
        MoveUp();
    } else if (m_currentObject != nullptr && m_currentObject->parent != nullptr &&
               m_currentObject->parent->kind == foTableCell) {
        MoveUp();
    } else if (KeepGroup() != nullptr) {
        m_currentObject = m_currentRow->parent;
        m_currentRow = nullptr;
    } else if (m_nestingDepth == 0 && InBodyOrReport()) {
        TPRTFOObj* row = m_currentRow;
        // The row is forgotten before it is paginated, so the document no longer counts it as open
        // while pages are started and drawn.
        m_currentRow = nullptr;
        PaginateXmlTable(row);
    } else {
        m_currentRow = nullptr;
        MoveUp();
    }
}

void TPRTRDRDocument::XmlEndNested(const TElementTag&) { MoveUp(); }

void TPRTRDRDocument::XmlEndImage(const TElementTag&)
{
    if (KeepGroup() != nullptr) {
        m_currentImage = nullptr;
        MoveUp();
        // An image in a table sits in a cell made just for it. The first step up leads from the
        // image to that cell, the second to the outer row, where the next cell or image belongs.
        if (m_currentObject != nullptr && m_currentObject->kind == foTableCell)
            MoveUp();
    } else if (m_currentImage != nullptr) {
        TPRTFOObj* image = m_currentImage;
        m_currentImage = nullptr;
        // With an outer row open the image is laid out as part of that row, so it is placed by
        // itself only outside tables.
        if (m_nestingDepth == 0 && InBodyOrReport() && m_currentRow == nullptr) {
            PlaceImage(image);
        } else {
            MoveUp();
            if (m_currentObject != nullptr && m_currentObject->kind == foTableCell)
                MoveUp();
        }
    }
}

void TPRTRDRDocument::XmlEndRegion(const TElementTag&)
{
    m_nestingDepth = 0;
    // Top-level handling needs the body region, so it resumes with the next BODY start tag.
    m_region = regionNone;
    m_currentObject = m_container;
}

void TPRTRDRDocument::XmlEndFont(const TElementTag&)
{
    if (m_currentObject != nullptr && !m_fontStack.empty()) {
        m_currentObject->font = m_fontStack.back();
        m_fontStack.pop_back();
    }
}

void TPRTRDRDocument::XmlEndVertSpace(const TElementTag&)
{
    TPRTFOObj* space = m_currentVertSpace;
    // The space is placed at once only without a keep group and at depth 0; otherwise it stays
    // with its parent and takes up room when that is laid out.
    if (KeepGroup() != nullptr) {
        if (space != nullptr)
            m_currentObject = space->parent;
        m_currentVertSpace = nullptr;
    } else if (space != nullptr) {
        m_currentVertSpace = nullptr;
        if (m_nestingDepth == 0)
            PlaceVerticalSpace(space);
        else
            MoveUpFrom(space);
    }
}

void TPRTRDRDocument::XmlEndVariableText(const TElementTag&)
{
    m_collapseWhiteSpace = m_defaultCollapse;
    m_variableText = 0;
}

void TPRTRDRDocument::XmlEndSvg(const TElementTag&)
{
    if (m_currentSVG != nullptr) {
        m_currentSVG = nullptr;
        MoveUp();
    }
}

void TPRTRDRDocument::XmlEndQueue(const TElementTag&)
{
    TPRTFOObj* queue = m_currentObject;
    // Elements inside the queue may still be current, so the queue is searched for upwards by
    // kind.
    while (queue != nullptr && queue->kind != foQueue)
        queue = queue->parent;
    if (m_region == regionDynamicHeader || m_region == regionDynamicFooter) {
        if (queue != nullptr) {
            // The parent is read before the queue is placed, so nothing has to be read from the
            // queue afterwards.
            TPRTFOObj* parent = queue->parent;
            if (KeepGroup() == nullptr)
                PlaceDynamicQueue(queue);
            // Later content does not join the queue, also when it waits in a
            // keep group.
            m_currentObject = parent;
        }
        // Blocks after the queue count as top level again.
        m_region = regionBody;
    } else {
        MoveUp();
    }
}

void TPRTRDRDocument::XmlEndDelayed(const TElementTag&)
{
    // The current object is normally the area or text inside the wrapper, or something deeper, so
    // the search goes up to the nearest delayed object. For nested areas that is the inner one.
    TPRTFOObj* delayed = m_currentObject;
    while (delayed != nullptr && delayed->kind != foDelayed)
        delayed = delayed->parent;
    // Only the outermost area is placed here. One nested in another ends at depth 2 and waits for
    // the outer one, and one in a keep group waits for the flush.
    if (m_nestingDepth <= 1 && KeepGroup() == nullptr && m_region == regionBody && delayed != nullptr) {
        TPRTFOObj* parent = delayed->parent;
        PlaceDelayed(delayed);
        m_currentObject = parent != nullptr ? parent : m_container;
    } else {
        TPRTFOObj* parent = delayed != nullptr ? delayed->parent : nullptr;
        m_currentObject = parent != nullptr ? parent : m_container;
    }
    // The test keeps an end tag without a counted start from taking the depth below zero, which
    // would stop AtTopLevel from ever matching.
    if (m_nestingDepth > 0)
        --m_nestingDepth;
}

void TPRTRDRDocument::XmlCharacters(const uwstring& text)
{
    const TArenaScope arena(&m_arena);
    if (m_svgCapture != 0) {
        m_svgCaptureObject->Characters(text);
        return;
    }
    if (text.length() == 1 && text[0] == u'\x7F')
        return;
    // While white space collapses, line feeds are left in the text for Characters to treat like
    // other white space.
    if (m_collapseWhiteSpace != 0) {
        Characters(text);
        return;
    }
    // Line feeds become line breaks of their own.
    int32_t start = 0;
    // Each line feed is passed on as a text of its own, between the pieces around it. "a\n\nb"
    // gives "a", "\n", an empty text, "\n", and then "b" from the call after the loop.
    for (int32_t i = 0; i < text.length(); ++i) {
        if (text[i] != u'\n')
            continue;
        Characters(uwstring(text.tempSubString(start, i - start)));
        Characters(uwstring(u"\n"));
        start = i + 1;
    }
    Characters(uwstring(text.tempSubString(start)));
}

void TPRTRDRDocument::XmlRawText(const std::string& text)
{
    const TArenaScope arena(&m_arena);
    // Raw bytes are of use only to a picture being captured; outside an svg element they are
    // dropped.
    if (m_svgCapture != 0)
        m_svgCaptureObject->RawText(text);
}
