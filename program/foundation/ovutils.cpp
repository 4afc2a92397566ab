/*
 * Turns text into numbers, dates, flags and lengths, and lists, rectangles and XML back into forms
 * the program can store or compare. Two private parsers, one for integers and one for floating
 * point, return an empty optional on bad input, and the public conversions built on them put the
 * caller's default in its place. The list routines come as reader and writer pairs, so a quoting
 * rule changed on one side has to change on the other too. Both XML escapers share one private
 * pass that differs only in how it treats tab and LF. No state is kept between calls apart from a
 * few constant regular expressions.
 */
#include "foundation/ovutils.h"

#include "platform/hiddenchars.h"

#include <QIODevice>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

// ASCII only, unlike QChar::isDigit, which accepts digits of other scripts; parseInt subtracts '0'
// from the character and would get a wrong value for those.
bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// The result -1 marks a character that is no hexadecimal digit; parseInt then rejects the whole
// text.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The classic integer parse: leading blanks, a sign, "$" / "0x" / "x" for
// hexadecimal (up to 32 bits, read as two's complement), nothing after.
std::optional<int> parseInt(const QString& text)
{
    // The order is fixed: blanks, sign, prefix, digits. "  -0x1F" sets negative and hex, then
    // reads 1 * 16 + 15 = 31 and returns -31. Only blanks in front are skipped, so "12 " is no
    // integer.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && text[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    } else if (i < n && (text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    }
    // Reached without a digit by an empty text, a sign alone or a bare prefix such as "$" or "0x";
    // without this check they would count as 0.
    if (i >= n)
        return std::nullopt;
    unsigned long long v = 0;
    for (; i < n; ++i) {
        const int d = hex ? hexValue(text[i]) : (isAsciiDigit(text[i]) ? text[i].unicode() - '0' : -1);
        if (d < 0)
            return std::nullopt;
        v = v * (hex ? 16 : 10) + static_cast<unsigned>(d);
        // Checked after each digit, so v is at most 32 bits wide before the next multiplication
        // and a digit run of any length cannot overflow the 64-bit value.
        if (v > 0xFFFFFFFFull)
            return std::nullopt;
    }
    // The 32-bit pattern is taken as signed: "$FFFFFFFF" gives -1, and "$7FFFFFFF" the largest
    // int.
    if (hex) {
        const auto u = static_cast<unsigned int>(v);
        const int s = static_cast<int>(u);
        return negative ? -s : s;
    }
    // The negative range reaches one further than the positive one: "-2147483648" is accepted,
    // "2147483648" is not. The negation is done in long long because this magnitude does not fit
    // an int.
    if (negative) {
        if (v > 2147483648ull)
            return std::nullopt;
        return static_cast<int>(-static_cast<long long>(v));
    }
    if (v > 2147483647ull)
        return std::nullopt;
    return static_cast<int>(v);
}

