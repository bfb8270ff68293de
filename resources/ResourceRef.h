#pragma once

#include "resources/Resource.h"

#include <cstdint>

class ResourceData;

// Acquire flags of ResourceRef::acquire and Resource::acquire.
enum AcquireFlag : uint32_t {
    ACQ_EXACT = 1u << 0,     // acquire this very resource
    ACQ_NOUPDATE = 1u << 29, // queue no update of the resource
    ACQ_NOLOAD = 1u << 30,   // neither request a load nor mark the resource used
    ACQ_SELF = 1u << 31,     // acquire this very resource
};

// The handle through which every record refers to a resource: the target's id
// and, once looked up, a cached pointer to it. A bound handle is linked into
// its target's reference list, so the target's death empties it (id 0, target
// null) and it can be set or bound again at once. A handle may carry an id it
// has not looked up yet (unresolved); it is resolved lazily at its next use.
//
// States: empty (id 0), unresolved (id, no target), bound (id and target). A
// bound handle is fresh while its target still carries its id; a stale one is
// looked up again. A run-time id (RES_RUNTIME_ID_BASE and up) that is not found
// is dropped, since run-time ids are reused; a package id that is not found is
// kept and looked up again at every use, until its package can serve it.
// Game thread only.
class ResourceRef {
public:
    ResourceRef() = default;
    ~ResourceRef() { release(); }
    ResourceRef(const ResourceRef&) = delete;
    ResourceRef& operator=(const ResourceRef&) = delete;

    // Releases the handle and looks id up without type filter; found: binds
    // to it, not found: the handle stays empty. 0 only empties the handle.
    Resource* set(uint32_t id);
    // As set, with the type filter of ResourceEngine::find.
    Resource* setOfType(uint32_t id, uint32_t type);
    // Releases the handle and stores id unresolved, without a lookup: it is
    // looked up at the handle's first use (its record may not exist yet).
    void setId(uint32_t id) {
        release();
        refId = id;
    }
    // Binds to record (copying its id) unless it already is the target; null
    // empties the handle.
    void bind(Resource* record);
    // Designates what other designates: its target, else a lookup of its id,
    // else nothing.
    void assign(const ResourceRef& other);
    // Unlinks the handle from its target and zeroes all four fields.
    void release();

    // The target without any load request. The fresh case costs one test and
    // one comparison; the others look the id up again.
    Resource* getResource(uint32_t flags = 0) {
        if (targetRecord != nullptr) {
            if (targetRecord->id == refId) {
                return targetRecord;
            }
            return reresolve(flags);
        }
        if (refId != 0) {
            return resolve(flags);
        }
        return nullptr;
    }
    // Looks the id of an unresolved handle up and binds to what it finds; a
    // run-time id that is not found is cleared, a package id kept.
    Resource* resolve(uint32_t flags = 0);
    // Looks the id of a stale handle up again and moves to what it finds; a
    // run-time id that is not found empties the handle, a package id leaves
    // it exactly as it was.
    Resource* reresolve(uint32_t flags = 0);
    // Resolves the handle and acquires the target (Resource::acquire with
    // ACQ_SELF added): its data object once it is loaded, else null. An empty
    // handle gives null without a lookup.
    ResourceData* acquire(uint32_t flags, float detail, float b, float c);

    // Game-side operations on the target. Each resolves the handle first
    // (getResource, no load request) and gives its failure result when it
    // does not resolve.

    // Binds out (when given) to the target's parent, emptied when it has
    // none. Result: the parent's id; 0 when unresolved.
    uint32_t getParent(ResourceRef* out);
    // Binds out (when given) to the root instance of the target's world
    // tree. Result: its id; 0 when unresolved or without a root.
    uint32_t getWorldTreeRoot(ResourceRef* out);
    // Bind out to the target's first child, or to the next sibling of the
    // target; out stays as it was when there is none (or the handle does not
    // resolve). Result: out's id.
    uint32_t getFirstChild(ResourceRef& out);
    uint32_t getNextChild(ResourceRef& out);
    // OR mask into the target's RIF_ flags, or clear its bits. Result: the
    // new flags; 0 when unresolved.
    uint32_t setFlags(uint32_t mask);
    uint32_t clearFlags(uint32_t mask);
    // The target's requested detail; 0.0 when unresolved.
    float getRequestedDetail();
    // Moves the target under newParent: a game object through its native
    // type's setParent; a physics or render instance as Resource::moveUnder
    // does (a parent that is the target or below it is refused). Result 1
    // when done; 0 for an empty or unresolved parent or target, a refusal,
    // and any other type.
    int setParent(ResourceRef& newParent);
    // Refits the target's world-tree bound from its physics children and
    // moves it up the world tree to the first node holding it.
    void updateBounds();
    // Preloads the target at full detail; for an object render type also its
    // mesh and each of its textures, at detail, queued for a later frame when
    // queue is not 0.
    void cache(int queue, float detail);
    // A mesh, texture or object render type source: this handle is bound to
    // a new private copy of it, result 1. Any other source (or a copy that
    // cannot be made): this handle designates what the source designates,
    // result 0.
    int duplicate(ResourceRef& source);
    // Write the target texture as a JPEG file, or the target mesh (built
    // first) as a mesh file: the writer's result; 0 and nothing written for
    // another type, an empty name or a file that cannot be made.
    int saveTexture(const char* fileName);
    int saveMesh(const char* fileName);
    // Queues the target game object for destruction. 1 when queued; 0 when
    // unresolved.
    int destroy();

    uint32_t id() const { return refId; }
    Resource* target() const { return targetRecord; }
    ResourceRef* previous() const { return previousRef; }
    ResourceRef* next() const { return nextRef; }

private:
    friend class ResourceRefList;
    // Links into record's list and takes its id; the handle must be unlinked.
    void link(Resource* record);

    ResourceRef* previousRef = nullptr;
    ResourceRef* nextRef = nullptr;
    uint32_t refId = 0;
    Resource* targetRecord = nullptr;
};
