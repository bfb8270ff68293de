#pragma once

#include "platform/DualList.h"
#include "resources/Resource.h"
#include "resources/ResourceData.h"

#include <cstdint>

struct Bound;

// The data object of a sound mixer: its list of entries, which nothing fills.
class SoundMixerData : public ResourceData {
public:
    uint32_t reserved = 0;
    DualList entries;
};

// A sound mixer (UC_SOUNDMIXER), a record the render system keeps in its
// sound-mixer lists. Its description lines are read and ignored; it loads at
// detail 1.0 with description data, at 0.0 without. Game thread only.
class SoundMixerResource : public Resource {
public:
    explicit SoundMixerResource(const ResourceDescriptor& descriptor);
    ~SoundMixerResource() override;

    ResourceData* getData(float) override { return &data; }
    int unload(int mode) override;
    float load(const void* bytes, float value) override;

    SoundMixerData data;
};

// The factory of UC_SOUNDMIXER.
Resource* res_make_sound_mixer(const ResourceDescriptor& descriptor, const Bound* bound,
                               uint32_t extra);
