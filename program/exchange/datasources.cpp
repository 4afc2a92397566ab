#include "exchange/datasources.h"

#include "event/fields.h"
#include "exchange/textimport.h"
#include "foundation/dataset.h"
#include "foundation/inifile.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "platform/prompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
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

const QString kSources = QStringLiteral("Data Sources");

QString Msg(const char* key, const char* def, std::initializer_list<ov::FormatArg> args = {})
{
    return LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QString::fromLatin1(key), QString::fromUtf8(def), args);
}

// Every spelling of a password key in ODBC and OLE DB connection strings
// ("Jet OLEDB:Database Password" too).
bool IsPasswordKey(const QString& key)
{
    const QString k = key.trimmed().toUpper();
    return k == QLatin1String("PWD") || k == QLatin1String("PASSWORD") || k == QLatin1String("PASSWD") ||
        k == QLatin1String("PASS") || k.endsWith(QLatin1String("PASSWORD"));
}

// One key=value item of a connection string: its text as written, the key
// and the value without its braces or quotes.
struct TConnectItem {
    QString text;
    QString key;
    QString value;
};

// The items of an ODBC or OLE DB connection string, separated by ";". A
// value in braces ("}}" is a brace of the value) or in double or single
// quotes (doubled inside) may hold ";" and "=".
QList<TConnectItem> ConnectItems(const QString& text)
{
    QList<TConnectItem> items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        TConnectItem item;
        while (i < n && text[i] != u'=' && text[i] != u';')
            ++i;
        item.key = text.mid(start, i - start).trimmed();
        if (i < n && text[i] == u'=') {
            ++i;
            while (i < n && text[i] == u' ')
                ++i;
            const QChar open = i < n ? text[i] : QChar();
            if (open == u'{' || open == u'"' || open == u'\'') {
                const QChar close = open == u'{' ? QChar(u'}') : open;
                for (++i; i < n; ++i) {
                    if (text[i] != close)
                        item.value += text[i];
                    else if (i + 1 < n && text[i + 1] == close)
                        item.value += text[++i];
                    else
                        break;
                }
                ++i;
            }
            const qsizetype rest = i;
            while (i < n && text[i] != u';')
                ++i;
            if (open != u'{' && open != u'"' && open != u'\'')
                item.value = text.mid(rest, i - rest).trimmed();
        }
        item.text = text.mid(start, std::min(i, n) - start);
        if (!item.text.trimmed().isEmpty())
            items << item;
        ++i; // the ";"
    }
    return items;
}

bool IsBinary(const QSqlField& f)
{
    const int id = f.metaType().id();
    return id == QMetaType::QByteArray || id == QMetaType::QImage || id == QMetaType::QPixmap;
}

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

