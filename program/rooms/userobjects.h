#pragma once
// Saving room objects into the user's object library (TOV_Object::
// AddCopyToCategory in roomobject.h, RenameUserObject here), and the small
// drawing and parsing functions the room object classes share.

#include "rooms/roomobject.h"

#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <QStringList>

class QPainterPath;
class QStandardItem;
class QStandardItemModel;
class ITableLibrary;
class TOV_GuestBase;

// ---- User objects --------------------------------------------------------------

// The user-objects file "user_objects.xml" in the user's configuration folder.
QString UserObjectsFilePath();

// The object's name and description as the object library shows them: a
// shipped object's name is its library id, read in the user's language; a
// user object's are the user's own.
QString LibraryObjectName(const TOV_Object* obj);
QString LibraryObjectDescription(const TOV_Object* obj);

// Asks for a new name of a user object ("RENAME_OBJECT") until the user keeps
// the old one, enters one the library accepts, or cancels; a confirmed new
// name renames the object, its list entry and thumbnails and saves the user
// objects. True when renamed. (TTableLibrary.RenameUserObject forwards here.)
bool RenameUserObject(ITableLibrary& library, TOV_Object* selobj);

// ---- Shared drawing functions (squares given by their centre) ----------------

// Fills a 7 x 7 square from (x - 3, y - 3) with opaque black.
void DrawHandleSquare(QPainter& g, const QPointF& p);
// Fills (or outlines with a 1-unit black pen) a 5 x 5 square from (x - 2, y - 2).
void DrawSmallHandleSquare(QPainter& g, const QPointF& p, bool filled);
// The frame of a selected object around r: the outline in `outline`; at each
// corner a 7 x 7 square outlined in `corner`, or a handle square where the
// user may drag the corners; handle squares on the middles of the sides where
// the user may drag the sides.
void DrawSelectionFrameRect(QPainter& g, const QRectF& r, const QPen& outline, const QPen& corner, bool cornerHandles,
                            bool sideHandles);
// Fills the rectangle with `argb` (source-over), except for report, printing
// and thumbnail drawings.
void DrawSelectionFillRect(QPainter& g, const QRectF& r, QRgb argb, TDrawState drawstate);
// The same with an ellipse in (x - 1, y - 1, width + 1, height + 1).
void DrawSelectionFillEllipse(QPainter& g, const QRectF& r, QRgb argb, TDrawState drawstate);
// Integer bounds of the path mapped through `matrix`
// and flattened (flatness 0.25).
TXYWH PathBounds(const QPainterPath& path, const QTransform& matrix);
// The picture of the file, or a null image when the file does not exist.
QImage PictureFromFile(const QString& fileName);

// ---- Seats and view options ----------------------------------------------------

// Places a seat `d` units outwards from its table edge along the table's
// rotation (radians): d = 8 for ts_TS, ts_BS, ts_LS, ts_RS, 7 for their
// "c" forms; any other segment type leaves the point as it is.
TPoint SeatSegmentOffset(const TPoint& pt, std::uint8_t segmentType, double angleRadians);

// Appends a row for a guest to a list model: the caption is the guest's
// value of the first field, the further columns the values of the other
// fields; the caption item's Qt::UserRole holds a handle to the guest
// (RefVariant of foundation/refvariant.h) and GuestListImageRole its state
// image index. nullptr (and no row) for a group or nullptr.
QStandardItem* AddGuestListViewItem(QStandardItemModel* listview, TOV_GuestBase* guest, const QStringList& fields);
inline constexpr int GuestListImageRole = Qt::UserRole + 1;

// The view options of a report's room picture from its option words
// (separated by "|" or blanks, letter case ignored).
TViewOptions ParseViewOptions(const QString& text);
