/*
 * Plots live measurement values decoded from the LonSimulator's delivery records. Records go
 * through addRecord and the decoder into addValue, which appends to a per-parameter series trimmed
 * to the time window and to MaxPoints, and only marks the view dirty. A timer calls onTick, which
 * redraws through refresh when the view is dirty or, in follow mode, when the open dialog names
 * other values; refresh trims, lets updateSelection rebuild the curves for the values to show, and
 * scales the axes. Values to show come either from the number fields of the open node dialog or
 * from the user's ticks in the chooser menu; a pause freezes the view while values keep coming.
 * savePicture renders the plot with a title into a PNG written through AtomicFile.
 */
#include "app/window/PlotPanel.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <qwt_legend.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_renderer.h>
#include <qwt_text.h>

#include "app/modules/DialogDriver.h"
#include "app/session/SessionRecord.h"
#include "host/AtomicFile.h"
#include "host/DialogWindow.h"
#include "host/NVData.h"
#include "host/NumberEdit.h"
#include "host/ParameterService.h"

using namespace LonCalibrationTypes;

namespace {

// dialogParameters tries every parameter number below this one.
constexpr int kParameterCount = MotorCurrent + 1;

// Unit and decimals of each value as the node dialogs show it; the HV DC
// unit (node 35) reports its voltages with one decimal fewer. The first row
// that fits wins; node 0 fits every node.
struct UnitRow
{
    MeasurementParameters parameter;
    unsigned char node;
    char const* unit; // UTF-8
    int decimals;
};

constexpr UnitRow kUnits[] = {
    {MainsVoltage, 0, "V", 1},
    {InternalSupplyVoltage, 0, "V", 1},
    {MainsCurrent, 0, "A", 2},
    {MainsCurrentInt, 0, "A", 2},
    {MainsCurrentExt, 0, "A", 2},
    {RIso, 0, "k\u03A9", 4},
    {IIso, 0, "\u00B5A", 0},
    {UInt, 35, "kV", 1},
    {UInt, 0, "kV", 2},
    {UAux, 35, "kV", 1},
    {UAux, 0, "kV", 2},
    {UExt, 0, "kV", 2},
    {URef, 0, "kV", 2},
    {IInt, 0, "\u00B5A", 0},
    {URefVlf, 0, "kV", 2},
    {UVlf, 0, "kV", 2},
    {IVlf, 0, "\u00B5A", 0},
    {UBrnLv, 0, "V", 2},
    {IBrnHv, 0, "A", 3},
    {IBrnLv, 0, "A", 2},
    {MotorCurrent, 0, "A", 3},
};

// The first fitting row wins: UInt from node 35 gets kV with one decimal, from any other node the
// node-0 row with two; an unknown parameter gives null.
UnitRow const* unitRow(MeasurementParameters parameter, unsigned char node)
{
    for (UnitRow const& row : kUnits) {
        if (row.parameter == parameter && (row.node == 0 || row.node == node))
            return &row;
    }
    return nullptr;
}

// Curves in the order they are shown; colours that stay apart on white.
constexpr QRgb kColors[] = {0x1f77b4, 0xd62728, 0x2ca02c, 0xff7f0e, 0x9467bd, 0x8c564b, 0xe377c2, 0x17becf,
    0x7f7f7f, 0xbcbd22};

constexpr int kWindowChoices[] = {1, 2, 5, 10};
constexpr int kDefaultWindowMinutes = 5;

// Axis titles in the panel's own font: the plot's default is larger than a dock has room for.
QwtText axisTitle(QString const& text, QFont font)
{
    font.setBold(true);
    QwtText title(text);
    title.setFont(font);
    return title;
}

double scaledValue(qint64 value, int decimals)
{
    return static_cast<double>(value) / std::pow(10.0, decimals);
}

} // namespace

