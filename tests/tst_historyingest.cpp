/*
 * Checks that JournalIngest::read and DocumentIngest::read turn files into a CalibrationEntry, or
 * refuse them with an error naming the file and the cause, and that HistoryStore keeps each entry
 * only once on both SQLite and PostgreSQL. The journal fragments kStart, kTaken, kRefused and kEnd
 * are joined with newlines to build whole, cut-short or broken journals. Every test writes its
 * files into the one shared m_folder through writeFile, which overwrites earlier files of the same
 * name. storedOnce ends the chain by feeding entries from both readers into a freshly created
 * database and counting what it kept.
 */
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "history/DocumentIngest.h"
#include "history/HistoryStore.h"
#include "history/JournalIngest.h"
#include "support/HistoryTestDatabase.h"

namespace {

// A session's journal as the workbench writes it: found, a write the node
// took, one it refused, and the end.
QByteArray const kStart
    = R"({"asFound":{"":"12000","U-mains Gain":"-2","U-mains Offset":"3"},"hardware":"HW 3.2","kind":"start",)"
      R"("notRead":[],"profile":"nt3-full","serial":"SN-7","session":"s1","text":"Session started",)"
      R"("time":"2026-12-13T17:18:49.100+01:00","user":"anna"})";
// A write line and its accepted outcome, two journal lines in all, both for session s1 and nv
// 0x1101; the write moves U-mains Gain from -2 to 5.
QByteArray const kTaken
    = R"({"keys":[{"after":"5","before":"-2","key":"U-mains Gain"}],"kind":"write","nv":"0x1101","session":"s1",)"
      R"("text":"write","time":"2026-12-13T17:18:50.000+01:00"})"
      "\n"
      R"({"accepted":true,"kind":"outcome","nv":"0x1101","session":"s1","text":"taken",)"
      R"("time":"2026-12-13T17:18:50.100+01:00"})";
// The same shape as kTaken, but the node refuses it, so U-mains Offset stays at 3 in kEnd and kEnd
// lists the key under refused.
QByteArray const kRefused
    = R"({"keys":[{"after":"9","before":"3","key":"U-mains Offset"}],"kind":"write","nv":"0x1102","session":"s1",)"
      R"("text":"write","time":"2026-12-13T17:18:51.000+01:00"})"
      "\n"
      R"({"accepted":false,"kind":"outcome","nv":"0x1102","session":"s1","text":"not taken",)"
      R"("time":"2026-12-13T17:18:51.100+01:00"})";
// changed is 1 because only the gain write was taken; asLeft carries the values the session ended
// with.
QByteArray const kEnd
    = R"({"asLeft":{"":"12000","U-mains Gain":"5","U-mains Offset":"3"},"changed":1,"kind":"end","notRead":[],)"
      R"("refused":["U-mains Offset"],"session":"s1","text":"Session ended","time":"2026-12-13T17:20:00.000+01:00"})";

// A document holds only values; the serial, the date and the user come from the caller of
// DocumentIngest::read.
QByteArray const kDocument = "<calibration>\n  <value key=\"U-mains Gain\">-2</value>\n"
                             "  <value key=\"U-mains Offset\">3</value>\n</calibration>\n";

// Truncates any earlier file of the same name, and aborts the whole run with qFatal on a short or
// failed write, because no test can go on without its file.
QString writeFile(QTemporaryDir const& folder, QString const& name, QByteArray const& content)
{
    QString const path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Linear search by exact key, so the empty QString finds the value exported under the key ""; it
// returns null when the key is absent, and callers that dereference the result assume the key is
// there.
CalibrationEntry::Value const* valueOf(CalibrationEntry const& entry, QString const& key)
{
    for (CalibrationEntry::Value const& value : entry.values) {
        if (value.key == key)
            return &value;
    }
    return nullptr;
}

} // namespace

class TestHistoryIngest : public QObject
{
    Q_OBJECT

private slots:
    void journalWhole();
    void journalCutShort();
    void journalRefused_data();
    void journalRefused();
    void journalFileRefused();
    void journalSerial_data();
    void journalSerial();
    void document();
    void documentRefused_data();
    void documentRefused();
    void storedOnce_data();
    void storedOnce();

private:
    // Shared by every test and data row, and removed with the test object, so names such as
    // bad.jsonl are rewritten for each row.
    QTemporaryDir m_folder;
};

void TestHistoryIngest::journalWhole()
{
    // kTaken and kRefused each hold two lines, so this journal has 1 + 2 + 2 + 1 = 6 lines, which
    // is the count checked below.
    QByteArray const content = kStart + "\n" + kTaken + "\n" + kRefused + "\n" + kEnd + "\n";
    QString const path = writeFile(m_folder, QStringLiteral("whole.jsonl"), content);
    CalibrationEntry entry;
    QString error;
    QVERIFY2(JournalIngest::read(path, QString(), &entry, &error), qPrintable(error));
    QCOMPARE(entry.kind, CalibrationEntry::Kind::Session);
    QCOMPARE(entry.instrument.serial, QStringLiteral("SN-7"));
    QCOMPARE(entry.instrument.profile, QStringLiteral("nt3-full"));
    QCOMPARE(entry.instrument.hardwareVersion, QStringLiteral("HW 3.2"));
    QCOMPARE(entry.user, QStringLiteral("anna"));
    QCOMPARE(entry.started, QDateTime(QDate(2026, 12, 13), QTime(17, 18, 49, 100), Qt::OffsetFromUTC, 3600));
    // QDateTime equality compares instants only, so the +01:00 offset taken from the journal is
    // checked separately here.
    QCOMPARE(entry.started.offsetFromUtc(), 3600);
    QCOMPARE(entry.ended, QDateTime(QDate(2026, 12, 13), QTime(17, 20), Qt::OffsetFromUTC, 3600));
    QCOMPARE(entry.source, QFileInfo(path).absoluteFilePath());
    // The digest is the hex SHA-256 of the raw file bytes, so any change to the bytes, even
    // whitespace, gives a different digest.
    QCOMPARE(entry.digest, QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());

    // One value per key of asFound: "", U-mains Gain and U-mains Offset.
    QCOMPARE(entry.values.size(), 3);
    // The value exported under the empty key keeps it.
    QVERIFY(valueOf(entry, QString()) != nullptr);
    QCOMPARE(valueOf(entry, QString())->found, std::optional<qint64>(12000));
    CalibrationEntry::Value const* gain = valueOf(entry, QStringLiteral("U-mains Gain"));
    QCOMPARE(gain->found, std::optional<qint64>(-2));
    QCOMPARE(gain->left, std::optional<qint64>(5));
    QVERIFY(!gain->foundNotRead && !gain->leftNotRead);

    QCOMPARE(entry.journal.size(), 6);
    QCOMPARE(entry.journal.at(0).kind, QStringLiteral("start"));
    // Each line is kept verbatim, so the stored JSON of the start line equals kStart byte for
    // byte.
    QCOMPARE(entry.journal.at(0).json, kStart);
    QCOMPARE(entry.journal.at(0).text, QStringLiteral("Session started"));
    QCOMPARE(entry.journal.at(5).kind, QStringLiteral("end"));
}

void TestHistoryIngest::journalCutShort()
{
    // Killed after the refused write: no end line. A value the nodes did not
    // give at the start stays unread.
    QByteArray start = kStart;
    // "?" stands for a value the nodes did not give, so the offset should come back unread, found
    // and left alike.
    start.replace(R"("U-mains Offset":"3")", R"("U-mains Offset":"?")");
    QString const path
        = writeFile(m_folder, QStringLiteral("cut.jsonl"), start + "\n" + kTaken + "\n" + kRefused + "\n");
    CalibrationEntry entry;
    QString error;
    QVERIFY2(JournalIngest::read(path, QString(), &entry, &error), qPrintable(error));
    // Start, plus two lines from kTaken and two from kRefused; with no end line, ended is the time
    // of the last line, the refused outcome at 17:18:51.100.
    QCOMPARE(entry.journal.size(), 5);
    QCOMPARE(entry.ended, QDateTime(QDate(2026, 12, 13), QTime(17, 18, 51, 100), Qt::OffsetFromUTC, 3600));
    // Left: as found, changed by the write the node took, not by the one it refused.
    CalibrationEntry::Value const* gain = valueOf(entry, QStringLiteral("U-mains Gain"));
    QCOMPARE(gain->found, std::optional<qint64>(-2));
    QCOMPARE(gain->left, std::optional<qint64>(5));
    CalibrationEntry::Value const* offset = valueOf(entry, QStringLiteral("U-mains Offset"));
    QVERIFY(!offset->found.has_value());
    QVERIFY(offset->foundNotRead);
    QVERIFY(offset->leftNotRead);
    // No write touches the empty key, so its left value is its found value, 12000.
    QCOMPARE(valueOf(entry, QString())->left, std::optional<qint64>(12000));
}

void TestHistoryIngest::journalRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("cause");
    QByteArray other = kEnd;
    other.replace(R"("session":"s1")", R"("session":"s2")");
    QByteArray nameless = kStart;
    nameless.replace(R"("serial":"SN-7")", R"("serial":"")");
    QTest::newRow("not JSON") << QByteArray(kStart + "\n" + kTaken + "\n{\"kind\": \"log\",\n" + kEnd)
                              << "line 4 is not a JSON object";
    QTest::newRow("an array") << QByteArray(kStart + "\n[1, 2]\n") << "line 2 is not a JSON object";
    QTest::newRow("no start first") << QByteArray(kTaken + "\n" + kStart) << "line 1 is not a start line";
    QTest::newRow("two sessions") << QByteArray(kStart + "\n" + other) << "line 2 belongs to another session (s2)";
    // A second start line is refused even though it carries the same session id s1.
    QTest::newRow("a second start") << QByteArray(kStart + "\n" + kStart) << "line 2 belongs to another session";
    // Blank lines alone count as no lines at all.
    QTest::newRow("empty") << QByteArray("\n\n") << "holds no lines";
    // Neither the start nor the end line carries a serial, and none is passed in either.
    QTest::newRow("no serial anywhere") << QByteArray(nameless + "\n" + kEnd) << "give it with --serial";
}

