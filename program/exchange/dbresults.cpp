// Reading the results of the data sources' queries: a statement run on a
// worker thread that can be cancelled, the rows read within the caps on
// rows and bytes, and the rows of Access files read through mdbtools.

#include "exchange/datasources.h"
#include "exchange/datasources_p.h"

#include "event/fields.h"
#include "exchange/textimport.h"
#include "foundation/dataset.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLibrary>
#include <QProcess>
#include <QProgressDialog>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

namespace ovexchange {

namespace {

// A result may not grow without end: neither in rows nor in the text its
// values hold.
constexpr int DefaultResultRowCap = 200000;
int g_resultRowCap = DefaultResultRowCap;
constexpr qint64 DefaultResultByteCap = qint64(128) * 1024 * 1024;
qint64 g_resultByteCap = DefaultResultByteCap;
// A portion of rows fetched from a server holds about this much, at most
// MaxPortionRows rows.
constexpr qint64 PortionBytes = qint64(4) * 1024 * 1024;
constexpr int MaxPortionRows = 1000;

QString ValueText(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(Qt::ISODate);
    return v.toString();
}

// SQLite behind ODBC: Qt knows no such database, and SQLite takes the
// pragma (it refuses every change from then on); another database takes the
// line for an error.
bool IsSqliteBehindOdbc(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QODBC") && db.driver()->dbmsType() == QSqlDriver::UnknownDbms &&
        QSqlQuery(db).exec(QStringLiteral("PRAGMA query_only = 1"));
}

// The binary columns of a result are left out.
std::vector<int> TextColumns(const QSqlRecord& rec, QStringList& fields)
{
    std::vector<int> columns;
    for (int i = 0; i < rec.count(); ++i)
        if (!IsBinary(rec.field(i))) {
            columns.push_back(i);
            fields << rec.fieldName(i);
        }
    return columns;
}

// One statement run on a worker thread over a connection of its own, so
// that the window stays responsive while it runs and its Cancel reaches
// the driver: ODBC's SQLCancel on the running statement (the PostgreSQL
// driver sends the server a cancel request), SQLite's interrupt. Qt SQL
// has no asynchronous call, and a connection serves only the thread that
// opened it. The functions are looked up in the libraries the Qt drivers
// loaded already. The worker reads no language texts: the window's thread
// words the outcome.
//
// Rows are read one by one (SQLite steps through them, also behind ODBC
// when told to) or, from PostgreSQL, in portions from a cursor on the
// server, and reading stops at the row cap and at the byte cap: no result
// gathers in the driver before the caps apply.
class TStatementRun {
public:
    TConnectSpec spec;
    QString password;
    QString sourceName;
    QString sql;
    int maxRows = 0;
    qint64 maxBytes = 0;

    QStringList fields;
    QStringList cutColumns; // whose values were cut to the byte cap
    QList<QStringList> rows;
    qint64 bytes = 0; // the text the rows hold
    bool truncated = false;
    bool bytesCapped = false; // truncated by the byte cap
    bool ok = false;
    enum class Failure { None, Open, NotReadOnly, CodeLoading, NotReading, Statement };
    Failure failure = Failure::None;
    QString reason; // the driver's text
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};

