/*
 * Lists the LonSimulator's bus records as a table that can be filtered by kind and node, copied
 * and cleared. Each record or note becomes one row in a QStandardItemModel. The row's first cell
 * holds a "kind:node" key and the kind, and a QSortFilterProxyModel matches that key against a
 * regular expression built from the Show menu's ticks and the node box. Journal write entries are
 * queued by addJournalEntry, so the Send record with the same variable and bytes can show which
 * values changed. Writes and other rows are capped separately and the oldest are trimmed in
 * batches. Records arrive through a queued connection, and those the simulator already holds are
 * replayed when the panel is built.
 */
#include "app/window/TrafficPanel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "app/session/JournalText.h"

namespace {

// Maps a simulator record kind to the panel's filter kind, its Kind column text and its direction.
struct RecordRow
{
    LonSimulator::Record::Kind record;
    TrafficPanel::Kind kind;
    char const* name;
    char const* direction; // seen from the module: out to the bus, in from it
};

constexpr RecordRow kRecords[] = {
    {LonSimulator::Record::Register, TrafficPanel::Registration, "register", ""},
    {LonSimulator::Record::Unregister, TrafficPanel::Registration, "unregister", ""},
    {LonSimulator::Record::Poll, TrafficPanel::Poll, "poll", "out"},
    {LonSimulator::Record::Send, TrafficPanel::Write, "send", "out"},
    {LonSimulator::Record::ModuleStatus, TrafficPanel::ModuleStatus, "module status", "out"},
    {LonSimulator::Record::Delivery, TrafficPanel::Answer, "answer", "in"},
};

// A linear search; a kind missing from kRecords falls back to the first entry, a registration.
RecordRow const& recordRow(LonSimulator::Record::Kind kind)
{
    for (RecordRow const& row : kRecords) {
        if (row.record == kind)
            return row;
    }
    return kRecords[0];
}

// Menu texts of the filter, by TrafficPanel::Kind.
constexpr char const* kKindNames[TrafficPanel::KindCount] = {QT_TRANSLATE_NOOP("TrafficPanel", "Registrations"),
    QT_TRANSLATE_NOOP("TrafficPanel", "Polls"), QT_TRANSLATE_NOOP("TrafficPanel", "Answers"),
    QT_TRANSLATE_NOOP("TrafficPanel", "Measurements"), QT_TRANSLATE_NOOP("TrafficPanel", "Writes"),
    QT_TRANSLATE_NOOP("TrafficPanel", "Module status"), QT_TRANSLATE_NOOP("TrafficPanel", "Other modules")};

// One-click choices below the kinds, by the kinds they show.
constexpr unsigned kAllKinds = (1u << TrafficPanel::KindCount) - 1;

struct PresetRow
{
    char const* name;
    char const* objectName;
    // One bit per TrafficPanel::Kind, with bit k set to show kind k.
    unsigned kinds;
};

// kAllKinds sets the lowest KindCount bits, and "All but measurements" clears just the Measurement
// bit from it.
constexpr PresetRow kPresets[] = {
    {QT_TRANSLATE_NOOP("TrafficPanel", "Everything"), "trafficShowAll", kAllKinds},
    {QT_TRANSLATE_NOOP("TrafficPanel", "Writes only"), "trafficWritesOnly", 1u << TrafficPanel::Write},
    {QT_TRANSLATE_NOOP("TrafficPanel", "All but measurements"), "trafficNoMeasurements",
        kAllKinds & ~(1u << TrafficPanel::Measurement)},
};

struct ColumnRow
{
    char const* header;
    int width; // in characters; the last column takes the rest
};

// By TrafficPanel::Column.
constexpr ColumnRow kColumns[] = {{QT_TRANSLATE_NOOP("TrafficPanel", "Time"), 12},
    {QT_TRANSLATE_NOOP("TrafficPanel", "Dir"), 3}, {QT_TRANSLATE_NOOP("TrafficPanel", "Node"), 4},
    {QT_TRANSLATE_NOOP("TrafficPanel", "Index"), 5}, {QT_TRANSLATE_NOOP("TrafficPanel", "Kind"), 13},
    {QT_TRANSLATE_NOOP("TrafficPanel", "Values"), 36}, {QT_TRANSLATE_NOOP("TrafficPanel", "Bytes"), 0}};
// The constructor and appendRow index columns by TrafficPanel::Column, so the table must match
// that count.
static_assert(std::size(kColumns) == TrafficPanel::ColumnCount, "a header for every column");

// Journalled writes whose send never reached the view are let go after this many.
constexpr int kMaxJournalledWrites = 256;

// On the first cell of each row: "kind:node" for the filter (node empty when
// the row concerns no node), and the kind alone for trimming.
constexpr int KeyRole = Qt::UserRole + 1;
// Trim reads the kind as an integer from here rather than parsing the key.
constexpr int KindRole = Qt::UserRole + 2;

} // namespace

