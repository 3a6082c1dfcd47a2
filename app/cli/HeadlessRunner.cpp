/*
 * Carries out the command line's actions in the order given, against the started host. The
 * constructor builds one RunSteps shared by the value, dialog, print, screenshot and window-check
 * helpers, plus a table that maps each action kind to the helper call that performs it. run() goes
 * through the actions, stops at the first failure, and then always switches calibration off. Every
 * action except ListProfiles needs a running module, and after each one the instrument is saved
 * and the host's files are checked. While the runner exists, journal lines and the opening of a
 * calibration session are echoed to the output stream.
 */
#include "app/cli/HeadlessRunner.h"

#include <QTextStream>
#include <algorithm>

#include "app/HostEnvironment.h"

// Members are built in declaration order, so the helpers can take m_steps, and ScreenshotActions
// can take m_dialogs and m_prints, only because the header declares those first. ListProfiles has
// no row because runAction handles it before the lookup. The CheckWindow row reads m_screenSize
// when it runs, so setScreenSize still counts if it is called before run().
HeadlessRunner::HeadlessRunner(HostEnvironment* host, QWidget* mainWindow, MenuStrip* menu, QTextStream& out)
    : m_steps(host, mainWindow, menu, out)
    , m_values(m_steps)
    , m_dialogs(m_steps)
    , m_prints(m_steps)
    , m_screenshots(m_steps, m_dialogs, m_prints)
    , m_windowCheck(m_steps, m_screenshots)
{
    using Action = CommandLine::Action;
    // Every action the command line offers, by its name, and the step that carries it out.
    m_actions = {
        {Action::Export, [this](QString const& file, bool) { return m_values.exportTo(file); }},
        {Action::Import, [this](QString const& file, bool all) { return m_values.importFrom(file, all); }},
        {Action::LoadFromStick, [this](QString const& file, bool all) { return m_values.loadFromStick(file, all); }},
        {Action::Preview, [this](QString const& file, bool) { return m_values.preview(file); }},
        {Action::Set, [this](QString const& assignment, bool) { return m_values.setValue(assignment); }},
        {Action::Revert, [this](QString const&, bool) { return m_values.revert(); }},
        {Action::Print, [this](QString const& file, bool) { return m_prints.printTo(file); }},
        {Action::PrintInfo, [this](QString const&, bool) { return m_prints.printInfo(); }},
        {Action::VlfSetPoint, [this](QString const& label, bool) { return m_dialogs.vlfSetPoint(label); }},
        {Action::Press, [this](QString const& button, bool) { return m_dialogs.pressButton(button); }},
        {Action::Type, [this](QString const& typing, bool) { return m_dialogs.typeNumber(typing); }},
        {Action::Screenshots, [this](QString const& folder, bool) { return m_screenshots.screenshots(folder); }},
        {Action::CheckWindow, [this](QString const&, bool) { return m_windowCheck.check(m_screenSize); }},
    };

    // With no host, as when only the profiles are listed, nothing is connected and both
    // connections stay empty.
    if (host != nullptr) {
        // The lambda holds the output stream by reference, which is why the destructor breaks this
        // connection.
        m_journal = QObject::connect(
            &host->journal(), &ModuleJournal::recorded, [&out](QString const& line) { out << line << '\n'; });
        m_session = QObject::connect(&host->session(), &CalibrationSession::opened, [host, &out] {
            out << tr("calibration session opened, journal %1").arg(host->session().record().journalFile) << '\n';
        });
    }
}

// The connected lambdas reference the stream and the host, so they must not fire once the runner
// is gone.
HeadlessRunner::~HeadlessRunner()
{
    QObject::disconnect(m_journal);
    QObject::disconnect(m_session);
}

// Static, so it needs no host; the same serial is shown beside every profile.
void HeadlessRunner::listProfiles(QTextStream& out, QString const& serial)
{
    for (InstrumentProfile const& profile : InstrumentProfile::all()) {
        QStringList nodes;
        for (InstrumentProfile::Node const& node : profile.nodes)
            nodes << QString::number(node.number);
        out << profile.name << "  " << profile.description << "  " << profile.hardwareVersion;
        if (!serial.isEmpty())
            out << "  SN: " << serial;
        out << "  (nodes " << nodes.join(QLatin1Char(',')) << ")\n";
    }
    out.flush();
}

int HeadlessRunner::run(QList<CommandLine::Action> const& actions, bool confirmAll)
{
    QTextStream& out = m_steps.out();
    bool ok = true;
    for (CommandLine::Action const& action : actions) {
        ok = runAction(action, confirmAll);
        out.flush();
        if (!ok)
            break;
    }
    // The instrument is left as it was found, also after a failure; a failure
    // on the way out is told after the one that ended the run.
    QString const first = m_steps.error();
    // Runs after success and after failure alike. For example, if an action failed with "A" and
    // switching off then fails with "B", the error becomes "A; then B". If switching off fails
    // after every action succeeded, its own error stands.
    if (!m_steps.switchCalibrationOff()) {
        if (!ok && !first.isEmpty() && m_steps.error() != first)
            m_steps.setError(tr("%1; then %2").arg(first, m_steps.error()));
        ok = false;
    }
    out.flush();
    return ok ? Success : Failure;
}

bool HeadlessRunner::runAction(CommandLine::Action const& action, bool confirmAll)
{
    // Handled before the module check, so it works without a host.
    if (action.kind == CommandLine::Action::ListProfiles) {
        listProfiles(m_steps.out(), m_serial);
        return true;
    }
    if (!m_steps.hasHost() || m_steps.host().module() == nullptr)
        return m_steps.fail(tr("the module is not running"));

    auto const row = std::find_if(m_actions.cbegin(), m_actions.cend(),
        [&action](ActionRow const& candidate) { return candidate.kind == action.kind; });
    // A kind with no row in the table counts as a failure.
    bool const ok = row != m_actions.cend() && row->run(action.argument, confirmAll);
    // Whatever reached the nodes survives the run, even when a later step fails.
    HostEnvironment& host = m_steps.host();
    // The save is attempted even after a failed action. Its error is reported only when the action
    // succeeded, so it does not overwrite the action's reason.
    if (!host.saveInstrument() && ok)
        return m_steps.fail(host.errorString());
    // checkHostFiles is evaluated first, so it runs whatever the action's outcome.
    return m_steps.checkHostFiles() && ok;
}
