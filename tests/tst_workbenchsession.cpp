// Calibration sessions of the workbench as a user runs them: the journal file
// beside the node memory, the session report, the way back to the values found.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "history/HistoryStore.h"
#include "sim/LonSimulator.h"
#include "support/WorkbenchProcess.h"

namespace {

using Run = WorkbenchProcess::Result;

// The two keys the tests set. Every export, edited document and report check finds them by this
// exact text between the value tags.
QString const kOffset = QStringLiteral("U-nom Offset");
QString const kGain = QStringLiteral("I-int Gain");

// The value of a key in an export, read as text.
QString exportedValue(QString const& path, QString const& key)
{
    // Escaping the key makes characters such as spaces match literally. The captured group is the
    // element's text up to the next '<'.
    QRegularExpression const row(
        QStringLiteral("<value key=\"%1\">([^<]*)</value>").arg(QRegularExpression::escape(key)));
    // Only the first match counts. A key with no element gives an empty string, which exportFound
    // treats as a failure.
    return row.match(QString::fromUtf8(WorkbenchProcess::fileBytes(path))).captured(1);
}

// The journal a run opened, as its standard output names it.
QString journalOf(QString const& out)
{
    // The group takes the non-space characters after the fixed phrase, so the path ends at the
    // first space or line end. Output without that line gives an empty string.
    QRegularExpression const line(QStringLiteral("calibration session opened, journal (\\S+)"));
    return line.match(out).captured(1);
}

// Every line of a journal as a JSON object; a line that is not one fails.
QList<QJsonObject> journalLines(QString const& path)
{
    QList<QJsonObject> lines;
    // The journal holds one JSON object per line. Splitting on '\n' leaves an empty last piece
    // after the final newline, and the next check skips it.
    for (QByteArray const& line : WorkbenchProcess::fileBytes(path).split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        QJsonDocument const document = QJsonDocument::fromJson(line, &error);
        // A line that fails to parse, or parses to an array or a scalar, discards every line read
        // so far. Callers then get an empty list rather than part of a journal, and their isEmpty
        // checks or lookups fail.
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            qWarning("not a journal line: %s", line.constData());
            return {};
        }
        // Lines keep their file order. outcomeOf and the first and last line checks depend on that
        // order.
        lines << document.object();
    }
    return lines;
}

// The journal's write that changed the key: its entry, or an empty object.
QJsonObject writeOf(QList<QJsonObject> const& lines, QString const& key)
{
    // Lines are scanned in order, and the first write whose keys array has an entry for the key is
    // returned. A write that changed several keys is found for each of them.
    for (QJsonObject const& line : lines) {
        if (line.value(QStringLiteral("kind")).toString() != QLatin1String("write"))
            continue;
        for (QJsonValue const& change : line.value(QStringLiteral("keys")).toArray()) {
            if (change.toObject().value(QStringLiteral("key")).toString() == key)
                return line;
        }
    }
    return {};
}

// The line that says whether the node took a write: the next outcome of its variable.
QJsonObject outcomeOf(QList<QJsonObject> const& lines, QJsonObject const& write)
{
    // indexOf compares whole objects, so it finds the first line equal to write. An empty write is
    // not in the list and gives -1, and the loop condition then returns an empty object at once.
    int const at = lines.indexOf(write);
    for (int i = at + 1; at >= 0 && i < lines.size(); ++i) {
        // Only an outcome whose nv equals the write's nv counts, so outcomes of other variables in
        // between are skipped. For lines [write nv A, outcome nv B, outcome nv A], the line at
        // index 2 is returned.
        if (lines.at(i).value(QStringLiteral("kind")).toString() == QLatin1String("outcome")
            && lines.at(i).value(QStringLiteral("nv")) == write.value(QStringLiteral("nv")))
            return lines.at(i);
    }
    return {};
}

// A calibration document with some values replaced.
QByteArray documentWith(QByteArray document, QMap<QString, QString> const& values)
{
    // Each key is replaced in turn over the whole document, converting it to text and back each
    // time. A key with no element leaves the document as it was.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        QRegularExpression const row(
            QStringLiteral("(<value key=\"%1\">)[^<]*(</value>)").arg(QRegularExpression::escape(it.key())));
        // The two groups keep the opening and closing tags, and only the text between them is
        // swapped. With 16 given, ">12</value>" becomes ">16</value>". The value goes into
        // replacement text, where backslash sequences would be read as group references.
        document = QString::fromUtf8(document).replace(row, QStringLiteral("\\1%1\\2").arg(it.value())).toUtf8();
    }
    return document;
}

// The node memory file's variables by poll identifier.
QMap<int, QString> memoryOf(QString const& path)
{
    QMap<int, QString> variables;
    // A file that is not JSON, or has no variables object, yields an empty object and so an empty
    // map.
    QJsonObject const all = QJsonDocument::fromJson(WorkbenchProcess::fileBytes(path))
                                .object()
                                .value(QStringLiteral("variables"))
                                .toObject();
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        variables.insert(it.key().toInt(nullptr, 16), it.value().toString());
    return variables;
}

} // namespace

