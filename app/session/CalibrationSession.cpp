/*
 * Journals a calibration session against the running module and its simulated bus. A session opens
 * when LON calibration mode is switched on in the service log, or when a write arrives while no
 * session is open. It records the as-found values, then journals each write before it is sent and
 * its outcome from the bus record, along with service log lines, module events and dialog answers.
 * Switching the mode off closes it after reading every node back for the as-left values. m_held,
 * m_written, m_memory and m_pending carry state between writeAhead and onBusRecord. Each entry
 * also goes as one JSON line into a file beside the memory file. attach must come first, and
 * detach closes an open session.
 */
#include "app/session/CalibrationSession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <pwd.h>
#include <unistd.h>

#include "app/modules/ModuleJournal.h"
#include "app/modules/StickLoad.h"
#include "app/session/NodeReadBack.h"
#include "data/LonCalibrationTypes.h"
#include "records/CalibrationDocument.h"
#include "host/AppendFile.h"
#include "host/DialogWindow.h"
#include "host/LoggingCtrl.h"
#include "module/ILonCalibration.h"
#include "sim/InstrumentProfile.h"

namespace {

// The module's own service log lines for the calibration toggle.
QString const kSwitchedOn = QStringLiteral("Switch on LON-Calibration mode");
QString const kSwitchedOff = QStringLiteral("Switch off LON-Calibration mode");

QString keyOf(int parameter)
{
    return LonCalibrationTypes::calibrationParameterKey(
        static_cast<LonCalibrationTypes::CalibrationParameters>(parameter));
}

// A control variable the profile holds no memory for: its bytes before the
// session's first write to it are unknown.
QJsonValue bytesValue(QByteArray const& bytes, bool known)
{
    // Unknown bytes become JSON null rather than a hex string, so a reader can tell them apart
    // from an empty value.
    return known ? QJsonValue(QString::fromLatin1(bytes.toHex())) : QJsonValue(QJsonValue::Null);
}

// Names tried for a new journal before giving up.
constexpr int kJournalNameAttempts = 16;

QString hex(QByteArray const& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

// The user is looked up once here, and each session opened later records it.
CalibrationSession::CalibrationSession(Sources const& sources, QObject* parent)
    : QObject(parent)
    , m_sources(sources)
    , m_user(defaultUser())
{ }

CalibrationSession::~CalibrationSession()
{
    detach();
}

QString CalibrationSession::defaultUser()
{
    // The password entry for the real user id is tried first, then USER, then LOGNAME, and
    // "unknown" if none gives a name.
    if (struct passwd const* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_name != nullptr)
        return QString::fromLocal8Bit(entry->pw_name);
    QString const name = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
    return name.isEmpty() ? QStringLiteral("unknown") : name;
}

// A repeated call does nothing, so connections are never doubled.
void CalibrationSession::attach()
{
    if (m_attached)
        return;
    m_attached = true;
    m_record = SessionRecord();
    // The connections are kept so that detach can undo exactly these.
    m_connections << connect(
        &m_sources.serviceLog, &LoggingCtrl::serviceLogged, this, &CalibrationSession::onServiceLogged);
    // Direct: the outcome of a write is journalled before the send returns.
    m_connections << connect(
        &m_sources.lon, &LonSimulator::recorded, this, &CalibrationSession::onBusRecord, Qt::DirectConnection);
    m_connections << connect(&m_sources.events, &ModuleJournal::recorded, this, &CalibrationSession::onModuleEvent);
    // The simulator asks this hook before each write, which lets the session journal the write
    // before it goes out.
    m_sources.lon.setWriteAhead(
        [this](unsigned short nvId, QByteArray const& bytes) { return writeAhead(nvId, bytes); });
}

void CalibrationSession::detach()
{
    if (!m_attached)
        return;
    // The session is closed while the connections still exist, so its closing read-back and end
    // entry go through the same paths as any other.
    if (isOpen())
        close();
    m_sources.lon.setWriteAhead(nullptr);
    for (QMetaObject::Connection const& connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_attached = false;
}

bool CalibrationSession::begin(QString* error)
{
    if (isOpen())
        return true;
    if (!m_attached || m_sources.module() == nullptr) {
        *error = tr("the module is not running");
        return false;
    }
    // A session begun on request reads every node first, so its as-found values are what the nodes
    // hold.
    if (open(true))
        return true;
    *error = m_openError;
    return false;
}

SessionRecord CalibrationSession::record() const
{
    SessionRecord record = m_record;
    if (!record.isOpen())
        return record;
    // As-left here is what the session believes the nodes hold now, without a read-back.
    record.asLeft = m_held;
    // Values read for the first time since the start are shown as found.
    QMap<int, QString> const exported = parseExport(exportText());
    for (auto it = exported.cbegin(); it != exported.cend(); ++it) {
        // A key the session neither held nor wrote was read after the start, so it counts as found
        // and left at that value rather than as a change.
        if (!m_held.contains(it.key()) && !m_written.contains(it.key())) {
            record.asFound.insert(it.key(), it.value());
            record.asLeft.insert(it.key(), it.value());
        }
    }
    return record;
}

QString CalibrationSession::exportText() const
{
    ILonCalibration* const module = m_sources.module();
    if (module == nullptr)
        return QString();
    QDomDocument document;
    module->writeAllCalibrationValuesToDom(document);
    return document.toString(2);
}

QMap<int, QString> CalibrationSession::parseExport(QString const& text)
{
    QMap<int, QString> values;
    QString error;
    if (!text.isEmpty())
        CalibrationDocument::parse(text, QStringLiteral("the module's export"), &values, &error);
    return values;
}

QMap<int, QString> CalibrationSession::valuesNow() const
{
    return isOpen() ? m_held : parseExport(exportText());
}

QMap<int, QString> CalibrationSession::readBack(QStringList* missing)
{
    // After the read-back, the module's export reflects what the nodes answered.
    NodeReadBack::Result const read = NodeReadBack::run(m_sources.lon, m_sources.profile);
    if (missing != nullptr)
        *missing = read.missing;
    QMap<int, QString> const values = parseExport(exportText());
    // Held values are overwritten, and takeLateReads adds keys first seen now to as-found, unless
    // the session wrote them.
    if (isOpen()) {
        // What the nodes answered is what they hold, whatever the session knew.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            m_held.insert(it.key(), it.value());
        takeLateReads();
    }
    return values;
}

void CalibrationSession::takeLateReads()
{
    for (auto it = m_held.cbegin(); it != m_held.cend(); ++it) {
        // Example: a key that first appears at close and was never written goes into as-found with
        // its current value, so it is not counted as changed.
        if (!m_record.asFound.contains(it.key()) && !m_written.contains(it.key()))
            m_record.asFound.insert(it.key(), it.value());
    }
}

QJsonObject CalibrationSession::valuesObject(QMap<int, QString> const& values)
{
    QJsonObject object;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        object.insert(keyOf(it.key()), it.value());
    return object;
}

QString CalibrationSession::nvText(unsigned short nvId)
{
    // The high byte of the id is the node. For example, 0x0312 gives "node 3 NV 0x0312".
    return tr("node %1 NV 0x%2")
        .arg(QString::number(nvId >> 8), QString::number(nvId, 16).rightJustified(4, QLatin1Char('0')));
}

bool CalibrationSession::createJournalFile(QString* error)
{
    // A new file under a name no other session has, never through a link:
    // the time in UTC sorts sessions in the order they happened, wherever they were.
    QFileInfo const memory(m_sources.memoryFile());
    // Example: a memory file "/data/unit.mem" gives "/data/unit-session-<UTC start>Z-<id>.jsonl".
    QString const stem = QStringLiteral("%1/%2-session-%3Z")
                             .arg(memory.absolutePath(), memory.completeBaseName(),
                                 m_record.started.toUTC().toString(QStringLiteral("yyyyMMdd-hhmmss")));
    for (int attempt = 0; attempt < kJournalNameAttempts; ++attempt) {
        // Each attempt draws a new 32-bit random id, padded to 8 hex digits. A taken name leads to
        // another try; any other failure stops at once.
        m_record.id = QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, QLatin1Char('0'));
        m_record.journalFile = QStringLiteral("%1-%2.jsonl").arg(stem, m_record.id);
        bool taken = false;
        QString const cause = AppendFile::createNew(m_record.journalFile, &taken);
        if (cause.isEmpty())
            return true;
        if (!taken) {
            *error = tr("cannot create the session journal %1: %2").arg(m_record.journalFile, cause);
            return false;
        }
    }
    *error = tr("cannot create a session journal beside %1: every name tried is taken").arg(memory.filePath());
    return false;
}

bool CalibrationSession::journal(QString const& kind, QString const& text, QJsonObject fields)
{
    // The entry is kept in memory even when the file write fails, so record() still shows it.
    SessionRecord::Entry const entry{QDateTime::currentDateTime(), kind, text, fields};
    m_record.journal.append(entry);

    // fields is taken by value, so these extra keys go only into the file line, not into the
    // stored entry.
    fields.insert(QStringLiteral("time"), SessionRecord::isoTime(entry.time));
    fields.insert(QStringLiteral("session"), m_record.id);
    fields.insert(QStringLiteral("kind"), kind);
    fields.insert(QStringLiteral("text"), text);
    QByteArray const line = QJsonDocument(fields).toJson(QJsonDocument::Compact) + '\n';
    // A link put in the journal's place later is not followed either.
    QString const cause = AppendFile::appendLine(m_record.journalFile, line, AppendFile::Links::Refuse);
    // journalFailed is emitted once per run of failures, and a later successful write re-arms it.
    if (!cause.isEmpty() && !m_journalBroken) {
        m_journalBroken = true;
        emit journalFailed(tr("cannot write the session journal %1: %2").arg(m_record.journalFile, cause));
    } else if (cause.isEmpty()) {
        m_journalBroken = false;
    }
    // journalled is emitted whether or not the file took the line.
    emit journalled(entry);
    return cause.isEmpty();
}

bool CalibrationSession::open(bool readBackFirst)
{
    // All state from an earlier session is dropped before the new one starts.
    m_record = SessionRecord();
    InstrumentProfile const& profile = m_sources.profile;
    m_record.identity = {profile.name, profile.description, profile.hardwareVersion, m_sources.serialNumber()};
    m_record.user = m_user;
    m_record.started = QDateTime::currentDateTime();
    m_journalBroken = false;
    m_written.clear();
    m_pending = PendingWrite();
    if (!createJournalFile(&m_openError)) {
        // Without a journal file, the record is emptied again, so nothing half-started remains.
        m_record = SessionRecord();
        emit journalFailed(m_openError);
        return false;
    }

    QElapsedTimer clock;
    clock.start();
    // When opened by a write, no read-back is done, and as-found is what the module held as the
    // write began.
    if (readBackFirst)
        m_record.notReadAtStart = NodeReadBack::run(m_sources.lon, m_sources.profile).missing;
    qint64 const readMs = readBackFirst ? clock.elapsed() : 0;
    // The as-found export text is kept so that revertToAsFound can load it back unchanged.
    m_asFoundText = exportText();
    m_record.asFound = parseExport(m_asFoundText);
    m_held = m_record.asFound;
    m_memory.clear();
    // The bytes of each profile variable are captured, so later write entries can show them as
    // "before".
    for (unsigned short const id : profile.variables.keys())
        m_memory.insert(id, m_sources.lon.memory(id));

    SessionRecord::Identity const& identity = m_record.identity;
    QString text = tr("Session started by %1 on %2 (%3), %n values found", nullptr, m_record.asFound.size())
                       .arg(m_user, identity.profile, identity.hardwareVersion);
    if (readBackFirst)
        text += tr(", every node read back in %1 ms").arg(readMs);
    else
        text += tr(", as the module held them when a write began");
    if (!m_record.notReadAtStart.isEmpty())
        text += tr("; not read: %1").arg(m_record.notReadAtStart.join(QStringLiteral("; ")));
    bool const written = journal(QStringLiteral("start"), text,
        QJsonObject{{QStringLiteral("user"), m_user}, {QStringLiteral("profile"), identity.profile},
            {QStringLiteral("hardware"), identity.hardwareVersion}, {QStringLiteral("serial"), identity.serialNumber},
            {QStringLiteral("memory"), QFileInfo(m_sources.memoryFile()).absoluteFilePath()},
            {QStringLiteral("readBack"), readBackFirst}, {QStringLiteral("readBackMs"), readMs},
            {QStringLiteral("notRead"), QJsonArray::fromStringList(m_record.notReadAtStart)},
            {QStringLiteral("asFound"), valuesObject(m_record.asFound)}});
    // opened is emitted even when the start entry could not be written; the caller learns of that
    // failure from the return value and m_openError.
    emit opened();
    if (!written)
        m_openError = tr("cannot write the session journal %1").arg(m_record.journalFile);
    return written;
}

void CalibrationSession::close()
{
    // The closing read-back also refreshes m_held, and any node that does not answer is listed in
    // notReadAtEnd.
    m_record.asLeft = readBack(&m_record.notReadAtEnd);
    m_record.ended = QDateTime::currentDateTime();
    QList<int> const changed = m_record.changedKeys();
    QString text = tr("Session ended, %1 of %n values changed, every node read back", nullptr, m_record.asFound.size())
                       .arg(changed.size());
    QStringList refused;
    for (int const parameter : qAsConst(m_record.refused))
        refused << SessionRecord::keyLabel(parameter);
    // Refused keys are sorted, so the end entry's text is the same for the same set.
    refused.sort();
    if (!refused.isEmpty())
        text += tr("; refused by the node: %1").arg(refused.join(QStringLiteral(", ")));
    if (!m_record.notReadAtEnd.isEmpty())
        text += tr("; not read: %1").arg(m_record.notReadAtEnd.join(QStringLiteral("; ")));
    journal(QStringLiteral("end"), text,
        QJsonObject{{QStringLiteral("asLeft"), valuesObject(m_record.asLeft)},
            {QStringLiteral("changed"), changed.size()},
            {QStringLiteral("refused"), QJsonArray::fromStringList(refused)},
            {QStringLiteral("notRead"), QJsonArray::fromStringList(m_record.notReadAtEnd)}});
    emit closed();
}

// Opening comes before journalling, so the "switched on" line itself is the new session's first
// log entry after start.
void CalibrationSession::onServiceLogged(QString const& text)
{
    // Switched on in the window: the session opens before the module's first write.
    if (text == kSwitchedOn && !isOpen())
        open(true);
    if (!isOpen())
        return;
    journal(QStringLiteral("log"), text);
    // Each log line is a chance to hook the buttons of a load dialog that has appeared since the
    // last check.
    watchLoadPrompt();
    // The module writes its nodes after this line: the session ends once it has.
    if (text == kSwitchedOff)
        QTimer::singleShot(0, this, [this] {
            if (isOpen())
                close();
        });
}

bool CalibrationSession::writeAhead(unsigned short nvId, QByteArray const& bytes)
{
    // Sends from other threads are not the module's.
    if (!m_attached || QThread::currentThread() != thread())
        return true;
    // A write that no action announced opens the session itself, with the
    // values the module holds: the node has not taken the write yet.
    if (!isOpen() && !open(false))
        return false;
    // Known bytes are kept under the poll id that corresponds to the written variable.
    unsigned short const pollId = LonSimulator::pollIdForWrite(nvId);
    bool const known = m_memory.contains(pollId);

    // The module sets a node's values before its write goes out: the export shows them now.
    QMap<int, QString> const now = parseExport(exportText());
    // Only the most recent announced write is pending, and only a send with the same id takes over
    // its changes.
    m_pending = PendingWrite{nvId, {}};
    QJsonArray keys;
    QStringList changes;
    // Example: the session holds gain 1.0 and the export now shows 1.2, so the entry lists "gain
    // 1.0 -> 1.2". A key not held at all shows "not read" as its old value.
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        auto const held = m_held.constFind(it.key());
        if (held != m_held.cend() && *held == it.value())
            continue;
        QString const was = held != m_held.cend() ? *held : tr("not read");
        m_pending.changes.insert(it.key(), it.value());
        keys.append(QJsonObject{{QStringLiteral("key"), keyOf(it.key())}, {QStringLiteral("before"), was},
            {QStringLiteral("after"), it.value()}});
        changes << QStringLiteral("%1 %2 -> %3").arg(SessionRecord::keyLabel(it.key()), was, it.value());
    }

    QString text = QStringLiteral("%1: %2 -> %3")
                       .arg(nvText(nvId), known ? hex(m_memory.value(pollId)) : tr("(unknown)"), hex(bytes));
    if (!changes.isEmpty())
        text += QStringLiteral("; ") + changes.join(QStringLiteral(", "));
    // The write is reported as allowed only if its entry reached the journal file.
    return journal(QStringLiteral("write"), text,
        QJsonObject{{QStringLiteral("node"), nvId >> 8},
            {QStringLiteral("nv"), QStringLiteral("0x%1").arg(nvId, 4, 16, QLatin1Char('0'))},
            {QStringLiteral("before"), bytesValue(m_memory.value(pollId), known)}, {QStringLiteral("sent"), hex(bytes)},
            {QStringLiteral("keys"), keys}});
}

void CalibrationSession::onBusRecord(LonSimulator::Record const& record)
{
    // Sends come from the GUI thread; deliveries from the simulator's are not ours.
    if (record.kind != LonSimulator::Record::Send || QThread::currentThread() != thread() || !isOpen())
        return;
    // Called while the simulator holds its lock: nothing here may call it.
    unsigned short const pollId = LonSimulator::pollIdForWrite(record.nvId);
    bool const known = m_memory.contains(pollId);
    bool const accepted = record.flag;
    // A send that was not announced through writeAhead carries no changes, so its entry lists no
    // keys.
    QMap<int, QString> const changes = m_pending.nvId == record.nvId ? m_pending.changes : QMap<int, QString>();
    m_pending = PendingWrite();
    QStringList labels;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        labels << SessionRecord::keyLabel(it.key());
        // An accepted write clears an earlier refusal of the same key; a refused one leaves m_held
        // at the old value.
        if (accepted) {
            m_held.insert(it.key(), it.value());
            m_written.insert(it.key());
            m_record.refused.remove(it.key());
        } else {
            m_record.refused.insert(it.key());
        }
    }
    // Memory is updated only when the node accepts, so a refusal shows the bytes the node still
    // keeps.
    if (accepted)
        m_memory.insert(pollId, record.bytes);

