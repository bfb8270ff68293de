#pragma once

#include <vector>

// The tool's own geometry in double precision: points, the cubic Hermite
// segments of road network files and their arc lengths.

struct Point3 {
    double x = 0;
    double y = 0;
    double z = 0;
};

Point3 operator+(Point3 a, Point3 b);
Point3 operator-(Point3 a, Point3 b);
Point3 operator*(Point3 a, double k);
double dot(Point3 a, Point3 b);
double length(Point3 a);
// a / |a|, or a itself when it has no length.
Point3 unit(Point3 a);
// The unit horizontal vector at right angles to a, to the right of it seen
// from above with y up: (-a.z, 0, a.x) normalised.
Point3 right_of(Point3 a);

// A segment as the file stores it. Straight: t0 the unit direction, t1 the
// unit side vector, plainLength the horizontal length. Curved: the Hermite
// tangents at p0 and p1, and the arc length in both lengths.
struct CurveSegment {
    Point3 p0;
    Point3 p1;
    Point3 t0;
    Point3 t1;
    double length = 0;
    double plainLength = 0;
    bool curved = false;
};

CurveSegment straight_segment(Point3 p0, Point3 p1);
CurveSegment curved_segment(Point3 p0, Point3 t0, Point3 p1, Point3 t1);

// The point of a curved segment at parameter t in 0..1.
Point3 hermite_point(const CurveSegment& g, double t);
// The arc length of the Hermite curve by Gauss-Legendre quadrature.
double hermite_length(const CurveSegment& g);

// The curve through points in order: one straight segment for two points;
// otherwise curved segments with Catmull-Rom tangents (half the chord from the
// previous to the next point; the chord itself at both ends).
std::vector<CurveSegment> curve_through(const std::vector<Point3>& points);
// The unit tangent of that curve at point i, in the order of the points.
Point3 curve_direction(const std::vector<Point3>& points, std::size_t i);

// The smallest and largest x of a path's segments, sampled along curves.
void x_range(const std::vector<CurveSegment>& path, double* low, double* high);
