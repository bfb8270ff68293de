#pragma once

#include "host/d3d8/D3dLight8.h"
#include "resources/Resource.h"
#include "resources/ResourceData.h"

#include <cstdint>

struct Bound;

// The data object of a light type: the device's light record, handed to it as
// it is. Defaults: kind 0, every colour (1, 1, 1, 0), attenuation (1, 0, 0),
// everything else 0.
class LightTypeData : public ResourceData {
public:
    LightTypeData();

    uint32_t reserved = 0;
    D3dLight8 light;
};

// A light render type (UC_TRLIGHT). Description keys: "type" ("directional",
// "point", "spot"; other words leave it), "diffuse", "specular", "ambient"
// (alpha, red, green, blue), "position", "direction" (x, y, z), "range",
// "falloff", "theta", "phi" and "attenuation" (three factors). Loads at
// detail 1.0 with a description, 0.0 without. Game thread only.
class LightTypeResource : public Resource {
public:
    explicit LightTypeResource(const ResourceDescriptor& descriptor);
    ~LightTypeResource() override;

    ResourceData* getData(float) override { return &data; }
    int unload(int mode) override;
    float load(const void* bytes, float value) override;

    LightTypeData data;
};

// The factory of UC_TRLIGHT.
Resource* res_make_light_type(const ResourceDescriptor& descriptor, const Bound* bound,
                              uint32_t extra);
