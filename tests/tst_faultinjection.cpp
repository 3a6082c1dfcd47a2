#include <QDomDocument>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "host/DialogWindow.h"
#include "host/MenuSegment.h"
#include "host/NumberEdit.h"
#include "host/ParameterService.h"
#include "module/LonCalibration.h"
#include "nodes/NodeLonCalibrationBase.h"
#include "sim/LonSimulator.h"
#include "support/ModuleHarness.h"

using namespace LonCalibrationTypes;

namespace {

// Every value the value store reports as received, by parameter number.
QMap<int, long long> receivedValues(LonCalibration const* module)
{
    QMap<int, long long> values;
    for (int parameter = UMainsGain; parameter <= SlimRotorVlf; ++parameter) {
        long long value = 0;
        bool valid = false;
        if (module->getValueFromInternalBuffer(CalibrationParameters(parameter), value, &valid) && valid)
            values.insert(parameter, value);
    }
    return values;
}

// The calibration edits of a node's open dialog.
QList<NumberEdit*> calibrationEdits(NodeLonCalibrationBase const* node)
{
    QList<NumberEdit*> edits;
    if (node->dialog() == nullptr)
        return edits;
    const QList<NumberEdit*> all = node->dialog()->findChildren<NumberEdit*>();
    for (NumberEdit* edit : all) {
        if (node->getKey(edit) != CalParamNone)
            edits.append(edit);
    }
    return edits;
}

// Writes other than the service record of node 17.
QList<QPair<unsigned short, QByteArray>> nodeWrites(LonSimulator const* lon)
{
    QList<QPair<unsigned short, QByteArray>> writes;
    for (auto const& send : lon->sends()) {
        if (send.first >> 8 != 17)
            writes.append(send);
    }
    return writes;
}

InstrumentProfile const& profile(QString const& name)
{
    InstrumentProfile const* found = InstrumentProfile::find(name);
    Q_ASSERT(found != nullptr);
    return *found;
}

// Opens every node dialog from the menu and closes it again once the answers are in.
void openEveryNodeDialog(ModuleHarness& harness)
{
    for (int position : {3, 4, 5, 6, 7, 8}) {
        if (!harness.tap(position))
            continue;
        harness.lon()->waitUntilIdle(5000);
        harness.closeAllDialogs();
    }
}

} // namespace

// The LON as it really behaves: answers that never come, come late, twice or
// out of order, writes that fail, and a client thread that keeps delivering
// while the host takes the module down. None of it may crash the host, write
// to a node, or leave the module believing values it never received.
class tst_FaultInjection : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void lostAnswersKeepTheDialogDisabledUntilTheNextOpening_data();
    void lostAnswersKeepTheDialogDisabledUntilTheNextOpening();
    void lateAnswersAfterTheDialogOrModuleIsGone_data();
    void lateAnswersAfterTheDialogOrModuleIsGone();
    void duplicatedAndReorderedAnswersChangeNothing_data();
    void duplicatedAndReorderedAnswersChangeNothing();
    void refusedWritesAreReadBackFromTheNode_data();
    void refusedWritesAreReadBackFromTheNode();
    void refusedAliveTestIsNotRecordedAsDone();
    void clientThreadDeliversWhileTheModuleShutsDown();
};

void tst_FaultInjection::cleanup()
{
    HostFixture::flushDeferredDeletes();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_FaultInjection::lostAnswersKeepTheDialogDisabledUntilTheNextOpening_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("pollId");
    QTest::addColumn<int>("parameter");

    QTest::newRow("psu") << 3 << 18 << 0x127B << int(UMainsGain);
    QTest::newRow("iso") << 4 << 22 << 0x1675 << int(IIsoGain);
    QTest::newRow("cascades") << 5 << 19 << 0x1975 << int(UMaxGain);
    QTest::newRow("burner") << 6 << 27 << 0x1B75 << int(UBrnLvGain);
    QTest::newRow("surge") << 7 << 20 << 0x1479 << int(SurgeCounter2kV);
    QTest::newRow("vlf") << 8 << 28 << 0x1C75 << int(UNomNegGain);
}

