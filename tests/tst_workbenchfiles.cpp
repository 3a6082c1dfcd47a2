// The workbench's files under ordinary faults: a full disk, a file system that
// turns read-only, a folder or a FIFO where a file belongs, a second process,
// a malformed node memory file, an instrument that does not answer in full,
// stick files in other encodings or too large for the memory left, documents
// the module would refuse, what a run says it wrote, and a run killed half-way.
// Whatever happens, every file holds its old or its new state, and the run
// says which failed.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QThread>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>

#include "sim/InstrumentProfile.h"
#include "sim/LonSimulator.h"
#include "sim/NodeMemoryFile.h"
#include "support/WorkbenchProcess.h"

namespace {

using Result = WorkbenchProcess::Result;


// Writes the whole of bytes to path, truncating any earlier content; false when the file cannot be
// opened or the write comes up short. The QFile closes as it goes out of scope, so the bytes are
// on disk before the caller starts the workbench.
bool writeBytes(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The hex bytes of one variable in a node memory; empty when it has none.
QString variableIn(QByteArray const& memory, char const* nvId)
{
    // Malformed JSON or a top level that is not an object gives an empty object here, so every
    // such case falls through to the empty string instead of failing.
    QJsonObject const root = QJsonDocument::fromJson(memory).object();
    // A variable that is present but not a string also yields an empty string, the same as one
    // that is absent.
    return root.value(QStringLiteral("variables")).toObject().value(QLatin1String(nvId)).toString();
}

// Reads the node memory file from disk at the moment of the call, so comparing two calls shows
// whether a run changed that variable's record.
QString variable(QString const& instrumentFile, char const* nvId)
{
    return variableIn(WorkbenchProcess::fileBytes(instrumentFile), nvId);
}

// Every line of a service log is whole: the old log, then whole new lines.
bool logKeptWhole(QByteArray const& before, QByteArray const& after)
{
    // The old log must be a prefix of the new one, and the new one must end on a line end; an
    // empty log passes only when the old one was empty too. For example "a\n" then "a\nb\n"
    // passes, "a\nb" fails for its unfinished line, and "b\n" fails because the old line is gone.
    return after.startsWith(before) && (after.isEmpty() || after.endsWith('\n'));
}

// Files a commit leaves when it fails half-way (QSaveFile's temporary names).
QStringList leftovers(QString const& folder)
{
    // Hidden files are listed too, since a temporary name may begin with a dot.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    QStringList found;
    for (QString const& name : names) {
        // Three forms count: a name containing ".XXXXXX", one ending in ".new", and one ending in
        // a dot and exactly six letters or digits, so "out.xml" is not counted but
        // "out.xml.a1B2c3" is.
        if (name.contains(QLatin1String(".XXXXXX")) || name.endsWith(QLatin1String(".new")) ||
            name.contains(QRegularExpression(QStringLiteral("\\.[A-Za-z0-9]{6}$"))))
            found << name;
    }
    return found;
}

// A node memory of nt3-full as it starts, without one variable, or with a
// member given before its variables.
QByteArray fullMemory(unsigned short without, QByteArray const& first = QByteArray())
{
    // The profile is dereferenced without a check, so nt3-full must be known to InstrumentProfile.
    InstrumentProfile const& profile = *InstrumentProfile::find(QStringLiteral("nt3-full"));
    QByteArrayList members;
    if (!first.isEmpty())
        members << first;
    // Members follow the profile's own order of variables, one per key, each record's bytes
    // written as lowercase hexadecimal.
    for (auto it = profile.variables.cbegin(); it != profile.variables.cend(); ++it) {
        // Passing a key the profile lacks, such as 0, keeps every variable; the twice row uses
        // this together with first to name 0x127B a second time.
        if (it.key() != without)
            members << '"' + NodeMemoryFile::variableName(it.key()).toLatin1() + "\": \"" + it.value().toHex() + '"';
    }
    // The member given as first lands ahead of all the variables, so a caller can put a duplicate
    // name there.
    return R"({"profile": "nt3-full", "variables": {)" + members.join(", ") + "}}";
}

} // namespace

// Each test function, and each of its data rows, runs against a fresh temporary folder that init
// prepares and cleanup removes; every check is made on the bytes the workbench leaves on disk and
// on what it prints to its two output streams.
class tst_WorkbenchFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void badInputIsRefusedAndNothingChanges_data();
    void badInputIsRefusedAndNothingChanges();
    void fullDiskLeavesNoPartialOutput_data();
    void fullDiskLeavesNoPartialOutput();
    void fullOrReadOnlyFileSystem_data();
    void fullOrReadOnlyFileSystem();
    void secondProcessOnTheSameInstrumentIsRefused_data();
    void secondProcessOnTheSameInstrumentIsRefused();
    void outputOntoTheRunsOwnFilesIsRefused_data();
    void outputOntoTheRunsOwnFilesIsRefused();
    void everyPrintIsKept_data();
    void everyPrintIsKept();
    void nothingChangesBeforeTheServiceLogCanBeWritten_data();
    void nothingChangesBeforeTheServiceLogCanBeWritten();
    void answersMissingOrShortFailTheRun_data();
    void answersMissingOrShortFailTheRun();
    void setChecksBeforeWritingAndLeavesCalibrationOff();
    void stickFilesAreDecodedLikeAStickReader_data();
    void stickFilesAreDecodedLikeAStickReader();
    void stickFilesAreReadWithinBoundedMemory_data();
    void stickFilesAreReadWithinBoundedMemory();
    void diffJudgesADocumentAsTheImportDoes_data();
    void diffJudgesADocumentAsTheImportDoes();
    void messagesSayWhatTheNodesTook_data();
    void messagesSayWhatTheNodesTook();
    void killedImportLeavesOldOrNewMemory();

private:
    // Joins name onto the current row's temporary folder; valid only between init and cleanup.
    QString path(QString const& name) const { return m_dir->filePath(name); }
    // Arguments with "@name" made paths in the test folder.
    QStringList inFolder(QStringList arguments) const;
    // A tmpfs of `kilobytes` at `folder`; false (and a skip) where mounting is not allowed.
    bool mountSmallFileSystem(QString const& folder, int kilobytes);
    // Fills the file system of `folder` up to its last byte.
    void fill(QString const& folder);
    // A run with the program's address space limited to `megabytes`.
    Result runWithMemoryLimit(int megabytes, QStringList const& arguments) const;

    // Recreated for every row, so files, FIFOs and links made by one row never meet the next.
    QScopedPointer<QTemporaryDir> m_dir;
    // Runs the workbench program on this folder's files; its run, start and the runs under limits
    // are the only way these tests reach the program.
    QScopedPointer<WorkbenchProcess> m_bench;
    // Folders mounted by mountSmallFileSystem, detached again in cleanup.
    QStringList m_mounts;
    // The node memory file as init's export left it, the reference against which rows check that
    // nothing was written.
    QByteArray m_instrument;
    // The service log as init's export left it, the prefix logKeptWhole expects every later log to
    // keep.
    QByteArray m_log;
};

// QtTest calls this before every row of every test function, so each row starts from an
// instrument, configuration and log made by one healthy export.
void tst_WorkbenchFiles::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // The export writes start.xml beside instrument.json, config.ini and service.log; later tests
    // import, copy or re-encode start.xml, so it holds the instrument's values exactly as found.
    m_bench.reset(new WorkbenchProcess(m_dir->path()));
    // A known instrument, configuration and log to start from.
    Result const made = m_bench->run({QStringLiteral("--export"), path(QStringLiteral("start.xml"))});
    QVERIFY2(made.status == 0, qPrintable(made.err));
    m_instrument = WorkbenchProcess::fileBytes(path(QStringLiteral("instrument.json")));
    m_log = WorkbenchProcess::fileBytes(path(QStringLiteral("service.log")));
    // An empty memory here would make every later "unchanged" comparison meaningless, so the row
    // stops at once.
    QVERIFY(!m_instrument.isEmpty());
}

// Mounts are detached before the folder is removed, since a mount point cannot be removed while
// something is mounted on it.
void tst_WorkbenchFiles::cleanup()
{
    // MNT_DETACH unmounts lazily, so a file still held open by a lingering process does not keep
    // the mount in place.
    for (QString const& mount : qAsConst(m_mounts))
        ::umount2(QFile::encodeName(mount).constData(), MNT_DETACH);
    m_mounts.clear();
    // The bench goes before the folder it was given.
    m_bench.reset();
    m_dir.reset();
}

