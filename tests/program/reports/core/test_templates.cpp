// Templates: the parsed tree, value expansion, the control commands and the
// report road, run through the built layout library.

#include "program/reports/reporttestenv.h"

#include "event/reportlist.h"
#include "foundation/ovexceptions.h"
#include "support/hostileinput.h"
#include "support/program/systemlocale.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class Templates : public ::testing::Test {
protected:
    Templates() { UseBuiltLayoutLibrary(); }
    void SetUp() override { TakeLibraryErrors(); }

    QStringList Run(const char* body)
    {
        auto doc = TOV_Document::FromText(nullptr, &report, ReportTemplate(body));
        return PgxTexts(doc->Execute());
    }

    TOV_Report report{QStringLiteral("test.xml"), QStringLiteral("Test")};
};

} // namespace

TEST_F(Templates, ParserSortsAttributesKeepsTextAndEscapesPassThroughAgain)
{
    auto doc = TOV_Document::FromText(nullptr, &report,
                                      "<OV_REPORT><BLOCK b=\"2\" A=\"1\" c=\"3\">  two  words \n</BLOCK>"
                                      "<BLOCK>\n  \n</BLOCK>"
                                      "<OV_XML><B x=\"a&amp;b\">1 &lt; 2</B></OV_XML></OV_REPORT>");
    TOV_DocCommand* root = doc->DocRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->ChildCount(), 3);
    auto* block = dynamic_cast<TOV_DocCommand*>(root->Child(0));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Attribs(), QStringList({"A=1", "b=2", "c=3"}));
    ASSERT_EQ(block->ChildCount(), 1);
    EXPECT_EQ(dynamic_cast<TOV_DocText*>(block->Child(0))->Text(), QStringLiteral("  two  words \n"));
    EXPECT_EQ(dynamic_cast<TOV_DocCommand*>(root->Child(1))->ChildCount(), 0);
    auto* xml = dynamic_cast<TOV_DocXML*>(root->Child(2));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->Writer(), QStringLiteral("<B x=\"a&amp;b\" >\n1 &lt; 2</B>"));

    // Elements outside the root build nothing that runs (and nothing leaks).
    auto stray = TOV_Document::FromText(nullptr, &report, "<other><BLOCK>text</BLOCK></other>");
    EXPECT_EQ(stray->DocRoot(), nullptr);
    EXPECT_THROW(TOV_Document::FromText(nullptr, &report, "<OV_REPORT><BLOCK></OV_REPORT>"), EOvError);
}

