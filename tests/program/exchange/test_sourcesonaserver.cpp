// Data sources on a database server in ov (the PostgreSQL cluster of the
// test run): a source whose role has more than read rights says so, in the
// user's language, before its first typed query; a source restarted without
// its password asks for it and never stores it.

#include "explorerinprogram.h"
#include "pgcluster.h"

#include <QSqlError>

using namespace ovexchange;

namespace {

class SourcesOnAServerTest : public ExplorerInProgramTest {
protected:
    void SetUp() override
    {
        ExplorerInProgramTest::SetUp();
        // No password of the machine's own reaches the sources: only the
        // one a test gives.
        qunsetenv("PGPASSWORD");
        qputenv("PGPASSFILE", docsDir.filePath("no.pgpass").toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("PGPASSWORD");
        qunsetenv("PGPASSFILE");
        if (!table.isEmpty())
            Ask("DROP TABLE IF EXISTS " + table);
        for (const QString& role : std::as_const(roles))
            Ask("DO $$BEGIN IF EXISTS (SELECT FROM pg_roles WHERE rolname = '" + role +
                "') THEN EXECUTE 'DROP OWNED BY " + role + "'; EXECUTE 'DROP ROLE " + role + "'; END IF; END$$");
        ExplorerInProgramTest::TearDown();
    }

    // Runs `sql` on the cluster as its superuser.
    static void Ask(const QString& sql)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("pgadmin"));
            db.setDatabaseName(PgClusterConnection());
            db.setPassword(qEnvironmentVariable("OV_PG_PASSWORD"));
            EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pgadmin"));
    }
    // The table of two guests, this test's own.
    void MakeGuestTable()
    {
        table = QStringLiteral("guests_%1").arg(QCoreApplication::applicationPid());
        Ask("DROP TABLE IF EXISTS " + table);
        Ask("CREATE TABLE " + table + " (first text, last text)");
        Ask("INSERT INTO " + table + " VALUES ('Anna', 'Meyer'), ('Bert', 'Zoller')");
    }

    // A role of the test's own, dropped after it, made by `statements`
    // (%1 the role, %2 its password).
    QString MakeRole(const QString& name, const QStringList& statements)
    {
        const QString role = QStringLiteral("%1_%2").arg(name).arg(QCoreApplication::applicationPid());
        roles.prepend(role);
        for (const QString& sql : statements)
            Ask(QString(sql).replace(QLatin1String("%1"), role).replace(QLatin1String("%2"), RolePassword()));
        return role;
    }
    static QString RolePassword() { return QStringLiteral("pw%1").arg(QCoreApplication::applicationPid()); }
    // The cluster's connection for `role`.
    static QString ConnectionOf(const QString& role)
    {
        const QString connect = PgClusterConnection();
        return connect.left(connect.lastIndexOf(QLatin1String("UID="))) + "UID=" + role;
    }

    QString table;
    QStringList roles;
};

