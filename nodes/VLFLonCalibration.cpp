/*
 * Calibrates the VLF generator node: twelve signed byte corrections, a start counter, a cycle
 * counter and a current maximum. The set...Values methods buffer the records as they arrive, and
 * sendCalibUpdateToLon writes back the ones that were received. The dialog has two columns: live
 * readings and one enable switch per calibration row on the left, the buffered values on the
 * right. The selected switch and the calibration step, a host parameter, decide which edits open.
 * The U-nom button offers the row's set point through the DC callback and asks first when that set
 * point lies above the present nominal voltage. m_dialogOpen is set when the dialog opens and
 * cleared by cleanUp; it gates the parameter and state hooks.
 */
#include "nodes/VLFLonCalibration.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTimer>

#include "host/DialogWindow.h"
#include "host/HWConfiguration.h"
#include "host/ILon.h"
#include "host/ILonManagement.h"
#include "host/IModule.h"
#include "host/IModuleControl.h"
#include "host/NVData.h"
#include "host/NumberEdit.h"
#include "host/Path.h"
#include "data/VlfCalibrationConditions.h"
#include "nodes/ByteLayout.h"
#include "module/ILonCalibrationDCCallback.h"

using namespace LonCalibrationTypes;

namespace {

constexpr unsigned char kNode = 28;
constexpr unsigned char kAdapterNode = 30;
constexpr unsigned char kCounterNode = 29;
constexpr unsigned short kCounterVersion = 0x107;
constexpr unsigned short kConfigurationPoll = 0x1C77;
constexpr unsigned char kCalibrationWriteIndex = 116;
constexpr unsigned char kCalibrationPollIndex = 117;
constexpr unsigned char kCounterWriteIndex = 120;
constexpr unsigned char kCounterPollIndex = 121;
constexpr int kNvlfHardware = 11;
constexpr int kHvActiveState = 6;
constexpr int kDischargeState = 7;
constexpr int kColumnWidth = 300;
constexpr int kVnomButtonWidth = 250;
constexpr int kButtonIconSize = 23;
// Delay between HV being reached and the button being checked again.
constexpr int kRecheckDelayMs = 1000;
// The cycle counter travels as 100 times the shown value.
constexpr long long kCycleScale = 100;
// With the 60 kV / 25 uF adapter this fixed maximum is used, whatever the configuration record
// says.
constexpr long long kAdapterCurrentMaximum = 85000;

// NVH_CAL_HVLF, byte by byte; the dialog shows the rows in this order too.
constexpr ByteField kLayout[] = {
    {UNomNegOffset, 0}, {UNomNegGain, 1}, {UNomPosOffset, 2}, {UNomPosGain, 3},
    {UOutOffset, 4},    {UOutGain, 5},    {INomOffset, 6},    {INomGain, 7},
    {IOutNegOffset, 8}, {IOutNegGain, 9}, {IOutPosOffset, 10}, {IOutPosGain, 11},
};

// One row per calibration the switches can select; shares set the set point.
struct CalibrationRow
{
    // The switch that selects this row; changeEnableVlf keeps at most one switch at 1.
    SwitchParameters enableSwitch;
    CalibrationParameters first;
    // CalParamNone when the row calibrates a single value.
    CalibrationParameters second;
    // Multiplied by the adapter's HV level to give the set-point voltage.
    int voltageShare;
    // Percent of currentMaximum() used as the set-point current.
    int currentShare;
    // Chooses which flag sctsCalibrationFlagsChanged raises: current when true, voltage when
    // false.
    bool currentCalibration;
};

// Example: the U-nom gain row at level 40 gives 100 * 40 = 4000, shown as 40 kV. The I-nom offset
// row with a maximum of 7000 gives 7000 * 4 / 100 = 280. The I-out offset row has both shares at
// 0, so its set point is 0.
constexpr CalibrationRow kRows[] = {
    {EnableUNomOffset, UNomNegOffset, UNomPosOffset, 1, 100, false},
    {EnableUNomGain, UNomNegGain, UNomPosGain, 100, 100, false},
    {EnableUOutOffset, UOutOffset, CalParamNone, 1, 100, false},
    {EnableUOutGain, UOutGain, CalParamNone, 100, 100, false},
    {EnableINomOffset, INomOffset, CalParamNone, 25, 4, true},
    {EnableINomGain, INomGain, CalParamNone, 25, 100, true},
    {EnableIOutOffset, IOutNegOffset, IOutPosOffset, 0, 0, true},
    {EnableIOutGain, IOutNegGain, IOutPosGain, 25, 100, true},
};
constexpr int kRowCount = int(sizeof(kRows) / sizeof(kRows[0]));
// The I-out gain row, which the 60 kV / 25 uF adapter calibrates at a lower voltage.
constexpr int kIOutGainRow = 7;
// Example: at level 60 the adapter gives 4 * 60 = 240, shown as 2.4 kV.
constexpr int kAdapterIOutGainShare = 4;

// Current maximum by the adapter's HV level.
struct AdapterCurrent
{
    int level;
    long long maximum;
    long long highPowerMaximum;
};

// Only level 60 has a different high-power maximum.
constexpr AdapterCurrent kAdapterCurrents[] = {
    {28, 12000, 12000},
    {40, 7000, 7000},
    {60, 5000, 17100},
    {80, 12500, 12500},
};

// An unknown level makes setPointVoltage return 0.
bool isKnownAdapterLevel(int level)
{
    for (AdapterCurrent const& entry : kAdapterCurrents) {
        if (entry.level == level)
            return true;
    }
    return false;
}

unsigned short nvId(unsigned char node, unsigned char index)
{
    // Node in the high byte, index in the low byte. Example: node 28 with index 117 gives 28 * 256
    // + 117 = 7285.
    return static_cast<unsigned short>(node << 8 | index);
}

QString formatted(double value)
{
    // Uses the shortest general format, so 240 / 100.0 prints as 2.4.
    return QString::number(value, 'g');
}

} // namespace

