#include "foundation/ovutils.h"

#include "platform/hiddenchars.h"

#include <QDir>
#include <QIODevice>
#include <QLocale>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cmath>

namespace {

bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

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
    if (i >= n)
        return std::nullopt;
    unsigned long long v = 0;
    for (; i < n; ++i) {
        const int d = hex ? hexValue(text[i]) : (isAsciiDigit(text[i]) ? text[i].unicode() - '0' : -1);
        if (d < 0)
            return std::nullopt;
        v = v * (hex ? 16 : 10) + static_cast<unsigned>(d);
        if (v > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (hex) {
        const auto u = static_cast<unsigned int>(v);
        const int s = static_cast<int>(u);
        return negative ? -s : s;
    }
    if (negative) {
        if (v > 2147483648ull)
            return std::nullopt;
        return static_cast<int>(-static_cast<long long>(v));
    }
    if (v > 2147483647ull)
        return std::nullopt;
    return static_cast<int>(v);
}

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

int StrToIntHashHex(const QString& text, int def)
{
    if (text.isEmpty())
        return def;
    if (text.startsWith(u'#'))
        return parseInt(u'$' + text.mid(1)).value_or(def);
    return parseInt(text).value_or(def);
}

double StrToFloatDefault(const QString& text, double def)
{
    return parseFloatDot(QString(text).replace(u',', u'.')).value_or(def);
}

double StrToAmountDefault(const QString& text, double def)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > 922337203685477.0)
        return def;
    return std::nearbyint(v * 10000.0) / 10000.0;
}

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

void CutAfterLastDigit(QString& text)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (isAsciiDigit(text[i])) {
            text.truncate(i + 1);
            return;
        }
    }
}

TAlignment TextToAlignment(const QString& text, TAlignment def)
{
    if (text.compare(QLatin1String("left"), Qt::CaseInsensitive) == 0)
        return taLeftJustify;
    if (text.compare(QLatin1String("center"), Qt::CaseInsensitive) == 0)
        return taCenter;
    if (text.compare(QLatin1String("right"), Qt::CaseInsensitive) == 0)
        return taRightJustify;
    return def;
}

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

TBevelStyle BevelStyleFromText(const QString&, TBevelStyle def) { return def; }

TBevelShape BevelShapeFromText(const QString&, TBevelShape def) { return def; }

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

QString FormatMillimetres(double value) { return QLocale::c().toString(value, 'f', 2) + QStringLiteral("mm"); }

QString ExpandNewlines(const QString& text) { return QString(text).replace(QLatin1String("\\n"), QLatin1String("\n")); }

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
        while (isBlank(p))
            ++p;
        if (p < n && text[p] == delimiter) {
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

QString ValueOfLine(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1);
}

