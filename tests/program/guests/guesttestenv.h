/*
 * Lets guest, group and seat code run without the real event, by putting fakes behind the global
 * services that code asks. The fixture's constructor sets the folders, SetUp connects the services
 * to the fixture's own fakes, and TearDown disconnects them after freeing the room. The fake event
 * keeps working guest and group lists, while several fakes also record what they were asked, so
 * that tests can check calls as well as results.
 */
#pragma once
// Fakes of the event (person and group lists), the role configuration, the
// defaulting rules and the score tables, installed for one test together
// with private folders, a fake main window and a scripted prompt service.

#include "foundation/dataset.h"
#include "foundation/ovuil.h"
#include "foundation/settingsfiles.h"
#include "platform/folders.h"
#include "platform/prompts.h"
#include "rooms/eventservices.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "rooms/guestnotifier.h"
#include "rooms/guestservices.h"
#include "rooms/roomgroup.h"
#include "rooms/roomxml.h"
#include "rooms/seat.h"
#include "support/program/fakemainform.h"
#include "support/prompts/scriptedprompts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <vector>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class FakeRole : public IRole {
public:
    FakeRole(int id, QString name) : id_(id), name_(std::move(name)) {}
    int RoleID() const override { return id_; }
    int ImageIndex() const override { return imageIndex; }
    int ImageID() const override { return imageId; }
    QString DisplayName() const override { return name_; }
    bool IsGroup() const override { return false; }
    // Guest roles in `compatible`, or the guest's group role.
    bool IsCompatible(TOV_Guest* guest) override
    {
        // Counted before any answer is worked out, so calls that end in false count too.
        ++consulted;
        // A guest role of 0 or less is no role, and an unlisted one does not settle the matter
        // either: the group's role is tried next. With compatible = {256}, a guest with role 0 in
        // a group whose role is 256 is accepted.
        if (guest->ERole() > 0 && compatible.contains(guest->ERole()))
            return true;
        TOV_GuestGroup* g = guest->Group();
        return g && g->GroupRole() && compatible.contains(g->GroupRole()->RoleID());
    }
    TOV_GuestGroup* GuestGroup() const override { return group_; }
    void SetGuestGroup(TOV_GuestGroup* group) override { group_ = group; }
    void SetRoleInfo(const QString& info) override { roleInfo = info; }

    QSet<int> compatible;
    int imageIndex = -1;
    int imageId = 0;
    int consulted = 0;
    QString roleInfo;

private:
    int id_;
    QString name_;
    // Only a reference; the role never deletes its group.
    TOV_GuestGroup* group_ = nullptr;
};

class FakeRoleConfig : public IRoleConfig {
public:
    FakeRole* Add(int id, const QString& name)
    {
        // An id already in use gets a new role and the old one is destroyed, so pointers to it
        // from an earlier Add are no longer valid.
        roles_[id] = std::make_unique<FakeRole>(id, name);
        return roles_[id].get();
    }
    FakeRole* Role(int id) { return roles_.count(id) ? roles_[id].get() : nullptr; }
    IRole* FindRoleByID(int id) override { return Role(id); }
    int GetIDByRoleName(const QString& name) override
    {
        // The map is sorted by id, so of two roles with the same name the lower id is found.
        for (auto& [id, r] : roles_)
            if (r->DisplayName() == name)
                return id;
        return -1;
    }
    // Image index = image id + 1000, so tests can tell them apart.
    int GetRoleImageIndexByID(int imageid) override { return imageid + 1000; }
    IRole* AddGroupRole(TOV_GuestGroup* group) override
    {
        // A group that already has a role gets that one back, so repeated calls never give it a
        // second.
        for (auto& [id, r] : roles_)
            if (r->GuestGroup() == group)
                return r.get();
        // Takes the lowest free id from 256 up: with 256 and 257 in use the new role gets 258. An
        // id given back by RemoveGroupRole can therefore be handed out again.
        int id = 256;
        while (roles_.count(id))
            ++id;
        FakeRole* r = Add(id, group->EGroupID());
        r->SetGuestGroup(group);
        return r;
    }
    void RemoveGroupRole(TOV_GuestGroup* group) override
    {
        for (auto it = roles_.begin(); it != roles_.end(); ++it) {
            if (it->second->GuestGroup() == group) {
                // The id is noted before erase destroys the role, and the loop is left at once
                // because the iterator is invalid afterwards.
                removed << it->first;
                roles_.erase(it);
                return;
            }
        }
    }
    QList<int> removed;

private:
    std::map<int, std::unique_ptr<FakeRole>> roles_;
};

