/*
 * Connects the resource engine to physics through res_services, a table of function pointers that
 * is filled and emptied as a whole. For a body type, read_shape builds the shape from a mesh file
 * and create_definition then makes a body definition linked to it; each has its own delete
 * operation. The body operations receive a TrackedTarget and cast it to RigidBody unchecked, so
 * only rigid bodies may be passed. Operations that go through phys_world need it to exist, except
 * physics_time.
 */
#include "physics/phys_resource_services.h"

#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/TriangleCacheEntry.h"
#include "physics/phys_read_mesh_file.h"
#include "physics/phys_world_tree.h"
#include "platform/ErrorLog.h"
#include "platform/sys_text.h"
#include "resources/ResourceServices.h"

#include <cmath>

namespace {

// The shape owns the mesh arrays the file gave (freed by delete_shape).
CollisionShape* read_shape(const PhysicsBodyDescription& description, int* triangles) {
    *triangles = 0;
    // A body type without a shape file gets no shape, and *triangles stays 0.
    if (description.shapeFile == nullptr) {
        return nullptr;
    }
    CollisionShape* shape = new CollisionShape;
    phys_read_mesh_file(description.shapeFile, *shape);
    // Without triangles the shape is still returned, but it takes none of the description's
    // settings and *triangles stays 0.
    if (shape->triangleCount <= 0) {
        return shape;
    }
    *triangles = 1;
    shape->type = description.shapeType;
    shape->friction = description.friction;
    shape->restitution = description.restitution;
    shape->sweptRadius = description.skin;
    // Only hulls get a core, built from the mesh just read; a non-zero answer is an error code and
    // is reported with the file name.
    if (shape->type == SHAPE_HULL) {
        int built = shape->core.buildFromTriangles(shape->vertexCount, shape->vertices,
                                                   shape->triangleCount, shape->triangles);
        if (built != 0) {
            char text[512];
            sys_snprintf(text, int(sizeof(text)), "Illegal shape (%d): %s", built,
                         description.shapeFile);
            ErrorLog::report(10000, text);
        }
    }
    // The radius is measured from the body's origin, not from the middle of the mesh, because
    // rayCastBody centres its sphere on the body's position. A farthest vertex at (0.3, 0.4, 0)
    // gives 0.5 + 0.05 = 0.55.
    float largest = 0.0f;
    for (int i = 0; i < shape->vertexCount; ++i) {
        const Vector3& v = shape->vertices[i];
        largest = std::fmax(largest, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    }
    shape->boundingRadius = largest + 0.05f;
    shape->volume = 0.0f;
    return shape;
}

BodyDefinition* create_definition(CollisionShape* shape,
                                  const PhysicsBodyDescription& description) {
    // Linked to the shape, 2.5 / m on the diagonal of the body-frame inverse
    // inertia.
    BodyDefinition* definition = phys_world->createShapeDefinition(description.mass, shape);
    if (definition == nullptr) {
        return nullptr;
    }
    // The body type holds the definition by a plain pointer and deletes it
    // at unload: it must not die with the last body made from it.
    definition->flags &= ~BD_AUTODELETE;
    definition->inertia.setIdentity();
    // 2.5 / m has no finite value for mass 0, so such a definition takes the identity instead.
    if (description.mass == 0.0f) {
        definition->bodyInverseInertia.setIdentity();
    }
    return definition;
}

void delete_definition(BodyDefinition* definition) {
    phys_world->destroyDefinition(definition);
}

void delete_shape(CollisionShape* shape) {
    shape->freeMesh();
    shape->clear();
    delete shape;
}

int body_pose(TrackedTarget* target, Vector3* position, Matrix3* rotation) {
    const RigidBody* body = static_cast<const RigidBody*>(target);
    *position = body->state().position;
    *rotation = body->rotation();
    return 1;
}

int body_shape_radius(TrackedTarget* target, float* radius) {
    BodyDefinition* definition = static_cast<RigidBody*>(target)->bodyDefinition();
    CollisionShape* shape = definition != nullptr ? definition->collisionShape() : nullptr;
    // Without a definition or shape the answer is 0 and *radius is left untouched.
    if (shape == nullptr) {
        return 0;
    }
    *radius = shape->boundingRadius;
    return 1;
}

void destroy_body(TrackedTarget* target) {
    phys_world->destroyBody(static_cast<RigidBody*>(target));
}

float physics_time() {
    // Unlike the other world operations, this one may be asked while no world exists.
    return phys_world != nullptr ? phys_world->time : 0.0f;
}

void release_triangle_cache(void* entry) {
    phys_world->releaseTriangleCache(static_cast<TriangleCacheEntry*>(entry));
}

// The physics entries: the world's own operations when on, else none.
void set_resource_services(bool on) {
    // One list serves both installing and removing, so an entry added here is also cleared on
    // removal.
    res_services.readShape = on ? read_shape : nullptr;
    res_services.createDefinition = on ? create_definition : nullptr;
    res_services.deleteDefinition = on ? delete_definition : nullptr;
    res_services.deleteShape = on ? delete_shape : nullptr;
    res_services.bodyPose = on ? body_pose : nullptr;
    res_services.bodyShapeRadius = on ? body_shape_radius : nullptr;
    res_services.destroyBody = on ? destroy_body : nullptr;
    res_services.refitTreeBounds = on ? phys_refit_tree_bounds : nullptr;
    res_services.relocateInTree = on ? phys_relocate_in_tree : nullptr;
    res_services.releaseTriangleCache = on ? release_triangle_cache : nullptr;
    res_services.physicsTime = on ? physics_time : nullptr;
}

} // namespace

void phys_install_resource_services() {
    set_resource_services(true);
}

void phys_remove_resource_services() {
    set_resource_services(false);
}
