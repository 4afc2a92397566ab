#pragma once
// Reading room-object XML (room files, the room template, single object
// elements, clipboard text). The program's one reader of its XML vocabulary
// is the event file reader (event/eventparser.h); the functions below are
// its room-model face. Classes register the elements they read:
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

#include "rooms/roomgroup.h"
#include "rooms/roomxml.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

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

struct TRoomReadResult {
    std::unique_ptr<TOV_Group> root; // nullptr on error
    QString error;                   // "message (line L, col C)" when root is nullptr
};

// A room file: a room root named after the room element's description, with
// its help lines (and print areas, when the text has them) and objects.
// Seats come back empty: guests belong to an event, not to a room file.
TRoomReadResult ReadRoomXml(const QByteArray& data);
// Reads and parses the file; the error names the file.
TRoomReadResult ReadRoomFile(const QString& fileName);

// The objects of XML text holding object elements (a clipboard text, one
// library object), built under a new root whose children they are. Guest
// references seat the open event's guests of those keys.
TRoomReadResult ReadRoomObjects(const QByteArray& data);
