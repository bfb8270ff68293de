/*
 * A small cache of recently found records with a fixed number of nodes. Each node sits in one of
 * two chains: active, ordered from most to least recently used, or idle. lookup moves a hit to the
 * front and returns nodes with an empty reference to idle; insert takes an idle node or reuses the
 * last active one. init has to run before anything can be stored.
 */
#include "resources/ResourceLookupCache.h"

void ResourceLookupCache::Chain::pushFront(Node* node) {
    node->previous = nullptr;
    node->next = first;
    if (first != nullptr) {
        first->previous = node;
    } else {
        last = node;
    }
    first = node;
}

void ResourceLookupCache::Chain::pushBack(Node* node) {
    node->next = nullptr;
    node->previous = last;
    if (last != nullptr) {
        last->next = node;
    } else {
        first = node;
    }
    last = node;
}

// The node must be in this chain: a missing neighbour is taken to mean that the node is the
// chain's first or last, and that end is moved.
void ResourceLookupCache::Chain::remove(Node* node) {
    if (node->previous != nullptr) {
        node->previous->next = node->next;
    } else {
        first = node->next;
    }
    if (node->next != nullptr) {
        node->next->previous = node->previous;
    } else {
        last = node->previous;
    }
    node->previous = nullptr;
    node->next = nullptr;
}

int ResourceLookupCache::init() {
    // Makes a repeated init start over with an empty cache.
    freeNodes();
    nodes = new Node[kNodes];
    if (nodes == nullptr) {
        return -1;
    }
    for (int i = 0; i < kNodes; ++i) {
        idle.pushBack(&nodes[i]);
    }
    return 0;
}

void ResourceLookupCache::freeNodes() {
    delete[] nodes;
    nodes = nullptr;
    // The chains point into the deleted array, so they are emptied with it.
    active = Chain();
    idle = Chain();
}

Resource* ResourceLookupCache::lookup(uint32_t id) {
    Node* node = active.first;
    while (node != nullptr) {
        // Saved first because moving the node to idle clears its next link.
        Node* following = node->next;
        // The reference no longer names a record, so the node is cleared on the way past and can
        // be reused.
        if (node->ref.id() == 0) {
            node->ref.release();
            active.remove(node);
            idle.pushBack(node);
        } else if (node->ref.id() == id) {
            active.remove(node);
            active.pushFront(node);
            // Only the fresh case: a stale node would look the same id up
            // again through this very cache.
            Resource* record = node->ref.target();
            if (record != nullptr && record->id == id) {
                return record;
            }
            // The node stays active. The caller then searches the tree, and a record it inserts
            // goes in front of this node, so the next lookup meets the new one first.
            return nullptr;
        }
        node = following;
    }
    return nullptr;
}

void ResourceLookupCache::insert(Resource* record) {
    Node* node = idle.first;
    if (node != nullptr) {
        idle.remove(node);
    } else {
        // All nodes are in use, so the least recently used one is taken over. Both chains are
        // empty only without nodes, and then nothing is cached.
        node = active.last;
        if (node == nullptr) {
            return;
        }
        active.remove(node);
    }
    node->ref.bind(record);
    active.pushFront(node);
}

int ResourceLookupCache::activeCount() const {
    int count = 0;
    for (Node* node = active.first; node != nullptr; node = node->next) {
        ++count;
    }
    return count;
}

// Counts from the most recently used entry. Null past the end, or when the entry's reference has
// no target; the order is left as it is.
Resource* ResourceLookupCache::activeAt(int n) const {
    Node* node = active.first;
    for (int i = 0; node != nullptr && i < n; ++i) {
        node = node->next;
    }
    return node != nullptr ? node->ref.target() : nullptr;
}

// Compares addresses, so it tells whether this very reference is part of a cache node, idle or
// active, not whether its record is cached.
bool ResourceLookupCache::owns(const ResourceRef* ref) const {
    for (int i = 0; nodes != nullptr && i < kNodes; ++i) {
        if (&nodes[i].ref == ref) {
            return true;
        }
    }
    return false;
}
