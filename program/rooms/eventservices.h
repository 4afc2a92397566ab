#pragma once
// The classes of the event and of the later room-object kinds, as the room
// object model reaches them. Each is an interface (named I... or as the
// abstract base of the real class); the subsystem that builds the real class
// implements it and installs its instance in EventServices(). Tests install
// the fakes of eventservices_fake.h.
//
// Real class names stay as they are (TOV_LabelObject, TTableLibrary,
// TOV_SegmentObject, TEventDataset, ...): they implement these interfaces.

#include "foundation/ovtypes.h"
#include "rooms/roomobject.h"

#include <QRgb>
#include <QString>

#include <cstdint>
#include <functional>

class TEventDataset;
class TRoom;

// ---------------------------------------------------------------------------
// Info labels (TOV_LabelObject derives from TInfoLabelBase, roomobject.h)

enum TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TEnumSet<TFontStyle, std::uint8_t>;

// Creates an info label linked to `linkedobject` (and added to its labels):
// x, y relative to the linked object's top-left corner, as
// TOV_LabelObject.Create does.
using TInfoLabelFactory = std::function<TInfoLabelBase*(int x, int y, const QString& text, const QString& fontname,
                                                        TOV_Object* linkedobject, int fontsize, TFontStyles fontstyle,
                                                        QRgb fontcolor, TAlignment alignment)>;

// ---------------------------------------------------------------------------
// Table-designer segment objects (TOV_SegmentObject, type ovSegment)

class ISegmentObject {
public:
    virtual ~ISegmentObject() = default;
    // The segment type (TTableSegmentType, roomxml.h).
    virtual std::uint8_t SegmentType() const = 0;
};

// ---------------------------------------------------------------------------
// The object library (TTableLibrary)

class ITableLibrary {
public:
    virtual ~ITableLibrary() = default;
    // A name no library object has, made from `name`.
    virtual QString getUniqueName(const QString& name) = 0;
    // The library accepts the name for a new or renamed object.
    virtual bool IsValidName(const QString& name) = 0;
    // The object is in the library's object list.
    virtual bool Contains(TOV_Object* obj) = 0;
    // Appends obj (owned from then on) under name with its texts and flag.
    virtual void AddObject(TOV_Object* obj, const QString& name, const QString& desc, const QString& category,
                           bool bUserObject) = 0;
    // obj (owned) takes substobj's place; the caller frees substobj.
    virtual void SubstObject(TOV_Object* substobj, TOV_Object* obj, const QString& name, const QString& desc,
                             const QString& category, bool bUserObject) = 0;
    // The object's entry in the list takes the new name.
    virtual void RenameObject(TOV_Object* obj, const QString& newname) = 0;
    virtual void SetUserObjectsModified(bool modified) = 0;
    virtual void AddCategoryObjectThumbnail(const QString& category, const QString& name, TOV_Object* obj) = 0;
    // The thumbnails named oldname in both lists of the category take newname.
    virtual void RenameThumbnails(const QString& category, const QString& oldname, const QString& newname) = 0;
    // Writes the user objects to the file when they changed.
    virtual void SaveUserObjects(const QString& filename) = 0;
};

// ---------------------------------------------------------------------------
// Installed implementations

struct TEventServices {
    TInfoLabelFactory labelFactory;     // nullptr: AddObjectLabel makes none
    ITableLibrary* tableLibrary = nullptr;
};

TEventServices& EventServices();
