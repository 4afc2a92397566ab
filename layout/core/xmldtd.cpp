// The document type declaration half of the XML parser: the internal subset,
// its four kinds of declaration and conditional sections, and the tables the
// element parser draws attribute types, defaults and entities from.
#include <memory>

#include "core/strutil.h"
#include "core/xmlparser.h"

// Enters the built-in names in the same table as declared entities. ParseEntityDecl keeps an
// existing entry, so a document cannot redefine these names once this has run. Note that "nul"
// stands for character 127, not 0.
void TXmlParser::DeclarePredefinedEntities()
{
    // Character references, so the expanded character is always data.
    const std::pair<const char*, const char*> predefined[] = {{"amp", "&#38;"},  {"lt", "&#60;"},   {"gt", "&#62;"},
                                                              {"apos", "&#39;"}, {"quot", "&#34;"}, {"nbsp", "&#160;"},
                                                              {"nul", "&#127;"}};
    for (const auto& [name, text] : predefined) {
        auto e = std::make_unique<TEntityInfo>();
        e->replacement = text;
        m_entities.Add(name, std::move(e));
    }
}

// Parameter entities are stored with a leading "%", so a general entity of the same name is a
// separate entry. The table keeps ownership of the result; null means undeclared.
const TEntityInfo* TXmlParser::FindEntity(const std::string& name) const
{
    int index = -1;
    return m_entities.Find(name, index) ? m_entities.Value(index) : nullptr;
}

TElementInfo* TXmlParser::FindElement(const std::string& name) const
{
    int index = -1;
    return m_elements.Find(name, index) ? m_elements.Value(index) : nullptr;
}

// Null covers both an unknown element and a known element without this attribute; DeclaredType
// turns either into xatUndeclared.
const TAttributeInfo* TXmlParser::FindAttribute(const std::string& element, const std::string& attribute) const
{
    const TElementInfo* info = FindElement(element);
    int index = -1;
    if (!info || !info->attributes.Find(attribute, index))
        return nullptr;
    return info->attributes.Value(index);
}

int TXmlParser::DeclaredType(const std::string& element, const std::string& attribute) const
{
    const TAttributeInfo* a = FindAttribute(element, attribute);
    return a ? a->type : xatUndeclared;
}

// Works out the default at first use and caches it in info. The delay lets the literal refer to
// entities declared after the attribute. Without a default, or with an empty one, the stored value
// is returned untouched.
std::string TXmlParser::NormalizedDefault(TAttributeInfo& info)
{
    if (!info.normalized && info.hasDefault && !info.declaredDefault.empty()) {
        // Read the literal once, as an attribute value on a tag would be read.
        QuoteOptions options;
        options.charRefs = true;
        options.entityRefs = true;
        options.whitespaceToSpace = true;
        // The literal becomes a source of its own on the stack. It has no closing quote, hence the
        // -1, and the depth taken after the push tells ReadValueBody which source it is reading.
        // The pop afterwards puts the parser back where it was.
        PushSource(info.declaredDefault, std::string(), true);
        const size_t depth = m_sources.size();
        std::string value;
        ReadValueBody(value, -1, depth, options);
        m_sources.pop_back();
        // Declared types other than CDATA get their spaces collapsed as well; CDATA keeps the
        // value as read.
        info.normalizedDefault = (info.type != xatCData && info.type != xatUndeclared) ? CollapseSpaces(value) : value;
        info.normalized = true;
    }
    return info.normalizedDefault;
}

// Starts right after the keyword. The external identifier is optional here, so the result of
// ParseExternalId is ignored and an empty systemId stands for a missing one. The handler hears of
// the document type last, after the entities and notations declared inside it.
void TXmlParser::ParseDocType()
{
    RequireWhitespace();
    const std::string name = ReadName();
    SkipWhitespace();
    std::string publicId, systemId;
    ParseExternalId(publicId, systemId, true);
    SkipWhitespace();
    if (TryMatch("[")) {
        for (;;) {
            SkipWhitespace();
            if (TryMatch("]"))
                break;
            ParseMarkupDeclaration();
        }
    }
    // With a system identifier, declarations are also accepted between the subset's "]" and the
    // closing ">". Without one, ">" has to come next.
    if (!systemId.empty()) {
        for (;;) {
            SkipWhitespace();
            if (TryMatch(">"))
                break;
            ParseMarkupDeclaration();
        }
    } else {
        SkipWhitespace();
        Expect(">");
    }
    // The external subset named by the system identifier is never read.
    if (m_handler)
        m_handler->OnDocType(name, publicId, systemId);
}

