// Eight benches storing sessions into one shared PostgreSQL database at once,
// each as the benches' own role: every session arrives whole, none twice, also
// when two benches are given the same journal.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "history/HistoryStore.h"
#include "support/HistoryTestDatabase.h"
#include "support/WorkbenchProcess.h"

namespace {

constexpr int kBenches = 8;
constexpr int kSessionsPerBench = 25;
constexpr int kInstruments = 20;
constexpr int kSessions = kBenches * kSessionsPerBench;
// Keys of the catalogue every journal holds; one of them never answered at the end.
char const* const kKeys[] = {"U-mains Gain", "U-mains Offset", "I-iso Gain", "I-iso Offset", "U-nom Offset", ""};
constexpr int kKeyCount = int(sizeof kKeys / sizeof *kKeys);
// Each bench waits for the others; generous for a loaded machine.
constexpr int kBenchTimeoutMs = 240000;

// The value a session finds or leaves for a key: distinct per session, so a
// value stored with the wrong session shows.
qint64 valueOf(int session, int key, bool left)
{
    return qint64(session) * 100 + key * 10 + (left ? 1 : 0);
}

QString serialOf(int session)
{
    return QStringLiteral("FLEET-%1").arg(session % kInstruments, 2, 10, QLatin1Char('0'));
}

// A small session journal as the workbench writes it: start with the values
// found, a write and its outcome, end with the values left.
QByteArray journal(int session)
{
    QString const id = QStringLiteral("c0%1").arg(session, 6, 16, QLatin1Char('0'));
    QDateTime const start = QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::OffsetFromUTC, 3600).addSecs(session * 3600);
    QJsonObject found;
    QJsonObject left;
    for (int key = 0; key < kKeyCount; ++key) {
        found.insert(QLatin1String(kKeys[key]), QString::number(valueOf(session, key, false)));
        left.insert(QLatin1String(kKeys[key]), QString::number(valueOf(session, key, true)));
    }
    QString const time = start.toString(Qt::ISODateWithMs);
    QString const end = start.addSecs(600).toString(Qt::ISODateWithMs);
    QList<QJsonObject> const lines{
        {{"kind", "start"}, {"session", id}, {"time", time}, {"asFound", found}, {"profile", "nt3-full"},
            {"hardware", "HW 3.2 / FW 7.14"}, {"serial", serialOf(session)}, {"user", "bench"},
            {"notRead", QJsonArray()}, {"text", "Session started"}},
        {{"kind", "write"}, {"session", id}, {"time", time}, {"node", 17}, {"nv", "0x117e"}, {"sent", "81000100"},
            {"text", "node 17 NV 0x117e: 01000000 -> 81000100"}},
        {{"kind", "outcome"}, {"session", id}, {"time", time}, {"node", 17}, {"nv", "0x117e"}, {"accepted", true},
            {"text", "node 17 NV 0x117e: taken"}},
        {{"kind", "end"}, {"session", id}, {"time", end}, {"asLeft", left}, {"changed", kKeyCount},
            {"refused", QJsonArray()}, {"notRead", QJsonArray()}, {"text", "Session ended"}},
    };
    QByteArray bytes;
    for (QJsonObject const& line : lines)
        bytes += QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    return bytes;
}

// --records as a bench names the shared database.
QString recordsText(RecordsLocation const& location)
{
    QString text = QStringLiteral("host=%1 dbname=%2 user=%3 password=%4")
                       .arg(location.host(), location.databaseName(), location.userName(), location.password());
    if (location.port() != 0)
        text += QStringLiteral(" port=%1").arg(location.port());
    return text;
}

} // namespace

class tst_HistoryConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void eightBenchesStoreEverySessionOnce();
};

