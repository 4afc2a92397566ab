#pragma once
// The elements of room-object XML (room files, the room template, single
// object elements, clipboard text). The program's one reader of its XML
// vocabulary is the event file reader (event/eventparser.h; its room-model
// face is event/roomreader.h). Classes register the elements they read:
//
//   RegisterRoomElement("table", {start, end, text});
//
// `start` gets the open object (the object of the nearest enclosing element
// that opened one, or the target parent at the top) and the attributes; it
// returns the object the element opens (created under the open object), or
// nullptr when the element opens none (a segment of the open table): then
// the open object stays the same for the element's children. `end` runs at
// the end of an element that opened an object, `text` for its character
// data.
//
// The reader itself handles "room" (the room's name), "help-line",
// "printarea", "group" (the room root's own element: its objects go to the
// room being read), "object-group", "orvanel-room", "METADATA" (its child
// elements become fields of the open object's metadata) and "guest-ref".
// Elements nobody registered are kept whole where objects stand (inside a
// room or an object's element, and the object kinds of the vocabulary
// anywhere under the root): the text of the element becomes a
// TOV_KeptElement (rooms/keptelement.h) and is written back unchanged.
// Other unknown elements are ignored (their content is read). An object
// element outside any room has no owner and is skipped with a warning.
//
// Everything read is built under a new root, never in an open document; a
// text that does not parse completely gives nothing but the error.

#include "rooms/roomxml.h"

#include <QString>

#include <functional>

struct TRoomElementHandler {
    std::function<TOV_Object*(TOV_Object* open, const TXmlAttribs& attribs)> start;
    std::function<void(TOV_Object* obj)> end;
    std::function<void(TOV_Object* obj, const QString& text)> text;
};

// Element names compare without regard to letter case. A later
// registration of a name replaces the earlier one.
void RegisterRoomElement(const QString& name, TRoomElementHandler handler);
void UnregisterRoomElement(const QString& name);
// The handler registered for the element name, or nullptr.
const TRoomElementHandler* FindRoomElement(const QString& name);
