#pragma once
// The program's only message box and its shortcuts. Button captions come
// from BUTTON_CAPTIONS ("<Name>_BUTTON"), prompt texts and captions from
// PROMPT_TEXTS / PROMPT_CAPTIONS. The box itself is shown by the prompt
// service (platform/prompts.h), so tests answer it with a
// ov::ScriptedPromptService.

#include "platform/checkedformat.h"
#include "platform/prompts.h"

#include <QString>

#include <initializer_list>

// True while a list notice (guest list changed, ... of rooms/guestnotifier.h)
// is delivered: no modal box is shown then (the message dialog answers with
// its default button).
bool ListenerDeliveryActive();

// Held by the code that delivers a list notice.
class TListDeliveryScope {
public:
    TListDeliveryScope();
    ~TListDeliveryScope();
    TListDeliveryScope(const TListDeliveryScope&) = delete;
    TListDeliveryScope& operator=(const TListDeliveryScope&) = delete;
};

// Shows the dialog and returns its modal result; with mbDoNotAskAgain and the
// box ticked Yes becomes YesToAll (10) and No NoToAll (9); with
// mbDoNotShowAgain and the box ticked OK becomes 11. `defaultButton` is a
// bit number (Yes 0, No 1, OK 2, ...).
int ShowMessageDialog(const QString& text, const QString& caption, ov::MessageKind kind, int helpContext,
                      int defaultButton, unsigned buttons);

// The message box of a prompt key: text PROMPT_TEXTS/key ("\n" as line
// breaks, formatted with `args`, checked: a translation that does not fit the
// arguments falls back to the key), caption PROMPT_CAPTIONS/key.
int ShowKeyedMessage(const QString& key, std::initializer_list<ov::FormatArg> args, ov::MessageKind kind,
                     unsigned buttons, int defaultButton);

// A custom box with one OK button: text PROMPT_TEXTS/key, caption
// PROMPT_CAPTIONS/key (both default the key).
void ShowPrompt(const QString& key);
// The same with the text formatted with `args` and the given kind.
void ShowPromptFmt(const QString& key, ov::MessageKind kind, std::initializer_list<ov::FormatArg> args);
