/*
 * Edits the isolation offset and gain bytes of node 22's calibration record. The whole record is
 * kept, so bytes not shown go back unchanged. Only a record from node 22 is accepted; until one
 * arrives, values read as invalid and nothing is sent. The dialog also has a Start button that
 * invokes whatever method another object registered through connectIsoStartMethod.
 */
#include "nodes/DSLLonCalibration.h"

#include "nodes/ByteLayout.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMetaObject>

#include "host/DialogWindow.h"
#include "host/ILon.h"
#include "host/NVData.h"
#include "host/Path.h"

using namespace LonCalibrationTypes;

namespace {

constexpr unsigned char kNode = 22;
constexpr unsigned short kPollId = 0x1675;
constexpr unsigned short kWriteId = 0x1674;
constexpr int kDialogWidth = 350;

// Bytes 0 and 1 are not shown and go back to the node as received.
constexpr ByteField kLayout[] = {
    {IIsoOffset, 2},
    {IIsoGain, 3},
};

// Negative for any parameter other than IIsoOffset and IIsoGain.
int byteOf(CalibrationParameters parameter)
{
    return byteOf(kLayout, parameter);
}

} // namespace

DSLLonCalibration::DSLLonCalibration(IModuleControl* control, ILon* lon) : NodeLonCalibrationBase(control), m_lon(lon)
{
}

// Looks the method up by its signature on the receiver's meta-object, which Qt expects in
// normalized form. On any failure it returns false and keeps the previous registration.
bool DSLLonCalibration::connectIsoStartMethod(QObject* receiver, char const* method)
{
    if (receiver == nullptr || method == nullptr)
        return false;
    QMetaObject const* meta = receiver->metaObject();
    if (meta == nullptr)
        return false;
    int const index = meta->indexOfMethod(method);
    if (index < 0)
        return false;
    m_startReceiver = receiver;
    m_startMethod = meta->method(index);
    return true;
}

void DSLLonCalibration::slotIsoStart()
{
    // Does nothing until a method is registered; AutoConnection queues the call when the receiver
    // lives in another thread.
    if (m_startReceiver && m_startMethod.isValid())
        m_startMethod.invoke(m_startReceiver.data(), Qt::AutoConnection);
}

void DSLLonCalibration::addElements(QWidget* parent, int& row, int x, int width)
{
    createTitle(parent, row, x, width, QCoreApplication::translate("Dialog", "Data in HDSL / VDSL"));
    addCalibrationNumberEdit(parent, row, x, width, IIsoOffset, 3, 0, QString());
    addCalibrationNumberEdit(parent, row, x, width, IIsoGain, 3, 0, QString());
    row += 5;
}

void DSLLonCalibration::pollCalibrationValues()
{
    if (m_lon == nullptr)
        return;
    // Hands showOrPoll the received flag and node 22's poll id.
    showOrPoll(m_lon, m_received, kPollId);
}

void DSLLonCalibration::setCalibrationValues(unsigned char node, NVData const& data)
{
    if (node != kNode)
        return;
    m_calibration = data.getCalVDSL();
    m_received = true;
    valueReceived(true);
}

bool DSLLonCalibration::getValueFromInternalBuffer(CalibrationParameters parameter, long long& value,
                                                   bool* valid) const
{
    int const byte = byteOf(parameter);
    // valid is false for any unknown parameter, and for known ones until the record has arrived.
    if (valid != nullptr)
        *valid = byte >= 0 && m_received;
    if (byte < 0)
        return false;
    // Read as a signed byte, so 0xFF gives -1.
    value = signedByte(m_calibration, byte);
    return true;
}

bool DSLLonCalibration::setValueToInternalBuffer(CalibrationParameters parameter, long long value)
{
    int const byte = byteOf(parameter);
    if (byte < 0)
        return false;
    // Writes into the kept record; bytes 0 and 1 are untouched.
    storeLowByte(m_calibration, byte, value);
    valueChanged();
    return true;
}

unsigned char DSLLonCalibration::getNodeIdForCalibrationParameter(CalibrationParameters parameter) const
{
    return byteOf(parameter) >= 0 ? kNode : 0;
}

void DSLLonCalibration::sendCalibUpdateToLon()
{
    // Only a record that came from the node may go back to it.
    if (m_lon == nullptr || !m_received)
        return;
    NVData data;
    data.setCalVDSL(m_calibration);
    sendToNode(m_lon, kWriteId, data);
}

void DSLLonCalibration::openCalibrationDialog()
{
    DialogWindow* dialog
        = openNodeDialog(QStringLiteral("Calibrate ISO"), QT_TRANSLATE_NOOP("Menu", "ISO"), kDialogWidth);
    if (dialog == nullptr)
        return;

    int row = dialog->getTopInnerElements();
    int const first = row;
    int const x = dialog->margins();
    // Single column spanning the dialog width minus both margins.
    int const width = kDialogWidth - 2 * dialog->margins();

    addDisplayNumberEdit(dialog, row, x, width, IIso, 6, 0, QString(QChar(0x3382)));
    // RIso in kilo-ohms, nine digits with four decimals.
    addDisplayNumberEdit(dialog, row, x, width, RIso, 9, 4, QStringLiteral("k%1").arg(QChar(0x2126)));
    row += 15;
    addElements(dialog, row, x, width);
    dialog->setHeightInnerElements(row - first);

    // Start is not a default button; a click calls slotIsoStart and writes no calibration.
    QAbstractButton* start = dialog->insertAcceptButton(QStringLiteral("Start"), false, false);
    if (start != nullptr) {
        connect(start, &QAbstractButton::clicked, this, &DSLLonCalibration::slotIsoStart);
        setButtonImage(start, Path::icon(QStringLiteral("active.svg")), -1, -1);
    }
    insertCloseButton(false);

    dialog->show();
    // Polls after show, so the answer fills the edits.
    pollCalibrationValues();
}