// The decoder reads host parameters through the service when there is one, and otherwise uses a
// default ParameterReader.
PlotPanel::PlotPanel(LonSimulator* lon, ParameterService* parameters, QWidget* dialogHost,
    QString const& pictureFolder, QWidget* parent)
    : QWidget(parent)
    , m_lon(lon)
    , m_decoder(lon,
          parameters == nullptr ? MeasurementDecoder::ParameterReader()
                                : [parameters](Parameters parameter, long long defaultValue) {
                                      return parameters->value(parameter, defaultValue);
                                  })
    , m_dialogHost(dialogHost)
    , m_pictureFolder(pictureFolder)
{
    m_values = new QToolButton(this);
    m_values->setObjectName(QStringLiteral("plotValues"));
    m_values->setText(tr("Values"));
    m_values->setPopupMode(QToolButton::InstantPopup);
    m_chooser = new QMenu(m_values);
    m_followAction = m_chooser->addAction(tr("Values of the open dialog"));
    m_followAction->setObjectName(QStringLiteral("plotFollowDialog"));
    m_followAction->setCheckable(true);
    m_followAction->setChecked(true);
    connect(m_followAction, &QAction::toggled, this, &PlotPanel::setFollowDialog);
    m_chooser->addSeparator();
    m_values->setMenu(m_chooser);

    m_window = new QComboBox(this);
    m_window->setObjectName(QStringLiteral("plotWindow"));
    for (int minutes : kWindowChoices)
        m_window->addItem(tr("last %n min", nullptr, minutes), minutes);
    // The window's minutes are kept as item data; five is chosen at start.
    m_window->setCurrentIndex(m_window->findData(kDefaultWindowMinutes));
    // A new window needs the series trimmed again and the time axis rescaled.
    connect(m_window, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        m_dirty = true;
        refresh();
    });

    m_pause = new QPushButton(tr("Pause"), this);
    m_pause->setObjectName(QStringLiteral("plotPause"));
    m_pause->setCheckable(true);
    m_pause->setToolTip(tr("Keep the view as it is; values are still collected"));
    connect(m_pause, &QPushButton::toggled, this, &PlotPanel::setPaused);

    auto* save = new QPushButton(tr("Save picture..."), this);
    save->setObjectName(QStringLiteral("plotSave"));
    connect(save, &QPushButton::clicked, this, &PlotPanel::saveAs);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("plotStatus"));
    m_saved = new QLabel(this);
    m_saved->setObjectName(QStringLiteral("plotSaved"));

    m_plot = new QwtPlot(this);
    m_plot->setObjectName(QStringLiteral("plot"));
    m_plot->setAutoReplot(false);
    m_plot->setCanvasBackground(Qt::white);
    m_plot->setAxisTitle(QwtPlot::xBottom, axisTitle(tr("Time before the newest value (s)"), font()));
    // A dock may be small; the plot takes what it is given.
    m_plot->setMinimumSize(240, 120);
    m_plot->setAxisMaxMajor(QwtPlot::yLeft, 5);
    m_plot->setAxisMaxMajor(QwtPlot::yRight, 5);
    // The legend sits to the right of the plot.
    m_plot->insertLegend(new QwtLegend, QwtPlot::RightLegend);
    auto* grid = new QwtPlotGrid;
    grid->setMajorPen(QColor(0xdd, 0xdd, 0xdd), 0, Qt::DotLine);
    grid->attach(m_plot);

    auto* controls = new QHBoxLayout;
    controls->addWidget(m_values);
    controls->addWidget(m_window);
    controls->addWidget(m_pause);
    controls->addWidget(m_status, 1);
    controls->addWidget(m_saved);
    controls->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(controls);
    layout->addWidget(m_plot, 1);

    // The values the instrument streams, from what its variables carry; a
    // scratch decoder, so the plot's own keeps no internal voltage from it.
    MeasurementDecoder scratch;
    for (unsigned short nvId : m_lon->measurements()) {
        // Only the parameters each variable yields are used; the decoded values are thrown away.
        for (MeasurementDecoder::Value const& value : scratch.decode(nvId, NVData(QByteArray(16, '\0'))))
            makeAvailable(value.parameter);
    }

    m_timer = new QTimer(this);
    // Redraws happen at most once per tick, however fast records arrive.
    m_timer->setInterval(RedrawMs);
    connect(m_timer, &QTimer::timeout, this, &PlotPanel::onTick);
    m_timer->start();

    // Records come from the simulator's thread too.
    connect(m_lon, &LonSimulator::recorded, this, &PlotPanel::addRecord, Qt::QueuedConnection);
    // Records delivered before the panel existed are plotted as well.
    for (LonSimulator::Record const& record : m_lon->records())
        addRecord(record);
    // Forces the first refresh to build the curves.
    m_dirty = true;
    refresh();
}

