/*
 * Keeps the surge counters of node 20 in one of four record layouts, or none, chosen from the
 * network type and, for network type 3, from the node's version; a table maps each counter to a
 * word of the active record. Records arrive through setCalibrationValues or setCounterValues,
 * which mark them received and refresh the dialog. Edits go through wordOf and writeWord, scaled
 * by ten, and sendCalibUpdateToLon writes the active record back. openCalibrationDialog builds the
 * rows before polling, so values already received fill the edits at once.
 */
#include "nodes/SURLonCalibration.h"

#include <QCoreApplication>

#include "host/DialogWindow.h"
#include "host/HWConfiguration.h"
#include "host/ILon.h"
#include "host/ILonManagement.h"
#include "host/IModule.h"
#include "host/IModuleControl.h"
#include "host/NVData.h"

using namespace LonCalibrationTypes;

namespace {

constexpr unsigned char kNode = 20;
constexpr unsigned short kCalibrationPoll = 0x1475;
constexpr unsigned short kCalibrationWrite = 0x1474;
constexpr unsigned short kCounterPoll = 0x1479;
constexpr unsigned short kCounterWrite = 0x1478;
constexpr unsigned short kNewCounterVersion = 0x206;
constexpr int kNsurHardware = 11;
constexpr int kDialogWidth = 400;
// Fields hold ten times the shown value in 16 bits.
constexpr long long kScale = 10;

// Word of each record that holds a counter, by layout (VSUR, HSUR, HCNT, NSUR, none); -1: not held.
struct CounterWords
{
    CalibrationParameters parameter;
    // Indexed by the value layout() returns, so the Layout enumerators must keep the order named
    // above.
    int word[5];
};

// Example: SurgeCounter32kV in the HCNT layout is word 2 of the counter record; in the layout none
// every entry is -1, so no counter can be read or edited.
constexpr CounterWords kCounterWords[] = {
    {SurgeCounter2kV, {0, 0, 0, -1, -1}},   {SurgeCounter8kV, {-1, -1, 1, 0, -1}},
    {SurgeCounter12kV, {-1, -1, -1, 1, -1}}, {SurgeCounter16kV, {-1, -1, -1, 2, -1}},
    {SurgeCounter32kV, {1, 1, 2, 3, -1}},    {SurgeCounter60kV, {-1, -1, 3, -1, -1}},
};

QString counterUnit()
{
    // Unit label: the multiplication sign followed by 100.
    return QStringLiteral("%1 100").arg(QChar(0x00D7));
}

} // namespace

SURLonCalibration::SURLonCalibration(IModuleControl* control, ILon* lon) : NodeLonCalibrationBase(control), m_lon(lon)
{
    // Only network type 3 asks for the node's version; with any other type, or without a control,
    // m_newCounters keeps its initial value.
    if (NVData::m_NetworkType != 3 || control == nullptr)
        return;
    // A missing module or one that is not ILonManagement gives null here, and the version check is
    // skipped.
    if (auto* management = dynamic_cast<ILonManagement*>(control->getModule("ILonManagement")))
        m_newCounters = management->checkNodeVersion(kNode, kNewCounterVersion);
}

SURLonCalibration::Layout SURLonCalibration::layout() const
{
    switch (NVData::m_NetworkType) {
    case 2:
        return LayoutVsur;
    case 3:
        // Nodes that pass the version check keep their counters in a separate counter record
        // (HCNT); the others keep them inside the calibration record (HSUR).
        return m_newCounters ? LayoutHcnt : LayoutHsur;
    case 9:
        return LayoutNsur;
    default:
        return LayoutNone;
    }
}

int SURLonCalibration::wordOf(CalibrationParameters parameter) const
{
    for (CounterWords const& entry : kCounterWords) {
        if (entry.parameter == parameter)
            return entry.word[layout()];
    }
    return -1;
}

