// A session journal (JSON lines) read into a history entry.
#include "history/JournalIngest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMap>
#include <QSet>

namespace {

QDateTime timeOf(QJsonObject const& line)
{
    // A missing or malformed "time" gives an invalid QDateTime, and the callers test for that with
    // isValid() rather than relying on a default time.
    return QDateTime::fromString(line.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
}

// Export key -> value text, as the start and end lines hold them.
QMap<QString, QString> valuesOf(QJsonValue const& value)
{
    // A non-object value gives an empty map. A non-string value is kept as an empty text, which
    // integerOf later turns into "not read" rather than dropping the key.
    QMap<QString, QString> values;
    QJsonObject const object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        values.insert(it.key(), it.value().isString() ? it.value().toString() : QString());
    return values;
}

// Surrounding whitespace is ignored, so " 42 " gives 42. An empty text or "4.2" fails toLongLong
// and gives no value.
std::optional<qint64> integerOf(QString const& text)
{
    bool ok = false;
    qint64 const value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

bool JournalIngest::read(QString const& path, QString const& serial, CalibrationEntry* entry, QString* error)
{
    // Every refusal goes through here, so each message names the journal's path and the check can
    // end with a single return.
    auto fail = [&](QString const& cause) {
        *error = tr("cannot read the session journal %1: %2").arg(path, cause);
        return false;
    };
    QFileInfo const info(path);
    if (!info.exists())
        return fail(tr("there is no such file"));
    if (!info.isFile())
        return fail(tr("it is not a file"));
    // The size is checked before opening, so an oversized file is refused without reading any of
    // it.
    if (info.size() > MaxBytes)
        return fail(tr("it holds %1 bytes, more than a journal ever does (%2 at most)")
                        .arg(QString::number(info.size()), QString::number(MaxBytes)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // Read no more than the limit even if the file grew meanwhile.
    QByteArray const bytes = file.read(MaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    // One byte more than the limit was asked for, so more than MaxBytes here means the file grew
    // past the limit after the size check.
    if (bytes.size() > MaxBytes)
        return fail(tr("it is larger than a journal ever is (%1 bytes at most)").arg(QString::number(MaxBytes)));

    CalibrationEntry result;
    result.kind = CalibrationEntry::Kind::Session;
    result.source = info.absoluteFilePath();
    // The digest covers the raw bytes, so the same file stored twice gives the same digest;
    // HistoryStore uses it to answer AlreadyStored.
    result.digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();

    QJsonObject start;
    QJsonObject end;
    QString session;
    QDateTime last;
    // The keys of each variable's latest write, until its outcome tells whether the node took it.
    QHash<QString, QJsonArray> pendingWrites;
    QMap<QString, QString> taken;
    // A trailing newline leaves an empty last piece, which the blank-line check below skips.
    QList<QByteArray> const lines = bytes.split('\n');
    for (int index = 0; index < lines.size(); ++index) {
        QByteArray line = lines.at(index);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // The count is one-based and includes blank lines, so the number in a message matches the
        // line in the file.
        int const number = index + 1;
        QJsonParseError parseError;
        QJsonDocument const document = QJsonDocument::fromJson(line, &parseError);
        // Valid JSON that is an array or a scalar is refused too. The parse error text is added
        // only when parsing itself failed.
        if (parseError.error != QJsonParseError::NoError || !document.isObject())
            return fail(tr("line %1 is not a JSON object%2")
                            .arg(QString::number(number),
                                parseError.error != QJsonParseError::NoError
                                    ? QStringLiteral(": %1").arg(parseError.errorString())
                                    : QString()));
        QJsonObject const object = document.object();
        QString const kind = object.value(QStringLiteral("kind")).toString();
        QString const lineSession = object.value(QStringLiteral("session")).toString();
        // An empty start object means "no start line seen yet", so the first non-blank line must
        // be the start line. A start line cannot be empty because it holds kind.
        if (start.isEmpty()) {
            if (kind != QLatin1String("start"))
                return fail(
                    tr("line %1 is not a start line; a session journal begins with one").arg(QString::number(number)));
            if (!timeOf(object).isValid())
                return fail(tr("the start line (line %1) has no valid time").arg(QString::number(number)));
            start = object;
            session = lineSession;
        } else if (kind == QLatin1String("start") || lineSession != session) {
            return fail(tr("line %1 belongs to another session (%2) than the journal's first line (%3); "
                           "a journal holds one session")
                            .arg(QString::number(number), lineSession, session));
        }
        if (kind == QLatin1String("end"))
            end = object;
        // A second write to the same variable before its outcome replaces the first write's keys,
        // so only the latest write counts.
        if (kind == QLatin1String("write"))
            pendingWrites.insert(
                object.value(QStringLiteral("nv")).toString(), object.value(QStringLiteral("keys")).toArray());
        if (kind == QLatin1String("outcome")) {
            // take() removes the pending write, so an outcome with no write before it yields no
            // keys. A rejected outcome discards its keys.
            QJsonArray const keys = pendingWrites.take(object.value(QStringLiteral("nv")).toString());
            if (object.value(QStringLiteral("accepted")).toBool()) {
                for (QJsonValue const& key : keys) {
                    QJsonObject const change = key.toObject();
                    // A later accepted write to the same key overwrites the earlier "after" value.
                    taken.insert(change.value(QStringLiteral("key")).toString(),
                        change.value(QStringLiteral("after")).toString());
                }
            }
        }
        // The latest valid time is kept to serve as the end time when the end line has none or is
        // missing.
        QDateTime const time = timeOf(object);
        if (time.isValid())
            last = time;
        // Every line is kept, the start and end lines included, with its raw bytes minus any
        // carriage return.
        result.journal.append(
            CalibrationEntry::JournalLine{time, kind, object.value(QStringLiteral("text")).toString(), line});
    }
    // Reached when the file is empty or holds only blank lines.
    if (start.isEmpty())
        return fail(tr("it holds no lines"));

    QString const journalSerial = start.value(QStringLiteral("serial")).toString().trimmed();
    QString const givenSerial = serial.trimmed();
    // A mismatch is refused only when both serials are present after trimming; either one alone is
    // accepted.
    if (!journalSerial.isEmpty() && !givenSerial.isEmpty() && journalSerial != givenSerial)
        return fail(tr("it is of the instrument %1, not of %2").arg(journalSerial, givenSerial));
    result.instrument.serial = journalSerial.isEmpty() ? givenSerial : journalSerial;
    if (result.instrument.serial.isEmpty())
        return fail(tr("the instrument gave no serial number; give it with --serial"));
    result.instrument.profile = start.value(QStringLiteral("profile")).toString();
    result.instrument.hardwareVersion = start.value(QStringLiteral("hardware")).toString();
    result.user = start.value(QStringLiteral("user")).toString();
    result.started = timeOf(start);

    QMap<QString, QString> const found = valuesOf(start.value(QStringLiteral("asFound")));
    QMap<QString, QString> left;
    if (!end.isEmpty()) {
        left = valuesOf(end.value(QStringLiteral("asLeft")));
        // An end line without a valid time falls back on the latest valid time of any line.
        result.ended = timeOf(end).isValid() ? timeOf(end) : last;
    } else {
        // Cut short: what the nodes held at the start, changed by the writes they took.
        left = found;
        // Taken values overwrite the found ones, and keys written but never found are added.
        for (auto it = taken.cbegin(); it != taken.cend(); ++it)
            left.insert(it.key(), it.value());
        result.ended = last;
    }
    // The union of found and left keys, sorted. For example, found {a, b} and left {b, c} give a,
    // b, c, where a has no left value and c no found value.
    QSet<QString> keys;
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        keys.insert(it.key());
    for (auto it = left.cbegin(); it != left.cend(); ++it)
        keys.insert(it.key());
    QStringList ordered = keys.values();
    ordered.sort();
    for (QString const& key : ordered) {
        CalibrationEntry::Value value;
        value.key = key;
        if (found.contains(key))
            value.found = integerOf(found.value(key));
        if (left.contains(key))
            value.left = integerOf(left.value(key));
        // "Not read" covers both an absent key and a text that is not an integer.
        value.foundNotRead = !value.found.has_value();
        value.leftNotRead = !value.left.has_value();
        result.values.append(value);
    }
    *entry = result;
    return true;
}
