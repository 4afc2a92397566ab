// The data sources' connections and drivers: connection strings and their
// passwords, opening a source read only, the guard of SQLite connections,
// and the rights a source grants.

#include "exchange/datasources.h"
#include "exchange/datasources_p.h"

#include "foundation/inifile.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "platform/prompts.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLibrary>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <mutex>
#include <utility>

namespace ovexchange {

namespace {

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

// The keys an ODBC driver may be given, by driver. A driver runs what
// some of its keys say at connect, outside the read-only transaction
// (psqlODBC's ConnSettings and Pqopt, the SQLite driver's LoadExt), and a
// file DSN brings keys of its own: a stored source names only what opens a
// database. Passwords are taken out before the file is written, so any
// spelling of them passes.
enum class TOdbcKind { Named, PostgreSQL, SQLite, MDBTools, Other };

TOdbcKind OdbcKind(const QList<TConnectItem>& items)
{
    for (const TConnectItem& item : items) {
        if (item.key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) != 0)
            continue;
        const QString driver = item.value.toLower();
        if (driver.contains(QLatin1String("postgres")) && !driver.contains(QLatin1String("sqlite")))
            return TOdbcKind::PostgreSQL;
        if (driver.contains(QLatin1String("sqlite")) && !driver.contains(QLatin1String("postgres")))
            return TOdbcKind::SQLite;
        if (driver == QLatin1String("mdbtools"))
            return TOdbcKind::MDBTools;
        return TOdbcKind::Other;
    }
    return TOdbcKind::Named;
}

bool KeyAllowed(TOdbcKind kind, const QString& key)
{
    static const QStringList common = {QStringLiteral("DRIVER"), QStringLiteral("DSN")};
    static const QStringList server = {QStringLiteral("SERVER"), QStringLiteral("PORT"), QStringLiteral("DATABASE"),
                                       QStringLiteral("UID"), QStringLiteral("USERNAME")};
    static const QStringList postgres = {QStringLiteral("SERVERNAME"), QStringLiteral("SSLMODE")};
    static const QStringList sqlite = {
        QStringLiteral("DATABASE"), QStringLiteral("STEPAPI"),   QStringLiteral("TIMEOUT"),
        QStringLiteral("NOCREAT"),  QStringLiteral("LONGNAMES"), QStringLiteral("SHORTNAMES"),
        QStringLiteral("NOWCHAR"),  QStringLiteral("BIGINT"),    QStringLiteral("JDCONV")};
    static const QStringList mdb = {QStringLiteral("DBQ")};
    const QString k = key.trimmed().toUpper();
    if (IsPasswordKey(k) || common.contains(k))
        return true;
    switch (kind) {
    case TOdbcKind::PostgreSQL: return server.contains(k) || postgres.contains(k);
    case TOdbcKind::SQLite: return sqlite.contains(k);
    case TOdbcKind::MDBTools: return mdb.contains(k);
    case TOdbcKind::Named:
    case TOdbcKind::Other: return server.contains(k);
    }
    return false;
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

QString OpenError(const QSqlDatabase& db, const QString& name, const QString& password)
{
    return Msg("DB_CONNECT_FAILED", "The data source %s cannot be opened: %s", {name, OpenFailure(db, password)});
}

} // namespace

QString Msg(const char* key, const char* def, std::initializer_list<ov::FormatArg> args)
{
    return LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QString::fromLatin1(key), QString::fromUtf8(def), args);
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
    // Qt appends ";PWD=" and the password as it is: one with ";" in it
    // would end early and give the driver the rest as keys.
    const bool braced = spec.driver == QLatin1String("QODBC") && !password.contains(u'}') &&
        (password.contains(u';') || password.startsWith(u'{'));
    db.setPassword(braced ? u'{' + password + u'}' : password);
    if (spec.driver == QLatin1String("QSQLITE"))
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    else
        db.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY;SQL_ATTR_LOGIN_TIMEOUT=10"));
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

QString RefusedConnectKey(const QString& connect, const QString& password)
{
    const qsizetype colon = connect.indexOf(u':');
    if (colon <= 0 || connect.left(colon).trimmed().toUpper() != QLatin1String("QODBC"))
        return {};
    const QString body = connect.mid(colon + 1);
    const QList<TConnectItem> items = ConnectItems(body);
    const TOdbcKind kind = OdbcKind(items);
    for (const TConnectItem& item : items) {
        if (!KeyAllowed(kind, item.key))
            return item.key;
        // A driver given as a file is any library: only an installed
        // driver's name is loaded.
        if (item.key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0 &&
            (item.value.contains(u'/') || item.value.contains(u'\\')))
            return item.key;
    }
    // The drivers know no quotes: a quoted value with ";" in it gives them
    // keys of its own.
    for (const QString& part : body.split(u';')) {
        const QString key = part.section(u'=', 0, 0);
        if (!part.trimmed().isEmpty() && !KeyAllowed(kind, key))
            return key.trimmed();
    }
    // Qt hands the password on as written, after ";PWD=": one with ";" in
    // it goes in braces, which may not hold a closing brace then.
    if (password.contains(u'}') && (password.contains(u';') || password.startsWith(u'{')))
        return QStringLiteral("PWD");
    return {};
}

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
    if (const QString refused = ConnectRefusal(); !refused.isEmpty()) {
        if (error)
            *error = refused;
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
    const TAsked asked = open ? TAsked::No : askPassword(spec);
    if (asked == TAsked::Cancelled) {
        // The driver's words would only say that no password came.
        if (error)
            *error = Msg("DB_PASSWORD_CANCELLED",
                         "The password of the data source %s was cancelled: the source is not opened.", {FName});
        return false;
    }
    if (asked == TAsked::Given) {
        if (const QString refused = ConnectRefusal(); !refused.isEmpty()) {
            FPassword.clear();
            if (error)
                *error = refused;
            return false;
        }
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

QString TOVDatabase::ConnectRefusal() const
{
    const QString key = RefusedConnectKey(FConnectString, FPassword);
    if (key.isEmpty())
        return {};
    return Msg("DB_CONNECT_KEY_REFUSED",
               "The connection of the data source %s holds the item \u201c%s\u201d, which its driver is not given: "
               "the source is not opened.",
               {FName, key});
}

TOVDatabase::TAsked TOVDatabase::askPassword(const TConnectSpec& spec)
{
    // Only a server (or a configured ODBC source) asks for one; a file
    // that does not open has another reason.
    if (spec.driver != QLatin1String("QODBC") || !FPassword.isEmpty())
        return TAsked::No;
    if (!HasItem(spec.database, "SERVER") && !HasItem(spec.database, "HOST") && !HasItem(spec.database, "SERVERNAME") &&
        !HasItem(spec.database, "DSN"))
        return TAsked::No;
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
        return TAsked::Cancelled;
    FPassword = *answer;
    return TAsked::Given;
}

void TOVDatabase::readRights(const QSqlDatabase& db)
{
    FRights = 0;
    FRoleName.clear();
    // A role acts with the rights of every role it is a member of: those it
    // inherits, and those it may take on with a query (SET ROLE, or
    // set_config('role', ...)). pg_has_role's MEMBER counts both, and the
    // role itself.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(
            "SELECT current_user, coalesce(bool_or(r.rolsuper), false), coalesce(bool_or(r.rolreplication), false), "
            "coalesce(bool_or(r.rolname = 'pg_write_server_files'), false), "
            "coalesce(bool_or(r.rolname = 'pg_signal_backend'), false), "
            "coalesce(bool_or(r.rolcreaterole), false), coalesce(bool_or(r.rolbypassrls), false), "
            "coalesce(bool_or(r.rolname = 'pg_execute_server_program'), false), "
            "coalesce(bool_or(r.rolname = 'pg_read_server_files'), false), "
            "coalesce(bool_or(r.rolname IN ('pg_monitor', 'pg_read_all_settings', 'pg_read_all_stats', "
            "'pg_stat_scan_tables')), false) "
            "FROM pg_roles r WHERE pg_has_role(current_user, r.oid, 'MEMBER')")) ||
        !q.next())
        return;
    FRoleName = q.value(0).toString();
    const unsigned rights[] = {rtSuperuser,      rtReplication,     rtWriteServerFiles,
                               rtSignalSessions, rtCreateRoles,     rtBypassRowSecurity,
                               rtServerPrograms, rtReadServerFiles, rtMonitor};
    for (int i = 0; i < 9; ++i)
        if (q.value(i + 1).toBool())
            FRights |= rights[i];
}

