#pragma once

// The arc cosine with its argument clamped to [-1, 1]: 0 for x above 1 and pi
// for x below -1, so a dot product of unit vectors that rounding pushed past 1
// never gives NaN.
float traffic_safe_acos(float x);
