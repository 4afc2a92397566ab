// Docking of the main window: which site takes a dragged window, where it
// lands, and windows floating in windows of their own.
//
// The left site is the main window's left dock area, holding the guest list
// and the object library one above the other; the central site is the tab
// area. A central window dragged out by its tab floats in a window of its
// own (a floating dock whose caption strip is the handle to drag it back);
// its close button docks it back into the tab area.

#include "shell/mainwindow.h"

#include "shell/tabbars.h"
#include "shell/windowfactory.h"
#include "shell/workflow.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>

#include <algorithm>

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

bool TOVMainWindow::isLeftSiteWindow(QWidget* window) const
{
    if (!window)
        return false;
    for (const TWindowFactory& f : WindowFactories())
        if (f.site == TDockSite::Left && f.name.compare(window->objectName(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<QDockWidget*> TOVMainWindow::leftDocks(QWidget* except) const
{
    QList<QDockWidget*> docks;
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (dockWidgetArea(dock) == Qt::LeftDockWidgetArea && !dock->isFloating() && dock->isVisible() &&
            dock->widget() && dock->widget() != except)
            docks << dock;
    // Top to bottom.
    std::sort(docks.begin(), docks.end(), [](QDockWidget* a, QDockWidget* b) { return a->y() < b->y(); });
    return docks;
}

QRect TOVMainWindow::LeftDockSiteRect() const
{
    QRect site;
    for (QDockWidget* dock : leftDocks())
        site = site.united(globalRect(dock));
    if (site.isValid())
        return site;
    // Empty: a strip at the left edge of the central area, as high as it.
    const QRect central = globalRect(centralWidget());
    return QRect(central.topLeft(), QSize(0, central.height()));
}

bool TOVMainWindow::IsFloating(QWidget* window) const
{
    if (!window)
        return false;
    if (auto* dock = qobject_cast<QDockWidget*>(window->parentWidget()))
        return dock->isFloating();
    return window->isWindow();
}

QWidget* TOVMainWindow::floatingWindowAt(QPoint globalPos, QWidget* except) const
{
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (dock->isFloating() && dock->isVisible() && dock->widget() && dock->widget() != except &&
            dock->frameGeometry().contains(globalPos))
            return dock->widget();
    return nullptr;
}

bool TOVMainWindow::DockOver(QWidget* window, QPoint globalPos, QRect& dockRect)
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
            dockRect = QRect(site.topLeft(), QSize(centralWidget()->width() / 3, site.height()));
        }
        return true;
    }
    // The tab area takes a floating window dropped on its tab row, except
    // the guest list and the object library, whose place is the left site.
    // Elsewhere over the main window a floating window stays where it is
    // put.
    if (CentralDockTargetRect().contains(globalPos) && !isLeftSiteWindow(window) && IsFloating(window)) {
        dockRect = globalRect(pageControl_);
        return true;
    }
    dockRect = FitOnScreen(dockRect, globalPos);
    return false;
}

QRect TOVMainWindow::CentralDockTargetRect() const
{
    // The row of tabs across the whole tab area, at least a tab high.
    const QRect pages = globalRect(pageControl_);
    const QWidget* bar = pageControl_->tabBar();
    const int top = bar->isVisible() ? bar->mapToGlobal(QPoint(0, 0)).y() : pages.top();
    const int height = std::max(bar->isVisible() ? bar->height() : 0, kTabRowHeight);
    return QRect(pages.left(), top, pages.width(), height);
}

void TOVMainWindow::DockDrop(QWidget* window, QPoint globalPos, const QRect& dockRect)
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

void TOVMainWindow::dockLeft(QWidget* window, QPoint globalPos)
{
    auto* dock = qobject_cast<QDockWidget*>(window->parentWidget());
    if (!dock)
        return;
    const QList<QDockWidget*> others = leftDocks(window);
    const QRect site = LeftDockSiteRect();
    const TDockZone edge = TDockSitePanel::GetDockEdge(globalPos.y() - site.top(), site.height());
    dock->setFloating(false);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    if (!others.isEmpty()) {
        if (edge == TDockZone::alTop)
            splitDockWidget(dock, others.first(), Qt::Vertical);
        else
            splitDockWidget(others.last(), dock, Qt::Vertical);
    }
    dock->show();
    window->show();
    if (others.isEmpty())
        resizeDocks({dock}, {std::max(width() / 3, 100)}, Qt::Horizontal);
}

void TOVMainWindow::floatCentralWindow(QWidget* window, const QRect& rect)
{
    // A window closed into the left site floats out of it in its own frame.
    auto* wrapper = qobject_cast<QDockWidget*>(window->parentWidget());
    if (wrapper) {
        wrapper->setFloating(true);
    } else {
        const int index = pageControl_->indexOf(window);
        if (index >= 0)
            pageControl_->removeTab(index);
        wrapper = new QDockWidget(window->windowTitle(), this);
        wrapper->setObjectName(window->objectName() + QStringLiteral("_FLOAT"));
        wrapper->setAllowedAreas(Qt::NoDockWidgetArea);
        wrapper->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetFloatable |
                             QDockWidget::DockWidgetMovable);
        wrapper->setWidget(window);
        wrapper->setFloating(true);
        connect(window, &QWidget::windowTitleChanged, wrapper, &QDockWidget::setWindowTitle);
        // The frame holds its window only while the window lives: a window
        // that goes (its room or report was removed) takes its frame along.
        connect(window, &QObject::destroyed, wrapper, &QObject::deleteLater);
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
            if (wrapper->isFloating() || dockWidgetArea(wrapper) != Qt::LeftDockWidgetArea) {
                const QList<QDockWidget*> others = leftDocks(held);
                // The frame docks only once it has a place in the site.
                addDockWidget(Qt::LeftDockWidgetArea, wrapper);
                wrapper->setFloating(false);
                if (!others.isEmpty())
                    splitDockWidget(others.last(), wrapper, Qt::Vertical);
            }
            wrapper->hide();
        });
    }
    wrapper->setGeometry(rect);
    wrapper->show();
    window->show();
}

void TOVMainWindow::dockCentralWindow(QWidget* window)
{
    auto* wrapper = qobject_cast<QDockWidget*>(window->parentWidget());
    const int index = dockIntoPageControl(window);
    if (wrapper && wrapper->objectName().endsWith(QLatin1String("_FLOAT"))) {
        // The wrapper goes once its caption has finished with the mouse.
        wrapper->hide();
        wrapper->deleteLater();
    }
    window->show();
    pageControl_->setCurrentIndex(index);
}
