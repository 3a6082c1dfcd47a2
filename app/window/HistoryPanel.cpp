/*
 * Shows the calibration history kept by a HistoryStore in three linked views: every instrument
 * with its due state, the calibrations of the chosen instrument, and a plot of one constant's
 * found and left values over time. Control runs one way: refresh fills the instrument list and
 * re-selects an instrument, the selection sets m_serial and calls showCalibrations, which fills
 * the calibration list and the constant chooser and then picks a constant through chooseKey, and
 * chooseKey calls showDrift to draw it. showDrift always starts from clearPlot, which deletes the
 * bands and marks this panel owns and empties the two curves that live as long as the plot. Signal
 * blockers keep the panel's own refilling of lists and chooser from re-entering this chain, so
 * each user choice costs one store query per step.
 */
#include "app/window/HistoryPanel.h"

#include <QBrush>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVector>
#include <algorithm>
#include <qwt_date.h>
#include <qwt_date_scale_draw.h>
#include <qwt_date_scale_engine.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_legenditem.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_shapeitem.h>
#include <qwt_symbol.h>

#include "app/session/SessionRecord.h"
#include "data/LonCalibrationTypes.h"
#include "history/DriftLimits.h"

namespace {

// Rows of the instrument list whose text sizes its columns.
constexpr int kWidthSampleRows = 100;

// The bands: inside the warning band light amber, beyond it up to the action band light red.
QColor const kWarningBand(255, 232, 170);
QColor const kActionBand(255, 208, 208);
// Curve colours for found and left values; the four after them colour the rings of steps beyond a
// band and the due-state text of the instrument list.
QColor const kFoundColor(0x1f, 0x77, 0xb4);
QColor const kLeftColor(0x2c, 0xa0, 0x2c);
QColor const kWarningMark(0xe0, 0x8a, 0x00);
QColor const kActionMark(0xc0, 0x00, 0x20);
QColor const kOverdue(0xb0, 0x00, 0x20);
QColor const kDue(0xa0, 0x60, 0x00);

// Pixel sizes: a mark is drawn as an unfilled ring twice as wide as a point symbol, so it circles
// the point it flags.
constexpr int kSymbolSize = 7;
constexpr int kMarkSize = 15;
constexpr qint64 kMsPerDay = 24LL * 60 * 60 * 1000;
// A single calibration still gets a month either side.
constexpr double kMinimumPadMs = 30.0 * kMsPerDay;
// Share of the data's span added on each side of both axes; three years of calibrations get about
// 55 days each side, more than the minimum.
constexpr double kPadShare = 0.05;
// The lists' part of the panel's width, in hundredths, at first.
constexpr int kListsShare = 45;

// Stacking order: the action band lies under the warning band, so where both are drawn the warning
// band shows on top of it; curves lie over both bands, marks over the curves and the legend over
// everything.
enum Z
{
    ActionBandZ = 1,
    WarningBandZ = 2,
    CurveZ = 10,
    MarkZ = 11
};

// The export keys of the catalogue, in its order, each once.
QStringList catalogueKeys()
{
    // Walks every parameter number after CalParamNone up to SlimRotorVlf inclusive.
    QStringList keys;
    for (int parameter = LonCalibrationTypes::CalParamNone + 1; parameter <= LonCalibrationTypes::SlimRotorVlf;
         ++parameter) {
        QString const key = LonCalibrationTypes::calibrationParameterKey(
            static_cast<LonCalibrationTypes::CalibrationParameters>(parameter));
        // Several parameters may share one key; only the first of them fixes its place in the
        // list.
        if (!keys.contains(key))
            keys << key;
    }
    return keys;
}

// As the Session panel and the report name a key: the empty one by its number.
QString keyShown(QString const& key)
{
    // Goes back from the key to its parameter, so the label matches what SessionRecord shows
    // elsewhere.
    return SessionRecord::keyLabel(LonCalibrationTypes::calibrationParameterForKey(key));
}

// Makes one of the two long-lived curves; once attached, the plot deletes it along with itself.
QwtPlotCurve* makeCurve(QString const& title, QColor const& color, QwtSymbol::Style symbol, QwtPlot* plot)
{
    auto* curve = new QwtPlotCurve(title);
    curve->setPen(color, 1.5);
    curve->setSymbol(new QwtSymbol(symbol, QBrush(color), QPen(color), QSize(kSymbolSize, kSymbolSize)));
    curve->setRenderHint(QwtPlotItem::RenderAntialiased);
    // The legend shows the symbol, so found (circle) and left (square) are told apart by shape as
    // well as colour.
    curve->setLegendAttribute(QwtPlotCurve::LegendShowSymbol);
    curve->setZ(CurveZ);
    curve->attach(plot);
    return curve;
}

} // namespace

