/*
 * Calibration for node 27. It keeps a six-byte record polled from the node and shows it in a
 * two-column dialog, together with two rows held by a shared XHVS source. Records tagged 27 fill
 * the buffer. Records tagged 19 are passed on to the source, whose valueReceived signal refreshes
 * the dialog. Each accessor sends the two source rows to XHVS and maps every other parameter
 * through the byte layout. Edits change only the local buffers until sendCalibUpdateToLon writes
 * them out.
 */
#include "nodes/BRNLonCalibration.h"

#include "nodes/ByteLayout.h"

#include <QCoreApplication>
#include <algorithm>
#include <utility>

#include "host/DialogWindow.h"
#include "host/ILon.h"
#include "host/NVData.h"
#include "nodes/XHVS.h"

using namespace LonCalibrationTypes;

namespace {

constexpr unsigned char kNode = 27;
// The high byte of both ids is 0x1B = 27, the node the event handler tags this record with.
constexpr unsigned short kPollId = 0x1B75;
constexpr unsigned short kWriteId = 0x1B74;
constexpr int kLeftWidth = 300;
constexpr int kRightWidth = 250;

// Maps each parameter to its byte in the record, 0 to 5; the accessors treat a negative index as a
// parameter this node does not hold.
constexpr ByteField kLayout[] = {
    {UBrnLvOffset, 0}, {UBrnLvGain, 1}, {IBrnLvOffset, 2}, {IBrnLvGain, 3}, {IBrnHvOffset, 4}, {IBrnHvGain, 5},
};

int byteOf(CalibrationParameters parameter)
{
    return byteOf(kLayout, parameter);
}

// The HV-source rows the burner dialog shows.
bool isHvSourceRow(CalibrationParameters parameter)
{
    // Every accessor checks these rows first, so they never reach the byte layout.
    return parameter == UNomGainBrn || parameter == UNomGainRes;
}

} // namespace

BRNLonCalibration::BRNLonCalibration(IModuleControl* control, ILon* lon, QSharedPointer<XHVS> hvSource)
    : NodeLonCalibrationBase(control), m_lon(lon), m_hvSource(std::move(hvSource))
{
    // Without a source, the source rows read and write as false and map to node 0.
    if (m_hvSource)
        connect(m_hvSource.data(), &XHVS::valueReceived, this, &BRNLonCalibration::XHVSValuesReceived);
}

void BRNLonCalibration::XHVSValuesReceived()
{
    valueReceived(true);
}

// Fills the right dialog column; the extra 5 added after each pair spaces the pairs apart.
void BRNLonCalibration::addElements(QWidget* parent, int& row, int x, int width)
{
    createTitle(parent, row, x, width, QCoreApplication::translate("Dialog", "Data in HBRN"));
    addCalibrationNumberEdit(parent, row, x, width, UBrnLvOffset, 3, 0, QString());
    addCalibrationNumberEdit(parent, row, x, width, UBrnLvGain, 3, 0, QString());
    row += 5;
    addCalibrationNumberEdit(parent, row, x, width, IBrnHvOffset, 3, 0, QString());
    addCalibrationNumberEdit(parent, row, x, width, IBrnHvGain, 3, 0, QString());
    row += 5;
    addCalibrationNumberEdit(parent, row, x, width, IBrnLvOffset, 3, 0, QString());
    addCalibrationNumberEdit(parent, row, x, width, IBrnLvGain, 3, 0, QString());
    row += 5;
}

void BRNLonCalibration::pollCalibrationValues()
{
    if (m_lon == nullptr)
        return;
    showOrPoll(m_lon, m_received, kPollId);
    // The source is polled too, so both columns fill from one request.
    if (m_hvSource)
        m_hvSource->pollCalibrationValues();
}

void BRNLonCalibration::setCalibrationValues(unsigned char node, NVData const& data)
{
    // The buffer is replaced whole and marked as received, which also makes edits sendable.
    if (node == kNode) {
        m_calibration = data.getCalHBRN();
        m_received = true;
        valueReceived(true);
    } else if (node == 19 && m_hvSource) {
        // The HV source announces the record; its signal refreshes the rows.
        m_hvSource->setCalibrationValues(node, data);
    }
}

