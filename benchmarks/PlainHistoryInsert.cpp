/*
 * Bulk-writes calibration entries into an existing history schema over a Qt SQL connection of its
 * own, SQLite or PostgreSQL depending on the location. open must come before insert, rows,
 * updateStatistics or sizeBytes. close, which the destructor and every later open also run, drops
 * the cached prepared statements and then the named connection. insert uses one transaction: it
 * writes instrument rows to learn their ids, then calibrations in multi-row statements whose
 * returned ids are matched back by digest, then the values in slices that reference those ids.
 */
#include "PlainHistoryInsert.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <QVariant>

namespace {

// Rows per statement: an instrument's ten calibrations and their values in
// one go each, far below either engine's limit of bound values.
constexpr int kValueRowsPerStatement = 540;
// Thirteen columns a row, so a full calibration statement binds 1300 values; a full value
// statement binds 540 × 6 = 3240.
constexpr int kCalibrationRowsPerStatement = 100;

// A time as the store keeps it: with its UTC offset, and in UTC text that sorts.
QString isoTime(QDateTime const& time)
{
    // Seconds east of UTC; the sign is written on its own and the magnitude is split into hours
    // and minutes, e.g. -19800 gives 330 minutes and the suffix -05:30, while +3600 gives +01:00.
    int const offset = time.offsetFromUtc();
    int const minutes = qAbs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The same instant moved to UTC with a literal Z, so two of these texts compare in time order
// whatever offsets the times carried.
QString utcTime(QDateTime const& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// The columns hold no NULL text: an empty text stays empty.
QVariant text(QString const& value)
{
    // A null QString would bind as SQL NULL; it is swapped for an empty string so such values land
    // as ''.
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

// A missing optional binds as a null of LongLong type, i.e. SQL NULL; a present one binds its
// number.
QVariant integer(std::optional<qint64> const& value)
{
    return value ? QVariant(*value) : QVariant(QVariant::LongLong);
}

// "(?,?,?),(?,?,?)..." for so many rows of so many columns.
QString placeholders(int rows, int columns)
{
    // One row group is built once and then repeated; zero rows would give an empty string, which
    // the callers never ask for because their loops only run while rows remain.
    QString row = QStringLiteral("(?");
    for (int column = 1; column < columns; ++column)
        row += QStringLiteral(",?");
    row += QLatin1Char(')');
    QStringList all;
    for (int i = 0; i < rows; ++i)
        all.append(row);
    return all.join(QLatin1Char(','));
}

} // namespace

// State behind the pimpl pointer: the connection's unique name, the location it was opened on
// (read later for the engine and the file path), the handle, and the statement cache.
struct PlainHistoryInsert::Private
{
    QString connection;
    RecordsLocation location;
    QSqlDatabase db;
    // Prepared statements by their text, kept for the next call.
    QHash<QString, QSqlQuery> statements;

    // Returns the cached query for this exact SQL, or prepares and caches a new one on this
    // connection; since the placeholder count is part of the text, each distinct row count gets
    // its own entry, e.g. a full 100-row slice and each shorter remainder.
    QSqlQuery& statement(QString const& sql, QString* error)
    {
        auto found = statements.find(sql);
        if (found == statements.end()) {
            QSqlQuery query(db);
            if (!query.prepare(sql))
                *error = query.lastError().text();
            found = statements.insert(sql, query);
        }
        return found.value();
    }
};

PlainHistoryInsert::PlainHistoryInsert() : d(new Private) {}

PlainHistoryInsert::~PlainHistoryInsert()
{
    // Runs close first so the named connection is removed before the private state is freed.
    close();
    delete d;
}

bool PlainHistoryInsert::open(RecordsLocation const& location, QString* error)
{
    // Reopening drops any earlier connection and its statements first.
    close();
    d->location = location;
    // A random name on each open, so several instances can hold connections in Qt's process-wide
    // registry at once without clashing.
    d->connection = QStringLiteral("plain-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    bool const sqlite = location.engine() == RecordsLocation::Engine::SQLite;
    d->db = QSqlDatabase::addDatabase(sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), d->connection);
    if (sqlite) {
        d->db.setDatabaseName(location.path());
    } else {
        d->db.setHostName(location.host());
        // A port of 0 or less leaves the driver's default port.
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
    // The store's own connection settings; the journal mode is the file's.
    if (sqlite) {
        // Both settings apply per connection in SQLite, so they are set on each open; a failure
        // returns false with the connection still open.
        for (char const* pragma : {"PRAGMA synchronous = NORMAL", "PRAGMA foreign_keys = ON"}) {
            QSqlQuery setting(d->db);
            if (!setting.exec(QString::fromLatin1(pragma))) {
                *error = setting.lastError().text();
                return false;
            }
        }
    }
    return true;
}

void PlainHistoryInsert::close()
{
    // Nothing to do before open or after an earlier close.
    if (d->connection.isEmpty())
        return;
    // The cached queries and the handle are released before removeDatabase, since Qt expects no
    // query or handle to be using a connection when it is removed.
    d->statements.clear();
    d->db.close();
    d->db = QSqlDatabase();
    QSqlDatabase::removeDatabase(d->connection);
    d->connection.clear();
}

bool PlainHistoryInsert::insert(QList<CalibrationEntry> const& entries, QString* error)
{
    // One query drives BEGIN and COMMIT; fail records the failing query's error and rolls back on
    // a fresh query, so none of this call's rows remain.
    QSqlQuery control(d->db);
    auto fail = [&](QSqlQuery const& query) {
        *error = query.lastError().text();
        QSqlQuery(d->db).exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    if (!control.exec(QStringLiteral("BEGIN")))
        return fail(control);
    // One stored_at and first_seen time for every row written by this call.
    QString const now = isoTime(QDateTime::currentDateTime());

    // Each instrument once, then its calibrations, then every value.
    QHash<QString, qint64> instruments;
    for (CalibrationEntry const& entry : entries) {
        // An instrument repeated across entries is inserted once per call; the map from serial to
        // the returned id feeds the calibration rows.
        if (instruments.contains(entry.instrument.serial))
            continue;
        QSqlQuery& query = d->statement(QStringLiteral("INSERT INTO instruments (serial, profile, hardware_version, "
                                                       "first_seen) VALUES (?,?,?,?) RETURNING id"),
            error);
        query.addBindValue(text(entry.instrument.serial));
        query.addBindValue(text(entry.instrument.profile));
        query.addBindValue(text(entry.instrument.hardwareVersion));
        query.addBindValue(now);
        // The statement must return a row carrying the new id; no row counts as a failure.
        if (!query.exec() || !query.next())
            return fail(query);
        instruments.insert(entry.instrument.serial, query.value(0).toLongLong());
        // Releases the result so the cached statement can run again for the next instrument.
        query.finish();
    }

    constexpr int calibrationColumns = 13;
    // The order of returned rows is the engine's; the digest tells them apart.
    QHash<QByteArray, qint64> calibrationIds;
    // Entries go in slices of at most 100; e.g. 250 entries give slices of 100, 100 and 50, the
    // last with its own statement text.
    for (int first = 0; first < entries.size(); first += kCalibrationRowsPerStatement) {
        int const count = qMin(kCalibrationRowsPerStatement, int(entries.size()) - first);
        QSqlQuery& calibrations = d->statement(
            QStringLiteral("INSERT INTO calibrations (instrument_id, kind, started, started_utc, ended, ended_utc, "
                           "user_name, source, reason, digest, stored_at, profile, hardware_version) VALUES %1 RETURNING id, digest")
                .arg(placeholders(count, calibrationColumns)),
            error);
        // Positions run across the whole statement: entry k of the slice binds positions 13k to
        // 13k+12.
        int at = 0;
        for (int i = first; i < first + count; ++i) {
            CalibrationEntry const& entry = entries.at(i);
            QVariant const values[calibrationColumns] = {instruments.value(entry.instrument.serial),
                entry.kind == CalibrationEntry::Kind::Document ? QStringLiteral("document")
                                                               : QStringLiteral("session"),
                isoTime(entry.started), utcTime(entry.started), isoTime(entry.ended), utcTime(entry.ended),
                text(entry.user), text(entry.source), text(entry.reason), QString::fromLatin1(entry.digest), now,
                text(entry.instrument.profile), text(entry.instrument.hardwareVersion)};
            for (QVariant const& value : values)
                calibrations.bindValue(at++, value);
        }
        if (!calibrations.exec())
            return fail(calibrations);
        // Each returned row pairs an id with its digest, kept as Latin-1 bytes, the same form the
        // values loop looks up by.
        while (calibrations.next())
            calibrationIds.insert(calibrations.value(1).toString().toLatin1(), calibrations.value(0).toLongLong());
        calibrations.finish();
    }

    // A value with its calibration's id; the pointer refers into the entries passed in, which stay
    // alive for the whole call.
    struct Row
    {
        qint64 calibration;
        CalibrationEntry::Value const* value;
    };
    QList<Row> rows;
    for (CalibrationEntry const& entry : entries) {
        qint64 const id = calibrationIds.value(entry.digest);
        for (CalibrationEntry::Value const& value : entry.values)
            rows.append(Row{id, &value});
    }
    constexpr int valueColumns = 6;
    // Values are flattened over all entries and sent in slices of at most 540 rows, row i of a
    // slice binding six consecutive positions from i × 6.
    for (int first = 0; first < rows.size(); first += kValueRowsPerStatement) {
        int const count = qMin(kValueRowsPerStatement, int(rows.size()) - first);
        QSqlQuery& query = d->statement(QStringLiteral("INSERT INTO calibration_values (calibration_id, key, "
                                                       "found_value, left_value, found_not_read, left_not_read) "
                                                       "VALUES %1")
                                            .arg(placeholders(count, valueColumns)),
            error);
        for (int i = 0; i < count; ++i) {
            Row const& row = rows.at(first + i);
            int const base = i * valueColumns;
            query.bindValue(base, row.calibration);
            query.bindValue(base + 1, text(row.value->key));
            query.bindValue(base + 2, integer(row.value->found));
            query.bindValue(base + 3, integer(row.value->left));
            query.bindValue(base + 4, row.value->foundNotRead);
            query.bindValue(base + 5, row.value->leftNotRead);
        }
        if (!query.exec())
            return fail(query);
    }
    // Only at this point do the instruments, calibrations and values become visible together.
    if (!control.exec(QStringLiteral("COMMIT")))
        return fail(control);
    return true;
}

// Counts a table's rows on this connection; -1 with *error on failure.
qint64 PlainHistoryInsert::rows(QString const& table, QString* error)
{
    QSqlQuery query(d->db);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) || !query.next()) {
        *error = query.lastError().text();
        return -1;
    }
    return query.value(0).toLongLong();
}

bool PlainHistoryInsert::updateStatistics(QString* error)
{
    // SQLite keeps no planner statistics to refresh, so this succeeds at once.
    if (d->location.engine() != RecordsLocation::Engine::PostgreSQL)
        return true;
    QSqlQuery query(d->db);
    if (!query.exec(QStringLiteral("ANALYZE"))) {
        *error = query.lastError().text();
        return false;
    }
    return true;
}

qint64 PlainHistoryInsert::sizeBytes(QString* error)
{
    if (d->location.engine() == RecordsLocation::Engine::SQLite) {
        QSqlQuery checkpoint(d->db);
        // Moves the write-ahead log into the main file and truncates the log, so the main file
        // carries the data before it is measured.
        checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        qint64 size = 0;
        // The main file and the -wal file are summed; a missing file counts as 0 bytes.
        for (QString const& suffix : {QString(), QStringLiteral("-wal")})
            size += QFileInfo(d->location.path() + suffix).size();
        return size;
    }
    QSqlQuery query(d->db);
    // PostgreSQL: the size of the whole current database on the server, or -1 with *error on
    // failure.
    if (!query.exec(QStringLiteral("SELECT pg_database_size(current_database())")) || !query.next()) {
        *error = query.lastError().text();
        return -1;
    }
    return query.value(0).toLongLong();
}
