// The shipped report templates run against the sample event, and report
// files written and read back.

#include "program/reports/reporttestenv.h"

#include "event/eventdata.h"
#include "event/grouplist.h"
#include "event/personlist.h"
#include "event/reportlist.h"
#include "reports/reportfiles.h"

#include <QDirIterator>

namespace {

// Runs report templates against the sample event through the built layout library and looks at the
// PGX lines they give, then saves and imports report files and checks what they change in the
// event. The fixture copies the shipped templates and forms into the program folder, creates the
// field catalogues and only then opens the event. Tests may add forms of their own to that folder
// before they run a document. Library errors are taken at the end of the set-up, so those a test
// takes later come from its own reports.
class ShippedReports : public EventTest {
protected:
    // The fixture's constructor runs before SetUp, so the library is chosen before the set-up does
    // any work.
    ShippedReports() { UseBuiltLayoutLibrary(); }
    void SetUp() override
    {
        EventTest::SetUp();
        shippedConfig();
        for (const char* folder : {"config/templates", "config/forms"}) {
            // Without the subdirectories flag the iterator stays in the folder itself, so the bare
            // file name is enough for the target path.
            QDirIterator it(SourceFile(folder), QDir::Files);
            while (it.hasNext()) {
                const QString file = it.next();
                WriteFile(program(QString::fromLatin1(folder) + u'/' + QFileInfo(file).fileName()), ReadAll(file));
            }
        }
        CreateFieldCatalogues();
        open(ReadAll(SourceFile("examples/sample_wedding.ove")));
        TakeLibraryErrors();
    }
};

} // namespace

TEST_F(ShippedReports, EveryReportTypeRunsCleanlyInBothLanguages)
{
    // An empty expected text skips that check: the ROOMPLAN report is judged further down by its
    // picture record.
    const struct {
        const char* type;
        const char* expectEn; // a text the English report shows
    } reports[] = {
        {"", "Surname"},
        {"GUESTLIST_ALPHA", "Guests: "},
        {"GUESTLIST_GROUP", "Group"},
        {"GUESTLIST_TABLE", "Table"},
        {"SEATING_TABLES", "Seat"},
        {"EMPTY_SEATS", "Empty seats: "},
        {"ROOMPLAN", ""},
        {"PLAN", "Speeches after the main course"},
        {"BUDGET", "Total budget"},
    };
    for (const char* lang : {"EN", "DE"}) {
        SwitchLanguage(lang);
        for (const auto& r : reports) {
            SCOPED_TRACE(std::string(lang) + " " + r.type);
            TOV_Report report(QString(), QStringLiteral("Report"));
            report.FReportData()->SetField("RPT_TYPE", r.type);
            report.FReportData()->SetField("RPT_NAME", "Title of the report");
            auto doc = CreateReportDocument(&mainForm.State(), &report);
            const QStringList pgx = doc->Execute();
            // Counts the lines that are exactly "NP", so a text that merely holds these letters
            // does not count as a page.
            EXPECT_GE(pgx.count("NP"), 1);
            EXPECT_EQ(TakeLibraryErrors(), QString());
            const QStringList texts = PgxTexts(pgx);
            // The title has to be a text record of its own, whereas the expected text may be part
            // of one, which is why that search runs over the joined texts.
            EXPECT_TRUE(texts.contains("Title of the report"));
            if (QByteArray(lang) == "EN" && *r.expectEn) {
                EXPECT_TRUE(texts.join(u'\n').contains(QString::fromUtf8(r.expectEn)))
                    << texts.join(u'|').left(400).toStdString();
            }
            if (QByteArray(r.type) == "ROOMPLAN") {
                // Exactly one picture shows the whole room: the bar right after ROOM_0 starts the
                // view options, so an id such as ROOM_0:TABLE_0 does not match.
                EXPECT_EQ(pgx.filter(QRegularExpression("^EO .* ROOM_0\\|")).size(), 1)
                    << pgx.filter("EO").join(u'\n').toStdString();
            }
            if (QByteArray(r.type) == "GUESTLIST_ALPHA") {
                // The number must stand in a record of its own; a longer text containing the same
                // digits would not do.
                EXPECT_TRUE(texts.contains(QString::number(event->GuestList()->count())));
            }
        }
    }
}

