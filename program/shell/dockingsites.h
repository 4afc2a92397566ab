#pragma once
// The main window's dock sites: which site takes a dragged window, where it
// lands, windows floating in windows of their own, and the tool windows the
// sites hold.
//
// The left site is the main window's left dock area, holding the guest list
// and the object library one above the other; the central site is the tab
// area. A central window dragged out by its tab floats in a window of its
// own (a floating dock whose caption strip is the handle to drag it back);
// its close button docks it back into the tab area. The sites work on the
// frame and its tab area, which they are handed, and hold the frame's
// redrawing through the narrow IDockFrame.

#include "controls/dockform.h"

#include <QList>
#include <QPointer>
#include <QRect>

class QDockWidget;
class QMainWindow;
class QString;
class QTabWidget;
class TActionRegistry;
struct TWindowFactory;

// `rect` (screen coordinates) moved and, when larger, shrunk into the
// available area of the screen `globalPos` is on (the primary screen when it
// is on none).
QRect FitOnScreen(QRect rect, QPoint globalPos);

// False while the window has nothing to show (a dockable window that says
// so): its tab or frame is kept out of sight.
bool WindowHasContent(const QWidget* window);

// What the dock sites ask of the frame beyond its widgets: its redrawing is
// held while the left site changes (one UnlockUpdate ends any number of
// LockUpdate).
class IDockFrame {
public:
    virtual ~IDockFrame() = default;
    virtual void LockUpdate() = 0;
    virtual void UnlockUpdate() = 0;
    virtual bool UpdateLocked() const = 0;
};

class TDockingSites : public IDockSites {
public:
    TDockingSites(QMainWindow& frame, QTabWidget& pages, TActionRegistry& actions, IDockFrame& redraw);
    TDockingSites(const TDockingSites&) = delete;
    TDockingSites& operator=(const TDockingSites&) = delete;

    // ---- Tool windows -------------------------------------------------------------
    // Takes a window its factory made and docks it into the factory's site.
    void AddToolWindow(QWidget* window, const TWindowFactory& factory);
    // The tool window of that name (case does not matter), or nullptr.
    QWidget* ToolWindow(const QString& name) const;
    // The tool windows, then the pages on the tabs that are none of them
    // (report previews, further room windows).
    QList<QWidget*> Windows() const;
    // Frees the tool windows (they unregister their listeners while the
    // lists they show are still there).
    void FreeToolWindows();

    // ---- Sites ----------------------------------------------------------------------
    // The left site takes the guest list and the object library, one above
    // the other (the upper half of the site puts a window above, the lower
    // half below); the central tab area takes every other window that
    // floats. A window dropped anywhere else floats in a window of its own
    // at the rectangle shown while dragging.
    bool DockOver(QWidget* window, QPoint globalPos, QRect& dockRect) override;
    void DockDrop(QWidget* window, QPoint globalPos, const QRect& dockRect) override;
    // The left site in screen coordinates: the area of its docked windows,
    // or a strip at the left edge of the central area while it is empty.
    QRect LeftDockSiteRect() const;
    // Where a floating window dropped docks into the tab area (screen
    // coordinates): the row of tabs, across the tab area's width.
    QRect CentralDockTargetRect() const;
    // Whether the window floats in a window of its own.
    bool IsFloating(QWidget* window) const;

    // ---- Showing windows where they are -----------------------------------------
    // Shows or hides the guest list window (the left site follows).
    void ShowGuestTree(bool visible);
    // Shows or hides the object library window when there is one.
    void ShowTableLibrary(bool visible);
    void ShowToolWindow(QWidget* window, bool visible);
    bool ToolWindowShown(QWidget* window) const;
    void ShowDockPanel(QWidget* panel, bool makeVisible, QWidget* client);
    // While held (holds nest), windows docked as pages wait with their tabs
    // out of sight and come into sight together when the last hold ends.
    // The tab row lays out every tab in sight again for each tab added, so
    // a thousand tabs added one by one in sight cost a million layouts.
    void HoldPageTabs(bool hold);
    // Takes pages that are about to be freed off their tabs, all at once.
    void TakeOffPages(const QList<QWidget*>& windows);

private:
    // Docks a window as a tab at its place in the tab order; its index.
    int dockIntoPageControl(QWidget* window);
    // The windows the left site takes.
    bool isLeftSiteWindow(QWidget* window) const;
    QList<QDockWidget*> leftDocks(QWidget* except = nullptr) const;
    // A central window floating at `rect` in a window of its own; its
    // close button docks it back.
    void floatCentralWindow(QWidget* window, const QRect& rect);
    void dockCentralWindow(QWidget* window);
    void dockLeft(QWidget* window, QPoint globalPos);
    // The floating window a point is over (not `except`), or nullptr.
    QWidget* floatingWindowAt(QPoint globalPos, QWidget* except) const;
    void showLeftWindow(const QString& name, bool visible);
    // The caption strip of a dock in the left site; its close button runs
    // the command `closeAction` (none: it hides the dock).
    void captionLeftDock(QDockWidget* dock, const QString& closeAction);

    QMainWindow& frame_;
    QTabWidget& pages_;
    TActionRegistry& actions_;
    IDockFrame& redraw_;
    QList<QPointer<QWidget>> toolWindows_;
    int tabHolds_ = 0;
    QList<QPointer<QWidget>> heldTabs_;
};
