// The data sources' tables and queries: what a source lists, the one
// statement a query may run and the quoting of the names it reads.

#include "exchange/datasources.h"
#include "exchange/datasources_p.h"

#include "foundation/inifile.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <utility>

namespace ovexchange {

// Presents a data source as named datasets, its own tables and the queries added to it, and vets a
// query's text before it runs. The table list is read on first need and kept until it is
// forgotten; name lookups go through it, so even adding a query can open the connection. Both
// kinds of dataset hand their SQL to Run, which checks a query's text but not the SELECT generated
// for a table. That SELECT relies on the quoting here, which doubles a closing quote inside a
// name: with brackets, a]b becomes [a]]b].
QString QuoteIdentifier(const QSqlDriver* driver, const QString& name)
{
    QChar open = u'"';
    QChar close = u'"';
    if (driver) {
        // The driver's own quotes, as it puts them around a plain name.
        const QString probe = driver->escapeIdentifier(QStringLiteral("x"), QSqlDriver::TableName);
        // A driver that leaves the name bare or uses longer quotes fails this test, and the
        // standard double quotes stay.
        if (probe.size() == 3 && probe[1] == u'x') {
            open = probe[0];
            close = probe[2];
        }
    }
    QString inner = name;
    inner.replace(close, QString(2, close));
    return open + inner + close;
}

// Drops one final semicolon at most: "SELECT 1;" becomes "SELECT 1", while "SELECT 1;;" keeps one
// and is then refused below.
QString SingleStatementText(const QString& sql) { return sql.trimmed().chopped(sql.trimmed().endsWith(u';') ? 1 : 0); }

// Judges the statement by its first word alone. TStatementRun separately asks PostgreSQL for a
// read-only transaction and SQLite for query_only, so this check is not the only barrier to
// changes.
bool IsSingleReadStatement(const QString& sql, QString* error)
{
    auto fail = [error](const char* key, const char* def) {
        if (error)
            *error = Msg(key, def);
        return false;
    };
    // A ";" anywhere but at the end is refused whatever quotes or comments
    // stand around it: the drivers split a text into statements by their
    // own reading of quotes (the PostgreSQL ODBC driver sends each part on
    // its own), and no reading can split a text without one.
    const QString text = SingleStatementText(sql);
    if (text.contains(u';'))
        return fail("DB_SQL_NOT_SINGLE", "The SQL text may hold a semicolon only at its end: one statement may run.");
    // Code that takes the text as a C string would stop at a NUL and see a different statement
    // from the one checked here.
    if (text.contains(QChar(0)))
        return fail("DB_SQL_NOT_READING",
                    "Only a statement that reads (SELECT, WITH or VALUES) may run; the data source is never changed.");
    // The first word, after blanks, comments and opening brackets.
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && (text[i].isSpace() || text[i] == u'('))
            ++i;
        if (text.mid(i, 2) == QLatin1String("--")) {
            i = text.indexOf(u'\n', i);
            // A line comment with no line break after it runs to the end of the text.
            if (i < 0)
                i = n;
            continue;
        }
        if (text.mid(i, 2) == QLatin1String("/*")) {
            // PostgreSQL nests block comments.
            int depth = 0;
            for (; i < n; ++i) {
                if (text.mid(i, 2) == QLatin1String("/*")) {
                    ++depth;
                    ++i;
                } else if (text.mid(i, 2) == QLatin1String("*/")) {
                    ++i;
                    if (--depth == 0)
                        break;
                }
            }
            if (depth != 0)
                return fail("DB_SQL_UNCLOSED", "The SQL text has a comment or quote that is never closed.");
            // The break left i on the closing slash; this steps past it.
            ++i;
            continue;
        }
        break;
    }
    qsizetype end = i;
    while (end < n && text[end].isLetter())
        ++end;
    const QString w = text.mid(i, end - i).toUpper();
    // A text of only comments, blanks or opening brackets counts as empty too. "123" also yields
    // no word, but stops before the end and is refused as not reading.
    if (text.trimmed().isEmpty() || (w.isEmpty() && i >= n))
        return fail("DB_SQL_EMPTY", "The SQL text is empty.");
    if (w != QLatin1String("SELECT") && w != QLatin1String("WITH") && w != QLatin1String("VALUES"))
        return fail("DB_SQL_NOT_READING",
                    "Only a statement that reads (SELECT, WITH or VALUES) may run; the data source is never changed.");
    return true;
}

// ---- Tables and queries --------------------------------------------------------------------------------

TOVDatabaseDataset::TOVDatabaseDataset(TOVDatabase* database, QString name, QString sql)
    : SQLQuery(std::move(sql)), FDatabase(database), FName(std::move(name))
{
}

TOVDatabaseDataset::~TOVDatabaseDataset() = default;

// A failure gives an empty list, with the reason in FFieldsError.
QStringList TOVDatabaseDataset::FieldNames()
{
    FFieldsError.clear();
    if (!FDatabase->Connect(&FFieldsError))
        return {};
    // The driver can describe a table without reading its rows. Queries, Access tables and tables
    // for which this gives no usable name go through Run instead, which reads rows up to the caps.
    if (!IsQuery() && !FDatabase->isAccessFile()) {
        const QSqlRecord r = FDatabase->Connection().record(FName);
        QStringList names;
        for (int i = 0; i < r.count(); ++i)
            if (!IsBinary(r.field(i)))
                names << r.fieldName(i);
        if (!names.isEmpty())
            return names;
    }
    std::unique_ptr<TDBResultSet> r = FDatabase->Run(SQLQuery, this, &FFieldsError);
    return r ? r->FFields : QStringList();
}

