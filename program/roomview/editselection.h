#pragma once
// The selection of an edit canvas: the objects in the order the user
// selected them, each marked as selected (SetSelected) while it is in. The
// room canvas, the table designer's canvas and the card canvas keep theirs
// in one; T is a room object or a card object (any type with SetSelected
// that a TRef can hold). The list holds handles, so an object that leaves
// its tree drops out by itself.

#include "foundation/objectref.h"

#include <QList>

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
    // The list empties and leaves the marks alone (their tree cleared them,
    // or the tree is no longer shown).
    void Forget() { FItems.clear(); }

private:
    TRefList<T> FItems;
};
