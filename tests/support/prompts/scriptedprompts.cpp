/*
 * Answers wait in one queue per kind of prompt. A prompt call first records its request, then
 * takes the front of its queue; an empty queue raises a shared counter and gives a fallback.
 * Answers must therefore be queued before the code asks, in the order it asks within a kind, while
 * the order between kinds does not matter. The object works as the prompt service from its
 * constructor to its destructor.
 */
#include "support/prompts/scriptedprompts.h"

#include <QDialog>

namespace ov {
namespace {

// The queue must not be empty, since front() of an empty deque is undefined; nextAnswer checks
// that first.
template <class T>
T popFront(std::deque<T>& queue)
{
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

// The next answer queued, or nothing (counted as unanswered) when the test
// queued none.
template <class T>
std::optional<T> nextAnswer(std::deque<T>& answers, int& unanswered)
{
    if (answers.empty()) {
        ++unanswered;
        return std::nullopt;
    }
    return popFront(answers);
}

// The next answer to a dialog a test confirms (with what it enters) or
// cancels: nothing when it queued none or a cancel.
template <class T>
std::optional<T> nextConfirmed(std::deque<T>& answers, int& unanswered)
{
    std::optional<T> answer = nextAnswer(answers, unanswered);
    // A queued cancel is used up but not counted as unanswered. The flag is element 0 of both the
    // form's pair and the printer's tuple, so one template serves both.
    if (answer && !std::get<0>(*answer))
        return std::nullopt;
    return answer;
}

} // namespace

ScriptedPromptService::ScriptedPromptService() : previous_(InstallPromptService(this)) {}

ScriptedPromptService::~ScriptedPromptService()
{
    // A service installed after this one stays installed.
    PromptService* current = InstallPromptService(previous_);
    // The current service is learned only by installing another, so one that was not this object
    // has to be put back.
    if (current != this)
        InstallPromptService(current);
}

void ScriptedPromptService::queueMessage(int result, bool checked) { messageAnswers_.push_back({result, checked}); }
void ScriptedPromptService::queueText(std::optional<QString> answer) { textAnswers_.push_back(std::move(answer)); }
void ScriptedPromptService::queueForm(bool ok, QList<QPair<QString, QString>> values)
{
    formAnswers_.emplace_back(ok, std::move(values));
}
void ScriptedPromptService::queueFiles(std::optional<QStringList> answer) { fileAnswers_.push_back(std::move(answer)); }
void ScriptedPromptService::queueFolder(std::optional<QString> answer) { folderAnswers_.push_back(std::move(answer)); }
void ScriptedPromptService::queuePrint(bool ok, int fromPage, int toPage)
{
    printAnswers_.emplace_back(ok, fromPage, toPage);
}
void ScriptedPromptService::queueColor(std::optional<QColor> answer) { colorAnswers_.push_back(std::move(answer)); }
void ScriptedPromptService::queueDialog(std::function<int(QDialog&)> answer)
{
    dialogAnswers_.push_back(std::move(answer));
}

MessageAnswer ScriptedPromptService::message(const MessageRequest& request)
{
    messages_.append(request);
    return nextAnswer(messageAnswers_, unanswered_)
        .value_or(MessageAnswer{MessageButtonResult(request.defaultButton), false});
}

std::optional<QString> ScriptedPromptService::promptText(const TextPromptRequest& request)
{
    texts_.append(request);
    // The queue holds optionals, so value_or flattens two levels: the caller sees a queued cancel
    // and an empty queue alike, and only the counter tells them apart.
    return nextAnswer(textAnswers_, unanswered_).value_or(std::nullopt);
}

bool ScriptedPromptService::promptForm(FormPromptRequest& request)
{
    // The copy is taken before values are filled in, so the record shows the form as it was asked.
    forms_.append(request);
    const auto answer = nextConfirmed(formAnswers_, unanswered_);
    if (!answer)
        return false;
    for (const auto& v : answer->second) {
        bool found = false;
        for (auto& have : request.values) {
            // A queued "NAME" fills the form's "Name" and keeps the form's spelling; a name the
            // form lacks is appended below.
            if (have.first.compare(v.first, Qt::CaseInsensitive) == 0) {
                have.second = v.second;
                found = true;
                break;
            }
        }
        if (!found)
            request.values.append(v);
    }
    return true;
}

std::optional<QStringList> ScriptedPromptService::chooseFiles(const FileChooserRequest& request)
{
    files_.append(request);
    return nextAnswer(fileAnswers_, unanswered_).value_or(std::nullopt);
}

std::optional<QString> ScriptedPromptService::chooseFolder(const FolderChooserRequest& request)
{
    folders_.append(request);
    return nextAnswer(folderAnswers_, unanswered_).value_or(std::nullopt);
}

bool ScriptedPromptService::choosePrinter(PrintDialogRequest& request)
{
    prints_.append(request);
    const auto answer = nextConfirmed(printAnswers_, unanswered_);
    if (!answer)
        return false;
    const auto [ok, from, to] = *answer;
    // Each bound is set on its own: queuePrint(true, 3) changes the first page and leaves the
    // caller's last page.
    if (from > 0)
        request.fromPage = from;
    if (to > 0)
        request.toPage = to;
    return true;
}

std::optional<QColor> ScriptedPromptService::chooseColor(ColorChooserRequest& request)
{
    colors_.append(request);
    return nextAnswer(colorAnswers_, unanswered_).value_or(std::nullopt);
}

int ScriptedPromptService::runDialog(QDialog& dialog)
{
    dialogs_.append(dialog.objectName());
    const auto answer = nextAnswer(dialogAnswers_, unanswered_);
    if (!answer)
        return QDialog::Rejected;
    // show() returns at once, where exec() would wait for a user. Without a queued answer the
    // window is recorded but not shown.
    dialog.show();
    const int result = (*answer)(dialog);
    dialog.hide();
    return result;
}

int ScriptedPromptService::totalAsked() const
{
    return static_cast<int>(messages_.size() + texts_.size() + forms_.size() + files_.size() + folders_.size() +
                            prints_.size() + colors_.size() + dialogs_.size());
}

void ScriptedPromptService::clearRecord()
{
    // Queued answers stay, ready for later prompts.
    messages_.clear();
    texts_.clear();
    forms_.clear();
    files_.clear();
    folders_.clear();
    prints_.clear();
    colors_.clear();
    dialogs_.clear();
    unanswered_ = 0;
}

} // namespace ov
