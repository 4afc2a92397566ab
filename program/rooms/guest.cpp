// Guests: creation, answer state and invitation, names, seating, group
// membership, field values, tickets, drawing and XML. The link operations
// are in guestlink.cpp.

#include "rooms/guest.h"

#include "foundation/dataset.h"
#include "foundation/drawing.h"
#include "foundation/imagelist.h"
#include "foundation/imagelist_named.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/programstate.h"
#include "foundation/txtutils.h"
#include "platform/checkedformat.h"
#include "platform/prompts.h"
#include "rooms/eventservices.h"
#include "rooms/guestgroup.h"
#include "rooms/guestnotifier.h"
#include "rooms/guestservices.h"
#include "rooms/seat.h"

#include <QDateTime>
#include <QIODevice>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Role ids live in 0..2047 (the range of the role bit sets); anything else
// from a file or a field is no role.
constexpr int MaxRoleId = 2047;

// Text outside 0..MaxRoleId yields 0: "2047" stays 2047, while "2048" and "-1" both become 0.
int RoleIdFromText(const QString& text)
{
    const int v = StrToIntZero(text.trimmed());
    return v >= 0 && v <= MaxRoleId ? v : 0;
}

// Without a program state each flag reads as false, so automatic invitation and the title in the
// name are then off.
bool SystemFlag(const char* key)
{
    TProgramState* ps = ProgramState();
    if (!ps)
        return false;
    return ps->SystemData()->GetFieldAsBoolean(QString::fromLatin1(key), false);
}

