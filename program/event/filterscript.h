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
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TGenericDataSet;

namespace ov {
class XmlHandler;
}

// The script files' own names: forms and report templates have control flags
// of the same names, and one program holds all three.
namespace ovscripts {
enum TControlFlag : std::uint8_t { cfNone, cfBreak, cfContinue };
using TControlFlags = TEnumSet<TControlFlag, std::uint8_t>;
} // namespace ovscripts

// A script file that could not be opened or read completely.
class EScriptFileError : public EOvError {
public:
    EScriptFileError(const QString& message, const QString& fileName, qint64 line, qint64 column);
    const QString& FileName() const { return FFileName; }
    qint64 Line() const { return FLine; } // 0 when the file could not be opened
    qint64 Column() const { return FColumn; }

private:
    QString FFileName;
    qint64 FLine;
    qint64 FColumn;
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
QString EvaluateScriptValue(const QString& expression, TGenericDataSet* defaultDataSet, const QString& strippedPrefix);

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

// Names in the script files (elements, attributes, filter types) are
// compared without regard to case.
bool ScriptNameIs(const QString& name, const char* wanted);
// The value of the attribute in name=value lines; empty when absent.
QString ScriptAttribute(const QStringList& attribs, const QString& name);

// The command nodes that steer a script run; any other element is the
// script's own (a block of a filter, a field rule of the defaulting).
enum class TScriptCommandKind : std::uint8_t { Root, Select, Case, If, Break, Continue, Set, Other };
TScriptCommandKind ScriptCommandKind(const QString& command);

// The command node of a script, with the control flow both script files
// share: root runs every child; select runs its children until one breaks
// (the break ends there); case runs its children when its value equals the
// value of the select it stands in, if when its comparison holds, both
// until a child breaks or continues; break and continue set their flag on
// the node and its owners (see SetBreak/SetContinue); set writes a field.
//
// NodeT is the script's node base, which holds the owner command and hands
// itself to it on construction (it is a friend); CommandT, the script's
// command class, derives from this and provides ScriptContext() (with
// Evaluate(expression) and DataSet()), Compare() for `if`, and
// ExecuteOther() for any other element.
template <class NodeT, class CommandT>
class TScriptCommand : public NodeT {
public:
    void Execute() override;
    const QString& Command() const { return FCommand; }
    // The attribute's value; empty when absent (names compared without regard to case).
    QString Attribute(const QString& name) const { return ScriptAttribute(FAttribs, name); }
    int ChildCount() const { return static_cast<int>(FCommandList.size()); }
    NodeT* ChildAt(int index) const { return FCommandList[static_cast<size_t>(index)].get(); }
    ovscripts::TControlFlags ControlFlags() const { return FControlFlags; }

protected:
    // attribs: the element's attributes as name=value lines.
    template <class ContextT>
    TScriptCommand(ContextT* context, CommandT* owner, const QString& command, const QStringList& attribs)
        : NodeT(context, owner), FCommand(command), FAttribs(attribs)
    {
    }

    // Runs the children in order, stopping after a child once the own
    // flags hold one of `stopOn`.
    void ExecuteChildren(ovscripts::TControlFlags stopOn);

    QString FCommand;
    QStringList FAttribs;
    std::vector<std::unique_ptr<NodeT>> FCommandList;
    ovscripts::TControlFlags FControlFlags;

private:
    friend NodeT;
    CommandT& Self() { return static_cast<CommandT&>(*this); }
    // Up to and including the nearest select, for or OV_Export.
    void SetBreak();
    // Up to and including the nearest case or for; without one up to the
    // root, which ends the run.
    void SetContinue();
};

// Writes a field for `set`: through the main window when one is installed,
// else a plain field name of `dataset`.
void SetScriptField(const QString& var, TGenericDataSet* dataset, const QString& value);

template <class NodeT, class CommandT>
void TScriptCommand<NodeT, CommandT>::ExecuteChildren(ovscripts::TControlFlags stopOn)
{
    for (const auto& child : FCommandList) {
        child->Execute();
        if (!(FControlFlags & stopOn).isEmpty())
            break;
    }
}

template <class NodeT, class CommandT>
void TScriptCommand<NodeT, CommandT>::Execute()
{
    const ovscripts::TControlFlags breakOrContinue{ovscripts::cfBreak, ovscripts::cfContinue};
    const auto* context = Self().ScriptContext();
    switch (ScriptCommandKind(FCommand)) {
    case TScriptCommandKind::Root:
        for (const auto& child : FCommandList)
            child->Execute();
        break;
    case TScriptCommandKind::Select:
        FControlFlags = {};
        for (const auto& child : FCommandList) {
            child->Execute();
            if (FControlFlags.contains(ovscripts::cfBreak)) {
                FControlFlags.exclude(ovscripts::cfBreak);
                break;
            }
        }
        break;
    case TScriptCommandKind::Case: {
        CommandT* owner = this->Owner();
        const QString selected = owner ? context->Evaluate(owner->Attribute(QStringLiteral("value"))) : QString();
        if (selected == context->Evaluate(Attribute(QStringLiteral("value")))) {
            FControlFlags = {};
            ExecuteChildren(breakOrContinue);
        }
        break;
    }
    case TScriptCommandKind::If:
        if (Self().Compare()) {
            FControlFlags = {};
            ExecuteChildren(breakOrContinue);
        }
        break;
    case TScriptCommandKind::Break: SetBreak(); break;
    case TScriptCommandKind::Continue: SetContinue(); break;
    case TScriptCommandKind::Set: {
        const QString var = Attribute(QStringLiteral("var"));
        const QString value = context->Evaluate(Attribute(QStringLiteral("value")));
        SetScriptField(var, context->DataSet(), value);
        break;
    }
    case TScriptCommandKind::Other: Self().ExecuteOther(); break;
    }
}

template <class NodeT, class CommandT>
void TScriptCommand<NodeT, CommandT>::SetBreak()
{
    for (CommandT* node = &Self(); node; node = node->Owner()) {
        node->FControlFlags.include(ovscripts::cfBreak);
        if (ScriptNameIs(node->FCommand, "select") || ScriptNameIs(node->FCommand, "for") ||
            ScriptNameIs(node->FCommand, "OV_Export"))
            break;
    }
}

template <class NodeT, class CommandT>
void TScriptCommand<NodeT, CommandT>::SetContinue()
{
    for (CommandT* node = &Self(); node; node = node->Owner()) {
        node->FControlFlags.include(ovscripts::cfContinue);
        if (node != &Self() && (ScriptNameIs(node->FCommand, "case") || ScriptNameIs(node->FCommand, "for")))
            break;
    }
}
