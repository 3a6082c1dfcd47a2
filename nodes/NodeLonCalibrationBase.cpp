/*
 * Builds and drives the edits of a node calibration dialog and carries what a person types to the
 * node. Subclasses lay out rows with the add…NumberEdit helpers, which file each edit in a table
 * keyed by its parameter. A typed number goes through calibrationValueChanged into the subclass
 * buffer and restarts a single-shot timer; on timeout sendEdits asks the subclass to write its
 * records through sendToNode. Answers from the node come back through valueReceived, which clamps
 * each buffered value into its edit and opens or closes the edit by the node's allowance and the
 * calibration mode. cleanUp sends any waiting edit, empties the tables and deletes the dialog.
 */
#include "nodes/NodeLonCalibrationBase.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QIcon>
#include <QPixmap>
#include <QVariant>
#include <algorithm>
#include <cmath>

#include "host/ColoredLabel.h"
#include "host/DialogWindow.h"
#include "host/ILon.h"
#include "host/LonStrings.h"
#include "host/NVData.h"
#include "host/NumberEdit.h"
#include "host/Path.h"
#include "host/SvgLoader.h"
#include "data/ServiceLog.h"

using namespace LonCalibrationTypes;

namespace {

// Switch edits draw their two states with these glyphs instead of 0 and 1.
QChar const kSwitchOffGlyph(0x2501);
QChar const kSwitchOnGlyph(0x2714);

constexpr int kLabelWidth = 130;
constexpr int kSwitchLabelWidth = 195;
constexpr int kTitleHeight = 25;

// Largest number a field of this many digits can show: 3 digits give 10^3 - 1 = 999. It is the
// upper bound of unsigned edits before the node's field narrows it.
long long fieldMaximum(unsigned char digits)
{
    return static_cast<long long>(std::pow(10.0, digits)) - 1;
}

// Writes the nodes took and refused so far. Everything runs on the GUI thread;
// a send that wrote several records learns from the counts whether each was taken.
struct WriteTally
{
    quint64 taken = 0;
    quint64 refused = 0;
};

// A function-local static, so one tally serves all node objects and only grows. sendEdits
// therefore compares snapshots taken before and after a send rather than reading absolute counts.
WriteTally& writeTally()
{
    static WriteTally tally;
    return tally;
}

// Turns a one-digit edit into a two-state switch: 0 and 1 are shown as glyphs and the range admits
// nothing else.
void makeSwitch(NumberEdit* edit)
{
    edit->substitute(QLatin1Char('0'), kSwitchOffGlyph);
    edit->substitute(QLatin1Char('1'), kSwitchOnGlyph);
    edit->setRange(0, 1);
}

} // namespace

NodeLonCalibrationBase::NodeLonCalibrationBase(IModuleControl* control)
{
    GUIClient::initialize(control);
    // Single-shot and restarted by each valueChanged, so a burst of edits sends once. Numbers
    // typed at 0, 150 and 300 ms send at 500 ms with the 200 ms delay.
    m_sendTimer.setSingleShot(true);
    connect(&m_sendTimer, &QTimer::timeout, this, &NodeLonCalibrationBase::sendEdits);
}

// An open dialog belongs to the main window's widget tree; it is not deleted here.
NodeLonCalibrationBase::~NodeLonCalibrationBase() = default;

// Single-column subclasses need not override the two-column form; the second column's row counter
// is left untouched.
void NodeLonCalibrationBase::addElements(QWidget* parent, int& row, int x, int width, int& row2, int x2, int width2)
{
    Q_UNUSED(row2)
    Q_UNUSED(x2)
    Q_UNUSED(width2)
    addElements(parent, row, x, width);
}

// No-op defaults for subclasses whose node has no counter or configuration records, no DC callback
// and no configuration dialog.
void NodeLonCalibrationBase::setCounterValues(NVData const&) {}

void NodeLonCalibrationBase::setConfigurationValues(NVData const&) {}

void NodeLonCalibrationBase::setDcCallback(ILonCalibrationDCCallback*) {}

void NodeLonCalibrationBase::openConfigurationDialog() {}

