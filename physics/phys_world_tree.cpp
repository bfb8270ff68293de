/*
 * Keeps the boxes of the resource tree, and the places of objects in it, in step with moving
 * bodies. phys_update_body_bounds writes a body's box into its instance, and
 * phys_set_active_collision lists a resource for upkeep. phys_update_world_tree then walks that
 * list, refitting each object around its physics instances before relocating it by the new box, so
 * body boxes must be written before it runs. The list and the bounds epoch are shared by the whole
 * program.
 */
#include "physics/phys_world_tree.h"

#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/RigidBody.h"
#include "platform/T_List.h"
#include "resources/GameInstanceResource.h"
#include "resources/InstanceResource.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/RefNode.h"
#include "resources/ResourceEngine.h"
#include "resources/res_types.h"

#include <cmath>

namespace {

// The nodes still listed at exit are freed with the list: a handle whose
// record died was emptied with it, so releasing one is always safe.
class ActiveCollisionList : public T_List {
public:
    ~ActiveCollisionList() override {
        while (T_ListNode* node = first()) {
            node->unlink();
            delete node;
        }
    }
};

ActiveCollisionList active_list;
// Meant to be compared for equality with a remembered value; being unsigned, it wraps to 0 after
// the largest count.
uint32_t bounds_epoch = 0;

// A bound above this squared half diagonal (100 m) is not worth testing.
constexpr float kLargestSquaredExtent = 10000.0f;

const Bound* bound_of(Resource* record) {
    // The instance check is what makes the cast below valid, so callers may pass any record, or
    // null.
    if (record == nullptr || record->isInstance() == 0) {
        return nullptr;
    }
    return &static_cast<InstanceResource*>(record)->bound;
}

// Whether outer certainly holds inner.
bool holds(const Bound* outer, const Bound& inner) {
    // Any doubt answers false: a missing outer bound, or an inner one that is neither sphere nor
    // box.
    if (outer == nullptr) {
        return false;
    }
    if (inner.mode == BOUND_SPHERE) {
        return outer->classifySphere(inner.center, inner.extent.x) == BOUND_HOLDS;
    }
    if (inner.mode == BOUND_AABB) {
        return outer->classifyBox(inner.center, inner.extent) == BOUND_HOLDS;
    }
    return false;
}

// A game instance that only groups others: it has no drawable polygons.
bool is_grouping(Resource* record) {
    if (record->type != UC_IGAME) {
        return false;
    }
    auto* game = static_cast<GameInstanceResource*>(record);
    // The polygon count is read only once the instance is loaded; until then it counts as
    // grouping.
    return !game->isLoaded() || game->data.polygonCount == 0;
}

void move_under(Resource* record, Resource* parent) {
    record->detachFromParent();
    parent->appendChild(record);
    record->attach(parent);
}

void drop(RefNode* node) {
    node->unlink();
    delete node;
}

} // namespace

T_List& phys_active_collision_list() {
    return active_list;
}

uint32_t phys_bounds_epoch() {
    return bounds_epoch;
}

void phys_bounds_changed() {
    ++bounds_epoch;
}

void phys_update_body_bounds(RigidBody* body) {
    Resource* record = body->boundsNode.getResource();
    if (record == nullptr || record->isInstance() == 0) {
        return;
    }
    BodyDefinition* definition = body->bodyDefinition();
    CollisionShape* shape = definition != nullptr ? definition->collisionShape() : nullptr;
    // Without a shape the radius is 0 and the box spans just the two positions.
    float radius = shape != nullptr ? shape->boundingRadius : 0.0f;
    const Vector3& a = body->state().position;
    const Vector3& b = body->otherState().position;
    Bound& bound = static_cast<InstanceResource*>(record)->bound;
    phys_bounds_changed();
    bound.mode = BOUND_AABB;
    // With x positions 2 and 6 and radius 1, the centre is 4 and the extent 1 + 2 = 3, so the box
    // runs from 1 to 7 and holds the body at both ends of the step.
    bound.center.set(0.5f * (a.x + b.x), 0.5f * (a.y + b.y), 0.5f * (a.z + b.z));
    bound.extent.set(radius + 0.5f * std::fabs(a.x - b.x), radius + 0.5f * std::fabs(a.y - b.y),
                     radius + 0.5f * std::fabs(a.z - b.z));
    record->update(1.0f, nullptr);
}

void phys_set_active_collision(ResourceRef& handle) {
    Resource* record = handle.getResource();
    if (record == nullptr || (record->flags & RIF_UPDATECOLLISION) != 0) {
        return;
    }
    // The flag stands for membership of the list and keeps a second node from being added, so
    // whoever takes a resource off must clear it too.
    record->flags |= RIF_UPDATECOLLISION;
    active_list.append(new RefNode(record));
}

void phys_update_world_tree() {
    T_ListNode* node = active_list.first();
    while (node != nullptr) {
        // Fetched first because drop deletes the node.
        T_ListNode* following = node->next();
        RefNode* entry = static_cast<RefNode*>(node);
        if (entry->ref.id() == 0) {
            // An entry whose id is set but yields no record matches neither branch and stays
            // listed.
            drop(entry);
        } else if (Resource* record = entry->ref.getResource()) {
            Resource* child = record->firstChild();
            while (child != nullptr) {
                // Updating the child may move it under another parent and change its sibling link,
                // so the next one is fetched beforehand.
                Resource* next = child->nextSibling();
                if (child->type == UC_IGAME) {
                    phys_update_subtree(child);
                }
                child = next;
            }
            phys_refit_tree_bounds(record);
            phys_relocate_in_tree(record);
            if ((record->flags & RIF_NOCOLLISION) != 0) {
                // Cleared together with the drop; otherwise phys_set_active_collision would refuse
                // this resource from then on.
                record->flags &= ~RIF_UPDATECOLLISION;
                drop(entry);
            }
        }
        node = following;
    }
}

