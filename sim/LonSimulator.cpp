/*
 * Simulates a LON client for tests: it keeps a node memory keyed by variable id, logs every call
 * in a bounded record list, answers polls on a worker thread and hands values to registered
 * receivers. A poll is logged and gets an outcome with a rising serial; when auto-answer runs, it
 * is queued under m_mutex with the faults then in force, and the worker is woken by a queued call.
 * answerPoll and losePoll later settle that outcome by its serial. sendNV stores a written value
 * under the variable a poll of it reads, and takes it back if the memory file cannot be saved.
 * m_mutex guards all shared state, and receivers are always called with it released.
 */
#include "sim/LonSimulator.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "host/AtomicFile.h"
#include "host/ILonEvent.h"
#include "sim/MeasurementStream.h"
#include "sim/NodeMemoryFile.h"
#include "sim/SimulatorWorker.h"

namespace {

// Deliveries the calling thread is making right now (a receiver may unregister from inside one).
thread_local int t_delivering = 0;

// Network-variable indices a node writes under, each one below its poll index.
constexpr unsigned char kWriteIndices[] = {116, 118, 120, 122, 129, 131, 133};

using Faults = LonSimulator::Faults;

// Stores the message only when the caller asked for one and returns false, so each failure path is
// a single return.
bool refuse(QString* error, QString const& message)
{
    if (error != nullptr)
        *error = message;
    return false;
}

// A name given twice in one object of a JSON text (the JSON reader keeps the
// last and says nothing), and how deep that object lies: 1 the file's own
// entries, 2 the variables. Empty when every name is given once. The text is
// well-formed JSON.
struct RepeatedName
{
    // The repeated name decoded from its JSON string; an empty name means no repeat was found.
    QString name;
    // Counts every open bracket, arrays included, so a name in an object inside an array gets a
    // depth one higher than the object alone.
    int depth = 0;
};

// Takes a JSON string with its quotes. Without a backslash the inner bytes are UTF-8 text as they
// stand; with escapes the string is wrapped in an array so the JSON reader decodes it, and an
// escape such as \n becomes the character it names.
QString jsonString(QByteArray const& quoted)
{
    if (!quoted.contains('\\'))
        return QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
    return QJsonDocument::fromJson('[' + quoted + ']').array().at(0).toString();
}

// Scans the bytes once with a stack of open brackets instead of a full parser. Each object keeps
// the names it has seen and whether the next string is a name. Only a string right after '{' or
// ',' counts as a name; one after ':' is a value, because reading the name cleared expectsName.
// The first repeat found is returned.
RepeatedName repeatedName(QByteArray const& json)
{
    struct Level
    {
        bool object;
        bool expectsName;
        QSet<QString> names;
    };
    std::vector<Level> levels;
    for (int at = 0; at < json.size(); ++at) {
        char const c = json.at(at);
        if (c == '{' || c == '[') {
            // An object expects a name first. An array never does, so strings in arrays are never
            // checked.
            levels.push_back({c == '{', c == '{', {}});
        } else if (c == '}' || c == ']') {
            // Guards against a closer with no opener; in well-formed text it pops its own opener.
            if (!levels.empty())
                levels.pop_back();
        } else if (c == ',' && !levels.empty()) {
            // After a comma an object expects a name again; in an array the comma changes nothing.
            levels.back().expectsName = levels.back().object;
        } else if (c == '"') {
            int const start = at;
            // Runs to the closing quote. A backslash skips the next byte so that an escaped quote
            // does not end the string, and brackets inside strings never reach the bracket logic.
            for (++at; at < json.size() && json.at(at) != '"'; ++at) {
                if (json.at(at) == '\\')
                    ++at;
            }
            // At this point `at` is on the closing quote, so the loop's ++at moves past the
            // skipped value.
            if (levels.empty() || !levels.back().expectsName)
                continue;
            Level& level = levels.back();
            level.expectsName = false;
            // Takes both quotes: a string from byte 10 to its closing quote at 13 is mid(10, 4).
            QString const name = jsonString(json.mid(start, at + 1 - start));
            if (level.names.contains(name))
                return {name, int(levels.size())};
            level.names.insert(name);
        }
    }
    return {};
}

// Maps each profile variable id to the byte length of its value there. expectedBytes and the
// memory file measure against this map.
NodeMemoryFile::Layout layoutOf(InstrumentProfile const& profile)
{
    NodeMemoryFile::Layout layout;
    for (auto it = profile.variables.cbegin(); it != profile.variables.cend(); ++it)
        layout.insert(it.key(), it.value().size());
    return layout;
}

// A decimal number, or hex after "0x"; at most `max`.
bool parseNumber(QString const& text, quint64 max, quint64* value)
{
    // The 0x prefix matches in any case, so "0X1f" reads as 31. A value over max fails as well, so
    // "300" fails when max is 255.
    bool ok = false;
    quint64 const number = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toULongLong(&ok, 16)
                                                                                     : text.toULongLong(&ok, 10);
    if (!ok || number > max)
        return false;
    *value = number;
    return true;
}

// Checks min and max before narrowing, so the cast cannot truncate while max fits Number. For
// example, shortby accepts 1 up to MaxVariableBytes.
template <typename Number> bool parseCount(QString const& text, quint64 min, quint64 max, Number* value)
{
    quint64 number = 0;
    if (!parseNumber(text, max, &number) || number < min)
        return false;
    *value = static_cast<Number>(number);
    return true;
}

bool parseRate(QString const& text, double* rate)
{
    bool ok = false;
    double const value = text.toDouble(&ok);
    // The negated form also refuses NaN, because every comparison with NaN is false.
    if (!ok || !(value >= 0 && value <= 1))
        return false;
    *rate = value;
    return true;
}

// Each short item adds one id in the order given. A repeated id is kept once, so
// "short=0x10,short=0x10" lists 0x10 once.
bool parseShortAnswer(QString const& text, Faults* faults)
{
    unsigned short nvId = 0;
    if (!parseCount(text, 0, 0xFFFF, &nvId))
        return false;
    if (!faults->shortAnswers.contains(nvId))
        faults->shortAnswers.append(nvId);
    return true;
}

// The items of a fault text. An item without `expects` is a flag and takes no value.
struct FaultItem
{
    char const* name;
    // Also the wording of the error for a bad value.
    char const* expects;
    // Writes into the Faults being built and returns false on a bad value; a flag ignores the
    // value.
    bool (*apply)(QString const& value, Faults* faults);
};

// Upper bound for latency and jitter; it must match the wording in their expects text.
constexpr int kMaxDelayMs = 60000;

// Looked up by exact, case-sensitive name. The order of these rows does not affect parsing.
FaultItem const kFaultItems[] = {
    {"loss", "a rate from 0 to 1", [](QString const& v, Faults* f) { return parseRate(v, &f->lossRate); }},
    {"duplicate", "a rate from 0 to 1", [](QString const& v, Faults* f) { return parseRate(v, &f->duplicateRate); }},
    {"reorder", "a rate from 0 to 1", [](QString const& v, Faults* f) { return parseRate(v, &f->reorderRate); }},
    {"latency", "milliseconds from 0 to 60000",
        [](QString const& v, Faults* f) { return parseCount(v, 0, kMaxDelayMs, &f->latencyMs); }},
    {"jitter", "milliseconds from 0 to 60000",
        [](QString const& v, Faults* f) { return parseCount(v, 0, kMaxDelayMs, &f->jitterMs); }},
    {"seed", "a number from 0 to 4294967295",
        [](QString const& v, Faults* f) { return parseCount(v, 0, 0xFFFFFFFFu, &f->seed); }},
    {"failwrites", nullptr,
        [](QString const&, Faults* f) {
            // Text can only set this flag; a list that leaves it out gives the default.
            f->failWrites = true;
            return true;
        }},
    {"short", "a variable identifier such as 0x1375", parseShortAnswer},
    {"shortby", "bytes from 1 to 255",
        [](QString const& v, Faults* f) { return parseCount(v, 1, NodeMemoryFile::MaxVariableBytes, &f->shortBy); }},
};

} // namespace

