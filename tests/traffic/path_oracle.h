/*
 * Evaluates a cubic Hermite segment from its end points p0, p1 and tangents t0, t1, and integrates
 * the length of its derivative over t from 0 to 1 to get the arc length.
 */
#pragma once

#include "traffic/TrafficSegment.h"

#include <cmath>

// The segment formulas in double precision, as oracles for the path tests.
struct Vec {
    double x;
    double y;
    double z;
};

inline Vec vec(const Vector3& v) {
    return Vec{v.x, v.y, v.z};
}

inline double vec_length(Vec v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The four weights sum the segment to p0 at t = 0 and to p1 at t = 1.
inline Vec hermite_point(const TrafficSegment& g, double t) {
    double t2 = t * t;
    double t3 = t2 * t;
    double a = 2 * t3 - 3 * t2 + 1;
    double b = t3 - 2 * t2 + t;
    double c = 3 * t2 - 2 * t3;
    double d = t3 - t2;
    return Vec{a * g.p0.x + b * g.t0.x + c * g.p1.x + d * g.t1.x,
               a * g.p0.y + b * g.t0.y + c * g.p1.y + d * g.t1.y,
               a * g.p0.z + b * g.t0.z + c * g.p1.z + d * g.t1.z};
}

// Taken by t, not by distance: it is t0 at t = 0 and t1 at t = 1.
inline Vec hermite_derivative(const TrafficSegment& g, double t) {
    double t2 = t * t;
    double a = 6 * t2 - 6 * t;
    double b = 3 * t2 - 4 * t + 1;
    double c = 6 * t - 6 * t2;
    double d = 3 * t2 - 2 * t;
    return Vec{a * g.p0.x + b * g.t0.x + c * g.p1.x + d * g.t1.x,
               a * g.p0.y + b * g.t0.y + c * g.p1.y + d * g.t1.y,
               a * g.p0.z + b * g.t0.z + c * g.p1.z + d * g.t1.z};
}

// The arc length of a curved segment by Gauss-Legendre quadrature.
inline double hermite_arc_length(const TrafficSegment& g) {
    // These are for the range -1 to 1, so the weights sum to 2 and each interval scales them by
    // its half width.
    static const double nodes[5] = {-0.9061798459386640, -0.5384693101056831, 0.0,
                                    0.5384693101056831, 0.9061798459386640};
    static const double weights[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                      0.4786286704993665, 0.2369268850561891};
    double sum = 0;
    const int intervals = 64;
    for (int i = 0; i < intervals; ++i) {
        // With 64 intervals half is 1/128, so interval 0 is centred on 1/128 and covers 0 to 1/64.
        double half = 0.5 / intervals;
        double mid = double(i) / intervals + half;
        for (int k = 0; k < 5; ++k) {
            sum += weights[k] * half * vec_length(hermite_derivative(g, mid + half * nodes[k]));
        }
    }
    return sum;
}
