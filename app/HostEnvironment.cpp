/*
 * Runs the calibration plug-in inside a simulated instrument host: it registers the host services
 * by name, prepares the files a run writes (configuration store, service log, node memory with its
 * lock, stick and print folders), loads the plug-in and drives its lifecycle. setUp must come
 * before startModule, and stop, which the destructor also calls, undoes startModule and saves the
 * node memory. A session opens before a stick load hands over and is stored in the history from
 * its journal when it closes. Failures of files the host writes on its own, and notices, collect
 * in lists that are taken and emptied. An unwritable service log or session journal turns into a
 * lasting refusal of every write, set point and measurement start. switchProfile restarts the
 * module on another instrument and falls back to the previous one when that fails.
 */
#include "app/HostEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/modules/DialogDriver.h"
#include "history/JournalIngest.h"
#include "host/AtomicFile.h"
#include "host/ConfigStore.h"
#include "host/HWConfiguration.h"
#include "host/IModule.h"
#include "host/IModuleMenu.h"
#include "host/LoggingCtrl.h"
#include "host/MenuSegment.h"
#include "host/MenuStrip.h"
#include "host/NVData.h"
#include "host/Parameters.h"
#include "module/ILonCalibration.h"

namespace {

// The page the module builds and enters in startModule, and leaves and destroys in stopModule.
QString const kMenuPath = QStringLiteral("/lon");
// Where the module puts its calibration mode toggle on the page.
constexpr int kCalibrationPosition = 2;
// Written by storeSerialNumber and read back by serialNumber; the serial used for the history
// comes from here first.
QString const kSerialNumberKey = QStringLiteral("/Software/Authentication/SerialNumber");

// The bench is a service bench: the service user's menu and service mode.
constexpr long long kServiceModeOn = 1;
// Past the state in which a network type 0 instrument holds the node set-up back.
constexpr NVT_FU_STATE kStartState = 2;
// As the system's own limit on links followed in one path.
constexpr int kMaxLinkHops = 40;

// Joins a name onto the writable application data folder; nothing is created here, which is left
// to ensureFolderOf or mkpath.
QString dataFile(QString const& name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(name);
}

// Creates every missing folder up to the file's parent; an existing folder also gives true.
bool ensureFolderOf(QString const& file)
{
    return QDir().mkpath(QFileInfo(file).absolutePath());
}

} // namespace

// Members handed to others are declared before m_session, so they are built first. The session
// gets lambdas so that the module, the serial number and the instrument file are read when it
// needs them: m_calibration is still null here and setUp sets the file later.
HostEnvironment::HostEnvironment(InstrumentProfile const& profile, QObject* parent)
    : QObject(parent)
    , m_profile(profile)
    , m_stick(&m_journal)
    , m_dcSource(&m_stateMachine, &m_journal)
    , m_isoStart(&m_journal)
    , m_testFacility(&m_journal)
    , m_printOutput(&m_print, &m_system, &m_journal)
    , m_session({m_profile, m_lon, *getLogger(), m_journal, m_stick, [this] { return m_calibration; },
          [this] { return serialNumber(); }, [this] { return m_settings.instrumentFile; }})
{
    // Registered under this name so the record type can travel through queued signal connections.
    qRegisterMetaType<LonSimulator::Record>("LonSimulator::Record");
    // The module finds the services by these names in the registry it gets in initialize; the one
    // simulator answers as both ILon and ILonManagement.
    m_registry.registerModule("ILon", &m_lon);
    m_registry.registerModule("ILonManagement", &m_lon);
    m_registry.registerModule("IParameterControl", &m_parameters);
    m_registry.registerModule("IStatemachine", &m_stateMachine);
    m_registry.registerModule("IPrint", &m_print);
    m_registry.registerModule("ISystem", &m_system);

    // The files that could not be copied are joined with commas into one file failure that also
    // names the stick folder.
    connect(&m_system, &SystemService::handlingFailed, this, [this](QStringList const& files) {
        reportFileFailure(tr("cannot copy %1 to the stick folder %2")
                              .arg(files.join(QStringLiteral(", ")), m_system.stickDirectory()));
    });
    connect(&m_lon, &LonSimulator::memoryNotSaved, this,
        [this](QString const& message) { reportFileFailure(tr("a write was refused: %1").arg(message)); });
    // A load from the stick changes the instrument: its session opens first.
    m_stick.setBeforeHandOver([this](QString* error) { return m_session.begin(error); });
    // A session's record says which faults the instrument ran with.
    connect(&m_session, &CalibrationSession::opened, this, [this] {
        // An empty fault text means no faults were chosen, and the journal gets no line.
        QString const faults = m_faults.text();
        if (!faults.isEmpty())
            m_journal.record(QStringLiteral("simulator: faults %1").arg(faults));
    });
    // The journal is complete when the session closes: its end line is on disk.
    connect(&m_session, &CalibrationSession::closed, this, &HostEnvironment::storeSession);
}