// Takes its list by value and returns the changed copy; only arguments beginning with '@' change,
// so "@out.xml" becomes out.xml inside the test folder while "all" stays as it is.
QStringList tst_WorkbenchFiles::inFolder(QStringList arguments) const
{
    for (QString& argument : arguments) {
        if (argument.startsWith(QLatin1Char('@')))
            argument = path(argument.mid(1));
    }
    return arguments;
}

// Needs the right to mount; without it mount fails, nothing is recorded, and the caller skips the
// row.
bool tst_WorkbenchFiles::mountSmallFileSystem(QString const& folder, int kilobytes)
{
    QDir().mkpath(folder);
    // For 64 this gives the option string "size=64k".
    QByteArray const options = QByteArrayLiteral("size=") + QByteArray::number(kilobytes) + 'k';
    // The tmpfs covers the folder just made; anything created in that folder earlier is hidden
    // while it is mounted.
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0)
        return false;
    m_mounts << folder;
    return true;
}

// Leaves the file system without a free byte, so the next write to any file there fails as it
// would on a full disk.
void tst_WorkbenchFiles::fill(QString const& folder)
{
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    QByteArray const block(512, 'x');
    // Each block is flushed at once, since QFile buffers writes and a failure would otherwise show
    // only later; the loop stops at the first short write or failed flush, and the filler stays
    // open until the function returns.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // The last partial block, byte by byte.
    while (filler.write("x", 1) == 1 && filler.flush()) {
    }
}

// Each row names an instrument file to write first, the arguments of one run, the exit status
// expected and a text its error output must contain.
void tst_WorkbenchFiles::badInputIsRefusedAndNothingChanges_data()
{
    QTest::addColumn<QByteArray>("instrument"); // replaces the node memory file when not empty
    QTest::addColumn<QStringList>("arguments"); // @name: a path in the test folder
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    QStringList const exportRun{QStringLiteral("--export"), QStringLiteral("@out.xml")};
    struct MemoryRow
    {
        char const* name;
        char const* json;
    };
    // Each of these is JSON the reader parses but a node memory the program must not accept, so
    // all share status 1 and one message.
    MemoryRow const memories[] = {
        {"memory-empty-object", "{}"},
        {"memory-misspelled-variables", "{\"profile\": \"nt3-full\", \"variabels\": {}}"},
        {"memory-variables-a-number", "{\"profile\": \"nt3-full\", \"variables\": 5}"},
        {"memory-variables-an-array", "{\"profile\": \"nt3-full\", \"variables\": []}"},
        {"memory-without-profile", "{\"variables\": {\"0x1275\": \"0102\"}}"},
        {"memory-of-another-profile", "{\"profile\": \"nt0\", \"variables\": {}}"},
        {"memory-an-array", "[]"},
    };
    // All these rows use exportRun, so a run that wrongly accepted the memory would leave out.xml
    // behind.
    for (MemoryRow const& row : memories)
        QTest::newRow(row.name) << QByteArray(row.json) << exportRun << 1
                                << QStringLiteral("cannot use instrument file");

    // Every variable of the profile, each named once; the JSON reader alone
    // would take the last of a name given twice.
    QTest::newRow("memory-variables-empty") << QByteArray(R"({"profile": "nt3-full", "variables": {}})") << exportRun
                                            << 1 << QStringLiteral("has variables the file lacks: 0x127B, 0x1375");
    // fullMemory(0x1375) writes every variable of nt3-full except 0x1375, so that one alone must
    // be reported.
    QTest::newRow("memory-variable-missing")
        << fullMemory(0x1375) << exportRun << 1 << QStringLiteral("has variables the file lacks: 0x1375");
    // Here 0x127B appears first as the extra member and again among the profile's variables.
    QTest::newRow("memory-variable-twice") << fullMemory(0, R"("0x127B": "0a0b0c0d0e0f")") << exportRun << 1
                                           << QStringLiteral("variable 0x127B appears twice");

    // The FIFO is made by the test body; opening one for reading waits for a writer, so the run
    // must check the file's type before it reads.
    QTest::newRow("import-a-fifo") << QByteArray()
                                   << QStringList{QStringLiteral("--import"), QStringLiteral("@fifo"),
                                                  QStringLiteral("--confirm"), QStringLiteral("all")}
                                   << 1 << QStringLiteral("not a regular file");
    QTest::newRow("instrument-a-fifo") << QByteArray()
                                       << QStringList{QStringLiteral("--instrument"), QStringLiteral("@fifo"),
                                                      QStringLiteral("--export"), QStringLiteral("@out.xml")}
                                       << 1 << QStringLiteral("not a regular file");
    QTest::newRow("config-a-folder") << QByteArray()
                                     << QStringList{QStringLiteral("--config"), QStringLiteral("@folder"),
                                                    QStringLiteral("--export"), QStringLiteral("@out.xml")}
                                     << 1 << QStringLiteral("not a regular file");
    QTest::newRow("log-a-folder") << QByteArray()
                                  << QStringList{QStringLiteral("--log"), QStringLiteral("@folder"),
                                                 QStringLiteral("--set"), QStringLiteral("U-nom Offset=5")}
                                  << 1 << QStringLiteral("not a regular file");
    // The folder exists before the run and must still be a folder after it; the message need only
    // contain the word folder.
    QTest::newRow("export-onto-a-folder") << QByteArray()
                                          << QStringList{QStringLiteral("--export"), QStringLiteral("@folder")} << 1
                                          << QStringLiteral("folder");
    // Status 2 marks the rows refused for their arguments alone, 1 those refused while reading
    // their files.
    QTest::newRow("unknown-profile") << QByteArray()
                                     << QStringList{QStringLiteral("--profile"), QStringLiteral("nt7"),
                                                    QStringLiteral("--export"), QStringLiteral("@out.xml")}
                                     << 2 << QStringLiteral("unknown profile 'nt7'");
    // --confirm only has meaning together with --import, so the run must name the option it
    // refuses.
    QTest::newRow("confirm-without-import") << QByteArray()
                                            << QStringList{QStringLiteral("--confirm"), QStringLiteral("all")} << 2
                                            << QStringLiteral("--confirm");
    QTest::newRow("option-without-value") << QByteArray() << QStringList{QStringLiteral("--export")} << 2
                                          << QStringLiteral("--export needs FILE");
    QTest::newRow("bad-faults") << QByteArray()
                                << QStringList{QStringLiteral("--faults"), QStringLiteral("loss=lots"),
                                               QStringLiteral("--export"), QStringLiteral("@out.xml")}
                                << 2 << QStringLiteral("--faults");
}

// Each row starts from init's files, optionally replaces the memory, and after the run checks that
// no output was made and that the memory, log and folder are as before.
void tst_WorkbenchFiles::badInputIsRefusedAndNothingChanges()
{
    QFETCH(QByteArray, instrument);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);

    QString const instrumentFile = path(QStringLiteral("instrument.json"));
    // Rows with an empty instrument keep the memory init's export wrote.
    if (!instrument.isEmpty())
        QVERIFY(writeBytes(instrumentFile, instrument));
    // Taken after the row's own memory is in place, so it is what the refused run must leave.
    QByteArray const memoryBefore = WorkbenchProcess::fileBytes(instrumentFile);
    QVERIFY(QDir().mkpath(path(QStringLiteral("folder"))));
    // Made fresh for every row, since init gives each row its own folder and mkfifo fails on a
    // name already taken.
    QVERIFY(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo"))).constData(), 0600) == 0);
    for (QString& argument : arguments) {
        if (argument.startsWith(QLatin1Char('@')))
            argument = path(argument.mid(1));
    }

    // A FIFO must not block the run: the process ends well within the timeout.
    Result const result = m_bench->run(arguments);
    QCOMPARE(result.status, status);
    // Every refusal begins with the program's name, so it can be told apart from other output.
    QVERIFY2(result.err.startsWith(QLatin1String("loncal-workbench: ")) && result.err.contains(message),
             qPrintable(result.err));
    // No row may leave out.xml, not even those whose arguments never name it.
    QVERIFY(!QFile::exists(path(QStringLiteral("out.xml"))));
    QCOMPARE(WorkbenchProcess::fileBytes(instrumentFile), memoryBefore);
    QVERIFY(logKeptWhole(m_log, WorkbenchProcess::fileBytes(path(QStringLiteral("service.log")))));
    // Proves the export onto the folder neither replaced nor removed it.
    QVERIFY(QFileInfo(path(QStringLiteral("folder"))).isDir());
}

