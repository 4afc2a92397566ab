/*
 * Checks the ordered, case-insensitive field list that holds the program's records, together with
 * the program state that finds such a list by a qualified name. Many tests fill a data set and
 * compare its lines or its recorded change events; later ones read and write fields like
 * "EVENTPLAN.DATE" through the state. The name splitter, the guest field type provider and the
 * installed program state are shared by the process, so a test that sets one puts it back before
 * it ends. Settings and language files are written before the calls that load them.
 */
#include "foundation/dataset.h"
#include "foundation/inifile.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovmsgdlg.h"
#include "foundation/programstate.h"

#include "support/hostileinput.h"
#include "support/program/datasetlines.h"
#include "testenv.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

struct DataSetTest : ::testing::Test {
    FoundationTestEnv env;
    TGenericDataSet ds;
    QStringList changes;
    void SetUp() override
    {
        // Each event is recorded as "field:old>new". The new value arrives as a non-const
        // reference, and this handler leaves it as it is.
        ds.OnDataChange = [this](const QString& f, const QString& o, QString& n) { changes << f + ":" + o + ">" + n; };
    }
};

TEST_F(DataSetTest, EmptyValueRemovesAndEventsFireOnlyOnChange)
{
    // Removing a field that is not there is no change: the result is false and no event fires.
    EXPECT_FALSE(ds.SetField("ABSENT", ""));
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(ds.SetField("Name", "Anna"));
    EXPECT_FALSE(ds.SetField("NAME", "Anna")); // one field regardless of case
    EXPECT_TRUE(ds.SetField("name", ""));
    // The removal event says "name", not "Name": it carries the spelling of the call, not the one
    // first stored.
    EXPECT_EQ(changes, (QStringList{"Name:>Anna", "name:Anna>"}));
    bool found = true;
    EXPECT_EQ(ds.GetField("NAME", found), "");
    EXPECT_FALSE(found);
    EXPECT_EQ(ds.GetField("NAME", QString("dflt")), "dflt");
    EXPECT_TRUE(ds.IsEmpty());
}

TEST_F(DataSetTest, FieldsKeepTheirOrder)
{
    ds.SetField("A", "1");
    ds.SetField("B", "2");
    ds.SetField("C", "3");
    ds.SetField("a", "10"); // keeps its place
    // An empty value removes B, so it loses its place; the next SetField puts it behind C.
    ds.SetField("B", "");
    ds.SetField("B", "20"); // appended again
    EXPECT_EQ(DataSetLines(ds), (QStringList{"A=10", "C=3", "B=20"}));
    ds.SetField("X", "a=b");
    EXPECT_EQ(ds.GetField("X"), "a=b");
}

// A record of many fields (a hostile file's guest) is filled, read and
// emptied in time that grows with its fields, not with their square; the
// order of the fields stays what it was.
TEST_F(DataSetTest, ManyFieldsAreFoundInConstantTimeAndKeepTheirOrder)
{
    const auto fill = [](int n) {
        TGenericDataSet big;
        for (int i = 0; i < n; ++i)
            big.SetField(QStringLiteral("F%1").arg(i), QStringLiteral("v"));
        // Read back in lower case, so each of these lookups also has to ignore case.
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(big.GetField(QStringLiteral("f%1").arg(i)), QStringLiteral("v"));
        // Removed from the front, where a list would move all the others.
        for (int i = 0; i < n; ++i)
            big.RemoveField(QStringLiteral("F%1").arg(i));
        EXPECT_TRUE(big.IsEmpty());
    };
    EXPECT_LT(ovtest::DoublingGrowth(fill, 8000), ovtest::kLinearGrowth);

    for (int i = 0; i < 40; ++i)
        ds.SetField(QStringLiteral("F%1").arg(i), QString::number(i));
    for (int i = 0; i < 40; i += 2)
        ds.RemoveField(QStringLiteral("f%1").arg(i));
    ds.SetField(QStringLiteral("F0"), QStringLiteral("again"));   // appended at the end
    ds.SetField(QStringLiteral("f1"), QStringLiteral("changed")); // keeps its place
    // Removing the 20 even numbers leaves the 20 odd ones at 0 to 19, and F0, put in again, takes
    // 20. That makes 21 fields, with F1 first and F39 at 19.
    ASSERT_EQ(ds.Count(), 21);
    EXPECT_EQ(ds.NameAt(0), QStringLiteral("F1"));
    EXPECT_EQ(ds.ValueAt(0), QStringLiteral("changed"));
    EXPECT_EQ(ds.NameAt(19), QStringLiteral("F39"));
    EXPECT_EQ(ds.NameAt(20), QStringLiteral("F0"));
    EXPECT_EQ(ds.GetField(QStringLiteral("F38")), QString());
    EXPECT_EQ(ds.GetField(QStringLiteral("f39")), QStringLiteral("39"));
    // Fields move in the order of the list and "MISSING" is passed over. F1, first until now,
    // follows at index 2.
    ds.MoveFieldsToFront({QStringLiteral("f0"), QStringLiteral("MISSING"), QStringLiteral("F39")});
    EXPECT_EQ(ds.FieldNames().mid(0, 3), QStringList({"F0", "F39", "F1"}));
    // A lookup by name must still hit the right field after the move; positions remembered from
    // before it would point at another one.
    EXPECT_EQ(ds.GetField(QStringLiteral("F3")), QStringLiteral("3"));
}