    void Execute()
    {
        static std::atomic<int> counter{0};
        const QString name = QStringLiteral("ovdatasource_run_%1").arg(++counter);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(spec.driver, name);
            SetUpConnection(db, spec, password);
            bool open = db.open();
            // The SQLite ODBC driver reads a whole result into memory
            // unless it is told to step through it.
            if (open && IsSqliteBehindOdbc(db) && !HasItem(spec.database, "StepAPI")) {
                db.close();
                db.setDatabaseName(spec.database + (spec.database.trimmed().endsWith(u';') ? "" : ";") +
                                   QStringLiteral("StepAPI=1"));
                open = db.open();
            }
            if (!open) {
                failure = Failure::Open;
                reason = OpenFailure(db, password);
            } else if (!cancelled) {
                runOn(db);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        if (cancelled)
            ok = false;
    }

    // The outcome in the user's words (the window's thread).
    QString Error() const
    {
        if (cancelled)
            return Msg("DB_QUERY_CANCELLED", "The query was cancelled.");
        switch (failure) {
        case Failure::Open:
            return Msg("DB_CONNECT_FAILED", "The data source %s cannot be opened: %s", {sourceName, reason});
        case Failure::NotReadOnly:
            return Msg("DB_NOT_READ_ONLY", "The data source %s cannot be read without the risk of changing it.",
                       {sourceName});
        case Failure::NotReading:
            return Msg(
                "DB_SQL_NOT_READING",
                "Only a statement that reads (SELECT, WITH or VALUES) may run; the data source is never changed.");
        case Failure::CodeLoading:
            return Msg("DB_SQLITE_UNGUARDED",
                       "The data source %s is an SQLite file opened by a driver that lets a query load program "
                       "code; it is not read.",
                       {sourceName});
        default: return reason;
        }
    }

    // From the window's thread, while Execute runs.
    void Cancel()
    {
        cancelled = true;
        std::lock_guard<std::mutex> lock(FLock);
        if (!FHandle)
            return;
        if (FKind == Kind::Odbc) {
            using Fn = short (*)(void*);
            static const auto cancel = reinterpret_cast<Fn>(QLibrary::resolve(QStringLiteral("odbc"), 2, "SQLCancel"));
            if (cancel)
                cancel(FHandle);
        } else if (FKind == Kind::Sqlite) {
            using Fn = void (*)(void*);
            static const auto interrupt = reinterpret_cast<Fn>(
                QLibrary::resolve(QStringLiteral("sqlite3"), 0, "sqlite3_interrupt"));
            if (interrupt)
                interrupt(FHandle);
        }
    }

private:
    enum class Kind { None, Odbc, Sqlite };
    enum class Dialect { PostgreSQL, SQLite };

    // No value longer than the byte cap is held whole, not even in the driver: the statement is asked for its
    // columns first (it gives no row then), and then runs within one that
    // hands each text value on cut to one character more than the cap
    // holds, so that a cut shows. A binary column, which is left out, is
    // not asked for at all (SQLite names the kind of a column that
    // declares none by its rows: such a value is cut too). The rows keep
    // their order; the result keeps the statement's names for its columns.
    bool bound(QSqlDatabase& db, bool qtSqlite, Dialect dialect)
    {
        QSqlRecord described;
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            bool done = q.prepare(QStringLiteral("SELECT * FROM (\n") + sql +
                                  QStringLiteral("\n) AS orvanel_described LIMIT 0"));
            if (done && !qtSqlite)
                publish(Kind::Odbc, q.result()->handle());
            done = done && !cancelled && q.exec();
            if (!qtSqlite)
                publish(Kind::None, {});
            if (!done) {
                if (!cancelled) {
                    failure = Failure::Statement;
                    reason = q.lastError().text();
                }
                return false;
            }
            described = q.record();
        }
        if (described.isEmpty()) {
            failure = Failure::NotReading;
            return false;
        }
        const qint64 keep = maxValueChars() + 1;
        QStringList names;
        QStringList columns;
        for (int i = 0; i < described.count(); ++i) {
            const QString c = QStringLiteral("c%1").arg(i + 1);
            names << c;
            const QSqlField f = described.field(i);
            if (IsBinary(f))
                continue;
            FNames.insert(c, described.fieldName(i));
            if (dialect == Dialect::SQLite)
                columns << QStringLiteral("CASE WHEN length(%1) > %2 THEN substr(%1, 1, %2) ELSE %1 END AS %1")
                               .arg(c)
                               .arg(keep);
            else if (f.metaType().id() == QMetaType::QString)
                columns << QStringLiteral("substr(%1::text, 1, %2) AS %1").arg(c).arg(keep);
            else
                columns << c;
        }
        // Only binary columns: the rows count, with no value to show.
        if (columns.isEmpty())
            columns << (dialect == Dialect::PostgreSQL ? QStringLiteral("NULL::bytea") : QStringLiteral("x''"));
        if (dialect == Dialect::PostgreSQL)
            sql = QStringLiteral("SELECT %1 FROM (\n%2\n) AS orvanel_row(%3)")
                      .arg(columns.join(QStringLiteral(", ")), sql, names.join(QStringLiteral(", ")));
        else
            sql = QStringLiteral("WITH orvanel_row(%1) AS (\n%2\n) SELECT %3 FROM orvanel_row")
                      .arg(names.join(QStringLiteral(", ")), sql, columns.join(QStringLiteral(", ")));
        return true;
    }

