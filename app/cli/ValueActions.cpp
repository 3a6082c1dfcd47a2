// --export, --import, --load-from-stick, --preview, --set and --revert: the
// actions that read or write calibration values.
#include "app/cli/ValueActions.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <functional>

#include "app/HostEnvironment.h"
#include "app/cli/RunSteps.h"
#include "app/modules/StickModule.h"
#include "app/session/CalibrationDiff.h"
#include "app/session/StickPreview.h"
#include "data/LonCalibrationTypes.h"
#include "records/CalibrationDocument.h"
#include "host/LoggingCtrl.h"
#include "host/LonStrings.h"
#include "host/NVData.h"
#include "sim/LonSimulator.h"

namespace {

bool isBlank(QString const& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

// The load prompts the module writes to the service log while load runs.
template <typename Load> auto collectPrompts(QStringList* prompts, Load const& load)
{
    QMetaObject::Connection const connection
        = QObject::connect(getLogger(), &LoggingCtrl::serviceLogged, [prompts](QString const& line) {
              if (line.contains(QLatin1String(": from ")))
                  *prompts << line;
          });
    auto const outcome = load();
    QObject::disconnect(connection);
    return outcome;
}

// The module's prompt for a value: "NODE.NAME: from BEFORE to AFTER".
bool offered(QStringList const& prompts, int parameter, QString const& before, QString const& after)
{
    QString const name = LonCalibrationTypes::calibrationParameterName(
        static_cast<LonCalibrationTypes::CalibrationParameters>(parameter));
    QString const prompt = QStringLiteral(".%1: from %2 to %3").arg(name, before, after);
    return std::any_of(
        prompts.cbegin(), prompts.cend(), [&prompt](QString const& line) { return line.endsWith(prompt); });
}

// The values a load wrote to a node, by the prompts it confirmed:
// "Confirm: NODE.NAME: from A to B".
QStringList writtenTo(QStringList const& answers, unsigned char node)
{
    QString const prefix = QStringLiteral("Confirm: %1.").arg(LonStrings::getNodeName(node));
    QStringList names;
    for (QString const& answer : answers) {
        int const from = answer.lastIndexOf(QLatin1String(": from "));
        if (answer.startsWith(prefix) && from > prefix.size())
            names << answer.mid(prefix.size(), from - prefix.size());
    }
    return names;
}

QString recordName(unsigned short pollId)
{
    unsigned char const node = static_cast<unsigned char>(pollId >> 8);
    return ValueActions::tr("%1 (node %2) NV 0x%3")
        .arg(LonStrings::getNodeName(node), QString::number(node),
            QStringLiteral("%1").arg(pollId, 4, 16, QLatin1Char('0')).toUpper());
}

} // namespace

ValueActions::ValueActions(RunSteps& steps)
    : m_steps(steps)
{
    if (!m_steps.hasHost())
        return;
    m_sessionOpened = QObject::connect(
        &m_steps.host().session(), &CalibrationSession::opened, [this] { m_asFound = nodeMemory(); });
}

ValueActions::~ValueActions()
{
    QObject::disconnect(m_sessionOpened);
}

bool ValueActions::loadFromStick(QString const& file, bool confirmAll)
{
    return importFrom(StickModule::pathOf(m_steps.host().stick().directory(), file), confirmAll, true);
}

bool ValueActions::preview(QString const& file)
{
    QString const path = StickModule::pathOf(m_steps.host().stick().directory(), file);
    if (!m_steps.refreshValues())
        return false;
    StickPreview const preview = showPreview(path);
    if (!preview.taken())
        return m_steps.fail(QStringLiteral("%1: %2").arg(path, preview.verdictText()));
    return true;
}

StickPreview ValueActions::showPreview(QString const& path)
{
    StickPreview const preview = StickPreview::ofFile(path, valuesNow(), NVData::m_NetworkType);
    m_steps.out() << preview.text(path);
    m_steps.out().flush();
    return preview;
}

bool ValueActions::exportTo(QString const& path)
{
    if (!m_steps.refreshValues())
        return false;
    int count = 0;
    QString const text = m_steps.exportDocument(&count);
    if (!m_steps.save(path, text.toUtf8()))
        return false;
    m_steps.out() << tr("exported %n values to %1", nullptr, count).arg(path) << '\n';
    return true;
}

bool ValueActions::importFrom(QString const& path, bool confirmAll, bool fromInfo)
{
    // The file is read to refuse it before anything happens, then let go: a
    // file may be as large as the reader takes, and no text of it is held while
    // the window works. It is read again to be handed over (the stick module
    // reads it itself in the Info window's way) and for the read-back.
    QString text;
    QString error;
    if (!StickModule::readFile(path, &text, &error))
        return m_steps.fail(error);
    if (isBlank(text))
        return m_steps.fail(tr("%1 is empty, not a calibration file").arg(path));
    text.clear();
    // Every change is in the service log, or none is made.
    if (confirmAll && !m_steps.host().checkServiceLog())
        return m_steps.fail(m_steps.host().errorString());
    if (!m_steps.refreshValues())
        return false;
    // What the stick chooser shows a person before the module's own dialog.
    if (fromInfo)
        showPreview(path);
    if ((fromInfo && !m_steps.switchCalibrationOn()) || !m_steps.openSession())
        return false;
    QMap<int, QString> const before = valuesNow();

    std::function<bool()> start = [this, &path, &error] {
        QString handed;
        return StickModule::readFile(path, &handed, &error) && m_steps.host().stick().handOver(handed);
    };
    if (fromInfo)
        start = [this, &path] { return m_steps.loadThroughInfo(path); };
    QString summary;
    QStringList prompts;
    auto const outcome = collectPrompts(&prompts, [&] { return m_steps.runImport(text, confirmAll, &summary, start); });
    switch (outcome) {
    case StickLoad::Outcome::NoDialog:
        if (!error.isEmpty())
            return m_steps.fail(error);
        if (!m_steps.error().isEmpty())
            return false;
        return m_steps.fail(tr("%1 is not a calibration file (the module refused it)").arg(path));
    case StickLoad::Outcome::Invalid:
        return m_steps.fail(tr("%1: the module says \"%2\"").arg(path, StickLoad::invalidFile));
    case StickLoad::Outcome::NothingToDo:
        m_steps.out() << tr("nothing to load from %1").arg(path) << '\n';
        return true;
    case StickLoad::Outcome::Loaded:
        break;
    }
    if (!m_steps.checkWrites())
        return false;
    if (confirmAll) {
        if (!StickModule::readFile(path, &text, &error))
            return m_steps.fail(error);
        if (!checkTaken(path, text, before, prompts))
            return false;
    }
    m_steps.out() << tr("loaded %1").arg(path) << '\n';
    return true;
}

bool ValueActions::checkTaken(
    QString const& path, QString const& text, QMap<int, QString> const& before, QStringList const& prompts)
{
    if (!m_steps.refreshValues())
        return false;
    // What the module loaded: a later value of a key replaces the earlier one.
    QMap<int, QString> wanted;
    QString error;
    if (!CalibrationDocument::parse(text, path, &wanted, &error))
        return m_steps.fail(error);
    QMap<int, QString> const held = valuesNow();

    QStringList refused;
    QStringList kept;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        int const parameter = it.key();
        auto const now = held.constFind(parameter);
        // Values this instrument does not hold are passed over by the module too.
        if (now == held.cend() || *now == it.value())
            continue;
        QString const name = CalibrationDiff::nameOf(parameter);
        if (offered(prompts, parameter, before.value(parameter), it.value()))
            refused << tr("%1 = %2 (holds %3)").arg(name, it.value(), *now);
        else
            kept << tr("%1 = %2 (keeps %3)").arg(name, it.value(), *now);
    }
    // Read only on this instrument: the module loads it but offers no write.
    if (!kept.isEmpty())
        m_steps.out() << tr("not loaded, the module offers no write for it: %1").arg(kept.join(QStringLiteral("; ")))
                      << '\n';
    if (!refused.isEmpty())
        return m_steps.fail(tr("the node did not take it: %1").arg(refused.join(QStringLiteral("; "))));
    return true;
}

