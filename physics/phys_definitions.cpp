// Creation and destruction of body definitions and the shapes they own.
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "platform/sys_memory.h"

#include <cmath>

namespace {

// A new definition in the world's list, with inverse mass and dampings for
// mass (massless for 0).
BodyDefinition* new_definition(PhysicsWorld& world, float mass) {
    BodyDefinition* definition = new BodyDefinition;
    if (definition == nullptr) {
        return nullptr;
    }
    world.definitions.append(definition);
    ++world.definitionCount;
    definition->flags = BD_AUTODELETE;
    if (mass != 0.0f) {
        definition->inverseMass = 1.0f / mass;
        definition->linearDamping = -0.005f * mass;
        definition->angularDamping = -0.01f * mass;
    } else {
        definition->flags |= BD_MASSLESS;
    }
    return definition;
}

// Sizes, radii and mass properties of a primitive or mesh shape.
void fill_shape(BodyDefinition& definition, CollisionShape& shape, float a, float b, float c) {
    switch (shape.type) {
    case SHAPE_SPHERE:
        shape.radius = a;
        shape.sweptRadius = a;
        shape.boundingRadius = a + 0.05f;
        definition.computeMassProperties();
        break;
    case SHAPE_CAPSULE_X:
    case SHAPE_CAPSULE_Y:
    case SHAPE_CAPSULE_Z:
        shape.halfLength = a;
        shape.sweptRadius = b;
        shape.boundingRadius = a + b + 0.05f;
        definition.computeMassProperties();
        break;
    case SHAPE_BOX:
        shape.boxHalfExtents.set(a, b, c);
        shape.boundingRadius = std::sqrt(a * a + b * b + c * c) + 0.05f;
        definition.computeMassProperties();
        break;
    case SHAPE_HULL:
        definition.setSphereMassProperties(1.0f);
        break;
    case SHAPE_MESH:
        shape.vertices = nullptr;
        shape.triangles = nullptr;
        shape.boundingRadius = 1.0f;
        definition.setSphereMassProperties(shape.boundingRadius);
        shape.volume = 0.0f;
        break;
    default:
        break;
    }
}

} // namespace

BodyDefinition* PhysicsWorld::createDefinition(float mass, int type, float a, float b, float c,
                                               const char* meshFile) {
    (void)meshFile;
    BodyDefinition* definition = new_definition(*this, mass);
    if (definition == nullptr) {
        return nullptr;
    }
    CollisionShape* shape = new CollisionShape;
    if (shape == nullptr) {
        return definition;
    }
    shape->type = type;
    shape->friction = 0.6f;
    shape->restitution = 0.2f;
    definition->shape.moveTo(shape);
    definition->flags |= BD_OWNSSHAPE;
    fill_shape(*definition, *shape, a, b, c);
    definition->volume = shape->volume;
    return definition;
}

BodyDefinition* PhysicsWorld::createShapeDefinition(float mass, CollisionShape* shape) {
    if (shape == nullptr) {
        return nullptr;
    }
    BodyDefinition* definition = new_definition(*this, mass);
    if (definition == nullptr) {
        return nullptr;
    }
    if (mass != 0.0f) {
        float k = 2.5f / mass;
        definition->bodyInverseInertia.m[0][0] = k;
        definition->bodyInverseInertia.m[1][1] = k;
        definition->bodyInverseInertia.m[2][2] = k;
    }
    definition->shape.moveTo(shape);
    definition->volume = shape->volume;
    return definition;
}

void PhysicsWorld::destroyDefinition(BodyDefinition* definition) {
    if (definition == nullptr) {
        return;
    }
    CollisionShape* shape = definition->collisionShape();
    if ((definition->flags & BD_OWNSSHAPE) != 0 && shape != nullptr) {
        if (shape->type == SHAPE_HULL || shape->type == SHAPE_MESH) {
            sys_free(shape->vertices);
            sys_free(shape->triangles);
        }
        shape->clear();
        delete shape;
    }
    definition->unlink();
    --definitionCount;
    delete definition;
}
