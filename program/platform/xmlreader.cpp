#include "platform/xmlreader.h"

#include "platform/hiddenchars.h"

#include <QBuffer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <string>
#include <vector>

namespace ov {

QString XmlError::toString() const { return QStringLiteral("%1 (line %2, col %3)").arg(message).arg(line).arg(column); }

namespace {

// The encoding an XML declaration at the start names (empty: none).
QByteArray declaredEncoding(const QByteArray& bytes)
{
    if (!bytes.startsWith("<?xml"))
        return {};
    static const QRegularExpression encoding(QStringLiteral("^<\\?xml[^>]*\\sencoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch m = encoding.match(QString::fromLatin1(bytes.left(256)));
    return m.hasMatch() ? m.captured(1).trimmed().toLatin1() : QByteArray();
}

// A text of bytes read as UTF-8: with its byte-order mark, or without a
// declaration of another encoding.
bool readAsUtf8(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return true;
    const QByteArray declared = declaredEncoding(bytes);
    return declared.isEmpty() || declared.compare("UTF-8", Qt::CaseInsensitive) == 0 ||
        declared.compare("UTF8", Qt::CaseInsensitive) == 0;
}

// The first byte of the text that starts no well-formed UTF-8 sequence (RFC
// 3629: no overlong forms, no surrogates, nothing beyond U+10FFFF, nothing
// cut off), with its line and its column in characters; offset -1 when
// there is none.
XmlReader::BadByte firstBadUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    qint64 line = 1;
    qint64 column = 1;
    while (i < n) {
        const unsigned char c = p[i];
        qsizetype length = 1;
        if (c >= 0x80) {
            unsigned char low = 0x80;
            unsigned char high = 0xBF;
            length = 0;
            if (c >= 0xC2 && c <= 0xDF) {
                length = 2;
            } else if (c >= 0xE0 && c <= 0xEF) {
                length = 3;
                low = c == 0xE0 ? 0xA0 : 0x80;
                high = c == 0xED ? 0x9F : 0xBF;
            } else if (c >= 0xF0 && c <= 0xF4) {
                length = 4;
                low = c == 0xF0 ? 0x90 : 0x80;
                high = c == 0xF4 ? 0x8F : 0xBF;
            }
            bool whole = length > 0 && i + length <= n;
            for (qsizetype k = 1; whole && k < length; ++k)
                whole = k == 1 ? p[i + k] >= low && p[i + k] <= high : p[i + k] >= 0x80 && p[i + k] <= 0xBF;
            if (!whole)
                return {i, line, column};
        } else if (c == '\n' || (c == '\r' && (i + 1 >= n || p[i + 1] != '\n'))) {
            ++line;
            column = 0;
        }
        i += length;
        ++column;
    }
    return {};
}

QString decodeDocument(const QByteArray& bytes);
bool needsDecodingToFindEntities(const QByteArray& bytes);

// The first attribute beyond `bound` in a start tag of the text: its
// offset, or -1 when every start tag holds at most `bound`. A light pass
// over the markup that finds start tags as an XML parser does (skipping
// comments, CDATA sections, processing instructions, the document type
// declaration and quoted values) and counts their attributes by their
// equals signs. Text that is not well-formed may be counted wrongly; the
// parser refuses it before it gets that far.
template <class Char>
qsizetype firstAttributeBeyond(const Char* p, qsizetype n, int bound)
{
    const auto at = [&](qsizetype i, const char* s) {
        for (qsizetype k = 0; s[k]; ++k)
            if (i + k >= n || p[i + k] != static_cast<Char>(s[k]))
                return false;
        return true;
    };
    // Just past the next `s` from i, or n when there is none.
    const auto past = [&](qsizetype i, const char* s) {
        const qsizetype len = static_cast<qsizetype>(std::char_traits<char>::length(s));
        for (; i + len <= n; ++i)
            if (at(i, s))
                return i + len;
        return n;
    };
    const auto isSpace = [](Char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    // Follows a quoted value: true while `c` opens, is inside or closes one.
    const auto quoted = [](Char c, Char& quote) {
        if (quote) {
            if (c == quote)
                quote = 0;
            return true;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            return true;
        }
        return false;
    };
    qsizetype i = 0;
    while (i < n) {
        while (i < n && p[i] != '<')
            ++i;
        if (i >= n)
            break;
        if (at(i, "<!--")) {
            i = past(i + 4, "-->");
        } else if (at(i, "<![CDATA[")) {
            i = past(i + 9, "]]>");
        } else if (at(i, "<?")) {
            i = past(i + 2, "?>");
        } else if (at(i, "<!")) {
            // The document type declaration with its internal subset.
            Char quote = 0;
            bool subset = false;
            for (i += 2; i < n; ++i) {
                const Char c = p[i];
                if (quoted(c, quote))
                    continue;
                if (subset && at(i, "<!--")) {
                    i = past(i + 4, "-->") - 1;
                } else if (subset && at(i, "<?")) {
                    i = past(i + 2, "?>") - 1;
                } else if (c == '[') {
                    subset = true;
                } else if (c == ']') {
                    subset = false;
                } else if (c == '>' && !subset) {
                    break;
                }
            }
            ++i;
        } else if (at(i, "</")) {
            i = past(i + 2, ">");
        } else {
            Char quote = 0;
            int count = 0;
            for (++i; i < n; ++i) {
                const Char c = p[i];
                if (quoted(c, quote))
                    continue;
                if (c == '>') {
                    break;
                } else if (c == '=' && ++count > bound) {
                    // Where the attribute's name begins.
                    qsizetype k = i;
                    while (k > 0 && isSpace(p[k - 1]))
                        --k;
                    while (k > 0 && !isSpace(p[k - 1]) && p[k - 1] != '"' && p[k - 1] != '\'')
                        --k;
                    return k;
                }
            }
            ++i;
        }
    }
    return -1;
}

// 1-based line and column (in characters) of an offset of a text of bytes
// in UTF-8 (or one byte per character) or of UTF-16 code units.
template <class Char>
std::pair<qint64, qint64> lineAndColumn(const Char* p, qsizetype offset)
{
    qint64 line = 1;
    qint64 column = 1;
    for (qsizetype i = 0; i < offset; ++i) {
        const Char c = p[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= offset || p[i + 1] != '\n'))) {
            ++line;
            column = 1;
        } else if constexpr (sizeof(Char) == 1) {
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
                ++column;
        } else if ((c & 0xFC00) != 0xDC00) {
            ++column;
        }
    }
    return {line, column};
}

} // namespace

XmlReader::XmlReader(XmlLimits limits) : limits_(limits) {}

XmlReader::~XmlReader() = default;

qint64 XmlReader::lineNumber() const { return current_ ? current_->lineNumber() : lastLine_; }

qint64 XmlReader::columnNumber() const { return current_ ? current_->columnNumber() + 1 : lastColumn_; }

bool XmlReader::parse(const QByteArray& data, XmlHandler& handler)
{
    // Zero bytes at the end are dropped in whole code units: the last
    // character of a UTF-16LE text ends in a zero byte.
    qsizetype unit = 1;
    if (data.startsWith(QByteArray("\xFF\xFE\x00\x00", 4)) || data.startsWith(QByteArray("\x00\x00\xFE\xFF", 4)))
        unit = 4;
    else if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF") || data.startsWith(QByteArray("<\x00", 2)) ||
             data.startsWith(QByteArray("\x00<", 2)))
        unit = 2;
    qsizetype n = data.size() - data.size() % unit;
    while (n >= unit && std::all_of(data.constData() + n - unit, data.constData() + n, [](char c) { return c == 0; }))
        n -= unit;
    const QByteArray bytes = QByteArray::fromRawData(data.constData(), n);
    // Qt's reader decodes the whole text ahead and names a byte its
    // encoding cannot hold at the place it has read up to (the end of the
    // XML declaration). The text before such a byte is read as far as it
    // goes (an error there comes first), the byte itself is refused where
    // it stands.
    BadByte bad = unit == 1 && !QByteArrayView(bytes).isValidUtf8() && readAsUtf8(bytes) ? firstBadUtf8(bytes)
                                                                                         : BadByte{};
    if (unit != 1 || needsDecodingToFindEntities(bytes)) {
        // A text whose markup is not in ASCII bytes is looked at decoded.
        const QString decoded = decodeDocument(bytes);
        if (const qsizetype at = firstAttributeBeyond(decoded.utf16(), decoded.size(), limits_.maxAttributes);
            at >= 0) {
            const auto [line, column] = lineAndColumn(decoded.utf16(), at);
            errors_.clear();
            handler.startDocument();
            errors_.append(stopError(BadByte{at, line, column, XmlErrorKind::TooManyAttributes}));
            handler.endDocument();
            lastLine_ = line;
            lastColumn_ = column;
            return false;
        }
    } else {
        const qsizetype scanned = bad.offset < 0 ? bytes.size() : bad.offset;
        if (const qsizetype at = firstAttributeBeyond(bytes.constData(), scanned, limits_.maxAttributes); at >= 0) {
            const auto [line, column] = lineAndColumn(bytes.constData(), at);
            bad = BadByte{at, line, column, XmlErrorKind::TooManyAttributes};
        }
    }
    const QByteArray readable = bad.offset < 0 ? bytes : QByteArray::fromRawData(bytes.constData(), bad.offset);
    // Read through a device, Qt's reader decodes the text a piece at a
    // time instead of all of it ahead (twice the text's size for UTF-8).
    QBuffer device;
    device.setData(readable);
    device.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&device);
    bytes_ = &bytes;
    const bool ok = run(xml, handler, bytes.size(), bad.offset < 0 ? nullptr : &bad);
    bytes_ = nullptr;
    if (badByteRefused_) {
        lastLine_ = bad.line;
        lastColumn_ = bad.column;
    }
    return ok;
}