void TestHistoryIngest::journalRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, cause);
    QString const path = writeFile(m_folder, QStringLiteral("bad.jsonl"), content);
    CalibrationEntry entry;
    QString error;
    QVERIFY(!JournalIngest::read(path, QString(), &entry, &error));
    // Both the path and the cause must appear, so the user can tell which file of many failed and
    // why.
    QVERIFY2(error.contains(path) && error.contains(cause), qPrintable(error));
}

void TestHistoryIngest::journalFileRefused()
{
    CalibrationEntry entry;
    QString error;
    QString const missing = m_folder.filePath(QStringLiteral("missing.jsonl"));
    QVERIFY(!JournalIngest::read(missing, QString(), &entry, &error));
    QVERIFY2(error.contains(missing) && error.contains(QStringLiteral("no such file")), qPrintable(error));
    // Larger than any journal (sparse: nothing is written).
    QString const huge = m_folder.filePath(QStringLiteral("huge.jsonl"));
    QFile file(huge);
    // resize makes the file MaxBytes + 1 bytes long without writing data, so the refusal has to
    // come from the size alone.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(JournalIngest::MaxBytes + 1));
    file.close();
    QVERIFY(!JournalIngest::read(huge, QString(), &entry, &error));
    QVERIFY2(
        error.contains(huge) && error.contains(QStringLiteral("more than a journal ever does")), qPrintable(error));
}

