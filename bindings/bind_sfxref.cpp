// The natives of the script class SfxRef: a handle to a sound resource that
// plays as an effect through the voice manager, scaled by the effects
// volume, at the sound layer's default position. Without a handle each ends
// the program with "Mighty ERROR".
#include "bindings/bind_conventions.h"
#include "bindings/bind_natives.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/JavaMachine.h"
#include "world/SfxRef.h"
#include "world/world_volume.h"

#include <cstdint>

namespace {

std::intptr_t sfx_play(CallInfo* info) {
    Instance* self = nullptr;
    info->parseParameters(&self);
    if (ResourceRef* sound = bind_required_handle(self)) {
        SfxRef::play(*sound, 1.0f, world_volume[WORLD_VOLUME_EFFECTS], 0, nullptr, 0);
    }
    return 0;
}

// The voice key 0, or -1 when the sound is not loaded.
std::intptr_t sfx_play_with(CallInfo* info) {
    Instance* self = nullptr;
    float pitch = 0.0f;
    float volume = 0.0f;
    std::int32_t flags = 0;
    info->parseParameters(&self, &pitch, &volume, &flags);
    ResourceRef* sound = bind_required_handle(self);
    if (sound == nullptr) {
        return -1;
    }
    return SfxRef::play(*sound, pitch, volume * world_volume[WORLD_VOLUME_EFFECTS],
                        static_cast<std::uint32_t>(flags), nullptr, 0);
}

std::intptr_t sfx_stop(CallInfo* info) {
    Instance* self = nullptr;
    std::int32_t key = 0;
    info->parseParameters(&self, &key);
    if (ResourceRef* sound = bind_required_handle(self)) {
        SfxRef::stop(*sound, static_cast<std::uint32_t>(key));
    }
    return 0;
}

} // namespace

void bind_sfxref_natives(JavaMachine* machine) {
    machine->addNative("LSfxRef;", "play", "()V", sfx_play);
    machine->addNative("LSfxRef;", "play", "(FFI)I", sfx_play_with);
    machine->addNative("LSfxRef;", "stop", "(I)V", sfx_stop);
}