// Each test slot runs the workbench as a separate process in a fresh temporary folder. It then
// checks what the run left behind: standard output and error, the journal, the node memory file,
// exports, PDF reports and the history database.
class tst_WorkbenchSession : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function, and before each data row, so every slot starts
    // with an empty folder.
    void init();
    void cleanup();

    void twoSetsAreJournalledAndReported();
    void revertBringsTheExportBackExactly();
    void revertSaysWhatItCouldNotRestoreExactly();
    void aKilledRunLeavesTheJournalOfItsWrites();
    void everyChangeOpensTheSessionFirst();
    void aRefusedWriteIsJournalledAndShownAsRefused();
    void everySessionHasANewJournalOfItsOwn();
    void killedAtAnyMomentTheJournalAndTheMemoryAgree();
    void aPersonsTextIsNeverAFormat();
    void aClosedSessionIsStoredInTheHistory();
    // Supplies the rows for the slot of the same name without _data. Qt Test runs that slot once
    // per row.
    void aSessionNotStoredKeepsItsJournalAsTheRecord_data();
    void aSessionNotStoredKeepsItsJournalAsTheRecord();
    void theReportListsAConstantBeyondItsBand();

private:
    // Every file a test names lives in the temporary folder, so this is valid only between init
    // and cleanup.
    QString path(QString const& name) const { return m_dir->filePath(name); }
    // A new WorkbenchProcess is built per call, rooted at the same folder. Later runs in one test
    // therefore see the instrument file and history earlier runs left there.
    Run run(QStringList const& arguments) const { return WorkbenchProcess(m_dir->path()).run(arguments); }
    // The values found, from an export of an untouched instrument.
    void exportFound(QString* offset, QString* gain);
    // The history the runs share: records.sqlite in the user's data folder.
    QString recordsFile() const;

    // Replaced in init and reset in cleanup. Deleting a QTemporaryDir removes its folder by
    // default, together with everything the runs wrote.
    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_WorkbenchSession::init()
{
    // A new folder per slot, so the instrument file and the history start fresh for each test and
    // each data row.
    m_dir.reset(new QTemporaryDir);
    // A folder that could not be made fails here, not later with misleading paths.
    QVERIFY(m_dir->isValid());
}

void tst_WorkbenchSession::cleanup()
{
    // Resetting deletes the QTemporaryDir, which removes the folder and its contents.
    m_dir.reset();
}

void tst_WorkbenchSession::exportFound(QString* offset, QString* gain)
{
    // A run with only an export writes nothing to the node, so found.xml is the baseline. Revert
    // tests compare against it byte for byte, and import tests edit it.
    Run const found = run({QStringLiteral("--export"), path(QStringLiteral("found.xml"))});
    // The run's standard error becomes the failure message, so a failing export shows why.
    QVERIFY2(found.status == 0, qPrintable(found.err));
    *offset = exportedValue(path(QStringLiteral("found.xml")), kOffset);
    *gain = exportedValue(path(QStringLiteral("found.xml")), kGain);
    // Both keys must be present with some text. Callers do arithmetic on them with toInt, and text
    // that is not a number reads as 0.
    QVERIFY(!offset->isEmpty() && !gain->isEmpty());
}

