// Guest and seat lists: conditions, sorting and the table sent to the
// library, run against the sample event.

#include "program/reports/reporttestenv.h"

#include "event/personlist.h"
#include "reports/reportlists.h"

#include <QHash>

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
        auto doc = TOV_Document::FromText(&report, ReportTemplate(body));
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
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
        const int c = a.first.compare(b.first, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.second.compare(b.second, Qt::CaseInsensitive) < 0;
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