bool TOVDatabaseDataset::ExecQuery(QString* error)
{
    std::unique_ptr<TDBResultSet> r = FDatabase->Run(SQLQuery, this, error);
    if (!r)
        return false;
    // Replaced only on success: after a failed run the previous result is still there.
    FResultSet = std::move(r);
    return true;
}

QString TOVDatabase::TestQuery(const QString& sql)
{
    QString error;
    // Without a dataset, Run treats the text as a user's query, so it is checked, and refused for
    // Access files. The statement really runs, and the count reported stops at the row cap.
    std::unique_ptr<TDBResultSet> r = Run(sql, nullptr, &error);
    if (!r)
        return error;
    return LocalizedTextFmt(QStringLiteral("UI_LABELS"), QStringLiteral("DB_QUERY_TEST_OK"),
                            QStringLiteral("Syntax OK\n%d rows selected"), {r->Count()});
}

const std::vector<std::unique_ptr<TOVDatabaseTable>>& TOVDatabase::Tables()
{
    if (FTablesRead)
        return FTables;
    // Set before connecting, so a failure is remembered as well: later calls return the empty list
    // without trying again until ForgetTables.
    FTablesRead = true;
    FTables.clear();
    FTablesError.clear();
    if (!Connect(&FTablesError))
        return FTables;
    QStringList names;
    const QSqlDriver* driver = nullptr;
    if (isAccessFile()) {
        QByteArray out;
        const QString file = QFileInfo(ParseConnectString(FConnectString).database).absoluteFilePath();
        // The "--" ends the options, so a file name cannot be taken for one.
        if (RunMdbTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), QStringLiteral("--"), file}, &out,
                       &FTablesError))
            names = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    } else {
        QSqlDatabase db = Connection();
        driver = db.driver();
        names = db.tables(QSql::Tables);
        // An empty list is an error only if the driver reports one; a database may simply have no
        // tables.
        if (names.isEmpty() && db.lastError().isValid())
            FTablesError = db.lastError().text();
        for (const QString& v : db.tables(QSql::Views))
            if (!names.contains(v))
                names << v;
    }
    for (const QString& name : names) {
        // For an Access file the driver is null and double quotes are used, but that text is never
        // executed: runAccess exports the table by its name.
        auto t = std::make_unique<TOVDatabaseTable>(this, name,
                                                    QStringLiteral("SELECT * FROM ") + QuoteIdentifier(driver, name));
        t->LoadMapping();
        t->LoadColumns();
        FTables.push_back(std::move(t));
    }
    return FTables;
}

// Destroys the table objects, so pointers obtained from Tables or GetTableByName are dead
// afterwards.
void TOVDatabase::ForgetTables()
{
    FTables.clear();
    FTablesError.clear();
    FTablesRead = false;
}

TOVDatabaseTable* TOVDatabase::GetTableByName(const QString& name)
{
    for (const auto& t : Tables())
        if (t->Name().compare(name, Qt::CaseInsensitive) == 0)
            return t.get();
    return nullptr;
}

TOVDatabaseQuery* TOVDatabase::GetQueryByName(const QString& name)
{
    for (const auto& q : FQueries)
        if (q->Name().compare(name, Qt::CaseInsensitive) == 0)
            return q.get();
    return nullptr;
}

// Tables come first: a query whose name matches a table's, in any case, is not found here.
TOVDatabaseDataset* TOVDatabase::GetDataset(const QString& name)
{
    if (TOVDatabaseTable* t = GetTableByName(name))
        return t;
    return GetQueryByName(name);
}

TOVDatabaseQuery* TOVDatabase::AddQuery(const QString& name, const QString& sql)
{
    QString unique = name.trimmed();
    // With "Orders" and "orders 2" taken, a new "Orders" becomes "Orders 3", since the lookup
    // ignores case and covers tables and queries alike.
    for (int n = 2; GetDataset(unique); ++n)
        unique = name.trimmed() + u' ' + QString::number(n);
    FQueries.push_back(std::make_unique<TOVDatabaseQuery>(this, unique, sql));
    // The pointer survives later additions, because the vector moves only the owning pointers.
    return FQueries.back().get();
}

// A pointer not in the list changes nothing.
void TOVDatabase::RemoveQuery(TOVDatabaseQuery* query)
{
    for (auto it = FQueries.begin(); it != FQueries.end(); ++it)
        if (it->get() == query) {
            if (FOwner) {
                FOwner->Protect();
                FOwner->Config()->BeginUpdate();
                // The keys are built from the query's name, so they must go before the query is
                // destroyed.
                FOwner->Config()->DeleteKey(FName, QStringLiteral("Query.") + query->Name());
                FOwner->Config()->DeleteKey(FName, QStringLiteral("FieldMap.") + query->Name());
                FOwner->Config()->DeleteKey(FName, QStringLiteral("Columns.") + query->Name());
                FOwner->Config()->EndUpdate();
                FOwner->Protect();
            }
            // This frees the query and invalidates the iterator, hence the immediate return.
            FQueries.erase(it);
            return;
        }
}

} // namespace ovexchange
