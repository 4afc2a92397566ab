// The two roads by which XML text reaches a document. Both run the library's
// XML parser and decode its 8-bit text into UTF-16 with the encoding the
// caller names (or the text's XML declaration names):
//
// - report markup (TPrintXmlParser, TPrintParseHandlers): whole start tags
//   with their attribute lists reach the document's Xml* operations;
//   CDATA sections arrive undecoded;
// - element calls (TPRTXmlParser, TPRTParseHandlers): the document's
//   Begin/StartElement/SetAttribute/Characters/EndElement, as the element
//   exports use them; CDATA sections are dropped.
//
// Attribute names are upper-cased and handed over sorted by name. Every
// element is space-preserving while a document is attached, so character
// data arrives as written (after the line folding of the input preparation).
#ifndef OVL_API_PARSEHANDLERS_H
#define OVL_API_PARSEHANDLERS_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/containers.h"
#include "core/uwstring.h"
#include "core/xmlparser.h"

class TPRTDocument;

// Where and why the last parse of a front stopped.
struct TXmlSyntaxError {
    bool failed = false;  // the text was not well-formed
    int line = 0;
    int column = 0;
    std::string message;
};

// The input of the element-call road: a text in memory or a file.
class TXmlInput {
public:
    enum : int { kText = 2, kFile = 3 };
    // Input files larger than this are not read.
    static constexpr int64_t kMaxFileSize = 64 * 1024 * 1024;

    // kText: value is the text; kFile: value is the file name; any other
    // kind gives an empty text.
    TXmlInput(int kind, std::string value);

    // The text; a file is read once, on the first call. The file name is
    // taken below the folder "data" and must stay there: absolute names,
    // ".." parts, anything but a regular file, an empty file or one above
    // the size cap give an empty text.
    const std::string& GetText();

    int Kind() const { return m_kind; }
    const std::string& FileName() const { return m_fileName; }
    bool Loaded() const { return m_loaded; }

private:
    int m_kind;
    std::string m_fileName;
    std::string m_text;
    bool m_loaded = false;
};

// What both handlers share: the attribute list of the start tag being read,
// the document, and the encoding of the text.
class TDocumentParseHandlers : public THandlerBase {
public:
    TDocumentParseHandlers();

    // The document may be null: then nothing reaches a document.
    void SetDocument(TPRTDocument* document) { m_document = document; }
    TPRTDocument* Document() const { return m_document; }
    // Takes the name when it differs (letter case ignored) from the current one.
    void ChangeEncoding(const std::string& name);
    const std::string& EncodingName() const { return m_encoding; }
    // Bytes in the current encoding as UTF-16; each byte widened to one
    // unit when the encoding cannot be used.
    uwstring Decode(const std::string& bytes) const;
    const TArgStringList& Attributes() const { return m_attributes; }
    void ClearAttributes() { m_attributes.Clear(); }

    void OnAttribute(const std::string& name, const std::string& value, bool specified) override;
    // An XML declaration naming an encoding switches to it for the rest of the parse.
    void OnProcessingInstruction(const std::string& target, const std::string& data) override;
    void OnElementSpace(const std::string& name, bool& preserve) override;

protected:
    // The attribute list sorted by name in ascending byte order (stable).
    void SortAttributes();

    TArgStringList m_attributes{false, dupAccept, true};
    TPRTDocument* m_document = nullptr;
    std::string m_encoding{"ISO-8859-1"};
};

class TPrintParseHandlers : public TDocumentParseHandlers {
public:
    void OnCharacters(const std::string& text) override;
    void OnCData(const std::string& text) override;
    void OnStartElement(const std::string& name) override;
    void OnEndElement(const std::string& name) override;
};

class TPRTParseHandlers : public TDocumentParseHandlers {
public:
    void OnCharacters(const std::string& text) override;
    void OnStartElement(const std::string& name) override;
    void OnEndElement(const std::string& name) override;
};

// Front of the report-markup road.
class TPrintXmlParser {
public:
    TPrintXmlParser();
    virtual ~TPrintXmlParser();
    TPrintXmlParser(const TPrintXmlParser&) = delete;
    TPrintXmlParser& operator=(const TPrintXmlParser&) = delete;

    // False after a syntax error (what the document received before it
    // stays), after any other exception, and for a call made while a
    // parse of this front is running.
    bool Parse(std::string_view text, TPRTDocument* document, const std::string& encoding);
    const TXmlSyntaxError& LastError() const { return m_lastError; }
    TPrintParseHandlers& Handler() { return *m_handler; }

private:
    std::unique_ptr<TXmlParser> m_parser;
    std::unique_ptr<TPrintParseHandlers> m_handler;
    TXmlSyntaxError m_lastError;
    bool m_busy = false;
};

// Front of the element-call road.
class TPRTXmlParser {
public:
    TPRTXmlParser();
    virtual ~TPRTXmlParser();
    TPRTXmlParser(const TPRTXmlParser&) = delete;
    TPRTXmlParser& operator=(const TPRTXmlParser&) = delete;

    // Takes over the input. False for a null input, after a syntax error
    // or any other exception, and while a parse of this front is running.
    bool Parse(std::unique_ptr<TXmlInput> input, TPRTDocument* document, const std::string& encoding);
    const TXmlSyntaxError& LastError() const { return m_lastError; }
    TPRTParseHandlers& Handler() { return *m_handler; }

private:
    std::unique_ptr<TXmlParser> m_parser;
    std::unique_ptr<TPRTParseHandlers> m_handler;
    TXmlSyntaxError m_lastError;
    bool m_busy = false;
};

#endif
