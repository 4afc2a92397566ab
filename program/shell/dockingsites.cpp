#include "shell/dockingsites.h"

#include "shell/actionregistry.h"
#include "shell/windowfactory.h"
#include "shell/workflow.h"

#include <QAction>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <utility>

namespace {

// The hit area of a dock site reaches this far beyond it, so an empty
// (zero-wide) site can be hit too.
constexpr int kInfluence = 10;
// The least height of the tab row that docks a window dropped on it.
constexpr int kTabRowHeight = 24;

QRect globalRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

} // namespace

QRect FitOnScreen(QRect rect, QPoint globalPos)
{
    QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return rect;
    const QRect area = screen->availableGeometry();
    rect.setSize(rect.size().boundedTo(area.size()));
    rect.moveLeft(std::clamp(rect.left(), area.left(), area.right() - rect.width() + 1));
    rect.moveTop(std::clamp(rect.top(), area.top(), area.bottom() - rect.height() + 1));
    return rect;
}

bool WindowHasContent(const QWidget* window)
{
    const auto* dockable = qobject_cast<const TDockableForm*>(window);
    return !dockable || dockable->HasContent();
}

TDockingSites::TDockingSites(QMainWindow& frame, QTabWidget& pages, TActionRegistry& actions, IDockFrame& redraw)
    : frame_(frame), pages_(pages), actions_(actions), redraw_(redraw)
{
}