VLFLonCalibration::VLFLonCalibration(IModuleControl* control, ILon* lon) : NodeLonCalibrationBase(control), m_lon(lon)
{
    // Registers for the calibration step, then for state events, with hooks for state 6 being
    // reached and state 7 being requested. The hooks are named as strings, which is why
    // HVActivated and HVDischarging are Q_INVOKABLE.
    ParameterReceiver::initialize(control);
    // The selected row follows the calibration step while the dialog is open.
    registerParameter(ParamVlfCalibrationStep);
    setActive(true);
    StateEvent::initialize(control);
    registerStateEvent();
    setMetaMethodForReachedState(kHvActiveState, this, "HVActivated(QVariant)");
    setMetaMethodForRequestedState(kDischargeState, this, "HVDischarging(QVariant)");
    if (control != nullptr)
        m_lonManagement = dynamic_cast<ILonManagement*>(control->getModule("ILonManagement"));
}

VLFLonCalibration::~VLFLonCalibration()
{
    // Removes the hooks before unregistering, so no state event reaches a half-destroyed object.
    removeMetaMethods();
    unregisterStateEvent();
    // A question still open could only call back into a node that is gone.
    dropWarning();
}

unsigned char VLFLonCalibration::vlfNode()
{
    // NVLF hardware always uses node 28; other hardware uses node 30 only when the 60 kV / 25 uF
    // adapter is fitted.
    if (HWConfiguration::getHardware() == kNvlfHardware)
        return kNode;
    return HWConfiguration::hasPruefzusatz60kV_25uF() ? kAdapterNode : kNode;
}

long long VLFLonCalibration::currentMaximum() const
{
    if (HWConfiguration::hasPruefzusatz60kV_25uF())
        return kAdapterCurrentMaximum;
    if (m_currentMaximumConfigured)
        return static_cast<long long>(m_configuration.currentMax) * 100;
    int const level = HWConfiguration::pruefzusatzHvLevel();
    for (AdapterCurrent const& entry : kAdapterCurrents) {
        if (entry.level == level)
            return HWConfiguration::isPruefzusatzHighPower() ? entry.highPowerMaximum : entry.maximum;
    }
    return 0;
}