// Builds into a fresh Faults and copies it out only when every item parses, so a bad list leaves
// *faults as it was. A blank list gives the defaults. Items are name or name=value separated by
// commas, so "loss=0.1, latency=50" sets two fields. A later item for the same field wins, except
// short, which adds an id.
bool LonSimulator::Faults::parse(QString const& list, Faults* faults, QString* error)
{
    Faults parsed;
    QString const text = list.trimmed();
    if (!text.isEmpty()) {
        for (QString const& entry : text.split(QLatin1Char(','))) {
            QString const item = entry.trimmed();
            // A doubled or trailing comma, as in "loss=0.1,", gives an empty item and refuses the
            // whole list.
            if (item.isEmpty())
                return refuse(error, QStringLiteral("empty fault item in '%1'").arg(text));
            int const equals = item.indexOf(QLatin1Char('='));
            // Splits at the first '=' and trims both sides, so "latency = 50" reads as latency and
            // 50.
            QString const name = (equals < 0 ? item : item.left(equals)).trimmed();
            QString const value = equals < 0 ? QString() : item.mid(equals + 1).trimmed();
            auto const found = std::find_if(std::begin(kFaultItems), std::end(kFaultItems),
                [&name](FaultItem const& row) { return name == QLatin1String(row.name); });
            if (found == std::end(kFaultItems))
                return refuse(error, QStringLiteral("unknown fault '%1'").arg(item));
            // "failwrites=" is refused even though its value is empty.
            if (found->expects == nullptr && equals >= 0)
                return refuse(error, QStringLiteral("fault '%1' takes no value").arg(item));
            // A valued item given without '=' gets an empty value, which every parser refuses;
            // "loss" alone gives "expected a rate from 0 to 1".
            if (!found->apply(value, &parsed))
                return refuse(
                    error, QStringLiteral("fault '%1': expected %2").arg(item, QLatin1String(found->expects)));
        }
    }
    // A null target only validates the list.
    if (faults != nullptr)
        *faults = parsed;
    return true;
}

