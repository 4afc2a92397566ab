#include "reports/txtutils.h"

#include "reports/ovlayoutdll.h"

#include <stdexcept>

namespace txtutils {

QString EscapeText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSurrogate()) {
            out += c;
            if (i + 1 < text.size())
                out += text.at(++i);
            continue;
        }
        switch (c.unicode()) {
        case 10: out += QLatin1String("\\n"); break;
        case 13: out += QLatin1String("\\r"); break;
        case 9: out += QLatin1String("\\t"); break;
        case 0: out += QLatin1String("\\z"); break;
        case 6: out += QLatin1String("\\i"); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        default: out += c;
        }
    }
    return out;
}

QString UnescapeText(const QString& text, QChar quote)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSurrogate()) {
            out += c;
            if (i + 1 < text.size())
                out += text.at(++i);
            continue;
        }
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (++i >= text.size())
            break;
        const QChar n = text.at(i);
        switch (n.unicode()) {
        case u'n': out += QChar(10); break;
        case u'r': out += QChar(13); break;
        case u't': out += QChar(9); break;
        case u's': out += quote; break;
        case u'z': break;
        case u'i': out += QChar(6); break;
        default: out += n;
        }
    }
    return out;
}

void SplitAtChar(const QString& text, QChar separator, QStringList& list) { list = text.split(separator); }

QString WildcardToRegex(const QString& pattern)
{
    static const QString special = QStringLiteral("$().[]\\^{}|");
    QString re = QStringLiteral("^");
    for (QChar c : pattern) {
        if (c == u'*')
            re += QLatin1String(".*");
        else if (c == u'?')
            re += u'.';
        else {
            if (special.contains(c))
                re += u'\\';
            re += c;
        }
    }
    return re + u'$';
}

QString FoldToAscii(const QString& text)
{
    static icu_handle translit = 0;
    auto& dll = OVLayoutDLL();
    if (!translit)
        translit = dll.icu_translit_create(QStringLiteral("Latin-ASCII"), QString());
    QString out;
    if (translit)
        dll.icu_translit_exec(translit, text, out);
    return out;
}

icu_handle RegexCreate(const QString& pattern, int flags) { return OVLayoutDLL().icu_regex_create(pattern, flags); }

bool RegexMatch(icu_handle handle, const QString& text)
{
    if (!handle)
        throw std::invalid_argument("regex not set");
    return OVLayoutDLL().icu_regex_match(handle, text);
}

void RegexFree(icu_handle handle)
{
    if (handle)
        OVLayoutDLL().icu_regex_close(handle);
}

} // namespace txtutils
