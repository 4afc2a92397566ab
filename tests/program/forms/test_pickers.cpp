// Guest, group, role and image pickers over the sample event: the items,
// the values, the listeners' messages and drops.

#include "program/event/eventtestenv.h"

#include "controls/mainform.h"
#include "dynforms/dynframe.h"
#include "dynforms/gridfields.h"
#include "dynforms/pickerfields.h"
#include "dynforms/relfields.h"
#include "event/role.h"
#include "foundation/refvariant.h"
#include "rooms/dragobjects.h"
#include "support/program/formfile.h"
#include "support/program/guestdrags.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QListWidget>
#include <QSpinBox>
#include <QTableWidget>

namespace {

// Fixture that shows picker fields over the opened sample event. A test puts values into `data`,
// builds the field with form() and then compares three things: what the control shows, what
// GetData() answers and what stored() finds in the frame's local form data.
class PickersTest : public EventTest {
protected:
    // Replaced by load(), so a field pointer from an earlier form() call belongs to a destroyed
    // frame and must not be used after the next one.
    std::unique_ptr<TdynamicFrame> frame;
    // Kept across the frames a test loads. Values set here before form() reach the field through
    // SetDataSet().
    TGenericDataSet data;

    // A fatal assertion in here makes the test body be skipped, so the tests use `event` without
    // checking it again. Several of them take guests up to index 3 without a check of their own,
    // hence at least four guests.
    void SetUp() override
    {
        EventTest::SetUp();
        shippedConfig();
        open(ReadAll(SourceFile("examples/sample_wedding.ove")));
        ASSERT_NE(event, nullptr);
        ASSERT_GT(event->GuestList()->count(), 3);
    }