// Builds the lists, the chooser, the status and the plot, wires the selection signals and ends by
// filling everything from the store.
HistoryPanel::HistoryPanel(HistoryStore const* store, DriftLimits const* limits, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_limits(limits)
{
    m_instruments = new QTreeWidget(this);
    m_instruments->setObjectName(QStringLiteral("historyInstruments"));
    m_instruments->setHeaderLabels({tr("Serial"), tr("Profile"), tr("Last calibration"), tr("Due"), tr("State")});
    m_instruments->setRootIsDecorated(false);
    m_instruments->setUniformRowHeights(true);
    m_instruments->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // A fleet has thousands of rows of the same shape: the widths from the
    // first rows fit them all, and measuring every row's text costs more than
    // the query.
    m_instruments->header()->setResizeContentsPrecision(kWidthSampleRows);
    m_instruments->setMinimumSize(160, 60);

    m_calibrations = new QTreeWidget(this);
    m_calibrations->setObjectName(QStringLiteral("historyCalibrations"));
    m_calibrations->setHeaderLabels({tr("Date"), tr("User"), tr("Kind"), tr("Values changed")});
    m_calibrations->setRootIsDecorated(false);
    m_calibrations->setUniformRowHeights(true);
    m_calibrations->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_calibrations->setMinimumSize(160, 60);

    m_keys = new QComboBox(this);
    m_keys->setObjectName(QStringLiteral("historyKey"));
    // The chooser keeps a width of about 14 characters, so a long constant name does not widen the
    // dock.
    m_keys->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_keys->setMinimumContentsLength(14);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("historyStatus"));
    m_status->setWordWrap(true);
    // The status can be selected with the mouse, so a store error can be copied.
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_plot = new QwtPlot(this);
    m_plot->setObjectName(QStringLiteral("historyPlot"));
    // showDrift attaches many items one after another; the plot is redrawn once, at its end.
    m_plot->setAutoReplot(false);
    m_plot->setCanvasBackground(Qt::white);
    m_plot->setMinimumSize(220, 120);
    m_plot->setAxisMaxMajor(QwtPlot::yLeft, 5);
    m_plot->setAxisMaxMajor(QwtPlot::xBottom, 6);
    auto* dates = new QwtDateScaleDraw(Qt::LocalTime);
    dates->setDateFormat(QwtDate::Day, QStringLiteral("yyyy-MM-dd"));
    dates->setDateFormat(QwtDate::Week, QStringLiteral("yyyy-MM-dd"));
    dates->setDateFormat(QwtDate::Month, QStringLiteral("yyyy-MM"));
    dates->setDateFormat(QwtDate::Year, QStringLiteral("yyyy"));
    m_plot->setAxisScaleDraw(QwtPlot::xBottom, dates);
    // The date engine places ticks on whole days, weeks, months or years, and the formats set
    // above name them.
    m_plot->setAxisScaleEngine(QwtPlot::xBottom, new QwtDateScaleEngine(Qt::LocalTime));
    // The legend inside the canvas: a small dock has no height to spare for it.
    auto* legend = new QwtPlotLegendItem;
    legend->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    legend->setMaxColumns(2);
    legend->setFont(font());
    legend->setBackgroundBrush(QColor(255, 255, 255, 200));
    legend->setBorderPen(QPen(QColor(0xbb, 0xbb, 0xbb)));
    legend->setZ(MarkZ + 1);
    legend->attach(m_plot);
    auto* grid = new QwtPlotGrid;
    grid->setMajorPen(QColor(0xdd, 0xdd, 0xdd), 0, Qt::DotLine);
    grid->attach(m_plot);
    m_found = makeCurve(tr("found"), kFoundColor, QwtSymbol::Ellipse, m_plot);
    m_left = makeCurve(tr("left"), kLeftColor, QwtSymbol::Rect, m_plot);

    auto* lists = new QSplitter(Qt::Vertical, this);
    lists->addWidget(m_instruments);
    lists->addWidget(m_calibrations);
    lists->setChildrenCollapsible(false);

    auto* right = new QWidget(this);
    auto* controls = new QHBoxLayout;
    auto* keyLabel = new QLabel(tr("Constant"), right);
    keyLabel->setBuddy(m_keys);
    controls->addWidget(keyLabel);
    controls->addWidget(m_keys);
    controls->addWidget(m_status, 1);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(controls);
    rightLayout->addWidget(m_plot, 1);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(lists);
    split->addWidget(right);
    split->setChildrenCollapsible(false);
    // The lists and the plot share the width about equally; the plot grows more.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    // The splitter takes these sizes as proportions of its real width, starting the lists at 45 %
    // and the plot at 55 %.
    split->setSizes({kListsShare, 100 - kListsShare});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(split);

    // A null current item gives an empty serial; a serial equal to the one shown is ignored, which
    // saves a calibration query.
    connect(m_instruments, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        QString const serial = item != nullptr ? item->text(SerialColumn) : QString();
        if (serial == m_serial)
            return;
        m_serial = serial;
        showCalibrations();
    });
    // activated is only emitted when the user picks an entry, so the panel's own setCurrentIndex
    // calls do not come back here.
    connect(m_keys, QOverload<int>::of(&QComboBox::activated), this,
        [this](int index) { chooseKey(m_keys->itemData(index).toString()); });

    refresh();
}

