#include <QBuffer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>
#include <vector>

#include "history/HistoryStore.h"
#include "history/RecordsLocation.h"
#include "support/HistoryTestDatabase.h"

namespace {

QDateTime const kFirst(QDate(2024, 3, 4), QTime(9, 15, 30), Qt::OffsetFromUTC, 3600);

// An entry of `values` values (found = left = index, except every fifth left
// one higher) and `lines` journal lines.
CalibrationEntry makeEntry(
    QString const& serial, QDateTime const& started, QString const& digest, int values = 4, int lines = 3)
{
    CalibrationEntry entry;
    entry.instrument = {serial, QStringLiteral("nt3-full"), QStringLiteral("HW 3.2")};
    entry.kind = CalibrationEntry::Kind::Session;
    entry.started = started;
    entry.ended = started.addSecs(600);
    entry.user = QStringLiteral("tester");
    entry.source = QStringLiteral("/records/%1.jsonl").arg(digest);
    entry.digest = digest.toLatin1();
    for (int i = 0; i < values; ++i) {
        CalibrationEntry::Value value;
        value.key = QStringLiteral("Key %1").arg(i, 3, 10, QLatin1Char('0'));
        value.found = i;
        value.left = i % 5 == 0 ? i + 1 : i;
        entry.values.append(value);
    }
    for (int i = 0; i < lines; ++i) {
        entry.journal.append({started.addSecs(i), i == 0 ? QStringLiteral("start") : QStringLiteral("log"),
            QStringLiteral("line %1").arg(i), QStringLiteral("{\"n\":%1}").arg(i).toUtf8()});
    }
    entry.reports << QStringLiteral("/records/%1.pdf").arg(digest);
    return entry;
}

} // namespace

class TestHistoryStore : public QObject
{
    Q_OBJECT

private:
    static void engines()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
    }

    // A fresh store of the row's engine, or a failed test saying why.
    static bool fresh(HistoryTestDatabase* database)
    {
        QFETCH(QString, engine);
        QString error;
        bool const ok = database->create(HistoryTestDatabase::engineNamed(engine), &error);
        if (!ok)
            qWarning("%s", qPrintable(error));
        return ok;
    }

    static qint64 rows(RecordsLocation const& location, char const* table)
    {
        return HistoryTestDatabase::count(
            location, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    }

private slots:
    void parseLocation_data();
    void parseLocation();

    void createAndMigrate_data() { engines(); }
    void createAndMigrate();
    void refusesNewerSchema_data() { engines(); }
    void refusesNewerSchema();
    void refusesSomeoneElsesTables_data() { engines(); }
    void refusesSomeoneElsesTables();
    void refusesBadSqliteFile_data();
    void refusesBadSqliteFile();
    void lockedSqliteFile();
    void refusedByServer_data();
    void refusedByServer();

    void concurrentFirstOpens_data() { engines(); }
    void concurrentFirstOpens();
    void storedWholeOrNotAtAll_data() { engines(); }
    void storedWholeOrNotAtAll();
    void sameContentStoredOnce_data() { engines(); }
    void sameContentStoredOnce();
    void reportsOfStoredCalibrations_data() { engines(); }
    void reportsOfStoredCalibrations();
    void queries_data() { engines(); }
    void queries();
    void profileOfLatestCalibration_data() { engines(); }
    void profileOfLatestCalibration();
    void dueDates_data() { engines(); }
    void dueDates();
    void dueState_data();
    void dueState();
    void csv_data() { engines(); }
    void csv();

    void benchRoleInsertsAndReadsOnly();
    void benchRoleCannotMigrate();
};

void TestHistoryStore::parseLocation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("engine"); // RecordsLocation::Engine; None: refused
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("errorPart");

    int const none = int(RecordsLocation::Engine::None);
    int const sqlite = int(RecordsLocation::Engine::SQLite);
    int const pg = int(RecordsLocation::Engine::PostgreSQL);
    QString const x;
    QTest::newRow("absolute path") << "/var/lib/records.sqlite" << sqlite << x << 0 << x << x << x << x;
    QTest::newRow("relative path with =") << "out/a=b.sqlite" << sqlite << x << 0 << x << x << x << x;
    QTest::newRow("url, everything") << "postgresql://bench:s%40cret@db.example:5433/history?sslmode=require" << pg
                                     << "db.example" << 5433 << "history"
                                     << "bench"
                                     << "s@cret" << x;
    QTest::newRow("url, socket folder") << "postgresql://postgres@%2Ftmp%2Fpg:5433/db" << pg << "/tmp/pg" << 5433
                                        << "db"
                                        << "postgres" << x << x;
    QTest::newRow("url, host only") << "postgres://server/records" << pg << "server" << 0 << "records" << x << x << x;
    QTest::newRow("url, ipv6") << "postgresql://[::1]:6000/records" << pg << "::1" << 6000 << "records" << x << x << x;
    QTest::newRow("key=value") << "host=/tmp/pg port=5433 dbname=history user=bench password='a b' connect_timeout=2"
                               << pg << "/tmp/pg" << 5433 << "history"
                               << "bench"
                               << "a b" << x;
    QTest::newRow("empty") << "  " << none << x << 0 << x << x << x << "empty";
    QTest::newRow("url without database")
        << "postgresql://server:5432" << none << x << 0 << x << x << x << "names no database";
    QTest::newRow("url, bad port") << "postgresql://server:54x/db" << none << x << 0 << x << x << x << "54x";
    QTest::newRow("url, port too large") << "postgresql://server:70000/db" << none << x << 0 << x << x << x << "70000";
    QTest::newRow("other scheme") << "mysql://server/db" << none << x << 0 << x << x << x << "mysql";
    QTest::newRow("web address") << "http://server/db" << none << x << 0 << x << x << x << "http";
    QTest::newRow("key=value without host")
        << "dbname=history user=bench" << none << x << 0 << x << x << x << "no host";
    QTest::newRow("key=value without database")
        << "host=server user=bench" << none << x << 0 << x << x << x << "no database";
    QTest::newRow("key=value, unknown key")
        << "host=server dbname=h colour=red" << none << x << 0 << x << x << x << "colour";
    QTest::newRow("key=value, garbled") << "host=server dbname=h junk" << none << x << 0 << x << x << x << "junk";
    QTest::newRow("key=value, open quote") << "host=server dbname='h" << none << x << 0 << x << x << x << "quote";
}

