#pragma once

#include <QRect>
#include <QSize>
#include <QStringList>

class DialogWindow;
class QAbstractButton;
class QMainWindow;
class QWidget;
class RunSteps;
class ScreenshotActions;

// --check-window: the window as a person meets it on this screen. It takes the
// pictures' tour and looks at every view instead: the window, each dialog and
// each panel must lie inside the screen, every button of the service menu and
// every button of a dialog's button row fully in sight, and no panel out of
// reach. Escape in each dialog of the service menu must close it and write
// nothing to a node. Every fault found is told, not only the first.
class WindowCheck
{
public:
    WindowCheck(RunSteps& steps, ScreenshotActions& tour);

    // screenSize: the screen the window was laid out for (it then begins
    // where the window does); empty: the display's own.
    bool check(QSize const& screenSize);

    // On a screen this high the Session panel shows at least this many rows.
    static constexpr int SessionScreenHeight = 768;
    static constexpr int SessionRows = 10;

private:
    bool checkView(QWidget* view, QString const& name);
    void checkWindow(QMainWindow* window);
    void checkSessionRows(QMainWindow* window);
    void checkDialog(QWidget* dialog, QString const& name);
    void checkButton(QAbstractButton* button, QString const& owner);
    bool checkEscape(DialogWindow* dialog, QString const& button);
    // Inside the screen and not cut by the widgets around it.
    bool inSight(QWidget* widget) const;
    bool onScreen(QWidget* widget) const;
    static bool cutByParents(QWidget* widget);
    QString where(QWidget* widget) const;
    void fault(QString const& text);

    RunSteps& m_steps;
    ScreenshotActions& m_tour;
    QRect m_screen;
    bool m_standIn = false;
    QStringList m_faults;
    int m_views = 0;
    int m_escapes = 0;
};
