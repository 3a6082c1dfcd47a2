// --export, --import, --load-from-stick, --set and --revert: the actions that
// read or write calibration values.
#include "app/cli/ValueActions.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

#include "app/HostEnvironment.h"
#include "app/cli/RunSteps.h"
#include "app/modules/StickModule.h"
#include "data/LonCalibrationTypes.h"
#include "host/NVData.h"

ValueActions::ValueActions(RunSteps& steps)
    : m_steps(steps)
{ }

bool ValueActions::loadFromStick(QString const& file, bool confirmAll)
{
    // A name without a folder is a file on the stick.
    QString const path = QFileInfo(file).isAbsolute() || file.contains(QLatin1Char('/'))
        ? file
        : QDir(m_steps.host().stick().directory()).filePath(file);
    return importFrom(path, confirmAll, true);
}

bool ValueActions::exportTo(QString const& path)
{
    if (!m_steps.refreshValues())
        return false;
    int count = 0;
    QString const text = m_steps.exportDocument(&count);
    if (!m_steps.save(path, text.toUtf8()))
        return false;
    m_steps.out() << "exported " << count << " values to " << path << '\n';
    return true;
}

bool ValueActions::importFrom(QString const& path, bool confirmAll, bool fromInfo)
{
    QString text;
    QString error;
    if (!StickModule::readFile(path, &text, &error))
        return m_steps.fail(error);
    if (text.trimmed().isEmpty())
        return m_steps.fail(QStringLiteral("%1 is empty, not a calibration file").arg(path));
    // Every change is in the service log, or none is made.
    if (confirmAll && !m_steps.host().checkServiceLog())
        return m_steps.fail(m_steps.host().errorString());
    if (!m_steps.refreshValues() || (fromInfo && !m_steps.switchCalibrationOn()) || !m_steps.openSession())
        return false;

    QString summary;
    std::function<bool()> start;
    if (fromInfo)
        start = [this, &path] { return m_steps.loadThroughInfo(path); };
    switch (m_steps.runImport(text, confirmAll, &summary, start)) {
    case StickLoad::Outcome::NoDialog:
        if (!m_steps.error().isEmpty())
            return false;
        return m_steps.fail(QStringLiteral("%1 is not a calibration file (the module refused it)").arg(path));
    case StickLoad::Outcome::Invalid:
        return m_steps.fail(QStringLiteral("%1: the module says \"%2\"").arg(path, StickLoad::invalidFile));
    case StickLoad::Outcome::NothingToDo:
        m_steps.out() << "nothing to load from " << path << '\n';
        return true;
    case StickLoad::Outcome::Loaded:
        break;
    }
    if (!m_steps.checkWrites() || (confirmAll && !checkTaken(text)))
        return false;
    m_steps.out() << "loaded " << path << '\n';
    return true;
}

