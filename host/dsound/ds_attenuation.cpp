/*
 * Turns a linear volume into hundredths of a decibel through a table that is built on first use
 * and shared by later lookups.
 */
#include "host/dsound/ds_attenuation.h"

#include <cmath>

namespace {

struct AttenuationTable {
    int entries[DS_ATTENUATION_STEPS + 1];
    AttenuationTable() {
        entries[0] = -10000;
        for (int i = 1; i <= DS_ATTENUATION_STEPS; ++i) {
            double decibels = 2000.0 * std::log10(static_cast<double>(i) / DS_ATTENUATION_STEPS);
            entries[i] = static_cast<int>(std::lround(decibels / 10.0)) * 10;
        }
    }
};

const AttenuationTable& table() {
    static const AttenuationTable made;
    return made;
}

} // namespace

int ds_attenuation_entry(int i) {
    return i >= 0 && i <= DS_ATTENUATION_STEPS ? table().entries[i] : 0;
}

int ds_volume_attenuation(float volume) {
    // The negated test also catches a NaN, which fails every comparison and must not reach the
    // integer conversion below.
    if (!(volume >= 0.0f)) {
        return ds_attenuation_entry(0);
    }
    if (volume > 1.0f) {
        return 0;
    }
    return ds_attenuation_entry(static_cast<int>(volume * DS_ATTENUATION_STEPS));
}