int ListIndexOfName(const QStringList& lines, const QString& name)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf(u'=');
        if (eq >= 0 && QStringView(lines[i]).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

QString ListValue(const QStringList& lines, const QString& name)
{
    const int i = ListIndexOfName(lines, name);
    return i < 0 ? QString() : ValueOfLine(lines[i]);
}

void SplitQuotedLine(const QString& line, QStringList& list, QChar quote, QChar separator)
{
    // One pass over the line: each field is copied once (a long line of many
    // fields must not be copied again for every field).
    list.clear();
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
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

// ---- Attribute readers -----------------------------------------------------

void ReadRectFAttrs(const QStringList& attrs, TRectF& rect)
{
    rect.X = LengthToMillimetres(ListValue(attrs, QStringLiteral("left")));
    rect.Y = LengthToMillimetres(ListValue(attrs, QStringLiteral("top")));
    rect.Width = LengthToMillimetres(ListValue(attrs, QStringLiteral("width")));
    rect.Height = LengthToMillimetres(ListValue(attrs, QStringLiteral("height")));
}

void ReadRectAttrs(const QStringList& attrs, TXYWH& rect)
{
    ReadRectAttrs2(attrs, rect.x, rect.y, rect.width, rect.height);
}

void ReadRectAttrs2(const QStringList& attrs, int& x, int& y, int& w, int& h)
{
    x = StrToIntZero(ListValue(attrs, QStringLiteral("left")));
    y = StrToIntZero(ListValue(attrs, QStringLiteral("top")));
    w = StrToIntZero(ListValue(attrs, QStringLiteral("width")));
    h = StrToIntZero(ListValue(attrs, QStringLiteral("height")));
}

void ReadLineAttrs(const QStringList& attrs, TXYWH& rect)
{
    rect.x = StrToIntZero(ListValue(attrs, QStringLiteral("x1")));
    rect.y = StrToIntZero(ListValue(attrs, QStringLiteral("y1")));
    rect.width = CheckedSub(StrToIntZero(ListValue(attrs, QStringLiteral("x2"))), rect.x);
    rect.height = CheckedSub(StrToIntZero(ListValue(attrs, QStringLiteral("y2"))), rect.y);
}

void ParseRectList(const QString& text, TRect& rect)
{
    const QStringList items = text.split(u',');
    auto item = [&](int i) { return i < items.size() ? StrToIntDefault(items[i].trimmed(), 0) : 0; };
    const int x = item(0), y = item(1), w = item(2), h = item(3);
    rect = TRect{x, y, CheckedAdd(x, w), CheckedAdd(y, h)};
}

// ---- Rectangles and points -------------------------------------------------

TPointF RectLeftMiddle(const TRectF& r) { return {r.X, r.Y + r.Height / 2}; }
TPointF RectRightMiddle(const TRectF& r) { return {r.X + r.Width, r.Y + r.Height / 2}; }
TPointF RectTopMiddle(const TRectF& r) { return {r.X + r.Width / 2, r.Y}; }
TPointF RectBottomMiddle(const TRectF& r) { return {r.X + r.Width / 2, r.Y + r.Height}; }
TPointF RectTopLeftPoint(const TRectF& r) { return {r.X, r.Y}; }
TPointF RectTopRightPoint(const TRectF& r) { return {r.X + r.Width, r.Y}; }
TPointF RectBottomLeftPoint(const TRectF& r) { return {r.X, r.Y + r.Height}; }
TPointF RectBottomRightPoint(const TRectF& r) { return {r.X + r.Width, r.Y + r.Height}; }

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

void NormalizeRectF(TRectF& r)
{
    if (r.Width < 0) {
        r.X += r.Width;
        r.Width = -r.Width;
    }
    if (r.Height < 0) {
        r.Y += r.Height;
        r.Height = -r.Height;
    }
}

void InflateRectXYWH(TXYWH& r, int dx, int dy)
{
    r.x = CheckedSub(r.x, dx);
    r.y = CheckedSub(r.y, dy);
    r.width = CheckedAdd(r.width, CheckedMul(2, dx));
    r.height = CheckedAdd(r.height, CheckedMul(2, dy));
}

void InflateRectF(TRectF& r, float dx, float dy)
{
    r.X -= dx;
    r.Y -= dy;
    r.Width += 2 * dx;
    r.Height += 2 * dy;
}

void OffsetRectXYWH(TXYWH& r, int dx, int dy)
{
    r.x = CheckedAdd(r.x, dx);
    r.y = CheckedAdd(r.y, dy);
}

void OffsetRectFInt(TRectF& r, int dx, int dy)
{
    r.X += static_cast<float>(dx);
    r.Y += static_cast<float>(dy);
}

void OffsetRectF(TRectF& r, float dx, float dy)
{
    r.X += dx;
    r.Y += dy;
}

TRectF RectToRectF(const TRect& r)
{
    return {static_cast<float>(r.left), static_cast<float>(r.top),
            static_cast<float>(r.right) - static_cast<float>(r.left),
            static_cast<float>(r.bottom) - static_cast<float>(r.top)};
}

TRect RectFToRect(const TRectF& r)
{
    const int x = TruncToInt(r.X);
    const int y = TruncToInt(r.Y);
    return {x, y, CheckedAdd(x, TruncToInt(static_cast<double>(r.Width) + 1)),
            CheckedAdd(y, TruncToInt(static_cast<double>(r.Height) + 1))};
}

TRect FloatsToRect(double x1, double y1, double x2, double y2)
{
    return {TruncToInt(x1), TruncToInt(y1), TruncToInt(x2 + 1), TruncToInt(y2 + 1)};
}

TPoint PointFToPoint(const TPointF& p) { return {RoundToInt(p.X), RoundToInt(p.Y)}; }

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

int NormalizeAngleInt(int angle)
{
    long long a = angle;
    if (a < 0)
        a += ((-a + 359) / 360) * 360; // the same as adding 360 while negative
    return static_cast<int>(a % 360);
}

double NormalizeAngle(double angle)
{
    if (!std::isfinite(angle))
        return 0.0;
    double a = std::fmod(angle, 360.0);
    if (a < 0)
        a += 360.0;
    if (a >= 360.0)
        a -= 360.0;
    return a;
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
    return QString::fromUtf8(XmlEscapeTextUtf8(text)).replace(u'\n', QLatin1String("<BR/>"));
}

void WriteXmlTextLines(QIODevice& out, const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(lineBreak);
    QByteArray bytes;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            bytes += "<br/>";
        bytes += XmlEscapeTextUtf8(lines[i].trimmed());
    }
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

QString HexPairsToText(const QString& hex)
{
    QString out;
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        const int hi = hexValue(hex[i]);
        const int lo = i + 1 < hex.size() ? hexValue(hex[i + 1]) : 0;
        if (hi < 0 || lo < 0)
            throw EConvertError(QStringLiteral("'%1' is not a valid hexadecimal value").arg(hex.mid(i, 2)));
        out += QChar(static_cast<char16_t>(hi * 16 + lo));
    }
    return out;
}

QString BytesToHex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }

