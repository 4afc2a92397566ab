/*
 * Opens help pages and links outside the program and manages the about box and the tip of the day.
 * A target is first turned into a URL and checked against the permitted kinds; only a valid result
 * reaches an opener. The help page goes to a separate process whose outcome is watched, while
 * other links go through the desktop services. The about box is created on demand and follows
 * later changes of language and colour.
 */
#include "shell/programhelp.h"

#include "foundation/ovmsgdlg.h"
#include "foundation/pathutils.h"
#include "platform/folders.h"
#include "platform/prompts.h"
#include "shell/configform.h"
#include "shell/startwindows.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>

QUrl SafeDocumentUrl(const QString& target)
{
    // Accepts what a user might type: an absolute path becomes a file URL, and a bare host name
    // gets the http scheme.
    const QUrl url = QUrl::fromUserInput(target);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url;
    if (!url.isLocalFile())
        return {};
    // The canonical path has links and ".." resolved and is empty for a file that does not exist,
    // so both paths can be compared as text.
    const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
    const QString help = QFileInfo(ov::JoinPath(ov::ProgramFolder(), QStringLiteral("help"))).canonicalFilePath();
    // The added slash keeps a neighbouring folder such as "help2" from matching "help".
    if (file.isEmpty() || help.isEmpty() || !file.startsWith(help + QLatin1Char('/')))
        return {};
    return QUrl::fromLocalFile(file);
}

bool OpenDocumentSafely(const QString& target)
{
    const QUrl url = SafeDocumentUrl(target);
    return url.isValid() && QDesktopServices::openUrl(url);
}

QString& DocumentOpenerProgram()
{
    // Callers get a reference to this one string, so an assignment holds for later calls of
    // Open().
    static QString program = QStringLiteral("xdg-open");
    return program;
}

TProgramHelp::TProgramHelp(QWidget& window, TProgramState& state) : window_(window), state_(state) {}

// The window is the box's parent, so this must run before the window deletes its children.
TProgramHelp::~TProgramHelp() { delete about_; }

void TProgramHelp::Open()
{
    const QString help = HelpFilePath(QStringLiteral("index.htm"));
    // Without a browser to show it (the opener fails or is missing), or
    // without the help, the user is told instead of nothing happening.
    auto fail = [help] {
        ShowKeyedMessage(QStringLiteral("HELP_NOT_OPENED"), {help}, ov::MessageKind::Information, ov::mbOK, 2);
    };
    const QUrl url = SafeDocumentUrl(help);
    if (!url.isValid()) {
        fail();
        return;
    }
    // The opener runs with the address as its one argument (no shell).
    auto* opener = new QProcess(&window_);
    // A process that never started does not emit finished, so it is reported and released here.
    // Other errors, such as a crash, are left to the handler below, which avoids a second message.
    QObject::connect(opener, &QProcess::errorOccurred, &window_, [opener, fail](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            fail();
            opener->deleteLater();
        }
    });
    QObject::connect(opener, &QProcess::finished, &window_, [opener, fail](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            fail();
        opener->deleteLater();
    });
    // Started after both handlers are connected, so that an early failure is not missed.
    opener->start(DocumentOpenerProgram(), {url.toString()});
}

void TProgramHelp::ShowTipOfTheDayAtStart()
{
    if (!ShowTipOfTheDayAtStartWanted())
        return;
    TTipOfTheDayForm form(state_, &window_);
    ov::Prompts().runDialog(form);
}

TFormAbout* TProgramHelp::AboutForm(bool create)
{
    // With `create` false this only looks, so a caller can ask for the box without making it.
    if (!about_ && create)
        about_ = new TFormAbout(state_, &window_);
    return about_;
}

void TProgramHelp::ApplyLanguage()
{
    if (about_)
        about_->UpdateFormUIL();
}

void TProgramHelp::ApplyColors(int colorMapColor)
{
    if (about_)
        about_->UpdateFormColors(colorMapColor);
}
