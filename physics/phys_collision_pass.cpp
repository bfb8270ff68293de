// The collision detection pass: every object on the active-collision list is
// pushed down its world tree into every node whose box overlaps its own and
// tested against the bodies and static triangles it meets there.
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsServices.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/phys_child_index.h"
#include "physics/phys_obstacle_notice.h"
#include "physics/phys_triangles.h"
#include "physics/phys_world_tree.h"
#include "platform/T_List.h"
#include "resources/GameInstanceData.h"
#include "resources/InstanceResource.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/RefNode.h"
#include "resources/res_types.h"

#include <cmath>
#include <vector>

namespace {

// A bound's box: a sphere gives its radius on every axis; false for bounds
// without a box ("#INF", planes), which overlap everything.
inline bool box_of(const Bound& b, Vector3& half) {
    if (b.mode == BOUND_AABB) {
        half = b.extent;
        return true;
    }
    if (b.mode == BOUND_SPHERE) {
        half = {b.extent.x, b.extent.x, b.extent.x};
        return true;
    }
    return false;
}

// Whether the box of centre c and half extents h overlaps b's box; touching
// on a face counts. The axes are taken in the order x, z, y. A bound without
// a box overlaps everything.
inline bool box_overlaps(const Vector3& c, const Vector3& h, const Bound& b) {
    Vector3 hb;
    if (!box_of(b, hb)) {
        return true;
    }
    return std::fabs(c.x - b.center.x) <= h.x + hb.x && std::fabs(c.z - b.center.z) <= h.z + hb.z &&
           std::fabs(c.y - b.center.y) <= h.y + hb.y;
}

// Whether two bounds' boxes overlap.
inline bool boxes_overlap(const Bound& a, const Bound& b) {
    Vector3 ha;
    return !box_of(a, ha) || box_overlaps(a.center, ha, b);
}

// Whether tested may touch own: only a certain disjoint answer separates.
bool bounds_touch(const Bound& own, const Bound& tested) {
    if (own.mode == BOUND_INF || tested.mode == BOUND_INF || tested.mode == BOUND_PLANES) {
        return true;
    }
    int result = tested.mode == BOUND_SPHERE ? own.classifySphere(tested.center, tested.extent.x)
                                             : own.classifyBox(tested.center, tested.extent);
    return (result & BOUND_DISJOINT) == 0;
}

const Bound& bound_of(Resource* record) {
    return static_cast<InstanceResource*>(record)->bound;
}

// The body of a physics instance once its data is acquired (loaded at once
// when missing), else null.
RigidBody* body_of(Resource* instance) {
    auto* data =
        static_cast<PhysicsInstanceData*>(instance->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    return data != nullptr ? data->body.get<RigidBody>() : nullptr;
}

CollisionShape* shape_of(const RigidBody* body) {
    BodyDefinition* definition = body->bodyDefinition();
    return definition != nullptr ? definition->collisionShape() : nullptr;
}

bool walked(const RigidBody* body) {
    return (body->otherState().stateFlags & BS_HANDLED) != 0;
}

// The body that stands for the static world below root: the body of the
// physics instance that root's owner names by getInfo code 1, else
// activeRoot. Null when the named instance does not load: nothing is walked.
RigidBody* world_body(PhysicsWorld& world, GameInstanceData& rootData) {
    if (phys_services.getInfo == nullptr || rootData.owner.getResource() == nullptr) {
        return world.activeRoot;
    }
    int answer = phys_services.getInfo(rootData.owner, 1, 0);
    if (answer == 0) {
        return world.activeRoot;
    }
    ResourceRef instance;
    instance.set(static_cast<uint32_t>(answer));
    auto* data = static_cast<PhysicsInstanceData*>(instance.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    return data != nullptr ? data->body.get<RigidBody>() : nullptr;
}

} // namespace

int PhysicsWorld::detectCollisions() {
    T_List& list = phys_active_collision_list();
    int total = 0;
    while (T_ListNode* node = list.first()) {
        RefNode* entry = static_cast<RefNode*>(node);
        Resource* object = entry->ref.getResource();
        if (object != nullptr) {
            object->flags &= ~RIF_UPDATECOLLISION;
        }
        if (object != nullptr && object->isInstance() != 0 &&
            phys_subtree_needs_collision(object)) {
            phys_obstacle_begin(object);
            ResourceRef* rootRef = object->getWorldTreeRootRef();
            Resource* root = rootRef != nullptr ? rootRef->getResource() : nullptr;
            ResourceData* rootData =
                rootRef != nullptr ? rootRef->acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f) : nullptr;
            if (root != nullptr && rootData != nullptr) {
                RigidBody* worldBody =
                    root->type == UC_IGAME
                        ? world_body(*this, *static_cast<GameInstanceData*>(rootData))
                        : activeRoot;
                if (worldBody != nullptr) {
                    total += collideWithTree(object, root, worldBody, 0);
                }
            }
            phys_obstacle_end();
            for (Resource* child = object->firstChild(); child != nullptr;
                 child = child->nextSibling()) {
                if (child->type != UC_IPHYSICS) {
                    continue;
                }
                RigidBody* body = body_of(child);
                if (body != nullptr && (body->flags & (RB_ATTACHED | RB_EFFECT | RB_ASLEEP)) == 0 &&
                    !BodyDefinition::isMassless(body->bodyDefinition()) &&
                    body->inverseMass() != 0.0f && body->parent != nullptr) {
                    body->otherState().stateFlags |= BS_HANDLED;
                }
            }
        }
        entry->unlink();
        delete entry;
    }
    return total;
}

namespace {

// A node the mover's box misses: when it is not loaded its geometry is
// requested in the background, for later passes.
void stream_in(Resource* node) {
    if (!node->isLoaded()) {
        node->acquireData(ACQ_SELF, 1.0f, 0.0f, 10.0f);
    }
}

int walk_overlapped(PhysicsWorld& world, Resource* object, Resource* node, RigidBody* worldBody,
                    int depth);

// One child of a node the mover's box overlaps: walked into when it may
// collide and its box overlaps the mover's (read afresh, since the calls
// before may have run other code), else, when it is not loaded, asked to
// stream in.
int walk_child(PhysicsWorld& world, Resource* object, Resource* child, RigidBody* worldBody,
               int depth) {
    if ((child->flags & RIF_NOCOLLISION) != 0 ||
        (child->type != UC_IPHYSICS && (child->type != UC_IGAME || child->id == object->id))) {
        return 0;
    }
    const Bound& own = bound_of(object);
    Vector3 ownHalf;
    if (box_of(own, ownHalf) && !box_overlaps(own.center, ownHalf, bound_of(child))) {
        stream_in(child);
        return 0;
    }
    return walk_overlapped(world, object, child, worldBody, depth + 1);
}

bool same_bound(const Bound& a, const Bound& b) {
    return a.mode == b.mode && a.center.x == b.center.x && a.center.y == b.center.y &&
           a.center.z == b.center.z && a.extent.x == b.extent.x && a.extent.y == b.extent.y &&
           a.extent.z == b.extent.z;
}

// The walk below a node whose box overlaps the mover's, over its children
// in child order. A node with many children is walked through its index:
// only the children it names, which are those whose boxes may overlap the
// mover's and those it cannot place, in the same order; when outside code
// run by a visit changed the node's child list, a bound or the mover's own
// bound, the walk goes on child by child from the next sibling of the child
// it visited last, as a walk over every child would.
int walk_overlapped(PhysicsWorld& world, Resource* object, Resource* node, RigidBody* worldBody,
                    int depth) {
    if (node->type == UC_IPHYSICS) {
        return world.collideWithInstance(object, node);
    }
    int sum = 0;
    ResourceData* data = node->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f);
    if (data != nullptr && node->type == UC_IGAME) {
        phys_obstacle_meet(node);
        if (static_cast<GameInstanceData*>(data)->triangleCount != 0) {
            sum += world.collideWithTriangleList(object, node, data, worldBody);
        }
    }
    Resource* child = node->firstChild();
    const Bound& own = bound_of(object);
    Vector3 ownHalf;
    ChildIndex* index = child != nullptr ? ChildIndex::of(node) : nullptr;
    if (index != nullptr && box_of(own, ownHalf)) {
        // The positions named for this walk sit on one list shared by the
        // nested walks, above those of the walks that called this one; each
        // walk reads its own by index and gives them back at its end.
        static std::vector<int> named;
        size_t base = named.size();
        index->query(own.center, ownHalf, named);
        size_t end = named.size();
        uint32_t generation = index->generation();
        Bound asked = own;
        Resource* last = nullptr;
        size_t next = base;
        for (; next < end; ++next) {
            if (last != nullptr && !(index->holds(node, generation) && same_bound(own, asked))) {
                break;
            }
            last = index->child(named[next]);
            sum += walk_child(world, object, last, worldBody, depth);
        }
        named.resize(base);
        if (last == nullptr ||
            (next == end && index->holds(node, generation) && same_bound(own, asked))) {
            return sum;
        }
        child = last->nextSibling();
    }
    for (; child != nullptr; child = child->nextSibling()) {
        sum += walk_child(world, object, child, worldBody, depth);
    }
    return sum;
}

} // namespace