PlotPanel::~PlotPanel() = default;

QList<PlotPanel::Parameter> PlotPanel::shownParameters() const
{
    return m_shown;
}

QList<PlotPanel::Parameter> PlotPanel::availableParameters() const
{
    return m_available;
}

int PlotPanel::pointCount(Parameter parameter) const
{
    auto const it = m_series.constFind(parameter);
    // A parameter never received has no series and counts zero points.
    return it == m_series.cend() ? 0 : static_cast<int>(it->points.size());
}

QString PlotPanel::unit(Parameter parameter) const
{
    auto const it = m_series.constFind(parameter);
    // The unit of a received value is the one fixed by the node of its first value; otherwise the
    // node-0 row is used.
    if (it != m_series.cend())
        return it->unit;
    UnitRow const* row = unitRow(parameter, 0);
    return row == nullptr ? QString() : QString::fromUtf8(row->unit);
}

QString PlotPanel::displayName(Parameter parameter) const
{
    // Two values share the name "U-ref"; the second is the VLF generator's.
    QString const name = measurementParameterName(parameter);
    return parameter == URefVlf ? tr("%1 (VLF)").arg(name) : name;
}

QList<int> PlotPanel::windowChoices()
{
    return QList<int>(std::begin(kWindowChoices), std::end(kWindowChoices));
}

void PlotPanel::setWindowMinutes(int minutes)
{
    // Minutes not offered are ignored; a new index emits currentIndexChanged, which redraws.
    int const index = m_window->findData(minutes);
    if (index >= 0)
        m_window->setCurrentIndex(index);
}

int PlotPanel::windowMinutes() const
{
    return m_window->currentData().toInt();
}

void PlotPanel::setFollowDialog(bool follow)
{
    // Called with a state the menu entry does not have, it changes the entry, whose toggled signal
    // calls here again with the states agreeing.
    if (m_followAction->isChecked() != follow) {
        m_followAction->setChecked(follow); // comes back here
        return;
    }
    // Guards against redrawing when nothing changes.
    if (m_follow == follow)
        return;
    m_follow = follow;
    m_dirty = true;
    refresh();
}

bool PlotPanel::followsDialog() const
{
    return m_follow;
}

void PlotPanel::setChosen(Parameter parameter, bool shown)
{
    // A manual tick ends follow mode, starting from what is on screen, so ticking one value adds
    // it to the dialog's values instead of replacing them.
    if (m_follow) {
        // The choice starts from what is shown.
        m_chosen.clear();
        for (Parameter value : qAsConst(m_shown))
            m_chosen.insert(value);
        m_follow = false;
        // Blocked so unticking the follow entry does not call setFollowDialog.
        QSignalBlocker const quiet(m_followAction);
        m_followAction->setChecked(false);
    }
    if (shown)
        m_chosen.insert(parameter);
    else
        m_chosen.remove(parameter);
    m_dirty = true;
    refresh();
}

void PlotPanel::setPaused(bool paused)
{
    // The same pattern as setFollowDialog: a differing button state is set first and handled on
    // the way back.
    if (m_pause->isChecked() != paused) {
        m_pause->setChecked(paused); // comes back here
        return;
    }
    m_paused = paused;
    // A frozen view keeps its values and time span; what it shows is changed after it resumes.
    m_values->setEnabled(!paused);
    m_window->setEnabled(!paused);
    m_dirty = true;
    // While paused refresh does nothing, so only the status changes; resuming redraws with
    // everything collected meanwhile.
    if (paused)
        m_status->setText(tr("Paused"));
    else
        refresh();
}