    // A new frame whose form is `text`, read from the form's file as the
    // program reads it.
    void load(const QString& text)
    {
        frame = std::make_unique<TdynamicFrame>(&mainForm.State());
        // The file has to exist before LoadForm2() reads the form by the same name. ASSERT_TRUE
        // works only in functions that return void, so form(), which returns a pointer, cannot
        // hold this check itself.
        ASSERT_TRUE(WriteFormFile(programDir.path(), "TEST", text));
        frame->LoadForm2("TEST");
    }
    // Wraps one field in a form of one page and returns that field. The result is null when the
    // program built another class than F for the field's type. Tests that must set something
    // between loading and building call load() and take the later steps themselves.
    template <class F>
    F* form(const QString& field)
    {
        load("<form><PAGE id=\"P\" description=\"P\">" + field + "</PAGE></form>");
        // The page's field list is read below, so building comes first. The values are bound last,
        // when there is a control to show them.
        frame->BuildForm();
        frame->FitSize();
        frame->SetDataSet(&data);
        return dynamic_cast<F*>(frame->Pages().at(0)->Fields().at(0));
    }
    QString stored(const QString& id) { return frame->LocalFormData()->GetField(id); }
    // The notice as the open event's notices deliver it to every field.
    void send(TGuestNotifier::TListNotice notice) { notices.AnnounceList(notice); }
    static QStringList texts(QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
};

TEST_F(PickersTest, GuestComboListsTheEventsGuestsSorted)
{
    TPersonList* guests = event->GuestList();
    TOV_Guest* g = guests->GuestAt(1);
    data.SetField("PARTNER", g->Key());
    auto* f = form<TFormField_GuestCombo>(R"(<field id="PARTNER" type="GUESTCOMBO" description="Partner"
                                                  label-width="80" width="200"/>)");
    ASSERT_NE(f, nullptr);
    // One entry more than there are guests, because index 0 is the entry for no choice.
    ASSERT_EQ(f->fControl->count(), guests->count() + 1);
    EXPECT_EQ(f->fControl->itemText(0), "<no selection>");
    QStringList names = texts(f->fControl).mid(1);
    QStringList sorted = names;
    // Names that differ only in case count as equal, and a stable sort leaves them in the combo's
    // own order. They can therefore stand either way round without failing the comparison.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(f->GetData(), g->Key());
    // A key that names no guest selects nothing chosen.
    frame->LocalFormData()->SetField("PARTNER", "no such key");
    // Brings the value just written to the local form data into the combo.
    frame->UpdateField("PARTNER", false);
    EXPECT_EQ(f->fControl->currentIndex(), 0);
    EXPECT_EQ(f->GetData(), "");

    // In the dialog of guest g: g cannot be chosen for itself, nor dropped.
    frame->UserData = g;
    // These two calls stand for a user's choice: the first selects the guest in the combo, the
    // second runs what follows a change of selection. The choice of g ends as an empty value, not
    // as g's key.
    f->SelectObject(g);
    f->SelectionChanged();
    EXPECT_EQ(stored("PARTNER"), "");
    EXPECT_FALSE(f->DragOver({g}));
    TOV_Guest* other = guests->GuestAt(2);
    EXPECT_TRUE(f->DragOver({other}));
    // The combo holds a single guest, so a drag of two is refused although neither of them is g.
    EXPECT_FALSE(f->DragOver({other, guests->GuestAt(3)}));
    f->DragDrop({other});
    EXPECT_EQ(stored("PARTNER"), other->Key());
}

TEST_F(PickersTest, GuestComboFollowsTheGuestList)
{
    auto* f = form<TFormField_GuestCombo>(R"(<field id="PARTNER" type="GUESTCOMBO" width="200"/>)");
    // Counts the entry for no selection too. With n guests this is n + 1, after the new guest n +
    // 2, and after the removal n + 1 again, which the last check relies on.
    const int before = f->fControl->count();
    TOV_Guest* chosen = event->GuestList()->GuestAt(0);
    f->SelectObject(chosen);
    f->SelectionChanged();
    // A new guest shows up at the next use.
    TOV_Guest* added = event->AddNewGuest();
    ASSERT_NE(added, nullptr);
    // The notice only marks the list as changed. The new entry comes with RebuildIfNeeded(), so
    // the order of notice, flag and rebuild matters in the checks below.
    send(TGuestNotifier::lnGuestListChanged);
    EXPECT_TRUE(f->FListChanged);
    f->RebuildIfNeeded();
    EXPECT_EQ(f->fControl->count(), before + 1);
    EXPECT_EQ(f->SelectedObject(), chosen) << "the choice survives a rebuild";
    // The chosen guest deleted elsewhere: the selection goes at once.
    event->RemoveGuest(chosen);
    // Holds the removed guest until the test ends, so here the object is still alive while the
    // combo rebuilds. The next test covers the guest that is freed first.
    std::unique_ptr<TOV_Guest> removed(chosen); // the list gave it back to us
    send(TGuestNotifier::lnGuestListChanged);
    f->RebuildIfNeeded();
    EXPECT_EQ(f->fControl->currentIndex(), 0);
    EXPECT_EQ(f->GetData(), "");
    EXPECT_EQ(f->fControl->count(), before);
}

TEST_F(PickersTest, ObjectsThatGoWhileACombosOrTheFormShowsThemAreNotRead)
{
    // A guest chosen in a combo of the form of another guest; both freed by
    // their owner before any list notice comes (ASan sees every read).
    TPersonList* guests = event->GuestList();
    TOV_Guest* chosen = guests->GuestAt(1);
    TOV_Guest* own = guests->GuestAt(2);
    data.SetField("PARTNER", chosen->Key());
    auto* f = form<TFormField_GuestCombo>(R"(<field id="PARTNER" type="GUESTCOMBO" width="200"/>)");
    // Makes `own` the guest whose form this is. UserData is asked for an object of a given kind
    // and answers null for another kind, as the role check below shows.
    frame->UserData = own;
    ASSERT_EQ(f->GetData(), chosen->Key());
    EXPECT_EQ(frame->UserData.As<TOV_Guest>(), own);
    EXPECT_EQ(frame->UserData.As<TOV_Role>(), nullptr) << "only the kind of object asked for";
    for (TOV_Guest* g : {chosen, own}) {
        event->RemoveGuest(g);
        delete g; // the list gave it back
    }
    // No notice has been sent, so the combo has had no call to rebuild. Its reference to the freed
    // guest must answer null instead of handing out the old address, and GetData() must then give
    // an empty value.
    EXPECT_EQ(f->SelectedObject(), nullptr);
    EXPECT_EQ(f->GetData(), "");
    EXPECT_EQ(frame->UserData.As<TOV_Guest>(), nullptr);
    EXPECT_FALSE(frame->UserData);
    // The form has no guest of its own any more: a drop is refused.
    EXPECT_FALSE(f->DragOver({guests->GuestAt(0)}));
    // The data still came from a combo whose guest is gone. Running the change by hand must store
    // an empty value without reading that guest.
    f->SelectionChanged();
    EXPECT_EQ(stored("PARTNER"), "");
    send(TGuestNotifier::lnGuestListChanged);
    f->RebuildIfNeeded();
    // Both guests have left the list by now, so the rebuilt combo matches the remaining count plus
    // the entry for no selection.
    EXPECT_EQ(f->fControl->count(), guests->count() + 1);
    EXPECT_EQ(f->GetData(), "");

    // A group chosen in a group combo is removed by its list.
    TOV_GuestGroup* group = event->GroupList()->GroupAt(0);
    data.SetField("GROUPID", group->EGroupID());
    auto* g = form<TFormField_GroupCombo>(R"(<field id="GROUPID" type="GROUPCOMBO" width="200"/>)");
    ASSERT_EQ(g->GetData(), group->EGroupID());
    // Unlike the guests above, the group is not given back to the test, so nothing is deleted
    // here. Again no notice is sent before the combo is asked.
    event->GroupList()->RemoveGroup(group);
    EXPECT_EQ(g->SelectedObject(), nullptr);
    EXPECT_EQ(g->GetData(), "");
}

TEST_F(PickersTest, GroupCombo)
{
    TGroupList* groups = event->GroupList();
    ASSERT_GT(groups->count(), 0);
    TOV_GuestGroup* g = groups->GroupAt(0);
    data.SetField("GROUPID", g->EGroupID());
    auto* f = form<TFormField_GroupCombo>(R"(<field id="GROUPID" type="GROUPCOMBO" width="200"/>)");
    EXPECT_EQ(f->fControl->count(), groups->count() + 1);
    EXPECT_EQ(f->fControl->itemText(0), "<no group>");
    // Groups stay in the order of their list, while the guest combo sorts by name. Entry 1 is
    // therefore group 0.
    EXPECT_EQ(f->fControl->itemText(1), groups->GroupNameAt(0)) << "list order";
    EXPECT_EQ(f->GetData(), g->EGroupID());
    // The group list cleared: empty until the next use, which rebuilds.
    send(TGuestNotifier::lnGroupListClearing);
    EXPECT_EQ(f->fControl->count(), 0);
    f->SetData(QString());
    EXPECT_EQ(f->fControl->count(), groups->count() + 1);
    EXPECT_EQ(f->fControl->currentIndex(), 0);
}

TEST_F(PickersTest, RoleCombo)
{
    auto* f = form<TFormField_RoleCombo>(R"(<field id="ROLE" type="ROLECOMBO" width="200"/>)");
    TRoleConfig* config = ProgramRoleConfig();
    // More than the entry for no role is needed. Otherwise the loop would not run, and `some`
    // would still be null when its RoleID() is read below.
    ASSERT_GT(f->fControl->count(), 1);
    EXPECT_EQ(f->fControl->itemText(0), "<no role>");
    TOV_Role* some = nullptr;
    for (int i = 1; i < f->fControl->count(); ++i) {
        // The entry's data holds a reference to the role, which RefTarget() turns back into a
        // pointer, or into null if it is no role.
        TOV_Role* r = RefTarget<TOV_Role>(f->fControl->itemData(i));
        ASSERT_NE(r, nullptr);
        // Roles with the id 0 and roles of guest groups must not be offered.
        EXPECT_NE(r->RoleID(), 0);
        EXPECT_NE(r->RoleType(), rtGuestGroupRole);
        // Entry 0 is the one for no role and stands outside the sorting, so comparing neighbours
        // starts with entries 1 and 2.
        if (i > 1) {
            EXPECT_LE(
                QString::localeAwareCompare(f->fControl->itemText(i - 1).toLower(), f->fControl->itemText(i).toLower()),
                0);
        }
        some = r;
    }
    // The field's value is the role's id written as a number. An id that no entry has, such as the
    // one further below, leaves the value empty.
    f->SetData(QString::number(some->RoleID()));
    EXPECT_EQ(f->GetData(), QString::number(some->RoleID()));
    f->SetData("999999");
    EXPECT_EQ(f->GetData(), "");
    // One role of no group is taken by a drop; two are refused.
    TRoleDragObject one(some);
    EXPECT_TRUE(f->DragOver(one));
    f->DragDrop(one);
    EXPECT_EQ(stored("ROLE"), QString::number(some->RoleID()));
    TRoleDragObject two(some);
    two.AddRole(config->RoleList()->RoleAt(0));
    EXPECT_FALSE(f->DragOver(two));
}

TEST_F(PickersTest, ImageComboAndImageList)
{
    auto* f = form<TFormField_ImageCombo>(R"(<field id="IMG" type="IMAGECOMBO" images="groupimages"/>)");
    ASSERT_NE(f, nullptr);
    // The images attribute of the field selects this mode, which limits the combo to group images.
    EXPECT_EQ(f->fMode, TFormField_ImageCombo::icmGroups);
    TOV_RoleImageList* images = ProgramRoleConfig()->RoleImageList();
    for (int i = 0; i < f->fControl->count(); ++i) {
        TOV_RoleImage* img = nullptr;
        // The entry's text is the image's id, so the image is looked up by number. An entry
        // without a matching image leaves `img` null and ends the test.
        for (int j = 0; j < images->count(); ++j)
            if (images->ImageAt(j)->ImageId() == f->fControl->itemText(i).toInt())
                img = images->ImageAt(j);
        ASSERT_NE(img, nullptr);
        EXPECT_TRUE(img->IsGroupImage());
    }
    // The loop above passes without checking anything when the combo is empty, so this makes sure
    // there was something to check.
    ASSERT_GT(f->fControl->count(), 0);
    {
        const QString id = f->fControl->itemText(0);
        f->SetData(id);
        EXPECT_EQ(f->GetData(), id);
        // Clearing stores the empty value by itself, with no call of SelectionChanged() as the
        // guest combo's tests make.
        f->ClearSelection();
        EXPECT_EQ(stored("IMG"), "");
    }
    f->SetData("70000");
    EXPECT_EQ(f->GetData(), "");

    // An image list shows the picture of the value's key.
    QImage pic(8, 6, QImage::Format_RGB32);
    pic.fill(Qt::red);
    // QImage::save() does not create folders, so the path has to be there first.
    QDir().mkpath(program("images/roles"));
    ASSERT_TRUE(pic.save(program("images/roles/a.png")));
    // An option is written as key and file name with a bar between them. A has the picture saved
    // above, while B has a key but no file.
    auto* l = form<TFormField_ImageList>(R"(<field id="PIC" type="IMAGELIST">
                                              <option choice="A|a.png"/><option choice="B|"/></field>)");
    ASSERT_NE(l, nullptr);
    // The lower-case value finds the option A, so case does not count. The control takes the
    // picture's size of 8 by 6, which shows that this very file was loaded.
    l->SetData("a");
    EXPECT_EQ(l->ShownIndex(), 0);
    EXPECT_EQ(l->fControl->size(), QSize(8, 6));
    // B is a known key without a picture and C is no key at all. Both end with the index -1.
    l->SetData("B");
    EXPECT_EQ(l->ShownIndex(), -1);
    l->SetData("C");
    EXPECT_EQ(l->ShownIndex(), -1);
}

TEST_F(PickersTest, GuestListTakesDroppedGuests)
{
    TPersonList* guests = event->GuestList();
    TOV_Guest* a = guests->GuestAt(0);
    TOV_Guest* b = guests->GuestAt(1);
    TOV_Guest* c = guests->GuestAt(2);
    // The last key belongs to no guest. It must survive in the stored value although the list
    // shows no line for it.
    data.SetField("GUESTS", a->Key() + "|" + b->Key() + "|999999");
    auto* f = form<TFormField_GuestList>(R"(<field id="GUESTS" type="GUESTLIST" width="200" height="100"/>)");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->fControl->count(), 2) << "a key the event does not hold shows nothing";
    f->DragDrop({c});
    // A dropped guest goes to the end of the stored value, behind the unknown key, which keeps its
    // place.
    EXPECT_EQ(stored("GUESTS"), a->Key() + "|" + b->Key() + "|999999|" + c->Key());
    // The guest list accepts duplicates, unlike the role list. The lines go from 2 to 3 with the
    // first drop and to 4 with this one.
    f->DragDrop({c});
    EXPECT_EQ(f->fControl->count(), 4) << "the same guest again";
    // Several guests at once: accepted, nothing added.
    EXPECT_TRUE(f->DragOver({a, b}));
    f->DragDrop({a, b});
    EXPECT_EQ(f->fControl->count(), 4);
}

// Sends real drag and drop events to the control's widget, where the other tests call DragOver()
// and DragDrop() directly. This also covers the step from mime data to guests.
TEST_F(PickersTest, GuestFieldsTakeGuestsDraggedOntoThem)
{
    TPersonList* guests = event->GuestList();
    TOV_Guest* self = guests->GuestAt(0);
    TOV_Guest* a = guests->GuestAt(1);
    TOV_Guest* b = guests->GuestAt(2);
    // Carries a valid guest key, but as plain text. That alone must not pass for a guest drag.
    QMimeData foreign;
    foreign.setText(a->Key());
    struct Case {
        const char* field;
        QString value; // stored after a's drop
    };
    // Both cases start with b. The combo replaces it with a, while the list appends a behind it.
    const Case cases[] = {
        {R"(<field id="F" type="GUESTCOMBO" width="200"/>)", a->Key()},
        {R"(<field id="F" type="GUESTLIST" width="200" height="80"/>)", b->Key() + "|" + a->Key()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // The same data set serves both cases, so the start value is set again for each.
        data.SetField("F", b->Key());
        form<TFormField>(QString::fromLatin1(c.field));
        frame->UserData = self;
        frame->SetDataSet(&data);
        QWidget* target = frame->GetField("F")->GetWinControl();
        // A list widget is a scroll area, and Qt delivers drag events to its viewport, not to the
        // outer widget. A combo box has no viewport and is used directly.
        if (auto* view = qobject_cast<QAbstractScrollArea*>(target))
            target = view->viewport();
        // Nothing but the program's guest drags, and no drops on a form
        // that is not being edited.
        EXPECT_EQ(SendDragAndDrop(target, foreign), std::make_pair(false, false));
        frame->SetFormEnabled(false);
        // The very drag that succeeds after enabling the form again is refused here, so the
        // refusal comes from the disabled form and not from the drag.
        EXPECT_EQ(SendDragAndDrop(target, *GuestDragMime({a})), std::make_pair(false, false));
        EXPECT_EQ(stored("F"), b->Key());
        frame->SetFormEnabled(true);
        EXPECT_EQ(SendDragAndDrop(target, *GuestDragMime({a})), std::make_pair(true, true));
        EXPECT_EQ(stored("F"), c.value);
    }
}

TEST_F(PickersTest, RoleListTakesDroppedRolesAndLosesThemWithDelete)
{
    TOV_RoleList* roles = ProgramRoleConfig()->RoleList();
    std::vector<TOV_Role*> some;
    // Collects the first three roles with an id other than 0, which gives three different entries
    // to store.
    for (int i = 0; i < roles->count() && some.size() < 3; ++i)
        if (roles->RoleAt(i)->RoleID() != 0)
            some.push_back(roles->RoleAt(i));
    ASSERT_EQ(some.size(), 3u);
    const QString id0 = QString::number(some[0]->RoleID());
    const QString id1 = QString::number(some[1]->RoleID());
    const QString id2 = QString::number(some[2]->RoleID());
    // The x in the middle is no role, so the list shows two lines for three stored entries.
    data.SetField("ROLES", id0 + "|x|" + id1);
    auto* f = form<TFormField_RoleList>(R"(<field id="ROLES" type="ROLELIST" width="200" height="100"/>)");
    EXPECT_EQ(f->fControl->count(), 2);
    TRoleDragObject again(some[0]);
    f->DragDrop(again);
    EXPECT_EQ(stored("ROLES"), id0 + "|x|" + id1) << "a listed role is not added twice";
    f->DragDrop(TRoleDragObject(some[2]));
    EXPECT_EQ(stored("ROLES"), id0 + "|x|" + id1 + "|" + id2);
    // Selects rows of the list, which are not positions in the stored value. The rows are id0, id1
    // and id2, but the value is id0, x, id1, id2, so row 2 is the fourth entry. Deletion must map
    // between the two and leave x alone.
    f->fControl->item(0)->setSelected(true);
    f->fControl->item(2)->setSelected(true);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // sendEvent() delivers at once, so the event can live on the stack and the result can be
    // checked in the next statement.
    QCoreApplication::sendEvent(f->fControl, &del);
    EXPECT_EQ(stored("ROLES"), "x|" + id1) << "an entry that is no role stays";
    // A disabled list takes no drops.
    f->SetEnabled(false);
    EXPECT_FALSE(f->DragOver(again));
}

TEST_F(PickersTest, RelationGridKeepsEveryRelation)
{
    TPersonList* guests = event->GuestList();
    // The test reaches up to index 8 and so needs nine guests, more than the fixture asks for.
    ASSERT_GT(guests->count(), 8);
    TOV_Guest* self = guests->GuestAt(0);
    // Covers the ways an entry can look: one with H3, one without a strength, and five with L2
    // from the loop over indexes 3 to 7. That makes seven relations.
    QStringList entries{guests->GuestAt(1)->Key() + ":H3", guests->GuestAt(2)->Key()};
    for (int i = 3; i < 8; ++i)
        entries << guests->GuestAt(i)->Key() + ":L2";
    data.SetField("RELATIONS", entries.join("|"));
    load(R"(<form><PAGE id="P" description="P">
        <field id="RELATIONS" type="RELATIONGRID" width="250"/></PAGE></form>)");
    // The guest being edited is set before the grid is built, which form() cannot do, so the steps
    // are written out here.
    frame->UserData = self;
    frame->BuildForm();
    frame->FitSize();
    frame->SetDataSet(&data);
    auto* f = dynamic_cast<TFormField_RelationGrid*>(frame->GetField("RELATIONS"));
    ASSERT_NE(f, nullptr);
    // Without a factory of the program's relation editor: the plain grid.
    auto* grid = dynamic_cast<TPlainRelationsGrid*>(f->Fcontrol);
    ASSERT_NE(grid, nullptr);
    QSize size;
    ASSERT_TRUE(f->GetControlSize(size));
    EXPECT_EQ(size.height(), 115);
    // Seven relations in a grid of five visible rows: all kept.
    ASSERT_EQ(grid->RelationCount(), 7);
    // The strengths the user sees: a spin box in the second column.
    const auto strength = [grid](int row) { return qobject_cast<QSpinBox*>(grid->Table()->cellWidget(row, 1)); };
    ASSERT_NE(strength(1), nullptr);
    // H strengths are negative numbers in the spin box, so H3 shows as -3. An entry without a
    // strength starts at 5.
    EXPECT_EQ(strength(0)->value(), -3);
    EXPECT_EQ(strength(1)->value(), 5);
    const QString written = f->GetData();
    EXPECT_EQ(ReadBarList(written).size(), 7);
    // The default strength is written out when the value is read back, so a bare key returns as
    // key:L5.
    EXPECT_EQ(ReadBarList(written).at(1), guests->GuestAt(2)->Key() + ":L5");
    EXPECT_EQ(ReadBarList(written).at(0), guests->GuestAt(1)->Key() + ":H3");
    // A strength changed in the grid reaches the form's data.
    strength(1)->setValue(0);
    EXPECT_EQ(ReadBarList(stored("RELATIONS")).at(1), guests->GuestAt(2)->Key() + ":H0");
    EXPECT_EQ(grid->RelationCount(), 7);

    // The edited guest cannot be dropped; another guest is invited and related.
    EXPECT_FALSE(f->DragOver({self}));
    TOV_Guest* other = guests->GuestAt(8);
    EXPECT_TRUE(f->DragOver({other}));
    // Takes the invitation away first, so that the drop has something to change.
    other->SetInvited(false);
    f->DragDrop({other});
    EXPECT_TRUE(other->Invited());
    EXPECT_EQ(grid->RelationCount(), 8);
    // A dropped guest is appended with the same default strength as an entry without one.
    EXPECT_TRUE(stored("RELATIONS").endsWith(other->Key() + ":L5"));
}

TEST_F(PickersTest, ImportGridMapsColumnsToProgramFields)
{
    CreateFieldCatalogues();
    // The position in the list is the column number. The empty third entry is a column without a
    // field, and it must be kept so that the fourth does not move up.
    data.SetField("MAP", "FIRSTNAME,SURNAME,,NUM_OF_AUTOESCORTS");
    auto* f = form<TFormField_ImportGrid>(R"(<field id="MAP" type="IMPORTGRID" width="400" height="120"/>)");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->fGridMode, gmPerson);
    EXPECT_EQ(f->Fcontrol->DrawGrid1->columnCount(), 4);
    EXPECT_EQ(f->GetData(), "FIRSTNAME,SURNAME,,NUM_OF_AUTOESCORTS");

    // The lines to import: the first skipped, quotes keep separators.
    const QStringList lines{"First;Last;Info", "Anna;Berger;\"a;b\"", "Ben;Roth;  ;x;y"};
    f->SetImportData(nullptr, u';', u'\0', true);
    EXPECT_EQ(f->Fcontrol->DrawGrid1->rowCount(), 1) << "no lines, no change";
    f->SetImportData(&lines, u';', u'\0', true);
    QTableWidget* g = f->Fcontrol->DrawGrid1;
    // The widest line sets the number of columns, here 5. Three lines less the skipped first one
    // leave two rows.
    EXPECT_EQ(g->columnCount(), 5);
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->item(0, 2)->text(), "a;b");
    EXPECT_EQ(g->item(1, 2)->text(), "") << "blank values show empty";
    // The trailing comma is the new fifth column, which has no field yet.
    EXPECT_EQ(f->GetData(), "FIRSTNAME,SURNAME,,NUM_OF_AUTOESCORTS,") << "the mapping of the columns that stay";

