/*
 * Starts and stops the resource engine and tears down the resource tree. init builds the root
 * record, dynamic package, request pools, lookup cache, log channel and binding cache; deinit
 * takes them down in an order that keeps each part alive while others still need it. Both deinit
 * and the destructor go through releaseAll, which unloads game objects before it deletes any
 * record.
 */
#include "resources/ResourceEngine.h"

#include "platform/sys_memory.h"
#include "resources/GameInstanceResource.h"
#include "resources/GameTypeData.h"
#include "resources/Resource.h"
#include "resources/ResourceServices.h"

ResourceEngine res_engine;

namespace {

constexpr int kBindingCacheBuckets = 100;
constexpr int kBindingCacheEntriesPerChunk = 100;

} // namespace

ResourceEngine::~ResourceEngine() {
    releaseAll();
    // deinit does not free the list of free ids, so it is freed here.
    sys_free(freeIds);
    sys_free(notFound);
}

void ResourceEngine::init() {
    if (initialised) {
        deinit();
    }
    initialised = true;
    // Done before the first record is constructed, because constructors claim run-time ids.
    resetRuntimeIds();

    ResourceDescriptor descriptor;
    descriptor.alias = "nulltype";
    Resource* record = new Resource(&descriptor);
    if (record != nullptr) {
        tree.append(record);
        record->setLoaded(1);
        // setLoaded does not raise the detail, and acquireNearest accepts only records above
        // detail 0, so the root needs this to serve as a loaded ancestor.
        record->detail = 1.0f;
    }

    dynamic.init(RES_NO_PACKAGE, "");
    packages = 0;

    loadPool.init(RES_LOAD_REQUESTS);
    updatePool.init(RES_UPDATE_REQUESTS);

    cache.init();
    notFoundUsed = 0;

    channel.open("ResourceEngine");
    channel.write("Engine initialized...\n");

    bindingCache = nullptr;
    // The service is optional; without it the binding cache stays null.
    if (res_services.createAnimationBindingCache != nullptr) {
        bindingCache = res_services.createAnimationBindingCache(kBindingCacheBuckets,
                                                                kBindingCacheEntriesPerChunk);
    }
}

void ResourceEngine::deinit() {
    if (!initialised) {
        return;
    }
    channel.write("Engine exiting...\n");

    // The log is written while the list of missed ids still exists.
    if (notFoundUsed > 0) {
        writeBanLog();
    }
    sys_free(notFound);
    notFound = nullptr;
    notFoundUsed = 0;
    notFoundCapacity = 0;

    dynamic.close();
    for (int i = 0; i < packages; ++i) {
        packageTable[i].close();
    }
    packages = 0;

    // Outstanding reads are cancelled before their requests go.
    loadPool.release();
    updatePool.release();
    releaseAll();
    if (bindingCache != nullptr && res_services.freeAnimationBindingCache != nullptr) {
        res_services.freeAnimationBindingCache(bindingCache);
    }
    bindingCache = nullptr;
    cache.freeNodes();

    channel.write("Engine deinit...\n");
    channel.close();
    initialised = false;
}

namespace {

// Unloads every game object below record, children before their parent,
// whose native half its type can destroy. The type's own half goes with the
// type's record, so such objects must go while every type still stands.
void unload_game_objects(Resource* record) {
    for (Resource* child = record->firstChild(); child != nullptr; child = child->nextSibling()) {
        unload_game_objects(child);
    }
    auto* object = dynamic_cast<GameInstanceResource*>(record);
    // An object without a native half has nothing to destroy, but its children have been visited
    // by now.
    if (object == nullptr || object->data.nativeInstance == nullptr) {
        return;
    }
    GameTypeData* type = object->acquireType(0);
    if (type != nullptr && type->nativeType != nullptr) {
        // Mode 1 is a forced unload; keepsUnreproducable holds back only unforced ones.
        object->unload(1);
    }
}

} // namespace

void ResourceEngine::releaseAll() {
    // This pass covers the whole tree before the first deletion, since deleting a type's record
    // early would leave its objects without the type that destroys them.
    for (Resource* record = root(); record != nullptr; record = record->nextSibling()) {
        unload_game_objects(record);
    }
    // Deleting the root deletes its children with it, and so the whole subtree.
    if (TreeNode* record = tree.first()) {
        delete record;
    }
}

Resource* ResourceEngine::root() const {
    return static_cast<Resource*>(tree.first());
}
