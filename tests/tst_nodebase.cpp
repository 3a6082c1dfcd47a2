/*
 * Tests the node dialog base through FakeNode, on a HostFixture whose LON simulator records polls
 * and sends and whose log collects the dialog's lines. Each test gets a new fixture in init.
 * Cleanup destroys the node before the host, runs deferred deletes and fails if any top-level
 * widget is left, so a leaked dialog fails the test. Most tests open the dialog, set a calibration
 * mode, put values in the node's buffer, set the received flag and call valueReceived to refresh
 * the edits. They then check enabling, shown text, log lines and the node's send count.
 */
#include <QAbstractButton>
#include <QtTest>

#include "host/ColoredLabel.h"
#include "host/DialogWindow.h"
#include "host/NumberEdit.h"
#include "sim/LonSimulator.h"
#include "support/FakeNode.h"
#include "support/HostFixture.h"

using namespace LonCalibrationTypes;

// The node dialog base: rows, refresh rules of the three calibration modes,
// the debounced path from an edit to the node, and the dialog's tear-down.
class tst_NodeBase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buildersShapeTheirRows_data();
    void buildersShapeTheirRows();
    void refreshClampsToTheEditsRange_data();
    void refreshClampsToTheEditsRange();
    void modesDecideWhatMayBeEdited_data();
    void modesDecideWhatMayBeEdited();
    void modeChangeTakesEffectInTheOpenDialog_data();
    void modeChangeTakesEffectInTheOpenDialog();
    void switchBuiltDisabledWaitsForAFullRefresh();
    void notReceivedValuesStayDisabled();
    void burstOfChangesGivesOneSend();
    void waitingEditGoesOutBeforeTheDialogOrModeChanges_data();
    void waitingEditGoesOutBeforeTheDialogOrModeChanges();
    void unregisteredEditsAreIgnored();
    void measurementsEnableOnlyMainsValues();
    void displayUnitFollowsTheEdit();
    void cleanUpClosesTheDialogAndSignals();
    void noMainWindowGivesNoDialog();
    void secondOpeningReplacesTheFirstDialog();

private:
    // Stores the new node in m_node, replacing any earlier one, so cleanup destroys it before the
    // host; the returned pointer is only borrowed.
    FakeNode* openNode(QList<CalibrationParameters> const& owned);

    // Both are reset by hand in cleanup rather than left to the destructor, so that their order is
    // fixed.
    QScopedPointer<HostFixture> m_host;
    QScopedPointer<FakeNode> m_node;
};

void tst_NodeBase::init()
{
    m_host.reset(new HostFixture());
}

