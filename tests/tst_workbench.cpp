// The workbench as a user runs it: the built program, one process per run, on
// a node memory file that lives between runs.
#include <QApplication>
#include <algorithm>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "module/LonCalibration.h"
#include "sim/InstrumentProfile.h"
#include "sim/LonSimulator.h"
#include "support/HostFixture.h"
#include "support/WorkbenchProcess.h"

namespace {

using Run = WorkbenchProcess::Result;

// Export document as (key, value) rows in document order.
using Values = QList<QPair<QString, QString>>;

// Returns the export rows in document order, reading only the root's direct children named
// "value": each gives its key attribute and its text. An unreadable or unparsable file gives an
// empty list, the same as a document with no rows, so callers check for emptiness rather than for
// an error. Duplicate keys are kept as separate rows.
Values readValues(QString const& path)
{
    Values values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    QDomDocument document;
    if (!document.setContent(&file))
        return values;
    // Elements with other names are skipped, and the root's own name is not checked. A "value"
    // element without a key attribute yields an empty key, which importWritesConfirmedValuesOnly
    // skips when it picks rows to edit.
    for (QDomElement row = document.documentElement().firstChildElement(QStringLiteral("value")); !row.isNull();
         row = row.nextSiblingElement(QStringLiteral("value")))
        values.append({row.attribute(QStringLiteral("key")), row.text()});
    return values;
}

// Builds a "calibration" root holding one "value" element per row, in list order and with
// duplicates kept, so readValues on the result gives back the same list. Returns false when the
// file cannot be opened or nothing was written.
bool writeValues(QString const& path, Values const& values)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("calibration"));
    document.appendChild(root);
    for (auto const& row : values) {
        QDomElement element = document.createElement(QStringLiteral("value"));
        element.setAttribute(QStringLiteral("key"), row.first);
        element.appendChild(document.createTextNode(row.second));
        root.appendChild(element);
    }
    QFile file(path);
    // Indents by two spaces. QFile::write returns -1 on error, so the "> 0" test also covers an
    // empty write; the file is closed when QFile goes out of scope.
    return file.open(QIODevice::WriteOnly) && file.write(document.toByteArray(2)) > 0;
}

// The first row with the key wins. A missing key and a key with empty text both give an empty
// string, so a test comparing against a non-empty number tells them apart only through that
// comparison.
QString valueOf(Values const& values, QString const& key)
{
    for (auto const& row : values) {
        if (row.first == key)
            return row.second;
    }
    return QString();
}


// The lines of a run that the load dialog produced, without file names.
QStringList loadDialogLines(QString const& out)
{
    QStringList lines;
    // Splits on '\n' only and keeps matching lines in their original order. The prefix match drops
    // every other line, including those that carry folder paths, so two runs in different folders
    // can be compared line for line.
    for (QString const& line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Load calibration:")) || line.startsWith(QLatin1String("Confirm:"))
            || line.startsWith(QLatin1String("Skip:")))
            lines << line;
    }
    return lines;
}


} // namespace

// Each test function starts the built workbench as one or more separate processes on a fresh
// temporary folder. The instrument's node memory file in that folder carries state from one run to
// the next. The _data functions feed QtTest rows to the test of the same name, and init and
// cleanup wrap every row.
class tst_Workbench : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every test function and before every data row, so no row sees
    // another row's instrument.json or exports.
    void init();
    // Called after every row; it removes the folder and checks that this process holds no leftover
    // windows.
    void cleanup();

    void listsEveryProfileNameFirst();
    void headlessRunWithoutActionsDrivesTheLifecycle();
    void exportHoldsExactlyTheKeysOfTheInstrument_data();
    void exportHoldsExactlyTheKeysOfTheInstrument();
    void importWritesConfirmedValuesOnly_data();
    void importWritesConfirmedValuesOnly();
    void importRefusesAFileWithAValueItsFieldCannotHold();
    void previewTellsWhatAStickFileWouldChange();
    void setValuePersistsAcrossRuns_data();
    void setValuePersistsAcrossRuns();
    void setRefusesWhatTheInstrumentCannotTake_data();
    void setRefusesWhatTheInstrumentCannotTake();
    void typedNumbersOutsideTheFieldAreRefused_data();
    void typedNumbersOutsideTheFieldAreRefused();
    void diffListsTheKeysThatDiffer_data();
    void diffListsTheKeysThatDiffer();
    void printedPdfShowsTheValues();
    void screenshotsShowTheMenuAndEveryDialog_data();
    void screenshotsShowTheMenuAndEveryDialog();
    void failuresEndWithAClearMessage_data();
    void failuresEndWithAClearMessage();
    void loadFromStickMatchesImport_data();
    void loadFromStickMatchesImport();
    void printsStayAndGoOnTheStickWithTheSerial();
    void aStickCopyThatFailsEndsTheRun();
    void eventsReachTheOtherModules_data();
    void eventsReachTheOtherModules();

