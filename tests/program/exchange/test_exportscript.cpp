// The export script: value expansion, control flow, guest selections,
// sorting, quoting, the invited-only list, formulas made plain text, and a
// report's guests sent to the clipboard and to a file.

#include "exchange/exportscript.h"
#include "exchangeenv.h"
#include "rooms/guest.h"
#include "support/program/textfile.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

using ExportScriptTest = ExchangeTest;

namespace {

// The script file `text`, read as the export command reads it.
std::unique_ptr<TOV_Export> ReadScript(const QByteArray& text)
{
    // The directory and the script in it are deleted when this function returns, so the tests
    // depend on the TOV_Export constructor having read the whole file by then.
    QTemporaryDir dir;
    return std::make_unique<TOV_Export>(WriteTextFile(dir, QStringLiteral("process_export.xml"), text));
}

// Wraps `body` in the root element OV_EXPORT, so a case gives only the statements inside it, and
// returns the output line by line. Without `settings` the script runs on an empty data set that
// lives for this call.
QStringList RunScript(TEventDataset* event, const QByteArray& body, TGenericDataSet* settings = nullptr)
{
    auto script = ReadScript("<OV_EXPORT>" + body + "</OV_EXPORT>");
    TGenericDataSet empty;
    return script->ExecuteExport(settings ? settings : &empty, event);
}

// Sets the name fields before UpdateGuestName, which needs them in place. Neither object is
// deleted here: the data set goes to the guest and the guest to the event's list, so the returned
// pointer is only for further changes.
TOV_Guest* AddGuest(TEventDataset* ev, const QString& first, const QString& sur, bool invited = true)
{
    auto* ds = new TGuestDataset();
    ds->SetField("FIRSTNAME", first);
    ds->SetField("SURNAME", sur);
    auto* g = new TOV_Guest(ds, *ev);
    g->UpdateGuestName();
    ev->GuestList()->AddGuest(g);
    g->SetInvited(invited);
    return g;
}

} // namespace

TEST_F(ExportScriptTest, ValuesLoopsAndJumpsRunAsWritten)
{
    TGenericDataSet s;
    s.SetField("NAMES", "a,b,c");
    s.SetField("A", "1");
    s.SetField("TWO", "2");
    // Each body runs with the three settings above as its variables. List indexes count from 1, so
    // @NAMES[2] is b, and @NAMES[4], past the end, is empty. In the loop that breaks at 3, the
    // bracket is written for 1 and 2 only, giving "[[after"; with continue at 2, x is written for
    // 1 and 3. A break outside any loop ends the script, so "two" is not written.
    struct Case {
        const char* body;
        const char* out;
    } cases[] = {
        {"<if select='@EXPORTDATA.A' value='@A'>same</if>", "same"},
        {"<set var='X' value='@NAMES[2]'/><if select='@X' value='b'>b</if>", "b"},
        {"<set var='X' value='@NAMES[@TWO]'/><if select='@X' value='b'>idx</if>", "idx"},
        {"<set var='X' value='@NAMES[4]'/><if select='@X' value=''>none</if>", "none"},
        {"<set var='X' value='=count(NAMES)'/><if select='@X' value='3'>three</if>", "three"},
        {"<set var='X' value=\"=concat('x',@A)\"/><if select='@X' value='x1'>cat</if>", "cat"},
        {"<for var='I' start='3' end='1' increment='-1'><set var='L' value=\"=concat(@L,@I)\"/></for>"
         "<if select='@L' value='321'>down</if>",
         "down"},
        {"<for var='I' start='1' end='3' increment='0'>never</for><for var='I' start='1' end='0'>never</for>", ""},
        {"<for var='I' start='1' end='5'><if select='@I' value='3'><break/></if>[</for>after", "[[after"},
        {"<for var='I' start='1' end='3'><if select='@I' value='2'><continue/></if>x</for>y", "xxy"},
        {"<select value='1'><case value='1'>a</case><case value='1'>b<break/></case><case value='1'>c</case></select>",
         "ab"},
        {"one<break/>two", "one"},
    };
    for (const Case& c : cases) {
        const QStringList out = RunScript(event.get(), c.body, &s);
        // Joining with a bar makes a wrong line split show: a and b on separate lines would read
        // a|b instead of ab.
        EXPECT_EQ(out.join(u'|'), QString::fromUtf8(c.out)) << c.body;
    }
}

