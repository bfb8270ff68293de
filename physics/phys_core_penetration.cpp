#include "physics/phys_core_penetration.h"

#include "physics/BodyState.h"
#include "physics/Polyhedron.h"
#include "physics/phys_vector_ops.h"

#include <cmath>

namespace {

// Vertices at most this much above A's deepest one share its load.
const float SUPPORT_TOLERANCE = 0.02f;
// An edge axis replaces the best face axis only when it is shallower by
// this share and this much.
const float EDGE_PREFERENCE = 1.05f;
const float EDGE_MARGIN = 0.001f;
// Directions closer than this (cosine) count as one.
const float SAME_DIRECTION = 0.9999f;
const int MAX_VERTICES = 64;
const int MAX_DIRECTIONS = 32;

// One core in world axes.
struct Placed {
    Vector3 vertices[MAX_VERTICES];
    int count;
};

void place(const BodyState& state, const Polyhedron& core, Placed& out) {
    out.count = core.vertexCount;
    for (int i = 0; i < core.vertexCount; ++i) {
        out.vertices[i].setRotated(state.rotation, core.vertices[i]);
        out.vertices[i].add(state.position);
    }
}

void project(const Placed& p, const Vector3& n, float& lowest, float& highest) {
    lowest = highest = phys_dot(p.vertices[0], n);
    for (int i = 1; i < p.count; ++i) {
        float x = phys_dot(p.vertices[i], n);
        lowest = x < lowest ? x : lowest;
        highest = x > highest ? x : highest;
    }
}

// The same for a core placed by state, without placing its vertices: the
// axis is turned into the core's axes once.
void project_core(const BodyState& state, const Polyhedron& core, const Vector3& n, float& lowest,
                  float& highest) {
    Vector3 local;
    local.setInverseRotated(state.rotation, n);
    float offset = phys_dot(state.position, n);
    lowest = highest = phys_dot(core.vertices[0], local);
    for (int i = 1; i < core.vertexCount; ++i) {
        float x = phys_dot(core.vertices[i], local);
        lowest = x < lowest ? x : lowest;
        highest = x > highest ? x : highest;
    }
    lowest += offset;
    highest += offset;
}

// The overlap along axis n, turned so that A moves along +n; false when the
// cores are apart along it.
bool overlap_along(const Placed& a, const Placed& b, Vector3& n, float& depth) {
    float loA, hiA, loB, hiB;
    project(a, n, loA, hiA);
    project(b, n, loB, hiB);
    float up = hiB - loA;   // A moved along +n
    float down = hiA - loB; // A moved along -n
    if (up < 0.0f || down < 0.0f) {
        return false;
    }
    if (down < up) {
        n = phys_scaled(n, -1.0f);
        depth = down;
    } else {
        depth = up;
    }
    return true;
}

// The distinct world directions of one core's features of one type; false
// when there are more than MAX_DIRECTIONS.
bool directions(const BodyState& state, const Polyhedron& core, int type, Vector3* out,
                int& count) {
    count = 0;
    for (int i = 0; i < core.featureCount; ++i) {
        const PolyFeature& f = core.features[i];
        if (f.type != type) {
            continue;
        }
        Vector3 d;
        d.setRotated(state.rotation, f.vector);
        bool known = false;
        for (int k = 0; k < count && !known; ++k) {
            known = std::fabs(phys_dot(out[k], d)) > SAME_DIRECTION;
        }
        if (known) {
            continue;
        }
        if (count == MAX_DIRECTIONS) {
            return false;
        }
        out[count++] = d;
    }
    return true;
}

// The least overlap of a and b over the axes; false when one separates them.
bool least_overlap(const BodyState& stateA, const Polyhedron& coreA, const Placed& a,
                   const BodyState& stateB, const Polyhedron& coreB, const Placed& b, float& best,
                   Vector3& axis) {
    Vector3 facesA[MAX_DIRECTIONS];
    Vector3 facesB[MAX_DIRECTIONS];
    Vector3 edgesA[MAX_DIRECTIONS];
    Vector3 edgesB[MAX_DIRECTIONS];
    int faceCountA, faceCountB, edgeCountA, edgeCountB;
    bool facesKnown = directions(stateA, coreA, POLY_FACE, facesA, faceCountA) &&
                      directions(stateB, coreB, POLY_FACE, facesB, faceCountB);
    bool edgesKnown = directions(stateA, coreA, POLY_EDGE, edgesA, edgeCountA) &&
                      directions(stateB, coreB, POLY_EDGE, edgesB, edgeCountB);
    if (!facesKnown) {
        return false;
    }
    best = -1.0f;
    for (int side = 0; side < 2; ++side) {
        Vector3* faces = side == 0 ? facesA : facesB;
        int count = side == 0 ? faceCountA : faceCountB;
        for (int i = 0; i < count; ++i) {
            float depth;
            if (!overlap_along(a, b, faces[i], depth)) {
                return false;
            }
            if (best < 0.0f || depth < best) {
                best = depth;
                axis = faces[i];
            }
        }
    }
    if (!edgesKnown) {
        return best >= 0.0f;
    }
    for (int i = 0; i < edgeCountA; ++i) {
        for (int j = 0; j < edgeCountB; ++j) {
            Vector3 n = phys_cross(edgesA[i], edgesB[j]);
            float length = n.length();
            if (length < 1e-4f) {
                continue;
            }
            n.scale(1.0f / length);
            float depth;
            if (!overlap_along(a, b, n, depth)) {
                return false;
            }
            if (best < 0.0f || depth * EDGE_PREFERENCE + EDGE_MARGIN < best) {
                best = depth;
                axis = n;
            }
        }
    }
    return best >= 0.0f;
}

} // namespace

