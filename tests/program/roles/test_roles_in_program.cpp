// The role manager in the main window as ov builds it, opened from the View
// menu, used with its tool buttons, keys and real drags, beside the guest
// window and the guest list on the same roles: removing a role with its
// member, edits kept while a role is edited, rearrangements that mark the
// event, reset and role files that leave no guest or seat on a lost role,
// and the role names in the language the user switched to.

#include "program/shell/menuclicks.h"
#include "program/shell/shellenv.h"

#include "controls/mainform.h"
#include "dynforms/dynframe.h"
#include "dynforms/pickerfields.h"
#include "event/grouplist.h"
#include "event/personlist.h"
#include "event/role.h"
#include "event/roleimage.h"
#include "foundation/pathutils.h"
#include "guestui/guestform.h"
#include "guestui/guesttreeframe.h"
#include "guestui/roleimagewindow.h"
#include "guestui/rolemanager.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"
#include "roomview/roomcanvas.h"
#include "roomview/roomwindow.h"
#include "shell/workflow.h"
#include "support/program/formfield.h"
#include "support/program/guestdrags.h"
#include "support/program/rolerows.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

class RolesInProgramTest : public ProgramTest {
protected:
    TRoleConfig* roles() { return ProgramRoleConfig(); }

    // A command of the menu bar, clicked in its menu.
    void clickMenuCommand(const char* name)
    {
        TOVMainWindow& w = Window();
        QAction* command = w.FindAction(QString::fromLatin1(name));
        ASSERT_NE(command, nullptr) << name;
        QMenu* menu = nullptr;
        for (QAction* top : w.menuBar()->actions())
            if (top->menu() && top->menu()->actions().contains(command))
                menu = top->menu();
        ASSERT_NE(menu, nullptr) << name;
        menu->popup(w.mapToGlobal(QPoint(20, 20)));
        QApplication::processEvents();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(command).center());
        QApplication::processEvents();
    }

    // View > Role manager, clicked in the menu.
    TRoleManagerWindow* openRoleManager()
    {
        TOVMainWindow& w = Window();
        clickMenuCommand("WINDOW_ROLEMANAGER");
        auto* mgr = w.findChild<TRoleManagerWindow*>();
        EXPECT_TRUE(mgr && mgr->isVisible());
        if (mgr) {
            mgr->activateWindow();
            QApplication::processEvents();
        }
        return mgr;
    }

    TGuestFormWindow* guestWindow() { return dynamic_cast<TGuestFormWindow*>(Window().ToolWindow(ovwin::GuestForm)); }
    TGuestTreeviewFrame* guestList()
    {
        QWidget* tool = Window().ToolWindow(ovwin::GuestList);
        if (auto* frame = dynamic_cast<TGuestTreeviewFrame*>(tool))
            return frame;
        return tool ? tool->findChild<TGuestTreeviewFrame*>() : nullptr;
    }

    static void clickTool(TFrameRoleTree* tree, const char* name)
    {
        QAction* action = tree->Action(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        auto* button = qobject_cast<QToolButton*>(tree->ToolBar()->widgetForAction(action));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    static QPoint pointOf(TFrameRoleTree* tree, const QModelIndex& index)
    {
        tree->Tree()->scrollTo(index);
        return tree->Tree()->visualRect(index).center();
    }
    static void click(TFrameRoleTree* tree, const QModelIndex& index, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(tree->Tree()->viewport(), Qt::LeftButton, mods, pointOf(tree, index));
    }
    // Press, release, the double click, release: what the mouse sends.
    static void doubleClick(TFrameRoleTree* tree, const QModelIndex& index)
    {
        const QPoint at = pointOf(tree, index);
        QTest::mouseClick(tree->Tree()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->Tree()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(tree->Tree()->viewport(), Qt::LeftButton, {}, at);
    }
    static void typeName(TRoleManagerWindow* mgr, const QString& name)
    {
        auto* edit = qobject_cast<QLineEdit*>(mgr->RoleDataFrame()->GetField("ROLENAME")->GetWinControl());
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, name);
    }
    static void apply(TRoleManagerWindow* mgr)
    {
        QWidget* button = mgr->RoleDataFrame()->GetField("APPLYBUTTON_D")->GetWinControl();
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A new role made with the tool button (below the selected node, or at
    // the top when none is selected), named and applied.
    TOV_Role* newRole(TRoleManagerWindow* mgr, const QString& name)
    {
        clickTool(mgr->RoleTreeFrame(), "ADD_ROLE");
        TOV_Role* role = mgr->CurrentRole();
        EXPECT_TRUE(role && mgr->RoleDataFrame()->FormEnabled());
        typeName(mgr, name);
        apply(mgr);
        EXPECT_EQ(role ? role->DisplayName() : QString(), name);
        return role;
    }
    static QStringList rowTexts(const QAbstractItemModel* model, const QModelIndex& parent = {})
    {
        QStringList texts;
        for (int i = 0; i < model->rowCount(parent); ++i) {
            const QModelIndex index = model->index(i, 0, parent);
            texts << index.data().toString() << rowTexts(model, index);
        }
        return texts;
    }
    // A key pressed in the tree of the role manager, the window active.
    static void pressInTree(TRoleManagerWindow* mgr, Qt::Key key)
    {
        mgr->activateWindow();
        QApplication::processEvents();
        mgr->RoleTreeFrame()->Tree()->setFocus();
        QTest::keyClick(mgr->RoleTreeFrame()->Tree(), key);
        QApplication::processEvents();
    }
    static void savePicture(QWidget& w, const QString& name)
    {
        QDir().mkpath(OV_BINARY_DIR "/pictures");
        EXPECT_TRUE(w.grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/") + name));
    }
    // The guest in the guest window, as a click in the guest list shows it.
    TGuestFormWindow* showGuest(TOV_Guest* guest)
    {
        Window().FindAction(QStringLiteral("GUEST_EDITOR"))->trigger();
        QApplication::processEvents();
        TGuestTreeviewFrame* list = guestList();
        TGuestFormWindow* form = guestWindow();
        EXPECT_TRUE(list && form);
        if (!list || !form)
            return nullptr;
        list->SelectGuest(guest, false, true);
        QApplication::processEvents();
        EXPECT_EQ(form->FGuest(), guest);
        form->Frame()->ShowPage(QStringLiteral("PERSON"));
        return form;
    }
};

// Pure red pixels of a picture a view shows (a role picture is 20 x 20).
int RedPixels(const QVariant& decoration)
{
    QImage shown;
    if (decoration.canConvert<QPixmap>() && !decoration.value<QPixmap>().isNull())
        shown = decoration.value<QPixmap>().toImage();
    else if (decoration.canConvert<QIcon>())
        shown = decoration.value<QIcon>().pixmap(20, 20).toImage();
    int red = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            red += shown.pixel(x, y) == qRgb(255, 0, 0);
    return red;
}

TEST_F(RolesInProgramTest, APictureImportedInThePictureWindowShowsInTheGuestListAndTheRoleManager)
{
    TOVMainWindow& w = OvWithSample();
    TEventDataset* ev = w.Document().Event();
    clickMenuCommand("WINDOW_ROLEIMAGES");
    auto* pictures = w.findChild<TFormImageSelection*>();
    ASSERT_TRUE(pictures && pictures->isVisible());
    TFrameImageSelection* frame = pictures->Frame();
    QImage scarlet(40, 40, QImage::Format_ARGB32);
    scarlet.fill(Qt::red);
    const QString file = docsDir.filePath("scarlet.png");
    ASSERT_TRUE(scarlet.save(file));
    prompts.queueFiles(QStringList{file});
    frame->Action(QStringLiteral("IMPORT_IMAGE"))->trigger();
    TOV_RoleImage* image = roles()->GetRoleImageByName("scarlet");
    ASSERT_NE(image, nullptr);
    const QModelIndex item = RoleImageRow(frame->Model(), image);
    ASSERT_TRUE(item.isValid());
    EXPECT_GT(RedPixels(item.data(Qt::DecorationRole)), 200);
    savePicture(*pictures, "role_pictures_in_program.png");
    frame->ListView()->scrollTo(item);
    QTest::mouseClick(frame->ListView()->viewport(), Qt::LeftButton, {}, frame->ListView()->visualRect(item).center());
    std::unique_ptr<QMimeData> data(frame->Model()->mimeData(frame->ListView()->selectionModel()->selectedIndexes()));
    ASSERT_NE(data, nullptr);

    // Dropped on a guest of the guest list: its picture column shows it.
    if (!guestList() || !guestList()->isVisible())
        clickMenuCommand("WINDOW_GUESTLIST");
    TGuestTreeviewFrame* list = guestList();
    ASSERT_TRUE(list && list->isVisible());
    TOV_Guest* guest = ev->GuestList()->GuestAt(0);
    list->SelectGuest(guest, false, true);
    QApplication::processEvents();
    auto guestCell = [&] { return list->Model()->IndexOf(list->NodeOfGuest(guest)); };
    EXPECT_LT(RedPixels(guestCell().data(Qt::DecorationRole)), 200);
    QWidget* viewport = list->Tree()->viewport();
    DragAlongPath(list, *data,
                  PathOf(viewport->mapTo(list, QPoint(2, 2)),
                         viewport->mapTo(list, list->Tree()->visualRect(guestCell()).center())));
    EXPECT_EQ(guest->GuestData()->GetField("IMAGE"), QString::number(image->ImageId()));
    EXPECT_GT(RedPixels(guestCell().data(Qt::DecorationRole)), 200);

    // Dropped on a role of the role manager: its node shows it.
    TRoleManagerWindow* mgr = openRoleManager();
    ASSERT_NE(mgr, nullptr);
    TFrameRoleTree* tree = mgr->RoleTreeFrame();
    const QModelIndex node = tree->Model()->index(0, 0);
    TOV_Role* role = tree->Model()->NodeOf(node)->role.get();
    ASSERT_NE(role, nullptr);
    EXPECT_LT(RedPixels(node.data(Qt::DecorationRole)), 200);
    QWidget* treeport = tree->Tree()->viewport();
    EXPECT_TRUE(DragAlongPath(mgr, *data,
                              PathOf(treeport->mapTo(mgr, QPoint(2, 2)), treeport->mapTo(mgr, pointOf(tree, node)))));
    EXPECT_EQ(role->ImageID(), image->ImageId());
    EXPECT_GT(RedPixels(tree->Model()->index(0, 0).data(Qt::DecorationRole)), 200);
}

// Pixels of `picture` inside `box` that are clearly red.
int ReddishPixels(const QImage& picture, const QRect& box)
{
    int red = 0;
    const QRect in = box & picture.rect();
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            red += c.red() - c.green() > 40 && c.red() - c.blue() > 40 ? 1 : 0;
        }
    return red;
}

// The seats the sample reserves for a role show their role's picture once
// the event is opened, and the picture a user then drops on the role in the
// role manager.
TEST_F(RolesInProgramTest, ReservedSeatsShowThePictureTheirRoleHasNow)
{
    TOVMainWindow& w = OvWithSample();
    TEventDataset* ev = w.Document().Event();
    int reserved = 0;
    TOV_Seat* brides = nullptr;
    for (int i = 0; i < ev->RoomList()->Count(); ++i) {
        QList<TOV_Seat*> seats;
        ev->RoomList()->RoomGroupAt(i)->GetSeats(seats);
        for (TOV_Seat* seat : seats) {
            TOV_Role* role = seat->ESeatRole() > 0 ? roles()->FindRoleByID(seat->ESeatRole()) : nullptr;
            if (!role || role->ImageIndex() < 0)
                continue;
            ++reserved;
            EXPECT_EQ(seat->SeatRoleImageIndex(), role->ImageIndex()) << role->DisplayName().toStdString();
            if (role->RoleID() == 11)
                brides = seat;
        }
    }
    EXPECT_EQ(reserved, 8);
    ASSERT_NE(brides, nullptr);

    // The room designer shows the bride's seat with its role's picture.
    TOV_Group* hall = dynamic_cast<TOV_Group*>(brides->GetTopGroup());
    ASSERT_NE(hall, nullptr);
    w.FindAction(QStringLiteral("ROOM_DESIGNER"))->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(w.RoomWindows().Showing(hall).isEmpty());
    TRoomCanvas* canvas = w.RoomWindows().Showing(hall).front()->Canvas();
    canvas->ClearSelection();
    canvas->SetZoomFactor(100);
    TXYWH r;
    brides->GetObjectWorldRect(r);
    const QRect seatBox = canvas->ViewToScreen(QRect(r.x, r.y, r.width, r.height)).adjusted(-10, -10, 10, 10);
    auto shown = [&] {
        QApplication::processEvents();
        return canvas->grab().toImage();
    };
    const int redBefore = ReddishPixels(shown(), seatBox);

    // A scarlet picture imported and dropped on the bride's role.
    clickMenuCommand("WINDOW_ROLEIMAGES");
    auto* pictures = w.findChild<TFormImageSelection*>();
    ASSERT_TRUE(pictures && pictures->isVisible());
    TFrameImageSelection* frame = pictures->Frame();
    QImage scarlet(40, 40, QImage::Format_ARGB32);
    scarlet.fill(Qt::red);
    const QString file = docsDir.filePath("scarlet.png");
    ASSERT_TRUE(scarlet.save(file));
    prompts.queueFiles(QStringList{file});
    frame->Action(QStringLiteral("IMPORT_IMAGE"))->trigger();
    TOV_RoleImage* image = roles()->GetRoleImageByName("scarlet");
    ASSERT_NE(image, nullptr);
    const QModelIndex item = RoleImageRow(frame->Model(), image);
    frame->ListView()->scrollTo(item);
    QTest::mouseClick(frame->ListView()->viewport(), Qt::LeftButton, {}, frame->ListView()->visualRect(item).center());
    std::unique_ptr<QMimeData> data(frame->Model()->mimeData(frame->ListView()->selectionModel()->selectedIndexes()));
    ASSERT_NE(data, nullptr);
    TRoleManagerWindow* mgr = openRoleManager();
    ASSERT_NE(mgr, nullptr);
    TFrameRoleTree* tree = mgr->RoleTreeFrame();
    TOV_Role* bride = roles()->FindRoleByID(11);
    ASSERT_FALSE(RoleRows(tree, bride).isEmpty());
    QWidget* treeport = tree->Tree()->viewport();
    ASSERT_TRUE(DragAlongPath(mgr, *data,
                              PathOf(treeport->mapTo(mgr, QPoint(2, 2)),
                                     treeport->mapTo(mgr, pointOf(tree, RoleRows(tree, bride).front())))));
    ASSERT_EQ(bride->ImageID(), image->ImageId());

    const QImage after = shown();
    EXPECT_GT(ReddishPixels(after, seatBox), redBefore + 100);
    savePicture(*canvas, "room_designer_seat_role_pictures.png");
}

TEST_F(RolesInProgramTest, ARoleRemovedWithItsMemberAsksFirstAndTheGuestWindowLetsGoOfBoth)
{
    TOVMainWindow& w = OvWithSample();
    TEventDataset* ev = w.Document().Event();
    TRoleManagerWindow* mgr = openRoleManager();
    ASSERT_NE(mgr, nullptr);
    TFrameRoleTree* tree = mgr->RoleTreeFrame();
    // Roles the role manager offers are worked with by dragging: no cut,
    // copy and paste commands that do nothing, neither in its tool bar nor
    // in the menu a right click on a role opens.
    for (const char* name : {"CUT_ROLE", "COPY_ROLE", "PASTE_ROLE"})
        EXPECT_EQ(tree->Action(QString::fromLatin1(name)), nullptr) << name;
    const QStringList clipboardWords = {"Cut", "Copy", "Paste"};
    QStringList offered;
    for (QAction* a : tree->ToolBar()->actions())
        offered << a->objectName() + u'=' + a->text().remove(u'&');
    tree->Tree()->setCurrentIndex(tree->Tree()->model()->index(0, 0));
    QMenu* menu = RightClick(tree->Tree()->viewport(),
                             tree->Tree()->visualRect(tree->Tree()->model()->index(0, 0)).center());
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions())
        offered << a->objectName() + u'=' + a->text().remove(u'&');
    menu->close();
    EXPECT_GT(offered.size(), 4) << offered.join(u' ').toStdString();
    for (const QString& entry : offered)
        for (const QString& word : clipboardWords)
            EXPECT_FALSE(entry.contains(word, Qt::CaseInsensitive)) << entry.toStdString();

    // A category with one member, made with the tool bar.
    tree->Tree()->clearSelection();
    TOV_Role* ushers = newRole(mgr, QStringLiteral("Ushers"));
    ASSERT_NE(ushers, nullptr);
    click(tree, RoleRows(tree, ushers).front());
    TOV_Role* anna = newRole(mgr, QStringLiteral("Usher Anna"));
    ASSERT_NE(anna, nullptr);
    ASSERT_EQ(RoleRows(tree, anna).size(), 1);
    EXPECT_EQ(RoleRows(tree, anna).front().parent(), RoleRows(tree, ushers).front());
    const int annaId = anna->RoleID();

    // The guest window holds the member: a guest given it in the role box.
    TOV_Guest* guest = ev->GuestList()->GuestAt(0);
    TGuestFormWindow* form = showGuest(guest);
    ASSERT_NE(form, nullptr);
    form->FindAction(QStringLiteral("MODIFYBUTTON"))->trigger();
    auto* box = qobject_cast<QComboBox*>(FieldWidget(form->Frame(), QStringLiteral("EVENTROLE")));
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, Qt::Key_Shift); // a key brings the list up to date
    const int item = box->findText(QStringLiteral("Usher Anna"));
    ASSERT_GE(item, 0);
    for (int guard = 0; box->currentIndex() != item && guard < box->count(); ++guard)
        QTest::keyClick(box, box->currentIndex() < item ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(box->currentIndex(), item);
    form->Frame()->ApplyData()->trigger();
    ASSERT_EQ(guest->ERole(), annaId);

    // The category's node and the member's node below it selected with the
    // mouse, Delete, and Yes.
    const QModelIndex category = RoleRows(tree, ushers).front();

    click(tree, category);
    QTest::keyClick(tree->Tree(), Qt::Key_Plus); // expanded
    ASSERT_TRUE(tree->Tree()->isExpanded(category));
    click(tree, RoleRows(tree, anna).front(), Qt::ControlModifier);
    ASSERT_EQ(tree->Tree()->selectionModel()->selectedRows().size(), 2);
    prompts.clearRecord();
    prompts.queueMessage(ov::mrYes);
    pressInTree(mgr, Qt::Key_Delete);

    // Asked once, before anything went, about the category (its member's
    // node goes with its node), then both went: from the tree, the guest,
    // the guest window's role box.
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].text.contains("Ushers")) << prompts.messages()[0].text.toStdString();
    EXPECT_EQ(roles()->FindRoleByName(QStringLiteral("Ushers")), nullptr);
    EXPECT_EQ(roles()->FindRoleByID(annaId), nullptr);
    EXPECT_FALSE(rowTexts(tree->Model()).contains(QStringLiteral("Ushers")));
    EXPECT_FALSE(rowTexts(tree->Model()).contains(QStringLiteral("Usher Anna")));
    EXPECT_EQ(guest->ERole(), 0);
    box = qobject_cast<QComboBox*>(FieldWidget(form->Frame(), QStringLiteral("EVENTROLE")));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->findText(QStringLiteral("Usher Anna")), -1);
    EXPECT_EQ(box->findText(QStringLiteral("Ushers")), -1);
    EXPECT_TRUE(w.Document().Modified());
    tree->Tree()->expandAll();
    savePicture(*mgr, "role_manager_after_removal.png");
}

