/*
 * Holds XML as a tree of heap nodes in which an element owns its children, and turns it back into
 * text by a recursive walk. Callers build from the top: an element makes its own children, while
 * text and data nodes hand such calls to their parent, so building can go on from the node last
 * returned. Write appends to the owner document's output buffer, with line breaks chosen from an
 * element's level and name. Fields keep their text in the node itself and enter the owner's field
 * table by name; their destructor calls the owner, so the owner must outlive them.
 */
#include "formatting/xmltree.h"

#include "core/strutil.h"
#include "fonts/encodings.h"
#include "formatting/document.h"

namespace {

constexpr const char* kNewLineStarts[] = {"DOCUMENT",     "DATA",      "HEADER", "BODY",      "FOOTER",
                                          "BLOCK",        "PARAGRAPH", "TABLE",  "ROWFORMAT", "ROW_FORMAT",
                                          "TABLE_HEADER", "TABLE_ROW", "TR",     "CELL",      "TD"};
// A subset of the list above: TABLE or TR starts a line, but its end tag follows the last child
// directly.
constexpr const char* kNewLineEnds[] = {"DOCUMENT", "DATA", "HEADER", "BODY", "FOOTER"};

// N is deduced from the array, so a list can grow without a count to keep in step.
template <size_t N>
bool in_name_set(const char* const (&set)[N], const std::string& name)
{
    for (const char* entry : set)
        if (ascii_equal_nocase(name, entry))
            return true;
    return false;
}

// Takes the text by value because the escaping works in place; the caller's string stays as it
// was.
std::string escaped_text(std::string text)
{
    escape_xml_text(text);
    return text;
}

}  // namespace

bool xml_starts_new_line(const std::string& name) { return in_name_set(kNewLineStarts, name); }
bool xml_ends_new_line(const std::string& name) { return in_name_set(kNewLineEnds, name); }

// ---------------------------------------------------------------------------
// TXMLNode

TXMLNode::TXMLNode(TPRTDocument* owner, TXMLTreeNode* parent, std::string name)
    : m_owner(owner), m_parent(parent), m_name(std::move(name)), m_depth(parent ? parent->Depth() + 1 : 0)
{
}

TXMLNode::~TXMLNode() = default;

uwstring TXMLNode::GetText() const { return uwstring(); }

void TXMLNode::SetAttribute(const std::string& name, const std::string& value) { StoreAttribute(name, value); }

// An existing value is tested untrimmed, so a single blank already counts as a value and blocks
// the default.
void TXMLNode::SetAttributeDefault(const std::string& name, const std::string& value)
{
    const std::string trimmed = trim(value);
    if (trimmed.empty() || !m_attributes.Get(name, std::string()).empty())
        return;
    // Stores directly instead of through the virtual SetAttribute, so a default neither sets an
    // owner property nor enters a field in the owner's table.
    StoreAttribute(name, trimmed);
}

std::string TXMLNode::GetAttribute(const std::string& name, bool& found) const
{
    return m_attributes.Get(name, std::string(), &found);
}

void TXMLNode::GetAttributeNames(std::vector<std::string>& names) const
{
    m_attributes.ForEach([&](const std::string& key, const std::string&) { names.push_back(key); });
}

// The base class refuses children of every kind with null; node types that take or forward them
// override these.
TXMLNode* TXMLNode::AddElement(const std::string&) { return nullptr; }
TXMLNode* TXMLNode::AppendText(const uwstring&) { return nullptr; }
TXMLNode* TXMLNode::AddData(const std::string&) { return nullptr; }
void TXMLNode::ResolveImages() {}
void TXMLNode::Write(int) {}

void TXMLNode::StoreAttribute(const std::string& name, const std::string& value) { m_attributes.Put(name, value); }

void TXMLNode::SetParent(TXMLTreeNode* parent)
{
    m_parent = parent;
    // A root is its own parent; without the second test it would count itself as one level below
    // itself. The parent's depth must be settled before this call, as it is read here once.
    m_depth = (parent && parent != this) ? parent->Depth() + 1 : 0;
}

