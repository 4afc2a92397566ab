// Guest import and merge into a real event: text lines of guests (insert
// and update mode, automatic escorts, test runs), lines of groups, database
// rows with the duplicate question, the exchange merge by registration
// code, person address files, and the result report.

#include "scripttestenv.h"

#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/fields.h"
#include "event/importdata.h"
#include "event/nameanalysis.h"
#include "event/role.h"
#include "event/roleimage.h"
#include "rooms/guestgroup.h"
#include "support/program/noticerecorder.h"

#include <QObject>

namespace {

// Imports guests from text lines, database rows, exchange records and address files into a real
// event, then checks the guest list, the result object, the log and the messages shown. Settings
// for the import are read from the form's import data set, which the tests fill beforehand. A
// result object collects the added, updated, conflicting and unmatched keys, and its ShowWarnings
// turns them into a message and log lines. The constructor connects form, event and services, and
// the destructor takes them apart in a fixed order.
class ImportTest : public ::testing::Test {
protected:
    ImportTest()
    {
        // The form receives plain pointers to members of this fixture, which stay owned here.
        env.mainForm.roleConfig = &roles;
        // Pictures for the image ids the tests name, each at an index of its own.
        for (int id : {5, 7, 200, 201, 202})
            roles.AddRoleImage(id, QString::number(id), ritColor, QString::number(id * 4000), "rect");
        env.mainForm.event = event.get();
        env.mainForm.eventDataSet = event.get();
        env.mainForm.defaulter = &defaulter;
        InstallEventServices();
        InstallScriptServices();
        EventServices().logEnabled = [] { return true; };
        // The log goes into a list, so tests can compare the exact lines an import wrote.
        EventServices().log = [this](const QString& text) { log << text; };
        // The field catalogues are created here and freed in the destructor, so one test does not
        // hand them on to the next.
        CreateFieldCatalogues();
    }
    ~ImportTest() override
    {
        // The form's pointers are cleared before the event is destroyed, so nothing can reach it
        // through them; the catalogues go after the event.
        env.mainForm.event = nullptr;
        env.mainForm.eventDataSet = nullptr;
        event.reset();
        FreeFieldCatalogues();
        FreeNameAnalysis();
    }

    TPersonList* list() { return event->GuestList(); }
    // Fields named IMP_... in this data set steer the generation of escorts.
    TGenericDataSet* settings() { return env.mainForm.State().ImportData(); }

    // Guests as "key:NAME" in list order.
    QString Guests()
    {
        // A key belongs to its guest and is not a position. After a removal the numbers keep their
        // gap, as in "1:..., 3:..., 4:...".
        QStringList out;
        for (int i = 0; i < list()->count(); ++i)
            out << list()->GuestAt(i)->Key() + ":" + list()->GuestAt(i)->GuestName();
        return out.join(", ");
    }
    static QStringList Names(const QList<TImportResultData::TEntry>& entries)
    {
        // An entry pairs the name or key text with the guest it refers to; this keeps the text.
        QStringList out;
        for (const auto& e : entries)
            out << e.first;
        return out;
    }
    TOV_Guest* Existing(const QString& first, const QString& last,
                        std::initializer_list<std::pair<const char*, const char*>> fields = {})
    {
        // Builds a guest that is in the event before the import. The fields go in first, so that
        // the name update and the list see the complete guest.
        auto* g = new TOV_Guest(new TGuestDataset, *event);
        g->GuestData()->SetField("FIRSTNAME", first);
        g->GuestData()->SetField("SURNAME", last);
        for (const auto& [name, value] : fields)
            g->GuestData()->SetField(name, value);
        g->UpdateGuestName();
        list()->AddGuest(g);
        return g;
    }

