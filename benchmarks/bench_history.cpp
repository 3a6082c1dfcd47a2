// The calibration history on a fleet: a service organisation's 10 000
// instruments with ten yearly calibrations of 54 values each, stored one
// calibration at a time through HistoryStore::add into SQLite and into
// PostgreSQL, against the same rows bulk-inserted by plain SQL into the same
// schema through the same driver; both ways are timed in the same run, in
// alternating chunks of instruments. Then what --history SN and --drift ask
// the store, on random instruments of the stored fleet, and the stores' sizes.
#include <QCoreApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "FigureTable.h"
#include "FleetGenerator.h"
#include "PlainHistoryInsert.h"
#include "history/HistoryStore.h"
#include "history/RecordsLocation.h"

namespace {

// Each generated instrument gets ten calibrations; the row and query checks below expect exactly
// this many.
constexpr int kCalibrations = 10;
// The fleet size whose figure names carry no size suffix.
constexpr int kFullFleet = 10000;
// The ingest figure passes when the module's total time is at most 1.5 times the plain SQL time.
constexpr double kIngestGoalRatio = 1.5;
// Both query figures pass when their median stays under 20 ms.
constexpr double kQueryGoalMs = 20;

// Takes the element at index size/2 after sorting, so for an even count it is the upper middle:
// {4, 1, 3, 2} sorts to 1, 2, 3, 4 and gives 3. Empty input gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void say(QString const& text)
{
    // Output goes to stderr and is flushed at once, so progress shows during a long run.
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
}

// A figure's name carries the fleet's size when it is not the full fleet.
QString figureName(QString const& base, QString const& engine, int instruments)
{
    QString name = QStringLiteral("%1_%2").arg(base, engine);
    // E.g. history_ingest and sqlite with 500 instruments give history_ingest_sqlite_500x10; with
    // 10 000 the name is just history_ingest_sqlite.
    if (instruments != kFullFleet)
        name += QStringLiteral("_%1x%2").arg(instruments).arg(kCalibrations);
    return name;
}

// One engine's results: seconds summed over every chunk for each way, both stores' sizes in bytes,
// and each query call's time in milliseconds for the medians.
struct Ingest
{
    double moduleSeconds = 0;
    double baselineSeconds = 0;
    qint64 moduleBytes = 0;
    qint64 baselineBytes = 0;
    std::vector<double> calibrationsMs;
    std::vector<double> driftMs;
};

// Stores the fleet both ways in alternating chunks, then queries the module's
// store and measures both stores. False with *error when anything failed or
// the two stores do not hold the same rows.
bool run(RecordsLocation const& moduleLocation, RecordsLocation const& baselineLocation, int instruments, int chunk,
    int queries, Ingest* result, QString* error)
{
    FleetGenerator const fleet(kCalibrations);
    HistoryStore store;
    {
        // The baseline's schema is the one the store creates.
        HistoryStore schema;
        // A HistoryStore opened on the baseline location lays down the schema there; it goes out
        // of scope before the plain connection writes to that location.
        if (!schema.open(baselineLocation, error))
            return false;
    }
    if (!store.open(moduleLocation, error))
        return false;
    PlainHistoryInsert plain;
    if (!plain.open(baselineLocation, error))
        return false;

    QElapsedTimer clock;
    // E.g. 10 000 instruments with a chunk of 1000 give ten rounds; last is capped at the fleet
    // size, so a final chunk may be short.
    for (int first = 0, round = 0; first < instruments; first += chunk, ++round) {
        int const last = std::min(instruments, first + chunk);
        QList<QList<CalibrationEntry>> entries;
        // The chunk's entries are generated before either clock starts, so neither way is charged
        // for generating them.
        for (int index = first; index < last; ++index)
            entries.append(fleet.instrument(index));

        auto const moduleChunk = [&] {
            clock.start();
            for (QList<CalibrationEntry> const& calibrations : qAsConst(entries)) {
                for (CalibrationEntry const& entry : calibrations) {
                    // Starts as AlreadyStored, so anything other than an explicit Stored from add
                    // counts as a failure; every entry of the fleet is new to the store.
                    HistoryStore::Added added = HistoryStore::Added::AlreadyStored;
                    if (!store.add(entry, &added, error))
                        return false;
                    if (added != HistoryStore::Added::Stored) {
                        *error = QStringLiteral("%1 was taken for stored already").arg(entry.source);
                        return false;
                    }
                }
            }
            result->moduleSeconds += clock.nsecsElapsed() / 1e9;
            return true;
        };
        auto const baselineChunk = [&] {
            clock.start();
            for (QList<CalibrationEntry> const& calibrations : qAsConst(entries)) {
                // One insert call, and so one transaction, per instrument's calibrations.
                if (!plain.insert(calibrations, error))
                    return false;
            }
            result->baselineSeconds += clock.nsecsElapsed() / 1e9;
            return true;
        };
        // Turn about, so neither side always meets a warm cache or a busy disk.
        bool const ok = (round % 2 == 0) ? moduleChunk() && baselineChunk() : baselineChunk() && moduleChunk();
        if (!ok)
            return false;
        // The seconds printed are running totals up to this chunk.
        say(QStringLiteral("  %1 instruments: module %2 s, plain SQL %3 s")
                .arg(last)
                .arg(result->moduleSeconds, 0, 'f', 1)
                .arg(result->baselineSeconds, 0, 'f', 1));
    }

    // Both ways must have stored the same: every value of every calibration.
    qint64 const expected = qint64(instruments) * kCalibrations * FleetGenerator::keys().size();
    // Expected is instruments × 10 calibrations × the key count; rows() gives -1 on failure, which
    // never matches, and any message it left is appended.
    qint64 const baselineValues = plain.rows(QStringLiteral("calibration_values"), error);
    if (baselineValues != expected) {
        *error = QStringLiteral("the plain store holds %1 values, not %2 %3")
                     .arg(QString::number(baselineValues), QString::number(expected), *error);
        return false;
    }

    // A server that has caught up with the load: without statistics its
    // planner takes the fleet for empty and scans whole tables.
    {
        // The module's database is analysed through a separate plain connection that closes at the
        // end of this scope; on SQLite both calls return true without work.
        PlainHistoryInsert statistics;
        if (!plain.updateStatistics(error) || !statistics.open(moduleLocation, error)
            || !statistics.updateStatistics(error))
            return false;
    }

    // What --history SN and --drift KEY --serial SN ask, on random instruments.
    quint64 pick = 0x2545f4914f6cdd1dULL;
    // A 64-bit xorshift step from a fixed seed, so every run asks about the same instruments and
    // keys in the same order; the remainder brings each number below the bound.
    auto const randomIndex = [&pick](quint64 below) {
        pick ^= pick << 13;
        pick ^= pick >> 7;
        pick ^= pick << 17;
        return int(pick % below);
    };
    QStringList const& keys = FleetGenerator::keys();
    for (int query = 0; query < queries; ++query) {
        // Each round draws twice: first the instrument, then the key.
        QString const serial = FleetGenerator::serial(randomIndex(quint64(instruments)));
        QList<HistoryStore::CalibrationRow> rows;
        // Only the store call is timed, and the time is recorded before the result is checked.
        clock.start();
        bool ok = store.calibrations(serial, &rows, error);
        result->calibrationsMs.push_back(clock.nsecsElapsed() / 1e6);
        // Each instrument holds exactly ten calibrations, so any other count fails the run.
        if (!ok || rows.size() != kCalibrations) {
            *error = QStringLiteral("%1: %2 calibrations %3").arg(serial, QString::number(rows.size()), *error);
            return false;
        }
        QString const key = keys.at(randomIndex(quint64(keys.size())));
        QList<HistoryStore::DriftPoint> points;
        clock.start();
        ok = store.drift(serial, key, &points, error);
        result->driftMs.push_back(clock.nsecsElapsed() / 1e6);
        // A drift series has one point per calibration for the chosen key.
        if (!ok || points.size() != kCalibrations) {
            *error = QStringLiteral("%1 %2: %3 points %4").arg(serial, key, QString::number(points.size()), *error);
            return false;
        }
    }
    // Both connections close here; the rows and sizes are then read through fresh connections.
    store.close();
    plain.close();

    // The module's values are counted and its size taken through a plain connection, the same way
    // the baseline's values were counted.
    PlainHistoryInsert measure;
    if (!measure.open(moduleLocation, error))
        return false;
    qint64 const moduleValues = measure.rows(QStringLiteral("calibration_values"), error);
    if (moduleValues != expected) {
        *error = QStringLiteral("the store holds %1 values, not %2 %3")
                     .arg(QString::number(moduleValues), QString::number(expected), *error);
        return false;
    }
    result->moduleBytes = measure.sizeBytes(error);
    measure.close();
    // The baseline is reopened after the close above so its size can be measured.
    if (!plain.open(baselineLocation, error))
        return false;
    result->baselineBytes = plain.sizeBytes(error);
    // sizeBytes gives -1 on a PostgreSQL failure, and a SQLite store with no files sums to 0, so
    // both make the run fail.
    return result->moduleBytes > 0 && result->baselineBytes > 0;
}

void addFigures(FigureTable* table, QString const& engine, int instruments, Ingest const& ingest)
{
    // Module time over baseline time: e.g. 30 s against 25 s gives 1.2, within the 1.5 goal.
    double const ratio = ingest.moduleSeconds / ingest.baselineSeconds;
    table->add(figureName(QStringLiteral("history_ingest"), engine, instruments), ingest.moduleSeconds,
        ingest.baselineSeconds, QStringLiteral("s"), 1, QStringLiteral("<=1.5"), ratio <= kIngestGoalRatio);
    // The query figures use the median over all calls, so a few slow calls do not move them.
    double const calibrations = median(ingest.calibrationsMs);
    table->add(figureName(QStringLiteral("history_query_calibrations"), engine, instruments), calibrations,
        kQueryGoalMs, QStringLiteral("ms"), 2, QStringLiteral("<1"), calibrations < kQueryGoalMs);
    double const drift = median(ingest.driftMs);
    table->add(figureName(QStringLiteral("history_query_drift"), engine, instruments), drift, kQueryGoalMs,
        QStringLiteral("ms"), 2, QStringLiteral("<1"), drift < kQueryGoalMs);
    // Sizes in megabytes of 10^6 bytes; this figure is only reported and always passes.
    table->add(figureName(QStringLiteral("history_size"), engine, instruments), ingest.moduleBytes / 1e6,
        ingest.baselineBytes / 1e6, QStringLiteral("MB"), 1, QStringLiteral("reported"), true);
}

// A key=value connection to the server's database `name`, as the server's
// administrator.
QString connectionTo(RecordsLocation const& server, QString const& name)
{
    // Host and database are always written; port and user are added only when set, e.g. host=h
    // dbname=fleet_plain port=5433 user=u.
    QString text = QStringLiteral("host=%1 dbname=%2").arg(server.host(), name);
    if (server.port() > 0)
        text += QStringLiteral(" port=%1").arg(server.port());
    if (!server.userName().isEmpty())
        text += QStringLiteral(" user=%1").arg(server.userName());
    return text;
}

// A fresh, empty database on the server, made over its maintenance database.
bool freshDatabase(RecordsLocation const& server, QString const& name, RecordsLocation* location, QString* error)
{
    // A fixed connection name that each call adds and removes, so the two calls in turn can reuse
    // it.
    QString const connection = QStringLiteral("maintenance");
    bool ok = false;
    {
        // The handle lives in this inner scope so it is destroyed before removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(server.host());
        if (server.port() > 0)
            db.setPort(server.port());
        // The server's maintenance database is used because PostgreSQL will not drop a database
        // while the session is connected to it.
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setUserName(server.userName());
        db.setPassword(server.password());
        if (!db.open()) {
            *error = QStringLiteral("%1: %2").arg(server.describe(), db.lastError().text());
        } else {
            QSqlQuery query(db);
            // A database of the same name from an earlier run is dropped first, so each run starts
            // from an empty one; CREATE runs only if DROP succeeded.
            ok = query.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name))
                && query.exec(QStringLiteral("CREATE DATABASE %1").arg(name));
            if (!ok)
                *error = QStringLiteral("%1: %2").arg(name, query.lastError().text());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    // The new database's location is built from key=value text that names it, which the store and
    // the plain inserts then connect to.
    return ok && RecordsLocation::parse(connectionTo(server, name), location, error);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ingest of a fleet into the calibration history, its queries "
                                                    "and its size, against plain SQL"));
    parser.addHelpOption();
    QCommandLineOption const folderOption(QStringLiteral("folder"),
        QStringLiteral("Where the SQLite stores go (default: a new folder in the current one)."),
        QStringLiteral("dir"));
    QCommandLineOption const serverOption(QStringLiteral("postgresql"),
        QStringLiteral("A PostgreSQL server's administrator connection as key=value text (host=... port=... "
                       "dbname=... user=...); the stores are new databases on it. Without it only SQLite is "
                       "measured."),
        QStringLiteral("options"));
    QCommandLineOption const instrumentsOption(QStringLiteral("instruments"),
        QStringLiteral("Instruments of the SQLite fleet (default %1).").arg(kFullFleet), QStringLiteral("n"),
        QString::number(kFullFleet));
    QCommandLineOption const serverInstrumentsOption(QStringLiteral("postgresql-instruments"),
        QStringLiteral("Instruments of the PostgreSQL fleet (default %1).").arg(kFullFleet), QStringLiteral("n"),
        QString::number(kFullFleet));
    QCommandLineOption const chunkOption(QStringLiteral("chunk"),
        QStringLiteral("Instruments a turn of each way (default 1000)."), QStringLiteral("n"),
        QStringLiteral("1000"));
    QCommandLineOption const queriesOption(QStringLiteral("queries"),
        QStringLiteral("Calls of each query (default 200)."), QStringLiteral("n"), QStringLiteral("200"));
    parser.addOptions({folderOption, serverOption, instrumentsOption, serverInstrumentsOption, chunkOption,
        queriesOption});
    parser.process(app);
    // toInt gives 0 for text that is not a number, and the check below rejects that along with
    // negatives.
    int const instruments = parser.value(instrumentsOption).toInt();
    int const serverInstruments = parser.value(serverInstrumentsOption).toInt();
    int const chunk = parser.value(chunkOption).toInt();
    int const queries = parser.value(queriesOption).toInt();
    if (instruments < 1 || serverInstruments < 1 || chunk < 1 || queries < 1) {
        say(QStringLiteral("instruments, chunk and queries must be whole numbers above 0"));
        // Exit code 2 is for unusable arguments and 1 for failures during the run.
        return 2;
    }

    QString folder = parser.value(folderOption);
    if (folder.isEmpty())
        folder = QDir::current().filePath(QStringLiteral("history-fleet"));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        say(QStringLiteral("cannot make the folder %1").arg(folder));
        return 1;
    }

    FigureTable table;
    QString error;
    {
        QString const modulePath = QDir(folder).filePath(QStringLiteral("fleet-module.sqlite"));
        QString const baselinePath = QDir(folder).filePath(QStringLiteral("fleet-plain.sqlite"));
        // Stores from an earlier run and their -wal, -shm and -journal side files are removed, so
        // both SQLite stores start empty; a missing file is simply skipped.
        for (QString const& path : {modulePath, baselinePath}) {
            for (QString const& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                     QStringLiteral("-journal")})
                QFile::remove(path + suffix);
        }
        say(QStringLiteral("SQLite: %1 instruments x %2 calibrations x %3 values")
                .arg(instruments)
                .arg(kCalibrations)
                .arg(FleetGenerator::keys().size()));
        Ingest ingest;
        if (!run(RecordsLocation::sqlite(modulePath), RecordsLocation::sqlite(baselinePath), instruments, chunk,
                queries, &ingest, &error)) {
            say(QStringLiteral("SQLite: %1").arg(error));
            return 1;
        }
        addFigures(&table, QStringLiteral("sqlite"), instruments, ingest);
        table.print();
        // A new table, so the PostgreSQL figures print on their own.
        table = FigureTable();
    }

    QString const serverText = parser.value(serverOption);
    if (!serverText.isEmpty()) {
        RecordsLocation server;
        RecordsLocation moduleLocation;
        RecordsLocation baselineLocation;
        // A text that parses but names another engine is refused here; a failed parse leaves its
        // own message in error, and the next check acts on it.
        if (RecordsLocation::parse(serverText, &server, &error) && server.engine() != RecordsLocation::Engine::PostgreSQL)
            error = QStringLiteral("%1 is not a PostgreSQL server").arg(serverText);
        // Two fresh databases, one for each way, filled with the same chunking as SQLite but with
        // their own fleet size.
        if (!error.isEmpty() || !freshDatabase(server, QStringLiteral("fleet_module"), &moduleLocation, &error)
            || !freshDatabase(server, QStringLiteral("fleet_plain"), &baselineLocation, &error)) {
            say(QStringLiteral("PostgreSQL: %1").arg(error));
            return 1;
        }
        say(QStringLiteral("PostgreSQL: %1 instruments x %2 calibrations x %3 values")
                .arg(serverInstruments)
                .arg(kCalibrations)
                .arg(FleetGenerator::keys().size()));
        Ingest ingest;
        if (!run(moduleLocation, baselineLocation, serverInstruments, chunk, queries, &ingest, &error)) {
            say(QStringLiteral("PostgreSQL: %1").arg(error));
            return 1;
        }
        addFigures(&table, QStringLiteral("postgresql"), serverInstruments, ingest);
        table.print();
    }
    return 0;
}
