// The host's small services: configuration store, service log, parameters,
// state machine, module registry, print and system services, and the files
// they write: complete or absent, and every failure reported.
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariant>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

#include "host/AppendFile.h"
#include "host/AtomicFile.h"
#include "host/ConfigStore.h"
#include "host/Form.h"
#include "host/IModuleControl.h"
#include "host/IPrintResponse.h"
#include "host/LoggingCtrl.h"
#include "host/ModuleRegistry.h"
#include "host/ParameterReceiver.h"
#include "host/ParameterService.h"
#include "host/PrintService.h"
#include "host/StateEvent.h"
#include "host/StateMachine.h"
#include "host/SystemService.h"

namespace {

// One notification as a receiver saw it; operator== lets QCOMPARE compare whole lists of them
// against an expected list.
struct Change
{
    // Kept as int so the int column of the data rows can be placed in an expected Change without a
    // cast.
    int parameter;
    long long value;
    bool operator==(Change const& other) const { return parameter == other.parameter && value == other.value; }
};

// Receiver that records every parameter notification and service-mode switch, so a test can check
// exactly which ones arrived and in what order.
class RecordingReceiver : public ParameterReceiver
{
public:
    QList<Change> changes;
    QList<bool> serviceModes;
    // Runs after each recorded change; one test uses it to delete a different receiver while the
    // service is still in the middle of telling receivers.
    std::function<void()> onChange;

    // The change is recorded first, then the base class handles it, and only then the hook runs,
    // so a hook that deletes another receiver does so after this receiver's own handling has
    // finished.
    void parameterChanged(Parameters parameter, long long value) override
    {
        changes.append({parameter, value});
        ParameterReceiver::parameterChanged(parameter, value);
        if (onChange)
            onChange();
    }
    // Only recorded, not passed to the base; the list shows the order of switches, for example
    // {true, false} after setting 1 then 0.
    void enabledService(bool enabled) override { serviceModes.append(enabled); }
};

// State event that keeps every state it is told about, in order, after the base class has handled
// it.
class RecordingStateEvent : public StateEvent
{
public:
    QList<int> changes;
    void changedState(NVT_FU_STATE state) override
    {
        // The base runs before the state is recorded, so whatever it does on a change is done even
        // if a check on the list fails later.
        StateEvent::changedState(state);
        changes.append(state);
    }
};

// Stands in for a module answering the print service: it hands out a form, and records which
// documents were asked for, which finished, and what result the service reported at that moment.
class RecordingResponse : public IPrintResponse
{
public:
    // The service pointer is kept so the result can be read at the moment each print finishes, not
    // later when another print may have replaced it.
    explicit RecordingResponse(IPrint const* print) : m_print(print) {}

    // Returned by value from createForm; tests replace it between rounds so each print carries
    // different text.
    Form form;
    QStringList formsAsked;
    QStringList finished;
    QList<int> resultsSeen;
    // What the module does at the end of a print (hands the PDF on), if anything.
    std::function<void(QString const& name)> onFinished;

    // Every protocol request succeeds here, so no print ends early for that reason.
    bool completeProtocol(IDocument*, QString const&) override { return true; }
    void printFinished(QString const& name) override
    {
        finished.append(name);
        // Read inside the callback, so each entry is the result of the print that just finished;
        // two prints give two entries, for example {Busy, Done}.
        resultsSeen.append(m_print->lastPrintResult());
        if (onFinished)
            onFinished(name);
    }
    // Each request is recorded by name, so a test can tell whether rendering asked for a form at
    // all.
    Form createForm(QString const& name) override
    {
        formsAsked.append(name);
        return form;
    }

private:
    IPrint const* m_print;
};

// A file that cannot be opened reads as empty, so a missing file and an empty one compare equal;
// tests that must tell them apart use QFile::exists or snapshot.
QByteArray readFile(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file opened and every byte was written; a short write counts as failure, so
// setup steps fail loudly instead of leaving a partial file.
bool writeFile(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A full disk as the kernel shows it: a write that would grow a file past
// `bytes` fails (EFBIG, where a full disk gives ENOSPC). SIGXFSZ is ignored
// meanwhile so that the process lives to see the failure.
class FileSizeLimit
{
public:
    // A negative size turns the object into a no-op, so rows without a full-disk fault can still
    // build one, passing -1, and run the same code.
    explicit FileSizeLimit(qint64 bytes)
    {
        // The destructor checks this flag, so a no-op object restores nothing it never saved.
        m_active = bytes >= 0;
        if (!m_active)
            return;
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // The signal is ignored before the limit is lowered, so the first write that crosses it
        // already returns an error instead of ending the process.
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Starting from the saved limits keeps the hard limit as it was; only the soft limit is
        // lowered, which is what lets the destructor raise it again.
        rlimit limit = m_saved;
        limit.rlim_cur = rlim_t(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit first and the handler second, the reverse of the constructor, so SIGXFSZ
    // is never raised while it is back at its old handling.
    ~FileSizeLimit()
    {
        if (!m_active)
            return;
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    // Copying is forbidden, so exactly one object restores the saved limit and handler.
    FileSizeLimit(FileSizeLimit const&) = delete;
    FileSizeLimit& operator=(FileSizeLimit const&) = delete;

private:
    // False when built with a negative size; then no limit or handler was ever changed.
    bool m_active = false;
    // The limits in force before the constructor, put back by the destructor.
    rlimit m_saved{};
    // The handler SIGXFSZ had before, returned by std::signal and restored on destruction.
    void (*m_savedHandler)(int) = SIG_DFL;
};

// Everything under a folder: files with their bytes, folders and other kinds
// by name. Two equal snapshots mean nothing was changed, added or left behind.
QMap<QString, QByteArray> snapshot(QString const& folder)
{
    // Keys are paths relative to the folder, so two snapshots of the same folder taken at
    // different times compare directly.
    QMap<QString, QByteArray> entries;
    // Hidden and system entries are included, so a leftover temporary file or a fifo shows up as a
    // difference; subfolders are walked too.
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString const path = it.next();
        QFileInfo const info = it.fileInfo();
        // Folders and other entries get a marker instead of bytes, so a folder or fifo standing
        // where a file was still differs from that file's contents.
        QByteArray const contents = info.isDir() ? QByteArray("<folder>") : info.isFile() ? readFile(path) : "<other>";
        entries.insert(QDir(folder).relativeFilePath(path), contents);
    }
    return entries;
}

// The writers put through the full-disk and wrong-kind-of-path faults, one row each in kSubjects.
enum class Subject
{
    // The 200-byte write through AtomicFile::write.
    AtomicWrite,
    // The same writer with 256 KiB, more than fits in one write buffer.
    AtomicLargeWrite,
    ConfigSave,
    LogAppend,
    PdfPrint
};

// Ways the target path can be made unwritable before the write starts.
enum class Fault
{
    // Modelled with FileSizeLimit; the old file exists and may grow only 8 bytes.
    DiskFull,
    TargetIsFolder,
    // A plain file stands where the target's folder should be.
    FolderIsFile,
    MissingFolder,
    TargetIsFifo
};

// One writer under test: its enum value, a readable row name, the file suffix it writes, and what
// the file held before.
struct SubjectRow
{
    Subject subject;
    char const* name;
    char const* extension;
    // Written before the DiskFull fault, so the check that the old file survived has known bytes
    // to compare.
    QByteArray oldContents; // what the file holds before the fault
};

// Each entry pairs a writer with contents typical of its own file, so the old file looks like one
// that writer could have made.
SubjectRow const kSubjects[] = {
    {Subject::AtomicWrite, "atomic file", ".bin", "old contents\n"},
    {Subject::AtomicLargeWrite, "atomic file, large write", ".bin", "old contents\n"},
    {Subject::ConfigSave, "config save", ".ini", "[Calibration]\nInternalG\\IGC80KV=1200\n"},
    {Subject::LogAppend, "log append", ".log", "2024-01-02 03:04:05.678 Calibration on\n"},
    {Subject::PdfPrint, "pdf print", ".pdf", "%PDF-1.4 an older print\n"},
};

// Linear search of the five rows; a value with no row gets the first row.
SubjectRow const& subjectRow(Subject subject)
{
    for (SubjectRow const& row : kSubjects) {
        if (row.subject == subject)
            return row;
    }
    return kSubjects[0];
}

// A one-label form, enough to make renderPdf produce a real page.
Form sampleForm()
{
    Form form;
    form.addLabel(FormLabel(QStringLiteral("Calibration HV Unit"), Point(20, 10), Size(100, 10), true, 12,
                            FormLabel::AlignLeftTop));
    return form;
}

// Dark pixels of a rendered page inside a rectangle given in millimetres.
int inkIn(QImage const& page, double dotsPerMm, QRectF const& mm)
{
    // Millimetres are scaled to pixels, rounded outward to whole pixels, and clipped to the page;
    // at 150 dpi (5.906 dots/mm) the box 20,10,15,10 mm becomes x 118..207, y 59..119.
    QRect const area = QRectF(mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm, mm.height() * dotsPerMm)
                           .toAlignedRect()
                           .intersected(page.rect());
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Grey below 128 counts as ink, so faint antialiased edges around glyphs are not
            // counted.
            if (qGray(page.pixel(x, y)) < 128)
                ++ink;
        }
    }
    return ink;
}

// A print service and the system service that copies prints from its folder
// to a stick folder; linked, the system asks the print service for the file
// of a document.
struct PrintToStick
{
    // The print folder is both the print service's output and the system service's source, so a
    // relative name handed to the system service resolves among the prints.
    PrintToStick(QString const& folder, QString const& stick, bool linked)
    {
        // Selects the printer named IPrint::pdfTarnel, so each print produces a PDF file in the
        // output folder.
        print.setCurrentPrinterName(IPrint::pdfTarnel);
        print.setOutputDirectory(folder);
        system.setFileDirectory(folder);
        system.setStickDirectory(stick);
        // Only when linked does the system service get a pointer to the print service; unlinked,
        // it must find the file by itself.
        if (linked)
            system.setPrintService(&print);
    }

    // Declared before system, so system is destroyed first and never outlives the print service it
    // may point to.
    PrintService print;
    SystemService system;
};

} // namespace

// Target of the state machine's hooks, named the way a module names its own.
class HookTarget : public QObject
{
    Q_OBJECT

public:
    // Old states passed to the reached-state hook, in call order.
    QVariantList prepared;
    QVariantList requested;

    // Q_INVOKABLE makes the method callable by its signature string through the meta-object, which
    // is how the state event is told which method to call.
    Q_INVOKABLE void Prepared(QVariant oldState) { prepared.append(oldState); }
    Q_INVOKABLE void Requested(QVariant oldState) { requested.append(oldState); }
};

// The host-services tests; each starts from init and ends in cleanup, so no state is carried over
// from one test to the next.
class tst_HostServices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Configuration store
    void configWritesSurviveReopen();
    void configFailedReadLeavesValue_data();
    void configFailedReadLeavesValue();
    void configUnavailable();
    void configWritesTextsQSettingsReadsBack_data();
    void configWritesTextsQSettingsReadsBack();
    void configReadsWhatQSettingsReads_data();
    void configReadsWhatQSettingsReads();
    void configLoadFailureReportedAndFileKept_data();
    void configLoadFailureReportedAndFileKept();
    void configFailedSaveKeepsChangesForTheNextSave();
    void configSaveWithoutChangesWritesNothing();
    void configSaveMakesMissingFolder();

    // Record files: made only as new files, appended to only where they were made
    void recordFilesNeverGoThroughALink();

    // Service log
    void logAppendsLineAndTail();
    void logTailKeepsLatest();
    void logMakesFolderAndRecoversAfterFailure();
    void logWithoutFileIsWritable();

    // Files written whole or not at all, and every failure reported
    void faultKeepsOldFileAndIsReported_data();
    void faultKeepsOldFileAndIsReported();
    void atomicFileReplacesWholeAndLeavesNothingElse();
    void atomicFileFailureRemovesTemporaryAtOnce();
    void printReplacesOlderPrintWhole();

    // Parameters
    void parameterReachesOnlyActiveRegistered_data();
    void parameterReachesOnlyActiveRegistered();
    void parameterServiceModeSwitch();
    void parameterReadsWithoutService();
    void parameterReceiverMayDropAnotherWhileTold();
    void parameterDestructionOrder_data();
    void parameterDestructionOrder();

    // State machine
    void stateChangesReachEveryRegisteredEvent();
    void stateReachedHookQueuedWithOldState();
    void stateRequestedHook();
    void stateHooksRemovedOrTargetGone();
    void stateDestructionOrder_data();
    void stateDestructionOrder();

    // Module registry
    void registryRules_data();
    void registryRules();

    // Print and system services
    void printRendersPdfAndFinishes();
    void printPlacesLabelsInMillimetres();
    void printedTextIsSearchable();
    void printForcedResultSkipsRendering();
    void printWriteFailureReported();
    void printKeepsFileInsideOutputFolder();
    void systemCopiesToStick();
    void systemFindsThePrintUnderItsDocumentName();
    void printKeepsEveryPrintUnderANameOfItsOwn();
    void printOfALongDocumentName_data();
    void printOfALongDocumentName();
    void systemReplacesTheStickCopyWithTheNewestPrint();
    void systemKeepsTheOldCopyWhenTheNewDoesNotFit();

private:
    // A fresh temporary folder per test; every path a test writes lives under it and is removed
    // with it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ModuleRegistry> m_registry;
    // QPointer because some tests delete the service themselves; it then reads null, and cleanup
    // deletes nullptr, which does nothing.
    QPointer<ParameterService> m_parameters;
    QPointer<StateMachine> m_machine;
};

// Each test starts with its own folder, a store pointed at a config file inside it, a logger with
// no file and an empty tail, and a registry holding the parameter service and state machine.
void tst_HostServices::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // Turned back on because one test switches the store off; otherwise getConfig would hand later
    // tests a null store.
    ConfigStore::setAvailable(true);
    ConfigStore::setFilePath(m_dir->filePath(QStringLiteral("config.ini")));
    // getLogger returns one shared logger, so its file and tail are reset here or they would carry
    // lines from the previous test.
    getLogger()->setLogFile(QString());
    getLogger()->clearTail();

