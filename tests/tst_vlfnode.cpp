/*
 * Tests the VLF calibration node through its LON traffic, its dialog and its U-nom button. Each
 * test calls makeNode, which builds a HostFixture and sets the global adapter, HV level and
 * high-power settings before constructing VLFLonCalibration on the fixture's registry and fake
 * LON. The fake LON records every poll and send, and the tests compare those lists with exact ids
 * and bytes. Dialog tests open the dialog through openWithValues, then drive the enable switches,
 * the calibration-step parameter and the state machine. cleanup tears down the node before the
 * host and checks that no window is left over.
 */
#include <QAbstractButton>
#include <QtTest>
#include <algorithm>

#include "host/ColoredLabel.h"
#include "host/DialogWindow.h"
#include "host/HWConfiguration.h"
#include "host/NVData.h"
#include "host/NumberEdit.h"
#include "host/ParameterService.h"
#include "host/StateMachine.h"
#include "module/ILonCalibrationDCCallback.h"
#include "module/LonCalibration.h"
#include "nodes/VLFLonCalibration.h"
#include "sim/LonSimulator.h"
#include "support/ByteImage.h"
#include "support/DialogRows.h"
#include "support/HostFixture.h"
#include "support/ModuleHarness.h"

using namespace LonCalibrationTypes;

namespace {

using Sends = QList<QPair<unsigned short, QByteArray>>;
using Polls = QList<unsigned short>;

// The DC module as the VLF dialog sees it; records every set point it is given.
class FakeDcCallback : public ILonCalibrationDCCallback
{
public:
    // The node reads range, nominal voltage and HV readiness through these calls, and reports set
    // points through setNominal; nothing else happens on the DC side.
    unsigned int getVoltageRange() const override { return range; }
    unsigned int getNominalVoltage() const override { return nominal; }
    void setNominal(unsigned int voltage, unsigned int current) override { sets.append({voltage, current}); }
    bool isHvReady() const override { return hvReady; }

    // The defaults fit a 40 kV level: range 400 passes the range check (350 shows "Set Voltage
    // Range to 40 kV"), and HV is ready. Set voltages are in steps of 0.1 kV here, so 400 is 40
    // kV.
    unsigned int range = 400;
    unsigned int nominal = 0;
    bool hvReady = true;
    // Holds every setNominal call in order as (voltage, current); the current is in µA, so 7000 is
    // 7 mA. Tests flatten it into a voltage, current, ... list.
    QList<QPair<unsigned int, unsigned int>> sets;
};

// Twelve distinct signed corrections.
QByteArray correctionsRecord()
{
    // One byte per correction, read back as signed char: -100, -83, ... up to 87. Every byte is
    // distinct, so a wrong byte offset cannot go unnoticed.
    QByteArray record;
    for (int i = 0; i < 12; ++i)
        record.append(static_cast<char>(-100 + 17 * i));
    return record;
}

// Returns the first DialogWindow child of the main window titled "Warning", or null. Tests use it
// to detect the confirmation asked before the voltage is raised.
DialogWindow* warningDialog(QWidget* mainWindow)
{
    const QList<DialogWindow*> dialogs = mainWindow->findChildren<DialogWindow*>();
    for (DialogWindow* dialog : dialogs) {
        if (dialog->title() == QLatin1String("Warning"))
            return dialog;
    }
    return nullptr;
}

} // namespace

// The VLF generator: its three records, the current maximum, the enable
// switches that select what is calibrated, and the U-nom button with the DC
// callback and the state machine.
class tst_VlfNode : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function and every data row, so each row starts from a fresh fixture
    // and callback.
    void cleanup();

    void calibrationRecord_data();
    void calibrationRecord();
    void counterRecord_data();
    void counterRecord();
    void currentMaximum_data();
    void currentMaximum();
    void dialogRows_data();
    void dialogRows();
    void switchSelectsOneRow_data();
    void switchSelectsOneRow();
    void switchTurnedOffOpensTheRowsAgain_data();
    void switchTurnedOffOpensTheRowsAgain();
    void selectedRowFollowsTheCalibrationMode();
    void selectedRowFollowsTheCalibrationStep();
    void vnomButton_data();
    void vnomButton();
    void raisingTheVoltageAsksFirst_data();
    void raisingTheVoltageAsksFirst();
    void hvActivatedRechecksTheButton();
    void vnomButtonFollowsTheHvState();
    void dischargeRequestClosesTheDialog();
    void adapterCountersReachTheModule();

private:
    // Defaults used by makeNode({}): hardware 1, no adapter, the 40 kV level and normal power.
    // With these, the current maximum is 7000 and the button offers "U-nom 40 kV, I-nom 7 mA".
    struct Setup
    {
        int hardware = 1;
        bool adapter = false;
        int level = 40;
        bool highPower = false;
    };
    VLFLonCalibration* makeNode(Setup const& setup);
    // Opens the dialog in full calibration mode with the corrections present.
    DialogWindow* openWithValues();

    // The node is built on this fixture's registry and LON, so the node must be reset before the
    // fixture, as cleanup does.
    QScopedPointer<HostFixture> m_host;
    QScopedPointer<VLFLonCalibration> m_node;
    // The node receives only a pointer to this object through setDcCallback. It lives as long as
    // the test object, and cleanup restores its defaults.
    FakeDcCallback m_dc;
};

