#pragma once
// Objects that hold other room objects: the common base TOV_GroupBase, the
// user-made object group TOV_ObjectGroup (moves, turns and is copied as one;
// as a table group with more than one table it counts as one table), and the
// plain non-owning list TOV_ObjectList that carries selections.
// The room root TOV_Group is in roomgroup.h.

#include "rooms/roomobject.h"

class TOV_Guest;
class TXmlAttribs;

// The seat choice of tables and table groups over seats in seat order: the
// first free seat of the guest's role, else (unless the guest already sits
// on one of them) the first free seat. True when the guest sits on one of
// the seats afterwards.
bool SeatGuestBySeatChoice(const QList<TOV_Seat*>& seats, TOV_Guest* guest);

// A list of room objects that it does not own.
class TOV_ObjectList : public QList<TOV_Object*> {
public:
    using QList<TOV_Object*>::QList;
    // WriteXML of every listed object in list order.
    void WriteXML(QIODevice& textfile);
};

class TOV_GroupBase : public TOV_Object {
public:
    TOV_GroupBase(TObjectType objtyp, TOV_Object* aParent, const TXYWH& ARect);

    QString ReadEObjectTypeID() override;
    void DrawGPObject(QPainter& g, int x, int y, TViewOptions viewoptions, TViewmode viewmode, TDrawState drawstate,
                      const TXYWH* cliprect) override;

    // Numbers the unlabelled tables among the children with the running
    // counter c (a table group counts as one table).
    virtual void RenumTables(int& c);
    int TableCount();
    // The table with that number in the order of TableCount, or nullptr.
    TOV_Object* GetTableAt(int index);
    // Ordering hook of the table-designer groups.
    virtual void SortObjects() {}
};

class TOV_ObjectGroup : public TOV_GroupBase {
public:
    TOV_ObjectGroup(TOV_Object* aParent, const TXYWH& ARect);
    // A group of copies of the listed objects (which share one parent); the
    // listed objects are left moved, the caller frees them, decides on the
    // table-group flag, renumbers seats and runs TreeChange.
    static TOV_ObjectGroup* CreateFromList(const QList<TOV_Object*>& objlist, TOV_Object* aParent, bool bCopyGuests);
    static TOV_ObjectGroup* CreateFromXML(TOV_Object* aParent, const TXmlAttribs& xmlattribs);

    bool ETableGroup() const { return FTableGroup; }
    void SetETableGroup(bool v) { FTableGroup = v; }
    QString AutoName();

    QString ReadEObjectTypeID() override;
    TOV_Object* CreateCopy(TOV_Object* aParent, bool bCopyGuests) override;
    TOV_Object* CreateTableEditorCopy(TOV_Object* aParent) override;
    TOV_Object* GetObjectAt(const TPoint& pt, const QTransform& g, QTransform& gt, bool bSelected, bool bSearchInGroups,
                            int& hitarea) override;
    void WriteXMLAttributes(QIODevice& textfile) override;
    void RenumSeats(int& sc) override;
    bool IsTable() override;
    bool HasGuests() override;
    QString ReadETableID() override;
    double CalculateScore() override;

    // Dissolves the group into its parent, keeping the members' look and
    // place; the caller frees the emptied group and renumbers the seats.
    void Ungroup();
    // Seats the guest at the table group by the seat-choice rule of tables.
    bool SetGuest(TOV_Guest* guest);
    int OccupiedSeatCount();

protected:
    QList<TOV_Object*> FSeats; // kept for the table-group logic; not filled here
    bool FTableGroup = false;
};