    m_registry.reset(new ModuleRegistry);
    m_parameters = new ParameterService;
    m_machine = new StateMachine;
    // Registered under the names receivers and state events look up when they initialize.
    QVERIFY(m_registry->registerModule("IParameterControl", m_parameters));
    QVERIFY(m_registry->registerModule("IStatemachine", m_machine));
}

void tst_HostServices::cleanup()
{
    // Failure handlers capture the finished test's local lists by reference; clearing the handler
    // first stops a later report from writing into a list that no longer exists.
    ConfigStore::setFailureHandler(nullptr);
    // Services go before the registry, and data() is null for a service a test already deleted.
    delete m_parameters.data();
    delete m_machine.data();
    m_registry.reset();
    ConfigStore::setAvailable(true);
    // An empty path stops the store from reading or writing into the folder that is removed next.
    ConfigStore::setFilePath(QString());
    getLogger()->setLogFile(QString());
    // Last, after the store and logger no longer point into the folder.
    m_dir.reset();
}

// ---- configuration store ---------------------------------------------------

void tst_HostServices::configWritesSurviveReopen()
{
    // The config file init placed in the test folder.
    QString const path = ConfigStore::filePath();
    ConfigStore* config = getConfig();
    QVERIFY(config != nullptr);
    // Writes go into memory; only save puts them into the file.
    config->writeInt(QStringLiteral("/Calibration/InternalG/IGC80KV"), -1234);
    config->writeString(QStringLiteral("/Software/Authentication/SerialNumber"), QStringLiteral("SN 4711, rev. B"));
    config->save();
    // The file itself holds the value after save.
    QVERIFY(readFile(path).contains("IGC80KV=-1234"));

    // Another file, then back: the values come from the file, not from memory.
    ConfigStore::setFilePath(m_dir->filePath(QStringLiteral("other.ini")));
    int value = 0;
    // A read answers 0 on success and non-zero on failure, as these checks show; a failed read
    // leaves the target as it was.
    QVERIFY(config->readInt(QStringLiteral("/Calibration/InternalG/IGC80KV"), &value) != 0);
    QString serial = QStringLiteral("kept");
    QVERIFY(config->readString(QStringLiteral("/Software/Authentication/SerialNumber"), &serial) != 0);
    QCOMPARE(serial, QStringLiteral("kept"));
    // Switching back reads the file again, so both values returned next prove they were saved, not
    // just held in memory.
    ConfigStore::setFilePath(path);

    QCOMPARE(config->readInt(QStringLiteral("/Calibration/InternalG/IGC80KV"), &value), 0);
    QCOMPARE(value, -1234);
    QCOMPARE(config->readString(QStringLiteral("/Software/Authentication/SerialNumber"), &serial), 0);
    QCOMPARE(serial, QStringLiteral("SN 4711, rev. B"));
}

// Four ways a read fails: the key is missing, the text is not a number, the key is empty, or there
// is no place to put the result.
void tst_HostServices::configFailedReadLeavesValue_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("nullTarget");

    // Present=7 is readable, so every row can also show that the file itself was read.
    QByteArray const file = "[Software]\nPSUMonitor\\TrafoCorrectionFactor=abc\nPSUMonitor\\Present=7\n";
    QTest::newRow("missing key") << file << QStringLiteral("/Software/PSUMonitor/Missing") << false;
    QTest::newRow("not a number") << file << QStringLiteral("/Software/PSUMonitor/TrafoCorrectionFactor") << false;
    QTest::newRow("empty key") << file << QString() << false;
    // The key exists and holds a number, so only the null pointer makes this read fail.
    QTest::newRow("null target") << file << QStringLiteral("/Software/PSUMonitor/Present") << true;
}

void tst_HostServices::configFailedReadLeavesValue()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(bool, nullTarget);

    QString const path = m_dir->filePath(QStringLiteral("handwritten.ini"));
    QVERIFY(writeFile(path, file));
    ConfigStore::setFilePath(path);

    // Preset to 100, a value no row's file holds, so any change by a failed read shows.
    int value = 100;
    QVERIFY(getConfig()->readInt(key, nullTarget ? nullptr : &value) != 0);
    QCOMPARE(value, 100);
    // The readable neighbour shows the file was read at all.
    QCOMPARE(getConfig()->readInt(QStringLiteral("/Software/PSUMonitor/Present"), &value), 0);
    QCOMPARE(value, 7);
}

// While the store is unavailable getConfig returns null; once available again it returns the
// single instance.
void tst_HostServices::configUnavailable()
{
    ConfigStore::setAvailable(false);
    QVERIFY(getConfig() == nullptr);
    ConfigStore::setAvailable(true);
    QCOMPARE(getConfig(), ConfigStore::instance());
}

// What the store writes, QSettings reads back unchanged, and so does the store.
void tst_HostServices::configWritesTextsQSettingsReadsBack_data()
{
    // Each row writes one text, saves, reads it back through QSettings, then through the store
    // after reloading.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QString const serial = QStringLiteral("/Software/Authentication/SerialNumber");
    QTest::newRow("plain word") << serial << QStringLiteral("SN4711");
    QTest::newRow("comma and spaces") << serial << QStringLiteral("SN 4711, rev. B");
    // An empty QString must come back empty, not as some placeholder text.
    QTest::newRow("empty") << serial << QString();
    QTest::newRow("leading and trailing blanks") << serial << QStringLiteral("  padded\t ");
    QTest::newRow("comment and equals signs") << serial << QStringLiteral("a;b=c#d");
    QTest::newRow("quotes and backslashes") << serial << QStringLiteral("say \"hi\" C:\\path\\");
    QTest::newRow("leading at sign") << serial << QStringLiteral("@Variant(x)");
    QTest::newRow("two at signs") << serial << QStringLiteral("@@");
    QTest::newRow("line breaks and tabs") << serial << QStringLiteral("one\ntwo\r\nthree\tfour");
    QTest::newRow("non-ASCII") << serial << QStringLiteral("5 MΩ, Prüfung, 測定");
    // The literal is split so that each \x escape ends at the quote; within one string, \x would
    // go on swallowing every following hex digit.
    QTest::newRow("hex digit after an escape") << serial << QStringLiteral("\x01" "abc\xe9" "F0");
    QTest::newRow("character outside the BMP") << serial << QStringLiteral("\U0001F50C plug");
    // Built with an explicit length of 3, so the character after the NUL is kept, which a plain
    // literal would cut off.
    QTest::newRow("NUL inside") << serial << QString::fromUtf16(u"a\u0000b", 3);
    QTest::newRow("top-level key") << QStringLiteral("/Standalone") << QStringLiteral("value");
    // A group named General is one QSettings's own INI format treats specially, so the key must
    // still come back under the same path.
    QTest::newRow("group named General") << QStringLiteral("/General/Key") << QStringLiteral("value");
    QTest::newRow("key with spaces and percent") << QStringLiteral("/A Group/50% key") << QStringLiteral("value");
    QTest::newRow("non-ASCII key") << QStringLiteral("/Einheit/Ω") << QStringLiteral("value");
    // Empty path parts are dropped on both sides: //Calibration//InternalG/IGC80KV/ is read by
    // QSettings as Calibration/InternalG/IGC80KV.
    QTest::newRow("deep key, doubled slashes")
        << QStringLiteral("//Calibration//InternalG/IGC80KV/") << QStringLiteral("-1234");
}