// A lower mode value counts as narrower here, and only then is a waiting edit flushed first, while
// the old mode still applies.
void NodeLonCalibrationBase::setCalibrationEnabled(CalibrationModes mode)
{
    // What was typed under the wider mode reaches the node before anything
    // the switch itself sends, so the field and the node agree.
    if (mode < m_mode)
        sendPendingEdit();
    m_mode = mode;
    // An open dialog follows at once: a field the mode no longer permits
    // must not take a number that would then be written.
    for (auto it = m_calibrationEdits.cbegin(); it != m_calibrationEdits.cend(); ++it) {
        // Where the node's allowance for a field is known, it is applied again under the new mode,
        // which may open or close the edit. Where it is not known yet, the edit is only ever
        // closed, so no field opens before the node has answered.
        auto const allowed = m_editAllowed.constFind(it.key());
        if (allowed != m_editAllowed.cend())
            applyEditable(it.key(), it.value(), *allowed);
        else if (!modePermits(it.key()))
            applyEditable(it.key(), it.value(), false);
    }
}

// Counts the outcome in the shared tally. On refusal the node number is the high byte of the id:
// 0x1274 gives node 0x12 = 18, and the log shows the id as four upper-case hex digits.
bool NodeLonCalibrationBase::sendToNode(ILon* lon, unsigned short writeId, NVData const& data)
{
    if (lon->sendNV(writeId, data)) {
        ++writeTally().taken;
        return true;
    }
    ++writeTally().refused;
    auto const node = static_cast<unsigned char>(writeId >> 8);
    logService(QStringLiteral("%1 did not take the write to 0x%2")
                   .arg(LonStrings::getNodeName(node),
                       QString::number(writeId, 16).rightJustified(4, QLatin1Char('0')).toUpper()));
    // Every record is read one index above the one it is written to.
    lon->pollNV(static_cast<unsigned short>(writeId + 1));
    return false;
}

void NodeLonCalibrationBase::valueChanged()
{
    // QTimer::start on a running timer restarts it, so the send waits SendDelayMs after the last
    // change.
    m_sendTimer.start(SendDelayMs);
}

DialogWindow* NodeLonCalibrationBase::createDialogWindow(QString const& title)
{
    QWidget* mainWindow = findWidget(QStringLiteral("MainWindow"), nullptr);
    // Without a main window no dialog is made and callers get null.
    if (mainWindow == nullptr)
        return nullptr;

    // A second opening must not orphan the first dialog and mix its edits into the tables.
    if (m_dialog) {
        // The tables are cleared before the old dialog goes. deleteLater defers its deletion to
        // the event loop.
        forgetEdits();
        m_dialog->close();
        m_dialog->deleteLater();
    }

    // m_dialog is a QPointer, so it reads null if the dialog is deleted elsewhere.
    m_dialog = new DialogWindow(mainWindow, nullptr);
    m_dialog->setTitle(title);
    // Paired with the false that cleanUp emits.
    emit enableLonModuleStatus(true);
    return m_dialog.data();
}

DialogWindow* NodeLonCalibrationBase::openNodeDialog(QString const& logText, char const* title, int width)
{
    logService(logText);
    DialogWindow* dialog = createDialogWindow(QCoreApplication::translate("Menu", title));
    if (dialog == nullptr)
        return nullptr;
    // Height 0 for now; the node sets the inner height once its rows are laid out.
    dialog->setGeometry(0, 0, width, 0);
    return dialog;
}

int NodeLonCalibrationBase::twoColumnDialogWidth(DialogWindow const* dialog, int columns)
{
    // Example: columns 600, inner space 10 and margins 8 give 600 + 30 + 16 = 646.
    return columns + 3 * dialog->getInnerSpace() + 2 * dialog->margins();
}

DialogWindow* NodeLonCalibrationBase::dialog() const
{
    return m_dialog.data();
}

ColoredLabel* NodeLonCalibrationBase::createTitle(QWidget* parent, int& row, int x, int width, QString const& text)
{
    auto* label = new ColoredLabel(parent, nullptr, Qt::WindowFlags());
    label->setGeometry(x, row, width, kTitleHeight);
    label->setText(text);
    label->setProperty("alignment", static_cast<int>(Qt::AlignHCenter | Qt::AlignVCenter));
    // Advances by a full RowHeight although the label is only 25 pixels high, which leaves a gap
    // under the title.
    row += RowHeight;
    return label;
}