void tst_NodeBase::cleanup()
{
    // The node goes first because it was built on the host's registry and bus.
    m_node.reset();
    m_host.reset();
    // A closed dialog is only scheduled for deletion, so it still counts as a top-level widget
    // until this runs.
    HostFixture::flushDeferredDeletes();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

FakeNode* tst_NodeBase::openNode(QList<CalibrationParameters> const& owned)
{
    m_node.reset(new FakeNode(&m_host->registry, m_host->lon(), 18, owned));
    m_node->openCalibrationDialog();
    return m_node.data();
}

// The builder column picks which add call makes the row; the other columns are what that row must
// look like right after it is built.
void tst_NodeBase::buildersShapeTheirRows_data()
{
    QTest::addColumn<QString>("builder");
    QTest::addColumn<int>("fieldWidth");
    QTest::addColumn<QString>("label");
    QTest::addColumn<qint64>("minimum");
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("shown");

    // Calibration rows start disabled and empty; only a refresh with received values fills and
    // enables them.
    QTest::newRow("calibration") << "calibration" << 40 << "U-mains Gain" << qint64(-128) << qint64(127) << false
                                 << QString();
    QTest::newRow("counter") << "counter" << 80 << "VLF start Counter" << qint64(0) << qint64(9999) << false
                             << QString();
    // Never wider than the node's field: ten times 6553 is the most 16 bits hold.
    QTest::newRow("counter-narrowed-to-the-node") << "counter-node" << 80 << "Surge Counter 2 kV" << qint64(0)
                                                  << qint64(6553) << false << QString();
    // A three-digit single select ranges from 0 to 999.
    QTest::newRow("single-select") << "single" << 40 << "Cascade" << qint64(0) << qint64(999) << false << QString();
    // A switch built enabled shows U+2501 before any value arrives; the one built with false stays
    // disabled and empty.
    QTest::newRow("switch-enabled") << "switch-on" << 40 << "Enable Comp." << qint64(0) << qint64(1) << true
                                    << QString(QChar(0x2501));
    QTest::newRow("switch-disabled") << "switch-off" << 40 << "Enable Comp." << qint64(0) << qint64(1) << false
                                     << QString();
    // Built with the enabled argument left out, which gives the same enabled row as passing true.
    QTest::newRow("vlf-switch") << "vlf-switch" << 40 << "Enable I-out Gain" << qint64(0) << qint64(1) << true
                                << QString(QChar(0x2501));
}

void tst_NodeBase::buildersShapeTheirRows()
{
    QFETCH(QString, builder);
    QFETCH(int, fieldWidth);
    QFETCH(QString, label);
    QFETCH(qint64, minimum);
    QFETCH(qint64, maximum);
    QFETCH(bool, enabled);
    QFETCH(QString, shown);

    // Built with no bus, no owned parameters and no dialog open: the builders need only a parent
    // widget.
    FakeNode node(&m_host->registry, nullptr, 18, {});
    QWidget parent;
    // Each builder places its row at this y and moves it down by the row's height.
    int row = 50;
    NumberEdit* edit = nullptr;
    if (builder == QLatin1String("calibration"))
        edit = node.addCalibrationNumberEdit(&parent, row, 10, 300, UMainsGain, 3, 0, QString());
    else if (builder == QLatin1String("counter"))
        edit = node.addCounterCalibrationNumberEdit(&parent, row, 10, 300, VlfStartCounter, 4, 0, QString());
    else if (builder == QLatin1String("counter-node"))
        edit = node.addCounterCalibrationNumberEdit(&parent, row, 10, 300, SurgeCounter2kV, 4, 0, QString());
    else if (builder == QLatin1String("single"))
        edit = node.addSingleSelectCalibrationNumberEdit(&parent, row, 10, 300, Cascade, 3, 0, QString());
    else if (builder == QLatin1String("switch-on"))
        edit = node.addSwitchNumberEdit(&parent, row, 10, 300, EnableComp, true);
    else if (builder == QLatin1String("switch-off"))
        edit = node.addSwitchNumberEdit(&parent, row, 10, 300, EnableComp, false);
    else
        edit = node.addSwitchNumberEdit(&parent, row, 10, 300, EnableIOutGain);
    QVERIFY(edit);

    // Each row takes 27 pixels: 50 becomes 77.
    QCOMPARE(row, 50 + 27);
    QCOMPARE(edit->geometry(), QRect(10, 50, 300, 27));
    QCOMPARE(edit->fieldWidth(), fieldWidth);
    QCOMPARE(edit->labelText(), label);
    QCOMPARE(edit->getMinimum(), minimum);
    QCOMPARE(edit->getMaximum(), maximum);
    QCOMPARE(edit->isEnabled(), enabled);
    QCOMPARE(edit->shownText(), shown);

    bool const isVlfSwitch = builder == QLatin1String("vlf-switch");
    // Only the VLF switch is checked here, and it must carry no calibration key; it is reached
    // through getSwitchNumberEdit instead.
    QCOMPARE(node.getKey(edit), isVlfSwitch ? CalParamNone : node.getKey(edit));
    QCOMPARE(node.getSwitchNumberEdit(EnableIOutGain) == edit, isVlfSwitch);

    // A title is 25 high and also takes a 27-pixel row.
    ColoredLabel* title = NodeLonCalibrationBase::createTitle(&parent, row, 10, 300, QStringLiteral("Data in X"));
    // The title goes where the edit row ended, at 77, and moves the row from 77 to 104.
    QCOMPARE(title->geometry(), QRect(10, 77, 300, 25));
    QCOMPARE(row, 104);
    QCOMPARE(title->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
}

void tst_NodeBase::refreshClampsToTheEditsRange_data()
{
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QString>("shown");
    // The calibration row's range is -128 to 127, so 200 shows as 127 and -200 as -128.
    QTest::newRow("200-shows-127") << qint64(200) << "127";
    QTest::newRow("-200-shows--128") << qint64(-200) << "-128";
    QTest::newRow("in-range") << qint64(-7) << "-7";
}

void tst_NodeBase::refreshClampsToTheEditsRange()
{
    QFETCH(qint64, stored);
    QFETCH(QString, shown);

    FakeNode* node = openNode({UMainsGain});
    // The values buffer, the received flag and valueReceived(true) together make a refresh that
    // fills the edit.
    node->values.insert(UMainsGain, stored);
    node->received = true;
    node->valueReceived(true);
    QCOMPARE(node->getCalibrationNumberEdit(UMainsGain)->shownText(), shown);
    // The buffer keeps the received value; only a person's change writes the clamped one.
    QCOMPARE(node->values.value(UMainsGain), stored);
    // Refreshing from received data never sends to the node.
    QCOMPARE(node->sends, 0);
}

void tst_NodeBase::modesDecideWhatMayBeEdited_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("enable");
    QTest::addColumn<bool>("gainEditable");
    QTest::addColumn<bool>("counterEditable");

    // Off allows nothing, counters only the counter, and full both. Without the enable flag even
    // full mode allows nothing.
    QTest::newRow("off") << int(CalibrationModeOff) << true << false << false;
    QTest::newRow("counters") << int(CalibrationModeCounters) << true << false << true;
    QTest::newRow("full") << int(CalibrationModeFull) << true << true << true;
    QTest::newRow("full-without-enable") << int(CalibrationModeFull) << false << false << false;
}

void tst_NodeBase::modesDecideWhatMayBeEdited()
{
    QFETCH(int, mode);
    QFETCH(bool, enable);
    QFETCH(bool, gainEditable);
    QFETCH(bool, counterEditable);

    FakeNode* node = openNode({UMainsGain, SurgeCounter8kV});
    node->setCalibrationEnabled(static_cast<CalibrationModes>(mode));
    node->values.insert(UMainsGain, 5);
    node->values.insert(SurgeCounter8kV, 12);
    node->received = true;
    node->valueReceived(enable);

    QCOMPARE(node->getCalibrationNumberEdit(UMainsGain)->isEnabled(), gainEditable);
    QCOMPARE(node->getCalibrationNumberEdit(SurgeCounter8kV)->isEnabled(), counterEditable);
    // The counter shows 12 in every row, disabled or not, so refresh writes the text apart from
    // enabling.
    QCOMPARE(node->getCalibrationNumberEdit(SurgeCounter8kV)->shownText(), QStringLiteral("12"));
}

void tst_NodeBase::modeChangeTakesEffectInTheOpenDialog_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("gainEditable");
    QTest::addColumn<bool>("counterEditable");

    QTest::newRow("full-to-off") << int(CalibrationModeFull) << int(CalibrationModeOff) << false << false;
    QTest::newRow("full-to-counters") << int(CalibrationModeFull) << int(CalibrationModeCounters) << false << true;
    QTest::newRow("off-to-full") << int(CalibrationModeOff) << int(CalibrationModeFull) << true << true;
    QTest::newRow("counters-to-full") << int(CalibrationModeCounters) << int(CalibrationModeFull) << true << true;
}

