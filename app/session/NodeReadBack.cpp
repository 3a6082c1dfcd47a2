/*
 * Polls, in rounds, every instrument variable the module listens to apart from live measurements,
 * until all have answered in full or the round limit is reached. Each round polls only the
 * variables that missed in the round before. The simulator's record of missed polls is cleared
 * first and after every round, so each round's misses are only its own.
 */
#include "app/session/NodeReadBack.h"

#include <QElapsedTimer>
#include <algorithm>

#include "sim/InstrumentProfile.h"
#include "sim/LonSimulator.h"

NodeReadBack::Result NodeReadBack::run(LonSimulator& lon, InstrumentProfile const& profile, int rounds, int timeoutMs)
{
    Result result;
    QElapsedTimer clock;
    clock.start();
    // The calibration records: what the module listens to, less the live measurements.
    QList<unsigned short> const registered = lon.listenedVariables();
    QList<unsigned short> const measurements = lon.measurements();
    QList<unsigned short> wanted;
    for (unsigned short const id : profile.variables.keys()) {
        if (registered.contains(id) && !measurements.contains(id))
            wanted << id;
    }
    std::sort(wanted.begin(), wanted.end());

    // Discards misses left from earlier traffic before the first round.
    missedPolls(lon);
    while (result.rounds < rounds && !wanted.isEmpty()) {
        ++result.rounds;
        for (unsigned short const id : qAsConst(wanted))
            lon.pollNV(id);
        bool const answered = lon.waitUntilIdle(timeoutMs, QEventLoop::ExcludeUserInputEvents);
        QList<unsigned short> missedIds;
        // Replaced each round, so only the last round's misses are reported.
        result.missing = missedPolls(lon, &missedIds);
        if (!answered) {
            // Answers still on their way when the time is up count as missing.
            result.missing << tr("no answer within %1 s").arg(timeoutMs / 1000);
            break;
        }
        wanted = missedIds;
    }
    result.complete = result.missing.isEmpty();
    result.elapsedMs = clock.elapsed();
    return result;
}

QString NodeReadBack::variableText(unsigned short nvId)
{
    // For example 0x127a gives "0x127a (node 18)": the high byte 0x12 is the node.
    return tr("0x%1 (node %2)")
        .arg(QString::number(nvId, 16).rightJustified(4, QLatin1Char('0')), QString::number(nvId >> 8));
}

QStringList NodeReadBack::missedPolls(LonSimulator& lon, QList<unsigned short>* ids)
{
    QList<LonSimulator::PollOutcome> const missed = lon.missedPolls();
    lon.clearPollOutcomes();
    QStringList rows;
    for (LonSimulator::PollOutcome const& outcome : missed) {
        QString const id = variableText(outcome.nvId);
        if (outcome.kind == LonSimulator::PollOutcome::Short)
            rows << tr("%1 answered %2 of %3 bytes")
                        .arg(id, QString::number(outcome.bytes), QString::number(outcome.expected));
        else
            rows << tr("%1 did not answer").arg(id);
        // Keeps each variable once even when it missed several polls.
        if (ids != nullptr && !ids->contains(outcome.nvId))
            ids->append(outcome.nvId);
    }
    rows.removeDuplicates();
    return rows;
}