TEST_F(SourcesOnAServerTest, ASourceWhoseRoleMayDoMoreThanReadSaysSoBeforeItsFirstTypedQuery)
{
    OV_NEED_PG_CLUSTER();
    MakeGuestTable();
    const QString section = "Query.Names=SELECT first, last FROM " + table +
        "\nFieldMap.Names=FIRSTNAME=first,SURNAME=last\nFieldMap." + table + "=FIRSTNAME=first,SURNAME=last\n";
    struct Case {
        const char* language;
        const char* says[3]; // the superuser's right, the safe way, the role
    } cases[] = {
        {"EN", {"superuser", "may only read", "orvanel"}},
        {"DE", {"Superuser", "nur lesen darf", "orvanel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        window.reset();
        UseLanguage(QString::fromLatin1(c.language));
        qputenv("PGPASSWORD", qgetenv("OV_PG_PASSWORD"));
        ConfigureConnection("QODBC:" + PgClusterConnection(), section);
        TOVMainWindow& w = OvWithSample();
        TFormDBExplorer* explorer = OpenExplorer(w);
        ASSERT_NE(explorer, nullptr);
        // A table reads what it is: nothing to tell.
        OpenTablesFolder(explorer);
        ASSERT_NE(Node(explorer, table), nullptr);
        DoubleClickNode(explorer, Node(explorer, table));
        EXPECT_EQ(explorer->Results->rowCount(), 2);
        ASSERT_TRUE(prompts.messages().isEmpty());

        // The typed query: told first; "no" runs nothing.
        prompts.queueMessage(ov::mrNo);
        DoubleClickNode(explorer, Node(explorer, "Names"));
        ASSERT_EQ(prompts.messages().size(), 1);
        for (const char* text : c.says)
            EXPECT_TRUE(prompts.messages()[0].text.contains(QString::fromUtf8(text)))
                << prompts.messages()[0].text.toStdString();
        ASSERT_NE(explorer->CurrentDataset(), nullptr);
        EXPECT_EQ(explorer->CurrentDataset()->Name(), table) << "the query did not run";
        // Asked again, "yes" runs it; then the connection's queries run
        // without asking.
        prompts.queueMessage(ov::mrYes);
        DoubleClickNode(explorer, Node(explorer, "Names"));
        EXPECT_EQ(prompts.messages().size(), 2);
        ASSERT_NE(explorer->CurrentDataset(), nullptr);
        EXPECT_EQ(explorer->CurrentDataset()->Name(), "Names");
        EXPECT_EQ(explorer->Results->rowCount(), 2);
        DoubleClickNode(explorer, Node(explorer, "Names"));
        EXPECT_EQ(prompts.messages().size(), 2);
        EXPECT_EQ(explorer->Results->rowCount(), 2);
        prompts.clearRecord();
        w.close();
    }

    // A role that may only read runs the query without a word.
    window.reset();
    UseLanguage(QStringLiteral("EN"));
    qputenv("PGPASSWORD", PgReaderPassword().toUtf8());
    ConfigureConnection("QODBC:" + PgReaderConnection(), section);
    TFormDBExplorer* explorer = OpenExplorer(OvWithSample());
    ASSERT_NE(explorer, nullptr);
    DoubleClickNode(explorer, Node(explorer, "Names"));
    EXPECT_TRUE(prompts.messages().isEmpty());
    EXPECT_EQ(explorer->Results->rowCount(), 2);
}

TEST_F(SourcesOnAServerTest, AServerSourceAsksForThePasswordItNeverStores)
{
    OV_NEED_PG_CLUSTER();
    MakeGuestTable();
    // As an earlier run left it: the source without its password.
    ConfigureConnection("QODBC:" + PgReaderConnection(), "FieldMap." + table + "=FIRSTNAME=first,SURNAME=last\n");
    TOVMainWindow& w = OvWithSample();
    TFormDBExplorer* explorer = OpenExplorer(w);
    ASSERT_NE(explorer, nullptr);

    // A wrong password: the server's answer is shown, and the password
    // is asked for again the next time.
    prompts.queueText(QStringLiteral("wrong"));
    OpenTablesFolder(explorer);
    ASSERT_EQ(prompts.textPrompts().size(), 1);
    const ov::TextPromptRequest asked = prompts.textPrompts()[0];
    EXPECT_TRUE(asked.secret) << "the password typed is not shown";
    EXPECT_TRUE(asked.label.contains("Guests")) << asked.label.toStdString();
    EXPECT_TRUE(asked.label.contains(qEnvironmentVariable("OV_PG_READER"))) << asked.label.toStdString();
    EXPECT_EQ(Node(explorer, table), nullptr);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_FALSE(prompts.messages()[0].text.contains("no password supplied")) << "it was asked for";

    prompts.queueText(PgReaderPassword());
    QTreeWidgetItem* source = Node(explorer, "Guests");
    ASSERT_NE(source, nullptr);
    ClickNode(explorer, source);
    Choose(RightClick(explorer->DatabaseTree->viewport(), Spot(explorer, source)), explorer->Action("DB_REFRESH"));
    OpenTablesFolder(explorer);
    EXPECT_EQ(prompts.textPrompts().size(), 2);
    ASSERT_NE(Node(explorer, table), nullptr);
    DoubleClickNode(explorer, Node(explorer, table));
    EXPECT_EQ(explorer->Results->rowCount(), 2);
    EXPECT_EQ(prompts.textPrompts().size(), 2) << "kept for the program run";
    EXPECT_FALSE(DBConfigText().contains(PgReaderPassword().toUtf8()));

    // Cancelled: the server's refusal is shown, in the user's words.
    w.close();
    window.reset();
    explorer = OpenExplorer(OvWithSample());
    ASSERT_NE(explorer, nullptr);
    prompts.clearRecord();
    prompts.queueText(std::nullopt);
    OpenTablesFolder(explorer);
    EXPECT_EQ(prompts.textPrompts().size(), 1) << "after a restart it is asked for again";
    EXPECT_EQ(Node(explorer, table), nullptr);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].text.contains("Guests")) << prompts.messages()[0].text.toStdString();
}

