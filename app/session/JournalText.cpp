/*
 * Turns session journal entries into the text the Session panel and the traffic view show, reading
 * only an entry's kind, time, text and JSON fields. lines() is the main path: a write entry
 * becomes one Line per changed export key, all sharing the spaced before and sent bytes, and every
 * other kind becomes one prefixed Line. The remaining helpers pull single facts out of write and
 * outcome entries (variable, outcome, held bytes, changes) and word them, so callers can pair a
 * write's lines with its later outcome line.
 */
#include "app/session/JournalText.h"

#include <QJsonArray>
#include <QJsonValue>

#include "data/LonCalibrationTypes.h"

namespace {

// A field that is absent or not a string gives an empty string.
QString field(SessionRecord::Entry const& entry, char const* name)
{
    return entry.fields.value(QLatin1String(name)).toString();
}

// The export key as the table names it: the value exported under an empty key by its number.
QString keyLabel(QString const& key)
{
    // An empty key is mapped to its parameter and labelled by number, so a change under the empty
    // key is not shown with a blank name.
    return key.isEmpty() ? SessionRecord::keyLabel(LonCalibrationTypes::calibrationParameterForKey(key)) : key;
}

} // namespace

bool JournalText::isWrite(SessionRecord::Entry const& entry)
{
    return entry.kind == QLatin1String("write");
}

bool JournalText::isOutcome(SessionRecord::Entry const& entry)
{
    return entry.kind == QLatin1String("outcome");
}

QString JournalText::variable(SessionRecord::Entry const& entry)
{
    // Only write and outcome lines carry the variable under "nv"; every other kind gives an empty
    // string even if it has such a field.
    return isWrite(entry) || isOutcome(entry) ? field(entry, "nv") : QString();
}

JournalText::Outcome JournalText::outcome(SessionRecord::Entry const& entry)
{
    // A missing or non-boolean "accepted" field leaves the result Unknown rather than guessing
    // either way.
    QJsonValue const accepted = entry.fields.value(QLatin1String("accepted"));
    if (!isOutcome(entry) || !accepted.isBool())
        return Outcome::Unknown;
    return accepted.toBool() ? Outcome::Taken : Outcome::Refused;
}

QString JournalText::heldBytes(SessionRecord::Entry const& entry)
{
    QJsonValue const after = entry.fields.value(QLatin1String("after"));
    // A missing or non-string "after" field gives an empty string, so callers can leave out the
    // held-bytes part.
    if (!isOutcome(entry) || !after.isString())
        return QString();
    return tr("the node holds %1").arg(spacedHex(after.toString()));
}

QList<JournalText::Change> JournalText::changes(QJsonObject const& fields)
{
    QList<Change> list;
    // An entry with no "keys" array gives an empty list; missing members of a change come out as
    // empty strings.
    for (QJsonValue const& value : fields.value(QLatin1String("keys")).toArray()) {
        QJsonObject const change = value.toObject();
        list.append({change.value(QLatin1String("key")).toString(), change.value(QLatin1String("before")).toString(),
            change.value(QLatin1String("after")).toString()});
    }
    return list;
}

QString JournalText::changeText(Change const& change)
{
    return tr("%1 %2 → %3").arg(keyLabel(change.key), change.before, change.after);
}

QString JournalText::outcomeText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Taken:
        return tr("taken");
    case Outcome::Refused:
        return tr("refused");
    case Outcome::Unknown:
        break;
    }
    // Unknown falls through to here, so a write without an outcome line reads "not taken".
    return tr("not taken");
}

QString JournalText::withOutcome(QStringList const& changes, Outcome outcome)
{
    return (QStringList(changes) << outcomeText(outcome)).join(QStringLiteral(", "));
}

QString JournalText::clock(QDateTime const& time)
{
    return time.toLocalTime().toString(QStringLiteral("HH:mm:ss.zzz"));
}

bool JournalText::keyMatches(QString const& key, QString const& text)
{
    // The label is tried first; the parameter's display name is tried only for a key that maps to
    // a real parameter.
    if (keyLabel(key).contains(text, Qt::CaseInsensitive))
        return true;
    LonCalibrationTypes::CalibrationParameters const parameter = LonCalibrationTypes::calibrationParameterForKey(key);
    return parameter != LonCalibrationTypes::CalParamNone
        && LonCalibrationTypes::calibrationParameterName(parameter).contains(text, Qt::CaseInsensitive);
}

QString JournalText::spacedHex(QString const& hex)
{
    return QString::fromLatin1(QByteArray::fromHex(hex.toLatin1()).toHex(' '));
}

QList<JournalText::Line> JournalText::lines(SessionRecord::Entry const& entry)
{
    Line line{entry.time, entry.kind, QString(), entry.text, QString()};
    if (isWrite(entry)) {
        QJsonValue const before = entry.fields.value(QLatin1String("before"));
        // A missing node field reads as 0.
        QString const node = QString::number(entry.fields.value(QLatin1String("node")).toInt());
        QString const nv = field(entry, "nv");
        // The bytes text is built once and copied into every line the write produces; a missing
        // "before" reads "unknown".
        line.bytes = tr("node %1 NV %2: %3 → %4")
                         .arg(node, nv, before.isString() ? spacedHex(before.toString()) : tr("unknown"),
                             spacedHex(field(entry, "sent")));
        QList<Change> const changed = changes(entry.fields);
        if (changed.isEmpty()) {
            line.text = tr("node %1 NV %2 written").arg(node, nv);
            return {line};
        }
        QList<Line> lines;
        // Each change reuses the same line, so only key and text differ between the returned
        // lines.
        for (Change const& change : changed) {
            line.key = change.key;
            line.text = changeText(change);
            lines.append(line);
        }
        return lines;
    }
    // Kinds not listed here keep the entry's own text without a prefix.
    if (entry.kind == QLatin1String("log"))
        line.text = tr("Service log: %1").arg(entry.text);
    else if (entry.kind == QLatin1String("module"))
        line.text = tr("Other module: %1").arg(entry.text);
    else if (entry.kind == QLatin1String("answer"))
        line.text = tr("Answer: %1").arg(entry.text);
    else if (isOutcome(entry))
        line.text = tr("Outcome: %1").arg(entry.text);
    return {line};
}
