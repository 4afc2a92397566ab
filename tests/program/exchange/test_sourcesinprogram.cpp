// Data sources in ov: the program closes with an open source, sources are
// added and changed through the explorer's dialogs, rows are imported.

#include "explorerinprogram.h"

#include "dynforms/fieldmap.h"
#include "foundation/ovutils.h"

using namespace ovexchange;

namespace {

using SourcesInProgramTest = ExplorerInProgramTest;

// Opens a source's table, closes the program's window and looks at Qt's connection list before and
// after. The configuration is read at the end, once the window is gone, to see that source and
// mapping outlived it.
TEST_F(SourcesInProgramTest, OvClosesWithAnOpenSourceAndLetsItGoWithTheWindow)
{
    // Stored before the main window is made, so that the explorer finds the source when it opens.
    ConfigureSource(MakeGuestFile());
    TOVMainWindow& w = OvWithSample();
    TFormDBExplorer* explorer = OpenExplorer(w);
    ASSERT_NE(explorer, nullptr);
    OpenPeople(explorer);
    ASSERT_EQ(explorer->Results->rowCount(), 3);
    // Proves that a connection with this prefix exists while the table is open; otherwise the same
    // search after closing would pass without showing anything.
    bool open = false;
    for (const QString& c : QSqlDatabase::connectionNames())
        open = open || c.startsWith(QLatin1String("ovdatasource_"));
    EXPECT_TRUE(open) << "the source's connection is open";

    w.close();
    // Lets the events that closing has posted run before the window is destroyed. After the reset
    // neither w nor explorer may be touched.
    QApplication::processEvents();
    window.reset();
    // The sources and their connections went with the window, before the
    // application ends (Qt's list of connections goes with it).
    for (const QString& c : QSqlDatabase::connectionNames())
        EXPECT_FALSE(c.startsWith(QLatin1String("ovdatasource_"))) << c.toStdString();
    const QByteArray config = DBConfigText();
    EXPECT_TRUE(config.contains("Guests=QSQLITE:")) << config.constData();
    EXPECT_TRUE(config.contains("FieldMap.people=")) << config.constData();
}

} // namespace

