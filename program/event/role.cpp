// Roles, the role list and the role configuration: hierarchy, compatibility,
// role score, registration by name and id, group roles, translations and the
// configuration's life cycle. The XML form is in rolexml.cpp.

#include "event/role.h"

#include "event/eventdata.h"
#include "event/eventdata_ticks.h"
#include "event/eventnotifier.h"
#include "event/roleimage.h"
#include "foundation/imagelist_named.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/programstate.h"
#include "platform/checkedformat.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "rooms/guestnotifier.h"

#include <QHash>
#include <QPainter>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <bit>
#include <limits>

namespace {

qint64 g_roleChangeStamp = 0;
int g_defaultRoleImageIndex = -1;
int g_defaultCategoryImageIndex = -1;

const QString kRoleName = QStringLiteral("ROLENAME");
const QString kRoleLitid = QStringLiteral("ROLELITID");
const QString kImage = QStringLiteral("IMAGE");
const QString kMemberRoles = QStringLiteral("MEMBER_ROLES");
const QString kRoleInfo = QStringLiteral("ROLEINFO");

QString IdKey(int id) { return QStringLiteral("ID") + QString::number(id); }

// Calls f(id) for every member of the set, ascending.
template <class F>
void ForEachMember(const THugeBitset& set, F f)
{
    for (size_t b = 0; b < set.blocks.size(); ++b) {
        for (size_t i = 0; i < set.blocks[b].size(); ++i) {
            unsigned byte = set.blocks[b][i];
            while (byte) {
                const int j = __builtin_ctz(byte);
                f(static_cast<int>(b * 256 + i * 8) + j);
                byte &= byte - 1;
            }
        }
    }
}

// The roles reachable from the root through member lists, each once, in
// depth-first post order: a role comes after every member it reached. A member
// still on the walk (an edge that would close a cycle) is not followed.
std::vector<TOV_Role*> RolesInPostOrder(TOV_Role* root)
{
    std::vector<TOV_Role*> order;
    QSet<const TOV_Role*> seen;
    struct Item {
        TOV_Role* role;
        QList<TOV_Role*> members;
        int next;
    };
    std::vector<Item> stack;
    stack.push_back({root, root->GetSubRoleList(), 0});
    seen.insert(root);
    while (!stack.empty()) {
        Item& top = stack.back();
        if (top.next < top.members.size()) {
            TOV_Role* m = top.members[top.next++];
            if (!seen.contains(m)) {
                seen.insert(m);
                stack.push_back({m, m->GetSubRoleList(), 0});
            }
        } else {
            order.push_back(top.role);
            stack.pop_back();
        }
    }
    return order;
}

// Walks the member lists of every role of the list depth-first and calls
// f(role, member) for each member entry that would close a cycle: a member
// still on the walk, or the root role 0 as a member. f returns false to end
// the walk. Iterative, so a deep file cannot exhaust the stack.
template <class F>
void ForEachCycleEdge(const TOV_RoleList& list, F f)
{
    QHash<const TOV_Role*, int> state; // 1 on the walk, 2 done
    struct Item {
        TOV_Role* role;
        QList<TOV_Role*> members;
        int next;
    };
    for (int i = 0; i < list.count(); ++i) {
        TOV_Role* start = list.RoleAt(i);
        if (state.contains(start))
            continue;
        std::vector<Item> stack;
        stack.push_back({start, start->GetSubRoleList(), 0});
        state.insert(start, 1);
        while (!stack.empty()) {
            Item& top = stack.back();
            if (top.next < top.members.size()) {
                TOV_Role* m = top.members[top.next++];
                const int s = state.value(m, 0);
                if (s == 1 || m->RoleID() == 0) {
                    if (!f(top.role, m))
                        return;
                } else if (s == 0) {
                    state.insert(m, 1);
                    stack.push_back({m, m->GetSubRoleList(), 0});
                }
            } else {
                state[top.role] = 2;
                stack.pop_back();
            }
        }
    }
}

// The groups' roles stay when the other roles are read anew (reset, role
// file): they belong below the new root as they did below the old one.
void ReattachGroupRoles(TOV_RoleList& list)
{
    TOV_Role* root = list.FindRoleByID(0);
    if (!root)
        return;
    bool added = false;
    for (int i = 0; i < list.count(); ++i) {
        TOV_Role* r = list.RoleAt(i);
        if (r->RoleType() == rtGuestGroupRole && !HugeBitsetContains(root->SubRoles(), r->RoleID())) {
            root->AddMemberRole(r->RoleID());
            added = true;
        }
    }
    if (added) {
        list.UpdateParentRoles();
        list.UpdateCompatRoles();
    }
}

// Each role's index in `order`.
QHash<const TOV_Role*, int> PositionsIn(const std::vector<TOV_Role*>& order)
{
    QHash<const TOV_Role*, int> position;
    for (size_t i = 0; i < order.size(); ++i)
        position.insert(order[i], static_cast<int>(i));
    return position;
}

} // namespace

qint64 RoleChangeStamp() { return g_roleChangeStamp; }

void StampRoleChange() { g_roleChangeStamp = EventTickCount(); }

int DefaultRoleImageIndex() { return g_defaultRoleImageIndex; }

int DefaultCategoryImageIndex() { return g_defaultCategoryImageIndex; }

TRoleConfig* ProgramRoleConfig()
{
    TProgramState* ps = ProgramState();
    // The shell installs its TRoleConfig, the only configuration there is.
    return ps ? static_cast<TRoleConfig*>(ps->RoleConfig()) : nullptr;
}