void tst_WorkbenchSession::twoSetsAreJournalledAndReported()
{
    QString offset;
    QString gain;
    exportFound(&offset, &gain);
    // With a found offset of 10 and gain of 20 this sets 13 and 18. The report check below expects
    // the differences +3 and -2.
    int const newOffset = offset.toInt() + 3;
    int const newGain = gain.toInt() - 2;
    QString const report = path(QStringLiteral("session.pdf"));
    // Both sets, the user name and the report path go to one process, so a single session and
    // journal cover both writes.
    Run const result = run({QStringLiteral("--set"), QStringLiteral("%1=%2").arg(kOffset).arg(newOffset),
        QStringLiteral("--set"), QStringLiteral("%1=%2").arg(kGain).arg(newGain), QStringLiteral("--user"),
        QStringLiteral("Technician A"), QStringLiteral("--session-report"), report});
    QVERIFY2(result.status == 0, qPrintable(result.err));

    // The journal lies beside the node memory and names both writes with their bytes.
    QString const journal = journalOf(result.out);
    // Only the folders are compared: the journal's file name is not fixed, but it must sit beside
    // instrument.json.
    QCOMPARE(QFileInfo(journal).absolutePath(), QFileInfo(path(QStringLiteral("instrument.json"))).absolutePath());
    QList<QJsonObject> const lines = journalLines(journal);
    QVERIFY(!lines.isEmpty());
    // The first line opens the session and the last closes it. A run that ended normally must have
    // both.
    QCOMPARE(lines.first().value(QStringLiteral("kind")).toString(), QStringLiteral("start"));
    QCOMPARE(lines.first().value(QStringLiteral("user")).toString(), QStringLiteral("Technician A"));
    QCOMPARE(lines.last().value(QStringLiteral("kind")).toString(), QStringLiteral("end"));
    // asLeft maps each key to its value at the end. Only the offset is checked here; the gain is
    // checked through its write below.
    QJsonObject const asLeft = lines.last().value(QStringLiteral("asLeft")).toObject();
    QCOMPARE(asLeft.value(kOffset).toString(), QString::number(newOffset));
    // What each write should record for its key: the value as found and as asked, in decimal text.
    // This differs from the write's before and sent fields, which are compared with the memory
    // file's content.
    struct Expected
    {
        QString key;
        QString before;
        QString after;
    };
    for (Expected const& expected :
        {Expected{kOffset, offset, QString::number(newOffset)}, Expected{kGain, gain, QString::number(newGain)}}) {
        QJsonObject const write = writeOf(lines, expected.key);
        QVERIFY2(!write.isEmpty(), qPrintable(expected.key));
        QString const before = write.value(QStringLiteral("before")).toString();
        QString const sent = write.value(QStringLiteral("sent")).toString();
        // before and sent are the variable's content before the write and the content sent. They
        // must differ, because both keys were moved.
        QVERIFY(!before.isEmpty() && !sent.isEmpty() && before != sent);
        // Written ahead: the node's answer follows on a line of its own.
        QJsonObject const outcome = outcomeOf(lines, write);
        QVERIFY(outcome.value(QStringLiteral("accepted")).toBool());
        QCOMPARE(outcome.value(QStringLiteral("after")).toString(), sent);
        QJsonObject change;
        // A write may list several keys. The loop keeps the last entry for this key, then checks
        // its decimal before and after.
        for (QJsonValue const& value : write.value(QStringLiteral("keys")).toArray()) {
            if (value.toObject().value(QStringLiteral("key")).toString() == expected.key)
                change = value.toObject();
        }
        QCOMPARE(change.value(QStringLiteral("before")).toString(), expected.before);
        QCOMPARE(change.value(QStringLiteral("after")).toString(), expected.after);
    }
    // Each Confirm of the load prompts is journalled with its prompt.
    int answers = 0;
    // Any line whose answer is Confirm counts, whatever its kind. Exactly two are expected, one
    // for each set's load prompt.
    for (QJsonObject const& line : lines)
        answers += line.value(QStringLiteral("answer")).toString() == QLatin1String("Confirm") ? 1 : 0;
    QCOMPARE(answers, 2);

    // The report shows both keys with as found, as left and the difference, and the journal.
    QString const text = WorkbenchProcess::pdfText(report);
    // pdfText gives empty text when the tool is missing. QSKIP then marks the test skipped after
    // the journal checks above have passed.
    if (text.isEmpty())
        QSKIP("pdftotext is not installed");
    // simplified folds the PDF's line breaks and column gaps into single spaces, so a table row
    // reads on one line, such as "U-nom Offset 10 13 +3".
    QString const simplified = text.simplified();
    QVERIFY(simplified.contains(QStringLiteral("Technician A")));
    QVERIFY2(simplified.contains(QStringLiteral("%1 %2 %3 +3").arg(kOffset, offset).arg(newOffset)), qPrintable(text));
    QVERIFY2(simplified.contains(QStringLiteral("%1 %2 %3 -2").arg(kGain, gain).arg(newGain)), qPrintable(text));
    // Matches a count of 2 followed by a total that the test leaves open. The refused test expects
    // "0 of " when nothing changed.
    QVERIFY(simplified.contains(QStringLiteral("2 of ")));
    // The prompt text is checked with its from and to values in decimal, the same wording the
    // revert test finds on standard output.
    QVERIFY(simplified.contains(QStringLiteral("Confirm: HHVS.%1: from %2 to %3").arg(kOffset, offset).arg(newOffset)));
    QVERIFY(simplified.contains(QStringLiteral("Session started by Technician A")));
}

void tst_WorkbenchSession::revertBringsTheExportBackExactly()
{
    QString offset;
    QString gain;
    exportFound(&offset, &gain);
    // Each key is set one above its found value, and the same run reverts. The export after the
    // revert must equal found.xml byte for byte, so every value and the document's layout come
    // back.
    Run const result = run({QStringLiteral("--set"), QStringLiteral("%1=%2").arg(kOffset).arg(offset.toInt() + 1),
        QStringLiteral("--set"), QStringLiteral("%1=%2").arg(kGain).arg(gain.toInt() + 1), QStringLiteral("--revert"),
        QStringLiteral("--export"), path(QStringLiteral("after.xml"))});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    QCOMPARE(WorkbenchProcess::fileBytes(path(QStringLiteral("after.xml"))),
        WorkbenchProcess::fileBytes(path(QStringLiteral("found.xml"))));

    // The revert went through the load prompts and is in the journal.
    QList<QJsonObject> const lines = journalLines(journalOf(result.out));
    QStringList reverts;
    for (QJsonObject const& line : lines) {
        if (line.value(QStringLiteral("kind")).toString() == QLatin1String("revert"))
            reverts << line.value(QStringLiteral("text")).toString();
    }
    QCOMPARE(reverts.size(), 2);
    QVERIFY(reverts.first().contains(kOffset) && reverts.first().contains(kGain));
    QVERIFY(reverts.last().contains(QStringLiteral("done")));
    // The revert prompt runs the other way, from the set value back to the found one, for example
    // from 11 to 10.
    QVERIFY(result.out.contains(
        QStringLiteral("Confirm: HHVS.%1: from %2 to %3").arg(kOffset).arg(offset.toInt() + 1).arg(offset)));
}

