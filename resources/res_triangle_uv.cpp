/*
 * Finds the texture coordinates at a point on a mesh triangle. Triangle and point are projected
 * onto a coordinate plane, the point is expressed as weights of the corners, and the corners'
 * coordinates are blended with them.
 */
#include "resources/ResourceServices.h"
#include "resources/res_pick.h"

#include <cmath>

namespace {

float coordinate(const Vector3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// The axis the projection drops: the one the normal points along most.
int dropped_axis(const Vector3& n) {
    float ax = std::fabs(n.x);
    float ay = std::fabs(n.y);
    float az = std::fabs(n.z);
    if (ay >= ax) {
        return ay >= az ? 1 : 2;
    }
    return ax < az ? 2 : 0;
}

} // namespace

int res_triangle_uv(TrackedTarget* body, int index, const Vector3& point, float* u, float* v) {
    if (body == nullptr || index < 0 || res_services.bodyMeshTriangle == nullptr) {
        return 0;
    }
    ResourceMeshTriangle triangle;
    if (res_services.bodyMeshTriangle(body, index, &triangle) == 0) {
        return 0;
    }
    // Dropping the normal's largest axis keeps the projected triangle as wide as possible; a
    // normal of (0, 0.9, 0.1) drops y and leaves i = 0, j = 2.
    int drop = dropped_axis(triangle.normal);
    int i = drop == 0 ? 1 : 0;
    int j = drop == 2 ? 1 : 2;
    const Vector3& v1 = triangle.corners[0];
    const Vector3& v2 = triangle.corners[1];
    const Vector3& v3 = triangle.corners[2];
    float e2i = coordinate(v2, i) - coordinate(v1, i);
    float e2j = coordinate(v2, j) - coordinate(v1, j);
    float e3i = coordinate(v3, i) - coordinate(v1, i);
    float e3j = coordinate(v3, j) - coordinate(v1, j);
    float pi = coordinate(point, i) - coordinate(v1, i);
    float pj = coordinate(point, j) - coordinate(v1, j);
    float d = e2i * e3j - e2j * e3i;
    // Zero means the projected corners lie on one line, so no weights exist.
    if (d == 0.0f) {
        return 0;
    }
    // With corners (0,0), (1,0), (0,1) and point (0.25, 0.5), d = 1, c = 0.5 and b = 0.25. Points
    // outside the triangle are not refused; their coordinates are extrapolated.
    float c = (pj * e2i - pi * e2j) / d; // the weight of the third corner
    float b = (pi * e3j - pj * e3i) / d; // the weight of the second
    const float(*uv)[2] = triangle.uv;
    float tu = uv[0][0] + c * (uv[2][0] - uv[0][0]) + b * (uv[1][0] - uv[0][0]);
    float tv = uv[0][1] + c * (uv[2][1] - uv[0][1]) + b * (uv[1][1] - uv[0][1]);
    if (!std::isfinite(tu) || !std::isfinite(tv)) {
        return 0;
    }
    *u = tu;
    *v = tv;
    return 1;
}