// ---------------------------------------------------------------------------
// TOV_Role

TOV_Role::TOV_Role(TOV_RoleList* list) : FList(list), FRoleData(std::make_unique<TRoleDataset>())
{
    FRoleData->OnDataChange = [this](const QString& field, const QString& oldvalue, QString& newvalue) {
        RoleDataChange(field, oldvalue, newvalue);
    };
}

TOV_Role::~TOV_Role()
{
    FRoleData->OnDataChange = nullptr;
    // A group and its role point at each other; neither may outlive the
    // other's reference.
    if (FGuestGroup && FGuestGroup->GroupRole() == this)
        FGuestGroup->SetGroupRole(nullptr);
    if (FList)
        FList->Unregister(this);
    StampRoleChange();
}

TRoleConfig* TOV_Role::RoleConfig() const { return FList ? FList->RoleConfig() : nullptr; }

QString TOV_Role::RoleName() const { return FRoleData->GetField(kRoleName); }

void TOV_Role::SetRoleName(const QString& name)
{
    FRoleData->SetField(kRoleName, name);
    StampRoleChange();
}

QString TOV_Role::RoleInfo() const { return FRoleData->GetField(kRoleInfo); }

void TOV_Role::SetRoleInfo(const QString& info) { FRoleData->SetField(kRoleInfo, info); }

QString TOV_Role::RoleLitid() const { return FRoleData->GetField(kRoleLitid); }

void TOV_Role::SetGuestGroup(TOV_GuestGroup* group)
{
    if (FGuestGroup && FList) {
        QString key;
        FList->FGroupRoleByGroupIDMap.RemoveObject(this, key);
    }
    FGuestGroup = group;
    if (!group)
        return;
    FRoleType = rtGuestGroupRole;
    if (FList)
        FList->FGroupRoleByGroupIDMap.Put(group->EGroupID(), this);
    SetRoleInfo(group->GroupInfo());
}

QString TOV_Role::DisplayName() const
{
    if (FGuestGroup) {
        const QString def = QStringLiteral("Members of Group '%s'");
        return ov::FormatChecked(LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("MEMBERS_OF_GROUP"), def),
                                 def, {FGuestGroup->GroupName()});
    }
    return FRoleName;
}

int TOV_Role::ImageIndex() const
{
    int index = FImageIndex;
    if (index == -1 && FGuestGroup)
        index = FGuestGroup->ImageIndex();
    if (index == -1)
        index = IsGroup() ? DefaultCategoryImageIndex() : DefaultRoleImageIndex();
    return index;
}

bool TOV_Role::IsGroup() const
{
    THugeBitset members = FSubRoles;
    HugeBitsetExclude(members, FRoleId);
    return !HugeBitsetIsEmpty(members);
}

QString TOV_Role::MemberRoles() const
{
    QString text;
    ForEachMember(FSubRoles, [&](int id) {
        if (id == 0 || id == FRoleId)
            return;
        if (!text.isEmpty())
            text += u'|';
        text += QString::number(id);
    });
    return text;
}

void TOV_Role::WriteMemberText() { FRoleData->SetFieldInternal(kMemberRoles, MemberRoles()); }

bool TOV_Role::IsCompatible(TOV_Guest* guest)
{
    if (!guest)
        return false;
    const int guestRole = guest->ERole();
    if (guestRole > 0 && HugeBitsetContains(FCompatRoles, guestRole))
        return true;
    TOV_GuestGroup* group = guest->Group();
    if (group && group->GroupRole()) {
        const int groupRole = group->GroupRole()->RoleID();
        return groupRole == FRoleId || HugeBitsetContains(FCompatRoles, groupRole);
    }
    return false;
}

int TOV_Role::CalculateRoleScore(TOV_Guest* aguest) const
{
    if (!aguest)
        return 0;
    int score = 0;
    TOV_GuestGroup* group = aguest->Group();
    if (group && group->GroupRole() && HugeBitsetContains(FCompatRoles, group->GroupRole()->RoleID()))
        score = 100;
    const int guestRole = aguest->ERole();
    if (HugeBitsetContains(FCompatRoles, guestRole))
        score += 100;
    if (guestRole == FRoleId)
        score += 100;
    return score;
}

bool TOV_Role::CanAddRole(int memberroleid) const
{
    if (!HugeBitsetInRange(memberroleid))
        return false;
    if (FRoleType == rtGuestGroupRole)
        return false;
    if (memberroleid == FRoleId || memberroleid == 0)
        return false;
    if (HugeBitsetContains(FParentRoles, memberroleid))
        return false;
    return !HugeBitsetContains(FSubRoles, memberroleid);
}

void TOV_Role::AddMemberRole(int memberroleid)
{
    if (!HugeBitsetInRange(memberroleid))
        return;
    HugeBitsetInclude(FSubRoles, memberroleid);
    WriteMemberText();
}

void TOV_Role::RemoveMemberRole(int memberroleid)
{
    HugeBitsetExclude(FSubRoles, memberroleid);
    WriteMemberText();
}

QList<TOV_Role*> TOV_Role::GetSubRoleList() const
{
    QList<TOV_Role*> list;
    if (!FList)
        return list;
    ForEachMember(FSubRoles, [&](int id) {
        if (id == FRoleId)
            return;
        if (TOV_Role* r = FList->FindRoleByID(id))
            list << r;
    });
    return list;
}