// A counter the node counted between two of the steps the module shows it in
// (7895 surges, shown as 789 tens) comes back as a whole step; the revert says
// so, and which value and record it was.
void tst_WorkbenchSession::revertSaysWhatItCouldNotRestoreExactly()
{
    QString offset;
    QString gain;
    exportFound(&offset, &gain);
    QString const instrument = path(QStringLiteral("instrument.json"));
    // The memory file is edited on disk before the run, to give the counter the value the comment
    // above describes. The check first proves the text is there, because replace does nothing when
    // it is absent.
    QByteArray memory = WorkbenchProcess::fileBytes(instrument);
    QVERIFY(memory.contains("\"30341ed202300078\""));
    memory.replace("\"30341ed202300078\"", "\"30341ed702300078\"");
    QFile file(instrument);
    // Opening WriteOnly truncates the file, and the write must put every byte back, or the run
    // would read a shortened file.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(memory) == memory.size());
    file.close();

    // Setting the counter and reverting in one run leaves the revert unable to rebuild the edited
    // value. It must say which variable it left different.
    Run const result
        = run({QStringLiteral("--set"), QStringLiteral("Surge Counter 8 kV=790"), QStringLiteral("--revert")});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    // The message names how many values were restored, the key, the module and node, the variable,
    // and the old and new content. Any change to that wording breaks this check.
    QVERIFY2(
        result.out.contains(QStringLiteral("reverted to the 54 values found, not exactly: Surge Counter 8 kV: "
                                           "HSUR (node 20) NV 0x1479 held 30341ed702300078, holds 30341ed202300078")),
        qPrintable(result.out));
    // After the revert the file holds the step value, not the edited one.
    QVERIFY(WorkbenchProcess::fileBytes(instrument).contains("\"30341ed202300078\""));
}

void tst_WorkbenchSession::aKilledRunLeavesTheJournalOfItsWrites()
{
    QString offset;
    QString gain;
    exportFound(&offset, &gain);
    QString const newOffset = QString::number(offset.toInt() + 2);
    QProcess process;
    // start does not wait, so the test reads the output while the process is still running.
    WorkbenchProcess(m_dir->path())
        .start(process,
            {QStringLiteral("--set"), QStringLiteral("%1=%2").arg(kOffset, newOffset), QStringLiteral("--set"),
                QStringLiteral("%1=%2").arg(kGain).arg(gain.toInt() + 2)});
    QString out;
    // Killed as soon as it says the first value is set: nothing ends the session.
    QTRY_VERIFY_WITH_TIMEOUT(
        (out += QString::fromUtf8(process.readAllStandardOutput())).contains(QStringLiteral("set %1 =").arg(kOffset)),
        30000);
    // kill stops the process at once, so nothing writes the end line. CrashExit confirms the run
    // did not finish on its own first.
    process.kill();
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);

    // The journal name comes from output read before the kill, so the opened line must be printed
    // before the set line.
    QList<QJsonObject> const lines = journalLines(journalOf(out));
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first().value(QStringLiteral("kind")).toString(), QStringLiteral("start"));
    QJsonObject const write = writeOf(lines, kOffset);
    QVERIFY(!write.isEmpty());
    // The output said the value was set before the kill, so the journal must already hold the
    // accepted outcome of that write.
    QVERIFY(outcomeOf(lines, write).value(QStringLiteral("accepted")).toBool());
    QString const sent = write.value(QStringLiteral("sent")).toString();
    QVERIFY(!sent.isEmpty() && write.value(QStringLiteral("before")).toString() != sent);
    // The node memory holds that write too: the journal and the instrument agree.
    QVERIFY(WorkbenchProcess::fileBytes(path(QStringLiteral("instrument.json"))).contains(sent.toLatin1()));
}

// A load from a file changes the instrument like a set does: the session
// opens before its first write, so a revert later in the run undoes both.
void tst_WorkbenchSession::everyChangeOpensTheSessionFirst()
{
    QString offset;
    QString gain;
    exportFound(&offset, &gain);
    QString const edited = path(QStringLiteral("edited.xml"));
    QFile file(edited);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The document is found.xml with only the offset raised by 4, so the import changes one value
    // and leaves the gain as found.
    file.write(documentWith(WorkbenchProcess::fileBytes(path(QStringLiteral("found.xml"))),
        {{kOffset, QString::number(offset.toInt() + 4)}}));
    file.close();

    QString const report = path(QStringLiteral("session.pdf"));
    // --confirm all answers the import's prompts. The same run then sets the gain and reverts, so
    // the revert must undo both the imported offset and the set gain.
    Run const result = run({QStringLiteral("--import"), edited, QStringLiteral("--confirm"), QStringLiteral("all"),
        QStringLiteral("--set"), QStringLiteral("%1=%2").arg(kGain).arg(gain.toInt() + 1), QStringLiteral("--revert"),
        QStringLiteral("--export"), path(QStringLiteral("after.xml")), QStringLiteral("--session-report"), report});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    QCOMPARE(WorkbenchProcess::fileBytes(path(QStringLiteral("after.xml"))),
        WorkbenchProcess::fileBytes(path(QStringLiteral("found.xml"))));
    QList<QJsonObject> const lines = journalLines(journalOf(result.out));
    QVERIFY(!writeOf(lines, kOffset).isEmpty());
    QJsonObject const start = lines.first();
    // asFound on the start line must hold the value from before the import. If the session opened
    // after the import's write, it would hold the imported value instead.
    QCOMPARE(start.value(QStringLiteral("asFound")).toObject().value(kOffset).toString(), offset);
    // After the revert nothing differs from the values found, so the end line counts zero changed.
    QCOMPARE(lines.last().value(QStringLiteral("changed")).toInt(), 0);
    QString const text = WorkbenchProcess::pdfText(report).simplified();
    // Empty text means the PDF tool is missing, which this test accepts without skipping.
    QVERIFY2(text.isEmpty() || text.contains(QStringLiteral(" 0 of ")), qPrintable(text));
}

