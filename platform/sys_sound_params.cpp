/*
 * Converts pan and pitch to buffer settings, with the comparisons written so that NaN falls into a
 * defined branch.
 */
#include "platform/sys_sound_params.h"

#include "host/dsound/ds_attenuation.h"
#include "host/dsound/dsound_types.h"

#include <cstdlib>

int sys_sound_pan_value(float pan) {
    if (!(pan >= -1.0f && pan <= 1.0f)) {
        return 0;
    }
    // A pan of -0.5 gives p = -32 and entry 32; 0.01 gives 0, the centre.
    int p = static_cast<int>(pan * DS_ATTENUATION_STEPS);
    if (p < 0) {
        return ds_attenuation_entry(DS_ATTENUATION_STEPS + p);
    }
    if (p > 0) {
        return -ds_attenuation_entry(DS_ATTENUATION_STEPS - p);
    }
    return 0;
}

int sys_sound_frequency(int baseRate, float pitch) {
    double hz = 0.0;
    if (pitch > 0.0f) {
        hz = static_cast<double>(baseRate) * static_cast<double>(pitch);
    } else {
        // The offset runs from -2048 to 2047, so a base of 22050 gives 20002 to 24097.
        hz = static_cast<double>(baseRate) + (std::rand() & 0xFFF) - 2048;
    }
    if (!(hz >= DSBFREQUENCY_MIN)) {
        return DSBFREQUENCY_MIN;
    }
    // Clamping before the cast keeps a huge or infinite product from overflowing int.
    if (hz > DSBFREQUENCY_MAX) {
        return DSBFREQUENCY_MAX;
    }
    return static_cast<int>(hz);
}
