// Roles: hierarchy, compatibility and role score, registration, new roles,
// translations, group roles, the XML form and role files.

#include "eventtestenv.h"

#include "event/personlist.h"
#include "rooms/roomgroup.h"
#include "rooms/roomxml.h"
#include "rooms/seat.h"
#include "support/program/eventservices_fake.h"

namespace {

// Returns the bytes that one role writes for itself. The return value is a QByteArray of its own,
// so it outlives the local buffer.
QByteArray RoleXml(TOV_Role* role, bool userOnly = false)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    role->WriteXML(b, userOnly);
    return b.data();
}

class RoleTest : public EventTest {
protected:
    // Root 0 with 10 below it, 11 below 10 and 12 below 11.
    void chain()
    {
        // The last argument marks a system role. With false the role is written without a
        // translate attribute and keeps the name given here.
        rc.AddRole(0, "All", 0, false);
        for (int id : {10, 11, 12})
            rc.AddRole(id, QString("R%1").arg(id), 0, false);
        rc.FindRoleByID(0)->AddMemberRole(10);
        rc.FindRoleByID(10)->AddMemberRole(11);
        rc.FindRoleByID(11)->AddMemberRole(12);
        // Both updates run once the whole chain is linked, because the parent and compatible sets
        // reach past direct members: 10 must come to cover 12, which it does not list itself.
        rc.RoleList()->UpdateParentRoles();
        rc.RoleList()->UpdateCompatRoles();
    }

    // The fixture owns the guest. The raw pointer stays valid when the vector grows, since just
    // the unique_ptr moves, and it ends at TearDown.
    TOV_Guest* guest(int role)
    {
        guests.push_back(std::make_unique<TOV_Guest>(nullptr, guestEvent));
        guests.back()->SetERole(role);
        return guests.back().get();
    }

    void TearDown() override
    {
        // Guests go before the base class tears down its environment, while the event and the
        // roles they refer to still exist.
        guests.clear();
        EventTest::TearDown();
    }

    TRoleConfig rc{false};
    TFakeEvent guestEvent;
    // Declared after guestEvent, so it is also destroyed before the event its guests were built
    // with.
    std::vector<std::unique_ptr<TOV_Guest>> guests;
};

TEST_F(RoleTest, CompatibilityAndScoreFollowTheHierarchy)
{
    chain();
    TOV_Guest* g12 = guest(12);
    for (int seat : {10, 11, 12})
        EXPECT_TRUE(rc.FindRoleByID(seat)->IsCompatible(g12)) << seat;
    // The seat role 10 reaches 12 through 11, which scores 100. A guest whose own role equals the
    // seat role scores 200, as on the next line.
    EXPECT_EQ(rc.FindRoleByID(10)->CalculateRoleScore(g12), 100);
    EXPECT_EQ(rc.FindRoleByID(12)->CalculateRoleScore(g12), 200);
    // Compatibility runs downwards: a seat for 10 takes a guest of 12, but a seat for 12 does not
    // take a guest of 10.
    EXPECT_FALSE(rc.FindRoleByID(12)->IsCompatible(guest(10)));
    // A guest without role fits only the root's set (0 is in it) and is not
    // compatible anywhere by role 0.
    TOV_Guest* none = guest(0);
    EXPECT_FALSE(rc.FindRoleByID(10)->IsCompatible(none));
    EXPECT_EQ(rc.FindRoleByID(0)->CalculateRoleScore(none), 200);
}

TEST_F(RoleTest, AGroupsRoleMakesItsMembersCompatible)
{
    chain();
    auto group = std::unique_ptr<TOV_GuestGroup>(TOV_GuestGroup::CreateGroupID("G", guestEvent));
    // The guest's own role is 0, so a fit with seat role 10 below can come only from the group.
    TOV_Guest* g = guest(0);
    g->AssignGroup(group.get());

    group->SetGroupRole(rc.FindRoleByID(11)); // a member of seat role 10
    EXPECT_TRUE(rc.FindRoleByID(10)->IsCompatible(g));
    EXPECT_EQ(rc.FindRoleByID(10)->CalculateRoleScore(g), 100);

    group->SetGroupRole(rc.FindRoleByID(10)); // the seat role itself
    EXPECT_TRUE(rc.FindRoleByID(10)->IsCompatible(g));
    // Still 100 although the group's role is the seat role itself; the 200 is kept for a match
    // with the guest's own role.
    EXPECT_EQ(rc.FindRoleByID(10)->CalculateRoleScore(g), 100);
    // The group dies at the end of this test but the guest lives on until TearDown, so the two are
    // parted first, and the group lets go of its role.
    g->AssignGroup(nullptr);
    group->SetGroupRole(nullptr);
}

