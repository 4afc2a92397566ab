/*
 * Draws the central tab row and lets the current page be dragged out of it. A press on the current
 * tab creates a drag tracker, moves feed it, and the release hands it the drop point; the tracker
 * gets its dock sites from the page control, so these must be set before a drag can dock anywhere.
 * Tab sizes are cached by text, and a change of font or style empties the caches.
 */
#include "shell/tabbars.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kEdge(190, 190, 200);

} // namespace

TOVPageTabBar::TOVPageTabBar(TOVPageControl* parent) : QTabBar(parent), control_(parent), color_(226, 226, 240) {}

void TOVPageTabBar::SetColor(const QColor& color)
{
    color_ = color;
    update();
}

namespace {

// A tab's size depends on its text and whether it has a picture, besides
// the row's font and style.
template <class Measure>
QSize cachedSize(QHash<QString, QSize> (&cache)[2], const QTabBar* bar, int index, Measure measure)
{
    QHash<QString, QSize>& sizes = cache[bar->tabIcon(index).isNull() ? 0 : 1];
    const QString text = bar->tabText(index);
    if (const auto it = sizes.constFind(text); it != sizes.constEnd())
        return *it;
    // Keeps the cache from growing without end when tab texts keep changing; sizes still needed
    // are simply measured again.
    if (sizes.size() > 4096)
        sizes.clear();
    return *sizes.insert(text, measure());
}

} // namespace

QSize TOVPageTabBar::tabSizeHint(int index) const
{
    return cachedSize(sizeHints_, this, index, [&] { return QTabBar::tabSizeHint(index); });
}

QSize TOVPageTabBar::minimumTabSizeHint(int index) const
{
    return cachedSize(minimumSizeHints_, this, index, [&] { return QTabBar::minimumTabSizeHint(index); });
}

void TOVPageTabBar::changeEvent(QEvent* event)
{
    // Emptied before the base class sees the event, as it may lay out the tabs again and would get
    // the old sizes.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        for (int i = 0; i < 2; ++i) {
            sizeHints_[i].clear();
            minimumSizeHints_[i].clear();
        }
    }
    QTabBar::changeEvent(event);
}

void TOVPageTabBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int i = 0; i < count(); ++i) {
        const bool current = i == currentIndex();
        const QRect r = tabRect(i);
        p.fillRect(current ? r : r.adjusted(0, 0, 0, 2), current ? color_ : QColor(Qt::white));
        p.setPen(kEdge);
        // A one-pixel outline covers one pixel more than its rectangle each way, so it is made one
        // smaller to stay inside the tab.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        const QIcon icon = tabIcon(i);
        int imageWidth = 0;
        if (!icon.isNull()) {
            imageWidth = iconSize().width();
            icon.paint(&p, QRect(r.topLeft() + QPoint(2, 2), iconSize()));
        }
        p.setPen(palette().color(isTabEnabled(i) ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        // The text is centred in the space right of the picture. A tab 120 wide with a picture of
        // 16 leaves 120 - 16 - 4 = 100 pixels before the text is cut with dots.
        p.drawText(r.adjusted(imageWidth, 0, 0, 0), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextHideMnemonic,
                   fontMetrics().elidedText(tabText(i), Qt::ElideRight, r.width() - imageWidth - 4));
    }
}

void TOVPageTabBar::mousePressEvent(QMouseEvent* event)
{
    // Drops a tracker left from a press whose release never arrived here.
    drag_.reset();
    if (event->button() == Qt::LeftButton) {
        const int tab = tabAt(event->position().toPoint());
        if (tab >= 0) {
            // Only the current tab's window may be dragged out; a click on
            // another tab only switches pages.
            dockSite_ = tab == currentIndex();
            if (dockSite_ && control_->widget(tab))
                drag_ = std::make_unique<TDockDragTracker>(control_->DockSites(), control_->widget(tab),
                                                           event->globalPosition().toPoint());
        }
    }
    QTabBar::mousePressEvent(event);
}

void TOVPageTabBar::mouseMoveEvent(QMouseEvent* event)
{
    if (drag_ && (event->buttons() & Qt::LeftButton)) {
        drag_->Move(event->globalPosition().toPoint());
        // Once the drag has begun, QTabBar no longer hears of the moves; until then they reach it
        // as usual.
        if (drag_->Dragging())
            return;
    }
    QTabBar::mouseMoveEvent(event);
}

void TOVPageTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    // Taken out of the member first, so drag_ is already empty if releasing the window brings
    // events back to this row.
    std::unique_ptr<TDockDragTracker> drag = std::move(drag_);
    if (event->button() == Qt::LeftButton) {
        dockSite_ = true; // the tab area accepts docking again
        if (drag)
            drag->Release(event->globalPosition().toPoint()); // the window leaves when it was dragged
    }
    QTabBar::mouseReleaseEvent(event);
}

void TOVPageTabBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Swallowed: a double click does not undock a page.
    event->accept();
}

// The row only stores the pointer to this control while it is being built. QTabWidget wants its
// tab bar set before pages are added, hence here.
TOVPageControl::TOVPageControl(QWidget* parent) : QTabWidget(parent), bar_(new TOVPageTabBar(this)) { setTabBar(bar_); }