private:
    // Only joins the name onto this test's folder and creates nothing. Names with subfolders, such
    // as "sheet/calibration.pdf", are joined the same way, and it is left to the program to create
    // those folders.
    QString path(QString const& name) const { return m_dir->filePath(name); }
    // Runs the workbench on this test's instrument, configuration and log files.
    Run run(QString const& profile, QStringList const& arguments);
    // The module's own export for the profile, linked into this process.
    static QString referenceExport(InstrumentProfile const& profile);

    // Owned here, replaced in init and released in cleanup; QTemporaryDir deletes the folder and
    // its content when destroyed.
    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_Workbench::init()
{
    // A new folder in the system's temporary location, with a unique name for each row.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void tst_Workbench::cleanup()
{
    // The folder goes first, then deferred deletions are flushed before the widget check. The
    // workbench runs in other processes, so any top-level widget found here was made in this test
    // process, for example by referenceExport.
    m_dir.reset();
    HostFixture::flushDeferredDeletes();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// An empty profile adds no --profile option, leaving the choice to the program;
// headlessRunWithoutActionsDrivesTheLifecycle checks that this is the default name. When given,
// the profile option comes before the other arguments, and every call uses a new WorkbenchProcess
// on the same folder.
Run tst_Workbench::run(QString const& profile, QStringList const& arguments)
{
    QStringList all;
    if (!profile.isEmpty())
        all << QStringLiteral("--profile") << profile;
    return WorkbenchProcess(m_dir->path()).run(all + arguments);
}

// Reads the same profile through the module linked into this process, as a reference for the
// workbench's export. The profile goes to both the host and the simulated LON, answers are
// automatic, and the state machine is set to 2, all before the module initializes. An empty string
// means initialization failed or the bus was not idle within 5000 ms, and the export test treats
// it as a failure.
QString tst_Workbench::referenceExport(InstrumentProfile const& profile)
{
    HostFixture host;
    profile.applyToHost();
    host.lon()->applyProfile(profile);
    host.lon()->setAutoAnswer(true);
    host.stateMachine()->setState(2);
    LonCalibration module;
    if (!module.initialize(&host.registry))
        return QString();
    module.startModule();
    // The poll and the wait come before writing the DOM, so the document is built only once the
    // simulated bus reports idle.
    module.pollAllCalibrationValues(true);
    if (!host.lon()->waitUntilIdle(5000))
        return QString();
    QDomDocument document;
    module.writeAllCalibrationValuesToDom(document);
    // The module is shut down while the host fixture it was initialized against still exists. The
    // result is serialized with the same two-space indent that the export test compares byte for
    // byte.
    module.shutdownModule();
    return document.toString(2);
}

// Checks that each non-empty output line begins with a profile name, in the order and number of
// InstrumentProfile::all(). A second run with --serial must print each profile's description,
// hardware version and serial, separated by two spaces.
void tst_Workbench::listsEveryProfileNameFirst()
{
    Run const result = run(QString(), {QStringLiteral("--list-profiles")});
    QCOMPARE(result.status, 0);
    QStringList names;
    // Takes the text before the first space; a line without a space counts as a whole name.
    for (QString const& line : result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names << line.section(QLatin1Char(' '), 0, 0);
    QStringList expected;
    for (InstrumentProfile const& profile : InstrumentProfile::all())
        expected << profile.name;
    QCOMPARE(names, expected);
    // Each instrument names its own hardware version, and the serial when given.
    Run const withSerial
        = run(QString(), {QStringLiteral("--list-profiles"), QStringLiteral("--serial"), QStringLiteral("SN-7")});
    QStringList versions;
    for (InstrumentProfile const& profile : InstrumentProfile::all()) {
        // Hardware versions must differ between profiles; a repeated version fails here before the
        // output check.
        QVERIFY(!versions.contains(profile.hardwareVersion));
        versions << profile.hardwareVersion;
        QVERIFY2(withSerial.out.contains(
                     QStringLiteral("%1  %2  SN: SN-7").arg(profile.description, profile.hardwareVersion)),
            qPrintable(withSerial.out));
    }
    // Listing needs no instrument, so none is created.
    QVERIFY(!QFile::exists(path(QStringLiteral("instrument.json"))));
}

// A default run with no action must print each lifecycle marker. Only their presence is checked,
// not their order, and the padding spaces are part of each marker.
void tst_Workbench::headlessRunWithoutActionsDrivesTheLifecycle()
{
    Run const result = run(QString(), {QStringLiteral("--headless")});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    // The spaces inside markers such as "initialize  ok" must match exactly.
    for (char const* step : {"suitable", "initialize  ok", "start       ok", "menu        /lon", "shut down"})
        QVERIFY2(result.out.contains(QLatin1String(step)), step);
    QVERIFY(result.out.contains(InstrumentProfile::defaultName()));
    // A new instrument starts from the profile's memory and is kept.
    LonSimulator lon;
    // The run must have left an instrument.json that a fresh simulator can load.
    QVERIFY(lon.loadMemory(path(QStringLiteral("instrument.json"))));
}

// One row per known profile, with the profile name as both the row name and the data.
void tst_Workbench::exportHoldsExactlyTheKeysOfTheInstrument_data()
{
    QTest::addColumn<QString>("profile");
    for (InstrumentProfile const& profile : InstrumentProfile::all())
        QTest::newRow(qPrintable(profile.name)) << profile.name;
}

// The workbench's export must match, byte for byte after UTF-8 decoding, what the module linked
// here produces from the same profile. The summary must then state the number of value rows, for
// example "exported 42 values" for a file of 42 rows.
void tst_Workbench::exportHoldsExactlyTheKeysOfTheInstrument()
{
    QFETCH(QString, profile);
    // find returns nullptr for an unknown name, which fails the row before any process starts.
    InstrumentProfile const* instrument = InstrumentProfile::find(profile);
    QVERIFY(instrument != nullptr);

    Run const result = run(profile, {QStringLiteral("--export"), path(QStringLiteral("export.xml"))});
    QVERIFY2(result.status == 0, qPrintable(result.err));

    // What the nodes hold is what the module, linked here, reads from the same instrument.
    QString const expected = referenceExport(*instrument);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(QString::fromUtf8(WorkbenchProcess::fileBytes(path(QStringLiteral("export.xml")))), expected);

    Values const values = readValues(path(QStringLiteral("export.xml")));
    QVERIFY(!values.isEmpty());
    QVERIFY(result.out.contains(QStringLiteral("exported %1 values").arg(values.size())));
}

// "changes" records whether the confirm answer lets the edits through: "all" writes them and
// "none" leaves the instrument as it was.
void tst_Workbench::importWritesConfirmedValuesOnly_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<bool>("changes");
    QTest::newRow("nt3-full-all") << QStringLiteral("nt3-full") << QStringLiteral("all") << true;
    QTest::newRow("nt3-full-none") << QStringLiteral("nt3-full") << QStringLiteral("none") << false;
    QTest::newRow("nt1-compact-all") << QStringLiteral("nt1-compact") << QStringLiteral("all") << true;
    QTest::newRow("nt3-hvdc-hw7-all") << QStringLiteral("nt3-hvdc-hw7") << QStringLiteral("all") << true;
}

// Runs three processes in turn. The first exports; the second imports an edited copy, answers with
// the row's confirm choice and exports again in the same run; the third exports once more, to show
// that the outcome is kept in instrument.json after the program ends.
void tst_Workbench::importWritesConfirmedValuesOnly()
{
    QFETCH(QString, profile);
    QFETCH(QString, confirm);
    QFETCH(bool, changes);
    QString const before = path(QStringLiteral("before.xml"));
    QString const edited = path(QStringLiteral("edited.xml"));
    QString const after = path(QStringLiteral("after.xml"));
    QString const later = path(QStringLiteral("later.xml"));

    Run result = run(profile, {QStringLiteral("--export"), before});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    Values const original = readValues(before);
    // At least three rows are needed, because three are edited below.
    QVERIFY(original.size() >= 3);
    QByteArray const memoryBefore = WorkbenchProcess::fileBytes(path(QStringLiteral("instrument.json")));

    // Three calibration constants move by one, within any field's range.
    Values changed = original;
    QList<int> rows;
    // Takes the first three rows whose key is non-empty and not a counter, and moves each by one:
    // -3 becomes -2, 5 becomes 4, and 0 becomes -1. Text that toInt cannot read counts as 0 and
    // becomes "-1".
    for (int i = 0; i < changed.size() && rows.size() < 3; ++i) {
        if (changed[i].first.isEmpty() || changed[i].first.contains(QLatin1String("Counter")))
            continue;
        int const value = changed[i].second.toInt();
        changed[i].second = QString::number(value < 0 ? value + 1 : value - 1);
        rows << i;
    }
    // Fails when the export has fewer than three rows that qualify.
    QCOMPARE(rows.size(), 3);
    QVERIFY(writeValues(edited, changed));

    result = run(profile,
        {QStringLiteral("--import"), edited, QStringLiteral("--confirm"), confirm, QStringLiteral("--export"), after});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    // Every row is loaded and all but the three edited rows are equal: with 40 rows the line reads
    // "40 loaded, 37 equal".
    QVERIFY(result.out.contains(
        QStringLiteral("Load calibration: %1 loaded, %2 equal").arg(original.size()).arg(original.size() - 3)));
    // Every differing value was asked about, with its old and new number.
    QString const answer = changes ? QStringLiteral("Confirm: ") : QStringLiteral("Skip: ");
    // Exactly one answer line for each of the three differing values, and none for equal ones.
    QCOMPARE(result.out.count(answer), 3);
    for (int i : rows) {
        // The leading dot makes the key match as the end of a dotted name; old and new values are
        // the exact texts from the two files.
        QVERIFY2(
            result.out.contains(
                QStringLiteral(".%1: from %2 to %3").arg(original[i].first, original[i].second, changed[i].second)),
            qPrintable(result.out));
    }
    // Values compares ordered pairs, so the exported order must match as well as the numbers.
    QCOMPARE(readValues(after), changes ? changed : original);

    // The node memory file holds the outcome after the program has ended.
    QCOMPARE(WorkbenchProcess::fileBytes(path(QStringLiteral("instrument.json"))) != memoryBefore, changes);
    result = run(profile, {QStringLiteral("--export"), later});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    QCOMPARE(readValues(later), changes ? changed : original);
}

// Works on the default profile. A valid change to "U-mains Gain" sits in the same file as an
// out-of-range "U-nom Offset", so the test shows that the valid value is not written either.
void tst_Workbench::importRefusesAFileWithAValueItsFieldCannotHold()
{
    QString const before = path(QStringLiteral("before.xml"));
    QString const edited = path(QStringLiteral("edited.xml"));
    Run result = run(QString(), {QStringLiteral("--export"), before});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    Values values = readValues(before);
    for (auto& row : values) {
        if (row.first == QLatin1String("U-mains Gain"))
            row.second = QStringLiteral("5");
        if (row.first == QLatin1String("U-nom Offset"))
            row.second = QStringLiteral("500"); // more than its byte holds
    }
    QVERIFY(writeValues(edited, values));

    // A value its field cannot hold makes the whole file invalid: nothing is written.
    result = run(QString(), {QStringLiteral("--import"), edited, QStringLiteral("--confirm"), QStringLiteral("all")});
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(QLatin1String("Invalid file")), qPrintable(result.err));
    QString const after = path(QStringLiteral("after.xml"));
    result = run(QString(), {QStringLiteral("--export"), after});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    QCOMPARE(readValues(after), readValues(before));
}

// The stick folder lives inside the run's folder. edited.xml raises "U-mains Gain" by one, and
// bad.xml holds the same change plus an out-of-range "U-nom Offset".
void tst_Workbench::previewTellsWhatAStickFileWouldChange()
{
    QString const stick = path(QStringLiteral("stick"));
    QVERIFY(QDir().mkpath(stick));
    Run result = run(QString(), {QStringLiteral("--export"), path(QStringLiteral("before.xml"))});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    Values edited = readValues(path(QStringLiteral("before.xml")));
    QString gain;
    for (auto& row : edited) {
        if (row.first == QLatin1String("U-mains Gain")) {
            // The expected preview line is built from the old text, so "-2" gives "U-mains Gain:
            // -2 -> -1".
            gain = QStringLiteral("U-mains Gain: %1 -> %2").arg(row.second).arg(row.second.toInt() + 1);
            row.second = QString::number(row.second.toInt() + 1);
        }
    }
    QVERIFY(!gain.isEmpty());
    // bad is copied from edited, so it carries the gain change too; the refused run must still not
    // print that change.
    Values bad = edited;
    for (auto& row : bad) {
        if (row.first == QLatin1String("U-nom Offset"))
            row.second = QStringLiteral("500"); // more than its byte holds
    }
    QVERIFY(writeValues(QDir(stick).filePath(QStringLiteral("edited.xml")), edited));
    QVERIFY(writeValues(QDir(stick).filePath(QStringLiteral("bad.xml")), bad));
    // Every file of the run's folder, the stick's aside.
    auto const files = [this] {
        QMap<QString, QByteArray> bytes;
        for (QString const& name : QDir(m_dir->path()).entryList(QDir::Files))
            bytes.insert(name, WorkbenchProcess::fileBytes(path(name)));
        return bytes;
    };
    QMap<QString, QByteArray> const before = files();

    // A bare name is on the stick. A refused file names the value and its field, and changes nothing.
    QStringList const onStick{QStringLiteral("--stick"), stick};
    // With --stick, a bare file name is looked up in the stick folder. The error must quote
    // "Invalid file", the key with its value, and the field's range.
    result = run(QString(), onStick + QStringList{QStringLiteral("--preview"), QStringLiteral("bad.xml")});
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(QLatin1String("\"Invalid file\""))
            && result.err.contains(QLatin1String("\"U-nom Offset\" = 500"))
            && result.err.contains(QLatin1String("-128 to 127")),
        qPrintable(result.err));
    QVERIFY2(!result.out.contains(gain), qPrintable(result.out));
    QCOMPARE(files(), before);

    // A valid preview ends with status 0, shows the change as an indented line of its own, and
    // reports one differing value; the folder's files stay byte-identical.
    result = run(QString(), onStick + QStringList{QStringLiteral("--preview"), QStringLiteral("edited.xml")});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    QVERIFY2(result.out.contains(QStringLiteral("  %1\n").arg(gain)), qPrintable(result.out));
    QVERIFY2(result.out.contains(QLatin1String("differ: 1,")), qPrintable(result.out));
    QCOMPARE(files(), before);

    // A load from the stick shows the same before the module's dialog.
    QString const preview = result.out;
    result = run(QString(),
        onStick
            + QStringList{QStringLiteral("--load-from-stick"), QStringLiteral("edited.xml"),
                QStringLiteral("--confirm"), QStringLiteral("none")});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    int const shown = result.out.indexOf(preview);
    QVERIFY2(shown >= 0 && shown < result.out.indexOf(QLatin1String("Load calibration:")), qPrintable(result.out));
}

