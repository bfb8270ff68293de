#pragma once

#include "platform/DualList.h"
#include "platform/LogChannel.h"
#include "resources/RequestPool.h"
#include "resources/ResourceLookupCache.h"
#include "resources/ResourcePackage.h"
#include "resources/TreeNode.h"
#include "resources/res_types.h"

#include <cstdint>

struct Bound;
class HashTable;
class Resource;
struct ResourceDescriptor;

// The lists of each type, in link pair 1 of the records.
enum ResourceTypeList {
    RES_LIST_IN_USE = 0,
    RES_LIST_LOADED = 1,
    RES_LIST_UNLOADED = 2,
};

constexpr int RES_PACKAGE_COUNT = 256;

// The single owner of every resource record: the resource tree under the root
// record "nulltype", the package table, the per-type lists that order records
// by last use, the run-time id allocator, the lookup of records by id with its
// cache, and the list of ids looked up in vain (written to "res_ban.log" at
// the end). One static object, res_engine: initialised before every other
// engine, deinitialised last. Game thread only; it takes no lock.
class ResourceEngine {
public:
    ResourceEngine() = default;
    // Deletes what a missing deinit left.
    ~ResourceEngine();
    ResourceEngine(const ResourceEngine&) = delete;
    ResourceEngine& operator=(const ResourceEngine&) = delete;

    // Makes the root record (type 0, id 0, "nulltype", loaded, detail 1.0),
    // the dynamic package, the lookup cache, the log channel and the
    // animation binding cache. Calling it again first deinitialises.
    void init();
    // Writes "res_ban.log" when an id was looked up in vain, closes the
    // packages, deletes what is left of the tree and frees the caches.
    void deinit();
    // Deletes the root record and with it every resource.
    void releaseAll();

    // Lookups. 0 gives null. The type filter t limits the tree search to the
    // root record and the top-level records of type t with their subtrees;
    // 0 searches everything. A record found before comes back from the cache
    // whatever the filter. Every miss is appended to the not-found list.
    // getById first opens the id's package when it is registered and closed.
    Resource* getById(uint32_t id, uint32_t filter);
    Resource* find(uint32_t id, uint32_t filter);

    // Creation. The record of descriptor's type comes from its factory; null
    // for a type without one or a failed allocation. The parent is the given
    // record, else the record of parentId found under the new record's own
    // type (its package opened first when registered and closed), else the
    // root record; the record becomes its last child, is attached to it and
    // (create forms) marked not loaded. The create forms first open the
    // package of id when it is registered and closed.
    Resource* createResource(uint32_t id, uint32_t parentId, const ResourceDescriptor& descriptor,
                             const Bound* bound, uint32_t extra);
    Resource* createChild(uint32_t id, uint32_t parentId, const ResourceDescriptor& descriptor,
                          const Bound* bound, uint32_t extra, Resource* parent);
    Resource* construct(uint32_t parentId, const ResourceDescriptor& descriptor, const Bound* bound,
                        uint32_t extra, Resource* parent);

    // Run-time ids: 0xFFFF0000 | index, the last freed index first, never one
    // that a live record holds. 0 when all 65535 indexes are in use. init
    // starts the range afresh (no record is left then).
    uint32_t allocRuntimeId();
    // Marks a run-time id held by a record that was made with it, so that it
    // is not handed out while the record lives. Records claim their id when
    // they are constructed; other ids are ignored.
    void claimRuntimeId(uint32_t id);
    // Gives a run-time id's index back. Other ids, and ids not in use (never
    // handed out, or given back already), are ignored.
    void freeRuntimeId(uint32_t id);

