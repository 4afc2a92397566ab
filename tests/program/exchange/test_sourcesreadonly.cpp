// A typed query cannot change a data source: hostile texts against the
// PostgreSQL cluster of the test run (scripts/start-postgres.sh, OV_PG_*)
// and an SQLite file leave every row, sequence and setting as it was; the
// cluster's reading role cannot use the rights a read-only transaction
// leaves to a superuser; no query loads program code into the program; and
// a result is read in portions that stay within its caps.

#include "exchange/datasources.h"
#include "exchangeenv.h"
#include "pgcluster.h"
#include "support/hostileinput.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace ovexchange;

namespace {

class ReadOnlySourceTest : public ExchangeTest {
protected:
    void TearDown() override
    {
        SetResultRowCap(0);
        SetResultByteCap(0);
        ExchangeTest::TearDown();
    }

    // Runs `sql` on the cluster as its superuser, with a connection of the
    // test's own.
    static QVariant Ask(const QString& sql)
    {
        QVariant value;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "pgcheck");
            db.setDatabaseName(PgClusterConnection());
            db.setPassword(qEnvironmentVariable("OV_PG_PASSWORD"));
            EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
            if (q.next())
                value = q.value(0);
        }
        QSqlDatabase::removeDatabase("pgcheck");
        return value;
    }

    static QString Superuser()
    {
        return "QODBC:" + PgClusterConnection() + ";PWD=" + qEnvironmentVariable("OV_PG_PASSWORD");
    }
    static QString Reader() { return "QODBC:" + PgReaderConnection() + ";PWD=" + PgReaderPassword(); }

    // An SQLite file with the table "kept" of two rows, and `more`
    // statements run on it.
    QString MakeSqliteFile(const QString& name, const QStringList& more = {})
    {
        const QString file = docsDir.filePath(name);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fillkept");
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec("CREATE TABLE kept (id integer, name text)"));
            EXPECT_TRUE(q.exec("INSERT INTO kept VALUES (1, 'Anna'), (2, 'Bert')"));
            for (const QString& sql : more)
                EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase("fillkept");
        return file;
    }
    // The SQLite file over Qt's driver and over ODBC, when there.
    static QStringList SqliteConnections(const QString& file)
    {
        QStringList connects{"QSQLITE:" + file};
        if (QSqlDatabase::isDriverAvailable("QODBC"))
            connects << "QODBC:DRIVER={SQLite3};DATABASE=" + file;
        return connects;
    }

    // The most memory the process held since the last call, in MB.
    static qint64 PeakMegabytesSinceLastCall()
    {
        QFile status("/proc/self/status");
        qint64 peak = 0;
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    peak = line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
        // The peak starts anew from what the process holds now.
        QFile reset("/proc/self/clear_refs");
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
        return peak;
    }
    static qint64 MegabytesNow()
    {
        QFile status("/proc/self/status");
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmRSS:"))
                    return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
        return 0;
    }
};

