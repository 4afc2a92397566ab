// The field catalogue, the field map and the name analysis.

#include "eventtestenv.h"

namespace {

// Checks the field specifications, the type words, the field map, the catalogues and the name
// analysis by feeding in short texts and comparing the results with literal values. Tests that
// depend on settings write the configuration first and only then create the objects that use it.
// The pieces build on each other: a field map fills a data set and labels the field items, and an
// imported name passes through the name analysis into separate guest fields.
class FieldTest : public EventTest {
protected:
    void config(const QByteArray& ini)
    {
        WriteFile(program("config/ovconfig.ini"), ini);
        // The settings files are closed and opened again after the write, so that later lookups
        // work on the new text and not on what was open before.
        CloseProgramSettingsFiles();
        OpenProgramSettingsFiles();
    }
};

TEST_F(FieldTest, SpecificationsAddAndUpdateItems)
{
    config("[GUESTDATA Datatypes]\r\nPHONE=String\r\nBIRTHDAY=Date\r\n");
    TFieldItems items;
    items.AddFields("A:1:50,B");
    EXPECT_EQ(items.toString(), "A:1:50,B:0:100");
    // Blank entries are skipped. A is already there, so "A:0" changes only its visibility and the
    // width 50 from the first call stays.
    items.AddFields("C:1:100:0,,  ,A:0");
    EXPECT_EQ(items.toString(), "A:0:50,B:0:100,C:1:100:0");
    EXPECT_EQ(items.addField(" :1"), nullptr);

    TFieldItem* phone = items.addField("PHONE:1:80");
    EXPECT_TRUE(phone->Visible());
    EXPECT_EQ(phone->Width(), 80);
    EXPECT_TRUE(phone->Enabled());
    EXPECT_EQ(phone->Datatype(), ovString);
    EXPECT_EQ(items.addField("birthday")->Datatype(), ovDate);
    EXPECT_EQ(items.GetByName("phone"), phone);
    // The index counts visible items only: A, B and birthday are hidden, so C is 0, PHONE is 1 and
    // 2 is past the end.
    EXPECT_EQ(items.VisibleItemAt(0)->FieldID(), "C");
    EXPECT_EQ(items.VisibleItemAt(1), phone);
    EXPECT_EQ(items.VisibleItemAt(2), nullptr);
    EXPECT_EQ(items.FieldNames(), "A,B,C,PHONE,birthday");

    items.addField("FIRSTNAME:0:120");
    items.addField("FIRSTNAME:1");
    EXPECT_EQ(items.GetByName("FIRSTNAME")->toString(), "FIRSTNAME:1:120");
}

TEST_F(FieldTest, TypeWords)
{
    const std::pair<const char*, TOVDatatype> table[] = {
        {"String", ovString}, {"string$", ovStringTranslate}, {"BOOLEAN", ovBoolean}, {"Integer", ovInteger},
        {"Date", ovDate},     {"Amount", ovAmount},           {"Role", ovRole},       {"Float", ovUndefined},
        {"", ovUndefined},
    };
    for (const auto& [word, type] : table)
        EXPECT_EQ(DatatypeFromWord(word), type) << word;
}

TEST_F(FieldTest, FieldMapSortsPairsAndLooksUpBothWays)
{
    TFieldMap map;
    map.SetFieldMapping("b=x,a=y");
    ASSERT_EQ(map.Count(), 2);
    EXPECT_EQ(map.ItemAt(0)->SourceField(), "a");
    EXPECT_EQ(map.toString(), "a=y,b=x");
    EXPECT_EQ(map.GetSourceByTarget("X")->SourceField(), "b");
    EXPECT_EQ(map.GetTargetBySource("A")->TargetField(), "y");

    map.AddFieldMapping("c", "x");
    EXPECT_EQ(map.GetSourceByTarget("x")->SourceField(), "c"); // the pair added last

    // Removing a pair hides it from the lookup but keeps the item in the map, so the pointer stays
    // usable and toString still lists it. Only an empty target drops it from the text.
    TFieldMapItem* a = map.GetTargetBySource("a");
    map.removeFieldMapping(a);
    EXPECT_EQ(map.GetTargetBySource("a"), nullptr);
    EXPECT_EQ(map.toString(), "a=y,b=x,c=x");
    a->SetTargetField(QString());
    EXPECT_EQ(map.toString(), "b=x,c=x");

    TGenericDataSet db;
    db.SetField("x", "from x");
    // SetOVData creates the data set when it is handed a null pointer; the caller owns it. Both b
    // and c read from x, while a has no target and stays empty.
    TGenericDataSet* ov = nullptr;
    map.SetOVData(ov, &db);
    std::unique_ptr<TGenericDataSet> owned(ov);
    EXPECT_EQ(ov->GetField("b"), "from x");
    EXPECT_EQ(ov->GetField("c"), "from x");
    EXPECT_EQ(ov->GetField("a"), "");

    TFieldItems items;
    items.AddFields("x,z");
    items.SetFieldMapping(&map);
    EXPECT_EQ(items.GetByName("x")->OVFieldID(), "c");
    EXPECT_EQ(items.GetByName("z")->OVFieldID(), "");
}

TEST_F(FieldTest, CataloguesComeFromTheConfigurationAndTypeGuestFields)
{
    shippedConfig();
    CreateFieldCatalogues();
    ASSERT_NE(GuestDatasetFields(), nullptr);
    EXPECT_EQ(GuestDatasetFields()->GetField("INVITED")->Datatype(), ovBoolean);
    EXPECT_EQ(GroupDatasetFields()->GetField("NUM_OF_GROUPMALES")->Datatype(), ovInteger);
    EXPECT_TRUE(GuestDatasetFields()->GetFieldNames().startsWith("NAME,TITLE,"));
    EXPECT_EQ(GuestFieldType("GUESTDATA", "BIRTHDAY"), ovDate);
    EXPECT_EQ(GuestFieldType("GUESTDATA", "NO_SUCH"), ovUndefined);
}

TEST_F(FieldTest, NamesSplitAtPrefixesBarsAndTheLastBlank)
{
    config("[NameAnalysis]\r\nLastNameStarts=van,de\r\n");
    TNameAnalysis na;
    // A listed prefix starts the last name in either case, but not as the very first word: "van
    // Dam" falls back to the last blank. That split takes away one blank, so of the three in "Anna
    // Schmidt" two remain on the first name.
    const struct {
        const char* name;
        const char* first;
        const char* last;
    } table[] = {
        {"Pieter van Dam", "Pieter", "van Dam"},     {"Anna Maria Schmidt", "Anna Maria", "Schmidt"},
        {"Schmidt|Anna", "Schmidt", "Anna"},         {"Schmidt", "", "Schmidt"},
        {"  Anna   Schmidt  ", "Anna  ", "Schmidt"}, {"van Dam", "van", "Dam"},
        {"Jan De Vries", "Jan", "De Vries"},
    };
    for (const auto& row : table) {
        QString first, last;
        na.SplitName(row.name, first, last);
        EXPECT_EQ(first, row.first) << row.name;
        EXPECT_EQ(last, row.last) << row.name;
    }
    QString first, last;
    na.SplitName("  Single  ", first, last);
    EXPECT_EQ(last, "  Single  "); // the untrimmed name
}

TEST_F(FieldTest, GenderFromTheFirstWordOfTheFirstName)
{
    WriteFile(program("config/firstnames.map"), "[FIRSTNAMES]\r\nHans=MALE\r\nAnna=FEMALE\r\n");
    TNameAnalysis na;
    // A hyphen separates only when there is no blank: "Hans-Peter" is looked up as Hans, whereas
    // "Anna-Lena Maria" is cut at the blank and finds nothing.
    EXPECT_EQ(na.DetermineGender("Hans-Peter"), "MALE");
    EXPECT_EQ(na.DetermineGender("anna maria"), "FEMALE");
    EXPECT_EQ(na.DetermineGender("Anna-Lena Maria"), ""); // "Anna-Lena" is the first word
    EXPECT_EQ(na.DetermineGender("Nobody"), "");

    // The guest data set computes GENDER_BY_FIRSTNAME (exact name only).
    FreeNameAnalysis();
    TGuestDataset ds("Hans,Meier");
    EXPECT_EQ(ds.GetField("GENDER_BY_FIRSTNAME"), "MALE");
    bool found = false;
    // The value is computed and not stored, so found stays false although a result comes back.
    EXPECT_EQ(ds.GetField("GENDER_BY_FIRSTNAME", found), "MALE");
    EXPECT_FALSE(found);
    EXPECT_EQ(ds.GetField("gender_by_firstname"), "");
}

TEST_F(FieldTest, ImportedFullNamesAreSplitByTheNameAnalysis)
{
    config("[NameAnalysis]\r\nLastNameStarts=von\r\n");
    NameAnalysis();
    TGuestDataset ds;
    // The prefix "von" decides the split here; the last blank alone would give "Karl von" and
    // "Berg".
    ds.SetField_Import("NAME", "Karl von Berg");
    EXPECT_EQ(ds.GetField("FIRSTNAME"), "Karl");
    EXPECT_EQ(ds.GetField("SURNAME"), "von Berg");
}

} // namespace
