// The forms' newer controls built offscreen with the sample event, each
// written as a picture into the build folder's pictures/.

#include "program/event/eventtestenv.h"

#include "controls/mainform.h"
#include "controls/numericedit.h"
#include "dynforms/dynframe.h"
#include "dynforms/fieldkinds.h"
#include "dynforms/gridfields.h"
#include "support/program/formfile.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>

namespace {

// Renders the widget into a pixmap by grab(), so no screenshot of the screen is needed; a picture
// of the same name from an earlier run is overwritten.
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
        // A fatal assertion in SetUp keeps the test body from running, so the tests and guest()
        // can use the event without checking it again.
        ASSERT_NE(event, nullptr);
        ASSERT_GT(event->GuestList()->count(), 5);
    }
    // Counts from 0 and checks no range here; callers stay below the list's count.
    TOV_Guest* guest(int i) { return event->GuestList()->GuestAt(i); }
};

TEST_F(SamplePictures, AmountFields)
{
    mainForm.State().SystemData()->SetField("SYS_CURRENCY", "EUR");
    // The total's own id also starts with GIFT_ and ends in _EUR, yet the sum expected below holds
    // just the two gifts.
    ASSERT_TRUE(WriteFormFile(programDir.path(), "TEST", R"X(<form><PAGE id="P" description="Gifts">
        <field id="GIFT_1_EUR" type="MONEY" description="Gift" label-width="90" width="120"/><br/>
        <field id="GIFT_2_EUR" type="AMOUNT" description="Flowers" label-width="90" width="120"/><br/>
        <field id="GIFT_SUM_EUR" type="AMOUNT" description="Total" label-width="90" width="120"
               formula="SUM(GIFT_,_EUR)"/></PAGE></form>)X"));
    auto frame = std::make_unique<TdynamicFrame>(&mainForm.State());
    frame->LoadForm2("TEST");
    frame->BuildForm();
    frame->FitSize();
    TGenericDataSet data;
    data.SetField("GIFT_1_EUR", "1250");
    data.SetField("GIFT_2_EUR", "89.9");
    frame->SetDataSet(&data);
    // The amounts came in through the data set and not by typing, so the change is announced by
    // hand before the total is read.
    frame->GetField("GIFT_1_EUR")->DataChanged();
    frame->show();
    // 1250 + 89.9 = 1339.90, with two decimals; the result is read from the frame's local form
    // data, not from the data set passed in.
    EXPECT_EQ(frame->LocalFormData()->GetField("GIFT_SUM_EUR"), "1339.90");
    samplePicture(*frame, "field_amount");
}

TEST_F(SamplePictures, ImportDialogWithTheSampleGuests)
{
    QDir(programDir.path()).mkpath("config/forms");
    WriteFile(program("config/forms/IMP_CONFIG_EN.xml"), ReadAll(SourceFile("config/forms/IMP_CONFIG_EN.xml")));
    auto frame = std::make_unique<TdynamicFrame>(&mainForm.State());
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
    // At most six guests follow the heading line, with their values in the order of the mapping
    // above and the separator set in IMP_FIELDSEP.
    for (int i = 0; i < std::min(event->GuestList()->count(), 6); ++i)
        lines << guest(i)->GetRawFieldValue("FIRSTNAME") + ";" + guest(i)->GetRawFieldValue("SURNAME") + ";" +
                guest(i)->GetRawFieldValue("GENDER");
    // The cast is unchecked and relies on the form defining IMP_COLMAPPING as an import grid.
    auto* grid = static_cast<TFormField_ImportGrid*>(frame->GetField("IMP_COLMAPPING"));
    grid->SetImportData(&lines, u';', QChar(), true);
    // Loading the lines must leave the column mapping from the data set as it was.
    EXPECT_EQ(grid->GetData(), "FIRSTNAME,SURNAME,GENDER");
    frame->show();
    samplePicture(*frame, "form_IMP_CONFIG_sample");
}

} // namespace