    QString text = QStringLiteral("%1: ").arg(nvText(record.nvId));
    if (accepted)
        text += tr("taken");
    else
        text += tr("refused, the node keeps %1").arg(known ? hex(m_memory.value(pollId)) : tr("its bytes"));
    if (!labels.isEmpty())
        text += (accepted ? tr("; changed: %1") : tr("; unchanged: %1")).arg(labels.join(QStringLiteral(", ")));
    journal(QStringLiteral("outcome"), text,
        QJsonObject{{QStringLiteral("node"), record.nvId >> 8},
            {QStringLiteral("nv"), QStringLiteral("0x%1").arg(record.nvId, 4, 16, QLatin1Char('0'))},
            {QStringLiteral("accepted"), accepted},
            {QStringLiteral("after"), bytesValue(m_memory.value(pollId), known || accepted)}});
}

void CalibrationSession::onModuleEvent(QString const& line)
{
    if (isOpen())
        journal(QStringLiteral("module"), line);
}

void CalibrationSession::watchLoadPrompt()
{
    QWidget* mainWindow = nullptr;
    // If several top-level widgets are named "MainWindow", the last one found is used.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("MainWindow"))
            mainWindow = widget;
    }
    if (mainWindow == nullptr)
        return;
    for (DialogWindow* dialog : mainWindow->findChildren<DialogWindow*>()) {
        if (dialog->title() != StickLoad::title)
            continue;
        for (QAbstractButton* button : {dialog->acceptButton(), dialog->rejectButton()}) {
            // The property marks a hooked button, so repeated calls never connect it twice.
            if (button == nullptr || button->property("sessionWatched").toBool())
                continue;
            button->setProperty("sessionWatched", true);
            // Pressed comes before clicked: the prompt answered is still shown.
            connect(button, &QAbstractButton::pressed, this, [this, button] { onAnswer(button); });
        }
    }
}