// A role is asked about with the rights of every role it may act as: one
// it is a member of (inheriting its rights, or taking it on by SET ROLE),
// directly or through another.
TEST_F(SourcesOnAServerTest, ARoleThatMayActAsAPrivilegedRoleSaysSoBeforeItsFirstTypedQuery)
{
    OV_NEED_PG_CLUSTER();
    MakeGuestTable();
    const QString superuser = qEnvironmentVariable("OV_PG_USER");
    const QString login = QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'");
    const QString connect = "GRANT CONNECT ON DATABASE " + qEnvironmentVariable("OV_PG_DATABASE") + " TO %1";
    struct Case {
        QString role;
        const char* says;
    };
    const QString group = MakeRole("ov_group", {"CREATE ROLE %1 NOLOGIN REPLICATION"});
    const Case cases[] = {
        {MakeRole("ov_member", {login, connect, "GRANT " + superuser + " TO %1"}), "superuser"},
        {MakeRole("ov_setrole", {login + " NOINHERIT", connect, "GRANT " + superuser + " TO %1"}), "superuser"},
        {MakeRole("ov_replication", {login, connect, "GRANT " + group + " TO %1"}), "replication slots"},
        {MakeRole("ov_files", {login, connect, "GRANT pg_read_server_files TO %1"}), "read files on the server"},
        {MakeRole("ov_programs", {login, connect, "GRANT pg_execute_server_program TO %1"}),
         "run programs on the server"},
        {MakeRole("ov_monitor", {login, connect, "GRANT pg_monitor TO %1"}), "what other sessions run"},
        {MakeRole("ov_roles", {login + " CREATEROLE", connect}), "create roles"},
    };
    qputenv("PGPASSWORD", RolePassword().toUtf8());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role.toStdString());
        window.reset();
        prompts.clearRecord();
        ConfigureConnection("QODBC:" + ConnectionOf(c.role),
                            "Query.Names=SELECT first, last FROM " + table + "\nFieldMap.Names=FIRSTNAME=first\n");
        TFormDBExplorer* explorer = OpenExplorer(OvWithSample());
        ASSERT_NE(explorer, nullptr);
        prompts.queueMessage(ov::mrNo);
        DoubleClickNode(explorer, Node(explorer, "Names"));
        ASSERT_EQ(prompts.messages().size(), 1) << "asked before the query runs";
        EXPECT_TRUE(prompts.messages()[0].text.contains(QString::fromUtf8(c.says)))
            << prompts.messages()[0].text.toStdString();
        EXPECT_EQ(explorer->CurrentDataset(), nullptr) << "the query did not run";
    }
}

// A password prompt cancelled says so in the user's words, and the rows of
// the source shown before do not stay under the source that was not opened.
TEST_F(SourcesOnAServerTest, ACancelledPasswordSaysSoAndLeavesNoOtherSourcesRowsToImport)
{
    OV_NEED_PG_CLUSTER();
    MakeGuestTable();
    const QString file = MakeGuestFile();
    struct Case {
        const char* language;
        const char* says;
    } cases[] = {{"EN", "cancelled"}, {"DE", "abgebrochen"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        window.reset();
        prompts.clearRecord();
        UseLanguage(QString::fromLatin1(c.language));
        {
            QFile f(DBConfigFile());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(("[Data Sources]\nGuests=QSQLITE:" + file + "\nServer=QODBC:" + PgReaderConnection() +
                     "\n[Guests]\nFieldMap.people=FIRSTNAME=first,SURNAME=last\n[Server]\nQuery.Names=SELECT first, "
                     "last FROM " +
                     table + "\nFieldMap.Names=FIRSTNAME=first,SURNAME=last\n")
                        .toUtf8());
        }
        TFormDBExplorer* explorer = OpenExplorer(OvWithSample());
        ASSERT_NE(explorer, nullptr);
        auto importable = [&] {
            explorer->UpdateActions();
            return explorer->ToolBar->widgetForAction(explorer->Action("DBRESULTS_IMPORT"))->isEnabled();
        };
        auto showPeople = [&] {
            DoubleClickNode(explorer, Node(explorer, "people"));
            explorer->ResultList->selectAll();
        };
        OpenPeople(explorer);
        explorer->ResultList->selectAll();
        ASSERT_EQ(explorer->Results->rowCount(), 3);
        ASSERT_TRUE(importable());

        // The server's tables opened, its password cancelled.
        prompts.queueText(std::nullopt);
        OpenTablesFolder(explorer, "Server");
        ASSERT_EQ(prompts.textPrompts().size(), 1);
        ASSERT_EQ(prompts.messages().size(), 1);
        EXPECT_TRUE(prompts.messages()[0].text.contains(QString::fromUtf8(c.says)))
            << prompts.messages()[0].text.toStdString();
        EXPECT_FALSE(prompts.messages()[0].text.contains("no password supplied"));
        EXPECT_EQ(explorer->Results->rowCount(), 0);
        EXPECT_FALSE(importable());

        // Its query opened, the password cancelled again.
        showPeople();
        ASSERT_EQ(explorer->Results->rowCount(), 3);
        prompts.queueText(std::nullopt);
        DoubleClickNode(explorer, Node(explorer, "Names"));
        ASSERT_EQ(prompts.textPrompts().size(), 2);
        ASSERT_EQ(prompts.messages().size(), 2);
        EXPECT_TRUE(prompts.messages()[1].text.contains(QString::fromUtf8(c.says)))
            << prompts.messages()[1].text.toStdString();
        EXPECT_EQ(explorer->Results->rowCount(), 0);
        EXPECT_FALSE(importable());

        // Choosing the other source is enough.
        showPeople();
        ASSERT_EQ(explorer->Results->rowCount(), 3);
        ClickNode(explorer, Node(explorer, "Server"));
        EXPECT_EQ(explorer->Results->rowCount(), 0);
        EXPECT_FALSE(importable());
    }
}

} // namespace
