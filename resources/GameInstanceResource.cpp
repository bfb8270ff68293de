/*
 * Binds a game object to its type and builds, updates and tears down its two halves through the
 * function pointers in res_services, each tested for null before use. Loading goes parent first,
 * then package data, then type, then the halves. Unloading runs the other way: child game objects
 * are asked first, then the native type, and either can refuse, which leaves this object loaded.
 * The type is acquired anew through its handle for each load, unload and update, so no type
 * pointer is held between calls.
 */
#include "resources/GameInstanceResource.h"

#include "platform/ErrorLog.h"
#include "resources/GameTypeData.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceServices.h"
#include "resources/ResourceStatistics.h"
#include "resources/res_types.h"

namespace {

void acquire_self(Resource* record) {
    ResourceRef handle;
    handle.bind(record);
    handle.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f);
}

} // namespace

GameInstanceResource::GameInstanceResource(const ResourceDescriptor& descriptor, const Bound* bound)
    : InstanceResource(&descriptor, bound) {}

GameInstanceResource::~GameInstanceResource() {
    // A forced unload can still return early, when a child stayed or the native type keeps the
    // object. The steps below then release what it left behind; after a complete unload they find
    // nothing to do.
    GameInstanceResource::unload(1);
    // A type that kept the object cannot keep it past the record's death.
    forgetScriptObject();
    uncount();
    while (T_ListNode* node = data.notifications.first()) {
        delete node;
    }
    data.gameType.release();
    data.owner.release();
}

void GameInstanceResource::markLoaded() {
    // Counted in once, so that every count out has its match.
    if (!counted) {
        ++res_statistics.liveGameInstances;
        counted = true;
    }
    setLoaded(1);
}

void GameInstanceResource::uncount() {
    if (counted) {
        --res_statistics.liveGameInstances;
        counted = false;
    }
}

GameTypeData* GameInstanceResource::acquireType(uint32_t acquireFlags) {
    ResourceData* typeData = data.gameType.acquire(acquireFlags, 1.0f, 0.0f, 0.0f);
    Resource* type = data.gameType.target();
    // The handle may name a resource of another kind, so the type code is checked before the cast
    // below; callers see such a binding as no type.
    if (typeData == nullptr || type == nullptr || type->type != UC_TGAME) {
        return nullptr;
    }
    return static_cast<GameTypeData*>(typeData);
}

void GameInstanceResource::forgetScriptObject() {
    if (data.scriptObject != nullptr && res_services.setHeldByResource != nullptr) {
        res_services.setHeldByResource(data.scriptObject, 0);
    }
    data.scriptObject = nullptr;
}

void GameInstanceResource::makeObject(GameTypeData* typeData, const char* params,
                                      Instance* existing, bool construct, const char* missingText) {
    ResourceRef handle;
    handle.bind(this);
    if (typeData->nativeType != nullptr && res_services.createInstance != nullptr) {
        // The native half comes first, so it already exists when the script constructor runs
        // below.
        data.nativeInstance = res_services.createInstance(typeData->nativeType, handle, params);
    }
    Instance* object = existing;
    // The machine runs the constructor to completion on a thread of its own.
    if (object == nullptr && construct && typeData->scriptClass != nullptr &&
        res_services.newObject != nullptr) {
        object = res_services.newObject(typeData->scriptClass, id);
    }
    if (object != nullptr) {
        data.scriptObject = object;
        // The collector must not take an object a resource holds.
        if (res_services.setHeldByResource != nullptr) {
            res_services.setHeldByResource(object, 1);
        }
    }
    // One half is enough: a purely native or purely scripted type passes here.
    if (data.nativeInstance == nullptr && data.scriptObject == nullptr) {
        ErrorLog::report(0, missingText);
    }
    if (res_services.registerObject != nullptr) {
        res_services.registerObject(handle);
    }
    handle.release();
}

