#pragma once

#include <QCoreApplication>
#include <QString>

class RunSteps;

// The command line's actions that work a node dialog as a person does:
// --press, --type and --vlf-unom.
class DialogActions
{
    Q_DECLARE_TR_FUNCTIONS(DialogActions)

public:
    explicit DialogActions(RunSteps& steps);

    bool pressButton(QString const& menuAndButton);
    // Types a number into a dialog's field the way a person does.
    bool typeNumber(QString const& typing);
    // Brings HV up, turns the VLF dialog's switch on and presses its U-nom button.
    bool vlfSetPoint(QString const& switchLabel);

    static QString const vlfMenu;

private:
    RunSteps& m_steps;
};