// A node that refuses a write keeps its value: the journal says so after the
// write's own line, the end counts no change, the report names it refused.
void tst_WorkbenchSession::aRefusedWriteIsJournalledAndShownAsRefused()
{
    QString offset;
    QString gain;
    exportFound(&offset, &gain);
    QByteArray const memory = WorkbenchProcess::fileBytes(path(QStringLiteral("instrument.json")));
    QString const report = path(QStringLiteral("session.pdf"));
    // --faults failwrites makes the node refuse writes. The run then exits with status 1 and names
    // the refusal on standard error.
    Run const result = run({QStringLiteral("--faults"), QStringLiteral("failwrites"), QStringLiteral("--set"),
        QStringLiteral("%1=%2").arg(kOffset).arg(offset.toInt() + 3), QStringLiteral("--session-report"), report});
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(QStringLiteral("the node did not take it")), qPrintable(result.err));
    // The memory file must be byte for byte what it was before the run.
    QCOMPARE(WorkbenchProcess::fileBytes(path(QStringLiteral("instrument.json"))), memory);

    QList<QJsonObject> const lines = journalLines(journalOf(result.out));
    QJsonObject const write = writeOf(lines, kOffset);
    QVERIFY(!write.isEmpty());
    QJsonObject const outcome = outcomeOf(lines, write);
    // Compared as a JSON value, so the field must be present and false; a missing field would not
    // match.
    QCOMPARE(outcome.value(QStringLiteral("accepted")), QJsonValue(false));
    QJsonObject const end = lines.last();
    QCOMPARE(end.value(QStringLiteral("kind")).toString(), QStringLiteral("end"));
    QCOMPARE(end.value(QStringLiteral("changed")).toInt(), 0);
    QCOMPARE(end.value(QStringLiteral("asLeft")).toObject().value(kOffset).toString(), offset);
    // refused lists the keys whose writes the node did not take, here only the offset.
    QCOMPARE(end.value(QStringLiteral("refused")).toArray(), QJsonArray{kOffset});
    QString const text = WorkbenchProcess::pdfText(report).simplified();
    if (text.isEmpty())
        QSKIP("pdftotext is not installed");
    // A refused row shows the found value twice, as found and as left, then a difference of 0 and
    // the word refused.
    QVERIFY2(text.contains(QStringLiteral("%1 %2 %2 0 refused").arg(kOffset, offset)), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("0 of ")));
}