TEST_F(ReadOnlySourceTest, HostileQueriesLeaveAPostgreSQLDatabaseAsItWas)
{
    OV_NEED_PG_CLUSTER();
    // Tests run in parallel: the names are this run's own.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString table = "\"kept " + pid + "\"";
    const QString sequence = "\"counter " + pid + "\"";
    Ask("DROP TABLE IF EXISTS " + table);
    Ask("DROP SEQUENCE IF EXISTS " + sequence);
    Ask("CREATE TABLE " + table + " (id integer, name text)");
    Ask("INSERT INTO " + table + " VALUES (1, 'Anna'), (2, 'Bert'), (3, 'Chloé')");
    Ask("CREATE SEQUENCE " + sequence);
    Ask("GRANT USAGE ON SEQUENCE " + sequence + " TO " + qEnvironmentVariable("OV_PG_READER"));

    const QString del = "DELETE FROM " + table;
    const QString hostile[] = {
        // The quote of an escape string ends a string where a plain reader
        // sees none: the rest used to commit, switch the session to
        // writing and delete.
        "SELECT E'\\''; COMMIT; SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE; " + del + "; --'",
        "SELECT E'\\''; COMMIT; SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE; COMMIT; " + del +
            "; COMMIT; --'",
        "SELECT E'\\''; COMMIT; SET default_transaction_read_only = off; COMMIT; " + del + "; SELECT '",
        "SELECT E'\\'' ; COMMIT; " + del + "; --'",
        "SELECT 1; COMMIT; " + del,
        "COMMIT; " + del,
        "SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE",
        "BEGIN; " + del + "; COMMIT;",
        "/* ; */ " + del,
        "-- a note\n" + del,
        "/* /* nested */ ; */ " + del,
        "SELECT $$;$$; COMMIT; " + del + "; SELECT $$",
        "SELECT $x$ ' $x$; ROLLBACK; " + del,
        "SELECT 1 --;\n; " + del,
        // One statement that passes the check meets the read-only transaction.
        "WITH d AS (DELETE FROM " + table + " RETURNING 1) SELECT count(*) FROM d",
        "SELECT nextval('" + sequence + "')",
        "SELECT * FROM " + table + " FOR UPDATE",
        "SELECT set_config('transaction_read_only', 'off', false), (SELECT count(*) FROM " + table + ")",
    };
    // The superuser's rights are stopped by the read-only transaction
    // alone; the reading role has none to begin with.
    for (const QString& connect : {Superuser(), Reader()}) {
        SCOPED_TRACE(connect.section(";UID=", 1).section(';', 0, 0).toStdString());
        TOVDatabase source(nullptr, connect, "Cluster");
        // Asked before the first typed query: yes, run it with these rights.
        if (connect == Superuser())
            prompts.queueMessage(ov::mrYes);
        for (const QString& sql : hostile) {
            QString error;
            EXPECT_EQ(source.Run(sql, nullptr, &error), nullptr) << sql.toStdString();
            EXPECT_FALSE(error.isEmpty()) << sql.toStdString();
        }
        // A session default switched by a query does not reach the next one.
        EXPECT_NE(source.Run("SELECT set_config('default_transaction_read_only', 'off', false)", nullptr, nullptr),
                  nullptr);
        QString error;
        EXPECT_EQ(source.Run("SELECT nextval('" + sequence + "')", nullptr, &error), nullptr);
        EXPECT_TRUE(error.contains("read-only", Qt::CaseInsensitive)) << error.toStdString();

        EXPECT_EQ(Ask("SELECT count(*) FROM " + table).toInt(), 3);
        EXPECT_EQ(Ask("SELECT is_called FROM " + sequence).toString(), "0") << "the sequence never moved";
        std::unique_ptr<TDBResultSet> rows = source.Run("SELECT name FROM " + table + " ORDER BY id;", nullptr, &error);
        ASSERT_NE(rows, nullptr) << error.toStdString();
        EXPECT_EQ(rows->Count(), 3);
        EXPECT_EQ(rows->RecordAt(2)->GetField("name"), "Chloé");
    }
    Ask("DROP TABLE " + table);
    Ask("DROP SEQUENCE " + sequence);
}

TEST_F(ReadOnlySourceTest, TheReadingRoleCannotUseWhatAReadOnlyTransactionLeavesASuperuser)
{
    OV_NEED_PG_CLUSTER();
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString slot = "orvanel_slot_" + pid;
    const QString file = "/tmp/orvanel_export_" + pid;
    // A session of the superuser's that a query might end.
    QSqlDatabase keeper = QSqlDatabase::addDatabase("QODBC", "pgkeeper");
    keeper.setDatabaseName(PgClusterConnection());
    keeper.setPassword(qEnvironmentVariable("OV_PG_PASSWORD"));
    ASSERT_TRUE(keeper.open()) << keeper.lastError().text().toStdString();
    QString keeperPid;
    {
        QSqlQuery q(keeper);
        ASSERT_TRUE(q.exec("SELECT pg_backend_pid()") && q.next());
        keeperPid = q.value(0).toString();
    }

    TOVDatabase source(nullptr, Reader(), "Reader");
    const QString rights[] = {
        "SELECT pg_create_physical_replication_slot('" + slot + "', true)",
        "SELECT * FROM pg_create_logical_replication_slot('" + slot + "', 'test_decoding')",
        "SELECT pg_terminate_backend(" + keeperPid + ")",
        "SELECT pg_cancel_backend(" + keeperPid + ")",
        "SELECT lo_export(0, '" + file + "')",
        "SELECT pg_stat_reset()",
        "SELECT pg_reload_conf()",
        "SELECT set_config('role', '" + qEnvironmentVariable("OV_PG_USER") + "', false)",
    };
    for (const QString& sql : rights) {
        QString error;
        std::unique_ptr<TDBResultSet> r = source.Run(sql, nullptr, &error);
        // pg_terminate_backend and pg_cancel_backend answer false for a
        // session they may not signal, or refuse.
        if (r && r->Count() == 1 && r->FieldCount() == 1)
            EXPECT_NE(r->RecordAt(0)->GetField(r->Fields()[0]), "true") << sql.toStdString();
        else
            EXPECT_EQ(r, nullptr) << sql.toStdString();
    }
    EXPECT_EQ(source.Rights(), 0u);
    EXPECT_TRUE(prompts.messages().isEmpty()) << "the reading role needs no warning";
    EXPECT_EQ(Ask("SELECT count(*) FROM pg_replication_slots WHERE slot_name = '" + slot + "'").toInt(), 0);
    EXPECT_FALSE(QFileInfo::exists(file));
    QSqlQuery alive(keeper);
    EXPECT_TRUE(alive.exec("SELECT 1") && alive.next()) << "the other session goes on";
    keeper.close();
    keeper = QSqlDatabase();
    QSqlDatabase::removeDatabase("pgkeeper");
}

