// Saving room objects into the user's object library, and the small drawing
// and parsing functions the room object classes share.

#include "rooms/roomobject.h"

TOV_Object* TOV_Object::AddCopyToCategory(const QString&, TOV_Object*)
{
    return nullptr;
}

int TOV_Object::RemoveSeatRole(int, bool)
{
    return 0;
}