TEST_F(RoleTest, CanAddRoleRefusesCyclesSelfAndGroupRoles)
{
    chain();
    TOV_Role* r12 = rc.FindRoleByID(12);
    EXPECT_FALSE(r12->CanAddRole(10)); // 10 is above 12
    EXPECT_FALSE(r12->CanAddRole(12));
    EXPECT_FALSE(rc.FindRoleByID(10)->CanAddRole(11)); // already a member
    // 12 is already below 10 by way of 11, yet it is not a direct member, and a second path
    // downwards makes no cycle.
    EXPECT_TRUE(rc.FindRoleByID(10)->CanAddRole(12));
    // No role with this id exists in the configuration.
    EXPECT_FALSE(r12->CanAddRole(2048));

    auto group = std::unique_ptr<TOV_GuestGroup>(TOV_GuestGroup::CreateGroupID("G", guestEvent));
    TOV_Role* grole = rc.AddGroupRole(group.get());
    ASSERT_NE(grole, nullptr);
    // A group role takes no members, not even 12, which role 10 accepted above.
    EXPECT_FALSE(grole->CanAddRole(12));
    // Removing the role also clears the group's pointer to it, so grole must not be used from here
    // on.
    rc.RemoveGroupRole(group.get());
    EXPECT_EQ(group->GroupRole(), nullptr);
}

TEST_F(RoleTest, ReferenceCountsCountPathsAndCleanupFreesUnreachableRoles)
{
    rc.AddRole(0, "All", 0, false);
    rc.AddRole(1, "A", 0, false);
    rc.AddRole(2, "B", 0, false);
    rc.AddRole(3, "Shared", 0, false);
    rc.FindRoleByID(0)->AddMemberRole(1);
    rc.FindRoleByID(0)->AddMemberRole(2);
    rc.FindRoleByID(1)->AddMemberRole(3);
    rc.FindRoleByID(2)->AddMemberRole(3);
    rc.RoleList()->UpdateParentRoles();
    // One count for each path from the root: 0-1-3 and 0-2-3.
    EXPECT_EQ(rc.FindRoleByID(3)->RefCount(), 2);
    EXPECT_TRUE(HugeBitsetContains(rc.FindRoleByID(3)->ParentRoles(), 1));
    // The parent set holds indirect ancestors too; 0 does not list 3 itself.
    EXPECT_TRUE(HugeBitsetContains(rc.FindRoleByID(3)->ParentRoles(), 0));

    rc.FindRoleByID(1)->RemoveMemberRole(3);
    // Cleanup recounts the references. The path 0-2-3 is left, so the role stays with a count of
    // 1.
    rc.Cleanup();
    ASSERT_NE(rc.FindRoleByID(3), nullptr);
    EXPECT_EQ(rc.FindRoleByID(3)->RefCount(), 1);

    rc.FindRoleByID(2)->RemoveMemberRole(3);
    // With the last path gone the role is freed and drops out of the lookups by id and by name.
    // Pointers to it are dead after this call, which leaves 0, 1 and 2.
    rc.Cleanup();
    EXPECT_EQ(rc.FindRoleByID(3), nullptr);
    EXPECT_EQ(rc.FindRoleByName("Shared"), nullptr);
    EXPECT_EQ(rc.RoleList()->count(), 3);
}

TEST_F(RoleTest, NewRolesTakeTheFirstFreeIdFrom256AndNumberedNames)
{
    rc.AddRole(0, "All", 0, false);
    TOV_Role* first = rc.AddNewRole(nullptr);
    TOV_Role* second = rc.AddNewRole(nullptr);
    EXPECT_EQ(first->RoleID(), 256);
    EXPECT_EQ(second->RoleID(), 257);
    EXPECT_EQ(first->RoleName(), "NEW_ROLE %d");
    EXPECT_EQ(second->RoleName(), "NEW_ROLE 1");
    // A new role is hung below the root and the root's derived sets already hold it, without an
    // update call from here.
    EXPECT_TRUE(HugeBitsetContains(rc.FindRoleByID(0)->SubRoles(), 257));
    EXPECT_TRUE(HugeBitsetContains(rc.FindRoleByID(0)->CompatibleRoles(), 257));

    TRoleConfig full(false);
    for (int id = 0; id <= 300; ++id)
        full.AddRole(id, QString("R%1").arg(id), 0, false);
    // The search starts at 256, finds 256 to 300 taken and stops at 301.
    EXPECT_EQ(full.RoleList()->NextFreeRoleId(), 301);
    for (int id = 301; id <= MaxRoleId; ++id)
        full.AddRole(id, QString("R%1").arg(id), 0, false);
    // With every id up to MaxRoleId in use there is no free one: the search gives -1 and
    // AddNewRole gives null, which callers have to check.
    EXPECT_EQ(full.RoleList()->NextFreeRoleId(), -1);
    EXPECT_EQ(full.AddNewRole(nullptr), nullptr);
}

