#pragma once
// Runs the program's drags: the picture of the drag object (the guests'
// picture on a transparent background), and the cursors that say what a
// drop would do. A guest drag shows the seat cursor where a drop seats the
// guest (a room canvas's seat or table: the canvas proposes the copy
// action there) and the unseat cursor elsewhere on a canvas (the link
// action); a dragged room object shows the size-all cursor where a room
// canvas takes it (the move action); pressing or releasing Ctrl while dragging one guest switches to
// dragging the guest with the escort and back, and the picture follows.

#include <QObject>
#include <QPoint>

class QDrag;
class QImage;
class QMimeData;
class TDragObjectEx;

namespace ovdrag {

// The drop actions of a guest drag that stand for its cursors.
inline constexpr Qt::DropAction SeatAction = Qt::CopyAction;
inline constexpr Qt::DropAction UnseatAction = Qt::LinkAction;
// The drop action of a room object drag that a room canvas takes.
inline constexpr Qt::DropAction PlaceAction = Qt::MoveAction;

// The drag that runs (nullptr between drags).
QDrag* CurrentDrag();

// A drag of `data` (taken over) from `source` with its picture and its
// cursors, not started yet.
QDrag* MakeDrag(QObject* source, QMimeData* data);

// Starts a drag of `data` (taken over) from `source` and waits until it
// ends; the drop action.
Qt::DropAction Exec(QObject* source, QMimeData* data, Qt::DropActions actions, Qt::DropAction defaultAction);

// Where the pointer holds the drag's picture: the drag object's hot spot
// (the point of the picture that was pressed), kept inside the picture so
// that the picture always stays by the pointer.
QPoint PictureHotSpot(const TDragObjectEx& obj, const QImage& picture);

// Ctrl pressed or released during the drag: the guest drag's escort mode
// and picture follow. True when the picture changed.
bool UpdateEscort(bool ctrlHeld);

} // namespace ovdrag
