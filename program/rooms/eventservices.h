#pragma once
// The classes of the event and of the later room-object kinds, as the room
// object model reaches them. Each is an interface (named I... or as the
// abstract base of the real class); the subsystem that builds the real class
// implements it and installs its instance in EventServices(). Tests install
// the fakes of tests/support/program/eventservices_fake.h.
//
// Real class names stay as they are (TOV_LabelObject, TTableLibrary,
// TOV_SegmentObject, TEventDataset, ...): they implement these interfaces.

#include "foundation/ovtypes.h"
#include "rooms/librarynotifier.h"
#include "rooms/roomobject.h"

#include <QRgb>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>

class IRoleConfig;
class TEventDataset;
class TRoom;
class TGenericDataSet;
class TGPImageList;
class TGuestNotifier;
class TNamedImageList;
class TOV_Guest;
class TOV_GuestGroup;
class TTableSegment;

// ---------------------------------------------------------------------------
// Info labels (TOV_LabelObject derives from TInfoLabelBase, roomobject.h)

enum TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TEnumSet<TFontStyle, std::uint8_t>;

// Creates an info label linked to `linkedobject` (and added to its labels):
// x, y relative to the linked object's top-left corner, as
// TOV_LabelObject.Create does.
using TInfoLabelFactory =
    std::function<TInfoLabelBase*(int x, int y, const QString& text, const QString& fontname, TOV_Object* linkedobject,
                                  int fontsize, TFontStyles fontstyle, QRgb fontcolor, TAlignment alignment)>;

// ---------------------------------------------------------------------------
// Table-designer segment objects (TOV_SegmentObject, type ovSegment)

class ISegmentObject {
public:
    virtual ~ISegmentObject() = default;
    // The segment type (TTableSegmentType, roomxml.h).
    virtual std::uint8_t SegmentType() const = 0;
    // A table segment made from this segment object (caller owns it);
    // nullptr for a polygon segment.
    virtual TTableSegment* CreateTableSegment() = 0;
    // The label position (TSeatLabelPosition) a seat hands to the segment
    // object made from it.
    virtual void SetLabelPos(std::uint8_t labelpos) = 0;
};

// ---------------------------------------------------------------------------
// The object library (TTableLibrary)

class ITableLibrary {
public:
    virtual ~ITableLibrary() = default;
    // The notices of the library's changes that its windows follow.
    TLibraryNotifier* Notifier() { return &FNotifier; }
    // A name no library object has, made from `name`.
    virtual QString getUniqueName(const QString& name) = 0;
    // The library accepts the name for a new or renamed object.
    virtual bool IsValidName(const QString& name) = 0;
    // The object is in the library's object list.
    virtual bool Contains(TOV_Object* obj) = 0;
    // Appends obj (owned from then on) under name with its texts and flag.
    virtual void AddObject(TOV_Object* obj, const QString& name, const QString& desc, const QString& category,
                           bool bUserObject) = 0;
    // obj (owned) takes substobj's place; the library announces substobj
    // (with obj as its replacement) and frees it.
    virtual void SubstObject(TOV_Object* substobj, TOV_Object* obj, const QString& name, const QString& desc,
                             const QString& category, bool bUserObject) = 0;
    // The object's entry in the list takes the new name.
    virtual void RenameObject(TOV_Object* obj, const QString& newname) = 0;
    virtual void SetUserObjectsModified(bool modified) = 0;
    virtual void AddCategoryObjectThumbnail(const QString& category, const QString& name, TOV_Object* obj) = 0;
    // The thumbnails named oldname in both lists of the category take newname.
    virtual void RenameThumbnails(const QString& category, const QString& oldname, const QString& newname) = 0;
    // Writes the user objects to the file when they changed.
    virtual void SaveUserObjects(const QString& filename) = 0;

private:
    TLibraryNotifier FNotifier;
};

// ---------------------------------------------------------------------------
// An event: TEventDataset with its person list (TPersonList) and group list
// (TGroupList). Guests and groups are made for their event and keep it
// (TOV_GuestBase::Event); rooms, seats and labels reach theirs through the
// room (TOV_Group::OwnerEvent). The model never reads the open event, nor
// stands it in for a missing one: the accessor of the open event below is
// for the commands that act on the one the user has open, which hand it to
// what they make.