bool StartsWithIgnoringCase(const QString& text, const QString& prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

// ---------------------------------------------------------------------------
// TOV_GuestBase

TOV_GuestGroup* TOV_GuestBase::ParentGroup() const { return dynamic_cast<TOV_GuestGroup*>(FOwner); }

IEventData* TOV_GuestBase::Event() const
{
    Q_ASSERT(FEvent);
    return FEvent;
}

IRoleConfig* TOV_GuestBase::Roles() const { return RoleConfigOf(Event()); }

// ---------------------------------------------------------------------------
// Creation and lifetime

TOV_Guest::TOV_Guest(TGenericDataSet* guestds, IEventData& event)
{
    // Set before the data set is made, because Event() hands this pointer to NewGuestDataset.
    FEvent = &event;
    // Takes ownership of guestds; a new data set is made only when none is passed.
    FGuestData.reset(guestds ? guestds : NewGuestDataset(QString(), Event()));
    // Installing the handler replays nothing. Of the stored fields only invitation, answer state
    // and gender are read below; role, group, names, links and image index keep their defaults
    // until those fields are written.
    InstallChangeHandler();
    FFilterState = fsSelected;
    // The state the fields hold, as their change events would set it one by
    // one (an import hands over a filled data set).
    FInvited = FGuestData->GetFieldAsBoolean(QStringLiteral("INVITED"), false);
    // CANCELLED is tested first, so a data set with both CANCELLED and CONFIRMED set to 1 gives a
    // cancelled guest.
    if (StrToIntZero(FGuestData->GetField(QStringLiteral("CANCELLED")).trimmed()) > 0)
        FGuestState = csCancelled;
    else if (StrToIntZero(FGuestData->GetField(QStringLiteral("CONFIRMED")).trimmed()) > 0)
        FGuestState = csConfirmed;
    // The comparison is exact, including case; any other text leaves the default sexNeutral.
    const QString gender = FGuestData->GetField(QStringLiteral("GENDER"));
    if (gender == QLatin1String("MALE"))
        FGender = sexMale;
    else if (gender == QLatin1String("FEMALE"))
        FGender = sexFemale;
    else if (gender == QLatin1String("NEUTRAL"))
        FGender = sexNeutral;
}

TOV_Guest* TOV_Guest::CreateEmpty(IEventData& event)
{
    const QString section = QStringLiteral("DEFAULT_DESCRIPTIONS");
    const QString newGuest = LocalizedText(section, QStringLiteral("NEW_GUEST"), QStringLiteral("NewGuest"));
    const QString newSurname = LocalizedText(section, QStringLiteral("NEW_GUEST_SURNAME"), QString());
    const QString newFirstname = LocalizedText(section, QStringLiteral("NEW_GUEST_FIRSTNAME"), QString());

    auto* guest = new TOV_Guest();
    guest->FEvent = &event;
    guest->FGuestData.reset(NewGuestDataset(newGuest, guest->Event()));
    TGenericDataSet* ds = guest->FGuestData.get();
    if (!newSurname.isEmpty()) {
        // A %d in the localized surname takes the event's next guest index: "Guest %d" with index
        // 7 becomes "Guest 7". The index is asked for only when the text contains %d.
        QString surname = newSurname;
        if (surname.contains(QLatin1String("%d"))) {
            IEventData* ev = guest->Event();
            const int next = ev ? ev->NextGuestIndex() : 1;
            surname = ov::FormatChecked(newSurname, QStringLiteral("%d"), {next});
        }
        ds->SetField(QStringLiteral("SURNAME"), surname);
    } else {
        ds->SetField(QStringLiteral("SURNAME"), newGuest);
    }
    // The gender is preset only together with a default first name; without one GENDER is not
    // written here.
    if (!newFirstname.isEmpty()) {
        ds->SetField(QStringLiteral("FIRSTNAME"), newFirstname);
        ds->SetField(QStringLiteral("GENDER"), QStringLiteral("MALE"));
    }
    // The default names above are written before the handler exists, so they do not run
    // UpdateGuestName. Fields that the defaulter sets through SetField do reach GuestDataChanged.
    guest->InstallChangeHandler();
    if (IDefaulter* d = DefaulterService())
        d->DefaultGuestData(ds, QStringLiteral("NEW_GUEST"));
    guest->FFilterState = fsSelected;
    return guest;
}

TOV_Guest* TOV_Guest::CreateFromXML(const TXmlAttribs& xmlattribs, IEventData& event)
{
    auto* guest = new TOV_Guest();
    guest->FEvent = &event;
    guest->FGuestData.reset(NewGuestDataset(QString(), guest->Event()));
    // Needed before the guest is returned: the reader stores the guest-data fields afterwards, and
    // only through this handler do they set group, state, names and links.
    guest->InstallChangeHandler();
    guest->FKey = xmlattribs.Value(QStringLiteral("key"));
    // Stored straight into FRole, without SetERole and without writing EVENTROLE. The guest has no
    // seat yet, so there is no seating rule to check.
    guest->FRole = static_cast<TGuestRoleId>(RoleIdFromText(xmlattribs.Value(QStringLiteral("role"))));
    guest->FAltRole = static_cast<TGuestRoleId>(RoleIdFromText(xmlattribs.Value(QStringLiteral("alternate-role"))));
    guest->FTicketNumber = xmlattribs.IntValue(QStringLiteral("ticket-number"));
    guest->FTicketPrintCount = xmlattribs.IntValue(QStringLiteral("tickets-printed"));
    return guest;
}

TOV_Guest::~TOV_Guest()
{
    // Freeing a guest (the person list clearing, the event closing) tells
    // nobody: the owner may be in the middle of freeing all its guests, so
    // the change event and the windows are left alone. The seat and the
    // group only lose their references to it.
    if (FGuestData)
        FGuestData->OnDataChange = nullptr;
    // Unseat() is not used, since it would fire the events and mark the event modified. FSeat is
    // cleared before the seat is told, so a call back into the guest would find it already
    // unseated.
    if (FSeat) {
        TOV_Seat* seat = FSeat;
        FSeat = nullptr;
        seat->removeGuest(this);
        seat->Update();
    }
    if (FGroup) {
        TOV_GuestGroup* group = FGroup;
        FGroup = nullptr;
        group->removeGuest(this);
    }
}

void TOV_Guest::Delete()
{
    // The person list announces the guest while it is whole, then lets go.
    TGuestOwner* owner = FOwner && FOwner->IsPersonList() ? FOwner : nullptr;
    if (owner)
        owner->RemoveGuest(this);
    // The group is left whoever owns the guest; FGroup is cleared first for the same reason as the
    // seat pointer in the destructor.
    if (FGroup) {
        TOV_GuestGroup* group = FGroup;
        FGroup = nullptr;
        group->removeGuest(this);
    }
    // With any other owner the guest lives on from here, still seated and with its data set
    // intact.
    if (!owner)
        return;
    FOwner = nullptr;
    // Done here and not left to the destructor, because Unseat() notifies the listeners and marks
    // the event modified.
    Unseat();
    // The object is gone after this line, so a caller must not use its pointer once Delete() has
    // run on a guest of the person list.
    delete this;
}

void TOV_Guest::InstallChangeHandler()
{
    // The lambda holds a bare this pointer; the destructor removes it before the data set is
    // freed. Although newvalue arrives as a changeable reference, GuestDataChanged takes it as
    // const, so the guest never alters the value being written.
    FGuestData->OnDataChange = [this](const QString& field, const QString& oldvalue, QString& newvalue) {
        GuestDataChanged(field, oldvalue, newvalue);
    };
}

QString TOV_Guest::Field(const QString& name) const { return FGuestData ? FGuestData->GetField(name) : QString(); }

// Goes through SetField and so comes back into GuestDataChanged. Unlike Field(), it needs a data
// set to exist.
void TOV_Guest::WriteField(const QString& name, const QString& value) { FGuestData->SetField(name, value); }

void TOV_Guest::NotifyGuestChange()
{
    if (OnGuestChange)
        OnGuestChange(this);
    if (OnAnyChange)
        OnAnyChange(this);
}

void TOV_Guest::UpdateGroupState()
{
    if (FGroup)
        FGroup->UpdateGroupState();
}

// ---------------------------------------------------------------------------
// State, invitation and the change handler

void TOV_Guest::SetGuestState(TGuestState value)
{
    // The state must change before the fields do. When a confirmed guest is cancelled, clearing
    // CONFIRMED re-enters GuestDataChanged; with the old csConfirmed still in place that would
    // call SetGuestState(csUnconfirmed) and undo the cancellation.
    FGuestState = value;
    switch (value) {
    case csCancelled:
        // A cancelled guest gives up its seat; Unseat() sends its own notifications, so listeners
        // can hear of one cancellation several times.
        if (FSeat)
            Unseat();
        // The field that matches the new state is written with SetFieldInternal, as a write coming
        // back through the handler would call SetGuestState again. The opposite field can use
        // WriteField, because its handler branch finds nothing to do.
        FGuestData->SetFieldInternal(QStringLiteral("CANCELLED"), QStringLiteral("1"));
        WriteField(QStringLiteral("CONFIRMED"), QString());
        break;
    case csConfirmed:
        FGuestData->SetFieldInternal(QStringLiteral("CONFIRMED"), QStringLiteral("1"));
        WriteField(QStringLiteral("CANCELLED"), QString());
        break;
    // Any other value, csMixed included, ends as csUnconfirmed with both fields empty.
    default:
        FGuestState = csUnconfirmed;
        FGuestData->SetFieldInternal(QStringLiteral("CONFIRMED"), QString());
        FGuestData->SetFieldInternal(QStringLiteral("CANCELLED"), QString());
        break;
    }
    NotifyGuestChange();
    UpdateGroupState();
}

void TOV_Guest::SetInvited(bool value)
{
    FInvited = value;
    // Written with SetFieldInternal because GuestDataChanged calls SetInvited for this very field.
    FGuestData->SetFieldInternal(QStringLiteral("INVITED"), value ? QStringLiteral("1") : QStringLiteral("0"));
    // Under SYS_AUTOINVITE seating a guest invites it, so withdrawing the invitation also takes
    // the seat away.
    if (!value && FSeat && SystemFlag("SYS_AUTOINVITE"))
        Unseat();
    NotifyGuestChange();
    UpdateGroupState();
}

int TOV_Guest::GetStateIndex()
{
    // The answer state counts only for invited guests. Not invited gives 1, or 5 when seated;
    // invited gives 2, 3 or 4 for unconfirmed, confirmed or cancelled, and 6, 7 or 8 when seated.
    if (!FInvited)
        return FSeat ? 5 : 1;
    return 2 + static_cast<int>(FGuestState) + (FSeat ? 4 : 0);
}

void TOV_Guest::GuestDataChanged(const QString& fieldname, const QString& oldvalue, const QString& newvalue)
{
    // Field names are matched without regard to case. Several branches call setters that notify by
    // themselves; the OnAnyChange at the end still follows for every field, known or not.
    const QString f = fieldname.toUpper();
    if (f == QLatin1String("INVITED")) {
        SetInvited(StrToIntZero(newvalue.trimmed()) > 0);
    } else if (f == QLatin1String("CONFIRMED")) {
        // An empty or zero value takes back only a confirmation. Clearing CONFIRMED on a cancelled
        // guest changes no state, which SetGuestState relies on.
        if (StrToIntZero(newvalue.trimmed()) > 0)
            SetGuestState(csConfirmed);
        else if (FGuestState == csConfirmed)
            SetGuestState(csUnconfirmed);
    } else if (f == QLatin1String("CANCELLED")) {
        // The mirror case: clearing CANCELLED on a confirmed guest leaves it confirmed.
        if (StrToIntZero(newvalue.trimmed()) > 0)
            SetGuestState(csCancelled);
        else if (FGuestState == csCancelled)
            SetGuestState(csUnconfirmed);
    } else if (f == QLatin1String("GENDER")) {
        // An unknown text keeps the gender the guest had before.
        if (newvalue == QLatin1String("MALE"))
            FGender = sexMale;
        else if (newvalue == QLatin1String("FEMALE"))
            FGender = sexFemale;
        else if (newvalue == QLatin1String("NEUTRAL"))
            FGender = sexNeutral;
    } else if (f == QLatin1String("GROUPID")) {
        SetGroup(newvalue);
    } else if (f == QLatin1String("IMAGE")) {
        // Without a role configuration the field is stored but FImageIndex stays as it was.
        if (IRoleConfig* rc = Roles())
            FImageIndex = rc->RoleImageIndexById(newvalue);
    } else if (f == QLatin1String("EVENTROLE")) {
        SetERole(RoleIdFromText(newvalue));
    } else if (f == QLatin1String("FIRSTNAME") || f == QLatin1String("SECONDNAME") || f == QLatin1String("SURNAME") ||
               f == QLatin1String("TITLE2")) {
        // UpdateGuestName writes NAME, which re-enters this handler but matches no branch, so
        // there is no endless loop.
        UpdateGuestName();
    } else if (f == QLatin1String("GUESTLINKS")) {
        UpdateGuestLinks(newvalue);
    } else if (f == QLatin1String("ESCORTLINKS")) {
        UpdateEscortLinks(newvalue);
    } else if (f == QLatin1String("ESCORTLINK")) {
        UpdateEscortLink(newvalue);
    } else if (f == QLatin1String("MENUE")) {
        // FMenuID holds the localized short text of the menu value, or the value itself when there
        // is no text. Writing the same value again does not look it up anew.
        if (newvalue.isEmpty())
            FMenuID.clear();
        else if (newvalue != oldvalue)
            FMenuID = LocalizedText(QStringLiteral("DATA_TEXT_SHORT"), newvalue, newvalue);
    }
    if (OnAnyChange)
        OnAnyChange(this);
}

void TOV_Guest::ApplyFilter(IGuestFilter* filterobj)
{
    if (!filterobj) {
        FFilterState = fsSelected;
        return;
    }
    FFilterState = filterobj->EvaluateFilter(FGuestData.get(), this) ? fsSelected : fsUnselected;
}

// ---------------------------------------------------------------------------
// Names and images

void TOV_Guest::UpdateGuestName()
{
    // For example first "Anna", second "Maria" and last "Berg" give NAME "Anna Maria Berg" and
    // FName2 "Berg, Anna Maria".
    const QString first = Field(QStringLiteral("FIRSTNAME")).trimmed();
    const QString second = Field(QStringLiteral("SECONDNAME")).trimmed();
    const QString last = Field(QStringLiteral("SURNAME")).trimmed();
    QString name = first;
    // The title goes into NAME and FName only; FName2 is built without it.
    if (SystemFlag("SYS_INCLUDETITLE2INNAME"))
        name = (Field(QStringLiteral("TITLE2")).trimmed() + u' ' + first).trimmed();
    // Parts are joined by one blank; an empty first part gives no leading
    // blank.
    auto append = [](const QString& s, const QString& part) {
        qsizetype n = s.size();
        while (n > 0 && s[n - 1].isSpace())
            --n;
        return n == 0 ? part : s.left(n) + u' ' + part;
    };
    if (!second.isEmpty())
        name = append(name, second);
    if (!last.isEmpty())
        name = append(name, last);
    WriteField(QStringLiteral("NAME"), name);
    FName = name;
    // Emptying the cache makes GuestASCIIName() fold the new name at its next call.
    FASCIIName.clear();
    FName2 = last;
    // The second name enters FName2 only behind a first name; without a first name FName2 is just
    // the surname.
    if (!first.isEmpty()) {
        FName2 += QStringLiteral(", ") + first;
        if (!second.isEmpty())
            FName2 += u' ' + second;
    }
}

QString TOV_Guest::GuestASCIIName()
{
    // An empty FASCIIName means not yet built. It uses first name and surname only, so neither
    // second name nor title appears in it.
    if (FASCIIName.isEmpty()) {
        const QString full = (Field(QStringLiteral("FIRSTNAME")).trimmed() + u' ' +
                              Field(QStringLiteral("SURNAME")).trimmed())
                                 .trimmed();
        FASCIIName = FoldToAscii(full);
    }
    return FASCIIName;
}

QString TOV_Guest::GuestNameFirst() const { return Field(QStringLiteral("FIRSTNAME")); }

QString TOV_Guest::GuestNameLast() const { return Field(QStringLiteral("SURNAME")); }

void TOV_Guest::SetImage(int imageid)
{
    // The handler turns this write into FImageIndex, so the index is current before the listeners
    // are told.
    WriteField(QStringLiteral("IMAGE"), QString::number(imageid));
    NotifyGuestChange();
}

void TOV_Guest::SetOwnImage(int imageid)
{
    WriteField(QStringLiteral("IMAGE"), QString::number(imageid));
    // This mark makes SetRoleWithImageDefaulting leave the chosen picture alone when the role
    // changes later.
    WriteField(QStringLiteral("OWN_IMAGE"), QStringLiteral("1"));
    NotifyGuestChange();
}

void TOV_Guest::SetRoleWithImageDefaulting(int roleid)
{
    // Through the handler this runs SetERole, which may unseat the guest.
    WriteField(QStringLiteral("EVENTROLE"), QString::number(roleid));
    // Any text in OWN_IMAGE counts, even "0"; only an empty field lets the role decide the
    // picture.
    if (!Field(QStringLiteral("OWN_IMAGE")).isEmpty())
        return;
    int imageid = 0;
    if (roleid > 0) {
        if (IRole* role = FindGuestRole(roleid, Event()))
            imageid = role->ImageID();
    }
    // Role 0, an unknown role or a role without a picture keeps the present IMAGE value.
    if (imageid > 0)
        WriteField(QStringLiteral("IMAGE"), QString::number(imageid));
}

void TOV_Guest::SetERole(int value)
{
    // Sets only the live role and does not write EVENTROLE; that field is the usual way in,
    // through the handler.
    FRole = static_cast<TGuestRoleId>(value >= 0 && value <= MaxRoleId ? value : 0);
    // The seat may not admit the new role, and then the guest must leave it.
    if (FSeat && !FSeat->CanSeatGuest(this))
        Unseat();
}

int TOV_Guest::RoleImageIndex() const
{
    if (FRole == 0)
        return -1;
    IRole* role = FindGuestRole(FRole, Event());
    return role ? role->ImageIndex() : -1;
}

int TOV_Guest::ImageWidth() const
{
    IRoleConfig* rc = Roles();
    return rc && rc->GPRoleImages() ? rc->GPRoleImages()->Width() : 0;
}

int TOV_Guest::ImageHeight() const
{
    IRoleConfig* rc = Roles();
    return rc && rc->GPRoleImages() ? rc->GPRoleImages()->Height() : 0;
}

// ---------------------------------------------------------------------------
// Seating

bool TOV_Guest::SeatSteps(TOV_Seat* seat)
{
    // While an event file is read nobody is asked: a cancelled guest found
    // seated stays seated and cancelled, as stored.
    if (FGuestState == csCancelled && !EventLoading(Event())) {
        // Any answer but yes returns false before anything has changed, so both callers skip their
        // notifications.
        if (AskYesNo(QStringLiteral("SEAT_CANCELLED_GUEST"), {GuestName()}, 0) != ov::mrYes)
            return false;
        // A window editing the guest applies its edits first.
        const TGuestChangeScope change(GuestNoticesOf(Event()));
        SetGuestState(csUnconfirmed);
    }
    // Seating a guest again on its own seat skips this, so the seat is not emptied in between.
    if (FSeat && FSeat != seat) {
        TOV_Seat* old = FSeat;
        FSeat = nullptr;
        old->removeGuest(this);
    }
    // The guest sitting on `seat` so far loses its seat here, so that both
    // references stay paired whoever seats (the seat or the seating engine).
    if (seat) {
        TOV_Guest* prev = seat->GetGuest();
        // AttachSeat only clears the displaced guest's pointer; no event and no group update runs
        // for that guest here.
        if (prev && prev != this)
            prev->AttachSeat(nullptr);
        seat->AttachGuest(this);
    }
    FSeat = seat;
    // Comes after both references are set, because SetInvited fires the change events and
    // listeners must find guest and seat already paired.
    if (SystemFlag("SYS_AUTOINVITE"))
        SetInvited(true);
    return true;
}

void TOV_Guest::SetSeat(TOV_Seat* seat)
{
    if (!SeatSteps(seat))
        return;
    NotifyGuestChange();
    UpdateGroupState();
    // The lists mark the selection's seats and relations anew.
    AnnounceGuestsChanged(Event());
    MarkEventModified(Event());
}

void TOV_Guest::SetSeatInternal(TOV_Seat* seat)
{
    // With SYS_AUTOINVITE on, SetInvited inside SeatSteps has already notified once and updated
    // the group state.
    if (SeatSteps(seat))
        NotifyGuestChange();
}

void TOV_Guest::Unseat()
{
    if (FSeat) {
        TOV_Seat* seat = FSeat;
        FSeat = nullptr;
        seat->removeGuest(this);
        seat->Update();
    }
    // The notifications and the modified mark also run for a guest that had no seat.
    NotifyGuestChange();
    UpdateGroupState();
    MarkEventModified(Event());
}

void TOV_Guest::SetGroup(const QString& groupid)
{
    if (IEventData* ev = Event()) {
        FGroup = ev->AddGuestToGroup(groupid, this);
        // SetFieldInternal again, since a GROUPID write through the handler would call SetGroup
        // once more.
        FGuestData->SetFieldInternal(QStringLiteral("GROUPID"), groupid);
        // The seat is asked again because the new group may no longer be admitted there.
        if (FSeat && !FSeat->CanSeatGuest(this))
            Unseat();
    }
    if (!EventLoading(Event())) {
        if (OnAnyChange)
            OnAnyChange(this);
        MarkEventModified(Event());
    }
}

// ---------------------------------------------------------------------------
// Score

void TOV_Guest::CalculateScore()
{
    // This value also remains for a seated guest with links when there is no score service.
    FGuestScore = -100;
    if (!FSeat)
        return;
    const int n = GuestlinkCount();
    if (n == 0) {
        FGuestScore = 0;
        return;
    }
    IGuestScores* scores = GuestScoresService();
    if (!scores)
        return;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        TOV_GuestLink* link = GetLink(i);
        if (!link)
            continue;
        TOV_Guest* other = link->LinkedGuest();
        TOV_Seat* otherSeat = other ? other->Seat() : nullptr;
        // A linked guest without a seat, or on a seat with another parent, gets the far value;
        // only under the same parent does the distance between the seats count.
        if (!otherSeat || otherSeat->EParent() != FSeat->EParent())
            sum += scores->ValueFar(link->Preference());
        else
            sum += scores->GuestLinkValue(link->Preference(), FSeat->CalcDistance(otherSeat));
    }
    // The mean is taken over all links, and a missing one counts as 0. Two links valued 1 and 0.5
    // give 1.5 * 100 / 2 = 75.
    FGuestScore = static_cast<float>(sum * 100.0 / n);
}

