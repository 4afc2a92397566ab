// The forms' newer controls built offscreen with the sample event, each
// written as a picture into the build folder's pictures/.

#include "program/event/eventtestenv.h"

#include "controls/celleditors.h"
#include "controls/numericedit.h"
#include "controls/ovcrossgrid.h"
#include "controls/ovstringgrid.h"
#include "dynforms/dynframe.h"
#include "dynforms/fieldkinds.h"
#include "dynforms/gridfields.h"
#include "foundation/mainform.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QStandardItemModel>

namespace {

void samplePicture(QWidget& w, const QString& name)
{
    QDir().mkpath(OV_BINARY_DIR "/pictures");
    w.grab().save(QStringLiteral(OV_BINARY_DIR "/pictures/") + name + ".png", "PNG");
}

class SamplePictures : public EventTest {
protected:
    void SetUp() override
    {
        EventTest::SetUp();
        shippedConfig();
        open(ReadAll(SourceFile("examples/sample_wedding.ove")));
        ASSERT_NE(event, nullptr);
        ASSERT_GT(event->GuestList()->count(), 5);
    }
    TOV_Guest* guest(int i) { return event->GuestList()->GuestAt(i); }
};

TEST_F(SamplePictures, AmountFields)
{
    mainForm.FSystemData()->SetField("SYS_CURRENCY", "EUR");
    auto frame = std::make_unique<TdynamicFrame>();
    frame->LoadFormText("TEST", R"X(<form><PAGE id="P" description="Gifts">
        <field id="GIFT_1_EUR" type="MONEY" description="Gift" label-width="90" width="120"/><br/>
        <field id="GIFT_2_EUR" type="AMOUNT" description="Flowers" label-width="90" width="120"/><br/>
        <field id="GIFT_SUM_EUR" type="AMOUNT" description="Total" label-width="90" width="120"
               formula="SUM(GIFT_,_EUR)"/></PAGE></form>)X");
    frame->BuildForm();
    frame->FitSize();
    TGenericDataSet data;
    data.SetField("GIFT_1_EUR", "1250");
    data.SetField("GIFT_2_EUR", "89.9");
    frame->SetDataSet(&data);
    frame->GetField("GIFT_1_EUR")->DataChanged();
    frame->show();
    EXPECT_EQ(frame->LocalFormData()->GetField("GIFT_SUM_EUR"), "1339.90");
    samplePicture(*frame, "field_amount");
}

TEST_F(SamplePictures, GridWithCellEditors)
{
    TOVStringGrid grid;
    const int rows = std::min(event->GuestList()->count(), 8);
    grid.setColumnCount(4);
    grid.setRowCount(rows);
    grid.setHorizontalHeaderLabels({"Name", "Sex", "Age", "Invited"});
    for (int r = 0; r < rows; ++r) {
        grid.SetCell(0, r, guest(r)->GuestName());
        grid.SetCell(1, r, guest(r)->GetRawFieldValue("GENDER") == "FEMALE" ? "Female" : "Male");
        grid.SetCell(2, r, QString::number(20 + 3 * r));
        grid.SetCell(3, r, r % 3 ? "yes" : "no");
    }
    TOVComboCellEditor sex;
    sex.SetItems({"Male", "Female"});
    TOVNumericCellEditor age;
    age.SetShowSpinEdit(true);
    age.SetMaxValue(120);
    TCheckBoxCellEditor invited;
    invited.OnSetState = [&](TCheckBoxCellEditor* s) {
        s->SetState(grid.Cell(3, grid.currentRow()) == "yes" ? cbChecked : cbUnchecked);
    };
    grid.setItemDelegateForColumn(1, &sex);
    grid.setItemDelegateForColumn(2, &age);
    grid.setItemDelegateForColumn(3, &invited);
    grid.setColumnWidth(0, 170);
    grid.resize(460, 260);
    grid.show();
    grid.setCurrentCell(2, 2);
    grid.edit(grid.model()->index(2, 2));
    ASSERT_TRUE(age.Inplace());
    QApplication::processEvents();
    samplePicture(grid, "grid_celleditors");
    EXPECT_EQ(age.Inplace()->text(), "26");
}

TEST_F(SamplePictures, CrossGrid)
{
    const int n = std::min(event->GuestList()->count(), 6);
    QStandardItemModel model(n, n);
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << guest(i)->GuestName();
    model.setHorizontalHeaderLabels(names);
    model.setVerticalHeaderLabels(names);
    for (int i = 0; i < n; ++i)
        model.setItem(i, (i + 1) % n, new QStandardItem("+"));
    TOVCrossGrid g;
    g.setModel(&model);
    for (int i = 0; i < n; ++i)
        g.setColumnWidth(i, 40);
    g.resize(80 + 40 * n + 4, 80 + 30 * n + 4);
    g.show();
    QApplication::processEvents();
    samplePicture(g, "crossgrid");
    EXPECT_FALSE(g.CellRect(n, n).isEmpty());
}

TEST_F(SamplePictures, ImportDialogWithTheSampleGuests)
{
    QDir(programDir.path()).mkpath("config/forms");
    WriteFile(program("config/forms/IMP_CONFIG_EN.xml"), ReadAll(SourceFile("config/forms/IMP_CONFIG_EN.xml")));
    auto frame = std::make_unique<TdynamicFrame>();
    frame->LoadForm2("IMP_CONFIG");
    frame->BuildForm();
    frame->FitSize();
    ASSERT_TRUE(frame->BuildErrors().isEmpty()) << frame->BuildErrors().join(";").toStdString();
    TGenericDataSet data;
    data.SetField("IMP_FIELDSEP", ";");
    data.SetField("IMP_IGNOREFIRST", "1");
    data.SetField("IMP_COLMAPPING", "FIRSTNAME,SURNAME,GENDER");
    frame->SetDataSet(&data);
    QStringList lines{"Vorname;Nachname;Geschlecht"};
    for (int i = 0; i < std::min(event->GuestList()->count(), 6); ++i)
        lines << guest(i)->GetRawFieldValue("FIRSTNAME") + ";" + guest(i)->GetRawFieldValue("SURNAME") + ";" +
                guest(i)->GetRawFieldValue("GENDER");
    auto* grid = static_cast<TFormField_ImportGrid*>(frame->GetField("IMP_COLMAPPING"));
    grid->SetImportData(&lines, u';', QChar(), true);
    EXPECT_EQ(grid->GetData(), "FIRSTNAME,SURNAME,GENDER");
    frame->show();
    samplePicture(*frame, "form_IMP_CONFIG_sample");
}

} // namespace