    qint64 maxValueChars() const { return std::max<qint64>(1, maxBytes / qint64(sizeof(QChar))); }

    // The columns of a result that are not binary, under the names the
    // statement gave them.
    std::vector<int> textColumns(const QSqlRecord& rec)
    {
        QStringList names;
        const std::vector<int> columns = TextColumns(rec, names);
        for (const QString& n : std::as_const(names))
            fields << FNames.value(n, n);
        return columns;
    }

    void publish(Kind kind, const QVariant& handle)
    {
        std::lock_guard<std::mutex> lock(FLock);
        FKind = kind;
        FHandle = handle.isValid() && handle.constData() ? *static_cast<void* const*>(handle.constData()) : nullptr;
    }

    void runOn(QSqlDatabase& db)
    {
        const bool qtSqlite = db.driverName() == QLatin1String("QSQLITE");
        if (qtSqlite)
            publish(Kind::Sqlite, db.driver()->handle());
        // SQLite refuses every change once asked to, also behind ODBC
        // (whose SQLite driver has no read-only open), and must not load
        // code: Qt's driver leaves extension loading off (whatever SQLite
        // it was built with), the ODBC driver turns it on, so that its
        // connection must be guarded.
        const bool odbcSqlite = IsSqliteBehindOdbc(db);
        const bool sqlite = odbcSqlite || (qtSqlite && QSqlQuery(db).exec(QStringLiteral("PRAGMA query_only = 1")));
        if (odbcSqlite && !sqliteguard::IsGuarded(db)) {
            failure = Failure::CodeLoading;
            publish(Kind::None, {});
            return;
        }
        // Whatever the statement tries, its transaction is rolled back. On
        // PostgreSQL the transaction can only read, and one statement (the
        // text holds no ";") cannot end it. SQLite needs none (it takes no
        // change), and its ODBC driver would read a whole result within one.
        const bool transaction = !sqlite && db.driver()->hasFeature(QSqlDriver::Transactions) && db.transaction();
        if (db.driver()->dbmsType() == QSqlDriver::PostgreSQL) {
            QSqlQuery readOnly(db);
            if (!transaction || !readOnly.exec(QStringLiteral("SET TRANSACTION READ ONLY"))) {
                failure = Failure::NotReadOnly;
                if (transaction)
                    db.rollback();
                publish(Kind::None, {});
                return;
            }
            if (bound(db, false, Dialect::PostgreSQL))
                readFromCursor(db);
        } else if (!sqlite || bound(db, qtSqlite, Dialect::SQLite)) {
            readStatement(db, qtSqlite);
        }
        if (transaction)
            db.rollback();
        publish(Kind::None, {});
    }

    void readStatement(QSqlDatabase& db, bool qtSqlite)
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        bool done = q.prepare(sql);
        if (done && !qtSqlite)
            publish(Kind::Odbc, q.result()->handle());
        done = done && !cancelled && q.exec();
        // A statement that reads gives columns; one that gives none did
        // something else (or its driver kept quiet about the refusal).
        if (done && q.record().isEmpty()) {
            failure = Failure::NotReading;
            done = false;
        }
        if (done) {
            const std::vector<int> columns = textColumns(q.record());
            qint64 size = 0;
            while (!cancelled && q.next() && take(q, columns, &size)) {}
            // A driver that steps through the rows may fail on any of them.
            done = !cancelled && q.lastError().type() == QSqlError::NoError;
        }
        if (!done && !cancelled && failure == Failure::None) {
            failure = Failure::Statement;
            reason = q.lastError().text();
        }
        ok = done;
        // The statement goes with `q`: no Cancel may reach it after.
        if (!qtSqlite)
            publish(Kind::None, {});
    }