// Lists only the fields that differ from a default Faults, using the names parse accepts, so the
// defaults give an empty text. Each short id is written as four hex digits, as in short=0x1375.
QString LonSimulator::Faults::text() const
{
    Faults const plain;
    QStringList items;
    auto const rate = [&items](char const* name, double value, double none) {
        if (value != none)
            items << QStringLiteral("%1=%2").arg(QLatin1String(name), QString::number(value));
    };
    auto const count = [&items](char const* name, qint64 value, qint64 none) {
        if (value != none)
            items << QStringLiteral("%1=%2").arg(QLatin1String(name), QString::number(value));
    };
    rate("loss", lossRate, plain.lossRate);
    rate("duplicate", duplicateRate, plain.duplicateRate);
    rate("reorder", reorderRate, plain.reorderRate);
    count("latency", latencyMs, plain.latencyMs);
    count("jitter", jitterMs, plain.jitterMs);
    if (failWrites)
        items << QStringLiteral("failwrites");
    for (unsigned short const nvId : shortAnswers)
        items << QStringLiteral("short=0x%1").arg(nvId, 4, 16, QLatin1Char('0'));
    count("shortby", shortBy, plain.shortBy);
    count("seed", seed, plain.seed);
    return items.join(QLatin1Char(','));
}

// Registers Record so that recorded(Record) can cross threads through queued connections. m_clock
// gives each record its elapsed milliseconds.
LonSimulator::LonSimulator(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<LonSimulator::Record>("LonSimulator::Record");
    m_clock.start();
}

LonSimulator::~LonSimulator()
{
    // Joins the worker thread before the members it uses go away.
    stopThread();
}

ModuleDependency const* LonSimulator::getDependencies() const
{
    // Static so the returned pointer stays valid; the list's only entry is {nullptr, false}.
    static ModuleDependency const none[] = {{nullptr, false}};
    return none;
}

// Every caller here holds m_mutex. The log keeps at most MaxRecords entries by dropping the
// oldest. recorded is emitted while the lock is held, so a directly connected slot runs inside it.
void LonSimulator::record(Record::Kind kind, unsigned short nvId, QByteArray const& bytes, bool flag)
{
    Record const entry{kind, m_clock.elapsed(), nvId, bytes, flag, QDateTime::currentMSecsSinceEpoch()};
    if (m_records.size() >= MaxRecords)
        m_records.removeFirst();
    m_records.append(entry);
    emit recorded(entry);
}

