#pragma once
// Roles: what a person is at the event (bride, witness, staff, a category of
// these, or a whole guest group). Guests carry one role id, seats may carry
// one, and the seat's role decides who may sit there and how well a guest
// fits. Roles form a hierarchy rooted in role 0: a role lists other roles as
// members, so a category role stands for itself and everything below it.
//
// TRoleConfig is the program's one role configuration (created by the shell,
// kept in the program state and reached through ProgramRoleConfig()).
// It owns the role list (TOV_RoleList), the role images (TOV_RoleImageList,
// roleimage.h) and the five picture lists they are shown from
// (TRoleImageLists). Role ids lie in 0..2047, the range of the
// bit sets; the member relation never has a cycle.
//
// The XML form (the role-config section, role files) is written in
// rolexml.cpp and read by the event file reader (eventparser.h).

#include "foundation/dataset.h"
#include "foundation/hashmap.h"
#include "foundation/hugebitset.h"
#include "foundation/objectref.h"
#include "rooms/dragobjects.h"
#include "rooms/eventservices.h"

#include <QList>
#include <QPersistentModelIndex>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QObject;
class TEventNotifier;
class TOV_Guest;
class TOV_GuestGroup;
class TOV_RoleList;
class TOV_RoleImage;
class TOV_RoleImageList;
class TRoleConfig;
class TRoleImageLists;
class TXmlAttribs;

enum TRoleType : std::uint8_t { rtSystemRole, rtUserdefRole, rtGuestGroupRole };

inline constexpr int MaxRoleId = 2047;

// The data set of one role: ROLENAME, ROLELITID, IMAGE, MEMBER_ROLES, ROLEINFO.
class TRoleDataset : public TGenericDataSet {};

// Tick count of the last change of any role; windows that cache role lists
// rebuild when it is newer than their own stamp.
qint64 RoleChangeStamp();
void StampRoleChange();
// Image indexes of role image ids 205 and 206, captured by ResolveRoleConfig
// (-1 before or when missing).
int DefaultRoleImageIndex();
int DefaultCategoryImageIndex();

class TOV_Role : public IRole, public TRefTarget {
public:
    // A role of `list` (the collection item constructor): an empty data set
    // whose change event is bound to the role.
    explicit TOV_Role(TOV_RoleList* list);
    // Tells the role manager window. The role list announced the role
    // before (roleAboutToBeRemoved, eventnotifier.h).
    ~TOV_Role() override;
    TOV_Role(const TOV_Role&) = delete;
    TOV_Role& operator=(const TOV_Role&) = delete;

    // ---- IRole ----------------------------------------------------------------
    int RoleID() const override { return FRoleId; }
    // FImageIndex, else the group's image index, else the default category or
    // role image index.
    int ImageIndex() const override;
    int ImageID() const override { return FImageId; }
    // "Members of Group '%s'" for a group role, else the registered name.
    QString DisplayName() const override;
    // The member set without the role's own id is not empty.
    bool IsGroup() const override;
    bool IsCompatible(TOV_Guest* guest) override;
    TOV_GuestGroup* GuestGroup() const override { return FGuestGroup; }
    // Stores the group, makes this a group role and copies the group's info.
    void SetGuestGroup(TOV_GuestGroup* group) override;
    void SetRoleInfo(const QString& info) override;

    // ---- Properties -------------------------------------------------------------
    TRoleConfig* RoleConfig() const;
    TOV_RoleList* RoleList() const { return FList; }
    TRoleType RoleType() const { return FRoleType; }
    TRoleDataset* RoleData() const { return FRoleData.get(); }
    int RefCount() const { return FRefCount; }
    // Member ids ascending, joined by "|".
    QString MemberRoles() const;
    // The registered name (the by-name key).
    const QString& RegisteredName() const { return FRoleName; }
    QString RoleName() const;
    void SetRoleName(const QString& name);
    QString RoleInfo() const;
    QString RoleLitid() const;
    void SetDisplayName(const QString& name) { SetRoleName(name); }
    bool Translate() const { return FTranslate; }
    const THugeBitset& SubRoles() const { return FSubRoles; }
    const THugeBitset& CompatibleRoles() const { return FCompatRoles; }
    const THugeBitset& ParentRoles() const { return FParentRoles; }

