// The field chooser (FIELDSEL): specs in and out, moving, showing and
// hiding fields, widths kept in range, the mapped names, and the field in a
// form with the sample event's guest fields.

#include "formstestenv.h"

#include "controls/numericedit.h"
#include "dynforms/fieldselect.h"
#include "event/fields.h"

#include <QAction>
#include <QListWidget>

namespace {

class FieldSelTest : public FormsTest {
protected:
    // Reads the shown texts in list order, so one comparison covers both the naming and the order
    // of the rows.
    static QStringList captions(TFieldSelListBox& b)
    {
        QStringList out;
        for (int i = 0; i < b.CheckListBox1->count(); ++i)
            out << b.CheckListBox1->item(i)->text();
        return out;
    }
};

TEST_F(FieldSelTest, SpecsListCheckedFieldsAndComeBackInListOrder)
{
    TFieldSelListBox b;
    int changes = 0;
    b.OnChange = [&] { ++changes; };
    // A spec reads name:shown:width, with an optional fourth part whose 0 greys the row. Missing
    // parts are filled in: C alone comes back as C:0:100, hidden and 100 wide. B keeps its fourth
    // part when written out.
    b.SetFields("A:1:80,B:0:120:0,C");
    ASSERT_EQ(b.CheckListBox1->count(), 3);
    EXPECT_EQ(b.CheckListBox1->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(b.CheckListBox1->item(1)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(b.CheckListBox1->item(1)->flags() & Qt::ItemIsEnabled) << "B is greyed";
    EXPECT_EQ(b.FieldAt(2)->Width(), 100);
    EXPECT_EQ(b.GetFields(), "A:1:80,B:0:120:0,C:0:100");

    b.CheckListBox1->setCurrentRow(0);
    EXPECT_EQ(b.WidthEdit->text(), "80");
    EXPECT_FALSE(b.FIELDSEL_MOVEUP->isEnabled()) << "the first item cannot move up";
    EXPECT_FALSE(b.FIELDSEL_SHOWFIELD->isEnabled());
    b.FIELDSEL_HIDEFIELD->trigger();
    EXPECT_EQ(b.GetFields(), "A:0:80,B:0:120:0,C:0:100");
    // The count is still one after SetFields and setCurrentRow, so neither of them reports a
    // change; hiding A does.
    EXPECT_EQ(changes, 1);

    // C cannot move up above the disabled B, nor B itself.
    b.CheckListBox1->setCurrentRow(2);
    EXPECT_FALSE(b.FIELDSEL_MOVEUP->isEnabled());
    // Calls the move directly, past the disabled action, so the method itself has to refuse to
    // pass the greyed B.
    b.MoveSelected(-1);
    EXPECT_EQ(b.GetFields(), "A:0:80,B:0:120:0,C:0:100");
    b.CheckListBox1->setCurrentRow(1);
    EXPECT_FALSE(b.FIELDSEL_MOVEDOWN->isEnabled());
    EXPECT_FALSE(b.FIELDSEL_HIDEFIELD->isEnabled() || b.FIELDSEL_SHOWFIELD->isEnabled());

    b.SetFields("X:1:50,Y:1:60,Z:0:70");
    b.CheckListBox1->setCurrentRow(2);
    b.FIELDSEL_MOVEUP->trigger();
    EXPECT_EQ(b.GetFields(), "X:1:50,Z:0:70,Y:1:60");
    EXPECT_EQ(b.CheckListBox1->currentRow(), 1) << "the moved field stays selected";
    // Ticking the box shows the field.
    b.CheckListBox1->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(b.GetFields(), "X:1:50,Z:1:70,Y:1:60");
    // The specs just reported come back: the list keeps its selection.
    b.SetFields(b.GetFields().toLower());
    EXPECT_EQ(b.CheckListBox1->currentRow(), 1);
}

TEST_F(FieldSelTest, TypedWidthsStayInTheSpinRange)
{
    TFieldSelListBox b;
    b.SetFields("A:1:80");
    b.CheckListBox1->setCurrentRow(0);
    // The cases share one box, so each starts from the width the one before left. 9999 is cut to
    // 500 and 5 raised to 10; abc expects 10, which is both the lower limit and the width left by
    // 5.
    const std::pair<const char*, int> cases[] = {{"120", 120}, {"9999", 500}, {"5", 10}, {"abc", 10}};
    for (const auto& [typed, width] : cases) {
        b.WidthEdit->setText(typed);
        // Raised by hand, so that the box takes over the width without focus or key events.
        emit b.WidthEdit->valueChanged();
        EXPECT_EQ(b.FieldAt(0)->Width(), width) << typed;
        EXPECT_EQ(b.WidthEdit->text(), QString::number(width)) << typed;
    }
}

TEST_F(FieldSelTest, MappedFieldsShowTheirProgramFields)
{
    // The language file has to be written before the switch, so that its texts are there to be
    // loaded.
    writeConfig("ovlang_EN.ini", "[DATA_TEXT]\nFIRSTNAME=First name\nSURNAME=Last name\n");
    SwitchLanguage("EN");
    TFieldSelListBox b;
    b.SetFields("vorname:1:80,nachname:1:80,ort:0:80");
    EXPECT_EQ(captions(b), QStringList({"vorname", "nachname", "ort"}));
    // Pairs read program field=database field, while the list holds database names, so the lookup
    // goes from right to left: vorname finds FIRSTNAME, whose text is "First name". Without a
    // pair, ort keeps its own name.
    b.SetfieldMapping("FIRSTNAME=vorname,SURNAME=nachname");
    EXPECT_EQ(captions(b), QStringList({"First name", "Last name", "ort"}));
    EXPECT_EQ(b.CheckListBox1->item(0)->foreground().color(), QColor(Qt::blue));
    b.SetfieldMapping("");
    EXPECT_EQ(captions(b), QStringList({"vorname", "nachname", "ort"}));
}

TEST_F(FieldSelTest, TheFormFieldStoresTheSpecsAndTakesTheMappingFromItsLocalField)
{
    // The fieldmap attribute holds the id of a data field, and the mapping text is read from
    // there.
    auto frame = build(R"(<form><PAGE id="P" description="Columns">
        <field id="FSEL_FIELDS" type="FIELDSEL" fieldmap="FSEL_FIELDMAP" width="340" height="260"/>
        </PAGE></form>)");
    ASSERT_TRUE(frame->BuildErrors().isEmpty()) << frame->BuildErrors().join(";").toStdString();
    TGenericDataSet data;
    data.SetField("FSEL_FIELDS", "NAME:1:200:0,TABLEID:1:100,SEATNUMBER:0:60");
    data.SetField("FSEL_FIELDMAP", "NAME=gast");
    frame->SetDataSet(&data);
    auto* f = static_cast<TFormField_FieldSel*>(frame->GetField("FSEL_FIELDS"));
    ASSERT_TRUE(f && f->FControl);
    EXPECT_EQ(f->FControl->CheckListBox1->count(), 3);
    EXPECT_EQ(f->FControl->CheckListBox1->item(0)->text(), "NAME")
        << "NAME is a program field, not a mapped database field";
    f->FControl->CheckListBox1->setCurrentRow(2);
    f->FControl->FIELDSEL_SHOWFIELD->trigger();
    EXPECT_EQ(frame->LocalFormData()->GetField("FSEL_FIELDS"), "NAME:1:200:0,TABLEID:1:100,SEATNUMBER:1:60");
    EXPECT_TRUE(frame->IsModified());
    frame->show();
    SaveFormPicture(*frame, "field_fieldsel");
}

} // namespace