TEST_F(ExportScriptTest, GuestListsSelectSortQuoteAndNeutralise)
{
    // The guests are added out of order so that sorting has an effect, and Anna Zoller is the only
    // one not invited.
    AddGuest(event.get(), "Bert", "Meyer");
    AddGuest(event.get(), "Anna", "Zoller", false);
    AddGuest(event.get(), "Anna", "Meyer");
    AddGuest(event.get(), "=HYPERLINK(\"x\")", "+49 (30) 1");
    TGenericDataSet s;
    const QByteArray cols = "<COLUMNFIELD field-name='FIRSTNAME' column-header='First, name'/>"
                            "<COLUMNFIELD field-name='SURNAME'/>";
    // SURNAME decides first and FIRSTNAME breaks ties: +49 comes before Meyer and Meyer before
    // Zoller, and of the two Meyers Anna precedes Bert.
    QStringList out = RunScript(event.get(), "<GUESTLIST sorted-by='SURNAME|FIRSTNAME'>" + cols + "</GUESTLIST>", &s);
    // One header, four guests and an empty last line.
    ASSERT_EQ(out.size(), 6);
    // The header is quoted because it holds the separator; the column without a column-header
    // takes the field's own title.
    EXPECT_EQ(out[0], "\"First, name\",Last name");
    EXPECT_EQ(out[1], "\"=HYPERLINK(\"\"x\"\")\",+49 (30) 1");
    EXPECT_EQ(out[2], "Anna,Meyer");
    EXPECT_EQ(out[3], "Bert,Meyer");
    EXPECT_EQ(out[4], "Anna,Zoller");
    EXPECT_EQ(out[5], "");

    // `s` is shared by the runs below, so this stays on for them. The formula gains a leading
    // apostrophe, while the phone number stays as it is although it begins with a plus sign.
    s.SetField("EXP_NEUTRALISEFORMULAS", "1");
    s.SetField("EXP_FIELDSEP", ";");
    out = RunScript(event.get(), "<GUESTLIST invited='true'>" + cols + "</GUESTLIST>", &s);
    EXPECT_EQ(out.size(), 2 + 3) << "invited guests only: " << out.join('|').toStdString();
    // The plain text still holds quotes, so it stands quoted.
    EXPECT_TRUE(out.contains("\"'=HYPERLINK(\"\"x\"\")\";+49 (30) 1")) << out.join('|').toStdString();

    s.SetField("EXP_FIELDSEP", ",");
    // The first condition alone cannot yield Anna Zoller; she is listed because the second one
    // does not narrow its result. Without sorted-by the guests keep the order in which they were
    // added.
    out = RunScript(event.get(),
                    "<GUESTLIST><GUESTSELECTION><sel-condition value='SURNAME==meyer '/>"
                    "<sel-condition value='FIRSTNAME*=Anna,Bert'/></GUESTSELECTION>" +
                        cols + "</GUESTLIST>",
                    &s);
    // Leaves out the header and the empty last line.
    EXPECT_EQ(out.mid(1, out.size() - 2), (QStringList{"Bert,Meyer", "Anna,Zoller", "Anna,Meyer"}))
        << "a later *= sets the result outright";
    // Text before the list does not end its line, so the header follows on directly.
    out = RunScript(event.get(), "before<GUESTLIST>" + cols + "</GUESTLIST>", &s);
    EXPECT_TRUE(out[0].startsWith("before\"First, name\"")) << out[0].toStdString();
    EXPECT_TRUE(RunScript(event.get(), "<GUESTLIST/>", &s).isEmpty()) << "no column, no output";
    EXPECT_TRUE(ReadScript("<other/>")->ExecuteExport(&s, event.get()).isEmpty());
}

TEST_F(ExportScriptTest, ValuesWithLineEndsAreQuotedSoTheyReadBack)
{
    TOV_Guest* g = AddGuest(event.get(), "Anna", "Meyer");
    g->GuestData()->SetField("NOTES", "line one\nline two");
    const QStringList out = RunScript(event.get(), "<GUESTLIST><COLUMNFIELD field-name='NOTES'/></GUESTLIST>");
    ASSERT_GE(out.size(), 2);
    // The line break stays inside one list entry; without the quotes a reader would take it for
    // the end of the record.
    EXPECT_EQ(out[1], "\"line one\nline two\"");
}

TEST_F(ExportScriptTest, AReportsSettingsSendItsGuestsToTheClipboardAndToAFile)
{
    // The comma in this surname tells the two targets apart: it needs no quotes between tabs but
    // does need them in the comma-separated file.
    AddGuest(event.get(), "Bert", "Zoller, Jr.");
    AddGuest(event.get(), "Anna", "Meyer");
    TGenericDataSet report;
    report.SetField("RPT_TYPE", "GUESTLIST_ALPHA");
    report.SetField("EXP_COLUMNS", "FIRSTNAME,SURNAME");

    // The clipboard takes tab-separated values without quotes, sorted as
    // the report sorts; the report's own settings stay as they were.
    ovexchange::ExportReportToClipboard(mainForm.State(), &report);
    // Accepts both kinds of line end, whichever the clipboard hands back.
    const QStringList clip = QGuiApplication::clipboard()->text().split(QRegularExpression("\r?\n"));
    ASSERT_GE(clip.size(), 3) << clip.join('|').toStdString();
    EXPECT_EQ(clip.mid(0, 3), (QStringList{"First name\tLast name", "Anna\tMeyer", "Bert\tZoller, Jr."}));
    EXPECT_EQ(report.GetField("EXP_FIELDSEP"), "");

    // A file takes comma-separated quoted values as UTF-8 with a byte-order
    // mark; a cancelled file chooser writes nothing.
    const QString file = docsDir.filePath("report.csv");
    // The answer must be queued before the export opens its file chooser.
    prompts.queueFiles(QStringList{file});
    ovexchange::ExportReportToFile(mainForm.State(), &report);
    const QByteArray bytes = ReadAll(file);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << bytes.left(8).toHex().toStdString();
    EXPECT_TRUE(bytes.contains("Bert,\"Zoller, Jr.\"")) << bytes.toStdString();
    // Without this the file of the first export would still exist and the check after the
    // cancelled one would fail.
    QFile::remove(file);
    prompts.queueFiles(std::nullopt);
    ovexchange::ExportReportToFile(mainForm.State(), &report);
    EXPECT_FALSE(QFile::exists(file));
    // The second chooser did open, so the missing file is due to the cancellation and not to an
    // export that stopped earlier.
    EXPECT_EQ(prompts.fileChoosers().size(), 2);
}
