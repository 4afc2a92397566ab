// The event data set: computed fields, guests, tickets, modified flags, the
// room list, and the services the room model reaches the event through.

#include "event/eventdata.h"

#include "event/eventdata_ticks.h"
#include "event/eventnotifier.h"
#include "event/eventparser.h"
#include "event/reportlist.h"
#include "event/role.h"
#include "event/roomreader.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "foundation/refvariant.h"
#include "rooms/dancefloor.h"
#include "rooms/graphics.h"
#include "rooms/guestgroup.h"
#include "rooms/guestnotifier.h"
#include "rooms/infolabel.h"
#include "rooms/roomgroup.h"
#include "rooms/roomnotifier.h"
#include "rooms/scores.h"
#include "rooms/seat.h"
#include "rooms/segmentobject.h"
#include "rooms/shapes.h"
#include "rooms/table.h"

#include <QFileInfo>
#include <QLocale>

#include <cstdlib>
#include <limits>

namespace {

// Names with these prefixes are reserved: SetField and SetFieldInternal refuse all of them, even
// those ComputedField does not know.
const QString kCountPrefix = QStringLiteral("COUNT_");
const QString kCostPrefix = QStringLiteral("COSTSUM_");

// "#,##0.00" as the user reads it (the locale of the program's language):
// group separators, at least one integer digit, two decimals; the
// fixed-point amount (four decimals) is rounded to cents half away from zero.
QString FormatAmount(qint64 amount4)
{
    const bool negative = amount4 < 0;
    // Negated as an unsigned number, because the lowest qint64 has no positive counterpart and
    // negating it signed would overflow.
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(amount4) : static_cast<quint64>(amount4);
    // Half a cent is 50 units of the fourth decimal: 12345 (1.2345) gives 123 cents, 12350
    // (1.2350) gives 124.
    const quint64 cents = (magnitude + 50) / 100;
    const QLocale locale = UserLocale();
    QString text = locale.toString(static_cast<qulonglong>(cents / 100));
    text += locale.decimalPoint();
    // Padded to two digits, so 5 cents read "05" and not "5".
    text += QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    // An amount that rounds to nothing gets no sign: -49 units are 0 cents and read as plain zero.
    if (negative && cents != 0)
        text.prepend(locale.negativeSign());
    return text;
}

// Adds two amounts and stays at the end of the range instead of wrapping. An overflow needs two
// operands of the same sign, so the sign of b alone tells which end was passed.
qint64 AddSaturated(qint64 a, qint64 b)
{
    qint64 r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return r;
}

// A stored amount: read with a dot whatever the locale.
qint64 AmountOf(const QString& text)
{
    const double v = StrToAmountDefault(text, 0);
    // Amounts are whole numbers of ten-thousandths: 12.5 becomes 125000. Rounding is needed
    // because the product of a binary fraction can fall just below the whole number, which a plain
    // cast would cut off. Text that is no amount counts as 0.
    return static_cast<qint64>(std::llround(v * 10000.0));
}

} // namespace

// ---------------------------------------------------------------------------
// TRoom

TRoomContextAction::TRoomContextAction(const QString& name, TOV_Group* room) : FRoom(room) { setObjectName(name); }

