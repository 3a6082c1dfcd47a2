/*
 * Shows one calibration session as a values table and a journal tree side by side, with a filter,
 * toggles, a status line and the revert and report actions. Each refresh takes one SessionRecord
 * from the session: showValues rebuilds the table and status text from it, and readJournal appends
 * only the entries past m_journalShown. A write's lines wait in m_awaiting, keyed by variable,
 * until a later outcome entry completes them. Refreshes come from the one-second timer while a
 * session is open, from scheduleRefresh coalescing bursts of journal signals, and from filter and
 * checkbox changes. Controls sit in one row or two, depending on whether the whole status text
 * fits beside them.
 */
#include "app/window/SessionPanel.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/session/CalibrationDiff.h"
#include "app/session/CalibrationSession.h"
#include "app/session/JournalText.h"
#include "app/session/SessionReport.h"

namespace {

// Values may also change by what the nodes answer: looked at again this often.
constexpr int kRefreshMs = 1000;
// Used for the session's start and end times in the status line and in the revert question.
QString const kTimeFormat = QStringLiteral("hh:mm:ss");

// The order matches the header labels and the texts list built in showValues; ColumnCount is the
// number of columns, not a column.
enum Column
{
    ColumnKey,
    ColumnFound,
    ColumnNow,
    ColumnMark,
    ColumnCount
};

// A write's bytes row is a child item spanning from the time column, so these columns hold only
// top-level lines.
enum JournalColumn
{
    JournalTimeColumn,
    JournalTextColumn,
    JournalColumnCount
};

// On a journal line: the export key it is about (none on lines about no one
// value), and a write's change without its outcome, to add the outcome to.
constexpr int KeyRole = Qt::UserRole + 1;
// Holds the change text without any outcome, so withOutcome can rebuild the line when the outcome
// arrives instead of adding a second outcome to it.
constexpr int ChangeRole = Qt::UserRole + 2;

// Used for refused values and for write lines whose outcome has not yet said the write was taken.
QColor const kRefusedColour(200, 0, 0);

// What the values table needs to show the longest key, two values and a mark
// beside it, each with the margins a cell or a header keeps.
int tableWidth(QTableWidget const* table)
{
    QFontMetrics const metrics = table->fontMetrics();
    // Each column's share of padding: the header margin on both sides plus two pixels.
    int const margins = 2 * table->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, table) + 2;
    // The widest key label over every calibration parameter, First to Last inclusive.
    int key = 0;
    for (int parameter = LonCalibrationTypes::FirstCalibrationParameter;
         parameter <= LonCalibrationTypes::LastCalibrationParameter; ++parameter)
        key = qMax(key, metrics.horizontalAdvance(SessionRecord::keyLabel(parameter)));
    // A six-digit negative number is the width sample for a value cell.
    int const number = metrics.horizontalAdvance(QStringLiteral("-000000"));
    int const found = qMax(number, metrics.horizontalAdvance(QCoreApplication::translate("SessionPanel", "As found")));
    // The header of this column switches between "Now" and "As left", so it gets the wider of both
    // and of a number.
    int const now = std::max({number, metrics.horizontalAdvance(QCoreApplication::translate("SessionPanel", "Now")),
        metrics.horizontalAdvance(QCoreApplication::translate("SessionPanel", "As left"))});
    int const mark = metrics.horizontalAdvance(QStringLiteral("\u2716"));
    // Four columns, each with its margins, plus a vertical scroll bar and the frame on both sides.
    return key + found + now + mark + 4 * margins + table->verticalScrollBar()->sizeHint().width()
        + 2 * table->frameWidth();
}

} // namespace

