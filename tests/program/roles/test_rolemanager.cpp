// The role manager through the events a user sends: a role is made with the
// tool bar, named in the form, dragged from the tree onto a guest of the
// guest list and onto a seat of a room window beside it (drags that start
// over the tree and travel to their target), and the seating engine seats
// the guest on the seat reserved for the role. Removing the role takes it
// off guest and seat again.

#include "rolestestenv.h"

#include "event/eventdata.h"
#include "event/personlist.h"
#include "event/seating.h"
#include "foundation/inifile.h"
#include "foundation/settingsfiles.h"
#include "guestui/guestform.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"
#include "roomview/roomcanvas.h"
#include "roomview/roomwindow.h"
#include "support/program/formfield.h"
#include "support/program/guestdrags.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStatusBar>

namespace {

class RoleManagerTest : public RolesTest {
protected:
    // The role manager as a child of a test window (the program shows it as
    // a tool window of its own).
    TRoleManagerWindow* embedManager(QWidget* host)
    {
        auto* mgr = new TRoleManagerWindow(&mainForm.State(), host);
        mgr->setWindowFlags(Qt::Widget);
        return mgr;
    }

    static std::optional<QPoint> floorNear(QWidget* host, TRoomCanvas* canvas, const QPoint& seat)
    {
        for (int d = 40; d < 600; d += 10)
            for (const QPoint& step : {QPoint(d, 0), QPoint(0, d), QPoint(-d, 0), QPoint(0, -d)}) {
                const QPoint p = seat + step;
                if (canvas->rect().contains(p) && !canvas->getObjectAt(p) &&
                    host->childAt(canvas->mapTo(host, p)) == canvas)
                    return p;
            }
        return std::nullopt;
    }

