#pragma once
// Print areas: named rectangles of a room (room coordinates) that the room
// print settings choose from. Owned by the room root, made with the first.

#include "foundation/ovtypes.h"

#include <QIODevice>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TXmlAttribs;

// The part of a print area the user drags.
enum TPrintAreaHandle : std::uint8_t { pahLeft, pahTop, pahRight, pahBottom, pahIcon };

class TPrintAreaItem {
public:
    TPrintAreaItem() = default;
    TPrintAreaItem(const QString& name, const TXYWH& rect) : FAreaRect(rect), FAreaName(name) {}
    void Assign(const TPrintAreaItem& source)
    {
        FAreaRect = source.FAreaRect;
        FAreaName = source.FAreaName;
    }

    int x() const { return FAreaRect.x; }
    int y() const { return FAreaRect.y; }
    int width() const { return FAreaRect.width; }
    int height() const { return FAreaRect.height; }
    const TXYWH& AreaRect() const { return FAreaRect; }
    const QString& AreaName() const { return FAreaName; }
    void SetAreaName(const QString& name) { FAreaName = name; }

    // Moves the dragged part to pt (room coordinates, rounded). Width and
    // height are not kept positive.
    void SetPrintAreaPos(TPrintAreaHandle pah, const TPointF& pt);

private:
    TXYWH FAreaRect;
    QString FAreaName;
};

class TPrintAreas {
public:
    TPrintAreas() = default;

    int Count() const { return static_cast<int>(FItems.size()); }
    // The item at the index (stable address), nullptr out of range.
    TPrintAreaItem* AreaAt(int index) const;
    void Delete(int index);

    TPrintAreaItem* AddPrintArea(const QString& AName, const TXYWH& parect);
    TPrintAreaItem* AddPrintAreaFromXML(const TXmlAttribs& xmlattribs);
    // The first area whose name equals aName ignoring case; nullptr if none.
    TPrintAreaItem* GetByName(const QString& aName);
    // One "printarea" line per item; throws EInOutError.
    void WriteXML(QIODevice& textfile) const;

private:
    std::vector<std::unique_ptr<TPrintAreaItem>> FItems;
};
