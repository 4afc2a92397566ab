// The layout-XML document (output format "XML" or none): lays nothing out.
// It reads layout XML, as element calls, into an XML data tree under
// root/document (after a "data" element), binds every FIELD by its NAME,
// FIELDNAME or FIELD_NAME so that fields can be queried, gathers the pictures
// the tree names into "data" as Base64 text, and writes the tree back as the
// result XML, which is its output.
#ifndef OVL_FORMATTING_LAYOUTXMLDOC_H
#define OVL_FORMATTING_LAYOUTXMLDOC_H

#include <string>

#include "formatting/document.h"
#include "formatting/xmltree.h"

class TPRTXMLDocument : public TPRTDocument {
public:
    TPRTXMLDocument();
    ~TPRTXMLDocument() override;

    // The base's handling, then the pair is also an attribute of the
    // document node (written into the result's "document" element).
    void SetProperty(const std::string& name, const std::string& value) override;
    // Gathers the picture into "data" once per key (partition, language and
    // name without extension, upper case).
    void NoteImage(const std::string& name, const std::string& language, const std::string& partition) override;
    // Both start the tree anew and empty the output.
    void Begin() override;
    void ResetPages() override;
    // Writes the result XML into the output text; once only.
    void FinishLayout() override;
    bool Output() override;
    // 0 for an element of the vocabulary, 443 for any other (also DOCUMENT,
    // DATA and the start of BR, which make no node).
    int StartElement(const std::string& name) override;
    int EndElement(const std::string& name) override;
    // Always 0: the attribute lands on the current node.
    int SetAttribute(const std::string& name, const std::string& value) override;
    void Characters(const uwstring& text) override;
    // The XML vocabulary of report markup is not this document's.
    void XmlStartElement(const std::string&, const TArgStringList&) override {}
    void XmlEndElement(const std::string&) override {}
    void XmlCharacters(const uwstring&) override {}
    void XmlRawText(const std::string&) override {}

    TXMLRootNode& Root() { return m_root; }
    TXMLTreeNode* DocumentNode() const { return m_documentNode; }
    TXMLTreeNode* DataNode() const { return m_dataNode; }
    TXMLNode* CurrentNode() const { return m_currentNode; }
    bool FieldOpen() const { return m_fieldOpen; }
    const THashMap<std::string>& PictureKeys() const { return m_pictureKeys; }

private:
    // The tree of an empty input: root, document (the document node), data.
    void MakeTree();
    void CloseField();
    bool InDataSection() const { return m_inDataElement != 0; }

    TXMLRootNode m_root;
    TXMLTreeNode* m_dataNode = nullptr;
    TXMLTreeNode* m_documentNode = nullptr;
    TXMLNode* m_currentNode = nullptr;
    bool m_fieldOpen = false;
    THashMap<std::string> m_pictureKeys{30, 75};
    // Elements open inside a FIELD (which holds no elements) or below the
    // tree's depth limit: they have no node, and their end tags must not
    // move the current node.
    int m_nodelessDepth = 0;
    // FIELDs closed by a following element rather than by their end tag:
    // those end tags leave the current node where it is, so that nested
    // input (<FIELD>v<BLOCK/></FIELD>) goes on where it stands.
    int m_earlyClosedFields = 0;
};

#endif
