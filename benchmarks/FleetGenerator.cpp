/*
 * Builds a repeatable calibration history for a fleet of instruments: each instrument index seeds
 * its own SplitMix64 generator, so the same index and visit count always give the same entries.
 * Every document parameter gets a delivery value by its behaviour, then each yearly visit adds one
 * Session entry with found and left values, carrying what was left into the next visit. Constants
 * drift and are set back near nominal when they stray, counters only grow, and switches and fixed
 * limits stay. keys() and instrument() both walk documentParameters() in the same order, so value
 * i belongs to key i.
 */
#include "FleetGenerator.h"

#include <QCryptographicHash>
#include <QTimeZone>

#include "data/LonCalibrationTypes.h"

namespace {

// SplitMix64: small, fast and the same everywhere.
class Random
{
public:
    explicit Random(quint64 seed) : m_state(seed) {}

    quint64 next()
    {
        // The state steps by a fixed odd constant, and two xor-shift-multiply rounds and a last
        // xor-shift mix it; equal seeds give equal sequences.
        quint64 z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // A whole number in [low, high].
    qint64 between(qint64 low, qint64 high) { return low + qint64(next() % quint64(high - low + 1)); }
    // True when the draw is a multiple of oneIn, so about once in oneIn calls; chance(40) is true
    // about one time in 40.
    bool chance(int oneIn) { return next() % quint64(oneIn) == 0; }

private:
    quint64 m_state;
};

// Mixed with each instrument's index to seed that instrument's generator.
constexpr quint64 kSeed = 0x4c6f6e43616c4669ULL;

// The default instrument's document holds parameters 1-2, 5-54 and 57-58.
struct ParameterRange
{
    int first;
    int last;
};
// The ranges are inclusive, so the list holds 2 + 50 + 2 = 54 parameters.
constexpr ParameterRange kDocumentParameters[] = {{1, 2}, {5, 54}, {57, 58}};

// How a value behaves from one calibration to the next.
enum class Behaviour
{
    Constant, // a gain or an offset: drifts, is set back when it strayed
    Switch, // on or off, stays
    Counter, // counts up in use, never set back
    Fixed // a limit set once
};

// Any parameter not named here counts as a Constant.
Behaviour behaviour(int parameter)
{
    using namespace LonCalibrationTypes;
    switch (parameter) {
    case EnableComp:
        return Behaviour::Switch;
    case VlfStartCounter:
    case VlfCycleCounter:
    case SurgeCounter2kV:
    case SurgeCounter8kV:
    case SurgeCounter32kV:
    case SurgeCounter60kV:
        return Behaviour::Counter;
    case VlfCurrentMaximum:
        return Behaviour::Fixed;
    default:
        return Behaviour::Constant;
    }
}

QList<int> const& documentParameters()
{
    // Built once, on the first call, and shared after.
    static QList<int> const parameters = [] {
        QList<int> list;
        for (ParameterRange const& range : kDocumentParameters) {
            for (int parameter = range.first; parameter <= range.last; ++parameter)
                list.append(parameter);
        }
        return list;
    }();
    return parameters;
}

QString const kUsers[] = {QStringLiteral("tech01"), QStringLiteral("tech02"), QStringLiteral("tech03"),
    QStringLiteral("tech04"), QStringLiteral("service-lead")};

} // namespace

FleetGenerator::FleetGenerator(int calibrationsPerInstrument) : m_calibrations(calibrationsPerInstrument) {}

QStringList const& FleetGenerator::keys()
{
    static QStringList const list = [] {
        QStringList keys;
        for (int parameter : documentParameters()) {
            keys.append(LonCalibrationTypes::calibrationParameterKey(
                static_cast<LonCalibrationTypes::CalibrationParameters>(parameter)));
        }
        return keys;
    }();
    return list;
}

QString FleetGenerator::serial(int instrument)
{
    // Index 0 gives "FL000001": one is added, then the number is padded to six digits with zeros.
    return QStringLiteral("FL%1").arg(instrument + 1, 6, 10, QLatin1Char('0'));
}

QList<CalibrationEntry> FleetGenerator::instrument(int index) const
{
    // The index is spread by a multiplier before the xor, so each instrument draws its own
    // sequence whatever order instruments are generated in.
    Random random(kSeed ^ (quint64(index) * 0x100000001b3ULL));
    QList<int> const& parameters = documentParameters();
    QStringList const& keyList = keys();
    CalibrationEntry::Instrument const identity{serial(index), QStringLiteral("nt3-full"),
        QStringLiteral("3.%1").arg(random.between(0, 4))};

    // Each value's setting at delivery and what it holds now.
    QList<qint64> nominal;
    QList<qint64> held;
    // Both lists start equal: nominal stays as delivered, held follows each visit's left value.
    for (int parameter : parameters) {
        qint64 value = 0;
        switch (behaviour(parameter)) {
        case Behaviour::Constant:
            value = random.between(-12, 12);
            break;
        case Behaviour::Switch:
            value = random.between(0, 1);
            break;
        case Behaviour::Counter:
            value = random.between(0, 500);
            break;
        case Behaviour::Fixed:
            value = 12000;
            break;
        }
        nominal.append(value);
        held.append(value);
    }

    // A visit once a year on about the same day, in the bench's local time.
    int const dayOfYear = int(random.between(10, 350));
    // With five calibrations the visits fall in the years 2022 to 2026, one each.
    int const firstYear = 2027 - m_calibrations;
    QList<CalibrationEntry> entries;
    for (int visit = 0; visit < m_calibrations; ++visit) {
        CalibrationEntry entry;
        entry.instrument = identity;
        entry.kind = CalibrationEntry::Kind::Session;
        // Each visit lands within ten days either side of the same day of the year, e.g. day 100
        // gives January 1 plus 90 to 110 days.
        QDate const date = QDate(firstYear + visit, 1, 1).addDays(dayOfYear + random.between(-10, 10));
        // The offset depends on the month only: April to October get two hours, the other months
        // one.
        int const offsetHours = (date.month() > 3 && date.month() < 11) ? 2 : 1;
        entry.started = QDateTime(date, QTime(int(random.between(7, 15)), int(random.between(0, 59))),
            Qt::OffsetFromUTC, offsetHours * 3600);
        entry.ended = entry.started.addSecs(random.between(30, 110) * 60);
        // The draw modulo the array's length picks one of the five users.
        entry.user = kUsers[random.next() % (sizeof kUsers / sizeof kUsers[0])];
        entry.source = QStringLiteral("%1/session-%2.jsonl").arg(identity.serial, date.toString(Qt::ISODate));
        entry.reason = visit == 0 ? QStringLiteral("delivery") : QString();
        // The digest is the hex SHA-256 of the source path, so it follows from the serial and the
        // date alone.
        entry.digest = QCryptographicHash::hash(entry.source.toUtf8(), QCryptographicHash::Sha256).toHex();

        for (int i = 0; i < parameters.size(); ++i) {
            CalibrationEntry::Value value;
            value.key = keyList.at(i);
            qint64 found = held.at(i);
            qint64 left = found;
            switch (behaviour(parameters.at(i))) {
            case Behaviour::Constant:
                // Mostly a step or two, now and then a jump.
                found += random.chance(40) ? random.between(-9, 9) : random.between(-2, 2);
                // With nominal 3 and found 7, the value is 4 off, more than 2, so left becomes 2,
                // 3 or 4; found 4 would be left as it is.
                left = qAbs(found - nominal.at(i)) > 2 ? nominal.at(i) + random.between(-1, 1) : found;
                break;
            case Behaviour::Counter:
                found += random.between(10, 900);
                left = found;
                break;
            case Behaviour::Switch:
            case Behaviour::Fixed:
                left = found;
                break;
            }
            held[i] = left;
            // About one value in 2000 is marked not read and gets no found value, but left is
            // still written and carried on.
            if (random.chance(2000)) {
                value.foundNotRead = true;
            } else {
                value.found = found;
            }
            value.left = left;
            entry.values.append(value);
        }
        entries.append(entry);
    }
    return entries;
}