// Each assignment is "key=value". The rows cover two keys in one run, a key with spaces and
// parentheses, and a counter.
void tst_Workbench::setValuePersistsAcrossRuns_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QStringList>("assignments");
    QTest::newRow("nt3-full") << QStringLiteral("nt3-full")
                              << QStringList{QStringLiteral("U-nom Offset=5"), QStringLiteral("I-iso Gain=-7")};
    QTest::newRow("nt1-compact-counter-free")
        << QStringLiteral("nt1-compact") << QStringList{QStringLiteral("U-nom Gain 8 kV (DC)=6")};
    QTest::newRow("nt3-full-counter") << QStringLiteral("nt3-full")
                                      << QStringList{QStringLiteral("VLF start Counter=400")};
}

// Each assignment is passed as its own --set. The run must note the switch to calibration mode in
// service.log in the run's folder, and a second process must export each value as it was set.
void tst_Workbench::setValuePersistsAcrossRuns()
{
    QFETCH(QString, profile);
    QFETCH(QStringList, assignments);
    QStringList arguments;
    for (QString const& assignment : assignments)
        arguments << QStringLiteral("--set") << assignment;

    Run result = run(profile, arguments);
    QVERIFY2(result.status == 0, qPrintable(result.err));
    // The log is the program's own file in the run's folder; its content is printed when the check
    // fails.
    QString const log = QString::fromUtf8(WorkbenchProcess::fileBytes(path(QStringLiteral("service.log"))));
    QVERIFY2(log.contains(QLatin1String("Switch on LON-Calibration mode")), qPrintable(log));

    result = run(profile, {QStringLiteral("--export"), path(QStringLiteral("export.xml"))});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    Values const values = readValues(path(QStringLiteral("export.xml")));
    for (QString const& assignment : assignments) {
        // The key is the text before the first '='; section with only a start field returns
        // everything after it, including any further '='.
        QString const key = assignment.section(QLatin1Char('='), 0, 0);
        QCOMPARE(valueOf(values, key), assignment.section(QLatin1Char('='), 1));
    }
}