int PhysicsWorld::collideWithTree(Resource* object, Resource* node, RigidBody* worldBody,
                                  int depth) {
    if (!boxes_overlap(bound_of(object), bound_of(node))) {
        stream_in(node);
        return 0;
    }
    return walk_overlapped(*this, object, node, worldBody, depth);
}

int PhysicsWorld::collideWithInstance(Resource* object, Resource* instance) {
    TrackedPtr held;
    RigidBody* b = body_of(instance);
    if (b == nullptr || (b->flags & (RB_ATTACHED | RB_EFFECT)) != 0 || walked(b)) {
        return 0;
    }
    CollisionShape* shapeB = shape_of(b);
    if (shapeB == nullptr || shapeB->type == SHAPE_NONE) {
        return 0;
    }
    held.moveTo(b);
    int sum = 0;
    for (Resource* child = object->firstChild(); child != nullptr && held.target() != nullptr;
         child = child->nextSibling()) {
        if (child->type != UC_IPHYSICS || !bounds_touch(bound_of(child), bound_of(instance))) {
            continue;
        }
        RigidBody* a = body_of(child);
        if (a == nullptr || a == b || (a->flags & (RB_ATTACHED | RB_EFFECT)) != 0 ||
            BodyDefinition::isMassless(a->bodyDefinition()) || walked(a)) {
            continue;
        }
        CollisionShape* shapeA = shape_of(a);
        if (shapeA == nullptr || shapeA->type == SHAPE_NONE) {
            continue;
        }
        sum += collideBodies(a, held.get<RigidBody>());
    }
    return sum;
}