class FakeDefaulter : public IDefaulter {
public:
    // Logs the trigger with the prefix "guest:", as group calls get "group:", so one list shows
    // both kinds in order.
    void DefaultGuestData(TGenericDataSet* ds, const QString& trigger) override
    {
        calls << "guest:" + trigger;
        if (!guestField.isEmpty())
            ds->SetField(guestField, "defaulted");
    }
    void DefaultGroupData(TGenericDataSet*, const QString& trigger) override { calls << "group:" + trigger; }
    QStringList calls;
    QString guestField; // set to "defaulted" on every guest defaulting
};

// Link values: a positive link is near up to 2 seats, a negative one from
// beyond 2 seats.
class FakeScores : public IGuestScores {
public:
    // A link of 0 counts as positive, and exactly 2 seats still counts as near: (3, 2) gives 1,
    // (3, 2.5) gives -1, (-3, 2) gives -1 and (-3, 2.5) gives 1.
    float GuestLinkValue(int p, float d) override { return p >= 0 ? (d <= 2 ? 1.f : -1.f) : (d <= 2 ? -1.f : 1.f); }
    float ValueFar(int p) override { return p > 0 ? -1.f : 1.f; }
};

// The person list of the fake event: a guest that leaves it leaves the
// event's guests (as the event's own list does).
class FakePersonList : public TGuestOwner {
public:
    bool IsPersonList() const override { return true; }
    void RemoveGuest(TOV_Guest* guest) override
    {
        if (event)
            event->RemoveGuest(guest);
    }
    // Set by the constructor of FakeEvent; while it is null, RemoveGuest does nothing.
    IEventData* event = nullptr;
};

// The open event: owns its guests and groups as the person and group lists do.
class FakeEvent : public IEventData {
public:
    FakeEvent() { personList.event = this; }
    TGuestNotifier* GuestNotices() override { return &notifier; }
    IRoleConfig* RoleConfig() override { return roles; }
    IRoleConfig* roles = nullptr;
    TGuestNotifier notifier;
    ~FakeEvent() override
    {
        // Guests are destroyed while the groups they point to still exist. The groups are plain
        // pointers and have to be deleted by hand, so a group put in this list must have no other
        // owner.
        guests.clear();
        for (TOV_GuestGroup* g : groups)
            delete g;
    }

    // A guest of the person list with key, first name and surname.
    TOV_Guest* AddGuest(const QString& key, const QString& first = {}, const QString& last = {})
    {
        // The null string gives a data set without any fields filled. The key is the caller's
        // choice and does not advance nextGuestIndex, so a test that mixes both ways of adding
        // guests must move that counter itself.
        auto* g = new TOV_Guest(CreateGuestDataset(QString()), *this);
        g->SetKey(key);
        g->SetOwner(&personList);
        if (!first.isEmpty())
            g->GuestData()->SetField("FIRSTNAME", first);
        if (!last.isEmpty())
            g->GuestData()->SetField("SURNAME", last);
        guests.emplace_back(g);
        return g;
    }

