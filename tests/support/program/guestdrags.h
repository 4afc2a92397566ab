#pragma once
// Guest drags as the program's windows receive them, for window tests.

#include "rooms/dragobjects.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>

// The mime data of a drag of `guests`, as the guest lists start it.
inline std::unique_ptr<TOVDragMimeData> GuestDragMime(const QList<TOV_Guest*>& guests)
{
    std::unique_ptr<TGuestDragObject> drag = TGuestDragObject::CreateEmpty();
    for (TOV_Guest* g : guests)
        drag->AddGuest(g);
    return std::make_unique<TOVDragMimeData>(std::move(drag));
}

// A drag of `data` entering `target` and dropped there, as Qt delivers them:
// whether the drag was accepted, and whether the drop was.
inline std::pair<bool, bool> SendDragAndDrop(QWidget* target, const QMimeData& data)
{
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return {enter.isAccepted(), drop.isAccepted()};
}

// A drag travelling over `window` along `path` (points in the window's
// coordinates) and dropped at the last point, delivered as Qt delivers a
// drag to a window's widgets: an enter, then a move, where the pointer comes
// over a widget; a move at every further point over it; a leave and an
// enter when it passes to another widget. Qt itself (QApplication::notify)
// decides who receives what: the enter goes up to the first widget that
// takes it, and a drag whose enter nobody took gets no move and no drop.
// Whether the drop was accepted.
inline bool DragAlongPath(QWidget* window, const QMimeData& data, const QList<QPoint>& path,
                          Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QPointer<QWidget> over;
    QPoint local;
    for (const QPoint& p : path) {
        QWidget* target = window->childAt(p);
        if (!target)
            target = window;
        local = target->mapFrom(window, p);
        if (target != over) {
            if (over) {
                QDragLeaveEvent leave;
                QCoreApplication::sendEvent(over, &leave);
            }
            over = target;
            QDragEnterEvent enter(local, Qt::MoveAction, &data, Qt::LeftButton, mods);
            QCoreApplication::sendEvent(target, &enter);
        }
        QDragMoveEvent move(local, Qt::MoveAction, &data, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(target, &move);
    }
    if (!over)
        return false;
    QDropEvent drop(QPointF(local), Qt::MoveAction, &data, Qt::LeftButton, mods);
    QCoreApplication::sendEvent(over, &drop);
    return drop.isAccepted();
}

// The points from `from` to `to` in `steps` equal steps (both included).
inline QList<QPoint> PathOf(const QPoint& from, const QPoint& to, int steps = 8)
{
    QList<QPoint> points;
    for (int i = 0; i <= steps; ++i)
        points << from + (to - from) * i / steps;
    return points;
}
