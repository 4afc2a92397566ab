#include "platform/xmlreader.h"

#include <QXmlStreamReader>

namespace ov {

QString XmlError::toString() const
{
    return QStringLiteral("%1 (line %2, col %3)").arg(message).arg(line).arg(column);
}

XmlReader::XmlReader(XmlLimits limits) : limits_(limits) {}

XmlReader::~XmlReader() = default;

qint64 XmlReader::lineNumber() const { return current_ ? current_->lineNumber() : lastLine_; }

qint64 XmlReader::columnNumber() const { return current_ ? current_->columnNumber() + 1 : lastColumn_; }

bool XmlReader::parse(const QByteArray& data, XmlHandler& handler)
{
    qsizetype n = data.size();
    while (n > 0 && data.at(n - 1) == '\0')
        --n;
    QXmlStreamReader xml(QByteArray::fromRawData(data.constData(), n));
    return run(xml, handler);
}

bool XmlReader::parse(const QString& text, XmlHandler& handler)
{
    QXmlStreamReader xml(text);
    return run(xml, handler);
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
    lastLine_ = 0;
    lastColumn_ = 0;

    int depth = 0;
    QString text;
    bool inText = false;
    auto flushText = [&] {
        if (inText) {
            inText = false;
            handler.characters(text);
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
                handler.attribute(a.qualifiedName().toString(), a.value().toString());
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
        default:
            break; // declaration, comments, processing instructions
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