long long VLFLonCalibration::setPointVoltage(int row) const
{
    int const level = HWConfiguration::pruefzusatzHvLevel();
    if (!isKnownAdapterLevel(level))
        return 0;
    // Every row multiplies its share by the level, except the I-out gain row with the adapter.
    int share = kRows[row].voltageShare;
    if (row == kIOutGainRow && HWConfiguration::hasPruefzusatz60kV_25uF())
        share = kAdapterIOutGainShare;
    return static_cast<long long>(share) * level;
}

long long VLFLonCalibration::setPointCurrent(int row) const
{
    // Integer percent: a maximum of 12000 at share 25 gives 3000.
    return currentMaximum() * kRows[row].currentShare / 100;
}

int VLFLonCalibration::selectedRow() const
{
    int selected = -1;
    // The last switch that shows 1 wins.
    for (int i = 0; i < kRowCount; ++i) {
        NumberEdit* enableSwitch = getSwitchNumberEdit(kRows[i].enableSwitch);
        if (enableSwitch != nullptr && enableSwitch->getNumber() == 1)
            selected = i;
    }
    return selected;
}

void VLFLonCalibration::setCalibrationValues(unsigned char node, NVData const& data)
{
    if (node != kNode && node != kAdapterNode)
        return;
    // Records from node 28 and node 30 go into the same buffer.
    m_calibration = data.getCalHVLF();
    m_calibrationReceived = true;
    // While the dialog is open only a switch may enable a row.
    valueReceived(!m_dialogOpen);
}

void VLFLonCalibration::setCounterValues(NVData const& data)
{
    m_counters = data.getNVH_CNT_HVLF();
    m_countersReceived = true;
    valueReceived(!m_dialogOpen);
}

void VLFLonCalibration::setConfigurationValues(NVData const& data)
{
    m_configuration = data.getNVH_CFG_HVLF();
    // A currentMax of 0 counts as not configured: currentMaximum falls back to the table, and
    // polling keeps asking for the configuration.
    m_currentMaximumConfigured = m_configuration.currentMax != 0;
}

void VLFLonCalibration::setDcCallback(ILonCalibrationDCCallback* callback)
{
    m_dcCallback = callback;
}

void VLFLonCalibration::pollCalibrationValues()
{
    if (m_lon == nullptr)
        return;
    unsigned char const node = vlfNode();
    // The configuration is polled only while no maximum is configured and no adapter is fitted,
    // because the adapter's maximum is fixed.
    if (!m_currentMaximumConfigured && !HWConfiguration::hasPruefzusatz60kV_25uF())
        m_lon->pollNV(kConfigurationPoll);
    // Counters are polled only until they arrive; the calibration record is handled last.
    if (!m_countersReceived)
        m_lon->pollNV(nvId(node, kCounterPollIndex));
    showOrPoll(m_lon, m_calibrationReceived, nvId(node, kCalibrationPollIndex));
}

bool VLFLonCalibration::getValueFromInternalBuffer(CalibrationParameters parameter, long long& value,
                                                   bool* valid) const
{
    bool isValid = false;
    // The twelve corrections are single signed bytes of the calibration record, valid once that
    // record is in.
    int const byte = byteOf(kLayout, parameter);
    if (byte >= 0) {
        value = signedByte(m_calibration, byte);
        isValid = m_calibrationReceived;
    } else if (parameter == VlfStartCounter) {
        value = m_counters.startCounter;
        isValid = m_countersReceived;
    } else if (parameter == VlfCycleCounter) {
        // Example: a stored cycle counter of 123456 is shown as 1234.
        value = m_counters.cycleCounter / kCycleScale;
        isValid = m_countersReceived;
    } else if (parameter == VlfCurrentMaximum) {
        value = currentMaximum();
        // The value is returned even when it comes from the fallback, but it is marked valid only
        // when the node configured it.
        isValid = m_currentMaximumConfigured;
    } else {
        // Parameters this node does not hold return false and are marked invalid.
        if (valid != nullptr)
            *valid = false;
        return false;
    }
    if (valid != nullptr)
        *valid = isValid;
    return true;
}

