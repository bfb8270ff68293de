/*
 * Reads a microphone type's two numbers, radius and sensitivity, from its description on the first
 * load and returns early on later ones until it is unloaded.
 */
#include "resources/MicrophoneTypeResource.h"

#include "platform/sys_text.h"
#include "resources/ResourceDescription.h"

MicrophoneTypeResource::MicrophoneTypeResource(const ResourceDescriptor& descriptor)
    : Resource(&descriptor) {}

MicrophoneTypeResource::~MicrophoneTypeResource() {
    // The class is named in the call because virtual dispatch no longer reaches derived overrides
    // here.
    if (isLoaded()) {
        MicrophoneTypeResource::unload(0);
    }
}

float MicrophoneTypeResource::load(const void* bytes, float value) {
    (void)value;
    if (isLoaded()) {
        detail = 1.0f;
        return 1.0f;
    }
    ResourceDescription::forEachKey(bytes, dataLength, [&](const char* line, char* key) {
        if (ResourceDescription::isKey(key, "radius")) {
            // The key is scanned again only to reach the number behind it. Without a number the
            // field keeps its value.
            sys_sscanf(line, "%s %f", key, &data.radius);
        } else if (ResourceDescription::isKey(key, "sensitivity")) {
            sys_sscanf(line, "%s %f", key, &data.sensitivity);
        }
    });
    setLoaded(1);
    detail = bytes != nullptr ? 1.0f : 0.0f;
    return detail;
}

int MicrophoneTypeResource::unload(int mode) {
    (void)mode;
    // The radius and sensitivity stay as they are; a later load overwrites only those its
    // description names.
    if (isLoaded()) {
        detail = 0.0f;
        setLoaded(0);
    }
    return 0;
}

Resource* res_make_microphone_type(const ResourceDescriptor& descriptor, const Bound* bound,
                                   uint32_t extra) {
    (void)bound;
    (void)extra;
    return new MicrophoneTypeResource(descriptor);
}