QList<TOV_Role*> TOV_Role::GetCompatRoleList() const
{
    QList<TOV_Role*> list;
    if (!FList)
        return list;
    ForEachMember(FCompatRoles, [&](int id) {
        if (id == FRoleId)
            return;
        if (TOV_Role* r = FList->FindRoleByID(id))
            list << r;
    });
    return list;
}

void TOV_Role::UpdateSubRoles(TRoleConfig* roleconfig, QString& subroleids)
{
    HugeBitsetClear(FSubRoles);
    if (subroleids.isEmpty())
        return;
    const QStringList items = DelimitedTextToList(subroleids, u'|');
    for (const QString& item : items) {
        const int n = StrToIntZero(item.trimmed());
        // Never the role itself: that would be a cycle.
        if (n <= 0 || n > MaxRoleId || n == FRoleId)
            continue;
        HugeBitsetInclude(FSubRoles, n);
        if (roleconfig) {
            if (TOV_Role* r = roleconfig->FindRoleByID(n))
                ++r->FRefCount;
        }
    }
    subroleids = MemberRoles();
}

// The walks below follow member edges. The reader and CanAddRole keep the
// hierarchy free of cycles; the depth bound only guards against a hierarchy
// edited past them.
void TOV_Role::PropagateParentRoles(int depth)
{
    if (!FList || depth > MaxRoleId)
        return;
    for (TOV_Role* m : GetSubRoleList()) {
        HugeBitsetInclude(m->FParentRoles, FRoleId);
        HugeBitsetUnion(m->FParentRoles, FParentRoles);
        ++m->FRefCount;
        m->PropagateParentRoles(depth + 1);
    }
}

void TOV_Role::UpdateCompatRolesRec(int depth)
{
    if (depth > MaxRoleId)
        return;
    for (TOV_Role* m : GetSubRoleList()) {
        m->UpdateCompatRolesRec(depth + 1);
        HugeBitsetUnion(FCompatRoles, m->FCompatRoles);
    }
    HugeBitsetInclude(FCompatRoles, FRoleId);
}

void TOV_Role::UpdateCompatRoles() { UpdateCompatRolesRec(0); }

void TOV_Role::SetImage(int imageid) { FRoleData->SetField(kImage, QString::number(imageid)); }

bool TOV_Role::Rename(QString& newname)
{
    if (!FList)
        return false;
    if (FList->FRoleByNameMap.ContainsKey(newname)) {
        auto* holder = FList->FRoleByNameMap.Get(newname);
        // A group's role is found through its group and shows the group's
        // name: a group named like a role ("Freunde") must not keep that
        // role from its name in the user's language.
        const bool yields = holder && holder != this && holder->FRoleType == rtGuestGroupRole &&
            FRoleType != rtGuestGroupRole;
        if (!yields) {
            newname = FRoleName;
            return false;
        }
        FList->FRoleByNameMap.Remove(newname);
    }
    if (!FRoleName.isEmpty() && FList->FRoleByNameMap.Get(FRoleName) == this)
        FList->FRoleByNameMap.Remove(FRoleName);
    FRoleName = newname;
    FList->FRoleByNameMap.Put(newname, this);
    return true;
}

void TOV_Role::RoleDataChange(const QString& field, const QString& /*oldvalue*/, QString& newvalue)
{
    if (field.compare(kRoleName, Qt::CaseInsensitive) == 0) {
        QString name = newvalue;
        Rename(name);
    } else if (field.compare(kImage, Qt::CaseInsensitive) == 0) {
        FImageId = static_cast<std::int16_t>(StrToIntZero(newvalue.trimmed()));
        TRoleConfig* rc = RoleConfig();
        FImageIndex = rc ? rc->GetRoleImageIndexByID(FImageId) : -1;
    } else if (field.compare(kMemberRoles, Qt::CaseInsensitive) == 0) {
        QString text = newvalue;
        UpdateSubRoles(RoleConfig(), text);
        WriteMemberText();
        PropagateParentRoles(0);
        UpdateCompatRoles();
    }
    StampRoleChange();
}

// ---------------------------------------------------------------------------
// TOV_RoleList

TOV_RoleList::TOV_RoleList(TRoleConfig* roleconfig)
    : FRoleConfig(roleconfig), FNotices(roleconfig ? roleconfig->Notifier() : nullptr), FGroupRoleByGroupIDMap(500, 75),
      FRoleByNameMap(500, 75), FRoleByIdMap(500, 75)
{
    FRoleByNameMap.SetCaseSensitive(true);
}

TOV_RoleList::~TOV_RoleList() { Clear(); }

TOV_Role* TOV_RoleList::RoleAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return FRoleColl[static_cast<size_t>(index)].get();
}

int TOV_RoleList::IndexOf(const TOV_Role* role) const
{
    for (int i = 0; i < count(); ++i)
        if (FRoleColl[static_cast<size_t>(i)].get() == role)
            return i;
    return -1;
}

void TOV_RoleList::Unregister(TOV_Role* role)
{
    if (!role->FRoleName.isEmpty() && FRoleByNameMap.Get(role->FRoleName) == role)
        FRoleByNameMap.Remove(role->FRoleName);
    const QString idKey = IdKey(role->FRoleId);
    if (FRoleByIdMap.Get(idKey) == role) {
        FRoleByIdMap.Remove(idKey);
        if (HugeBitsetInRange(role->FRoleId))
            FIdsInMap[static_cast<size_t>(role->FRoleId) / 64] &= ~(std::uint64_t{1} << (role->FRoleId % 64));
    }
    QString key;
    while (FGroupRoleByGroupIDMap.RemoveObject(role, key)) {}
}

