// Defaulting rules: field rules and their attributes, triggers, the
// comparisons of `if`, the list of defaulted fields, sections, bad script
// files, and the shipped defaulting.xml.

#include "scripttestenv.h"

#include "event/nameanalysis.h"
#include "event/personlist.h"

namespace {

class DefaultingTest : public ::testing::Test {
protected:
    ScriptTestEnv env{"[DATA_TEXT]\nMALE=man\n"};

    QStringList Run(const QByteArray& rules, TGenericDataSet& ds, const QString& trigger = "NEW_GUEST")
    {
        auto d = DefaulterFrom("<GUESTDATA>" + rules + "</GUESTDATA>");
        const QStringList* fields = d->DefaultGuestData(&ds, trigger);
        return fields ? *fields : QStringList{"<none>"};
    }
};

} // namespace

TEST_F(DefaultingTest, FieldRulesFillOpenFieldsAndOverrideOnlyWhenAsked)
{
    TGenericDataSet ds;
    ds.SetField("COUNTRY", "Italy");
    EXPECT_EQ(Run("<COUNTRY>Germany</COUNTRY><CITY>Bonn</CITY>", ds), QStringList{"CITY"});
    EXPECT_EQ(ds.GetField("COUNTRY"), "Italy");
    EXPECT_EQ(ds.GetField("CITY"), "Bonn");
    EXPECT_EQ(Run("<COUNTRY override=\"TRUE\">Germany</COUNTRY><CITY override=\"junk\">Rome</CITY>", ds),
              QStringList{"COUNTRY"});
    EXPECT_EQ(ds.GetField("COUNTRY"), "Germany");
    EXPECT_EQ(ds.GetField("CITY"), "Bonn"); // an unreadable boolean is false

    // translate: the DATA_TEXT text, or the text itself when there is none.
    TGenericDataSet t;
    Run("<GENDER translate=\"1\">MALE</GENDER><KIND translate=\"true\">UNKNOWN_KEY</KIND>", t);
    EXPECT_EQ(t.GetField("GENDER"), "man");
    EXPECT_EQ(t.GetField("KIND"), "UNKNOWN_KEY");

    // The text is kept as written; blank text is no value at all.
    TGenericDataSet u;
    EXPECT_EQ(Run("<NOTE> two words </NOTE><EMPTY>   </EMPTY>", u), QStringList{"NOTE"});
    EXPECT_EQ(u.GetField("NOTE"), " two words ");
    EXPECT_FALSE(u.FieldNames().contains("EMPTY"));
}

TEST_F(DefaultingTest, EmptyRulesEraseOrClearPresentFieldsOnly)
{
    TGenericDataSet ds;
    ds.SetField("A", "1");
    ds.SetField("B", "2");
    QStringList changes;
    ds.OnDataChange = [&](const QString& f, const QString&, QString&) { changes << f; };
    EXPECT_EQ(Run("<A erase=\"true\"/><B clear=\"true\"/><C erase=\"true\"/><D clear=\"true\"/>", ds),
              QStringList({"A", "B"}));
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(changes, QStringList{"B"}); // erasing fires no change event, clearing does
}

TEST_F(DefaultingTest, TheTriggerIsReadableDuringTheRunOnly)
{
    const QByteArray rules = R"(
      <if lvalue="@LOCAL.DEFAULT_REASON" operator="==" rvalue="IMPORT"><COUNTRY>Germany</COUNTRY></if>
      <set var="SEEN" value="@LOCAL.DEFAULT_REASON"/>)";
    TGenericDataSet a, b;
    Run(rules, a, "NEW_GUEST");
    EXPECT_EQ(a.GetField("COUNTRY"), "");
    EXPECT_EQ(a.GetField("SEEN"), "NEW_GUEST");
    Run(rules, b, "IMPORT");
    EXPECT_EQ(b.GetField("COUNTRY"), "Germany");
    EXPECT_EQ(env.mainForm.State().LocalData()->GetField("DEFAULT_REASON"), "");

    // A group run started from inside a guest run gives the guest's trigger back.
    auto d = DefaulterFrom(R"(<GUESTDATA><X>1</X><set var="AFTER" value="@LOCAL.DEFAULT_REASON"/></GUESTDATA>
                              <GROUPDATA><set var="SEEN" value="@LOCAL.DEFAULT_REASON"/></GROUPDATA>)");
    TGenericDataSet guest, group;
    guest.OnDataChange = [&](const QString& f, const QString&, QString&) {
        if (f == "X")
            d->DefaultGroupData(&group, "NEW_GROUP");
    };
    d->DefaultGuestData(&guest, "IMPORT");
    EXPECT_EQ(group.GetField("SEEN"), "NEW_GROUP");
    EXPECT_EQ(guest.GetField("AFTER"), "IMPORT");
    EXPECT_EQ(env.mainForm.State().LocalData()->GetField("DEFAULT_REASON"), "");
}