void TestHistoryIngest::journalSerial_data()
{
    QTest::addColumn<QString>("inJournal");
    QTest::addColumn<QString>("given");
    // Rows with an empty expected serial expect read to fail.
    QTest::addColumn<QString>("serial"); // empty: refused
    QTest::newRow("the journal's") << "SN-7"
                                   << ""
                                   << "SN-7";
    QTest::newRow("given the same") << "SN-7"
                                    << "SN-7"
                                    << "SN-7";
    QTest::newRow("given for a journal without") << ""
                                                 << "SN-8"
                                                 << "SN-8";
    QTest::newRow("given another") << "SN-7"
                                   << "SN-8"
                                   << "";
}

void TestHistoryIngest::journalSerial()
{
    QFETCH(QString, inJournal);
    QFETCH(QString, given);
    QFETCH(QString, serial);
    QByteArray start = kStart;
    start.replace(R"("serial":"SN-7")", QStringLiteral("\"serial\":\"%1\"").arg(inJournal).toUtf8());
    QString const path = writeFile(m_folder, QStringLiteral("serial.jsonl"), start + "\n" + kEnd + "\n");
    CalibrationEntry entry;
    QString error;
    // read succeeds exactly when a serial is expected.
    QCOMPARE(JournalIngest::read(path, given, &entry, &error), !serial.isEmpty());
    if (serial.isEmpty())
        QVERIFY2(error.contains(QStringLiteral("of the instrument SN-7, not of SN-8")), qPrintable(error));
    else
        QCOMPARE(entry.instrument.serial, serial);
}