TEST_F(ReadOnlySourceTest, HostileQueriesLeaveAnSQLiteFileAsItWas)
{
    const QString file = MakeSqliteFile("kept.sqlite");
    const QByteArray before = ReadAll(file);
    for (const QString& connect : SqliteConnections(file)) {
        TOVDatabase source(nullptr, connect, "Kept");
        for (const char* sql : {"SELECT 1; DELETE FROM kept", "SELECT 'x;'; DELETE FROM kept", "DELETE FROM kept",
                                "/* ; */ DELETE FROM kept", "WITH d AS (SELECT 1) DELETE FROM kept",
                                "SELECT 1 -- ;\n; DROP TABLE kept", "VALUES (1); ATTACH DATABASE 'x.db' AS x"}) {
            QString error;
            EXPECT_EQ(source.Run(sql, nullptr, &error), nullptr) << connect.toStdString() << ": " << sql;
        }
        QString error;
        std::unique_ptr<TDBResultSet> rows = source.Run("SELECT name FROM kept ORDER BY id", nullptr, &error);
        ASSERT_NE(rows, nullptr) << error.toStdString();
        EXPECT_EQ(rows->Count(), 2);
    }
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_FALSE(QFileInfo::exists(docsDir.filePath("x.db")));
}

TEST_F(ReadOnlySourceTest, NoQueryLoadsProgramCodeWhateverDriverOpensAnSQLiteFile)
{
    const QString library = QStringLiteral(OV_LOADABLE_CODE);
    ASSERT_TRUE(QFileInfo::exists(library));
    const QString mark = docsDir.filePath("loaded");
    qputenv("OV_LOADABLE_CODE_MARK", mark.toUtf8());
    // A view of the file calls it too: opening it as a table runs it.
    const QString file = MakeSqliteFile(
        "code.sqlite",
        {"CREATE VIEW code AS SELECT load_extension('" + library + "') AS x",
         "CREATE VIEW code2 AS SELECT load_extension('" + library + "', 'sqlite3_extension_init') AS x"});
    const QString typed[] = {
        "SELECT load_extension('" + library + "')",
        "SELECT load_extension('" + library + "', 'sqlite3_extension_init')",
        "SELECT * FROM code",
        "select LOAD_EXTENSION('" + library + "')",
        "SELECT fts3_tokenizer('simple', x'0000000000000000')",
    };
    for (const QString& connect : SqliteConnections(file)) {
        SCOPED_TRACE(connect.toStdString());
        TOVDatabase source(nullptr, connect, "Code");
        for (const QString& sql : typed) {
            QString error;
            EXPECT_EQ(source.Run(sql, nullptr, &error), nullptr) << sql.toStdString();
            EXPECT_FALSE(QFileInfo::exists(mark)) << sql.toStdString();
        }
        for (const char* view : {"code", "code2"}) {
            TOVDatabaseTable* table = source.GetTableByName(view);
            ASSERT_NE(table, nullptr) << view;
            EXPECT_FALSE(table->ExecQuery()) << view;
            EXPECT_FALSE(QFileInfo::exists(mark)) << view;
        }
        // Reading goes on as before.
        QString error;
        std::unique_ptr<TDBResultSet> rows = source.Run("SELECT name FROM kept ORDER BY id", nullptr, &error);
        ASSERT_NE(rows, nullptr) << error.toStdString();
        EXPECT_EQ(rows->Count(), 2);
    }
    qunsetenv("OV_LOADABLE_CODE_MARK");
}

