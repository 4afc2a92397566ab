/*
 * Gives callers ready-made questions and notices on top of the prompt service. The message
 * routines fix a kind and a set of buttons and pass the key on to ShowKeyedMessage. The form
 * routines copy the caller's values into a request, run the form and copy the values back after it
 * was accepted. A refused form returns before the copying, so the caller's values stay as they
 * were.
 */
#include "foundation/ovprompts.h"

#include "foundation/dataset.h"
#include "foundation/ovmsgdlg.h"

#include "platform/prompts.h"

namespace {

// The request goes in by reference because the edited values come back in r.values.
bool runForm(ov::FormPromptRequest& r) { return ov::Prompts().promptForm(r); }

// Names match without regard to case and the first match wins. A name that is not in the request
// gives an empty text, which then replaces the caller's value.
QString valueOf(const ov::FormPromptRequest& r, const QString& name)
{
    for (const auto& v : r.values)
        if (v.first.compare(name, Qt::CaseInsensitive) == 0)
            return v.second;
    return QString();
}

} // namespace

int AskYesNo(const QString& key, std::initializer_list<ov::FormatArg> args, int defaultButton)
{
    return ShowKeyedMessage(key, args, ov::MessageKind::Confirmation, ov::mbYes | ov::mbNo, defaultButton);
}

int AskYesNoToAll(const QString& key, std::initializer_list<ov::FormatArg> args, int defaultButton)
{
    // No to all and Yes to all are buttons of their own here, whereas AskYesNoRemember reaches the
    // same results through its check box.
    return ShowKeyedMessage(key, args, ov::MessageKind::Confirmation,
                            ov::mbYes | ov::mbNo | ov::mbCancel | ov::mbNoToAll | ov::mbYesToAll, defaultButton);
}

void ShowInfoMessage(const QString& key, std::initializer_list<ov::FormatArg> args)
{
    ShowKeyedMessage(key, args, ov::MessageKind::Information, ov::mbOK, 2);
}

void ShowErrorMessage(const QString& key, std::initializer_list<ov::FormatArg> args)
{
    ShowKeyedMessage(key, args, ov::MessageKind::Error, ov::mbOK, 2);
}

int AskOkCancel(const QString& key, std::initializer_list<ov::FormatArg> args)
{
    // OK is the default, so while a list notice is delivered the question is not shown and counts
    // as answered with OK.
    return ShowKeyedMessage(key, args, ov::MessageKind::Confirmation, ov::mbOK | ov::mbCancel, 2);
}

int AskYesNoCancel(const QString& key, std::initializer_list<ov::FormatArg> args)
{
    // Default 0 is Yes: during a list notice this returns Yes without asking.
    return ShowKeyedMessage(key, args, ov::MessageKind::Confirmation, ov::mbYes | ov::mbNo | ov::mbCancel, 0);
}

int AskYesNoRemember(const QString& key, std::initializer_list<ov::FormatArg> args, int defaultButton)
{
    return ShowKeyedMessage(key, args, ov::MessageKind::Confirmation, ov::mbYes | ov::mbNo | ov::mbDoNotAskAgain,
                            defaultButton);
}

int ShowInfoOnce(const QString& key, std::initializer_list<ov::FormatArg> args)
{
    // Nothing here remembers the tick; the caller has to act on the result 11 and skip the message
    // next time.
    return ShowKeyedMessage(key, args, ov::MessageKind::Information, ov::mbOK | ov::mbDoNotShowAgain, 2);
}

void ShowWarningMessage(const QString& key, std::initializer_list<ov::FormatArg> args)
{
    ShowKeyedMessage(key, args, ov::MessageKind::Warning, ov::mbOK, 2);
}

bool ShowQueryDialog(const QString& formId, QString& value, QAction* validateAction)
{
    ov::FormPromptRequest r;
    r.formId = formId;
    r.validateAction = validateAction;
    // The caller's value is what the form field starts with.
    r.values = {{QStringLiteral("QUERYRESULT"), value}};
    if (!runForm(r))
        return false;
    value = valueOf(r, QStringLiteral("QUERYRESULT"));
    return true;
}

bool ShowQueryDialog2(const QString& formId, QString& value1, QString& value2, QAction* validateAction)
{
    ov::FormPromptRequest r;
    r.formId = formId;
    r.validateAction = validateAction;
    r.values = {{QStringLiteral("QUERYRESULT1"), value1}, {QStringLiteral("QUERYRESULT2"), value2}};
    if (!runForm(r))
        return false;
    value1 = valueOf(r, QStringLiteral("QUERYRESULT1"));
    value2 = valueOf(r, QStringLiteral("QUERYRESULT2"));
    return true;
}

// The third value comes after validateAction, so the action has to be passed here, even if it is
// nullptr.
bool ShowQueryDialog3(const QString& formId, QString& value1, QString& value2, QAction* validateAction, QString& value3)
{
    ov::FormPromptRequest r;
    r.formId = formId;
    r.validateAction = validateAction;
    r.values = {{QStringLiteral("QUERYRESULT1"), value1},
                {QStringLiteral("QUERYRESULT2"), value2},
                {QStringLiteral("QUERYRESULT3"), value3}};
    if (!runForm(r))
        return false;
    value1 = valueOf(r, QStringLiteral("QUERYRESULT1"));
    value2 = valueOf(r, QStringLiteral("QUERYRESULT2"));
    value3 = valueOf(r, QStringLiteral("QUERYRESULT3"));
    return true;
}

bool ShowDynamicPrompt(const QString& formId, TGenericDataSet*& dataset, QAction* validateAction,
                       const QList<QAction*>& extraActions, const ov::RenderProcSupplier& renderProc)
{
    // The data set is created before the form runs, so the caller receives a new, empty one even
    // when the prompt is cancelled.
    if (!dataset)
        dataset = new TGenericDataSet;
    ov::FormPromptRequest r;
    r.formId = formId;
    r.validateAction = validateAction;
    r.extraActions = extraActions;
    r.renderProc = renderProc;
    for (int i = 0; i < dataset->Count(); ++i)
        r.values.append({dataset->NameAt(i), dataset->ValueAt(i)});
    if (!runForm(r))
        return false;
    // The edits are collected in a local set first and reach the caller's data set in one Assign,
    // not field by field.
    TGenericDataSet edited;
    for (const auto& v : r.values)
        edited.SetFieldInternal(v.first, v.second);
    dataset->Assign(&edited);
    return true;
}
