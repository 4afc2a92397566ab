#pragma once
// The guest overlay of a drawn room, table or object group: for every
// occupied seat below the object, the guest's name beside the seat and lines
// to the guests he or she is linked with. The room view draws it over the
// room root after the objects; pictures of single tables draw it over the
// table and size the picture with GuestNamesBounds.

#include "foundation/ovtypes.h"
#include "rooms/roomobject.h"

class QPainter;

// Draws the overlay of the seats below `obj` with the object's top-left
// corner at (x, y) of `g`: links with voPosGuestLinks / voNegGuestLinks,
// names with voGuestLabelsFull / voGuestLabelsFirst / voGuestLabelsLast.
void DrawGuestOverlay(TOV_Object* obj, QPainter& g, int x, int y, TViewOptions viewoptions);

// The bounds of every name box DrawGuestOverlay would draw for `obj`, left
// and top relative to the object's top-left corner; the empty rectangle at
// that corner when it would draw none.
void GuestNamesBounds(TOV_Object* obj, QPainter& g, int x, TXYWH& rect, TViewOptions viewoptions, int y);
