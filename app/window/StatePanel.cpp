/*
 * Shows the state machine's state, HV-ready flag and voltage as editable controls, and under them
 * a label saying what the VLF calibration still waits for. An edit in a control goes straight to
 * the matching StateMachine setter. The state machine's change signals, and a change to the
 * calibration step parameter, call showState, which rewrites every control and the label. The
 * waiting text is worked out by the VlfCalibrationConditions rules, fed by the DC callback's
 * answers, the state machine's state and the parameter service's step.
 */
#include "app/window/StatePanel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringList>

#include "data/VlfCalibrationConditions.h"
#include "host/HWConfiguration.h"
#include "host/ParameterService.h"
#include "host/Parameters.h"
#include "host/StateMachine.h"
#include "module/ILonCalibrationDCCallback.h"

namespace {

constexpr int kHighestState = 15;
constexpr int kHighestVoltageKv = 80;
// The range the parameter panel offers for the calibration step.
constexpr long long kHighestStep = 255;

// The steps that open an edit, as the module's rule has them.
QString stepsThat(bool (*opens)(long long))
{
    QStringList steps;
    // Tries every step from 0 to kHighestStep inclusive and joins the ones the rule accepts with
    // '/': if only 3 and 7 pass, the result is "3/7"; if none pass, it is empty.
    for (long long step = 0; step <= kHighestStep; ++step) {
        if (opens(step))
            steps << QString::number(step);
    }
    return steps.join(QLatin1Char('/'));
}

} // namespace

StatePanel::StatePanel(StateMachine* stateMachine, ILonCalibrationDCCallback const* dcSource,
    ParameterService* parameters, QWidget* parent)
    : QWidget(parent)
    , m_stateMachine(stateMachine)
    , m_dcSource(dcSource)
    , m_parameters(parameters)
{
    m_state = new QSpinBox(this);
    m_state->setObjectName(QStringLiteral("state"));
    // QSpinBox clamps setValue to this range, so a state above 15 would show as 15.
    m_state->setRange(0, kHighestState);
    m_hvReady = new QCheckBox(tr("HV ready"), this);
    m_hvReady->setObjectName(QStringLiteral("hvReady"));
    m_voltage = new QSpinBox(this);
    m_voltage->setObjectName(QStringLiteral("voltage"));
    m_voltage->setRange(0, kHighestVoltageKv);
    m_voltage->setSuffix(tr(" kV"));
    m_vlfWaits = new QLabel(this);
    m_vlfWaits->setObjectName(QStringLiteral("vlfWaits"));
    m_vlfWaits->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // State and HV ready share a row, and what the VLF calibration waits for
    // is a few short lines: the dock is narrow and short.
    auto* stateRow = new QHBoxLayout;
    stateRow->addWidget(m_state, 1);
    stateRow->addWidget(m_hvReady);
    auto* layout = new QFormLayout(this);
    layout->addRow(tr("State"), stateRow);
    layout->addRow(tr("Voltage"), m_voltage);
    layout->addRow(m_vlfWaits);
    showState();

    // valueChanged fires on every arrow step or typed digit, so each intermediate value reaches
    // the state machine.
    connect(m_state, QOverload<int>::of(&QSpinBox::valueChanged), m_stateMachine, &StateMachine::setState);
    connect(m_hvReady, &QCheckBox::toggled, m_stateMachine, &StateMachine::setHvReady);
    // The 0..80 range keeps the value well inside unsigned short.
    connect(m_voltage, QOverload<int>::of(&QSpinBox::valueChanged), this,
        [this](int kV) { m_stateMachine->setVoltage(static_cast<unsigned short>(kV)); });
    connect(m_stateMachine, &StateMachine::stateChanged, this, &StatePanel::showState);
    connect(m_stateMachine, &StateMachine::hvReadyChanged, this, &StatePanel::showState);
    connect(m_stateMachine, &StateMachine::voltageChanged, this, &StatePanel::showState);
    // Only the calibration step changes the row-edit line, so other parameters are ignored.
    connect(m_parameters, &ParameterService::parameterSet, this, [this](int parameter) {
        if (parameter == ParamVlfCalibrationStep)
            showState();
    });
}

StatePanel::~StatePanel() = default;

void StatePanel::showState()
{
    // Without the blockers, setValue and setChecked would emit valueChanged and toggled and send
    // each value straight back to the setters, which emit the change signals that call this method
    // again. The blockers release when the method returns.
    QSignalBlocker const stateBlocker(m_state);
    QSignalBlocker const readyBlocker(m_hvReady);
    QSignalBlocker const voltageBlocker(m_voltage);
    m_state->setValue(m_stateMachine->getState());
    m_hvReady->setChecked(m_stateMachine->isHvReady());
    m_voltage->setValue(m_stateMachine->getVoltage());
    m_vlfWaits->setText(uNomWaits() + QLatin1Char('\n') + rowEditWaits());
}

QString StatePanel::uNomWaits() const
{
    // The DC module's answers, as the module asks them; the panel's rows
    // above show the present values.
    unsigned int const range = m_dcSource->getVoltageRange();
    bool const hvReady = m_dcSource->isHvReady();
    int const state = m_stateMachine->getState();
    int const level = HWConfiguration::pruefzusatzHvLevel();

    QStringList missing;
    // Each unmet condition adds its own entry, so the text can name one, two or all three.
    if (VlfCalibrationConditions::rangeTooSmall(range, level))
        missing << tr("voltage %1 kV").arg(level);
    // Passing HvOnState as the state means only the DC module's HV-ready answer varies in this
    // call; the next call fixes HV ready at true so only the state varies.
    if (VlfCalibrationConditions::hvOnMissing(hvReady, VlfCalibrationConditions::HvOnState))
        missing << tr("HV ready");
    if (VlfCalibrationConditions::hvOnMissing(true, state))
        missing << tr("state %1").arg(VlfCalibrationConditions::HvOnState);
    if (missing.isEmpty())
        return tr("VLF U-nom: nothing missing");
    return tr("VLF U-nom waits for\n%1").arg(missing.join(QStringLiteral(", ")));
}

QString StatePanel::rowEditWaits() const
{
    // 0 is passed as the fallback value for the step.
    long long const step = m_parameters->value(ParamVlfCalibrationStep, 0);
    // The first rule is checked first, so a step that opens both edits is reported as opening the
    // 1st.
    if (VlfCalibrationConditions::stepOpensFirst(step))
        return tr("Row edits: step %1 opens the 1st").arg(step);
    if (VlfCalibrationConditions::stepOpensSecond(step))
        return tr("Row edits: step %1 opens the 2nd").arg(step);
    // The step opens neither: name the ones that do.
    return tr("Row edits: 1st at %1, 2nd at %2")
        .arg(stepsThat(&VlfCalibrationConditions::stepOpensFirst),
            stepsThat(&VlfCalibrationConditions::stepOpensSecond));
}
