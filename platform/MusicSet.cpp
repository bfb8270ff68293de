/*
 * Gathers the paths under a folder into one block and moves a current index through them, handing
 * the chosen path to the music player. Random play and stepping both end in start, which refuses
 * while the volume is off; stepping still moves the index then.
 */
#include "platform/MusicSet.h"

#include "platform/sys_dir_collect.h"
#include "platform/sys_memory.h"
#include "platform/sys_music.h"
#include "platform/sys_text.h"

#include <cstdlib>

namespace {

constexpr float kVolumeOff = 0.01f;

bool audible(float volume) {
    return volume >= kVolumeOff;
}

} // namespace

MusicSet::MusicSet(const char* folder) {
    // Without a buffer this call yields the size to allocate; the second call below fills the
    // block. If either step fails, count stays 0 and tracks null.
    int needed = sys_dir_collect(folder, nullptr, nullptr, nullptr);
    if (needed <= 0) {
        return;
    }
    tracks = static_cast<char*>(sys_alloc(needed));
    if (tracks == nullptr) {
        return;
    }
    char* cursor = tracks;
    bytes = sys_dir_collect(folder, &cursor, tracks + needed, &count);
}

MusicSet::~MusicSet() {
    sys_music_stop();
    sys_free(tracks);
    tracks = nullptr;
    volume = 0.0f;
    current = 0;
    count = 0;
    bytes = 0;
}

const char* MusicSet::track(int i) const {
    if (tracks == nullptr || i < 0 || i >= count) {
        return nullptr;
    }
    // Paths vary in length, so reaching track i means walking over the i strings before it.
    const char* path = tracks;
    for (int k = 0; k < i; ++k) {
        path += sys_strlen(path) + 1;
    }
    return path;
}

int MusicSet::start() {
    const char* path = track(current);
    if (path == nullptr || !audible(volume)) {
        return -1;
    }
    sys_music_play(path);
    sys_music_set_volume(volume);
    return current;
}

int MusicSet::play() {
    if (count <= 0 || tracks == nullptr || !audible(volume)) {
        return -1;
    }
    current = std::rand() % count;
    return start();
}

int MusicSet::next() {
    sys_music_stop();
    if (count <= 0) {
        return current;
    }
    current = current + 1 >= count ? 0 : current + 1;
    start();
    return current;
}

int MusicSet::prev() {
    sys_music_stop();
    if (count <= 0) {
        return current;
    }
    current = current - 1 < 0 ? count - 1 : current - 1;
    start();
    return current;
}

int MusicSet::stop() {
    sys_music_stop();
    return current;
}

float MusicSet::setVolume(float value) {
    float old = volume;
    // Stored before play runs, because play and start test the member, not the argument.
    volume = value;
    if (audible(value)) {
        if (!audible(old)) {
            play();
        }
        sys_music_set_volume(value);
    } else {
        // Values below the threshold are kept as exactly 0, so after setVolume(0.005) the next
        // call returns 0.
        volume = 0.0f;
        sys_music_stop();
    }
    return old;
}