TrafficPanel::TrafficPanel(LonSimulator* lon, QWidget* parent)
    : QWidget(parent)
    , m_lon(lon)
{
    // The column count comes from kColumns, so headers, widths and the row lists built later all
    // agree.
    m_model = new QStandardItemModel(0, static_cast<int>(std::size(kColumns)), this);
    int column = 0;
    for (ColumnRow const& row : kColumns)
        m_model->setHeaderData(column++, Qt::Horizontal, tr(row.header));
    // Filters each new row as it comes; the whole model only when the filter changes.
    m_filter = new QSortFilterProxyModel(this);
    m_filter->setSourceModel(m_model);
    // The filter matches its expression against the KeyRole data of column 0, not the visible
    // text.
    m_filter->setFilterKeyColumn(0);
    m_filter->setFilterRole(KeyRole);

    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("trafficTable"));
    m_view->setModel(m_filter);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A fixed row height of the font's height plus 4 keeps the table from sizing each row
    // separately.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 4);
    m_view->horizontalHeader()->setStretchLastSection(true);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    m_view->setFont(mono);
    // Widths use the width of '0' in the monospace font plus one character of padding: Time's 12
    // becomes 13 * charWidth. Bytes has width 0, is skipped, and fills the rest through the
    // stretching last section.
    int const charWidth = QFontMetrics(mono).horizontalAdvance(QLatin1Char('0'));
    column = 0;
    for (ColumnRow const& row : kColumns) {
        if (row.width > 0)
            m_view->setColumnWidth(column, (row.width + 1) * charWidth);
        ++column;
    }

    auto* copy = new QAction(tr("Copy"), m_view);
    copy->setObjectName(QStringLiteral("copyTraffic"));
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut works whenever the view or one of its children has focus.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, &TrafficPanel::copySelection);
    m_view->addAction(copy);
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* kinds = new QToolButton(this);
    kinds->setObjectName(QStringLiteral("trafficKinds"));
    kinds->setText(tr("Show"));
    kinds->setPopupMode(QToolButton::InstantPopup);
    auto* kindMenu = new QMenu(kinds);
    kindMenu->setObjectName(QStringLiteral("trafficKindMenu"));
    m_kindMenu = kindMenu;
    // The event filter lets a kind be ticked without the menu closing.
    kindMenu->installEventFilter(this);
    for (int kind = 0; kind < KindCount; ++kind) {
        QAction* action = kindMenu->addAction(tr(kKindNames[kind]));
        action->setObjectName(QStringLiteral("trafficKind%1").arg(kind));
        action->setCheckable(true);
        action->setChecked(true);
        // Each tick re-runs the filter, unless showOnly is setting several ticks at once.
        connect(action, &QAction::toggled, this, &TrafficPanel::applyFilter);
        m_kindActions[kind] = action;
    }
    m_kindActions[Measurement]->setToolTip(tr("The measurement values that stream while a dialog is open"));
    kindMenu->setToolTipsVisible(true);
    kindMenu->addSeparator();
    for (PresetRow const& preset : kPresets) {
        QAction* action = kindMenu->addAction(tr(preset.name));
        action->setObjectName(QString::fromLatin1(preset.objectName));
        unsigned const shown = preset.kinds;
        // Each preset keeps its own mask, and showOnly sets every tick from it.
        connect(action, &QAction::triggered, this, [this, shown] { showOnly(shown); });
    }
    kinds->setMenu(kindMenu);

    m_nodes = new QComboBox(this);
    m_nodes->setObjectName(QStringLiteral("trafficNode"));
    m_nodes->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // -1 stands for all nodes, and node entries are inserted after it in ascending order by
    // noteNode.
    m_nodes->addItem(tr("all nodes"), -1);
    connect(m_nodes, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &TrafficPanel::applyFilter);

    m_follow = new QCheckBox(tr("Follow"), this);
    m_follow->setObjectName(QStringLiteral("trafficFollow"));
    m_follow->setChecked(true);
    m_follow->setToolTip(tr("Keep the newest row in view"));
    // Turning Follow on jumps to the newest row right away; turning it off leaves the view where
    // it is.
    connect(m_follow, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_view->scrollToBottom();
    });

    auto* clearButton = new QPushButton(tr("Clear"), this);
    connect(clearButton, &QPushButton::clicked, this, &TrafficPanel::clear);
    m_count = new QLabel(this);

    auto* controls = new QHBoxLayout;
    controls->addWidget(kinds);
    controls->addWidget(m_nodes);
    controls->addWidget(m_follow);
    controls->addStretch();
    controls->addWidget(m_count);
    controls->addWidget(clearButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(controls);
    layout->addWidget(m_view);

    // The filter is set before any row arrives, so replayed rows are filtered from the start.
    applyFilter();
    // Records come from the simulator's thread too.
    connect(m_lon, &LonSimulator::recorded, this, &TrafficPanel::addRecord, Qt::QueuedConnection);
    for (LonSimulator::Record const& record : m_lon->records())
        addRecord(record);
    updateCount();
}