    // The caption "Last name" for SURNAME lets a name mask refer to the field as `{Last name}`.
    ScriptTestEnv env{"[DATA_TEXT]\nSURNAME=Last name\n"};
    // Declared before the event, which is given its address, so it is destroyed after it.
    TRoleConfig roles{false};
    // COUNTRY is filled in only while the reason in LOCAL is IMPORT. A guest with "Germany" has
    // thus passed the import's defaulting, and one without it has not.
    TOV_Defaulter defaulter{R"(<OV_DEFAULTS><GUESTDATA>
        <if lvalue="@LOCAL.DEFAULT_REASON" operator="==" rvalue="IMPORT"><COUNTRY>Germany</COUNTRY></if>
      </GUESTDATA></OV_DEFAULTS>)",
                            "rules.xml"};
    std::unique_ptr<TEventDataset> event = std::make_unique<TEventDataset>(&roles);
    // Records the notices of the event, so a test can tell a single refresh from one per guest.
    TNoticeRecorder listener{event->Notifier()};
    QStringList log;
};

} // namespace

// Six lines give three guests: the heading is skipped on request, and the line of bare separators
// and the empty one are dropped. A quoted value may contain the separator, as in "Rome; Italy",
// and a line with fewer values than fields is accepted.
TEST_F(ImportTest, InsertModeAddsEveryLineWithFieldsDefaultedForImport)
{
    const QStringList lines{"First;Last;City;Image", "Anna;Berg;Bonn;7",         ";;;", "",
                            "\"Carl Otto\";Moor;;",  "Dora;Lind;\"Rome; Italy\""};
    TImportResultData result;
    // The three flags are heading line, update mode and test run. The empty second argument names
    // no key fields, as insert mode does not look for existing guests.
    list()->ImportData(lines, "", "FIRSTNAME,SURNAME,CITY,IMAGE", u';', true, false, false, &result);

    EXPECT_EQ(Guests(), "1:Anna Berg, 2:Carl Otto Moor, 3:Dora Lind");
    TOV_Guest* anna = list()->GuestAt(0);
    EXPECT_EQ(anna->GuestData()->GetField("CITY"), "Bonn");
    EXPECT_EQ(anna->GuestData()->GetField("COUNTRY"), "Germany"); // defaulted with IMPORT
    // The column holds an image id, which must be translated into the index of that picture in the
    // role configuration.
    EXPECT_EQ(anna->ImageIndex(), roles.GetRoleImageIndexByID(7));
    EXPECT_EQ(list()->GuestAt(2)->GuestData()->GetField("CITY"), "Rome; Italy");
    EXPECT_EQ(Names(result.AddedKeyList()), QStringList({"Anna Berg", "Carl Otto Moor", "Dora Lind"}));
    EXPECT_EQ(result.AddedKeyList()[1].second, list()->GuestAt(1));
    EXPECT_EQ(result.EInsertCount(), 3);
    EXPECT_EQ(result.EUpdateCount(), 0);
    // Positions in the log count from 0, while the guest's key is 1.
    EXPECT_EQ(log.first(), "Guest added: Anna Berg (position 0)");
    // One message at the end: the windows catch up once, not per guest.
    EXPECT_EQ(listener.notices, QList<TNoticeRecorder::Notice>(1, TGuestNotifier::lnGuestListChanged));
    EXPECT_TRUE(event->Modified());
    EXPECT_TRUE(result.ShowWarnings());
    EXPECT_EQ(env.prompts.messages().last().text, "3 guests were imported.");
}