float GameInstanceResource::load(const void* bytes, float value) {
    (void)value;
    Resource* parent = parentRecord();
    if (parent != nullptr && !parent->isLoaded()) {
        acquire_self(parent);
    }
    // Tested only after the parent's load, so a record that became loaded meanwhile is not read
    // and built a second time.
    if (isLoaded()) {
        detail = 1.0f;
        return detail;
    }
    char params[RES_PARAMS_SIZE] = {};
    float result = data.read(this, params, bytes, dataLength);
    // Runs whatever the read returned: a record whose data was missing or rejected still counts as
    // loaded, with detail 0.0, and a later unload cleans it up. If the read has already marked it,
    // the counted flag keeps the total right.
    markLoaded();
    // Only a game object's data has an owner to hand down.
    if (data.owner.id() == 0 && data.owner.target() == nullptr && parent != nullptr &&
        parent->isInstance() && static_cast<InstanceResource*>(parent)->isGameInstance()) {
        // The parent was loaded above and has settled its own owner by then, so an owner passes
        // down level by level: with A owning B and B holding C, C gets the owner B took from A.
        data.owner.assign(static_cast<GameInstanceResource*>(parent)->data.owner);
    }
    if (data.gameType.id() != 0) {
        if (GameTypeData* typeData = acquireType(0)) {
            markLoaded();
            // Full detail stands while the halves are made, whatever the constructor looks up; the
            // read's own result replaces it at the end.
            detail = 1.0f;
            makeObject(typeData, params, nullptr, true, "load: Undefined GameType Constructor!");
        }
    }
    detail = result;
    return result;
}

int GameInstanceResource::unload(int mode) {
    if (keepsUnreproducable(mode)) {
        return 1;
    }
    bool stayed = false;
    // Children are asked before anything of this object is torn down, since the teardown below
    // deletes them. Mode 0 reaches them as 2 and mode 1 as 3. The loop goes on past a child that
    // stays, so its siblings still get their unload.
    for (Resource* child = firstChild(); child != nullptr; child = child->nextSibling()) {
        if (child->isInstance() && static_cast<InstanceResource*>(child)->isGameInstance() &&
            child->unload(mode | 2) == 1) {
            stayed = true;
            res_engine.touch(this);
        }
    }
    if (stayed) {
        return 1;
    }
    if (!isLoaded()) {
        return 0;
    }
    GameTypeData* typeData = acquireType(0);
    if (typeData != nullptr) {
        // Only a bound type with neither half is an error; an object without
        // a type has nothing to destroy.
        if (typeData->nativeType == nullptr && typeData->scriptClass == nullptr) {
            ErrorLog::report(0, "unload: Undefined GameType Destructor!");
        }
        if (data.nativeInstance != nullptr && typeData->nativeType != nullptr) {
            int destroyed =
                res_services.destroyInstance != nullptr
                    ? res_services.destroyInstance(typeData->nativeType, data.nativeInstance, mode)
                    : 1;
            // Zero means the type refuses; without a destroy service the result is 1 and the
            // unload goes on.
            if (destroyed == 0) {
                // The type keeps the object; a forced unload deletes the
                // record anyway, so the script object is let go.
                if ((mode & 1) != 0) {
                    forgetScriptObject();
                }
                return 1;
            }
        }
    }
    // No refusal is possible from here on. The type handle is released only now because the
    // destroy call needed the type's data.
    data.nativeInstance = nullptr;
    forgetScriptObject();
    data.gameType.release();
    while (T_ListNode* node = data.notifications.first()) {
        delete node;
    }
    data.owner.release();
    data.release();
    // Takes the first child anew each time, as deleting one removes it from the list; this also
    // covers children that are not game objects.
    while (Resource* child = firstChild()) {
        delete child;
    }
    setLoaded(0);
    uncount();
    return 0;
}

int GameInstanceResource::update(float value, T_List* deferred) {
    (void)deferred;
    GameTypeData* typeData = acquireType(0);
    if (typeData == nullptr) {
        return 1;
    }
    // A type with only a script class falls through both branches, as this call has nothing to do
    // for it.
    if (typeData->nativeType != nullptr && data.nativeInstance != nullptr) {
        if (res_services.updateInstance != nullptr) {
            res_services.updateInstance(typeData->nativeType, data.nativeInstance, value);
        }
    } else if (typeData->nativeType == nullptr && typeData->scriptClass == nullptr) {
        ErrorLog::report(0, "unload: Undefined GameType Update method!");
    }
    return 1;
}

Resource* res_make_game_instance(const ResourceDescriptor& descriptor, const Bound* bound,
                                 uint32_t extra) {
    (void)extra;
    return new GameInstanceResource(descriptor, bound);
}
