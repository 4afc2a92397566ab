// Data sources: their file (mode 0600, no passwords), SQL that may run,
// identifiers quoted by the driver, and a source of an SQLite file.

#include "exchange/datasources.h"
#include "exchangeenv.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

#include <atomic>

#include <dlfcn.h>
#include <sys/stat.h>

using namespace ovexchange;

using DataSourceTest = ExchangeTest;

namespace {
// While set, changes of a file's mode do nothing: a file keeps the mode it
// was created with, so that a file made readable to others and changed
// after shows.
std::atomic<bool> g_modesKept{false};

// A guard for one test: while it lives, the umask is 0 and both mode calls below are idle, so a
// file shows exactly the mode passed when it was created. One created with 0666 stays readable to
// everyone and fails the test; only one created without rights for group and others passes. The
// destructor puts back both settings, or later tests in the process would run with them.
struct KeptModes {
    KeptModes() : umask_(::umask(0)) { g_modesKept = true; }
    ~KeptModes()
    {
        g_modesKept = false;
        ::umask(umask_);
    }
    // A copy would end the guard at its own destruction, while the first object still counts on
    // it.
    KeptModes(const KeptModes&) = delete;
    KeptModes& operator=(const KeptModes&) = delete;
    mode_t umask_;
};
} // namespace

// Defined in the test program itself, so the dynamic linker finds it before the C library's
// function and calls from shared libraries land here too. While the guard lives it answers 0, and
// the caller believes that the mode was changed.
extern "C" int chmod(const char* path, mode_t mode)
{
    using Fn = int (*)(const char*, mode_t);
    // RTLD_NEXT asks for the next definition after this one; a plain lookup could find this very
    // function and recurse without end. Being static, the pointer is looked up once.
    static const auto next = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "chmod"));
    return g_modesKept ? 0 : next(path, mode);
}

// The same for changes through an open descriptor. Without it, code that opens a file too widely
// and then narrows it by its descriptor would pass the test.
extern "C" int fchmod(int fd, mode_t mode)
{
    using Fn = int (*)(int, mode_t);
    static const auto next = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "fchmod"));
    return g_modesKept ? 0 : next(fd, mode);
}

TEST_F(DataSourceTest, TheSourcesFileIsPrivateFromItsFirstByte)
{
    const QString ini = userDir.filePath("dbconfig.ini");
    // The mask covers reading, writing and executing for group and others in Qt's flags, not
    // reading alone. A mode of 0644 gives 0x0044 under the mask and so counts as not private.
    auto othersMayRead = [&] { return (QFile::permissions(ini) & 0x0077) != 0; };
    // Must stand before the manager is made, because the manager's constructor already creates the
    // file.
    const KeptModes kept;
    auto manager = std::make_unique<TDBManager>(ini);
    ASSERT_TRUE(QFileInfo::exists(ini));
    EXPECT_FALSE(othersMayRead()) << "created private";
    auto source = std::make_unique<TOVDatabase>(nullptr, "QSQLITE:/nowhere.db", "Gäste \"A\"");
    // Taken before the move: the manager owns the source from then on, and this pointer is good
    // only as long as the manager keeps it.
    TOVDatabase* raw = source.get();
    manager->AddDataSource(std::move(source));
    EXPECT_TRUE(raw->SaveDatasource());
    EXPECT_FALSE(othersMayRead()) << "written private";
    // A file gone while the program runs is written anew, private too.
    QFile::remove(ini);
    // No save follows, so renaming alone has to write the file, with the connection under the new
    // name.
    raw->Rename("B");
    ASSERT_TRUE(QFileInfo::exists(ini));
    EXPECT_FALSE(othersMayRead()) << "written anew private";
    EXPECT_TRUE(ReadAll(ini).contains("B=QSQLITE:/nowhere.db"));
}