namespace {

// One source goes through its whole life here, and each step builds on the one before: added as
// "Guest list 2024", renamed to "Friends", changed but cancelled, found again after a restart, and
// at last defended against a second source of that name. Tree, memory and file are compared along
// the way, since a step could reach one and miss another.
TEST_F(SourcesInProgramTest, ASourceAddedAndChangedInTheExplorerKeepsTheNameTypedAndCancelKeepsItsConnection)
{
    const QString file = MakeGuestFile();
    const QString other = MakeGuestFile(QStringLiteral("other.sqlite"));
    TOVMainWindow& w = OvWithSample();
    TFormDBExplorer* explorer = OpenExplorer(w);
    ASSERT_NE(explorer, nullptr);

    // New: a name, the kind (an SQLite file) and its file, a table mapped,
    // then the name changed before OK.
    int mappingDialogs = 0;
    // The runner stands in for the user in whatever dialog opens. CONFIG_DATASET opens the mapping
    // dialog from inside the source dialog, so the runner is entered a second time while the first
    // call still waits; that is why it looks at the dialog's type first.
    SetExchangeDialogRunner([&](QDialog& d) -> int {
        if (auto* mapping = dynamic_cast<TFieldMapForm*>(&d)) {
            ++mappingDialogs;
            mapping->SetValue("DB_DATASET_FIELDMAP", "FIRSTNAME=first,SURNAME=last");
            // The value is set by code and not typed, so the form is marked as modified by hand
            // before OK.
            mapping->fdynform->SetModified(true);
            PressField(*mapping, "OK_BUTTON");
            return d.result();
        }
        auto& form = dynamic_cast<TDataSourceForm&>(d);
        TypeField(form, "DB_NAME", "Guests");
        // The file prompt opens during the press and takes its answer from the queue, so the
        // answer has to be there first.
        prompts.queueFiles(QStringList{file});
        PressField(form, "SELECT_DATASOURCE");
        PressField(form, "CONFIG_DATASET");
        // The mapping was made while the source was called "Guests". It has to follow the new
        // name, which the check for the section [Guest list 2024] shows.
        TypeField(form, "DB_NAME", "Guest list 2024");
        SavePicture(form, "exchange_add_datasource.png");
        PressField(form, "OK_BUTTON");
        return d.result();
    });
    PressTool(explorer, "DB_ADD_DATABASE");
    EXPECT_EQ(mappingDialogs, 1);
    ASSERT_NE(Node(explorer, "Guest list 2024"), nullptr);
    QByteArray config = DBConfigText();
    // The line break in front ties the match to the start of a line, so a longer name that merely
    // ends like this one does not count.
    EXPECT_TRUE(config.contains("\nGuest list 2024=QSQLITE:" + file.toUtf8())) << config.constData();
    EXPECT_TRUE(config.contains("[Guest list 2024]\nFieldMap.people=FIRSTNAME=first,SURNAME=last"))
        << config.constData();
    // An entry saved under an empty name would show as a [] heading or as a line that starts with
    // an equals sign.
    EXPECT_FALSE(config.contains("[]")) << config.constData();
    EXPECT_FALSE(config.contains("\n=")) << config.constData();

    // Changed: a new name typed; OK writes it.
    ClickNode(explorer, Node(explorer, "Guest list 2024"));
    // Replaces the runner of the first step and must be set before the button is pressed, because
    // the dialog runs inside that press.
    SetExchangeDialogRunner([&](QDialog& d) -> int {
        auto& form = dynamic_cast<TDynamicPromptForm&>(d);
        TypeField(form, "DB_NAME", "Friends");
        PressField(form, "OK_BUTTON");
        return d.result();
    });
    PressTool(explorer, "DB_MODIFY_DATABASE");
    EXPECT_NE(Node(explorer, "Friends"), nullptr);
    // A rename must move the source, not copy it: the old name has to be gone from the tree and,
    // below, from the file, while the mapping stands under the new one.
    EXPECT_EQ(Node(explorer, "Guest list 2024"), nullptr);
    config = DBConfigText();
    EXPECT_TRUE(config.contains("[Friends]\nFieldMap.people=")) << config.constData();
    EXPECT_FALSE(config.contains("Guest list 2024")) << config.constData();

    // Changed again: another connection chosen with "Connection...", then
    // Cancel: the source keeps its file, in memory and on disk.
    ClickNode(explorer, Node(explorer, "Friends"));
    SetExchangeDialogRunner([&](QDialog& d) -> int {
        auto& form = dynamic_cast<TDynamicPromptForm&>(d);
        prompts.queueText("QSQLITE:" + other);
        PressField(form, "CONFIG_DATASOURCE");
        // Shows that the form did take the other connection, so that Cancel has something to undo.
        EXPECT_EQ(form.fdynform->LocalFormData()->GetField("DB_CONNECTSTRING").trimmed(), "QSQLITE:" + other);
        PressField(form, "CANCEL_BUTTON");
        return d.result();
    });
    PressTool(explorer, "DB_MODIFY_DATABASE");
    ASSERT_NE(DBManager()->FindByName("Friends"), nullptr);
    EXPECT_EQ(DBManager()->FindByName("Friends")->ConnectString(), "QSQLITE:" + file);
    EXPECT_TRUE(DBConfigText().contains("Friends=QSQLITE:" + file.toUtf8()));

    // After a restart the source is there, under its name.
    w.close();
    window.reset();
    // The old window took its explorer along, so both are fetched anew. What the new one shows can
    // come only from what was saved.
    TOVMainWindow& again = OvWithSample();
    explorer = OpenExplorer(again);
    ASSERT_NE(explorer, nullptr);
    ASSERT_NE(Node(explorer, "Friends"), nullptr);
    OpenTablesFolder(explorer, "Friends");
    EXPECT_NE(Node(explorer, "people"), nullptr) << "its mapped table";

    // A new source named like it after its kind was chosen is refused on
    // OK, with the reason; the dialog stays open.
    int refused = -1;
    SetExchangeDialogRunner([&](QDialog& d) -> int {
        if (auto* mapping = dynamic_cast<TFieldMapForm*>(&d)) {
            mapping->SetValue("DB_DATASET_FIELDMAP", "SURNAME=last");
            mapping->fdynform->SetModified(true);
            PressField(*mapping, "OK_BUTTON");
            return d.result();
        }
        auto& form = dynamic_cast<TDataSourceForm&>(d);
        TypeField(form, "DB_NAME", "Others");
        prompts.queueFiles(QStringList{other});
        PressField(form, "SELECT_DATASOURCE");
        PressField(form, "CONFIG_DATASET");
        // Differs from "Friends" in case alone, so names must be compared without regard to case.
        // It is typed last, after source and mapping were set under a free name.
        TypeField(form, "DB_NAME", "FRIENDS");
        const qsizetype asked = prompts.messages().size();
        PressField(form, "OK_BUTTON");
        // Refused means three things at once: the dialog is still open, exactly one message was
        // added, and that message names the source.
        refused = form.isVisible() && prompts.messages().size() == asked + 1 &&
            prompts.messages().last().text.contains("FRIENDS");
        PressField(form, "CANCEL_BUTTON");
        return d.result();
    });
    PressTool(explorer, "DB_ADD_DATABASE");
    EXPECT_EQ(refused, 1);
    // Just "Friends" is left: the cancelled dialog must leave neither "Others" nor "FRIENDS"
    // behind.
    EXPECT_EQ(DBManager()->DatasourceCount(), 1);
}

} // namespace

