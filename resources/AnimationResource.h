#pragma once

#include "resources/Resource.h"
#include "resources/ResourceData.h"

#include <cstdint>

class AnimClip;
struct Bound;

// The data object of an animation: the clip the renderer parsed (owned).
class AnimationData : public ResourceData {
public:
    AnimationData() = default;
    ~AnimationData() { dropClip(); }
    AnimationData(const AnimationData&) = delete;
    AnimationData& operator=(const AnimationData&) = delete;

    // Releases and deletes the clip.
    void dropClip();
    // The clip's duration in seconds; 0 without a clip.
    float duration() const;

    std::uint32_t reserved = 0;
    AnimClip* clip = nullptr;
};

// An animation (UC_ANIMATION): one clip read from the clip file of its
// "sourcefile" line (a later line's clip replaces the earlier one). Loads at
// 1.0 when a clip was parsed, else 0.0. Game thread only.
class AnimationResource : public Resource {
public:
    explicit AnimationResource(const ResourceDescriptor& descriptor);
    ~AnimationResource() override;

    ResourceData* getData(float) override { return &data; }
    int unload(int mode) override;
    float load(const void* bytes, float value) override;

    AnimationData data;
};

// The data of the animation the handle names, acquired with flags (ACQ_SELF
// added), detail 1.0 and c; null while not loaded and for other records.
AnimationData* res_acquire_animation(ResourceRef& handle, std::uint32_t flags, float c);

// The factory of UC_ANIMATION.
Resource* res_make_animation(const ResourceDescriptor& descriptor, const Bound* bound,
                             std::uint32_t extra);
