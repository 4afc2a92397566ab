// List fields: drag and drop between and inside list boxes and list views,
// the list view's columns in the form's data, the item actions of the
// pop-up menu and the transfer buttons.

#include "formstestenv.h"

#include "dynforms/fieldkinds.h"
#include "dynforms/listfields.h"
#include "foundation/refvariant.h"

#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Drives list boxes and list views in a form through drags, item actions and transfer buttons, and
// compares the comma lists they leave behind in the form's local data. form() builds the fields
// and binds `data`, so a test fills `data` first. For a drag the source is selected and
// StartDrag() called, then the target gets DragOver() or DragDrop(), without real mouse moves. A
// list view keeps one comma list for each column, and the entries at the same position in those
// lists make up a row.
class ListFieldsTest : public FormsTest {
protected:
    std::unique_ptr<TdynamicFrame> frame;
    TGenericDataSet data;

    void form(const QString& fields)
    {
        frame = build("<form><PAGE id=\"P\" description=\"P\">" + fields + "</PAGE></form>");
        frame->SetDataSet(&data);
    }
    // Gives null when the field is of another kind, so a test can assert on the result before
    // using it.
    TFormField_ListBox* box(const QString& id) { return dynamic_cast<TFormField_ListBox*>(frame->GetField(id)); }
    TFormField_ListView* view(const QString& id) { return dynamic_cast<TFormField_ListView*>(frame->GetField(id)); }
    QString stored(const QString& id) { return frame->LocalFormData()->GetField(id); }
    static void select(QListWidget* l, std::initializer_list<int> rows)
    {
        l->clearSelection();
        for (int r : rows)
            l->item(r)->setSelected(true);
        // NoUpdate moves the current row without touching the selection just made, which a plain
        // call could replace. The first row given becomes current, so the list of rows must not be
        // empty.
        l->setCurrentRow(*rows.begin(), QItemSelectionModel::NoUpdate);
    }
    static void select(QTreeWidget* t, std::initializer_list<int> rows)
    {
        t->clearSelection();
        for (int r : rows)
            t->topLevelItem(r)->setSelected(true);
    }
};

TEST_F(ListFieldsTest, ListBoxDragAndDrop)
{
    data.SetField("A", "a1,a2,a3");
    data.SetField("B", "b1,b2,b3");
    form(R"(<field id="A" type="LISTBOX" operations="drag,reorder" multiselect="true" width="80" height="80"/>
            <field id="B" type="LISTBOX" operations="drop" multiselect="true" width="80" height="80"/>)");
    TFormField_ListBox* a = box("A");
    TFormField_ListBox* b = box("B");
    ASSERT_TRUE(a && b);
    select(a->fControl, {0});
    auto fromA = a->StartDrag();
    EXPECT_TRUE(a->DragOver(fromA.get())) << "reorder accepts its own items";
    EXPECT_FALSE(a->DragOver(nullptr)) << "reorder alone refuses other drags";
    select(b->fControl, {0});
    auto fromB = b->StartDrag();
    EXPECT_FALSE(b->DragOver(fromB.get())) << "drop alone refuses reordering";
    EXPECT_TRUE(b->DragOver(fromA.get()));

    // One item of A dropped on the second item of B.
    b->DragDrop(fromA.get(), 1);
    // Row 1 means in front of the item that was there, so a1 comes before b2. The dropped item
    // then becomes the current one.
    EXPECT_EQ(stored("B"), "b1,a1,b2,b3");
    EXPECT_EQ(b->fControl->currentRow(), 1);
    EXPECT_EQ(stored("A"), "a1,a2,a3") << "the source keeps the item";
    // A drag from outside the forms adds nothing.
    b->DragDrop(nullptr, 0);
    EXPECT_EQ(stored("B"), "b1,a1,b2,b3");

    // Two items dropped below the last item move to the end in their order.
    select(a->fControl, {0, 1});
    auto two = a->StartDrag();
    EXPECT_EQ(two->FDraggedData, QStringList({"a1", "a2"}));
    // Row -1 stands for the space below the last item. Inside one list a drop moves the items
    // instead of copying them: a1 and a2 are taken out, a3 is left, and both are added after it.
    a->DragDrop(two.get(), -1);
    EXPECT_EQ(stored("A"), "a3,a1,a2");
    EXPECT_EQ(a->fControl->currentRow(), 2);
    // Dropped onto an item above them.
    select(a->fControl, {2});
    auto last = a->StartDrag();
    a->DragDrop(last.get(), 0);
    EXPECT_EQ(stored("A"), "a2,a3,a1");
}