SessionPanel::SessionPanel(CalibrationSession* session, QString const& reportFolder, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_reportFolder(reportFolder)
{
    // One line, cut short to the room it has; the whole text is its tool tip.
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("sessionStatus"));
    // An ignored horizontal policy keeps a long status from widening the panel; the text is elided
    // to whatever width the label gets.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The label's own resizes are watched so the elided text is redone for its new width.
    m_status->installEventFilter(this);

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("sessionFilter"));
    m_filter->setPlaceholderText(tr("Find a key"));
    m_filter->setClearButtonEnabled(true);
    // Room for about eighteen digit-width characters.
    m_filter->setMaximumWidth(m_filter->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 18);
    // Refresh narrows the table; the next connection re-filters journal lines already shown, which
    // readJournal would not touch because it only appends new entries.
    connect(m_filter, &QLineEdit::textChanged, this, &SessionPanel::refresh);
    connect(m_filter, &QLineEdit::textChanged, this, &SessionPanel::applyFilter);

    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(QStringLiteral("sessionValues"));
    m_table->setHorizontalHeaderLabels({tr("Key"), tr("As found"), tr("Now"), QString()});
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height of font height plus four; sizeHint multiplies this same height by
    // RowsWanted.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The key column takes spare width; the value and mark columns fit their contents.
    m_table->horizontalHeader()->setSectionResizeMode(ColumnKey, QHeaderView::Stretch);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The splitter cannot squeeze the values below what tableWidth computes.
    m_table->setMinimumWidth(tableWidth(m_table));

    m_journal = new QTreeWidget(this);
    m_journal->setObjectName(QStringLiteral("sessionJournal"));
    m_journal->setColumnCount(JournalColumnCount);
    m_journal->setHeaderHidden(true);
    m_journal->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_journal->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_journal->setTextElideMode(Qt::ElideRight);
    // Long lines are cut short; the whole line is the tool tip.
    m_journal->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The time column's width adds this indentation, the room top-level items keep for their
    // expand arrow, to a full time sample.
    m_journal->setIndentation(m_journal->fontMetrics().height());
    m_journal->header()->setStretchLastSection(true);
    m_journal->header()->setSectionResizeMode(JournalTimeColumn, QHeaderView::Fixed);
    // Bytes rows use a fixed-pitch font so the bytes of different writes line up.
    m_bytesFont = QFont(QStringLiteral("monospace"));
    m_bytesFont.setStyleHint(QFont::TypeWriter);
    m_journal->setColumnWidth(JournalTimeColumn,
        m_journal->indentation() + m_journal->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.000  ")));

    m_changedOnly = new QCheckBox(tr("Changed only"), this);
    m_changedOnly->setObjectName(QStringLiteral("sessionChangedOnly"));
    connect(m_changedOnly, &QCheckBox::toggled, this, &SessionPanel::refresh);
    m_bytes = new QCheckBox(tr("Show bytes"), this);
    m_bytes->setObjectName(QStringLiteral("sessionShowBytes"));
    m_bytes->setToolTip(tr("Each write's variable and bytes under its values"));
    // Expands or folds the writes already shown; writes added later follow the box in readJournal.
    connect(m_bytes, &QCheckBox::toggled, this, &SessionPanel::showBytes);
    m_revert = new QPushButton(tr("Revert to as-found"), this);
    m_revert->setObjectName(QStringLiteral("revertToAsFound"));
    m_report = new QPushButton(tr("Session report..."), this);
    m_report->setObjectName(QStringLiteral("sessionReport"));
    connect(m_revert, &QPushButton::clicked, this, &SessionPanel::revert);
    connect(m_report, &QPushButton::clicked, this, &SessionPanel::saveReport);

    // Side by side, so the height of a bottom dock goes to rows; the journal
    // takes the width the values do not need.
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("sessionSplitter"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_table);
    splitter->addWidget(m_journal);
    // The table keeps its width and the journal takes every pixel the splitter gains.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);

    m_controls = new QHBoxLayout;
    m_controls->setSpacing(4);
    m_footer = new QHBoxLayout;
    m_footer->setSpacing(4);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(2);
    m_layout->addLayout(m_controls);
    m_layout->addWidget(splitter, 1);
    m_layout->addLayout(m_footer);
    // m_oneRow starts false, but the controls layout is still empty, so this call fills it rather
    // than taking the early return.
    arrangeControls(false);

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(kRefreshMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &SessionPanel::refresh);
    // A new session starts an empty journal and periodic refreshes; the scheduled refresh draws
    // its first state.
    connect(m_session, &CalibrationSession::opened, this, [this] {
        clearJournal();
        m_refreshTimer->start();
        scheduleRefresh();
    });
    // The last refresh after closing shows the as-left values and end time.
    connect(m_session, &CalibrationSession::closed, this, [this] {
        m_refreshTimer->stop();
        scheduleRefresh();
    });
    // Journal lines of a write arrive while the bus is mid-send: drawn after it.
    connect(m_session, &CalibrationSession::journalled, this, &SessionPanel::scheduleRefresh);
    // Draws the state present at construction, including the "No session yet" status.
    refresh();
}

