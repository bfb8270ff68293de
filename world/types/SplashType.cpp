// The splash type: a flat impact mark that stays a quarter of a second.
#include "physics/PhysicsWorld.h"
#include "resources/RenderInstanceData.h"
#include "world/GameRef.h"
#include "world/GameWorld.h"
#include "world/RenderRef.h"
#include "world/types/EffectTypes.h"
#include "world/types/SpawnBlock.h"

#include <new>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kLifetime = 0.25f;
// A one-shot timer sending event 128.
constexpr uint32_t kEndCode = WORLD_ONE_SHOT | 0x80u;

} // namespace

// Fails only when the record cannot be allocated. Without a render instance the record is still
// returned, and its timer still runs.
NativeInstance* SplashType::createInstance(ResourceRef& object, const char* params) {
    loadOnce();
    auto* record = new (std::nothrow) SplashInstance;
    if (record == nullptr) {
        return nullptr;
    }
    record->self.assign(object);
    EffectSpawn block;
    world_read_spawn(params, block);
    if (RenderRef::create(record->render, object, renderType, "r_splash") != 0) {
        // The mark is placed through its root bone, with no physics instance to follow, so it
        // stays where the block put it. The block's velocity is not used.
        RenderRef::setBoneMatrix3x3(record->render, RenderRef::getBoneId(record->render, "bone00"),
                                    nullptr, &block.position, &block.rotation);
        if (RenderInstanceData* look = RenderRef::acquireData(record->render)) {
            look->renderScale = 1.0f;
            // Turns each mark by a random angle so that repeated splashes do not look alike; a
            // draw of 0.25 gives a quarter turn.
            look->rotationAngle = world_random_unit() * 2.0f * kPi;
        }
    }
    GameRef::addTimer(record->self, phys_world->time + kLifetime, kEndCode, 0, nullptr);
    // 0x80 is 128, the event the timer sends and the one handleEvent waits for.
    GameRef::setEventMask(record->self, 0x80);
    return record;
}

int SplashType::destroyInstance(NativeInstance* record, int mode) {
    (void)mode;
    auto* splash = static_cast<SplashInstance*>(record);
    // The render instance is destroyed through the record's handle, so this has to come before the
    // delete.
    splash->render.destroy();
    GameType::unbindNetNode(splash);
    delete splash;
    return 1;
}

void SplashType::handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                             int32_t argument) {
    (void)sender;
    (void)argument;
    if (code == 128) {
        // Queued instead of destroyed here, because the record is still in use by the event call
        // that is running.
        world_game.queueDestroy(record->self);
    }
}
