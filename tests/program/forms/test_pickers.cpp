// Guest, group, role and image pickers over the sample event: the items,
// the values, the listeners' messages and drops.

#include "program/event/eventtestenv.h"

#include "dynforms/dynframe.h"
#include "dynforms/pickerfields.h"
#include "foundation/listchangeevent.h"
#include "foundation/mainform.h"

#include <QComboBox>
#include <QCoreApplication>

namespace {

class PickersTest : public EventTest {
protected:
    std::unique_ptr<TdynamicFrame> frame;
    TGenericDataSet data;

    void SetUp() override
    {
        EventTest::SetUp();
        shippedConfig();
        open(ReadAll(SourceFile("examples/sample_wedding.ove")));
        ASSERT_NE(event, nullptr);
        ASSERT_GT(event->GuestList()->count(), 3);
    }

    template <class F>
    F* form(const QString& field)
    {
        frame = std::make_unique<TdynamicFrame>();
        frame->LoadFormText("TEST", "<form><PAGE id=\"P\" description=\"P\">" + field + "</PAGE></form>");
        frame->BuildForm();
        frame->FitSize();
        frame->SetDataSet(&data);
        return dynamic_cast<F*>(frame->Pages().at(0)->Fields().at(0));
    }
    QString stored(const QString& id) { return frame->LocalFormData()->GetField(id); }
    static void send(TObjectComboField* f, int message)
    {
        const auto& lists = {&MainForm()->GuestListChangeListeners(), &MainForm()->GroupListChangeListeners(),
                             &MainForm()->RoleListChangeListeners()};
        for (const TListenerList* l : lists)
            l->Send(message);
        (void)f;
    }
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
    ASSERT_EQ(f->fControl->count(), guests->count() + 1);
    EXPECT_EQ(f->fControl->itemText(0), "<no selection>");
    QStringList names = texts(f->fControl).mid(1);
    QStringList sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(f->GetData(), g->Key());
    // A key that names no guest selects nothing chosen.
    frame->LocalFormData()->SetField("PARTNER", "no such key");
    frame->UpdateField("PARTNER", false);
    EXPECT_EQ(f->fControl->currentIndex(), 0);
    EXPECT_EQ(f->GetData(), "");

