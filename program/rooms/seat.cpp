// Seats: admission by role, seating and unseating (always together with the
// guest's seat reference), seat numbers and names, the label anchor of the
// guest's name, drawing, copies and XML.

#include "rooms/seat.h"

#include "foundation/dataset.h"
#include "foundation/drawing.h"
#include "foundation/imagelist.h"
#include "foundation/ovuil.h"
#include "platform/checkedformat.h"
#include "rooms/eventservices.h"
#include "rooms/guest.h"
#include "rooms/guestnotifier.h"
#include "rooms/guestservices.h"
#include "rooms/keptelement.h"
#include "rooms/roomgroup.h"
#include "rooms/roomnotifier.h"
#include "rooms/roomxmlreader.h"
#include "rooms/table.h"
#include "rooms/userobjects.h"

#include <QIODevice>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

// Keeps one chair of a room in step with the guest on it, from file to screen and back. When the
// seat starts a change of occupant, the guest carries it out by taking or leaving the seat, and
// the seat then clears what the previous guest still holds. Side, round flag and turn decide the
// chair tile, the shift away from the table and the label's place, so painting and label placement
// must read the same values. Roles are looked up by id through the event, which is reached through
// the guest first and the room second. A guest is written as a key only, so on reading the event
// must already know its guests when the reference is met.
constexpr int MaxSeatRoleId = 2047;

// A seat role id from a file: -1..2047, anything else is "no role".
int SeatRoleFromInt(int v) { return v >= -1 && v <= MaxSeatRoleId ? v : -1; }

// An enumeration byte from a file; values past the enumeration are kept
// (the drawing treats them as the centre), but never wider than a byte.
std::uint8_t EnumByte(int v) { return v >= 0 && v <= 255 ? static_cast<std::uint8_t>(v) : 0; }

// Takes d off each of the four sides, so width and height lose 2 * d: a 44 pixel square shrunk by
// 11 leaves 22 pixels.
QRectF Shrunk(const QRectF& r, double d) { return r.adjusted(d, d, -d, -d); }

void SelectionFill(QPainter& g, const QRectF& r, QRgb argb, TDrawState ds, bool round)
{
    if (round)
        DrawSelectionFillEllipse(g, r, argb, ds);
    else
        DrawSelectionFillRect(g, r, argb, ds);
}

