#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include "app/HostEnvironment.h"
#include "app/modules/DialogDriver.h"
#include "app/window/ServiceLogPanel.h"
#include "app/window/WorkbenchWindow.h"
#include "host/DialogWindow.h"
#include "host/LoggingCtrl.h"
#include "host/MenuSegment.h"
#include "host/MenuStrip.h"
#include "host/NumberEdit.h"
#include "sim/InstrumentProfile.h"

namespace {

constexpr int kAnswerMs = 5000;

// The State panel's lines on the VLF dialog: what its U-nom button waits for,
// then which edits of a selected row the calibration step opens.
QStringList vlfWaits(QString const& missing, QString const& rows = QStringLiteral("1st at 41/49, 2nd at 42/50"))
{
    QStringList lines;
    if (missing.isEmpty())
        lines << QStringLiteral("VLF U-nom: nothing missing");
    else
        lines << QStringLiteral("VLF U-nom waits for") << missing;
    return lines << QStringLiteral("Row edits: ") + rows;
}

} // namespace

// The workbench's window with the plug-in loaded, worked as a person works it:
// what the window does must match what the same step does headless.
class tst_WorkbenchWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void infoPrintGoesOnTheStick();
    void statePanelSaysWhatTheVlfButtonWaitsFor();
    void serviceLogFollowsNewLines();

private:
    // A host on the profile with its files in a fresh folder, its module
    // started on the window's service menu.
    bool start(QString const& profile);
    MenuSegment* segment(QString const& title) const;
    // Taps a menu button and returns the dialog it opened, once the nodes have answered.
    DialogWindow* open(QString const& title);

    QScopedPointer<QTemporaryDir> m_folder;
    QScopedPointer<HostEnvironment> m_host;
    QScopedPointer<WorkbenchWindow> m_window;
};

void tst_WorkbenchWindow::init()
{
    m_folder.reset(new QTemporaryDir);
    QVERIFY(m_folder->isValid());
}

void tst_WorkbenchWindow::cleanup()
{
    if (m_host)
        m_host->stop();
    m_window.reset();
    m_host.reset();
    HostEnvironment::flushDeferredDeletes();
    m_folder.reset();
}

bool tst_WorkbenchWindow::start(QString const& profile)
{
    InstrumentProfile const* found = InstrumentProfile::find(profile);
    if (found == nullptr)
        return false;
    m_host.reset(new HostEnvironment(*found));
    HostEnvironment::Settings settings;
    QDir const folder(m_folder->path());
    settings.pluginFile = QStringLiteral(LONCAL_PLUGIN_PATH);
    settings.instrumentFile = folder.filePath(QStringLiteral("node.json"));
    settings.configFile = folder.filePath(QStringLiteral("config.ini"));
    settings.logFile = folder.filePath(QStringLiteral("service.log"));
    settings.records = RecordsLocation::sqlite(folder.filePath(QStringLiteral("records.sqlite")));
    settings.stickDirectory = folder.filePath(QStringLiteral("stick"));
    settings.outputDirectory = folder.filePath(QStringLiteral("prints"));
    settings.user = QStringLiteral("tester");
    if (!m_host->setUp(settings)) {
        qWarning("%s", qPrintable(m_host->errorString()));
        return false;
    }
    m_window.reset(new WorkbenchWindow(*m_host));
    m_window->show();
    if (!m_host->startModule(m_window->menuStrip())) {
        qWarning("%s", qPrintable(m_host->errorString()));
        return false;
    }
    return m_host->lon().waitUntilIdle(kAnswerMs);
}

MenuSegment* tst_WorkbenchWindow::segment(QString const& title) const
{
    MenuStrip* menu = m_window->menuStrip();
    for (int position : menu->positions()) {
        auto* found = qobject_cast<MenuSegment*>(menu->segmentAt(position));
        if (found != nullptr && found->title() == title)
            return found;
    }
    return nullptr;
}

DialogWindow* tst_WorkbenchWindow::open(QString const& title)
{
    MenuSegment* button = segment(title);
    if (button == nullptr || !button->isEnabled())
        return nullptr;
    button->tap();
    DialogDriver::settle(0);
    m_host->lon().waitUntilIdle(kAnswerMs);
    DialogDriver::settle(0);
    return DialogDriver(m_window.data()).findShown(title);
}

// The window's Info print is the command line's --print-info: the PDF stays in
// the print folder and the module hands it on to the stick.
void tst_WorkbenchWindow::infoPrintGoesOnTheStick()
{
    QVERIFY(start(QStringLiteral("nt3-full")));
    DialogWindow* info = open(QStringLiteral("Info"));
    QVERIFY(info);
    QAbstractButton* print = info->acceptButton();
    QVERIFY(print);
    QCOMPARE(print->text(), QStringLiteral("Print (PDF)"));

    QVERIFY(DialogDriver::press(print));
    QDir const stick(m_host->stick().directory());
    QTRY_COMPARE_WITH_TIMEOUT(stick.entryList({QStringLiteral("*.pdf")}, QDir::Files),
        QStringList{QStringLiteral("Calibration.pdf")}, kAnswerMs);
    QVERIFY(QFileInfo(QDir(m_host->printOutput().directory()).filePath(QStringLiteral("Calibration.pdf"))).isFile());
    QVERIFY(m_host->journal().lines().filter(QStringLiteral("stick: copied")).size() == 1);
}

