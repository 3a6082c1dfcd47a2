/*
 * Drives PSULonCalibration against a HostFixture whose LonSimulator records every poll and every
 * write. init builds a fresh host for each test. makeNode builds the node; with version3 it first
 * has the simulator report version 0x300 for node 18, which makes the node use the six-byte record
 * and poll id 4731 instead of four bytes and 4725. Tests feed records through setCalibrationValues
 * for node 18, then check polls, writes, the dialog's rows and buttons, and the
 * setPsuCalibrationFlags signal. cleanup deletes the node before the host, flushes deferred
 * deletes and requires that no top-level widget is left, so a dialog that was not closed fails the
 * test.
 */
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <algorithm>

#include "host/ColoredLabel.h"
#include "host/DialogWindow.h"
#include "host/NVData.h"
#include "host/NumberEdit.h"
#include "nodes/PSULonCalibration.h"
#include "sim/LonSimulator.h"
#include "support/ByteImage.h"
#include "support/DialogRows.h"
#include "support/HostFixture.h"

using namespace LonCalibrationTypes;

namespace {

// Distinct bytes, several of them negative as signed numbers.
QByteArray const kRecord6 = bytes({0x81, 0x12, 0xF3, 0x24, 0x95, 0x36});
// The first four bytes of kRecord6, used for the older four-byte generation.
QByteArray const kRecord4 = bytes({0x81, 0x12, 0xF3, 0x24});

} // namespace

// The power supply node: both record generations, the dialog "PSU" and its zero calibration.
class tst_PsuNode : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordLayout_data();
    void recordLayout();
    void dialogRows_data();
    void dialogRows();
    void editReachesTheNodeAsOneWrite();
    void receptionGatesPollsAndWrites();
    void zeroButtonSwitchesTheOffsetCalibration();
    void closingWritesTheWaitingEditBeforeTheFlagsGoOff();
    void typedNumberIsMarkedUntilTheNodeAnswers();
    void keysPressNoButtonOfTheDialog();

private:
    PSULonCalibration* makeNode(bool version3);

    QScopedPointer<HostFixture> m_host;
    QScopedPointer<PSULonCalibration> m_node;
};

void tst_PsuNode::init()
{
    m_host.reset(new HostFixture());
}

