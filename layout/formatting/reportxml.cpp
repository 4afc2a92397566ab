// Report markup as XML: the structural vocabulary (document, data,
// documentstyle, pagestyle, pageformat, body, header-content,
// footer-content, pageno, svg) and the HTML-like one (BLOCK, TABLE, TR, TD,
// UL, OL, LI, P, H1-H5, FONT, SPAN, BR, FF, PAGEBREAK, VERT, TEXTAT, ...).
// Start tags carry their attributes: the new object takes them as style
// properties, and names nobody knows are ignored.
#include <initializer_list>

#include "core/exceptions.h"
#include "core/strutil.h"
#include "formatting/area.h"
#include "formatting/foobj.h"
#include "formatting/fosvg.h"
#include "formatting/reportdoc.h"
#include "formatting/reportdocsvg.h"
#include "formatting/xmltree.h"

namespace {

bool is_heading(const std::string& n)
{
    return n.size() == 2 && n[0] == 'H' && n[1] >= '1' && n[1] <= '5';
}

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

void zero_margins(TPRTFOObj* object) { object->margins.SetAll(0); }

void zero_vertical_margins(TPRTFOObj* object)
{
    object->margins.top = 0;
    object->margins.bottom = 0;
}

// The attributes with the defaults of a named style behind them.
TArgStringList with_named_style(const TArgStringList& attributes, const std::string& style)
{
    TArgStringList merged{false, dupAccept, true};
    if (TDocumentHost* host = document_host())
        host->NamedStyleAttributes(attributes, merged, style);
    else
        merged = attributes;
    return merged;
}

}  // namespace

void TPRTRDRDocument::XmlStartElement(const std::string& name, const TArgStringList& attributes)
{
    if (m_svgCapture != 0) {
        m_svgCaptureObject->StartElement(name, attributes);
        return;
    }
    try {
        XmlStart(to_upper(name), name, attributes);
    } catch (const parse_error&) {
        // Nested deeper than objects may be: the element is not made.
    }
}

