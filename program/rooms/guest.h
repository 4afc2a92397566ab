#pragma once
// A guest: one person of the event. TOV_Guest wraps the person's field store
// (a guest data set) and keeps beside it what the fields imply: the seat it
// sits on, its group, its event role, its invitation and answer state, its
// ticket state and its links to other guests. Guests are not room objects:
// the event's person list owns them, and a seat (seat.h) draws the guest that
// sits on it. A guest's seat and the seat's guest always point at each other
// or are both nil; only TOV_Seat and the seating operations here change them.
//
// Most live state follows the data set: the guest installs a change handler
// in it, so writing a field (state, invitation, group, role, name parts,
// link fields) changes the guest.
//
// TOV_GuestBase is what guests and guest groups (guestgroup.h) share.

#include "foundation/imagelist.h" // TFilterState
#include "foundation/objectref.h"
#include "foundation/ovtypes.h"
#include "rooms/guestlink.h"
#include "rooms/roomobject.h" // TObjectStates, TViewOptions
#include "rooms/roomxml.h"    // TXmlAttribs

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QPainter;
class TGenericDataSet;
class IEventData;
class IGuestFilter;
class IRoleConfig;
class TOV_Guest;
class TOV_GuestGroup;
class TOV_Seat;

// What owns a guest or a group: the event's person list or group list. The
// person list says so: a guest that deletes itself leaves the person list
// only when that owns it.
class TGuestOwner {
public:
    virtual ~TGuestOwner() = default;
    virtual bool IsPersonList() const { return false; }
    // The guest leaves the owner (a person list announces it first, and
    // lets go of it without freeing it).
    virtual void RemoveGuest(TOV_Guest* guest) { (void)guest; }
};

enum TGenderType : std::uint8_t { sexNeutral, sexMale, sexFemale };
enum TChildType : std::uint8_t { ctAdult, ctChild };
// Answer state; csMixed only for groups.
enum TGroupGuestState : std::uint8_t { csUnconfirmed, csConfirmed, csCancelled, csMixed };
using TGuestState = TGroupGuestState;
enum TTicketingState : std::uint8_t { tsTicketToBePrinted, tsTicketHasBeenPrinted };
using TTicketingStates = TEnumSet<TTicketingState, std::uint8_t>;
// A guest's event role id (0..1023; 0 = no role).
using TGuestRoleId = std::uint16_t;

// The side of its table a seat stands on (seat.h).
enum TSeatOrientation : std::uint8_t;

// ---------------------------------------------------------------------------

class TOV_GuestBase : public TGuestOwner, public TRefTarget {
public:
    TOV_GuestBase() = default;
    ~TOV_GuestBase() override = default;
    TOV_GuestBase(const TOV_GuestBase&) = delete;
    TOV_GuestBase& operator=(const TOV_GuestBase&) = delete;

    virtual QString GuestName() = 0;
    virtual QString GuestASCIIName() = 0;
    virtual int ImageIndex() const = 0;
    virtual void SetImageIndex(int index) = 0;
    virtual int GetStateIndex() = 0;
    virtual void SetImage(int imageid) = 0;
    virtual void SetOwnImage(int imageid) = 0;

    int StateIndex() { return GetStateIndex(); }
    int Index() const { return FIndex; }
    void SetIndex(int index) { FIndex = index; } // the owner's renumbering
    const QString& Key() const { return FKey; }
    void SetKey(const QString& key) { FKey = key; } // the guest index / group list
    TGuestOwner* Owner() const { return FOwner; }
    void SetOwner(TGuestOwner* owner) { FOwner = owner; }
    // The owner when it is a guest group, else nil.
    TOV_GuestGroup* ParentGroup() const;
    // The event the guest or group belongs to: the one it was made for (a
    // guest or group is always made for one) or whose list it joined.
    IEventData* Event() const;
    void SetEvent(IEventData& event) { FEvent = &event; }
    // The role configuration its roles and pictures resolve against: its
    // event's (while that is read, the one the file's roles go to).
    IRoleConfig* Roles() const;

protected:
    TGuestOwner* FOwner = nullptr;
    IEventData* FEvent = nullptr;
    int FIndex = 0;
    QString FKey;
    QString FName;
    QString FASCIIName;
};

// ---------------------------------------------------------------------------

class TOV_Guest : public TOV_GuestBase {
public:
    using TGuestChangeEvent = std::function<void(TOV_Guest*)>;