// While a question waits for the user, the pointer is no wait cursor (a
// listing of tables may ask for a password).
class TQuestionCursor {
public:
    TQuestionCursor() : FWaiting(QGuiApplication::overrideCursor() != nullptr)
    {
        if (FWaiting)
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~TQuestionCursor()
    {
        if (FWaiting)
            QGuiApplication::restoreOverrideCursor();
    }
    TQuestionCursor(const TQuestionCursor&) = delete;
    TQuestionCursor& operator=(const TQuestionCursor&) = delete;

private:
    bool FWaiting;
};

std::unique_ptr<TDBManager>& ManagerSlot()
{
    static std::unique_ptr<TDBManager> manager;
    return manager;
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

// ---- SQLite connections ---------------------------------------------------------------------------------
//
// An SQLite connection can run program code a query names: load_extension()
// opens any shared library and runs it, and fts3_tokenizer() with two
// arguments takes the address of code. Qt's driver leaves extension loading
// off, the SQLite ODBC driver turns it on. Every connection the process
// opens through the system's SQLite library (both drivers use it) gets
// these functions replaced by ones that refuse, and then a marker function
// by which a run checks that its own connection is guarded: an ODBC
// driver that brings an SQLite of its own lacks the marker and is not
// read. The library is reached through the one the drivers loaded, as for
// the interrupt below.
namespace sqliteguard {

struct Db;
struct Context;
struct Value;
using Function = void (*)(Context*, int, Value**);
using CreateFunction = int (*)(Db*, const char*, int, int, void*, Function, Function, void (*)(Context*),
                               void (*)(void*));
using ResultError = void (*)(Context*, const char*, int);
using ResultInt = void (*)(Context*, int);
using AutoExtension = int (*)(void (*)());
constexpr int Utf8 = 1;
constexpr int Ok = 0;
constexpr char Marker[] = "orvanel_guarded";

template <typename Fn>
Fn Resolve(const char* name)
{
    return reinterpret_cast<Fn>(QLibrary::resolve(QStringLiteral("sqlite3"), 0, name));
}

void Refuse(Context* context, int, Value**)
{
    static const auto error = Resolve<ResultError>("sqlite3_result_error");
    if (error)
        error(context, "loading program code is refused", -1);
}

void Guarded(Context* context, int, Value**)
{
    static const auto result = Resolve<ResultInt>("sqlite3_result_int");
    if (result)
        result(context, 1);
}

// Run by SQLite for every connection it opens, after its own functions are
// in place.
int Guard(Db* db, char**, const void*)
{
    static const auto create = Resolve<CreateFunction>("sqlite3_create_function_v2");
    if (!create)
        return Ok;
    bool refused = true;
    for (const auto& [name, args] : {std::pair{"load_extension", 1}, {"load_extension", 2}, {"fts3_tokenizer", 2}})
        refused = create(db, name, args, Utf8, nullptr, Refuse, nullptr, nullptr, nullptr) == Ok && refused;
    if (refused)
        create(db, Marker, 0, Utf8, nullptr, Guarded, nullptr, nullptr, nullptr);
    return Ok;
}

// Before the first SQLite connection opens.
void Install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (const auto add = Resolve<AutoExtension>("sqlite3_auto_extension"))
            add(reinterpret_cast<void (*)()>(&Guard));
    });
}

bool IsGuarded(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT ") + QLatin1String(Marker) + QStringLiteral("()")) && q.next() &&
        q.value(0).toInt() == 1;
}

} // namespace sqliteguard

// Opens read only what `spec` names: an SQLite file in read-only mode (a
// missing file is not created), an ODBC source in the read-only access mode.
void SetUpConnection(QSqlDatabase& db, const TConnectSpec& spec, const QString& password)
{
    sqliteguard::Install();
    db.setDatabaseName(spec.database);
    db.setPassword(password);
    if (spec.driver == QLatin1String("QSQLITE"))
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    else
        db.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY;SQL_ATTR_LOGIN_TIMEOUT=10"));
}

// SQLite behind ODBC: Qt knows no such database, and SQLite takes the
// pragma (it refuses every change from then on); another database takes the
// line for an error.
bool IsSqliteBehindOdbc(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QODBC") && db.driver()->dbmsType() == QSqlDriver::UnknownDbms &&
        QSqlQuery(db).exec(QStringLiteral("PRAGMA query_only = 1"));
}

