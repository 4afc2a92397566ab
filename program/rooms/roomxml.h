#pragma once
// The XML form of room objects: the attributes an element hands to a class's
// CreateFromXML constructor (TXmlAttribs), the element names by object type,
// the line writers every WriteXML uses, and the value parsers shared by the
// segment, segment-object and shape constructors.
//
// Writing: each object writes one start line, its children, its metadata
// block, its info labels and one end line; lines end with CR LF; every
// attribute is name="value" followed by one blank; text values are
// XML-escaped and UTF-8 encoded. A write error throws EInOutError.
//
// Reading conventions (every CreateFromXML follows them): a missing attribute
// is empty text; integers are decimal and anything else reads 0; Booleans are
// True/False in any case or numbers (not 0 is true), empty or unreadable is
// false; floats take a decimal comma or point, unreadable text gives the
// attribute's default.

#include "rooms/roomobject.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QIODevice;

// The attributes of one element, in document order. Look-ups ignore letter
// case; the first attribute of a name wins.
class TXmlAttribs {
public:
    TXmlAttribs() = default;
    TXmlAttribs(std::initializer_list<QPair<QString, QString>> items) : items_(items) {}

    void Add(const QString& name, const QString& value) { items_.append({name, value}); }
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    const QString& NameAt(int i) const { return items_.at(i).first; }
    const QString& ValueAt(int i) const { return items_.at(i).second; }
    bool Has(const QString& name) const;

    // Empty when missing.
    QString Value(const QString& name) const;
    // Decimal integer; 0 when missing or not an integer.
    int IntValue(const QString& name) const;
    // Decimal integer; `def` when missing or not an integer.
    int IntValue(const QString& name, int def) const;
    // True/False (any case) or a number; false when empty or unreadable.
    bool BoolValue(const QString& name) const;

private:
    QList<QPair<QString, QString>> items_;
};

// ---- Reading values (the same rules outside TXmlAttribs) ---------------------
int XmlIntValue(const QString& text);                  // 0 when not a decimal integer
bool XmlBoolValue(const QString& text);                // True/False or a number
double XmlFloatValue(const QString& text, double def); // decimal point or comma; `def` when unreadable

// ---- Element names ---------------------------------------------------------------
// "unknown", "group", "seat", "table", "guest", "graphic-object",
// "object-group", "dancefloor", "guest-group", "tb-segment", "shape-object",
// "label".
QString ObjectElementName(TObjectType type);

// ---- Writing ---------------------------------------------------------------------
// Writes the bytes; throws EInOutError when the device refuses them.
void WriteXmlBytes(QIODevice& textfile, const QByteArray& bytes);
// Writes the bytes and CR LF.
void WriteXmlLine(QIODevice& textfile, const QByteArray& bytes);
// name="escaped value" and one blank.
QByteArray XmlAttr(const char* name, const QString& value);
// name="decimal" and one blank.
QByteArray XmlAttrInt(const char* name, qint64 value);

// ---- Value parsers of segments and shapes -------------------------------------

enum TTableSegmentType : std::uint8_t {
    ts_TL,
    ts_TR,
    ts_BL,
    ts_BR,
    ts_TE,
    ts_BE,
    ts_LE,
    ts_RE,
    ts_LT,
    ts_RT,
    ts_LB,
    ts_RB,
    ts_TS,
    ts_BS,
    ts_LS,
    ts_RS,
    ts_CS,
    ts_TSc,
    ts_BSc,
    ts_LSc,
    ts_RSc,
    ts_CSc,
    ts_Fill,
    ts_Custom,
};
enum TSegmentDrawType : std::uint8_t {
    sdtImage,
    sdtFillRect,
    sdtFillPoly,
    sdtFillEllipse,
    sdtTableText,
    sdtRoundTable,
    sdtFillRoundRect,
    sdtCustomImage,
};
enum TShapeDrawType : std::uint8_t { shdtNone, shdtRect, shdtEllipse, shdtRoundRect };

// Each first takes a decimal integer (its low byte); else the position of the
// first name equal to the text ignoring case; else 0. The values are not
// checked against the enumeration (a number may give any byte).
std::uint8_t ParseSegmentType(const QString& text); // empty text gives ts_Custom (23)
std::uint8_t ParseSegmentDrawType(const QString& text);
std::uint8_t ParseShapeDrawType(const QString& text);