    // Adopts an existing guest data set (owned from then on).
    TOV_Guest(TGenericDataSet* guestds, IEventData& event);
    // A new guest of `event` with a new data set and the default names.
    static TOV_Guest* CreateEmpty(IEventData& event);
    // A guest of `event` (the one being read) from the attributes of a
    // `guest` element; the reader then stores the guest-data fields through
    // SetField.
    static TOV_Guest* CreateFromXML(const TXmlAttribs& xmlattribs, IEventData& event);
    // Unseat, leave the group, free data set and links.
    ~TOV_Guest() override;

    // Leaves its group, leaves the person list when that owns it, unseats
    // and frees itself. With another owner only the group is left (the
    // guest is then not freed: its owner frees it).
    void Delete();

    // ---- TOV_GuestBase ----------------------------------------------------------
    QString GuestName() override { return FName; }
    QString GuestASCIIName() override;
    int ImageIndex() const override { return FImageIndex; }
    void SetImageIndex(int index) override { FImageIndex = index; }
    int GetStateIndex() override;
    void SetImage(int imageid) override;
    void SetOwnImage(int imageid) override;

    // ---- Properties ----------------------------------------------------------------
    // After a change of state, invitation, seat or image (the owner counts
    // and filters again).
    TGuestChangeEvent OnGuestChange;
    // After any change of the guest: those above and every field written
    // through the data set (the owner tells the windows).
    TGuestChangeEvent OnAnyChange;
    TGenericDataSet* GuestData() const { return FGuestData.get(); }
    const QString& GuestName2() const { return FName2; }
    QString GuestNameFirst() const;
    QString GuestNameLast() const;
    QString GroupName() const { return FName; }
    const QString& MenuID() const { return FMenuID; }
    TGuestRoleId ERole() const { return FRole; }
    void SetERole(int value);
    TGuestRoleId AltRole() const { return FAltRole; }
    TGenderType Gender() const { return FGender; }
    TChildType Child() const { return FChild; }
    void SetChild(TChildType c) { FChild = c; }
    TOV_Seat* Seat() const { return FSeat; }
    bool IsSeated() const { return FSeat != nullptr; }
    bool Invited() const { return FInvited; }
    void SetInvited(bool value);
    TGuestState GuestState() const { return FGuestState; }
    void SetGuestState(TGuestState value);
    TFilterState FilterState() const { return FFilterState; }
    void SetFilterState(TFilterState s) { FFilterState = s; }
    TTicketingStates TicketingStates() const { return FTicketingStates; }
    int TicketNumber() const { return FTicketNumber; }
    void SetTicketNumber(int n) { FTicketNumber = n; }
    int TicketPrintCount() const { return FTicketPrintCount; }
    TObjectStates ObjStates() const { return FObjStates; }
    void SetObjStates(TObjectStates s) { FObjStates = s; }
    QRgb MarkColor() const { return FMarkColor; }
    int GroupType() const { return FGroupType; }
    float GuestScore() const { return FGuestScore; }
    void SetGuestScore(float score) { FGuestScore = score; }
    TOV_GuestGroup* Group() const { return FGroup; }
    // The image index of the guest's role, -1 without role or role image.
    int RoleImageIndex() const;
    // Width and height of the role configuration's canvas picture list (0
    // without a role configuration).
    int ImageWidth() const;
    int ImageHeight() const;
    int MatrixRowIndex = 0;
    int MatrixColumnIndex = 0;
    int MatrixIndex = 0;
    int TestMatrixIndex = 0;
    int TestSeatIndex = 0;
    const QList<TOV_Guest*>& TmpEscortList() const { return FTmpEscortList; }

    // ---- State, names, images ---------------------------------------------------------
    // Filter state from the filter's verdict (fsSelected without a filter).
    void ApplyFilter(IGuestFilter* filterobj);
    // The seating score: -100 unseated, 0 seated without links, else the
    // mean value of the links in percent.
    void CalculateScore();
    void UpdateGuestName();
    void SetRoleWithImageDefaulting(int roleid);

    // ---- Seating (only TOV_Seat and the seating engine call these) --------------------------
    // Seats on `seat` (after the seat checked its role); may ask about a
    // cancelled guest. Leaves the previous seat.
    void SetSeat(TOV_Seat* seat);
    // As SetSeat without group state, window update or modified flag.
    void SetSeatInternal(TOV_Seat* seat);
    void Unseat();
    void SetGroup(const QString& groupid);
    // The group list's half of joining and leaving a group.
    void AssignGroup(TOV_GuestGroup* group) { FGroup = group; }

