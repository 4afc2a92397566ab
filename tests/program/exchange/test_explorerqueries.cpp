// Queries in the explorer of ov: an endless one is cancelled from its
// progress window, a hostile one against PostgreSQL changes nothing and
// says why.

#include "explorerinprogram.h"
#include "pgcluster.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

using namespace ovexchange;

namespace {

class ExplorerQueryTest : public ExplorerInProgramTest {
protected:
    // Opens the query `name` by a double click and presses Cancel in the
    // progress window once it shows. The queries tested never end (or end
    // after an hour) by themselves: that the call returns at all shows the
    // Cancel stopped them; the test's time-out guards against the hang.
    void OpenAndCancel(TFormDBExplorer* explorer, const QString& name, bool* progressShown)
    {
        *progressShown = false;
        QTimer watch;
        watch.setInterval(50);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<QProgressDialog*>(w);
                if (!progress || progress->objectName() != QLatin1String("DBQueryProgress") || !progress->isVisible() ||
                    *progressShown)
                    continue;
                *progressShown = true;
                SavePicture(*progress, QStringLiteral("exchange_query_progress.png"));
                auto* cancel = progress->findChild<QPushButton*>();
                EXPECT_NE(cancel, nullptr);
                if (cancel)
                    QTest::mouseClick(cancel, Qt::LeftButton);
            }
        });
        watch.start();
        QTreeWidgetItem* node = Node(explorer, name);
        EXPECT_NE(node, nullptr) << name.toStdString();
        if (node)
            DoubleClickNode(explorer, node);
    }
};

TEST_F(ExplorerQueryTest, AnEndlessQueryIsCancelledFromItsProgressWindow)
{
    ConfigureSource(MakeGuestFile(),
                    "Query.Endless=WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                    "SELECT count(*) AS n FROM c\nFieldMap.Endless=SURNAME=n\n");
    TOVMainWindow& w = OvWithSample();
    TFormDBExplorer* explorer = OpenExplorer(w);
    ASSERT_NE(explorer, nullptr);
    OpenPeople(explorer);
    ASSERT_EQ(explorer->Results->rowCount(), 3);
    bool shown = false;
    OpenAndCancel(explorer, "Endless", &shown);
    EXPECT_TRUE(shown) << "the progress window offered Cancel";
    EXPECT_TRUE(prompts.messages().isEmpty()) << "a cancelled query needs no message";
    EXPECT_EQ(explorer->Results->rowCount(), 3) << "the rows shown before stay";
    EXPECT_FALSE(w.Document().Modified());
}

TEST_F(ExplorerQueryTest, PostgreSQLQueriesAreCancelledAndHostileOnesChangeNothing)
{
    OV_NEED_PG_CLUSTER();
    const QString connect = PgClusterConnection();
    const QString reader = PgReaderConnection();
    const QString table = QStringLiteral("\"explored %1\"").arg(QCoreApplication::applicationPid());
    auto ask = [&](const QString& sql) {
        QVariant value;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "pgexplored");
            db.setDatabaseName(connect);
            db.setPassword(qEnvironmentVariable("OV_PG_PASSWORD"));
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
            if (q.next())
                value = q.value(0);
        }
        QSqlDatabase::removeDatabase("pgexplored");
        return value;
    };
    ask("DROP TABLE IF EXISTS " + table);
    ask("CREATE TABLE " + table + " (first text, last text)");
    ask("INSERT INTO " + table + " VALUES ('Anna', 'Meyer'), ('Bert', 'Zoller')");
    // The password comes from libpq's environment, as a user's password
    // file would give it: dbconfig.ini never holds one. The source's role
    // may only read.
    qputenv("PGPASSWORD", PgReaderPassword().toUtf8());
    ConfigureConnection("QODBC:" + reader,
                        "Query.Sleep=SELECT pg_sleep(3600) AS n\nFieldMap.Sleep=SURNAME=n\n"
                        "Query.Sneaky=SELECT E'\\''; COMMIT; SET SESSION CHARACTERISTICS AS "
                        "TRANSACTION READ WRITE; COMMIT; DELETE FROM " +
                            table + "; COMMIT; --'\nFieldMap.Sneaky=SURNAME=last\n");
    TOVMainWindow& w = OvWithSample();
    TFormDBExplorer* explorer = OpenExplorer(w);
    ASSERT_NE(explorer, nullptr);

    bool shown = false;
    OpenAndCancel(explorer, "Sleep", &shown);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(prompts.messages().isEmpty());
    EXPECT_EQ(
        ask("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND query LIKE 'SELECT pg_sleep(3600)%'")
            .toInt(),
        0)
        << "the server stopped the query";

    DoubleClickNode(explorer, Node(explorer, "Sneaky"));
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].text.contains("semicolon")) << prompts.messages()[0].text.toStdString();
    EXPECT_EQ(ask("SELECT count(*) FROM " + table).toInt(), 2);
    qunsetenv("PGPASSWORD");
    ask("DROP TABLE " + table);
}

} // namespace
