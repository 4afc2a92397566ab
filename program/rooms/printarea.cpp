// Print areas of a room.

#include "rooms/printarea.h"

#include "foundation/ovutils.h"
#include "rooms/roomxml.h"

void TPrintAreaItem::SetPrintAreaPos(TPrintAreaHandle pah, const TPointF& pt)
{
    const int px = RoundToInt(pt.X);
    const int py = RoundToInt(pt.Y);
    switch (pah) {
    case pahLeft:
        FAreaRect.right = CheckedSub(FAreaRect.right, CheckedSub(px, FAreaRect.left));
        FAreaRect.left = px;
        break;
    case pahTop:
        FAreaRect.bottom = CheckedSub(FAreaRect.bottom, CheckedSub(py, FAreaRect.top));
        FAreaRect.top = py;
        break;
    case pahRight: FAreaRect.right = CheckedSub(px, FAreaRect.left); break;
    case pahBottom: FAreaRect.bottom = CheckedSub(py, FAreaRect.top); break;
    case pahIcon:
        FAreaRect.left = px;
        FAreaRect.top = py;
        break;
    }
}

TPrintAreaItem* TPrintAreas::AreaAt(int index) const
{
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

void TPrintAreas::Delete(int index)
{
    if (index >= 0 && index < Count())
        items_.erase(items_.begin() + index);
}

TPrintAreaItem* TPrintAreas::AddPrintArea(const QString& AName, const TRect& parect)
{
    items_.push_back(std::make_unique<TPrintAreaItem>(AName, parect));
    return items_.back().get();
}

TPrintAreaItem* TPrintAreas::AddPrintAreaFromXML(const TXmlAttribs& xmlattribs)
{
    return AddPrintArea(xmlattribs.Value(QStringLiteral("name")),
                        TRect{xmlattribs.IntValue(QStringLiteral("left")), xmlattribs.IntValue(QStringLiteral("top")),
                              xmlattribs.IntValue(QStringLiteral("width")),
                              xmlattribs.IntValue(QStringLiteral("height"))});
}

TPrintAreaItem* TPrintAreas::GetByName(const QString& aName)
{
    for (const auto& item : items_)
        if (item->AreaName().compare(aName, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

void TPrintAreas::WriteXML(QIODevice& textfile) const
{
    for (const auto& item : items_)
        WriteXmlLine(textfile,
                     "<printarea " + XmlAttr("name", item->AreaName()) + XmlAttrInt("left", item->x()) +
                         XmlAttrInt("top", item->y()) + XmlAttrInt("width", item->width()) +
                         XmlAttrInt("height", item->height()) + "/>");
}
