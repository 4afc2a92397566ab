// Guest and role list fields of a form in ov: their guests and roles leave
// them by drag (a guest dropped onto a group of the program's guest list
// joins it, a role dropped onto a guest becomes its role),
// and a listed guest removed in the guest list leaves the
// field. No shipped form has these fields, so the form is the test's own,
// a file among the program's forms; everything around it is the program's.

#include "programenv.h"

#include "controls/mainform.h"
#include "dynforms/dynframe.h"
#include "dynforms/relfields.h"
#include "event/eventdata.h"
#include "event/grouplist.h"
#include "event/personlist.h"
#include "event/role.h"
#include "foundation/dataset.h"
#include "foundation/programstate.h"
#include "guestui/guesttreeframe.h"
#include "guestui/guestwindows.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "support/program/formfile.h"
#include "support/program/programfolder.h"

#include <QDragEnterEvent>
#include <QListWidget>
#include <QTreeView>

namespace {

// A drag as Qt delivers it: it starts over `source` at `from` (the source's
// own view sees it come and leave), travels over `target` along `path` and
// is dropped at the last point. Whether the drop was accepted.
bool DragAcross(QWidget* source, QPoint from, QWidget* target, const QList<QPoint>& path, const QMimeData& data,
                Qt::DropAction action)
{
    QDragEnterEvent enter(from, action, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(source, &enter);
    QDragMoveEvent move(from, action, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(source, &move);
    QDragLeaveEvent leave;
    QApplication::sendEvent(source, &leave);
    QDragEnterEvent arrive(path.first(), action, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &arrive);
    for (const QPoint& p : path) {
        QDragMoveEvent over(p, action, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &over);
    }
    QDropEvent drop(QPointF(path.last()), action, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// The drag data a list field's view makes of its selected items (what its
// drag carries), after a click on item `row`.
std::unique_ptr<QMimeData> DragOf(QListWidget* view, int row, QPoint& spot)
{
    spot = view->visualItemRect(view->item(row)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, spot);
    return std::unique_ptr<QMimeData>(view->model()->mimeData(view->selectionModel()->selectedIndexes()));
}

QPoint RowSpot(TGuestTreeviewFrame* list, TTreeNode* node)
{
    const QModelIndex index = list->Model()->IndexOf(node);
    list->Tree()->scrollTo(index);
    return list->Tree()->visualRect(index).center();
}

} // namespace

TEST_F(GuestProgramTest, GuestsAndRolesLeaveTheirListFieldsByDragAndARemovedGuestLeavesItsList)
{
    // The built program folder with the test's form beside the shipped ones.
    QTemporaryDir folder;
    LinkProgramFolderWithout(folder.path(), QStringLiteral("config/forms/LISTS_EN.xml"));
    ov::SetProgramFolder(folder.path());
    TOVMainWindow& w = OvWithSample();
    ASSERT_TRUE(RunMenuCommand(w, QStringLiteral("GUEST_PLACEMENT")));
    TGuestTreeviewFrame* list = Tool<TGuestTreeWindow>(w, ovwin::GuestList)->GuestTreeviewFrame();
    ASSERT_TRUE(list->isVisible());
    TEventDataset* ev = ProgramState()->EventData();
    TPersonList* guests = ev->GuestList();
    // Two ungrouped guests; a role the second one does not have.
    TOV_Guest* loner = nullptr;
    TOV_Guest* other = nullptr;
    for (int i = 0; i < guests->count(); ++i) {
        TOV_Guest* g = guests->GuestAt(i);
        if (g->Group())
            continue;
        if (!loner)
            loner = g;
        else if (!other)
            other = g;
    }
    ASSERT_TRUE(loner && other);

    TOV_Role* role = nullptr;
    TOV_RoleList* roles = ProgramRoleConfig()->RoleList();
    for (int i = 0; i < roles->count() && !role; ++i)
        if (roles->RoleAt(i)->RoleType() != rtGuestGroupRole && roles->RoleAt(i)->RoleID() > 0 &&
            roles->RoleAt(i)->RoleID() != other->ERole())
            role = roles->RoleAt(i);
    ASSERT_NE(role, nullptr);

    TGenericDataSet data;
    data.SetField(QStringLiteral("GUESTS"), loner->Key() + QLatin1Char('|') + other->Key());
    data.SetField(QStringLiteral("ROLES"), QString::number(role->RoleID()));
    const QString lists = QStringLiteral(R"(<form><PAGE id="P" description="Lists">
        <field id="GUESTS" type="GUESTLIST" description="Guests" label-width="80" width="220" height="80"/><br/>
        <field id="ROLES" type="ROLELIST" description="Roles" label-width="80" width="220" height="60"/>
        </PAGE></form>)");
    ASSERT_TRUE(WriteFormFile(folder.path(), QStringLiteral("LISTS"), lists));
    TdynamicFrame form(&w.State());
    form.LoadForm2(QStringLiteral("LISTS"));
    form.BuildForm();
    form.FitSize();
    form.SetDataSet(&data);
    form.SetFormEnabled(true);
    form.show();
    QApplication::processEvents();
    auto* guestField = dynamic_cast<TFormField_GuestList*>(form.GetField(QStringLiteral("GUESTS")));
    auto* roleField = dynamic_cast<TFormField_RoleList*>(form.GetField(QStringLiteral("ROLES")));
    ASSERT_TRUE(guestField && roleField);
    ASSERT_EQ(guestField->fControl->count(), 2);

    // A guest's item leaves the field as the program's guest drag.
    QPoint from;
    std::unique_ptr<QMimeData> guestDrag = DragOf(guestField->fControl, 0, from);
    ASSERT_NE(guestDrag, nullptr);
    QList<TOV_Guest*> dragged;
    ASSERT_TRUE(GuestsOfDrag(guestDrag.get(), dragged));
    EXPECT_EQ(dragged, QList<TOV_Guest*>{loner});
    // Dropped on a group's row of the guest list, as the field's drag
    // offers it (a copy: the field keeps its item), the guest joins that
    // group and the drop is taken.
    TOV_GuestGroup* group = ev->GroupList()->GroupAt(0);
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(list->Model()->NodeOfGroup(group));
    const QModelIndex groupRow = list->Model()->IndexOf(list->Model()->NodeOfGroup(group));
    list->Tree()->scrollTo(groupRow);
    const QRect groupRect = list->Tree()->visualRect(groupRow);
    EXPECT_TRUE(DragAcross(guestField->fControl->viewport(), from, list->Tree()->viewport(),
                           {QPoint(groupRect.left() + 30, groupRect.center().y())}, *guestDrag, Qt::CopyAction));
    EXPECT_EQ(loner->Group(), group);
    EXPECT_EQ(list->NodeOfGuest(loner)->parent, list->Model()->NodeOfGroup(group));
    EXPECT_EQ(guestField->fControl->count(), 2);

    // The role dragged onto the other guest's row becomes its role.
    std::unique_ptr<QMimeData> roleDrag = DragOf(roleField->fControl, 0, from);
    ASSERT_NE(roleDrag, nullptr);
    const QPoint onOther = RowSpot(list, list->NodeOfGuest(other));
    EXPECT_TRUE(DragAcross(roleField->fControl->viewport(), from, list->Tree()->viewport(), {onOther}, *roleDrag,
                           Qt::LinkAction));
    EXPECT_EQ(other->ERole(), role->RoleID());

    // The other guest removed in the guest list leaves the field; its key
    // stays in the value.
    const QString keys = data.GetField(QStringLiteral("GUESTS"));
    list->SelectGuest(other, false, true);
    prompts.queueMessage(ov::mrYes);
    QMenu* menu = RightClick(list->Tree()->viewport(), RowSpot(list, list->NodeOfGuest(other)));
    Choose(menu, list->Action(QStringLiteral("REMOVEPERSON")));
    EXPECT_EQ(guestField->fControl->count(), 1);
    EXPECT_EQ(guestField->GetData(), keys);
    EXPECT_TRUE(guestField->fControl->selectedItems().isEmpty());
    EXPECT_FALSE(form.grab().isNull());
    SavePicture(form, QStringLiteral("field_guestrolelists.png"));
}