// A role that stands at two places because its parent does (at the top and
// below another role) leaves both when it is taken from that parent, and
// then stands nowhere: that is asked first, and No keeps it with its guest.
TEST_F(RolesInProgramTest, ARoleThatWouldStandNowhereIsAskedAboutAlsoWhenShownTwice)
{
    TOVMainWindow& w = OvWithSample();
    TEventDataset* ev = w.Document().Event();
    TRoleManagerWindow* mgr = openRoleManager();
    ASSERT_NE(mgr, nullptr);
    TFrameRoleTree* tree = mgr->RoleTreeFrame();
    tree->Tree()->clearSelection();
    TOV_Role* hosts = newRole(mgr, QStringLiteral("Hosts"));
    tree->Tree()->clearSelection();
    TOV_Role* helpers = newRole(mgr, QStringLiteral("Helpers"));
    ASSERT_TRUE(hosts && helpers);
    click(tree, RoleRows(tree, helpers).front());
    TOV_Role* cook = newRole(mgr, QStringLiteral("Cook"));
    ASSERT_NE(cook, nullptr);
    const int cookId = cook->RoleID();
    // Helpers dragged onto Hosts (a copy): Helpers, and Cook below it, now
    // stand at the top and below Hosts.
    click(tree, RoleRows(tree, helpers).front());
    std::unique_ptr<QMimeData> data(tree->Model()->mimeData(tree->Tree()->selectionModel()->selectedRows()));
    ASSERT_NE(data, nullptr);
    QWidget* viewport = tree->Tree()->viewport();
    ASSERT_TRUE(DragAlongPath(mgr, *data,
                              PathOf(viewport->mapTo(mgr, pointOf(tree, RoleRows(tree, helpers).front())),
                                     viewport->mapTo(mgr, pointOf(tree, RoleRows(tree, hosts).front())))));
    tree->Tree()->expandAll();
    ASSERT_EQ(RoleRows(tree, cook).size(), 2);
    TOV_Guest* guest = ev->GuestList()->GuestAt(0);
    guest->SetERole(cookId);

    // One of Cook's nodes selected, Delete: the question, No keeps it all.
    for (const int answer : {ov::mrNo, ov::mrYes}) {
        SCOPED_TRACE(answer == ov::mrYes ? "Yes" : "No");
        tree->Tree()->clearSelection();
        click(tree, RoleRows(tree, cook).front());
        prompts.clearRecord();
        prompts.queueMessage(answer);
        pressInTree(mgr, Qt::Key_Delete);
        ASSERT_EQ(prompts.messages().size(), 1);
        EXPECT_TRUE(prompts.messages()[0].text.contains("Cook")) << prompts.messages()[0].text.toStdString();
        const bool kept = answer == ov::mrNo;
        EXPECT_EQ(roles()->FindRoleByID(cookId) != nullptr, kept);
        EXPECT_EQ(guest->ERole(), kept ? cookId : 0);
        EXPECT_EQ(rowTexts(tree->Model()).count(QStringLiteral("Cook")), kept ? 2 : 0);
    }
    // Helpers still stands at both places.
    EXPECT_EQ(RoleRows(tree, helpers).size(), 2);
}