bool SURLonCalibration::activeRecordReceived() const
{
    // The flag that matters is the one for the record that holds the counters in this layout: the
    // counter record for HCNT and NSUR, the calibration record otherwise.
    switch (layout()) {
    case LayoutHcnt:
    case LayoutNsur:
        return m_countersReceived;
    default:
        return m_calibrationReceived;
    }
}

unsigned int SURLonCalibration::readWord(int word) const
{
    switch (layout()) {
    case LayoutVsur: {
        // VSUR stores each counter as a big-endian byte pair; word 0 is the 2 kV counter and any
        // other word is the 32 kV one. Example: bytes 0x01, 0x2C give 300.
        uint8_t const* bytes = word == 0 ? m_oldCalibration.counter2kV : m_oldCalibration.counter32kV;
        return static_cast<unsigned int>(bytes[0]) << 8 | bytes[1];
    }
    case LayoutHsur:
        return m_newCalibration.counter[word];
    case LayoutHcnt:
        return m_counters.counter[word];
    case LayoutNsur:
        return m_networkCounters.counter[word];
    default:
        return 0;
    }
}

void SURLonCalibration::writeWord(int word, unsigned int value)
{
    // Truncated to 16 bits; setValueToInternalBuffer checks the fit with fitsField before it calls
    // this.
    auto const word16 = static_cast<uint16_t>(value);
    switch (layout()) {
    case LayoutVsur: {
        uint8_t* bytes = word == 0 ? m_oldCalibration.counter2kV : m_oldCalibration.counter32kV;
        bytes[0] = static_cast<uint8_t>(word16 >> 8);
        bytes[1] = static_cast<uint8_t>(word16 & 0xFF);
        break;
    }
    case LayoutHsur:
        m_newCalibration.counter[word] = word16;
        break;
    case LayoutHcnt:
        m_counters.counter[word] = word16;
        break;
    case LayoutNsur:
        m_networkCounters.counter[word] = word16;
        break;
    default:
        break;
    }
}

void SURLonCalibration::setCalibrationValues(unsigned char node, NVData const& data)
{
    if (node != kNode)
        return;
    // Network type 3 uses the HSUR calibration record and every other type the VSUR one, including
    // type 9, whose counters come only through setCounterValues.
    if (NVData::m_NetworkType == 3)
        m_newCalibration = data.getCalHSUR();
    else
        m_oldCalibration = data.getCalVSUR();
    m_calibrationReceived = true;
    valueReceived(true);
}

void SURLonCalibration::setCounterValues(NVData const& data)
{
    // Other network types have no counter record, so nothing is marked received and the dialog is
    // not refreshed.
    if (NVData::m_NetworkType == 3)
        m_counters = data.getCntHSUR();
    else if (NVData::m_NetworkType == 9)
        m_networkCounters = data.getNVS_CNT_NSUR();
    else
        return;
    m_countersReceived = true;
    valueReceived(true);
}

void SURLonCalibration::pollCalibrationValues()
{
    // Once the active record is in, the dialog is refreshed from the buffer and the node is not
    // polled again.
    if (activeRecordReceived()) {
        valueReceived(true);
        return;
    }
    if (m_lon == nullptr)
        return;
    // Polls the counter record exactly where the layout is HCNT or NSUR; that is network type 9,
    // or type 3 with new counters.
    bool const countersOnly = m_newCounters || NVData::m_NetworkType == 9;
    m_lon->pollNV(countersOnly ? kCounterPoll : kCalibrationPoll);
}

bool SURLonCalibration::getValueFromInternalBuffer(CalibrationParameters parameter, long long& value,
                                                   bool* valid) const
{
    int const word = wordOf(parameter);
    // Invalid when the counter does not exist in this layout or its record has not arrived yet.
    if (valid != nullptr)
        *valid = word >= 0 && activeRecordReceived();
    if (word < 0)
        return false;
    // Integer division drops the last digit: a stored 305 is shown as 30.
    value = readWord(word) / kScale;
    return true;
}