    // A free seat without a role, shown in the window, and its point.
    static TOV_Seat* freeSeatInView(QWidget* host, TRoomCanvas* canvas, QPoint& at)
    {
        QList<TOV_Seat*> seats;
        canvas->ObjTree()->GetSeats(seats);
        for (TOV_Seat* s : seats) {
            if (s->EGuest() || s->ESeatRole() > 0)
                continue;
            TXYWH r;
            s->GetObjectWorldRect(r);
            const QPoint c = canvas->ViewToScreen(QRect(r.x, r.y, r.width, r.height)).center();
            if (host->childAt(canvas->mapTo(host, c)) == canvas && canvas->getObjectAt(c) == s) {
                at = c;
                return s;
            }
        }
        return nullptr;
    }
};

TEST_F(RoleManagerTest, ShowsTheRoleTreeAndWritesItsPicture)
{
    openSample();
    programRoles()->UpdateRoleTranslations();
    TRoleManagerWindow mgr(&mainForm.State());
    mgr.resize(620, 380);
    TFrameRoleTree* tree = mgr.RoleTreeFrame();
    // Every member of the root role stands at the top level.
    TOV_Role* root = programRoles()->FindRoleByID(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(tree->Model()->rowCount(), root->GetSubRoleList().size());
    // A role that is a member of another role stands below it, named.
    TOV_Role* bride = programRoles()->FindRoleByID(11);
    ASSERT_NE(bride, nullptr);
    ASSERT_FALSE(RoleRows(tree, bride).isEmpty());
    EXPECT_EQ(RoleRows(tree, bride).front().data().toString(), bride->DisplayName());
    // Clicking a node shows its role read-only.
    mgr.show();
    QApplication::processEvents();
    QTest::mouseClick(tree->Tree()->viewport(), Qt::LeftButton, {}, nodePoint(tree, bride));
    EXPECT_EQ(mgr.CurrentRole(), bride);
    EXPECT_FALSE(mgr.RoleDataFrame()->FormEnabled());
    EXPECT_EQ(mgr.RoleDataFrame()->LocalFormData()->GetField("ROLENAME"), bride->DisplayName());
    tree->Tree()->expandAll();
    savePicture(mgr, "role_manager.png");
}

TEST_F(RoleManagerTest, ANewRoleNamedInTheFormIsDraggedOntoAGuestAndASeatAndTheEngineHonoursIt)
{
    TEventDataset* ev = openSample();
    TRoomWindows rooms(mainForm.State());
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    TRoleManagerWindow* mgr = embedManager(&host);
    auto* list = new TGuestTreeviewFrame(&mainForm.State(), filters.get(), &host);
    auto* room = new TRoomWindow(vmGuestMode, true, rooms, &host);
    layout->addWidget(mgr);
    layout->addWidget(list);
    layout->addWidget(room, 2);
    host.resize(1800, 800);
    host.show();
    QApplication::processEvents();
    room->ZoomToFit();
    QApplication::processEvents();
    TFrameRoleTree* tree = mgr->RoleTreeFrame();

    // New role (nothing selected: below the root), named and applied.
    tree->Tree()->clearSelection();
    const int before = programRoles()->RoleList()->count();
    clickTool(tree->ToolBar(), tree->Action("ADD_ROLE"));
    ASSERT_EQ(programRoles()->RoleList()->count(), before + 1);
    TOV_Role* role = mgr->CurrentRole();
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(role->RoleType(), rtUserdefRole);
    EXPECT_TRUE(mgr->RoleDataFrame()->FormEnabled());
    typeInto(mgr->RoleDataFrame(), "ROLENAME", "Usher");
    clickButton(mgr->RoleDataFrame(), "APPLYBUTTON_D");
    EXPECT_EQ(role->DisplayName(), "Usher");
    EXPECT_FALSE(mgr->RoleDataFrame()->FormEnabled());
    EXPECT_EQ(RoleRows(tree, role).size(), 1);
    EXPECT_EQ(RoleRows(tree, role).front().data().toString(), "Usher");

    // An unseated guest without a role, and a free seat in view.
    TOV_Guest* guest = nullptr;
    for (int i = 0; i < ev->GuestList()->count() && !guest; ++i)
        if (!ev->GuestList()->GuestAt(i)->IsSeated() && ev->GuestList()->GuestAt(i)->ERole() == 0)
            guest = ev->GuestList()->GuestAt(i);
    ASSERT_NE(guest, nullptr);
    TRoomCanvas* canvas = room->Canvas();
    QPoint seatAt;
    TOV_Seat* seat = freeSeatInView(&host, canvas, seatAt);
    ASSERT_NE(seat, nullptr);
    const std::optional<QPoint> floor = floorNear(&host, canvas, seatAt);
    ASSERT_TRUE(floor);

    // The tree's own drag data of the selected role.
    const QPoint onNode = nodePoint(tree, role);
    QTest::mouseClick(tree->Tree()->viewport(), Qt::LeftButton, {}, onNode);
    std::unique_ptr<QMimeData> data = selectionDrag(tree);
    ASSERT_NE(data, nullptr);
    const QPoint overTree = tree->Tree()->viewport()->mapTo(&host, onNode);

    // Onto the guest in the list.
    list->SelectGuest(guest, false, true);
    const QPoint overGuest = list->Tree()->viewport()->mapTo(
        &host, list->Tree()->visualRect(list->Model()->IndexOf(list->NodeOfGuest(guest))).center());
    // (The list answers a drop that it handled itself as not accepted, so
    // that the view removes nothing: the guest tells.)
    DragAlongPath(&host, *data, PathOf(overTree, overGuest));
    EXPECT_EQ(guest->ERole(), role->RoleID());

    // Onto the seat, over the floor.
    QList<QPoint> path = PathOf(overTree, canvas->mapTo(&host, *floor));
    path += PathOf(canvas->mapTo(&host, *floor), canvas->mapTo(&host, seatAt));
    EXPECT_TRUE(DragAlongPath(&host, *data, path));
    EXPECT_EQ(seat->ESeatRole(), role->RoleID());

    // The engine puts the guest on the reserved seat, and no one else.
    QList<TOV_Guest*> toSeat;
    for (int i = 0; i < ev->GuestList()->count(); ++i)
        if (!ev->GuestList()->GuestAt(i)->IsSeated())
            toSeat << ev->GuestList()->GuestAt(i);
    SeatGuestsInRoom(canvas->ObjTree(), toSeat, true, true);
    EXPECT_EQ(seat->EGuest(), guest);

    // Removing the role (Delete in the tree, confirmed) takes it off both.
    guest->Unseat();
    QTest::mouseClick(tree->Tree()->viewport(), Qt::LeftButton, {}, nodePoint(tree, role));
    const int id = role->RoleID();
    prompts.queueMessage(ov::mrYes);
    QTest::keyClick(tree->Tree(), Qt::Key_Delete);
    EXPECT_EQ(programRoles()->FindRoleByID(id), nullptr);
    EXPECT_EQ(guest->ERole(), 0);
    EXPECT_LE(seat->ESeatRole(), 0);
    EXPECT_TRUE(RoleRows(tree, role).isEmpty());
    EXPECT_EQ(mgr->CurrentRole(), nullptr);
}

TEST_F(RoleManagerTest, DraggingARoleOntoAnotherAddsItThereAndShiftMovesIt)
{
    openSample();
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    TRoleManagerWindow* mgr = embedManager(&host);
    layout->addWidget(mgr);
    host.resize(700, 600);
    host.show();
    QApplication::processEvents();
    TFrameRoleTree* tree = mgr->RoleTreeFrame();
    TRoleConfig* roles = programRoles();
    tree->Tree()->clearSelection();
    clickTool(tree->ToolBar(), tree->Action("ADD_ROLE"));
    TOV_Role* a = mgr->CurrentRole();
    clickButton(mgr->RoleDataFrame(), "APPLYBUTTON_D");
    tree->Tree()->clearSelection();
    clickTool(tree->ToolBar(), tree->Action("ADD_ROLE"));
    TOV_Role* b = mgr->CurrentRole();
    clickButton(mgr->RoleDataFrame(), "APPLYBUTTON_D");
    ASSERT_TRUE(a && b && a != b);
    TOV_Role* root = roles->FindRoleByID(0);

    auto dragOnto = [&](TOV_Role* what, TOV_Role* onto, Qt::KeyboardModifiers mods) {
        QTest::mouseClick(tree->Tree()->viewport(), Qt::LeftButton, {}, nodePoint(tree, what));
        std::unique_ptr<QMimeData> data = selectionDrag(tree);
        const QPoint from = tree->Tree()->viewport()->mapTo(&host, nodePoint(tree, what));
        const QPoint to = tree->Tree()->viewport()->mapTo(&host, nodePoint(tree, onto));
        return DragAlongPath(&host, *data, PathOf(from, to), mods);
    };
    // A copy: b becomes a member of a and keeps its place at the top.
    EXPECT_TRUE(dragOnto(b, a, Qt::NoModifier));
    EXPECT_TRUE(a->GetSubRoleList().contains(b));
    EXPECT_TRUE(root->GetSubRoleList().contains(b));
    EXPECT_EQ(RoleRows(tree, b).size(), 2);
    // Dropping a onto its own member b, or b onto a again, is refused.
    EXPECT_FALSE(dragOnto(a, b, Qt::NoModifier));
    EXPECT_FALSE(dragOnto(b, a, Qt::NoModifier));

    // A move (Shift) of b's node below a onto a third role: b leaves a.
    TOV_Role* c = roles->AddNewRole(nullptr);
    tree->FillCategoryRoleTree(roles);
    tree->Tree()->expandAll();
    QModelIndex belowA;
    for (const QModelIndex& n : RoleRows(tree, b))
        if (n.parent().isValid())
            belowA = n;
    ASSERT_TRUE(belowA.isValid());
    selectOnly(tree, belowA);
    std::unique_ptr<QMimeData> moved = selectionDrag(tree);
    const QPoint from = tree->Tree()->viewport()->mapTo(&host, indexPoint(tree, belowA));
    const QPoint to = tree->Tree()->viewport()->mapTo(&host, nodePoint(tree, c));
    EXPECT_TRUE(DragAlongPath(&host, *moved, PathOf(from, to), Qt::ShiftModifier));
    EXPECT_TRUE(c->GetSubRoleList().contains(b));
    EXPECT_FALSE(a->GetSubRoleList().contains(b));
    EXPECT_TRUE(root->GetSubRoleList().contains(b));
}

TEST_F(RoleManagerTest, ColumnChoicesGoToTheUsersSettingsNotTheProgramFolder)
{
    openSample();
    const QByteArray shipped = ReadAll(program("config/ovconfig.ini"));
    TRoleManagerWindow mgr(&mainForm.State());
    TFrameRoleTree* tree = mgr.RoleTreeFrame();
    EXPECT_EQ(tree->RoleColumnList(), QStringList{"ROLENAME"});
    QAction* column = tree->Action("COLUMN_ROLENAME");
    ASSERT_NE(column, nullptr);
    column->trigger(); // off
    EXPECT_TRUE(tree->RoleColumnList().isEmpty());
    EXPECT_EQ(ReadAll(program("config/ovconfig.ini")), shipped);
    EXPECT_EQ(UserSettingsFile()->ReadString("RoleTree Columns", "ROLENAME", "?"), "0");
    column->trigger(); // on again
    EXPECT_EQ(tree->RoleColumnList(), QStringList{"ROLENAME"});
    EXPECT_EQ(tree->Tree()->columnWidth(0), 200);
}

TEST_F(RoleManagerTest, ARoleFileWithACycleIsRefusedAndTheRolesStay)
{
    openSample();
    TRoleManagerWindow mgr(&mainForm.State());
    TFrameRoleTree* tree = mgr.RoleTreeFrame();
    TRoleConfig* roles = programRoles();
    const int count = roles->RoleList()->count();
    const int nodes = tree->Model()->rowCount();
    WriteFile(program("cycle.rol"),
              "<orvanel-roles><role-config>"
              "<role id=\"0\" name=\"All\"><member-role id=\"300\"/></role>"
              "<role id=\"300\" name=\"A\"><member-role id=\"301\"/></role>"
              "<role id=\"301\" name=\"B\"><member-role id=\"300\"/></role>"
              "</role-config></orvanel-roles>");
    WriteFile(program("broken.rol"), "<orvanel-roles><role-config><role id=\"300\" name=\"A\">");
    // A role with the id of a guest group's role, which stays.
    int groupRoleId = -1;
    for (int i = 0; i < count && groupRoleId < 0; ++i)
        if (roles->RoleList()->RoleAt(i)->RoleType() == rtGuestGroupRole)
            groupRoleId = roles->RoleList()->RoleAt(i)->RoleID();
    ASSERT_GE(groupRoleId, 256);
    WriteFile(program("clash.rol"),
              QStringLiteral("<orvanel-roles><role-config>"
                             "<role id=\"0\" name=\"All\"><member-role id=\"%1\"/></role>"
                             "<role id=\"%1\" name=\"A\"/>"
                             "</role-config></orvanel-roles>")
                  .arg(groupRoleId)
                  .toUtf8());
    for (const char* file : {"cycle.rol", "broken.rol", "clash.rol"}) {
        prompts.clearRecord();
        prompts.queueFiles(QStringList{program(QString::fromLatin1(file))});
        tree->Action("LOAD_ROLES")->trigger();
        EXPECT_EQ(roles->RoleList()->count(), count) << file;
        EXPECT_EQ(roles->FindRoleByName("A"), nullptr) << file;
        EXPECT_NE(roles->FindRoleByID(11), nullptr) << file;
        EXPECT_EQ(tree->Model()->rowCount(), nodes) << file;
        ASSERT_EQ(prompts.messages().size(), 1) << file;
        if (QLatin1String(file) == QLatin1String("clash.rol")) {
            EXPECT_TRUE(prompts.messages()[0].text.contains(
                QStringLiteral("role A has the number %1, which the role of a guest group has").arg(groupRoleId)))
                << prompts.messages()[0].text.toStdString();
        }
    }
    // A sound file replaces the roles; cancelling the dialog changes nothing.
    WriteFile(program("good.rol"),
              "<orvanel-roles><role-config>"
              "<role id=\"0\" name=\"All\"><member-role id=\"300\"/></role>"
              "<role id=\"300\" name=\"A\"><member-role id=\"301\"/></role>"
              "<role id=\"301\" name=\"B\"/>"
              "</role-config></orvanel-roles>");
    prompts.queueFiles(QStringList{program("good.rol")});
    tree->Action("LOAD_ROLES")->trigger();
    EXPECT_NE(roles->FindRoleByName("A"), nullptr);
    // The file's one top role, and the groups' roles, which stay.
    int groupRoles = 0;
    for (int i = 0; i < roles->RoleList()->count(); ++i)
        if (roles->RoleList()->RoleAt(i)->RoleType() == rtGuestGroupRole)
            ++groupRoles;
    EXPECT_GT(groupRoles, 0);
    EXPECT_EQ(tree->Model()->rowCount(), 1 + groupRoles);
    prompts.queueFiles(std::nullopt);
    tree->Action("LOAD_ROLES")->trigger();
    EXPECT_NE(roles->FindRoleByName("B"), nullptr);

    // Saved and loaded back, the roles stay as they are.
    const QString saved = docsDir.filePath("mine.rol");
    prompts.queueFiles(QStringList{saved});
    tree->Action("SAVE_ROLES")->trigger();
    ASSERT_TRUE(QFileInfo::exists(saved));
    prompts.queueFiles(QStringList{saved});
    tree->Action("LOAD_ROLES")->trigger();
    ASSERT_NE(roles->FindRoleByName("A"), nullptr);
    EXPECT_EQ(roles->FindRoleByName("A")->MemberRoles(), "301");
}

TEST_F(RoleManagerTest, ARemovedRolesIdIsNotGivenAgainWhileAGuestOrSeatNamesIt)
{
    TEventDataset* ev = openSample();
    TRoleConfig* roles = programRoles();
    // A guest names an id no role has (left from elsewhere).
    TOV_Guest* guest = ev->GuestList()->GuestAt(0);
    const int next = roles->RoleList()->NextFreeRoleId();
    guest->SetERole(next);
    TOV_Role* made = roles->AddNewRole(nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->RoleID(), next);
    // A role that only stands once goes from guests and seats when it is
    // removed in the manager; its id is free again then.
    TRoleManagerWindow mgr(&mainForm.State());
    mgr.RoleTreeFrame()->FillCategoryRoleTree(roles);
    guest->SetERole(made->RoleID());
    QList<TOV_Seat*> seats;
    ev->RoomList()->RoomGroupAt(0)->GetSeats(seats);
    ASSERT_FALSE(seats.isEmpty());
    seats.front()->SetESeatRole(made->RoleID());
    const int id = made->RoleID();
    selectOnly(mgr.RoleTreeFrame(), RoleRows(mgr.RoleTreeFrame(), made).front());
    prompts.queueMessage(ov::mrNo);
    mgr.RoleTreeFrame()->Action("REMOVE_ROLE")->trigger();
    EXPECT_EQ(roles->FindRoleByID(id), made) << "No keeps the role";
    prompts.queueMessage(ov::mrYes);
    mgr.RoleTreeFrame()->Action("REMOVE_ROLE")->trigger();
    EXPECT_EQ(roles->FindRoleByID(id), nullptr);
    EXPECT_EQ(guest->ERole(), 0);
    EXPECT_LE(seats.front()->ESeatRole(), 0);
}

TEST_F(RoleManagerTest, TheGuestWindowAndTheRoleManagerOnTheSameRoles)
{
    TEventDataset* ev = openSample();
    WriteFile(program("config/forms/GUESTDATA_EN.xml"), ReadAll(SourceFile("config/forms/GUESTDATA_EN.xml")));
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    TRoleManagerWindow* mgr = embedManager(&host);
    auto* form = new TGuestFormWindow(&mainForm.State(), &host);
    layout->addWidget(mgr);
    layout->addWidget(form, 1);
    host.resize(1400, 800);
    host.show();
    QApplication::processEvents();
    TFrameRoleTree* tree = mgr->RoleTreeFrame();
    TRoleConfig* roles = programRoles();
    TOV_Role* role = roles->AddNewRole(nullptr);
    tree->FillCategoryRoleTree(roles);
    TOV_Guest* guest = ev->GuestList()->GuestAt(0);
    ASSERT_TRUE(form->SetGuest(guest, true));
    form->Frame()->ShowPage("PERSON");
    QWidget* combo = FieldWidget(form->Frame(), "EVENTROLE");
    ASSERT_NE(combo, nullptr);
    for (QWidget* w = combo; w && w != &host; w = w->parentWidget())
        w->show();
    QApplication::processEvents();

    // The role dragged from the tree onto the guest window's role field.
    QTest::mouseClick(tree->Tree()->viewport(), Qt::LeftButton, {}, nodePoint(tree, role));
    std::unique_ptr<QMimeData> data = selectionDrag(tree);
    const QPoint from = tree->Tree()->viewport()->mapTo(&host, nodePoint(tree, role));
    const QPoint to = combo->mapTo(&host, combo->rect().center());
    EXPECT_TRUE(DragAlongPath(&host, *data, PathOf(from, to)));
    EXPECT_EQ(form->Frame()->LocalFormData()->GetField("EVENTROLE"), QString::number(role->RoleID()));
    form->Frame()->ApplyData()->trigger();
    EXPECT_EQ(guest->ERole(), role->RoleID());

    // The role goes in the manager while the guest window shows it.
    const int id = role->RoleID();
    QTest::mouseClick(tree->Tree()->viewport(), Qt::LeftButton, {}, nodePoint(tree, role));
    prompts.queueMessage(ov::mrYes);
    QTest::keyClick(tree->Tree(), Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(guest->ERole(), 0);
    EXPECT_EQ(roles->FindRoleByID(id), nullptr);
    savePicture(host, "role_manager_with_guest_window.png");
}

TEST_F(RoleManagerTest, ResettingAsksFirstAndBringsBackTheProgramsRoles)
{
    openSample();
    TRoleConfig* roles = programRoles();
    TRoleManagerWindow mgr(&mainForm.State());
    TFrameRoleTree* tree = mgr.RoleTreeFrame();
    const int id = roles->AddNewRole(nullptr)->RoleID();
    tree->FillCategoryRoleTree(roles);
    const int nodes = tree->Model()->rowCount();
    prompts.queueMessage(ov::mrNo);
    tree->Action("RESET_ROLES")->trigger();
    EXPECT_NE(roles->FindRoleByID(id), nullptr);
    EXPECT_EQ(tree->Model()->rowCount(), nodes);
    prompts.queueMessage(ov::mrYes);
    tree->Action("RESET_ROLES")->trigger();
    EXPECT_EQ(roles->FindRoleByID(id), nullptr);
    ASSERT_NE(roles->FindRoleByID(11), nullptr);
    EXPECT_EQ(roles->FindRoleByID(11)->DisplayName(), "Bride");
    EXPECT_EQ(tree->Model()->rowCount(), nodes - 1);
}

} // namespace
