/*
 * Carries characters that a file format would lose or misread as codes: a mark character, the
 * value in hexadecimal and a semicolon. EncodeIniText writes such codes and DecodeHiddenChars
 * turns them back; the mark itself is encoded too, so a text that contains it comes back
 * unchanged. XmlCanCarry only tells whether a text can do without codes.
 */
#include "platform/hiddenchars.h"

namespace ov {

// The digits are not padded (a tab gives "9;"), so the semicolon is needed to keep a following "A"
// from being read as part of the code.
QString HiddenCharCode(char16_t c) { return QString::number(c, 16).toUpper() + u';'; }

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

QString DecodeHiddenChars(const QString& text)
{
    if (!text.contains(QChar(kHiddenCharMark)))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.unicode() == kHiddenCharMark) {
            int value = 0;
            qsizetype j = i + 1;
            // At most four digits are read, so the value fits one UTF-16 unit.
            for (; j < n && j - i <= 4; ++j) {
                const int d = hexDigit(text.at(j));
                if (d < 0)
                    break;
                value = value * 16 + d;
            }
            // A mark without digits or without the semicolon is no code and stays in the text as
            // it is.
            if (j > i + 1 && j < n && text.at(j) == u';') {
                out += QChar(static_cast<char16_t>(value));
                // Leaves i on the semicolon; the loop's own step moves past it.
                i = j;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// The index must lie within the text. A surrogate is alone when its partner is not directly beside
// it, on the right for a high one and on the left for a low one.
bool IsLoneSurrogateAt(const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}

bool XmlCanCarry(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (IsXmlForbiddenUnit(c) || c == kHiddenCharMark || IsLoneSurrogateAt(text, i))
            return false;
    }
    return true;
}

QString EncodeIniText(const QString& text, IniPart part)
{
    const qsizetype n = text.size();
    // The blanks the reader would trim: from `first` on and up to `last`
    // the text stays; before and after, blanks are marked.
    qsizetype first = 0;
    while (first < n && text.at(first).isSpace())
        ++first;
    // Stopping at first keeps a text of blanks from being counted twice: there first equals n and
    // every character is marked.
    qsizetype last = n;
    while (last > first && text.at(last - 1).isSpace())
        --last;
    QString out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar qc = text.at(i);
        const char16_t c = qc.unicode();
        bool mark = c < 0x20 || c == 0x7F || c == kHiddenCharMark || c == 0xFFFE || c == 0xFFFF ||
            IsLoneSurrogateAt(text, i) || i < first || i >= last;
        // Only what would end or change the part is marked: "=" ends a key but is plain in a
        // value, and ";" or "[" matters only at the start of a key.
        if (part == IniPart::Key)
            mark = mark || c == u'=' || (i == 0 && (c == u';' || c == u'['));
        else if (part == IniPart::Section)
            mark = mark || c == u']';
        if (mark) {
            out += QChar(kHiddenCharMark);
            out += HiddenCharCode(c);
        } else {
            out += qc;
        }
    }
    return out;
}

} // namespace ov