TEST_F(DataSetTest, TypedReads)
{
    ds.SetField("N", "12 Gäste");
    ds.SetField("W", "keine");
    ds.SetField("F", "12.5");
    ds.SetField("C", "1,25");
    ds.SetField("B", "True");
    // A number followed by other text still counts: "12 Gäste" gives 12, while "keine" has no
    // leading number and gives the default.
    EXPECT_EQ(ds.GetFieldAsInteger("N", -1), 12);
    EXPECT_EQ(ds.GetFieldAsInteger("W", -1), -1);
    EXPECT_EQ(ds.GetFieldAsInteger("F", -1), -1); // a decimal fraction is no integer
    EXPECT_EQ(ds.GetFieldAsInteger("missing", 4), 4);
    // A comma is taken as the decimal sign as well: "1,25" reads as 1.25.
    EXPECT_DOUBLE_EQ(ds.GetFieldAsFloat("C", 0), 1.25);
    EXPECT_DOUBLE_EQ(ds.GetFieldAsFloat("N", 0), 12);
    EXPECT_TRUE(ds.GetFieldAsBoolean("B", false));
    EXPECT_TRUE(ds.GetFieldAsBoolean("missing", true));
}

TEST_F(DataSetTest, AssignAndUpdateFrom)
{
    TGenericDataSet other;
    other.SetField("SYS_A", "1");
    other.SetField("X", "2");
    ds.SetField("OLD", "o");
    ds.Assign(&other);
    EXPECT_EQ(DataSetLines(ds), (QStringList{"SYS_A=1", "X=2"}));
    EXPECT_EQ(changes.last(), "X:>2"); // events fire with an empty old value
    // Assigning null changes nothing; the two fields copied above stay.
    ds.Assign(nullptr);
    EXPECT_EQ(ds.Count(), 2);

    TGenericDataSet target;
    target.SetField("KEEP", "k");
    other.SetField("sys_b", "3");
    // The prefix is compared without regard to case, so "sys_b" passes "SYS_" and keeps its own
    // spelling. X is held back until the empty prefix below lets it through.
    target.UpdateFrom(&other, "SYS_");
    EXPECT_EQ(DataSetLines(target), (QStringList{"KEEP=k", "SYS_A=1", "sys_b=3"}));
    target.UpdateFrom(&other, "");
    EXPECT_EQ(target.GetField("X"), "2");
}

TEST_F(DataSetTest, WritesXmlLinesAndSkipsPrivateFields)
{
    ds.SetField("NAME", "Meier & Söhne <GmbH>");
    ds.SetField("_TEMP", "x");
    ds.SetField("SYS_A", "1");
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    ds.writexml(buf);
    // A field whose name starts with an underscore is not written. Markup characters in values are
    // escaped, the umlaut goes out as UTF-8, and each line ends in CR LF.
    EXPECT_EQ(buf.data(),
              QString::fromUtf8("<NAME>Meier &amp; Söhne &lt;GmbH&gt;</NAME>\r\n<SYS_A>1</SYS_A>\r\n").toUtf8());
    QBuffer filtered;
    filtered.open(QIODevice::WriteOnly);
    ds.writexmlFilter(filtered, "sys_");
    EXPECT_EQ(filtered.data(), "<SYS_A>1</SYS_A>\r\n");

    // A device that cannot be written must raise, so that a caller does not take a lost record for
    // a saved one.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_THROW(ds.writexml(readOnly), EInOutError);
}