void TPRTRDRDocument::XmlStart(const std::string& n, const std::string& name, const TArgStringList& attributes)
{
    const bool inData = m_inDataElement != 0;
    if (n == "DOCUMENT") {
        m_inDocumentElement = 1;
        if (m_begun == 0)
            ResetPages();
        std::string format;
        if (!has_attribute(attributes, "style") && has_attribute(attributes, "format", &format)) {
            LoadPageStyle(format);
            m_collapseWhiteSpace = m_defaultCollapse;
        }
        std::string version;
        // Without the attribute (or a number in it) objects inherit no break settings.
        SetVersion(has_attribute(attributes, "version", &version) ? str_to_double(version) : 0.0);
    } else if (n == "DATA") {
        if (m_inDocumentElement != 0)
            m_inDataElement = 1;
    } else if (n == "PAGEFORMAT") {
        TPRTFOObj* format = Make<TPRTFOPageFormat>(m_currentObject);
        format->ApplyStyle(attributes);
        m_currentObject = format;
    } else if (inData) {
        // Everything else inside DATA is ignored.
    } else if (n == "DOCUMENTSTYLE") {
        ApplyDocumentStyle(attributes);
    } else if (n == "PAGESTYLE") {
        ApplyPageStyleAttributes(attributes);
    } else if (n == "BODY") {
        m_region = regionBody;
        EnsureFirstPage();
        m_container = m_currentObject = m_currentPageMaster != nullptr ? m_currentPageMaster->bodyRegion : nullptr;
    } else if (n == "HEADER-CONTENT" || n == "FOOTER-CONTENT") {
        StartQueue(n == "HEADER-CONTENT", attributes);
    } else if (n == "BLOCK" || n == "PARAGRAPH") {
        TPRTFOObj* parent = nullptr;
        if (AtTopLevel()) {
            EnsureFirstPage();
            TPRTFOGroup* group = OpenBlockGroup(EnsureContainer(), attributes);
            parent = group != nullptr ? static_cast<TPRTFOObj*>(group) : m_currentObject;
        } else {
            if (m_currentObject == nullptr && ReportMode())
                EnsureFirstPage();
            parent = m_currentObject;
        }
        TPRTFOObj* paragraph = Make<TPRTFOParagraph>(parent);
        zero_vertical_margins(paragraph);
        paragraph->ApplyStyle(attributes);
        m_currentParagraph = m_currentObject = paragraph;
    } else if (n == "FIELD") {
        EnsureFirstPage();
        CloseOpenElementForField();
        auto* node = new TXMLFieldNode(this, nullptr, name);
        for (int i = 0; i < attributes.Count(); ++i)
            node->SetAttribute(attributes.Key(i), attributes.Value(i));
        m_fieldNodes.push_back(node);
        m_currentFieldNode = node;
        if (m_currentObject == nullptr || !m_currentObject->IsInTableRow())
            m_currentObject = EnsureParagraphForInline();
        TPRTFOObj* field = Make<TPRTFOField>(m_currentObject, node);
        field->ApplyStyle(attributes);
        m_currentFieldObject = m_currentObject = field;
    } else if (n == "TABLE") {
        const bool inlineHost = m_currentObject != nullptr &&
                                (m_currentObject->kind == foTableCell || m_currentObject->kind == foParagraph) &&
                                !m_currentObject->ParagraphFlag();
        if (inlineHost) {
            // A table inside a cell or paragraph is laid out as part of it.
            m_currentObject = Make<TPRTFOTable>(m_currentObject);
        } else if (AtTopLevel()) {
            EnsureFirstPage();
            TPRTFOGroup* group = OpenBlockGroup(EnsureContainer(), attributes);
            TPRTFOObj* row =
                Make<TPRTFOTableRow>(group != nullptr ? static_cast<TPRTFOObj*>(group) : m_currentObject);
            m_currentRow = m_currentObject = row;
            row->ApplyStyle(attributes);
        } else if (m_currentParagraph == nullptr) {
            TPRTFOObj* row = Make<TPRTFOTableRow>(m_currentObject);
            m_currentRow = m_currentObject = row;
            row->ApplyStyle(attributes);
        }
    } else if (n == "TR") {
        TPRTFOObj* row = Make<TPRTFOTableRow>(m_currentObject);
        zero_margins(row);
        row->ApplyStyle(attributes);
        m_currentObject = row;
    } else if (n == "TD" || n == "CELL") {
        TPRTFOObj* cell = Make<TPRTFOTableCell>(m_currentObject, nullptr);
        zero_margins(cell);
        cell->ApplyStyle(attributes);
        m_currentObject = cell;
    } else if (n == "HEADER" || n == "FOOTER") {
        m_region = n == "HEADER" ? regionHeader : regionFooter;
        m_nestingDepth = 1;
    } else if (n == "AREA") {
        ++m_nestingDepth;
        TPRTFOObj* delayed = Make<TPRTFODelayed>(m_currentObject);
        TPRTFOObj* area = Make<TPRTFOArea>(delayed);
        area->ApplyStyle(attributes);
        m_currentObject = area;
    } else if (n == "IMAGE") {
        TPRTFOObj* parent = nullptr;
        if (m_currentRow != nullptr) {
            TPRTFOObj* cell = Make<TPRTFOTableCell>(m_currentRow, nullptr);
            zero_margins(cell);
            cell->ApplyStyle(attributes);
            parent = cell;
        } else if (!AtTopLevel()) {
            parent = m_currentObject;
        } else {
            EnsureFirstPage();
            TPRTFOGroup* group = OpenBlockGroup(EnsureContainer(), attributes);
            parent = group != nullptr ? static_cast<TPRTFOObj*>(group) : m_currentObject;
        }
        TPRTFOObj* image = Make<TPRTFOImage>(parent);
        image->ApplyStyle(attributes);
        m_currentImage = m_currentObject = image;
    } else if (n == "B" || n == "I" || n == "U") {
        if (m_currentObject != nullptr) {
            if (n == "B")
                m_currentObject->font.weight = 700;
            else if (n == "I")
                m_currentObject->font.italic = 1;
            else
                m_currentObject->font.underline = 1;
        }
    } else if (n == "UL" || n == "OL") {
        if (m_currentObject != nullptr) {
            TPRTFOObj* list = n == "UL" ? static_cast<TPRTFOObj*>(Make<TPRTFOUnorderedList>(m_currentObject))
                                        : static_cast<TPRTFOObj*>(Make<TPRTFOOrderedList>(m_currentObject));
            list->ApplyListProperties(attributes);
            m_currentObject = list;
        }
    } else if (n == "LI") {
        if (m_currentObject != nullptr) {
            TPRTFOObj* item = Make<TPRTFOListItem>(m_currentObject);
            item->ApplyStyle(with_named_style(attributes, "LI"));
            m_currentObject = item;
        }
    } else if (n == "P") {
        StartInlineParagraph(attributes);
    } else if (is_heading(n)) {
        StartInlineParagraph(with_named_style(attributes, n));
    } else if (n == "FONT" || n == "SPAN") {
        if (m_currentObject != nullptr) {
            m_fontStack.push_back(m_currentObject->font);
            m_currentObject->ApplyFontProperties(attributes);
        }
    } else if (n == "FF") {
        FlushGroup();
        NewPage();
    } else if (n == "PAGEBREAK") {
        if (m_currentObject != nullptr && m_nestingDepth == 0) {
            FlushGroup();
            TPRTFOObj* pageBreak = Make<TPRTFOPageBreak>(m_currentObject);
            pageBreak->ApplyStyle(attributes);
            m_currentObject = pageBreak;
        }
    } else if (n == "VERT") {
        if (AtTopLevel())
            FlushGroup();
        TPRTFOObj* space = Make<TPRTFOVertSpace>(m_currentObject);
        zero_vertical_margins(space);
        space->ApplyStyle(attributes);
        m_currentVertSpace = m_currentObject = space;
    } else if (n == "TEXTAT") {
        if (m_currentObject != nullptr) {
            ++m_nestingDepth;
            TPRTFOObj* delayed = Make<TPRTFODelayed>(m_currentObject);
            TPRTFOObj* textAt = Make<TPRTFOTextAt>(delayed);
            textAt->ApplyStyle(attributes);
            m_currentObject = textAt;
        }
    } else if (n == "PAGENO") {
        if (m_currentObject != nullptr)
            Make<TPRTFOPageFunc>(m_currentObject);
    } else if (n == "PAGEFUNC") {
        if (m_currentObject != nullptr)
            Make<TPRTFOPageFunc>(m_currentObject)->ApplyStyle(attributes);
    } else if (n == "PRINTCONTEXT") {
        PrintContext(attributes);
    } else if (n == "PROTECT") {
        if (m_currentObject != nullptr && m_nestingDepth == 0) {
            FlushGroup();
            m_currentObject = m_flow->OpenProtectedGroup(EnsureContainer());
        }
    } else if (n == "UNPROTECT") {
        if (KeepGroup() != nullptr && m_nestingDepth == 0)
            FlushGroup();
    } else if (n == "PAGECONTROL") {
        if (m_currentObject != nullptr)
            Make<TPRTFOPageControl>(m_currentObject)->ApplyStyle(attributes);
    } else if (n == "VAR") {
        m_collapseWhiteSpace = 0;
        m_variableText = 1;
    } else if (n == "SVG") {
        auto* svg = Make<TPRTFOSVGImage>(m_currentObject);
        svg->ApplyStyle(attributes);
        m_currentSVG = m_currentObject = svg;
        m_svgCaptureObject->SetPicture(svg->Picture());
        m_svgCapture = 1;
    }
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

void TPRTRDRDocument::StartQueue(bool header, const TArgStringList& attributes)
{
    const char* prefix = header ? "header-" : "footer-";
    TPRTFOObj* queue = nullptr;
    if (m_region == regionBody) {
        queue = Make<TPRTFOQueue>(m_currentObject, std::string(prefix) + "dynamic");
        m_region = header ? regionDynamicHeader : regionDynamicFooter;
    } else {
        std::string name;
        has_attribute(attributes, "name", &name);
        auto* staticQueue = new TPRTFOQueue(static_cast<TPRTDocument*>(this), std::string(prefix) + name);
        m_queues.push_back(staticQueue);
        queue = staticQueue;
    }
    m_currentObject = queue;
}

void TPRTRDRDocument::PrintContext(const TArgStringList& attributes)
{
    m_collapseWhiteSpace = 0;
    std::string substitute;
    has_attribute(attributes, "isubst", &substitute);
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

void TPRTRDRDocument::XmlEndElement(const std::string& name)
{
    const std::string n = to_upper(name);
    if (m_svgCapture != 0) {
        if (n != "SVG") {
            m_svgCaptureObject->EndElement(name);
            return;
        }
        m_svgCapture = 0;
        m_svgCaptureObject->SetPicture(nullptr);
    }
    try {
        XmlEnd(n);
    } catch (const parse_error&) {
    }
}

void TPRTRDRDocument::XmlEnd(const std::string& n)
{
    const bool inData = m_inDataElement != 0;
    if (n == "DOCUMENT") {
        m_inDocumentElement = 0;
    } else if (n == "DATA") {
        if (m_inDocumentElement != 0)
            m_inDataElement = 0;
    } else if (n == "PAGEFORMAT") {
        if (m_currentObject != nullptr) {
            if (m_currentObject->kind == foPageFormat)
                m_currentObject->Layout(m_bodyRegionArea);
            MoveUp();
        }
    } else if (inData) {
    } else if (n == "DOCUMENTSTYLE") {
        SetMastersFromStyles();
    } else if (n == "BODY") {
        if (KeepGroup() != nullptr) {
            FlushGroup();
            m_currentObject = EnsureContainer();
        }
    } else if (n == "BLOCK" || n == "PARAGRAPH") {
        TPRTFOObj* paragraph = m_currentParagraph;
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
    } else if (n == "FIELD") {
        if (m_currentFieldObject != nullptr)
            m_currentObject = m_currentFieldObject->parent;
        m_currentFieldObject = nullptr;
        m_currentFieldNode = nullptr;
    } else if (n == "TABLE") {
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
            m_currentRow = nullptr;
            PaginateXmlTable(row);
        } else {
            m_currentRow = nullptr;
            MoveUp();
        }
    } else if (n == "TR" || n == "TD" || n == "CELL") {
        MoveUp();
    } else if (n == "IMAGE") {
        if (KeepGroup() != nullptr) {
            m_currentImage = nullptr;
            MoveUp();
            if (m_currentObject != nullptr && m_currentObject->kind == foTableCell)
                MoveUp();
        } else if (m_currentImage != nullptr) {
            TPRTFOObj* image = m_currentImage;
            m_currentImage = nullptr;
            if (m_nestingDepth == 0 && InBodyOrReport() && m_currentRow == nullptr) {
                PlaceImage(image);
            } else {
                MoveUp();
                if (m_currentObject != nullptr && m_currentObject->kind == foTableCell)
                    MoveUp();
            }
        }
    } else if (n == "HEADER" || n == "FOOTER") {
        m_nestingDepth = 0;
        m_region = regionNone;
        m_currentObject = m_container;
    } else if (n == "HEADER-CONTENT" || n == "FOOTER-CONTENT") {
        EndQueue();
    } else if (n == "AREA" || n == "TEXTAT") {
        EndDelayed();
    } else if (n == "B" || n == "I" || n == "U") {
        if (m_currentObject != nullptr) {
            if (n == "B")
                m_currentObject->font.weight = 400;
            else if (n == "I")
                m_currentObject->font.italic = 0;
            else
                m_currentObject->font.underline = 0;
        }
    } else if (n == "UL" || n == "OL" || n == "LI" || n == "P" || is_heading(n)) {
        MoveUp();
    } else if (n == "FONT" || n == "SPAN") {
        if (m_currentObject != nullptr && !m_fontStack.empty()) {
            m_currentObject->font = m_fontStack.back();
            m_fontStack.pop_back();
        }
    } else if (n == "BR") {
        Characters(uwstring(u"\n"));
    } else if (n == "PAGEBREAK") {
        if (m_currentObject != nullptr && m_nestingDepth == 0) {
            PageBreakTest(m_currentObject);
            m_currentObject = EnsureContainer();
        }
    } else if (n == "VERT") {
        TPRTFOObj* space = m_currentVertSpace;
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
    } else if (n == "VAR") {
        m_collapseWhiteSpace = m_defaultCollapse;
        m_variableText = 0;
    } else if (n == "SVG") {
        if (m_currentSVG != nullptr) {
            m_currentSVG = nullptr;
            MoveUp();
        }
    }
}

void TPRTRDRDocument::EndQueue()
{
    TPRTFOObj* queue = m_currentObject;
    while (queue != nullptr && queue->kind != foQueue)
        queue = queue->parent;
    if (m_region == regionDynamicHeader || m_region == regionDynamicFooter) {
        if (queue != nullptr) {
            TPRTFOObj* parent = queue->parent;
            if (KeepGroup() == nullptr)
                PlaceDynamicQueue(queue);
            // Later content does not join the queue, also when it waits in a
            // keep group.
            m_currentObject = parent;
        }
        m_region = regionBody;
    } else {
        MoveUp();
    }
}

void TPRTRDRDocument::EndDelayed()
{
    TPRTFOObj* delayed = m_currentObject;
    while (delayed != nullptr && delayed->kind != foDelayed)
        delayed = delayed->parent;
    if (m_nestingDepth <= 1 && KeepGroup() == nullptr && m_region == regionBody && delayed != nullptr) {
        TPRTFOObj* parent = delayed->parent;
        PlaceDelayed(delayed);
        m_currentObject = parent != nullptr ? parent : m_container;
    } else {
        TPRTFOObj* parent = delayed != nullptr ? delayed->parent : nullptr;
        m_currentObject = parent != nullptr ? parent : m_container;
    }
    if (m_nestingDepth > 0)
        --m_nestingDepth;
}

void TPRTRDRDocument::XmlCharacters(const uwstring& text)
{
    if (m_svgCapture != 0) {
        m_svgCaptureObject->Characters(text);
        return;
    }
    if (text.length() == 1 && text[0] == u'\x7F')
        return;
    if (m_collapseWhiteSpace != 0) {
        Characters(text);
        return;
    }
    // Line feeds become line breaks of their own.
    int32_t start = 0;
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
    if (m_svgCapture != 0)
        m_svgCaptureObject->RawText(text);
}
