#include "api/parsehandlers.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/exceptions.h"
#include "core/iconvconv.h"
#include "core/safefiles.h"
#include "core/strutil.h"
#include "formatting/document.h"

namespace {

// Sets a flag for the duration of a parse.
class TBusyGuard {
public:
    explicit TBusyGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~TBusyGuard() { m_flag = false; }
    TBusyGuard(const TBusyGuard&) = delete;
    TBusyGuard& operator=(const TBusyGuard&) = delete;

private:
    bool& m_flag;
};

// Empties the attribute list when a start tag has been handled, also when
// the document threw.
class TClearAttributes {
public:
    explicit TClearAttributes(TDocumentParseHandlers& handlers) : m_handlers(handlers) {}
    ~TClearAttributes() { m_handlers.ClearAttributes(); }
    TClearAttributes(const TClearAttributes&) = delete;
    TClearAttributes& operator=(const TClearAttributes&) = delete;

private:
    TDocumentParseHandlers& m_handlers;
};

// Where each byte of the prepared text came from in the caller's text: the
// input preparation (prepare_xml_text without space collapsing) drops
// carriage returns and folds every line break with the blanks after it.
std::vector<size_t> prepared_origins(std::string_view text)
{
    std::vector<size_t> origins;
    origins.reserve(text.size());
    bool inBreak = false;
    char last = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r')
            continue;
        if (inBreak) {
            if (c == ' ' || c == '\t' || c == '\n')
                continue;
            inBreak = false;
        }
        if (c == '\n') {
            if (origins.empty() || last != '>') {
                origins.push_back(i);
                last = ' ';
            }
            inBreak = true;
            continue;
        }
        origins.push_back(i);
        last = c;
    }
    return origins;
}

// The parser counts lines and columns in the prepared text, where every
// line break is gone; the place is given again in the caller's text.
void locate_in_source(std::string_view source, const std::string& prepared, const TXmlParserError& e,
                      TXmlSyntaxError& error)
{
    error.line = e.Line();
    error.column = e.Column();
    const std::vector<size_t> origins = prepared_origins(source);
    if (origins.size() != prepared.size() || e.Offset() < 1)
        return;
    // The parser skips a byte-order mark before it counts.
    const size_t bom = prepared.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const size_t index = static_cast<size_t>(e.Offset() - 1) + bom;
    const size_t pos = index < origins.size() ? origins[index] : source.size();
    const size_t lineStart = pos == 0 ? 0 : source.rfind('\n', pos - 1);
    error.line = 1 +
        static_cast<int>(std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
    error.column = 1 + static_cast<int>(pos - (lineStart == std::string_view::npos || pos == 0 ? 0 : lineStart + 1));
}

// Runs the parser over the prepared text; records a syntax error.
bool run_parser(TXmlParser& parser, TDocumentParseHandlers& handler, const std::string& text, TPRTDocument* document,
                const std::string& encoding, TXmlSyntaxError& lastError)
{
    lastError = TXmlSyntaxError();
    handler.SetDocument(document);
    handler.ChangeEncoding(encoding);
    handler.ClearAttributes();
    parser.SetEncoding(encoding.empty() ? std::string("ISO-8859-1") : encoding);
    bool ok = false;
    std::string prepared;
    try {
        prepared = prepare_xml_text(text, false);
        ok = parser.Parse(std::string_view(prepared));
    } catch (const TXmlParserError& e) {
        lastError.failed = true;
        lastError.message = e.Message();
        locate_in_source(text, prepared, e, lastError);
    } catch (...) {
        // Any other failure ends the parse the same way; what reached the
        // document stays.
    }
    handler.ClearAttributes();
    // The handler must not keep a document that may be deleted before the next parse.
    handler.SetDocument(nullptr);
    return ok;
}

}  // namespace

// ---------------------------------------------------------------------------
// TXmlInput

TXmlInput::TXmlInput(int kind, std::string value) : m_kind(kind)
{
    if (kind == kText)
        m_text = std::move(value);
    else if (kind == kFile)
        m_fileName = std::move(value);
}

const std::string& TXmlInput::GetText()
{
    if (m_loaded)
        return m_text;
    m_loaded = true;
    if (m_kind != kFile || m_fileName.empty())
        return m_text;
    const std::string name = trim(m_fileName);
    if (!is_confined_name(name))
        return m_text;
    const std::string path = resolve_path("data", name);
    if (!is_confined_name(path))
        return m_text;
    read_regular_file(path, m_text, {.maxSize = kMaxFileSize});
    return m_text;
}

// ---------------------------------------------------------------------------
// TDocumentParseHandlers

TDocumentParseHandlers::TDocumentParseHandlers() = default;