void tst_HostServices::configWritesTextsQSettingsReadsBack()
{
    QFETCH(QString, key);
    QFETCH(QString, value);

    QString const path = ConfigStore::filePath();
    ConfigStore* config = getConfig();
    config->writeString(key, value);
    // A second value in another group shows the text under test did not run into or damage its
    // neighbours.
    config->writeInt(QStringLiteral("/Calibration/Neighbour"), 7);
    config->save();
    // lastError is printed if the save failed, so the reason shows in the test output.
    QVERIFY2(!config->lastSaveFailed(), qPrintable(config->lastError()));

    // Splitting on slashes and dropping empty parts gives the key QSettings uses; for the deep row
    // it yields Calibration/InternalG/IGC80KV.
    QString const settingsKey = key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
    {
        QSettings settings(path, QSettings::IniFormat);
        QCOMPARE(settings.status(), QSettings::NoError);
        QCOMPARE(settings.value(settingsKey).toString(), value);
        QCOMPARE(settings.value(QStringLiteral("Calibration/Neighbour")).toInt(), 7);
    }

    // Switching away and back makes the store load the saved file, so the read below comes from
    // disk.
    ConfigStore::setFilePath(m_dir->filePath(QStringLiteral("other.ini")));
    ConfigStore::setFilePath(path);
    QVERIFY(!config->loadFailed());
    QString read;
    QCOMPARE(config->readString(key, &read), 0);
    QCOMPARE(read, value);
}

// Files that QSettings wrote, or a person wrote by hand: the store hands out
// the text QSettings hands out, for every key QSettings finds.
void tst_HostServices::configReadsWhatQSettingsReads_data()
{
    // Each row is a file handed to QSettings first; whatever keys QSettings finds in it, the store
    // must give the same text for each.
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("comments and blanks")
        << QByteArray("; made by hand\n\n[Group]\n; a note\nkey = value ; trailing note\n  spaced  =  words here  \n");
    QTest::newRow("quotes and commas")
        << QByteArray("[a]\nlist=one, two , \"three, four\"\nquoted=\" padded \"\nempty=\nhalf=\"open\n");
    // Escapes QSettings understands inside and outside quotes, and one it does not, so the store
    // must match QSettings in both cases.
    QTest::newRow("escapes")
        << QByteArray("[a]\nx=\"tab\\there\\nnew \\x3a9\\x42 \\101\\?\"\ny=back\\\\slash\nz=\\x\n");
    QTest::newRow("continued line") << QByteArray("[a]\nx=first\\\n second\ny=\"two\nlines\"\n");
    QTest::newRow("typed values")
        << QByteArray("[a]\nb=@ByteArray(raw bytes)\nd=@@at\ni=@Invalid()\ns=@String(text)\n");
    QTest::newRow("sections named General") << QByteArray("[General]\ntop=1\n[%General]\nsub=2\n[general]\nlow=3\n");
    QTest::newRow("escaped keys") << QByteArray("[A%20B]\nc%20d=1\nx\\y=2\n%U03A9=3\n%zz=4\n");
    QTest::newRow("keys before any section") << QByteArray("first=1\n[a]\nsecond=2\n");
    QTest::newRow("carriage returns") << QByteArray("[a]\r\nx=1\r\ny=2\r\n");
    // Three leading bytes as an editor may put before the first section.
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf[a]\nx=1\n");
    QTest::newRow("Latin-1 bytes") << QByteArray("[a]\nx=caf\xe9\n");
    QTest::newRow("repeated key and section") << QByteArray("[a]\nx=1\n[b]\ny=2\n[a]\nx=3\n");

    // A file as the previous store (QSettings itself) wrote it.
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("qsettings.ini"));
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Calibration/InternalG/IGC80KV"), -1234);
        settings.setValue(QStringLiteral("Software/Authentication/SerialNumber"), QStringLiteral("SN 4711, rev. B"));
        // Split literal again, so the \x01 escape cannot take the F after it as a further hex
        // digit.
        settings.setValue(QStringLiteral("Software/Text"), QStringLiteral(" @odd; \"text\"\n5 MΩ\x01" "F"));
        // A list QSettings stores as comma-separated text, one item itself holding a comma.
        settings.setValue(QStringLiteral("Software/List"), QStringList{QStringLiteral("a"), QStringLiteral("b, c")});
        settings.setValue(QStringLiteral("Software/Date"), QDate(2024, 2, 29));
        settings.setValue(QStringLiteral("Software/Bytes"), QByteArray("raw\x01"));
        settings.setValue(QStringLiteral("TopLevel"), 5);
    }
    QTest::newRow("written by QSettings") << readFile(path);
}

void tst_HostServices::configReadsWhatQSettingsReads()
{
    QFETCH(QByteArray, file);

    QString const path = m_dir->filePath(QStringLiteral("handwritten.ini"));
    QVERIFY(writeFile(path, file));
    // QSettings is the reference: its status, keys and values define what the store has to return.
    QSettings settings(path, QSettings::IniFormat);
    QCOMPARE(settings.status(), QSettings::NoError);
    QStringList const keys = settings.allKeys();
    // An empty key list would let the loop below pass without checking anything.
    QVERIFY(!keys.isEmpty());

    ConfigStore::setFilePath(path);
    // The store must accept every file QSettings accepts; lastError is printed if it did not.
    QVERIFY2(!getConfig()->loadFailed(), qPrintable(getConfig()->lastError()));
    for (QString const& key : keys) {
        QVariant const expected = settings.value(key);
        // A string list is compared as its items joined by a bare comma, for example a and b, c
        // become "a,b, c".
        QString const text = expected.type() == QVariant::StringList ? expected.toStringList().join(QLatin1Char(','))
                                                                     : expected.toString();
        // Preset, so a read that reports success but writes nothing still fails the comparison.
        QString read = QStringLiteral("not read");
        QCOMPARE(getConfig()->readString(key, &read), 0);
        QCOMPARE(read, text);
    }
}

// A file that cannot be read is said to be so, the store starts empty and
// works in memory, and the file is kept for a person to rescue until it is
// moved away.
void tst_HostServices::configLoadFailureReportedAndFileKept_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("kind");

    // Four NUL bytes after the last line, as a file can look when a write is cut short.
    QTest::newRow("cut short by a crash")
        << QByteArray("[Calibration]\nInternalG\\IGC80KV=1200\n") + QByteArray(4, '\0') << "file";
    QTest::newRow("section without bracket") << QByteArray("[Calibration\nInternalG\\IGC80KV=1200\n") << "file";
    // The last line stops before its equals sign.
    QTest::newRow("line without equals sign")
        << QByteArray("[Calibration]\nInternalG\\IGC80KV=1200\nInternalG\\IG") << "file";
    // The config path is a folder that is not empty.
    QTest::newRow("a folder") << QByteArray() << "folder";
    QTest::newRow("a fifo") << QByteArray() << "fifo";
}

void tst_HostServices::configLoadFailureReportedAndFileKept()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, kind);

    // The file sits in its own folder, so snapshot sees only this file and whatever a save might
    // leave beside it.
    QString const folder = m_dir->filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(folder));
    QString const path = QDir(folder).filePath(QStringLiteral("config.ini"));
    if (kind == QLatin1String("file"))
        QVERIFY(writeFile(path, file));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Taken after setup, so every later difference is the store's own doing.
    auto const before = snapshot(folder);
    QStringList reported;
    ConfigStore::setFailureHandler([&reported](QString const& message) { reported.append(message); });

    ConfigStore::setFilePath(path);
    ConfigStore* config = getConfig();
    QVERIFY(config->loadFailed());
    // Exactly one report for the failed load, and it names the file, so a person knows which file
    // to look at.
    QCOMPARE(reported.size(), 1);
    QVERIFY2(reported.first().contains(path), qPrintable(reported.first()));
    // The handler and lastError carry the same message.
    QCOMPARE(config->lastError(), reported.first());

    int value = 0;
    // The store started empty, so the value in the unreadable file is not there, yet a write and
    // read in memory still work.
    QVERIFY(config->readInt(QStringLiteral("/Calibration/InternalG/IGC80KV"), &value) != 0);
    config->writeInt(QStringLiteral("/Calibration/InternalG/IGC80KV"), 4711);
    QCOMPARE(config->readInt(QStringLiteral("/Calibration/InternalG/IGC80KV"), &value), 0);
    QCOMPARE(value, 4711);

    // The save must fail and leave the folder byte for byte as it was, so the unreadable file
    // stays for rescue and nothing else is added.
    config->save();
    QVERIFY(config->lastSaveFailed());
    // The failed save adds a second report, also naming the file.
    QCOMPARE(reported.size(), 2);
    QVERIFY2(reported.last().contains(path), qPrintable(reported.last()));
    QCOMPARE(snapshot(folder), before);

    // Moved away, the next save writes a new file.
    QVERIFY(kind == QLatin1String("folder") ? QDir(path).removeRecursively() : QFile::remove(path));
    // With the path free again the save writes a new file and clears the load failure, the save
    // failure and the message.
    config->save();
    QVERIFY2(!config->lastSaveFailed(), qPrintable(config->lastError()));
    QVERIFY(!config->loadFailed());
    QVERIFY(config->lastError().isEmpty());
    // Reloading proves 4711 reached the new file.
    ConfigStore::setFilePath(m_dir->filePath(QStringLiteral("other.ini")));
    ConfigStore::setFilePath(path);
    QCOMPARE(config->readInt(QStringLiteral("/Calibration/InternalG/IGC80KV"), &value), 0);
    QCOMPARE(value, 4711);
}

void tst_HostServices::configFailedSaveKeepsChangesForTheNextSave()
{
    QString const path = ConfigStore::filePath();
    // The same old contents the fault table uses for config saves, so the comparison after the
    // failed save has known bytes.
    QByteArray const old = subjectRow(Subject::ConfigSave).oldContents;
    QVERIFY(writeFile(path, old));
    // Switching away and back makes the store load the file just written.
    ConfigStore::setFilePath(m_dir->filePath(QStringLiteral("other.ini")));
    ConfigStore::setFilePath(path);
    QStringList reported;
    ConfigStore::setFailureHandler([&reported](QString const& message) { reported.append(message); });
    ConfigStore* config = getConfig();

    config->writeInt(QStringLiteral("/Calibration/InternalG/IGC80KV"), 4711);
    {
        // 8 bytes is far less than the 37 bytes the old file already holds, so no whole new file
        // fits.
        FileSizeLimit const full(8);
        config->save();
    }
    QVERIFY(config->lastSaveFailed());
    // The failed save leaves the change pending, so the next save still writes it.
    QVERIFY(config->hasUnsavedChanges());
    // The old file is unchanged: no partial file has replaced it.
    QCOMPARE(readFile(path), old);

    config->save();
    QVERIFY2(!config->lastSaveFailed(), qPrintable(config->lastError()));
    QVERIFY(!config->hasUnsavedChanges());
    QVERIFY(config->lastError().isEmpty());
    // Only the failed save was reported; the successful one added no message.
    QCOMPARE(reported.size(), 1);
    ConfigStore::setFilePath(m_dir->filePath(QStringLiteral("other.ini")));
    ConfigStore::setFilePath(path);
    int value = 0;
    QCOMPARE(config->readInt(QStringLiteral("/Calibration/InternalG/IGC80KV"), &value), 0);
    QCOMPARE(value, 4711);
}