void tst_VlfNode::cleanup()
{
    // Node first: it refers to the host's registry and LON.
    m_node.reset();
    m_host.reset();
    // Clears the recorded set points and restores range 400, nominal 0 and HV ready.
    m_dc = FakeDcCallback();
    // Deletes objects queued with deleteLater, such as closed dialogs, so the top-level check
    // below sees the real leftovers.
    HostFixture::flushDeferredDeletes();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Replaces any previous fixture, then builds the node. The three HWConfiguration values are
// global, so every call sets all of them instead of inheriting them from an earlier row. The node
// looks them up when it is constructed, so they must be set before the node exists.
VLFLonCalibration* tst_VlfNode::makeNode(Setup const& setup)
{
    HostFixture::Options options;
    options.hardware = setup.hardware;
    m_host.reset(new HostFixture(options));
    HWConfiguration::setPruefzusatz60kV_25uF(setup.adapter);
    HWConfiguration::setPruefzusatzHvLevel(setup.level);
    HWConfiguration::setPruefzusatzHighPower(setup.highPower);
    m_node.reset(new VLFLonCalibration(&m_host->registry, m_host->lon()));
    return m_node.data();
}

DialogWindow* tst_VlfNode::openWithValues()
{
    // Full mode and a corrections record for the node's own id are set before opening, so the
    // edits come up with values and can be edited. Returns null if no dialog opened.
    m_node->setCalibrationEnabled(CalibrationModeFull);
    m_node->setCalibrationValues(VLFLonCalibration::vlfNode(), NVData(correctionsRecord()));
    m_node->openCalibrationDialog();
    return m_node->dialog();
}

void tst_VlfNode::calibrationRecord_data()
{
    QTest::addColumn<int>("parameter");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("hardware");
    QTest::addColumn<bool>("adapter");
    QTest::addColumn<int>("node");

    // Maps each record byte to its parameter. Neighbours are swapped in pairs: byte 0 holds
    // parameter 39 and byte 1 holds 38.
    int const order[] = {39, 38, 41, 40, 43, 42, 45, 44, 47, 46, 49, 48};
    for (int byte = 0; byte < 12; ++byte) {
        // Every node variant in turn: plain, hardware 11 with the adapter, the adapter.
        int const variant = byte % 3;
        int const hardware = variant == 1 ? 11 : 1;
        bool const adapter = variant != 0;
        int const node = variant == 2 ? 30 : 28;
        QTest::addRow("%s-node%d", qPrintable(calibrationParameterName(CalibrationParameters(order[byte]))), node)
            << order[byte] << byte << hardware << adapter << node;
    }
}

void tst_VlfNode::calibrationRecord()
{
    QFETCH(int, parameter);
    QFETCH(int, byte);
    QFETCH(int, hardware);
    QFETCH(bool, adapter);
    QFETCH(int, node);

    VLFLonCalibration* vlf = makeNode({hardware, adapter, 40, false});
    auto const p = static_cast<CalibrationParameters>(parameter);
    QCOMPARE(int(vlf->getNodeIdForCalibrationParameter(p)), node);
    // Builds a LON id as node << 8 | index. Node 28 with index 121 gives 0x1C79; node 30 gives
    // 0x1E79. 0x1C77 is node 28, index 119.
    auto const id = [node](int index) { return static_cast<unsigned short>(node << 8 | index); };

    // Before any record is held, the node polls id(121) and id(117). Without the adapter it first
    // polls 0x1C77, which currentMaximum shows is asked until a maximum arrives.
    vlf->pollCalibrationValues();
    Polls expectedPolls{id(121), id(117)};
    if (!adapter)
        expectedPolls.prepend(0x1C77);
    QCOMPARE(m_host->lon()->polls(), expectedPolls);

    // A record of another node is not the generator's.
    vlf->setCalibrationValues(29, NVData(correctionsRecord()));
    long long value = 0;
    bool valid = true;
    // The getter still returns true for a known parameter; only the valid flag says the value is
    // missing.
    QVERIFY(vlf->getValueFromInternalBuffer(p, value, &valid));
    QVERIFY(!valid);

    QByteArray record = correctionsRecord();
    vlf->setCalibrationValues(static_cast<unsigned char>(node), NVData(record));
    QVERIFY(vlf->getValueFromInternalBuffer(p, value, &valid));
    QVERIFY(valid);
    // The byte is read as signed, so byte 0 yields -100, not 156.
    QCOMPARE(value, static_cast<long long>(static_cast<signed char>(record.at(byte))));

    m_host->lon()->clearRecords();
    vlf->pollCalibrationValues();
    // With the record held, id(117) drops out of the poll list while id(121) stays.
    QCOMPARE(m_host->lon()->polls(), (adapter ? Polls{id(121)} : Polls{0x1C77, id(121)}));

    QVERIFY(vlf->setValueToInternalBuffer(p, -5));
    // One change sends the whole 12-byte record to id(116): every held byte, with only the edited
    // byte replaced.
    vlf->sendCalibUpdateToLon();
    record[byte] = static_cast<char>(-5);
    QCOMPARE(m_host->lon()->sends(), (Sends{{id(116), record}}));
}

void tst_VlfNode::counterRecord_data()
{
    QTest::addColumn<bool>("adapter");
    QTest::addColumn<int>("parameter");
    QTest::addColumn<long long>("shown");
    QTest::addColumn<long long>("entered");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("written");

    // Received: start 1234, cycle field 12399.
    QTest::newRow("start-counter-as-is") << false << 50 << 1234LL << 65535LL << true
                                         << bytes({0xFF, 0xFF, 0x00, 0x00, 0x30, 0x6F});
    // Entering 123 writes 123 × 100 = 12300 (0x300C). The remainder 99 of the received 12399 is
    // lost.
    QTest::newRow("cycle-counter-x100") << true << 51 << 123LL << 123LL << true
                                        << bytes({0x04, 0xD2, 0x00, 0x00, 0x30, 0x0C});
    // 42949672 × 100 = 4294967200 (0xFFFFFFA0) still fits in 32 bits; one more, 4294967300, does
    // not and is refused.
    QTest::newRow("cycle-counter-largest") << false << 51 << 123LL << 42949672LL << true
                                           << bytes({0x04, 0xD2, 0xFF, 0xFF, 0xFF, 0xA0});
    // Refused entries still cause a send, but of the received bytes unchanged. The start count is
    // limited to 65535 (0xFFFF), and negative counts are refused too.
    QTest::newRow("start-counter-too-large") << false << 50 << 1234LL << 65536LL << false
                                             << bytes({0x04, 0xD2, 0x00, 0x00, 0x30, 0x6F});
    QTest::newRow("cycle-counter-too-large") << true << 51 << 123LL << 42949673LL << false
                                             << bytes({0x04, 0xD2, 0x00, 0x00, 0x30, 0x6F});
    QTest::newRow("negative-counter") << false << 50 << 1234LL << -1LL << false
                                      << bytes({0x04, 0xD2, 0x00, 0x00, 0x30, 0x6F});
}

void tst_VlfNode::counterRecord()
{
    QFETCH(bool, adapter);
    QFETCH(int, parameter);
    QFETCH(long long, shown);
    QFETCH(long long, entered);
    QFETCH(bool, accepted);
    QFETCH(QByteArray, written);

    // Before setCounterValues both counters read as invalid, like the corrections record.
    VLFLonCalibration* vlf = makeNode({1, adapter, 40, false});
    auto const p = static_cast<CalibrationParameters>(parameter);
    long long value = 0;
    bool valid = true;
    QVERIFY(vlf->getValueFromInternalBuffer(p, value, &valid));
    QVERIFY(!valid);

    vlf->setCounterValues(NVData(bytes({0x04, 0xD2, 0x00, 0x00, 0x30, 0x6F})));
    QVERIFY(vlf->getValueFromInternalBuffer(p, value, &valid));
    QVERIFY(valid);
    QCOMPARE(value, shown);

    QCOMPARE(vlf->setValueToInternalBuffer(p, entered), accepted);
    vlf->sendCalibUpdateToLon();
    // Counters go to index 120 of the node in use: 0x1C78 on node 28, or 0x1E78 on node 30 with
    // the adapter.
    unsigned short const writeId = adapter ? 0x1E78 : 0x1C78;
    QCOMPARE(m_host->lon()->sends(), (Sends{{writeId, written}}));
}

void tst_VlfNode::currentMaximum_data()
{
    QTest::addColumn<bool>("adapter");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("highPower");
    // -1 means no configuration record arrives. Otherwise byte 3 of that record is the configured
    // maximum in steps of 100, so 50 gives 5000.
    QTest::addColumn<int>("configured");
    QTest::addColumn<long long>("maximum");
    QTest::addColumn<bool>("valid");

    // With the adapter the maximum is always 85000, yet it is valid only once a configuration
    // record has arrived.
    QTest::newRow("adapter") << true << 60 << false << -1 << 85000LL << false;
    QTest::newRow("adapter-before-configuration") << true << 40 << false << 50 << 85000LL << true;
    QTest::newRow("configured") << false << 40 << false << 50 << 5000LL << true;
    // A configured 0 does not count: the level's default (7000 at 40 kV) applies, and the value
    // stays invalid.
    QTest::newRow("configured-zero") << false << 40 << false << 0 << 7000LL << false;
    // Defaults by level: 28 gives 12000, 40 gives 7000, 60 gives 5000 (17100 with high power), and
    // 80 gives 12500. Any other level gives 0.
    QTest::newRow("level-28") << false << 28 << false << -1 << 12000LL << false;
    QTest::newRow("level-40") << false << 40 << false << -1 << 7000LL << false;
    QTest::newRow("level-60") << false << 60 << false << -1 << 5000LL << false;
    QTest::newRow("level-60-high-power") << false << 60 << true << -1 << 17100LL << false;
    QTest::newRow("level-80") << false << 80 << false << -1 << 12500LL << false;
    QTest::newRow("other-level") << false << 50 << true << -1 << 0LL << false;
}

void tst_VlfNode::currentMaximum()
{
    QFETCH(bool, adapter);
    QFETCH(int, level);
    QFETCH(bool, highPower);
    QFETCH(int, configured);
    QFETCH(long long, maximum);
    QFETCH(bool, valid);

    VLFLonCalibration* vlf = makeNode({1, adapter, level, highPower});
    if (configured >= 0)
        vlf->setConfigurationValues(NVData(bytes({7, 7, 7, configured})));

    long long value = -1;
    // Starts at the opposite of the expected flag, so the comparison proves the getter wrote it.
    bool isValid = !valid;
    QVERIFY(vlf->getValueFromInternalBuffer(VlfCurrentMaximum, value, &isValid));
    QCOMPARE(value, maximum);
    QCOMPARE(isValid, valid);
    // Node id 0: the maximum belongs to no node record.
    QCOMPARE(int(vlf->getNodeIdForCalibrationParameter(VlfCurrentMaximum)), 0);

    // The configuration is asked for until it gives a maximum, unless the adapter sets it.
    vlf->pollCalibrationValues();
    QCOMPARE(m_host->lon()->polls().contains(0x1C77), !adapter && !valid);
    // It is never written back.
    vlf->setCounterValues(NVData(bytes({0, 1, 0, 0, 0, 100})));
    // Counters are set just before, so the single send is the counter write; the maximum adds
    // none.
    vlf->sendCalibUpdateToLon();
    QCOMPARE(m_host->lon()->sends().size(), 1);
}

void tst_VlfNode::dialogRows_data()
{
    QTest::addColumn<int>("hardware");
    QTest::addColumn<bool>("adapter");
    QTest::addColumn<int>("versionNode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("counters");

    // Counter rows appear only when the node in use reports version 0x107 (node 28, or node 29 on
    // hardware 11) or when the adapter is fitted. The section title depends on the same setup.
    QTest::newRow("without-counters") << 1 << false << 0 << "Data in HVLF / HTDS" << false;
    QTest::newRow("node-28-v107") << 1 << false << 28 << "Data in HVLF / HTDS" << true;
    QTest::newRow("hardware-11-node-29-v107") << 11 << false << 29 << "Data in NVLF" << true;
    QTest::newRow("adapter") << 1 << true << 0 << "Data in HVCE" << true;
}

void tst_VlfNode::dialogRows()
{
    QFETCH(int, hardware);
    QFETCH(bool, adapter);
    QFETCH(int, versionNode);
    QFETCH(QString, title);
    QFETCH(bool, counters);

    makeNode({hardware, adapter, 40, false});
    if (versionNode != 0)
        m_host->lon()->setNodeVersions(static_cast<unsigned char>(versionNode), {0x107});
    // The lookup happens at construction; the versions are asked when the rows are built.
    m_node->openCalibrationDialog();
    DialogWindow* dialog = m_node->dialog();
    QVERIFY(dialog);

    // Entries as shownRows renders them: 3 readouts, 8 enable switches, the bracketed section
    // title and 12 constants, 24 in all, with the 2 counters appended when present.
    QStringList expected{"U-ref|kV",           "U-vlf|kV",           "I-vlf|" + QString(QChar(0x3382)),
                         "Enable U-nom Offset", "Enable U-nom Gain",  "Enable U-out Offset",
                         "Enable U-out Gain",   "Enable I-nom Offset", "Enable I-nom Gain",
                         "Enable I-out Offset", "Enable I-out Gain",  "[" + title + "]",
                         "U-nom neg Offset",    "U-nom neg Gain",     "U-nom pos Offset",
                         "U-nom pos Gain",      "U-out Offset",       "U-out Gain",
                         "I-nom Offset",        "I-nom Gain",         "I-out neg Offset",
                         "I-out neg Gain",      "I-out pos Offset",   "I-out pos Gain"};
    if (counters)
        expected << "VLF start Counter" << QStringLiteral("VLF cycle Counter|%1 100").arg(QChar(0x00D7));
    QCOMPARE(shownRows(dialog), expected);
    QCOMPARE(dialog->title(), QStringLiteral("VLF"));
    // 600 plus three inner spaces and both margins.
    QCOMPARE(dialog->width(), 600 + 3 * dialog->getInnerSpace() + 2 * dialog->margins());
    QVERIFY(dialog->hidesKeyboard());
    QCOMPARE(dialog->acceptButton()->text(), QStringLiteral("Ok"));
    // No DC callback: no U-nom button.
    QVERIFY(dialog->rejectButton() == nullptr);
    QCOMPARE(m_host->logLines(), QStringList{"Calibrate VLF"});
}

void tst_VlfNode::switchSelectsOneRow_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("enableSwitch");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("currentRow");
    QTest::addColumn<bool>("firstEnabled");
    QTest::addColumn<bool>("secondEnabled");

    // For U-nom gain, steps 41 and 49 open edit 38 and steps 42 and 50 open edit 40. Any other
    // step (7) opens neither.
    QTest::newRow("two-edits-step-41") << 41 << int(EnableUNomGain) << 38 << 40 << false << true << false;
    QTest::newRow("two-edits-step-49") << 49 << int(EnableUNomGain) << 38 << 40 << false << true << false;
    QTest::newRow("two-edits-step-42") << 42 << int(EnableUNomGain) << 38 << 40 << false << false << true;
    QTest::newRow("two-edits-step-50") << 50 << int(EnableUNomGain) << 38 << 40 << false << false << true;
    QTest::newRow("two-edits-other-step") << 7 << int(EnableUNomGain) << 38 << 40 << false << false << false;
    // I-nom gain has one edit (44), opened at step 41 but not at step 42. second = 0 means there
    // is no second edit to check.
    QTest::newRow("one-edit-step-41") << 41 << int(EnableINomGain) << 44 << 0 << true << true << false;
    QTest::newRow("one-edit-step-42") << 42 << int(EnableINomGain) << 44 << 0 << true << false << false;
}

void tst_VlfNode::switchSelectsOneRow()
{
    QFETCH(int, step);
    QFETCH(int, enableSwitch);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, currentRow);
    QFETCH(bool, firstEnabled);
    QFETCH(bool, secondEnabled);

    makeNode({});
    m_host->parameters()->setParameter(ParamVlfCalibrationStep, step);
    QVERIFY(openWithValues());
    QSignalSpy flags(m_node.data(), &VLFLonCalibration::sctsCalibrationFlagsChanged);
    auto const edit = [this](int parameter) {
        return m_node->getCalibrationNumberEdit(static_cast<CalibrationParameters>(parameter));
    };

    // A first switch is turned on so the test can show that the next switch clears it: only one
    // switch is on at a time.
    NumberEdit* earlier = m_node->getSwitchNumberEdit(EnableIOutOffset);
    earlier->enterNumber(1);
    QCOMPARE(flags.last(), (QVariantList{true, false}));

    NumberEdit* chosen = m_node->getSwitchNumberEdit(static_cast<SwitchParameters>(enableSwitch));
    chosen->enterNumber(1);
    // Selecting the second switch reset the earlier one to 0.
    QCOMPARE(earlier->getNumber(), qint64(0));
    QVERIFY(!edit(IOutNegOffset)->isEnabled());
    QVERIFY(!edit(IOutPosOffset)->isEnabled());
    QVERIFY(!edit(UOutOffset)->isEnabled());
    QCOMPARE(edit(first)->isEnabled(), firstEnabled);
    if (second != 0)
        QCOMPARE(edit(second)->isEnabled(), secondEnabled);
    QCOMPARE(flags.last(), (QVariantList{currentRow, !currentRow}));

    // Turned off, no row is selected: the dialog is as it opened.
    chosen->enterNumber(0);
    QCOMPARE(flags.last(), (QVariantList{false, false}));
    QVERIFY(edit(first)->isEnabled());
    QVERIFY(edit(UOutOffset)->isEnabled());
    QVERIFY(edit(IOutPosOffset)->isEnabled());
}

