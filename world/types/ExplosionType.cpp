/*
 * Turns a spawn block into a brief blast: a touch-only sphere that pushes what it meets, with a
 * flash and a sound. createInstance builds the parts and sets a one-shot timer; until it fires,
 * touch events reach handleEvent, which passes them to touched for the push and the hit text. The
 * timer event queues the object for destruction, and destroyInstance then frees the parts. The
 * look, sound and damage settings live in the type, while the body definition belongs to the
 * single blast.
 */
#include "world/types/ExplosionType.h"

#include "physics/BodyDefinition.h"
#include "physics/BodyState.h"
#include "physics/CollisionShape.h"
#include "physics/ContactJoint.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/phys_attachment_root.h"
#include "platform/Vector3.h"
#include "platform/Ypr.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/RenderInstanceData.h"
#include "resources/ResourceEngine.h"
#include "world/GameRef.h"
#include "world/GameWorld.h"
#include "world/PhysicsRef.h"
#include "world/RenderRef.h"
#include "world/SfxRef.h"
#include "world/types/EffectTypes.h"
#include "world/types/SpawnBlock.h"
#include "world/types/world_body_of.h"

#include <new>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kLook = 3;
constexpr uint32_t kSound = 9;
constexpr float kLifetime = 0.1f;
constexpr float kFlashScale = 50.0f;
// A one-shot timer event 128.
constexpr uint32_t kEndCode = WORLD_ONE_SHOT | 0x80u;
// Room for "%.2f,0x%x,%d".
constexpr int kHitTextSize = 64;

void touched(ExplosionType* type, ExplosionInstance* blast, int32_t argument) {
    auto* touch = static_cast<ContactJoint*>(sys_token_get(argument, TOKEN_TOUCH));
    RigidBody* other = touch != nullptr ? touch->secondBody() : nullptr;
    if (other == nullptr) {
        return;
    }
    // 1 at distance 0 and smaller as the distance goes negative: with radius 10, a distance of -4
    // gives (-4 + 10) / 10 = 0.6. The radius must not be 0.
    float f = (touch->distance + blast->radius) / blast->radius;
    float inverseMass = other->inverseMass();
    // An inverse mass of 0 cannot be divided by, so such a body gets no push, but its owner is
    // still sent the hit.
    if (inverseMass > 0.0f) {
        Vector3 point;
        RigidBody* root = phys_attachment_root(other, touch->pointB, point);
        Vector3 push;
        // Dividing by the inverse mass scales the force with the mass, so heavy and light bodies
        // are accelerated alike. With f 0.6, force 50 and 2 kg (inverse mass 0.5) the normal is
        // scaled by -60.
        push.setScaled(touch->normal, -(f * blast->force / inverseMass));
        root->addForceAtLocalPoint(push, &point);
        if ((root->flags & RB_ASLEEP) != 0) {
            root->wake();
        }
        root->otherState().stateFlags &= ~BS_VALID;
    }
    char text[kHitTextSize];
    // The token goes along as hex so the receiver can look up the same touch record: f 0.6, factor
    // 0.2, token 0x1f and code 16 give "0.12,0x1f,16".
    sys_snprintf(text, kHitTextSize, "%.2f,0x%x,%d", static_cast<double>(f * type->damageFactor),
                 static_cast<unsigned>(argument), static_cast<int>(type->hitCode));
    world_game.sendTextEvent(other->owner, nullptr, 4, text, nullptr);
}

} // namespace

void ExplosionType::load() {
    ++loadCount;
    renderType.setId(res_engine.idInPackage("system.rpk", kLook));
    sound.setId(res_engine.idInPackage("system.rpk", kSound));
    damageFactor = 0.2f;
    hitCode = 16;
}

NativeInstance* ExplosionType::createInstance(ResourceRef& object, const char* params) {
    if (loadCount == 0) {
        load();
    }
    auto* record = new (std::nothrow) ExplosionInstance;
    if (record == nullptr) {
        return nullptr;
    }
    record->self.assign(object);
    record->radius = 10.0f;
    record->force = 50.0f;
    EffectSpawn block;
    world_read_spawn(params, block);

    // Made per blast, as the sphere takes its radius from the record; BD_AUTODELETE is cleared
    // because destroyInstance frees the definition.
    BodyDefinition* definition =
        phys_world->createDefinition(1.0f, SHAPE_SPHERE, record->radius, 0.0f, 0.0f, nullptr);
    if (definition != nullptr) {
        definition->flags &= ~BD_AUTODELETE;
        definition->flags |= BD_NOGRAVITY | BD_NOTRIANGLES;
        record->definition.moveTo(definition);
        if (PhysicsRef::create(record->physics, object, definition, block.position, &block.rotation,
                               "explosion_p") != 0) {
            if (RigidBody* body = world_body_of(record->physics)) {
                body->flags |= RB_TOUCHONLY;
            }
        }
    }
    if (renderType.id() != 0 &&
        RenderRef::create(record->render, object, renderType, "r_object") != 0) {
        Vector3 origin = {0.0f, 0.0f, 0.0f};
        Ypr level;
        level.set(0.0f, 0.0f, 0.0f);
        RenderRef::setBoneMatrixYpr(record->render, RenderRef::getBoneId(record->render, "bone00"),
                                    &record->physics, &origin, &level);
        if (RenderInstanceData* look = RenderRef::acquireData(record->render)) {
            look->renderScale = kFlashScale;
            look->rotationAngle = world_random_unit() * 2.0f * kPi;
        }
    }
    if (sound.id() != 0) {
        SfxRef::play(sound, 0.0f, 1.0f, 0, &block.position, 0);
    }
    GameRef::addTimer(record->self, phys_world->time + kLifetime, kEndCode, 0, nullptr);
    // 0xA0 is 128 + 32, the two codes handleEvent acts on.
    GameRef::setEventMask(record->self, WORLD_EXPLOSION_EVENT_MASK);
    return record;
}

int ExplosionType::destroyInstance(NativeInstance* record, int mode) {
    (void)mode;
    auto* blast = static_cast<ExplosionInstance*>(record);
    // The physics instance goes before the definition it was made from. That definition is null
    // here when createInstance could not make one.
    blast->physics.destroy();
    blast->render.destroy();
    BodyDefinition* definition = blast->definition.get<BodyDefinition>();
    blast->definition.release();
    if (definition != nullptr) {
        phys_world->destroyDefinition(definition);
    }
    GameType::unbindNetNode(blast);
    delete blast;
    return 1;
}

void ExplosionType::handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                                int32_t argument) {
    (void)sender;
    auto* blast = static_cast<ExplosionInstance*>(record);
    if (code == 32) {
        touched(this, blast, argument);
    } else if (code == 128) {
        // Queued rather than destroyed on the spot, which would free the record inside its own
        // handler.
        world_game.queueDestroy(blast->self);
    }
}

GameType* world_make_explosion_type(const char* parameters, Resource* gameType) {
    (void)parameters;
    auto* type = new (std::nothrow) ExplosionType;
    if (type != nullptr) {
        type->typeRef.bind(gameType);
    }
    return type;
}
