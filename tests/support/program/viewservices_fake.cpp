/*
 * Each call is recorded by name first, then the state a room and its window share is kept up:
 * which object blinks and which room holds this view.
 */
#include "support/program/viewservices_fake.h"

#include "rooms/roomgroup.h"

void TFakeViewControl::SetBlinkObject(TOV_Object* obj)
{
    calls << QStringLiteral("SetBlinkObject");
    if (blinkObject)
        blinkObject->SetBlinking(false);
    blinkObject = obj;
    if (obj)
        obj->SetBlinking(true);
}

TFakeTableView::~TFakeTableView()
{
    if (room)
        room->RemoveView(this);
}

void TFakeTableView::SetRoom(TOV_Group* newroom)
{
    calls << QStringLiteral("SetRoom");
    // Setting the same room again must not unregister the view from it.
    if (room && room != newroom)
        room->RemoveView(this);
    canvas.ClearSelection();
    canvas.FContextObject = nullptr;
    room = newroom;
    canvas.SetObjTree(newroom);
}

void TFakeTableView::TreeChanged()
{
    calls << QStringLiteral("TreeChanged");
    ++treeChanges;
    canvas.FContextObject = nullptr;
}
