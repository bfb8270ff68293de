// Making a bullet from its BulletSpawn block: its bodies, its look, its
// start velocity and its timers.
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "platform/Matrix3.h"
#include "platform/Vector3.h"
#include "resources/Resource.h"
#include "world/GameRef.h"
#include "world/PhysicsRef.h"
#include "world/RenderRef.h"
#include "world/types/BulletType.h"
#include "world/types/world_body_of.h"

#include <new>

namespace {

// A timer event 128 that fires once.
constexpr uint32_t kTimerCode = WORLD_ONE_SHOT | 0x80u;

struct Pose {
    Vector3 position;
    Matrix3 rotation;
};

// The element's pose in the world: R x element pose + block position.
Pose world_pose(const BulletSpawn& block, const TypeBody& element) {
    Pose out;
    world_element_pose(block.position, block.rotation, element, out.position, out.rotation);
    return out;
}

// The compound bullet's root: a 1 kg body without a shape at the block's
// pose, carrying the elements' bodies. Null when it cannot be made.
RigidBody* make_root(BulletType* type, BulletInstance* record, ResourceRef& object,
                     const BulletSpawn& block) {
    BodyDefinition* definition =
        phys_world->createDefinition(1.0f, SHAPE_NONE, 0.0f, 0.0f, 0.0f, nullptr);
    if (definition == nullptr) {
        return nullptr;
    }
    if (PhysicsRef::create(record->physics, object, definition, block.position, &block.rotation,
                           nullptr) == 0) {
        // No instance took the definition, so it is freed here; after a success this function no
        // longer frees it.
        phys_world->destroyDefinition(definition);
        return nullptr;
    }
    if (type->gravity == 0) {
        definition->flags |= BD_NOGRAVITY;
    }
    RigidBody* root = world_body_of(record->physics);
    if (root != nullptr) {
        root->flags |= RB_HASATTACHED;
    }
    return root;
}

// Makes one body or trigger element. With a root it becomes a further body attached to that root;
// without one it becomes the bullet's own physics instance, which works because a type that is not
// compound has at most one such element.
void place_volume(BulletType* type, BulletInstance* record, ResourceRef& object, RigidBody* root,
                  const TypeBody& element, const Pose& pose) {
    BodyDefinition* definition = element.bodyDefinition();
    if (definition == nullptr) {
        return;
    }
    if (type->gravity == 0) {
        // The definition belongs to the type and serves each bullet made from it, so the flag
        // stays set for later bullets too.
        definition->flags |= BD_NOGRAVITY;
    }
    bool hits = element.kind == TYPEBODY_BODY;
    if (root == nullptr) {
        if (PhysicsRef::create(record->physics, object, definition, pose.position, &pose.rotation,
                               nullptr) == 0) {
            return;
        }
        RigidBody* body = world_body_of(record->physics);
        if (body != nullptr && hits) {
            body->flags |= RB_TOUCHONLY;
        }
        return;
    }
    RigidBody* body =
        phys_world->createAttachedBody(root, definition, pose.position, &pose.rotation);
    if (body == nullptr || !hits) {
        return;
    }
    body->flags |= RB_TOUCHONLY;
    // Hit events are sent to the touched body's owner; binding it lets this attached body lead
    // back to the bullet's object.
    body->owner.bind(object.getResource());
    record->sensor.moveTo(body);
    if (type->armingDelay > 0.0f) {
        // Stays set until the WORLD_BULLET_ARMED timer clears it on the sensor, armingDelay after
        // creation.
        body->flags |= RB_EFFECT;
    }
}

// A look: "r_object" with its bone riding the physics instance at the
// element's own pose.
void place_look(BulletInstance* record, ResourceRef& object, TypeBody& element) {
    if (RenderRef::create(record->render, object, element.resource, "r_object") == 0) {
        return;
    }
    uint32_t bone = RenderRef::getBoneId(record->render, "bone00");
    // The element's own pose is passed, not its world pose, since the bone is placed relative to
    // the physics instance.
    RenderRef::setBoneMatrix3x3(record->render, bone, &record->physics, &element.position,
                                &element.orientation);
}

} // namespace

NativeInstance* BulletType::createInstance(ResourceRef& object, const char* params) {
    // The first bullet loads the type; after a failed load loaded is still 0, so the next creation
    // tries again.
    if (loaded == 0) {
        load();
    }
    auto* record = new (std::nothrow) BulletInstance;
    if (record == nullptr) {
        return nullptr;
    }
    record->self.assign(object);
    BulletSpawn block;
    world_read_spawn(params, block);
    record->forceScale = 1.0f;
    record->shooter.assign(block.shooter);
    record->target.assign(block.target);

    RigidBody* root = compound != 0 ? make_root(this, record, object, block) : nullptr;
    for (int i = 0; i < elementCount; ++i) {
        TypeBody& element = elements[i];
        if (element.kind == TYPEBODY_BODY || element.kind == TYPEBODY_AREA) {
            // When a compound bullet's root could not be made its volumes are skipped:
            // place_volume would take the null root for a single-body bullet and create the
            // physics instance once per element. Looks are still placed.
            if (compound == 0 || root != nullptr) {
                place_volume(this, record, object, root, element, world_pose(block, element));
            }
        } else if (element.kind == TYPEBODY_RENDER) {
            place_look(record, object, element);
        }
    }
    if (root != nullptr) {
        // Runs once after the loop, when every element that could be attached is on the root.
        phys_world->updateCompoundMass(root);
    }
    if (RigidBody* body = world_body_of(record->physics)) {
        if (gravity == 0) {
            body->flags |= RB_NOGRAVITY;
        }
        if (lineCollision != 0) {
            body->flags |= RB_SWEPTPOINT | RB_TOUCHONLY;
        }
        Vector3 velocity;
        // startVelocity is in the body's own frame: with an identity rotation, (0, 0, -50) and a
        // block velocity of (3, 0, 0) give (3, 0, -50). For a single body the rotation includes
        // the element's pose, for a compound one it is the block's.
        velocity.setRotated(body->state().rotation, startVelocity);
        velocity.add(block.velocity);
        body->state().velocity = velocity;
    }
    float now = phys_world->time;
    // Timers take absolute world time: at time 12 a lifetime of 3 falls due at 15. A value of 0 or
    // less, such as the default -1, sets no timer.
    if (lifetime > 0.0f) {
        GameRef::addTimer(record->self, now + lifetime, kTimerCode, WORLD_BULLET_LIFETIME, nullptr);
    }
    if (armingDelay > 0.0f) {
        GameRef::addTimer(record->self, now + armingDelay, kTimerCode, WORLD_BULLET_ARMED, nullptr);
    }
    // Touch as well as collision and timer: touch-only bodies hit through
    // their touches alone.
    GameRef::setEventMask(record->self, WORLD_BULLET_EVENT_MASK);
    return record;
}
