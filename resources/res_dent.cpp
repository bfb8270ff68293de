/*
 * Computes how an impact dents nearby points. An impact is first turned into a cube and a
 * displacement, and the falloff then maps a point to box coordinates and a weight. The vertex and
 * point functions both build on that weight: each moves its point by the weighted displacement and
 * samples the same falloff at neighbouring points to find how the surface turns there.
 */
#include "resources/res_dent.h"

#include "platform/Matrix3.h"

#include <cmath>

namespace {

constexpr float kHalfEdges = 2.5f; // the cube reaches 2.5 sizes from the impact
constexpr float kEdges = 5.0f;
// How far along a frame column the bend of the frame is sampled.
constexpr float kFrameProbe = 0.01f;

// An extent of 0 divides by zero here, so callers must also look at active before they rely on the
// coordinate.
float box_coordinate(float p, float minimum, float extent) {
    return (p - minimum) / extent;
}

// Written so that a coordinate that is not a number lies outside.
bool within_unit(float t) {
    return t >= 0.0f && t <= 1.0f;
}

bool inside(const Vector3& t) {
    return within_unit(t.x) && within_unit(t.y) && within_unit(t.z);
}

// Points outside the cube have weight 0 and come back unchanged, so neighbours of a vertex may lie
// beyond the edge.
Vector3 moved(const Vector3& p, const DentParams& params) {
    Vector3 t;
    float w = res_dent_falloff(&t, p, params);
    Vector3 out = p;
    out.addScaled(params.displacement, w);
    return out;
}

Vector3 difference(const Vector3& a, const Vector3& b) {
    return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

} // namespace

int res_dent_params(const Vector3& impact, float size, const Vector3& direction, int mode,
                    DentParams* params, float scale) {
    params->mode = mode;
    params->active = size != 0.0f && std::isfinite(size) ? 1 : 0;
    float edge = kEdges * scale * size;
    const float at[3] = {impact.x, impact.y, impact.z};
    float minimum[3];
    for (int axis = 0; axis < 3; ++axis) {
        // With impact 2, size 0.4 and scale 10 the minimum is 10 * (2 - 1) = 10 and the edge 20,
        // so the cube runs from 10 to 30 around the scaled impact at 20.
        minimum[axis] = scale * (at[axis] - kHalfEdges * size);
    }
    params->minimum.set(minimum[0], minimum[1], minimum[2]);
    params->extent.set(edge, edge, edge);
    params->maximum.set(minimum[0] + edge, minimum[1] + edge, minimum[2] + edge);
    params->displacement.setScaled(direction, -scale);
    return params->active;
}

float res_dent_falloff(Vector3* t, const Vector3& point, const DentParams& params) {
    t->set(box_coordinate(point.x, params.minimum.x, params.extent.x),
           box_coordinate(point.y, params.minimum.y, params.extent.y),
           box_coordinate(point.z, params.minimum.z, params.extent.z));
    if (params.active == 0 || !inside(*t)) {
        return 0.0f;
    }
    // Maps 0 to 1 onto -1 to 1, so that q is the squared distance from the centre with the
    // inscribed sphere at 1. For t = (0.75, 0.5, 0.5), q is 0.25, r is 0.5 and the weight 0.25.
    float qx = 2.0f * t->x - 1.0f;
    float qy = 2.0f * t->y - 1.0f;
    float qz = 2.0f * t->z - 1.0f;
    float q = qx * qx + qy * qy + qz * qz;
    // In the cube's corners q reaches 3; without the clamp r would turn negative and its square
    // would give weight again.
    if (q > 1.0f) {
        q = 1.0f;
    }
    float r = 1.0f - std::sqrt(q);
    return r * r;
}

int res_dent_vertex(Vector3* position, Vector3* normal, const DentParams& params) {
    Vector3 t;
    // Called for the box coordinates only. The weight cannot tell inside from outside, as it is
    // also 0 in the cube's corners, where the vertex still counts as inside.
    res_dent_falloff(&t, *position, params);
    if (params.active == 0 || !inside(t)) {
        return 0;
    }
    const Vector3 n = *normal;
    // The axis least along the normal is never parallel to it.
    Vector3 reference = {0.0f, 0.0f, 0.0f};
    float ax = std::fabs(n.x);
    float ay = std::fabs(n.y);
    float az = std::fabs(n.z);
    if (ax <= ay && ax <= az) {
        reference.x = 1.0f;
    } else if (ay <= az) {
        reference.y = 1.0f;
    } else {
        reference.z = 1.0f;
    }
    Vector3 t1;
    // t1 and t2 are two directions at right angles to the normal. Moving the ends of both along
    // with the vertex shows how the surface tilts.
    t1.setCross(reference, n);
    Vector3 t2;
    t2.setCross(t1, n);
    Vector3 p1 = *position;
    p1.add(t1);
    Vector3 p2 = *position;
    p2.add(t2);

    // The vertex and both neighbours are moved from their old places; position is overwritten only
    // after that.
    Vector3 p = moved(*position, params);
    Vector3 first = difference(moved(p1, params), p);
    Vector3 second = difference(moved(p2, params), p);
    first.normalize();
    second.normalize();
    *position = p;
    // The order of the factors keeps the normal on its side: without displacement, n = (0, 0, 1)
    // comes out as itself.
    normal->setCross(second, first);
    return 1;
}

float res_dent_point(Vector3* point, Matrix3* frame, const Vector3& impact, float size,
                     const Vector3& direction, int mode) {
    DentParams params;
    res_dent_params(impact, size, direction, mode, &params, 1.0f);
    Vector3 t;
    float w = res_dent_falloff(&t, *point, params);
    if (params.active == 0 || !inside(t)) {
        return 0.0f;
    }
    const Vector3 p = *point;
    if (frame != nullptr) {
        // The bent columns are collected in a copy, so each is worked out from the untouched
        // frame. Column 2 goes in as it was and is settled by the orthonormalising.
        Matrix3 bent = *frame;
        for (int c = 0; c < 2; ++c) {
            Vector3 column;
            frame->getColumn(c, column);
            Vector3 probe = p;
            probe.addScaled(column, kFrameProbe);
            Vector3 tc;
            column.addScaled(params.displacement, res_dent_falloff(&tc, probe, params));
            bent.setColumn(c, column);
        }
        frame->setOrthonormal(bent);
    }
    point->addScaled(params.displacement, w);
    // The strength is 1 at the centre, 0.5 in the middle of a face and about 0.13 in a corner, so
    // a point inside never gives the 0 that means outside.
    float dx = t.x - 0.5f;
    float dy = t.y - 0.5f;
    float dz = t.z - 0.5f;
    return 1.0f - std::sqrt(dx * dx + dy * dy + dz * dz);
}