// A null receiver is ignored without a record. Every call appends a pair, duplicates included;
// deliver calls a receiver once per delivery whatever its count.
void LonSimulator::registerEvent(unsigned short nvId, QSharedPointer<ILonEvent> receiver)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (receiver.isNull())
        return;
    m_receivers.append({nvId, receiver});
    record(Record::Register, nvId);
}

// Removes every pair held by the receiver and records Unregister with id 0, even when nothing
// matched.
void LonSimulator::unregisterEvent(QSharedPointer<ILonEvent> receiver)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int i = m_receivers.size() - 1; i >= 0; --i) {
            if (m_receivers.at(i).second == receiver)
                m_receivers.removeAt(i);
        }
        record(Record::Unregister, 0);
    }
    // As with a real client, no delivery is still running into the receiver once
    // this returns: a delivery another thread started is waited for.
    if (t_delivering == 0) {
        // Waits for every delivery on every thread, not only those to this receiver.
        while (m_inFlight.loadAcquire() > 0)
            QThread::yieldCurrentThread();
    }
}

// The receiver argument is ignored; only the flag is kept and recorded.
void LonSimulator::enableModuleStatus(QSharedPointer<ILonEvent>, bool enable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_moduleStatus = enable;
    record(Record::ModuleStatus, 0, QByteArray(), enable);
}

// Every poll is recorded. With auto-answer off or no worker, no outcome is added.
void LonSimulator::pollNV(unsigned short nvId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    record(Record::Poll, nvId);
    if (!m_autoAnswer || m_worker == nullptr)
        return;
    // A node that does not exist, or a variable it does not have, never answers.
    if (!m_memory.contains(nvId)) {
        addOutcome({nvId, PollOutcome::Unanswered, 0, expectedBytes(nvId)});
        return;
    }
    // m_pending counts queued polls that are not yet settled; waitUntilIdle watches it, and
    // stopThread sets it back to zero.
    quint64 const serial = addOutcome({nvId, PollOutcome::Pending, 0, expectedBytes(nvId)});
    m_pending.fetchAndAddOrdered(1);
    // The poll waits in the simulator's own queue, under its mutex; the worker
    // is only woken through Qt's.
    m_pollQueue.push_back({serial, nvId, m_faults});
    QMetaObject::invokeMethod(m_worker, "drainPolls", Qt::QueuedConnection);
}

// m_firstOutcome is the serial of m_outcomes[0], so serials keep rising across drops and clears.
// With m_firstOutcome 5 and three outcomes held, a new one gets 5 + 4 - 1 = 8. The caller holds
// m_mutex.
quint64 LonSimulator::addOutcome(PollOutcome const& outcome)
{
    if (m_outcomes.size() >= MaxRecords) {
        m_outcomes.removeFirst();
        ++m_firstOutcome;
    }
    m_outcomes.append(outcome);
    return m_firstOutcome + static_cast<quint64>(m_outcomes.size()) - 1;
}

// Finds the outcome at index serial - m_firstOutcome; with first 10, serial 12 is m_outcomes[2].
// Only a Pending outcome is changed.
void LonSimulator::decideOutcome(quint64 serial, PollOutcome::Kind kind, int bytes, int expected)
{
    // Outcomes cleared since the poll are not brought back.
    if (serial < m_firstOutcome || serial - m_firstOutcome >= static_cast<quint64>(m_outcomes.size()))
        return;
    PollOutcome& outcome = m_outcomes[static_cast<int>(serial - m_firstOutcome)];
    // A duplicated answer changes nothing: the first one decided.
    if (outcome.kind != PollOutcome::Pending)
        return;
    outcome.kind = kind;
    outcome.bytes = bytes;
    outcome.expected = expected;
}

// The profile's length for the id; for an id outside the profile, the length now held in memory,
// or 0 when neither has it. The caller holds m_mutex.
int LonSimulator::expectedBytes(unsigned short nvId) const
{
    auto const size = m_layout.constFind(nvId);
    return size != m_layout.cend() ? *size : m_memory.value(nvId).size();
}

// Swaps the whole queue out under the lock, so each poll is taken once and polls queued afterwards
// wait for the next drain.
QList<LonSimulator::QueuedPoll> LonSimulator::takeQueuedPolls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<QueuedPoll> polls;
    polls.swap(m_pollQueue);
    return polls;
}

