#include "roomview/dragpicture.h"

#include "foundation/cursors.h"
#include "rooms/dragobjects.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace ovdrag {

namespace {

QPointer<QDrag>& Current()
{
    static QPointer<QDrag> drag;
    return drag;
}

void SetPicture(QDrag* drag, TDragObjectEx* obj)
{
    const QImage image = obj ? obj->GetDragImage() : QImage();
    if (image.isNull())
        return;
    drag->setPixmap(QPixmap::fromImage(image));
    drag->setHotSpot(PictureHotSpot(*obj, image));
}

// Watches the keyboard while a drag runs (installed once the drag has
// begun, so that it sees the keys before the drag's own handling).
class TEscortWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Control)
                UpdateEscort(event->type() == QEvent::KeyPress);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QDrag* CurrentDrag() { return Current().data(); }

QPoint PictureHotSpot(const TDragObjectEx& obj, const QImage& picture)
{
    if (picture.isNull())
        return {};
    return {std::clamp(obj.FX, 0, picture.width() - 1), std::clamp(obj.FY, 0, picture.height() - 1)};
}

bool UpdateEscort(bool ctrlHeld)
{
    QDrag* drag = CurrentDrag();
    auto* guests = drag ? dynamic_cast<TGuestDragObject*>(DragObjectOf(drag->mimeData())) : nullptr;
    if (!guests || !guests->UpdateEscortMode(ctrlHeld))
        return false;
    SetPicture(drag, guests);
    return true;
}

Qt::DropAction Exec(QObject* source, QMimeData* data, Qt::DropActions actions, Qt::DropAction defaultAction)
{
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    TDragObjectEx* obj = DragObjectOf(data);
    SetPicture(drag, obj);
    if (dynamic_cast<TGuestDragObject*>(obj)) {
        actions |= SeatAction | UnseatAction;
        drag->setDragCursor(ScreenCursor(crSeat).pixmap(), SeatAction);
        drag->setDragCursor(ScreenCursor(crUnseat).pixmap(), UnseatAction);
    }
    Current() = drag;
    auto* watch = new TEscortWatch(drag);
    QTimer::singleShot(0, watch, [watch] { qApp->installEventFilter(watch); });
    const Qt::DropAction result = drag->exec(actions, defaultAction);
    if (Current() == drag)
        Current() = nullptr;
    return result;
}

} // namespace ovdrag
