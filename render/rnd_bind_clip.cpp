/*
 * Matches the channels of an animation clip to the bones of a skeleton and caches the result for
 * each pair. A call first looks the pair up with a temporary key; on a miss it builds the map,
 * stores it under a new key and links that key into the list binding_keys. The cache is searched
 * by the full pair, so dropping everything for one skeleton or one clip walks that list instead.
 * The list and the counters are shared without a lock, so calls must not overlap.
 */
#include "render/rnd_bind_clip.h"

#include "platform/T_List.h"
#include "platform/Vector3.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "render/AnimClip.h"
#include "render/HashTable.h"
#include "render/Skeleton.h"
#include "resources/ResourceEngine.h"

#include <cstdint>

namespace {

// The key of one (skeleton, clip) pair, also an element of the list of all
// stored keys, which is how a dying skeleton or clip finds its maps.
class BindingKey : public HashKey, public T_ListNode {
public:
    BindingKey(const Skeleton* s, const AnimClip* c) : skeleton(s), clip(c) {}

    std::size_t hash() const override {
        // Hash and equality use the addresses alone, so the maps of a skeleton or clip must be
        // dropped before its memory is reused, or a new object could match an old key.
        return reinterpret_cast<std::uintptr_t>(skeleton) ^ reinterpret_cast<std::uintptr_t>(clip);
    }
    bool equals(const HashKey& other) const override {
        const auto& key = static_cast<const BindingKey&>(other);
        return key.skeleton == skeleton && key.clip == clip;
    }

    const Skeleton* skeleton;
    const AnimClip* clip;
};

T_List binding_keys;
int caches_made = 0;
int caches_alive = 0;

void free_map(void* value) {
    auto* map = static_cast<ChannelMap*>(value);
    if (map != nullptr) {
        sys_free(map->channels);
        sys_free(map);
    }
}

ChannelMap* build_map(const Skeleton& skeleton, const AnimClip& clip) {
    auto* map = static_cast<ChannelMap*>(sys_alloc(sizeof(ChannelMap)));
    if (map == nullptr) {
        return nullptr;
    }
    map->channelCount = clip.channelCount;
    map->channels = nullptr;
    if (clip.channelCount > 0) {
        map->channels = static_cast<ChannelBinding*>(
            sys_alloc(clip.channelCount * static_cast<int>(sizeof(ChannelBinding))));
        if (map->channels == nullptr) {
            sys_free(map);
            return nullptr;
        }
    }
    for (int c = 0; c < clip.channelCount; ++c) {
        ChannelBinding& binding = map->channels[c];
        binding.bone = skeleton.findBone(clip.names[c]);
        binding.length = 0.0f;
        // A channel without a bone keeps length 0. Otherwise row 3 holds the bone's position: (3,
        // 4, 0) gives 5.
        if (binding.bone >= 0) {
            Vector3 position;
            skeleton.bones[binding.bone].file.getRow(3, position);
            binding.length = position.length();
        }
    }
    return map;
}

// Removes and frees the maps of every key that matches.
template <typename Match>
void unbind_where(Match match) {
    HashTable* cache = res_engine.animationBindingCache();
    T_ListNode* node = binding_keys.first();
    while (node != nullptr) {
        // Read before the removal, which destroys the node.
        T_ListNode* next = node->next();
        auto* key = static_cast<BindingKey*>(node);
        if (match(*key)) {
            // Removal deletes the stored key, which leaves the list.
            free_map(cache != nullptr ? cache->remove(*key) : nullptr);
        }
        node = next;
    }
}

} // namespace

const ChannelMap* rnd_bind_clip(Skeleton* skeleton, AnimClip* clip) {
    HashTable* cache = res_engine.animationBindingCache();
    if (cache == nullptr || skeleton == nullptr || clip == nullptr) {
        return nullptr;
    }
    BindingKey probe(skeleton, clip);
    if (void* found = cache->find(probe)) {
        return static_cast<const ChannelMap*>(found);
    }
    ChannelMap* map = build_map(*skeleton, *clip);
    auto* key = new BindingKey(skeleton, clip);
    // The key joins the list only after a successful insert, so the list names stored pairs only.
    // On failure both objects still belong to this call and are freed here.
    if (map == nullptr || key == nullptr || cache->insert(key, map) < 0) {
        free_map(map);
        delete key;
        return nullptr;
    }
    binding_keys.append(key);
    return map;
}

void rnd_unbind_skeleton(const Skeleton* skeleton) {
    unbind_where([skeleton](const BindingKey& key) { return key.skeleton == skeleton; });
}

void rnd_unbind_clip(const AnimClip* clip) {
    unbind_where([clip](const BindingKey& key) { return key.clip == clip; });
}

HashTable* rnd_create_binding_cache(int buckets, int entriesPerChunk) {
    auto* cache = new HashTable(buckets, entriesPerChunk);
    if (cache != nullptr) {
        ++caches_made;
        ++caches_alive;
    }
    return cache;
}

void rnd_free_binding_cache(HashTable* cache) {
    T_ListNode* node = binding_keys.first();
    while (node != nullptr) {
        T_ListNode* next = node->next();
        auto* key = static_cast<BindingKey*>(node);
        // The table holds the maps as untyped pointers, so their two allocations are freed here,
        // before the table itself goes.
        free_map(cache->remove(*key));
        node = next;
    }
    delete cache;
    --caches_alive;
}

int rnd_binding_caches_made() {
    return caches_made;
}

int rnd_binding_caches_alive() {
    return caches_alive;
}
