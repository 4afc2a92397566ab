// The import dialog and the database explorer built offscreen over real
// data, their pictures in pictures/, and database rows dropped on a guest
// list open beside the explorer.

#include "dynforms/gridfields.h"
#include "event/filterset.h"
#include "exchange/dbexplorer.h"
#include "exchangeenv.h"
#include "guestui/guesttreeframe.h"
#include "rooms/dragobjects.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using namespace ovexchange;

namespace {

// Builds the import dialog and the database explorer over real data and works them as a user
// would, through actions, selections, mouse clicks and drag events. sampleSource writes a small
// SQLite file, installs a fresh database manager and returns a source that the manager owns. Tests
// that use it then open an explorer and follow its rows, mappings and queries into the guest list
// or the user's dbconfig.ini. Answers to dialogs and prompts have to be set up before the action
// that opens them.
class ExchangeWindowTest : public ExchangeTest {
protected:
    // An SQLite source "Guests" with a mapped table of three guests.
    TOVDatabase* sampleSource()
    {
        const QString file = docsDir.filePath("guests.sqlite");
        {
            // The connection has its own name, "w", so it does not replace the default one. The
            // database and query objects live in this inner block because Qt wants them gone
            // before removeDatabase is called for their connection.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "w");
            db.setDatabaseName(file);
            db.open();
            QSqlQuery q(db);
            q.exec("CREATE TABLE people (first text, last text, town text, mail text)");
            q.exec("INSERT INTO people VALUES ('Anna','Meyer','Köln','anna@example.org'),"
                   "('Bert','Zoller','Bonn','bert@example.org'),('Chloé','Groß','Berlin','c@example.org')");
            db.close();
        }
        QSqlDatabase::removeDatabase("w");
        InstallDBManager(std::make_unique<TDBManager>(userDir.filePath("dbconfig.ini")));
        auto source = std::make_unique<TOVDatabase>(nullptr, "QSQLITE:" + file, "Guests");
        // The plain pointer is taken before the source is moved into the manager, and stays usable
        // as long as the manager keeps the source.
        TOVDatabase* s = source.get();
        DBManager()->AddDataSource(std::move(source));
        // Each entry reads guest field=table column. The column mail is left out on purpose, so
        // that tests can see how an unmapped column is treated.
        s->GetTableByName("people")->ColumnMapping = "FIRSTNAME=first,SURNAME=last,CITY=town";
        s->AddQuery("Bonn", "SELECT first, last FROM people WHERE town = 'Bonn'")
            ->ColumnMapping = "FIRSTNAME=first,SURNAME=last";
        s->SaveDatasource();
        return s;
    }
};

} // namespace