HistoryPanel::~HistoryPanel() = default;

void HistoryPanel::setCurrentSerial(QString const& serial)
{
    // Remembered for the bench tooltip and as the fallback choice in refresh.
    m_current = serial;
    markCurrent();
    // If the serial is listed and not already current, the selection signal loads its
    // calibrations; an unknown serial leaves the choice as it was.
    chooseInstrument(serial);
}

void HistoryPanel::markCurrent()
{
    // Every row is visited, so the instrument previously on the bench loses its tooltip.
    for (int i = 0; i < m_instruments->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_instruments->topLevelItem(i);
        item->setToolTip(
            SerialColumn, item->text(SerialColumn) == m_current ? tr("The instrument on the bench") : QString());
    }
}

// Linear search; the first row with the serial wins, and with no match nothing changes.
void HistoryPanel::chooseInstrument(QString const& serial)
{
    for (int i = 0; i < m_instruments->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_instruments->topLevelItem(i);
        if (item->text(SerialColumn) == serial) {
            // Emits currentItemChanged, which loads the calibrations unless this serial is already
            // shown.
            m_instruments->setCurrentItem(item);
            return;
        }
    }
}

QString HistoryPanel::chosenSerial() const
{
    return m_serial;
}

QString HistoryPanel::chosenKey() const
{
    return m_key;
}

QString HistoryPanel::statusText() const
{
    return m_status->text();
}

void HistoryPanel::setStatus(QString const& text)
{
    m_status->setText(text);
    m_status->setToolTip(text);
}