namespace {

TEST_F(SourcesInProgramTest, TheExplorersTabFollowsALanguageSwitch)
{
    // Sets the starting language, so that the first title does not depend on what was stored. The
    // switches below go to German and back with the same explorer open; its title has to change in
    // place.
    UseLanguage("EN");
    TOVMainWindow& w = OvWithSample();
    TFormDBExplorer* explorer = OpenExplorer(w);
    ASSERT_NE(explorer, nullptr);
    QTabWidget* pages = w.PageControl();
    // indexOf() gives -1 for a widget that is not a page, and the title of page -1 would be empty;
    // this tells a missing tab from a wrong title.
    ASSERT_GE(pages->indexOf(explorer), 0);
    EXPECT_EQ(pages->tabText(pages->indexOf(explorer)), "Database explorer");
    w.FindAction("LANGUAGE_DE")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(pages->tabText(pages->indexOf(explorer)), "Datenbank-Explorer");
    SavePicture(w, "exchange_explorer_german.png");
    w.FindAction("LANGUAGE_EN")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(pages->tabText(pages->indexOf(explorer)), "Database explorer");
}

} // namespace

namespace {

// The explorer's commands are found by name in any case, as the main
// window's are; its tree menu and tool buttons keep their access keys,
// hints and states in either language.
TEST_F(SourcesInProgramTest, TheExplorersCommandsAreFoundInAnyCaseAndKeepTheirTextsInBothLanguages)
{
    ConfigureSource(MakeGuestFile());
    UseLanguage("EN");
    TOVMainWindow& w = OvWithSample();
    TFormDBExplorer* explorer = OpenExplorer(w);
    ASSERT_NE(explorer, nullptr);
    for (const char* name : {"db_refresh", "Db_Add_Database", "DBRESULTS_import", "selectcolumns", "dbcolumn_FIELD0"}) {
        QAction* a = explorer->Action(QLatin1String(name));
        // Needed before the comparison: two failed lookups would both give null and count as
        // equal.
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a, explorer->Action(QString::fromLatin1(name).toUpper())) << name;
    }
    EXPECT_EQ(explorer->Action(QStringLiteral("DB_NO_SUCH_COMMAND")), nullptr);

