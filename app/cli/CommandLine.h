#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include "history/RecordsLocation.h"

// The workbench's command line. Actions keep the order they were given in,
// which QCommandLineParser cannot tell, so the arguments are read here from a
// table of options.
class CommandLine
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    static constexpr int kMaxIntervalMonths = 120;

    struct Action
    {
        enum Kind
        {
            ListProfiles,
            Export,
            Import,
            LoadFromStick,
            Preview,
            Set,
            Print,
            PrintInfo,
            VlfSetPoint,
            Press,
            Type,
            Revert,
            Screenshots,
            CheckWindow
        };
        Kind kind;
        QString argument;
    };

    // A file an action's argument names, with its option.
    struct FileArgument
    {
        QString option; // e.g. "--export"
        QString path;
        bool onStick = false; // a name without a folder is a file on the stick
    };

    // The arguments without the program name; false with errorString() on bad input.
    bool parse(QStringList const& arguments);
    QString errorString() const { return m_error; }

    bool helpRequested() const { return m_help; }
    bool versionRequested() const { return m_version; }
    // The --language code; empty: the system's.
    QString language() const { return m_language; }
    // Headless because asked for or because an action was given, unless an
    // action needs the window on the display.
    bool headless() const
    {
        return m_headless || hasHistoryCommands()
            || ((!m_actions.isEmpty() || !m_diff.isEmpty() || !m_sessionReport.isEmpty()) && !needsDisplay());
    }
    bool needsDisplay() const;
    // Whether anything needs the plug-in and the simulated instrument.
    bool needsHost() const;

    QString profile() const { return m_profile; }
    QString instrumentFile() const { return m_instrument; }
    QString configFile() const { return m_config; }
    QString logFile() const { return m_log; }
    QString pluginFile() const { return m_plugin; }
    QString faults() const { return m_faults; }
    // The two documents of --diff; empty without it.
    QStringList diffFiles() const { return m_diff; }
    QString stickDirectory() const { return m_stick; }
    QString outputDirectory() const { return m_output; }
    QString serialNumber() const { return m_serial; }
    // Empty: the login name.
    QString user() const { return m_user; }
    // The screen the window is laid out for; empty: the display's.
    QSize screenSize() const { return m_screenSize; }
    // The PDF of the run's calibration session; empty without --session-report.
    QString sessionReport() const { return m_sessionReport; }
    bool confirmAll() const { return m_confirm == QLatin1String("all"); }
    QList<Action> const& actions() const { return m_actions; }
    // What the run writes (files, and the folder of --screenshots), and what it loads.
    QList<FileArgument> writtenFiles() const { return files(true); }
    QList<FileArgument> loadedFiles() const { return files(false); }

    // The calibration history (--records, else the default) and the limits its drift is judged by.
    RecordsLocation records() const;
    QString limitsFile() const { return m_limits; }
    // Commands on the history alone; they run without the instrument.
    bool hasHistoryCommands() const;
    QStringList ingestDocuments() const { return m_ingest; }
    QStringList ingestJournals() const { return m_ingestJournals; }
    // The date of the documents --ingest stores; invalid: each file's own.
    QDate ingestDate() const { return m_date; }
    // --history: every instrument, or the one its serial names.
    bool historyRequested() const { return m_history; }
    QString historySerial() const { return m_historySerial; }
    // --drift KEY; the empty key is a key of the catalogue too.
    bool driftRequested() const { return m_driftGiven; }
    QString driftKey() const { return m_drift; }
    QString historyCsvFile() const { return m_historyCsv; }
    // 0 without --interval-months.
    int intervalMonths() const { return m_intervalMonths; }

    static QString helpText();

private:
    bool apply(int option, QString const& value);
    bool checkHistory();
    QList<FileArgument> files(bool written) const;

    QString m_error;
    bool m_help = false;
    bool m_version = false;
    QString m_language;
    bool m_headless = false;
    QString m_profile;
    QString m_instrument;
    QString m_config;
    QString m_log;
    QString m_plugin;
    QString m_faults;
    QStringList m_diff;
    QString m_stick;
    QString m_output;
    QString m_serial;
    QString m_user;
    QSize m_screenSize;
    QString m_sessionReport;
    QString m_confirm;
    QList<Action> m_actions;
    RecordsLocation m_records;
    bool m_recordsGiven = false;
    QString m_limits;
    QStringList m_ingest;
    QStringList m_ingestJournals;
    QDate m_date;
    bool m_history = false;
    QString m_historySerial;
    bool m_driftGiven = false;
    QString m_drift;
    QString m_historyCsv;
    int m_intervalMonths = 0;
};