    // ---- Links (guestlink.cpp) ------------------------------------------------------------
    void UpdateGuestLinks(const QString& newvalue);
    void UpdateEscortLinks(const QString& newvalue);
    void UpdateEscortLink(const QString& newvalue);
    // The combined index: guest links, then escort links, then the escort.
    TOV_GuestLink* GetLink(int index) const;
    int GuestlinkCount() const;
    TOV_GuestLink* GetEscortLinkAt(int index) const;
    int EscortLinkCount() const;
    TOV_Guest* Escort() const;
    void AddGuestLink(TOV_Guest* guest, int pref);
    void AddEscortLink(TOV_Guest* guest, int pref);
    void RemoveGuestLink(TOV_Guest* guest);
    void FreeGuestLink(TOV_GuestLink* gl);
    bool MarkLinkedGuests();
    void InvalidateViews();

    // ---- Fields -------------------------------------------------------------------------
    QString GetFieldValue(const QString& fieldname);
    QString GetRawFieldValue(const QString& fieldname);

    // ---- Tickets ------------------------------------------------------------------------
    bool SelectForPrinting(bool bSelect);
    bool IsSelectedForPrinting() const { return FTicketingStates.contains(tsTicketToBePrinted); }
    bool TicketHasBeenPrinted() const { return FTicketingStates.contains(tsTicketHasBeenPrinted); }
    void TicketPrinted();
    void IncrementPrintCount() { ++FTicketPrintCount; }
    void ResetTicketingData();
    void AddTmpEscort(TOV_Guest* guest) { FTmpEscortList.append(guest); }
    void ClearTmpEscortlist() { FTmpEscortList.clear(); }

    // ---- Drawing (called by the seat) ---------------------------------------------------------
    void DrawGuestGP(QPainter& g, const TXYWH& rcdraw, TViewOptions viewoptions);
    void DrawGuestCircGP(QPainter& g, const TXYWH& rcdraw, TViewOptions viewoptions);
    void DrawGuestHarmony(QPainter& g, const TXYWH& rcdraw, TSeatOrientation seatOrient);
    void DrawImage(QPainter& canvas, int x, int y);

    // ---- XML ---------------------------------------------------------------------------------
    void WriteXML(QIODevice& textfile);

    // The seat's half of the pairing (a seat handing its guest to a copy,
    // a seat going away): only TOV_Seat and the seating steps call it.
    void AttachSeat(TOV_Seat* seat) { FSeat = seat; }

private:
    TOV_Guest() = default;
    void InstallChangeHandler();
    void GuestDataChanged(const QString& fieldname, const QString& oldvalue, const QString& newvalue);
    // Steps 1 to 4 of seating; false when nothing changed.
    bool SeatSteps(TOV_Seat* seat);
    void NotifyGuestChange();
    void UpdateGroupState();
    void DrawRoleImage(QPainter& g, int x, int y, int kind);
    void DrawGuestImage(QPainter& g, const TXYWH& rcdraw, TViewOptions viewoptions);
    void RebuildLinks(std::vector<std::unique_ptr<TOV_GuestLink>>& list, const QString& newvalue);
    QString Field(const QString& name) const;
    void WriteField(const QString& name, const QString& value); // SetField

    QString FName2;
    QString FMenuID;
    std::unique_ptr<TGenericDataSet> FGuestData;
    TGuestRoleId FRole = 0;
    TGuestRoleId FAltRole = 0;
    TGenderType FGender = sexNeutral;
    TChildType FChild = ctAdult;
    TOV_Seat* FSeat = nullptr;
    bool FInvited = false;
    TGuestState FGuestState = csUnconfirmed;
    TFilterState FFilterState = fsSelected;
    TTicketingStates FTicketingStates;
    int FTicketNumber = 0;
    int FTicketPrintCount = 0;
    std::vector<std::unique_ptr<TOV_GuestLink>> FGuestLinks;
    std::vector<std::unique_ptr<TOV_GuestLink>> FEscortLinks;
    std::unique_ptr<TOV_GuestLink> FEscortLink;
    TObjectStates FObjStates;
    QRgb FMarkColor = 0;
    std::int8_t FGroupType = 0;
    float FGuestScore = 0;
    TOV_GuestGroup* FGroup = nullptr;
    int FImageIndex = 0;
    QList<TOV_Guest*> FTmpEscortList;
};