TEST_F(DefaultingTest, IfComparesTheLeftValueWithTheRightOne)
{
    struct Case {
        const char* lvalue;
        const char* op;
        const char* rvalue;
        bool holds;
    } cases[] = {
        {"B", "lt", "A", false},     {"B", "gt", "A", true},     {"A", "lt", "B", true},
        {"A", "gt", "B", false},     {"a", "lt", "B", true},     {"b", "gt", "A", true},
        {"A", "lt", "a", false},     {"A", "gt", "a", false},    {"10", "lt", "9", true}, // texts, not numbers
        {"x ", "==", "X", true},     {"x", "!=", "y", true},     {"x", "<>", "x", false},
        {"a,b,c", "*=", "a", true},  {"a,b,c", "*=", "c", true}, {"a,b,c", "*=", "d", false},
        {"a,b", "!*=", "a,b", true}, // no such operator here: equality
        {"A", "LT", "B", false},     // operators are exact texts
    };
    for (const Case& c : cases) {
        TGenericDataSet ds;
        Run(QString(R"(<if lvalue="%1" operator="%2" rvalue="%3"><HOLDS>yes</HOLDS></if>)")
                .arg(c.lvalue, QString(c.op).toHtmlEscaped(), c.rvalue)
                .toUtf8(),
            ds);
        EXPECT_EQ(ds.GetField("HOLDS") == "yes", c.holds) << c.lvalue << " " << c.op << " " << c.rvalue;
    }
}

TEST_F(DefaultingTest, TheListNamesEveryTreatedFieldInOrderButNoSet)
{
    TGenericDataSet ds;
    EXPECT_EQ(Run(R"(<A>1</A><set var="S" value="x"/><B>2</B><A override="true">3</A>
                     <select value="@A"><case value="3"><C>c</C><continue/><D>d</D></case>
                     <case value="3"><E>e</E><break/><F>f</F></case><case value="3"><G>g</G></case></select>
                     <H>h</H>)",
                  ds),
              QStringList({"A", "B", "A", "C", "E", "H"}));
    EXPECT_EQ(ds.GetField("S"), "x");
    EXPECT_EQ(ds.GetField("A"), "3");

    // The section root ends at a break that finds no select.
    TGenericDataSet early;
    EXPECT_EQ(Run("<A>1</A><break/><B>2</B>", early), QStringList{"A"});
}

TEST_F(DefaultingTest, SectionsAreFoundByNameAndTheLastOneCounts)
{
    auto d = DefaulterFrom(R"(<GUESTDATA><A>old</A></GUESTDATA>
                              <guestdata><A>new</A></guestdata>
                              <EventData><EVENT_NAME>Party</EVENT_NAME></EventData>)");
    TGenericDataSet guest, group, event;
    EXPECT_EQ(*d->DefaultGuestData(&guest, "X"), QStringList{"A"});
    EXPECT_EQ(guest.GetField("A"), "new");
    EXPECT_EQ(d->DefaultGroupData(&group, "NEW_GROUP"), nullptr);
    d->DefaultEventData(&event);
    EXPECT_EQ(event.GetField("EVENT_NAME"), "Party");

    auto none = DefaulterFrom("");
    EXPECT_EQ(none->DefaultGuestData(&guest, "X"), nullptr);
    none->DefaultEventData(&event);
}

TEST_F(DefaultingTest, ValueExpressionsReadTheDefaultedDataSet)
{
    env.mainForm.State().ExportData()->SetField("CITY", "export city");
    TGenericDataSet ds;
    ds.SetField("CITY", "Bonn");
    ds.SetField("TAGS", "a,b");
    Run(R"S(<set var="PLAIN" value="@EXPORTDATA.CITY"/><set var="N" value="=count(EXPORTDATA.TAGS)"/>
            <set var="OTHER" value="@GUESTDATA.CITY"/><set var="LOCAL.L" value="@CITY"/>)S",
        ds);
    EXPECT_EQ(ds.GetField("PLAIN"), "Bonn"); // EXPORTDATA. reads the defaulted data set
    EXPECT_EQ(ds.GetField("N"), "2");
    EXPECT_EQ(ds.GetField("OTHER"), ""); // GUESTDATA is no named data set
    EXPECT_EQ(env.mainForm.State().LocalData()->GetField("L"), "Bonn");
}

TEST_F(DefaultingTest, ARunStartedFromItsOwnChangeEventDoesNothing)
{
    // A rule whose change asks for defaulting again would never end.
    auto d = DefaulterFrom("<GUESTDATA><COUNT override=\"true\">1</COUNT><B>b</B></GUESTDATA>");
    TGenericDataSet ds;
    int nested = 0;
    const QStringList* inner = reinterpret_cast<const QStringList*>(1);
    ds.OnDataChange = [&](const QString&, const QString&, QString&) {
        ++nested;
        inner = d->DefaultGuestData(&ds, "COUNT");
    };
    const QStringList* outer = d->DefaultGuestData(&ds, "NEW_GUEST");
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(*outer, QStringList({"COUNT", "B"}));
    EXPECT_EQ(inner, nullptr);
    EXPECT_EQ(nested, 2);
    EXPECT_EQ(d->GuestDataDefaults()->DataSet(), nullptr);
}