bool PlotPanel::isPaused() const
{
    return m_paused;
}

void PlotPanel::addRecord(LonSimulator::Record const& record)
{
    // Only deliveries carry measurement values.
    if (record.kind != LonSimulator::Record::Delivery)
        return;
    // The high byte of the variable id is taken as the node, e.g. 0x2301 gives node 35.
    unsigned char const node = static_cast<unsigned char>(record.nvId >> 8);
    for (MeasurementDecoder::Value const& value : m_decoder.decode(record.nvId, NVData(record.bytes)))
        addValue(value.parameter, node, record.timeMs, value.value);
}

void PlotPanel::addValue(Parameter parameter, unsigned char node, qint64 timeMs, qint64 value)
{
    auto it = m_series.find(parameter);
    // The first value of a parameter creates its series, with the unit of its node, and adds it to
    // the chooser.
    if (it == m_series.end()) {
        Series series;
        if (UnitRow const* row = unitRow(parameter, node)) {
            series.unit = QString::fromUtf8(row->unit);
            series.decimals = row->decimals;
        }
        it = m_series.insert(parameter, series);
        makeAvailable(parameter);
    }
    it->points.emplace_back(timeMs, value);
    // The newest time is shared by all series, so every series is trimmed against the same end.
    m_newestMs = std::max(m_newestMs, timeMs);
    // Only this series is trimmed here; refresh trims the others.
    trim(*it);
    // Only marked; the timer does the drawing.
    m_dirty = true;
}

void PlotPanel::makeAvailable(Parameter parameter)
{
    // Each parameter gets one chooser entry.
    if (m_available.contains(parameter))
        return;
    // m_available stays sorted, so its index is the entry's place in catalogue order.
    auto const at = std::lower_bound(m_available.begin(), m_available.end(), parameter);
    int const index = static_cast<int>(at - m_available.begin());
    m_available.insert(index, parameter);

    // The chooser lists them in catalogue order, after the follow entry and its separator.
    QList<QAction*> const actions = m_chooser->actions();
    // With available values [1, 5], a new 3 lands at index 1 and goes before action 3, the entry
    // for 5; at the end it is appended.
    QAction* before = index + 2 < actions.size() ? actions.at(index + 2) : nullptr;
    auto* action = new QAction(displayName(parameter), m_chooser);
    action->setObjectName(QStringLiteral("plotValue%1").arg(static_cast<int>(parameter)));
    action->setCheckable(true);
    action->setChecked(m_shown.contains(parameter));
    connect(action, &QAction::toggled, this, [this, parameter](bool on) { setChosen(parameter, on); });
    m_chooser->insertAction(before, action);
    m_choiceActions.insert(parameter, action);
}

void PlotPanel::trim(Series& series) const
{
    // With the newest value at 600000 ms and a 5-minute window, points before 300000 ms are
    // dropped.
    qint64 const oldest = m_newestMs - static_cast<qint64>(windowMinutes()) * 60000;
    while (!series.points.empty() && series.points.front().first < oldest)
        series.points.pop_front();
    // Then the oldest points go until no more than MaxPoints are left.
    while (series.points.size() > static_cast<size_t>(MaxPoints))
        series.points.pop_front();
}

