#pragma once
// A model object carried in a QVariant: the subject a command acts on
// while it runs (TProgramState::RunCommand), an object an item of a list
// stands for. It travels as a handle of the object's own type, so a reader
// gets only the kind of object it asks for, and nothing once the object
// went.
//
//   ps->RunCommand(QStringLiteral("SEATGUEST"), RefVariant(room));
//   if (TOV_Group* room = RefTarget<TOV_Group>(action->data()))
//       ...

#include "foundation/objectref.h"

#include <QMetaType>
#include <QVariant>

// A handle to `object` (nullptr: an empty variant).
template <class T>
QVariant RefVariant(T* object)
{
    return object ? QVariant::fromValue(TRef<T>(object)) : QVariant();
}

// The object that a variant made by RefVariant<T> holds; nullptr when it
// holds none, another kind, or one that went.
template <class T>
T* RefTarget(const QVariant& data)
{
    if (data.metaType() != QMetaType::fromType<TRef<T>>())
        return nullptr;
    return static_cast<const TRef<T>*>(data.constData())->get();
}
