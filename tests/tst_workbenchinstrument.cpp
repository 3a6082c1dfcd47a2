// The Instrument panel of the workbench's window: the simulator's faults
// switched while the module runs, and a switch to another instrument, which
// starts the module again on it with its own node memory file.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "app/HostEnvironment.h"
#include "app/modules/DialogDriver.h"
#include "app/window/ProfilePanel.h"
#include "app/window/WorkbenchWindow.h"
#include "host/MenuSegment.h"
#include "host/MenuStrip.h"
#include "host/NVData.h"
#include "sim/NodeMemoryFile.h"
#include "support/WorkbenchProcess.h"

namespace {

// The start profile is the one init sets the host up on; the other profile is where the switch
// tests move, and its node memory file is expected as nt9.json in the same folder as bench.json.
QString const kStartProfile = QStringLiteral("nt3-full");
QString const kOtherProfile = QStringLiteral("nt9");
// The PSU of the starting instrument: polled here, written one below.
constexpr unsigned short kPsuPoll = 0x127B;
constexpr unsigned short kPsuWrite = 0x127A;
// The VLF node of the other instrument.
constexpr unsigned short kVlfPoll = 0x1C75;
// The default wait for the simulator to fall idle after a poll, and also how long
// answerNextQuestion looks for a message box before it gives up without clicking.
constexpr int kAnswerMs = 5000;

// These are the three rows of faultSwitchesTakeEffectAtOnce. Each is carried through the data
// table as an int and chosen again in flip's switch.
enum Fault
{
    Loss,
    ShortAnswers,
    Latency
};

// Returns the profile that a node memory file names or, if the file cannot be read, the read
// error, so a QCOMPARE against a profile name fails and prints the reason.
QString profileOfFile(QString const& path)
{
    NodeMemoryFile::Contents contents;
    QString error;
    return NodeMemoryFile::read(path, &contents, &error) ? contents.profile : error;
}

// Answers the next message box the way a person would, once it shows.
void answerNextQuestion(QMessageBox::StandardButton answer)
{
    // Both objects are on the heap because they must outlive this call; the lambda frees them
    // itself once it has answered or given up.
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    // Every 10 ms this looks for an active modal QMessageBox. With none yet and less than
    // kAnswerMs gone, it waits on. Otherwise it clicks the answer if the box has that button, then
    // stops either way. It must be armed before the click that opens the box: a modal box runs its
    // own event loop, and this timer's timeouts still arrive inside it.
    QObject::connect(timer, &QTimer::timeout, [timer, clock, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr && clock->elapsed() < kAnswerMs)
            return;
        if (box != nullptr && box->button(answer) != nullptr)
            box->button(answer)->click();
        timer->stop();
        timer->deleteLater();
        delete clock;
    });
    timer->start(10);
}

} // namespace

class tst_WorkbenchInstrument : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void faultSwitchesTakeEffectAtOnce_data();
    void faultSwitchesTakeEffectAtOnce();
    void theWheelScrollsThePanelWithoutChangingAFault();
    void refusedWritesFollowTheSwitchAndAreJournalled();
    void aBrokenServiceLogKeepsWritesRefusedWhateverTheSwitch();
    void switchingTheProfileStartsTheModuleOnTheOtherInstrument();
    void anOpenSessionIsAskedAboutAndEndedFirst();
    void aSwitchThatCannotBeMadeLeavesTheInstrumentRunning_data();
    void aSwitchThatCannotBeMadeLeavesTheInstrumentRunning();

private:
    // Every file a test uses lies in its own temporary folder, which is made anew in init.
    QString path(QString const& name) const { return m_dir->filePath(name); }
    // Finds a panel widget by its object name. qFatal ends the whole run at once, so a renamed
    // widget shows up as a named failure rather than a null pointer later.
    template <typename Widget> Widget* child(char const* name) const
    {
        auto* widget = m_panel->findChild<Widget*>(QLatin1String(name));
        if (widget == nullptr)
            qFatal("the Instrument panel has no %s", name);
        return widget;
    }
    // Picks the combo item whose data is the profile name. If the check fails, QCOMPARE returns
    // from choose only, and the calling test goes on already marked failed.
    void choose(QString const& profile) const;
    // A poll of the simulator and what became of it.
    LonSimulator::PollOutcome poll(unsigned short nvId, int waitMs = kAnswerMs) const;

    // One fresh folder for each test function, so no test sees another's node memory, lock,
    // journal or log files.
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<HostEnvironment> m_host;
    QScopedPointer<WorkbenchWindow> m_window;
    // Not owned: it is a child of m_window, and cleanup clears it before the window is destroyed.
    ProfilePanel* m_panel = nullptr;
};

