#pragma once

#include <QObject>
#include <QString>

class ModuleJournal;

// The insulation measurement module's start, hooked to the "Start" button of
// the module's insulation dialog by method name.
class IsoStartReceiver : public QObject
{
    Q_OBJECT

public:
    // The signature handed to connectIsoStartMethod.
    static char const* const Method;

    explicit IsoStartReceiver(ModuleJournal* journal, QObject* parent = nullptr);
    ~IsoStartReceiver() override;

    int starts() const { return m_starts; }
    // Without its audit trail the instrument starts no measurement: each
    // start is journalled as refused, with the reason. Empty: starts are taken.
    void setRefusal(QString const& reason) { m_refusal = reason; }

public slots:
    void startMeasurement();

private:
    ModuleJournal* m_journal;
    int m_starts = 0;
    QString m_refusal;
};
