// Data sources: their file (mode 0600, no passwords), SQL that may run,
// identifiers quoted by the driver, and a source of an SQLite file.

#include "exchange/datasources.h"
#include "exchangeenv.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

using namespace ovexchange;

using DataSourceTest = ExchangeTest;

TEST_F(DataSourceTest, OnlyOneReadingStatementMayRun)
{
    struct Case {
        const char* sql;
        bool ok;
    } cases[] = {
        {"SELECT * FROM guests", true},
        {"  select name from \"a b\" where x = 'it''s fine';  ", true},
        {"(SELECT 1)", true},
        {"WITH t AS (SELECT 1) SELECT * FROM t", true},
        {"-- a note\nSELECT 1", true},
        {"/* x /* nested */ */ VALUES (1)", true},
        // A ";" only at the end, whatever quotes or comments hold it.
        {"  select name from \"a;b\" where x = 'it''s; fine';  ", false},
        {"-- a note; here\nSELECT 1", false},
        {"SELECT 1; DROP TABLE guests", false},
        {"SELECT 1;;", false},
        {"DELETE FROM guests", false},
        {"UPDATE guests SET a=1", false},
        {"/* x */ DELETE FROM guests", false},
        {"/* unclosed SELECT 1", false},
        {"", false},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(IsSingleReadStatement(c.sql, &error), c.ok) << c.sql;
        EXPECT_EQ(error.isEmpty(), c.ok) << c.sql;
    }
}

TEST_F(DataSourceTest, SourcesAreStoredPrivatelyWithoutPasswordsAndNamesAreQuoted)
{
    const QString ini = userDir.filePath("dbconfig.ini");
    WriteFile(ini,
              "[Data Sources]\nA=QSQLITE:/nowhere.db\nB=\n[A]\nQuery.Guests=SELECT 1\nquery.VIP=SELECT 2\n"
              "FieldMap.Guests=SURNAME=name\n");
    auto manager = std::make_unique<TDBManager>(ini);
    EXPECT_EQ(manager->GetDatasources(), QStringList{"A"});
    TOVDatabase* a = manager->FindByName("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->QueryCount(), 2);
    EXPECT_EQ(a->Queries()[0]->ColumnMapping, "SURNAME=name");
    EXPECT_EQ(a->TableCount(), 0) << "an unreachable database has no tables and raises nothing";

    auto b = std::make_unique<TOVDatabase>(
        nullptr, "QODBC:DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;UID=anna;PWD={s3cr;et};PORT=1", "B");
    EXPECT_TRUE(b->HasPassword());
    EXPECT_EQ(b->ConnectString(), "QODBC:DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;UID=anna;PORT=1");
    TOVDatabase* raw = b.get();
    manager->AddDataSource(std::move(b));
    raw->AddQuery("New Query", "SELECT 1")->ColumnMapping = "SURNAME=x";
    raw->AddQuery("New Query", "SELECT 'unmapped'");
    EXPECT_EQ(raw->Queries()[1]->Name(), "New Query 2") << "a second new query has a name of its own";
    raw->SaveDatasource();
    const QByteArray text = ReadAll(ini);
    EXPECT_FALSE(text.contains("s3cr")) << text.constData();
    EXPECT_TRUE(text.contains("Query.New Query=SELECT 1"));
    EXPECT_FALSE(text.contains("unmapped")) << "a query without mapping is not written";
    EXPECT_EQ(QFile::permissions(ini) & 0x0077, 0) << "group and others may not read it";
    EXPECT_EQ(raw->DatasetsString(), "\"New Query\",\"New Query 2\"");

    // The mdbtools ODBC driver is never loaded: its files are read as Access files.
    const TConnectSpec mdb = ParseConnectString("QODBC:DRIVER={MDBTools};DBQ=/data/guests.mdb");
    EXPECT_EQ(mdb.driver, "MDB");
    EXPECT_EQ(mdb.database, "/data/guests.mdb");

    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "quote");
    EXPECT_EQ(QuoteIdentifier(db.driver(), "a\"b.c"), "\"a\"\"b.c\"");
    EXPECT_EQ(QuoteIdentifier(db.driver(), "\"x\"; DROP TABLE y; --"), "\"\"\"x\"\"; DROP TABLE y; --\"");
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("quote");
}

TEST_F(DataSourceTest, AnSQLiteSourceIsOpenedReadOnlyAndItsTablesQuoted)
{
    const QString file = docsDir.filePath("g.sqlite");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fill2");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE \"we\"\"ird; name\" (name text, pic blob)"));
        ASSERT_TRUE(q.exec("INSERT INTO \"we\"\"ird; name\" VALUES ('Anna Meyer', x'00')"));
        db.close();
    }
    QSqlDatabase::removeDatabase("fill2");
    TOVDatabase source(nullptr, "QSQLITE:" + file, "S");
    TOVDatabaseTable* t = source.GetTableByName("we\"ird; name");
    ASSERT_NE(t, nullptr);
    QString error;
    ASSERT_TRUE(t->ExecQuery(&error)) << error;
    EXPECT_EQ(t->ResultSet()->Fields(), QStringList{"name"}) << "no picture column";
    EXPECT_EQ(t->FieldNames(), QStringList{"name"});
    EXPECT_FALSE(source.Run("INSERT INTO x VALUES (1)", nullptr, &error));
    // A typed query holds no ";", not even in a quoted name.
    EXPECT_TRUE(source.TestQuery("SELECT count(*) FROM \"we\"\"ird; name\"").contains("semicolon"));
    EXPECT_EQ(source.TestQuery("SELECT count(*) FROM sqlite_master"), "Syntax OK\n1 rows selected");
    std::unique_ptr<TGenericDataSet> guest(GuestDataFromRecord(t->ResultSet()->RecordAt(0), "NAME=name"));
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(guest->GetField("FIRSTNAME"), "Anna");
    EXPECT_EQ(guest->GetField("SURNAME"), "Meyer");
}
