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

    QString table;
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

} // namespace