bool TDockingSites::isLeftSiteWindow(QWidget* window) const
{
    if (!window)
        return false;
    for (const TWindowFactory& f : WindowFactories())
        if (f.site == TDockSite::Left && f.name.compare(window->objectName(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<QDockWidget*> TDockingSites::leftDocks(QWidget* except) const
{
    QList<QDockWidget*> docks;
    for (QDockWidget* dock : frame_.findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (frame_.dockWidgetArea(dock) == Qt::LeftDockWidgetArea && !dock->isFloating() && dock->isVisible() &&
            dock->widget() && dock->widget() != except)
            docks << dock;
    // Top to bottom.
    std::sort(docks.begin(), docks.end(), [](QDockWidget* a, QDockWidget* b) { return a->y() < b->y(); });
    return docks;
}

QRect TDockingSites::LeftDockSiteRect() const
{
    QRect site;
    for (QDockWidget* dock : leftDocks())
        site = site.united(globalRect(dock));
    if (site.isValid())
        return site;
    // Empty: a strip at the left edge of the central area, as high as it.
    const QRect central = globalRect(frame_.centralWidget());
    return QRect(central.topLeft(), QSize(0, central.height()));
}

bool TDockingSites::IsFloating(QWidget* window) const
{
    if (!window)
        return false;
    if (auto* dock = qobject_cast<QDockWidget*>(window->parentWidget()))
        return dock->isFloating();
    return window->isWindow();
}

QWidget* TDockingSites::floatingWindowAt(QPoint globalPos, QWidget* except) const
{
    for (QDockWidget* dock : frame_.findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (dock->isFloating() && dock->isVisible() && dock->widget() && dock->widget() != except &&
            dock->frameGeometry().contains(globalPos))
            return dock->widget();
    return nullptr;
}

bool TDockingSites::DockOver(QWidget* window, QPoint globalPos, QRect& dockRect)
{
    if (!window)
        return false;
    // Over another floating window: the zone of that window under the
    // pointer is shown, and the window floats there when dropped.
    if (QWidget* target = floatingWindowAt(globalPos, window)) {
        const QPoint origin = target->mapToGlobal(QPoint(0, 0));
        QRect zone;
        if (TDockableForm::ComputeDockingRect(target->size(), globalPos - origin, zone) != TDockZone::alNone)
            dockRect = zone.translated(origin);
        dockRect = FitOnScreen(dockRect, globalPos);
        return false;
    }
    const QRect site = LeftDockSiteRect();
    if (site.adjusted(-kInfluence, 0, kInfluence, 0).contains(globalPos)) {
        // Only the guest list and the object library dock at the left.
        if (!isLeftSiteWindow(window)) {
            dockRect = FitOnScreen(dockRect, globalPos);
            return false;
        }
        if (!leftDocks(window).isEmpty()) {
            QRect half;
            if (TDockSitePanel::ComputeDockingRect(site.size(), globalPos - site.topLeft(), half) != TDockZone::alNone)
                dockRect = half.translated(site.topLeft());
        } else {
            dockRect = QRect(site.topLeft(), QSize(frame_.centralWidget()->width() / 3, site.height()));
        }
        return true;
    }
    // The tab area takes a floating window dropped on its tab row, except
    // the guest list and the object library, whose place is the left site.
    // Elsewhere over the main window a floating window stays where it is
    // put.
    if (CentralDockTargetRect().contains(globalPos) && !isLeftSiteWindow(window) && IsFloating(window)) {
        dockRect = globalRect(&pages_);
        return true;
    }
    dockRect = FitOnScreen(dockRect, globalPos);
    return false;
}

QRect TDockingSites::CentralDockTargetRect() const
{
    // The row of tabs across the whole tab area, at least a tab high.
    const QRect pages = globalRect(&pages_);
    const QWidget* bar = pages_.tabBar();
    const int top = bar->isVisible() ? bar->mapToGlobal(QPoint(0, 0)).y() : pages.top();
    const int height = std::max(bar->isVisible() ? bar->height() : 0, kTabRowHeight);
    return QRect(pages.left(), top, pages.width(), height);
}

void TDockingSites::DockDrop(QWidget* window, QPoint globalPos, const QRect& dockRect)
{
    if (!window)
        return;
    QRect where = dockRect;
    if (DockOver(window, globalPos, where)) {
        if (isLeftSiteWindow(window))
            dockLeft(window, globalPos);
        else
            dockCentralWindow(window);
        return;
    }
    if (isLeftSiteWindow(window)) {
        if (auto* dock = qobject_cast<QDockWidget*>(window->parentWidget())) {
            dock->setFloating(true);
            dock->setGeometry(dockRect);
            dock->show();
        }
        return;
    }
    floatCentralWindow(window, dockRect);
}

void TDockingSites::dockLeft(QWidget* window, QPoint globalPos)
{
    auto* dock = qobject_cast<QDockWidget*>(window->parentWidget());
    if (!dock)
        return;
    const QList<QDockWidget*> others = leftDocks(window);
    const QRect site = LeftDockSiteRect();
    const TDockZone edge = TDockSitePanel::GetDockEdge(globalPos.y() - site.top(), site.height());
    dock->setFloating(false);
    frame_.addDockWidget(Qt::LeftDockWidgetArea, dock);
    if (!others.isEmpty()) {
        if (edge == TDockZone::alTop)
            frame_.splitDockWidget(dock, others.first(), Qt::Vertical);
        else
            frame_.splitDockWidget(others.last(), dock, Qt::Vertical);
    }
    dock->show();
    window->show();
    if (others.isEmpty())
        frame_.resizeDocks({dock}, {std::max(frame_.width() / 3, 100)}, Qt::Horizontal);
}

void TDockingSites::floatCentralWindow(QWidget* window, const QRect& rect)
{
    // A window closed into the left site floats out of it in its own frame.
    auto* wrapper = qobject_cast<QDockWidget*>(window->parentWidget());
    if (wrapper) {
        wrapper->setFloating(true);
    } else {
        const int index = pages_.indexOf(window);
        if (index >= 0)
            pages_.removeTab(index);
        wrapper = new QDockWidget(window->windowTitle(), &frame_);
        wrapper->setObjectName(window->objectName() + QStringLiteral("_FLOAT"));
        wrapper->setAllowedAreas(Qt::NoDockWidgetArea);
        wrapper->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetFloatable |
                             QDockWidget::DockWidgetMovable);
        wrapper->setWidget(window);
        wrapper->setFloating(true);
        QObject::connect(window, &QWidget::windowTitleChanged, wrapper, &QDockWidget::setWindowTitle);
        // The frame holds its window only while the window lives: a window
        // that goes (its room or report was removed) takes its frame along.
        QObject::connect(window, &QObject::destroyed, wrapper, &QObject::deleteLater);
        // Closing a floating window docks it back; the second guest list,
        // closed, is hidden at the bottom of the left site (where it stays
        // when closed there), from which its command shows it again.
        SetDockCaption(wrapper, this, [this, wrapper, held = QPointer<QWidget>(window)] {
            if (!held)
                return;
            if (held->objectName() != ovwin::GuestList2) {
                dockCentralWindow(held);
                return;
            }
            if (wrapper->isFloating() || frame_.dockWidgetArea(wrapper) != Qt::LeftDockWidgetArea) {
                const QList<QDockWidget*> others = leftDocks(held);
                // The frame docks only once it has a place in the site.
                frame_.addDockWidget(Qt::LeftDockWidgetArea, wrapper);
                wrapper->setFloating(false);
                if (!others.isEmpty())
                    frame_.splitDockWidget(others.last(), wrapper, Qt::Vertical);
            }
            wrapper->hide();
        });
    }
    wrapper->setGeometry(rect);
    wrapper->show();
    window->show();
}

void TDockingSites::dockCentralWindow(QWidget* window)
{
    auto* wrapper = qobject_cast<QDockWidget*>(window->parentWidget());
    const int index = dockIntoPageControl(window);
    if (wrapper && wrapper->objectName().endsWith(QLatin1String("_FLOAT"))) {
        // The wrapper goes once its caption has finished with the mouse.
        wrapper->hide();
        wrapper->deleteLater();
    }
    window->show();
    pages_.setCurrentIndex(index);
}

// ---- Tool windows ----------------------------------------------------------------------

void TDockingSites::AddToolWindow(QWidget* window, const TWindowFactory& factory)
{
    toolWindows_.append(window);
    switch (factory.site) {
    case TDockSite::Left: {
        auto* dock = new QDockWidget(window->windowTitle(), &frame_);
        dock->setObjectName(factory.name + QStringLiteral("_DOCK"));
        dock->setWidget(window);
        dock->setAllowedAreas(Qt::LeftDockWidgetArea);
        frame_.addDockWidget(Qt::LeftDockWidgetArea, dock);
        // The left site takes a third of the window when it is shown.
        frame_.resizeDocks({dock}, {std::max(frame_.width() / 3, 100)}, Qt::Horizontal);
        QObject::connect(window, &QWidget::windowTitleChanged, dock, &QDockWidget::setWindowTitle);
        captionLeftDock(dock,
                        factory.name == ovwin::GuestList           ? QStringLiteral("WINDOW_GUESTLIST")
                            : factory.name == ovwin::ObjectLibrary ? QStringLiteral("WINDOW_LIBRARY")
                                                                   : QString());
        break;
    }
    case TDockSite::Central:
        dockIntoPageControl(window);
        // The tab follows the window's caption (a language switch
        // renames it); a tab's text reads "&" as a mnemonic mark.
        QObject::connect(window, &QWidget::windowTitleChanged, &pages_, [this, window](const QString& title) {
            if (const int index = pages_.indexOf(window); index >= 0)
                pages_.setTabText(index, QString(title).replace(u'&', QStringLiteral("&&")));
        });
        break;
    case TDockSite::Hidden: window->hide(); break;
    }
}

void TDockingSites::captionLeftDock(QDockWidget* dock, const QString& closeAction)
{
    SetDockCaption(dock, this, [this, dock, closeAction] {
        if (QAction* action = closeAction.isEmpty() ? nullptr : actions_.Find(closeAction))
            action->trigger();
        else
            dock->hide();
    });
}

QWidget* TDockingSites::ToolWindow(const QString& name) const
{
    for (const QPointer<QWidget>& w : toolWindows_)
        if (w && w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w.data();
    return nullptr;
}

QList<QWidget*> TDockingSites::Windows() const
{
    QList<QWidget*> windows;
    for (const QPointer<QWidget>& w : toolWindows_)
        if (w)
            windows << w.data();
    for (int i = 0; i < pages_.count(); ++i)
        if (QWidget* page = pages_.widget(i); page && !windows.contains(page))
            windows << page;
    return windows;
}

void TDockingSites::FreeToolWindows()
{
    for (const QPointer<QWidget>& w : toolWindows_)
        delete w.data();
}

int TDockingSites::dockIntoPageControl(QWidget* window)
{
    const QString kind = window->objectName();
    // A room's tab goes after the last room's: the tabs before that one are
    // not read, or an event of a thousand rooms would read them all for
    // each room.
    int from = 0;
    if (ovwin::IsRoomWindow(kind))
        for (int i = pages_.count() - 1; i >= 0 && from == 0; --i)
            if (pages_.widget(i) && ovwin::IsRoomWindow(pages_.widget(i)->objectName()))
                from = i + 1;
    QStringList tabs;
    for (int i = from; i < pages_.count(); ++i)
        tabs << (pages_.widget(i) ? pages_.widget(i)->objectName() : QString());
    const int position = std::min(from + DockTabPosition(kind, tabs), pages_.count());
    const int index = pages_.insertTab(position, window,
                                       QString(window->windowTitle()).replace(u'&', QStringLiteral("&&")));
    const bool show = WindowHasContent(window);
    pages_.setTabVisible(index, show && tabHolds_ == 0);
    if (show && tabHolds_ > 0)
        heldTabs_ << window;
    return index;
}

void TDockingSites::TakeOffPages(const QList<QWidget*>& windows)
{
    // Out of sight first: the row then lays out only the tabs in sight
    // as each tab leaves.
    QTabBar* row = pages_.tabBar();
    for (QWidget* w : windows)
        if (const int index = pages_.indexOf(w); index >= 0 && index != pages_.currentIndex())
            row->setTabVisible(index, false);
    for (QWidget* w : windows)
        if (const int index = pages_.indexOf(w); index >= 0)
            pages_.removeTab(index);
}

void TDockingSites::HoldPageTabs(bool hold)
{
    if (hold) {
        ++tabHolds_;
        return;
    }
    if (tabHolds_ == 0 || --tabHolds_ > 0)
        return;
    QSet<QWidget*> held;
    for (const QPointer<QWidget>& w : std::exchange(heldTabs_, {}))
        if (w && WindowHasContent(w))
            held.insert(w.data());
    int last = -1;
    for (int i = 0; i < pages_.count(); ++i)
        if (held.contains(pages_.widget(i)))
            last = i;
    // The tab row only marks itself for layout; the last tab goes through
    // the page control, which lays the row out once and makes a tab current
    // when none in sight is.
    QTabBar* row = pages_.tabBar();
    for (int i = 0; i <= last; ++i) {
        if (!held.contains(pages_.widget(i)) || pages_.isTabVisible(i))
            continue;
        if (i == last || !pages_.isTabVisible(pages_.currentIndex()))
            pages_.setTabVisible(i, true);
        else
            row->setTabVisible(i, true);
    }
}

// ---- Showing windows where they are -------------------------------------------------------

void TDockingSites::ShowToolWindow(QWidget* window, bool visible)
{
    if (!window)
        return;
    visible = visible && WindowHasContent(window);
    if (const int index = pages_.indexOf(window); index >= 0) {
        pages_.setTabVisible(index, visible);
    } else if (auto* dock = qobject_cast<QDockWidget*>(window->parentWidget())) {
        if (isLeftSiteWindow(window) && !dock->isFloating()) {
            showLeftWindow(window->objectName(), visible);
        } else {
            window->setVisible(visible || window->isVisible());
            dock->setVisible(visible);
        }
    } else if (!visible) {
        // Not docked yet: docking it asks whether it has anything to show.
        window->hide();
    } else if (!window->parentWidget()) {
        // Placed nowhere yet: it docks as a page behind the one in front.
        dockIntoPageControl(window);
    }
}

bool TDockingSites::ToolWindowShown(QWidget* window) const
{
    if (!window)
        return false;
    if (const int index = pages_.indexOf(window); index >= 0)
        return pages_.isTabVisible(index);
    if (auto* dock = qobject_cast<QDockWidget*>(window->parentWidget()))
        return !dock->isHidden() && !window->isHidden();
    return false;
}

void TDockingSites::ShowDockPanel(QWidget* panel, bool makeVisible, QWidget* client)
{
    // A window with nothing to show stays out of sight.
    if (client && (!makeVisible || WindowHasContent(client))) {
        const int index = pages_.indexOf(client);
        if (index >= 0) {
            if (makeVisible) {
                pages_.setTabVisible(index, true);
                pages_.setCurrentIndex(index);
            }
        } else if (auto* dock = qobject_cast<QDockWidget*>(client->parentWidget())) {
            dock->setVisible(makeVisible || dock->isVisible());
        } else if (makeVisible) {
            // A window that was closed docks back into the page control.
            pages_.setCurrentIndex(dockIntoPageControl(client));
        }
        client->setVisible(makeVisible || client->isVisible());
    }
    if (auto* dock = qobject_cast<QDockWidget*>(panel))
        dock->setVisible(dock->widget() && dock->widget()->isVisibleTo(dock));
}

void TDockingSites::showLeftWindow(const QString& name, bool visible)
{
    QWidget* window = ToolWindow(name);
    auto* dock = window ? qobject_cast<QDockWidget*>(window->parentWidget()) : nullptr;
    if (!dock)
        return;
    window->show();
    dock->setVisible(visible);
    if (visible && !dock->isFloating())
        frame_.resizeDocks({dock}, {std::max(window->width(), 100)}, Qt::Horizontal);
}

void TDockingSites::ShowGuestTree(bool visible)
{
    const bool lock = !redraw_.UpdateLocked(); // inside a workflow step the step unlocks
    if (lock)
        redraw_.LockUpdate();
    showLeftWindow(ovwin::GuestList, visible);
    if (lock)
        redraw_.UnlockUpdate();
}

void TDockingSites::ShowTableLibrary(bool visible) { showLeftWindow(ovwin::ObjectLibrary, visible); }