// Every file the program writes limited in size: the outputs that do not fit
// are not written at all, and the run says so.
void tst_WorkbenchFiles::fullDiskLeavesNoPartialOutput_data()
{
    // Each row gives one run, the file it would have written relative to the test folder, a text
    // of the error, and whether the system's own wording for the limit must appear.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("cause"); // the message names the limit as the system does

    QTest::newRow("export") << QStringList{QStringLiteral("--export"), QStringLiteral("@out.xml")}
                            << QStringLiteral("out.xml") << QStringLiteral("cannot write") << true;
    // The print service's own PDF is the first file that does not fit.
    QTest::newRow("print") << QStringList{QStringLiteral("--print"), QStringLiteral("@out.pdf")}
                           << QStringLiteral("out.pdf") << QStringLiteral("print failed") << true;
    QTest::newRow("screenshots") << QStringList{QStringLiteral("--screenshots"), QStringLiteral("@shots")}
                                 << QStringLiteral("shots/menu.png") << QStringLiteral("cannot write") << true;
    // The serial number goes into the configuration store before the module
    // starts; the older file there is no configuration it can read.
    QTest::newRow("serial") << QStringList{QStringLiteral("--serial"), QString(1500, QLatin1Char('7')),
        QStringLiteral("--export"), QStringLiteral("@out.xml")}
                            << QStringLiteral("config.ini") << QStringLiteral("cannot store the serial number")
                            << false;
}

void tst_WorkbenchFiles::fullDiskLeavesNoPartialOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(bool, cause);
    // Expands "@shots" and the like into paths in the test folder.
    arguments = inFolder(arguments);
    // The old output stays whole where there was one.
    QByteArray const old("an older file, kept whole\n");
    // For the screenshots row this makes the shots folder, so an old menu.png can sit where the
    // new one would go.
    QVERIFY(QDir().mkpath(QFileInfo(path(file)).absolutePath()));
    // The old content is what each row must find again, byte for byte, after the failed run.
    QVERIFY(writeBytes(path(file), old));

    // Every file the run writes is limited to 1 kilobyte, the same unit in which the later log
    // test's limit of 1024 gives 1024 * 1024 bytes; each output here is larger and cannot be
    // finished.
    Result const result = m_bench->runWithFileSizeLimit(1, arguments);
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    // std::strerror(EFBIG) gives the system's own wording for a file too large, in the local
    // encoding, so the check does not rest on how the program words it; the serial row skips it.
    if (cause)
        QVERIFY2(result.err.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(result.err));
    // No lock file may remain next to the memory, even though the run failed.
    QVERIFY(!QFile::exists(path(QStringLiteral("instrument.json.lock"))));
    QCOMPARE(WorkbenchProcess::fileBytes(path(file)), old);
    // A commit that gave up must also remove its temporary file from the output's folder.
    QVERIFY(leftovers(QFileInfo(path(file)).absolutePath()).isEmpty());
    QVERIFY(logKeptWhole(m_log, WorkbenchProcess::fileBytes(path(QStringLiteral("service.log")))));
}

// One of the three files the host keeps on a file system that is full or
// read-only: the run fails, names the file, and that file keeps its old state.
void tst_WorkbenchFiles::fullOrReadOnlyFileSystem_data()
{
    // Each row puts one of the host's files on a 64 KB tmpfs, optionally remounted read-only, and
    // gives the profile, the --set assignment and the file name the error must mention.
    QTest::addColumn<QString>("placed"); // the option whose file lives on the small file system
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<QString>("message");

    QTest::newRow("instrument-full") << QStringLiteral("--instrument") << false << QStringLiteral("nt3-full")
                                     << QStringLiteral("U-nom Offset=5") << QStringLiteral("instrument.json");
    QTest::newRow("config-full") << QStringLiteral("--config") << false << QStringLiteral("nt1-compact")
                                 << QStringLiteral("I-int Comp. 80 kV=6") << QStringLiteral("config.ini");
    QTest::newRow("config-read-only") << QStringLiteral("--config") << true << QStringLiteral("nt1-compact")
                                      << QStringLiteral("I-int Comp. 80 kV=6") << QStringLiteral("config.ini");
    QTest::newRow("log-full") << QStringLiteral("--log") << false << QStringLiteral("nt3-full")
                              << QStringLiteral("U-nom Offset=5") << QStringLiteral("service log");
    QTest::newRow("log-read-only") << QStringLiteral("--log") << true << QStringLiteral("nt3-full")
                                   << QStringLiteral("U-nom Offset=5") << QStringLiteral("service log");
}

// A healthy first run creates the files, the small file system is then filled or made read-only,
// and a second run with another value must fail, name the file and leave it as it was.
void tst_WorkbenchFiles::fullOrReadOnlyFileSystem()
{
    QFETCH(QString, placed);
    QFETCH(bool, readOnly);
    QFETCH(QString, profile);
    QFETCH(QString, assignment);
    QFETCH(QString, message);

    QString const small = path(QStringLiteral("small"));
    // The first run's files must fit in these 64 KB before fill takes the rest.
    if (!mountSmallFileSystem(small, 64))
        QSKIP("mounting a small file system is not allowed here");
    bool const instrumentPlaced = placed == QLatin1String("--instrument");
    bool const logPlaced = placed == QLatin1String("--log");
    // Only the placed file goes on the small file system; the others stay in the test folder.
    QString const file = QDir(small).filePath(instrumentPlaced ? QStringLiteral("instrument.json")
                                              : logPlaced      ? QStringLiteral("service.log")
                                                               : QStringLiteral("config.ini"));
    // When the memory is not the placed file, a memory per profile in the test folder is given
    // explicitly with --instrument.
    QString const instrumentFile = instrumentPlaced ? file : path(QStringLiteral("instrument-%1.json").arg(profile));
    // The same four to six arguments serve both runs, so the failing run works on exactly the
    // files the first one made.
    QStringList files{placed, file, QStringLiteral("--profile"), profile};
    if (!instrumentPlaced)
        files << QStringLiteral("--instrument") << instrumentFile;

    // The files as a first, healthy run leaves them.
    QString const key = assignment.section(QLatin1Char('='), 0, 0);
    // The key alone, set to 3, differs from the row's later value of 5 or 6, so the failing run
    // would have to change the node.
    Result const first = m_bench->run(files + QStringList{QStringLiteral("--set"), key + QStringLiteral("=3")});
    QVERIFY2(first.status == 0, qPrintable(first.err));
    QByteArray const memoryBefore = WorkbenchProcess::fileBytes(instrumentFile);

    // From here the small file system has no free byte.
    fill(small);
    if (instrumentPlaced) {
        // Room for the lock beside the memory file, none for a new memory file.
        QFile filler(QDir(small).filePath(QStringLiteral("filler")));
        // Shrinking the filler by 4096 bytes gives that much space back: room for the lock, as the
        // comment above says, but not for a new memory file.
        QVERIFY(filler.resize(filler.size() - 4096));
    }
    if (logPlaced) {
        // The last page of the log is full too: not even a short line fits.
        QFile log(file);
        QVERIFY(log.open(QIODevice::Append));
        // Line ends are appended one at a time until a write or flush fails, so even the space
        // left in the log's last page is used.
        while (log.write("\n", 1) == 1 && log.flush()) {
        }
    }
    if (readOnly)
        QVERIFY(::mount(nullptr, QFile::encodeName(small).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0);
    // The placed file after filling and before the failing run; it must be non-empty so the
    // comparison below means something.
    QByteArray const before = WorkbenchProcess::fileBytes(file);
    QVERIFY(!before.isEmpty());

    // The same files and a changed assignment, so only the lack of space or the read-only mount
    // stops it.
    Result const result = m_bench->run(files + QStringList{QStringLiteral("--set"), assignment});
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    // The placed file must be neither truncated, partly rewritten nor replaced.
    QCOMPARE(WorkbenchProcess::fileBytes(file), before);
    // Without its log the instrument takes no change at all.
    if (logPlaced) {
        // The run must also say why the node was left alone.
        QVERIFY2(result.err.contains(QLatin1String("nothing is changed")), qPrintable(result.err));
        QCOMPARE(WorkbenchProcess::fileBytes(instrumentFile), memoryBefore);
    }
}

// Both rows point the second run at the first process's memory file, once by its name and once
// through a symbolic link made in the test body.
void tst_WorkbenchFiles::secondProcessOnTheSameInstrumentIsRefused_data()
{
    QTest::addColumn<QString>("instrument"); // what the second bench is given for instrument.json

    QTest::newRow("same-name") << QStringLiteral("instrument.json");
    QTest::newRow("through-a-link") << QStringLiteral("alias.json");
}

// A long-running first process holds the memory file; a second run on the same file must be
// refused and name that process, and once the first ends the same run must succeed.
void tst_WorkbenchFiles::secondProcessOnTheSameInstrumentIsRefused()
{
    QFETCH(QString, instrument);
    // On Unix QFile::link makes a symbolic link, so the link row reaches the same file under
    // another name.
    QVERIFY(QFile::link(path(QStringLiteral("instrument.json")), path(QStringLiteral("alias.json"))));
    QStringList const named{QStringLiteral("--instrument"), path(instrument)};

    // The first bench runs its window (on the offscreen platform) until told to stop.
    QProcess first;
    // The bench's own environment keeps the first process on the same folder and settings as the
    // runs; only DISPLAY is changed.
    QProcessEnvironment environment = m_bench->environment();
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":stand-in"));
    first.setProcessEnvironment(environment);
    // withFiles({}) gives the arguments that name this folder's files and no action, so the first
    // bench stays in its window instead of ending.
    first.start(WorkbenchProcess::program(), m_bench->withFiles({}));
    QVERIFY(first.waitForStarted());
    // peek reads the output without consuming it; the wait ends once the word menu has appeared,
    // or fails after 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QString::fromUtf8(first.peek(first.bytesAvailable())).contains(QLatin1String("menu")),
                             20000);

    // Taken while the first process holds the file, so it is what the refused run must leave.
    QByteArray const memory = WorkbenchProcess::fileBytes(path(QStringLiteral("instrument.json")));
    Result const second = m_bench->run(named + QStringList{QStringLiteral("--set"), QStringLiteral("U-nom Offset=5")});
    QCOMPARE(second.status, 1);
    // The error must carry the first process's ID, so both the refusal and the owner it names are
    // checked.
    QVERIFY2(second.err.contains(QLatin1String("is in use by")) &&
                 second.err.contains(QString::number(first.processId())),
             qPrintable(second.err));
    QCOMPARE(WorkbenchProcess::fileBytes(path(QStringLiteral("instrument.json"))), memory);

    // terminate sends SIGTERM on Unix; the first process must then end within 20 seconds with
    // status 0.
    first.terminate();
    QVERIFY(first.waitForFinished(20000));
    QCOMPARE(first.exitCode(), 0);
    // With the first process gone the same arguments succeed, so the earlier refusal came from
    // that process and its hold was released.
    Result const later = m_bench->run(named + QStringList{QStringLiteral("--set"), QStringLiteral("U-nom Offset=5")});
    QVERIFY2(later.status == 0, qPrintable(later.err));
}