bool HasItem(const QString& connect, const char* key)
{
    for (const TConnectItem& item : ConnectItems(connect))
        if (item.key.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The driver's reason why `db` did not open, without the password.
QString OpenFailure(const QSqlDatabase& db, const QString& password)
{
    QString text = db.lastError().text();
    if (!password.isEmpty())
        text.replace(password, QStringLiteral("***"));
    return text;
}

QString OpenError(const QSqlDatabase& db, const QString& name, const QString& password)
{
    return Msg("DB_CONNECT_FAILED", "The data source %s cannot be opened: %s", {name, OpenFailure(db, password)});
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
            readFromCursor(db);
        } else {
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
            const std::vector<int> columns = TextColumns(q.record(), fields);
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
                    columns = TextColumns(q.record(), fields);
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
        for (int c : columns) {
            row << ValueText(q.value(c));
            *size += row.back().size() * qint64(sizeof(QChar));
        }
        if (bytes + *size > maxBytes) {
            truncated = bytesCapped = true;
            return false;
        }
        bytes += *size;
        rows << row;
        return true;
    }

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

int ResultRowCap() { return g_resultRowCap; }

void SetResultRowCap(int rows) { g_resultRowCap = rows > 0 ? rows : DefaultResultRowCap; }

qint64 ResultByteCap() { return g_resultByteCap; }

void SetResultByteCap(qint64 bytes) { g_resultByteCap = bytes > 0 ? bytes : DefaultResultByteCap; }

int DataSourceTypeFromText(const QString& type)
{
    static const char* names[] = {"MDB", "XLS", "OAB", "ODBC", "ADO", "COBRA", "SQLITE"};
    for (int i = 0; i < 7; ++i)
        if (type.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

TConnectSpec ParseConnectString(const QString& connect)
{
    TConnectSpec spec;
    const qsizetype colon = connect.indexOf(u':');
    if (colon <= 0)
        return spec;
    const QString driver = connect.left(colon).trimmed().toUpper();
    if (driver != QLatin1String("QSQLITE") && driver != QLatin1String("QODBC") && driver != QLatin1String("MDB"))
        return spec;
    spec.driver = driver;
    spec.database = connect.mid(colon + 1).trimmed();
    if (driver == QLatin1String("QODBC")) {
        // The mdbtools ODBC driver overruns the buffers of Qt's ODBC driver:
        // its files are read as Access files instead.
        QString file;
        bool mdbtools = false;
        for (const TConnectItem& item : ConnectItems(spec.database)) {
            const QString key = item.key.toUpper();
            if (key == QLatin1String("DRIVER"))
                mdbtools = item.value.compare(QLatin1String("MDBTools"), Qt::CaseInsensitive) == 0;
            else if (key == QLatin1String("DBQ"))
                file = item.value;
        }
        if (mdbtools) {
            spec.driver = QStringLiteral("MDB");
            spec.database = file;
        }
    }
    return spec;
}

QString StripPassword(const QString& connect, QString* password)
{
    // An SQLite or Access file is a path, which has no keys.
    const qsizetype colon = connect.indexOf(u':');
    const QString driver = colon > 0 ? connect.left(colon).trimmed().toUpper() : QString();
    if (driver == QLatin1String("QSQLITE") || driver == QLatin1String("MDB"))
        return connect;
    // Any other text is read as items, whatever driver it names.
    const qsizetype body = driver == QLatin1String("QODBC") ? colon + 1 : 0;
    QStringList kept;
    bool stripped = false;
    for (const TConnectItem& item : ConnectItems(connect.mid(body))) {
        if (IsPasswordKey(item.key)) {
            stripped = true;
            if (password)
                *password = item.value;
            continue;
        }
        kept << item.text;
    }
    return stripped ? connect.left(body) + kept.join(u';') : connect;
}

QString QuoteIdentifier(const QSqlDriver* driver, const QString& name)
{
    QChar open = u'"';
    QChar close = u'"';
    if (driver) {
        // The driver's own quotes, as it puts them around a plain name.
        const QString probe = driver->escapeIdentifier(QStringLiteral("x"), QSqlDriver::TableName);
        if (probe.size() == 3 && probe[1] == u'x') {
            open = probe[0];
            close = probe[2];
        }
    }
    QString inner = name;
    inner.replace(close, QString(2, close));
    return open + inner + close;
}

QString SingleStatementText(const QString& sql) { return sql.trimmed().chopped(sql.trimmed().endsWith(u';') ? 1 : 0); }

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
            ++i;
            continue;
        }
        break;
    }
    qsizetype end = i;
    while (end < n && text[end].isLetter())
        ++end;
    const QString w = text.mid(i, end - i).toUpper();
    if (text.trimmed().isEmpty() || (w.isEmpty() && i >= n))
        return fail("DB_SQL_EMPTY", "The SQL text is empty.");
    if (w != QLatin1String("SELECT") && w != QLatin1String("WITH") && w != QLatin1String("VALUES"))
        return fail("DB_SQL_NOT_READING",
                    "Only a statement that reads (SELECT, WITH or VALUES) may run; the data source is never changed.");
    return true;
}

// ---- Results ----------------------------------------------------------------------------------------

TDBResultSet::TDBResultSet(TOVDatabaseDataset* dataset) : FDBDataset(dataset) {}

TDBResultSet::~TDBResultSet() = default;

QString TDBResultSet::GetFieldNames() const { return ListToCommaText(FFields); }

TGenericDataSet* TDBResultSet::RecordAt(int index) const
{
    return index >= 0 && index < Count() ? FRecords[static_cast<size_t>(index)].get() : nullptr;
}

// ---- Tables and queries --------------------------------------------------------------------------------

TOVDatabaseDataset::TOVDatabaseDataset(TOVDatabase* database, QString name, QString sql)
    : SQLQuery(std::move(sql)), FDatabase(database), FName(std::move(name))
{
}

TOVDatabaseDataset::~TOVDatabaseDataset() = default;

QStringList TOVDatabaseDataset::FieldNames()
{
    FFieldsError.clear();
    if (!FDatabase->Connect(&FFieldsError))
        return {};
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
    FResultSet = std::move(r);
    return true;
}

void TOVDatabaseDataset::writeKey(const char* prefix, const QString& value) const
{
    TDBManager* m = FDatabase->Owner();
    if (!m)
        return;
    m->Config()->WriteString(FDatabase->Name(), QLatin1String(prefix) + FName, value);
    m->Protect();
}

QString TOVDatabaseDataset::readKey(const char* prefix) const
{
    TDBManager* m = FDatabase->Owner();
    return m ? m->Config()->ReadString(FDatabase->Name(), QLatin1String(prefix) + FName, QString()) : QString();
}

void TOVDatabaseDataset::SaveMapping() { writeKey("FieldMap.", ColumnMapping); }

void TOVDatabaseDataset::LoadMapping()
{
    if (FDatabase->Owner())
        ColumnMapping = readKey("FieldMap.");
}

void TOVDatabaseDataset::SaveColumns() { writeKey("Columns.", ColumnSelection); }

void TOVDatabaseDataset::LoadColumns()
{
    if (FDatabase->Owner())
        ColumnSelection = readKey("Columns.");
}

void TOVDatabaseQuery::SaveQuery() { writeKey("Query.", SQLQuery); }

// ---- Sources -----------------------------------------------------------------------------------------

TOVDatabase::TOVDatabase(TDBManager* owner, const QString& connectstring, const QString& name)
    : FOwner(owner), FName(name)
{
    static std::atomic<int> counter{0};
    FConnectionName = QStringLiteral("ovdatasource_%1").arg(++counter);
    if (connectstring.left(4).compare(QLatin1String("udl:"), Qt::CaseInsensitive) == 0)
        FDataLinkFile = connectstring.mid(4);
    else
        SetConnectString(connectstring);
    FHandle = RegisterDBDatasource(this);
    if (FOwner)
        readQueries();
}

TOVDatabase::~TOVDatabase()
{
    UnregisterDBDatasource(this);
    FTables.clear();
    FQueries.clear();
    Disconnect();
}

void TOVDatabase::SetConnectString(const QString& connect)
{
    QString password;
    FConnectString = StripPassword(connect.trimmed(), &password);
    if (!password.isEmpty())
        FPassword = password;
    Disconnect();
}

void TOVDatabase::readQueries()
{
    FQueries.clear();
    QStringList keys;
    FOwner->Config()->ReadSection(FName, keys);
    for (const QString& key : keys) {
        if (key.left(6).compare(QLatin1String("Query."), Qt::CaseInsensitive) != 0)
            continue;
        auto q = std::make_unique<TOVDatabaseQuery>(this, key.mid(6),
                                                    FOwner->Config()->ReadString(FName, key, QString()));
        q->LoadMapping();
        q->LoadColumns();
        FQueries.push_back(std::move(q));
    }
}

bool TOVDatabase::Connect(QString* error)
{
    if (QSqlDatabase::contains(FConnectionName) && QSqlDatabase::database(FConnectionName, false).isOpen())
        return true;
    const TConnectSpec spec = ParseConnectString(FConnectString);
    if (spec.driver.isEmpty() || spec.database.isEmpty()) {
        if (error)
            *error = Msg("DB_BAD_CONNECTSTRING", "The connection of the data source %s is not set or not understood.",
                         {FName});
        return false;
    }
    if (spec.driver == QLatin1String("MDB")) {
        // Nothing stays open: each listing runs an mdbtools program.
        if (QFileInfo(spec.database).isFile())
            return true;
        if (error)
            *error = Msg("DB_CONNECT_FAILED", "The data source %s cannot be opened: %s",
                         {FName, Msg("DB_FILE_MISSING", "The file %s does not exist.", {spec.database})});
        return false;
    }
    if (!QSqlDatabase::isDriverAvailable(spec.driver)) {
        if (error)
            *error = Msg("DB_NO_DRIVER", "The database driver %s is not installed.", {spec.driver});
        return false;
    }
    QSqlDatabase db = QSqlDatabase::contains(FConnectionName) ? QSqlDatabase::database(FConnectionName, false)
                                                              : QSqlDatabase::addDatabase(spec.driver, FConnectionName);
    SetUpConnection(db, spec, FPassword);
    bool open = db.open();
    if (!open && askPassword(spec)) {
        SetUpConnection(db, spec, FPassword);
        open = db.open();
        // A password that did not open the source is asked for again.
        if (!open) {
            if (error)
                *error = OpenError(db, FName, FPassword);
            FPassword.clear();
            return false;
        }
    }
    if (!open) {
        if (error)
            *error = OpenError(db, FName, FPassword);
        return false;
    }
    if (db.driver()->dbmsType() == QSqlDriver::PostgreSQL) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
        readRights(db);
    }
    return true;
}