// Each row gives a profile, one assignment, and a part of the expected error message.
void tst_Workbench::setRefusesWhatTheInstrumentCannotTake_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown-key") << QStringLiteral("nt3-full") << QStringLiteral("No such key=1")
                                 << QStringLiteral("unknown key");
    QTest::newRow("not-a-number") << QStringLiteral("nt3-full") << QStringLiteral("U-nom Offset=abc")
                                  << QStringLiteral("not a whole number");
    QTest::newRow("not-on-this-instrument") << QStringLiteral("nt1-compact") << QStringLiteral("VLF start Counter=3")
                                            << QStringLiteral("not held by this instrument");
    QTest::newRow("beyond-the-field") << QStringLiteral("nt3-full") << QStringLiteral("U-nom Offset=500")
                                      << QStringLiteral("out of its range");
}

// Exports, makes one --set that must end with status 1 and the row's message, then exports again.
// The two exports must have equal rows, so no value was written.
void tst_Workbench::setRefusesWhatTheInstrumentCannotTake()
{
    QFETCH(QString, profile);
    QFETCH(QString, assignment);
    QFETCH(QString, message);
    QString const before = path(QStringLiteral("before.xml"));
    QString const after = path(QStringLiteral("after.xml"));

    Run result = run(profile, {QStringLiteral("--export"), before});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    result = run(profile, {QStringLiteral("--set"), assignment});
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));

    // A refused value leaves the instrument as it was, in the file too.
    result = run(profile, {QStringLiteral("--export"), after});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    QCOMPARE(readValues(after), readValues(before));
}

// A person types into a dialog's field: a number the field cannot hold is
// refused where it is typed, and nothing reaches the node.
void tst_Workbench::typedNumbersOutsideTheFieldAreRefused_data()
{
    // "typing" is "dialog/field=text"; a status of 1 means the typing is refused and 0 means it is
    // accepted.
    QTest::addColumn<QString>("typing");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // A byte field's range, -128 to 127, is named in the refusal.
    QTest::newRow("beyond-the-byte") << QStringLiteral("PSU/U-mains Gain=500") << 1
                                     << QStringLiteral("refused 500 (-128 to 127)");
    // Ten times 7000 does not fit the node's 16 bits: the field holds no more than 6553.
    QTest::newRow("beyond-the-counter-field") << QStringLiteral("Surge Counters/Surge Counter 2 kV=7000") << 1
                                              << QStringLiteral("refused 7000 (0 to 6553 ");
    // Read as the field reads a person's typing: never 15, nor 1.
    QTest::newRow("decimals-in-a-whole-field") << QStringLiteral("PSU/I-mains Offset (int)=1.5") << 1
                                               << QStringLiteral("refused 1.5 (whole numbers only: -128 to 127)");
    QTest::newRow("letters") << QStringLiteral("PSU/U-mains Gain=4x") << 1
                             << QStringLiteral("refused 4x (not a number: -128 to 127)");
    // The only accepted row; the test then expects "U-mains Gain" to export as 9.
    QTest::newRow("in-range") << QStringLiteral("PSU/U-mains Gain=9") << 0 << QStringLiteral("typed U-mains Gain = 9");
}