// Returns false when neither keyword is present, leaving the caller to decide whether that is an
// error. systemRequired is false for notations, which may have a public identifier alone; document
// types and entities must follow PUBLIC with a system literal.
bool TXmlParser::ParseExternalId(std::string& publicId, std::string& systemId, bool systemRequired)
{
    QuoteOptions literal;
    if (TryMatch("PUBLIC")) {
        RequireWhitespace();
        QuoteOptions pub;
        pub.whitespaceToSpace = true;
        pub.collapse = true;
        publicId = ReadQuotedValue(pub);
        if (systemRequired) {
            RequireWhitespace();
            systemId = ReadQuotedValue(literal);
        } else {
            // The system literal is optional here, so only a quote character shows that one
            // follows.
            SkipWhitespace();
            if (Peek() == '"' || Peek() == '\'')
                systemId = ReadQuotedValue(literal);
        }
    } else if (TryMatch("SYSTEM")) {
        RequireWhitespace();
        systemId = ReadQuotedValue(literal);
    } else {
        return false;
    }
    return true;
}

// Reads one declaration, or one parameter-entity reference, at the current position. Callers skip
// whitespace and test for their own end mark first, since anything unrecognised fails.
void TXmlParser::ParseMarkupDeclaration()
{
    // Held for the whole call because INCLUDE sections call back into this method, so nesting in
    // the document becomes recursion here.
    DepthGuard guard(*this);
    if (Peek() == '%') {
        // A parameter-entity reference between declarations: an internal
        // entity's text is read as declarations; an external one is never read.
        Advance();
        const std::string name = ReadName();
        Expect(";");
        const std::string key = "%" + name;
        const TEntityInfo* entity = FindEntity(key);
        if (!entity)
            Fail("Reference to undeclared entity " + key);
        // The spaces around the replacement keep it from joining the text on either side. Its
        // declarations are picked up by the caller's loop after this returns. A reference to an
        // external entity is simply consumed.
        if (entity->kind == xekInternal)
            ExpandEntity(key, " " + entity->replacement + " ");
        return;
    }
    if (TryMatch("<!ELEMENT"))
        ParseElementDecl();
    else if (TryMatch("<!ATTLIST"))
        ParseAttlistDecl();
    else if (TryMatch("<!ENTITY"))
        ParseEntityDecl();
    else if (TryMatch("<!NOTATION"))
        ParseNotationDecl();
    else if (TryMatch("<?"))
        ParseProcessingInstruction();
    else if (TryMatch("<!--"))
        ParseComment();
    else if (TryMatch("<!["))
        ParseConditionalSection();
    else
        Fail("Expected markup declaration");
}

// Only the content mode is kept. The names and the structure of the model are checked for syntax
// and then dropped.
void TXmlParser::ParseElementDecl()
{
    RequireWhitespace();
    const std::string name = ReadName();
    RequireWhitespace();
    int mode;
    if (TryMatch("EMPTY")) {
        mode = xcmEmpty;
    } else if (TryMatch("ANY")) {
        mode = xcmAny;
    } else {
        Expect("(");
        SkipWhitespace();
        if (TryMatch("#PCDATA")) {
            mode = xcmMixed;
            ParseMixedContent();
        } else {
            mode = xcmElements;
            ParseContentGroup();
        }
    }
    SkipWhitespace();
    Expect(">");
    // The entry may already exist through an attribute list, so just its mode changes and its
    // attributes survive. A repeated element declaration replaces the mode too, unlike attributes
    // and entities, where the first one stands.
    if (TElementInfo* info = FindElement(name))
        info->ContentMode = mode;
    else
        m_elements.Add(name, std::make_unique<TElementInfo>(mode));
}

// Entered after "(#PCDATA". With no names the star is optional, so "(#PCDATA)" and "(#PCDATA)*"
// both pass. Once a name is listed the group must end in ")*", as in "(#PCDATA | b | i)*".
void TXmlParser::ParseMixedContent()
{
    SkipWhitespace();
    if (TryMatch(")")) {
        TryMatch("*");
        return;
    }
    for (;;) {
        SkipWhitespace();
        if (TryMatch(")*"))
            return;
        Expect("|");
        SkipWhitespace();
        ReadName();
    }
}

