#pragma once
// Text functions of the searches and of the PGX reader: escape sequences,
// splitting, wildcard patterns, and transliteration and regular expressions
// through the layout library.

#include "ovlayout_api.h"

#include <QString>
#include <QStringList>

namespace txtutils {

// Line feed, carriage return, tab, the zero character, the character 6 and
// the backslash as "\n", "\r", "\t", "\z", "\i", "\\"; surrogate pairs pass.
QString EscapeText(const QString& text);
// The reverse; "\s" gives `quote`, "\z" nothing, a backslash before any
// other character that character; a final lone backslash is dropped.
QString UnescapeText(const QString& text, QChar quote);
// The parts between separators (no quoting); an empty text gives one part.
void SplitAtChar(const QString& text, QChar separator, QStringList& list);
// "^...$": "*" any text, "?" one character, $ ( ) . [ ] \ ^ { } | quoted.
QString WildcardToRegex(const QString& pattern);
// The text transliterated by "Latin-ASCII" in the layout library (empty
// without the library; the transliterator is made on first use).
QString FoldToAscii(const QString& text);
// A compiled expression through the layout library; 0 when none.
icu_handle RegexCreate(const QString& pattern, int flags = 0);
// Throws std::invalid_argument "regex not set" for handle 0.
bool RegexMatch(icu_handle handle, const QString& text);
void RegexFree(icu_handle handle);

} // namespace txtutils
