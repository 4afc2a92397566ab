// The layout library's event-driven XML parser. It reads a whole document
// held in memory as 8-bit text and reports what it finds to a handler. It
// honours an internal DTD subset (element, attribute, entity and notation
// declarations, conditional sections) for attribute defaults, attribute
// normalisation, entity expansion and xml:space, but does not validate, and
// never reads an external DTD or external entity.
//
// Text is delivered as the bytes of the input; only character references are
// encoded, in the document's encoding (its XML declaration, else the encoding
// the owner set, else UTF-8). Entity expansion is limited in depth and size,
// and a reference to an entity that is being expanded is an error.
#ifndef OVL_CORE_XMLPARSER_H
#define OVL_CORE_XMLPARSER_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/containers.h"
#include "core/exceptions.h"

// Callbacks of the parser; every one does nothing here. Text arguments are
// owned by the parser and valid for the duration of the call.
class THandlerBase {
public:
    virtual ~THandlerBase() = default;
    // specified: written on the tag (true) or a default from the DTD (false).
    virtual void OnAttribute(const std::string& name, const std::string& value, bool specified) {}
    virtual void OnCharacters(const std::string& text) {}
    virtual void OnCData(const std::string& text) {}
    virtual void OnComment(const std::string& text) {}
    virtual void OnDocType(const std::string& name, const std::string& publicId, const std::string& systemId) {}
    virtual void OnEntityDecl(const std::string& name, const std::string& publicId, const std::string& systemId,
                              const std::string& notation)
    {
    }
    virtual void OnNotationDecl(const std::string& name, const std::string& publicId, const std::string& systemId) {}
    virtual void OnEndDocument() {}
    virtual void OnIgnorableWhitespace(const std::string& text) {}
    // Never called; keeps its place among the callbacks.
    virtual void OnReserved(const std::string&, const std::string&, const std::string&) {}
    virtual int OnEntityReference(const std::string& name, const std::string& publicId, const std::string& systemId,
                                  const std::string& notation)
    {
        return 0;
    }
    virtual void OnStartDocument() {}
    virtual void OnStartElement(const std::string& name) {}
    virtual void OnEndElement(const std::string& name) {}
    virtual void OnProcessingInstruction(const std::string& target, const std::string& data) {}
    // preserve may be changed by the handler: true makes the element space-preserving.
    virtual void OnElementSpace(const std::string& name, bool& preserve) {}
};

// Content modes of declared elements.
enum : int { xcmAttlistOnly = 0, xcmAny = 1, xcmEmpty = 2, xcmMixed = 3, xcmElements = 4 };

// Attribute types (9 is the enumerated type, which has no keyword).
enum : int {
    xatUndeclared = 0,
    xatCData = 1,
    xatId = 2,
    xatIdRef = 3,
    xatIdRefs = 4,
    xatEntity = 5,
    xatEntities = 6,
    xatNmToken = 7,
    xatNmTokens = 8,
    xatEnumerated = 9,
    xatNotation = 10
};

struct TAttributeInfo {
    int type = xatUndeclared;
    bool hasDefault = false;        // false for #IMPLIED and #REQUIRED
    std::string declaredDefault;    // the literal as written
    std::string normalizedDefault;  // computed on first use
    bool normalized = false;
};

class TElementInfo {
public:
    explicit TElementInfo(int mode) : ContentMode(mode) {}
    virtual ~TElementInfo() = default;
    TElementInfo(const TElementInfo&) = delete;
    TElementInfo& operator=(const TElementInfo&) = delete;

    TStringList<std::unique_ptr<TAttributeInfo>> attributes{false, dupIgnore, true};  // declaration order
    int ContentMode;
};

enum : int { xekInternal = 1, xekUnparsed = 2, xekExternalParsed = 3 };

struct TEntityInfo {
    int kind = xekInternal;
    std::string publicId;
    std::string systemId;
    std::string replacement;
    std::string notation;
};

struct TNotationInfo {
    std::string publicId;
    std::string systemId;
};

class TXmlParser {
public:
    // Limits against hostile input.
    static constexpr int kMaxNestingDepth = 512;
    static constexpr int kMaxEntityDepth = 64;
    static constexpr size_t kMaxExpansionBytes = 8u << 20;

    TXmlParser();
    ~TXmlParser();
    TXmlParser(const TXmlParser&) = delete;
    TXmlParser& operator=(const TXmlParser&) = delete;

    void SetHandler(THandlerBase* handler) { m_handler = handler; }
    void SetNormalizeWhitespace(bool on) { m_normalizeWhitespace = on; }
    // The encoding of character references when the text has no XML declaration.
    void SetEncoding(std::string encoding) { m_encoding = std::move(encoding); }

