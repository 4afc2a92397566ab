/*
 * Reads an XML text in one pass by recursive descent and reports what it finds to a handler as it
 * goes. ParseDocument sets up the state and puts the text on a stack of sources; ParseMisc,
 * ParseElement and ParseContent then drive the parse through small readers built on Peek and
 * Advance. An entity reference pushes the entity's text on the stack, so the same readers go
 * through it and run on into the text below. Character data gathers in m_text until FlushText
 * hands it over. A syntax error leaves through Fail as an exception, which ParseDocument records
 * and rethrows after cleaning up.
 */
#include "core/xmlparser.h"

#include "core/iconvconv.h"
#include "core/strutil.h"

namespace {

bool is_xml_space(int c) { return c == 9 || c == 10 || c == 13 || c == 32; }

// Lists the bytes that end a name, without checking which bytes may form one. Bytes from 0x80 up
// are not stops, so multi-byte names stay whole.
bool is_name_stop(int c)
{
    switch (c) {
    case 9:
    case 10:
    case 13:
    case 32:
    case '"':
    case '%':
    case '&':
    case '\'':
    case ')':
    case '*':
    case '+':
    case ',':
    case '/':
    case ';':
    case '<':
    case '=':
    case '>':
    case '?':
    case '[':
    case '|': return true;
    default: return false;
    }
}

// Trims and collapses runs of the given whitespace bytes to one space.
std::string collapse_whitespace(const std::string& text, bool allWhitespace)
{
    auto isWs = [&](char c) { return allWhitespace ? is_xml_space(static_cast<unsigned char>(c)) : c == ' '; };
    std::string out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (char c : text) {
        if (isWs(c)) {
            // A gap counts only after something was written, and its space is written only when
            // another character follows. So both ends are trimmed: "  a  b " gives "a b".
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace)
            out += ' ';
        pendingSpace = false;
        out += c;
    }
    return out;
}

// XML end-of-line handling: CR LF and a lone CR become LF.
std::string normalize_line_ends(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Needs a code point up to 0x10FFFF that is no surrogate, which ReadCharReference has checked.
// Each byte after the first carries six bits: 0x20AC becomes E2 82 AC.
void append_utf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool is_utf8_name(const std::string& encoding)
{
    // Text handed to this parser is 8-bit; a declaration naming UTF-16 comes
    // from text that was transcoded before, so UTF-8 is the safe reading.
    return encoding.empty() || ascii_equal_nocase(encoding, "UTF-8") || ascii_equal_nocase(encoding, "UTF8") ||
        starts_with(encoding, "UTF-16", true) || starts_with(encoding, "UCS-", true) ||
        starts_with(encoding, "UTF-32", true);
}

}  // namespace

// Folds plain spaces only. ParseAttribute has already had written tabs and line feeds turned into
// spaces, so a tab that came from a character reference survives here.
std::string TXmlParser::CollapseSpaces(const std::string& text) { return collapse_whitespace(text, false); }

TXmlParser::TXmlParser()
{
    const std::pair<const char*, int> types[] = {{"CDATA", xatCData},      {"ID", xatId},
                                                 {"IDREF", xatIdRef},      {"IDREFS", xatIdRefs},
                                                 {"ENTITY", xatEntity},    {"ENTITIES", xatEntities},
                                                 {"NMTOKEN", xatNmToken},  {"NMTOKENS", xatNmTokens},
                                                 {"NOTATION", xatNotation}};
    for (const auto& [name, type] : types)
        m_attributeTypes.Add(name, type);
}

TXmlParser::~TXmlParser() { Reset(); }

// Leaves m_attributeTypes, which only the constructor fills, and m_messages, which callers read
// after the parse. It must not be called from a handler: ParseElement holds a raw pointer to an
// element declaration across its callbacks.
void TXmlParser::Reset()
{
    m_elements.Clear();
    m_entities.Clear();
    m_notations.Clear();
}

bool TXmlParser::Parse(const char* text)
{
    // Null is reported by message and return value only; nothing is thrown and the handler is not
    // called.
    if (!text) {
        m_messages.Clear();
        m_messages.Add("Invalid memory Pointer");
        return false;
    }
    return ParseDocument(std::string_view(text));
}

bool TXmlParser::Parse(std::string_view text) { return ParseDocument(text); }

bool TXmlParser::ParseOrFail(std::string_view text)
{
    try {
        return ParseDocument(text);
    } catch (const TXmlParserError&) {
        return false;
    } catch (const stdexception&) {
        // An error of this kind passes the catch in ParseDocument, so no message is recorded and
        // OnEndDocument is not called. The sources left behind are cleared when the next parse
        // starts.
        return false;
    }
}

bool TXmlParser::ParseDocument(std::string_view text)
{
    // The state is set afresh here and not just at the end, because a handler's exception can
    // abandon a parse halfway.
    m_messages.Clear();
    Reset();
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    m_sources.clear();
    // Line ends are normalised once for the whole document, so positions in error messages count a
    // CR LF as one byte, and count from after a byte order mark. The source must be in place
    // before anything can call Fail, which reads m_sources.front().
    m_sources.push_back(Source{normalize_line_ends(text), 0, std::string(), false});
    m_line = 1;
    m_lineStart = 0;
    m_expandedBytes = 0;
    m_depth = 0;
    m_text.clear();
    m_contentMode = xcmAny;
    m_elementName.clear();
    m_inCData = false;
    m_preserveSpace = false;
    m_inProlog = true;
    // The owner's encoding holds until an XML declaration in the prolog replaces it.
    m_documentEncoding = m_encoding;
    try {
        DeclarePredefinedEntities();
        if (m_handler)
            m_handler->OnStartDocument();
        ParseMisc();
        Expect("<");
        // From here on a DOCTYPE is no longer accepted, and a processing instruction named xml no
        // longer changes the encoding.
        m_inProlog = false;
        ParseElement();
        // Comments and processing instructions after the root still reach the handler. The scan
        // stops at the first thing of another kind, and a syntax error in this part does not fail
        // the parse.
        try {
            ParseMisc();
        } catch (const TXmlParserError&) {
            // What follows the root element is not examined.
        }
    } catch (const TXmlParserError& e) {
        m_messages.Add(
            format_args("Line: $1 Col: $2 Error: $3", {int_to_text(e.Line()), int_to_text(e.Column()), e.Message()}));
        if (m_handler) {
            // An exception from the handler is swallowed here so that the rethrow below still
            // carries the syntax error.
            try {
                m_handler->OnEndDocument();
            } catch (...) {
            }
        }
        Reset();
        m_sources.clear();
        throw;
    }
    if (m_handler)
        m_handler->OnEndDocument();
    Reset();
    m_sources.clear();
    return m_messages.Count() == 0;
}

void TXmlParser::Fail(const std::string& message) const
{
    // The position is that of the document itself, even when the error lies in an entity's text;
    // it then points just past the reference. Columns are bytes counted from 1: pos 12 with
    // m_lineStart 10 gives column 3.
    const Source& doc = m_sources.front();
    throw TXmlParserError(static_cast<int>(doc.pos + 1), m_line, static_cast<int>(doc.pos - m_lineStart + 1), message);
}

// ---------------------------------------------------------------------------
// Input

TXmlParser::Source& TXmlParser::Top()
{
    // Finished entity texts fall away; the document and value barriers stay.
    while (m_sources.size() > 1) {
        Source& s = m_sources.back();
        if (s.barrier || s.pos < s.text.size())
            break;
        m_sources.pop_back();
    }
    return m_sources.back();
}

int TXmlParser::Peek()
{
    // Bytes are returned as 0 to 255, so -1 can stand for the end of the document or of a barrier
    // source.
    const Source& s = Top();
    return s.pos < s.text.size() ? static_cast<unsigned char>(s.text[s.pos]) : -1;
}

int TXmlParser::PeekAt(size_t offset)
{
    // Looks through the end of an entity text into the source below. With 2 bytes left on top,
    // offset 3 is byte 1 of the next source. A barrier stops the search.
    Top();
    for (size_t i = m_sources.size(); i-- > 0;) {
        const Source& s = m_sources[i];
        const size_t avail = s.text.size() - s.pos;
        if (offset < avail)
            return static_cast<unsigned char>(s.text[s.pos + offset]);
        if (s.barrier)
            return -1;
        offset -= avail;
    }
    return -1;
}

void TXmlParser::Advance()
{
    Source& s = Top();
    if (s.pos >= s.text.size())
        return;
    const char c = s.text[s.pos++];
    // Only the document's own line feeds count; those in entity texts would shift the reported
    // line.
    if (c == '\n' && &s == &m_sources.front()) {
        ++m_line;
        m_lineStart = s.pos;
    }
}

bool TXmlParser::TryMatch(std::string_view keyword)
{
    // The whole keyword is compared before anything is consumed, so a failed match leaves the
    // input untouched and callers can try one keyword after another.
    for (size_t i = 0; i < keyword.size(); ++i)
        if (PeekAt(i) != static_cast<unsigned char>(keyword[i]))
            return false;
    for (size_t i = 0; i < keyword.size(); ++i)
        Advance();
    return true;
}

void TXmlParser::Expect(std::string_view keyword)
{
    if (Peek() < 0)
        Fail("Unexpected end of file");
    if (!TryMatch(keyword))
        Fail("Expected String '" + std::string(keyword) + "'");
}

void TXmlParser::SkipWhitespace()
{
    while (is_xml_space(Peek()))
        Advance();
}

void TXmlParser::RequireWhitespace()
{
    if (!is_xml_space(Peek()))
        Fail("Whitespace expected at byte " + std::to_string(m_sources.front().pos));
    SkipWhitespace();
}

std::string TXmlParser::ReadName()
{
    // The result is empty, without an error, when the next byte is a stop byte or the input has
    // ended.
    std::string name;
    for (int c = Peek(); c >= 0 && !is_name_stop(c); c = Peek()) {
        name += static_cast<char>(c);
        Advance();
    }
    return name;
}

void TXmlParser::ReadUntil(std::string_view delimiter)
{
    // Appends to m_text and drops the delimiter, which must not be empty. The end of the input
    // also ends the text, without an error here.
    const int first = static_cast<unsigned char>(delimiter[0]);
    for (;;) {
        const int c = Peek();
        if (c < 0)
            return;
        // A failed match gives up just one byte and tries again at the next. For "--->" and the
        // delimiter "-->", the first dash becomes text and the rest matches.
        if (c == first && TryMatch(delimiter))
            return;
        m_text += static_cast<char>(c);
        Advance();
    }
}

void TXmlParser::PushSource(std::string text, std::string entity, bool barrier)
{
    // The document is one of the sources counted, so up to 64 others can lie above it.
    if (m_sources.size() > static_cast<size_t>(kMaxEntityDepth))
        Fail("Entity references nested too deeply");
    // The sum covers the whole parse and is not reduced when a source is popped. Small entities
    // that refer to each other many times over therefore reach the limit even at little depth.
    m_expandedBytes += text.size();
    if (m_expandedBytes > kMaxExpansionBytes)
        Fail("Entity expansion limit exceeded");
    m_sources.push_back(Source{std::move(text), 0, std::move(entity), barrier});
}

void TXmlParser::ExpandEntity(const std::string& key, std::string text)
{
    // Finished sources are popped lazily, so an entity whose text ends in a
    // reference to itself is still on the stack here.
    for (const Source& s : m_sources)
        if (!s.entity.empty() && ascii_equal_nocase(s.entity, key))
            Fail("Recursive reference to entity " + key);
    PushSource(std::move(text), key, false);
}

std::string TXmlParser::ReadQuotedValue(const QuoteOptions& options)
{
    const int quote = Peek();
    if (quote != '"' && quote != '\'')
        Fail("Expected \" or '");
    Advance();
    std::string value;
    // The depth is taken after the opening quote, so ReadValueBody can tell the closing quote from
    // one inside an entity text.
    ReadValueBody(value, quote, m_sources.size(), options);
    return options.collapse ? CollapseSpaces(value) : value;
}

// Reads up to the quote byte at the given source depth, or, with quote -1, to
// the end of the barrier source at that depth.
void TXmlParser::ReadValueBody(std::string& value, int quote, size_t depth, const QuoteOptions& options)
{
    for (;;) {
        const int c = Peek();
        if (c < 0) {
            // This is the normal end for a barrier source, which stays on the stack because Top
            // does not pop barriers. With a real quote byte, running out of input is an error.
            if (quote < 0 && m_sources.size() == depth)
                return;
            Fail("Unexpected end of file");
        }
        // A quote byte from an entity text lies deeper on the stack and is plain data. If q stands
        // for a double quote, "x&q;y" reads as x, the quote, y.
        if (c == quote && m_sources.size() == depth) {
            Advance();
            return;
        }
        // Only literal bytes are changed. A line feed written as a character reference goes
        // straight into the value below and stays a line feed.
        if (options.whitespaceToSpace && (c == '\n' || c == '\r' || c == '\t')) {
            value += ' ';
            Advance();
        } else if (c == '&' && options.charRefs && PeekAt(1) == '#') {
            Advance();
            Advance();
            ReadCharReference(value);
        } else if (c == '&' && options.entityRefs && PeekAt(1) >= 0) {
            Advance();
            ReadEntityReference();
        } else if (c == '&') {
            value += '&';
            Advance();
            // With entityRefs off a reference is kept as written. The byte after the ampersand is
            // copied along with it unless it is the closing quote, which must still end the value.
            const int next = PeekAt(0);
            if (next >= 0 && next != quote) {
                value += static_cast<char>(next);
                Advance();
            }
        } else {
            value += static_cast<char>(c);
            Advance();
        }
    }
}

void TXmlParser::ReadCharReference(std::string& out)
{
    bool hex = false;
    if (Peek() == 'x') {
        hex = true;
        Advance();
    }
    // Starts after "&#". Each digit multiplies and adds: x20AC runs through 2, 32, 522 and 8364.
    uint32_t value = 0;
    int digits = 0;
    for (;;) {
        const int c = Peek();
        if (c == ';') {
            Advance();
            break;
        }
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        if (d < 0)
            Fail("Illegal character in reference");
        value = value * (hex ? 16 : 10) + static_cast<uint32_t>(d);
        // Testing after every digit keeps the value small enough that the next multiplication
        // cannot overflow 32 bits, however many digits follow.
        if (value > 0x10FFFF)
            Fail("Illegal character in reference");
        ++digits;
        Advance();
    }
    // No character 0, no lone surrogate: neither can be written in any encoding.
    if (digits == 0 || value == 0 || (value >= 0xD800 && value <= 0xDFFF))
        Fail("Illegal character in reference");
    AppendCodePoint(out, value);
}

void TXmlParser::AppendCodePoint(std::string& out, uint32_t cp)
{
    if (is_utf8_name(m_documentEncoding)) {
        append_utf8(out, cp);
        return;
    }
    // ASCII is written as a single byte without conversion, whatever the encoding.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return;
    }
    // Other encodings through iconv; a character the encoding lacks becomes "?".
    const iconv_t conv = iconv_cached(m_documentEncoding, "UTF-16LE");
    uwstring unit;
    unit.append(static_cast<UChar32>(cp));
    std::string bytes;
    uint32_t failure = 0;
    int consumed = 0;
    if (iconv_usable(conv) && iconv_from_uwstring_counted(conv, unit, bytes, failure, consumed) &&
        failure == 0xFFFFFFFFu && !bytes.empty())
        out += bytes;
    else
        out += '?';
}

