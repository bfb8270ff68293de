#pragma once

#include "resources/ResourceDescriptor.h"
#include "resources/ResourceRefList.h"
#include "resources/TreeNode.h"

#include <cstdint>

class ResourceData;
class ResourceRef;
class T_List;

// Resource ids: the high 16 bits name a package in the engine's table, the
// low 16 bits the resource inside it; 0 is none. Ids from this base up belong
// to records created at run time.
constexpr uint32_t RES_RUNTIME_ID_BASE = 0xFFFF0000u;

inline bool res_is_runtime_id(uint32_t id) {
    return id >= RES_RUNTIME_ID_BASE;
}

// Bits of Resource::state.
enum ResourceState : uint32_t {
    RES_STATE_LOADED = 1u << 0,
    RES_STATE_LOAD_FAILED = 1u << 28,
};

// Results of the acquire operations: bit 31 set is a failure.
constexpr int RES_ACQUIRE_OK = 0;
constexpr int RES_ACQUIRE_NONE = static_cast<int>(0x80000000u);       // no loaded ancestor
constexpr int RES_ACQUIRE_NOT_LOADED = static_cast<int>(0x80000001u); // the record is not loaded

// Room a dump text may need, terminator included.
constexpr int RES_DUMP_SIZE = 2048;
// Longest alias a record keeps.
constexpr int RES_ALIAS_LENGTH = 31;

// The base of every resource record: a node of the one resource tree, owned by
// the ResourceEngine with its whole subtree. Records are made by
// ResourceEngine::construct through their type's factory and die with their
// parent or when deleted; a record's death empties every handle to it and
// returns a run-time id to the engine. Fields are read by every subsystem;
// change the id only through reassignId, which keeps the handles in step.
// Game thread only.
class Resource : public TreeNode {
public:
    // Copies type, id, flags, data place and alias (its first 31 characters)
    // from descriptor; no descriptor gives id 0 and no flags. Counts one more
    // live record.
    explicit Resource(const ResourceDescriptor* descriptor);
    // Returns a run-time id to the engine, frees owned data bytes of a run-time
    // record and the alias, empties every handle to the record, then deletes
    // the children and unlinks the record from the tree and its type list.
    ~Resource() override;

    // The operations every type may override, in slot order.
    virtual int isProgressive() { return 0; }
    virtual float nextLevelDetail() { return 0.0f; }
    virtual float maxDetail() { return 1.0f; }
    // The data object (typed resources return it whatever the detail).
    virtual ResourceData* getData(float detail);
    virtual int isInstance() { return 0; }
    virtual int isUpdateable() { return 0; }
    // Within one frame the highest request counts; the first request of a new
    // frame replaces the old value.
    virtual void requestDetail(float detail);
    // Run whenever the record is linked under parent.
    virtual void attach(Resource* parent);
    virtual void setWorldTreeRoot(const ResourceRef& root);
    virtual ResourceRef* getWorldTreeRootRef() { return nullptr; }
    virtual int unload(int mode);
    // Writes the record's one-line description; text has RES_DUMP_SIZE bytes.
    virtual void dump(char* text);
    // Writes the empty text.
    virtual void getText(char* text);
    // Loads from the data bytes; the detail reached.
    virtual float load(const void* data, float detail);
    // Result 1 when done.
    virtual int update(float detail, T_List* deferred);

    // A loaded copy of this record under the same parent, with a run-time id,
    // RIF_UNREPRODUCABLE, the same type, flags, alias, bound and detail; null
    // when no id is left or the type's data does not copy (only meshes,
    // textures and object render types copy), which leaves no record.
    Resource* clone();
    // Sets the loaded bit and moves the record to the end of its type's loaded
    // or unloaded list; unloading also zeroes the detail.
    void setLoaded(int loaded);
    // The record takes id and loses its package data (offset and length 0);
    // every handle to it takes the new id and stays fresh. Since nothing can
    // be read again for it, it becomes RIF_UNREPRODUCABLE. 0 changes nothing.
    void reassignId(uint32_t newId);
    // Attaches every child to this record again, depth first; used after a
    // subtree moved to another world tree.
    void reattachChildren();
    // Moves the record to the end of parent's children; under another world
    // tree it is attached there with its whole subtree. Moving to the current
    // parent changes nothing, not even the place among the siblings. A parent
    // that is the record or lies below it is refused: the move would cut a
    // cycle out of the tree, which every tree walk would loop on. Result 1
    // when the record is under parent, 0 when refused.
    int moveUnder(Resource* parent);

    // Acquiring (flags: ACQ_*). Asks for the detail (game instances excepted),
    // then takes the record itself (ACQ_EXACT or ACQ_SELF) or the nearest
    // loaded record on the way up; its data object, stored with the record in
    // out (when not null), or null. b = c = 0 loads inside the call, anything
    // else queues the read for a later frame.
    ResourceData* acquire(Resource** out, uint32_t acquireFlags, float value, float b, float c);
    // acquire with ACQ_SELF forced.
    ResourceData* acquireData(uint32_t acquireFlags, float value, float b, float c);
    // The record itself: loads it when it is not loaded or below its requested
    // detail, queues its update, lets a progressive record change levels, and
    // marks it used. RES_ACQUIRE_OK and out = this when loaded, else
    // RES_ACQUIRE_NOT_LOADED and out = null. acquireExact is the same.
    int acquireSelf(Resource** out, uint32_t acquireFlags, float value, float b, float c);
    int acquireExact(Resource** out, uint32_t acquireFlags, float value, float b, float c);
    // The nearest record from this one up that is loaded above detail 0,
    // asking each one on the way to load; RES_ACQUIRE_NONE and out = null when
    // the walk ends (no parent, or a detail factor of 0) without one.
    int acquireNearest(Resource** out, uint32_t acquireFlags, float value, float b, float c);

    Resource* parentRecord() const { return static_cast<Resource*>(parentNode()); }
    Resource* firstChild() const { return static_cast<Resource*>(firstChildNode()); }
    Resource* nextSibling() const { return static_cast<Resource*>(nextSiblingNode()); }
    bool isLoaded() const { return (state & RES_STATE_LOADED) != 0; }

    ResourceRefList references;
    uint32_t type = 0;
    uint32_t id = 0;
    uint32_t flags = 0;
    // Package records: byte offset of the data in the package file; run-time
    // records: address of bytes the record owns.
    uintptr_t dataOffset = 0;
    uint32_t dataLength = 0;
    float detailFactor = 1.0f;
    char* alias = nullptr; // owned, 32 bytes, or null
    uint32_t state = 0;
    float detail = 0.0f;
    float requestedDetail = 0.0f;
    uint32_t lastUsed = 0;
    uint32_t requestFrame = 0;

protected:
    // A progressive record whose detail differs from wanted asks to load
    // again: to reach it, or to drop to fewer levels.
    void adjustLevels(float wanted, float b, float c);
    // The fixed part of the dump, without any bounds; returns the end of the text.
    char* dumpBase(char* text);
    // Whether an unload in mode keeps the record: an unforced one (bit 0 clear)
    // of a record that cannot be made again, which it touches as used.
    bool keepsUnreproducable(int mode);
};
