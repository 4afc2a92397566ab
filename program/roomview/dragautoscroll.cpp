/*
 * Scrolls a box while a drag rests near an edge of its visible area. The event filter on the
 * canvas feeds DragOver and DragEnded; DragOver records the place and starts the timer, and Tick
 * does the scrolling, so it goes on while the mouse is still. FScrollDelay holds the ticks to let
 * pass first.
 */
#include "roomview/dragautoscroll.h"

#include <QDropEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

// The box is the parent, so this object and its timer are destroyed with it.
TDragAutoScroll::TDragAutoScroll(QScrollArea* box, QWidget* canvas, std::function<bool()> mouseDragging)
    : QObject(box), FScrollBox(box), FCanvas(canvas), FMouseDragging(std::move(mouseDragging)),
      FScrollTimer(new QTimer(this))
{
    FScrollTimer->setInterval(TickMs);
    connect(FScrollTimer, &QTimer::timeout, this, [this] { Tick(); });
    canvas->installEventFilter(this);
}

// Returns false on every path, so the canvas still handles these events itself.
bool TDragAutoScroll::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != FCanvas)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: DragOver(static_cast<QDropEvent*>(event)->position().toPoint()); break;
    case QEvent::DragLeave:
    case QEvent::Drop: DragEnded(); break;
    case QEvent::MouseMove:
        if (FMouseDragging && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) && FMouseDragging())
            DragOver(static_cast<QMouseEvent*>(event)->position().toPoint());
        break;
    case QEvent::MouseButtonRelease:
        // FDragging keeps the release of a plain click from resetting the delay.
        if (FMouseDragging && FDragging)
            DragEnded();
        break;
    default: break;
    }
    return false;
}

// A hidden bar, or one already at its end, offers no zone. In a viewport 400 wide the right zone
// is x 369 to 399 and the left one 1 to 15. In a corner, top or bottom beats left or right.
TDragAutoScroll::TScrollEdge TDragAutoScroll::edgeAt(const QPoint& viewPos) const
{
    const int x = viewPos.x(), y = viewPos.y();
    const int w = FScrollBox->viewport()->width(), h = FScrollBox->viewport()->height();
    const QScrollBar* hb = FScrollBox->horizontalScrollBar();
    const QScrollBar* vb = FScrollBox->verticalScrollBar();
    // A later match wins over an earlier one.
    TScrollEdge edge = ebNone;
    if (hb->isVisible() && hb->value() < hb->maximum() && w - 32 < x && x < w)
        edge = ebRight;
    if (hb->isVisible() && hb->value() > 0 && 0 < x && x < 16)
        edge = ebLeft;
    if (vb->isVisible() && vb->value() < vb->maximum() && h - 32 < y && y < h)
        edge = ebBottom;
    if (vb->isVisible() && vb->value() > 0 && 0 < y && y < 16)
        edge = ebTop;
    return edge;
}

void TDragAutoScroll::DragOver(const QPoint& canvasPos)
{
    FDragging = true;
    // Canvas point 500 with the bar at 300 lies at 200 in the view.
    FDragViewPos = canvasPos -
        QPoint(FScrollBox->horizontalScrollBar()->value(), FScrollBox->verticalScrollBar()->value());
    const TScrollEdge edge = edgeAt(FDragViewPos);
    if (edge == ebNone) {
        // Out of the zone: coming back waits five ticks first.
        if (FScrollTimer->isActive()) {
            FScrollTimer->stop();
            FScrollDelay = 5;
        }
    } else {
        // Moving straight to another edge redirects the running timer without a new wait.
        FScrollTimerKind = edge;
        if (!FScrollTimer->isActive())
            FScrollTimer->start();
    }
}

void TDragAutoScroll::DragEnded()
{
    // The next drag waits ten ticks before it scrolls.
    FDragging = false;
    FScrollTimer->stop();
    FScrollDelay = 10;
}

void TDragAutoScroll::Tick()
{
    if (!FDragging) {
        FScrollTimer->stop();
        FScrollDelay = 10;
        return;
    }
    // A delay of 10 makes the eleventh tick, 550 ms after the start, the first to scroll.
    if (FScrollDelay >= 1) {
        --FScrollDelay;
        return;
    }
    // The edge is worked out again because scrolling may have brought the bar to its end, which
    // closes the zone under a resting mouse.
    if (FScrollTimerKind == ebNone || edgeAt(FDragViewPos) != FScrollTimerKind) {
        FScrollTimer->stop();
        FScrollDelay = 5;
        return;
    }
    const bool horz = FScrollTimerKind == ebLeft || FScrollTimerKind == ebRight;
    QScrollBar* bar = horz ? FScrollBox->horizontalScrollBar() : FScrollBox->verticalScrollBar();
    const int step = FScrollTimerKind == ebLeft || FScrollTimerKind == ebTop ? -bar->singleStep() : bar->singleStep();
    bar->setValue(bar->value() + step);
    FCanvas->update();
}