TEST_F(ShippedReports, ReportFileRoundTripAndImport)
{
    // The ampersand, quotes and angle brackets have to be escaped in the XML. The lint shows that
    // the file is well formed, and the description read back shows that nothing was lost.
    TOV_Report report(QString(), QStringLiteral("Tom & \"Jerry\" <list>"));
    report.FReportData()->SetField("RPT_TYPE", "EMPTY_SEATS");
    // A field with a leading underscore does not survive the round trip: it reads back empty
    // below, while RPT_TYPE returns unchanged.
    report.FReportData()->SetField("_PRIVATE", "x");
    const QString file = docsDir.filePath("report.ovx");
    SaveReport(&report, file);
    EXPECT_EQ(XmlLint(file), QString());

    const int before = event->ReportList()->Count();
    // Cleared first, so that the flag checked after the imports can only come from them.
    event->SetModified(false);
    ImportReport(file);
    // The same file again adds a second report instead of replacing the first, so the count grows
    // by 2 and the newest stands at index before + 1.
    ImportReport(file);
    ASSERT_EQ(event->ReportList()->Count(), before + 2);
    TOV_Report* read = event->ReportList()->ReportAt(before + 1);
    EXPECT_EQ(read->Description(), report.Description());
    EXPECT_EQ(read->FReportData()->GetField("RPT_TYPE"), "EMPTY_SEATS");
    EXPECT_EQ(read->FReportData()->GetField("_PRIVATE"), "");
    EXPECT_TRUE(event->Modified());

    // A missing file is ignored.
    event->SetModified(false);
    ImportReport(docsDir.filePath("missing.ovx"));
    EXPECT_FALSE(event->Modified());
    EXPECT_EQ(event->ReportList()->Count(), before + 2);

    // A name that climbs out with ".." or starts at the root gets an empty path.
    EXPECT_TRUE(ReportTemplatePath("../secret.xml").isEmpty());
    EXPECT_TRUE(ReportTemplatePath("/etc/passwd").isEmpty());
}

TEST_F(ShippedReports, TheEventNameStaysAboveTheBodyOnEveryPage)
{
    const QString eventName = QStringLiteral("Wedding of Anna & Jonas");
    constexpr int bodyTop = 56693; // 20 mm in thousandths of a point
    // Captures the height and the text of a T record: "T 100 5000 Rose" gives 5000 and "Rose".
    // Heights grow down the page, so a smaller one lies higher.
    static const QRegularExpression textRecord(QStringLiteral("^T -?\\d+ (-?\\d+) (.*)$"));
    for (const char* orientation : {"PORTRAIT", "LANDSCAPE"}) {
        SCOPED_TRACE(orientation);
        TOV_Report report(QString(), QStringLiteral("Report"));
        report.FReportData()->SetField("RPT_TYPE", "GUESTLIST_TABLE");
        report.FReportData()->SetField("RPT_ORIENTATION", orientation);
        auto doc = CreateReportDocument(&mainForm.State(), &report);
        const QStringList pgx = doc->Execute();
        // With a single page the test would say nothing about the pages that follow the first.
        ASSERT_GE(pgx.count("NP"), 2); // the table goes on without the title
        EXPECT_EQ(TakeLibraryErrors(), QString());
        int page = 0, eventNames = 0;
        for (const QString& line : pgx) {
            if (line == QLatin1String("NP"))
                ++page;
            const auto m = textRecord.match(line);
            if (!m.hasMatch())
                continue;
            const int y = m.captured(1).toInt();
            if (m.captured(2) == eventName) {
                ++eventNames;
                // The name keeps 2 points clear above the body's top, and the other texts lie more
                // than 5 points below it: under 54693 and over 61693. Nothing may fall in between.
                EXPECT_LT(y, bodyTop - 2000) << "page " << page;
            } else if (!m.captured(2).contains(u'/')) { // the footer's page numbers
                EXPECT_GT(y, bodyTop + 5000) << "page " << page << ": " << m.captured(2).toStdString();
            }
        }
        // One name for each page in total, so a page without it is noticed as well as one laid
        // over the body.
        EXPECT_EQ(eventNames, page);
    }
}