// The message may appear on either output stream. "typed " must appear on stdout only for accepted
// typing, and a later export must show either no change at all or the new gain.
void tst_Workbench::typedNumbersOutsideTheFieldAreRefused()
{
    QFETCH(QString, typing);
    QFETCH(int, status);
    QFETCH(QString, message);
    QString const before = path(QStringLiteral("before.xml"));
    QString const after = path(QStringLiteral("after.xml"));
    Run result = run(QString(), {QStringLiteral("--export"), before});
    QVERIFY2(result.status == 0, qPrintable(result.err));

    result = run(QString(), {QStringLiteral("--type"), typing});
    QCOMPARE(result.status, status);
    QVERIFY2((result.out + result.err).contains(message), qPrintable(result.out + result.err));
    QCOMPARE(result.out.contains(QStringLiteral("typed ")), status == 0);
    result = run(QString(), {QStringLiteral("--export"), after});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    if (status != 0)
        QCOMPARE(readValues(after), readValues(before));
    else
        QCOMPARE(valueOf(readValues(after), QStringLiteral("U-mains Gain")), QStringLiteral("9"));
}

// Two calibration documents compared value by value, whatever their layout.
void tst_Workbench::diffListsTheKeysThatDiffer_data()
{
    QTest::addColumn<QString>("change"); // what is done to a copy of the export
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines"); // the key lines printed, in order

    // The exit status is 0 when the files hold equal values, 1 when some key differs, and 2 when
    // the second file cannot be used. The old numbers in the expected lines are the default
    // profile's exported values.
    QTest::newRow("two-edits") << QStringLiteral("edit") << 1
                               << QStringList{"U-mains Gain: -2 -> 9", "I-iso Gain: 6 -> -7"};
    QTest::newRow("reordered-unindented") << QStringLiteral("reorder") << 0 << QStringList{};
    // A key that is present in the first file only is shown with "-" as its new value.
    QTest::newRow("one-key-left-out") << QStringLiteral("drop") << 1 << QStringList{"VLF start Counter: 321 -> -"};
    QTest::newRow("not-a-document") << QStringLiteral("garbage") << 2 << QStringList{};
    QTest::newRow("unknown-key") << QStringLiteral("unknown") << 2 << QStringList{};
}

// Exports once, derives the second file according to the row's change, and diffs the export
// against it. For status 2 only the naming of the second file on stderr is checked; otherwise
// every printed line but the last must equal the expected key lines in order.
void tst_Workbench::diffListsTheKeysThatDiffer()
{
    QFETCH(QString, change);
    QFETCH(int, status);
    QFETCH(QStringList, lines);
    QString const first = path(QStringLiteral("first.xml"));
    QString const second = path(QStringLiteral("second.xml"));
    Run result = run(QString(), {QStringLiteral("--export"), first});
    QVERIFY2(result.status == 0, qPrintable(result.err));

    Values values = readValues(first);
    QByteArray text;
    if (change == QLatin1String("edit")) {
        for (auto& row : values) {
            if (row.first == QLatin1String("U-mains Gain"))
                row.second = QStringLiteral("9");
            if (row.first == QLatin1String("I-iso Gain"))
                row.second = QStringLiteral("-7");
        }
    } else if (change == QLatin1String("reorder")) {
        // Only the order changes; status 0 is expected, so order is not compared.
        std::reverse(values.begin(), values.end());
    } else if (change == QLatin1String("drop")) {
        // Erase-remove drops every row with that key.
        values.erase(std::remove_if(values.begin(), values.end(),
                                    [](auto const& row) { return row.first == QLatin1String("VLF start Counter"); }),
                     values.end());
    } else if (change == QLatin1String("unknown")) {
        values.append({QStringLiteral("No such key"), QStringLiteral("1")});
    }
    // Plain text with no XML in it.
    if (change == QLatin1String("garbage")) {
        QFile file(second);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("key=value\n") > 0);
    } else if (change == QLatin1String("reorder")) {
        // One line, in UTF-16: the layout and the encoding do not matter.
        QString line = QStringLiteral("<calibration>");
        for (auto const& row : values)
            line += QStringLiteral("<value key=\"%1\">%2</value>").arg(row.first, row.second);
        QFile file(second);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // FF FE is the little-endian UTF-16 byte order mark; the QString's UTF-16 code units
        // follow, size() times two bytes.
        file.write("\xFF\xFE");
        QString const all = line + QStringLiteral("</calibration>");
        file.write(reinterpret_cast<char const*>(all.utf16()), all.size() * 2);
    } else {
        QVERIFY(writeValues(second, values));
    }

    result = run(QString(), {QStringLiteral("--diff"), first, second});
    QCOMPARE(result.status, status);
    // Empty lines are dropped before comparing.
    QStringList printed = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (status == 2) {
        QVERIFY2(result.err.contains(second), qPrintable(result.err));
        return;
    }
    QVERIFY(!printed.isEmpty());
    // The last line is the summary count, removed before the key lines are compared; output with
    // no lines fails the check just above.
    printed.removeLast(); // the count
    QCOMPARE(printed, lines);
}

// The PDF goes into "sheet", which does not exist yet, so the run must create it. The PDF header
// is checked before the optional pdftotext step, so it is tested even where that tool is missing.
void tst_Workbench::printedPdfShowsTheValues()
{
    QString const pdf = path(QStringLiteral("sheet/calibration.pdf"));
    Run const result = run(QStringLiteral("nt3-full"),
        {QStringLiteral("--set"), QStringLiteral("U-mains Gain=9"), QStringLiteral("--print"), pdf});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    QVERIFY(WorkbenchProcess::fileBytes(pdf).startsWith("%PDF"));

    QString const pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed");
    QProcess process;
    // -layout keeps each key and its value on one line, and "-" sends the text to stdout. The \b
    // after each number keeps 9 from matching 90.
    process.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(process.waitForFinished(30000));
    QString const text = QString::fromUtf8(process.readAllStandardOutput());
    // The value just set, and values straight from the profile's memory.
    for (char const* row : {"U-mains Gain +9\\b", "VLF start Counter +321\\b", "Surge Counter 2 kV x 100 +1234\\b"})
        QVERIFY2(text.contains(QRegularExpression(QLatin1String(row))), qPrintable(text));
}

