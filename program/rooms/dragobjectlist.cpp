/*
 * Moves a list of room objects as one block, measured by the rectangle around them. Steps are
 * limited against that stored rectangle, not against the items, so UpdateBounds must run after
 * other code moves or resizes an item. Absolute moves are turned into relative ones.
 */
#include "rooms/dragobjectlist.h"

#include "rooms/roomobject.h"

#include <algorithm>
#include <climits>

TOV_DragObjectList::TOV_DragObjectList(const QList<TOV_Object*>& list) : FItems(list) { UpdateBounds(); }

void TOV_DragObjectList::UpdateBounds()
{
    if (FItems.isEmpty()) {
        FRect = {0, 0, 0, 0};
        return;
    }
    long long l = FItems.front()->ELeft(), t = FItems.front()->ETop(), r = l, b = t;
    for (const TOV_Object* o : FItems) {
        l = std::min<long long>(l, o->ELeft());
        t = std::min<long long>(t, o->ETop());
        // Summed in 64 bits, since left plus width can pass the int range.
        r = std::max(r, static_cast<long long>(o->ELeft()) + o->EWidth());
        b = std::max(b, static_cast<long long>(o->ETop()) + o->EHeight());
    }
    FRect = {static_cast<int>(l), static_cast<int>(t), static_cast<int>(std::min<long long>(r - l, INT_MAX)),
             static_cast<int>(std::min<long long>(b - t, INT_MAX))};
}

TPoint TOV_DragObjectList::ClampStep(int x, int y) const
{
    if (FItems.isEmpty())
        return {x, y};
    return {EdgeStopStep(FRect.x, x, TEdgeStop::Hold), EdgeStopStep(FRect.y, y, TEdgeStop::Hold)};
}

void TOV_DragObjectList::MoveRelative(int x, int y)
{
    const TPoint step = ClampStep(x, y);
    for (TOV_Object* o : FItems)
        o->MoveRelative(step.x, step.y);
    UpdateBounds();
}

void TOV_DragObjectList::MoveAbsolute(int x, int y)
{
    const auto step = [](int to, int from) {
        return static_cast<int>(std::clamp<long long>(static_cast<long long>(to) - from, INT_MIN, INT_MAX));
    };
    // MoveRelative still shortens this step: from x = 30 to -10, the step -40 becomes -30.
    MoveRelative(step(x, FRect.x), step(y, FRect.y));
}