TEST_F(RoleTest, RenamesAndLookUps)
{
    chain();
    QString name = "R11";
    // Role 11 holds this name, so the rename is refused and the caller's string is set back to the
    // role's current name.
    EXPECT_FALSE(rc.FindRoleByID(10)->Rename(name));
    EXPECT_EQ(name, "R10");
    rc.FindRoleByID(10)->SetRoleName("Tens");
    EXPECT_EQ(rc.FindRoleByName("Tens"), rc.FindRoleByID(10));
    // The name lookup follows the change: the old name no longer leads to the role.
    EXPECT_EQ(rc.FindRoleByName("R10"), nullptr);
    EXPECT_EQ(rc.GetIDByRoleName("Tens"), 10);
    // An unknown name gives 0, which is also the root's id, so the result alone does not tell the
    // two apart.
    EXPECT_EQ(rc.GetIDByRoleName("nobody"), 0);
    // An id without a role gets a made-up name from its number, while the display name stays
    // empty.
    EXPECT_EQ(rc.GetRoleNameByID(17), "ROLE17");
    EXPECT_EQ(rc.GetRoleDisplayNameByID(17), "");
}

TEST_F(RoleTest, TranslationsRenameSystemRolesUnlessTheNameIsTaken)
{
    // The texts must be on disk before the language is switched. The keys are the names that the
    // system roles below are added with.
    WriteFile(program("config/ovlang_EN.ini"), "[DATA_TEXT]\r\nROLE_A=Alpha\r\nROLE_B=Taken\r\n");
    ReleaseLanguageFiles();
    SwitchLanguage("EN");
    rc.AddRole(1, "ROLE_A", 0, true);
    rc.AddRole(2, "ROLE_B", 0, true);
    // An ordinary role that already holds the text ROLE_B would translate to.
    rc.AddRole(3, "Taken", 0, false);
    rc.UpdateRoleTranslations();
    EXPECT_EQ(rc.FindRoleByID(1)->RoleName(), "Alpha");
    EXPECT_EQ(rc.FindRoleByName("Alpha"), rc.FindRoleByID(1));
    // Names stay unique: taking "Taken" would clash with role 3, so role 2 keeps its key as its
    // name.
    EXPECT_EQ(rc.FindRoleByID(2)->RoleName(), "ROLE_B");
    EXPECT_EQ(rc.FindRoleByID(2)->RoleLitid(), "ROLE_B");
}

TEST_F(RoleTest, RolesWhoseImageIsGoneFallBackToImageZero)
{
    rc.AddRoleImage(300, "pic", ritColor, "#FF0000", "circle");
    rc.AddRole(1, "keeps", 300, false);
    // No image has the id 301; 300 is the one added above.
    rc.AddRole(2, "loses", 301, false);
    rc.AddRole(3, "none", -1, false);
    rc.RoleList()->UpdateRoleImages();
    EXPECT_EQ(rc.FindRoleByID(1)->ImageID(), 300);
    EXPECT_EQ(rc.FindRoleByID(2)->ImageID(), 0);
    // -1 stands apart from a missing image and is not turned into 0.
    EXPECT_EQ(rc.FindRoleByID(3)->ImageID(), -1);
}

