// The guest import and export commands as a user reaches them: the main
// window built as ov builds it with the sample event, its guest lists and
// the ticket window open, the commands of the import and export menus, their
// dialogs and file choosers answered by the scripted prompt service.

#include "dynforms/gridfields.h"
#include "event/fields.h"
#include "event/importdata.h"
#include "event/personlist.h"
#include "event/role.h"
#include "exchange/eventxml.h"
#include "exchange/exchangedialogs.h"
#include "exchange/textimport.h"
#include "foundation/dataset.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "guestui/guesttreeframe.h"
#include "guestui/guestwindows.h"
#include "guestui/ticketseltree.h"
#include "program/shell/menuclicks.h"
#include "program/shell/shellenv.h"
#include "reports/tickets.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"
#include "roomview/roomwindow.h"
#include "shell/workflow.h"
#include "support/hostileinput.h"
#include "support/testfolder.h"

#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

#include <map>

namespace {

class ImportCommandTest : public ProgramTest {
protected:
    void run(const char* action)
    {
        QAction* a = Window().FindAction(QLatin1String(action));
        ASSERT_NE(a, nullptr) << action;
        Window().Actions().UpdateAll();
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
        QApplication::processEvents();
    }
    TEventDataset* event()
    {
        Window();
        return ProgramState()->EventData();
    }
    TGenericDataSet* importSettings()
    {
        Window();
        return ProgramState()->ImportData();
    }

    // The import or export dialog confirmed with its button `action`
    // (after `before` has looked at it).
    void confirmDialog(const char* action, std::function<void(QDialog&)> before = {})
    {
        prompts.queueDialog([action, before](QDialog& d) {
            if (before)
                before(d);
            for (QAction* a : d.findChildren<QAction*>())
                if (a->objectName() == QLatin1String(action))
                    a->trigger();
            return d.result();
        });
    }
    // The CSV file `path` imported through the file command.
    void importFile(const QString& path, const char* button = "CLOSE_OK", std::function<void(QDialog&)> look = {})
    {
        prompts.queueFiles(QStringList{path});
        confirmDialog(button, std::move(look));
        run("IMPORTGUESTLIST_FILE");
    }

    TGuestTreeviewFrame* guestList()
    {
        auto* w = dynamic_cast<TGuestTreeWindow*>(Window().ToolWindow(ovwin::GuestList));
        return w ? w->GuestTreeviewFrame() : nullptr;
    }
    // The group rows and the guest rows a guest list shows.
    static std::pair<int, int> rowsOf(TBaseTreeviewFrame* list)
    {
        int groups = 0;
        for (const auto& top : list->Model()->Root()->children)
            groups += top->Group() ? 1 : 0;
        return {groups, list->Model()->NodeCount() - groups};
    }
    // The groups that have members, each with its members' names.
    std::map<QString, QStringList> groupsOf(TEventDataset* ev)
    {
        std::map<QString, QStringList> out;
        for (int i = 0; i < ev->GroupList()->count(); ++i) {
            TOV_GuestGroup* g = ev->GroupList()->GroupAt(i);
            QStringList names;
            for (int m = 0; m < g->GuestCount(); ++m)
                names << g->MemberAt(m)->GuestName();
            names.sort();
            if (!names.isEmpty())
                out[g->GroupName()] = names;
        }
        return out;
    }
    // Every guest as the user reads the fields `columns`.
    QStringList guestsAsShown(TEventDataset* ev, const QStringList& columns)
    {
        QStringList out;
        for (int i = 0; i < ev->GuestList()->count(); ++i) {
            QStringList row;
            for (const QString& c : columns)
                row << GuestValueText(ev->GuestList()->GuestAt(i), c);
            out << row.join(u'|');
        }
        return out;
    }
    QString picture(const QString& name) const
    {
        const QString folder = QStringLiteral(OV_BINARY_DIR "/pictures");
        QDir().mkpath(folder);
        return folder + u'/' + name;
    }
};

const QStringList kExportColumns = {"TITLE2",         "TITLE",         "FIRSTNAME",
                                    "SECONDNAME",     "SURNAME",       "SYMNAME",
                                    "GENDER",         "STREET",        "ZIP",
                                    "CITY",           "COUNTRY",       "PHONE",
                                    "MOBILE",         "EMAIL",         "BIRTHDAY",
                                    "INVITED",        "CONFIRMED",     "CANCELLED",
                                    "EVENTROLE",      "GROUPID",       "TABLEID",
                                    "SEATNUMBER",     "TICKET_NUMBER", "MENUE",
                                    "DRINK",          "PRICE",         "EVENT_Anmeldecode",
                                    "TICKET_COMMENT", "NOTES"};

} // namespace

