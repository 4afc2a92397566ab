// The library's own small XML tree: the layout-XML document keeps its input
// in one and writes it back as result XML; the report-markup document keeps
// one field node per FIELD, into which the drawing of field areas writes the
// field's place on the page.
//
// Names and attribute names compare without regard to letter case. Every
// node writes into its owner document's output text; a node without an
// owner writes nothing. Attributes are written in the order of their hash
// map, not in the order they were set.
#ifndef OVL_FORMATTING_XMLTREE_H
#define OVL_FORMATTING_XMLTREE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/containers.h"
#include "core/uwstring.h"

class TPRTDocument;
class TXMLTreeNode;

class TXMLNode {
public:
    // Elements nest at most this deep: AddElement refuses deeper children,
    // so the recursive walks over a tree (writing, cloning, deleting) stay
    // bounded whatever a caller feeds in.
    static constexpr int kMaxDepth = 512;

    TXMLNode(TPRTDocument* owner, TXMLTreeNode* parent, std::string name);
    virtual ~TXMLNode();
    TXMLNode(const TXMLNode&) = delete;
    TXMLNode& operator=(const TXMLNode&) = delete;

    // --- The node operations, in their order ---

    // A copy with the same owner and parent (the caller re-parents it).
    virtual TXMLNode* Clone() const = 0;
    // The content of a field; empty for every other node.
    virtual uwstring GetText() const;
    virtual void SetAttribute(const std::string& name, const std::string& value);
    // The trimmed value, when the node has no non-empty value under the
    // name and the trimmed value is not empty.
    virtual void SetAttributeDefault(const std::string& name, const std::string& value);
    virtual std::string GetAttribute(const std::string& name, bool& found) const;
    // Appends the attribute names in map order.
    virtual void GetAttributeNames(std::vector<std::string>& names) const;
    // A new child element ("FIELD" makes a field node); null where the node
    // takes no elements or the tree is too deep.
    virtual TXMLNode* AddElement(const std::string& name);
    virtual TXMLNode* AppendText(const uwstring& text);
    // A child holding picture bytes (copied).
    virtual TXMLNode* AddData(const std::string& bytes);
    // Tells the owner of every picture the tree names.
    virtual void ResolveImages();
    virtual void Write(int level);

    // Stores the pair in this node only (no owner property, no parent).
    void StoreAttribute(const std::string& name, const std::string& value);

    TPRTDocument* Owner() const { return m_owner; }
    TXMLTreeNode* Parent() const { return m_parent; }
    void SetParent(TXMLTreeNode* parent);
    const std::string& Name() const { return m_name; }
    bool IsDocumentNode() const { return m_documentNode; }
    void SetDocumentNode(bool on) { m_documentNode = on; }
    const THashMap<std::string>& Attributes() const { return m_attributes; }
    // 0 for a root or a node without parent.
    int Depth() const { return m_depth; }

protected:
    // Copies name, attributes and flag into a node made by Clone.
    void CopyBaseTo(TXMLNode& copy) const;
    // The same operation of the parent (text and data nodes pass on).
    TXMLNode* ParentNode() const;
    // " name=\"value\"" for every attribute but skip, in map order.
    void AppendAttributes(std::string& out, const char* skip = nullptr) const;
    // The owner's output text; null without an owner.
    std::string* Out() const;
    // The text encoded in the owner's encoding.
    std::string EncodeForOwner(const uwstring& text) const;

    TPRTDocument* m_owner;
    TXMLTreeNode* m_parent;
    std::string m_name;
    THashMap<std::string> m_attributes{50, 75};
    bool m_documentNode = false;
    int m_depth = 0;
};

class TXMLTreeNode : public TXMLNode {
public:
    TXMLTreeNode(TPRTDocument* owner, TXMLTreeNode* parent, std::string name);
    ~TXMLTreeNode() override;

    TXMLNode* Clone() const override;
    void SetAttribute(const std::string& name, const std::string& value) override;
    TXMLNode* AddElement(const std::string& name) override;
    TXMLNode* AppendText(const uwstring& text) override;
    TXMLNode* AddData(const std::string& bytes) override;
    void ResolveImages() override;
    void Write(int level) override;