bool XmlReader::parse(const QString& text, XmlHandler& handler)
{
    BadByte stop;
    if (const qsizetype at = firstAttributeBeyond(text.utf16(), text.size(), limits_.maxAttributes); at >= 0) {
        const auto [line, column] = lineAndColumn(text.utf16(), at);
        stop = BadByte{at, line, column, XmlErrorKind::TooManyAttributes};
    }
    const QString readable = stop.offset < 0 ? text : text.left(stop.offset);
    QXmlStreamReader xml(readable);
    text_ = &text;
    const bool ok = run(xml, handler, text.size(), stop.offset < 0 ? nullptr : &stop);
    text_ = nullptr;
    if (badByteRefused_) {
        lastLine_ = stop.line;
        lastColumn_ = stop.column;
    }
    return ok;
}

XmlError XmlReader::stopError(const BadByte& stop) const
{
    if (stop.kind == XmlErrorKind::TooManyAttributes)
        return XmlError{QStringLiteral("More than %1 attributes in one element").arg(limits_.maxAttributes), stop.line,
                        stop.column, stop.kind, QString::number(limits_.maxAttributes)};
    return XmlError{QStringLiteral("Encountered incorrectly encoded content."), stop.line, stop.column,
                    XmlErrorKind::Syntax, QString()};
}

