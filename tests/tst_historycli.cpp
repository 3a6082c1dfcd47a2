// The calibration history from the command line, as a user runs the built
// workbench: documents and journals stored once however often they are given,
// the lists of instruments, calibrations and drift with their bands, the CSV,
// due dates, and every bad command line refused with its status and cause.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "support/WorkbenchProcess.h"

namespace {

using Run = WorkbenchProcess::Result;

// Every stored calibration in the history test uses this serial, so the instrument list, the
// calibration list, the drift steps and the CSV rows all collect under one instrument.
QString const kSerial = QStringLiteral("SN-0042");
// The key the limits files give bands for and the drift run follows; all three calibrations hold
// it, which is why three CSV rows contain it.
QString const kOffset = QStringLiteral("U-mains Offset");

// Holds exactly two values, gain and offset; the "(2 values)" in the store messages and the two
// CSV rows per calibration come from this count.
QByteArray document(int gain, int offset)
{
    return QStringLiteral("<calibration>\n  <value key=\"U-mains Gain\">%1</value>\n"
                          "  <value key=\"U-mains Offset\">%2</value>\n</calibration>\n")
        .arg(gain)
        .arg(offset)
        .toUtf8();
}

// The same two keys as document(), with the numbers as strings, used as a journal's found and left
// sets; values(10, 5) to values(11, 12) changes both keys, so the session row lists both as
// changed.
QJsonObject values(int gain, int offset)
{
    return {{QStringLiteral("U-mains Gain"), QString::number(gain)}, {kOffset, QString::number(offset)}};
}

// A session journal as the workbench writes it: start line with the values
// found, a write and its outcome, end line with the values left.
QByteArray journal(QString const& serial, QString const& session, QDateTime const& start, QJsonObject const& found,
    QJsonObject const& left)
{
    // Keeps milliseconds and the UTC offset, so a start at 10:00 with a two-hour offset is shown
    // as "10:00:00 +02:00" in the history tables.
    QString const time = start.toString(Qt::ISODateWithMs);
    // The write, outcome and end lines are stamped a minute after the start; the stored messages
    // name the start's date, so the calibration is dated by the start line.
    QString const later = start.addSecs(60).toString(Qt::ISODateWithMs);
    // Start, write, outcome, end in that order, all with the same session id; the end line reports
    // one change and nothing refused or unread.
    QList<QJsonObject> const lines{
        {{"kind", "start"}, {"session", session}, {"time", time}, {"asFound", found}, {"profile", "nt3-full"},
            {"hardware", "HW 3.2 / FW 7.14"}, {"serial", serial}, {"user", "alice"}, {"notRead", QJsonArray()},
            {"text", "Session started"}},
        {{"kind", "write"}, {"session", session}, {"time", later}, {"node", 17}, {"nv", "0x117e"}, {"sent", "81000100"},
            {"text", "node 17 NV 0x117e: 01000000 -> 81000100"}},
        {{"kind", "outcome"}, {"session", session}, {"time", later}, {"node", 17}, {"nv", "0x117e"}, {"accepted", true},
            {"text", "node 17 NV 0x117e: taken"}},
        {{"kind", "end"}, {"session", session}, {"time", later}, {"asLeft", left}, {"changed", 1},
            {"refused", QJsonArray()}, {"notRead", QJsonArray()}, {"text", "Session ended"}},
    };
    QByteArray bytes;
    // One compact JSON object per line, each ended by a newline.
    for (QJsonObject const& line : lines)
        bytes += QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    return bytes;
}

// True only if the file opened and every byte was written; Truncate drops anything an earlier
// write left at the same path.
bool writeFile(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// YYYY-MM-DD, the form both the --date option and the tables use.
QString dateText(QDate const& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The table row that starts with the text (a date or a serial number).
QString rowOf(QString const& out, QString const& start)
{
    // Returns the first line with that prefix; if none matches it returns an empty string, so a
    // later endsWith or section check fails instead of crashing.
    for (QString const& line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(start))
            return line;
    }
    return QString();
}

} // namespace

class tst_HistoryCli : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void storesOnceAndShowsHistory();
    void refusesBadCommandLines_data();
    void refusesBadCommandLines();

private:
    // Appends the test's own store to every run; refusesBadCommandLines calls m_bench directly
    // when a row brings its own --records.
    Run run(QStringList const& arguments) const { return m_bench->run(arguments + QStringList{"--records", m_store}); }
    QString file(QString const& name) const { return m_folder->filePath(name); }

    // Recreated by init() before every test function and data row, so no store or file carries
    // over between rows.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<WorkbenchProcess> m_bench;
    // Path of the store inside the temporary folder; the workbench creates the file on the first
    // run that stores something.
    QString m_store;
};