    TOV_Guest* GetGuest(const QString& key) override
    {
        for (auto& g : guests)
            if (g->Key() == key)
                return g.get();
        return nullptr;
    }
    void RemoveGuest(TOV_Guest* guest) override
    {
        for (auto it = guests.begin(); it != guests.end(); ++it) {
            if (it->get() == guest) {
                // Gives up ownership without deleting, since the caller may still be working with
                // the guest; erasing the entry alone would destroy it. From here on the event no
                // longer frees this guest.
                it->release();
                guests.erase(it);
                removedGuests << guest;
                return;
            }
        }
    }
    int NextGuestIndex() const override { return nextGuestIndex; }
    TOV_Guest* AddNewGuestInGroup2(TOV_GuestGroup* group, TGenericDataSet* guestds) override
    {
        auto* g = new TOV_Guest(guestds, *this);
        g->UpdateGuestName();
        // The key comes from the running counter, which moves on with each new guest, while the
        // index below is the guest's position in the list, taken before it is added.
        g->SetKey(QString::number(nextGuestIndex++));
        g->SetOwner(&personList);
        g->SetIndex(static_cast<int>(guests.size()));
        guests.emplace_back(g);
        if (group)
            g->SetGroup(group->EGroupID());
        g->SetInvited(true);
        return g;
    }
    // Moves a guest between groups and keeps both sides in step: the group's member list and the
    // guest's own group pointer. A blank id takes the guest out of its group and returns null; an
    // unknown id creates the group.
    TOV_GuestGroup* AddGuestToGroup(const QString& groupid, TOV_Guest* guest) override
    {
        if (groupid.trimmed().isEmpty()) {
            if (TOV_GuestGroup* old = guest->Group())
                old->removeGuest(guest);
            guest->AssignGroup(nullptr);
            return nullptr;
        }
        TOV_GuestGroup* group = GetGroupById(groupid);
        if (!group) {
            group = TOV_GuestGroup::CreateGroupID(groupid, *this);
            groups << group;
        }
        // Only a different group is left first. For a guest already in the wanted group nothing is
        // removed, and AddGuest turns down the repeated member.
        if (guest->Group() && guest->Group() != group)
            guest->Group()->removeGuest(guest);
        group->AddGuest(guest);
        guest->AssignGroup(group);
        return group;
    }
    TOV_GuestGroup* GetGroupById(const QString& groupid) override
    {
        // Case is ignored, so "Meyer" finds the group "meyer" and AddGuestToGroup does not create
        // a second one.
        for (TOV_GuestGroup* g : groups)
            if (g->EGroupID().compare(groupid, Qt::CaseInsensitive) == 0)
                return g;
        return nullptr;
    }
    int TakeNextGroupIndex() override { return nextGroupIndex++; }
    TGenericDataSet* CreateGuestDataset(const QString& line) override
    {
        auto* ds = new TWrappedDataSet("guest-data");
        // Tests for null and not for empty: an empty but non-null line still goes through
        // SetDataSet.
        if (!line.isNull())
            ds->SetDataSet("FIRSTNAME,SURNAME,SYMNAME,CITY,COUNTRY,PHONE,EMAIL", line);
        return ds;
    }
    TGenericDataSet* CreateGroupDataset() override { return new TWrappedDataSet("guestgroup-data"); }
    qint64 LastModifiedTick() const override { return 0; }
    void StampLastModified() override {}
    // Keeps the sequence of values written, so a test can see that nothing was written at all,
    // which a plain flag would not show.
    void SetEModified(bool value) override { modifiedWrites << value; }

    FakePersonList personList;
    QList<bool> modifiedWrites;
    std::vector<std::unique_ptr<TOV_Guest>> guests;
    QList<TOV_GuestGroup*> groups; // owned
    QList<TOV_Guest*> removedGuests;
    int nextGuestIndex = 1;
    int nextGroupIndex = 1;
};

// What the windows hear from the open event's notices, in order.
struct NoticeLog : QObject {
    QStringList heard;
    explicit NoticeLog(TGuestNotifier* n)
    {
        const std::pair<void (TGuestNotifier::*)(), const char*> kinds[] = {
            {&TGuestNotifier::guestsAboutToChange, "guestsAboutToChange"},
            {&TGuestNotifier::guestsChanged, "guestsChanged"},
            {&TGuestNotifier::guestLinksChanged, "guestLinksChanged"},
            {&TGuestNotifier::rolesAboutToChange, "rolesAboutToChange"},
            {&TGuestNotifier::rolesChanged, "rolesChanged"},
        };
        // Passing this as the context object ends the connections when the log is destroyed. The
        // name is copied into the lambda, since the table is gone once the constructor returns.
        for (const auto& [signal, name] : kinds)
            connect(n, signal, this, [this, name = QString::fromLatin1(name)] { heard << name; });
    }
    int count(const char* name) const { return static_cast<int>(heard.count(QLatin1String(name))); }
};

