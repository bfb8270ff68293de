// The natives of the script class Sound: the music set that plays, its
// tracks, and the three volume channels. All static.
#include "bindings/bind_natives.h"
#include "bindings/bind_statics.h"
#include "platform/MusicSet.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/JavaMachine.h"
#include "world/world_volume.h"

#include <cstdint>

namespace {

// Sets 0 to 3 select that set, any other number none. Selecting the set
// that plays changes nothing; another selection stops the set that plays
// and starts a random track of the new one at the music volume.
std::intptr_t sound_change_music_set(CallInfo* info) {
    std::int32_t number = 0;
    info->parseParameters(nullptr, &number);
    if (bind_statics == nullptr) {
        return 0;
    }
    MusicSet* selected = nullptr;
    if (number >= 0 && number < BIND_MUSIC_SET_COUNT) {
        selected = bind_statics->musicSets[number];
    }
    if (selected == bind_statics->currentMusic) {
        return 0;
    }
    if (bind_statics->currentMusic != nullptr) {
        bind_statics->currentMusic->stop();
    }
    bind_statics->currentMusic = selected;
    if (selected != nullptr) {
        selected->play();
        selected->setVolume(world_volume[WORLD_VOLUME_MUSIC]);
    }
    return 0;
}

MusicSet* current_music() {
    return bind_statics != nullptr ? bind_statics->currentMusic : nullptr;
}

std::intptr_t sound_next_track(CallInfo*) {
    if (MusicSet* set = current_music()) {
        set->next();
    }
    return 0;
}

std::intptr_t sound_prev_track(CallInfo*) {
    if (MusicSet* set = current_music()) {
        set->prev();
    }
    return 0;
}

// The music channel also sets the volume of the set that plays; without one
// the value is only stored, for the next set chosen.
std::intptr_t sound_set_volume(CallInfo* info) {
    std::int32_t channel = 0;
    float volume = 0.0f;
    info->parseParameters(nullptr, &channel, &volume);
    if (channel < 0 || channel >= WORLD_VOLUME_CHANNELS) {
        return 0;
    }
    world_volume[channel] = volume;
    if (channel == WORLD_VOLUME_MUSIC) {
        if (MusicSet* set = current_music()) {
            set->setVolume(volume);
        }
    }
    return 0;
}

// 0.0 for a channel other than 0, 1 and 2.
float sound_get_volume(CallInfo* info) {
    std::int32_t channel = 0;
    info->parseParameters(nullptr, &channel);
    if (channel < 0 || channel >= WORLD_VOLUME_CHANNELS) {
        return 0.0f;
    }
    return world_volume[channel];
}

} // namespace

void bind_sound_natives(JavaMachine* machine) {
    machine->addNative("LSound;", "changeMusicSet", "(I)V", sound_change_music_set);
    machine->addNative("LSound;", "nextTrack", "()V", sound_next_track);
    machine->addNative("LSound;", "prevTrack", "()V", sound_prev_track);
    machine->addNative("LSound;", "setVolume", "(IF)V", sound_set_volume);
    machine->addNative("LSound;", "getVolume", "(I)F", sound_get_volume);
}
