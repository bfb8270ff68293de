#pragma once

#include <cstdint>
#include <vector>

class SceneEntry;

// A camera view's index of its shadow entries by (shadow group, light id):
// 32 buckets, the bucket of key k being k AND 31. A bucket in use holds its
// first pair and a slot (one pointer, the pair's shadow entry); further
// pairs of the bucket hang on it as nodes. Nodes and slots come from pools
// of blocks of 32 with free lists, which grow and are reset with the index,
// never shrunk while it lives. Game thread only.
class ShadowIndex {
public:
    static constexpr int kBuckets = 32;
    static constexpr int kBlock = 32;

    ShadowIndex() = default;
    ~ShadowIndex();
    ShadowIndex(const ShadowIndex&) = delete;
    ShadowIndex& operator=(const ShadowIndex&) = delete;

    // The slot of the pair, or null when it is not in the index.
    SceneEntry** find(std::uint32_t key, std::uint32_t lightId);
    // Adds the pair (absent) holding entry: into its bucket when the bucket
    // is free, else as a node after it. The pair's slot, or null when no
    // pool block can be made.
    SceneEntry** insert(std::uint32_t key, std::uint32_t lightId, SceneEntry* entry);
    // Takes the pair out; its slot and node go back to their pools. When the
    // pair sat in the bucket itself, the first chained pair moves into the
    // bucket. Whether the pair was there.
    bool remove(std::uint32_t key, std::uint32_t lightId);
    // Empties every bucket and puts every node and slot back.
    void clear();
    // Pairs in the index.
    int size() const { return count; }

private:
    struct Node {
        std::uint32_t key = 0;
        std::uint32_t lightId = 0;
        SceneEntry** slot = nullptr;
        Node* next = nullptr;
    };
    union Slot {
        SceneEntry* entry;
        Slot* nextFree;
    };

    Node* takeNode();
    SceneEntry** takeSlot();
    void giveSlot(SceneEntry** slot);

    Node buckets[kBuckets];
    std::vector<Node*> nodeBlocks;
    std::vector<Slot*> slotBlocks;
    Node* freeNodes = nullptr;
    Slot* freeSlots = nullptr;
    int count = 0;
};
