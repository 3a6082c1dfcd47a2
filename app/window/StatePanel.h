#pragma once

#include <QWidget>

class ILonCalibrationDCCallback;
class ParameterService;
class QCheckBox;
class QLabel;
class QSpinBox;
class StateMachine;

// The host's state machine as the bench moves it: state, HV ready, voltage;
// and what the VLF calibration still waits for among them: the DC module's
// answers for its U-nom button, the calibration step for the selected row's
// edits. Asked by the same rules the module decides by.
class StatePanel : public QWidget
{
    Q_OBJECT

public:
    StatePanel(StateMachine* stateMachine, ILonCalibrationDCCallback const* dcSource, ParameterService* parameters,
        QWidget* parent = nullptr);
    ~StatePanel() override;

private:
    void showState();
    // What the VLF dialog's U-nom button waits for, and which of a selected
    // row's edits the calibration step opens.
    QString uNomWaits() const;
    QString rowEditWaits() const;

    StateMachine* m_stateMachine;
    ILonCalibrationDCCallback const* m_dcSource;
    ParameterService* m_parameters;
    QSpinBox* m_state = nullptr;
    QCheckBox* m_hvReady = nullptr;
    QSpinBox* m_voltage = nullptr;
    QLabel* m_vlfWaits = nullptr;
};