// Places one edit at the running row and moves the row down by RowHeight; the field width and flag
// go to NumberEdit as given.
NumberEdit* NodeLonCalibrationBase::makeEdit(QWidget* parent, int& row, int x, int width, unsigned char digits,
                                             unsigned char decimals, unsigned int fieldWidth, bool flag)
{
    auto* edit = new NumberEdit(parent, digits, decimals, fieldWidth, nullptr, flag);
    edit->setGeometry(x, row, width, RowHeight);
    row += RowHeight;
    return edit;
}

// An editable constant: labelled, limited to its field, disabled until the node has answered.
NumberEdit* NodeLonCalibrationBase::registerCalibrationEdit(NumberEdit* edit, CalibrationParameters parameter,
                                                            long long minimum, long long maximum)
{
    edit->setLabelText(calibrationParameterName(parameter), kLabelWidth);
    // No wider than the node's field: a number the node cannot hold is refused
    // where it is typed, and the range the field shows is the one that holds.
    FieldRange const field = calibrationFieldRange(parameter, NVData::m_NetworkType);
    // An inverted field range is taken as no known field and leaves the requested limits.
    // Otherwise a request of -128 to 127 against a field of 0 to 63 becomes 0 to 63.
    if (field.minimum <= field.maximum) {
        minimum = std::max(minimum, field.minimum);
        maximum = std::min(maximum, field.maximum);
    }
    edit->setRange(minimum, maximum);
    edit->setConfirmationAwaited(true);
    // The edit starts disabled; refresh or allowEditing opens it once the node's value and the
    // mode permit.
    edit->setEnabled(false);
    m_calibrationEdits.insert(parameter, edit);
    // Every registered edit reports typed numbers to calibrationValueChanged, which finds the
    // edit's parameter by searching this table.
    connect(edit, &NumberEdit::numberChanged, this, &NodeLonCalibrationBase::calibrationValueChanged);
    return edit;
}

NumberEdit* NodeLonCalibrationBase::addCalibrationNumberEdit(QWidget* parent, int& row, int x, int width,
                                                             CalibrationParameters parameter, unsigned char digits,
                                                             unsigned char decimals, QString const& unit)
{
    NumberEdit* edit = makeEdit(parent, row, x, width, digits, decimals, 40, false);
    edit->setUnitText(unit, width - 30);
    // Signed one-byte limits, before the node's field narrows them.
    return registerCalibrationEdit(edit, parameter, -128, 127);
}

NumberEdit* NodeLonCalibrationBase::addCounterCalibrationNumberEdit(QWidget* parent, int& row, int x, int width,
                                                                    CalibrationParameters parameter,
                                                                    unsigned char digits, unsigned char decimals,
                                                                    QString const& unit)
{
    NumberEdit* edit = makeEdit(parent, row, x, width, digits, decimals, 80, true);
    edit->setUnitText(unit, width - 60);
    // Counters are unsigned and as wide as their digits: 6 digits give 0 to 999999. The field is
    // wider and the unit sits 60 pixels in.
    return registerCalibrationEdit(edit, parameter, 0, fieldMaximum(digits));
}

NumberEdit* NodeLonCalibrationBase::addSingleSelectCalibrationNumberEdit(QWidget* parent, int& row, int x, int width,
                                                                         CalibrationParameters parameter,
                                                                         unsigned char digits, unsigned char decimals,
                                                                         QString const& unit)
{
    NumberEdit* edit = makeEdit(parent, row, x, width, digits, decimals, 40, true);
    edit->setUnitText(unit, width - 30);
    return registerCalibrationEdit(edit, parameter, 0, fieldMaximum(digits));
}

