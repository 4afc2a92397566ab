// The round trip: 500 guests in from a CSV file with a stored mapping, from
// an SQLite file, an Access file and a PostgreSQL table; out as CSV and as
// exchange file; in again into a new event; every field compared.

#include "exchange/eventxml.h"
#include "exchange/exportscript.h"
#include "exchangeenv.h"
#include "jet4writer.h"
#include "pgcluster.h"
#include "rooms/guest.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace ovexchange;

namespace {

// Fills the event with sample guests through one kind of source, then has checkRoundTrip() write
// them out and read them back. table() and expected() give lists of the same shape, one row per
// guest with the fields in SampleColumns() order, so a guest lost, moved or changed in a single
// field makes them differ. The helpers that use ASSERT_ macros return void because GoogleTest's
// fatal assertions return from the function they stand in.
class RoundTripTest : public ExchangeTest {
protected:
    // Every sample field of every guest, in list order.
    QList<QStringList> table()
    {
        QList<QStringList> out;
        for (int i = 0; i < guests()->count(); ++i) {
            QStringList row;
            for (const QString& c : SampleColumns())
                row << guests()->GuestAt(i)->GuestData()->GetField(c);
            out << row;
        }
        return out;
    }
    static QList<QStringList> expected(const QList<SampleGuest>& sample)
    {
        QList<QStringList> out;
        for (const SampleGuest& g : sample)
            out << SampleValues(g);
        return out;
    }
    void importCsv(const QByteArray& bytes)
    {
        // The mapping goes by position: column n of the file fills the nth name of
        // SampleColumns(). checkRoundTrip() reads the exported file with these same settings, so
        // the sample file and the export must agree in column order and separator.
        mainForm.State().ImportData()->SetField("IMP_COLMAPPING", SampleColumns().join(u','));
        mainForm.State().ImportData()->SetField("IMP_IGNOREFIRST", "1");
        mainForm.State().ImportData()->SetField("IMP_FIELDSEP", ",");
        const TImportText text = DecodeImportText(bytes, "guests.csv");
        ASSERT_TRUE(text.ok()) << text.error;
        // Arranged before the import starts, since the import runs to its end inside the next call
        // and a press asked for later would come too late for its dialog.
        pressInDialogs("CLOSE_OK");
        ASSERT_TRUE(ImportGuestText(mainForm.State(), mainForm, text.lines, "guests.csv"));
    }
    // The guests of a table through a data source and its mapping.
    void importTable(const QString& connect, const QString& tableName)
    {
        auto manager = std::make_unique<TDBManager>(userDir.filePath("dbconfig.ini"));
        auto source = std::make_unique<TOVDatabase>(nullptr, connect, "guests");
        // Taken before the move, which leaves source empty. The object lives on in the manager, so
        // s and the table found through it stay usable below.
        TOVDatabase* s = source.get();
        manager->AddDataSource(std::move(source));
        TOVDatabaseTable* t = s->GetTableByName(tableName);
        ASSERT_NE(t, nullptr) << "tables: " << s->DatasetsString();
        QStringList mapping;
        // Pairs a field with the column of the same name in lower case, so a field ABC gives
        // "ABC=abc". The code that fills the tables names its columns by the same rule.
        for (const QString& c : SampleColumns())
            mapping << c + u'=' + c.toLower();
        t->ColumnMapping = mapping.join(u',');
        QString error;
        // The query has to run before ResultSet() is read. The count below is fixed, so a caller
        // must have stored exactly 500 guests.
        ASSERT_TRUE(t->ExecQuery(&error)) << error;
        ASSERT_EQ(t->ResultSet()->Count(), 500);
        QList<TGenericDataSet*> entries;
        for (int i = 0; i < t->ResultSet()->Count(); ++i)
            entries << GuestDataFromRecord(t->ResultSet()->RecordAt(i), t->ColumnMapping);
        guests()->ImportDBEntries(entries);
        // The records made by GuestDataFromRecord() belong to this function. They are gone before
        // the guests are compared, so the event must not lean on them after the import.
        qDeleteAll(entries);
        // Comes last because it gives the manager away. From here DBManager() finds the source
        // under the name "guests", which the Access test uses.
        InstallDBManager(std::move(manager));
    }
    static void fillTable(QSqlDatabase db, const QList<SampleGuest>& sample)
    {
        QSqlQuery q(db);
        QStringList cols;
        for (const QString& c : SampleColumns())
            cols << c.toLower() + " varchar(200)";
        // The table name holds a space, so it must stand in double quotes. The photo column has no
        // counterpart in the mapping: it shows that a column nobody asked for does no harm.
        ASSERT_TRUE(q.exec("CREATE TABLE \"guest list\" (id integer, " + cols.join(',') + ", photo blob)"))
            << q.lastError().text().toStdString();
        // One transaction around the inserts; without it SQLite would commit every row by itself,
        // which is far slower.
        db.transaction();
        // One mark for the id and one per field; photo gets a literal NULL. With three fields the
        // statement ends in (?,?,?,?, NULL), five values for five columns.
        QStringList marks(SampleColumns().size() + 1, "?");
        q.prepare("INSERT INTO \"guest list\" VALUES (" + marks.join(',') + ", NULL)");
        for (int i = 0; i < sample.size(); ++i) {
            q.addBindValue(i);
            // An empty value is stored as NULL, not as an empty string. As expected() still holds
            // the empty string, the import has to turn NULL back into it.
            for (const QString& v : SampleValues(sample[i]))
                q.addBindValue(v.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v));
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        db.commit();
    }
    // Export as CSV and as exchange file, then both into new events.
    void checkRoundTrip(const QList<SampleGuest>& sample)
    {
        // Checks the first import by itself, so that a difference found further down must come
        // from an export or from reading it back.
        ASSERT_EQ(table(), expected(sample));
        TGenericDataSet settings;
        // The column list is set in a local set filled from the program's export settings, so the
        // settings themselves keep their own columns.
        settings.Assign(mainForm.State().ExportData());
        settings.SetField("EXP_COLUMNS", SampleColumns().join(u','));
        const QStringList csv = CSVExporter()->ExecuteExport(&settings, event.get());
        const QString file = docsDir.filePath("out.csv");
        QString error;
        ASSERT_TRUE(WriteExportFile(file, csv, &error)) << error;

        TXMLExchangeMap map;
        ASSERT_TRUE(map.Load(program("config/xmlimport.map")));
        // The writer works on the current event, so ExportText() must run before newEvent() puts
        // another in its place. The same map serves writer and reader, so both agree on the names
        // in the file.
        TOV_XMLExport writer(map, event.get(), QDateTime::currentDateTime());
        const QByteArray xml = writer.ExportText();

        newEvent();
        importCsv(ReadAll(file));
        EXPECT_EQ(table(), expected(sample)) << "through CSV";

        // A second empty event: otherwise the guests just read from the CSV file would still be
        // there and the list would be twice as long.
        newEvent();
        TOV_XMLImport reader(map);
        ASSERT_TRUE(reader.ReadExchangeData(xml, "out.xml")) << reader.error();
        ASSERT_TRUE(reader.MergeInto(event.get())) << reader.error();
        EXPECT_EQ(table(), expected(sample)) << "through the exchange file";
    }
};

} // namespace