TEST_F(ImportCommandTest, ACsvExportOfTheSampleInTheUsersWordsReadsBackIntoTheSameGuestsAndGroups)
{
    TOVMainWindow& w = OvWithSample();
    TEventDataset* sample = event();
    const QStringList shown = guestsAsShown(sample, kExportColumns.mid(0, 20) + kExportColumns.mid(23));
    const auto groups = groupsOf(sample);
    ASSERT_GE(groups.size(), 8u);

    const QString file = docsDir.filePath("guests.csv");
    confirmDialog("CLOSE_OK");
    prompts.queueFiles(QStringList{file});
    run("EXPORTGUESTLIST_FILE");
    const QString text = QString::fromUtf8(ReadFile(file));
    const QString header = text.section(QStringLiteral("\r\n"), 0, 0);
    EXPECT_TRUE(header.startsWith("\xEF\xBB\xBFTitle before the name,Title,First name")) << header;
    for (const char* caption : {"Group", "Table", "Seat", "Ticket", "Drink", "Registration code", "Role"})
        EXPECT_TRUE(header.contains(QLatin1String(caption))) << caption << " in " << header.toStdString();
    // No code of the program's own stands in the file.
    for (const char* code : {"DRINK", "EVENT_Anmeldecode", "NOTDEF", "FEMALE", "WINE", "VEGGIE", "FAM_MEIER"})
        EXPECT_FALSE(text.contains(QLatin1String(code))) << code;
    EXPECT_TRUE(text.contains(",female,")) << "genders as the user reads them";
    EXPECT_TRUE(text.contains(",yes,")) << "yes and no";
    EXPECT_TRUE(text.contains(groups.begin()->first)) << "group names";

    // Read back with the same mapping into a new event: the same guests as
    // the user sees them, in the same groups. (Table, seat and ticket come
    // from the seating; the import offers no field for them.)
    run("NEWEVENT");
    ASSERT_NE(event(), nullptr);
    ASSERT_EQ(event()->GuestList()->count(), 0);
    QStringList mapping = kExportColumns;
    for (const char* seating : {"TABLEID", "SEATNUMBER", "TICKET_NUMBER"})
        mapping[mapping.indexOf(QLatin1String(seating))] = QString();
    importSettings()->SetField("IMP_COLMAPPING", mapping.join(u','));
    importSettings()->SetField("IMP_IGNOREFIRST", "1");
    importFile(file);
    EXPECT_EQ(guestsAsShown(event(), kExportColumns.mid(0, 20) + kExportColumns.mid(23)), shown);
    EXPECT_EQ(groupsOf(event()), groups);
    // The guest list shows them in their groups at once.
    const auto [groupRows, guestRows] = rowsOf(guestList());
    EXPECT_EQ(groupRows, event()->GroupList()->count());
    EXPECT_EQ(guestRows, event()->GuestList()->count());
    w.close();
}

