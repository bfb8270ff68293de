/*
 * Takes the world from its default state to one that can hold objects: the script machine comes
 * first, then the physics world, the root handles of the resource tree and last the settings. The
 * stages lean on one another: natives go onto a machine already bootstrapped, Config is made under
 * a world root already designated, and settings are read once Config is bound. They land in
 * globals of the renderer, the world and the resource budgets.
 */
#include "physics/PhysicsWorld.h"
#include "render/rnd_settings.h"
#include "resources/Resource.h"
#include "resources/ResourceBudgets.h"
#include "resources/ResourceEngine.h"
#include "resources/res_create.h"
#include "resources/res_types.h"
#include "script/runtime/JavaMachine.h"
#include "world/GameWorld.h"
#include "world/WorldBindings.h"
#include "world/world_config.h"
#include "world/world_settings.h"

namespace {

// The start-up settings, in the order they are read. "object_detail" is read
// twice: for the renderer and for the game types.
void read_settings() {
    rnd_shadow_size = GetConfigDataInt("shadow_size");
    rnd_shadow_detail = GetConfigDataFloat("shadow_detail");
    rnd_texture_detail = GetConfigDataFloat("texture_detail");
    rnd_texture_size = GetConfigDataInt("texture_size");
    rnd_object_detail = GetConfigDataFloat("object_detail");
    rnd_texture_format = GetConfigDataInt("texture_format");
    world_settings.externalDamage = GetConfigDataFloat("external_damage");
    world_settings.internalDamage = GetConfigDataFloat("internal_damage");
    world_settings.deformation = GetConfigDataFloat("deformation");
    world_settings.objectDetail = GetConfigDataFloat("object_detail");
    // The budgets are unsigned but the settings are read as int, so a negative entry wraps: -1
    // becomes 4294967295.
    res_budgets.vertexMax = static_cast<uint32_t>(GetConfigDataInt("mem_vertex_max"));
    res_budgets.vertexMin = static_cast<uint32_t>(GetConfigDataInt("mem_vertex_min"));
    res_budgets.textureMax = static_cast<uint32_t>(GetConfigDataInt("mem_texture_max"));
    res_budgets.textureMin = static_cast<uint32_t>(GetConfigDataInt("mem_texture_min"));
    res_budgets.instanceMax = static_cast<uint32_t>(GetConfigDataInt("mem_instance_max"));
    res_budgets.instanceMin = static_cast<uint32_t>(GetConfigDataInt("mem_instance_min"));
}

} // namespace

void GameWorld::init() {
    timeScale = 1.0f;
    machine = new JavaMachine;
    machine->bootstrap();
    if (world_bindings.registerNatives != nullptr) {
        world_bindings.registerNatives(machine);
    }
    // Only the counts are set here; the lists themselves are not touched, so they must be empty
    // for the two to agree.
    controlCount = 0;
    driveCount = 0;
    animateCount = 0;
    unloadCount = 0;
    deleteCount = 0;
    timerCount = 0;
    phys_world->init();

    world_root.setId(res_engine.idInPackage("system.rpk", 4));
    // Without a record the marking is skipped and init goes on with the bare id.
    if (Resource* root = world_root.getResource()) {
        root->flags |= RIF_WORLDTREEROOT;
        root->setWorldTreeRoot(world_root);
    }
    world_camera_type_parent.setId(res_engine.idInPackage("system.rpk", 12));

    ResourceRef type;
    type.setId(res_engine.idInPackage("frontend.rpk", 65));
    config.bind(res_create_game_instance(world_root, type, "", "Config"));
    read_settings();
}