// The State panel reaches everything the VLF dialog's U-nom button waits for,
// says which of it is missing by the module's own rules, and the open dialog
// follows each change made there.
void tst_WorkbenchWindow::statePanelSaysWhatTheVlfButtonWaitsFor()
{
    QVERIFY(start(QStringLiteral("nt9")));
    MenuSegment* calibration = m_host->calibrationToggle();
    QVERIFY(calibration);
    calibration->tap();
    DialogDriver::settle(0);
    QCOMPARE(calibration->toggleState(), ToggleOn);
    DialogWindow* vlf = open(QStringLiteral("VLF"));
    QVERIFY(vlf);
    NumberEdit* uNomGain = nullptr;
    for (NumberEdit* edit : vlf->findChildren<NumberEdit*>()) {
        if (edit->isSwitch() && edit->labelText() == QLatin1String("Enable U-nom Gain"))
            uNomGain = edit;
    }
    QVERIFY(uNomGain);
    QVERIFY(uNomGain->enterNumber(1));

    auto* state = m_window->findChild<QSpinBox*>(QStringLiteral("state"));
    auto* hvReady = m_window->findChild<QCheckBox*>(QStringLiteral("hvReady"));
    auto* voltage = m_window->findChild<QSpinBox*>(QStringLiteral("voltage"));
    auto* waitsLabel = m_window->findChild<QLabel*>(QStringLiteral("vlfWaits"));
    auto const waits = [waitsLabel] { return waitsLabel->text().split(QLatin1Char('\n')); };
    QVERIFY(state && hvReady && voltage && waitsLabel);
    QAbstractButton* uNom = vlf->rejectButton();
    QVERIFY(uNom);
    // The instrument's adapter is at 40 kV; the DC module's range is 0.
    QCOMPARE(uNom->text(), QStringLiteral("Set Voltage Range to 40 kV"));
    QCOMPARE(waits(), vlfWaits(QStringLiteral("voltage 40 kV, HV ready, state 3")));

    voltage->setValue(40);
    QCOMPARE(uNom->text(), QStringLiteral("Switch HvOn"));
    hvReady->setChecked(true);
    QCOMPARE(waits(), vlfWaits(QStringLiteral("state 3")));
    QVERIFY(!uNom->isEnabled());

    // Typed into the panel: the dialog offers the set point and the focus stays in the panel.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.data()));
    state->setFocus();
    state->selectAll();
    QTest::keyClicks(state, QStringLiteral("3"));
    QCOMPARE(state->value(), 3);
    // The generator's configuration sets the current maximum (12 mA).
    QCOMPARE(uNom->text(), QStringLiteral("U-nom 40 kV, I-nom 12 mA"));
    QVERIFY(uNom->isEnabled());
    QVERIFY(state->hasFocus());
    QCOMPARE(waits(), vlfWaits(QString()));

    // Not ready again: the button withdraws the set point at once.
    hvReady->setChecked(false);
    QCOMPARE(uNom->text(), QStringLiteral("Switch HvOn"));
    QVERIFY(!uNom->isEnabled());
    QCOMPARE(waits(), vlfWaits(QStringLiteral("HV ready")));

    // A selected row's edits wait for the calibration step, which the panel names too.
    m_host->parameters().setParameter(ParamVlfCalibrationStep, 50);
    QCOMPARE(waits(), vlfWaits(QStringLiteral("HV ready"), QStringLiteral("step 50 opens the 2nd")));
    DialogDriver::dismiss(vlf);
}

// The log view keeps following the newest line: after lines came while it was
// hidden, after it reached its line limit, and again once the reader has
// scrolled back to the end.
void tst_WorkbenchWindow::serviceLogFollowsNewLines()
{
    getLogger()->setLogFile(QString());
    getLogger()->clearTail();
    for (int i = 0; i < 100; ++i)
        getLogger()->logService(QStringLiteral("before %1").arg(i).toUtf8().constData());
    QWidget window;
    auto* panel = new ServiceLogPanel(getLogger(), &window);
    panel->resize(400, 200);
    window.resize(400, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QScrollBar* bar = panel->findChild<QPlainTextEdit*>()->verticalScrollBar();
    auto const atEnd = [bar] { return bar->maximum() > 0 && bar->value() == bar->maximum(); };
    QVERIFY(atEnd());

    panel->hide();
    for (int i = 0; i < 50; ++i)
        getLogger()->logService(QStringLiteral("hidden %1").arg(i).toUtf8().constData());
    panel->show();
    QCoreApplication::processEvents();
    QVERIFY(atEnd());
    getLogger()->logService("shown again");
    QVERIFY(atEnd());

    // Past the line limit the oldest lines go; the view stays at the newest.
    for (int i = 0; i < ServiceLogPanel::MaxLines; ++i)
        panel->addLine(QStringLiteral("line %1").arg(i));
    QVERIFY(atEnd());
    QVERIFY(panel->text().endsWith(QStringLiteral("line %1").arg(ServiceLogPanel::MaxLines - 1)));

    // Scrolled back, the view stays on the lines being read; at the end it follows again.
    QPlainTextEdit* view = panel->findChild<QPlainTextEdit*>();
    auto const topLine = [view] { return view->cursorForPosition(QPoint(1, 1)).block().text(); };
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    QVERIFY(!atEnd());
    QString const reading = topLine();
    getLogger()->logService("while reading");
    QCOMPARE(topLine(), reading);
    QVERIFY(!atEnd());
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    getLogger()->logService("back at the end");
    QVERIFY(atEnd());
}

QTEST_MAIN(tst_WorkbenchWindow)
#include "tst_workbenchwindow.moc"
