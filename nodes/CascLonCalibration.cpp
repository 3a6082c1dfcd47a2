/*
 * Edits a cascade node's calibration together with a shared HV source object. Any parameter the HV
 * source accepts is read and written through it. The rest map to bytes of one of two cascade
 * records, and the network type picks which one. setCalibrationValues passes node 19 records to
 * the HV source and keeps only the record from the cascade node that matches the current network
 * type, marking that node as received. Until that record arrives its values read as invalid and
 * sendCalibUpdateToLon does not write it back. openCalibrationDialog lays out display rows and
 * three sections in two columns, then polls.
 */
#include "nodes/CascLonCalibration.h"

#include "nodes/ByteLayout.h"

#include "nodes/CompensationValues.h"

#include <QCoreApplication>
#include <algorithm>
#include <utility>

#include "host/DialogWindow.h"
#include "host/ILon.h"
#include "host/NVData.h"
#include "host/NumberEdit.h"
#include "nodes/XHVS.h"

using namespace LonCalibrationTypes;

namespace {

// Records from this node go to the HV source object and never into the cascade records.
constexpr unsigned char kHvSourceNode = 19;
// Cascade node when the network type is 3; kNode below is the cascade node for every other type.
constexpr unsigned char kNode3 = 25;
constexpr unsigned char kNode = 21;
constexpr unsigned short kPollId3 = 0x1975;
constexpr unsigned short kWriteId3 = 0x1974;
constexpr unsigned short kPollId = 0x1575;
constexpr unsigned short kWriteId = 0x1574;
// Column widths of the two-column dialog. Their sum sizes the dialog, and the right width places
// the right column against the right margin.
constexpr int kLeftWidth = 300;
constexpr int kRightWidth = 250;

// Both generations of the cascade record share this layout.
constexpr ByteField kLayout[] = {
    {UMaxOffset, 0},
    {UMaxGain, 1},
    {UExtOffset, 2},
    {UExtGain, 3},
};

// Returns the byte index in the cascade record, or a negative value when the layout lacks the
// parameter; every caller here treats negative as "not a cascade parameter".
int byteOf(CalibrationParameters parameter)
{
    return byteOf(kLayout, parameter);
}

// Gains of the HV source section, in display order.
constexpr CalibrationParameters kHvSourceGains[] = {UNomGain80kV, UNomGain40kV, UNomGain32kV, UNomGain8kV,
                                                    UNomGain2kV,  UNomGainBrn,  UNomGainRes};

// Reads the global on each call, so a change of network type switches records, node ids and poll
// ids without rebuilding this object.
bool isNetworkType3()
{
    return NVData::m_NetworkType == 3;
}

unsigned char cascadeNode()
{
    return isNetworkType3() ? kNode3 : kNode;
}

} // namespace

CascLonCalibration::CascLonCalibration(IModuleControl* control, ILon* lon, QSharedPointer<XHVS> hvSource)
    : NodeLonCalibrationBase(control), m_lon(lon), m_hvSource(std::move(hvSource))
{
    // Both cascade nodes start as not received; the map is keyed by node, so each node's record is
    // tracked on its own.
    m_received.insert(kNode3, false);
    m_received.insert(kNode, false);
    // Without an HV source nothing is connected, and every HV source parameter falls through to
    // the cascade layout.
    if (m_hvSource)
        connect(m_hvSource.data(), &XHVS::valueReceived, this, &CascLonCalibration::XHVSValuesReceived);
}

// Both cascade records have one layout; the network type says which is the node's.
long long CascLonCalibration::cascadeByte(int byte) const
{
    return isNetworkType3() ? signedByte(m_calibration3, byte) : signedByte(m_calibration, byte);
}

// Uses the same network-type test as cascadeByte, so a write always lands in the record that later
// reads use.
void CascLonCalibration::storeCascadeByte(int byte, long long value)
{
    if (isNetworkType3())
        storeLowByte(m_calibration3, byte, value);
    else
        storeLowByte(m_calibration, byte, value);
}

void CascLonCalibration::XHVSValuesReceived()
{
    // The HV source's signal leads to the same valueReceived(true) call that an arriving cascade
    // record makes.
    valueReceived(true);
}

