#include "platform/prompts.h"

#include "platform/messageform.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLoggingCategory>
#include <QPointer>

namespace ov {
namespace {

Q_LOGGING_CATEGORY(lcPrompts, "ov.prompts")

PromptService* g_installed = nullptr;
QPointer<QWidget> g_mainWindow;
QtPromptService::FormRunner g_formRunner;
QtPromptService::PrintRunner g_printRunner;

bool canShowDialogs()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
        QGuiApplication::platformName() != QLatin1String("offscreen");
}

// Answers without asking anyone: the default button for messages, cancel for
// everything else. Used where no dialog can or may be shown.
class UnattendedPromptService : public PromptService {
public:
    MessageAnswer message(const MessageRequest& r) override
    {
        qCWarning(lcPrompts) << "message not shown:" << r.caption << r.text;
        return MessageAnswer{MessageButtonResult(r.defaultButton), false};
    }
    std::optional<QString> promptText(const TextPromptRequest& r) override
    {
        qCWarning(lcPrompts) << "prompt not shown:" << r.caption;
        return std::nullopt;
    }
    bool promptForm(FormPromptRequest& r) override
    {
        qCWarning(lcPrompts) << "form prompt not shown:" << r.formId;
        return false;
    }
    std::optional<QStringList> chooseFiles(const FileChooserRequest& r) override
    {
        qCWarning(lcPrompts) << "file chooser not shown:" << r.caption;
        return std::nullopt;
    }
    std::optional<QString> chooseFolder(const FolderChooserRequest& r) override
    {
        qCWarning(lcPrompts) << "folder chooser not shown:" << r.caption;
        return std::nullopt;
    }
    bool choosePrinter(PrintDialogRequest&) override
    {
        qCWarning(lcPrompts) << "print dialog not shown";
        return false;
    }
    std::optional<QColor> chooseColor(ColorChooserRequest& r) override
    {
        qCWarning(lcPrompts) << "colour dialog not shown:" << r.caption;
        return std::nullopt;
    }
    int runDialog(QDialog& dialog) override
    {
        qCWarning(lcPrompts) << "window not shown:" << dialog.objectName();
        return QDialog::Rejected;
    }
};

template <class T>
T popFront(std::deque<T>& queue)
{
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

} // namespace

QString MessageButtonName(int bit)
{
    static const char* const names[] = {"Yes",           "No",  "OK",      "Cancel",   "Abort", "Retry",
                                        "Ignore",        "All", "NoToAll", "YesToAll", "Help",  "DoNotAskAgain",
                                        "DoNotShowAgain"};
    return bit >= 0 && bit < 13 ? QString::fromLatin1(names[bit]) : QString();
}

int MessageButtonResult(int bit)
{
    static const int results[] = {mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                                  mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};
    return bit >= 0 && bit < kMessageButtonCount ? results[bit] : mrNone;
}

PromptService::~PromptService() = default;

bool PromptService::choosePrinter(PrintDialogRequest&) { return false; }

std::optional<QColor> PromptService::chooseColor(ColorChooserRequest&) { return std::nullopt; }

int PromptService::runDialog(QDialog&) { return QDialog::Rejected; }

PromptService& Prompts()
{
    if (g_installed)
        return *g_installed;
    static QtPromptService real;
    static UnattendedPromptService unattended;
    if (canShowDialogs())
        return real;
    return unattended;
}

void InstallPromptService(PromptService* service) { g_installed = service; }

void SetPromptMainWindow(QWidget* window) { g_mainWindow = window; }

QWidget* PromptParent()
{
    if (QWidget* w = QApplication::activeWindow())
        return w;
    return g_mainWindow && g_mainWindow->isVisible() ? g_mainWindow.data() : nullptr;
}

// ---- QtPromptService ---------------------------------------------------------

MessageAnswer QtPromptService::message(const MessageRequest& request)
{
    if (!canShowDialogs()) {
        UnattendedPromptService u;
        return u.message(request);
    }
    TMessageForm dlg(request, PromptParent());
    dlg.exec();
    return dlg.answer();
}

std::optional<QString> QtPromptService::promptText(const TextPromptRequest& request)
{
    if (!canShowDialogs())
        return std::nullopt;
    bool ok = false;
    const QString text = QInputDialog::getText(PromptParent(), request.caption, request.label,
                                               request.secret ? QLineEdit::Password : QLineEdit::Normal, request.value,
                                               &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

bool QtPromptService::promptForm(FormPromptRequest& request)
{
    if (!canShowDialogs() || !g_formRunner) {
        UnattendedPromptService u;
        return u.promptForm(request);
    }
    return g_formRunner(request);
}

std::optional<QStringList> QtPromptService::chooseFiles(const FileChooserRequest& r)
{
    if (!canShowDialogs())
        return std::nullopt;
    QFileDialog dlg(PromptParent(), r.caption, r.folder, r.filter);
    switch (r.mode) {
    case FileChooserRequest::Mode::Open:
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileChooserRequest::Mode::OpenMany:
        dlg.setFileMode(QFileDialog::ExistingFiles);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileChooserRequest::Mode::Save:
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !r.confirmOverwrite);
        break;
    }
    if (!r.defaultSuffix.isEmpty())
        dlg.setDefaultSuffix(r.defaultSuffix);
    if (!r.fileName.isEmpty())
        dlg.selectFile(r.fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles();
}

std::optional<QString> QtPromptService::chooseFolder(const FolderChooserRequest& r)
{
    if (!canShowDialogs())
        return std::nullopt;
    QFileDialog dlg(PromptParent(), r.caption, r.startFolder);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    // A read-only model offers no "new folder" command.
    dlg.setOption(QFileDialog::ReadOnly, !r.allowNewFolders);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().first();
}

void QtPromptService::SetFormRunner(FormRunner runner) { g_formRunner = std::move(runner); }

bool QtPromptService::choosePrinter(PrintDialogRequest& request)
{
    if (!canShowDialogs() || !g_printRunner || !request.printer) {
        UnattendedPromptService u;
        return u.choosePrinter(request);
    }
    return g_printRunner(request);
}

void QtPromptService::SetPrintRunner(PrintRunner runner) { g_printRunner = std::move(runner); }

std::optional<QColor> QtPromptService::chooseColor(ColorChooserRequest& request)
{
    if (!canShowDialogs()) {
        UnattendedPromptService u;
        return u.chooseColor(request);
    }
    for (int i = 0; i < QColorDialog::customCount() && i < request.customColors.size(); ++i)
        QColorDialog::setCustomColor(i, QColor::fromRgb(request.customColors[i]));
    QColorDialog dlg(request.color, PromptParent());
    dlg.setWindowTitle(request.caption.isEmpty() ? dlg.windowTitle() : request.caption);
    const bool ok = dlg.exec() == QDialog::Accepted;
    request.customColors.clear();
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        request.customColors.append(QColorDialog::customColor(i).rgb());
    if (!ok)
        return std::nullopt;
    return dlg.selectedColor();
}

int QtPromptService::runDialog(QDialog& dialog)
{
    if (!canShowDialogs()) {
        UnattendedPromptService u;
        return u.runDialog(dialog);
    }
    return dialog.exec();
}

// ---- ScriptedPromptService ---------------------------------------------------

ScriptedPromptService::ScriptedPromptService() : previous_(g_installed) { InstallPromptService(this); }

ScriptedPromptService::~ScriptedPromptService()
{
    if (g_installed == this)
        InstallPromptService(previous_);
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
    if (messageAnswers_.empty()) {
        ++unanswered_;
        return MessageAnswer{MessageButtonResult(request.defaultButton), false};
    }
    const MessageAnswer a = messageAnswers_.front();
    messageAnswers_.pop_front();
    return a;
}

std::optional<QString> ScriptedPromptService::promptText(const TextPromptRequest& request)
{
    texts_.append(request);
    if (textAnswers_.empty()) {
        ++unanswered_;
        return std::nullopt;
    }
    return popFront(textAnswers_);
}

bool ScriptedPromptService::promptForm(FormPromptRequest& request)
{
    forms_.append(request);
    if (formAnswers_.empty()) {
        ++unanswered_;
        return false;
    }
    auto [ok, values] = formAnswers_.front();
    formAnswers_.pop_front();
    if (!ok)
        return false;
    for (const auto& v : values) {
        bool found = false;
        for (auto& have : request.values) {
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
    if (fileAnswers_.empty()) {
        ++unanswered_;
        return std::nullopt;
    }
    return popFront(fileAnswers_);
}

std::optional<QString> ScriptedPromptService::chooseFolder(const FolderChooserRequest& request)
{
    folders_.append(request);
    if (folderAnswers_.empty()) {
        ++unanswered_;
        return std::nullopt;
    }
    return popFront(folderAnswers_);
}

bool ScriptedPromptService::choosePrinter(PrintDialogRequest& request)
{
    prints_.append(request);
    if (printAnswers_.empty()) {
        ++unanswered_;
        return false;
    }
    const auto [ok, from, to] = popFront(printAnswers_);
    if (ok && from > 0)
        request.fromPage = from;
    if (ok && to > 0)
        request.toPage = to;
    return ok;
}

std::optional<QColor> ScriptedPromptService::chooseColor(ColorChooserRequest& request)
{
    colors_.append(request);
    if (colorAnswers_.empty()) {
        ++unanswered_;
        return std::nullopt;
    }
    return popFront(colorAnswers_);
}

int ScriptedPromptService::runDialog(QDialog& dialog)
{
    dialogs_.append(dialog.objectName());
    if (dialogAnswers_.empty()) {
        ++unanswered_;
        return QDialog::Rejected;
    }
    const auto answer = popFront(dialogAnswers_);
    dialog.show();
    const int result = answer(dialog);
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