TEST_F(RoundTripTest, CsvWithAStoredMappingLosesNothing)
{
    const QList<SampleGuest> sample = SampleGuests(500);
    importCsv(SampleCsv(sample));
    checkRoundTrip(sample);
}

TEST_F(RoundTripTest, AnSQLiteFileThroughQtAndThroughOdbcLosesNothing)
{
    const QList<SampleGuest> sample = SampleGuests(500);
    const QString file = docsDir.filePath("guests.sqlite");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fill");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        fillTable(db, sample);
        db.close();
    }
    // Qt wants no QSqlDatabase object left when a connection is removed, hence the block above,
    // which ends the life of db first.
    QSqlDatabase::removeDatabase("fill");
    importTable("QSQLITE:" + file, "guest list");
    checkRoundTrip(sample);

    // The skip stands after the first round trip, so a machine without the ODBC driver still tests
    // the path through Qt's own SQLite driver.
    if (!QSqlDatabase::isDriverAvailable("QODBC"))
        GTEST_SKIP() << "no QODBC driver";
    newEvent();
    importTable("QODBC:DRIVER={SQLite3};DATABASE=" + file, "guest list");
    EXPECT_EQ(table(), expected(sample));
}

TEST_F(RoundTripTest, APostgreSQLTableThroughOdbcLosesNothing)
{
    // Without a port or the driver the test is skipped, unless OV_REQUIRE_PG is "1": then the same
    // lack is a failure, so a run meant to cover PostgreSQL cannot pass by skipping it.
    const QByteArray port = qgetenv("OV_PG_PORT");
    if (port.isEmpty() || !QSqlDatabase::isDriverAvailable("QODBC")) {
        if (qgetenv("OV_REQUIRE_PG") == "1")
            FAIL() << "no PostgreSQL cluster (scripts/start-postgres.sh) or no QODBC driver";
        GTEST_SKIP() << "no PostgreSQL cluster";
    }
    // Holds no password: the filling connection gets it through setPassword(), the data source as
    // a PWD entry added to this string.
    const QString base = "DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=" + QString::fromLatin1(port) +
        ";DATABASE=" + qEnvironmentVariable("OV_PG_DATABASE") + ";UID=" + qEnvironmentVariable("OV_PG_USER");
    // Each test run uses a table of its own: tests run in parallel.
    const QString table = QStringLiteral("guest list %1").arg(QCoreApplication::applicationPid());
    const QList<SampleGuest> sample = SampleGuests(500);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "pgfill");
        db.setDatabaseName(base);
        db.setPassword(qEnvironmentVariable("OV_PG_PASSWORD"));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        // Process ids come round again, so a table of this name may be left from an earlier run;
        // IF EXISTS covers the usual case that there is none.
        QSqlQuery(db).exec("DROP TABLE IF EXISTS \"" + table + "\"");
        QSqlQuery q(db);
        QStringList cols;
        for (const QString& c : SampleColumns())
            cols << c.toLower() + " varchar(200)";
        ASSERT_TRUE(q.exec("CREATE TABLE \"" + table + "\" (id integer, " + cols.join(',') + ")"));
        QStringList marks(SampleColumns().size() + 1, "?");
        q.prepare("INSERT INTO \"" + table + "\" VALUES (" + marks.join(',') + ")");
        for (int i = 0; i < sample.size(); ++i) {
            q.addBindValue(i);
            for (const QString& v : SampleValues(sample[i]))
                q.addBindValue(v.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v));
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("pgfill");
    // The password is used for this run and never written.
    importTable("QODBC:" + base + ";PWD=" + qEnvironmentVariable("OV_PG_PASSWORD"), table);
    EXPECT_FALSE(ReadAll(userDir.filePath("dbconfig.ini")).contains(qgetenv("OV_PG_PASSWORD")));
    {
        // A user's query cannot change the database; it runs as the
        // cluster's role that may only read.
        TOVDatabase s(nullptr, "QODBC:" + PgReaderConnection() + ";PWD=" + PgReaderPassword(), "reader");
        EXPECT_FALSE(s.Run("DELETE FROM \"" + table + "\"", nullptr, nullptr));
        QString error;
        // Begins with WITH and ends in a SELECT, yet PostgreSQL would delete the rows in its first
        // part. It must be refused with a message, and the count of 500 below shows that neither
        // statement removed a row.
        EXPECT_FALSE(
            s.Run("WITH d AS (DELETE FROM \"" + table + "\" RETURNING id) SELECT count(*) FROM d", nullptr, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(s.TestQuery("SELECT * FROM \"" + table + "\"").contains("500"));
    }
    checkRoundTrip(sample);
}

TEST_F(RoundTripTest, AnAccessFileThroughMdbToolsLosesNothing)
{
    // mdbtools reads Access files but writes none: the file is made here.
    const QList<SampleGuest> sample = SampleGuests(500);
    jet4::TTable access;
    access.name = "guest list";
    for (const QString& c : SampleColumns())
        access.columns.push_back(c.toLower().toStdString());
    // The values follow the order of the columns above. Empty ones go in as empty strings here,
    // where the SQL tables get NULL.
    for (const SampleGuest& g : sample) {
        std::vector<std::string> row;
        for (const QString& v : SampleValues(g))
            row.push_back(v.toStdString());
        access.rows.push_back(row);
    }
    const QString file = docsDir.filePath("guests.mdb");
    ASSERT_TRUE(jet4::WriteDatabaseFile(file.toStdString(), access));
    importTable("MDB:" + file, "guest list");
    checkRoundTrip(sample);

    // Access files have tables, no SQL; a missing file says so.
    TOVDatabase* s = DBManager()->FindByName("guests");
    QString error;
    EXPECT_FALSE(s->Run("SELECT 1", nullptr, &error));
    EXPECT_TRUE(error.contains("table by table")) << error;
    // This file was never written. The source can still be made; the failure shows when its tables
    // are asked for, as an empty list and an error naming the file.
    TOVDatabase gone(nullptr, "MDB:" + docsDir.filePath("gone.mdb"), "gone");
    EXPECT_TRUE(gone.Tables().empty());
    EXPECT_TRUE(gone.TablesError().contains("gone.mdb")) << gone.TablesError();
}