QByteArray HexToBytes(const QString& hex)
{
    QByteArray out;
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int hi = hexValue(hex[i]);
        const int lo = hexValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            throw EConvertError(QStringLiteral("'%1' is not a valid hexadecimal value").arg(hex.mid(i, 2)));
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

// ---- Keyboard shortcuts ------------------------------------------------------

namespace {

// Names of the keys that have no fixed name above; what a US keyboard layout
// calls them.
QString keyNameText(int key)
{
    switch (key) {
    case 12: return QStringLiteral("Num 5");
    case 16: return QStringLiteral("Shift");
    case 17: return QStringLiteral("Ctrl");
    case 18: return QStringLiteral("Alt");
    case 19: return QStringLiteral("Pause");
    case 20: return QStringLiteral("Caps Lock");
    case 44: return QStringLiteral("Sys Req");
    case 106: return QStringLiteral("Num *");
    case 107: return QStringLiteral("Num +");
    case 109: return QStringLiteral("Num -");
    case 110: return QStringLiteral("Num Del");
    case 111: return QStringLiteral("Num /");
    case 144: return QStringLiteral("Num Lock");
    case 145: return QStringLiteral("Scroll Lock");
    case 186: return QStringLiteral(";");
    case 187: return QStringLiteral("=");
    case 188: return QStringLiteral(",");
    case 189: return QStringLiteral("-");
    case 190: return QStringLiteral(".");
    case 191: return QStringLiteral("/");
    case 192: return QStringLiteral("`");
    case 219: return QStringLiteral("[");
    case 220: return QStringLiteral("\\");
    case 221: return QStringLiteral("]");
    case 222: return QStringLiteral("'");
    default: return QString();
    }
}

QString keyName(int key)
{
    static const char* const navigation[] = {"Space", "PgUp", "PgDn", "End", "Home", "Left", "Up", "Right", "Down"};
    switch (key) {
    case 8: return QStringLiteral("BkSp");
    case 9: return QStringLiteral("Tab");
    case 13: return QStringLiteral("Enter");
    case 27: return QStringLiteral("Esc");
    case 45: return QStringLiteral("Ins");
    case 46: return QStringLiteral("Del");
    default: break;
    }
    if (key >= 32 && key <= 40)
        return QString::fromLatin1(navigation[key - 32]);
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return QString(QChar(key));
    if (key >= 96 && key <= 105)
        return QString(QChar('0' + key - 96));
    if (key >= 112 && key <= 135)
        return QStringLiteral("F%1").arg(key - 111);
    return keyNameText(key);
}

bool stripPrefix(QString& text, const QString& prefix)
{
    if (text.size() >= prefix.size() && QLocale().toLower(text.left(prefix.size())) == QLocale().toLower(prefix)) {
        text.remove(0, prefix.size());
        return true;
    }
    return false;
}

} // namespace

QString ShortCutKeyText(unsigned short shortcut)
{
    const QString name = keyName(shortcut & 0xFF);
    if (name.isEmpty())
        return QString();
    QString prefix;
    if (shortcut & scShift)
        prefix += QStringLiteral("Shift+");
    if (shortcut & scCtrl)
        prefix += QStringLiteral("Ctrl+");
    if (shortcut & scAlt)
        prefix += QStringLiteral("Alt+");
    return prefix + name;
}

unsigned short TextToShortCutKey(const QString& text)
{
    QString rest = text;
    unsigned short modifiers = 0;
    for (;;) {
        if (stripPrefix(rest, QStringLiteral("Shift+")))
            modifiers |= scShift;
        else if (stripPrefix(rest, QStringLiteral("^")) || stripPrefix(rest, QStringLiteral("Ctrl+")))
            modifiers |= scCtrl;
        else if (stripPrefix(rest, QStringLiteral("Alt+")))
            modifiers |= scAlt;
        else
            break;
    }
    if (rest.isEmpty())
        return 0;
    for (int key = 8; key <= 597; ++key) {
        const QString name = ShortCutKeyText(static_cast<unsigned short>(key));
        if (!name.isEmpty() && name.compare(rest, Qt::CaseInsensitive) == 0)
            return static_cast<unsigned short>(modifiers | key);
    }
    return 0;
}

// ---- Other ---------------------------------------------------------------------

bool EndsWithStr(const QString& text, const QString& suffix) { return text.endsWith(suffix, Qt::CaseSensitive); }

QString MakeTempFileName()
{
    const QString folder = QDir::tempPath();
    QDir().mkpath(folder);
    QTemporaryFile file(folder + QStringLiteral("/ovXXXXXX"));
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}

bool PrinterPageMetrics(QPrinter& printer, TRectF& area, TPointF& paper, bool& mono, TPoint& dpi)
{
    const QRectF page = printer.pageRect(QPrinter::Millimeter);
    const QRectF paperRect = printer.paperRect(QPrinter::Millimeter);
    const int res = printer.resolution();
    if (page.x() < 0 || page.y() < 0 || page.width() < 0 || page.height() < 0 || paperRect.width() < 0 ||
        paperRect.height() < 0 || res < 0)
        throw ERangeError(QStringLiteral("Range check error"));
    dpi = TPoint{res, res};
    area = TRectF{static_cast<float>(page.x()), static_cast<float>(page.y()), static_cast<float>(page.width()),
                  static_cast<float>(page.height())};
    paper = TPointF{static_cast<float>(paperRect.width()), static_cast<float>(paperRect.height())};
    mono = printer.colorMode() == QPrinter::GrayScale;
    return true;
}