QList<PlotPanel::Parameter> PlotPanel::dialogParameters() const
{
    QList<Parameter> found;
    QList<DialogWindow*> const dialogs = DialogDriver(m_dialogHost).shownDialogs();
    // Dialogs are tried from the last in the list backwards, and the first that yields any value
    // ends the search.
    for (auto dialog = dialogs.crbegin(); dialog != dialogs.crend() && found.isEmpty(); ++dialog) {
        const QList<NumberEdit*> fields = (*dialog)->findChildren<NumberEdit*>();
        for (NumberEdit const* field : fields) {
            // A field names its value; where two share the name, the one the
            // field shows the number of (the nearest, as both keep coming).
            QList<Parameter> candidates;
            for (int number = 0; number < kParameterCount; ++number) {
                auto const parameter = static_cast<Parameter>(number);
                if (measurementParameterName(parameter) == field->labelText())
                    candidates.append(parameter);
            }
            // Where several values share a label, those that have never arrived are dropped first.
            if (candidates.size() > 1) {
                candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                     [this](Parameter parameter) { return pointCount(parameter) == 0; }),
                    candidates.end());
            }
            if (candidates.size() > 1) {
                // A field that shows no number cannot tell them apart and is skipped.
                if (!field->isShowNumber())
                    continue;
                auto distance = [this, field](Parameter parameter) {
                    // Every remaining candidate has points, as empty series were dropped above, so
                    // back() has a value.
                    return std::abs(m_series.value(parameter).points.back().second - field->getNumber());
                };
                candidates = {*std::min_element(candidates.cbegin(), candidates.cend(),
                    [&distance](Parameter a, Parameter b) { return distance(a) < distance(b); })};
            }
            if (candidates.size() == 1 && !found.contains(candidates.first()))
                found.append(candidates.first());
        }
    }
    // Sorted so comparing with m_shown does not depend on field order.
    std::sort(found.begin(), found.end());
    return found;
}

void PlotPanel::onTick()
{
    // Hidden (a tab behind another dock), the view waits until it is seen.
    if (m_paused || !isVisible())
        return;
    if (m_follow && !m_dirty) {
        QList<Parameter> const dialog = dialogParameters();
        // A dialog naming no values keeps what is shown, so only a different non-empty set causes
        // a redraw.
        m_dirty = !dialog.isEmpty() && dialog != m_shown;
    }
    if (m_dirty)
        refresh();
}

void PlotPanel::updateSelection()
{
    QList<Parameter> wanted;
    if (m_follow) {
        // With no dialog open the values of the last one stay.
        wanted = dialogParameters();
        if (wanted.isEmpty())
            wanted = m_shown;
    } else {
        for (int parameter : qAsConst(m_chosen))
            wanted.append(static_cast<Parameter>(parameter));
        std::sort(wanted.begin(), wanted.end());
    }
    // The same values with curves already made: nothing is rebuilt, and the legend keeps its
    // entries.
    if (wanted == m_shown && m_curves.size() == m_shown.size())
        return;
    m_shown = wanted;

    // The legend lists the curves in the order they came: made anew, they come in catalogue order.
    qDeleteAll(m_curves);
    m_curves.clear();
    // One axis per unit: the first unit on the left, the second on the right,
    // any further ones shared in turn and named on the axis together.
    QStringList units;
    QStringList axisUnits[2];
    int index = 0;
    for (Parameter parameter : qAsConst(m_shown)) {
        QString const valueUnit = unit(parameter);
        if (!units.contains(valueUnit)) {
            units.append(valueUnit);
            axisUnits[(units.size() - 1) % 2].append(valueUnit);
        }
        auto* curve = new QwtPlotCurve(QStringLiteral("%1 [%2]").arg(displayName(parameter), valueUnit));
        curve->setRenderHint(QwtPlotItem::RenderAntialiased);
        curve->setPen(QColor(kColors[index++ % static_cast<int>(std::size(kColors))]), 1.5);
        // The axis follows the parity of the unit's first appearance, matching axisUnits above.
        curve->setYAxis(units.indexOf(valueUnit) % 2 == 0 ? QwtPlot::yLeft : QwtPlot::yRight);
        curve->attach(m_plot);
        m_curves.insert(parameter, curve);
    }
    m_plot->setAxisTitle(QwtPlot::yLeft, axisTitle(axisUnits[0].join(QStringLiteral(" / ")), font()));
    m_plot->setAxisTitle(QwtPlot::yRight, axisTitle(axisUnits[1].join(QStringLiteral(" / ")), font()));
    // The right axis shows only when a second unit exists.
    m_plot->enableAxis(QwtPlot::yRight, !axisUnits[1].isEmpty());
    updateChooser();
}

