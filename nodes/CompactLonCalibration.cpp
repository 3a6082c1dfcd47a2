/*
 * Keeps a local copy of node 3's calibration record and compensation values that are loaded from,
 * published to and saved in the configuration. The record is made of three parts, each with its
 * own presence flag byte. setCalibrationValues merges an arriving part only when it is present and
 * differs from its last arrival, so stale parts repeated in an assembly do not overwrite local
 * edits. Node parameters map to single signed bytes through kNodeBytes, and compensation
 * parameters go to m_compensation and report node 17. sendCalibUpdateToLon writes each received
 * part, marks a part whose send failed as new for the next arrival, and then publishes and saves
 * compensation.
 */
#include "nodes/CompactLonCalibration.h"

#include <QCoreApplication>
#include <cstring>

#include "host/ConfigStore.h"
#include "host/DialogWindow.h"
#include "host/ILon.h"
#include "host/IModule.h"
#include "host/IModuleControl.h"
#include "host/IParameterControl.h"
#include "host/NVData.h"
#include "host/NumberEdit.h"

using namespace LonCalibrationTypes;

namespace {

constexpr unsigned char kNode = 3;
constexpr unsigned char kCompensationNode = 17;
constexpr int kLeftColumnWidth = 300;
constexpr int kRightColumnWidth = 250;

// The three variables of node 3 and where their bytes sit in NVT_CAL_HVS.
struct RecordPart
{
    // First data byte of the part within the record.
    int offset;
    // Number of data bytes in the part.
    unsigned int length;
    // Byte that is nonzero once the part has arrived.
    int flagOffset;
    // NV ids used to poll and to write this part.
    unsigned short pollId;
    unsigned short writeId;
};

// Part 0 holds bytes 0 to 5 with its flag at 6; part 1 holds 7 and 8 with its flag at 9; part 2
// holds 10 and 11 with its flag at 12.
constexpr RecordPart kParts[] = {
    {0, 6, 6, 898, 897},
    {7, 2, 9, 900, 899},
    {10, 2, 12, 902, 901},
};

// Ties a parameter to its record byte and to the part whose flag decides whether that byte is
// valid.
struct NodeByte
{
    CalibrationParameters parameter;
    int offset;
    int part;
};

// Bytes 6, 9 and 12 are absent because they are the parts' flags.
constexpr NodeByte kNodeBytes[] = {
    {UNomOffset, 0, 0},    {UNomGain2kV, 1, 0}, {UNomGain8kV, 2, 0},  {UNomGain32kV, 3, 0}, {UNomGain80kV, 4, 0},
    {UNomGainRes, 5, 0},   {UIntOffset, 7, 1},  {UIntGain, 8, 1},     {IIntOffset, 10, 2},  {IIntGain, 11, 2},
};


// Linear search; nullptr means the parameter is not a node 3 byte.
NodeByte const* nodeByte(CalibrationParameters parameter)
{
    for (NodeByte const& entry : kNodeBytes) {
        if (entry.parameter == parameter)
            return &entry;
    }
    return nullptr;
}

} // namespace

CompactLonCalibration::CompactLonCalibration(IModuleControl* control, ILon* lon)
    : NodeLonCalibrationBase(control), m_lon(lon)
{
    if (control != nullptr)
        m_parameterControl = dynamic_cast<IParameterControl*>(control->getModule("IParameterControl"));

    // Without a configuration nothing is loaded or published here.
    if (getConfig() == nullptr)
        return;
    // Read even without a parameter service: every send writes these values back
    // to the configuration, which must not turn stored values into zeros.
    m_compensation.load();
    m_compensation.publish(m_parameterControl);
}

void CompactLonCalibration::setCalibrationValues(unsigned char node, NVData const& data)
{
    if (node != kNode)
        return;
    // The intake hands over its whole assembly whenever one part arrives, and
    // the other parts in it may be older than what was written since. Only a
    // part that is new in the assembly replaces this copy's part.
    NVT_CAL_HVS const arrived = data.getCalHVS();
    // Both assemblies are compared as raw bytes at the offsets given in kParts.
    auto const* in = reinterpret_cast<unsigned char const*>(&arrived);
    auto const* before = reinterpret_cast<unsigned char const*>(&m_lastArrived);
    for (RecordPart const& part : kParts) {
        bool const present = in[part.flagOffset] != 0;
        // A part counts as changed when its previous arrival had no flag or its data bytes differ.
        // Example: part 1 arrives twice with bytes 7 and 8 equal to 3 and 4; the second time it is
        // unchanged, so a local edit of byte 7 survives.
        bool const changed = before[part.flagOffset] == 0 ||
                             std::memcmp(in + part.offset, before + part.offset, part.length) != 0;
        if (present && changed) {
            std::memcpy(recordBytes() + part.offset, in + part.offset, part.length);
            // Setting the local flag makes reads report valid and lets sends include this part.
            recordBytes()[part.flagOffset] = 1;
        }
    }
    // The whole assembly, stale parts included, becomes the baseline for the next comparison.
    m_lastArrived = arrived;
    valueReceived(true);
}

void CompactLonCalibration::pollCalibrationValues()
{
    if (m_lon == nullptr)
        return;
    // Only parts not yet received are polled; if any part is already held, the view is refreshed
    // at once.
    bool anyReceived = false;
    for (RecordPart const& part : kParts) {
        if (recordBytes()[part.flagOffset] != 0)
            anyReceived = true;
        else
            m_lon->pollNV(part.pollId);
    }
    if (anyReceived)
        valueReceived(true);
}

