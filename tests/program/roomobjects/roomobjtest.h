#pragma once
// Helpers of the room-object tests: XML text of an object, reading object
// text back, and pictures drawn offscreen.

#include "event/roomreader.h"
#include "rooms/roomobject.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

// The object's XML text (as tabletestenv.h writes it).
#include "program/tables/tabletestenv.h"

// The first object read from the text (owned by the result's root).
inline TOV_Object* FirstObject(const TRoomReadResult& r)
{
    return r.root && r.root->ChildCount() > 0 ? r.root->ChildAt(0) : nullptr;
}

// The object drawn at its own place onto a white w x h image.
inline QImage DrawnObject(TOV_Object& o, int w, int h, TDrawState ds = dsScreenRender)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    o.DrawGPObject(p, o.ELeft(), o.ETop(), TViewOptions{}, vmGuestMode, ds, nullptr);
    p.end();
    return img;
}
