#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One calibration of one instrument as the history keeps it: a session of the
// workbench (read from its journal) or a calibration document an instrument
// exported. Values are kept by their export key; a value the nodes did not
// give in full is absent and flagged as not read.
struct CalibrationEntry
{
    enum class Kind
    {
        Session, // a calibration session of the workbench
        Document // a calibration document exported by an instrument
    };

    struct Instrument
    {
        QString serial; // never empty in a stored entry
        QString profile; // empty when unknown (a document names none)
        QString hardwareVersion; // empty when unknown
    };

    struct Value
    {
        QString key; // the export key; the value the module exports under an empty key keeps it
        std::optional<qint64> found;
        std::optional<qint64> left;
        bool foundNotRead = false; // its variable did not answer in full at the start
        bool leftNotRead = false; // ... at the end
    };

    struct JournalLine
    {
        QDateTime time;
        QString kind; // "start", "write", "outcome", "log", "end", ...
        QString text;
        QByteArray json; // the line as the journal file has it
    };

    Instrument instrument;
    Kind kind = Kind::Session;
    QDateTime started; // with its UTC offset
    QDateTime ended; // a document: the same as started
    QString user;
    QString source; // the journal or document file it was read from
    QString reason; // why it was done; empty when nobody said
    // SHA-256 (hex) of the source's content: the same journal or document
    // given twice is recognised by it and stored once.
    QByteArray digest;
    QList<Value> values;
    QList<JournalLine> journal; // a session's lines, in order; empty for a document
    QStringList reports; // report files written for it
};
