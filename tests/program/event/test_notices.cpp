// Removal and change notices of the room and event models: every holder of
// a room object, guest, group or role hears that it goes while it is whole,
// the model frees it once, and a role that goes leaves no seat or guest
// behind that a later role would inherit.

#include "eventtestenv.h"

#include "event/eventnotifier.h"
#include "event/grouplist.h"
#include "event/personlist.h"
#include "event/role.h"
#include "event/roleimage.h"
#include "event/roleimagedrag.h"
#include "foundation/objectref.h"
#include "rooms/guestlink.h"
#include "rooms/infolabel.h"
#include "rooms/roomnotifier.h"
#include "rooms/seat.h"
#include "rooms/table.h"
#include "support/program/noticerecorder.h"

namespace {

class NoticeTest : public EventTest {
protected:
    void SetUp() override
    {
        EventTest::SetUp();
        shippedConfig();
        ASSERT_TRUE(open(ReadAll(SourceFile("examples/sample_wedding.ove"))));
        QObject::connect(&notices, &TEventNotifier::tableAboutToBeRemoved, &notices,
                         [this](TOV_Object* t) { tablesGoing << t; });
        QObject::connect(&notices, &TEventNotifier::roomObjectAboutToBeRemoved, &notices,
                         [this](TOV_Object* o) { objectsGoing << o; });
    }

    TOV_Group* room(int index = 0) { return event->RoomList()->RoomGroupAt(index); }

    // The tables of a room that hold a seated guest, in drawing order.
    QList<TOV_Table*> tablesWithGuests(TOV_Group* r)
    {
        QList<TOV_Table*> found;
        QList<TOV_Seat*> seats;
        r->GetSeats(seats);
        for (TOV_Seat* s : seats)
            if (s->EGuest() && s->ETable() && s->ETable()->EParent() == r && !found.contains(s->ETable()))
                found << s->ETable();
        return found;
    }

    QList<TOV_Object*> tablesGoing;
    QList<TOV_Object*> objectsGoing;
};

} // namespace

TEST_F(NoticeTest, ARoomAnnouncesWhatGoesAndFreesItOnce)
{
    QObject scope; // the test's connections end with it
    QList<TOV_Table*> tables = tablesWithGuests(room());
    ASSERT_GE(tables.size(), 2);
    TOV_Table* table = tables[0];
    TOV_Table* other = tables[1];
    TOV_Seat* seat = table->GetNthSeat(0);
    TInfoLabelBase* label = table->AddObjectLabel();
    ASSERT_NE(label, nullptr);
    QList<TOV_Guest*> guests;
    for (int i = 0; i < table->SeatCount(); ++i)
        if (TOV_Guest* g = table->GetNthSeat(i)->EGuest())
            guests << g;
    ASSERT_FALSE(guests.isEmpty());

    // A window's handles: the table, a seat, the label, another table.
    TRef<TOV_Object> heldTable(table);
    TRef<TOV_Seat> heldSeat(seat);
    TRef<TInfoLabelBase> heldLabel(label);
    TRef<TOV_Object> heldOther(other);
    TRefList<TOV_Object> selection(QList<TOV_Object*>{label, table, seat, other});
    int seatsWhenAnnounced = -1;
    QObject::connect(room()->Notifier(), &TRoomNotifier::aboutToBeRemoved, &scope, [&](TOV_Object* o) {
        if (o == table)
            seatsWhenAnnounced = table->SeatCount() + (label->ELinkedObject() == table ? 100 : 0);
    });

    // The label and a seat listed beside their table go with it, once.
    const int count = room()->TableCount();
    EXPECT_TRUE(room()->RemoveObjects({label, seat, table}));
    EXPECT_EQ(tablesGoing, QList<TOV_Object*>{table});
    EXPECT_EQ(objectsGoing, QList<TOV_Object*>{table});
    EXPECT_GT(seatsWhenAnnounced, 100);
    EXPECT_EQ(room()->TableCount(), count - 1);
    for (TOV_Guest* g : guests)
        EXPECT_FALSE(g->IsSeated());
    EXPECT_EQ(heldTable.get(), nullptr);
    EXPECT_EQ(heldSeat.get(), nullptr);
    EXPECT_EQ(heldLabel.get(), nullptr);
    EXPECT_EQ(heldOther.get(), other);
    EXPECT_EQ(selection.Objects(), QList<TOV_Object*>{other});

    // An info label alone leaves its object; a seat alone is never removed.
    TInfoLabelBase* second = other->AddObjectLabel();
    heldLabel = second;
    objectsGoing.clear();
    EXPECT_TRUE(room()->RemoveObjects({second}));
    EXPECT_EQ(objectsGoing, QList<TOV_Object*>{second});
    EXPECT_EQ(heldLabel.get(), nullptr);
    EXPECT_EQ(other->LabelCount(), 0);
    EXPECT_FALSE(room()->RemoveObjects({other->GetNthSeat(0)}));
    // Objects of another room are not this room's to free.
    if (TOV_Group* second_room = room(1)) {
        EXPECT_FALSE(second_room->RemoveObjects({other}));
    }
}

