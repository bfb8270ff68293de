/*
 * Connects the resource, render, physics, script and network layers to the world, which they call
 * through tables of functions instead of directly. Most entries are thin wrappers that pass the
 * call to the global game object or to the given native type. Installing fills the tables and
 * removing sets the entries back to null, so calls through them are possible only between the two.
 */
#include "world/world_services.h"

#include "physics/PhysicsServices.h"
#include "physics/phys_resource_services.h"
#include "render/rnd_resource_services.h"
#include "resources/GameInstanceData.h"
#include "resources/GameInstanceResource.h"
#include "resources/ResourceServices.h"
#include "script/runtime/ScriptServices.h"
#include "world/GameType.h"
#include "world/GameWorld.h"
#include "world/NativeInstance.h"
#include "world/WorldTraffic.h"
#include "world/world_native_types.h"
#include "world/world_net_services.h"
#include "world/world_object.h"
#include "world/world_posted_events.h"

namespace {

// A free function in front of a member call, because the table entry takes the type as an ordinary
// argument. The type must not be null.
void load_type(GameType* type) {
    type->load();
}

void unload_type(GameType* type) {
    type->unload();
}

// Unlike the wrappers around it this one accepts null, since delete ignores it.
void delete_type(GameType* type) {
    delete type;
}

NativeInstance* create_instance(GameType* type, ResourceRef& handle, const char* params) {
    return type->createInstance(handle, params);
}

int destroy_instance(GameType* type, NativeInstance* instance, int mode) {
    return type->destroyInstance(instance, mode);
}

void update_instance(GameType* type, NativeInstance* instance, float detail) {
    type->update(instance, detail);
}

void register_object(ResourceRef& handle) {
    world_game.registerObject(handle);
}

void run_drive(float dt) {
    world_game.runDrive(dt);
}

// Physics events arrive at once, without a script method.
void send_event(ResourceRef& target, ResourceRef* sender, unsigned code, int argument) {
    world_game.sendEvent(target, sender, code, argument, nullptr);
}

int get_info(ResourceRef& object, int code, int argument) {
    return world_game.getInfo(object, code, argument);
}

// A game object moves through its native type (slot 7).
int set_object_parent(ResourceRef& object, ResourceRef& newParent) {
    GameInstanceData* data = world_acquire_object(object);
    GameType* type = data != nullptr ? world_native_type_of(data) : nullptr;
    if (type == nullptr) {
        // A script-only object has no native type and ends here with 0, its parent unchanged. Past
        // this point data and its native instance are both set, because world_native_type_of
        // answers null without them.
        return 0;
    }
    type->setParent(data->nativeInstance, newParent);
    return 1;
}

int queue_destroy(ResourceRef& object) {
    // The new queue node becomes a plain yes or no: 0 means that no node could be allocated and
    // the object was not queued.
    return world_game.queueDestroy(object) != nullptr ? 1 : 0;
}

void flush_queues() {
    world_game.flushQueues();
}

// The script instance of a loaded game object, without loading anything: the
// collector may run at any point of a frame.
Instance* script_instance_of(ResourceRef& handle) {
    Resource* record = handle.getResource();
    // The loaded test comes before the data is read, and getResource is used instead of acquire,
    // which would load the record.
    if (record == nullptr || record->type != UC_IGAME || !record->isLoaded()) {
        return nullptr;
    }
    return static_cast<GameInstanceResource*>(record)->data.scriptObject;
}

// Writes the script instances of the config, the world root and the game init object, in that
// order, and stops when the room is used up: with room for 2 the last is left out. An object that
// is not loaded still takes its slot, as null, so the result counts slots written and the caller
// has to expect null among them.
int world_root_instances(Instance** roots, int room) {
    ResourceRef* handles[] = {&world_game.config, &world_root, &world_game.gameInit};
    int written = 0;
    for (ResourceRef* handle : handles) {
        if (written >= room) {
            break;
        }
        roots[written++] = script_instance_of(*handle);
    }
    return written;
}

} // namespace

// Must run before anything calls through the tables. The same get_info serves both the resource
// and the physics table, so a change to it reaches both.
void world_install_services() {
    res_services.createNativeType = world_create_native_type;
    res_services.loadNativeType = load_type;
    res_services.unloadNativeType = unload_type;
    res_services.deleteNativeType = delete_type;
    res_services.createInstance = create_instance;
    res_services.destroyInstance = destroy_instance;
    res_services.updateInstance = update_instance;
    res_services.registerObject = register_object;
    res_services.gameInfo = get_info;
    res_services.setObjectParent = set_object_parent;
    res_services.queueDestroy = queue_destroy;
    res_services.postTextEvent = world_post_text_event;
    rnd_install_binding_cache_services();
    phys_install_resource_services();
    phys_services.runDrive = run_drive;
    phys_services.sendEvent = send_event;
    phys_services.getInfo = get_info;
    phys_services.trafficManager = world_physics_traffic;
    vm_services.flushDestructionQueues = flush_queues;
    vm_services.worldRootInstances = world_root_instances;
    world_net_install();
}

// Mirrors world_install_services entry by entry: an entry added there needs its reset here, or its
// table keeps pointing into the world after removal.
void world_remove_services() {
    res_services.createNativeType = nullptr;
    res_services.loadNativeType = nullptr;
    res_services.unloadNativeType = nullptr;
    res_services.deleteNativeType = nullptr;
    res_services.createInstance = nullptr;
    res_services.destroyInstance = nullptr;
    res_services.updateInstance = nullptr;
    res_services.registerObject = nullptr;
    res_services.gameInfo = nullptr;
    res_services.setObjectParent = nullptr;
    res_services.queueDestroy = nullptr;
    res_services.postTextEvent = nullptr;
    rnd_remove_binding_cache_services();
    phys_remove_resource_services();
    phys_services.runDrive = nullptr;
    phys_services.sendEvent = nullptr;
    phys_services.getInfo = nullptr;
    phys_services.trafficManager = nullptr;
    vm_services.flushDestructionQueues = nullptr;
    vm_services.worldRootInstances = nullptr;
    world_net_remove();
}