bool TOVDatabase::confirmRights()
{
    if (!FRights || FRightsAccepted)
        return true;
    QStringList may;
    if (FRights & rtSuperuser) {
        // A superuser may do everything else too.
        may << Msg("DB_RIGHT_SUPERUSER", "do anything as a superuser");
    } else {
        const std::pair<unsigned, QString> named[] = {
            {rtReplication,
             Msg("DB_RIGHT_REPLICATION",
                 "create replication slots, which keep the server's write-ahead log until its disk is full")},
            {rtCreateRoles, Msg("DB_RIGHT_CREATE_ROLES", "create roles and give them rights")},
            {rtBypassRowSecurity, Msg("DB_RIGHT_BYPASS_ROW_SECURITY", "read rows that row security hides")},
            {rtWriteServerFiles, Msg("DB_RIGHT_SERVER_FILES", "write files on the server")},
            {rtServerPrograms, Msg("DB_RIGHT_SERVER_PROGRAMS", "run programs on the server")},
            {rtReadServerFiles, Msg("DB_RIGHT_READ_SERVER_FILES", "read files on the server")},
            {rtSignalSessions, Msg("DB_RIGHT_SIGNAL_SESSIONS", "end other sessions")},
            {rtMonitor, Msg("DB_RIGHT_MONITOR", "read the server's settings and what other sessions run")},
        };
        for (const auto& [right, text] : named)
            if (FRights & right)
                may << text;
    }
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

} // namespace ovexchange