void tst_Workbench::screenshotsShowTheMenuAndEveryDialog_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QStringList>("dialogs");
    // Numbered in the menu's order without gaps, named after the buttons:
    // "Cascades" opens the module's "DC" dialog, "Burner" its "BRN".
    QTest::newRow("nt3-full") << QStringLiteral("nt3-full")
                              << QStringList{QStringLiteral("1-info"), QStringLiteral("2-psu"), QStringLiteral("3-iso"),
                                     QStringLiteral("4-cascades"), QStringLiteral("5-burner"),
                                     QStringLiteral("6-surge-counters"), QStringLiteral("7-vlf"),
                                     QStringLiteral("8-alarm-test"), QStringLiteral("9-test-functions")};
    // This profile's menu has four dialogs, numbered from 1 without gaps.
    QTest::newRow("nt3-hvdc-hw7") << QStringLiteral("nt3-hvdc-hw7")
                                  << QStringList{QStringLiteral("1-info"), QStringLiteral("2-hv-dc-configuration"),
                                         QStringLiteral("3-cascades"), QStringLiteral("4-test-functions")};
}

// A single --screenshots run must write menu.png as a strip more than four times wider than it is
// tall, a window.png larger than the menu in both dimensions, stick-chooser.png, and one numbered
// image per dialog.
void tst_Workbench::screenshotsShowTheMenuAndEveryDialog()
{
    QFETCH(QString, profile);
    QFETCH(QStringList, dialogs);
    QString const folder = path(QStringLiteral("shots"));
    Run const result = run(profile, {QStringLiteral("--screenshots"), folder});
    QVERIFY2(result.status == 0, qPrintable(result.err));

    QImage const menu(QDir(folder).filePath(QStringLiteral("menu.png")));
    QVERIFY(!menu.isNull());
    QVERIFY(menu.width() > 4 * menu.height());
    QImage const window(QDir(folder).filePath(QStringLiteral("window.png")));
    QVERIFY(window.width() > menu.width() && window.height() > menu.height());
    // "Load from USB-Stick" in Info reaches the stick module, which opens its chooser.
    QVERIFY(!QImage(QDir(folder).filePath(QStringLiteral("stick-chooser.png"))).isNull());

    // Keeps files whose name starts with a digit, strips ".png", and sorts by the number before
    // the first '-', so that "10-x" comes after "9-x" where a plain text sort would put it first.
    QStringList shots = QDir(folder).entryList({QStringLiteral("[0-9]*.png")}, QDir::Files);
    for (QString& shot : shots)
        shot.chop(4);
    std::sort(shots.begin(), shots.end(), [](QString const& a, QString const& b) {
        return a.section(QLatin1Char('-'), 0, 0).toInt() < b.section(QLatin1Char('-'), 0, 0).toInt();
    });
    QCOMPARE(shots, dialogs);
    for (QString const& shot : shots) {
        QImage const image(QDir(folder).filePath(shot + QStringLiteral(".png")));
        // A dialog with a title bar and at least one row, not an empty grab.
        QVERIFY2(image.width() >= 200 && image.height() >= 100, qPrintable(shot));
    }
}

// Arguments starting with '@' become files in the run's folder with ".xml" added: "@input" is
// where the input bytes go, and "@missing/report" names a folder that does not exist. Status 2
// marks problems with the command line itself, such as an unknown profile or option, a missing
// --confirm or a bad size; status 1 marks failures during the run.
void tst_Workbench::failuresEndWithAClearMessage_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QByteArray>("instrument"); // written first when not empty
    QTest::addColumn<QByteArray>("input"); // the file handed to --import
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    QStringList const importInput{QStringLiteral("--import"), QStringLiteral("@input"), QStringLiteral("--confirm"),
        QStringLiteral("all"), QStringLiteral("--export"), QStringLiteral("@output")};
    QTest::newRow("unknown-profile") << QStringLiteral("no-such-instrument") << QByteArray() << QByteArray()
                                     << QStringList{QStringLiteral("--export"), QStringLiteral("@output")} << 2
                                     << QStringLiteral("unknown profile 'no-such-instrument'");
    QTest::newRow("import-missing-file") << QString() << QByteArray() << QByteArray()
                                         << QStringList{QStringLiteral("--import"), QStringLiteral("@missing"),
                                                QStringLiteral("--confirm"), QStringLiteral("all")}
                                         << 1 << QStringLiteral("cannot read");
    QTest::newRow("import-not-xml") << QString() << QByteArray() << QByteArray("key=value\n") << importInput << 1
                                    << QStringLiteral("not a calibration file");
    // A lone newline is non-empty data, so the test writes it as input.xml.
    QTest::newRow("import-empty") << QString() << QByteArray() << QByteArray("\n") << importInput << 1
                                  << QStringLiteral("empty");
    QTest::newRow("import-unknown-key")
        << QString() << QByteArray()
        << QByteArray("<calibration><value key=\"U-mains Gain\">1</value><value key=\"Bogus\">2</value></calibration>")
        << importInput << 1 << QStringLiteral("\"Invalid file\"");
    QTest::newRow("instrument-not-json") << QString() << QByteArray("{ not json") << QByteArray()
                                         << QStringList{QStringLiteral("--export"), QStringLiteral("@output")} << 1
                                         << QStringLiteral("cannot use instrument file");
    // The instrument file names profile nt0 while the run asks for nt3-full.
    QTest::newRow("instrument-of-another-profile")
        << QStringLiteral("nt3-full") << QByteArray("{\"profile\": \"nt0\", \"variables\": {\"0x1275\": \"0102\"}}")
        << QByteArray() << QStringList{QStringLiteral("--export"), QStringLiteral("@output")} << 1
        << QStringLiteral("belongs to profile 'nt0', not 'nt3-full'");
    // No input is written here, yet status 2 and "--confirm" are expected rather than status 1 and
    // a read error.
    QTest::newRow("import-without-confirm")
        << QString() << QByteArray() << QByteArray()
        << QStringList{QStringLiteral("--import"), QStringLiteral("@input")} << 2 << QStringLiteral("--confirm");
    QTest::newRow("vlf-on-an-instrument-without-one")
        << QStringLiteral("nt1-compact") << QByteArray() << QByteArray()
        << QStringList{QStringLiteral("--vlf-unom"), QStringLiteral("Enable U-nom Gain")} << 1
        << QStringLiteral("has no \"VLF\"");
    QTest::newRow("vlf-unknown-switch") << QStringLiteral("nt9") << QByteArray() << QByteArray()
                                        << QStringList{QStringLiteral("--vlf-unom"), QStringLiteral("No such switch")}
                                        << 1 << QStringLiteral("no switch \"No such switch\"");
    QTest::newRow("stick-file-missing") << QString() << QByteArray() << QByteArray()
                                        << QStringList{QStringLiteral("--load-from-stick"), QStringLiteral("none.xml"),
                                               QStringLiteral("--confirm"), QStringLiteral("all")}
                                        << 1 << QStringLiteral("cannot read");
    // --output is given input.xml, a regular file holding "not a folder", so the print folder
    // cannot be created there.
    QTest::newRow("output-folder-is-a-file") << QString() << QByteArray() << QByteArray("not a folder")
                                             << QStringList{QStringLiteral("--output"), QStringLiteral("@input"),
                                                    QStringLiteral("--export"), QStringLiteral("@output")}
                                             << 1 << QStringLiteral("cannot create the print folder");
    QTest::newRow("revert-without-a-session") << QString() << QByteArray() << QByteArray()
                                              << QStringList{QStringLiteral("--revert")} << 1
                                              << QStringLiteral("--revert: no calibration session is open");
    QTest::newRow("session-report-without-a-session")
        << QString() << QByteArray() << QByteArray()
        << QStringList{QStringLiteral("--session-report"), QStringLiteral("@report")} << 1
        << QStringLiteral("no calibration session in this run");
    // The report's folder "missing" does not exist, and the message must name report.xml.
    QTest::newRow("session-report-in-a-missing-folder")
        << QString() << QByteArray() << QByteArray()
        << QStringList{QStringLiteral("--set"), QStringLiteral("U-mains Gain=1"), QStringLiteral("--session-report"),
               QStringLiteral("@missing/report")}
        << 1 << QStringLiteral("report.xml");
    QTest::newRow("screen-size-not-a-size") << QString() << QByteArray() << QByteArray()
                                            << QStringList{QStringLiteral("--screen-size"), QStringLiteral("1024"),
                                                   QStringLiteral("--export"), QStringLiteral("@output")}
                                            << 2 << QStringLiteral("--screen-size takes WIDTHxHEIGHT");
    QTest::newRow("window-check-without-a-screen")
        << QString() << QByteArray() << QByteArray() << QStringList{QStringLiteral("--check-window")} << 1
        << QStringLiteral("--check-window needs a display");
    QTest::newRow("unknown-option") << QString() << QByteArray() << QByteArray()
                                    << QStringList{QStringLiteral("--exprot"), QStringLiteral("@output")} << 2
                                    << QStringLiteral("unknown option '--exprot'");
}