// The guest fields in the user's words wherever guests leave or come in:
// the header of the CSV export and the column menu of the import name every
// field as the guest lists do, never by its id, and the import reads the
// export back.
TEST_F(ImportCommandTest, TheExportHeaderAndTheImportColumnMenuNameTheFieldsInTheUsersLanguage)
{
    struct Language {
        const char* code;
        const char* notes;
    };
    for (const Language lang : {Language{"EN", "Notes"}, Language{"DE", "Notizen"}}) {
        SCOPED_TRACE(lang.code);
        window.reset();
        prompts.clearRecord();
        UseLanguage(QLatin1String(lang.code));
        TOVMainWindow& w = OvWithSample();
        const QStringList fields = CommaTextToList(GuestDatasetFields()->GetFieldNames());
        ProgramState()->ExportData()->SetField("EXP_COLUMNS", fields.join(u','));
        const QString file = docsDir.filePath(QStringLiteral("guests_%1.csv").arg(QLatin1String(lang.code)));
        confirmDialog("CLOSE_OK");
        prompts.queueFiles(QStringList{file});
        run("EXPORTGUESTLIST_FILE");
        QString header = QString::fromUtf8(ReadFile(file)).section(QStringLiteral("\r\n"), 0, 0);
        header.remove(QChar(0xFEFF));
        const QStringList titles = header.split(u',');
        ASSERT_EQ(titles.size(), fields.size()) << header.toStdString();
        for (qsizetype i = 0; i < fields.size(); ++i)
            EXPECT_NE(titles[i], fields[i]);
        EXPECT_TRUE(titles.contains(QLatin1String(lang.notes))) << header.toStdString();

        // The import's column menu, opened as the user opens it.
        importSettings()->SetField("IMP_IGNOREFIRST", "1");
        importSettings()->SetField("IMP_COLMAPPING", fields.join(u','));
        QStringList offered;
        bool looked = false;
        importFile(file, "CLOSE_CANCEL", [&](QDialog& d) {
            auto* grid = static_cast<TFormField_ImportGrid*>(
                static_cast<TDynamicPromptForm&>(d).fdynform->GetField("IMP_COLMAPPING"));
            QHeaderView* head = grid->Fcontrol->DrawGrid1->horizontalHeader();
            QTest::mouseClick(head->viewport(), Qt::LeftButton, {},
                              QPoint(head->sectionViewportPosition(0) + 5, head->height() / 2));
            QApplication::processEvents();
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            auto* list = menu->findChild<QListWidget*>("ImportColumnFields");
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->count(); ++i) {
                const QString id = list->item(i)->data(Qt::UserRole).toString();
                offered << list->item(i)->text();
                EXPECT_NE(list->item(i)->text(), id);
            }
            // The preview's column titles are the captions too.
            for (int c = 0; c < grid->Fcontrol->DrawGrid1->columnCount(); ++c)
                if (const QTableWidgetItem* title = grid->Fcontrol->DrawGrid1->horizontalHeaderItem(c)) {
                    EXPECT_NE(title->text(), title->data(Qt::UserRole).toString());
                }
            menu->close();
            looked = true;
        });
        EXPECT_TRUE(looked);
        EXPECT_TRUE(offered.contains(QLatin1String(lang.notes)));
        w.close();
    }
}

// The fields that identify a guest for an update are named by their
// captions in the user's language; what the user types there is stored as
// the fields' ids.
TEST_F(ImportCommandTest, TheMatchingFieldsOfAnUpdateAreNamedAndTypedInTheUsersLanguage)
{
    struct Language {
        const char* code;
        const char* shown;
        const char* typed;
    };
    for (const Language lang : {Language{"EN", "Last name, First name", "last name,  E-mail"},
                                Language{"DE", "Nachname, Vorname", "Nachname, E-Mail, CITY"}}) {
        SCOPED_TRACE(lang.code);
        window.reset();
        prompts.clearRecord();
        UseLanguage(QLatin1String(lang.code));
        TOVMainWindow& w = OvWithSample();
        importSettings()->SetField("IMP_UPDATEEXISTING", "1");
        importSettings()->SetField("IMP_MATCHCOLUMNS", "SURNAME,FIRSTNAME");
        importSettings()->SetField("IMP_COLMAPPING", "SURNAME,EMAIL");
        const QString file = docsDir.filePath(QStringLiteral("update_%1.csv").arg(QLatin1String(lang.code)));
        WriteFile(QFileInfo(file).fileName(), "Zoller,\"d\u00f6ra@example.org\"\r\n");
        QString shown;
        importFile(file, "CLOSE_OK", [&](QDialog& d) {
            TFormField* field = static_cast<TDynamicPromptForm&>(d).fdynform->GetField("IMP_MATCHCOLUMNS");
            ASSERT_NE(field, nullptr);
            auto* edit = qobject_cast<QLineEdit*>(field->GetWinControl());
            ASSERT_NE(edit, nullptr);
            shown = edit->text();
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, QString::fromUtf8(lang.typed));
        });
        EXPECT_EQ(shown, QString::fromUtf8(lang.shown));
        EXPECT_EQ(importSettings()->GetField("IMP_MATCHCOLUMNS"),
                  lang.code == std::string("EN") ? "SURNAME,EMAIL" : "SURNAME,EMAIL,CITY");
        w.close();
    }
}

