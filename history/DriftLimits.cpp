/*
 * Reads drift limits from a JSON or INI file into warning and action bands for each key, and
 * classifies a calibration step against those bands. read loads at most one byte past the size
 * limit and hands the bytes to parse. parse strips a UTF-8 byte order mark, refuses binary or
 * non-UTF-8 content, picks the JSON or INI reader from the opening text, and has both feed a
 * shared Reader that checks each key and collects its bands. Any refusal stops at the first
 * problem and leaves the caller's limits untouched; level then compares the magnitude of a step
 * with a key's bands.
 */
#include "history/DriftLimits.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QStringList>
#include <cmath>
#include <optional>

#include "data/LonCalibrationTypes.h"

namespace {

// A limits file lists a few dozen keys; anything near this is not one.
constexpr qint64 kMaxBytes = 1024 * 1024;
// Bands are compared with 64-bit steps; a JSON number stays exact up to 2^53.
constexpr double kLargestBand = 9007199254740992.0;

// Entry names shared by both formats, compared exactly, so "Warning" is refused as unknown.
char const* const kWarning = "warning";
char const* const kAction = "action";

// Text from the file, short enough for a message.
QString quoted(QString const& text)
{
    // A 50-character key shows as its first 40 characters followed by "...".
    constexpr int kShown = 40;
    return QStringLiteral("\"%1\"").arg(text.size() > kShown ? text.left(kShown) + QStringLiteral("...") : text);
}

bool isKnownKey(QString const& key)
{
    // A key is known only when it maps to a calibration parameter other than none.
    return LonCalibrationTypes::calibrationParameterForKey(key) != LonCalibrationTypes::CalParamNone;
}

// Collects the bands read so far and words a refusal as "FILE: cause (line N)".
class Reader
{
public:
    Reader(QString const& name, QString* error)
        : m_name(name)
        , m_error(error)
    { }

    bool fail(QString const& cause, int line = 0)
    {
        *m_error = line > 0 ? DriftLimits::tr("%1: %2 (line %3)").arg(m_name, cause, QString::number(line))
                            : DriftLimits::tr("%1: %2").arg(m_name, cause);
        return false;
    }

    // Checks a key's band and takes it; line 0 where the line is not known.
    bool take(QString const& key, std::optional<qint64> warning, std::optional<qint64> action, int line)
    {
        // The checks run in this order, so a key that is both unknown and repeated is reported as
        // unknown; a warning band equal to its action band is taken.
        if (!isKnownKey(key))
            return fail(DriftLimits::tr("unknown key %1").arg(quoted(key)), line);
        if (m_limits.has(key))
            return fail(DriftLimits::tr("the key %1 is given twice").arg(quoted(key)), line);
        if (!warning || !action)
            return fail(DriftLimits::tr("the key %1 needs both a warning and an action band").arg(quoted(key)), line);
        if (*warning > *action)
            return fail(DriftLimits::tr("the key %1 has a warning band (%2) above its action band (%3)")
                            .arg(quoted(key), QString::number(*warning), QString::number(*action)),
                line);
        m_limits.setBand(key, {*warning, *action});
        return true;
    }