TEST_F(ListFieldsTest, ListViewColumnsLiveInTheFormData)
{
    data.SetField("NAME", "Ann,Bob,Cid");
    data.SetField("AGE", "30,40");
    form(R"(<field id="NAME,AGE" type="LISTVIEW" operations="remove,reorder" multiselect="true"
                   column-width="120,x" column-align="left,right" width="260" height="100"/>)");
    TFormField_ListView* v = view("NAME,AGE");
    ASSERT_NE(v, nullptr);
    // Columns of unequal length lose no items.
    ASSERT_EQ(v->RowCount(), 3);
    EXPECT_EQ(v->Row(2)->GetField("NAME"), "Cid");
    EXPECT_EQ(v->Row(2)->GetField("AGE"), "");
    EXPECT_EQ(v->fControl->columnWidth(0), 120);
    EXPECT_EQ(v->fControl->columnWidth(1), 100) << "a width that is no number";
    // The alignment can carry a vertical flag as well, so the horizontal part is masked out before
    // comparing.
    EXPECT_EQ(v->fControl->topLevelItem(0)->textAlignment(1) & Qt::AlignRight, Qt::AlignRight);

    EXPECT_FALSE(v->CanRemoveSelected());
    v->SelectRow(0);
    EXPECT_FALSE(v->CanMoveUp());
    v->MoveSelectedDown();
    EXPECT_EQ(stored("NAME"), "Bob,Ann,Cid");
    // Both columns are reordered together. The comma at the end stands for the empty age of Cid;
    // without it the ages would no longer line up with the names.
    EXPECT_EQ(stored("AGE"), "40,30,");
    EXPECT_TRUE(frame->IsModified());
    EXPECT_EQ(v->SelectedRow(), 1);
    v->RemoveSelectedFromField();
    EXPECT_EQ(stored("NAME"), "Bob,Cid");
    EXPECT_EQ(stored("AGE"), "40,");

    // Several rows removed at once.
    select(v->fControl, {0, 1});
    v->RemoveSelectedFromField();
    EXPECT_EQ(v->RowCount(), 0);
    EXPECT_EQ(stored("NAME"), "");
    // A change of a column key from outside reloads the rows.
    frame->LocalFormData()->SetField("NAME", "Dora");
    // Naming one column key is enough to reach the list view, although its id is NAME,AGE.
    frame->UpdateField("NAME", false);
    EXPECT_EQ(v->RowCount(), 1);
}

