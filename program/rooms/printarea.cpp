// Print areas of a room.

#include "rooms/printarea.h"

#include "foundation/ovutils.h"
#include "rooms/roomxml.h"

// The left and top handles keep the opposite edge in place, so the size is worked out from the old
// position before that is overwritten. With x = 10 and width 100, moving the left edge to 30 gives
// width 100 - 20 = 80 and the right edge stays at 110. The right and bottom handles change only
// the size, the icon only the position.
void TPrintAreaItem::SetPrintAreaPos(TPrintAreaHandle pah, const TPointF& pt)
{
    const int px = RoundToInt(pt.X);
    const int py = RoundToInt(pt.Y);
    switch (pah) {
    case pahLeft:
        FAreaRect.width = CheckedSub(FAreaRect.width, CheckedSub(px, FAreaRect.x));
        FAreaRect.x = px;
        break;
    case pahTop:
        FAreaRect.height = CheckedSub(FAreaRect.height, CheckedSub(py, FAreaRect.y));
        FAreaRect.y = py;
        break;
    case pahRight: FAreaRect.width = CheckedSub(px, FAreaRect.x); break;
    case pahBottom: FAreaRect.height = CheckedSub(py, FAreaRect.y); break;
    case pahIcon:
        FAreaRect.x = px;
        FAreaRect.y = py;
        break;
    }
}

// The list keeps ownership; the pointer is good until the area is deleted.
TPrintAreaItem* TPrintAreas::AreaAt(int index) const
{
    return index >= 0 && index < Count() ? FItems[static_cast<size_t>(index)].get() : nullptr;
}

void TPrintAreas::Delete(int index)
{
    if (index >= 0 && index < Count())
        FItems.erase(FItems.begin() + index);
}

// Each area is allocated on its own, so pointers handed out earlier stay valid when the list
// grows.
TPrintAreaItem* TPrintAreas::AddPrintArea(const QString& AName, const TXYWH& parect)
{
    FItems.push_back(std::make_unique<TPrintAreaItem>(AName, parect));
    return FItems.back().get();
}

TPrintAreaItem* TPrintAreas::AddPrintAreaFromXML(const TXmlAttribs& xmlattribs)
{
    return AddPrintArea(xmlattribs.Value(QStringLiteral("name")),
                        TXYWH{xmlattribs.IntValue(QStringLiteral("left")), xmlattribs.IntValue(QStringLiteral("top")),
                              xmlattribs.IntValue(QStringLiteral("width")),
                              xmlattribs.IntValue(QStringLiteral("height"))});
}

// Names are not checked for duplicates when areas are added; of several equal ones the first added
// is found.
TPrintAreaItem* TPrintAreas::GetByName(const QString& aName)
{
    for (const auto& item : FItems)
        if (item->AreaName().compare(aName, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

// The attribute names must stay those that AddPrintAreaFromXML reads.
void TPrintAreas::WriteXML(QIODevice& textfile) const
{
    for (const auto& item : FItems)
        WriteXmlLine(textfile,
                     "<printarea " + XmlAttr("name", item->AreaName()) + XmlAttrInt("left", item->x()) +
                         XmlAttrInt("top", item->y()) + XmlAttrInt("width", item->width()) +
                         XmlAttrInt("height", item->height()) + "/>");
}
