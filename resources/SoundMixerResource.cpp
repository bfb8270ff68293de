/*
 * Handles a record with nothing to fetch or free: loading only sets the detail and the loaded
 * flag, and unloading, which the destructor also runs, clears both.
 */
#include "resources/SoundMixerResource.h"

SoundMixerResource::SoundMixerResource(const ResourceDescriptor& descriptor)
    : Resource(&descriptor) {}

SoundMixerResource::~SoundMixerResource() {
    if (isLoaded()) {
        SoundMixerResource::unload(0);
    }
}

float SoundMixerResource::load(const void* bytes, float value) {
    (void)value;
    if (isLoaded()) {
        detail = 1.0f;
        return 1.0f;
    }
    // A null description still leaves the record loaded, so a repeated load returns 1.0 where this
    // one returned 0.0.
    detail = bytes != nullptr ? 1.0f : 0.0f;
    setLoaded(1);
    return detail;
}

int SoundMixerResource::unload(int mode) {
    (void)mode;
    if (isLoaded()) {
        detail = 0.0f;
        setLoaded(0);
    }
    return 0;
}

Resource* res_make_sound_mixer(const ResourceDescriptor& descriptor, const Bound* bound,
                               uint32_t extra) {
    (void)bound;
    (void)extra;
    return new SoundMixerResource(descriptor);
}
