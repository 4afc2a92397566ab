#pragma once
// External data sources: named database connections whose tables and
// queries feed guests, each table or query with a field mapping (guest
// field = database column) and a column choice for the explorer. All of it
// lives in the user's dbconfig.ini (created mode 0600).
//
// Databases are reached through Qt SQL. A connection string names the Qt
// driver, a colon and what the driver opens:
//   QSQLITE:/home/anna/guests.sqlite                 an SQLite file
//   QODBC:DRIVER={SQLite3};DATABASE=/home/anna/g.db  any ODBC driver
//   QODBC:DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=5432;DATABASE=x;UID=anna
//   QODBC:DSN=guests                                 a configured ODBC source
//   MDB:/home/anna/guests.mdb                        an Access file
// Access files are read table by table with the mdbtools programs
// (mdb-tables, mdb-export), run with an argument list: Qt's ODBC driver
// cannot drive the mdbtools ODBC driver (it lacks the statement attributes
// Qt sets, and its column listing overruns Qt's buffers). SQL queries do
// not run on Access files.
// Passwords never reach dbconfig.ini: a password typed into a connection
// string (PWD=, PASSWORD=, Passwd=, Pass=, "...Password=", in any case,
// braced or quoted) is taken out and kept in memory for the program run
// only; libpq's password file or the ODBC source's own settings can supply
// it instead. A password found in an older file is taken out of it.
//
// Every connection is opened read only (SQLite: read-only open; ODBC: the
// read-only access mode) and table names are quoted with the driver's
// identifier quotes. The SQL text of a user's query must be one statement
// that reads (SELECT, WITH, VALUES) with no ";" but at its end. Each run
// has a connection of its own on a worker thread and a transaction that is
// rolled back: read only on PostgreSQL, query-only on SQLite (also behind
// ODBC); a window offers Cancel while it runs.

#include "dynforms/fieldmap.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QSqlDatabase;
class QSqlDriver;
class TGenericDataSet;
class TUTF8IniFile;

namespace ovexchange {

// "MDB" 1, "XLS" 2, "OAB" 3, "ODBC" 4, "ADO" 5, "COBRA" 6, "SQLITE" 7 (any
// case), anything else 0.
int DataSourceTypeFromText(const QString& type);

// The Qt driver of a connection string ("QSQLITE", "QODBC", or "MDB" for
// an Access file) and what it opens; an unknown driver gives an empty
// driver.
struct TConnectSpec {
    QString driver;
    QString database;
};
TConnectSpec ParseConnectString(const QString& connect);
// The connection string without its password items (any driver's string
// but a file path); the password (the last one given) into `password`
// when not null.
QString StripPassword(const QString& connect, QString* password = nullptr);
// The first key of an ODBC connection string that its driver may not be
// given (each driver has its list: some run statements or load code at
// connect), "PWD" for a password that cannot be handed on whole; empty
// when the string may be opened. Files and other drivers have no keys.
QString RefusedConnectKey(const QString& connect, const QString& password = QString());

// `name` quoted as an identifier of `driver` (its own quote characters,
// inner closing quotes doubled).
QString QuoteIdentifier(const QSqlDriver* driver, const QString& name);
// True when `sql` is one statement that begins with SELECT, WITH or VALUES
// and holds no ";" but one at its end (none in quotes or comments either);
// otherwise false with the reason in `error`.
bool IsSingleReadStatement(const QString& sql, QString* error = nullptr);
// `sql` without its closing ";" and the blanks around it.
QString SingleStatementText(const QString& sql);

// The most rows a result keeps, and the most text (in bytes) its values
// may hold; a test may lower them (0: the default).
int ResultRowCap();
void SetResultRowCap(int rows);
qint64 ResultByteCap();
void SetResultByteCap(qint64 bytes);

class TDBManager;
class TOVDatabase;
class TOVDatabaseDataset;

// A result: field names in result order and one data set per row (field
// name = value as text). Picture and other binary columns are left out.
class TDBResultSet {
public:
    explicit TDBResultSet(TOVDatabaseDataset* dataset);
    ~TDBResultSet();
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    const QStringList& Fields() const { return FFields; }
    QString GetFieldNames() const;
    int Count() const { return static_cast<int>(FRecords.size()); }
    TGenericDataSet* RecordAt(int index) const;
    TOVDatabaseDataset* DBDataset() const { return FDBDataset; }

    // More rows came than a result keeps (ResultRowCap), or more text than
    // it may hold (ResultByteCap: BytesCapped()); the first are kept.
    bool Truncated() const { return FTruncated; }
    bool BytesCapped() const { return FBytesCapped; }
    // The columns whose values were longer than the byte cap: they hold
    // the values' beginnings (no value is read whole first, not even by
    // the driver). A row with such a value fills the result.
    const QStringList& CutColumns() const { return FCutColumns; }

