// Guest and seat lists: conditions, sorting and the table sent to the
// library, run against the sample event.

#include "program/reports/reporttestenv.h"

#include "event/eventdata.h"
#include "event/personlist.h"
#include "event/sortvalues.h"
#include "reports/reportlists.h"
#include "rooms/seat.h"

#include <QHash>
#include <QRegularExpression>

#include <set>

using ovreports::TSelection;
using ovreports::TSelections;

namespace {

class ReportLists : public EventTest {
protected:
    ReportLists() { UseBuiltLayoutLibrary(); }
    void SetUp() override
    {
        EventTest::SetUp();
        shippedConfig();
        CreateFieldCatalogues();
        open(ReadAll(SourceFile("examples/sample_wedding.ove")));
        TakeLibraryErrors();
    }
    QStringList Run(const char* body)
    {
        auto doc = TOV_Document::FromText(&mainForm.State(), &report, ReportTemplate(body));
        return PgxTexts(doc->Execute());
    }
    TOV_Report report{QStringLiteral("test.xml"), QStringLiteral("Test")};
};

bool Selects(const QStringList& conditions, const QHash<QString, QString>& row, bool seated = false)
{
    TSelections selections(nullptr);
    for (const QString& c : conditions) {
        TSelection s;
        s.SetCondition(c, false);
        selections.AddSelection(s);
    }
    return selections.Matches([&](const QString& f) { return row.value(f); }, seated, false);
}

} // namespace

TEST(ReportSelections, ConditionsParseAndAllHoldTogether)
{
    TSelection s;
    s.SetCondition("NAME!=*ann", false);
    EXPECT_EQ(s.FOperator, ovreports::coNotMatch);
    EXPECT_EQ(s.FFieldName, "NAME");
    EXPECT_EQ(s.FFieldValue, "ann");
    s.SetCondition("NAME!=*ann", true); // seats know no not-match: "!=" comes first
    EXPECT_EQ(s.FOperator, ovreports::coNotEqual);
    EXPECT_EQ(s.FFieldValue, "*ann");
    s.SetCondition("!SEATED", false);
    EXPECT_EQ(s.FOperator, ovreports::coNotSeated);
    EXPECT_TRUE(s.FFieldName.isEmpty());

    const QHash<QString, QString> hanna{{"NAME", "Hanna"}, {"MENU", "3"}};
    const QHash<QString, QString> anne{{"NAME", "ANNE"}, {"MENU", "1"}};
    EXPECT_TRUE(Selects({"NAME=*ann"}, hanna));
    EXPECT_TRUE(Selects({"NAME=*ann"}, anne));
    EXPECT_FALSE(Selects({"NAME=%ann"}, hanna));
    EXPECT_TRUE(Selects({"NAME=%ann"}, anne));
    EXPECT_FALSE(Selects({"NAME!=*ann"}, hanna));
    EXPECT_TRUE(Selects({"MENU!*=1,2"}, hanna));
    EXPECT_FALSE(Selects({"MENU!*=1,2"}, anne));
    EXPECT_TRUE(Selects({"NAME==hanna  "}, hanna));
    // A later in-list, seated or not-match condition never undoes a failed one.
    EXPECT_FALSE(Selects({"NAME==Bert", "MENU*=3,4"}, hanna));
    EXPECT_FALSE(Selects({"NAME==Bert", "SEATED"}, hanna, true));
    EXPECT_FALSE(Selects({"NAME==Bert", "!SEATED"}, hanna, false));
    EXPECT_FALSE(Selects({"NAME==Bert", "NAME!=*xyz"}, hanna));
    EXPECT_TRUE(Selects({"NAME<>Bert", "MENU*=3,4", "SEATED"}, hanna, true));
}