void tst_VlfNode::switchTurnedOffOpensTheRowsAgain_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("constantsEditable");
    QTest::addColumn<bool>("countersEditable");

    QTest::newRow("full") << int(CalibrationModeFull) << true << true;
    QTest::newRow("counters-only") << int(CalibrationModeCounters) << false << true;
    QTest::newRow("off") << int(CalibrationModeOff) << false << false;
}

// Values that arrive while the dialog is open close every edit until a switch
// opens them again; turning the switch off again must not leave them closed.
void tst_VlfNode::switchTurnedOffOpensTheRowsAgain()
{
    QFETCH(int, mode);
    QFETCH(bool, constantsEditable);
    QFETCH(bool, countersEditable);

    makeNode({});
    // The node reports version 0x107 so the counter rows exist, and step 41 means U-nom gain
    // selects UNomNegGain.
    m_host->lon()->setNodeVersions(28, {0x107});
    m_host->parameters()->setParameter(ParamVlfCalibrationStep, 41);
    m_node->setCalibrationEnabled(static_cast<CalibrationModes>(mode));
    m_node->openCalibrationDialog();
    QByteArray const record = correctionsRecord();
    // Values arrive after the dialog is open; the two checks below show that this closes the
    // edits.
    m_node->setCalibrationValues(28, NVData(record));
    m_node->setCounterValues(NVData(bytes({0x04, 0xD2, 0x00, 0x00, 0x30, 0x6F})));
    NumberEdit* gain = m_node->getCalibrationNumberEdit(UNomNegGain);
    QCOMPARE(gain->getNumber(), qint64(static_cast<signed char>(record.at(1))));
    QVERIFY(!gain->isEnabled());
    QVERIFY(!m_node->getCalibrationNumberEdit(VlfStartCounter)->isEnabled());

    NumberEdit* chosen = m_node->getSwitchNumberEdit(EnableUNomGain);
    // With constants editable, only the selected edit opens; UOutGain stays closed.
    QVERIFY(chosen->enterNumber(1));
    QCOMPARE(gain->isEnabled(), constantsEditable);
    QVERIFY(!m_node->getCalibrationNumberEdit(UOutGain)->isEnabled());
    QVERIFY(chosen->enterNumber(0));

    // Walks every constant from UNomNegGain to IOutPosOffset in enum order. After the switch is
    // off, each must match the mode's editability.
    for (int parameter = UNomNegGain; parameter <= IOutPosOffset; ++parameter) {
        NumberEdit* edit = m_node->getCalibrationNumberEdit(static_cast<CalibrationParameters>(parameter));
        QVERIFY2(edit->isEnabled() == constantsEditable, qPrintable(edit->labelText()));
    }
    NumberEdit* starts = m_node->getCalibrationNumberEdit(VlfStartCounter);
    QCOMPARE(starts->getNumber(), qint64(1234));
    QCOMPARE(starts->isEnabled(), countersEditable);
    QCOMPARE(m_node->getCalibrationNumberEdit(VlfCycleCounter)->isEnabled(), countersEditable);
    // Opening the rows again sends nothing.
    QTest::qWait(NodeLonCalibrationBase::SendDelayMs + 50);
    QVERIFY(m_host->lon()->sends().isEmpty());
}

