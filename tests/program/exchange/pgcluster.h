#pragma once
// The throw-away PostgreSQL cluster of the test run (scripts/start-postgres.sh
// prints OV_PG_*; scripts/test.sh exports them): ODBC connection strings
// without the password, for its superuser (which makes and checks the tests'
// tables) and for its role that may only read (with which typed queries
// run), and a check to run first in a test that needs it.

#include <QSqlDatabase>
#include <QString>

#include <gtest/gtest.h>

// Empty when the run has no cluster or no ODBC driver. `userVariable` names
// the role: OV_PG_USER, the superuser, or OV_PG_READER.
inline QString PgClusterConnection(const char* userVariable = "OV_PG_USER")
{
    const QByteArray port = qgetenv("OV_PG_PORT");
    if (port.isEmpty() || qgetenv(userVariable).isEmpty() || !QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        return {};
    return QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=") + QString::fromLatin1(port) +
        QStringLiteral(";DATABASE=") + qEnvironmentVariable("OV_PG_DATABASE") + QStringLiteral(";UID=") +
        qEnvironmentVariable(userVariable);
}

// The role that may only read, and its password.
inline QString PgReaderConnection() { return PgClusterConnection("OV_PG_READER"); }
inline QString PgReaderPassword() { return qEnvironmentVariable("OV_PG_READER_PASSWORD"); }

// Skips the test without a cluster, or fails it where the run must have one
// (OV_REQUIRE_PG=1, as root in scripts/test.sh).
#define OV_NEED_PG_CLUSTER()                                                                                           \
    do {                                                                                                               \
        if (PgClusterConnection().isEmpty() || PgReaderConnection().isEmpty()) {                                       \
            if (qgetenv("OV_REQUIRE_PG") == "1")                                                                       \
                FAIL() << "no PostgreSQL cluster (scripts/start-postgres.sh) or no QODBC driver";                      \
            GTEST_SKIP() << "no PostgreSQL cluster";                                                                   \
        }                                                                                                              \
    } while (false)
