/*
 * Sets up a fresh calibration history store for one test and runs single statements against any
 * store. For PostgreSQL, the administrator's connection is read from the file the test run writes,
 * a database with a random name is created through it, and drop() removes it again, including from
 * the destructor. For SQLite, a file in the object's temporary folder is used, and any earlier
 * file there is deleted first. exec() opens a uniquely named Qt SQL connection for each statement
 * and removes it afterwards, so no calls share a connection; adminExec() and count() are built on
 * it.
 */
#include "HistoryTestDatabase.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#ifndef LONCAL_POSTGRES_CONNECTION_FILE
#error "LONCAL_POSTGRES_CONNECTION_FILE names the file the test server's connection is written to"
#endif

namespace {

// Numbers the connections exec() opens, so each one registers with Qt SQL under a name that no
// other open connection holds.
int connectionCount = 0;

} // namespace

HistoryTestDatabase::~HistoryTestDatabase()
{
    // Only a PostgreSQL database that create() made is dropped; the SQLite file goes away with
    // m_folder.
    drop();
}

RecordsLocation::Engine HistoryTestDatabase::engineNamed(QString const& name)
{
    // The match is exact and case-sensitive: "SQLite" or "Postgres" give Engine::None.
    if (name == QLatin1String("sqlite"))
        return RecordsLocation::Engine::SQLite;
    if (name == QLatin1String("postgresql"))
        return RecordsLocation::Engine::PostgreSQL;
    return RecordsLocation::Engine::None;
}

bool HistoryTestDatabase::serverLocation(RecordsLocation* location, QString* error)
{
    QString const path = QStringLiteral(LONCAL_POSTGRES_CONNECTION_FILE);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("no PostgreSQL test server: %1 is missing (%2); the test run starts the server "
                                "with scripts/lib/postgres.sh (CTest test postgres_start)")
                     .arg(path, file.errorString());
        return false;
    }
    // trimmed() removes the trailing newline the written file may end with, before parse() sees
    // the text.
    QString const text = QString::fromUtf8(file.readAll()).trimmed();
    return RecordsLocation::parse(text, location, error);
}

bool HistoryTestDatabase::exec(RecordsLocation const& location, QString const& sql, QString* error, QVariant* first)
{
    QString const name = QStringLiteral("history-test-direct-%1").arg(++connectionCount);
    bool ok = false;
    {
        bool const sqlite = location.engine() == RecordsLocation::Engine::SQLite;
        QSqlDatabase db = QSqlDatabase::addDatabase(sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), name);
        if (sqlite) {
            db.setDatabaseName(location.path());
        } else {
            db.setHostName(location.host());
            // A port of 0 or less leaves the driver's default port.
            if (location.port() > 0)
                db.setPort(location.port());
            db.setDatabaseName(location.databaseName());
            db.setUserName(location.userName());
            db.setPassword(location.password());
            // Caps the wait for an unreachable server at about five seconds, so a missing server
            // fails the test quickly.
            db.setConnectOptions(QStringLiteral("connect_timeout=5"));
        }
        if (!db.open()) {
            *error = QStringLiteral("cannot connect to %1: %2").arg(location.describe(), db.lastError().text());
        } else {
            QSqlQuery query(db);
            ok = query.exec(sql);
            if (!ok)
                *error = QStringLiteral("%1: %2").arg(sql, query.lastError().text());
            else if (first != nullptr)
                *first = query.next() ? query.value(0) : QVariant();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

qint64 HistoryTestDatabase::count(RecordsLocation const& location, QString const& sql)
{
    QString error;
    QVariant value;
    // -1 can't be mistaken for a count, since COUNT(*) is never negative; a query that returns no
    // row reads as 0.
    if (!exec(location, sql, &error, &value)) {
        qWarning("%s", qPrintable(error));
        return -1;
    }
    return value.toLongLong();
}

bool HistoryTestDatabase::adminExec(QString const& sql, QString* error)
{
    RecordsLocation server;
    // When the server's file can't be read, exec() is never called and *error holds
    // serverLocation()'s message.
    return serverLocation(&server, error) && exec(server, sql, error);
}

bool HistoryTestDatabase::create(RecordsLocation::Engine engine, QString* error)
{
    // Calling create() again first drops the database of the earlier call, so no test database is
    // left behind.
    drop();
    if (engine == RecordsLocation::Engine::SQLite) {
        if (!m_folder.isValid()) {
            *error = QStringLiteral("no temporary folder: %1").arg(m_folder.errorString());
            return false;
        }
        m_location = RecordsLocation::sqlite(m_folder.filePath(QStringLiteral("records.sqlite")));
        // Deletes a file left by an earlier create() on this object, so the store starts empty.
        QFile::remove(m_location.path());
        return true;
    }
    RecordsLocation server;
    if (!serverLocation(&server, error))
        return false;
    // Keeps the low 48 bits as 12 zero-padded lowercase hex digits: a value whose low bits are
    // 0xabc gives "loncal_test_000000000abc".
    QString const name
        = QStringLiteral("loncal_test_%1")
              .arg(QRandomGenerator::global()->generate64() & 0xffffffffffffULL, 12, 16, QLatin1Char('0'));
    if (!exec(server, QStringLiteral("CREATE DATABASE %1").arg(name), error))
        return false;
    // Set only after CREATE DATABASE succeeds, so drop() never targets a database this object
    // didn't make.
    m_database = name;
    QString text = QStringLiteral("host='%1' dbname=%2 user=%3").arg(server.host(), name, server.userName());
    if (server.port() > 0)
        text += QStringLiteral(" port=%1").arg(server.port());
    return RecordsLocation::parse(text, &m_location, error);
}

RecordsLocation HistoryTestDatabase::locationAs(QString const& user, QString const& password) const
{
    // Built in the same key=value form as create() uses, with the role's name and password in
    // place of the administrator's.
    QString text = QStringLiteral("host='%1' dbname=%2 user=%3 password='%4'")
                       .arg(m_location.host(), m_location.databaseName(), user, password);
    if (m_location.port() > 0)
        text += QStringLiteral(" port=%1").arg(m_location.port());
    RecordsLocation location;
    QString error;
    // The parse error is discarded; the caller gets whatever parse() left in the location.
    RecordsLocation::parse(text, &location, &error);
    return location;
}

void HistoryTestDatabase::drop()
{
    if (m_database.isEmpty())
        return;
    QString error;
    // WITH (FORCE) ends sessions still connected to the database, so they don't block the drop; a
    // failure only logs a warning.
    if (!adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database), &error))
        qWarning("%s", qPrintable(error));
    // Cleared even when the drop failed, so the destructor doesn't try it again.
    m_database.clear();
}