void TOV_RoleList::DeleteAt(int index)
{
    // Whoever holds the role hears of it while it is whole.
    if (FNotices)
        emit FNotices->roleAboutToBeRemoved(FRoleColl[static_cast<size_t>(index)].get());
    FRoleColl[static_cast<size_t>(index)]->ReleaseHolders();
    // Out of the collection first, so nothing finds the role while it goes.
    std::unique_ptr<TOV_Role> role = std::move(FRoleColl[static_cast<size_t>(index)]);
    FRoleColl.erase(FRoleColl.begin() + index);
    role.reset();
}

TOV_Role* TOV_RoleList::AddRole(int id, const QString& name, int imageid, bool bTranslate)
{
    FRoleColl.push_back(std::make_unique<TOV_Role>(this));
    TOV_Role* role = FRoleColl.back().get();
    role->FRoleId = id;
    if (bTranslate) {
        role->FRoleType = rtSystemRole;
        role->FRoleData->SetField(kRoleName, name);
        role->FRoleData->SetField(kRoleLitid, name);
        role->FTranslate = true;
    } else {
        role->FRoleType = rtUserdefRole;
        role->FRoleData->SetField(kRoleLitid, QString());
        role->FRoleData->SetField(kRoleName, name);
        role->FTranslate = false;
    }
    role->FImageId = static_cast<std::int16_t>(imageid);
    FRoleByNameMap.Put(name, role);
    PutId(id, role);
    if (FRoleConfig)
        role->FImageIndex = FRoleConfig->GetRoleImageIndexByID(role->FImageId);
    return role;
}

void TOV_RoleList::PutId(int id, TOV_Role* role)
{
    FRoleByIdMap.Put(IdKey(id), role);
    if (HugeBitsetInRange(id))
        FIdsInMap[static_cast<size_t>(id) / 64] |= std::uint64_t{1} << (id % 64);
}

int TOV_RoleList::NextFreeRoleId() const
{
    const auto firstFree = [this](int from) {
        for (int id = from; id <= MaxRoleId;) {
            // The ids of this word from `id` on that are taken, as ones.
            const std::uint64_t taken = FIdsInMap[static_cast<size_t>(id) / 64] >> (id % 64);
            const int run = std::countr_one(taken);
            if (run < 64 - id % 64)
                return id + run <= MaxRoleId ? id + run : -1;
            id += 64 - id % 64;
        }
        return -1;
    };
    // Once every id is taken (a file of thousands of groups) the answer
    // is known without asking the event.
    int id = firstFree(256);
    if (id < 0)
        return -1;
    // An id that a seat or a guest still names is not free: a new role
    // would inherit their reservations.
    QSet<int> named;
    if (IEventData* ev = FRoleConfig ? FRoleConfig->RolesEvent() : nullptr)
        ev->CollectRoleIdsInUse(named);
    while (id >= 0 && named.contains(id))
        id = firstFree(id + 1);
    return id;
}

void TOV_RoleList::ForgetInRolesEvent(int roleid)
{
    // A role removed from the program's roles leaves the seats and guests of
    // the event the user has open, so that no later role with its id
    // inherits them.
    if (!FSilent && !EventLoading(nullptr) && FRoleConfig && FRoleConfig->IsProgramConfig())
        if (IEventData* ev = FRoleConfig->RolesEvent())
            ev->ForgetRole(roleid);
}

QSet<int> TOV_RoleList::RemoveAllButGroupRoles()
{
    QSet<int> ids;
    for (int i = count() - 1; i >= 0; --i)
        if (RoleAt(i)->FRoleType != rtGuestGroupRole) {
            ids.insert(RoleAt(i)->FRoleId);
            DeleteAt(i);
        }
    return ids;
}

void TOV_RoleList::ForgetLostRoles(const QSet<int>& ids)
{
    // Read anew, the roles may lack ids the old ones had: seats and guests
    // let go of those as they do of a removed role.
    for (const int id : ids)
        if (!FindRoleByID(id))
            ForgetInRolesEvent(id);
}

TOV_Role* TOV_RoleList::AddGroupRole(TOV_GuestGroup* group)
{
    if (!group)
        return nullptr;
    if (auto* r = FGroupRoleByGroupIDMap.Get(group->EGroupID()))
        return r;
    const int id = NextFreeRoleId();
    if (id < 0)
        return nullptr;
    FRoleColl.push_back(std::make_unique<TOV_Role>(this));
    TOV_Role* role = FRoleColl.back().get();
    role->FRoleId = id;
    role->FRoleType = rtGuestGroupRole;
    role->FRoleData->SetField(kRoleName, group->EGroupID());
    role->FImageId = -1;
    role->FGuestGroup = group;
    FGroupRoleByGroupIDMap.Put(group->EGroupID(), role);
    PutId(id, role);
    role->FImageIndex = -1;
    return role;
}

void TOV_RoleList::RemoveRole(TOV_Role* role)
{
    const int index = IndexOf(role);
    if (index < 0)
        return;
    ForgetInRolesEvent(role->FRoleId);
    for (const auto& r : FRoleColl)
        if (r.get() != role && HugeBitsetContains(r->FSubRoles, role->FRoleId))
            r->RemoveMemberRole(role->FRoleId);
    if (role->FGuestGroup) {
        QString key;
        FGroupRoleByGroupIDMap.RemoveObject(role, key);
    }
    DeleteAt(index);
    if (FUpdateDepth > 0) {
        FPendingUpdate = true;
        return;
    }
    UpdateParentRoles();
    UpdateCompatRoles();
}

