/*
 * Loads an animation record by reading the clip file its description names and handing the bytes
 * to the renderer's parser. Creating, measuring and deleting a clip go through the function
 * pointers in res_services, and each is tested before use. The record's data object owns the
 * resulting clip until an unload, a later clip or its destructor drops it.
 */
#include "resources/AnimationResource.h"

#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "resources/ResourceDescription.h"
#include "resources/ResourceRef.h"
#include "resources/ResourceServices.h"

// The pointer is cleared at the end, so a second call does nothing. The data's destructor relies
// on this after an unload has already dropped the clip.
void AnimationData::dropClip() {
    if (clip != nullptr && res_services.deleteClip != nullptr) {
        res_services.deleteClip(clip);
    }
    clip = nullptr;
}

float AnimationData::duration() const {
    if (clip == nullptr || res_services.clipDuration == nullptr) {
        return 0.0f;
    }
    return res_services.clipDuration(clip);
}

namespace {

AnimClip* read_clip(const char* name) {
    void* bytes = nullptr;
    int size = sys_file_read_all(name, &bytes);
    if (size <= 0) {
        return nullptr;
    }
    AnimClip* clip = res_services.parseClip != nullptr
                         ? res_services.parseClip(static_cast<const std::uint8_t*>(bytes), size)
                         : nullptr;
    // The bytes are freed as soon as the parser returns, so a parser must not keep pointers into
    // them.
    sys_free(bytes);
    return clip;
}

} // namespace

AnimationResource::AnimationResource(const ResourceDescriptor& descriptor)
    : Resource(&descriptor) {}

AnimationResource::~AnimationResource() {
    // Once the base destructor runs, this class's unload can no longer be reached, so the record
    // is unloaded here.
    if (isLoaded()) {
        AnimationResource::unload(1);
    }
}

float AnimationResource::load(const void* bytes, float value) {
    (void)value;
    if (isLoaded()) {
        detail = 1.0f;
        return detail;
    }
    ResourceDescription::forEachKey(bytes, dataLength, [&](const char* line, char* key) {
        char name[RES_WORD_SIZE];
        if (ResourceDescription::isKey(key, "sourcefile") &&
            sys_sscanf(line, "%s %s", key, name) == 2) {
            AnimClip* clip = read_clip(name);
            // The new clip is read before the old one is dropped, and it takes over even when it
            // is null. A later line whose file cannot be read therefore leaves the animation
            // without a clip.
            data.dropClip();
            data.clip = clip;
        }
    });
    // The record counts as loaded even without a clip; detail 0.0 is what tells the two cases
    // apart.
    setLoaded(1);
    detail = data.clip != nullptr ? 1.0f : 0.0f;
    return detail;
}

int AnimationResource::unload(int mode) {
    (void)mode;
    if (isLoaded()) {
        data.dropClip();
        setLoaded(0);
    }
    return 0;
}

AnimationData* res_acquire_animation(ResourceRef& handle, std::uint32_t flags, float c) {
    ResourceData* data = handle.acquire(flags, 1.0f, 0.0f, c);
    auto* record = dynamic_cast<AnimationResource*>(handle.target());
    // The cast gives null for a record of another class, and the comparison makes sure that the
    // acquired data is this record's own member.
    return data != nullptr && record != nullptr && data == &record->data ? &record->data : nullptr;
}

Resource* res_make_animation(const ResourceDescriptor& descriptor, const Bound* bound,
                             std::uint32_t extra) {
    (void)bound;
    (void)extra;
    return new AnimationResource(descriptor);
}