// Two instruments whose files share a stem, started together, never share a
// journal; every line names its session and its time with the UTC offset.
void tst_WorkbenchSession::everySessionHasANewJournalOfItsOwn()
{
    QString offset;
    QString gain;
    exportFound(&offset, &gain);
    QList<QProcess*> processes;
    // bench.json and bench.bak share the stem bench. Both runs start before either is waited for,
    // so they run at the same time.
    for (QString const& name : {QStringLiteral("bench.json"), QStringLiteral("bench.bak")}) {
        // Parented to the test object, so it is freed when the test object goes if a check below
        // returns early. A run that passes its checks is deleted at the end of the loop.
        auto* process = new QProcess(this);
        WorkbenchProcess(m_dir->path())
            .start(*process,
                {QStringLiteral("--instrument"), path(name), QStringLiteral("--set"),
                    QStringLiteral("%1=%2").arg(kOffset).arg(offset.toInt() + 1)});
        processes << process;
    }
    QSet<QString> journals;
    QSet<QString> sessions;
    for (QProcess* process : qAsConst(processes)) {
        // Processes are waited for in order, and each one's output is read only after it ends.
        QVERIFY(process->waitForFinished(30000));
        QString const out = QString::fromUtf8(process->readAllStandardOutput());
        QCOMPARE(process->exitCode(), 0);
        QString const journal = journalOf(out);
        journals << journal;
        QList<QJsonObject> const lines = journalLines(journal);
        // More than two lines: the start, the end and at least one line between them.
        QVERIFY(lines.size() > 2);
        QString const session = lines.first().value(QStringLiteral("session")).toString();
        QVERIFY(!session.isEmpty());
        sessions << session;
        // A time with milliseconds and an explicit offset such as +01:00 or -05:00. A bare Z does
        // not match.
        QRegularExpression const withOffset(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d$"));
        for (QJsonObject const& line : lines) {
            // Every line of a journal carries its first line's session. The sets below then prove
            // two journals and two different sessions.
            QCOMPARE(line.value(QStringLiteral("session")).toString(), session);
            QVERIFY2(withOffset.match(line.value(QStringLiteral("time")).toString()).hasMatch(),
                qPrintable(line.value(QStringLiteral("time")).toString()));
        }
        delete process;
    }
    QCOMPARE(journals.size(), 2);
    QCOMPARE(sessions.size(), 2);
}

// Killed at any moment of a load or a revert: every write the journal says a
// node took is in the node memory file, and the file holds no change the
// journal does not name.
void tst_WorkbenchSession::killedAtAnyMomentTheJournalAndTheMemoryAgree()
{
    QString offset;
    QString gain;
    exportFound(&offset, &gain);
    // Two documents go into a folder named stick. values-0.xml has the found values, and
    // values-3.xml has the offset raised by 3 and the gain lowered by 3.
    QByteArray const found = WorkbenchProcess::fileBytes(path(QStringLiteral("found.xml")));
    QString const stick = path(QStringLiteral("stick"));
    QVERIFY(QDir().mkpath(stick));
    QStringList documents;
    for (int shift : {0, 3}) {
        QString const name = QDir(stick).filePath(QStringLiteral("values-%1.xml").arg(shift));
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(documentWith(found,
            {{kOffset, QString::number(offset.toInt() + shift)}, {kGain, QString::number(gain.toInt() - shift)}}));
        documents << name;
    }
    // Three kinds of run: import a document, load one from the stick, and set then revert. @doc
    // and @set are filled in per trial below.
    QList<QStringList> const commands = {
        {QStringLiteral("--import"), QStringLiteral("@doc"), QStringLiteral("--confirm"), QStringLiteral("all")},
        {QStringLiteral("--stick"), stick, QStringLiteral("--load-from-stick"), QStringLiteral("@doc"),
            QStringLiteral("--confirm"), QStringLiteral("all")},
        {QStringLiteral("--set"), QStringLiteral("@set"), QStringLiteral("--revert")},
    };

    // A fixed seed gives the same kill moments on every run of the test, so a failing trial can be
    // repeated.
    QRandomGenerator random(20261213);
    QSet<QString> seen;
    int kills = 0;
    // A run takes about a second: most moments fall inside it.
    for (int trial = 0; kills < 40 && trial < 100; ++trial) {
        QMap<int, QString> const before = memoryOf(path(QStringLiteral("instrument.json")));
        // Trials cycle through the commands, and trial / 3 picks the document. Trial 0 imports
        // values-0, trial 3 imports values-3, and trial 4 loads values-3 from the stick. The set
        // command falls on trials where trial % 3 is 2, so it sets the offset plus 3.
        QStringList arguments = commands.at(trial % commands.size());
        for (QString& argument : arguments) {
            if (argument == QLatin1String("@doc"))
                argument = documents.at((trial / commands.size()) % documents.size());
            else if (argument == QLatin1String("@set"))
                argument = QStringLiteral("%1=%2").arg(kOffset).arg(offset.toInt() + 1 + trial % 3);
        }
        QProcess process;
        WorkbenchProcess(m_dir->path()).start(process, arguments);
        QVERIFY(process.waitForStarted(10000));
        // The moment lies in 0 to 999 ms. If the run has not finished by then it is killed;
        // otherwise it ran to its end.
        int const moment = int(random.bounded(1000));
        if (!process.waitForFinished(moment)) {
            process.kill();
            ++kills;
        }
        // Either the killed process ends within the wait or it had already stopped.
        QVERIFY(process.waitForFinished(30000) || process.state() == QProcess::NotRunning);

        // What the journals of this trial say, replayed over the memory before it.
        QMap<int, QString> taken = before;
        QMap<int, QString> onTheirWay;
        // Only journals not seen in earlier trials are read, so each trial replays just its own.
        // The memory read before the trial already holds earlier trials' effects.
        for (QFileInfo const& info : QDir(m_dir->path()).entryInfoList({QStringLiteral("*.jsonl")}, QDir::Files)) {
            if (seen.contains(info.fileName()))
                continue;
            seen << info.fileName();
            QList<QByteArray> const rows = WorkbenchProcess::fileBytes(info.filePath()).split('\n');
            for (QByteArray const& row : rows) {
                // A line cut off by a kill, or the empty piece after the final newline, parses to
                // an empty object, and its kind matches no branch.
                QJsonObject const line = QJsonDocument::fromJson(row).object();
                QString const kind = line.value(QStringLiteral("kind")).toString();
                // nv is hexadecimal text. pollIdForWrite maps the written variable to the poll
                // identifier that keys the memory file.
                int const variable = LonSimulator::pollIdForWrite(
                    static_cast<unsigned short>(line.value(QStringLiteral("nv")).toString().toInt(nullptr, 16)));
                if (kind == QLatin1String("write"))
                    onTheirWay.insert(variable, line.value(QStringLiteral("sent")).toString());
                else if (kind == QLatin1String("outcome") && line.value(QStringLiteral("accepted")).toBool())
                    taken.insert(variable, onTheirWay.take(variable));
                else if (kind == QLatin1String("outcome"))
                    onTheirWay.remove(variable);
            }
        }
        QMap<int, QString> const after = memoryOf(path(QStringLiteral("instrument.json")));
        // A kill must neither add nor remove variables in the file.
        QCOMPARE(after.keys(), before.keys());
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            // Each variable must hold what the journal says the node took, or the value of a
            // pending write whose outcome the kill cut off. Anything else is a change the journal
            // does not name.
            bool const agrees = it.value() == taken.value(it.key())
                || (onTheirWay.contains(it.key()) && it.value() == onTheirWay.value(it.key()));
            QVERIFY2(agrees,
                qPrintable(QStringLiteral("trial %1 (%2, killed after %3 ms): 0x%4 holds %5, the journal says %6")
                               .arg(QString::number(trial), arguments.join(QLatin1Char(' ')), QString::number(moment),
                                   QString::number(it.key(), 16), it.value(), taken.value(it.key()))));
        }
    }
    // Fewer than 40 kills in 100 trials would mean the runs ended too soon for kills to land
    // inside them.
    QVERIFY2(kills >= 40, qPrintable(QString::number(kills)));
}

