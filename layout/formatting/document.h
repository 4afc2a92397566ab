// The base of every document the layout library holds: its properties, input
// encoding, output text and output target, the images it drew, its field
// table and layout-info records, and the operations through which the print
// manager and the parse handlers feed and finish it.
//
// Two kinds derive from it: the report-markup document (made with an output
// format; lays out and renders as elements end) and the layout-XML document
// (format "XML" or none; keeps its input as an XML data tree and writes it
// back as result XML).
//
// A document knows the library's central object only through
// TDocumentHost (installed by the print manager): errors are recorded there
// with the document as context, and the document's own "ERRORLIST" property
// is read from there.
#ifndef OVL_FORMATTING_DOCUMENT_H
#define OVL_FORMATTING_DOCUMENT_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/containers.h"
#include "core/uwstring.h"

class TPRTDocument;
class TPRTFOObj;
class TPRTFOPageMaster;
class TPRTPageArea;
class TPRTPageFormatArea;
class TPRTRenderer;
class TXMLFieldNode;

// Where Output writes the output text. Made by the caller of the output
// operation and owned by the document while it is set.
class TPRTOutputTarget {
public:
    enum : int32_t { kMemory = 1, kString = 2, kFile = 3 };

    // A file (trimmed name, used as given: a relative name is relative to
    // the current folder).
    explicit TPRTOutputTarget(const std::string& fileName);
    // A string that receives the text.
    explicit TPRTOutputTarget(std::string* text);
    // The caller's memory of size bytes.
    TPRTOutputTarget(char* buffer, int32_t size);
    virtual ~TPRTOutputTarget();
    TPRTOutputTarget(const TPRTOutputTarget&) = delete;
    TPRTOutputTarget& operator=(const TPRTOutputTarget&) = delete;

    // True when the whole text arrived. A file is replaced (open mode 0) or
    // appended to (any other mode) through a temporary file renamed into
    // place, so a failed write leaves the old file as it was. A text longer
    // than a memory buffer is refused.
    bool Write(const std::string& text);

    int32_t Kind() const { return m_kind; }
    int32_t OpenMode() const { return m_openMode; }
    void SetOpenMode(int32_t mode) { m_openMode = mode; }
    const std::string& FileName() const { return m_fileName; }

private:
    bool WriteFile(const std::string& text) const;

    int32_t m_kind;
    int32_t m_openMode = 0;
    std::string m_fileName;
    std::string* m_string = nullptr;
    char* m_buffer = nullptr;
    int32_t m_bufferSize = 0;
};

// Position and size of a named area as it was drawn (millipoints).
struct TPRTLayoutInfo {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t usedHeight = 0;
};

// What a document asks of the library's central object.
class TDocumentHost {
public:
    virtual ~TDocumentHost() = default;
    // Records an error with the document (may be null) as context.
    virtual void SetError(const TPRTDocument* document, int code, const std::string& message) = 0;
    // The error-list entries of the document, each ended by "\n"; the list stays.
    virtual std::string DocumentErrorList(const TPRTDocument* document) = 0;

    // What report-markup documents take from the library's services (the
    // XSI page styles, the named default styles, text decoding); the
    // defaults answer as a library without those services would.

    // The page style of a page format name read into its documentstyle
    // attributes and those of the first- and second-page pagestyle; false
    // (lists empty) when there is no such style.
    virtual bool LoadPageStyle(const std::string& formatName, TArgStringList& documentStyle, TArgStringList& firstPage,
                               TArgStringList& secondPage)
    {
        documentStyle.Clear();
        firstPage.Clear();
        secondPage.Clear();
        return false;
    }
    // result := the attributes, then every default of the named style they
    // do not set themselves.
    virtual void NamedStyleAttributes(const TArgStringList& attributes, TArgStringList& result,
                                      const std::string& style)
    {
        result = attributes;
    }
    // Bytes in the encoding as UTF-16 (each byte widened when it cannot be used).
    virtual uwstring DecodeDocumentText(const std::string& bytes, const std::string& encoding)
    {
        uwstring out;
        for (unsigned char b : bytes)
            out.append(static_cast<char16_t>(b));
        return out;
    }
};

// The host documents report to; null until the print manager installs itself.
void set_document_host(TDocumentHost* host);
TDocumentHost* document_host();

class TPRTDocument {
public:
    TPRTDocument();
    virtual ~TPRTDocument();
    TPRTDocument(const TPRTDocument&) = delete;
    TPRTDocument& operator=(const TPRTDocument&) = delete;

