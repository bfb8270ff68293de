// What a bullet does with its touches and timers: hits, arming, the end of
// its lifetime and the hit object made after the step.
#include "physics/BodyState.h"
#include "physics/ContactJoint.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "platform/Vector3.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/Resource.h"
#include "world/GameRef.h"
#include "world/GameWorld.h"
#include "world/types/BulletType.h"
#include "world/types/world_body_of.h"

namespace {

// A timer event 128 that fires once.
constexpr uint32_t kTimerCode = WORLD_ONE_SHOT | 0x80u;
// Room for "%.2f,0x%x,%d".
constexpr int kHitTextSize = 64;
// hitPending: the hit object is due; it was made.
constexpr int32_t kHitDue = 1;
constexpr int32_t kHitMade = 2;

// Whether the bodies of a touch move toward each other: the velocities of
// their next states at the contact points against the normal.
bool approaching(const ContactJoint& touch, RigidBody* first, RigidBody* second) {
    Vector3 a = {0.0f, 0.0f, 0.0f};
    Vector3 b = {0.0f, 0.0f, 0.0f};
    first->previousPointVelocity(&touch.pointA, a);
    if (second != nullptr) {
        second->previousPointVelocity(&touch.pointB, b);
    }
    a.addScaled(b, -1.0f);
    return a.x * touch.normal.x + a.y * touch.normal.y + a.z * touch.normal.z <= 0.0f;
}

// Makes an object of type under the bullet's parent from block.
void spawn(BulletInstance* bullet, ResourceRef& type, EffectSpawn& block, const char* alias) {
    Resource* own = bullet->self.getResource();
    Resource* parent = own != nullptr ? own->parentRecord() : nullptr;
    if (type.id() == 0 || parent == nullptr) {
        return;
    }
    ResourceRef under;
    under.bind(parent);
    world_create_from_spawn(under, type, block.header, alias);
}

void touched(BulletType* type, BulletInstance* bullet, int32_t argument) {
    auto* touch = static_cast<ContactJoint*>(sys_token_get(argument, TOKEN_TOUCH));
    if (touch == nullptr || world_body_of(bullet->physics) == nullptr) {
        return;
    }
    RigidBody* first = touch->firstBody();
    RigidBody* second = touch->secondBody();
    if (first == nullptr) {
        return;
    }
    if (first != bullet->sensor.target() && !approaching(*touch, first, second)) {
        return;
    }
    char text[kHitTextSize];
    sys_snprintf(text, kHitTextSize, "%.2f,0x%x,%d", static_cast<double>(type->damage),
                 static_cast<unsigned>(argument), static_cast<int>(type->hitCode));
    if (second != nullptr) {
        world_game.sendTextEvent(second->owner, nullptr, 4, text, nullptr);
    }
    GameRef::clearEventMask(bullet->self, 0x21);
    world_game.queueDestroy(bullet->self);
    if (second == nullptr) {
        return;
    }
    // The hit object is made once the step has returned: bodies must not be
    // made from inside the collision pass.
    EffectSpawn& hit = bullet->hit;
    second->previousLocalToWorld(&touch->pointB, hit.position);
    second->previousPointVelocity(&touch->pointB, hit.velocity);
    hit.rotation = second->otherState().rotation;
    bullet->hitPending = kHitDue;
    GameRef::addTimer(bullet->self, phys_world->time, kTimerCode, WORLD_BULLET_HIT, nullptr);
}

void timer(BulletType* type, BulletInstance* bullet, int32_t argument) {
    if (argument == WORLD_BULLET_HIT) {
        if (bullet->hitPending == kHitDue) {
            bullet->hitPending = kHitMade;
            spawn(bullet, type->hitType, bullet->hit, "hitpoint");
        }
        return;
    }
    if (argument == WORLD_BULLET_ARMED) {
        if (auto* sensor = bullet->sensor.get<RigidBody>()) {
            sensor->flags &= ~RB_EFFECT;
        }
        return;
    }
    // The lifetime: a bullet that hit already is gone with its hit.
    if (bullet->hitPending != 0) {
        return;
    }
    RigidBody* body = world_body_of(bullet->physics);
    if (body != nullptr && type->timeoutType.id() != 0) {
        EffectSpawn block;
        const BodyState& state = body->state();
        block.position = state.position;
        block.velocity = state.velocity;
        block.rotation = state.rotation;
        spawn(bullet, type->timeoutType, block, "timeout");
    }
    world_game.queueDestroy(bullet->self);
}

} // namespace

void BulletType::handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                             int32_t argument) {
    (void)sender;
    auto* bullet = static_cast<BulletInstance*>(record);
    if (code == 32) {
        touched(this, bullet, argument);
    } else if (code == 128) {
        timer(this, bullet, argument);
    }
}
