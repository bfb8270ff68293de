/*
 * Supplies the default behaviour of a native type: make and free the per-object record, and pass
 * operations on to the object's script instance. Most forwarding methods go through scripted,
 * which turns a record into object data or null, so an object without a script instance is
 * skipped. Events are the exception and need only the object's data. The type holds no per-object
 * state here; what belongs to one object is reached through its record.
 */
#include "world/GameType.h"

#include "resources/GameInstanceData.h"
#include "resources/Resource.h"
#include "world/NativeInstance.h"
#include "world/world_call_method.h"
#include "world/world_events.h"
#include "world/world_object.h"

#include <new>

namespace {

// The object's data when it has a script instance to forward to.
GameInstanceData* scripted(NativeInstance* record) {
    // Null covers three cases alike: no record, a handle that gives no object data, and data
    // without a script instance.
    if (record == nullptr) {
        return nullptr;
    }
    GameInstanceData* data = world_acquire_object(record->self);
    return data != nullptr && data->scriptObject != nullptr ? data : nullptr;
}

} // namespace

NativeInstance* GameType::createInstance(ResourceRef& object, const char* params) {
    (void)params;
    // A failed allocation gives null instead of throwing, and the caller receives that null.
    NativeInstance* record = new (std::nothrow) NativeInstance;
    if (record != nullptr) {
        record->self.assign(object);
    }
    return record;
}

int GameType::destroyInstance(NativeInstance* record, int mode) {
    (void)mode;
    if (record != nullptr) {
        record->self.release();
        // Must come before the delete, because it reads the record's network link to give back the
        // node reference.
        unbindNetNode(record);
        delete record;
    }
    return 1;
}

void GameType::update(NativeInstance* record, float detail) {
    (void)detail;
    if (GameInstanceData* data = scripted(record)) {
        world_call_method(data, "update", WORLD_ARG_END);
    }
}

void GameType::reCreate(NativeInstance* record, ArgPack* pack) {
    (void)pack;
    if (GameInstanceData* data = scripted(record)) {
        world_call_method(data, "reCreate", WORLD_ARG_END);
    }
}

void GameType::control(NativeInstance* record, float dt) {
    if (GameInstanceData* data = scripted(record)) {
        // The argument list is variable, so the float travels as a double; the type tag before it
        // and the end mark tell the callee how to read the list.
        world_call_method(data, "control", WORLD_ARG_FLOAT, static_cast<double>(dt), WORLD_ARG_END);
    }
}

void GameType::drive(NativeInstance* record, float dt) {
    (void)dt;
    if (GameInstanceData* data = scripted(record)) {
        world_call_method(data, "drive", WORLD_ARG_END);
    }
}

void GameType::animate(NativeInstance* record, float dt) {
    (void)dt;
    if (GameInstanceData* data = scripted(record)) {
        world_call_method(data, "animate", WORLD_ARG_END);
    }
}

void GameType::handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                           int32_t argument) {
    if (record == nullptr) {
        return;
    }
    // No script instance is required here: the data is handed on as it is, and the delivery
    // function deals with it.
    if (GameInstanceData* data = world_acquire_object(record->self)) {
        world_deliver_script_event(record->self, sender, code, argument, data, nullptr);
    }
}

int32_t GameType::getInfo(NativeInstance* record, int code, int32_t argument) {
    (void)argument;
    GameInstanceData* data = scripted(record);
    return data != nullptr ? world_call_method(data, "getInfo", WORLD_ARG_INT, code, WORLD_ARG_END)
                           : 0;
}

// The move of Resource::moveUnder, refusals included.
void GameType::setParent(NativeInstance* record, ResourceRef& newParent) {
    // An empty handle, with neither id nor target, is refused before anything is resolved, so the
    // object keeps its present parent.
    if (record == nullptr || (newParent.id() == 0 && newParent.target() == nullptr)) {
        return;
    }
    Resource* object = record->self.getResource();
    Resource* parent = newParent.getResource();
    if (object == nullptr || parent == nullptr) {
        return;
    }
    object->moveUnder(parent);
}
