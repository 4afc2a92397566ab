#pragma once
// How the holders of room objects learn that objects go. Every room root
// and table-design root (TOV_Group, roomgroup.h) owns one TRoomNotifier.
// Room objects are freed only through their root's operations (RemoveObject,
// RemoveObjects, GroupObjects, UngroupObject, ... of roomgroup.h; the table
// factory's rebuilds), and each of those announces every object before it is
// freed. Windows never delete a room object themselves.
//
// A holder (a room canvas, the table designer, a dialog) keeps the objects
// in handles (TRef, TRefList of foundation/objectref.h), which the notifier
// clears right after announcing the removal; a holder that must act on it
// (end an operation, drop a row) connects to the signals:
//
//   connect(room->Notifier(), &TRoomNotifier::aboutToBeRemoved, this, [this](TOV_Object* gone) {
//       if (RemovedWith(FHeld.get(), gone))
//           endOperation();
//   });
//
// The event (event/eventnotifier.h) passes every room's notices on, so that
// a holder of objects of several rooms connects once. Notices are sent
// synchronously, before anything is freed, and never muted (not while a
// file is read either).

// TOV_Object is complete here: connecting to the signals needs it.
#include "rooms/roomobject.h"

#include <QObject>

class TOV_Group;

class TRoomNotifier : public QObject {
    Q_OBJECT
public:
    explicit TRoomNotifier(TOV_Group* root);

    // The room or design root the notices are about.
    TOV_Group* Root() const { return FRoot; }

    // Tells every holder that `obj` goes, with its children, seats and info
    // labels: first tableAboutToBeRemoved for each table among them, then
    // aboutToBeRemoved(obj); then clears every handle (foundation/objectref.h)
    // to them. The caller frees the objects right after.
    void AnnounceRemoval(TOV_Object* obj);
    // The object tree changed (objects added, removed, regrouped, tables
    // renumbered): treeChanged.
    void AnnounceTreeChange();
    // A seat's role changed: seatsChanged.
    void AnnounceSeatChange();

signals:
    // `obj` is about to be freed, and with it everything for which
    // RemovedWith(object, obj) holds. The objects are still intact.
    void aboutToBeRemoved(TOV_Object* obj);
    // A table (a TOV_Table or a table group) among the objects about to be
    // freed; sent before aboutToBeRemoved.
    void tableAboutToBeRemoved(TOV_Object* table);
    // After a change of the object tree.
    void treeChanged();
    // After a change of a seat's role.
    void seatsChanged();

    // What every window showing the room or design does next; sent by the
    // root's view methods (InvalidateViews, FitViewSize, ... of roomgroup.h).
    // Paint the room again.
    void repaintRequested();
    // Fit the canvas to the room's content.
    void fitRequested();
    // The texts of the program changed language.
    void textsChanged();
    // The colour scheme changed.
    void coloursChanged();
    // The room's name changed (window captions).
    void nameChanged();
    // The help lines changed (rulers).
    void rulersChanged();
    // Let `obj` blink (nullptr: nothing blinks any more).
    void blinkRequested(TOV_Object* obj);
    // Scroll `obj` into view.
    void scrollRequested(TOV_Object* obj);

private:
    TOV_Group* FRoot;
};

// True when `held` goes when `removed` is freed: it is `removed`, lies below
// it, or is an info label of one of these. Both must still be alive.
bool RemovedWith(const TOV_Object* held, const TOV_Object* removed);

// The object that owns `obj` in its tree: its parent, or for an info label
// the object it is linked to; nullptr for a root.
TOV_Object* TreeOwnerOf(const TOV_Object* obj);

// The root of the room or table design `obj` stands in (through the owners
// of info labels too); nullptr for an object outside one.
TOV_Group* RoomRootOf(TOV_Object* obj);

// The notifier of that root, nullptr outside a room or design.
TRoomNotifier* RoomNotifierOf(TOV_Object* obj);