// An age the quick entry and the forms refuse is refused by the import
// too: the whole text, with the value's line and column and the field's
// range; an age they take comes in.
TEST_F(ImportCommandTest, ANumberOutsideItsFieldsRangeRefusesTheWholeImportWithLineColumnAndRange)
{
    TOVMainWindow& w = OvWithSample();
    const int guests = event()->GuestList()->count();
    importSettings()->SetField("IMP_COLMAPPING", "SURNAME,AGE");
    importSettings()->SetField("IMP_IGNOREFIRST", "0");
    for (const char* age : {"999", "-5", "1e9", "131", "12.5", "viele"}) {
        SCOPED_TRACE(age);
        prompts.clearRecord();
        const QString file = WriteFile(QStringLiteral("ages.csv"), QByteArray("Quast,42\r\nQuirin,") + age + "\r\n");
        importFile(file);
        ASSERT_FALSE(prompts.messages().isEmpty());
        const ov::MessageRequest& m = prompts.messages().last();
        EXPECT_EQ(m.kind, ov::MessageKind::Error);
        EXPECT_TRUE(m.text.contains(QLatin1String("Value 2 in line 2"))) << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(QLatin1String("from 0 to 130"))) << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(QLatin1String("Age"))) << m.text.toStdString();
        EXPECT_EQ(event()->GuestList()->count(), guests);
    }
    prompts.clearRecord();
    importFile(WriteFile(QStringLiteral("ages.csv"), "Quast,42\r\nQuirin,0\r\nQuade,130\r\nQuandt,\r\n"));
    ASSERT_EQ(event()->GuestList()->count(), guests + 4);
    EXPECT_EQ(event()->GuestList()->GuestAt(guests)->GuestData()->GetField("AGE"), "42");
    w.close();
}

TEST_F(ImportCommandTest, ImportedGroupsShowAtOnceInEveryListAndAfterReopening)
{
    TOVMainWindow& w = OvWithSample();
    run("TICKETING");
    run("TICKETING_EXIT_ACTION");
    run("GUEST_TREELIST2");
    const int guestsBefore = event()->GuestList()->count();
    const int groupsBefore = event()->GroupList()->count();
    // 500 guests, some in a group of the sample (by its name), most in 8
    // new groups.
    const QString known = event()->GroupList()->GroupAt(0)->GroupName();
    QByteArray csv = "first,last,group\r\n";
    for (int i = 0; i < 500; ++i)
        csv += QStringLiteral("Gast%1,Neu%2,%3\r\n")
                   .arg(i)
                   .arg(i % 37)
                   .arg(i % 10 == 0 ? known : QStringLiteral("Tisch %1").arg(i % 8))
                   .toUtf8();
    importSettings()->SetField("IMP_COLMAPPING", "FIRSTNAME,SURNAME,GROUPID");
    importSettings()->SetField("IMP_IGNOREFIRST", "1");
    importFile(WriteFile("new.csv", csv));
    const int guests = event()->GuestList()->count();
    const int groups = event()->GroupList()->count();
    EXPECT_EQ(guests, guestsBefore + 500);
    EXPECT_EQ(groups, groupsBefore + 8);
    EXPECT_EQ(event()->GroupList()->FindGroupByName(known)->GuestCount() >= 50, true);
    auto* second = dynamic_cast<TGuestTreeWindow*>(w.ToolWindow(ovwin::GuestList2));
    ASSERT_NE(second, nullptr);
    for (TBaseTreeviewFrame* list : {static_cast<TBaseTreeviewFrame*>(guestList()),
                                     static_cast<TBaseTreeviewFrame*>(second->GuestTreeviewFrame())}) {
        const auto [groupRows, guestRows] = rowsOf(list);
        EXPECT_EQ(groupRows, groups);
        EXPECT_EQ(guestRows, guests);
    }
    auto* tickets = w.findChild<TOVTicketForm*>();
    ASSERT_NE(tickets, nullptr);
    EXPECT_EQ(rowsOf(tickets->TicketTree()).second, guests) << "the ticket list shows every guest";
    QPixmap shot = w.grab();
    EXPECT_TRUE(shot.save(picture("exchange_imported_groups.png")));

    // Saved and opened again: the same numbers.
    const QString path = w.Document().ELoadedEventFileName();
    ASSERT_TRUE(w.Document().Save());
    ASSERT_TRUE(w.Document().LoadEventFile(path, false));
    QApplication::processEvents();
    EXPECT_EQ(event()->GuestList()->count(), guests);
    EXPECT_EQ(event()->GroupList()->count(), groups);
    const auto [groupRows, guestRows] = rowsOf(guestList());
    EXPECT_EQ(groupRows, groups);
    EXPECT_EQ(guestRows, guests);
    w.close();
}

