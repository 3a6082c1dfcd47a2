/*
 * Runs the steps that the command line's actions are built from, all on one HostEnvironment, its
 * main window and its service menu strip. Each step stores its cause through fail and returns
 * false, so a caller can simply return it; the message lives in m_error until it is replaced.
 * checkHostFiles instead adds to that message. m_switchedCalibrationOn links switchCalibrationOn
 * and switchCalibrationOff, and a session is opened before calibration mode is tapped on.
 */
#include "app/cli/RunSteps.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QPixmap>
#include <QTextStream>
#include <algorithm>

#include "app/HostEnvironment.h"
#include "app/modules/DialogDriver.h"
#include "app/modules/StickModule.h"
#include "app/session/NodeReadBack.h"
#include "host/AtomicFile.h"
#include "host/DialogWindow.h"
#include "host/MenuSegment.h"
#include "host/MenuStrip.h"
#include "module/ILonCalibration.h"

QString const RunSteps::infoMenu = QStringLiteral("Info");

RunSteps::RunSteps(HostEnvironment* host, QWidget* mainWindow, MenuStrip* menu, QTextStream& out)
    : m_host(host)
    , m_mainWindow(mainWindow)
    , m_menu(menu)
    , m_out(out)
{ }

// Replaces any earlier message.
bool RunSteps::fail(QString const& message)
{
    m_error = message;
    return false;
}

// With no translator installed for the context, the text comes back unchanged.
QString RunSteps::shownText(char const* context, QString const& text)
{
    return QCoreApplication::translate(context, text.toUtf8().constData());
}

// The host's failures are taken, so each is reported by one call only. Example: m_error "log full"
// and failures ["log full", "log full"] leave nothing new, and the result is false without a
// second mention.
bool RunSteps::checkHostFiles()
{
    QStringList failures = m_host->takeFileFailures();
    if (failures.isEmpty())
        return true;
    // Every line the module could not log fails alike: each cause is told once.
    failures.removeDuplicates();
    failures.erase(std::remove_if(failures.begin(), failures.end(),
                       [this](QString const& failure) { return m_error.contains(failure); }),
        failures.end());
    // Every failure was already in the message: still a failure, with nothing to add.
    if (failures.isEmpty())
        return false;
    // The first failure of the action itself leads; the files say why after it.
    if (!m_error.isEmpty()) {
        m_error += QStringLiteral("; ") + failures.join(QStringLiteral("; "));
        return false;
    }
    return fail(failures.join(QStringLiteral("; ")));
}

bool RunSteps::checkAuditTrail()
{
    if (!m_host->checkServiceLog())
        return fail(m_host->errorString());
    return true;
}

// Polling is switched off again whether or not the instrument answered, so no poll keeps running
// after a timeout. Only a full set of answers passes checkAnswers.
bool RunSteps::refreshValues()
{
    ILonCalibration* module = m_host->module();
    module->pollAllCalibrationValues(true);
    bool const answered = m_host->lon().waitUntilIdle(StickLoad::AnswerTimeoutMs);
    module->pollAllCalibrationValues(false);
    if (!answered)
        return fail(tr("the instrument gave no answer within %1 s").arg(StickLoad::AnswerTimeoutMs / 1000));
    return checkAnswers();
}

bool RunSteps::checkAnswers()
{
    // Values of a node that did not answer in full would be missing or zeros.
    QStringList const missed = NodeReadBack::missedPolls(m_host->lon());
    if (missed.isEmpty())
        return true;
    return fail(tr("the instrument did not answer in full: %1").arg(missed.join(QStringLiteral("; "))));
}

// elementsByTagName searches every depth under the root, so count covers all value elements,
// however deeply they are nested. toString(2) indents by two spaces.
QString RunSteps::exportDocument(int* count)
{
    QDomDocument document;
    m_host->module()->writeAllCalibrationValuesToDom(document);
    if (count != nullptr)
        *count = document.documentElement().elementsByTagName(QStringLiteral("value")).count();
    return document.toString(2);
}

// The target's folder is created first; the write goes through AtomicFile, whose own error text
// becomes the message.
bool RunSteps::save(QString const& path, QByteArray const& bytes)
{
    QFileInfo const info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return fail(tr("cannot create the folder of %1").arg(path));
    QString error;
    if (!AtomicFile::write(path, bytes, &error))
        return fail(error);
    return true;
}

// Looks only at the simulator's Send records: one whose flag is false was refused. Each variable
// is named once, however often it was refused.
bool RunSteps::checkWrites()
{
    QStringList refused;
    for (LonSimulator::Record const& record : m_host->lon().records(LonSimulator::Record::Send)) {
        if (!record.flag)
            refused << NodeReadBack::variableText(record.nvId);
    }
    refused.removeDuplicates();
    if (refused.isEmpty())
        return true;
    return fail(tr("the node did not take it: the write to %1 was refused").arg(refused.join(QStringLiteral(", "))));
}

// Each progress line of the load is echoed to the run's output.
StickLoad::Outcome RunSteps::runImport(
    QString const& text, bool confirmAll, QString* summary, std::function<bool()> const& start)
{
    return StickLoad::run(m_host->lon(), m_host->stick(), m_mainWindow, text, confirmAll, summary, start,
        [this](QString const& line) { m_out << line << '\n'; });
}

bool RunSteps::openSession()
{
    QString error;
    if (!m_host->session().begin(&error))
        return fail(tr("no calibration session, so nothing is changed: %1").arg(error));
    return true;
}

