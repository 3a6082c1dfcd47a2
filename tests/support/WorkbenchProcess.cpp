/*
 * Runs the built workbench as a child process for tests, headless and isolated from the user's
 * session. Each run gets default instrument, config and log paths in one folder, unless the
 * arguments give their own, plus an environment that forces the offscreen platform, the C locale,
 * and data and runtime directories in that folder. start() only launches the process; finish()
 * waits a fixed time, kills a run that hangs, and collects the exit status and output; run() does
 * both in turn. runWithLimit() starts bash first so that a ulimit applies to the program it then
 * execs.
 */
#include "support/WorkbenchProcess.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

// One workbench run; generous, since a loaded machine runs the suites in parallel.
constexpr int kRunTimeoutMs = 30000;

} // namespace

WorkbenchProcess::WorkbenchProcess(QString const& folder)
    : m_folder(folder)
{ }

QByteArray WorkbenchProcess::fileBytes(QString const& path)
{
    QFile file(path);
    // A missing or unreadable file gives empty bytes, just like an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString WorkbenchProcess::pdfText(QString const& pdf)
{
    QString const pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Without pdftotext on the PATH the text is empty, so a caller can tell that the tool is
    // absent.
    if (pdftotext.isEmpty())
        return QString();
    QProcess process;
    // "-" as the output file makes pdftotext write the text to its standard output, which is read
    // below.
    process.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(kRunTimeoutMs);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString WorkbenchProcess::program()
{
    return QStringLiteral(LONCAL_WORKBENCH_PATH);
}

QString WorkbenchProcess::path(QString const& name) const
{
    return QDir(m_folder).filePath(name);
}

// An option counts as given only when its exact text is an element. For example, {"--config",
// "/tmp/c.ini", "--check"} becomes {"--instrument", <folder>/instrument.json, "--log",
// <folder>/service.log, "--config", "/tmp/c.ini", "--check"}, with the defaults placed before the
// caller's arguments.
QStringList WorkbenchProcess::withFiles(QStringList const& arguments) const
{
    QStringList all;
    struct Default
    {
        char const* option;
        char const* file;
    };
    static Default const kDefaults[]
        = {{"--instrument", "instrument.json"}, {"--config", "config.ini"}, {"--log", "service.log"}};
    for (Default const& file : kDefaults) {
        if (!arguments.contains(QLatin1String(file.option)))
            all << QLatin1String(file.option) << path(QLatin1String(file.file));
    }
    return all + arguments;
}

QProcessEnvironment WorkbenchProcess::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With the offscreen platform, and with DISPLAY and WAYLAND_DISPLAY removed below, the run
    // never reaches a window server.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Keeps the data the workbench writes under the XDG data directory inside the folder, where it
    // persists between runs.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The workbench follows the system's language: the suites expect the English texts.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("LANGUAGE"));
    QString const runtime = path(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // The base directory specification expects a runtime directory that only its owner can read,
    // write and enter; Qt warns about any other permissions.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return environment;
}

void WorkbenchProcess::start(QProcess& process, QStringList const& arguments) const
{
    process.setProcessEnvironment(environment());
    process.start(program(), withFiles(arguments));
}

WorkbenchProcess::Result WorkbenchProcess::finish(QProcess& process, QStringList const& arguments) const
{
    Result result;
    if (!process.waitForFinished(kRunTimeoutMs)) {
        // A run that times out is killed and waited for once more, so the process is reaped;
        // status stays -1.
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("did not finish: ") + arguments.join(QLatin1Char(' '));
        return result;
    }
    // A crash also gives -1, the same as a time-out; only a normal exit reports its exit code.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

WorkbenchProcess::Result WorkbenchProcess::run(QStringList const& arguments) const
{
    QProcess process;
    start(process, arguments);
    return finish(process, arguments);
}

WorkbenchProcess::Result WorkbenchProcess::runWithFileSizeLimit(int kilobytes, QStringList const& arguments) const
{
    return runWithLimit(QStringLiteral("-f %1").arg(kilobytes), arguments);
}

WorkbenchProcess::Result WorkbenchProcess::runWithLimit(QString const& limit, QStringList const& arguments) const
{
    // The shell leaves the signals as they are: the program must cope with an
    // oversized write (SIGXFSZ) itself.
    QString const script = QStringLiteral("ulimit %1; exec \"$0\" \"$@\"").arg(limit);
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(
        QStringLiteral("/bin/bash"), QStringList{QStringLiteral("-c"), script, program()} + withFiles(arguments));
    return finish(process, arguments);
}