// The module saves after every send; a value written again unchanged must
// not cost a write (here: one that could not even be made).
void tst_HostServices::configSaveWithoutChangesWritesNothing()
{
    // After this save the file holds 4711 and nothing is pending.
    ConfigStore* config = getConfig();
    config->writeInt(QStringLiteral("/Calibration/InternalG/IGC80KV"), 4711);
    config->save();
    QVERIFY(!config->lastSaveFailed());

    // Writing the value it already holds marks nothing changed.
    config->writeInt(QStringLiteral("/Calibration/InternalG/IGC80KV"), 4711);
    QVERIFY(!config->hasUnsavedChanges());
    {
        // With a limit of 0 any write at all would fail, so a save that still succeeds proves it
        // wrote nothing.
        FileSizeLimit const full(0);
        config->save();
    }
    QVERIFY(!config->lastSaveFailed());
}

void tst_HostServices::configSaveMakesMissingFolder()
{
    // Two folder levels that do not exist yet.
    QString const path = m_dir->filePath(QStringLiteral("new/deeper/config.ini"));
    ConfigStore::setFilePath(path);
    getConfig()->writeInt(QStringLiteral("/Calibration/InternalG/IGC80KV"), 4711);
    getConfig()->save();
    QVERIFY2(!getConfig()->lastSaveFailed(), qPrintable(getConfig()->lastError()));
    QVERIFY(readFile(path).contains("IGC80KV=4711"));
}

// ---- service log -----------------------------------------------------------

void tst_HostServices::logAppendsLineAndTail()
{
    // The log's folder does not exist yet.
    QString const path = m_dir->filePath(QStringLiteral("log/service.log"));
    LoggingCtrl* logger = getLogger();
    logger->setLogFile(path);
    // Counts one emission per line actually logged.
    QSignalSpy logged(logger, &LoggingCtrl::serviceLogged);

    logger->logService("Calibrate PSU");
    // A null message is neither kept, written nor announced: three calls give two lines and two
    // signals.
    logger->logService(nullptr);
    // Raw UTF-8 bytes, expected to come back as the same text as the literal in the comparison
    // below.
    logger->logService("Set R-iso to 5 M\xce\xa9");

    QCOMPARE(logger->serviceTail(), (QStringList{QStringLiteral("Calibrate PSU"), QStringLiteral("Set R-iso to 5 MΩ")}));
    QCOMPARE(logged.count(), 2);
    QCOMPARE(logged.at(0).at(0).toString(), QStringLiteral("Calibrate PSU"));

    QStringList const lines = QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    // Each line is a stamp of date and time to the millisecond, one space, then the message, which
    // is captured.
    QRegularExpression const stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} (.*)$"));
    QRegularExpressionMatch first = stamp.match(lines.at(0));
    QRegularExpressionMatch second = stamp.match(lines.at(1));
    QVERIFY2(first.hasMatch(), qPrintable(lines.at(0)));
    QVERIFY2(second.hasMatch(), qPrintable(lines.at(1)));
    QCOMPARE(first.captured(1), QStringLiteral("Calibrate PSU"));
    QCOMPARE(second.captured(1), QStringLiteral("Set R-iso to 5 MΩ"));
}

void tst_HostServices::logTailKeepsLatest()
{
    // 600 lines into a tail that holds 500, so the oldest 100 are dropped: entries 100 to 599
    // remain.
    for (int i = 0; i < 600; ++i)
        getLogger()->logService(QByteArray("entry ").append(QByteArray::number(i)).constData());
    QStringList const tail = getLogger()->serviceTail();
    QCOMPARE(tail.size(), 500);
    QCOMPARE(tail.first(), QStringLiteral("entry 100"));
    QCOMPARE(tail.last(), QStringLiteral("entry 599"));
}

void tst_HostServices::logMakesFolderAndRecoversAfterFailure()
{
    QString const path = m_dir->filePath(QStringLiteral("new/deeper/service.log"));
    LoggingCtrl* logger = getLogger();
    // Setting a path inside folders that are missing still succeeds.
    QVERIFY(logger->setLogFile(path));
    QSignalSpy failed(logger, &LoggingCtrl::writeFailed);

    logger->logService("Calibration on");
    QByteArray const first = readFile(path);
    QVERIFY(first.endsWith("Calibration on\n"));
    {
        // The next line, stamp included, is longer than 8 bytes, so the append cannot fit and the
        // file must keep only the whole first line.
        FileSizeLimit const full(first.size() + 8);
        logger->logService("Set IGC80KV to 4711");
    }
    // One failure makes the logger unwritable and is signalled once.
    QVERIFY(!logger->isWritable());
    QCOMPARE(failed.count(), 1);
    QCOMPARE(readFile(path), first);

    // The next line succeeds: the logger is writable again, the message is cleared and no new
    // failure is signalled.
    logger->logService("Calibration off");
    QVERIFY(logger->isWritable());
    QVERIFY(logger->lastError().isEmpty());
    QCOMPARE(failed.count(), 1);
    QStringList const lines = QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The line that failed is not in the file, yet it remains in the tail between the other two.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(1).endsWith(QStringLiteral("Calibration off")));
    QCOMPARE(logger->serviceTail(),
             (QStringList{QStringLiteral("Calibration on"), QStringLiteral("Set IGC80KV to 4711"),
                          QStringLiteral("Calibration off")}));
}

void tst_HostServices::logWithoutFileIsWritable()
{
    LoggingCtrl* logger = getLogger();
    // An empty path means logging to no file.
    QVERIFY(logger->setLogFile(QString()));
    // Preset so the check can show it clears the message when all is well.
    QString error = QStringLiteral("not asked");
    QVERIFY(logger->checkWritable(&error));
    QVERIFY(error.isEmpty());
    logger->logService("Calibration on");
    QVERIFY(logger->isWritable());
    // Logging without a file created nothing in the test folder.
    QVERIFY(snapshot(m_dir->path()).isEmpty());
}

// ---- files written whole or not at all -------------------------------------

void tst_HostServices::faultKeepsOldFileAndIsReported_data()
{
    QTest::addColumn<int>("subject");
    QTest::addColumn<int>("fault");

    // A fault paired with its readable name for the row title.
    struct FaultRow
    {
        Fault fault;
        char const* name;
    };
    static FaultRow const faults[] = {{Fault::DiskFull, "full disk"},
                                      {Fault::TargetIsFolder, "a folder where the file belongs"},
                                      {Fault::FolderIsFile, "the folder is a file"},
                                      {Fault::MissingFolder, "missing folder"},
                                      {Fault::TargetIsFifo, "a fifo where the file belongs"}};
    // Every subject is crossed with every fault except the skipped pairs, giving 16 rows: atomic
    // 5, large atomic 1, config 3, log 4, print 3.
    for (SubjectRow const& subject : kSubjects) {
        for (FaultRow const& fault : faults) {
            // The config store, the log and the printer make a missing folder
            // they can make; an AtomicFile alone does not.
            if (fault.fault == Fault::MissingFolder && subject.subject != Subject::AtomicWrite)
                continue;
            if (fault.fault == Fault::TargetIsFifo && subject.subject != Subject::AtomicWrite
                && subject.subject != Subject::LogAppend)
                continue;
            // The large write is only of interest when the disk is full, where the data outgrows
            // the write buffer.
            if (subject.subject == Subject::AtomicLargeWrite && fault.fault != Fault::DiskFull)
                continue;
            QTest::addRow("%s, %s", subject.name, fault.name) << int(subject.subject) << int(fault.fault);
        }
    }
}

// Each row: the call says it failed, naming the file; the old file's bytes
// are as they were (or there is still no file); nothing is left beside it.
void tst_HostServices::faultKeepsOldFileAndIsReported()
{
    QFETCH(int, subject);
    QFETCH(int, fault);
    // The columns are plain ints, so they are turned back into the enums here.
    SubjectRow const& row = subjectRow(Subject(subject));

    QString const folder = m_dir->filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(folder));
    // The suffix comes from the subject's row, so each writer gets a name of its own kind.
    QString const fileName = QStringLiteral("target") + QLatin1String(row.extension);
    QString target = QDir(folder).filePath(fileName);
    switch (Fault(fault)) {
    case Fault::DiskFull:
        // The only fault with an old file whose bytes must survive.
        QVERIFY(writeFile(target, row.oldContents));
        break;
    case Fault::TargetIsFolder:
        // A folder holding an entry takes the file's name.
        QVERIFY(QDir().mkpath(target + QStringLiteral("/inside")));
        break;
    case Fault::FolderIsFile:
        // A plain file named blocker stands where a folder is needed, so the target's parent path
        // cannot be a folder.
        QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("blocker")), "not a folder"));
        target = QDir(folder).filePath(QStringLiteral("blocker/") + fileName);
        break;
    case Fault::MissingFolder:
        target = QDir(folder).filePath(QStringLiteral("missing/") + fileName);
        break;
    case Fault::TargetIsFifo:
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        break;
    }
    // A full disk lets files grow a little past what the old file holds.
    qint64 const limit = Fault(fault) == Fault::DiskFull ? row.oldContents.size() + 8 : -1;
    // 256 KiB for the large row, more than one write buffer; 200 bytes for every other row.
    QByteArray const data(Subject(subject) == Subject::AtomicLargeWrite ? 256 * 1024 : 200, 'n');

    bool ok = true;
    QString message;
    switch (Subject(subject)) {
    case Subject::AtomicWrite:
    case Subject::AtomicLargeWrite: {
        // Taken after the fault is set up, so only the writer's own leftovers would count as a
        // difference.
        auto const before = snapshot(folder);
        {
            FileSizeLimit const full(limit);
            ok = AtomicFile::write(target, data, &message);
        }
        QCOMPARE(snapshot(folder), before);
        break;
    }
    case Subject::ConfigSave: {
        QStringList reported;
        ConfigStore::setFailureHandler([&reported](QString const& text) { reported.append(text); });
        // The store now points at the target; the values written next are only in memory until
        // save.
        ConfigStore::setFilePath(target);
        ConfigStore* config = getConfig();
        config->writeInt(QStringLiteral("/Calibration/InternalG/IGC80KV"), 4711);
        config->writeString(QStringLiteral("/Software/Authentication/SerialNumber"), QStringLiteral("SN 4711, rev. B"));
        auto const before = snapshot(folder);
        {
            FileSizeLimit const full(limit);
            config->save();
        }
        QCOMPARE(snapshot(folder), before);
        // ok is true only if the save succeeded; the final checks require it to be false.
        ok = !config->lastSaveFailed();
        message = config->lastError();
        // The handler got the same message as lastError.
        QVERIFY(!reported.isEmpty());
        QCOMPARE(reported.last(), message);
        // Still there in memory.
        int value = 0;
        QCOMPARE(config->readInt(QStringLiteral("/Calibration/InternalG/IGC80KV"), &value), 0);
        QCOMPARE(value, 4711);
        break;
    }
    case Subject::LogAppend: {
        LoggingCtrl* logger = getLogger();
        logger->setLogFile(target);
        QSignalSpy failed(logger, &LoggingCtrl::writeFailed);
        QSignalSpy logged(logger, &LoggingCtrl::serviceLogged);
        auto const before = snapshot(folder);
        QString probe;
        bool probed = true;
        {
            FileSizeLimit const full(limit);
            // Probed inside the limit, before the line is logged, so probe and write meet the same
            // fault.
            probed = logger->checkWritable(&probe);
            logger->logService("Set IGC80KV to 4711");
        }
        QCOMPARE(snapshot(folder), before);
        // Asked before the change, the probe already says no.
        QVERIFY(!probed);
        QVERIFY2(probe.contains(target), qPrintable(probe));
        // For the log, ok is whether it stayed writable; the final checks require that it did not.
        ok = logger->isWritable();
        message = logger->lastError();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), message);
        // The line is still announced and kept in the tail, even though it never reached the file.
        QCOMPARE(logged.count(), 1);
        QCOMPARE(logger->serviceTail().last(), QStringLiteral("Set IGC80KV to 4711"));
        break;
    }
    case Subject::PdfPrint: {
        auto const before = snapshot(folder);
        {
            FileSizeLimit const full(limit);
            // renderPdf is called directly, so no print request or response is involved.
            ok = PrintService::renderPdf(sampleForm(), target, &message);
        }
        QCOMPARE(snapshot(folder), before);
        break;
    }
    }
    // Every row must fail with a message naming the target; full-disk rows must also name the
    // EFBIG error that FileSizeLimit causes.
    QVERIFY(!ok);
    QVERIFY2(message.contains(target), qPrintable(message));
    if (Fault(fault) == Fault::DiskFull)
        QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(message));
}