TEST_F(NoticeTest, GroupingAndUngroupingAnnounceOnlyWhatGoes)
{
    QObject scope; // the test's connections end with it
    QList<TOV_Table*> tables = tablesWithGuests(room());
    ASSERT_GE(tables.size(), 2);
    TOV_Object* a = tables[0];
    TOV_Object* b = tables[1];
    TOV_Guest* guest = tables[0]->GetNthSeat(0)->EGuest();
    for (int i = 0; !guest && i < tables[0]->SeatCount(); ++i)
        guest = tables[0]->GetNthSeat(i)->EGuest();
    ASSERT_NE(guest, nullptr);
    TRef<TOV_Object> heldA(a);
    TRef<TOV_Object> heldB(b);

    TOV_ObjectGroup* group = room()->GroupObjects({a, b});
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(objectsGoing, (QList<TOV_Object*>{b, a}));
    EXPECT_EQ(heldA.get(), nullptr);
    EXPECT_EQ(heldB.get(), nullptr);
    EXPECT_EQ(group->ChildCount(), 2);
    // The guests moved along into the copies.
    ASSERT_TRUE(guest->IsSeated());
    EXPECT_EQ(guest->Seat()->ETable()->EParent(), group);

    // Ungrouping frees the empty group and its label, not its members.
    TOV_Object* member = group->ChildAt(0);
    TRef<TOV_Object> heldGroup(group);
    TRef<TOV_Object> heldMember(member);
    TInfoLabelBase* label = group->AddObjectLabel();
    TRef<TInfoLabelBase> heldLabel(label);
    objectsGoing.clear();
    EXPECT_TRUE(room()->UngroupObject(group));
    EXPECT_EQ(objectsGoing, QList<TOV_Object*>{group});
    EXPECT_EQ(heldGroup.get(), nullptr);
    EXPECT_EQ(heldLabel.get(), nullptr);
    EXPECT_EQ(heldMember.get(), member);
    EXPECT_EQ(member->EParent(), room());
}

TEST_F(NoticeTest, RebuildingATableAnnouncesTheSeatsItDrops)
{
    QObject scope; // the test's connections end with it
    TOV_Table* table = nullptr;
    for (TOV_Table* t : tablesWithGuests(room()))
        if (!table && t->TableShape() == tsRECT)
            table = t;
    ASSERT_NE(table, nullptr) << "the sample has a rectangular table";
    TOV_Seat* seat = table->GetNthSeat(0);
    TRef<TOV_Seat> held(seat);
    table->PrepareEditTransform();
    ASSERT_TRUE(table->RightResize(4 * RoomUnitsPerSeat, 0));
    EXPECT_TRUE(objectsGoing.contains(seat));
    EXPECT_EQ(held.get(), nullptr);
}

TEST_F(NoticeTest, ARoomThatGoesAnnouncesItselfAndItsTables)
{
    QObject scope; // the test's connections end with it
    TOV_Group* r = room();
    QList<TOV_Object*> tables;
    r->GetTables(tables);
    TRef<TOV_Object> held(tables.value(0));
    event->RoomList()->RemoveRoom(event->RoomList()->RoomAt(0));
    EXPECT_EQ(objectsGoing.value(0), r);
    EXPECT_EQ(tablesGoing.size(), tables.size());
    EXPECT_EQ(held.get(), nullptr);
}

