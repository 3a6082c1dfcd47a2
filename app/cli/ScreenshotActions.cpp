// --screenshots: pictures of the window, the service menu, every dialog of
// the instrument, the flows through the other modules and the history.
#include "app/cli/ScreenshotActions.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStatusBar>
#include <QTextStream>

#include "app/HostEnvironment.h"
#include "app/cli/DialogActions.h"
#include "app/cli/PrintActions.h"
#include "app/cli/RunSteps.h"
#include "app/modules/DialogDriver.h"
#include "app/modules/StickModule.h"
#include "host/DialogWindow.h"
#include "host/MenuSegment.h"
#include "host/MenuStrip.h"

namespace {

// How long the plot collects values before its picture.
constexpr int kPlotSettleMs = 3000;

// "Surge Counters" -> "surge-counters": a button's title that is safe as a file name.
QString fileNamePart(QString const& title)
{
    QString part = title.toLower();
    part.replace(QRegularExpression(QStringLiteral("[^\\p{L}\\p{N}._-]+")), QStringLiteral("-"));
    part.remove(QRegularExpression(QStringLiteral("^-+|-+$")));
    return part.isEmpty() ? QStringLiteral("dialog") : part;
}

// A dock folded behind a tab comes to the front first, as a person would bring it.
QDockWidget* raisedDock(QWidget* window, QString const& name)
{
    auto* dock = window != nullptr ? window->findChild<QDockWidget*>(name) : nullptr;
    if (dock != nullptr) {
        dock->raise();
        DialogDriver::settle(0);
    }
    return dock;
}

// The module closes every dialog once, ten seconds after its start; a dialog
// the tour opened before then could vanish under it.
constexpr int kStartUpCleanUpMs = 10000 + 500;

} // namespace

ScreenshotActions::ScreenshotActions(RunSteps& steps, DialogActions& dialogs, PrintActions& prints)
    : m_steps(steps)
    , m_dialogs(dialogs)
    , m_prints(prints)
{
    // Made with the runner, right after the module's start.
    m_sinceStart.start();
}

QString ScreenshotActions::dialogPictureName(int number, QString const& button)
{
    return QStringLiteral("%1-%2").arg(QString::number(number), fileNamePart(button));
}

bool ScreenshotActions::screenshots(QString const& directory)
{
    QDir const folder(directory);
    if (!QDir().mkpath(directory))
        return m_steps.fail(QStringLiteral("cannot create %1").arg(directory));
    return tour([this, &folder](QWidget* view, QString const& name) {
        return m_steps.grab(view, folder.filePath(name + QStringLiteral(".png")));
    });
}