SessionPanel::~SessionPanel() = default;

bool SessionPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Re-elides the status to the label's new width.
    if (watched == m_status && event->type() == QEvent::Resize)
        showStatus();
    return QWidget::eventFilter(watched, event);
}

void SessionPanel::scheduleRefresh()
{
    // Signals arriving before the event loop runs again share one queued refresh; refresh clears
    // the flag first, so later signals queue another.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, &SessionPanel::refresh);
}

int SessionPanel::markedRows() const
{
    int marked = 0;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        // showValues gives every shown row a mark item, so this never meets a null; it counts
        // shown rows with either mark, refused ones included, after the filters.
        if (!m_table->item(row, ColumnMark)->text().isEmpty())
            ++marked;
    }
    return marked;
}

QStringList SessionPanel::journalLines() const
{
    QStringList lines;
    for (int i = 0; i < m_journal->topLevelItemCount(); ++i) {
        QTreeWidgetItem const* item = m_journal->topLevelItem(i);
        // Only top-level lines are collected, so bytes rows are never included.
        if (!item->isHidden())
            lines << item->text(JournalTextColumn);
    }
    return lines;
}

void SessionPanel::refresh()
{
    // Cleared before reading, so signals raised while this refresh runs queue another one.
    m_refreshPending = false;
    // One copy feeds both views, so the table and the journal show the same moment.
    SessionRecord const record = m_session->record();
    showValues(record);
    readJournal(record);
}

void SessionPanel::showValues(SessionRecord const& record)
{
    bool const open = record.isOpen();
    m_revert->setEnabled(open);
    m_table->horizontalHeaderItem(ColumnNow)->setText(open ? tr("Now") : tr("As left"));
    m_report->setEnabled(record.started.isValid());
    // No session has started: the status explains when one opens, the table is emptied and the
    // report is disabled.
    if (!record.started.isValid()) {
        m_statusText = tr("No session yet: it opens when Calibration is switched on.");
        m_status->setToolTip(m_statusText);
        arrangeControls(fitsOneRow());
        m_table->setRowCount(0);
        return;
    }

    QList<int> const all = CalibrationDiff::allKeys(record.asFound, record.asLeft);
    QList<int> const changedKeys = record.changedKeys();
    QString const filter = m_filter->text().trimmed();
    auto const shown = [&](int parameter) {
        // "Changed only" keeps changed keys and refused keys, so a refused write stays visible
        // even when its value did not change.
        if (m_changedOnly->isChecked() && !changedKeys.contains(parameter) && !record.refused.contains(parameter))
            return false;
        return filter.isEmpty()
            || JournalText::keyMatches(LonCalibrationTypes::calibrationParameterKey(
                                           static_cast<LonCalibrationTypes::CalibrationParameters>(parameter)),
                filter);
    };
    // Rows are counted first so the row count is set once; items from an earlier refresh are
    // reused, and rows past the new count are dropped.
    int shownRows = 0;
    for (int const parameter : all)
        shownRows += shown(parameter);
    m_table->setRowCount(shownRows);
    int row = 0;
    QColor const band(255, 236, 179);
    for (int const parameter : all) {
        if (!shown(parameter))
            continue;
        bool const differs = changedKeys.contains(parameter);
        bool const refused = record.refused.contains(parameter);
        // A key missing from either map shows "not read" in that cell.
        QString const found = record.asFound.value(parameter, tr("not read"));
        QString const now = record.asLeft.value(parameter, tr("not read"));
        // The node refused the latest write: it holds what "Now" shows, not what was typed.
        QString const mark = refused ? QStringLiteral("\u2716") : differs ? QStringLiteral("\u25cf") : QString();
        QStringList const texts{SessionRecord::keyLabel(parameter), found, now, mark};
        for (int column = 0; column < ColumnCount; ++column) {
            QTableWidgetItem* item = m_table->item(row, column);
            if (item == nullptr) {
                item = new QTableWidgetItem;
                m_table->setItem(row, column, item);
            }
            item->setText(texts.at(column));
            item->setTextAlignment(
                column == ColumnKey ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter));
            // Default brushes and an empty tool tip are set explicitly because reused items may
            // carry the previous row's styling.
            item->setBackground(differs ? QBrush(band) : QBrush());
            item->setForeground(refused ? QBrush(kRefusedColour) : QBrush());
            item->setToolTip(refused ? tr("The node refused the latest write and kept this value.") : QString());
        }
        ++row;
    }

    QString const times = open
        ? tr("open since %1").arg(record.started.toString(kTimeFormat))
        : tr("%1 to %2").arg(record.started.toString(kTimeFormat), record.ended.toString(kTimeFormat));
    // Counts are changed keys over all keys, both from the same record.
    QString status = tr("Session by %1, %2: %3 of %4 values changed")
                         .arg(record.user, times, QString::number(changedKeys.size()), QString::number(all.size()));
    if (!record.refused.isEmpty())
        status += tr("; %n refused by the node", nullptr, record.refused.size());
    // Keys unreadable at start and at end are listed together.
    QStringList const notRead = record.notReadAtStart + record.notReadAtEnd;
    if (!notRead.isEmpty())
        status += tr("; not read: %1").arg(notRead.join(QStringLiteral("; ")));
    m_statusText = status;
    m_status->setToolTip(tr("%1\nJournal: %2").arg(status, record.journalFile));
    // The status length changed, which can decide whether one row fits.
    arrangeControls(fitsOneRow());
}