void TDocumentParseHandlers::ChangeEncoding(const std::string& name)
{
    if (!ascii_equal_nocase(name, m_encoding))
        m_encoding = name;
}

uwstring TDocumentParseHandlers::Decode(const std::string& bytes) const
{
    // Converters come from the library's cache, which may close them again,
    // so none is kept between calls.
    return decode_to_uwstring(bytes, m_encoding);
}

void TDocumentParseHandlers::OnAttribute(const std::string& name, const std::string& value, bool)
{
    m_attributes.Add(to_upper(name), value);
}

void TDocumentParseHandlers::OnProcessingInstruction(const std::string& target, const std::string& data)
{
    if (!ascii_equal_nocase(target, "xml"))
        return;
    TStringTokenizer tokens(data, " =", false);
    tokens.SetQuotes("\"'");
    std::string encoding;
    try {
        while (tokens.HasMoreTokens()) {
            if (ascii_equal_nocase(tokens.NextToken(), "encoding")) {
                encoding = tokens.NextToken();
                break;
            }
        }
    } catch (const parse_error&) {
        // A declaration that ends after "encoding" names none.
    }
    if (!encoding.empty())
        ChangeEncoding(encoding);
}

void TDocumentParseHandlers::OnElementSpace(const std::string&, bool& preserve)
{
    if (m_document)
        preserve = true;
}

void TDocumentParseHandlers::SortAttributes()
{
    std::vector<std::pair<std::string, std::string>> entries;
    entries.reserve(static_cast<size_t>(m_attributes.Count()));
    for (int i = 0; i < m_attributes.Count(); ++i)
        entries.emplace_back(m_attributes.Key(i), m_attributes.Value(i));
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_attributes.Clear();
    for (auto& entry : entries)
        m_attributes.Add(entry.first, entry.second);
}

// ---------------------------------------------------------------------------
// Report markup

void TPrintParseHandlers::OnCharacters(const std::string& text)
{
    if (m_document)
        m_document->XmlCharacters(Decode(text));
}

void TPrintParseHandlers::OnCData(const std::string& text)
{
    if (m_document)
        m_document->XmlRawText(text);
}

void TPrintParseHandlers::OnStartElement(const std::string& name)
{
    TClearAttributes clear(*this);
    if (!m_document || name.empty())
        return;
    SortAttributes();
    m_document->XmlStartElement(name, m_attributes);
}

void TPrintParseHandlers::OnEndElement(const std::string& name)
{
    if (m_document && !name.empty())
        m_document->XmlEndElement(name);
}

// ---------------------------------------------------------------------------
// Element calls

void TPRTParseHandlers::OnCharacters(const std::string& text)
{
    if (m_document)
        m_document->Characters(Decode(text));
}

void TPRTParseHandlers::OnStartElement(const std::string& name)
{
    TClearAttributes clear(*this);
    if (!m_document || name.empty())
        return;
    if (!m_document->IsStarted())
        m_document->Begin();
    // Refusals are not looked at: the parse goes on.
    m_document->StartElement(name);
    SortAttributes();
    for (int i = 0; i < m_attributes.Count(); ++i)
        m_document->SetAttribute(m_attributes.Key(i), m_attributes.Value(i));
}

void TPRTParseHandlers::OnEndElement(const std::string& name)
{
    if (m_document && !name.empty())
        m_document->EndElement(name);
}

// ---------------------------------------------------------------------------
// Fronts

TPrintXmlParser::TPrintXmlParser()
    : m_parser(std::make_unique<TXmlParser>()), m_handler(std::make_unique<TPrintParseHandlers>())
{
    m_parser->SetNormalizeWhitespace(true);
    m_parser->SetHandler(m_handler.get());
}

TPrintXmlParser::~TPrintXmlParser() = default;

bool TPrintXmlParser::Parse(std::string_view text, TPRTDocument* document, const std::string& encoding)
{
    // One parser state per front: a resolver callback must not start a
    // second parse inside the running one.
    if (m_busy)
        return false;
    TBusyGuard busy(m_busy);
    return run_parser(*m_parser, *m_handler, std::string(text), document, encoding, m_lastError);
}

TPRTXmlParser::TPRTXmlParser()
    : m_parser(std::make_unique<TXmlParser>()), m_handler(std::make_unique<TPRTParseHandlers>())
{
    m_parser->SetNormalizeWhitespace(true);
    m_parser->SetHandler(m_handler.get());
}

TPRTXmlParser::~TPRTXmlParser() = default;

bool TPRTXmlParser::Parse(std::unique_ptr<TXmlInput> input, TPRTDocument* document, const std::string& encoding)
{
    if (!input || m_busy)
        return false;
    TBusyGuard busy(m_busy);
    return run_parser(*m_parser, *m_handler, input->GetText(), document, encoding, m_lastError);
}