void TestHistoryStore::parseLocation()
{
    QFETCH(QString, text);
    QFETCH(int, engine);
    RecordsLocation location;
    QString error;
    bool const ok = RecordsLocation::parse(text, &location, &error);
    QCOMPARE(ok, engine != int(RecordsLocation::Engine::None));
    if (!ok) {
        QFETCH(QString, errorPart);
        QVERIFY2(error.contains(errorPart), qPrintable(error));
        return;
    }
    QCOMPARE(int(location.engine()), engine);
    if (location.engine() == RecordsLocation::Engine::SQLite) {
        QCOMPARE(location.path(), text);
        QCOMPARE(location.describe(), text);
        return;
    }
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QCOMPARE(location.host(), host);
    QCOMPARE(location.port(), port);
    QCOMPARE(location.databaseName(), database);
    QCOMPARE(location.userName(), user);
    QCOMPARE(location.password(), password);
    QVERIFY(location.describe().startsWith(QStringLiteral("PostgreSQL database %1 on %2").arg(database, host)));
    if (!password.isEmpty())
        QVERIFY(!location.describe().contains(password));
}

void TestHistoryStore::createAndMigrate()
{
    HistoryTestDatabase database;
    QVERIFY(fresh(&database));
    QString error;
    {
        HistoryStore store;
        QVERIFY2(store.open(database.location(), &error, 1), qPrintable(error));
        QCOMPARE(store.schemaVersion(), 1);
        HistoryStore::Added added;
        QVERIFY2(store.add(makeEntry(QStringLiteral("SN-1"), kFirst, QStringLiteral("d1")), &added, &error),
            qPrintable(error));
        // Version 1 keeps no intervals: every instrument has the default.
        QVERIFY(!store.setInterval(QStringLiteral("SN-1"), 6, &error));
        QList<HistoryStore::InstrumentRow> instruments;
        QVERIFY2(store.instruments(&instruments, &error), qPrintable(error));
        QCOMPARE(instruments.size(), 1);
        QCOMPARE(instruments.at(0).intervalMonths, HistoryStore::DefaultIntervalMonths);
    }
    QCOMPARE(rows(database.location(), "schema_version"), 1);

    HistoryStore store;
    QVERIFY2(store.open(database.location(), &error), qPrintable(error));
    QCOMPARE(store.schemaVersion(), 3);
    QCOMPARE(rows(database.location(), "schema_version"), 3);
    QList<HistoryStore::CalibrationRow> calibrations;
    QVERIFY2(store.calibrations(QStringLiteral("SN-1"), &calibrations, &error), qPrintable(error));
    QCOMPARE(calibrations.size(), 1);
    QCOMPARE(calibrations.at(0).values, 4);
    QCOMPARE(calibrations.at(0).started, kFirst);
    QCOMPARE(calibrations.at(0).started.offsetFromUtc(), 3600);
    QCOMPARE(rows(database.location(), "journal_lines"), 3);
    QVERIFY2(store.setInterval(QStringLiteral("SN-1"), 6, &error), qPrintable(error));
    // The calibration stored before names nothing of the instrument; its row still does.
    QCOMPARE(HistoryTestDatabase::count(database.location(),
                 QStringLiteral("SELECT COUNT(*) FROM calibrations WHERE profile = '' AND hardware_version = ''")),
        1);
    HistoryStore::InstrumentRow row;
    QVERIFY2(store.instrument(QStringLiteral("SN-1"), &row, &error), qPrintable(error));
    QCOMPARE(row.profile, QStringLiteral("nt3-full"));
    QCOMPARE(row.hardwareVersion, QStringLiteral("HW 3.2"));

    // Reopening an up-to-date store changes nothing.
    store.close();
    QVERIFY2(store.open(database.location(), &error), qPrintable(error));
    QCOMPARE(rows(database.location(), "schema_version"), 3);
}