// Starts every test from the same state: host on the start profile with all its files in the
// temporary folder, window shown, module started on the window's menu strip, and the simulator
// idle so no earlier traffic is still in flight.
void tst_WorkbenchInstrument::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // The start profile has to be known to InstrumentProfile, because the result of find is
    // dereferenced without a check.
    m_host.reset(new HostEnvironment(*InstrumentProfile::find(kStartProfile)));
    HostEnvironment::Settings settings;
    settings.pluginFile = QStringLiteral(LONCAL_PLUGIN_PATH);
    // Named not after its profile: the other instruments' files still go beside it.
    settings.instrumentFile = path(QStringLiteral("bench.json"));
    settings.configFile = path(QStringLiteral("config.ini"));
    settings.logFile = path(QStringLiteral("service.log"));
    settings.records = RecordsLocation::sqlite(path(QStringLiteral("records.sqlite")));
    settings.stickDirectory = path(QStringLiteral("stick"));
    settings.outputDirectory = path(QStringLiteral("prints"));
    // A failed QVERIFY2 in init skips the test function, so no test runs against a host that is
    // only half set up.
    QVERIFY2(m_host->setUp(settings), qPrintable(m_host->errorString()));
    m_window.reset(new WorkbenchWindow(*m_host));
    m_window->show();
    // The module is started only after the window exists, since it is given the window's menu
    // strip.
    QVERIFY2(m_host->startModule(m_window->menuStrip()), qPrintable(m_host->errorString()));
    m_panel = m_window->findChild<ProfilePanel*>();
    QVERIFY(m_panel != nullptr);
    QVERIFY(m_host->lon().waitUntilIdle(kAnswerMs));
}

// Tears down in a set order: the host is stopped first, then the window, which was built on the
// host, before the host itself, and the folder last, once nothing holds its files. After the
// deferred deletes are flushed, any top-level widget still around, such as a message box nobody
// answered, fails the test.
void tst_WorkbenchInstrument::cleanup()
{
    if (m_host)
        m_host->stop();
    m_panel = nullptr;
    m_window.reset();
    m_host.reset();
    m_dir.reset();
    HostEnvironment::flushDeferredDeletes();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_WorkbenchInstrument::choose(QString const& profile) const
{
    auto* profiles = child<QComboBox>("instrumentProfile");
    profiles->setCurrentIndex(profiles->findData(profile));
    QCOMPARE(profiles->currentData().toString(), profile);
}

// Clears earlier outcomes, polls once and waits up to waitMs, then reports the first outcome
// recorded. If none was recorded it makes an Unanswered outcome for nvId with its other two fields
// zero, so callers can always compare the kind.
LonSimulator::PollOutcome tst_WorkbenchInstrument::poll(unsigned short nvId, int waitMs) const
{
    LonSimulator& lon = m_host->lon();
    lon.clearPollOutcomes();
    lon.pollNV(nvId);
    lon.waitUntilIdle(waitMs);
    QList<LonSimulator::PollOutcome> const outcomes = lon.pollOutcomes();
    return outcomes.isEmpty() ? LonSimulator::PollOutcome{nvId, LonSimulator::PollOutcome::Unanswered, 0, 0}
                              : outcomes.first();
}

// Each row holds a fault, the kind the next poll must come back as while it is on, and the journal
// line the switch writes. The lines say "were none" because init starts with no faults.
void tst_WorkbenchInstrument::faultSwitchesTakeEffectAtOnce_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("journalled");

    QTest::newRow("lose-every-answer") << int(Loss) << int(LonSimulator::PollOutcome::Unanswered)
                                       << QStringLiteral("simulator: faults loss=1 (were none)");
    QTest::newRow("short-answers") << int(ShortAnswers) << int(LonSimulator::PollOutcome::Short)
                                   << QStringLiteral("simulator: faults short=0x127b (were none)");
    QTest::newRow("long-latency") << int(Latency) << int(LonSimulator::PollOutcome::Pending)
                                  << QStringLiteral("simulator: faults latency=20000 (were none)");
}