TRoom::TRoom(TOV_Group* group) : FGroup(group)
{
    // The link back from the group to its room; IndexOfGroup goes the other way.
    FGroup->SetRoom(this);
    // Each runs the main window's command of its name for this room: the
    // command finds the room's group in its data while it runs (else it acts
    // on the room window the user chose).
    auto bind = [group](QAction* action) {
        // The action is also the connection's context object, so the connection ends with it. The
        // room's group is captured as a plain pointer, which is why group and actions have to go
        // together in the destructor.
        QObject::connect(action, &QAction::triggered, action, [action, group] {
            if (TProgramState* ps = ProgramState())
                ps->RunCommand(action->objectName(), RefVariant(group));
        });
    };
    // The object name given here is the command that bind runs; the class does not choose it. The
    // rename and edit actions share one class and differ only in that name.
    FRemoveAction = std::make_unique<TOVRemoveRoomAction>(QStringLiteral("REMOVEROOM"), group);
    FRenameAction = std::make_unique<TOVRenameRoomAction>(QStringLiteral("RENAMEROOM"), group);
    FExportAction = std::make_unique<TOVExportRoomAction>(QStringLiteral("EXPORTROOM"), group);
    FEditAction = std::make_unique<TOVRenameRoomAction>(QStringLiteral("EDITROOM"), group);
    FSeatGuestAction = std::make_unique<TOVSeatGuestAction>(QStringLiteral("SEATGUEST"), group);
    // The casts give the list one element type, which the loop needs to deduce it.
    for (QAction* action : {static_cast<QAction*>(FRemoveAction.get()), static_cast<QAction*>(FRenameAction.get()),
                            static_cast<QAction*>(FExportAction.get()), static_cast<QAction*>(FEditAction.get()),
                            static_cast<QAction*>(FSeatGuestAction.get())})
        bind(action);
}

TRoom::~TRoom()
{
    // The group goes first, while the actions still exist. Without these lines the order would
    // follow from the declaration of the members.
    FGroup.reset();
    FExportAction.reset();
    FRemoveAction.reset();
    FRenameAction.reset();
    FEditAction.reset();
    FSeatGuestAction.reset();
}

QString TRoom::Name() const { return FGroup ? FGroup->EName() : QString(); }

void TRoom::SetName(const QString& name)
{
    if (FGroup)
        FGroup->SetEName(name);
}

// ---------------------------------------------------------------------------
// TRoomList

TRoomList::~TRoomList() { Clear(); }

TRoom* TRoomList::RoomAt(int index) const
{
    // An index out of range gives nullptr, which RoomGroupAt relies on for its own check.
    if (index < 0 || index >= Count())
        return nullptr;
    return FRooms[static_cast<size_t>(index)].room.get();
}

TOV_Group* TRoomList::RoomGroupAt(int index) const
{
    TRoom* r = RoomAt(index);
    return r ? r->Group() : nullptr;
}

QString TRoomList::RoomNameAt(int index) const
{
    if (index < 0 || index >= Count())
        return QString();
    // The list's own copy of the name, taken in AddRoomGroup, not a question to the group.
    return FRooms[static_cast<size_t>(index)].name;
}

int TRoomList::IndexOfGroup(const TOV_Group* group) const
{
    for (int i = 0; i < Count(); ++i)
        if (FRooms[static_cast<size_t>(i)].room->Group() == group)
            return i;
    return -1;
}

// Takes over the group: callers release their pointer into it. All ways of adding a room end here,
// and bModified tells a user's change from a room that is only being built up.
TOV_Group* TRoomList::AddRoomGroup(TOV_Group* group, bool bModified)
{
    auto room = std::make_unique<TRoom>(group);
    const QString name = group->EName();
    // The entry is in the list before any signal goes out, so a listener that counts rooms or
    // seats finds the new one.
    FRooms.push_back({name, std::move(room)});
    group->FitSize();
    group->SetOwnerEvent(FEvent);
    if (FEvent) {
        // From here on the room's notices are passed on through the event's notifier, so listeners
        // of the event need not know each room.
        FEvent->Notifier()->PassOnRoom(group->Notifier(), FEvent);
        // While the event loads, rooms come one after another and no signal is sent for them.
        if (!EventLoading(FEvent))
            emit FEvent->Notifier()->seatsChanged();
    }
    if (bModified)
        MarkEventModified(FEvent);
    return group;
}

TOV_Group* TRoomList::AddRoom(const QString& roomname)
{
    // A new room starts as a copy of the default room file when there is one, otherwise as an
    // empty group of 600 by 600.
    const QString templ = RoomFilePath(QStringLiteral("defaultroom.xml"));
    std::unique_ptr<TOV_Group> group;
    if (QFileInfo::exists(templ))
        group = ParseRoomFile(templ);
    else
        group = std::make_unique<TOV_Group>(nullptr, TXYWH{0, 0, 600, 600});
    // Named before it is added, because AddRoomGroup copies the name into the list.
    group->SetEName(roomname);
    return AddRoomGroup(group.release(), true);
}