void tst_VlfNode::selectedRowFollowsTheCalibrationMode()
{
    makeNode({});
    m_host->parameters()->setParameter(ParamVlfCalibrationStep, 41);
    QVERIFY(openWithValues());
    NumberEdit* chosen = m_node->getSwitchNumberEdit(EnableUNomGain);
    NumberEdit* gain = m_node->getCalibrationNumberEdit(UNomNegGain);
    QVERIFY(chosen->enterNumber(1));
    QVERIFY(gain->isEnabled());

    // Calibration off: the selected row closes at once, and a switch cannot open it.
    m_node->setCalibrationEnabled(CalibrationModeOff);
    QVERIFY(!gain->isEnabled());
    // Toggling the switch while the mode is off must not reopen the row, and the edit refuses
    // input.
    QVERIFY(chosen->enterNumber(0));
    QVERIFY(chosen->enterNumber(1));
    QVERIFY(!gain->isEnabled());
    QVERIFY(!gain->enterNumber(3));

    // Back on: the row the switch selects is open again, the others stay closed.
    m_node->setCalibrationEnabled(CalibrationModeFull);
    QVERIFY(gain->isEnabled());
    QVERIFY(!m_node->getCalibrationNumberEdit(UNomPosGain)->isEnabled());
    QVERIFY(!m_node->getCalibrationNumberEdit(UOutGain)->isEnabled());
    QTest::qWait(NodeLonCalibrationBase::SendDelayMs + 50);
    QVERIFY(m_host->lon()->sends().isEmpty());
}