TEST_F(DataSourceTest, EachDriverIsGivenOnlyTheKeysItMayBe)
{
    struct Case {
        const char* connect;
        const char* refused; // "" when it may be opened
    } cases[] = {
        // The strings the program offers and users keep.
        {"QODBC:DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=5432;DATABASE=g;UID=anna", ""},
        {"QODBC:driver={PostgreSQL ANSI};Servername=db;Port=1;Database=g;Username=anna;SSLMode=require", ""},
        {"QODBC:DRIVER={SQLite3};DATABASE=/data/g.db;StepAPI=1", ""},
        {"QODBC:DRIVER={MDBTools};DBQ=/data/g.mdb", ""},
        {"QODBC:DSN=guests;UID=anna", ""},
        {"QSQLITE:/data/LoadExt=x;ConnSettings=y.sqlite", ""},
        {"MDB:/data/g.mdb", ""},
        // What runs at connect.
        {"QODBC:DRIVER={PostgreSQL Unicode};SERVER=h;ConnSettings=DELETE FROM g", "ConnSettings"},
        {"QODBC:DRIVER={PostgreSQL Unicode};SERVER=h;A6=DELETE FROM g", "A6"},
        {"QODBC:DRIVER={PostgreSQL Unicode};SERVER=h;pqopt={options=-c x=y}", "pqopt"},
        {"QODBC:DRIVER={SQLite3};DATABASE=/data/g.db;LoadExt=/tmp/evil.so", "LoadExt"},
        {"QODBC:DRIVER={SQLite3};DATABASE=/data/g.db;JournalMode=WAL", "JournalMode"},
        {"QODBC:DSN=guests;ConnSettings=DELETE FROM g", "ConnSettings"},
        {"QODBC:FILEDSN=/tmp/x.dsn", "FILEDSN"},
        {"QODBC:DRIVER={MDBTools};DBQ=/data/g.mdb;SERVER=x", "SERVER"},
        // A driver given as a file is any library.
        {"QODBC:DRIVER=/tmp/evil.so;DATABASE=g", "DRIVER"},
        // Quotes the drivers do not know hide nothing.
        {"QODBC:DRIVER={PostgreSQL Unicode};SERVER='h;ConnSettings=DELETE FROM g'", "ConnSettings"},
        {"QODBC:DRIVER={SQLite3};DATABASE=\"/g;LoadExt=/tmp/e.so\"", "LoadExt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connect);
        // Compared exactly, so the key comes back spelled as in the string, "pqopt" in small
        // letters for one and "LoadExt" for another.
        EXPECT_EQ(RefusedConnectKey(QString::fromUtf8(c.connect)), QString::fromUtf8(c.refused));
        // Refused when saved and when read: never written, never opened,
        // the key named.
        const QString ini = userDir.filePath("keys.ini");
        // The cases share one path; a "K=" line left by an accepted case would spoil the check of
        // the next refused one.
        QFile::remove(ini);
        TDBManager manager(ini);
        auto source = std::make_unique<TOVDatabase>(nullptr, QString::fromUtf8(c.connect), "K");
        TOVDatabase* raw = source.get();
        manager.AddDataSource(std::move(source));
        // The expression is true for an empty string, that is, for a source that may be opened.
        // Saving such a source succeeds although the files and servers named need not exist.
        EXPECT_EQ(raw->SaveDatasource(), !*c.refused);
        EXPECT_EQ(ReadAll(ini).contains("K="), !*c.refused);
        // Connect is tried for refused strings only: they have to fail on the key itself, before a
        // password is asked for, while the others would depend on drivers and servers of the
        // machine.
        if (*c.refused) {
            QString error;
            EXPECT_FALSE(raw->Connect(&error));
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.refused))) << error;
            EXPECT_TRUE(prompts.textPrompts().isEmpty()) << "no password is asked for";
        }
    }
    // A password is handed on whole: one with ";" in braces.
    EXPECT_EQ(RefusedConnectKey("QODBC:DSN=g", "a;b"), "");
    // The "}" would close the braces after "a;b" and leave the "c" outside, so the password is
    // refused under its key's name.
    EXPECT_EQ(RefusedConnectKey("QODBC:DSN=g", "a;b}c"), "PWD");
}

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
        // The text is declared anew in each round, so a reason here belongs to this statement:
        // there is one exactly when the statement is refused.
        EXPECT_EQ(error.isEmpty(), c.ok) << c.sql;
    }
}

