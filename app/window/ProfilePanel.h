#pragma once

#include <QWidget>

class HostEnvironment;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

// The simulated instrument the bench runs: its identity, hardware, adapter,
// nodes and node memory file; another instrument to switch to (the module
// starts again on it); and the simulator's faults, which take effect at once.
class ProfilePanel : public QWidget
{
    Q_OBJECT

public:
    explicit ProfilePanel(HostEnvironment* host, QWidget* parent = nullptr);
    ~ProfilePanel() override;

    // Switches to the chosen instrument, asking first when a calibration
    // session is open; false when it was not switched.
    bool switchToChosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildInstrument(QWidget* parent);
    QWidget* buildFaults(QWidget* parent);
    // What the host runs now, into the rows, the node list and the choices.
    void showInstrument();
    void showFaults();
    // The switches as the host's faults; other faults stay as they are.
    void applyFaults();

    HostEnvironment* m_host;
    QComboBox* m_profiles = nullptr;
    QPushButton* m_switch = nullptr;
    QLabel* m_description = nullptr;
    QLabel* m_networkType = nullptr;
    QLabel* m_hardware = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_hvDcControl = nullptr;
    QLabel* m_adapter = nullptr;
    QLineEdit* m_memoryFile = nullptr;
    QTreeWidget* m_nodes = nullptr;
    QCheckBox* m_refuseWrites = nullptr;
    QCheckBox* m_loss = nullptr;
    QDoubleSpinBox* m_lossPercent = nullptr;
    QCheckBox* m_short = nullptr;
    QComboBox* m_shortVariable = nullptr;
    QSpinBox* m_latency = nullptr;
    QLabel* m_refusal = nullptr;
};
