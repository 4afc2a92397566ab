#pragma once
// What the files of the data sources share and no other code uses: the
// connection helpers (datasources.cpp) that the statement runs of
// dbresults.cpp use too, and the helpers of dbresults.cpp that the table
// listing of dbqueries.cpp uses.

#include "platform/checkedformat.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>

class QSqlDatabase;
class QSqlField;

namespace ovexchange {

struct TConnectSpec;

// A prompt text of the language files with its arguments.
QString Msg(const char* key, const char* def, std::initializer_list<ov::FormatArg> args = {});

namespace sqliteguard {
// Whether `db` is a connection of the guarded SQLite library.
bool IsGuarded(const QSqlDatabase& db);
} // namespace sqliteguard

void SetUpConnection(QSqlDatabase& db, const TConnectSpec& spec, const QString& password);
bool HasItem(const QString& connect, const char* key);
QString OpenFailure(const QSqlDatabase& db, const QString& password);

bool IsBinary(const QSqlField& f);
bool RunMdbTool(const QString& tool, const QStringList& args, QByteArray* out, QString* error);

} // namespace ovexchange