void tst_NodeBase::modeChangeTakesEffectInTheOpenDialog()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, gainEditable);
    QFETCH(bool, counterEditable);

    FakeNode* node = openNode({UMainsGain, SurgeCounter8kV});
    node->setCalibrationEnabled(static_cast<CalibrationModes>(from));
    node->received = true;
    // The first refresh runs in the starting mode.
    node->valueReceived(true);

    // No further valueReceived call follows, so setting the mode alone must update the open
    // dialog's edits.
    node->setCalibrationEnabled(static_cast<CalibrationModes>(to));
    NumberEdit* gain = node->getCalibrationNumberEdit(UMainsGain);
    NumberEdit* counter = node->getCalibrationNumberEdit(SurgeCounter8kV);
    QCOMPARE(gain->isEnabled(), gainEditable);
    QCOMPARE(counter->isEnabled(), counterEditable);

    // What the mode no longer lets a person edit cannot be typed, and nothing is sent.
    for (NumberEdit* edit : {gain, counter}) {
        if (!edit->isEnabled())
            QVERIFY(!edit->enterNumber(9));
    }
    // Waits past the debounce delay, so any send that had been queued would have gone out by now.
    QTest::qWait(NodeLonCalibrationBase::SendDelayMs + 50);
    QCOMPARE(node->sends, 0);
    // The log holds only the line written when the dialog opened.
    QCOMPARE(m_host->logLines(), QStringList{"Calibrate Fake"});
}

