#pragma once
// The selection of an edit canvas: the objects in the order the user
// selected them, each marked as selected (SetSelected) while it is in. The
// room canvas, the table designer's canvas and the card canvas keep theirs
// in one; T is a room object or a card object (any type with SetSelected
// that a TRef can hold). The list holds handles, so an object that leaves
// its tree drops out by itself. It hit-tests its objects and moves them as
// one block that stops at the edges.

#include "foundation/objectref.h"
#include "rooms/dragobjectlist.h"
#include "rooms/roomobject.h"

#include <QList>
#include <QPointF>

#include <algorithm>

// What the edit machinery needs of an object type besides SetSelected: its
// units (Coord), its top-left corner in its parent's units, a move by a step,
// how a moved block meets the edges, and the part of the object under a
// point of the canvas's units (HitTest: the region and the point the object
// answers; false for none). Each canvas specialises it for its objects.
template <class T>
struct TEditObjectTraits;

template <class T>
class TEditSelection {
public:
    // The objects still there, in the order they were selected.
    QList<T*> Objects() const { return FItems.Objects(); }
    bool IsEmpty() const { return FItems.isEmpty(); }
    qsizetype Size() const { return FItems.size(); }
    bool Contains(const T* obj) const { return FItems.contains(obj); }
    T* First() const { return FItems.first(); }
    // The object selected last; nullptr without one.
    T* Last() const
    {
        const QList<T*> objs = Objects();
        return objs.isEmpty() ? nullptr : objs.last();
    }

    // `obj` joins at the end, marked; nothing when it is in already.
    void Add(T* obj)
    {
        if (!obj || FItems.contains(obj))
            return;
        FItems.append(obj);
        obj->SetSelected(true);
    }
    // `obj` leaves, unmarked.
    void Remove(T* obj)
    {
        if (!obj)
            return;
        FItems.removeAll(obj);
        obj->SetSelected(false);
    }
    // Every mark goes, the one selected last first, and the list empties.
    void Clear()
    {
        const QList<T*> objs = Objects();
        for (qsizetype i = objs.size() - 1; i >= 0; --i)
            objs[i]->SetSelected(false);
        Forget();
    }
    // The part of a selected object under `p` (the canvas's units); where
    // several are hit, the one selected last wins. `item` the object hit
    // (nullptr: none), `objpt` the point it answered (`p` for none).
    THitTestRegion HitTest(const QPointF& p, T*& item, QPointF& objpt) const
    {
        item = nullptr;
        objpt = p;
        THitTestRegion region = htNone;
        for (T* o : Objects()) {
            QPointF at;
            THitTestRegion r = htNone;
            if (TEditObjectTraits<T>::HitTest(*o, p, at, r) && r != htNone) {
                region = r;
                item = o;
                objpt = at;
            }
        }
        return region;
    }
    // Every object moves by (dx, dy), shortened so that the selection stops
    // at the top and left edges as one block; false when the step came to
    // nothing (or there is no selection).
    bool MoveAsBlock(typename TEditObjectTraits<T>::Coord dx, typename TEditObjectTraits<T>::Coord dy)
    {
        using Traits = TEditObjectTraits<T>;
        const QList<T*> objs = Objects();
        if (objs.isEmpty())
            return false;
        auto left = Traits::Left(*objs.first()), top = Traits::Top(*objs.first());
        for (const T* o : objs) {
            left = std::min(left, Traits::Left(*o));
            top = std::min(top, Traits::Top(*o));
        }
        dx = EdgeStopStep(left, dx, Traits::EdgeStop);
        dy = EdgeStopStep(top, dy, Traits::EdgeStop);
        for (T* o : objs)
            Traits::Move(*o, dx, dy);
        return dx != 0 || dy != 0;
    }
    // The list empties and leaves the marks alone (their tree cleared them,
    // or the tree is no longer shown).
    void Forget() { FItems.clear(); }

private:
    TRefList<T> FItems;
};