bool BRNLonCalibration::getValueFromInternalBuffer(CalibrationParameters parameter, long long& value,
                                                   bool* valid) const
{
    // Valid is cleared first so that every failing path leaves it false.
    if (valid != nullptr)
        *valid = false;
    if (isHvSourceRow(parameter))
        return m_hvSource && m_hvSource->getValueFromInternalBuffer(parameter, value, valid);

    int const byte = byteOf(parameter);
    if (byte < 0)
        return false;
    value = signedByte(m_calibration, byte);
    // Before the first record arrives the value is still returned, but marked not valid.
    if (valid != nullptr)
        *valid = m_received;
    return true;
}

bool BRNLonCalibration::setValueToInternalBuffer(CalibrationParameters parameter, long long value)
{
    if (isHvSourceRow(parameter)) {
        if (!m_hvSource || !m_hvSource->setValueToInternalBuffer(parameter, value))
            return false;
    } else {
        int const byte = byteOf(parameter);
        if (byte < 0)
            return false;
        storeLowByte(m_calibration, byte, value);
    }
    // valueChanged is reached only after a successful store, for either kind of row.
    valueChanged();
    return true;
}

unsigned char BRNLonCalibration::getNodeIdForCalibrationParameter(CalibrationParameters parameter) const
{
    if (isHvSourceRow(parameter))
        return m_hvSource ? m_hvSource->getNodeIdForCalibrationParameter(parameter) : 0;
    // Node 0 means no node owns the parameter here.
    return byteOf(parameter) >= 0 ? kNode : 0;
}

void BRNLonCalibration::sendCalibUpdateToLon()
{
    if (m_lon == nullptr)
        return;
    // Only a record that came from the node may go back to it.
    if (m_received) {
        NVData data;
        data.setCalHBRN(m_calibration);
        sendToNode(m_lon, kWriteId, data);
    }
    // The source sends its own record whether or not this node's record has been received.
    if (m_hvSource)
        m_hvSource->sendCalibUpdateToLon();
}

void BRNLonCalibration::openCalibrationDialog()
{
    DialogWindow* dialog = openNodeDialog(QStringLiteral("Calibrate Burner"), QT_TRANSLATE_NOOP("Menu", "BRN"), 0);
    if (dialog == nullptr)
        return;
    // The width covers both columns plus whatever the dialog adds around them.
    int const dialogWidth = twoColumnDialogWidth(dialog, kLeftWidth + kRightWidth);
    dialog->setGeometry(0, 0, dialogWidth, 0);

    int const first = dialog->getTopInnerElements();
    int left = first;
    int const leftX = dialog->margins();
    addDisplayNumberEdit(dialog, left, leftX, kLeftWidth, URef, 5, 2, QStringLiteral("kV"));
    addDisplayNumberEdit(dialog, left, leftX, kLeftWidth, UInt, 4, 2, QStringLiteral("kV"));
    addDisplayNumberEdit(dialog, left, leftX, kLeftWidth, UExt, 4, 2, QStringLiteral("kV"));
    addDisplayNumberEdit(dialog, left, leftX, kLeftWidth, UBrnLv, 4, 2, QStringLiteral("V"));
    left += 5;
    addDisplayNumberEdit(dialog, left, leftX, kLeftWidth, IInt, 6, 0, QString(QChar(0x3382)));
    addDisplayNumberEdit(dialog, left, leftX, kLeftWidth, IBrnHv, 6, 3, QStringLiteral("A"));
    addDisplayNumberEdit(dialog, left, leftX, kLeftWidth, IBrnLv, 6, 2, QStringLiteral("A"));
    left += 15;
    createTitle(dialog, left, leftX, kLeftWidth, QCoreApplication::translate("Dialog", "Data in HHVS"));
    addCalibrationNumberEdit(dialog, left, leftX, kLeftWidth, UNomGainBrn, 3, 0, QString());
    addCalibrationNumberEdit(dialog, left, leftX, kLeftWidth, UNomGainRes, 3, 0, QString());

    int right = first;
    // The right column is aligned to the dialog's right margin.
    addElements(dialog, right, dialogWidth - kRightWidth - dialog->margins(), kRightWidth);

    // The inner height follows the taller of the two columns.
    dialog->setHeightInnerElements(std::max(left, right) - first);
    insertCloseButton(true);
    dialog->show();
    // Polling comes after show, so the replies fill edits that already exist.
    pollCalibrationValues();
}
