/*
 * Lets the collision code ask closest-feature queries with body states and shapes, by turning each
 * state into a CorePose and forwarding to the CorePose overload of the same name.
 */
#include "physics/phys_shape_features.h"

#include "physics/BodyState.h"
#include "physics/CollisionShape.h"

namespace {

// Takes the rotation matrix, not the orientation quaternion, so the matrix must already be up to
// date.
CorePose pose_of(const BodyState& state) {
    return CorePose{state.position, state.rotation};
}

} // namespace

float phys_closest_features(const BodyState& stateA, const BodyState& stateB,
                            const CollisionShape& shapeA, const CollisionShape& shapeB,
                            PolyFeature** slotA, PolyFeature** slotB, Vector3* pointA,
                            Vector3* pointB, Vector3* normal) {
    // The CorePose arguments select the other overload; passing the states on would recurse.
    return phys_closest_features(pose_of(stateA), pose_of(stateB), shapeA.core, shapeB.core, slotA,
                                 slotB, pointA, pointB, normal);
}

float phys_check_features(const BodyState& stateA, const BodyState& stateB,
                          const CollisionShape& shapeA, const CollisionShape& shapeB,
                          PolyFeature** slotA, PolyFeature** slotB, Vector3* pointA,
                          Vector3* pointB, Vector3* normal) {
    return phys_check_features(pose_of(stateA), pose_of(stateB), shapeA.core, shapeB.core, slotA,
                               slotB, pointA, pointB, normal);
}