namespace {

// The document decoded as QXmlStreamReader decodes it: the encoding from
// the byte-order mark, else from the XML declaration, else UTF-8; the mark
// itself is dropped. Null when the encoding is not known here.
QString decodeDocument(const QByteArray& bytes)
{
    const auto starts = [&](const char* prefix, qsizetype n) { return bytes.startsWith(QByteArray(prefix, n)); };
    const char* name = nullptr;
    if (starts("\x00\x00\xFE\xFF", 4))
        name = "UTF-32BE";
    else if (starts("\xFF\xFE\x00\x00", 4))
        name = "UTF-32LE";
    else if (starts("\xFE\xFF", 2) || starts("\x00<\x00?", 4))
        name = "UTF-16BE";
    else if (starts("\xFF\xFE", 2) || starts("<\x00?\x00", 4))
        name = "UTF-16LE";
    const QByteArray declared = name ? QByteArray() : declaredEncoding(bytes);
    QStringDecoder decoder(name ? name : declared.isEmpty() ? "UTF-8" : declared.constData());
    if (!decoder.isValid())
        return {};
    QString text = decoder.decode(bytes);
    if (text.isNull())
        text = QLatin1String("");
    return text;
}

// True when the bytes may hide an entity declaration that a byte search
// for "<!ENTITY" would not find: a wide encoding (zero bytes) or a declared
// encoding that is not ASCII-compatible.
bool needsDecodingToFindEntities(const QByteArray& bytes)
{
    if (bytes.contains('\0'))
        return true;
    const QByteArray declared = declaredEncoding(bytes);
    if (declared.isEmpty())
        return false;
    static const QRegularExpression asciiFamily(
        QStringLiteral("^(utf-?8|us-ascii|ascii|iso-?8859-\\d+|latin-?\\d|windows-125\\d|cp125\\d)$"),
        QRegularExpression::CaseInsensitiveOption);
    return !asciiFamily.match(QString::fromLatin1(declared)).hasMatch();
}

// 1-based line and column of a UTF-16 offset in a text.
std::pair<qint64, qint64> positionOf(const QString& text, qsizetype offset)
{
    qint64 line = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < offset && i < text.size(); ++i)
        if (text.at(i) == u'\n') {
            ++line;
            lineStart = i + 1;
        }
    return {line, offset - lineStart + 1};
}