void CalibrationSession::onAnswer(QAbstractButton* button)
{
    DialogWindow* dialog = nullptr;
    // The dialog is found by walking up from the button, since the button may sit inside nested
    // widgets.
    for (QWidget* parent = button->parentWidget(); dialog == nullptr && parent != nullptr;
         parent = parent->parentWidget())
        dialog = qobject_cast<DialogWindow*>(parent);
    if (!isOpen() || dialog == nullptr)
        return;
    journal(QStringLiteral("answer"), QStringLiteral("%1: %2").arg(button->text(), dialog->message()),
        QJsonObject{{QStringLiteral("answer"), button->text()}, {QStringLiteral("prompt"), dialog->message()}});
}

bool CalibrationSession::revertToAsFound(QWidget* mainWindow, QString* error, StickLoad::Progress const& progress)
{
    if (!isOpen()) {
        *error = tr("no calibration session is open");
        return false;
    }
    QStringList differing;
    // Nothing is loaded when every value already matches as-found; the check uses m_held, not a
    // read-back.
    for (int const parameter : SessionRecord::notAsFound(m_record.asFound, valuesNow()))
        differing << SessionRecord::keyLabel(parameter);
    if (differing.isEmpty()) {
        journal(QStringLiteral("revert"), tr("Revert to as-found: every value is as found"));
        return true;
    }
    journal(QStringLiteral("revert"),
        tr("Revert to as-found: %n values differ (%1)", nullptr, differing.size())
            .arg(differing.join(QStringLiteral(", "))),
        QJsonObject{{QStringLiteral("keys"), QJsonArray::fromStringList(differing)}});

    QString summary;
    StickLoad::Outcome const outcome
        = StickLoad::run(m_sources.lon, m_sources.stick, mainWindow, m_asFoundText, true, &summary, nullptr, progress);
    QStringList still;
    // StickLoad cleared the bus records before loading, so these sends are this revert's own.
    for (LonSimulator::Record const& send : m_sources.lon.records(LonSimulator::Record::Send)) {
        if (!send.flag)
            still << tr("node %1 refused a write").arg(send.nvId >> 8);
    }
    // Only what every node answers afterwards counts.
    QStringList missing;
    // The read-back also updates m_held and as-found through readBack.
    QMap<int, QString> const after = readBack(&missing);
    if (!missing.isEmpty())
        still << tr("not read back: %1").arg(missing.join(QStringLiteral("; ")));
    for (int const parameter : SessionRecord::notAsFound(m_record.asFound, after))
        still << tr("%1 holds %2, found %3")
                     .arg(
                         SessionRecord::keyLabel(parameter), after.value(parameter), m_record.asFound.value(parameter));
    if (outcome != StickLoad::Outcome::Loaded || !still.isEmpty()) {
        *error = outcome != StickLoad::Outcome::Loaded
            ? tr("the module did not load the as-found values (%1)").arg(summary.isEmpty() ? tr("no dialog") : summary)
            : tr("not every value is back: %1").arg(still.join(QStringLiteral("; ")));
        journal(QStringLiteral("revert"), tr("Revert to as-found failed: %1").arg(*error));
        return false;
    }
    journal(QStringLiteral("revert"),
        tr("Revert to as-found done, read back: %1").arg(differing.join(QStringLiteral(", "))));
    return true;
}