// Expects the dot as decimal separator; callers that allow a comma replace it first. Blanks around
// the number are ignored, and a value too large for a double, such as "1e999", yields nothing.
std::optional<double> parseFloatDot(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (QChar c : t) {
        // Only digits, signs, the point and an exponent: no "inf" or "nan".
        if (!(isAsciiDigit(c) || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return std::nullopt;
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

// ---- Text to values ----------------------------------------------------------

int StrToIntZero(const QString& text) { return parseInt(text).value_or(0); }

int StrToIntDefault(const QString& text, int def) { return parseInt(text).value_or(def); }

// "#FF" is passed on as "$FF" and gives 255. The sign may only stand before a prefix, so "#-5"
// becomes "$-5" and gives the default.
int StrToIntHashHex(const QString& text, int def)
{
    if (text.isEmpty())
        return def;
    if (text.startsWith(u'#'))
        return parseInt(u'$' + text.mid(1)).value_or(def);
    return parseInt(text).value_or(def);
}

// A text with group separators ends up with two dots and is refused: "1.234,5" becomes "1.234.5"
// and gives the default, while "1,5" gives 1.5.
double StrToFloatDefault(const QString& text, double def)
{
    return parseFloatDot(QString(text).replace(u',', u'.')).value_or(def);
}

double StrToAmountDefault(const QString& text, double def)
{
    // Amounts are stored with a dot, whatever language the program or the
    // system speaks; older files have a comma instead. A text with both, or
    // with an exponent, is no stored amount (it would be a number shown with
    // group separators, or one no amount field writes).
    QString t = text.trimmed();
    // Must run before the comma is replaced, since afterwards the two separators can no longer be
    // told apart. Repeated separators of one kind, as in "1,234,567", fail later in parseFloatDot.
    if (t.contains(u'.') && t.contains(u','))
        return def;
    t.replace(u',', u'.');
    if (t.contains(u'e', Qt::CaseInsensitive))
        return def;
    const std::optional<double> v = parseFloatDot(t);
    if (!v || std::fabs(*v) > 922337203685477.0)
        return def;
    // Scaling by 10000 makes the fourth decimal the unit that is rounded. With the default
    // rounding mode, 0.03125 becomes 312.5, then 312, and returns 0.0312; 0.09375 becomes 937.5,
    // then 938, and returns 0.0938.
    return std::nearbyint(*v * 10000.0) / 10000.0;
}

// The fixed patterns are tried before the locale, so their reading does not depend on the user's
// settings. A text that fits a pattern but names no real day, such as "2024-02-30", returns an
// invalid date at once and is not tried again with the locale.
QDate StrToDateDefault(const QString& text)
{
    static const QRegularExpression iso(QStringLiteral("^\\s*(\\d{1,4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
    static const QRegularExpression dotted(QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})\\s*$"));
    if (auto m = iso.match(text); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (auto m = dotted.match(text); m.hasMatch())
        return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    const QDate local = QLocale().toDate(text.trimmed(), QLocale::ShortFormat);
    return local.isValid() ? local : QDate();
}

// The words must match without surrounding blanks, whereas a number may have them. The comma is
// not converted here, so "0,5" gives the default.
bool StrToBoolDefault(const QString& text, bool def)
{
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (auto v = parseFloatDot(text))
        return *v != 0.0;
    return def;
}

// Searches from the end, so "12,5 mm" becomes "12,5"; a digit within the unit counts too, and "12
// m2" stays as it is.
void CutAfterLastDigit(QString& text)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (isAsciiDigit(text[i])) {
            text.truncate(i + 1);
            return;
        }
    }
}

// Looks for the words anywhere in the text, so neither separators nor order matter: "top,left"
// gives 1 + 2 = 3. The default applies to an empty text only; a text with none of the words gives
// 0.
int ParseSideFlags(const QString& text, int def)
{
    if (text.isEmpty())
        return def;
    const QString t = text.toLower();
    int flags = 0;
    if (t.contains(QLatin1String("left")))
        flags |= 1;
    if (t.contains(QLatin1String("top")))
        flags |= 2;
    if (t.contains(QLatin1String("right")))
        flags |= 4;
    if (t.contains(QLatin1String("bottom")))
        flags |= 8;
    return flags;
}

// Each factor is in thousandths of a point, and the final division by the factor for MM turns the
// product into millimetres. "1in" gives 72000 / 2834.64567, about 25.4. An unknown or absent unit
// leaves the factor at 0 and so the result, and an unreadable number also counts as 0.
float LengthToMillimetres(const QString& text)
{
    const QString t = text.trimmed().replace(u',', u'.');
    if (t.isEmpty() || t.endsWith(u'%'))
        return 0.0f;
    const QString unit = t.right(2).toUpper();
    double factor = 0.0;
    if (unit == QLatin1String("CM"))
        factor = 28346.4567;
    else if (unit == QLatin1String("MM"))
        factor = 2834.64567;
    else if (unit == QLatin1String("PT"))
        factor = 1000.0;
    else if (unit == QLatin1String("IN"))
        factor = 72000.0;
    else if (unit == QLatin1String("TW"))
        factor = 50.0;
    const double number = t.size() >= 2 ? parseFloatDot(t.left(t.size() - 2)).value_or(0.0) : 0.0;
    return static_cast<float>(number * factor / 2834.64567);
}

// The C locale keeps the decimal dot whatever the user's language, and LengthToMillimetres can
// read the result back.
QString FormatMillimetres(double value) { return QLocale::c().toString(value, 'f', 2) + QStringLiteral("mm"); }

QString ExpandNewlines(const QString& text) { return QString(text).replace(QLatin1String("\\n"), QLatin1String("\n")); }

// An empty optional means there was no text at all; a text of blanks only gives a list without
// items instead.
std::optional<QStringList> SplitAtBar(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return DelimitedTextToList(text, u'|', u'"');
}

// ---- Lists -----------------------------------------------------------------

QStringList DelimitedTextToList(const QString& text, QChar delimiter, QChar quote)
{
    QStringList list;
    // A NUL ends the text, as in the classic string lists; without this an
    // unquoted NUL would neither start nor end an item.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    const qsizetype n = nul < 0 ? text.size() : nul;
    qsizetype p = 0;
    auto isBlank = [&](qsizetype i) { return i < n && text[i].unicode() >= 1 && text[i].unicode() <= 32; };
    while (isBlank(p))
        ++p;
    while (p < n) {
        QString item;
        // Inside quotes, blanks and delimiters belong to the item and a doubled quote adds one
        // quote. If the closing quote is absent, the item runs to the end of the text.
        if (text[p] == quote) {
            ++p;
            while (p < n) {
                if (text[p] == quote) {
                    if (p + 1 < n && text[p + 1] == quote) {
                        item += quote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && text[p].unicode() > 32 && text[p] != delimiter)
                ++p;
            item = text.mid(start, p - start);
        }
        list.append(item);
        // Blanks alone end an item, and at most one delimiter is consumed with them: "a b" and "a
        // , b" both give two items, while "a,,b" gives three with an empty one in the middle.
        while (isBlank(p))
            ++p;
        if (p < n && text[p] == delimiter) {
            // A delimiter as the very last character announces one more, empty item, which the
            // outer loop would not reach: "a," gives "a" and an empty item.
            if (p + 1 >= n)
                list.append(QString());
            do {
                ++p;
            } while (isBlank(p));
        }
    }
    return list;
}

QString ListToDelimitedText(const QStringList& list, QChar delimiter, QChar quote)
{
    // A single empty item would otherwise be written as an empty text, which reads back as a list
    // without items.
    if (list.size() == 1 && list.first().isEmpty())
        return QString(2, quote);
    QString out;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString& s = list[i];
        bool needsQuotes = false;
        for (QChar c : s) {
            if (c == quote || c == delimiter || (c.unicode() >= 1 && c.unicode() <= 32)) {
                needsQuotes = true;
                break;
            }
        }
        if (i > 0)
            out += delimiter;
        if (needsQuotes) {
            QString q = s;
            q.replace(quote, QString(2, quote));
            out += quote + q + quote;
        } else {
            out += s;
        }
    }
    return out;
}

QString NameOfLine(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? line : line.left(eq);
}

// Only the first "=" divides the line, so "a=b=c" has the value "b=c". A line without "=" has no
// value, although NameOfLine returns it whole.
QString ValueOfLine(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1);
}

// Lines without "=" are passed over, and blanks around the name count, so "a =1" is not found
// under "a". Of several lines with the same name the first wins.
int ListIndexOfName(const QStringList& lines, const QString& name)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf(u'=');
        if (eq >= 0 && QStringView(lines[i]).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// An empty result stands for both an absent name and an empty value; ListIndexOfName tells the two
// apart.
QString ListValue(const QStringList& lines, const QString& name)
{
    const int i = ListIndexOfName(lines, name);
    return i < 0 ? QString() : ValueOfLine(lines[i]);
}

// The list is emptied before the line is read, so `line` must not refer to one of its elements.
void SplitQuotedLine(const QString& line, QStringList& list, QChar quote, QChar separator)
{
    // One pass over the line: each field is copied once (a long line of many
    // fields must not be copied again for every field).
    list.clear();
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        // A field is quoted only if the quote is its first character; further in, quotes are plain
        // text, as in 5"x, and blanks are kept.
        if (line[i] != quote) {
            qsizetype sep = line.indexOf(separator, i);
            if (sep < 0)
                sep = n;
            list.append(line.mid(i, sep - i));
            i = sep < n ? sep + 1 : n;
            continue;
        }
        // A quoted field ends at a quote before the separator or the line's
        // end; a doubled quote stands for one.
        QString field;
        ++i;
        while (i < n) {
            const QChar c = line[i];
            if (c == quote) {
                if (i + 1 >= n) {
                    ++i;
                    break;
                }
                if (line[i + 1] == separator) {
                    i += 2;
                    break;
                }
                if (line[i + 1] == quote) {
                    field += quote;
                    i += 2;
                    continue;
                }
            }
            // Also takes a single quote followed by neither a separator nor another quote, so such
            // a quote stays in the field instead of ending it.
            field += c;
            ++i;
        }
        list.append(field);
    }
    if (!line.isEmpty() && line.back() == separator)
        list.append(QString());
}

QString JoinQuotedLine(const QStringList& list, QChar quote, QChar separator)
{
    QString out;
    for (qsizetype i = 0; i < list.size(); ++i) {
        QString item = list[i];
        // Blanks need no quoting here, unlike in ListToDelimitedText, because SplitQuotedLine does
        // not split at them.
        if (item.contains(separator) || item.contains(quote)) {
            item.replace(quote, QString(2, quote));
            item = quote + item + quote;
        }
        if (i > 0)
            out += separator;
        out += item;
    }
    return out;
}

// ---- Rectangles and points -------------------------------------------------

void NormalizeRect(TXYWH& r)
{
    if (r.width < 0) {
        r.x = CheckedAdd(r.x, r.width);
        r.width = CheckedSub(0, r.width);
    }
    if (r.height < 0) {
        r.y = CheckedAdd(r.y, r.height);
        r.height = CheckedSub(0, r.height);
    }
}

// Right and bottom edges are summed in 64 bits, as position plus size can exceed an int. With x 0,
// width 10 and x 6, width 10 the overlap is x 6, width 4. Rectangles that merely touch do not
// intersect, nor does one with a negative size, so normalize first. `result` may be one of the
// inputs, since it is written last.
bool IntersectRectXYWH(TXYWH& result, const TXYWH& a, const TXYWH& b)
{
    const long long l = qMax<long long>(a.x, b.x);
    const long long t = qMax<long long>(a.y, b.y);
    const long long r = qMin<long long>(static_cast<long long>(a.x) + a.width, static_cast<long long>(b.x) + b.width);
    const long long bo = qMin<long long>(static_cast<long long>(a.y) + a.height,
                                         static_cast<long long>(b.y) + b.height);
    if (r <= l || bo <= t) {
        result = TXYWH{};
        return false;
    }
    result = TXYWH{static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l), static_cast<int>(bo - t)};
    return true;
}

// Maps any angle to 0 to 359. For -361, (361 + 359) / 360 = 2 turns are added, giving 359; -360
// gives 0. The 64-bit copy lets even the smallest int be negated.
int NormalizeAngleInt(int angle)
{
    long long a = angle;
    if (a < 0)
        a += ((-a + 359) / 360) * 360; // the same as adding 360 while negative
    return static_cast<int>(a % 360);
}

// ---- XML text --------------------------------------------------------------

namespace {

// One pass over the text: the five XML characters as entities, what XML
// cannot carry as the mark of hiddenchars.h, CR always and (in attribute
// values, where a reader turns them into blanks) tab and LF as character
// references.
QByteArray xmlEscape(const QString& text, bool attribute)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        // A coarse test: from 0xD800 up it stops at harmless characters as well, and the second
        // loop then decides about each one exactly.
        if (c < 0x20 || c == u'&' || c == u'<' || c == u'>' || c == u'\'' || c == u'"' || c >= 0xD800)
            break;
    }
    if (i == n)
        return text.toUtf8(); // nothing to escape: the common case
    QString out = text.left(i);
    out.reserve(n + 16);
    for (; i < n; ++i) {
        const QChar qc = text.at(i);
        const char16_t c = qc.unicode();
        switch (c) {
        case u'&': out += QLatin1String("&amp;"); continue;
        case u'<': out += QLatin1String("&lt;"); continue;
        case u'>': out += QLatin1String("&gt;"); continue;
        case u'\'': out += QLatin1String("&apos;"); continue;
        case u'"': out += QLatin1String("&quot;"); continue;
        case u'\r': out += QLatin1String("&#13;"); continue;
        case u'\t':
        case u'\n':
            if (attribute)
                out += c == u'\t' ? QLatin1String("&#9;") : QLatin1String("&#10;");
            else
                out += qc;
            continue;
        default: break;
        }
        // The mark character itself is also encoded, so one already present in the text is not
        // mistaken for an encoded character on reading. Paired surrogates take the other branch,
        // one unit at a time; a lone one has no valid UTF-8 form.
        if (ov::IsXmlForbiddenUnit(c) || c == ov::kHiddenCharMark || ov::IsLoneSurrogateAt(text, i)) {
            out += QLatin1String("&#xFDD0;");
            out += ov::HiddenCharCode(c);
        } else {
            out += qc;
        }
    }
    return out.toUtf8();
}

} // namespace

QByteArray XmlEscapeUtf8(const QString& text) { return xmlEscape(text, true); }

QByteArray XmlEscapeTextUtf8(const QString& text) { return xmlEscape(text, false); }

// Stricter than XML itself: a colon or a letter outside ASCII makes the name not plain.
bool IsPlainXmlName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool more = (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
        if (!(letter || (i > 0 && more)))
            return false;
    }
    return true;
}

QString XmlEscapeLines(const QString& text)
{
    // Escaping comes first, or the inserted break tags would be escaped too. It has to be the
    // element-content form, because the attribute form turns LF into a reference and leaves
    // nothing to replace.
    return QString::fromUtf8(XmlEscapeTextUtf8(text)).replace(u'\n', QLatin1String("<BR/>"));
}

void WriteXmlTextLines(QIODevice& out, const QString& text)
{
    // The CR LF pair stands first in the pattern so that it counts as one break, not two. The
    // split precedes the escaping, which would turn CR into a reference.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(lineBreak);
    QByteArray bytes;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            bytes += "<br/>";
        bytes += XmlEscapeTextUtf8(lines[i].trimmed());
    }
    // Everything goes out in one write, and a short count is treated like an error, so a partly
    // written text does not pass unnoticed.
    if (out.write(bytes) != bytes.size())
        throw EInOutError(out.errorString());
}

// ---- Hexadecimal -------------------------------------------------------------

QString TextToHex(const QString& text)
{
    QString out;
    for (QChar c : text)
        out += QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    return out;
}