TOV_Group* TRoomList::ImportRoom(const QString& roomfile)
{
    // A missing file gives nullptr and leaves the list unchanged. An imported room keeps the name
    // its file gives it, unlike one from AddRoom.
    if (!QFileInfo::exists(roomfile))
        return nullptr;
    std::unique_ptr<TOV_Group> group = ParseRoomFile(roomfile);
    return AddRoomGroup(group.release(), true);
}

TOV_Group* TRoomList::AddRoomInternal(const QString& roomname)
{
    // Neither the default room file nor the modified mark is used here, unlike in AddRoom.
    auto* group = new TOV_Group(nullptr, TXYWH{0, 0, 600, 600});
    group->SetEName(roomname);
    return AddRoomGroup(group, false);
}

void TRoomList::RemoveRoom(TRoom* room)
{
    // The room's guests leave their seats the way any guest is unseated,
    // so counts and lists hear of each (a freed seat would let its guest
    // go silently).
    if (TOV_Group* group = room && !EventLoading(FEvent) ? room->Group() : nullptr) {
        // The seats are collected first and cleared afterwards, so the room is not walked while
        // its seats change.
        QList<TOV_Seat*> seats;
        group->GetSeats(seats);
        // One change scope spans all the ClearSeat calls; it ends with this block, before the room
        // itself is removed.
        TGuestChangeScope change(FEvent ? FEvent->GuestNotices() : nullptr);
        for (TOV_Seat* seat : seats)
            seat->ClearSeat();
    }
    // During loading, and for a missing room, this is the only step: no guest is unseated one by
    // one.
    RemoveRoomInternal(room);
}

void TRoomList::RemoveRoomInternal(TRoom* room)
{
    // The room's root announces its removal as it is freed: the windows
    // showing it let go of it then.
    // Looked for from the end: clearing the list removes its last room each
    // time, which keeps that linear.
    for (size_t i = FRooms.size(); i-- > 0;) {
        // Compared by address. A room that is not in the list removes nothing, but the notices
        // below still go out.
        if (FRooms[i].room.get() == room) {
            // The room is taken out and its entry erased before it is freed. Whoever reacts to the
            // removal and looks at the list finds it without the dying room and with valid
            // indexes.
            std::unique_ptr<TRoom> owned = std::move(FRooms[i].room);
            FRooms.erase(FRooms.begin() + static_cast<std::ptrdiff_t>(i));
            owned.reset();
            break;
        }
    }
    if (FEvent && !EventLoading(FEvent))
        emit FEvent->Notifier()->seatsChanged();
    AnnounceSeatListChanged(FEvent ? GuestNoticesOf(FEvent) : nullptr);
}

void TRoomList::Clear()
{
    // Skips the unseating RemoveRoom does, since here everything goes. Each pass removes one
    // entry, so the loop ends.
    while (!FRooms.empty())
        RemoveRoomInternal(FRooms.back().room.get());
}

// ---------------------------------------------------------------------------
// TEventDataset

TEventDataset::TEventDataset(TRoleConfig* roles) : FNotifier(std::make_unique<TEventNotifier>()), FRoleConfig(roles)
{
    // Comes before everything else in the constructor, so the element classes and services are
    // registered by the time the event loads its defaults or a room is read.
    InstallEventServices();
    FGuestList.SetOwnerEvent(this);
    FGroupList.SetOwnerEvent(this);
    FReportList.SetOwnerEvent(this);
    FRoomList.SetOwnerEvent(this);
    LoadDefaults(QStringLiteral("EVENTDATA"));
}

TEventDataset::~TEventDataset()
{
    // What goes with the event marks nothing: it is no change of the user's.
    FFreeing = true;
    // Called with its class name because virtual calls in a destructor do not reach derived
    // classes anyway. FFreeing is set by now, so SetEModified ignores what the clearing triggers.
    TEventDataset::Clear();
}

void TEventDataset::SetOwnRoleConfig(std::unique_ptr<TRoleConfig> rc) { FOwnRoleConfig = std::move(rc); }