void tst_PsuNode::cleanup()
{
    // The node was built from the host's registry and simulator, so it is released first.
    m_node.reset();
    m_host.reset();
    HostFixture::flushDeferredDeletes();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

PSULonCalibration* tst_PsuNode::makeNode(bool version3)
{
    if (version3)
        m_host->lon()->setNodeVersions(18, {0x300});
    // Any earlier node is deleted here; only one node exists per test.
    m_node.reset(new PSULonCalibration(&m_host->registry, m_host->lon()));
    return m_node.data();
}

void tst_PsuNode::recordLayout_data()
{
    QTest::addColumn<QString>("generation");
    QTest::addColumn<int>("parameter");
    // The byte's index within the record; the same parameter can sit at different indexes in the
    // two generations.
    QTest::addColumn<int>("byte"); // -1: not owned by this generation

    struct Row
    {
        char const* name;
        char const* generation;
        CalibrationParameters parameter;
        int byte;
    };
    static Row const rows[] = {
        {"old-u-mains-offset", "old", UMainsOffset, 0},
        {"old-u-mains-gain", "old", UMainsGain, 1},
        {"old-i-mains-offset", "old", IMainsOffset, 2},
        {"old-i-mains-gain", "old", IMainsGain, 3},
        {"old-no-int-current", "old", IMainsGainInt, -1},
        {"old-no-ext-current", "old", IMainsOffsetExt, -1},
        {"v3-u-mains-offset", "v3", UMainsOffset, 0},
        {"v3-u-mains-gain", "v3", UMainsGain, 1},
        {"v3-i-mains-offset-int", "v3", IMainsOffsetInt, 2},
        {"v3-i-mains-gain-int", "v3", IMainsGainInt, 3},
        {"v3-i-mains-offset-ext", "v3", IMainsOffsetExt, 4},
        {"v3-i-mains-gain-ext", "v3", IMainsGainExt, 5},
        {"v3-no-single-current", "v3", IMainsGain, -1},
        {"v3-not-a-psu-value", "v3", IIsoGain, -1},
        // A version-3 node whose host offers no node information is handled as an older one.
        {"v3-node-without-management", "no-management", IMainsGain, 3},
        {"v3-node-without-management-int", "no-management", IMainsGainInt, -1},
    };
    for (Row const& row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.generation) << int(row.parameter) << row.byte;
}

void tst_PsuNode::recordLayout()
{
    QFETCH(QString, generation);
    QFETCH(int, parameter);
    QFETCH(int, byte);
    auto const p = static_cast<CalibrationParameters>(parameter);

    // This generation gets a host without LON management but a version-3 node; version3 stays
    // false, so it expects the four-byte record and the old poll and write ids.
    if (generation == QLatin1String("no-management")) {
        HostFixture::Options options;
        options.lonManagement = false;
        m_host.reset(new HostFixture(options));
    }
    bool const version3 = generation == QLatin1String("v3");
    PSULonCalibration* node = makeNode(version3 || generation == QLatin1String("no-management"));
    LonSimulator* lon = m_host->lon();
    QByteArray const record = version3 ? kRecord6 : kRecord4;
    unsigned short const pollId = version3 ? 4731 : 4725;
    unsigned short const writeId = version3 ? 4730 : 4724;

    node->pollCalibrationValues();
    QCOMPARE(lon->polls(), QList<unsigned short>{pollId});

    // A record of another node is not this node's.
    node->setCalibrationValues(19, NVData(record));
    long long value = 0;
    bool valid = true;
    node->getValueFromInternalBuffer(p, value, &valid);
    QVERIFY(!valid);

    node->setCalibrationValues(18, NVData(record));
    // Preset to false, so the check below sees the read set it.
    valid = false;
    bool const owned = node->getValueFromInternalBuffer(p, value, &valid);
    QCOMPARE(owned, byte >= 0);
    QCOMPARE(valid, byte >= 0);
    // Parameters this generation does not carry report node 0 and refuse writes.
    QCOMPARE(int(node->getNodeIdForCalibrationParameter(p)), byte >= 0 ? 18 : 0);
    if (byte < 0) {
        QVERIFY(!node->setValueToInternalBuffer(p, 5));
        return;
    }
    // The stored byte is read as a signed char: byte 0 of the record, 0x81, gives -127.
    QCOMPARE(value, static_cast<long long>(static_cast<signed char>(record.at(byte))));

    // -300 keeps its low byte 0xD4; every other byte goes back as received.
    QVERIFY(node->setValueToInternalBuffer(p, -300));
    QVERIFY(node->getValueFromInternalBuffer(p, value, &valid));
    QCOMPARE(value, -44LL);
    // The write goes out after a delay, so QTRY waits for it.
    QTRY_COMPARE(lon->sends().size(), 1);
    QByteArray expected = record;
    expected[byte] = char(0xD4);
    QCOMPARE(lon->sends().first().first, writeId);
    QCOMPARE(lon->sends().first().second, expected);
}

void tst_PsuNode::dialogRows_data()
{
    QTest::addColumn<bool>("version3");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("units");

    // The old generation shows one mains current; version 3 splits it into internal and external
    // and adds the internal supply voltage. The calibration rows have no unit.
    QTest::newRow("old") << false
                         << QStringList{"Mains Current", "Mains Voltage", "I-mains Offset", "I-mains Gain",
                                        "U-mains Offset", "U-mains Gain"}
                         << QStringList{"A", "V", "", "", "", ""};
    QTest::newRow("v3") << true
                        << QStringList{"Mains Current (int)", "Mains Current (ext)", "Mains Voltage",
                                       "Internal supply Voltage", "I-mains Offset (int)", "I-mains Gain (int)",
                                       "I-mains Offset (ext)", "I-mains Gain (ext)", "U-mains Offset",
                                       "U-mains Gain"}
                        << QStringList{"A", "A", "V", "V", "", "", "", "", "", ""};
}

void tst_PsuNode::dialogRows()
{
    QFETCH(bool, version3);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, units);

    PSULonCalibration* node = makeNode(version3);
    node->openCalibrationDialog();
    DialogWindow* dialog = node->dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("PSU"));
    QCOMPARE(dialog->width(), 350);
    // Opening the dialog adds exactly this one log line.
    QCOMPARE(m_host->logLines(), QStringList{"Calibrate PSU"});

    QStringList shownLabels;
    QStringList shownUnits;
    for (NumberEdit* edit : rowsInOrder(dialog)) {
        shownLabels << edit->labelText();
        shownUnits << edit->unitText();
        // Calibration rows wait for the node's record.
        if (edit->labelText().contains(QLatin1String("Offset")) || edit->labelText().contains(QLatin1String("Gain")))
            QVERIFY(!edit->isEnabled());
    }
    QCOMPARE(shownLabels, labels);
    QCOMPARE(shownUnits, units);

    // Direct children only, so labels nested in the rows are not counted.
    QList<ColoredLabel*> const titles = dialog->findChildren<ColoredLabel*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(titles.size(), 1);
    QCOMPARE(titles.first()->text(), QStringLiteral("Data in HPSU / VPSU"));

    QAbstractButton* ok = dialog->acceptButton();
    // The reject slot carries the zero toggle, not a cancel button.
    QAbstractButton* zero = dialog->rejectButton();
    QVERIFY(ok && zero);
    QCOMPARE(ok->text(), QStringLiteral("Ok"));
    QVERIFY(!ok->icon().isNull());
    QVERIFY(qobject_cast<QPushButton*>(ok)->isDefault());
    QCOMPARE(zero->text(), QStringLiteral("Enable zero"));
    QVERIFY(!qobject_cast<QPushButton*>(zero)->isDefault());

    // Opening the dialog polls once, using the id of the node's generation.
    QCOMPARE(m_host->lon()->polls(), QList<unsigned short>{static_cast<unsigned short>(version3 ? 4731 : 4725)});
}

