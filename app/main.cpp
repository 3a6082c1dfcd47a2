// loncal-workbench: runs the calibration plug-in on the stand-in host and a
// simulated instrument, in a window or headless from the command line.
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QStringList>
#include <QTextStream>
#include <QTimer>
#include <atomic>
#include <csignal>

#include "app/HostEnvironment.h"
#include "app/WorkbenchLanguage.h"
#include "app/cli/CommandLine.h"
#include "app/cli/HeadlessRunner.h"
#include "app/cli/HistoryActions.h"
#include "app/session/CalibrationDiff.h"
#include "app/session/SessionReport.h"
#include "app/window/WorkbenchWindow.h"
#include "host/ModalWidget.h"
#include "sim/InstrumentProfile.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kDialogFontPoints = 9;
constexpr int kSignalPollMs = 200;

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

int fail(QString const& message, int status = HeadlessRunner::Failure)
{
    out().flush();
    QTextStream(stderr) << "loncal-workbench: " << message << '\n';
    return status;
}

QtMessageHandler g_defaultHandler = nullptr;

// The offscreen platform complains about every dock widget; the rest passes.
void filterMessages(QtMsgType type, QMessageLogContext const& context, QString const& message)
{
    if (message.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    // Qt falls back to a folder of its own; nothing here needs the runtime folder.
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (g_defaultHandler != nullptr)
        g_defaultHandler(type, context, message);
}

std::atomic<bool> g_stopRequested{false};

void requestStop(int)
{
    g_stopRequested = true;
}

// Ctrl+C or a kill ends the window like closing it: the module shuts down and
// the node memory is kept.
void quitOnSignals(QObject* context)
{
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    auto* poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, [] {
        if (g_stopRequested)
            QCoreApplication::quit();
    });
    poll->start(kSignalPollMs);
}

// Installed beside bin/ first, so a build folder never shadows the package.
QStringList translationFolders()
{
    QStringList folders{QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(LONCAL_TRANSLATIONS_RELATIVE_DIR))};
#ifdef LONCAL_TRANSLATIONS_BUILD_DIR
    folders << QStringLiteral(LONCAL_TRANSLATIONS_BUILD_DIR);
#endif
    return folders;
}

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QString knownProfiles()
{
    QStringList names;
    for (InstrumentProfile const& profile : InstrumentProfile::all())
        names << profile.name;
    return names.join(QStringLiteral(", "));
}

// In the window a start-up failure is shown as well: the program may have been
// started from a menu, where nobody reads standard error.
void showStartFailure(QString const& message)
{
    QMessageBox::critical(nullptr, QStringLiteral("loncal-workbench"),
        QCoreApplication::translate("WorkbenchWindow", "The workbench cannot start:\n%1").arg(message));
}

int startFailure(QString const& message, bool headless)
{
    int const status = fail(message);
    if (!headless)
        showStartFailure(message);
    return status;
}