    struct Case {
        const char* language;
        QStringList menu; // the tree menu over a clicked source, "-" for an entry that is off
        QString addHint;
        QString refreshHint;
    };
    // German comes first because the program was started in English: so both passes make a real
    // switch, to German and back again.
    const Case cases[] = {
        {"LANGUAGE_DE",
         {"&Neue Datenquelle...", "Datenquelle ä&ndern...", "Datenquelle &entfernen", "Neue &Abfrage...",
          "-Abfrage &bearbeiten...", "-Abfrage ent&fernen", "-&Tabellen und Felder...", "&Tabellen neu lesen"},
         "Fügt eine Datenquelle hinzu: eine Datenbank, deren Zeilen Gäste werden",
         "&Tabellen neu lesen"},
        {"LANGUAGE_EN",
         {"&New data source...", "&Change data source...", "&Remove data source", "New &query...", "-Edit q&uery...",
          "-Remove qu&ery", "-&Tables and fields...", "Read the &tables again"},
         "Adds a data source: a database whose rows become guests",
         "Read the &tables again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        w.FindAction(QLatin1String(c.language))->trigger();
        QApplication::processEvents();
        // Looked up again after the switch and not kept from the pass before, so a tree that was
        // rebuilt does no harm.
        QTreeWidgetItem* source = Node(explorer, QStringLiteral("Guests"));
        ASSERT_NE(source, nullptr);
        // The states of the menu follow the node chosen. With a source chosen, the entries for a
        // query and for tables and fields are off, hence their "-" in the lists above.
        ClickNode(explorer, source);
        QMenu* menu = RightClick(explorer->DatabaseTree->viewport(), Spot(explorer, source));
        ASSERT_NE(menu, nullptr);
        QStringList shown;
        // Separators are left out, and an entry that is off gets "-" before its text, so one
        // comparison covers order, texts, access keys and states.
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                shown << (a->isEnabled() ? QString() : QStringLiteral("-")) + a->text();
        menu->close();
        EXPECT_EQ(shown, c.menu);
        // A missing button gives a text that cannot match, so the check fails with a readable
        // message where a null pointer would end the run.
        auto toolTip = [explorer](const char* name) {
            QWidget* button = explorer->ToolBar->widgetForAction(explorer->Action(QLatin1String(name)));
            return button ? button->toolTip() : QStringLiteral("<no button>");
        };
        EXPECT_EQ(toolTip("DB_ADD_DATABASE"), c.addHint);
        EXPECT_EQ(explorer->Action(QStringLiteral("DB_REFRESH"))->toolTip(), c.refreshHint);
    }
}

// Walks through the source dialog one step at a time, in both languages. After each step look()
// notes the hint and the state of OK, and the notes are judged once the dialog is closed.
TEST_F(SourcesInProgramTest, ANewSourcesGreyOkSaysWhatIsMissing)
{
    const QString file = MakeGuestFile();
    struct Case {
        const char* language;
        const char* missing[3]; // a name, the source, a mapping
    } cases[] = {
        {"EN", {"a name", "Choose the source...", "Tables and fields..."}},
        {"DE", {"Name", "Quelle wählen...", "Tabellen und Felder..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        TFormDBExplorer* explorer = OpenExplorerIn(QString::fromLatin1(c.language));
        ASSERT_NE(explorer, nullptr);
        QStringList said;
        QList<bool> okEnabled;
        SetExchangeDialogRunner([&](QDialog& d) -> int {
            if (auto* mapping = dynamic_cast<TFieldMapForm*>(&d)) {
                mapping->SetValue("DB_DATASET_FIELDMAP", "SURNAME=last");
                mapping->fdynform->SetModified(true);
                PressField(*mapping, "OK_BUTTON");
                return d.result();
            }
            auto& form = dynamic_cast<TDataSourceForm&>(d);
            form.show();
            TFormField* missing = form.fdynform->GetField("DB_MISSING");
            // EXPECT and not ASSERT, because the lambda returns an int and a fatal assertion can
            // only return nothing. The uses of missing below therefore test it for null.
            EXPECT_NE(missing, nullptr);
            QWidget* ok = form.fdynform->GetField("OK_BUTTON")->GetWinControl();
            // What the dialog says once it has looked again after a step:
            // its idle update has caught up when it names what this step
            // leaves missing and OK is as grey as that asks.
            auto look = [&](const char* expected, bool okExpected) {
                const QString step = QString::fromUtf8(expected);
                const auto caughtUp = [&] {
                    const QString text = missing ? missing->GetData() : QString();
                    // The last step expects no hint at all and needs a test of its own, as every
                    // text contains the empty one. After the source is chosen, for example, this
                    // waits until the hint names "Tables and fields..." and OK is still off.
                    return (step.isEmpty() ? text.isEmpty() : text.contains(step)) && ok->isEnabled() == okExpected;
                };
                // Handles events while it waits, so the idle update can run, and returns as soon
                // as the state fits. After two seconds it gives up, but the notes are still taken,
                // which keeps four entries for the checks below.
                EXPECT_TRUE(QTest::qWaitFor(caughtUp, 2000));
                said << (missing ? missing->GetData() : QString());
                okEnabled << ok->isEnabled();
            };
            look(c.missing[0], false);
            TypeField(form, "DB_NAME", "Guests");
            look(c.missing[1], false);
            prompts.queueFiles(QStringList{file});
            PressField(form, "SELECT_DATASOURCE");
            look(c.missing[2], false);
            SavePicture(form, QStringLiteral("exchange_add_datasource_missing_%1.png").arg(c.language));
            PressField(form, "CONFIG_DATASET");
            look("", true);
            PressField(form, "OK_BUTTON");
            return d.result();
        });
        PressTool(explorer, "DB_ADD_DATABASE");
        // Guards the indexes used below: one entry for the untouched dialog and one after each of
        // the three steps.
        ASSERT_EQ(said.size(), 4);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(said[i].contains(QString::fromUtf8(c.missing[i]))) << said[i].toStdString();
        EXPECT_EQ(said[3], "");
        EXPECT_EQ(okEnabled, (QList<bool>{false, false, false, true}));
        EXPECT_NE(Node(explorer, "Guests"), nullptr);
        window->close();
        // Takes away the source just saved, so that the second language also starts without one
        // called "Guests".
        QFile::remove(DBConfigFile());
    }
}

TEST_F(SourcesInProgramTest, RowsOfAnotherSourceDoNotStayToBeImported)
{
    const QString file = MakeGuestFile();
    const QString other = MakeGuestFile(QStringLiteral("other.sqlite"), 2);
    {
        // The inner block closes the file, and so writes it out, before the program starts. The
        // query "Gone" has a mapping but reads a table that does not exist, so it fails when run
        // and not for want of a mapping.
        QFile f(DBConfigFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Data Sources]\nGuests=QSQLITE:%1\nOthers=QSQLITE:%2\n"
                               "[Guests]\nFieldMap.people=FIRSTNAME=first,SURNAME=last\n"
                               "[Others]\nQuery.Gone=SELECT first FROM nowhere\nFieldMap.Gone=FIRSTNAME=first\n")
                    .arg(file, other)
                    .toUtf8());
    }
    TOVMainWindow& w = OvWithSample();
    TFormDBExplorer* explorer = OpenExplorer(w);
    ASSERT_NE(explorer, nullptr);
    // Brings the actions up to date first, so that the answer fits the present rows and does not
    // wait for an idle moment.
    auto importable = [&] {
        explorer->UpdateActions();
        return explorer->ToolBar->widgetForAction(explorer->Action("DBRESULTS_IMPORT"))->isEnabled();
    };
    OpenPeople(explorer);
    ASSERT_EQ(explorer->Results->rowCount(), 3);
    // Import has to be possible once, with rows chosen, or its being off further down would prove
    // nothing.
    explorer->ResultList->selectAll();
    ASSERT_TRUE(importable());

    // The other source's query fails: its rows are not there to show, and
    // the first source's rows are not shown in their place.
    DoubleClickNode(explorer, Node(explorer, "Gone"));
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(explorer->Results->rowCount(), 0);
    EXPECT_FALSE(importable());

    // Nor do a source's rows stay once it reads another file.
    DoubleClickNode(explorer, Node(explorer, "people"));
    // The rows are brought back first, so that the empty list after the change of file comes from
    // the change and not from the failed query.
    ASSERT_EQ(explorer->Results->rowCount(), 3);
    ClickNode(explorer, Node(explorer, "Guests"));
    // The source keeps its name and gets another file, this time confirmed with OK. The rows on
    // show came from the old file and must go.
    SetExchangeDialogRunner([&](QDialog& d) -> int {
        auto& form = dynamic_cast<TDynamicPromptForm&>(d);
        prompts.queueText("QSQLITE:" + other);
        PressField(form, "CONFIG_DATASOURCE");
        PressField(form, "OK_BUTTON");
        return d.result();
    });
    PressTool(explorer, "DB_MODIFY_DATABASE");
    EXPECT_EQ(explorer->Results->rowCount(), 0);
    EXPECT_FALSE(importable());
}

// The field list of a data source's table names the program's fields as
// the guest lists do, in the user's language, never by their ids.
TEST_F(SourcesInProgramTest, TheFieldListOfATableNamesTheFieldsInTheUsersLanguage)
{
    ConfigureSource(MakeGuestFile());
    struct Language {
        const char* code;
        const char* notes;
    };
    for (const Language lang : {Language{"EN", "Notes"}, Language{"DE", "Notizen"}}) {
        SCOPED_TRACE(lang.code);
        TFormDBExplorer* explorer = OpenExplorerIn(QLatin1String(lang.code));
        ASSERT_NE(explorer, nullptr);
        OpenTablesFolder(explorer);
        ASSERT_NE(Node(explorer, "people"), nullptr);
        ClickNode(explorer, Node(explorer, "people"));
        QStringList shown;
        SetExchangeDialogRunner([&](QDialog& d) -> int {
            auto* map = d.findChild<TFrameFieldMap*>();
            // Without a field list in the dialog nothing is collected, and the comparison of sizes
            // below then fails.
            if (map)
                for (int i = 0; i < map->MapTree->topLevelItemCount(); ++i)
                    shown << map->MapTree->topLevelItem(i)->text(0);
            // Cancel, since the dialog is opened just to be read and the mapping should stay as it
            // is.
            PressField(dynamic_cast<TDynamicPromptForm&>(d), "CANCEL_BUTTON");
            return d.result();
        });
        PressTool(explorer, "DB_MODIFY_DATASET");
        const QStringList ids = CommaTextToList(OfferedGuestFields());
        // The rows are compared with the ids by position, so the two lists must be equally long
        // before they are indexed.
        ASSERT_EQ(shown.size(), ids.size());
        for (qsizetype i = 0; i < ids.size(); ++i)
            EXPECT_NE(shown[i], ids[i]);
        EXPECT_TRUE(shown.contains(QLatin1String(lang.notes)));
        window->close();
    }
}

} // namespace

