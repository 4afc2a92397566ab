/*
 * Chooses who answers a prompt and carries out the real dialogs. Prompts() gives the installed
 * service if there is one, else the Qt service or the unattended one, depending on whether dialogs
 * can be shown. The Qt service checks this again in every method and then answers as cancelled, or
 * with the default button for messages. Form and print dialogs are run by callbacks that other
 * code must set first. The installed service, the main window and both callbacks are shared by the
 * whole process.
 */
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
// Becomes null by itself when the window is destroyed, so PromptParent() cannot hand out a
// dangling pointer.
QPointer<QWidget> g_mainWindow;
QtPromptService::FormRunner g_formRunner;
QtPromptService::PrintRunner g_printRunner;

bool canShowDialogs()
{
    // The cast fails for a null instance and for an application without widgets; the platform name
    // is asked for only after it succeeds.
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
        // A default of bit 2 (OK) answers mrOk. A default of Help, or a bit out of range, answers
        // mrNone. The check box counts as not ticked.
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
        // The request's values stay as the caller filled them.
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
        // The dialog is not run, so the caller finds it as it was built.
        qCWarning(lcPrompts) << "window not shown:" << dialog.objectName();
        return QDialog::Rejected;
    }
};

} // namespace

QString MessageButtonName(int bit)
{
    // In the order of the MessageButton bits; unlike the results below, the list includes the two
    // check box bits 11 and 12. A bit out of range gives a null string.
    static const char* const names[] = {"Yes",           "No",  "OK",      "Cancel",   "Abort", "Retry",
                                        "Ignore",        "All", "NoToAll", "YesToAll", "Help",  "DoNotAskAgain",
                                        "DoNotShowAgain"};
    return bit >= 0 && bit < 13 ? QString::fromLatin1(names[bit]) : QString();
}

int MessageButtonResult(int bit)
{
    // Must follow the bit order, which is not the order of the results: Yes is bit 0 but mrYes is
    // 6. Help has mrNone because it does not end the dialog.
    static const int results[] = {mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                                  mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};
    return bit >= 0 && bit < kMessageButtonCount ? results[bit] : mrNone;
}

PromptService::~PromptService() = default;

// The answers here and in the next two methods let a service leave these out and still count as
// cancelled.
bool PromptService::choosePrinter(PrintDialogRequest&) { return false; }

std::optional<QColor> PromptService::chooseColor(ColorChooserRequest&) { return std::nullopt; }

int PromptService::runDialog(QDialog&) { return QDialog::Rejected; }

PromptService& Prompts()
{
    if (g_installed)
        return *g_installed;
    // Both objects live until the program ends, but the choice is made at each call: a call before
    // the QApplication exists gets the unattended service, a later one can get the real dialogs.
    static QtPromptService real;
    static UnattendedPromptService unattended;
    if (canShowDialogs())
        return real;
    return unattended;
}

PromptService* InstallPromptService(PromptService* service)
{
    // Handing the old service back lets a caller install its own for a while and then restore the
    // one before it.
    PromptService* previous = g_installed;
    g_installed = service;
    return previous;
}

void SetPromptMainWindow(QWidget* window) { g_mainWindow = window; }

QWidget* PromptParent()
{
    if (QWidget* w = QApplication::activeWindow())
        return w;
    // A hidden main window is passed over; the dialog then has no parent.
    return g_mainWindow && g_mainWindow->isVisible() ? g_mainWindow.data() : nullptr;
}

// ---- QtPromptService ---------------------------------------------------------

MessageAnswer QtPromptService::message(const MessageRequest& request)
{
    // Needed although Prompts() checks too, since this service can also be installed or called
    // directly. The unattended service logs the message and picks the answer.
    if (!canShowDialogs()) {
        UnattendedPromptService u;
        return u.message(request);
    }
    TMessageForm dlg(request, PromptParent());
    // The return value is not needed: answer() reads the same result along with the check box.
    dlg.exec();
    return dlg.answer();
}

std::optional<QString> QtPromptService::promptText(const TextPromptRequest& request)
{
    if (!canShowDialogs())
        return std::nullopt;
    // Tells a cancelled prompt from one confirmed with an empty text, which is a valid answer.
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
    // An unset runner must be caught here, because calling an empty std::function throws.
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
        // Qt's option is the negative of the request's flag, hence the "!".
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
    // A request without a printer is answered as cancelled too, so the runner can count on a
    // printer being there.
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
    // Qt keeps the custom colours for the whole process, so they are set before the dialog opens.
    // The shorter of the two counts ends the loop; with 4 colours given, the other slots keep what
    // they held.
    for (int i = 0; i < QColorDialog::customCount() && i < request.customColors.size(); ++i)
        QColorDialog::setCustomColor(i, QColor::fromRgb(request.customColors[i]));
    QColorDialog dlg(request.color, PromptParent());
    // An empty caption keeps the title Qt gives the dialog.
    dlg.setWindowTitle(request.caption.isEmpty() ? dlg.windowTitle() : request.caption);
    const bool ok = dlg.exec() == QDialog::Accepted;
    // Read back before the result is looked at, so that colours changed in a cancelled dialog are
    // kept. The list then has one entry for each slot, however many came in.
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
    // The caller keeps ownership of the dialog and can read its widgets afterwards.
    return dialog.exec();
}

} // namespace ov