int runHost(CommandLine const& line, bool headless)
{
    QString const name = line.profile().isEmpty() ? InstrumentProfile::defaultName() : line.profile();
    InstrumentProfile const* profile = InstrumentProfile::find(name);
    if (profile == nullptr)
        return fail(QCoreApplication::translate("Main", "unknown profile '%1' (known: %2)").arg(name, knownProfiles()),
            kUsageError);

    if (!line.faults().isEmpty()) {
        LonSimulator::Faults faults;
        QString error;
        if (!LonSimulator::Faults::parse(line.faults(), &faults, &error))
            return fail(QStringLiteral("--faults: %1").arg(error), kUsageError);
    }

    HostEnvironment host(*profile);
    HostEnvironment::Settings settings;
    settings.pluginFile = line.pluginFile();
    settings.instrumentFile = line.instrumentFile();
    settings.configFile = line.configFile();
    settings.logFile = line.logFile();
    settings.faults = line.faults();
    settings.stickDirectory = line.stickDirectory();
    settings.outputDirectory = line.outputDirectory();
    settings.serialNumber = line.serialNumber();
    settings.user = line.user();
    settings.records = line.records();
    settings.limitsFile = line.limitsFile();
    auto const runFiles = [](QList<CommandLine::FileArgument> const& files) {
        QList<HostEnvironment::RunFile> runFiles;
        for (CommandLine::FileArgument const& file : files)
            runFiles.append({file.option, file.path, file.onStick});
        return runFiles;
    };
    if (!host.checkOutputs(settings, runFiles(line.writtenFiles()), runFiles(line.loadedFiles())))
        return fail(host.errorString(), kUsageError);
    // A window the actions work has nobody at it either.
    bool const attended = !headless && line.actions().isEmpty();
    if (!host.setUp(settings))
        return startFailure(host.errorString(), !attended);

    // Nobody sits at a headless bench: a modal question is answered "cancel".
    if (!attended)
        ModalWidget::setAnswerer([](ModalWidget*) { return 1; });

    WorkbenchWindow window(host, line.screenSize());
    window.show();
    int status = HeadlessRunner::Success;
    QString error;
    if (!host.startModule(window.menuStrip())) {
        status = HeadlessRunner::Failure;
        error = host.errorString();
        if (attended)
            showStartFailure(error);
    } else if (attended) {
        host.guardWritesByServiceLog();
        for (QString const& message : host.takeFileFailures())
            window.showFileFailure(message);
        for (QString const& message : host.takeNotices())
            window.showFileFailure(message);
        for (QString const& row : host.lifecycleReport())
            out() << row << '\n';
        out().flush();
        quitOnSignals(&window);
        status = QApplication::exec();
    } else if (line.actions().isEmpty()) {
        for (QString const& row : host.lifecycleReport())
            out() << row << '\n';
    } else {
        HeadlessRunner runner(&host, &window, window.menuStrip(), out());
        runner.setSerialNumber(line.serialNumber());
        runner.setScreenSize(line.screenSize());
        status = runner.run(line.actions(), line.confirmAll());
        error = runner.errorString();
    }
    // The node memory must be on disk before the run may count as done.
    if (!host.stop() && status == HeadlessRunner::Success) {
        status = HeadlessRunner::Failure;
        error = host.errorString();
    }
    out().flush();
    for (QString const& notice : host.takeNotices())
        QTextStream(stderr) << "loncal-workbench: " << notice << '\n';
    // Also after a failed run: what reached the nodes is in its session.
    if (!line.sessionReport().isEmpty()) {
        QString reportError;
        if (!host.session().hasSession())
            reportError = QCoreApplication::translate("Main",
                "--session-report: no calibration session in this run; it opens with the first action that changes "
                "the instrument");
        else if (SessionReport::write(host.session().record(), line.sessionReport(), &reportError, host.sessionDrift())) {
            out() << QCoreApplication::translate("Main", "session report %1").arg(line.sessionReport()) << '\n';
            host.recordReport(host.session().record(), line.sessionReport());
            for (QString const& notice : host.takeNotices())
                QTextStream(stderr) << "loncal-workbench: " << notice << '\n';
        }
        if (!reportError.isEmpty()) {
            error = status == HeadlessRunner::Success ? reportError : error + QStringLiteral("; ") + reportError;
            status = HeadlessRunner::Failure;
        }
    }
    if (status != HeadlessRunner::Success)
        return fail(error.isEmpty() ? host.errorString() : error, status);
    out() << (headless && line.actions().isEmpty() ? "shut down\n" : "");
    out().flush();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // A file size limit (ulimit -f) is a full disk to this program: a failed
    // write with its message and status 1, never a silent end that leaves the lock.
    std::signal(SIGXFSZ, SIG_IGN);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    CommandLine line;
    if (!line.parse(arguments))
        return fail(line.errorString(), kUsageError);
    if (line.helpRequested()) {
        out() << CommandLine::helpText();
        return 0;
    }
    if (line.versionRequested()) {
        out() << "loncal-workbench " << LONCAL_VERSION << " (Qt " << qVersion() << ")\n";
        return 0;
    }

    // Actions run headless even where a display exists; the window's check needs it.
    bool const headless = line.headless() || !hasDisplay();
    if (headless)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_defaultHandler = qInstallMessageHandler(filterMessages);

    // Qt reads options of its own from the arguments it is given (its "-plugin"
    // would take our "--plugin FILE"); every argument is ours and was parsed
    // above, so Qt sees the program's name only. Qt's settings come from its
    // environment variables (QT_QPA_PLATFORM, QT_SCALE_FACTOR).
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("loncal-workbench"));
    // The module lays its dialogs out in fixed pixels for the instrument's
    // small screen font; a desktop's default font would cut their labels off.
    QFont font = QApplication::font();
    font.setPointSize(kDialogFontPoints);
    font.setStretch(QFont::SemiCondensed);
    QApplication::setFont(font);
    WorkbenchLanguage language(translationFolders(), QLibraryInfo::location(QLibraryInfo::TranslationsPath));
    QString languageError;
    if (!language.install(line.language(), &languageError))
        return fail(languageError, kUsageError);
    if (!language.notice().isEmpty())
        QTextStream(stderr) << "loncal-workbench: " << language.notice() << '\n';

    if (!line.diffFiles().isEmpty()) {
        QString error;
        int const status = CalibrationDiff::compare(line.diffFiles().at(0), line.diffFiles().at(1), out(), &error);
        return status == CalibrationDiff::Unreadable ? fail(error, status) : status;
    }
    if (line.hasHistoryCommands()) {
        HistoryActions history(out());
        int const status = history.run(line);
        for (QString const& error : history.errors())
            fail(error);
        return status;
    }
    if (!line.needsHost()) {
        HeadlessRunner runner(nullptr, nullptr, nullptr, out());
        runner.setSerialNumber(line.serialNumber());
        return runner.run(line.actions(), line.confirmAll());
    }
    return runHost(line, headless);
}