TEST_F(NoticeTest, GuestsAreAnnouncedWhileWholeAlsoWhileAFileIsRead)
{
    QObject scope; // the test's connections end with it
    QList<TOV_Guest*> going;
    QStringList keysThen;
    QList<TOV_Guest*> changed;
    QObject::connect(&notices, &TEventNotifier::guestAboutToBeRemoved, &scope, [&](TOV_Guest* g) {
        going << g;
        // Every guest announced so far is still whole.
        keysThen.clear();
        for (TOV_Guest* earlier : going)
            keysThen << earlier->Key();
    });
    QObject::connect(&notices, &TEventNotifier::guestChanged, &scope, [&](TOV_Guest* g) { changed << g; });

    TOV_Guest* g = event->GuestList()->GuestAt(0);
    g->GuestData()->SetField(QStringLiteral("CITY"), QStringLiteral("Bonn"));
    g->SetInvited(false);
    EXPECT_GE(changed.count(g), 2);

    // While a file is read changes are not told; removals are.
    mainForm.loading = true;
    changed.clear();
    g->GuestData()->SetField(QStringLiteral("CITY"), QStringLiteral("Köln"));
    EXPECT_TRUE(changed.isEmpty());
    g->Delete();
    EXPECT_EQ(going, QList<TOV_Guest*>{g});
    mainForm.loading = false;

    // Closing the event announces every guest before the first is freed.
    going.clear();
    const int count = event->GuestList()->count();
    closeEvent();
    EXPECT_EQ(going.size(), count);
    EXPECT_EQ(keysThen.size(), count);
}

TEST_F(NoticeTest, ADeletedGroupTakesItsRoleOffSeatsAndGuests)
{
    QObject scope; // the test's connections end with it
    TGroupList* groups = event->GroupList();
    TOV_GuestGroup* group = groups->GroupAt(0);
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->GroupRole(), nullptr);
    const int roleId = group->GroupRole()->RoleID();
    auto* role = dynamic_cast<TOV_Role*>(group->GroupRole());
    // Its role reserves a seat and names a guest.
    QList<TOV_Seat*> seats;
    room()->GetSeats(seats);
    TOV_Seat* reserved = seats.last();
    int seatsChanged = 0;
    QObject::connect(&notices, &TEventNotifier::seatsChanged, &scope, [&] { ++seatsChanged; });
    reserved->SetESeatRole(roleId);
    EXPECT_EQ(seatsChanged, 1);
    TOV_Guest* named = event->GuestList()->GuestAt(event->GuestList()->count() - 1);
    named->GuestData()->SetField(QStringLiteral("EVENTROLE"), QString::number(roleId));
    ASSERT_EQ(named->ERole(), roleId);
    QList<TOV_GuestGroup*> groupsGoing;
    QList<TOV_Role*> rolesGoing;
    QObject::connect(&notices, &TEventNotifier::groupAboutToBeRemoved, &scope,
                     [&](TOV_GuestGroup* g) { groupsGoing << g; });
    QObject::connect(&notices, &TEventNotifier::roleAboutToBeRemoved, &scope, [&](TOV_Role* r) { rolesGoing << r; });

    groups->RemoveGroup(group);
    EXPECT_EQ(groupsGoing, QList<TOV_GuestGroup*>{group});
    EXPECT_EQ(rolesGoing, QList<TOV_Role*>{role});
    EXPECT_LT(reserved->ESeatRole(), 1);
    EXPECT_EQ(named->ERole(), 0);
    // The next group does not inherit the reservation.
    TOV_GuestGroup* next = TOV_GuestGroup::CreateEmpty(*event);
    groups->AddGroup(next);
    ASSERT_NE(next->GroupRole(), nullptr);
    EXPECT_NE(reserved->ESeatRole(), next->GroupRole()->RoleID());

    // A role that went while a file was read (nothing was cleared then)
    // leaves its id on a seat: no new role takes that id.
    TOV_Role* user = programRoles()->AddNewRole(nullptr);
    ASSERT_NE(user, nullptr);
    const int userId = user->RoleID();
    reserved->SetESeatRole(userId);
    ASSERT_EQ(reserved->ESeatRole(), userId);
    mainForm.loading = true;
    programRoles()->RoleList()->RemoveRole(user);
    mainForm.loading = false;
    ASSERT_EQ(reserved->ESeatRole(), userId);
    EXPECT_NE(programRoles()->RoleList()->NextFreeRoleId(), userId);
    TOV_GuestGroup* third = TOV_GuestGroup::CreateEmpty(*event);
    groups->AddGroup(third);
    ASSERT_NE(third->GroupRole(), nullptr);
    EXPECT_NE(third->GroupRole()->RoleID(), userId);

    // A new group dropped before it joined is announced too.
    TOV_GuestGroup* dropped = TOV_GuestGroup::CreateEmpty(*event);
    groupsGoing.clear();
    groups->DropNewGroup(dropped, true);
    EXPECT_EQ(groupsGoing, QList<TOV_GuestGroup*>{dropped});
}