// A group after its "(": particles joined by one kind of separator.
void TXmlParser::ParseContentGroup()
{
    // Groups nest through ParseContentParticle, so each open parenthesis adds a level of
    // recursion.
    DepthGuard guard(*this);
    auto modifier = [this] {
        const int c = Peek();
        if (c == '*' || c == '+' || c == '?')
            Advance();
    };
    // End of input is a negative value and cannot be shown as a character, so it gets its own
    // message.
    auto badSeparator = [this](int c) {
        if (c < 0)
            Fail("Unexpected end of file");
        Fail("Bad separator in content model " + std::string(1, static_cast<char>(c)));
    };
    SkipWhitespace();
    ParseContentParticle();
    SkipWhitespace();
    int c = Peek();
    // A single particle, as in "(a)" or "(a)+", needs no separator.
    if (c == ')') {
        Advance();
        modifier();
        return;
    }
    if (c != ',' && c != '|')
        badSeparator(c);
    // The first separator binds the whole group: "(a,b,c)" passes, while "(a,b|c)" fails at the
    // "|". Mixing takes an inner group, as in "(a,(b|c))".
    const int separator = c;
    Advance();
    for (;;) {
        SkipWhitespace();
        ParseContentParticle();
        SkipWhitespace();
        c = Peek();
        if (c == ')') {
            Advance();
            modifier();
            return;
        }
        if (c != separator)
            badSeparator(c);
        Advance();
    }
}

// A nested group consumes its own occurrence mark. After a name the mark must follow at once,
// because no whitespace is skipped before the test.
void TXmlParser::ParseContentParticle()
{
    if (TryMatch("(")) {
        ParseContentGroup();
        return;
    }
    ReadName();
    const int c = Peek();
    if (c == '*' || c == '+' || c == '?')
        Advance();
}

// Attributes are filed under the element's name whether or not the element has been declared yet,
// and several lists for one element add up.
void TXmlParser::ParseAttlistDecl()
{
    RequireWhitespace();
    const std::string element = ReadName();
    if (Peek() == '>' || Peek() < 0)
        SkipWhitespace();  // an attribute-list declaration may declare nothing
    else
        RequireWhitespace();
    while (!TryMatch(">")) {
        ParseAttributeDef(element);
        SkipWhitespace();
    }
}

// Entered after the "(", for enumerations and NOTATION types alike. At least one name is required.
// The names are not stored, so the permitted values are unknown later on.
void TXmlParser::ParseNameList()
{
    for (;;) {
        SkipWhitespace();
        ReadName();
        SkipWhitespace();
        if (TryMatch(")"))
            return;
        Expect("|");
    }
}

void TXmlParser::ParseAttributeDef(const std::string& element)
{
    const std::string name = ReadName();
    RequireWhitespace();
    int type;
    if (TryMatch("(")) {
        type = xatEnumerated;
        ParseNameList();
    } else {
        const std::string typeName = ReadName();
        // The list of notation names belongs to the type, so it has to be consumed before the
        // default is read.
        if (ascii_equal_nocase(typeName, "NOTATION")) {
            RequireWhitespace();
            Expect("(");
            ParseNameList();
        }
        int index = -1;
        if (!m_attributeTypes.Find(typeName, index))
            Fail("Illegal attribute type'" + typeName + "'");
        type = m_attributeTypes.Value(index);
    }
    RequireWhitespace();

    auto attr = std::make_unique<TAttributeInfo>();
    attr->type = type;
    // The literal is kept as written and read once, with its references,
    // when the default is first used.
    QuoteOptions raw;
    // REQUIRED and IMPLIED are accepted but not told apart afterwards; neither sets a default.
    // FIXED is stored like an ordinary default.
    if (TryMatch("#")) {
        if (TryMatch("FIXED")) {
            RequireWhitespace();
            attr->declaredDefault = ReadQuotedValue(raw);
            attr->hasDefault = true;
        } else if (!TryMatch("REQUIRED") && !TryMatch("IMPLIED")) {
            Fail("Illegal keyword for attribute default value");
        }
    } else {
        attr->declaredDefault = ReadQuotedValue(raw);
        attr->hasDefault = true;
    }

    TElementInfo* info = FindElement(element);
    // Creates a placeholder for an element not declared so far; ParseElementDecl later replaces
    // its mode. The raw pointer stays valid after the move, since the table takes over the same
    // heap object.
    if (!info) {
        auto made = std::make_unique<TElementInfo>(xcmAttlistOnly);
        info = made.get();
        m_elements.Add(element, std::move(made));
    }
    // As in XML, the first declaration of an attribute is binding.
    int index = -1;
    // Tested only after the whole definition has been read, so a duplicate is dropped with the
    // parser already standing behind it.
    if (!info->attributes.Find(name, index))
        info->attributes.Add(name, std::move(attr));
}