TEST_F(ImportCommandTest, AGroupNamedLikeARoleLeavesTheRolesTheirNamesInTheUsersLanguage)
{
    UseLanguage("DE");
    TOVMainWindow& w = OvWithSample();
    TRoleConfig* roles = ProgramRoleConfig();
    auto roleNamed = [roles](const char* litid) -> TOV_Role* {
        for (int i = 0; i < roles->RoleList()->count(); ++i)
            if (roles->RoleList()->RoleAt(i)->RoleLitid() == QLatin1String(litid))
                return roles->RoleList()->RoleAt(i);
        return nullptr;
    };
    ASSERT_NE(roleNamed("ROLE_FRIENDS"), nullptr);
    EXPECT_EQ(roleNamed("ROLE_FRIENDS")->DisplayName(), "Freunde");
    importSettings()->SetField("IMP_COLMAPPING", "FIRSTNAME,SURNAME,GROUPID");
    importFile(WriteFile("groups.csv", "Anna,Alt,Freunde\r\nBert,Bau,Kollegen\r\n"));
    ASSERT_NE(event()->GroupList()->FindGroupByName("Freunde"), nullptr);
    EXPECT_EQ(roleNamed("ROLE_FRIENDS")->DisplayName(), "Freunde");
    EXPECT_EQ(roleNamed("ROLE_COLLEAGUES")->DisplayName(), "Kollegen");

    // Opened again, the groups' roles are read before the roles are
    // translated.
    const QString path = w.Document().ELoadedEventFileName();
    ASSERT_TRUE(w.Document().Save());
    ASSERT_TRUE(w.Document().LoadEventFile(path, false));
    QApplication::processEvents();
    EXPECT_EQ(roleNamed("ROLE_FRIENDS")->DisplayName(), "Freunde");
    EXPECT_EQ(roleNamed("ROLE_COLLEAGUES")->DisplayName(), "Kollegen");
    // The guest list shows the roles by their names.
    TGuestTreeviewFrame* list = guestList();
    TOV_Guest* friendly = nullptr;
    for (int i = 0; i < event()->GuestList()->count() && !friendly; ++i)
        if (event()->GuestList()->GuestAt(i)->ERole() == roleNamed("ROLE_FRIENDS")->RoleID())
            friendly = event()->GuestList()->GuestAt(i);
    ASSERT_NE(friendly, nullptr);
    EXPECT_EQ(friendly->GetFieldValue("EVENTROLE"), "Freunde");
    ASSERT_NE(list->NodeOfGuest(friendly), nullptr);
    w.close();
}

