#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "app/session/SessionRecord.h"

// The session journal in words, the same for the Session panel and the
// traffic view: a write names every value it changes ("U-mains Offset 3 → 7")
// and says what the node did with it, as its outcome line tells; the bytes
// are kept apart for whoever asks for them.
class JournalText
{
    Q_DECLARE_TR_FUNCTIONS(JournalText)

public:
    // What became of a write. Unknown: no outcome line follows it, so it
    // cannot be said that the node took it.
    enum class Outcome
    {
        Unknown,
        Taken,
        Refused
    };

    // One value a write changes, by export key, as the write's line has it.
    struct Change
    {
        QString key;
        QString before;
        QString after;
    };

    // A line to show. A write gives one per value it changes, or one for its
    // variable when it changes none.
    struct Line
    {
        QDateTime time;
        QString kind; // the journal's kind: "write", "log", ...
        QString key; // the export key a write's line is about; empty on other lines
        QString text; // in words; a write's without its outcome
        QString bytes; // a write's variable and bytes, before and sent; empty on other lines
    };

    static QList<Line> lines(SessionRecord::Entry const& entry);

    static bool isWrite(SessionRecord::Entry const& entry);
    static bool isOutcome(SessionRecord::Entry const& entry);
    // The variable a write or an outcome is about, "0x127a"; empty on other lines.
    static QString variable(SessionRecord::Entry const& entry);
    // What an outcome line says; Unknown for any other line.
    static Outcome outcome(SessionRecord::Entry const& entry);
    // What the node holds after a write, as the outcome line says: "the node
    // holds 07 fe"; empty when the line does not know.
    static QString heldBytes(SessionRecord::Entry const& entry);

    // The values a write line changes; none for any other line.
    static QList<Change> changes(QJsonObject const& fields);
    // "U-mains Offset 3 → 7".
    static QString changeText(Change const& change);
    // Changes and what became of them: "U-mains Offset 3 → 7, taken".
    static QString withOutcome(QStringList const& changes, Outcome outcome);
    static QString outcomeText(Outcome outcome);

    // A time as the panels show it: the journal's local clock, to the millisecond.
    static QString clock(QDateTime const& time);

    // Whether an export key, or the display name of its parameter, contains the text (any case).
    static bool keyMatches(QString const& key, QString const& text);
    // Hex as the journal keeps it ("07fe01"), spaced to read ("07 fe 01").
    static QString spacedHex(QString const& hex);
};
