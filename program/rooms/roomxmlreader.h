#pragma once
// A small reader that builds room objects from room-object XML (room files
// and single object elements) over the program's one XML reader.
//
// It stands in until the event file reader (TEventParser) exists, which will
// read event files, room files, the object library and clipboard text and
// call the same CreateFromXML constructors; that reader can take over the
// element table below as it is. Classes register the elements they read:
//
//   RegisterRoomElement("table", {start, end, text});
//
// `start` gets the open object (the object of the nearest enclosing element
// that opened one, or the target parent at the top) and the attributes; it
// returns the object the element opens (created under the open object), or
// nullptr when the element opens none (a segment of the open table): then
// the open object stays the same for the element's children. `end` runs at
// the end of an element that opened an object, `text` for its character
// data. An element nobody registered is skipped with everything inside it.
//
// Built in: "room" (the room's name), "help-line" (room help lines),
// "printarea", "group" (the room root: inside a "room" its attributes are
// not read, its elements go to the room being read), "object-group" and
// "METADATA" (its child elements become fields of the open object's
// metadata).
//
// Everything read is built under a new root, never in an open document; a
// file that does not parse completely gives nothing but the error.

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
TRoomReadResult ReadRoomXml(const QByteArray& data);
// Reads and parses the file; the error names the file.
TRoomReadResult ReadRoomFile(const QString& fileName);

// The objects of XML text holding object elements (a clipboard text, one
// library object), built under a new root whose children they are.
TRoomReadResult ReadRoomObjects(const QByteArray& data);
