#pragma once

#include <QString>

class RunSteps;

// The command line's actions that read or write calibration values: --export,
// --import, --load-from-stick, --set and --revert.
class ValueActions
{
public:
    explicit ValueActions(RunSteps& steps);

    bool exportTo(QString const& path);
    // Through the stick module directly, or (fromInfo) as a person does: the
    // Info window's "Load from USB-Stick", then the file chosen on the stick.
    bool importFrom(QString const& path, bool confirmAll, bool fromInfo = false);
    // As importFrom through the Info window; a name without a folder is a file on the stick.
    bool loadFromStick(QString const& file, bool confirmAll);
    bool setValue(QString const& assignment);
    // The calibration session's values found, written back and read back.
    bool revert();

private:
    // After a load with every prompt confirmed: the nodes hold what the text says.
    bool checkTaken(QString const& text);
    // The value the module holds under the export key; empty when none.
    QString exportedValue(QString const& key);
    static QString oneValueDocument(QString const& key, QString const& value);

    RunSteps& m_steps;
};
