// The History panel on a store filled with a few calibrations: instruments
// with their due state, the calibrations of the one chosen, and one constant
// over the years with the limit bands and the steps beyond them.
#include <QComboBox>
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <qwt_plot_curve.h>

#include "app/window/HistoryPanel.h"
#include "history/DriftLimits.h"
#include "history/HistoryStore.h"

namespace {

QString const kGain = QStringLiteral("U-mains Gain");
QString const kOffset = QStringLiteral("U-mains Offset");

struct Value
{
    QString key;
    qint64 found;
    qint64 left;
};

CalibrationEntry entry(QString const& serial, QDateTime const& started, CalibrationEntry::Kind kind,
    QString const& user, QList<Value> const& values)
{
    CalibrationEntry entry;
    entry.instrument = {serial, QStringLiteral("nt3-psu2"), QStringLiteral("12")};
    entry.kind = kind;
    entry.started = started;
    entry.ended = kind == CalibrationEntry::Kind::Session ? started.addSecs(1800) : started;
    entry.user = user;
    entry.source = QStringLiteral("/bench/%1-%2.jsonl").arg(serial, started.toString(Qt::ISODate));
    entry.digest = QCryptographicHash::hash(entry.source.toUtf8(), QCryptographicHash::Sha256).toHex();
    for (Value const& value : values)
        entry.values.append({value.key, value.found, value.left});
    return entry;
}

QDateTime monthsAgo(int months)
{
    return QDateTime(QDate::currentDate().addMonths(-months), QTime(10, 0), Qt::OffsetFromUTC, 3600);
}

QStringList column(QTreeWidget const* tree, int column)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(column);
    return texts;
}

} // namespace

class tst_HistoryPanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsInstrumentsWithTheirDueState();
    void choosingAnInstrumentListsItsCalibrations();
    void plotsFoundAndLeftWithTheBands_data();
    void plotsFoundAndLeftWithTheBands();
    void aStoredSessionAppearsOnRefresh();

private:
    void add(CalibrationEntry const& entry);

    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<HistoryStore> m_store;
};

void tst_HistoryPanel::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_store.reset(new HistoryStore);
    QString error;
    QVERIFY2(m_store->open(RecordsLocation::sqlite(m_dir->filePath(QStringLiteral("records.sqlite"))), &error),
        qPrintable(error));
    using Kind = CalibrationEntry::Kind;
    // SN-100 three times over two years: the gain left 1000, 1003, then 1010.
    add(entry(
        QStringLiteral("SN-100"), monthsAgo(24), Kind::Document, QString(), {{kGain, 1000, 1000}, {kOffset, 20, 20}}));
    add(entry(QStringLiteral("SN-100"), monthsAgo(12), Kind::Session, QStringLiteral("Technician A"),
        {{kGain, 998, 1003}, {kOffset, 20, 20}}));
    add(entry(QStringLiteral("SN-100"), monthsAgo(1), Kind::Session, QStringLiteral("Technician B"),
        {{kGain, 1004, 1010}, {kOffset, 21, 19}}));
    // Due within the month, and past its date.
    add(entry(QStringLiteral("SN-200"), monthsAgo(12).addDays(10), Kind::Document, QString(), {{kGain, 900, 900}}));
    add(entry(QStringLiteral("SN-300"), monthsAgo(14), Kind::Document, QString(), {{kGain, 800, 800}}));
}

void tst_HistoryPanel::cleanup()
{
    m_store.reset();
    m_dir.reset();
}

void tst_HistoryPanel::add(CalibrationEntry const& entry)
{
    HistoryStore::Added added = HistoryStore::Added::AlreadyStored;
    QString error;
    QVERIFY2(m_store->add(entry, &added, &error), qPrintable(error));
    QCOMPARE(added, HistoryStore::Added::Stored);
}

void tst_HistoryPanel::listsInstrumentsWithTheirDueState()
{
    DriftLimits limits;
    HistoryPanel panel(m_store.data(), &limits);
    panel.setCurrentSerial(QStringLiteral("SN-200"));

    QTreeWidget const* instruments = panel.instrumentList();
    QStringList const serials = column(instruments, HistoryPanel::SerialColumn);
    QCOMPARE(serials.size(), 3);
    QStringList const states = column(instruments, HistoryPanel::StateColumn);
    QCOMPARE(states.at(serials.indexOf(QStringLiteral("SN-100"))), QString());
    QCOMPARE(states.at(serials.indexOf(QStringLiteral("SN-200"))), QStringLiteral("due"));
    QCOMPARE(states.at(serials.indexOf(QStringLiteral("SN-300"))), QStringLiteral("overdue"));
    QCOMPARE(column(instruments, HistoryPanel::ProfileColumn).first(), QStringLiteral("nt3-psu2"));
    // The instrument on the bench is the one shown.
    QCOMPARE(panel.chosenSerial(), QStringLiteral("SN-200"));
    QCOMPARE(panel.calibrationList()->topLevelItemCount(), 1);
}