void TXmlParser::ReadEntityReference()
{
    const std::string name = ReadName();
    Expect(";");
    const TEntityInfo* entity = FindEntity(name);
    if (!entity)
        Fail("Reference to undeclared entity " + name);
    switch (entity->kind) {
    // This only pushes the text; the caller's next Peek starts reading it. The other kinds add no
    // text, and the handler's return value is not used.
    case xekInternal: ExpandEntity(name, entity->replacement); break;
    case xekUnparsed:
        if (m_handler)
            m_handler->OnEntityReference(name, entity->publicId, entity->systemId, entity->notation);
        break;
    default: break;  // external parsed entities are never read
    }
}

// ---------------------------------------------------------------------------
// Document

void TXmlParser::ParseMisc()
{
    // Returns without consuming what it does not recognise, so ParseDocument can go on with the
    // "<" of the root element.
    for (;;) {
        SkipWhitespace();
        if (TryMatch("<?")) {
            ParseProcessingInstruction();
        } else if (TryMatch("<!--")) {
            ParseComment();
        } else if (m_inProlog && TryMatch("<!DOCTYPE")) {
            ParseDocType();
        } else {
            return;
        }
    }
}

void TXmlParser::ParseElement()
{
    // Starts after "<". The guard bounds the recursion through ParseContent and gives its level
    // back on an exception too.
    DepthGuard guard(*this);
    const std::string savedName = m_elementName;
    const int savedMode = m_contentMode;
    const bool savedPreserve = m_preserveSpace;
    // One list serves all elements. That works because it is last used before ParseContent, where
    // a child element clears it.
    m_attributesSeen.Clear();

    const std::string name = ReadName();
    // Must be set before the attributes are read, since ParseAttribute looks up their types by it,
    // and before the content, since ParseEndTag compares with it.
    m_elementName = name;
    const TElementInfo* info = FindElement(name);
    // An element known only from an attribute list has no content model, so it counts as accepting
    // anything.
    m_contentMode = (info && info->ContentMode != xcmAttlistOnly) ? info->ContentMode : xcmAny;

    std::string xmlSpace;
    SkipWhitespace();
    // Each round either consumes an attribute with its value or throws, so the loop cannot stand
    // still on a stray byte.
    for (int c = Peek(); c != '/' && c != '>'; c = Peek()) {
        if (c < 0)
            Fail("Unexpected end of file");
        ParseAttribute(xmlSpace);
        SkipWhitespace();
    }

    // Attributes, written ones first and then the declared ones missing from the tag, reach the
    // handler before OnStartElement. A handler has to keep them until the element's name arrives
    // there.
    if (m_handler && info) {
        // Copy the attribute declarations' pointers: computing a default may
        // read entities but never changes the declarations.
        for (int i = 0; i < info->attributes.Count(); ++i) {
            TAttributeInfo* attr = info->attributes.Value(i);
            int dummy = -1;
            if (m_attributesSeen.Find(info->attributes.Key(i), dummy))
                continue;
            m_handler->OnAttribute(info->attributes.Key(i), NormalizedDefault(*attr), false);
        }
    }

    // Looked up apart from the loop above, because that one runs only with a handler while
    // m_preserveSpace also matters without one.
    if (xmlSpace.empty() && info) {
        int index = -1;
        if (info->attributes.Find("xml:space", index))
            xmlSpace = NormalizedDefault(*info->attributes.Value(index));
    }
    // With neither keyword the element keeps the setting of its parent.
    if (ascii_equal_nocase(xmlSpace, "preserve"))
        m_preserveSpace = true;
    else if (ascii_equal_nocase(xmlSpace, "default"))
        m_preserveSpace = !m_normalizeWhitespace;

    // The handler gets the member itself, so a change it makes holds for this element's text and
    // passes to its children. It must come before ParseContent, which uses the setting.
    if (m_handler)
        m_handler->OnElementSpace(name, m_preserveSpace);

    if (Peek() == '/') {
        Advance();
        Expect(">");
        if (m_handler) {
            m_handler->OnStartElement(name);
            m_handler->OnEndElement(name);
        }
    } else {
        Advance();  // ">"
        if (m_handler)
            m_handler->OnStartElement(name);
        ParseContent();
    }

    // Restores the parent's context, which it needs for the rest of its text and for its own end
    // tag.
    m_elementName = savedName;
    m_contentMode = savedMode;
    m_preserveSpace = savedPreserve;
}