// The instrument moves the calibration step on while a row is selected: the
// row's edits follow at once, without a switch being touched again.
void tst_VlfNode::selectedRowFollowsTheCalibrationStep()
{
    makeNode({});
    QVERIFY(openWithValues());
    // No step has been set yet, so the switch is on but neither U-nom edit opens.
    QVERIFY(m_node->getSwitchNumberEdit(EnableUNomGain)->enterNumber(1));
    NumberEdit* neg = m_node->getCalibrationNumberEdit(UNomNegGain);
    NumberEdit* pos = m_node->getCalibrationNumberEdit(UNomPosGain);
    QVERIFY(!neg->isEnabled() && !pos->isEnabled());

    m_host->parameters()->setParameter(ParamVlfCalibrationStep, 41);
    QVERIFY(neg->isEnabled() && !pos->isEnabled());
    m_host->parameters()->setParameter(ParamVlfCalibrationStep, 50);
    QVERIFY(!neg->isEnabled() && pos->isEnabled());
    QVERIFY(!m_node->getCalibrationNumberEdit(UOutGain)->isEnabled());

    // Closed and opened again: nothing is selected, and the step changes nothing.
    m_node->cleanUp();
    QVERIFY(openWithValues());
    m_host->parameters()->setParameter(ParamVlfCalibrationStep, 7);
    QVERIFY(m_node->getCalibrationNumberEdit(UNomNegGain)->isEnabled());
    QVERIFY(m_node->getCalibrationNumberEdit(UOutGain)->isEnabled());
    QTest::qWait(NodeLonCalibrationBase::SendDelayMs + 50);
    QVERIFY(m_host->lon()->sends().isEmpty());
}

