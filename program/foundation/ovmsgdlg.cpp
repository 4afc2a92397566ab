/*
 * Turns a text, a caption and a set of button bits into a request for the prompt service and maps
 * the answer to a modal result. The keyed routines look up their texts under one key and all end
 * in ShowMessageDialog. A depth counter, held up by TListDeliveryScope objects, tells the dialog
 * when no box may open.
 */
#include "foundation/ovmsgdlg.h"

#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/programstate.h"

namespace {

const QString kButtonCaptions = QStringLiteral("BUTTON_CAPTIONS");
int g_deliveryDepth = 0;

} // namespace

// A counter instead of a flag lets scopes nest: when the inner of two ends, the depth goes from 2
// to 1 and delivery still counts as active.
TListDeliveryScope::TListDeliveryScope() { ++g_deliveryDepth; }

TListDeliveryScope::~TListDeliveryScope() { --g_deliveryDepth; }

bool ListenerDeliveryActive() { return g_deliveryDepth > 0; }

int ShowMessageDialog(const QString& text, const QString& caption, ov::MessageKind kind, int helpContext,
                      int defaultButton, unsigned buttons)
{
    ov::MessageRequest r;
    r.kind = kind;
    r.caption = caption;
    r.text = text;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    r.helpContext = helpContext;
    // The caption list gets one item per bit, empty for a button not asked for, so that its index
    // equals the bit number. With OK alone (bit 2), items 0 and 1 are empty.
    for (int bit = 0; bit < ov::kMessageButtonCount; ++bit) {
        QString c;
        if (buttons & (1u << bit)) {
            const QString name = ov::MessageButtonName(bit);
            c = LocalizedText(kButtonCaptions, name + QStringLiteral("_BUTTON"), name);
        }
        r.buttonCaptions.append(c);
    }
    // There is a single check box; when both bits are set, "Do not ask again" wins.
    if (buttons & ov::mbDoNotAskAgain)
        r.checkBoxCaption = LocalizedTextCRLF(kButtonCaptions, QStringLiteral("DoNotAskAgain_BUTTON"),
                                              QStringLiteral("Do not ask again"));
    else if (buttons & ov::mbDoNotShowAgain)
        r.checkBoxCaption = LocalizedTextCRLF(kButtonCaptions, QStringLiteral("DoNotShowAgain_BUTTON"),
                                              QStringLiteral("Do not show again"));
    if (const TProgramState* state = ProgramState())
        r.background = state->ColorMapColor();

    // A box opened from inside a change notification would run a message
    // loop in the middle of the change: the default button answers instead.
    if (ListenerDeliveryActive()) {
        qWarning("message not shown while a change is delivered: %s", qPrintable(caption));
        // The default is a bit number and must be converted into a modal result: bit 2 (OK) is not
        // the result 2 (Cancel).
        return ov::MessageButtonResult(defaultButton);
    }
    const ov::MessageAnswer a = ov::Prompts().message(r);
    // The tick changes only Yes and No, or OK in the other mode. Cancel with the box ticked comes
    // back as plain Cancel.
    if (a.checked) {
        if (buttons & ov::mbDoNotAskAgain) {
            if (a.result == ov::mrYes)
                return ov::mrYesToAll;
            if (a.result == ov::mrNo)
                return ov::mrNoToAll;
        } else if ((buttons & ov::mbDoNotShowAgain) && a.result == ov::mrOk) {
            return ov::mrClose;
        }
    }
    return a.result;
}

int ShowKeyedMessage(const QString& key, std::initializer_list<ov::FormatArg> args, ov::MessageKind kind,
                     unsigned buttons, int defaultButton)
{
    const QString text = LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), key, key, args);
    const QString caption = LocalizedText(QStringLiteral("PROMPT_CAPTIONS"), key, key);
    return ShowMessageDialog(text, caption, kind, 0, defaultButton, buttons);
}

void ShowPrompt(const QString& key)
{
    // Not a format: a text such as "100%" is shown as it is.
    const QString text = ExpandNewlines(LocalizedText(QStringLiteral("PROMPT_TEXTS"), key, key));
    const QString caption = LocalizedText(QStringLiteral("PROMPT_CAPTIONS"), key, key);
    // The 2 is the bit number of OK, the one button of this box.
    ShowMessageDialog(text, caption, ov::MessageKind::Custom, 0, 2, ov::mbOK);
}

void ShowPromptFmt(const QString& key, ov::MessageKind kind, std::initializer_list<ov::FormatArg> args)
{
    ShowKeyedMessage(key, args, kind, ov::mbOK, 2);
}