    QStringList FFields;
    QStringList FCutColumns;
    std::vector<std::unique_ptr<TGenericDataSet>> FRecords;
    bool FTruncated = false;
    bool FBytesCapped = false;

private:
    TOVDatabaseDataset* FDBDataset;
};

// A table or query of a data source.
class TOVDatabaseDataset : public TDBDatasetInfo {
public:
    TOVDatabaseDataset(TOVDatabase* database, QString name, QString sql);
    ~TOVDatabaseDataset() override;
    virtual bool IsQuery() const = 0;

    QString Name() const override { return FName; }
    // The field names (the table's columns, or what the SQL text gives);
    // when they cannot be listed, none, and FieldsError() says why.
    QStringList FieldNames() override;
    const QString& FieldsError() const { return FFieldsError; }
    QString FieldMap() const override { return ColumnMapping; }

    // Runs the SQL text; the result replaces the last one. False with the
    // database's message in `error` (the last result stays).
    bool ExecQuery(QString* error = nullptr);
    TDBResultSet* ResultSet() const { return FResultSet.get(); }
    // The last result, shared with a window that shows it (it stays whole
    // while shown, even when the table is read again or goes).
    std::shared_ptr<TDBResultSet> SharedResultSet() const { return FResultSet; }
    TOVDatabase* Database() const { return FDatabase; }
    bool HasFieldMapping() const { return !ColumnMapping.trimmed().isEmpty(); }
    void SaveMapping();
    void LoadMapping();
    void SaveColumns();
    void LoadColumns();
    virtual void SaveQuery() {}
    void SetName(const QString& name) { FName = name; }

    QString ColumnMapping;
    QString ColumnSelection;
    QString SQLQuery;

protected:
    // The key prefix + name of the source's section in dbconfig.ini.
    void writeKey(const char* prefix, const QString& value) const;
    QString readKey(const char* prefix) const;
    TOVDatabase* FDatabase;
    QString FName;
    QString FFieldsError;
    std::shared_ptr<TDBResultSet> FResultSet;
};

class TOVDatabaseTable : public TOVDatabaseDataset {
public:
    using TOVDatabaseDataset::TOVDatabaseDataset;
    bool IsQuery() const override { return false; }
};

class TOVDatabaseQuery : public TOVDatabaseDataset {
public:
    using TOVDatabaseDataset::TOVDatabaseDataset;
    bool IsQuery() const override { return true; }
    void SaveQuery() override;
};

class TOVDatabase : public TDBDatasourceInfo {
public:
    // A source of `owner` (nullptr while it is being configured).
    TOVDatabase(TDBManager* owner, const QString& connectstring, const QString& name);
    ~TOVDatabase() override;

    QString Name() const override { return FName; }
    TDBDatasetInfo* DatasetByName(const QString& name) override { return GetDataset(name); }

    TDBManager* Owner() const { return FOwner; }
    void SetOwner(TDBManager* owner) { FOwner = owner; }
    // Without the password.
    const QString& ConnectString() const { return FConnectString; }
    // Takes the password out of `connect` and keeps it in memory; closes an
    // open connection.
    void SetConnectString(const QString& connect);
    bool HasPassword() const { return !FPassword.isEmpty(); }
    // The connection as it is now, to be put back when a change is
    // cancelled (the tables are then read again).
    struct TConnectionState {
        QString connect;
        QString password;
    };
    TConnectionState SaveConnection() const;
    void RestoreConnection(const TConnectionState& state);
    const QString& DataLinkFile() const { return FDataLinkFile; }
    quint32 Handle() const { return FHandle; }

    // The tables, read from the database on first use (an unreachable
    // database gives none, and TablesError() says why); the queries of
    // dbconfig.ini and those added.
    const std::vector<std::unique_ptr<TOVDatabaseTable>>& Tables();
    const QString& TablesError() const { return FTablesError; }
    const std::vector<std::unique_ptr<TOVDatabaseQuery>>& Queries() const { return FQueries; }
    bool TablesRead() const { return FTablesRead; }
    int TableCount() { return static_cast<int>(Tables().size()); }
    int QueryCount() const { return static_cast<int>(FQueries.size()); }
    TOVDatabaseTable* GetTableByName(const QString& name);
    TOVDatabaseQuery* GetQueryByName(const QString& name);
    // Table first, then query; nullptr when neither.
    TOVDatabaseDataset* GetDataset(const QString& name);
    // A query in memory; its name made unique ("New Query", "New Query 2").
    TOVDatabaseQuery* AddQuery(const QString& name, const QString& sql);
    void RemoveQuery(TOVDatabaseQuery* query);
    bool HasMappedDatasets() const;
    // The table and query names, each in double quotes, joined by commas.
    QString DatasetsString() const;
    // Re-reads the table list on next use.
    void ForgetTables();

