#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QMap>
#include <QMetaObject>
#include <QString>
#include <QStringList>

class RunSteps;
class StickPreview;

// The command line's actions that read or write calibration values: --export,
// --import, --load-from-stick, --preview, --set and --revert.
class ValueActions
{
    Q_DECLARE_TR_FUNCTIONS(ValueActions)

public:
    explicit ValueActions(RunSteps& steps);
    ~ValueActions();
    ValueActions(ValueActions const&) = delete;
    ValueActions& operator=(ValueActions const&) = delete;

    bool exportTo(QString const& path);
    // Through the stick module directly, or (fromInfo) as a person does: the
    // Info window's "Load from USB-Stick", then the file chosen on the stick.
    bool importFrom(QString const& path, bool confirmAll, bool fromInfo = false);
    // As importFrom through the Info window; a name without a folder is a file on the stick.
    bool loadFromStick(QString const& file, bool confirmAll);
    // What loading the file would change, against the values the nodes hold;
    // false with the reason for a file the module would refuse. Changes nothing.
    bool preview(QString const& file);
    bool setValue(QString const& assignment);
    // The calibration session's values found, written back and read back.
    bool revert();

private:
    using Memory = QHash<unsigned short, QByteArray>;

    // After a load with every prompt confirmed: the nodes hold what the module
    // loaded from the text and offered (before: the values held before the
    // load; prompts: the load prompts the module logged).
    bool checkTaken(
        QString const& path, QString const& text, QMap<int, QString> const& before, QStringList const& prompts);
    // Prints the preview of the file at path against the values the module exports now.
    StickPreview showPreview(QString const& path);
    // The values the module exports now, by parameter.
    QMap<int, QString> valuesNow();
    // Every node record of the instrument, by poll identifier.
    Memory nodeMemory() const;
    static QString oneValueDocument(QString const& key, QString const& value);

    RunSteps& m_steps;
    // The node records when the calibration session opened: what a revert restores.
    Memory m_asFound;
    QMetaObject::Connection m_sessionOpened;
};
