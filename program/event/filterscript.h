#pragma once
// What the script files share (filters.xml, defaulting.xml): reading a script
// file, the control flags of the command nodes, value expressions and the
// comparisons of `if` and of selection conditions.
//
// Script files are outside input: a file that cannot be read or does not
// parse completely raises EScriptFileError with its name, line and column;
// nesting is bounded by the XML reader, and value expressions that refer to
// themselves ("$$$...", nested "[...]" indexes) by a depth limit.

#include "foundation/ovexceptions.h"
#include "rooms/roomobject.h" // TEnumSet

#include <QByteArray>
#include <QString>

#include <cstdint>

class TGenericDataSet;

namespace ov {
class XmlHandler;
}

enum TControlFlag : std::uint8_t { cfNone, cfBreak, cfContinue };
using TControlFlags = TEnumSet<TControlFlag, std::uint8_t>;

// A script file that could not be opened or read completely.
class EScriptFileError : public EOvError {
public:
    EScriptFileError(const QString& message, const QString& fileName, qint64 line, qint64 column);
    const QString& FileName() const { return fileName_; }
    qint64 Line() const { return line_; } // 0 when the file could not be opened
    qint64 Column() const { return column_; }

private:
    QString fileName_;
    qint64 line_;
    qint64 column_;
};

// Reads the whole file and walks it with the program's XML reader. Throws
// EScriptFileError when the file is missing, unreadable, larger than
// MaxScriptFileSize or not well-formed; a handler's own exception passes.
void ParseScriptFile(const QString& fileName, ov::XmlHandler& handler);
// The same over a text in memory (`fileName` only names it in errors).
void ParseScriptText(const QByteArray& text, const QString& fileName, ov::XmlHandler& handler);

constexpr qint64 MaxScriptFileSize = 16 * 1024 * 1024;

// Deepest self-reference a value expression may take ("$" before "$", an
// index expression inside an index expression); deeper parts read as empty.
constexpr int MaxExpressionDepth = 32;

// A value expression of a script: "" and "#..." empty, "$x" the DATA_TEXT
// text of the evaluated x, "@F" / "@F[i]" a field read through the main
// window with `defaultDataSet` as default data set (a plain name reads empty
// without one), "=count(F)", "=concat(a,b)", any other "=..." empty, anything
// else itself. A field name in "@" and "=count(" that begins with
// `strippedPrefix` (compared without regard to case) loses that prefix.
QString EvaluateScriptValue(const QString& expression, TGenericDataSet* defaultDataSet,
                            const QString& strippedPrefix);

// A field "DATASET.FIELD" or plain "FIELD" (from `defaultDataSet`, empty
// when that is nullptr), through the main window when one is installed.
QString ReadScriptField(const QString& name, TGenericDataSet* defaultDataSet);

// The text without trailing blanks and control characters.
QString TrimRightControls(const QString& text);
// Equal after TrimRightControls, without regard to case.
bool ScriptTextsEqual(const QString& a, const QString& b);
// `item` is one of the items of `listText` read as a comma list (without
// regard to case); every item counts, the first included.
bool ScriptListContains(const QString& listText, const QString& item);
// Ordinal comparison without regard to ASCII letter case (<0, 0, >0).
int CompareTextAscii(const QString& a, const QString& b);
