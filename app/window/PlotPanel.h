#pragma once

#include <QMap>
#include <QPair>
#include <QSet>
#include <QWidget>
#include <deque>

#include "data/LonCalibrationTypes.h"
#include "data/MeasurementDecoder.h"
#include "sim/LonSimulator.h"

class ParameterService;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class QwtPlot;
class QwtPlotCurve;

// The measurement stream over the last minutes, decoded by the module's own
// rules: by default the values the open dialog shows, or any the user picks.
// Every value the instrument streams is kept for the time window, so a value
// picked later shows its past too. The view is redrawn at most a few times a
// second however fast values come; a paused view stays as it was while
// values keep being collected, and jumps to the newest on resume.
class PlotPanel : public QWidget
{
    Q_OBJECT

public:
    using Parameter = LonCalibrationTypes::MeasurementParameters;

    // Points kept per value at most, whatever the rate.
    static constexpr int MaxPoints = 20000;
    static constexpr int RedrawMs = 250;
    // The time axis grows with the data up to the window, from this much on.
    static constexpr int MinimumSpanMs = 10000;

    // `dialogHost` is the window the module's dialogs open in (null: none);
    // pictures are offered in `pictureFolder` first.
    PlotPanel(LonSimulator* lon, ParameterService* parameters, QWidget* dialogHost, QString const& pictureFolder,
        QWidget* parent = nullptr);
    ~PlotPanel() override;

    QwtPlot* plot() const { return m_plot; }
    // What the plot shows now, in catalogue order.
    QList<Parameter> shownParameters() const;
    // The values the user can pick: those the instrument streams.
    QList<Parameter> availableParameters() const;
    int pointCount(Parameter parameter) const;
    // As the node dialogs show the value: unit and decimals.
    QString unit(Parameter parameter) const;
    // The value's name on the legend and in the chooser.
    QString displayName(Parameter parameter) const;

    static QList<int> windowChoices();
    void setWindowMinutes(int minutes);
    int windowMinutes() const;
    // Following the open dialog: its values, and no others.
    void setFollowDialog(bool follow);
    bool followsDialog() const;
    // Picks a value or drops it; the choice stops following the dialog.
    void setChosen(Parameter parameter, bool shown);
    void setPaused(bool paused);
    bool isPaused() const;

    // Writes the plot as a PNG, whole or not at all; false with a message.
    bool savePicture(QString const& path, QString* error = nullptr);
    static QSize pictureSize() { return QSize(1200, 600); }

public slots:
    void addRecord(LonSimulator::Record const& record);
    // Brings the view up to date now, paused or not.
    void refresh();

private:
    struct Series
    {
        QString unit;
        int decimals = 0;
        // Time (ms on the simulator's clock) and value in the field's unit, oldest first.
        std::deque<QPair<qint64, qint64>> points;
    };

    void addValue(Parameter parameter, unsigned char node, qint64 timeMs, qint64 value);
    void makeAvailable(Parameter parameter);
    // The measurement values the newest open dialog shows.
    QList<Parameter> dialogParameters() const;
    void trim(Series& series) const;
    void onTick();
    void updateSelection();
    void updateChooser();
    void saveAs();

    LonSimulator* m_lon;
    MeasurementDecoder m_decoder;
    QWidget* m_dialogHost;
    QString m_pictureFolder;

    QMap<int, Series> m_series;
    QList<Parameter> m_available;
    QSet<int> m_chosen;
    QList<Parameter> m_shown;
    bool m_follow = true;
    bool m_paused = false;
    bool m_dirty = false;
    qint64 m_newestMs = 0;

    QwtPlot* m_plot = nullptr;
    QMap<int, QwtPlotCurve*> m_curves;
    QToolButton* m_values = nullptr;
    QMenu* m_chooser = nullptr;
    QAction* m_followAction = nullptr;
    QMap<int, QAction*> m_choiceActions;
    QComboBox* m_window = nullptr;
    QPushButton* m_pause = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_saved = nullptr;
    QTimer* m_timer = nullptr;
};