TEST_F(ImportCommandTest, TheExchangeExportSaysWhomItLeftOutAndTheProgramReadsItsOwnFileBackWhole)
{
    TOVMainWindow& w = OvWithSample();
    // The sample's guests have no registration code: nobody is written,
    // and the user is told why.
    const QString file = docsDir.filePath("exchange.xml");
    prompts.queueFiles(QStringList{file});
    run("EXPORTGUESTLIST_EVENT");
    ASSERT_FALSE(prompts.messages().isEmpty());
    EXPECT_TRUE(prompts.messages().last().text.contains("0 guests were written")) << prompts.messages().last().text;
    EXPECT_TRUE(prompts.messages().last().text.contains("115 guests have no registration code"));

    // With codes (and a value of every kind), every guest goes out and
    // comes back into a new event with every field the file carries.
    TPersonList* list = event()->GuestList();
    for (int i = 0; i < list->count(); ++i) {
        TGenericDataSet* ds = list->GuestAt(i)->GuestData();
        ds->SetField("EVENT_Anmeldecode", QStringLiteral("A-%1").arg(i + 1));
        if (i % 7 == 0) {
            ds->SetField("NOTES", "Rampe nötig,\r\n<vegetarisch> & \"ohne\" Nüsse");
            ds->SetField("BIRTHDAY", "1980-02-29");
            ds->SetField("PRICE", "12,50");
            ds->SetField("TITLE2", "Dr.");
            ds->SetField("CANCELLED", "1");
        }
    }
    event()->SetField("EVENT_VeranstaltungId", "EV-42");
    TXMLExchangeMap map;
    ASSERT_TRUE(map.Load(ConfigFilePath(QStringLiteral("xmlimport.map"))));
    QStringList carried;
    for (const auto& [field, element] : map.exportFields.Pairs())
        carried << field;
    // Every field a user gives a guest travels.
    for (const char* field : {"TITLE",     "TITLE2",           "FIRSTNAME", "SECONDNAME", "SURNAME",   "SYMNAME",
                              "GENDER",    "BIRTHDAY",         "STREET",    "ZIP",        "CITY",      "COUNTRY",
                              "PHONE",     "MOBILE",           "EMAIL",     "INVITED",    "CONFIRMED", "CANCELLED",
                              "EVENTROLE", "GROUPID",          "MENUE",     "DRINK",      "PRICE",     "TICKET_COMMENT",
                              "NOTES",     "EVENT_Anmeldecode"})
        EXPECT_TRUE(carried.contains(QLatin1String(field))) << field;
    const QStringList before = guestsAsShown(event(), carried);
    const auto groups = groupsOf(event());
    prompts.clearRecord();
    prompts.queueFiles(QStringList{file});
    run("EXPORTGUESTLIST_EVENT");
    ASSERT_FALSE(prompts.messages().isEmpty());
    EXPECT_TRUE(prompts.messages().last().text.contains("115 guests were written")) << prompts.messages().last().text;

    run("NEWEVENT");
    prompts.clearRecord();
    prompts.queueFiles(QStringList{file});
    run("IMPORTGUESTLIST_EVENT");
    ASSERT_FALSE(prompts.messages().isEmpty());
    EXPECT_TRUE(prompts.messages().last().text.contains("115 guests added")) << prompts.messages().last().text;
    EXPECT_EQ(event()->GetField("EVENT_VeranstaltungId"), "EV-42");
    EXPECT_EQ(guestsAsShown(event(), carried), before);
    EXPECT_EQ(groupsOf(event()), groups);
    // Read into the event it came from, it changes nobody.
    prompts.clearRecord();
    prompts.queueFiles(QStringList{file});
    run("IMPORTGUESTLIST_EVENT");
    EXPECT_TRUE(prompts.messages().last().text.contains("0 guests added, 115 updated, 0 removed"))
        << prompts.messages().last().text;
    EXPECT_EQ(guestsAsShown(event(), carried), before);
    w.close();
}

