/*
 * Calibrates the power supply node 18, whose record comes in two layouts. The constructor asks the
 * management module whether the node reaches the version checked against kVersion3 and so fixes
 * the layout, poll id and write id. The layout tables map each parameter to a byte of the buffered
 * record, which the base reads and writes through getValueFromInternalBuffer and
 * setValueToInternalBuffer. A record must arrive through setCalibrationValues before any write is
 * sent, and each edit restarts the base's send timer. The dialog's zero button toggles a flag
 * announced through setPsuCalibrationFlags.
 */
#include "nodes/PSULonCalibration.h"

#include "nodes/ByteLayout.h"

#include <QAbstractButton>
#include <QCoreApplication>

#include "host/DialogWindow.h"
#include "host/ILon.h"
#include "host/ILonManagement.h"
#include "host/IModule.h"
#include "host/IModuleControl.h"
#include "host/NVData.h"

using namespace LonCalibrationTypes;

namespace {

constexpr unsigned char kNode = 18;
constexpr unsigned short kVersion3 = 0x300;
constexpr unsigned short kPollId = 0x1275;
constexpr unsigned short kWriteId = 0x1274;
constexpr unsigned short kPollId3 = 0x127B;
constexpr unsigned short kWriteId3 = 0x127A;
constexpr int kDialogWidth = 350;

// Byte position of each parameter in the older record; a parameter absent from the active table
// has no byte and is not stored.
constexpr ByteField kLayout[] = {
    {UMainsOffset, 0},
    {UMainsGain, 1},
    {IMainsOffset, 2},
    {IMainsGain, 3},
};

// The newer record splits the current into internal and external offset and gain.
constexpr ByteField kLayout3[] = {
    {UMainsOffset, 0},   {UMainsGain, 1},    {IMainsOffsetInt, 2},
    {IMainsGainInt, 3},  {IMainsOffsetExt, 4}, {IMainsGainExt, 5},
};

} // namespace

PSULonCalibration::PSULonCalibration(IModuleControl* control, ILon* lon) : NodeLonCalibrationBase(control), m_lon(lon)
{
    if (control == nullptr)
        return;
    // The version is checked once here; every dialog opened later uses the layout chosen now.
    auto* management = dynamic_cast<ILonManagement*>(control->getModule("ILonManagement"));
    if (management != nullptr)
        m_version3 = management->checkNodeVersion(kNode, kVersion3);
}

int PSULonCalibration::byteOf(CalibrationParameters parameter) const
{
    // A negative result means the parameter has no byte in the active layout.
    return m_version3 ? ::byteOf(kLayout3, parameter) : ::byteOf(kLayout, parameter);
}

void PSULonCalibration::addElements(QWidget* parent, int& row, int x, int width)
{
    createTitle(parent, row, x, width, QCoreApplication::translate("Dialog", "Data in HPSU / VPSU"));
    QList<CalibrationParameters> const currents =
        m_version3 ? QList<CalibrationParameters>{IMainsOffsetInt, IMainsGainInt, IMainsOffsetExt, IMainsGainExt}
                   : QList<CalibrationParameters>{IMainsOffset, IMainsGain};
    // Three digits and no unit; the base limits them to a signed byte narrowed by the node's
    // field.
    for (CalibrationParameters parameter : currents)
        addCalibrationNumberEdit(parent, row, x, width, parameter, 3, 0, QString());
    // 5-pixel gaps separate the current group, the voltage group and what follows.
    row += 5;
    addCalibrationNumberEdit(parent, row, x, width, UMainsOffset, 3, 0, QString());
    addCalibrationNumberEdit(parent, row, x, width, UMainsGain, 3, 0, QString());
    row += 5;
}

void PSULonCalibration::pollCalibrationValues()
{
    if (m_lon == nullptr)
        return;
    // A record already held is shown at once; otherwise the active layout's poll id is asked.
    showOrPoll(m_lon, m_received, m_version3 ? kPollId3 : kPollId);
}

void PSULonCalibration::setCalibrationValues(unsigned char node, NVData const& data)
{
    // Records of other nodes are ignored.
    if (node != kNode)
        return;
    if (m_version3)
        m_calibration3 = data.getCalHPSU_3();
    else
        m_calibration = data.getCalVPSU();
    // From here on writes are allowed, and every registered edit is refreshed and opened as the
    // node permits.
    m_received = true;
    valueReceived(true);
}

bool PSULonCalibration::getValueFromInternalBuffer(CalibrationParameters parameter, long long& value,
                                                   bool* valid) const
{
    int const byte = byteOf(parameter);
    // Before the first record the call still succeeds with valid false, and refresh then leaves
    // the edit as it is.
    if (valid != nullptr)
        *valid = byte >= 0 && m_received;
    if (byte < 0)
        return false;
    value = m_version3 ? signedByte(m_calibration3, byte) : signedByte(m_calibration, byte);
    return true;
}