// An output of the run that would land on one of its own files is refused
// before anything runs, whatever way its path takes there.
void tst_WorkbenchFiles::outputOntoTheRunsOwnFilesIsRefused_data()
{
    // Each row gives the run, the option whose output is refused, the run's own file that output
    // would hit, relative to the test folder, and the word for that kind of file.
    QTest::addColumn<QStringList>("arguments"); // @name: a path in the test folder
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("kept"); // the run's own file the message names
    QTest::addColumn<QString>("kind");

    QString const memory = QStringLiteral("instrument.json");
    QString const set = QStringLiteral("--set");
    QString const offset = QStringLiteral("U-nom Offset=5");
    QString const exportOption = QStringLiteral("--export");
    QString const report = QStringLiteral("--session-report");
    QString const nodeMemory = QStringLiteral("node memory");
    // The report and the memory have the same path, so the run must compare paths before the --set
    // reaches anything.
    QTest::newRow("report-onto-memory") << QStringList{set, offset, report, QStringLiteral("@instrument.json")}
                                        << report << memory << nodeMemory;
    QTest::newRow("export-onto-memory") << QStringList{exportOption, QStringLiteral("@instrument.json")} << exportOption
                                        << memory << nodeMemory;
    // link.xml, made in the test body, is a symbolic link to instrument.json, so the name given
    // and the file reached differ.
    QTest::newRow("export-through-a-link")
        << QStringList{exportOption, QStringLiteral("@link.xml")} << exportOption << memory << nodeMemory;
    // alias-folder links to the test folder itself, so alias-folder/instrument.json is the memory
    // under another path.
    QTest::newRow("export-through-a-linked-folder")
        << QStringList{exportOption, QStringLiteral("@alias-folder/instrument.json")} << exportOption << memory
        << nodeMemory;
    // The stick folder exists when the run starts, so stick/.. resolves back to the test folder.
    QTest::newRow("export-through-dots") << QStringList{exportOption, QStringLiteral("@stick/../instrument.json")}
                                         << exportOption << memory << nodeMemory;
    // The lock need not exist before the run; the expected path is then the plain one.
    QTest::newRow("export-onto-the-lock")
        << QStringList{exportOption, QStringLiteral("@instrument.json.lock")} << exportOption
        << QStringLiteral("instrument.json.lock") << QStringLiteral("lock");
    QTest::newRow("print-onto-the-configuration")
        << QStringList{QStringLiteral("--print"), QStringLiteral("@config.ini")} << QStringLiteral("--print")
        << QStringLiteral("config.ini") << QStringLiteral("configuration store");
    QTest::newRow("export-onto-the-log") << QStringList{exportOption, QStringLiteral("@service.log")} << exportOption
                                         << QStringLiteral("service.log") << QStringLiteral("service log");
    // A journal of this name is written by the test body, so the report would overwrite an
    // existing journal.
    QTest::newRow("report-onto-a-journal")
        << QStringList{set, offset, report, QStringLiteral("@instrument-session-20260101-120000.jsonl")} << report
        << QStringLiteral("instrument-session-20260101-120000.jsonl") << QStringLiteral("session journal");
    // The same file is both read by --import and named for --export.
    QTest::newRow("export-onto-the-import")
        << QStringList{QStringLiteral("--import"), QStringLiteral("@start.xml"), QStringLiteral("--confirm"),
               QStringLiteral("all"), exportOption, QStringLiteral("@start.xml")}
        << exportOption << QStringLiteral("start.xml") << QStringLiteral("imported");
    // --load-from-stick names a file inside the --stick folder, and the export names that same
    // file by its full path.
    QTest::newRow("export-onto-the-stick-file")
        << QStringList{QStringLiteral("--stick"), QStringLiteral("@stick"), QStringLiteral("--load-from-stick"),
               QStringLiteral("on-stick.xml"), QStringLiteral("--confirm"), QStringLiteral("none"), exportOption,
               QStringLiteral("@stick/on-stick.xml")}
        << exportOption << QStringLiteral("stick/on-stick.xml") << QStringLiteral("imported");
    // Screenshots go into a folder, and the path given is the memory file itself.
    QTest::newRow("screenshots-into-the-memory")
        << QStringList{QStringLiteral("--screenshots"), QStringLiteral("@instrument.json")}
        << QStringLiteral("--screenshots") << memory << nodeMemory;
}

// Makes links, a journal, a stick folder with a copy of start.xml, records every file, runs once,
// and checks the refusal with status 2 and that no file or list of journals changed.
void tst_WorkbenchFiles::outputOntoTheRunsOwnFilesIsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, option);
    QFETCH(QString, kept);
    QFETCH(QString, kind);

    QVERIFY(QFile::link(path(QStringLiteral("instrument.json")), path(QStringLiteral("link.xml"))));
    // A link to the test folder itself, used by the linked-folder row.
    QVERIFY(QFile::link(m_dir->path(), path(QStringLiteral("alias-folder"))));
    QString const journal = path(QStringLiteral("instrument-session-20260101-120000.jsonl"));
    // A one-line journal, so a run that opened or extended it would show a difference.
    QVERIFY(writeBytes(journal, "{\"kind\":\"open\"}\n"));
    QVERIFY(QDir().mkpath(path(QStringLiteral("stick"))));
    QVERIFY(QFile::copy(path(QStringLiteral("start.xml")), path(QStringLiteral("stick/on-stick.xml"))));
    // Every file of the run as it was, byte for byte.
    QStringList const files{QStringLiteral("instrument.json"), QStringLiteral("config.ini"),
        QStringLiteral("service.log"), QStringLiteral("start.xml"), QStringLiteral("stick/on-stick.xml"),
        QFileInfo(journal).fileName()};
    QMap<QString, QByteArray> before;
    for (QString const& file : files)
        before.insert(file, QFile::exists(path(file)) ? WorkbenchProcess::fileBytes(path(file)) : "<none>");
    // Recorded so a refused run is seen to start no new session journal.
    QStringList const journalsBefore = QDir(m_dir->path()).entryList({QStringLiteral("*.jsonl")}, QDir::Files);

    arguments = inFolder(arguments);
    Result const result = m_bench->run(arguments);
    // Refused for its combination of arguments, with the status the other argument errors here
    // use.
    QCOMPARE(result.status, 2);
    // Both are named: the output as given and the file it would overwrite.
    QString const given = arguments.at(arguments.indexOf(option) + 1);
    // An existing file is expected under its canonical path, with links and dots resolved, so
    // link.xml is expected as the full path of instrument.json; a file that does not exist, such
    // as the lock, is expected under its plain path.
    QString const target = QFileInfo(path(kept)).exists() ? QFileInfo(path(kept)).canonicalFilePath() : path(kept);
    QVERIFY2(result.err.startsWith(QLatin1String("loncal-workbench: "))
            && result.err.contains(option + QLatin1Char(' ') + given) && result.err.contains(target)
            && result.err.contains(kind),
        qPrintable(result.err));
    // The run must stop before it prints anything at all.
    QVERIFY2(result.out.isEmpty(), qPrintable(result.out));
    for (QString const& file : files)
        QCOMPARE(QFile::exists(path(file)) ? WorkbenchProcess::fileBytes(path(file)) : "<none>", before.value(file));
    // The whole list of journal names is compared, so a new journal of any name is caught.
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.jsonl")}, QDir::Files), journalsBefore);
}