NumberEdit* NodeLonCalibrationBase::addCompensationNumberEdit(QWidget* parent, int& row, int x, int width,
                                                              CalibrationParameters parameter, long long value)
{
    // Five digits give 0 to 99999 before narrowing. The range is then set again straight from the
    // field, and the given value is clamped into it before it is shown.
    NumberEdit* edit = addSingleSelectCalibrationNumberEdit(parent, row, x, width, parameter, 5, 0, QStringLiteral("pS"));
    FieldRange const range = calibrationFieldRange(parameter, NVData::m_NetworkType);
    edit->setRange(range.minimum, range.maximum);
    edit->showNumber(std::clamp(value, range.minimum, range.maximum));
    // Unlike other calibration edits, it is opened here without waiting for the node; the mode
    // still rules through applyEditable.
    allowEditing(parameter, true);
    return edit;
}

NumberEdit* NodeLonCalibrationBase::addSwitchNumberEdit(QWidget* parent, int& row, int x, int width,
                                                        CalibrationParameters parameter, bool bEnabled)
{
    NumberEdit* edit = makeEdit(parent, row, x, width, 1, 0, 40, true);
    edit->setLabelText(calibrationParameterName(parameter), kSwitchLabelWidth);
    makeSwitch(edit);
    edit->setConfirmationAwaited(true);
    // With bEnabled the switch shows 0 at once and keeps the enabled state it was created with.
    // Without it, the switch stays closed until a refresh or allowEditing opens it. Its range is
    // the switch's 0 to 1, not narrowed by a node field.
    if (bEnabled)
        edit->showNumber(0);
    else
        edit->setEnabled(false);
    m_calibrationEdits.insert(parameter, edit);
    connect(edit, &NumberEdit::numberChanged, this, &NodeLonCalibrationBase::calibrationValueChanged);
    return edit;
}

NumberEdit* NodeLonCalibrationBase::addSwitchNumberEdit(QWidget* parent, int& row, int x, int width,
                                                        SwitchParameters parameter)
{
    // Switch parameters sit in their own table and are not connected to calibrationValueChanged,
    // so the base never writes them; the subclass reads them through getSwitchNumberEdit.
    NumberEdit* edit = makeEdit(parent, row, x, width, 1, 0, 40, true);
    edit->setLabelText(switchParameterName(parameter), kSwitchLabelWidth);
    makeSwitch(edit);
    edit->showNumber(0);
    edit->setEnabled(true);
    m_switchEdits.insert(parameter, edit);
    return edit;
}

NumberEdit* NodeLonCalibrationBase::addDisplayNumberEdit(QWidget* parent, int& row, int x, int width,
                                                         MeasurementParameters parameter, unsigned char digits,
                                                         unsigned char decimals, QString const& unit)
{
    NumberEdit* edit = makeEdit(parent, row, x, width, digits, decimals, 40, false);
    edit->setLabelText(measurementParameterName(parameter), kLabelWidth);
    edit->setUnitText(unit, width - 30);
    edit->setEnabled(true);
    // Display rows only show measurements: they look enabled but never take keyboard focus.
    edit->setFocusPolicy(Qt::NoFocus);
    m_displayEdits.insert(parameter, edit);
    return edit;
}

void NodeLonCalibrationBase::setUnitForDisplayNumberEdit(MeasurementParameters parameter, QString const& unit)
{
    // Unknown parameters are ignored; the unit keeps its 30-pixel offset from the edit's right
    // edge.
    if (NumberEdit* edit = m_displayEdits.value(parameter))
        edit->setUnitText(unit, edit->width() - 30);
}

void NodeLonCalibrationBase::setMeasurementValue(MeasurementParameters parameter, long long value)
{
    // Measurements for rows this dialog did not create are dropped.
    NumberEdit* edit = m_displayEdits.value(parameter);
    if (edit == nullptr)
        return;
    showIfChanged(edit, value);
    // The mains values are only meaningful to a person who may calibrate them.
    if (parameter >= MainsVoltage && parameter <= MainsCurrentExt)
        edit->setEnabled(m_mode == CalibrationModeFull);
}

NumberEdit* NodeLonCalibrationBase::getCalibrationNumberEdit(CalibrationParameters parameter) const
{
    return m_calibrationEdits.value(parameter);
}

NumberEdit* NodeLonCalibrationBase::getDisplayNumberEdit(MeasurementParameters parameter) const
{
    return m_displayEdits.value(parameter);
}