void tst_VlfNode::vnomButton_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("highPower");
    QTest::addColumn<bool>("adapter");
    QTest::addColumn<int>("configured");
    QTest::addColumn<bool>("callback");
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("nominal");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("enableSwitch");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QList<int>>("set");

    // -1 stands for no configuration record or no switch.
    int const none = -1;
    // For the enabled rows, nominal is ten times the set voltage: 4000 against 400, 700 against
    // 70. Clicking then sets without a warning. A higher nominal (5000) disables the button; a
    // lower one (1000, see raisingTheVoltageAsksFirst) asks first.
    QTest::newRow("40kV-u-nom-gain") << 40 << false << false << none << true << 400 << 4000 << true << 3
                                     << int(EnableUNomGain) << "U-nom 40 kV, I-nom 7 mA" << true
                                     << QList<int>{400, 7000};
    // With I-nom offset at level 28, the voltage is 7 kV (70) and the current is 0.48 mA (480).
    QTest::newRow("28kV-i-nom-offset") << 28 << false << false << none << true << 280 << 700 << true << 3
                                       << int(EnableINomOffset) << "U-nom 7 kV, I-nom 0.48 mA" << true
                                       << QList<int>{70, 480};
    QTest::newRow("configured-maximum") << 40 << false << false << 50 << true << 400 << 4000 << true << 3
                                        << int(EnableUNomGain) << "U-nom 40 kV, I-nom 5 mA" << true
                                        << QList<int>{400, 5000};
    // With I-out gain at level 60 and high power, the voltage is 15 kV and the current is the
    // 17100 maximum.
    QTest::newRow("60kV-high-power-i-out-gain") << 60 << true << false << none << true << 600 << 1500 << true << 3
                                                << int(EnableIOutGain) << "U-nom 15 kV, I-nom 17.1 mA" << true
                                                << QList<int>{150, 17100};
    // With the adapter, the text shows only the voltage, while the set point still carries the
    // 85000 maximum.
    QTest::newRow("adapter-i-out-gain") << 60 << false << true << none << true << 600 << 240 << true << 3
                                        << int(EnableIOutGain) << "U-nom 2.4 kV" << true << QList<int>{24, 85000};
    QTest::newRow("unknown-level") << 50 << false << false << none << true << 500 << 0 << true << 3
                                   << int(EnableUNomGain) << "U-nom 0 kV, I-nom 0 mA" << true << QList<int>{0, 0};
    // Range 350 is below the 400 needed for 40 kV. The range message takes precedence and disables
    // the button even with no switch on.
    QTest::newRow("range-too-small") << 40 << false << false << none << true << 350 << 0 << true << 3 << none
                                     << "Set Voltage Range to 40 kV" << false << QList<int>{};
    QTest::newRow("hv-not-ready") << 40 << false << false << none << true << 400 << 0 << false << 3
                                  << int(EnableUNomGain) << "Switch HvOn" << false << QList<int>{};
    QTest::newRow("state-not-hv-on") << 40 << false << false << none << true << 400 << 0 << true << 2
                                     << int(EnableUNomGain) << "Switch HvOn" << false << QList<int>{};
    QTest::newRow("set-point-below-present") << 40 << false << false << none << true << 400 << 5000 << true << 3
                                             << int(EnableUNomGain) << "U-nom 40 kV, I-nom 7 mA" << false
                                             << QList<int>{};
    // Without a selected switch or without a DC callback there is no button; an empty text marks
    // this.
    QTest::newRow("no-row") << 40 << false << false << none << true << 400 << 0 << true << 3 << none << QString()
                            << false << QList<int>{};
    QTest::newRow("no-callback") << 40 << false << false << none << false << 400 << 0 << true << 3
                                 << int(EnableUNomGain) << QString() << false << QList<int>{};
}

