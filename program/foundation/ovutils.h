#pragma once
// Small conversions every unit of the program relies on: text to numbers,
// dates, booleans and side sets; lengths with units; rectangle arithmetic
// on positions and sizes; comma lists and quoted delimited lines; XML
// escaping; hexadecimal.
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

// ---- Text to values ----------------------------------------------------------

int StrToIntZero(const QString& text);
// Decimal, or hexadecimal after "$" or "0x"; the default when not a 32-bit integer.
int StrToIntDefault(const QString& text, int def);
// As StrToIntDefault, "#" also meaning hexadecimal; empty text gives the default.
int StrToIntHashHex(const QString& text, int def);
// Every "," read as "."; the default when not a number.
double StrToFloatDefault(const QString& text, double def);
// A stored money amount: a dot (or, in older files, a comma) as decimal
// separator, no group separators, whatever the locale; 4 decimals (rounded
// half to even).
double StrToAmountDefault(const QString& text, double def);
// Year-month-day with hyphens (also the locale's short form and dd.MM.yyyy
// of older files); an invalid QDate when the text is no date.
QDate StrToDateDefault(const QString& text);
// "true"/"false" in any case, or a number (not zero is true).
bool StrToBoolDefault(const QString& text, bool def);
// Removes everything after the last decimal digit; no digit: unchanged.
void CutAfterLastDigit(QString& text);
// Bits 1 left, 2 top, 4 right, 8 bottom, for the words found in the text.
int ParseSideFlags(const QString& text, int def);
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

// ---- Rectangles and points -------------------------------------------------

void NormalizeRect(TXYWH& r);
bool IntersectRectXYWH(TXYWH& result, const TXYWH& a, const TXYWH& b);
int NormalizeAngleInt(int angle);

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
