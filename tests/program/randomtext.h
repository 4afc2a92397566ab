#pragma once
// Random texts with every kind of character a text of the program can hold,
// for the tests that write texts through a file and read them back: XML's
// own characters, every control character, line breaks of every kind, the
// mark of platform/hiddenchars.h and things that look like its sequences,
// lone and paired surrogates, noncharacters, the byte-order mark, blanks of
// every kind at either end, letters of several scripts, combining marks,
// and the characters that mean something to ini files and expressions.

#include <QString>
#include <QStringList>

#include <random>

class RandomTexts {
public:
    explicit RandomTexts(unsigned seed) : gen_(seed) {}

    // A text of 0 to maxLength pieces.
    QString Next(int maxLength = 24)
    {
        QString s;
        const int n = pick(maxLength + 1);
        for (int i = 0; i < n; ++i)
            s += piece();
        return s;
    }

    // A text that is not empty and does not start with "_" (names of fields
    // that are written at all).
    QString NextName(int maxLength = 12)
    {
        QString s;
        while (s.isEmpty() || s.startsWith(u'_'))
            s = Next(maxLength);
        return s;
    }

    // Texts that hold each kind at least once, then random ones.
    QStringList Many(int count, int maxLength = 24)
    {
        QStringList out;
        for (const char16_t* p : kPieces)
            out << QString::fromUtf16(p) + u'x' + QString::fromUtf16(p);
        for (char16_t c = 0; c < 0x20; ++c)
            out << QString(u'a') + QChar(c) + u'b' << QString(QChar(c));
        for (char16_t c : {char16_t(0xD800), char16_t(0xDBFF), char16_t(0xDC00), char16_t(0xDFFF)})
            out << QString(u'a') + QChar(c) + u'b' << QString(QChar(c)) + QString::fromUtf16(u"\U0001F600") + QChar(c);
        while (out.size() < count)
            out << Next(maxLength);
        return out;
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen_); }

    QString piece()
    {
        switch (pick(6)) {
        case 0: return QString(QChar(static_cast<char16_t>(pick(0x20))));         // a control character
        case 1: return QString(QChar(static_cast<char16_t>(0x20 + pick(0x5F))));  // printable ASCII
        case 2: return QString(QChar(static_cast<char16_t>(0x80 + pick(0x780)))); // Latin, Greek, Cyrillic, ...
        case 3: return QString(QChar(static_cast<char16_t>(pick(0x10000))));      // any unit, lone surrogates too
        default: return QString::fromUtf16(kPieces[pick(static_cast<int>(std::size(kPieces)))]);
        }
    }

    static constexpr const char16_t* kPieces[] = {
        u"&",
        u"<",
        u">",
        u"'",
        u"\"",
        u"&amp;",
        u"&#1;",
        u"]]>",
        u"<br/>",
        u"\t",
        u"\n",
        u"\r",
        u"\r\n",
        u"\u0001",
        u"\u000B",
        u"\u000C",
        u"\u001F",
        u"\u007F",
        u"\u0085",
        u"\u009F",
        u"\u00A0",
        u"\u2028",
        u"\u2029",
        u"\u3000",
        u"\u200B",
        u"\uFEFF",
        u"\uFFFE",
        u"\uFFFF",
        u"\uFFFD",
        u"\uFDD0",
        u"\uFDD0"
        u"1;",
        u"\uFDD0"
        u"FDD0;",
        u"\uFDD0"
        u"zz;",
        u"\uFDD0",
        u"\uFDEF",
        u"\U0001F600",
        u"\U00010000",
        u"\U0010FFFD",
        u"e\u0301",
        u"\u05E9\u05DC\u05D5\u05DD",
        u"\u0627\u0644",
        u"\u4E2D\u6587",
        u"\uD55C",
        u"=",
        u"[",
        u"]",
        u";",
        u"#",
        u"\\",
        u"\\n",
        u"%",
        u"%d",
        u"$",
        u"@",
        u" ",
        u"  ",
        u"1_DATE",
        u"NO_VALUE",
        u"*",
        u"?",
        u"+",
        u"{",
        u"|",
        u"xml",
        u"field",
        u"br",
    };

    std::mt19937 gen_;
};