void tst_FaultInjection::lostAnswersKeepTheDialogDisabledUntilTheNextOpening()
{
    QFETCH(int, position);
    QFETCH(int, key);
    QFETCH(int, pollId);
    QFETCH(int, parameter);

    ModuleHarness harness(profile(QStringLiteral("nt3-full")));
    LonSimulator* lon = harness.lon();
    lon->setAutoAnswer(true);
    LonSimulator::Faults faults;
    faults.lossRate = 1;
    lon->setFaults(faults);
    QVERIFY(harness.bringUp());
    QVERIFY(harness.tap(ModuleHarness::CalibrationPosition));

    NodeLonCalibrationBase* node = harness.module()->nodeTable().value(static_cast<unsigned char>(key)).data();
    QVERIFY(harness.tap(position));
    QVERIFY(lon->waitUntilIdle(5000));
    QVERIFY(node->dialog() != nullptr);
    QList<NumberEdit*> edits = calibrationEdits(node);
    QVERIFY(!edits.isEmpty());
    for (NumberEdit* edit : qAsConst(edits))
        QVERIFY2(!edit->isEnabled(), qPrintable(edit->labelText()));
    long long value = 0;
    bool valid = true;
    harness.module()->getValueFromInternalBuffer(CalibrationParameters(parameter), value, &valid);
    QVERIFY(!valid);
    // A person typing into a disabled field changes nothing and writes nothing.
    edits.first()->enterNumber(5);
    QTest::qWait(NodeLonCalibrationBase::SendDelayMs + 50);
    QVERIFY(nodeWrites(lon).isEmpty());

    // The next opening asks again, and this time the node answers.
    harness.closeAllDialogs();
    lon->setFaults(LonSimulator::Faults());
    int const pollsBefore = lon->polls().count(static_cast<unsigned short>(pollId));
    QVERIFY(harness.tap(position));
    QVERIFY(lon->polls().count(static_cast<unsigned short>(pollId)) > pollsBefore);
    QVERIFY(lon->waitUntilIdle(5000));
    QVERIFY(harness.module()->getValueFromInternalBuffer(CalibrationParameters(parameter), value, &valid));
    QVERIFY(valid);
    QVERIFY(nodeWrites(lon).isEmpty());
    harness.closeAllDialogs();
}

void tst_FaultInjection::lateAnswersAfterTheDialogOrModuleIsGone_data()
{
    QTest::addColumn<QString>("gone");
    QTest::addColumn<bool>("queuedBefore");

    // queuedBefore: the client thread delivered before the step, the module's
    // thread handles it after; otherwise the client delivers after the step.
    for (QString const& gone : {QStringLiteral("dialog-closed"), QStringLiteral("module-cleanUp"),
                                QStringLiteral("shutdownModule"), QStringLiteral("module-deleted")}) {
        QTest::newRow(qPrintable(gone + QStringLiteral("/delivered-after"))) << gone << false;
        QTest::newRow(qPrintable(gone + QStringLiteral("/queued-before"))) << gone << true;
    }
}

void tst_FaultInjection::lateAnswersAfterTheDialogOrModuleIsGone()
{
    QFETCH(QString, gone);
    QFETCH(bool, queuedBefore);

    InstrumentProfile const& instrument = profile(QStringLiteral("nt3-full"));
    ModuleHarness harness(instrument);
    LonSimulator* lon = harness.lon();
    QVERIFY(harness.bringUp());
    QVERIFY(harness.tap(ModuleHarness::CalibrationPosition));
    QVERIFY(harness.tap(3));  // PSU: polls 0x127B, nobody answers yet
    QPointer<NodeLonCalibrationBase> psu = harness.module()->nodeTable().value(18).data();
    QVERIFY(psu && psu->dialog() != nullptr);

    // The node's answer and a live measurement, as the client thread delivers them.
    auto deliverLate = [lon, &instrument] {
        std::thread client([lon, &instrument] {
            lon->deliver(0x127B, NVData(instrument.variables.value(0x127B)));
            lon->deliver(0x1269, NVData(QByteArray::fromHex("00095600640032e6")));
        });
        client.join();
    };
    if (queuedBefore)
        deliverLate();

    int const writesBefore = nodeWrites(lon).size();
    if (gone == QLatin1String("dialog-closed")) {
        harness.closeAllDialogs();
    } else if (gone == QLatin1String("module-cleanUp")) {
        QVERIFY(QMetaObject::invokeMethod(harness.module(), "cleanUp"));
    } else {
        harness.module()->shutdownModule();
        QCOMPARE(lon->receiverCount(), 0);
        if (gone == QLatin1String("module-deleted"))
            harness.tearDown();
    }

    if (!queuedBefore)
        deliverLate();
    QCoreApplication::processEvents();
    HostFixture::flushDeferredDeletes();

    // Closing may send the service record; no node is written.
    QCOMPARE(nodeWrites(lon).size(), writesBefore);
    bool const moduleRuns = gone == QLatin1String("dialog-closed") || gone == QLatin1String("module-cleanUp");
    if (moduleRuns) {
        QVERIFY(harness.openDialogs().isEmpty());
        // The values are kept for the value store even though no dialog shows them.
        long long value = 0;
        bool valid = false;
        QVERIFY(harness.module()->getValueFromInternalBuffer(UMainsGain, value, &valid));
        QVERIFY(valid);
        QCOMPARE(value, -2LL);  // the gain is byte 1 of the node's record
    } else {
        if (harness.module() != nullptr) {
            QVERIFY(harness.module()->nodeTable().isEmpty());
            QVERIFY(receivedValues(harness.module()).isEmpty());
        }
        // The PSU dialog outlives the shutdown (a known fault, see tst_churn);
        // no late value reaches it, and the host removes it.
        for (DialogWindow* orphan : harness.openDialogs()) {
            for (NumberEdit* edit : orphan->findChildren<NumberEdit*>())
                QVERIFY(!edit->isEnabled() || !edit->isShowNumber());
        }
        qDeleteAll(harness.openDialogs());
    }
}