bool ValueActions::setValue(QString const& assignment)
{
    int const equals = assignment.indexOf(QLatin1Char('='));
    QString const key = assignment.left(equals).trimmed();
    QString const value = assignment.mid(equals + 1).trimmed();

    // Everything is checked before anything is sent.
    LonCalibrationTypes::CalibrationParameters const parameter
        = key.isEmpty() ? LonCalibrationTypes::CalParamNone : LonCalibrationTypes::calibrationParameterForKey(key);
    if (parameter == LonCalibrationTypes::CalParamNone)
        return m_steps.fail(tr("cannot set '%1': unknown key '%2'").arg(assignment, key));
    bool number = false;
    long long const wanted = value.toLongLong(&number, 10);
    if (!number)
        return m_steps.fail(tr("cannot set '%1': '%2' is not a whole number").arg(assignment, value));
    LonCalibrationTypes::FieldRange const range
        = LonCalibrationTypes::calibrationFieldRange(parameter, NVData::m_NetworkType);
    if (!LonCalibrationTypes::fitsField(parameter, NVData::m_NetworkType, wanted))
        return m_steps.fail(tr("cannot set '%1': out of its range %2 to %3, nothing written")
                                .arg(assignment, QString::number(range.minimum), QString::number(range.maximum)));
    if (!m_steps.host().checkServiceLog())
        return m_steps.fail(m_steps.host().errorString());

    if (!m_steps.refreshValues() || !m_steps.switchCalibrationOn())
        return false;
    Memory const memoryBefore = nodeMemory();

    // The module's own load path routes the value to its node, exactly as a
    // one-value file from a stick.
    QString summary;
    switch (m_steps.runImport(oneValueDocument(key, QString::number(wanted)), true, &summary)) {
    case StickLoad::Outcome::NoDialog:
    case StickLoad::Outcome::Invalid:
        return m_steps.fail(tr("cannot set '%1': the module refused the value (%2), nothing written")
                                .arg(assignment, summary.isEmpty() ? tr("no dialog") : summary));
    case StickLoad::Outcome::NothingToDo:
        if (summary.startsWith(QLatin1String("0 loaded")))
            return m_steps.fail(tr("cannot set '%1': '%2' is not held by this instrument (%3), nothing written")
                                    .arg(assignment, key, m_steps.host().profile().name));
        break;
    case StickLoad::Outcome::Loaded:
        break;
    }

    // A write the node refused must not pass as set.
    if (!m_steps.checkWrites() || !m_steps.refreshValues())
        return false;
    QString const stored = valuesNow().value(parameter);
    QString const shown = QString::number(wanted);
    if (stored == shown) {
        m_steps.out() << (nodeMemory() == memoryBefore ? tr("set %1 = %2 (the node held it already)")
                                                       : tr("set %1 = %2"))
                             .arg(key, stored)
                      << '\n';
        return true;
    }
    QString const holds = stored.isEmpty() ? tr("nothing") : stored;
    // Say what went out: no write, a write that left the node's record as it
    // was, or a write after which the node holds another value.
    if (m_steps.host().lon().records(LonSimulator::Record::Send).isEmpty())
        return m_steps.fail(
            tr("cannot set '%1': the module offers no write for %2 on this instrument, nothing sent; the node holds %3")
                .arg(assignment, key, holds));
    if (nodeMemory() == memoryBefore)
        return m_steps.fail(
            tr("cannot set '%1': the module sent the node its record unchanged, nothing written; the node holds %2")
                .arg(assignment, holds));
    return m_steps.fail(
        tr("the node did not take it: a write for %1 = %2 went out, the node holds %3").arg(key, shown, holds));
}

