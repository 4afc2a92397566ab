#pragma once
// Room objects that move as one block: a selection dragged with the mouse or
// stepped with the keys. The block stops as a whole at the top and left
// edges, so that it keeps its shape there (each object alone would stop at
// 0 and the others would pile onto it).

#include "foundation/ovtypes.h"

#include <QList>

#include <algorithm>
#include <cstdint>

class TOV_Object;

// How a block of objects that moves meets the top and left edges. Either way
// it stops at 0 as a whole, keeping its shape.
enum class TEdgeStop : std::uint8_t {
    // A block that stands over the edge already (a room's label may) is not
    // pushed back by a step towards it: it only stops.
    Hold,
    // A block that stands over the edge comes back onto it with any step
    // (a card keeps its objects on the card).
    PullIn,
};

// The part of `step` that a block whose edge stands at `start` moves by
// (room units or millimetres).
template <class N>
N EdgeStopStep(N start, N step, TEdgeStop stop)
{
    if (stop == TEdgeStop::PullIn)
        return std::max(step, -start);
    if (step >= 0 || static_cast<double>(start) + step >= 0)
        return step;
    return start > 0 ? -start : 0;
}

class TOV_DragObjectList {
public:
    // The objects are not owned.
    explicit TOV_DragObjectList(const QList<TOV_Object*>& list); // CreateFromList

    const QList<TOV_Object*>& Items() const { return FItems; }
    // The items' bounding rectangle in their parent's units (left, top,
    // width, height); all 0 without items.
    const TXYWH& Rect() const { return FRect; }
    TPoint ETopLeft() const { return {FRect.x, FRect.y}; }
    void UpdateBounds();
    // The step (x, y) shortened so that the block's left and top do not go
    // below 0.
    TPoint ClampStep(int x, int y) const;
    // Every item moves by the clamped step.
    void MoveRelative(int x, int y);
    void MoveAbsolute(int x, int y);

private:
    QList<TOV_Object*> FItems;
    TXYWH FRect{0, 0, 0, 0};
};