TEST_F(ListFieldsTest, ListViewNewRowsDetailsAndDrops)
{
    writeConfig("ovdefaults.ini", "[NEW_COLUMN]\nAGE=18\n");
    CloseProgramSettingsFiles();
    OpenProgramSettingsFiles();
    data.SetField("NAME", "Ann");
    data.SetField("AGE", "30");
    data.SetField("KEYS", "k1,k2");
    form(R"(<field id="KEYS" type="LISTBOX" multiselect="true" width="80"/>
            <field id="NAME,AGE" type="LISTVIEW" detail-prompt="PERSON" drop-event="ONDROP" width="200"/>)");
    TFormField_ListView* v = view("NAME,AGE");
    // The text goes into the first column. The other column is filled from the [NEW_COLUMN]
    // section written above, so the new row becomes Eve with 18.
    v->AddData({"Eve"});
    EXPECT_EQ(stored("NAME"), "Ann,Eve");
    EXPECT_EQ(stored("AGE"), "30,18") << "new rows start from the defaults";
    EXPECT_EQ(v->SelectedRow(), 1);

    // The drop event's action sees and changes each new row.
    auto* onDrop = new QAction(frame.get());
    // The name must equal the drop-event of the list view, as that is how the action is found.
    onDrop->setObjectName("ONDROP");
    QObject::connect(onDrop, &QAction::triggered,
                     [onDrop] { RefTarget<TGenericDataSet>(onDrop->data())->SetField("AGE", "99"); });
    // The form is already built at this point, so the action is looked up when the drop happens
    // and may be added late.
    frame->CustomActions << onDrop;
    select(box("KEYS")->fControl, {1});
    auto drag = box("KEYS")->StartDrag();
    EXPECT_TRUE(v->DragOver(drag.get()));
    v->DragDrop(drag.get(), 0);
    EXPECT_EQ(stored("NAME"), "k2,Ann,Eve");
    // The new row would start with the default 18, as Eve did. The drop action runs for it before
    // the row is stored and makes it 99.
    EXPECT_EQ(stored("AGE"), "99,30,18");
    EXPECT_EQ(v->SelectedRow(), 0);

    // Details of the selected row.
    v->SelectRow(1);
    ASSERT_TRUE(v->CanEditDetails());
    // The queued answer stands for a user who changes the age and accepts. Row 1 is Ann, so the
    // middle value goes from 30 to 31; the cancelled prompt further down makes the call return
    // false.
    prompts.queueForm(true, {{"AGE", "31"}});
    EXPECT_TRUE(v->DoEditDetails());
    EXPECT_EQ(prompts.formPrompts().back().formId, "PERSON");
    EXPECT_EQ(stored("AGE"), "99,31,18");
    prompts.queueForm(false);
    EXPECT_FALSE(v->DoEditDetails());
}

TEST_F(ListFieldsTest, ARowFreedDuringItsDragDropsAsItsText)
{
    data.SetField("NAME", "Ann,Bob");
    data.SetField("AGE", "30,40");
    form(R"(<field id="NAME,AGE" type="LISTVIEW" width="200"/>
            <field id="TNAME,TAGE" type="LISTVIEW" width="200"/>)");
    TFormField_ListView* from = view("NAME,AGE");
    TFormField_ListView* to = view("TNAME,TAGE");
    select(from->fControl, {1});
    auto drag = from->StartDrag();
    // The drag takes a copy of the first column's text when it starts, here Bob without the age.
    // This copy is what the drop can still use later.
    ASSERT_EQ(drag->FDraggedData, QStringList({"Bob"}));

    // While the drag is under way the list is loaded again from the form's
    // data with one row less: the row the drag carries is freed.
    frame->LocalFormData()->SetField("NAME", "Dora");
    frame->LocalFormData()->SetField("AGE", "50");
    frame->UpdateField("NAME", false);
    ASSERT_EQ(from->RowCount(), 1);
    to->DragDrop(drag.get(), -1);
    ASSERT_EQ(to->RowCount(), 1);
    EXPECT_EQ(stored("TNAME"), "Bob");
}

TEST_F(ListFieldsTest, PopupMenuActions)
{
    // For a list box the whole id is a single key, comma included. In a list view the same
    // notation would name two columns.
    data.SetField("G1,G2", "x,y");
    form(R"(<field id="G1,G2" type="LISTBOX" operations="popupmenu,reorder,remove" width="80"/>
            <field id="N,M" type="LISTVIEW" operations="popupmenu" detail-prompt="D" width="80"/>)");
    auto* b = dynamic_cast<TFormField_ListBox*>(frame->Pages()[0]->Fields()[0]);
    ASSERT_TRUE(b && b->FActionModule);
    TListBoxActionModule* m = b->FActionModule.get();
    // The action names start with the part of the id before the comma, so G2 does not appear in
    // them.
    EXPECT_EQ(m->ITEM_REMOVE->objectName(), "G1_ITEM_REMOVE");
    EXPECT_EQ(b->fControl->contextMenuPolicy(), Qt::CustomContextMenu);
    // The states are brought up to date by this call, so it is repeated after the selection
    // changes. With two items and the second one current, up is possible and down is not.
    m->UpdateActions();
    EXPECT_FALSE(m->ITEM_PROPERTIES->isVisible());
    EXPECT_FALSE(m->ITEM_REMOVE->isEnabled());
    b->fControl->setCurrentRow(1);
    m->UpdateActions();
    EXPECT_TRUE(m->ITEM_MOVEUP->isEnabled());
    EXPECT_FALSE(m->ITEM_MOVEDOWN->isEnabled());
    m->ITEM_MOVEUP->trigger();
    EXPECT_EQ(frame->LocalFormData()->GetField("G1,G2"), "y,x");

    auto* v = view("N,M");
    ASSERT_NE(v->FActionModule, nullptr);
    v->FActionModule->UpdateActions();
    // The properties action shows up for a list with a detail-prompt, which the list box above
    // lacks. It stays disabled while no row is selected.
    EXPECT_TRUE(v->FActionModule->ITEM_PROPERTIES->isVisible());
    EXPECT_FALSE(v->FActionModule->ITEM_PROPERTIES->isEnabled());
}