// Accepts only when setSendResult allows, failwrites is off, the write-ahead hook agrees and any
// memory file saves. The value goes under pollIdForWrite(nvId), so a later poll of that id reads
// it. Each step takes the lock on its own.
bool LonSimulator::sendNV(unsigned short nvId, NVData const& data)
{
    QByteArray const bytes = data.bytes();
    unsigned short const pollId = pollIdForWrite(nvId);
    WriteAhead writeAhead;
    QString memoryFile;
    bool accepted = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copies the hook and the path so both can be used with the lock released.
        writeAhead = m_writeAhead;
        memoryFile = m_memoryFile;
        accepted = m_sendResult && !m_faults.failWrites;
    }
    // Outside the lock: the record may ask the simulator, and it may take a while.
    if (writeAhead && !writeAhead(nvId, bytes))
        accepted = false;

    // Holds the previous value, or nothing when the id was empty, so a failed save restores
    // exactly what was there before.
    std::optional<QByteArray> before;
    if (accepted) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto const held = m_memory.constFind(pollId);
        if (held != m_memory.cend())
            before = *held;
        m_memory.insert(pollId, bytes);
    }
    QString notSaved;
    // saveMemory takes the lock itself and writes memory that already includes the new value.
    if (accepted && !memoryFile.isEmpty() && !saveMemory(memoryFile, &notSaved)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (before)
            m_memory.insert(pollId, *before);
        else
            m_memory.remove(pollId);
        accepted = false;
    }

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Records the id as sent rather than the poll id, with acceptance as the flag.
        record(Record::Send, nvId, bytes, accepted);
    }
    // Emitted after the lock is released.
    if (!notSaved.isEmpty())
        emit memoryNotSaved(notSaved);
    return accepted;
}

void LonSimulator::setWriteAhead(WriteAhead writeAhead)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writeAhead = std::move(writeAhead);
}

void LonSimulator::setMemoryFile(QString const& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty path turns saving off in sendNV.
    m_memoryFile = path;
}

// Drops `cut` bytes from the end; chop empties the value when cut is at least its size. With 8
// bytes held and expected, a cut of 2 delivers 6 and decides Short with 6 of 8. Delivery runs
// outside the lock.
void LonSimulator::answerPoll(QueuedPoll const& poll, int cut)
{
    QByteArray bytes;
    bool held = false;
    int expected = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto const found = m_memory.constFind(poll.nvId);
        held = found != m_memory.cend();
        if (held)
            bytes = *found;
        expected = expectedBytes(poll.nvId);
    }
    if (held) {
        bytes.chop(cut);
        deliver(poll.nvId, NVData(bytes));
    }
    PollOutcome::Kind const kind = !held ? PollOutcome::Unanswered
        : bytes.size() < expected        ? PollOutcome::Short
                                         : PollOutcome::Answered;
    std::lock_guard<std::mutex> lock(m_mutex);
    decideOutcome(poll.serial, kind, bytes.size(), expected);
}

// A lost poll is decided Unanswered with 0 bytes.
void LonSimulator::losePoll(QueuedPoll const& poll)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    decideOutcome(poll.serial, PollOutcome::Unanswered, 0, expectedBytes(poll.nvId));
}

bool LonSimulator::checkNodeVersion(unsigned char node, unsigned short version)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An unknown node gives an empty list, so the check is false.
    return m_nodeVersions.value(node).contains(version);
}

QList<unsigned char> LonSimulator::getNodeList()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<unsigned char> nodes = m_nodeVersions.keys();
    // Ascending node numbers, whatever the insertion order.
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

bool LonSimulator::hasDMeas()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dMeas;
}

void LonSimulator::setNodeVersions(unsigned char node, QList<unsigned short> const& versions)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nodeVersions.insert(node, versions);
}

void LonSimulator::removeNode(unsigned char node)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nodeVersions.remove(node);
}

void LonSimulator::setDMeas(bool dMeas)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dMeas = dMeas;
}

void LonSimulator::setSendResult(bool accepted)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sendResult = accepted;
}

