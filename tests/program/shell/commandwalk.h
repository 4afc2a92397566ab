#pragma once
// The command walk: runs every command a window registered, one after the
// other, as a user runs it (the action a menu entry or tool button
// triggers), with every question answered by its default button or
// Cancel, and tells for each whether it changed something a user can see.
//
// What a user sees is taken cheaply before and after each command: the
// windows on the screen and what they show (a digest of their pictures),
// the main window's tabs, tool windows, workflow step and status line, the
// selections of the lists, the open event (modified flag and a digest of
// its file text), the files in the test's folders and the clipboard.
//
// A modal window that runs its own event loop (a QDialog's exec(), a
// menu's exec()) is a fault: every question goes through the prompt
// service. A timer closes such a window and records it.

#include "platform/prompts.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class QAction;
class QWidget;
class TOVMainWindow;

namespace commandwalk {

// What a user sees of the program at one moment.
struct TSeen {
    QStringList windows;  // visible top-level windows: kind, name, title
    QStringList pictures; // a digest of each visible top-level window's picture
    QStringList tabs;     // the main window's tabs and tool windows, the workflow step
    QStringList lists;    // the selections and sizes of the visible lists and trees
    QStringList event;    // the open event: which one, modified, a digest of its text
    QStringList files;    // the files in the watched folders: name, size, time
    QStringList clipboard;
    QString status;

    // The aspects that differ from `before` ("windows", "event", ...).
    QStringList Differences(const TSeen& before) const;
};

// Takes what a user sees: the watched folders are those of the test. The
// program's settings and language files and the event's lock are no file
// a user looks at: a window that stores its place or looks up a text
// changes them without doing anything a user sees.
class TSeenTaker {
public:
    TSeenTaker(TOVMainWindow& main, QStringList folders) : main_(main), folders_(std::move(folders)) {}
    TSeen Take() const;
    // A digest of the open event's file text ("" without an event).
    QByteArray EventDigest() const;

private:
    TOVMainWindow& main_;
    QStringList folders_;
};

// Closes modal windows that run an event loop of their own and records
// them; watches while it lives.
class TStrayModalGuard : public QObject {
public:
    TStrayModalGuard();
    // The command under way, named in what is recorded.
    QString command;
    // "command: class 'name' 'title'" of each window closed.
    QStringList faults;

private:
    void check();
    QTimer timer_;
    QElapsedTimer nested_;
};

// Handles the pending events until nothing more is posted (deferred
// deletes, zero timers), a few rounds at most.
void Settle();

// Clicks `widget` at `pos` with the left (or given) mouse button as a user
// does, pressed and released.
void Click(QWidget* widget, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton);

} // namespace commandwalk