    // The index of the package named name (letter case ignored), registering
    // it when new. 0xFFFF when its file does not exist, the table is full or
    // the name has RES_PACKAGE_NAME_SIZE characters or more.
    uint32_t registerPackage(const char* name);
    // The dynamic package for run-time ids, else the table entry of the id's
    // index, opened; null when the index is not registered or its package
    // cannot be opened (its file is missing).
    ResourcePackage* packageOf(uint32_t id);
    // The table entry of a registered index as it is (not opened), else null.
    ResourcePackage* packageAt(uint32_t index);
    // The engine id of a package-relative id in the package file name:
    // registers and opens the package and translates the id. 0 when the file
    // does not exist or the id names nothing. Game code names fixed resources
    // this way ("frontend.rpk", 65).
    uint32_t idInPackage(const char* name, uint32_t relative);
    ResourcePackage* dynamicPackage() { return &dynamic; }
    int packageCount() const { return packages; }

    // Marks record used in this frame (world_frame_counter): moves it to the
    // end of its type's in-use list, once per frame.
    void touch(Resource* record);
    // Move record to the end of its type's loaded (unloaded) list; its
    // last-used frame stays.
    void moveToLoaded(Resource* record);
    void moveToUnloaded(Resource* record);
    // Takes record out of whatever type list holds it.
    void unlinkFromTypeList(Resource* record);

    // Loading. A record without data becomes loaded at detail 1.0; a failed
    // one is never loaded again. b = c = 0, or a run-time record, loads inside
    // the call; otherwise one request per record is queued (RIF_IN_LOAD_QUEUE)
    // and finished by a later processLoads. Pool exhaustion skips silently:
    // the record is asked again at its next acquire.
    void requestLoad(Resource* record, float detail, float b, float c);
    // Updates. A game instance with RIF_INSTANTUPDATE, or b = c = 0, is
    // updated at once; other updateable records are queued once
    // (RIF_IN_UPDATE_QUEUE) until their update reports done.
    void queueUpdate(Resource* record, float detail, float b, float c);
    // Once a frame, in this order. Both return 0.
    int processLoads();
    int processUpdates();
    // Run at the end of processUpdates: drops the requested detail of records
    // idle for more than RES_IDLE_FRAMES and unloads the least recently used
    // records of a type over its budget (res_budgets) until it is below its
    // minimum.
    void enforceBudgets();
    RequestPool& loadRequests() { return loadPool; }
    RequestPool& updateRequests() { return updatePool; }

    Resource* root() const;
    // The first record of one of a type's lists, or null; records of one list
    // follow each other through nextInTypeList.
    Resource* firstInList(uint32_t type, int list) const;
    static Resource* nextInTypeList(const Resource* record);

    HashTable* animationBindingCache() const { return bindingCache; }
    const ResourceLookupCache& lookupCache() const { return cache; }
    int notFoundCount() const { return notFoundUsed; }
    uint32_t notFoundAt(int n) const { return notFound[n]; }
    LogChannel& log() { return channel; }

private:
    void recordNotFound(uint32_t id);
    // Opens the package of a package id when it is registered and closed.
    void openPackageOf(uint32_t id);
    void writeBanLog();
    void appendToList(Resource* record, int list);
    void loadNow(Resource* record);
    void finishLoad(ResourceLoadRequest* request);
    void unloadOverBudget(uint32_t type);
    void resetRuntimeIds();
    bool pushFreeIndex(uint32_t index);

    // State of each run-time index: in use by a record, listed as free.
    static constexpr uint8_t RUNTIME_ID_IN_USE = 0x1;
    static constexpr uint8_t RUNTIME_ID_LISTED = 0x2;

    LogChannel channel;
    bool initialised = false;
    DualList typeLists[RES_TYPE_COUNT][3];
    uint16_t* freeIds = nullptr;
    int freeIdCount = 0;
    int freeIdCapacity = 0;
    uint32_t nextFreshId = 1;
    uint8_t runtimeIdState[0x10000] = {};
    int packages = 0;
    ResourcePackage dynamic;
    ResourcePackage packageTable[RES_PACKAGE_COUNT];
    ResourceLookupCache cache;
    uint32_t* notFound = nullptr;
    int notFoundUsed = 0;
    int notFoundCapacity = 0;
    HashTable* bindingCache = nullptr;
    RequestPool loadPool;
    RequestPool updatePool;
    // Last, so a static teardown deletes the records while the rest still stands.
    TreeRoot tree;
};

extern ResourceEngine res_engine;