bool VLFLonCalibration::setValueToInternalBuffer(CalibrationParameters parameter, long long value)
{
    int const byte = byteOf(kLayout, parameter);
    if (byte >= 0) {
        // Calibration bytes are stored without the fitsField check the counters get.
        storeLowByte(m_calibration, byte, value);
    } else if (parameter == VlfStartCounter || parameter == VlfCycleCounter) {
        // A counter that does not fit its field would reach the node wrapped:
        // refused, and the dialog shows the stored value again.
        if (!fitsField(parameter, NVData::m_NetworkType, value)) {
            valueReceived(parameter, true);
            return false;
        }
        if (parameter == VlfStartCounter)
            m_counters.startCounter = static_cast<uint16_t>(value);
        else
            m_counters.cycleCounter = static_cast<uint32_t>(value * kCycleScale);
    } else {
        return false;
    }
    valueChanged();
    return true;
}

unsigned char VLFLonCalibration::getNodeIdForCalibrationParameter(CalibrationParameters parameter) const
{
    // Parameters in the enum range from UNomNegGain to VlfCycleCounter go to vlfNode(); any other
    // parameter gets 0.
    return parameter >= UNomNegGain && parameter <= VlfCycleCounter ? vlfNode() : 0;
}

void VLFLonCalibration::sendCalibUpdateToLon()
{
    if (m_lon == nullptr)
        return;
    unsigned char const node = vlfNode();
    NVData data;
    // Each record is written only if it was received, so a zeroed buffer never reaches the node;
    // the same NVData carries both records in turn.
    if (m_countersReceived) {
        data.setNVH_CNT_HVLF(m_counters);
        sendToNode(m_lon, nvId(node, kCounterWriteIndex), data);
    }
    if (m_calibrationReceived) {
        data.setCalHVLF(m_calibration);
        sendToNode(m_lon, nvId(node, kCalibrationWriteIndex), data);
    }
}

void VLFLonCalibration::addElements(QWidget* parent, int& row, int x, int width)
{
    QString title = QCoreApplication::translate("Dialog", "Data in HVLF / HTDS");
    if (HWConfiguration::getHardware() == kNvlfHardware)
        title = QCoreApplication::translate("Dialog", "Data in NVLF");
    else if (HWConfiguration::hasPruefzusatz60kV_25uF())
        title = QCoreApplication::translate("Dialog", "Data in HVCE");
    createTitle(parent, row, x, width, title);

    // Offset before gain, a gap after each pair.
    for (ByteField const& field : kLayout) {
        addCalibrationNumberEdit(parent, row, x, width, field.parameter, 3, 0, QString());
        if (field.byte % 2 == 1)
            row += 5;
    }

    // The counters are shown if either node passes the version check or the adapter is fitted.
    bool const hasCounters =
        m_lonManagement != nullptr
        && (m_lonManagement->checkNodeVersion(kNode, kCounterVersion)
            || m_lonManagement->checkNodeVersion(kCounterNode, kCounterVersion)
            || HWConfiguration::hasPruefzusatz60kV_25uF());
    if (hasCounters) {
        addCounterCalibrationNumberEdit(parent, row, x, width, VlfStartCounter, 5, 0, QString());
        addCounterCalibrationNumberEdit(parent, row, x, width, VlfCycleCounter, 6, 0,
                                        QStringLiteral("%1 100").arg(QChar(0x00D7)));
        row += 5;
    }
}