TEST_F(ExchangeWindowTest, TheImportDialogPreviewsTheText)
{
    // The empty third entry leaves the column with index 2 without a field, which the checks on
    // the preview rely on.
    mainForm.State().ImportData()->SetField("IMP_COLMAPPING",
                                            "TITLE,FIRSTNAME,,GENDER,STREET,ZIP,CITY,COUNTRY,PHONE,EMAIL");
    mainForm.State().ImportData()->SetField("IMP_IGNOREFIRST", "1");
    const QList<SampleGuest> sample = SampleGuests(12);
    const TImportText text = DecodeImportText(SampleCsv(sample), "guests.csv");
    answerDialogs([](QDialog& d) {
        d.resize(d.sizeHint().expandedTo(QSize(720, 600)));
        savePicture(d, "exchange_import_dialog.png");
        // A column that feeds no field shows so.
        auto* grid = dynamic_cast<TFormField_ImportGrid*>(
            static_cast<TDynamicPromptForm&>(d).fdynform->GetField("IMP_COLMAPPING"));
        // ASSERT_NE cannot be used here: it returns without a value, and this lambda must return
        // an int. The check is therefore followed by an if that keeps a null grid from being used.
        EXPECT_NE(grid, nullptr);
        if (grid) {
            QTableWidget* g = grid->Fcontrol->DrawGrid1;
            EXPECT_EQ(g->horizontalHeaderItem(2)->text(), "<none>");
            // The unmapped column is greyed, while the mapped column beside it has no brush of its
            // own.
            EXPECT_EQ(g->item(0, 2)->background().color(), QColor(230, 230, 230));
            EXPECT_EQ(g->item(0, 3)->background().style(), Qt::NoBrush) << "a mapped column";
            // Its header offers the guest fields.
            QStringList offered;
            for (const auto& choice : grid->Fcontrol->Choices())
                offered << choice.first;
            EXPECT_TRUE(offered.contains("SURNAME")) << offered.join(',').toStdString();
            EXPECT_EQ(offered.count("NUM_OF_AUTOESCORTS"), 1) << "a counting column is offered once";
        }
        // Rejecting the dialog makes ImportGuestText return false, with the guest list left empty.
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(ImportGuestText(mainForm.State(), mainForm, text.lines, "guests.csv"));
    EXPECT_EQ(guests()->count(), 0) << "a cancelled dialog imports nothing";
}

TEST_F(ExchangeWindowTest, TheExplorerShowsSourcesAndRowsAndImportsThem)
{
    TOVDatabase* s = sampleSource();
    TFormDBExplorer explorer(mainForm.State(), mainForm);
    explorer.resize(900, 420);
    explorer.UpdateDatabaseTree(s);
    explorer.SelectNode(s, "Bonn");
    ASSERT_NE(explorer.SelectedQuery(), nullptr);
    explorer.SelectNode(s);
    (void)s->Tables();
    // The tree is built anew after the table list has been read, so that the node of people can be
    // selected next.
    explorer.UpdateDatabaseTree(s);
    explorer.SelectNode(s, "people");
    ASSERT_NE(explorer.SelectedTable(), nullptr);
    explorer.OpenSelected();
    ASSERT_EQ(explorer.Results->rowCount(), 3);
    // The heading is the label of the mapped guest field, not the column name "first".
    EXPECT_EQ(explorer.Results->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "First name");
    // The table has four columns, but mail has no mapping and stays hidden.
    EXPECT_EQ(explorer.Results->columnCount(), 3) << "without a stored choice only the mapped columns show";
    explorer.ResultList->selectRow(0);
    savePicture(explorer, "exchange_db_explorer.png");

    explorer.ResultList->selectAll();
    explorer.Action("DBRESULTS_IMPORT")->trigger();
    ASSERT_EQ(guests()->count(), 3);
    // The rows arrive in the order of the table: Anna, Bert, Chloé.
    EXPECT_EQ(guests()->GuestAt(2)->GuestData()->GetField("SURNAME"), "Groß");
    EXPECT_EQ(guests()->GuestAt(0)->GuestData()->GetField("CITY"), "Köln");

    // Dragged rows carry guest data through the mapping.
    explorer.ResultList->clearSelection();
    explorer.ResultList->selectRow(1);
    // mimeData hands a new object to its caller. The pointer keeps it alive for all the drops
    // further down, since drag events only refer to their data.
    std::unique_ptr<QMimeData> rows(
        explorer.Results->mimeData(explorer.ResultList->selectionModel()->selectedIndexes()));
    auto* drag = DragObjectAs<TDBEntryDragObject>(rows.get());
    ASSERT_NE(drag, nullptr);
    // The selected row yields one index per column, yet the cells of a row must be gathered into
    // one entry.
    ASSERT_EQ(drag->Entries().size(), 1);
    EXPECT_EQ(drag->Entries()[0]->GetField("SURNAME"), "Zoller");

    // Dropped on a guest list open on the same event, as Qt delivers the
    // drag to the list, the row becomes a guest; its name is taken, so
    // the user is asked first and a "no" adds nothing.
    WriteFile(program("config/filters.xml"), ReadAll(SourceFile("config/filters.xml")));
    TOV_FilterSet filters(program("config/filters.xml"));
    TGuestTreeviewFrame list(&mainForm.State(), &filters);
    list.resize(500, 400);
    list.show();
    auto dropOnList = [&] {
        // Item views receive drag events on their viewport, not on the outer widget.
        QWidget* target = list.Tree()->viewport();
        const QPoint pt(10, target->height() - 5);
        // Enter, move and drop are sent in the order of a real drag. The lambda answers whether
        // the move was accepted, which tells that the list would take the data at this point, not
        // that a guest was added.
        QDragEnterEvent enter(pt, Qt::CopyAction, rows.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(pt, Qt::CopyAction, rows.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent drop(QPointF(pt), Qt::CopyAction, rows.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return move.isAccepted();
    };
    // Messages shown so far are counted first, so that the check below sees just the question
    // raised by the drop.
    const qsizetype asked = prompts.messages().size();
    prompts.queueMessage(ov::mrNo);
    EXPECT_TRUE(dropOnList());
    EXPECT_EQ(guests()->count(), 3);
    EXPECT_EQ(prompts.messages().size(), asked + 1);
    prompts.queueMessage(ov::mrYes);
    EXPECT_TRUE(dropOnList());
    ASSERT_EQ(guests()->count(), 4);
    EXPECT_EQ(guests()->GuestAt(3)->GuestData()->GetField("CITY"), "Bonn");
    // The list has to follow the event by itself; the test does not ask it to refresh.
    EXPECT_NE(list.NodeOfGuest(guests()->GuestAt(3)), nullptr) << "the list shows the new guest";
}

TEST_F(ExchangeWindowTest, TheMappingDialogStoresTheMappingAndAddsQueriesByName)
{
    TOVDatabase* s = sampleSource();
    TFormDBExplorer explorer(mainForm.State(), mainForm);
    TOVDatabaseDataset* people = s->GetTableByName("people");
    answerDialogs([&](QDialog& d) {
        auto& form = static_cast<TFieldMapForm&>(d);
        d.resize(700, 520);
        savePicture(d, "exchange_field_mapping.png");
        form.SetValue("DB_DATASET_FIELDMAP", "SURNAME=last,EMAIL=mail");
        // The form is marked as changed so that adding a query first asks whether to keep the
        // edits.
        form.fdynform->SetModified(true);
        form.DB_ADD_QUERY->trigger(); // Keep the changes? Yes.
        // "New Query" is taken by now, so the second query gets the name "New Query 2".
        form.DB_ADD_QUERY->trigger();
        form.OK_BUTTON->trigger();
        return d.result();
    });
    // One answer is queued for the question about the changes. It must be ready before
    // EditDataset, which runs the whole dialog.
    prompts.queueMessage(ov::mrYes);
    EXPECT_TRUE(explorer.EditDataset(s, people, "MODIFYQUERY"));
    EXPECT_EQ(people->ColumnMapping, "SURNAME=last,EMAIL=mail");
    EXPECT_NE(s->GetQueryByName("New Query"), nullptr);
    EXPECT_NE(s->GetQueryByName("New Query 2"), nullptr);
    // The mapping has to reach the user's file too, under a key that carries the name of the
    // table.
    EXPECT_TRUE(ReadAll(userDir.filePath("dbconfig.ini")).contains("FieldMap.people=SURNAME=last,EMAIL=mail"));
}

TEST_F(ExchangeWindowTest, ASourceWhoseTablesCannotBeListedSaysWhy)
{
    InstallDBManager(std::make_unique<TDBManager>(userDir.filePath("dbconfig.ini")));
    // The test never creates gone.sqlite, so there is no database from which tables could be
    // listed.
    auto source = std::make_unique<TOVDatabase>(nullptr, "QSQLITE:" + docsDir.filePath("gone.sqlite"), "Gone");
    TOVDatabase* s = source.get();
    DBManager()->AddDataSource(std::move(source));
    TFormDBExplorer explorer(mainForm.State(), mainForm);
    explorer.resize(700, 300);
    explorer.show();
    QTreeWidgetItem* tables = explorer.DatabaseTree->topLevelItem(0)->child(1);
    ASSERT_NE(tables, nullptr);
    // The folder has a valid rectangle only when its parent is open and the tree has been laid
    // out, hence the expansion and the event round before its position is asked for.
    explorer.DatabaseTree->expandItem(explorer.DatabaseTree->topLevelItem(0));
    QApplication::processEvents();
    // The user opens the folder of the tables by its arrow.
    const QRect r = explorer.DatabaseTree->visualItemRect(tables);
    ASSERT_TRUE(r.isValid());
    // The arrow is drawn in the indentation to the left of the item's rectangle; half an
    // indentation back from the left edge hits its middle.
    QTest::mouseClick(explorer.DatabaseTree->viewport(), Qt::LeftButton, {},
                      QPoint(r.left() - explorer.DatabaseTree->indentation() / 2, r.center().y()));
    QApplication::processEvents();
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].text.contains("cannot be listed")) << prompts.messages()[0].text;
    EXPECT_TRUE(prompts.messages()[0].text.contains("Gone")) << prompts.messages()[0].text;
    // The failed attempt still counts as a reading of the tables.
    EXPECT_TRUE(s->TablesRead());
    // The folder is fetched from the tree again, because the pointer from before the click may be
    // out of date if the nodes were rebuilt.
    QTreeWidgetItem* folder = explorer.DatabaseTree->topLevelItem(0)->child(1);
    ASSERT_EQ(folder->childCount(), 1) << "the reason stands in the folder";
    EXPECT_EQ(folder->child(0)->foreground(0).color(), QColor(Qt::red));
    // The row with the reason must not pass for a table.
    EXPECT_FALSE(explorer.SelectedTable());
}

TEST_F(ExchangeWindowTest, TheExplorersQueryCommandsOpenAndRemoveTheChosenQuery)
{
    TOVDatabase* s = sampleSource();
    TFormDBExplorer explorer(mainForm.State(), mainForm);
    explorer.UpdateDatabaseTree(s);
    explorer.SelectNode(s, "Bonn");
    ASSERT_NE(explorer.SelectedQuery(), nullptr);

    // Changing a query opens that query in the mapping dialog.
    QString shownName, shownSql;
    answerDialogs([&](QDialog& d) {
        // The values are read from the form while it is open and copied out, as the dialog is gone
        // when the action returns.
        TGenericDataSet* values = static_cast<TFieldMapForm&>(d).fdynform->LocalFormData();
        shownName = values->GetField("DB_DATASET_NAME");
        shownSql = values->GetField("DB_DATASET_SQL");
        return int(QDialog::Rejected);
    });
    explorer.Action("DB_MODIFY_QUERY")->trigger();
    EXPECT_EQ(shownName, "Bonn");
    EXPECT_TRUE(shownSql.contains("town = 'Bonn'")) << shownSql;
    // Looking at the query and cancelling leaves the same query selected.
    EXPECT_EQ(explorer.SelectedQuery(), s->GetQueryByName("Bonn"));

    // Removing it asks first; "no" keeps it, "yes" removes it from the
    // explorer and from the user's file.
    ASSERT_TRUE(ReadAll(userDir.filePath("dbconfig.ini")).contains("Query.Bonn"));
    prompts.queueMessage(ov::mrNo);
    explorer.Action("DB_REMOVE_QUERY")->trigger();
    EXPECT_NE(s->GetQueryByName("Bonn"), nullptr);
    // The query is selected again so that the second removal has a definite target, whatever the
    // refused one did to the selection.
    explorer.SelectNode(s, "Bonn");
    prompts.queueMessage(ov::mrYes);
    explorer.Action("DB_REMOVE_QUERY")->trigger();
    EXPECT_EQ(s->GetQueryByName("Bonn"), nullptr);
    // Bonn was the only query of the source, so none may be left.
    EXPECT_EQ(s->QueryCount(), 0);
    EXPECT_FALSE(ReadAll(userDir.filePath("dbconfig.ini")).contains("Query.Bonn"));
}