TEST_F(ImportCommandTest, AnEmptyFileIsNamedAndTheHeaderMenuTicksChoicesKeepsCountingColumnsAndWraps)
{
    TOVMainWindow& w = OvWithSample();
    const int before = event()->GuestList()->count();
    // No dialog is queued: an empty file must not open one.
    prompts.queueFiles(QStringList{WriteFile("empty.csv", "")});
    run("IMPORTGUESTLIST_FILE");
    EXPECT_EQ(prompts.dialogs().size(), 0) << "no dialog for nothing";
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].text.contains("The file empty.csv is empty")) << prompts.messages()[0].text;
    prompts.clearRecord();
    prompts.queueFiles(QStringList{WriteFile("blank.csv", "\r\n\r\n")});
    run("IMPORTGUESTLIST_FILE");
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].text.contains("is empty"));
    EXPECT_EQ(event()->GuestList()->count(), before);

    // A room's tab menu made that room the context of the room commands.
    ASSERT_TRUE(OpenRoomTabMenu(w));
    ASSERT_NE(w.ContextRoomWindow(), nullptr);

    // The column menu of the preview, opened as the user opens it.
    importSettings()->SetField("IMP_COLMAPPING", "SURNAME,,");
    prompts.clearRecord();
    bool looked = false;
    importFile(WriteFile("escorts.csv", "Meyer,2,1\r\n"), "CLOSE_OK", [&](QDialog& d) {
        auto* grid = static_cast<TFormField_ImportGrid*>(
            static_cast<TDynamicPromptForm&>(d).fdynform->GetField("IMP_COLMAPPING"));
        QHeaderView* header = grid->Fcontrol->DrawGrid1->horizontalHeader();
        auto openMenu = [&](int col) -> QMenu* {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(col) + 5, header->height() / 2));
            QApplication::processEvents();
            return qobject_cast<QMenu*>(QApplication::activePopupWidget());
        };
        auto choose = [&](int col, const QString& caption) {
            QMenu* menu = openMenu(col);
            ASSERT_NE(menu, nullptr);
            for (QAction* a : menu->actions())
                if (a->text() == caption) {
                    a->trigger();
                    menu->close();
                    return;
                }
            ADD_FAILURE() << "no " << caption.toStdString();
        };
        choose(1, "# of Escorts");
        EXPECT_EQ(w.ContextRoomWindow(), nullptr) << "the menu is a pop-up of the program: the room's context goes";
        choose(2, "# of Escorts");
        EXPECT_EQ(grid->GetData(), "SURNAME,NUM_OF_AUTOESCORTS,NUM_OF_AUTOESCORTS") << "both counting columns kept";
        QMenu* menu = openMenu(0);
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions())
            if (a->text() == "# of Escorts") {
                EXPECT_TRUE(a->isChecked()) << "a chosen counting column is ticked";
            }
        auto* fields = menu->findChild<QListWidget*>("ImportColumnFields");
        ASSERT_NE(fields, nullptr);
        QListWidgetItem* surname = fields->findItems("Last name", Qt::MatchExactly).value(0);
        ASSERT_NE(surname, nullptr);
        EXPECT_EQ(surname->checkState(), Qt::Checked) << "a chosen field is ticked";
        EXPECT_EQ(fields->findItems("City", Qt::MatchExactly).value(0)->checkState(), Qt::Unchecked);
        // 30 and more fields wrap: the 28th stands in a second column.
        ASSERT_GT(fields->count(), 27);
        EXPECT_EQ(fields->visualItemRect(fields->item(26)).left(), fields->visualItemRect(fields->item(0)).left());
        EXPECT_GT(fields->visualItemRect(fields->item(27)).left(), fields->visualItemRect(fields->item(0)).left());
        EXPECT_TRUE(menu->grab().save(picture("exchange_import_column_menu.png")));
        // A field chosen by a click in the list.
        const QRect city = fields->visualItemRect(fields->findItems("City", Qt::MatchExactly).value(0));
        QTest::mouseClick(fields->viewport(), Qt::LeftButton, {}, city.center());
        QApplication::processEvents();
        EXPECT_EQ(grid->GetData(), "CITY,NUM_OF_AUTOESCORTS,NUM_OF_AUTOESCORTS");
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu closed";
        looked = true;
    });
    EXPECT_TRUE(looked);
    w.close();
}

// The clipboard brings no more text than a file may: 64 MB of UTF-8, here
// in few lines of short values that no other cap refuses, is refused before
// the import dialog, and the event stays as it was.
TEST_F(ImportCommandTest, TheClipboardBringsNoMoreTextThanAFileMay)
{
    TOVMainWindow& w = OvWithSample();
    importSettings()->SetField("IMP_COLMAPPING", "FIRSTNAME,SURNAME");
    const QString value = QStringLiteral("M\u00FCller \"\\ ").repeated(40);
    QString line = value;
    for (int c = 1; c < 100; ++c)
        line += u',' + value;
    line += QStringLiteral("\r\n");
    const qsizetype lineBytes = line.toUtf8().size();
    QGuiApplication::clipboard()->setText(line.repeated(ovexchange::MaxImportBytes / lineBytes + 1));
    prompts.clearRecord();
    run("IMPORTGUESTLIST_CLIP");
    EXPECT_TRUE(prompts.dialogs().isEmpty()) << prompts.dialogs().join(", ").toStdString();
    ASSERT_FALSE(prompts.messages().isEmpty());
    EXPECT_EQ(prompts.messages().last().text, "The clipboard holds more than 64 MB of text; it is not imported.");
    EXPECT_EQ(event()->GuestList()->count(), 115);
    QGuiApplication::clipboard()->clear();
    w.close();
}