// Lines are matched by the values of the key fields without regard to case. A line without a
// matching guest is reported and not added, and a blank line is not reported at all.
TEST_F(ImportTest, UpdateModeMergesByKeyFieldsAndNeverAdds)
{
    TOV_Guest* first = Existing("Anna", "Berg", {{"CITY", "Bonn"}, {"PHONE", "1"}});
    // Has the same name as the first guest apart from case, so one key leads to two guests. The
    // earlier one receives the data and this one stays untouched.
    TOV_Guest* twin = Existing("anna", "BERG");
    TOV_Guest* other = Existing("Carl", "Moor");
    const QStringList lines{"Berg;Anna;Köln;5", "Nobody;Here;X;1", "   ", "Moor;Carl;Wien;"};
    TImportResultData result;
    list()->ImportData(lines, "SURNAME,FIRSTNAME", "SURNAME,FIRSTNAME,CITY,IMAGE", u';', false, true, false, &result);

    EXPECT_EQ(list()->count(), 3);
    ASSERT_EQ(result.EConflictCount(), 1); // the later of two guests sharing a key
    EXPECT_EQ(result.COnflictKeyList()[0].second, twin);
    EXPECT_EQ(first->GuestData()->GetField("CITY"), "Köln");
    EXPECT_EQ(first->GuestData()->GetField("PHONE"), "1"); // fields the line lacks stay
    EXPECT_EQ(first->ImageIndex(), roles.GetRoleImageIndexByID(5));
    EXPECT_EQ(twin->GuestData()->GetField("CITY"), "");
    EXPECT_EQ(other->GuestData()->GetField("CITY"), "Wien");
    // The updated and unmatched lists carry the key as the file spells it, with the values joined
    // by a comma.
    EXPECT_EQ(Names(result.UpdatedKeyList()), QStringList({"Berg,Anna", "Moor,Carl"}));
    EXPECT_EQ(result.UnmatchedKeyList(), QStringList{"Nobody,Here"});
    EXPECT_EQ(result.EInsertCount(), 0);
    EXPECT_TRUE(log.contains("Guest updated: Anna Berg (position 0)"));

    // Emptied so that the comparison below sees just the lines written by the report.
    log.clear();
    // Shared keys or keys without a guest make the result false and the message a warning,
    // although two guests were updated.
    EXPECT_FALSE(result.ShowWarnings());
    const auto& m = env.prompts.messages().last();
    EXPECT_EQ(m.kind, ov::MessageKind::Warning);
    EXPECT_TRUE(m.text.startsWith("Imported: 0, updated: 2, shared keys: 1, keys without guest: 1."));
    EXPECT_EQ(log,
              QStringList({"Import: 0 added, 2 updated, 1 shared keys, 1 keys without guest",
                           "Keys that several guests share:\nBERG,anna", "Keys without a guest:\nNobody,Here"}));
}

// The number of escorts is the larger of the given count and the names listed: Anna has 3 with one
// name, Carl has 0 with two names, and Dora has 1 with none. That makes six escorts and, with the
// three hosts, nine guests.
TEST_F(ImportTest, AutomaticEscortsFollowCountNamesAndMask)
{
    // Without this setting the escort columns would not lead to escorts; "true" in the next test
    // switches it on as well.
    settings()->SetField("IMP_GENERATEESCORTS", "1");
    const QStringList lines{"Anna;Berg;Bonn;3;Maria Huber", "Carl;Moor;Wien;0;Ute Kurz, Lena", "Dora;Lind;Rom;1;"};
    TImportResultData result;
    list()->ImportData(lines, "", "FIRSTNAME,SURNAME,CITY,NUM_OF_AUTOESCORTS,NAMES_OF_AUTOESCORTS", u';', false, false,
                       false, &result);
    // Anna: the given escort, then two from the mask; Carl: two names, the
    // one-word name replaced from the mask; Dora: one filled up with her surname.
    // The escorts follow all the lines' guests.
    EXPECT_EQ(Guests(),
              "1:Anna Berg, 2:Carl Moor, 3:Dora Lind, 4:Maria Huber, 5:Escort 1, 6:Escort 2, 7:Ute Kurz, "
              "8:Escort 1, 9:Escort 1");
    // The numbering of generated names starts again for each host, so "Escort 1" can occur several
    // times in one import.
    EXPECT_EQ(list()->GuestAt(4)->GuestNameFirst(), "Escort");
    EXPECT_EQ(list()->GuestAt(4)->GuestNameLast(), "1");
    EXPECT_EQ(list()->GuestAt(3)->GuestData()->GetField("CITY"), "Bonn"); // a copy field
    EXPECT_EQ(list()->GuestAt(8)->GuestData()->GetField("CITY"), "Rom");
    EXPECT_EQ(list()->GuestAt(3)->GuestData()->GetField("COUNTRY"), "Germany");
    // The two escort columns control the import and must not end up as fields of a guest. Grouping
    // was not switched on, so nobody has a group.
    for (int i = 0; i < list()->count(); ++i) {
        TGenericDataSet* ds = list()->GuestAt(i)->GuestData();
        EXPECT_FALSE(ds->FieldNames().contains("NUM_OF_AUTOESCORTS", Qt::CaseInsensitive));
        EXPECT_FALSE(ds->FieldNames().contains("NAMES_OF_AUTOESCORTS", Qt::CaseInsensitive));
        EXPECT_EQ(list()->GuestAt(i)->Group(), nullptr);
    }
    EXPECT_EQ(result.EInsertCount(), 9);
    // Position 3 is Maria Huber, since the escorts come after the three hosts.
    EXPECT_TRUE(log.contains("Escort added for Anna Berg (position 3)"));
}