bool TOVDatabase::askPassword(const TConnectSpec& spec)
{
    // Only a server (or a configured ODBC source) asks for one; a file
    // that does not open has another reason.
    if (spec.driver != QLatin1String("QODBC") || !FPassword.isEmpty())
        return false;
    if (!HasItem(spec.database, "SERVER") && !HasItem(spec.database, "HOST") && !HasItem(spec.database, "SERVERNAME") &&
        !HasItem(spec.database, "DSN"))
        return false;
    QString user;
    for (const TConnectItem& item : ConnectItems(spec.database))
        if (item.key.compare(QLatin1String("UID"), Qt::CaseInsensitive) == 0 ||
            item.key.compare(QLatin1String("USERNAME"), Qt::CaseInsensitive) == 0 ||
            item.key.compare(QLatin1String("USER"), Qt::CaseInsensitive) == 0)
            user = item.value;
    ov::TextPromptRequest request;
    request.caption = LocalizedText(QStringLiteral("PROMPT_CAPTIONS"), QStringLiteral("DB_PASSWORD"),
                                    QStringLiteral("Password"));
    request.label = user.isEmpty()
        ? Msg("DB_PASSWORD", "The data source %s needs a password. It is used until the program ends and never stored.",
              {FName})
        : Msg("DB_PASSWORD_OF_USER",
              "The data source %s needs the password of %s. It is used until the program ends and never stored.",
              {FName, user});
    request.secret = true;
    const TQuestionCursor cursor;
    const std::optional<QString> answer = ov::Prompts().promptText(request);
    if (!answer || answer->isEmpty())
        return false;
    FPassword = *answer;
    return true;
}

