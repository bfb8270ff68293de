#pragma once

#include "resources/Resource.h"
#include "resources/ResourceData.h"

#include <cstdint>

struct Bound;

// The data object of a microphone type: the listening point's reach.
class MicrophoneTypeData : public ResourceData {
public:
    uint32_t reserved = 0;
    float radius = 0.0f;
    float sensitivity = 1.0f;
};

// A microphone render type (UC_TRMICROPHONE): "radius" and "sensitivity".
// Loads at detail 1.0 with a description, 0.0 without. Game thread only.
class MicrophoneTypeResource : public Resource {
public:
    explicit MicrophoneTypeResource(const ResourceDescriptor& descriptor);
    ~MicrophoneTypeResource() override;

    ResourceData* getData(float) override { return &data; }
    int unload(int mode) override;
    float load(const void* bytes, float value) override;

    MicrophoneTypeData data;
};

// The factory of UC_TRMICROPHONE.
Resource* res_make_microphone_type(const ResourceDescriptor& descriptor, const Bound* bound,
                                   uint32_t extra);