// Grouping puts a host and the escorts into one group named after the host, created when needed.
TEST_F(ImportTest, EscortsJoinTheHostsGroupAndUseTheMaskWithFieldCaptions)
{
    settings()->SetField("IMP_GENERATEESCORTS", "true");
    settings()->SetField("IMP_ADDESCORTTOGROUP", "true");
    // In the mask `|` divides first from last name, `{#}` is the running number, and other braces
    // hold a field caption or a field name. For Anna this gives "Escort 1" and "Berg Bonn {open":
    // a brace without its end stays as text.
    settings()->SetField("IMP_GENERATENAMEMASK", "Escort {#}|{Last name} {CITY} {open");
    // The result object is optional; null is accepted when no report is wanted.
    list()->ImportData({"Anna;Berg;Bonn;2", "Carl;Moor;Wien;100000"}, "", "FIRSTNAME,SURNAME,CITY,NUM_OF_AUTOESCORTS",
                       u';', false, false, false, nullptr);
    TOV_Guest* anna = list()->GuestAt(0);
    ASSERT_NE(anna->Group(), nullptr);
    EXPECT_EQ(anna->Group()->GroupName(), "Anna Berg");
    // The host and her two escorts.
    EXPECT_EQ(anna->Group()->GuestCount(), 3);
    TOV_Guest* escort = list()->GuestAt(2); // after both lines' guests
    EXPECT_EQ(escort->Group(), anna->Group());
    EXPECT_EQ(escort->GuestNameFirst(), "Escort 1");
    EXPECT_EQ(escort->GuestNameLast(), "Berg Bonn {open");
    EXPECT_EQ(list()->GuestAt(3)->GuestNameFirst(), "Escort 2");
    EXPECT_EQ(escort->GuestData()->GetField("GROUPID"), anna->Group()->EGroupID());
    // A count from a file cannot flood the event.
    EXPECT_EQ(list()->count(), 3 + 1 + 100);
    EXPECT_EQ(event->GroupList()->count(), 2);
}

// Goes through each kind of import in test mode, then checks at the end that guests, fields,
// groups, notices and the modified flag are as they were before.
TEST_F(ImportTest, ATestRunChangesNothingAndReportsWhatWouldHappen)
{
    TOV_Guest* anna = Existing("Anna", "Berg", {{"CITY", "Bonn"}});
    settings()->SetField("IMP_GENERATEESCORTS", "1");
    settings()->SetField("IMP_ADDESCORTTOGROUP", "1");
    // Creating Anna has already sent notices and changed the event, so both traces are reset to
    // make the checks at the end meaningful.
    listener.notices.clear();
    event->SetModified(false);
    const QString before = Guests();

    TImportResultData insert;
    list()->ImportData({"Carl;Moor;1", "Dora;Lind;0"}, "", "FIRSTNAME,SURNAME,NUM_OF_AUTOESCORTS", u';', false, false,
                       true, &insert);
    // The planned escort is listed after all guests from lines, the same order a real import
    // produces.
    EXPECT_EQ(Names(insert.AddedKeyList()), QStringList({"Carl Moor", "Dora Lind", "Escort 1"}));
    // There is no guest behind an entry of a test run, so code that uses these entries has to
    // expect null.
    EXPECT_EQ(insert.AddedKeyList()[0].second, nullptr);

    TImportResultData update;
    list()->ImportData({"Berg;Anna;Köln;2", "No;One;;"}, "SURNAME,FIRSTNAME",
                       "SURNAME,FIRSTNAME,CITY,NUM_OF_AUTOESCORTS", u';', false, true, true, &update);
    EXPECT_EQ(update.EUpdateCount(), 1);
    EXPECT_EQ(update.EUnmatchedCount(), 1);
    // Anna's line asks for two escorts. The unmatched line brings none.
    EXPECT_EQ(update.EInsertCount(), 2); // the escorts the update would bring

    TImportResultData groups;
    list()->ImportDataGroup({"Team;2;1;0"}, "GROUPNAME,NUM_OF_GROUPMALES,NUM_OF_GROUPFEMALES,NUM_OF_GROUPMIXED", u';',
                            false, true, &groups);
    // Two males, one female and no mixed members make three planned guests.
    EXPECT_EQ(groups.EInsertCount(), 3);

    // ImportDatasets does not take over the records, so the test deletes this one itself.
    auto* coded = new TGenericDataSet;
    coded->SetField("EVENT_Anmeldecode", "X1");
    coded->SetField("FIRSTNAME", "Eva");
    TImportResultData merge;
    // The first flag says that the batch is the whole list, which in a real run can remove guests;
    // the second makes it a test run.
    list()->ImportDatasets({coded}, true, true, &merge);
    EXPECT_EQ(Names(merge.AddedKeyList()), QStringList{"Eva"});
    delete coded;

    EXPECT_EQ(Guests(), before);
    EXPECT_EQ(anna->GuestData()->GetField("CITY"), "Bonn");
    EXPECT_EQ(event->GroupList()->count(), 0);
    EXPECT_TRUE(listener.notices.isEmpty());
    EXPECT_FALSE(event->Modified());
    // The reason set for defaulting must not be left behind, or later defaulting would apply the
    // import rules.
    EXPECT_EQ(env.mainForm.State().LocalData()->GetField("DEFAULT_REASON"), "");
    EXPECT_TRUE(insert.ETestRun());
    EXPECT_TRUE(insert.ShowWarnings());
    EXPECT_EQ(
        env.prompts.messages().last().text,
        "Test run: nothing was changed.\nWould be imported: 3, updated: 0, shared keys: 0, keys without guest: 0.");
}