void tst_HistoryCli::init()
{
    // reset deletes the previous folder and everything in it before the new one exists.
    m_folder.reset(new QTemporaryDir);
    QVERIFY(m_folder->isValid());
    m_bench.reset(new WorkbenchProcess(m_folder->path()));
    m_store = file(QStringLiteral("records.sqlite"));
}

void tst_HistoryCli::storesOnceAndShowsHistory()
{
    // Every date comes from today, so the due and overdue checks hold on any day the test runs.
    QDate const today = QDate::currentDate();
    QDate const twoYears = today.addYears(-2);
    QDate const oneYear = today.addYears(-1);
    // Two months ago at 10:00 at UTC+2: with the default 12-month interval it is not yet due, with
    // a 1-month interval it is already past.
    QDateTime const sessionStart(today.addMonths(-2), QTime(10, 0), Qt::OffsetFromUTC, 2 * 3600);
    // Offset 3 in the oldest document and 5 last year; the session finds 5 and leaves 12, giving
    // steps of +2 and +7.
    QVERIFY(writeFile(file("old.xml"), document(10, 3)));
    QVERIFY(writeFile(file("last-year.xml"), document(10, 5)));
    QVERIFY(writeFile(file("session.jsonl"),
        journal(kSerial, QStringLiteral("a1b2c3d4"), sessionStart, values(10, 5), values(11, 12))));

    // Each source is stored once, however often it is given.
    for (int pass = 0; pass < 2; ++pass) {
        // Both passes give identical sources; the second pass must report each as stored before,
        // and the counts of three calibrations further down prove nothing was added.
        Run const old
            = run({"--ingest", file("old.xml"), "--serial", kSerial, "--date", dateText(twoYears), "--user", "bob"});
        Run const recent = run({"--ingest", file("last-year.xml"), "--serial", kSerial, "--date", dateText(oneYear)});
        Run const session = run({"--ingest-journal", file("session.jsonl")});
        QVERIFY2(old.status == 0 && recent.status == 0 && session.status == 0,
            qPrintable(old.err + recent.err + session.err));
        // The journal is stored under the serial and start date taken from its own start line,
        // with no --serial or --date given.
        if (pass == 0) {
            QCOMPARE(old.out,
                QStringLiteral("stored %1 as the calibration of %2 on %3 (2 values)\n")
                    .arg(file("old.xml"), kSerial, dateText(twoYears)));
            QCOMPARE(session.out,
                QStringLiteral("stored %1 as the calibration of %2 on %3 (2 values)\n")
                    .arg(file("session.jsonl"), kSerial, dateText(sessionStart.date())));
        } else {
            QCOMPARE(old.out,
                QStringLiteral("%1 was stored before (%2, %3); not stored again\n")
                    .arg(file("old.xml"), kSerial, dateText(twoYears)));
            QCOMPARE(session.out,
                QStringLiteral("%1 was stored before (%2, %3); not stored again\n")
                    .arg(file("session.jsonl"), kSerial, dateText(sessionStart.date())));
        }
    }

    // Every instrument, its last calibration and when it is due.
    Run const all = run({"--history"});
    QCOMPARE(all.status, 0);
    QVERIFY2(all.out.startsWith(QStringLiteral("SERIAL")), qPrintable(all.out));
    // simplified() collapses the column padding to single spaces, so the row can be compared as
    // words.
    QString const instrument = rowOf(all.out, kSerial).simplified();
    // Expected tail: the session's date, time and offset, 3 calibrations, a 12-month interval, and
    // a due date twelve months after the session.
    QVERIFY2(instrument.endsWith(QStringLiteral(" %1 10:00:00 +02:00 3 12 months %2")
                                     .arg(dateText(sessionStart.date()), dateText(sessionStart.date().addMonths(12)))),
        qPrintable(all.out));
    // The documents name no profile; the session does.
    QCOMPARE(instrument.section(QLatin1Char(' '), 0, 1), QStringLiteral("%1 nt3-full").arg(kSerial));

    // Each calibration, and with limits the step that passes a band: 3 -> 5 within
    // the warning band of 2, 5 -> 12 beyond the action band of 6.
    QVERIFY(writeFile(file("limits.ini"), "[U-mains Offset]\nwarning=2\naction=6\n"));
    // INI limits: warning 2 and action 6 for the offset.
    Run const calibrations = run({"--history", kSerial, "--limits", file("limits.ini")});
    QCOMPARE(calibrations.status, 0);
    QStringList const lines = calibrations.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One summary line, one column header and one row per calibration: 1 + 1 + 3.
    QCOMPARE(lines.size(), 5);
    QVERIFY2(lines.at(0).startsWith(kSerial + QStringLiteral(": profile "))
            && lines.at(0).endsWith(QStringLiteral(", calibrations 3, every 12 months, due %1")
                                        .arg(dateText(sessionStart.date().addMonths(12)))),
        qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).simplified() == QLatin1String("STARTED KIND USER VALUES CHANGED BEYOND A BAND"),
        qPrintable(lines.at(1)));
    // The two \S+ accept whatever time and offset a document row gets, since --date gives only the
    // day; the oldest document was stored with a user.
    QVERIFY2(QRegularExpression(QStringLiteral("^%1 \\S+ \\S+ document bob 2 - -$").arg(dateText(twoYears)))
                 .match(lines.at(2).simplified())
                 .hasMatch(),
        qPrintable(lines.at(2)));
    // Stored without --user, so the user column shows "-"; it changed nothing, and 3 -> 5 stays
    // within the warning band of 2.
    QVERIFY2(QRegularExpression(QStringLiteral("^%1 \\S+ \\S+ document - 2 - -$").arg(dateText(oneYear)))
                 .match(lines.at(3).simplified())
                 .hasMatch(),
        qPrintable(lines.at(3)));
    // The session changed both keys; the offset step 5 -> 12 is +7, beyond the action band of 6.
    QCOMPARE(lines.at(4).simplified(),
        QStringLiteral("%1 10:00:00 +02:00 session alice 2 U-mains Gain, U-mains Offset U-mains Offset (action +7)")
            .arg(dateText(sessionStart.date())));

    // One constant over the years, oldest first, its steps marked against the bands.
    QVERIFY(writeFile(file("limits.json"), R"({"U-mains Offset": {"warning": 1, "action": 6}})"));
    // JSON limits with warning 1 this time: the step 3 -> 5 (+2) now passes the warning band but
    // not the action band of 6.
    Run const drift = run({"--drift", kOffset, "--serial", kSerial, "--limits", file("limits.json")});
    QCOMPARE(drift.status, 0);
    QStringList const steps = drift.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Title, column header, three steps and the bands line.
    QCOMPARE(steps.size(), 6);
    QCOMPARE(steps.at(0), QStringLiteral("U-mains Offset of %1, oldest first").arg(kSerial));
    QCOMPARE(steps.at(1).simplified(), QStringLiteral("STARTED KIND FOUND LEFT STEP BAND"));
    // The oldest calibration has nothing before it, so it has no step and no band.
    QVERIFY2(steps.at(2).simplified().endsWith(QLatin1String("document 3 3")), qPrintable(steps.at(2)));
    QVERIFY2(steps.at(3).simplified().endsWith(QLatin1String("document 5 5 +2 warning")), qPrintable(steps.at(3)));
    QVERIFY2(steps.at(4).simplified().endsWith(QLatin1String("session 5 12 +7 action")), qPrintable(steps.at(4)));
    QCOMPARE(steps.at(5),
        QStringLiteral("bands of U-mains Offset in %1: warning beyond 1, action beyond 6").arg(file("limits.json")));

    // Every value of every calibration, one row each.
    Run const csv = run({"--history-csv", file("history.csv")});
    QCOMPARE(csv.status, 0);
    QStringList const rows = QString::fromUtf8(WorkbenchProcess::fileBytes(file("history.csv")))
                                 .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    // One header plus two values for each of the three calibrations.
    QCOMPARE(rows.size(), 1 + 3 * 2);
    // filter() matches substrings, so it counts every row that mentions the serial.
    QCOMPARE(rows.filter(kSerial).size(), 6);
    QCOMPARE(rows.filter(kOffset).size(), 3);

    // A shorter interval brings the due date forward: one month after the
    // session two months ago is past.
    Run const interval = run({"--interval-months", "1", "--serial", kSerial});
    QCOMPARE(interval.status, 0);
    // One month after a session two months ago, so the due date is already past and the history
    // row must say overdue.
    QString const due = dateText(sessionStart.date().addMonths(1));
    QCOMPARE(
        interval.out, QStringLiteral("%1 is calibrated every 1 month from now on; next due %2\n").arg(kSerial, due));
    // --history runs a second time only to show its output if the check fails.
    QVERIFY2(
        rowOf(run({"--history"}).out, kSerial).simplified().endsWith(QStringLiteral("1 month %1 overdue").arg(due)),
        qPrintable(run({"--history"}).out));
}