void tst_HostServices::atomicFileReplacesWholeAndLeavesNothingElse()
{
    QString const folder = m_dir->filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(folder));
    QString const target = QDir(folder).filePath(QStringLiteral("data.bin"));
    // The old contents are longer than the new, so any leftover tail of the old file would show.
    QVERIFY(writeFile(target, "old contents, longer than the new"));

    QString error;
    QVERIFY2(AtomicFile::write(target, "new contents", &error), qPrintable(error));
    // Exactly one entry with exactly the new bytes: nothing old is left and no temporary file
    // remains.
    QCOMPARE(snapshot(folder), (QMap<QString, QByteArray>{{QStringLiteral("data.bin"), "new contents"}}));

    // In parts through the device, past the write buffer.
    QByteArray const large(100 * 1024, 'x');
    {
        AtomicFile file(target);
        QVERIFY(file.open());
        QCOMPARE(file.device()->write("head"), qint64(4));
        QCOMPARE(file.device()->write(large), qint64(large.size()));
        // The file is replaced only on commit; errorString is printed if that fails.
        QVERIFY2(file.commit(), qPrintable(file.errorString()));
    }
    QCOMPARE(snapshot(folder), (QMap<QString, QByteArray>{{QStringLiteral("data.bin"), "head" + large}}));

    // Dropped without a commit: the old file stays.
    {
        // Destroyed without a commit: the written bytes must go and the committed file must stay.
        AtomicFile dropped(target);
        QVERIFY(dropped.open());
        dropped.device()->write("partial");
    }
    QCOMPARE(snapshot(folder), (QMap<QString, QByteArray>{{QStringLiteral("data.bin"), "head" + large}}));

    // Never opened, so its commit fails with a message naming the target.
    AtomicFile never(target);
    QVERIFY(!never.commit());
    QVERIFY2(never.errorString().contains(target), qPrintable(never.errorString()));
}

// The tester's case: everything sits in the write buffer and only the final
// flush meets the full disk. The temporary file goes at once, not when the
// object goes.
void tst_HostServices::atomicFileFailureRemovesTemporaryAtOnce()
{
    QString const folder = m_dir->filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(folder));
    QString const target = QDir(folder).filePath(QStringLiteral("data.bin"));
    QVERIFY(writeFile(target, "old"));
    auto const before = snapshot(folder);

    AtomicFile file(target);
    QVERIFY(file.open());
    {
        // 16 bytes, so the buffered 200 cannot be flushed; the write itself still reports all 200
        // bytes taken.
        FileSizeLimit const full(16);
        QCOMPARE(file.device()->write(QByteArray(200, 'n')), qint64(200)); // buffered
        QVERIFY(!file.commit());
    }
    QVERIFY2(file.errorString().contains(target), qPrintable(file.errorString()));
    // The file object still exists here, yet the folder is already as before: the old file is
    // intact and the temporary file is gone.
    QCOMPARE(snapshot(folder), before);
}

void tst_HostServices::printReplacesOlderPrintWhole()
{
    QString const folder = m_dir->filePath(QStringLiteral("print"));
    QVERIFY(QDir().mkpath(folder));
    QString const target = QDir(folder).filePath(QStringLiteral("Calibration.pdf"));
    // An older print under the same name must be replaced whole.
    QVERIFY(writeFile(target, subjectRow(Subject::PdfPrint).oldContents));

    QString error;
    QVERIFY2(PrintService::renderPdf(sampleForm(), target, &error), qPrintable(error));
    QByteArray const pdf = readFile(target);
    QVERIFY(pdf.startsWith("%PDF"));
    // A PDF ends with %%EOF, so a cut-short file fails this check.
    QVERIFY(pdf.trimmed().endsWith("%%EOF"));
    // Only the print itself is in the folder, no temporary file beside it.
    QCOMPARE(snapshot(folder).keys(), QStringList{QStringLiteral("Calibration.pdf")});
}

// ---- parameters ------------------------------------------------------------

void tst_HostServices::parameterReachesOnlyActiveRegistered_data()
{
    // Whether the receiver registered for the voltage range, whether it is active, which parameter
    // changes, and whether the receiver is told.
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("changed");
    QTest::addColumn<bool>("heard");

    QTest::newRow("registered and active") << true << true << int(ParamVoltageRange) << true;
    QTest::newRow("inactive") << true << false << int(ParamVoltageRange) << false;
    QTest::newRow("not registered") << false << true << int(ParamVoltageRange) << false;
    // Registered for the voltage range, but another parameter changes.
    QTest::newRow("other parameter") << true << true << int(ParamDcMax) << false;
}

void tst_HostServices::parameterReachesOnlyActiveRegistered()
{
    QFETCH(bool, registered);
    QFETCH(bool, active);
    QFETCH(int, changed);
    QFETCH(bool, heard);

    RecordingReceiver receiver;
    QVERIFY(receiver.initialize(m_registry.get()));
    if (registered)
        receiver.registerParameter(ParamVoltageRange);
    receiver.setActive(active);
    // The service announces every set, whoever is told.
    QSignalSpy set(m_parameters.data(), &ParameterService::parameterSet);

    // 320 is the value every row sets, and the value every row then reads.
    m_parameters->setParameter(Parameters(changed), 320);

    QCOMPARE(set.count(), 1);
    // Only the registered, active receiver of the changed parameter sees exactly one change.
    QList<Change> const expected = heard ? QList<Change>{{changed, 320}} : QList<Change>();
    QCOMPARE(receiver.changes, expected);
    // Whether told or not, every receiver reads the current value.
    QCOMPARE(receiver.getParameter(Parameters(changed), -1), 320LL);
}

void tst_HostServices::parameterServiceModeSwitch()
{
    RecordingReceiver receiver;
    QVERIFY(receiver.initialize(m_registry.get()));
    receiver.registerParameter(ParamServiceMode);
    receiver.setActive(true);

    // 1 then 0 reach enabledService as true then false.
    m_parameters->setParameter(ParamServiceMode, 1);
    m_parameters->setParameter(ParamServiceMode, 0);
    // After unregistering, the third set is not seen, yet reading the parameter still gives 1.
    receiver.unregisterParameter(ParamServiceMode);
    m_parameters->setParameter(ParamServiceMode, 1);

    QCOMPARE(receiver.serviceModes, (QList<bool>{true, false}));
    QCOMPARE(receiver.getParameter(ParamServiceMode, 0), 1LL);
}

void tst_HostServices::parameterReadsWithoutService()
{
    RecordingReceiver noControl;
    // Without a registry initialize fails; reads then return the default given.
    QVERIFY(!noControl.initialize(nullptr));
    QCOMPARE(noControl.getParameter(ParamServiceMode, 42), 42LL);

    ModuleRegistry emptyRegistry;
    RecordingReceiver noService;
    // A registry with no parameter service also fails; registering still works without crashing
    // and reads still return the default.
    QVERIFY(!noService.initialize(&emptyRegistry));
    noService.registerParameter(ParamServiceMode);
    QCOMPARE(noService.getParameter(ParamServiceMode, 42), 42LL);
}

void tst_HostServices::parameterReceiverMayDropAnotherWhileTold()
{
    // Both on the heap, so the first can delete the second while the service is telling receivers.
    auto* first = new RecordingReceiver;
    auto* second = new RecordingReceiver;
    for (RecordingReceiver* receiver : {first, second}) {
        QVERIFY(receiver->initialize(m_registry.get()));
        receiver->registerParameter(ParamServiceMode);
        receiver->setActive(true);
    }
    // second is captured by reference, so the null it is set to shows the hook ran and deleted it.
    first->onChange = [&second]() {
        delete second;
        second = nullptr;
    };

    // Whatever order the service uses, it must not tell a receiver deleted during this call; the
    // first is told once.
    m_parameters->setParameter(ParamServiceMode, 1);

    QVERIFY(second == nullptr);
    QCOMPARE(first->serviceModes, QList<bool>{true});
    delete first;
}

void tst_HostServices::parameterDestructionOrder_data()
{
    // Which goes first: the parameter service or one of the two receivers.
    QTest::addColumn<bool>("serviceFirst");
    QTest::newRow("receiver goes first") << false;
    QTest::newRow("service goes first") << true;
}

void tst_HostServices::parameterDestructionOrder()
{
    QFETCH(bool, serviceFirst);

    // Deleted during the test; stays is destroyed at the end of the function.
    auto* gone = new RecordingReceiver;
    RecordingReceiver stays;
    for (RecordingReceiver* receiver : {gone, &stays}) {
        QVERIFY(receiver->initialize(m_registry.get()));
        receiver->registerParameter(ParamServiceMode);
        receiver->setActive(true);
    }
    m_parameters->setParameter(ParamServiceMode, 1);

    if (serviceFirst) {
        // With the service gone, reads return the default 9, and registering, unregistering and
        // deleting a receiver must not touch it; the QPointer is then null for cleanup.
        delete m_parameters.data();
        QCOMPARE(stays.getParameter(ParamServiceMode, 9), 9LL);
        stays.registerParameter(ParamDcMax);
        stays.unregisterParameter(ParamServiceMode);
        delete gone;
    } else {
        // With one receiver gone, the next set reaches only the one that stays, which now has both
        // switches.
        delete gone;
        m_parameters->setParameter(ParamServiceMode, 0);
        QCOMPARE(stays.serviceModes, (QList<bool>{true, false}));
    }
}

