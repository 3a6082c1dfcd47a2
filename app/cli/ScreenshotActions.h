#pragma once

#include <QString>

class DialogActions;
class PrintActions;
class QDir;
class RunSteps;

// --screenshots: the window, the service menu, every dialog of the instrument,
// the stick chooser and the flows through the other modules.
class ScreenshotActions
{
public:
    ScreenshotActions(RunSteps& steps, DialogActions& dialogs, PrintActions& prints);

    bool screenshots(QString const& directory);

private:
    // The stick module's chooser as "Load from USB-Stick" opens it.
    bool grabStickChooser(QString const& path);
    bool grabOtherFlows(QDir const& folder);

    RunSteps& m_steps;
    DialogActions& m_dialogs;
    PrintActions& m_prints;
};
