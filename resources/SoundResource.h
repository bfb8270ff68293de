#pragma once

#include "resources/Resource.h"
#include "resources/ResourceData.h"

#include <cstdint>

struct Bound;

// The data object of a sound: the sample slot its WAV file was loaded into.
class SoundData : public ResourceData {
public:
    uint32_t reserved = 0;
    int slot = -1;       // sample slot; negative: none (or why loading failed)
    int instances = 4;   // voices of the sample ("instances")
    float volume = 1.0f; // kept with the sound; plays take their own volume
};

// A sound (UC_SOUND): its description names a WAV file ("sourcefile"), a
// volume and the number of voices ("instances"); loading puts the file into a
// 3-D sample slot of the sound layer, unloading frees the slot. Loaded at
// detail 1.0 with a slot, at 0.0 without one. Game thread only.
class SoundResource : public Resource {
public:
    explicit SoundResource(const ResourceDescriptor& descriptor);
    ~SoundResource() override;

    ResourceData* getData(float) override { return &data; }
    int unload(int mode) override;
    float load(const void* bytes, float value) override;

    SoundData data;
};

// The factory of UC_SOUND.
Resource* res_make_sound(const ResourceDescriptor& descriptor, const Bound* bound, uint32_t extra);
