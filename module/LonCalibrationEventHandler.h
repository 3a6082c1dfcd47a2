#pragma once

#include <QObject>

#include "data/LonCalibrationTypes.h"
#include "data/MeasurementDecoder.h"
#include "host/ILonEvent.h"
#include "host/LonTypes.h"
#include "host/NVData.h"
#include "host/ParameterReceiver.h"

class IModuleControl;
class ILonManagement;

// Receives every registered network variable from the LON client, possibly on
// the client's own thread. It only decodes into locals and its own members and
// emits; the module's slots run on the GUI thread through queued connections.
class LonCalibrationEventHandler : public QObject, public ParameterReceiver, public ILonEvent
{
    Q_OBJECT

public:
    explicit LonCalibrationEventHandler(IModuleControl* control);
    ~LonCalibrationEventHandler() override;

    void nvReceived(unsigned short nvId, NVData const& data) override;

    int trafoCorrectionFactor() const { return m_decoder.trafoCorrectionFactor(); }

signals:
    void calibrationValuesReceived(unsigned char, NVData);
    void counterValuesReceived(unsigned char, NVData);
    void configurationValuesReceived(unsigned char, NVData);
    void measurementValueChanged(LonCalibrationTypes::MeasurementParameters, qint64);

private:
    void assembleHvs(unsigned int length, int offset, int validFlag, NVData const& data);

    ILonManagement* m_lonManagement = nullptr;
    // The transformer correction factor and the last internal voltage.
    MeasurementDecoder m_decoder;
    NVT_CAL_HVS m_hvsAssembly{};
};
