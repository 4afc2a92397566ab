#pragma once
// The tool windows of the main window are made through factories that
// their modules register at start-up, so the main window builds whatever
// windows the program has without knowing them. The main window creates
// them in registration order when it is first shown and docks each into
// its site. A factory is handed the services its window needs
// (TShellServices): the application context, the main window's frame and
// the program's other windows (IProgramWindows), which it hands on to the
// window it makes. No window reaches the main window or another window any
// other way: what a window must hear of the others comes as notices
// (TShellNotices, the event's notifiers).

#include "controls/mainform.h"
#include "guestui/programwindows.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QMainWindow;
class QTabBar;
class QTabWidget;
class QWidget;
class TActionRegistry;
class TEventDocument;
class TPersonImport;
class TProgramState;
class TRoomWindow;
class TOV_MenuList;
class TTruetypeFontMap;

// What the main window tells its tool windows: they connect to these.
class TShellNotices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    // The view mode of the room windows changed (or was set again).
    void viewModeChanged(int mode);
    // Every 500 ms while the blink timer of marked seats runs.
    void blinkTick();
};

// The main window's frame as its tool windows use it: its commands and
// menus, its pages and tool windows, the view mode of the room windows and
// the open event's document.
class IShellWindows {
public:
    virtual ~IShellWindows() = default;

    // ---- Commands and menus --------------------------------------------------
    // The main window itself: the parent of dialogs, its menu bar and
    // central area.
    virtual QMainWindow* Frame() = 0;
    // The main window's actions; each window registers its own commands here.
    virtual TActionRegistry& Actions() = 0;
    virtual TOV_MenuList* Menus() const = 0;
    // Re-reads every text and rebuilds the menus (after commands were added).
    virtual void ApplyLanguage() = 0;
    // The installed TrueType fonts, made on first use.
    virtual const TTruetypeFontMap* FontMap() = 0;

    // ---- Pages and tool windows ----------------------------------------------
    virtual QWidget* ToolWindow(const QString& name) const = 0;
    virtual QTabWidget* PageControl() const = 0;
    virtual QTabBar* WorkflowTabs() const = 0;
    virtual void ShowGuestTree(bool visible) = 0;
    virtual void ShowTableLibrary(bool visible) = 0;
    // Shows or hides a tool window where it is: its tab (without making it
    // the current one), its floating frame or its place in the left site; a
    // window placed nowhere yet is shown on a tab of its own, not current.
    virtual void ShowToolWindow(QWidget* window, bool visible) = 0;
    // Whether the window is shown where it is (a tab counts while the tab
    // is there, current or not).
    virtual bool ToolWindowShown(QWidget* window) const = 0;
    // Windows docked as pages while held show their tabs when the last hold
    // ends, all at once.
    virtual void HoldPageTabs(bool hold) = 0;
    // Takes windows that are about to be freed off their tabs, all at once.
    virtual void TakeOffPages(const QList<QWidget*>& windows) = 0;
    // The view mode of the room windows (vmGuestMode 0, vmRoomDesigner 1).
    virtual int RoomViewMode() const = 0;
    virtual void SetViewMode(int mode) = 0;
    // The room window the room commands act on from now (nullptr: none);
    // IProgramWindows::ContextRoomWindow answers it.
    virtual void SetContextRoomWindow(TRoomWindow* window) = 0;
    virtual void LockUpdate() = 0;
    virtual void UnlockUpdate() = 0;
    virtual TShellNotices& ShellNotices() = 0;

    // ---- The open event --------------------------------------------------------
    // The program's state (data sets, the open event, roles, notices) that
    // the windows are handed when they are made.
    virtual TProgramState& State() = 0;
    virtual TEventDocument& Document() = 0;
    // Replaces the open event's guests by the persons of a person address
    // file.
    virtual TPersonImport& PersonImport() = 0;
};

// What a tool window of the main window is handed: the application context
// (data sets, image lists, role configuration, event notices), the main
// window's frame and the program's other windows.
class TShellServices : public TOVMainForm, public IShellWindows, public IProgramWindows {};

enum class TDockSite {
    Left,    // the left dock site, one below the other
    Central, // a page of the central tab host
    Hidden,  // created, shown only by its command
};

struct TWindowFactory {
    QString name;     // the window's name (used by ShowDockPanel and commands)
    QString workflow; // the workflow tab that shows it (EVENT_EDITOR ...), may be empty
    TDockSite site = TDockSite::Central;
    std::function<QWidget*(TShellServices& services, QWidget* parent)> create;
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
