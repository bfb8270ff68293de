#pragma once

#include <cstdint>

class AnimClip;
class HashTable;
class Skeleton;

// Where one channel of a clip goes on one skeleton: the bone of the channel's
// name (-1: none) and that bone's length, which scales the clip's positions.
struct ChannelBinding {
    std::int32_t bone;
    float length;
};

// The channels of one clip on one skeleton, in channel order.
struct ChannelMap {
    std::int32_t channelCount;
    ChannelBinding* channels;
};

// The channel map of the pair from the animation binding cache
// (ResourceEngine::animationBindingCache), built and stored on the first call
// for the pair: per channel the first bone whose name equals the channel's
// exactly, and the length of that bone's position. The map lives until the
// skeleton or the clip is released or the clip is parsed again. Null without
// a cache or when the map cannot be made. Game thread.
const ChannelMap* rnd_bind_clip(Skeleton* skeleton, AnimClip* clip);
// Drop every stored map of the skeleton (of the clip).
void rnd_unbind_skeleton(const Skeleton* skeleton);
void rnd_unbind_clip(const AnimClip* clip);

// The animation binding cache: a table of that many buckets and entries per
// chunk; null when it cannot be made. Freeing it drops every map it holds.
HashTable* rnd_create_binding_cache(int buckets, int entriesPerChunk);
void rnd_free_binding_cache(HashTable* cache);
// The caches made since the process started, and those not freed yet.
int rnd_binding_caches_made();
int rnd_binding_caches_alive();
