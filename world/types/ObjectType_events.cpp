// What a generic object does with its events: collisions, hits, the
// animation restart command, pickups and the despawn check.
#include "physics/BodyState.h"
#include "physics/ContactJoint.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "platform/Vector3.h"
#include "platform/Ypr.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/RenderInstanceData.h"
#include "resources/res_data_line.h"
#include "world/GameRef.h"
#include "world/GameWorld.h"
#include "world/PhysicsRef.h"
#include "world/RenderRef.h"
#include "world/SfxRef.h"
#include "world/types/ObjectType.h"
#include "world/types/world_animation.h"
#include "world/types/world_contact_side.h"

namespace {

// The despawn check: a one-shot timer event 128 with this argument, due this
// long after the collision that armed it.
constexpr uint32_t kDespawnCode = WORLD_ONE_SHOT | 0x80u;
// Comes back as the event's argument; timer ignores a 128 event carrying any other value.
constexpr int32_t kDespawnArgument = 3;
constexpr float kDespawnDelay = 10.0f;
// Below this requested detail nobody sees the object.
constexpr float kUnseenDetail = 0.01f;
// Health lost per unit of collision impulse.
constexpr float kImpulseDamage = 0.0001f;
// A hit pushes the body by this times the direction at the hit point.
constexpr float kHitPush = -20.0f;
// A splash sits this far off the surface.
constexpr float kSplashLift = 0.05f;

// Valid only for records made by an object type or one built on it, since the cast is unchecked.
ObjectInstance* object_of(NativeInstance* record) {
    return static_cast<ObjectInstance*>(record);
}

RigidBody* body_of(ResourceRef& physics) {
    PhysicsInstanceData* data = PhysicsRef::acquireBody(physics);
    return data != nullptr ? data->body.get<RigidBody>() : nullptr;
}

// Does nothing without a sound resource. The position may be null, as for the pickup sound, which
// is played without a place in the world.
void play_at(ResourceRef& sound, const Vector3* position) {
    if (sound.getResource() != nullptr) {
        SfxRef::play(sound, 0.0f, 1.0f, 0, position, 0);
    }
}

// The timer fires once, so timer has to call this again for as long as the object is still seen.
void arm_despawn(ObjectInstance* object) {
    GameRef::addTimer(object->self, phys_world->time + kDespawnDelay, kDespawnCode,
                      kDespawnArgument, nullptr);
}

void collided(ObjectType* type, ObjectInstance* object, int32_t argument) {
    ContactSide contact;
    // collisionSound also fills contact, which the damage below reads, so a contact that is not
    // the object's ends the event here.
    if (!type->collisionSound(object, argument, contact)) {
        return;
    }
    RigidBody* body = body_of(object->physics);
    // Only dynamic bodies start the despawn countdown; an object that cannot be knocked away stays
    // where it was placed.
    if (body != nullptr && (body->flags & RB_DYNAMIC) != 0) {
        arm_despawn(object);
    }
    // An impulse of 3000 costs 3000 x 0.0001 = 0.3, taking health 1 to 0.7. Once health has
    // reached 0 the test fails, so later collisions do not queue the destruction again.
    if (object->health > 0.0f) {
        object->health -= contact.contact->impulse * kImpulseDamage;
        if (object->health <= 0.0f) {
            world_game.queueDestroy(object->self);
        }
    }
}

void add_splash(ObjectType* type, ObjectInstance* object, const Vector3& point,
                const Vector3& direction) {
    // The index is in range only because hit checks splashCount first. Once all four slots are
    // used, further hits leave no mark.
    ResourceRef& splash = object->splashes[object->splashCount];
    if (RenderRef::create(splash, object->self, type->material.impactEffect, "r_splash") == 0) {
        return;
    }
    // The point is moved 0.05 along the contact direction, while the splash is turned to face the
    // opposite way. Its bone rides the object's physics instance, so the mark moves with the
    // object.
    Vector3 position = point;
    position.addScaled(direction, kSplashLift);
    Vector3 facing;
    facing.setScaled(direction, -1.0f);
    Ypr angles;
    angles.setFromDirection(facing);
    RenderRef::setBoneMatrixYpr(splash, RenderRef::getBoneId(splash, "bone00"), &object->physics,
                                &position, &angles);
    // Counted only after creation succeeded, so a failed splash leaves its slot for the next hit.
    ++object->splashCount;
}

void hit(ObjectType* type, ObjectInstance* object, int32_t argument) {
    // The argument is a token for a text holding the damage and a contact token in hexadecimal:
    // "0.25,1f" reads as damage 0.25 and token 31. Both must be present and the contact must
    // involve this object, or the hit has no effect at all.
    const char* text = static_cast<const char*>(sys_token_get(argument, TOKEN_TEXT));
    float damage = 0.0f;
    unsigned token = 0;
    ContactSide contact;
    if (text == nullptr || sys_sscanf(text, "%f,%x", &damage, &token) != 2 ||
        !contact.find(static_cast<int32_t>(token), object->physics)) {
        return;
    }
    Vector3 point;
    contact.point(point);
    Vector3 direction;
    contact.direction(direction);
    if (object->splashCount < WORLD_OBJECT_SPLASH_COUNT) {
        add_splash(type, object, point, direction);
    }
    if (type->material.hitSound.getResource() != nullptr) {
        // The contact point is in the body's own axes. The sound needs it in the world, while the
        // impulse below takes the local point as it is.
        Vector3 world;
        contact.body->localToWorld(&point, world);
        play_at(type->material.hitSound, &world);
    }
    object->health -= damage;
    if (object->health <= 0.0f) {
        // A fatal hit pushes twice as hard: the factor of -20 acts on a doubled direction, giving
        // -40. Destruction is only queued, so the body is still there to receive the impulse.
        direction.scale(2.0f);
        world_game.queueDestroy(object->self);
    }
    RigidBody* body = contact.body;
    Vector3 push;
    push.setScaled(direction, kHitPush);
    body->applyImpulseAtLocalPoint(push, &point);
    body->wakeRoot();
    // The body's other state loses its valid mark, so a state from before the impulse does not
    // count as current.
    body->otherState().stateFlags &= ~BS_VALID;
}

// "animtime 0x<entry>": the entry of the object's render instance restarts.
void animation_time(ObjectInstance* object, const char* command) {
    // A value that does not read stays 0, which names nothing.
    unsigned token = 0;
    // The first word is skipped and the second read as hexadecimal, with or without 0x, so
    // "animtime 0x12" names entry 18.
    sys_sscanf(command, "%*s %x", &token);
    auto* data = static_cast<RenderInstanceData*>(
        object->render.getResource() != nullptr ? object->render.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f)
                                                : nullptr);
    RenderAnimation* entry = world_animation_entry(data, static_cast<int32_t>(token));
    if (entry != nullptr) {
        data->setAnimationTime(entry, 0, 0.0f);
    }
}

