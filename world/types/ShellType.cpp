// The shell type: one small spent piece.
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "world/GameRef.h"
#include "world/GameWorld.h"
#include "world/types/EffectTypes.h"
#include "world/types/SpawnBlock.h"

#include <new>

namespace {

constexpr float kMass = 0.05f;
constexpr float kRadius = 0.05f;
constexpr float kSpin = 7.5f;
constexpr float kLifetime = 0.5f;
// A one-shot timer sending event 2.
constexpr uint32_t kEndCode = WORLD_ONE_SHOT | 0x2u;

} // namespace

// Builds the physical shape of a shell: a sphere of radius 0.05 and mass 0.05. A failed creation
// is passed on as null, with the flag and damping set only on a real definition.
BodyDefinition* ShellType::makeDefinition() {
    BodyDefinition* made =
        phys_world->createDefinition(kMass, SHAPE_SPHERE, kRadius, 0.0f, 0.0f, nullptr);
    if (made != nullptr) {
        made->flags |= BD_SIMPLE;
        made->angularDamping = 0.0f;
    }
    return made;
}

NativeInstance* ShellType::createInstance(ResourceRef& object, const char* params) {
    loadOnce();
    auto* record = new (std::nothrow) ShellInstance;
    if (record == nullptr) {
        return nullptr;
    }
    record->self.assign(object);
    ParticleSpawn block;
    world_read_spawn(params, block);
    // placePiece fills the record's physics and render handles. Without a body the impulse is
    // skipped, but the record is kept and the timer below still ends it.
    if (RigidBody* body =
            placePiece(object, record->physics, record->render, block, kSpin, "r_shell")) {
        body->applyLocalImpulseAtLocalPoint(block.impulse, nullptr);
    }
    // A shell made at physics time 12.0 gets its event at 12.5. The mask on the next line admits
    // code 2, the one handleEvent acts on.
    GameRef::addTimer(record->self, phys_world->time + kLifetime, kEndCode, 0, nullptr);
    GameRef::setEventMask(record->self, 0x2);
    return record;
}

int ShellType::destroyInstance(NativeInstance* record, int mode) {
    (void)mode;
    auto* shell = static_cast<ShellInstance*>(record);
    // Both handles live inside the record, so their instances are destroyed before it is freed.
    shell->physics.destroy();
    shell->render.destroy();
    GameType::unbindNetNode(shell);
    delete shell;
    return 1;
}

void ShellType::handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                            int32_t argument) {
    (void)sender;
    (void)argument;
    // Destruction is queued instead of done here, because the record is still in use by this
    // handler.
    if (code == 2) {
        world_game.queueDestroy(record->self);
    }
}