TEST_F(RolesInProgramTest, TheRoleManagerLetsGoOfAGroupsRoleThatTheGuestListRemoves)
{
    TOVMainWindow& w = OvWithSample();
    TEventDataset* ev = w.Document().Event();
    ASSERT_GT(ev->GroupList()->count(), 0);
    TOV_GuestGroup* group = ev->GroupList()->GroupAt(0);
    auto* groupRole = dynamic_cast<TOV_Role*>(group->GroupRole());
    ASSERT_NE(groupRole, nullptr);
    const QString groupName = group->GroupName();
    TRoleManagerWindow* mgr = openRoleManager();
    ASSERT_NE(mgr, nullptr);
    TFrameRoleTree* tree = mgr->RoleTreeFrame();
    // The group's role shown read-only in the manager.
    ASSERT_FALSE(RoleRows(tree, groupRole).isEmpty());
    click(tree, RoleRows(tree, groupRole).front());
    ASSERT_EQ(mgr->CurrentRole(), groupRole);

    // The guest list removes the group.
    w.FindAction(QStringLiteral("GUEST_EDITOR"))->trigger();
    QApplication::processEvents();
    TGuestTreeviewFrame* list = guestList();
    ASSERT_NE(list, nullptr);
    if (!list->Model()->NodeOfGroup(group))
        list->Action(QStringLiteral("SHOWGROUPTREE"))->trigger();
    ASSERT_NE(list->Model()->NodeOfGroup(group), nullptr);
    list->SelectNode(list->Model()->NodeOfGroup(group));
    prompts.queueMessage(ov::mrYes);
    list->Action(QStringLiteral("REMOVEGROUP"))->trigger();
    QApplication::processEvents();
    ASSERT_EQ(ev->GroupList()->FindGroupByName(groupName), nullptr);

    EXPECT_EQ(mgr->CurrentRole(), nullptr);
    EXPECT_FALSE(mgr->RoleDataFrame()->FormEnabled());
    for (TRoleNode* node : tree->Model()->AllNodes())
        EXPECT_TRUE(node->role);
    // The manager goes on working: another node shows its role.
    ASSERT_GT(tree->Model()->rowCount(), 0);
    click(tree, tree->Model()->index(0, 0));
    EXPECT_NE(mgr->CurrentRole(), nullptr);
    savePicture(*mgr, "role_manager_group_removed.png");
}