void TOV_RoleList::RemoveRoleQuietly(TOV_Role* role)
{
    const int index = IndexOf(role);
    if (index >= 0)
        DeleteAt(index);
}

void TOV_RoleList::EndUpdate()
{
    if (FUpdateDepth > 0 && --FUpdateDepth == 0 && FPendingUpdate) {
        FPendingUpdate = false;
        UpdateParentRoles();
        UpdateCompatRoles();
    }
}

void TOV_RoleList::Clear()
{
    FGroupRoleByGroupIDMap.Clear();
    FRoleByNameMap.Clear();
    FRoleByIdMap.Clear();
    FIdsInMap.fill(0);
    while (!FRoleColl.empty())
        DeleteAt(count() - 1);
}

TOV_Role* TOV_RoleList::FindRoleByID(int id) const { return FRoleByIdMap.Get(IdKey(id)); }

TOV_Role* TOV_RoleList::FindRoleByName(const QString& name) const { return FRoleByNameMap.Get(name); }

TOV_Role* TOV_RoleList::FindGroupRoleByGroupId(const QString& groupid) const
{
    return FGroupRoleByGroupIDMap.Get(groupid);
}

// Parent sets and path counts over the hierarchy reachable from the root, in
// one pass per role: a role's parents are the union of its parents' ids and
// parent sets, its count the sum of its parents' counts. That is what walking
// every path from the root gives, without walking them one by one.
void TOV_RoleList::UpdateParentRoles()
{
    for (const auto& r : FRoleColl) {
        HugeBitsetClear(r->FParentRoles);
        r->FRefCount = 0;
    }
    TOV_Role* root = FindRoleByID(0);
    if (!root)
        return;
    root->FRefCount = 1;

    // Topological order of the roles reachable from the root: post order,
    // reversed, so every role comes before its members.
    std::vector<TOV_Role*> order = RolesInPostOrder(root);
    std::reverse(order.begin(), order.end());
    const QHash<const TOV_Role*, int> position = PositionsIn(order);
    for (TOV_Role* r : order) {
        for (TOV_Role* m : r->GetSubRoleList()) {
            if (position.value(m, -1) <= position.value(r))
                continue; // an edge that would close a cycle
            HugeBitsetInclude(m->FParentRoles, r->FRoleId);
            HugeBitsetUnion(m->FParentRoles, r->FParentRoles);
            const qint64 sum = static_cast<qint64>(m->FRefCount) + r->FRefCount;
            m->FRefCount = static_cast<int>(std::min<qint64>(sum, std::numeric_limits<int>::max()));
        }
    }
}

// Compatible sets bottom-up: each reachable role once, its set the union of
// its members' sets and itself.
void TOV_RoleList::UpdateCompatRoles()
{
    for (const auto& r : FRoleColl)
        HugeBitsetClear(r->FCompatRoles);
    TOV_Role* root = FindRoleByID(0);
    if (!root)
        return;
    // In post order a member finished before its role exactly when it comes
    // earlier; a member later in the order is still on the walk (a cycle).
    const std::vector<TOV_Role*> order = RolesInPostOrder(root);
    const QHash<const TOV_Role*, int> position = PositionsIn(order);
    for (TOV_Role* r : order) {
        for (TOV_Role* m : r->GetSubRoleList())
            if (position.value(m) < position.value(r))
                HugeBitsetUnion(r->FCompatRoles, m->FCompatRoles);
        HugeBitsetInclude(r->FCompatRoles, r->FRoleId);
    }
}

void TOV_RoleList::UpdateRoleImages()
{
    for (const auto& r : FRoleColl) {
        if (r->FImageId > 0 && FRoleConfig && FRoleConfig->GetRoleImageIndexByID(r->FImageId) == -1)
            r->SetImage(0);
    }
    if (TGuestNotifier* n = ListNoticesOf(FRoleConfig ? FRoleConfig->Notifier() : nullptr); n && !EventLoading(nullptr))
        emit n->rolesChanged();
}

void TOV_RoleList::NotifyRoleListChange()
{
    if (!ProgramState() || EventLoading(nullptr))
        return;
    if (TGuestNotifier* n = ListNoticesOf(FRoleConfig ? FRoleConfig->Notifier() : nullptr))
        n->AnnounceList(TGuestNotifier::lnRoleListChanged);
}

// ---------------------------------------------------------------------------
// TRoleConfig

TRoleConfig::TRoleConfig(bool bReadSystemRoles)
    : FNotifier(std::make_unique<TEventNotifier>()), FPictures(std::make_shared<TRoleImageLists>()),
      FRoleList(std::make_unique<TOV_RoleList>(this)), FRoleImageList(NewImageList())
{
    if (bReadSystemRoles)
        ReadSystemRoleConfigXML();
}

TRoleConfig::TRoleConfig(bool bReadSystemRoles, TRoleConfig& target)
    : FNotifier(std::make_unique<TEventNotifier>()), FPictures(target.FPictures),
      FRoleList(std::make_unique<TOV_RoleList>(this)), FRoleImageList(NewImageList())
{
    if (bReadSystemRoles)
        ReadSystemRoleConfigXML();
}

std::unique_ptr<TOV_RoleImageList> TRoleConfig::NewImageList()
{
    auto list = std::make_unique<TOV_RoleImageList>();
    list->SetNotices(FNotifier.get());
    list->SetPictures(FPictures.get());
    return list;
}