// The painter applies the last transformation first, so a point is moved to the origin, turned and
// moved back, and c stays where it is. The turn adds to the painter's state, so the caller has to
// save and restore it.
void RotateAbout(QPainter& g, const QPointF& c, double degrees)
{
    g.translate(c);
    g.rotate(degrees);
    g.translate(-c);
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

TOV_Seat::TOV_Seat(TOV_Object* aParent, const TXYWH& ARect) : TOV_Object(ovChair, aParent, ARect) {}

// The role is set to -1 where the constructor leaves 0. Both admit every guest, but
// WriteXMLAttributes leaves out -1 and writes 0.
TOV_Seat* TOV_Seat::CreateSeat(TOV_Object* aParent, const TXYWH& ARect, TSeatOrientation aOrient,
                               TSeatLabelPosition aLabelPos, bool bCircSeat)
{
    auto* seat = new TOV_Seat(aParent, ARect);
    seat->FSeatOrient = aOrient;
    seat->FLabelPos = aLabelPos;
    seat->FCircSeat = bCircSeat;
    seat->FSeatRole = -1;
    return seat;
}

// Only builds the seat under its parent; adding it to the table's seats is left to the "seat"
// handler in RegisterSeatElements. Numbers from the file are narrowed before they are cast to the
// enumerations.
TOV_Seat* TOV_Seat::CreateSeatFromXML(TOV_Object* aParent, const TXmlAttribs& xmlattribs)
{
    TXYWH r;
    r.x = xmlattribs.IntValue(QStringLiteral("left"));
    r.y = xmlattribs.IntValue(QStringLiteral("top"));
    r.width = xmlattribs.IntValue(QStringLiteral("width"));
    r.height = xmlattribs.IntValue(QStringLiteral("height"));
    auto* seat = new TOV_Seat(aParent, r);
    seat->FSeatRole = -1;
    seat->FSeatOrient = static_cast<TSeatOrientation>(EnumByte(xmlattribs.IntValue(QStringLiteral("orientation"))));
    seat->FLabelPos = static_cast<TSeatLabelPosition>(EnumByte(xmlattribs.IntValue(QStringLiteral("labelpos"))));
    if (xmlattribs.Has(QStringLiteral("angle")))
        seat->SetAngle(xmlattribs.IntValue(QStringLiteral("angle")));
    const QString rolename = xmlattribs.Value(QStringLiteral("role"));
    if (!rolename.isEmpty()) {
        // Event() climbs from the seat to its room, so the name can be resolved only because the
        // seat already has its parent. Without a role configuration the id becomes 0, which still
        // means no role.
        IRoleConfig* rc = RoleConfigOf(seat->Event());
        seat->FSeatRole = static_cast<TSeatRole>(SeatRoleFromInt(rc ? rc->GetIDByRoleName(rolename) : 0));
    }
    // Read after the name, so an id wins when the file holds both. An id outside -1..2047, such as
    // 5000, becomes -1 and also replaces the role found by name.
    const QString roleid = xmlattribs.Value(QStringLiteral("role-id"));
    if (!roleid.isEmpty())
        seat->FSeatRole = static_cast<TSeatRole>(SeatRoleFromInt(xmlattribs.IntValue(QStringLiteral("role-id"), -1)));
    seat->FCircSeat = xmlattribs.BoolValue(QStringLiteral("round-seat"));
    return seat;
}

// The guest is not destroyed with the seat; only its reference is cleared, as it would otherwise
// point at a seat that no longer exists.
TOV_Seat::~TOV_Seat()
{
    if (FGuest) {
        FGuest->AttachSeat(nullptr);
        FGuest = nullptr;
    }
}

// Defined here and not in the header because the conversion to the base class needs the full
// TOV_Table type, which the header only declares.
TOV_Object* TOV_Seat::ETableObject() const { return FTable; }

IEventData* TOV_Seat::Event()
{
    // A guest that has no event does not end the search; the room is asked next.
    if (IEventData* ev = FGuest ? FGuest->Event() : nullptr)
        return ev;
    TOV_Group* room = RoomRootOf(this);
    return room ? room->OwnerEvent() : nullptr;
}

// ---------------------------------------------------------------------------
// Admission and seating

bool TOV_Seat::CanSeatGuest(TOV_Guest* guest)
{
    // Covers both -1 and 0, so a seat without a role admits anyone without an event being needed.
    if (FSeatRole < 1)
        return true;
    // A role id that names no role (only a file can bring one) admits all.
    IEventData* ev = guest && guest->Event() ? guest->Event() : Event();
    IRole* role = FindGuestRole(FSeatRole, ev);
    return !role || role->IsCompatible(guest);
}

// A null guest changes nothing and does not empty the seat; ClearSeat does that. The result is
// null for an empty seat as well as for a refusal, so a caller who must tell them apart has to
// look at GetGuest afterwards.
TOV_Guest* TOV_Seat::SetGuest(TOV_Guest* guest)
{
    if (!guest)
        return nullptr;
    if (FSeatRole > 0 && !CanSeatGuest(guest))
        return nullptr;
    // Remembered before SetSeat, which can replace FGuest.
    TOV_Guest* prev = FGuest;
    guest->SetSeat(this);
    // The previous guest loses its reference only if the new one really took the seat and the old
    // one still points here. If the same guest is seated again, prev equals guest and the
    // reference has to stay.
    if (FGuest == guest && prev && prev != guest && prev->Seat() == this)
        prev->AttachSeat(nullptr);
    return prev;
}

// Follows the same steps as SetGuest but through SetSeatInternal. The caller must have checked the
// role itself, because no refusal happens here.
TOV_Guest* TOV_Seat::setGuestInternal(TOV_Guest* guest)
{
    if (!guest)
        return nullptr;
    TOV_Guest* prev = FGuest;
    guest->SetSeatInternal(this);
    if (FGuest == guest && prev && prev != guest && prev->Seat() == this)
        prev->AttachSeat(nullptr);
    return prev;
}

void TOV_Seat::removeGuest(TOV_Guest* guest)
{
    // Only the guest sitting here can leave it: clearing the seat under
    // another guest would leave that guest pointing at an empty seat.
    if (FGuest && FGuest == guest)
        FGuest = nullptr;
}

// Goes through the guest instead of clearing FGuest directly, so that both ends of the link are
// undone together.
void TOV_Seat::ClearSeat()
{
    if (FGuest)
        FGuest->Unseat();
}

// A seat outside any group has no views to repaint, and the call then does nothing.
void TOV_Seat::Update()
{
    if (TOV_Group* room = GetParentGroup())
        room->InvalidateViews();
}

int TOV_Seat::SeatRoleImageIndex()
{
    // Looked up when asked: a seat read from a file, copied or pasted has
    // its role's picture, and a role given another picture shows it at once.
    IRole* role = FSeatRole >= 0 ? FindGuestRole(FSeatRole, Event()) : nullptr;
    // Role id 0 is looked up here too, although admission and drawing treat only ids from 1 up as
    // a role. A role that is not found gives -1, which the drawing code takes as no picture.
    return role ? role->ImageIndex() : -1;
}

// An id that is out of range or names no role is stored as -1 and not rejected. The event is
// marked as modified and the notice goes out in either case, even if the value is the same as
// before.
void TOV_Seat::SetESeatRole(int value)
{
    // Fetched once at the start, because Event() prefers the guest's event and the guest may be
    // unseated further down.
    IEventData* ev = Event();
    IRole* role = value >= 0 && value <= MaxSeatRoleId ? FindGuestRole(value, ev) : nullptr;
    if (role) {
        // Stored before the check below, since CanSeatGuest reads FSeatRole; the other order would
        // test the guest against the old role.
        FSeatRole = static_cast<TSeatRole>(value);
        if (FGuest && !CanSeatGuest(FGuest))
            FGuest->Unseat();
    } else {
        FSeatRole = -1;
    }
    MarkEventModified(ev);
    if (TRoomNotifier* notices = RoomNotifierOf(this))
        notices->AnnounceSeatChange();
}

// ---------------------------------------------------------------------------
// Numbers, names, fields

QString TOV_Seat::ReadEObjectTypeID() { return QStringLiteral("OV_SEAT"); }

// The seat's own turn plus that of its parent: 30 degrees on a parent turned by 90 gives 120. The
// sum is not brought back into 0..359 here.
int TOV_Seat::ReadRotAngle()
{
    const int own = angle();
    return FParent ? CheckedAdd(own, FParent->RotAngle()) : own;
}

// The English text serves both as the default for the lookup and as the pattern handed to
// FormatChecked. A translation has to take the same values in the same order: seat number first,
// table name second.
QString TOV_Seat::ReadEDisplayName()
{
    if (TOV_Object* table = ETableObject()) {
        const QString def = QStringLiteral("Seat %s at %s");
        return ov::FormatChecked(
            LocalizedTextLF(QStringLiteral("UI_LABELS"), QStringLiteral("SEAT_DISPLAYNAME_TABLE"), def), def,
            {FSeatID, table->EDisplayName()});
    }
    const QString def = QStringLiteral("Seat %s");
    return ov::FormatChecked(LocalizedTextLF(QStringLiteral("UI_LABELS"), QStringLiteral("SEAT_DISPLAYNAME"), def), def,
                             {FSeatID});
}

// Adds to the caller's counters and never resets them, so one pair can be passed through many
// objects. The caller sets both to zero first.
void TOV_Seat::CalcSeatCount(int& totalcount, int& occupied)
{
    ++totalcount;
    if (FGuest)
        ++occupied;
}

// Appends without clearing the list and returns how many seats were added, so that a caller can
// sum the results.
int TOV_Seat::GetSeats(QList<TOV_Seat*>& seatlist)
{
    seatlist.append(this);
    return 1;
}

// The counter holds the last number given, so it is raised before use: called with 4, the seat
// becomes "5" and the next one continues from there. Start at 0 to number from 1.
void TOV_Seat::RenumSeats(int& sc)
{
    ++sc;
    FSeatID = QString::number(sc);
}

QString TOV_Seat::GetFieldValue(const QString& fieldname)
{
    // An occupied seat passes every field on to its guest, including SEATNUMBER and the table
    // fields. The answers below apply to empty seats only.
    if (FGuest)
        return FGuest->GetFieldValue(fieldname);
    const QString f = fieldname.toUpper();
    const bool atTable = FParent && FParent->EObjType() == ovTable;
    if (f == QLatin1String("TABLEID"))
        return atTable ? FParent->ETableID() : QString();
    if (f == QLatin1String("TABLESORTNAME"))
        return atTable ? FParent->ETableSortID() : QString();
    if (f == QLatin1String("SEATNUMBER"))
        return FSeatID;
    if (f == QLatin1String("SEATROLE") && FSeatRole > 0) {
        IRole* role = FindGuestRole(FSeatRole, Event());
        return role ? role->DisplayName() : QString();
    }
    return QString();
}

// Moves the hint 20 left and 20 down, then 8 more towards the side the seat stands on. From (100,
// 100) a seat left of the table gives (72, 120).
void TOV_Seat::GetHintPos(TPoint& p)
{
    TOV_Object::GetHintPos(p);
    p.x -= 20;
    p.y += 20;
    switch (FSeatOrient) {
    case soLeftOfTable: p.x -= 8; break;
    case soTopOfTable: p.y -= 8; break;
    case soRightOfTable: p.x += 8; break;
    case soBottomOfTable: p.y += 8; break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// Label anchor

TTableSegmentType TOV_Seat::SeatSegmentType() const { return SeatSegmentTypeOf(FSeatOrient, FCircSeat); }

void TOV_Seat::GetLabelAnchor(TPoint& point, TStringFormat& format)
{
    // The offset is worked out with the angle in radians, while RotAngle gives degrees.
    const double a = RotAngle() * std::numbers::pi / 180.0;
    const TPoint base = SeatSegmentOffset(point, SeatSegmentType(), a);
    point = base;
    // Positions outside the eight around the seat keep the base point and the caller's format. The
    // test also guards the table index below, since a file can bring a label position past the
    // enumeration.
    if (FLabelPos < slpTop || FLabelPos > slpTopLeft)
        return;
    constexpr double d = 20;
    // On a round seat a diagonal step is shortened so that the label keeps the same distance as on
    // the straight sides: 20 * 0.707107 rounds to 14. From base (50, 50) slpTopRight gives (64,
    // 36) on a round seat and (70, 30) on a square one.
    const double k = FCircSeat ? 0.707107 : 1.0;
    using A = TStringAlignment;
    struct Place {
        double dx, dy;
        bool diagonal;
        A horz, vert;
    };
    // Indexed by FLabelPos - slpTop, so the rows must stay in the order of the enumeration. Far
    // places the text before the anchor and Near after it, which makes the name grow away from the
    // seat.
    static constexpr Place places[] = {
        {0, -1, false, A::Center, A::Far}, // slpTop
        {1, -1, true, A::Near, A::Far},    // slpTopRight
        {1, 0, false, A::Near, A::Far},    // slpRight
        {1, 1, true, A::Near, A::Near},    // slpBottomRight
        {0, 1, false, A::Center, A::Near}, // slpBottom
        {-1, 1, true, A::Far, A::Near},    // slpBottomLeft
        {-1, 0, false, A::Far, A::Near},   // slpLeft
        {-1, -1, true, A::Far, A::Far},    // slpTopLeft
    };
    const Place& pl = places[FLabelPos - slpTop];
    const double f = pl.diagonal ? d * k : d;
    point.x = base.x + RoundToInt(pl.dx * f);
    point.y = base.y + RoundToInt(pl.dy * f);
    format.Alignment = pl.horz;
    format.LineAlignment = pl.vert;
}

// ---------------------------------------------------------------------------
// Drawing

namespace {

// A seat stands a little away from its table: a round chair along its turn,
// a square one straight out from the side it stands on.
QPointF AwayFromTable(TSeatOrientation orient, bool round, int angle)
{
    double dx = 0, dy = 0;
    if (round) {
        // The sideways direction follows the angle: a seat left of the table moves by (-7, 0) at 0
        // degrees and by (0, -7) at 90.
        const double a = angle * std::numbers::pi / 180.0;
        const double c = std::cos(a), s = std::sin(a);
        switch (orient) {
        case soLeftOfTable:
            dx = -7 * c;
            dy = -7 * s;
            break;
        case soTopOfTable:
            dx = 7 * s;
            dy = -7 * c;
            break;
        case soRightOfTable:
            dx = 7 * c;
            dy = 7 * s;
            break;
        case soBottomOfTable:
            dx = -7 * s;
            dy = 7 * c;
            break;
        default: break;
        }
        // Rounded to whole pixels, so 45 degrees gives 5 and not 4.95 on each axis.
        // DrawSeatedGuest relies on whole positions when it converts the rectangle to integers.
        return QPointF(RoundToInt(dx), RoundToInt(dy));
    }
    switch (orient) {
    case soLeftOfTable: return QPointF(-8, 0);
    case soTopOfTable: return QPointF(0, -8);
    case soRightOfTable: return QPointF(8, 0);
    case soBottomOfTable: return QPointF(0, 8);
    default: return QPointF(0, 0);
    }
}

// The seat's content stays upright on a round table (`tableAngle` undone),
// then takes the seat's own turn.
void TurnLikeTheSeat(QPainter& g, const QPointF& centre, bool upright, int tableAngle, float ownAngle)
{
    // Both turns share one centre and simply add up: tableAngle 90 and ownAngle 30 leave the
    // painter at -60.
    if (upright)
        RotateAbout(g, centre, -tableAngle);
    if (ownAngle != 0)
        RotateAbout(g, centre, ownAngle);
}

// The guest's menu code in a white badge over the seat.
void DrawMenuBadge(QPainter& g, const QString& menu, const QRectF& r, bool round)
{
    // The saved state also brings back the render hints, pen and brush, so the drawing that
    // follows is not affected by the badge.
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setRenderHint(QPainter::TextAntialiasing, true);
    QRectF e;
    if (round) {
        e = Shrunk(r, 11);
        g.setPen(Qt::NoPen);
        g.setBrush(SharedBrushWhiteD0);
        g.drawEllipse(e);
        // The inner ring also bounds the text. On a 44 pixel round seat the badge is 22 wide and
        // the ring 14; on a square seat the badge is 24 and the inner ring 12.
        e = Shrunk(e, 4);
    } else {
        e = Shrunk(r, 10);
        g.setPen(Qt::NoPen);
        g.setBrush(SharedBrushWhiteD0);
        g.drawEllipse(e);
        g.setPen(SharedPenHalfBlack);
        g.setBrush(Qt::NoBrush);
        g.drawEllipse(e);
        e = Shrunk(e, 6);
    }
    g.setPen(SharedPenHalfBlack);
    g.setBrush(Qt::NoBrush);
    g.drawEllipse(e);
    DrawString(g, menu, SharedFontArial28px, SharedBrushBlack, e.translated(0, 2), SharedFormatCentre);
    g.restore();
}

// The guest on a seat whose chair lies in r: the guest's marks, the guest
// (or the occupied hatch), the harmony with the neighbours and the menu.
void DrawSeatedGuest(QPainter& g, TOV_Guest& guest, const QRectF& r, TViewOptions viewoptions, TDrawState drawstate,
                     bool round, TSeatOrientation orient)
{
    const QRectF r11 = Shrunk(r, 11);
    const TXYWH rInt{static_cast<int>(r.x()), static_cast<int>(r.y()), static_cast<int>(r.width()),
                     static_cast<int>(r.height())};
    const TObjectStates gs = guest.ObjStates();
    // Drawn two pixels wider than the group mark below, so a rim of the selection stays visible
    // around the mark.
    if (gs.contains(osSelected))
        SelectionFill(g, Shrunk(r, 9), 0x800000FF, drawstate, round);
    const bool markPos = viewoptions.contains(voPosGuestGroup) && guest.GroupType() > 0;
    const bool markNeg = viewoptions.contains(voNegGuestGroup) && guest.GroupType() < 0;
    if (markPos || markNeg) {
        // Blinking takes precedence over linked: a guest with both states shows no mark while the
        // counter is odd.
        if (gs.contains(osBlinking)) {
            if (BlinkCounter() % 2 == 0)
                SelectionFill(g, r11, guest.MarkColor(), drawstate, round);
        } else if (gs.contains(osLinked)) {
            SelectionFill(g, r11, guest.MarkColor(), drawstate, round);
        }
    }
    // The hatch replaces the drawing of the guest, while harmony and menu are still drawn on top
    // of it.
    if (viewoptions.contains(voSeatOccupied)) {
        g.setPen(Qt::NoPen);
        g.setBrush(SharedHatchBrush);
        if (round)
            g.drawEllipse(r11);
        else
            g.drawRect(r11);
    } else if (round) {
        guest.DrawGuestCircGP(g, rInt, viewoptions);
    } else {
        guest.DrawGuestGP(g, rInt, viewoptions);
    }
    if (viewoptions.contains(voGuestStates)) {
        // The same inset of 11 as r11, in whole pixels: 22 less in each direction.
        const TXYWH h{rInt.x + 11, rInt.y + 11, rInt.width - 22, rInt.height - 22};
        guest.DrawGuestHarmony(g, h, orient);
    }
    if (viewoptions.contains(voMenus) && !guest.MenuID().trimmed().isEmpty())
        DrawMenuBadge(g, guest.MenuID(), r, round);
}

void DrawSeatNumbers(QPainter& g, const QString& id, const QRectF& r, TViewOptions viewoptions, bool round)
{
    if (viewoptions.contains(voSeatNumbers)) {
        // Left and top stay and only the far edges move in, because the text is aligned to the far
        // corner. A round chair needs 14 instead of 10 to keep the number on its curve.
        const QRectF box(r.left(), r.top(), r.width() - (round ? 14 : 10), r.height() - 10);
        DrawString(g, id, SharedFontArial11px, SharedBrushHalfBlack, box, SharedFormatFarFar);
    }
    if (viewoptions.contains(voPrintSeatNumbers)) {
        // Up to two characters use the large font; an id such as "123" takes the smaller one to
        // fit.
        const QFont& font = id.size() <= 2 ? SharedFontArial32px : SharedFontArial24px;
        DrawString(g, id, font, SharedBrushBlack, r.adjusted(2, 11, -2, -11), SharedFormatCentre);
    }
}

} // namespace

void TOV_Seat::DrawGPObject(QPainter& g, int /*x*/, int /*y*/, TViewOptions viewoptions, TViewmode viewmode,
                            TDrawState drawstate, const TXYWH* /*cliprect*/)
{
    // Everything below uses coordinates local to the seat, and each way out must restore the
    // painter once.
    g.save();
    g.translate(FRect.x, FRect.y);
    QRectF r(0, 0, FRect.width, FRect.height);
    const QPointF centre = r.center();

    if (drawstate == dsAbstractRender) {
        g.setPen(SharedPenBlack);
        g.setBrush(Qt::NoBrush);
        g.drawRect(r);
        g.restore();
        return;
    }

    // The seat's content stays upright whatever the table's angle.
    bool upright = false;
    if (auto* table = dynamic_cast<TOV_Table*>(FParent))
        upright = table->TableShape() == tsROUND || (table->TableShape() == tsCUSTOM && FCircSeat);

    // Drawn before the shift away from the table, so the tile lies exactly on the seat's own
    // rectangle. The inner save keeps its turn from being applied twice.
    if (viewoptions.contains(voSeatOccupied2)) {
        // The chair picture lies over the table's own seat tile, which a
        // round table draws upright: it is turned back the same way.
        g.save();
        TurnLikeTheSeat(g, centre, upright, RotAngle(), FRotationAngle);
        if (TSegmentImageList* tiles = FGuest ? OccupiedSeatImages() : FreeSeatImages())
            tiles->Draw(g, SeatSegmentType(), 0, 0);
        g.restore();
    }

    TurnLikeTheSeat(g, centre, upright, RotAngle(), FRotationAngle);
    // Shifted after the turn, so the offset is measured in the turned coordinates. The marks,
    // guest, role picture and number below all use the shifted rectangle.
    r.translate(AwayFromTable(FSeatOrient, FCircSeat, RotAngle()));

    const QRectF r11 = Shrunk(r, 11);
    if (Selected())
        SelectionFill(g, r11, 0x80FF0000, drawstate, FCircSeat);
    else if (Highlighted())
        SelectionFill(g, r11, 0x800000FF, drawstate, FCircSeat);
    // Lit on odd counts, while a blinking guest's mark is lit on even ones.
    if (Blinking() && (BlinkCounter() % 2) != 0)
        SelectionFill(g, r11, 0x800000FF, drawstate, FCircSeat);

    if (viewmode == vmGuestMode && FGuest)
        DrawSeatedGuest(g, *FGuest, r, viewoptions, drawstate, FCircSeat, FSeatOrient);

    // Outside the room designer a guest hides the role picture; in the designer it is shown on
    // occupied seats too.
    if ((!FGuest || viewmode == vmRoomDesigner) && FSeatRole > 0) {
        IRoleConfig* rc = RoleConfigOf(Event());
        if (const int image = SeatRoleImageIndex(); image >= 0 && rc && rc->GPRoleImages()) {
            const QRectF ri = Shrunk(r, 15);
            rc->GPRoleImages()->DrawTransparent(g, image, ri.left(), ri.top(), 20, 20);
        }
    }

    DrawSeatNumbers(g, FSeatID, r, viewoptions, FCircSeat);
    g.restore();
}

// ---------------------------------------------------------------------------
// Copies

TOV_Object* TOV_Seat::CreateCopy(TOV_Object* aParent, bool bCopyGuests)
{
    auto* copy = new TOV_Seat(aParent, FRect);
    copy->CopyCommonFields(*this);
    // The guest is moved and not duplicated, since it can point at one seat only. The original is
    // empty afterwards, and both ends of the link are set directly without a role check.
    if (bCopyGuests && FGuest) {
        TOV_Guest* guest = FGuest;
        FGuest = nullptr;
        copy->FGuest = guest;
        guest->AttachSeat(copy);
    }
    copy->FSeatRole = FSeatRole;
    copy->FSeatOrient = FSeatOrient;
    copy->FCircSeat = FCircSeat;
    copy->FLabelPos = FLabelPos;
    copy->FLabelRect = FLabelRect;
    // Only a table as parent takes the copy into its seats; under another parent the copy has no
    // table.
    if (auto* table = dynamic_cast<TOV_Table*>(aParent)) {
        copy->FTable = table;
        table->AddSeat(copy);
    }
    CopyChildrenAndLabels(*this, copy, bCopyGuests, false);
    return copy;
}

// Makes no object and always returns null. The seat only hands its label position to the seat tile
// lying at the same rectangle in the editor.
TOV_Object* TOV_Seat::CreateTableEditorCopy(TOV_Object* aParent)
{
    if (!aParent)
        return nullptr;
    // One bit for each seat tile type, square and round, so the search passes over other segments
    // at that place.
    std::uint32_t seatTypes = 0;
    for (int t = ts_TS; t <= ts_CSc; ++t)
        seatTypes |= 1u << t;
    if (auto* seg = dynamic_cast<ISegmentObject*>(aParent->GetSegmentObjectAt(FRect, seatTypes)))
        seg->SetLabelPos(FLabelPos);
    return nullptr;
}

// ---------------------------------------------------------------------------
// XML

void TOV_Seat::WriteXMLAttributes(QIODevice& textfile)
{
    TOV_Object::WriteXMLAttributes(textfile);
    QByteArray a;
    if (FRotationAngle != 0)
        a += XmlAttrInt("angle", angle());
    a += XmlAttrInt("orientation", FSeatOrient);
    a += XmlAttrInt("labelpos", FLabelPos);
    // Role 0 is written and -1 is not, so the two stay distinct in the file.
    if (FSeatRole >= 0)
        a += XmlAttrInt("role-id", FSeatRole);
    if (FCircSeat)
        a += XmlAttrInt("round-seat", 1);
    WriteXmlBytes(textfile, a);
}

// The start tag is left open until WriteXMLAttributes has added its part. The guest reference
// comes last, after labels and children.
void TOV_Seat::WriteXML(QIODevice& textfile)
{
    WriteXmlBytes(textfile, "<seat ");
    WriteXMLAttributes(textfile);
    WriteXmlLine(textfile, ">");
    for (int i = 0; i < LabelCount(); ++i)
        LabelAt(i)->WriteXML(textfile);
    WriteChildrenXML(this, textfile, false); // elements kept from the file
    WriteChildrenXML(this, textfile, true);
    if (FGuest) {
        QByteArray ref = "<guest-ref ";
        ref += XmlAttr("key", FGuest->Key());
        ref += "/>";
        WriteXmlLine(textfile, ref);
    }
    WriteXmlLine(textfile, "</seat>");
}

// ---------------------------------------------------------------------------
// Reading

void RegisterSeatElements()
{
    TRoomElementHandler seat;
    seat.start = [](TOV_Object* open, const TXmlAttribs& attribs) -> TOV_Object* {
        TOV_Seat* s = TOV_Seat::CreateSeatFromXML(open, attribs);
        // The seat is complete before the table receives it. Under any other open element it stays
        // a plain child.
        if (auto* table = dynamic_cast<TOV_Table*>(open))
            table->AddSeat(s);
        return s;
    };
    RegisterRoomElement(QStringLiteral("seat"), seat);

    TRoomElementHandler ref;
    ref.start = [](TOV_Object* open, const TXmlAttribs& attribs) -> TOV_Object* {
        auto* s = dynamic_cast<TOV_Seat*>(open);
        IEventData* ev = s ? s->Event() : nullptr;
        // Without an open seat or an event the reference is dropped. An unknown key leaves the
        // seat empty as well.
        if (s && ev) {
            // Uses the checked way of seating, which works because the role was already read with
            // the seat's start tag. A guest the role refuses is not seated.
            if (TOV_Guest* guest = ev->GetGuest(attribs.Value(QStringLiteral("key"))))
                s->SetGuest(guest);
        }
        // A reference opens no object of its own.
        return nullptr;
    };
    RegisterRoomElement(QStringLiteral("guest-ref"), ref);
}