bool ScreenshotActions::tour(Viewer const& view, Closer const& close)
{
    if (m_steps.menu() == nullptr || m_steps.mainWindow() == nullptr)
        return m_steps.fail(QStringLiteral("there is no window to take pictures of"));
    if (!m_steps.refreshValues())
        return false;

    m_steps.mainWindow()->show();
    DialogDriver::settle(50);
    if (!view(m_steps.menu(), QStringLiteral("menu")) || !m_steps.switchCalibrationOn())
        return false;
    if (!view(m_steps.menu(), QStringLiteral("menu-calibration"))
        || !view(m_steps.mainWindow(), QStringLiteral("window")))
        return false;

    if (m_sinceStart.elapsed() < kStartUpCleanUpMs)
        DialogDriver::settle(static_cast<int>(kStartUpCleanUpMs - m_sinceStart.elapsed()));
    DialogDriver driver(m_steps.mainWindow());
    bool windowWithDialog = false;
    int number = 0;
    const QList<int> positions = m_steps.menu()->positions();
    for (int position : positions) {
        auto* segment = qobject_cast<MenuSegment*>(m_steps.menu()->segmentAt(position));
        if (segment == nullptr || segment->isToggle())
            continue;
        QString const button = segment->title();
        if (!segment->isEnabled()) {
            m_steps.out() << "\"" << button << "\" is disabled\n";
            continue;
        }
        QList<DialogWindow*> const before = driver.shownDialogs();
        segment->tap();
        DialogDriver::settle(RunSteps::DialogSettleMs);
        m_steps.host().lon().waitUntilIdle(StickLoad::AnswerTimeoutMs);
        DialogDriver::settle(RunSteps::DialogSettleMs);

        QList<QPointer<DialogWindow>> opened;
        for (DialogWindow* dialog : driver.shownDialogs()) {
            if (!before.contains(dialog))
                opened.append(dialog);
        }
        if (opened.isEmpty()) {
            m_steps.out() << "\"" << button << "\" opened no dialog\n";
            continue;
        }
        QPointer<DialogWindow> newest = opened.last();
        if (!view(newest, dialogPictureName(++number, button)))
            return false;
        // The whole window once with a dialog in it, as the user sees it.
        if (!windowWithDialog) {
            windowWithDialog = true;
            if (!view(m_steps.mainWindow(), QStringLiteral("window-dialog")))
                return false;
        }
        if (close && newest && !close(newest, button))
            return false;
        for (auto it = opened.crbegin(); it != opened.crend(); ++it)
            DialogDriver::dismiss(*it);
        DialogDriver::settle(0);
    }
    if (!viewStickChooser(view))
        return false;
    return viewOtherFlows(view);
}

