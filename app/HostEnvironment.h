#pragma once

#include <QHash>
#include <QLockFile>
#include <QObject>
#include <QScopedPointer>
#include <QString>
#include <QStringList>

#include "app/PluginLoader.h"
#include "app/modules/DcSource.h"
#include "app/modules/IsoStartReceiver.h"
#include "app/modules/ModuleJournal.h"
#include "app/modules/PrintOutput.h"
#include "app/modules/StickModule.h"
#include "app/modules/TestFacilityReceiver.h"
#include "app/session/CalibrationSession.h"
#include "app/session/SessionDrift.h"
#include "history/DriftLimits.h"
#include "history/HistoryStore.h"
#include "history/RecordsLocation.h"
#include "host/ModuleRegistry.h"
#include "host/ParameterService.h"
#include "host/PrintService.h"
#include "host/StateMachine.h"
#include "host/SystemService.h"
#include "sim/InstrumentProfile.h"
#include "sim/LonSimulator.h"

class ILonCalibration;
class IModule;
class MenuSegment;
class MenuStrip;

// The stand-in host the workbench runs the plug-in in: registry, services, the
// simulated instrument with its node memory file, and the module's lifecycle
// driven the way the instrument host drives it.
class HostEnvironment : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        QString pluginFile;
        QString instrumentFile;
        QString configFile;
        QString logFile;
        // Faults of the simulated instrument, as LonSimulator::Faults::parse reads them.
        QString faults;
        // The folder that plays the stick, and the one prints stay in.
        QString stickDirectory;
        QString outputDirectory;
        // Stored in the configuration store before the module starts.
        QString serialNumber;
        // Named in the calibration sessions' journals; empty: the login name.
        QString user;
        // The calibration history every closed session is stored in.
        RecordsLocation records = RecordsLocation::defaultLocation();
        // How far a constant may move between two calibrations; empty: no limits.
        QString limitsFile;
    };

    // A file of the run named on the command line, with its option.
    struct RunFile
    {
        QString option;
        QString path;
        bool onStick = false; // a name without a folder is a file on the stick
    };

    explicit HostEnvironment(InstrumentProfile const& profile, QObject* parent = nullptr);
    ~HostEnvironment() override;

    // Before anything runs: false, with errorString() naming both, when an
    // output leads (through links, "..", a folder not made yet) to one of the
    // run's own files: the node memory, its lock, the configuration store, the
    // service log, a session journal of the instrument, a file it loads.
    bool checkOutputs(Settings const& settings, QList<RunFile> const& outputs, QList<RunFile> const& loads);

    // Files, services and the instrument's memory. False with errorString().
    bool setUp(Settings const& settings);
    // Identity, suitability, initialize, start and the "/lon" page on the
    // strip, the way the instrument host does it. False with errorString().
    bool startModule(MenuStrip* menu);
    // Leaves the page, shuts the module down and keeps the node memory; false
    // with errorString() when the node memory could not be written.
    bool stop();
    // Becomes another instrument while running: the module is shut down the
    // way stop() does it (calibration switched off, the session ended), the
    // simulator takes the profile and its own node memory file
    // (instrumentFileFor), and the module starts again on the same "/lon"
    // strip. What can refuse (the file, its lock) is asked before the running
    // instrument is left; when the new one cannot start, the previous one
    // starts again. False with errorString().
    bool switchProfile(QString const& profileName);
    // The node memory of an instrument in this run: the file it started with
    // for its own profile, every other profile's beside it, named after the
    // profile as the default files are.
    QString instrumentFileFor(QString const& profileName) const;
    QString errorString() const { return m_error; }

    // What start() did, one line per step.
    QStringList lifecycleReport() const { return m_report; }

    // Writes the node memory to the instrument file; false with errorString().
    bool saveInstrument();

    // Failures of the files the host writes on its own (configuration store,
    // service log, node memory saved after a write) since the last call.
    QStringList takeFileFailures();
    // What the run should tell without failing (a session the history could
    // not take for want of a serial number) since the last call.
    QStringList takeNotices();
    // Whether a line can be appended to the service log now; false with errorString().
    bool checkServiceLog();
    // Window mode: an unwritable service log stops every write to the instrument.
    bool guardWritesByServiceLog();
    // The simulator's faults as the engineer chose them (--faults, the window).
    // Writes stay refused while the audit trail is broken, whatever is chosen.
    // Every change is journalled among the other modules' events.
    LonSimulator::Faults faults() const { return m_faults; }
    void setFaults(LonSimulator::Faults const& faults);
    // Why the instrument takes no changes; empty while it does.
    QString writeRefusal() const { return m_writeRefusal; }
    // The module's calibration mode toggle on the "/lon" page; null when there is none.
    MenuSegment* calibrationToggle() const;
    // Switches calibration mode off through the module, as a tap does, when
    // it is on: the service log and the session's journal end properly.
    void switchCalibrationOff();

    ILonCalibration* module() const { return m_calibration; }
    InstrumentProfile const& profile() const { return m_profile; }
    QString instrumentFile() const { return m_settings.instrumentFile; }
    LonSimulator& lon() { return m_lon; }
    ParameterService& parameters() { return m_parameters; }
    StateMachine& stateMachine() { return m_stateMachine; }
    PrintService& print() { return m_print; }
    SystemService& system() { return m_system; }
    // The other modules of the instrument, as the bench plays them.
    ModuleJournal& journal() { return m_journal; }
    StickModule& stick() { return m_stick; }
    DcSource& dcSource() { return m_dcSource; }
    IsoStartReceiver& isoStart() { return m_isoStart; }
    PrintOutput& printOutput() { return m_printOutput; }
    CalibrationSession& session() { return m_session; }
    // The calibration history, open from setUp() on, and the limits its drift is judged by.
    HistoryStore& history() { return m_history; }
    DriftLimits const& driftLimits() const { return m_limits; }
    // A session's drift since the instrument's last calibration in the history.
    SessionDrift driftOf(SessionRecord const& session) const { return SessionDrift::of(session, m_history, m_limits); }
    SessionDrift sessionDrift() const { return driftOf(m_session.record()); }
    // Notes a report written of a session in the history, beside the session
    // stored from its journal; a session not stored is not noted. A failure
    // is a notice: the report itself is written.
    void recordReport(SessionRecord const& session, QString const& file);
    // The serial number in the configuration store; empty when none.
    QString serialNumber() const;

    // Default files in the user's data folder.
    static QString defaultInstrumentFile(QString const& profileName);
    static QString defaultConfigFile();
    static QString defaultLogFile();
    static QString defaultStickDirectory();
    static QString defaultOutputDirectory();

    // Runs the deferred deletions that deleteLater scheduled.
    static void flushDeferredDeletes();

