// The water settings the world keeps for the game; the step applies no water forces.
#include "physics/PhysicsWorld.h"

void PhysicsWorld::setWater(float coefficient1, float coefficient2, const Vector3* normal,
                            const Vector3* point, const Vector3* flow) {
    waterCoefficient1 = coefficient1;
    waterCoefficient2 = coefficient2;
    if (normal != nullptr) {
        waterNormal.setScaled(*normal, -1.0f);
    }
    if (point != nullptr) {
        waterPoint = *point;
    }
    if (flow != nullptr) {
        waterFlow = *flow;
    }
}