void TOVDatabase::readRights(const QSqlDatabase& db)
{
    FRights = 0;
    FRoleName.clear();
    // A member of a role may take it on with a query (set_config('role',
    // ...)): membership counts, inherited or not.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT r.rolname, r.rolsuper, r.rolreplication, "
                               "coalesce((SELECT bool_or(pg_has_role(current_user, g.oid, 'MEMBER')) FROM pg_roles g "
                               "WHERE g.rolname IN ('pg_write_server_files', 'pg_execute_server_program')), false), "
                               "coalesce((SELECT bool_or(pg_has_role(current_user, g.oid, 'MEMBER')) FROM pg_roles g "
                               "WHERE g.rolname = 'pg_signal_backend'), false) "
                               "FROM pg_roles r WHERE r.rolname = current_user")) ||
        !q.next())
        return;
    FRoleName = q.value(0).toString();
    const unsigned rights[] = {rtSuperuser, rtReplication, rtWriteServerFiles, rtSignalSessions};
    for (int i = 0; i < 4; ++i)
        if (q.value(i + 1).toBool())
            FRights |= rights[i];
}

bool TOVDatabase::confirmRights()
{
    if (!FRights || FRightsAccepted)
        return true;
    QStringList may;
    if (FRights & rtSuperuser)
        may << Msg("DB_RIGHT_SUPERUSER", "do anything as a superuser");
    if (FRights & rtReplication)
        may << Msg("DB_RIGHT_REPLICATION",
                   "create replication slots, which keep the server's write-ahead log until its disk is full");
    if (FRights & rtWriteServerFiles)
        may << Msg("DB_RIGHT_SERVER_FILES", "write files on the server");
    if (FRights & rtSignalSessions)
        may << Msg("DB_RIGHT_SIGNAL_SESSIONS", "end other sessions");
    const TQuestionCursor cursor;
    FRightsAccepted = AskYesNo(QStringLiteral("DB_PRIVILEGED_ROLE"), {FName, FRoleName, may.join(QStringLiteral("; "))},
                               1) == ov::mrYes;
    return FRightsAccepted;
}