bool isPredefinedEntity(QStringView name)
{
    return name == u"lt" || name == u"gt" || name == u"amp" || name == u"apos" || name == u"quot";
}

// The internal entities a text declares and how long each one is once every
// reference in it is expanded. A length is capped at `cap` + 1, which also
// stands for an entity that refers to itself.
class EntityTable {
public:
    // Finds the declarations by hand in one pass: a quote that never closes
    // ends the search (the reader refuses such a text anyway).
    EntityTable(const QString& text, qint64 cap, qint64 unknownLength) : cap_(cap), unknown_(unknownLength)
    {
        const auto isSpace = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
        const auto skipSpace = [&](qsizetype i) {
            while (i < text.size() && isSpace(text.at(i)))
                ++i;
            return i;
        };
        const QLatin1String keyword("<!ENTITY");
        for (qsizetype at = text.indexOf(keyword); at >= 0; at = text.indexOf(keyword, at)) {
            qsizetype i = skipSpace(at + keyword.size());
            at = i;
            QString key;
            if (i < text.size() && text.at(i) == u'%') {
                key = QStringLiteral("%");
                i = skipSpace(i + 1);
            }
            const qsizetype nameStart = i;
            while (i < text.size() && !isSpace(text.at(i)) && !QStringView(u"\"'>%&;").contains(text.at(i)))
                ++i;
            if (i == nameStart)
                continue;
            key += text.mid(nameStart, i - nameStart);
            i = skipSpace(i);
            if (i >= text.size() || (text.at(i) != u'"' && text.at(i) != u'\''))
                continue; // an outside entity, refused by the reader
            const qsizetype valueStart = i + 1;
            const qsizetype valueEnd = text.indexOf(text.at(i), valueStart);
            if (valueEnd < 0)
                break;
            // Of two declarations of one name the longer counts: the reader
            // takes one of them.
            if (!values_.contains(key) || values_.value(key).size() < valueEnd - valueStart)
                values_.insert(key, text.mid(valueStart, valueEnd - valueStart));
            skipped_.push_back({valueStart, valueEnd});
            at = valueEnd + 1;
        }
    }

    bool empty() const { return values_.isEmpty(); }

    // The expanded length of a reference ("%name" for a parameter entity);
    // -1 for a parameter reference to nothing declared (plain text).
    qint64 referenceLength(const QString& key, int depth = 0)
    {
        if (!values_.contains(key))
            return key.startsWith(u'%') ? -1 : unknown_;
        if (const auto it = lengths_.constFind(key); it != lengths_.constEnd())
            return *it;
        // An entity that refers to itself, or through a chain deeper than
        // any text needs, counts as too large.
        if (open_.contains(key) || depth > kMaxEntityDepth)
            return cap_ + 1;
        open_.insert(key);
        const QString value = values_.value(key);
        qint64 length = 0;
        forEachReference(value, [&](qsizetype from, qsizetype to, const QString& ref) {
            length -= to - from;
            const qint64 n = std::min(referenceLength(ref, depth + 1), cap_ + 1);
            length += n < 0 ? to - from : n;
            return length <= cap_;
        });
        length += value.size();
        // A character reference to "&" or "%" in a value makes a reference
        // of its own when the entity is used: such an entity counts as
        // large as one entity may become.
        static const QRegularExpression hidden(QStringLiteral("&#(38|x26|37|x25);"),
                                               QRegularExpression::CaseInsensitiveOption);
        if (hidden.match(value).hasMatch())
            length = std::max(length, unknown_);
        length = std::min(length, cap_ + 1);
        open_.remove(key);
        lengths_.insert(key, length);
        return length;
    }

