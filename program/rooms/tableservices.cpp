#include "rooms/tableservices.h"

#include "rooms/roomxmlreader.h"

namespace {

// The first object of the text, taken out of the temporary root it was read
// into (which frees everything else).
TOV_Object* readFirstObject(const QByteArray& xmltext)
{
    TRoomReadResult result = ReadRoomObjects(xmltext);
    if (!result.root || result.root->ChildCount() == 0)
        return nullptr;
    TOV_Object* first = result.root->ChildAt(0);
    result.root->RemoveChild(first);
    return first;
}

} // namespace

TTableServices& TableServices()
{
    static TTableServices services{{}, nullptr, readFirstObject};
    return services;
}