// Thread and worker are created only when none exists. The worker is deleted by deleteLater once
// its thread finishes. Disabling stops the thread.
void LonSimulator::setAutoAnswer(bool enabled)
{
    if (enabled && m_thread == nullptr) {
        m_thread = new QThread();
        m_thread->setObjectName(QStringLiteral("lon-simulator"));
        // Reset before the worker exists, because stopThread waits for it to become nonzero.
        m_workerGone.storeRelease(0);
        m_worker = new SimulatorWorker(this);
        // Moved so the worker's slots, drainPolls among them, run on its own thread.
        m_worker->moveToThread(m_thread);
        connect(m_thread, &QThread::started, m_worker, &SimulatorWorker::start);
        connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        m_thread->start();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_autoAnswer = enabled;
    }
    if (!enabled)
        stopThread();
}

bool LonSimulator::isAutoAnswer() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_autoAnswer;
}

void LonSimulator::stopThread()
{
    // With no thread there is nothing to stop.
    if (m_thread == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared first so pollNV queues nothing more while the thread winds down.
        m_autoAnswer = false;
    }
    m_thread->quit();
    m_thread->wait();
    // The worker's last act on its thread is to say it is gone; reading that
    // makes everything it did visible here (also to thread checkers, which
    // cannot see inside QThread::wait).
    for (int spin = 0; spin < 100000 && m_workerGone.loadAcquire() == 0; ++spin)
        QThread::yieldCurrentThread();
    delete m_thread;
    m_thread = nullptr;
    // The worker object is deleted through its deleteLater connection, so only the pointer is
    // cleared here.
    m_worker = nullptr;
    // The polls still queued will never be settled, so nothing is pending any more.
    m_pending.storeRelease(0);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pollQueue.clear();
    // Answers the stopped thread still owed never come.
    for (PollOutcome& outcome : m_outcomes) {
        if (outcome.kind == PollOutcome::Pending)
            outcome.kind = PollOutcome::Unanswered;
    }
}

void LonSimulator::setFaults(Faults const& faults)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Affects polls queued after this call and later sendNV calls.
    m_faults = faults;
}

LonSimulator::Faults LonSimulator::faults() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_faults;
}

// Always stored; passed to the worker by a queued call only while a worker exists.
void LonSimulator::setStreamingInterval(int ms)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_streamingMs = ms;
    }
    if (m_worker != nullptr)
        QMetaObject::invokeMethod(m_worker, "setStreamingInterval", Qt::QueuedConnection, Q_ARG(int, ms));
}

// Replaces the nodes, memory, layout and measurements rather than merging, so values set earlier
// by setMemory or loadMemory are lost. Records, receivers and outcomes stay.
void LonSimulator::applyProfile(InstrumentProfile const& profile)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_profileName = profile.name;
    m_nodeVersions.clear();
    for (InstrumentProfile::Node const& node : profile.nodes)
        m_nodeVersions.insert(node.number, node.versions);
    m_memory.clear();
    for (auto it = profile.variables.cbegin(); it != profile.variables.cend(); ++it)
        m_memory.insert(it.key(), it.value());
    m_layout = layoutOf(profile);
    m_measurements = profile.measurements;
    m_dMeas = profile.dMeas;
}

QString LonSimulator::profileName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_profileName;
}

QList<unsigned short> LonSimulator::measurements() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_measurements;
}

// Copies the state under the lock, then encodes and writes with it released, so the file reflects
// one moment. An empty encoding means refusal, with the encoder's problem in the message.
bool LonSimulator::saveMemory(QString const& path, QString* error) const
{
    QString profile;
    NodeMemoryFile::Layout layout;
    NodeMemoryFile::Memory memory;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        profile = m_profileName;
        layout = m_layout;
        memory = m_memory;
    }
    QString problem;
    QByteArray const text = NodeMemoryFile::encode(profile, layout, memory, &problem);
    if (text.isEmpty())
        return refuse(error, QStringLiteral("cannot write %1: %2").arg(path, problem));
    return AtomicFile::write(path, text, error);
}

bool LonSimulator::loadMemory(QString const& path, QString* error)
{
    return loadMemory(path, QString(), error);
}

