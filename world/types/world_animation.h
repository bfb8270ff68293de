#pragma once

#include <cstdint>

class RenderAnimation;
class RenderInstanceData;

// The clip entry of data's own list that token names (an entry's token,
// TOKEN_OTHER); null for a null data, a stale token or one that names
// anything else. Texts and records keep entries by token, since an entry
// dies with its render instance.
RenderAnimation* world_animation_entry(RenderInstanceData* data, int32_t token);

class ResourceRef;

// A new entry of data playing clip at speed with weight 1 (no fades), from
// time 0; its token (TOKEN_OTHER), or 0 when data is null or has no
// skeleton (prepareSkeleton), and then nothing is added.
int32_t world_start_animation(RenderInstanceData* data, const ResourceRef& clip, float speed);
