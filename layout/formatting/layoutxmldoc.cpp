/*
 * Turns element calls into an XML tree and writes that tree back as the output. StartElement and
 * EndElement move a current node down and up, while SetAttribute and Characters fill whichever
 * node is current. A flag and two counters keep the tags balanced where an element got no node or
 * a FIELD was closed ahead of its end tag. In the data section the calls make no nodes; pictures
 * enter the tree through NoteImage, which takes their bytes from the image store. Begin makes a
 * fresh tree, and FinishLayout, which Output also calls, writes it.
 */
#include "formatting/layoutxmldoc.h"

#include <initializer_list>

#include "core/strutil.h"
#include "formatting/imagemanager.h"

namespace {

// The comparison is exact, so callers pass the name in upper case and the lists are written that
// way.
bool name_in(const std::string& upperName, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (upperName == n)
            return true;
    return false;
}

// Elements whose start closes an open FIELD (they become its siblings).
bool closes_field(const std::string& n)
{
    return name_in(n,
                   {"TABLE", "TABLE_ROW", "TR", "TABLEROW", "TABLE_HEADER", "TABLEHEADER", "TH", "HEADER", "FOOTER",
                    "AREA", "BLOCK", "PARAGRAPH", "FIELD"});
}

// Elements that make a node (outside the data section).
bool makes_node(const std::string& n)
{
    return closes_field(n) ||
        name_in(n, {"BODY", "ROWFORMAT", "ROW_FORMAT", "COLUMN", "CELL", "TD", "IMAGE", "B", "I", "U", "PAGEFUNC"});
}

}  // namespace

TPRTXMLDocument::TPRTXMLDocument() : m_root(this) { MakeTree(); }

TPRTXMLDocument::~TPRTXMLDocument()
{
    // Field nodes leave the field table as the tree goes.
    m_root.DeleteChildren();
}

void TPRTXMLDocument::MakeTree()
{
    m_root.DeleteChildren();
    m_documentNode = dynamic_cast<TXMLTreeNode*>(m_root.AddElement("document"));
    m_dataNode = nullptr;
    if (m_documentNode != nullptr) {
        m_documentNode->SetDocumentNode(true);
        // Made before any content, so that "data" is the first child of the document element.
        m_dataNode = dynamic_cast<TXMLTreeNode*>(m_documentNode->AddElement("data"));
    }
    m_currentNode = m_documentNode;
    m_fieldOpen = false;
    m_nodelessDepth = 0;
    m_earlyClosedFields = 0;
    // Properties set before the tree was made again stay attributes of the
    // document element.
    if (m_documentNode != nullptr)
        m_properties.ForEach(
            [this](const std::string& key, const std::string& value) { m_documentNode->StoreAttribute(key, value); });
}

void TPRTXMLDocument::SetProperty(const std::string& name, const std::string& value)
{
    TPRTDocument::SetProperty(name, value);
    // Stored only: the node must not hand it back as a property.
    if (m_documentNode != nullptr)
        m_documentNode->StoreAttribute(name, value);
}

void TPRTXMLDocument::NoteImage(const std::string& name, const std::string& language, const std::string& partition)
{
    if (name.empty())
        return;
    // "logo.png" in partition "main" and language "en" gives "LYT_MAIN_EN_LOGO", so the same
    // picture named with another extension is gathered once.
    std::string key = "LYT_";
    key += to_upper(partition);
    if (!language.empty()) {
        key += '_';
        key += to_upper(language);
    }
    key += '_';
    key += to_upper(change_file_ext(name, ""));
    if (m_pictureKeys.Contains(key))
        return;
    int32_t kind = 0;
    const std::string* bytes = image_manager().LoadImageData(partition, language, name, "LYT", "jpg,jpeg,bmp,eps",
                                                             kind);
    // The key is not noted on failure, so a later mention of the picture tries again.
    if (bytes == nullptr || m_dataNode == nullptr)
        return;
    TXMLNode* image = m_dataNode->AddElement("image");
    if (image == nullptr)
        return;
    image->SetAttribute("partition", partition);
    if (!language.empty())
        image->SetAttribute("language", language);
    image->SetAttribute("name", name);
    image->AddData(*bytes);
    m_pictureKeys.Put(key, *bytes);
}

void TPRTXMLDocument::Begin()
{
    MakeTree();
    m_outputText.clear();
    m_begun = 1;
}

void TPRTXMLDocument::ResetPages() { Begin(); }

void TPRTXMLDocument::CloseField()
{
    if (!m_fieldOpen)
        return;
    // While a field is open the current node is the field itself, so one step up reaches its
    // parent. Clearing the depth forgets elements left open inside the field, which would
    // otherwise keep later elements from getting nodes.
    m_fieldOpen = false;
    m_nodelessDepth = 0;
    if (!InDataSection() && m_currentNode != nullptr)
        m_currentNode = m_currentNode->Parent();
}