NumberEdit* NodeLonCalibrationBase::getSwitchNumberEdit(SwitchParameters parameter) const
{
    return m_switchEdits.value(parameter);
}

// Linear search over the calibration table. It returns CalParamNone for an edit not registered
// there, such as a switch-parameter edit or one from a dialog already forgotten.
CalibrationParameters NodeLonCalibrationBase::getKey(NumberEdit const* edit) const
{
    for (auto it = m_calibrationEdits.cbegin(); it != m_calibrationEdits.cend(); ++it) {
        if (it.value() == edit)
            return it.key();
    }
    return CalParamNone;
}

void NodeLonCalibrationBase::valueReceived(CalibrationParameters parameter, bool bEnable)
{
    if (NumberEdit* edit = m_calibrationEdits.value(parameter))
        refresh(parameter, edit, bEnable);
}

void NodeLonCalibrationBase::refresh(CalibrationParameters parameter, NumberEdit* edit, bool bEnable)
{
    long long value = 0;
    bool valid = false;
    // Nothing changes until the subclass holds a valid value, so an edit keeps its last number and
    // enabled state until the node has answered.
    if (!getValueFromInternalBuffer(parameter, value, &valid) || !valid)
        return;

    // Clamped into the edit's range: a buffered 200 in an edit limited to -128 to 127 shows 127.
    if (value > edit->getMaximum())
        value = edit->getMaximum();
    else if (value < edit->getMinimum())
        value = edit->getMinimum();

    showIfChanged(edit, value);
    applyEditable(parameter, edit, bEnable);
}

bool NodeLonCalibrationBase::modePermits(CalibrationParameters parameter) const
{
    // Counters mode opens only counter parameters; Off and any other value open none.
    switch (m_mode) {
    case CalibrationModeFull:
        return true;
    case CalibrationModeCounters:
        return isCounterParameter(parameter);
    case CalibrationModeOff:
        break;
    }
    return false;
}

void NodeLonCalibrationBase::applyEditable(CalibrationParameters parameter, NumberEdit* edit, bool bAllowed)
{
    // The node's allowance is stored even when the mode forbids editing, so setCalibrationEnabled
    // can reopen the edit later without a refresh.
    m_editAllowed.insert(parameter, bAllowed);
    // WA_ForceDisabled is set only when the edit itself was disabled. setEnabled runs just when
    // that differs from the wanted state, for example an edit explicitly disabled that is now
    // editable.
    bool const editable = bAllowed && modePermits(parameter);
    // The field's own setting, not what a disabled dialog makes of it.
    if (edit->testAttribute(Qt::WA_ForceDisabled) == editable)
        edit->setEnabled(editable);
}

void NodeLonCalibrationBase::allowEditing(CalibrationParameters parameter, bool bAllowed)
{
    if (NumberEdit* edit = m_calibrationEdits.value(parameter))
        applyEditable(parameter, edit, bAllowed);
}

void NodeLonCalibrationBase::valueReceived(bool bEnable)
{
    // A shared copy of the table (no allocation) keeps the walk safe.
    const auto edits = m_calibrationEdits;
    for (auto it = edits.cbegin(); it != edits.cend(); ++it)
        refresh(it.key(), it.value(), bEnable);
}

void NodeLonCalibrationBase::showOrPoll(ILon* lon, bool bReceived, unsigned short nvId)
{
    if (bReceived)
        valueReceived(true);
    else
        lon->pollNV(nvId);
}

void NodeLonCalibrationBase::showIfChanged(NumberEdit* edit, long long value)
{
    // Records come again at every poll and measurements often repeat; drawing
    // the number is most of what a refresh costs, and the same number looks the same.
    if (!edit->isShowNumber() || edit->getNumber() != value)
        edit->showNumber(value);
}