    // Calls f(start, end, key) for every entity reference of `text` (not for
    // character references and the five predefined entities) until f
    // answers false.
    template <class F>
    static void forEachReference(const QString& text, F&& f)
    {
        static const QRegularExpression ref(QStringLiteral("([&%])([^\\s\"'<>&%;#]+);"));
        for (auto it = ref.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(1) == u"&" && isPredefinedEntity(m.capturedView(2)))
                continue;
            const QString key = m.captured(1) == u"%" ? u'%' + m.captured(2) : m.captured(2);
            if (!f(m.capturedStart(0), m.capturedEnd(0), key))
                return;
        }
    }

    // True when the offset lies in the value of a declaration (those
    // references count through the declared entity's length).
    bool inDeclaration(qsizetype offset) const
    {
        // The spans follow each other in the text.
        const auto it = std::upper_bound(skipped_.begin(), skipped_.end(), offset,
                                         [](qsizetype o, const auto& span) { return o < span.first; });
        return it != skipped_.begin() && offset < std::prev(it)->second;
    }

private:
    static constexpr int kMaxEntityDepth = 64;
    qint64 cap_;
    qint64 unknown_;
    QHash<QString, QString> values_;
    QHash<QString, qint64> lengths_;
    QSet<QString> open_;
    std::vector<std::pair<qsizetype, qsizetype>> skipped_;
};

} // namespace

const QString& XmlReader::source()
{
    if (!sourceReady_) {
        sourceReady_ = true;
        source_ = text_ ? *text_ : bytes_ ? decodeDocument(*bytes_) : QString();
    }
    return source_;
}

qint64 XmlReader::tokenEndOffset() const { return current_ ? current_->characterOffset() : 0; }

qint64 XmlReader::startTagOffset()
{
    // The start tag ends exactly at the token's end, and no "<" stands
    // inside a tag (attribute values carry it as "&lt;").
    const qint64 end = tokenEndOffset();
    const QString& text = source();
    if (end <= 0 || end > text.size())
        return -1;
    return text.lastIndexOf(u'<', end - 1);
}

QString XmlReader::sourceText(qint64 from, qint64 to)
{
    const QString& text = source();
    if (from < 0 || to < from || to > text.size())
        return {};
    return text.mid(from, to - from);
}

void XmlReader::refuse(QXmlStreamReader& xml, XmlErrorKind kind, const QString& message, const QString& argument)
{
    if (xml.hasError())
        return;
    errorKind_ = kind;
    errorArgument_ = argument;
    xml.raiseError(message);
}

bool XmlReader::expansionFits(qint64 budget)
{
    if (bytes_ && !bytes_->contains("<!ENTITY") && !needsDecodingToFindEntities(*bytes_))
        return true;
    const QString& text = source();
    if (!text.contains(QLatin1String("<!ENTITY")))
        return true;
    EntityTable entities(text, budget, limits_.maxEntityExpansion);
    if (entities.empty())
        return true;
    qint64 total = 0;
    bool fits = true;
    EntityTable::forEachReference(text, [&](qsizetype from, qsizetype, const QString& key) {
        if (entities.inDeclaration(from))
            return true;
        const qint64 n = entities.referenceLength(key);
        if (n < 0)
            return true;
        total += n;
        if (n <= limits_.maxEntityExpansion && total <= budget)
            return true;
        fits = false;
        const auto [line, column] = positionOf(text, from);
        const bool one = n > limits_.maxEntityExpansion;
        const qint64 bound = one ? limits_.maxEntityExpansion : budget;
        errorKind_ = XmlErrorKind::ExpansionTooLarge;
        errorArgument_ = QString::number(bound);
        errors_.append(XmlError{QStringLiteral("Entities expand to more than %1 characters").arg(bound), line, column,
                                errorKind_, errorArgument_});
        return false;
    });
    return fits;
}