void PlotPanel::updateChooser()
{
    for (auto it = m_choiceActions.cbegin(); it != m_choiceActions.cend(); ++it) {
        QSignalBlocker const quiet(it.value());
        it.value()->setChecked(m_shown.contains(static_cast<Parameter>(it.key())));
    }
}

void PlotPanel::refresh()
{
    // A paused view keeps its values and time span untouched.
    if (m_paused)
        return;
    for (Series& series : m_series)
        trim(series);
    updateSelection();

    // The time axis grows with the data up to the window.
    qint64 oldest = m_newestMs;
    for (Parameter parameter : qAsConst(m_shown)) {
        auto const it = m_series.constFind(parameter);
        if (it != m_series.cend() && !it->points.empty())
            oldest = std::min(oldest, it->points.front().first);
    }
    qint64 const span
        = std::clamp(m_newestMs - oldest, static_cast<qint64>(MinimumSpanMs), windowMinutes() * qint64(60000));
    m_plot->setAxisScale(QwtPlot::xBottom, -static_cast<double>(span) / 1000.0, 0.0);

    for (auto it = m_curves.begin(); it != m_curves.end(); ++it) {
        // A value the dialog shows may not have come yet.
        QVector<QPointF> samples;
        // A curve whose value has not arrived yet is drawn empty.
        auto const series = m_series.constFind(it.key());
        if (series != m_series.cend()) {
            samples.reserve(static_cast<int>(series->points.size()));
            for (auto const& point : series->points) {
                // x is seconds before the newest value of any series, so it is zero or negative.
                samples.append(QPointF(static_cast<double>(point.first - m_newestMs) / 1000.0,
                    scaledValue(point.second, series->decimals)));
            }
        }
        it.value()->setSamples(samples);
    }

    if (m_shown.isEmpty())
        m_status->setText(m_follow ? tr("Open a node's dialog, or pick values") : tr("No values picked"));
    else
        m_status->setText(tr("%n values", nullptr, m_shown.size()));
    m_plot->replot();
    // Cleared only after a full redraw; a paused return above leaves the flag set.
    m_dirty = false;
}

bool PlotPanel::savePicture(QString const& path, QString* error)
{
    // Brings the view up to date; while paused it does nothing and the frozen view is saved.
    refresh();
    QImage image(pictureSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // On paper the plot says whose values they are and when they were taken.
    QFont font = this->font();
    font.setBold(true);
    QwtText title(tr("Instrument %1, saved %2")
                      .arg(m_lon->profileName(), SessionRecord::shownTime(QDateTime::currentDateTime())));
    title.setFont(font);
    // The title appears only in the picture and is taken off the plot right after rendering.
    m_plot->setTitle(title);
    QwtPlotRenderer renderer;
    // The plot's own background is left out, so the white fill above shows instead.
    renderer.setDiscardFlag(QwtPlotRenderer::DiscardBackground);
    renderer.renderTo(m_plot, image);
    m_plot->setTitle(QwtText());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The PNG is made in memory first, so a failed encoding leaves the file untouched.
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        if (error != nullptr)
            *error = tr("%1: the picture could not be made").arg(path);
        return false;
    }
    // Returns AtomicFile's result; on failure the error text comes from it.
    return AtomicFile::write(path, bytes, error);
}

void PlotPanel::saveAs()
{
    // The suggested name carries the current date and time to the second.
    QString const suggested = QDir(m_pictureFolder).filePath(
        QStringLiteral("plot-%1.png").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    QString path = QFileDialog::getSaveFileName(this, tr("Save picture"), suggested, tr("PNG pictures (*.png)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".png");
    QString error;
    if (!savePicture(path, &error)) {
        QMessageBox::warning(this, tr("Save picture"), error);
        return;
    }
    // The label shows only the file name; the tooltip has the full path.
    m_saved->setText(tr("Saved %1").arg(QFileInfo(path).fileName()));
    m_saved->setToolTip(QDir::toNativeSeparators(path));
}
