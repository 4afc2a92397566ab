#pragma once
// The tool windows of the main window are made through factories that
// their modules register at start-up, so the main window builds whatever
// windows the program has without knowing them. The main window creates
// them in registration order when it is first shown and docks each into
// its site.

#include <QString>

#include <functional>
#include <vector>

class QWidget;
class TOVMainForm;

enum class TDockSite {
    Left,    // the left dock site, one below the other
    Central, // a page of the central tab host
    Hidden,  // created, shown only by its command
};

struct TWindowFactory {
    QString name;     // the window's name (used by ShowDockPanel and commands)
    QString workflow; // the workflow tab that shows it (EVENT_EDITOR ...), may be empty
    TDockSite site = TDockSite::Central;
    std::function<QWidget*(TOVMainForm& services, QWidget* parent)> create;
    // Asked before the window's tab is left, and before a workflow tab is
    // chosen while its tab is current: false keeps the tab (the window
    // could not let go of what it edits). None: the tab may always go.
    std::function<bool(QWidget* window)> canLeave = {};
    // Asked before a new or opened event replaces the open one: the window
    // lets go of what it edits of the event (it may ask the user); false
    // stops the new or open command. None: nothing to let go of.
    std::function<bool(QWidget* window)> releaseEvent = {};
};

// Registers a factory; the same name twice keeps the first.
void RegisterWindowFactory(TWindowFactory factory);
// Removes a factory (tests).
void UnregisterWindowFactory(const QString& name);
const std::vector<TWindowFactory>& WindowFactories();