// ---------------------------------------------------------------------------
// Field values

QString TOV_Guest::GetFieldValue(const QString& fieldname)
{
    if (fieldname.isEmpty())
        return QString();
    const QString f = fieldname.toUpper();
    TOV_Object* seatParent = FSeat ? FSeat->EParent() : nullptr;
    // A seat whose parent is not a table yields empty TABLEID and TABLESORTID, while SEATNUMBER is
    // still filled.
    const bool atTable = seatParent && seatParent->EObjType() == ovTable;
    if (f == QLatin1String("GUESTID"))
        return FKey;
    if (f == QLatin1String("TABLEID"))
        return atTable ? seatParent->ETableID() : QString();
    if (f == QLatin1String("TABLESORTID"))
        return atTable ? seatParent->ETableSortID() : QString();
    if (f == QLatin1String("SEATNUMBER"))
        return FSeat ? FSeat->SeatID() : QString();
    // The rest of the name is resolved on the escort by this same method, so computed fields work
    // too: ESCORT_TABLEID gives the escort's table. Without an escort the result is empty.
    if (StartsWithIgnoringCase(fieldname, QStringLiteral("ESCORT_"))) {
        TOV_Guest* escort = Escort();
        return escort ? escort->GetFieldValue(fieldname.mid(7)) : QString();
    }
    // The part after the prefix is read from the group's data set as stored: GROUP_NAME reads its
    // NAME field.
    if (StartsWithIgnoringCase(fieldname, QStringLiteral("GROUP_"))) {
        if (!FGroup || !FGroup->GroupData())
            return QString();
        return FGroup->GroupData()->GetField(fieldname.mid(6));
    }
    // Gives the role's display name, not the stored id; GetRawFieldValue returns the id.
    if (f == QLatin1String("EVENTROLE")) {
        const int id = StrToIntZero(Field(QStringLiteral("EVENTROLE")).trimmed());
        if (id <= 0)
            return QString();
        IRole* role = FindGuestRole(id, Event());
        return role ? role->DisplayName() : QString();
    }
    if (f == QLatin1String("NAME2"))
        return FName2;
    if (f == QLatin1String("TICKET_PRINTCOUNT"))
        return QString::number(FTicketPrintCount);
    if (f == QLatin1String("TICKET_NUMBER"))
        return FTicketNumber > 0 ? QString::number(FTicketNumber) : QString();
    if (f == QLatin1String("TICKET_ID")) {
        if (FTicketNumber <= 0)
            return QString();
        // The precisions pad with zeros: ticket 42 printed 3 times reads "00042/03".
        return ov::FormatChecked(QStringLiteral("%-5.5d/%-2.2d"), QStringLiteral("%d/%d"),
                                 {FTicketNumber, FTicketPrintCount});
    }
    if (f == QLatin1String("TABLE_TICKETLAYOUT")) {
        if (!FSeat)
            return QString();
        // The seat's own table object comes first; its parent serves only when there is none and
        // the parent is a table.
        TOV_Object* table = FSeat->ETableObject();
        if (!table && atTable)
            table = seatParent;
        return table ? table->MetaDataField(QStringLiteral("TICKETLAYOUT")) : QString();
    }
    return Field(fieldname);
}

