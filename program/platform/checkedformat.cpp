/*
 * Fills format texts from outside the code without handing them to a printf-style function.
 * TryFormat walks the text once, copies plain characters, reads each placeholder into a Spec and
 * passes it with its argument to formatOne, which refuses an argument of the wrong kind. One
 * argument index runs through the walk; a "*" width or precision and the placeholder itself each
 * use up an argument, in that order. A refusal drops the output built so far, and FormatChecked
 * then turns to the default text.
 */
#include "platform/checkedformat.h"

#include <QLocale>

#include <climits>
#include <cmath>

namespace ov {
namespace {

struct Spec {
    bool leftAlign = false;
    // Minus one stands for "not given"; pad adds nothing for it, since no text is shorter than
    // that.
    int width = -1;
    int precision = -1;
    QChar type;
};

// Reads a decimal number or "*" taken from the next argument.
bool readNumber(const QString& f, qsizetype& i, int& out, std::span<const FormatArg> args, qsizetype& argIndex)
{
    if (i < f.size() && f[i] == u'*') {
        ++i;
        if (argIndex >= static_cast<qsizetype>(args.size()) ||
            args[static_cast<size_t>(argIndex)].kind() != FormatArg::Kind::Integer)
            return false;
        out = static_cast<int>(args[static_cast<size_t>(argIndex++)].toInteger());
        return true;
    }
    long long v = 0;
    const qsizetype start = i;
    while (i < f.size() && f[i].isDigit() && f[i].unicode() < 128) {
        v = v * 10 + (f[i].unicode() - '0');
        // Tested after each digit, so v stays near a million at most and neither the sum nor the
        // cast to int can overflow, however many digits the text holds.
        if (v > 100000)
            return false; // no sensible width is that large
        ++i;
    }
    if (i == start)
        return false;
    out = static_cast<int>(v);
    return true;
}

QString pad(QString s, const Spec& sp)
{
    if (sp.width > s.size()) {
        const QString fill(sp.width - s.size(), u' ');
        s = sp.leftAlign ? s + fill : fill + s;
    }
    return s;
}

std::optional<QString> formatOne(const Spec& sp, const FormatArg& a)
{
    // The type letter counts in either case: "%D" works as "%d".
    const char16_t t = QChar::toLower(sp.type.unicode());
    switch (t) {
    case u'd':
    case u'u': {
        if (a.kind() != FormatArg::Kind::Integer)
            return std::nullopt;
        long long v = a.toInteger();
        // A negative value wraps as a 32-bit unsigned number: -1 prints as 4294967295.
        if (t == u'u' && v < 0)
            v = static_cast<long long>(static_cast<unsigned int>(v));
        QString digits = QString::number(v < 0 ? -v : v);
        // The sign is added after the zeros, so precision counts digits alone: -7 with precision 3
        // gives -007.
        if (sp.precision > digits.size())
            digits = QString(sp.precision - digits.size(), u'0') + digits;
        return pad((v < 0 ? QStringLiteral("-") : QString()) + digits, sp);
    }
    case u'x': {
        if (a.kind() != FormatArg::Kind::Integer)
            return std::nullopt;
        // Negative 32-bit values show as their two's complement, as the
        // language files' authors expect from 32-bit integers.
        const long long v = a.toInteger();
        const unsigned long long u = (v < 0 && v >= INT32_MIN) ? (static_cast<unsigned long long>(v) & 0xFFFFFFFFull)
                                                               : static_cast<unsigned long long>(v);
        QString digits = QString::number(u, 16).toUpper();
        if (sp.precision > digits.size())
            digits = QString(sp.precision - digits.size(), u'0') + digits;
        return pad(digits, sp);
    }
    case u'e':
    case u'f':
    case u'g':
    case u'n':
    case u'm': {
        if (a.kind() == FormatArg::Kind::Text)
            return std::nullopt;
        const double v = a.toFloat();
        if (!std::isfinite(v))
            return pad(QString::number(v), sp);
        const QLocale c = QLocale::c();
        QString s;
        if (t == u'e') {
            // Precision counts significant digits here while Qt counts decimals, hence one less:
            // 1234.5 with precision 3 gives 1.23e+03.
            s = c.toString(v, 'e', sp.precision < 0 ? 14 : qMax(0, sp.precision - 1));
        } else if (t == u'g') {
            s = c.toString(v, 'g', sp.precision < 0 ? 15 : sp.precision);
        } else if (t == u'n') {
            // Unlike e, f and g, which use the C locale, n and m follow the system locale's number
            // signs.
            s = QLocale::system().toString(v, 'f', sp.precision < 0 ? 2 : sp.precision);
        } else if (t == u'm') {
            s = QLocale::system().toCurrencyString(v, QString(), sp.precision < 0 ? 2 : sp.precision);
        } else {
            s = c.toString(v, 'f', sp.precision < 0 ? 2 : sp.precision);
        }
        return pad(s, sp);
    }
    case u's': {
        if (a.kind() != FormatArg::Kind::Text)
            return std::nullopt;
        QString s = a.toText();
        // For a text, precision is a maximum length: precision 3 turns "window" into "win".
        if (sp.precision >= 0 && sp.precision < s.size())
            s.truncate(sp.precision);
        return pad(s, sp);
    }
    default: return std::nullopt; // "p" and unknown types: never filled from outside text
    }
}

} // namespace

std::optional<QString> TryFormat(const QString& f, std::span<const FormatArg> args)
{
    QString out;
    out.reserve(f.size() + 16);
    qsizetype argIndex = 0;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar ch = f[i];
        if (ch != u'%') {
            out += ch;
            continue;
        }
        ++i;
        if (i >= f.size())
            return std::nullopt;
        if (f[i] == u'%') {
            out += u'%';
            continue;
        }
        Spec sp;
        // Optional "index:" or "*:" that moves the argument index.
        {
            // The probe works on copies because digits or "*" here may turn out to be the width.
            // In "%5d" no colon follows the 5, so i and argIndex stay put and the number is read
            // again below.
            qsizetype j = i;
            int idx = 0;
            qsizetype probeArg = argIndex;
            if ((j < f.size() && (f[j].isDigit() || f[j] == u'*')) && readNumber(f, j, idx, args, probeArg) &&
                j < f.size() && f[j] == u':') {
                if (idx < 0)
                    return std::nullopt;
                // Later placeholders count on from here: after "%1:s" a plain "%s" takes argument
                // 2, counting from 0.
                argIndex = idx;
                i = j + 1;
            }
        }
        if (i < f.size() && f[i] == u'-') {
            sp.leftAlign = true;
            ++i;
        }
        if (i < f.size() && (f[i].isDigit() || f[i] == u'*')) {
            if (!readNumber(f, i, sp.width, args, argIndex))
                return std::nullopt;
        }
        if (i < f.size() && f[i] == u'.') {
            ++i;
            if (!readNumber(f, i, sp.precision, args, argIndex))
                return std::nullopt;
        }
        if (i >= f.size())
            return std::nullopt;
        sp.type = f[i];
        if (argIndex >= static_cast<qsizetype>(args.size()))
            return std::nullopt;
        auto piece = formatOne(sp, args[static_cast<size_t>(argIndex++)]);
        if (!piece)
            return std::nullopt;
        out += *piece;
    }
    return out;
}

QString FormatChecked(const QString& text, const QString& defaultText, std::span<const FormatArg> args)
{
    if (auto r = TryFormat(text, args))
        return *r;
    if (auto r = TryFormat(defaultText, args))
        return *r;
    // Neither text fits, so the default goes out with its placeholders still in it.
    return defaultText;
}

QString FormatChecked(const QString& text, const QString& defaultText, std::initializer_list<FormatArg> args)
{
    // The span only points into the list's array, which lives until the caller's full expression
    // ends; TryFormat keeps no reference to it.
    return FormatChecked(text, defaultText, std::span<const FormatArg>(args.begin(), args.size()));
}

} // namespace ov
