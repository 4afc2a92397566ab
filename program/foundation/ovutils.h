#pragma once
// Small conversions every unit of the program relies on: text to numbers,
// dates, booleans, alignments and side sets; lengths with units; rectangle
// arithmetic on positions and sizes; comma lists and quoted delimited
// lines; XML escaping; hexadecimal; keyboard shortcut names; temporary files.
// The text-to-value routines never throw; they return their defaults.
// The settings files are in foundation/inifile.h.

#include "foundation/ovtypes.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;
class QPrinter;

// ---- Text to values ----------------------------------------------------------

int StrToIntZero(const QString& text);
// Decimal, or hexadecimal after "$" or "0x"; the default when not a 32-bit integer.
int StrToIntDefault(const QString& text, int def);
// As StrToIntDefault, "#" also meaning hexadecimal; empty text gives the default.
int StrToIntHashHex(const QString& text, int def);
// Every "," read as "."; the default when not a number.
double StrToFloatDefault(const QString& text, double def);
// A money amount in the user's locale, 4 decimals (rounded half to even).
double StrToAmountDefault(const QString& text, double def);
// Year-month-day with hyphens (also the locale's short form and dd.MM.yyyy
// of older files); an invalid QDate when the text is no date.
QDate StrToDateDefault(const QString& text);
// "true"/"false" in any case, or a number (not zero is true).
bool StrToBoolDefault(const QString& text, bool def);
// Removes everything after the last decimal digit; no digit: unchanged.
void CutAfterLastDigit(QString& text);
TAlignment TextToAlignment(const QString& text, TAlignment def);
// Bits 1 left, 2 top, 4 right, 8 bottom, for the words found in the text.
int ParseSideFlags(const QString& text, int def);
TBevelStyle BevelStyleFromText(const QString& text, TBevelStyle def);
TBevelShape BevelShapeFromText(const QString& text, TBevelShape def);
// "2,5cm" -> 25; units CM MM PT IN TW (any case); no unit or "%" -> 0.
float LengthToMillimetres(const QString& text);
// "12.50mm"
QString FormatMillimetres(double value);
// Every backslash-n pair -> LF.
QString ExpandNewlines(const QString& text);
// Items split at "|" (double quotes group, blanks also separate); nothing
// for an empty text.
std::optional<QStringList> SplitAtBar(const QString& text);

// ---- Lists -----------------------------------------------------------------
// Comma lists follow the classic string-list rules: items separated by the
// delimiter; an item holding the delimiter, a quote, a blank or a control
// character is written in double quotes with inner quotes doubled; when a
// list is read, unquoted blanks also separate items.

QStringList DelimitedTextToList(const QString& text, QChar delimiter = u',', QChar quote = u'"');
QString ListToDelimitedText(const QStringList& list, QChar delimiter = u',', QChar quote = u'"');
inline QStringList CommaTextToList(const QString& text) { return DelimitedTextToList(text); }
inline QString ListToCommaText(const QStringList& list) { return ListToDelimitedText(list); }

// name=value lines: the name is the text before the first "=".
QString NameOfLine(const QString& line);
QString ValueOfLine(const QString& line);
// The value of the first line whose name equals `name` (without regard to
// case); empty when none.
QString ListValue(const QStringList& lines, const QString& name);
int ListIndexOfName(const QStringList& lines, const QString& name);

// Import line splitter: fields separated by `separator`, optionally in
// `quote` with doubled quotes inside; a trailing separator gives a trailing
// empty field.
void SplitQuotedLine(const QString& line, QStringList& list, QChar quote, QChar separator);
QString JoinQuotedLine(const QStringList& list, QChar quote, QChar separator);

// ---- Attribute readers (name=value lines such as an element's attributes) -

void ReadRectFAttrs(const QStringList& attrs, TRectF& rect);
void ReadRectAttrs(const QStringList& attrs, TXYWH& rect);
void ReadRectAttrs2(const QStringList& attrs, int& x, int& y, int& w, int& h);
void ReadLineAttrs(const QStringList& attrs, TXYWH& rect); // start and extent of a line
// "x,y,w,h" -> left/top/right/bottom
void ParseRectList(const QString& text, TRect& rect);

// ---- Rectangles and points -------------------------------------------------