TEST_F(DataSourceTest, SourcesAreStoredPrivatelyWithoutPasswordsAndNamesAreQuoted)
{
    const QString ini = userDir.filePath("dbconfig.ini");
    // B has an empty connection and is left out of the list of sources. The two queries of A
    // differ in the case of their "Query." prefix and both count. The field map joins its query by
    // name, and the map's own "=" stays in the value: "SURNAME=name".
    WriteFile(ini,
              "[Data Sources]\nA=QSQLITE:/nowhere.db\nB=\n[A]\nQuery.Guests=SELECT 1\nquery.VIP=SELECT 2\n"
              "FieldMap.Guests=SURNAME=name\n");
    auto manager = std::make_unique<TDBManager>(ini);
    EXPECT_EQ(manager->GetDatasources(), QStringList{"A"});
    // The source is stored as "A"; names are found whatever their case.
    TOVDatabase* a = manager->FindByName("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->QueryCount(), 2);
    EXPECT_EQ(a->Queries()[0]->ColumnMapping, "SURNAME=name");
    EXPECT_EQ(a->TableCount(), 0) << "an unreachable database has no tables and raises nothing";

    // The ";" inside the braces belongs to the password. Splitting there would leave "et}" behind
    // in the connect string; instead the whole PWD entry goes and PORT, which follows it, stays.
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
    // The query without a mapping is still listed: it is left out of the file, not out of the
    // source.
    EXPECT_EQ(raw->DatasetsString(), "\"New Query\",\"New Query 2\"");

    // The mdbtools ODBC driver is never loaded: its files are read as Access files.
    const TConnectSpec mdb = ParseConnectString("QODBC:DRIVER={MDBTools};DBQ=/data/guests.mdb");
    EXPECT_EQ(mdb.driver, "MDB");
    EXPECT_EQ(mdb.database, "/data/guests.mdb");

    // The connection is never opened; only its driver is needed for the quoting.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "quote");
    // The inner quote is doubled and the dot stays inside the one name, rather than parting it
    // into schema and table.
    EXPECT_EQ(QuoteIdentifier(db.driver(), "a\"b.c"), "\"a\"\"b.c\"");
    // A name that begins with a quote is not taken as quoted already: its quotes are doubled too,
    // so the text after them cannot leave the identifier.
    EXPECT_EQ(QuoteIdentifier(db.driver(), "\"x\"; DROP TABLE y; --"), "\"\"\"x\"\"; DROP TABLE y; --\"");
    // The handle has to let go of the connection first, as Qt warns about removing one still in
    // use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("quote");
}

TEST_F(DataSourceTest, AnSQLiteSourceIsOpenedReadOnlyAndItsTablesQuoted)
{
    const QString file = docsDir.filePath("g.sqlite");
    {
        // The inner block ends the life of the query and the handle before the connection is
        // removed below.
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
    // Asked for by its plain name with a single quote, not by the doubled form that SQL needs. No
    // Connect comes before it, so the lookup has to open the source itself.
    TOVDatabaseTable* t = source.GetTableByName("we\"ird; name");
    ASSERT_NE(t, nullptr);
    QString error;
    ASSERT_TRUE(t->ExecQuery(&error)) << error;
    EXPECT_EQ(t->ResultSet()->Fields(), QStringList{"name"}) << "no picture column";
    EXPECT_EQ(t->FieldNames(), QStringList{"name"});
    EXPECT_FALSE(source.Run("INSERT INTO x VALUES (1)", nullptr, &error));
    // A typed query holds no ";", not even in a quoted name.
    EXPECT_TRUE(source.TestQuery("SELECT count(*) FROM \"we\"\"ird; name\"").contains("semicolon"));
    // A count gives one row whatever it counts, hence "1 rows". The catalogue table is used
    // because its name has no ";".
    EXPECT_EQ(source.TestQuery("SELECT count(*) FROM sqlite_master"), "Syntax OK\n1 rows selected");
    // The caller owns the returned dataset. The mapping fills NAME from one column, and the full
    // name "Anna Meyer" is parted into first name and surname.
    std::unique_ptr<TGenericDataSet> guest(GuestDataFromRecord(t->ResultSet()->RecordAt(0), "NAME=name"));
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(guest->GetField("FIRSTNAME"), "Anna");
    EXPECT_EQ(guest->GetField("SURNAME"), "Meyer");
}
