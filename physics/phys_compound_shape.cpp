/*
 * Fits a parent body's collision shape around its attached children. A sphere is measured from
 * attachment offsets and bounding radii, while a box or hull is measured from the children's shape
 * points, carried through world space into the parent's current frame. Children flagged RB_EFFECT
 * add nothing. The centre comes in from updateCompoundMass and may go out changed; that caller
 * moves the body origin to it only afterwards, so the builders still work about the old origin.
 */
#include "physics/phys_compound_shape.h"

#include "physics/Attachment.h"
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/Polyhedron.h"
#include "physics/RigidBody.h"

#include <cmath>

namespace {

// Room left around a child that has no children of its own.
const float CHILD_MARGIN = 0.01f;

float length_of(const Vector3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

const CollisionShape* shape_of(const RigidBody& body) {
    const BodyDefinition* definition = body.bodyDefinition();
    return definition != nullptr ? definition->collisionShape() : nullptr;
}

// A child with children of its own gets no margin, so the extra room is not added again at each
// level of a hierarchy.
float child_margin(const RigidBody& child) {
    return child.firstChild == nullptr ? CHILD_MARGIN : 0.0f;
}

// The axis-aligned box, in a body's frame, around points taken from its children.
struct BoxBounds {
    const BodyState* frame;
    Vector3 minimum;
    Vector3 maximum;
    bool empty;

    // Adds the child-axes point p of child, widened by margin.
    void add(const RigidBody& child, const Vector3& p, float margin) {
        Vector3 world;
        child.localToWorld(&p, world);
        Vector3 local;
        frame->worldToLocal(world, local);
        Vector3 low = {local.x - margin, local.y - margin, local.z - margin};
        Vector3 high = {local.x + margin, local.y + margin, local.z + margin};
        // The first point replaces the starting zeros instead of being merged with them. Otherwise
        // the frame's origin would always lie inside: points between x = 5 and x = 6 would give a
        // box from 0 to 6.
        if (empty) {
            minimum = low;
            maximum = high;
            empty = false;
            return;
        }
        minimum.set(std::fmin(minimum.x, low.x), std::fmin(minimum.y, low.y),
                    std::fmin(minimum.z, low.z));
        maximum.set(std::fmax(maximum.x, high.x), std::fmax(maximum.y, high.y),
                    std::fmax(maximum.z, high.z));
    }

    void addArray(const RigidBody& child, const Vector3* points, int count, float margin) {
        for (int i = 0; i < count; ++i) {
            add(child, points[i], margin);
        }
    }

    // The points that stand for the child's shape: a sphere's centre, a
    // capsule's segment ends, a box's corners, a mesh's vertices or, for a hull
    // without one, its core's.
    void addChild(const RigidBody& child) {
        const CollisionShape* shape = shape_of(child);
        if (shape == nullptr) {
            return;
        }
        float margin = shape->sweptRadius + child_margin(child);
        switch (shape->type) {
        case SHAPE_SPHERE:
            add(child, Vector3{0.0f, 0.0f, 0.0f}, margin);
            break;
        case SHAPE_CAPSULE_X:
        case SHAPE_CAPSULE_Y:
        case SHAPE_CAPSULE_Z: {
            Vector3 end = {0.0f, 0.0f, 0.0f};
            float* along = shape->type == SHAPE_CAPSULE_X   ? &end.x
                           : shape->type == SHAPE_CAPSULE_Y ? &end.y
                                                            : &end.z;
            *along = shape->halfLength;
            add(child, end, margin);
            *along = -shape->halfLength;
            add(child, end, margin);
            break;
        }
        case SHAPE_BOX: {
            const Vector3& h = shape->boxHalfExtents;
            for (int i = 0; i < 8; ++i) {
                // Bits 0, 1 and 2 of i pick the signs of x, y and z: i = 5 gives (h.x, -h.y, h.z).
                Vector3 corner = {(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
                add(child, corner, margin);
            }
            break;
        }
        case SHAPE_HULL:
        case SHAPE_MESH:
            // Only a hull falls back on its core; a mesh without vertices adds nothing.
            if (shape->vertices != nullptr && shape->vertexCount > 0) {
                addArray(child, shape->vertices, shape->vertexCount, margin);
            } else if (shape->type == SHAPE_HULL) {
                addArray(child, shape->core.vertices, shape->core.vertexCount, margin);
            }
            break;
        default:
            break;
        }
    }
};

void clear_sizes(CollisionShape& shape) {
    shape.radius = 0.0f;
    shape.halfLength = 0.0f;
    shape.boxHalfExtents.setZero();
}

void build_sphere(RigidBody& body, CollisionShape& shape, const Vector3& centre) {
    float radius = 0.0f;
    for (RigidBody* child = body.firstChild; child != nullptr; child = child->nextSibling) {
        if ((child->flags & RB_EFFECT) != 0 || child->attachment == nullptr) {
            continue;
        }
        const CollisionShape* own = shape_of(*child);
        // A childless child at (3, 4, 0) with bounding radius 1 reaches 5 + 1 + 0.01 = 6.01. One
        // without a shape still counts by its position, and if no child qualifies the radius stays
        // 0.
        float reach = length_of(child->attachment->position) +
                      (own != nullptr ? own->boundingRadius : 0.0f) + child_margin(*child);
        radius = std::fmax(radius, reach);
    }
    // Must come before the new radius is stored, because it zeroes that field too.
    clear_sizes(shape);
    shape.type = SHAPE_SPHERE;
    shape.radius = radius;
    shape.boundingRadius = radius;
    shape.sweptRadius = radius;
    shape.core.buildPoint();
    shape.coreOffset = centre;
}

void build_box(RigidBody& body, CollisionShape& shape, Vector3& centre, bool centreFixed) {
    BoxBounds box = {&body.state(), {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, true};
    for (RigidBody* child = body.firstChild; child != nullptr; child = child->nextSibling) {
        if ((child->flags & RB_EFFECT) == 0) {
            box.addChild(*child);
        }
    }
    // sum_children has already written the inverse mass, so zero here means that no child gave the
    // body any mass. With no mass centre to use, the middle of the box takes its place and goes
    // back to the caller.
    if (body.inverseMass() == 0.0f && !centreFixed) {
        centre.set((box.minimum.x + box.maximum.x) * 0.5f, (box.minimum.y + box.maximum.y) * 0.5f,
                   (box.minimum.z + box.maximum.z) * 0.5f);
    }
    shape.coreOffset.setScaled(centre, -1.0f);
    shape.boundingRadius = std::fmax(length_of(box.minimum), length_of(box.maximum));
    // The core is stored relative to the centre. A massless body with a box from (0, 0, 0) to (4,
    // 2, 2) gets centre (2, 1, 1), a core from (-2, -1, -1) to (2, 1, 1) and half extents (2, 1,
    // 1). With the centre fixed at zero the core stays as measured and the half extents are (4, 2,
    // 2).
    Vector3 low = box.minimum;
    low.add(shape.coreOffset);
    Vector3 high = box.maximum;
    high.add(shape.coreOffset);
    shape.core.buildFromBounds(low, high);
    clear_sizes(shape);
    shape.sweptRadius = 0.0f;
    shape.type = SHAPE_HULL;
    shape.halfExtents.set(std::fmax(std::fabs(low.x), std::fabs(high.x)),
                          std::fmax(std::fabs(low.y), std::fabs(high.y)),
                          std::fmax(std::fabs(low.z), std::fabs(high.z)));
}

} // namespace

void phys_build_compound_shape(RigidBody& body, Vector3& centre) {
    BodyDefinition* definition = body.bodyDefinition();
    CollisionShape* shape = definition != nullptr ? definition->collisionShape() : nullptr;
    if (shape == nullptr) {
        return;
    }
    // Each builder leaves a type that leads back to it, so a later rebuild takes the same path.
    switch (shape->type) {
    case SHAPE_NONE:
    case SHAPE_SPHERE:
        build_sphere(body, *shape, centre);
        break;
    case SHAPE_BOX:
    case SHAPE_HULL:
        // A body that keeps its own mass keeps its origin: the box is taken
        // about it, whatever the body's mass.
        build_box(body, *shape, centre, (body.flags & RB_MASSFROMSHAPE) != 0);
        break;
    default:
        break;
    }
}