void tst_NodeBase::switchBuiltDisabledWaitsForAFullRefresh()
{
    // Built by hand rather than through openNode, so withSwitchRow is set before the dialog builds
    // its rows.
    m_node.reset(new FakeNode(&m_host->registry, m_host->lon(), 18, {EnableComp}));
    m_node->withSwitchRow = true;
    m_node->openCalibrationDialog();
    NumberEdit* edit = m_node->getCalibrationNumberEdit(EnableComp);
    QVERIFY(edit && !edit->isEnabled());

    m_node->values.insert(EnableComp, 1);
    m_node->received = true;
    m_node->setCalibrationEnabled(CalibrationModeCounters);
    // A refresh in counters mode keeps the switch disabled even with a received value of 1.
    m_node->valueReceived(true);
    QVERIFY(!edit->isEnabled());

    m_node->setCalibrationEnabled(CalibrationModeFull);
    m_node->valueReceived(true);
    QVERIFY(edit->isEnabled());
    // Once enabled, the value 1 shows as U+2714.
    QCOMPARE(edit->shownText(), QString(QChar(0x2714)));
}

void tst_NodeBase::notReceivedValuesStayDisabled()
{
    FakeNode* node = openNode({UMainsGain});
    // The received flag is never set, so even in full mode with 9 in the buffer the edit stays
    // disabled and empty.
    node->setCalibrationEnabled(CalibrationModeFull);
    node->values.insert(UMainsGain, 9);
    node->valueReceived(true);
    NumberEdit* edit = node->getCalibrationNumberEdit(UMainsGain);
    QVERIFY(!edit->isEnabled());
    QCOMPARE(edit->shownText(), QString());
    // The open dialog polled the node, which has not answered.
    QCOMPARE(m_host->lon()->polls(), QList<unsigned short>{0x1275});
}