void NodeLonCalibrationBase::calibrationValueChanged(NumberEdit* edit)
{
    if (edit == nullptr)
        return;
    CalibrationParameters parameter = getKey(edit);
    if (parameter == CalParamNone)
        return;

    long long const value = edit->getNumber();
    QString const name = calibrationParameterName(parameter);
    logService(QStringLiteral("Set %1 to %2").arg(name).arg(value));
    // On success the subclass buffer took the value and restarted the send timer. A false return
    // may mean the value does not fit or the parameter has no place in the buffer; only the first
    // case gets the extra log line.
    if (setValueToInternalBuffer(parameter, value))
        return;
    // A node refuses what its field cannot hold; the log must not let the line
    // above stand as a change that happened.
    int const networkType = NVData::m_NetworkType;
    if (!fitsField(parameter, networkType, value)) {
        FieldRange const range = calibrationFieldRange(parameter, networkType);
        logService(QStringLiteral("%1 not set: %2 is outside %3 to %4")
                       .arg(name)
                       .arg(value)
                       .arg(range.minimum)
                       .arg(range.maximum));
    }
}

void NodeLonCalibrationBase::sendPendingEdit()
{
    // Sends at once only an edit whose timer is still running; stopping the timer first keeps the
    // same edit from going out again at timeout.
    if (!m_sendTimer.isActive())
        return;
    m_sendTimer.stop();
    sendEdits();
}

void NodeLonCalibrationBase::sendEdits()
{
    // A copy of the counts before the send; the reference taken after sees them as the send left
    // them.
    WriteTally const before = writeTally();
    sendCalibUpdateToLon();
    WriteTally const& after = writeTally();
    // A refused write asks for its record again, and the answer shows what the
    // node kept; without one the edits keep their "not yet confirmed" mark.
    if (after.taken == before.taken || after.refused != before.refused)
        return;
    // Reached only when at least one write was taken and none refused, for example taken going
    // from 5 to 6 while refused stays 1. A send that wrote nothing leaves taken unchanged and
    // confirms nothing.
    for (auto it = m_calibrationEdits.cbegin(); it != m_calibrationEdits.cend(); ++it) {
        NumberEdit* edit = it.value();
        long long value = 0;
        bool valid = false;
        // Shown again only where the record carried what the field shows.
        if (edit->isUnconfirmed() && getValueFromInternalBuffer(it.key(), value, &valid) && valid
            && value == edit->getNumber())
            edit->showNumber(value);
    }
}

void NodeLonCalibrationBase::sendEditOfClosingDialog()
{
    if (m_dialog)
        sendPendingEdit();
}

void NodeLonCalibrationBase::forgetEdits()
{
    // Clears only the lookups; the edits themselves belong to the dialog's widget tree.
    m_calibrationEdits.clear();
    m_displayEdits.clear();
    m_switchEdits.clear();
    m_editAllowed.clear();
}

void NodeLonCalibrationBase::cleanUp()
{
    // Order matters: the waiting edit is sent while the tables still find it. The tables are then
    // cleared, so no later answer reaches edits that deleteLater is about to destroy.
    sendEditOfClosingDialog();
    forgetEdits();
    if (m_dialog) {
        m_dialog->close();
        m_dialog->deleteLater();
        m_dialog = nullptr;
    }
    emit enableLonModuleStatus(false);
}

QAbstractButton* NodeLonCalibrationBase::insertCloseButton(bool bAccept)
{
    if (!m_dialog)
        return nullptr;
    QString const text = QCoreApplication::translate("Dialog", "Ok");
    QAbstractButton* button =
        bAccept ? m_dialog->insertAcceptButton(text, true, false) : m_dialog->insertRejectButton(text, true, false);
    if (button == nullptr)
        return nullptr;
    // The button's text is translated in the context "Dialog". clicked runs cleanUp through the
    // virtual slot, so a subclass override runs too.
    connect(button, &QAbstractButton::clicked, this, &NodeLonCalibrationBase::cleanUp);
    setButtonImage(button, Path::image(QStringLiteral("yes.svg")), 15, 15);
    return button;
}

void NodeLonCalibrationBase::setButtonImage(QAbstractButton* button, QString const& path, int width, int height)
{
    // A null button, or an image that fails to load, leaves the button unchanged; otherwise the
    // icon size follows the image, 15 by 15 for the close button.
    if (button == nullptr)
        return;
    QImage const image = svgLoader::SVG::loadImage(path, width, height, 0, QColor(Qt::black), true, true);
    if (image.isNull())
        return;
    button->setIcon(QIcon(QPixmap::fromImage(image)));
    button->setIconSize(image.size());
}