TPointF RectLeftMiddle(const TRectF& r);
TPointF RectRightMiddle(const TRectF& r);
TPointF RectTopMiddle(const TRectF& r);
TPointF RectBottomMiddle(const TRectF& r);
TPointF RectTopLeftPoint(const TRectF& r);
TPointF RectTopRightPoint(const TRectF& r);
TPointF RectBottomLeftPoint(const TRectF& r);
TPointF RectBottomRightPoint(const TRectF& r);
void NormalizeRect(TXYWH& r);
void NormalizeRectF(TRectF& r);
void InflateRectXYWH(TXYWH& r, int dx, int dy);
void InflateRectF(TRectF& r, float dx, float dy);
void OffsetRectXYWH(TXYWH& r, int dx, int dy);
void OffsetRectFInt(TRectF& r, int dx, int dy);
void OffsetRectF(TRectF& r, float dx, float dy);
TRectF RectToRectF(const TRect& ltrb);
TRect RectFToRect(const TRectF& r);                             // -> left/top/right/bottom
TRect FloatsToRect(double x1, double y1, double x2, double y2); // -> left/top/right/bottom
TPoint PointFToPoint(const TPointF& p);
bool IntersectRectXYWH(TXYWH& result, const TXYWH& a, const TXYWH& b);
int NormalizeAngleInt(int angle);
double NormalizeAngle(double angle);

// ---- XML text --------------------------------------------------------------

// Text for XML, UTF-8 encoded, that reads back exactly: & < > ' " as
// entities, CR as a character reference, what XML cannot carry at all as
// the mark of platform/hiddenchars.h (undone by the XML reader). The first
// is for attribute values (tab and LF as references too: a reader turns
// them into blanks), the second for element content (tab and LF as they
// are).
QByteArray XmlEscapeUtf8(const QString& text);
QByteArray XmlEscapeTextUtf8(const QString& text);
// True for a name written as an element name as it is: ASCII letters,
// digits, "_", "-" and "." not starting with a digit, "-" or ".".
bool IsPlainXmlName(const QString& name);
// Escaped, every LF as "<BR/>".
QString XmlEscapeLines(const QString& text);
// Escaped, lines trimmed and joined by "<br/>"; no line end. Throws EInOutError.
void WriteXmlTextLines(QIODevice& out, const QString& text);

// ---- Hexadecimal -------------------------------------------------------------

QString TextToHex(const QString& text);
QString HexPairsToText(const QString& hex); // throws EConvertError
QString BytesToHex(const QByteArray& bytes);
QByteArray HexToBytes(const QString& hex); // throws EConvertError

// ---- Keyboard shortcuts (virtual key in the low byte, 0x2000 Shift,
// 0x4000 Ctrl, 0x8000 Alt) ------------------------------------------------

enum : unsigned short { scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000 };
QString ShortCutKeyText(unsigned short shortcut);
unsigned short TextToShortCutKey(const QString& text);

// ---- Other ---------------------------------------------------------------------

bool EndsWithStr(const QString& text, const QString& suffix);
// A new, empty file with prefix "ov" in the system temporary folder, created
// exclusively (no other process can take the name); its full path. Empty
// when no file could be created.
QString MakeTempFileName();

// Stable insertion sort; compare(a, b) < 0 puts a before b.
template <class T, class Compare>
void InsertionSortList(QList<T>& list, Compare compare)
{
    for (qsizetype i = 1; i < list.size(); ++i) {
        T item = list[i];
        qsizetype j = i - 1;
        while (j >= 0 && compare(item, list[j]) < 0) {
            list[j + 1] = list[j];
            --j;
        }
        list[j + 1] = item;
    }
}

// Deletes every object of a list of owned pointers and sets the entries to
// nullptr (the count stays). A missing list is ignored.
template <class T>
void FreeListObjects(QList<T*>* list)
{
    if (!list)
        return;
    for (T*& p : *list) {
        delete p;
        p = nullptr;
    }
}

// Page metrics of a printer in millimetres: area = printable offset and
// size, paper = paper size, mono = grey-scale device, dpi = resolution.
// Throws ERangeError when the device reports a negative value.
bool PrinterPageMetrics(QPrinter& printer, TRectF& area, TPointF& paper, bool& mono, TPoint& dpi);
