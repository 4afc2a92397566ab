#pragma once
// The prompt service tests install: they queue answers beforehand and read
// afterwards what was asked, so no test ever waits for a dialog.
//
//   ov::ScriptedPromptService prompts;          // installs itself
//   prompts.queueMessage(ov::mrYes);
//   runCodeThatAsks();
//   EXPECT_EQ(prompts.messages().at(0).caption, "...");

#include "platform/prompts.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <tuple>

namespace ov {

// The test implementation: answers from queues, records every request.
// Constructing one installs it; destroying it restores the previous service.
// An empty queue answers a message with its default button and anything
// else as cancelled; unanswered() counts those.
class ScriptedPromptService : public PromptService {
public:
    ScriptedPromptService();
    ~ScriptedPromptService() override;

    void queueMessage(int result, bool checked = false);
    void queueText(std::optional<QString> answer);
    // ok false: cancelled. Values given are set into the form's values.
    void queueForm(bool ok, QList<QPair<QString, QString>> values = {});
    void queueFiles(std::optional<QStringList> answer);
    void queueFolder(std::optional<QString> answer);
    // ok false: cancelled; from/to (when above 0) are the pages chosen.
    void queuePrint(bool ok, int fromPage = 0, int toPage = 0);
    // nothing: cancelled.
    void queueColor(std::optional<QColor> answer);
    // What the user does in a modal window while it is open (the window is
    // shown, not run): the function's result is the window's result.
    void queueDialog(std::function<int(QDialog& dialog)> answer);

    MessageAnswer message(const MessageRequest& request) override;
    std::optional<QString> promptText(const TextPromptRequest& request) override;
    bool promptForm(FormPromptRequest& request) override;
    std::optional<QStringList> chooseFiles(const FileChooserRequest& request) override;
    std::optional<QString> chooseFolder(const FolderChooserRequest& request) override;
    bool choosePrinter(PrintDialogRequest& request) override;
    std::optional<QColor> chooseColor(ColorChooserRequest& request) override;
    int runDialog(QDialog& dialog) override;

    const QList<MessageRequest>& messages() const { return messages_; }
    const QList<TextPromptRequest>& textPrompts() const { return texts_; }
    const QList<FormPromptRequest>& formPrompts() const { return forms_; }
    const QList<FileChooserRequest>& fileChoosers() const { return files_; }
    const QList<FolderChooserRequest>& folderChoosers() const { return folders_; }
    const QList<PrintDialogRequest>& printDialogs() const { return prints_; }
    const QList<ColorChooserRequest>& colorChoosers() const { return colors_; }
    // The object names of the modal windows run, in order.
    const QStringList& dialogs() const { return dialogs_; }
    int unanswered() const { return unanswered_; }
    int totalAsked() const;
    void clearRecord();

private:
    PromptService* previous_ = nullptr;
    std::deque<MessageAnswer> messageAnswers_;
    std::deque<std::optional<QString>> textAnswers_;
    std::deque<std::pair<bool, QList<QPair<QString, QString>>>> formAnswers_;
    std::deque<std::optional<QStringList>> fileAnswers_;
    std::deque<std::optional<QString>> folderAnswers_;
    std::deque<std::tuple<bool, int, int>> printAnswers_;
    std::deque<std::optional<QColor>> colorAnswers_;
    std::deque<std::function<int(QDialog&)>> dialogAnswers_;
    QList<MessageRequest> messages_;
    QList<TextPromptRequest> texts_;
    QList<FormPromptRequest> forms_;
    QList<FileChooserRequest> files_;
    QList<FolderChooserRequest> folders_;
    QList<PrintDialogRequest> prints_;
    QList<ColorChooserRequest> colors_;
    QStringList dialogs_;
    int unanswered_ = 0;
};

} // namespace ov
