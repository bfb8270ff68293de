/*
 * Fills a Direct3D 8 light record from the text of a light type's description. The first load
 * walks the description's lines and hands each to read_line, which finds the field by key, through
 * tables of member pointers for colours and single numbers. Keys that are absent leave the
 * constructor's defaults in place. Later loads return at once until the record is unloaded.
 */
#include "resources/LightTypeResource.h"

#include "platform/sys_text.h"
#include "resources/ResourceDescription.h"

namespace {

const D3dColorValue kWhite = {1.0f, 1.0f, 1.0f, 0.0f};

// Ties a description key to the light's field, so that another colour key needs only another row
// in the table.
struct ColourKey {
    const char* key;
    D3dColorValue D3dLight8::*field;
};

const ColourKey kColourKeys[] = {
    {"diffuse", &D3dLight8::diffuse},
    {"specular", &D3dLight8::specular},
    {"ambient", &D3dLight8::ambient},
};

struct FloatKey {
    const char* key;
    float D3dLight8::*field;
};

const FloatKey kFloatKeys[] = {
    {"range", &D3dLight8::range},
    {"falloff", &D3dLight8::falloff},
    {"theta", &D3dLight8::theta},
    {"phi", &D3dLight8::phi},
};

// The scan has to pass over the first word to reach the second, so it writes the key into its
// buffer again. A line without a second word leaves the type alone.
void read_type(D3dLight8& light, const char* line, char* key) {
    char word[RES_WORD_SIZE] = {};
    if (sys_sscanf(line, "%s %s", key, word) < 2) {
        return;
    }
    if (ResourceDescription::isKey(word, "directional")) {
        light.type = D3DLIGHT_DIRECTIONAL;
    } else if (ResourceDescription::isKey(word, "point")) {
        light.type = D3DLIGHT_POINT;
    } else if (ResourceDescription::isKey(word, "spot")) {
        light.type = D3DLIGHT_SPOT;
    }
}

void read_line(D3dLight8& light, const char* line, char* key) {
    if (ResourceDescription::isKey(key, "type")) {
        read_type(light, line, key);
        return;
    }
    for (const ColourKey& entry : kColourKeys) {
        if (ResourceDescription::isKey(key, entry.key)) {
            D3dColorValue& colour = light.*entry.field;
            // The text gives alpha first: "diffuse 0 1 0.5 0.25" sets a to 0, r to 1, g to 0.5 and
            // b to 0.25. A shorter line leaves the remaining components as they were.
            sys_sscanf(line, "%s %f %f %f %f", key, &colour.a, &colour.r, &colour.g, &colour.b);
            return;
        }
    }
    for (const FloatKey& entry : kFloatKeys) {
        if (ResourceDescription::isKey(key, entry.key)) {
            sys_sscanf(line, "%s %f", key, &(light.*entry.field));
            return;
        }
    }
    if (ResourceDescription::isKey(key, "position")) {
        sys_sscanf(line, "%s %f %f %f", key, &light.position.x, &light.position.y,
                   &light.position.z);
    } else if (ResourceDescription::isKey(key, "direction")) {
        sys_sscanf(line, "%s %f %f %f", key, &light.direction.x, &light.direction.y,
                   &light.direction.z);
    } else if (ResourceDescription::isKey(key, "attenuation")) {
        sys_sscanf(line, "%s %f %f %f", key, &light.attenuation0, &light.attenuation1,
                   &light.attenuation2);
    }
}

} // namespace

LightTypeData::LightTypeData() : light() {
    light.diffuse = kWhite;
    light.specular = kWhite;
    light.ambient = kWhite;
    light.attenuation0 = 1.0f;
}

LightTypeResource::LightTypeResource(const ResourceDescriptor& descriptor)
    : Resource(&descriptor) {}

LightTypeResource::~LightTypeResource() {
    // The call names its class because a destructor no longer dispatches to derived overrides.
    if (isLoaded()) {
        LightTypeResource::unload(0);
    }
}

float LightTypeResource::load(const void* bytes, float value) {
    (void)value;
    // A loaded record does not read its description again, whatever bytes are passed.
    if (isLoaded()) {
        detail = 1.0f;
        return 1.0f;
    }
    ResourceDescription::forEachKey(
        bytes, dataLength, [&](const char* line, char* key) { read_line(data.light, line, key); });
    setLoaded(1);
    detail = bytes != nullptr ? 1.0f : 0.0f;
    return detail;
}

int LightTypeResource::unload(int mode) {
    (void)mode;
    // Only the loaded mark is cleared. The light keeps its values, and the next load writes over
    // those its description names.
    if (isLoaded()) {
        setLoaded(0);
    }
    return 0;
}

Resource* res_make_light_type(const ResourceDescriptor& descriptor, const Bound* bound,
                              uint32_t extra) {
    (void)bound;
    (void)extra;
    return new LightTypeResource(descriptor);
}
