// Guest groups: creation with generated ids and colours, membership, the
// cached state of the members, guest creation for a group, the properties
// prompt and XML.

#include "rooms/guestgroup.h"

#include "foundation/dataset.h"
#include "foundation/drawing.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/programstate.h"
#include "foundation/txtutils.h"
#include "platform/checkedformat.h"
#include "rooms/eventservices.h"
#include "rooms/guestnotifier.h"
#include "rooms/guestservices.h"
#include "rooms/roomxml.h"

#include <QIODevice>

#include <algorithm>

namespace {

// Shared by the groups of every event. AssignColors raises it before use, so the first group after
// a restart at 0 works with 1.
int g_colorCounter = 0;

// While the program reads an event file, the roles belong to the file.
bool ProgramLoading() { return EventLoading(nullptr); }

const QString& Section()
{
    static const QString s = QStringLiteral("DEFAULT_DESCRIPTIONS");
    return s;
}

// Without a defaulter service the data set keeps the fields it has.
void DefaultGroup(TGenericDataSet* ds)
{
    if (IDefaulter* d = DefaulterService())
        d->DefaultGroupData(ds, QStringLiteral("NEW_GROUP"));
}

// Gives null when there is no role configuration. Callers store that null, so code using
// FGroupRole has to check it first.
IRole* AddGroupRole(TOV_GuestGroup* group)
{
    IRoleConfig* rc = group->Roles();
    return rc ? rc->AddGroupRole(group) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Creation

TOV_GuestGroup::TOV_GuestGroup() = default;

int TOV_GuestGroup::ColorCounter() { return g_colorCounter; }

// Lowers the counter by one and never below zero. The next group repeats the dropped group's hue
// only if no other group was coloured in between: from 5 it goes to 4, and the next group raises
// it to 5 again.
void TOV_GuestGroup::GiveBackColor()
{
    if (g_colorCounter > 0)
        --g_colorCounter;
}

void TOV_GuestGroup::ResetColorCounterForTests(int value) { g_colorCounter = value; }

// A negative start counts as 0. The next group gets the colours of from + 1, because AssignColors
// raises the counter first.
void TOV_GuestGroup::RestartColorSequence(int from) { g_colorCounter = std::max(from, 0); }

// Both colours share one hue and differ in the other two values. Neighbouring groups lie 75
// degrees apart: counters 1 to 5 give 75, 150, 225, 300 and 15, counter 24 gives 0 and counter 25
// is back at 75. The factor is a long long so that the product cannot overflow an int.
void TOV_GuestGroup::AssignColors(double entryValue)
{
    ++g_colorCounter;
    // The hues repeat after 24 groups; the counter itself never wraps.
    const double hue = static_cast<double>((75LL * g_colorCounter) % 360);
    FGroupColor = HSVToColor(0.95, 0.1, hue);
    FGroupEntryColor = HSVToColor(entryValue, 0.045, hue);
}

QString TOV_GuestGroup::GenerateGroupID(int& n, IEventData& event)
{
    const QString fallback = QStringLiteral("group%d");
    QString mask = LocalizedText(Section(), QStringLiteral("GROUPID_MASK"), fallback);
    // A mask without a number would give the same text in each round, and the loop below would not
    // end once that id was taken.
    if (!mask.contains(QLatin1String("%d")))
        mask = fallback;
    QString id;
    // Each round takes another index from the event, so an index whose id is in use is skipped. If
    // "group7" exists, index 8 gives "group8" and n is left at 8, which CreateEmpty also uses for
    // the name.
    do {
        n = event.TakeNextGroupIndex();
        id = ov::FormatChecked(mask, fallback, {n});
    } while (event.GetGroupById(id));
    return id;
}

TOV_GuestGroup::TOV_GuestGroup(TGenericDataSet* guestds, IEventData& event)
{
    FEvent = &event;
    FGroupData.reset(NewGroupDataset(Event()));
    int n = 0;
    const QString id = GenerateGroupID(n, event);
    FGroupData->SetField(QStringLiteral("GROUPID"), id);
    // Without a source row only the id is set here, and the defaults below are applied to the
    // rest.
    if (guestds) {
        FGroupData->SetField(QStringLiteral("GROUPNAME"), guestds->GetField(QStringLiteral("GROUPNAME")));
        FGroupData->SetField(QStringLiteral("GROUPINFO"), guestds->GetField(QStringLiteral("GROUPINFO")));
    }
    FKey = id;
    AssignColors(0.9);
    InstallChangeHandler();
    DefaultGroup(FGroupData.get());
    // The role comes last, so the configuration receives a group whose id, colours and defaults
    // are in place. A GROUPINFO change reported before this finds no role to pass the text to.
    FGroupRole = AddGroupRole(this);
}

TOV_GuestGroup* TOV_GuestGroup::CreateEmpty(IEventData& event)
{
    const QString nameText = LocalizedText(Section(), QStringLiteral("NEW_GROUP_NAME"), QStringLiteral("<Group %d>"));
    auto* group = new TOV_GuestGroup();
    group->FEvent = &event;
    int n = 0;
    const QString id = GenerateGroupID(n, event);
    group->FGroupData.reset(NewGroupDataset(group->Event()));
    TGenericDataSet* ds = group->FGroupData.get();
    ds->SetField(QStringLiteral("GROUPID"), id);
    group->FKey = id;
    // The name carries the same number as the generated id, for example "<Group 3>" for index 3. A
    // localized text without %d is used as it stands, so several groups can then share one name.
    const QString name = nameText.contains(QLatin1String("%d"))
        ? ov::FormatChecked(nameText, QStringLiteral("<Group %d>"), {n})
        : nameText;
    ds->SetField(QStringLiteral("GROUPNAME"), name);
    // The fields were written before the change handler existed, so the cached name and key must
    // be fetched from them here.
    group->SyncNameAndKey();
    group->InstallChangeHandler();
    DefaultGroup(ds);
    group->AssignColors(0.95);
    group->FGroupRole = AddGroupRole(group);
    return group;
}

// The id is taken as given: no index is drawn from the event and no free id is searched for,
// unlike in GenerateGroupID. Name and key are set by hand because the handler is installed only
// afterwards.
TOV_GuestGroup* TOV_GuestGroup::CreateGroupID(const QString& groupid, IEventData& event)
{
    auto* group = new TOV_GuestGroup();
    group->FEvent = &event;
    group->FGroupData.reset(NewGroupDataset(group->Event()));
    TGenericDataSet* ds = group->FGroupData.get();
    ds->SetField(QStringLiteral("GROUPID"), groupid);
    ds->SetField(QStringLiteral("GROUPNAME"), groupid);
    group->FName = groupid;
    group->FKey = groupid;
    group->InstallChangeHandler();
    DefaultGroup(ds);
    group->AssignColors(0.95);
    group->FGroupRole = AddGroupRole(group);
    return group;
}

TOV_GuestGroup* TOV_GuestGroup::CreateFromXML(const TXmlAttribs& xmlattribs, IEventData& event)
{
    auto* group = new TOV_GuestGroup();
    group->FEvent = &event;
    group->FGroupData.reset(NewGroupDataset(group->Event()));
    // The handler has to be in place before the reader stores the fields, since it carries the
    // name and the picture over into the group. The defaults are not run here, so they cannot mix
    // with what the file holds.
    group->InstallChangeHandler();
    group->FKey = xmlattribs.Value(QStringLiteral("groupid"));
    // This also raises the colour counter for groups whose colours come from the file, so groups
    // created later continue the sequence after them.
    group->AssignColors(0.95);
    // The colours the file holds ("#" and eight hexadecimal digits) win
    // over the ones just given.
    auto readColor = [&](const char* name, ov::TColor& color) {
        const QString text = xmlattribs.Value(QString::fromLatin1(name)).trimmed();
        bool ok = false;
        // Nine characters are the "#" and eight digits. A missing attribute, another length or a
        // digit that is not hexadecimal leaves ok false, and the colour given before stays.
        const uint value = text.size() == 9 && text.startsWith(u'#') ? text.mid(1).toUInt(&ok, 16) : 0;
        if (ok)
            color = static_cast<ov::TColor>(value);
    };
    readColor("groupcolor", group->FGroupColor);
    readColor("groupentrycolor", group->FGroupEntryColor);
    const int r = xmlattribs.IntValue(QStringLiteral("role-id"), -1);
    IRole* role = r >= 0 ? FindGuestRole(r, group->Event()) : nullptr;
    // Group and role must point at each other. If two groups in a file name the same role, the
    // first one keeps it and the second gets a new role below.
    if (role && (!role->GuestGroup() || role->GuestGroup() == group)) {
        role->SetGuestGroup(group);
        group->FGroupRole = role;
    } else {
        // No such role, or the role belongs to another group already.
        group->FGroupRole = AddGroupRole(group);
    }
    return group;
}

TOV_GuestGroup::~TOV_GuestGroup()
{
    // The members leave first, while the group is still whole, because letting them go can call
    // back into it.
    Clear();
    // During loading the configuration is left alone, since the roles are the file's. The group
    // then only cuts the role's pointer to itself.
    IRoleConfig* rc = ProgramLoading() ? nullptr : Roles();
    if (rc) {
        // The configuration frees the group's role (or lets go of it).
        rc->RemoveGroupRole(this);
    } else if (FGroupRole && FGroupRole->GuestGroup() == this) {
        // A role that stays must not keep pointing at the freed group.
        FGroupRole->SetGuestGroup(nullptr);
    }
    FGroupRole = nullptr;
    if (FGroupData)
        FGroupData->OnDataChange = nullptr;
}

void TOV_GuestGroup::InstallChangeHandler()
{
    // The lambda holds a plain pointer to this group, which is why the destructor removes it. The
    // new value is passed on as read-only, so the group follows a change but does not alter it.
    FGroupData->OnDataChange = [this](const QString& field, const QString& oldvalue, QString& newvalue) {
        GroupDataChanged(field, oldvalue, newvalue);
    };
}

void TOV_GuestGroup::GroupDataChanged(const QString& fieldname, const QString& /*oldvalue*/, const QString& newvalue)
{
    // Field names are compared in upper case, so the spelling the caller used does not matter.
    const QString f = fieldname.toUpper();
    if (f == QLatin1String("IMAGE")) {
        // The field holds an image id, while FImageIndex is a position in the role pictures.
        // Without a role configuration the old index stays.
        if (IRoleConfig* rc = Roles())
            FImageIndex = rc->GroupRoleImageIndexById(newvalue);
    } else if (f == QLatin1String("GROUPNAME")) {
        FName = newvalue;
        FASCIIName.clear();
    } else if (f == QLatin1String("GROUPINFO")) {
        if (FGroupRole)
            FGroupRole->SetRoleInfo(newvalue);
    }
}

// ---------------------------------------------------------------------------
// Names and images

QString TOV_GuestGroup::GuestASCIIName()
{
    // An empty cache means "not computed yet". A name change empties it, and the next call folds
    // the name again. A name that folds to nothing is simply folded on each call.
    if (FASCIIName.isEmpty())
        FASCIIName = FoldToAscii(GuestName());
    return FASCIIName;
}

QString TOV_GuestGroup::GroupInfo() const
{
    return FGroupData ? FGroupData->GetField(QStringLiteral("GROUPINFO")) : QString();
}

void TOV_GuestGroup::SetGroupName(const QString& value)
{
    FGroupData->SetFieldInternal(QStringLiteral("GROUPNAME"), value);
    // Fetching the values back at once means that the cached names do not depend on the change
    // handler being called.
    SyncNameAndKey();
}

void TOV_GuestGroup::SyncNameAndKey()
{
    FName = FGroupData->GetField(QStringLiteral("GROUPNAME"));
    FKey = FGroupData->GetField(QStringLiteral("GROUPID"));
    FASCIIName.clear();
}

void TOV_GuestGroup::SetImage(int imageid)
{
    // Only the id is stored here. FImageIndex follows in GroupDataChanged when the data set
    // reports the change of IMAGE, and listeners are told afterwards.
    FGroupData->SetField(QStringLiteral("IMAGE"), QString::number(imageid));
    if (OnGroupChange)
        OnGroupChange(this);
}

void TOV_GuestGroup::SetOwnImage(int imageid) { SetImage(imageid); }

// ---------------------------------------------------------------------------
// Members and state

int TOV_GuestGroup::AddGuest(TOV_Guest* guest)
{
    // Raised even when the guest is refused below, which costs at most one extra count. Only the
    // group's side is updated here; the guest's own group pointer is not touched.
    FGroupStateDirty = true;
    // The set beside the list answers whether a guest is a member: a
    // group of thousands is not searched for it.
    if (!guest || FMembers.contains(guest))
        return -1;
    FMembers.insert(guest);
    FGuests.append(guest);
    return static_cast<int>(FGuests.size()) - 1;
}

void TOV_GuestGroup::removeGuest(TOV_Guest* guest)
{
    FGroupStateDirty = true;
    // The set and the list hold the same guests, so a successful removal here also proves that the
    // list is not empty, as back() below requires.
    if (!FMembers.remove(guest))
        return;
    // Members leave mostly in bulk: from the front as the event frees its
    // guests in their order, from the back as a group lets all go.
    if (FGuests.back() == guest)
        FGuests.removeLast();
    else
        FGuests.removeOne(guest);
}

TOV_Guest* TOV_GuestGroup::MemberAt(int index) const
{
    return index >= 0 && index < FGuests.size() ? FGuests.at(index) : nullptr;
}

void TOV_GuestGroup::Clear()
{
    // The loop needs a copy, because SetGroup can lead to removeGuest and shorten FGuests while it
    // runs. Going from the last member to the first lets removeGuest take its quick branch.
    const QList<TOV_Guest*> members = FGuests;
    for (qsizetype i = members.size() - 1; i >= 0; --i) {
        TOV_Guest* guest = members[i];
        guest->SetGroup(QString());
        // Without an event SetGroup cannot reach a group list; the
        // guest must still not keep a group that is going away.
        if (guest->Group() == this)
            guest->AssignGroup(nullptr);
    }
    // Guests released through AssignGroup alone may still be listed, so both containers are
    // emptied explicitly.
    FGuests.clear();
    FMembers.clear();
    FGroupStateDirty = true;
}

// One differing member is enough for csMixed: two confirmed guests and one cancelled give csMixed,
// three confirmed give csConfirmed. An empty group counts as mixed, which also keeps first() from
// being called on an empty list.
TGroupGuestState TOV_GuestGroup::GuestState() const
{
    if (FGuests.isEmpty())
        return csMixed;
    const TGuestState first = FGuests.first()->GuestState();
    for (TOV_Guest* g : FGuests) {
        if (g->GuestState() != first)
            return csMixed;
    }
    return first;
}

int TOV_GuestGroup::CalcStateIndex() const
{
    const int n = static_cast<int>(FGuests.size());
    // Without this return an empty group would pass the tests for "all" with zero equal to zero
    // and give 2 + 8 + 128 = 138.
    if (n == 0)
        return 0;
    int s = 0, i = 0, c = 0, x = 0;
    for (TOV_Guest* g : FGuests) {
        if (g->IsSeated())
            ++s;
        if (g->Invited())
            ++i;
        if (g->GuestState() == csConfirmed)
            ++c;
        else if (g->GuestState() == csCancelled)
            ++x;
    }
    // Each property has one bit for "some" and one for "all": 1 and 2 seated, 4 and 8 invited, 16
    // and 32 confirmed, 64 and 128 cancelled. Four guests with two seated, all invited and all
    // confirmed give 1 + 8 + 32 = 41.
    int bits = 0;
    if (s == n)
        bits += 2;
    else if (s > 0)
        bits += 1;
    if (i == n)
        bits += 8;
    else if (i > 0)
        bits += 4;
    // Both "all" bits together mean that everybody has answered, but not alike: three confirmed
    // and one cancelled of four give 32 + 128 = 160. With two confirmed, one cancelled and one
    // open the result is 16 + 64 = 80.
    if (c > 0) {
        if (c == n)
            bits += 32;
        else if (x > 0 && c + x == n)
            bits += 32 + 128;
        else
            bits += 16 + (x > 0 ? 64 : 0);
    } else if (x == n) {
        bits += 128;
    } else if (x > 0) {
        bits += 64;
    }
    return bits;
}

int TOV_GuestGroup::GetStateIndex()
{
    // Many changes in a row cost one count, made at the next request. A member's change that is
    // not reported through UpdateGroupState would leave the old index in use.
    if (FGroupStateDirty) {
        FStateIndex = CalcStateIndex();
        FGroupStateDirty = false;
    }
    return FStateIndex;
}

// ---------------------------------------------------------------------------
// Guests for a group, properties

void TOV_GuestGroup::populateGroup(int male, int female, int undet)
{
    // Writes the name back unchanged to refresh FName, which GroupName() hands to each new guest
    // as the surname below.
    SetGroupName(FGroupData->GetField(QStringLiteral("GROUPNAME")));
    const QString defMask = QStringLiteral("GUEST %d");
    const QString mask = LocalizedText(Section(), QStringLiteral("NEW_GROUPGUEST_FIRSTNAME_MASK"), defMask);
    // Numbering goes on after the present members and runs through all three kinds. With three
    // members, two males and one female become numbers 4, 5 and 6. A count of zero or less adds
    // nobody.
    int k = GuestCount();
    IEventData* ev = Event();
    if (!ev)
        return;
    const struct {
        int count;
        const char* gender;
    } kinds[] = {{male, "MALE"}, {female, "FEMALE"}, {undet, "NOTDEF"}};
    for (const auto& kind : kinds) {
        for (int j = 0; j < kind.count; ++j) {
            TGenericDataSet* ds = NewGuestDataset(QString(), ev);
            ds->SetField(QStringLiteral("SURNAME"), GroupName());
            ++k;
            ds->SetField(QStringLiteral("FIRSTNAME"), ov::FormatChecked(mask, defMask, {k}));
            ds->SetField(QStringLiteral("GENDER"), QString::fromLatin1(kind.gender));
            if (IDefaulter* d = DefaulterService())
                d->DefaultGuestData(ds, QStringLiteral("NEW_GUEST"));
            TOV_Guest* guest = ev->AddNewGuestInGroup2(this, ds);
            // The event may return no guest. The number is used up all the same, and only the log
            // line is left out.
            if (guest && LogEnabled()) {
                const QString key = QStringLiteral("IMPORT_GUEST_ADDED %s %d");
                LogText(LocalizedTextFmt(QStringLiteral("LOG_MESSAGES"), key, key,
                                         {guest->GetFieldValue(QStringLiteral("NAME")), guest->Index()}));
            }
        }
    }
}

void TOV_GuestGroup::ShowGroupProperties(QAction* validate)
{
    if (!FGroupData)
        return;
    TGenericDataSet* ds = FGroupData.get();
    // When the prompt is not accepted, no guests are added and the event is not marked as
    // modified.
    if (!ShowDynamicPrompt(QStringLiteral("GROUPDATA"), ds, validate))
        return;
    if (FGroupData->GetFieldAsBoolean(QStringLiteral("_CREATE_GUESTS"), false)) {
        populateGroup(FGroupData->GetFieldAsInteger(QStringLiteral("_GROUPMALES"), 0),
                      FGroupData->GetFieldAsInteger(QStringLiteral("_GROUPFEMALES"), 0),
                      FGroupData->GetFieldAsInteger(QStringLiteral("_GROUPUNDET"), 0));
        // These fields are a one-time order from the prompt. Left set, they would add the same
        // guests again the next time the properties are accepted.
        for (const char* f : {"_CREATE_GUESTS", "_GROUPMALES", "_GROUPFEMALES", "_GROUPUNDET"})
            FGroupData->SetFieldInternal(QString::fromLatin1(f), QStringLiteral("0"));
    }
    MarkEventModified(Event());
    // The role trees show the group's name and picture.
    if (TGuestNotifier* n = GuestNoticesOf(Event()))
        emit n->rolesChanged();
}

// ---------------------------------------------------------------------------
// XML

void TOV_GuestGroup::WriteXML(QIODevice& textfile)
{
    QByteArray line = "<guest-group ";
    line += XmlAttr("groupid", FKey);
    line += XmlAttrInt("imageindex", FImageIndex);
    // A group without a role writes no role-id. CreateFromXML reads the missing attribute as -1
    // and asks for a new role.
    if (FGroupRole)
        line += XmlAttrInt("role-id", FGroupRole->RoleID());
    line += XmlAttr("groupcolor", ColorToHexARGB(static_cast<QRgb>(FGroupColor)));
    line += XmlAttr("groupentrycolor", ColorToHexARGB(static_cast<QRgb>(FGroupEntryColor)));
    line += '>';
    WriteXmlLine(textfile, line);
    FGroupData->writexml(textfile);
    WriteXmlLine(textfile, "</guest-group>");
}