TRoleConfig::~TRoleConfig()
{
    // Roles go before the images they show; whoever still refers to them is
    // past caring (the program ends or the configuration was a reader's).
    FRoleList->SetSilent(true);
    FRoleList.reset();
    for (auto& l : FRetiredRoles)
        l->SetSilent(true);
    FRetiredRoles.clear();
    FRoleImageList.reset();
    FRetiredImages.clear();
}

bool TRoleConfig::IsProgramConfig() const { return ProgramRoleConfig() == this; }

IEventData* TRoleConfig::RolesEvent() const
{
    if (FReadEvent)
        return FReadEvent;
    return FEventSource ? FEventSource() : nullptr;
}

TOV_Role* TRoleConfig::FindRoleByID(int id) { return FRoleList->FindRoleByID(id); }

TOV_Role* TRoleConfig::FindRoleByName(const QString& name) { return FRoleList->FindRoleByName(name); }

int TRoleConfig::GetIDByRoleName(const QString& rolename)
{
    TOV_Role* r = FRoleList->FindRoleByName(rolename);
    return r ? r->RoleID() : 0;
}

int TRoleConfig::GetRoleImageIndexByID(int imageid)
{
    return FRoleImageList ? FRoleImageList->GetImageIndexByID(imageid) : -1;
}

TNamedImageList* TRoleConfig::RoleImages() { return FPictures->RoleImages(); }

TNamedImageList* TRoleConfig::SmallRoleImages() { return FPictures->SmallRoleImages(); }

TNamedImageList* TRoleConfig::LargeRoleImages() { return FPictures->LargeRoleImages(); }

TNamedImageList* TRoleConfig::TinyRoleImages() { return FPictures->TinyRoleImages(); }

TGPImageList* TRoleConfig::GPRoleImages() { return FPictures->GPRoleImages(); }

int TRoleConfig::GroupRoleImageIndexById(const QString& id)
{
    bool ok = false;
    const int n = id.toInt(&ok);
    if (TOV_RoleImage* img = FRoleImageList ? FRoleImageList->GetImageByID(ok ? n : 0) : nullptr;
        img && !img->IsGroupImage())
        img->SetGroupImage();
    return RoleImageIndexById(id);
}

int TRoleConfig::GetRoleImageIdByImageIndex(int idx)
{
    return FRoleImageList ? FRoleImageList->GetImageIdByImageIndex(idx) : -1;
}

TOV_RoleImage* TRoleConfig::GetRoleImageByName(const QString& name)
{
    return FRoleImageList ? FRoleImageList->GetImageByName(name) : nullptr;
}

TOV_Role* TRoleConfig::AddRole(int id, const QString& name, int imageid, bool bSystemRole)
{
    return FRoleList->AddRole(id, name, imageid, bSystemRole);
}

TOV_Role* TRoleConfig::AddRoleFromXML(const TXmlAttribs& xmlAttribs)
{
    const int id = xmlAttribs.IntValue(QStringLiteral("id"));
    if (!HugeBitsetInRange(id))
        return nullptr;
    return AddRole(id, xmlAttribs.Value(QStringLiteral("name")), xmlAttribs.IntValue(QStringLiteral("image-id"), 0),
                   xmlAttribs.BoolValue(QStringLiteral("translate")));
}

TOV_Role* TRoleConfig::AddNewRole(TOV_Role* parentrole)
{
    const int id = FRoleList->NextFreeRoleId();
    if (id < 0)
        return nullptr;
    const QString section = QStringLiteral("DEFAULT_DESCRIPTIONS");
    const QString def = QStringLiteral("NEW_ROLE %d");
    QString name = LocalizedText(section, QStringLiteral("NEW_ROLE"), def);
    const QString mask = LocalizedText(section, QStringLiteral("NEW_ROLE_MASK"), def);
    for (int i = 1; FRoleList->FindRoleByName(name); ++i)
        name = ov::FormatChecked(mask, def, {i});
    TOV_Role* role = AddRole(id, name, 0, false);
    TOV_Role* parent = parentrole ? parentrole : FRoleList->FindRoleByID(0);
    if (parent && parent != role)
        parent->AddMemberRole(id);
    FRoleList->UpdateParentRoles();
    FRoleList->UpdateCompatRoles();
    return role;
}

TOV_Role* TRoleConfig::AddGroupRole(TOV_GuestGroup* group)
{
    TOV_Role* role = FRoleList->AddGroupRole(group);
    if (!role)
        return nullptr;
    if (TOV_Role* root = FRoleList->FindRoleByID(0)) {
        if (!HugeBitsetContains(root->FSubRoles, role->FRoleId)) {
            root->AddMemberRole(role->FRoleId);
            // What the hierarchy walks would give the new leaf, without
            // walking the whole hierarchy for every group of an event.
            HugeBitsetInclude(role->FParentRoles, 0);
            HugeBitsetUnion(role->FParentRoles, root->FParentRoles);
            role->FRefCount = std::max(role->FRefCount, 1);
            HugeBitsetInclude(root->FCompatRoles, role->FRoleId);
        }
    }
    HugeBitsetInclude(role->FCompatRoles, role->FRoleId);
    return role;
}

void TRoleConfig::RemoveGroupRole(TOV_GuestGroup* group)
{
    if (!group)
        return;
    TOV_Role* role = nullptr;
    for (int i = 0; i < FRoleList->count(); ++i) {
        TOV_Role* r = FRoleList->RoleAt(i);
        if (r->FGuestGroup == group) {
            role = r;
            break;
        }
    }
    if (!role) {
        // The group's role lives in a configuration taken over earlier: it
        // only lets go of the group.
        for (const auto& list : FRetiredRoles)
            for (int i = 0; i < list->count(); ++i)
                if (list->RoleAt(i)->FGuestGroup == group)
                    list->RoleAt(i)->SetGuestGroup(nullptr);
        return;
    }
    if (TOV_Role* root = FRoleList->FindRoleByID(0); root && HugeBitsetContains(root->FSubRoles, role->FRoleId))
        root->RemoveMemberRole(role->FRoleId);
    FRoleList->RemoveRole(role);
}

