/*
 * Turns a trigger's shape word into a collision definition and lets a sphere sensor change its
 * radius later. The word picks the shape type, and a word that is none of the known ones is taken
 * as the name of a mesh. Resizing writes straight into the definition's shape, which suits
 * triggers because each has a definition of its own.
 */
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "platform/sys_text.h"
#include "resources/InstanceResource.h"
#include "world/types/TriggerType.h"

namespace {

// What the bound and the bounding radius keep round the sphere.
constexpr float kBoundMargin = 0.05f;

int shape_type(const char* shape) {
    if (shape[0] == 0 || sys_strcmp_case(shape, "sphere", true) == 0) {
        return SHAPE_SPHERE;
    }
    if (sys_strcmp_case(shape, "box", true) == 0) {
        return SHAPE_BOX;
    }
    if (sys_strcmp_case(shape, "rod", true) == 0) {
        return SHAPE_CAPSULE_Z;
    }
    return SHAPE_HULL;
}

} // namespace

BodyDefinition* world_trigger_definition(const char* shape, float a, float b, float c) {
    const char* word = shape != nullptr ? shape : "";
    int type = shape_type(word);
    // A hull takes its form from the mesh, so the caller's sizes are dropped and 1 is passed for
    // each. The other shapes get the sizes and no file name.
    BodyDefinition* definition =
        type == SHAPE_HULL ? phys_world->createDefinition(0.0f, type, 1.0f, 1.0f, 1.0f, word)
                           : phys_world->createDefinition(0.0f, type, a, b, c, nullptr);
    if (definition != nullptr) {
        definition->flags |= BD_NOTRIANGLES;
        // With BD_AUTODELETE clear the definition stays until its owner destroys it, as
        // TriggerType::destroyInstance does.
        definition->flags &= ~(BD_MASSLESS | BD_AUTODELETE);
    }
    return definition;
}

void world_trigger_resize(RigidBody* body, ResourceRef& physics, float r) {
    // Written as a negated comparison so that a NaN radius is turned away along with zero and
    // negative ones.
    if (body == nullptr || !(r > 0.0f)) {
        return;
    }
    BodyDefinition* definition = body->bodyDefinition();
    CollisionShape* shape = definition != nullptr ? definition->collisionShape() : nullptr;
    if (shape == nullptr || shape->type != SHAPE_SPHERE) {
        return;
    }
    shape->radius = r;
    shape->sweptRadius = r;
    // A radius of 5 gives a bounding radius of 5.05, the same reach as the instance's bound below.
    shape->boundingRadius = r + kBoundMargin;
    Resource* record = physics.getResource();
    // The cast below holds only for instance resources, so this is checked first.
    if (record != nullptr && record->isInstance() != 0) {
        Bound& bound = static_cast<InstanceResource*>(record)->bound;
        bound.mode = BOUND_SPHERE;
        bound.center = body->state().position;
        bound.extent.set(r + kBoundMargin, 0.0f, 0.0f);
    }
}
