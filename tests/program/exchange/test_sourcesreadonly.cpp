// A typed query cannot change a data source: hostile texts against the
// PostgreSQL cluster of the test run (scripts/start-postgres.sh, OV_PG_*)
// and an SQLite file leave every row, sequence and setting as it was.

#include "exchange/datasources.h"
#include "exchangeenv.h"
#include "pgcluster.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace ovexchange;

namespace {

class ReadOnlySourceTest : public ExchangeTest {
protected:
    // Runs `sql` on the cluster with a connection of the test's own.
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

    TOVDatabase source(nullptr, "QODBC:" + PgClusterConnection() + ";PWD=" + qEnvironmentVariable("OV_PG_PASSWORD"),
                       "Cluster");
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
    for (const QString& sql : hostile) {
        QString error;
        EXPECT_EQ(source.Run(sql, nullptr, &error), nullptr) << sql.toStdString();
        EXPECT_FALSE(error.isEmpty()) << sql.toStdString();
    }
    // A session default switched by a query does not reach the next one.
    EXPECT_NE(source.Run("SELECT set_config('default_transaction_read_only', 'off', false)", nullptr, nullptr),
              nullptr);
    QString error;
    EXPECT_EQ(source.Run("WITH d AS (DELETE FROM " + table + " RETURNING 1) SELECT count(*) FROM d", nullptr, &error),
              nullptr);
    EXPECT_TRUE(error.contains("read-only", Qt::CaseInsensitive)) << error.toStdString();

    EXPECT_EQ(Ask("SELECT count(*) FROM " + table).toInt(), 3);
    EXPECT_EQ(Ask("SELECT is_called FROM " + sequence).toString(), "0") << "the sequence never moved";
    std::unique_ptr<TDBResultSet> rows = source.Run("SELECT name FROM " + table + " ORDER BY id;", nullptr, &error);
    ASSERT_NE(rows, nullptr) << error.toStdString();
    EXPECT_EQ(rows->Count(), 3);
    EXPECT_EQ(rows->RecordAt(2)->GetField("name"), "Chloé");
    Ask("DROP TABLE " + table);
    Ask("DROP SEQUENCE " + sequence);
}

TEST_F(ReadOnlySourceTest, HostileQueriesLeaveAnSQLiteFileAsItWas)
{
    const QString file = docsDir.filePath("kept.sqlite");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fillkept");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE kept (id integer, name text)"));
        ASSERT_TRUE(q.exec("INSERT INTO kept VALUES (1, 'Anna'), (2, 'Bert')"));
        db.close();
    }
    QSqlDatabase::removeDatabase("fillkept");
    const QByteArray before = ReadAll(file);
    for (const QString& connect : {"QSQLITE:" + file, "QODBC:DRIVER={SQLite3};DATABASE=" + file}) {
        if (connect.startsWith("QODBC") && !QSqlDatabase::isDriverAvailable("QODBC"))
            continue;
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

} // namespace