TEST_F(DefaultingTest, BadScriptFilesAreRefusedWithLineAndColumn)
{
    try {
        DefaulterFrom("<GUESTDATA>\n<A>1</B>\n</GUESTDATA>");
        FAIL() << "not refused";
    } catch (const EScriptFileError& e) {
        EXPECT_EQ(e.Line(), 2);
        EXPECT_GT(e.Column(), 0);
    }
    EXPECT_THROW(TOV_Defaulter(env.program("config/none.xml")), EScriptFileError);
    QByteArray deep = "<GUESTDATA>";
    for (int i = 0; i < 1000; ++i)
        deep += "<A>";
    EXPECT_THROW(DefaulterFrom(deep), EScriptFileError);
    // Odd but well-formed: text straight in a section, sections in sections.
    auto d = DefaulterFrom("<GUESTDATA>text<case>x</case><EVENTDATA><if/></EVENTDATA><B>b</B></GUESTDATA>");
    TGenericDataSet ds;
    EXPECT_EQ(*d->DefaultGuestData(&ds, "X"), QStringList({"GUESTDATA", "case"}));
    EXPECT_EQ(d->DefaultGuestData(nullptr, "X")->size(), 0);
}

// ---------------------------------------------------------------------------
// The shipped defaulting.xml

TEST_F(DefaultingTest, ShippedRulesGiveGenderAndPictureByTrigger)
{
    env.write(env.program("config/firstnames.map"), "[FIRSTNAMES]\nAnna=FEMALE\nPaul=MALE\n");
    FreeNameAnalysis();
    TOV_Defaulter d("defaulting.xml");

    auto guest = [](const char* first) {
        auto ds = std::make_unique<TGuestDataset>();
        ds->SetField("FIRSTNAME", first);
        return ds;
    };

    // A new guest: gender from the first name, the picture of that gender.
    auto anna = guest("Anna");
    d.DefaultGuestData(anna.get(), "NEW_GUEST");
    EXPECT_EQ(anna->GetField("GENDER"), "FEMALE");
    EXPECT_EQ(anna->GetField("IMAGE"), "202");

    // Imported or quickly entered guests of unknown gender stay visibly undetermined.
    for (const char* trigger : {"IMPORT", "NEW_GUEST_QUICK", "NEW_GUEST_QUICKENTRY"}) {
        auto kim = guest("Kim");
        d.DefaultGuestData(kim.get(), trigger);
        EXPECT_EQ(kim->GetField("GENDER"), "NOTDEF") << trigger;
        EXPECT_EQ(kim->GetField("IMAGE"), "200") << trigger;
    }
    auto plain = guest("Kim");
    d.DefaultGuestData(plain.get(), "NEW_GUEST");
    EXPECT_EQ(plain->GetField("GENDER"), "");

    // An edited gender brings its picture, unless the guest has its own.
    anna->SetField("GENDER", "MALE");
    d.DefaultGuestData(anna.get(), "GENDER");
    EXPECT_EQ(anna->GetField("IMAGE"), "201");
    anna->SetField("IMAGE", "300");
    anna->SetField("OWN_IMAGE", "1");
    anna->SetField("GENDER", "FEMALE");
    d.DefaultGuestData(anna.get(), "GENDER");
    EXPECT_EQ(anna->GetField("IMAGE"), "300");

    // A first name changed from an unknown one replaces the guess.
    auto paul = guest("Kim");
    d.DefaultGuestData(paul.get(), "IMPORT");
    paul->SetField("FIRSTNAME", "Paul");
    d.DefaultGuestData(paul.get(), "FIRSTNAME");
    EXPECT_EQ(paul->GetField("GENDER"), "MALE");
    EXPECT_EQ(paul->GetField("IMAGE"), "201");

    // A guest whose picture went away gets the one of its gender again.
    auto lost = guest("Anna");
    d.DefaultGuestData(lost.get(), "NEW_GUEST");
    lost->RemoveField("IMAGE");
    d.DefaultGuestData(lost.get(), "IMAGES_CHANGE");
    EXPECT_EQ(lost->GetField("IMAGE"), "202");

    // Groups: new ones and those that lost their picture show the group picture.
    TGenericDataSet group, other;
    d.DefaultGroupData(&group, "NEW_GROUP");
    EXPECT_EQ(group.GetField("IMAGE"), "210");
    d.DefaultGroupData(&other, "IMAGES_CHANGE");
    EXPECT_EQ(other.GetField("IMAGE"), "210");
    EXPECT_EQ(env.mainForm.State().LocalData()->GetField("DEFAULT_REASON"), "");
    FreeNameAnalysis();
}