void TXmlParser::ParseAttribute(std::string& xmlSpace)
{
    const std::string name = ReadName();
    const int type = DeclaredType(m_elementName, name);
    SkipWhitespace();
    Expect("=");
    SkipWhitespace();
    QuoteOptions options;
    options.charRefs = true;
    options.entityRefs = true;
    options.whitespaceToSpace = true;
    // Values of the tokenised, enumerated and notation types lose extra spaces, so " a  b "
    // becomes "a b". CDATA and undeclared attributes keep theirs.
    options.collapse = type != xatUndeclared && type != xatCData;
    const std::string value = ReadQuotedValue(options);
    if (m_handler)
        m_handler->OnAttribute(name, value, true);
    m_text.clear();
    m_attributesSeen.Add(name);
    // An empty value does not count as written, so ParseElement falls back on the declared
    // default.
    if (!value.empty() && ascii_equal_nocase(name, "xml:space"))
        xmlSpace = value;
}

void TXmlParser::ParseContent()
{
    for (;;) {
        int c = Peek();
        while (c >= 0 && c != '&' && c != '<') {
            m_text += static_cast<char>(c);
            Advance();
            c = Peek();
        }
        if (c < 0)
            Fail("Unexpected end of file");
        if (c == '&') {
            Advance();
            if (Peek() == '#') {
                Advance();
                // The character goes into m_text and is not scanned again, so a "<" written this
                // way stays text. An entity's text is scanned like the document and can contain
                // markup.
                ReadCharReference(m_text);
            } else {
                ReadEntityReference();
            }
            continue;
        }
        // Text is delivered before the markup that ends it is read. This keeps the events in
        // document order and applies the whitespace setting of the element the text belongs to.
        FlushText();
        Advance();  // "<"
        const int next = Peek();
        if (next == '!') {
            Advance();
            const int kind = Peek();
            if (kind == '-') {
                Advance();
                Expect("-");
                ParseComment();
            } else if (kind == '[') {
                Advance();
                Expect("CDATA[");
                // The flag must span FlushText, which then skips the collapsing and calls OnCData.
                m_inCData = true;
                ReadUntil("]]>");
                FlushText();
                m_inCData = false;
            } else {
                Fail(kind < 0 ? std::string("Unexpected end of file")
                              : "Expected comment or CDATA section (" + std::string(1, static_cast<char>(kind)) + ")");
            }
        } else if (next == '/') {
            Advance();
            ParseEndTag();
            // The end tag is the only way out besides an exception, so an element still open at
            // the end of the input fails above.
            return;
        } else if (next == '?') {
            Advance();
            ParseProcessingInstruction();
        } else {
            ParseElement();
        }
    }
}

