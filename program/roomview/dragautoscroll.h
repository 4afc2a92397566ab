#pragma once
// Automatic scrolling while something is dragged near the edge of a canvas
// in a scroll box: the room windows and the table designer share it.
//
// A drag that comes within 16 pixels of the left or top edge of the visible
// area, or 32 pixels of the right or bottom edge, starts a 50 ms timer; each
// tick scrolls the box one line towards that edge while the drag stays in
// the zone. A drag that leaves the zone and comes back waits five ticks; a
// new drag waits ten.
//
// It follows the canvas's drag events (drags of the program's drag objects)
// by itself; a canvas that moves objects with the mouse button held instead
// names those moves through `mouseDragging`.

#include <QObject>
#include <QPoint>

#include <functional>

class QScrollArea;
class QTimer;
class QWidget;

class TDragAutoScroll : public QObject {
public:
    // `canvas` is the widget `box` scrolls; `mouseDragging` (may be empty)
    // tells whether a move with the left button held drags something.
    TDragAutoScroll(QScrollArea* box, QWidget* canvas, std::function<bool()> mouseDragging = {});

    // A drag at a canvas point; the end of the drag; one timer tick.
    void DragOver(const QPoint& canvasPos);
    void DragEnded();
    void Tick();
    // The time between two ticks, in milliseconds.
    static constexpr int TickMs = 50;
    // Something is being dragged over the canvas.
    bool Dragging() const { return FDragging; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum TScrollEdge { ebNone, ebLeft, ebTop, ebRight, ebBottom };
    TScrollEdge edgeAt(const QPoint& viewPos) const;

    QScrollArea* FScrollBox;
    QWidget* FCanvas;
    std::function<bool()> FMouseDragging;
    QTimer* FScrollTimer;
    TScrollEdge FScrollTimerKind = ebNone;
    // The drag's place in the visible area, the ticks still to wait, whether
    // a drag is over the canvas.
    QPoint FDragViewPos;
    int FScrollDelay = 0;
    bool FDragging = false;
};