    // ---- Hierarchy ----------------------------------------------------------------
    // 0, 100, 200 or 300: how well the guest fits a seat of this role.
    int CalculateRoleScore(TOV_Guest* aguest) const;
    bool CanAddRole(int memberroleid) const;
    // Ids outside 0..2047 are ignored; MEMBER_ROLES is rewritten silently.
    void AddMemberRole(int memberroleid);
    void RemoveMemberRole(int memberroleid);
    // Existing member roles (not the role itself), ascending id.
    QList<TOV_Role*> GetSubRoleList() const;
    // Existing roles of the compatible set other than the role, ascending.
    QList<TOV_Role*> GetCompatRoleList() const;
    // Rebuilds the member set from a member text; the text becomes canonical.
    void UpdateSubRoles(TRoleConfig* roleconfig, QString& subroleids);
    void UpdateCompatRoles();
    void SetImage(int imageid);
    // False (newname := the current name) when the name is taken.
    bool Rename(QString& newname);

    // ---- XML ------------------------------------------------------------------------
    // One role element; throws EInOutError.
    void WriteXML(QIODevice& textfile, bool bUserDefOnly);

private:
    friend class TOV_RoleList;
    friend class TRoleConfig;

    void RoleDataChange(const QString& field, const QString& oldvalue, QString& newvalue);
    void PropagateParentRoles(int depth);
    void UpdateCompatRolesRec(int depth);
    void WriteMemberText(); // MEMBER_ROLES without change event

    TOV_RoleList* FList;
    int FRefCount = 0;
    TRoleType FRoleType = rtUserdefRole;
    std::unique_ptr<TRoleDataset> FRoleData;
    THugeBitset FSubRoles;
    THugeBitset FCompatRoles;
    THugeBitset FParentRoles;
    int FRoleId = 0;
    TOV_GuestGroup* FGuestGroup = nullptr;
    std::int16_t FImageId = 0;
    QString FRoleName;
    int FImageIndex = -1;
    bool FTranslate = false;
};

class TOV_RoleList {
public:
    explicit TOV_RoleList(TRoleConfig* roleconfig);
    ~TOV_RoleList();
    TOV_RoleList(const TOV_RoleList&) = delete;
    TOV_RoleList& operator=(const TOV_RoleList&) = delete;

    TRoleConfig* RoleConfig() const { return FRoleConfig; }
    int count() const { return static_cast<int>(FRoleColl.size()); }
    TOV_Role* RoleAt(int index) const;
    int IndexOf(const TOV_Role* role) const;

    TOV_Role* AddRole(int id, const QString& name, int imageid, bool bTranslate);
    // The group's role, created (next free id, no image) when it has none;
    // nullptr when no id is free.
    TOV_Role* AddGroupRole(TOV_GuestGroup* group);
    void RemoveRole(TOV_Role* role);
    // Frees the role without touching other roles' members or the walks.
    void RemoveRoleQuietly(TOV_Role* role);
    void Clear();
    TOV_Role* FindRoleByID(int id) const;
    TOV_Role* FindRoleByName(const QString& name) const;
    TOV_Role* FindGroupRoleByGroupId(const QString& groupid) const;
    // The smallest id from 256 upward that no role has; -1 when 256..2047
    // are all taken.
    int NextFreeRoleId() const;
    void UpdateParentRoles();
    void UpdateCompatRoles();
    void UpdateRoleImages();
    // Message 1050 to the role-list listeners (not while an event is read).
    void NotifyRoleListChange();
    // The role-config section.
    void WriteXML(QIODevice& textfile, bool bUserDefOnly);

    // Between BeginUpdate and EndUpdate, removing roles defers the hierarchy
    // walks to the last EndUpdate (an event freeing all its groups).
    void BeginUpdate() { ++FUpdateDepth; }
    void EndUpdate();

    // Frees roles without telling the main window (a configuration being
    // discarded, or one that is not the program's).
    bool Silent() const { return FSilent; }
    void SetSilent(bool silent) { FSilent = silent; }

private:
    friend class TOV_Role;
    friend class TRoleConfig;

    // Clears the role id from the seats and guests of the configuration's
    // event when the program's roles lose it (not while an event is read,
    // not when silent).
    void ForgetInRolesEvent(int roleid);
    // Frees every role but the groups' roles (from the last to the first);
    // the ids they had.
    QSet<int> RemoveAllButGroupRoles();
    // ForgetInRolesEvent for each of the ids that no role has now.
    void ForgetLostRoles(const QSet<int>& ids);
    // Takes the role out of the three maps (only entries that map to it).
    void Unregister(TOV_Role* role);
    void DeleteAt(int index);

    TRoleConfig* FRoleConfig;
    // Where the roles of this list announce that they go: the notices of
    // the configuration that holds the list (also once it is retired).
    TEventNotifier* FNotices;
    std::vector<std::unique_ptr<TOV_Role>> FRoleColl;
    THashMap<TOV_Role> FGroupRoleByGroupIDMap;
    THashMap<TOV_Role> FRoleByNameMap; // case-sensitive
    THashMap<TOV_Role> FRoleByIdMap;   // "ID" + decimal id
    // The ids 0..MaxRoleId that FRoleByIdMap holds, 64 to a word: a free id
    // is found a word at a time, without asking the map for each.
    std::array<std::uint64_t, (MaxRoleId + 64) / 64> FIdsInMap{};
    void PutId(int id, TOV_Role* role);
    bool FSilent = false;
    int FUpdateDepth = 0;
    bool FPendingUpdate = false;
};

