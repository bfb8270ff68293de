// Making and placing the body of a physics instance from game code.
#include "physics/Attachment.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/ResourceRef.h"
#include "resources/res_create.h"
#include "resources/res_types.h"
#include "world/PhysicsRef.h"
#include "world/world_update_resource_now.h"

namespace {

// Rotation differences up to this (sum of squared elements) and position
// differences up to this (squared distance) are no move.
constexpr float kRotationTolerance = 0.00000001f;
// As a squared distance this means 0.001 units: a shift of 0.0005 gives 0.00000025 and counts as
// no move.
constexpr float kPositionTolerance = 0.000001f;

// Unlike acquireBody this only looks: an instance whose body is gone gives null and is not queued
// for destruction.
RigidBody* body_of(ResourceRef& handle) {
    Resource* record = handle.getResource();
    if (record == nullptr || record->type != UC_IPHYSICS) {
        return nullptr;
    }
    auto* data = static_cast<PhysicsInstanceData*>(handle.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    return data != nullptr ? static_cast<RigidBody*>(data->body.target()) : nullptr;
}

} // namespace

int PhysicsRef::create(ResourceRef& handle, ResourceRef& owner, BodyDefinition* definition,
                       const Vector3& position, const Matrix3* rotation, const char* alias) {
    RigidBody* body = phys_world->createBody(definition, position, rotation);
    if (body == nullptr) {
        return 0;
    }
    // The body exists before its instance because the instance is made from it; when that fails
    // nothing else refers to the body, so it is destroyed here.
    Resource* instance = res_create_physics_instance(owner, 0, body, alias);
    if (instance == nullptr) {
        phys_world->destroyBody(body);
        return 0;
    }
    handle.bind(instance);
    body->boundsNode.bind(instance);
    body->owner.bind(owner.getResource());
    // Comes last because the update works through the handle, which must be bound by then, on a
    // body that already knows its node and owner.
    world_update_resource_now(handle);
    return 1;
}

int PhysicsRef::setMatrix(ResourceRef& handle, const Vector3* position, const Matrix3* rotation) {
    RigidBody* body = body_of(handle);
    if (body == nullptr) {
        return 0;
    }
    Vector3 p = position != nullptr ? *position : Vector3{0.0f, 0.0f, 0.0f};
    Matrix3 r;
    if (rotation != nullptr) {
        r = *rotation;
    } else {
        r.setIdentity();
    }
    // Carry the placement up the chain: body = parent x attachment, so the
    // parent sits at R a.rotation^T and p - (that) a.position.
    RigidBody* root = body;
    // Each turn replaces p and r by the parent's placement and climbs one level. With no rotation,
    // a body wanted at (5, 3, 0) and attached at (0, 2, 0) puts its parent at (5, 1, 0). The climb
    // ends at the first body that is not attached or lacks an attachment or parent.
    while ((root->flags & RB_ATTACHED) != 0 && root->attachment != nullptr &&
           root->parent != nullptr) {
        const Attachment& a = *root->attachment;
        Matrix3 inverse;
        inverse.setTranspose(a.rotation);
        Matrix3 parentRotation;
        parentRotation.setProduct(r, inverse);
        Vector3 offset;
        offset.setRotated(parentRotation, a.position);
        p.addScaled(offset, -1.0f);
        r = parentRotation;
        root = root->parent;
    }

    BodyState& s = root->state();
    bool turned = r.distanceSq(s.rotation) > kRotationTolerance;
    Vector3 moved = p;
    moved.addScaled(s.position, -1.0f);
    bool shifted = moved.x * moved.x + moved.y * moved.y + moved.z * moved.z > kPositionTolerance;
    if (!turned && !shifted) {
        return 0;
    }
    if (turned) {
        // The matrix is rebuilt from the quaternion, so both describe the same rotation; a mere
        // shift leaves them as they were.
        s.orientation.setFromMatrix(r);
        s.rotation.setFromQuaternion(s.orientation);
    }
    s.position = p;
    // Must come before the copy below, which takes worldInverseInertia over from this state.
    root->updateWorldInverseInertia();
    // Both states get the same pose, so neither still holds the old one. The attached bodies
    // follow only after that, from the finished root.
    BodyState& other = root->otherState();
    other.position = s.position;
    other.orientation = s.orientation;
    other.rotation = s.rotation;
    other.worldInverseInertia = s.worldInverseInertia;
    phys_world->propagatePose(root);
    return 1;
}