int TEventDataset::PersonCount() const { return FGuestList.count(); }

// Counts the invited guests only, while PersonCount takes the whole list.
int TEventDataset::GuestCount() { return FGuestList.InvitedCount(); }

int TEventDataset::SeatedCount() { return FGuestList.SeatedCount(); }

int TEventDataset::ConfirmedCount() { return FGuestList.ConfirmedCount(); }

int TEventDataset::CancelledCount() { return FGuestList.CancelledCount(); }

// Adds up what the guests' choices cost. The field holds the name of a choice, and the price is
// read from the event: the choice "A" leads to EVT_A_COST. With two guests on "A", one without a
// choice and a price of 12.50 the sum is 250000, that is 25.00. A choice without a stored price
// adds 0.
qint64 TEventDataset::MenuSum(const QString& field)
{
    qint64 sum = 0;
    for (int i = 0; i < FGuestList.count(); ++i) {
        const QString choice = FGuestList.GuestAt(i)->GuestData()->GetField(field);
        if (choice.isEmpty())
            continue;
        sum = AddSaturated(sum, AmountOf(GetField(QStringLiteral("EVT_") + choice + QStringLiteral("_COST"))));
    }
    return sum;
}

qint64 TEventDataset::DjSum()
{
    qint64 sum = 0;
    for (const char* name : {"EVT_DJ_PRICE", "EVT_PHO_PRICE"}) {
        QString value;
        bool found = false;
        // With a program state the price is asked through it, with this event as the data set;
        // without one it is read from the stored fields. A price that is not found adds nothing.
        if (TProgramState* ps = ProgramState())
            ps->GetFieldValue(QString::fromLatin1(name), this, value, found);
        else
            value = TGenericDataSet::GetField(QString::fromLatin1(name), found);
        if (found)
            sum = AddSaturated(sum, AmountOf(value));
    }
    return sum;
}

// Works out the counts and sums afresh on each call, so they follow the guest list without being
// stored. Names match in any case, and value stays untouched when the name is not a computed one.
// The total is added up in four decimals and rounded once: two parts of 0.0050 each read 0.01, and
// their total is 0.01 as well, not 0.02.
bool TEventDataset::ComputedField(const QString& fieldname, QString& value)
{
    const QString f = fieldname.toUpper();
    if (f == QLatin1String("COUNT_PERSONS"))
        value = QString::number(PersonCount());
    else if (f == QLatin1String("COUNT_SEATED"))
        value = QString::number(SeatedCount());
    else if (f == QLatin1String("COUNT_GUESTS"))
        value = QString::number(GuestCount());
    else if (f == QLatin1String("COUNT_CANCELLED"))
        value = QString::number(CancelledCount());
    else if (f == QLatin1String("COUNT_CONFIRMED"))
        value = QString::number(ConfirmedCount());
    else if (f == QLatin1String("COSTSUM_MENUES"))
        value = FormatAmount(MenuSum(QStringLiteral("MENUE")));
    else if (f == QLatin1String("COSTSUM_DRINKS"))
        value = FormatAmount(MenuSum(QStringLiteral("DRINK")));
    else if (f == QLatin1String("COSTSUM_DJ"))
        value = FormatAmount(DjSum());
    else if (f == QLatin1String("COSTSUM_TOTAL"))
        value = FormatAmount(
            AddSaturated(AddSaturated(MenuSum(QStringLiteral("MENUE")), MenuSum(QStringLiteral("DRINK"))), DjSum()));
    else
        return false;
    return true;
}

QString TEventDataset::GetField(const QString& fieldname, bool& found)
{
    QString value;
    if (ComputedField(fieldname, value)) {
        found = true;
        return value;
    }
    // Names that are not computed fall through to the stored fields.
    return TGenericDataSet::GetField(fieldname, found);
}

