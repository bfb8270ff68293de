#pragma once

// Game types and objects the world benchmarks make at run time under the
// engine's root.

#include "bench/bench_records.h"
#include "physics/PhysicsWorld.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/GameInstanceResource.h"
#include "resources/GameTypeResource.h"
#include "world/GameType.h"
#include "world/types/ObjectType.h"
#include "world/world_services.h"

#include <cstring>

// A loaded game type resource whose native half factory makes from a
// descriptor held in memory, as a "KCFG" chunk hands it over: a copy of
// descriptor (size bytes, the terminator included) named by a TOKEN_TEXT
// token, "- N L" as the creation text; the native type loaded. The copy
// lives as long as the program.
inline GameType* bench_descriptor_type(GameType* (*factory)(const char*, Resource*),
                                       const char* descriptor, int size, Resource** typeRecord) {
    auto* text = static_cast<char*>(sys_alloc(size));
    std::memcpy(text, descriptor, static_cast<size_t>(size));
    char creation[48];
    sys_snprintf(creation, static_cast<int>(sizeof(creation)), "- %d %d",
                 sys_token_of(text, TOKEN_TEXT), size - 1);
    Resource* type = bench_new_record(UC_TGAME);
    GameType* native = factory(creation, type);
    native->typeRef.bind(type);
    static_cast<GameTypeResource*>(type)->data.nativeType = native;
    type->setLoaded(1);
    native->load();
    *typeRecord = type;
    return native;
}

// A loaded game object of the game type resource type bound to handle, its
// native record made from params; that record.
inline NativeInstance* bench_new_object(Resource* type, ResourceRef& handle, const char* params) {
    Resource* made = bench_new_record(UC_IGAME);
    auto* game = static_cast<GameInstanceResource*>(made);
    game->markLoaded();
    game->data.gameType.bind(type);
    handle.bind(made);
    game->data.nativeInstance =
        static_cast<GameTypeResource*>(type)->data.nativeType->createInstance(handle, params);
    return game->data.nativeInstance;
}

// The engine, physics and world started, and a loaded object-like type of
// factory from descriptor (bench_descriptor_type) whose render element
// look names a run-time object render type.
inline ObjectType* bench_object_world(GameType* (*factory)(const char*, Resource*),
                                      const char* descriptor, int size, int look,
                                      Resource** typeRecord) {
    res_engine.init();
    phys_world->init();
    world_install_services();
    auto* native =
        static_cast<ObjectType*>(bench_descriptor_type(factory, descriptor, size, typeRecord));
    Resource* renderType = bench_new_record(UC_TROBJECT);
    renderType->setLoaded(1);
    native->elements[look].resource.bind(renderType);
    return native;
}