QString TOV_Guest::GetRawFieldValue(const QString& fieldname)
{
    const QString f = fieldname.toUpper();
    // Only these fields are computed, as the raw data set is not their source; the others come
    // back exactly as stored, without display names or ticket formatting.
    if (f == QLatin1String("TABLEID") || f == QLatin1String("SEATNUMBER") ||
        StartsWithIgnoringCase(fieldname, QStringLiteral("ESCORT_")) ||
        StartsWithIgnoringCase(fieldname, QStringLiteral("GROUP_")))
        return GetFieldValue(fieldname);
    return Field(fieldname);
}

// ---------------------------------------------------------------------------
// Tickets

bool TOV_Guest::SelectForPrinting(bool bSelect)
{
    // Taking a ticket off the print selection never asks.
    if (!bSelect) {
        FTicketingStates.exclude(tsTicketToBePrinted);
        return true;
    }
    // Only a ticket already printed needs a yes; otherwise the selection stays as it was and the
    // caller gets false.
    if (FTicketingStates.contains(tsTicketHasBeenPrinted) &&
        AskYesNo(QStringLiteral("TICKET_ALREADY_PRINTED_WARNING"), {GuestName(), FTicketNumber}, 1) != ov::mrYes)
        return false;
    FTicketingStates.include(tsTicketToBePrinted);
    return true;
}