// Name, owner and parent are not copied here: each Clone passes them to the constructor of the
// copy.
void TXMLNode::CopyBaseTo(TXMLNode& copy) const
{
    copy.m_attributes = m_attributes;
    copy.m_documentNode = m_documentNode;
}

TXMLNode* TXMLNode::ParentNode() const
{
    // Hides the root's link to itself, so that an operation passed on to the parent cannot come
    // back to the same node.
    return (m_parent && m_parent != static_cast<const TXMLNode*>(this)) ? m_parent : nullptr;
}

void TXMLNode::AppendAttributes(std::string& out, const char* skip) const
{
    m_attributes.ForEach([&](const std::string& key, const std::string& value) {
        if (skip && ascii_equal_nocase(key, skip))
            return;
        // Escaping changes its argument, so it gets a copy and the map keeps the raw value.
        std::string escaped = value;
        escape_xml_attribute(escaped);
        out += ' ';
        out += key;
        out += "=\"";
        out += escaped;
        out += '"';
    });
}

std::string* TXMLNode::Out() const { return m_owner ? &m_owner->OutputBuffer() : nullptr; }

std::string TXMLNode::EncodeForOwner(const uwstring& text) const
{
    // The fallback without an owner is the same encoding that a field node without an owner starts
    // with.
    return pdf_encodings().FromUnicode(text, m_owner ? m_owner->Encoding() : std::string("ISO-8859-1"));
}

// ---------------------------------------------------------------------------
// TXMLTreeNode

TXMLTreeNode::TXMLTreeNode(TPRTDocument* owner, TXMLTreeNode* parent, std::string name)
    : TXMLNode(owner, parent, std::move(name))
{
}

// Deleting a child deletes its subtree in turn, and field nodes in it leave the owner's field
// table on the way.
TXMLTreeNode::~TXMLTreeNode() { DeleteChildren(); }

void TXMLTreeNode::DeleteChildren()
{
    std::vector<TXMLNode*> children;
    // The list is emptied before the first delete, so the node never shows pointers to children
    // already gone.
    children.swap(m_children);
    for (TXMLNode* child : children)
        delete child;
}

// The node must not be in another parent's list any more: nothing is detached here, and both
// parents would delete it. Null is ignored.
void TXMLTreeNode::AdoptChild(TXMLNode* child)
{
    if (!child)
        return;
    child->SetParent(this);
    m_children.push_back(child);
}

void TXMLTreeNode::CloneChildrenInto(TXMLTreeNode& copy) const
{
    for (const TXMLNode* child : m_children)
        copy.AdoptChild(child->Clone());
}

// Copies the whole subtree. The copy names the original's parent but is not in that parent's child
// list, so the caller owns it until it is adopted.
TXMLNode* TXMLTreeNode::Clone() const
{
    auto* copy = new TXMLTreeNode(m_owner, m_parent, m_name);
    CopyBaseTo(*copy);
    CloneChildrenInto(*copy);
    return copy;
}

void TXMLTreeNode::SetAttribute(const std::string& name, const std::string& value)
{
    StoreAttribute(name, value);
    // Only the document node mirrors its attributes as properties of the owner; on other elements
    // they stay local.
    if (m_documentNode && m_owner)
        m_owner->SetProperty(name, value);
}

TXMLNode* TXMLTreeNode::AddElement(const std::string& name)
{
    // A node at depth 511 can still get a child at depth 512, but that child gets no elements of
    // its own. Callers must expect null.
    if (m_depth >= kMaxDepth)
        return nullptr;
    // The cast gives both branches of the conditional a common pointer type.
    TXMLNode* child = ascii_equal_nocase(name, "FIELD") ? static_cast<TXMLNode*>(new TXMLFieldNode(m_owner, this, name))
                                                        : new TXMLTreeNode(m_owner, this, name);
    m_children.push_back(child);
    return child;
}

