// Templates that would run without end: loops nested over the sample's
// guests, includes fanning out over many templates, a template including
// itself, a long body in a long loop; values that double or nest thousands
// deep, texts put out without end, sums beyond the largest amount. Each run
// stops within the bounds of hostile input, says where it stopped, and the
// next run starts afresh.

#include "program/reports/reporttestenv.h"
#include "support/hostileinput.h"

#include "event/personlist.h"
#include "event/reportlist.h"

#include <QLocale>

#include <functional>
#include <map>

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
        auto doc = TOV_Document::FromText(&mainForm.State(), &report, ReportTemplate(c.body.constData()));
        for (int run = 0; run < 2; ++run) {
            const QStringList pgx = doc->Execute();
            EXPECT_LT(ovtest::PeakMemoryMegabytes(), ovtest::kRefusalMegabytes);
            // The work done is counted in steps: the budget stopped it.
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
    auto self = TOV_Document::FromText(&mainForm.State(), &report, ReportTemplate("<include template=\"SELF\"/>"));
    EXPECT_EQ(PgxTexts(self->Execute()), QStringList{"self"});
    EXPECT_FALSE(self->Stopped());
    ASSERT_EQ(self->Errors().size(), 1);
    EXPECT_TRUE(self->Errors().first().contains("SELF includes itself")) << self->Errors().first().toStdString();

    // Loops within the budget run whole and say nothing.
    auto fine = TOV_Document::FromText(
        &mainForm.State(), &report,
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
    auto doc = TOV_Document::FromText(&mainForm.State(), &report, ReportTemplate("<include template=\"NESTED\"/>"));
    doc->Execute();
    ASSERT_EQ(doc->Errors().size(), 1);
    const QString error = doc->Errors().first();
    EXPECT_TRUE(error.contains("NESTED_EN.xml")) << error.toStdString();
    // The inner loop (line 5 of the file) or its "set" (line 6).
    EXPECT_TRUE(error.contains("line 5") || error.contains("line 6")) << error.toStdString();
}

// Values that grow or nest: a value joined to itself in a loop, thousands of
// "$" or nested indexes in one value, concats nested deep, a long text put
// out in a long loop, many values grown side by side. Each expansion is
// linear; a value or the output beyond its bound stops the run, naming the
// template and line and the bound; values within them come out whole.
TEST_F(HostileTemplates, ValuesAndOutputStayWithinTheirBounds)
{
    // Each body at `scale` 1 is the one tested; larger scales make more of
    // what it holds (longer loops, more values, deeper nesting), for how the
    // time of the run grows.
    const auto dollars = [](int scale) { return QByteArray(30000 * scale, '$'); };
    const auto indexes = [](int scale) { return Repeat("@X[", 10000 * scale) + "2" + QByteArray(10000 * scale, ']'); };
    const auto concats = [](int scale) {
        return Repeat("=concat('a',", 2000 * scale) + "'b'" + QByteArray(2000 * scale, ')');
    };
    const auto grown = [](int scale) {
        QByteArray text;
        for (int v = 1; v <= 200 * scale; ++v)
            text += QString("<set var=\"V%1\" value=\"'ab'\"/><for var=\"I\" start=\"1\" end=\"18\">"
                            "<set var=\"V%1\" value=\"=concat(@V%1,@V%1)\"/></for>\n")
                        .arg(v)
                        .toUtf8();
        return text;
    };
    // The template's body starts at line 4.
    const struct {
        const char* what;
        std::function<QByteArray(int scale)> body;
        QStringList texts;   // what the run prints, when it goes to its end
        const char* stopped; // the message of a stopped run, or nullptr
        qint64 bound;
        int line;
    } cases[] = {
        {"a value doubled in a loop",
         [](int scale) {
             return "<set var=\"X\" value=\"'ab'\"/>\n<for var=\"I\" start=\"1\" end=\"" +
                 QByteArray::number(40 * scale) +
                 "\">\n<set var=\"X\" value=\"=concat(@X,@X)\"/>\n</for>\n<BLOCK>after</BLOCK>";
         },
         {},
         "makes a value of more than",
         TTemplateBudget::kMaxValueChars,
         6},
        {"thousands of $",
         [&](int scale) {
             return "<set var=\"D\" value=\"" + dollars(scale) + "key\"/><BLOCK><OV_FIELD field-name=\"D\"/></BLOCK>";
         },
         {"key"},
         nullptr,
         0,
         0},
        {"indexes nested deep",
         [&](int scale) {
             return "<set var=\"X\" value=\"1,2\"/><set var=\"Y\" value=\"" + indexes(scale) +
                 "\"/><BLOCK><OV_FIELD field-name=\"Y\"/></BLOCK>";
         },
         {"2"},
         nullptr,
         0,
         0},
        {"concats nested deep",
         [&](int scale) {
             return "<set var=\"Y\" value=\"" + concats(scale) + "\"/><BLOCK><OV_FIELD field-name=\"Y\"/></BLOCK>";
         },
         {QString(2000, 'a') + 'b'},
         nullptr,
         0,
         0},
        {"a long text in a long loop",
         [](int scale) {
             return "<for var=\"I\" start=\"1\" end=\"" + QByteArray::number(1000000 * scale) + "\">\n<BLOCK>" +
                 QByteArray(65536, 'x') + "</BLOCK></for>";
         },
         {},
         "puts out more than",
         TTemplateBudget::kReportOutputChars,
         5},
        {"many values grown", grown, {}, "holds values of more than", TOV_Document::kMaxHeldChars, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = TOV_Document::FromText(&mainForm.State(), &report, ReportTemplate(c.body(1).constData()));
        for (int run = 0; run < 2; ++run) {
            const QStringList texts = PgxTexts(doc->Execute());
            EXPECT_LT(ovtest::PeakMemoryMegabytes(), ovtest::kRefusalMegabytes);
            EXPECT_EQ(doc->Stopped(), c.stopped != nullptr);
            if (!c.stopped) {
                // (A long text comes in lines.)
                EXPECT_TRUE(texts.join(QString()) == c.texts.join(QString()))
                    << texts.join(QString()).left(100).toStdString();
                EXPECT_TRUE(doc->Errors().isEmpty()) << doc->Errors().join('\n').toStdString();
                continue;
            }
            ASSERT_EQ(doc->Errors().size(), 1) << doc->Errors().join('\n').toStdString();
            const QString error = doc->Errors().first();
            EXPECT_TRUE(error.contains(c.stopped)) << error.toStdString();
            EXPECT_TRUE(error.contains("template")) << error.toStdString();
            EXPECT_TRUE(error.contains(QString::number(c.bound))) << error.toStdString();
            if (c.line) {
                EXPECT_TRUE(error.contains(QString("line %1").arg(c.line))) << error.toStdString();
            }
        }
        // Twice the input takes at most about twice the time: an expansion
        // is linear, a bound stops the run however far the input would go.
        std::map<int, QByteArray> bodies;
        const double growth = ovtest::DoublingGrowth(
            [&](int scale) {
                auto body = bodies.find(scale);
                if (body == bodies.end())
                    body = bodies.emplace(scale, c.body(scale)).first;
                TOV_Document::FromText(&mainForm.State(), &report, ReportTemplate(body->second.constData()))->Execute();
            },
            1, 3, true);
        EXPECT_LT(growth, ovtest::kLinearGrowth);
    }
}

// <add> sums amounts of four decimals; a sum beyond the largest amount that
// reads back stops the run at the add rather than wrap, and the field keeps
// its value. Sums within it keep every digit, stored with a dot whatever
// the locale (older values with a comma read too).
TEST_F(HostileTemplates, SumsBeyondTheLargestAmountStopTheRun)
{
    const struct {
        const char* locale;
        const char* start;
        const char* add;
        const char* sum; // nullptr: the run stops
    } cases[] = {
        {"C", "900000000000", "0.0001", nullptr},
        {"C", "-900000000000", "-0.0001", nullptr},
        {"C", "500000000000", "500000000000", nullptr},
        {"C", "922337203685477", "922337203685477", nullptr},
        {"C", "-922337203685477", "-922337203685477", nullptr},
        {"C", "922337203685477", "-922337203685477", nullptr},
        {"C", "900000000000", "-0.0001", "899999999999.9999"},
        {"C", "1.25", "2.5", "3.75"},
        {"C", "-1", "0.5", "-0.5"},
        {"C", "123456789012.3456", "0.0001", "123456789012.3457"},
        {"de_DE", "1,5", "1,25", "2.75"},
        {"de_DE", "1.25", "2.5", "3.75"},
    };
    const QLocale before;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " + " + c.add);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        report.FReportData()->SetField("S", c.start);
        auto doc = TOV_Document::FromText(
            &mainForm.State(), &report,
            ReportTemplate(QString("<BLOCK>before</BLOCK>\n<add var=\"S\" value=\"%1\"/>\n"
                                   "<BLOCK><OV_FIELD field-name=\"S\"/></BLOCK>")
                               .arg(c.add)
                               .toUtf8()
                               .constData()));
        const QStringList texts = PgxTexts(doc->Execute());
        QLocale::setDefault(before);
        EXPECT_EQ(doc->Stopped(), c.sum == nullptr);
        if (c.sum) {
            EXPECT_EQ(texts, QStringList({"before", c.sum}));
            continue;
        }
        EXPECT_EQ(texts, QStringList{"before"});
        EXPECT_EQ(report.FReportData()->GetField("S"), c.start);
        ASSERT_EQ(doc->Errors().size(), 1);
        const QString error = doc->Errors().first();
        EXPECT_TRUE(error.contains("900000000000")) << error.toStdString();
        EXPECT_TRUE(error.contains("line 5")) << error.toStdString();
    }
}