// Each add call advances row; row += 5 leaves a gap between groups.
void CascLonCalibration::addHvSourceSection(QWidget* parent, int& row, int x, int width)
{
    createTitle(parent, row, x, width, QCoreApplication::translate("Dialog", "Data in HHVS / VHVS"));
    addCalibrationNumberEdit(parent, row, x, width, UNomOffset, 3, 0, QString());
    row += 5;
    for (CalibrationParameters parameter : kHvSourceGains)
        addCalibrationNumberEdit(parent, row, x, width, parameter, 3, 0, QString());
    row += 5;
    for (CalibrationParameters parameter : {UIntOffset, UIntGain, IIntOffset, IIntGain})
        addCalibrationNumberEdit(parent, row, x, width, parameter, 3, 0, QString());
    row += 5;
}

void CascLonCalibration::addCascadeSection(QWidget* parent, int& row, int x, int width)
{
    createTitle(parent, row, x, width, QCoreApplication::translate("Dialog", "Data in HSEL / VDSH / PDSH"));
    addCalibrationNumberEdit(parent, row, x, width, UExtOffset, 3, 0, QString());
    addCalibrationNumberEdit(parent, row, x, width, UExtGain, 3, 0, QString());
    row += 5;
    addCalibrationNumberEdit(parent, row, x, width, UMaxOffset, 3, 0, QString());
    addCalibrationNumberEdit(parent, row, x, width, UMaxGain, 3, 0, QString());
    row += 5;
}

// The enable switch is always created, but what it shows and which range rows follow depend on the
// network type.
void CascLonCalibration::addCompensationSection(QWidget* parent, int& row, int x, int width)
{
    createTitle(parent, row, x, width, QCoreApplication::translate("Dialog", "Data in HCON / VCON"));
    NumberEdit* enable = addSwitchNumberEdit(parent, row, x, width, EnableComp, false);

    if (isNetworkType3()) {
        // The HV source carries these values as bytes in this network type.
        for (int i = 0; i < CompensationValues::RangeCount; ++i)
            addCalibrationNumberEdit(parent, row, x, width, CompensationValues::range(i), 3, 0, QString());
        // Returns here, so the switch keeps whatever the base shows and nothing is read from the
        // configuration.
        row += 5;
        return;
    }

    // Elsewhere they are configuration values, valid from the start: shown at
    // once. The shared HV source holds what will be written back.
    long long flag = 1;
    // flag starts at 1, so without an HV source the switch shows on.
    if (m_hvSource)
        m_hvSource->getValueFromInternalBuffer(EnableComp, flag, nullptr);
    enable->showNumber(flag != 0 ? 1 : 0);

    for (int i = 0; i < CompensationValues::RangeCount; ++i) {
        CalibrationParameters const parameter = CompensationValues::range(i);
        long long value = 0;
        // The HV source's buffer is used when present; the stored configuration is read only when
        // there is no HV source.
        if (m_hvSource)
            m_hvSource->getValueFromInternalBuffer(parameter, value, nullptr);
        else
            value = CompensationValues::readConfigured(parameter);
        addCompensationNumberEdit(parent, row, x, width, parameter, value);
    }
    row += 5;
}

// Single-column form: all three sections stacked under one row counter.
void CascLonCalibration::addElements(QWidget* parent, int& row, int x, int width)
{
    addHvSourceSection(parent, row, x, width);
    addCascadeSection(parent, row, x, width);
    addCompensationSection(parent, row, x, width);
}

// Two-column form: HV source section on the left; cascade and compensation sections on the right,
// each column advancing its own row counter.
void CascLonCalibration::addElements(QWidget* parent, int& row, int x, int width, int& row2, int x2, int width2)
{
    addHvSourceSection(parent, row, x, width);
    addCascadeSection(parent, row2, x2, width2);
    addCompensationSection(parent, row2, x2, width2);
}

void CascLonCalibration::pollCalibrationValues()
{
    if (m_lon == nullptr)
        return;
    // The HV source polls its own node first. The cascade node is then handled with its received
    // flag and the poll id of the current network type.
    if (m_hvSource)
        m_hvSource->pollCalibrationValues();
    showOrPoll(m_lon, m_received.value(cascadeNode()), isNetworkType3() ? kPollId3 : kPollId);
}

void CascLonCalibration::setCalibrationValues(unsigned char node, NVData const& data)
{
    if (node == kHvSourceNode) {
        // The HV source announces the record; its signal refreshes the rows.
        if (m_hvSource)
            m_hvSource->setCalibrationValues(node, data);
        return;
    }
    // A record of the other network type's cascade node is not ours.
    if (node != cascadeNode())
        return;
    if (isNetworkType3())
        m_calibration3 = data.getCalHSEL();
    else
        m_calibration = data.getCalVDSH();
    // Marks only this node; the other cascade node's flag is left unchanged.
    m_received.insert(node, true);
    valueReceived(true);
}