TEST_F(RoleTest, WriteXmlLinesOfOneRole)
{
    chain();
    TOV_Role* r10 = rc.FindRoleByID(10);
    EXPECT_EQ(RoleXml(rc.FindRoleByID(12)), "<role id=\"12\" image-id=\"0\" name=\"R12\"></role>\r\n");
    r10->SetRoleInfo("a & b");
    // 12 becomes a direct member beside 11. Before this, 10 reached it through 11 and would not
    // have listed it, as just direct members are written.
    r10->AddMemberRole(12);
    EXPECT_EQ(RoleXml(r10),
              "<role id=\"10\" image-id=\"0\" name=\"R10\">\r\n"
              "<role-infotext>a &amp; b</role-infotext>\r\n"
              "\r\n"
              "<member-role id=\"11\"/>\r\n"
              "<member-role id=\"12\"/>\r\n"
              "</role>\r\n");
    TOV_Role* sys = rc.AddRole(5, "ROLE_X", 7, true);
    sys->SetRoleName("Shown");
    // The file gets the key ROLE_X and not the shown name, so a translated name does not replace
    // the key when roles are saved.
    EXPECT_EQ(RoleXml(sys), "<role id=\"5\" image-id=\"7\" name=\"ROLE_X\" translate=\"true\"></role>\r\n");
    // With userOnly set, a system role writes nothing at all.
    EXPECT_EQ(RoleXml(sys, true), "");
}

TEST_F(RoleTest, RoleFileRoundTripAndRefusals)
{
    chain();
    rc.FindRoleByID(11)->SetRoleInfo("info <text>");
    rc.AddRoleImage(300, "red", ritColor, "#0000FF", "triangle");
    const QString file = program("roles.xml");
    rc.SaveRoleConfig(file);
    EXPECT_EQ(XmlLint(file), "");

    TRoleConfig back(false);
    back.ReadSystemRoleConfigXML(file);
    ASSERT_EQ(back.RoleList()->count(), 4);
    EXPECT_EQ(back.FindRoleByID(11)->RoleInfo(), "info <text>");
    EXPECT_EQ(back.FindRoleByID(10)->MemberRoles(), "11");
    // Reading rebuilds the derived sets as well: 10 covers 12 through 11 without any update call
    // here.
    EXPECT_TRUE(back.FindRoleByID(10)->IsCompatible(guest(12)));
    ASSERT_NE(back.RoleImageList()->GetImageByID(300), nullptr);
    EXPECT_EQ(back.RoleImageList()->GetImageByID(300)->Shape(), "triangle");

    // A damaged file, a file repeating a role id and a missing file change
    // nothing.
    for (const QByteArray& bad : {QByteArray("<orvanel-roles><role-config><role id=\"1\" name=\"x\">"),
                                  QByteArray("<orvanel-roles><role-config><role id=\"1\" name=\"x\"/>"
                                             "<role id=\"1\" name=\"y\"/></role-config></orvanel-roles>")}) {
        WriteFile(program("bad.xml"), bad);
        EXPECT_FALSE(back.ReadSystemRoleConfigXML(program("bad.xml")));
        EXPECT_EQ(back.RoleList()->count(), 4);
        // The count alone could hide a swap of roles; finding R12 shows that the earlier ones are
        // still there.
        EXPECT_NE(back.FindRoleByName("R12"), nullptr);
    }
    EXPECT_FALSE(back.ReadSystemRoleConfigXML(program("missing.xml")));
    EXPECT_EQ(back.RoleList()->count(), 4);
}

TEST_F(RoleTest, FilesCannotBuildCyclesOrRolesOutsideTheIdRange)
{
    // Role 1 lists a good member (2), its own parent, itself, a non-number, an id without a role
    // and an entry with no id. Role 2 points back to 1, and 5000 lies outside the id range.
    WriteFile(program("cycle.xml"),
              "<orvanel-roles><role-config>"
              "<role id=\"0\" name=\"All\"><member-role id=\"1\"/></role>"
              "<role id=\"1\" name=\"A\"><member-role id=\"2\"/><member-role id=\"0\"/>"
              "<member-role id=\"1\"/><member-role id=\"x\"/><member-role id=\"4096\"/>"
              "<member-role/></role>"
              "<role id=\"2\" name=\"B\"><member-role id=\"1\"/></role>"
              "<role id=\"5000\" name=\"Far\"/>"
              "</role-config></orvanel-roles>");
    // Reading succeeds all the same: the unusable entries are dropped and the rest is loaded.
    ASSERT_TRUE(rc.ReadSystemRoleConfigXML(program("cycle.xml")));
    EXPECT_EQ(rc.RoleList()->count(), 3);
    EXPECT_EQ(rc.FindRoleByName("Far"), nullptr);
    // 1 -> 2 -> 1 and 1 -> 0 are cut; what stays is a tree.
    EXPECT_EQ(rc.FindRoleByID(1)->MemberRoles(), "2");
    // The link 1 to 2 comes first in the file and stays, so the link back from 2 to 1 is the one
    // cut.
    EXPECT_EQ(rc.FindRoleByID(2)->MemberRoles(), "");
    EXPECT_EQ(rc.FindRoleByID(2)->RefCount(), 1);
    EXPECT_TRUE(rc.FindRoleByID(1)->IsCompatible(guest(2)));
    EXPECT_FALSE(rc.FindRoleByID(2)->IsCompatible(guest(1)));
}

