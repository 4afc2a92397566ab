/*
 * Prepares and matches texts for searches. Escaping, splitting and wildcard patterns are handled
 * in the program itself, while transliteration and regular expressions go to the layout library. A
 * handle from RegexCreate serves any number of RegexMatch calls and is given back with RegexFree.
 */
#include "reports/txtutils.h"

#include "reports/ovlayoutdll.h"
#include "rooms/roomxml.h"

#include <stdexcept>

namespace txtutils {

// The same escapes as the room files' texts.
QString EscapeText(const QString& text) { return EscapeControlText(text); }

QString UnescapeText(const QString& text, QChar quote) { return UnescapeControlText(text, quote); }

void SplitAtChar(const QString& text, QChar separator, QStringList& list) { list = text.split(separator); }

QString WildcardToRegex(const QString& pattern)
{
    static const QString special = QStringLiteral("$().[]\\^{}|");
    // The two anchors make the expression cover the whole text: "a*.b" becomes "^a.*\.b$".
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
    // The handle is kept between calls. As long as it is 0, each call tries again to create it,
    // and the result stays empty if that fails.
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