// Works from the leaves up: the game instance children are finished before the record itself is
// refitted and relocated. The flags are read after the move.
uint32_t phys_update_subtree(Resource* record) {
    Resource* child = record->firstChild();
    while (child != nullptr) {
        Resource* next = child->nextSibling();
        if (child->type == UC_IGAME) {
            phys_update_subtree(child);
        }
        child = next;
    }
    phys_refit_tree_bounds(record);
    phys_relocate_in_tree(record);
    return record->flags;
}

void phys_refit_tree_bounds(Resource* record) {
    if (record->isInstance() == 0) {
        return;
    }
    bool any = false;
    Vector3 low = {};
    Vector3 high = {};
    for (Resource* child = record->firstChild(); child != nullptr; child = child->nextSibling()) {
        if (child->type != UC_IPHYSICS) {
            continue;
        }
        const Bound& b = static_cast<InstanceResource*>(child)->bound;
        if (b.mode != BOUND_SPHERE && b.mode != BOUND_AABB) {
            continue;
        }
        // A sphere keeps its radius in extent.x, so it is widened to the cube around it.
        Vector3 e = b.mode == BOUND_SPHERE ? Vector3{b.extent.x, b.extent.x, b.extent.x} : b.extent;
        Vector3 l = {b.center.x - e.x, b.center.y - e.y, b.center.z - e.z};
        Vector3 h = {b.center.x + e.x, b.center.y + e.y, b.center.z + e.z};
        // The first usable child sets both corners; starting from the zero vectors would stretch
        // the box to the origin.
        if (!any) {
            low = l;
            high = h;
            any = true;
            continue;
        }
        low.set(std::fmin(low.x, l.x), std::fmin(low.y, l.y), std::fmin(low.z, l.z));
        high.set(std::fmax(high.x, h.x), std::fmax(high.y, h.y), std::fmax(high.z, h.z));
    }
    if (!any) {
        return;
    }
    Bound& bound = static_cast<InstanceResource*>(record)->bound;
    phys_bounds_changed();
    bound.mode = BOUND_AABB;
    // Children spanning -1 to 1 and 2 to 6 on an axis give low -1 and high 6, hence centre 2.5 and
    // extent 3.5.
    bound.center.set(0.5f * (low.x + high.x), 0.5f * (low.y + high.y), 0.5f * (low.z + high.z));
    bound.extent.set(0.5f * (high.x - low.x), 0.5f * (high.y - low.y), 0.5f * (high.z - low.z));
}

int phys_relocate_in_tree(Resource* record) {
    const Bound* own = bound_of(record);
    Resource* parent = record->parentRecord();
    if (own == nullptr || own->mode == BOUND_INF || parent == nullptr) {
        return 0;
    }
    int moved = 0;
    Resource* p = parent;
    // The climb ends at the first node that holds the bound, or at a flagged or topmost node,
    // which is taken even if it does not hold it. A record spanning 12 to 14 under a parent
    // spanning 0 to 10 moves to the grandparent if that one spans 0 to 50.
    while (p->parentRecord() != nullptr && (p->flags & (RIF_WORLDTREEROOT | RIF_OBJECT)) == 0) {
        if (holds(bound_of(p), *own)) {
            break;
        }
        p = p->parentRecord();
    }
    if (p->id != parent->id) {
        move_under(record, p);
        moved = 1;
    }
    // Looks one level down, among the children of the parent the climb settled on. The search ends
    // at the record itself or at the first RIF_OBJECT sibling, so groups after either are not
    // considered.
    for (Resource* sibling = record->parentRecord()->firstChild();
         sibling != nullptr && sibling != record && (sibling->flags & RIF_OBJECT) == 0;
         sibling = sibling->nextSibling()) {
        if (is_grouping(sibling) && holds(bound_of(sibling), *own)) {
            move_under(record, sibling);
            // The loop must end here, since the record now has another parent and other siblings.
            moved = 1;
            break;
        }
    }
    if (moved == 0) {
        return 0;
    }
    // A record that already has a run-time id keeps it through further moves.
    if (!res_is_runtime_id(record->id)) {
        record->reassignId(res_engine.allocRuntimeId());
    }
    return 1;
}

bool phys_subtree_needs_collision(Resource* record) {
    const Bound* own = bound_of(record);
    if ((record->flags & RIF_NOCOLLISION) != 0 || record->firstChild() == nullptr) {
        return false;
    }
    if (own != nullptr && (own->mode == BOUND_SPHERE || own->mode == BOUND_AABB)) {
        const Vector3& e = own->extent;
        // A sphere is measured by its surrounding cube: radius 57 gives 9747 and is tested, radius
        // 60 gives 10800 and is not. Bounds of other modes skip the size limit.
        float squared =
            own->mode == BOUND_SPHERE ? 3.0f * e.x * e.x : e.x * e.x + e.y * e.y + e.z * e.z;
        if (squared > kLargestSquaredExtent) {
            return false;
        }
    }
    for (Resource* child = record->firstChild(); child != nullptr; child = child->nextSibling()) {
        if (child->type != UC_IPHYSICS || (child->flags & RIF_NOCOLLISION) != 0) {
            continue;
        }
        auto* data =
            static_cast<PhysicsInstanceData*>(child->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f));
        RigidBody* body = data != nullptr ? data->body.get<RigidBody>() : nullptr;
        // One awake body that is no effect settles the answer, so the remaining children are not
        // acquired.
        if (body != nullptr && (body->flags & (RB_EFFECT | RB_ASLEEP)) == 0) {
            return true;
        }
    }
    return false;
}