QList<QWidget*> SessionPanel::controls() const
{
    return {m_filter, m_changedOnly, m_bytes, m_revert, m_report};
}

QSize SessionPanel::sizeHint() const
{
    // Laid out in two rows, as a narrow dock has it.
    int const table = m_table->horizontalHeader()->sizeHint().height()
        + RowsWanted * m_table->verticalHeader()->defaultSectionSize() + 2 * m_table->frameWidth();
    // The top row holds the filter and both boxes; its height is the tallest of them.
    int const top
        = std::max({m_filter->sizeHint().height(), m_changedOnly->sizeHint().height(), m_bytes->sizeHint().height()});
    int const bottom
        = std::max({m_status->sizeHint().height(), m_revert->sizeHint().height(), m_report->sizeHint().height()});
    QMargins const margins = m_layout->contentsMargins();
    // Three layout items give two spacings; the width is left to QWidget's own hint.
    return QSize(
        QWidget::sizeHint().width(), margins.top() + top + table + bottom + 2 * m_layout->spacing() + margins.bottom());
}

void SessionPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeControls(fitsOneRow());
}

bool SessionPanel::fitsOneRow() const
{
    // Every control's hint plus one spacing each, and the left and right margins.
    int used = m_layout->contentsMargins().left() + m_layout->contentsMargins().right();
    for (QWidget const* control : controls())
        used += control->sizeHint().width() + m_controls->spacing();
    QFontMetrics const metrics = m_status->fontMetrics();
    // The rest must hold the whole status plus one font height of slack: width 800 and 500 used
    // leave 300, enough for a 280-pixel status at a 14-pixel font height (294).
    return width() - used >= metrics.horizontalAdvance(m_statusText) + metrics.height();
}

void SessionPanel::arrangeControls(bool oneRow)
{
    // The arrangement is unchanged and already built: only the status needs re-eliding.
    if (oneRow == m_oneRow && !m_controls->isEmpty()) {
        showStatus();
        return;
    }
    m_oneRow = oneRow;
    for (QBoxLayout* row : {m_controls, m_footer}) {
        // Stretch items are deleted; the widgets stay owned by the panel and are added again
        // below.
        while (QLayoutItem* item = row->takeAt(0)) {
            if (item->widget() == nullptr)
                delete item;
        }
    }
    // One row where the status fits beside the controls; else the filters
    // above the values, the status and the actions on it below them.
    m_controls->addWidget(m_filter);
    m_controls->addWidget(m_changedOnly);
    m_controls->addWidget(m_bytes);
    // Two rows: a stretch keeps the filters at the left of the top row, and the status and actions
    // move to the footer.
    QHBoxLayout* actions = oneRow ? m_controls : m_footer;
    if (!oneRow)
        m_controls->addStretch(1);
    // The status takes the row's spare width.
    actions->addWidget(m_status, 1);
    actions->addWidget(m_revert);
    actions->addWidget(m_report);
    showStatus();
}