void tst_HistoryCli::refusesBadCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // $ stands for the test's folder.
    QTest::newRow("records-neither") << QStringList{"--history", "--records",
        "mysql://host/db"} << 2 << "--records \"mysql://host/db\" is neither a file path nor a PostgreSQL connection";
    QTest::newRow("ingest-without-serial") << QStringList{"--ingest", "$/doc.xml"} << 2 << "--ingest needs --serial SN";
    // A day that does not exist in February is refused, not rolled over into March.
    QTest::newRow("impossible-date") << QStringList{"--ingest", "$/doc.xml", "--serial", "SN-1", "--date", "2025-02-30"}
                                     << 2 << "--date takes a date as YYYY-MM-DD, e.g. 2025-03-04, not '2025-02-30'";
    QTest::newRow("date-without-ingest") << QStringList{"--history", "--date", "2025-02-03"} << 2
                                         << "--date is the date of a document --ingest stores";
    QTest::newRow("interval-zero") << QStringList{"--interval-months", "0", "--serial", "SN-1"} << 2
                                   << "--interval-months takes a whole number of months from 1 to 120, not '0'";
    QTest::newRow("interval-without-serial")
        << QStringList{"--interval-months", "6"} << 2 << "--interval-months N needs --serial SN";
    QTest::newRow("drift-without-serial")
        << QStringList{"--drift", "U-mains Offset"} << 2 << "--drift KEY needs --serial SN";
    QTest::newRow("with-instrument-actions")
        << QStringList{"--history", "--export", "$/out.xml"} << 2 << "give them without the instrument's actions";
    // The CSV target is the store itself, which would overwrite the records.
    QTest::newRow("csv-over-store") << QStringList{"--history-csv", "$/records.sqlite"} << 2
                                    << "--history-csv $/records.sqlite leads to the file imported by --records";
    QTest::newRow("unknown-serial") << QStringList{"--history", "SN-404"} << 1 << "SN-404";
    QTest::newRow("unknown-key") << QStringList{"--drift", "U-mains Offst", "--serial", "SN-1"} << 1
                                 << "--drift: \"U-mains Offst\" is not a key of the calibration document";
    QTest::newRow("key-not-held") << QStringList{"--drift", "I-iso Gain", "--serial", "SN-1"} << 1 << "I-iso Gain";
    QTest::newRow("doctype") << QStringList{"--ingest", "$/hostile.xml", "--serial", "SN-1"} << 1 << "$/hostile.xml";
    QTest::newRow("missing-journal") << QStringList{"--ingest-journal", "$/missing.jsonl"} << 1 << "$/missing.jsonl";
    QTest::newRow("limits-malformed") << QStringList{"--history", "SN-1", "--limits", "$/bad-limits.json"} << 1
                                      << "$/bad-limits.json: unknown key \"Nonsense\"";
    QTest::newRow("store-not-a-database") << QStringList{"--history", "--records", "$/doc.xml"} << 1 << "$/doc.xml";
}

