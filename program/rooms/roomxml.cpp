// The XML form of room objects: attribute reading, element names, the line
// writers and the common element frame of TOV_Object.

#include "rooms/roomxml.h"

#include "foundation/dataset.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovutils.h"
#include "foundation/txtutils.h"
#include "rooms/keptelement.h"

#include <QIODevice>

#include <array>
#include <cmath>

// ---------------------------------------------------------------------------
// Reading values

int XmlIntValue(const QString& text)
{
    bool ok = false;
    // Text that is only partly a number or too large for an int fails as a whole: "12px" and
    // "2147483648" both give 0.
    const int v = text.trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

bool XmlBoolValue(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok && d != 0;
}

double XmlFloatValue(const QString& text, double def)
{
    QString t = text.trimmed();
    // Only the decimal mark is translated, so grouped digits do not parse: "1.234,5" becomes
    // "1.234.5" and gives def.
    t.replace(u',', u'.');
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok && std::isfinite(d) ? d : def;
}

bool TXmlAttribs::Has(const QString& name) const
{
    for (const auto& p : items_)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TXmlAttribs::Value(const QString& name) const
{
    for (const auto& p : items_)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    return {};
}

int TXmlAttribs::IntValue(const QString& name) const { return XmlIntValue(Value(name)); }

int TXmlAttribs::IntValue(const QString& name, int def) const
{
    // XmlIntValue cannot serve here, as its 0 may be a real 0 or a failure. A missing attribute is
    // empty text, which also fails to parse.
    bool ok = false;
    const int v = Value(name).trimmed().toInt(&ok, 10);
    return ok ? v : def;
}

bool TXmlAttribs::BoolValue(const QString& name) const { return XmlBoolValue(Value(name)); }

// ---------------------------------------------------------------------------
// Element names

QString ObjectElementName(TObjectType type)
{
    // Indexed by the numeric value of TObjectType, so the order must follow that enumeration; a
    // value past the end gets the first name.
    static const std::array<const char*, 12> names = {
        "unknown",      "group",      "seat",        "table",      "guest",        "graphic-object",
        "object-group", "dancefloor", "guest-group", "tb-segment", "shape-object", "label",
    };
    const auto i = static_cast<size_t>(type);
    return QString::fromLatin1(i < names.size() ? names[i] : names[0]);
}

// ---------------------------------------------------------------------------
// Writing

void WriteXmlBytes(QIODevice& textfile, const QByteArray& bytes)
{
    // A short write counts as a failure just like the -1 of a refused one.
    if (textfile.write(bytes) != bytes.size())
        throw EInOutError(textfile.errorString().isEmpty() ? QStringLiteral("Write error") : textfile.errorString());
}

void WriteXmlLine(QIODevice& textfile, const QByteArray& bytes) { WriteXmlBytes(textfile, bytes + "\r\n"); }

QByteArray XmlAttr(const char* name, const QString& value)
{
    return QByteArray(name) + "=\"" + XmlEscapeUtf8(value) + "\" ";
}

QByteArray XmlAttrInt(const char* name, qint64 value)
{
    return QByteArray(name) + "=\"" + QByteArray::number(value) + "\" ";
}

// ---------------------------------------------------------------------------
// Value parsers

namespace {

// A number wins over the names and is cut to its low byte, so "300" gives 44 and "-1" gives 255.
// An unmatched name gives 0, the same result as the first name in the list. Names are compared
// untrimmed, so " TR" does not match "TR".
std::uint8_t parseNamed(const QString& text, std::initializer_list<const char*> names)
{
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    if (ok)
        return static_cast<std::uint8_t>(n & 0xFF);
    std::uint8_t pos = 0;
    for (const char* name : names) {
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return pos;
        ++pos;
    }
    return 0;
}

} // namespace

std::uint8_t ParseSegmentType(const QString& text)
{
    // The position is the result, so the list must keep the order of TTableSegmentType: "tsc" is
    // found at 17, which is ts_TSc.
    return parseNamed(text, {"TL", "TR", "BL", "BR", "TE", "BE",  "LE",  "RE",  "LT",  "RT",  "LB",   "RB",
                             "TS", "BS", "LS", "RS", "CS", "TSc", "BSc", "LSc", "RSc", "CSc", "FILL", ""});
}

std::uint8_t ParseSegmentDrawType(const QString& text)
{
    // The names follow TSegmentDrawType by position, not by wording: "table" gives 0, sdtImage,
    // and "image" gives 7, sdtCustomImage.
    return parseNamed(text, {"table", "rect", "poly", "ellipse", "label", "round-table", "round-rect", "image"});
}

std::uint8_t ParseShapeDrawType(const QString& text)
{
    return parseNamed(text, {"none", "rect", "ellipse", "round-rect"});
}

// ---------------------------------------------------------------------------
// The common element frame

void TOV_Object::WriteXML(QIODevice& textfile)
{
    const QByteArray element = ObjectElementName(FObjType).toLatin1();
    WriteXmlBytes(textfile, "<" + element + " ");
    WriteXMLAttributes(textfile);
    WriteXmlLine(textfile, ">");
    WriteXMLContent(textfile);
    WriteXmlLine(textfile, "</" + element + ">");
}

void TOV_Object::WriteXMLContent(QIODevice& textfile)
{
    WriteChildrenXML(this, textfile, false);
    if (FMetaData) {
        WriteXmlLine(textfile, "<METADATA>");
        FMetaData->writexml(textfile);
        WriteXmlLine(textfile, "</METADATA>");
    }
    WriteChildrenXML(this, textfile, true);
    for (TInfoLabelBase* l : FLabels)
        l->WriteXML(textfile);
}

void TOV_Object::WriteXMLEnd(QIODevice& textfile, const QByteArray& element)
{
    // These three tests mirror the parts that WriteXMLContent writes. A new part added there needs
    // a test here, or an object holding nothing else would lose it behind "/>". The caller must
    // already have written the start tag and its attributes.
    if (FChildren.isEmpty() && !FMetaData && FLabels.isEmpty()) {
        WriteXmlLine(textfile, "/>");
        return;
    }
    WriteXmlLine(textfile, ">");
    WriteXMLContent(textfile);
    WriteXmlLine(textfile, "</" + element + ">");
}

void TOV_Object::WriteXMLAttributes(QIODevice& textfile)
{
    // The rectangle is written in every case, while empty texts and a false flag are left out,
    // since ReadCommonAttributes reads a missing attribute as that same value.
    QByteArray a;
    a += XmlAttrInt("left", FRect.x);
    a += XmlAttrInt("top", FRect.y);
    a += XmlAttrInt("width", FRect.width);
    a += XmlAttrInt("height", FRect.height);
    if (!FLabel.isEmpty())
        a += XmlAttr("label", FLabel);
    if (!FName.isEmpty())
        a += XmlAttr("name", FName);
    if (!FDescription.isEmpty())
        a += XmlAttr("description", FDescription);
    // EscapeText runs before the XML escaping in XmlAttr, and ReadCommonAttributes undoes it with
    // UnescapeText; the two calls must change together.
    if (!FHint.isEmpty())
        a += XmlAttr("hint", EscapeText(FHint));
    if (FUserObject)
        a += "user=\"1\" ";
    if (!FCategory.isEmpty())
        a += XmlAttr("category", FCategory);
    WriteXmlBytes(textfile, a);
}

void TOV_Object::ReadCommonAttributes(const TXmlAttribs& xmlattribs)
{
    // Each field is assigned even when its attribute is missing, so earlier contents give way to
    // empty text or false. The rectangle attributes are not read here.
    FLabel = xmlattribs.Value(QStringLiteral("label"));
    FName = xmlattribs.Value(QStringLiteral("name"));
    FDescription = xmlattribs.Value(QStringLiteral("description"));
    FHint = UnescapeText(xmlattribs.Value(QStringLiteral("hint")));
    FUserObject = xmlattribs.BoolValue(QStringLiteral("user"));
    FCategory = xmlattribs.Value(QStringLiteral("category"));
}
