/*
 * Builds and runs drags that carry a picture, with special cursors for guests and groups. Exec has
 * MakeDrag prepare the drag, then keeps it in Current() while it runs. Meanwhile a key watch
 * reports Ctrl to UpdateEscort, which finds the drag there and renews its picture.
 */
#include "roomview/dragpicture.h"

#include "foundation/cursors.h"
#include "rooms/dragobjects.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace ovdrag {

namespace {

// The QPointer turns null when the drag is deleted, so no dangling pointer is handed out.
QPointer<QDrag>& Current()
{
    static QPointer<QDrag> drag;
    return drag;
}

// Without an object or image the drag keeps the picture it has.
void SetPicture(QDrag* drag, TDragObjectEx* obj)
{
    const QImage image = obj ? obj->GetDragImage() : QImage();
    if (image.isNull())
        return;
    drag->setPixmap(QPixmap::fromImage(image));
    drag->setHotSpot(PictureHotSpot(*obj, image));
}

// The size-all cursor as a picture (a drag shows pictures only): four
// arrows from the centre, black with a white rim, the hot spot in the
// middle.
QPixmap SizeAllPixmap()
{
    QPixmap picture(31, 31);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrows;
    arrows.moveTo(15.5, 1.5);
    for (int quarter = 0; quarter < 4; ++quarter) {
        QTransform turn;
        // Turns the upward arrow about the centre: its tip (15.5, 1.5) lands on (29.5, 15.5) after
        // one quarter.
        turn.translate(15.5, 15.5).rotate(90.0 * quarter).translate(-15.5, -15.5);
        const QPolygonF head{{15.5, 1.5},  {21.5, 7.5}, {17.5, 7.5}, {17.5, 13.5},
                             {13.5, 13.5}, {13.5, 7.5}, {9.5, 7.5}};
        arrows.addPolygon(turn.map(head));
        arrows.closeSubpath();
    }
    // Fills the gap between the four shafts; simplified() then merges the shapes, so the white rim
    // follows only the outer outline.
    arrows.addRect(QRectF(13.5, 13.5, 4, 4));
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::black);
    p.drawPath(arrows.simplified());
    return picture;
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
    // Must come first, as a width of 0 would give clamp an upper bound of -1. Otherwise FX = 55 on
    // a picture 40 wide becomes 39.
    if (picture.isNull())
        return {};
    return {std::clamp(obj.FX, 0, picture.width() - 1), std::clamp(obj.FY, 0, picture.height() - 1)};
}

// True only when a guest drag is running and its UpdateEscortMode returns true; only then is the
// picture replaced.
bool UpdateEscort(bool ctrlHeld)
{
    QDrag* drag = CurrentDrag();
    auto* guests = drag ? dynamic_cast<TGuestDragObject*>(DragObjectOf(drag->mimeData())) : nullptr;
    if (!guests || !guests->UpdateEscortMode(ctrlHeld))
        return false;
    SetPicture(drag, guests);
    return true;
}

QDrag* MakeDrag(QObject* source, QMimeData* data)
{
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    TDragObjectEx* obj = DragObjectOf(data);
    SetPicture(drag, obj);
    // Data without a drag object fails both casts and keeps the standard cursors.
    if (dynamic_cast<TGuestDragObject*>(obj)) {
        drag->setDragCursor(ScreenCursor(crSeat).pixmap(), SeatAction);
        drag->setDragCursor(ScreenCursor(crUnseat).pixmap(), UnseatAction);
    } else if (dynamic_cast<TGroupDragObject*>(obj)) {
        drag->setDragCursor(SizeAllPixmap(), PlaceAction);
    }
    return drag;
}

Qt::DropAction Exec(QObject* source, QMimeData* data, Qt::DropActions actions, Qt::DropAction defaultAction)
{
    QDrag* drag = MakeDrag(source, data);
    // Guest drags always offer these two actions, whatever the caller passed, so that a target can
    // choose them.
    if (dynamic_cast<TGuestDragObject*>(DragObjectOf(data)))
        actions |= SeatAction | UnseatAction;
    Current() = drag;
    auto* watch = new TEscortWatch(drag);
    // The zero timer fires inside the event loop that exec runs. The watch is a child of the drag
    // and goes with it.
    QTimer::singleShot(0, watch, [watch] { qApp->installEventFilter(watch); });
    const Qt::DropAction result = drag->exec(actions, defaultAction);
    // Clears the entry only if it still names this drag.
    if (Current() == drag)
        Current() = nullptr;
    return result;
}

} // namespace ovdrag