class IEventData {
public:
    virtual ~IEventData() = default;
    // ---- Person list
    virtual TOV_Guest* GetGuest(const QString& key) = 0;
    // Removes the guest from the list (not freed by this call).
    virtual void RemoveGuest(TOV_Guest* guest) = 0;
    // The guest index (FNextIndex) the next guest gets.
    virtual int NextGuestIndex() const = 0;
    virtual TOV_Guest* AddNewGuestInGroup2(TOV_GuestGroup* group, TGenericDataSet* guestds) = 0;
    // ---- Group list
    virtual TOV_GuestGroup* AddGuestToGroup(const QString& groupid, TOV_Guest* guest) = 0;
    virtual TOV_GuestGroup* GetGroupById(const QString& groupid) = 0;
    // The group index FNextIndex, then advanced by one.
    virtual int TakeNextGroupIndex() = 0;
    // ---- Data sets of guests and groups (caller owns the result)
    // A guest data set (TGuestDataset) from its one-line field text.
    virtual TGenericDataSet* CreateGuestDataset(const QString& line) = 0;
    virtual TGenericDataSet* CreateGroupDataset() = 0;
    // ---- Event state
    // Tick count of the last change (64-bit, monotonic).
    virtual qint64 LastModifiedTick() const = 0;
    virtual void StampLastModified() = 0;
    // Marks the event changed (true) or saved (false). The event keeps its
    // own rules (nothing is marked while it is read) and announces a change
    // of its flag to those who show it.
    virtual void SetEModified(bool value) { (void)value; }
    // ---- Roles named by seats and guests
    // A role went: its id leaves every seat of every room and every guest.
    virtual void ForgetRole(int roleid) { (void)roleid; }
    // Adds every role id a seat or a guest of the event names.
    virtual void CollectRoleIdsInUse(QSet<int>& ids) { (void)ids; }
    // The event's notices (rooms/guestnotifier.h); nullptr: none.
    virtual TGuestNotifier* GuestNotices() { return nullptr; }
    // ---- Its own roles and reading state
    // The role configuration the event's guests, groups and seats resolve
    // their roles and pictures against (while the event is read: the one
    // its file's roles are read into); nullptr: none.
    virtual IRoleConfig* RoleConfig() { return nullptr; }
    // A reader is filling the event: its lists send no notices and mark
    // nothing modified.
    virtual bool BeingRead() const { return false; }
};

// ---------------------------------------------------------------------------
// Roles (TOV_Role, TRoleConfig)

class IRole {
public:
    virtual ~IRole() = default;
    virtual int RoleID() const = 0;
    virtual int ImageIndex() const = 0;
    virtual int ImageID() const = 0;
    virtual QString DisplayName() const = 0;
    virtual bool IsGroup() const = 0;
    // The guest may take a seat of this role.
    virtual bool IsCompatible(TOV_Guest* guest) = 0;
    // The guest group a group role stands for (nullptr for others).
    virtual TOV_GuestGroup* GuestGroup() const = 0;
    virtual void SetGuestGroup(TOV_GuestGroup* group) = 0;
    virtual void SetRoleInfo(const QString& info) = 0;
};

class IRoleConfig {
public:
    virtual ~IRoleConfig() = default;
    virtual IRole* FindRoleByID(int id) = 0;
    // The id of the role of that name; -1 when none.
    virtual int GetIDByRoleName(const QString& name) = 0;
    virtual int GetRoleImageIndexByID(int imageid) = 0;
    // The index of the image whose id is given as text (a text that is not
    // a number counts as id 0), -1 when there is no such image.
    int RoleImageIndexById(const QString& id);
    // The same for a group's image.
    virtual int GroupRoleImageIndexById(const QString& id) { return RoleImageIndexById(id); }
    // The pictures of the role images, one index in all five lists
    // (nullptr: the configuration shows no pictures).
    virtual TNamedImageList* RoleImages() { return nullptr; }
    virtual TNamedImageList* SmallRoleImages() { return nullptr; }
    virtual TNamedImageList* LargeRoleImages() { return nullptr; }
    virtual TNamedImageList* TinyRoleImages() { return nullptr; }
    virtual TGPImageList* GPRoleImages() { return nullptr; }
    // A group role for the guest group (created, registered) / removed.
    virtual IRole* AddGroupRole(TOV_GuestGroup* group) = 0;
    virtual void RemoveGroupRole(TOV_GuestGroup* group) = 0;
};

// ---------------------------------------------------------------------------
// Defaulting rules (TOV_Defaulter) and filters (TOV_Filter)

class IDefaulter {
public:
    virtual ~IDefaulter() = default;
    virtual void DefaultGuestData(TGenericDataSet* ds, const QString& trigger) = 0;
    virtual void DefaultGroupData(TGenericDataSet* ds, const QString& trigger) = 0;
};

class IGuestFilter {
public:
    virtual ~IGuestFilter() = default;
    virtual bool EvaluateFilter(TGenericDataSet* guestds, TOV_Guest* guest) = 0;
};

// ---------------------------------------------------------------------------
// Installed implementations. Each member may be empty (nullptr): callers
// treat that as "no such service" and skip the call.

struct TEventServices {
    TInfoLabelFactory labelFactory; // nullptr: AddObjectLabel makes none
    ITableLibrary* tableLibrary = nullptr;
    // The open event; nullptr when none is open.
    std::function<IEventData*()> openEvent;
    std::function<IDefaulter*()> defaulter;
    // The filter chosen for the room views; nullptr when none.
    std::function<IGuestFilter*()> currentRoomFilter;
    // The scores' link rule (guest and table scores).
    std::function<bool(int preference, double distance)> isLinkSatisfied;
    // The log console.
    std::function<bool()> logEnabled;
    std::function<void(const QString& text)> log;
};

TEventServices& EventServices();

// Shorthands over EventServices(); nullptr / the neutral answer when the
// service is not installed. The first is the open event, for commands only.
IEventData* OpenEvent();
IDefaulter* DefaulterService();
IGuestFilter* CurrentRoomFilterService();
// The role configuration of `event`; without one (a seat of the table
// designer or of the library) the program's.
IRoleConfig* RoleConfigOf(IEventData* event);
// True while `event` is read, and while the program reads an event file
// (the open event's lists stay silent then too).
bool EventLoading(const IEventData* event);
// Marks `event` changed (nullptr: nothing).
void MarkEventModified(IEventData* event);
bool IsLinkSatisfied(int preference, double distance); // false without a rule
bool LogEnabled();
void LogText(const QString& text);