void TestHistoryStore::refusesNewerSchema()
{
    HistoryTestDatabase database;
    QVERIFY(fresh(&database));
    QString error;
    {
        HistoryStore store;
        QVERIFY2(store.open(database.location(), &error), qPrintable(error));
    }
    QVERIFY2(HistoryTestDatabase::exec(database.location(),
                 QStringLiteral("INSERT INTO schema_version (version, applied_at) VALUES (4, 'later')"), &error),
        qPrintable(error));
    HistoryStore store;
    QVERIFY(!store.open(database.location(), &error));
    QVERIFY(!store.isOpen());
    QVERIFY2(error.contains(database.location().describe()), qPrintable(error));
    QVERIFY2(
        error.contains(QStringLiteral("schema version 4, newer than this program knows (3); use a newer workbench")),
        qPrintable(error));
}

void TestHistoryStore::refusesSomeoneElsesTables()
{
    HistoryTestDatabase database;
    QVERIFY(fresh(&database));
    QString error;
    QVERIFY2(HistoryTestDatabase::exec(database.location(), QStringLiteral("CREATE TABLE parts (id INTEGER)"), &error),
        qPrintable(error));
    HistoryStore store;
    QVERIFY(!store.open(database.location(), &error));
    QVERIFY2(error.contains(QStringLiteral("not a calibration history (parts)")), qPrintable(error));
    // Nothing of ours was created beside them.
    QVERIFY(!HistoryTestDatabase::exec(database.location(), QStringLiteral("SELECT * FROM schema_version"), &error));
    QVERIFY(!HistoryTestDatabase::exec(database.location(), QStringLiteral("SELECT * FROM instruments"), &error));
}

void TestHistoryStore::refusesBadSqliteFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    QTest::newRow("not a database") << "text"
                                    << "not a database";
    QTest::newRow("folder is a file") << "under a file"
                                      << "cannot create the folder";
    QTest::newRow("a folder") << "folder"
                              << "is a folder";
}