// Each call makes a node of its own; neighbouring texts are not merged. No depth test is needed,
// since a text node has no children to nest further.
TXMLNode* TXMLTreeNode::AppendText(const uwstring& text)
{
    auto* child = new TXMLTextNode(m_owner, this, text);
    m_children.push_back(child);
    return child;
}

TXMLNode* TXMLTreeNode::AddData(const std::string& bytes)
{
    auto* child = new TXMLDataNode(m_owner, this, bytes);
    m_children.push_back(child);
    return child;
}

void TXMLTreeNode::ResolveImages()
{
    if (m_owner) {
        bool found = false;
        // An IMAGE element names its picture in image_name, any other element in href; without
        // either value nothing is reported.
        const std::string picture = m_attributes.Get(ascii_equal_nocase(m_name, "IMAGE") ? "image_name" : "href",
                                                     std::string());
        if (!picture.empty()) {
            const std::string language = m_attributes.Get("language", std::string());
            std::string partition = m_attributes.Get("partition", std::string(), &found);
            // Only a missing partition becomes "system"; one that is present but empty is passed
            // on empty.
            if (!found)
                partition = "system";
            m_owner->NoteImage(picture, language, partition);
        }
    }
    for (TXMLNode* child : m_children)
        child->ResolveImages();
}

// At level 2, a TABLE holding one empty TR gives a line feed, <TABLE>, a line feed, <TR/> and then
// </TABLE> on the same line. At level 0 both tags start a line whatever the name.
void TXMLTreeNode::Write(int level)
{
    std::string* out = Out();
    if (!out)
        return;
    *out += (level <= 0 || xml_starts_new_line(m_name)) ? "\n<" : "<";
    *out += m_name;
    AppendAttributes(*out);
    if (m_children.empty()) {
        *out += "/>";
        return;
    }
    *out += '>';
    for (TXMLNode* child : m_children)
        child->Write(level + 1);
    *out += (level <= 0 || xml_ends_new_line(m_name)) ? "\n</" : "</";
    *out += m_name;
    *out += '>';
}

// ---------------------------------------------------------------------------
// TXMLRootNode

TXMLRootNode::TXMLRootNode(TPRTDocument* owner)
    : TXMLTreeNode(owner, nullptr, "root"), m_declaration(std::make_unique<THashMap<std::string>>(50, 75))
{
    // Set after the base constructor has run with a null parent, which leaves the depth at 0.
    m_parent = this;
}

TXMLNode* TXMLRootNode::Clone() const
{
    auto* copy = new TXMLRootNode(m_owner);
    CopyBaseTo(*copy);
    // Replaces the map the constructor made; the pairs are then put in one by one.
    copy->m_declaration = std::make_unique<THashMap<std::string>>(500, 75);
    m_declaration->ForEach(
        [&](const std::string& key, const std::string& value) { copy->m_declaration->Put(key, value); });
    CloneChildrenInto(*copy);
    return copy;
}

void TXMLRootNode::Write(int)
{
    std::string* out = Out();
    if (!out)
        return;
    auto append = [out](const std::string& key, const std::string& value) {
        std::string escaped = value;
        escape_xml_attribute(escaped);
        *out += ' ';
        *out += key;
        *out += "=\"";
        *out += escaped;
        *out += '"';
    };
    // XML requires version, encoding and standalone in this order; the map's
    // own order would put encoding first and make the result unreadable.
    static const char* const kOrdered[] = {"version", "encoding", "standalone"};
    *out += "<?xml";
    // First pass: the three fixed names, each only if declared. With just standalone and version
    // set, version comes first and encoding is left out.
    for (const char* name : kOrdered) {
        bool found = false;
        const std::string value = m_declaration->Get(name, std::string(), &found);
        if (found)
            append(m_declaration->FindKey(name, name), value);
    }
    // Second pass: the remaining attributes. The fixed names are skipped, as a repeated attribute
    // would make the XML malformed.
    m_declaration->ForEach([&](const std::string& key, const std::string& value) {
        for (const char* name : kOrdered)
            if (ascii_equal_nocase(key, name))
                return;
        append(key, value);
    });
    *out += "?>";
    // Level 0 puts each top element on a new line after the declaration.
    for (TXMLNode* child : m_children)
        child->Write(0);
    *out += '\n';
}

