#pragma once

#include <QVarLengthArray>
#include <functional>

#include "data/LonCalibrationTypes.h"
#include "host/Parameters.h"

class ILonManagement;
class NVData;

// What the live measurement variables carry: each gives one to four catalogue
// measurement values, the mains values through the transformer correction
// and the internal current of nodes 3 and 19 less its capacitive part. That
// part follows the latest internal voltage, so every listener keeps a decoder
// of its own and hands it the variables in the order they came.
class MeasurementDecoder
{
public:
    struct Value
    {
        LonCalibrationTypes::MeasurementParameters parameter;
        qint64 value;
    };
    using Values = QVarLengthArray<Value, 4>;
    // A host parameter, or the given default when the host has none.
    using ParameterReader = std::function<long long(Parameters, long long)>;

    // Reads the transformer correction factor from the configuration store.
    // `management` tells which structure the VLF variables of node 17 carry
    // (none: the older one); without `parameters` every parameter reads as
    // its default.
    explicit MeasurementDecoder(ILonManagement* management = nullptr, ParameterReader parameters = {});

    // The values of one variable, in the order it carries them; none for a
    // variable that carries no measurement.
    Values decode(unsigned short nvId, NVData const& data);

    // Percent; 0 or less switches the correction off.
    int trafoCorrectionFactor() const { return m_trafoCorrectionFactor; }
    int lastInternalVoltage() const { return m_lastInternalVoltage; }

private:
    long long parameter(Parameters parameter, long long defaultValue) const;
    qint32 scaled(qint32 value) const;
    qint32 inverselyScaled(qint32 value) const;
    qint32 compensatedInternalCurrent(uint16_t raw) const;
    static void addVlf(Values& values, int16_t uRef, int16_t uVlf, int16_t iVlf);
    static void addInsulation(Values& values, NVData const& data);

    ILonManagement* m_management = nullptr;
    ParameterReader m_parameters;
    int m_trafoCorrectionFactor = 100;
    int m_lastInternalVoltage = 0;
};