bool XmlReader::run(QXmlStreamReader& xml, XmlHandler& handler, qint64 inputSize, const BadByte* bad)
{
    errors_.clear();
    badByteRefused_ = false;
    errorKind_ = XmlErrorKind::Syntax;
    errorArgument_.clear();
    xml.setNamespaceProcessing(false);
    xml.setEntityExpansionLimit(limits_.maxEntityExpansion);

    // The position stays readable after the parse, also when a handler's
    // exception ends it: the caller can say where it happened.
    struct Current {
        XmlReader& reader;
        ~Current()
        {
            reader.lastLine_ = reader.current_->lineNumber();
            reader.lastColumn_ = reader.current_->columnNumber() + 1;
            reader.current_ = nullptr;
        }
    } current{*this};
    current_ = &xml;
    source_.clear();
    sourceReady_ = false;
    lastLine_ = 0;
    lastColumn_ = 0;

    // What entities may add, and what the handler may receive in all:
    // the text's own characters plus that.
    const qint64 budget = std::max(limits_.minExpansionBudget,
                                   limits_.expansionFactor * std::max<qint64>(inputSize, 0));
    const qint64 deliverable = inputSize + budget;
    qint64 delivered = 0;
    const auto deliver = [&](qint64 n) {
        delivered += n;
        if (delivered <= deliverable)
            return true;
        refuse(xml, XmlErrorKind::ExpansionTooLarge,
               QStringLiteral("Entities expand to more than %1 characters").arg(budget), QString::number(budget));
        return false;
    };

    int depth = 0;
    QString text;
    bool inText = false;
    auto flushText = [&] {
        if (inText) {
            inText = false;
            handler.characters(DecodeHiddenChars(text));
            text.clear();
        }
    };

    handler.startDocument();
    if (!expansionFits(budget)) {
        handler.endDocument();
        return false;
    }
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::Characters) {
            if (deliver(xml.text().size())) {
                text += xml.text();
                inText = true;
            }
            continue;
        }
        if (token == QXmlStreamReader::Invalid)
            break;
        flushText();
        switch (token) {
        case QXmlStreamReader::StartElement: {
            if (++depth > limits_.maxDepth) {
                refuse(xml, XmlErrorKind::NestedTooDeep,
                       QStringLiteral("Elements nested deeper than %1 levels").arg(limits_.maxDepth),
                       QString::number(limits_.maxDepth));
                break;
            }
            const QString name = xml.qualifiedName().toString();
            const auto attrs = xml.attributes();
            // A tag that an entity's text brings in is not seen ahead.
            if (attrs.size() > limits_.maxAttributes) {
                refuse(xml, XmlErrorKind::TooManyAttributes,
                       QStringLiteral("More than %1 attributes in one element").arg(limits_.maxAttributes),
                       QString::number(limits_.maxAttributes));
                break;
            }
            qint64 size = 0;
            for (const auto& a : attrs)
                size += a.value().size();
            if (!deliver(size))
                break;
            for (const auto& a : attrs)
                handler.attribute(a.qualifiedName().toString(), DecodeHiddenChars(a.value().toString()));
            handler.startElement(name);
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            handler.endElement(xml.qualifiedName().toString());
            break;
        case QXmlStreamReader::EntityReference:
            // Only entities declared in the text itself are expanded; anything
            // else would have to be fetched from outside, which we never do.
            refuse(xml, XmlErrorKind::UnresolvedEntity,
                   QStringLiteral("Entity '%1' cannot be resolved").arg(xml.name().toString()), xml.name().toString());
            break;
        case QXmlStreamReader::DTD:
            for (const auto& e : xml.entityDeclarations()) {
                if (!e.systemId().isEmpty() || !e.publicId().isEmpty()) {
                    refuse(xml, XmlErrorKind::ExternalEntity,
                           QStringLiteral("External entity '%1' is not allowed").arg(e.name().toString()),
                           e.name().toString());
                    break;
                }
            }
            break;
        default: break; // declaration, comments, processing instructions
        }
    }
    flushText();
    if (bad && (!xml.hasError() || xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)) {
        // The text read up to the place where reading stopped: that is the
        // fault.
        errors_.append(stopError(*bad));
        badByteRefused_ = true;
    } else if (xml.hasError()) {
        errors_.append(
            XmlError{xml.errorString(), xml.lineNumber(), xml.columnNumber() + 1, errorKind_, errorArgument_});
    }
    handler.endDocument();
    return errors_.isEmpty();
}

} // namespace ov
