#pragma once
// Help lines: horizontal or vertical guide lines of a room (positions in room
// units) or of a place-card layout (positions in millimetres). The room root
// and the card layout each own one collection, made with the first line.

#include <QIODevice>
#include <memory>
#include <vector>

#include <cstdint>

class TXmlAttribs;

enum THelpLineType : std::uint8_t { hlHorz = 0, hlVert = 1 };

class THelpLineItem {
public:
    THelpLineItem() = default;
    THelpLineItem(THelpLineType type, float position) : HelpLineType(type), Position(position) {}
    void Assign(const THelpLineItem& source)
    {
        HelpLineType = source.HelpLineType;
        Position = source.Position;
    }

    THelpLineType HelpLineType = hlHorz;
    float Position = 0; // never negative
};

class THelpLines {
public:
    THelpLines() = default;

    int Count() const { return static_cast<int>(items_.size()); }
    // The item at the index (stable address), nullptr out of range.
    THelpLineItem* Items(int index) const;
    void Delete(int index);
    void Clear() { items_.clear(); }

    // Adds a line; a negative position adds nothing. True when added.
    bool AddHelpLine(THelpLineType Atype, float APosition);
    // A room file's "help-line" element: type "vertical" (any case) or
    // horizontal; position with a decimal point or comma.
    bool AddHelpLineFromRoomXML(const TXmlAttribs& xmlattribs);
    // A card layout's "help-line" element: position as a length with unit.
    bool AddHelpLineFromXML(const TXmlAttribs& xmlattribs);
    // One "help-line" line per item; throw EInOutError.
    void WriteRoomXML(QIODevice& textfile) const;
    void WriteXML(QIODevice& textfile) const;

private:
    std::vector<std::unique_ptr<THelpLineItem>> items_;
};

// The position as a room file writes it: shortest form with up to 15
// significant digits, with the decimal separator of the user's number
// settings.
QString FormatHelpLinePosition(float position);