// Guests, groups and seats need: folders, main window, prompts, the fakes.
class GuestTest : public ::testing::Test {
protected:
    GuestTest()
    {
        ov::SetProgramFolder(programDir.path());
        ov::SetUserDataFolder(userDir.path() + "/Orvanel");
        ov::SetDocumentsFolder(docsDir.path());
        QDir(programDir.path()).mkpath("config");
        mainForm.State().SystemData()->SetField("LANGUAGE", "DE");
    }
    void SetUp() override
    {
        TEventServices& s = EventServices();
        // The flag is read at each call, so a test can close the event midway by setting eventOpen
        // to false.
        s.openEvent = [this] { return eventOpen ? &event : nullptr; };
        // The open event's roles are the program's, which objects of no
        // event (seats of a room of none) name.
        event.roles = &roles;
        mainForm.State().SetRoleConfig(&roles);
        s.defaulter = [this] { return &defaulter; };
        // Uses the same limit of 2 seats as FakeScores, so link checks and scores agree: a link of
        // 3 is satisfied at 2.0, a link of -3 only beyond it.
        s.isLinkSatisfied = [](int p, double d) { return p >= 0 ? d <= 2.0 : d > 2.0; };
        GuestScoresService() = &scores;
        // The counter outlives a single test; starting it anew gives the first group of each test
        // the same colour, whatever ran before.
        TOV_GuestGroup::ResetColorCounterForTests();
    }
    void TearDown() override
    {
        // Free what refers to the services while they are still there.
        room.reset();
        // The event and its groups are destroyed later, with the fixture's members, when the
        // services below are already disconnected.
        eventOpen = false;
        TEventServices& s = EventServices();
        s.openEvent = {};
        mainForm.State().SetRoleConfig(nullptr);
        s.defaulter = {};
        s.isLinkSatisfied = {};
        GuestScoresService() = nullptr;
    }
    // Runs after TearDown and before the temporary folders are deleted, so the open files are
    // closed while their folders still exist.
    ~GuestTest() override
    {
        ReleaseLanguageFiles();
        CloseProgramSettingsFiles();
        ov::SetProgramFolder({});
        ov::SetUserDataFolder({});
        ov::SetDocumentsFolder({});
    }

    // Writes the language file of the program folder (language DE) with
    // one section of key=value lines.
    void languageTexts(const QString& section, const QStringList& lines)
    {
        // Lets go of the loaded texts first, so that SwitchLanguage reads the new file. Each call
        // replaces the whole file, and sections from an earlier call are gone.
        ReleaseLanguageFiles();
        QFile f(programDir.filePath("config/ovlang_DE.ini"));
        f.open(QIODevice::WriteOnly);
        f.write(QString("[%1]\r\n%2\r\n").arg(section, lines.join("\r\n")).toUtf8());
        // Closing writes out the buffered text, which has to be on disk before the language is
        // loaded.
        f.close();
        SwitchLanguage("DE");
    }

    // A room root of the event with `n` seats 60 wide in a row at a plain
    // parent.
    QList<TOV_Seat*> makeSeats(int n, TOV_Object* parent = nullptr)
    {
        // The room is made on the first call and reused after that. Each call starts again at x =
        // 0, so seats of two calls with the same parent share positions.
        if (!room) {
            room = std::make_unique<TOV_Group>(nullptr, TXYWH{0, 0, 1000, 1000});
            room->SetOwnerEvent(&event);
        }
        QList<TOV_Seat*> seats;
        // Seats touch each other: with n = 3 they start at x = 0, 60 and 120.
        for (int i = 0; i < n; ++i)
            seats << TOV_Seat::CreateSeat(parent ? parent : room.get(), TXYWH{i * 60, 0, 60, 60}, soTopOfTable,
                                          slpOnTop, false);
        room->CalcCenterPoints();
        return seats;
    }

    static QByteArray xmlOf(TOV_Object& o)
    {
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        o.WriteXML(b);
        return b.data();
    }
    // Needs no common base class, only a WriteXML that takes the buffer, and so serves guests and
    // groups alike.
    template <typename T>
    static QByteArray xmlOfGuest(T& g)
    {
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        g.WriteXML(b);
        return b.data();
    }

    // The order of these members matters, as they are destroyed from the last to the first: the
    // notice log goes before the event whose notifier it listens to, and the event with its groups
    // before the roles and the defaulter.
    QTemporaryDir programDir;
    QTemporaryDir userDir;
    QTemporaryDir docsDir;
    TFakeMainForm mainForm;
    ov::ScriptedPromptService prompts;
    FakeRoleConfig roles;
    FakeDefaulter defaulter;
    FakeScores scores;
    FakeEvent event;
    NoticeLog notices{event.GuestNotices()};
    bool eventOpen = true;
    std::unique_ptr<TOV_Group> room;
};