// ---- state machine ---------------------------------------------------------

void tst_HostServices::stateChangesReachEveryRegisteredEvent()
{
    // Set before the event initializes, so the current state read after initialize is 1.
    m_machine->setState(1);
    RecordingStateEvent registered;
    RecordingStateEvent notRegistered;
    QVERIFY(registered.initialize(m_registry.get()));
    QVERIFY(notRegistered.initialize(m_registry.get()));
    QCOMPARE(registered.getCurrentState(), 1);
    // Registered twice, yet each change arrives once: the list is {3, 7}, not {3, 3, 7, 7}.
    registered.registerStateEvent();
    registered.registerStateEvent();
    QSignalSpy changed(m_machine.data(), &StateMachine::stateChanged);

    m_machine->setState(3);
    m_machine->setState(7);
    // Unregistered, the third change is not seen, though the machine still signals it.
    registered.unregisterStateEvent();
    m_machine->setState(3);

    QCOMPARE(registered.changes, (QList<int>{3, 7}));
    QCOMPARE(registered.getCurrentState(), 7);
    QVERIFY(notRegistered.changes.isEmpty());
    QCOMPARE(changed.count(), 3);
    // The second signal carries the old then the new state: 3 then 7.
    QCOMPARE(changed.at(1), (QVariantList{3, 7}));

    RecordingStateEvent noMachine;
    // Without a registry initialize fails; registering and later changes do nothing.
    QVERIFY(!noMachine.initialize(nullptr));
    noMachine.registerStateEvent();
    m_machine->setState(4);
    QVERIFY(noMachine.changes.isEmpty());
}

void tst_HostServices::stateReachedHookQueuedWithOldState()
{
    HookTarget target;
    RecordingStateEvent event;
    QVERIFY(event.initialize(m_registry.get()));
    event.registerStateEvent();
    // The hook for reaching 3 is set twice with differently spaced signatures; both name the same
    // method, so it is called once.
    event.setMetaMethodForReachedState(3, &target, "Prepared(QVariant)");
    // Set again by a second start: still one call per reached state.
    event.setMetaMethodForReachedState(3, &target, "Prepared( QVariant )");

    m_machine->setState(7);
    m_machine->setState(3);
    QVERIFY(target.prepared.isEmpty()); // queued, never inside the state change
    m_machine->setState(5);

    // QTRY_COMPARE spins the event loop, which delivers the queued call; it carries 7, the state
    // left when 3 was reached.
    QTRY_COMPARE(target.prepared.size(), 1);
    QCOMPARE(target.prepared.first().toInt(), 7);
    // The requested-state hook was never set, so it never runs.
    QVERIFY(target.requested.isEmpty());
}

void tst_HostServices::stateRequestedHook()
{
    HookTarget target;
    RecordingStateEvent event;
    QVERIFY(event.initialize(m_registry.get()));
    event.registerStateEvent();
    // Both hooks for 3: one when 3 is requested, one when it is reached.
    event.setMetaMethodForRequestedState(3, &target, "Requested(QVariant)");
    event.setMetaMethodForReachedState(3, &target, "Prepared(QVariant)");

    m_machine->setState(2);
    // Requesting 3 from 2 leads to both hooks, each given 2, and the machine ends in 3.
    m_machine->requestState(3);

    QTRY_COMPARE(target.requested.size(), 1);
    QTRY_COMPARE(target.prepared.size(), 1);
    QCOMPARE(target.requested.first().toInt(), 2);
    QCOMPARE(target.prepared.first().toInt(), 2);
    QCOMPARE(m_machine->getState(), 3);
    // The event saw the change to 2 and then the change to 3.
    QCOMPARE(event.changes, (QList<int>{2, 3}));
}

void tst_HostServices::stateHooksRemovedOrTargetGone()
{
    HookTarget kept;
    // Hook target for 3, deleted before 3 is reached.
    auto* gone = new HookTarget;
    RecordingStateEvent event;
    QVERIFY(event.initialize(m_registry.get()));
    event.registerStateEvent();
    event.setMetaMethodForReachedState(3, gone, "Prepared(QVariant)");
    event.setMetaMethodForReachedState(4, &kept, "Prepared(QVariant)");

    delete gone;
    m_machine->setState(3); // the target is gone: nothing is invoked
    // All hooks are removed, so reaching 4 calls nothing on kept.
    event.removeMetaMethods();
    m_machine->setState(4);
    QCoreApplication::sendPostedEvents(); // delivers any wrongly queued call

    QVERIFY(kept.prepared.isEmpty());
    // Hooks are gone, yet both changes were still recorded.
    QCOMPARE(event.changes, (QList<int>{3, 4}));
}

void tst_HostServices::stateDestructionOrder_data()
{
    // Which goes first: the state machine or one of the two state events.
    QTest::addColumn<bool>("machineFirst");
    QTest::newRow("event goes first") << false;
    QTest::newRow("machine goes first") << true;
}

void tst_HostServices::stateDestructionOrder()
{
    QFETCH(bool, machineFirst);

    HookTarget target;
    auto* gone = new RecordingStateEvent;
    RecordingStateEvent stays;
    // Both events register and set the same hook for 3 on the same target.
    for (RecordingStateEvent* event : {gone, &stays}) {
        QVERIFY(event->initialize(m_registry.get()));
        event->registerStateEvent();
        event->setMetaMethodForReachedState(3, &target, "Prepared(QVariant)");
    }

    if (machineFirst) {
        // With the machine gone, unregistering, registering and deleting an event must not reach
        // it; the current state then reads 0.
        delete m_machine.data();
        stays.unregisterStateEvent();
        stays.registerStateEvent();
        delete gone;
        QCOMPARE(stays.getCurrentState(), 0);
    } else {
        // With one event gone only the other is told, and only its hook runs: one call on the
        // target.
        delete gone;
        m_machine->setState(3);
        QCOMPARE(stays.changes, QList<int>{3});
        QTRY_COMPARE(target.prepared.size(), 1);
    }
}

// ---- module registry -------------------------------------------------------

void tst_HostServices::registryRules_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("nullName");
    // Index into the modules array built in the test.
    QTest::addColumn<int>("module"); // 0 none, 1 the present one, 2 another
    QTest::addColumn<bool>("accepted");

    QTest::newRow("new name") << QByteArray("ILon") << false << 2 << true;
    // The same module under the name it already has is accepted again.
    QTest::newRow("same module again") << QByteArray("IStatemachine") << false << 1 << true;
    QTest::newRow("name taken by another") << QByteArray("IStatemachine") << false << 2 << false;
    QTest::newRow("null name") << QByteArray() << true << 2 << false;
    // Not null, but empty, is rejected as well.
    QTest::newRow("empty name") << QByteArray("") << false << 2 << false;
    QTest::newRow("null module") << QByteArray("ILon") << false << 0 << false;
}

void tst_HostServices::registryRules()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, nullName);
    QFETCH(int, module);
    QFETCH(bool, accepted);

    // A second module to register; it lives only for this row.
    PrintService other;
    IModule* const modules[] = {nullptr, m_machine.data(), &other};
    // The null-name row passes a null pointer; the empty-name row passes a pointer to an empty
    // string.
    char const* const key = nullName ? nullptr : name.constData();

    QCOMPARE(m_registry->registerModule(key, modules[module]), accepted);

    // The entry made in init is unchanged in every row, even after a rejected attempt to take its
    // name.
    QCOMPARE(m_registry->getModule("IStatemachine"), static_cast<IModule*>(m_machine.data()));
    if (accepted)
        QCOMPARE(m_registry->getModule(key), modules[module]);
    else if (!nullName && name != "IStatemachine")
        QVERIFY(m_registry->getModule(key) == nullptr);
    // A null name finds nothing.
    QVERIFY(m_registry->getModule(nullptr) == nullptr);
    // What a module finds is usable through its interface.
    QVERIFY(dynamic_cast<IStatemachine*>(m_registry->getModule("IStatemachine")) != nullptr);
}

// ---- print and system services ---------------------------------------------

void tst_HostServices::printRendersPdfAndFinishes()
{
    PrintService print;
    print.setOutputDirectory(m_dir->filePath(QStringLiteral("print")));
    RecordingResponse response(&print);
    // A bold title at the top left, and below it a date line right-aligned in its box.
    response.form.addLabel(FormLabel(QStringLiteral("Calibration HV Unit"), Point(20, 10), Size(100, 10), true, 12,
                                     FormLabel::AlignLeftTop));
    response.form.addLabel(
        FormLabel(QStringLiteral("01/02/2024, 1:02:03 PM"), Point(130, 20), Size(60, 5), true, 10, FormLabel::AlignRightTop));
    QSignalSpy printed(&print, &PrintService::printed);

    PrintRequest request;
    // The item is named like the request, so the form is asked for under this name.
    request.items.append(PrintItem{QStringLiteral("Calibration_4711"), false, true});
    request.response = &response;
    request.name = QStringLiteral("Calibration_4711");
    // print returns before anything is rendered; the form is asked for and the print finishes
    // later, from the event loop.
    print.print(request);
    QVERIFY(response.formsAsked.isEmpty()); // answered from the event loop

    QTRY_COMPARE(response.finished, QStringList{QStringLiteral("Calibration_4711")});
    QCOMPARE(response.formsAsked, QStringList{QStringLiteral("Calibration_4711")});
    // At the moment of finishing, the service reports Done.
    QCOMPARE(response.resultsSeen, QList<int>{IPrint::ResultDone});
    QCOMPARE(printed.count(), 1);
    QCOMPARE(print.requests().size(), 1);

    QString const file = m_dir->filePath(QStringLiteral("print/Calibration_4711.pdf"));
    QCOMPARE(print.lastFile(), file);
    QByteArray const pdf = readFile(file);
    QVERIFY(pdf.startsWith("%PDF"));
    // More than 1000 bytes, a rough sign the page carries rendered content; the size is printed if
    // not.
    QVERIFY2(pdf.size() > 1000, QByteArray::number(pdf.size()).constData());
    // A4 portrait: 210 x 297 mm are 595 x 842 points.
    int const boxAt = pdf.indexOf("/MediaBox");
    QVERIFY(boxAt >= 0);
    // The first MediaBox is read from the next 64 bytes; sizes may carry decimals, hence the
    // dotted numbers and qRound.
    QRegularExpressionMatch const box = QRegularExpression(QStringLiteral("^/MediaBox \\[\\s*0 0 ([\\d.]+) ([\\d.]+)\\s*\\]"))
                                            .match(QString::fromLatin1(pdf.mid(boxAt, 64)));
    QVERIFY(box.hasMatch());
    QCOMPARE(qRound(box.captured(1).toDouble()), 595);
    QCOMPARE(qRound(box.captured(2).toDouble()), 842);
}