signals:
    // A file the host writes on its own could not be written; the message names it.
    void fileFailed(QString const& message);
    // The chosen faults or the refusal of writes changed.
    void faultsChanged();
    // The module runs on another instrument (profile, node memory file).
    void instrumentChanged();
    // A closed session was stored in the calibration history.
    void historyChanged();
    // Something the user should know that is no failure of the run.
    void notice(QString const& message);

private:
    void reportFileFailure(QString const& message);
    // The instrument takes no changes until `until` (for example "the log can be written").
    void refuseWrites(QString const& message, QString const& until);
    void refuseLogWrites(QString const& message);
    // Locks the node memory `file` into *lock; false with errorString().
    bool lockInstrument(QString const& file, QScopedPointer<QLockFile>* lock);
    // The module's part of stop(): the session ends, the page goes, the module
    // shuts down and is released.
    void stopModule();
    // The profile and node memory on the simulator, its answers on.
    bool startInstrument();
    // The chosen faults with the refusal of writes on the simulator.
    void applyFaults();
    bool checkOutputFile(QString const& file, char const* what);
    // The settings with the default files and folders filled in.
    Settings withDefaults(Settings settings) const;
    // Where a path leads: links followed, "." and ".." gone; a path that does
    // not exist yet leads where its folder does.
    static QString resolvedPath(QString const& path);
    bool fail(QString const& message);
    bool prepareInstrument();
    bool checkDependencies();
    bool storeSerialNumber(QString const& serial);
    // A closed session goes into the history whole; when it cannot, its
    // journal file stays the record and the failure says how to store it later.
    void storeSession();
    // Hands the module the other modules' callbacks; again after each state
    // change, since a network type 0 instrument makes its nodes only then.
    void registerCallbacks();

    InstrumentProfile m_profile;
    Settings m_settings;
    QString m_error;
    QStringList m_report;
    ModuleRegistry m_registry;
    LonSimulator m_lon;
    ParameterService m_parameters;
    StateMachine m_stateMachine;
    PrintService m_print;
    SystemService m_system;
    ModuleJournal m_journal;
    StickModule m_stick;
    DcSource m_dcSource;
    IsoStartReceiver m_isoStart;
    TestFacilityReceiver m_testFacility;
    PrintOutput m_printOutput;
    CalibrationSession m_session;
    HistoryStore m_history;
    DriftLimits m_limits;
    // Why the session closed by stop() was not stored; empty when it was.
    QString m_storeFailure;
    // The sessions stored in the history: the digest of each journal file.
    QHash<QString, QByteArray> m_storedJournals;
    QScopedPointer<PluginLoader> m_loader;
    QScopedPointer<IModule> m_module;
    ILonCalibration* m_calibration = nullptr;
    MenuStrip* m_menu = nullptr;
    bool m_started = false;
    QScopedPointer<QLockFile> m_lock;
    QStringList m_fileFailures;
    QStringList m_notices;
    LonSimulator::Faults m_faults;
    QString m_writeRefusal;
    // Node memory files by profile, the starting one included.
    QHash<QString, QString> m_instrumentFiles;
};