void tst_VlfNode::vnomButton()
{
    QFETCH(int, level);
    QFETCH(bool, highPower);
    QFETCH(bool, adapter);
    QFETCH(int, configured);
    QFETCH(bool, callback);
    QFETCH(int, range);
    QFETCH(int, nominal);
    QFETCH(bool, ready);
    QFETCH(int, state);
    QFETCH(int, enableSwitch);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    QFETCH(QList<int>, set);

    makeNode({1, adapter, level, highPower});
    // State, configuration and callback are all set before the dialog opens, so the button is
    // built from them.
    m_host->stateMachine()->setState(state);
    if (configured >= 0)
        m_node->setConfigurationValues(NVData(bytes({0, 0, 0, configured})));
    m_dc.range = static_cast<unsigned int>(range);
    m_dc.nominal = static_cast<unsigned int>(nominal);
    m_dc.hvReady = ready;
    if (callback)
        m_node->setDcCallback(&m_dc);
    DialogWindow* dialog = openWithValues();
    QVERIFY(dialog);
    if (enableSwitch >= 0)
        m_node->getSwitchNumberEdit(static_cast<SwitchParameters>(enableSwitch))->enterNumber(1);

    QAbstractButton* button = dialog->rejectButton();
    if (text.isEmpty()) {
        QVERIFY(button == nullptr);
        return;
    }
    QVERIFY(button);
    QCOMPARE(button->text(), text);
    QCOMPARE(button->isEnabled(), enabled);
    QCOMPARE(button->width(), 250);
    // Every icon the button may show resolves, in both spellings of the error image.
    QVERIFY(!button->icon().isNull());

    // QAbstractButton::click does nothing on a disabled button, so disabled rows expect no set
    // point.
    button->click();
    QList<int> given;
    for (auto const& call : qAsConst(m_dc.sets))
        given << int(call.first) << int(call.second);
    QCOMPARE(given, set);
    QVERIFY(warningDialog(m_host->mainWindow()) == nullptr);
}

void tst_VlfNode::raisingTheVoltageAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void tst_VlfNode::raisingTheVoltageAsksFirst()
{
    QFETCH(bool, yes);

    makeNode({});
    m_host->stateMachine()->setState(3);
    // 1000 is below the 4000 that matches 40 kV, so the click asks for confirmation first.
    m_dc.nominal = 1000;
    m_node->setDcCallback(&m_dc);
    DialogWindow* dialog = openWithValues();
    m_node->getSwitchNumberEdit(EnableUNomGain)->enterNumber(1);
    dialog->rejectButton()->click();

    QPointer<DialogWindow> warning = warningDialog(m_host->mainWindow());
    QVERIFY(warning);
    QCOMPARE(warning->message(), QStringLiteral("Set U-nom to 40 kV?"));
    QCOMPARE(warning->icon(), DialogWindow::Icon::Warning);
    QCOMPARE(warning->acceptButton()->text(), QStringLiteral("Yes"));
    QCOMPARE(warning->rejectButton()->text(), QStringLiteral("No"));
    // Nothing is set while the question is open.
    QVERIFY(m_dc.sets.isEmpty());

    (yes ? warning->acceptButton() : warning->rejectButton())->click();
    using Calls = QList<QPair<unsigned int, unsigned int>>;
    QCOMPARE(m_dc.sets, (yes ? Calls{{400, 7000}} : Calls{}));
    // The warning is deleted later, not at once; after the flush the QPointer is null either way,
    // and the VLF dialog stays open.
    HostFixture::flushDeferredDeletes();
    QVERIFY(warning.isNull());
    QVERIFY(m_node->dialog());
}