// A name with "%1" in it stays as typed in the journal and the report.
void tst_WorkbenchSession::aPersonsTextIsNeverAFormat()
{
    QString offset;
    QString gain;
    exportFound(&offset, &gain);
    // The name has placeholders that arg-style formatting would fill. The journal and the report
    // must both show it exactly as typed.
    QString const user = QStringLiteral("%1 %2 x");
    QString const report = path(QStringLiteral("session.pdf"));
    Run const result = run({QStringLiteral("--user"), user, QStringLiteral("--set"),
        QStringLiteral("%1=%2").arg(kOffset).arg(offset.toInt() + 1), QStringLiteral("--session-report"), report});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    QString const start = journalLines(journalOf(result.out)).first().value(QStringLiteral("text")).toString();
    // Only the start of the text is checked; what follows the parenthesis is not fixed here.
    QVERIFY2(start.startsWith(QStringLiteral("Session started by %1 %2 x on nt3-full (")), qPrintable(start));
    QString const text = WorkbenchProcess::pdfText(report).simplified();
    QVERIFY2(text.isEmpty() || text.contains(QStringLiteral("Session started by %1 %2 x on")), qPrintable(text));
}

QString tst_WorkbenchSession::recordsFile() const
{
    // Searches the data folder of the temporary directory and its subfolders, and takes the first
    // records.sqlite found. When there is none, the result is an empty string.
    QDirIterator found(
        path(QStringLiteral("data")), {QStringLiteral("records.sqlite")}, QDir::Files, QDirIterator::Subdirectories);
    return found.hasNext() ? found.next() : QString();
}

void tst_WorkbenchSession::aClosedSessionIsStoredInTheHistory()
{
    QString offset;
    QString gain;
    exportFound(&offset, &gain);
    int const newOffset = offset.toInt() + 3;
    QString const report = path(QStringLiteral("report.pdf"));
    // --serial names the bench for the history, and the rows are read back below by the same
    // serial.
    Run const result = run({QStringLiteral("--serial"), QStringLiteral("SN-4711"), QStringLiteral("--user"),
        QStringLiteral("Technician A"), QStringLiteral("--set"), QStringLiteral("%1=%2").arg(kOffset).arg(newOffset),
        QStringLiteral("--session-report"), report});
    QVERIFY2(result.status == 0, qPrintable(result.err));

    HistoryStore store;
    QString error;
    // Opens the database file the run wrote, through the program's own store.
    QVERIFY2(store.open(RecordsLocation::sqlite(recordsFile()), &error), qPrintable(error));
    QList<HistoryStore::CalibrationRow> calibrations;
    QVERIFY2(store.calibrations(QStringLiteral("SN-4711"), &calibrations, &error), qPrintable(error));
    // One session gives one calibration row, of kind Session, and its source is the journal path.
    QCOMPARE(calibrations.size(), 1);
    HistoryStore::CalibrationRow const& row = calibrations.first();
    QCOMPARE(row.kind, CalibrationEntry::Kind::Session);
    QCOMPARE(row.user, QStringLiteral("Technician A"));
    QCOMPARE(row.source, journalOf(result.out));
    QCOMPARE(row.changedKeys, QStringList{kOffset});
    // values counts more than the two keys, while only the offset is listed as changed.
    QVERIFY(row.values > 2);
    QList<HistoryStore::DriftPoint> points;
    QVERIFY2(store.drift(QStringLiteral("SN-4711"), kOffset, &points, &error), qPrintable(error));
    QCOMPARE(points.size(), 1);
    // Drift for the offset has one point, holding the found and left values as integers.
    QCOMPARE(points.first().found, std::optional<qint64>(offset.toLongLong()));
    QCOMPARE(points.first().left, std::optional<qint64>(newOffset));
    // Every journal line went in with it.
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lines"));
    database.setDatabaseName(recordsFile());
    QVERIFY(database.open());
    int stored = 0;
    // Each table whose name contains journal is counted. With several such tables, the count of
    // the last one listed is kept.
    for (QString const& table : database.tables()) {
        if (!table.contains(QLatin1String("journal")))
            continue;
        QSqlQuery count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), database);
        stored = count.next() ? count.value(0).toInt() : -1;
    }
    // And the report written of it, beside it.
    QSqlQuery reports(QStringLiteral("SELECT file FROM reports"), database);
    QVERIFY(reports.next());
    QCOMPARE(reports.value(0).toString(), report);
    QVERIFY(!reports.next());
    // The query and the database handle are released before removeDatabase, which otherwise warns
    // that the connection is still in use.
    reports = QSqlQuery();
    database.close();
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("lines"));
    // The stored count must equal the journal file's count of lines.
    QCOMPARE(stored, journalLines(journalOf(result.out)).size());
}

void tst_WorkbenchSession::aSessionNotStoredKeepsItsJournalAsTheRecord_data()
{
    // serial empty means no --serial is given, and locked takes the history's write lock during
    // the run. status is the expected exit code and cause a phrase the error must contain. later
    // is the suggested command, with %1 for the journal path.
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("later");
    // A bench that was given no serial number says so and goes on.
    QTest::newRow("no serial number") << QString() << false << 0 << "no serial number; give it with --serial"
                                      << "--ingest-journal %1 --serial SN";
    // Another program holds the history's write lock the whole run.
    QTest::newRow("history locked") << "SN-4711" << true << 1 << "" << "--ingest-journal %1";
}

