/*
 * Compares each value a session left with the value the same instrument was left at in its latest
 * earlier calibration in the history, and keeps only steps that the drift limits place outside the
 * Within band. Each early return sets the outcome that tells the report why nothing was judged.
 * summary() words that outcome for the report.
 */
#include "app/session/SessionDrift.h"

#include <QMap>
#include <limits>

#include "data/LonCalibrationTypes.h"
#include "history/HistoryStore.h"

SessionDrift SessionDrift::of(SessionRecord const& session, HistoryStore const& store, DriftLimits const& limits)
{
    SessionDrift drift;
    QString const serial = session.identity.serialNumber;
    // With no serial number or no open store, the outcome stays NotJudged and the report shows no
    // drift section.
    if (serial.isEmpty() || !store.isOpen())
        return drift;
    if (limits.isEmpty()) {
        drift.m_outcome = Outcome::NoLimits;
        return drift;
    }
    QMap<QString, qint64> before;
    QString error;
    // Asks for the values left by the last calibration before this session's start, so the session
    // itself is never its own baseline.
    if (!store.lastValuesLeft(serial, session.started, &before, &drift.m_lastCalibration, &error)) {
        drift.m_outcome = Outcome::Unreadable;
        drift.m_error = error;
        return drift;
    }
    if (before.isEmpty()) {
        drift.m_outcome = Outcome::NoEarlierCalibration;
        return drift;
    }
    drift.m_outcome = Outcome::Judged;
    // Parameters are keyed by number in the session but by export key in the history, so each is
    // converted before the lookup.
    for (auto it = session.asLeft.cbegin(); it != session.asLeft.cend(); ++it) {
        QString const key = LonCalibrationTypes::calibrationParameterKey(
            static_cast<LonCalibrationTypes::CalibrationParameters>(it.key()));
        auto const last = before.constFind(key);
        bool isNumber = false;
        qint64 const now = it.value().trimmed().toLongLong(&isNumber);
        // Keys absent from the history and values that are not whole numbers are skipped, not
        // judged.
        if (last == before.cend() || !isNumber)
            continue;
        qint64 step = 0;
        // A step too large to count is beyond any band.
        if (__builtin_sub_overflow(now, last.value(), &step))
            step = now > last.value() ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        DriftLimits::Level const level = limits.level(key, step);
        if (level != DriftLimits::Level::Within)
            drift.m_steps.append({key, drift.m_lastCalibration, last.value(), now, step, level});
    }
    return drift;
}

QString SessionDrift::summary() const
{
    switch (m_outcome) {
    case Outcome::NotJudged:
        return QString();
    case Outcome::NoLimits:
        return tr("no limits given");
    case Outcome::NoEarlierCalibration:
        return tr("no earlier calibration of this instrument in the history");
    case Outcome::Judged:
        // Judged with listed steps returns empty, since the table already speaks for itself.
        return m_steps.isEmpty() ? tr("no change passes a limit") : QString();
    case Outcome::Unreadable:
        return tr("the history could not be read: %1").arg(m_error);
    }
    return QString();
}
