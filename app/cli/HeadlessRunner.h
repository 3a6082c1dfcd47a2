#pragma once

#include <QCoreApplication>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <functional>

#include "app/cli/CommandLine.h"
#include "app/cli/DialogActions.h"
#include "app/cli/PrintActions.h"
#include "app/cli/RunSteps.h"
#include "app/cli/ScreenshotActions.h"
#include "app/cli/ValueActions.h"
#include "app/cli/WindowCheck.h"

class HostEnvironment;
class MenuStrip;
class QTextStream;
class QWidget;

// Runs the command line's actions, in order, against the started host through
// the module's own operations and dialogs. The first failure ends the run.
// Headless as a rule; the window's check runs in the window on the display.
class HeadlessRunner
{
    Q_DECLARE_TR_FUNCTIONS(HeadlessRunner)

public:
    enum ExitStatus
    {
        Success = 0,
        Failure = 1
    };

    // host may be null when no action needs it (listing the profiles).
    // What the other modules see during the run is printed as it happens.
    HeadlessRunner(HostEnvironment* host, QWidget* mainWindow, MenuStrip* menu, QTextStream& out);
    ~HeadlessRunner();
    HeadlessRunner(HeadlessRunner const&) = delete;
    HeadlessRunner& operator=(HeadlessRunner const&) = delete;

    // Shown beside every profile by --list-profiles.
    void setSerialNumber(QString const& serial) { m_serial = serial; }
    // The screen the window was laid out for (--screen-size); empty: the display's.
    void setScreenSize(QSize const& size) { m_screenSize = size; }

    // Exit status; the reason of a failure is in errorString().
    int run(QList<CommandLine::Action> const& actions, bool confirmAll);
    QString errorString() const { return m_steps.error(); }

    static void listProfiles(QTextStream& out, QString const& serial = QString());

private:
    // One action of the command line and what carries it out.
    struct ActionRow
    {
        CommandLine::Action::Kind kind;
        std::function<bool(QString const& argument, bool confirmAll)> run;
    };

    bool runAction(CommandLine::Action const& action, bool confirmAll);

    RunSteps m_steps;
    ValueActions m_values;
    DialogActions m_dialogs;
    PrintActions m_prints;
    ScreenshotActions m_screenshots;
    WindowCheck m_windowCheck;
    QList<ActionRow> m_actions;
    QString m_serial;
    QSize m_screenSize;
    QMetaObject::Connection m_journal;
    QMetaObject::Connection m_session;
};
