#pragma once
// The main window's help: the help file in the desktop's browser, the about
// box and the tip of the day at start.

#include <QString>
#include <QUrl>

class QWidget;
class TFormAbout;
class TProgramState;

// Opens a link or the help file with the desktop's handler: only http and
// https links and files inside the program's help folder are opened. False
// for anything else.
bool OpenDocumentSafely(const QString& target);
// The address OpenDocumentSafely would open; invalid for anything else.
QUrl SafeDocumentUrl(const QString& target);
// The program that opens a document with the desktop's handler (the help);
// its exit code tells whether something opened it. Tests replace it.
QString& DocumentOpenerProgram();

class TProgramHelp {
public:
    // `window` is the parent of the about box and the tip of the day;
    // `state` the program's state whose system settings the tip of the day
    // reads and writes and whose colours both windows take.
    TProgramHelp(QWidget& window, TProgramState& state);
    ~TProgramHelp();
    TProgramHelp(const TProgramHelp&) = delete;
    TProgramHelp& operator=(const TProgramHelp&) = delete;

    // Opens the help of the current language in the desktop's browser; says
    // so when there is none to open it.
    void Open();
    // The picture of the tip of the day at start (when the settings want
    // it), shown modally.
    void ShowTipOfTheDayAtStart();
    // The about box, made on first use and kept (nullptr before that when
    // `create` is false).
    TFormAbout* AboutForm(bool create = true);
    // The about box, once made, follows a switch of language or colours.
    void ApplyLanguage();
    void ApplyColors(int colorMapColor);

private:
    QWidget& window_;
    TProgramState& state_;
    TFormAbout* about_ = nullptr;
};