QString TEventDataset::GetField(const QString& fieldname)
{
    // Only names with these prefixes can reach the sums. MenuSum calls this method for its EVT_
    // prices, which pass straight to the stored value and so cannot start another sum.
    if (fieldname.startsWith(kCountPrefix) || fieldname.startsWith(kCostPrefix)) {
        bool found = false;
        const QString value = TEventDataset::GetField(fieldname, found);
        if (found)
            return value;
    }
    // The stored value: other names are never computed here.
    bool found = false;
    // Whether the field exists is not reported: this form gives the value alone.
    return RawField(fieldname, found);
}

QString TEventDataset::GetField(const QString& fieldname, const QString& def)
{
    // The counts are answered at once and never fall back to def: with nobody in the list the
    // answer is "0".
    if (fieldname == QLatin1String("COUNT_PERSONS"))
        return QString::number(PersonCount());
    if (fieldname == QLatin1String("COUNT_SEATED"))
        return QString::number(SeatedCount());
    if (fieldname == QLatin1String("COUNT_GUESTS"))
        return QString::number(GuestCount());
    if (fieldname == QLatin1String("COUNT_CANCELLED"))
        return QString::number(CancelledCount());
    if (fieldname == QLatin1String("COUNT_CONFIRMED"))
        return QString::number(ConfirmedCount());
    if (fieldname.startsWith(QLatin1String("COSTSUM"))) {
        bool found = false;
        const QString value = TEventDataset::GetField(fieldname, found);
        if (found)
            return value;
    }
    bool found = false;
    const QString value = RawField(fieldname, found);
    // The default stands in for a missing field only; a field stored with an empty value gives the
    // empty value.
    return found ? value : def;
}

bool TEventDataset::SetField(const QString& fieldname, const QString& value)
{
    // A stored value under such a name would be hidden by the computed one or, for an unknown
    // name, pass for one. The caller learns of the refusal from the result.
    if (fieldname.startsWith(kCostPrefix) || fieldname.startsWith(kCountPrefix))
        return false;
    return TGenericDataSet::SetField(fieldname, value);
}

void TEventDataset::SetFieldInternal(const QString& fieldname, const QString& value)
{
    // The same refusal as in SetField, but silent, as there is no result to report it with.
    if (fieldname.startsWith(kCostPrefix) || fieldname.startsWith(kCountPrefix))
        return;
    TGenericDataSet::SetFieldInternal(fieldname, value);
}

void TEventDataset::Clear()
{
    TGenericDataSet::Clear();
    // Rooms (their seats) go before the guests, the guests before their
    // groups; group roles leave the configuration together at the end.
    FRoomList.Clear();
    // The seats are gone by now, so no seat of this event is left pointing to a guest that is
    // freed here.
    FGuestList.Clear();
    // The configuration handed to the constructor. It can differ from what RoleConfig() returns,
    // which prefers the one being read or the event's own: the group roles leave the latter, the
    // reset at the end concerns the former.
    TRoleConfig* rc = FRoleConfig;
    auto* groupRoles = dynamic_cast<TRoleConfig*>(RoleConfig());
    TOV_RoleList* roles = groupRoles ? groupRoles->RoleList() : nullptr;
    // Brackets the removal of all groups, so that the role list treats it as one update. Begin and
    // end use the same pointer and stay paired.
    if (roles)
        roles->BeginUpdate();
    FGroupList.Clear();
    if (roles)
        roles->EndUpdate();
    FReportList.Clear();
    FEventPlanData.Clear();
    FEventBudgetData.Clear();
    // GetNextTicketNumber counts up before it returns, so the next ticket is number 1.
    FNextTicketNumber = 0;
    // The configuration is reset only when it holds this event's roles (or
    // nobody's): freeing an event that was read but never opened, or an old
    // event after a new one took over, leaves the open event's roles alone.
    if (rc && !FBeingRead && (rc->EventOwner() == this || rc->EventOwner() == nullptr))
        rc->ResetRoleAndImageConfig();
}

TOV_Guest* TEventDataset::AddNewGuest()
{
    TOV_Guest* guest = TOV_Guest::CreateEmpty(*this);
    guest->UpdateGuestName();
    FGuestList.AddGuest(guest);
    guest->SetInvited(true);
    return guest;
}

