#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>

#include "app/session/SessionRecord.h"
#include "history/DriftLimits.h"

class HistoryStore;

// How far a session moved each constant of its instrument since the
// instrument's last calibration in the history: the value left then, the
// value left now, the step between, judged by the drift limits. The session
// report lists the keys whose step passes a band.
class SessionDrift
{
    Q_DECLARE_TR_FUNCTIONS(SessionDrift)

public:
    enum class Outcome
    {
        NotJudged, // no history to ask (no store, no serial number): the report says nothing
        NoLimits,
        NoEarlierCalibration,
        Judged, // steps holds the keys beyond a band, possibly none
        Unreadable // the history could not be read; error says why
    };

    struct Step
    {
        QString key; // the export key; empty for the value the module exports under an empty key
        QDateTime lastCalibration;
        qint64 last = 0;
        qint64 now = 0;
        qint64 step = 0;
        DriftLimits::Level level = DriftLimits::Level::Within;
    };

    SessionDrift() = default;
    SessionDrift(Outcome outcome, QList<Step> steps, QDateTime const& lastCalibration, QString const& error = QString())
        : m_outcome(outcome)
        , m_steps(std::move(steps))
        , m_lastCalibration(lastCalibration)
        , m_error(error)
    { }

    // The session's values left (its values now while it is open) against the
    // instrument's latest calibration before the session started.
    static SessionDrift of(SessionRecord const& session, HistoryStore const& store, DriftLimits const& limits);

    Outcome outcome() const { return m_outcome; }
    QList<Step> const& steps() const { return m_steps; }
    QDateTime lastCalibration() const { return m_lastCalibration; }
    QString error() const { return m_error; }
    // The line the report gives when no key is listed; empty when some are, or nothing was judged.
    QString summary() const;

private:
    Outcome m_outcome = Outcome::NotJudged;
    QList<Step> m_steps;
    QDateTime m_lastCalibration;
    QString m_error;
};
