#pragma once
// The prompt routines the foundation, room and event code call: message
// boxes whose text and caption come from PROMPT_TEXTS / PROMPT_CAPTIONS under
// one key (text with "\n" as line breaks, formatted with the arguments by the
// checked formatter), and prompts built from form definitions bound to
// values. Everything goes through the prompt service; the dialogs built from
// form definitions are supplied by the dynamic forms
// (ov::QtPromptService::SetFormRunner).

#include "platform/checkedformat.h"
#include "platform/prompts.h"

#include <QList>
#include <QString>

#include <initializer_list>

class QAction;
class QObject;
class TGenericDataSet;

// Yes/No confirmation; `defaultButton` as a bit number (0 Yes, 1 No). 6 or 7.
int AskYesNo(const QString& key, std::initializer_list<ov::FormatArg> args, int defaultButton);
// Yes, No, Cancel, No to all, Yes to all; the result of the button pressed.
int AskYesNoToAll(const QString& key, std::initializer_list<ov::FormatArg> args, int defaultButton);
void ShowInfoMessage(const QString& key, std::initializer_list<ov::FormatArg> args = {});
void ShowErrorMessage(const QString& key, std::initializer_list<ov::FormatArg> args = {});
// OK (1) or Cancel (2).
int AskOkCancel(const QString& key, std::initializer_list<ov::FormatArg> args = {});
// Yes (6), No (7) or Cancel (2); Yes is the default.
int AskYesNoCancel(const QString& key, std::initializer_list<ov::FormatArg> args = {});
// Yes or No with "Do not ask again": ticked, Yes gives Yes to all (10) and
// No gives No to all (9).
int AskYesNoRemember(const QString& key, std::initializer_list<ov::FormatArg> args, int defaultButton);
// OK with "Do not show again": ticked gives 11.
int ShowInfoOnce(const QString& key, std::initializer_list<ov::FormatArg> args = {});
void ShowWarningMessage(const QString& key, std::initializer_list<ov::FormatArg> args = {});

// One value under "QUERYRESULT"; true and the edited value on OK.
bool ShowQueryDialog(const QString& formId, QString& value, QAction* validateAction = nullptr);
// Two values under "QUERYRESULT1" and "QUERYRESULT2".
bool ShowQueryDialog2(const QString& formId, QString& value1, QString& value2, QAction* validateAction = nullptr);
// Three values under "QUERYRESULT1" to "QUERYRESULT3".
bool ShowQueryDialog3(const QString& formId, QString& value1, QString& value2, QAction* validateAction,
                      QString& value3);
// A prompt over a working copy of `dataset` (a new data set, handed to the
// caller, when it is nullptr); OK assigns the edited values to it (change
// events fire) and gives true; anything else leaves it unchanged.
// `renderProc` supplies the paint routines of the form's render areas.
bool ShowDynamicPrompt(const QString& formId, TGenericDataSet*& dataset, QAction* validateAction = nullptr,
                       const QList<QAction*>& extraActions = {}, const ov::RenderProcSupplier& renderProc = {});