void command(ObjectInstance* object, int32_t argument) {
    // A token that yields no text, or a text whose first word is not "animtime", is ignored.
    const char* text = static_cast<const char*>(sys_token_get(argument, TOKEN_TEXT));
    char word[RES_TEXT_WORD_SIZE];
    if (text != nullptr && res_line_key(text, word) &&
        sys_strcmp_case(word, "animtime", true) == 0) {
        animation_time(object, text);
    }
}

void touched(ObjectType* type, ObjectInstance* object, int32_t argument) {
    auto* touch = static_cast<ContactJoint*>(sys_token_get(argument, TOKEN_TOUCH));
    if (type->pickup == 0 || touch == nullptr) {
        return;
    }
    RigidBody* first = touch->firstBody();
    RigidBody* second = touch->secondBody();
    uint32_t own = object->self.id();
    // The pair can come in either order, so the first body is taken unless it is missing or
    // belongs to this object. The test that follows also rejects a pair in which both sides are
    // the object's own.
    RigidBody* other = first != nullptr && first->owner.id() != own ? first : second;
    if (other == nullptr || other->owner.id() == own || other->owner.getResource() == nullptr ||
        world_game.getInfo(other->owner, 24, 0) == 0) {
        return;
    }
    // The longest text fits: 7 characters for "pickup ", 32 of name, a space, up to 11 for the
    // number and the terminator make 52 of 65.
    char text[WORLD_PICKUP_NAME_SIZE + 32];
    sys_snprintf(text, static_cast<int>(sizeof(text)), "pickup %s %d", type->pickupName,
                 type->pickupAmount);
    world_game.sendTextEvent(other->owner, nullptr, 16, text, nullptr);
    world_game.queueDestroy(object->self);
    // The object lives on until the queue is processed, so its events are switched off at once;
    // another touch in between could otherwise hand out the pickup twice.
    GameRef::clearEventMask(object->self, WORLD_EVENT_CODE_MASK);
    play_at(type->pickupSound, nullptr);
}

void timer(ObjectInstance* object, int32_t argument) {
    if (argument != kDespawnArgument) {
        return;
    }
    // Each check either queues the object for destruction or starts another wait of 10, so an
    // object in view is looked at again and again until it is not.
    if (object->self.getRequestedDetail() < kUnseenDetail) {
        world_game.queueDestroy(object->self);
    } else {
        arm_despawn(object);
    }
}

} // namespace

bool ObjectType::collisionSound(ObjectInstance* object, int32_t argument, ContactSide& contact) {
    // The contact is filled even when the material has no collision sound, so the result tells
    // whether contact may be used, not whether something was heard.
    if (!contact.find(argument, object->physics)) {
        return false;
    }
    if (material.collisionSound.getResource() != nullptr) {
        Vector3 local;
        contact.point(local);
        Vector3 world;
        contact.body->localToWorld(&local, world);
        play_at(material.collisionSound, &world);
    }
    return true;
}

void ObjectType::handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                             int32_t argument) {
    (void)sender;
    ObjectInstance* object = object_of(record);
    // The cases match WORLD_OBJECT_EVENT_MASK, which place sets: 1 + 4 + 16 + 32 + 128 = 181 =
    // 0xB5. A new case also needs its bit in that mask.
    switch (code) {
    case 1:
        collided(this, object, argument);
        break;
    case 4:
        hit(this, object, argument);
        break;
    case 16:
        command(object, argument);
        break;
    case 32:
        touched(this, object, argument);
        break;
    case 128:
        timer(object, argument);
        break;
    default:
        break;
    }
}