void HistoryPanel::refresh()
{
    QList<HistoryStore::InstrumentRow> rows;
    QString error;
    // A missing or closed store gives an empty list and a message instead of a query.
    if (m_store == nullptr || !m_store->isOpen())
        error = tr("The calibration history is not open.");
    else if (!m_store->instruments(&rows, &error))
        rows.clear();
    // The user's choice survives a refresh; with none, the bench instrument is chosen, e.g.
    // nothing chosen and "A12" on the bench selects A12 again.
    QString const keep = m_serial.isEmpty() ? m_current : m_serial;
    {
        // Blocked so that clearing and refilling do not emit a selection change for every row; the
        // choice is restored after the block ends.
        QSignalBlocker const quiet(m_instruments);
        m_instruments->clear();
        QDate const today = QDate::currentDate();
        QList<QTreeWidgetItem*> items;
        for (HistoryStore::InstrumentRow const& row : qAsConst(rows)) {
            // An empty state means nothing to flag for this instrument.
            QString const state = HistoryStore::dueState(row.due, today);
            auto* item = new QTreeWidgetItem({row.serial, row.profile,
                row.lastCalibration.isValid() ? SessionRecord::shownTime(row.lastCalibration) : QStringLiteral("-"),
                row.due.isValid() ? row.due.toString(Qt::ISODate) : QStringLiteral("-"), state});
            if (!state.isEmpty()) {
                // Already past due is overdue; any other flagged state takes the due colour.
                bool const overdue = row.due < today;
                QFont bold = item->font(StateColumn);
                bold.setBold(true);
                // The serial too: the state may be scrolled out of a narrow list.
                for (int column : {SerialColumn, DueColumn, StateColumn}) {
                    item->setForeground(column, overdue ? kOverdue : kDue);
                    item->setFont(column, bold);
                }
            }
            items << item;
        }
        m_instruments->addTopLevelItems(items);
    }
    markCurrent();
    // Cleared so that re-choosing the same serial differs from m_serial and reloads its
    // calibrations, which may have changed.
    m_serial.clear();
    if (!error.isEmpty())
        setStatus(error);
    chooseInstrument(keep);
    // With the kept serial gone from the list, the first instrument is chosen instead.
    if (m_instruments->currentItem() == nullptr && m_instruments->topLevelItemCount() > 0)
        m_instruments->setCurrentItem(m_instruments->topLevelItem(0));
    // An empty list: showCalibrations with no serial empties the calibration list, the chooser and
    // the plot.
    if (m_instruments->currentItem() == nullptr) {
        m_serial.clear();
        showCalibrations();
        if (error.isEmpty())
            setStatus(tr("No calibration in the history yet."));
    }
}

void HistoryPanel::showCalibrations()
{
    m_rows.clear();
    m_calibrations->clear();
    QString error;
    // Queried only with a chosen serial and a store; on failure the partial rows are dropped and
    // the error is shown.
    if (!m_serial.isEmpty() && m_store != nullptr && !m_store->calibrations(m_serial, &m_rows, &error)) {
        m_rows.clear();
        setStatus(error);
    }
    // Newest first: the latest calibration is what is asked about most.
    QMap<QString, int> changes;
    QList<QTreeWidgetItem*> items;
    // Walking backwards puts the store's last row at the top.
    for (auto it = m_rows.crbegin(); it != m_rows.crend(); ++it) {
        HistoryStore::CalibrationRow const& row = *it;
        QStringList shown;
        for (QString const& key : row.changedKeys) {
            shown << keyShown(key);
            // Counts how many of this instrument's calibrations changed each key; this orders the
            // chooser below.
            ++changes[key];
        }
        // With 12 values and two changed keys this reads "2 of 12: A, B"; %n takes the plural form
        // for the count of values.
        QString const changed = shown.isEmpty()
            ? tr("none of %n", nullptr, row.values)
            : tr("%1 of %n: %2", nullptr, row.values)
                  .arg(QString::number(shown.size()), shown.join(QStringLiteral(", ")));
        auto* item = new QTreeWidgetItem(
            {SessionRecord::shownTime(row.started), row.user.isEmpty() ? QStringLiteral("-") : row.user,
                row.kind == CalibrationEntry::Kind::Session ? tr("session") : tr("document"), changed});
        // The calibration id kept here is what showDrift matches against to shade rows whose step
        // passed a band.
        item->setData(DateColumn, Qt::UserRole, row.id);
        item->setToolTip(ChangedColumn, changed);
        item->setToolTip(DateColumn, row.source);
        items << item;
    }
    m_calibrations->addTopLevelItems(items);

    // The constants that moved come first, the most often moved leading; the rest of the catalogue after.
    QStringList moved = changes.keys();
    // Most changed first; QMap gives the keys sorted, and the stable sort keeps that order among
    // equal counts, e.g. counts {a:1, b:3, c:1} give b, a, c.
    std::stable_sort(moved.begin(), moved.end(),
        [&changes](QString const& a, QString const& b) { return changes.value(a) > changes.value(b); });
    {
        QSignalBlocker const quiet(m_keys);
        m_keys->clear();
        for (QString const& key : qAsConst(moved))
            m_keys->addItem(keyShown(key), key);
        // The separator is an entry with no data; the key loops below skip it for that reason.
        if (!moved.isEmpty())
            m_keys->insertSeparator(m_keys->count());
        // Keys that were changed but are not in the catalogue still appear, in the moved part.
        for (QString const& key : catalogueKeys()) {
            if (!moved.contains(key))
                m_keys->addItem(keyShown(key), key);
        }
    }
    // With no instrument the constant is forgotten and the plot left empty.
    if (m_serial.isEmpty()) {
        m_key.clear();
        clearPlot();
        return;
    }
    // The constant shown before, if this instrument's history holds it; else
    // the first one it holds.
    QString const wanted = m_key;
    m_key.clear();
    // A null wanted means no constant was shown before; one not in the chooser is not tried.
    if (!wanted.isNull() && m_keys->findData(wanted) >= 0) {
        chooseKey(wanted);
        // The former constant is kept only if this instrument has values for it.
        if (hasPoints())
            return;
    }
    // Otherwise each constant is tried in chooser order, each try one drift query, until one has
    // points; if none has, the last one tried stays chosen with an empty plot.
    for (int i = 0; i < m_keys->count(); ++i) {
        QVariant const key = m_keys->itemData(i);
        if (!key.isValid() || key.toString() == wanted)
            continue;
        chooseKey(key.toString());
        if (hasPoints())
            return;
    }
}

