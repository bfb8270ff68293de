#pragma once

#include <cstdint>

class Resource;
class ResourceRef;

// The handles that point at one record, embedded in every Resource. Handles
// are pushed at the front; their order carries no meaning. The record's death
// empties every handle still in the list, so no handle outlives its target's
// address. Game thread only.
class ResourceRefList {
public:
    explicit ResourceRefList(Resource* owner) : owner(owner) {}
    // Empties every handle still in the list.
    ~ResourceRefList();
    ResourceRefList(const ResourceRefList&) = delete;
    ResourceRefList& operator=(const ResourceRefList&) = delete;

    // Pushes ref at the front and makes the owner its target; the caller
    // stores the id. Null is ignored. Result: ref.
    ResourceRef* add(ResourceRef* ref);
    // Unlinks ref, which must be in this list, and zeroes all four of its
    // fields. A handle aimed at another record is left alone.
    void remove(ResourceRef* ref);
    // Zeroes every handle in the list and empties it.
    void clearAll();
    // Writes id into every handle in the list.
    void renumber(uint32_t id);

    ResourceRef* first() const { return firstRef; }
    int count() const;

private:
    Resource* owner;
    ResourceRef* firstRef = nullptr;
};