    // A portion holds about PortionBytes, judged by the widest row so far:
    // it starts with one row and at most doubles, so that wide rows never
    // gather by the hundred in the driver.
    void readFromCursor(QSqlDatabase& db)
    {
        {
            QSqlQuery declare(db);
            if (!declare.exec(QStringLiteral("DECLARE orvanel_rows NO SCROLL CURSOR FOR ") + sql)) {
                failure = Failure::Statement;
                reason = declare.lastError().text();
                return;
            }
        }
        std::vector<int> columns;
        bool first = true;
        qint64 portion = 1;
        qint64 widest = 1;
        for (;;) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            bool done = q.prepare(QStringLiteral("FETCH FORWARD %1 FROM orvanel_rows").arg(portion));
            if (done)
                publish(Kind::Odbc, q.result()->handle());
            done = done && !cancelled && q.exec();
            qint64 got = 0;
            bool more = done;
            if (done) {
                if (std::exchange(first, false))
                    columns = textColumns(q.record());
                qint64 size = 0;
                while (more && !cancelled && q.next()) {
                    ++got;
                    more = take(q, columns, &size);
                    widest = std::max(widest, size);
                }
                done = q.lastError().type() == QSqlError::NoError;
            }
            if (!done && !cancelled) {
                failure = Failure::Statement;
                reason = q.lastError().text();
            }
            publish(Kind::None, {});
            if (!done || cancelled || !more || got < portion)
                break;
            portion = std::clamp(PortionBytes / widest, qint64(1), std::min(2 * portion, qint64(MaxPortionRows)));
            // One row past the row cap tells that there are more.
            portion = std::min(portion, qint64(maxRows) - rows.size() + 1);
        }
        ok = failure == Failure::None && !cancelled;
    }

    // Keeps the row `q` stands on; false (and the row not kept) once a cap
    // is reached. `size` is the text the row holds.
    bool take(const QSqlQuery& q, const std::vector<int>& columns, qint64* size)
    {
        if (rows.size() >= maxRows) {
            truncated = true;
            return false;
        }
        QStringList row;
        row.reserve(static_cast<qsizetype>(columns.size()));
        *size = 0;
        QList<qsizetype> cut;
        for (int c : columns) {
            row << ValueText(q.value(c));
            if (row.back().size() > maxValueChars()) {
                row.back().truncate(maxValueChars());
                cut << row.size() - 1;
                const QString& name = fields.value(row.size() - 1);
                if (!cutColumns.contains(name))
                    cutColumns << name;
            }
            *size += row.back().size() * qint64(sizeof(QChar));
        }
        // A row with a value cut is cut to what the result still holds,
        // its last cut values first: it fills the result.
        if (bytes + *size > maxBytes && !cut.isEmpty()) {
            for (auto it = cut.crbegin(); it != cut.crend() && bytes + *size > maxBytes; ++it) {
                QString& value = row[*it];
                const qsizetype drop = std::min<qsizetype>(value.size(),
                                                           (bytes + *size - maxBytes + 1) / qint64(sizeof(QChar)));
                value.chop(drop);
                *size -= drop * qint64(sizeof(QChar));
            }
            if (bytes + *size <= maxBytes) {
                bytes += *size;
                rows << row;
                truncated = bytesCapped = true;
                return false;
            }
        }
        if (bytes + *size > maxBytes) {
            truncated = bytesCapped = true;
            return false;
        }
        bytes += *size;
        rows << row;
        return true;
    }

    QHash<QString, QString> FNames; // the bounding statement's column names: the statement's
    std::mutex FLock;
    Kind FKind = Kind::None;
    void* FHandle = nullptr;
};