// A line whose id is known fills that group, and a line with just a name creates a new one. A line
// without any values makes neither group nor guest.
TEST_F(ImportTest, GroupLinesMakeOrFillGroupsWithGeneratedMembers)
{
    TOV_GuestGroup* existing = event->GroupList()->GetOrCreateGroup("team");
    TImportResultData result;
    // The flags are heading line and test run.
    list()->ImportDataGroup({"id;name;m;f;x", "team;Team;1;0;0", ";Choir;1;1;1", ";;;;"},
                            "GROUPID,GROUPNAME,NUM_OF_GROUPMALES,NUM_OF_GROUPFEMALES,NUM_OF_GROUPMIXED", u';', true,
                            false, &result);
    EXPECT_EQ(existing->GuestCount(), 1);
    ASSERT_EQ(event->GroupList()->count(), 2);
    TOV_GuestGroup* choir = event->GroupList()->GroupAt(1);
    EXPECT_EQ(choir->GroupName(), "Choir");
    EXPECT_EQ(choir->GuestCount(), 3);
    EXPECT_EQ(list()->count(), 4);
    // One member for the existing group and three for the choir.
    EXPECT_EQ(result.EInsertCount(), 4);
    // Entry 0 is the member added to the first group, so the choir's members start at entry 1.
    EXPECT_EQ(result.AddedKeyList()[1].second, choir->MemberAt(0));
    // Members are generated in the order males, females, mixed, which puts the female one at index
    // 1.
    EXPECT_EQ(choir->MemberAt(1)->GuestData()->GetField("GENDER"), "FEMALE");
    EXPECT_TRUE(log.contains("Group imported: Choir (position 1)"));
}

