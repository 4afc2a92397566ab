// The pointers a window keeps to room objects, cleared by removal notices.

#include "rooms/roomobjectrefs.h"

#include "rooms/roomgroup.h"

// The handlers capture this and give Qt no context object to watch, so they must be cut here, or a
// later notice would call into a destroyed holder.
TRoomObjectRefs::~TRoomObjectRefs() { StopFollowing(); }

void TRoomObjectRefs::Follow(std::initializer_list<TOV_Group*> roots)
{
    StopFollowing();
    for (TOV_Group* root : roots) {
        if (!root)
            continue;
        FConnections.push_back(
            QObject::connect(root->Notifier(), &TRoomNotifier::aboutToRemove, [this](TOV_Object* removed) {
                if (clear(removed) && OnForgotten)
                    OnForgotten(removed);
            }));
    }
}

void TRoomObjectRefs::StopFollowing()
{
    for (const QMetaObject::Connection& c : FConnections)
        QObject::disconnect(c);
    FConnections.clear();
}

bool TRoomObjectRefs::clear(const TOV_Object* removed)
{
    bool any = false;
    // The clearer stands left of the || so that it runs even after an earlier one returned true.
    for (const auto& c : FClearers)
        any = c(removed) || any;
    return any;
}

void TRoomObjectRefs::Forget(const TOV_Object* removed)
{
    // To the clearers null means every pointer, so it must not get through here.
    if (removed)
        clear(removed);
}

void TRoomObjectRefs::ForgetAll() { clear(nullptr); }
