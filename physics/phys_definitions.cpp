// Creation and destruction of body definitions and the shapes they own.
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "physics/phys_mesh_parse.h"
#include "physics/phys_read_mesh_file.h"
#include "platform/ErrorLog.h"
#include "platform/sys_text.h"

#include <cmath>

namespace {

// A new definition in the world's list, with inverse mass and dampings for
// mass (massless for 0).
BodyDefinition* new_definition(PhysicsWorld& world, float mass) {
    // The new object's flags are assigned here; callers may only add bits afterwards with |=, or
    // BD_AUTODELETE and BD_MASSLESS would be lost.
    BodyDefinition* definition = new BodyDefinition;
    if (definition == nullptr) {
        return nullptr;
    }
    // Linking and counting go together, and destroyDefinition undoes both, so definitionCount
    // follows the list.
    world.definitions.append(definition);
    ++world.definitionCount;
    definition->flags = BD_AUTODELETE;
    if (mass != 0.0f) {
        definition->inverseMass = 1.0f / mass;
        // Both dampings grow with the mass, so the inverse mass cancels it when they are applied.
        // For mass 10 the angular damping is -0.1 and the inverse mass 0.1, which makes
        // integrateState scale the angular momentum by 0.99 per step, as it does for other masses.
        definition->linearDamping = -0.005f * mass;
        definition->angularDamping = -0.01f * mass;
    } else {
        definition->flags |= BD_MASSLESS;
    }
    return definition;
}

// The hull of meshFile's triangles: its core over the vertices, which the mass
// properties then re-centre on the centre of mass. A core that cannot be built
// is logged and kept as far as it got; the definition is made all the same.
void fill_hull(BodyDefinition& definition, CollisionShape& shape, const char* meshFile) {
    // Without a file there are no triangles to build from, so the definition gets the mass
    // properties of a sphere of radius 1 and the shape keeps the bounding radius it had.
    if (meshFile == nullptr) {
        definition.setSphereMassProperties(1.0f);
        return;
    }
    phys_read_mesh_file(meshFile, shape);
    int built = shape.core.buildFromTriangles(shape.vertexCount, shape.vertices,
                                              shape.triangleCount, shape.triangles);
    if (built != 0) {
        char text[512];
        sys_snprintf(text, int(sizeof(text)), "Illegal shape (%d): %s", built, meshFile);
        ErrorLog::report(10000, text);
    }
    definition.computeMassProperties();
    // Measured last, because moving the vertices onto the centre of mass changes their distances
    // from the origin.
    shape.boundingRadius = phys_mesh_radius(shape);
}

// Sizes, cores, radii and mass properties of a primitive or mesh shape.
void fill_shape(BodyDefinition& definition, CollisionShape& shape, float a, float b, float c,
                const char* meshFile) {
    // The meaning of a, b and c depends on the type: radius a for a sphere, half length a and
    // radius b for a capsule, three half extents for a box. Hulls and meshes ignore them and use
    // meshFile.
    switch (shape.type) {
    case SHAPE_SPHERE:
        shape.radius = a;
        shape.sweptRadius = a;
        shape.boundingRadius = a + 0.05f;
        shape.core.buildPoint();
        definition.computeMassProperties();
        break;
    case SHAPE_CAPSULE_X:
    case SHAPE_CAPSULE_Y:
    case SHAPE_CAPSULE_Z: {
        // Relies on the three capsule types having consecutive values: SHAPE_CAPSULE_Z gives axis
        // 2 and the end point (0, 0, a).
        int axis = shape.type - SHAPE_CAPSULE_X;
        Vector3 end = {axis == 0 ? a : 0.0f, axis == 1 ? a : 0.0f, axis == 2 ? a : 0.0f};
        shape.halfLength = a;
        shape.sweptRadius = b;
        shape.boundingRadius = a + b + 0.05f;
        shape.core.buildSegment(Vector3{-end.x, -end.y, -end.z}, end);
        definition.computeMassProperties();
        break;
    }
    case SHAPE_BOX:
        shape.boxHalfExtents.set(a, b, c);
        // A box reaches farthest at its corners, so half extents 1, 2, 2 give 3 plus the margin,
        // 3.05.
        shape.boundingRadius = std::sqrt(a * a + b * b + c * c) + 0.05f;
        shape.core.buildBox(a, b, c);
        definition.computeMassProperties();
        break;
    case SHAPE_HULL:
        fill_hull(definition, shape, meshFile);
        break;
    case SHAPE_MESH:
        // This radius stands when no file is given, because the sphere mass properties below need
        // one in either case.
        shape.boundingRadius = 1.0f;
        if (meshFile != nullptr) {
            phys_read_mesh_file(meshFile, shape);
        }
        definition.setSphereMassProperties(shape.boundingRadius);
        shape.volume = 0.0f;
        break;
    default:
        break;
    }
}

} // namespace

// Builds a definition together with a shape that it owns. An unknown type still yields a
// definition, whose shape has only its type, friction and restitution set here.
BodyDefinition* PhysicsWorld::createDefinition(float mass, int type, float a, float b, float c,
                                               const char* meshFile) {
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
    // The shape is attached before fill_shape runs, because computeMassProperties is called on the
    // definition and is not handed a shape.
    definition->shape.moveTo(shape);
    definition->flags |= BD_OWNSSHAPE;
    fill_shape(*definition, *shape, a, b, c, meshFile);
    // Copied after fill_shape, which settles the volume; for SHAPE_MESH that is 0.
    definition->volume = shape->volume;
    return definition;
}

// Wraps a shape that stays the caller's: BD_OWNSSHAPE is not set, so destroyDefinition leaves the
// shape alone. A null shape is turned down before anything is linked into the world.
BodyDefinition* PhysicsWorld::createShapeDefinition(float mass, CollisionShape* shape) {
    if (shape == nullptr) {
        return nullptr;
    }
    BodyDefinition* definition = new_definition(*this, mass);
    if (definition == nullptr) {
        return nullptr;
    }
    if (mass != 0.0f) {
        // The inverse inertia of a solid sphere of radius 1, whose inertia is 0.4 x mass: mass 5
        // gives 2 and so k = 0.5.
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
        // Of the shapes made here, these two types are the ones filled from mesh files, so their
        // arrays are released before the shape itself.
        if (shape->type == SHAPE_HULL || shape->type == SHAPE_MESH) {
            shape->freeMesh();
        }
        shape->clear();
        delete shape;
    }
    // Unlinked before the delete, or the world's list would still lead to freed memory.
    definition->unlink();
    --definitionCount;
    delete definition;
}