void tst_FaultInjection::duplicatedAndReorderedAnswersChangeNothing_data()
{
    QTest::addColumn<QString>("instrument");
    QTest::addColumn<double>("duplicateRate");
    QTest::addColumn<double>("reorderRate");
    QTest::addColumn<int>("jitterMs");

    for (QString const& name : {QStringLiteral("nt3-full"), QStringLiteral("nt9"), QStringLiteral("nt1-compact")}) {
        QTest::newRow(qPrintable(name + QStringLiteral("/duplicated"))) << name << 1.0 << 0.0 << 0;
        QTest::newRow(qPrintable(name + QStringLiteral("/reordered"))) << name << 0.0 << 0.5 << 5;
        QTest::newRow(qPrintable(name + QStringLiteral("/both"))) << name << 0.5 << 0.5 << 5;
    }
}

void tst_FaultInjection::duplicatedAndReorderedAnswersChangeNothing()
{
    QFETCH(QString, instrument);
    QFETCH(double, duplicateRate);
    QFETCH(double, reorderRate);
    QFETCH(int, jitterMs);

    // What the module holds after the same session on a clean bus...
    QMap<int, long long> expected;
    {
        ModuleHarness clean(profile(instrument));
        clean.lon()->setAutoAnswer(true);
        QVERIFY(clean.bringUp());
        QVERIFY(clean.lon()->waitUntilIdle(5000));
        QVERIFY(clean.tap(ModuleHarness::CalibrationPosition));
        openEveryNodeDialog(clean);
        expected = receivedValues(clean.module());
    }
    QVERIFY(!expected.isEmpty());

    // ...it holds on a bus that repeats and shuffles the answers.
    ModuleHarness harness(profile(instrument));
    LonSimulator* lon = harness.lon();
    LonSimulator::Faults faults;
    faults.duplicateRate = duplicateRate;
    faults.reorderRate = reorderRate;
    faults.jitterMs = jitterMs;
    faults.seed = 7;
    lon->setFaults(faults);
    lon->setAutoAnswer(true);
    QVERIFY(harness.bringUp());
    QVERIFY(lon->waitUntilIdle(5000));
    QVERIFY(harness.tap(ModuleHarness::CalibrationPosition));
    openEveryNodeDialog(harness);
    // Counters are asked again after every return from state 7.
    harness.module()->Prepared(QVariant(7));
    QVERIFY(lon->waitUntilIdle(5000));

    QCOMPARE(receivedValues(harness.module()), expected);
    // Answers alone never make the module write calibration data (the
    // calibration switch writes the DC unit's record, as on a clean bus).
    for (auto const& write : nodeWrites(lon))
        QVERIFY2(write.first == 0x1374 || write.first == 0x1974 || write.first == 0x1574 || write.first >> 8 == 3,
                 qPrintable(QString::number(write.first, 16)));
}