// The flows that need the other modules: a load from the stick (summary and
// first prompt, every value then skipped), a VLF set point reaching the DC
// module, and where a print went. A flow this instrument cannot show is
// said and passed over; it does not fail the pictures.
bool ScreenshotActions::viewOtherFlows(Viewer const& view)
{
    QString const kept = m_steps.error();
    auto passOver = [this, &kept](QString const& what) {
        m_steps.out() << what << ": " << m_steps.error() << '\n';
        m_steps.setError(kept);
    };

    QFileInfoList const files = m_steps.host().stick().calibrationFiles();
    if (files.isEmpty()) {
        m_steps.out() << "the stick holds no calibration file; no load pictures\n";
    } else if (!m_steps.loadThroughInfo(files.first().absoluteFilePath())) {
        passOver(QStringLiteral("no load pictures"));
    } else {
        DialogDriver driver(m_steps.mainWindow());
        QPointer<DialogWindow> load = driver.findShown(StickLoad::title);
        if (load && !view(load, QStringLiteral("stick-load-summary")))
            return false;
        if (load && load->acceptButton() != nullptr
            && load->acceptButton()->text() == QCoreApplication::translate("Menu", "Load")) {
            DialogDriver::press(load->acceptButton());
            if (load && !load->isHidden() && !view(load, QStringLiteral("stick-load-prompt")))
                return false;
            // Every value skipped: the pictures change nothing on the instrument.
            for (int prompt = 0; prompt < StickLoad::MaxPrompts && load && load->isVisible() && load->rejectButton()
                 && load->rejectButton()->text() == QLatin1String("Skip");
                 ++prompt)
                DialogDriver::press(load->rejectButton());
        }
        if (load && load->isVisible())
            DialogDriver::dismiss(load);
        // The closed dialog and its buttons go before the next flow opens a dialog.
        DialogDriver::settle(RunSteps::DialogSettleMs);
    }

    auto* window = qobject_cast<QMainWindow*>(m_steps.mainWindow());
    if (m_steps.menuButton(DialogActions::vlfMenu) != nullptr && !m_steps.checkAuditTrail()) {
        passOver(QStringLiteral("no DC set point picture"));
    } else if (m_steps.menuButton(DialogActions::vlfMenu) != nullptr) {
        // Once more after a pause: the dialogs of the load may still be going.
        bool setPoint = m_dialogs.vlfSetPoint(QStringLiteral("Enable U-nom Gain"));
        if (!setPoint) {
            m_steps.setError(kept);
            DialogDriver::settle(RunSteps::DialogSettleMs);
            setPoint = m_dialogs.vlfSetPoint(QStringLiteral("Enable U-nom Gain"));
        }
        if (!setPoint)
            passOver(QStringLiteral("no DC set point picture"));
        else if (QDockWidget* dock = raisedDock(window, QStringLiteral("otherModulesDock")))
            if (!view(dock, QStringLiteral("other-modules")))
                return false;
    }

    if (!m_prints.printInfo())
        passOver(QStringLiteral("no print picture"));
    else if (window != nullptr && !view(window->statusBar(), QStringLiteral("print-folder")))
        return false;

    // The live plot of the PSU dialog's values, once a few seconds of them have come.
    if (auto* dock = window != nullptr ? window->findChild<QDockWidget*>(QStringLiteral("plotDock")) : nullptr) {
        QPointer<DialogWindow> psu = m_steps.openFromMenu(QStringLiteral("PSU"));
        if (!psu) {
            passOver(QStringLiteral("no plot picture"));
        } else {
            dock->raise();
            DialogDriver::settle(kPlotSettleMs);
            bool const grabbed = view(dock, QStringLiteral("plot"));
            if (psu)
                DialogDriver::dismiss(psu);
            DialogDriver::settle(RunSteps::DialogSettleMs);
            if (!grabbed)
                return false;
        }
    }

    // The session these pictures were taken in, with what the run changed.
    if (QDockWidget* dock = raisedDock(window, QStringLiteral("sessionDock"))) {
        DialogDriver::settle(RunSteps::DialogSettleMs);
        if (!view(dock, QStringLiteral("session")))
            return false;
        if (auto* changedOnly = dock->findChild<QCheckBox*>(QStringLiteral("sessionChangedOnly"))) {
            changedOnly->setChecked(true);
            if (!view(dock, QStringLiteral("session-changed")))
                return false;
            changedOnly->setChecked(false);
        }
    }
    // The instrument's calibrations in the history, one constant of it over the years.
    if (QDockWidget* dock = raisedDock(window, QStringLiteral("historyDock"))) {
        DialogDriver::settle(RunSteps::DialogSettleMs);
        if (!view(dock, QStringLiteral("history")))
            return false;
    }
    // The simulator's fault switches, scrolled into the Instrument panel's view.
    auto* faults = window != nullptr ? window->findChild<QWidget*>(QStringLiteral("faultSwitches")) : nullptr;
    QDockWidget* instrument = faults != nullptr ? raisedDock(window, QStringLiteral("profileDock")) : nullptr;
    if (instrument != nullptr) {
        if (auto* scroll = instrument->findChild<QScrollArea*>(QStringLiteral("profileScroll")))
            scroll->ensureWidgetVisible(faults);
        DialogDriver::settle(RunSteps::DialogSettleMs);
        if (!view(instrument, QStringLiteral("instrument-faults")))
            return false;
    }
    return true;
}

bool ScreenshotActions::viewStickChooser(Viewer const& view)
{
    QPointer<DialogWindow> info;
    QAbstractButton* load = nullptr;
    if (!m_steps.openInfoLoadButton(info, &load))
        return false;
    if (load == nullptr) {
        m_steps.out() << "the Info window has no \"Load from USB-Stick\"\n";
        return true;
    }
    DialogDriver::press(load);
    DialogDriver::dismiss(info);
    QPointer<QDialog> chooser = m_steps.mainWindow()->findChild<QDialog*>(QStringLiteral("stickChooser"));
    if (!chooser || chooser->isHidden())
        return m_steps.fail(QStringLiteral("\"Load from USB-Stick\" opened no stick chooser"));
    bool const viewed = view(chooser, QStringLiteral("stick-chooser"));
    if (chooser)
        chooser->reject();
    DialogDriver::settle(0);
    return viewed;
}