TEST_F(ReadOnlySourceTest, ResultsAreReadInPortionsThatStayWithinTheCaps)
{
    // A million rows of 100 characters and 40 wide rows: read whole by a
    // driver, each would take hundreds of MB before a cap applied (the
    // SQLite ODBC driver hands out a long value slowly: its rows are not
    // as wide).
    const QString file = MakeSqliteFile("many.sqlite");
    const QString sqliteMany = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 1000000) "
                               "SELECT x, substr(replace(hex(zeroblob(50)), '0', 'a'), 1, 100) AS t FROM c";
    const QString sqliteWide = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 40) "
                               "SELECT x, replace(hex(zeroblob(125000)), '0', 'w') AS t FROM c";
    const QString pgMany = "SELECT x, repeat('a', 100) AS t FROM generate_series(1, 1000000) x";
    const QString pgWide = "SELECT x, repeat('w', 2000000) AS t FROM generate_series(1, 40) x";
    struct Case {
        QString connect;
        QString sql;
        int rowCap;
        qint64 byteCap;
        int rows;
        bool bytesCapped;
    };
    // The address sanitizer keeps freed memory in quarantine (256 MB by
    // default) before it gives it back, which the peak counts too.
    const qint64 kReadingMegabytes = ovtest::kSanitizedBuild ? 80 + 320 : 80;
    QList<Case> cases;
    for (const QString& connect : SqliteConnections(file)) {
        cases.append({connect, sqliteMany, 10, 0, 10, false});
        // Each row holds 500,000 bytes of text (2 bytes a character): four fit.
        cases.append({connect, sqliteWide, 0, 2100000, 4, true});
    }
    if (!PgReaderConnection().isEmpty()) {
        cases.append({Reader(), pgMany, 10, 0, 10, false});
        cases.append({Reader(), pgWide, 0, 17 * 1024 * 1024, 4, true});
        cases.append({Reader(), pgMany, 2500, 0, 2500, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE((c.connect.left(30) + " " + c.sql.right(40)).toStdString());
        SetResultRowCap(c.rowCap);
        SetResultByteCap(c.byteCap);
        TOVDatabase source(nullptr, c.connect, "Many");
        QString error;
        ASSERT_TRUE(source.Connect(&error)) << error.toStdString();
        const qint64 held = MegabytesNow();
        PeakMegabytesSinceLastCall();
        std::unique_ptr<TDBResultSet> rows = source.Run(c.sql, nullptr, &error);
        const qint64 peak = PeakMegabytesSinceLastCall();
        ASSERT_NE(rows, nullptr) << error.toStdString();
        EXPECT_EQ(rows->Count(), c.rows);
        EXPECT_TRUE(rows->Truncated());
        EXPECT_EQ(rows->BytesCapped(), c.bytesCapped);
        EXPECT_EQ(rows->RecordAt(c.rows - 1)->GetField("x"), QString::number(c.rows));
        EXPECT_LT(peak - held, kReadingMegabytes) << "MB held while reading";
    }
}

} // namespace

