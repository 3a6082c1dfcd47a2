/*
 * Exercises TrafficPanel, the table of bus records from a LonSimulator. The tests cover how it
 * drops old rows while keeping writes, filters by kind and node, copies rows, scrolls, names the
 * values behind a send and shows times. Most tests build a panel on the shared m_lon and feed it
 * hand-made records through addRecord, notes through addNote and journal lines through
 * addJournalEntry, then read back what the view shows with shown(). initTestCase applies the
 * default instrument profile so that m_measurement names a measurement variable distinct from the
 * two node constants. One test sends through a simulator of its own, so the panel picks up the
 * record by itself.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QJsonArray>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include "app/session/JournalText.h"
#include "app/window/TrafficPanel.h"
#include "host/NVData.h"
#include "sim/InstrumentProfile.h"
#include "sim/LonSimulator.h"

namespace {

using Record = LonSimulator::Record;
using Kind = TrafficPanel::Kind;

// Variables that are not measurements, on two nodes.
constexpr unsigned short kNodeA = 0x0A01;
// The node number is the high byte of the variable: 0x0A01 gives node 10 and 0x0B02 gives node 11,
// the numbers the node filter and the copied rows show.
constexpr unsigned short kNodeB = 0x0B02;

// The simulator's clock starts at 09:15:30 local time.
qint64 const kStart = QDateTime(QDate(2026, 3, 4), QTime(9, 15, 30)).toMSecsSinceEpoch();

// The last field is the record's wall-clock time, kStart + timeMs, so a row's time column equals
// timeText(timeMs). A flag of false marks a send the node refused.
Record record(Record::Kind kind, qint64 timeMs, unsigned short nvId, QByteArray const& bytes = {}, bool flag = true)
{
    return Record{kind, timeMs, nvId, bytes, flag, kStart + timeMs};
}

// The time column of a record made at timeMs.
QString timeText(qint64 timeMs)
{
    // For example, a timeMs of 1502 reads 09:15:31.502.
    return QDateTime::fromMSecsSinceEpoch(kStart + timeMs).toString(QStringLiteral("HH:mm:ss.zzz"));
}

// A session journal's write line, as the session journals it before the send.
SessionRecord::Entry journalledWrite(unsigned short nvId, QByteArray const& sent, QList<QStringList> const& keys)
{
    // Each key list holds name, before and after, and value() yields an empty string for a missing
    // part.
    QJsonArray changes;
    for (QStringList const& key : keys)
        changes.append(QJsonObject{{QStringLiteral("key"), key.value(0)}, {QStringLiteral("before"), key.value(1)},
            {QStringLiteral("after"), key.value(2)}});
    // node is nvId >> 8 and nv is the four-digit hex of nvId, so kNodeA gives 10 and "0x0a01".
    // sent holds the bytes in hex without spaces.
    QJsonObject const fields{{QStringLiteral("node"), nvId >> 8},
        {QStringLiteral("nv"), QStringLiteral("0x%1").arg(nvId, 4, 16, QLatin1Char('0'))},
        {QStringLiteral("before"), QStringLiteral("00")}, {QStringLiteral("sent"), QString::fromLatin1(sent.toHex())},
        {QStringLiteral("keys"), changes}};
    // The entry is stamped with the current time, not the record's time, so a match here does not
    // depend on the two times agreeing.
    return {QDateTime::currentDateTime(), QStringLiteral("write"), QStringLiteral("node write"), fields};
}

// The column of every row the view shows, top to bottom.
QStringList shown(TrafficPanel const& panel, int column)
{
    QStringList cells;
    // This reads the view's own model, so rows hidden by the filters are left out, while
    // panel.rowCount() still counts them.
    QAbstractItemModel const* model = panel.view()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        cells.append(model->index(row, column).data().toString());
    return cells;
}

constexpr int kKindColumn = TrafficPanel::ColumnKind;
constexpr int kValuesColumn = TrafficPanel::ColumnValues;
constexpr int kBytesColumn = TrafficPanel::ColumnBytes;

} // namespace

// Lets journal entries be a QTest data column.
Q_DECLARE_METATYPE(SessionRecord::Entry)

class TrafficPanelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writesOutlastTheFlood();
    void writesHaveACapOfTheirOwn();
    void filtersByKindAndNode_data();
    void filtersByKindAndNode();
    void copiesSelectedRowsAsTabSeparatedLines();
    void followKeepsTheNewestRowInView();
    void withoutFollowTheReaderStaysOnTheRow();
    void aWriteNamesTheValuesItsJournalLineChanged_data();
    void aWriteNamesTheValuesItsJournalLineChanged();
    void timesAreTheWallClockOfTheRecord();
    void theShowMenuStaysOpenWhileKindsAreTicked();

private:
    // One simulator serves every test, and each test makes its own panel on it.
    LonSimulator m_lon;
    unsigned short m_measurement = 0;
};

void TrafficPanelTest::initTestCase()
{
    m_lon.applyProfile(*InstrumentProfile::find(InstrumentProfile::defaultName()));
    QVERIFY(!m_lon.measurements().isEmpty());
    m_measurement = m_lon.measurements().first();
    // The node constants must not be measurement variables, since a delivery to a measurement
    // variable is shown as a measurement rather than an answer.
    QVERIFY(!m_lon.measurements().contains(kNodeA) && !m_lon.measurements().contains(kNodeB));
}

void TrafficPanelTest::writesOutlastTheFlood()
{
    TrafficPanel panel(&m_lon);
    QStringList sent;
    // The loop adds three times the row cap of deliveries. Every total / 5 iterations it first
    // adds a send whose bytes are the decimal text of i, kept in sent as the spaced hex the bytes
    // column shows.
    int const total = TrafficPanel::MaxRows * 3;
    for (int i = 0; i < total; ++i) {
        if (i % (total / 5) == 0) {
            QByteArray const bytes = QByteArray::number(i);
            panel.addRecord(record(Record::Send, i, kNodeA, bytes));
            sent.append(QString::fromLatin1(bytes.toHex(' ')));
        }
        panel.addRecord(record(Record::Delivery, i, m_measurement, QByteArray(4, char(i))));
    }

    // No send was dropped, however many other rows went.
    QCOMPARE(panel.writeCount(), sent.size());
    QStringList writes;
    QStringList const kinds = shown(panel, kKindColumn);
    QStringList const bytes = shown(panel, kBytesColumn);
    for (int row = 0; row < kinds.size(); ++row) {
        if (kinds[row] == QLatin1String("send"))
            writes.append(bytes[row]);
    }
    QCOMPARE(writes, sent);
    // Only other rows went, the oldest first; the newest is still there.
    int const others = panel.rowCount() - sent.size();
    // The other rows stay between MaxRows - TrimBatch and MaxRows, which allows for rows being
    // dropped a batch at a time, and all of them are measurements.
    QVERIFY(others <= TrafficPanel::MaxRows);
    QVERIFY(others >= TrafficPanel::MaxRows - TrafficPanel::TrimBatch);
    QCOMPARE(kinds.count(QStringLiteral("measurement")), others);
    // The last row is the newest delivery, at time total - 1.
    QCOMPARE(shown(panel, 0).last(), timeText(total - 1));
}

void TrafficPanelTest::writesHaveACapOfTheirOwn()
{
    TrafficPanel panel(&m_lon);
    panel.addRecord(record(Record::Poll, 0, kNodeB));
    // One send more than MaxWrites forces writes to be trimmed, while the single poll is not.
    for (int i = 1; i <= TrafficPanel::MaxWrites + 1; ++i)
        panel.addRecord(record(Record::Send, i, kNodeA, QByteArray(1, char(i))));

    QVERIFY(panel.writeCount() <= TrafficPanel::MaxWrites);
    QVERIFY(panel.writeCount() >= TrafficPanel::MaxWrites - TrafficPanel::TrimBatch);
    // Every remaining row is a write except the poll, which stays first.
    QCOMPARE(panel.rowCount(), panel.writeCount() + 1);
    // The oldest writes went, the other row stayed.
    QCOMPARE(shown(panel, kKindColumn).first(), QStringLiteral("poll"));
    QCOMPARE(shown(panel, 0).last(), timeText(TrafficPanel::MaxWrites + 1));
}

void TrafficPanelTest::filtersByKindAndNode_data()
{
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<int>("node");
    QTest::addColumn<QStringList>("kinds");

    // These are the nine rows of the fixture in order. The delivery to kNodeA after its poll reads
    // as an answer, the delivery to m_measurement as a measurement, and the note as "other
    // module".
    QStringList const all{QStringLiteral("register"), QStringLiteral("poll"), QStringLiteral("answer"),
        QStringLiteral("measurement"), QStringLiteral("module status"), QStringLiteral("send"), QStringLiteral("send"),
        QStringLiteral("other module"), QStringLiteral("unregister")};
    QTest::newRow("everything") << QList<int>{} << -1 << all;
    QTest::newRow("writes only") << QList<int>{TrafficPanel::Registration, TrafficPanel::Poll, TrafficPanel::Answer,
        TrafficPanel::Measurement, TrafficPanel::ModuleStatus, TrafficPanel::OtherModule}
                                 << -1 << QStringList{QStringLiteral("send"), QStringLiteral("send")};
    QTest::newRow("no measurements, no polls")
        << QList<int>{TrafficPanel::Measurement, TrafficPanel::Poll} << -1
        << QStringList{QStringLiteral("register"), QStringLiteral("answer"), QStringLiteral("module status"),
               QStringLiteral("send"), QStringLiteral("send"), QStringLiteral("other module"),
               QStringLiteral("unregister")};
    // Node A keeps its own five rows. The module status, the note, the measurement and node B's
    // send drop out.
    QTest::newRow("node A") << QList<int>{} << (kNodeA >> 8)
                            << QStringList{QStringLiteral("register"), QStringLiteral("poll"), QStringLiteral("answer"),
                                   QStringLiteral("send"), QStringLiteral("unregister")};
    // Filters combine: node B's only row, a send, survives hiding three other kinds.
    QTest::newRow("node B, writes") << QList<int>{TrafficPanel::Registration, TrafficPanel::Poll, TrafficPanel::Answer}
                                    << (kNodeB >> 8) << QStringList{QStringLiteral("send")};
    QTest::newRow("nothing") << QList<int>{TrafficPanel::Registration, TrafficPanel::Poll, TrafficPanel::Answer,
        TrafficPanel::Measurement, TrafficPanel::Write, TrafficPanel::ModuleStatus, TrafficPanel::OtherModule}
                             << -1 << QStringList{};
}

void TrafficPanelTest::filtersByKindAndNode()
{
    QFETCH(QList<int>, hidden);
    QFETCH(int, node);
    QFETCH(QStringList, kinds);

    TrafficPanel panel(&m_lon);
    panel.addRecord(record(Record::Register, 1, kNodeA));
    panel.addRecord(record(Record::Poll, 2, kNodeA));
    panel.addRecord(record(Record::Delivery, 3, kNodeA, "\x01\x02"));
    panel.addRecord(record(Record::Delivery, 4, m_measurement, "\x03"));
    panel.addRecord(record(Record::ModuleStatus, 5, 0, {}, true));
    panel.addRecord(record(Record::Send, 6, kNodeA, "\x04"));
    panel.addRecord(record(Record::Send, 7, kNodeB, "\x05"));
    panel.addNote(QStringLiteral("iso start"));
    panel.addRecord(record(Record::Unregister, 8, kNodeA));

    // Through the controls a person uses.
    for (int kind : hidden) {
        // The test unticks the named action, as a person does in the Show menu; the action for
        // kind n is named trafficKind followed by n.
        auto* action = panel.findChild<QAction*>(QStringLiteral("trafficKind%1").arg(kind));
        QVERIFY(action != nullptr);
        action->setChecked(false);
    }
    auto* nodes = panel.findChild<QComboBox*>(QStringLiteral("trafficNode"));
    QVERIFY(nodes != nullptr);
    QList<int> seen;
    for (int i = 0; i < nodes->count(); ++i)
        seen.append(nodes->itemData(i).toInt());
    // The list starts with -1 for all nodes, then nodes 10 and 11 and the measurement's node. The
    // module status on variable 0 and the note add no entry.
    QCOMPARE(seen, (QList<int>{-1, kNodeA >> 8, kNodeB >> 8, m_measurement >> 8}));
    nodes->setCurrentIndex(nodes->findData(node));

    QCOMPARE(shown(panel, kKindColumn), kinds);
    // Filtering hides rows without removing them, so all nine are still counted.
    QCOMPARE(panel.rowCount(), 9);

    // Rows coming later pass the same filter.
    panel.addRecord(record(Record::Send, 9, kNodeA, "\x06"));
    // The new send to node A shows only if writes are ticked and the node choice is all nodes or
    // node A.
    bool const passes = !hidden.contains(TrafficPanel::Write) && (node < 0 || node == kNodeA >> 8);
    QCOMPARE(shown(panel, kKindColumn).size(), kinds.size() + (passes ? 1 : 0));
}

void TrafficPanelTest::copiesSelectedRowsAsTabSeparatedLines()
{
    TrafficPanel panel(&m_lon);
    panel.addRecord(record(Record::Poll, 1500, kNodeA));
    panel.addRecord(record(Record::Delivery, 1502, kNodeA, "\x01\xff"));
    panel.addRecord(record(Record::Send, 2000, kNodeB, "\x7f", false));
    panel.addNote(QStringLiteral("dc-callback: set U=1 I=2"));
    panel.resize(800, 300);
    // The panel is shown and made active so that the Copy key sequence reaches the focused view.
    panel.show();
    QApplication::setActiveWindow(&panel);
    QVERIFY(QTest::qWaitForWindowActive(&panel));

    // Selected out of order, copied in the order shown.
    QTableView* view = panel.view();
    QItemSelectionModel* selection = view->selectionModel();
    // Rows 3, 1 and 2 are the note, the answer and the refused send. Row 0, the poll, stays out.
    selection->select(view->model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(view->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(view->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QApplication::clipboard()->clear();
    view->setFocus();
    QTest::keySequence(view, QKeySequence::Copy);

    // A note has no record of the bus: it is timed when it came.
    QString const expected = QStringLiteral("09:15:31.502\tin\t10\t1\tanswer\t\t01 ff\n"
                                            "09:15:32.000\tout\t11\t2\tsend\trefused\t7f\n"
                                            "%1\t\t\t\tother module\tdc-callback: set U=1 I=2\t\n")
                                 .arg(view->model()->index(3, 0).data().toString());
    // Each line holds time, direction, the two bytes of the variable, kind, values and bytes,
    // separated by tabs: 10 and 1 come from 0x0A01, and the refused send's values cell reads
    // "refused".
    QCOMPARE(QApplication::clipboard()->text(), expected);

    // The context menu offers the same.
    QApplication::clipboard()->clear();
    // ClearAndSelect leaves only the poll selected. Its empty values and bytes cells still end in
    // tabs and a newline.
    selection->select(view->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The copy action sits on the view itself, which shows its actions as its context menu.
    QCOMPARE(view->contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction* copy = view->findChild<QAction*>(QStringLiteral("copyTraffic"));
    QVERIFY(copy != nullptr && view->actions().contains(copy));
    QCOMPARE(copy->text(), QStringLiteral("Copy"));
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("09:15:31.500\tout\t10\t1\tpoll\t\t\n"));
}

void TrafficPanelTest::followKeepsTheNewestRowInView()
{
    TrafficPanel panel(&m_lon);
    panel.resize(800, 300);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QVERIFY(panel.follows());
    QScrollBar* scroll = panel.view()->verticalScrollBar();
    // This adds enough rows to reach past the cap, so rows are dropped while the panel follows.
    for (int i = 0; i < TrafficPanel::MaxRows + TrafficPanel::TrimBatch; ++i) {
        panel.addRecord(record(Record::Delivery, i, m_measurement, "\x01"));
        if (i == 500)
            scroll->setValue(10); // the reader looks back; Follow brings the view back down
    }
    // Pending layout and scroll updates are processed before the scroll bar is read.
    QCoreApplication::processEvents();
    QVERIFY(scroll->maximum() > 0);
    QCOMPARE(scroll->value(), scroll->maximum());
}

void TrafficPanelTest::withoutFollowTheReaderStaysOnTheRow()
{
    TrafficPanel panel(&m_lon);
    panel.setFollow(false);
    panel.resize(800, 300);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QTableView* view = panel.view();
    // This stops twenty rows short of the cap, so the next few additions drop nothing.
    int const first = TrafficPanel::MaxRows - 20;
    for (int i = 0; i < first; ++i)
        panel.addRecord(record(Record::Delivery, i, m_measurement, "\x01"));
    QCoreApplication::processEvents();

    // The reader is at row 1000, below the rows the next drop takes.
    view->scrollTo(view->model()->index(1000, 0), QAbstractItemView::PositionAtTop);
    QString const reading = view->indexAt(QPoint(0, 0)).data().toString();
    int const value = view->verticalScrollBar()->value();
    // Record i has time i, so the top row read back carries the time of record 1000.
    QCOMPARE(reading, timeText(1000));

    // New rows below leave the view alone.
    for (int i = 0; i < 10; ++i)
        panel.addRecord(record(Record::Delivery, first + i, m_measurement, "\x01"));
    QCoreApplication::processEvents();
    // first + 10 rows is still under MaxRows, so nothing was dropped and the scroll value holds.
    QCOMPARE(view->verticalScrollBar()->value(), value);

    // Dropping rows above keeps the same row on top.
    for (int i = 10; i < TrafficPanel::TrimBatch * 2; ++i)
        panel.addRecord(record(Record::Delivery, first + i, m_measurement, "\x01"));
    QCoreApplication::processEvents();
    // Fewer rows than were added shows that a drop happened. A smaller scroll value with the same
    // top row means the view moved up by the rows removed.
    QVERIFY(panel.rowCount() < first + TrafficPanel::TrimBatch * 2);
    QCOMPARE(view->indexAt(QPoint(0, 0)).data().toString(), reading);
    QVERIFY(view->verticalScrollBar()->value() < value);
}

// A send names the values its journal line changed, decoded as the journal
// decoded them, and says what the node did; the journal line and the send
// meet by variable and bytes.
void TrafficPanelTest::aWriteNamesTheValuesItsJournalLineChanged_data()
{
    QTest::addColumn<QList<SessionRecord::Entry>>("journal");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("values");

    // The journal's sent field for these bytes reads 07fe, while the bytes column shows 07 fe.
    QByteArray const bytes("\x07\xfe", 2);
    QStringList const offset{QStringLiteral("U-mains Offset"), QStringLiteral("3"), QStringLiteral("7")};
    QStringList const gain{QStringLiteral("U-mains Gain"), QStringLiteral("-2"), QStringLiteral("0")};
    QTest::newRow("taken") << QList<SessionRecord::Entry>{journalledWrite(kNodeA, bytes, {offset})} << bytes << true
                           << QStringLiteral("U-mains Offset 3 → 7, taken");
    QTest::newRow("refused") << QList<SessionRecord::Entry>{journalledWrite(kNodeA, bytes, {offset})} << bytes << false
                             << QStringLiteral("U-mains Offset 3 → 7, refused");
    QTest::newRow("two values") << QList<SessionRecord::Entry>{journalledWrite(kNodeA, bytes, {offset, gain})} << bytes
                                << true << QStringLiteral("U-mains Offset 3 → 7, U-mains Gain -2 → 0, taken");
    QTest::newRow("no value changed") << QList<SessionRecord::Entry>{journalledWrite(kNodeA, bytes, {})} << bytes
                                      << true << QStringLiteral("taken");
    // Without a journal line, only what the node did is named.
    QTest::newRow("not journalled") << QList<SessionRecord::Entry>{} << bytes << false << QStringLiteral("refused");
    // A journal line with other bytes, or one for another variable, does not match, so nothing is
    // named.
    QTest::newRow("other bytes") << QList<SessionRecord::Entry>{journalledWrite(kNodeA, "\x01", {offset})} << bytes
                                 << true << QStringLiteral("taken");
    QTest::newRow("other variable") << QList<SessionRecord::Entry>{journalledWrite(kNodeB, bytes, {offset})} << bytes
                                    << true << QStringLiteral("taken");
    // An earlier line that does not match is passed over, and the later matching line is used.
    QTest::newRow("an earlier write never sent") << QList<SessionRecord::Entry>{journalledWrite(kNodeA, "\x01", {gain}),
        journalledWrite(kNodeA, bytes, {offset})} << bytes
                                                 << true << QStringLiteral("U-mains Offset 3 → 7, taken");
}

void TrafficPanelTest::aWriteNamesTheValuesItsJournalLineChanged()
{
    QFETCH(QList<SessionRecord::Entry>, journal);
    QFETCH(QByteArray, sent);
    QFETCH(bool, accepted);
    QFETCH(QString, values);

    TrafficPanel panel(&m_lon);
    for (SessionRecord::Entry const& entry : journal)
        panel.addJournalEntry(entry);
    panel.addRecord(record(Record::Send, 10, kNodeA, sent, accepted));
    QCOMPARE(shown(panel, kValuesColumn), QStringList{values});
    QCOMPARE(shown(panel, kBytesColumn), QStringList{QString::fromLatin1(sent.toHex(' '))});

    // A journal line is used once: the same bytes sent again name nothing.
    panel.addRecord(record(Record::Send, 20, kNodeA, sent, true));
    QCOMPARE(shown(panel, kValuesColumn).last(), QStringLiteral("taken"));
}

// The time column is the wall clock the session journal keeps, not the time
// since the simulator started.
void TrafficPanelTest::timesAreTheWallClockOfTheRecord()
{
    // A simulator of its own keeps the shared simulator's records out, so the row count can be
    // compared with lon.records().
    LonSimulator lon;
    lon.applyProfile(*InstrumentProfile::find(InstrumentProfile::defaultName()));
    TrafficPanel panel(&lon);
    // before and after bracket the send, so the record's time must fall between them.
    QDateTime const before = QDateTime::currentDateTime();
    NVData data;
    unsigned char const bytes[] = {1, 2};
    data.setData(bytes, sizeof bytes);
    lon.sendNV(kNodeA, data);
    QDateTime const after = QDateTime::currentDateTime();
    // The panel takes the record from the simulator, possibly after this point, so the count is
    // retried.
    QTRY_COMPARE(panel.rowCount(), lon.records().size());

    QModelIndex const cell = panel.view()->model()->index(panel.view()->model()->rowCount() - 1, 0);
    // The tooltip text up to the first comma is the record's ISO time with milliseconds, in the
    // form SessionRecord::isoTime writes. The cell itself shows JournalText::clock of that time.
    QString const stamp = cell.data(Qt::ToolTipRole).toString().section(QLatin1Char(','), 0, 0);
    QDateTime const time = QDateTime::fromString(stamp, Qt::ISODateWithMs);
    QVERIFY2(time.isValid(), qPrintable(stamp));
    QVERIFY2(before <= time && time <= after, qPrintable(stamp));
    QCOMPARE(stamp, SessionRecord::isoTime(time));
    QCOMPARE(cell.data().toString(), JournalText::clock(time));
}

// Ticking kinds in the "Show" menu leaves it open for the next; a quick
// choice sets every kind at once and closes it.
void TrafficPanelTest::theShowMenuStaysOpenWhileKindsAreTicked()
{
    TrafficPanel panel(&m_lon);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto* button = panel.findChild<QToolButton*>(QStringLiteral("trafficKinds"));
    auto* menu = panel.findChild<QMenu*>(QStringLiteral("trafficKindMenu"));
    QVERIFY(button != nullptr && menu != nullptr && button->menu() == menu);
    // The menu is popped up under its button so that clicks land on the real action geometry.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    QVERIFY(QTest::qWaitForWindowExposed(menu));

    // Both kinds start shown. Each click unticks one, and the menu stays up for the next.
    for (Kind kind : {TrafficPanel::Measurement, TrafficPanel::Poll}) {
        auto* action = menu->findChild<QAction*>(QStringLiteral("trafficKind%1").arg(kind));
        QVERIFY(action != nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QVERIFY(menu->isVisible());
        QVERIFY(!panel.isKindShown(kind));
    }
    // The keyboard ticks too.
    menu->setActiveAction(menu->findChild<QAction*>(QStringLiteral("trafficKind%1").arg(TrafficPanel::Poll)));
    // Space on the active Poll action ticks it again without closing the menu.
    QTest::keyClick(menu, Qt::Key_Space);
    QVERIFY(menu->isVisible());
    QVERIFY(panel.isKindShown(TrafficPanel::Poll));

    auto* writesOnly = menu->findChild<QAction*>(QStringLiteral("trafficWritesOnly"));
    QVERIFY(writesOnly != nullptr);
    // "Writes only" leaves just the Write kind shown and closes the menu; the closing may take an
    // event cycle, so QTRY waits for it.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(writesOnly).center());
    QTRY_VERIFY(!menu->isVisible());
    for (int kind = 0; kind < TrafficPanel::KindCount; ++kind)
        QCOMPARE(panel.isKindShown(Kind(kind)), kind == TrafficPanel::Write);
}

QTEST_MAIN(TrafficPanelTest)
#include "tst_trafficpanel.moc"