void TOVDatabase::Disconnect()
{
    // The next connection's role is told about anew.
    FRights = 0;
    FRightsAccepted = false;
    if (!QSqlDatabase::contains(FConnectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(FConnectionName);
}

QSqlDatabase TOVDatabase::Connection() const { return QSqlDatabase::database(FConnectionName, false); }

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

QString TOVDatabase::TestQuery(const QString& sql)
{
    QString error;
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
        if (RunMdbTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), QStringLiteral("--"), file}, &out,
                       &FTablesError))
            names = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    } else {
        QSqlDatabase db = Connection();
        driver = db.driver();
        names = db.tables(QSql::Tables);
        if (names.isEmpty() && db.lastError().isValid())
            FTablesError = db.lastError().text();
        for (const QString& v : db.tables(QSql::Views))
            if (!names.contains(v))
                names << v;
    }
    for (const QString& name : names) {
        auto t = std::make_unique<TOVDatabaseTable>(this, name,
                                                    QStringLiteral("SELECT * FROM ") + QuoteIdentifier(driver, name));
        t->LoadMapping();
        t->LoadColumns();
        FTables.push_back(std::move(t));
    }
    return FTables;
}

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

TOVDatabaseDataset* TOVDatabase::GetDataset(const QString& name)
{
    if (TOVDatabaseTable* t = GetTableByName(name))
        return t;
    return GetQueryByName(name);
}

TOVDatabaseQuery* TOVDatabase::AddQuery(const QString& name, const QString& sql)
{
    QString unique = name.trimmed();
    for (int n = 2; GetDataset(unique); ++n)
        unique = name.trimmed() + u' ' + QString::number(n);
    FQueries.push_back(std::make_unique<TOVDatabaseQuery>(this, unique, sql));
    return FQueries.back().get();
}

void TOVDatabase::RemoveQuery(TOVDatabaseQuery* query)
{
    for (auto it = FQueries.begin(); it != FQueries.end(); ++it)
        if (it->get() == query) {
            if (FOwner) {
                FOwner->Config()->BeginUpdate();
                FOwner->Config()->DeleteKey(FName, QStringLiteral("Query.") + query->Name());
                FOwner->Config()->DeleteKey(FName, QStringLiteral("FieldMap.") + query->Name());
                FOwner->Config()->DeleteKey(FName, QStringLiteral("Columns.") + query->Name());
                FOwner->Config()->EndUpdate();
                FOwner->Protect();
            }
            FQueries.erase(it);
            return;
        }
}

bool TOVDatabase::HasMappedDatasets() const
{
    for (const auto& t : FTables)
        if (t->HasFieldMapping())
            return true;
    for (const auto& q : FQueries)
        if (q->HasFieldMapping())
            return true;
    return false;
}

QString TOVDatabase::DatasetsString() const
{
    QStringList names;
    for (const auto& t : FTables)
        names << u'"' + t->Name() + u'"';
    for (const auto& q : FQueries)
        names << u'"' + q->Name() + u'"';
    return names.join(u',');
}

void TOVDatabase::SaveDatasource()
{
    if (!FOwner)
        return;
    TUTF8IniFile* ini = FOwner->Config();
    ini->BeginUpdate();
    ini->WriteString(kSources, FName, FConnectString);
    for (const auto& t : FTables)
        if (t->HasFieldMapping())
            t->SaveMapping();
    for (const auto& q : FQueries)
        if (q->HasFieldMapping()) {
            q->SaveQuery();
            q->SaveMapping();
        }
    ini->EndUpdate();
    FOwner->Protect();
}

void TOVDatabase::Delete()
{
    if (!FOwner)
        return;
    TUTF8IniFile* ini = FOwner->Config();
    ini->BeginUpdate();
    ini->EraseSection(FName);
    ini->DeleteKey(kSources, FName);
    ini->EndUpdate();
    FOwner->Protect();
}

