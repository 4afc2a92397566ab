#include "platform/xmlreader.h"

#include "platform/hiddenchars.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>

namespace ov {

QString XmlError::toString() const { return QStringLiteral("%1 (line %2, col %3)").arg(message).arg(line).arg(column); }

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
    QXmlStreamReader xml(bytes);
    bytes_ = &bytes;
    const bool ok = run(xml, handler);
    bytes_ = nullptr;
    return ok;
}

bool XmlReader::parse(const QString& text, XmlHandler& handler)
{
    QXmlStreamReader xml(text);
    text_ = &text;
    const bool ok = run(xml, handler);
    text_ = nullptr;
    return ok;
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
    QByteArray declared;
    if (!name && bytes.startsWith("<?xml")) {
        static const QRegularExpression encoding(
            QStringLiteral("^<\\?xml[^>]*\\sencoding\\s*=\\s*[\"']([^\"']*)[\"']"));
        const QRegularExpressionMatch m = encoding.match(QString::fromLatin1(bytes.left(256)));
        if (m.hasMatch())
            declared = m.captured(1).toLatin1();
    }
    QStringDecoder decoder(name ? name : declared.isEmpty() ? "UTF-8" : declared.constData());
    if (!decoder.isValid())
        return {};
    QString text = decoder.decode(bytes);
    if (text.isNull())
        text = QLatin1String("");
    return text;
}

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

bool XmlReader::run(QXmlStreamReader& xml, XmlHandler& handler)
{
    errors_.clear();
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
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::Characters) {
            text += xml.text();
            inText = true;
            continue;
        }
        if (token == QXmlStreamReader::Invalid)
            break;
        flushText();
        switch (token) {
        case QXmlStreamReader::StartElement: {
            if (++depth > limits_.maxDepth) {
                xml.raiseError(QStringLiteral("Elements nested deeper than %1 levels").arg(limits_.maxDepth));
                break;
            }
            const QString name = xml.qualifiedName().toString();
            const auto attrs = xml.attributes();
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
            xml.raiseError(QStringLiteral("Entity '%1' cannot be resolved").arg(xml.name().toString()));
            break;
        case QXmlStreamReader::DTD:
            if (!xml.entityDeclarations().isEmpty()) {
                for (const auto& e : xml.entityDeclarations()) {
                    if (!e.systemId().isEmpty() || !e.publicId().isEmpty()) {
                        xml.raiseError(QStringLiteral("External entity '%1' is not allowed").arg(e.name().toString()));
                        break;
                    }
                }
            }
            break;
        default: break; // declaration, comments, processing instructions
        }
    }
    flushText();
    if (xml.hasError()) {
        errors_.append(XmlError{xml.errorString(), xml.lineNumber(), xml.columnNumber() + 1});
    }
    handler.endDocument();
    return errors_.isEmpty();
}

} // namespace ov
