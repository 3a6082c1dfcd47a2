#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "history/HistoryStore.h"

class DriftLimits;
class QComboBox;
class QLabel;
class QTreeWidget;
class QwtPlot;
class QwtPlotCurve;
class QwtPlotItem;

// The calibration history: every instrument with its due state, the
// calibrations of the chosen one, and one constant of it over the years, the
// values found and left at each calibration with the limit bands shaded
// around the value left the time before. Choosing an instrument costs one
// query, choosing a constant one more.
class HistoryPanel : public QWidget
{
    Q_OBJECT

public:
    // Columns of the instrument list and of the calibration list.
    enum InstrumentColumn
    {
        SerialColumn,
        ProfileColumn,
        LastColumn,
        DueColumn,
        StateColumn
    };
    enum CalibrationColumn
    {
        DateColumn,
        UserColumn,
        KindColumn,
        ChangedColumn
    };

    HistoryPanel(HistoryStore const* store, DriftLimits const* limits, QWidget* parent = nullptr);
    ~HistoryPanel() override;

    // The instrument on the bench: chosen now, and after a refresh when nothing else was.
    void setCurrentSerial(QString const& serial);
    void chooseInstrument(QString const& serial);
    QString chosenSerial() const;
    void chooseKey(QString const& key);
    QString chosenKey() const;

    QTreeWidget* instrumentList() const { return m_instruments; }
    QTreeWidget* calibrationList() const { return m_calibrations; }
    QComboBox* keyChooser() const { return m_keys; }
    QwtPlot* plot() const { return m_plot; }
    QwtPlotCurve* foundCurve() const { return m_found; }
    QwtPlotCurve* leftCurve() const { return m_left; }
    // The shaded bands and the marks of steps beyond a band on the plot now.
    int bandCount() const { return m_bands.size(); }
    int markedSteps() const { return m_marks.size(); }
    // What the panel says about the store or the chosen constant.
    QString statusText() const;

public slots:
    // Reads the instruments again, keeping the choice.
    void refresh();

private:
    void showCalibrations();
    void showDrift();
    void clearPlot();
    void setStatus(QString const& text);

    HistoryStore const* m_store;
    DriftLimits const* m_limits;
    QString m_current;
    QString m_serial;
    QString m_key;
    QList<HistoryStore::CalibrationRow> m_rows;

    QTreeWidget* m_instruments = nullptr;
    QTreeWidget* m_calibrations = nullptr;
    QComboBox* m_keys = nullptr;
    QLabel* m_status = nullptr;
    QwtPlot* m_plot = nullptr;
    QwtPlotCurve* m_found = nullptr;
    QwtPlotCurve* m_left = nullptr;
    QList<QwtPlotItem*> m_bands;
    QList<QwtPlotItem*> m_marks;
};