void TRoleConfig::UnregisterRole(TOV_Role* role)
{
    if (role && role->FList == FRoleList.get())
        FRoleList->Unregister(role);
}

QString TRoleConfig::GetRoleNameByID(int roleid)
{
    TOV_Role* r = FRoleList->FindRoleByID(roleid);
    return r ? r->RoleName() : QStringLiteral("ROLE") + QString::number(roleid);
}

QString TRoleConfig::GetRoleDisplayNameByID(int roleid)
{
    TOV_Role* r = FRoleList->FindRoleByID(roleid);
    return r ? r->DisplayName() : QString();
}

void TRoleConfig::ResolveRoleConfig()
{
    // Member entries that would close a cycle (the root as a member, a role
    // below itself) are dropped: the hierarchy walks need a tree without
    // cycles, and a file may hold anything.
    {
        ForEachCycleEdge(*FRoleList, [](TOV_Role* role, TOV_Role* member) {
            HugeBitsetExclude(role->FSubRoles, member->FRoleId);
            const QString key = QStringLiteral("ROLE_CYCLE_DROPPED %d %d");
            LogText(LocalizedTextFmt(QStringLiteral("LOG_MESSAGES"), key, key, {role->FRoleId, member->FRoleId}));
            return true;
        });
        for (int i = 0; i < FRoleList->count(); ++i)
            HugeBitsetExclude(FRoleList->RoleAt(i)->FSubRoles, 0);
    }

    for (int i = 0; i < FRoleList->count(); ++i) {
        TOV_Role* r = FRoleList->RoleAt(i);
        r->FRefCount = r->FRoleId == 0 ? 1 : 0;
        r->WriteMemberText();
        r->FRoleData->SetFieldInternal(kImage, QString::number(r->FImageId));
        r->FImageIndex = GetRoleImageIndexByID(r->FImageId);
    }
    g_defaultRoleImageIndex = GetRoleImageIndexByID(205);
    g_defaultCategoryImageIndex = GetRoleImageIndexByID(206);
    FRoleList->UpdateParentRoles();
    FRoleList->UpdateCompatRoles();
}

void TRoleConfig::UpdateRoleTranslations()
{
    for (int i = 0; i < FRoleList->count(); ++i) {
        TOV_Role* r = FRoleList->RoleAt(i);
        if (r->FRoleType != rtSystemRole)
            continue;
        const QString litid = r->RoleLitid();
        QString name = LocalizedText(QStringLiteral("DATA_TEXT"), litid, litid);
        if (name == r->FRoleName)
            continue;
        if (r->Rename(name)) {
            r->FRoleData->SetFieldInternal(kRoleName, name);
            // Lists of roles made before show the old names until they are
            // made anew.
            StampRoleChange();
        }
    }
}

void TRoleConfig::Cleanup()
{
    FRoleList->UpdateParentRoles();
    for (int i = FRoleList->count() - 1; i >= 0; --i)
        if (FRoleList->RoleAt(i)->FRefCount == 0) {
            // Freed because no role lists it any more: the user removed it.
            FRoleList->ForgetInRolesEvent(FRoleList->RoleAt(i)->FRoleId);
            FRoleList->DeleteAt(i);
        }
}

void TRoleConfig::Clear() { FRoleList->Clear(); }

void TRoleConfig::ResetRoleConfig()
{
    const QSet<int> dropped = FRoleList->RemoveAllButGroupRoles();
    ReadSystemRoleConfigXML();
    ReattachGroupRoles(*FRoleList);
    FRoleList->ForgetLostRoles(dropped);
}

void TRoleConfig::ResetRoleAndImageConfig()
{
    FRoleList->Clear();
    FRoleImageList->Clear();
    FEventOwner = nullptr;
    ReadSystemRoleConfigXML();
    FRoleImageList->NotifyRoleImageListChange();
}

bool TRoleConfig::HasMemberCycle() const
{
    bool cycle = false;
    ForEachCycleEdge(*FRoleList, [&cycle](TOV_Role*, TOV_Role*) {
        cycle = true;
        return false;
    });
    return cycle;
}

bool TRoleConfig::LoadRoleConfig(const QString& configfile, QString* error)
{
    // The file is read into a scratch configuration first: a file that does
    // not parse, or whose member lists form a cycle, changes nothing.
    {
        TRoleConfig scratch(false);
        scratch.RoleList()->SetSilent(true);
        QString why;
        if (!scratch.ParseRoleFile(configfile, &why)) {
            if (error)
                *error = why;
            return false;
        }
        if (scratch.HasMemberCycle()) {
            if (error)
                *error = LocalizedText(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("ROLE_FILE_CYCLE"),
                                       QStringLiteral("ROLE_FILE_CYCLE"));
            return false;
        }
        // The guest groups' roles stay: a role of the file with the id of one
        // of them would be read twice and leave the roles half read.
        for (int i = 0; i < FRoleList->count(); ++i) {
            const TOV_Role* kept = FRoleList->RoleAt(i);
            const TOV_Role* clash = kept->FRoleType == rtGuestGroupRole
                ? scratch.RoleList()->FindRoleByID(kept->RoleID())
                : nullptr;
            if (clash) {
                if (error)
                    *error = LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("ROLE_FILE_GROUP_ID"),
                                              QStringLiteral("ROLE_FILE_GROUP_ID %s %s"),
                                              {clash->RoleName(), QString::number(clash->RoleID())});
                return false;
            }
        }
    }
    const QSet<int> dropped = FRoleList->RemoveAllButGroupRoles();
    FRoleImageList->Clear();
    ReadSystemRoleConfigXML(configfile);
    ReattachGroupRoles(*FRoleList);
    FRoleList->ForgetLostRoles(dropped);
    UpdateRoleTranslations();
    FRoleImageList->NotifyRoleImageListChange();
    return true;
}