void tst_NodeBase::burstOfChangesGivesOneSend()
{
    FakeNode* node = openNode({UMainsGain});
    node->setCalibrationEnabled(CalibrationModeFull);
    node->received = true;
    node->valueReceived(true);
    NumberEdit* edit = node->getCalibrationNumberEdit(UMainsGain);
    QVERIFY(edit->isEnabled());
    // Drops the records made while opening, so only this test's sends are counted.
    m_host->lon()->clearRecords();

    QElapsedTimer clock;
    clock.start();
    // Three changes 100 ms apart; each one starts the send delay again.
    for (qint64 value : {3, 4, 5}) {
        edit->enterNumber(value);
        QTest::qWait(100);
    }
    // About the time of the last change: the final 100 ms wait is subtracted from the elapsed
    // time.
    qint64 const lastChange = clock.elapsed() - 100;
    // Only 100 ms have passed since the last change, which is less than the delay.
    QCOMPARE(node->sends, 0);
    QTRY_COMPARE(node->sends, 1);
    QVERIFY2(clock.elapsed() - lastChange >= 200, "the send waits 200 ms after the last change");

    // Each change is logged at once, even though only one send follows.
    QCOMPARE(m_host->logLines(), (QStringList{"Calibrate Fake", "Set U-mains Gain to 3", "Set U-mains Gain to 4",
                                              "Set U-mains Gain to 5"}));
    QCOMPARE(m_host->lon()->sends().size(), 1);
    // The single payload byte is 5, the last value entered, not 3 or 4.
    QCOMPARE(m_host->lon()->sends().first().second, QByteArray(1, 5));
    // No second send comes later, so the timer does not fire again after sending.
    QTest::qWait(300);
    QCOMPARE(node->sends, 1);
}

// Three ways to end editing: closing with Ok, turning calibration off, and dropping to counters
// only.
void tst_NodeBase::waitingEditGoesOutBeforeTheDialogOrModeChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("dialog-closed") << "close";
    QTest::newRow("calibration-off") << "off";
    QTest::newRow("counters-only") << "counters";
}

void tst_NodeBase::waitingEditGoesOutBeforeTheDialogOrModeChanges()
{
    QFETCH(QString, change);

    FakeNode* node = openNode({UMainsGain});
    node->setCalibrationEnabled(CalibrationModeFull);
    node->received = true;
    node->valueReceived(true);
    m_host->lon()->clearRecords();

    // In full mode the edit accepts the number, which starts the send delay.
    QVERIFY(node->getCalibrationNumberEdit(UMainsGain)->enterNumber(4));
    QCOMPARE(node->sends, 0);
    if (change == QLatin1String("close"))
        node->dialog()->acceptButton()->click();
    else
        node->setCalibrationEnabled(change == QLatin1String("off") ? CalibrationModeOff : CalibrationModeCounters);
    // Sent at once, not after the timer, and only once.
    QCOMPARE(m_host->lon()->sends(), (QList<QPair<unsigned short, QByteArray>>{{0x1274, QByteArray(1, 4)}}));
    // No second send after the timer would have fired, so the queued send is cancelled once it has
    // been flushed.
    QTest::qWait(NodeLonCalibrationBase::SendDelayMs + 50);
    QCOMPARE(node->sends, 1);
}

// calibrationValueChanged with an edit the node did not build, or with null, must neither log nor
// send.
void tst_NodeBase::unregisteredEditsAreIgnored()
{
    FakeNode* node = openNode({UMainsGain});
    NumberEdit stray(nullptr, 3, 0, 40, nullptr, false);
    node->calibrationValueChanged(&stray);
    node->calibrationValueChanged(nullptr);
    QCOMPARE(m_host->logLines(), QStringList{"Calibrate Fake"});
    // Waits past the delay, so a queued send would have shown up.
    QTest::qWait(250);
    QCOMPARE(node->sends, 0);
}

void tst_NodeBase::measurementsEnableOnlyMainsValues()
{
    FakeNode* node = openNode({UMainsGain});
    // Measurements have their own display edits, looked up by measurement rather than by
    // calibration key.
    NumberEdit* mains = node->getDisplayNumberEdit(MainsVoltage);
    NumberEdit* iso = node->getDisplayNumberEdit(RIso);
    QVERIFY(mains && iso);

    node->setMeasurementValue(MainsVoltage, 2305);
    node->setMeasurementValue(RIso, 120000);
    // 2305 shows with one decimal as 230.5, and 120000 with four decimals as 12.0000.
    QCOMPARE(mains->shownText(), QStringLiteral("230.5"));
    QCOMPARE(iso->shownText(), QStringLiteral("12.0000"));
    // The mains value stays disabled until calibration is enabled, while R-iso is enabled from its
    // first value.
    QVERIFY(!mains->isEnabled());
    QVERIFY(iso->isEnabled());

    node->setCalibrationEnabled(CalibrationModeFull);
    // The enabling only takes effect with the next measurement after the mode change.
    node->setMeasurementValue(MainsVoltage, 2306);
    QVERIFY(mains->isEnabled());
    // A measurement the dialog does not show is ignored.
    node->setMeasurementValue(MotorCurrent, 1);
}

