/*
 * Static checks with no shared state that the VLF calibration waits on: the range against the
 * adapter level, the HV-on state, and which edit a calibration step opens, found by looking the
 * step up in two small step tables.
 */
#include "data/VlfCalibrationConditions.h"

namespace {

constexpr unsigned int kRangeUnitsPerKv = 10;

// Steps of the instrument's VLF calibration sequence, by the edit they open.
constexpr long long kFirstEditSteps[] = {41, 49};
constexpr long long kSecondEditSteps[] = {42, 50};

template <typename Steps> bool contains(Steps const& steps, long long step)
{
    for (long long const entry : steps) {
        if (entry == step)
            return true;
    }
    return false;
}

} // namespace

bool VlfCalibrationConditions::rangeTooSmall(unsigned int voltageRange, int adapterLevel)
{
    // Integer division drops the remainder, so range 79 gives 7 kV, which is too small for adapter
    // level 8.
    return static_cast<long long>(voltageRange / kRangeUnitsPerKv) < adapterLevel;
}

bool VlfCalibrationConditions::hvOnMissing(bool hvReady, int state)
{
    return !hvReady || state != HvOnState;
}

bool VlfCalibrationConditions::stepOpensFirst(long long step)
{
    return contains(kFirstEditSteps, step);
}

bool VlfCalibrationConditions::stepOpensSecond(long long step)
{
    return contains(kSecondEditSteps, step);
}