HostEnvironment::~HostEnvironment()
{
    // A second stop after an explicit one saves nothing again, because auto answer is already off;
    // the result is dropped here.
    stop();
}

QString HostEnvironment::defaultInstrumentFile(QString const& profileName)
{
    // The same "<profile>.json" naming is used by instrumentFileFor for the other profiles.
    return dataFile(QStringLiteral("instruments/%1.json").arg(profileName));
}

QString HostEnvironment::defaultConfigFile()
{
    return dataFile(QStringLiteral("config.ini"));
}

QString HostEnvironment::defaultLogFile()
{
    return dataFile(QStringLiteral("service.log"));
}

QString HostEnvironment::defaultStickDirectory()
{
    return dataFile(QStringLiteral("stick"));
}

QString HostEnvironment::defaultOutputDirectory()
{
    return dataFile(QStringLiteral("prints"));
}

void HostEnvironment::flushDeferredDeletes()
{
    // The first pass deletes the objects already scheduled, processEvents runs the other posted
    // events, which may schedule more deleteLater calls, and the second pass deletes those.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool HostEnvironment::fail(QString const& message)
{
    // Overwrites any earlier message, so errorString names only the last failure; returning false
    // lets callers write "return fail(...)".
    m_error = message;
    return false;
}

HostEnvironment::Settings HostEnvironment::withDefaults(Settings settings) const
{
    // Only empty fields are filled. The faults, serial number, user, records and limits file are
    // passed through as given.
    if (settings.instrumentFile.isEmpty())
        settings.instrumentFile = defaultInstrumentFile(m_profile.name);
    if (settings.configFile.isEmpty())
        settings.configFile = defaultConfigFile();
    if (settings.logFile.isEmpty())
        settings.logFile = defaultLogFile();
    if (settings.pluginFile.isEmpty())
        settings.pluginFile = PluginLoader::defaultPath();
    if (settings.stickDirectory.isEmpty())
        settings.stickDirectory = defaultStickDirectory();
    if (settings.outputDirectory.isEmpty())
        settings.outputDirectory = defaultOutputDirectory();
    return settings;
}

QString HostEnvironment::resolvedPath(QString const& path)
{
    // The path is made absolute first, so a relative name resolves against the working folder.
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    // A link to a file not made yet leads to where that file will be.
    for (int hops = 0; info.isSymLink() && hops < kMaxLinkHops; ++hops)
        info.setFile(info.symLinkTarget());
    // An existing path gives its canonical form, with every link followed and "." and ".."
    // removed.
    if (info.exists())
        return info.canonicalFilePath();
    QString const folder = info.absolutePath();
    // The root folder, or a path with no file name, ends the recursion as a cleaned path.
    if (info.fileName().isEmpty() || folder == info.absoluteFilePath())
        return QDir::cleanPath(info.absoluteFilePath());
    // Otherwise the folder is resolved on its own and the name appended. For example,
    // "/data/link/new.json", with link pointing to "/srv/x" and no new.json yet, gives
    // "/srv/x/new.json".
    return QDir::cleanPath(QDir(resolvedPath(folder)).filePath(info.fileName()));
}

bool HostEnvironment::checkOutputs(Settings const& given, QList<RunFile> const& outputs, QList<RunFile> const& loads)
{
    // The check uses the same default files that setUp will fill in, so an output that collides
    // with a default file is caught too.
    Settings const settings = withDefaults(given);
    QString const memory = resolvedPath(settings.instrumentFile);
    struct Kept
    {
        QString path;
        QString what;
    };
    // The first lock is the one lockInstrument creates, beside the resolved memory. The second is
    // the lock named after the path as given, which differs from the first when that path is a
    // link.
    QList<Kept> kept{{memory, tr("node memory")},
        {memory + QStringLiteral(".lock"), tr("lock of the node memory")},
        {resolvedPath(settings.instrumentFile + QStringLiteral(".lock")), tr("lock of the node memory")},
        {resolvedPath(settings.configFile), tr("configuration store")},
        {resolvedPath(settings.logFile), tr("service log")}};
    for (RunFile const& load : loads) {
        // A load marked onStick is looked up inside the stick folder through StickModule::pathOf;
        // any other load is taken as given.
        QString const file = load.onStick ? StickModule::pathOf(settings.stickDirectory, load.path) : load.path;
        kept.append({resolvedPath(file), tr("file imported by %1").arg(load.option)});
    }
    // Journals are named after the node memory as given and sit beside it;
    // an earlier run may have named it without the link.
    QFileInfo const named(settings.instrumentFile);
    // One stem keeps the base name as given, in its resolved folder; the other uses the resolved
    // memory. For "bench/link.json" linking to "/srv/mem/a.json", the stems are ".../bench/link"
    // and "/srv/mem/a".
    QList<QFileInfo> const journalStems{
        QFileInfo(QDir(resolvedPath(named.absolutePath())).filePath(named.completeBaseName())),
        QFileInfo(QFileInfo(memory).absolutePath() + QLatin1Char('/') + QFileInfo(memory).completeBaseName())};

    for (RunFile const& output : outputs) {
        QString const target = resolvedPath(output.path);
        QString what;
        // The first kept file that matches names the collision; later matches do not replace it.
        for (Kept const& file : qAsConst(kept)) {
            if (what.isEmpty() && target == file.path)
                what = file.what;
        }
        QFileInfo const targetInfo(target);
        for (QFileInfo const& stem : journalStems) {
            // A session journal is a file in the stem's folder named "<stem>-session-…jsonl". With
            // the stem "/srv/mem/a", "/srv/mem/a-session-3.jsonl" matches.
            if (what.isEmpty() && targetInfo.absolutePath() == stem.absolutePath()
                && targetInfo.fileName().startsWith(stem.fileName() + QStringLiteral("-session-"))
                && targetInfo.fileName().endsWith(QLatin1String(".jsonl")))
                what = tr("session journal");
        }
        // The first colliding output ends the check, and the outputs after it are not examined.
        // The message gives the option, the path as given, what it hits and the resolved target.
        if (!what.isEmpty())
            return fail(
                tr("%1 %2 leads to the %3 %4 of this run, which it would overwrite; nothing was run")
                    .arg(output.option, output.path, what, target));
    }
    return true;
}

bool HostEnvironment::setUp(Settings const& settings)
{
    // The settings are kept with their defaults even when a later step fails, so instrumentFile
    // and the other paths are already set on return.
    m_settings = withDefaults(settings);

    // The configuration store and the service log share one message when either folder cannot be
    // made.
    if (!ensureFolderOf(m_settings.configFile) || !ensureFolderOf(m_settings.logFile))
        return fail(
            tr("cannot create the folder of %1 or %2").arg(m_settings.configFile, m_settings.logFile));
    if (!ensureFolderOf(m_settings.instrumentFile))
        return fail(tr("cannot create the folder of %1").arg(m_settings.instrumentFile));
    // An existing path that is not a regular file, such as a folder, is refused; a file that does
    // not exist yet passes.
    if (!checkOutputFile(m_settings.configFile, "configuration store")
        || !checkOutputFile(m_settings.logFile, "service log")
        || !checkOutputFile(m_settings.instrumentFile, "node memory"))
        return false;
    // Two benches on one instrument would overwrite each other's writes.
    if (!lockInstrument(m_settings.instrumentFile, &m_lock))
        return false;
    if (!m_settings.limitsFile.isEmpty()) {
        QString error;
        // Limits are read only when a file is named; otherwise m_limits keeps its default, meaning
        // no limits.
        if (!DriftLimits::read(m_settings.limitsFile, &m_limits, &error))
            return fail(error);
    }
    // Each session's journal is its record; the history is a copy. A store
    // that cannot be opened now (a server down, a full disk) is told and
    // asked again when a session closes.
    if (QString error; !m_history.open(m_settings.records, &error))
        m_notices.append(tr("%1; the sessions of this run stay in their journals and are stored when it can be opened")
                             .arg(error));
    // The starting profile's file is recorded so that instrumentFileFor returns it for that
    // profile and places the others beside it.
    m_instrumentFiles.insert(m_profile.name, m_settings.instrumentFile);
    // The handler captures this, which is why stop removes it again.
    ConfigStore::setFailureHandler([this](QString const& message) { reportFileFailure(message); });
    ConfigStore::setFilePath(m_settings.configFile);
    getLogger()->setLogFile(m_settings.logFile);
    // UniqueConnection keeps a repeated setUp from connecting the logger twice.
    connect(getLogger(), &LoggingCtrl::writeFailed, this, &HostEnvironment::refuseLogWrites, Qt::UniqueConnection);
    // Queued: a journal line of a write fails while the simulator is mid-send.
    connect(
        &m_session, &CalibrationSession::journalFailed, this,
        [this](QString const& message) { refuseWrites(message, tr("the session journal can be written")); },
        Qt::QueuedConnection);
    // An empty user leaves the session with its own default.
    if (!m_settings.user.isEmpty())
        m_session.setUser(m_settings.user);

    // The serial number is stored only when one is given, before the module starts; a failed save
    // fails setUp.
    if (!m_settings.serialNumber.isEmpty() && !storeSerialNumber(m_settings.serialNumber))
        return false;

    QString outputError;
    if (!m_printOutput.setDirectory(m_settings.outputDirectory, &outputError))
        return fail(outputError);
    QFileInfo const stick(m_settings.stickDirectory);
    // A stick path that exists as a non-folder is refused; otherwise the folder is made. Its
    // absolute path goes to both the system service and the stick module, so both see one folder.
    if ((stick.exists() && !stick.isDir()) || !QDir().mkpath(stick.absoluteFilePath()))
        return fail(tr("cannot create the stick folder %1").arg(stick.absoluteFilePath()));
    m_system.setStickDirectory(stick.absoluteFilePath());
    m_stick.setDirectory(stick.absoluteFilePath());

    if (!m_settings.faults.isEmpty()) {
        QString error;
        // The fault text is parsed only when given; otherwise m_faults keeps its default.
        if (!LonSimulator::Faults::parse(m_settings.faults, &m_faults, &error))
            return fail(tr("--faults: %1").arg(error));
    }
    // Before the answers start: their random faults follow the seed.
    applyFaults();
    // startInstrument leaves its own message in m_error.
    if (!startInstrument())
        return false;
    // Service mode is set only once the instrument runs.
    m_parameters.setParameter(ParamServiceMode, kServiceModeOn);
    return true;
}

bool HostEnvironment::startInstrument()
{
    // The profile goes to the host and the simulator before prepareInstrument, which loads or
    // saves the memory for this profile's name.
    m_profile.applyToHost();
    m_lon.applyProfile(m_profile);
    if (!prepareInstrument())
        return false;
    // Every write a node takes is in the file before the send returns.
    m_lon.setMemoryFile(m_settings.instrumentFile);
    m_lon.setAutoAnswer(true);
    m_stateMachine.setState(kStartState);
    return true;
}

bool HostEnvironment::startModule(MenuStrip* menu)
{
    // The report starts empty on each start, so after switchProfile it describes only the latest
    // instrument.
    m_report.clear();
    // Replacing the loader deletes the previous one; switchProfile calls stopModule first, so the
    // previous module is released before its loader goes.
    m_loader.reset(new PluginLoader(m_settings.pluginFile));
    if (!m_loader->load())
        return fail(tr("cannot load the plug-in: %1").arg(m_loader->errorString()));
    m_module.reset(m_loader->instantiate());
    if (!m_module)
        return fail(tr("module_instantiate of %1 returned no module").arg(m_loader->path()));
    // m_module keeps ownership; m_calibration is only a second view of the same object.
    m_calibration = dynamic_cast<ILonCalibration*>(m_module.data());
    if (m_calibration == nullptr)
        return fail(tr("%1 is not the LON calibration module").arg(m_loader->path()));

    m_report << QStringLiteral("plug-in     %1").arg(m_loader->path());
    // The plug-in names itself: its name is text, never a format.
    m_report << QStringLiteral("module      %1, version 0x%2")
                    .arg(m_module->getName(), QString::number(m_module->getVersion(), 16));
    // Missing dependencies show only in the report and do not stop the start.
    checkDependencies();
    m_report << QStringLiteral("instrument  %1: network type %2, hardware %3, %4 nodes")
                    .arg(m_profile.name, QString::number(NVData::m_NetworkType),
                        QString::number(HWConfiguration::getHardware()), QString::number(m_lon.getNodeList().size()));
    m_report << QStringLiteral("memory      %1").arg(m_settings.instrumentFile);
    m_report << QStringLiteral("stick       %1").arg(m_stick.directory());
    m_report << QStringLiteral("prints      %1").arg(m_printOutput.directory());

    // Suitability is asked before initialize, so a module that does not suit is never initialized.
    if (!m_module->isConfigurationSuitable())
        return fail(tr("the module does not suit instrument '%1' (hardware %2, network type %3)")
                        .arg(m_profile.name, QString::number(HWConfiguration::getHardware()),
                            QString::number(NVData::m_NetworkType)));
    m_report << QStringLiteral("suitable    yes");

    // When initialize fails, the module's error text is added after a colon if it has one.
    if (!m_module->initialize(&m_registry)) {
        ModuleError const* error = m_module->getErrorStructure();
        return fail(
            tr("the module failed to initialize%1")
                .arg(error != nullptr && !error->text.isEmpty() ? QStringLiteral(": ") + error->text : QString()));
    }
    // Set right after initialize, so that stopModule shuts down a module that initialized even if
    // a later step here fails.
    m_started = true;
    m_report << QStringLiteral("initialize  ok, %1 network variables registered").arg(m_lon.registrations().size());
    QString readyMessage;
    // A module that is not ready is only reported, and the start goes on.
    if (!m_module->initializeReady(readyMessage))
        m_report << QStringLiteral("not ready   %1").arg(readyMessage);

    // The three start calls follow in this order.
    m_module->startModule();
    m_module->moduleStarted();
    m_module->allModulesStarted();
    m_report << QStringLiteral("start       ok, %1 polls sent").arg(m_lon.polls().size());

    m_stick.setModule(m_calibration);
    // Callbacks are handed over now and again on each state change; UniqueConnection keeps a
    // restart from adding a second connection.
    registerCallbacks();
    connect(
        &m_stateMachine, &StateMachine::stateChanged, this, &HostEnvironment::registerCallbacks, Qt::UniqueConnection);

    m_menu = menu;
    // A null strip means the module runs without a page.
    if (m_menu != nullptr) {
        MenuResult const result = m_calibration->createMenu(kMenuPath, UserModeService, m_menu, false);
        // Exactly one page, the "/lon" page, must come back; any other count fails the start.
        if (result.first != 1)
            return fail(tr("the module built no \"/lon\" menu page"));
        m_calibration->enterMenu(kMenuPath, UserModeService, m_menu);
        m_report << QStringLiteral("menu        /lon with %1 segments").arg(m_menu->positions().size());
    }

    // The session is attached last, once the module runs and its page is built.
    m_session.attach();
    return true;
}

void HostEnvironment::registerCallbacks()
{
    // Needed because the state change signal can arrive while no module is loaded.
    if (m_calibration == nullptr)
        return;
    m_calibration->registerCallback(&m_stick);
    m_calibration->setDcCallback(&m_dcSource);
    m_calibration->connectIsoStartMethod(&m_isoStart, IsoStartReceiver::Method);
    m_calibration->setTestFacilityModeCallback(&m_testFacility);
}

void HostEnvironment::storeSession()
{
    // Called when the session closes, including the close that stopModule's detach causes during
    // stop or switchProfile.
    SessionRecord const record = m_session.record();
    QString const file = record.journalFile;
    // The serial number in the configuration store wins over the one the session recorded from the
    // instrument.
    QString const serial = serialNumber().isEmpty() ? record.identity.serialNumber : serialNumber();
    QString const store = m_settings.records.describe();
    if (serial.isEmpty()) {
        // Every simulated instrument starts without a serial number: the
        // history cannot take its sessions, and the run says so without failing.
        QString const message = tr("the session was not stored in the calibration history %1 (the instrument has no "
                                   "serial number; give it with --serial); its journal %2 stays the record: store it "
                                   "later with --ingest-journal %2 --serial SN")
                                    .arg(store, file);
        m_notices.append(message);
        emit notice(message);
        return;
    }
    QString cause;
    // A history that setUp could not open is tried again here; its cause then explains the
    // failure.
    if (m_history.isOpen() || m_history.open(m_settings.records, &cause)) {
        CalibrationEntry entry;
        HistoryStore::Added added = HistoryStore::Added::Stored;
        if (JournalIngest::read(file, serial, &entry, &cause) && m_history.add(entry, &added, &cause)) {
            // The digest is kept by journal path so that recordReport can note a report against
            // this stored session.
            m_storedJournals.insert(file, entry.digest);
            emit historyChanged();
            return;
        }
    }
    // stop picks this message up and fails the run with it.
    m_storeFailure = tr("the session was not stored in the calibration history %1 (%2); its journal %3 stays the "
                        "record: store it later with --ingest-journal %3")
                         .arg(store, cause, file);
    reportFileFailure(m_storeFailure);
}

void HostEnvironment::recordReport(SessionRecord const& session, QString const& file)
{
    // A session that was never stored has no digest, and its report is not noted.
    QByteArray const digest = m_storedJournals.value(session.journalFile);
    if (digest.isEmpty())
        return;
    if (QString error; !m_history.addReport(digest, QFileInfo(file).absoluteFilePath(), &error)) {
        QString const message = tr("the report was written, but not noted in the calibration history: %1").arg(error);
        m_notices.append(message);
        emit notice(message);
    }
}

QStringList HostEnvironment::takeNotices()
{
    QStringList notices;
    // Swapping returns the notices and leaves the list empty for the next call.
    notices.swap(m_notices);
    return notices;
}

bool HostEnvironment::storeSerialNumber(QString const& serial)
{
    ConfigStore* config = getConfig();
    if (config == nullptr)
        return fail(tr("there is no configuration store for the serial number"));
    config->writeString(kSerialNumberKey, serial);
    // The save result is read through lastSaveFailed, since save itself reports nothing here.
    config->save();
    if (config->lastSaveFailed())
        return fail(tr("cannot store the serial number: %1").arg(config->lastError()));
    return true;
}

bool HostEnvironment::checkOutputFile(QString const& file, char const* what)
{
    QFileInfo const info(file);
    if (info.exists() && !info.isFile())
        return fail(tr("the %1 %2 is not a regular file").arg(tr(what), file));
    return true;
}

bool HostEnvironment::lockInstrument(QString const& file, QScopedPointer<QLockFile>* lock)
{
    // Beside the file the memory is, however it was named: a bench given a
    // link to it must find the lock of a bench given the file.
    QString const lockFile = resolvedPath(file) + QStringLiteral(".lock");
    // The lock replaces whatever the pointer held before, so the caller's previous lock is
    // released first.
    lock->reset(new QLockFile(lockFile));
    // A timeout of 0 means no waiting: a lock held elsewhere fails at once.
    if ((*lock)->tryLock(0))
        return true;
    qint64 pid = 0;
    QString host;
    QString application;
    QString holder = tr("another process");
    // A lock held elsewhere, with readable info, names its holder, for example "a program (process
    // 4711 on h)" when the application name is empty. Without readable info it stays "another
    // process". Any other error empties holder and gives the "cannot write" message.
    if ((*lock)->error() == QLockFile::LockFailedError && (*lock)->getLockInfo(&pid, &host, &application))
        holder
            = tr("%1 (process %2 on %3)")
                  .arg(application.isEmpty() ? tr("a program") : application, QString::number(pid), host);
    else if ((*lock)->error() != QLockFile::LockFailedError)
        holder = QString();
    // Nothing stays locked after a failure.
    lock->reset();
    if (holder.isEmpty())
        return fail(tr("cannot lock instrument file %1: cannot write %2").arg(file, lockFile));
    return fail(tr("instrument file %1 is in use by %2").arg(file, holder));
}

void HostEnvironment::reportFileFailure(QString const& message)
{
    // The message is kept for takeFileFailures and also sent at once to anyone watching.
    m_fileFailures.append(message);
    emit fileFailed(message);
}

// Without its audit trail the instrument takes no further change.
void HostEnvironment::refuseWrites(QString const& message, QString const& until)
{
    // The reason is stored before applyFaults so that writes are forced to fail. Nothing in this
    // file clears it again, so the refusal lasts for the rest of the run.
    QString const reason = tr("the instrument takes no changes until %1").arg(until);
    m_writeRefusal = reason;
    applyFaults();
    // A set point or a measurement's start changes the instrument as much as a write.
    m_dcSource.setRefusal(reason);
    m_isoStart.setRefusal(reason);
    reportFileFailure(tr("%1; the instrument takes no changes until %2").arg(message, until));
    emit faultsChanged();
}

void HostEnvironment::applyFaults()
{
    LonSimulator::Faults faults = m_faults;
    // The refusal is ORed in, so a fault choice without write failures cannot lift it: with the
    // log broken, the simulator still gets failWrites.
    faults.failWrites = faults.failWrites || !m_writeRefusal.isEmpty();
    m_lon.setFaults(faults);
}

void HostEnvironment::setFaults(LonSimulator::Faults const& faults)
{
    // An empty fault text is shown as "none" in the journal line.
    auto const shown = [](QString const& text) { return text.isEmpty() ? QStringLiteral("none") : text; };
    QString const before = m_faults.text();
    m_faults = faults;
    applyFaults();
    QString const now = m_faults.text();
    // The journal gets a line only when the fault text changed, but faultsChanged is always
    // emitted.
    if (now != before)
        m_journal.record(QStringLiteral("simulator: faults %1 (were %2)").arg(shown(now), shown(before)));
    emit faultsChanged();
}

void HostEnvironment::refuseLogWrites(QString const& message)
{
    // Connected to the logger's write failure in setUp.
    refuseWrites(message, tr("the log can be written"));
}

QString HostEnvironment::serialNumber() const
{
    // Stays empty when there is no configuration store or readString does not fill it.
    QString serial;
    ConfigStore const* config = getConfig();
    if (config != nullptr)
        config->readString(kSerialNumberKey, &serial);
    return serial;
}

QStringList HostEnvironment::takeFileFailures()
{
    QStringList failures;
    failures.swap(m_fileFailures);
    return failures;
}

bool HostEnvironment::checkServiceLog()
{
    QString error;
    // It only checks and does not refuse anything, unlike guardWritesByServiceLog.
    if (!getLogger()->checkWritable(&error))
        return fail(tr("the service log cannot be written, so nothing is changed: %1").arg(error));
    return true;
}

bool HostEnvironment::guardWritesByServiceLog()
{
    QString error;
    if (getLogger()->checkWritable(&error))
        return true;
    // The failure turns into the lasting refusal of refuseWrites.
    refuseLogWrites(error);
    return false;
}

MenuSegment* HostEnvironment::calibrationToggle() const
{
    // Only a MenuSegment at position 2 counts, and only if it is a toggle; anything else gives
    // null.
    auto* toggle = m_menu != nullptr ? qobject_cast<MenuSegment*>(m_menu->segmentAt(kCalibrationPosition)) : nullptr;
    return toggle != nullptr && toggle->isToggle() ? toggle : nullptr;
}

void HostEnvironment::switchCalibrationOff()
{
    MenuSegment* toggle = calibrationToggle();
    // Nothing happens without a toggle or while it is not on, so this can be called on every stop.
    if (toggle == nullptr || toggle->toggleState() != ToggleOn)
        return;
    toggle->tap();
    // The module writes its nodes after the switch; the session journals them.
    DialogDriver::settle(0);
    // Waits for the simulator to answer the module's node writes, bounded by the stick load answer
    // timeout, before the session ends.
    m_lon.waitUntilIdle(StickLoad::AnswerTimeoutMs);
}

bool HostEnvironment::prepareInstrument()
{
    QString const& file = m_settings.instrumentFile;
    if (QFileInfo::exists(file)) {
        // Anything but a node memory of this profile is refused and left as it is.
        QString error;
        // An existing file is loaded against this profile's name; on failure the file is left
        // untouched.
        if (!m_lon.loadMemory(file, m_profile.name, &error))
            return fail(tr("cannot use instrument file %1").arg(error));
        return true;
    }
    // A new instrument starts from the profile's memory.
    if (!ensureFolderOf(file))
        return fail(tr("cannot create the folder of %1").arg(file));
    // A missing file is written from the memory the profile gave the simulator.
    return saveInstrument();
}

bool HostEnvironment::checkDependencies()
{
    QStringList present;
    // The names come from each registered module's getName; a service registered under two names
    // appears twice, which does not affect contains.
    for (QByteArray const& name : m_registry.names()) {
        if (IModule* module = m_registry.getModule(name.constData()))
            present << module->getName();
    }
    QStringList rows;
    bool complete = true;
    // The table ends at a null pointer or a row with a null name. complete turns false only when a
    // required row is missing.
    for (ModuleDependency const* row = m_module->getDependencies(); row != nullptr && row->name != nullptr; ++row) {
        QString const name = QString::fromLatin1(row->name);
        bool const found = present.contains(name);
        complete = complete && (found || !row->required);
        rows << QStringLiteral("%1%2%3").arg(name, row->required ? QString() : QStringLiteral(" (optional)"),
            found ? QString() : QStringLiteral(" (not in this stand-in)"));
    }
    m_report << QStringLiteral("depends on  %1").arg(rows.join(QStringLiteral(", ")));
    return complete;
}

bool HostEnvironment::saveInstrument()
{
    QString error;
    // The message names the file and the cause.
    if (!m_lon.saveMemory(m_settings.instrumentFile, &error))
        return fail(error);
    return true;
}

bool HostEnvironment::stop()
{
    // Cleared first so that only a session closed during this stop counts.
    m_storeFailure.clear();
    stopModule();
    bool saved = true;
    // Auto answer is on only while the instrument runs, so the memory is saved once, by the first
    // stop.
    if (m_lon.isAutoAnswer()) {
        m_lon.setAutoAnswer(false);
        saved = saveInstrument();
    }
    // A session the stop closed and could not store fails the run like the node memory.
    if (!m_storeFailure.isEmpty()) {
        // When both fail, the messages are joined, for example "X; Y" for a save failure X and a
        // store failure Y.
        m_error = saved ? m_storeFailure : m_error + QStringLiteral("; ") + m_storeFailure;
        saved = false;
        m_storeFailure.clear();
    }
    // The lock goes with this host: no later write may reach the file.
    m_lon.setMemoryFile(QString());
    // Removed because the handler captures this.
    ConfigStore::setFailureHandler(nullptr);
    return saved;
}

void HostEnvironment::stopModule()
{
    // Calibration left on is switched off the way a person does, and the
    // values left are the module's: the session ends while it still runs.
    switchCalibrationOff();
    m_session.detach();
    // Without this, a state change after stop would hand callbacks to a module that is gone.
    disconnect(&m_stateMachine, &StateMachine::stateChanged, this, &HostEnvironment::registerCallbacks);
    m_stick.setModule(nullptr);
    if (m_calibration != nullptr && m_menu != nullptr) {
        m_calibration->leaveMenu(kMenuPath);
        m_calibration->destroyMenu(kMenuPath);
        // The page is left and destroyed only when both a module and a strip exist; the strip is
        // cleared after that.
        m_menu->clear();
    }
    m_menu = nullptr;
    // shutdownModule is called only for a module that initialized.
    if (m_module && m_started)
        m_module->shutdownModule();
    m_started = false;
    // Objects the module scheduled for deletion are deleted while the module itself still exists.
    flushDeferredDeletes();
    m_module.reset();
    m_calibration = nullptr;
    // The module published itself; a later start must not find the one gone.
    m_registry.unregisterModule("ILonCalibration");
    flushDeferredDeletes();
}

QString HostEnvironment::instrumentFileFor(QString const& profileName) const
{
    // A profile already used in this run gets its own file back.
    auto const known = m_instrumentFiles.constFind(profileName);
    if (known != m_instrumentFiles.cend())
        return *known;
    // Other profiles sit beside the starting file: started with "/data/a/main.json", profile Q
    // gets "/data/a/Q.json".
    QString const first = m_instrumentFiles.value(m_profile.name, m_settings.instrumentFile);
    if (first.isEmpty())
        return defaultInstrumentFile(profileName);
    return QFileInfo(first).dir().filePath(QStringLiteral("%1.json").arg(profileName));
}

bool HostEnvironment::switchProfile(QString const& profileName)
{
    InstrumentProfile const* next = InstrumentProfile::find(profileName);
    if (next == nullptr)
        return fail(tr("there is no instrument profile '%1'").arg(profileName));
    // Switching to the running profile does nothing and succeeds.
    if (next->name == m_profile.name)
        return true;
    if (!m_started)
        return fail(tr("the module is not running"));

    // Everything that can refuse is asked while the running instrument still runs.
    QString const file = instrumentFileFor(next->name);
    // Two profiles cannot share one node memory, even through a link.
    if (resolvedPath(file) == resolvedPath(m_settings.instrumentFile))
        return fail(tr("%1 is the node memory of instrument '%2'").arg(file, m_profile.name));
    if (!ensureFolderOf(file))
        return fail(tr("cannot create the folder of %1").arg(file));
    if (!checkOutputFile(file, "node memory"))
        return false;
    // The new file's lock is held locally; any return before the swap releases it.
    QScopedPointer<QLockFile> lock;
    if (!lockInstrument(file, &lock))
        return false;
    if (QFileInfo::exists(file)) {
        // A separate simulator loads the file, so checking it does not touch the running
        // instrument.
        LonSimulator probe;
        probe.applyProfile(*next);
        QString error;
        if (!probe.loadMemory(file, next->name, &error))
            return fail(tr("cannot use instrument file %1").arg(error));
    }

    // Kept so that the bench can go back to the previous strip, profile and file.
    MenuStrip* menu = m_menu;
    InstrumentProfile const previous = m_profile;
    QString const previousFile = m_settings.instrumentFile;
    stopModule();
    m_lon.setAutoAnswer(false);
    // Every write the nodes took is in the file already; this is the last word.
    if (!saveInstrument())
        reportFileFailure(m_error);
    m_lon.setMemoryFile(QString());
    // Records of the previous instrument are dropped before the new one starts.
    m_lon.clearRecords();

    m_profile = *next;
    m_settings.instrumentFile = file;
    m_instrumentFiles.insert(m_profile.name, file);
    if (startInstrument() && startModule(menu)) {
        // The previous instrument's lock goes now, with the old pointer.
        m_lock.swap(lock);
        m_journal.record(
            QStringLiteral("instrument: %1 (node memory %2) instead of %3").arg(m_profile.name, file, previous.name));
        emit instrumentChanged();
        return true;
    }

    // The bench goes back to the instrument it ran before.
    QString const error = m_error;
    stopModule();
    m_lon.setAutoAnswer(false);
    m_lon.setMemoryFile(QString());
    // The new profile's file stays in m_instrumentFiles; its local lock goes at return, while
    // m_lock still holds the previous file.
    m_profile = previous;
    m_settings.instrumentFile = previousFile;
    bool const restarted = startInstrument() && startModule(menu);
    m_journal.record(QStringLiteral("instrument: %1 did not start (%2); %3 %4")
                         .arg(next->name, error, previous.name,
                             restarted ? QStringLiteral("runs again") : QStringLiteral("did not start again either")));
    emit instrumentChanged();
    // The message names the new instrument's error, plus the previous one's own error when it
    // could not start again either.
    return fail(restarted ? tr("instrument '%1' did not start: %2").arg(next->name, error)
                          : tr("instrument '%1' did not start: %2; '%3' did not start again: %4")
                                .arg(next->name, error, previous.name, m_error));
}