TEST_F(RolesInProgramTest, DoubleClickingTheRoleBeingEditedKeepsWhatWasTyped)
{
    OvWithSample();
    TRoleManagerWindow* mgr = openRoleManager();
    ASSERT_NE(mgr, nullptr);
    TFrameRoleTree* tree = mgr->RoleTreeFrame();
    tree->Tree()->clearSelection();
    clickTool(tree, "ADD_ROLE");
    TOV_Role* role = mgr->CurrentRole();
    ASSERT_NE(role, nullptr);
    typeName(mgr, QStringLiteral("Master of ceremonies"));
    // The edited role's own node double-clicked: the edits stay.
    doubleClick(tree, RoleRows(tree, role).front());
    EXPECT_EQ(mgr->CurrentRole(), role);
    EXPECT_TRUE(mgr->RoleDataFrame()->IsModified());
    EXPECT_EQ(mgr->RoleDataFrame()->LocalFormData()->GetField("ROLENAME"), "Master of ceremonies");
    // Another role double-clicked: the question about the edits, Yes.
    TOV_Role* bride = roles()->FindRoleByID(11);
    ASSERT_NE(bride, nullptr);
    ASSERT_FALSE(RoleRows(tree, bride).isEmpty());
    prompts.clearRecord();
    prompts.queueMessage(ov::mrYes);
    doubleClick(tree, RoleRows(tree, bride).front());
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(role->DisplayName(), "Master of ceremonies");
    EXPECT_EQ(mgr->CurrentRole(), bride);
}