bool PSULonCalibration::setValueToInternalBuffer(CalibrationParameters parameter, long long value)
{
    int const byte = byteOf(parameter);
    // False for a parameter outside the layout, which lets the base check the field range for its
    // log.
    if (byte < 0)
        return false;
    if (m_version3)
        storeLowByte(m_calibration3, byte, value);
    else
        storeLowByte(m_calibration, byte, value);
    // Restarts the base's send timer, so the whole record goes out after the typing stops.
    valueChanged();
    return true;
}

unsigned char PSULonCalibration::getNodeIdForCalibrationParameter(CalibrationParameters parameter) const
{
    // 0 for parameters the active layout does not hold.
    return byteOf(parameter) >= 0 ? kNode : 0;
}

void PSULonCalibration::sendCalibUpdateToLon()
{
    // Only a record that came from the node may go back to it.
    if (m_lon == nullptr || !m_received)
        return;
    NVData data;
    // The whole record of the active layout goes out; sendToNode logs a refusal and polls again.
    if (m_version3) {
        data.setCalHPSU_3(m_calibration3);
        sendToNode(m_lon, kWriteId3, data);
    } else {
        data.setCalVPSU(m_calibration);
        sendToNode(m_lon, kWriteId, data);
    }
}

void PSULonCalibration::openCalibrationDialog()
{
    DialogWindow* dialog
        = openNodeDialog(QStringLiteral("Calibrate PSU"), QT_TRANSLATE_NOOP("Menu", "PSU"), kDialogWidth);
    if (dialog == nullptr)
        return;

    // Every dialog starts with the zero calibration off.
    m_offsetCalibration = false;

    int row = dialog->getTopInnerElements();
    int const first = row;
    int const x = dialog->margins();
    // Rows span the dialog less both margins.
    int const width = kDialogWidth - 2 * dialog->margins();

    if (m_version3) {
        addDisplayNumberEdit(dialog, row, x, width, MainsCurrentInt, 4, 2, QStringLiteral("A"));
        addDisplayNumberEdit(dialog, row, x, width, MainsCurrentExt, 4, 2, QStringLiteral("A"));
    } else {
        addDisplayNumberEdit(dialog, row, x, width, MainsCurrent, 4, 2, QStringLiteral("A"));
    }
    addDisplayNumberEdit(dialog, row, x, width, MainsVoltage, 4, 1, QStringLiteral("V"));
    if (m_version3)
        addDisplayNumberEdit(dialog, row, x, width, InternalSupplyVoltage, 4, 1, QStringLiteral("V"));
    // A 15-pixel gap between the measurements and the calibration rows.
    row += 15;
    addElements(dialog, row, x, width);
    // The inner height is whatever the rows used, counted from the first row.
    dialog->setHeightInnerElements(row - first);

    QAbstractButton* ok = insertCloseButton(true);

    // A zero button left from an earlier dialog is deleted before the new one is made.
    if (m_zeroButton)
        m_zeroButton->deleteLater();
    // The zero button toggles the flag instead of closing the dialog.
    m_zeroButton = dialog->insertRejectButton(QCoreApplication::translate("Dialog", "Enable zero"), false, false);
    if (m_zeroButton)
        connect(m_zeroButton.data(), &QAbstractButton::clicked, this, &PSULonCalibration::offsetCalibrationChanged);

    dialog->show();
    if (ok != nullptr)
        ok->setFocus(Qt::OtherFocusReason);
    // The PSU is announced as in calibration with zero off, then the record is shown or polled so
    // the edits fill in.
    emit setPsuCalibrationFlags(true, false);
    pollCalibrationValues();
}

void PSULonCalibration::offsetCalibrationChanged()
{
    m_offsetCalibration = !m_offsetCalibration;
    emit setPsuCalibrationFlags(true, m_offsetCalibration);

    QString const current = m_offsetCalibration ? QStringLiteral("!!") : QStringLiteral("A");
    // Rows absent from the active layout are ignored by the lookup, so only display rows that
    // exist change unit.
    setUnitForDisplayNumberEdit(MainsCurrentInt, current);
    setUnitForDisplayNumberEdit(MainsCurrentExt, current);
    setUnitForDisplayNumberEdit(MainsVoltage, m_offsetCalibration ? QStringLiteral("!!") : QStringLiteral("V"));

    if (m_zeroButton) {
        m_zeroButton->setText(m_offsetCalibration ? QCoreApplication::translate("Dialog", "Disable zero")
                                                  : QCoreApplication::translate("Dialog", "Enable zero"));
    }
}

void PSULonCalibration::cleanUp()
{
    // The edit goes out while the instrument still holds the PSU in calibration.
    sendEditOfClosingDialog();
    if (m_zeroButton) {
        m_zeroButton->deleteLater();
        m_zeroButton = nullptr;
    }
    // The zero state is reset so the next dialog starts from it, and both flags are cleared before
    // the base closes the dialog.
    m_offsetCalibration = false;
    emit setPsuCalibrationFlags(false, false);
    NodeLonCalibrationBase::cleanUp();
}
