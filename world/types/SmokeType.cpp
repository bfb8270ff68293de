// The smoke type: one buoyant puff.
#include "physics/BodyDefinition.h"
#include "physics/BodyState.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/RenderInstanceData.h"
#include "resources/Resource.h"
#include "resources/res_types.h"
#include "world/GameRef.h"
#include "world/PhysicsRef.h"
#include "world/RenderRef.h"
#include "world/types/EffectTypes.h"
#include "world/types/SpawnBlock.h"

#include <new>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kMass = 0.55f;
constexpr float kRadius = 0.5f;
constexpr float kSpin = 2.5f;
// A one-shot timer sending event 2.
constexpr uint32_t kEndCode = WORLD_ONE_SHOT | 0x2u;

} // namespace

// Hands back the definition createDefinition made, or null untouched when none came, so the caller
// has to check it.
BodyDefinition* SmokeType::makeDefinition() {
    BodyDefinition* made =
        phys_world->createDefinition(kMass, SHAPE_SPHERE, kRadius, 0.0f, 0.0f, nullptr);
    if (made != nullptr) {
        made->flags |= BD_SIMPLE | BD_LINEAR | BD_BUOYANT;
        // Scaled by the mass: -0.8 x 0.55 gives -0.44, so a change of kMass carries the damping
        // with it.
        made->linearDamping = -0.8f * kMass;
        made->angularDamping = 0.0f;
    }
    return made;
}

NativeInstance* SmokeType::createInstance(ResourceRef& object, const char* params) {
    loadOnce();
    auto* record = new (std::nothrow) ParticleInstance;
    if (record == nullptr) {
        return nullptr;
    }
    record->self.assign(object);
    if (Resource* own = object.getResource()) {
        own->flags |= RIF_NOCOLLISION;
    }
    record->count = 0;
    // Starts at its defaults, so a creation text that names no live block gives a puff at the
    // origin with no impulse and colour 0xFFFFFFFF.
    ParticleSpawn block;
    world_read_spawn(params, block);
    RigidBody* body =
        placePiece(object, record->physics[0], record->render[0], block, kSpin, "r_smoke");
    if (body != nullptr) {
        body->applyImpulseAtOffset(block.impulse, nullptr);
        // The impulse went to the body just made; its other state loses its valid mark so that it
        // does not count as current.
        body->otherState().stateFlags &= ~BS_VALID;
        if (PhysicsInstanceData* data = PhysicsRef::acquireBody(record->physics[0])) {
            data->mode = PHYS_POSE_POSITION;
        }
    }
    if (RenderInstanceData* look = RenderRef::acquireData(record->render[0])) {
        // The two draws are separate, so size and turn are unrelated: a draw of 0.5 gives scale 1,
        // and one of 0.5 for the angle gives a quarter turn.
        look->renderScale = world_random_unit() * 2.0f;
        look->rotationAngle = world_random_unit() * kPi;
        look->colour = static_cast<int32_t>(block.colour);
    }
    // Stays 0 while the piece is being placed, and becomes 1 even when no body or render data
    // resulted.
    record->count = 1;
    // The puff ends 2 seconds from now plus a random part: a draw of 0.5 gives 2.75. The mask set
    // below has the bit of this timer's event.
    GameRef::addTimer(record->self, phys_world->time + 2.0f + world_random_unit() * 1.5f, kEndCode,
                      0, nullptr);
    GameRef::setEventMask(record->self, 0x2);
    return record;
}

int32_t SmokeType::getInfo(NativeInstance* record, int code, int32_t argument) {
    (void)record;
    (void)argument;
    return code == 9 ? 1 : 0;
}