void tst_HistoryCli::refusesBadCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);

    // Each row starts from a store holding one calibration of SN-1, so the unknown-key,
    // key-not-held and limits rows reach their lookup instead of failing on an empty store.
    QVERIFY(writeFile(file("doc.xml"), document(1, 2)));
    // Declares an internal entity in a DOCTYPE and uses it in a value; ingesting it must be
    // refused with status 1 and a message naming the file.
    QVERIFY(writeFile(file("hostile.xml"),
        "<?xml version=\"1.0\"?>\n<!DOCTYPE calibration [<!ENTITY big \"xxxx\">]>\n"
        "<calibration><value key=\"U-mains Gain\">&big;</value></calibration>\n"));
    // Valid JSON whose only key is not a key of the calibration document.
    QVERIFY(writeFile(file("bad-limits.json"), R"({"Nonsense": {"warning": 1, "action": 2}})"));
    Run const stored = run({"--ingest", file("doc.xml"), "--serial", "SN-1", "--date", "2025-01-02"});
    QVERIFY2(stored.status == 0, qPrintable(stored.err));
    // Snapshot of the store as CSV text plus any error output; it is compared after the refused
    // run.
    QString const before
        = run({"--history-csv", file("before.csv")}).err + WorkbenchProcess::fileBytes(file("before.csv"));

    // Replaces each $ with the folder, in both the arguments and the expected message.
    for (QString& argument : arguments)
        argument.replace(QLatin1Char('$'), m_folder->path());
    message.replace(QLatin1Char('$'), m_folder->path());
    // A run's own --records comes first; the default store is given last.
    Run const refused = arguments.contains(QLatin1String("--records")) ? m_bench->run(arguments) : run(arguments);
    QCOMPARE(refused.status, status);
    // Every refusal starts with the program's name prefix and contains the row's message.
    QVERIFY2(refused.err.startsWith(QLatin1String("loncal-workbench: ")) && refused.err.contains(message),
        qPrintable(refused.err));
    // No text from Qt's SQL classes reaches the user, even when the store is not a database.
    QVERIFY2(!refused.err.contains(QLatin1String("QSql")), qPrintable(refused.err));
    // Nothing was stored or changed.
    QCOMPARE(run({"--history-csv", file("after.csv")}).err + WorkbenchProcess::fileBytes(file("after.csv")), before);
}

// No widgets are needed, since every check runs the workbench as a separate process.
QTEST_GUILESS_MAIN(tst_HistoryCli)
#include "tst_historycli.moc"
