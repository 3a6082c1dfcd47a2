#pragma once

#include <QCoreApplication>
#include <QString>
#include <functional>

class RunSteps;

// The command line's prints: --print (the module's service print, saved where
// asked) and --print-info (the Info window's print button).
class PrintActions
{
    Q_DECLARE_TR_FUNCTIONS(PrintActions)

public:
    explicit PrintActions(RunSteps& steps);

    bool printTo(QString const& path);
    bool printInfo();

private:
    // Makes the request and waits for the print service's file; false with the cause.
    bool awaitPrint(std::function<void()> const& request);

    RunSteps& m_steps;
};
