/*
 * Tests the simulated instrument, LonSimulator: answers to polls on its own thread, writes into
 * node memory, faults parsed from text, streaming gated by module status, per-poll outcome
 * accounting, and node memory saved to and loaded from a JSON file holding a profile name and
 * hex-encoded variables. The anonymous-namespace helpers build file contents from the nt3-full
 * profile, take snapshots of simulator memory, and render a Faults value as one line of text, so
 * that two fault sets can be compared as strings. Receiver is the event sink registered for each
 * variable; it records the ids and payloads it gets. The cleanup slot resets the global host
 * configuration, NVData's network type and deferred deletes after every test function, so that no
 * test sees globals another one left behind.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <algorithm>

#include "host/HWConfiguration.h"
#include "host/ILonEvent.h"
#include "host/NVData.h"
#include "module/LonCalibration.h"
#include "sim/InstrumentProfile.h"
#include "sim/LonSimulator.h"
#include "support/HostFixture.h"

#include <sys/stat.h>

namespace {

// Profile used by most tests; its variables set the expected contents of memory files and the
// record lengths the loader checks.
QString const kProfile = QStringLiteral("nt3-full");

// Dereferences the lookup result directly, so the tests rely on kProfile being a known profile.
InstrumentProfile const& fullProfile()
{
    return *InstrumentProfile::find(kProfile);
}

// Every variable of the profile as the simulator holds it.
QMap<unsigned short, QByteArray> memoryOf(LonSimulator const& lon)
{
    // Keyed by every variable id of the profile, so comparing two snapshots also catches a
    // variable that a failed load changed or emptied.
    QMap<unsigned short, QByteArray> memory;
    for (unsigned short nvId : fullProfile().variables.keys())
        memory.insert(nvId, lon.memory(nvId));
    return memory;
}

// Succeeds only if the file opens and the whole content is written; a short write counts as
// failure.
bool writeFile(QString const& path, QByteArray const& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The members of a "variables" object holding every variable of the profile
// as it starts, but `without`.
QByteArray profileVariables(unsigned short without = 0)
{
    // Ids are sorted so the generated JSON has a fixed order; each id is written as "0x" plus
    // uppercase hex and each value as lowercase hex from toHex, which matches the layout the
    // loader reads and the saver writes.
    QList<unsigned short> ids = fullProfile().variables.keys();
    std::sort(ids.begin(), ids.end());
    QByteArrayList members;
    for (unsigned short nvId : qAsConst(ids)) {
        // With the default of 0, every variable is included; a nonzero id leaves exactly that
        // variable out, which lets a test build a file that lacks one variable or gives one
        // variable twice.
        if (nvId != without)
            members << "\"0x" + QByteArray::number(nvId, 16).toUpper() + "\": \""
                    + fullProfile().variables.value(nvId).toHex() + '"';
    }
    return members.join(", ");
}

// A file that cannot be opened reads as an empty array, the same as an empty file.
QByteArray readFile(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Renders every field in a fixed order, starting with "latency=". faultTexts relies on that prefix
// to tell rows that should parse apart from rows that hold the start of an error message.
QString describe(LonSimulator::Faults const& faults)
{
    QStringList shortAnswers;
    // Short-answer ids are written in hex and joined with '+', so the set of cut-short variables
    // is part of the comparison.
    for (unsigned short nvId : faults.shortAnswers)
        shortAnswers << QString::number(nvId, 16);
    return QStringLiteral("latency=%1 jitter=%2 loss=%3 duplicate=%4 reorder=%5 failwrites=%6 seed=%7 short=%8 by %9")
        .arg(QString::number(faults.latencyMs), QString::number(faults.jitterMs), QString::number(faults.lossRate),
            QString::number(faults.duplicateRate), QString::number(faults.reorderRate),
            QString::number(faults.failWrites), QString::number(faults.seed), shortAnswers.join(QLatin1Char('+')),
            QString::number(faults.shortBy));
}

// Records what arrives and on which thread.
class Receiver : public ILonEvent
{
public:
    // Runs on whichever thread delivers the answer; the mutex guards the lists against the test
    // thread reading them at the same time.
    void nvReceived(unsigned short nvId, NVData const& data) override
    {
        QMutexLocker lock(&mutex);
        ids.append(nvId);
        payloads.append(data.bytes());
        // Marks any delivery made on the application's main thread; answersPollsFromItsOwnThread
        // expects this to stay false.
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            onGuiThread = true;
    }
    // Returns a copy taken under the lock, so the caller can inspect it while deliveries go on.
    QList<unsigned short> received() const
    {
        QMutexLocker lock(&mutex);
        return ids;
    }

    mutable QMutex mutex;
    QList<unsigned short> ids;
    QList<QByteArray> payloads;
    bool onGuiThread = false;
};

} // namespace

// The simulated instrument: answers from its own thread, faults on demand,
// node memory that survives in a file, and a profile for every instrument.
class tst_Simulator : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void answersPollsFromItsOwnThread();
    void writesLandInMemoryUnlessTheyFail();
    void aWriteIsRecordedAheadAndKeptInItsFile();
    void faults_data();
    void faults();
    void reorderedAnswersComeBehindLaterOnes();
    void streamsOnlyWhileModuleStatusIsOn();
    void pollOutcomesAccountForEveryAnswer_data();
    void pollOutcomesAccountForEveryAnswer();
    void answersOwedWhenAnsweringStopsCountAsUnanswered();
    void faultTexts_data();
    void faultTexts();
    void memorySurvivesInAFile();
    void badMemoryFilesAreRefused_data();
    void badMemoryFilesAreRefused();
    void savingNeverLeavesAFileThatCannotBeRead_data();
    void savingNeverLeavesAFileThatCannotBeRead();
    void everyProfileSuitsTheModuleAndAnswersEveryPoll();
};

// Runs after every test function. HWConfiguration and NVData::m_NetworkType are globals, and
// deleteLater'd objects must be gone before the next test builds its own host.
void tst_Simulator::cleanup()
{
    HWConfiguration::reset();
    NVData::m_NetworkType = 0;
    HostFixture::flushDeferredDeletes();
}

// A poll of a variable that has memory is answered once, off the GUI thread, with the stored
// bytes. A poll of an unknown variable is still recorded in polls() but brings no delivery.
void tst_Simulator::answersPollsFromItsOwnThread()
{
    LonSimulator lon;
    QSharedPointer<Receiver> receiver(new Receiver);
    lon.registerEvent(0x1275, receiver);
    lon.setMemory(0x1275, QByteArray::fromHex("01020304"));
    lon.setAutoAnswer(true);

    lon.pollNV(0x1275);
    lon.pollNV(0x1675); // a variable no node has: no answer
    QVERIFY(lon.waitUntilIdle(5000));
    QCOMPARE(receiver->received(), QList<unsigned short>{0x1275});
    QCOMPARE(receiver->payloads.first(), QByteArray::fromHex("01020304"));
    QVERIFY(!receiver->onGuiThread);
    QCOMPARE(lon.polls(), (QList<unsigned short>{0x1275, 0x1675}));
    // One Delivery record for two polls: the 0x1675 poll is listed in polls() but has no answer.
    QCOMPARE(lon.records(LonSimulator::Record::Delivery).size(), 1);

    // Without automatic answers nothing comes back.
    lon.setAutoAnswer(false);
    lon.pollNV(0x1275);
    QVERIFY(lon.waitUntilIdle(100));
    QCOMPARE(receiver->received().size(), 1);
}

// In all three pairs the write goes to one id and lands in the memory read back at that id plus
// one, for example 0x1274 into 0x1275.
void tst_Simulator::writesLandInMemoryUnlessTheyFail()
{
    LonSimulator lon;
    lon.setMemory(0x1275, QByteArray::fromHex("01020304"));
    QVERIFY(lon.sendNV(0x1274, NVData(QByteArray::fromHex("0a0b0c0d"))));
    QCOMPARE(lon.memory(0x1275), QByteArray::fromHex("0a0b0c0d"));
    QVERIFY(lon.sendNV(0x0381, NVData(QByteArray::fromHex("010203040506"))));
    QCOMPARE(lon.memory(0x0382), QByteArray::fromHex("010203040506"));
    QVERIFY(lon.sendNV(0x1478, NVData(QByteArray::fromHex("0001"))));
    QCOMPARE(lon.memory(0x1479), QByteArray::fromHex("0001"));

    // With failWrites set, sendNV returns false, memory keeps the earlier bytes, and the Send
    // record carries flag false.
    LonSimulator::Faults faults;
    faults.failWrites = true;
    lon.setFaults(faults);
    QVERIFY(!lon.sendNV(0x1274, NVData(QByteArray::fromHex("ffffffff"))));
    QCOMPARE(lon.memory(0x1275), QByteArray::fromHex("0a0b0c0d"));
    QCOMPARE(lon.records(LonSimulator::Record::Send).last().flag, false);
}

// Twenty polls each time: no faults gives 20 answers, loss of 1.0 drops all of them, and
// duplication of 1.0 sends each answer twice, which gives 40.
void tst_Simulator::faults_data()
{
    QTest::addColumn<double>("loss");
    QTest::addColumn<double>("duplicate");
    QTest::addColumn<int>("expected");

    QTest::newRow("clean") << 0.0 << 0.0 << 20;
    QTest::newRow("all-lost") << 1.0 << 0.0 << 0;
    QTest::newRow("all-twice") << 0.0 << 1.0 << 40;
}

void tst_Simulator::faults()
{
    QFETCH(double, loss);
    QFETCH(double, duplicate);
    QFETCH(int, expected);

    LonSimulator lon;
    QSharedPointer<Receiver> receiver(new Receiver);
    lon.registerEvent(0x1B75, receiver);
    lon.setMemory(0x1B75, QByteArray(6, '\1'));
    LonSimulator::Faults faults;
    faults.lossRate = loss;
    faults.duplicateRate = duplicate;
    // Jitter makes the answers arrive at varied times, but the expected counts do not depend on
    // their order.
    faults.jitterMs = 3;
    lon.setFaults(faults);
    lon.setAutoAnswer(true);
    for (int i = 0; i < 20; ++i)
        lon.pollNV(0x1B75);
    QVERIFY(lon.waitUntilIdle(5000));
    // After idle, no answer may still be queued, so the count checked next is final.
    QCOMPARE(lon.pendingAnswers(), 0);
    QCOMPARE(receiver->received().size(), expected);
}

// The first poll is made with reorderRate 1.0 and the second with 0. Faults set between the two
// polls apply only to the later one, so the reordered 0x1275 answer arrives behind the 0x1675
// answer that was asked for after it.
void tst_Simulator::reorderedAnswersComeBehindLaterOnes()
{
    LonSimulator lon;
    QSharedPointer<Receiver> receiver(new Receiver);
    lon.registerEvent(0x1275, receiver);
    lon.registerEvent(0x1675, receiver);
    lon.setMemory(0x1275, QByteArray(4, '\1'));
    lon.setMemory(0x1675, QByteArray(4, '\2'));
    LonSimulator::Faults faults;
    faults.latencyMs = 5;
    faults.reorderRate = 1.0;
    lon.setFaults(faults);
    lon.setAutoAnswer(true);
    lon.pollNV(0x1275);
    faults.reorderRate = 0;
    lon.setFaults(faults);
    lon.pollNV(0x1675);
    QVERIFY(lon.waitUntilIdle(5000));
    QCOMPARE(receiver->received(), (QList<unsigned short>{0x1675, 0x1275}));
}

// With streaming every 10 ms, 60 ms with module status off must bring nothing. Once it is turned
// on, at least four deliveries are needed, 0x2392 among them.
void tst_Simulator::streamsOnlyWhileModuleStatusIsOn()
{
    InstrumentProfile const* profile = InstrumentProfile::find(QStringLiteral("nt3-hvdc-hw7"));
    QVERIFY(profile);
    LonSimulator lon;
    lon.applyProfile(*profile);
    QSharedPointer<Receiver> receiver(new Receiver);
    lon.registerEvent(0x2361, receiver);
    lon.registerEvent(0x2392, receiver);
    lon.setStreamingInterval(10);
    lon.setAutoAnswer(true);
    QTest::qWait(60);
    QCOMPARE(receiver->received().size(), 0);

    lon.enableModuleStatus(receiver, true);
    QTRY_VERIFY(receiver->received().size() >= 4);
    QVERIFY(receiver->received().contains(0x2392));
    lon.enableModuleStatus(receiver, false);
    // The first wait lets answers already on their way arrive. The count taken after it must not
    // grow over the next 60 ms.
    QTest::qWait(30);
    int const stopped = receiver->received().size();
    QTest::qWait(60);
    QCOMPARE(receiver->received().size(), stopped);
}

// One poll per row. "kind" is the expected PollOutcome, "bytes" the length of every delivered
// payload and of the outcome, and "deliveries" how many answers reach the receiver.
void tst_Simulator::pollOutcomesAccountForEveryAnswer_data()
{
    QTest::addColumn<QString>("faults");
    QTest::addColumn<int>("nvId");
    QTest::addColumn<QByteArray>("memory"); // empty: the profile's
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("deliveries");

    // The PSU record of nt3-full has 6 bytes.
    QTest::newRow("whole") << QString() << 0x127B << QByteArray() << int(LonSimulator::PollOutcome::Answered) << 6 << 1;
    // A duplicated answer is delivered twice but is still one Answered outcome.
    QTest::newRow("twice-counts-once") << QStringLiteral("duplicate=1") << 0x127B << QByteArray()
                                       << int(LonSimulator::PollOutcome::Answered) << 6 << 2;
    QTest::newRow("lost") << QStringLiteral("loss=1") << 0x127B << QByteArray()
                          << int(LonSimulator::PollOutcome::Unanswered) << 0 << 0;
    // shortby=2 cuts the 6-byte record to 6 - 2 = 4 bytes, so the outcome is Short with 4 bytes.
    QTest::newRow("cut-short") << QStringLiteral("short=0x127B,shortby=2") << 0x127B << QByteArray()
                               << int(LonSimulator::PollOutcome::Short) << 4 << 1;
    // A short fault for another variable leaves this answer whole.
    QTest::newRow("short-elsewhere") << QStringLiteral("short=0x1375") << 0x127B << QByteArray()
                                     << int(LonSimulator::PollOutcome::Answered) << 6 << 1;
    // The memory holds 4 bytes against the profile's 6, so the answer is Short with no fault set.
    QTest::newRow("memory-shorter-than-record")
        << QString() << 0x127B << QByteArray::fromHex("01020304") << int(LonSimulator::PollOutcome::Short) << 4 << 1;
    // 0x1677 is not in the profile: no answer, Unanswered, and an expected length of 0, because
    // QMap::value gives an empty array for a missing key.
    QTest::newRow("no-such-variable") << QString() << 0x1677 << QByteArray()
                                      << int(LonSimulator::PollOutcome::Unanswered) << 0 << 0;
}

void tst_Simulator::pollOutcomesAccountForEveryAnswer()
{
    QFETCH(QString, faults);
    QFETCH(int, nvId);
    QFETCH(QByteArray, memory);
    QFETCH(int, kind);
    QFETCH(int, bytes);
    QFETCH(int, deliveries);

    LonSimulator lon;
    lon.applyProfile(fullProfile());
    // An empty column keeps the profile's bytes; otherwise the given bytes replace them before
    // polling.
    if (!memory.isEmpty())
        lon.setMemory(static_cast<unsigned short>(nvId), memory);
    LonSimulator::Faults parsed;
    QString error;
    // An empty fault text must parse too; the "whole" row depends on it giving default faults.
    QVERIFY2(LonSimulator::Faults::parse(faults, &parsed, &error), qPrintable(error));
    lon.setFaults(parsed);
    QSharedPointer<Receiver> receiver(new Receiver);
    lon.registerEvent(static_cast<unsigned short>(nvId), receiver);
    lon.setAutoAnswer(true);

    lon.pollNV(static_cast<unsigned short>(nvId));
    QVERIFY(lon.waitUntilIdle(5000));
    QCOMPARE(receiver->received().size(), deliveries);
    for (QByteArray const& payload : qAsConst(receiver->payloads))
        QCOMPARE(payload.size(), bytes);

    QList<LonSimulator::PollOutcome> const outcomes = lon.pollOutcomes();
    QCOMPARE(outcomes.size(), 1);
    QCOMPARE(outcomes.first().nvId, static_cast<unsigned short>(nvId));
    QCOMPARE(int(outcomes.first().kind), kind);
    QCOMPARE(outcomes.first().bytes, bytes);
    // "expected" is the record length from the profile, whatever the answer carried: 6 for 0x127B
    // in every row except no-such-variable.
    QCOMPARE(outcomes.first().expected, fullProfile().variables.value(static_cast<unsigned short>(nvId)).size());
    // missedPolls holds only the outcomes that are not Answered, both Short and Unanswered.
    QCOMPARE(lon.missedPolls().size(), kind == LonSimulator::PollOutcome::Answered ? 0 : 1);

    lon.clearPollOutcomes();
    QVERIFY(lon.pollOutcomes().isEmpty());
    QVERIFY(lon.missedPolls().isEmpty());
}

// A 60-second latency keeps the answer owed, so its outcome stays Pending and is not yet missed.
// Turning automatic answers off drops the owed answer and turns the outcome into a missed
// Unanswered one.
void tst_Simulator::answersOwedWhenAnsweringStopsCountAsUnanswered()
{
    LonSimulator lon;
    lon.applyProfile(fullProfile());
    LonSimulator::Faults faults;
    faults.latencyMs = 60000;
    lon.setFaults(faults);
    lon.setAutoAnswer(true);
    lon.pollNV(0x127B);
    QCOMPARE(lon.pollOutcomes().first().kind, LonSimulator::PollOutcome::Pending);
    QVERIFY(lon.missedPolls().isEmpty());

    lon.setAutoAnswer(false);
    QCOMPARE(lon.pendingAnswers(), 0);
    QCOMPARE(lon.missedPolls().size(), 1);
    QCOMPARE(lon.missedPolls().first().kind, LonSimulator::PollOutcome::Unanswered);

    // Without automatic answers a test answers; there is nothing to account for.
    lon.clearRecords();
    lon.pollNV(0x127B);
    QVERIFY(lon.pollOutcomes().isEmpty());
}

void tst_Simulator::faultTexts_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("expected"); // the faults, or the start of the error

    // An empty list parses to the default faults; faultTexts starts from seed 77, so this also
    // shows that parsing resets every field, not only the fields named.
    QTest::newRow("empty") << QString() << describe(LonSimulator::Faults());
    LonSimulator::Faults example;
    example.lossRate = 1;
    example.shortAnswers = {0x1375};
    example.failWrites = true;
    example.latencyMs = 5;
    example.seed = 3;
    QTest::newRow("example") << QStringLiteral("loss=1,short=0x1375,failwrites,latency=5,seed=3") << describe(example);
    // Spaces around items and around '=' are ignored, a repeated short id is kept once, and a hex
    // seed of 0xFFFFFFFF is accepted.
    LonSimulator::Faults spaced;
    spaced.lossRate = 0.5;
    spaced.duplicateRate = 0.25;
    spaced.reorderRate = 1;
    spaced.jitterMs = 4;
    spaced.shortAnswers = {0x1375, 0x1275};
    spaced.shortBy = 3;
    spaced.seed = 0xFFFFFFFF;
    QTest::newRow("spaces-repeats-hex") << QStringLiteral(
        " loss = 0.5, duplicate=0.25 ,reorder=1,jitter=4,short=0x1375,short=0x1275,short=0x1375,"
        "shortby=3,seed=0xFFFFFFFF ") << describe(spaced);

    QTest::newRow("unknown") << QStringLiteral("lose=1") << QStringLiteral("unknown fault 'lose=1'");
    // Rates must lie between 0 and 1 and be a number, so 2 and nan are both rejected.
    QTest::newRow("rate-above-one") << QStringLiteral("loss=2") << QStringLiteral("fault 'loss=2': expected a rate");
    QTest::newRow("rate-not-a-number") << QStringLiteral("loss=nan") << QStringLiteral("fault 'loss=nan': expected");
    QTest::newRow("value-missing") << QStringLiteral("loss") << QStringLiteral("fault 'loss': expected");
    QTest::newRow("value-empty") << QStringLiteral("latency=") << QStringLiteral("fault 'latency=': expected");
    QTest::newRow("negative-latency") << QStringLiteral("latency=-1") << QStringLiteral("fault 'latency=-1'");
    // 60000 ms is accepted elsewhere, so 60001 marks the upper limit of latency.
    QTest::newRow("latency-too-long") << QStringLiteral("latency=60001") << QStringLiteral("fault 'latency=60001'");
    // 4294967296 is one more than 0xFFFFFFFF, the seed accepted above, so the seed is limited to
    // 32 bits.
    QTest::newRow("seed-too-large") << QStringLiteral("seed=4294967296") << QStringLiteral("fault 'seed=4294967296'");
    // 0x10000 does not fit in the 16-bit unsigned short of a variable id.
    QTest::newRow("identifier-too-large") << QStringLiteral("short=0x10000") << QStringLiteral("fault 'short=0x10000'");
    QTest::newRow("identifier-not-hex") << QStringLiteral("short=0x12G4") << QStringLiteral("fault 'short=0x12G4'");
    QTest::newRow("cut-by-nothing") << QStringLiteral("shortby=0") << QStringLiteral("fault 'shortby=0'");
    QTest::newRow("flag-with-value") << QStringLiteral("failwrites=1")
                                     << QStringLiteral("fault 'failwrites=1' takes no value");
    // An empty item between commas is an error, not something skipped.
    QTest::newRow("empty-item") << QStringLiteral("loss=1,,seed=3") << QStringLiteral("empty fault item");
    // A bad item after a good one fails the whole parse; faultTexts then checks that the earlier
    // good item was not applied either.
    QTest::newRow("bad-after-good") << QStringLiteral("loss=1,seed=x") << QStringLiteral("fault 'seed=x'");
}

void tst_Simulator::faultTexts()
{
    QFETCH(QString, list);
    QFETCH(QString, expected);

    // The seed of 77 makes "before" differ from the defaults, so a failed parse that wrote
    // anything into the output would show in the comparison.
    LonSimulator::Faults before;
    before.seed = 77;
    LonSimulator::Faults faults = before;
    QString error;
    bool const parsed = LonSimulator::Faults::parse(list, &faults, &error);
    // Rows that should parse carry describe() output, which always starts with "latency="; the
    // other rows carry the start of an error message.
    if (expected.startsWith(QLatin1String("latency="))) {
        QVERIFY2(parsed, qPrintable(error));
        QCOMPARE(describe(faults), expected);
        // Written back as text, the faults read the same.
        LonSimulator::Faults again;
        // The text written back must parse again to the same faults; the failure message shows
        // that text.
        QVERIFY2(LonSimulator::Faults::parse(faults.text(), &again, &error), qPrintable(faults.text()));
        QCOMPARE(describe(again), expected);
    } else {
        QVERIFY(!parsed);
        QVERIFY2(error.startsWith(expected), qPrintable(error));
        QCOMPARE(describe(faults), describe(before));
    }
}

// A node takes a write only after its record is made, and keeps it in its
// file before the send returns; either failing leaves the node as it was.
void tst_Simulator::aWriteIsRecordedAheadAndKeptInItsFile()
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("instrument.json"));
    LonSimulator lon;
    lon.applyProfile(fullProfile());
    lon.setMemoryFile(path);
    QSignalSpy notSaved(&lon, &LonSimulator::memoryNotSaved);
    QByteArray const found = lon.memory(0x127B);

    // The record sees the node as it was, and the file holds the write when the send returns.
    QByteArray seenBefore;
    // The callback reads memory at the poll id that belongs to the write id, so it sees the node
    // before the write. Its return value decides whether the write goes ahead: an all-ff payload
    // is refused.
    lon.setWriteAhead([&lon, &seenBefore](unsigned short nvId, QByteArray const& bytes) {
        seenBefore = lon.memory(LonSimulator::pollIdForWrite(nvId));
        return bytes != QByteArray::fromHex("ffffffffffff");
    });
    QVERIFY(lon.sendNV(0x127A, NVData(QByteArray::fromHex("0a0b0c0d0e0f"))));
    QCOMPARE(seenBefore, found);
    // Reads the file straight after sendNV returns, with no wait, so the write must already be
    // saved by then.
    QCOMPARE(QJsonDocument::fromJson(readFile(path))
                 .object()
                 .value(QStringLiteral("variables"))
                 .toObject()
                 .value(QStringLiteral("0x127B")),
        QJsonValue(QStringLiteral("0a0b0c0d0e0f")));

    // No record, no write: refused, and neither the node nor its file changes.
    QByteArray const saved = readFile(path);
    QVERIFY(!lon.sendNV(0x127A, NVData(QByteArray::fromHex("ffffffffffff"))));
    QCOMPARE(lon.memory(0x127B), QByteArray::fromHex("0a0b0c0d0e0f"));
    QCOMPARE(readFile(path), saved);
    QCOMPARE(lon.records(LonSimulator::Record::Send).last().flag, false);

    // A file that cannot be written: refused, the node keeps its old bytes, and says why.
    lon.setWriteAhead(nullptr);
    // A directory takes the name of the memory file, so saving fails; the send is refused, memory
    // keeps its bytes, and memoryNotSaved fires once with a message naming the path.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.json")));
    lon.setMemoryFile(dir.filePath(QStringLiteral("folder.json")));
    QVERIFY(!lon.sendNV(0x127A, NVData(QByteArray::fromHex("010101010101"))));
    QCOMPARE(lon.memory(0x127B), QByteArray::fromHex("0a0b0c0d0e0f"));
    QCOMPARE(notSaved.count(), 1);
    QVERIFY(notSaved.first().first().toString().contains(QStringLiteral("folder.json")));
    QCOMPARE(lon.records(LonSimulator::Record::Send).last().flag, false);
}

// Memory saved by one simulator is loaded by another, with the profile named or with none named,
// by a simulator with no profile, and never by a simulator of another instrument.
void tst_Simulator::memorySurvivesInAFile()
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("instrument.json"));
    {
        LonSimulator lon;
        lon.applyProfile(fullProfile());
        QVERIFY(lon.sendNV(0x127A, NVData(QByteArray::fromHex("0a0b0c0d0e0f"))));
        // A command to a service variable is no node memory and must not spoil the file.
        QVERIFY(lon.sendNV(0x1163, NVData(QByteArray::fromHex("01"))));
        QString error;
        QVERIFY2(lon.saveMemory(path, &error), qPrintable(error));
    }
    QJsonObject const root = QJsonDocument::fromJson(readFile(path)).object();
    QCOMPARE(root.keys(), (QStringList{QStringLiteral("profile"), QStringLiteral("variables")}));
    QCOMPARE(root.value(QStringLiteral("profile")).toString(), kProfile);
    QCOMPARE(root.value(QStringLiteral("variables")).toObject().value(QStringLiteral("0x127B")).toString(),
        QStringLiteral("0a0b0c0d0e0f"));

    for (QString const& expected : {kProfile, QString()}) {
        LonSimulator restarted;
        restarted.applyProfile(fullProfile());
        QString error;
        QVERIFY2(restarted.loadMemory(path, expected, &error), qPrintable(error));
        QCOMPARE(restarted.memory(0x127B), QByteArray::fromHex("0a0b0c0d0e0f"));
        // Variables that were never written come back as the profile's starting bytes.
        QCOMPARE(restarted.memory(0x1B75), fullProfile().variables.value(0x1B75));
    }
    // A simulator without a profile takes the memory of the known profile the file names.
    LonSimulator bare;
    // The single-argument call names no expected profile; the simulator takes the profile the file
    // names.
    QVERIFY(bare.loadMemory(path));
    QCOMPARE(bare.memory(0x127B), QByteArray::fromHex("0a0b0c0d0e0f"));

    // Another instrument never takes it, whichever profile the caller expects.
    LonSimulator other;
    other.applyProfile(*InstrumentProfile::find(QStringLiteral("nt0")));
    QString error;
    // Both overloads fail for nt0, with different messages, and the memory of nt0 is left as its
    // profile sets it.
    QVERIFY(!other.loadMemory(path, kProfile, &error));
    QVERIFY2(error.contains(QLatin1String("cannot go into instrument 'nt0'")), qPrintable(error));
    QVERIFY(!other.loadMemory(path, &error));
    QVERIFY2(error.contains(QLatin1String("belongs to profile 'nt3-full', not 'nt0'")), qPrintable(error));
    QCOMPARE(other.memory(0x1275), InstrumentProfile::find(QStringLiteral("nt0"))->variables.value(0x1275));
    // A file naming a profile that does not exist is refused even by a simulator without a
    // profile.
    QVERIFY(writeFile(path, R"({"profile": "nt99", "variables": {}})"));
    QVERIFY(!bare.loadMemory(path, &error));
    QVERIFY2(error.contains(QLatin1String("no profile 'nt99'")), qPrintable(error));

    // A file of an earlier version also holds the commands the module sent; they are passed over.
    QString const olderPath = dir.filePath(QStringLiteral("older.json"));
    // The file has all profile variables plus the extra 0x1171 entry; loading passes over it, and
    // saving again writes the file without it.
    QVERIFY(writeFile(olderPath,
        R"({"profile": "nt3-full", "variables": {"0x127B": "0102030405ff", "0x1171": "01", )" + profileVariables(0x127B)
            + "}}"));
    {
        LonSimulator older;
        older.applyProfile(fullProfile());
        QString error;
        QVERIFY2(older.loadMemory(olderPath, kProfile, &error), qPrintable(error));
        QCOMPARE(older.memory(0x127B), QByteArray::fromHex("0102030405ff"));
        QVERIFY2(older.saveMemory(olderPath, &error), qPrintable(error));
    }
    QVERIFY(!readFile(olderPath).contains("0x1171"));
}

void tst_Simulator::badMemoryFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem");

    // Wraps a "variables" value in an nt3-full memory file, so a row only has to spell out the
    // part under test.
    auto const memory = [](QByteArray const& variables) {
        return QByteArray(R"({"profile": "nt3-full", "variables": )") + variables + '}';
    };
    // Rows that also change the PSU record first show that nothing is half loaded.
    QTest::newRow("not-json") << QByteArray("{variables:") << QStringLiteral("is not a node memory file");
    QTest::newRow("array") << QByteArray("[1,2]") << QStringLiteral("is not a node memory file");
    QTest::newRow("empty-object") << QByteArray("{}") << QStringLiteral(": no \"profile\" name");
    QTest::newRow("misspelled-variables")
        << QByteArray(R"({"profile": "nt3-full", "varaibles": {}})") << QStringLiteral(": unknown entry \"varaibles\"");
    QTest::newRow("unknown-entry") << QByteArray(R"({"profile": "nt3-full", "variables": {}, "note": 1})")
                                   << QStringLiteral(": unknown entry \"note\"");
    QTest::newRow("no-variables") << QByteArray(R"({"profile": "nt3-full"})")
                                  << QStringLiteral(": no \"variables\" object");
    QTest::newRow("variables-number") << memory("5") << QStringLiteral(": no \"variables\" object");
    QTest::newRow("variables-array") << memory(R"(["0x127B"])") << QStringLiteral(": no \"variables\" object");
    QTest::newRow("no-profile") << QByteArray(R"({"variables": {}})") << QStringLiteral(": no \"profile\" name");
    QTest::newRow("empty-profile") << QByteArray(R"({"profile": "", "variables": {}})")
                                   << QStringLiteral(": no \"profile\" name");
    QTest::newRow("profile-object") << QByteArray(R"({"profile": {}, "variables": {}})")
                                    << QStringLiteral(": no \"profile\" name");
    QTest::newRow("other-profile") << QByteArray(R"({"profile": "nt0", "variables": {"0x1275": "01020304"}})")
                                   << QStringLiteral(": belongs to profile 'nt0', not 'nt3-full'");
    QTest::newRow("bad-identifier") << memory(R"({"0x12G4": "01"})")
                                    << QStringLiteral(": variable 0x12G4 is not named 0x and four hex digits");
    QTest::newRow("identifier-too-long") << memory(R"({"0x12345": "01"})") << QStringLiteral(": variable 0x12345 is");
    QTest::newRow("identifier-decimal") << memory(R"({"4731": "01"})") << QStringLiteral(": variable 4731 is");
    // The two keys differ only in the case of the hex digits and name the same variable, which
    // counts as a duplicate.
    QTest::newRow("identifier-twice") << memory(R"({"0x1b75": "010203040506", "0x1B75": "010203040506"})")
                                      << QStringLiteral(": variable 0x1B75 appears twice");
    QTest::newRow("odd-hex") << memory(R"({"0x127B": "0a0b0c0d0e0f", "0x1375": "0a0"})")
                             << QStringLiteral(": variable 0x1375 is not a string of hex byte pairs");
    QTest::newRow("not-hex") << memory(R"({"0x127B": "0g0b0c0d0e0f"})")
                             << QStringLiteral(": variable 0x127B is not a string of hex byte pairs");
    QTest::newRow("not-a-string") << memory(R"({"0x127B": 12})")
                                  << QStringLiteral(": variable 0x127B is not a string of hex byte pairs");
    // 512 hex characters make 256 bytes, one more than the 255 allowed.
    QTest::newRow("oversized") << memory(QByteArray(R"({"0x127B": ")" + QByteArray(512, 'a') + "\"}").constData())
                               << QStringLiteral(": variable 0x127B holds 256 bytes, more than 255");
    QTest::newRow("wrong-length") << memory(R"({"0x127B": "0a0b0c0d"})")
                                  << QStringLiteral(": variable 0x127B holds 4 bytes, profile 'nt3-full' has 6");
    // A memory without a variable of its profile is damaged, not a memory to fill up.
    QTest::newRow("variables-empty") << memory("{}")
                                     << QStringLiteral(": profile 'nt3-full' has variables the file lacks: 0x127B, ");
    QTest::newRow("variable-missing") << memory("{" + profileVariables(0x1375) + "}")
                                      << QStringLiteral(": profile 'nt3-full' has variables the file lacks: 0x1375");
    // The JSON reader keeps the last of a name given twice and says nothing.
    QTest::newRow("variable-given-twice") << memory(R"({"0x127B": "0a0b0c0d0e0f", )" + profileVariables() + "}")
                                          << QStringLiteral(": variable 0x127B appears twice");
    QTest::newRow("entry-given-twice") << QByteArray(R"({"profile": "nt3-full", "profile": "nt3-full", "variables": {)"
        + profileVariables() + "}}") << QStringLiteral(": entry \"profile\" appears twice");
    // An empty content writes no file at all, so the path does not exist.
    QTest::newRow("missing") << QByteArray() << QStringLiteral("cannot read");
    // Rows starting with '@' are not written as content; they make the path a directory, a FIFO or
    // a device, none of which is a regular file.
    QTest::newRow("directory") << QByteArray("@directory") << QStringLiteral(" is not a regular file");
    QTest::newRow("fifo") << QByteArray("@fifo") << QStringLiteral(" is not a regular file");
    QTest::newRow("device") << QByteArray("@device") << QStringLiteral(" is not a regular file");
}

void tst_Simulator::badMemoryFilesAreRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("instrument.json"));
    // Each special row must be refused before anything is read from the path.
    if (content == "@directory") {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("instrument.json")));
    } else if (content == "@fifo") {
        // Opening a FIFO for reading would block until a writer comes.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (content == "@device") {
        // /dev/null exists and can be opened, but it is a device, not a regular file.
        path = QStringLiteral("/dev/null");
    } else if (!content.isEmpty()) {
        QVERIFY(writeFile(path, content));
    }

    LonSimulator lon;
    lon.applyProfile(fullProfile());
    // 0x127B is changed before loading, so a load that wrote part of the file before failing would
    // show in the snapshot comparison.
    lon.setMemory(0x127B, QByteArray::fromHex("010203040506"));
    QMap<unsigned short, QByteArray> const before = memoryOf(lon);
    QString error;
    QVERIFY(!lon.loadMemory(path, kProfile, &error));
    // A read failure starts with "cannot read " and the path; every other error starts with the
    // path itself.
    QVERIFY2(error.startsWith(path) || error.startsWith(QStringLiteral("cannot read ") + path), qPrintable(error));
    QVERIFY2(error.contains(problem), qPrintable(error));
    QCOMPARE(memoryOf(lon), before);
    // A refused load must also leave the profile name as it was.
    QCOMPARE(lon.profileName(), kProfile);
}

void tst_Simulator::savingNeverLeavesAFileThatCannotBeRead_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("problem");

    // The file layer words the cause; the file must be named.
    QTest::newRow("onto-a-directory") << QStringLiteral("directory") << QString();
    QTest::newRow("without-profile") << QStringLiteral("no-profile") << QStringLiteral("has no profile");
    QTest::newRow("record-of-another-length")
        << QStringLiteral("length") << QStringLiteral("variable 0x127B holds 4 bytes, profile 'nt3-full' has 6");
}

// Whatever the cause of the failure, the old file or directory must stay as it was, and no
// temporary or hidden file may be left beside it.
void tst_Simulator::savingNeverLeavesAFileThatCannotBeRead()
{
    QFETCH(QString, fault);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("instrument.json"));
    QByteArray const old("the user's old file");
    if (fault == QLatin1String("directory")) {
        // The directory is given a child, so saving cannot simply replace it with a file.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("instrument.json/inside")));
    } else {
        QVERIFY(writeFile(path, old));
    }

    LonSimulator lon;
    if (fault != QLatin1String("no-profile"))
        lon.applyProfile(fullProfile());
    if (fault == QLatin1String("length"))
        lon.setMemory(0x127B, QByteArray::fromHex("01020304"));
    QString error;
    QVERIFY(!lon.saveMemory(path, &error));
    QVERIFY2(error.contains(path) && error.contains(problem), qPrintable(error));

    if (fault == QLatin1String("directory"))
        QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
    else
        QCOMPARE(readFile(path), old);
    // Hidden entries are listed too, so a leftover dot-file from an aborted save would make this
    // fail.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{QStringLiteral("instrument.json")});
}

// For every profile, a fresh host is set up from the profile, the calibration module starts
// against it with automatic answers on, and each variable it polls must have memory in the
// simulator. The profile names must be unique, and the first one must be the default.
void tst_Simulator::everyProfileSuitsTheModuleAndAnswersEveryPoll()
{
    QStringList names;
    for (InstrumentProfile const& profile : InstrumentProfile::all()) {
        names << profile.name;
        HostFixture host;
        // Configures the global host for this profile; cleanup resets it only after the whole
        // test, so each loop pass sets it again from scratch.
        profile.applyToHost();
        host.lon()->applyProfile(profile);
        host.lon()->setAutoAnswer(true);
        host.stateMachine()->setState(2);
        QScopedPointer<LonCalibration> module(new LonCalibration());
        QVERIFY2(module->isConfigurationSuitable(), qPrintable(profile.name));
        QVERIFY(module->initialize(&host.registry));
        module->startModule();
        QVERIFY(host.lon()->waitUntilIdle(5000));
        QVERIFY2(!module->nodeTable().isEmpty(), qPrintable(profile.name));

        // Every variable polled at start is one the instrument has.
        QList<unsigned short> unanswered;
        for (unsigned short poll : host.lon()->polls()) {
            // Empty memory is what makes the simulator leave a poll unanswered, so any such poll
            // means the profile lacks a variable the module needs.
            if (host.lon()->memory(poll).isEmpty())
                unanswered << poll;
        }
        QVERIFY2(unanswered.isEmpty(),
            qPrintable(profile.name + QStringLiteral(": no answer for ") + QString::number(unanswered.value(0), 16)));
        module->shutdownModule();
    }
    QCOMPARE(names.first(), InstrumentProfile::defaultName());
    // Turning the names into a set removes duplicates, so equal sizes show that no name appears
    // twice.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
}

QTEST_MAIN(tst_Simulator)
#include "tst_simulator.moc"
