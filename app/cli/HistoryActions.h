#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include "history/DriftLimits.h"
#include "history/HistoryStore.h"

class CommandLine;
class QTextStream;

// The command line's history commands, run on the calibration history alone
// (no instrument): documents and journals stored, an instrument's interval
// set, then instruments, calibrations and drift printed as aligned text, and
// every value written as CSV. A failed command does not stop the others; each
// failure is kept for errors().
class HistoryActions
{
    Q_DECLARE_TR_FUNCTIONS(HistoryActions)

public:
    enum Status
    {
        Success = 0,
        Failure = 1,
        UsageError = 2 // an output that would overwrite one of the run's own files
    };

    explicit HistoryActions(QTextStream& out);

    int run(CommandLine const& line);
    // Each failure, naming the store or the file and the cause.
    QStringList errors() const { return m_errors; }

private:
    bool checkOutputs(CommandLine const& line);
    void ingestDocument(QString const& path, CommandLine const& line);
    void ingestJournal(QString const& path, CommandLine const& line);
    void store(CalibrationEntry const& entry, QString const& path);
    void setInterval(QString const& serial, int months);
    void listInstruments();
    void listCalibrations(QString const& serial);
    void showDrift(QString const& serial, QString const& key);
    void writeCsv(QString const& path);
    void fail(QString const& message) { m_errors.append(message); }

    QTextStream& m_out;
    HistoryStore m_store;
    DriftLimits m_limits;
    QString m_limitsFile;
    QStringList m_errors;
};