    // The open connection (opened on first use); false with the reason. A
    // server that refuses a source without a password in memory has the
    // user asked for it (kept for the program run, never stored).
    bool Connect(QString* error = nullptr);
    void Disconnect();
    QSqlDatabase Connection() const;
    // What the role of a PostgreSQL connection may do that no read-only
    // transaction stops (known once connected): a query the user typed
    // would run with these rights.
    // Each counts for every role the connection may act as: its own, those
    // it inherits and those it may take on by SET ROLE.
    enum TRight : unsigned {
        rtSuperuser = 1,
        rtReplication = 2,
        rtWriteServerFiles = 4,
        rtSignalSessions = 8,
        rtCreateRoles = 16,
        rtBypassRowSecurity = 32,
        rtServerPrograms = 64,
        rtReadServerFiles = 128,
        rtMonitor = 256,
    };
    unsigned Rights() const { return FRights; }
    // Runs `sql` (one reading statement) read only, on a connection of its
    // own in a worker thread, with a window that offers Cancel while it
    // takes long; the result or nullptr with the reason. Before the first
    // typed statement (a query's, not a table's) on a connection whose role
    // has Rights(), the user is told and asked whether to run it.
    std::unique_ptr<TDBResultSet> Run(const QString& sql, TOVDatabaseDataset* dataset, QString* error);
    // The last Run ended by the user's Cancel.
    bool LastRunCancelled() const { return FLastRunCancelled; }
    // An Access file, read through the mdbtools programs.
    bool isAccessFile() const;
    // The number of rows `sql` selects, or the database's message.
    QString TestQuery(const QString& sql);

    // The refusal of a connection string whose driver may not be given one
    // of its keys (RefusedConnectKey), in the user's words; empty when none.
    QString ConnectRefusal() const;

    // dbconfig.ini; a source whose connection is refused (ConnectRefusal)
    // is not written: false.
    bool SaveDatasource();
    void Delete();
    void Rename(const QString& newname);

private:
    friend class TDBManager;
    void readQueries();
    std::unique_ptr<TDBResultSet> runAccess(TOVDatabaseDataset* dataset, QString* error);
    enum class TAsked { No, Given, Cancelled };
    TAsked askPassword(const TConnectSpec& spec);
    void readRights(const QSqlDatabase& db);
    bool confirmRights();
    TDBManager* FOwner;
    QString FName;
    QString FConnectString;
    QString FPassword;
    QString FDataLinkFile;
    QString FConnectionName;
    QString FTablesError;
    QString FRoleName;
    quint32 FHandle = 0;
    unsigned FRights = 0;
    bool FRightsAccepted = false;
    bool FTablesRead = false;
    bool FLastRunCancelled = false;
    std::vector<std::unique_ptr<TOVDatabaseTable>> FTables;
    std::vector<std::unique_ptr<TOVDatabaseQuery>> FQueries;
};

class TDBManager {
public:
    // Reads `iniFile` (created mode 0600 when missing).
    explicit TDBManager(const QString& iniFile);
    ~TDBManager();

    void readconfig();
    int DatasourceCount() const { return static_cast<int>(Fdatasources.size()); }
    TOVDatabase* DataSourceAt(int index) const;
    QStringList GetDatasources() const;
    // Takes ownership and saves nothing.
    void AddDataSource(std::unique_ptr<TOVDatabase> source);
    // Gives the source back (its owner cleared).
    std::unique_ptr<TOVDatabase> RemoveDatasource(TOVDatabase* source);
    TOVDatabase* FindByName(const QString& name) const;
    TUTF8IniFile* Config() const { return FDBConfig.get(); }
    const QString& FileName() const { return FFileName; }
    // Keeps the file private to the user: before every write (a missing
    // file is created so, before a byte is in it) and after it.
    void Protect() const;

private:
    QString FFileName;
    std::unique_ptr<TUTF8IniFile> FDBConfig;
    std::vector<std::unique_ptr<TOVDatabase>> Fdatasources;
};

// The program's one manager (created on first use from dbconfig.ini in the
// user's configuration folder); nullptr after ReleaseDBManager.
TDBManager* DBManager();
void ReleaseDBManager();
// A manager over another file (tests); nullptr releases it.
void InstallDBManager(std::unique_ptr<TDBManager> manager);

// A guest data set from a database row through a field mapping (guest field
// = database column); value maps and the name split apply.
TGenericDataSet* GuestDataFromRecord(TGenericDataSet* record, const QString& mapping);

} // namespace ovexchange