TrafficPanel::~TrafficPanel() = default;

int TrafficPanel::rowCount() const
{
    // Counts every row in the model, hidden or shown.
    return m_model->rowCount();
}

int TrafficPanel::writeCount() const
{
    // The number of write rows still in the model: trim lowers it and clear resets it.
    return m_writes;
}

void TrafficPanel::setKindShown(Kind kind, bool shown)
{
    // setChecked emits toggled when the tick changes, which re-runs the filter.
    m_kindActions[kind]->setChecked(shown);
}

bool TrafficPanel::isKindShown(Kind kind) const
{
    return m_kindActions[kind]->isChecked();
}

void TrafficPanel::setNodeFilter(int node)
{
    // A node with no entry yet selects index 0, all nodes.
    int const index = m_nodes->findData(node);
    m_nodes->setCurrentIndex(index < 0 ? 0 : index);
}

int TrafficPanel::nodeFilter() const
{
    return m_nodes->currentData().toInt();
}

void TrafficPanel::setFollow(bool follow)
{
    m_follow->setChecked(follow);
}

bool TrafficPanel::follows() const
{
    return m_follow->isChecked();
}

QString TrafficPanel::selectedText() const
{
    // selectedRows gives proxy indexes in the order they were selected, so they are sorted to copy
    // top to bottom. Cells are read through the proxy, tab-separated, one line per row.
    QModelIndexList rows = m_view->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](QModelIndex const& a, QModelIndex const& b) { return a.row() < b.row(); });
    QString text;
    for (QModelIndex const& index : rows) {
        QStringList cells;
        for (int column = 0; column < m_filter->columnCount(); ++column)
            cells.append(m_filter->index(index.row(), column).data().toString());
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

void TrafficPanel::copySelection() const
{
    QString const text = selectedText();
    // An empty selection leaves the clipboard as it was.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void TrafficPanel::addRecord(LonSimulator::Record const& record)
{
    RecordRow const& kind = recordRow(record.kind);
    // A delivery to a variable in the simulator's measurement set is shown and filtered as a
    // measurement instead of an answer.
    bool const measurement
        = record.kind == LonSimulator::Record::Delivery && m_lon->measurements().contains(record.nvId);
    // Module status concerns the client, not one variable.
    bool const addressed = record.kind != LonSimulator::Record::ModuleStatus;
    // Bytes 0x01 and 0xAB become "01 ab".
    QString const bytes = QString::fromLatin1(record.bytes.toHex(' '));
    QString values;
    if (record.kind == LonSimulator::Record::ModuleStatus) {
        values = record.flag ? tr("on") : tr("off");
    } else if (record.kind == LonSimulator::Record::Send) {
        // The values the journal saw this write change, and what the node did with it.
        QStringList changes;
        // Searches the queue oldest first for a write with the same variable and the same bytes.
        // On a match, that entry and every older one are removed: with [A, B, C] and a match at B,
        // only C is left. With no match the changes stay empty and only the outcome is shown.
        for (int i = 0; i < m_journalledWrites.size(); ++i) {
            JournalledWrite const& write = m_journalledWrites.at(i);
            if (write.nvId != record.nvId || write.sent != record.bytes)
                continue;
            changes = write.changes;
            // Those journalled before it never came this way.
            m_journalledWrites.erase(m_journalledWrites.begin(), m_journalledWrites.begin() + i + 1);
            break;
        }
        values = JournalText::withOutcome(
            changes, record.flag ? JournalText::Outcome::Taken : JournalText::Outcome::Refused);
    }
    // The high byte of nvId is the node and the low byte the index: 0x0312 gives node 3 and index
    // 18.
    int const node = addressed ? record.nvId >> 8 : -1;
    QDateTime const time = QDateTime::fromMSecsSinceEpoch(record.wallClockMs);
    QList<QStandardItem*> row{
        new QStandardItem(JournalText::clock(time)),
        new QStandardItem(QString::fromLatin1(kind.direction)),
        new QStandardItem(addressed ? QString::number(node) : QString()),
        new QStandardItem(addressed ? QString::number(record.nvId & 0xFF) : QString()),
        new QStandardItem(measurement ? tr("measurement") : QString::fromLatin1(kind.name)),
        new QStandardItem(values),
        new QStandardItem(bytes),
    };
    // The time as the journal file writes it.
    QString const stamp = SessionRecord::isoTime(time);
    // The tooltip puts nvId in four zero-padded hex digits, e.g. "…, NV 0x0312".
    row[ColumnTime]->setToolTip(addressed
            ? QStringLiteral("%1, NV 0x%2").arg(stamp, QStringLiteral("%1").arg(record.nvId, 4, 16, QLatin1Char('0')))
            : stamp);
    row[ColumnValues]->setToolTip(values);
    row[ColumnBytes]->setToolTip(bytes);

    appendRow(row, measurement ? Measurement : kind.kind, node);
}

// A note has no node, so its key ends in ':'. Only the all-nodes pattern \d* matches that, so
// notes are hidden while a single node is selected.
void TrafficPanel::addNote(QString const& text)
{
    QList<QStandardItem*> row;
    for (int column = 0; column < ColumnCount; ++column)
        row.append(new QStandardItem);
    row[ColumnTime]->setText(JournalText::clock(QDateTime::currentDateTime()));
    row[ColumnKind]->setText(tr("other module"));
    row[ColumnValues]->setText(text);
    row[ColumnValues]->setToolTip(text);
    appendRow(row, OtherModule, -1);
}

void TrafficPanel::addJournalEntry(SessionRecord::Entry const& entry)
{
    // Only write entries whose variable parses as a number are kept. toUShort with base 0 accepts
    // decimal or a 0x hex form.
    if (!JournalText::isWrite(entry))
        return;
    bool known = false;
    unsigned short const nvId = JournalText::variable(entry).toUShort(&known, 0);
    if (!known)
        return;
    QStringList changes;
    for (JournalText::Change const& change : JournalText::changes(entry.fields))
        changes << JournalText::changeText(change);
    // The journal's hex "sent" field must decode to exactly the bytes of the later Send record for
    // addRecord to pair them.
    QByteArray const sent = QByteArray::fromHex(entry.fields.value(QLatin1String("sent")).toString().toLatin1());
    m_journalledWrites.append({nvId, sent, changes});
    // At most 256 entries are kept, and the oldest is dropped first.
    if (m_journalledWrites.size() > kMaxJournalledWrites)
        m_journalledWrites.removeFirst();
}

bool TrafficPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_kindMenu)
        return QWidget::eventFilter(watched, event);
    bool choose = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto const* mouse = static_cast<QMouseEvent*>(event);
        // A release counts only when it is over the highlighted action, so a drag that ends
        // elsewhere ticks nothing.
        choose = m_kindMenu->actionAt(mouse->pos()) == m_kindMenu->activeAction();
    } else if (event->type() == QEvent::KeyPress) {
        int const key = static_cast<QKeyEvent*>(event)->key();
        choose = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    }
    QAction* action = m_kindMenu->activeAction();
    // A kind is ticked or not and the menu stays for the next; the quick choices close it.
    if (choose && action != nullptr && action->isCheckable() && action->isEnabled()) {
        action->trigger();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TrafficPanel::showOnly(unsigned kinds)
{
    // One filter pass for the lot, not one per kind.
    m_settingKinds = true;
    for (int kind = 0; kind < KindCount; ++kind)
        m_kindActions[kind]->setChecked((kinds & (1u << kind)) != 0);
    m_settingKinds = false;
    applyFilter();
}

void TrafficPanel::appendRow(QList<QStandardItem*> const& row, Kind kind, int node)
{
    // For kind number 2 and node 3 the key is "2:3"; with no node it is "2:".
    row[0]->setData(QStringLiteral("%1:%2").arg(kind).arg(node < 0 ? QString() : QString::number(node)), KeyRole);
    row[0]->setData(kind, KindRole);
    // The write count goes up before trim runs, so trim sees the new row.
    if (kind == Write)
        ++m_writes;
    if (node >= 0)
        noteNode(node);
    m_model->appendRow(row);
    // Trimming after the append keeps the count and the scroll position right for the new row.
    trim();
    if (m_follow->isChecked())
        m_view->scrollToBottom();
    updateCount();
}

void TrafficPanel::noteNode(int node)
{
    if (m_nodes->findData(node) >= 0)
        return;
    int at = 1;
    // Linear insertion after index 0: with nodes 2 and 7 listed, node 5 goes between them.
    while (at < m_nodes->count() && m_nodes->itemData(at).toInt() < node)
        ++at;
    m_nodes->insertItem(at, tr("node %1").arg(node), node);
}

void TrafficPanel::trim()
{
    // Writes and other rows each have their own cap. When one is passed, it is cut down to a batch
    // below the cap: with a cap of 1000 and a batch of 100, 1001 rows lose 101 and 900 remain.
    int const others = m_model->rowCount() - m_writes;
    // Down to a batch below the cap, so the next drop waits a while.
    int const dropOthers = others > MaxRows ? others - (MaxRows - TrimBatch) : 0;
    int const dropWrites = m_writes > MaxWrites ? m_writes - (MaxWrites - TrimBatch) : 0;
    if (dropOthers == 0 && dropWrites == 0)
        return;

    // The row the reader looks at, to keep it in place when rows above it go.
    QPersistentModelIndex anchor;
    // The anchor is set only when not following. It is the top visible row mapped to the model,
    // and as a persistent index it stays valid while rows above it are removed.
    if (!m_follow->isChecked())
        anchor = m_filter->mapToSource(m_view->indexAt(QPoint(0, 0)));

    // The oldest rows of each class, as ranges from the top.
    QList<QPair<int, int>> ranges;
    int leftOthers = dropOthers;
    int leftWrites = dropWrites;
    // Walks from the top and marks the oldest rows of each class until both quotas are met,
    // joining neighbouring rows into runs. With rows W O O W and one of each to drop, rows 0 and 1
    // become the single run (0, 2).
    for (int row = 0; row < m_model->rowCount() && (leftOthers > 0 || leftWrites > 0); ++row) {
        bool const write = m_model->item(row, 0)->data(KindRole).toInt() == Write;
        int& left = write ? leftWrites : leftOthers;
        if (left == 0)
            continue;
        --left;
        if (!ranges.isEmpty() && ranges.last().first + ranges.last().second == row)
            ++ranges.last().second;
        else
            ranges.append({row, 1});
    }
    // Subtracts the writes actually marked, which is fewer only if the model ran out of rows
    // first.
    m_writes -= dropWrites - leftWrites;
    // Removing runs from the bottom up keeps the row numbers of the runs above valid.
    for (auto range = ranges.crbegin(); range != ranges.crend(); ++range)
        m_model->removeRows(range->first, range->second);

    // The anchor is invalid when its own row was dropped, and the view is then left where it is.
    if (anchor.isValid())
        m_view->scrollTo(m_filter->mapFromSource(anchor), QAbstractItemView::PositionAtTop);
}

void TrafficPanel::applyFilter()
{
    // showOnly sets this flag while it changes several ticks, and runs the filter once itself.
    if (m_settingKinds)
        return;
    QStringList kinds;
    for (int kind = 0; kind < KindCount; ++kind) {
        if (m_kindActions[kind]->isChecked())
            kinds.append(QString::number(kind));
    }
    int const node = m_nodes->currentData().toInt();
    // With all nodes, \d* matches any node and also the empty node of notes and module status
    // rows.
    QString const nodePattern = node < 0 ? QStringLiteral("\\d*") : QString::number(node);
    // No kind shown: a pattern that matches nothing.
    QString const pattern = kinds.isEmpty()
        ? QStringLiteral("(?!)")
        : QStringLiteral("^(?:%1):%2$").arg(kinds.join(QLatin1Char('|')), nodePattern);
    m_filter->setFilterRegularExpression(QRegularExpression(pattern));
    if (m_follow->isChecked())
        m_view->scrollToBottom();
    updateCount();
}

void TrafficPanel::updateCount()
{
    // Shows "N rows" when nothing is hidden, otherwise "shown of N rows", both from the model's
    // total.
    if (m_filter->rowCount() == m_model->rowCount())
        m_count->setText(tr("%n rows", nullptr, m_model->rowCount()));
    else
        m_count->setText(tr("%1 of %n rows", nullptr, m_model->rowCount()).arg(m_filter->rowCount()));
}

void TrafficPanel::clear()
{
    m_model->removeRows(0, m_model->rowCount());
    m_writes = 0;
    // The nodes seen go too; the filter falls back to all nodes when its node goes.
    int const node = nodeFilter();
    // The blocker stops removeItem and setCurrentIndex from running the filter on each change. The
    // filter is run once after, and only if a node had been selected, because an all-nodes filter
    // has not changed.
    QSignalBlocker const quiet(m_nodes);
    while (m_nodes->count() > 1)
        m_nodes->removeItem(1);
    m_nodes->setCurrentIndex(0);
    if (node >= 0)
        applyFilter();
    updateCount();
}