    // Parses a NUL-terminated text. True when no message was recorded. A
    // syntax error is recorded, OnEndDocument called, and the error rethrown.
    bool Parse(const char* text);
    bool Parse(std::string_view text);
    // As Parse, but a syntax error or an error a handler raises (stdexception)
    // ends the parse as a failure instead of propagating.
    bool ParseOrFail(std::string_view text);
    // Drops every declaration of the last document.
    void Reset();

    const TStringList<void*>& Messages() const { return m_messages; }

    // Declared type of an attribute, 0 when the element or attribute is undeclared.
    int DeclaredType(const std::string& element, const std::string& attribute) const;

private:
    struct Source {
        std::string text;
        size_t pos = 0;
        std::string entity;    // key of the entity being expanded; empty for others
        bool barrier = false;  // ends a value instead of running on into the source below
    };
    struct QuoteOptions {
        bool charRefs = false;
        bool entityRefs = false;
        bool whitespaceToSpace = false;  // attribute values: tab, CR and LF read as a space
        bool collapse = false;           // trim and collapse runs of spaces
    };

    bool ParseDocument(std::string_view text);
    [[noreturn]] void Fail(const std::string& message) const;

    // Input
    Source& Top();
    int Peek();
    int PeekAt(size_t offset);
    void Advance();
    bool TryMatch(std::string_view keyword);
    void Expect(std::string_view keyword);
    void SkipWhitespace();
    void RequireWhitespace();
    std::string ReadName();
    void ReadUntil(std::string_view delimiter);
    std::string ReadQuotedValue(const QuoteOptions& options);
    void ReadValueBody(std::string& value, int quote, size_t depth, const QuoteOptions& options);
    void ReadCharReference(std::string& out);
    void AppendCodePoint(std::string& out, uint32_t cp);
    void ReadEntityReference();
    void PushSource(std::string text, std::string entity, bool barrier);
    void ExpandEntity(const std::string& key, std::string text);

    // Document
    void ParseMisc();
    void ParseElement();
    void ParseAttribute(std::string& xmlSpace);
    void ParseContent();
    void ParseEndTag();
    void ParseComment();
    void ParseProcessingInstruction();
    void FlushText();

    // DTD
    void ParseDocType();
    bool ParseExternalId(std::string& publicId, std::string& systemId, bool systemRequired);
    void ParseMarkupDeclaration();
    void ParseElementDecl();
    void ParseMixedContent();
    void ParseContentGroup();
    void ParseContentParticle();
    void ParseAttlistDecl();
    void ParseAttributeDef(const std::string& element);
    void ParseNameList();
    void ParseEntityDecl();
    void ParseNotationDecl();
    void ParseConditionalSection();
    void DeclarePredefinedEntities();
    const TEntityInfo* FindEntity(const std::string& name) const;
    TElementInfo* FindElement(const std::string& name) const;
    const TAttributeInfo* FindAttribute(const std::string& element, const std::string& attribute) const;
    std::string NormalizedDefault(TAttributeInfo& info);

    static std::string CollapseSpaces(const std::string& text);
    // Counts nesting of elements, content groups and declarations.
    class DepthGuard {
    public:
        explicit DepthGuard(TXmlParser& parser) : m_parser(parser)
        {
            if (++m_parser.m_depth > kMaxNestingDepth) {
                --m_parser.m_depth;
                m_parser.Fail("Maximum nesting depth exceeded");
            }
        }
        ~DepthGuard() { --m_parser.m_depth; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;

    private:
        TXmlParser& m_parser;
    };

    THandlerBase* m_handler = nullptr;
    TStringList<void*> m_messages{false, dupIgnore, true};
    TStringList<int> m_attributeTypes{false, dupIgnore, true};
    TStringList<std::unique_ptr<TElementInfo>> m_elements{true, dupIgnore, true};
    TStringList<std::unique_ptr<TEntityInfo>> m_entities{true, dupIgnore, true};
    TStringList<std::unique_ptr<TNotationInfo>> m_notations{true, dupIgnore, true};
    TStringList<void*> m_attributesSeen{false, dupIgnore, true};

    std::vector<Source> m_sources;
    int m_line = 1;
    size_t m_lineStart = 0;
    size_t m_expandedBytes = 0;
    int m_depth = 0;

    std::string m_text;
    int m_contentMode = xcmAny;
    std::string m_elementName;
    bool m_normalizeWhitespace = false;
    bool m_inCData = false;
    bool m_preserveSpace = false;
    bool m_inProlog = true;
    std::string m_encoding;
    std::string m_documentEncoding;
};

// Prepares text for the document parse fronts: carriage returns dropped, a
// line feed (with collapseSpaces also a space) and the blanks after it folded
// into one space, or into nothing right after a ">".
std::string prepare_xml_text(std::string_view text, bool collapseSpaces);

#endif