// Ligatures ("ff" in "Offset") would leave the sheet's text unfindable in a PDF reader.
void tst_HostServices::printedTextIsSearchable()
{
    QString const pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The check needs an external text extractor; without one the test is skipped, not failed.
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed");
    Form form;
    form.addLabel(FormLabel(QStringLiteral("U-nom Offset"), Point(25, 40), Size(60, 5), false, 10,
                            FormLabel::AlignLeftTop));
    form.addLabel(FormLabel(QStringLiteral("Calibration HV Unit"), Point(20, 10), Size(100, 10), true, 12,
                            FormLabel::AlignLeftTop));
    QString const file = m_dir->filePath(QStringLiteral("Calibration.pdf"));
    QVERIFY(PrintService::renderPdf(form, file));

    QProcess extract;
    // The dash makes pdftotext print the text to standard output instead of writing a file.
    extract.start(pdftotext, {file, QStringLiteral("-")});
    QVERIFY(extract.waitForFinished());
    QCOMPARE(extract.exitCode(), 0);
    QString const text = QString::fromUtf8(extract.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("U-nom Offset")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Calibration HV Unit")), qPrintable(text));
}

void tst_HostServices::printPlacesLabelsInMillimetres()
{
    Form form;
    // Two labels with wide letters in 100 mm boxes: the first bold and left-aligned, the second
    // plain and right-aligned.
    form.addLabel(FormLabel(QStringLiteral("WWWW"), Point(20, 10), Size(100, 10), true, 12, FormLabel::AlignLeftTop));
    form.addLabel(FormLabel(QStringLiteral("WWWW"), Point(20, 40), Size(100, 10), false, 12, FormLabel::AlignRightTop));

    // 150 dpi is 150 / 25.4 ≈ 5.906 dots per millimetre.
    double const dotsPerMm = 150 / 25.4;
    // A4 at that resolution: 210 × 5.906 ≈ 1240 and 297 × 5.906 ≈ 1754 pixels.
    QImage page(qRound(210 * dotsPerMm), qRound(297 * dotsPerMm), QImage::Format_RGB32);
    // The image reports the same resolution, about 5906 dots per metre, so a painter on it works
    // at 150 dpi.
    page.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    page.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setPen(Qt::black);
        // paintForm places labels by the scale given, so each millimetre in the form becomes 5.906
        // pixels here.
        PrintService::paintForm(painter, form, dotsPerMm);
    }

    // Left label: ink at the left end of its box, none at the right end.
    QVERIFY(inkIn(page, dotsPerMm, QRectF(20, 10, 15, 10)) > 0);
    QCOMPARE(inkIn(page, dotsPerMm, QRectF(90, 10, 30, 10)), 0);
    // Right label: the other way round.
    QCOMPARE(inkIn(page, dotsPerMm, QRectF(20, 40, 30, 10)), 0);
    QVERIFY(inkIn(page, dotsPerMm, QRectF(105, 40, 15, 10)) > 0);
    // Nothing outside the two boxes.
    QCOMPARE(inkIn(page, dotsPerMm, QRectF(0, 0, 210, 9.5)), 0);
    QCOMPARE(inkIn(page, dotsPerMm, QRectF(0, 22, 210, 17)), 0);
    QCOMPARE(inkIn(page, dotsPerMm, QRectF(0, 52, 210, 240)), 0);
}

void tst_HostServices::printForcedResultSkipsRendering()
{
    PrintService print;
    print.setOutputDirectory(m_dir->filePath(QStringLiteral("print")));
    RecordingResponse response(&print);
    PrintRequest request;
    request.response = &response;
    request.name = QStringLiteral("Calibration");

    // The next print ends with Busy instead of rendering, so no form is asked for and no file is
    // written.
    print.setNextResult(IPrint::ResultBusy);
    print.print(request);
    QTRY_COMPARE(response.resultsSeen, QList<int>{IPrint::ResultBusy});
    QVERIFY(response.formsAsked.isEmpty());
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("print/Calibration.pdf"))));

    // The forced result holds for one print only.
    print.print(request);
    // The second print renders normally and ends with Done.
    QTRY_COMPARE(response.resultsSeen, (QList<int>{IPrint::ResultBusy, IPrint::ResultDone}));
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("print/Calibration.pdf"))));
}

void tst_HostServices::printWriteFailureReported()
{
    // A plain file is given as the output folder, so no PDF can be written into it.
    QString const blocker = m_dir->filePath(QStringLiteral("not-a-folder"));
    QVERIFY(writeFile(blocker, "x"));
    PrintService print;
    print.setOutputDirectory(blocker);
    RecordingResponse response(&print);
    QSignalSpy printed(&print, &PrintService::printed);

    PrintRequest request;
    request.response = &response;
    request.name = QStringLiteral("Calibration");
    print.print(request);
    QTRY_COMPARE(response.finished.size(), 1);
    // The failure is reported as a result of its own, neither Done nor Busy.
    QVERIFY(response.resultsSeen.first() != IPrint::ResultDone);
    QVERIFY(response.resultsSeen.first() != IPrint::ResultBusy);

    // A request without anyone to answer still ends.
    request.response = nullptr;
    print.setOutputDirectory(m_dir->filePath(QStringLiteral("print")));
    print.print(request);
    // With no response, the print still ends and is signalled; the second signal's second argument
    // is Done.
    QTRY_COMPARE(printed.count(), 2);
    QCOMPARE(printed.at(1).at(1).toInt(), int(IPrint::ResultDone));
}

void tst_HostServices::printKeepsFileInsideOutputFolder()
{
    PrintService print;
    QString const folder = m_dir->filePath(QStringLiteral("print"));
    print.setOutputDirectory(folder);
    RecordingResponse response(&print);
    PrintRequest request;
    request.response = &response;
    // A name with .. and slashes must not make the file land outside the output folder.
    request.name = QStringLiteral("Calibration_../../SN/1");

    print.print(request);
    QTRY_COMPARE(response.resultsSeen, QList<int>{IPrint::ResultDone});
    QCOMPARE(response.finished, QStringList{request.name}); // the caller's name comes back unchanged
    // The file sits directly in the output folder.
    QCOMPARE(QFileInfo(print.lastFile()).absolutePath(), QDir(folder).absolutePath());
    QVERIFY(QFile::exists(print.lastFile()));
}

void tst_HostServices::systemCopiesToStick()
{
    QString const source = m_dir->filePath(QStringLiteral("print"));
    QString const stick = m_dir->filePath(QStringLiteral("stick"));
    QVERIFY(QDir().mkpath(source));
    QVERIFY(QDir().mkpath(stick));
    QVERIFY(writeFile(source + QStringLiteral("/Calibration.pdf"), "%PDF new"));
    // The older stick copy is longer, so any of its bytes left after the copy would show.
    QVERIFY(writeFile(stick + QStringLiteral("/Calibration.pdf"), "%PDF old, longer than the new one"));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("notes.txt")), "notes"));

    SystemService system;
    system.setFileDirectory(source);
    system.setStickDirectory(stick);
    QSignalSpy handled(&system, &SystemService::filesHandled);

    // A relative name comes from the print folder; an absolute one from where it says.
    system.handleFiles({QStringLiteral("Calibration.pdf"), QStringLiteral("Missing.pdf"),
                        m_dir->filePath(QStringLiteral("notes.txt"))},
                       true);

    QStringList const copies{stick + QStringLiteral("/Calibration.pdf"), stick + QStringLiteral("/notes.txt")};
    // One signal for the whole call, listing only the copies made, in the order the names were
    // given.
    QCOMPARE(handled.count(), 1);
    QCOMPARE(handled.first().first().toStringList(), copies);
    QCOMPARE(system.handledFiles(), copies);
    // The stick copy holds the new bytes only.
    QCOMPARE(readFile(copies.at(0)), QByteArray("%PDF new"));
    QCOMPARE(readFile(copies.at(1)), QByteArray("notes"));
    QVERIFY(!QFile::exists(stick + QStringLiteral("/Missing.pdf")));

    system.handleFiles({QStringLiteral("Missing.pdf")}, true);
    // A call in which nothing could be copied sends no signal.
    QCOMPARE(handled.count(), 1);
    // What could not be copied is said, not passed over.
    QCOMPARE(system.failedFiles(), (QStringList{"Missing.pdf", "Missing.pdf"}));
}

// The module hands on the document name + ".pdf"; a serial number may hold
// characters the print service had to replace in the file name.
void tst_HostServices::systemFindsThePrintUnderItsDocumentName()
{
    QString const folder = m_dir->filePath(QStringLiteral("print"));
    QString const stick = m_dir->filePath(QStringLiteral("stick"));
    // Not linked: the system service must find the print without asking the print service.
    PrintToStick bench(folder, stick, false);
    PrintService& print = bench.print;
    SystemService& system = bench.system;
    QSignalSpy failed(&system, &SystemService::handlingFailed);

    RecordingResponse response(&print);
    PrintRequest request;
    request.response = &response;
    // The slash and colon cannot stay in a file name, so the file is saved under another name than
    // the document.
    request.name = QStringLiteral("Calibration_SN/12:3");
    print.print(request);
    QTRY_COMPARE(response.resultsSeen, QList<int>{IPrint::ResultDone});

    // The document name plus .pdf is all it is given, as the module hands it on.
    system.handleFiles({request.name + QStringLiteral(".pdf")}, true);
    QCOMPARE(system.handledFiles().size(), 1);
    // The stick copy has the print's bytes and lies directly in the stick folder.
    QCOMPARE(readFile(system.handledFiles().first()), readFile(print.lastFile()));
    QCOMPARE(QFileInfo(system.handledFiles().first()).absolutePath(), QDir(stick).absolutePath());
    QCOMPARE(failed.count(), 0);

    // A relative name never reaches outside the print folder.
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("outside.pdf")), "%PDF"));
    // The name leads one folder up to a real file, yet it is refused and reported by name.
    system.handleFiles({QStringLiteral("../outside.pdf")}, true);
    QCOMPARE(system.handledFiles().size(), 1);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toStringList(), QStringList{"../outside.pdf"});
}

