#pragma once

#include "resources/Resource.h"
#include "resources/ResourceData.h"

#include <cstdint>

struct Bound;

// The data object of a camera type, read by the renderer: projection, clip
// planes, fog and level-of-detail factors. Fog start, end and colour start as
// the system fog was when the type was created.
class CameraTypeData : public ResourceData {
public:
    uint32_t reserved = 0;
    float aspect = 0.75f;
    float aov = 90.0f; // angle of view, degrees
    float nearPlane = 1.0f;
    float farPlane = 100.0f;
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
    float fogEnable = 1.0f;
    uint32_t fogColour = 0; // ARGB
    int occlusion = 0;
    float lodBias = 0.2f;
    float lodAmp = 2.0f;
};

// A camera render type (UC_TRCAMERA). Its description keys are "aspect",
// "aov", "near", "far", "fog_start", "fog_end", "fog_enable", "fog_color"
// (red, green, blue, alpha, each 0 to 1), "occlusion", "lod_bias" and
// "lod_amp"; a packaged type without "occlusion" has occlusion 0. Loads at
// detail 1.0 with a description, 0.0 without. Game thread only.
class CameraTypeResource : public Resource {
public:
    // Takes the system fog as the fog defaults.
    explicit CameraTypeResource(const ResourceDescriptor& descriptor);
    ~CameraTypeResource() override;

    ResourceData* getData(float) override { return &data; }
    int unload(int mode) override;
    float load(const void* bytes, float value) override;

    CameraTypeData data;
};

// The ARGB word of four components 0 to 1 (clamped), each times 255 and
// truncated.
uint32_t res_pack_colour(float red, float green, float blue, float alpha);

// The factory of UC_TRCAMERA.
Resource* res_make_camera_type(const ResourceDescriptor& descriptor, const Bound* bound,
                               uint32_t extra);
