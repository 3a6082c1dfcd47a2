// The calibration history store: opening, storing an entry whole, and the queries.
#include "history/HistoryStore.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <iterator>
#include <utility>

#include "history/HistorySchema.h"

// The role's name is defined once here, so every use of HistoryStore::BenchRole reads the same
// text.
char const* const HistoryStore::BenchRole = "loncal_bench";

namespace {

// Values and journal lines go in many rows per statement: one round trip per
// few hundred rows instead of one per row.
constexpr int kValueRowsPerStatement = 200;
// Both inserts bind six columns per row, so a full statement carries 200 × 6 = 1200 parameters for
// values and 100 × 6 = 600 for journal lines.
constexpr int kJournalRowsPerStatement = 100;
// How long a write waits for another bench's transaction on the same SQLite file.
constexpr int kBusyTimeoutMs = 5000;
// Used by dueState(): a due date 30 or fewer days after today reads "due", one 31 days away reads
// empty.
constexpr int kDueWithinDays = 30;

// Gives each open() its own connection name (loncal-history-0, -1, ...); it is atomic so stores
// opened on different threads never get the same name, which QSqlDatabase would otherwise treat as
// one connection.
QAtomicInteger<quint64> connectionCounter;

// Prefers the server's own message and falls back to Qt's combined text only when the server gave
// none.
QString causeOf(QSqlError const& error)
{
    QString const text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

// A time as the records keep it: with its UTC offset.
QString isoTime(QDateTime const& time)
{
    // An invalid time gives a null string, which text() then binds as an empty text.
    if (!time.isValid())
        return QString();
    // The offset is in seconds: 5400 gives "+01:30", -18000 gives "-05:00", and UTC gives
    // "+00:00".
    int const offset = time.offsetFromUtc();
    QString const sign = offset < 0 ? QStringLiteral("-") : QStringLiteral("+");
    int const minutes = qAbs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + sign
        + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The same moment in UTC, as text that sorts in time order.
QString utcTime(QDateTime const& time)
{
    // Fixed width and always in UTC, so comparing two of these texts as strings orders them by
    // moment; the queries sort and filter on the *_utc columns for this reason.
    return time.isValid() ? time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")) : QString();
}

// An empty text as an empty text, not NULL: the columns hold no NULL text.
QVariant text(QString const& value)
{
    // A null QString would bind as SQL NULL; a non-null empty string binds as ''.
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

QDateTime timeOf(QVariant const& value)
{
    // Reads back what isoTime() wrote, offset included; an empty or unparsable text gives an
    // invalid QDateTime.
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

QString kindText(CalibrationEntry::Kind kind)
{
    // Only these two texts are written; kindOf() reads any text other than "document" back as a
    // session.
    return kind == CalibrationEntry::Kind::Document ? QStringLiteral("document") : QStringLiteral("session");
}

CalibrationEntry::Kind kindOf(QVariant const& value)
{
    return value.toString() == QLatin1String("document") ? CalibrationEntry::Kind::Document
                                                         : CalibrationEntry::Kind::Session;
}

QVariant integer(std::optional<qint64> const& value)
{
    // A null QVariant of type LongLong, so a missing value binds as an integer NULL rather than an
    // untyped one.
    return value ? QVariant(*value) : QVariant(QVariant::LongLong);
}

// The inverse of integer(): SQL NULL becomes nullopt, anything else its 64-bit value.
std::optional<qint64> optionalInteger(QVariant const& value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

// One CSV field (RFC 4180). Text from a person or a file that a spreadsheet
// would take for a formula gets a leading apostrophe.
QString csvField(QString text, bool fromPerson)
{
    // With fromPerson, "=SUM(A1)" becomes "'=SUM(A1)"; callers pass false for nothing, and numbers
    // and times do not go through here at all.
    if (fromPerson && !text.isEmpty()) {
        QChar const first = text.at(0);
        if (first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-')
            || first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r'))
            text.prepend(QLatin1Char('\''));
    }
    // Quoting only when needed: "a,b" becomes "\"a,b\"" and a quote inside is doubled, so say "hi"
    // becomes "\"say \"\"hi\"\"\"".
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QStringLiteral("\"%1\"").arg(text);
    }
    return text;
}

// text, text, ... as many times as told.
QString repeated(QString const& text, int times)
{
    // The reserve counts one comma per item, a little more than needed for the last one.
    QString result;
    result.reserve((text.size() + 1) * times);
    // repeated("?", 3) gives "?,?,?"; zero times gives an empty string.
    for (int i = 0; i < times; ++i) {
        if (i > 0)
            result += QLatin1Char(',');
        result += text;
    }
    return result;
}

QString csvNumber(QVariant const& value)
{
    // A NULL (a value not read) becomes an empty field, so it stays distinct from a stored 0.
    return value.isNull() ? QString() : QString::number(value.toLongLong());
}

} // namespace

// Keeps only the connection's name, not a QSqlDatabase handle, so close() can remove the
// connection once the queries here are gone.
struct HistoryStore::Private
{
    QString connection;
    RecordsLocation::Engine engine = RecordsLocation::Engine::None;
    int version = 0;
    // The statements of add() by their SQL, prepared once and used again:
    // a fleet's ingest runs the same few of them for every entry.
    QHash<QString, QSqlQuery> prepared;

    // Passing false looks the connection up without opening it again if it was closed.
    QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }
    // Null with *cause when the database refuses the statement.
    QSqlQuery* statement(QString const& sql, QString* cause)
    {
        // Keyed by the full SQL text, so each distinct statement (including each chunk size built
        // by insertRows) is prepared once per connection; a statement that fails to prepare is not
        // cached and is tried afresh on the next call.
        auto cached = prepared.find(sql);
        if (cached == prepared.end()) {
            QSqlQuery query(db());
            if (!query.prepare(sql)) {
                *cause = causeOf(query.lastError());
                return nullptr;
            }
            cached = prepared.insert(sql, query);
        }
        return &cached.value();
    }
    bool postgres() const { return engine == RecordsLocation::Engine::PostgreSQL; }
};

// A new store is closed until open() succeeds.
HistoryStore::HistoryStore() = default;

HistoryStore::~HistoryStore()
{
    // Releases the cached statements and removes the named connection, as an explicit close()
    // would.
    close();
}

bool HistoryStore::isOpen() const
{
    // Open means a Private part exists; open() creates it and close() deletes it.
    return d != nullptr;
}

int HistoryStore::schemaVersion() const
{
    // Reports 0 for a closed store, so callers can compare it against feature versions without
    // checking isOpen() first.
    return d != nullptr ? d->version : 0;
}

// Closing twice, or closing a store never opened, does nothing.
void HistoryStore::close()
{
    if (d == nullptr)
        return;
    QString const connection = d->connection;
    // The cached queries hold the connection; they are dropped first so removeDatabase() below
    // finds it unused.
    d->prepared.clear();
    {
        // This handle lives in its own scope so it is destroyed before removeDatabase(), which Qt
        // requires to release the connection cleanly.
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        db.close();
    }
    delete d;
    d = nullptr;
    QSqlDatabase::removeDatabase(connection);
}

// Any earlier connection is closed first, so one store holds at most one connection; on failure
// the store is left closed but keeps the location, which add() and the queries name in their
// messages.
bool HistoryStore::open(RecordsLocation const& location, QString* error, int schemaVersion)
{
    close();
    m_location = location;
    auto fail = [&](QString const& cause) {
        *error = tr("cannot open the calibration history %1: %2").arg(location.describe(), cause);
        return false;
    };
    QString driver;
    switch (location.engine()) {
    case RecordsLocation::Engine::SQLite:
        driver = QStringLiteral("QSQLITE");
        break;
    case RecordsLocation::Engine::PostgreSQL:
        driver = QStringLiteral("QPSQL");
        break;
    case RecordsLocation::Engine::None:
        return fail(tr("no location given"));
    }
    if (!QSqlDatabase::isDriverAvailable(driver))
        return fail(tr("Qt's database driver %1 is not installed").arg(driver));
    // A target outside 1..SchemaVersion is refused before anything touches the disk or the server.
    if (schemaVersion < 1 || schemaVersion > SchemaVersion)
        return fail(tr("schema version %1 is not one this program knows").arg(QString::number(schemaVersion)));

    // SQLite creates a missing file but not its folders, so the parent folder is made here; a path
    // naming a folder is refused because it could never be opened as a file.
    if (location.engine() == RecordsLocation::Engine::SQLite) {
        QFileInfo const file(location.path());
        if (file.isDir())
            return fail(tr("it is a folder, not a file"));
        if (!QDir().mkpath(file.absolutePath()))
            return fail(tr("cannot create the folder %1").arg(file.absolutePath()));
    }

    // The Private part is set before the connection is tried so that close() on a failed attempt
    // also removes the connection added below.
    auto* p = new Private;
    p->engine = location.engine();
    p->connection = QStringLiteral("loncal-history-%1").arg(connectionCounter.fetchAndAddOrdered(1));
    d = p;
    QString cause;
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, p->connection);
        if (p->postgres()) {
            db.setHostName(location.host());
            // A port of 0 or less leaves the driver's default.
            if (location.port() > 0)
                db.setPort(location.port());
            db.setDatabaseName(location.databaseName());
            db.setUserName(location.userName());
            db.setPassword(location.password());
            // connect_timeout (seconds) keeps an unreachable server from blocking open()
            // indefinitely; any options from the location are appended after a semicolon, the
            // QPSQL separator.
            QString options = QStringLiteral("connect_timeout=5");
            if (!location.options().isEmpty())
                options += QLatin1Char(';') + location.options();
            db.setConnectOptions(options);
        } else {
            db.setDatabaseName(location.path());
            // A writer that finds the file locked by another bench waits up to 5000 ms before the
            // statement fails.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        }
        if (!db.open()) {
            cause = causeOf(db.lastError());
        } else {
            opened = true;
            // Each setting in a query of its own that is done before the schema's transaction.
            auto set = [&](QString const& sql) {
                QSqlQuery setup(db);
                if (!setup.exec(sql))
                    cause = causeOf(setup.lastError());
                return cause.isEmpty();
            };
            if (p->postgres()) {
                // Quiet about notices; times are kept as text, so the session's zone does not matter.
                // The history's queries are short walks of an index: compiling one
                // (servers that can, from a planned cost of 100 000 on) takes longer
                // than running it, so the instrument list would be several times slower.
                set(QStringLiteral("SET client_min_messages TO warning"))
                    && set(
                        QStringLiteral("SELECT set_config('jit', 'off', false) FROM pg_settings WHERE name = 'jit'"));
            } else {
                // The first statement that reads the file tells a file that is not a database or is locked.
                // In WAL mode a commit that does not wait for the disk is still whole after a crash.
                set(QStringLiteral("PRAGMA journal_mode = WAL")) && set(QStringLiteral("PRAGMA synchronous = NORMAL"))
                    && set(QStringLiteral("PRAGMA foreign_keys = ON"));
            }
            // prepare() reports failure through cause, which the check below reads; the schema's
            // target is the version the caller asked for, not necessarily the newest.
            if (cause.isEmpty())
                HistorySchema::prepare(db, p->engine, schemaVersion, SchemaVersion, &p->version, &cause);
        }
    }
    // opened false with an empty cause cannot arise from the branches above, but the fallback text
    // keeps the message from ending empty.
    if (!opened || !cause.isEmpty()) {
        close();
        return fail(cause.isEmpty() ? tr("the database did not open") : cause);
    }
    return true;
}

// One transaction per entry: the instrument row if new, the calibration, its values, journal lines
// and reports, committed together or not at all; an entry whose digest is stored already leaves
// the store as it was and still returns true.
bool HistoryStore::add(CalibrationEntry const& entry, Added* added, QString* error)
{
    // An injected failure applies to this call only: the member is reset to 0 so the next add()
    // runs normally.
    int const failAfter = std::exchange(m_failAfter, 0);
    QString const store = m_location.describe();
    auto fail = [&](QString const& cause) {
        *error = tr("cannot store the calibration from %1 in %2: %3").arg(entry.source, store, cause);
        return false;
    };
    // The checks before the transaction need no database, so a malformed entry never takes a write
    // lock.
    if (!isOpen())
        return fail(tr("the calibration history is not open"));
    if (entry.instrument.serial.trimmed().isEmpty())
        return fail(tr("it has no serial number"));
    if (entry.digest.isEmpty())
        return fail(tr("it has no digest of its content"));
    if (!entry.started.isValid())
        return fail(tr("it has no start time"));

    QSqlDatabase db = d->db();
    int statements = 0;
    QString cause;
    // Every statement of the transaction goes through here, so a test can
    // make any one of them fail as if the database had refused it.
    auto run = [&](QSqlQuery& query) {
        // With failAfter 3, the first three statements run and the fourth fails; BEGIN is not
        // counted, COMMIT is.
        if (failAfter > 0 && ++statements > failAfter) {
            cause = tr("the database refused statement %1 (a failure injected by a test)")
                        .arg(QString::number(statements));
            return false;
        }
        bool const ok = query.exec();
        if (!ok)
            cause = causeOf(query.lastError());
        return ok;
    };
    auto runText = [&](QString const& sql) {
        QSqlQuery query(db);
        if (failAfter > 0 && ++statements > failAfter) {
            cause = tr("the database refused statement %1 (a failure injected by a test)")
                        .arg(QString::number(statements));
            return false;
        }
        if (!query.exec(sql)) {
            cause = causeOf(query.lastError());
            return false;
        }
        return true;
    };
    // Every failure after BEGIN comes through here, so no path leaves the transaction open.
    auto rollBack = [&] {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        // Statements prepared in a transaction that failed are not trusted again.
        d->prepared.clear();
        return fail(cause);
    };

    {
        QSqlQuery begin(db);
        // BEGIN IMMEDIATE takes SQLite's write lock at the start, so the read of the instrument
        // and the later writes cannot be refused halfway as a lock upgrade; the busy timeout
        // applies while waiting for it.
        if (!begin.exec(d->postgres() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")))
            return fail(causeOf(begin.lastError()));
    }
    // One timestamp for first_seen, stored_at and the reports' written_at, so all rows of one
    // entry carry the same storing time.
    QString const now = isoTime(QDateTime::currentDateTime());

    // The instrument's row: found, or inserted once (another bench may insert
    // it at the same moment; then it is found after all).
    qint64 instrumentKey = 0;
    // Attempt 0 looks up the serial and, if absent, inserts it; an insert that hits a row added
    // meanwhile returns no id, so attempt 1 looks it up again and then stops either way.
    for (int attempt = 0; attempt < 2 && instrumentKey == 0; ++attempt) {
        QSqlQuery* find = d->statement(QStringLiteral("SELECT id FROM instruments WHERE serial = ?"), &cause);
        if (find == nullptr)
            return rollBack();
        find->bindValue(0, text(entry.instrument.serial));
        if (!run(*find))
            return rollBack();
        if (find->next())
            instrumentKey = find->value(0).toLongLong();
        find->finish();
        if (instrumentKey != 0 || attempt > 0)
            break;
        QSqlQuery* insert
            = d->statement(QStringLiteral("INSERT INTO instruments (serial, profile, hardware_version, first_seen) "
                                          "VALUES (?, ?, ?, ?) ON CONFLICT (serial) DO NOTHING RETURNING id"),
                &cause);
        if (insert == nullptr)
            return rollBack();
        insert->bindValue(0, text(entry.instrument.serial));
        insert->bindValue(1, text(entry.instrument.profile));
        insert->bindValue(2, text(entry.instrument.hardwareVersion));
        insert->bindValue(3, now);
        if (!run(*insert))
            return rollBack();
        if (insert->next())
            instrumentKey = insert->value(0).toLongLong();
        insert->finish();
    }
    // Reached only when both look-ups found nothing and the insert returned no id.
    if (instrumentKey == 0) {
        cause = tr("the instrument's row is missing");
        return rollBack();
    }

    // An entry without an end time is stored as ending when it started, so ended and ended_utc are
    // never empty.
    QDateTime const ended = entry.ended.isValid() ? entry.ended : entry.started;
    // From version 3 on the calibration keeps what it names of the instrument too.
    bool const namesInstrument = d->version >= 3;
    // The statement's columns follow the schema version the store holds, so an older store still
    // accepts entries.
    QSqlQuery* calibration = d->statement(namesInstrument
            ? QStringLiteral("INSERT INTO calibrations (instrument_id, kind, started, started_utc, ended, ended_utc, "
                             "user_name, source, reason, digest, stored_at, profile, hardware_version) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                             "ON CONFLICT (digest) DO NOTHING RETURNING id")
            : QStringLiteral("INSERT INTO calibrations (instrument_id, kind, started, started_utc, ended, ended_utc, "
                             "user_name, source, reason, digest, stored_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                             "ON CONFLICT (digest) DO NOTHING RETURNING id"),
        &cause);
    if (calibration == nullptr)
        return rollBack();
    // These values follow the column order above; the last two are only bound from version 3 on.
    QVariant const fields[] = {instrumentKey, kindText(entry.kind), isoTime(entry.started), utcTime(entry.started),
        isoTime(ended), utcTime(ended), text(entry.user), text(entry.source), text(entry.reason),
        QString::fromLatin1(entry.digest), now, text(entry.instrument.profile), text(entry.instrument.hardwareVersion)};
    // 13 fields for version 3 and later, 11 below, dropping profile and hardware_version.
    int const fieldCount = int(std::size(fields)) - (namesInstrument ? 0 : 2);
    for (int i = 0; i < fieldCount; ++i)
        calibration->bindValue(i, fields[i]);
    if (!run(*calibration))
        return rollBack();
    // ON CONFLICT (digest) DO NOTHING returned no id: this rollback also undoes an instrument row
    // inserted by this call, and the cached statements are kept since nothing failed.
    if (!calibration->next()) {
        // The same content is stored already: nothing of this one is.
        calibration->finish();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        *added = Added::AlreadyStored;
        return true;
    }
    qint64 const calibrationKey = calibration->value(0).toLongLong();
    calibration->finish();

    // Rows in groups of a few hundred per statement.
    auto insertRows = [&](QString const& head, int columns, int rowCount, int perStatement, auto const& bindRow) {
        // 450 values at 200 per statement run as 200, 200 and 50 rows, the 50-row text being
        // cached as a statement of its own; no rows means no statement.
        for (int first = 0; first < rowCount; first += perStatement) {
            int const rows = qMin(perStatement, rowCount - first);
            QSqlQuery* query = d->statement(
                head + repeated(QStringLiteral("(%1)").arg(repeated(QStringLiteral("?"), columns)), rows), &cause);
            if (query == nullptr)
                return false;
            for (int row = 0; row < rows; ++row)
                bindRow(*query, row * columns, first + row);
            if (!run(*query))
                return false;
        }
        return true;
    };

    if (!insertRows(QStringLiteral("INSERT INTO calibration_values (calibration_id, key, found_value, left_value, "
                                   "found_not_read, left_not_read) VALUES "),
            6, entry.values.size(), kValueRowsPerStatement, [&](QSqlQuery& query, int at, int index) {
                CalibrationEntry::Value const& value = entry.values.at(index);
                query.bindValue(at, calibrationKey);
                query.bindValue(at + 1, text(value.key));
                query.bindValue(at + 2, integer(value.found));
                query.bindValue(at + 3, integer(value.left));
                query.bindValue(at + 4, value.foundNotRead);
                query.bindValue(at + 5, value.leftNotRead);
            }))
        return rollBack();

    if (!insertRows(
            QStringLiteral("INSERT INTO journal_lines (calibration_id, line_number, time, kind, text, json) VALUES "),
            6, entry.journal.size(), kJournalRowsPerStatement, [&](QSqlQuery& query, int at, int index) {
                CalibrationEntry::JournalLine const& line = entry.journal.at(index);
                query.bindValue(at, calibrationKey);
                // Line numbers start at 1 and follow the journal's order in the entry.
                query.bindValue(at + 1, index + 1);
                query.bindValue(at + 2, text(isoTime(line.time)));
                query.bindValue(at + 3, text(line.kind));
                query.bindValue(at + 4, text(line.text));
                // The JSON bytes are read as UTF-8 and stored as text.
                query.bindValue(at + 5, text(QString::fromUtf8(line.json)));
            }))
        return rollBack();

    // Stores below version 2 have no reports table, so the entry's reports are left out rather
    // than failing the entry.
    if (d->version >= 2) {
        for (QString const& report : entry.reports) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("INSERT INTO reports (calibration_id, file, written_at) VALUES (?, ?, ?)"));
            query.addBindValue(calibrationKey);
            query.addBindValue(text(report));
            query.addBindValue(now);
            if (!run(query))
                return rollBack();
        }
    }

    // A refused COMMIT is treated like any other failure and rolled back.
    if (!runText(QStringLiteral("COMMIT")))
        return rollBack();
    *added = Added::Stored;
    return true;
}

namespace {

// The instrument's `column` as its latest calibration that names it has it,
// else as its row has it since it was first seen (a store of schema version
// below 3 keeps it in the row only). The index on (instrument_id, started_utc)
// walks one instrument's calibrations from the latest back.
QString latestNamed(char const* column, int version)
{
    // For "profile" at version 3 or later this gives COALESCE((latest non-empty c.profile),
    // i.profile); below 3 just i.profile.
    QLatin1String const name(column);
    if (version < 3)
        return QStringLiteral("i.%1").arg(name);
    return QStringLiteral("COALESCE((SELECT c.%1 FROM calibrations c WHERE c.instrument_id = i.id AND c.%1 <> '' "
                          "ORDER BY c.started_utc DESC, c.id DESC LIMIT 1), i.%1)")
        .arg(name);
}

// The instruments with what the list shows, in one query however many there
// are; `where` narrows it to one. A store of schema version 1 keeps no
// intervals: every instrument has the default.
QString instrumentsQuery(QString const& where, int version)
{
    // The columns come out as serial, profile, hardware version, latest start, count of
    // calibrations and interval months, the order instrumentRow() reads them in; `where` sits
    // before ORDER BY so a single-instrument filter keeps the same shape.
    return QStringLiteral("SELECT i.serial, %1, %2, "
                          "(SELECT c.started FROM calibrations c WHERE c.instrument_id = i.id "
                          "ORDER BY c.started_utc DESC, c.id DESC LIMIT 1), "
                          "(SELECT COUNT(*) FROM calibrations c WHERE c.instrument_id = i.id), %3 "
                          "FROM instruments i %4 ORDER BY i.serial")
        .arg(latestNamed("profile", version), latestNamed("hardware_version", version),
            version >= 2 ? QStringLiteral("(SELECT n.months FROM instrument_intervals n WHERE n.instrument_id = i.id "
                                          "ORDER BY n.id DESC LIMIT 1)")
                         : QStringLiteral("NULL"),
            where);
}

HistoryStore::InstrumentRow instrumentRow(QSqlQuery const& query)
{
    HistoryStore::InstrumentRow row;
    row.serial = query.value(0).toString();
    row.profile = query.value(1).toString();
    row.hardwareVersion = query.value(2).toString();
    row.lastCalibration = timeOf(query.value(3));
    row.calibrations = query.value(4).toInt();
    // A NULL interval (none set, or a version 1 store) keeps the row's default months.
    if (!query.value(5).isNull())
        row.intervalMonths = query.value(5).toInt();
    // An instrument with no calibration gets no due date.
    if (row.lastCalibration.isValid())
        row.due = row.lastCalibration.date().addMonths(row.intervalMonths);
    return row;
}

} // namespace

bool HistoryStore::instruments(QList<InstrumentRow>* rows, QString* error) const
{
    rows->clear();
    if (!isOpen()) {
        *error = tr("the calibration history is not open");
        return false;
    }
    QString const sql = instrumentsQuery(QString(), d->version);
    QSqlQuery query(d->db());
    // Forward-only, since the rows are read once in order.
    query.setForwardOnly(true);
    if (!query.exec(sql)) {
        *error = tr("cannot read the instruments of %1: %2").arg(m_location.describe(), causeOf(query.lastError()));
        return false;
    }
    while (query.next())
        rows->append(instrumentRow(query));
    return true;
}

// Runs the same query as instruments() narrowed by serial, so the one row matches what the list
// shows for it.
bool HistoryStore::instrument(QString const& serial, InstrumentRow* row, QString* error) const
{
    if (!isOpen()) {
        *error = tr("the calibration history is not open");
        return false;
    }
    QString const sql = instrumentsQuery(QStringLiteral("WHERE i.serial = ?"), d->version);
    QSqlQuery query(d->db());
    query.prepare(sql);
    query.addBindValue(serial);
    if (!query.exec()) {
        *error = tr("cannot read the instrument %1 from %2: %3")
                     .arg(serial, m_location.describe(), causeOf(query.lastError()));
        return false;
    }
    // An unknown serial is an error, not an empty row.
    if (!query.next()) {
        *error = tr("no instrument with the serial number %1 in %2").arg(serial, m_location.describe());
        return false;
    }
    *row = instrumentRow(query);
    return true;
}

namespace {

// The id of an instrument by its serial; 0 with *error for an unknown one.
qint64 instrumentKey(QSqlDatabase const& db, QString const& serial, QString const& store, QString* error)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT id FROM instruments WHERE serial = ?"));
    query.addBindValue(serial);
    if (!query.exec()) {
        *error = HistoryStore::tr("cannot read the instrument %1 from %2: %3")
                     .arg(serial, store, causeOf(query.lastError()));
        return 0;
    }
    if (!query.next()) {
        *error = HistoryStore::tr("no instrument with the serial number %1 in %2").arg(serial, store);
        return 0;
    }
    // Callers treat 0 as the failure mark and read *error then.
    return query.value(0).toLongLong();
}

} // namespace

// The calibrations come out oldest first by UTC start, each with its number of values and the keys
// whose found and left values differ, listed in key order.
bool HistoryStore::calibrations(QString const& serial, QList<CalibrationRow>* rows, QString* error) const
{
    rows->clear();
    if (!isOpen()) {
        *error = tr("the calibration history is not open");
        return false;
    }
    QSqlDatabase const db = d->db();
    qint64 const key = instrumentKey(db, serial, m_location.describe(), error);
    if (key == 0)
        return false;
    // One walk over the instrument's values: their number and which changed.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The LEFT JOIN keeps calibrations without values as one row with NULL value columns, and
    // ordering by c.id after the start keeps one calibration's rows together.
    query.prepare(QStringLiteral("SELECT c.id, c.kind, c.started, c.ended, c.user_name, c.source, c.reason, v.key, "
                                 "v.found_value, v.left_value FROM calibrations c "
                                 "LEFT JOIN calibration_values v ON v.calibration_id = c.id "
                                 "WHERE c.instrument_id = ? ORDER BY c.started_utc, c.id, v.key"));
    query.addBindValue(key);
    if (!query.exec()) {
        *error = tr("cannot read the calibrations of %1 from %2: %3")
                     .arg(serial, m_location.describe(), causeOf(query.lastError()));
        return false;
    }
    while (query.next()) {
        qint64 const id = query.value(0).toLongLong();
        // A new row starts whenever the calibration id changes, which the ordering makes happen
        // exactly once per calibration.
        if (rows->isEmpty() || rows->constLast().id != id) {
            CalibrationRow row;
            row.id = id;
            row.kind = kindOf(query.value(1));
            row.started = timeOf(query.value(2));
            row.ended = timeOf(query.value(3));
            row.user = query.value(4).toString();
            row.source = query.value(5).toString();
            row.reason = query.value(6).toString();
            rows->append(row);
        }
        if (query.value(7).isNull())
            continue; // a calibration without values
        CalibrationRow& row = rows->last();
        ++row.values;
        // A value not read at one end is not a change.
        QVariant const found = query.value(8);
        QVariant const left = query.value(9);
        // found 10 and left 12 is a change; found 10 and left NULL, or both NULL, is not.
        if (!found.isNull() && !left.isNull() && found.toLongLong() != left.toLongLong())
            row.changedKeys.append(query.value(7).toString());
    }
    return true;
}

// One point per calibration holding the key, oldest first; found and left stay nullopt where not
// read.
bool HistoryStore::drift(QString const& serial, QString const& key, QList<DriftPoint>* points, QString* error) const
{
    points->clear();
    if (!isOpen()) {
        *error = tr("the calibration history is not open");
        return false;
    }
    QSqlDatabase const db = d->db();
    qint64 const instrumentId = instrumentKey(db, serial, m_location.describe(), error);
    if (instrumentId == 0)
        return false;
    QSqlQuery query(db);
    // The key is part of the join, so calibrations without that key give no point.
    query.prepare(QStringLiteral("SELECT c.id, c.started, c.kind, v.found_value, v.left_value FROM calibrations c "
                                 "JOIN calibration_values v ON v.calibration_id = c.id AND v.key = ? "
                                 "WHERE c.instrument_id = ? ORDER BY c.started_utc, c.id"));
    query.addBindValue(key);
    query.addBindValue(instrumentId);
    if (!query.exec()) {
        *error = tr("cannot read the drift of %1 of %2 from %3: %4")
                     .arg(key, serial, m_location.describe(), causeOf(query.lastError()));
        return false;
    }
    while (query.next()) {
        DriftPoint point;
        point.calibration = query.value(0).toLongLong();
        point.started = timeOf(query.value(1));
        point.kind = kindOf(query.value(2));
        point.found = optionalInteger(query.value(3));
        point.left = optionalInteger(query.value(4));
        points->append(point);
    }
    // A known instrument with no calibration holding the key is an error too, so callers never get
    // an empty list with success.
    if (points->isEmpty()) {
        *error = tr("no calibration of %1 in %2 holds the key \"%3\"").arg(serial, m_location.describe(), key);
        return false;
    }
    return true;
}

// The values left by the latest calibration starting strictly before `before`, or the latest of
// all for an invalid `before`; `when` may be null.
bool HistoryStore::lastValuesLeft(QString const& serial, QDateTime const& before, QMap<QString, qint64>* values,
    QDateTime* when, QString* error) const
{
    values->clear();
    if (when != nullptr)
        *when = QDateTime();
    if (!isOpen()) {
        *error = tr("the calibration history is not open");
        return false;
    }
    QSqlDatabase const db = d->db();
    QSqlQuery latest(db);
    latest.prepare(QStringLiteral("SELECT c.id, c.started FROM calibrations c JOIN instruments i "
                                  "ON i.id = c.instrument_id WHERE i.serial = ? AND c.started_utc < ? "
                                  "ORDER BY c.started_utc DESC, c.id DESC LIMIT 1"));
    latest.addBindValue(serial);
    // Past every stored time when no limit is given.
    latest.addBindValue(before.isValid() ? utcTime(before) : QStringLiteral("~"));
    if (!latest.exec()) {
        *error = tr("cannot read the last calibration of %1 from %2: %3")
                     .arg(serial, m_location.describe(), causeOf(latest.lastError()));
        return false;
    }
    // No earlier calibration is not an error: true with no values and an invalid when.
    if (!latest.next())
        return true;
    qint64 const calibration = latest.value(0).toLongLong();
    if (when != nullptr)
        *when = timeOf(latest.value(1));
    QSqlQuery query(db);
    // Only values actually left behind count; a key not read at the end is absent from the map
    // rather than present as 0.
    query.prepare(QStringLiteral(
        "SELECT key, left_value FROM calibration_values WHERE calibration_id = ? AND left_value IS NOT NULL"));
    query.addBindValue(calibration);
    if (!query.exec()) {
        *error = tr("cannot read the last calibration of %1 from %2: %3")
                     .arg(serial, m_location.describe(), causeOf(query.lastError()));
        return false;
    }
    while (query.next())
        values->insert(query.value(0).toString(), query.value(1).toLongLong());
    return true;
}

// Each call adds a row and never changes an earlier one; the newest by id is what the instrument
// list shows.
bool HistoryStore::setInterval(QString const& serial, int months, QString* error)
{
    if (!isOpen()) {
        *error = tr("the calibration history is not open");
        return false;
    }
    // Zero or negative months are refused before the store is touched.
    if (months < 1) {
        *error = tr("a calibration interval of %1 months is not possible; give 1 or more").arg(QString::number(months));
        return false;
    }
    if (d->version < 2) {
        *error = tr("%1 holds schema version %2, which keeps no intervals")
                     .arg(m_location.describe(), QString::number(d->version));
        return false;
    }
    QSqlDatabase const db = d->db();
    qint64 const key = instrumentKey(db, serial, m_location.describe(), error);
    if (key == 0)
        return false;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO instrument_intervals (instrument_id, months, set_at) VALUES (?, ?, ?)"));
    query.addBindValue(key);
    query.addBindValue(months);
    query.addBindValue(isoTime(QDateTime::currentDateTime()));
    if (!query.exec()) {
        *error = tr("cannot store the interval of %1 in %2: %3")
                     .arg(serial, m_location.describe(), causeOf(query.lastError()));
        return false;
    }
    return true;
}

bool HistoryStore::addReport(QByteArray const& digest, QString const& file, QString* error)
{
    if (!isOpen()) {
        *error = tr("the calibration history is not open");
        return false;
    }
    if (d->version < 2) {
        *error = tr("%1 holds schema version %2, which keeps no reports")
                     .arg(m_location.describe(), QString::number(d->version));
        return false;
    }
    QSqlQuery query(d->db());
    // INSERT ... SELECT finds the calibration by digest in the same statement, so an unknown
    // digest inserts nothing rather than failing.
    query.prepare(QStringLiteral("INSERT INTO reports (calibration_id, file, written_at) "
                                 "SELECT id, ?, ? FROM calibrations WHERE digest = ?"));
    query.addBindValue(text(file));
    query.addBindValue(isoTime(QDateTime::currentDateTime()));
    // Bound as Latin-1 text, the form add() stores the digest in.
    query.addBindValue(QString::fromLatin1(digest));
    if (!query.exec()) {
        *error = tr("cannot store the report %1 in %2: %3").arg(file, m_location.describe(), causeOf(query.lastError()));
        return false;
    }
    // No row inserted means no calibration with that digest.
    if (query.numRowsAffected() < 1) {
        *error = tr("cannot store the report %1 in %2: its calibration is not stored there").arg(file, m_location.describe());
        return false;
    }
    return true;
}

// One line per stored value, grouped by serial and then by calibration in start order;
// calibrations without values give no line.
bool HistoryStore::writeCsv(QIODevice* device, QString* error) const
{
    if (!isOpen()) {
        *error = tr("the calibration history is not open");
        return false;
    }
    QSqlQuery query(d->db());
    query.setForwardOnly(true);
    // Each row with the profile its calibration names, else the instrument's first.
    if (!query.exec(QStringLiteral(
            "SELECT i.serial, COALESCE(NULLIF(c.profile, ''), i.profile), c.id, c.kind, c.started, c.ended, c.user_name, v.key, v.found_value, "
            "v.left_value, v.found_not_read, v.left_not_read FROM calibration_values v "
            "JOIN calibrations c ON c.id = v.calibration_id JOIN instruments i ON i.id = c.instrument_id "
            "ORDER BY i.serial, c.started_utc, c.id, v.key"))) {
        *error = tr("cannot read the values of %1: %2").arg(m_location.describe(), causeOf(query.lastError()));
        return false;
    }
    // CRLF line ends, as RFC 4180 has them.
    QString csv = QStringLiteral(
        "serial,profile,calibration,kind,started,ended,user,key,found,left,found_not_read,left_not_read\r\n");
    // Writes what is buffered and empties the buffer; a short write is taken as a failure with the
    // device's message.
    auto flush = [&] {
        QByteArray const bytes = csv.toUtf8();
        csv.clear();
        if (device->write(bytes) != bytes.size()) {
            *error = tr("cannot write the CSV: %1").arg(device->errorString());
            return false;
        }
        return true;
    };
    while (query.next()) {
        QStringList const fields{csvField(query.value(0).toString(), true), csvField(query.value(1).toString(), true),
            QString::number(query.value(2).toLongLong()), query.value(3).toString(), query.value(4).toString(),
            query.value(5).toString(), csvField(query.value(6).toString(), true),
            csvField(query.value(7).toString(), true), csvNumber(query.value(8)), csvNumber(query.value(9)),
            query.value(10).toBool() ? QStringLiteral("1") : QStringLiteral("0"),
            query.value(11).toBool() ? QStringLiteral("1") : QStringLiteral("0")};
        csv += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
        // The buffer is written out once it passes 64 × 1024 characters, so memory stays bounded
        // however many values there are.
        if (csv.size() > 64 * 1024 && !flush())
            return false;
    }
    // next() also returns false when reading fails midway, so the error is checked here before the
    // rest is written as if complete.
    if (query.lastError().isValid()) {
        *error = tr("cannot read the values of %1: %2").arg(m_location.describe(), causeOf(query.lastError()));
        return false;
    }
    // Also writes the header alone when there are no values.
    return flush();
}

// Empty when either date is invalid or the due date is more than 30 days ahead.
QString HistoryStore::dueState(QDate const& due, QDate const& today)
{
    if (!due.isValid() || !today.isValid())
        return QString();
    // today one day after due is "overdue"; today equal to due is still "due".
    if (today > due)
        return tr("overdue");
    // With due 30 days ahead, due.addDays(-30) equals today, so it reads "due"; 31 days ahead it
    // reads empty.
    if (today >= due.addDays(-kDueWithinDays))
        return tr("due");
    return QString();
}