int PhysicsWorld::collideWithTriangleList(Resource* object, Resource* node, const void* data,
                                          RigidBody* worldBody) {
    const auto& list = *static_cast<const GameInstanceData*>(data);
    int sum = 0;
    for (Resource* child = object->firstChild(); child != nullptr; child = child->nextSibling()) {
        if (child->type != UC_IPHYSICS || !bounds_touch(bound_of(child), bound_of(node))) {
            continue;
        }
        RigidBody* a = body_of(child);
        if (a == nullptr || (a->flags & (RB_ATTACHED | RB_EFFECT)) != 0 ||
            BodyDefinition::isMassless(a->bodyDefinition())) {
            continue;
        }
        CollisionShape* shape = shape_of(a);
        const BodyDefinition* definition = a->bodyDefinition();
        if (shape == nullptr || (definition->flags & BD_NOTRIANGLES) != 0) {
            continue;
        }
        for (uint32_t i = 0; i < list.triangleCount; ++i) {
            sum += collideBodyTriangle(a, list.points, list.triangles[i], worldBody, nullptr);
            if (body_of(child) != a) {
                break; // an event handler destroyed the body
            }
            if ((a->flags & (RB_SWEPTPOINT | RB_INCONTACT)) == (RB_SWEPTPOINT | RB_INCONTACT)) {
                break; // a swept point stops at its first contact
            }
        }
    }
    return sum;
}
