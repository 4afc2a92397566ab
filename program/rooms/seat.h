#pragma once
// A seat: one chair, a room object of type ovChair, normally a child of a
// table, and the place where a guest sits. It knows the side of its table it
// stands on, whether it is a round chair, where the guest's name is written,
// which role a guest needs to sit on it and its seat number; it draws the
// chair, the guest on it and the marks around it, and writes itself with the
// key of its guest.
//
// The seat's guest and the guest's seat always point at each other or are
// both nil: occupancy changes only through SetGuest, setGuestInternal,
// removeGuest (the guest's half) and ClearSeat.

#include "rooms/roomobject.h"
#include "rooms/roomxml.h"
#include "rooms/segment.h" // TSeatOrientation, TSeatLabelPosition, seat tile types

#include <QString>

#include <cstdint>

class IEventData;
class TOV_Guest;
class TOV_Table;
struct TStringFormat;

// A seat role id: -1..2047, below 1 meaning "no role".
using TSeatRole = std::int16_t;

class TOV_Seat : public TOV_Object {
public:
    // The plain room-object constructor (what the table factory uses): seat
    // role 0, square, soLeftOfTable, slpOnTop.
    TOV_Seat(TOV_Object* aParent, const TXYWH& ARect);
    // A seat with side, label position and round flag; seat role -1.
    static TOV_Seat* CreateSeat(TOV_Object* aParent, const TXYWH& ARect, TSeatOrientation aOrient,
                                TSeatLabelPosition aLabelPos, bool bCircSeat);
    static TOV_Seat* CreateSeatFromXML(TOV_Object* aParent, const TXmlAttribs& xmlattribs);
    // Clears the guest's seat (the guest is told nothing else).
    ~TOV_Seat() override;

    // ---- Guest --------------------------------------------------------------------
    TOV_Guest* GetGuest() const { return FGuest; }
    // The event the seat belongs to: its guest's, else its room's (nullptr
    // for a seat of no event's room).
    IEventData* Event();
    TOV_Guest* EGuest() const { return FGuest; }
    bool IsOccupied() const { return FGuest != nullptr; }
    // The seat's role admits the guest.
    bool CanSeatGuest(TOV_Guest* guest);
    // Seats the guest after the role check. The guest that sat here before;
    // nil when the seat was empty or the guest was refused.
    TOV_Guest* SetGuest(TOV_Guest* guest);
    // Without role check and window updates (seating engine).
    TOV_Guest* setGuestInternal(TOV_Guest* guest);
    // The guest's half of leaving: the seat becomes empty.
    void removeGuest(TOV_Guest* guest);
    // Unseats the guest sitting here.
    void ClearSeat();
    // The guest's half of sitting down: only TOV_Guest calls it.
    void AttachGuest(TOV_Guest* guest) { FGuest = guest; }
    // The room's views are repainted.
    void Update();

    // ---- Properties -----------------------------------------------------------------
    TSeatRole ESeatRole() const { return FSeatRole; }
    void SetESeatRole(int value);
    // Stores the role id as read (files, the factory); no check, no image.
    void SetSeatRoleRaw(int value) { FSeatRole = static_cast<TSeatRole>(value); }
    // The picture of the seat's role as the role has it now, the one the seat
    // paints; -1 without one.
    int SeatRoleImageIndex();
    TSeatOrientation ESeatOrient() const { return FSeatOrient; }
    void SetESeatOrient(TSeatOrientation o) { FSeatOrient = o; } // table turns and mirrors
    TSeatLabelPosition LabelPos() const { return FLabelPos; }
    void SetLabelPos(TSeatLabelPosition p) { FLabelPos = p; }
    TOV_Table* ETable() const { return FTable; }
    // The same as a room object (nil without table).
    TOV_Object* ETableObject() const;
    void SetETable(TOV_Table* table) { FTable = table; } // the table's AddSeat / RemoveSeat
    bool CircSeat() const { return FCircSeat; }
    void SetCircSeat(bool v) { FCircSeat = v; }
    const QString& SeatID() const { return FSeatID; }
    void SetSeatID(const QString& id) { FSeatID = id; }
    int MatrixIndex = 0;

    // The segment type of the seat's chair picture.
    TTableSegmentType SeatSegmentType() const;
    // Where the overlay writes the guest's name, and how it aligns it.
    void GetLabelAnchor(TPoint& point, TStringFormat& format);

    // ---- Overridden virtual operations --------------------------------------------------
    QString ReadEObjectTypeID() override;
    int ReadSeatCount() override { return 1; }
    int ReadRotAngle() override;
    QString ReadEDisplayName() override;
    void CalcSeatCount(int& totalcount, int& occupied) override;
    int GetSeats(QList<TOV_Seat*>& seatlist) override;
    void RenumSeats(int& sc) override;
    void DrawGPObject(QPainter& g, int x, int y, TViewOptions viewoptions, TViewmode viewmode, TDrawState drawstate,
                      const TXYWH* cliprect) override;
    void GetHintPos(TPoint& p) override;
    void WriteXML(QIODevice& textfile) override;
    void WriteXMLAttributes(QIODevice& textfile) override;
    TOV_Object* CreateCopy(TOV_Object* aParent, bool bCopyGuests) override;
    TOV_Object* CreateTableEditorCopy(TOV_Object* aParent) override;
    QString GetFieldValue(const QString& fieldname) override;

private:
    TOV_Guest* FGuest = nullptr;
    TSeatRole FSeatRole = 0;
    TSeatOrientation FSeatOrient = soLeftOfTable;
    TSeatLabelPosition FLabelPos = slpOnTop;
    TOV_Table* FTable = nullptr;
    bool FCircSeat = false;
    QString FSeatID;
};

// Registers the "seat" element (a seat of the open table, added to it) and
// the "guest-ref" element (the guest of that key of the seat's room's event
// is seated on the open seat) with the room-object reader (roomxmlreader.h).
void RegisterSeatElements();