// ---------------------------------------------------------------------------
// Text and data nodes

void TXMLLeafNode::SetAttribute(const std::string& name, const std::string& value)
{
    // The node keeps a copy, but GetAttribute reads from the parent, so the parent's value is the
    // one callers see.
    StoreAttribute(name, value);
    if (TXMLNode* parent = ParentNode())
        parent->SetAttribute(name, value);
}

void TXMLLeafNode::SetAttributeDefault(const std::string& name, const std::string& value)
{
    // The test for an existing value is made twice, here against the node's own map and then by
    // the parent against its own.
    TXMLNode::SetAttributeDefault(name, value);
    if (TXMLNode* parent = ParentNode())
        parent->SetAttributeDefault(name, value);
}

std::string TXMLLeafNode::GetAttribute(const std::string& name, bool& found) const
{
    if (TXMLNode* parent = ParentNode())
        return parent->GetAttribute(name, found);
    found = false;
    return std::string();
}

void TXMLLeafNode::GetAttributeNames(std::vector<std::string>& names) const
{
    if (TXMLNode* parent = ParentNode())
        parent->GetAttributeNames(names);
}

// The new element becomes the last child of the parent, a later sibling of this node. Null comes
// back without a parent or when the parent refuses.
TXMLNode* TXMLLeafNode::AddElement(const std::string& name)
{
    TXMLNode* parent = ParentNode();
    return parent ? parent->AddElement(name) : nullptr;
}

TXMLNode* TXMLLeafNode::AppendText(const uwstring& text)
{
    TXMLNode* parent = ParentNode();
    return parent ? parent->AppendText(text) : nullptr;
}

TXMLNode* TXMLLeafNode::AddData(const std::string& bytes)
{
    TXMLNode* parent = ParentNode();
    return parent ? parent->AddData(bytes) : nullptr;
}

TXMLTextNode::TXMLTextNode(TPRTDocument* owner, TXMLTreeNode* parent, uwstring text)
    : TXMLLeafNode(owner, parent, std::string()), m_text(std::move(text))
{
}

TXMLNode* TXMLTextNode::Clone() const
{
    auto* copy = new TXMLTextNode(m_owner, m_parent, m_text);
    CopyBaseTo(*copy);
    return copy;
}

void TXMLTextNode::Write(int)
{
    // Encoding comes first because the escaping works on the encoded bytes, not on the Unicode
    // text.
    if (std::string* out = Out())
        *out += escaped_text(EncodeForOwner(m_text));
}

TXMLDataNode::TXMLDataNode(TPRTDocument* owner, TXMLTreeNode* parent, std::string bytes)
    : TXMLLeafNode(owner, parent, std::string()), m_bytes(std::move(bytes))
{
}

TXMLNode* TXMLDataNode::Clone() const
{
    auto* copy = new TXMLDataNode(m_owner, m_parent, m_bytes);
    CopyBaseTo(*copy);
    return copy;
}

void TXMLDataNode::Write(int)
{
    std::string* out = Out();
    if (!out)
        return;
    const std::string encoded = base64_encoder().Encode(m_bytes);
    // With 136 encoded characters the lines hold 64, 64 and 8; append stops at the end of the
    // string, so the short last line needs no case of its own. Without encoded characters nothing
    // is written.
    for (size_t i = 0; i < encoded.size(); i += 64) {
        *out += '\n';
        out->append(encoded, i, 64);
    }
}

// ---------------------------------------------------------------------------
// TXMLFieldNode

TXMLFieldNode::TXMLFieldNode(TPRTDocument* owner, TXMLTreeNode* parent, std::string name)
    : TXMLNode(owner, parent, std::move(name)), m_encoding(owner ? owner->Encoding() : std::string("ISO-8859-1"))
{
}

