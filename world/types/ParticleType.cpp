// The particle type: a burst of small pieces.
#include "physics/BodyDefinition.h"
#include "physics/BodyState.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "resources/Resource.h"
#include "resources/res_types.h"
#include "world/GameRef.h"
#include "world/GameWorld.h"
#include "world/types/EffectTypes.h"
#include "world/types/SpawnBlock.h"

#include <cmath>
#include <new>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kMass = 0.1f;
constexpr float kRadius = 0.05f;
// Spin of up to this (rad/s) about each axis.
constexpr float kSpin = 7.5f;
// Each piece's impulse is thrown off by this much in a random direction.
constexpr float kScatter = 0.7f;
// A one-shot timer sending event 2.
constexpr uint32_t kEndCode = WORLD_ONE_SHOT | 0x2u;

} // namespace

// One small sphere definition for the pieces, or null when none can be created. The linear damping
// works out as -0.6 x 0.1 = -0.06.
BodyDefinition* ParticleType::makeDefinition() {
    BodyDefinition* made =
        phys_world->createDefinition(kMass, SHAPE_SPHERE, kRadius, 0.0f, 0.0f, nullptr);
    if (made != nullptr) {
        made->flags |= BD_SIMPLE;
        made->linearDamping = -0.6f * kMass;
        made->angularDamping = 0.0f;
    }
    return made;
}

NativeInstance* ParticleType::createInstance(ResourceRef& object, const char* params) {
    loadOnce();
    auto* record = new (std::nothrow) ParticleInstance;
    if (record == nullptr) {
        return nullptr;
    }
    record->self.assign(object);
    record->count = 0;
    if (Resource* own = object.getResource()) {
        // Set on the object's resource before the first piece is placed.
        own->flags |= RIF_NOCOLLISION;
    }
    ParticleSpawn block;
    world_read_spawn(params, block);
    // A request for more pieces than WORLD_PARTICLE_PIECES is cut to that number; a count of 0 or
    // less makes none, and the instance then just waits for its timer.
    int pieces = block.count < WORLD_PARTICLE_PIECES ? block.count : WORLD_PARTICLE_PIECES;
    for (int i = 0; i < pieces; ++i) {
        // t turns around the y axis and p tilts from -90 to 90 degrees, so the added vector is
        // always 0.7 long. Random values of 0.5 and 0.5 give t = pi and p = 0, which adds about
        // (0, 0, -0.7) to the block's impulse.
        float t = world_random_unit() * 2.0f * kPi;
        float p = world_random_unit() * kPi - kPi / 2.0f;
        Vector3 impulse = block.impulse;
        impulse.x += kScatter * std::sin(t) * std::cos(p);
        impulse.y += kScatter * std::sin(p);
        impulse.z += kScatter * std::cos(t) * std::cos(p);
        // The count is also the next free slot. It rises even when no body came back, so that
        // destroyInstance still visits that slot's references.
        int slot = record->count;
        RigidBody* body = placePiece(object, record->physics[slot], record->render[slot], block,
                                     kSpin, "r_particle");
        if (body != nullptr) {
            body->applyImpulseAtOffset(impulse, nullptr);
            body->otherState().stateFlags &= ~BS_VALID;
        }
        ++record->count;
    }
    // With random values from 0 to 1 the burst lasts between 1 and 1.5 on the physics clock; 0.4
    // gives 1.2.
    GameRef::addTimer(record->self, phys_world->time + 1.0f + world_random_unit() * 0.5f, kEndCode,
                      0, nullptr);
    // Only the timer's own event is let through, the one handleEvent answers.
    GameRef::setEventMask(record->self, 0x2);
    return record;
}

int ParticleType::destroyInstance(NativeInstance* record, int mode) {
    (void)mode;
    auto* effect = static_cast<ParticleInstance*>(record);
    // Bounded by the slot count as well as the record's count, so the arrays are not overrun.
    for (int i = 0; i < effect->count && i < WORLD_PARTICLE_SLOTS; ++i) {
        effect->physics[i].destroy();
        effect->render[i].destroy();
    }
    GameType::unbindNetNode(effect);
    delete effect;
    return 1;
}

void ParticleType::handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                               int32_t argument) {
    (void)sender;
    (void)argument;
    // Destruction is queued instead of done here, since the record is still handling its event.
    if (code == 2) {
        world_game.queueDestroy(record->self);
    }
}