// Switched on, the next poll meets the fault; switched off, the one after is answered whole.
void tst_WorkbenchInstrument::faultSwitchesTakeEffectAtOnce()
{
    QFETCH(int, fault);
    QFETCH(int, outcome);
    QFETCH(QString, journalled);

    // Loss sets 100 percent before the check box, so switching on loses every answer. Short picks
    // the polled PSU variable before its check box, and 0x127b in the expected line is kPsuPoll.
    // Latency has no check box: the spin box value is itself the switch, and the default latency
    // means off.
    auto const flip = [this, fault](bool on) {
        switch (fault) {
        case Loss:
            child<QDoubleSpinBox>("faultLossPercent")->setValue(100);
            child<QCheckBox>("faultLoss")->setChecked(on);
            break;
        case ShortAnswers: {
            auto* variable = child<QComboBox>("faultShortVariable");
            variable->setCurrentIndex(variable->findData(kPsuPoll));
            child<QCheckBox>("faultShort")->setChecked(on);
            break;
        }
        case Latency:
            child<QSpinBox>("faultLatency")->setValue(on ? 20000 : LonSimulator::Faults().latencyMs);
            break;
        }
    };

    flip(true);
    // The wait of 300 ms is far below the 20000 ms latency, so in that row the answer is still
    // Pending when the poll is read.
    LonSimulator::PollOutcome const met = poll(kPsuPoll, 300);
    QCOMPARE(int(met.kind), outcome);
    // A short answer lacks exactly one byte of what the variable should carry.
    if (met.kind == LonSimulator::PollOutcome::Short)
        QCOMPARE(met.bytes, met.expected - 1);
    QVERIFY2(m_host->journal().lines().contains(journalled), qPrintable(m_host->journal().lines().join('\n')));

    flip(false);
    // With every switch back off, the faults' text is empty.
    QCOMPARE(m_host->faults().text(), QString());
    // This uses the full wait, so a fault still on after the switch would show here.
    LonSimulator::PollOutcome const answered = poll(kPsuPoll);
    QCOMPARE(int(answered.kind), int(LonSimulator::PollOutcome::Answered));
}