TEST_F(RolesInProgramTest, ARoleDraggedOntoAnotherMarksTheEventModified)
{
    TOVMainWindow& w = OvWithSample();
    ASSERT_FALSE(w.Document().Modified());
    TRoleManagerWindow* mgr = openRoleManager();
    ASSERT_NE(mgr, nullptr);
    TFrameRoleTree* tree = mgr->RoleTreeFrame();
    ASSERT_FALSE(w.Document().Modified());
    // Two roles at the top, the second able to take the first.
    QModelIndex from;
    QModelIndex onto;
    for (int i = 0; i < tree->Model()->rowCount() && !onto.isValid(); ++i)
        for (int j = 0; j < tree->Model()->rowCount() && !onto.isValid(); ++j) {
            TOV_Role* a = tree->Model()->NodeOf(tree->Model()->index(i, 0))->role.get();
            TOV_Role* b = tree->Model()->NodeOf(tree->Model()->index(j, 0))->role.get();
            if (i != j && b->RoleType() != rtGuestGroupRole && b->CanAddRole(a->RoleID())) {
                from = tree->Model()->index(i, 0);
                onto = tree->Model()->index(j, 0);
            }
        }
    ASSERT_TRUE(onto.isValid());
    TOV_Role* dragged = tree->Model()->NodeOf(from)->role.get();
    TOV_Role* target = tree->Model()->NodeOf(onto)->role.get();
    click(tree, from);
    std::unique_ptr<QMimeData> data(tree->Model()->mimeData(tree->Tree()->selectionModel()->selectedRows()));
    ASSERT_NE(data, nullptr);
    QWidget* viewport = tree->Tree()->viewport();
    EXPECT_TRUE(DragAlongPath(
        mgr, *data, PathOf(viewport->mapTo(mgr, pointOf(tree, from)), viewport->mapTo(mgr, pointOf(tree, onto)))));
    EXPECT_TRUE(target->GetSubRoleList().contains(dragged));
    EXPECT_EQ(RoleRows(tree, dragged).size(), 2);
    EXPECT_TRUE(w.Document().Modified());
}

