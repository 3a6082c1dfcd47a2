#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

#include "app/modules/StickLoad.h"
#include "app/session/SessionRecord.h"
#include "sim/LonSimulator.h"

class ILonCalibration;
class InstrumentProfile;
class LoggingCtrl;
class ModuleJournal;
class QAbstractButton;
class QWidget;
class StickModule;

// A calibration session, built around the module from what it exports and
// what the bus carries. It opens before the first change to the instrument
// (calibration mode switched on, a load handed to the module, an action of the
// command line, at the latest the first write itself), with every node read
// back as the values found, and closes when calibration mode is switched off
// (or the workbench stops), with every node read back as the values left. In
// between it journals every write to a node before the node takes it (bytes
// before and sent, the export keys it changes) and whether the node took it,
// every service log line, what the other modules saw and every answer to the
// load prompts. The journal is a new file of JSON lines beside the node
// memory, each line synced as it happens.
class CalibrationSession : public QObject
{
    Q_OBJECT

public:
    // What a session records and reads, handed in by whoever runs the module.
    struct Sources
    {
        InstrumentProfile const& profile; // the instrument, and the variables its nodes hold
        LonSimulator& lon; // every send, as it happens, and the node memory
        LoggingCtrl& serviceLog; // the module's switch on and off, and every other line
        ModuleJournal& events; // what the other modules saw
        StickModule& stick; // a revert hands the values found over as the stick does
        std::function<ILonCalibration*()> module; // the running module (its export), or null
        std::function<QString()> serialNumber; // empty when none is stored
        std::function<QString()> memoryFile; // the node memory file; journals lie beside it
    };

    explicit CalibrationSession(Sources const& sources, QObject* parent = nullptr);
    ~CalibrationSession() override;

    // Who is named in the journal and the report.
    void setUser(QString const& user) { m_user = user; }
    QString user() const { return m_user; }
    static QString defaultUser();

    // Follows the running module from now on; detach() stops that and closes an open session.
    void attach();
    void detach();

    bool isOpen() const { return m_record.isOpen(); }
    // Whether a session was opened since attach(), open or closed.
    bool hasSession() const { return m_record.started.isValid(); }
    // Opens a session when none is open, before anything changes the
    // instrument; false with *error when its journal cannot be written (then
    // nothing may change).
    bool begin(QString* error);
    // The latest session; while it is open its as-left values are the values now.
    SessionRecord record() const;
    // The values the nodes hold now as far as the session knows (found,
    // changed by the writes they took), by parameter number.
    QMap<int, QString> valuesNow() const;
    // Every node read back: the values they hold now. *missing names what did not answer.
    QMap<int, QString> readBack(QStringList* missing = nullptr);

    // Writes the as-found values back through the module's own load path,
    // every differing value confirmed, and journals it. False with *error when
    // there is no open session, nothing differs or a node holds another value after.
    // progress sees the load dialog's lines as StickLoad tells them.
    bool revertToAsFound(QWidget* mainWindow, QString* error, StickLoad::Progress const& progress = nullptr);

signals:
    void opened();
    void closed();
    void journalled(SessionRecord::Entry const& entry);
    // The journal could not be written; the message names the file and the cause.
    void journalFailed(QString const& message);

private:
    // readBack: the nodes are read first; without, the module's values are taken as they are.
    bool open(bool readBack);
    void close();
    void onServiceLogged(QString const& text);
    // Before a node takes a write: its journal line, on disk, or the write is not made.
    bool writeAhead(unsigned short nvId, QByteArray const& bytes);
    // After: whether the node took it.
    void onBusRecord(LonSimulator::Record const& record);
    // Values read for the first time since the session opened were found, not changed.
    void takeLateReads();
    void onModuleEvent(QString const& line);
    // Follows the answers to the module's load prompts.
    void watchLoadPrompt();
    void onAnswer(QAbstractButton* button);
    QString exportText() const;
    static QMap<int, QString> parseExport(QString const& text);
    static QJsonObject valuesObject(QMap<int, QString> const& values);
    // One journal line: kept in the record, appended to the file, announced.
    // False when it could not be written.
    bool journal(QString const& kind, QString const& text, QJsonObject fields = QJsonObject());
    // Creates the session's journal as a new file; false with *error.
    bool createJournalFile(QString* error);
    static QString nvText(unsigned short nvId);

    Sources m_sources;
    QString m_user;
    bool m_attached = false;
    SessionRecord m_record;
    QString m_asFoundText;
    // The node memory as the session saw it last, by poll identifier: the
    // bytes before a write, without asking the simulator mid-send.
    QHash<unsigned short, QByteArray> m_memory;
    // What the nodes hold as far as the session knows: the values found,
    // changed by every write a node took.
    QMap<int, QString> m_held;
    // The write on its way: the keys it changes, with their values after.
    struct PendingWrite
    {
        unsigned short nvId = 0;
        QMap<int, QString> changes;
    };
    PendingWrite m_pending;
    // Parameters the session wrote: a value not found, then seen, was written, not read late.
    QSet<int> m_written;
    bool m_journalBroken = false;
    QString m_openError;
    QList<QMetaObject::Connection> m_connections;
};