TEST_F(Templates, ValuesExpand)
{
    TGenericDataSet* data = report.FReportData();
    data->SetField("NAMES", "Anna,Ben,Carla");
    data->SetField("I", "2");
    data->SetField("TITLE", "Summer ball");
    auto doc = TOV_Document::FromText(nullptr, &report, "<OV_REPORT/>");
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"'quoted'", "quoted"},
        {"'open", "ope"},
        {"#FF0000", "#FF0000"},
        {"plain", "plain"},
        {"@TITLE", "Summer ball"},
        {"@REPORTDATA.TITLE", "Summer ball"},
        {"@NAMES[2]", "Ben"},
        {"@NAMES[@I]", "Ben"},
        {"@NAMES[0]", ""},
        {"@NAMES[4]", ""},
        {"@MISSING", ""},
        {"=count(REPORTDATA.NAMES)", "3"},
        {"=concat('a','b')", "ab"},
        {"=concat(@TITLE,' 2026')", "Summer ball 2026"},
        {"=concat('a')", "ERROR: =concat('a')"},
        {"=other()", ""},
        {"$'UNKNOWN_KEY'", "UNKNOWN_KEY"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandValue(doc.get(), QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(Templates, ControlCommands)
{
    // for: counting down, an increment of 0 runs nothing.
    EXPECT_EQ(Run("<for var=\"I\" start=\"3\" end=\"1\" increment=\"-1\"><BLOCK><OV_FIELD field-name=\"I\"/>"
                  "</BLOCK></for><for var=\"J\" start=\"1\" end=\"3\" increment=\"0\"><BLOCK>never</BLOCK></for>"),
              QStringList({"3", "2", "1"}));
    // A break in a case leaves the select; a continue ends only its case.
    EXPECT_EQ(Run("<set var=\"V\" value=\"x\"/><select value=\"@V\">"
                  "<case value=\"x\"><BLOCK>one</BLOCK><continue/><BLOCK>skipped</BLOCK></case>"
                  "<case value=\"x\"><BLOCK>two</BLOCK><break/><BLOCK>skipped</BLOCK></case>"
                  "<case value=\"x\"><BLOCK>skipped</BLOCK></case></select><BLOCK>after</BLOCK>"),
              QStringList({"one", "two", "after"}));
    // if compares without regard to case; "not" inverts.
    EXPECT_EQ(Run("<if select=\"Anna\" value=\"ANNA\"><BLOCK>same</BLOCK></if>"
                  "<if select=\"Anna\" value=\"ANNA\" operator=\"not\"><BLOCK>differs</BLOCK></if>"),
              QStringList({"same"}));
    // add sums amounts; OV_EXPAND keeps unknown tokens and ends at an unclosed brace.
    EXPECT_EQ(Run("<set var=\"S\" value=\"1.25\"/><add var=\"S\" value=\"2.5\"/><BLOCK><OV_FIELD field-name=\"S\"/>"
                  "</BLOCK><BLOCK><OV_EXPAND value=\"a {other} b {open\"/></BLOCK>")
                  .join(u'|'),
              QStringLiteral("3.75|a |{other}| b {open"));
    EXPECT_EQ(TakeLibraryErrors(), QString());
    // The sum is stored as the amounts are, so a German desktop adds the
    // same and the next add reads it back.
    {
        TSystemLocaleGuard german;
        EXPECT_EQ(Run("<set var=\"S\" value=\"1.25\"/><add var=\"S\" value=\"2.5\"/><add var=\"S\" value=\"-0.0001\"/>"
                      "<BLOCK><OV_FIELD field-name=\"S\"/></BLOCK>"),
                  QStringList({"3.7499"}));
    }
}

TEST_F(Templates, PageFunctionsAndPageFieldsPerRun)
{
    auto doc = TOV_Document::FromText(
        nullptr, &report,
        ReportTemplate("<BLOCK><OV_EXPAND value=\"Page {page} of {pagecount}\"/></BLOCK>"
                       "<PAGE_STYLE page-width=\"21cm\" page-height=\"297\" body-margin-left=\"1in\"/>"));
    const QStringList pgx = doc->Execute();
    EXPECT_EQ(PgxTexts(pgx).join(u'|'), QStringLiteral("Page |1| of |1"));
    EXPECT_FLOAT_EQ(doc->FPageWidth, 210.0f);
    EXPECT_FLOAT_EQ(doc->FBodyMarginLeft, 25.4f);
    EXPECT_EQ(TakeLibraryErrors(), QString());

    auto plain = TOV_Document::FromText(nullptr, &report, "<OV_REPORT><BLOCK>x</BLOCK></OV_REPORT>");
    plain->FPageWidth = 100;
    plain->Execute();
    EXPECT_EQ(plain->FPageWidth, 0.0f);
}

TEST_F(Templates, FailedRunDestroysItsLibraryDocument)
{
    auto doc = TOV_Document::FromText(nullptr, &report,
                                      ReportTemplate("<BLOCK>before</BLOCK>"
                                                     "<include template=\"no_such_template\"/>"));
    EXPECT_THROW(doc->Execute(), EOvError);
    EXPECT_EQ(OVLayoutDLL().doc_find(QStringLiteral("ovdoc")), 0u);
    // A template without a root gives an empty document.
    auto empty = TOV_Document::FromText(nullptr, &report, "<!-- nothing -->\n<other/>");
    EXPECT_TRUE(PgxTexts(empty->Execute()).isEmpty());
}

TEST_F(Templates, PdfRoadWritesPagesAndRefusesAReportWithout)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    auto doc = TOV_Document::FromText(nullptr, &report, ReportTemplate("<BLOCK>Guest list</BLOCK>"));
    QString why;
    EXPECT_TRUE(doc->OutputToPDF(pdf, &why)) << why.toStdString();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");

    const QString none = dir.filePath("none.pdf");
    auto empty = TOV_Document::FromText(nullptr, &report, "<other/>");
    EXPECT_FALSE(empty->OutputToPDF(none, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(QFile::exists(none));

    EXPECT_FALSE(doc->OutputToPDF(dir.filePath("no/such/folder/x.pdf"), &why));
    EXPECT_TRUE(why.contains("x.pdf"));
}

TEST_F(Templates, LoopPassesOfARunAreBounded)
{
    // Three nested loops of 10,000 would make a million million passes: the
    // run stops where its budget is spent, says so, and the next run starts
    // afresh.
    auto doc = TOV_Document::FromText(
        nullptr, &report,
        ReportTemplate("<set var=\"N\" value=\"0\"/>"
                       "<for var=\"I\" start=\"1\" end=\"10000\"><for var=\"J\" start=\"1\" end=\"10000\">"
                       "<for var=\"K\" start=\"1\" end=\"10000\"><add var=\"N\" value=\"1\"/></for></for></for>"
                       "<BLOCK><OV_FIELD field-name=\"N\"/></BLOCK>"));
    for (int run = 0; run < 2; ++run) {
        const QStringList texts = PgxTexts(doc->Execute());
        // The block after the loops is left out with the rest.
        EXPECT_TRUE(texts.isEmpty());
        EXPECT_TRUE(doc->Stopped());
        // Every pass counts, the outer loops' too: a pass and its "add" are
        // two steps.
        const qint64 inner = doc->ReportData()->GetField("N").toLongLong();
        EXPECT_LT(inner, TTemplateBudget::kReportSteps / 2);
        EXPECT_GT(inner, TTemplateBudget::kReportSteps / 2 - 1000);
        ASSERT_EQ(doc->Errors().size(), 1);
        EXPECT_TRUE(doc->Errors().first().contains(QString::number(TTemplateBudget::kReportSteps)))
            << doc->Errors().first().toStdString();
    }
    // Loops within the bound leave no error.
    auto small = TOV_Document::FromText(
        nullptr, &report,
        ReportTemplate("<for var=\"I\" start=\"1\" end=\"300\"><for var=\"J\" start=\"1\" end=\"300\">"
                       "<add var=\"M\" value=\"1\"/></for></for><BLOCK><OV_FIELD field-name=\"M\"/></BLOCK>"));
    EXPECT_EQ(PgxTexts(small->Execute()), QStringList({"90000"}));
    EXPECT_TRUE(small->Errors().isEmpty());
}