TEST_F(ListFieldsTest, TransferButtons)
{
    data.SetField("POOL", "p1,p2,p3");
    form(R"(<field id="POOL" type="LISTBOX" width="100" height="80"/>
            <field id="T" type="TRANSFER" left-field="POOL" right-field="NAME" width="51"/>
            <field id="NAME" type="LISTVIEW" operations="remove" width="120" height="80"/>
            <field id="T2" type="TRANSFER" left-field="POOL" right-field="NOTHERE"/>)");
    auto* t = dynamic_cast<TFormField_TransferButtons*>(frame->GetField("T"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->FControl->LeftField, box("POOL"));
    // The right-hand list comes after the buttons in the form's text, and the link is still made.
    EXPECT_EQ(t->FControl->RightField, view("NAME"));
    t->FControl->UpdateActions();
    EXPECT_FALSE(t->FControl->ActionTransferRight->isEnabled()) << "nothing selected";
    box("POOL")->fControl->setCurrentRow(1);
    t->FControl->UpdateActions();
    EXPECT_TRUE(t->FControl->ActionTransferRight->isEnabled());
    EXPECT_TRUE(t->FControl->Button1->isEnabled());
    t->FControl->ActionTransferRight->trigger();
    EXPECT_EQ(stored("NAME"), "p2");
    // The left direction is usable straight after the transfer, without a further UpdateActions().
    // Sending the row back takes it out of the list view, which allows removal.
    EXPECT_TRUE(t->FControl->ActionTransferLeft->isEnabled());
    t->FControl->ActionTransferLeft->trigger();
    EXPECT_EQ(stored("NAME"), "");

    auto* t2 = dynamic_cast<TFormField_TransferButtons*>(frame->GetField("T2"));
    t2->FControl->UpdateActions();
    // No field is called NOTHERE, so the buttons lack their right-hand partner. Both directions
    // then stay disabled.
    EXPECT_FALSE(t2->FControl->ActionTransferRight->isEnabled());
    EXPECT_FALSE(t2->FControl->ActionTransferLeft->isEnabled());
}

TEST_F(ListFieldsTest, Picture)
{
    data.SetField("POOL", WriteCommaList({"Anna Berger", "Ben Berger", "Clara von Stein", "David Roth"}));
    data.SetField("NAME", WriteCommaList({"Emil Hahn", "Frieda Hahn"}));
    data.SetField("TABLE", WriteCommaList({"Table 1", "Table 2"}));
    form(R"(<table><tr><td><field id="POOL" type="LISTBOX" width="150" height="120" multiselect="true"/></td>
            <td><field id="T" type="TRANSFER" left-field="POOL" right-field="NAME,TABLE" width="51"/></td>
            <td><field id="NAME,TABLE" type="LISTVIEW" operations="remove,popupmenu" width="220" height="120"/></td>
            </tr></table>)");
    // The frame is shown before its picture is saved, so that its fields are laid out.
    frame->show();
    SaveFormPicture(*frame, "field_lists");
    EXPECT_EQ(view("NAME,TABLE")->RowCount(), 2);
}

} // namespace