void tst_VlfNode::hvActivatedRechecksTheButton()
{
    makeNode({});
    // Range 350 makes the button show the range message at once.
    m_dc.range = 350;
    m_node->setDcCallback(&m_dc);
    DialogWindow* dialog = openWithValues();
    QCOMPARE(dialog->rejectButton()->text(), QStringLiteral("Set Voltage Range to 40 kV"));

    // The DC module switched its range; the dialog hears of it when HV is reached.
    m_dc.range = 400;
    m_host->stateMachine()->setState(6);
    // QTRY_COMPARE polls because the button is rechecked only after the state change is handled.
    QTRY_COMPARE(dialog->rejectButton()->text(), QStringLiteral("Switch HvOn"));
}

// The button follows every state the instrument reports while the dialog is
// open, not only HV reached: it offers the set point once HV is on, and
// withdraws it when the instrument leaves that state.
void tst_VlfNode::vnomButtonFollowsTheHvState()
{
    makeNode({});
    // State 2 is not one where the set point is offered; state 3 is.
    m_host->stateMachine()->setState(2);
    m_node->setDcCallback(&m_dc);
    DialogWindow* dialog = openWithValues();
    m_node->getSwitchNumberEdit(EnableUNomGain)->enterNumber(1);
    QAbstractButton* button = dialog->rejectButton();
    QCOMPARE(button->text(), QStringLiteral("Switch HvOn"));
    QVERIFY(!button->isEnabled());

    m_host->stateMachine()->setState(3);
    QCOMPARE(button->text(), QStringLiteral("U-nom 40 kV, I-nom 7 mA"));
    QVERIFY(button->isEnabled());

    // HV no longer ready: told with the state, the button withdraws the set point.
    m_dc.hvReady = false;
    // The callback now reports HV not ready. The state machine's HV signal makes the node ask the
    // callback again, and the button withdraws.
    m_host->stateMachine()->setHvReady(true);
    QCOMPARE(button->text(), QStringLiteral("Switch HvOn"));
    QVERIFY(!button->isEnabled());

    m_dc.hvReady = true;
    // State 5 leaves the button at "Switch HvOn"; no set point was given during the whole test.
    m_host->stateMachine()->setState(5);
    QCOMPARE(button->text(), QStringLiteral("Switch HvOn"));
    QVERIFY(m_dc.sets.isEmpty());
}

void tst_VlfNode::dischargeRequestClosesTheDialog()
{
    makeNode({});
    m_node->setDcCallback(&m_dc);
    QVERIFY(openWithValues());
    m_node->getSwitchNumberEdit(EnableINomGain)->enterNumber(1);
    QSignalSpy flags(m_node.data(), &VLFLonCalibration::sctsCalibrationFlagsChanged);
    QSignalSpy status(m_node.data(), &NodeLonCalibrationBase::enableLonModuleStatus);

    // A request for state 7 closes the dialog asynchronously, hence QTRY_VERIFY.
    m_host->stateMachine()->requestState(7);
    QTRY_VERIFY(m_node->dialog() == nullptr);
    // Closing emits the flags once, both false, and the module status once, false. The switch
    // edits no longer exist.
    QCOMPARE(flags.size(), 1);
    QCOMPARE(flags.first(), (QVariantList{false, false}));
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.first(), QVariantList{false});
    QVERIFY(m_node->getSwitchNumberEdit(EnableINomGain) == nullptr);
}

// With the 60 kV / 25 uF adapter the VLF dialog (key 28) is node 30's: the
// counters that node reports reach it, the getters and the export.
void tst_VlfNode::adapterCountersReachTheModule()
{
    // The profile fits the adapter. Auto-answer lets each poll get a reply from the profile's node
    // memory, and the 5000 ms wait lets start-up traffic finish.
    ModuleHarness harness(*InstrumentProfile::find(QStringLiteral("nt3-vlf-adapter")));
    harness.lon()->setAutoAnswer(true);
    QVERIFY(harness.bringUp());
    QVERIFY(harness.lon()->waitUntilIdle(5000));
    LonCalibration* module = harness.module();
    QVERIFY(harness.lon()->polls().contains(0x1E79));
    // The profile's node memory: 321 starts, 4567 × 100 cycles.
    QCOMPARE(module->getVLFStartCounter(), 321);
    // The cycle field holds 4567, and the getter multiplies it by 100.
    QCOMPARE(module->getVLFCycleCounter(), 456700);

    // Held now, so a dialog opened later shows them without asking again.
    harness.lon()->clearRecords();
    // The node table still files the VLF node under key 28 with the adapter fitted.
    QSharedPointer<NodeLonCalibrationBase> const vlf = module->nodeTable().value(28);
    vlf->openCalibrationDialog();
    // The counters are already held, so opening the dialog does not poll 0x1E79 again.
    QVERIFY(!harness.lon()->polls().contains(0x1E79));
    QCOMPARE(vlf->getCalibrationNumberEdit(VlfStartCounter)->shownText(), QStringLiteral("321"));
    // Closes the dialog before the harness is destroyed.
    vlf->cleanUp();
}

// Creates the application object and runs every private slot, calling each _data function before
// its test.
QTEST_MAIN(tst_VlfNode)
#include "tst_vlfnode.moc"
