/*
 * Reads the XML script files and supplies the text rules that their nodes run on. ParseScriptFile
 * checks and loads a file, then hands its bytes to ParseScriptText, which drives the caller's
 * handler and turns a failed parse into EScriptFileError. While a script runs, EvaluateScriptValue
 * works through EvaluateAt, which calls itself for keys and indexes and reads fields through
 * ReadScriptField. Reads and SetScriptField writes follow one rule: the program state when there
 * is one, otherwise the default data set, with plain field names only.
 */
#include "event/filterscript.h"

#include "foundation/dataset.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/programstate.h"
#include "foundation/xmlerrortext.h"
#include "platform/folders.h"
#include "platform/xmlreader.h"

#include <QFile>
#include <QFileInfo>

EScriptFileError::EScriptFileError(const QString& message, const QString& fileName, qint64 line, qint64 column)
    : EOvError(message), FFileName(fileName), FLine(line), FColumn(column)
{
}

namespace {

[[noreturn]] void ThrowUnreadable(const QString& fileName)
{
    const QString key = QStringLiteral("SCRIPT_FILE_UNREADABLE");
    throw EScriptFileError(LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), key,
                                            QStringLiteral("The script file %s cannot be read."), {fileName}),
                           fileName, 0, 0);
}

// Removes the prefix once, at the front only: with "GUESTDATA." the name "guestdata.NAME" becomes
// "NAME", while "OTHER.NAME" keeps its data set.
QString StripPrefix(const QString& name, const QString& prefix)
{
    if (!prefix.isEmpty() && name.startsWith(prefix, Qt::CaseInsensitive))
        return name.mid(prefix.size());
    return name;
}

// The first character picks the form. Only the rest of a "$" and an index expression recurse, each
// with depth + 1, so depths 0 to 32 are evaluated and depth 33 reads as empty.
QString EvaluateAt(const QString& value, TGenericDataSet* ds, const QString& prefix, int depth)
{
    if (depth > MaxExpressionDepth || value.isEmpty() || value[0] == u'#')
        return QString();
    const QChar first = value[0];
    if (first == u'$') {
        // The key is an expression too: "$@F" reads field F and looks up the text under its
        // content.
        const QString key = EvaluateAt(value.mid(1), ds, prefix, depth + 1);
        return LocalizedText(QStringLiteral("DATA_TEXT"), key, key);
    }
    if (first == u'@') {
        const QString ref = value.mid(1);
        const qsizetype bracket = ref.indexOf(u'[');
        if (bracket < 1)
            return ReadScriptField(StripPrefix(ref, prefix), ds);
        const QString fieldValue = ReadScriptField(StripPrefix(ref.left(bracket), prefix), ds);
        // The index runs to the character before the last, whatever that is.
        const QString indexExpr = ref.mid(bracket + 1, qMax<qsizetype>(0, ref.size() - bracket - 2));
        // Items count from 1. For "@F[2]" ref is "F[2]" with bracket 1 and size 4, so one
        // character, "2", is the index and items[1] is returned.
        const int n = StrToIntZero(EvaluateAt(indexExpr, ds, prefix, depth + 1));
        const QStringList items = CommaTextToList(fieldValue);
        return n >= 1 && n <= items.size() ? items[n - 1] : QString();
    }
    if (first == u'=') {
        if (value.startsWith(QLatin1String("=count("), Qt::CaseInsensitive)) {
            const QString arg = StripPrefix(value.mid(7, qMax<qsizetype>(0, value.size() - 8)), prefix);
            const QString v = ReadScriptField(arg, ds);
            return QString::number(v.isEmpty() ? 0 : CommaTextToList(v).size());
        }
        if (value.startsWith(QLatin1String("=concat("), Qt::CaseInsensitive)) {
            const QString arg = value.mid(8, qMax<qsizetype>(0, value.size() - 9));
            const qsizetype comma = arg.indexOf(u',');
            if (comma < 0)
                return QStringLiteral("ERROR: ") + value;
            // The arguments are taken literally, not evaluated, and only the first comma is
            // dropped: "=concat(a,b,c)" gives "ab,c".
            return arg.left(comma) + arg.mid(comma + 1);
        }
        return QString();
    }
    return value;
}

QChar AsciiUpper(QChar c) { return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c; }

} // namespace

