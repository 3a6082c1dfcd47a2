// --print and --print-info: the module's service print and the Info
// window's print, as PDF files.
#include "app/cli/PrintActions.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTextStream>

#include "app/HostEnvironment.h"
#include "app/cli/RunSteps.h"
#include "app/modules/DialogDriver.h"
#include "host/DialogWindow.h"
#include "host/IPrint.h"
#include "module/ILonCalibration.h"

namespace {

// How long a service print may take from request to file.
constexpr int kPrintTimeoutMs = 10000;

} // namespace

// Keeps the run's RunSteps by reference, so it must outlive this object; every failure is stored
// there through fail.
PrintActions::PrintActions(RunSteps& steps)
    : m_steps(steps)
{ }

// Connects to the print service's printed signal before making the request, so a print reported
// during the request itself is still seen. It then settles the event loop in 20 ms steps until the
// signal comes or 10 s pass. Without a signal, the cause is the timeout. With a result other than
// done, or no file, the cause is the service's last error, or else the bare result code.
bool PrintActions::awaitPrint(std::function<void()> const& request)
{
    PrintService& print = m_steps.host().print();
    bool printed = false;
    int result = 0;
    QMetaObject::Connection const connection
        = QObject::connect(&print, &PrintService::printed, [&printed, &result](QString const&, int printResult) {
              printed = true;
              result = printResult;
          });
    request();
    QElapsedTimer clock;
    clock.start();
    while (!printed && clock.elapsed() < kPrintTimeoutMs)
        DialogDriver::settle(20);
    // The lambda holds references to locals of this call, so it must not stay connected after it
    // returns.
    QObject::disconnect(connection);

    if (!printed)
        return m_steps.fail(tr("the module printed nothing within %1 s").arg(kPrintTimeoutMs / 1000));
    if (result != IPrint::ResultDone || print.lastFile().isEmpty()) {
        if (!print.lastError().isEmpty())
            return m_steps.fail(tr("the print failed: %1").arg(print.lastError()));
        return m_steps.fail(tr("the print failed (result %1)").arg(result));
    }
    return true;
}

// A folder is refused before anything is polled. Fresh values are read so the print shows the
// instrument's current answers. The PDF file the service wrote is then copied whole to path
// through RunSteps::save.
bool PrintActions::printTo(QString const& path)
{
    QFileInfo const target(path);
    if (target.isDir())
        return m_steps.fail(tr("%1 is a folder, not a file").arg(path));
    if (!m_steps.refreshValues())
        return false;

    PrintService& print = m_steps.host().print();
    // The PDF target makes the service leave a file whose name lastFile gives.
    print.setCurrentPrinterName(IPrint::pdfTarnel);
    if (!awaitPrint([this] { m_steps.host().module()->slotServicePrint(); }))
        return false;
    QFile source(print.lastFile());
    if (!source.open(QIODevice::ReadOnly))
        return m_steps.fail(tr("cannot read the printed file %1").arg(print.lastFile()));
    if (!m_steps.save(path, source.readAll()))
        return false;
    m_steps.out() << tr("printed to %1").arg(path) << '\n';
    return true;
}

bool PrintActions::printInfo()
{
    if (!m_steps.refreshValues())
        return false;
    PrintService& print = m_steps.host().print();
    print.setCurrentPrinterName(IPrint::pdfTarnel);
    QPointer<DialogWindow> info = m_steps.openFromMenu(RunSteps::infoMenu);
    if (!info)
        return false;
    QAbstractButton* button = info->acceptButton();
    // Only an accept button whose text starts with "Print" prints; otherwise the dialog is closed
    // again before the failure.
    if (button == nullptr || !button->text().startsWith(QLatin1String("Print"))) {
        DialogDriver::dismiss(info);
        return m_steps.fail(tr("the Info window has no print button (service mode off?)"));
    }

    // Counted before the press: a handled file added afterwards shows that the module passed the
    // print on.
    int const copiesBefore = m_steps.host().system().handledFiles().size();
    bool const printed = awaitPrint([button] { DialogDriver::press(button); });
    // Closed whether or not the print came, so no Info window is left open.
    DialogDriver::dismiss(info);
    if (!printed)
        return false;
    m_steps.out() << tr("printed to %1").arg(print.lastFile()) << '\n';
    // A copy that failed is a host file failure, reported after the action.
    if (m_steps.host().system().handledFiles().size() == copiesBefore
        && m_steps.host().system().failedFiles().isEmpty())
        return m_steps.fail(tr("the module handed the print to no stick"));
    return true;
}