void tst_FaultInjection::refusedWritesAreReadBackFromTheNode_data()
{
    QTest::addColumn<QString>("instrument");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("parameter");
    QTest::addColumn<int>("rowSwitch");  // a VLF row is edited once its switch selects it
    QTest::addColumn<QStringList>("refusals");

    QTest::newRow("psu") << "nt3-full" << 3 << 18 << int(UMainsGain) << -1
                         << QStringList{"HPSU did not take the write to 0x127A"};
    QTest::newRow("iso") << "nt3-full" << 4 << 22 << int(IIsoGain) << -1
                         << QStringList{"HDSL did not take the write to 0x1674"};
    QTest::newRow("cascade-and-hv-source")
        << "nt3-full" << 5 << 19 << int(UMaxGain) << -1
        << QStringList{"HHVS did not take the write to 0x1374", "HSEL did not take the write to 0x1974"};
    QTest::newRow("burner-and-hv-source")
        << "nt3-full" << 6 << 27 << int(UBrnLvGain) << -1
        << QStringList{"HBRN did not take the write to 0x1B74", "HHVS did not take the write to 0x1374"};
    QTest::newRow("surge-counters") << "nt3-full" << 7 << 20 << int(SurgeCounter2kV) << -1
                                    << QStringList{"HSUR did not take the write to 0x1478"};
    QTest::newRow("vlf-counters-and-calibration")
        << "nt3-full" << 8 << 28 << int(UNomNegGain) << int(EnableUNomGain)
        << QStringList{"HVLF did not take the write to 0x1C78", "HVLF did not take the write to 0x1C74"};
    QTest::newRow("hv-dc-calibration") << "nt3-hvdc-hw7" << 5 << 35 << int(UMainsGain) << -1
                                       << QStringList{"RHVS did not take the write to 0x2374"};
    QTest::newRow("hv-dc-configuration") << "nt3-hvdc-hw7" << 4 << 35 << int(Cascade) << -1
                                         << QStringList{"RHVS did not take the write to 0x2376"};
    QTest::newRow("compact-three-parts")
        << "nt1-compact" << 5 << 3 << int(UNomGain80kV) << -1
        << QStringList{"HVS did not take the write to 0x0381", "HVS did not take the write to 0x0383",
                       "HVS did not take the write to 0x0385"};
}

void tst_FaultInjection::refusedWritesAreReadBackFromTheNode()
{
    QFETCH(QString, instrument);
    QFETCH(int, position);
    QFETCH(int, key);
    QFETCH(int, parameter);
    QFETCH(int, rowSwitch);
    QFETCH(QStringList, refusals);
    auto const changed = static_cast<CalibrationParameters>(parameter);

    ModuleHarness harness(profile(instrument));
    LonSimulator* lon = harness.lon();
    lon->setAutoAnswer(true);
    QVERIFY(harness.bringUp());
    QVERIFY(lon->waitUntilIdle(5000));
    harness.host().parameters()->setParameter(ParamVlfCalibrationStep, 41);
    QVERIFY(harness.tap(ModuleHarness::CalibrationPosition));
    QVERIFY(harness.tap(position));
    QVERIFY(lon->waitUntilIdle(5000));
    NodeLonCalibrationBase* node = harness.module()->nodeTable().value(static_cast<unsigned char>(key)).data();
    if (rowSwitch >= 0)
        QVERIFY(node->getSwitchNumberEdit(static_cast<SwitchParameters>(rowSwitch))->enterNumber(1));
    NumberEdit* field = node->getCalibrationNumberEdit(changed);
    QVERIFY(field != nullptr && field->isEnabled());
    long long const held = field->getNumber();
    long long const typed = held == 5 ? 6 : 5;

    LonSimulator::Faults faults;
    faults.failWrites = true;
    lon->setFaults(faults);
    lon->clearRecords();
    int const logged = harness.host().logLines().size();
    QVERIFY(field->enterNumber(typed));
    QVERIFY(field->isUnconfirmed());
    // The configuration goes to the node with the dialog's "Ok".
    bool const configuration = changed == Cascade;
    if (configuration)
        ModuleHarness::closeDialog(node->dialog());
    QTRY_COMPARE(lon->records(LonSimulator::Record::Send).size(), refusals.size());
    QVERIFY(lon->waitUntilIdle(5000));

    // Each refused write is logged after the edit and its record read again.
    QCOMPARE(harness.host().logLines().mid(logged),
             QStringList{QStringLiteral("Set %1 to %2").arg(calibrationParameterName(changed)).arg(typed)}
                 + refusals);
    for (LonSimulator::Record const& write : lon->records(LonSimulator::Record::Send)) {
        QVERIFY(!write.flag);
        QVERIFY(lon->polls().contains(static_cast<unsigned short>(write.nvId + 1)));
    }

    // The field, the value store and the export show what the node holds.
    long long stored = 0;
    bool valid = false;
    QVERIFY(harness.module()->getValueFromInternalBuffer(changed, stored, &valid));
    QVERIFY(valid);
    QCOMPARE(stored, held);
    QDomDocument document;
    harness.module()->writeAllCalibrationValuesToDom(document);
    QString exported;
    for (QDomElement value = document.documentElement().firstChildElement(); !value.isNull();
         value = value.nextSiblingElement()) {
        if (value.attribute(QStringLiteral("key")) == calibrationParameterKey(changed))
            exported = value.text();
    }
    QCOMPARE(exported, QString::number(held));
    if (configuration) {
        lon->setFaults(LonSimulator::Faults());
        QVERIFY(harness.tap(position));
        field = node->getCalibrationNumberEdit(changed);
        QVERIFY(field != nullptr);
    }
    QCOMPARE(field->getNumber(), held);
    // Shown as the node's own number, not as a change still on its way.
    QVERIFY(!field->isUnconfirmed());
    harness.closeAllDialogs();
}