    // --- The document operations, in their order ---

    // Stores the pair; ENCODING, DOCNAME, PRINTER-ORIENTATION and REPORT
    // also set the document's own values. Never fails.
    virtual void SetProperty(const std::string& name, const std::string& value);
    // A picture named by the data tree's image walk; nothing here.
    virtual void NoteImage(const std::string& name, const std::string& language, const std::string& partition);
    // Runs once before the first element call.
    virtual void Begin() = 0;
    // Marks the document begun without loading a page style.
    virtual void ResetPages() = 0;
    // Lays out what is pending and finishes the output; works only once.
    virtual void FinishLayout() = 0;
    // FinishLayout, then the output text to the output target.
    virtual bool Output() = 0;
    // 0, or 443 for an element the document does not know.
    virtual int StartElement(const std::string& name) = 0;
    virtual int EndElement(const std::string& name) = 0;
    // The same for a name as the exports get it from the caller: a kind of
    // document that looks names up in place takes it without a copy.
    virtual int StartElementNamed(std::string_view name) { return StartElement(std::string(name)); }
    virtual int EndElementNamed(std::string_view name) { return EndElement(std::string(name)); }
    // 0, or 440 for an attribute nobody takes.
    virtual int SetAttribute(const std::string& name, const std::string& value) = 0;
    virtual void Characters(const uwstring& text) = 0;
    virtual void XmlStartElement(const std::string& name, const TArgStringList& attributes) = 0;
    virtual void XmlEndElement(const std::string& name) = 0;
    virtual void XmlCharacters(const uwstring& text) = 0;
    // The undecoded bytes of a CDATA section.
    virtual void XmlRawText(const std::string& text) = 0;

    // --- What formatting objects and area drawing ask of their document ---

    // The renderer of a report-markup document; null here.
    virtual TPRTRenderer* GetRenderer() const { return nullptr; }
    // Whether text now belongs to a VAR element.
    virtual bool InVariableText() const { return false; }
    virtual void SetVariableText(bool on) {}
    // Called by every formatting object's destructor: the document drops
    // its references to the object.
    virtual void ForgetObject(TPRTFOObj* object) {}
    virtual TPRTFOPageMaster* FirstPageMaster() const { return nullptr; }
    // The font a new page master gets.
    virtual double DefaultFontSize() const { return 12.0; }
    virtual std::string DefaultTextColor() const { return std::string("G"); }
    virtual TPRTPageArea* CurrentPage() { return nullptr; }
    virtual int CurrentPageNumber() const { return 0; }
    // The page-format area, made by the report-markup document on first use.
    virtual TPRTPageFormatArea* PageFormatArea() { return nullptr; }
    // Whether the number of pages is known yet (the final page pass), and it.
    virtual bool PageCountKnown() const { return false; }
    virtual int PageCount() const { return 0; }

    // The version attribute of the XML document element (3.0 by default).
    double Version() const { return m_version; }
    void SetVersion(double version) { m_version = version; }

    // The scale of font sizes; only the automatic font size changes it.
    double FontScale() const { return m_fontScale; }
    void SetFontScale(double scale) { m_fontScale = scale; }

    // The pen position of the drawing in progress (millipoints).
    int PenX() const { return m_penX; }
    int PenY() const { return m_penY; }
    void SetPen(int x, int y)
    {
        m_penX = x;
        m_penY = y;
    }
    void SetPenX(int x) { m_penX = x; }
    void SetPenY(int y) { m_penY = y; }

    // --- State ---

    bool IsStarted() const { return m_begun != 0; }
    bool IsFinished() const { return m_finished != 0; }
    const std::string& Encoding() const { return m_encoding; }
    // The property operation with the name "ENCODING".
    void SetEncoding(const std::string& value);
    const std::string& DocumentName() const { return m_documentName; }
    const std::string& PageFormatName() const { return m_pageFormatName; }
    void SetPageFormatName(const std::string& name) { m_pageFormatName = name; }
    const std::string& PrinterOrientation() const { return m_printerOrientation; }
    bool ReportMode() const { return m_reportMode != 0; }

    // Deletes the target held before and keeps this one (may be null).
    void SetOutputTarget(TPRTOutputTarget* target);
    TPRTOutputTarget* OutputTarget() const { return m_outputTarget.get(); }
    int32_t OutputSize() const;
    // The output text's bytes, or null when it is empty.
    const char* OutputText() const;
    // The text the output driver (or the result writer) appends to.
    std::string& OutputBuffer() { return m_outputText; }
    const std::string& OutputBuffer() const { return m_outputText; }