    const std::vector<TXMLNode*>& Children() const { return m_children; }
    // Deletes every child.
    void DeleteChildren();
    // Takes over a node made elsewhere (a clone) as the last child.
    void AdoptChild(TXMLNode* child);

protected:
    void CloneChildrenInto(TXMLTreeNode& copy) const;

    std::vector<TXMLNode*> m_children;
};

class TXMLRootNode : public TXMLTreeNode {
public:
    explicit TXMLRootNode(TPRTDocument* owner);

    TXMLNode* Clone() const override;
    // The declaration ("version", "encoding" and "standalone" first, as XML
    // requires; other attributes after them in map order), the children at
    // level 0, a line feed.
    void Write(int level) override;

    THashMap<std::string>& Declaration() { return *m_declaration; }
    const THashMap<std::string>& Declaration() const { return *m_declaration; }

private:
    // 50 buckets; a clone's copy has 500 (its attribute order differs).
    std::unique_ptr<THashMap<std::string>> m_declaration;
};

// Text and data nodes: they hold no attributes or children of their own
// that matter and pass those operations on to their parent.
class TXMLLeafNode : public TXMLNode {
public:
    using TXMLNode::TXMLNode;

    void SetAttribute(const std::string& name, const std::string& value) override;
    void SetAttributeDefault(const std::string& name, const std::string& value) override;
    std::string GetAttribute(const std::string& name, bool& found) const override;
    void GetAttributeNames(std::vector<std::string>& names) const override;
    TXMLNode* AddElement(const std::string& name) override;
    TXMLNode* AppendText(const uwstring& text) override;
    TXMLNode* AddData(const std::string& bytes) override;
};

class TXMLTextNode : public TXMLLeafNode {
public:
    TXMLTextNode(TPRTDocument* owner, TXMLTreeNode* parent, uwstring text);

    TXMLNode* Clone() const override;
    void Write(int level) override;

    const uwstring& Text() const { return m_text; }

private:
    uwstring m_text;
};

class TXMLDataNode : public TXMLLeafNode {
public:
    TXMLDataNode(TPRTDocument* owner, TXMLTreeNode* parent, std::string bytes);

    TXMLNode* Clone() const override;
    // The bytes in Base64, a line feed before the first character and
    // after every 64 characters that more follow.
    void Write(int level) override;

    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

class TXMLFieldNode : public TXMLNode {
public:
    // The encoding is the owner's at construction ("ISO-8859-1" without one).
    TXMLFieldNode(TPRTDocument* owner, TXMLTreeNode* parent, std::string name);
    // Leaves the owner's field table.
    ~TXMLFieldNode() override;

    TXMLNode* Clone() const override;
    uwstring GetText() const override;
    // "CONTENT" replaces the content (decoded from the field's encoding);
    // "NAME", "FIELDNAME" and "FIELD_NAME" also enter the owner's field table.
    void SetAttribute(const std::string& name, const std::string& value) override;
    // "CONTENT": the content in the field's encoding, found.
    std::string GetAttribute(const std::string& name, bool& found) const override;
    // The attribute names, then "CONTENT".
    void GetAttributeNames(std::vector<std::string>& names) const override;
    TXMLNode* AddElement(const std::string& name) override;
    // Appends to the content; null.
    TXMLNode* AppendText(const uwstring& text) override;
    TXMLNode* AddData(const std::string& bytes) override;
    void Write(int level) override;

    // Where the field was drawn: the values and the FIELD_LEFT, FIELD_TOP,
    // FIELD_WIDTH, FIELD_HEIGHT and FIELD_PAGENUM attributes.
    void SetLayoutResult(int32_t left, int32_t top, int32_t width, int32_t height, int32_t pageNumber);

    const std::string& Encoding() const { return m_encoding; }
    const uwstring& Content() const { return m_content; }
    int32_t Left() const { return m_left; }
    int32_t Top() const { return m_top; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int32_t PageNumber() const { return m_pageNumber; }

private:
    std::string m_encoding;
    uwstring m_content;
    int32_t m_left = -1;
    int32_t m_top = -1;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_pageNumber = -1;
};

// Whether a start tag of this element begins on a new line in result XML.
bool xml_starts_new_line(const std::string& name);
// Whether the end tag of this element begins on a new line in result XML.
bool xml_ends_new_line(const std::string& name);

#endif