class TRoleConfig : public IRoleConfig {
public:
    // Creates the lists; reads the system roles file unless told not to.
    explicit TRoleConfig(bool bReadSystemRoles = true);
    // A configuration that reads for `target` (an event file whose roles
    // `target` takes over): its images register their pictures in the
    // picture lists of `target`, which then stay as long as either lives, so
    // that every index it hands out shows the same picture in both.
    TRoleConfig(bool bReadSystemRoles, TRoleConfig& target);
    ~TRoleConfig() override;
    TRoleConfig(const TRoleConfig&) = delete;
    TRoleConfig& operator=(const TRoleConfig&) = delete;

    TOV_RoleList* RoleList() const { return FRoleList.get(); }
    TOV_RoleImageList* RoleImageList() const { return FRoleImageList.get(); }
    // The notices of this configuration: roleAboutToBeRemoved for every role
    // that goes, from any of its lists (eventnotifier.h).
    TEventNotifier* Notifier() const { return FNotifier.get(); }

    // ---- IRoleConfig -------------------------------------------------------------
    TOV_Role* FindRoleByID(int id) override;
    // 0 when no role has that name.
    int GetIDByRoleName(const QString& rolename) override;
    int GetRoleImageIndexByID(int imageid) override;
    TNamedImageList* RoleImages() override;
    TNamedImageList* SmallRoleImages() override;
    TNamedImageList* LargeRoleImages() override;
    TNamedImageList* TinyRoleImages() override;
    TGPImageList* GPRoleImages() override;
    // Marks the image a group image first when it is not one yet.
    int GroupRoleImageIndexById(const QString& id) override;
    TOV_Role* AddGroupRole(TOV_GuestGroup* group) override;
    // Removes the role that belongs to this group (looked up by the group
    // itself, so a group of another event never removes this event's role).
    void RemoveGroupRole(TOV_GuestGroup* group) override;

    // ---- Roles --------------------------------------------------------------------
    TOV_Role* FindRoleByName(const QString& name);
    TOV_Role* AddRole(int id, const QString& name, int imageid, bool bSystemRole);
    // Attributes name, id, image-id, translate. Ids outside 0..2047 add no role.
    TOV_Role* AddRoleFromXML(const TXmlAttribs& xmlAttribs);
    // A new user role under parentrole (the root when nullptr); nullptr when
    // no role id is free.
    TOV_Role* AddNewRole(TOV_Role* parentrole);
    void UnregisterRole(TOV_Role* role);
    QString GetRoleNameByID(int roleid);
    QString GetRoleDisplayNameByID(int roleid);
    void ResolveRoleConfig();
    void UpdateRoleTranslations();
    void UpdateUIL() { UpdateRoleTranslations(); }
    void Cleanup();
    void Clear();
    // Frees every role that is not a group role, then reads the system file.
    void ResetRoleConfig();
    // Clears roles and images, reads the system file, notifies image listeners.
    void ResetRoleAndImageConfig();

    // ---- Role files ------------------------------------------------------------------
    // "roles_pro.xml" of the program's configuration folder.
    bool ReadSystemRoleConfigXML();
    // Reads a roles file into this configuration. A file that does not parse
    // completely changes nothing (warning logged); a missing file neither.
    // ResolveRoleConfig follows in every case. False when not read.
    bool ReadSystemRoleConfigXML(const QString& configfile);
    // Reads a roles file into this configuration without resolving it;
    // false with the reason (logged too) when it is missing or refused.
    bool ParseRoleFile(const QString& configfile, QString* error);
    // Replaces the roles (all but group roles) and images by those of a role
    // file. A file that cannot be read or parsed, or whose member lists form
    // a cycle, is refused and changes nothing: false with the reason.
    bool LoadRoleConfig(const QString& configfile, QString* error = nullptr);
    // True when some member list leads back to a role on its own path (or
    // names the root role 0).
    bool HasMemberCycle() const;
    // Writes a role file atomically; throws EInOutError.
    void SaveRoleConfig(const QString& configfile);
    // The role part of an event file: user images, then all roles.
    void WriteUserConfig(QIODevice& textfile);

    // ---- Role images (roleimage.h) ------------------------------------------------------
    TOV_RoleImage* AddRoleImage(int imageid, const QString& name, int imagetype, const QString& filename,
                                const QString& shape);
    TOV_RoleImage* AddRoleImageFromXML(const TXmlAttribs& xmlAttribs);
    int GetRoleImageIdByImageIndex(int idx);
    TOV_RoleImage* GetRoleImageByName(const QString& name);