void TXmlParser::FlushText()
{
    // Collapsing also trims: in "a <b>c</b>" the handler gets "a" and "c" without the space
    // between. Text that is all whitespace becomes empty and is not reported.
    if (m_normalizeWhitespace && !m_inCData && !m_preserveSpace)
        m_text = collapse_whitespace(m_text, true);
    if (m_text.empty())
        return;
    if (m_handler) {
        if (m_inCData) {
            m_handler->OnCData(m_text);
        } else {
            bool blank = true;
            for (char c : m_text)
                blank = blank && is_xml_space(static_cast<unsigned char>(c));
            // Whitespace counts as ignorable only where the declaration allows nothing but child
            // elements.
            if (blank && m_contentMode == xcmElements)
                m_handler->OnIgnorableWhitespace(m_text);
            else
                m_handler->OnCharacters(m_text);
        }
    }
    m_text.clear();
}

void TXmlParser::ParseEndTag()
{
    const std::string name = ReadName();
    // The comparison is exact, including case. m_elementName is the innermost open element, as
    // each finished child has put it back.
    if (name != m_elementName)
        Fail("Mismatched end tag '" + name + "'");
    SkipWhitespace();
    Expect(">");
    if (m_handler)
        m_handler->OnEndElement(m_elementName);
}

void TXmlParser::ParseComment()
{
    m_text.clear();
    ReadUntil("-->");
    if (m_handler)
        m_handler->OnComment(m_text);
    m_text.clear();
}