void TOVDatabase::Rename(const QString& newname)
{
    if (!FOwner || newname == FName) {
        FName = newname;
        return;
    }
    // Sections and keys are found ignoring case: the old ones go before the
    // new ones are written, so that a change of case keeps the lines.
    TUTF8IniFile* ini = FOwner->Config();
    QStringList lines;
    ini->ReadSectionValues(FName, lines);
    ini->BeginUpdate();
    ini->EraseSection(FName);
    ini->DeleteKey(kSources, FName);
    for (const QString& line : lines)
        ini->WriteString(newname, NameOfLine(line), ValueOfLine(line));
    ini->WriteString(kSources, newname, FConnectString);
    ini->EndUpdate();
    FOwner->Protect();
    FName = newname;
}

TOVDatabase::TConnectionState TOVDatabase::SaveConnection() const { return {FConnectString, FPassword}; }

void TOVDatabase::RestoreConnection(const TConnectionState& state)
{
    if (state.connect == FConnectString && state.password == FPassword)
        return;
    FConnectString = state.connect;
    FPassword = state.password;
    Disconnect();
    ForgetTables();
}

// ---- Manager --------------------------------------------------------------------------------------------

TDBManager::TDBManager(const QString& iniFile) : FFileName(iniFile)
{
    if (!QFileInfo::exists(iniFile)) {
        QFile f(iniFile);
        if (f.open(QIODevice::WriteOnly))
            f.close();
    }
    Protect();
    FDBConfig = std::make_unique<TUTF8IniFile>(iniFile);
    readconfig();
}

TDBManager::~TDBManager()
{
    Fdatasources.clear();
    if (FDBConfig)
        FDBConfig->UpdateFile();
}

void TDBManager::Protect() const { QFile::setPermissions(FFileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner); }

void TDBManager::readconfig()
{
    Fdatasources.clear();
    QStringList lines;
    FDBConfig->ReadSectionValues(kSources, lines);
    for (const QString& line : lines) {
        const QString name = NameOfLine(line).trimmed();
        const QString value = ValueOfLine(line).trimmed();
        if (name.isEmpty() || value.isEmpty())
            continue;
        Fdatasources.push_back(std::make_unique<TOVDatabase>(this, value, name));
        // A password an older file kept is used for this run and leaves
        // the file.
        const TOVDatabase* source = Fdatasources.back().get();
        if (source->DataLinkFile().isEmpty() && source->ConnectString() != value) {
            FDBConfig->WriteString(kSources, name, source->ConnectString());
            Protect();
        }
    }
}

TOVDatabase* TDBManager::DataSourceAt(int index) const
{
    return index >= 0 && index < DatasourceCount() ? Fdatasources[static_cast<size_t>(index)].get() : nullptr;
}

QStringList TDBManager::GetDatasources() const
{
    QStringList names;
    for (const auto& s : Fdatasources)
        names << s->Name();
    return names;
}

void TDBManager::AddDataSource(std::unique_ptr<TOVDatabase> source)
{
    if (!source)
        return;
    source->SetOwner(this);
    Fdatasources.push_back(std::move(source));
}

std::unique_ptr<TOVDatabase> TDBManager::RemoveDatasource(TOVDatabase* source)
{
    for (auto it = Fdatasources.begin(); it != Fdatasources.end(); ++it)
        if (it->get() == source) {
            std::unique_ptr<TOVDatabase> out = std::move(*it);
            Fdatasources.erase(it);
            out->SetOwner(nullptr);
            return out;
        }
    return nullptr;
}

TOVDatabase* TDBManager::FindByName(const QString& name) const
{
    for (const auto& s : Fdatasources)
        if (s->Name().compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

TDBManager* DBManager()
{
    std::unique_ptr<TDBManager>& slot = ManagerSlot();
    if (!slot)
        slot = std::make_unique<TDBManager>(UserConfigFilePath(QStringLiteral("dbconfig.ini")));
    return slot.get();
}

void ReleaseDBManager() { ManagerSlot().reset(); }

void InstallDBManager(std::unique_ptr<TDBManager> manager) { ManagerSlot() = std::move(manager); }

TGenericDataSet* GuestDataFromRecord(TGenericDataSet* record, const QString& mapping)
{
    TFieldMap map;
    map.SetFieldMapping(mapping);
    TGenericDataSet* ovdata = nullptr;
    map.SetOVData(ovdata, record);
    return ovdata;
}

} // namespace ovexchange