void tst_PsuNode::editReachesTheNodeAsOneWrite()
{
    PSULonCalibration* node = makeNode(false);
    // Full calibration mode is set first, so the rows can be edited once the record arrives.
    node->setCalibrationEnabled(CalibrationModeFull);
    node->openCalibrationDialog();
    node->setCalibrationValues(18, NVData(bytes({0x01, 0x02, 0x03, 0x04})));
    NumberEdit* gain = node->getCalibrationNumberEdit(UMainsGain);
    QVERIFY(gain && gain->isEnabled());
    // UMainsGain is byte 1 of the old record, 0x02, which is shown as "2".
    QCOMPARE(gain->shownText(), QStringLiteral("2"));

    QElapsedTimer clock;
    clock.start();
    // Two entries 100 ms apart; the delay restarts at each change, so one write with the last
    // value goes out at least 200 ms after the second entry.
    gain->enterNumber(-4);
    QTest::qWait(100);
    gain->enterNumber(-5);
    qint64 const lastChange = clock.elapsed();
    QVERIFY(m_host->lon()->sends().isEmpty());
    QTRY_COMPARE(m_host->lon()->sends().size(), 1);
    QVERIFY(clock.elapsed() - lastChange >= 200);

    QCOMPARE(m_host->lon()->sends().first().first, static_cast<unsigned short>(4724));
    // -5 is 0xFB at byte 1; the other bytes go back as received.
    QCOMPARE(m_host->lon()->sends().first().second, bytes({0x01, 0xFB, 0x03, 0x04}));
    // Every entry is logged, even though only one write is sent.
    QCOMPARE(m_host->logLines(),
             (QStringList{"Calibrate PSU", "Set U-mains Gain to -4", "Set U-mains Gain to -5"}));
}

void tst_PsuNode::receptionGatesPollsAndWrites()
{
    PSULonCalibration* node = makeNode(true);
    LonSimulator* lon = m_host->lon();

    // Nothing goes to the node before its record was read.
    QVERIFY(node->setValueToInternalBuffer(UMainsGain, 7));
    node->sendCalibUpdateToLon();
    QVERIFY(lon->sends().isEmpty());

    node->setCalibrationValues(18, NVData(kRecord6));
    // The earlier activity is cleared, so any poll caused by opening the dialog would show.
    lon->clearRecords();
    node->setCalibrationEnabled(CalibrationModeFull);
    node->openCalibrationDialog();
    // The stored record fills the dialog at once, without asking the node again.
    QVERIFY(lon->polls().isEmpty());
    NumberEdit* ext = node->getCalibrationNumberEdit(IMainsGainExt);
    QVERIFY(ext && ext->isEnabled());
    // IMainsGainExt is byte 5 of kRecord6, 0x36, which is shown as 54.
    QCOMPARE(ext->shownText(), QStringLiteral("54"));

    // Without LON access nothing is polled or written.
    PSULonCalibration offline(&m_host->registry, nullptr);
    offline.pollCalibrationValues();
    offline.setCalibrationValues(18, NVData(kRecord4));
    offline.sendCalibUpdateToLon();
    QVERIFY(lon->polls().isEmpty());
    QVERIFY(lon->sends().isEmpty());
}

