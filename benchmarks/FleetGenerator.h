#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "history/CalibrationEntry.h"

// A service organisation's fleet made up for the history's measurements:
// instruments of the default profile, each calibrated once a year with the
// default instrument's calibration values drifting a little between the
// visits and set back when they strayed. The same index gives the same
// instrument in every run and on every machine (a seeded generator of its
// own, no library distributions).
class FleetGenerator
{
public:
    explicit FleetGenerator(int calibrationsPerInstrument = 10);

    // The export keys of the default instrument's calibration document, in
    // its order (the value exported under an empty key among them).
    static QStringList const& keys();

    static QString serial(int instrument);
    // Every calibration of an instrument, oldest first.
    QList<CalibrationEntry> instrument(int index) const;
    int calibrationsPerInstrument() const { return m_calibrations; }

private:
    int m_calibrations;
};