// Every print stays in the output folder under a name of its own; the stick
// keeps one copy under the module's name, the newest.
void tst_WorkbenchFiles::everyPrintIsKept_data()
{
    // Each row gives a serial number and the expected name of the first print without ".pdf"; an
    // empty name means only the prefix is checked.
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("name"); // the module's name for the print, without ".pdf"

    QTest::newRow("no-serial") << QString() << QStringLiteral("Calibration");
    QTest::newRow("serial") << QStringLiteral("SN 4711") << QStringLiteral("Calibration_SN 4711");
    // Longer than a file name may be: the name is shortened, the print is made.
    QTest::newRow("300-character-serial") << QString(300, QLatin1Char('S')) << QString();
}

// Makes two prints in one run and a third in a later second, then checks that all three are kept
// under names of their own and that the stick holds only the newest, under the first print's name.
void tst_WorkbenchFiles::everyPrintIsKept()
{
    QFETCH(QString, serial);
    QFETCH(QString, name);
    QStringList folders{QStringLiteral("--output"), path(QStringLiteral("prints")), QStringLiteral("--stick"),
        path(QStringLiteral("stick"))};
    if (!serial.isEmpty())
        folders << QStringLiteral("--serial") << serial;
    QDir const prints(path(QStringLiteral("prints")));
    QDir const stick(path(QStringLiteral("stick")));

    // This run makes two prints, one for --print and one for --print-info, and both land in the
    // prints folder.
    Result const first = m_bench->run(folders
        + QStringList{QStringLiteral("--print"), path(QStringLiteral("out.pdf")), QStringLiteral("--print-info")});
    QVERIFY2(first.status == 0, qPrintable(first.err));
    // Sorted by time and reversed, oldest first, so at(0) is the first print made.
    QStringList const firstNames = prints.entryList(QDir::Files, QDir::Time | QDir::Reversed);
    QCOMPARE(firstNames.size(), 2);
    // The file given to --print must hold that same print.
    QByteArray const firstPrint = WorkbenchProcess::fileBytes(prints.filePath(firstNames.at(0)));
    QCOMPARE(WorkbenchProcess::fileBytes(path(QStringLiteral("out.pdf"))), firstPrint);

    // A PDF names its creation time to the second: the next print must be another second's.
    qint64 const firstSecond = QDateTime::currentSecsSinceEpoch();
    // Polls until the clock has moved to a later second, so the next PDF carries another creation
    // time and differs in bytes.
    QTRY_VERIFY(QDateTime::currentSecsSinceEpoch() > firstSecond);
    Result const second = m_bench->run(folders + QStringList{QStringLiteral("--print-info")});
    QVERIFY2(second.status == 0, qPrintable(second.err));
    QStringList names = prints.entryList(QDir::Files);
    // One more print, three in all, none replaced.
    QCOMPARE(names.size(), 3);
    for (QString const& file : names) {
        // 255 bytes is the usual limit of one file name on Linux, counted here in UTF-8.
        QVERIFY2(file.toUtf8().size() < 255, qPrintable(file));
        QVERIFY2(file.endsWith(QLatin1String(".pdf")), qPrintable(file));
        QVERIFY(WorkbenchProcess::fileBytes(prints.filePath(file)).startsWith("%PDF"));
    }
    QCOMPARE(WorkbenchProcess::fileBytes(prints.filePath(firstNames.at(0))), firstPrint);
    // Removes the four characters of ".pdf": "Calibration_SN 4711.pdf" gives "Calibration_SN
    // 4711".
    QString const base = firstNames.at(0).chopped(4);
    // For the 300-character serial the name must begin with Calibration_ and the serial's first
    // 100 characters.
    if (!name.isEmpty())
        QCOMPARE(base, name);
    else
        QVERIFY2(base.startsWith(QStringLiteral("Calibration_") + serial.left(100)), qPrintable(base));
    // The default order is by name and '-' sorts before '.', so base-2.pdf and base-3.pdf come
    // before base.pdf: the first print kept the plain name, each later one took the next number.
    QCOMPARE(names,
        (QStringList{base + QStringLiteral("-2.pdf"), base + QStringLiteral("-3.pdf"), base + QStringLiteral(".pdf")}));

    // The stick holds the newest print, under the name of the first.
    QCOMPARE(stick.entryList(QDir::Files | QDir::Hidden), QStringList{base + QStringLiteral(".pdf")});
    // Only one file on the stick, with the first print's name but the bytes of the newest,
    // base-3.pdf.
    QCOMPARE(WorkbenchProcess::fileBytes(stick.filePath(base + QStringLiteral(".pdf"))),
        WorkbenchProcess::fileBytes(prints.filePath(base + QStringLiteral("-3.pdf"))));
    // Were the two later prints equal, the stick comparison above could not tell which of them it
    // holds.
    QVERIFY(WorkbenchProcess::fileBytes(prints.filePath(base + QStringLiteral("-3.pdf")))
        != WorkbenchProcess::fileBytes(prints.filePath(base + QStringLiteral("-2.pdf"))));
}

// With the service log unwritable, nothing that changes the instrument is
// done: not a press, not a set point; the pictures leave the set point out.
void tst_WorkbenchFiles::nothingChangesBeforeTheServiceLogCanBeWritten_data()
{
    // Each row gives a profile, the action to run, a text that must not appear on standard output
    // and, for screenshots only, the line that names the picture left out.
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("event"); // what the other module would see
    QTest::addColumn<QString>("passedOver"); // for the pictures: the line that says what was left out

    QTest::newRow("press-iso-start") << QStringLiteral("nt3-full")
                                     << QStringList{QStringLiteral("--press"), QStringLiteral("ISO/Start")}
                                     << QStringLiteral("iso start") << QString();
    QTest::newRow("vlf-set-point") << QStringLiteral("nt9")
                                   << QStringList{QStringLiteral("--vlf-unom"), QStringLiteral("Enable U-nom Gain")}
                                   << QStringLiteral("dc-callback: set") << QString();
    QTest::newRow("screenshots") << QStringLiteral("nt9")
                                 << QStringList{QStringLiteral("--screenshots"), QStringLiteral("@shots")}
                                 << QStringLiteral("dc-callback: set")
                                 << QStringLiteral("no DC set point picture: the service log cannot be written");
}

