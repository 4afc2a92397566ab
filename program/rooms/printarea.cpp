// Print areas of a room.

#include "rooms/printarea.h"

void TPrintAreaItem::SetPrintAreaPos(TPrintAreaHandle, const TPointF&) {}
TPrintAreaItem* TPrintAreas::AreaAt(int index) const
{
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}
void TPrintAreas::Delete(int index)
{
    if (index >= 0 && index < Count())
        items_.erase(items_.begin() + index);
}
TPrintAreaItem* TPrintAreas::AddPrintArea(const QString&, const TRect&) { return nullptr; }
TPrintAreaItem* TPrintAreas::AddPrintAreaFromXML(const TXmlAttribs&) { return nullptr; }
TPrintAreaItem* TPrintAreas::GetByName(const QString&) { return nullptr; }
void TPrintAreas::WriteXML(QIODevice&) const {}