TEST_F(ReportLists, GuestListSelectsSortsAndCounts)
{
    // The fish eaters of the sample event, by surname and first name.
    std::vector<std::pair<QString, QString>> expected;
    TPersonList* guests = event->GuestList();
    for (int i = 0; i < guests->count(); ++i) {
        TOV_Guest* g = guests->GuestAt(i);
        if (g->GetFieldValue("MENUE").compare("FISH", Qt::CaseInsensitive) == 0)
            expected.emplace_back(g->GetFieldValue("SURNAME"), g->GetFieldValue("FIRSTNAME"));
    }
    ASSERT_GT(expected.size(), 2u);
    // In the order of the user's locale, as the program sorts names
    // everywhere ("Müller" beside "Muller" on a German desktop).
    const TSortValueCollator collator;
    std::stable_sort(expected.begin(), expected.end(), [&collator](const auto& a, const auto& b) {
        const int c = collator.compare(a.first, b.first);
        return c != 0 ? c < 0 : collator.compare(a.second, b.second) < 0;
    });
    QStringList want{"Surname", "First name"};
    for (const auto& [s, f] : expected)
        want << s << f;

    const QStringList texts = Run(
        "<GUESTLIST sorted-by=\"SURNAME|FIRSTNAME\" font-size=\"8pt\">"
        "<COLUMNFIELD field-name=\"SURNAME\" column-header=\"Surname\" column-width=\"40mm\"/>"
        "<COLUMNFIELD field-name=\"FIRSTNAME\" column-header=\"First name\"/>"
        "<GUESTSELECTION><sel-condition value=\"MENUE==fish\"/></GUESTSELECTION></GUESTLIST>"
        "<BLOCK><OV_FIELD field-name=\"LOCAL.SELCOUNT\"/></BLOCK>");
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.mid(0, texts.size() - 1), want);
    EXPECT_EQ(texts.last(), QString::number(expected.size()));
    EXPECT_EQ(TakeLibraryErrors(), QString());
}

TEST_F(ReportLists, TableFilterOutsideATableLoopHasNoRows)
{
    const QStringList texts = Run("<GUESTLIST filter-by=\"@TABLE_ID\"><COLUMNFIELD field-name=\"NAME\" "
                                  "column-header=\"\"/></GUESTLIST><BLOCK>end</BLOCK>");
    EXPECT_EQ(texts, QStringList({"end"}));
}

// A list inside a list of its kind, and a list after another, each keep
// their own columns and selections: when the inner list ends, the outer
// one's columns are those that follow.
TEST_F(ReportLists, ListsInsideAndAfterListsKeepTheirOwnColumns)
{
    const QString guests = "<GUESTLIST sorted-by=\"SURNAME|FIRSTNAME\">"
                           "<COLUMNFIELD field-name=\"SURNAME\" column-header=\"Surname\"/>%1"
                           "<COLUMNFIELD field-name=\"FIRSTNAME\" column-header=\"First name\"/>"
                           "<GUESTSELECTION><sel-condition value=\"MENUE==%2\"/></GUESTSELECTION></GUESTLIST>";
    const QString seats = "<SEATLIST sorted-by=\"TABLEID|SEATNUMBER\">"
                          "<COLUMNFIELD field-name=\"TABLEID\" column-header=\"Table\"/>%1"
                          "<COLUMNFIELD field-name=\"SEATNUMBER\" column-header=\"Seat\"/>"
                          "<SEATSELECTION><sel-condition value=\"%2\"/></SEATSELECTION></SEATLIST>";
    // The column headers stand again at the top of every page, and a longer
    // document breaks its pages elsewhere: the rows are compared without them.
    auto run = [this](const QString& body) {
        QStringList texts = Run(body.toUtf8().constData());
        texts.removeIf(
            [](const QString& t) { return t == "Surname" || t == "First name" || t == "Table" || t == "Seat"; });
        return texts;
    };
    const QString fish = guests.arg("", "fish"), meat = guests.arg("", "meat");
    const QString seated = seats.arg("", "SEATED"), free = seats.arg("", "!SEATED");
    ASSERT_GT(run(fish).size(), 2);
    ASSERT_GT(run(meat).size(), 2);
    ASSERT_GT(run(seated).size(), 2);
    ASSERT_GT(run(free).size(), 2);
    // The inner list is sent first: the outer one is sent when its body ran.
    EXPECT_EQ(run(guests.arg(meat, "fish")), run(meat) + run(fish));
    EXPECT_EQ(run(seats.arg(free, "SEATED")), run(free) + run(seated));
    EXPECT_EQ(run(fish + seated), run(fish) + run(seated));
    EXPECT_EQ(TakeLibraryErrors(), QString());
}