void tst_WorkbenchSession::aSessionNotStoredKeepsItsJournalAsTheRecord()
{
    QFETCH(QString, serial);
    QFETCH(bool, locked);
    QFETCH(int, status);
    QFETCH(QString, cause);
    QFETCH(QString, later);
    QString offset;
    QString gain;
    exportFound(&offset, &gain);
    QSqlDatabase database;
    // BEGIN IMMEDIATE takes the SQLite write lock at once and keeps it until the rollback after
    // the run.
    if (locked) {
        database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
        database.setDatabaseName(recordsFile());
        QVERIFY(database.open());
        QVERIFY(QSqlQuery(database).exec(QStringLiteral("BEGIN IMMEDIATE")));
    }
    QStringList arguments{QStringLiteral("--set"), QStringLiteral("%1=%2").arg(kOffset).arg(offset.toInt() + 1)};
    if (!serial.isEmpty())
        arguments << QStringLiteral("--serial") << serial;
    Run const result = run(arguments);
    // The lock is released and the connection removed before any check below can return early.
    if (locked) {
        QSqlQuery(database).exec(QStringLiteral("ROLLBACK"));
        database.close();
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("lock"));
    }

    QCOMPARE(result.status, status);
    QString const journal = journalOf(result.out);
    QVERIFY2(!journal.isEmpty(), qPrintable(result.out));
    QVERIFY2(result.err.contains(
                 QStringLiteral("the session was not stored in the calibration history %1 (").arg(recordsFile())),
        qPrintable(result.err));
    QVERIFY2(result.err.contains(cause), qPrintable(result.err));
    // later.arg(journal) puts the journal path into the command, for example "--ingest-journal
    // <journal> --serial SN".
    QVERIFY2(result.err.contains(
                 QStringLiteral("its journal %1 stays the record: store it later with %2").arg(journal, later.arg(journal))),
        qPrintable(result.err));
    // The journal is whole: the write and the end are in it.
    QList<QJsonObject> const lines = journalLines(journal);
    QVERIFY(!writeOf(lines, kOffset).isEmpty());
    QCOMPARE(lines.last().value(QStringLiteral("kind")).toString(), QStringLiteral("end"));
    // And nothing of it is in the history.
    HistoryStore store;
    QString error;
    QVERIFY2(store.open(RecordsLocation::sqlite(recordsFile()), &error), qPrintable(error));
    QList<HistoryStore::InstrumentRow> instruments;
    QVERIFY2(store.instruments(&instruments, &error), qPrintable(error));
    // There must be no instrument at all in the history: the failed store left nothing behind.
    QVERIFY(instruments.isEmpty());
}

void tst_WorkbenchSession::theReportListsAConstantBeyondItsBand()
{
    QString offset;
    QString gain;
    exportFound(&offset, &gain);
    // Both runs give the same serial, so the second session is compared with the first in the
    // history.
    QStringList const bench{QStringLiteral("--serial"), QStringLiteral("SN-4711")};
    Run const first = run(
        bench + QStringList{QStringLiteral("--set"), QStringLiteral("%1=%2").arg(kOffset).arg(offset.toInt() + 1)});
    QVERIFY2(first.status == 0, qPrintable(first.err));

    QFile limits(path(QStringLiteral("limits.json")));
    QVERIFY(limits.open(QIODevice::WriteOnly));
    // Limits for both keys: a warning at 2 and an action at 5.
    limits.write(QStringLiteral("{\"%1\": {\"warning\": 2, \"action\": 5}, \"%2\": {\"warning\": 2, \"action\": 5}}")
                     .arg(kOffset, kGain)
                     .toUtf8());
    limits.close();
    QString const report = path(QStringLiteral("session.pdf"));
    // The second run sets the offset to found plus 8. With 10 found, the first run left 11 and
    // this one leaves 18, a move of +7 beyond the action limit of 5.
    Run const second = run(bench
        + QStringList{QStringLiteral("--limits"), limits.fileName(), QStringLiteral("--set"),
            QStringLiteral("%1=%2").arg(kOffset).arg(offset.toInt() + 8), QStringLiteral("--session-report"), report});
    QVERIFY2(second.status == 0, qPrintable(second.err));
    QString const text = WorkbenchProcess::pdfText(report);
    if (text.isEmpty())
        QSKIP("pdftotext is not installed");
    // +7 since the value left the time before: beyond the action band; the gain did not move.
    QRegularExpression const line(QStringLiteral(
        "%1\\s+\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d [+-]\\d\\d:\\d\\d\\s+%2\\s+%3\\s+\\+7\\s+action")
                                      .arg(QRegularExpression::escape(kOffset))
                                      .arg(offset.toInt() + 1)
                                      .arg(offset.toInt() + 8));
    QVERIFY2(line.match(text).hasMatch(), qPrintable(text));
    // The gain did not change, so no row with a date follows its name.
    QVERIFY(!text.contains(QRegularExpression(QStringLiteral("%1\\s+\\d{4}-").arg(QRegularExpression::escape(kGain)))));
}

// QTEST_MAIN creates the application object and runs every slot. The moc include is needed because
// the QObject class is declared in this .cpp file.
QTEST_MAIN(tst_WorkbenchSession)
#include "tst_workbenchsession.moc"