// Reset and Load role file: a guest and a seat on a role that the roles read
// anew do not have lose it; a guest on a role they have keeps it.
class RolesReadAnewTest : public RolesInProgramTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RolesReadAnewTest, LeaveNoGuestOrSeatOnARoleNoLongerThere)
{
    const QString command = QString::fromLatin1(GetParam());
    TOVMainWindow& w = OvWithSample();
    TEventDataset* ev = w.Document().Event();
    TRoleManagerWindow* mgr = openRoleManager();
    ASSERT_NE(mgr, nullptr);
    TFrameRoleTree* tree = mgr->RoleTreeFrame();
    tree->Tree()->clearSelection();
    TOV_Role* mine = newRole(mgr, QStringLiteral("Photographer"));
    ASSERT_NE(mine, nullptr);
    const int id = mine->RoleID();
    TOV_Guest* onMine = ev->GuestList()->GuestAt(0);
    TOV_Guest* onBride = ev->GuestList()->GuestAt(1);
    onMine->SetERole(id);
    onBride->SetERole(11);
    QList<TOV_Seat*> seats;
    ev->RoomList()->RoomGroupAt(0)->GetSeats(seats);
    ASSERT_FALSE(seats.isEmpty());
    seats.front()->SetESeatRole(id);

    if (command == QStringLiteral("RESET_ROLES"))
        prompts.queueMessage(ov::mrYes);
    else
        prompts.queueFiles(QStringList{ConfigFilePath(QStringLiteral("roles_pro.xml"))}); // the program's roles
    clickTool(tree, GetParam());