void tst_PsuNode::zeroButtonSwitchesTheOffsetCalibration()
{
    PSULonCalibration* node = makeNode(true);
    // Each emission carries two flags: calibration on, and zero calibration on.
    QSignalSpy flags(node, &PSULonCalibration::setPsuCalibrationFlags);
    auto flagsSeen = [&flags]() {
        QList<QPair<bool, bool>> seen;
        for (QList<QVariant> const& call : qAsConst(flags))
            seen << qMakePair(call.at(0).toBool(), call.at(1).toBool());
        flags.clear();
        return seen;
    };
    auto units = [node]() {
        return QStringList{node->getDisplayNumberEdit(MainsCurrentInt)->unitText(),
                           node->getDisplayNumberEdit(MainsCurrentExt)->unitText(),
                           node->getDisplayNumberEdit(MainsVoltage)->unitText(),
                           node->getDisplayNumberEdit(InternalSupplyVoltage)->unitText()};
    };

    node->openCalibrationDialog();
    // Opening the dialog emits calibration on with zero off.
    QCOMPARE(flagsSeen(), (QList<QPair<bool, bool>>{{true, false}}));
    QAbstractButton* zero = node->dialog()->rejectButton();

    zero->click();
    QCOMPARE(flagsSeen(), (QList<QPair<bool, bool>>{{true, true}}));
    // While zero is on, the two mains currents and the mains voltage show "!!" as their unit; the
    // internal supply voltage keeps "V".
    QCOMPARE(units(), (QStringList{"!!", "!!", "!!", "V"}));
    QCOMPARE(zero->text(), QStringLiteral("Disable zero"));

    zero->click();
    QCOMPARE(flagsSeen(), (QList<QPair<bool, bool>>{{true, false}}));
    QCOMPARE(units(), (QStringList{"A", "A", "V", "V"}));
    QCOMPARE(zero->text(), QStringLiteral("Enable zero"));

    // A dialog opened again starts with the zero calibration off.
    zero->click();
    flags.clear();
    node->openCalibrationDialog();
    QCOMPARE(flagsSeen(), (QList<QPair<bool, bool>>{{true, false}}));
    node->dialog()->rejectButton()->click();
    QCOMPARE(flagsSeen(), (QList<QPair<bool, bool>>{{true, true}}));

    // Closing while it is on switches it off at the instrument.
    node->dialog()->acceptButton()->click();
    QCOMPARE(flagsSeen(), (QList<QPair<bool, bool>>{{false, false}}));
    QVERIFY(node->dialog() == nullptr);
}

void tst_PsuNode::closingWritesTheWaitingEditBeforeTheFlagsGoOff()
{
    PSULonCalibration* node = makeNode(true);
    node->setCalibrationEnabled(CalibrationModeFull);
    node->openCalibrationDialog();
    node->setCalibrationValues(18, NVData(kRecord6));
    LonSimulator* lon = m_host->lon();
    // The writes the node had when the instrument was told the calibration is over.
    int writesAtFlagsOff = -1;
    connect(node, &PSULonCalibration::setPsuCalibrationFlags, this, [&](bool bEnabled, bool) {
        if (!bEnabled)
            writesAtFlagsOff = lon->sends().size();
    });

    // The entry is still waiting out its delay when Ok is clicked; closing sends it at once, so
    // one write is already out when the flags go off.
    QVERIFY(node->getCalibrationNumberEdit(UMainsGain)->enterNumber(-5));
    node->dialog()->acceptButton()->click();
    QCOMPARE(writesAtFlagsOff, 1);
    // 0x127A is 4730, the version-3 write id; byte 1 now holds -5 as 0xFB.
    QCOMPARE(lon->sends().first().first, static_cast<unsigned short>(0x127A));
    QCOMPARE(lon->sends().first().second, bytes({0x81, 0xFB, 0xF3, 0x24, 0x95, 0x36}));
    // After the delay has passed, the write that was sent early is not sent a second time.
    QTest::qWait(NodeLonCalibrationBase::SendDelayMs + 50);
    QCOMPARE(lon->sends().size(), 1);
}