TOV_Guest* TEventDataset::AddNewGuestInGroup(TOV_GuestGroup* group)
{
    TOV_Guest* guest = TOV_Guest::CreateEmpty(*this);
    guest->UpdateGuestName();
    // The same steps as in AddNewGuest, with the group given from the start.
    FGuestList.AddGuestInGroup(guest, group);
    guest->SetInvited(true);
    return guest;
}

TOV_Guest* TEventDataset::AddNewGuestInGroup2(TOV_GuestGroup* group, TGenericDataSet* guestds)
{
    auto* guest = new TOV_Guest(guestds, *this);
    guest->UpdateGuestName();
    // The picture's index is looked up from the id in the IMAGE field. Without a role
    // configuration the index stays as the guest was made with it.
    if (IRoleConfig* rc = RoleConfig())
        guest->SetImageIndex(rc->RoleImageIndexById(guest->GuestData()->GetField(QStringLiteral("IMAGE"))));
    try {
        // If this throws, the list has not taken the guest, so it is freed here and the error
        // passed on. After success the list is responsible for it, and it must not be deleted
        // here.
        FGuestList.AddGuestInGroup(guest, group);
    } catch (...) {
        delete guest;
        throw;
    }
    guest->SetInvited(true);
    return guest;
}

TOV_Guest* TEventDataset::GetGuest(const QString& guestkey) { return FGuestList.GuestIndex()->GetGuest(guestkey); }

TOV_GuestGroup* TEventDataset::GetGroup(const QString& groupkey) { return FGroupList.GetGroupById(groupkey); }

int TEventDataset::GetNextTicketNumber()
{
    // Checked before counting, since going past the largest int is undefined. The largest number
    // itself is still given out; the call after it throws.
    if (FNextTicketNumber == std::numeric_limits<int>::max())
        throw EIntOverflow(QStringLiteral("No ticket number is left"));
    // The field holds the last number given, not the next one.
    return ++FNextTicketNumber;
}

// Sets the counter back to the largest number in use: with tickets 3, 7 and 5 it becomes 7 and the
// next ticket is 8. Without guests it becomes 0. Gaps below the largest number are not filled.
int TEventDataset::ResetTicketNumber()
{
    int largest = 0;
    for (int i = 0; i < FGuestList.count(); ++i)
        largest = std::max(largest, FGuestList.GuestAt(i)->TicketNumber());
    FNextTicketNumber = largest;
    return FNextTicketNumber;
}

void TEventDataset::RaiseTicketNumber(int n)
{
    // Moves upwards only: at 7 a call with 5 changes nothing, a call with 9 makes the next ticket
    // 10. Numbers already given are thus not handed out again.
    if (n > FNextTicketNumber)
        FNextTicketNumber = n;
}

void TEventDataset::SetModified(bool value)
{
    // Compared before the flag is overwritten, since the signal is for a real change only. The
    // autosave flag and the time are set on every call, so a further edit of an event that is
    // already modified still counts.
    const bool changed = FModified != value;
    FModified = value;
    FAutoSaveModified = value;
    FLastModified = EventTickCount();
    if (changed && FNotifier)
        emit FNotifier->modifiedChanged(value);
}

void TEventDataset::SetEModified(bool value)
{
    // Changes made while the event is read or freed are not the user's. Code that has to set the
    // flag regardless calls SetModified.
    if (FFreeing || EventLoading(this))
        return;
    SetModified(value);
}

void TEventDataset::SetLastModified() { FLastModified = EventTickCount(); }

void TEventDataset::RemoveGuest(TOV_Guest* guest) { FGuestList.RemoveGuest(guest); }

int TEventDataset::NextGuestIndex() const { return FGuestList.GuestIndex()->NextIndex(); }

TOV_GuestGroup* TEventDataset::AddGuestToGroup(const QString& groupid, TOV_Guest* guest)
{
    return FGroupList.AddGuestToGroup(groupid, guest);
}

TOV_GuestGroup* TEventDataset::GetGroupById(const QString& groupid) { return FGroupList.GetGroupById(groupid); }

