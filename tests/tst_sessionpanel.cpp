// The Session panel and the traffic view of a workbench window while a person
// changes values: the journal in words, the bytes on demand, the key filter,
// and the traffic's writes named and timed as the journal has them.
#include <QCheckBox>
#include <QDomDocument>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "app/HostEnvironment.h"
#include "app/modules/DialogDriver.h"
#include "app/modules/StickLoad.h"
#include "app/session/JournalText.h"
#include "app/window/SessionPanel.h"
#include "app/window/TrafficPanel.h"
#include "app/window/WorkbenchWindow.h"
#include "host/MenuSegment.h"

namespace {

QString const kKey = QStringLiteral("U-mains Offset");

// A write's journal line as the panel words it: "U-mains Offset 3 → 7, taken".
QString writeLine(int before, int after, QString const& outcome)
{
    return QStringLiteral("%1 %2 → %3, %4").arg(kKey, QString::number(before), QString::number(after), outcome);
}

constexpr int kParameter = LonCalibrationTypes::UMainsOffset;
// The variable the PSU of the default instrument is written through.
QString const kVariable = QStringLiteral("0x127a");

// A calibration file holding one value, as a stick would bring it.
QString oneValue(QString const& key, int value)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("calibration"));
    document.appendChild(root);
    QDomElement element = document.createElement(QStringLiteral("value"));
    element.setAttribute(QStringLiteral("key"), key);
    element.appendChild(document.createTextNode(QString::number(value)));
    root.appendChild(element);
    return document.toString();
}

// The texts of a column of the rows a view shows.
QStringList column(QAbstractItemModel const* model, int column)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

} // namespace

class tst_SessionPanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aWriteReadsAsItsValueAndOutcome();
    void aRefusedWriteReadsAsRefused();
    void theFilterFindsAKeyInValuesAndJournal();
    void itsSizeHintShowsTenRowsOfValues();

private:
    // Calibration switched on as a person does; m_found is the value of kKey found.
    void switchCalibrationOn();
    // A value written through the module's own load path.
    void write(int value);
    SessionPanel* panel() const { return m_window->sessionPanel(); }
    QTreeWidgetItem* journalLine(QString const& text) const;

    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<HostEnvironment> m_host;
    QScopedPointer<WorkbenchWindow> m_window;
    int m_found = 0;
};

void tst_SessionPanel::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_host.reset(new HostEnvironment(*InstrumentProfile::find(InstrumentProfile::defaultName())));
    HostEnvironment::Settings settings;
    settings.pluginFile = QStringLiteral(LONCAL_PLUGIN_PATH);
    settings.instrumentFile = m_dir->filePath(QStringLiteral("instrument.json"));
    settings.configFile = m_dir->filePath(QStringLiteral("config.ini"));
    settings.logFile = m_dir->filePath(QStringLiteral("service.log"));
    settings.records = RecordsLocation::sqlite(m_dir->filePath(QStringLiteral("records.sqlite")));
    settings.stickDirectory = m_dir->filePath(QStringLiteral("stick"));
    settings.outputDirectory = m_dir->filePath(QStringLiteral("prints"));
    settings.user = QStringLiteral("tester");
    QVERIFY2(m_host->setUp(settings), qPrintable(m_host->errorString()));
    m_window.reset(new WorkbenchWindow(*m_host));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.data()));
    QVERIFY2(m_host->startModule(m_window->menuStrip()), qPrintable(m_host->errorString()));
    switchCalibrationOn();
}

void tst_SessionPanel::cleanup()
{
    // The module leaves its page on the window's strip before the window goes.
    if (m_host) {
        m_host->switchCalibrationOff();
        m_host->stop();
    }
    m_window.reset();
    m_host.reset();
    HostEnvironment::flushDeferredDeletes();
    m_dir.reset();
}

void tst_SessionPanel::switchCalibrationOn()
{
    QString error;
    QVERIFY2(m_host->session().begin(&error), qPrintable(error));
    MenuSegment* toggle = m_host->calibrationToggle();
    QVERIFY(toggle != nullptr);
    toggle->tap();
    DialogDriver::settle(0);
    QCOMPARE(toggle->toggleState(), ToggleOn);
    bool number = false;
    m_found = m_host->session().record().asFound.value(kParameter).toInt(&number);
    QVERIFY(number);
}

void tst_SessionPanel::write(int value)
{
    QString summary;
    StickLoad::Outcome const outcome
        = StickLoad::run(m_host->lon(), m_host->stick(), m_window.data(), oneValue(kKey, value), true, &summary);
    QVERIFY2(outcome == StickLoad::Outcome::Loaded, qPrintable(summary));
    QTest::qWait(50);
    panel()->refresh();
}

QTreeWidgetItem* tst_SessionPanel::journalLine(QString const& text) const
{
    auto* journal = panel()->findChild<QTreeWidget*>(QStringLiteral("sessionJournal"));
    QList<QTreeWidgetItem*> const found = journal->findItems(text, Qt::MatchExactly, 1);
    return found.size() == 1 ? found.first() : nullptr;
}