TEST_F(NoticeTest, TheNoticesFollowTheOpenEventAndItsRooms)
{
    QObject scope; // the test's connections end with it
    TEventDataset* first = event.get();
    EXPECT_EQ(notices.FollowedEvent(), first);
    // A new event: the old one's guests are announced as it goes, then the
    // notices follow the new one.
    QList<TOV_Guest*> going;
    QObject::connect(&notices, &TEventNotifier::guestAboutToBeRemoved, &scope, [&](TOV_Guest* g) { going << g; });
    const int count = first->GuestList()->count();
    TEventDataset* second = newEvent();
    EXPECT_EQ(going.size(), count);
    EXPECT_EQ(notices.FollowedEvent(), second);
    int seatsChanged = 0;
    QObject::connect(&notices, &TEventNotifier::seatsChanged, &scope, [&] { ++seatsChanged; });
    TOV_Group* r = second->RoomList()->AddRoom(QStringLiteral("Hall"));
    EXPECT_GT(seatsChanged, 0);
    auto* line = new TOV_Object(ovGraphics, r, TXYWH{0, 0, 10, 10});
    objectsGoing.clear();
    r->RemoveObject(line);
    EXPECT_EQ(objectsGoing, QList<TOV_Object*>{line});
}

TEST_F(NoticeTest, TheModelAnnouncesTheSeatListUnlessAFileIsRead)
{
    // What the windows hear through the open event's notices.
    TNoticeRecorder told(&notices);
    auto seatLists = [&told] { return told.count(TGuestNotifier::lnSeatListChanged); };
    // An object joins a room.
    TOV_Group* r = room();
    new TOV_Object(ovShape, r, TXYWH{0, 0, 10, 10});
    EXPECT_EQ(seatLists(), 1);
    mainForm.loading = true;
    new TOV_Object(ovShape, r, TXYWH{0, 0, 10, 10});
    EXPECT_EQ(seatLists(), 1);
    mainForm.loading = false;
    // Objects outside a room tree tell nobody.
    TOV_Object loose(ovShape, nullptr, {});
    new TOV_Object(ovShape, &loose, {});
    EXPECT_EQ(seatLists(), 1);

    // A role that goes leaves the seats reserved for it.
    QList<TOV_Seat*> seats;
    r->GetSeats(seats);
    ASSERT_FALSE(seats.isEmpty());
    TOV_Role* role = programRoles()->AddNewRole(nullptr);
    ASSERT_NE(role, nullptr);
    seats.last()->SetESeatRole(role->RoleID());
    const int before = seatLists();
    programRoles()->RoleList()->RemoveRole(role);
    EXPECT_EQ(seatLists(), before + 1);

    // A room goes.
    const int beforeRoom = seatLists();
    event->RoomList()->RemoveRoom(event->RoomList()->RoomAt(0));
    EXPECT_GT(seatLists(), beforeRoom);
    EXPECT_TRUE(told.allDelivering);

    // The seat list of an event that is not open reaches no window.
    std::unique_ptr<TEventDataset> other = ParseEventBuffer(ReadAll(SourceFile("examples/sample_wedding.ove")),
                                                            "other.ove");
    ASSERT_NE(other, nullptr);
    const int beforeOther = seatLists();
    other->RoomList()->RemoveRoom(other->RoomList()->RoomAt(0));
    EXPECT_EQ(seatLists(), beforeOther);
}