void TestHistoryIngest::document()
{
    QString const path = writeFile(m_folder, QStringLiteral("calibration.xml"), kDocument);
    CalibrationEntry entry;
    QString error;
    QVERIFY2(
        DocumentIngest::read(path, QStringLiteral("SN-7"), QDate(2025, 5, 6), QStringLiteral("ben"), &entry, &error),
        qPrintable(error));
    QCOMPARE(entry.kind, CalibrationEntry::Kind::Document);
    QCOMPARE(entry.instrument.serial, QStringLiteral("SN-7"));
    QCOMPARE(entry.user, QStringLiteral("ben"));
    QCOMPARE(entry.source, QFileInfo(path).absoluteFilePath());
    // A given date becomes local midnight, and a document has no duration, so ended equals
    // started.
    QCOMPARE(entry.started, QDateTime(QDate(2025, 5, 6), QTime(0, 0), Qt::LocalTime));
    QCOMPARE(entry.ended, entry.started);
    QVERIFY(entry.journal.isEmpty());
    QCOMPARE(entry.values.size(), 2);
    CalibrationEntry::Value const* gain = valueOf(entry, QStringLiteral("U-mains Gain"));
    QVERIFY(gain != nullptr);
    QCOMPARE(gain->found, std::optional<qint64>(-2));
    QCOMPARE(gain->left, std::optional<qint64>(-2));

    // The same document gives the same digest, for another instrument another one.
    CalibrationEntry again;
    // With a null date, started falls back to the file's last-modified time; the unchanged digest
    // shows that date and user are not part of it, while the serial is, as the SN-8 read shows.
    QVERIFY(DocumentIngest::read(path, QStringLiteral("SN-7"), QDate(), QString(), &again, &error));
    QCOMPARE(again.digest, entry.digest);
    QCOMPARE(again.started, QFileInfo(path).lastModified());
    CalibrationEntry other;
    QVERIFY(DocumentIngest::read(path, QStringLiteral("SN-8"), QDate(2025, 5, 6), QString(), &other, &error));
    QVERIFY(other.digest != entry.digest);
    // 64 hex characters, that is, 32 bytes.
    QCOMPARE(other.digest.size(), 64);
}

void TestHistoryIngest::documentRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("cause");
    // The declaration is refused even though its entity is harmless.
    QTest::newRow("an entity") << QByteArray("<!DOCTYPE calibration [<!ENTITY x \"3\">]>\n<calibration>"
                                             "<value key=\"U-mains Gain\">&x;</value></calibration>")
                               << "SN-7"
                               << "document type declaration";
    QTest::newRow("an unknown key") << QByteArray("<calibration><value key=\"Flux Gain\">3</value></calibration>")
                                    << "SN-7"
                                    << "unknown key \"Flux Gain\"";
    QTest::newRow("not a number") << QByteArray("<calibration><value key=\"U-mains Gain\">x</value></calibration>")
                                  << "SN-7"
                                  << "not a whole number";
    // An empty serial must be refused with a pointer to --serial.
    QTest::newRow("no serial") << kDocument << ""
                               << "--serial";
}