bool ValueActions::revert()
{
    CalibrationSession& session = m_steps.host().session();
    if (!session.isOpen())
        return m_steps.fail(
            tr("--revert: no calibration session is open; it opens with the first action that changes the instrument"));
    if (!m_steps.host().checkServiceLog())
        return m_steps.fail(m_steps.host().errorString());
    QString error;
    QStringList written;
    auto const progress = [this, &written](QString const& line) {
        m_steps.out() << line << '\n';
        written << line;
    };
    if (!session.revertToAsFound(m_steps.mainWindow(), &error, progress))
        return m_steps.fail(tr("revert to as-found: %1").arg(error));
    if (!m_steps.checkWrites() || !m_steps.refreshValues())
        return false;
    // What the nodes hold now, read back, against the values found.
    QMap<int, QString> const found = session.record().asFound;
    QStringList differing;
    for (int const parameter : SessionRecord::notAsFound(found, session.valuesNow()))
        differing << CalibrationDiff::nameOf(parameter);
    if (!differing.isEmpty())
        return m_steps.fail(
            tr("revert to as-found: the nodes hold other values for %1").arg(differing.join(QStringLiteral(", "))));

    // The values are back, but a node's record may hold less than it did: the
    // module writes a value in the steps it shows it in, so a counter found
    // between two steps comes back rounded to one.
    Memory const now = nodeMemory();
    QList<unsigned short> ids = m_asFound.keys();
    std::sort(ids.begin(), ids.end());
    QStringList inexact;
    for (unsigned short const id : qAsConst(ids)) {
        if (now.value(id) == m_asFound.value(id))
            continue;
        QString const record = tr("%1 held %2, holds %3")
                                   .arg(recordName(id), QString::fromLatin1(m_asFound.value(id).toHex()),
                                       QString::fromLatin1(now.value(id).toHex()));
        QStringList const names = writtenTo(written, static_cast<unsigned char>(id >> 8));
        inexact << (names.isEmpty() ? record : QStringLiteral("%1: %2").arg(names.join(QStringLiteral(", ")), record));
    }
    m_steps.out() << tr("reverted to the %n values found", nullptr, found.size());
    if (!inexact.isEmpty())
        m_steps.out() << tr(", not exactly: %1; the module writes back what it shows, so what a record held beyond "
                            "that (a count between two of the steps it shows) comes back rounded")
                             .arg(inexact.join(QStringLiteral("; ")));
    m_steps.out() << '\n';
    return true;
}

QString ValueActions::oneValueDocument(QString const& key, QString const& value)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("calibration"));
    document.appendChild(root);
    QDomElement element = document.createElement(QStringLiteral("value"));
    element.setAttribute(QStringLiteral("key"), key);
    element.appendChild(document.createTextNode(value));
    root.appendChild(element);
    return document.toString();
}

QMap<int, QString> ValueActions::valuesNow()
{
    QMap<int, QString> values;
    QString error;
    CalibrationDocument::parse(m_steps.exportDocument(), QStringLiteral("the module's export"), &values, &error);
    return values;
}

ValueActions::Memory ValueActions::nodeMemory() const
{
    Memory memory;
    LonSimulator& lon = m_steps.host().lon();
    for (unsigned short const id : m_steps.host().profile().variables.keys())
        memory.insert(id, lon.memory(id));
    return memory;
}
