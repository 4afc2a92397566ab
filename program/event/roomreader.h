#pragma once
// The event file reader's room-model face: room files, the room template and
// object XML (a clipboard text, one library object). One reader for all the
// program's XML; the room objects it builds register their elements with
// RegisterRoomElement (rooms/roomxmlreader.h).
//
// Everything read is built under a new root, never in an open document; a
// text that does not parse completely gives nothing but the error.

#include "rooms/roomgroup.h"

#include <QByteArray>
#include <QString>

#include <memory>

struct TRoomReadResult {
    std::unique_ptr<TOV_Group> root; // nullptr on error
    QString error;                   // "message (line L, col C)" when root is nullptr
};

// A room file (the room template, a room the user imports): a room root
// named after the room element's description, with its help lines (and
// print areas, when the text has them) and objects, as ParseRoomXml
// (event/eventparser.h) reads the text. Seats come back empty: guests belong
// to an event, not to a room file. A file that cannot be read or parsed
// raises EEventFileError naming the file.
std::unique_ptr<TOV_Group> ParseRoomFile(const QString& path);

// The objects of XML text holding object elements (a clipboard text, one
// library object), built under a new root whose children they are. Guest
// references seat the guests of those keys of `guestEvent` (none without).
TRoomReadResult ReadRoomObjects(const QByteArray& data, IEventData* guestEvent = nullptr);

// Makes this reader the table factory's builder of objects from XML
// (TableServices().objectReader, rooms/tableservices.h).
void InstallRoomObjectReader();