TEST_F(ShippedReports, IncludesEndAtThemselvesAndAtTheDepthLimit)
{
    auto form = [this](const QString& name, const QString& body) {
        WriteFile(program("config/forms/" + name + "_EN.xml"),
                  ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>" + body + "</root>\n").toUtf8());
    };
    form("SELF", "<BLOCK>self</BLOCK><include template=\"SELF\"/>");
    form("PING", "<BLOCK>ping</BLOCK><include template=\"PONG\"/>");
    // The lower-case "ping" still finds its way back to PING and is recognised as a repeat; the
    // message uses the spelling of the include that was refused.
    form("PONG", "<BLOCK>pong</BLOCK><include template=\"ping\"/>");
    // Each form prints its number and includes the next. The chain of 30 is longer than the limit,
    // so the limit ends it before the form that does not exist, DEEP30, is asked for.
    for (int i = 0; i < 30; ++i)
        form(QStringLiteral("DEEP%1").arg(i),
             QStringLiteral("<BLOCK>%1</BLOCK><include template=\"DEEP%2\"/>").arg(i).arg(i + 1));
    TOV_Report report(QString(), QStringLiteral("Includes"));
    const struct {
        const char* body;
        QStringList texts;
        const char* error;
    } cases[] = {
        {"<include template=\"SELF\"/><BLOCK>after</BLOCK>", {"self", "after"}, "SELF includes itself"},
        {"<include template=\"PING\"/>", {"ping", "pong"}, "ping includes itself"},
        {"<include template=\"DEEP0\"/>", {}, "more than 16 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto doc = TOV_Document::FromText(&mainForm.State(), &report, ReportTemplate(c.body));
        // A second run meets the same bounds with the content read before.
        for (int run = 0; run < 2; ++run) {
            const QStringList texts = PgxTexts(doc->Execute());
            // An empty list stands for the deep chain, whose texts follow from the limit: with 16
            // levels, "0" to "15".
            if (c.texts.isEmpty()) {
                QStringList levels;
                for (int i = 0; i < TOV_Document::kMaxIncludeDepth; ++i)
                    levels << QString::number(i);
                EXPECT_EQ(texts, levels);
            } else {
                EXPECT_EQ(texts, c.texts);
            }
            // Still one error after the second run, so those of an earlier run do not pile up.
            ASSERT_EQ(doc->Errors().size(), 1);
            EXPECT_TRUE(doc->Errors().first().contains(QString::fromLatin1(c.error)))
                << doc->Errors().first().toStdString();
            // The limits are the program's own; the library must not have met an error of its own.
            EXPECT_EQ(TakeLibraryErrors(), QString());
        }
    }
}

// The main template has the cap an included one has: past it, the template
// is not read and the message names the file.
TEST_F(ShippedReports, AMainTemplatePastTheSizeCapIsNotRead)
{
    TOV_Report report(QString(), QStringLiteral("Large"));
    const QByteArray body = ReportTemplate("<BLOCK>large</BLOCK>");
    const QString atCap = docsDir.filePath("atcap.xml");
    const QString past = docsDir.filePath("past.xml");
    // Blanks after the root element are allowed in XML, so the padding changes nothing but the
    // size: this file has exactly 16777216 bytes, the next one a single byte more.
    WriteFile(atCap, body + QByteArray(16 * 1024 * 1024 - body.size(), ' '));
    WriteFile(past, body + QByteArray(16 * 1024 * 1024 + 1 - body.size(), ' '));
    EXPECT_EQ(PgxTexts(TOV_Document(&mainForm.State(), &report, atCap).Execute()), QStringList{"large"});
    try {
        // The refusal comes from the constructor, before anything is executed.
        TOV_Document doc(&mainForm.State(), &report, past);
        ADD_FAILURE() << "read";
    } catch (const EOvError& e) {
        EXPECT_TRUE(e.message().contains(past)) << e.message().toStdString();
    }
}

TEST_F(ShippedReports, AnImportTakesOnlyReportDefinitions)
{
    TPersonList* guests = event->GuestList();
    const int guestCount = guests->count();
    const int groupCount = event->GroupList()->count();
    const int roleCount = programRoles()->RoleList()->count();
    const int reportCount = event->ReportList()->Count();
    // The lists must hold something to begin with: the file below has empty guest and group
    // elements, and reading them would show only as a loss.
    ASSERT_GT(guestCount, 100);
    ASSERT_GT(groupCount, 10);

    // Everything an event file may hold beside the report: none of it
    // reaches the event, the report does.
    const QString mixed = docsDir.filePath("mixed.ovx");
    // One guests element also sits inside the report, so skipping such elements at the top level
    // alone would not be enough.
    WriteFile(mixed,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<orvanel-report>\n"
              "<guests/>\n<guest-groups/>\n<role-config/>\n<event-data><EVT_NAME>Taken over</EVT_NAME></event-data>\n"
              "<report description=\"Imported\"><guests/><report-data><RPT_TYPE>EMPTY_SEATS</RPT_TYPE>"
              "</report-data></report>\n</orvanel-report>\n");
    event->SetModified(false);
    ImportReport(mixed);
    EXPECT_EQ(guests->count(), guestCount);
    EXPECT_EQ(event->GroupList()->count(), groupCount);
    EXPECT_EQ(programRoles()->RoleList()->count(), roleCount);
    EXPECT_NE(event->GetField("EVT_NAME"), "Taken over");
    // A new report goes to the end of the list, so its index is the old count.
    ASSERT_EQ(event->ReportList()->Count(), reportCount + 1);
    EXPECT_EQ(event->ReportList()->ReportAt(reportCount)->Description(), "Imported");
    EXPECT_EQ(event->ReportList()->ReportAt(reportCount)->FReportData()->GetField("RPT_TYPE"), "EMPTY_SEATS");
    EXPECT_TRUE(event->Modified());

    // A file without a report, an event file among them, is refused with a
    // message and changes nothing; so is one that breaks off after a report.
    const QByteArray oversize =
        "<?xml version=\"1.0\"?>\n<orvanel-report><report description=\"x\"/></orvanel-report>\n";
    // The first text is a valid definition padded one byte past the limit, so only its size can be
    // the reason. The broken one has a complete report before the break, so no report may be added
    // until the whole file has been read.
    const struct {
        const char* name;
        QByteArray text;
    } refused[] = {
        {"oversize.ovx", oversize + QByteArray(MaxReportFileBytes + 1 - oversize.size(), ' ')},
        {"emptied.ovx",
         "<?xml version=\"1.0\"?>\n<orvanel-report><guests/><guest-groups/><role-config/></orvanel-report>"},
        {"event.ovx",
         "<?xml version=\"1.0\"?>\n<orvanel-event><reports><report description=\"x\"/></reports>"
         "<guests/></orvanel-event>"},
        {"broken.ovx", "<?xml version=\"1.0\"?>\n<orvanel-report><report description=\"x\"/><report>"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        const QString file = docsDir.filePath(r.name);
        WriteFile(file, r.text);
        // Reset for each file, as the import that succeeded above left the event modified.
        event->SetModified(false);
        try {
            ImportReport(file);
            ADD_FAILURE() << "not refused";
        } catch (const EOvError& e) {
            EXPECT_TRUE(e.message().contains(r.name)) << e.message().toStdString();
        }
        // The one extra report is the import from the first half of the test; none of the refused
        // files may add to it.
        EXPECT_EQ(event->ReportList()->Count(), reportCount + 1);
        EXPECT_EQ(guests->count(), guestCount);
        EXPECT_EQ(event->GroupList()->count(), groupCount);
        EXPECT_FALSE(event->Modified());
    }
}
