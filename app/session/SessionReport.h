#pragma once

#include <QCoreApplication>
#include <QString>

#include "app/session/SessionDrift.h"
#include "app/session/SessionRecord.h"

// The printed record of one calibration session: who, what and when, the
// values as found and as left side by side, the constants that moved beyond
// a drift limit since the instrument's last calibration, and the journal.
class SessionReport
{
    Q_DECLARE_TR_FUNCTIONS(SessionReport)

public:
    // Draws the session onto A4 pages and writes the PDF whole or not at all;
    // false with *error naming the file and the cause. A drift that was not
    // judged leaves its section out.
    static bool write(
        SessionRecord const& session, QString const& path, QString* error, SessionDrift const& drift = SessionDrift());
};
