/*
 * Builds a form of spin boxes, one per row of kRows, that edit host parameters through
 * ParameterService. Edits made here go to setParameter, and the service's parameterSet signal
 * writes values back into the matching spin box with its signals blocked, so a value set elsewhere
 * does not bounce back to the service.
 */
#include "app/window/ParameterPanel.h"

#include <QFormLayout>
#include <QSignalBlocker>
#include <QSpinBox>

#include "host/ParameterService.h"
#include "host/Parameters.h"

namespace {

struct ParameterRow
{
    Parameters parameter;
    char const* label;
    int minimum;
    int maximum;
};

// Each row gives the parameter, its label and the spin box range.
constexpr ParameterRow kRows[] = {
    {ParamServiceMode, QT_TRANSLATE_NOOP("ParameterPanel", "56 Service mode"), 0, 1},
    {ParamVlfCalibrationStep, QT_TRANSLATE_NOOP("ParameterPanel", "7 VLF calibration step"), 0, 255},
};

} // namespace

ParameterPanel::ParameterPanel(ParameterService* parameters, QWidget* parent)
    : QWidget(parent)
    , m_parameters(parameters)
{
    auto* layout = new QFormLayout(this);
    for (ParameterRow const& row : kRows) {
        auto* edit = new QSpinBox(this);
        edit->setObjectName(QStringLiteral("parameter%1").arg(row.parameter));
        edit->setRange(row.minimum, row.maximum);
        // Starts from the service's current value, 0 if it has none.
        edit->setValue(static_cast<int>(m_parameters->value(row.parameter, 0)));
        Parameters const parameter = row.parameter;
        connect(edit, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this, parameter](int value) { m_parameters->setParameter(parameter, value); });
        layout->addRow(tr(row.label), edit);
        // The map lets showParameter find the spin box of a parameter.
        m_edits.insert(row.parameter, edit);
    }
    connect(m_parameters, &ParameterService::parameterSet, this, &ParameterPanel::showParameter);
}

ParameterPanel::~ParameterPanel() = default;

void ParameterPanel::showParameter(int parameter, long long value)
{
    // Parameters with no spin box here are ignored.
    QSpinBox* edit = m_edits.value(parameter);
    if (edit == nullptr)
        return;
    // Blocked so showing a value does not call setParameter again.
    QSignalBlocker const blocker(edit);
    // A value outside the spin box range is clamped by QSpinBox.
    edit->setValue(static_cast<int>(value));
}