TXMLFieldNode::~TXMLFieldNode()
{
    // The field table holds no reference of its own; a deleted node must not
    // stay findable there.
    if (m_owner)
        m_owner->UnregisterField(this);
}

TXMLNode* TXMLFieldNode::Clone() const
{
    auto* copy = new TXMLFieldNode(m_owner, m_parent, m_name);
    // The name attribute arrives with the map and not through SetAttribute, so the copy is not
    // entered in the owner's field table.
    CopyBaseTo(*copy);
    // The constructor took the owner's present encoding; the original's may be older, and the
    // content must go on being read and set in that one.
    copy->m_encoding = m_encoding;
    copy->m_content = m_content;
    copy->m_left = m_left;
    copy->m_top = m_top;
    copy->m_width = m_width;
    copy->m_height = m_height;
    copy->m_pageNumber = m_pageNumber;
    return copy;
}

uwstring TXMLFieldNode::GetText() const { return m_content; }

void TXMLFieldNode::SetAttribute(const std::string& name, const std::string& value)
{
    // The content is kept as Unicode outside the attribute map, which is why reading it and
    // listing its name are handled separately below.
    if (ascii_equal_nocase(name, "CONTENT")) {
        m_content = pdf_encodings().ToUnicode(value, m_encoding);
        return;
    }
    if (m_owner &&
        (ascii_equal_nocase(name, "NAME") || ascii_equal_nocase(name, "FIELDNAME") ||
         ascii_equal_nocase(name, "FIELD_NAME")))
        m_owner->RegisterField(value, this);
    StoreAttribute(name, value);
}

std::string TXMLFieldNode::GetAttribute(const std::string& name, bool& found) const
{
    if (ascii_equal_nocase(name, "CONTENT")) {
        found = true;
        return pdf_encodings().FromUnicode(m_content, m_encoding);
    }
    return TXMLNode::GetAttribute(name, found);
}

void TXMLFieldNode::GetAttributeNames(std::vector<std::string>& names) const
{
    TXMLNode::GetAttributeNames(names);
    names.push_back("CONTENT");
}

TXMLNode* TXMLFieldNode::AddElement(const std::string&) { return nullptr; }

// Null here does not mean failure: the text was added, but no node was made for it.
TXMLNode* TXMLFieldNode::AppendText(const uwstring& text)
{
    m_content.append(text);
    return nullptr;
}

TXMLNode* TXMLFieldNode::AddData(const std::string&) { return nullptr; }

void TXMLFieldNode::Write(int level)
{
    std::string* out = Out();
    if (!out)
        return;
    // Output uses the owner's encoding at the time of writing, while GetAttribute uses the one
    // fixed when the field was made; the two can differ.
    const std::string body = m_content.isEmpty() ? std::string() : escaped_text(EncodeForOwner(m_content));
    *out += (level <= 0 || xml_starts_new_line(m_name)) ? "\n<" : "<";
    *out += m_name;
    // The content goes out as element text, so an entry of that name in the map must not appear in
    // the start tag as well.
    AppendAttributes(*out, "CONTENT");
    if (m_content.isEmpty()) {
        *out += "/>";
        return;
    }
    *out += '>';
    *out += body;
    *out += (level <= 0 || xml_ends_new_line(m_name)) ? "\n</" : "</";
    *out += m_name;
    *out += '>';
}

// Keeps the place twice: as numbers for the accessors and as text attributes, which Write puts
// into the start tag. A field never drawn has position and page -1 and gets none of these
// attributes from here.
void TXMLFieldNode::SetLayoutResult(int32_t left, int32_t top, int32_t width, int32_t height, int32_t pageNumber)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    m_pageNumber = pageNumber;
    SetAttribute("FIELD_LEFT", int_to_text(left));
    SetAttribute("FIELD_TOP", int_to_text(top));
    SetAttribute("FIELD_WIDTH", int_to_text(width));
    SetAttribute("FIELD_HEIGHT", int_to_text(height));
    SetAttribute("FIELD_PAGENUM", int_to_text(pageNumber));
}
