#pragma once

#include "physics/phys_closest_features.h"

struct BodyState;
class CollisionShape;

// The closest-feature queries on two bodies' shapes, as the collision code
// asks them: each shape's core is placed by its body's state (position and
// rotation) and used exactly as stored in body axes, without the shape's
// coreOffset or swept radius. Slots, points, normal and results as for the
// CorePose queries; a shape with an empty core (a triangle mesh, no shape
// type) has no feature to start from and gives PHYS_FEATURES_FAR. Game
// thread only, not reentrant.
float phys_closest_features(const BodyState& stateA, const BodyState& stateB,
                            const CollisionShape& shapeA, const CollisionShape& shapeB,
                            PolyFeature** slotA, PolyFeature** slotB, Vector3* pointA,
                            Vector3* pointB, Vector3* normal);
float phys_check_features(const BodyState& stateA, const BodyState& stateB,
                          const CollisionShape& shapeA, const CollisionShape& shapeB,
                          PolyFeature** slotA, PolyFeature** slotB, Vector3* pointA,
                          Vector3* pointB, Vector3* normal);