void TXmlParser::ParseEntityDecl()
{
    RequireWhitespace();
    const bool parameter = TryMatch("%");
    if (parameter)
        RequireWhitespace();
    const std::string name = ReadName();
    RequireWhitespace();
    // For "<!ENTITY % x ...>" the key is "%x", the form ParseMarkupDeclaration looks up.
    const std::string key = parameter ? "%" + name : name;

    auto entity = std::make_unique<TEntityInfo>();
    const int c = Peek();
    if (c == '"' || c == '\'') {
        // Character references expand now, entity references when used.
        QuoteOptions value;
        value.charRefs = true;
        entity->kind = xekInternal;
        entity->replacement = ReadQuotedValue(value);
    } else {
        // An empty system literal is legal; only a missing one is an error.
        if (!ParseExternalId(entity->publicId, entity->systemId, true))
            Fail("System identifier missing " + key);
        SkipWhitespace();
        // NDATA marks data the parser does not read as XML; the notation name is kept with the
        // entity.
        if (TryMatch("NDATA")) {
            RequireWhitespace();
            entity->notation = ReadName();
            entity->kind = xekUnparsed;
        } else {
            entity->kind = xekExternalParsed;
        }
    }
    SkipWhitespace();
    Expect(">");

    // The declaration is consumed up to its ">" before this test, so a duplicate is skipped
    // cleanly and the handler is not told of it.
    int index = -1;
    if (m_entities.Find(key, index))
        return;  // the first declaration is binding
    // Has to precede the Add, which moves the entity away. Internal entities are not reported.
    if (entity->kind != xekInternal && m_handler)
        m_handler->OnEntityDecl(key, entity->publicId, entity->systemId, entity->notation);
    m_entities.Add(key, std::move(entity));
}

void TXmlParser::ParseNotationDecl()
{
    RequireWhitespace();
    const std::string name = ReadName();
    // For a bare name before ">" this skips the whitespace demand, so the error raised is the
    // missing identifier below.
    if (Peek() != '>')
        RequireWhitespace();
    auto notation = std::make_unique<TNotationInfo>();
    ParseExternalId(notation->publicId, notation->systemId, false);
    // The emptiness test stands in for the ignored return value, so identifiers written as empty
    // literals count as missing too.
    if (notation->publicId.empty() && notation->systemId.empty())
        Fail("External modifier missing " + name);
    int index = -1;
    if (!m_notations.Find(name, index)) {
        if (m_handler)
            m_handler->OnNotationDecl(name, notation->publicId, notation->systemId);
        m_notations.Add(name, std::move(notation));
    }
    SkipWhitespace();
    Expect(">");
}

// Entered after "<![". INCLUDE hands its content to ParseMarkupDeclaration, so sections may nest;
// IGNORE skips characters and checks nothing but the section marks.
void TXmlParser::ParseConditionalSection()
{
    SkipWhitespace();
    if (TryMatch("INCLUDE")) {
        SkipWhitespace();
        Expect("[");
        for (;;) {
            SkipWhitespace();
            if (TryMatch("]]>"))
                return;
            ParseMarkupDeclaration();
        }
    }
    if (TryMatch("IGNORE")) {
        SkipWhitespace();
        Expect("[");
        // Counts the open sections, starting with this one, so an inner "]]>" does not end the
        // outer section. In "[ a <![ b ]]> c ]]>" the depth runs 1, 2, 1, 0. The end-of-input test
        // stops the loop when a mark is missing.
        int depth = 1;
        while (depth > 0) {
            if (Peek() < 0)
                Fail("Unexpected end of file");
            if (TryMatch("<!["))
                ++depth;
            else if (TryMatch("]]>"))
                --depth;
            else
                Advance();
        }
        return;
    }
    Fail("Conditional section must begin with INCLUDE or IGNORE");
}
