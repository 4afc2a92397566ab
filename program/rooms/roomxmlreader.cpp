// The element table of room-object XML (see roomxmlreader.h).

#include "rooms/roomxmlreader.h"

#include <QHash>

namespace {

QHash<QString, TRoomElementHandler>& registry()
{
    // Built on the first call, so classes may register from static initialisers in other files
    // whatever order those run in.
    static QHash<QString, TRoomElementHandler> handlers;
    return handlers;
}

} // namespace

void RegisterRoomElement(const QString& name, TRoomElementHandler handler)
{
    registry().insert(name.toLower(), std::move(handler));
}

void UnregisterRoomElement(const QString& name) { registry().remove(name.toLower()); }

const TRoomElementHandler* FindRoomElement(const QString& name)
{
    auto it = registry().constFind(name.toLower());
    // The pointer leads into the hash itself; a later registration or removal may invalidate it.
    return it == registry().constEnd() ? nullptr : &*it;
}
