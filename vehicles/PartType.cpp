/*
 * Builds a part type from its creation text, fills it from the descriptor on load and empties it
 * on unload. A load first resets the counts and settings, then lets the keyword handlers append
 * records to the type, and last moves the slots into the reference body's axes. The loaded counter
 * goes up only after all of that, and the handlers consult it to leave a finished type alone.
 */
#include "vehicles/PartType.h"

#include "platform/sys_token.h"
#include "resources/GameTypeResource.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourcePackage.h"
#include "resources/res_types.h"
#include "vehicles/PartSlot.h"
#include "vehicles/part_keywords.h"
#include "vehicles/part_natives.h"
#include "world/GameWorld.h"
#include "world/world_settings.h"

#include <new>

PartType::PartType() {
    clickArea.orientation.setIdentity();
    shadow.orientation.setIdentity();
    for (TypeBody& body : bodies) {
        body.orientation.setIdentity();
    }
}

PartType::~PartType() {
    // The derived part of a car type is already destroyed here, so the call names this class's own
    // version.
    PartType::unload();
    // The car may hold the wing's token from "add_wing".
    sys_token_drop(&wing);
}

void PartType::create(const char* parameters, Resource* gameType) {
    typeRef.bind(gameType);
    package = nullptr;
    descriptor.read(parameters);
    car_register_part_natives(world_game.machine);
    defaultBolt.setId(res_engine.idInPackage("part.rpk", 30));
    loaded = 0;
}

void PartType::resetDefaults() {
    category = 0;
    slotCount = 0;
    bodyCount = 0;
    renderCount = 0;
    clickArea.kind = TYPEBODY_NONE;
    mainBody = -1;
    damageFactor = 1.0f;
    // Worked out anew on each load, so a changed setting reaches a type at its next load: an
    // internalDamage of 2 gives 5e6.
    wearLife = 1e7f / world_settings.internalDamage;
    externalDamage = world_settings.externalDamage;
    rollbarCount = 0;
    decalTexture.setId(res_engine.idInPackage("decals.rpk", 11));
    currentElement = -1;
    // Needed before parsing, because translate answers 0 for every relative id while package is
    // null.
    uint32_t own = typeRef.id();
    package = own != 0 ? res_engine.packageOf(own) : nullptr;
}

// A second load while loaded would add every body and render record again
// over the ones it holds: it changes nothing instead.
void PartType::load() {
    if (loaded != 0) {
        return;
    }
    resetDefaults();
    material.collisionSound.setId(res_engine.idInPackage("sound.rpk", 11));
    skinned = 0;
    skinOffset.set(0.0f, 0.4f, 0.0f);
    // The early return keeps loaded at 0, so a later call tries again.
    if (descriptor.parse(car_part_keywords, this) == 0) {
        return;
    }
    // Has to follow the whole parse, since a later bone line can still change which body is the
    // reference.
    placeSlots();
    ++loaded;
}

void PartType::unload() {
    clickArea.destroyDefinition();
    clickArea.kind = TYPEBODY_NONE;
    // Covers the whole array, not just bodyCount records: resetDefaults zeroes the count without
    // freeing anything, so records past it may still own definitions.
    for (TypeBody& body : bodies) {
        body.destroyDefinition();
        body.resource.release();
        body.kind = TYPEBODY_NONE;
    }
    bodyCount = 0;
    renderCount = 0;
    mainBody = -1;
    currentElement = -1;
    while (T_ListNode* node = slots.first()) {
        delete node;
    }
    slotCount = 0;
    loaded = 0;
}

void PartType::control(NativeInstance* record, float dt) {
    (void)record;
    (void)dt;
}

void PartType::animate(NativeInstance* record, float dt) {
    (void)record;
    (void)dt;
}

PartSlot* PartType::lastSlot() const {
    T_ListNode* last = nullptr;
    for (T_ListNode* node = slots.first(); node != nullptr; node = node->next()) {
        last = node;
    }
    return static_cast<PartSlot*>(last);
}

TypeBody* PartType::lastBody() {
    return bodyCount > 0 ? &bodies[bodyCount - 1] : nullptr;
}

uint32_t PartType::translate(int32_t relative) const {
    return package != nullptr ? package->globalId(static_cast<uint32_t>(relative)) : 0;
}

PartType* PartType::partTypeOf(GameType* type) {
    return dynamic_cast<PartType*>(type);
}

PartType* PartType::partTypeOf(ResourceRef& typeHandle) {
    Resource* record = typeHandle.getResource();
    // The class check must come before the static_cast below, which is valid only for a game type
    // resource.
    if (record == nullptr || record->type != UC_TGAME) {
        return nullptr;
    }
    return partTypeOf(static_cast<GameTypeResource*>(record)->data.nativeType);
}

GameType* car_make_part_type(const char* parameters, Resource* gameType) {
    auto* type = new (std::nothrow) PartType;
    if (type != nullptr) {
        type->create(parameters, gameType);
    }
    return type;
}