    // ---- Event files -----------------------------------------------------------------------
    // Takes over the roles and images of `staged` (a configuration an event
    // file was read into); what this configuration held is kept alive, freed
    // silently at the next TakeOver or with this configuration, because the
    // event that used it may still be open.
    void TakeOver(TRoleConfig& staged, const void* eventOwner);
    // The event whose roles this configuration holds (nullptr: the system's).
    const void* EventOwner() const { return FEventOwner; }
    void SetEventOwner(const void* owner) { FEventOwner = owner; }
    // True for the main window's configuration.
    bool IsProgramConfig() const;
    // The event whose file is being read into this configuration (nullptr:
    // none). Its guests and seats name these roles then; otherwise those of
    // the event its owner names do (RolesEvent).
    void SetReadEvent(IEventData* event) { FReadEvent = event; }
    // How the configuration's owner names the event whose guests and seats
    // name these roles (the program's configuration: the event the user has
    // open, which its owner replaces while the program runs).
    void SetEventSource(std::function<IEventData*()> source) { FEventSource = std::move(source); }
    // The event being read into it, else the one its owner names; nullptr
    // when neither.
    IEventData* RolesEvent() const;

private:
    std::unique_ptr<TOV_RoleImageList> NewImageList();

    std::unique_ptr<TEventNotifier> FNotifier; // first: the lists announce into it as they go
    // Before the image lists: they register into it and go first.
    std::shared_ptr<TRoleImageLists> FPictures;
    std::unique_ptr<TOV_RoleList> FRoleList;
    std::unique_ptr<TOV_RoleImageList> FRoleImageList;
    std::vector<std::unique_ptr<TOV_RoleList>> FRetiredRoles;
    std::vector<std::unique_ptr<TOV_RoleImageList>> FRetiredImages;
    const void* FEventOwner = nullptr;
    IEventData* FReadEvent = nullptr;
    std::function<IEventData*()> FEventSource;
};

// The program's role configuration as the installed program state holds it;
// nullptr without a state or a configuration. The one way to it: the room
// model, whose guests and seats resolve roles through their event, never
// asks for it.
TRoleConfig* ProgramRoleConfig();

// ---------------------------------------------------------------------------
// Dragging roles onto guests

class TRoleDragObject : public TDragObjectEx {
public:
    explicit TRoleDragObject(TOV_Role* draggedrole);
    static std::unique_ptr<TRoleDragObject> CreateEmpty();

    void AddRole(TOV_Role* role);
    void AddGuestGroup(TOV_GuestGroup* guestgroup);
    // A node of the role tree: its role (or, for a group's node, its group)
    // and the node, so that a move knows where the role was dragged from.
    void AddRoleTreeNode(const QPersistentModelIndex& node, TOV_Role* role, TOV_GuestGroup* group);
    // A dragged role and the tree node it was dragged from (invalid when it
    // came without one).
    struct TDraggedRole {
        TOV_Role* role;
        QPersistentModelIndex node;
    };
    // The dragged roles that are still there, in the order they were added,
    // each with its node.
    QList<TDraggedRole> DraggedRoles() const;
    // The one dragged role, else nullptr.
    TOV_Role* Role() const;
    // The dragged roles and groups still there, in order: a role or group
    // that goes while it is dragged drops out.
    QList<TOV_Role*> Roles() const;
    QList<TOV_GuestGroup*> GuestGroups() const { return FDraggedGuestGroups.Objects(); }
    int DragCursor() const { return FDragCursor; }
    void SetDragCursor(int cursor) { FDragCursor = cursor; }

    // Dragged between windows in a Qt drag; dropped on a seat of a room the
    // one role becomes the seat's role, on a table every seat's.
    const char* MimeType() const override { return MimeRoles; }
    // The first role's (else the first group's) picture from the program's
    // role pictures.
    QImage GetDragImage() override;

    // A drop on a guest of a guest tree: the dragged role goes to the
    // selected guests (or to `target` alone when it is not among them).
    // False when nothing was done.
    bool DropOnGuests(TOV_Guest* target, const QList<TOV_Guest*>& selected);

private:
    TRoleDragObject() = default;
    // Handles: the drag may outlive a role or group that is removed while
    // it is held (drag data kept by a window, a drop that frees roles).
    // Each role beside the tree node it came from.
    std::vector<std::pair<TRef<TOV_Role>, QPersistentModelIndex>> FDraggedRoles;
    TRefList<TOV_GuestGroup> FDraggedGuestGroups;
    int FDragCursor = 0;
};
