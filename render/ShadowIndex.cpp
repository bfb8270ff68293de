/*
 * A small hash table from a pair of numbers to a shadow entry, with the first pair of a bucket
 * held in place and the others chained behind it. An entry pointer lives in a slot apart from its
 * node, so the slot's address holds until the pair is removed or the index is cleared, even when
 * its node moves. The index owns its pool blocks but not the entries, which it does not delete.
 */
#include "render/ShadowIndex.h"

#include <new>

ShadowIndex::~ShadowIndex() {
    for (Node* block : nodeBlocks) {
        delete[] block;
    }
    for (Slot* block : slotBlocks) {
        delete[] block;
    }
}

ShadowIndex::Node* ShadowIndex::takeNode() {
    if (freeNodes == nullptr) {
        // Running out of memory shows as a null return, which insert passes on to its caller.
        Node* block = new (std::nothrow) Node[kBlock];
        if (block == nullptr) {
            return nullptr;
        }
        nodeBlocks.push_back(block);
        for (int n = 0; n < kBlock; ++n) {
            block[n].next = freeNodes;
            freeNodes = &block[n];
        }
    }
    Node* node = freeNodes;
    // The list head must move on before the reset below wipes the node's next pointer.
    freeNodes = node->next;
    *node = Node{};
    return node;
}

SceneEntry** ShadowIndex::takeSlot() {
    if (freeSlots == nullptr) {
        Slot* block = new (std::nothrow) Slot[kBlock];
        if (block == nullptr) {
            return nullptr;
        }
        slotBlocks.push_back(block);
        for (int n = 0; n < kBlock; ++n) {
            block[n].nextFree = freeSlots;
            freeSlots = &block[n];
        }
    }
    Slot* slot = freeSlots;
    freeSlots = slot->nextFree;
    slot->entry = nullptr;
    return &slot->entry;
}

void ShadowIndex::giveSlot(SceneEntry** slot) {
    // The entry is a member of the union, so its address is also the address of the slot. Linking
    // the slot into the free list overwrites the entry pointer.
    Slot* free = reinterpret_cast<Slot*>(slot);
    free->nextFree = freeSlots;
    freeSlots = free;
}

SceneEntry** ShadowIndex::find(std::uint32_t key, std::uint32_t lightId) {
    // The light id plays no part in choosing the bucket: keys 5 and 37 both land in bucket 5 under
    // any light, so the search compares both numbers.
    Node* bucket = &buckets[key & (kBuckets - 1)];
    // An empty bucket has no chain either, because remove refills the bucket from its chain.
    if (bucket->slot == nullptr) {
        return nullptr;
    }
    for (Node* node = bucket; node != nullptr; node = node->next) {
        if (node->key == key && node->lightId == lightId) {
            return node->slot;
        }
    }
    return nullptr;
}

SceneEntry** ShadowIndex::insert(std::uint32_t key, std::uint32_t lightId, SceneEntry* entry) {
    Node* bucket = &buckets[key & (kBuckets - 1)];
    Node* node = bucket;
    if (bucket->slot != nullptr) {
        node = takeNode();
        if (node == nullptr) {
            return nullptr;
        }
    }
    SceneEntry** slot = takeSlot();
    if (slot == nullptr) {
        // The node goes back to its pool, but a bucket is not a pool node and must stay out of it.
        // Nothing has been stored yet, so a failed insert leaves the index as it was.
        if (node != bucket) {
            node->next = freeNodes;
            freeNodes = node;
        }
        return nullptr;
    }
    *slot = entry;
    node->key = key;
    node->lightId = lightId;
    node->slot = slot;
    if (node != bucket) {
        node->next = bucket->next;
        bucket->next = node;
    }
    ++count;
    return slot;
}

bool ShadowIndex::remove(std::uint32_t key, std::uint32_t lightId) {
    Node* bucket = &buckets[key & (kBuckets - 1)];
    if (bucket->slot == nullptr) {
        return false;
    }
    Node* previous = nullptr;
    for (Node* node = bucket; node != nullptr; previous = node, node = node->next) {
        if (node->key != key || node->lightId != lightId) {
            continue;
        }
        // The slot is given back first, since moving a chained pair into the bucket overwrites the
        // pointer to it.
        giveSlot(node->slot);
        --count;
        Node* freed = node;
        if (node == bucket) {
            Node* first = bucket->next;
            if (first == nullptr) {
                *bucket = Node{};
                return true;
            }
            // The first chained pair moves into the bucket.
            *bucket = *first;
            // The bucket now holds a copy of the chained node, including its next link, so that
            // node is the one to free.
            freed = first;
        } else {
            previous->next = node->next;
        }
        freed->next = freeNodes;
        freeNodes = freed;
        return true;
    }
    return false;
}

void ShadowIndex::clear() {
    for (Node& bucket : buckets) {
        bucket = Node{};
    }
    // The old free lists are dropped and built again from whole blocks, so each node and slot is
    // listed once, whether it was in use or free.
    freeNodes = nullptr;
    freeSlots = nullptr;
    for (Node* block : nodeBlocks) {
        for (int n = 0; n < kBlock; ++n) {
            block[n].next = freeNodes;
            freeNodes = &block[n];
        }
    }
    for (Slot* block : slotBlocks) {
        for (int n = 0; n < kBlock; ++n) {
            block[n].nextFree = freeSlots;
            freeSlots = &block[n];
        }
    }
    count = 0;
}
