#pragma once

#include <QCoreApplication>
#include <QString>

#include "history/CalibrationEntry.h"

// A calibration session's journal file (JSON lines, as the workbench writes
// them) read into a history entry: identity, user and times from its start
// line, values found from the start, left from the end line, every line kept.
// A journal cut short (no end line: the bench was killed) is stored as it
// stands, its values left taken from the start and the writes the nodes took.
class JournalIngest
{
    Q_DECLARE_TR_FUNCTIONS(JournalIngest)

public:
    // A journal is a few hundred kilobytes; far larger is refused.
    static constexpr qint64 MaxBytes = 64 * 1024 * 1024;

    // serial replaces an empty serial of the journal (a bench that stored
    // none); a different serial than the journal's is refused. False with
    // *error naming the file and the cause.
    static bool read(QString const& path, QString const& serial, CalibrationEntry* entry, QString* error);
};
