// Templates that would run without end: loops nested over the sample's
// guests, includes fanning out over many templates, a template including
// itself, a long body in a long loop. Each run stops within the bounds of
// hostile input, says where it stopped, and the next run starts afresh.

#include "program/reports/reporttestenv.h"
#include "support/hostileinput.h"

#include "event/personlist.h"
#include "event/reportlist.h"

#include <cstdio>

namespace {

class HostileTemplates : public SampleEventReportTest {
protected:
    void SetUp() override
    {
        SampleEventReportTest::SetUp();
        TakeLibraryErrors();
    }
    // A template of the forms folder, as includes find it.
    void WriteTemplate(const QString& name, const QByteArray& body)
    {
        WriteFile(program("config/forms/" + name + "_EN.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n" + body + "\n</root>\n");
    }
    TOV_Report report{QStringLiteral("test.xml"), QStringLiteral("Test")};
};

// `times` copies of `text`.
QByteArray Repeat(const QByteArray& text, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

} // namespace

TEST_F(HostileTemplates, RunsStopWithinTheBoundsAndNameTheTemplate)
{
    ASSERT_GT(mainForm.event->GuestList()->count(), 100);
    // Templates included ten times by each of six others: a million runs of
    // the last.
    for (int level = 1; level <= 6; ++level)
        WriteTemplate(QString("FAN%1").arg(level),
                      level < 6 ? Repeat(QString("<include template=\"FAN%1\"/>\n").arg(level + 1).toUtf8(), 10)
                                : QByteArray("<BLOCK>leaf</BLOCK>"));
    WriteTemplate("SELF", "<BLOCK>self</BLOCK>\n<include template=\"SELF\"/>\n<include template=\"SELF\"/>");
    const QByteArray guestLoop = "<for-each select=\"GUEST\">";
    const struct {
        const char* what;
        QByteArray body;
        const char* where; // the template the message names
        qint64 line;       // and the line there (0: any)
    } cases[] = {
        {"three loops over the guests",
         Repeat(guestLoop, 3) + "<OV_FIELD field-name=\"GUESTDATA.SURNAME\"/>" + Repeat("</for-each>", 3), "template",
         0},
        {"four loops over the guests", Repeat(guestLoop, 4) + "x" + Repeat("</for-each>", 4), "template", 0},
        {"includes fanning out", "<include template=\"FAN1\"/>", "FAN", 0},
        {"a long body in a long loop",
         "<for var=\"I\" start=\"1\" end=\"100000000\">\n" + Repeat("<BLOCK>line</BLOCK>\n", 200) + "</for>",
         "template", 0},
        {"an empty loop", "<for var=\"I\" start=\"1\" end=\"2000000000\"/>", "template", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = TOV_Document::FromText(&report, ReportTemplate(c.body.constData()));
        for (int run = 0; run < 2; ++run) {
            const ovtest::CpuTimer timer;
            const QStringList pgx = doc->Execute();
            std::printf("%s: stopped after %lld ms\n", c.what, static_cast<long long>(timer.elapsed()));
            EXPECT_LT(timer.elapsed(), ovtest::kRefusalMilliseconds);
            EXPECT_LT(ovtest::PeakMemoryMegabytes(), ovtest::kRefusalMegabytes);
            EXPECT_TRUE(doc->Stopped());
            EXPECT_LE(doc->Budget().Used(), TTemplateBudget::kReportSteps);
            ASSERT_EQ(doc->Errors().size(), 1) << doc->Errors().join('\n').toStdString();
            const QString error = doc->Errors().first();
            EXPECT_TRUE(error.contains(QString::fromLatin1(c.where))) << error.toStdString();
            EXPECT_TRUE(error.contains(QString::number(TTemplateBudget::kReportSteps))) << error.toStdString();
            // What was laid out before the stop is there.
            EXPECT_FALSE(pgx.isEmpty());
        }
    }

    // A template including itself runs once, and the run says so.
    auto self = TOV_Document::FromText(&report, ReportTemplate("<include template=\"SELF\"/>"));
    EXPECT_EQ(PgxTexts(self->Execute()), QStringList{"self"});
    EXPECT_FALSE(self->Stopped());
    ASSERT_EQ(self->Errors().size(), 1);
    EXPECT_TRUE(self->Errors().first().contains("SELF includes itself")) << self->Errors().first().toStdString();

    // Loops within the budget run whole and say nothing.
    auto fine = TOV_Document::FromText(
        &report,
        ReportTemplate("<for-each select=\"GUEST\"><for-each select=\"GUEST\"><add var=\"N\" value=\"1\"/>"
                       "</for-each></for-each><BLOCK><OV_FIELD field-name=\"N\"/></BLOCK>"));
    const int guests = mainForm.event->GuestList()->count();
    EXPECT_EQ(PgxTexts(fine->Execute()), QStringList{QString::number(guests * guests)});
    EXPECT_TRUE(fine->Errors().isEmpty()) << fine->Errors().join('\n').toStdString();
}

TEST_F(HostileTemplates, AStoppedRunNamesTheLineItStoppedAt)
{
    WriteTemplate("NESTED",
                  "<BLOCK>before</BLOCK>\n<for var=\"I\" start=\"1\" end=\"10000\">\n"
                  "<for var=\"J\" start=\"1\" end=\"10000\">\n<set var=\"K\" value=\"@J\"/>\n"
                  "</for>\n</for>");
    auto doc = TOV_Document::FromText(&report, ReportTemplate("<include template=\"NESTED\"/>"));
    doc->Execute();
    ASSERT_EQ(doc->Errors().size(), 1);
    const QString error = doc->Errors().first();
    EXPECT_TRUE(error.contains("NESTED_EN.xml")) << error.toStdString();
    // The inner loop (line 5 of the file) or its "set" (line 6).
    EXPECT_TRUE(error.contains("line 5") || error.contains("line 6")) << error.toStdString();
}
