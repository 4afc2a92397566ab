#pragma once
// The later room-object classes as tables and the table factory reach them:
// the dance floor (TOV_Dancefloor), the table designer's objects
// (TOV_SegmentObject, TOV_TEObjectGroup) and the reader that builds room
// objects from XML text. The subsystems that build the real classes
// implement these interfaces and install them in TableServices(); tests
// install fakes.

#include "rooms/segment.h"
#include "rooms/table.h"

#include <QByteArray>
#include <QList>

#include <functional>

class TOV_ObjectGroup;

// ---------------------------------------------------------------------------
// The dance floor: built like a table from segments and creation parameters,
// but without seats. TOV_Dancefloor derives from TOV_Object and this.

class IDancefloor {
public:
    virtual ~IDancefloor() = default;

    // The floor as a room object (type ovDancefloor).
    virtual TOV_Object* DancefloorObject() = 0;
    virtual TTableShape TableShape() const = 0;
    virtual void SetTableShape(TTableShape shape) = 0;
    virtual TSegmentImageList* SegmentImages() const = 0;
    virtual void SetSegmentImages(TSegmentImageList* style) = 0;
    virtual const TTableParams& CreationParams() const = 0;
    virtual void SetCreationParams(const TTableParams& params) = 0;
    virtual const TXYWH& LabelBox() const = 0;
    virtual void SetLabelBox(const TXYWH& r) = 0;
    // A new tile segment at (x, y) sized as the style's tile.
    virtual TTableSegment* AddSegment(int x, int y, TTableSegmentType segtype, bool bWithSeat) = 0;
    // Appends an existing segment (owned from then on).
    virtual void AppendSegment(TTableSegment* segment) = 0;
    // One quarter turn clockwise; mirroring (which a floor ignores).
    virtual void rotate() = 0;
    virtual void mirror(bool bX, bool bY) = 0;
    // The rebuild step of a resize: take over the segments, creation
    // parameters, width, height and label box of `rebuilt` (which is left
    // empty and freed by the caller), free the own children and seat list,
    // release the cached drawing and announce the tree change.
    virtual void TakeOverLayout(IDancefloor& rebuilt) = 0;
};

// Makes a new dance floor without parent over ARect.
using TDancefloorMaker = std::function<IDancefloor*(const TXYWH& ARect)>;

// ---------------------------------------------------------------------------
// The table designer's objects (TOV_SegmentObject, TOV_TEObjectGroup).

class ITableDesignObjects {
public:
    virtual ~ITableDesignObjects() = default;
    // A TOV_TEObjectGroup over ARect under aParent.
    virtual TOV_ObjectGroup* CreateTEObjectGroup(TOV_Object* aParent, const TXYWH& ARect) = 0;
    // TOV_SegmentObject.CreateSegment: a segment object of the table segment
    // under aParent; `style` stands in for a segment without its own tiles.
    virtual TOV_Object* CreateSegment(TOV_Object* aParent, const TTableSegment& segment, TSegmentImageList* style) = 0;
    // TOV_SegmentObject.CreateLabel: a table-text segment object over ARect.
    virtual TOV_Object* CreateLabel(TOV_Object* aParent, const TXYWH& ARect) = 0;
    // The table segment a design object stands for (caller owns it), nullptr
    // for an object that is no segment object or gives none (polygons).
    virtual TTableSegment* CreateTableSegment(TOV_Object* segmentobject) = 0;
    // The object is a table-designer segment object.
    virtual bool IsSegmentObject(TOV_Object* obj) = 0;
};

// ---------------------------------------------------------------------------
// The event reader's object builder: the first object of the XML text of one
// object element, detached from the temporary room it was read into; nullptr
// when the text holds none.
using TRoomObjectReader = std::function<TOV_Object*(const QByteArray& xmltext)>;

// ---------------------------------------------------------------------------

struct TTableServices {
    TDancefloorMaker dancefloorMaker;           // empty: the factory makes no dance floor
    ITableDesignObjects* tableDesign = nullptr; // nullptr: no designer copies, no custom tables
    TRoomObjectReader objectReader;             // empty: CreateFromXML gives nullptr
};

TTableServices& TableServices();
