#pragma once
// The one place a window keeps its pointers to room objects. The window
// registers its pointer members (single pointers and lists) once; the
// holder follows the removal notices of the rooms or designs the window
// shows (roomnotifier.h) and clears every registered pointer into an object
// that goes, before the object is freed.
//
//   class TMyCanvas {
//       TOV_Object* FContext = nullptr;
//       QList<TOV_Object*> FSelection;
//       TRoomObjectRefs FRefs;
//   };
//   FRefs.Track(FContext);
//   FRefs.Track(FSelection);
//   FRefs.Follow(room);                 // the room shown (nullptr: none)
//   FRefs.OnForgotten = [this](TOV_Object*) { update(); };
//
// The table designer follows its design root and the room of the table it
// works on: Follow({designRoot, tableRoom}).

#include "rooms/roomnotifier.h"

#include <QList>
#include <QMetaObject>

#include <functional>
#include <initializer_list>
#include <vector>

class TRoomObjectRefs {
public:
    TRoomObjectRefs() = default;
    ~TRoomObjectRefs();
    TRoomObjectRefs(const TRoomObjectRefs&) = delete;
    TRoomObjectRefs& operator=(const TRoomObjectRefs&) = delete;

    // Registers a pointer member; it must live as long as this holder.
    template <class T>
    void Track(T*& ref)
    {
        FClearers.push_back([&ref](const TOV_Object* removed) {
            if (!ref || (removed && !RemovedWith(ref, removed)))
                return false;
            ref = nullptr;
            return true;
        });
    }
    // Registers a list member; entries that go are taken out of it.
    template <class T>
    void Track(QList<T*>& list)
    {
        FClearers.push_back([&list](const TOV_Object* removed) {
            return list.removeIf([removed](T* o) { return !removed || RemovedWith(o, removed); }) > 0;
        });
    }

    // Follows the notices of these roots (nullptrs are skipped), instead of
    // those followed before.
    void Follow(std::initializer_list<TOV_Group*> roots);
    void Follow(TOV_Group* root) { Follow({root}); }
    void StopFollowing();

    // Clears every registered pointer that goes with `removed`.
    void Forget(const TOV_Object* removed);
    // Clears every registered pointer.
    void ForgetAll();

    // Called after a notice cleared at least one pointer, with the object
    // that goes (still intact).
    std::function<void(TOV_Object* removed)> OnForgotten;

private:
    bool clear(const TOV_Object* removed);

    std::vector<std::function<bool(const TOV_Object*)>> FClearers;
    std::vector<QMetaObject::Connection> FConnections;
};
