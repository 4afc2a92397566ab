#pragma once
// The text functions of the program's searches and of its text metafile
// reader: control characters as escape sequences and back, a user's
// wildcard pattern as a regular expression, and the two ICU services of the
// name searches (transliteration to ASCII, regular-expression matching).
// Every name search of the program folds the search text and the names
// with FoldToAscii and matches a pattern through TIcuRegex.

#include <QString>

// Line feed, carriage return, tab, the zero character, the character 6 and
// the backslash as "\n", "\r", "\t", "\z", "\i", "\\"; surrogate pairs
// pass unchanged.
QString EscapeText(const QString& text);
// The reverse: "\s" gives `given`, "\z" nothing, a backslash before any
// other character that character; a final lone backslash is dropped.
QString UnescapeText(const QString& text, QChar given = u'"');

// "^...$" with "*" as any text and "?" as one character; every other ASCII
// character that is not a letter, digit or blank is quoted, so it stands
// for itself (a "+" or "{" in a name is no expression syntax).
QString WildcardToRegex(const QString& pattern);
// The text transliterated by ICU's "Latin-ASCII" ("Jürgen Weiß" gives
// "Jurgen Weiss"); the transliterator is made on first use. Without it the
// text comes back unchanged.
QString FoldToAscii(const QString& text);

// A compiled regular expression that matches whole texts; a pattern that
// does not compile gives an expression whose IsValid() is false and which
// matches nothing. Matching has a time limit.
class TIcuRegex {
public:
    explicit TIcuRegex(const QString& pattern, bool caseInsensitive = false);
    ~TIcuRegex();
    TIcuRegex(const TIcuRegex&) = delete;
    TIcuRegex& operator=(const TIcuRegex&) = delete;
    bool IsValid() const { return FPattern != nullptr; }
    bool Match(const QString& text) const;

private:
    void* FPattern = nullptr; // icu::RegexPattern
};