// Checks run in order: the file is a node memory, no name repeats, the profile matches, the layout
// fits, nothing is missing. Memory is written only after all of them pass, so a refused file
// changes nothing. The profile is expectedProfile if given, else the applied one, else the one the
// file names.
bool LonSimulator::loadMemory(QString const& path, QString const& expectedProfile, QString* error)
{
    NodeMemoryFile::Contents contents;
    if (!NodeMemoryFile::read(path, &contents, error))
        return false;
    // The file read is a node memory in form; the JSON reader took the last of
    // a name given twice, so its text is looked at once more for that.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    RepeatedName const repeated = repeatedName(file.read(NodeMemoryFile::MaxFileBytes + 1));
    // Depth 2 is reported as a variable; any other depth is reported as an entry.
    if (!repeated.name.isEmpty())
        return refuse(error,
            repeated.depth == 2 ? QStringLiteral("%1: variable %2 appears twice").arg(path, repeated.name)
                                : QStringLiteral("%1: entry \"%2\" appears twice").arg(path, repeated.name));

    QString applied;
    NodeMemoryFile::Layout layout;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        applied = m_profileName;
        layout = m_layout;
    }
    QString profile = expectedProfile;
    if (profile.isEmpty())
        profile = applied.isEmpty() ? contents.profile : applied;
    // With a profile applied, an expected profile naming another one is refused.
    if (!applied.isEmpty() && profile != applied)
        return refuse(error,
            QStringLiteral("%1: a node memory of profile '%2' cannot go into instrument '%3'")
                .arg(path, profile, applied));
    // With no profile applied, the layout comes from the named profile; memory receives only the
    // file's values.
    if (applied.isEmpty()) {
        InstrumentProfile const* known = InstrumentProfile::find(profile);
        if (known == nullptr)
            return refuse(error, QStringLiteral("%1: no profile '%2'").arg(path, profile));
        layout = layoutOf(*known);
    }
    if (!NodeMemoryFile::fits(path, contents, profile, layout, error))
        return false;
    // A node memory holds every variable of its profile: one without some is
    // damaged or cut short, and filling the gaps with the profile's values
    // would pass it off as the instrument's.
    QList<unsigned short> missing;
    for (auto it = layout.cbegin(); it != layout.cend(); ++it) {
        if (!contents.variables.contains(it.key()))
            missing << it.key();
    }
    if (!missing.isEmpty()) {
        std::sort(missing.begin(), missing.end());
        QStringList names;
        for (unsigned short const nvId : qAsConst(missing))
            names << NodeMemoryFile::variableName(nvId);
        return refuse(error,
            QStringLiteral("%1: profile '%2' has variables the file lacks: %3")
                .arg(path, profile, names.join(QStringLiteral(", "))));
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    // Overwrites held values id by id; ids held in memory but absent from the file keep their
    // values.
    for (auto it = contents.variables.cbegin(); it != contents.variables.cend(); ++it)
        m_memory.insert(it.key(), it.value());
    return true;
}

int LonSimulator::streamingInterval() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_streamingMs;
}

int LonSimulator::pendingAnswers() const
{
    // Read atomically without the lock.
    return m_pending.loadAcquire();
}

// Pumps the caller's events while answers are pending and returns false once timeoutMs has passed
// with some still pending.
bool LonSimulator::waitUntilIdle(int timeoutMs, QEventLoop::ProcessEventsFlags flags)
{
    QElapsedTimer clock;
    clock.start();
    while (m_pending.loadAcquire() > 0) {
        if (clock.elapsed() > timeoutMs)
            return false;
        // Processes events for up to 10 ms, then sleeps 1 ms so the loop does not spin hot.
        QCoreApplication::processEvents(flags, 10);
        QThread::msleep(1);
    }
    // The last answers' signals wait in the event queue.
    QCoreApplication::processEvents(flags);
    return true;
}

void LonSimulator::deliverMeasurements(quint64 tick)
{
    // The ids are copied under the lock by measurements(), so delivery runs with it released.
    const QList<unsigned short> ids = measurements();
    for (unsigned short id : ids) {
        QByteArray const payload = MeasurementStream::payload(id, tick);
        // Ids whose payload is empty for this tick are skipped.
        if (!payload.isEmpty())
            deliver(id, NVData(payload));
    }
}

void LonSimulator::setMemory(unsigned short nvId, QByteArray const& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Neither recorded nor saved to the memory file.
    m_memory.insert(nvId, bytes);
}