void TOV_Guest::TicketPrinted()
{
    // Assigning a whole new set also drops tsTicketToBePrinted, so the guest is not selected for
    // the next print run.
    FTicketingStates = TTicketingStates{tsTicketHasBeenPrinted};
    ++FTicketPrintCount;
    // The text follows the user's locale, so it is meant for display. States and count are updated
    // first because this write fires OnAnyChange.
    WriteField(QStringLiteral("TICKET_TIMESTAMP"),
               QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    MarkEventModified(Event());
}

void TOV_Guest::ResetTicketingData()
{
    if (!FGuestData)
        return;
    FGuestData->RemoveField(QStringLiteral("TICKET_COMMENT"));
    FTicketingStates = TTicketingStates{};
    // With number 0 the fields TICKET_NUMBER and TICKET_ID read as empty, and WriteXML leaves the
    // attribute out.
    FTicketNumber = 0;
    FTicketPrintCount = 0;
}

// ---------------------------------------------------------------------------
// Drawing

void TOV_Guest::DrawRoleImage(QPainter& g, int x, int y, int kind)
{
    IRoleConfig* rc = Roles();
    TGPImageList* images = rc ? rc->GPRoleImages() : nullptr;
    if (!images)
        return;
    int index = FImageIndex;
    // Kind 8 shows a picture by gender instead of the guest's own: id 200 for neutral, 201 for
    // male and 202 for female. This rests on the order of TGenderType.
    if (kind == 8)
        index = rc->GetRoleImageIndexByID(200 + static_cast<int>(FGender));
    images->Draw(g, index, x, y, 30, 30, FFilterState);
}

void TOV_Guest::DrawGuestImage(QPainter& g, const TXYWH& rcdraw, TViewOptions viewoptions)
{
    int kind = 0;
    // The first option set wins when several are on; with none of them nothing is drawn.
    if (viewoptions.contains(voGuestRole1))
        kind = 6;
    else if (viewoptions.contains(voGuestRole2))
        kind = 7;
    else if (viewoptions.contains(voGuestRole3))
        kind = 8;
    if (kind == 0)
        return;
    const int w = ImageWidth();
    const int h = ImageHeight();
    // Centres the picture: in a rectangle at x 100 and 80 wide, a picture 30 wide starts at 100 +
    // (80 - 30) / 2 = 125.
    DrawRoleImage(g, rcdraw.x + (rcdraw.width - w) / 2, rcdraw.y + (rcdraw.height - h) / 2, kind);
}

void TOV_Guest::DrawGuestGP(QPainter& g, const TXYWH& rcdraw, TViewOptions viewoptions)
{
    DrawGuestImage(g, rcdraw, viewoptions);
}

void TOV_Guest::DrawGuestCircGP(QPainter& g, const TXYWH& rcdraw, TViewOptions viewoptions)
{
    g.save();
    QPainterPath clip;
    // The clip ellipse lies 11 units inside each edge, so a rectangle 60 wide leaves a circle 38
    // wide.
    clip.addEllipse(QRectF(rcdraw.x + 11, rcdraw.y + 11, rcdraw.width - 22, rcdraw.height - 22));
    // Intersecting keeps a clip the caller has already set; save and restore confine the change to
    // this call.
    g.setClipPath(clip, Qt::IntersectClip);
    DrawGuestImage(g, rcdraw, viewoptions);
    g.restore();
}

void TOV_Guest::DrawGuestHarmony(QPainter& g, const TXYWH& rcdraw, TSeatOrientation seatOrient)
{
    if (GuestlinkCount() <= 0)
        return;
    const double height = rcdraw.height;
    // The bar is 4 wide and stands just outside the rectangle: at its left edge for soLeftOfTable,
    // otherwise at its right edge.
    const double x = seatOrient != soLeftOfTable ? rcdraw.x + rcdraw.width : rcdraw.x - 4;
    const QRectF bar(x, rcdraw.y, 4, height);
    // The bar's height shows the size of the score and the colour is chosen from the signed value.
    // A score of -25 at height 40 fills the lowest 10 units.
    const double filled = std::fabs(FGuestScore) * height / 100.0;
    // Works on a copy, so the colour set next does not change the shared brush.
    QBrush brush = SharedBrushGreenC8;
    brush.setColor(QColor::fromRgba(GuestScoreColor(FGuestScore)));
    g.fillRect(QRectF(x, rcdraw.y + height - filled, 4, filled), brush);
    g.setPen(SharedPenHalfBlack);
    g.setBrush(Qt::NoBrush);
    g.drawRect(bar);
}

void TOV_Guest::DrawImage(QPainter& canvas, int x, int y)
{
    IRoleConfig* rc = Roles();
    if (rc && rc->RoleImages())
        rc->RoleImages()->Draw(canvas, x, y, FImageIndex);
}

// ---------------------------------------------------------------------------
// XML

void TOV_Guest::WriteXML(QIODevice& textfile)
{
    QByteArray line = "<guest ";
    line += XmlAttr("key", FKey);
    line += XmlAttrInt("role", FRole);
    line += XmlAttrInt("imageindex", FImageIndex);
    // Ticket attributes are written only above 0, so guests without tickets carry none.
    if (FTicketNumber > 0)
        line += XmlAttrInt("ticket-number", FTicketNumber);
    if (FTicketPrintCount > 0)
        line += XmlAttrInt("tickets-printed", FTicketPrintCount);
    line += '>';
    WriteXmlLine(textfile, line);
    // The data set writes its fields between the start and end tags, so it must stay between these
    // two lines.
    FGuestData->writexml(textfile);
    WriteXmlLine(textfile, "</guest>");
}