TEST_F(NoticeTest, CommandsThatChangeGuestsOrRolesAnnounceItAroundTheChange)
{
    TRoleConfig* roles = programRoles();
    TOV_Role* role = nullptr;
    for (int i = 0; i < roles->RoleList()->count() && !role; ++i)
        if (TOV_Role* r = roles->RoleList()->RoleAt(i); r->RoleType() != rtGuestGroupRole && r->RoleID() > 0)
            role = r;
    ASSERT_NE(role, nullptr);
    const TOV_RoleImage* image = roles->RoleImageList()->ImageAt(roles->RoleImageList()->count() - 1);
    ASSERT_NE(image, nullptr);
    TOV_Guest* a = event->GuestList()->GuestAt(0);
    TOV_Guest* b = event->GuestList()->GuestAt(1);
    a->SetRoleWithImageDefaulting(0);

    // What a window hears, with what the guest or role held at that moment.
    QObject scope;
    QStringList heard;
    auto log = [&](void (TGuestNotifier::*signal)(), const QString& name, std::function<QString()> state) {
        QObject::connect(&notices, signal, &scope, [&heard, name, state] { heard << name + " " + state(); });
    };
    auto guestState = [&] { return QString::number(a->ERole()) + "/" + QString::number(a->ImageIndex()); };
    auto roleState = [&] { return QString::number(role->ImageID()); };
    auto links = [&] { return QString::number(a->GuestlinkCount()); };
    log(&TGuestNotifier::guestsAboutToChange, "guests?", guestState);
    log(&TGuestNotifier::guestsChanged, "guests!", guestState);
    log(&TGuestNotifier::rolesAboutToChange, "roles?", roleState);
    log(&TGuestNotifier::rolesChanged, "roles!", roleState);
    log(&TGuestNotifier::guestLinksChanged, "links", [] { return QString(); });

    const struct {
        const char* what;
        std::function<QString()> before;
        std::function<void()> run;
        std::function<QString()> after;
        QStringList expected; // with "B" and "A" for the states before and after
    } cases[] = {
        {"a role dropped on guests",
         guestState,
         [&] {
             std::unique_ptr<TRoleDragObject> drag = TRoleDragObject::CreateEmpty();
             drag->AddRole(role);
             ASSERT_TRUE(drag->DropOnGuests(a, {a, b}));
             EXPECT_EQ(b->ERole(), role->RoleID());
         },
         guestState,
         {"guests? B", "guests! A"}},
        {"a picture dropped on a guest",
         guestState,
         [&] { ASSERT_TRUE(TRoleImageDragObject(image).DropOnGuests(a, {})); },
         guestState,
         {"guests? B", "guests! A"}},
        {"a picture dropped on a role",
         roleState,
         [&] { ASSERT_TRUE(TRoleImageDragObject(image).DropOnRole(role)); },
         roleState,
         {"roles? B", "roles! A"}},
        {"a relation set", links, [&] { a->AddGuestLink(b, 3); }, links, {"links "}},
    };
    for (const auto& c : cases) {
        heard.clear();
        const QString before = c.before();
        c.run();
        QStringList expected;
        for (QString e : c.expected)
            expected << e.replace(" B", " " + before).replace(" A", " " + c.after());
        EXPECT_EQ(heard, expected) << c.what;
        EXPECT_NE(before, c.after()) << c.what << ": the case changes nothing";
    }
    // Not while an event file is read.
    heard.clear();
    mainForm.loading = true;
    a->AddGuestLink(b, 4);
    ASSERT_TRUE(TRoleImageDragObject(image).DropOnRole(role));
    mainForm.loading = false;
    EXPECT_TRUE(heard.isEmpty()) << heard.join(", ").toStdString();
}