TEST(ReportSorting, NumbersInTextsSortAsNumbers)
{
    const TSortValueCollator collator;
    QStringList values{"Tisch 10", "tisch 2", "Tisch 1", "10", "2", "1", "Head table"};
    std::stable_sort(values.begin(), values.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    EXPECT_EQ(values, QStringList({"1", "2", "10", "Head table", "Tisch 1", "tisch 2", "Tisch 10"}));
}

TEST_F(ReportLists, ByTableTheRoomsStayApartAndNumbersSortAsNumbers)
{
    SwitchLanguage("DE");
    // The seated guests of the sample by room, by table (the number in a
    // table's name as a number) and by seat number.
    struct Row {
        int room;
        QString table;
        int tableNumber;
        int seat;
        QString key;
    };
    static const QRegularExpression numbered(QStringLiteral("^(.*?)(\\d+)$"));
    std::vector<Row> rows;
    TPersonList* guests = event->GuestList();
    std::set<QString> tableNames[2];
    for (int i = 0; i < guests->count(); ++i) {
        TOV_Guest* g = guests->GuestAt(i);
        if (!g->IsSeated())
            continue;
        TOV_Object* top = g->Seat();
        while (top->EParent())
            top = top->EParent();
        const int room = event->RoomList()->IndexOfGroup(dynamic_cast<TOV_Group*>(top));
        const QString table = g->GetFieldValue("TABLESORTID");
        const auto m = numbered.match(table);
        rows.push_back({room, m.hasMatch() ? m.captured(1) : table, m.hasMatch() ? m.captured(2).toInt() : -1,
                        g->GetFieldValue("SEATNUMBER").toInt(), g->GetFieldValue("GUESTID")});
        if (room >= 0 && room < 2)
            tableNames[room].insert(table);
    }
    // Both rooms have a "Tisch 1" and the first has tables beyond "Tisch 9".
    ASSERT_EQ(event->RoomList()->Count(), 2);
    EXPECT_TRUE(tableNames[0].count("Tisch 1") && tableNames[1].count("Tisch 1"));
    EXPECT_TRUE(tableNames[0].count("Tisch 10") || tableNames[1].count("Tisch 10"));
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.room != b.room)
            return a.room < b.room;
        if (const int c = a.table.compare(b.table, Qt::CaseInsensitive))
            return c < 0;
        if (a.tableNumber != b.tableNumber)
            return a.tableNumber < b.tableNumber;
        return a.seat < b.seat;
    });
    QStringList want;
    for (const Row& r : rows)
        want << r.key;

    QStringList texts = Run("<GUESTLIST sorted-by=\"TABLESORTID|SEATNUMBER\">"
                            "<COLUMNFIELD field-name=\"GUESTID\" column-header=\"Nr.\"/>"
                            "<GUESTSELECTION><sel-condition value=\"SEATED\"/></GUESTSELECTION></GUESTLIST>");
    texts.removeAll("Nr."); // the header on every page
    EXPECT_EQ(texts, want);

    // A table loop sorted by name counts the same way, room by room.
    const QStringList tables = Run("<for-each select=\"ROOM\"><BLOCK>|</BLOCK><for-each select=\"TABLE\" "
                                   "sorted=\"true\"><BLOCK><table-desc/></BLOCK></for-each></for-each>");
    ASSERT_EQ(tables.count("|"), 2);
    int last = 0;
    for (const QString& t : tables) {
        const auto m = numbered.match(t);
        if (t == "|" || !m.hasMatch()) {
            last = 0;
            continue;
        }
        EXPECT_GT(m.captured(2).toInt(), last) << tables.join(',').toStdString();
        last = m.captured(2).toInt();
    }

    // Menu codes show as the language says them.
    const QStringList menus = Run("<GUESTLIST sorted-by=\"MENUE\"><COLUMNFIELD field-name=\"MENUE\" "
                                  "column-header=\"Men\xc3\xbc\"/></GUESTLIST>");
    EXPECT_TRUE(menus.contains("Fisch"));
    EXPECT_TRUE(menus.contains("Fleisch"));
    EXPECT_FALSE(menus.contains("FISH"));
}