void VLFLonCalibration::openCalibrationDialog()
{
    // The width starts at 0 and is set below from the two column widths.
    DialogWindow* window = openNodeDialog(QStringLiteral("Calibrate VLF"), QT_TRANSLATE_NOOP("Menu", "VLF"), 0);
    if (window == nullptr)
        return;
    window->setHideKeyboard(true);
    int const width = twoColumnDialogWidth(window, 2 * kColumnWidth);
    window->setGeometry(0, 0, width, 0);

    int const first = window->getTopInnerElements();
    int const margin = window->margins();
    int left = first;
    // Left column: the live reference voltage, voltage and current readings, then one switch per
    // row.
    addDisplayNumberEdit(window, left, margin, kColumnWidth, URefVlf, 5, 2, QStringLiteral("kV"));
    addDisplayNumberEdit(window, left, margin, kColumnWidth, UVlf, 4, 2, QStringLiteral("kV"));
    addDisplayNumberEdit(window, left, margin, kColumnWidth, IVlf, 6, 0, QString(QChar(0x3382)));
    left += 15;
    for (int i = 0; i < kRowCount; ++i) {
        NumberEdit* enableSwitch = addSwitchNumberEdit(window, left, margin, kColumnWidth, kRows[i].enableSwitch);
        connect(enableSwitch, &NumberEdit::numberChanged, this, &VLFLonCalibration::changeEnableVlf);
        if (i % 2 == 0)
            left += 5;
    }

    int right = first;
    // The right column is placed against the right edge of the dialog, inside the margin.
    addElements(window, right, width - kColumnWidth - margin, kColumnWidth);
    // The dialog is as tall as its taller column.
    window->setHeightInnerElements(qMax(left, right) - first);

    m_okButton = insertCloseButton(true);
    // Set before polling, so records that arrive now call valueReceived(false) and only a switch
    // opens a row.
    m_dialogOpen = true;
    window->show();
    pollCalibrationValues();
    updateVnomButtonVlf();
}

void VLFLonCalibration::changeEnableVlf(NumberEdit* pNumberEdit)
{
    int selected = -1;
    for (int i = 0; i < kRowCount; ++i) {
        NumberEdit* enableSwitch = getSwitchNumberEdit(kRows[i].enableSwitch);
        // Only the switch that sent the signal and now shows 1 stays chosen; every other switch is
        // reset to 0. Turning a switch off leaves none selected.
        bool const chosen = enableSwitch != nullptr && enableSwitch == pNumberEdit && enableSwitch->getNumber() == 1;
        if (chosen)
            selected = i;
        else if (enableSwitch != nullptr)
            enableSwitch->showNumber(0);
    }
    // Uses the current calibration step, 0 if the parameter is unknown.
    openRows(selected, getParameter(ParamVlfCalibrationStep, 0));

    // The flags are (current, voltage): no row clears both, and a row raises the one that matches
    // its kind.
    if (selected < 0)
        emit sctsCalibrationFlagsChanged(false, false);
    else if (kRows[selected].currentCalibration)
        emit sctsCalibrationFlagsChanged(true, false);
    else
        emit sctsCalibrationFlagsChanged(false, true);
    updateVnomButtonVlf();
}

void VLFLonCalibration::openRows(int selected, long long step)
{
    // The switches open a row only as far as the calibration mode allows.
    bool const firstAllowed = VlfCalibrationConditions::stepOpensFirst(step);
    bool const secondAllowed = VlfCalibrationConditions::stepOpensSecond(step);
    for (int i = 0; i < kRowCount; ++i) {
        CalibrationRow const& entry = kRows[i];
        // Every row except the selected one is closed.
        allowEditing(entry.first, i == selected && firstAllowed);
        if (entry.second != CalParamNone)
            allowEditing(entry.second, i == selected && secondAllowed);
    }
    // With no row selected the dialog is as it opens: every value the node
    // holds, editable as the mode allows. Otherwise a switch turned off would
    // leave every row closed until the dialog is opened again.
    if (selected < 0)
        valueReceived(true);
}