// The journal names the value, its values before and after and whether the
// node took it; the bytes wait under it; the traffic view says the same of
// its send, at a time between the journal's line before the send and the one after.
void tst_SessionPanel::aWriteReadsAsItsValueAndOutcome()
{
    int const wanted = m_found + 4;
    write(wanted);
    QString const line = writeLine(m_found, wanted, QStringLiteral("taken"));
    QVERIFY2(panel()->journalLines().contains(line), qPrintable(panel()->journalLines().join(QLatin1Char('\n'))));

    QTreeWidgetItem* item = journalLine(line);
    QVERIFY(item != nullptr);
    QCOMPARE(item->childCount(), 1);
    QVERIFY2(item->child(0)->text(0).startsWith(QStringLiteral("node 18 NV %1: ").arg(kVariable)),
        qPrintable(item->child(0)->text(0)));
    QVERIFY(!item->isExpanded());
    panel()->findChild<QCheckBox*>(QStringLiteral("sessionShowBytes"))->setChecked(true);
    QVERIFY(item->isExpanded());

    // The send of that write in the traffic view.
    TrafficPanel* traffic = m_window->trafficPanel();
    QTRY_VERIFY(column(traffic->view()->model(), TrafficPanel::ColumnValues).contains(line));
    int const row = column(traffic->view()->model(), TrafficPanel::ColumnValues).indexOf(line);
    QString const sent = traffic->view()->model()->index(row, TrafficPanel::ColumnTime).data().toString();
    SessionRecord const record = m_host->session().record();
    QDateTime before;
    QDateTime after;
    for (SessionRecord::Entry const& entry : record.journal) {
        if (JournalText::isWrite(entry) && JournalText::variable(entry) == kVariable)
            before = entry.time;
        else if (JournalText::isOutcome(entry) && JournalText::variable(entry) == kVariable && before.isValid())
            after = entry.time;
    }
    QVERIFY(before.isValid() && after.isValid());
    QCOMPARE(item->text(0), JournalText::clock(before));
    QVERIFY2(JournalText::clock(before) <= sent && sent <= JournalText::clock(after),
        qPrintable(QStringLiteral("%1 %2 %3").arg(JournalText::clock(before), sent, JournalText::clock(after))));
}

// A node that does not take a write keeps its value: the journal line says
// refused, the value now stays the one found, marked refused.
void tst_SessionPanel::aRefusedWriteReadsAsRefused()
{
    LonSimulator::Faults faults;
    faults.failWrites = true;
    m_host->lon().setFaults(faults);
    int const wanted = m_found + 5;
    write(wanted);
    QString const line = writeLine(m_found, wanted, QStringLiteral("refused"));
    QVERIFY2(panel()->journalLines().contains(line), qPrintable(panel()->journalLines().join(QLatin1Char('\n'))));
    QVERIFY(journalLine(line)->child(0)->text(0).contains(QStringLiteral("the node holds")));
    for (QString const& shown : panel()->journalLines())
        QVERIFY2(!shown.endsWith(QStringLiteral(", taken")) || !shown.startsWith(kKey), qPrintable(shown));

    auto* table = panel()->findChild<QTableWidget*>(QStringLiteral("sessionValues"));
    QList<QTableWidgetItem*> const rows = table->findItems(kKey, Qt::MatchExactly);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(table->item(rows.first()->row(), 2)->text(), QString::number(m_found));
    QCOMPARE(table->item(rows.first()->row(), 3)->text(), QStringLiteral("\u2716"));
}

// The filter keeps the keys whose name holds the text, in any case, in the
// values and in the journal; the lines of other variables go.
void tst_SessionPanel::theFilterFindsAKeyInValuesAndJournal()
{
    write(m_found + 1);
    auto* filter = panel()->findChild<QLineEdit*>(QStringLiteral("sessionFilter"));
    auto* table = panel()->findChild<QTableWidget*>(QStringLiteral("sessionValues"));
    QVERIFY(filter != nullptr && table != nullptr);
    int const all = table->rowCount();
    QVERIFY(all > 10);

    filter->setText(QStringLiteral("u-MAINS off"));
    QCOMPARE(column(table->model(), 0), QStringList{kKey});
    QString const line = writeLine(m_found, m_found + 1, QStringLiteral("taken"));
    QStringList const lines = panel()->journalLines();
    QVERIFY2(lines.contains(line), qPrintable(lines.join(QLatin1Char('\n'))));
    for (QString const& shown : lines)
        QVERIFY2(shown.contains(kKey, Qt::CaseInsensitive), qPrintable(shown));

    // By the display name too, where the export key is another.
    filter->setText(QStringLiteral("40 kV (DC)"));
    QCOMPARE(column(table->model(), 0), QStringList{QStringLiteral("UnomGain40kV")});

    filter->clear();
    QCOMPARE(table->rowCount(), all);
    QVERIFY(panel()->journalLines().size() > lines.size());
}

// The height the panel asks for shows ten rows of values, whatever the width.
void tst_SessionPanel::itsSizeHintShowsTenRowsOfValues()
{
    for (int width : {500, 1000}) {
        SessionPanel standalone(&m_host->session(), m_dir->path());
        standalone.resize(width, standalone.sizeHint().height());
        standalone.show();
        QVERIFY(QTest::qWaitForWindowExposed(&standalone));
        auto* values = standalone.findChild<QTableWidget*>(QStringLiteral("sessionValues"));
        QVERIFY(values->rowCount() >= SessionPanel::RowsWanted);
        QVERIFY2(values->viewport()->height() >= SessionPanel::RowsWanted * values->rowHeight(0),
            qPrintable(
                QStringLiteral("%1 px for rows of %2 px").arg(values->viewport()->height()).arg(values->rowHeight(0))));
    }
}

QTEST_MAIN(tst_SessionPanel)
#include "tst_sessionpanel.moc"