// Fills the service log to exactly the run's file size limit, runs one action under that limit,
// and checks that nothing changed, nothing of the change was printed, and either no session began
// or the pictures were made without the set point.
void tst_WorkbenchFiles::nothingChangesBeforeTheServiceLogCanBeWritten()
{
    QFETCH(QString, profile);
    QFETCH(QStringList, arguments);
    QFETCH(QString, event);
    QFETCH(QString, passedOver);

    // Each profile gets its own memory file, created by the export below.
    QString const instrumentFile = path(profile + QStringLiteral(".json"));
    QStringList const files{QStringLiteral("--profile"), profile, QStringLiteral("--instrument"), instrumentFile};
    Result const made = m_bench->run(files + QStringList{QStringLiteral("--export"), path(QStringLiteral("a.xml"))});
    QVERIFY2(made.status == 0, qPrintable(made.err));
    // A log whose next line would pass the file size limit of the run.
    constexpr int kLimitKilobytes = 1024;
    QString const logFile = path(QStringLiteral("service.log"));
    {
        QFile log(logFile);
        QVERIFY(log.open(QIODevice::Append));
        // 63 '#' and a line end, 64 bytes a line.
        QByteArray const line = QByteArray(63, '#') + '\n';
        // Whole lines are added while they fit: from a log of 1,048,500 bytes, one line gives
        // 1,048,564 and the next would pass 1,048,576, so the loop stops there.
        while (log.size() + line.size() <= kLimitKilobytes * 1024)
            QVERIFY(log.write(line) == line.size() && log.flush());
        // The bytes still missing, 12 in the example above, become one shorter line of 11 '#' and
        // a line end.
        int const rest = int(kLimitKilobytes * 1024 - log.size());
        // Nothing is added when the lines already end on the limit; a rest of 1 writes a bare line
        // end.
        if (rest > 0)
            QVERIFY(log.write(QByteArray(rest - 1, '#') + '\n') == rest);
    }
    QByteArray const log = WorkbenchProcess::fileBytes(logFile);
    // The log is now exactly at the limit, so any line the run adds would pass it.
    QCOMPARE(log.size(), kLimitKilobytes * 1024);
    QByteArray const memory = WorkbenchProcess::fileBytes(instrumentFile);
    QStringList const journals = QDir(m_dir->path()).entryList({QStringLiteral("*.jsonl")}, QDir::Files);

    // The same limit of 1024 kilobytes: the log can take no further byte, while the memory and
    // smaller files still fit.
    Result const result = m_bench->runWithFileSizeLimit(kLimitKilobytes, files + inFolder(arguments));
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(QLatin1String("service log")), qPrintable(result.err));
    // The event text must be absent from the run's output.
    QVERIFY2(!result.out.contains(event), qPrintable(result.out));
    QCOMPARE(WorkbenchProcess::fileBytes(instrumentFile), memory);
    QCOMPARE(WorkbenchProcess::fileBytes(logFile), log);
    // Rows without a passedOver line are refused outright; the screenshots row still runs.
    if (passedOver.isEmpty()) {
        // Refused before calibration mode, so no session either.
        QVERIFY2(result.err.contains(QLatin1String("the service log cannot be written, so nothing is changed")),
            qPrintable(result.err));
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.jsonl")}, QDir::Files), journals);
    } else {
        // The pictures that need no change are still made and must load as images.
        QVERIFY2(result.out.contains(passedOver), qPrintable(result.out));
        for (char const* picture : {"menu.png", "window.png", "stick-chooser.png"})
            QVERIFY2(!QImage(path(QStringLiteral("shots/")) + QLatin1String(picture)).isNull(), picture);
    }
}

// Each row gives the --faults text for the run, the run's arguments and the text its error must
// contain.
void tst_WorkbenchFiles::answersMissingOrShortFailTheRun_data()
{
    QTest::addColumn<QString>("faults");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QStringList const exportRun{QStringLiteral("--export"), QStringLiteral("@out.xml")};
    // Every row expects status 1; the export and print rows also expect no output file.
    QTest::newRow("export-answers-lost") << QStringLiteral("loss=1") << exportRun << QStringLiteral("did not answer");
    QTest::newRow("export-answer-short") << QStringLiteral("short=0x1375") << exportRun
                                         << QStringLiteral("0x1375 (node 19) answered");
    QTest::newRow("set-answers-lost") << QStringLiteral("loss=1")
                                      << QStringList{QStringLiteral("--set"), QStringLiteral("U-nom Offset=5")}
                                      << QStringLiteral("did not answer");
    QTest::newRow("print-answer-short") << QStringLiteral("short=0x1375")
                                        << QStringList{QStringLiteral("--print"), QStringLiteral("@out.pdf")}
                                        << QStringLiteral("answered");
    // As the expected message says, the node does not take the write.
    QTest::newRow("set-not-taken") << QStringLiteral("failwrites")
                                   << QStringList{QStringLiteral("--set"), QStringLiteral("U-nom Offset=5")}
                                   << QStringLiteral("the node did not take it");
}

// Runs with the row's faults ahead of its other arguments and checks status 1, the message, no
// out.xml or out.pdf, and an unchanged record of 0x1375.
void tst_WorkbenchFiles::answersMissingOrShortFailTheRun()
{
    QFETCH(QString, faults);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    for (QString& argument : arguments) {
        if (argument.startsWith(QLatin1Char('@')))
            argument = path(argument.mid(1));
    }

    Result const result = m_bench->run(QStringList{QStringLiteral("--faults"), faults} + arguments);
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QVERIFY(!QFile::exists(path(QStringLiteral("out.xml"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("out.pdf"))));
    // One record is compared, not the whole file, against init's snapshot.
    QCOMPARE(variable(path(QStringLiteral("instrument.json")), "0x1375"), variableIn(m_instrument, "0x1375"));
}

// A value beyond its byte must be refused with nothing written or logged; a value in range must
// succeed and leave calibration mode switched off after switching it on.
void tst_WorkbenchFiles::setChecksBeforeWritingAndLeavesCalibrationOff()
{
    QString const instrumentFile = path(QStringLiteral("instrument.json"));
    // Beyond its byte: refused before anything reaches the node.
    Result refused = m_bench->run({QStringLiteral("--set"), QStringLiteral("U-mains Gain=500")});
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains(QLatin1String("out of its range -128 to 127")), qPrintable(refused.err));
    QCOMPARE(WorkbenchProcess::fileBytes(instrumentFile), m_instrument);
    // The log must not record a set that never happened.
    QVERIFY(!WorkbenchProcess::fileBytes(path(QStringLiteral("service.log"))).contains("Set U-mains Gain"));

    Result const set = m_bench->run({QStringLiteral("--set"), QStringLiteral("U-mains Gain=7")});
    QVERIFY2(set.status == 0, qPrintable(set.err));
    // Calibration mode is switched off again, as the instrument was found.
    QString const log = QString::fromUtf8(WorkbenchProcess::fileBytes(path(QStringLiteral("service.log"))));
    // lastIndexOf finds the latest switch-on, the one of this set, even where earlier runs also
    // logged one.
    int const on = log.lastIndexOf(QLatin1String("Switch on LON-Calibration mode"));
    QVERIFY(on >= 0);
    // A switch-off must follow that switch-on; a log ending in calibration mode fails.
    QVERIFY2(log.indexOf(QLatin1String("Switch off LON-Calibration mode"), on) > on, qPrintable(log));
}

// Each row says how start.xml is re-encoded, with a byte order mark, with a declared encoding, or
// broken, and gives the expected status and message.
void tst_WorkbenchFiles::stickFilesAreDecodedLikeAStickReader_data()
{
    QTest::addColumn<QString>("encoding"); // how the export is re-encoded
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // The file holds the values the instrument already has, so a correctly decoded file leaves
    // nothing to load and the run ends with 0.
    QTest::newRow("utf-8-with-mark") << QStringLiteral("UTF-8 mark") << 0 << QStringLiteral("nothing to load");
    QTest::newRow("utf-16le-with-mark") << QStringLiteral("UTF-16LE mark") << 0 << QStringLiteral("nothing to load");
    QTest::newRow("utf-16be-with-mark") << QStringLiteral("UTF-16BE mark") << 0 << QStringLiteral("nothing to load");
    QTest::newRow("utf-32le-with-mark") << QStringLiteral("UTF-32LE mark") << 0 << QStringLiteral("nothing to load");
    QTest::newRow("utf-16le-declared") << QStringLiteral("UTF-16LE declared") << 0
                                       << QStringLiteral("nothing to load");
    QTest::newRow("utf-32le-declared") << QStringLiteral("UTF-32LE declared") << 0 << QStringLiteral("nothing to load");
    QTest::newRow("utf-32be-declared") << QStringLiteral("UTF-32BE declared") << 0 << QStringLiteral("nothing to load");
    QTest::newRow("latin-1-declared") << QStringLiteral("ISO-8859-1 declared") << 0
                                      << QStringLiteral("nothing to load");
    // The only two rows that expect status 1.
    QTest::newRow("not-utf-8") << QStringLiteral("broken") << 1 << QStringLiteral("is not valid UTF-8 text");
    QTest::newRow("unknown-encoding") << QStringLiteral("unknown declared") << 1 << QStringLiteral("encoding");
}