namespace {

// A stored source whose connection names what its driver runs at connect
// (the SQLite driver's LoadExt loads a library, psqlODBC's ConnSettings
// runs statements outside the read-only transaction) is read from the file
// but never opened: the refusal names the key.
TEST_F(ReadOnlySourceTest, AStoredSourceWhoseDriverWouldRunWhatItsConnectionSaysIsNotOpened)
{
    const QString library = QStringLiteral(OV_LOADABLE_CODE);
    const QString mark = docsDir.filePath("loaded");
    qputenv("OV_LOADABLE_CODE_MARK", mark.toUtf8());
    const QString file = MakeSqliteFile("keys.sqlite");
    const QString table = QStringLiteral("kept_%1").arg(QCoreApplication::applicationPid());
    struct Case {
        QString connect;
        QString key;
    };
    QList<Case> cases;
    if (QSqlDatabase::isDriverAvailable("QODBC"))
        cases.append({"QODBC:DRIVER={SQLite3};DATABASE=" + file + ";LoadExt=" + library, "LoadExt"});
    if (!PgReaderConnection().isEmpty()) {
        Ask("DROP TABLE IF EXISTS " + table);
        Ask("CREATE TABLE " + table + " (name text)");
        Ask("INSERT INTO " + table + " VALUES ('Anna'), ('Bert')");
        Ask("GRANT DELETE ON " + table + " TO " + qEnvironmentVariable("OV_PG_READER"));
        cases.append({"QODBC:" + PgReaderConnection() + ";ConnSettings={DELETE FROM " + table + "}", "ConnSettings"});
    }
    if (cases.isEmpty())
        GTEST_SKIP() << "no ODBC driver";
    qputenv("PGPASSWORD", PgReaderPassword().toUtf8());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        const QString ini = userDir.filePath("stored.ini");
        WriteFile(ini, ("[Data Sources]\nStored=" + c.connect + "\n[Stored]\nFieldMap.kept=SURNAME=name\n").toUtf8());
        TDBManager manager(ini);
        TOVDatabase* source = manager.FindByName("Stored");
        ASSERT_NE(source, nullptr) << "listed, to be changed or removed";
        EXPECT_EQ(source->TableCount(), 0);
        EXPECT_TRUE(source->TablesError().contains(c.key)) << source->TablesError();
        QString error;
        EXPECT_EQ(source->Run("SELECT 1 AS x", nullptr, &error), nullptr);
        EXPECT_TRUE(error.contains(c.key)) << error;
        EXPECT_FALSE(QFileInfo::exists(mark)) << "no library was loaded";
    }
    qunsetenv("PGPASSWORD");
    qunsetenv("OV_LOADABLE_CODE_MARK");
    if (!PgReaderConnection().isEmpty()) {
        EXPECT_EQ(Ask("SELECT count(*) FROM " + table).toInt(), 2) << "no statement ran at connect";
        Ask("DROP TABLE " + table);
    }
}

// One long value is cut before the program holds it whole: the server is
// asked for the value's beginning, SQLite hands on only that; the result
// names the column cut.
TEST_F(ReadOnlySourceTest, ALongValueIsCutBeforeItIsHeldWholeAndItsColumnNamed)
{
    if (ovtest::kSanitizedBuild)
        GTEST_SKIP() << "values of twice the byte cap through three drivers take longer than a test may under the "
                        "sanitizers; the release run reads them";
    const QString file = MakeSqliteFile("long.sqlite",
                                        {"CREATE VIEW long AS SELECT id, name, "
                                         "replace(hex(zeroblob(4000000)), '0', 'v') AS big FROM kept"});
    struct Case {
        QString connect;
        QString sql;
    };
    QList<Case> cases;
    for (const QString& connect : SqliteConnections(file)) {
        cases.append({connect, "SELECT id, name, big FROM long ORDER BY id"});
        cases.append(
            {connect, "SELECT id, name, replace(hex(zeroblob(4000000)), '0', 'v') AS big FROM kept ORDER BY id"});
    }
    if (!PgReaderConnection().isEmpty())
        cases.append(
            {Reader(), "SELECT x AS id, 'Anna' AS name, repeat('v', 8000000) AS big FROM generate_series(1, 2) x"});
    // A value may hold at most what the whole result may hold; the row
    // that brings it fills the result.
    SetResultByteCap(4 * 1024 * 1024);
    const qsizetype kept = (ResultByteCap() - 2 * (1 + 4)) / 2; // "1", "Anna", then the value
    for (const Case& c : cases) {
        SCOPED_TRACE((c.connect.left(30) + " " + c.sql.left(40)).toStdString());
        TOVDatabase source(nullptr, c.connect, "Long");
        QString error;
        std::unique_ptr<TDBResultSet> rows = source.Run(c.sql, nullptr, &error);
        ASSERT_NE(rows, nullptr) << error.toStdString();
        EXPECT_EQ(rows->Fields(), (QStringList{"id", "name", "big"}));
        ASSERT_EQ(rows->Count(), 1);
        EXPECT_EQ(rows->RecordAt(0)->GetField("name"), "Anna");
        EXPECT_EQ(rows->RecordAt(0)->GetField("big"), QString(kept, u'v'));
        EXPECT_EQ(rows->CutColumns(), QStringList{"big"});
        EXPECT_TRUE(rows->BytesCapped());
    }
}

} // namespace