TEST_F(ImportCommandTest, FiveThousandGuestsComeInWithinSecondsWithTheListsAndTheTicketWindowOpen)
{
    TOVMainWindow& w = OvWithSample();
    run("TICKETING");
    run("TICKETING_EXIT_ACTION");
    run("GUEST_TREELIST2");
    const auto guests = [&](int n) {
        QByteArray csv = "first,last,city,group\r\n";
        for (int i = 0; i < n; ++i)
            csv += QStringLiteral("Anna%1,Meyer%2,K\u00F6ln,Gruppe %3\r\n").arg(i).arg(i % 97).arg(i % 40).toUtf8();
        return WriteFile(QStringLiteral("big%1.csv").arg(n), csv);
    };
    importSettings()->SetField("IMP_COLMAPPING", "FIRSTNAME,SURNAME,CITY,GROUPID");
    importSettings()->SetField("IMP_IGNOREFIRST", "1");
    const QString sample = SampleCopy();
    const QString files[] = {guests(2500), guests(5000)};
    // Twice the guests take at most about twice the time to come in, each
    // time into the sample event again (bench_import measures the time).
    const double growth = ovtest::DoublingGrowth(
        [&](int n) {
            // The guests of the run before go unsaved.
            event()->SetModified(false);
            ASSERT_TRUE(w.Document().OpenEventWithPrompt(sample));
            importFile(files[n == 2500 ? 0 : 1]);
            EXPECT_EQ(event()->GuestList()->count(), 115 + n);
        },
        2500);
    EXPECT_LT(growth, ovtest::kLinearGrowth);
    EXPECT_EQ(event()->GuestList()->count(), 115 + 5000);
    EXPECT_EQ(rowsOf(guestList()).second, 115 + 5000);
    w.close();
}

// A file cut off in the middle, opened as an event or imported as an
// exchange file: the user reads that it was not taken and that the open
// event stays as it was, then the reader's place and reason, in the
// program's language and with no punctuation doubled where they meet.
TEST_F(ImportCommandTest, ACutOffEventOrExchangeFileSaysItWasNotTakenThenWhereTheReaderStopped)
{
    struct Language {
        const char* code;
        const char* notOpened;
        const char* unchanged;
        const char* place;
    };
    for (const Language lang :
         {Language{"EN", "was not opened; the open event stays as it was", "Nothing was changed", "line "},
          Language{"DE", "wurde nicht geöffnet; die geöffnete Veranstaltung bleibt, wie sie ist",
                   "Nichts wurde geändert", "Zeile "}}) {
        SCOPED_TRACE(lang.code);
        window.reset();
        prompts.clearRecord();
        UseLanguage(QLatin1String(lang.code));
        TOVMainWindow& w = OvWithSample();
        TEventDataset* open = event();
        const int guests = open->GuestList()->count();
        auto said = [this] { return prompts.messages().isEmpty() ? QString() : prompts.messages().last().text; };
        auto noDoubledStops = [](const QString& text) {
            for (const char* twice : {".,", ".)", "..", ".:"})
                EXPECT_FALSE(text.contains(QLatin1String(twice))) << twice << " in " << text.toStdString();
        };

        const QByteArray whole = ReadFile(SampleCopy(QStringLiteral("whole.ove")));
        const QString cutEvent = WriteFile(QStringLiteral("cut.ove"), whole.left(whole.size() / 2));
        prompts.queueFiles(QStringList{cutEvent});
        run("LOADEVENT");
        QString text = said();
        EXPECT_TRUE(text.contains(cutEvent)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(lang.notOpened))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(lang.place))) << text.toStdString();
        noDoubledStops(text);
        EXPECT_EQ(event(), open);

        const QByteArray exchange = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Austauschdaten>\r\n<Metadaten>"
                                    "<Richtung>EVENT_nach_Orvanel</Richtung></Metadaten>\r\n<Beteiligte>\r\n"
                                    "<Beteiligter><Anmeldecode>R1</Anmeldecode>\r\n";
        prompts.clearRecord();
        prompts.queueFiles(QStringList{WriteFile(QStringLiteral("cut.xml"), exchange)});
        run("IMPORTGUESTLIST_EVENT");
        text = said();
        EXPECT_TRUE(text.contains(QLatin1String("cut.xml"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(lang.unchanged))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(lang.place) + QLatin1String("6"))) << text.toStdString();
        noDoubledStops(text);
        EXPECT_EQ(event()->GuestList()->count(), guests);
        w.close();
    }
}