// Writes the instrument and input files only when the row gives bytes, expands the '@' arguments,
// and runs once. stderr must begin with the program's prefix and contain the row's message, no
// output.xml may exist afterwards, and a given instrument file must be left byte-identical.
void tst_Workbench::failuresEndWithAClearMessage()
{
    QFETCH(QString, profile);
    QFETCH(QByteArray, instrument);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);

    QString const instrumentFile = path(QStringLiteral("instrument.json"));
    if (!instrument.isEmpty()) {
        QFile file(instrumentFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(instrument);
    }
    if (!input.isEmpty()) {
        QFile file(path(QStringLiteral("input.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(input);
    }
    // Changes the fetched copy of the row's arguments in place.
    for (QString& argument : arguments) {
        if (argument.startsWith(QLatin1Char('@')))
            argument = path(argument.mid(1) + QStringLiteral(".xml"));
    }

    Run const result = run(profile, arguments);
    QCOMPARE(result.status, status);
    QVERIFY2(result.err.startsWith(QLatin1String("loncal-workbench: ")) && result.err.contains(message),
        qPrintable(result.err));
    // Nothing half done is left behind as if it had worked.
    QVERIFY(!QFile::exists(path(QStringLiteral("output.xml"))));
    if (!instrument.isEmpty())
        QCOMPARE(WorkbenchProcess::fileBytes(instrumentFile), instrument);
}

// Both confirm answers are checked; the two ways of loading must agree either way.
void tst_Workbench::loadFromStickMatchesImport_data()
{
    QTest::addColumn<QString>("confirm");
    QTest::newRow("all") << QStringLiteral("all");
    QTest::newRow("none") << QStringLiteral("none");
}

// Two WorkbenchProcess instances work in their own subfolders and share one stick folder. The
// second instance gets a copy of the first one's instrument.json, so both start from the same
// memory, and both then load the same file with two gains raised by one.
void tst_Workbench::loadFromStickMatchesImport()
{
    QFETCH(QString, confirm);
    // Two copies of one instrument: one loads with --import, the other the way
    // a person does, through Info, "Load from USB-Stick" and the stick module.
    WorkbenchProcess const direct(path(QStringLiteral("direct")));
    WorkbenchProcess const person(path(QStringLiteral("person")));
    QString const stick = path(QStringLiteral("stick"));
    // The path of an empty name is used as the instance's folder, which is created here along with
    // the stick.
    QVERIFY(QDir().mkpath(direct.path(QString())) && QDir().mkpath(person.path(QString())) && QDir().mkpath(stick));
    Run result = direct.run({QStringLiteral("--export"), direct.path(QStringLiteral("before.xml"))});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    QVERIFY(
        QFile::copy(direct.path(QStringLiteral("instrument.json")), person.path(QStringLiteral("instrument.json"))));

    Values values = readValues(direct.path(QStringLiteral("before.xml")));
    for (auto& row : values) {
        if (row.first == QLatin1String("U-mains Gain") || row.first == QLatin1String("I-iso Gain"))
            row.second = QString::number(row.second.toInt() + 1);
    }
    QString const file = QDir(stick).filePath(QStringLiteral("calibration.xml"));
    QVERIFY(writeValues(file, values));

    Run const imported = direct.run({QStringLiteral("--import"), file, QStringLiteral("--confirm"), confirm});
    QVERIFY2(imported.status == 0, qPrintable(imported.err));
    Run const loaded = person.run({QStringLiteral("--stick"), stick, QStringLiteral("--load-from-stick"),
        QStringLiteral("calibration.xml"), QStringLiteral("--confirm"), confirm});
    QVERIFY2(loaded.status == 0, qPrintable(loaded.err));

    // Only the run through the stick module must show the stick's load request.
    QVERIFY(loaded.out.contains(QLatin1String("stick: load requested")));
    // Both runs must produce the same dialog lines: one "Load calibration:" line and one Confirm
    // or Skip line for each of the two changed gains, three in all. Afterwards the two memory
    // files must be byte-identical.
    QCOMPARE(loadDialogLines(loaded.out), loadDialogLines(imported.out));
    QCOMPARE(loadDialogLines(loaded.out).size(), 3);
    QCOMPARE(WorkbenchProcess::fileBytes(person.path(QStringLiteral("instrument.json"))),
        WorkbenchProcess::fileBytes(direct.path(QStringLiteral("instrument.json"))));
}

// Two runs share the output and stick folders. A plain --print leaves Calibration.pdf in the
// output folder and the stick empty. --print-info with serial "SN/12" puts "Calibration_SN_12.pdf"
// on the stick, identical to the one in the output folder, and stdout names the copy.
void tst_Workbench::printsStayAndGoOnTheStickWithTheSerial()
{
    QString const output = path(QStringLiteral("prints"));
    QString const stick = path(QStringLiteral("stick"));
    QStringList const folders{QStringLiteral("--output"), output, QStringLiteral("--stick"), stick};

    // The service print stays in the output folder after the program has ended.
    Run result = run(QString(), folders + QStringList{QStringLiteral("--print"), path(QStringLiteral("sheet.pdf"))});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    QVERIFY(WorkbenchProcess::fileBytes(QDir(output).filePath(QStringLiteral("Calibration.pdf"))).startsWith("%PDF"));
    QVERIFY(QDir(stick).entryList(QDir::Files).isEmpty());

    // Printed from the Info window, the module hands it to the stick; the
    // serial names the document, with the slash made safe for a file name.
    result = run(QString(),
        folders + QStringList{QStringLiteral("--serial"), QStringLiteral("SN/12"), QStringLiteral("--print-info")});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    QString const copy = QDir(stick).filePath(QStringLiteral("Calibration_SN_12.pdf"));
    QVERIFY2(WorkbenchProcess::fileBytes(copy).startsWith("%PDF"), qPrintable(result.out));
    QCOMPARE(WorkbenchProcess::fileBytes(copy), WorkbenchProcess::fileBytes(QDir(output).filePath(QStringLiteral("Calibration_SN_12.pdf"))));
    QVERIFY(result.out.contains(QStringLiteral("stick: copied %1").arg(copy)));

    // An empty text from WorkbenchProcess::pdfText skips the text checks; the file checks above
    // still ran.
    QString const text = WorkbenchProcess::pdfText(copy);
    if (text.isEmpty())
        QSKIP("pdftotext is not installed");
    QVERIFY2(text.contains(QLatin1String("SN: SN/12")), qPrintable(text));
    // The sheet must carry the serial as typed, slash included, and the hardware version of the
    // first listed profile.
    QVERIFY2(text.contains(InstrumentProfile::all().first().hardwareVersion), qPrintable(text));
}

// A folder named Calibration.pdf already takes the place of the copy on the stick, so copying the
// print there fails.
void tst_Workbench::aStickCopyThatFailsEndsTheRun()
{
    // A folder where the copy should go: the stick cannot take the file.
    QString const stick = path(QStringLiteral("stick"));
    QVERIFY(QDir().mkpath(QDir(stick).filePath(QStringLiteral("Calibration.pdf"))));
    Run const result = run(QString(),
        {QStringLiteral("--stick"), stick, QStringLiteral("--output"), path(QStringLiteral("prints")),
            QStringLiteral("--print-info")});
    // The run must end with status 1 and a message that names the stick folder, while the print
    // stays in the output folder.
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(QStringLiteral("cannot copy Calibration.pdf to the stick folder %1").arg(stick)),
        qPrintable(result.err));
    // The print itself stays where it was written.
    QVERIFY(WorkbenchProcess::fileBytes(path(QStringLiteral("prints/Calibration.pdf"))).startsWith("%PDF"));
}

void tst_Workbench::eventsReachTheOtherModules_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("event");
    // A 40 kV adapter, current maximum 12000 from the VLF's configuration; the
    // set point is above the generator's present nominal voltage, so the
    // module asks first.
    QTest::newRow("vlf-voltage-gain") << QStringLiteral("nt9")
                                      << QStringList{QStringLiteral("--vlf-unom"), QStringLiteral("Enable U-nom Gain")}
                                      << QStringLiteral("Warning: Set U-nom to 40 kV?\n"
                                                        "dc-callback: set U=400 I=12000 (40 kV, 12 mA)\n");
    // The same switch type with the I-nom offset leads to a 10 kV set point.
    QTest::newRow("vlf-current-offset")
        << QStringLiteral("nt9") << QStringList{QStringLiteral("--vlf-unom"), QStringLiteral("Enable I-nom Offset")}
        << QStringLiteral("Warning: Set U-nom to 10 kV?\ndc-callback: set U=100 I=480 (10 kV, 0.48 mA)\n");
    QTest::newRow("iso-start") << QStringLiteral("nt3-full")
                               << QStringList{QStringLiteral("--press"), QStringLiteral("ISO/Start")}
                               << QStringLiteral("iso start\npressed ISO/Start\n");
    // The same press on nt0 must send the same event as on nt3-full.
    QTest::newRow("iso-start-nt0") << QStringLiteral("nt0")
                                   << QStringList{QStringLiteral("--press"), QStringLiteral("ISO/Start")}
                                   << QStringLiteral("iso start\npressed ISO/Start\n");
}

// Runs the row's action once. The status check prints stdout as well as stderr, and the event
// block must be counted exactly once, neither missing nor repeated.
void tst_Workbench::eventsReachTheOtherModules()
{
    QFETCH(QString, profile);
    QFETCH(QStringList, arguments);
    QFETCH(QString, event);
    Run const result = run(profile, arguments);
    QVERIFY2(result.status == 0, qPrintable(result.err + result.out));
    // Each event once, in its place in the run's journal.
    QVERIFY2(result.out.count(event) == 1, qPrintable(result.out));
}

// Defines main, which runs every private slot in declaration order, with init and cleanup around
// each row.
QTEST_MAIN(tst_Workbench)
#include "tst_workbench.moc"