// Rows the import has dealt with are consumed: their entries in the list become null and the
// caller must not use them again. Rows behind a Cancel stay in the list and remain the caller's to
// delete.
TEST_F(ImportTest, DatabaseRowsAskAboutDuplicatesAndStopAtCancel)
{
    Existing("Anna", "Berg");
    auto row = [](const char* first, const char* last) {
        auto* ds = new TGenericDataSet;
        ds->SetField("FIRSTNAME", first);
        ds->SetField("SURNAME", last);
        return ds;
    };
    TGenericDataSet* untouched = row("Eva", "Ost");
    // In turn: an empty row, a new name, two duplicates of Anna Berg in different spelling, and a
    // row that Cancel keeps from being reached.
    QList<TGenericDataSet*> entries{new TGenericDataSet, row("Carl", "Moor"), row("anna", "berg"), row("Anna", "Berg"),
                                    untouched};
    // Answers are queued before the import and used in order: Yes for "anna berg", then Cancel for
    // "Anna Berg".
    env.prompts.queueMessage(ov::mrYes);
    env.prompts.queueMessage(ov::mrCancel);
    list()->ImportDBEntries(entries);
    EXPECT_EQ(Guests(), "1:Anna Berg, 2:Carl Moor, 3:anna berg");
    // The empty row and the row answered with Cancel count as consumed too, although neither
    // became a guest.
    EXPECT_EQ(entries.mid(0, 4), QList<TGenericDataSet*>(4, nullptr));
    EXPECT_EQ(entries[4], untouched); // not consumed after Cancel
    ASSERT_EQ(env.prompts.messages().size(), 2);
    EXPECT_EQ(env.prompts.messages()[0].text, "A guest named anna berg exists already.\nImport this guest as well?");
    EXPECT_EQ(list()->GuestAt(1)->GuestData()->GetField("COUNTRY"), "Germany");
    delete untouched;

    // "No to all" drops every later duplicate without asking; names new in
    // this import do not count as duplicates.
    QList<TGenericDataSet*> more{row("Carl", "Moor"), row("Anna", "Berg"), row("Fritz", "Neu"), row("Fritz", "Neu")};
    env.prompts.queueMessage(ov::mrNoToAll);
    list()->ImportDBEntries(more);
    // Carl Moor brings up the question, Anna Berg is dropped without one, and both Fritz rows are
    // added because that name was not in the event when this import began.
    EXPECT_EQ(Guests(), "1:Anna Berg, 2:Carl Moor, 3:anna berg, 4:Fritz Neu, 5:Fritz Neu");
    EXPECT_EQ(env.prompts.messages().size(), 3);
    EXPECT_EQ(more, QList<TGenericDataSet*>(4, nullptr));
}

// The registration code identifies a guest across imports, without regard to case. If a batch is
// marked as the whole list, guests whose code is absent from it are removed, so the batches
// without this right are tried first.
TEST_F(ImportTest, ExchangeRecordsMergeByRegistrationCode)
{
    TOV_Guest* a = Existing("Anna", "Berg", {{"EVENT_Anmeldecode", "A1"}, {"PHONE", "123"}});
    Existing("Bert", "Alt", {{"EVENT_Anmeldecode", "B2"}});
    TOV_Guest* plain = Existing("Carl", "Moor");
    // Returns an owning pointer; the import gets the raw one and leaves ownership with the caller.
    auto record = [](const char* code, std::initializer_list<std::pair<const char*, const char*>> fields) {
        auto ds = std::make_unique<TGenericDataSet>();
        ds->SetField("EVENT_Anmeldecode", code);
        for (const auto& [n, v] : fields)
            ds->SetField(n, v);
        return ds;
    };

    // Batches that must never remove anybody: empty, without any code,
    // truncated, or a test run.
    auto uncoded = std::make_unique<TGenericDataSet>();
    uncoded->SetField("FIRSTNAME", "Nobody");
    auto c3 = record("C3", {{"FIRSTNAME", "Cleo"}, {"SURNAME", "Neu"}});
    // An empty batch marked as complete must not be taken to mean that all guests have left.
    list()->ImportDatasets({}, true);
    // A record without a code is not added either: "Nobody" is missing from the list below.
    list()->ImportDatasets({uncoded.get()}, true);
    // This batch is not marked as complete, so Cleo is added and Bert stays although his code is
    // absent.
    list()->ImportDatasets({c3.get()}, false);
    EXPECT_EQ(Guests(), "1:Anna Berg, 2:Bert Alt, 3:Carl Moor, 4:Cleo Neu");

    // The whole list: A1 updated, C3 updated, B2 left the list, the guest
    // without a code stays.
    auto a1 = record("a1", {{"CITY", "Bonn"}, {"INVITED", "1"}});
    auto c3again = record("C3", {{"CITY", "Ulm"}});
    TImportResultData result;
    list()->ImportDatasets({a1.get(), c3again.get()}, true, false, &result);
    // Bert's key 2 is not given to anyone else, and the guests after him keep theirs.
    EXPECT_EQ(Guests(), "1:Anna Berg, 3:Carl Moor, 4:Cleo Neu");
    EXPECT_EQ(a->GuestData()->GetField("CITY"), "Bonn");
    // Fields the record does not contain keep their value, while defaults for the import are
    // applied to updated guests too.
    EXPECT_EQ(a->GuestData()->GetField("PHONE"), "123");
    EXPECT_EQ(a->GuestData()->GetField("COUNTRY"), "Germany");
    EXPECT_TRUE(a->Invited());
    EXPECT_EQ(list()->GuestAt(2)->GuestData()->GetField("CITY"), "Ulm");
    EXPECT_EQ(plain->GuestData()->GetField("CITY"), "");
    EXPECT_EQ(Names(result.UpdatedKeyList()), QStringList({"a1", "C3"}));
    EXPECT_EQ(a1->GetField("CITY"), "Bonn"); // the caller keeps its records
}

