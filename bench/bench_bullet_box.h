#pragma once

// The Bullet side of the physics benchmarks: a discrete dynamics world with
// our gravity and 10 solver iterations, and one dynamic box in it (1 kg, the
// surface and the damping and sleeping thresholds that match our boxes).

#include "platform/Vector3.h"

#include <btBulletDynamicsCommon.h>
#include <memory>

struct BulletWorld {
    BulletWorld()
        : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getSolverInfo().m_numIterations = 10;
    }
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
};

inline std::unique_ptr<btRigidBody> bullet_box(btBoxShape& shape, const btVector3& inertia,
                                               const Vector3& centre) {
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &shape, inertia);
    info.m_startWorldTransform.setIdentity();
    info.m_startWorldTransform.setOrigin(btVector3(centre.x, centre.y, centre.z));
    info.m_friction = 0.6f;
    info.m_restitution = 0.2f;
    info.m_linearDamping = 0.005f;
    info.m_angularDamping = 0.395f;
    info.m_linearSleepingThreshold = 0.316f;
    info.m_angularSleepingThreshold = 0.0316f;
    return std::make_unique<btRigidBody>(info);
}