bool CompactLonCalibration::getValueFromInternalBuffer(CalibrationParameters parameter, long long& value,
                                                       bool* valid) const
{
    bool isValid = true;
    if (NodeByte const* entry = nodeByte(parameter)) {
        // Read as signed, so a stored 0xFF gives -1.
        value = static_cast<int8_t>(recordBytes()[entry->offset]);
        isValid = recordBytes()[kParts[entry->part].flagOffset] != 0;
    } else if (CompensationValues::holds(parameter)) {
        value = m_compensation.value(parameter);
    } else {
        if (valid != nullptr)
            *valid = false;
        return false;
    }
    if (valid != nullptr)
        *valid = isValid;
    return true;
}

bool CompactLonCalibration::setValueToInternalBuffer(CalibrationParameters parameter, long long value)
{
    if (NodeByte const* entry = nodeByte(parameter))
        recordBytes()[entry->offset] = static_cast<unsigned char>(value & 0xFF);
    else if (CompensationValues::holds(parameter))
        m_compensation.setValue(parameter, value);
    else
        return false;
    valueChanged();
    return true;
}

unsigned char CompactLonCalibration::getNodeIdForCalibrationParameter(CalibrationParameters parameter) const
{
    // Node parameters report node 3, compensation parameters node 17, and anything else 0.
    if (nodeByte(parameter) != nullptr)
        return kNode;
    if (CompensationValues::holds(parameter))
        return kCompensationNode;
    return 0;
}

void CompactLonCalibration::sendCalibUpdateToLon()
{
    if (m_lon != nullptr) {
        NVData data;
        for (RecordPart const& part : kParts) {
            // Parts never received are skipped.
            if (recordBytes()[part.flagOffset] == 0)
                continue;
            data.setData(recordBytes() + part.offset, part.length);
            // The node's answer repeats the part as it last arrived; it must
            // count as new to replace what the node did not take.
            if (!sendToNode(m_lon, part.writeId, data))
                reinterpret_cast<unsigned char*>(&m_lastArrived)[part.flagOffset] = 0;
        }
    }

    // Compensation is published and saved even when there is no LON.
    m_compensation.publish(m_parameterControl);
    m_compensation.save();
}

void CompactLonCalibration::addNodeRows(QWidget* parent, int& row, int x, int width)
{
    createTitle(parent, row, x, width, QCoreApplication::translate("Dialog", "Data in HVS"));
    addCalibrationNumberEdit(parent, row, x, width, UNomOffset, 3, 0, QString());
    row += 5;
    for (CalibrationParameters gain : {UNomGain80kV, UNomGain32kV, UNomGain8kV, UNomGain2kV, UNomGainRes})
        addCalibrationNumberEdit(parent, row, x, width, gain, 3, 0, QString());
    row += 5;
    for (CalibrationParameters internal : {UIntOffset, UIntGain, IIntOffset, IIntGain})
        addCalibrationNumberEdit(parent, row, x, width, internal, 3, 0, QString());
    row += 5;
}

void CompactLonCalibration::addCompensationRows(QWidget* parent, int& row, int x, int width)
{
    createTitle(parent, row, x, width, QCoreApplication::translate("Dialog", "Data in CON"));
    NumberEdit* enable = addSwitchNumberEdit(parent, row, x, width, EnableComp, false);
    // The switch shows the loaded enable state, while the range rows below start from
    // CompensationValues::readConfigured rather than from m_compensation.
    enable->showNumber(m_compensation.isEnabled() ? 1 : 0);

    for (int i = 0; i < CompensationValues::RangeCount; ++i) {
        CalibrationParameters const parameter = CompensationValues::range(i);
        addCompensationNumberEdit(parent, row, x, width, parameter, CompensationValues::readConfigured(parameter));
    }
    row += 5;
}

void CompactLonCalibration::addElements(QWidget* parent, int& row, int x, int width)
{
    addNodeRows(parent, row, x, width);
    addCompensationRows(parent, row, x, width);
}

// Two-column form: node rows on the left, compensation rows on the right.
void CompactLonCalibration::addElements(QWidget* parent, int& row, int x, int width, int& row2, int x2, int width2)
{
    addNodeRows(parent, row, x, width);
    addCompensationRows(parent, row2, x2, width2);
}

void CompactLonCalibration::openCalibrationDialog()
{
    DialogWindow* window = openNodeDialog(QStringLiteral("Calibrate Compact"), QT_TRANSLATE_NOOP("Menu", "DC"), 0);
    if (window == nullptr)
        return;
    window->setHideKeyboard(true);
    int const width = twoColumnDialogWidth(window, kLeftColumnWidth + kRightColumnWidth);
    window->setGeometry(0, 0, width, 0);

    int const first = window->getTopInnerElements();
    int const margin = window->margins();
    int left = first;
    addDisplayNumberEdit(window, left, margin, kLeftColumnWidth, URef, 5, 2, QStringLiteral("kV"));
    addDisplayNumberEdit(window, left, margin, kLeftColumnWidth, UInt, 4, 2, QStringLiteral("kV"));
    addDisplayNumberEdit(window, left, margin, kLeftColumnWidth, UExt, 4, 2, QStringLiteral("kV"));
    addDisplayNumberEdit(window, left, margin, kLeftColumnWidth, IInt, 6, 0, QString(QChar(0x3382)));
    left += 15;
    int right = first;
    // Right column placed against the right margin: its x is the dialog width minus the column
    // width and the margin.
    addElements(window, left, margin, kLeftColumnWidth, right, width - kRightColumnWidth - margin,
                kRightColumnWidth);
    window->setHeightInnerElements(qMax(left, right) - first);

    insertCloseButton(true);
    window->show();
    // Polls after show, so answers fill existing edits.
    pollCalibrationValues();
}