    // In the dialog of guest g: g cannot be chosen for itself, nor dropped.
    frame->UserData = g;
    f->SelectObject(g);
    f->SelectionChanged();
    EXPECT_EQ(stored("PARTNER"), "");
    EXPECT_FALSE(f->DragOver({g}));
    TOV_Guest* other = guests->GuestAt(2);
    EXPECT_TRUE(f->DragOver({other}));
    EXPECT_FALSE(f->DragOver({other, guests->GuestAt(3)}));
    f->DragDrop({other});
    EXPECT_EQ(stored("PARTNER"), other->Key());
}

TEST_F(PickersTest, GuestComboFollowsTheGuestList)
{
    auto* f = form<TFormField_GuestCombo>(R"(<field id="PARTNER" type="GUESTCOMBO" width="200"/>)");
    const int before = f->fControl->count();
    TOV_Guest* chosen = event->GuestList()->GuestAt(0);
    f->SelectObject(chosen);
    f->SelectionChanged();
    // A new guest shows up at the next use.
    TOV_Guest* added = event->AddNewGuest();
    ASSERT_NE(added, nullptr);
    send(f, OV_MSG_GUESTLIST_CHANGED);
    EXPECT_TRUE(f->FListChanged);
    f->RebuildIfNeeded();
    EXPECT_EQ(f->fControl->count(), before + 1);
    EXPECT_EQ(f->SelectedObject(), chosen) << "the choice survives a rebuild";
    // The chosen guest deleted elsewhere: the selection goes at once.
    event->RemoveGuest(chosen);
    send(f, OV_MSG_GUESTLIST_CHANGED);
    f->RebuildIfNeeded();
    EXPECT_EQ(f->fControl->currentIndex(), 0);
    EXPECT_EQ(f->GetData(), "");
    EXPECT_EQ(f->fControl->count(), before);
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
    EXPECT_EQ(f->fControl->itemText(1), groups->GroupNameAt(0)) << "list order";
    EXPECT_EQ(f->GetData(), g->EGroupID());
    // The group list cleared: empty until the next use, which rebuilds.
    send(f, OV_MSG_GROUPLIST_CLEARING);
    EXPECT_EQ(f->fControl->count(), 0);
    f->SetData(QString());
    EXPECT_EQ(f->fControl->count(), groups->count() + 1);
    EXPECT_EQ(f->fControl->currentIndex(), 0);
}

TEST_F(PickersTest, RoleCombo)
{
    auto* f = form<TFormField_RoleCombo>(R"(<field id="ROLE" type="ROLECOMBO" width="200"/>)");
    TRoleConfig* config = MainForm()->RoleConfig();
    ASSERT_GT(f->fControl->count(), 1);
    EXPECT_EQ(f->fControl->itemText(0), "<no role>");
    TOV_Role* some = nullptr;
    for (int i = 1; i < f->fControl->count(); ++i) {
        auto* r = static_cast<TOV_Role*>(f->fControl->itemData(i).value<void*>());
        ASSERT_NE(r, nullptr);
        EXPECT_NE(r->RoleID(), 0);
        EXPECT_NE(r->RoleType(), rtGuestGroupRole);
        if (i > 1)
            EXPECT_LE(
                QString::localeAwareCompare(f->fControl->itemText(i - 1).toLower(), f->fControl->itemText(i).toLower()),
                0);
        some = r;
    }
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
    EXPECT_EQ(f->fMode, TFormField_ImageCombo::icmGroups);
    TOV_RoleImageList* images = MainForm()->RoleConfig()->RoleImageList();
    for (int i = 0; i < f->fControl->count(); ++i) {
        TOV_RoleImage* img = nullptr;
        for (int j = 0; j < images->count(); ++j)
            if (images->ImageAt(j)->ImageId() == f->fControl->itemText(i).toInt())
                img = images->ImageAt(j);
        ASSERT_NE(img, nullptr);
        EXPECT_TRUE(img->IsGroupImage());
    }
    ASSERT_GT(f->fControl->count(), 0);
    {
        const QString id = f->fControl->itemText(0);
        f->SetData(id);
        EXPECT_EQ(f->GetData(), id);
        f->ClearSelection();
        EXPECT_EQ(stored("IMG"), "");
    }
    f->SetData("70000");
    EXPECT_EQ(f->GetData(), "");

    // An image list shows the picture of the value's key.
    QImage pic(8, 6, QImage::Format_RGB32);
    pic.fill(Qt::red);
    QDir().mkpath(program("images/roles"));
    ASSERT_TRUE(pic.save(program("images/roles/a.png")));
    auto* l = form<TFormField_ImageList>(R"(<field id="PIC" type="IMAGELIST">
                                              <option choice="A|a.png"/><option choice="B|"/></field>)");
    ASSERT_NE(l, nullptr);
    l->SetData("a");
    EXPECT_EQ(l->ShownIndex(), 0);
    EXPECT_EQ(l->fControl->size(), QSize(8, 6));
    l->SetData("B");
    EXPECT_EQ(l->ShownIndex(), -1);
    l->SetData("C");
    EXPECT_EQ(l->ShownIndex(), -1);
}

TEST_F(PickersTest, Picture)
{
    TOV_Guest* g = event->GuestList()->GuestAt(1);
    data.SetField("PARTNER", g->Key());
    data.SetField("GROUPID", event->GroupList()->GroupAt(0)->EGroupID());
    frame = std::make_unique<TdynamicFrame>();
    frame->LoadFormText("TEST", R"(<form><PAGE id="P" description="Pickers">
        <field id="PARTNER" type="GUESTCOMBO" description="Partner" label-width="80" width="200"/><br/>
        <field id="GROUPID" type="GROUPCOMBO" description="Group" label-width="80" width="200"/><br/>
        <field id="ROLE" type="ROLECOMBO" description="Role" label-width="80" width="200"/><br/>
        <field id="IMG" type="IMAGECOMBO" description="Image" label-width="80"/>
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
