#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include "data/LonCalibrationTypes.h"

// What one calibration session holds: who and what it was done on, the values
// found when calibration mode was switched on and left when it was switched
// off, and what happened in between. The Session panel and the session
// report read it; CalibrationSession fills it.
struct SessionRecord
{
    struct Identity
    {
        QString profile; // the instrument profile's name
        QString description; // its one-line description
        QString hardwareVersion;
        QString serialNumber; // empty when none is stored
    };

    // One journal line in a readable form, as the panel lists it and the report prints it.
    struct Entry
    {
        QDateTime time;
        QString kind; // "write", "log", "stick", "answer", "revert", "start", "end", ...
        QString text;
        // The line's own fields beside these (a write's keys and bytes, an
        // outcome's answer), as the journal file has them.
        QJsonObject fields{};
    };

    Identity identity;
    QString id; // unique to the session; every journal line carries it
    QString user;
    QDateTime started;
    QDateTime ended; // invalid while the session is open
    // Values by parameter number (LonCalibrationTypes::CalibrationParameters),
    // as the nodes held them, read back: found when the session opened, left
    // when it closed (while open: found, changed by every write a node took).
    QMap<int, QString> asFound;
    QMap<int, QString> asLeft;
    // Variables that did not answer in full when the values were read; their
    // values are missing from asFound or asLeft.
    QStringList notReadAtStart;
    QStringList notReadAtEnd;
    // Parameters whose latest write a node refused: the node keeps its value.
    QSet<int> refused;
    QList<Entry> journal;
    QString journalFile;

    bool isOpen() const { return started.isValid() && !ended.isValid(); }

    // The parameters found whose value the nodes hold now is another. A value
    // read only after the start was not found, and is no change.
    QList<int> changedKeys() const
    {
        QList<int> changed;
        for (auto it = asFound.cbegin(); it != asFound.cend(); ++it) {
            if (asLeft.contains(it.key()) && asLeft.value(it.key()) != it.value())
                changed << it.key();
        }
        return changed;
    }

    // A time as journals keep it: ISO 8601 with its UTC offset, "+00:00" too.
    static QString isoTime(QDateTime const& time)
    {
        return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + offsetText(time);
    }
    // A time as a person reads it, with its UTC offset: "2026-03-04 09:15:30 +01:00".
    static QString shownTime(QDateTime const& time)
    {
        return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + offsetText(time);
    }
    static QString offsetText(QDateTime const& time)
    {
        int const offset = time.offsetFromUtc();
        int const minutes = qAbs(offset) / 60;
        return QStringLiteral("%1%2:%3")
            .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
            .arg(minutes / 60, 2, 10, QLatin1Char('0'))
            .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    }

    // The parameters found whose value now is another: what a revert writes back.
    static QList<int> notAsFound(QMap<int, QString> const& found, QMap<int, QString> const& now)
    {
        QList<int> differing;
        for (auto it = found.cbegin(); it != found.cend(); ++it) {
            if (now.value(it.key()) != it.value())
                differing << it.key();
        }
        return differing;
    }

    // A journal entry's kind as a person reads it, in the workbench's language;
    // the journal file keeps the kind as it is. A kind not listed is shown as it is.
    static QString kindText(QString const& kind)
    {
        static constexpr struct
        {
            char const* source;
            char const* comment;
        } kKinds[] = {
            QT_TRANSLATE_NOOP3("SessionRecord", "start", "kind of a session journal entry"),
            QT_TRANSLATE_NOOP3("SessionRecord", "end", "kind of a session journal entry"),
            QT_TRANSLATE_NOOP3("SessionRecord", "log", "kind of a session journal entry"),
            QT_TRANSLATE_NOOP3("SessionRecord", "write", "kind of a session journal entry"),
            QT_TRANSLATE_NOOP3("SessionRecord", "outcome", "kind of a session journal entry"),
            QT_TRANSLATE_NOOP3("SessionRecord", "module", "kind of a session journal entry"),
            QT_TRANSLATE_NOOP3("SessionRecord", "answer", "kind of a session journal entry"),
            QT_TRANSLATE_NOOP3("SessionRecord", "revert", "kind of a session journal entry"),
        };
        for (auto const& known : kKinds) {
            if (kind == QLatin1String(known.source))
                return QCoreApplication::translate("SessionRecord", known.source, known.comment);
        }
        return kind;
    }

    // A parameter's export key as the panel and the report show it; the value
    // the module exports under an empty key is named by its number.
    static QString keyLabel(int parameter)
    {
        QString const key = LonCalibrationTypes::calibrationParameterKey(
            static_cast<LonCalibrationTypes::CalibrationParameters>(parameter));
        return key.isEmpty() ? QStringLiteral("#%1").arg(parameter) : key;
    }
};