void tst_HistoryConcurrency::eightBenchesStoreEverySessionOnce()
{
    HistoryTestDatabase database;
    QString error;
    QVERIFY2(database.create(RecordsLocation::Engine::PostgreSQL, &error), qPrintable(error));
    {
        // The administrator creates the schema; the benches only insert and read.
        HistoryStore admin;
        QVERIFY2(admin.open(database.location(), &error), qPrintable(error));
    }
    RecordsLocation const bench = database.locationAs(QLatin1String(HistoryStore::BenchRole), QStringLiteral("bench"));

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (int session = 0; session < kSessions; ++session) {
        QFile file(folder.filePath(QStringLiteral("session-%1.jsonl").arg(session)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(journal(session)) > 0);
    }

    // Each bench its own 25 sessions, and first the first session of the next
    // bench, which that bench stores at the same moment.
    WorkbenchProcess const runner(folder.path());
    std::vector<std::unique_ptr<QProcess>> benches;
    for (int b = 0; b < kBenches; ++b) {
        QStringList arguments{QStringLiteral("--records"), recordsText(bench)};
        auto const journalArgument = [&](int session) {
            arguments << QStringLiteral("--ingest-journal")
                      << folder.filePath(QStringLiteral("session-%1.jsonl").arg(session));
        };
        journalArgument(((b + 1) % kBenches) * kSessionsPerBench);
        for (int session = b * kSessionsPerBench; session < (b + 1) * kSessionsPerBench; ++session)
            journalArgument(session);
        benches.push_back(std::make_unique<QProcess>());
        benches.back()->setProcessEnvironment(runner.environment());
        benches.back()->start(WorkbenchProcess::program(), arguments);
    }

    int stored = 0;
    int storedBefore = 0;
    for (int b = 0; b < kBenches; ++b) {
        QProcess& process = *benches.at(b);
        QVERIFY2(
            process.waitForFinished(kBenchTimeoutMs), qPrintable(QStringLiteral("bench %1 did not finish").arg(b)));
        QString const err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            qPrintable(QStringLiteral("bench %1: status %2: %3").arg(QString::number(b), QString::number(process.exitCode()), err)));
        for (QString const& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            stored += line.startsWith(QLatin1String("stored ")) ? 1 : 0;
            storedBefore += line.endsWith(QLatin1String("; not stored again")) ? 1 : 0;
        }
    }
    // Whichever of two benches came first stored the shared journal; the other was told.
    QCOMPARE(stored, kSessions);
    QCOMPARE(storedBefore, kBenches);

    RecordsLocation const store = database.location();
    QCOMPARE(
        HistoryTestDatabase::count(store, QStringLiteral("SELECT COUNT(*) FROM instruments")), qint64(kInstruments));
    QCOMPARE(HistoryTestDatabase::count(store, QStringLiteral("SELECT COUNT(*) FROM calibrations")), qint64(kSessions));
    QCOMPARE(HistoryTestDatabase::count(store, QStringLiteral("SELECT COUNT(DISTINCT digest) FROM calibrations")),
        qint64(kSessions));
    QCOMPARE(
        HistoryTestDatabase::count(store, QStringLiteral("SELECT COUNT(*) FROM journal_lines")), qint64(kSessions * 4));
    // Every value, with the session it belongs to: a session's number is its
    // values divided by 100, and its journal's source file carries it too.
    QCOMPARE(HistoryTestDatabase::count(store, QStringLiteral("SELECT COUNT(*) FROM calibration_values")),
        qint64(kSessions * kKeyCount));
    QCOMPARE(
        HistoryTestDatabase::count(store,
            QStringLiteral("SELECT COUNT(*) FROM calibration_values v JOIN calibrations c ON c.id = v.calibration_id "
                           "WHERE c.source LIKE '%/session-' || (v.found_value / 100) || '.jsonl' "
                           "AND v.left_value = v.found_value + 1 AND NOT v.found_not_read AND NOT v.left_not_read")),
        qint64(kSessions * kKeyCount));
    // Each calibration with its own instrument, each instrument with its ten.
    QCOMPARE(HistoryTestDatabase::count(store,
                 QStringLiteral("SELECT COUNT(*) FROM (SELECT i.serial FROM calibrations c JOIN instruments i "
                                "ON i.id = c.instrument_id GROUP BY i.serial HAVING COUNT(*) = %1) AS full_instruments")
                     .arg(kSessions / kInstruments)),
        qint64(kInstruments));
}

QTEST_GUILESS_MAIN(tst_HistoryConcurrency)
#include "tst_historyconcurrency.moc"