    // A field feeds one column; the choice reaches the form's data.
    f->Fcontrol->SelectColumn(4, "SURNAME");
    EXPECT_EQ(stored("MAP"), "FIRSTNAME,,,NUM_OF_AUTOESCORTS,SURNAME");

    auto* group = form<TFormField_ImportGrid>(R"(<field id="MAP" type="IMPORTGRID" gridmode="group"/>)");
    EXPECT_EQ(group->fGridMode, gmGroup);
    QStringList ids;
    for (const auto& c : group->Fcontrol->Choices())
        ids << c.first;
    EXPECT_TRUE(ids.contains("NUM_OF_GROUPMALES"));
    EXPECT_FALSE(ids.contains("NUM_OF_AUTOESCORTS"));
    const QStringList groupFields = ReadCommaList(GroupDatasetFields()->GetFieldNames());
    ASSERT_FALSE(groupFields.isEmpty());
    // The check starts with the fifth choice. From there on, each id must be a field of the group
    // catalogue, which was checked above to be filled.
    for (const QString& id : ids.mid(4))
        EXPECT_TRUE(groupFields.contains(id)) << id.toStdString();
}

// Builds six picker kinds together on one page and saves a picture of them. The picture is not
// compared with anything; what is checked is that building reports no errors.
TEST_F(PickersTest, Picture)
{
    TOV_Guest* g = event->GuestList()->GuestAt(1);
    data.SetField("PARTNER", g->Key());
    data.SetField("GROUPID", event->GroupList()->GroupAt(0)->EGroupID());
    data.SetField("GUESTS", event->GuestList()->GuestAt(2)->Key() + "|" + event->GuestList()->GuestAt(3)->Key());
    data.SetField("RELATIONS", event->GuestList()->GuestAt(4)->Key() + ":H2|" + event->GuestList()->GuestAt(5)->Key());
    load(R"(<form><PAGE id="P" description="Pickers">
        <field id="PARTNER" type="GUESTCOMBO" description="Partner" label-width="80" width="200"/><br/>
        <field id="GROUPID" type="GROUPCOMBO" description="Group" label-width="80" width="200"/><br/>
        <field id="ROLE" type="ROLECOMBO" description="Role" label-width="80" width="200"/><br/>
        <field id="IMG" type="IMAGECOMBO" description="Image" label-width="80"/><br/>
        <field id="GUESTS" type="GUESTLIST" label-width="80" width="200" height="60"/><br/>
        <field id="RELATIONS" type="RELATIONGRID" description="Relations" label-width="80" width="200"/>
        </PAGE></form>)");
    frame->BuildForm();
    frame->FitSize();
    frame->SetDataSet(&data);
    EXPECT_TRUE(frame->BuildErrors().isEmpty());
    frame->show();
    QDir().mkpath(OV_BINARY_DIR "/pictures");
    frame->grab().save(OV_BINARY_DIR "/pictures/field_pickers.png", "PNG");
}

} // namespace