void TestHistoryIngest::documentRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, serial);
    QFETCH(QString, cause);
    QString const path = writeFile(m_folder, QStringLiteral("hostile.xml"), content);
    CalibrationEntry entry;
    QString error;
    QVERIFY(!DocumentIngest::read(path, serial, QDate(2025, 5, 6), QString(), &entry, &error));
    QVERIFY2(error.contains(path) && error.contains(cause), qPrintable(error));
}

void TestHistoryIngest::storedOnce_data()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

void TestHistoryIngest::storedOnce()
{
    QFETCH(QString, engine);
    HistoryTestDatabase database;
    QString error;
    // The same test runs on both engines named by the data rows.
    QVERIFY2(database.create(HistoryTestDatabase::engineNamed(engine), &error), qPrintable(error));
    HistoryStore store;
    QVERIFY2(store.open(database.location(), &error), qPrintable(error));

    QString const journal = writeFile(m_folder, QStringLiteral("stored.jsonl"), kStart + "\n" + kTaken + "\n" + kEnd);
    QString const document = writeFile(m_folder, QStringLiteral("stored.xml"), kDocument);
    struct Read
    {
        QString serial;
        HistoryStore::Added expected;
    };
    // Each twice; the document also for a second instrument.
    for (Read const& read : {Read{QStringLiteral("SN-7"), HistoryStore::Added::Stored},
             Read{QStringLiteral("SN-7"), HistoryStore::Added::AlreadyStored},
             Read{QStringLiteral("SN-8"), HistoryStore::Added::Stored}}) {
        // A fresh entry per pass; after the journal add, the document read fills the same entry
        // again.
        CalibrationEntry entry;
        HistoryStore::Added added;
        // Only the SN-7 passes ingest the journal, so it is added twice (Stored, then
        // AlreadyStored); the document is added three times, and the SN-8 read has a new digest
        // and is stored again.
        if (read.serial == QLatin1String("SN-7")) {
            QVERIFY2(JournalIngest::read(journal, QString(), &entry, &error), qPrintable(error));
            QVERIFY2(store.add(entry, &added, &error), qPrintable(error));
            // A duplicate is reported through added, not as a failure: add still returns true.
            QCOMPARE(added, read.expected);
        }
        QVERIFY2(DocumentIngest::read(document, read.serial, QDate(2025, 5, 6), QString(), &entry, &error),
            qPrintable(error));
        QVERIFY2(store.add(entry, &added, &error), qPrintable(error));
        QCOMPARE(added, read.expected);
    }
    QList<HistoryStore::CalibrationRow> rows;
    QVERIFY2(store.calibrations(QStringLiteral("SN-7"), &rows, &error), qPrintable(error));
    // Two rows for SN-7, one document and one session, despite the four adds for that serial.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).kind, CalibrationEntry::Kind::Document);
    QCOMPARE(rows.at(1).kind, CalibrationEntry::Kind::Session);
    // The journal stored here has no kRefused lines, and kEnd lists the offset as refused, so only
    // the gain counts as changed.
    QCOMPARE(rows.at(1).changedKeys, QStringList{QStringLiteral("U-mains Gain")});
    // Start, write, outcome and end of the single stored journal; documents and the duplicate add
    // contribute no lines.
    QCOMPARE(HistoryTestDatabase::count(database.location(), QStringLiteral("SELECT COUNT(*) FROM journal_lines")), 4);
    QVERIFY2(store.calibrations(QStringLiteral("SN-8"), &rows, &error), qPrintable(error));
    // SN-8 got only the document.
    QCOMPARE(rows.size(), 1);
}

QTEST_GUILESS_MAIN(TestHistoryIngest)
#include "tst_historyingest.moc"
