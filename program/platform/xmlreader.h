#pragma once
// The program's one XML reader: event style, over QXmlStreamReader.
//
// A reader walks one text and calls a handler, in document order:
//   startDocument()
//   for each element: attribute(name, value) once per attribute, in document
//     order, THEN startElement(name); characters(text) once per text run
//     (entities decoded, blanks and line ends kept, whitespace-only runs
//     included); endElement(name)
// Texts and attribute values come with the characters XML cannot carry
// restored from the marks the program's writers put for them
// (hiddenchars.h).
//   endDocument()   (always, also after an error, so handlers can close
//                    brackets they opened in startDocument)
// Names are the qualified names as written ("xml:space", "ov:x"); namespace
// declarations arrive as ordinary attributes.
//
// Errors are never thrown: a syntax error ends the parse and is recorded with
// its message, line and column (errors(), firstError()); a byte that a UTF-8
// text cannot hold is such an error at its own line and column. A handler may
// throw its own exception; it passes through parse() unchanged.
//
// Safety: no DTD or external entity is ever loaded; a reference to an entity
// that is not declared in the text itself is an error; element nesting and
// entity expansion are bounded (XmlLimits), and so are the attributes of one
// element (a start tag beyond the bound is refused at the attribute that
// passes it, before any XML parser reads the tag: checking names for
// repeats costs the square of their number). One entity may expand to
// maxEntityExpansion characters, and all entity references of a text
// together, and everything the handler receives beyond the text's own
// length, to expansionFactor times the text's length (at least
// minExpansionBudget characters). A text beyond that is refused before its
// expansions are made, so a few kilobytes can never grow into gigabytes.
//
//   class MyParser : public ov::XmlHandler { ... };
//   MyParser h;
//   ov::XmlReader r;
//   if (!r.parse(bytes, h))
//       refuse(fileName, r.firstError());

#include <QByteArray>
#include <QList>
#include <QString>

class QXmlStreamReader;

namespace ov {

// What ended a parse: a syntax error (Qt's own message) or one of the
// reader's bounds; `argument` holds the bound or the entity's name, so that
// callers can say it in the user's language.
enum class XmlErrorKind {
    Syntax,
    NestedTooDeep,
    ExpansionTooLarge,
    ExternalEntity,
    UnresolvedEntity,
    TooManyAttributes
};

struct XmlError {
    QString message;   // in English
    qint64 line = 0;   // 1-based
    qint64 column = 0; // 1-based
    XmlErrorKind kind = XmlErrorKind::Syntax;
    QString argument;
    // "message (line L, col C)"
    QString toString() const;
};

struct XmlLimits {
    int maxDepth = 256;            // deepest element nesting accepted
    int maxAttributes = 256;       // attributes of one element
    int maxEntityExpansion = 4096; // characters one entity may expand to
    int expansionFactor = 5;       // expansion allowed per character of the text
    qint64 minExpansionBudget = 1000000;
};

class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void startDocument() {}
    virtual void attribute(const QString& name, const QString& value) {}
    virtual void startElement(const QString& name) {}
    virtual void characters(const QString& text) {}
    virtual void endElement(const QString& name) {}
    virtual void endDocument() {}
};

class XmlReader {
public:
    explicit XmlReader(XmlLimits limits = {});
    ~XmlReader();

    // Bytes as read from a file: the encoding comes from the byte-order mark
    // or the XML declaration (UTF-8 when neither says). Trailing zero bytes,
    // which some callers append, are ignored. True when the whole text was read.
    bool parse(const QByteArray& data, XmlHandler& handler);
    // A text already decoded (an encoding declaration in it is ignored).
    bool parse(const QString& text, XmlHandler& handler);

    bool hasError() const { return !errors_.isEmpty(); }
    const QList<XmlError>& errors() const { return errors_; }
    XmlError firstError() const { return errors_.isEmpty() ? XmlError{} : errors_.first(); }

    // The text as it stands in the document, for handlers that keep an
    // element whole (elements nobody reads are written back unchanged).
    // Valid while a handler runs. Offsets count UTF-16 code units of the
    // decoded document (the byte-order mark not counted).
    // Where the current start tag begins (its "<"); call in startElement.
    qint64 startTagOffset();
    // Just after the current token: after the ">" of the start tag in
    // startElement, of the end tag in endElement.
    qint64 tokenEndOffset() const;
    // The decoded document from `from` to `to`; empty when the text's
    // encoding is not known here.
    QString sourceText(qint64 from, qint64 to);

    // Position of the reader while a handler runs (1-based); after a parse,
    // where it ended (where a handler's exception left it).
    qint64 lineNumber() const;
    qint64 columnNumber() const;

    // A place in a text where reading stops before the XML parser gets
    // there (a byte its encoding cannot hold, an element of too many
    // attributes): its offset (-1: none), line and column (1-based, in
    // characters), and why.
    struct BadByte {
        qsizetype offset = -1;
        qint64 line = 0;
        qint64 column = 0;
        XmlErrorKind kind = XmlErrorKind::Syntax;
    };

private:
    // `bad`: the text is read up to that place, which is refused.
    bool run(QXmlStreamReader& xml, XmlHandler& handler, qint64 inputSize, const BadByte* bad);
    XmlError stopError(const BadByte& stop) const;
    void refuse(QXmlStreamReader& xml, XmlErrorKind kind, const QString& message, const QString& argument);
    // Refuses a text whose entity references would expand beyond the
    // budget; runs before the reader makes any expansion.
    bool expansionFits(qint64 budget);

    XmlLimits limits_;
    QList<XmlError> errors_;
    const QString& source();

    QXmlStreamReader* current_ = nullptr;
    const QByteArray* bytes_ = nullptr; // the text being read (one of the two)
    const QString* text_ = nullptr;
    QString source_; // decoded on first use
    bool sourceReady_ = false;
    qint64 lastLine_ = 0;
    qint64 lastColumn_ = 0;
    bool badByteRefused_ = false; // the parse ended at a bad byte
    XmlErrorKind errorKind_ = XmlErrorKind::Syntax;
    QString errorArgument_;
};

} // namespace ov
