#pragma once
// What a drag between the program's windows carries: guests, a room object
// or object group, a list of designer segments, database rows, roles. A drag is a
// Qt drag whose QMimeData (TOVDragMimeData) owns one drag object; the drop
// targets find the object with DragObjectOf and read its fields. The mime
// data also names the kind of the payload with the program's MIME types, and
// for guests carries their keys, so that a target can refuse a foreign drag
// by its formats alone.
//
// A drag object never owns what it carries (guests, room objects), only its
// lists; the drop target decides what becomes of the carried objects. It
// holds them by handle: QDrag::exec runs an event loop in which another
// window, a timer or a notice may remove a dragged object, and the drop then
// finds it gone and leaves it alone.

#include "foundation/objectref.h"
#include "foundation/ovtypes.h"

#include <QImage>
#include <QList>
#include <QMimeData>
#include <QPersistentModelIndex>

#include <memory>

class TGenericDataSet;
class TNamedImageList;
class TOV_GuestBase;
class TOV_Guest;
class TOV_Object;

// The program's MIME types, one per drag object kind.
inline constexpr char MimeGuests[] = "application/x-orvanel-guests";
inline constexpr char MimeRoomObject[] = "application/x-orvanel-room-object";
inline constexpr char MimeDBEntries[] = "application/x-orvanel-db-entries";
inline constexpr char MimeRoles[] = "application/x-orvanel-roles"; // TRoleDragObject (event/role.h)

// Drag cursors: the platform's and the program's own (the main window
// registers cursors 1 and 2 at start-up).
enum TDragCursor : int {
    crDefault = 0,
    crUnseat = 1, // "UNSEAT_CURSOR"
    crSeat = 2,   // "SEAT_CURSOR"
    crNoDrop = -13,
    crSizeAll = -22,
};

// Where a dragged room object comes from.
enum TDragSourceType { dsTableLibrary, dsSegmentLibrary, dsTableEditor, dsRoomEditor };

// The base of every drag object: the grab point and the drag image.
class TDragObjectEx {
public:
    virtual ~TDragObjectEx() = default;
    TDragObjectEx(const TDragObjectEx&) = delete;
    TDragObjectEx& operator=(const TDragObjectEx&) = delete;

    // The MIME type of the kind.
    virtual const char* MimeType() const = 0;
    // The picture shown with the drag; null when the target draws the
    // dragged object itself.
    virtual QImage GetDragImage() { return {}; }

    int FX = 0;
    int FY = 0;

protected:
    TDragObjectEx() = default;
};

// ---------------------------------------------------------------------------

class TGuestDragObject : public TDragObjectEx {
public:
    explicit TGuestDragObject(TOV_Guest* draggedguest);
    TGuestDragObject(TOV_Guest* draggedguest, int x, int y); // CreateWithHotSpot
    static std::unique_ptr<TGuestDragObject> CreateEmpty();

    const char* MimeType() const override { return MimeGuests; }
    // Built only when its content changed (a change of DragEscort).
    QImage GetDragImage() override;

    // The dragged guests still there, in the order they were added.
    QList<TOV_Guest*> Guests() const { return FDraggedGuests.Objects(); }
    // The one dragged guest, nullptr when none or several are left.
    TOV_Guest* guest() const { return FDraggedGuests.size() == 1 ? FDraggedGuests.first() : nullptr; }
    bool DragEscort() const { return FDragEscort; }
    void SetDragEscort(bool v);
    const QList<QPersistentModelIndex>& DraggedNodes() const { return FDraggedNodes; }

    void AddGuest(TOV_Guest* guest);
    // A guest tree's node: added (with its guest) when its data is a guest.
    void AddGuestTreeNode(const QModelIndex& node, TOV_GuestBase* nodedata);
    // A seat tree's node: its seat's guest is added when the seat has one.
    void AddSeatTreeNode(TOV_Object* nodedata);

    // Ctrl held or not while dragging: switches escort dragging; true when
    // that changed (the drag image must be shown anew).
    bool UpdateEscortMode(bool ctrlHeld);

    // The cursor over a target: `accepted` as the target said,
    // `overRoomView` whether the point lies on a room canvas (false over any
    // other window) and `under` the topmost room object there (nullptr for
    // none).
    int GetDragCursor(bool accepted, bool overRoomView, const TOV_Object* under) const;

    // The drop on a guest tree, onto the node whose data is `target` (a
    // guest, a guest group, or nullptr below the last node). The dragged
    // guests join the target's group (none for a single guest dropped on
    // no node). The guest form gives up its guest first and shows it again
    // afterwards; false when it refused or no dragged guest is left (nothing
    // changed). Moving the tree nodes is the tree's part: its model follows
    // the group change.
    bool DropOnTreeNode(TOV_GuestBase* target);

private:
    TGuestDragObject() = default;
    QImage buildImage();

    QImage FDragImage;
    bool FDragImageOK = false;
    TRefList<TOV_Guest> FDraggedGuests;
    bool FDragEscort = false;
    QList<QPersistentModelIndex> FDraggedNodes;
};

// ---------------------------------------------------------------------------

class TGroupDragObject : public TDragObjectEx {
public:
    TGroupDragObject(TOV_Object* draggedgroup, TDragSourceType dstype);
    TGroupDragObject(TOV_Object* draggedgroup, int x, int y, TDragSourceType dstype); // CreateWithHotSpot

    const char* MimeType() const override { return MimeRoomObject; }
    // The dragged object, nullptr once it went.
    TOV_Object* Group() const { return FDraggedGroup.get(); }
    // The room view puts here the copy it placed in its room.
    void SetGroup(TOV_Object* g);
    TDragSourceType SourceType() const { return FSourceType; }

    // Over a room canvas (`overRoomView`) an accepted drag shows the move
    // cursor; elsewhere a refused one shows no-drop.
    static int GetDragCursor(bool accepted, bool overRoomView);

private:
    TRef<TOV_Object> FDraggedGroup;
    TDragSourceType FSourceType = dsRoomEditor;
};

// ---------------------------------------------------------------------------

class TDBEntryDragObject : public TDragObjectEx {
public:
    TDBEntryDragObject();
    ~TDBEntryDragObject() override;

    const char* MimeType() const override { return MimeDBEntries; }
    // Takes ownership of one data set per database row.
    void AddDBEntry(TGenericDataSet* ds);
    const QList<TGenericDataSet*>& Entries() const { return FDraggedEntries; }
    QList<QPersistentModelIndex> FDraggedNodes;

    // The program's pictures of database drags (not owned; the main
    // window's list: "dbdrag0.png" for one row, "dbdrag1.png" for several).
    void SetDragImages(const TNamedImageList* images) { FDragImages = images; }
    // The one-row or several-rows picture, held at its top left corner.
    QImage GetDragImage() override;

private:
    QList<TGenericDataSet*> FDraggedEntries;
    const TNamedImageList* FDragImages = nullptr;
};

// ---------------------------------------------------------------------------

// The mime data of a drag: owns its drag object.
class TOVDragMimeData : public QMimeData {
public:
    explicit TOVDragMimeData(std::unique_ptr<TDragObjectEx> obj);
    ~TOVDragMimeData() override;
    TDragObjectEx* DragObject() const { return FObject.get(); }

private:
    std::unique_ptr<TDragObjectEx> FObject;
};

// The drag object a drag carries, nullptr for foreign data (another
// program's drag, or mime data without one of ours).
TDragObjectEx* DragObjectOf(const QMimeData* data);
template <typename T>
T* DragObjectAs(const QMimeData* data)
{
    return dynamic_cast<T*>(DragObjectOf(data));
}