// Re-encodes the exported document in the row's way, writes it as stick.xml and imports it with
// --confirm all.
void tst_WorkbenchFiles::stickFilesAreDecodedLikeAStickReader()
{
    QFETCH(QString, encoding);
    QFETCH(int, status);
    QFETCH(QString, message);

    QString const text = QString::fromUtf8(WorkbenchProcess::fileBytes(path(QStringLiteral("start.xml"))));
    // Drops whatever precedes the first '<'.
    QString const body = text.mid(text.indexOf(QLatin1Char('<')));
    QByteArray bytes;
    // The row's first word, such as "UTF-16LE" from "UTF-16LE mark", names the codec.
    QString const codecName = encoding.section(QLatin1Char(' '), 0, 0);
    if (encoding.endsWith(QLatin1String("mark"))) {
        QTextCodec* codec = QTextCodec::codecForName(codecName.toLatin1());
        QVERIFY(codec);
        // U+FEFF at the start is encoded by the codec itself, giving the byte order mark of that
        // encoding.
        bytes = codec->fromUnicode(QChar(0xFEFF) + body);
        if (codecName == QLatin1String("UTF-8"))
            QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    } else if (encoding.endsWith(QLatin1String("declared"))) {
        // For "unknown" the declared name is one no codec has, while the bytes are still written
        // as UTF-8.
        QString const name = codecName == QLatin1String("unknown") ? QStringLiteral("x-no-such-encoding") : codecName;
        QString const declared = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(name) + body;
        QTextCodec* codec = QTextCodec::codecForName(codecName == QLatin1String("unknown") ? "UTF-8"
                                                                                            : codecName.toLatin1());
        // IgnoreHeader keeps Qt's UTF-16 and UTF-32 codecs from adding a byte order mark of their
        // own, so the declaration alone names the encoding.
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        bytes = codec->fromUnicode(declared.constData(), declared.size(), &state);
    } else {
        bytes = body.toUtf8();
        // The two bytes go in just before the first value element.
        bytes.insert(bytes.indexOf("<value"), "\xC3\x28"); // an invalid UTF-8 sequence
    }
    QVERIFY(writeBytes(path(QStringLiteral("stick.xml")), bytes));

    // --confirm all, so any difference found would be written; with equal values nothing is.
    Result const result = m_bench->run(
        {QStringLiteral("--import"), path(QStringLiteral("stick.xml")), QStringLiteral("--confirm"), QStringLiteral("all")});
    QCOMPARE(result.status, status);
    // Passing rows must print the message on standard output, failing ones on error output.
    QVERIFY2((status == 0 ? result.out : result.err).contains(message), qPrintable(result.out + result.err));
}

// Runs the bench with its address space limited; runWithLimit gets "-v" and the size in kilobytes,
// so 40 megabytes become "-v 40960".
Result tst_WorkbenchFiles::runWithMemoryLimit(int megabytes, QStringList const& arguments) const
{
    return m_bench->runWithLimit(QStringLiteral("-v %1").arg(megabytes * 1024), arguments);
}

// A stick file as large as the reader takes, read with a little more memory
// than a run with a small file needs: one text of it fits, or the run says
// that it does not; it never aborts.
void tst_WorkbenchFiles::stickFilesAreReadWithinBoundedMemory_data()
{
    // Rows add headroom to the smallest limit under which a small import was found to pass.
    QTest::addColumn<int>("headroom"); // megabytes above what a run with a small file needs
    QTest::addColumn<QString>("message");

    // Its text (32 MB) fits, not the file's bytes beside it as well: the
    // module has the text and refuses it for its size.
    QTest::newRow("room-for-its-text") << 40 << QStringLiteral("large.xml: the module says \"Invalid file\"");
    QTest::newRow("no-room-for-its-text")
        << 8 << QStringLiteral("large.xml does not fit in the memory left to read it");
}

// Finds by bisection the least memory limit under which importing start.xml passes, then imports a
// file of just under 16 MiB with some headroom and checks status 1, the row's message, and
// unchanged memory and log.
void tst_WorkbenchFiles::stickFilesAreReadWithinBoundedMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer its reserved address space alone passes any of these limits.
    QSKIP("AddressSanitizer reserves more address space than any limit here leaves");
#endif
    QFETCH(int, headroom);
    QFETCH(QString, message);
    // An import of the exported file that confirms nothing, used only to measure memory.
    QStringList const small{QStringLiteral("--import"), path(QStringLiteral("start.xml")), QStringLiteral("--confirm"),
        QStringLiteral("none")};
    // The least limit a run with a small file passes under, to 2 MB.
    int passes = 4096;
    // A run that fails even under 4096 MB ends the test as a skip.
    if (runWithMemoryLimit(passes, small).status != 0)
        QSKIP("the workbench does not run under a memory limit here");
    // Taken as too small for any run; passes starts at 4096, checked above.
    int fails = 16;
    while (passes - fails > 2) {
        // Bisection: 4096 and 16 give a middle of 2056; a passing run moves passes down to it, a
        // failing one moves fails up, and after about eleven runs passes is at most 2 MB above
        // fails.
        int const middle = (passes + fails) / 2;
        (runWithMemoryLimit(middle, small).status == 0 ? passes : fails) = middle;
    }

    // The reader's limit (16 MB), with a line end after the document.
    QByteArray const start = WorkbenchProcess::fileBytes(path(QStringLiteral("start.xml")));
    int const end = start.lastIndexOf("</calibration>");
    QVERIFY(end > 0);
    // With this padding the file comes out at 16 MiB minus 8 bytes, less any white space trimmed
    // from the tail: the prefix, "<!--", "-->", the trimmed closing tag and a line end make up the
    // rest.
    int const padding = 16 * 1024 * 1024 - start.size() - 16;
    // The padding is a comment inside the root, so the document stays well-formed and only its
    // size is at issue.
    QVERIFY(writeBytes(path(QStringLiteral("large.xml")),
        start.left(end) + "<!--" + QByteArray(padding, 'x') + "-->" + start.mid(end).trimmed() + '\n'));

    QStringList const large{QStringLiteral("--import"), path(QStringLiteral("large.xml")), QStringLiteral("--confirm"),
        QStringLiteral("all")};
    // Only headroom tells the two rows apart: 40 MB more leaves room for the text, 8 MB does not.
    Result const result = runWithMemoryLimit(passes + headroom, large);
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QCOMPARE(WorkbenchProcess::fileBytes(path(QStringLiteral("instrument.json"))), m_instrument);
    QVERIFY(logKeptWhole(m_log, WorkbenchProcess::fileBytes(path(QStringLiteral("service.log")))));
}

// --diff reads a document exactly when the module loads it, and says of each
// file the module would refuse why.
void tst_WorkbenchFiles::diffJudgesADocumentAsTheImportDoes_data()
{
    // Each row gives a document and, unless the module would load it, the reason both the import
    // and --diff must give.
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("refusal"); // empty: the module loads it

    // The one value of most rows, a key with a small negative number.
    QByteArray const value(R"(<value key="U-mains Gain">-2</value>)");
    auto const inRoot = [](QByteArray const& inside) { return "<calibration>" + inside + "</calibration>"; };
    QByteArray attributes;
    // 80,000 attributes in all, far above the 8 the refusal names.
    for (int i = 0; i < 80000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"1\"";

    QTest::newRow("plain") << inRoot(value) << QString();
    // The root element may have any name.
    QTest::newRow("root-of-any-name") << "<settings>" + value + "</settings>" << QString();
    QTest::newRow("comment-between-values") << inRoot("<!-- kept -->" + value) << QString();
    // The module takes the text of every element inside a value.
    QTest::newRow("value-with-a-nested-element")
        << inRoot(R"(<value key="U-mains Gain">-<unit/>2</value>)") << QString();
    // A value with a namespace prefix does not count as a value, so it is something else between
    // the values.
    QTest::newRow("prefixed-value") << QByteArray(
        R"(<calibration xmlns:p="urn:loncal"><p:value key="U-mains Gain">-2</p:value></calibration>)")
                                    << QStringLiteral("a <p:value> element between the values (line 1)");
    QTest::newRow("processing-instruction")
        << inRoot("<?note x?>" + value) << QStringLiteral("a processing instruction between the values");
    QTest::newRow("eighty-thousand-attributes") << inRoot(R"(<value key="U-mains Gain")" + attributes + ">-2</value>")
                                                << QStringLiteral("an element with more than 8 attributes (line 1)");
    QTest::newRow("name-beyond-the-limit")
        << inRoot("<value key=\"U-mains Gain\" " + QByteArray(1100, 'n') + "=\"1\">-2</value>")
        << QStringLiteral("a name longer than 1024 characters");
    QTest::newRow("nodes-beyond-the-limit")
        << inRoot(QByteArray("<!---->\n").repeated(1100) + value)
        << QStringLiteral("more than 1024 elements, comments and other nodes (line 1024)");
    QTest::newRow("document-type") << "<!DOCTYPE calibration>" + inRoot(value)
                                   << QStringLiteral("a document type declaration");
    QTest::newRow("unknown-key") << inRoot(R"(<value key="No such key">1</value>)")
                                 << QStringLiteral("unknown key \"No such key\"");
    QTest::newRow("beyond-32-bits") << inRoot(R"(<value key="U-mains Gain">2147483648</value>)")
                                    << QStringLiteral("\"2147483648\" is not a whole number of 32 bits");
    QTest::newRow("not-well-formed") << "<calibration>" + value << QStringLiteral("not well-formed XML");
    // An empty document must be refused as such.
    QTest::newRow("empty") << QByteArray() << QStringLiteral("it is empty");
}

// Writes the document to two files, imports one without confirming any change, and compares the
// two with --diff; both must agree on whether the module would load it.
void tst_WorkbenchFiles::diffJudgesADocumentAsTheImportDoes()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, refusal);
    QString const file = path(QStringLiteral("document.xml"));
    QString const copy = path(QStringLiteral("copy.xml"));
    QVERIFY(writeBytes(file, document) && writeBytes(copy, document));

    // --confirm none, so the import changes no memory, whatever the row.
    Result const imported
        = m_bench->run({QStringLiteral("--import"), file, QStringLiteral("--confirm"), QStringLiteral("none")});
    // Both files hold the same bytes, so an accepted document must show its one value as the same.
    Result const compared = m_bench->run({QStringLiteral("--diff"), file, copy});
    if (refusal.isEmpty()) {
        QVERIFY2(imported.status == 0, qPrintable(imported.err));
        QVERIFY2(compared.status == 0 && compared.out.contains(QLatin1String("the same values (1)")),
            qPrintable(compared.out + compared.err));
    } else {
        QCOMPARE(imported.status, 1);
        QVERIFY2(imported.err.contains(file), qPrintable(imported.err));
        QCOMPARE(compared.status, 2);
        // --diff must judge each file on its own and name each with the reason.
        for (QString const& named : {file, copy}) {
            QString const said = QStringLiteral("%1: the module would refuse it: %2").arg(named, refusal);
            QVERIFY2(compared.err.contains(said), qPrintable(compared.err));
        }
    }
    // No row may change the memory, neither through the import nor through the comparison.
    QCOMPARE(WorkbenchProcess::fileBytes(path(QStringLiteral("instrument.json"))), m_instrument);
}