void TPRTXMLDocument::FinishLayout()
{
    if (m_finished != 0)
        return;
    // Covers input that ended without the field's end tag.
    CloseField();
    THashMap<std::string>& declaration = m_root.Declaration();
    declaration.Put("version", "1.0");
    const std::string encoding = trim(Encoding());
    // An encoding already in the declaration takes precedence over the document's own.
    if (declaration.Get("encoding", std::string()).empty() && !encoding.empty())
        declaration.Put("encoding", encoding);
    for (TXMLNode* child : m_root.Children()) {
        if (!ascii_equal_nocase(child->Name(), "document"))
            continue;
        bool found = false;
        if (child->GetAttribute("format", found).empty())
            child->StoreAttribute("format", PageFormatName());
    }
    // Comes before the write, since anything added to the tree afterwards would be absent from the
    // output.
    m_root.ResolveImages();
    m_root.Write(0);
    m_finished = 1;
}

bool TPRTXMLDocument::Output()
{
    FinishLayout();
    return WriteOutput(false);
}

int TPRTXMLDocument::StartElement(const std::string& name)
{
    const std::string n = to_upper(name);
    if (n == "DOCUMENT") {
        m_inDocumentElement = 1;
        return 443;
    }
    if (n == "DATA") {
        // DATA counts only inside DOCUMENT; elsewhere the flag stays as it is.
        if (m_inDocumentElement != 0)
            m_inDataElement = 1;
        return 443;
    }
    if (!makes_node(n))
        return 443;
    if (InDataSection()) {
        if (n == "IMAGE")
            StartDataImage("frame");
        return 0;
    }
    // For <FIELD>v<BLOCK/></FIELD>, BLOCK closes the field, raises the count to 1 and becomes its
    // sibling. The end of BLOCK returns to the parent, and the late end of FIELD only lowers the
    // count to 0.
    if (closes_field(n) && m_fieldOpen) {
        // The field's own end tag, when it comes, must not move the node again.
        CloseField();
        ++m_earlyClosedFields;
    }
    // Once the depth is above 0, nested elements get no node either and only add to it. A B inside
    // a FIELD raises it to 1 and its end tag brings it back to 0.
    TXMLNode* node = m_nodelessDepth == 0 && m_currentNode != nullptr ? m_currentNode->AddElement(name) : nullptr;
    if (node == nullptr) {
        // Inside a FIELD or too deep: no node; its text joins the enclosing node.
        ++m_nodelessDepth;
        return 0;
    }
    m_currentNode = node;
    if (n == "FIELD")
        m_fieldOpen = true;
    return 0;
}

int TPRTXMLDocument::EndElement(const std::string& name)
{
    const std::string n = to_upper(name);
    if (n == "DOCUMENT") {
        m_inDocumentElement = 0;
        return 443;
    }
    if (n == "DATA") {
        if (m_inDocumentElement != 0)
            m_inDataElement = 0;
        return 443;
    }
    // The end tag alone adds the break, so <BR/> gives one newline.
    if (n == "BR") {
        // The line break stays text of the enclosing element.
        if (!InDataSection())
            Characters(uwstring(u"\n"));
        return 0;
    }
    if (!makes_node(n))
        return 443;
    if (InDataSection()) {
        if (n == "IMAGE")
            m_inDataImage = 0;
        return 0;
    }
    // The order of these tests matters: an open field is closed first, then a late FIELD end is
    // used up, then a nodeless element. Only an end tag that none of them takes moves the current
    // node.
    if (n == "FIELD" && m_fieldOpen) {
        // Also when an element inside the field was left open.
        CloseField();
        return 0;
    }
    if (n == "FIELD" && m_earlyClosedFields > 0) {
        --m_earlyClosedFields;
        return 0;
    }
    if (m_nodelessDepth > 0) {
        --m_nodelessDepth;
        return 0;
    }
    if (m_currentNode != nullptr)
        m_currentNode = m_currentNode->Parent();
    return 0;
}

int TPRTXMLDocument::SetAttribute(const std::string& name, const std::string& value)
{
    if (InDataSection()) {
        SetDataImageAttribute(name, value);
        return 0;
    }
    // Attributes of an element without a node are dropped.
    if (m_currentNode != nullptr && m_nodelessDepth == 0)
        m_currentNode->SetAttribute(name, value);
    // Also applies when the element has no node. FinishLayout writes this name as the "format" of
    // a document element that has none.
    if (ascii_equal_nocase(name, "FORMAT") || ascii_equal_nocase(name, "PAGEFORMAT"))
        SetPageFormatName(value);
    return 0;
}

void TPRTXMLDocument::Characters(const uwstring& text)
{
    // The nodeless depth is not tested here, so text of a B inside a FIELD becomes part of the
    // field's text.
    if (InDataSection() || m_currentNode == nullptr)
        return;
    m_currentNode->AppendText(text);
}