void HistoryPanel::chooseKey(QString const& key)
{
    // Kept even when the key is not in the chooser; the drift query then runs for it all the same.
    m_key = key;
    int const index = m_keys->findData(key);
    if (index >= 0 && m_keys->currentIndex() != index) {
        // Blocked so moving the chooser does not emit its change signals.
        QSignalBlocker const quiet(m_keys);
        m_keys->setCurrentIndex(index);
    }
    showDrift();
}

bool HistoryPanel::hasPoints() const
{
    // Only meaningful after showDrift has filled the curves.
    return m_found->dataSize() > 0 || m_left->dataSize() > 0;
}

void HistoryPanel::clearPlot()
{
    // Bands and marks are made fresh by every showDrift and owned here, so each is taken off the
    // plot and deleted; the two curves are only emptied.
    for (QwtPlotItem* item : qAsConst(m_bands) + m_marks) {
        item->detach();
        delete item;
    }
    m_bands.clear();
    m_marks.clear();
    m_found->setSamples(QVector<QPointF>());
    m_left->setSamples(QVector<QPointF>());
    // Takes back the band shading of calibration rows from the previous constant.
    for (int i = 0; i < m_calibrations->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_calibrations->topLevelItem(i);
        for (int column = 0; column < m_calibrations->columnCount(); ++column)
            item->setBackground(column, QBrush());
    }
    m_plot->replot();
}