// Address files are comma separated with a fixed order of fields, the e-mail address being the
// seventh. Both kinds of line end are accepted, blank lines are skipped, and a short line leaves
// the remaining fields empty.
TEST_F(ImportTest, AddressFilesGiveOneGuestPerNonBlankLine)
{
    const QString path = env.program("guests.ova");
    env.write(path, "Anna,Berg,AB,Bonn,DE,0228,anna@example.org\r\n\r\n   \nCarl,Moor\n\n");
    list()->LoadData(path);
    EXPECT_EQ(Guests(), "1:Anna Berg, 2:Carl Moor");
    EXPECT_EQ(list()->GuestAt(0)->GuestData()->GetField("EMAIL"), "anna@example.org");
    EXPECT_EQ(list()->GuestAt(0)->GuestData()->GetField("COUNTRY"), "DE"); // not defaulted
    EXPECT_EQ(listener.notices.last(), TGuestNotifier::lnGuestListChanged);
    EXPECT_THROW(list()->LoadData(env.program("missing.ova")), EInOutError);
}

// A file past any cap loads no guest; the message names the file, the line
// and the reason. A line at the caps loads.
TEST_F(ImportTest, AddressFilesPastTheCapsLoadNoGuest)
{
    const QByteArray longValue(ov::MaxAddressFileValueLength, 'x');
    // One separator fewer than the cap gives exactly the permitted number of values.
    const QByteArray manyValues = QByteArray("v,").repeated(ov::MaxAddressFileValues - 1) + "v";
    struct Case {
        const char* name;
        QByteArray content;
        const char* reason; // nullptr: loads
    } cases[] = {
        {"atcaps.ova", "Anna," + longValue + "\n" + manyValues + "\n", nullptr},
        {"size.ova", QByteArray(ov::MaxAddressFileBytes + 1, ' '), "larger than 64 MB"},
        {"lines.ova", QByteArray(ov::MaxAddressFileLines, '\n') + "Anna,Berg", "more than 200000 lines"},
        {"guests.ova", QByteArray("a,b\n").repeated(ov::MaxAddressFileGuests + 1),
         "more than 20000 guests (line 20001)"},
        {"values.ova", "Anna,Berg\n" + manyValues + ",v\n", "Line 2 of the address file"},
        {"value.ova", "Anna,Berg\n\nCarl," + longValue + "x\n", "Value 2 in line 3 of the address file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one event, so guests of the file that loads must be gone before the next
        // file is tried.
        list()->Clear();
        const QString path = env.program(c.name);
        env.write(path, c.content);
        if (!c.reason) {
            list()->LoadData(path);
            EXPECT_EQ(list()->count(), 2);
            // A value as long as the cap allows arrives whole, not shortened.
            EXPECT_EQ(list()->GuestAt(0)->GuestData()->GetField("SURNAME"), QString(longValue));
            continue;
        }
        try {
            list()->LoadData(path);
            // Records the failure without leaving the test, so the remaining files are still
            // checked.
            ADD_FAILURE() << "loaded " << list()->count() << " guests";
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.reason)) << e.message().toStdString();
        }
        // Some of these files begin with a valid guest, which must not stay in the list when a
        // later line is refused.
        EXPECT_EQ(list()->count(), 0);
    }
}