void tst_FaultInjection::refusedAliveTestIsNotRecordedAsDone()
{
    ModuleHarness harness(profile(QStringLiteral("nt3-full")));
    LonSimulator* lon = harness.lon();
    lon->setAutoAnswer(true);
    QVERIFY(harness.bringUp());
    QVERIFY(lon->waitUntilIdle(5000));
    LonSimulator::Faults faults;
    faults.failWrites = true;
    lon->setFaults(faults);

    // A refused "ALIVE" test is not recorded as done.
    harness.host().parameters()->setParameter(ParamAliveAlarmTest, 0);
    QVERIFY(harness.tap(9));
    QAbstractButton* alive = nullptr;
    for (QAbstractButton* button : harness.openDialogs().first()->findChildren<QAbstractButton*>()) {
        if (button->text().contains(QLatin1String("ALIVE")))
            alive = button;
    }
    QVERIFY(alive != nullptr);
    alive->click();
    QCOMPARE(harness.host().parameters()->value(ParamAliveAlarmTest, -1), 0LL);
}

void tst_FaultInjection::clientThreadDeliversWhileTheModuleShutsDown()
{
    InstrumentProfile const& instrument = profile(QStringLiteral("nt3-full"));
    ModuleHarness harness(instrument);
    LonSimulator* lon = harness.lon();
    lon->setStreamingInterval(5);
    lon->setAutoAnswer(true);

    // Every registered variable with the node's bytes or a measurement payload.
    QList<QPair<unsigned short, QByteArray>> traffic;
    for (auto it = instrument.variables.cbegin(); it != instrument.variables.cend(); ++it)
        traffic.append({it.key(), it.value()});
    for (unsigned short id : {0x1269, 0x1162, 0x1163, 0x1164, 0x1165, 0x1622, 0x1C68, 0x136C, 0x136F})
        traffic.append({id, QByteArray(10, '\x11')});

    for (int round = 0; round < 24; ++round) {
        QVERIFY(harness.bringUp());
        QVERIFY(harness.tap(ModuleHarness::CalibrationPosition));
        QVERIFY(harness.tap(3 + round % 6));
        std::atomic<bool> stop{false};
        std::thread client([lon, &traffic, &stop] {
            while (!stop.load()) {
                for (auto const& variable : traffic)
                    lon->deliver(variable.first, NVData(variable.second));
                // Busy, but not faster than a bus: the module's thread must keep up.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        for (int spin = 0; spin < round % 4; ++spin)
            QCoreApplication::processEvents();
        int const writes = lon->sends().size();
        harness.tearDown();
        // A few more answers after the module is gone, then the client stops.
        QTest::qWait(2);
        stop = true;
        client.join();
        QCoreApplication::processEvents();
        HostFixture::flushDeferredDeletes();
        QCOMPARE(lon->receiverCount(), 0);
        // The host removes the node dialog the dropped module left open (a
        // known fault, see tst_churn).
        QVERIFY(harness.openDialogs().size() <= 1);
        qDeleteAll(harness.openDialogs());
        // Shutting down sends nothing, whatever arrived meanwhile.
        QCOMPARE(lon->sends().size(), writes);
        lon->clearRecords();
        harness.host().registry.unregisterModule("ILonCalibration");
    }
}

QTEST_MAIN(tst_FaultInjection)
#include "tst_faultinjection.moc"