    DriftLimits const& limits() const { return m_limits; }

private:
    QString m_name;
    QString* m_error;
    DriftLimits m_limits;
};

QString bandNotWhole(QString const& key, QString const& band, QString const& given)
{
    return DriftLimits::tr("the %1 band of %2 is not a whole number of 0 or more: %3")
        .arg(band, quoted(key), quoted(given));
}

bool parseJson(QByteArray const& content, Reader* reader)
{
    QJsonParseError parseError;
    QJsonDocument const document = QJsonDocument::fromJson(content, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        int const line = 1 + content.left(parseError.offset).count('\n');
        return reader->fail(DriftLimits::tr("not valid JSON: %1").arg(parseError.errorString()), line);
    }
    if (!document.isObject())
        return reader->fail(DriftLimits::tr("the JSON is not an object of keys"));
    QJsonObject const keys = document.object();
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
        QString const key = it.key();
        if (!it.value().isObject())
            return reader->fail(
                DriftLimits::tr("the key %1 is not an object with \"warning\" and \"action\"").arg(quoted(key)));
        QJsonObject const bands = it.value().toObject();
        // Index 0 is the warning band and index 1 the action band; one left empty is reported by
        // take.
        std::optional<qint64> given[2];
        for (auto band = bands.constBegin(); band != bands.constEnd(); ++band) {
            int const which = band.key() == QLatin1String(kWarning) ? 0 : band.key() == QLatin1String(kAction) ? 1 : -1;
            if (which < 0)
                return reader->fail(
                    DriftLimits::tr("the key %1 has an unknown entry %2; it takes \"warning\" and \"action\"")
                        .arg(quoted(key), quoted(band.key())));
            QJsonValue const value = band.value();
            double const number = value.toDouble(-1);
            // Refuses a non-number, a negative, a fraction such as 2.5, or anything above 2^53; a
            // non-number is shown as a one-entry object, such as {"warning":"5"} for a string.
            if (!value.isDouble() || number < 0 || number > kLargestBand || std::floor(number) != number) {
                QString const shown = value.isDouble()
                    ? QString::number(number, 'g', 17)
                    : QString::fromUtf8(QJsonDocument(QJsonObject{{band.key(), value}}).toJson(QJsonDocument::Compact));
                return reader->fail(bandNotWhole(key, band.key(), shown));
            }
            // The conversion is exact, because the number is whole and at most 2^53.
            given[which] = static_cast<qint64>(number);
        }
        if (!reader->take(key, given[0], given[1], 0))
            return false;
    }
    return true;
}

// "[KEY]" groups with "warning=N" and "action=N"; ';' and '#' start a comment
// line. A key is taken as written between the brackets (spaces, dots and
// parentheses included); "[\"\"]" names the empty key and quotes keep spaces
// at a key's ends.
bool parseIni(QString const& text, Reader* reader)
{
    QStringList const lines = text.split(QLatin1Char('\n'));
    bool inGroup = false;
    QString key;
    int keyLine = 0;
    std::optional<qint64> given[2];
    // Returns true when no group is open, so the first [KEY] has nothing to finish.
    auto finishGroup = [&]() { return !inGroup || reader->take(key, given[0], given[1], keyLine); };

    for (int i = 0; i < lines.size(); ++i) {
        int const number = i + 1;
        QString line = lines.at(i);
        // Drops the carriage return of a CRLF line end before the line is judged.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        QString const trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('['))) {
            // Refuses "[]" and an unclosed bracket; "[ ]" passes and names a key of one space.
            if (!trimmed.endsWith(QLatin1Char(']')) || trimmed.size() < 3)
                return reader->fail(DriftLimits::tr("a group is written [KEY], not %1").arg(quoted(trimmed)), number);
            // The open group is handed to take before the new key replaces it, so a refusal cites
            // the line of that group's own [KEY].
            if (!finishGroup())
                return false;
            key = trimmed.mid(1, trimmed.size() - 2);
            // Only a pair of enclosing quotes is removed: [""] gives the empty key and [" a "]
            // keeps its spaces.
            if (key.size() >= 2 && key.startsWith(QLatin1Char('"')) && key.endsWith(QLatin1Char('"')))
                key = key.mid(1, key.size() - 2);
            inGroup = true;
            keyLine = number;
            given[0].reset();
            given[1].reset();
            continue;
        }
        // The line is split at the first '=' and both sides are trimmed, so "warning = 5" gives
        // warning and 5.
        int const equals = trimmed.indexOf(QLatin1Char('='));
        if (equals < 0)
            return reader->fail(DriftLimits::tr("neither [KEY] nor NAME=VALUE: %1").arg(quoted(trimmed)), number);
        QString const name = trimmed.left(equals).trimmed();
        QString const value = trimmed.mid(equals + 1).trimmed();
        if (!inGroup)
            return reader->fail(DriftLimits::tr("%1 stands before the first [KEY]").arg(quoted(name)), number);
        int const which = name == QLatin1String(kWarning) ? 0 : name == QLatin1String(kAction) ? 1 : -1;
        if (which < 0)
            return reader->fail(
                DriftLimits::tr("unknown entry %1; a key takes warning= and action=").arg(quoted(name)), number);
        // A repeat inside one group is refused here; a key whose group appears twice is refused by
        // take.
        if (given[which])
            return reader->fail(DriftLimits::tr("%1 is given twice for %2").arg(name, quoted(key)), number);
        bool whole = false;
        qint64 const band = value.toLongLong(&whole);
        // A leading '+' is refused even where toLongLong would take it; a value beyond 64 bits
        // fails toLongLong and is refused as not whole.
        if (!whole || band < 0 || value.startsWith(QLatin1Char('+')))
            return reader->fail(bandNotWhole(key, name, value), number);
        given[which] = band;
    }
    // The last group has no following [KEY] to finish it, so it is finished here.
    return finishGroup();
}

} // namespace