QByteArray LonSimulator::memory(unsigned short nvId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_memory.value(nvId);
}

unsigned short LonSimulator::pollIdForWrite(unsigned short writeId)
{
    // Only the low byte decides: 0x1374 has low byte 0x74 (116), a write index, so it maps to
    // 0x1375; any other id maps to itself.
    unsigned char const index = static_cast<unsigned char>(writeId & 0xFF);
    for (unsigned char writeIndex : kWriteIndices) {
        if (index == writeIndex)
            return static_cast<unsigned short>(writeId + 1);
    }
    return writeId;
}

void LonSimulator::deliver(unsigned short nvId, NVData const& data)
{
    // Receivers are called outside the lock: they may call back into the client.
    QList<QSharedPointer<ILonEvent>> targets;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        record(Record::Delivery, nvId, data.bytes());
        // Counted in the same locked step that gathers targets, so unregisterEvent either removed
        // the receiver first or waits for this delivery.
        m_inFlight.fetchAndAddOrdered(1);
        for (auto const& entry : qAsConst(m_receivers)) {
            // Each receiver is called once, in registration order, even when registered several
            // times for the id.
            if (entry.first == nvId && !targets.contains(entry.second))
                targets.append(entry.second);
        }
    }
    // Marks this thread as delivering, so unregisterEvent called from a receiver does not wait on
    // itself.
    ++t_delivering;
    for (auto const& receiver : qAsConst(targets))
        receiver->nvReceived(nvId, data);
    --t_delivering;
    // Decremented only after every receiver has returned.
    m_inFlight.fetchAndAddOrdered(-1);
}

QList<LonSimulator::Record> LonSimulator::records() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

QList<LonSimulator::Record> LonSimulator::records(Record::Kind kind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<Record> result;
    for (Record const& entry : m_records) {
        if (entry.kind == kind)
            result.append(entry);
    }
    return result;
}

// Built from the bounded log, so overflow or clearRecords shortens it. An id repeats once per
// registration and stays listed after unregistering; listenedVariables gives the current
// receivers' ids, each once.
QList<unsigned short> LonSimulator::registrations() const
{
    QList<unsigned short> result;
    for (Record const& entry : records(Record::Register))
        result.append(entry.nvId);
    return result;
}

QList<unsigned short> LonSimulator::listenedVariables() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<unsigned short> result;
    for (auto const& receiver : m_receivers) {
        if (!result.contains(receiver.first))
            result.append(receiver.first);
    }
    return result;
}

QList<unsigned short> LonSimulator::polls() const
{
    QList<unsigned short> result;
    for (Record const& entry : records(Record::Poll))
        result.append(entry.nvId);
    return result;
}

QList<QPair<unsigned short, QByteArray>> LonSimulator::sends() const
{
    QList<QPair<unsigned short, QByteArray>> result;
    for (Record const& entry : records(Record::Send))
        result.append({entry.nvId, entry.bytes});
    return result;
}

QList<bool> LonSimulator::moduleStatusCalls() const
{
    QList<bool> result;
    for (Record const& entry : records(Record::ModuleStatus))
        result.append(entry.flag);
    return result;
}

bool LonSimulator::isModuleStatusOn() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_moduleStatus;
}

int LonSimulator::receiverCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_receivers.size();
}

void LonSimulator::clearRecords()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Outcomes are cleared as well. Advancing m_firstOutcome puts the serials of polls still
    // pending below it, so decideOutcome ignores their answers.
    m_records.clear();
    m_firstOutcome += static_cast<quint64>(m_outcomes.size());
    m_outcomes.clear();
}

QList<LonSimulator::PollOutcome> LonSimulator::pollOutcomes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_outcomes;
}

QList<LonSimulator::PollOutcome> LonSimulator::missedPolls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<PollOutcome> missed;
    for (PollOutcome const& outcome : m_outcomes) {
        // Pending and Answered outcomes are left out.
        if (outcome.kind == PollOutcome::Short || outcome.kind == PollOutcome::Unanswered)
            missed.append(outcome);
    }
    return missed;
}

void LonSimulator::clearPollOutcomes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Answers still on their way find no outcome to decide.
    m_firstOutcome += static_cast<quint64>(m_outcomes.size());
    m_outcomes.clear();
}
