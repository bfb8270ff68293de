/*
 * Answers arguments outside [-1, 1] itself, so std::acos receives only its domain or NaN.
 */
#include "platform/traffic_safe_acos.h"

#include <cmath>

float traffic_safe_acos(float x) {
    if (x > 1.0f) {
        return 0.0f;
    }
    if (x < -1.0f) {
        return static_cast<float>(M_PI);
    }
    return std::acos(x);
}
