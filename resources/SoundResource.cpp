/*
 * Reads a sound's description into its data object and trades the named file for a sample slot of
 * the sound layer. The slot is what the record holds outside itself: load obtains it, and unload,
 * which the destructor also runs, gives it back.
 */
#include "resources/SoundResource.h"

#include "platform/sys_sound_sample.h"
#include "platform/sys_text.h"
#include "resources/ResourceDescription.h"

SoundResource::SoundResource(const ResourceDescriptor& descriptor) : Resource(&descriptor) {}

SoundResource::~SoundResource() {
    if (isLoaded()) {
        // Freed here because the base destructor can no longer reach this class's unload.
        SoundResource::unload(0);
    }
}

float SoundResource::load(const void* bytes, float value) {
    (void)value;
    if (isLoaded()) {
        detail = 1.0f;
        return 1.0f;
    }
    char file[RES_WORD_SIZE] = {};
    bool named = false;
    ResourceDescription::forEachKey(bytes, dataLength, [&](const char* line, char* key) {
        if (ResourceDescription::isKey(key, "sourcefile")) {
            named = sys_sscanf(line, "%*s %s", file) >= 2 && file[0] != 0;
        } else if (ResourceDescription::isKey(key, "volume")) {
            sys_sscanf(line, "%*s %f", &data.volume);
        } else if (ResourceDescription::isKey(key, "instances")) {
            sys_sscanf(line, "%*s %d", &data.instances);
        }
    });
    // The sample is loaded after the whole description is read, so an "instances" line below
    // "sourcefile" still counts.
    if (named) {
        data.slot = sys_sound_load_sample(file, data.instances, 1);
    }
    detail = data.slot >= 0 ? 1.0f : 0.0f;
    setLoaded(1);
    return detail;
}

int SoundResource::unload(int mode) {
    (void)mode;
    if (!isLoaded()) {
        return 0;
    }
    if (data.slot >= 0) {
        sys_sound_free_sample(data.slot);
        // Back to -1, or a later load that names no file would report the freed slot as present.
        data.slot = -1;
    }
    detail = 0.0f;
    setLoaded(0);
    return 0;
}

Resource* res_make_sound(const ResourceDescriptor& descriptor, const Bound* bound, uint32_t extra) {
    (void)bound;
    (void)extra;
    return new SoundResource(descriptor);
}