void SessionPanel::showStatus()
{
    // Elided to the label's current width; the full text is always in its tool tip.
    m_status->setText(m_status->fontMetrics().elidedText(m_statusText, Qt::ElideRight, m_status->width()));
}

void SessionPanel::readJournal(SessionRecord const& record)
{
    // A new session, or none: its journal starts afresh.
    if (m_journalShown > record.journal.size())
        clearJournal();
    if (m_journalShown == record.journal.size())
        return;
    QScrollBar const* scroll = m_journal->verticalScrollBar();
    // Taken before adding lines, so the view follows new lines only when the reader was at the
    // bottom.
    bool const atEnd = scroll->value() == scroll->maximum();
    // The heading carries no time and no key, so the filter matches it by its text alone.
    if (m_journalShown == 0)
        addJournalLine(QDateTime(), tr("Journal file: %1").arg(record.journalFile));

    for (; m_journalShown < record.journal.size(); ++m_journalShown) {
        SessionRecord::Entry const& entry = record.journal.at(m_journalShown);
        // The outcome of a write completes the write's lines; their bytes get what the node holds.
        QList<QTreeWidgetItem*> const written
            = JournalText::isOutcome(entry) ? m_awaiting.take(JournalText::variable(entry)) : QList<QTreeWidgetItem*>();
        if (!written.isEmpty()) {
            JournalText::Outcome const outcome = JournalText::outcome(entry);
            QString const held = JournalText::heldBytes(entry);
            for (QTreeWidgetItem* item : written) {
                QString const text
                    = JournalText::withOutcome({item->data(JournalTextColumn, ChangeRole).toString()}, outcome);
                item->setText(JournalTextColumn, text);
                item->setForeground(
                    JournalTextColumn, outcome == JournalText::Outcome::Taken ? QBrush() : QBrush(kRefusedColour));
                // Every waiting item is a write, and each write got its bytes child when it was
                // added.
                QTreeWidgetItem* bytes = item->child(0);
                if (!held.isEmpty())
                    bytes->setText(
                        JournalTimeColumn, QStringLiteral("%1; %2").arg(bytes->text(JournalTimeColumn), held));
                item->setToolTip(JournalTextColumn, QStringLiteral("%1\n%2").arg(text, bytes->text(JournalTimeColumn)));
                // The text changed, so the filter is applied again.
                item->setHidden(!passesFilter(item));
            }
            continue;
        }

        bool const write = JournalText::isWrite(entry);
        // Only value-changing writes get a key role, so the filter matches them by key; every
        // other line is matched by its text.
        bool const changesValues = write && !JournalText::changes(entry.fields).isEmpty();
        QList<QTreeWidgetItem*> lines;
        for (JournalText::Line const& line : JournalText::lines(entry)) {
            QTreeWidgetItem* item = addJournalLine(
                line.time, write ? JournalText::withOutcome({line.text}, JournalText::Outcome::Unknown) : line.text);
            if (changesValues)
                item->setData(JournalTextColumn, KeyRole, line.key);
            if (write) {
                item->setData(JournalTextColumn, ChangeRole, line.text);
                // Not taken until its outcome says it was.
                item->setForeground(JournalTextColumn, QBrush(kRefusedColour));
                auto* bytes = new QTreeWidgetItem(item, {line.bytes});
                bytes->setFirstColumnSpanned(true);
                bytes->setFont(JournalTimeColumn, m_bytesFont);
                // New writes follow the "Show bytes" box as it stands now.
                item->setExpanded(m_bytes->isChecked());
                item->setToolTip(
                    JournalTextColumn, QStringLiteral("%1\n%2").arg(item->text(JournalTextColumn), line.bytes));
            }
            item->setHidden(!passesFilter(item));
            lines << item;
        }
        if (write)
            m_awaiting.insert(JournalText::variable(entry), lines);
    }
    if (atEnd)
        m_journal->scrollToBottom();
}