// Runs `run` on a worker thread; a window with Cancel shows while it takes
// longer than a moment. The event loop runs meanwhile; the user's input
// waits until the window shows, and then reaches only it (it is modal), so
// nothing can close the program or free the source under the query.
void RunWithProgress(TStatementRun& run)
{
    std::thread worker([&run] {
        run.Execute();
        run.finished = true;
    });
    std::unique_ptr<QProgressDialog> progress;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (run.finished) {
            loop.quit();
            return;
        }
        if (progress || clock.elapsed() < 300 || !qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        progress = std::make_unique<QProgressDialog>(
            LocalizedTextFmt(QStringLiteral("UI_LABELS"), QStringLiteral("DB_QUERY_PROGRESS"),
                             QStringLiteral("The query of %s is running..."), {run.sourceName}),
            LocalizedText(QStringLiteral("BUTTON_CAPTIONS"), QStringLiteral("CANCEL_BUTTON"), QStringLiteral("Cancel")),
            0, 0, QApplication::activeWindow());
        progress->setObjectName(QStringLiteral("DBQueryProgress"));
        progress->setWindowModality(Qt::ApplicationModal);
        progress->setMinimumDuration(0);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        QObject::connect(progress.get(), &QProgressDialog::canceled, progress.get(), [&run, p = progress.get()] {
            run.Cancel();
            p->setLabelText(LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("DB_QUERY_CANCELLING"),
                                          QStringLiteral("The query is being cancelled...")));
        });
        progress->show();
        loop.quit(); // on, with the user's input
    });
    tick.start();
    while (!run.finished)
        loop.exec(progress ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (progress)
        progress->hide();
}

} // namespace

bool IsBinary(const QSqlField& f)
{
    const int id = f.metaType().id();
    return id == QMetaType::QByteArray || id == QMetaType::QImage || id == QMetaType::QPixmap;
}

// A program of mdbtools, run with an argument list; its standard output,
// or false with the reason. An output past the cap or a run past the time
// limit is cut off as an error.
constexpr int MdbToolMilliseconds = 120000;
constexpr qint64 MaxMdbToolOutput = 256 * 1024 * 1024;

bool RunMdbTool(const QString& tool, const QStringList& args, QByteArray* out, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return fail(
            Msg("DB_NO_MDBTOOLS", "The program %s of mdbtools is not installed; Access files cannot be read.", {tool}));
    QProcess p;
    p.setProgram(exe);
    p.setArguments(args);
    p.start(QIODevice::ReadOnly);
    if (!p.waitForStarted())
        return fail(p.errorString());
    QElapsedTimer clock;
    clock.start();
    out->clear();
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(200);
        out->append(p.readAllStandardOutput());
        if (out->size() > MaxMdbToolOutput || clock.elapsed() > MdbToolMilliseconds) {
            p.kill();
            p.waitForFinished();
            return fail(Msg("DB_ACCESS_TOO_LARGE", "The Access file is too large to be read."));
        }
    }
    out->append(p.readAllStandardOutput());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString why = QString::fromUtf8(p.readAllStandardError()).trimmed();
        return fail(why.isEmpty() ? p.errorString() : why.section(u'\n', -1));
    }
    return true;
}

int ResultRowCap() { return g_resultRowCap; }

void SetResultRowCap(int rows) { g_resultRowCap = rows > 0 ? rows : DefaultResultRowCap; }

qint64 ResultByteCap() { return g_resultByteCap; }

void SetResultByteCap(qint64 bytes) { g_resultByteCap = bytes > 0 ? bytes : DefaultResultByteCap; }

// ---- Results ----------------------------------------------------------------------------------------

TDBResultSet::TDBResultSet(TOVDatabaseDataset* dataset) : FDBDataset(dataset) {}

TDBResultSet::~TDBResultSet() = default;

QString TDBResultSet::GetFieldNames() const { return ListToCommaText(FFields); }

TGenericDataSet* TDBResultSet::RecordAt(int index) const
{
    return index >= 0 && index < Count() ? FRecords[static_cast<size_t>(index)].get() : nullptr;
}

