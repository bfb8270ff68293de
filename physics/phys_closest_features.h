#pragma once

#include "physics/Polyhedron.h"
#include "platform/Matrix3.h"
#include "platform/Vector3.h"

// Where a core lies: a point p of its body's axes is at rotation p + position
// in world space.
struct CorePose {
    Vector3 position;
    Matrix3 rotation;
};

// The answer of both queries when the walk does not terminate or a feature is
// missing: every caller reads it as far apart.
constexpr float PHYS_FEATURES_FAR = 1000000.0f;

// Distance between two convex cores by tracking their closest pair of features
// through the Voronoi regions of the two feature graphs. The slots hold the
// pair to start from (an empty or null slot starts at its core's first
// feature) and receive the final pair. pointA and pointB are the closest points
// in their own body's axes, normal the unit normal in world axes from B's point
// towards A's point; any of them may be null. Result: the distance (0 or more
// when separated); the signed height of a vertex above a face, negative when
// it lies below and no face of the other core has it above; the negative depth
// of an edge crossing a face; PHYS_FEATURES_FAR when a feature is missing or
// the walk reaches its limit of (features of A + 2 x features of B + 1) steps,
// which also writes "Voronoi error (infinite loop)" to the main log.
//
// The queries keep their working state in static storage: game thread only,
// not reentrant.
float phys_closest_features(const CorePose& poseA, const CorePose& poseB, const Polyhedron& coreA,
                            const Polyhedron& coreB, PolyFeature** slotA, PolyFeature** slotB,
                            Vector3* pointA, Vector3* pointB, Vector3* normal);

// One evaluation of the given pair: 0 when it is not the closest pair any more
// (the caller treats the contact as gone), otherwise the result values above.
// An edge-edge pair whose edges both pass gives its distance, or the negated
// distance with the normal reversed when it penetrates; an edge-face pair
// gives only a penetration depth; a face-face pair gives 0. The slots change
// only for edge-edge endings, which write back the pair.
float phys_check_features(const CorePose& poseA, const CorePose& poseB, const Polyhedron& coreA,
                          const Polyhedron& coreB, PolyFeature** slotA, PolyFeature** slotB,
                          Vector3* pointA, Vector3* pointB, Vector3* normal);

// Clips the segment P(l) = p0 + l (p1 - p0), l in [lmin, lmax], against the
// planes of feature's neighbour entries first to end - 1 (points in that
// feature's axes). nIn and nOut receive the neighbours whose planes set lmin
// and lmax (null when none). Result true when part of the segment survives,
// false when it is excluded: by a single plane (nIn and nOut both that
// neighbour) or by an empty interval.
bool phys_clip_edge(const Vector3& p0, const Vector3& p1, const PolyFeature& feature, int first,
                    int end, float& lmin, float& lmax, PolyFeature*& nIn, PolyFeature*& nOut);

// The slot (0 for A, 1 for B) whose feature takes the first role of an unequal
// pair and is examined first in vertex-vertex and edge-edge steps, as the last
// query left it. Every query starts at 0, so no query depends on another.
int phys_feature_role_slot();

// The state steps the last tracking query took.
int phys_feature_steps();