bool RunSteps::switchCalibrationOn()
{
    MenuSegment* toggle = m_host->calibrationToggle();
    if (toggle == nullptr)
        return fail(tr("the service menu has no calibration toggle"));
    // Only when the mode is off: the session opens first, then the toggle is tapped. The flag is
    // set only when the tap really turned the mode on, so switchCalibrationOff later undoes just
    // this run's change.
    if (toggle->toggleState() == ToggleOff) {
        if (!openSession())
            return false;
        toggle->tap();
        DialogDriver::settle(0);
        m_switchedCalibrationOn = toggle->toggleState() == ToggleOn;
    }
    if (toggle->toggleState() != ToggleOn)
        return fail(tr("calibration mode did not switch on"));
    return true;
}

bool RunSteps::switchCalibrationOff()
{
    if (!m_switchedCalibrationOn)
        return true;
    // Cleared before the attempt, so a second call does nothing even after this one fails.
    m_switchedCalibrationOn = false;
    m_host->switchCalibrationOff();
    MenuSegment* toggle = m_host->calibrationToggle();
    if (toggle == nullptr || toggle->toggleState() != ToggleOff)
        return fail(tr("calibration mode did not switch off again"));
    // Switching off writes the instrument; the save and the host's own file writes are checked
    // afterwards.
    if (!m_host->saveInstrument())
        return fail(m_host->errorString());
    return checkHostFiles();
}

// Toggles are skipped. When titles repeat, the last matching position wins.
MenuSegment* RunSteps::menuButton(QString const& title) const
{
    MenuSegment* found = nullptr;
    for (int position : m_menu->positions()) {
        auto* segment = qobject_cast<MenuSegment*>(m_menu->segmentAt(position));
        // The host's menu may show the title as given or translated.
        if (segment != nullptr && !segment->isToggle()
            && (segment->title() == title || segment->title() == shownText("Menu", title)))
            found = segment;
    }
    return found;
}

// Returns true even when Info has no Load button; the caller tells that case by a null *load, with
// the dialog already closed.
bool RunSteps::openInfoLoadButton(QPointer<DialogWindow>& info, QAbstractButton** load)
{
    *load = nullptr;
    info = openFromMenu(infoMenu);
    if (!info)
        return false;
    *load = info->findChild<QAbstractButton*>(QStringLiteral("Load"));
    if (*load == nullptr)
        DialogDriver::dismiss(info);
    return true;
}

// Records the dialogs shown before the tap, then settles, waits for the node's answers and settles
// again, because the dialog polls its node after opening. A dialog with that title that was
// already shown counts as none opened.
DialogWindow* RunSteps::openFromMenu(QString const& title)
{
    if (m_menu == nullptr || m_mainWindow == nullptr) {
        fail(tr("there is no window for the \"%1\" dialog").arg(title));
        return nullptr;
    }
    MenuSegment* segment = menuButton(title);
    if (segment == nullptr) {
        fail(tr("the service menu of %1 has no \"%2\"").arg(m_host->profile().name, title));
        return nullptr;
    }
    if (!segment->isEnabled()) {
        fail(tr("\"%1\" is disabled in the service menu").arg(title));
        return nullptr;
    }
    DialogDriver driver(m_mainWindow);
    QList<DialogWindow*> const before = driver.shownDialogs();
    segment->tap();
    DialogDriver::settle(DialogSettleMs);
    m_host->lon().waitUntilIdle(StickLoad::AnswerTimeoutMs);
    DialogDriver::settle(DialogSettleMs);
    DialogWindow* dialog = driver.findShown(shownText("Menu", title));
    if (dialog == nullptr || before.contains(dialog)) {
        fail(tr("\"%1\" opened no dialog").arg(title));
        return nullptr;
    }
    return dialog;
}

bool RunSteps::loadThroughInfo(QString const& path)
{
    QPointer<DialogWindow> info;
    QAbstractButton* load = nullptr;
    if (!openInfoLoadButton(info, &load))
        return false;
    if (load == nullptr)
        return fail(tr("the Info window has no \"Load from USB-Stick\""));
    StickModule& stick = m_host->stick();
    // The module asks the stick module, which is answered with the file a
    // person would choose in the window.
    QString refusal;
    bool asked = false;
    // Connected only around the press. asked stays false when the press did not raise
    // loadRequested while the connection was in place.
    QMetaObject::Connection const connection
        = QObject::connect(&stick, &StickModule::loadRequested, [&stick, &path, &refusal, &asked] {
              asked = true;
              stick.importFile(path, &refusal);
          });
    DialogDriver::press(load);
    QObject::disconnect(connection);
    DialogDriver::dismiss(info);
    if (!asked)
        return fail(tr("\"Load from USB-Stick\" did not ask the stick module"));
    if (!refusal.isEmpty())
        return fail(refusal);
    return true;
}

bool RunSteps::grab(QWidget* widget, QString const& path)
{
    // Lets pending paints run, so the picture shows the widget as it now is.
    DialogDriver::settle(0);
    QPixmap const image = widget->grab();
    if (image.isNull())
        return fail(tr("cannot take a picture for %1").arg(path));
    AtomicFile file(path);
    if (!file.open())
        return fail(file.errorString());
    if (!image.save(file.device(), "PNG")) {
        // A failed write is kept by the file, which names its cause.
        if (!file.commit() && !file.errorString().isEmpty())
            return fail(file.errorString());
        return fail(tr("cannot write %1").arg(path));
    }
    // Only the commit makes the PNG appear at path; a failed commit leaves no partial picture
    // there.
    if (!file.commit())
        return fail(file.errorString());
    m_out << tr("screenshot %1").arg(path) << '\n';
    return true;
}