void tst_NodeBase::displayUnitFollowsTheEdit()
{
    FakeNode* node = openNode({UMainsGain});
    // The unit set here is the one the display edit reports.
    node->setUnitForDisplayNumberEdit(MainsVoltage, QStringLiteral("!!"));
    QCOMPARE(node->getDisplayNumberEdit(MainsVoltage)->unitText(), QStringLiteral("!!"));
    // Setting a unit for a measurement with no display edit is ignored.
    node->setUnitForDisplayNumberEdit(MotorCurrent, QStringLiteral("A"));
}

void tst_NodeBase::cleanUpClosesTheDialogAndSignals()
{
    // Never opened and without a bus, cleanUp still emits enableLonModuleStatus(false), once.
    FakeNode idle(&m_host->registry, nullptr, 18, {UMainsGain});
    QSignalSpy idleSpy(&idle, &NodeLonCalibrationBase::enableLonModuleStatus);
    idle.cleanUp();
    QCOMPARE(idleSpy.size(), 1);
    QCOMPARE(idleSpy.first().first().toBool(), false);

    m_node.reset(new FakeNode(&m_host->registry, m_host->lon(), 18, {UMainsGain}));
    QSignalSpy spy(m_node.data(), &NodeLonCalibrationBase::enableLonModuleStatus);
    // Opening the dialog emits true once.
    m_node->openCalibrationDialog();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toBool(), true);
    QPointer<DialogWindow> dialog = m_node->dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("FAKE"));

    // The dialog's own Ok button closes it.
    dialog->acceptButton()->click();
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.last().first().toBool(), false);
    // The node drops its dialog pointer and its edit lookups as soon as the dialog closes.
    QVERIFY(m_node->dialog() == nullptr);
    QVERIFY(m_node->getCalibrationNumberEdit(UMainsGain) == nullptr);
    // The dialog widget itself goes only through deferred deletion, so the guarded pointer turns
    // null only after the flush.
    HostFixture::flushDeferredDeletes();
    QVERIFY(dialog.isNull());
}

void tst_NodeBase::noMainWindowGivesNoDialog()
{
    HostFixture::Options options;
    options.mainWindow = false;
    // Resetting replaces and destroys the default fixture, which has a main window.
    m_host.reset(new HostFixture(options));
    m_node.reset(new FakeNode(&m_host->registry, m_host->lon(), 18, {UMainsGain}));
    QSignalSpy spy(m_node.data(), &NodeLonCalibrationBase::enableLonModuleStatus);
    // Without a main window no dialog is made and no status signal is emitted.
    QVERIFY(m_node->createDialogWindow(QStringLiteral("FAKE")) == nullptr);
    QCOMPARE(spy.size(), 0);
}

void tst_NodeBase::secondOpeningReplacesTheFirstDialog()
{
    FakeNode* node = openNode({UMainsGain});
    QPointer<DialogWindow> first = node->dialog();
    // Opening again replaces the dialog instead of adding a second one.
    node->openCalibrationDialog();
    QVERIFY(node->dialog() != first.data());
    HostFixture::flushDeferredDeletes();
    // The old dialog is deleted through deferred deletion, and the main window then has exactly
    // one DialogWindow child.
    QVERIFY(first.isNull());
    QCOMPARE(m_host->mainWindow()->findChildren<DialogWindow*>().size(), 1);
}

QTEST_MAIN(tst_NodeBase)
#include "tst_nodebase.moc"
