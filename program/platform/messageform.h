#pragma once
// The program's message box: an optional icon, a word-wrapped message, a row
// of buttons and, on request, a "Do not ask again" / "Do not show again"
// check box. Built from a MessageRequest whose texts are final; laid out in
// units of the dialog font's average character size. Ctrl+C copies the
// caption, message and button captions to the clipboard.
//
// Shown only by QtPromptService; code asks through Prompts().

#include "platform/prompts.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace ov {

class TMessageForm : public QDialog {
    Q_OBJECT
public:
    explicit TMessageForm(const MessageRequest& request, QWidget* parent = nullptr);

    QLabel* Message() const { return message_; }
    QCheckBox* Checkbox() const { return checkbox_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* defaultButton() const { return default_; }

    // The text Ctrl+C puts on the clipboard.
    QString clipboardText() const;

    MessageAnswer answer() const;

    // What the Help button does (the program's help); without one the
    // dialog shows no Help button.
    using HelpHandler = std::function<void(int helpContext)>;
    static void SetHelpHandler(HelpHandler handler);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* message_ = nullptr;
    QCheckBox* checkbox_ = nullptr;
    QPushButton* buttons_[kMessageButtonCount] = {};
    QPushButton* cancel_ = nullptr;
    QPushButton* default_ = nullptr;
};

} // namespace ov
