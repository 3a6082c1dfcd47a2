#pragma once

#include <QElapsedTimer>
#include <QString>
#include <functional>

class DialogActions;
class DialogWindow;
class PrintActions;
class QWidget;
class RunSteps;

// --screenshots: the window, the service menu, every dialog of the instrument,
// the stick chooser and the flows through the other modules. The tour that
// takes the pictures also serves the window's check, which looks at the same
// views instead of taking pictures of them.
class ScreenshotActions
{
public:
    // What the tour does with each view it comes to (the window, a dialog, a
    // panel), given the name of its picture; false ends the tour.
    using Viewer = std::function<bool(QWidget* view, QString const& name)>;
    // Closes a dialog that the service menu's button opened; false ends the tour.
    using Closer = std::function<bool(DialogWindow* dialog, QString const& button)>;

    ScreenshotActions(RunSteps& steps, DialogActions& dialogs, PrintActions& prints);

    bool screenshots(QString const& directory);
    // The pictures' tour; a null closer closes dialogs as a person done with them does.
    bool tour(Viewer const& view, Closer const& close = nullptr);

    // The picture of a dialog that a service menu button opened: numbered in
    // the menu's order and named after the button, "4-cascades".
    static QString dialogPictureName(int number, QString const& button);

private:
    // The stick module's chooser as "Load from USB-Stick" opens it.
    bool viewStickChooser(Viewer const& view);
    bool viewOtherFlows(Viewer const& view);

    RunSteps& m_steps;
    DialogActions& m_dialogs;
    PrintActions& m_prints;
    QElapsedTimer m_sinceStart;
};
