#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include "history/CalibrationEntry.h"
#include "history/RecordsLocation.h"

class QIODevice;

// The calibration history: every instrument by its serial number, each of
// its calibrations with the values found and left and a session's journal,
// in SQLite or in a PostgreSQL database that many benches share. The schema
// is created and migrated here (a schema version table; a newer schema than
// this program knows is refused). Every write is one transaction: a failed
// write is a message and nothing half-stored. Rows are only ever inserted,
// so a bench's database role needs INSERT and SELECT and nothing more.
class HistoryStore
{
    Q_DECLARE_TR_FUNCTIONS(HistoryStore)

public:
    // The schema this program creates and reads.
    static constexpr int SchemaVersion = 3;
    static constexpr int DefaultIntervalMonths = 12;
    // The role a bench connects as on a shared PostgreSQL database; the
    // schema grants it INSERT and SELECT.
    static char const* const BenchRole;

    HistoryStore();
    ~HistoryStore();
    HistoryStore(HistoryStore const&) = delete;
    HistoryStore& operator=(HistoryStore const&) = delete;

    // Opens (creates, migrates) the store; false with *error naming the store
    // and the cause. schemaVersion below SchemaVersion stops the creation or
    // migration there (for tests of the migration).
    bool open(RecordsLocation const& location, QString* error, int schemaVersion = SchemaVersion);
    void close();
    bool isOpen() const;
    RecordsLocation const& location() const { return m_location; }
    // The schema version the open store holds.
    int schemaVersion() const;

    enum class Added
    {
        Stored,
        AlreadyStored // the same content (digest) was stored before
    };
    // Stores an entry whole in one transaction; false with *error and nothing stored.
    bool add(CalibrationEntry const& entry, Added* added, QString* error);

    struct InstrumentRow
    {
        QString serial;
        // Each as its latest calibration that names one has it; else as first seen.
        QString profile;
        QString hardwareVersion;
        QDateTime lastCalibration; // invalid: none yet
        int intervalMonths = DefaultIntervalMonths;
        QDate due; // invalid without a calibration
        int calibrations = 0;
    };
    bool instruments(QList<InstrumentRow>* rows, QString* error) const;
    // One instrument; false with *error for an unknown serial.
    bool instrument(QString const& serial, InstrumentRow* row, QString* error) const;

    struct CalibrationRow
    {
        qint64 id = 0;
        CalibrationEntry::Kind kind = CalibrationEntry::Kind::Session;
        QDateTime started;
        QDateTime ended;
        QString user;
        QString source;
        QString reason;
        int values = 0;
        QStringList changedKeys; // found differs from left
    };
    // Oldest first; false with *error for an unknown serial.
    bool calibrations(QString const& serial, QList<CalibrationRow>* rows, QString* error) const;

    struct DriftPoint
    {
        qint64 calibration = 0;
        QDateTime started;
        CalibrationEntry::Kind kind = CalibrationEntry::Kind::Session;
        std::optional<qint64> found;
        std::optional<qint64> left;
    };
    // One key at each calibration that holds it, oldest first; false with
    // *error for an unknown serial or a key no calibration of it holds.
    bool drift(QString const& serial, QString const& key, QList<DriftPoint>* points, QString* error) const;

    // The values left at the instrument's latest calibration before `before`
    // (all when invalid); an empty map when there is none.
    bool lastValuesLeft(QString const& serial, QDateTime const& before, QMap<QString, qint64>* values,
        QDateTime* when, QString* error) const;

    // The calibration interval of an instrument from now on (a new row: the
    // latest counts); false with *error for an unknown serial or months < 1.
    bool setInterval(QString const& serial, int months, QString* error);

    // A report written of the calibration stored from the content with this
    // digest; false with *error when no such calibration is stored.
    bool addReport(QByteArray const& digest, QString const& file, QString* error);

    // Every value of every calibration, one row each, with a header line, as
    // CSV (RFC 4180, UTF-8); false with *error.
    bool writeCsv(QIODevice* device, QString* error) const;

    // "due" when the due date is within a month of today, "overdue" when it
    // has passed, else empty.
    static QString dueState(QDate const& due, QDate const& today);

    // Tests: the next add() fails after this many of its statements, so a
    // failure in the middle of the transaction can be seen (0: never).
    void failAddAfterStatements(int statements) { m_failAfter = statements; }

private:
    struct Private;
    Private* d = nullptr;
    RecordsLocation m_location;
    int m_failAfter = 0;
};