    EXPECT_EQ(roles()->FindRoleByID(id), nullptr);
    EXPECT_EQ(onMine->ERole(), 0);
    EXPECT_LE(seats.front()->ESeatRole(), 0);
    ASSERT_NE(roles()->FindRoleByID(11), nullptr);
    EXPECT_EQ(onBride->ERole(), 11);
    EXPECT_FALSE(rowTexts(tree->Model()).contains(QStringLiteral("Photographer")));
}

INSTANTIATE_TEST_SUITE_P(ResetAndLoad, RolesReadAnewTest, ::testing::Values("RESET_ROLES", "LOAD_ROLES"));

TEST_F(RolesInProgramTest, TheGuestWindowsRoleBoxShowsTheLanguageSwitchedTo)
{
    UseLanguage(QStringLiteral("DE"));
    TOVMainWindow& w = OvWithSample();
    TOV_Role* bride = roles()->FindRoleByID(11);
    ASSERT_NE(bride, nullptr);
    const QString german = bride->DisplayName();
    TOV_Guest* guest = w.Document().Event()->GuestList()->GuestAt(0);
    guest->SetERole(11);
    TGuestFormWindow* form = showGuest(guest);
    ASSERT_NE(form, nullptr);
    auto* box = qobject_cast<QComboBox*>(FieldWidget(form->Frame(), QStringLiteral("EVENTROLE")));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), german);

    // Extras > Language > English.
    QAction* english = w.FindAction(QStringLiteral("LANGUAGE_EN"));
    ASSERT_NE(english, nullptr);
    english->trigger();
    QApplication::processEvents();
    ASSERT_NE(bride->DisplayName(), german);
    EXPECT_EQ(bride->DisplayName(), "Bride");
    box = qobject_cast<QComboBox*>(FieldWidget(form->Frame(), QStringLiteral("EVENTROLE")));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), "Bride");
    EXPECT_EQ(box->findText(german), -1);
}