// What --import and --set say is what happened on the bus and in the nodes:
// "written" only where a write changed a node.
void tst_WorkbenchFiles::messagesSayWhatTheNodesTook_data()
{
    // Each row gives a profile, an optional document, the run, its status, the text it must print
    // and whether the memory file must change.
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QByteArray>("document"); // @doc.xml, when not empty
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("written"); // the node memory changed

    // Reads @doc.xml, written by the test body from the row's document, and confirms every change.
    QStringList const importAll{
        QStringLiteral("--import"), QStringLiteral("@doc.xml"), QStringLiteral("--confirm"), QStringLiteral("all")};
    QString const full = QStringLiteral("nt3-full");
    // The module loads the later of two values of a key, and the node takes it.
    QTest::newRow("same-key-twice")
        << full
        << QByteArray(
               R"(<calibration><value key="U-mains Gain">-2</value><value key="U-mains Gain">7</value></calibration>)")
        << importAll << 0 << QStringLiteral("Confirm: HPSU.U-mains Gain: from -2 to 7") << true;
    // Read only: counted as loaded, never offered, so neither written nor refused.
    QTest::newRow("read-only-value-of-the-empty-key")
        << full << QByteArray(R"(<calibration><value key="">12001</value></calibration>)") << importAll << 0
        << QStringLiteral("not loaded, the module offers no write for it: VLF current maximum (empty key) = 12001 "
                          "(keeps 12000)")
        << false;
    // A flag given 2; the expected message says the record went to the node unchanged, so the
    // memory stays.
    QTest::newRow("set-a-flag-beyond-one")
        << full << QByteArray() << QStringList{QStringLiteral("--set"), QStringLiteral("Enable Comp.=2")} << 1
        << QStringLiteral("the module sent the node its record unchanged, nothing written; the node holds 1") << false;
    // nt3-hvdc-hw7 holds Cascade, so this row reaches the module's refusal, unlike the next row
    // where nt3-full does not hold it.
    QTest::newRow("set-a-read-only-value")
        << QStringLiteral("nt3-hvdc-hw7") << QByteArray()
        << QStringList{QStringLiteral("--set"), QStringLiteral("Cascade=5")} << 1
        << QStringLiteral("the module offers no write for Cascade on this instrument, nothing sent; the node holds 80")
        << false;
    QTest::newRow("set-a-value-not-held")
        << full << QByteArray() << QStringList{QStringLiteral("--set"), QStringLiteral("Cascade=5")} << 1
        << QStringLiteral("'Cascade' is not held by this instrument (nt3-full), nothing written") << false;
}

// Makes the profile's memory with an export, writes the row's document, runs, and checks the
// status, the message and whether the memory's bytes changed.
void tst_WorkbenchFiles::messagesSayWhatTheNodesTook()
{
    QFETCH(QString, profile);
    QFETCH(QByteArray, document);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(bool, written);

    QString const instrument = path(QStringLiteral("instrument-%1.json").arg(profile));
    QStringList const files{QStringLiteral("--profile"), profile, QStringLiteral("--instrument"), instrument};
    // The export creates the memory for this profile and shows that a run can read it.
    Result const made
        = m_bench->run(files + QStringList{QStringLiteral("--export"), path(QStringLiteral("found.xml"))});
    QVERIFY2(made.status == 0, qPrintable(made.err));
    // The memory as the run finds it, compared afterwards to tell whether anything was written.
    QByteArray const before = WorkbenchProcess::fileBytes(instrument);
    if (!document.isEmpty())
        QVERIFY(writeBytes(path(QStringLiteral("doc.xml")), document));
    for (QString& argument : arguments) {
        if (argument.startsWith(QLatin1Char('@')))
            argument = path(argument.mid(1));
    }

    Result const result = m_bench->run(files + arguments);
    QCOMPARE(result.status, status);
    QVERIFY2((status == 0 ? result.out : result.err).contains(message), qPrintable(result.out + result.err));
    // written true requires the bytes to differ, false requires them equal.
    QCOMPARE(WorkbenchProcess::fileBytes(instrument) != before, written);
}

// Killed at a random moment of an import that changes node 19's record, the
// node memory file holds that record either as before or as after, in full.
void tst_WorkbenchFiles::killedImportLeavesOldOrNewMemory()
{
    // Imports a document changing three values of node 19's record once in full, then twenty times
    // kills the same import at a random moment and checks the memory holds the old or the new
    // record.
    QString const instrumentFile = path(QStringLiteral("instrument.json"));
    QString const changed = path(QStringLiteral("changed.xml"));
    QString text = QString::fromUtf8(WorkbenchProcess::fileBytes(path(QStringLiteral("start.xml"))));
    // Each of the three keys' numbers, sign included, becomes -77: key="U-nom Offset">12< turns
    // into key="U-nom Offset">-77<.
    for (char const* key : {"U-nom Offset", "U-int Gain", "I-int Offset"})
        text.replace(QRegularExpression(QStringLiteral("(key=\"%1\">)(-?\\d+)<").arg(QLatin1String(key))),
                     QStringLiteral("\\1-77<"));
    QVERIFY(writeBytes(changed, text.toUtf8()));
    QStringList const import{QStringLiteral("--import"), changed, QStringLiteral("--confirm"), QStringLiteral("all")};

    // The record before any import, from init's memory.
    QString const oldRecord = variable(instrumentFile, "0x1375");
    Result const whole = m_bench->run(import);
    QVERIFY2(whole.status == 0, qPrintable(whole.err));
    QString const newRecord = variable(instrumentFile, "0x1375");
    // Shows the three changes reach record 0x1375, so old and new can be told apart.
    QVERIFY(newRecord != oldRecord);

    // A fixed seed, so every run of the test takes the same waits.
    QRandomGenerator random(20261210);
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Every attempt starts again from init's memory.
        QVERIFY(writeBytes(instrumentFile, m_instrument));
        QProcess process;
        m_bench->start(process, import);
        QVERIFY(process.waitForStarted());
        // Waits 50 to 1499 milliseconds, then sends SIGKILL, which the process cannot handle, on
        // even attempts and SIGTERM on odd ones.
        QThread::msleep(random.bounded(50, 1500));
        ::kill(static_cast<pid_t>(process.processId()), attempt % 2 == 0 ? SIGKILL : SIGTERM);
        // The process must have ended before its files are read.
        QVERIFY(process.waitForFinished(20000));

        LonSimulator memory;
        QString error;
        // The file must still load as a whole nt3-full memory, not merely hold the right record.
        QVERIFY2(memory.loadMemory(instrumentFile, QStringLiteral("nt3-full"), &error), qPrintable(error));
        QString const record = variable(instrumentFile, "0x1375");
        // Any mixture or truncation of the record fails here.
        QVERIFY2(record == oldRecord || record == newRecord, qPrintable(record));
    }
}

// Runs the tests with a QCoreApplication, no GUI application.
QTEST_GUILESS_MAIN(tst_WorkbenchFiles)
#include "tst_workbenchfiles.moc"