// A later print of the same document never replaces an earlier one, nor
// anything else that holds its name (a link is neither followed nor replaced).
void tst_HostServices::printKeepsEveryPrintUnderANameOfItsOwn()
{
    QString const folder = m_dir->filePath(QStringLiteral("print"));
    QVERIFY(QDir().mkpath(folder));
    QString const elsewhere = m_dir->filePath(QStringLiteral("elsewhere.txt"));
    QVERIFY(writeFile(elsewhere, "not a print"));
    // Calibration-2.pdf is a link to a file outside the print folder.
    QVERIFY(QFile::link(elsewhere, QDir(folder).filePath(QStringLiteral("Calibration-2.pdf"))));
    // Calibration-3.pdf is a link whose target does not exist.
    QVERIFY(QFile::link(
        m_dir->filePath(QStringLiteral("missing.txt")), QDir(folder).filePath(QStringLiteral("Calibration-3.pdf"))));

    PrintService print;
    print.setOutputDirectory(folder);
    RecordingResponse response(&print);
    PrintRequest request;
    request.response = &response;
    request.name = QStringLiteral("Calibration");
    QStringList names;
    QList<QByteArray> prints;
    // Three prints of one document, each form with its own text, so the files can be told apart.
    for (int round = 1; round <= 3; ++round) {
        response.form = Form();
        response.form.addLabel(FormLabel(
            QStringLiteral("Print %1").arg(round), Point(20, 10), Size(100, 10), true, 12, FormLabel::AlignLeftTop));
        print.print(request);
        // QTRY waits until this round's print has finished.
        QTRY_COMPARE(response.resultsSeen.size(), round);
        QCOMPARE(response.resultsSeen.last(), int(IPrint::ResultDone));
        QCOMPARE(QFileInfo(print.lastFile()).absolutePath(), QFileInfo(folder).absoluteFilePath());
        names << QFileInfo(print.lastFile()).fileName();
        prints << readFile(print.lastFile());
    }
    // The plain name is free for the first print; 2 and 3 are held by the links, even the broken
    // one, so the next prints get 4 and 5.
    QCOMPARE(names, (QStringList{"Calibration.pdf", "Calibration-4.pdf", "Calibration-5.pdf"}));
    for (int i = 0; i < names.size(); ++i) {
        QVERIFY(prints.at(i).startsWith("%PDF"));
        QCOMPARE(readFile(QDir(folder).filePath(names.at(i))), prints.at(i));
    }
    // The later prints each hold their own text.
    QVERIFY(prints.at(1) != prints.at(2));
    // The link was not followed: the file it points to is unchanged and the missing target was not
    // created.
    QCOMPARE(readFile(elsewhere), QByteArray("not a print"));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("missing.txt"))));
    // Nothing else is left in the folder.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList{
            "Calibration-2.pdf", "Calibration-3.pdf", "Calibration-4.pdf", "Calibration-5.pdf", "Calibration.pdf"}));
}

// A serial number of any length gives a print: the name taken from it is
// shortened to what a file name may hold, and the stick copy has the same name.
void tst_HostServices::printOfALongDocumentName_data()
{
    QTest::addColumn<QString>("name");
    // An empty expected name means only a length limit and a prefix are checked.
    QTest::addColumn<QString>("fileName"); // empty: shortened, starting with the name

    QTest::newRow("ordinary serial") << QStringLiteral("Calibration_SN 4711")
                                     << QStringLiteral("Calibration_SN 4711.pdf");
    // 312 characters, each one UTF-8 byte.
    QTest::newRow("300 letters") << QStringLiteral("Calibration_") + QString(300, QLatin1Char('S')) << QString();
    // 300 letters of two UTF-8 bytes each: 600 bytes after the prefix.
    QTest::newRow("300 two-byte letters") << QStringLiteral("Calibration_") + QString(300, QChar(0x00C4)) << QString();
    QString emoji;
    // 100 characters outside the BMP, four UTF-8 bytes each: 400 bytes after the prefix.
    for (int i = 0; i < 100; ++i)
        emoji += QString::fromUcs4(U"\U0001F50C");
    QTest::newRow("100 four-byte letters") << QStringLiteral("Calibration_") + emoji << QString();
}

void tst_HostServices::printOfALongDocumentName()
{
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    QString const folder = m_dir->filePath(QStringLiteral("print"));
    QString const stick = m_dir->filePath(QStringLiteral("stick"));
    // Linked: the system service may ask the print service for the file of a document.
    PrintToStick bench(folder, stick, true);
    PrintService& print = bench.print;
    SystemService& system = bench.system;
    RecordingResponse response(&print);
    response.form = sampleForm();
    // Each finished print is handed on as the document name plus .pdf, as a module would do.
    response.onFinished = [&system](QString const& document) { system.handleFiles({document + ".pdf"}, true); };
    PrintRequest request;
    request.response = &response;
    request.name = name;

    print.print(request);
    QTRY_COMPARE(response.resultsSeen.size(), 1);
    // lastError is printed if the print did not end with Done.
    QVERIFY2(response.resultsSeen.first() == IPrint::ResultDone, qPrintable(print.lastError()));
    QString const printed = QFileInfo(print.lastFile()).fileName();
    if (!fileName.isEmpty()) {
        QCOMPARE(printed, fileName);
    } else {
        // Room is left for a number and a temporary suffix.
        QVERIFY2(printed.toUtf8().size() <= 220, qPrintable(printed));
        // The first 40 characters are all one byte each: the prefix and 28 more letters.
        QVERIFY2(printed.startsWith(name.left(40)), qPrintable(printed));
    }
    // The stick copy has exactly the printed file's name, however it was shortened.
    QCOMPARE(system.handledFiles(), QStringList{QDir(stick).filePath(printed)});
    QCOMPARE(readFile(QDir(stick).filePath(printed)), readFile(print.lastFile()));
}

// The stick keeps one copy under the module's name: the newest print, and
// the older copy only until the newer one is whole. A serial number is text
// from a person: "%1" in it stays as it is.
void tst_HostServices::systemReplacesTheStickCopyWithTheNewestPrint()
{
    QString const folder = m_dir->filePath(QStringLiteral("print"));
    QString const stick = m_dir->filePath(QStringLiteral("stick"));
    PrintToStick bench(folder, stick, true);
    PrintService& print = bench.print;
    SystemService& system = bench.system;
    RecordingResponse response(&print);
    response.onFinished = [&system](QString const& document) { system.handleFiles({document + ".pdf"}, true); };
    PrintRequest request;
    request.response = &response;
    // The slash is replaced in the file name, and %1 must stay as typed, not be treated as a
    // placeholder.
    request.name = QStringLiteral("Calibration_SN/%1");

    for (int round = 1; round <= 2; ++round) {
        response.form = Form();
        response.form.addLabel(FormLabel(
            QStringLiteral("Print %1").arg(round), Point(20, 10), Size(100, 10), true, 12, FormLabel::AlignLeftTop));
        print.print(request);
        QTRY_COMPARE(response.resultsSeen.size(), round);
        // After each round the stick holds one file under the module's name, with no temporary
        // file beside it.
        QCOMPARE(QDir(stick).entryList(QDir::Files | QDir::Hidden), QStringList{"Calibration_SN_%1.pdf"});
        // The stick copy always has the bytes of the newest print.
        QCOMPARE(readFile(QDir(stick).filePath(QStringLiteral("Calibration_SN_%1.pdf"))), readFile(print.lastFile()));
    }
    // The print folder keeps both prints; the second has -2 added to its name.
    QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"Calibration_SN_%1-2.pdf", "Calibration_SN_%1.pdf"}));

    // A stick that is the print folder itself already holds every print.
    system.setStickDirectory(folder);
    system.handleFiles({request.name + QStringLiteral(".pdf")}, true);
    QCOMPARE(system.handledFiles().last(), print.lastFile());
    // The older print was not overwritten by the newer: the two files still differ.
    QVERIFY(readFile(QDir(folder).filePath(QStringLiteral("Calibration_SN_%1.pdf")))
        != readFile(QDir(folder).filePath(QStringLiteral("Calibration_SN_%1-2.pdf"))));
}

void tst_HostServices::systemKeepsTheOldCopyWhenTheNewDoesNotFit()
{
    QString const folder = m_dir->filePath(QStringLiteral("print"));
    QString const stick = m_dir->filePath(QStringLiteral("stick"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(stick));
    // 8197 bytes, far more than the 1024-byte limit below.
    QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("Calibration.pdf")), "%PDF " + QByteArray(8192, 'n')));
    QByteArray const old("%PDF the older copy\n");
    QVERIFY(writeFile(QDir(stick).filePath(QStringLiteral("Calibration.pdf")), old));
    SystemService system;
    system.setFileDirectory(folder);
    system.setStickDirectory(stick);
    QSignalSpy failed(&system, &SystemService::handlingFailed);
    auto const before = snapshot(stick);
    {
        // The copy cannot be completed within 1024 bytes.
        FileSizeLimit const full(1024);
        system.handleFiles({QStringLiteral("Calibration.pdf")}, true);
    }
    // The stick is byte for byte as before: the older copy stays and nothing else is left.
    QCOMPARE(snapshot(stick), before);
    QCOMPARE(failed.count(), 1);
    QVERIFY(system.handledFiles().isEmpty());
    // The message names the stick copy's path and the EFBIG error; the message is printed if not.
    QVERIFY2(system.lastError().contains(QDir(stick).filePath(QStringLiteral("Calibration.pdf")))
            && system.lastError().contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
        qPrintable(system.lastError()));
}

void tst_HostServices::recordFilesNeverGoThroughALink()
{
    QString const elsewhere = m_dir->filePath(QStringLiteral("elsewhere.txt"));
    QVERIFY(writeFile(elsewhere, "kept\n"));
    QString const link = m_dir->filePath(QStringLiteral("journal.jsonl"));
    // journal.jsonl is a link to an ordinary file.
    QVERIFY(QFile::link(elsewhere, link));

    // A name that is taken, a link included, is never made again.
    bool taken = false;
    // A non-empty returned text means failure; taken reports that the name is already in use.
    QVERIFY(!AppendFile::createNew(link, &taken).isEmpty());
    QVERIFY(taken);
    // A record file refuses a link put in its place; the log follows one.
    QVERIFY(!AppendFile::appendLine(link, "line\n", AppendFile::Links::Refuse).isEmpty());
    QCOMPARE(readFile(elsewhere), QByteArray("kept\n"));
    // Without that argument the append follows the link and adds the line to the file it points
    // to.
    QVERIFY(AppendFile::appendLine(link, "line\n").isEmpty());
    QCOMPARE(readFile(elsewhere), QByteArray("kept\nline\n"));

    QString const fresh = m_dir->filePath(QStringLiteral("fresh.jsonl"));
    // A free name is created and taken stays false.
    QVERIFY(AppendFile::createNew(fresh, &taken).isEmpty());
    QVERIFY(!taken);
    QVERIFY(AppendFile::appendLine(fresh, "line\n", AppendFile::Links::Refuse).isEmpty());
    QCOMPARE(readFile(fresh), QByteArray("line\n"));
}

// Qt Test's main creates the application object; its event loop, spun by the QTRY_ checks,
// delivers the queued hook calls and the print service's work.
QTEST_MAIN(tst_HostServices)
#include "tst_hostservices.moc"