void TRoleConfig::TakeOver(TRoleConfig& staged, const void* eventOwner)
{
    // What was retired at the previous take-over belonged to an event that is
    // gone by now.
    for (auto& l : FRetiredRoles)
        l->SetSilent(true);
    FRetiredRoles.clear();
    FRetiredImages.clear();

    FRoleList->SetSilent(true);
    FRoleList->FRoleConfig = nullptr;
    FRetiredRoles.push_back(std::move(FRoleList));
    FRetiredImages.push_back(std::move(FRoleImageList));

    FRoleList = std::move(staged.FRoleList);
    FRoleImageList = std::move(staged.FRoleImageList);
    FRoleImageList->SetNotices(FNotifier.get());
    if (FRoleImageList->Pictures() != FPictures.get()) {
        // Read for no one in particular: its pictures are made anew in this
        // configuration's lists, and the roles show them at their indexes here.
        FRoleImageList->SetPictures(FPictures.get());
        FRoleImageList->Repicture(staged.FPictures.get());
        for (int i = 0; i < FRoleList->count(); ++i)
            FRoleList->RoleAt(i)->FImageIndex = GetRoleImageIndexByID(FRoleList->RoleAt(i)->FImageId);
    }
    FRoleList->FRoleConfig = this;
    FRoleList->FNotices = FNotifier.get();
    FRoleList->SetSilent(false);
    staged.FRoleList = std::make_unique<TOV_RoleList>(&staged);
    staged.FRoleImageList = staged.NewImageList();
    FEventOwner = eventOwner;
    g_defaultRoleImageIndex = GetRoleImageIndexByID(205);
    g_defaultCategoryImageIndex = GetRoleImageIndexByID(206);
    StampRoleChange();
}

// ---------------------------------------------------------------------------
// TRoleDragObject

TRoleDragObject::TRoleDragObject(TOV_Role* draggedrole) { AddRole(draggedrole); }

std::unique_ptr<TRoleDragObject> TRoleDragObject::CreateEmpty()
{
    return std::unique_ptr<TRoleDragObject>(new TRoleDragObject());
}

void TRoleDragObject::AddRole(TOV_Role* role)
{
    if (role)
        FDraggedRoles.emplace_back(role, QPersistentModelIndex());
}

void TRoleDragObject::AddGuestGroup(TOV_GuestGroup* guestgroup) { FDraggedGuestGroups.append(guestgroup); }

void TRoleDragObject::AddRoleTreeNode(const QPersistentModelIndex& node, TOV_Role* role, TOV_GuestGroup* group)
{
    if (role)
        FDraggedRoles.emplace_back(role, node);
    else if (group)
        AddGuestGroup(group);
}

QList<TRoleDragObject::TDraggedRole> TRoleDragObject::DraggedRoles() const
{
    QList<TDraggedRole> out;
    for (const auto& [role, node] : FDraggedRoles)
        if (role)
            out.append({role.get(), node});
    return out;
}

QList<TOV_Role*> TRoleDragObject::Roles() const
{
    QList<TOV_Role*> out;
    for (const auto& entry : FDraggedRoles)
        if (TOV_Role* role = entry.first.get())
            out << role;
    return out;
}

TOV_Role* TRoleDragObject::Role() const
{
    const QList<TOV_Role*> roles = Roles();
    return roles.size() == 1 ? roles.front() : nullptr;
}

QImage TRoleDragObject::GetDragImage()
{
    IRoleConfig* config = ProgramRoleConfig();
    int index = -1;
    const QList<TOV_Role*> roles = Roles();
    if (!roles.isEmpty()) {
        index = roles.front()->ImageIndex();
        if (TRoleConfig* own = roles.front()->RoleConfig())
            config = own;
    } else if (const TOV_GuestGroup* group = FDraggedGuestGroups.first()) {
        index = group->ImageIndex();
    }
    TNamedImageList* images = config ? config->RoleImages() : nullptr;
    if (!images || index < 0 || images->Width() <= 0 || images->Height() <= 0)
        return {};
    QImage img(images->Width(), images->Height() + 1, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    images->Draw(p, 0, 1, index);
    return img;
}

bool TRoleDragObject::DropOnGuests(TOV_Guest* target, const QList<TOV_Guest*>& selected)
{
    TOV_Role* role = Role();
    if (!role || !target)
        return false;
    // The guest window applies its edits first and shows its guest again
    // after; the guest lists repaint.
    const TGuestChangeScope change(GuestNoticesOf(target->Event()));
    const QList<TOV_Guest*> targets = selected.contains(target) ? selected : QList<TOV_Guest*>{target};
    for (TOV_Guest* g : targets)
        g->SetRoleWithImageDefaulting(role->RoleID());
    MarkEventModified(target->Event());
    return true;
}