void HistoryPanel::showDrift()
{
    clearPlot();
    // Without an instrument or a store the plot stays empty and the status unchanged.
    if (m_serial.isEmpty() || m_store == nullptr)
        return;
    QList<HistoryStore::DriftPoint> points;
    QString error;
    if (!m_store->drift(m_serial, m_key, &points, &error)) {
        setStatus(error);
        return;
    }

    QVector<QPointF> found;
    QVector<QPointF> left;
    // low and high span every plotted value, bands included; the first value taken sets both, e.g.
    // values 5, 3, 8 leave low 3 and high 8.
    double low = 0;
    double high = 0;
    bool any = false;
    auto take = [&](double value) {
        low = any ? qMin(low, value) : value;
        high = any ? qMax(high, value) : value;
        any = true;
    };
    // Without limits for this constant, points are plotted with no bands and no marks.
    bool const banded = m_limits != nullptr && m_limits->has(m_key);
    DriftLimits::Band const band = banded ? m_limits->band(m_key) : DriftLimits::Band();
    QMap<qint64, DriftLimits::Level> beyond;
    for (int i = 0; i < points.size(); ++i) {
        HistoryStore::DriftPoint const& point = points.at(i);
        // Milliseconds since the epoch, as the date scale expects.
        double const x = QwtDate::toDouble(point.started);
        if (point.found) {
            found << QPointF(x, static_cast<double>(*point.found));
            take(static_cast<double>(*point.found));
        }
        if (point.left) {
            left << QPointF(x, static_cast<double>(*point.left));
            take(static_cast<double>(*point.left));
        }
        // The previous calibration's left value is the centre of this step's bands; the first
        // point, or one after a point with no left value, gets none.
        std::optional<qint64> const before = i > 0 ? points.at(i - 1).left : std::nullopt;
        if (!banded || !before)
            continue;
        // The bands of this step, around the value left the time before.
        double const x0 = QwtDate::toDouble(points.at(i - 1).started);
        double const centre = static_cast<double>(*before);
        struct Shade
        {
            qint64 half;
            QColor color;
            int z;
        };
        for (Shade const& shade :
            {Shade{band.action, kActionBand, ActionBandZ}, Shade{band.warning, kWarningBand, WarningBandZ}}) {
            auto* item = new QwtPlotShapeItem;
            item->setRect(QRectF(x0, centre - shade.half, x - x0, 2.0 * shade.half));
            item->setBrush(shade.color);
            item->setPen(QPen(Qt::NoPen));
            item->setZ(shade.z);
            // Bands stay out of the legend, which then lists only found and left.
            item->setItemAttribute(QwtPlotItem::Legend, false);
            item->attach(m_plot);
            m_bands << item;
            // Both edges of each band count towards the value axis, so the bands are never cut
            // off.
            take(centre - shade.half);
            take(centre + shade.half);
        }
        // A step is measured from left value to left value; a calibration with no left value gets
        // no mark.
        if (!point.left)
            continue;
        // With 1000 left before and 1060 now, the step of 60 is judged against the limits of this
        // key.
        DriftLimits::Level const level = m_limits->level(m_key, *point.left - *before);
        if (level == DriftLimits::Level::Within)
            continue;
        // Keyed by calibration id so the list below can find its rows.
        beyond.insert(point.calibration, level);
        QColor const color = level == DriftLimits::Level::Action ? kActionMark : kWarningMark;
        auto* mark = new QwtPlotMarker;
        mark->setValue(x, static_cast<double>(*point.left));
        mark->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, Qt::NoBrush, QPen(color, 2), QSize(kMarkSize, kMarkSize)));
        mark->setZ(MarkZ);
        m_marks << mark;
        mark->attach(m_plot);
    }
    m_found->setSamples(found);
    m_left->setSamples(left);

    // The calibrations whose step passed a band are marked in the list too.
    for (int i = 0; i < m_calibrations->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_calibrations->topLevelItem(i);
        // Matches the id stored on each row when the calibration list was filled.
        auto const level = beyond.constFind(item->data(DateColumn, Qt::UserRole).toLongLong());
        if (level == beyond.cend())
            continue;
        QColor const shade = *level == DriftLimits::Level::Action ? kActionBand : kWarningBand;
        for (int column = 0; column < m_calibrations->columnCount(); ++column)
            item->setBackground(column, shade);
    }

    // With no points the axes keep the scales they had.
    if (!points.isEmpty()) {
        double const first = QwtDate::toDouble(points.first().started);
        double const last = QwtDate::toDouble(points.last().started);
        // Two years between first and last calibration give a pad of about 36 days; a single
        // calibration, span 0, gets the 30-day minimum.
        double const pad = qMax((last - first) * kPadShare, kMinimumPadMs);
        m_plot->setAxisScale(QwtPlot::xBottom, first - pad, last + pad);
        // The value margin is 5 % of the range but at least 1, so one value of 100 shows from 99
        // to 101.
        double const margin = qMax((high - low) * kPadShare, 1.0);
        m_plot->setAxisScale(QwtPlot::yLeft, low - margin, high + margin);
    }

    // Counts all of the instrument's calibrations, including those with no value for this
    // constant.
    QString status = tr("%n calibrations of %1", nullptr, m_rows.size()).arg(m_serial);
    if (!banded)
        status += tr("; no limits for %1").arg(keyShown(m_key));
    else if (!beyond.isEmpty())
        status += tr("; steps beyond a band: %n", nullptr, beyond.size());
    setStatus(status);
    m_plot->replot();
}