// The "+" beside the guest window's role box runs the role manager command
// of the main window the guest window was handed, also while no main window
// is installed.
TEST_F(RolesInProgramTest, TheRoleBoxsNewButtonOpensTheRoleManagerOfTheMainWindowItWasHanded)
{
    TOVMainWindow& w = OvWithSample();
    struct Uninstalled {
        TOVMainForm* previous = MainForm();
        Uninstalled() { InstallMainForm(nullptr); }
        ~Uninstalled() { InstallMainForm(previous); }
    } uninstalled;
    TGuestFormWindow* form = showGuest(w.Document().Event()->GuestList()->GuestAt(0));
    ASSERT_NE(form, nullptr);
    form->FindAction(QStringLiteral("MODIFYBUTTON"))->trigger();
    QApplication::processEvents();
    auto* box = dynamic_cast<TFormField_RoleCombo*>(form->Frame()->GetField(QStringLiteral("EVENTROLE")));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->fNewBtn, nullptr);
    QAction* command = w.FindAction(QStringLiteral("WINDOW_ROLEMANAGER"));
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(box->fNewBtn->isEnabled());
    EXPECT_EQ(box->fNewBtn->toolTip(), command->toolTip());
    auto* shown = w.findChild<TRoleManagerWindow*>();
    ASSERT_FALSE(shown && shown->isVisible());

    QTest::mouseClick(box->fNewBtn, Qt::LeftButton);
    QApplication::processEvents();
    shown = w.findChild<TRoleManagerWindow*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
}

} // namespace
