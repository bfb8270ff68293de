/*
 * Plays and stops sounds through the voice manager. Both operations first turn the handle into a
 * sample slot and the record's id. A request is known by the voice key together with that id, so
 * stop must be given the sound and key that play was given.
 */
#include "world/SfxRef.h"

#include "platform/SoundVoiceManager.h"
#include "platform/Vector3.h"
#include "resources/ResourceRef.h"
#include "resources/SoundResource.h"
#include "resources/res_types.h"
#include "world/GameWorld.h"

#include <cstdint>

namespace {

// The sound's sample slot after acquiring it; -1 for none. Every negative
// slot is none: a failed load leaves its reason there.
int sample_slot(ResourceRef& sound, std::uint32_t* id) {
    Resource* record = sound.getResource();
    // Other record types are refused before the cast to SoundData.
    if (record == nullptr || record->type != UC_SOUND) {
        return -1;
    }
    auto* data = static_cast<SoundData*>(sound.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    if (data == nullptr || data->slot < 0) {
        return -1;
    }
    *id = record->id;
    return data->slot;
}

} // namespace

const void* SfxRef::owner(std::uint32_t soundId) {
    // The id is carried as a pointer value, 7 becoming address 7; it serves only for comparison
    // and must not be dereferenced.
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(soundId));
}

int SfxRef::play(ResourceRef& sound, float pitch, float volume, std::uint32_t flags,
                 const Vector3* position, std::uint32_t key) {
    std::uint32_t id = 0;
    int slot = sample_slot(sound, &id);
    if (slot < 0) {
        return -1;
    }
    VoiceParams params;
    params.flags = flags;
    params.volume = volume;
    params.pitch = pitch;
    params.pan = 0.0f;
    if (position != nullptr) {
        params.position[0] = position->x;
        params.position[1] = position->y;
        params.position[2] = position->z;
    } else if (world_game.listenerCount > 0) {
        for (int i = 0; i < 3; ++i) {
            params.position[i] = world_game.listeners[0].position[i];
        }
    }
    sys_voice_manager.request(slot, key, owner(id), params);
    return static_cast<int>(key);
}

void SfxRef::stop(ResourceRef& sound, std::uint32_t key) {
    std::uint32_t id = 0;
    // This acquires the sound just as play does; without a slot, no cancel is sent.
    if (sample_slot(sound, &id) >= 0) {
        sys_voice_manager.cancel(key, owner(id));
    }
}