bool SURLonCalibration::setValueToInternalBuffer(CalibrationParameters parameter, long long value)
{
    int const word = wordOf(parameter);
    if (word < 0)
        return false;
    // Ten times the value must fit the 16-bit field; a wrapped counter would be
    // written to the node. Refused, and the dialog shows the stored value again.
    if (!fitsField(parameter, NVData::m_NetworkType, value)) {
        valueReceived(parameter, true);
        return false;
    }
    // Example: 30 is stored as 300.
    writeWord(word, static_cast<unsigned int>(value * kScale));
    valueChanged();
    return true;
}

unsigned char SURLonCalibration::getNodeIdForCalibrationParameter(CalibrationParameters parameter) const
{
    // Every surge counter belongs to node 20; any other parameter gets 0.
    return parameter >= SurgeCounter2kV && parameter <= SurgeCounter60kV ? kNode : 0;
}

void SURLonCalibration::sendCalibUpdateToLon()
{
    // Nothing is sent before the active record has arrived, so a zeroed buffer never overwrites
    // the node.
    if (m_lon == nullptr || !activeRecordReceived())
        return;
    NVData data;
    switch (layout()) {
    case LayoutNsur:
        data.setNVS_CNT_NSUR(m_networkCounters);
        sendToNode(m_lon, kCounterWrite, data);
        break;
    case LayoutHcnt:
        data.setCntHSUR(m_counters);
        sendToNode(m_lon, kCounterWrite, data);
        break;
    case LayoutHsur:
        data.setCalHSUR(m_newCalibration);
        sendToNode(m_lon, kCalibrationWrite, data);
        break;
    // Covers VSUR and the layout none; both write the old calibration record.
    default:
        data.setCalVSUR(m_oldCalibration);
        sendToNode(m_lon, kCalibrationWrite, data);
        break;
    }
}

void SURLonCalibration::addElements(QWidget* parent, int& row, int x, int width)
{
    // The title and the rows follow the hardware, while the record layout follows the network
    // type.
    bool const nsur = HWConfiguration::getHardware() == kNsurHardware;
    QString const title = nsur       ? QCoreApplication::translate("Dialog", "Data in NSUR")
        : NVData::m_NetworkType == 3 ? QCoreApplication::translate("Dialog", "Data in HSUR")
                                     : QCoreApplication::translate("Dialog", "Data in VSUR");
    createTitle(parent, row, x, width, title);

    QList<CalibrationParameters> rows;
    if (nsur) {
        // NSUR hardware shows four counters; other hardware shows two, or four when the node has
        // new counters.
        rows = {SurgeCounter8kV, SurgeCounter12kV, SurgeCounter16kV, SurgeCounter32kV};
    } else {
        rows.append(SurgeCounter2kV);
        if (m_newCounters)
            rows.append(SurgeCounter8kV);
        rows.append(SurgeCounter32kV);
        if (m_newCounters)
            rows.append(SurgeCounter60kV);
    }
    for (CalibrationParameters parameter : qAsConst(rows))
        addCounterCalibrationNumberEdit(parent, row, x, width, parameter, 4, 0, counterUnit());
    // Leaves a gap below the counter block.
    row += 5;
}

void SURLonCalibration::openCalibrationDialog()
{
    DialogWindow* dialog = openNodeDialog(
        QStringLiteral("Calibrate Surge counter"), QT_TRANSLATE_NOOP("Menu", "Surge Counters"), kDialogWidth);
    // Without a dialog nothing is built and nothing is polled.
    if (dialog == nullptr)
        return;
    int row = dialog->getTopInnerElements();
    int const first = row;
    int const x = dialog->margins();
    // The usable width is the dialog width less a margin on each side.
    addElements(dialog, row, x, kDialogWidth - 2 * x);
    // The inner height is the number of rows the elements took.
    dialog->setHeightInnerElements(row - first);
    insertCloseButton(true);
    dialog->show();
    // Polls after show, so the values that arrive fill edits that already exist.
    pollCalibrationValues();
}
