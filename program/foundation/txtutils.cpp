/*
 * Converts text for searches and for the metafile reader. A name search folds its texts with
 * FoldToAscii(), turns a wildcard pattern into an expression with WildcardToRegex() and tests
 * names with TIcuRegex::Match(). EscapeText() and UnescapeText() form a separate pair, each
 * working in a single pass. ICU failures do not reach the caller as errors: folding returns the
 * text as it was, and matching answers false.
 */
#include "foundation/txtutils.h"

#include <unicode/regex.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

icu::UnicodeString ToIcu(const QString& s)
{
    // Both string types hold UTF-16, so the units are copied without conversion, and the result
    // does not depend on `s` staying alive.
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), static_cast<int32_t>(s.size()));
}

QString FromIcu(const icu::UnicodeString& s)
{
    // The length is passed because ICU's buffer need not end in a zero.
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

// Matching stops after about this many milliseconds' worth of steps.
constexpr int32_t RegexTimeLimit = 1000;

} // namespace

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
        case 10: out += QStringLiteral("\\n"); break;
        case 13: out += QStringLiteral("\\r"); break;
        case 9: out += QStringLiteral("\\t"); break;
        case 0: out += QStringLiteral("\\z"); break;
        case 6: out += QStringLiteral("\\i"); break;
        // Doubling the backslash keeps the text reversible: a literal backslash followed by "n"
        // becomes two backslashes and "n", which UnescapeText() reads as a backslash and a plain
        // "n", not as a line feed.
        case '\\': out += QStringLiteral("\\\\"); break;
        default: out += c;
        }
    }
    return out;
}

QString UnescapeText(const QString& text, QChar given)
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
        // Steps onto the character after the backslash; the loop's own increment then passes it,
        // so the second of two backslashes does not open a new sequence.
        if (++i >= text.size())
            break; // a lone backslash at the end is dropped
        switch (text.at(i).unicode()) {
        case 'n': out += QChar(10); break;
        case 'r': out += QChar(13); break;
        case 't': out += QChar(9); break;
        case 's': out += given; break;
        case 'z': break;
        case 'i': out += QChar(6); break;
        default: out += text.at(i);
        }
    }
    return out;
}

QString WildcardToRegex(const QString& pattern)
{
    // "a+b*" becomes "^a\+b.*$", and an empty pattern "^$", which matches only empty text. Letters
    // and digits must not be quoted, because a backslash before them has a meaning of its own, as
    // in "\d".
    QString re = QStringLiteral("^");
    for (QChar c : pattern) {
        if (c == u'*') {
            re += QStringLiteral(".*");
        } else if (c == u'?') {
            re += u'.';
        } else {
            // Every ASCII character other than a letter or digit is quoted:
            // in a pattern each stands for itself, whatever it means to the
            // expression syntax (+, {, |, #, - ...).
            if (c.unicode() < 128 && !c.isLetterOrNumber() && !c.isSpace())
                re += u'\\';
            re += c;
        }
    }
    return re + u'$';
}

QString FoldToAscii(const QString& text)
{
    // Made once and kept for the whole run. A failure is kept too: the pointer stays null and
    // later calls return their text unchanged without trying again.
    static std::unique_ptr<icu::Transliterator> translit = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(
            icu::Transliterator::createInstance(icu::UnicodeString("Latin-ASCII"), UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(t) : nullptr;
    }();
    if (!translit)
        return text;
    icu::UnicodeString s = ToIcu(text);
    // Works in place and may change the length, as one "ß" becomes "ss", so positions in the
    // folded text do not carry over to the original.
    translit->transliterate(s);
    return FromIcu(s);
}

TIcuRegex::TIcuRegex(const QString& pattern, bool caseInsensitive)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError perr;
    icu::RegexPattern* p = icu::RegexPattern::compile(ToIcu(pattern), caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0,
                                                      perr, status);
    if (U_SUCCESS(status))
        FPattern = p;
    else
        delete p;
}

// The cast is required: the header holds the pattern as void* to stay free of ICU, and deleting
// through void* would not run the destructor.
TIcuRegex::~TIcuRegex() { delete static_cast<icu::RegexPattern*>(FPattern); }

bool TIcuRegex::Match(const QString& text) const
{
    if (!FPattern)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to this string instead of copying it, so it must be a named variable
    // declared before `m` and outlive it.
    const icu::UnicodeString input = ToIcu(text);
    std::unique_ptr<icu::RegexMatcher> m(static_cast<icu::RegexPattern*>(FPattern)->matcher(input, status));
    if (U_FAILURE(status) || !m)
        return false;
    m->setTimeLimit(RegexTimeLimit, status);
    const bool found = m->matches(status);
    // Running out of time sets a failure status, so an expression that takes too long on a text
    // counts as not matching it.
    return U_SUCCESS(status) && found;
}