TEST_F(DataSetTest, CommaListsInAndOut)
{
    // Three names but only two values: C gets no field.
    ds.SetDataSet("A,B,C", "1,\"two words\"");
    EXPECT_EQ(DataSetLines(ds), (QStringList{"A=1", "B=two words"}));
    // The result follows the order asked for, and a missing field leaves an empty entry, so later
    // values keep their position. A value with a space is quoted.
    EXPECT_EQ(ds.GetDataSet("B,MISSING,A"), "\"two words\",,1");
    EXPECT_EQ(ds.MakeKeyFromFields({"A", "B"}), "1,\"two words\"");
}

TEST_F(DataSetTest, DefaultsFromTheDefaultsFileWithTranslatedValueLists)
{
    // A "$" at the end of a key marks a value list to translate entry by entry, and the mark is
    // dropped from the field name: MALE becomes Mann, FEMALE has no translation and stays. A key
    // that is only "$" keeps its name.
    FoundationTestEnv::write(env.program("config/ovdefaults.ini"),
                             "[SYSTEMDATA]\nSYS_SEATWIDTH=60cm\nGENDERS$=MALE,FEMALE\n$=x\n");
    FoundationTestEnv::write(env.program("config/ovlang_DE.ini"), "[DATA_TEXT]\nMALE=Mann\n");
    SwitchLanguage("DE");
    OpenProgramSettingsFiles();
    ds.LoadDefaults("SYSTEMDATA");
    EXPECT_EQ(DataSetLines(ds), (QStringList{"SYS_SEATWIDTH=60cm", "GENDERS=Mann,FEMALE", "$=x"}));
}

TEST_F(DataSetTest, MappedEntriesFollowTheSaveMaps)
{
    // Each entry pairs a field with an ini key. "SYS_AUTOSAVE=AutoSave" writes the field under
    // AutoSave; "SYS_SEATWIDTH=" gives no key, so the field name serves as the key.
    FoundationTestEnv::write(
        env.program("config/ovconfig.ini"),
        "[Save Maps]\nSettings=\"SYS_AUTOSAVE=AutoSave\",SYS_SEATWIDTH=,=skipped,noequals,SYS_GONE=Gone\n");
    OpenProgramSettingsFiles();
    TUTF8IniFile ini(env.user("config/test.ini"));
    ds.SetField("SYS_AUTOSAVE", "1");
    ds.SetField("SYS_SEATWIDTH", "55cm");
    ds.SaveMappedEntries(&ini, "Settings");
    EXPECT_EQ(ini.ReadString("Settings", "AutoSave", ""), "1");
    EXPECT_EQ(ini.ReadString("Settings", "SYS_SEATWIDTH", ""), "55cm");
    QStringList keys;
    ini.ReadSection("Settings", keys);
    EXPECT_TRUE(keys.contains("Gone")); // absent field written empty

    TGenericDataSet loaded;
    // The fields get values of their own first, so that overwritten, left alone and removed can be
    // told apart after loading.
    loaded.SetField("SYS_GONE", "present");
    loaded.SetField("SYS_AUTOSAVE", "0");
    ini.DeleteKey("Settings", "SYS_SEATWIDTH");
    loaded.SetField("SYS_SEATWIDTH", "untouched");
    loaded.LoadMappedEntries(&ini, "Settings");
    EXPECT_EQ(loaded.GetField("SYS_AUTOSAVE"), "1");
    EXPECT_EQ(loaded.GetField("SYS_SEATWIDTH"), "untouched"); // key missing: left alone
    EXPECT_EQ(loaded.GetField("SYS_GONE"), "");               // key empty: removed
}