bool CascLonCalibration::getValueFromInternalBuffer(CalibrationParameters parameter, long long& value,
                                                    bool* valid) const
{
    // The HV source is asked first. A parameter it answers never reaches the cascade layout, so a
    // parameter known to both reads from the HV source.
    if (m_hvSource && m_hvSource->getValueFromInternalBuffer(parameter, value, valid))
        return true;
    int const byte = byteOf(parameter);
    // valid is false for a parameter outside the layout, and for a layout parameter until this
    // network type's record has arrived. value is still read from the current record.
    if (valid != nullptr)
        *valid = byte >= 0 && m_received.value(cascadeNode());
    if (byte < 0)
        return false;
    value = cascadeByte(byte);
    return true;
}

bool CascLonCalibration::setValueToInternalBuffer(CalibrationParameters parameter, long long value)
{
    // The cascade layout is tried only when there is no HV source or it refuses the parameter;
    // either accepted path ends in valueChanged.
    if (!m_hvSource || !m_hvSource->setValueToInternalBuffer(parameter, value)) {
        int const byte = byteOf(parameter);
        if (byte < 0)
            return false;
        storeCascadeByte(byte, value);
    }
    valueChanged();
    return true;
}

// Layout parameters belong to the current cascade node; others are left to the HV source, and the
// answer is 0 when there is none.
unsigned char CascLonCalibration::getNodeIdForCalibrationParameter(CalibrationParameters parameter) const
{
    if (byteOf(parameter) >= 0)
        return cascadeNode();
    return m_hvSource ? m_hvSource->getNodeIdForCalibrationParameter(parameter) : 0;
}

void CascLonCalibration::sendCalibUpdateToLon()
{
    // The HV source writes node 19 and, outside network type 3, hands the
    // compensation values to the parameter service and the configuration.
    if (m_hvSource)
        m_hvSource->sendCalibUpdateToLon();

    // Only a record that came from the node may go back to it.
    unsigned char const node = cascadeNode();
    if (m_lon == nullptr || !m_received.value(node))
        return;
    // A fresh NVData carries only the record of the current network type.
    NVData data;
    if (isNetworkType3()) {
        data.setCalHSEL(m_calibration3);
        sendToNode(m_lon, kWriteId3, data);
    } else {
        data.setCalVDSH(m_calibration);
        sendToNode(m_lon, kWriteId, data);
    }
}

void CascLonCalibration::openCalibrationDialog()
{
    // Opened with width 0; the real width is set below from twoColumnDialogWidth.
    DialogWindow* dialog = openNodeDialog(QStringLiteral("Calibrate Compact"), QT_TRANSLATE_NOOP("Menu", "DC"), 0);
    if (dialog == nullptr)
        return;
    dialog->setHideKeyboard(true);
    int const dialogWidth = twoColumnDialogWidth(dialog, kLeftWidth + kRightWidth);
    dialog->setGeometry(0, 0, dialogWidth, 0);

    int const first = dialog->getTopInnerElements();
    int left = first;
    int right = first;
    int const leftX = dialog->margins();
    // Right column sits against the right margin: with a dialog width of 600 and margins of 10 it
    // starts at 600 - 250 - 10 = 340.
    int const rightX = dialogWidth - kRightWidth - dialog->margins();

    addDisplayNumberEdit(dialog, left, leftX, kLeftWidth, URef, 5, 2, QStringLiteral("kV"));
    addDisplayNumberEdit(dialog, left, leftX, kLeftWidth, UInt, 4, 2, QStringLiteral("kV"));
    addDisplayNumberEdit(dialog, left, leftX, kLeftWidth, UExt, 4, 2, QStringLiteral("kV"));
    addDisplayNumberEdit(dialog, left, leftX, kLeftWidth, IInt, 6, 0, QString(QChar(0x3382)));
    // Gap between the display rows and the editable sections.
    left += 15;
    addElements(dialog, left, leftX, kLeftWidth, right, rightX, kRightWidth);

    // The inner height follows whichever column ran taller.
    dialog->setHeightInnerElements(std::max(left, right) - first);
    insertCloseButton(true);
    dialog->show();
    // Polls after show, so answers fill edits that already exist.
    pollCalibrationValues();
}
