/*
 * Sends log lines to one shared text window. Both Log overloads go through console(), which
 * creates and shows the window when there is none.
 */
#include "controls/ovlogger.h"

#include "foundation/ovuil.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Turns null when the window is deleted, so a line logged after FreeConsole opens a new one.
QPointer<TLogConsoleForm> g_console;

TLogConsoleForm* console()
{
    if (!g_console) {
        g_console = new TLogConsoleForm();
        g_console->show();
    }
    return g_console;
}

} // namespace

TLogConsoleForm::TLogConsoleForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("LogConsoleForm"));
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), QStringLiteral("LOGCONSOLE"), QStringLiteral("Log")));
    resize(527, 337);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(Memo1);
}

void TLogConsoleForm::Log(const QString& msg) { Memo1->appendPlainText(msg); }

void TOVLogger::Log(const QString& key, std::initializer_list<ov::FormatArg> args)
{
    // The key doubles as the default text. Line breaks are put in after formatting, so a backslash
    // and n inside an argument become a break too.
    console()->Log(LocalizedTextFmt(QStringLiteral("LOG_MESSAGES"), key, key, args)
                       .replace(QStringLiteral("\\n"), QStringLiteral("\n")));
}

void TOVLogger::Log(const QString& msg) { console()->Log(msg); }

// Deleting a null pointer does nothing, so this may be called without a console.
void TOVLogger::FreeConsole() { delete g_console.data(); }
