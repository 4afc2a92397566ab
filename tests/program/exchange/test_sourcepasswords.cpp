// Passwords of data sources: every spelling of every connection string is
// taken out before dbconfig.ini is written, and an older file that kept
// one loses it when read.

#include "exchange/datasources.h"
#include "exchangeenv.h"

using namespace ovexchange;

namespace {

using SourcePasswordTest = ExchangeTest;

// Tests StripPassword() on each string first, then saves the same strings as sources into one file
// and searches that. Last comes a file that already holds a password, which must lose it on being
// read.
TEST_F(SourcePasswordTest, NoSpellingOfAPasswordReachesTheFile)
{
    // Quoted values follow their own rules: in {s3cret4;}}=x} the semicolon does not end the value
    // and the doubled brace stands for one, giving s3cret4;}=x. With two password entries both go
    // and the last is returned. The SQLite path merely looks like entries and stays whole.
    struct Case {
        const char* connect;
        const char* kept; // the string as written
        const char* password;
    } cases[] = {
        {"QODBC:DRIVER={MDBTools};DBQ=/data/g.mdb;PWD=s3cret1", "QODBC:DRIVER={MDBTools};DBQ=/data/g.mdb", "s3cret1"},
        {"QODBC:DSN=guests;Passwd=s3cret2;UID=anna", "QODBC:DSN=guests;UID=anna", "s3cret2"},
        {"QODBC:DSN=guests; pass = s3cret3 ;UID=anna", "QODBC:DSN=guests;UID=anna", "s3cret3"},
        {"QODBC:DSN=g;PassWord={s3cret4;}}=x};UID=a", "QODBC:DSN=g;UID=a", "s3cret4;}=x"},
        {"QODBC:DSN=g;pwd=\"s3cret5;\"\"y\";UID=a", "QODBC:DSN=g;UID=a", "s3cret5;\"y"},
        {"DRIVER={PostgreSQL Unicode};SERVER=h;Pwd='s3cret6''z';PORT=5", "DRIVER={PostgreSQL Unicode};SERVER=h;PORT=5",
         "s3cret6'z"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x.mdb;Jet OLEDB:Database Password=s3cret7",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x.mdb", "s3cret7"},
        {"QODBC:DSN=g;UID=a;PASSWORD=s3cret8;PWD=s3cret9", "QODBC:DSN=g;UID=a", "s3cret9"},
        {"QSQLITE:/home/anna/pwd=1;pass=2.db", "QSQLITE:/home/anna/pwd=1;pass=2.db", ""},
    };
    const QString ini = userDir.filePath("dbconfig.ini");
    auto manager = std::make_unique<TDBManager>(ini);
    int n = 0;
    for (const Case& c : cases) {
        QString password;
        EXPECT_EQ(StripPassword(c.connect, &password), c.kept) << c.connect;
        EXPECT_EQ(password, c.password) << c.connect;
        // Numbers the sources S1 to S9 in case order, so S9 below is the SQLite path.
        auto source = std::make_unique<TOVDatabase>(nullptr, c.connect, QStringLiteral("S%1").arg(++n));
        TOVDatabase* raw = source.get();
        manager->AddDataSource(std::move(source));
        raw->SaveDatasource();
    }
    const QByteArray text = ReadAll(ini);
    EXPECT_FALSE(text.contains("s3cret")) << text.constData();
    EXPECT_TRUE(text.contains("S9=QSQLITE:/home/anna/pwd=1;pass=2.db")) << text.constData();

    // A file written before keeps no password once it is read.
    WriteFile(ini, "[Data Sources]\nOld=QODBC:DSN=old;UID=a;Passwd=s3cretOld\n");
    // Nothing is saved by hand here: making the manager must itself rewrite the file, while the
    // source still reports a password.
    TDBManager reread(ini);
    ASSERT_NE(reread.FindByName("Old"), nullptr);
    EXPECT_TRUE(reread.FindByName("Old")->HasPassword());
    EXPECT_FALSE(ReadAll(ini).contains("s3cretOld")) << ReadAll(ini).constData();
    EXPECT_TRUE(ReadAll(ini).contains("Old=QODBC:DSN=old;UID=a"));
    // In Qt's permission flags these bits are those of group and others, so just the owner may
    // have access.
    EXPECT_EQ(QFile::permissions(ini) & 0x0077, 0);
}

} // namespace
