#pragma once
// The program-wide log console: long operations (guest import, merging,
// automatic groups) report what they did line by line. The console window
// opens on the first line and stays for the rest of the run; closing it
// only hides it, and later lines are added without showing it again.

#include "platform/checkedformat.h"

#include <QString>
#include <QWidget>

#include <initializer_list>

class QPlainTextEdit;

class TLogConsoleForm : public QWidget {
public:
    explicit TLogConsoleForm(QWidget* parent = nullptr);
    void Log(const QString& msg);

private:
    QPlainTextEdit* Memo1 = nullptr;
};

class TOVLogger {
public:
    // LOG_MESSAGES/key (the key itself by default, "\n" as line breaks)
    // formatted with the arguments by the checked formatter.
    static void Log(const QString& key, std::initializer_list<ov::FormatArg> args);
    // One line as it is.
    static void Log(const QString& msg);
    static bool LogEnabled() { return true; }
    // Frees the console (at the end of the program and in tests).
    static void FreeConsole();
};