void tst_WorkbenchInstrument::theWheelScrollsThePanelWithoutChangingAFault()
{
    auto* latency = child<QSpinBox>("faultLatency");
    QPoint const centre = latency->rect().center();
    // (0, -120) is one notch of the wheel downward.
    QWheelEvent wheel(centre, latency->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    // The event is sent straight to the field while it has no focus; the fault must stay at its
    // default.
    QApplication::sendEvent(latency, &wheel);
    QCOMPARE(m_host->faults().latencyMs, LonSimulator::Faults().latencyMs);

    // Once chosen, the field takes the wheel like any other.
    QApplication::setActiveWindow(m_window.data());
    latency->setFocus();
    QVERIFY(latency->hasFocus());
    QApplication::sendEvent(latency, &wheel);
    QCOMPARE(m_host->faults().latencyMs, latency->value());
    QVERIFY(latency->value() != LonSimulator::Faults().latencyMs);
}

// While writes are refused, a changed value sent to the PSU fails and neither the simulator's
// memory nor bench.json changes. Once the switch is off the same write goes through. Both
// transitions are journalled, and the fault state is written into the session.
void tst_WorkbenchInstrument::refusedWritesFollowTheSwitchAndAreJournalled()
{
    LonSimulator& lon = m_host->lon();
    QByteArray const found = lon.memory(kPsuPoll);
    QByteArray changed = found;
    // Adding one to the first byte always gives a different value, even at the byte's top, where
    // it wraps.
    changed[0] = static_cast<char>(found.at(0) + 1);
    QByteArray const file = WorkbenchProcess::fileBytes(path(QStringLiteral("bench.json")));

    auto* refuse = child<QCheckBox>("faultRefuseWrites");
    // click(), unlike setChecked, runs the same signal path as a person's click.
    refuse->click();
    QVERIFY(!lon.sendNV(kPsuWrite, NVData(changed)));
    QCOMPARE(lon.memory(kPsuPoll), found);
    QCOMPARE(WorkbenchProcess::fileBytes(path(QStringLiteral("bench.json"))), file);

    refuse->click();
    QVERIFY(lon.sendNV(kPsuWrite, NVData(changed)));
    QCOMPARE(lon.memory(kPsuPoll), changed);

    QStringList const lines = m_host->journal().lines();
    QVERIFY2(lines.contains(QStringLiteral("simulator: faults failwrites (were none)"))
            && lines.contains(QStringLiteral("simulator: faults none (were failwrites)")),
        qPrintable(lines.join('\n')));
    // The session the refused write opened says which faults were on.
    QVERIFY(m_host->session().isOpen());
    bool said = false;
    // Any one journal entry with the exact text will do; the entries need not come in a set order.
    for (SessionRecord::Entry const& entry : m_host->session().record().journal)
        said = said || entry.text == QLatin1String("simulator: faults failwrites");
    QVERIFY(said);
}

void tst_WorkbenchInstrument::aBrokenServiceLogKeepsWritesRefusedWhateverTheSwitch()
{
    // A folder where the log was: no line can be appended, not even by root.
    QString const log = path(QStringLiteral("service.log"));
    QVERIFY(QFile::remove(log));
    QVERIFY(QDir().mkpath(log));
    // With the log unwritable, guarding writes by it fails and reports false.
    QVERIFY(!m_host->guardWritesByServiceLog());

    auto* refusal = child<QLabel>("faultRefusal");
    QVERIFY(!refusal->isHidden());
    auto* refuse = child<QCheckBox>("faultRefuseWrites");
    QVERIFY(!refuse->isChecked());
    // Switched on and then off again, the box ends unchecked, which would otherwise allow writes;
    // writes must still be refused.
    refuse->click();
    refuse->click();
    QByteArray changed = m_host->lon().memory(kPsuPoll);
    changed[0] = static_cast<char>(changed.at(0) + 1);
    QVERIFY(!m_host->lon().sendNV(kPsuWrite, NVData(changed)));
}

// Switches from the start instrument to the other one and back. It checks that the module, its
// files and its bus listeners move together, and that the start instrument's write survives in its
// own file.
void tst_WorkbenchInstrument::switchingTheProfileStartsTheModuleOnTheOtherInstrument()
{
    LonSimulator& lon = m_host->lon();
    // Taken while only the first module listens; after the switch the count must be the same
    // again.
    int const receivers = lon.receiverCount();
    // A write the first instrument keeps while the bench runs another.
    QByteArray changed = lon.memory(kPsuPoll);
    changed[0] = static_cast<char>(changed.at(0) + 1);
    QVERIFY(lon.sendNV(kPsuWrite, NVData(changed)));
    auto* switchButton = child<QPushButton>("switchInstrument");
    // The button stays disabled while the chosen profile is the one already running.
    QVERIFY(!switchButton->isEnabled());

    choose(kOtherProfile);
    QVERIFY(switchButton->isEnabled());
    // The write opened a session.
    answerNextQuestion(QMessageBox::Yes);
    switchButton->click();

    QCOMPARE(m_host->profile().name, kOtherProfile);
    QCOMPARE(m_host->instrumentFile(), path(QStringLiteral("nt9.json")));
    QVERIFY(m_host->module() != nullptr);
    QVERIFY(m_host->calibrationToggle() != nullptr);
    QVERIFY(m_window->windowTitle().endsWith(kOtherProfile));
    QCOMPARE(child<QLineEdit>("instrumentFile")->text(), path(QStringLiteral("nt9.json")));
    // After the switch the chosen and running profiles are the same again, so the button is
    // disabled once more.
    QVERIFY(!switchButton->isEnabled());
    // The module shut down let go of the bus: only the new one listens.
    QCOMPARE(lon.receiverCount(), receivers);
    QCOMPARE(int(poll(kVlfPoll).kind), int(LonSimulator::PollOutcome::Answered));
    QCOMPARE(profileOfFile(path(QStringLiteral("bench.json"))), kStartProfile);
    QCOMPARE(profileOfFile(path(QStringLiteral("nt9.json"))), kOtherProfile);
    // The left-behind file's lock must be free and the new file's lock must be held, so tryLock(0)
    // is tried without waiting.
    QLockFile left(path(QStringLiteral("bench.json.lock")));
    QVERIFY(left.tryLock(0));
    left.unlock();
    QLockFile held(path(QStringLiteral("nt9.json.lock")));
    QVERIFY(!held.tryLock(0));

    // Back on the first instrument: its own file, with its write.
    choose(kStartProfile);
    switchButton->click();
    QCOMPARE(m_host->profile().name, kStartProfile);
    QCOMPARE(m_host->instrumentFile(), path(QStringLiteral("bench.json")));
    // The write made before the switch comes back from bench.json when the start instrument runs
    // again.
    QCOMPARE(lon.memory(kPsuPoll), changed);
    QCOMPARE(int(poll(kPsuPoll).kind), int(LonSimulator::PollOutcome::Answered));
}

// Tapping the calibration toggle opens a session. Answering No keeps the instrument, the session
// and the toggle as they were. Answering Yes ends the session before the switch, leaving one
// journal whose last line has kind "end" and a service log line for switching calibration off.
void tst_WorkbenchInstrument::anOpenSessionIsAskedAboutAndEndedFirst()
{
    MenuSegment* toggle = m_host->calibrationToggle();
    QVERIFY(toggle != nullptr);
    toggle->tap();
    // Lets the tap's handling finish before the session is checked.
    DialogDriver::settle(0);
    QVERIFY(m_host->session().isOpen());
    choose(kOtherProfile);

    answerNextQuestion(QMessageBox::No);
    QVERIFY(!m_panel->switchToChosen());
    QCOMPARE(m_host->profile().name, kStartProfile);
    QVERIFY(m_host->session().isOpen());
    QCOMPARE(toggle->toggleState(), ToggleOn);

    answerNextQuestion(QMessageBox::Yes);
    QVERIFY(m_panel->switchToChosen());
    QCOMPARE(m_host->profile().name, kOtherProfile);
    QVERIFY(!m_host->session().isOpen());
    // The session ended the way closing the window ends it: calibration off through the module.
    QStringList const journals = QDir(m_dir->path()).entryList({QStringLiteral("bench-session-*.jsonl")}, QDir::Files);
    QCOMPARE(journals.size(), 1);
    QFile journal(path(journals.first()));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    // trimmed() drops the final newline, so the last element is the last record and not an empty
    // string.
    QList<QByteArray> const lines = journal.readAll().trimmed().split('\n');
    QCOMPARE(
        QJsonDocument::fromJson(lines.last()).object().value(QStringLiteral("kind")).toString(), QStringLiteral("end"));
    QFile log(path(QStringLiteral("service.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("Switch off LON-Calibration mode"));
}

// The switch fails in two ways. In the first the target's lock is held by this test. In the second
// nt9.json is a copy of bench.json and so names the start profile.
void tst_WorkbenchInstrument::aSwitchThatCannotBeMadeLeavesTheInstrumentRunning_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("error");

    QTest::newRow("file-in-use") << true << QStringLiteral("is in use by");
    QTest::newRow("file-of-another-instrument") << false << QStringLiteral("belongs to profile 'nt3-full', not 'nt9'");
}

void tst_WorkbenchInstrument::aSwitchThatCannotBeMadeLeavesTheInstrumentRunning()
{
    QFETCH(bool, locked);
    QFETCH(QString, error);

    QString const target = path(QStringLiteral("nt9.json"));
    // In the unlocked row this lock is never taken. In the locked row it is held until the object
    // goes out of scope at the end of the test.
    QLockFile other(target + QStringLiteral(".lock"));
    if (locked)
        QVERIFY(other.tryLock(0));
    else
        QVERIFY(QFile::copy(path(QStringLiteral("bench.json")), target));
    QByteArray const before = WorkbenchProcess::fileBytes(target);

    // switchProfile is called directly, so no question is asked and answerNextQuestion is not
    // needed.
    QVERIFY(!m_host->switchProfile(kOtherProfile));
    QVERIFY2(m_host->errorString().contains(error), qPrintable(m_host->errorString()));
    QCOMPARE(m_host->profile().name, kStartProfile);
    QVERIFY(m_host->calibrationToggle() != nullptr);
    // The start instrument must still answer, and the target file must be byte for byte what it
    // was before the attempt.
    QCOMPARE(int(poll(kPsuPoll).kind), int(LonSimulator::PollOutcome::Answered));
    QCOMPARE(WorkbenchProcess::fileBytes(target), before);
}

QTEST_MAIN(tst_WorkbenchInstrument)
#include "tst_workbenchinstrument.moc"
