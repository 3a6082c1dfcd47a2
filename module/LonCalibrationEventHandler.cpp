// Intake of LON events: dispatch and decoding of the registered network variables.
#include "module/LonCalibrationEventHandler.h"

#include <cstring>
#include <iterator>

#include "host/ILonManagement.h"
#include "host/IModule.h"
#include "host/IModuleControl.h"

using namespace LonCalibrationTypes;

namespace {

// Which of the three signals a dispatched variable leaves on.
enum class Route
{
    Calibration,
    Counters,
    Configuration
};

struct Dispatch
{
    unsigned short nvId;
    Route route;
};

// Variables handed on whole to the node that sent them.
constexpr Dispatch kDispatch[] = {
    {0x1275, Route::Calibration},   {0x127B, Route::Calibration}, {0x1375, Route::Calibration},
    {0x1475, Route::Calibration},   {0x1575, Route::Calibration}, {0x1675, Route::Calibration},
    {0x1975, Route::Calibration},   {0x1B75, Route::Calibration}, {0x1C75, Route::Calibration},
    {0x1E75, Route::Calibration},   {0x2375, Route::Calibration}, {0x1479, Route::Counters},
    {0x1C79, Route::Counters},      {0x1E79, Route::Counters},    {0x1C77, Route::Configuration},
    {0x2377, Route::Configuration},
};

// The three variables node 3 sends its calibration in, and where each lands in
// the assembled record: payload length, first byte, valid flag.
struct HvsPart
{
    unsigned short nvId;
    unsigned int length;
    int offset;
    int validFlag;
};

// The parts fill separate bytes of the record: 0x0382 fills bytes 0–5 and sets flag byte 6, 0x0384
// fills bytes 7–8 and sets flag 9, and 0x0386 fills bytes 10–11 and sets flag 12. Parts may
// therefore arrive in any order.
constexpr HvsPart kHvsParts[] = {
    {0x0382, 6, 0, 6},
    {0x0384, 2, 7, 9},
    {0x0386, 2, 10, 12},
};

constexpr unsigned char kHvsNode = 3;

} // namespace

LonCalibrationEventHandler::LonCalibrationEventHandler(IModuleControl* control)
{
    // The signals carry these types, so they must be registered before a queued connection can
    // pass them across threads.
    qRegisterMetaType<NVData>("NVData");
    qRegisterMetaType<MeasurementParameters>("LonCalibrationTypes::MeasurementParameters");

    ParameterReceiver::initialize(control);
    if (control != nullptr)
        m_lonManagement = dynamic_cast<ILonManagement*>(control->getModule("ILonManagement"));

    // The decoder's callback captures this handler and reads parameters through it.
    m_decoder = MeasurementDecoder(
        m_lonManagement, [this](Parameters parameter, long long value) { return getParameter(parameter, value); });
}

LonCalibrationEventHandler::~LonCalibrationEventHandler() = default;

void LonCalibrationEventHandler::nvReceived(unsigned short nvId, NVData const& data)
{
    // The node is the high byte of the variable id: 0x1B75 gives node 27.
    unsigned char const node = static_cast<unsigned char>(nvId >> 8);

    // The first match in the dispatch table emits and returns. Unmatched ids try the HVS parts,
    // then the measurement decoder, which may yield no values or several.
    for (Dispatch const& entry : kDispatch) {
        if (entry.nvId != nvId)
            continue;
        switch (entry.route) {
        case Route::Calibration:
            emit calibrationValuesReceived(node, data);
            break;
        case Route::Counters:
            emit counterValuesReceived(node, data);
            break;
        case Route::Configuration:
            emit configurationValuesReceived(node, data);
            break;
        }
        return;
    }

    for (HvsPart const& part : kHvsParts) {
        if (part.nvId == nvId) {
            assembleHvs(part.length, part.offset, part.validFlag, data);
            return;
        }
    }

    for (MeasurementDecoder::Value const& value : m_decoder.decode(nvId, data))
        emit measurementValueChanged(value.parameter, value.value);
}

void LonCalibrationEventHandler::assembleHvs(unsigned int length, int offset, int validFlag, NVData const& data)
{
    // A part of any other length is not this node's record: nothing is stored.
    if (data.length() != length)
        return;
    // Each part is written into the record kept in the member, so parts from earlier calls stay in
    // place. For example, a 2-byte 0x0384 lands in bytes 7–8 and sets byte 9.
    auto* record = reinterpret_cast<unsigned char*>(&m_hvsAssembly);
    std::memcpy(record + offset, data.data(), length);
    record[validFlag] = 1;

    // After every part the whole record goes to node 3; sections not yet received keep their
    // zero-initialised bytes and flags.
    NVData assembled;
    assembled.setCalHVS(m_hvsAssembly);
    emit calibrationValuesReceived(kHvsNode, assembled);
}
