// Decoding of the measurement variables into catalogue values.
#include "data/MeasurementDecoder.h"

#include "host/ConfigStore.h"
#include "host/HWConfiguration.h"
#include "host/ILonManagement.h"
#include "host/NVData.h"

using namespace LonCalibrationTypes;

namespace {

constexpr unsigned short kInsulation = 0x1622;
// Flag bit shared by the HV and insulation structures: in 0x1162 it multiplies the internal
// current by 100, and in addInsulation it keeps the resistance raw instead of multiplying it by
// 10000.
constexpr uint8_t kRangeBit = 0x02;
// When this bit of a raw current word is set, the low 14 bits (mask 0x3FFF) are multiplied by 100,
// so 0x4005 gives 500.
constexpr uint16_t kTimes100Bit = 0x4000;

} // namespace

MeasurementDecoder::MeasurementDecoder(ILonManagement* management, ParameterReader parameters)
    : m_management(management)
    , m_parameters(std::move(parameters))
{
    // The member keeps its default of 100 when there is no config store or readInt returns
    // anything but 0; only a 0 return stores the factor that was read.
    int factor = 100;
    if (ConfigStore* config = getConfig()) {
        if (config->readInt(QStringLiteral("/Software/PSUMonitor/TrafoCorrectionFactor"), &factor) == 0)
            m_trafoCorrectionFactor = factor;
    }
}

long long MeasurementDecoder::parameter(Parameters parameter, long long defaultValue) const
{
    // With no reader, every parameter reads as its default, which leaves compensation on and the
    // range at 0.
    return m_parameters ? m_parameters(parameter, defaultValue) : defaultValue;
}

qint32 MeasurementDecoder::scaled(qint32 value) const
{
    if (m_trafoCorrectionFactor <= 0)
        return value;
    // Widened to 64 bits before multiplying: with factor 105, 2300 becomes 2300 * 105 / 100 =
    // 2415, and the division truncates toward zero.
    return static_cast<qint32>(static_cast<qint64>(value) * m_trafoCorrectionFactor / 100);
}

qint32 MeasurementDecoder::inverselyScaled(qint32 value) const
{
    if (m_trafoCorrectionFactor <= 0)
        return value;
    // The inverse of scaled: with factor 105, 2415 becomes 241500 / 105 = 2300; the guard above
    // also keeps a factor of 0 from dividing.
    return static_cast<qint32>(static_cast<qint64>(value) * 100 / m_trafoCorrectionFactor);
}

void MeasurementDecoder::addVlf(Values& values, int16_t uRef, int16_t uVlf, int16_t iVlf)
{
    // Both voltages are negated after widening to 32 bits, so -32768 becomes 32768 without
    // overflow; the current is stored as its magnitude, so -120 becomes 120.
    values.append({URefVlf, -static_cast<qint32>(uRef)});
    values.append({UVlf, -static_cast<qint32>(uVlf)});
    // The magnitude stays 16 bits wide: -32768 has no positive partner and stays as it is.
    int16_t const magnitude = iVlf < 0 ? static_cast<int16_t>(-static_cast<int32_t>(iVlf)) : iVlf;
    values.append({IVlf, magnitude});
}

qint32 MeasurementDecoder::compensatedInternalCurrent(uint16_t raw) const
{
    // With the bit clear, the whole word is a signed 16-bit value, so 0xFFF6 reads as -10; with it
    // set, 0x4003 reads as 300.
    qint32 current = (raw & kTimes100Bit) != 0 ? static_cast<qint32>(raw & 0x3FFF) * 100
                                               : static_cast<qint32>(static_cast<int16_t>(raw));
    // Compensation is off only when the reader returns 0 for the enable parameter.
    if (parameter(ParamIntCurrentCompEnable, 1) == 0)
        return current;

    // The capacitive part of the current depends on the voltage range.
    quint32 const range = static_cast<quint32>(parameter(ParamVoltageRange, 0));
    long long coefficient = 0;
    // The coefficient is picked by range: up to 80 the 8 kV one, up to 320 the 32 kV one but only
    // on hardware 13, otherwise the 80 kV one; a coefficient the host lacks reads as 0 and removes
    // nothing.
    if (range <= 80)
        coefficient = parameter(ParamIntCurrentComp8kV, 0);
    else if (HWConfiguration::getHardware() == 13 && range <= 320)
        coefficient = parameter(ParamIntCurrentComp32kV, 0);
    else
        coefficient = parameter(ParamIntCurrentComp80kV, 0);

    // The part is coefficient * last internal voltage / 100000, computed in 64 bits; coefficient
    // 500 with voltage 8000 gives 40, so a current of 300 becomes 260.
    qint32 const part = static_cast<qint32>(static_cast<qint32>(coefficient) *
                                            static_cast<qint64>(m_lastInternalVoltage) / 100000);
    // Subtracted in unsigned arithmetic, so a difference beyond the 32-bit range wraps instead of
    // overflowing a signed value.
    return static_cast<qint32>(static_cast<quint32>(current) - static_cast<quint32>(part));
}