bool DriftLimits::read(QString const& path, DriftLimits* limits, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Reader(path, error).fail(tr("cannot be read: %1").arg(file.errorString()));
    // A FIFO or a device has no size; reading one byte past the limit tells.
    QByteArray const content = file.read(kMaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return Reader(path, error).fail(tr("cannot be read: %1").arg(file.errorString()));
    // Both read failures and parse refusals word their error through Reader, so each one names the
    // path.
    return parse(content, path, limits, error);
}

bool DriftLimits::parse(QByteArray const& content, QString const& name, DriftLimits* limits, QString* error)
{
    Reader reader(name, error);
    if (content.size() > kMaxBytes)
        return reader.fail(tr("larger than %1 bytes; a limits file lists a few keys").arg(kMaxBytes));
    QByteArray bytes = content;
    // A UTF-8 byte order mark is dropped so the first-character checks below see the text itself.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (bytes.contains('\0'))
        return reader.fail(tr("neither JSON nor INI (it holds binary data)"));
    QString const text = QString::fromUtf8(bytes);
    // Invalid UTF-8 decodes to replacement characters, which is how content that is not text is
    // caught.
    if (text.contains(QChar::ReplacementCharacter))
        return reader.fail(tr("neither JSON nor INI (it is not UTF-8 text)"));

    // Empty or whitespace-only text goes to the INI reader, finds no group, and is refused below
    // as giving no band.
    QString const start = text.trimmed();
    bool ok = false;
    // "[" opens an INI group and a JSON array alike; a file that is JSON is told so.
    if (start.startsWith(QLatin1Char('{')) || QJsonDocument::fromJson(bytes).isArray())
        ok = parseJson(bytes, &reader);
    else if (start.isEmpty() || start.startsWith(QLatin1Char('[')) || start.startsWith(QLatin1Char(';'))
        || start.startsWith(QLatin1Char('#')))
        ok = parseIni(text, &reader);
    else
        return reader.fail(tr("neither JSON (an object of keys) nor INI ([KEY] groups)"));
    if (!ok)
        return false;
    // A file holding only comments, or an empty JSON object, gives no band and is refused.
    if (reader.limits().isEmpty())
        return reader.fail(tr("it gives no band"));
    *limits = reader.limits();
    return true;
}

DriftLimits::Level DriftLimits::level(QString const& key, qint64 step) const
{
    // A key with no band always gives Within.
    auto const band = m_bands.constFind(key);
    if (band == m_bands.constEnd())
        return Level::Within;
    // A step of the most negative value has no positive counterpart; it is far beyond any band.
    quint64 const size = step < 0 ? quint64(0) - quint64(step) : quint64(step);
    // Bands must be exceeded, not just reached: with warning 5 and action 10, a step of 5 is
    // Within, -6 is Warning and 11 is Action.
    if (size > quint64(band->action))
        return Level::Action;
    if (size > quint64(band->warning))
        return Level::Warning;
    return Level::Within;
}

QString DriftLimits::levelText(Level level)
{
    switch (level) {
    case Level::Warning:
        return tr("warning");
    case Level::Action:
        return tr("action");
    case Level::Within:
        break;
    }
    // Within has no text, so the caller gets an empty string.
    return QString();
}