void VLFLonCalibration::parameterChanged(Parameters parameter, long long value)
{
    ParameterReceiver::parameterChanged(parameter, value);
    // A step that changes while a row is selected opens that row's edits anew;
    // without a selected row there is nothing to follow.
    if (parameter != ParamVlfCalibrationStep || !m_dialogOpen)
        return;
    // Only a selected row is reopened with the new step.
    int const selected = selectedRow();
    if (selected >= 0)
        openRows(selected, value);
}

void VLFLonCalibration::updateVnomButtonVlf()
{
    showVnomButton(true);
}

void VLFLonCalibration::showVnomButton(bool bTakeFocus)
{
    DialogWindow* window = dialog();
    if (window == nullptr)
        return;
    // A message can show the button even when no row is selected.
    int const row = selectedRow();

    QString message;
    if (m_dcCallback != nullptr) {
        int const level = HWConfiguration::pruefzusatzHvLevel();
        // A voltage range below the adapter's level is reported before a missing HV on.
        if (VlfCalibrationConditions::rangeTooSmall(m_dcCallback->getVoltageRange(), level))
            message = QCoreApplication::translate("Dialog", "Set Voltage Range to %1 kV").arg(level);
        else if (VlfCalibrationConditions::hvOnMissing(m_dcCallback->isHvReady(), getCurrentState()))
            message = QCoreApplication::translate("Dialog", "Switch HvOn");
    }

    // Without a DC callback, or with nothing to offer or report, the button is removed; the
    // QPointer is cleared so it is created again later.
    if (m_dcCallback == nullptr || (row < 0 && message.isEmpty())) {
        if (m_vnomButton) {
            window->removeRejectButton();
            m_vnomButton = nullptr;
        }
        return;
    }

    // The button is created once and reused; the QPointer becomes null if the dialog deletes it.
    if (!m_vnomButton) {
        m_vnomButton = window->insertRejectButton(QString(), false, false);
        if (!m_vnomButton)
            return;
        m_vnomButton->resize(kVnomButtonWidth, m_vnomButton->height());
        connect(m_vnomButton.data(), &QAbstractButton::clicked, this, &VLFLonCalibration::setHvNomVlf);
    }
    m_vnomButton->show();

    // While a condition is unmet the button only shows the message, disabled, and the focus goes
    // to OK.
    if (!message.isEmpty()) {
        setButtonImage(m_vnomButton, Path::image(QStringLiteral("error_Normal.svg")), kButtonIconSize,
                       kButtonIconSize);
        m_vnomButton->setText(message);
        m_vnomButton->setEnabled(false);
        if (bTakeFocus && m_okButton)
            m_okButton->setFocus();
        return;
    }

    // A row is always selected here, because the cases with no row returned above.
    long long const voltage = setPointVoltage(row);
    long long const current = setPointCurrent(row);
    // A present nominal voltage above the set point disables the button and marks it with the
    // error icon.
    bool const belowPresent = static_cast<long long>(m_dcCallback->getNominalVoltage()) > voltage;
    if (belowPresent)
        setButtonImage(m_vnomButton, Path::image(QStringLiteral("error_normal.svg")), kButtonIconSize,
                       kButtonIconSize);
    else
        setButtonImage(m_vnomButton, Path::icon(QStringLiteral("voltage_nom.svg")), kButtonIconSize,
                       kButtonIconSize);
    m_vnomButton->setEnabled(!belowPresent);

    if (row == kIOutGainRow && HWConfiguration::hasPruefzusatz60kV_25uF())
        m_vnomButton->setText(QCoreApplication::translate("Dialog", "U-nom %1 kV").arg(formatted(voltage / 100.0)));
    else
        m_vnomButton->setText(QCoreApplication::translate("Dialog", "U-nom %1 kV, I-nom %2 mA")
                                  .arg(formatted(voltage / 100.0), formatted(current / 1000.0)));

    if (!bTakeFocus)
        return;
    // Focus goes to OK when the set point is below the present nominal, to the button when it is
    // above, and stays where it is when they are equal.
    if (m_okButton && belowPresent)
        m_okButton->setFocus();
    else if (voltage > static_cast<long long>(m_dcCallback->getNominalVoltage()))
        m_vnomButton->setFocus();
}