void TestHistoryStore::refusesBadSqliteFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("records.sqlite"));
    QFile text(folder.filePath(QStringLiteral("notes.txt")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    if (kind == QLatin1String("text"))
        path = text.fileName();
    else if (kind == QLatin1String("under a file"))
        path = text.fileName() + QStringLiteral("/records.sqlite");
    else
        path = folder.path();

    HistoryStore store;
    QString error;
    QVERIFY(!store.open(RecordsLocation::sqlite(path), &error));
    QVERIFY2(error.contains(path) && error.contains(cause), qPrintable(error));
    QVERIFY(text.open(QIODevice::ReadOnly));
    QCOMPARE(text.readAll(), QByteArray(4096, 'x'));
}

void TestHistoryStore::lockedSqliteFile()
{
    QTemporaryDir folder;
    QString const path = folder.filePath(QStringLiteral("records.sqlite"));
    RecordsLocation const location = RecordsLocation::sqlite(path);
    QString error;
    {
        // Another program holds the file in an exclusive transaction.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(path);
        QVERIFY(other.open());
        QSqlQuery query(other);
        QVERIFY(
            query.exec(QStringLiteral("CREATE TABLE schema_version (version INTEGER PRIMARY KEY, applied_at TEXT)")));
        QVERIFY(query.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO schema_version VALUES (1, 'now')")));

        HistoryStore store;
        QVERIFY(!store.open(location, &error));
        QVERIFY2(error.contains(path) && error.contains(QStringLiteral("locked")), qPrintable(error));
        QVERIFY(query.exec(QStringLiteral("ROLLBACK")));
        QVERIFY(query.exec(QStringLiteral("DROP TABLE schema_version")));

        // Open, and a writer elsewhere holds the file while this bench stores.
        QVERIFY2(store.open(location, &error), qPrintable(error));
        QVERIFY(query.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO schema_version VALUES (9, 'now')")));
        HistoryStore::Added added;
        QVERIFY(!store.add(makeEntry(QStringLiteral("SN-1"), kFirst, QStringLiteral("d1")), &added, &error));
        QVERIFY2(error.contains(path) && error.contains(QStringLiteral("locked")), qPrintable(error));
        QVERIFY(query.exec(QStringLiteral("ROLLBACK")));
        QVERIFY2(store.add(makeEntry(QStringLiteral("SN-1"), kFirst, QStringLiteral("d1")), &added, &error),
            qPrintable(error));
        QCOMPARE(added, HistoryStore::Added::Stored);
        query.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
}

void TestHistoryStore::refusedByServer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    QTest::newRow("no server") << "no server"
                               << "No such file";
    QTest::newRow("wrong password") << "wrong password"
                                    << "password authentication failed";
    QTest::newRow("missing database") << "missing database"
                                      << "does not exist";
}

void TestHistoryStore::refusedByServer()
{
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    RecordsLocation server;
    QString error;
    QVERIFY2(HistoryTestDatabase::serverLocation(&server, &error), qPrintable(error));
    QTemporaryDir empty;
    QString text;
    if (kind == QLatin1String("no server"))
        text = QStringLiteral("host='%1' port=5432 dbname=history user=bench password=hidden-word").arg(empty.path());
    else if (kind == QLatin1String("wrong password"))
        text = QStringLiteral("host='%1' port=%2 dbname=postgres user=%3 password=hidden-word")
                   .arg(server.host(), QString::number(server.port()), QLatin1String(HistoryStore::BenchRole));
    else
        text = QStringLiteral("host='%1' port=%2 dbname=loncal_nowhere user=%3")
                   .arg(server.host(), QString::number(server.port()), server.userName());
    RecordsLocation location;
    QVERIFY2(RecordsLocation::parse(text, &location, &error), qPrintable(error));
    HistoryStore store;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!store.open(location, &error));
    QVERIFY(timer.elapsed() < 15000);
    QVERIFY2(error.contains(location.describe()) && error.contains(QStringLiteral("PostgreSQL database"))
            && error.contains(cause),
        qPrintable(error));
    QVERIFY2(!error.contains(QStringLiteral("hidden-word")), qPrintable(error));
}

void TestHistoryStore::concurrentFirstOpens()
{
    HistoryTestDatabase database;
    QVERIFY(fresh(&database));
    RecordsLocation const location = database.location();
    // Eight benches open the empty store at once, then each stores its own
    // calibration of one new instrument and the same document.
    constexpr int benches = 8;
    std::atomic<int> opened{0};
    std::atomic<int> stored{0};
    std::atomic<int> alreadyStored{0};
    QStringList errors;
    QMutex errorLock;
    std::vector<std::thread> threads;
    for (int bench = 0; bench < benches; ++bench) {
        threads.emplace_back([&, bench] {
            HistoryStore store;
            QString error;
            auto note = [&] {
                QMutexLocker locker(&errorLock);
                errors << error;
            };
            if (!store.open(location, &error))
                return note();
            ++opened;
            for (QString const& digest : {QStringLiteral("bench-%1").arg(bench), QStringLiteral("shared")}) {
                HistoryStore::Added added;
                if (!store.add(makeEntry(QStringLiteral("SN-1"), kFirst.addDays(bench), digest), &added, &error))
                    return note();
                ++(added == HistoryStore::Added::Stored ? stored : alreadyStored);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    QCOMPARE(opened.load(), benches);
    QCOMPARE(stored.load(), benches + 1);
    QCOMPARE(alreadyStored.load(), benches - 1);
    QCOMPARE(rows(location, "schema_version"), 3);
    QCOMPARE(rows(location, "instruments"), 1);
    QCOMPARE(rows(location, "calibrations"), benches + 1);
    QCOMPARE(rows(location, "calibration_values"), 4 * (benches + 1));
}

void TestHistoryStore::storedWholeOrNotAtAll()
{
    HistoryTestDatabase database;
    QVERIFY(fresh(&database));
    RecordsLocation const location = database.location();
    HistoryStore store;
    QString error;
    QVERIFY2(store.open(location, &error), qPrintable(error));
    // 450 values and 250 lines take several statements each; the last one refused is the commit.
    CalibrationEntry const entry = makeEntry(QStringLiteral("SN-9"), kFirst, QStringLiteral("whole"), 450, 250);
    HistoryStore::Added added;
    for (int after : {1, 2, 3, 4, 5, 7, 9, 10}) {
        store.failAddAfterStatements(after);
        QVERIFY2(!store.add(entry, &added, &error), qPrintable(QString::number(after)));
        QVERIFY2(error.contains(QStringLiteral("injected")) && error.contains(location.describe()), qPrintable(error));
        for (char const* table : {"instruments", "calibrations", "calibration_values", "journal_lines", "reports"})
            QCOMPARE(rows(location, table), 0);
    }
    QVERIFY2(store.add(entry, &added, &error), qPrintable(error));
    QCOMPARE(added, HistoryStore::Added::Stored);
    QCOMPARE(rows(location, "calibration_values"), 450);
    QCOMPARE(rows(location, "journal_lines"), 250);
    QCOMPARE(rows(location, "reports"), 1);
    QCOMPARE(HistoryTestDatabase::count(location,
                 QStringLiteral("SELECT COUNT(*) FROM journal_lines WHERE line_number = 250 AND json = '{\"n\":249}'")),
        1);

    // An entry without a serial is refused before anything is written.
    CalibrationEntry nameless = makeEntry(QString(), kFirst, QStringLiteral("nameless"));
    QVERIFY(!store.add(nameless, &added, &error));
    QVERIFY2(error.contains(QStringLiteral("has no serial number")), qPrintable(error));
    QCOMPARE(rows(location, "calibrations"), 1);
}

void TestHistoryStore::sameContentStoredOnce()
{
    HistoryTestDatabase database;
    QVERIFY(fresh(&database));
    HistoryStore store;
    QString error;
    QVERIFY2(store.open(database.location(), &error), qPrintable(error));
    HistoryStore::Added added;
    CalibrationEntry const entry = makeEntry(QStringLiteral("SN-1"), kFirst, QStringLiteral("same"));
    QVERIFY2(store.add(entry, &added, &error), qPrintable(error));
    QCOMPARE(added, HistoryStore::Added::Stored);
    // The same content given again, even under another name, is not stored twice.
    CalibrationEntry again = entry;
    again.source = QStringLiteral("/elsewhere/copy.jsonl");
    QVERIFY2(store.add(again, &added, &error), qPrintable(error));
    QCOMPARE(added, HistoryStore::Added::AlreadyStored);
    QCOMPARE(rows(database.location(), "calibrations"), 1);
    QCOMPARE(rows(database.location(), "calibration_values"), 4);
    QCOMPARE(rows(database.location(), "journal_lines"), 3);
    // A failure injected after an add that found its content stored is not left for the next one.
    QVERIFY2(store.add(makeEntry(QStringLiteral("SN-1"), kFirst.addYears(1), QStringLiteral("other")), &added, &error),
        qPrintable(error));
    QCOMPARE(added, HistoryStore::Added::Stored);
    QCOMPARE(rows(database.location(), "instruments"), 1);
    QCOMPARE(rows(database.location(), "calibrations"), 2);
}

// A report is noted beside the calibration it was written of, and only there.
void TestHistoryStore::reportsOfStoredCalibrations()
{
    HistoryTestDatabase database;
    QVERIFY(fresh(&database));
    HistoryStore store;
    QString error;
    QVERIFY2(store.open(database.location(), &error), qPrintable(error));
    HistoryStore::Added added;
    CalibrationEntry const entry = makeEntry(QStringLiteral("SN-1"), kFirst, QStringLiteral("reported"));
    QVERIFY2(store.add(entry, &added, &error), qPrintable(error));
    int const before = rows(database.location(), "reports");
    QVERIFY2(store.addReport(entry.digest, QStringLiteral("/reports/session.pdf"), &error), qPrintable(error));
    QCOMPARE(rows(database.location(), "reports"), before + 1);
    QVERIFY(!store.addReport(QByteArray("0123abcd"), QStringLiteral("/reports/other.pdf"), &error));
    QVERIFY2(error.contains(QStringLiteral("/reports/other.pdf")) && error.contains(QStringLiteral("not stored")),
        qPrintable(error));
    QCOMPARE(rows(database.location(), "reports"), before + 1);
}

void TestHistoryStore::queries()
{
    HistoryTestDatabase database;
    QVERIFY(fresh(&database));
    HistoryStore store;
    QString error;
    QVERIFY2(store.open(database.location(), &error), qPrintable(error));
    HistoryStore::Added added;
    // Stored out of order; a document of another instrument in between.
    CalibrationEntry later = makeEntry(QStringLiteral("SN-1"), kFirst.addYears(1), QStringLiteral("b"));
    later.values[1].left = 42;
    later.values[2].found.reset();
    later.values[2].foundNotRead = true;
    QVERIFY2(store.add(later, &added, &error), qPrintable(error));
    CalibrationEntry document = makeEntry(QStringLiteral("SN-2"), kFirst, QStringLiteral("c"), 2, 0);
    document.kind = CalibrationEntry::Kind::Document;
    document.instrument.profile.clear();
    QVERIFY2(store.add(document, &added, &error), qPrintable(error));
    QVERIFY2(
        store.add(makeEntry(QStringLiteral("SN-1"), kFirst, QStringLiteral("a")), &added, &error), qPrintable(error));

    QList<HistoryStore::InstrumentRow> instruments;
    QVERIFY2(store.instruments(&instruments, &error), qPrintable(error));
    QCOMPARE(instruments.size(), 2);
    QCOMPARE(instruments.at(0).serial, QStringLiteral("SN-1"));
    QCOMPARE(instruments.at(0).profile, QStringLiteral("nt3-full"));
    QCOMPARE(instruments.at(0).hardwareVersion, QStringLiteral("HW 3.2"));
    QCOMPARE(instruments.at(0).calibrations, 2);
    QCOMPARE(instruments.at(0).lastCalibration, kFirst.addYears(1));
    QCOMPARE(instruments.at(1).serial, QStringLiteral("SN-2"));
    QCOMPARE(instruments.at(1).calibrations, 1);

    QList<HistoryStore::CalibrationRow> calibrations;
    QVERIFY2(store.calibrations(QStringLiteral("SN-1"), &calibrations, &error), qPrintable(error));
    QCOMPARE(calibrations.size(), 2);
    QCOMPARE(calibrations.at(0).started, kFirst);
    QCOMPARE(calibrations.at(0).ended, kFirst.addSecs(600));
    QCOMPARE(calibrations.at(0).user, QStringLiteral("tester"));
    QCOMPARE(calibrations.at(0).source, QStringLiteral("/records/a.jsonl"));
    QCOMPARE(calibrations.at(0).changedKeys, QStringList{QStringLiteral("Key 000")});
    // A value not read at the start is not counted as changed.
    QCOMPARE(calibrations.at(1).changedKeys, (QStringList{QStringLiteral("Key 000"), QStringLiteral("Key 001")}));
    QCOMPARE(calibrations.at(1).values, 4);
    QVERIFY2(store.calibrations(QStringLiteral("SN-2"), &calibrations, &error), qPrintable(error));
    QCOMPARE(calibrations.at(0).kind, CalibrationEntry::Kind::Document);

    QList<HistoryStore::DriftPoint> points;
    QVERIFY2(store.drift(QStringLiteral("SN-1"), QStringLiteral("Key 001"), &points, &error), qPrintable(error));
    QCOMPARE(points.size(), 2);
    QCOMPARE(points.at(0).started, kFirst);
    QCOMPARE(points.at(0).left, std::optional<qint64>(1));
    QCOMPARE(points.at(1).left, std::optional<qint64>(42));
    QVERIFY2(store.drift(QStringLiteral("SN-1"), QStringLiteral("Key 002"), &points, &error), qPrintable(error));
    QVERIFY(!points.at(1).found.has_value());
    QCOMPARE(points.at(1).left, std::optional<qint64>(2));

    QMap<QString, qint64> left;
    QDateTime when;
    QVERIFY2(store.lastValuesLeft(QStringLiteral("SN-1"), QDateTime(), &left, &when, &error), qPrintable(error));
    QCOMPARE(when, kFirst.addYears(1));
    QCOMPARE(left.value(QStringLiteral("Key 001")), 42);
    QVERIFY2(store.lastValuesLeft(QStringLiteral("SN-1"), kFirst.addYears(1), &left, &when, &error), qPrintable(error));
    QCOMPARE(when, kFirst);
    QCOMPARE(left.value(QStringLiteral("Key 001")), 1);
    QVERIFY2(store.lastValuesLeft(QStringLiteral("SN-new"), QDateTime(), &left, &when, &error), qPrintable(error));
    QVERIFY(left.isEmpty());

    // Unknown serials and keys are errors that name them.
    HistoryStore::InstrumentRow row;
    QVERIFY(!store.instrument(QStringLiteral("SN-404"), &row, &error));
    QVERIFY2(error.contains(QStringLiteral("SN-404")), qPrintable(error));
    QVERIFY(!store.calibrations(QStringLiteral("SN-404"), &calibrations, &error));
    QVERIFY2(error.contains(QStringLiteral("no instrument with the serial number SN-404")), qPrintable(error));
    QVERIFY(!store.drift(QStringLiteral("SN-404"), QStringLiteral("Key 001"), &points, &error));
    QVERIFY2(error.contains(QStringLiteral("SN-404")), qPrintable(error));
    QVERIFY(!store.drift(QStringLiteral("SN-1"), QStringLiteral("No Such Key"), &points, &error));
    QVERIFY2(error.contains(QStringLiteral("No Such Key")), qPrintable(error));
    QVERIFY(!store.setInterval(QStringLiteral("SN-404"), 6, &error));
    QVERIFY(!store.setInterval(QStringLiteral("SN-1"), 0, &error));
}

void TestHistoryStore::profileOfLatestCalibration()
{
    HistoryTestDatabase database;
    QVERIFY(fresh(&database));
    HistoryStore store;
    QString error;
    QVERIFY2(store.open(database.location(), &error), qPrintable(error));
    auto add = [&](CalibrationEntry::Kind kind, QDateTime const& started, QString const& profile,
                   QString const& hardware, QString const& digest) {
        CalibrationEntry entry = makeEntry(QStringLiteral("SN-1"), started, digest, 1, 0);
        entry.kind = kind;
        entry.instrument.profile = profile;
        entry.instrument.hardwareVersion = hardware;
        HistoryStore::Added added;
        bool const ok = store.add(entry, &added, &error);
        if (!ok)
            qWarning("%s", qPrintable(error));
        return ok;
    };
    // Both the list and the one instrument show it.
    auto shows = [&](QString const& profile, QString const& hardware) {
        QList<HistoryStore::InstrumentRow> instruments;
        HistoryStore::InstrumentRow row;
        if (!store.instruments(&instruments, &error) || !store.instrument(QStringLiteral("SN-1"), &row, &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        bool const ok = instruments.size() == 1 && instruments.at(0).profile == profile
            && instruments.at(0).hardwareVersion == hardware && row.profile == profile
            && row.hardwareVersion == hardware;
        if (!ok)
            qWarning("shows \"%s\" \"%s\", not \"%s\" \"%s\"", qPrintable(row.profile), qPrintable(row.hardwareVersion),
                qPrintable(profile), qPrintable(hardware));
        return ok;
    };
    using Kind = CalibrationEntry::Kind;
    QString const none;

    // First seen in a document, which names neither.
    QVERIFY(add(Kind::Document, kFirst, none, none, QStringLiteral("document")));
    QVERIFY(shows(none, none));
    // A session names them.
    QVERIFY(add(Kind::Session, kFirst.addMonths(1), QStringLiteral("nt3-full"), QStringLiteral("HW 3.2"),
        QStringLiteral("session")));
    QVERIFY(shows(QStringLiteral("nt3-full"), QStringLiteral("HW 3.2")));
    // A later document does not take them away; an older session stored later does not win.
    QVERIFY(add(Kind::Document, kFirst.addMonths(2), none, none, QStringLiteral("later document")));
    QVERIFY(add(Kind::Session, kFirst.addDays(-1), QStringLiteral("nt2-basic"), QStringLiteral("HW 2.0"),
        QStringLiteral("older session")));
    QVERIFY(shows(QStringLiteral("nt3-full"), QStringLiteral("HW 3.2")));
    // A later session that names another profile but no hardware version.
    QVERIFY(add(Kind::Session, kFirst.addMonths(3), QStringLiteral("nt3-lab"), none, QStringLiteral("rebuilt")));
    QVERIFY(shows(QStringLiteral("nt3-lab"), QStringLiteral("HW 3.2")));
    QCOMPARE(rows(database.location(), "instruments"), 1);
}

void TestHistoryStore::dueDates()
{
    HistoryTestDatabase database;
    QVERIFY(fresh(&database));
    HistoryStore store;
    QString error;
    QVERIFY2(store.open(database.location(), &error), qPrintable(error));
    HistoryStore::Added added;
    QDateTime const last(QDate(2024, 1, 31), QTime(23, 30), Qt::OffsetFromUTC, 3600);
    QVERIFY2(
        store.add(makeEntry(QStringLiteral("SN-1"), last, QStringLiteral("a")), &added, &error), qPrintable(error));
    HistoryStore::InstrumentRow row;
    QVERIFY2(store.instrument(QStringLiteral("SN-1"), &row, &error), qPrintable(error));
    // The date as the bench had it, not the UTC one.
    QCOMPARE(row.intervalMonths, HistoryStore::DefaultIntervalMonths);
    QCOMPARE(row.due, QDate(2025, 1, 31));
    QVERIFY2(store.setInterval(QStringLiteral("SN-1"), 6, &error), qPrintable(error));
    QVERIFY2(store.setInterval(QStringLiteral("SN-1"), 1, &error), qPrintable(error));
    QVERIFY2(store.instrument(QStringLiteral("SN-1"), &row, &error), qPrintable(error));
    QCOMPARE(row.intervalMonths, 1);
    QCOMPARE(row.due, QDate(2024, 2, 29));
    QCOMPARE(rows(database.location(), "instrument_intervals"), 2);
}

void TestHistoryStore::dueState_data()
{
    QTest::addColumn<QDate>("due");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("state");
    QDate const due(2025, 6, 30);
    QTest::newRow("long before") << due << QDate(2025, 5, 30) << QString();
    QTest::newRow("30 days before") << due << QDate(2025, 5, 31) << QStringLiteral("due");
    QTest::newRow("on the day") << due << due << QStringLiteral("due");
    QTest::newRow("a day after") << due << QDate(2025, 7, 1) << QStringLiteral("overdue");
    QTest::newRow("never calibrated") << QDate() << QDate(2025, 7, 1) << QString();
}

void TestHistoryStore::dueState()
{
    QFETCH(QDate, due);
    QFETCH(QDate, today);
    QFETCH(QString, state);
    QCOMPARE(HistoryStore::dueState(due, today), state);
}

void TestHistoryStore::csv()
{
    HistoryTestDatabase database;
    QVERIFY(fresh(&database));
    HistoryStore store;
    QString error;
    QVERIFY2(store.open(database.location(), &error), qPrintable(error));
    CalibrationEntry entry = makeEntry(QStringLiteral("SN-1"), kFirst, QStringLiteral("a"), 2, 0);
    entry.user = QStringLiteral("=HYPERLINK(\"x\")");
    entry.values[0].key = QStringLiteral("Gain, \"fine\"");
    entry.values[0].found = -5;
    entry.values[1].left.reset();
    entry.values[1].leftNotRead = true;
    HistoryStore::Added added;
    QVERIFY2(store.add(entry, &added, &error), qPrintable(error));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY2(store.writeCsv(&buffer, &error), qPrintable(error));
    QList<QByteArray> const lines = buffer.data().split('\n');
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0),
        QByteArray("serial,profile,calibration,kind,started,ended,user,key,found,left,found_not_read,left_not_read\r"));
    QByteArray const common = "SN-1,nt3-full,1,session,2024-03-04T09:15:30.000+01:00,2024-03-04T09:25:30.000+01:00,"
                              "\"'=HYPERLINK(\"\"x\"\")\",";
    QCOMPARE(lines.at(1), common + "\"Gain, \"\"fine\"\"\",-5,1,0,0\r");
    QCOMPARE(lines.at(2), common + "Key 001,1,,0,1\r");
    QCOMPARE(lines.at(3), QByteArray());
}

void TestHistoryStore::benchRoleInsertsAndReadsOnly()
{
    HistoryTestDatabase database;
    QString error;
    QVERIFY2(database.create(RecordsLocation::Engine::PostgreSQL, &error), qPrintable(error));
    {
        HistoryStore admin;
        QVERIFY2(admin.open(database.location(), &error), qPrintable(error));
        HistoryStore::Added added;
        QVERIFY2(admin.add(makeEntry(QStringLiteral("SN-1"), kFirst, QStringLiteral("a")), &added, &error),
            qPrintable(error));
    }
    // As if the role had been made after the schema: its owner's next open grants the rights.
    QVERIFY2(HistoryTestDatabase::exec(database.location(),
                 QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA public FROM %1; "
                                "REVOKE ALL ON ALL SEQUENCES IN SCHEMA public FROM %1")
                     .arg(QLatin1String(HistoryStore::BenchRole)),
                 &error),
        qPrintable(error));
    {
        HistoryStore admin;
        QVERIFY2(admin.open(database.location(), &error), qPrintable(error));
    }
    RecordsLocation const bench = database.locationAs(QLatin1String(HistoryStore::BenchRole), QStringLiteral("bench"));
    HistoryStore store;
    QVERIFY2(store.open(bench, &error), qPrintable(error));
    HistoryStore::Added added;
    QVERIFY2(
        store.add(makeEntry(QStringLiteral("SN-2"), kFirst, QStringLiteral("b")), &added, &error), qPrintable(error));
    QCOMPARE(added, HistoryStore::Added::Stored);
    QVERIFY2(store.setInterval(QStringLiteral("SN-2"), 6, &error), qPrintable(error));
    QList<HistoryStore::InstrumentRow> instruments;
    QVERIFY2(store.instruments(&instruments, &error), qPrintable(error));
    QCOMPARE(instruments.size(), 2);

    struct Change
    {
        char const* table;
        char const* column;
    };
    Change const changes[] = {{"schema_version", "applied_at"}, {"instruments", "profile"},
        {"calibrations", "user_name"}, {"calibration_values", "key"}, {"journal_lines", "text"}, {"reports", "file"},
        {"instrument_intervals", "set_at"}};
    for (Change const& change : changes) {
        QString const table = QLatin1String(change.table);
        QVERIFY2(!HistoryTestDatabase::exec(
                     bench, QStringLiteral("UPDATE %1 SET %2 = 'x'").arg(table, QLatin1String(change.column)), &error),
            qPrintable(table));
        QVERIFY2(error.contains(QStringLiteral("permission denied")), qPrintable(error));
        QVERIFY2(
            !HistoryTestDatabase::exec(bench, QStringLiteral("DELETE FROM %1").arg(table), &error), qPrintable(table));
        QVERIFY2(error.contains(QStringLiteral("permission denied")), qPrintable(error));
        QVERIFY2(
            !HistoryTestDatabase::exec(bench, QStringLiteral("TRUNCATE %1").arg(table), &error), qPrintable(table));
    }
    QVERIFY(!HistoryTestDatabase::exec(bench, QStringLiteral("DROP TABLE reports"), &error));
    QCOMPARE(
        HistoryTestDatabase::count(database.location(), QStringLiteral("SELECT COUNT(*) FROM calibration_values")), 8);
}

void TestHistoryStore::benchRoleCannotMigrate()
{
    HistoryTestDatabase database;
    QString error;
    QVERIFY2(database.create(RecordsLocation::Engine::PostgreSQL, &error), qPrintable(error));
    RecordsLocation const bench = database.locationAs(QLatin1String(HistoryStore::BenchRole), QStringLiteral("bench"));
    {
        // Not even an empty database: the bench may not create tables.
        HistoryStore store;
        QVERIFY(!store.open(bench, &error));
        QVERIFY2(error.contains(QStringLiteral("an administrator must open it once")), qPrintable(error));
    }
    {
        HistoryStore admin;
        QVERIFY2(admin.open(database.location(), &error, 1), qPrintable(error));
    }
    HistoryStore store;
    QVERIFY(!store.open(bench, &error));
    QVERIFY2(error.contains(QStringLiteral("schema version 1 and this program needs 3; an administrator must open it "
                                           "once to update the schema")),
        qPrintable(error));
    QCOMPARE(
        HistoryTestDatabase::count(database.location(), QStringLiteral("SELECT MAX(version) FROM schema_version")), 1);
    HistoryStore admin;
    QVERIFY2(admin.open(database.location(), &error), qPrintable(error));
    QVERIFY2(store.open(bench, &error), qPrintable(error));
    QCOMPARE(store.schemaVersion(), 3);
    // The columns the update added take the bench's rows as the tables did.
    HistoryStore::Added added;
    QVERIFY2(
        store.add(makeEntry(QStringLiteral("SN-1"), kFirst, QStringLiteral("a")), &added, &error), qPrintable(error));
    QCOMPARE(HistoryTestDatabase::count(
                 bench, QStringLiteral("SELECT COUNT(*) FROM calibrations WHERE profile = 'nt3-full'")),
        1);
}

QTEST_GUILESS_MAIN(TestHistoryStore)
#include "tst_historystore.moc"