namespace {

// The name a new query is offered is in the user's language, and the query
// added keeps it.
TEST_F(SourcesInProgramTest, ANewQueryIsOfferedANameInTheUsersLanguage)
{
    ConfigureSource(MakeGuestFile());
    struct Case {
        const char* language;
        const char* name;
    } cases[] = {{"DE", "Neue Abfrage"}, {"EN", "New Query"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        TFormDBExplorer* explorer = OpenExplorerIn(QString::fromLatin1(c.language));
        ASSERT_NE(explorer, nullptr);
        ClickNode(explorer, Node(explorer, "Guests"));
        // Forgets the prompts of the pass before, so that entry 0 below is the one of this
        // language.
        prompts.clearRecord();
        // The answer fills in the SQL alone. The name is left as offered, so the node found at the
        // end shows that the offered name was the one used.
        prompts.queueForm(true, {{"DB_DATASET_SQL", "SELECT first FROM people"}});
        PressTool(explorer, "DB_ADD_QUERY");
        ASSERT_EQ(prompts.formPrompts().size(), 1);
        // Stays as it is if the prompt had no name field, so that this shows as a wrong name and
        // not as an empty one.
        QString offered = QStringLiteral("<none>");
        for (const auto& [key, value] : prompts.formPrompts()[0].values)
            if (key == QLatin1String("DB_QUERY_NAME"))
                offered = value;
        EXPECT_EQ(offered, QString::fromUtf8(c.name));
        EXPECT_NE(Node(explorer, QString::fromUtf8(c.name)), nullptr);
    }
}

} // namespace