void ParseScriptText(const QByteArray& text, const QString& fileName, ov::XmlHandler& handler)
{
    ov::XmlReader reader;
    if (reader.parse(text, handler))
        return;
    const ov::XmlError e = reader.firstError();
    const QString key = QStringLiteral("SCRIPT_FILE_ERROR");
    throw EScriptFileError(
        LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), key,
                         QStringLiteral("Error in the script file %s, line %d, column %d: %s"),
                         {fileName, static_cast<int>(e.line), static_cast<int>(e.column), XmlErrorReason(e)}),
        fileName, e.line, e.column);
}

void ParseScriptFile(const QString& fileName, ov::XmlHandler& handler)
{
    if (!ov::IsRegularFileWithin(fileName, MaxScriptFileSize))
        ThrowUnreadable(fileName);
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        ThrowUnreadable(fileName);
    const QByteArray bytes = f.readAll();
    // readAll returns the bytes it got even when reading fails, so without this check a cut-off
    // file would go to the parser as if complete.
    if (f.error() != QFileDevice::NoError)
        ThrowUnreadable(fileName);
    ParseScriptText(bytes, QFileInfo(fileName).fileName(), handler);
}

QString EvaluateScriptValue(const QString& expression, TGenericDataSet* defaultDataSet, const QString& strippedPrefix)
{
    return EvaluateAt(expression, defaultDataSet, strippedPrefix, 0);
}

QString ReadScriptField(const QString& name, TGenericDataSet* defaultDataSet)
{
    QString value;
    bool found = false;
    if (TProgramState* ps = ProgramState()) {
        ps->GetFieldValue(name, defaultDataSet, value, found);
        return value;
    }
    // Without a program state nothing can resolve the data set in "DATASET.FIELD", so a qualified
    // name reads as empty instead of being sought in the default data set.
    if (!defaultDataSet || name.indexOf(u'.') >= 1)
        return QString();
    return defaultDataSet->GetField(name);
}

QString TrimRightControls(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1].unicode() <= 0x20)
        --n;
    return text.left(n);
}

bool ScriptTextsEqual(const QString& a, const QString& b)
{
    return TrimRightControls(a).compare(TrimRightControls(b), Qt::CaseInsensitive) == 0;
}

bool ScriptListContains(const QString& listText, const QString& item)
{
    const QString wanted = TrimRightControls(item);
    const QStringList items = CommaTextToList(listText);
    for (const QString& entry : items)
        if (TrimRightControls(entry).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int CompareTextAscii(const QString& a, const QString& b)
{
    // Works on UTF-16 units and folds only a to z, so the order does not depend on the locale.
    // When one text begins the other, the shorter comes first: "ab" before "ABC".
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const ushort ca = AsciiUpper(a[i]).unicode();
        const ushort cb = AsciiUpper(b[i]).unicode();
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool ScriptNameIs(const QString& name, const char* wanted)
{
    return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

QString ScriptAttribute(const QStringList& attribs, const QString& name)
{
    for (const QString& line : attribs) {
        const qsizetype eq = line.indexOf(u'=');
        // Splitting at the first "=" keeps later ones in the value: "value==count(F)" yields
        // "=count(F)". The first matching line wins.
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

TScriptCommandKind ScriptCommandKind(const QString& command)
{
    static const struct {
        const char* name;
        TScriptCommandKind kind;
    } kinds[] = {{"root", TScriptCommandKind::Root},   {"select", TScriptCommandKind::Select},
                 {"case", TScriptCommandKind::Case},   {"if", TScriptCommandKind::If},
                 {"break", TScriptCommandKind::Break}, {"continue", TScriptCommandKind::Continue},
                 {"set", TScriptCommandKind::Set}};
    // Names outside the table, FILTER among them, become Other and end up in the command class's
    // ExecuteOther.
    for (const auto& k : kinds)
        if (ScriptNameIs(command, k.name))
            return k.kind;
    return TScriptCommandKind::Other;
}

void SetScriptField(const QString& var, TGenericDataSet* dataset, const QString& value)
{
    if (TProgramState* ps = ProgramState())
        ps->SetFieldValue(var, dataset, value);
    else if (dataset && var.indexOf(u'.') < 1)
        dataset->SetField(var, value);
}
