#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include "app/modules/StickLoad.h"

class InstrumentProfile;
class LonSimulator;

// Reads every node back over the bus: each variable of the instrument that
// the module listens to is polled, the answers go to the module as any answer
// does, and what did not answer in full is polled again, a bounded number of
// rounds. Afterwards the module's export holds what the nodes hold, except
// for the variables named as missing. The module's own refresh shows records
// it already holds without asking the node; this always asks.
class NodeReadBack
{
    Q_DECLARE_TR_FUNCTIONS(NodeReadBack)

public:
    struct Result
    {
        bool complete = false; // every variable answered in full
        QStringList missing; // "0x1375 (node 19) did not answer", one row per variable
        int rounds = 0;
        qint64 elapsedMs = 0;
    };

    // A person's taps in the window wait until the answers are in.
    // timeoutMs: how long the instrument may take to answer one round.
    static Result run(LonSimulator& lon, InstrumentProfile const& profile, int rounds = DefaultRounds,
        int timeoutMs = StickLoad::AnswerTimeoutMs);

    // The polls that were not answered in full since the last call, one row
    // per variable; the simulator's list of them is cleared.
    static QStringList missedPolls(LonSimulator& lon, QList<unsigned short>* ids = nullptr);
    // A network variable as the run's messages name it: "0x127a (node 18)".
    static QString variableText(unsigned short nvId);

    // A variable lost every time in eight rounds is not there to be read.
    static constexpr int DefaultRounds = 8;
};
