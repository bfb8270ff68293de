#pragma once

#include "resources/ResourceRef.h"

#include <cstdint>

// The engine's cache of the 32 most recently found records, so that repeated
// lookups of the same ids do not walk the tree. Each node holds a handle; a
// node whose record died reads id 0 and is recycled by the next walk. Active
// nodes run from most to least recently used. Game thread only.
class ResourceLookupCache {
public:
    static constexpr int kNodes = 32;

    ResourceLookupCache() = default;
    ~ResourceLookupCache() { freeNodes(); }
    ResourceLookupCache(const ResourceLookupCache&) = delete;
    ResourceLookupCache& operator=(const ResourceLookupCache&) = delete;

    // Allocates the nodes, all idle. Result 0, or -1 when they cannot be
    // allocated (the cache then holds nothing).
    int init();
    // Releases every handle and frees the nodes.
    void freeNodes();

    // Walks the active nodes from the front: dead ones are moved to the end
    // of the idle list; the one holding id moves to the front and, when its
    // handle is fresh, gives the record. Null otherwise.
    Resource* lookup(uint32_t id);
    // Binds an idle node (or, with none, the least recently used one) to
    // record and puts it at the front.
    void insert(Resource* record);

    // Number of active nodes (dead ones not yet recycled included).
    int activeCount() const;
    // Whether ref is the handle of one of the cache's nodes.
    bool owns(const ResourceRef* ref) const;
    // The record held by the n-th active node from the front, or null.
    Resource* activeAt(int n) const;

private:
    struct Node {
        ResourceRef ref;
        Node* previous = nullptr;
        Node* next = nullptr;
    };
    struct Chain {
        Node* first = nullptr;
        Node* last = nullptr;
        void pushFront(Node* node);
        void pushBack(Node* node);
        void remove(Node* node);
    };

    Node* nodes = nullptr;
    Chain active;
    Chain idle;
};
