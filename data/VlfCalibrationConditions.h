#pragma once

// What the VLF generator's calibration waits for. The VLF dialog decides its
// U-nom button and its row edits by these; a host asks the same to tell a
// person which of them is missing.
class VlfCalibrationConditions
{
public:
    // The instrument's state in which the set point may be given.
    static constexpr int HvOnState = 3;

    // The DC module's range (units of 100 V) does not reach the adapter's
    // HV level (kV): "Set Voltage Range to %1 kV".
    static bool rangeTooSmall(unsigned int voltageRange, int adapterLevel);
    // HV is not ready or the instrument is not in its HV-on state: "Switch HvOn".
    static bool hvOnMissing(bool hvReady, int state);

    // Whether the calibration step (host parameter 7) opens the selected
    // row's first (neg) or second (pos) edit.
    static bool stepOpensFirst(long long step);
    static bool stepOpensSecond(long long step);
};
