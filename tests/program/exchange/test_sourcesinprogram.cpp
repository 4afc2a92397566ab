// Data sources in ov: the program closes with an open source, sources are
// added and changed through the explorer's dialogs, rows are imported.

#include "explorerinprogram.h"

using namespace ovexchange;

namespace {

using SourcesInProgramTest = ExplorerInProgramTest;

TEST_F(SourcesInProgramTest, OvClosesWithAnOpenSourceAndLetsItGoWithTheWindow)
{
    ConfigureSource(MakeGuestFile());
    TOVMainWindow& w = OvWithSample();
    TFormDBExplorer* explorer = OpenExplorer(w);
    ASSERT_NE(explorer, nullptr);
    OpenPeople(explorer);
    ASSERT_EQ(explorer->Results->rowCount(), 3);
    bool open = false;
    for (const QString& c : QSqlDatabase::connectionNames())
        open = open || c.startsWith(QLatin1String("ovdatasource_"));
    EXPECT_TRUE(open) << "the source's connection is open";

    w.close();
    QApplication::processEvents();
    window.reset();
    // The sources and their connections went with the window, before the
    // application ends (Qt's list of connections goes with it).
    for (const QString& c : QSqlDatabase::connectionNames())
        EXPECT_FALSE(c.startsWith(QLatin1String("ovdatasource_"))) << c.toStdString();
    const QByteArray config = ReadFile(DBConfigFile());
    EXPECT_TRUE(config.contains("Guests=QSQLITE:")) << config.constData();
    EXPECT_TRUE(config.contains("FieldMap.people=")) << config.constData();
}

} // namespace
