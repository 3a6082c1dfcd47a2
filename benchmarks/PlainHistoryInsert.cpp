#include "PlainHistoryInsert.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

struct PlainHistoryInsert::Private
{
    QString connection;
    RecordsLocation location;
    QSqlDatabase db;
};

PlainHistoryInsert::PlainHistoryInsert() : d(new Private) {}

PlainHistoryInsert::~PlainHistoryInsert()
{
    close();
    delete d;
}

bool PlainHistoryInsert::open(RecordsLocation const& location, QString* error)
{
    close();
    d->location = location;
    d->connection = QStringLiteral("plain-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    bool const sqlite = location.engine() == RecordsLocation::Engine::SQLite;
    d->db = QSqlDatabase::addDatabase(sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), d->connection);
    if (sqlite) {
        d->db.setDatabaseName(location.path());
    } else {
        d->db.setHostName(location.host());
        if (location.port() > 0)
            d->db.setPort(location.port());
        d->db.setDatabaseName(location.databaseName());
        d->db.setUserName(location.userName());
        d->db.setPassword(location.password());
        d->db.setConnectOptions(location.options());
    }
    if (!d->db.open()) {
        *error = QStringLiteral("%1: %2").arg(location.describe(), d->db.lastError().text());
        return false;
    }
    return true;
}

void PlainHistoryInsert::close()
{
    if (d->connection.isEmpty())
        return;
    d->db.close();
    d->db = QSqlDatabase();
    QSqlDatabase::removeDatabase(d->connection);
    d->connection.clear();
}

bool PlainHistoryInsert::insert(QList<CalibrationEntry> const& entries, QString* error)
{
    Q_UNUSED(entries);
    *error = QStringLiteral("not yet");
    return false;
}

qint64 PlainHistoryInsert::rows(QString const& table, QString* error)
{
    QSqlQuery query(d->db);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) || !query.next()) {
        *error = query.lastError().text();
        return -1;
    }
    return query.value(0).toLongLong();
}

qint64 PlainHistoryInsert::sizeBytes(QString* error)
{
    if (d->location.engine() == RecordsLocation::Engine::SQLite) {
        QSqlQuery checkpoint(d->db);
        checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        qint64 size = 0;
        for (QString const& suffix : {QString(), QStringLiteral("-wal")})
            size += QFileInfo(d->location.path() + suffix).size();
        return size;
    }
    QSqlQuery query(d->db);
    if (!query.exec(QStringLiteral("SELECT pg_database_size(current_database())")) || !query.next()) {
        *error = query.lastError().text();
        return -1;
    }
    return query.value(0).toLongLong();
}