TEST_F(RoleTest, ShippedSystemRolesAreTranslatedAndResolved)
{
    shippedConfig();
    TRoleConfig* sys = programRoles();
    sys->UpdateRoleTranslations();
    ASSERT_NE(sys->FindRoleByID(0), nullptr);
    EXPECT_EQ(sys->FindRoleByID(11)->RoleName(), "Bride");
    EXPECT_TRUE(sys->FindRoleByID(1)->IsCompatible(guest(11)));
    EXPECT_TRUE(sys->FindRoleByID(0)->IsCompatible(guest(62)));
    // Exactly one path leads from the root to role 62.
    EXPECT_EQ(sys->FindRoleByID(62)->RefCount(), 1);
    EXPECT_NE(sys->RoleImageList()->GetImageByID(205), nullptr);
}

TEST_F(RoleTest, LoadingARoleFileWhoseMembersFormACycleIsRefusedAndChangesNothing)
{
    chain();
    const QByteArray head = "<orvanel-roles><role-config><role id=\"0\" name=\"All\"><member-role id=\"300\"/></role>";
    WriteFile(program("cycle.rol"),
              head +
                  "<role id=\"300\" name=\"A\"><member-role id=\"301\"/></role>"
                  "<role id=\"301\" name=\"B\"><member-role id=\"300\"/></role>"
                  "</role-config></orvanel-roles>");
    // Differs from the refused file just in role 301, which has no link back to 300.
    WriteFile(program("good.rol"),
              head +
                  "<role id=\"300\" name=\"A\"><member-role id=\"301\"/></role>"
                  "<role id=\"301\" name=\"B\"/></role-config></orvanel-roles>");
    // Unlike ReadSystemRoleConfigXML, which cuts such links, LoadRoleConfig refuses the whole
    // file. It fills in the error text and keeps the four roles of the chain.
    for (const char* refused : {"cycle.rol", "missing.rol"}) {
        QString error;
        EXPECT_FALSE(rc.LoadRoleConfig(program(QString::fromLatin1(refused)), &error)) << refused;
        EXPECT_FALSE(error.isEmpty()) << refused;
        EXPECT_EQ(rc.RoleList()->count(), 4) << refused;
        EXPECT_NE(rc.FindRoleByName("R12"), nullptr) << refused;
    }
    EXPECT_TRUE(rc.LoadRoleConfig(program("good.rol")));
    // A successful load replaces the roles instead of adding to them.
    EXPECT_EQ(rc.FindRoleByName("R12"), nullptr);
    ASSERT_NE(rc.FindRoleByName("A"), nullptr);
    EXPECT_EQ(rc.FindRoleByName("A")->MemberRoles(), "301");
    EXPECT_FALSE(rc.HasMemberCycle());
}

TEST_F(RoleTest, ARoleFreedBecauseNoRoleListsItLeavesTheGuestsAndSeatsOfTheOpenEvent)
{
    shippedConfig();
    TEventDataset* ev = open(ReadAll(SourceFile("examples/sample_wedding.ove")));
    TRoleConfig* roles = programRoles();
    TOV_Role* role = roles->AddNewRole(nullptr);
    ASSERT_NE(role, nullptr);
    // Copied now, because Cleanup below frees the role and the pointer with it.
    const int id = role->RoleID();
    TOV_Guest* g = ev->GuestList()->GuestAt(0);
    g->SetERole(id);
    QList<TOV_Seat*> seats;
    ev->RoomList()->RoomGroupAt(0)->GetSeats(seats);
    ASSERT_FALSE(seats.isEmpty());
    seats.front()->SetESeatRole(id);
    // A new role hangs below the root alone, so taking away this one link leaves it unreachable.
    roles->FindRoleByID(0)->RemoveMemberRole(id);
    roles->Cleanup();
    EXPECT_EQ(roles->FindRoleByID(id), nullptr);
    // The guest falls back to role 0 rather than keeping an id that AddNewRole could hand out
    // again.
    EXPECT_EQ(g->ERole(), 0);
    EXPECT_LT(seats.front()->ESeatRole(), 1);
}

} // namespace
