/*
 * Keeps a trigger's count of bodies up to date and takes the trigger apart at its end. Touch
 * events raise the count and touch-ended events lower it, as long as the sensor has a body.
 * Teardown runs from the physics instance to the definition it was made from, then to the record
 * that holds both.
 */
#include "world/types/TriggerType.h"

#include "physics/BodyDefinition.h"
#include "physics/PhysicsWorld.h"
#include "world/GameWorld.h"
#include "world/PhysicsRef.h"

#include <new>

namespace {

TriggerInstance* trigger_of(NativeInstance* record) {
    return static_cast<TriggerInstance*>(record);
}

} // namespace

int TriggerType::destroyInstance(NativeInstance* record, int mode) {
    (void)mode;
    TriggerInstance* trigger = trigger_of(record);
    trigger->physics.destroy();
    // The pointer is fetched before release, which empties the tracked pointer; destroyDefinition
    // needs it afterwards.
    if (auto* definition = trigger->definition.get<BodyDefinition>()) {
        trigger->definition.release();
        phys_world->destroyDefinition(definition);
    }
    GameType::unbindNetNode(trigger);
    delete trigger;
    return 1;
}

void TriggerType::handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                              int32_t argument) {
    (void)sender;
    (void)argument;
    TriggerInstance* trigger = trigger_of(record);
    if ((code != 32 && code != 64) || PhysicsRef::acquireBody(trigger->physics) == nullptr) {
        return;
    }
    trigger->inside += code == 32 ? 1 : -1;
}

int32_t TriggerType::getInfo(NativeInstance* record, int code, int32_t argument) {
    (void)record;
    (void)argument;
    return code == 22 ? 1 : 0;
}

GameType* world_make_trigger_type(const char* parameters, Resource* gameType) {
    (void)parameters;
    (void)gameType;
    return new (std::nothrow) TriggerType;
}