TEST_F(DataSetTest, ValueExpressions)
{
    FoundationTestEnv::write(env.program("config/ovlang_DE.ini"), "[DATA_TEXT]\nMALE=Mann\n");
    SwitchLanguage("DE");
    ds.SetField("LIST", "a,b,c");
    ds.SetField("IDX", "2");
    ds.SetField("G", "MALE");
    // This field lives in the program state and not in ds, so "@SYSTEM.SYS_X" has to reach beyond
    // the data set that evaluates it.
    env.mainForm.State().SystemData()->SetField("SYS_X", "system");
    struct Case {
        const char* expr;
        const char* result;
    };
    // List positions count from 1, so "@LIST[2]" is "b" and both 0 and 5 give an empty text. Inner
    // references are resolved first: IDX holds 2, so "@LIST[@IDX]" is "b" too, and "$@G" reads
    // MALE from G before translating it to Mann. An unknown text after "$" comes back without the
    // sign.
    const Case cases[] = {
        {"", ""},
        {"# comment", ""},
        {"plain", "plain"},
        {"$MALE", "Mann"},
        {"$UNKNOWN", "UNKNOWN"},
        {"$@G", "Mann"},
        {"@LIST", "a,b,c"},
        {"@LIST[2]", "b"},
        {"@LIST[@IDX]", "b"},
        {"@LIST[5]", ""},
        {"@LIST[0]", ""},
        {"@SYSTEM.SYS_X", "system"},
        {"@GUESTDATA.X", ""},
        {"=count(LIST)", "3"},
        {"=count(EXPORTDATA.LIST)", "3"},
        {"=count(MISSING)", "0"},
        {"=concat(Hallo ,Welt)", "Hallo Welt"},
        {"=concat(nocomma)", "ERROR: =concat(nocomma)"},
        {"=other(x)", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ds.Evaluate(QString::fromUtf8(c.expr)), QString::fromUtf8(c.result)) << c.expr;
}

TEST_F(DataSetTest, ImportLinesSplitNamesAndApplyValueMaps)
{
    SetDataSetNameSplitter([](const QString& n, QString& first, QString& last) {
        // Splits at the last space, so "Anna; Maria Schmidt" gives "Anna; Maria" and "Schmidt". A
        // single word has no such space and goes whole into the last name.
        const qsizetype p = n.trimmed().lastIndexOf(' ');
        first = p > 0 ? n.trimmed().left(p) : QString();
        last = p > 0 ? n.trimmed().mid(p + 1) : n;
    });
    // The map for a field is looked up under "IMP_IMPORTMAP_" plus the field name. Its keys ignore
    // case, so "M" becomes MALE further down, while CITY has no map and keeps "m".
    env.mainForm.State().ImportData()->SetField("IMP_IMPORTMAP_GENDER", "m=MALE,w=FEMALE");
    // The quotes keep the first semicolon inside the name. The blank column uses up "Bonn", so
    // CITY gets the fourth value, "extra", and MISSINGCOL finds none left.
    ds.SetDataSet("\"Anna; Maria Schmidt\";w;Bonn;extra", {"NAME", "GENDER", " ", "CITY", "MISSINGCOL"}, u';');
    EXPECT_EQ(ds.GetField("FIRSTNAME"), "Anna; Maria");
    EXPECT_EQ(ds.GetField("SURNAME"), "Schmidt");
    EXPECT_EQ(ds.GetField("GENDER"), "FEMALE");
    EXPECT_EQ(ds.GetField("CITY"), "extra");
    // NAME is only an input to the split and is not stored as a field.
    EXPECT_EQ(ds.GetField("NAME"), "");

    TGenericDataSet d2;
    d2.SetField_Import("GENDER", "M");
    d2.SetField_Import("CITY", "m");
    d2.SetField_Import("NAME", "Pieter Dam");
    EXPECT_EQ(DataSetLines(d2), (QStringList{"GENDER=MALE", "CITY=m", "FIRSTNAME=Pieter", "SURNAME=Dam"}));
    // Without a splitter the whole name goes into SURNAME, and FIRSTNAME is emptied, so the
    // earlier "Pieter" does not stay beside a new surname.
    SetDataSetNameSplitter(nullptr);
    d2.SetField_Import("NAME", "Einwort Name");
    EXPECT_EQ(d2.GetField("FIRSTNAME"), "");
    EXPECT_EQ(d2.GetField("SURNAME"), "Einwort Name");

    EXPECT_EQ(GuestFieldType("GUESTDATA", "AGE"), ovUndefined);
    // The provider is asked only for the qualifier "GUESTDATA" in exactly this case; "guestdata"
    // stays undefined even with a provider set.
    SetGuestFieldTypeProvider([](const QString& f) { return f == "AGE" ? ovInteger : ovUndefined; });
    EXPECT_EQ(GuestFieldType("GUESTDATA", "AGE"), ovInteger);
    EXPECT_EQ(GuestFieldType("guestdata", "AGE"), ovUndefined);
    // The provider outlives the test unless it is cleared here.
    SetGuestFieldTypeProvider(nullptr);
}

TEST(MainForm, QualifiedFieldAccess)
{
    TFakeMainForm mf;
    TGenericDataSet event, plan, own;
    mf.eventDataSet = &event;
    mf.eventPlan = &plan;
    event.SetField("TITLE", "Hochzeit");
    own.SetField("F", "own");
    QString v;
    bool found = false;
    // The qualifier chooses the data set and ignores case. `own` is used only for a name without a
    // qualifier.
    mf.State().GetFieldValue("eventdata.TITLE", &own, v, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(v, "Hochzeit");
    mf.State().GetFieldValue("F", &own, v, found);
    EXPECT_EQ(v, "own");
    // `own` does hold F, but a qualified name does not fall back to it. The value "own" left in v
    // by the previous call must be cleared.
    mf.State().GetFieldValue("GUESTDATA.F", &own, v, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(v, "");
    mf.State().GetFieldValue(".F", &own, v, found); // a "." at the first character is no qualifier
    EXPECT_FALSE(found);
    mf.State().GetFieldValue("EVENTBUDGET.X", &own, v, found); // no budget set
    EXPECT_FALSE(found);

    EXPECT_TRUE(mf.State().SetFieldValue("EVENTPLAN.DATE", &own, "2026-06-01"));
    EXPECT_EQ(plan.GetField("DATE"), "2026-06-01");
    // A qualified name needs no data set of the caller, so null is accepted here.
    EXPECT_TRUE(mf.State().SetFieldValue("system.SYS_X", nullptr, "1"));
    EXPECT_EQ(mf.State().SystemData()->GetField("SYS_X"), "1");
    EXPECT_FALSE(mf.State().SetFieldValue("NOPE.X", &own, "1"));
    EXPECT_EQ(MainForm(), &mf);
}

TEST(ProgramState, NoOpenEventNamesNoEventDataSet)
{
    TProgramState state; // no event source installed: no event is open
    for (const char* name : {"EVENTDATA", "EVENTPLAN", "eventbudget"})
        EXPECT_EQ(state.DataSetByName(name), nullptr) << name;
    EXPECT_EQ(state.DataSetByName("SYSTEMDATA"), state.SystemData());
    EXPECT_EQ(state.EventData(), nullptr);
    // Both outputs start with wrong values, which shows that a failed lookup resets them and does
    // not merely leave them alone.
    QString v = "stale";
    bool found = true;
    state.GetFieldValue("EVENTDATA.TITLE", nullptr, v, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(v, "");
    EXPECT_FALSE(state.SetFieldValue("EVENTPLAN.DATE", nullptr, "2026-06-01"));
    EXPECT_FALSE(state.Loading());

    // A state that goes while installed leaves none installed behind.
    TProgramState* const before = ProgramState();
    {
        TProgramState gone;
        InstallProgramState(&gone);
    }
    EXPECT_EQ(ProgramState(), nullptr);
    // Puts back the state that was installed before, since the tests that follow share it.
    InstallProgramState(before);
}

TEST(MainForm, ListDeliveryScopesNest)
{
    EXPECT_FALSE(ListenerDeliveryActive());
    {
        const TListDeliveryScope outer;
        {
            const TListDeliveryScope inner;
            EXPECT_TRUE(ListenerDeliveryActive());
        }
        // Ending the inner scope must not end the outer one, as a plain flag cleared by each
        // destructor would do.
        EXPECT_TRUE(ListenerDeliveryActive());
    }
    EXPECT_FALSE(ListenerDeliveryActive());
}

TEST(MainForm, FakeRestoresThePreviousForm)
{
    TFakeMainForm outer;
    {
        // Constructing a fake installs it and its state; its destructor has to bring back the
        // outer pair, or both pointers would be left on a destroyed object.
        TFakeMainForm inner;
        EXPECT_EQ(MainForm(), &inner);
        EXPECT_EQ(ProgramState(), &inner.State());
    }
    EXPECT_EQ(MainForm(), &outer);
    EXPECT_EQ(ProgramState(), &outer.State());
}

} // namespace
