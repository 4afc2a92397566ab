// Help lines of rooms and card layouts.

#include "rooms/helplines.h"

THelpLineItem* THelpLines::Items(int index) const
{
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}
void THelpLines::Delete(int index)
{
    if (index >= 0 && index < Count())
        items_.erase(items_.begin() + index);
}
bool THelpLines::AddHelpLine(THelpLineType, float) { return false; }
bool THelpLines::AddHelpLineFromRoomXML(const TXmlAttribs&) { return false; }
bool THelpLines::AddHelpLineFromXML(const TXmlAttribs&) { return false; }
void THelpLines::WriteRoomXML(QIODevice&) const {}
void THelpLines::WriteXML(QIODevice&) const {}
QString FormatHelpLinePosition(float) { return {}; }