QTreeWidgetItem* SessionPanel::addJournalLine(QDateTime const& time, QString const& text)
{
    // Lines without a valid time leave the time column empty.
    auto* item = new QTreeWidgetItem(m_journal, {time.isValid() ? JournalText::clock(time) : QString(), text});
    // The time exactly as the journal file has it.
    if (time.isValid())
        item->setToolTip(JournalTimeColumn, SessionRecord::isoTime(time));
    item->setToolTip(JournalTextColumn, text);
    return item;
}

bool SessionPanel::passesFilter(QTreeWidgetItem const* item) const
{
    QString const filter = m_filter->text().trimmed();
    if (filter.isEmpty())
        return true;
    // Lines with a key role match by key only, so a key filter is not fooled by a value or word
    // elsewhere in the text.
    QVariant const key = item->data(JournalTextColumn, KeyRole);
    if (key.isValid())
        return JournalText::keyMatches(key.toString(), filter);
    // Any other line matches when its text contains the filter, case ignored.
    return item->text(JournalTextColumn).contains(filter, Qt::CaseInsensitive);
}

void SessionPanel::applyFilter()
{
    for (int i = 0; i < m_journal->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_journal->topLevelItem(i);
        item->setHidden(!passesFilter(item));
    }
}

void SessionPanel::showBytes(bool shown)
{
    for (int i = 0; i < m_journal->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_journal->topLevelItem(i);
        // Only writes have children, so only they expand or fold.
        if (item->childCount() > 0)
            item->setExpanded(shown);
    }
}

void SessionPanel::clearJournal()
{
    m_journal->clear();
    // Clearing the tree deletes its items, so the waiting lists are dropped along with them.
    m_awaiting.clear();
    m_journalShown = 0;
}

void SessionPanel::revert()
{
    SessionRecord const record = m_session->record();
    // The count decides both the "nothing to do" message and the number in the question.
    int const differing = SessionRecord::notAsFound(record.asFound, record.asLeft).size();
    if (differing == 0) {
        QMessageBox::information(this, tr("Revert to as-found"), tr("Every value is as it was found."));
        return;
    }
    // Cancel is the default, so Enter alone writes nothing.
    QMessageBox::StandardButton const answer = QMessageBox::question(this, tr("Revert to as-found"),
        tr("Values that differ from those found at %1: %2.\nWrite the values found back to the nodes?")
            .arg(record.started.toString(kTimeFormat), QString::number(differing)),
        QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Yes)
        return;
    QString error;
    // Disabled so a second click cannot start another revert; the refresh below enables it again
    // when the session is open.
    m_revert->setEnabled(false);
    // The window is passed as the parent for anything the session shows while it writes.
    bool const reverted = m_session->revertToAsFound(window(), &error);
    refresh();
    if (!reverted)
        QMessageBox::warning(
            this, tr("Revert to as-found"), tr("The values were not all written back:\n%1").arg(error));
}

void SessionPanel::saveReport()
{
    SessionRecord const record = m_session->record();
    // Suggested in the report folder, named after the session's start time to the second.
    QString const suggested
        = QDir(m_reportFolder)
              .filePath(
                  QStringLiteral("session-%1.pdf").arg(record.started.toString(QStringLiteral("yyyyMMdd-hhmmss"))));
    QString const path = QFileDialog::getSaveFileName(this, tr("Session report"), suggested, tr("PDF (*.pdf)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    QString error;
    // Without a drift source the report gets a default SessionDrift.
    if (!SessionReport::write(record, path, &error, m_drift ? m_drift(record) : SessionDrift())) {
        QMessageBox::warning(this, tr("Session report"), error);
        return;
    }
    // The line lives only in the view: it is not in the record, not counted in m_journalShown, and
    // goes when the journal is cleared.
    QTreeWidgetItem* item = addJournalLine(QDateTime::currentDateTime(), tr("Report saved: %1").arg(path));
    item->setHidden(!passesFilter(item));
    // Sent only after the file was written without error.
    emit reportWritten(record, path);
}