    // "ERRORLIST": this document's error entries; "IMAGELIST": the images
    // drawn, one per line; any other name: the stored property.
    std::string GetProperty(const std::string& name, bool* found = nullptr) const;
    const THashMap<std::string>& Properties() const { return m_properties; }

    // Records an image the document drew, when the image store resolves it.
    void RecordImageUse(const std::string& name, const std::string& language, const std::string& partition);
    const std::vector<std::string>& ImageList() const { return m_imageList; }

    // Marks the output as failed (a PDF/A requirement failed): Output then
    // writes nothing. SetErrorFlag is the name the output drivers use.
    void SetOutputFailed() { m_outputFailed = 1; }
    void SetErrorFlag() { SetOutputFailed(); }
    bool OutputFailed() const { return m_outputFailed != 0; }

    // Records the error with the print manager, this document as context.
    void ReportError(int code, const std::string& message);

    // The document's identity at the exports: a 32-bit id, never 0 or
    // 0xFFFFFFFF and never given to another document of this process.
    uint32_t Handle() const { return m_handle; }

    // --- Field table and layout infos ---

    // Field names, one per line, in the table's order; "" when there are none.
    std::string FieldNames() const;
    // Enters the node under the name (replacing an earlier node of that name).
    void RegisterField(const std::string& name, TXMLFieldNode* node);
    // Drops every entry of the node (a node being deleted).
    void UnregisterField(const TXMLFieldNode* node);
    TXMLFieldNode* FindField(const std::string& name) const;
    const THashMap<TXMLFieldNode*>& FieldTable() const { return m_fieldTable; }

    // Stores a record under the name, deleting one stored before.
    void RegisterLayoutInfo(const std::string& name, int32_t left, int32_t top, int32_t width, int32_t height,
                            int32_t usedHeight);
    const TPRTLayoutInfo* LayoutInfo(const std::string& name) const;

    // --- Queries of the exports ---

    // name not empty: the field's attribute, else the named layout info's
    // HEIGHT, WIDTH, LEFT, TOP or USED_HEIGHT. name empty: GetProperty.
    std::string GetAttribute(const std::string& name, const std::string& attribute, bool* found = nullptr) const;
    // name not empty: the field's attribute names (found when the field
    // exists). name empty: "ERRORLIST", "IMAGELIST", then the property names.
    bool GetAttributeNames(const std::string& name, std::vector<std::string>& names) const;
    std::string GetAttributeNamesText(const std::string& name, bool* found = nullptr) const;
    // The first field (table order) on the page whose box holds the point.
    TXMLFieldNode* FindFieldAt(int32_t x, int32_t y, int32_t pageNumber) const;

protected:
    // The output step shared by the document kinds: nothing without a
    // target or after a failed output; the open mode comes from the
    // renderer's driver; a failed write is reported as error 10 when
    // reportFailure is set.
    bool WriteOutput(bool reportFailure);
    // A picture given as data (IMAGE inside DATA): starts one in the
    // partition with empty language and name; PARTITION, LANGUAGE and NAME
    // set while it is open (other names are ignored).
    void StartDataImage(const char* partition);
    void SetDataImageAttribute(const std::string& name, const std::string& value);

    THashMap<std::string> m_properties{500, 75};
    THashMap<TXMLFieldNode*> m_fieldTable{500, 75};
    std::string m_documentName;
    std::string m_encoding{"ISO-8859-1"};
    std::string m_pageFormatName{"A4"};
    std::string m_printerOrientation;
    std::unique_ptr<TPRTOutputTarget> m_outputTarget;
    std::string m_outputText;
    std::vector<std::string> m_imageList;
    uint8_t m_begun = 0;
    uint8_t m_inDocumentElement = 0;
    uint8_t m_inDataElement = 0;
    uint8_t m_svgCapture = 0;
    uint8_t m_inDataImage = 0;
    uint8_t m_finished = 0;
    uint8_t m_outputFailed = 0;
    int32_t m_attributeTarget = 0;
    double m_version = 3.0;
    std::string m_dataImagePartition;
    std::string m_dataImageLanguage;
    std::string m_dataImageName;
    THashMap<std::unique_ptr<TPRTLayoutInfo>> m_layoutInfos{500, 75};
    uint8_t m_reportMode = 0;

private:
    uint32_t m_handle;
    double m_fontScale = 1.0;
    int m_penX = 0;
    int m_penY = 0;
};

#endif