void tst_HistoryPanel::choosingAnInstrumentListsItsCalibrations()
{
    DriftLimits limits;
    HistoryPanel panel(m_store.data(), &limits);
    panel.chooseInstrument(QStringLiteral("SN-100"));
    QCOMPARE(panel.chosenSerial(), QStringLiteral("SN-100"));

    QTreeWidget const* calibrations = panel.calibrationList();
    QCOMPARE(calibrations->topLevelItemCount(), 3);
    // Newest first, its date with the offset it was made at.
    QTreeWidgetItem const* newest = calibrations->topLevelItem(0);
    QCOMPARE(newest->text(HistoryPanel::DateColumn),
        monthsAgo(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +01:00"));
    QCOMPARE(newest->text(HistoryPanel::UserColumn), QStringLiteral("Technician B"));
    QCOMPARE(newest->text(HistoryPanel::KindColumn), QStringLiteral("session"));
    QVERIFY2(newest->text(HistoryPanel::ChangedColumn).contains(kGain),
        qPrintable(newest->text(HistoryPanel::ChangedColumn)));
    QVERIFY(newest->text(HistoryPanel::ChangedColumn).contains(kOffset));
    QTreeWidgetItem const* oldest = calibrations->topLevelItem(2);
    QCOMPARE(oldest->text(HistoryPanel::KindColumn), QStringLiteral("document"));
    QVERIFY(!oldest->text(HistoryPanel::ChangedColumn).contains(kGain));
    // The constant moved most often is the one plotted first.
    QCOMPARE(panel.chosenKey(), kGain);
    QCOMPARE(panel.keyChooser()->currentData().toString(), kGain);
}

void tst_HistoryPanel::plotsFoundAndLeftWithTheBands_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("limited");
    QTest::addColumn<int>("bands");
    QTest::addColumn<int>("marks");
    // Steps of the gain left: +3 (past the warning band), +7 (past the action band).
    QTest::newRow("gain, limits") << kGain << true << 4 << 2;
    QTest::newRow("gain, no limits") << kGain << false << 0 << 0;
    // Offset left 20, 20, 19: within its bands.
    QTest::newRow("offset, limits") << kOffset << true << 4 << 0;
}

void tst_HistoryPanel::plotsFoundAndLeftWithTheBands()
{
    QFETCH(QString, key);
    QFETCH(bool, limited);
    QFETCH(int, bands);
    QFETCH(int, marks);
    DriftLimits limits;
    if (limited) {
        limits.setBand(kGain, {2, 5});
        limits.setBand(kOffset, {2, 5});
    }
    HistoryPanel panel(m_store.data(), &limits);
    panel.chooseInstrument(QStringLiteral("SN-100"));
    panel.chooseKey(key);

    QCOMPARE(panel.foundCurve()->dataSize(), size_t(3));
    QCOMPARE(panel.leftCurve()->dataSize(), size_t(3));
    // Oldest first, on a time axis.
    QVERIFY(panel.leftCurve()->sample(0).x() < panel.leftCurve()->sample(2).x());
    QCOMPARE(panel.leftCurve()->sample(2).y(), key == kGain ? 1010.0 : 19.0);
    QCOMPARE(panel.foundCurve()->sample(1).y(), key == kGain ? 998.0 : 20.0);
    QCOMPARE(panel.bandCount(), bands);
    QCOMPARE(panel.markedSteps(), marks);
}

void tst_HistoryPanel::aStoredSessionAppearsOnRefresh()
{
    DriftLimits limits;
    HistoryPanel panel(m_store.data(), &limits);
    panel.setCurrentSerial(QStringLiteral("SN-100"));
    panel.chooseKey(kOffset);
    add(entry(QStringLiteral("SN-100"), QDateTime::currentDateTime(), CalibrationEntry::Kind::Session,
        QStringLiteral("Technician C"), {{kGain, 1010, 1011}, {kOffset, 19, 22}}));
    panel.refresh();
    QCOMPARE(panel.chosenSerial(), QStringLiteral("SN-100"));
    QCOMPARE(panel.calibrationList()->topLevelItemCount(), 4);
    QCOMPARE(panel.calibrationList()->topLevelItem(0)->text(HistoryPanel::UserColumn), QStringLiteral("Technician C"));
    QCOMPARE(panel.chosenKey(), kOffset);
    QCOMPARE(panel.leftCurve()->dataSize(), size_t(4));
    // The instrument list shows the newest calibration as the last.
    int const row = column(panel.instrumentList(), HistoryPanel::SerialColumn).indexOf(QStringLiteral("SN-100"));
    QVERIFY(panel.instrumentList()
                ->topLevelItem(row)
                ->text(HistoryPanel::LastColumn)
                .startsWith(QDate::currentDate().toString(Qt::ISODate)));
}

QTEST_MAIN(tst_HistoryPanel)
#include "tst_historypanel.moc"
