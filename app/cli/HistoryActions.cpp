/*
 * Runs the commands that work on the calibration history alone, without the instrument. run()
 * first checks the requested outputs by the rule an instrument run uses, reads the drift limits if
 * given and opens the store. It then ingests documents and journals, sets an interval, lists the
 * instruments or one instrument's calibrations, shows a key's drift and writes the CSV, in that
 * order. From the ingests on, a failed step does not stop the ones after it, and the run ends with
 * Failure when m_errors is not empty. Tables go through printTable, and a drift step is the change
 * between the values left at successive calibrations, judged against the limit bands.
 */
#include "app/cli/HistoryActions.h"

#include <QHash>
#include <QTextStream>

#include "app/HostEnvironment.h"
#include "app/cli/CommandLine.h"
#include "app/session/SessionRecord.h"
#include "data/LonCalibrationTypes.h"
#include "history/DocumentIngest.h"
#include "history/JournalIngest.h"
#include "host/AtomicFile.h"
#include "sim/InstrumentProfile.h"

namespace {

QString dateText(QDate const& date)
{
    // ISO form, e.g. 2 March 2024 prints as 2024-03-02.
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The module exports one value under the empty key; a list must still show it.
QString keyText(QString const& key)
{
    // Prints the empty key as a pair of quotes so the cell is not blank.
    return key.isEmpty() ? QStringLiteral("\"\"") : key;
}

QString kindText(CalibrationEntry::Kind kind)
{
    return kind == CalibrationEntry::Kind::Session ? HistoryActions::tr("session") : HistoryActions::tr("document");
}

QString shownOrDash(QString const& text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString valueText(std::optional<qint64> const& value)
{
    // A value the calibration did not read shows as text, not as 0.
    return value ? QString::number(*value) : HistoryActions::tr("not read");
}

QString monthsText(int months)
{
    return months == 1 ? HistoryActions::tr("1 month") : HistoryActions::tr("%1 months").arg(months);
}

QString stepText(qint64 step)
{
    // Positive steps get an explicit sign: 5 gives "+5", -3 gives "-3", and 0 gives "0".
    return step > 0 ? QStringLiteral("+%1").arg(step) : QString::number(step);
}

// Columns as wide as their widest cell, two spaces apart; the first row is the header.
void printTable(QTextStream& out, QList<QStringList> const& rows)
{
    // Rows may differ in length; widths grows to the longest row. For example, a header "SERIAL"
    // (6) over a cell "A123" (4) makes that column 6 wide.
    QList<int> widths;
    for (QStringList const& row : rows) {
        for (int column = 0; column < row.size(); ++column) {
            if (column >= widths.size())
                widths.append(0);
            widths[column] = qMax(widths.at(column), row.at(column).size());
        }
    }
    for (QStringList const& row : rows) {
        QString line;
        for (int column = 0; column < row.size(); ++column) {
            if (column > 0)
                line += QStringLiteral("  ");
            line += row.at(column).leftJustified(widths.at(column));
        }
        // trimmed() drops the padding that leftJustified added to the last column.
        out << line.trimmed() << '\n';
    }
}

} // namespace

HistoryActions::HistoryActions(QTextStream& out)
    : m_out(out)
{ }

// An output that is refused ends the run with UsageError before the store is opened.
int HistoryActions::run(CommandLine const& line)
{
    if (!checkOutputs(line))
        return UsageError;
    if (!line.limitsFile().isEmpty()) {
        QString error;
        // Limits are read before the store is opened, and a bad limits file ends the run.
        if (!DriftLimits::read(line.limitsFile(), &m_limits, &error)) {
            fail(error);
            return Failure;
        }
        m_limitsFile = line.limitsFile();
    }
    QString error;
    if (!m_store.open(line.records(), &error)) {
        fail(error);
        return Failure;
    }

    for (QString const& path : line.ingestDocuments())
        ingestDocument(path, line);
    for (QString const& path : line.ingestJournals())
        ingestJournal(path, line);
    // 0 means --interval-months was not given.
    if (line.intervalMonths() > 0)
        setInterval(line.serialNumber(), line.intervalMonths());
    if (line.historyRequested()) {
        // Without a serial, every instrument is listed; with one, that instrument's calibrations
        // are listed.
        if (line.historySerial().isEmpty())
            listInstruments();
        else
            listCalibrations(line.historySerial());
    }
    if (line.driftRequested())
        showDrift(line.serialNumber(), line.driftKey());
    if (!line.historyCsvFile().isEmpty())
        writeCsv(line.historyCsvFile());
    m_out.flush();
    return m_errors.isEmpty() ? Success : Failure;
}

bool HistoryActions::checkOutputs(CommandLine const& line)
{
    // Nothing is written, so no host is built and there is nothing to check.
    if (line.writtenFiles().isEmpty())
        return true;
    // The same rule as an instrument's run: an output never lands on the node
    // memory, the configuration, the service log, a journal, the store or a file read.
    InstrumentProfile const* profile = InstrumentProfile::find(line.profile());
    // If the named profile is not found, the default profile is used instead, so a host can still
    // be built just to apply its output check.
    if (profile == nullptr)
        profile = InstrumentProfile::find(InstrumentProfile::defaultName());
    HostEnvironment host(*profile);
    HostEnvironment::Settings settings;
    settings.instrumentFile = line.instrumentFile();
    settings.configFile = line.configFile();
    settings.logFile = line.logFile();
    auto const runFiles = [](QList<CommandLine::FileArgument> const& files) {
        QList<HostEnvironment::RunFile> runFiles;
        for (CommandLine::FileArgument const& file : files)
            runFiles.append({file.option, file.path, file.onStick});
        return runFiles;
    };
    if (host.checkOutputs(settings, runFiles(line.writtenFiles()), runFiles(line.loadedFiles())))
        return true;
    fail(host.errorString());
    return false;
}

void HistoryActions::ingestDocument(QString const& path, CommandLine const& line)
{
    CalibrationEntry entry;
    QString error;
    // With an invalid ingest date, each file's own date is used.
    if (!DocumentIngest::read(path, line.serialNumber(), line.ingestDate(), line.user(), &entry, &error))
        return fail(error);
    store(entry, path);
}

void HistoryActions::ingestJournal(QString const& path, CommandLine const& line)
{
    CalibrationEntry entry;
    QString error;
    if (!JournalIngest::read(path, line.serialNumber(), &entry, &error))
        return fail(error);
    store(entry, path);
}

void HistoryActions::store(CalibrationEntry const& entry, QString const& path)
{
    // add() reports whether the entry was new or already held; a duplicate is announced, not
    // treated as an error.
    HistoryStore::Added added = HistoryStore::Added::Stored;
    QString error;
    if (!m_store.add(entry, &added, &error))
        return fail(error);
    QString const date = dateText(entry.started.date());
    if (added == HistoryStore::Added::Stored)
        m_out << tr("stored %1 as the calibration of %2 on %3 (%4 values)")
                     .arg(path, entry.instrument.serial, date, QString::number(entry.values.size()))
              << '\n';
    else
        m_out << tr("%1 was stored before (%2, %3); not stored again").arg(path, entry.instrument.serial, date) << '\n';
    // A long list of journals shows its progress, and a later failure does not hide what was stored.
    m_out.flush();
}

void HistoryActions::setInterval(QString const& serial, int months)
{
    QString error;
    HistoryStore::InstrumentRow row;
    // The row is read back after the change, so the due date shown is the one the store now holds.
    if (!m_store.setInterval(serial, months, &error) || !m_store.instrument(serial, &row, &error))
        return fail(error);
    m_out << tr("%1 is calibrated every %2 from now on; next due %3")
                 .arg(serial, monthsText(row.intervalMonths),
                     row.due.isValid() ? dateText(row.due) : tr("after its first calibration"))
          << '\n';
}

void HistoryActions::listInstruments()
{
    QList<HistoryStore::InstrumentRow> instruments;
    QString error;
    if (!m_store.instruments(&instruments, &error))
        return fail(error);
    if (instruments.isEmpty()) {
        m_out << tr("no instrument in the history %1 yet").arg(m_store.location().describe()) << '\n';
        return;
    }
    // Every row's due state is judged against the same day.
    QDate const today = QDate::currentDate();
    QList<QStringList> rows{{tr("SERIAL"), tr("PROFILE"), tr("LAST CALIBRATION"), tr("CALIBRATIONS"), tr("INTERVAL"),
        tr("DUE"), tr("STATE")}};
    for (HistoryStore::InstrumentRow const& row : qAsConst(instruments)) {
        rows.append({row.serial, shownOrDash(row.profile),
            row.lastCalibration.isValid() ? SessionRecord::shownTime(row.lastCalibration) : QStringLiteral("-"),
            QString::number(row.calibrations), monthsText(row.intervalMonths),
            row.due.isValid() ? dateText(row.due) : QStringLiteral("-"), HistoryStore::dueState(row.due, today)});
    }
    printTable(m_out, rows);
}

void HistoryActions::listCalibrations(QString const& serial)
{
    HistoryStore::InstrumentRow instrument;
    QList<HistoryStore::CalibrationRow> calibrations;
    QString error;
    if (!m_store.instrument(serial, &instrument, &error) || !m_store.calibrations(serial, &calibrations, &error))
        return fail(error);

    QString const state = HistoryStore::dueState(instrument.due, QDate::currentDate());
    m_out << tr("%1: profile %2, hardware %3, calibrations %4, every %5, due %6%7")
                 .arg(serial, shownOrDash(instrument.profile), shownOrDash(instrument.hardwareVersion),
                     QString::number(instrument.calibrations), monthsText(instrument.intervalMonths),
                     instrument.due.isValid() ? dateText(instrument.due) : QStringLiteral("-"),
                     state.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(state))
          << '\n';

    // The steps of each key with a band, by the calibration they end in.
    QHash<qint64, QStringList> beyond;
    // Collects, for each key that has a band, the steps beyond it, keyed by calibration id, so the
    // table below can show them in the row of the calibration where the step ends.
    for (auto band = m_limits.bands().cbegin(); band != m_limits.bands().cend(); ++band) {
        QList<HistoryStore::DriftPoint> points;
        QString unheld;
        // The reason in unheld is not reported.
        if (!m_store.drift(serial, band.key(), &points, &unheld))
            continue; // no calibration of this instrument holds the key
        std::optional<qint64> previous;
        for (HistoryStore::DriftPoint const& point : qAsConst(points)) {
            // A point without a left value makes no step and keeps the earlier value. For example,
            // left values 100, none and 107 give one step of +7, booked on the third calibration.
            if (previous && point.left) {
                qint64 const step = *point.left - *previous;
                DriftLimits::Level const level = m_limits.level(band.key(), step);
                // Only steps outside the band are listed; those within it leave the cell empty.
                if (level != DriftLimits::Level::Within)
                    beyond[point.calibration].append(
                        tr("%1 (%2 %3)").arg(keyText(band.key()), DriftLimits::levelText(level), stepText(step)));
            }
            if (point.left)
                previous = point.left;
        }
    }

    // The band column appears only when a limits file gave bands.
    bool const limits = !m_limits.isEmpty();
    QStringList header{tr("STARTED"), tr("KIND"), tr("USER"), tr("VALUES"), tr("CHANGED")};
    if (limits)
        header.append(tr("BEYOND A BAND"));
    QList<QStringList> rows{header};
    for (HistoryStore::CalibrationRow const& calibration : qAsConst(calibrations)) {
        QStringList changed;
        for (QString const& key : calibration.changedKeys)
            changed.append(keyText(key));
        QStringList row{SessionRecord::shownTime(calibration.started), kindText(calibration.kind),
            shownOrDash(calibration.user), QString::number(calibration.values),
            shownOrDash(changed.join(QStringLiteral(", ")))};
        if (limits)
            row.append(shownOrDash(beyond.value(calibration.id).join(QStringLiteral(", "))));
        rows.append(row);
    }
    printTable(m_out, rows);
}

void HistoryActions::showDrift(QString const& serial, QString const& key)
{
    // The key must name a calibration parameter before the store is asked about it.
    if (LonCalibrationTypes::calibrationParameterForKey(key) == LonCalibrationTypes::CalParamNone)
        return fail(tr("--drift: \"%1\" is not a key of the calibration document (e.g. \"U-mains Offset\")").arg(key));
    QList<HistoryStore::DriftPoint> points;
    QString error;
    if (!m_store.drift(serial, key, &points, &error))
        return fail(error);

    bool const banded = m_limits.has(key);
    m_out << tr("%1 of %2, oldest first").arg(keyText(key), serial) << '\n';
    QStringList header{tr("STARTED"), tr("KIND"), tr("FOUND"), tr("LEFT"), tr("STEP")};
    if (banded)
        header.append(tr("BAND"));
    QList<QStringList> rows{header};
    std::optional<qint64> previous;
    for (HistoryStore::DriftPoint const& point : qAsConst(points)) {
        QString step;
        QString level;
        // A step runs from the value left at the calibration before to the one left at this.
        if (previous && point.left) {
            qint64 const difference = *point.left - *previous;
            step = stepText(difference);
            // The band level is computed for every step, but it is shown only when the key has a
            // band.
            level = DriftLimits::levelText(m_limits.level(key, difference));
        }
        if (point.left)
            previous = point.left;
        QStringList row{SessionRecord::shownTime(point.started), kindText(point.kind), valueText(point.found),
            valueText(point.left), step};
        if (banded)
            row.append(level);
        rows.append(row);
    }
    printTable(m_out, rows);
    // Prints the thresholds the levels were judged by, or says that the limits file has no band
    // for this key.
    if (banded) {
        DriftLimits::Band const band = m_limits.band(key);
        m_out << tr("bands of %1 in %2: warning beyond %3, action beyond %4")
                     .arg(keyText(key), m_limitsFile, QString::number(band.warning), QString::number(band.action))
              << '\n';
    } else if (!m_limits.isEmpty()) {
        m_out << tr("%1 gives no band for %2").arg(m_limitsFile, keyText(key)) << '\n';
    }
}

void HistoryActions::writeCsv(QString const& path)
{
    // The file is committed only after the whole CSV has been written to it; a failed write
    // returns before commit.
    AtomicFile file(path);
    QString error;
    if (!file.open())
        return fail(file.errorString());
    if (!m_store.writeCsv(file.device(), &error))
        return fail(tr("%1 was not written: %2").arg(path, error));
    if (!file.commit())
        return fail(file.errorString());
    m_out << tr("wrote every value of the history to %1").arg(path) << '\n';
}