float phys_core_gap(const BodyState& stateA, const Polyhedron& coreA, const BodyState& stateB,
                    const Polyhedron& coreB, const Vector3& n) {
    if (coreA.vertexCount == 0 || coreB.vertexCount == 0) {
        return -1.0f;
    }
    float loA, hiA, loB, hiB;
    project_core(stateA, coreA, n, loA, hiA);
    project_core(stateB, coreB, n, loB, hiB);
    return loA - hiB;
}

float phys_core_penetration(const BodyState& stateA, const Polyhedron& coreA,
                            const BodyState& stateB, const Polyhedron& coreB, float distance,
                            Vector3& normal, Vector3& pointA, Vector3& pointB) {
    if (coreA.vertexCount == 0 || coreB.vertexCount == 0 || coreA.vertexCount > MAX_VERTICES ||
        coreB.vertexCount > MAX_VERTICES) {
        return distance;
    }
    if (distance > 0.0f) {
        // A true separation shows along its own normal.
        if (phys_core_gap(stateA, coreA, stateB, coreB, normal) >= distance * 0.999f - 1e-5f) {
            return distance;
        }
    }
    static Placed a;
    static Placed b;
    place(stateA, coreA, a);
    place(stateB, coreB, b);
    float best = 0.0f;
    Vector3 axis = {};
    if (!least_overlap(stateA, coreA, a, stateB, coreB, b, best, axis)) {
        return distance;
    }
    normal = axis;
    // A's deepest vertices along -normal carry the contact.
    float deepest = phys_dot(a.vertices[0], normal);
    for (int i = 1; i < a.count; ++i) {
        float x = phys_dot(a.vertices[i], normal);
        deepest = x < deepest ? x : deepest;
    }
    Vector3 sum = {};
    int count = 0;
    for (int i = 0; i < a.count; ++i) {
        if (phys_dot(a.vertices[i], normal) <= deepest + SUPPORT_TOLERANCE) {
            sum.add(coreA.vertices[i]);
            ++count;
        }
    }
    pointA = phys_scaled(sum, 1.0f / float(count));
    Vector3 w;
    w.setRotated(stateA.rotation, pointA);
    w.add(stateA.position);
    w.addScaled(normal, best);
    pointB.setInverseRotated(stateB.rotation, phys_sub(w, stateB.position));
    return -best;
}