void TXmlParser::ParseProcessingInstruction()
{
    m_text.clear();
    const std::string target = ReadName();
    // A target directly followed by "?>" has no data; otherwise whitespace must separate the two.
    if (!TryMatch("?>")) {
        RequireWhitespace();
        ReadUntil("?>");
    }
    const std::string data = m_text;
    m_text.clear();
    // The declaration changes only how character references are encoded; the input bytes are not
    // converted. It is also passed to the handler below like any other instruction.
    if (m_inProlog && ascii_equal_nocase(target, "xml")) {
        TStringTokenizer tok(data, " =\t\n", false);
        tok.SetQuotes("\"'");
        try {
            while (tok.HasMoreTokens()) {
                if (ascii_equal_nocase(tok.NextToken(), "encoding")) {
                    const std::string encoding = trim(tok.NextToken());
                    if (!encoding.empty())
                        m_documentEncoding = encoding;
                    // Leaving at the first encoding keeps later tokens from changing it. If the
                    // tokenizer throws before that, the encoding stays as it was.
                    break;
                }
            }
        } catch (const parse_error&) {
        }
    }
    if (m_handler)
        m_handler->OnProcessingInstruction(target, data);
}

std::string prepare_xml_text(std::string_view text, bool collapseSpaces)
{
    // Works on bytes without regard to markup, so comments, CDATA sections and attribute values
    // are folded too.
    std::string out;
    out.reserve(text.size() + 2);
    bool inBreak = false;
    for (char c : text) {
        // Tested before the break state, so a carriage return among blanks does not end the run.
        // One standing alone vanishes: "a\rb" gives "ab".
        if (c == '\r')
            continue;
        if (inBreak) {
            if (c == ' ' || c == '\t' || c == '\n')
                continue;
            inBreak = false;
        }
        if (c == '\n' || (collapseSpaces && c == ' ')) {
            // "x\n  y" gives "x y", and "<a>\n  <b>" gives "<a><b>". Without collapseSpaces,
            // blanks before the line feed stay, so "x \n y" keeps two spaces.
            if (out.empty() || out.back() != '>')
                out += ' ';
            inBreak = true;
            continue;
        }
        out += c;
    }
    return out;
}