std::unique_ptr<TDBResultSet> TOVDatabase::Run(const QString& sql, TOVDatabaseDataset* dataset, QString* error)
{
    QString why;
    FLastRunCancelled = false;
    const bool generated = dataset && !dataset->IsQuery();
    if (isAccessFile() && !generated) {
        if (error)
            *error = Msg("DB_ACCESS_TABLES_ONLY",
                         "Access files are read table by table; an SQL query cannot run on them.");
        return nullptr;
    }
    if (!generated && !IsSingleReadStatement(sql, &why)) {
        if (error)
            *error = why;
        return nullptr;
    }
    if (!Connect(error))
        return nullptr;
    if (isAccessFile())
        return runAccess(dataset, error);
    if (!generated && !confirmRights()) {
        FLastRunCancelled = true;
        if (error)
            *error = Msg("DB_QUERY_CANCELLED", "The query was cancelled.");
        return nullptr;
    }
    TStatementRun run;
    run.spec = ParseConnectString(FConnectString);
    run.password = FPassword;
    run.sourceName = FName;
    run.sql = SingleStatementText(sql);
    run.maxRows = ResultRowCap();
    run.maxBytes = ResultByteCap();
    RunWithProgress(run);
    FLastRunCancelled = run.cancelled;
    if (!run.ok) {
        if (error)
            *error = run.Error();
        return nullptr;
    }
    auto result = std::make_unique<TDBResultSet>(dataset);
    result->FFields = run.fields;
    result->FTruncated = run.truncated;
    result->FBytesCapped = run.bytesCapped;
    result->FCutColumns = run.cutColumns;
    result->FRecords.reserve(static_cast<size_t>(run.rows.size()));
    for (const QStringList& values : std::as_const(run.rows)) {
        auto row = std::make_unique<TGenericDataSet>();
        for (qsizetype k = 0; k < result->FFields.size(); ++k)
            row->SetField(result->FFields[k], values.value(k));
        result->FRecords.push_back(std::move(row));
    }
    return result;
}

bool TOVDatabase::isAccessFile() const { return ParseConnectString(FConnectString).driver == QLatin1String("MDB"); }

std::unique_ptr<TDBResultSet> TOVDatabase::runAccess(TOVDatabaseDataset* dataset, QString* error)
{
    // The table as CSV: text quoted, quotes doubled, dates in ISO form,
    // binary columns left empty.
    const QString file = QFileInfo(ParseConnectString(FConnectString).database).absoluteFilePath();
    QByteArray out;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = RunMdbTool(QStringLiteral("mdb-export"),
                               {QStringLiteral("-D"), QStringLiteral("%Y-%m-%d"), QStringLiteral("-T"),
                                QStringLiteral("%Y-%m-%dT%H:%M:%S"), QStringLiteral("-b"), QStringLiteral("strip"),
                                QStringLiteral("--"), file, dataset->Name()},
                               &out, error);
    QGuiApplication::restoreOverrideCursor();
    if (!ok)
        return nullptr;
    QString why;
    const QList<QStringList> records = ParseRecords(SplitImportText(QString::fromUtf8(out)).lines, QChar(u','),
                                                    QChar(u'"'), &why);
    if (!why.isEmpty() || records.isEmpty()) {
        if (error)
            *error = why.isEmpty() ? Msg("DB_ACCESS_NO_ROWS", "The table gave no rows.") : why;
        return nullptr;
    }
    auto result = std::make_unique<TDBResultSet>(dataset);
    result->FFields = records.first();
    qint64 bytes = 0;
    for (qsizetype r = 1; r < records.size(); ++r) {
        qint64 size = 0;
        for (const QString& value : records[r])
            size += value.size() * qint64(sizeof(QChar));
        if (result->Count() >= ResultRowCap() || bytes + size > ResultByteCap()) {
            result->FTruncated = true;
            result->FBytesCapped = result->Count() < ResultRowCap();
            break;
        }
        bytes += size;
        auto row = std::make_unique<TGenericDataSet>();
        for (qsizetype k = 0; k < result->FFields.size(); ++k)
            row->SetField(result->FFields[k], records[r].value(k));
        result->FRecords.push_back(std::move(row));
    }
    return result;
}

TGenericDataSet* GuestDataFromRecord(TGenericDataSet* record, const QString& mapping)
{
    TFieldMap map;
    map.SetFieldMapping(mapping);
    TGenericDataSet* ovdata = nullptr;
    map.SetOVData(ovdata, record);
    return ovdata;
}

} // namespace ovexchange