// ShowWarnings returns true only for a result that changed something and left nothing unmatched;
// an import without any effect gives false and says so.
TEST_F(ImportTest, TheReportNeverCallsAnEmptyImportASuccess)
{
    struct Case {
        int inserts, updates, conflicts, unmatched;
        const char* text;
        bool clean;
    } cases[] = {
        {2, 0, 0, 0, "2 guests were imported.", true},
        {0, 3, 0, 0, "3 guests were updated.", true},
        {1, 1, 0, 0, "1 guests were imported and 1 guests updated.", true},
        {0, 0, 0, 0, "No guest was imported.", false},
        {0, 0, 0, 1, "Imported: 0, updated: 0, shared keys: 0, keys without guest: 1.", false},
    };
    for (const Case& c : cases) {
        TImportResultData r;
        for (int i = 0; i < c.inserts; ++i)
            r.AddedKeyList().append({"n", nullptr});
        for (int i = 0; i < c.updates; ++i)
            r.UpdatedKeyList().append({"k", nullptr});
        for (int i = 0; i < c.unmatched; ++i)
            r.UnmatchedKeyList().append("u");
        // ShowWarnings has to run before the next check, because it produces the message that is
        // read there.
        EXPECT_EQ(r.ShowWarnings(), c.clean) << c.text;
        EXPECT_TRUE(env.prompts.messages().last().text.startsWith(c.text)) << c.text;
    }
    TImportResultData r;
    // The placeholders are filled in order from the list, which may mix text and numbers.
    r.AddLogMessage("%s: %d", {"lines", 3});
    EXPECT_EQ(r.LogLines(), QStringList{"lines: 3"});
}

// Connects the shipped defaulting rules with the shipped filters: gender and picture are derived
// from the first name during the import, and the filters then select by that gender.
TEST_F(ImportTest, ShippedRulesAndFiltersWorkOnImportedGuests)
{
    FreeNameAnalysis();
    TOV_Defaulter shipped("defaulting.xml");
    // Replaces the fixture's defaulter with a local object, so the pointer is set back at the end
    // before that object is destroyed.
    env.mainForm.defaulter = &shipped;
    settings()->SetField("IMP_GENERATEESCORTS", "1");
    list()->ImportData({"Anna;Berg;Bonn;1", "Paul;Lind;Ulm;0", "Xy;Zed;;0"}, "",
                       "FIRSTNAME,SURNAME,CITY,NUM_OF_AUTOESCORTS", u';', false, false, false, nullptr);
    ASSERT_EQ(Guests(), "1:Anna Berg, 2:Paul Lind, 3:Xy Zed, 4:Escort 1");
    // Anna and Paul are recognised by their first names. "Xy" and the generated "Escort" are not
    // and get NOTDEF with a picture of its own.
    const QString genders[] = {"FEMALE", "MALE", "NOTDEF", "NOTDEF"};
    const int images[] = {202, 201, 200, 200};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list()->GuestAt(i)->GuestData()->GetField("GENDER"), genders[i]) << i;
        // The image ids 200 to 202 resolve because the fixture's constructor registered pictures
        // for them.
        EXPECT_EQ(list()->GuestAt(i)->ImageIndex(), roles.GetRoleImageIndexByID(images[i])) << i;
    }
    EXPECT_EQ(list()->GuestAt(3)->GuestData()->GetField("CITY"), "Bonn"); // copied from the host

    TOV_FilterSet filters("filters.xml");
    auto passing = [&](const char* id) {
        QStringList keys;
        for (int i = 0; i < list()->count(); ++i) {
            TOV_Guest* g = list()->GuestAt(i);
            if (filters.GetFilter(id)->EvaluateFilter(g->GuestData(), g))
                keys << g->Key();
        }
        return keys.join(',');
    };
    // Guests marked NOTDEF pass neither gender filter, so each of the two lists holds one key.
    EXPECT_EQ(passing("PERSONLIST_FILTER_FEMALE"), "1");
    EXPECT_EQ(passing("PERSONLIST_FILTER_MALE"), "2");
    EXPECT_EQ(passing("PERSONLIST_FILTER_UNSEATED"), "1,2,3,4");
    env.mainForm.defaulter = &defaulter;
}