MeasurementDecoder::Values MeasurementDecoder::decode(unsigned short nvId, NVData const& data)
{
    Values values;
    // Ids paired in one case decode alike; an id not listed returns an empty list.
    switch (nvId) {
    case 0x026A:
    case 0x126A:
        values.append({MainsVoltage, scaled(data.getShortValue())});
        break;
    case 0x026B:
    case 0x126B:
        // The current is scaled like the voltage here, not inversely.
        values.append({MainsCurrent, scaled(data.getShortValue())});
        break;
    case 0x1261: {
        NVH_MMEAS const mains = data.getNVH_MMEAS();
        values.append({MainsVoltage, scaled(mains.voltage)});
        values.append({MainsCurrent, inverselyScaled(mains.current)});
        break;
    }
    case 0x1269: {
        NVH_MMEAS_3 const mains = data.getNVH_MMEAS_3();
        // These values are taken as carried, without the transformer correction that the other
        // mains cases apply.
        values.append({MainsVoltage, mains.voltage});
        values.append({MainsCurrentInt, mains.currentInt});
        values.append({MainsCurrentExt, mains.currentExt});
        values.append({InternalSupplyVoltage, mains.supplyVoltage});
        break;
    }
    case 0x036C:
    case 0x136C:
        // Stored before any IInt uses it: compensatedInternalCurrent subtracts against the latest
        // voltage, so a current decoded before any voltage is compensated against 0.
        m_lastInternalVoltage = data.getShortValue();
        values.append({UInt, m_lastInternalVoltage});
        break;
    case 0x036D:
    case 0x136D:
        values.append({UAux, data.getShortValue()});
        break;
    case 0x036F:
    case 0x136F:
        values.append({IInt, compensatedInternalCurrent(static_cast<uint16_t>(data.getShortValue()))});
        break;
    case 0x046E:
    case 0x156E:
        values.append({UExt, data.getShortValue()});
        break;
    case 0x1163:
        values.append({UExt, data.getNVH_CMEAS().uExt});
        break;
    case 0x1162: {
        NVH_HMEAS const hv = data.getNVH_HMEAS();
        values.append({URef, hv.uRef});
        values.append({UInt, hv.uInt});
        values.append({IInt, (hv.flags & kRangeBit) != 0 ? static_cast<qint32>(hv.iInt) * 100 : hv.iInt});
        break;
    }
    case 0x1164: {
        NVH_BMEAS const burner = data.getNVH_BMEAS();
        values.append({UBrnLv, burner.uBrnLv});
        values.append({IBrnHv, burner.iBrnHv});
        values.append({IBrnLv, burner.iBrnLv});
        break;
    }
    case 0x1165:
    case 0x1166:
        // Without a management object, the older VMEAS structure is read.
        if (m_management != nullptr && m_management->hasDMeas()) {
            NVH_DMEAS const vlf = data.getNVH_DMEAS();
            addVlf(values, vlf.uRef, vlf.uVlf, vlf.iVlf);
        } else {
            NVH_VMEAS const vlf = data.getNVH_VMEAS();
            addVlf(values, vlf.uRef, vlf.uVlf, vlf.iVlf);
        }
        break;
    case 0x1168:
    case 0x1C68: {
        NVS_VMEAS const vlf = data.getNVS_VMEAS();
        addVlf(values, vlf.uRef, vlf.uVlf, vlf.iVlf);
        break;
    }
    case kInsulation:
        addInsulation(values, data);
        break;
    case 0x2361: {
        NVH_MMEAS_RHVS const mains = data.getNVH_MMEAS_RHVS();
        values.append({MainsVoltage, mains.mainsVoltage});
        values.append({MainsCurrent, mains.mainsCurrent});
        values.append({MotorCurrent, mains.motorCurrent});
        break;
    }
    case 0x2392: {
        NVH_CMEAS_RHVS const hv = data.getNVH_CMEAS_RHVS();
        values.append({UInt, hv.uInt});
        values.append({UAux, hv.uAux});
        // The value is multiplied by the range and then divided by 10: 123 with range 50 gives
        // 615.
        values.append({IInt, static_cast<qint32>(hv.iIntValue) * static_cast<qint32>(hv.iIntRange) / 10});
        break;
    }
    default:
        break;
    }
    return values;
}

void MeasurementDecoder::addInsulation(Values& values, NVData const& data)
{
    NVH_ISO_MEAS const iso = data.getInsulationResistance();
    bool const range = (iso.flags & kRangeBit) != 0;

    // Held in 64 bits so the times-10000 case cannot overflow; with the flag clear, a raw 12
    // becomes 120000.
    qint64 const resistance = range ? static_cast<qint64>(iso.resistance) : static_cast<qint64>(iso.resistance) * 10000;
    values.append({RIso, resistance});

    qint32 current = 0;
    // Network type 3 reads the current as signed and uses the range bit for the times-100 step;
    // any other type reads 14 unsigned bits and uses the times-100 bit.
    if (NVData::m_NetworkType == 3) {
        current = static_cast<int16_t>(iso.current);
        if (range)
            current *= 100;
    } else {
        current = iso.current & 0x3FFF;
        if ((iso.current & kTimes100Bit) != 0)
            current *= 100;
    }
    values.append({IIso, current});
}