void VLFLonCalibration::setHvNomVlf()
{
    int const row = selectedRow();
    if (row < 0 || m_dcCallback == nullptr)
        return;
    long long const voltage = setPointVoltage(row);
    // A set point at or below the present nominal voltage is sent at once; a higher one needs a
    // Yes first.
    if (voltage <= static_cast<long long>(m_dcCallback->getNominalVoltage())) {
        dropWarning();
        setHvNomVlfSend();
        return;
    }

    QWidget* parent = mainWindow();
    if (parent == nullptr)
        return;
    // A second click replaces the question rather than stacking another one.
    dropWarning();
    // The question is parented to the main window, not to the calibration dialog.
    m_warningDialog = new DialogWindow(parent, nullptr);
    m_warningDialog->setHideKeyboard(true);
    m_warningDialog->setTitle(QCoreApplication::translate("Dialog", "Warning"));
    m_warningDialog->setMessage(
        QCoreApplication::translate("Dialog", "Set U-nom to %1 kV?").arg(formatted(voltage / 100.0)));
    if (QAbstractButton* yes
        = m_warningDialog->insertAcceptButton(QCoreApplication::translate("Dialog", "Yes"), false, true))
        connect(yes, &QAbstractButton::clicked, this, &VLFLonCalibration::setHvNomVlfSend);
    if (QAbstractButton* no
        = m_warningDialog->insertRejectButton(QCoreApplication::translate("Dialog", "No"), true, true))
        connect(no, &QAbstractButton::clicked, this, &VLFLonCalibration::setHvNomVlfAbort);
    m_warningDialog->setWarningIcon();
    m_warningDialog->show();
}

void VLFLonCalibration::setHvNomVlfAbort()
{
    dropWarning();
}

void VLFLonCalibration::setHvNomVlfSend()
{
    dropWarning();
    int const row = selectedRow();
    if (row < 0)
        return;
    updateVnomButtonVlf();
    if (m_dcCallback != nullptr)
        m_dcCallback->setNominal(static_cast<unsigned int>(setPointVoltage(row) / 10),
                                 static_cast<unsigned int>(setPointCurrent(row)));
    // After sending, the focus moves to the row's first edit if that edit is shown.
    NumberEdit* first = getCalibrationNumberEdit(kRows[row].first);
    if (first != nullptr && first->isShowNumber())
        first->setFocus();
}

void VLFLonCalibration::dropWarning()
{
    // Deletion is deferred because this can run from a click on one of that dialog's own buttons.
    if (m_warningDialog)
        m_warningDialog->deleteLater();
    m_warningDialog = nullptr;
}

void VLFLonCalibration::changedState(NVT_FU_STATE state)
{
    StateEvent::changedState(state);
    // The button follows the HV state: without this it would wait for a
    // switch to be touched before it offered the set point. The focus stays
    // where the person has it.
    if (m_dialogOpen)
        showVnomButton(false);
}

void VLFLonCalibration::HVActivated(QVariant oldState)
{
    Q_UNUSED(oldState)
    if (m_dialogOpen)
        QTimer::singleShot(kRecheckDelayMs, this, &VLFLonCalibration::updateVnomButtonVlf);
}

void VLFLonCalibration::HVDischarging(QVariant oldState)
{
    Q_UNUSED(oldState)
    if (!m_dialogOpen)
        return;
    // A requested discharge ends the dialog state, so later parameter and state changes are
    // ignored.
    cleanUp();
    updateVnomButtonVlf();
}

void VLFLonCalibration::cleanUp()
{
    NodeLonCalibrationBase::cleanUp();
    // Clears both flags and drops the button pointers, so the next opening starts without a
    // selection or a stale button.
    emit sctsCalibrationFlagsChanged(false, false);
    m_dialogOpen = false;
    m_okButton = nullptr;
    m_vnomButton = nullptr;
}
