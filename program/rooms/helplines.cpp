// Help lines of rooms and card layouts.

#include "rooms/helplines.h"

#include "foundation/ovutils.h"
#include "rooms/roomxml.h"

#include <QLocale>

THelpLineItem* THelpLines::Items(int index) const
{
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

void THelpLines::Delete(int index)
{
    // Destroys the item, so a pointer to it from Items() dies here. The other items stay where
    // they are in memory, as the vector holds only pointers to them.
    if (index >= 0 && index < Count())
        items_.erase(items_.begin() + index);
}

bool THelpLines::AddHelpLine(THelpLineType Atype, float APosition)
{
    if (!(APosition >= 0)) // negative (or not a number)
        return false;
    items_.push_back(std::make_unique<THelpLineItem>(Atype, APosition));
    return true;
}

namespace {

THelpLineType typeOf(const QString& text)
{
    // Any other word, even a misspelt one, gives a horizontal line.
    return text.compare(QStringLiteral("vertical"), Qt::CaseInsensitive) == 0 ? hlVert : hlHorz;
}

const char* typeWord(THelpLineType t) { return t == hlVert ? "vertical" : "horizontal"; }

} // namespace

bool THelpLines::AddHelpLineFromRoomXML(const TXmlAttribs& xmlattribs)
{
    const QString type = xmlattribs.Value(QStringLiteral("type"));
    const QString pos = xmlattribs.Value(QStringLiteral("position"));
    if (type.isEmpty() || pos.isEmpty())
        return false;
    // The fallback of -1 is a position that AddHelpLine refuses, so an unreadable number adds no
    // line instead of one at 0.
    return AddHelpLine(typeOf(type), static_cast<float>(XmlFloatValue(pos, -1)));
}

bool THelpLines::AddHelpLineFromXML(const TXmlAttribs& xmlattribs)
{
    const QString type = xmlattribs.Value(QStringLiteral("type"));
    const QString pos = xmlattribs.Value(QStringLiteral("position"));
    if (type.isEmpty() || pos.isEmpty())
        return false;
    return AddHelpLine(typeOf(type), LengthToMillimetres(pos));
}

QString FormatHelpLinePosition(float position)
{
    QLocale locale;
    // Without this, 1234.5 could be written with a thousands mark, which a reader that takes both
    // point and comma as the decimal sign could not tell apart.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // The float is widened first, so 15 digits also show its rounding: 0.1 is written as
    // 0.100000001490116, with the user's decimal sign.
    return locale.toString(static_cast<double>(position), 'g', 15);
}

void THelpLines::WriteRoomXML(QIODevice& textfile) const
{
    for (const auto& item : items_)
        WriteXmlLine(textfile,
                     QByteArray("<help-line type=\"") + typeWord(item->HelpLineType) + "\" position=\"" +
                         XmlEscapeUtf8(FormatHelpLinePosition(item->Position)) + "\" />");
}

void THelpLines::WriteXML(QIODevice& textfile) const
{
    for (const auto& item : items_)
        WriteXmlLine(textfile,
                     QByteArray("<help-line type=\"") + typeWord(item->HelpLineType) + "\" position=\"" +
                         FormatMillimetres(item->Position).toUtf8() + "\" />");
}