// Takes a role out of use before it goes: seats lose it, and guests who have it get role 0.
// Without this they would keep the id of a role that no longer exists.
void TEventDataset::ForgetRole(int roleid)
{
    bool seats = false;
    for (int i = 0; i < FRoomList.Count(); ++i)
        if (TOV_Group* room = FRoomList.RoomGroupAt(i))
            if (room->RemoveSeatRole(roleid, false) > 0) {
                // Only rooms where a seat really changed are redrawn, and one such room is enough
                // for the notices at the end.
                seats = true;
                room->InvalidateViews();
            }
    for (int i = 0; i < FGuestList.count(); ++i) {
        TOV_Guest* g = FGuestList.GuestAt(i);
        // Written through the guest's data set like any other field, with "0" standing for no
        // role.
        if (g->ERole() == roleid)
            g->GuestData()->SetField(QStringLiteral("EVENTROLE"), QStringLiteral("0"));
    }
    // These notices concern seats alone; a role taken only from guests does not set the flag.
    if (seats) {
        SetEModified(true);
        if (!EventLoading(this))
            emit FNotifier->seatsChanged();
        AnnounceSeatListChanged(GuestNoticesOf(this));
    }
}

TGuestNotifier* TEventDataset::GuestNotices() { return FNotifier.get(); }

IRoleConfig* TEventDataset::RoleConfig()
{
    // The order decides: a configuration in use for reading comes before the event's own, and that
    // before the shared one from the constructor. The result is nullptr when none is set, so
    // callers check it.
    if (FReadRoleConfig)
        return FReadRoleConfig;
    if (FOwnRoleConfig)
        return FOwnRoleConfig.get();
    return FRoleConfig;
}

// Adds to the set without emptying it, so the ids of several events can be gathered in one. Ids of
// 0 or below mean no role and are left out; a role used by many seats and guests appears once.
void TEventDataset::CollectRoleIdsInUse(QSet<int>& ids)
{
    for (int i = 0; i < FRoomList.Count(); ++i)
        if (TOV_Group* room = FRoomList.RoomGroupAt(i)) {
            QList<TOV_Seat*> seats;
            room->GetSeats(seats);
            for (TOV_Seat* s : seats)
                if (s->ESeatRole() > 0)
                    ids.insert(s->ESeatRole());
        }
    for (int i = 0; i < FGuestList.count(); ++i)
        if (const int r = FGuestList.GuestAt(i)->ERole(); r > 0)
            ids.insert(r);
}

int TEventDataset::TakeNextGroupIndex() { return FGroupList.TakeNextIndex(); }

TGenericDataSet* TEventDataset::CreateGuestDataset(const QString& line) { return new TGuestDataset(line); }

TGenericDataSet* TEventDataset::CreateGroupDataset() { return new TGroupDataset(*this); }

TOpenEvent OpenEventOf(TEventDataset* event)
{
    // Without an event all parts are empty. Otherwise the event fills the first two places itself,
    // and the plan and budget data are its own, so the result must not outlive it.
    if (!event)
        return {};
    return {event, event, event->EventPlanData(), event->EventBudgetData()};
}

// ---------------------------------------------------------------------------
// Services of the room model

void InstallEventServices()
{
    // The reader builds tables and seats through their classes' elements,
    // and the table factory builds objects from XML through the reader.
    static const bool elements = (RegisterTableElements(), RegisterSeatElements(), RegisterShapeElements(),
                                  RegisterGraphicsElements(), RegisterDancefloorElements(), RegisterLabelElements(),
                                  RegisterSegmentObjectElements(), InstallRoomObjectReader(), true);
    (void)elements;
    // The link score tables behind the guests' scores and link marks.
    InstallGuestScores();
    static bool installed = false;
    TEventServices& s = EventServices();
    // The flag alone is not enough: if the accessor has been emptied since, it is installed again.
    // The first call sets it whatever it held before. Each new event comes through here, so later
    // calls have to be cheap.
    if (installed && s.openEvent)
        return;
    installed = true;
    // The commands' accessor of the open event (the model never reads it).
    s.openEvent = []() -> IEventData* { return ProgramState() ? ProgramState()->EventData() : nullptr; };
}
