/*
 * Supplies the vector arithmetic and the curves from which roads, tracks and crossing paths are
 * built. A list of points becomes a path of segments whose tangents come from the neighbouring
 * points, and each segment gets its lengths when it is made. The direction and x range functions
 * work on the same points and segments, so they agree with the stored curves. All functions are
 * free of shared mutable state.
 */
#include "tools/roadnetwrite/road_curves.h"

#include <algorithm>
#include <cmath>

Point3 operator+(Point3 a, Point3 b) {
    return Point3{a.x + b.x, a.y + b.y, a.z + b.z};
}

Point3 operator-(Point3 a, Point3 b) {
    return Point3{a.x - b.x, a.y - b.y, a.z - b.z};
}

Point3 operator*(Point3 a, double k) {
    return Point3{a.x * k, a.y * k, a.z * k};
}

double dot(Point3 a, Point3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

double length(Point3 a) {
    return std::sqrt(dot(a, a));
}

Point3 unit(Point3 a) {
    double len = length(a);
    return len > 0 ? a * (1 / len) : a;
}

// Height is ignored, so the result is level even on a slope; a vertical or zero vector has no side
// and gives the zero vector.
Point3 right_of(Point3 a) {
    return unit(Point3{-a.z, 0, a.x});
}

CurveSegment straight_segment(Point3 p0, Point3 p1) {
    CurveSegment g;
    Point3 d = p1 - p0;
    g.p0 = p0;
    g.p1 = p1;
    g.t0 = unit(d);
    g.t1 = right_of(d);
    g.length = length(d);
    // Leaves out the height: from (0,0,0) to (3,12,4) the length is 13 and the plain length 5.
    g.plainLength = std::hypot(d.x, d.z);
    return g;
}

CurveSegment curved_segment(Point3 p0, Point3 t0, Point3 p1, Point3 t1) {
    CurveSegment g;
    g.p0 = p0;
    g.p1 = p1;
    g.t0 = t0;
    g.t1 = t1;
    g.curved = true;
    // Measured last, because the integration reads the points and tangents set above.
    g.length = hermite_length(g);
    g.plainLength = g.length;
    return g;
}

// Blends both ends and tangents with the cubic Hermite weights: t = 0 gives p0, t = 1 gives p1,
// and t = 0.5 gives half of each point plus an eighth of t0 minus an eighth of t1.
Point3 hermite_point(const CurveSegment& g, double t) {
    double t2 = t * t;
    double t3 = t2 * t;
    return g.p0 * (2 * t3 - 3 * t2 + 1) + g.t0 * (t3 - 2 * t2 + t) + g.p1 * (3 * t2 - 2 * t3) +
           g.t1 * (t3 - t2);
}

namespace {

// The derivative by t of hermite_point, equal to t0 at t = 0 and t1 at t = 1. Its length is the
// speed that hermite_length integrates.
Point3 hermite_derivative(const CurveSegment& g, double t) {
    double t2 = t * t;
    return g.p0 * (6 * t2 - 6 * t) + g.t0 * (3 * t2 - 4 * t + 1) + g.p1 * (6 * t - 6 * t2) +
           g.t1 * (3 * t2 - 2 * t);
}

} // namespace

double hermite_length(const CurveSegment& g) {
    // Five-point Gauss-Legendre on each of 32 equal parameter intervals.
    static const double nodes[5] = {-0.9061798459386640, -0.5384693101056831, 0.0,
                                    0.5384693101056831, 0.9061798459386640};
    static const double weights[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                      0.4786286704993665, 0.2369268850561891};
    const int intervals = 32;
    double sum = 0;
    for (int i = 0; i < intervals; ++i) {
        double a = double(i) / intervals;
        double half = 0.5 / intervals;
        for (int k = 0; k < 5; ++k) {
            // Maps a node from -1..1 into the current interval, whose middle is a + half. The
            // weights add up to 2, so multiplying by half makes them cover the interval's width of
            // 1/32.
            sum += weights[k] * half * length(hermite_derivative(g, a + half + half * nodes[k]));
        }
    }
    return sum;
}

namespace {

// Needs at least two points. For x values 0, 10 and 30 the tangents are 10, 15 and 20.
Point3 catmull_rom_tangent(const std::vector<Point3>& points, std::size_t i) {
    std::size_t last = points.size() - 1;
    if (i == 0) {
        return points[1] - points[0];
    }
    if (i == last) {
        return points[last] - points[last - 1];
    }
    return (points[i + 1] - points[i - 1]) * 0.5;
}

} // namespace

std::vector<CurveSegment> curve_through(const std::vector<Point3>& points) {
    std::vector<CurveSegment> path;
    if (points.size() == 2) {
        path.push_back(straight_segment(points[0], points[1]));
        return path;
    }
    // Both segments at an inner point use the same tangent there, so the path has no kink. Fewer
    // than two points give an empty path.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        path.push_back(curved_segment(points[i], catmull_rom_tangent(points, i), points[i + 1],
                                      catmull_rom_tangent(points, i + 1)));
    }
    return path;
}

// Follows the order of the points, so reversing the list turns the direction round.
Point3 curve_direction(const std::vector<Point3>& points, std::size_t i) {
    return unit(catmull_rom_tangent(points, i));
}

void x_range(const std::vector<CurveSegment>& path, double* low, double* high) {
    *low = path.front().p0.x;
    *high = *low;
    for (const CurveSegment& g : path) {
        // A curve can bulge past its end points, so it is sampled at 65 places including both
        // ends. The ends alone settle a straight segment. The path must hold at least one segment.
        int samples = g.curved ? 64 : 1;
        for (int i = 0; i <= samples; ++i) {
            double x =
                g.curved ? hermite_point(g, double(i) / samples).x : (i == 0 ? g.p0.x : g.p1.x);
            *low = std::min(*low, x);
            *high = std::max(*high, x);
        }
    }
}