bool ValueActions::checkTaken(QString const& text)
{
    if (!m_steps.refreshValues())
        return false;
    QDomDocument wanted;
    QDomDocument held;
    wanted.setContent(text);
    held.setContent(m_steps.exportDocument());
    QHash<QString, QString> current;
    for (QDomElement row = held.documentElement().firstChildElement(QStringLiteral("value")); !row.isNull();
         row = row.nextSiblingElement(QStringLiteral("value")))
        current.insert(row.attribute(QStringLiteral("key")), row.text());
    QStringList refused;
    for (QDomElement row = wanted.documentElement().firstChildElement(QStringLiteral("value")); !row.isNull();
         row = row.nextSiblingElement(QStringLiteral("value"))) {
        QString const key = row.attribute(QStringLiteral("key"));
        auto const value = current.constFind(key);
        if (value != current.constEnd() && value->toLongLong() != row.text().trimmed().toLongLong())
            refused << QStringLiteral("%1 = %2 (holds %3)").arg(key, row.text().trimmed(), *value);
    }
    if (!refused.isEmpty())
        return m_steps.fail(QStringLiteral("the node did not take it: %1").arg(refused.join(QStringLiteral("; "))));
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
        return m_steps.fail(QStringLiteral("cannot set '%1': unknown key '%2'").arg(assignment, key));
    bool number = false;
    long long const wanted = value.toLongLong(&number, 10);
    if (!number)
        return m_steps.fail(QStringLiteral("cannot set '%1': '%2' is not a whole number").arg(assignment, value));
    LonCalibrationTypes::FieldRange const range
        = LonCalibrationTypes::calibrationFieldRange(parameter, NVData::m_NetworkType);
    if (!LonCalibrationTypes::fitsField(parameter, NVData::m_NetworkType, wanted))
        return m_steps.fail(QStringLiteral("cannot set '%1': out of its range %2 to %3, nothing written")
                                .arg(assignment)
                                .arg(range.minimum)
                                .arg(range.maximum));
    if (!m_steps.host().checkServiceLog())
        return m_steps.fail(m_steps.host().errorString());

    if (!m_steps.refreshValues() || !m_steps.switchCalibrationOn())
        return false;

    // The module's own load path routes the value to its node, exactly as a
    // one-value file from a stick.
    QString summary;
    switch (m_steps.runImport(oneValueDocument(key, QString::number(wanted)), true, &summary)) {
    case StickLoad::Outcome::NoDialog:
    case StickLoad::Outcome::Invalid:
        return m_steps.fail(QStringLiteral("cannot set '%1': the module refused the value (%2)")
                                .arg(assignment, summary.isEmpty() ? QStringLiteral("no dialog") : summary));
    case StickLoad::Outcome::NothingToDo:
        if (summary.startsWith(QLatin1String("0 loaded")))
            return m_steps.fail(
                QStringLiteral("'%1' is not held by this instrument (%2)").arg(key, m_steps.host().profile().name));
        break;
    case StickLoad::Outcome::Loaded:
        break;
    }

    // A write the node refused must not pass as set.
    if (!m_steps.checkWrites() || !m_steps.refreshValues())
        return false;
    QString const stored = exportedValue(key);
    if (stored.isEmpty() || stored.toLongLong() != wanted)
        return m_steps.fail(QStringLiteral("the node did not take it: %1 = %2 written, the node holds %3")
                                .arg(key)
                                .arg(wanted)
                                .arg(stored.isEmpty() ? QStringLiteral("nothing") : stored));
    m_steps.out() << "set " << key << " = " << stored << '\n';
    return true;
}

bool ValueActions::revert()
{
    CalibrationSession& session = m_steps.host().session();
    if (!session.isOpen())
        return m_steps.fail(
            QStringLiteral("--revert: no calibration session is open; it opens with the first action that "
                           "changes the instrument"));
    if (!m_steps.host().checkServiceLog())
        return m_steps.fail(m_steps.host().errorString());
    QString error;
    if (!session.revertToAsFound(
            m_steps.mainWindow(), &error, [this](QString const& line) { m_steps.out() << line << '\n'; }))
        return m_steps.fail(QStringLiteral("revert to as-found: %1").arg(error));
    if (!m_steps.checkWrites() || !m_steps.refreshValues())
        return false;
    // What the nodes hold now, read back, against the values found.
    QMap<int, QString> const found = session.record().asFound;
    QStringList differing;
    for (int const parameter : SessionRecord::notAsFound(found, session.valuesNow()))
        differing << SessionRecord::keyLabel(parameter);
    if (!differing.isEmpty())
        return m_steps.fail(QStringLiteral("revert to as-found: the nodes hold other values for %1")
                                .arg(differing.join(QStringLiteral(", "))));
    m_steps.out() << "reverted to the " << found.size() << " values found\n";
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

QString ValueActions::exportedValue(QString const& key)
{
    QDomDocument document;
    document.setContent(m_steps.exportDocument());
    for (QDomElement row = document.documentElement().firstChildElement(QStringLiteral("value")); !row.isNull();
         row = row.nextSiblingElement(QStringLiteral("value"))) {
        if (row.attribute(QStringLiteral("key")) == key)
            return row.text();
    }
    return QString();
}
