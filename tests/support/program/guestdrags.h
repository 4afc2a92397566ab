#pragma once
// Guest drags as the program's windows receive them, for window tests.

#include "rooms/dragobjects.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QList>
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