void tst_PsuNode::typedNumberIsMarkedUntilTheNodeAnswers()
{
    PSULonCalibration* node = makeNode(true);
    node->setCalibrationEnabled(CalibrationModeFull);
    node->openCalibrationDialog();
    node->setCalibrationValues(18, NVData(kRecord6));
    LonSimulator* lon = m_host->lon();
    NumberEdit* gain = node->getCalibrationNumberEdit(UMainsGain);
    QVERIFY(!gain->isUnconfirmed());

    // Taken by the node: the mark goes with the write.
    QVERIFY(gain->enterNumber(-5));
    QVERIFY(gain->isUnconfirmed());
    QTRY_COMPARE(lon->sends().size(), 1);
    QVERIFY(!gain->isUnconfirmed());
    QCOMPARE(gain->shownText(), QStringLiteral("-5"));

    // Refused: the mark stays until the node's record comes back, which
    // shows what the node kept.
    lon->setSendResult(false);
    lon->clearRecords();
    QVERIFY(gain->enterNumber(-6));
    QTRY_COMPARE(lon->sends().size(), 1);
    QCOMPARE(lon->polls(), QList<unsigned short>{0x127B});
    QVERIFY(gain->isUnconfirmed());
    QCOMPARE(gain->shownText(), QStringLiteral("-6"));
    // The record that comes back holds 0xFB at byte 1, so the edit shows what the node kept, -5,
    // and loses its mark.
    node->setCalibrationValues(18, NVData(bytes({0x81, 0xFB, 0xF3, 0x24, 0x95, 0x36})));
    QVERIFY(!gain->isUnconfirmed());
    QCOMPARE(gain->shownText(), QStringLiteral("-5"));
}

void tst_PsuNode::keysPressNoButtonOfTheDialog()
{
    PSULonCalibration* node = makeNode(true);
    m_host->mainWindow()->show();
    QApplication::setActiveWindow(m_host->mainWindow());
    QSignalSpy flags(node, &PSULonCalibration::setPsuCalibrationFlags);
    node->setCalibrationEnabled(CalibrationModeFull);
    node->openCalibrationDialog();
    node->setCalibrationValues(18, NVData(kRecord6));
    QPointer<DialogWindow> dialog = node->dialog();
    QAbstractButton* zero = dialog->rejectButton();
    flags.clear();

    zero->setFocus();
    // Space and Return on the focused zero button must not toggle it; its text and the flag spy
    // stay unchanged.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return})
        QTest::keyClick(zero, key);
    QCOMPARE(zero->text(), QStringLiteral("Enable zero"));
    QCOMPARE(flags.count(), 0);

    // The first Escape leaves the field a person was typing into; the next
    // reaches the dialog, whose "Ok" tells the instrument that the PSU
    // calibration is over: a write, so neither Escape nor Return presses it.
    NumberEdit* gain = node->getCalibrationNumberEdit(UMainsGain);
    gain->setFocus();
    QTest::keyClick(gain, Qt::Key_Return);
    // Return starts editing, and focus may move to an inner editor, so the typed keys go to
    // whatever widget has focus.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(node->dialog() != nullptr);
    // Escape drops the typed 9 and returns focus to the row without closing the dialog.
    QCOMPARE(QApplication::focusWidget(), gain);
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return})
        QTest::keyClick(dialog, key);
    QCOMPARE(flags.count(), 0);
    QVERIFY(node->dialog() != nullptr);
    // The abandoned 9 was never written.
    QVERIFY(m_host->lon()->sends().isEmpty());

    // The tap closes it as before.
    dialog->acceptButton()->click();
    QCOMPARE(flags.count(), 1);
    QCOMPARE(flags.first(), (QList<QVariant>{false, false}));
    QVERIFY(node->dialog() == nullptr);
    HostFixture::flushDeferredDeletes();
    // The dialog is deleted later, so QPointer clears only after the deferred deletes are flushed.
    QVERIFY(!dialog);
}

QTEST_MAIN(tst_PsuNode)
#include "tst_psunode.moc"
