/*
 * Turns the text description of a camera type into the numbers the renderer reads. The constructor
 * puts the system fog into the data, and load then goes through the description line by line and
 * overwrites the fields whose keys it finds. Keys with one float go through a table, while the
 * occlusion number and the fog colour are handled apart. Colours are packed with one byte for each
 * component.
 */
#include "resources/CameraTypeResource.h"

#include "platform/sys_text.h"
#include "resources/ResourceDescription.h"
#include "resources/ResourceServices.h"

namespace {

// The product is truncated, not rounded: 0.5 gives 127.5 and so 127, and 1.0 gives 255.
uint32_t to_byte(float component) {
    // Written so a NaN clamps to 0 too.
    if (!(component > 0.0f)) {
        return 0;
    }
    if (component > 1.0f) {
        component = 1.0f;
    }
    return static_cast<uint32_t>(component * 255.0f);
}

// Pairs a key with the member it fills, so one scan serves all the float keys. A new float setting
// needs only a row in the table below.
struct FloatKey {
    const char* key;
    float CameraTypeData::*field;
};

const FloatKey kFloatKeys[] = {
    {"aspect", &CameraTypeData::aspect},        {"aov", &CameraTypeData::aov},
    {"near", &CameraTypeData::nearPlane},       {"far", &CameraTypeData::farPlane},
    {"fog_start", &CameraTypeData::fogStart},   {"fog_end", &CameraTypeData::fogEnd},
    {"fog_enable", &CameraTypeData::fogEnable}, {"lod_bias", &CameraTypeData::lodBias},
    {"lod_amp", &CameraTypeData::lodAmp},
};

void read_line(CameraTypeData& data, const char* line, char* key) {
    for (const FloatKey& entry : kFloatKeys) {
        if (ResourceDescription::isKey(key, entry.key)) {
            sys_sscanf(line, "%s %f", key, &(data.*entry.field));
            return;
        }
    }
    if (ResourceDescription::isKey(key, "occlusion")) {
        sys_sscanf(line, "%s %d", key, &data.occlusion);
    } else if (ResourceDescription::isKey(key, "fog_color")) {
        // Red, green, blue, alpha; components the line does not give keep
        // their present value.
        static const int kShifts[4] = {16, 8, 0, 24};
        float components[4] = {};
        // The key is itself one conversion, so 1 is taken off: a line with three numbers scans 4
        // items and read becomes 3.
        const int read = sys_sscanf(line, "%s %f %f %f %f", key, &components[0], &components[1],
                                    &components[2], &components[3]) -
                         1;
        uint32_t colour = data.fogColour;
        for (int i = 0; i < 4 && i < read; ++i) {
            // The old byte is cleared before the new one is put in. With the colour at 0x80000000,
            // the components 1, 0.5 and 0 give 0x80FF7F00, alpha unchanged.
            colour &= ~(0xFFu << kShifts[i]);
            colour |= to_byte(components[i]) << kShifts[i];
        }
        data.fogColour = colour;
    }
}

} // namespace

uint32_t res_pack_colour(float red, float green, float blue, float alpha) {
    // Opaque red, (1, 0, 0, 1), gives 0xFFFF0000.
    return to_byte(alpha) << 24 | to_byte(red) << 16 | to_byte(green) << 8 | to_byte(blue);
}

CameraTypeResource::CameraTypeResource(const ResourceDescriptor& descriptor)
    : Resource(&descriptor) {
    // Without the service, the fog defaults are those of a newly made ResourceFog.
    ResourceFog fog;
    if (res_services.systemFog != nullptr) {
        res_services.systemFog(&fog);
    }
    data.fogStart = fog.start;
    data.fogEnd = fog.end;
    data.fogColour = fog.colour;
}

CameraTypeResource::~CameraTypeResource() {
    if (isLoaded()) {
        CameraTypeResource::unload(0);
    }
}

float CameraTypeResource::load(const void* bytes, float value) {
    (void)value;
    if (isLoaded()) {
        detail = 1.0f;
        return 1.0f;
    }
    ResourceDescription::forEachKey(
        bytes, dataLength, [&](const char* line, char* key) { read_line(data, line, key); });
    setLoaded(1);
    // The detail depends on whether a description was given, not on which keys it held.
    detail = bytes != nullptr ? 1.0f : 0.0f;
    return detail;
}

int CameraTypeResource::unload(int mode) {
    (void)mode;
    if (isLoaded()) {
        // The values read stay in data after an unload, so a later load starts from them and not
        // from the defaults.
        detail = 0.0f;
        setLoaded(0);
    }
    return 0;
}

Resource* res_make_camera_type(const ResourceDescriptor& descriptor, const Bound* bound,
                               uint32_t extra) {
    (void)bound;
    (void)extra;
    return new CameraTypeResource(descriptor);
}
