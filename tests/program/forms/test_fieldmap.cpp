// The field mapping (FIELDMAP): offered program fields paired with the
// fields of a data source's table, by buttons and by a drop; the mapping
// text in and out; the table is asked for its fields only when it changes.

#include "formstestenv.h"

#include "dynforms/fieldmap.h"

#include <QAction>
#include <QApplication>
#include <QMimeData>
#include <QTreeWidget>

namespace {

class FakeTable : public TDBDatasetInfo {
public:
    QString name;
    QStringList fields;
    QString map;
    int asked = 0;
    QString Name() const override { return name; }
    QStringList FieldNames() override
    {
        ++asked;
        return fields;
    }
    QString FieldMap() const override { return map; }
};

class FakeSource : public TDBDatasourceInfo {
public:
    std::vector<FakeTable*> tables;
    QString Name() const override { return "Addresses"; }
    TDBDatasetInfo* DatasetByName(const QString& n) override
    {
        for (FakeTable* t : tables)
            if (t->name == n)
                return t;
        return nullptr;
    }
};

class FieldMapTest : public FormsTest {
protected:
    FakeTable guests;
    FakeTable firms;
    FakeSource source;
    FieldMapTest()
    {
        guests.name = "Guests";
        guests.fields = {"Vorname", "Nachname", "Post Code"};
        guests.map = "FIRSTNAME=Vorname";
        firms.name = "Firms";
        firms.fields = {"Firma"};
        source.tables = {&guests, &firms};
    }
};

TEST_F(FieldMapTest, TheFieldPairsOfferedFieldsWithTheTablesFields)
{
    auto frame = build(R"(<form><PAGE id="P" description="Mapping">
        <field id="DB_DATASET_FIELDMAP" type="FIELDMAP" database="DB_CONFIGDB" dataset="DB_DATASET_NAME"
               targets="OVFIELDNAMES" width="420" height="220"/></PAGE></form>)");
    ASSERT_TRUE(frame->BuildErrors().isEmpty()) << frame->BuildErrors().join(";").toStdString();
    TGenericDataSet data;
    EXPECT_EQ(DBDatasourceHandleText(&source), "00000000") << "not registered yet";
    RegisterDBDatasource(&source);
    data.SetField("DB_CONFIGDB", DBDatasourceHandleText(&source));
    data.SetField("DB_DATASET_NAME", "Guests");
    data.SetField("OVFIELDNAMES", "FIRSTNAME:1,SURNAME:1,ZIP:1");
    // A pair for a field that is not offered is dropped.
    data.SetField("DB_DATASET_FIELDMAP", "FIRSTNAME=Vorname,CITY=Ort");
    frame->SetDataSet(&data);
    auto* f = static_cast<TFormField_FieldMap*>(frame->GetField("DB_DATASET_FIELDMAP"));
    ASSERT_TRUE(f && f->FControl);
    TFrameFieldMap* m = f->FControl;
    EXPECT_EQ(m->DatabaseName(), "Addresses");
    EXPECT_EQ(m->TableName(), "Guests");
    EXPECT_EQ(m->DBFieldNames(), "Vorname,Nachname,Post Code");
    EXPECT_EQ(m->FieldMapping(), "FIRSTNAME=Vorname");
    EXPECT_EQ(m->MapTree->topLevelItemCount(), 3) << "every offered field is a row";

    // Assign by the button: a column name with a blank stays one field.
    m->SourceTree->setCurrentItem(m->SourceTree->topLevelItem(2));
    m->MapTree->setCurrentItem(m->MapTree->topLevelItem(2));
    ASSERT_TRUE(m->ASSIGN_FIELD->isEnabled());
    m->ASSIGN_FIELD->trigger();
    EXPECT_EQ(frame->LocalFormData()->GetField("DB_DATASET_FIELDMAP"), "FIRSTNAME=Vorname,\"ZIP=Post Code\"");
    // Assign by a drop on the SURNAME row; one database field may feed two.
    m->SourceTree->setCurrentItem(m->SourceTree->topLevelItem(0));
    frame->show();
    QApplication::processEvents();
    const QPoint at = m->MapTree->visualItemRect(m->MapTree->topLevelItem(1)).center();
    QMimeData mime;
    mime.setData(kDBFieldMimeType, "Vorname");
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m->MapTree->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m->MapTree->viewport(), &drop);
    EXPECT_EQ(m->FieldMapping(), "FIRSTNAME=Vorname,SURNAME=Vorname,\"ZIP=Post Code\"");
    SaveFormPicture(*frame, "field_fieldmap");
    // Released fields leave the mapping.
    m->MapTree->setCurrentItem(m->MapTree->topLevelItem(0));
    m->RELEASE_FIELD->trigger();
    EXPECT_EQ(frame->LocalFormData()->GetField("DB_DATASET_FIELDMAP"), "SURNAME=Vorname,\"ZIP=Post Code\"");
    EXPECT_FALSE(m->RELEASE_FIELD->isEnabled());

    // Binding again with the same table does not ask the table again.
    EXPECT_EQ(guests.asked, 1);
    frame->SetDataSet(&data);
    EXPECT_EQ(guests.asked, 1);
    data.SetField("DB_DATASET_NAME", "Firms");
    frame->SetDataSet(&data);
    EXPECT_EQ(firms.asked, 1);
    EXPECT_EQ(m->DBFieldNames(), "Firma");
    UnregisterDBDatasource(&source);
}

TEST_F(FieldMapTest, AnUnknownSourceLeavesTheFrameWithoutTables)
{
    TFrameFieldMap m;
    m.SetDatabaseName("0000BEEF");
    EXPECT_EQ(m.DatabaseName(), "");
    m.SetTableName("Guests");
    EXPECT_EQ(m.TableName(), "");
    m.SetOVFieldNames("FIRSTNAME:1,SURNAME:1");
    m.SetFieldMapping("SURNAME=Name");
    EXPECT_EQ(m.MapTree->topLevelItemCount(), 2);
    EXPECT_EQ(m.FieldMapping(), "SURNAME=Name");
    EXPECT_EQ(DBDatasourceByHandle("zz"), nullptr);
    EXPECT_EQ(DBDatasourceByHandle("00000000"), nullptr);
}

} // namespace
